#pragma once
// The clock: an hour and a minute hand that the player drags about their
// common centre m_vPos with the left button held; the hour hand snaps to
// the last whole hour the pointer has passed or lies on within a pixel or
// two (it does not follow the minutes), the minute hand to the whole minute
// nearest the pointer. When the hands show the true hour and a minute within
// the tolerance (no wrap-around at the full hour) they jump to the true time,
// the clock locks for the rest of its life and signals solved; any other time
// shown clears the solved bits.
//
// Both hands are modelled pointing to 12 about the centre and turned
// clockwise on the screen by their angle (SetRotationZ, y grows downwards).
// The clock's hit and bounding rectangle is m_rcGame, which the editor and
// the record call the active rectangle. The drag state is not stored: a clock
// read back is idle.

#include <cstdint>

#include "core/math.h"
#include "puzzles/kit/mini_game.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGGameClockLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 2;
    static constexpr int kClassID = 1084;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;
    // A full turn, and the angles of one hour and one minute, as the floats
    // the clock faces were authored with.
    static constexpr float kFullTurn = 6.2831855f;
    static constexpr float kHourAngle = 0.5235988f;
    static constexpr float kMinuteAngle = 0.10471976f;
    // How far short of an hour mark the pointer may lie and the hour hand
    // still take it: 1.5 degrees, one pixel at 38 units from the centre and
    // two at 76, where players hold a hand. A pointer let go on a mark lies on
    // the nearest pixel, up to 0.7 of one aside; further short it keeps the
    // hour before.
    static constexpr float kHourMarkSlack = 0.02617994f;

    enum : int32_t {
        kDragIdle = 1,
        kDragHour = 2,
        kDragMinute = 3,
        // Final while the object lives.
        kDragSolved = 4,
    };

    CGGameClockLevelObject();
    ~CGGameClockLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    // The depth is m_vPos's alone, and so is the hit test's.
    bool HitTest(float x, float y, float* outZ) override;
    // The level always leaves the clock's clicks to it.
    bool IsUIActive() const override { return true; }
    // Takes the hand under the point (the hour hand first); false once solved.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    // Moves the hand taken to the pointer's hour or minute (left button held
    // only), then checks the time; answers false.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    // The hands take the object's fade alpha.
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    // The true time on the hands, then the check (which solves).
    void SkipGame() override;

    // Snaps, locks and signals at the true time; clears the solved bits otherwise.
    void CheckSolved();

    float HourAngle() const { return static_cast<float>(m_nCurHour) * kHourAngle; }
    float MinuteAngle() const { return static_cast<float>(m_nCurMin) * kMinuteAngle; }
    // A hand's test and draw transform: the clockwise turn, then the move to m_vPos.
    CGMatrix HandMatrix(float angle) const;
    // The pointer's angle about the centre, clockwise from 3 o'clock, in [0, 2 pi).
    float PointerAngle(float x, float y) const;
    int32_t GetDragState() const { return m_nDragState; }

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_nTrueHour = 1;
    int32_t m_nTrueMin = 5;
    int32_t m_nTrueMinEpsilon = 2;
    int32_t m_nCurHour = 0;
    int32_t m_nCurMin = 0;
    CGExpSimpleGeometryR* m_pGeomArrowHour = nullptr;  // counted
    CGExpSimpleGeometryR* m_pGeomArrowMin = nullptr;   // counted

private:
    bool DrawHand(CQXRenderer* renderer, CGExpSimpleGeometryR* hand, float angle, float alpha);

    int32_t m_nDragState = kDragIdle;
};

} // namespace QX20
