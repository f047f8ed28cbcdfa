// The hidden-object list over real text lines of a root frame: columns and
// rows, the change and empty messages, the mouse; and what both HUD lists
// share: the frame's listener registration and the state blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "gui/gui_data_block.h"
#include "gui/gui_support.h"
#include "gui/gui_wnd.h"
#include "hud/gui_inventory.h"
#include "hud/gui_ispy_list.h"
#include "hud/hud_register.h"
#include "objects/text_string.h"
#include "render/renderer.h"
#include "tests/objects/text_fixture.h"

using namespace QX20;

namespace {

class ISpyListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both control sets are registered before any control or level object is created here,
        // since CreateLevelObject and the window's children depend on them.
        RegisterGUIControls();
        RegisterHUDControls();
        auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
        m_world = std::make_unique<texttest::TextLevel>(renderer.Get());
        m_wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
        // The recording handler keeps every message the window passes on; Fired drains it, so each
        // check sees only what came since the last drain.
        m_wnd->SetHandler(&m_handler);
        m_list = CRefPtr<CGUIISpyList3>::Adopt(new CGUIISpyList3());
        m_list->SetID(u"ispylist_hud");
        // The area is 300 wide, and with a text width of 140 and a margin of 10 the list has room
        // for two columns.
        m_list->m_rcArea.Set(20, 600, 320, 760);
        m_list->m_fTextWidth = 140;
        m_list->m_fTextMarginW = 10;
        // One command on change and one on empty, named "change" and "empty", so Fired reports
        // which of the two came and in what order.
        m_list->m_pOnChangeCmdMsgArray->AddMessage(u"change", c_nGUIMsg3_Command, 0, nullptr, 0);
        m_list->PeekOnEmptyMessages()->AddMessage(u"empty", c_nGUIMsg3_Command, 0, nullptr, 0);
        ASSERT_TRUE(m_wnd->AddChild(m_list.Get()));
        // Binding makes the list a command listener of the root frame, which is why later tests
        // start from a listener count of 1.
        m_list->BindLevelFrame(Root());
    }
    void TearDown() override
    {
        // The window is cleared and both references are dropped before the level goes, so the list
        // has let go of the root frame before that frame is destroyed.
        m_wnd->Clear();
        m_wnd.Reset();
        m_list.Reset();
        m_world.reset();
    }
    CGLevelFrame* Root() const { return m_world->m_root.Get(); }

    // A shown line of the root frame (or of a container) in the test font.
    CGTextStringLevelObject* AddLine(const char16_t* name, const char16_t* text, int32_t counter = 1,
                                     CGLevelObject* container = nullptr)
    {
        // The level gets the line's text under its name before the line object is created and
        // given that name.
        m_world->SetText(name, text);
        auto line = CRefPtr<CGTextStringLevelObject>::Adopt(
            static_cast<CGTextStringLevelObject*>(CreateLevelObject(LOTID_TextString)));
        line->m_strFontName.Assign(u"mono");
        line->SetName(name);
        line->m_nCounter = counter;
        line->m_nFlags = kFlagVisible;
        // Only lines of InvCat_TextItems are placed by the list; a line of another category is
        // left where it is, as the first test shows.
        line->m_nInventoryCategory = InvCat_TextItems;
        if (container)
            EXPECT_TRUE(container->AddChild(line.Get()));
        else
            EXPECT_TRUE(Root()->AddChild(line.Get()));
        return line.Get();
    }
    // The height comes from the line's bounding rect as drawn in the test font, so a wrapped line
    // comes out taller than a one-line one.
    float Height(CGTextStringLevelObject* line)
    {
        CGRect rc;
        EXPECT_TRUE(line->GetBoundingRect(rc, true));
        return rc.bottom - rc.top;
    }
    // Returns the control IDs of the recorded messages in the order they came, then empties the
    // record.
    std::vector<std::u16string> Fired()
    {
        std::vector<std::u16string> out;
        for (const CGUIMsg3& m : m_handler.m_messages)
            out.emplace_back(m.m_strCtrlID.c_str());
        m_handler.m_messages.clear();
        return out;
    }

    std::unique_ptr<texttest::TextLevel> m_world;
    CRefPtr<CGUIWnd3> m_wnd;
    guitest::CRecordingHandler m_handler;
    CRefPtr<CGUIISpyList3> m_list;
};

