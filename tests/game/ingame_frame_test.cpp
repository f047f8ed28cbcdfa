// The in-game frame window over a running level: leaving the level state lets
// go of the level, the full hint button hints once through the application
// object, Escape opens the pause window once however often it comes in a
// frame and not while the level completes, the book button opens the story
// book bound to the level's root frame, and the exit command saves the level
// and quits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "gui/gui_control.h"
#include "hud/gui_inventory.h"
#include "hud/gui_fill_button.h"
#include "level/level_object.h"
#include "scenario_fixture.h"

namespace {

using namespace QX20;
using namespace scenariotest;

class InGameFrame : public ScenarioApp {
protected:
    void SetUp() override
    {
        ScenarioApp::SetUp();
        if (HasFatalFailure())
            return;
        AchievementScenes(u"Inventory\\Scene\\=1\n");
        ASSERT_NO_FATAL_FAILURE(StartHunt());
        ASSERT_TRUE(m_logic.m_wndBorder.PeekControl());
        m_escapeWindows[u"wnd_pause.wnd"];
        m_escapeWindows[u"wnd_story"];
        m_escapeWindows[u"wnd_strategyguide.wnd"];
    }

    int Opened(const char16_t* window) { return m_escapeWindows[window].opened; }

    // The sample story book's layout with an inventory control added, in the
    // search folder of the fixture's message box (searched before the data folder).
    void PutBookWithFrameProbe()
    {
        auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
        {
            CGFile in;
            ASSERT_TRUE(in.OpenNoSearch(qxtest::Wide(DataFolder() + "/Common/data/wnd_story.wnd").c_str(),
                                        qxplat::GENERIC_READ));
            // As the manager reads a window file: its class id, then the window.
            CGRecord r(in, CGRecord::Mode::Read, CGRecordContext{.pRenderer = m_renderer});
            int32_t classID = -1;
            ASSERT_TRUE(r.Int32(classID) && wnd->Serialize(r) && r.Ok());
        }
        auto probe = CRefPtr<CGUIInventory3>::Adopt(new CGUIInventory3());
        probe->SetID(kInGameBookProbe);
        ASSERT_TRUE(wnd->AddChild(probe.Get()));
        CGFile out;
        ASSERT_TRUE(out.Create(qxtest::Wide(m_dir / "layouts/wnd_story.gui3").c_str()));
        ASSERT_TRUE(RunRecord(out, CGRecord::Mode::Write, [&](CGRecord& r) { return wnd->Serialize(r); }));
        wnd->Clear();
    }
    static constexpr const char16_t* kInGameBookProbe = u"inventory_frame_probe";

    // A message as the window's controls and keys deliver it to the handler.
    int Deliver(int32_t msgID, const char16_t* ctrlID = nullptr)
    {
        CGUIMsg3 msg;
        msg.m_nMsgID = msgID;
        if (ctrlID)
            msg.m_strCtrlID.Assign(ctrlID);
        return m_logic.m_wndBorder.OnGUIMessage(msg);
    }

