// The black message bar: its cycle at fixed frame steps (a table of message
// timelines), the level's commands, the layout by anchor with the full-width
// back fill, and its record in hand-written bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "core/str_loc_table.h"
#include "gui/text_controls_support.h"
#include "hud/gui_black_bar.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_vm.h"
#include "objects/black_bar.h"

namespace guitest {
namespace {

// One frame at 60 frames a second. The timeline loop and every Update call below advance by this
// step, so a listed time is reached at the first frame on or after it.
constexpr float kBarStep = 1.0f / 60.0f;

// A command string as the level sends it.
bool SendToBar(CGUIBlackBar3& bar, const char16_t* cmd, const char16_t* cmd2 = nullptr)
{
    // The first string carries the text or a string-table key, and the second carries options such
    // as "showtime=10" and may be null. The result is whatever OnLevelCommand answers: true for a
    // shown text, false for a clear or for data of another kind.
    auto data = CRefPtr<CGCmdStringChanelData>::Adopt(new CGCmdStringChanelData());
    data->m_strCmd.Assign(cmd);
    data->m_strCmd2.Assign(cmd2);
    return bar.OnLevelCommand(data.Get());
}

// A command sent on the first frame whose time reaches `at` seconds.
struct BarMessage {
    float at;
    const char16_t* cmd;
    const char16_t* cmd2;
};
// An expectation read on the first frame at or after `at`. The visibility flag is expected to be
// set exactly when the state is nonzero.
struct BarCheck {
    float at;
    int32_t state;
    float alpha;  // negative: not checked
    const char16_t* text;  // null: not checked
};
// Both lists must be sorted by time, because the loop consumes each from the front. The run ends
// on the frame that takes the last check, so messages listed after it are never sent.
struct BarTimeline {
    const char* name;
    std::vector<BarMessage> messages;
    std::vector<BarCheck> checks;
};

// Taken together, the checks imply a fade-in of 0.75 s (0.375 s gives alpha 0.5) and a fade-out of
// 0.5 s. For example, at 11.0 s the fade-out is 14 frames old, so alpha is 1 - (14/60)/0.5, about
// 0.53.
const BarTimeline kBarTimelines[] = {
    {"a show time of ten seconds, then the default again",
     {{0.0f, u"first", u"showtime=10"}, {12.0f, u"second", nullptr}},
     {{0.375f, 1, 0.5f, u"first"},
      {10.6f, 3, 1.0f, u"first"},
      {11.0f, 2, 1.0f - (14.0f / 60.0f) / 0.5f, u"first"},  // the float sum of 600 steps falls short of 10
      {11.4f, 0, -1.0f, nullptr},
      {16.6f, 3, 1.0f, u"second"},
      {16.9f, 2, -1.0f, u"second"}}},
    {"a show time of zero takes the default",
     {{0.0f, u"first", u"showtime=0"}},
     {{4.6f, 3, 1.0f, nullptr}, {4.9f, 2, -1.0f, nullptr}}},
    {"an unreadable show time takes the default",
     {{0.0f, u"first", u"show=9"}},
     {{4.6f, 3, 1.0f, nullptr}, {4.9f, 2, -1.0f, nullptr}}},
    {"a second message while showing restarts the show time",
     {{0.0f, u"first", nullptr}, {2.75f, u"second", nullptr}},
     {{2.8f, 3, 1.0f, u"second"}, {6.6f, 3, 1.0f, u"second"}, {6.9f, 2, -1.0f, u"second"}}},
    // Each change of state takes its frame: the fade-out starts two frames
    // after 1.75 s, and 0.2 s into it the frame is the 119th.
    {"a message during the fade-out fades in from where it stood",
     {{0.0f, u"first", u"showtime=1"}, {119.0f / 60.0f, u"second", nullptr}},
     {{1.9f, 2, 1.0f - (7.0f / 60.0f) / 0.5f, u"first"},
      {119.0f / 60.0f, 1, 0.2f / 0.75f, u"second"},
      {134.0f / 60.0f, 1, 0.45f / 0.75f, u"second"},
      {2.6f, 3, 1.0f, u"second"}}},
    {"the clear word in capitals clears",
     {{0.0f, u"first", nullptr}, {2.0f, u"BLACKBARCMD_CLEAR", nullptr}},
     {{2.0f, 2, 1.0f, u""}, {2.25f, 2, 0.5f, u""}, {2.6f, 0, -1.0f, u""}}},
    {"an empty text clears",
     {{0.0f, u"first", nullptr}, {2.0f, u"", nullptr}},
     {{2.25f, 2, 0.5f, u""}, {2.6f, 0, -1.0f, nullptr}}},
};

class BlackBar : public TextControlTest {
protected:
    // Through a window file; the window keeps the bar read back.
    CGUIBlackBar3* OpenBar(CGUIBlackBar3* bar)
    {
        ControlTree made(bar);
        // The id and font are set before OpenWith because they travel through the window file.
        // Find then locates the read-back copy by this id, which is a different object from `bar`.
        bar->SetID(u"bar");
        bar->m_strFontName.Assign(kMonoFontFile);
        if (!OpenWith({bar}))
            return nullptr;
        return Find<CGUIBlackBar3>(u"bar");
    }
};

TEST_F(BlackBar, MessageTimelinesRunAtFixedSteps)
{
    // Each timeline gets a fresh window and bar, so no state carries over from one case to the
    // next.
    for (const BarTimeline& timeline : kBarTimelines) {
        SCOPED_TRACE(timeline.name);
        // A window of the manager answers the texts (a key missing from the
        // string table stands for itself).
        ControlTree wnd(new CGUIWnd3());
        static_cast<CGUIWnd3*>(wnd.Get())->SetManager(m_manager.Get());
        auto* bar = new CGUIBlackBar3();
        ASSERT_TRUE(wnd->AddChild(bar));
        // This drops the creation reference, leaving the window's child list to keep the bar alive
        // for the rest of the case.
        bar->Release();
        size_t nextMessage = 0, nextCheck = 0;
        // Within a frame, messages are sent first, then one check is read, and only then does
        // Update run. A check at 119/60 therefore sees the message sent on that same frame before
        // any step of it has run.
        for (int frame = 0; nextCheck < timeline.checks.size(); ++frame) {
            const float now = static_cast<float>(frame) * kBarStep;
            // The 1e-4 slack matters because frame * kBarStep in float can land just below a
            // listed time such as 2.0. Without it, the message or check would slip one frame late.
            while (nextMessage < timeline.messages.size() && timeline.messages[nextMessage].at <= now + 1e-4f) {
                const BarMessage& m = timeline.messages[nextMessage++];
                SendToBar(*bar, m.cmd, m.cmd2);
            }
            // At most one check is taken per frame. Two checks listed at the same time would be
            // read one frame apart, the second one after an Update.
            if (timeline.checks[nextCheck].at <= now + 1e-4f) {
                const BarCheck& c = timeline.checks[nextCheck++];
                SCOPED_TRACE(c.at);
                EXPECT_EQ(bar->GetState(), c.state);
                EXPECT_EQ((bar->GetGUICtrlFlags() & kGUICtrl_Visible) != 0, c.state != 0);
                if (c.alpha >= 0.0f) {
                    // The alpha tolerance of 0.03 absorbs the float drift in the summed steps.
                    EXPECT_NEAR(bar->GetWorldAlpha(), c.alpha, 0.03f);
                }
                if (c.text) {
                    EXPECT_EQ(U16(bar->GetText()), U16(c.text));
                }
            }
            bar->Update(kBarStep);
        }
    }
}

TEST_F(BlackBar, OnlyCommandStringsReachTheBar)
{
    ClassLoan loan;
    CGUIBlackBar3* bar = OpenBar(new CGUIBlackBar3());
    ASSERT_NE(bar, nullptr);
    auto button = CRefPtr<CGGUIButtonChanelData>::Adopt(new CGGUIButtonChanelData());
    // Only command-string data is acted on. Button data and null are both refused, and the bar
    // stays idle.
    EXPECT_FALSE(bar->OnLevelCommand(button.Get()));
    EXPECT_FALSE(bar->OnLevelCommand(nullptr));
    EXPECT_EQ(bar->GetState(), CGUIBlackBar3::nState_Idle);
    EXPECT_TRUE(SendToBar(*bar, u"hello", u"showtime=2.5"));
    // The option string is parsed into the override, so "showtime=2.5" yields exactly 2.5.
    EXPECT_EQ(bar->GetShowTimeOverride(), 2.5f);
    EXPECT_EQ(U16(bar->m_strTextID.c_str()), u"hello");
    // The lower-case clear word is honoured here, while the table sends it in capitals, so the
    // word is matched regardless of case. A clear answers false, drops the override back to -1 and
    // empties the text id.
    EXPECT_FALSE(SendToBar(*bar, u"blackbarcmd_clear", nullptr));
    EXPECT_EQ(bar->GetShowTimeOverride(), -1.0f);
    EXPECT_FALSE(bar->m_strTextID.HasText());
}

TEST_F(BlackBar, AStringTableKeyShowsItsTranslation)
{
    ClassLoan loan;
    // The loaded table maps the key to its text, and the bar shows the translation rather than the
    // key.
    LoadStrings(u"strings.txt", {{u"msg_door", u"The door is locked"}});
    CGUIBlackBar3* bar = OpenBar(new CGUIBlackBar3());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(SendToBar(*bar, u"msg_door"));
    EXPECT_EQ(U16(bar->GetText()), u"The door is locked");
}

// Anchor Bottom over the default viewport: the text area ends at
// 768 - 5 - 4 and the back fill 4 below it, across the whole width; a clear
// while showing takes the text at once and leaves the fill to fade.
TEST_F(BlackBar, TheBottomAnchorAndTheFullWidthFill)
{
    ClassLoan loan;
    auto* made = new CGUIBlackBar3();
    made->m_nAnchor = CGUIBlackBar3::nAnchor_Bottom;
    made->m_blDrawBack = true;
    // Colours are ARGB words: 0xFF0000FF is opaque blue, which the Ink calls look for as 0x0000FF.
    // The font colour is opaque white.
    made->m_dwBackColor = 0xFF0000FFu;
    made->m_dwFontColor = 0xFFFFFFFFu;
    CGUIBlackBar3* bar = OpenBar(made);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(SendToBar(*bar, u"Hi"));
    EXPECT_EQ(bar->GetTextArea().bottom, 759.0f);
    EXPECT_EQ(bar->GetTextArea().top, 759.0f - kMonoLineHeight);
    EXPECT_EQ(bar->GetTextArea().left, 5.0f);
    // The text area ends 5 in from the right edge of the 1024-wide viewport.
    EXPECT_EQ(bar->GetTextArea().right, 1019.0f);
    // Sixty frames is one second, which is past the 0.75 s fade-in and well inside the show time.
    for (int i = 0; i < 60; ++i)
        bar->Update(kBarStep);
    ASSERT_EQ(bar->GetState(), CGUIBlackBar3::nState_Showing);
    DrawFrame();
    const InkBox fill = Ink(0, 0, 1023, 767, 0x0000FF);
    // Ink boxes are inclusive, as 1023 and 767 mark the last column and row. The fill therefore
    // runs the full width and from four rows above the text area down to row 762, four rows below
    // its bottom at 759.
    EXPECT_EQ(fill, (InkBox{0, 759 - kMonoLineHeight - 4, 1023, 762}));
    EXPECT_FALSE(Ink(5, 735, 100, 759, 0xFFFFFF).Empty());

    ASSERT_FALSE(SendToBar(*bar, u"blackbarcmd_clear"));
    EXPECT_EQ(bar->GetState(), CGUIBlackBar3::nState_Disappearing);
    // Fifteen frames is 0.25 s into the 0.5 s fade-out. The white text is already gone, while the
    // fill is still drawn in some colour.
    for (int i = 0; i < 15; ++i)
        bar->Update(kBarStep);
    DrawFrame();
    EXPECT_TRUE(Ink(5, 735, 100, 759, 0xFFFFFF).Empty());
    EXPECT_FALSE(Ink(0, 0, 1023, 767).Empty());
    // This makes 35 frames in all since the clear, more than the 30 a 0.5 s fade needs, so the bar
    // is idle and hidden.
    for (int i = 0; i < 20; ++i)
        bar->Update(kBarStep);
    EXPECT_EQ(bar->GetState(), CGUIBlackBar3::nState_Idle);
    EXPECT_EQ(bar->GetGUICtrlFlags() & kGUICtrl_Visible, 0);
}

// A level without a balloon template shows its default dialog in the bar:
// the level's sender template carries a command string addressed to the
// bar's window, and the manager hosting the level routes it by path.
TEST_F(BlackBar, ALevelsDefaultDialogWithoutABalloonTemplateReachesTheBar)
{
    ClassLoan loan;
    RegisterEventKinds();
    auto* made = new CGUIBlackBar3();
    ControlTree held(made);
    made->SetID(u"bar");
    made->m_strFontName.Assign(kMonoFontFile);
    ASSERT_NE(OpenWith({made}), nullptr);
    CGUIBlackBar3* bar = Find<CGUIBlackBar3>(u"bar");
    ASSERT_NE(bar, nullptr);

    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    auto root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    root->SetName(u"Root");
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    templates->SetName(kTemplatesFrameName);
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    ASSERT_TRUE(level->InitLogic());
    level->SetActiveFrame(root.Get());
    auto* table = new CStrLocTable();
    table->SetValue(u"hint_door", u"The door is stuck");
    level->SetStringTable(table);
    level->SetGUIManager(m_manager.Get());

    auto sender = CRefPtr<CGSendMsgToBlackBarLevelObject>::Adopt(new CGSendMsgToBlackBarLevelObject());
    auto event = CRefPtr<CGChanelDataEvent>::Adopt(
        static_cast<CGChanelDataEvent*>(CreateLevelEvent(EGLEID_ChanelDataEvent)));
    ASSERT_TRUE(event);
    // The command string is addressed by window path and object id. The level hands it to the GUI
    // manager set above, which routes it to the bar.
    event->m_pChanelData = CreateChanelData(nCDK_CmdString);
    ASSERT_NE(event->m_pChanelData, nullptr);
    event->m_pChanelData->m_nHdl = nCDH_ToObject;
    event->m_pChanelData->m_nMethod = nCDM_Send;
    event->m_pChanelData->m_strAddrPath.Assign(u"t.wnd");
    event->m_pChanelData->m_strAddrObj.Assign(u"bar");
    AssignRef(sender->m_pChanelData, event.Get());
    // The sender sits in the level's templates frame, where the default dialog finds it when no
    // balloon template is present.
    templates->AddChild(sender.Get());

    auto vm = CRefPtr<CGLogicVM>::Adopt(level->GetLogicVM());
    ASSERT_TRUE(vm);
    // "hint_door" resolves through the level's own string table rather than the GUI's, and the bar
    // starts fading in at once.
    vm->ShowDefaultDialog(u"hint_door", nullptr, 100, 100, nullptr, false, true, nullptr);
    EXPECT_EQ(U16(bar->GetText()), u"The door is stuck");
    EXPECT_EQ(bar->GetState(), CGUIBlackBar3::nState_Appearing);

    // The VM reference is released and the manager is detached before CleanUp, so the level tears
    // down without its link to this test's manager.
    vm.Reset();
    level->SetGUIManager(nullptr);
    level->CleanUp(nullptr);
}

// ---------------------------------------------------------------- record

std::string BarArea(float l, float t, float r, float b, float z) { return F32(l) + F32(t) + F32(r) + F32(b) + F32(z); }

// The expected record begins with the common control part and the label's fields. The bar's own
// fields follow, ending with the margins 6 to 9 and the show, appear and disappear times set in
// the test below.
std::string BlackBarBytes()
{
    return CommonRecord(u"bar", kGUICtrl_Visible | kGUICtrl_WantTU, {0, 0, 0}, GUICLSID_BlackBar) + I32(2) +
           BarArea(-128, -128, 128, 128, 0) + Str(u"mono.tf3") + Str(u"") + I32(0xFFFFFFFFu) + I32(0xFF000000u) +
           I32(0) + I32(0xFF808080u) + Byte(0) + I32(4) + I32(4) + I32(0) +  // the label's fields
           I32(1) + BarArea(0, 8, 800, 600, 0.5f) + I32(1) + I32(6) + I32(7) + I32(8) + I32(9) + F32(3.0f) +
           F32(0.5f) + F32(0.25f);
}

TEST(BlackBarRecord, WritesItsFieldsAfterTheLabelsAndReadsThemBack)
{
    ClassLoan loan;
    ControlTree made(new CGUIBlackBar3());
    auto* bar = static_cast<CGUIBlackBar3*>(made.Get());
    bar->SetID(u"bar");
    bar->m_strFontName.Assign(u"mono.tf3");
    bar->m_rcViewport = {0, 8, 800, 600, 0.5f};
    bar->m_nAnchor = 1;
    bar->m_nMarginLeft = 6;
    bar->m_nMarginRight = 7;
    bar->m_nMarginTop = 8;
    bar->m_nMarginBottom = 9;
    bar->m_fShowTime = 3.0f;
    bar->m_fAppearTime = 0.5f;
    bar->m_fDisappearTime = 0.25f;
    std::string bytes;
    // RoundTrip writes the bar into `bytes` and returns the control read back from them.
    ControlTree back = RoundTrip(*bar, &bytes);
    EXPECT_EQ(bytes, BlackBarBytes());
    auto* read = dynamic_cast<CGUIBlackBar3*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_rcViewport, (CGRect{0, 8, 800, 600, 0.5f}));
    EXPECT_EQ(read->m_nMarginBottom, 9);
    EXPECT_EQ(read->m_fDisappearTime, 0.25f);
    // Laid out on reading: the area spans the viewport inside the side margins.
    EXPECT_EQ(read->GetTextArea().left, 6.0f);
    // The area runs from the viewport's left edge plus margin 6, to 800 - 7 = 793.
    EXPECT_EQ(read->GetTextArea().right, 793.0f);
    EXPECT_EQ(read->GetState(), CGUIBlackBar3::nState_Idle);

