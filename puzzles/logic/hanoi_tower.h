#pragma once
// The Tower of Hanoi: rings on three towers (start, middle, target). The
// player drags a tower's top ring and drops it on a tower: only on an empty
// one or on a ring at least as wide. A refused drop, or one beside every
// tower, sends the ring back where it came from. Solved when every ring
// stands on the target.
//
// Ring positions and the tower rectangles are relative to m_vPos for input;
// drawing adds the centre of m_rcGame too (equal when it is centred on the
// origin, as the defaults are). y grows downwards: a tower's floor is its
// rectangle's bottom, and each tower's list runs from the floor up.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGGameHanoiTowerLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;
    enum : int32_t { kTowerStart = 0, kTowerMiddle = 1, kTowerTarget = 2, kTowerCount = 3 };

    // A ring: its centre, its size (the width ranks it) and two pictures.
    class CRing : public CEditParams {
    public:
        static constexpr int32_t kVersion = 1;
        // Version, position, size, the highlight and two presence words.
        static constexpr uint32_t kMinRecordBytes = 4 + 8 + 8 + 1 + 4 + 4;

        CRing() = default;
        ~CRing() override;
        CRing(const CRing&) = delete;
        CRing& operator=(const CRing&) = delete;

        int GetClassID() const override { return 0; }
        // The ring's rectangle holds the point, edges included.
        bool HitTest(const CGVector2& p) const;
        CGRect Rect() const;
        bool Draw(CQXRenderer* renderer, float alpha);
        bool Serialize(CGRecord& r);

        QX_DECLARE_EDIT_PARAMS();

        CGExpSimpleGeometryR* m_pNorm = nullptr;  // counted
        CGExpSimpleGeometryR* m_pOver = nullptr;  // counted
        bool m_blDrawRect = false;
        CGVector2 m_vPos;
        CGVector2 m_vRingSize{16.0f, 16.0f};
        bool m_blOverState = false;
    };

    CGGameHanoiTowerLevelObject();
    ~CGGameHanoiTowerLevelObject() override;

    // Lets go of the rings, the held one, the sounds and the base's links;
    // the logic flags stay.
    void Clear() override;
    // Puts a held ring back on its tower, silently.
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    bool Draw(CQXRenderer* renderer) override;
    // m_rcGame at m_vPos, edges included; the depth is m_vPos.z.
    bool Serialize(CGRecord& r) override;
    // Every ring onto the target, widest at the bottom, and the solved signal.
    void SkipGame() override;

    // Every ring onto the start, widest at the bottom; the solved state is
    // taken back.
    void ResetGame() override;
    // Solved when no ring is held, only the target holds rings and it holds some.
    bool CheckSolved();

    CGRefList<CRing>& Tower(int32_t t);
    const CGRefList<CRing>& Tower(int32_t t) const;
    const CGRect& TowerRect(int32_t t) const;
    // The tower's rings centred on its rectangle, stacked from its floor.
    void LayoutTower(int32_t t);
    // Whether the held ring may go on the tower.
    bool CanPlaceOn(int32_t t) const;
    CRing* GetDraggedRing() const { return m_pDraggedRing; }
    int32_t GetDragSource() const { return m_nDragSource; }
    bool IsSolved() const { return m_blSolved; }
    // A ring in the hand as a saved level holds it (tests and tools).
    void SetDragged(CRing* ring, int32_t source);

    QX_DECLARE_EDIT_PARAMS();

    bool m_blDrawTowersRects = false;
    CGRect m_rcTowerStart;
    CGRect m_rcTowerMiddle;
    CGRect m_rcTowerTarget;
    CGRefList<CRing> m_arrTowerStart;
    CGRefList<CRing> m_arrTowerMiddle;
    CGRefList<CRing> m_arrTowerTarget;
    CGString m_strMoveSndFilename;
    CGString m_strCantMoveSndEffectFilename;

protected:
    void OnGameAction(int32_t action) override;

private:
    // The held ring back on the tower it came from; a source that names no
    // tower (a damaged record) lets the ring go.
    void ReturnDraggedRing();
    // Every ring of one tower, floor first, onto the end of another.
    void MoveAll(int32_t from, int32_t to);
    // The held ring onto the end of a tower, the hand emptied.
    void PutHeldOn(int32_t t);
    // Widest first; rings of the same width keep their order.
    void SortByWidth(int32_t t);
    void PlayMove();
    void PlayCantMove();

    bool m_blSolved = false;
    CRing* m_pDraggedRing = nullptr;  // counted
    int32_t m_nDragSource = -1;
    CGSoundHolder m_sndMove{m_strMoveSndFilename};
    CGSoundHolder m_sndCantMove{m_strCantMoveSndEffectFilename};
};

} // namespace QX20
