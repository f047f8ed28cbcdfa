// Every puzzle showcase the sample-data builder writes lies clear of the
// in-game frame that covers it in the game: a piece under the inventory
// strip, the sparks or the menu buttons can be neither seen nor clicked.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_convert.h"
#include "support/puzzle_showcase.h"
#include "tools/sample_data/puzzle_showcase.h"

namespace {

using namespace QX20;

class ShowcaseClearArea : public qxtest::PuzzleShowcaseTest {};

std::string ClearAreaName(const char16_t* s) { return s ? qxplat::Utf16ToUtf8(s) : std::string("(unnamed)"); }

TEST(ShowcaseFrameParts, ARectangleIsClearOnlyOnTheScreenAndOffEveryPart)
{
    const struct {
        CGRect rc;
        bool clear;
    } cases[] = {
        {{100, 200, 900, 560, 0}, true},   // the middle of the screen
        {{330, 48, 690, 120, 0}, true},    // below the menu buttons, between the lists
        {{0, 96, 200, 632, 0}, true},      // touching the task list and the bottom band
        {{100, 600, 300, 700, 0}, false},  // into the inventory strip
        {{850, 500, 950, 600, 0}, false},  // into the sparks
        {{400, 20, 500, 60, 0}, false},    // over the menu buttons
        {{900, 100, 1000, 200, 0}, false}, // over the hidden-object list
        {{-10, 200, 100, 300, 0}, false},  // off the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(sampledata::ShowcaseFrameOver(c.rc) == nullptr, c.clear)
            << c.rc.left << "," << c.rc.top << " - " << c.rc.right << "," << c.rc.bottom;
}

TEST_F(ShowcaseClearArea, EveryObjectOfEveryPuzzleShowcaseLiesClearOfTheFrame)
{
    std::vector<std::string> puzzleLevels;
    for (const std::string& level : qxtest::SampleShowcaseLevels()) {
        ASSERT_TRUE(OpenShowcase(level.c_str())) << level;
        CGLevelFrame* scene = m_level->PeekActiveFrame();
        ASSERT_NE(scene, nullptr) << level;
        if (ClearAreaName(scene->GetName()) != "Puzzles")
            continue;  // a scene-class showcase, shown without the frame
        puzzleLevels.push_back(level);
        for (int i = 0; i < scene->GetChildCount(); ++i) {
            auto child = CRefPtr<CGLevelObject>::Adopt(scene->GetChild(i));
            CGRect rc;
            if (!child || !child->GetBoundingRect(rc, true))
                continue;
            const char* over = sampledata::ShowcaseFrameOver(rc);
            EXPECT_EQ(over, nullptr) << level << ": " << ClearAreaName(child->GetName()) << " at " << rc.left << ","
                                     << rc.top << " - " << rc.right << "," << rc.bottom << " lies under "
                                     << (over ? over : "");
        }
    }
    EXPECT_NE(std::find(puzzleLevels.begin(), puzzleLevels.end(), "showcase_pointer_tools"), puzzleLevels.end());
    EXPECT_NE(std::find(puzzleLevels.begin(), puzzleLevels.end(), "showcase_mazes"), puzzleLevels.end());
}

// The other sample levels that --level starts under the same frame: each
// object lies clear of it too (a key under the strip takes no click).
TEST_F(ShowcaseClearArea, EveryObjectOfTheOtherSampleLevelsLiesClearOfTheFrame)
{
    for (const char* level : {"showcase_text", "showcase_scene", "showcase_media", "showcase_controls", "sample_level"}) {
        ASSERT_TRUE(OpenShowcase(level)) << level;
        CGLevelFrame* scene = m_level->PeekActiveFrame();
        ASSERT_NE(scene, nullptr) << level;
        int placed = 0;
        for (int i = 0; i < scene->GetChildCount(); ++i) {
            auto child = CRefPtr<CGLevelObject>::Adopt(scene->GetChild(i));
            CGRect rc;
            if (!child || !child->GetBoundingRect(rc, true) || rc.right <= rc.left || rc.bottom <= rc.top)
                continue;
            ++placed;
            const char* over = sampledata::ShowcaseFrameOver(rc);
            EXPECT_EQ(over, nullptr) << level << ": " << ClearAreaName(child->GetName()) << " at " << rc.left << ","
                                     << rc.top << " - " << rc.right << "," << rc.bottom << " lies under "
                                     << (over ? over : "");
        }
        EXPECT_GT(placed, 3) << level;
    }
}

} // namespace
