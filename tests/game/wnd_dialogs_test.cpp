// The game's dialogs driven through the application object on the sample
// data: the pause dialog's answers, the options' settings, the loading and
// saving windows' progress and the movie window's skips and achievement.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "game/windows/gui_wnd_loading.h"
#include "game/windows/gui_wnd_movie.h"
#include "game/windows/gui_wnd_options.h"
#include "game/windows/gui_wnd_pause.h"
#include "game/windows/gui_wnd_saving.h"
#include "gui/gui_check_box.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "game/user_profile.h"
#include "render/sound/snd_manager.h"

#include "wnd_dialogs_support.h"

namespace dialogstest {
namespace {

using namespace QX20;
using namespace qxplat;

// A dialog's zoom-in (0.25 s, 15 frames) has ended by then.
constexpr int kDialogsSettled = 20;

// ---------------------------------------------------------------- pause

enum class PauseInput { Escape, Continue, CloseMessage, Exit };
// What leaving would save: the level, nothing (no player), or a level whose
// save failed on the last leave.
enum class PauseSaving { Saves, Nothing, FailedBefore };

// One row per way out of the pause dialog: the game state and scripted message-box answer set
// before it opens, the input sent once it has settled, the m_nResult expected, the exact text keys
// the message box is asked for, in order, and what leaving would save, which stays Saves unless a
// row names another.
struct PauseCase {
    const char* name;
    int gameState;
    int boxAnswer;
    PauseInput input;
    int result;
    std::vector<std::string> asked;
    PauseSaving saving = PauseSaving::Saves;
};

class PauseResults : public DialogsWindow, public ::testing::WithParamInterface<PauseCase> {};

// Everything the dialog reads is set before CGUIWndPause is built and run, so it is in place when
// Run opens the window; Run then blocks in the frame loop while the turn hook drives the script.
TEST_P(PauseResults, EachWayOutAnswersItsResult) {
    const PauseCase& c = GetParam();
    m_app.m_nGameState = c.gameState;
    m_app.m_nBoxAnswer = c.boxAnswer;
    // The Nothing rows get no profile at all; every other row gets one saved under the fixed test
    // name.
    if (c.saving != PauseSaving::Nothing)
        GiveProfile(0);
    // Only FailedBefore rows start with the last leave marked as failed, which switches the
    // question to msgQuitLevelRetry in the table.
    m_app.m_blLeaveSaveFailed = c.saving == PauseSaving::FailedBefore;
    CGUIWndPause pause(&m_app);
    bool stayedOpen = false;
    // Script restarts the turn count at zero, so turn 20 is 20 frames after Run opened the window,
    // not after SetUp.
    Script([&](int turn) {
        if (turn == kDialogsSettled) {
            switch (c.input) {
            case PauseInput::Escape: Key(VK_ESCAPE); break;
            case PauseInput::Continue: ClickIn(u"wnd_pause.wnd", u"btn_continue"); break;
            // The close request goes through the dialog's own message queue rather than a key or a
            // click, so this row tests the message handler alone.
            case PauseInput::CloseMessage: pause.PostMessage(nullptr, c_nGUIMsg3_CloseWnd, 0, nullptr, 0); break;
            case PauseInput::Exit: ClickIn(u"wnd_pause.wnd", u"btn_exit"); break;
            }
        }
        // A question answered other than Yes keeps the dialog: Escape then closes it.
        if (turn == 3 * kDialogsSettled && pause.m_nResult == 0) {
            // m_nResult still 0 at turn 60 means the dialog is still open; the recorded flag lets
            // the test tell a kept dialog from one that closed on the first input.
            stayedOpen = true;
            Key(VK_ESCAPE);
        }
    });
    // Run returns when the dialog ends, or when the turn hook passes kDialogsTurnBound, sets
    // m_blQuit and records a failure.
    pause.Run(Manager());
    EXPECT_EQ(pause.m_nResult, c.result);
    EXPECT_EQ(m_app.m_asked, c.asked);
    // Only Exit rows that expect kResultContinue should have needed the second Escape: the
    // question was not answered in a way that leaves, so the dialog stayed open.
    EXPECT_EQ(stayedOpen, c.input == PauseInput::Exit && c.result == CGUIWndPause::kResultContinue);
    // After Run returns, the layout must be gone from the GUI manager whatever the way out.
    EXPECT_FALSE(Control(u"wnd_pause.wnd")) << "closed";
}

// The names come from each row's name field. The Exit rows differ only in the scripted answer and
// the saving state, and the last row shows that game state 9 asks no question on Exit and still
// gives result 2.
INSTANTIATE_TEST_SUITE_P(
    Pause, PauseResults,
    ::testing::Values(PauseCase{"Escape", 12, 0, PauseInput::Escape, 1, {}},
                      PauseCase{"ContinueButton", 12, 0, PauseInput::Continue, 1, {}},
                      PauseCase{"CloseMessage", 12, 0, PauseInput::CloseMessage, 1, {}},
                      PauseCase{"ExitInALevelYes", 12, 2, PauseInput::Exit, 2, {"msgQuitLevel"}},
                      PauseCase{"ExitInALevelNo", 12, 4, PauseInput::Exit, 1, {"msgQuitLevel"}},
                      PauseCase{"ExitInALevelEscape", 12, 8, PauseInput::Exit, 1, {"msgQuitLevel"}},
                      PauseCase{"ExitUnsaved", 12, 2, PauseInput::Exit, 2, {"msgQuitLevelUnsaved"}, PauseSaving::Nothing},
                      PauseCase{"ExitAfterAFailedSave", 12, 4, PauseInput::Exit, 1, {"msgQuitLevelRetry"},
                                PauseSaving::FailedBefore},
                      PauseCase{"ExitElsewhereUnasked", 9, 0, PauseInput::Exit, 2, {}}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// The pause dialog runs the options on top of itself. At turn 20 the options button is clicked, at
// 60 the options must be open with the pause window hidden, at 100 the options must be closed with
// the pause window shown again, and the last Escape ends the pause dialog itself.
TEST_F(DialogsWindow, PauseHidesItselfWhileTheOptionsRun) {
    CGUIWndPause pause(&m_app);
    bool hiddenUnderOptions = false, optionsOpen = false, shownAfter = false;
    // False both when the window is absent and when its visible flag is clear, so a destroyed
    // pause window does not count as hidden.
    auto pauseVisible = [&] {
        CRefPtr<CGUIControl3> wnd = Control(u"wnd_pause.wnd");
        return wnd && (wnd->m_nGUICtrlFlags & kGUICtrl_Visible) != 0;
    };
    Script([&](int turn) {
        if (turn == kDialogsSettled)
            ClickIn(u"wnd_pause.wnd", u"btn_options");
        if (turn == 3 * kDialogsSettled) {
            optionsOpen = static_cast<bool>(Control(u"wnd_options.wnd"));
            hiddenUnderOptions = !pauseVisible();
            Key(VK_ESCAPE);  // closes the options
        }
        if (turn == 5 * kDialogsSettled) {
            shownAfter = pauseVisible() && !Control(u"wnd_options.wnd");
            Key(VK_ESCAPE);  // now the pause dialog
        }
    });
    pause.Run(Manager());
    EXPECT_TRUE(optionsOpen);
    EXPECT_TRUE(hiddenUnderOptions);
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(pause.m_nResult, CGUIWndPause::kResultContinue);
}

// With no GUI manager, Run returns 0 without opening a window and leaves m_nResult at 0. An Escape
// message sent straight to the handler while no window exists is also answered with 0.
TEST_F(DialogsWindow, PauseWithoutItsLayoutOrTheApplicationAnswersNothing) {
    CGUIWndPause pause(&m_app);
    EXPECT_EQ(pause.Run(nullptr), 0);
    EXPECT_EQ(pause.m_nResult, 0);
    // Only the message id is set; the message is handed to OnGUIMessage directly, not queued.
    CGUIMsg3 esc;
    esc.m_nMsgID = c_nGUIMsg3_KeyEsc;
    EXPECT_EQ(pause.OnGUIMessage(esc), 0) << "no window";
}

// ---------------------------------------------------------------- options

// The options dialog with a sound manager, the sample sound as the interface
// sound it plays, and the desktop of the case.
class OptionsDialog : public DialogsWindow {
protected:
    // The sound manager is started only when the base setup succeeded, because HasFatalFailure
    // returns early otherwise.
    void SetUp() override
    {
        DialogsWindow::SetUp();
        if (HasFatalFailure())
            return;
        // The sound manager is started through the application object, with the window handle and
        // the sample data's audio folder.
        m_sound = m_app.StartSound(m_hwnd, qxtest::Wide(DataFolder() + "/Common/audio"));
        ASSERT_NE(m_sound, nullptr);
        // The sample sound goes in the slot the options window plays from, so the drag test can
        // check whether it is playing.
        m_app.m_arrInterfaceSounds[CGUIWndOptions::kSampleSound] = m_sound->CreateSound(u"chime", 0, 2);
        ASSERT_NE(m_app.m_arrInterfaceSounds[CGUIWndOptions::kSampleSound], nullptr);
    }
    void TearDown() override
    {
        // The sample sound is released before the base teardown, and its slot is nulled so no
        // later code sees a released sound.
        ReleaseAndNull(m_app.m_arrInterfaceSounds[CGUIWndOptions::kSampleSound]);
        DialogsWindow::TearDown();
    }

    // The screen point of a control's own origin plus an offset.
    CGVector2 OptionsPoint(const char16_t* child, float dx, float dy)
    {
        // A child's m_vPos is relative to its window. For a window at (100, 50), a child at (30,
        // 200) and an offset of (16, 16), the screen point is (146, 266).
        CRefPtr<CGUIControl3> wnd = Control(u"wnd_options.wnd");
        CRefPtr<CGUIControl3> c = Control((std::u16string(u"wnd_options.wnd\\") + child).c_str());
        // A missing control records a failure and returns the zero vector, so the test goes on and
        // fails its later checks instead of crashing here.
        EXPECT_TRUE(wnd && c) << guiwindowtest::Narrow(child);
        if (!wnd || !c)
            return {};
        return {wnd->m_vPos.x + c->m_vPos.x + dx, wnd->m_vPos.y + c->m_vPos.y + dy};
    }
    // Clicks 16 units right of and below the box's origin, inside the box.
    void ClickBox(const char16_t* id) { Click(OptionsPoint(id, 16, 16)); }
    bool BoxChecked(const char16_t* id)
    {
        // Reports false when no check box is found at that path, as well as when the box is
        // unchecked.
        CRefPtr<CGUICheckBox3> box = Control<CGUICheckBox3>((std::u16string(u"wnd_options.wnd\\") + id).c_str());
        return box && box->IsChecked();
    }
    // The default of -1 tells an unset key apart from a stored 0 or 1, which the expected table
    // relies on.
    int SettingInt(const char16_t* key) { return m_app.GetSettings()->GetInt(key, -1); }
    float SettingFloat(const char16_t* key) { return m_app.GetSettings()->GetFloat(key, -1.0f); }
    // Relies on SetUp having created the sample sound in this slot.
    bool SampleSoundPlays() { return m_app.m_arrInterfaceSounds[CGUIWndOptions::kSampleSound]->IsPlaying(); }

    CGSndManager* m_sound = nullptr;
};

// Each click must change the stored setting, the renderer's live state and the settings file at
// once. After every click, look records all three and deletes the file, so the next record shows
// only what the next click wrote.
TEST_F(OptionsDialog, EachBoxStoresAppliesAndWritesItsSetting) {
    CGUIWndOptions options(&m_app);
    struct Seen {
        bool fileWritten;
        int wide, cursor;  // the settings, -1 while unset
        bool rendererWide, rendererCursor;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        seen.push_back({SettingsFileExists(), SettingInt(u"WideScreenCorrection"), SettingInt(u"CustomMouseCursor"),
                        m_renderer->GetSettings().m_blWideScreenCorrection, m_renderer->GetCustomCursorMode()});
        RemoveSettingsFile();
    };
    // The boxes start as the renderer runs.
    const bool wide0 = m_renderer->GetSettings().m_blWideScreenCorrection;
    const bool cursor0 = m_renderer->GetCustomCursorMode();
    bool startedAsTheRenderer = false;
    Script([&](int turn) {
        if (turn == kDialogsSettled) {
            startedAsTheRenderer = BoxChecked(u"chkbox_widescr") == wide0 && BoxChecked(u"chkbox_cursor") == cursor0;
            // Deleting the file here means the first record can only show a write made by the
            // first click, not one from opening the dialog.
            RemoveSettingsFile();
            ClickBox(u"chkbox_widescr");
        }
        if (turn == 2 * kDialogsSettled) {
            look();
            ClickBox(u"chkbox_cursor");
        }
        if (turn == 3 * kDialogsSettled) {
            look();
            ClickBox(u"chkbox_widescr");
        }
        if (turn == 4 * kDialogsSettled) {
            look();
            ClickIn(u"wnd_options.wnd", u"btn_ok");
        }
    });
    options.Run(Manager());
    EXPECT_TRUE(startedAsTheRenderer);
    // Three records, one after each box click; the OK click at turn 80 is checked only through the
    // result and the closed window.
    ASSERT_EQ(seen.size(), 3u);
    // w1 and c1 are the settings after one toggle. If wide0 is true, w1 is 0, and the third click
    // stores 1 - 0 = 1 with the renderer's widescreen correction back on.
    const int w1 = wide0 ? 0 : 1, c1 = cursor0 ? 0 : 1;
    const Seen expected[] = {{true, w1, -1, w1 == 1, cursor0},
                             {true, w1, c1, w1 == 1, c1 == 1},
                             {true, 1 - w1, c1, w1 == 0, c1 == 1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].fileWritten);
        EXPECT_EQ(seen[i].wide, expected[i].wide);
        EXPECT_EQ(seen[i].cursor, expected[i].cursor);
        EXPECT_EQ(seen[i].rendererWide, expected[i].rendererWide);
        EXPECT_EQ(seen[i].rendererCursor, expected[i].rendererCursor);
    }
    // OK ends the dialog with result 1 and the window removed.
    EXPECT_EQ(options.m_nResult, 1);
    EXPECT_FALSE(Control(u"wnd_options.wnd"));
}

TEST_F(OptionsDialog, TheSlidersStartAtTheGroupVolumes) {
    // The group volumes are set before the dialog is built, so the sliders must take them when the
    // window opens.
    ASSERT_TRUE(m_sound->SetGroupVolume(CGUIWndOptions::kMusicGroup, 0.25f));
    ASSERT_TRUE(m_sound->SetGroupVolume(CGUIWndOptions::kEffectsGroup, 0.75f));
    CGUIWndOptions options(&m_app);
    float music = -1, effects = -1;
    Script([&](int turn) {
        if (turn == kDialogsSettled) {
            // Read at turn 20, after the dialog has settled, and then Escape closes it without
            // changing anything.
            music = Control<CGUIRangeCtrl3>(u"wnd_options.wnd\\range_music")->GetValue();
            effects = Control<CGUIRangeCtrl3>(u"wnd_options.wnd\\range_sound")->GetValue();
            Key(VK_ESCAPE);
        }
    });
    options.Run(Manager());
    EXPECT_FLOAT_EQ(music, 0.25f);
    EXPECT_FLOAT_EQ(effects, 0.75f);
}

// The slider is dragged with raw window messages, one every kSliderGap turns. After each input the
// test records whether the settings file was written and whether the sample sound is playing, then
// deletes the file.
TEST_F(OptionsDialog, ASliderDragWritesEveryMoveAndPlaysTheSampleOnRelease) {
    CGUIWndOptions options(&m_app);
    std::vector<bool> written, playing;
    float volume = -1.0f, stored = -1.0f;
    // Press at the left quarter, drag right in three steps, release: one
    // input every few turns, so the window's queue is delivered between them.
    constexpr int kSliderGap = 4;
    // Offsets from range_sound's origin: the press is at -60, the moves go to -20, 20 and 60, and
    // the release is at 60.
    const float xs[] = {-60.0f, -20.0f, 20.0f, 60.0f};
    Script([&](int turn) {
        // since counts from the settled turn. Turn 20 is step 0, turn 24 is step 1 (the press),
        // turns 28 to 36 are steps 2 to 4 (the moves), turn 40 is step 5 (the release) and turn 44
        // is step 6 (read and close).
        const int since = turn - kDialogsSettled;
        if (since < 0 || since % kSliderGap != 0)
            return;
        const int step = since / kSliderGap;
        // A plain move without a button comes first, so the pointer is already over the slider
        // when the press arrives.
        if (step == 0) {
            Move(OptionsPoint(u"range_sound", xs[0], 0));
            return;
        }
        // Each step from 2 to 6 records the input posted at the step before, which gives five
        // entries: the press, three moves and the release.
        if (step > 1 && step <= 6) {  // what the last input did
            written.push_back(SettingsFileExists());
            playing.push_back(SampleSoundPlays());
        }
        // Deleted after recording, so each entry shows only the next input's write; at step 1 this
        // also clears any write from opening.
        RemoveSettingsFile();
        if (step == 1)
            Post(WM_LBUTTONDOWN, OptionsPoint(u"range_sound", xs[0], 0), MK_LBUTTON);
        else if (step < 5)
            Post(WM_MOUSEMOVE, OptionsPoint(u"range_sound", xs[step - 1], 0), MK_LBUTTON);
        else if (step == 5)
            Post(WM_LBUTTONUP, OptionsPoint(u"range_sound", xs[3], 0), 0);
        else if (step == 6) {
            // The group volume is read after the release. SettingFloat reads the settings held by
            // the application, not the deleted file, so stored must match the live volume.
            volume = m_sound->GetGroupVolume(CGUIWndOptions::kEffectsGroup);
            stored = SettingFloat(u"SoundFX");
            Key(VK_ESCAPE);
        }
    });
    options.Run(Manager());
    // The press and each move write the settings; only the release plays the sample.
    EXPECT_EQ(written, (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(playing, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_NEAR(volume, 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(stored, volume);
}

// The slider's control id, the position posted to it, and the volume expected both in the sound
// group and in the stored setting.
struct VolumeCase {
    const char* name;
    const char16_t* slider;
    float position;
    float volume;
};

class OptionsVolumes : public OptionsDialog, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(OptionsVolumes, APositionAtTheFloorIsSilence) {
    const VolumeCase& c = GetParam();
    // The slider id picks both the sound group and the settings key, SoundMusic or SoundFX.
    const bool music = std::u16string_view(c.slider) == u"range_music";
    const int32_t group = music ? CGUIWndOptions::kMusicGroup : CGUIWndOptions::kEffectsGroup;
    CGUIWndOptions options(&m_app);
    Script([&](int turn) {
        if (turn == kDialogsSettled)
            options.PostMessage(c.slider, c_nGUIMsg3_RangeCtrlChangePos, 0, nullptr, std::bit_cast<int32_t>(c.position));
        if (turn == 2 * kDialogsSettled)
            Key(VK_ESCAPE);
    });
    options.Run(Manager());
    // Per the rows, 0.0155 and below, and NaN, store and apply silence, while 0.016 and 0.5 pass
    // through unchanged.
    EXPECT_FLOAT_EQ(m_sound->GetGroupVolume(group), c.volume);
    EXPECT_FLOAT_EQ(SettingFloat(music ? u"SoundMusic" : u"SoundFX"), c.volume);
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionsVolumes,
    ::testing::Values(VolumeCase{"MusicAtTheFloor", u"range_music", 0.0155f, 0.0f},
                      VolumeCase{"MusicBelowTheFloor", u"range_music", 0.01f, 0.0f},
                      VolumeCase{"MusicAboveTheFloor", u"range_music", 0.016f, 0.016f},
                      VolumeCase{"EffectsAtTheFloor", u"range_sound", 0.0155f, 0.0f},
                      VolumeCase{"EffectsHalf", u"range_sound", 0.5f, 0.5f},
                      VolumeCase{"EffectsNotANumber", u"range_sound", std::numeric_limits<float>::quiet_NaN(), 0.0f}),
    [](const ::testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

// The mode switch, on the desktop of the case.
struct ModeCase {
    const char* name;
    // The desktop size the fixture is given, which decides whether a window fits.
    int desktopWidth, desktopHeight;
    bool startWindowed;
    bool boxAfter;       // the full-screen box
    int storedMode;      // "WindowedScreenMode"
    bool windowedAfter;  // the renderer
    std::vector<std::string> asked;
};

class OptionsModeSwitch : public OptionsDialog, public ::testing::WithParamInterface<ModeCase> {
protected:
    // gtest runs the constructor before SetUp, so the case's desktop size is in the fixture before
    // the base setup builds the window and renderer.
    OptionsModeSwitch()
    {
        m_nDesktopWidth = GetParam().desktopWidth;
        m_nDesktopHeight = GetParam().desktopHeight;
    }
};

TEST_P(OptionsModeSwitch, TheBoxSwitchesOnlyWhereAWindowFits) {
    const ModeCase& c = GetParam();
    // Rows that start windowed switch the renderer before the dialog opens, so the full-screen box
    // must then open unchecked.
    if (c.startWindowed)
        ASSERT_TRUE(SUCCEEDED(m_renderer->SwitchToWindowed()));
    CGUIWndOptions options(&m_app);
    bool boxBefore = !c.startWindowed, boxAfter = false;
    Script([&](int turn) {
        if (turn == kDialogsSettled) {
            boxBefore = BoxChecked(u"chkbox_fullscr");
            // The file is deleted first, so the final check sees a write made by the switch
            // itself, even in the refused row.
            RemoveSettingsFile();
            // The box's own message, as its click posts it: the new state in the flags.
            CRefPtr<CGUIControl3> box = Control(u"wnd_options.wnd\\chkbox_fullscr");
            // The box's checked flag is set to the opposite of its starting state, as a click
            // would leave it, before its command is posted.
            box->ModifyCtrlStateFlags(c.startWindowed ? 0 : kGUIState_Checked, c.startWindowed ? kGUIState_Checked : 0);
            // The command carries the box's new state in its flags: checked when going full
            // screen, 0 when asking for a window.
            options.PostMessage(u"chkbox_fullscr", c_nGUIMsg3_Command, 0, nullptr,
                                c.startWindowed ? kGUIState_Checked : 0);
        }
        if (turn == 2 * kDialogsSettled) {
            // Read at turn 40, after the handler has run; a refused switch must have put the check
            // back.
            boxAfter = BoxChecked(u"chkbox_fullscr");
            Key(VK_ESCAPE);
        }
    });
    options.Run(Manager());
    EXPECT_EQ(boxBefore, !c.startWindowed);
    EXPECT_EQ(boxAfter, c.boxAfter);
    // From windowed, a checked box stores 0 and goes full screen. From full screen on 1920 by
    // 1080, the window fits, so 1 is stored and the renderer goes windowed. On 1024 by 768 the
    // switch is refused with msgLowResError, 0 is stored and the box is rechecked.
    EXPECT_EQ(SettingInt(u"WindowedScreenMode"), c.storedMode);
    EXPECT_EQ(m_renderer->IsWindowed(), c.windowedAfter);
    EXPECT_EQ(m_app.m_asked, c.asked);
    EXPECT_TRUE(SettingsFileExists());
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionsModeSwitch,
    ::testing::Values(ModeCase{"FullScreen", 1920, 1080, true, true, 0, false, {}},
                      ModeCase{"WindowedOnAWideDesktop", 1920, 1080, false, false, 1, true, {}},
                      ModeCase{"WindowedOnASmallDesktop", 1024, 768, false, true, 0, false, {"msgLowResError"}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- loading and saving

TEST_F(DialogsWindow, LoadingFollowsTheLoadWithTheBarAndAboutTwentyFrames) {
    // The loading window's Run returns at once, with the window open and the bar at 0; the
    // progress callbacks then drive it with no frame loop turning.
    CGUIWndLoading loading(&m_app);
    loading.Run(Manager());
    CRefPtr<CGUIProgressBar3> bar = Control<CGUIProgressBar3>(u"wnd_loading.wnd\\progress_bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetPos(), 0.0f);
    const int before = GetPresentCount(m_hwnd);
    // Both loaders' forms of the callback are the window's.
    const PFNLevelProgress level = CGUIWndLoading::LevelProgress();
    const MovieProgressFn movie = CGUIWndLoading::MovieProgress();
    for (int i = 0; i <= 100; ++i) {
        const float fraction = static_cast<float>(i) / 100.0f;
        // 101 calls from 0 to 1 in steps of 0.01; each must return 0 and move the bar to exactly
        // that fraction.
        ASSERT_EQ((i % 2 ? level : movie)(fraction, &loading), 0) << i;
        ASSERT_FLOAT_EQ(bar->GetPos(), fraction) << i;
    }
    // The test expects about one present per five hundredths of progress, 19 to 21 for the 101
    // calls, not one present per call.
    const int frames = GetPresentCount(m_hwnd) - before;
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 21);
    // Close reports success and removes the layout from the GUI manager.
    EXPECT_TRUE(loading.Close());
    EXPECT_FALSE(Control(u"wnd_loading.wnd"));
}

// The saving window shows whole percents. The table shows 0.437 as 43% and 0.999 as 99%, so the
// value is cut, not rounded, and 7, -2 and NaN are held to 100% and 0%.
TEST_F(DialogsWindow, SavingShowsTheWholePercentAndAboutTwentyFrames) {
    CGUIWndSaving saving(&m_app);
    saving.Run(Manager());
    // Gives "(none)" when the label or its text is missing, so the comparison shows that instead
    // of dereferencing nothing.
    auto percent = [&] {
        CRefPtr<CGUIControl3> label = Control(CGUIWndSaving::kPercentPath);
        return label && label->GetText() ? guiwindowtest::Narrow(label->GetText()) : std::string("(none)");
    };
    EXPECT_EQ(percent(), "0%");
    const int before = GetPresentCount(m_hwnd);
    for (int i = 0; i <= 100; ++i)
        ASSERT_EQ(CGUIWndSaving::OnSaveProgress(static_cast<float>(i) / 100.0f, &saving), 0) << i;
    const int frames = GetPresentCount(m_hwnd) - before;
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 21);
    struct {
        float fraction;
        const char* shown;
    } const cases[] = {{0.437f, "43%"}, {0.999f, "99%"}, {1.0f, "100%"},
                       // A saver's stray fraction stays within the label's range.
                       {7.0f, "100%"}, {-2.0f, "0%"}, {std::numeric_limits<float>::quiet_NaN(), "0%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CGUIWndSaving::OnSaveProgress(c.fraction, &saving), 0);
        EXPECT_EQ(percent(), c.shown) << c.fraction;
    }
    EXPECT_TRUE(saving.Close());
}

// A WM_QUIT already queued makes the next progress call return -1 and set m_blQuit, for both the
// loader's and the saver's callback.
TEST_F(DialogsWindow, AQuitDuringALoadOrASaveAborts) {
    CGUIWndLoading loading(&m_app);
    loading.Run(Manager());
    PostQuitMessage(0);
    EXPECT_EQ(CGUIWndLoading::OnLoadProgress(0.3f, &loading), -1);
    EXPECT_TRUE(m_app.m_blQuit);
    loading.Close();

    // Cleared between the two halves, so the saving check sees only what the saving callback set.
    m_app.m_blQuit = false;
    CGUIWndSaving saving(&m_app);
    saving.Run(Manager());
    PostQuitMessage(0);
    EXPECT_EQ(CGUIWndSaving::OnSaveProgress(0.3f, &saving), -1);
    EXPECT_TRUE(m_app.m_blQuit);
    saving.Close();
}

// With a null context or a window never run, both callbacks still return 0, so a load or save goes
// on without a window.
TEST_F(DialogsWindow, ProgressWithoutAWindowGoesOn) {
    CGUIWndLoading unopened(&m_app);
    EXPECT_EQ(CGUIWndLoading::OnLoadProgress(0.5f, nullptr), 0);
    EXPECT_EQ(CGUIWndLoading::OnLoadProgress(0.5f, &unopened), 0);
    CGUIWndSaving unsaved(&m_app);
    EXPECT_EQ(CGUIWndSaving::OnSaveProgress(0.5f, nullptr), 0);
    EXPECT_EQ(CGUIWndSaving::OnSaveProgress(0.5f, &unsaved), 0);
    // Without the application object the loading window does not open.
    CGUIWndLoading withoutApp(nullptr);
    withoutApp.Run(Manager());
    EXPECT_FALSE(Control(u"wnd_loading.wnd"));
}

// ---------------------------------------------------------------- movie and achievements

// The profile's pending masks, in order.
std::vector<int32_t> PendingMasks(const CUserProfile* profile) {
    // A null profile gives an empty list; otherwise the masks come out in queue order.
    std::vector<int32_t> out;
    for (uint32_t i = 0; profile && i < profile->m_arrPending.GetCount(); ++i)
        out.push_back(profile->m_arrPending.GetAt(i)->m_nMask);
    return out;
}

enum class MovieInput { None, Escape, CloseButton, NextButton, ClickOnTheMovie };

// The movie file name, whether a loading screen comes first, the input sent at the settled turn,
// and whether the intro achievement should end up queued.
struct MovieCase {
    const char* name;
    const char16_t* file;
    bool withLoadingScreen;
    MovieInput input;
    bool queued;
};

class MovieWatch : public DialogsWindow, public ::testing::WithParamInterface<MovieCase> {};

// Every row's Run returns 0. m_blSkipped must be set exactly when an input was sent, and only
// m0.vs, in any letter case, watched with no input queues kIntroAchievement with a 2-second delay.
TEST_P(MovieWatch, OnlyTheIntroWatchedWithoutASkipQueuesTheVideoAchievement) {
    const MovieCase& c = GetParam();
    CUserProfile* profile = GiveProfile(0);
    CGUIWndMovie movie(&m_app);
    bool openedWithControls = false;
    Script([&](int turn) {
        if (turn != kDialogsSettled)
            return;
        openedWithControls = Control(u"wnd_movie.wnd\\btn_x") && Control(u"wnd_movie.wnd\\btn_next") &&
                             Control(u"wnd_movie.wnd\\movie_scr");
        switch (c.input) {
        case MovieInput::None: break;
        case MovieInput::Escape: Key(VK_ESCAPE); break;
        case MovieInput::CloseButton: ClickIn(u"wnd_movie.wnd", u"btn_x"); break;
        case MovieInput::NextButton: ClickIn(u"wnd_movie.wnd", u"btn_next"); break;
        // A fixed screen point, expected to land on the movie itself rather than on a button.
        case MovieInput::ClickOnTheMovie: Click(CGVector2{300.0f, 300.0f}); break;
        }
    });
    EXPECT_EQ(movie.Run(Manager(), c.file, c.withLoadingScreen), 0);
    EXPECT_TRUE(openedWithControls);
    // Staying under the turn bound shows the movie ended on its own or by the skip, not by the
    // hook forcing a quit.
    EXPECT_LT(m_nTurn, kDialogsTurnBound) << "the movie ended";
    EXPECT_EQ(movie.m_blSkipped, c.input != MovieInput::None);
    EXPECT_FALSE(Control(u"wnd_movie.wnd"));
    EXPECT_FALSE(Control(u"wnd_loading.wnd"));
    if (c.queued) {
        ASSERT_EQ(PendingMasks(profile), std::vector<int32_t>{CGUIWndMovie::kIntroAchievement});
        EXPECT_FLOAT_EQ(profile->m_arrPending.GetAt(0)->m_fDelay, 2.0f);
    } else {
        EXPECT_TRUE(PendingMasks(profile).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Movie, MovieWatch,
    ::testing::Values(MovieCase{"IntroWatched", u"m0.vs", false, MovieInput::None, true},
                      MovieCase{"IntroInCapitalsBehindALoadingScreen", u"M0.VS", true, MovieInput::None, true},
                      // Escape only moves to the second chunk, and still forfeits it.
                      MovieCase{"IntroEscape", u"m0.vs", false, MovieInput::Escape, false},
                      MovieCase{"IntroCloseButton", u"m0.vs", false, MovieInput::CloseButton, false},
                      MovieCase{"IntroNextButton", u"m0.vs", false, MovieInput::NextButton, false},
                      MovieCase{"IntroClickOnTheMovie", u"m0.vs", false, MovieInput::ClickOnTheMovie, false},
                      MovieCase{"AnotherMovieWatched", u"sample_movie.vs", false, MovieInput::None, false}),
    [](const ::testing::TestParamInfo<MovieCase>& info) { return std::string(info.param.name); });

class MovieRefused : public DialogsWindow, public ::testing::WithParamInterface<const char16_t*> {};

// Every name here is refused: a missing file, or a path that is absolute or climbs out of the data
// folder. Run returns 0 before any frame loop turn and leaves neither window open nor anything
// queued.
TEST_P(MovieRefused, AMovieThatDoesNotLoadClosesAtOnce) {
    CUserProfile* profile = GiveProfile(0);
    CGUIWndMovie movie(&m_app);
    // An empty script also zeroes m_nTurn, so a count still at 0 afterwards proves the turn hook
    // never ran.
    Script({});
    EXPECT_EQ(movie.Run(Manager(), GetParam(), true), 0);
    EXPECT_EQ(m_nTurn, 0) << "no frame loop ran";
    EXPECT_FALSE(Control(u"wnd_movie.wnd"));
    EXPECT_FALSE(Control(u"wnd_loading.wnd"));
    EXPECT_TRUE(PendingMasks(profile).empty());
}

INSTANTIATE_TEST_SUITE_P(Movie, MovieRefused,
                         ::testing::Values(u"missing.vs", u"..\\m0.vs", u"/etc/passwd", u"C:\\m0.vs",
                                           u"Common\\data\\..\\..\\m0.vs"));

// A null name, an empty name, a null GUI manager and a null application object each make Run
// return 0 without opening the window or turning the loop.
TEST_F(DialogsWindow, MovieWithoutANameOrTheApplicationDoesNotOpen) {
    CGUIWndMovie movie(&m_app);
    Script({});
    EXPECT_EQ(movie.Run(Manager(), nullptr, false), 0);
    EXPECT_EQ(movie.Run(Manager(), u"", false), 0);
    EXPECT_EQ(movie.Run(nullptr, u"m0.vs", false), 0);
    CGUIWndMovie withoutApp(nullptr);
    EXPECT_EQ(withoutApp.Run(Manager(), u"m0.vs", false), 0);
    EXPECT_FALSE(Control(u"wnd_movie.wnd"));
    EXPECT_EQ(m_nTurn, 0);
}

// Whether a profile is given, the achievement bits it has already earned, the mask queued, and
// whether the queueing should succeed.
struct QueueCase {
    const char* name;
    bool withProfile;
    uint32_t earned;
    int32_t mask;
    bool queued;
};

class AchievementQueue : public DialogsWindow, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(AchievementQueue, AnUnearnedAchievementIsQueuedAndSaved) {
    const QueueCase& c = GetParam();
    CUserProfile* profile = c.withProfile ? GiveProfile(c.earned) : nullptr;
    // QueueAchievement reports whether the mask was queued. Without a profile it must report
    // false, and the rest of the test is skipped.
    EXPECT_EQ(m_app.QueueAchievement(c.mask, 1.5f), c.queued);
    if (!profile)
        return;
    EXPECT_EQ(PendingMasks(profile), c.queued ? std::vector<int32_t>{c.mask} : std::vector<int32_t>{});
    // Queued means saved: the profile file holds the queue.
    EXPECT_EQ(std::filesystem::exists(m_dir / "dialogs_tester.prf"), c.queued);
    if (c.queued) {
        CUserProfile reread;
        // The profile is read back by the same bare name it was given, and must hold exactly the
        // queued mask.
        ASSERT_TRUE(reread.Load(u"dialogs_tester.prf"));
        EXPECT_EQ(PendingMasks(&reread), std::vector<int32_t>{c.mask});
    }
}

// Per the rows, a mask sharing any bit with the earned ones is refused: 0x801 with 0x1 earned is
// not queued, while 0x800 with 0x1 earned is.
INSTANTIATE_TEST_SUITE_P(
    Achievements, AchievementQueue,
    ::testing::Values(QueueCase{"WithoutAProfile", false, 0, 0x800, false},
                      QueueCase{"Unearned", true, 0, 0x800, true},
                      QueueCase{"OtherEarned", true, 0x1, 0x800, true},
                      QueueCase{"AlreadyEarned", true, 0x800, 0x800, false},
                      QueueCase{"SharesAnEarnedBit", true, 0x1, 0x801, false}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

// Twenty single-bit masks, 1 through 1 << 19, are each queued and must come back in the order they
// went in.
TEST_F(DialogsWindow, TheQueueKeepsEveryAchievementInOrder) {
    CUserProfile* profile = GiveProfile(0);
    std::vector<int32_t> expected;
    for (int bit = 0; bit < 20; ++bit) {  // past the queue's first growth
        ASSERT_TRUE(m_app.QueueAchievement(1 << bit, 0.5f));
        expected.push_back(1 << bit);
    }
    EXPECT_EQ(PendingMasks(profile), expected);
}

} // namespace
} // namespace dialogstest