    template <class T = CGUIControl3>
    CRefPtr<T> BorderControl(const char16_t* id) const
    {
        auto window = CRefPtr<CGUIWnd3>::Adopt(m_logic.m_wndBorder.GetWnd());
        auto found = CRefPtr<CGUIControl3>::Adopt(window ? window->FindChild(id) : nullptr);
        return CRefPtr<T>::Share(dynamic_cast<T*>(found.Get()));
    }
};

TEST_F(InGameFrame, LeavingTheLevelStateLetsGoOfTheLevelAndTheFrame)
{
    CGLevel* level = Level();
    level->AddRef();
    m_logic.CleanLevelState();
    EXPECT_EQ(Level(), nullptr);
    EXPECT_EQ(Manager()->PeekLevel(), nullptr);
    EXPECT_FALSE(m_logic.m_wndBorder.PeekControl());
    EXPECT_FALSE(m_logic.m_blTearDown);
    // The level was cleaned up: its frames are gone.
    EXPECT_EQ(level->PeekRootFrame(), nullptr);
    level->Release();
    const std::string log = LogText();
    const size_t started = log.find("CleanCurGameState( <GameLevelScenario> ): started");
    ASSERT_NE(started, std::string::npos);
    EXPECT_NE(log.find("CleanCurGameState( <GameLevelScenario> ): Clean time = ", started), std::string::npos);
}

TEST_F(InGameFrame, AFullHintButtonHintsOnceThroughTheApplication)
{
    auto hint = BorderControl<CGUIFillButton3>(u"fillbtn_hint");
    ASSERT_TRUE(hint);
    // The sample button carries no command of its own to the level.
    EXPECT_EQ(hint->PeekChanelData(), nullptr);
    hint->SetFillTime(hint->m_fDelayTime, hint->m_fDelayTime);
    CGRect r;
    ASSERT_TRUE(hint->GetRect(r));
    const int x = static_cast<int>((r.left + r.right) / 2), y = static_cast<int>((r.top + r.bottom) / 2);
    qxplat::PostMessage(m_hwnd, qxplat::WM_MOUSEMOVE, 0, qxplat::MAKELPARAM(x, y));
    qxplat::PostMessage(m_hwnd, qxplat::WM_LBUTTONDOWN, qxplat::MK_LBUTTON, qxplat::MAKELPARAM(x, y));
    qxplat::PostMessage(m_hwnd, qxplat::WM_LBUTTONUP, 0, qxplat::MAKELPARAM(x, y));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(hint->IsUsed());
    EXPECT_TRUE(Profile().m_blSceneHintUsed);
    EXPECT_TRUE(Profile().m_blHintUsed);
}

TEST_F(InGameFrame, TwoEscapesInOneFrameOpenThePauseWindowOnce)
{
    EXPECT_EQ(Deliver(c_nGUIMsg3_KeyEsc), 1);
    EXPECT_EQ(Deliver(c_nGUIMsg3_KeyEsc), 1);
    EXPECT_TRUE(m_logic.m_wndBorder.m_blMenuPending);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Opened(u"wnd_pause.wnd"), 1);
    EXPECT_FALSE(m_logic.m_wndBorder.m_blMenuPending);
    EXPECT_FALSE(m_logic.m_wndBorder.m_blDialogOpen);
    EXPECT_TRUE(Level()->m_blEnabled);
    auto skip = BorderControl(u"fillbtn_skip");
    ASSERT_TRUE(skip);
    EXPECT_TRUE(skip->m_nGUICtrlFlags & kGUICtrl_WantTU);
    EXPECT_EQ(m_logic.m_nGameState, 12);
}

TEST_F(InGameFrame, EscapeWhileTheLevelCompletesOpensNothingAndTheNextOneWorks)
{
    ASSERT_TRUE(m_logic.OnLevelComplete(30.0f));
    Deliver(c_nGUIMsg3_KeyEsc);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Opened(u"wnd_pause.wnd"), 0);
    EXPECT_FALSE(m_logic.m_wndBorder.m_blMenuPending);
    // The countdown over (as a new level start leaves it), Escape works again.
    m_logic.m_fLevelCompleteTimer = -1.0f;
    Deliver(c_nGUIMsg3_KeyEsc);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Opened(u"wnd_pause.wnd"), 1);
}

TEST_F(InGameFrame, TheBookButtonOpensTheStoryBookBoundToTheLevelsRootFrame)
{
    // The sample book with a control that keeps the frame bound to it, found
    // before the data folder's layout.
    ASSERT_NO_FATAL_FAILURE(PutBookWithFrameProbe());
    bool hosted = false;
    const CGLevelFrame* probed = nullptr;
    m_onOpened = [&](const std::u16string& name, CGUIWnd3* window) {
        if (name != u"wnd_story")
            return;
        // The level stays hosted while the book runs from it.
        hosted = Manager()->PeekLevel() == Level() && Level() != nullptr;
        auto found = CRefPtr<CGUIControl3>::Adopt(window->FindChild(kInGameBookProbe));
        if (auto* probe = dynamic_cast<CGUIBaseInventory3*>(found.Get()))
            probed = probe->PeekLevelFrame();
    };
    EXPECT_EQ(Deliver(c_nGUIMsg3_Command, u"btn_book"), 1);
    EXPECT_EQ(Opened(u"wnd_story"), 1);
    EXPECT_TRUE(hosted);
    ASSERT_NE(Level()->PeekRootFrame(), nullptr);
    EXPECT_EQ(probed, Level()->PeekRootFrame());
    // Not while the pause window is open, nor without a player.
    m_logic.m_wndBorder.m_blDialogOpen = true;
    EXPECT_EQ(Deliver(c_nGUIMsg3_Command, u"btn_book"), 1);
    m_logic.m_wndBorder.m_blDialogOpen = false;
    m_logic.AdoptProfile(nullptr);
    EXPECT_EQ(Deliver(c_nGUIMsg3_Command, u"btn_guide"), 1);
    EXPECT_EQ(Opened(u"wnd_story"), 1);
    EXPECT_EQ(Opened(u"wnd_strategyguide.wnd"), 0);
}

