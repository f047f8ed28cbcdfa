/*
 * Tests for the skip button, a control that charges over a delay before it takes the mouse. While
 * charging, Update raises the elapsed time until elapsed divided by delay reaches the maximum
 * share; the button then turns ready and answers the mouse, sending its told events on a press. A
 * "skip_btn" command starts the charge again. Further tests check the fill rectangle and its
 * texture coordinates, that Draw restores the transform, hit testing offset by position, the
 * versioned record, and Clone, which starts a fresh charge.
 */
#include <gtest/gtest.h>

#include "objects/controls_support.h"
#include "objects/skip_button.h"

using namespace controlstest;

namespace {

// Each Run uses a new frame stamp from m_nStamp, because Update with a stamp already seen changes
// nothing.
class SkipButtonTest : public ControlsLevel {
protected:
    // Builds a placed button with one told event, "skip", which is the name Sent() reports when
    // the button is pressed.
    CRefPtr<CGSkipButtonLevelObject> NewSkip(float delay, float minFill, float maxFill)
    {
        auto b = Place(new CGSkipButtonLevelObject());
        b->m_fDelayTime = delay;
        b->m_fMinFillPercent = minFill;
        b->m_fMaxFillPercent = maxFill;
        AddTold(b->m_arrEvents, u"skip");
        return b;
    }
    // The pre-increment gives every call a stamp Update has not seen yet.
    void Run(CGSkipButtonLevelObject* b, float dt) { b->Update(++m_nStamp, dt); }
};

} // namespace

// With a 10 s delay and a 0.75 maximum, 14 steps of 0.5 s give 7.0 s, a share of 0.7, so the
// button is still charging; the fifteenth step reaches 7.5 / 10 = 0.75 and makes it ready.
TEST_F(SkipButtonTest, ChargesUntilTheMaximumShareThenIsReady)
{
    auto b = NewSkip(10.0f, 0.0f, 0.75f);
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateCharging);
    for (int i = 0; i < 14; ++i)
        Run(b.Get(), 0.5f);
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateCharging);
    EXPECT_FLOAT_EQ(b->GetElapsed(), 7.0f);
    Run(b.Get(), 0.5f);  // 7.5 / 10 reaches 0.75
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateNormal);
    // Once ready, the elapsed time jumps to the full delay, not to the 7.5 s actually run.
    EXPECT_FLOAT_EQ(b->GetElapsed(), 10.0f);
    // The same stamp again changes nothing.
    b->Update(m_nStamp, 5.0f);
    EXPECT_FLOAT_EQ(b->GetElapsed(), 10.0f);
}

// A minimum share of 0.5 on a 10 s delay puts the elapsed time at 5 s on the first 0.1 s update; 5
// / 10 is still below 0.75, so the button keeps charging.
TEST_F(SkipButtonTest, MinimumShareShowsAtTheFirstUpdate)
{
    auto b = NewSkip(10.0f, 0.5f, 0.75f);
    Run(b.Get(), 0.1f);
    EXPECT_FLOAT_EQ(b->GetElapsed(), 5.0f);
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateCharging);
}

// A zero delay makes the button ready on the first update, whatever dt is.
TEST_F(SkipButtonTest, ZeroDelayIsReadyAtOnce)
{
    auto b = NewSkip(0.0f, 0.0f, 0.75f);
    Run(b.Get(), 0.01f);
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateNormal);
}

// After 2 s of charging, each mouse handler returns false and no event goes out.
TEST_F(SkipButtonTest, ChargingButtonRefusesTheMouseAndSendsNothing)
{
    auto b = NewSkip(10.0f, 0.0f, 0.75f);
    Run(b.Get(), 2.0f);
    EXPECT_FALSE(b->OnMouseMove(0, 0, 1));
    EXPECT_FALSE(b->OnMouseLBtnDown(0, 0, 1));
    EXPECT_FALSE(b->OnMouseLBtnUp(0, 0, 0));
    EXPECT_FALSE(b->OnMouseLeave(0, 0, 0));
    EXPECT_TRUE(Sent().empty());
    auto cmd = Command(u"skip_btn");
    // The command is marked processed even while charging, and it resets the 2 s already charged
    // to zero.
    b->OnEvent(cmd.Get());
    EXPECT_TRUE(cmd->IsProcessed());
    EXPECT_FLOAT_EQ(b->GetElapsed(), 0.0f);
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateCharging);
}

