// The in-game frame's lists over the sample hunt, in every language of the
// sample data: the task list at the top left lies on the screen with every
// line inside its width, broken only at blanks, on a fresh and on a resumed
// level; the close-up's hidden-object lines stay in their columns and clear
// of the find counter beside them; the message bar leaves the inventory's
// cells in view; and the frame's plate shows nothing like an item.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/gui_black_bar.h"
#include "hud/gui_inventory.h"
#include "hud/gui_ispy_list.h"
#include "hud/gui_target_list.h"
#include "level/level_object.h"
#include "objects/text_string.h"
#include "render/img_font_r.h"
#include "scenario_fixture.h"

namespace {

using namespace QX20;
using namespace scenariotest;

constexpr float kHUDFitScreenW = 1024.0f, kHUDFitScreenH = 768.0f;

std::string HUDFitRect(const CGRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

bool HUDFitOnScreen(const CGRect& r)
{
    return r.left >= 0.0f && r.top >= 0.0f && r.right <= kHUDFitScreenW && r.bottom <= kHUDFitScreenH;
}

class SampleHUDFit : public ScenarioApp, public ::testing::WithParamInterface<const char16_t*> {
protected:
    void SetUp() override
    {
        ScenarioApp::SetUp();
        if (HasFatalFailure())
            return;
        m_logic.SetLanguage(GetParam());
    }

    template <class T>
    CRefPtr<T> Border(const char16_t* id) const
    {
        auto window = CRefPtr<CGUIWnd3>::Adopt(m_logic.m_wndBorder.GetWnd());
        auto found = CRefPtr<CGUIControl3>::Adopt(window ? window->FindChild(id) : nullptr);
        return CRefPtr<T>::Share(dynamic_cast<T*>(found.Get()));
    }

    // Every line of the task list drawn whole: the rectangle lies on the
    // screen and holds every line, each wrapped line is no wider than the
    // list and breaks only where a blank was.
    void ExpectTaskListFits(const char* when)
    {
        auto tasks = Border<CGUITargetList3>(u"targetlist_hunt");
        ASSERT_TRUE(tasks) << when;
        ASSERT_GT(tasks->GetLineCount(), 0) << when;
        CGImgFontR* font = tasks->PeekFont();
        ASSERT_NE(font, nullptr) << when;
        CGRect r;
        ASSERT_TRUE(tasks->GetRect(r));
        EXPECT_TRUE(HUDFitOnScreen(r)) << when << ": the list lies at " << HUDFitRect(r);
        float height = 0.0f;
        for (int i = 0; i < tasks->GetLineCount(); ++i) {
            const auto* line = tasks->PeekLine(i);
            const CGTextLayout& layout = line->m_Layout;
            height += static_cast<float>(layout.GetHeight(font));
            std::u16string joined;
            for (int k = 0; k < layout.GetLineCount(); ++k) {
                const std::u16string piece = layout.GetLine(k) ? layout.GetLine(k) : u"";
                EXPECT_LE(static_cast<float>(font->GetTextWidth(piece.c_str(), 0)), tasks->GetCurrentWidth())
                    << when << ": \"" << ScenarioNarrow(piece.c_str()) << "\"";
                joined += (k ? u" " : u"") + piece;
            }
            EXPECT_EQ(ScenarioNarrow(joined.c_str()), ScenarioNarrow(line->m_strNumbered.c_str()))
                << when << ": a word broken across lines";
        }
        EXPECT_LE(height, r.bottom - r.top + 0.5f) << when << ": lines below the list's rectangle";
    }
};

TEST_P(SampleHUDFit, TheTaskListFitsOnAFreshAndOnAResumedLevel)
{
    ASSERT_NO_FATAL_FAILURE(StartHunt());
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_NO_FATAL_FAILURE(ExpectTaskListFits("fresh"));
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    ASSERT_NO_FATAL_FAILURE(StartHunt(false));
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_NO_FATAL_FAILURE(ExpectTaskListFits("resumed"));
}

// The close-up's lines each stay in their column of the list and off the
// counter of finds, which stands in the same corner.
TEST_P(SampleHUDFit, TheHiddenObjectLinesStayInTheirColumnsAndOffTheCounter)
{
    ASSERT_NO_FATAL_FAILURE(StartHunt());
    ASSERT_TRUE(Level()->SetActiveFrameByPath(u"Inventory\\Scene\\CloseUp"));
    for (int i = 0; i < 10; ++i)
        Frame();
    auto ispy = Border<CGUIISpyList3>(u"ispylist_border");
    ASSERT_TRUE(ispy);
    CGLevelFrame* root = Level()->PeekRootFrame();
    auto counter = CRefPtr<CGLevelObject>::Adopt(root->FindChild(u"ispy_count"));
    ASSERT_TRUE(counter);
    CGRect counterRect;
    ASSERT_TRUE(counter->GetBoundingRect(counterRect, true));
    EXPECT_TRUE(HUDFitOnScreen(counterRect)) << HUDFitRect(counterRect);
    // Outside the list's area: whichever column a line falls in, and however
    // wide it is, it never meets the counter.
    const CGRect& area = ispy->m_rcArea;
    EXPECT_FALSE(counterRect.left < area.right && area.left < counterRect.right && counterRect.top < area.bottom &&
                 area.top < counterRect.bottom)
        << "the counter at " << HUDFitRect(counterRect) << " lies in the list's area " << HUDFitRect(area);
    auto list = CRefPtr<CGLevelObject>::Adopt(root->FindChild(u"ispy_list"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetChildCount(), 2);
    const float step = ispy->m_fTextWidth + ispy->m_fTextMarginW;
    for (int i = 0; i < list->GetChildCount(); ++i) {
        auto child = CRefPtr<CGLevelObject>::Adopt(list->GetChild(i));
        auto* line = dynamic_cast<CGTextStringLevelObject*>(child.Get());
        ASSERT_NE(line, nullptr);
        // The ink: the widest wrapped line about the line's middle (its
        // bounding box is as wide as its column whatever the text).
        CGRect box;
        ASSERT_TRUE(line->GetBoundingRect(box, true));
        const float middle = (box.left + box.right) / 2.0f;
        const float half = static_cast<float>(line->GetLayout().GetWidestLine()) / 2.0f;
        const CGRect r{middle - half, box.top, middle + half, box.bottom, box.z};
        const std::string text = ScenarioNarrow(line->GetLayout().GetLine(0));
        // Its column: the slot whose middle the list put the line's middle on.
        const int column = static_cast<int>((line->GetWorldPos().x - ispy->m_rcArea.left) / step);
        const float left = ispy->m_rcArea.left + step * static_cast<float>(column);
        EXPECT_GE(r.left, left) << text << " at " << HUDFitRect(r);
        EXPECT_LE(r.right, left + ispy->m_fTextWidth) << text << " at " << HUDFitRect(r);
        EXPECT_TRUE(HUDFitOnScreen(r)) << text << " at " << HUDFitRect(r);
        const bool overlaps = r.left < counterRect.right && counterRect.left < r.right && r.top < counterRect.bottom &&
                              counterRect.top < r.bottom;
        EXPECT_FALSE(overlaps) << text << " at " << HUDFitRect(r) << " runs into the counter at "
                               << HUDFitRect(counterRect);
    }
}

// A message on the black bar, of one line or of two, leaves the inventory's
// cells and their icons in view: the bar's fill ends above the strip.
TEST_P(SampleHUDFit, TheMessageBarLeavesTheInventoryCellsInView)
{
    ASSERT_NO_FATAL_FAILURE(StartHunt());
    auto bar = Border<CGUIBlackBar3>(u"blackbar_");
    auto inventory = Border<CGUIInventory3>(u"inventory_border");
    ASSERT_TRUE(bar && inventory);
    CGRect cells;
    ASSERT_TRUE(inventory->GetRect(cells));
    for (const char16_t* text : {u"hunt_bar_chest_open", u"hunt_bar_no_skip",
                                 u"A message long enough to take two lines on the bar, as a player reads it when "
                                 u"the game has much to say about the scene and what to do in it"}) {
        ASSERT_TRUE(bar->SetText(text)) << ScenarioNarrow(text);
        const CGRect& area = bar->GetTextArea();
        const float fillTop = area.top - static_cast<float>(bar->m_nBackMarginV) + bar->m_vPos.y;
        const float fillBottom = area.bottom + static_cast<float>(bar->m_nBackMarginV) + bar->m_vPos.y;
        EXPECT_LT(fillTop, fillBottom) << ScenarioNarrow(text);
        EXPECT_LE(fillBottom, cells.top) << ScenarioNarrow(text) << ": the fill reaches " << fillBottom
                                         << ", the cells start at " << cells.top;
        EXPECT_GE(fillTop, 0.0f) << ScenarioNarrow(text);
    }
}

// The plate's decoration must not look like something to find: the items of
// the sample levels are warm glows and badges (the key a soft yellow ball),
// so nothing drawn on the plate is of their warm, bright colours, through
// the decoration's whole cycle.
class SampleHUDPlate : public ScenarioApp {};

TEST_F(SampleHUDPlate, ThePlatesDecorationLooksUnlikeAnItem)
{
    ASSERT_NO_FATAL_FAILURE(StartHunt());
    auto window = CRefPtr<CGUIWnd3>::Adopt(m_logic.m_wndBorder.GetWnd());
    ASSERT_TRUE(window);
    auto band = CRefPtr<CGUIControl3>::Adopt(window->FindChild(u"rc_band"));
    ASSERT_TRUE(band);
    CGRect plate;
    ASSERT_TRUE(band->GetRect(plate));
    // Inside the plate's rim, which is its own bronze.
    const int x0 = static_cast<int>(plate.left) + 3, y0 = static_cast<int>(plate.top) + 3;
    const int x1 = static_cast<int>(plate.right) - 4, y1 = static_cast<int>(plate.bottom) - 4;
    std::vector<std::string> warm;
    int drawn = 0;
    for (int frame = 0; frame < 12; ++frame) {
        for (int i = 0; i < 6; ++i)
            Frame();
        const std::vector<uint32_t> block = DrawnBlock(x0, y0, x1, y1);
        ASSERT_EQ(block.size(), static_cast<size_t>((x1 - x0 + 1) * (y1 - y0 + 1)));
        for (size_t k = 0; k < block.size(); ++k) {
            const uint32_t c = block[k];
            const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            // Anything brighter than the plate's dark fill is the decoration.
            drawn += r + g + b > 240 ? 1 : 0;
            if (r > 150 && g > 100 && r - b > 70 && warm.size() < 4) {
                const int x = x0 + static_cast<int>(k % static_cast<size_t>(x1 - x0 + 1));
                const int y = y0 + static_cast<int>(k / static_cast<size_t>(x1 - x0 + 1));
                warm.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(r) + "/" +
                               std::to_string(g) + "/" + std::to_string(b));
            }
        }
    }
    EXPECT_GT(drawn, 0) << "nothing drawn on the plate";
    EXPECT_TRUE(warm.empty()) << ::testing::PrintToString(warm);
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleHUDFit, ::testing::Values(u"English", u"French"),
                         [](const auto& info) { return ScenarioNarrow(info.param); });

} // namespace
