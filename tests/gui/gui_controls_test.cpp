// Pictures, rectangles, the command sender and the sliding panel: their
// records against hand-written bytes, clicks, commands and the slide.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "gui/gui_cmd_sender.h"
#include "gui/gui_hide_panel.h"
#include "gui/gui_pictures.h"
#include "gui_support.h"
#include "platform/virtual_keys.h"

namespace guitest {
namespace {

// A container that notes every message climbing to it.
class Catcher : public CGUIContainer3 {
public:
    // Every message is handled here and recorded as its message id, system command and user
    // command, with null stored as an empty string.
    bool OnSystemMessage(const char16_t*, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                         int32_t) override
    {
        m_got.push_back({msgID, sysCmdID, userCmd ? std::u16string(userCmd) : std::u16string()});
        return true;
    }
    struct Got {
        int32_t msg, cmd;
        std::u16string user;
        // The defaulted comparison lets whole recorded sequences be compared in one expectation.
        bool operator==(const Got&) const = default;
    };
    std::vector<Got> m_got;
};

// A control under a catcher that hears what it posts; the tree is cleared at the end.
template <class T>
struct Hosted {
    // The control is held by the test and also added under the catcher, so anything it posts
    // upward is recorded.
    Hosted() : host(new Catcher()), control(CRefPtr<T>::Adopt(new T()))
    {
        host->AddChild(control.Get());
    }
    T* operator->() const { return control.Get(); }
    ControlTree host;
    CRefPtr<T> control;
    // The constructor always builds host as a Catcher, and the downcast depends on that.
    std::vector<Catcher::Got>& Got() { return static_cast<Catcher*>(host.Get())->m_got; }
};

// A list body in the form these records use: a leading word of 1 and the count, then for each
// message its id, system command, zero flags, control id and an empty user command.
std::string MessageList(const std::vector<std::tuple<std::u16string, int32_t, int32_t>>& messages)
{
    std::string s = I32(1) + I32(static_cast<int32_t>(messages.size()));
    for (const auto& [id, msg, cmd] : messages)
        s += I32(msg) + I32(cmd) + I32(0) + Str(id) + Str(u"");
    return s;
}

// ---------------------------------------------------------------- records

TEST(GUIControlRecords, RectanglesWriteTheirTableAndReadTheOlderVersion)
{
    CGUIRect3 rc;
    rc.SetID(u"rc");
    rc.m_dwColor = 0x80112233u;
    rc.m_rcArea = {1, 2, 30, 40, 0.5f};
    rc.m_blFillRect = true;
    rc.m_blDrawEnable = false;
    // Version 2, then the colour as a signed word, then the area's five floats, the fill byte and
    // the draw byte.
    const std::string tail = I32(2) + I32(static_cast<int32_t>(0x80112233u)) + F32(1) + F32(2) + F32(30) + F32(40) +
                             F32(0.5f) + Byte(1) + Byte(0);
    EXPECT_EQ(Written(rc), CommonRecord(u"rc", kGUICtrl_Visible, {}, GUICLSID_Rect) + tail);
    rc.Clear();

    // The version-1 body ends after the fill byte and has no draw byte. Reading it leaves drawing
    // enabled.
    std::string v1 = CommonRecord(u"old", kGUICtrl_Visible, {}, GUICLSID_Rect) + I32(1) + I32(-1) + F32(0) +
                     F32(0) + F32(5) + F32(5) + F32(0) + Byte(0);
    // It starts at -1, so the check proves ReadControl reported a count, and 0 means the whole
    // record was consumed.
    int64_t left = -1;
    ControlTree old = ReadControl(v1, &left);
    ASSERT_TRUE(old);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(static_cast<CGUIRect3*>(old.Get())->m_blDrawEnable);
}

TEST(GUIControlRecords, FileImagesAndSendersCarryTheirListsBehindPresenceWords)
{
    const std::string list = MessageList({{u"a", c_nGUIMsg3_Command, 5}});
    // After the common record come version 2, the rectangle's five floats, the file name, a
    // presence word of 1 and the list. Writing the control back must give the same bytes.
    const std::string image = CommonRecord(u"img", kGUICtrl_Visible | kGUICtrl_WantUI, {}, GUICLSID_FileImage, 1) +
                              I32(2) + F32(-10) + F32(-10) + F32(10) + F32(10) + F32(0) + Str(u"pic.png") + I32(1) +
                              list;
    ControlTree img = ReadControl(image);
    ASSERT_TRUE(img);
    EXPECT_EQ(static_cast<CGUIFileImage3*>(img.Get())->PeekOnCmdMessages()->GetCount(), 1);
    EXPECT_EQ(Written(*img.Get()), image);

    // A version-1 record has no list, and gets an empty one.
    ControlTree v1 = ReadControl(image.substr(0, image.size() - 4 - list.size()).replace(
        CommonRecord(u"img", 5, {}, 29, 1).size(), 4, I32(1)));
    ASSERT_TRUE(v1);
    ASSERT_NE(static_cast<CGUIFileImage3*>(v1.Get())->PeekOnCmdMessages(), nullptr);
    EXPECT_EQ(static_cast<CGUIFileImage3*>(v1.Get())->PeekOnCmdMessages()->GetCount(), 0);

    // The on list is present and the off list is absent (presence 0).
    const std::string sender = CommonRecord(u"cmd_x", kGUICtrl_Visible | kGUICtrl_WantUI, {0, 0, -10000},
                                            GUICLSID_CmdSender) +
                               I32(1) + I32(1) + list + I32(0);
    ControlTree s = ReadControl(sender);
    ASSERT_TRUE(s);
    auto* cmd = static_cast<CGUICmdSender3*>(s.Get());
    EXPECT_EQ(cmd->PeekOnMessages()->GetCount(), 1);
    ASSERT_NE(cmd->PeekOffMessages(), nullptr);
    // Both lists are written, the empty one too.
    EXPECT_EQ(Written(*s.Get()), sender.substr(0, sender.size() - 4) + I32(1) + MessageList({}));
}

TEST(GUIControlRecords, AnOlderPanelRecordKeepsTheLaterDefaults)
{
    std::string v4 = CommonRecord(u"hp", 7, {}, GUICLSID_HidePanel) + I32(1) + I32(0) + I32(4) + Vec(1, 2, 0) +
                     Vec(3, 4, 0) + F32(2.0f) + F32(-1.0f) + Byte(0) + F32(0.9f) + F32(0.1f) + I32(0) + Str(u"") +
                     Byte(1);
    ControlTree panel = ReadControl(v4);
    ASSERT_TRUE(panel);
    auto* p = static_cast<CGUIHidePanel3*>(panel.Get());
    EXPECT_EQ(p->m_nUIMask, 3u);
    EXPECT_EQ(p->m_nAnchorActiveV, 0);
    EXPECT_TRUE(p->m_blFirstHide);
    EXPECT_EQ(p->GetState(), nGUIHP_Hiding);
    EXPECT_EQ(p->m_fAlphaHide, 0.1f);
    // Written at version 7, it reads back to the same bytes.
    const std::string v7 = Written(*panel.Get());
    ControlTree again = ReadControl(v7);
    ASSERT_TRUE(again);
    EXPECT_EQ(Written(*again.Get()), v7);
}

// ---------------------------------------------------------------- command sender

TEST(GUICmdSender, LevelCommandsAndSystemCommandsFireItsLists)
{
    Hosted<CGUICmdSender3> s;
    s->PeekOnMessages()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"on", 0);
    s->PeekOffMessages()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"off", 0);
    struct {
        const char16_t* cmd2;
        const char16_t* fires;
    } cases[] = {{u"CmdOn", u"on"}, {nullptr, u"on"}, {u"CmdOff", u"off"}, {u"cmdon", nullptr}, {u"CMDOFF", nullptr}};
    for (const auto& c : cases) {
        s.Got().clear();
        auto chanel = CRefPtr<CGChanelData>::Adopt(CreateChanelData(nCDK_CmdString));
        static_cast<CGCmdStringChanelData*>(chanel.Get())->m_strCmd2.Assign(c.cmd2);
        EXPECT_TRUE(s->OnLevelCommand(chanel.Get()));
        if (c.fires) {
            ASSERT_EQ(s.Got().size(), 1u);
            EXPECT_EQ(s.Got()[0].user, c.fires);
        } else {
            EXPECT_TRUE(s.Got().empty());
        }
    }
    auto other = CRefPtr<CGChanelData>::Adopt(CreateChanelData(nCDK_GUIMessage));
    // A channel that is not a command string is not handled.
    EXPECT_FALSE(s->OnLevelCommand(other.Get()));

