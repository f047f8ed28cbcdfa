// The target list over a level's targets: lines at binding, new targets
// fading in at the front with the change posted at once, vanished ones fading
// out silently until deleted, the automatic width and height, drawing with
// the priority and line limits, the state block and the record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

#include "gui/text_controls_support.h"
#include "hud/gui_target_list.h"
#include "level/event.h"
#include "level/level.h"
#include "level/target_string.h"
#include "objects/scene_objects.h"

namespace guitest {
namespace {

// Fixture that puts a target list, 400 wide, in a window with a manager and a recording handler,
// with an empty level ready to act as its target source.
class TargetList : public TextControlTest {
protected:
    void SetUp() override
    {
        TextControlTest::SetUp();
        m_level = CRefPtr<CGLevel>::Adopt(new CGLevel());
        m_wnd = ControlTree(new CGUIWnd3());
        m_wnd->SetID(u"w.wnd");
        // With the manager and the handler set on the window, the list's messages land in
        // m_handler, where Changes counts them.
        static_cast<CGUIWnd3*>(m_wnd.Get())->SetManager(m_manager.Get());
        m_wnd->SetHandler(&m_handler);
        // The window takes its own reference in AddChild, so the Release after it leaves the
        // window as the only owner and m_list as a borrowed pointer.
        m_list = new CGUITargetList3();
        m_list->SetID(u"tl");
        m_list->m_strFontName.Assign(kMonoFontFile);
        m_list->SetArea({0, 0, 400, 300, 0});
        // Equal minimum and maximum widths hold the list at 400.
        m_list->m_fMinWidth = m_list->m_fMaxWidth = 400;
        EXPECT_TRUE(m_wnd->AddChild(m_list));
        m_list->Release();
        // The font is loaded once the list sits in the window that has the manager, and the check
        // below confirms it loaded.
        m_list->UpdateFont();
        EXPECT_NE(m_list->PeekFont(), nullptr);
    }
    void TearDown() override
    {
        // The window is cleared before the level is released.
        m_wnd->Clear();
        m_wnd = ControlTree();
        m_level.Reset();
        TextControlTest::TearDown();
    }
    // The level puts new targets at the front; older ones count up.
    CGTargetString* AddTarget(const char16_t* id, const char16_t* text)
    {
        // The returned pointer outlives the local reference and is used later, so it depends on
        // the level keeping the target.
        auto target = CRefPtr<CGTargetString>::Adopt(new CGTargetString());
        target->m_strTextID.Assign(id);
        target->m_strText.Assign(text);
        EXPECT_TRUE(m_level->AddTarget(target.Get(), true));
        return target.Get();
    }
    std::vector<std::u16string> Numbered() const
    {
        std::vector<std::u16string> out;
        // Each line's numbered text, for example "1) Alpha" for the first line.
        for (int i = 0; i < m_list->GetLineCount(); ++i)
            out.push_back(U16(m_list->PeekLine(i)->m_strNumbered.c_str()));
        return out;
    }
    int Changes() const
    {
        int n = 0;
        // Counts the command messages sent by the list; the comparison adds 0 or 1 per message.
        for (const CGUIMsg3& m : m_handler.m_messages)
            n += m.m_nMsgID == c_nGUIMsg3_Command && m.m_strCtrlID.Equals(u"tl");
        return n;
    }
    // The list alone on a black screen.
    void DrawList()
    {
        ASSERT_EQ(m_r->Clear(1.0f), S_OK);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        // Transforms are applied and the screen filled black, so any ink that Ink finds comes from
        // the list.
        m_r->ApplyTransforms();
        m_r->FillScreen(0xFF000000u);
        EXPECT_TRUE(m_list->Draw(m_r));
        ASSERT_EQ(m_r->EndScene(), S_OK);
    }

