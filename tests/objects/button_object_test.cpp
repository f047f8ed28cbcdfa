/*
 * Tests the scene button level object through the ControlsLevel fixture. One set of tests follows
 * mouse moves, presses, releases and leaves through the button's state (0, 1 or 2), its hover flag
 * and the event lists it sends. Others check hit tests and bounds over its four picture slots,
 * cloning, a position measured from the current picture's origin, and the record bytes at each
 * version. Sent() reports only the names that went out since its last call, so each step is
 * checked on its own.
 */
#include <gtest/gtest.h>

#include "objects/button_object.h"
#include "objects/controls_support.h"

using namespace controlstest;

namespace {

class SceneButtonTest : public ControlsLevel {
protected:
    // The button is placed in the fixture's level so its events can be delivered. Each of the
    // three lists holds one told event with a distinct name, so Sent() shows which list fired.
    CRefPtr<CGButtonLevelObject> NewButton()
    {
        auto b = Place(new CGButtonLevelObject());
        b->SetName(u"b");
        AddTold(b->m_arrOnOverEvents, u"over");
        AddTold(b->m_arrOnClickEvents, u"click");
        AddTold(b->m_arrOnMouseLeaveEvents, u"leave");
        return b;
    }
};

// Move and Up pass 0 as the third argument, while MoveHeld and Down pass 1. This is how a move
// with the button held differs from a plain one.
enum class Call { Move, MoveHeld, Down, Up, Leave };

// One mouse call, followed by the state, hover flag and sent names expected right after it.
struct Step {
    Call call;
    int32_t state;
    bool hover;
    Names sent;
};

struct StateCase {
    const char* name;
    std::vector<Step> steps;
};

} // namespace

TEST_F(SceneButtonTest, MouseStepsChangeTheStateAndSendTheirLists)
{
    // Traced through the cases, state 1 means hovered, 2 pressed and 0 left. The over list is sent
    // only on the move that enters, and again after a leave. Down sends click, but only when no
    // button was held on entry. Up sends nothing and returns to 1. In the last case, a press with
    // no move first sets state 2 while hover stays false.
    const std::vector<StateCase> cases = {
        {"enter up, press, release, leave",
         {{Call::Move, 1, true, {u"over"}},
          {Call::Move, 1, true, {}},
          {Call::Down, 2, true, {u"click"}},
          {Call::MoveHeld, 2, true, {}},
          {Call::Up, 1, true, {}},
          {Call::Leave, 0, false, {u"leave"}}}},
        {"enter with the button held: over events, no click",
         {{Call::MoveHeld, 2, true, {u"over"}}, {Call::Up, 1, true, {}}, {Call::Move, 1, true, {}}}},
        {"leave and enter again sends the over events again",
         {{Call::Move, 1, true, {u"over"}}, {Call::Leave, 0, false, {u"leave"}}, {Call::Move, 1, true, {u"over"}}}},
        {"press without a move first", {{Call::Down, 2, false, {u"click"}}, {Call::Up, 1, false, {}}}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = NewButton();
        // Drains anything sent while the button was placed, so the first step compares only its
        // own names.
        Sent();
        for (const Step& s : c.steps) {
            bool answer = false;
            switch (s.call) {
            case Call::Move: answer = b->OnMouseMove(5, 5, 0); break;
            case Call::MoveHeld: answer = b->OnMouseMove(5, 5, 1); break;
            case Call::Down: answer = b->OnMouseLBtnDown(5, 5, 1); break;
            case Call::Up: answer = b->OnMouseLBtnUp(5, 5, 0); break;
            case Call::Leave: answer = b->OnMouseLeave(5, 5, 0); break;
            }
            // Every mouse call, whatever the step, answers true.
            EXPECT_TRUE(answer);
            EXPECT_EQ(b->GetState(), s.state);
            EXPECT_EQ(b->IsHovered(), s.hover);
            EXPECT_EQ(Sent(), s.sent);
        }
    }
}

// This button was never placed, so it has no frame. Its state and UI activity still change on a
// press, but sending the stored list returns false and nothing arrives.
TEST_F(SceneButtonTest, WithoutAFrameTheStateStillChangesAndNothingIsSent)
{
    auto b = CRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
    AddTold(b->m_arrOnClickEvents, u"click");
    EXPECT_TRUE(b->OnMouseLBtnDown(0, 0, 1));
    EXPECT_EQ(b->GetState(), 2);
    EXPECT_TRUE(b->IsUIActive());
    EXPECT_FALSE(SendEventsAsStored(b.Get(), b->m_arrOnClickEvents));
    EXPECT_TRUE(Sent().empty());
}

// With the ToCurrentObject handler, the click is sent while the stored event's object id stays
// empty.
TEST_F(SceneButtonTest, EventsAreSentAsStoredWithoutTheObjectNameFilledIn)
{
    auto b = NewButton();
    b->m_arrOnClickEvents.GetAt(0)->m_nEventHandler = EGEHT_ToCurrentObject;
    b->OnMouseLBtnDown(0, 0, 1);
    EXPECT_FALSE(b->m_arrOnClickEvents.GetAt(0)->m_strLOID.HasText());
}

// Slots 1 and 3 give local rectangles 0..10 x 0..10 and 20..30 x -5..5. Merged and moved by the
// position (100, 50), they give left 100, top 45, right 130 and bottom 60. The hit at (125, 50)
// falls at local x 25 inside slot 3 and reports depth 7, the position's z. The point at 115 lies
// between the two quads and misses, so hits test each picture and not the merged rectangle.
TEST_F(SceneButtonTest, HitsAtAnyGeometryAndMergesBoundsFromTheFirstPresent)
{
    auto b = NewButton();
    b->SetRawPosition(100, 50, 7);
    // No geometry: no hit, an empty rectangle at the position.
    CGRect rc;
    EXPECT_FALSE(b->HitTest(100, 50, nullptr));
    ASSERT_TRUE(b->GetBoundingRect(rc, false));
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.right, 100);
    EXPECT_EQ(rc.top, 50);
    EXPECT_EQ(rc.bottom, 50);

    // Only the over and disable pictures: the merge starts from the over one.
    b->SetGeometry(1, Quad(m_renderer.Get(), 0, 0, 10, 10).Get());
    b->SetGeometry(3, Quad(m_renderer.Get(), 20, -5, 30, 5).Get());
    ASSERT_TRUE(b->GetBoundingRect(rc, false));
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 45);
    EXPECT_EQ(rc.right, 130);
    EXPECT_EQ(rc.bottom, 60);

    float z = 0;
    EXPECT_TRUE(b->HitTest(125, 50, &z));  // the disable picture counts in any state
    EXPECT_EQ(z, 7);
    EXPECT_FALSE(b->HitTest(115, 50, nullptr));
    // State 0 has no picture: nothing drawn.
    EXPECT_FALSE(b->Draw(m_renderer.Get()));
}

