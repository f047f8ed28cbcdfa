#pragma once
// The sample GUI window driven through the window's message queue, as a person
// drives it: the program's application object, window and renderer, the GUI
// host with the window opened on a handler that records what reaches it, the
// mouse and the keys posted to the window and pumped into the forwarder, and
// frames of a fixed step. Controls are found by their paths.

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
#include "support/core_records.h"
#include "support/temp_dir.h"

#include "support/program_window.h"

namespace guiwindowtest {

using namespace QX20;
using namespace qxplat;

inline constexpr float kStep = 1.0f / 60.0f;
inline constexpr int kFrameBound = 600;  // 10 s of frames for any one wait
inline constexpr const char16_t* kSampleWindow = u"wnd_gui_sample.wnd";
inline constexpr const char16_t* kWindowClass = u"QX_GUI_WINDOW_TEST";

// The manager and renderer the window procedure hands the messages to.
inline CGUIManager3* g_pDriven = nullptr;
inline CQXRenderer* g_pDrivenRenderer = nullptr;

inline LRESULT GUIWindowWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_pDriven && ForwardWindowMessage(g_pDriven, g_pDrivenRenderer, message, wParam, lParam))
        return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

using gametest::Narrow;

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
class GUIWindowOn : public gametest::ProgramWindow {
protected:
    GUIWindowOn() : ProgramWindow(GUIWindowWndProc, kWindowClass, u"GUI") {}

    void SetUp() override
    {
        ProgramWindow::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_host.Init(m_renderer, nullptr, qxtest::Wide(DataFolder() + "/Common/data").c_str()));
        // The application passes the renderer's device calls on to the manager.
        m_logic.SetGUIManager(m_host.PeekManager());
        g_pDriven = m_host.PeekManager();
        g_pDrivenRenderer = m_renderer;
    }

    void TearDown() override
    {
        g_pDriven = nullptr;
        g_pDrivenRenderer = nullptr;
        m_logic.SetGUIManager(nullptr);
        m_handler.Detach();
        m_host.CleanUp();
        ProgramWindow::TearDown();
    }

    // Opens a window of the sample data on the handler.
    void Open(const char16_t* file = kSampleWindow)
    {
        m_renderer->SetDataFolder();
        ASSERT_TRUE(m_host.OpenWindow(file, &m_handler)) << Narrow(file);
    }

    CGUIManager3* Manager() const { return m_host.PeekManager(); }

    // Counted: the control at a path ("wnd_gui_sample.wnd\\cmd_panel"), or null.
    template <class T = CGUIControl3>
    CRefPtr<T> Control(const char16_t* path) const
    {
        auto found = CRefPtr<CGUIControl3>::Adopt(Manager()->FindControl(path, nullptr));
        return CRefPtr<T>::Share(dynamic_cast<T*>(found.Get()));
    }

    // The centre of the control's rectangle on the screen.
    CGVector2 Centre(const char16_t* path) const
    {
        CRefPtr<CGUIControl3> c = Control(path);
        CGRect r;
        EXPECT_TRUE(c && c->GetRect(r)) << Narrow(path);
        return CGVector2{(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f};
    }

    void Post(UINT message, const CGVector2& at, WPARAM keys)
    {
        PostMessage(m_hwnd, message, keys, MAKELPARAM(static_cast<int>(at.x), static_cast<int>(at.y)));
    }
    void Move(const CGVector2& at) { Post(WM_MOUSEMOVE, at, 0); }
    void Click(const CGVector2& at)
    {
        Post(WM_MOUSEMOVE, at, 0);
        Post(WM_LBUTTONDOWN, at, MK_LBUTTON);
        Post(WM_LBUTTONUP, at, 0);
    }
    void Click(const char16_t* path) { Click(Centre(path)); }
    // A key pressed once: the key-down word with a repeat count of 1.
    void Key(UINT vk) { PostMessage(m_hwnd, WM_KEYDOWN, vk, 1); }
    // A character typed once, as the translation of a key press posts it.
    void Char(char16_t ch) { PostMessage(m_hwnd, WM_CHAR, ch, 1); }

    // The queue through the window procedure, as the program's loop pumps it.
    void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // One turn of the loop: the queue, then a frame of the fixed step.
    void Frame()
    {
        Pump();
        m_host.RunFrame(kStep);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Frames until the condition holds; false at the bound.
    bool RunUntil(const std::function<bool()>& done, const char* what)
    {
        for (int i = 0; i < kFrameBound; ++i) {
            Frame();
            if (done())
                return true;
        }
        ADD_FAILURE() << "not reached within " << kFrameBound << " frames: " << what;
        return false;
    }

    // A pixel of the back buffer as ARGB after drawing the windows into it
    // (0xDEADBEEF when it cannot be read).
    uint32_t DrawnPixel(int x, int y)
    {
        m_host.DrawScene();
        GfxSurface* back = nullptr;
        if (FAILED(m_renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
            return 0xDEADBEEFu;
        D3DLOCKED_RECT locked{};
        uint32_t argb = 0xDEADBEEFu;
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
            argb = reinterpret_cast<const uint32_t*>(row)[x];
            back->UnlockRect();
        }
        back->Release();
        return argb;
    }

    CGUIHost m_host;
    Handler m_handler;
};

using GUIWindow = GUIWindowOn<>;

} // namespace guiwindowtest