    CRefPtr<CGLevel> m_level;
    CRecordingHandler m_handler;
    ControlTree m_wnd;
    CGUITargetList3* m_list = nullptr;
};

TEST_F(TargetList, TargetsComeInAtTheFrontAndLeaveSilentlyUntilDeleted)
{
    // The targets are added as c, b, a; since each new one goes to the front, the list reads
    // Alpha, Beta, Gamma.
    AddTarget(u"c", u"Gamma");
    CGTargetString* b = AddTarget(u"b", u"Beta");
    AddTarget(u"a", u"Alpha");
    // Binding builds the lines as already shown at full alpha, with no fade-in.
    m_list->SetTargetSource(m_level.Get());
    EXPECT_EQ(Numbered(), (std::vector<std::u16string>{u"1) Alpha", u"2) Beta", u"3) Gamma"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_list->PeekLine(i)->m_nState, CGUITargetList3::nLine_Shown);
        EXPECT_EQ(m_list->PeekLine(i)->m_fAlpha, 1.0f);
    }
    m_list->Update(0.25f);  // the first update announces the list
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(m_list->PeekLine(0)->m_fAlpha, 1.0f);

    CGTargetString* d = AddTarget(u"d", u"Delta");
    m_list->Update(0.25f);
    EXPECT_EQ(Numbered(), (std::vector<std::u16string>{u"1) Delta", u"2) Alpha", u"3) Beta", u"4) Gamma"}));
    EXPECT_EQ(m_list->PeekLine(0)->m_nState, CGUITargetList3::nLine_FadingIn);
    // The alpha rises 0.25 in each 0.25 s update, so the fade-in ends after the three further
    // updates below, one second in all.
    EXPECT_EQ(m_list->PeekLine(0)->m_fAlpha, 0.25f);
    EXPECT_EQ(Changes(), 2);  // at once, not after the fade
    EXPECT_EQ(d->m_nType, CGTargetString::kTypeAdded);
    for (int i = 0; i < 3; ++i)
        m_list->Update(0.25f);
    EXPECT_EQ(m_list->PeekLine(0)->m_nState, CGUITargetList3::nLine_Shown);
    EXPECT_EQ(d->m_nType, CGTargetString::kTypeShown);
    EXPECT_EQ(Changes(), 2);

    // Removing Beta leaves its line in place as third and fading; one update takes it from 1 to
    // 0.75.
    ASSERT_TRUE(m_level->RemoveTarget(b));
    m_list->Update(0.25f);
    ASSERT_EQ(m_list->GetLineCount(), 4);
    EXPECT_EQ(m_list->PeekLine(2)->m_nState, CGUITargetList3::nLine_FadingOut);
    EXPECT_EQ(m_list->PeekLine(2)->m_fAlpha, 0.75f);
    EXPECT_EQ(Changes(), 2);  // still counted in the hash
    // Three more updates bring the alpha to 0, and the line is deleted, leaving three.
    for (int i = 0; i < 3; ++i)
        m_list->Update(0.25f);
    EXPECT_EQ(m_list->GetLineCount(), 3);
    // The deleted line counted in the sum of its last update: the next one
    // renumbers and announces.
    m_list->Update(0.25f);
    EXPECT_EQ(Numbered(), (std::vector<std::u16string>{u"1) Delta", u"2) Alpha", u"3) Gamma"}));
    EXPECT_EQ(Changes(), 3);
    EXPECT_EQ(U16(m_handler.m_messages.back().m_strCtrlID.c_str()), u"tl");
}

// An empty id is an id like any other: it never takes another target's line.
TEST_F(TargetList, AnEmptyIdMatchesOnlyAnEmptyId)
{
    // The unnamed target must get a line of its own rather than take over the named one, so both
    // lines are shown, not fading.
    AddTarget(u"y", u"Named");
    AddTarget(u"", u"Unnamed");
    m_list->SetTargetSource(m_level.Get());
    m_list->Update(0.25f);
    ASSERT_EQ(m_list->GetLineCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m_list->PeekLine(i)->m_nState, CGUITargetList3::nLine_Shown) << i;
}

TEST_F(TargetList, TheWidthFollowsTheWidestLineBetweenItsBounds)
{
    // The font widths must straddle the 150 and 300 bounds, or the clamping below would not be
    // tested.
    const int narrow = m_list->PeekFont()->GetTextWidth(u"1) short", 0);
    const int wide = m_list->PeekFont()->GetTextWidth(u"1) a long long long long long target text", 0);
    ASSERT_LT(narrow, 150);
    ASSERT_GT(wide, 300);
    // Adds a layout message with the id "moved", so the test can count how often the layout
    // changes.
    ASSERT_GE(m_list->m_pOnRecalcLayoutMsgArray->AddMessage(u"moved", c_nGUIMsg3_Command, 0, nullptr, 0), 0);
    auto moved = [&] {
        int n = 0;
        for (const CGUIMsg3& m : m_handler.m_messages)
            n += m.m_strCtrlID.Equals(u"moved");
        return n;
    };
    // The rect is no longer fixed, so the width follows the text within 150 to 300.
    m_list->m_blFixedRect = false;
    m_list->m_fMinWidth = 150;
    m_list->m_fMaxWidth = 300;
    m_list->SetArea({0, 0, 200, 100, 0});
    CGTargetString* t = AddTarget(u"t", u"short");
    m_list->SetTargetSource(m_level.Get());
    EXPECT_EQ(m_list->GetCurrentWidth(), 150.0f);
    // The area keeps its centre at (100, 50): the 150 width gives 25 to 175, and one line of
    // height gives 40 to 60.
    EXPECT_EQ(m_list->m_rcArea, (CGRect{25, 40, 175, 60, 0}));
    EXPECT_EQ(moved(), 1);
    // A recalculation that changes nothing posts no further layout message.
    m_list->RecalcLayout();
    EXPECT_EQ(moved(), 1);

    // The longer text is wider than 300, so the width stops at the maximum and the layout message
    // is sent a second time.
    t->m_strText.Assign(u"a long long long long long target text");
    m_list->Relocalise();
    EXPECT_EQ(m_list->GetCurrentWidth(), 300.0f);
    EXPECT_EQ(m_list->m_rcArea.Width(), 300.0f);
    EXPECT_EQ(moved(), 2);
}

TEST_F(TargetList, EqualBoundsKeepTheLoadedWidthWhileTheHeightFollows)
{
    m_list->m_blFixedRect = false;
    m_list->m_fMinWidth = m_list->m_fMaxWidth = 100;
    m_list->SetArea({0, 0, 200, 50, 0});
    ClassLoan loan;
    // The reader takes the current width from the area, 200, rather than from the bounds of 100.
    ControlTree back = RoundTrip(*m_list);  // the reader takes the area's width
    auto* read = dynamic_cast<CGUITargetList3*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCurrentWidth(), 200.0f);

    m_list->UpdateFont();
    m_list->Relocalise();  // the current width is 200 as read
    AddTarget(u"b", u"Beta");
    AddTarget(u"a", u"Alpha");
    m_list->m_fMinWidth = m_list->m_fMaxWidth = 100;
    read->m_strFontName.Assign(kMonoFontFile);
    // The read copy joins the window, which takes its own reference to it.
    ASSERT_TRUE(m_wnd->AddChild(read));
    read->UpdateFont();
    read->SetTargetSource(m_level.Get());
    EXPECT_EQ(read->GetCurrentWidth(), 200.0f);
    // The width stays at the 200 read in, while the height fits two lines centred on the old
    // middle, 25.
    EXPECT_EQ(read->m_rcArea, (CGRect{0, 25.0f - kMonoLineHeight, 200, 25.0f + kMonoLineHeight, 0}));
}

TEST_F(TargetList, RelocaliseWithAFixedRectSetsOnlyTheHeight)
{
    AddTarget(u"c", u"Gamma");
    AddTarget(u"b", u"Beta");
    AddTarget(u"a", u"Alpha");
    m_list->SetArea({0, 0, 200, 100, 0});
    m_list->m_fMinWidth = 150;
    m_list->m_fMaxWidth = 300;
    m_list->SetTargetSource(m_level.Get());
    // With a fixed rect, binding leaves the area as it was.
    EXPECT_EQ(m_list->m_rcArea, (CGRect{0, 0, 200, 100, 0}));
    m_list->Relocalise();
    // Relocalising keeps the 200 width despite the 150 to 300 bounds and fits three lines around
    // the centre, 50.
    EXPECT_EQ(m_list->m_rcArea, (CGRect{0, 50.0f - 1.5f * kMonoLineHeight, 200, 50.0f + 1.5f * kMonoLineHeight, 0}));
}

TEST_F(TargetList, DrawingHonoursThePriorityAndTheLineLimit)
{
    m_list->m_dwFontColor = 0xFFFFFFFFu;
    AddTarget(u"c", u"Gamma");
    AddTarget(u"b", u"Beta");
    AddTarget(u"a", u"Alpha");
    m_list->SetTargetSource(m_level.Get());
    DrawList();
    // With nothing limited, the third line's band has ink.
    EXPECT_FALSE(Ink(0, 2 * kMonoLineHeight, 399, 3 * kMonoLineHeight - 1).Empty());

    // Only counter 0 is drawn; the hidden lines take no room.
    m_list->m_nMaxPriority = 0;
    DrawList();
    EXPECT_FALSE(Ink(0, 0, 399, kMonoLineHeight - 1).Empty());
    EXPECT_TRUE(Ink(0, kMonoLineHeight, 399, 299).Empty());

    // Two-line targets with a limit of three text lines: only the first.
    m_list->m_nMaxPriority = -1;
    m_list->m_nMaxStringCount = 3;
    // At 70 wide, "aaaa bbbb" wraps into two lines, so three text lines leave room for the first
    // target only.
    m_list->SetArea({0, 0, 70, 300, 0});
    m_list->m_fMinWidth = m_list->m_fMaxWidth = 70;
    for (int i = 0; i < m_level->GetTargetCount(); ++i) {
        auto target = CRefPtr<CGTargetString>::Adopt(m_level->GetTarget(i));
        target->m_strText.Assign(u"aaaa bbbb");
    }
    m_list->m_blFixedRect = false;
    m_list->Relocalise();
    // The unfixed relocalise may resize the area, so the 70 by 300 area is set again before
    // drawing.
    m_list->SetArea({0, 0, 70, 300, 0});
    ASSERT_EQ(m_list->PeekLine(0)->m_Layout.GetLineCount(), 2);
    DrawList();
    // The first target's second line is drawn; everything from the third band down is empty.
    EXPECT_FALSE(Ink(0, kMonoLineHeight, 69, 2 * kMonoLineHeight - 1).Empty());
    EXPECT_TRUE(Ink(0, 2 * kMonoLineHeight, 1023, 767).Empty());
}

TEST_F(TargetList, TheStateBlockCarriesTheHash)
{
    AddTarget(u"a", u"Alpha");
    m_list->SetTargetSource(m_level.Get());
    m_list->Update(0.1f);
    const uint32_t hash = m_list->m_dwHashCode;
    // After an update, the hash of the bound list is not zero.
    EXPECT_NE(hash, 0u);
    std::unique_ptr<CGUIControlDataBlock> block(m_list->CreateDataBlock());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetType(), nGUIDB_TargetList);
    // The block type can also be created by its type number alone.
    std::unique_ptr<CGUIControlDataBlock> made(CGUIControlDataBlock::CreateByType(nGUIDB_TargetList));
    ASSERT_NE(made, nullptr);