// The clone points at the same geometry object and copies the flags and raw position. Its click
// event is a separate object, so renaming it leaves the original's name as "click".
TEST_F(SceneButtonTest, CloneSharesPicturesAndOwnsCopiesOfTheEvents)
{
    auto b = NewButton();
    auto quad = Quad(m_renderer.Get(), 0, 0, 4, 4);
    b->SetGeometry(0, quad.Get());
    b->SetRawPosition(1, 2, 3);
    b->m_nFlags = kFlagVisible;
    auto copy = CRefPtr<CGButtonLevelObject>::Adopt(static_cast<CGButtonLevelObject*>(b->Clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::u16string(copy->GetName()), u"b_clone");
    EXPECT_EQ(copy->GetGeometry(0), quad.Get());
    EXPECT_EQ(copy->m_nFlags, kFlagVisible);
    EXPECT_EQ(copy->GetRawPosition().y, 2);
    ASSERT_EQ(copy->m_arrOnClickEvents.GetCount(), 1);
    EXPECT_NE(copy->m_arrOnClickEvents.GetAt(0), b->m_arrOnClickEvents.GetAt(0));
    copy->m_arrOnClickEvents.GetAt(0)->m_strEventName.Assign(u"changed");
    EXPECT_EQ(std::u16string(b->m_arrOnClickEvents.GetAt(0)->m_strEventName.c_str()), u"click");
}

// The picture's matrix moves it by (10, 20), so GetPosition is the raw position plus that origin:
// 1 + 10 = 11. SetPosition(50, 60, 5) stores the raw values 50 - 10 = 40 and 60 - 20 = 40.
TEST_F(SceneButtonTest, PositionFollowsTheCurrentPicturesOrigin)
{
    auto b = NewButton();
    auto quad = Quad(m_renderer.Get(), 0, 0, 4, 4);
    CGMatrix m;
    m.SetTranslation(10, 20, 0);
    quad->SetMatrix(m);
    b->SetGeometry(0, quad.Get());
    b->SetRawPosition(1, 1, 1);
    EXPECT_EQ(b->GetPosition().x, 11);
    b->SetPosition(50, 60, 5);
    EXPECT_EQ(b->GetRawPosition().x, 40);
    EXPECT_EQ(b->GetRawPosition().y, 40);
    EXPECT_EQ(b->GetPosition().y, 60);
}

TEST_F(SceneButtonTest, RecordIsWrittenAsTheTableSaysAndReadBack)
{
    auto b = CRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
    b->SetName(u"go");
    b->SetRawPosition(1, 2, 3);
    AddTold(b->m_arrOnClickEvents, u"c");
    AddTold(b->m_arrOnMouseLeaveEvents, u"l");
    const uint32_t flags = 0x60000206;
    // Layout after the base part: version 3, name, raw position, a geometry count of 4 with four
    // empty presence words, then the click, over and leave lists, each a count followed by its
    // records.
    const std::string own = I32(3) + Str(u"go") + Vec3(1, 2, 3) + I32(4) + I32(0) + I32(0) + I32(0) + I32(0) +
                            I32(1) + ToldRecord(u"c") + I32(0) + I32(1) + ToldRecord(u"l");
    const std::string golden = BasePart(m_dir, LOTID_Button, flags, flags) + own;
    EXPECT_EQ(Bytes(m_dir, *b), golden);

    // -1 shows ReadObject really wrote the remainder; 0 means the record was consumed exactly.
    int64_t left = -1;
    auto back = ReadObject(m_dir, golden, m_renderer.Get(), &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* read = dynamic_cast<CGButtonLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read->GetName()), u"go");
    EXPECT_EQ(read->m_arrOnClickEvents.GetCount(), 1);
    EXPECT_EQ(read->m_arrOnOverEvents.GetCount(), 0);
    EXPECT_EQ(read->m_arrOnMouseLeaveEvents.GetCount(), 1);
    EXPECT_EQ(Bytes(m_dir, *read), golden);
}

