// The sample achievements as a player sees them: the in-game pop-up shows
// each achievement's sheet as a framed card with its badge and its title (not
// its variable's name), and the achievements window lists every achievement,
// earned or still to earn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_loc_table.h"
#include "game/achievements.h"
#include "gui/gui_hide_panel.h"
#include "gui/gui_pictures.h"
#include "gui/gui_static_text.h"
#include "gui/gui_tab_control.h"
#include "support/gui_window.h"

namespace {

using namespace QX20;

constexpr const char16_t* kAchievementsPanel = u"wnd_border.wnd\\hidepanel_achievements";

class SampleAchievements : public guiwindowtest::GUIWindow {
protected:
    // The back buffer's pixel (ARGB) at (x, y) after drawing the windows.
    uint32_t AchievementPixel(int x, int y) { return DrawnPixel(x, y); }

    static std::u16string SheetPath(int bit)
    {
        return std::u16string(kAchievementsPanel) + u"\\tabctrl_items\\container_" + g_szAchievementVarNames[bit];
    }
};

// Every sheet the in-game window may activate is there, with the title of
// its own achievement in the player's words and a badge picture.
TEST_F(SampleAchievements, EverySheetHasItsBadgeAndItsTitle)
{
    m_logic.SetLanguage(u"English");
    Open(u"wnd_border.wnd");
    CStrLocTable english;
    ASSERT_TRUE(english.Load(qxtest::Wide(DataFolder() + "/English/strings.loc").c_str(), false));
    std::vector<std::u16string> titles;
    for (int bit = 0; bit < kAchievementCount; ++bit) {
        const std::u16string sheet = SheetPath(bit);
        auto title = Control<CGUIStaticText3>((sheet + u"\\stext_title").c_str());
        ASSERT_TRUE(title) << guiwindowtest::Narrow(sheet.c_str());
        const char16_t* shown = title->GetText();
        ASSERT_NE(shown, nullptr);
        const std::u16string text = shown;
        EXPECT_FALSE(text.starts_with(u"var_") || text.starts_with(u"ach_")) << guiwindowtest::Narrow(shown);
        const std::string number = std::to_string(bit);
        const char16_t* expected = english.GetValue((u"ach_title_" + std::u16string(number.begin(), number.end())).c_str());
        ASSERT_NE(expected, nullptr) << number;
        EXPECT_EQ(text, std::u16string(expected));
        titles.push_back(text);
        auto badge = Control<CGUIStatic3>((sheet + u"\\static_badge").c_str());
        ASSERT_TRUE(badge) << guiwindowtest::Narrow(sheet.c_str());
        EXPECT_NE(badge->PeekGeometry(), nullptr);
    }
    // Each achievement has a title of its own.
    for (size_t i = 0; i < titles.size(); ++i)
        for (size_t j = i + 1; j < titles.size(); ++j)
            EXPECT_NE(titles[i], titles[j]) << i << " " << j;
}

// The pop-up as the in-game window shows it: the panel slid in with the
// achievement's sheet active draws a framed card with a badge, not bare text.
TEST_F(SampleAchievements, ThePopUpDrawsAFramedCardWithTheBadge)
{
    m_logic.SetLanguage(u"English");
    Open(u"wnd_border.wnd");
    auto panel = Control<CGUIHidePanel3>(kAchievementsPanel);
    auto tabs = Control<CGUITabControl3>((std::u16string(kAchievementsPanel) + u"\\tabctrl_items").c_str());
    ASSERT_TRUE(panel && tabs);
    panel->ModifyGUICtrlFlags(0, kGUICtrl_Visible);
    tabs->ShowSheet(u"container_var_Video");
    panel->Show();
    ASSERT_TRUE(RunUntil([&] { return panel->m_vPos.y >= panel->m_vPosActive.y - 0.5f; }, "the panel slid in"));
    const int left = static_cast<int>(panel->m_vPos.x), top = static_cast<int>(panel->m_vPos.y);
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {16, 8, 0}) {
            const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
            if (d < -40 || d > 40)
                return false;
        }
        return true;
    };
    // The card's dark face, and its gold frame a few pixels in from its left edge.
    const uint32_t face = AchievementPixel(left + 200, top + 6);
    EXPECT_TRUE(near(face, 0xFF1C2438u)) << std::hex << face;
    bool framed = false;
    for (int x = left + 1; x <= left + 6 && !framed; ++x)
        framed = near(AchievementPixel(x, top + 40), 0xFFE0B84Cu);
    EXPECT_TRUE(framed);
    // The badge in the middle of its place differs from the card's face.
    EXPECT_FALSE(near(AchievementPixel(left + 12 + 28, top + 12 + 28), face));
}

} // namespace
