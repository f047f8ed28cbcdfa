#pragma once
// The jigsaw: pieces, each a geometry authored at its home place, start
// scattered over the game rectangle; the player drags them (and, with
// rotation on, turns them by quarter turns with the right button) until each
// lies within a tolerance of home, where it locks. Solved when the last one
// locks.
//
// A piece's anchor is its geometry's translation row plus its offset; the
// offset is (0, 0, 0) at home. Depths order the pieces: the smaller is
// nearer, the piece last held comes to the front, locked pieces go behind.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/ref_counter.h"
#include "effects/particle_system_list.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/kit/pointer_tools.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CParticleSystem;

class CGPuzzleLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 8;
    static constexpr int32_t kClassID = 1035;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAutoLogic;
    // Where a lock puts a piece's depth: behind every loose one after the
    // release mapping.
    static constexpr float kLockedDepth = 2.0f;

    // One piece of the jigsaw.
    class CGPuzzleElement : public CEditParams {
    public:
        static constexpr int kClassID = 1034;

        CGPuzzleElement() = default;
        ~CGPuzzleElement() override;
        CGPuzzleElement(const CGPuzzleElement&) = delete;
        CGPuzzleElement& operator=(const CGPuzzleElement&) = delete;

        int GetClassID() const override { return kClassID; }
        // The geometry's home translation row; zero without a geometry.
        CGVector3 HomeAnchor() const;
        CGVector3 Anchor() const { return HomeAnchor() + m_vOffset; }
        // The geometry's depth (its translation row's z); 0 without one.
        float GetDepth() const;
        void SetDepth(float depth);

        QX_DECLARE_EDIT_PARAMS();

        CGExpSimpleGeometryR* m_pGeometry = nullptr;      // counted
        CGExpSimpleGeometryR* m_pOverGeometry = nullptr;  // counted
        bool m_blHover = false;
        CGVector3 m_vOffset;
        int32_t m_nTurn = 0;
        CGVector3 m_vDefaultPos;
        int32_t m_nDefaultAngle = 0;
        bool m_blPlaced = false;
    };

    CGPuzzleLevelObject();
    ~CGPuzzleLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    // The game rectangle at m_vPos, edges included, at m_vPos's depth.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Turns the piece under the pointer (with rotation on) and brings it to the top.
    bool OnMouseRBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nRemaining != 0; }
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The start: pieces scattered (or at their start values), depths
    // spread over 0..1, every piece loose.
    void ResetGame() override;
    // Every piece's start values and offset to zero, turns to 0.
    void ZeroDefaultPositions();

    // The piece under a point of the level (loose pieces only): the nearest,
    // the earlier of a tie; -1 for none.
    int32_t PieceAt(float x, float y) const;
    // The puzzle coordinates' origin on the level.
    CGVector3 Origin() const { return {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z}; }

    int32_t GetPieceCount() const { return m_arrPuzzle.GetCount(); }
    CGPuzzleElement* GetPiece(int32_t i) const { return m_arrPuzzle.GetAt(i); }
    // The index of the dragged piece; -1 for none.
    int32_t GetDraggedIndex() const;
    CGPuzzleElement* PeekDragged() const { return m_pDragged.Get(); }
    CGPuzzleElement* PeekHover() const { return m_pHover.Get(); }
    int32_t GetRemaining() const { return m_nRemaining; }
    // A game position as a saved level holds it (tests and tools).
    void SetRemaining(int32_t remaining) { m_nRemaining = remaining; }
    const CGPSInstanceArray& GetPlacedEffects() const { return m_arrPlacedEffects; }

    QX_DECLARE_EDIT_PARAMS();

    bool m_blEditingMode = false;
    uint32_t m_dwWrongElementColor = 0xFFFFFFFFu;
    uint32_t m_dwOnOwnPlaceElementColor = 0xFFFFFFFFu;
    bool m_blRotate = false;
    CGRefList<CGPuzzleElement> m_arrPuzzle;
    bool m_blRandomPos = true;
    float m_fPlaceEpsilon = 10.0f;
    CGString m_strSndFilename;
    CParticleSystem* m_pPSEffect = nullptr;  // counted

private:
    // The piece's geometry placed for one call: turned about its own origin
    // while its turn is not 0 (and, for drawing, only with rotation on).
    struct Turned;
    bool HitsPiece(const CGPuzzleElement& e, float px, float py, float* depth) const;
    // Lets the dragged piece go: every depth d becomes (d + 1) / 2.
    void ReleaseDragged();
    // Moves the piece to the end of the list (drawn last).
    void BringToTop(CGPuzzleElement* e);
    // The list by depth, greatest first, as the lock orders it.
    void SortByDepth();
    void SetHover(CGPuzzleElement* e);
    void Lock(CGPuzzleElement* e);

    CRefPtr<CGPuzzleElement> m_pDragged;
    CRefPtr<CGPuzzleElement> m_pHover;
    CGCarriedPiece m_Pointer;
    float m_fDepthMin = 1e38f;
    float m_fDepthMax = -1e38f;
    int32_t m_nRemaining = 0;
    CGSoundHolder m_snd{m_strSndFilename};
    CGPSInstanceArray m_arrPlacedEffects;
};

} // namespace QX20