// At a text width of 140 this line wraps, and the first test asserts that it ends up taller than
// the others.
constexpr const char16_t* kISpyLongText = u"a brass key and rope";

} // namespace

TEST_F(ISpyListFixture, LinesGoLeftRightThenDownEachRowByTheTallestLineSoFar)
{
    // The area width plus one margin, 300 + 10 = 310, divided by the step of text width plus
    // margin, 140 + 10 = 150, gives 2.07, which truncates to 2 columns.
    EXPECT_EQ(m_list->GetColumnCount(), 2);  // int(310 / 150)
    // A visible container of the same category: its three lines are placed first, followed by the
    // two lines added straight to the root.
    auto container = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_Container));
    container->SetName(u"ispy_lines");
    container->m_nFlags = kFlagVisible;
    container->m_nInventoryCategory = InvCat_TextItems;
    ASSERT_TRUE(Root()->AddChild(container.Get()));
    CGTextStringLevelObject* lines[] = {
        AddLine(u"shell", u"Shell", 1, container.Get()),
        AddLine(u"key", kISpyLongText, 1, container.Get()),
        AddLine(u"star", u"Star", 1, container.Get()),
        AddLine(u"coin", u"Coin"),
        AddLine(u"ring", u"Ring"),
    };
    // A line of another category is drawn but never placed.
    CGTextStringLevelObject* other = AddLine(u"note", u"Note");
    other->m_nInventoryCategory = InvCat_InventoryItems;
    // The x of 1 marks this line, so after Refresh it shows that the list left the line alone.
    other->SetPosition(1, 2, 0);
    m_list->Refresh();

    const float h = Height(lines[0]);
    const float tall = Height(lines[1]);
    ASSERT_GT(h, 0.0f);
    ASSERT_GT(tall, h) << "the long line wraps";
    for (int i : {2, 3, 4})
        ASSERT_FLOAT_EQ(Height(lines[i]), h);
    // The third row starts a tall row below the second, although that holds short lines only.
    const float rowTops[] = {600, 600, 600 + tall, 600 + tall, 600 + 2 * tall};
    // Column centres are the area's left edge plus half the text width, 20 + 70 = 90, and one step
    // further, 20 + 150 + 70 = 240. Each y is the row's top plus half the line's height, truncated
    // to a whole pixel.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(lines[i]->m_fTextWidth, 140.0f);
        const CGVector3 at = lines[i]->GetPosition();
        EXPECT_FLOAT_EQ(at.x, i % 2 == 0 ? 90.0f : 240.0f);
        EXPECT_FLOAT_EQ(at.y, static_cast<float>(static_cast<int>(rowTops[i] + Height(lines[i]) * 0.5f)));
    }
    EXPECT_FLOAT_EQ(other->GetPosition().x, 1.0f);
}

TEST_F(ISpyListFixture, AColumnStepThatIsNotPositiveLeavesOneColumn)
{
    struct Case {
        float width, margin;
        int columns;
    };
    // The step is width plus margin: 0 and -5 are not positive and give 1 column; 150 gives
    // int(310 / 150) = 2; and 400 gives int(300 / 400) = 0, which still comes out as 1.
    const Case cases[] = {{0, 0, 1}, {-10, 5, 1}, {140, 10, 2}, {400, 0, 1}};
    for (const Case& c : cases) {
        m_list->m_fTextWidth = c.width;
        m_list->m_fTextMarginW = c.margin;
        EXPECT_EQ(m_list->GetColumnCount(), c.columns) << c.width << " + " << c.margin;
    }
    // With a zero step there is only one column, so b shares a's x and goes one row down.
    m_list->m_fTextWidth = 0;
    m_list->m_fTextMarginW = 0;
    CGTextStringLevelObject* a = AddLine(u"a", u"A");
    CGTextStringLevelObject* b = AddLine(u"b", u"B");
    m_list->Refresh();
    EXPECT_FLOAT_EQ(a->GetPosition().x, b->GetPosition().x);
    EXPECT_GT(b->GetPosition().y, a->GetPosition().y);
}