TEST_F(SceneButtonTest, OlderRecordsStopAtTheirVersionsLists)
{
    const uint32_t flags = 0x60000206;
    const std::string base = BasePart(m_dir, LOTID_Button, flags, flags);
    // Name, position and a geometry count of zero, common to both older versions.
    const std::string head = Str(u"old") + Vec3(0, 0, 0) + I32(0);
    // Version 1: click events only; version 2: click and over.
    auto v1 = ReadObject(m_dir, base + I32(1) + head + I32(1) + ToldRecord(u"c"));
    ASSERT_TRUE(v1);
    auto* b1 = static_cast<CGButtonLevelObject*>(v1.Get());
    EXPECT_EQ(b1->m_arrOnClickEvents.GetCount(), 1);
    // In a version 2 record, the click list with count 0 comes before the over list holding "o".
    // The leave list is absent and reads as empty.
    auto v2 = ReadObject(m_dir, base + I32(2) + head + I32(0) + I32(1) + ToldRecord(u"o"));
    ASSERT_TRUE(v2);
    auto* b2 = static_cast<CGButtonLevelObject*>(v2.Get());
    EXPECT_EQ(b2->m_arrOnOverEvents.GetCount(), 1);
    EXPECT_EQ(b2->m_arrOnMouseLeaveEvents.GetCount(), 0);
}

TEST_F(SceneButtonTest, GeometriesBeyondFourAreReadAndLetGo)
{
    auto source = CRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
    source->SetName(u"");
    for (int i = 0; i < 4; ++i)
        source->SetGeometry(i, Quad(m_renderer.Get(), 0, 0, 1.0f + static_cast<float>(i), 1).Get());
    const std::string written = Bytes(m_dir, *source);
    const uint32_t flags = 0x60000206;
    const std::string base = BasePart(m_dir, LOTID_Button, flags, flags);
    // Cut out the four geometry entries and store them as six (the last two
    // repeat the first two).
    const size_t geomStart = base.size() + 4 + 4 + 12 + 4;  // version, empty name, position, count
    const size_t geomEnd = written.size() - 12;              // three empty event lists
    const std::string entries = written.substr(geomStart, geomEnd - geomStart);
    // A button holding only the first two pictures writes the same prefix. Removing its list
    // counts, its prefix and the two empty presence words of slots 2 and 3 leaves the byte length
    // of the first two entries.
    const size_t firstTwo = [&] {
        auto probe = CRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
        probe->SetName(u"");
        probe->SetGeometry(0, source->GetGeometry(0));
        probe->SetGeometry(1, source->GetGeometry(1));
        const std::string two = Bytes(m_dir, *probe);
        return two.size() - 12 - geomStart - 8;  // less the two empty presence words
    }();
    // The count becomes 6 and the first two entries are appended again. All 6 entries must be
    // consumed, while the bounds still come from the four slots.
    const std::string six = written.substr(0, geomStart - 4) + I32(6) + entries + entries.substr(0, firstTwo) +
                            written.substr(geomEnd);
    int64_t left = -1;
    auto back = ReadObject(m_dir, six, m_renderer.Get(), &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* b = static_cast<CGButtonLevelObject*>(back.Get());
    CGRect rc;
    ASSERT_TRUE(b->GetBoundingRect(rc, false));
    EXPECT_EQ(rc.right - rc.left, 4);  // the widest of the four kept

    // A count beyond the bytes left fails the read.
    const std::string huge = written.substr(0, geomStart - 4) + I32(1 << 28) + written.substr(geomStart);
    EXPECT_FALSE(ReadObject(m_dir, huge, m_renderer.Get()));
}