    ControlTree other(new CGUITargetList3());
    // Applying the block to a fresh list copies the hash over.
    ASSERT_TRUE(other->ApplyDataBlock(block.get()));
    EXPECT_EQ(static_cast<CGUITargetList3*>(other.Get())->m_dwHashCode, hash);
    // A restored hash means no announcement of the same list.
    m_handler.m_messages.clear();
    // With the stored hash equal to the list's, the update finds nothing new to announce.
    m_list->m_dwHashCode = hash;
    m_list->Update(0.1f);
    EXPECT_EQ(Changes(), 0);
}

// The sample hunt's own targets, read from its level file.
TEST_F(TargetList, TheSampleHuntsTargetsShowAsNumberedLines)
{
    const std::string level = qxtest::ReadFileBytes(QX_SAMPLE_DATA_DIR "/Common/data/sample_hunt.dat");
    ASSERT_FALSE(level.empty());
    // The sample level is copied into the test's folder before it is loaded.
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "sample_hunt.dat", level.data(), level.size()));
    // The level's targets refer to these string ids, and the lines show the texts they map to.
    LoadStrings(u"strings.loc", {{u"hunt_target_shells", u"Find the shells"},
                                 {u"hunt_target_star", u"Find the star"},
                                 {u"hunt_target_chest", u"Open the chest"}});
    // The level's kinds, as the program registers them at start.
    RegisterEventKinds();
    RegisterSceneObjects();
    m_r->SetDataFolder();
    // The created level comes with a reference, which the test adopts.
    auto hunt = CRefPtr<CGLevel>::Adopt(CGLevel::CreateFromFile(u"sample_hunt.dat", m_r, nullptr, m_manager.Get()));
    ASSERT_TRUE(hunt);
    m_list->SetTargetSource(hunt.Get());
    EXPECT_EQ(Numbered(),
              (std::vector<std::u16string>{u"1) Find the shells", u"2) Find the star", u"3) Open the chest"}));
    m_list->Update(0.1f);
    EXPECT_EQ(Changes(), 1);
    // The list is unbound before the level's clean-up, so it holds nothing of the level while the
    // level is torn down.
    m_list->SetTargetSource(nullptr);
    hunt->CleanUp(nullptr);
}

