// The lines the puzzle showcases show beside their puzzles: each rule that a
// puzzle's picture does not give stands next to that puzzle, and every line
// fits its box in each language the sample ships.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/text_string.h"
#include "platform/text_convert.h"
#include "render/img_font_r.h"
#include "support/puzzle_showcase.h"
#include "tools/sample_data/puzzle_showcase.h"

namespace {

using namespace QX20;

std::string LinesName(const char16_t* s) { return s ? qxplat::Utf16ToUtf8(s) : std::string("(unnamed)"); }

// The room kept clear on either side of a line's ink, in screen points.
constexpr float kLinesGap = 5.0f;

bool LinesCross(const CGRect& a, const CGRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class ShowcaseRuleLines : public qxtest::PuzzleShowcaseTest {};

// What a player cannot see from the puzzle itself: how the cubes roll, where
// the ring's tiles and the tower's rings are to end, what the frogs may do,
// what the mouse's arrows steer, the chain's, pipes' and path's rules, the
// jigsaw's turn, which home takes which block, and the rune sudoku's order.
TEST_F(ShowcaseRuleLines, EachRuleThePictureDoesNotGiveStandsBesideItsPuzzle)
{
    const struct {
        const char* level;
        GoalBeside line;
    } rules[] = {
        {"showcase_blocks", {u"blocks_cubes_rule", u"cubes", 130.0f}},
        {"showcase_slides", {u"slides_ring_rule", u"graph_ring", 60.0f}},
        {"showcase_slides", {u"slides_frogs_rule", u"frog_jump", 20.0f}},
        {"showcase_graphs", {u"graphs_tower_rule", u"hanoi_three", 40.0f}},
        {"showcase_mazes", {u"mazes_mouse_rule", u"mouse_hole", 160.0f}},
        {"showcase_cells", {u"cells_chain_rule", u"chain", 20.0f}},
        {"showcase_cells", {u"cells_pipes_rule", u"number_pipes", 150.0f}},
        {"showcase_grids", {u"grids_path_rule", u"path_fill", 20.0f}},
        {"showcase_grids", {u"grids_rune_rule", u"rune_sudoku", 40.0f}},
        {"showcase_drag", {u"drag_jigsaw_rule", u"jigsaw", 40.0f}},
        {"showcase_drag", {u"drag_anchored_rule", u"anchored", 20.0f}},
        {"showcase_pointer_tools", {u"pointer_construction_rule", u"construction", 40.0f}},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.level);
        ASSERT_TRUE(OpenShowcase(r.level));
        ExpectGoalsBeside({r.line});
        EXPECT_NE(std::u16string(m_texts->GetLocString(r.line.goal)), std::u16string(r.line.goal))
            << LinesName(r.line.goal) << " has no text";
    }
}

// The lines a puzzle showcase shows beside its puzzles, in each language the
// sample ships (a French line runs longer than its English one): each has
// its own text, every wrapped line is as wide as its box at most and breaks
// only at blanks, the box lies clear of the frame, and no two lines' ink
// runs into each other.
class ShowcaseLinesFit : public qxtest::PuzzleShowcaseTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        if (!HasFatalFailure())
            UseLanguage(GetParam());
    }
};

TEST_P(ShowcaseLinesFit, EveryLineBesideAPuzzleFitsItsBoxAndLiesClearOfTheFrame)
{
    int lines = 0;
    struct Ink {
        std::string name;
        CGRect rc;
    };
    for (const std::string& level : qxtest::SampleShowcaseLevels()) {
        ASSERT_TRUE(OpenShowcase(level.c_str())) << level;
        std::vector<Ink> inks;
        CGLevelFrame* scene = m_level->PeekActiveFrame();
        ASSERT_NE(scene, nullptr) << level;
        if (LinesName(scene->GetName()) != "Puzzles")
            continue;
        for (int i = 0; i < scene->GetChildCount(); ++i) {
            auto child = CRefPtr<CGLevelObject>::Adopt(scene->GetChild(i));
            auto* line = dynamic_cast<CGTextStringLevelObject*>(child.Get());
            if (!line)
                continue;
            const std::string name = level + ": " + LinesName(line->GetName());
            SCOPED_TRACE(name);
            const CGTextLayout& layout = line->GetLayout();
            CGImgFontR* font = line->PeekFont();
            ASSERT_NE(font, nullptr);
            ASSERT_GT(layout.GetLineCount(), 0) << "nothing shown";
            std::u16string joined;
            for (int k = 0; k < layout.GetLineCount(); ++k) {
                const std::u16string piece = layout.GetLine(k) ? layout.GetLine(k) : u"";
                EXPECT_LE(static_cast<float>(font->GetTextWidth(piece.c_str(), 0)), line->m_fTextWidth)
                    << "\"" << qxplat::Utf16ToUtf8(piece) << "\" runs out of its box";
                joined += (k ? u" " : u"") + piece;
            }
            const std::u16string text = m_texts->GetLocString(line->GetName());
            EXPECT_NE(text, std::u16string(line->GetName())) << "no text of its own";
            EXPECT_EQ(qxplat::Utf16ToUtf8(joined), qxplat::Utf16ToUtf8(text)) << "a word broken across lines";
            CGRect rc;
            ASSERT_TRUE(line->GetBoundingRect(rc, true));
            const char* over = sampledata::ShowcaseFrameOver(rc);
            EXPECT_EQ(over, nullptr) << "at " << rc.left << "," << rc.top << " - " << rc.right << "," << rc.bottom
                                     << " it lies under " << (over ? over : "");
            // Centred: the widest wrapped line about the box's middle, with
            // a blank's room on either side so that two lines never read as one.
            const float middle = (rc.left + rc.right) / 2.0f;
            const float half = static_cast<float>(layout.GetWidestLine()) / 2.0f + kLinesGap;
            const CGRect ink{middle - half, rc.top, middle + half, rc.bottom, rc.z};
            for (const Ink& other : inks)
                EXPECT_FALSE(LinesCross(ink, other.rc)) << "runs into " << other.name;
            // Nor over a button a player clicks beside the puzzles (an arrow,
            // the check); a puzzle's own rectangle may hold its lines.
            for (int k = 0; k < scene->GetChildCount(); ++k) {
                auto o = CRefPtr<CGLevelObject>::Adopt(scene->GetChild(k));
                CGRect orc;
                if (!o || dynamic_cast<CGTextStringLevelObject*>(o.Get()) ||
                    (o->m_nFlags & (kFlagVisible | kFlagEnable)) != (kFlagVisible | kFlagEnable) ||
                    (o->m_nAvailableFlags & kSolvedStateBits) == kSolvedStateBits || !o->GetBoundingRect(orc, true))
                    continue;
                EXPECT_FALSE(LinesCross(ink, orc)) << "runs over " << LinesName(o->GetName());
            }
            // Nor under a puzzle's solved sign, hidden until that puzzle is done.
            for (int k = 0; k < scene->GetChildCount(); ++k) {
                auto o = CRefPtr<CGLevelObject>::Adopt(scene->GetChild(k));
                CGRect orc;
                const std::string sign = o ? LinesName(o->GetName()) : std::string();
                if (sign.size() > 5 && sign.ends_with("_done") && o->GetBoundingRect(orc, true))
                    EXPECT_FALSE(LinesCross(ink, orc)) << "lies under the solved sign " << sign;
            }
            inks.push_back({name, ink});
            ++lines;
        }
    }
    EXPECT_GT(lines, 0);
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, ShowcaseLinesFit, ::testing::Values("English", "French"));

} // namespace
