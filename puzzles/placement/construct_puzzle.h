#pragma once
// The construction puzzle: pieces lie at their sources; a click picks one
// up by its collision area, the pointer carries it, and a second click puts
// it down (so does the release of a press that dragged it). Dropped while
// its carried form overlaps its slot it is placed (drawn in its destination
// form, a burst there); anywhere else it goes back. Solved when the last
// piece is placed.

#include <cstdint>

#include "effects/particle_system_list.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/kit/pointer_tools.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CParticleSystem;

class CGGameConstructLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kClassID = 1112;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAutoLogic;

    // One piece: its forms, each placed by its own matrix in puzzle points.
    class CGConstructElement : public CEditParams {
    public:
        static constexpr int kClassID = 1111;
        static constexpr int32_t kVersion = 1;
        enum : int32_t { kAtSource = 0, kPlaced = 1 };
        enum : uint32_t { kHovered = 0x1, kHeld = 0x2, kOverSlot = 0x4 };

        CGConstructElement() = default;
        ~CGConstructElement() override;
        CGConstructElement(const CGConstructElement&) = delete;
        CGConstructElement& operator=(const CGConstructElement&) = delete;

        int GetClassID() const override { return kClassID; }
        bool Serialize(CGRecord& r);
        // The form on the pointer: the cursor's, else the destination's, else the source's.
        CGExpSimpleGeometryR* CarriedForm() const;
        // The position plus the origin of the cursor form (else the destination form).
        CGVector3 Anchor() const;

        QX_DECLARE_EDIT_PARAMS();

        CGExpSimpleGeometryR* m_pSourceGeometry = nullptr;        // counted, all six
        CGExpSimpleGeometryR* m_pCollisSourceGeometry = nullptr;
        CGExpSimpleGeometryR* m_pOverSourceGeometry = nullptr;
        CGExpSimpleGeometryR* m_pCursorGeometry = nullptr;
        CGExpSimpleGeometryR* m_pSlotGeometry = nullptr;
        CGExpSimpleGeometryR* m_pDestGeometry = nullptr;
        int32_t m_nState = kAtSource;
        uint32_t m_nPieceFlags = 0;
        CGVector3 m_vPosition;
    };

    CGGameConstructLevelObject();
    ~CGGameConstructLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    bool UpdateMouseCursor(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float, float, uint32_t) override { return true; }
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    // Puts down a piece dragged from its press.
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    // Always: the level runs no click or drag rules for it.
    bool IsUIActive() const override { return true; }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    bool Serialize(CGRecord& r) override;
    // Every piece placed, the sound, the solved bits; a held piece stays held.
    void SkipGame() override;

    void ResetGame() override;
    // The source piece whose collision area holds the puzzle point, nearest first; -1 for none.
    int32_t PieceAt(float px, float py) const;

    CGConstructElement* PieceAtIndex(int32_t i) const { return m_arrPuzzle.GetAt(i); }
    int32_t PieceCount() const { return m_arrPuzzle.GetCount(); }
    int32_t GetRemaining() const { return m_nRemaining; }
    int32_t GetHeldIndex() const { return m_carried.nIndex; }
    int32_t GetHoveredIndex() const { return m_nHovered; }
    bool IsPointerBusy() const { return m_blPointerBusy; }
    int EffectCount() const { return m_arrEffects.GetCount(); }
    // A point of the level in puzzle points.
    CGVector2 ToPuzzle(float x, float y) const { return {x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top}; }

    QX_DECLARE_EDIT_PARAMS();

    bool m_blShowSlot = false;
    CGRefList<CGConstructElement> m_arrPuzzle;
    float m_fPlaceEpsilon = 10.0f;
    CGString m_strSndFilename;
    CGString m_strDragTileCursor;
    CParticleSystem* m_pPSEffect = nullptr;  // counted template

private:
    void LetGo();
    void Unhover();
    void Place(CGConstructElement* e);
    // Placed when over its slot, then let go.
    void PutDown(CGConstructElement* held);

    int32_t m_nRemaining = 0;
    // The held piece and the last pointer point (z always 0).
    CGCarriedPiece m_carried;
    CGPressDrag m_drag;
    int32_t m_nHovered = -1;
    bool m_blPointerBusy = false;
    CGSoundHolder m_snd{m_strSndFilename};
    CGPSInstanceArray m_arrEffects;
};

} // namespace QX20
