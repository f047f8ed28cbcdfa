#pragma once
// The anchored pieces puzzle: every movable piece has a home slot at an
// anchor point of its bounds at home. A click picks a piece up, it follows
// the pointer, and a second click drops it into the slot near its own anchor
// point; a slot another piece holds swaps the two, the other one now on the
// pointer. A piece dragged (pressed, moved, released) goes down on the
// release as on that second click. Solved when every movable piece lies in
// its own slot.
//
// While pieces remain the puzzle leaves clicks on it to the level's click
// rules too (IsUIActive answers false); once solved it keeps them.

#include <cstdint>
#include <vector>

#include "core/edit_params.h"
#include "core/math.h"
#include "effects/particle_system_list.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/kit/pointer_tools.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CParticleSystem;

// One piece: a picture placed at home by its own matrix, its offset from home.
class CGLogicPuzzleElement : public CEditParams {
public:
    static constexpr int kClassID = 1038;

    CGLogicPuzzleElement() = default;
    ~CGLogicPuzzleElement() override;
    CGLogicPuzzleElement(const CGLogicPuzzleElement&) = delete;
    CGLogicPuzzleElement& operator=(const CGLogicPuzzleElement&) = delete;

    int GetClassID() const override { return kClassID; }
    // The geometry's home translation row; zero without a geometry.
    CGVector3 HomeCentre() const;
    // The bounds at home; all 0 without a geometry.
    CGRect HomeBounds() const;

    QX_DECLARE_EDIT_PARAMS();

    CGExpSimpleGeometryR* m_pGeometry = nullptr;  // counted
    CGVector3 m_vOffset;
    CGVector3 m_vDefaultPos;
    bool m_blPlaced = false;
    bool m_blDrag = true;
    int32_t m_nSlot = -1;
};

// Which point of a piece's bounds is its anchor.
enum : int32_t {
    kAnchorCenterTop = 0,
    kAnchorLeftCenter = 1,
    kAnchorCenter = 2,
    kAnchorRightCenter = 3,
    kAnchorCenterBottom = 4,
};
// How far the anchor point lies below the bounds' centre: half the height up
// or down for the top and bottom types, and half the width (along y, as the
// pieces were authored) for the left and right ones; 0 otherwise.
float AnchorDrop(int32_t type, const CGRect& bounds);

class CGLogicPuzzleLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 1039;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;

    // A slot: its point in puzzle coordinates and the index of the piece in
    // it (-1 for none). The index comes from data: it is only ever looked up
    // through the list's checked accessor.
    struct CGSlot {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        int32_t nOccupant = -1;
    };

    CGLogicPuzzleLevelObject();
    ~CGLogicPuzzleLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    // Picks a piece up, or drops the held one.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    // Drops a piece dragged from its press; in editing mode lets go of it.
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nRemaining == 0; }
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // Slots rebuilt, movable pieces back at their start.
    void ResetGame() override;
    void ZeroDefaultPositions();

    CGVector3 Origin() const { return {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z}; }
    // The piece drawn on top under a point of the level; -1 for none.
    int32_t PieceAt(float x, float y) const;
    // The piece's anchor point now: its home bounds' anchor moved by its offset.
    CGVector2 AnchorPointOf(const CGLogicPuzzleElement& e) const;
    // The first slot near the piece's anchor point, taken or not; -1 for none.
    int32_t SlotNear(const CGLogicPuzzleElement& e) const;

    int32_t GetPieceCount() const { return m_arrPuzzle.GetCount(); }
    CGLogicPuzzleElement* GetPiece(int32_t i) const { return m_arrPuzzle.GetAt(i); }
    // The held piece's index; -1 while none is held.
    int32_t GetHeldIndex() const { return m_Held.nIndex; }
    CGLogicPuzzleElement* PeekHeld() const { return m_arrPuzzle.GetAt(m_Held.nIndex); }
    int32_t GetRemaining() const { return m_nRemaining; }
    const std::vector<CGSlot>& GetSlots() const { return m_arrSlots; }
    const CGPSInstanceArray& GetDropEffects() const { return m_arrDropEffects; }

    QX_DECLARE_EDIT_PARAMS();

    bool m_blEditingMode = false;
    int32_t m_nAnchorType = kAnchorCenter;
    uint32_t m_dwWrongElementColor = 0xFFFFFFFFu;
    uint32_t m_dwOnOwnPlaceElementColor = 0xFFFFFFFFu;
    CGRefList<CGLogicPuzzleElement> m_arrPuzzle;
    float m_fPosEpsilon = 10.0f;
    CGString m_strSndFilename;
    CParticleSystem* m_pPSEffect = nullptr;  // counted

private:
    // Puts the piece's centre at a point of the puzzle, keeping or not its depth offset.
    void PutCentreAt(CGLogicPuzzleElement& e, const CGVector3& at, bool keepZ) const;
    CGSlot* SlotAt(int32_t i);
    // Lets go of the held piece (the index kept as last set).
    void LetGo() { m_Held.Drop(); }
    void PickUp(int32_t index);
    void Drop();
    void DrawPiece(CQXRenderer* renderer, const CGLogicPuzzleElement& e, float alpha) const;

    std::vector<CGSlot> m_arrSlots;
    CGCarriedPiece m_Held;
    CGPressDrag m_drag;
    int32_t m_nRemaining = 0;
    CGSoundHolder m_snd{m_strSndFilename};
    CGPSInstanceArray m_arrDropEffects;
};

} // namespace QX20