    s.Got().clear();
    // System command 20 fires the off list and 19 fires the on list. An empty list still counts as
    // handled.
    EXPECT_TRUE(s->SendMessage(nullptr, c_nGUIMsg3_Command, 20, nullptr, 0));
    ASSERT_EQ(s.Got().size(), 1u);
    EXPECT_EQ(s.Got()[0].user, u"off");
    // An empty on list: handled, nothing sent.
    s->PeekOnMessages()->Clear();
    s.Got().clear();
    EXPECT_TRUE(s->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 19, nullptr, 0));
    EXPECT_TRUE(s.Got().empty());
    // Never hit, whatever its flags.
    s->m_nGUICtrlFlags = kGUICtrl_Visible | kGUICtrl_WantUI | kGUICtrl_CatchUI;
    EXPECT_FALSE(s->HitTest(0, 0, nullptr, false));
    EXPECT_EQ(s->OnLButtonDown(0, 0, 0), 0);
}

TEST(GUICmdSender, CopyOnToOffMakesIndependentCopies)
{
    Hosted<CGUICmdSender3> s;
    s->PeekOnMessages()->AddMessage(u"x", c_nGUIMsg3_Command, 5, nullptr, 0);
    CEditParamValue press;
    press.SetBool(true);
    // Pressing the copy field copies the on list into the off list. The later change to the on
    // list shows the two lists do not share messages.
    EXPECT_TRUE(s->SetParamValue(u"m_cmdCopyOnToOff", press));
    ASSERT_EQ(s->PeekOffMessages()->GetCount(), 1);
    s->PeekOnMessages()->GetMessage(0)->m_Msg.m_nSysCmdID = 6;
    EXPECT_EQ(s->PeekOffMessages()->GetMessage(0)->m_Msg.m_nSysCmdID, 5);
}

