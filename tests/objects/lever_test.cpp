/*
 * Tests of the lever, which steps through its positions and sends the events of the position it
 * reaches. A click or a command string moves it, and a check raises the solved bits through
 * OnFlagsChanged when the true position is entered or clears them when it is left. Further tests
 * cover cloning, the hit area, how the position follows the current picture, and the record with
 * its old version. NoticingLever records each (set, cleared) pair it is given and then passes it
 * on. LeverTest builds three-position levers whose positions send "p0".."p2". A bare call to
 * Sent() discards what was sent before, so each check sees only the sends of the step under test.
 */
#include <gtest/gtest.h>

#include <utility>

#include "objects/controls_support.h"
#include "objects/lever.h"

using namespace controlstest;

namespace {

// Records the flag notices it receives.
class NoticingLever : public CGLeverLevelObject {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        // The pair is kept before the base runs, so every notice is recorded, including those with
        // nothing set or cleared.
        m_Notices.emplace_back(set, cleared);
        CGLeverLevelObject::OnFlagsChanged(set, cleared);
    }
    std::vector<std::pair<uint32_t, uint32_t>> m_Notices;
};

using Notices = std::vector<std::pair<uint32_t, uint32_t>>;

class LeverTest : public ControlsLevel {
protected:
    // Three positions sending "p0".."p2", default events "def", true
    // position 2 with the solved bits available.
    CRefPtr<NoticingLever> NewLever(int32_t trueState = 2, bool always = true)
    {
        auto lever = Place(new NoticingLever());
        const char16_t* names[] = {u"p0", u"p1", u"p2"};
        for (const char16_t* name : names) {
            auto state = CRefPtr<CGLeverState>::Adopt(new CGLeverState());
            AddTold(state->m_arrEvents, name);
            lever->AddState(state.Get());
        }
        AddTold(lever->m_arrDefaultEvents, u"def");
        lever->m_nTrueStateID = trueState;
        lever->m_blAlwaysSendDefaultEvents = always;
        // The solved bits are made available, so the tests can check that they are set and
        // cleared.
        lever->m_nAvailableFlags |= kSolvedStateBits;
        return lever;
    }
};

} // namespace