// ---------------------------------------------------------------- record

std::string TargetListBytes()
{
    // After the common record: version 7, the area as four floats and a depth of 0.5, the font
    // name, the colour, the text flags, the colour again, two fade speeds, then the priority, the
    // hash, a fixed-rect byte, the command number and text, the change list, the width bounds, the
    // layout list, the line limit and the shadow colour.
    return CommonRecord(u"tl", kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI, {0, 0, 0}, GUICLSID_TargetList,
                        kGUIState_Normal) +
           I32(7) + F32(10) + F32(20) + F32(210) + F32(120) + F32(0.5f) + Str(u"mono.tf3") + I32(0xFF112233u) +
           I32(0x101) + I32(0xFF112233u) + F32(2) + F32(3) +  // colour, flags, colour again, fade speeds
           I32(1) + I32(0x1234) + Byte(0) + I32(7) + Str(u"changed") +
           I32(1) + I32(1) + I32(0) +  // the change list: present, version 1, no messages
           F32(150) + F32(300) +
           I32(1) + I32(1) + I32(0) +  // the layout list
           I32(4) + I32(0xFF445566u);
}

TEST(TargetListRecord, WritesItsFieldsAndSkipsTheHashOnReading)
{
    ClassLoan loan;
    ControlTree made(new CGUITargetList3());
    auto* list = static_cast<CGUITargetList3*>(made.Get());
    // A new list starts with command number 0.
    EXPECT_EQ(list->m_nSysCmdID, 0);
    list->SetID(u"tl");
    list->m_rcArea = {10, 20, 210, 120, 0.5f};
    list->m_strFontName.Assign(u"mono.tf3");
    list->m_dwFontColor = 0xFF112233u;
    list->m_dwFontTextParams = 0x101;
    list->m_fFadeInAlphaSpeed = 2;
    list->m_fFadeOutAlphaSpeed = 3;
    list->m_nMaxPriority = 1;
    list->m_dwHashCode = 0x1234;
    list->m_blFixedRect = false;
    list->m_nSysCmdID = 7;
    list->m_strUserCmdID.Assign(u"changed");
    list->m_fMinWidth = 150;
    list->m_fMaxWidth = 300;
    list->m_nMaxStringCount = 4;
    list->m_dwShadowFontColor = 0xFF445566u;
    std::string bytes;
    // RoundTrip writes the list, returns the bytes, and reads them back.
    ControlTree back = RoundTrip(*list, &bytes);
    EXPECT_EQ(bytes, TargetListBytes());
    auto* read = dynamic_cast<CGUITargetList3*>(back.Get());
    ASSERT_NE(read, nullptr);
    // The hash is written but never read back, so the copy starts at 0.
    EXPECT_EQ(read->m_dwHashCode, 0u);
    // The current width comes from the area, 210 minus 10, not from the 150 to 300 bounds.
    EXPECT_EQ(read->GetCurrentWidth(), 200.0f);
    EXPECT_EQ(read->m_nMaxStringCount, 4);
    EXPECT_EQ(read->m_dwShadowFontColor, 0xFF445566u);
    EXPECT_FALSE(read->m_blFixedRect);
    EXPECT_EQ(U16(read->m_strUserCmdID.c_str()), u"changed");

    // The second colour is the one kept.
    std::string twoColours = bytes;
    // The offset of the second colour: the common record's size, then 4 for the version, 20 for
    // the area, 4 + 16 for the font name, 4 for the first colour and 4 for the flags. Only the
    // record's size matters here, so its arguments need not match.
    const size_t second = CommonRecord(u"tl", 7, {}, GUICLSID_TargetList, 1).size() + 4 + 20 + 4 + 16 + 4 + 4;
    twoColours.replace(second, 4, I32(0xFF998877u));
    ControlTree recoloured = ReadControl(twoColours);
    ASSERT_TRUE(recoloured);
    EXPECT_EQ(static_cast<CGUITargetList3*>(recoloured.Get())->m_dwFontColor, 0xFF998877u);

    // Every prefix cut at a multiple of 3 bytes, the empty one included, must fail to read.
    for (size_t n = 0; n < bytes.size(); n += 3)
        EXPECT_FALSE(ReadControl(bytes.substr(0, n))) << n;

    CEditParamValue v;
    // The hash can also be reached through the parameter lookup by its field name.
    ASSERT_TRUE(list->GetParamValue(u"m_dwHashCode", v));
    EXPECT_EQ(v.m_nValue, 0x1234);
}

} // namespace
} // namespace guitest
