// The panels the sample's windows stand on: a window laid over the menu or a
// level hides what lies under it, so its panel is opaque; a see-through one
// lets the labels below show between its own.

#include <gtest/gtest.h>

#include <string>

#include "gui/gui_pictures.h"
#include "support/gui_window.h"

namespace {

class SamplePanels : public guiwindowtest::GUIWindow {};

TEST_F(SamplePanels, EveryWindowOverTheMenuStandsOnAnOpaquePanel)
{
    const struct {
        const char16_t* file;
        const char16_t* panel;
    } cases[] = {
        {u"wnd_entername.wnd", u"wnd_entername.wnd\\rc_back"}, {u"wnd_players.wnd", u"wnd_players.wnd\\rc_back"},
        {u"wnd_mode.wnd", u"wnd_mode.wnd\\rc_back"},           {u"wnd_language.wnd", u"wnd_language.wnd\\rc_back"},
        {u"wnd_options.wnd", u"wnd_options.wnd\\rc_panel"},    {u"wnd_pause.wnd", u"wnd_pause.wnd\\rc_panel"},
        {u"wnd_msgbox.wnd", u"wnd_msgbox.wnd\\rc_back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(guiwindowtest::Narrow(c.file));
        Open(c.file);
        auto wnd = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(m_handler.GetWnd());
        ASSERT_TRUE(wnd);
        QX20::CRefPtr<QX20::CGUIRect3> panel = Control<QX20::CGUIRect3>(c.panel);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->m_blFillRect);
        EXPECT_EQ(panel->m_dwColor >> 24, 0xFFu) << "the window below shows through";
        Manager()->CloseWindow(wnd.Get());
        m_handler.Detach();
    }
}

} // namespace
