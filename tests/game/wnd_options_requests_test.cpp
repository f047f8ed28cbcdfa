// The options window changes nothing itself: every slider and box becomes a
// request to the application it was handed, which sets the sound, the
// renderer and the settings.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/game_app.h"
#include "game/windows/gui_wnd_options.h"
#include "gui/gui_check_box.h"
#include "gui/gui_messages.h"
#include "gui/gui_wnd.h"

using namespace QX20;

namespace {

// Writes down every request; `withSound` false answers as an application
// without a sound manager does.
class COptionsRequests : public IGameApp {
public:
    bool SetSoundVolume(bool music, float volume) override {
        m_asked.push_back(std::string(music ? "music " : "effects ") + std::to_string(volume));
        return m_withSound;
    }
    bool PlayInterfaceSound(int index) override {
        m_asked.push_back("sound " + std::to_string(index));
        return true;
    }
    bool CanRunWindowed() const override { return m_canWindow; }
    void SwitchDisplayMode(bool windowed, int32_t) override {
        m_asked.push_back(std::string(windowed ? "windowed" : "full screen") +
                          (m_pFullScreenBox && m_pFullScreenBox->IsChecked() ? " (box: full screen)" : ""));
    }
    void SetWideScreenCorrection(bool on) override { m_asked.push_back(on ? "wide on" : "wide off"); }
    void SetCustomCursor(bool on) override { m_asked.push_back(on ? "cursor on" : "cursor off"); }

    bool m_withSound = true;
    bool m_canWindow = true;
    CGUICheckBox3* m_pFullScreenBox = nullptr;
    std::vector<std::string> m_asked;
};

CGUIMsg3 OptionsMessage(int32_t id, const char16_t* control, int32_t flags) {
    CGUIMsg3 msg;
    msg.m_nMsgID = id;
    msg.m_strCtrlID.Assign(control);
    msg.m_nFlags = flags;
    return msg;
}

int32_t VolumeFlags(float volume) { return std::bit_cast<int32_t>(volume); }

struct OptionsRequestCase {
    const char* name;
    CGUIMsg3 msg;
    bool withSound;
    bool canWindow;
    int answer;
    std::vector<std::string> asked;
};

const float kOptionsNotANumber = std::numeric_limits<float>::quiet_NaN();

const OptionsRequestCase kOptionsRequestCases[] = {
    {"MusicSlider", OptionsMessage(c_nGUIMsg3_RangeCtrlChangePos, u"range_music", VolumeFlags(0.5f)), true, true, 1,
     {"music 0.500000"}},
    // The effects' sample plays only once the drag ends.
    {"EffectsDrag", OptionsMessage(c_nGUIMsg3_RangeCtrlChangePos, u"range_sound", VolumeFlags(0.75f)), true, true, 1,
     {"effects 0.750000"}},
    {"EffectsDropped", OptionsMessage(c_nGUIMsg3_RangeCtrlChangePosMouseUp, u"range_sound", VolumeFlags(0.75f)), true,
     true, 1, {"effects 0.750000", "sound 1"}},
    // Near the bottom, and a damaged value, are silence.
    {"EffectsNearSilence", OptionsMessage(c_nGUIMsg3_RangeCtrlChangePos, u"range_sound", VolumeFlags(0.01f)), true,
     true, 1, {"effects 0.000000"}},
    {"MusicNotANumber", OptionsMessage(c_nGUIMsg3_RangeCtrlChangePos, u"range_music", VolumeFlags(kOptionsNotANumber)), true, true, 1,
     {"music 0.000000"}},
    // Without a sound manager the slider is not taken and plays no sample.
    {"EffectsWithoutSound", OptionsMessage(c_nGUIMsg3_RangeCtrlChangePosMouseUp, u"range_sound", VolumeFlags(0.75f)),
     false, true, 0, {"effects 0.750000"}},
    {"AnotherSlider", OptionsMessage(c_nGUIMsg3_RangeCtrlChangePos, u"range_other", VolumeFlags(0.5f)), true, true, 0,
     {}},
    {"WideScreenOn", OptionsMessage(c_nGUIMsg3_Command, u"chkbox_widescr", 1), true, true, 1, {"wide on"}},
    {"CursorOff", OptionsMessage(c_nGUIMsg3_Command, u"chkbox_cursor", 0), true, true, 1, {"cursor off"}},
    {"FullScreen", OptionsMessage(c_nGUIMsg3_Command, u"chkbox_fullscr", 1), true, true, 1,
     {"full screen (box: full screen)"}},
    {"Windowed", OptionsMessage(c_nGUIMsg3_Command, u"chkbox_fullscr", 0), true, true, 1, {"windowed"}},
    // A desktop too small for a window: the box shows full screen again
    // before the application says why.
    {"WindowedRefused", OptionsMessage(c_nGUIMsg3_Command, u"chkbox_fullscr", 0), true, false, 1,
     {"windowed (box: full screen)"}},
};

class OptionsRequests : public ::testing::TestWithParam<OptionsRequestCase> {};

TEST_P(OptionsRequests, EachChangeIsAskedOfTheApplication) {
    const OptionsRequestCase& c = GetParam();
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3);
    auto box = CRefPtr<CGUICheckBox3>::Adopt(new CGUICheckBox3);
    box->SetID(u"chkbox_fullscr");
    // As the box shows it when the player has just clicked it.
    if (c.msg.m_nFlags != 0)
        box->ModifyCtrlStateFlags(0, kGUIState_Checked);
    ASSERT_TRUE(wnd->AddChild(box.Get()));
    COptionsRequests app;
    app.m_withSound = c.withSound;
    app.m_canWindow = c.canWindow;
    app.m_pFullScreenBox = box.Get();
    CGUIWndOptions options(&app);
    ASSERT_TRUE(options.Attach(wnd.Get()));
    EXPECT_EQ(options.OnGUIMessage(c.msg), c.answer);
    EXPECT_EQ(app.m_asked, c.asked);
    options.Detach();
    wnd->Clear();
}

INSTANTIATE_TEST_SUITE_P(Options, OptionsRequests, ::testing::ValuesIn(kOptionsRequestCases),
                         [](const ::testing::TestParamInfo<OptionsRequestCase>& info) { return info.param.name; });

TEST(OptionsRequestsWithoutApplication, NothingIsTaken) {
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3);
    CGUIWndOptions options(nullptr);
    ASSERT_TRUE(options.Attach(wnd.Get()));
    EXPECT_EQ(options.OnGUIMessage(OptionsMessage(c_nGUIMsg3_RangeCtrlChangePos, u"range_music", VolumeFlags(0.5f))), 0);
    EXPECT_EQ(options.OnGUIMessage(OptionsMessage(c_nGUIMsg3_Command, u"chkbox_cursor", 1)), 0);
    EXPECT_EQ(options.Run(nullptr), 0);
    options.Detach();
}

} // namespace