// ---------------------------------------------------------------- file image

TEST(GUIFileImage, AMissingFileDrawsNothingYetTakesClicksAndFires)
{
    Hosted<CGUIFileImage3> img;
    EXPECT_FALSE(img->SetImageFile(u"missing.png"));
    EXPECT_FALSE(img->HasImage());
    // Clicks are judged against this rectangle even though no image could be loaded.
    img->m_rcImgRect = {0, 0, 100, 50, 0};
    img->PeekOnCmdMessages()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"clicked", 0);
    EXPECT_EQ(img->OnLButtonDown(10, 10, qxplat::MK_LBUTTON), kGUIMouse_Hit | kGUIMouse_Consumed);
    EXPECT_EQ(img->GetCtrlStateFlags(), kGUIState_MousePressed);
    EXPECT_EQ(img->OnLButtonUp(10, 10, 0), kGUIMouse_Hit | kGUIMouse_Consumed);
    EXPECT_EQ(img->GetCtrlStateFlags(), kGUIState_MouseOver);
    ASSERT_EQ(img.Got().size(), 1u);
    EXPECT_EQ(img.Got()[0].user, u"clicked");
    // A release without the press fires nothing; a miss goes back to Normal.
    EXPECT_EQ(img->OnLButtonUp(10, 10, 0), 3);
    EXPECT_EQ(img.Got().size(), 1u);
    EXPECT_EQ(img->OnMouseMove(200, 10, 0), 0);
    EXPECT_EQ(img->GetCtrlStateFlags(), kGUIState_Normal);
    // "Command <On>" fires too.
    EXPECT_TRUE(img->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 19, nullptr, 0));
    EXPECT_EQ(img.Got().size(), 2u);
}

TEST(GUIFileImage, ARotatedImageIsHitInItsOwnRectangle)
{
    CGUIFileImage3 img;
    // The fifth field is a depth. The expected hit depth is 3 + 2 = 5, the position's z plus that
    // field.
    img.m_rcImgRect = {-50, -10, 50, 10, 2};
    img.m_vPos = {100, 100, 3};
    img.m_fAngleZ = 0.78539816f;
    float depth = 0;
    // Turned back by 45°, the offset (30, 30) lies about 42.4 along the long side, inside ±50.
    // (30, −30) lies about 42.4 across it, outside ±10.
    EXPECT_TRUE(img.HitTest(100 + 30, 100 + 30, &depth, true));  // along the rotated long side
    EXPECT_FLOAT_EQ(depth, 5.0f);
    EXPECT_FALSE(img.HitTest(100 + 30, 100 - 30, nullptr, true));  // across it
    CGRect bounds;
    ASSERT_TRUE(img.GetRect(bounds));
    // The corners at (±50, ±10) turned by 45° reach (50 + 10)/√2 on each side, so the bounding
    // width is 60√2 ≈ 84.85.
    EXPECT_NEAR(bounds.right - bounds.left, 60 * std::sqrt(2.0f), 0.01f);
    img.Clear();
}

// ---------------------------------------------------------------- sliding panel

struct SlideCase {
    const char* what;
    bool fixed;
    float delay;
    uint32_t mask;
    int32_t startState;
    float startSlide;
    // Click, Hover, Show, Hide and Invert select which input the test sends after the start state
    // is applied.
    enum { None, Click, Hover, Show, Hide, Invert } act;
    float run;  // seconds of 1/100 s updates after the act
    int32_t endState;
    float endSlide;
};