TEST_F(InGameFrame, TheSkipButtonMarksTheMiniGameSkipped)
{
    EXPECT_EQ(Deliver(c_nGUIMsg3_Command, u"fillbtn_skip"), 0);
    EXPECT_TRUE(Profile().m_blGameSkipped);
}

TEST_F(InGameFrame, TheExitCommandSavesTheLevelAndQuits)
{
    EXPECT_EQ(Deliver(c_nGUIMsg3_Command, u"btn_exit"), 1);
    EXPECT_TRUE(m_logic.m_blClosing);
    EXPECT_TRUE(m_logic.m_blQuit);
    const CLevelSaveSlot* slot = Profile().GetSaveSlot(kHuntLevel);
    ASSERT_TRUE(slot->m_strSaveFile.HasText());
    EXPECT_TRUE(UserFileExists(slot->m_strSaveFile));
    EXPECT_NE(LogText().find("OnExit()"), std::string::npos);
}

TEST_F(InGameFrame, ABookPageStartsTheSheetAnimationAndItsEndStopsIt)
{
    auto anim = BorderControl(u"anim_add_book_sheet");
    ASSERT_TRUE(anim);
    EXPECT_FALSE(anim->m_nGUICtrlFlags & kGUICtrl_Visible);
    m_logic.m_wndBorder.PlayAddBookSheet();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(anim->m_nGUICtrlFlags & kGUICtrl_Visible);
    EXPECT_EQ(Deliver(c_nGUIMsg3_Anim3DEndCycle, u"anim_add_book_sheet"), 1);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(anim->m_nGUICtrlFlags & kGUICtrl_Visible);
}

TEST_F(InGameFrame, AHintMessageHoldsTheLevelOnlyWhileItShows)
{
    bool disabled = false;
    m_onTurn = [&] {
        if (auto box = CRefPtr<CGUIWnd3>::Adopt(Manager()->FindWindow(u"wnd_msgbox.wnd")))
            disabled = disabled || !Level()->m_blEnabled;
    };
    m_logic.m_wndBorder.ShowHintMessage(nullptr);
    EXPECT_EQ(m_nBoxesAnswered, 1);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(Level()->m_blEnabled);
    // Not while the level ends.
    ASSERT_TRUE(m_logic.OnLevelComplete(5.0f));
    m_logic.m_wndBorder.ShowHintMessage(u"msgNoHint");
    EXPECT_EQ(m_nBoxesAnswered, 1);
}


// The ring a hint puts round an object is centred on it as drawn: the ring's
// bright band passes at its radius all round the middle of the object's
// pixels, on every side; in the scene (the key) and in the chest's close-up
// (its shells and star). The middle is where the object's picture lies on the
// screen, not its rectangle: a picture that fills only part of its texture
// lies off its rectangle's middle.
class InGameFrameHint : public InGameFrame, public ::testing::WithParamInterface<const char16_t*> {
protected:
    static constexpr int kSceneBottom = 700;

    // The middle of the pixels that change between two pictures of the scene
    // inside the rectangle, weighted by how much they change.
    static bool ChangedMiddle(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const CGRect& within,
                              float* x, float* y)
    {
        double sum = 0.0, sx = 0.0, sy = 0.0;
        const int x0 = std::max(0, static_cast<int>(within.left)), x1 = std::min(1023, static_cast<int>(within.right));
        const int y0 = std::max(0, static_cast<int>(within.top)),
                  y1 = std::min(kSceneBottom, static_cast<int>(within.bottom));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                const size_t i = static_cast<size_t>(py) * 1024 + static_cast<size_t>(px);
                int d = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    d += std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
                if (d < 24)
                    continue;
                sum += d;
                sx += d * static_cast<double>(px);
                sy += d * static_cast<double>(py);
            }
        if (sum <= 0.0)
            return false;
        *x = static_cast<float>(sx / sum);
        *y = static_cast<float>(sy / sum);
        return true;
    }
};

