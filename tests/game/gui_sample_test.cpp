// The sample window of --gui driven through the platform's message queue as
// a player drives it: posted clicks move the key focus, posted characters
// type a name into the edit field, Backspace and Enter arrive as key presses
// (translated as the main loop translates them), and the list of places is
// picked by a click and by the arrow keys.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "game/gui_host.h"
#include "game/gui_sample_handler.h"
#include "game/main_logic.h"
#include "gui/gui_edit_string.h"
#include "gui/gui_manager.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_str_list.h"
#include "platform/file_api.h"
#include "platform/messages.h"
#include "platform/text_convert.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "support/record_files.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;
using namespace qxplat;

constexpr const char16_t* kWindowClass = u"QX_GUI_SAMPLE_TEST";
constexpr const char16_t* kSampleWindow = u"wnd_gui_sample.wnd";

// The window procedure hands the messages to the manager being driven.
CGUIHost* g_pDriven = nullptr;
CQXRenderer* g_pDrivenRenderer = nullptr;

LRESULT SampleWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_pDriven && ForwardWindowMessage(g_pDriven->PeekManager(), g_pDrivenRenderer, message, wParam, lParam))
        return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::u16string Text(const char16_t* s) { return s ? s : u""; }

class GUISample : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetCurrentDirectory();
        SetLogFolder(qxtest::Wide(m_dir.Path()).c_str());
        const std::string data = QX_SAMPLE_DATA_DIR;
        m_logic.SetFolders(qxtest::Wide(data + "/Common/data"), qxtest::Wide(data + "/Common/csh"),
                           qxtest::Wide(m_dir.Path()));
        m_logic.SetProgramFolder(qxtest::Wide(data));
        ASSERT_TRUE(m_logic.StartupInit());
        ASSERT_TRUE(InitPlatform());
        SetDesktopSizeOverride(1024, 768);
        WNDCLASS wc;
        wc.lpfnWndProc = SampleWndProc;
        wc.lpszClassName = kWindowClass;
        ASSERT_NE(RegisterClass(&wc), 0);
        m_hwnd = CreateWindow(kWindowClass, u"GUI", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        m_logic.SetMainWindow(m_hwnd);
        m_renderer = QXRender_CreateQXRenderer(&m_logic, nullptr, m_hwnd);
        ASSERT_NE(m_renderer, nullptr);
        m_logic.SetRenderer(m_renderer);
        m_logic.SetLanguage(u"English");
        ASSERT_TRUE(m_host.Init(m_renderer, nullptr, qxtest::Wide(data + "/Common/data").c_str()));
        ASSERT_TRUE(m_host.OpenWindow(kSampleWindow, &m_handler));
        g_pDriven = &m_host;
        g_pDrivenRenderer = m_renderer;
        Pump();
    }
    void TearDown() override
    {
        g_pDriven = nullptr;
        g_pDrivenRenderer = nullptr;
        m_handler.Detach();
        m_host.CleanUp();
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
        ShutdownLog();
        qxtest::RestoreFileLayer(m_saved);
    }

    // Every waiting message through the main loop's translate and dispatch,
    // then one frame.
    void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        m_host.RunFrame(1.0f / 60.0f);
    }
    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        ASSERT_TRUE(PostMessage(m_hwnd, message, wParam, lParam));
        Pump();
    }
    void Click(int x, int y)
    {
        Post(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Post(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // A key press with its repeat count in the low word of lParam.
    void Key(UINT vk, int repeat = 1) { Post(WM_KEYDOWN, vk, repeat); }
    void Type(const std::u16string& units, int repeat = 1)
    {
        for (char16_t u : units)
            Post(WM_CHAR, u, repeat);
    }
    template <class T>
    CRefPtr<T> Control(const char16_t* id)
    {
        CRefPtr<CGUIControl3> c = CRefPtr<CGUIControl3>::Adopt(m_host.PeekManager()->FindControl(kSampleWindow, id));
        return CRefPtr<T>::Share(dynamic_cast<T*>(c.Get()));
    }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
    CMainLogic m_logic;
    HWND m_hwnd = nullptr;
    CQXRenderer* m_renderer = nullptr;
    CGUIHost m_host;
    CGUISampleHandler m_handler;
};

TEST_F(GUISample, AClickedNameFieldTakesTypedUnitsBackspaceAndEnter)
{
    CRefPtr<CGUIEditString3> field = Control<CGUIEditString3>(u"edit_name");
    CRefPtr<CGUIStrList3> places = Control<CGUIStrList3>(u"strlist_places");
    ASSERT_TRUE(field && places);
    // The list holds the key focus first: typing does not reach the field.
    Click(200, 425);
    Type(u"Bo");
    EXPECT_EQ(Text(field->GetText()), u"");
    EXPECT_FALSE(field->HasFocus());

    Click(250, 341);
    EXPECT_TRUE(field->HasFocus());
    Type(u"Ren\u00e9e");
    Type(u"x", 3);
    EXPECT_EQ(Text(field->GetText()), u"Ren\u00e9exxx");
    // Backspace comes as a key press; its translated character is not typed.
    Key(VK_BACK, 3);
    EXPECT_EQ(Text(field->GetText()), u"Ren\u00e9e");
    EXPECT_EQ(m_handler.GetReturnCount(), 0);
    Key(VK_RETURN);
    EXPECT_EQ(m_handler.GetReturnCount(), 1);
    EXPECT_EQ(Text(m_handler.GetLastEnteredText()), u"Ren\u00e9e");
    EXPECT_EQ(Text(field->GetText()), u"Ren\u00e9e");
}

TEST_F(GUISample, APlaceIsPickedByAClickAndByTheArrowKeys)
{
    CRefPtr<CGUIStrList3> places = Control<CGUIStrList3>(u"strlist_places");
    CRefPtr<CGUIMultiStrList3> notes = Control<CGUIMultiStrList3>(u"multistrlist_notes");
    ASSERT_TRUE(places && notes);
    // The handler filled both lists from the string table.
    ASSERT_EQ(places->GetCount(), 4);
    EXPECT_EQ(Text(places->GetString(2)), u"Caf\u00e9 du Port");
    EXPECT_EQ(notes->GetCount(), 3);
    // Rows are 28 high from y 410: the second row.
    Click(200, 452);
    EXPECT_EQ(places->GetCurSel(), 1);
    EXPECT_EQ(Text(places->GetCurSelString()), u"Lighthouse");
    const struct {
        UINT key;
        int32_t selection;
    } steps[] = {{VK_DOWN, 2}, {VK_DOWN, 3}, {VK_DOWN, 3}, {VK_UP, 2}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(places->GetCurSel(), s.selection);
    }
    EXPECT_EQ(Text(places->GetCurSelString()), u"Caf\u00e9 du Port");
}

} // namespace