    // The clone is made from the read-back bar, so it also shows that the read fields carry into a
    // copy.
    ControlTree clone(read->CloneControl());
    auto* copy = dynamic_cast<CGUIBlackBar3*>(clone.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nMarginRight, 7);
    EXPECT_EQ(copy->m_fShowTime, 3.0f);

    // Every prefix of the record, taken in steps of three bytes, must be refused, so a truncated
    // record never yields a control.
    for (size_t n = 0; n < bytes.size(); n += 3)
        EXPECT_FALSE(ReadControl(bytes.substr(0, n))) << n;
}

TEST(BlackBarRecord, LayoutPropertiesRefreshAndWrongTypesAreRefused)
{
    ControlTree made(new CGUIBlackBar3());
    auto* bar = static_cast<CGUIBlackBar3*>(made.Get());
    CEditParamValue v;
    v.SetInt(20);
    // An integer margin is accepted, and the text area is laid out again at once, without any
    // window or Update.
    EXPECT_TRUE(bar->SetParamValue(u"m_nMarginLeft", v));
    EXPECT_EQ(bar->GetTextArea().left, 20.0f);
    v.SetFloat(2.0f);
    // A float is refused for an integer property, and the earlier value of 20 stays.
    EXPECT_FALSE(bar->SetParamValue(u"m_nMarginLeft", v));
    EXPECT_EQ(bar->m_nMarginLeft, 20);
    EXPECT_TRUE(bar->SetParamValue(u"m_fShowTime", v));
    EXPECT_EQ(bar->m_fShowTime, 2.0f);
    // The anchor property offers exactly two values.
    EXPECT_EQ(bar->GetEnumCount(u"m_nAnchor"), 2);
}

} // namespace
} // namespace guitest
