// The message box's answers: the first button or Escape decides, later ones
// change nothing, and a box that cannot open answers 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/main_logic.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;

struct MsgBoxPress {
    int32_t msgID;
    const char16_t* ctrlID;
    int answer;  // what the handler returns
};

struct MsgBoxCase {
    const char* name;
    std::vector<MsgBoxPress> presses;
    int result;
    bool loopEnded;
};

CGUIMsg3 MsgBoxMessage(const MsgBoxPress& press) {
    CGUIMsg3 msg;
    msg.m_nMsgID = press.msgID;
    if (press.ctrlID)
        msg.m_strCtrlID.Assign(press.ctrlID);
    return msg;
}

class MsgBoxAnswers : public ::testing::TestWithParam<MsgBoxCase> {};

TEST_P(MsgBoxAnswers, TheFirstButtonOrEscapeDecides) {
    const MsgBoxCase& c = GetParam();
    CGUIWndMessageBox box;
    box.m_blZoomOut = false;  // ends the loop at once instead of after the zoom
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3);
    ASSERT_TRUE(box.Attach(wnd.Get()));
    box.m_nModalLoop = 1;
    for (const MsgBoxPress& press : c.presses)
        EXPECT_EQ(box.OnGUIMessage(MsgBoxMessage(press)), press.answer);
    EXPECT_EQ(box.m_nResult, c.result);
    EXPECT_EQ(box.m_nModalLoop == 0, c.loopEnded);
    box.Detach();
}

INSTANTIATE_TEST_SUITE_P(
    MsgBox, MsgBoxAnswers,
    ::testing::Values(
        MsgBoxCase{"Ok", {{c_nGUIMsg3_Command, u"btn_ok", 1}}, 1, true},
        MsgBoxCase{"Yes", {{c_nGUIMsg3_Command, u"btn_yes", 2}}, 2, true},
        MsgBoxCase{"No", {{c_nGUIMsg3_Command, u"btn_no", 4}}, 4, true},
        MsgBoxCase{"Escape", {{c_nGUIMsg3_KeyEsc, nullptr, 1}}, 8, true},
        // Escape after an answer is still taken, but changes nothing.
        MsgBoxCase{"YesThenEscape", {{c_nGUIMsg3_Command, u"btn_yes", 2}, {c_nGUIMsg3_KeyEsc, nullptr, 1}}, 2, true},
        MsgBoxCase{"EscapeThenNo", {{c_nGUIMsg3_KeyEsc, nullptr, 1}, {c_nGUIMsg3_Command, u"btn_no", 0}}, 8, true},
        MsgBoxCase{"OtherCommand", {{c_nGUIMsg3_Command, u"btn_close", 0}}, 0, false},
        MsgBoxCase{"Click", {{c_nGUIMsg3_MouseClicked, u"btn_ok", 0}}, 0, false}),
    [](const ::testing::TestParamInfo<MsgBoxCase>& info) { return std::string(info.param.name); });

TEST(MsgBox, WithoutAWindowNothingIsAnswered) {
    CGUIWndMessageBox box;
    box.m_nModalLoop = 1;
    EXPECT_EQ(box.OnGUIMessage(MsgBoxMessage({c_nGUIMsg3_KeyEsc, nullptr, 0})), 0);
    EXPECT_EQ(box.m_nResult, 0);
    EXPECT_EQ(box.m_nModalLoop, 1);
}

TEST(MsgBox, ABoxThatCannotOpenAnswersZero) {
    // The manager makes its folder current: it is given back before the
    // folder goes, so the next test does not start in a folder that is gone.
    const std::u16string saved = qxplat::GetCurrentDirectory();
    qxtest::TempDir dir;
    auto manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3);
    ASSERT_TRUE(manager->Init(nullptr, nullptr, qxplat::Utf8ToUtf16(dir.Path()).c_str()));
    CGUIWndMessageBox box;
    EXPECT_EQ(box.Run(0, manager.Get(), u"MsgBoxCap_warning", u"msgLowResError", CGUIWndMessageBox::kButtonsOk,
                      false),
              0);
    EXPECT_EQ(box.Run(0, nullptr, u"MsgBoxCap_warning", u"msgLowResError", 1, false), 0);
    EXPECT_EQ(box.Run(0, manager.Get(), u"MsgBoxCap_warning", nullptr, 1, false), 0);
    EXPECT_EQ(box.m_nResult, 0);
    manager->CleanUp();

    // The application object answers 0 without a text key or a GUI manager.
    CMainLogic logic;
    EXPECT_EQ(logic.MessageBox(nullptr, u"MsgBoxCap_warning", 1, 0), 0);
    EXPECT_EQ(logic.MessageBox(u"msgLowResError", u"MsgBoxCap_warning", 1, 0), 0);
    EXPECT_TRUE(logic.m_blGUIInput);
    qxtest::RestoreFileLayer(saved);
}

} // namespace