// A 1 s delay and one 1 s step make the button ready before any mouse input.
TEST_F(SkipButtonTest, ReadyButtonFollowsTheMouseAndRechargesOnCommand)
{
    auto b = NewSkip(1.0f, 0.0f, 0.75f);
    Run(b.Get(), 1.0f);
    ASSERT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateNormal);
    // Entering with the button held presses at once.
    EXPECT_TRUE(b->OnMouseMove(0, 0, 1));
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStatePressed);
    EXPECT_EQ(Sent(), Names{u"skip"});
    // Releasing leaves the pointer still over the button, so the state becomes Over rather than
    // Normal.
    EXPECT_TRUE(b->OnMouseLBtnUp(0, 0, 0));
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateOver);
    EXPECT_TRUE(b->OnMouseMove(0, 0, 0));
    // Sent() is empty again, so the press's "skip" went out once, and a move without the button
    // held sends nothing.
    EXPECT_EQ(Sent(), Names{});
    EXPECT_TRUE(b->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateNormal);

    // "skip_btn" on a ready button starts the charge again rather than
    // leaving it ready with a charge it can never complete.
    EXPECT_TRUE(b->OnMouseMove(0, 0, 0));
    auto cmd = Command(u"skip_btn");
    b->OnEvent(cmd.Get());
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateCharging);
    EXPECT_FLOAT_EQ(b->GetElapsed(), 0.0f);
    Run(b.Get(), 1.0f);
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateNormal);

    // Other texts are consumed without effect; other kinds go to the base.
    auto other = Command(u"Skip_btn");
    b->OnEvent(other.Get());
    EXPECT_TRUE(other->IsProcessed());
    EXPECT_EQ(b->GetState(), CGSkipButtonLevelObject::kStateNormal);
    // A system command is not a text command, so it is handed on to the base class unprocessed.
    auto sys = SysCommand(13);
    b->OnEvent(sys.Get());
    EXPECT_FALSE(sys->IsProcessed());
}