TEST_F(LeverTest, ClicksCycleThroughThePositionsAndReportTheTrueOne)
{
    auto lever = NewLever();
    EXPECT_TRUE(lever->IsUIActive());
    struct Row {
        int32_t state;
        bool solved;
        std::pair<uint32_t, uint32_t> notice;
        Names sent;
    };
    // Starting from position 0, each click steps on by one. Entering 2 sets the bits, leaving it
    // for 0 clears them, and a click that neither enters nor leaves still gives an empty notice.
    const Row rows[] = {
        {1, false, {0, 0}, {u"p1", u"def"}},
        {2, true, {kSolvedStateBits, 0}, {u"p2", u"def"}},
        {0, false, {0, kSolvedStateBits}, {u"p0", u"def"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        lever->m_Notices.clear();
        EXPECT_TRUE(lever->OnMouseLBtnDown(0, 0, 1));
        EXPECT_EQ(lever->GetCurrentState(), row.state);
        EXPECT_EQ((lever->m_nFlags & kSolvedStateBits) == kSolvedStateBits, row.solved);
        EXPECT_EQ(lever->m_Notices, Notices{row.notice});
        EXPECT_EQ(Sent(), row.sent);
    }
}

TEST_F(LeverTest, CommandStringsStepCheckAndSendAsTheTableSays)
{
    struct Row {
        const char* name;
        int32_t start;
        const char16_t* text;  // null: no text at all
        int32_t state;
        bool processed;
        bool checked;  // a flag notice came
        Names sent;
    };
    // Plain "next_state" and "prev_state" step without checking or sending, and stepping back from
    // -1 gives -2 with no wrap. A number text jumps and checks even with leading blanks or
    // trailing letters. A number out of range, -1, letters or a change of case leave the command
    // unprocessed.
    const Row rows[] = {
        {"no text", 0, nullptr, 1, true, true, {u"p1", u"def"}},
        {"next with events", 0, u"next_state_with_events", 1, true, true, {u"p1", u"def"}},
        {"prev with events", 0, u"prev_state_with_events", 2, true, true, {u"p2", u"def"}},
        {"next", 1, u"next_state", 2, true, false, {}},
        {"prev from 0", 0, u"prev_state", 2, true, false, {}},
        {"prev from -1", -1, u"prev_state", -2, true, false, {}},
        {"next from -1", -1, u"next_state", 0, true, false, {}},
        {"set true", 0, u"set_true_state", 2, true, true, {u"p2", u"def"}},
        {"set true quietly", 0, u"set_true_state_without_events", 2, true, true, {}},
        {"next with check", 2, u"next_state_with_check", 0, true, true, {}},
        {"prev with check", 0, u"prev_state_with_check", 2, true, true, {}},
        {"digit in range", 0, u"1", 1, true, true, {}},
        {"digits after blanks", 0, u"  2x", 2, true, true, {}},
        {"digit out of range", 0, u"7", 0, false, false, {}},
        {"minus one", 1, u"-1", 1, false, false, {}},
        {"letters", 1, u"abc", 1, false, false, {}},
        {"case matters", 0, u"Next_State", 0, false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto lever = NewLever();
        lever->SetCurrentState(row.start);
        Sent();
        auto cmd = Command(row.text);
        lever->OnEvent(cmd.Get());
        EXPECT_EQ(lever->GetCurrentState(), row.state);
        EXPECT_EQ(cmd->IsProcessed(), row.processed);
        EXPECT_EQ(!lever->m_Notices.empty(), row.checked);
        EXPECT_EQ(Sent(), row.sent);
    }
}

TEST_F(LeverTest, NextStateReachesTheTruePositionWithoutSettingTheBits)
{
    auto lever = NewLever();
    lever->SetCurrentState(1);
    auto next = Command(u"next_state");
    lever->OnEvent(next.Get());
    EXPECT_EQ(lever->GetCurrentState(), 2);
    EXPECT_EQ(lever->m_nFlags & kSolvedStateBits, 0u);
    auto checked = Command(u"next_state_with_check");
    lever->OnEvent(checked.Get());
    // Checking at 0 after the bits were never set gives an empty notice, with nothing set or
    // cleared.
    EXPECT_EQ(lever->GetCurrentState(), 0);
    EXPECT_EQ(lever->m_Notices, (Notices{{0, 0}}));
}

TEST_F(LeverTest, DefaultEventsFollowWhenThePositionHasNone)
{
    auto lever = NewLever(2, false);
    // With m_blAlwaysSendDefaultEvents off, emptying position 2's events makes setting it send the
    // defaults alone.
    lever->GetState(2)->m_arrEvents.Clear();
    auto cmd = Command(u"set_true_state");
    lever->OnEvent(cmd.Get());
    EXPECT_EQ(Sent(), Names{u"def"});
    // A position with events of its own: only those.
    lever->OnMouseLBtnDown(0, 0, 1);
    EXPECT_EQ(Sent(), Names{u"p0"});
    // Without a true position "set_true_state" leaves no valid position: the defaults.
    auto none = NewLever(-1, false);
    Sent();
    // The same command object is sent to the second lever.
    none->OnEvent(cmd.Get());
    EXPECT_EQ(none->GetCurrentState(), -1);
    EXPECT_EQ(Sent(), Names{u"def"});
}

TEST_F(LeverTest, WithoutATruePositionTheFlagsNeverChange)
{
    auto lever = NewLever(-1);
    const char16_t* texts[] = {u"next_state_with_events", u"set_true_state", u"1", u"prev_state_with_check"};
    for (const char16_t* text : texts) {
        auto cmd = Command(text);
        lever->OnEvent(cmd.Get());
    }
    // Neither these commands nor a click can raise a notice when there is no true position.
    lever->OnMouseLBtnDown(0, 0, 1);
    EXPECT_TRUE(lever->m_Notices.empty());
    EXPECT_EQ(lever->m_nFlags & kSolvedStateBits, 0u);
}

TEST_F(LeverTest, ClonedLeverStillReportsItsSolution)
{
    auto lever = NewLever();
    lever->SetName(u"lv");
    auto copy = CRefPtr<CGLeverLevelObject>::Adopt(static_cast<CGLeverLevelObject*>(lever->Clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::u16string(copy->GetName()), u"lv_clone");
    EXPECT_EQ(copy->m_nTrueStateID, 2);
    ASSERT_EQ(copy->GetStateCount(), 3);
    // The clone holds its own positions and event records rather than sharing the original's.
    EXPECT_NE(copy->GetState(0), lever->GetState(0));
    EXPECT_NE(copy->GetState(0)->m_arrEvents.GetAt(0), lever->GetState(0)->m_arrEvents.GetAt(0));
    auto cmd = Command(u"2");
    copy->OnEvent(cmd.Get());
    EXPECT_EQ(copy->m_nFlags & kSolvedStateBits, kSolvedStateBits);
}

TEST_F(LeverTest, HitAreaMergesEveryPositionsPictures)
{
    auto lever = NewLever();
    lever->SetRawPosition(100, 100, 4);
    float z = 0;
    // With no pictures the rectangle has zero width at the lever's x, and nothing hits.
    EXPECT_FALSE(lever->HitTest(100, 100, &z));  // no pictures: no hit
    CGRect rc;
    ASSERT_TRUE(lever->GetBoundingRect(rc, false));
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.right, 100);

    lever->GetState(0)->SetGeometry(CGLeverState::kNorm, Quad(m_renderer.Get(), 0, 0, 10, 10).Get());
    lever->GetState(2)->SetGeometry(CGLeverState::kOver, Quad(m_renderer.Get(), 0, 0, 10, 10).Get());
    // The lever at (100, 100) has a picture at 0..10 and another shifted by 40, so the merged area
    // spans 100..150 x 100..110.
    lever->GetState(2)->m_vPos = {40, 0, 0};
    // The rectangle between the two pictures belongs to the area too.
    EXPECT_TRUE(lever->HitTest(125, 105, &z));
    // The hit depth is the lever's raw z of 4.
    EXPECT_EQ(z, 4);
    EXPECT_FALSE(lever->HitTest(151, 105, nullptr));
    ASSERT_TRUE(lever->GetBoundingRect(rc, false));
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.right, 150);
    EXPECT_EQ(rc.bottom, 110);
    // Over the lever, position 0 would show its over picture, which it lacks.
    lever->OnMouseMove(0, 0, 0);
    // This only checks the hover index the move leaves. The draw fails because position 0, still
    // current, has no over picture.
    EXPECT_EQ(lever->GetHoverIndex(), 1);
    EXPECT_FALSE(lever->Draw(m_renderer.Get()));  // position 0 has no over picture
}

TEST_F(LeverTest, PositionFollowsThePictureOfTheCurrentPositionAndHover)
{
    auto lever = NewLever();
    lever->SetRawPosition(1, 1, 1);
    auto picture = [&](float x, float y) {
        auto quad = Quad(m_renderer.Get(), 0, 0, 4, 4);
        CGMatrix m;
        m.SetTranslation(x, y, 0);
        quad->SetMatrix(m);
        return quad;
    };
    lever->GetState(0)->SetGeometry(CGLeverState::kNorm, picture(10, 20).Get());
    lever->GetState(0)->SetGeometry(CGLeverState::kOver, picture(30, 40).Get());
    // The position is the raw position plus the current picture's translation: 1 + 10 = 11. While
    // hovered it is 1 + 40 = 41.
    EXPECT_EQ(lever->GetPosition().x, 11);
    lever->OnMouseMove(0, 0, 0);  // the over picture now
    EXPECT_EQ(lever->GetPosition().y, 41);
    lever->SetPosition(50, 60, 5);
    // Setting a position subtracts the current picture's translation: 50 - 30 = 20 and 60 - 40 =
    // 20.
    EXPECT_EQ(lever->GetRawPosition().x, 20);
    EXPECT_EQ(lever->GetRawPosition().y, 20);
    // Position 1 has no picture: the raw position is the position.
    lever->OnMouseLBtnDown(0, 0, 0);
    // The click moves to position 1, which has no picture, so the position equals the raw 20.
    EXPECT_EQ(lever->GetPosition().x, 20);
}

TEST_F(LeverTest, RecordIsWrittenAsTheTableSaysAndReadBack)
{
    auto lever = CRefPtr<CGLeverLevelObject>::Adopt(new CGLeverLevelObject());
    lever->SetName(u"lv");
    lever->SetRawPosition(1, 2, 3);
    lever->SetScale(2, 2, 1);
    lever->SetAngleZ(0.5f);
    auto state = CRefPtr<CGLeverState>::Adopt(new CGLeverState());
    AddTold(state->m_arrEvents, u"a");
    state->m_vPos = {4, 5, 6};
    lever->AddState(state.Get());
    AddTold(lever->m_arrDefaultEvents, u"d");
    lever->m_nTrueStateID = 0;
    lever->SetCurrentState(0);
    lever->m_blAlwaysSendDefaultEvents = false;
    const uint32_t flags = 0x60000206;
    const std::string base = BasePart(m_dir, LOTID_Lever, flags, flags);
    const std::string stateBytes = I32(2) + I32(2) + I32(0) + I32(0) + I32(1) + ToldRecord(u"a") + Vec3(4, 5, 6) +
                                   Vec3(1, 1, 1) + F32(0);
    // The last three words follow the lever's fields, all zero here. The last one is the
    // always-send flag, as the version-5 read below shows.
    const std::string golden = base + I32(5) + Str(u"lv") + Vec3(1, 2, 3) + Vec3(2, 2, 1) + F32(0.5f) + I32(1) +
                               I32(1) + stateBytes + I32(1) + ToldRecord(u"d") + I32(0) + I32(0) + I32(0);
    EXPECT_EQ(Bytes(m_dir, *lever), golden);
    int64_t left = -1;
    auto back = ReadObject(m_dir, golden, m_renderer.Get(), &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    // The record is read with nothing left over, and writing the result gives the same bytes
    // again.
    EXPECT_EQ(Bytes(m_dir, *back), golden);

    // Version 1: default scale and angle, no true position, position 0, defaults always sent;
    // a position with presence 0 is skipped.
    const std::string v1 = base + I32(1) + Str(u"lv") + Vec3(1, 2, 3) + I32(2) + I32(0) + I32(1) + I32(1) + I32(0) +
                           I32(0) + I32(0);
    auto old = ReadObject(m_dir, v1, m_renderer.Get(), &left);
    ASSERT_TRUE(old);
    EXPECT_EQ(left, 0);
    auto* l1 = static_cast<CGLeverLevelObject*>(old.Get());
    EXPECT_EQ(l1->GetStateCount(), 1);
    EXPECT_EQ(l1->GetScale().x, 1);
    EXPECT_EQ(l1->m_nTrueStateID, -1);
    EXPECT_EQ(l1->GetCurrentState(), 0);
    EXPECT_TRUE(l1->m_blAlwaysSendDefaultEvents);
    // Any non-zero word reads as true.
    auto v5 = ReadObject(m_dir, golden.substr(0, golden.size() - 4) + I32(7), m_renderer.Get());
    ASSERT_TRUE(v5);
    EXPECT_TRUE(static_cast<CGLeverLevelObject*>(v5.Get())->m_blAlwaysSendDefaultEvents);
    // Cutting 3 bytes leaves the last word incomplete, so the read fails.
    EXPECT_FALSE(ReadObject(m_dir, golden.substr(0, golden.size() - 3), m_renderer.Get()));
}