// Widths, margins and areas come from window files: lines are placed on whole
// pixels however far off they land, and never where a value was not a number.
TEST_F(ISpyListFixture, HostileSizesFromAFileStillPlaceTheLines)
{
    // Sizes near the float maximum, infinities and NaN go into the width, the margin and the
    // area's corners; a width of 3e9 with a margin of -3e9 adds up to a step of 0.
    constexpr float kHuge = 3.0e38f;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float width, margin, left, top;
    };
    const Case cases[] = {
        {kHuge, 0, 20, 600},  {-kHuge, 0, 20, 600}, {inf, 0, 20, 600},     {nan, 0, 20, 600},
        {140, kHuge, 20, 600}, {140, 10, kHuge, -kHuge}, {140, 10, -inf, nan}, {3.0e9f, -3.0e9f, 20, 600},
    };
    CGTextStringLevelObject* a = AddLine(u"a", u"A");
    CGTextStringLevelObject* b = AddLine(u"b", u"B");
    CGTextStringLevelObject* c = AddLine(u"c", u"C");
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " " << k.margin << " " << k.left << " " << k.top);
        m_list->m_fTextWidth = k.width;
        m_list->m_fTextMarginW = k.margin;
        m_list->m_rcArea.Set(k.left, k.top, k.left + 300, k.top + 160);
        m_list->Refresh();
        for (CGTextStringLevelObject* line : {a, b, c}) {
            const CGVector3 at = line->GetPosition();
            // No coordinate may be NaN, and each one must equal its own truncation, that is, sit
            // on a whole pixel.
            EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
            EXPECT_EQ(at.x, std::trunc(at.x));
            EXPECT_EQ(at.y, std::trunc(at.y));
        }
    }
}

TEST_F(ISpyListFixture, ACounterDropFiresOnceAndTheLastLineFadingFiresEmptyThenChange)
{
    CGTextStringLevelObject* shells = AddLine(u"shells", u"Shells", 3);
    // The first update sees a content hash that differs from the starting one, so "change" fires
    // once.
    m_list->Update(0.01f);
    EXPECT_EQ(Fired(), std::vector<std::u16string>{u"change"});
    EXPECT_TRUE(m_list->HasContent());
    // Dropping the counter from 3 to 2 changes the hash. Over two updates "change" still fires
    // once, because a message comes only when the hash differs, not on every update.
    shells->m_nCounter = 2;
    m_list->Update(0.01f);
    m_list->Update(0.01f);
    EXPECT_EQ(Fired(), std::vector<std::u16string>{u"change"});

    const CGVector3 at = shells->GetPosition();
    // With the fade-out flag set, the last line counts as leaving: the list reports "empty" before
    // "change", yet it does not move the line.
    shells->m_nFlags |= kFlagAlphaFadeOut;
    m_list->Update(0.01f);
    EXPECT_EQ(Fired(), (std::vector<std::u16string>{u"empty", u"change"}));
    EXPECT_FLOAT_EQ(shells->GetPosition().y, at.y) << "a leaving line keeps its slot";

    // A hidden list keeps its hash; shown again it announces what changed.
    shells->m_nFlags = kFlagVisible;
    // The first argument clears flags and the second sets them, so this call hides the list; while
    // it is hidden, an update fires nothing even though the line has become visible again.
    m_list->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    m_list->Update(0.01f);
    EXPECT_TRUE(Fired().empty());
    m_list->ModifyGUICtrlFlags(0, kGUICtrl_Visible);
    m_list->Update(0.01f);
    EXPECT_EQ(Fired(), std::vector<std::u16string>{u"change"});
}

