#pragma once
// The program's application object, main window and renderer as the program
// starts them, on the sample data and a temporary save folder. The fixtures
// that drive a host through the window's queue build on it and name the
// window procedure that hands the messages on.

#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "game/main_logic.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace gametest {

// A UTF-16 text for a failure message ("(null)" for none).
inline std::string Narrow(const char16_t* s) { return s ? qxplat::Utf16ToUtf8(s) : std::string("(null)"); }

class ProgramWindow : public ::testing::Test {
protected:
    ProgramWindow(qxplat::WNDPROC proc, const char16_t* windowClass, const char16_t* title)
        : m_proc(proc), m_windowClass(windowClass), m_title(title)
    {
    }

    // A derived set-up stops when this one failed (HasFatalFailure).
    void SetUp() override
    {
        using namespace qxplat;
        m_saved = GetCurrentDirectory();
        QX20::SetLogFolder(qxtest::Wide(m_dir.Path()).c_str());
        const std::string data = DataFolder();
        m_logic.SetFolders(qxtest::Wide(data + "/Common/data"), qxtest::Wide(data + "/Common/csh"),
                           qxtest::Wide(m_dir.Path()));
        m_logic.SetProgramFolder(qxtest::Wide(data));
        ASSERT_TRUE(m_logic.StartupInit());
        ASSERT_TRUE(InitPlatform());
        SetDesktopSizeOverride(m_nDesktopWidth, m_nDesktopHeight);
        WNDCLASS wc;
        wc.lpfnWndProc = m_proc;
        wc.lpszClassName = m_windowClass;
        ASSERT_NE(RegisterClass(&wc), 0);
        m_hwnd = CreateWindow(m_windowClass, m_title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        m_logic.SetMainWindow(m_hwnd);
        m_renderer = QX20::QXRender_CreateQXRenderer(&m_logic, nullptr, m_hwnd);
        ASSERT_NE(m_renderer, nullptr);
        m_logic.SetRenderer(m_renderer);
        m_logic.SetLanguage(u"English");
        // The mouse is posted in client pixels; on the usual desktop they are
        // the virtual screen's (a larger one's full screen scales them).
        if (m_nDesktopWidth == CMainLogic::kVirtualWidth && m_nDesktopHeight == CMainLogic::kVirtualHeight) {
            float x = 0, y = 0;
            m_renderer->ClientToVirtual(300.0f, 200.0f, &x, &y);
            ASSERT_EQ(x, 300.0f);
            ASSERT_EQ(y, 200.0f);
        }
    }

    // A derived tear-down lets go of its host first: the host draws with the renderer.
    void TearDown() override
    {
        using namespace qxplat;
        if (m_renderer) {
            m_logic.SetRenderer(nullptr);
            m_renderer->CleanUp();
            m_renderer->Release();
        }
        if (m_hwnd)
            DestroyWindow(m_hwnd);
        SetDesktopSizeOverride(0, 0);
        ShutdownPlatform();
        m_logic.ExitCleanUp();
        QX20::ShutdownLog();
        qxtest::RestoreFileLayer(m_saved);
    }

    static std::string DataFolder() { return QX_SAMPLE_DATA_DIR; }

    qxtest::TempDir m_dir;
    // The desktop the renderer finds; a derived fixture may set it before SetUp.
    int m_nDesktopWidth = 1024;
    int m_nDesktopHeight = 768;
    std::u16string m_saved;
    CMainLogic m_logic;
    HWND m_hwnd = nullptr;
    QX20::CQXRenderer* m_renderer = nullptr;

private:
    qxplat::WNDPROC m_proc;
    const char16_t* m_windowClass;
    const char16_t* m_title;
};

} // namespace gametest
