#pragma once
// The sample GUI window driven through the window's message queue, as a person
// drives it (the harness's GUIWindowBase), opened on a handler that records
// what reaches it or on the --gui entry's own.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "devhosts/gui_host.h"
#include "game/main_logic.h"
#include "gui/gui_control.h"
#include "gui/gui_handlers.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "platform/file_api.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_resources.h"
#include "platform/messages.h"
#include "platform/text_convert.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/app_harness.h"
#include "support/core_records.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace guiwindowtest {

using namespace QX20;
using namespace qxplat;

inline constexpr float kStep = 1.0f / 60.0f;
inline constexpr int kFrameBound = 600;  // 10 s of frames for any one wait
inline constexpr const char16_t* kSampleWindow = u"wnd_gui_sample.wnd";
inline constexpr const char16_t* kWindowClass = u"QX_GUI_WINDOW_TEST";

using qxtest::Narrow;

// Keeps a copy of every message that reaches the window's handler.
class CRecordingWndHandler : public CGUIWndHandler3 {
public:
    int OnGUIMessage(const CGUIMsg3& msg) override
    {
        CGUIMsg3 copy;
        msg.CopyTo(copy);
        m_messages.push_back(copy);
        return 0;
    }
    // The user command ids of the messages, in order ("" for none).
    std::vector<std::string> UserCommands() const
    {
        std::vector<std::string> out;
        for (const CGUIMsg3& m : m_messages)
            out.push_back(Narrow(m.m_strUserCmdID.c_str()));
        return out;
    }
    int CountOf(int32_t msgID) const
    {
        int n = 0;
        for (const CGUIMsg3& m : m_messages)
            n += m.m_nMsgID == msgID ? 1 : 0;
        return n;
    }
    std::vector<CGUIMsg3> m_messages;
};

// The fixture, with the window opened on a handler of type Handler: the
// recording one, or the --gui entry's own (or a subclass of it).
template <class Handler = CRecordingWndHandler>
class GUIWindowOn : public qxtest::GUIWindowBase {
protected:
    GUIWindowOn() : GUIWindowBase(kWindowClass, u"GUI") {}
    QX20::CGUICtrlHandler3* WindowHandler() override { return &m_handler; }

    Handler m_handler;
};

using GUIWindow = GUIWindowOn<>;

} // namespace guiwindowtest