TEST_F(ISpyListFixture, ALeftClickIsConsumedAndARightClickIsNot)
{
    AddLine(u"shell", u"Shell");
    m_list->Refresh();
    // The point (100, 650) lies inside the area 20..320 by 600..760. A left press and a move are
    // hit and consumed, while both right-button calls are only hit.
    EXPECT_EQ(m_list->OnLButtonDown(100, 650, 0), kGUIMouse_Hit | kGUIMouse_Consumed);
    EXPECT_EQ(m_list->OnRButtonDown(100, 650, 0), kGUIMouse_Hit);
    EXPECT_EQ(m_list->OnRButtonUp(100, 650, 0), kGUIMouse_Hit);
    EXPECT_EQ(m_list->OnMouseMove(100, 650, 0), kGUIMouse_Hit | kGUIMouse_Consumed);
    // x = 10 is left of the area, so the press reports neither a hit nor consumption.
    EXPECT_EQ(m_list->OnLButtonDown(10, 650, 0), 0);
    EXPECT_TRUE(m_list->HitTest(320, 760, nullptr, true)) << "edges included";
}

// A window hands the mouse to the nearest child hit, so both strips answer
// their depth: the list in a window takes the window's left click.
TEST_F(ISpyListFixture, AWindowRoutesTheMouseToTheListsByTheirDepth)
{
    auto inventory = CRefPtr<CGUIInventory3>::Adopt(new CGUIInventory3());
    inventory->m_rcArea.Set(400, 600, 700, 760);
    // The inventory sits at a z of -3 and the list at -2, and HitTest writes each control's z into
    // the depth it is given.
    inventory->m_vPos.z = -3.0f;
    m_list->m_vPos.z = -2.0f;
    const struct {
        CGUIControl3* control;
        float x, y, z;
    } cases[] = {{m_list.Get(), 100, 650, -2.0f}, {inventory.Get(), 500, 650, -3.0f}};
    for (const auto& c : cases) {
        // The depth starts far from either z, so a value that HitTest did not write would fail the
        // check.
        float depth = 1e9f;
        EXPECT_TRUE(c.control->HitTest(c.x, c.y, &depth, true));
        EXPECT_EQ(depth, c.z);
    }
    AddLine(u"shell", u"Shell");
    m_list->Refresh();
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    // The window holds only the list, so the press at (100, 650) reaches the list, which consumes
    // it.
    ASSERT_TRUE(wnd->AddChild(m_list.Get()));
    EXPECT_EQ(wnd->OnLButtonDown(100, 650, 0) & kGUIMouse_Consumed, kGUIMouse_Consumed);
    wnd->Clear();
}

