#pragma once
// The rotating groups puzzle: sixteen pieces in four groups of four, each
// group on the corners of a small button that touches a corner of the
// centre button. A small button turns its group one corner clockwise; the
// centre button passes the piece next to it in every group on to the next
// group clockwise. Solved when every group holds its own four pieces, in
// any order. A game starts from the solved order mixed by random turns, so a
// player can always turn it back.
//
// The buttons are scene buttons the puzzle owns: the centre one, and four
// clones of a small-button template. They only show the pointer (normal,
// over, pressed); the puzzle turns the pieces itself.

#include <cstdint>
#include <vector>

#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGButtonLevelObject;
class CGExpSimpleGeometryR;

class CGGameRotateRectExtLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 1117;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAlphaFadeOut | kFlagAlphaFadeIn | kFlagScaleFadeOut |
                                                kFlagScaleFadeIn | kSolvedStateBits;
    static constexpr uint32_t kClearedAvailableFlags = kFlags | kFlagAlphaFadeOut | kFlagAlphaFadeIn |
                                                       kFlagScaleFadeOut | kFlagScaleFadeIn;
    // Buttons 0-3 sit top-left, top-right, bottom-right, bottom-left; 4 is the centre.
    static constexpr int32_t kCentre = 4;
    static constexpr int32_t kButtonCount = 5;
    static constexpr int32_t kGroupCount = 4;
    static constexpr int32_t kSlotCount = 16;
    // Seconds a turn is shown; presses wait for it.
    static constexpr float kTurnTime = 0.5f;

    CGGameRotateRectExtLevelObject();
    ~CGGameRotateRectExtLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to an empty puzzle without buttons; the base's links are dropped too.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Turns the group of the button pressed; refused while solved or while
    // a turn is shown.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return !m_blSolved; }
    // The shuffle.
    void Reset() override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    // Within the five buttons' bounds moved by m_vPos, edges included.
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // The solved order: slot (g, k) holds piece group id of g x 4 + k.
    void InitSlots();
    // The centre button and four clones of the template, then their places.
    void RebuildButtons();
    // The buttons' rectangles and places from the centre and small rectangles.
    void LayoutButtons();
    // 0-3: that group one corner clockwise; 4: the pieces next to the centre
    // on to the next group clockwise; anything else nothing.
    void RotateGroup(int32_t button);
    bool CheckSolved() const;
    // "Init": the buttons built again, then a new game.
    void InitGame();

    // The corner where position k of group g lies, moved back along the
    // running turn's step.
    CGVector2 GetElementPos(int32_t group, int32_t position) const;
    // The button at a point relative to m_vPos, first in order 0-4; -1 for none.
    int32_t ButtonAt(float lx, float ly) const;

    // Slot (g, k) is g x 4 + k.
    const std::vector<int32_t>& Slots() const { return m_arrSlots; }
    // A position as a saved level holds it; a list of another size is refused.
    bool SetSlots(const std::vector<int32_t>& slots);
    CGButtonLevelObject* PeekButton(int32_t i) const { return i >= 0 && i < kButtonCount ? m_pButtons[i] : nullptr; }
    const CGRect& ButtonRect(int32_t i) const { return m_rcButtons[i]; }
    const CGRect& Bounds() const { return m_rcBounds; }
    int32_t GetOverButton() const { return m_nOverBtn; }
    int32_t GetTurnButton() const { return m_nRotBtn; }
    float GetTurnTime() const { return m_fRotTime; }
    bool IsSolved() const { return m_blSolved; }

    QX_DECLARE_EDIT_PARAMS();

    CGRect m_rcCenter;
    CGRect m_rcSmall;
    CGButtonLevelObject* m_pCenterBtn = nullptr;  // counted
    CGButtonLevelObject* m_pSmallBtn = nullptr;   // counted
    CGRefList<CGExpSimpleGeometryR> m_arrElements;
    CGString m_strSndFilename;
    int32_t m_nGenerateTurnCount = 20;
    int32_t m_nLTGroupId = 0;
    int32_t m_nRTGroupId = 1;
    int32_t m_nRBGroupId = 2;
    int32_t m_nLBGroupId = 3;

private:
    int32_t GroupId(int32_t group) const;
    void ReleaseButtons();
    bool SerializePieces(CGRecord& r);

    CGButtonLevelObject* m_pButtons[kButtonCount] = {};  // counted
    CGRect m_rcButtons[kButtonCount];
    CGRect m_rcBounds;
    // Piece indices, sixteen always.
    std::vector<int32_t> m_arrSlots = std::vector<int32_t>(kSlotCount, 0);
    int32_t m_nOverBtn = -1;
    int32_t m_nRotBtn = -1;
    float m_fRotTime = 0.0f;
    bool m_blPressed = false;
    bool m_blSolved = false;
    CGSoundHolder m_snd{m_strSndFilename};
};

} // namespace QX20
