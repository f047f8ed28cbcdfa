// The puzzle showcases hosted as `--level` hosts them, with the in-game frame
// over them: the frame's message bar says what each showcase asks, not the
// hidden-object welcome every level showed, and the task and the completion
// stay there for the player to look back at.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "devhosts/gui_host.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "hud/gui_black_bar.h"
#include "hunt_fixture.h"
#include "level/logic_variable.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/tile_puzzles.h"

namespace {

using namespace hunttest;

class ShowcaseBar : public HuntWithGUI {
protected:
    void SetUp() override
    {
        HuntWithGUI::SetUp();
        if (HasFatalFailure())
            return;
        RegisterTilePuzzles();
        RegisterPlacementPuzzles();
        RegisterLogicPuzzles();
        RegisterMemoryPuzzles();
    }

    // The bar's text once the level has run its first turns.
    std::string BarTextOf(const std::string& level)
    {
        EXPECT_TRUE(OpenWithManager(qxtest::Wide(level + ".dat"))) << level;
        for (int i = 0; i < 5; ++i)
            Turn();
        CRefPtr<CGUIBlackBar3> bar = HudControl<CGUIBlackBar3>(u"blackbar_");
        std::string text = bar ? Narrow(bar->GetText()) : std::string("(no bar)");
        g_pPlayed = nullptr;
        m_host.Close();
        return text;
    }
};

TEST_F(ShowcaseBar, EachPuzzleShowcaseSaysItsOwnTask)
{
    const std::string welcome = Narrow(m_text->GetLocString(u"border_bar_welcome"));
    std::set<std::string> seen;
    for (const char* level : {"showcase_sliding", "showcase_slides", "showcase_drag", "showcase_mazes",
                              "showcase_turning", "showcase_rings", "showcase_tiles", "showcase_cells",
                              "showcase_grids", "showcase_pipes_clock", "showcase_blocks", "showcase_graphs",
                              "showcase_pointer_tools", "showcase_timed"}) {
        SCOPED_TRACE(level);
        const std::string task = Narrow(m_text->GetLocString(qxtest::Wide(std::string(level) + "_task").c_str()));
        const std::string shown = BarTextOf(level);
        EXPECT_EQ(shown, task);
        EXPECT_NE(shown, welcome);
        EXPECT_TRUE(seen.insert(shown).second) << "said by another showcase too: " << shown;
    }
}

TEST_F(ShowcaseBar, TheTaskAndTheCompletionStayOnTheBar)
{
    ASSERT_TRUE(OpenWithManager(u"showcase_sliding.dat"));
    CRefPtr<CGUIBlackBar3> bar = HudControl<CGUIBlackBar3>(u"blackbar_");
    ASSERT_TRUE(bar);
    const std::string task = Narrow(m_text->GetLocString(u"showcase_sliding_task"));
    const std::string solved = Narrow(m_text->GetLocString(u"showcase_solved"));
    // Well past the bar's own show time and its fade.
    auto stillShown = [&](const std::string& text) {
        for (int i = 0; i < 3 * static_cast<int>(bar->m_fShowTime / kStep); ++i)
            Turn();
        EXPECT_EQ(Narrow(bar->GetText()), text);
        EXPECT_EQ(bar->GetState(), CGUIBlackBar3::nState_Showing);
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_GT(bar->GetWorldAlpha(), 0.9f);
    };
    stillShown(task);

    CGLevelFrame* scene = Level()->PeekActiveFrame();
    ASSERT_NE(scene, nullptr);
    for (const char16_t* name : {u"fifteen_2x3_solved", u"fifteen_3x3_solved"}) {
        auto v = CRefPtr<CGBasicLogicVariable>::Adopt(scene->FindVariable(name));
        ASSERT_TRUE(v);
        v->SetValue(true);
    }
    ASSERT_TRUE(RunUntil([&] { return m_host.IsComplete(); }, "the level completes"));
    stillShown(solved);
    g_pPlayed = nullptr;
    m_host.Close();
}

// The other samples --level starts say what each asks, not the hidden-object
// welcome (none of them has a list of objects to find).
TEST_F(ShowcaseBar, EachOtherSampleLevelSaysWhatItAsks)
{
    const std::string welcome = Narrow(m_text->GetLocString(u"border_bar_welcome"));
    std::set<std::string> seen;
    for (const char* level : {"showcase_text", "showcase_scene", "showcase_media", "showcase_controls", "sample_level"}) {
        SCOPED_TRACE(level);
        const std::string task = Narrow(m_text->GetLocString(qxtest::Wide(std::string(level) + "_task").c_str()));
        const std::string shown = BarTextOf(level);
        EXPECT_EQ(shown, task);
        EXPECT_NE(shown, welcome);
        EXPECT_NE(shown, std::string(level) + "_task") << "no text for the task";
        EXPECT_TRUE(seen.insert(shown).second) << "said by another level too: " << shown;
    }
}

} // namespace