// Each mode fills from one edge: mode 0 from the left, 1 from the right, 2 from the top, 3 from
// the bottom. The moving edge is cut to a whole number, and the texture coordinates follow the
// share q that remains after the cut, scaled by U/2 or V/2.
TEST_F(SkipButtonTest, FillEdgeIsCutToAWholeNumber)
{
    struct Row {
        int32_t mode;
        CGRect fill;
        CGRect uv;
    };
    CGRect R;
    R.Set(10, 20, 110, 60);
    const float f = 0.255f;
    const float U = 0.5f, V = 1.0f;
    // Width 100: 10 + 25.5 cut to 35 (q 0.25), 110 - 25.5 cut to 84 (q 0.26);
    // height 40: 20 + 10.2 cut to 30 (q 0.25), 60 - 10.2 cut to 49 (q 0.275).
    const Row rows[] = {
        {0, {10, 20, 35, 60}, {0, 0, 0.25f * U / 2, V / 2}},
        {1, {84, 20, 110, 60}, {0.74f * U / 2, 0, U / 2, V / 2}},
        {2, {10, 20, 110, 30}, {0, 0, U / 2, 0.25f * V / 2}},
        {3, {10, 49, 110, 60}, {0, 0.725f * V / 2, U / 2, V / 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        CGRect fill, uv;
        ASSERT_TRUE(CGSkipButtonLevelObject::ComputeFill(row.mode, R, f, U, V, fill, uv));
        EXPECT_FLOAT_EQ(fill.left, row.fill.left);
        EXPECT_FLOAT_EQ(fill.top, row.fill.top);
        EXPECT_FLOAT_EQ(fill.right, row.fill.right);
        EXPECT_FLOAT_EQ(fill.bottom, row.fill.bottom);
        EXPECT_FLOAT_EQ(uv.left, row.uv.left);
        EXPECT_FLOAT_EQ(uv.top, row.uv.top);
        EXPECT_FLOAT_EQ(uv.right, row.uv.right);
        EXPECT_FLOAT_EQ(uv.bottom, row.uv.bottom);
    }
    CGRect fill, uv;
    // Mode 4 is outside the four modes, and ComputeFill reports failure.
    EXPECT_FALSE(CGSkipButtonLevelObject::ComputeFill(4, R, f, U, V, fill, uv));
}

// The parent translation must still be the world matrix after Draw, and the transform stack must
// be empty, so anything Draw pushes it also pops.
TEST_F(SkipButtonTest, DrawLeavesTheWorldMatrixAsItFoundIt)
{
    auto b = NewSkip(10.0f, 0.0f, 0.75f);
    b->SetDevices(m_renderer.Get(), nullptr);
    b->m_fVibroTime = 1.0f;
    CGMatrix parent;
    parent.SetTranslation(40, 50, 0);
    m_renderer->SetWorldTransform(parent);
    EXPECT_TRUE(b->Draw(m_renderer.Get()));
    EXPECT_TRUE(m_renderer->GetWorldMatrix() == parent);
    EXPECT_TRUE(m_renderer->PopTransform() == nullptr);  // nothing left pushed
}

// At position (100, 200, 3), the rectangle (-10, -5, 10, 5, z 2) covers 90–110 by 195–205 with z 3
// + 2 = 5. The corner (110, 205) hits, so the right and bottom edges count as inside, while x 111
// misses.
TEST_F(SkipButtonTest, HitAndBoundsUseTheRectangleMovedByThePosition)
{
    auto b = NewSkip(10.0f, 0.0f, 0.75f);
    b->SetPosition(100, 200, 3);
    b->m_rcButtonRect.Set(-10, -5, 10, 5, 2);
    float z = 0;
    EXPECT_TRUE(b->HitTest(110, 205, &z));
    EXPECT_EQ(z, 5);
    EXPECT_FALSE(b->HitTest(111, 200, nullptr));
    CGRect rc;
    ASSERT_TRUE(b->GetBoundingRect(rc, false));
    EXPECT_EQ(rc.left, 90);
    EXPECT_EQ(rc.bottom, 205);
    EXPECT_EQ(rc.z, 5);
}

// Version 5 layout after the base part: name, position, the rectangle as five floats, texture
// name, delay, told count and records, fill mode, colour, minimum and maximum share. A remainder
// of 0 shows the reader consumed every byte.
TEST_F(SkipButtonTest, RecordIsWrittenAsTheTableSaysAndReadBack)
{
    auto b = CRefPtr<CGSkipButtonLevelObject>::Adopt(new CGSkipButtonLevelObject());
    b->SetName(u"s");
    b->SetPosition(1, 2, 3);
    b->m_rcButtonRect.Set(4, 5, 6, 7, 8);
    b->m_strTexFilename.Assign(u"t.png");
    b->m_fDelayTime = 9;
    b->m_nFillMode = 2;
    b->m_dwFillColor = 0x11223344u;
    b->m_fMinFillPercent = 0.25f;
    b->m_fMaxFillPercent = 0.5f;
    AddTold(b->m_arrEvents, u"go");
    const uint32_t flags = 0x60000206;
    const std::string base = BasePart(m_dir, LOTID_SkipButton, flags, flags);
    const std::string golden = base + I32(5) + Str(u"s") + Vec3(1, 2, 3) + F32(4) + F32(5) + F32(6) + F32(7) +
                               F32(8) + Str(u"t.png") + F32(9) + I32(1) + ToldRecord(u"go") + I32(2) +
                               I32(0x11223344) + F32(0.25f) + F32(0.5f);
    EXPECT_EQ(Bytes(m_dir, *b), golden);
    int64_t left = -1;
    auto back = ReadObject(m_dir, golden, nullptr, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(Bytes(m_dir, *back), golden);

    // Version 4 keeps its fields but not its colour; version 1 has the defaults.
    const std::string v4 = base + I32(4) + Str(u"s") + Vec3(1, 2, 3) + F32(4) + F32(5) + F32(6) + F32(7) + F32(8) +
                           Str(u"t.png") + F32(9) + I32(0) + I32(3) + I32(0x11223344) + F32(0.25f) + F32(0.5f);
    auto old = ReadObject(m_dir, v4, nullptr, &left);
    ASSERT_TRUE(old);
    EXPECT_EQ(left, 0);
    auto* s4 = static_cast<CGSkipButtonLevelObject*>(old.Get());
    EXPECT_EQ(s4->m_dwFillColor, CGSkipButtonLevelObject::kDefaultFillColor);
    EXPECT_EQ(s4->m_nFillMode, 3);
    EXPECT_FLOAT_EQ(s4->m_fMinFillPercent, 0.25f);
    EXPECT_EQ(s4->GetState(), CGSkipButtonLevelObject::kStateCharging);

    // A version 1 record stops after the told count, so the fill mode, colour and maximum share
    // keep their defaults of 0, kDefaultFillColor and 0.75.
    const std::string v1 = base + I32(1) + Str(u"s") + Vec3(1, 2, 3) + F32(4) + F32(5) + F32(6) + F32(7) + F32(8) +
                           Str(u"") + F32(9) + I32(0);
    auto oldest = ReadObject(m_dir, v1, nullptr, &left);
    ASSERT_TRUE(oldest);
    auto* s1 = static_cast<CGSkipButtonLevelObject*>(oldest.Get());
    EXPECT_EQ(s1->m_nFillMode, 0);
    EXPECT_EQ(s1->m_dwFillColor, CGSkipButtonLevelObject::kDefaultFillColor);
    EXPECT_FLOAT_EQ(s1->m_fMaxFillPercent, 0.75f);
    // Cut short: the read fails.
    EXPECT_FALSE(ReadObject(m_dir, golden.substr(0, golden.size() - 2)));
}

// The clone copies the settings and told events and adds "_clone" to the name, but it restarts
// charging from 0 although the original was ready.
TEST_F(SkipButtonTest, CloneStartsChargingWithTheSameSettings)
{
    auto b = NewSkip(1.0f, 0.0f, 0.75f);
    b->SetName(u"s");
    b->m_nFillMode = 1;
    Run(b.Get(), 1.0f);
    auto copy = CRefPtr<CGSkipButtonLevelObject>::Adopt(static_cast<CGSkipButtonLevelObject*>(b->Clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::u16string(copy->GetName()), u"s_clone");
    EXPECT_EQ(copy->GetState(), CGSkipButtonLevelObject::kStateCharging);
    EXPECT_EQ(copy->GetElapsed(), 0.0f);
    EXPECT_EQ(copy->m_nFillMode, 1);
    EXPECT_EQ(copy->m_arrEvents.GetCount(), 1);
}