const SlideCase kSlideCases[] = {
    {"a shown panel hides by itself after its delay", false, 0.8f, 3, nGUIHP_Shown, 1, SlideCase::None, 1.0f,
     nGUIHP_Hidden, 0},
    {"a negative delay never hides", false, -1, 3, nGUIHP_Shown, 1, SlideCase::None, 2.0f, nGUIHP_Shown, 1},
    {"a fixed panel told to hide slides in instead", true, 0.8f, 3, nGUIHP_Hiding, 0.5f, SlideCase::Hide, 0.5f,
     nGUIHP_Shown, 1},
    {"a fixed shown panel stays on an inverting click", true, 0.8f, 3, nGUIHP_Shown, 1, SlideCase::Click, 0.05f,
     nGUIHP_Shown, 1},
    {"the default mask toggles a shown panel on a click", false, -1, 3, nGUIHP_Shown, 1, SlideCase::Click, 0.5f,
     nGUIHP_Hidden, 0},
    {"an activating click shows a hidden panel", false, -1, 1, nGUIHP_Hidden, 0, SlideCase::Click, 0.5f,
     nGUIHP_Shown, 1},
    {"a hover shows it when the mask asks", false, -1, 4, nGUIHP_Hidden, 0, SlideCase::Hover, 0.5f, nGUIHP_Shown, 1},
    {"a hover does nothing otherwise", false, -1, 3, nGUIHP_Hidden, 0, SlideCase::Hover, 0.5f, nGUIHP_Hidden, 0},
    {"Show slides a hidden panel in", false, -1, 3, nGUIHP_Hidden, 0, SlideCase::Show, 0.5f, nGUIHP_Shown, 1},
    {"Invert turns a hiding panel back", false, -1, 3, nGUIHP_Hiding, 0.5f, SlideCase::Invert, 0.5f, nGUIHP_Shown,
     1},
    {"a zero speed stays moving", false, -1, 3, nGUIHP_Hidden, 0, SlideCase::Show, 0.5f, nGUIHP_Showing, 0},
};

class GUIHidePanelSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(GUIHidePanelSlide, MovesBetweenItsStates)
{
    const SlideCase& c = GetParam();
    Hosted<CGUIHidePanel3> p;
    auto child = CRefPtr<CPanel>::Adopt(new CPanel());
    child->m_rc = {0, 0, 100, 40, 0};
    p->AddChild(child.Get());
    p->m_vPosHide = {0, -40, 0};
    p->m_vPosActive = {0, 0, 0};
    p->m_blFixed = c.fixed;
    p->m_fShowDelay = c.delay;
    p->m_nUIMask = c.mask;
    // Only the case named for a zero speed sets the hide speed to 0, which leaves the panel stuck
    // in Showing.
    if (std::string(c.what).find("zero speed") != std::string::npos)
        p->m_fHideSpeed = 0;
    CGUIHidePanelDataBlock start;
    start.m_nGUICtrlFlags = p->m_nGUICtrlFlags;
    start.m_fSlide = c.startSlide;
    start.m_blFixed = c.fixed;
    start.m_nState = c.startState;
    // Only a shown panel gets a running timer, equal to its delay. Any other state uses −1.
    start.m_fTimer = (c.startState == nGUIHP_Shown) ? c.delay : -1.0f;
    ASSERT_TRUE(p->ApplyDataBlock(&start));
    // Applying the block places the panel between its ends: a slide of 1 gives y 0, 0.5 gives −20
    // and 0 gives −40.
    EXPECT_EQ(p->m_vPos.y, -40.0f * (1 - c.startSlide));
    switch (c.act) {
    // The point is the middle of the 100 × 40 child, wherever the start slide put the panel.
    case SlideCase::Click: p->OnLButtonDown(50, p->m_vPos.y + 20, qxplat::MK_LBUTTON); break;
    case SlideCase::Hover: p->OnMouseMove(50, p->m_vPos.y + 20, 0); break;
    // System commands 5, 6 and 11 show, hide and invert the panel.
    case SlideCase::Show: p->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 5, nullptr, 0); break;
    case SlideCase::Hide: p->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 6, nullptr, 0); break;
    case SlideCase::Invert: p->OnSystemMessage(nullptr, c_nGUIMsg3_Command, 11, nullptr, 0); break;
    case SlideCase::None: break;
    }
    // For example, 0.05 s of run gives 5 updates of 0.01 s.
    for (int i = 0; i < static_cast<int>(std::lround(c.run * 100)); ++i)
        p->Update(0.01f);
    EXPECT_EQ(p->GetState(), c.endState);
    EXPECT_FLOAT_EQ(p->GetSlide(), c.endSlide);
    // Visibility is never what moves it.
    EXPECT_TRUE(p->m_nGUICtrlFlags & kGUICtrl_Visible);
}