TEST_F(ISpyListFixture, TheStateBlockCarriesTheHashAndSilencesTheResumedList)
{
    AddLine(u"shell", u"Shell", 2);
    m_list->Refresh();
    // CreateDataBlock hands over a new block, which the unique_ptr owns and deletes.
    std::unique_ptr<CGUIControlDataBlock> block(m_list->CreateDataBlock());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->GetType(), nGUIDB_ISpyList);

    // Through its record: base block, version 1, the hash.
    CGMemBuffer buf;
    buf.Reserve(64);
    CGRecord w(buf, CGRecord::Mode::Write);
    ASSERT_TRUE(block->Write(w));
    const std::string bytes(reinterpret_cast<const char*>(buf.GetData()), buf.GetSize());
    // The list's part of the record ends the bytes: an int32 version of 1 followed by the content
    // hash as an int32, after whatever the base block wrote.
    const std::string tail = guitest::I32(1) + guitest::I32(static_cast<int32_t>(m_list->GetContentHash()));
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    // Rewinding to the start lets the same buffer be read back through ReadBlock.
    buf.SetReadPos(0);
    CGRecord r(buf, CGRecord::Mode::Read);
    std::unique_ptr<CGUIControlDataBlock> read(CGUIControlDataBlock::ReadBlock(r));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetType(), nGUIDB_ISpyList);

    // Drains the messages the original list has fired so far, so the check at the end sees only
    // the resumed list.
    Fired();
    auto resumed = CRefPtr<CGUIISpyList3>::Adopt(new CGUIISpyList3());
    resumed->SetID(u"ispylist_hud");
    resumed->m_pOnChangeCmdMsgArray->AddMessage(u"change", c_nGUIMsg3_Command, 0, nullptr, 0);
    ASSERT_TRUE(m_wnd->AddChild(resumed.Get()));
    // The saved hash is applied before the list is bound and refreshed, so content that matches
    // the hash raises no "change".
    ASSERT_TRUE(resumed->ApplyDataBlock(read.get()));
    resumed->BindLevelFrame(Root());
    resumed->Refresh();
    EXPECT_TRUE(Fired().empty());
}

// ---------------------------------------------------------------- listener registration

TEST_F(ISpyListFixture, AListIsHeardByOneFrameAtATimeAndNeverAfterItHasGone)
{
    EXPECT_EQ(Root()->GetCmdListenerCount(), 1);
    // Binding again to the same frame does not add a second registration.
    m_list->BindLevelFrame(Root());
    EXPECT_EQ(Root()->GetCmdListenerCount(), 1);
    // Binding to another frame moves the registration there, and binding to null removes it.
    m_list->BindLevelFrame(m_world->m_scene.Get());
    EXPECT_EQ(Root()->GetCmdListenerCount(), 0);
    EXPECT_EQ(m_world->m_scene->GetCmdListenerCount(), 1);
    m_list->BindLevelFrame(nullptr);
    EXPECT_EQ(m_world->m_scene->GetCmdListenerCount(), 0);

    // Cleared and destroyed controls withdraw; the frame then notifies safely.
    struct Case {
        bool viaClear;
        bool inventory;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "clear " << c.viaClear << " inventory " << c.inventory);
        // Both kinds of control share the base class through which BindLevelFrame is called, and
        // each case covers one way of going away.
        CGUIBaseInventory3* control = c.inventory ? static_cast<CGUIBaseInventory3*>(new CGUIInventory3())
                                                  : static_cast<CGUIBaseInventory3*>(new CGUIISpyList3());
        control->BindLevelFrame(Root());
        EXPECT_EQ(Root()->GetCmdListenerCount(), 1);
        if (c.viaClear) {
            control->Clear();
            EXPECT_EQ(Root()->GetCmdListenerCount(), 0);
        }
        // After Release, whether or not Clear came first, the root frame is left with no listener.
        control->Release();
        EXPECT_EQ(Root()->GetCmdListenerCount(), 0);
        // Notifying after the control has gone must not reach it.
        Root()->NotifyCmdListeners(EGLC_InventoryChanged);
    }
}

TEST_F(ISpyListFixture, ACopyShowsTheFrameWithoutListeningToIt)
{
    // The clone takes the frame, the text width and the change message, but the frame's count
    // stays 1, so the copy is not registered.
    auto copy = CRefPtr<CGUIControl3>::Adopt(m_list->CloneControl());
    ASSERT_TRUE(copy);
    auto* list = dynamic_cast<CGUIISpyList3*>(copy.Get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->PeekLevelFrame(), Root());
    EXPECT_FLOAT_EQ(list->m_fTextWidth, 140.0f);
    EXPECT_EQ(list->m_pOnChangeCmdMsgArray->GetCount(), 1);
    EXPECT_EQ(Root()->GetCmdListenerCount(), 1);
    // Clearing the copy does not remove the original list's registration.
    copy->Clear();
    EXPECT_EQ(Root()->GetCmdListenerCount(), 1);
}