TEST_P(InGameFrameHint, TheHintsRingIsCentredOnTheObjectItRings)
{
    if (GetParam())
        ASSERT_TRUE(Level()->SetActiveFrameByPath(GetParam()));
    for (int i = 0; i < 30; ++i)
        Frame();
    // The scene as drawn before the hint: every object, no ring.
    const std::vector<uint32_t> before = DrawnBlock(0, 0, 1023, kSceneBottom);
    ASSERT_EQ(before.size(), static_cast<size_t>(1024) * (kSceneBottom + 1));
    auto hint = BorderControl<CGUIFillButton3>(u"fillbtn_hint");
    ASSERT_TRUE(hint);
    hint->SetFillTime(hint->m_fDelayTime, hint->m_fDelayTime);
    CGRect r;
    ASSERT_TRUE(hint->GetRect(r));
    const int x = static_cast<int>((r.left + r.right) / 2), y = static_cast<int>((r.top + r.bottom) / 2);
    qxplat::PostMessage(m_hwnd, qxplat::WM_MOUSEMOVE, 0, qxplat::MAKELPARAM(x, y));
    qxplat::PostMessage(m_hwnd, qxplat::WM_LBUTTONDOWN, qxplat::MK_LBUTTON, qxplat::MAKELPARAM(x, y));
    qxplat::PostMessage(m_hwnd, qxplat::WM_LBUTTONUP, 0, qxplat::MAKELPARAM(x, y));
    CRefPtr<CGLevelObject> ringed;
    ASSERT_TRUE(FramesUntil([&] {
        CGLevelFrame* scene = Level()->PeekActiveFrame();
        for (int i = 0; scene && i < scene->GetChildCount() && !ringed; ++i) {
            auto child = CRefPtr<CGLevelObject>::Adopt(scene->GetChild(i));
            if (child && child->GetAttachedObject())
                ringed = child;
        }
        return ringed.Get() != nullptr;
    }));
    // Its fade-in over.
    for (int i = 0; i < 90; ++i)
        Frame();
    CGRect bounds;
    ASSERT_TRUE(ringed->GetBoundingRect(bounds, true));
    // The object's pixels: what leaves the picture when it is hidden (its
    // ring goes with it).
    const uint32_t flags = ringed->m_nFlags;
    ringed->m_nFlags &= ~kShownFlags;
    const std::vector<uint32_t> hidden = DrawnBlock(0, 0, 1023, kSceneBottom);
    ringed->m_nFlags = flags;
    ASSERT_EQ(hidden.size(), before.size());
    float cx = 0.0f, cy = 0.0f;
    ASSERT_TRUE(ChangedMiddle(before, hidden, bounds, &cx, &cy)) << qxplat::Utf16ToUtf8(ringed->GetName());
    // The sample ring's band: radius 54 of its 128-texel picture shown 120 wide.
    const float radius = 54.0f * 120.0f / 128.0f;
    std::vector<std::string> dim;
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 3.14159265f / 4.0f;
        const int px = static_cast<int>(std::lround(cx + radius * std::cos(a)));
        const int py = static_cast<int>(std::lround(cy + radius * std::sin(a)));
        const uint32_t c = DrawnPixel(px, py);
        const int red = static_cast<int>((c >> 16) & 0xFF), blue = static_cast<int>(c & 0xFF);
        // The ring is pale yellow over the scene's blue.
        if (red - blue < 80)
            dim.push_back(std::to_string(px) + "," + std::to_string(py) + " " + std::to_string(red) + "/" +
                          std::to_string(blue));
    }
    EXPECT_TRUE(dim.empty()) << qxplat::Utf16ToUtf8(ringed->GetName()) << " round " << cx << "," << cy << ": "
                             << ::testing::PrintToString(dim);
}

INSTANTIATE_TEST_SUITE_P(Frames, InGameFrameHint, ::testing::Values(nullptr, u"Inventory\\Scene\\CloseUp"),
                         [](const auto& info) { return std::string(info.param ? "CloseUp" : "Scene"); });

} // namespace