INSTANTIATE_TEST_SUITE_P(Cases, GUIHidePanelSlide, ::testing::ValuesIn(kSlideCases));

TEST(GUIHidePanel, ArrivingAtEitherEndFiresItsListsAndTheHideCommand)
{
    Hosted<CGUIHidePanel3> p;
    p->PeekOnShowMessages()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"shown", 0);
    p->PeekOnHideMessages()->AddMessage(u"", c_nGUIMsg3_Command, 1, u"hidden", 0);
    p->m_fShowDelay = 0.05f;
    // With a 0.05 s delay, 40 updates of 0.01 s let the panel arrive shown, wait, and arrive
    // hidden again. Each arrival fires its own list once.
    p->StartSlide(true);
    for (int i = 0; i < 40; ++i)
        p->Update(0.01f);
    EXPECT_EQ(p.Got(), (std::vector<Catcher::Got>{{c_nGUIMsg3_Command, 1, u"shown"},
                                                  {c_nGUIMsg3_Command, 1, u"hidden"}}));
    // With a command set, it is posted before the list.
    p.Got().clear();
    p->m_nOnHideSysCmdID = 19;
    p->m_strOnHideUserCmdID.Assign(u"gone");
    p->StartSlide(true);
    for (int i = 0; i < 40; ++i)
        p->Update(0.01f);
    // The hide command (system 19, user "gone") comes after "shown" and before the hide list.
    ASSERT_EQ(p.Got().size(), 3u);
    EXPECT_EQ(p.Got()[1], (Catcher::Got{c_nGUIMsg3_Command, 19, u"gone"}));
    EXPECT_EQ(p.Got()[2].user, u"hidden");
}

TEST(GUIHidePanel, AnchorsShiftTheEndsAndTheBlockRoundTrips)
{
    Hosted<CGUIHidePanel3> p;
    auto child = CRefPtr<CPanel>::Adopt(new CPanel());
    child->m_rc = {0, 0, 100, 40, 0};
    child->m_nGUICtrlFlags |= kGUICtrl_SaveDataBlock;
    child->SetID(u"inside");
    p->AddChild(child.Get());
    p->m_nAnchorHideV = 1;
    p->m_nAnchorActiveH = 2;
    p->Refresh();
    // With the 100 × 40 child, vertical hide anchor 1 gives an offset of 20, and horizontal active
    // anchor 2 gives 50.
    EXPECT_EQ(p->GetHideOffset().y, 20.0f);
    EXPECT_EQ(p->GetActiveOffset().x, 50.0f);
    p->StartSlide(false);
    for (int i = 0; i < 30; ++i)
        p->Update(0.01f);
    // After hiding, the panel rests at its hide end shifted by the anchor offset, so y is 0 + 20.
    EXPECT_EQ(p->m_vPos.y, 20.0f);

    std::unique_ptr<CGUIControlDataBlock> block(p->CreateDataBlock());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->GetType(), nGUIDB_HidePanel);
    EXPECT_EQ(AsContainerDataBlock(block.get())->GetChildCount(), 1);
    CGMemBuffer buf;
    buf.Reserve(64);
    ASSERT_TRUE(RunRecord(buf, CGRecord::Mode::Write, [&](CGRecord& r) { return block->Write(r); }));
    const std::string bytes(reinterpret_cast<const char*>(buf.GetData()), buf.GetSize());
    // The block is written as type 8, then the panel's flags and default id "hidepanel_". Next
    // comes the child marked with kGUICtrl_SaveDataBlock, with its flags and id. Last come slide
    // 0, fixed false, state Hidden and timer −1.
    EXPECT_EQ(bytes, I32(8) + I32(1) + I32(p->m_nGUICtrlFlags) + Str(u"hidepanel_") + I32(1) + I32(0) + I32(1) +
                         I32(child->m_nGUICtrlFlags) + Str(u"inside") + I32(1) + F32(0) + Byte(0) +
                         I32(nGUIHP_Hidden) + F32(-1));
    // Applied, it stands unshifted until it next moves.
    EXPECT_TRUE(p->ApplyDataBlock(block.get()));
    EXPECT_EQ(p->m_vPos.y, 0.0f);
    CGUIControlDataBlock plain;
    // A block of any type other than the panel's is refused.
    EXPECT_FALSE(p->ApplyDataBlock(&plain));
}

} // namespace
} // namespace guitest
