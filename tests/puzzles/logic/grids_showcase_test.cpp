// The grids and sudokus showcase played as a player plays it: the four
// puzzles are drawn, then solved with the mouse through the level (points
// from each puzzle's own layout, the rune check through its button), with a
// save and a reload in the middle, and the level completes; each puzzle's
// tick shows once it is solved. The 4 x 4 sudoku starts from the same givens
// whatever the seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "puzzles/logic/fill_rect.h"
#include "puzzles/logic/jpn_matrix_bw.h"
#include "puzzles/logic/rune_sudoku.h"
#include "puzzles/logic/sudoku4x4.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

class GridsShowcase : public qxtest::PuzzleShowcaseTest {
protected:
    void SetUp() override
    {
        PuzzleShowcaseTest::SetUp();
        ASSERT_TRUE(OpenShowcase("showcase_grids"));
    }
    CGGameJpnMtrxBWLevelObject* Matrix() const { return FindAs<CGGameJpnMtrxBWLevelObject>(u"bw_matrix"); }
    CGGameFillRectLevelObject* Path() const { return FindAs<CGGameFillRectLevelObject>(u"path_fill"); }
    CGGameSudoku4x4LevelObject* Four() const { return FindAs<CGGameSudoku4x4LevelObject>(u"sudoku4x4"); }
    CGGameSudokuLevelObject* Runes() const { return FindAs<CGGameSudokuLevelObject>(u"rune_sudoku"); }

    void ClickAt(float x, float y)
    {
        Click(x, y);
        Tick(1);
    }
    void ClickMatrix(int32_t row, int32_t column)
    {
        const CGGameJpnMtrxBWLevelObject* m = Matrix();
        const CGVector2 c = m->PlaceCentre(row, column);
        ClickAt(m->m_vPos.x + c.x, m->m_vPos.y + c.y);
    }
    void ClickPath(int32_t row, int32_t column)
    {
        const CGGameFillRectLevelObject* f = Path();
        const CGVector2 c = f->CellCentre(row, column);
        ClickAt(f->m_vPos.x + c.x, f->m_vPos.y + c.y);
    }
    // Each free cell of the 4 x 4 gets its layout digit through the dialog.
    void FillFour()
    {
        for (int32_t cell = 0; cell < CGGameSudoku4x4LevelObject::kCells; ++cell) {
            const CGGameSudoku4x4LevelObject* s = Four();
            const int32_t v = s->m_arrGameFields[cell];
            if (v > CGGameSudoku4x4LevelObject::kGiven)
                continue;
            const CGRect rc = s->GetCellRect(cell);
            const float x = s->m_vPos.x + (rc.left + rc.right) / 2.0f, y = s->m_vPos.y + (rc.top + rc.bottom) / 2.0f;
            ClickAt(x, y);
            ASSERT_TRUE(Four()->IsDialogOpen()) << cell;
            Tick(20);  // the dialog zooms open
            const CGRect& tile = Four()->m_dialog.m_arrDialogRects[v - 1];
            ClickAt(x + (tile.left + tile.right) / 2.0f, y + (tile.top + tile.bottom) / 2.0f);
            EXPECT_EQ(Four()->PlayField(cell), v) << cell;
        }
    }
    // What the green tick beside a puzzle draws (none while it is hidden).
    int GridsTickPixels(const char16_t* puzzle) { return PixelsDrawnBy((std::u16string(puzzle) + u"_done").c_str()); }

    void ClickRuneSlot(int32_t area, int32_t row, int32_t column)
    {
        const CGGameSudokuLevelObject* s = Runes();
        const CGVector2 c = s->SlotCentre(area, row, column);
        ClickAt(s->m_vPos.x + c.x, s->m_vPos.y + c.y);
    }
};

} // namespace

TEST_F(GridsShowcase, EveryPuzzleStartsUnsolvedAndDrawsInItsBounds)
{
    ASSERT_NE(Matrix(), nullptr);
    ASSERT_NE(Path(), nullptr);
    ASSERT_NE(Four(), nullptr);
    ASSERT_NE(Runes(), nullptr);
    EXPECT_FALSE(Matrix()->IsSolved());
    EXPECT_TRUE(Path()->GetPath().empty());
    EXPECT_FALSE(Four()->IsSolved());
    EXPECT_FALSE(Runes()->IsBoardRight());
    Tick(5);
    for (const char16_t* name : {u"bw_matrix", u"path_fill", u"sudoku4x4", u"rune_sudoku"}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(name[0]) << static_cast<int>(name[1]));
        EXPECT_GT(PixelsDrawnBy(name), 1000);
    }
}

TEST_F(GridsShowcase, TheRunePalettesAndTheCheckButtonAreNamed)
{
    ExpectGoalsBeside({{u"grids_rune_palette", u"rune_sudoku", 0.0f},
                       {u"grids_mark_palette", u"rune_sudoku", 0.0f},
                       {u"grids_rune_check", u"rune_check", 12.0f}});
    // The two palettes' names differ, each nearer its own palette.
    const CGGameSudokuLevelObject* s = Runes();
    ASSERT_NE(s, nullptr);
    auto centreY = [&](const char16_t* name) {
        CGRect rc;
        return Find(name) && Find(name)->GetBoundingRect(rc, true) ? (rc.top + rc.bottom) / 2 : -1.0f;
    };
    const float runes = s->m_vPos.y + (s->m_rcRunesRect.top + s->m_rcRunesRect.bottom) / 2;
    const float marks = s->m_vPos.y + (s->m_rcMarkersRect.top + s->m_rcMarkersRect.bottom) / 2;
    EXPECT_LT(std::abs(centreY(u"grids_rune_palette") - runes), std::abs(centreY(u"grids_rune_palette") - marks));
    EXPECT_LT(std::abs(centreY(u"grids_mark_palette") - marks), std::abs(centreY(u"grids_mark_palette") - runes));
    EXPECT_NE(std::u16string(m_texts->GetLocString(u"grids_rune_palette")),
              std::u16string(m_texts->GetLocString(u"grids_mark_palette")));
    // The check button is not a tick on a blue or green ground, as the solved sign is.
    auto button = Find(u"rune_check");
    ASSERT_TRUE(button);
    CGRect rc;
    ASSERT_TRUE(button->GetBoundingRect(rc, true));
    DrawFrame();
    int cold = 0;
    for (int y = static_cast<int>(rc.top) + 4; y < static_cast<int>(rc.bottom) - 4; ++y)
        for (int x = static_cast<int>(rc.left) + 4; x < static_cast<int>(rc.right) - 4; ++x) {
            const uint32_t c = BackPixel(x, y);
            const int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            cold += (b > r + 40 || g > r + 40) ? 1 : 0;
        }
    EXPECT_EQ(cold, 0) << "the button's ground is blue or green";
}

TEST_F(GridsShowcase, SolvingAllFourWithTheMouseCompletesTheLevelAcrossASaveAndReload)
{
    for (auto [row, column] : {std::pair{0, 0}, {0, 2}, {1, 1}})
        ClickMatrix(row, column);
    ClickPath(0, 0);
    ClickPath(0, 1);  // runs on to (0, 2)
    EXPECT_EQ(Path()->GetPath().size(), 2u);
    // The rune sudoku: select (4, 4) and place its rune; mark (8, 8) first.
    ClickRuneSlot(CGGameSudokuLevelObject::kAreaBoard, 4, 4);
    ClickRuneSlot(CGGameSudokuLevelObject::kAreaRunes, 2, 2);  // rune 8
    ClickRuneSlot(CGGameSudokuLevelObject::kAreaBoard, 8, 8);
    ClickRuneSlot(CGGameSudokuLevelObject::kAreaMarkers, 0, 1);
    EXPECT_EQ(Runes()->Cell(8, 8).m_arrMarks.size(), 1u);

    // A saved game resumes every board where it was.
    ASSERT_TRUE(SaveAndReload());
    EXPECT_EQ(Path()->GetPath().size(), 2u);
    EXPECT_EQ(Runes()->Cell(4, 4).m_nRune, 8);
    int32_t now = 0, truth = 0;
    ASSERT_TRUE(Matrix()->GetEntry(1, 1, now, truth));
    EXPECT_EQ(now, 1);

    Tick(2);
    for (const char16_t* name : {u"bw_matrix", u"path_fill", u"sudoku4x4", u"rune_sudoku"})
        EXPECT_EQ(GridsTickPixels(name), 0) << "a tick shown before its puzzle is solved";
    ClickMatrix(2, 0);
    EXPECT_TRUE(Matrix()->IsSolved());
    Tick(2);
    EXPECT_GT(GridsTickPixels(u"bw_matrix"), 300);
    EXPECT_EQ(GridsTickPixels(u"path_fill"), 0);
    ClickPath(1, 2);
    ClickPath(2, 1);
    ClickPath(1, 0);
    EXPECT_TRUE(Path()->IsSolved());
    FillFour();
    EXPECT_TRUE(Four()->IsSolved());
    Tick(10);
    EXPECT_FALSE(IsComplete());  // the runes are not checked yet

    // The selection is not saved: (8, 8) is chosen again.
    ClickRuneSlot(CGGameSudokuLevelObject::kAreaBoard, 8, 8);
    ClickRuneSlot(CGGameSudokuLevelObject::kAreaRunes, 2, 1);  // rune 7
    EXPECT_EQ(Runes()->Cell(8, 8).m_nRune, 7);
    EXPECT_FALSE(Runes()->IsSolved());
    ClickAt(260.0f, 560.0f);  // the check button
    Tick(5);
    EXPECT_TRUE(Runes()->IsSolved());
    Tick(60);
    EXPECT_EQ(CompletedCount(), 1);
    for (const char16_t* name : {u"bw_matrix", u"path_fill", u"sudoku4x4", u"rune_sudoku"})
        EXPECT_GT(GridsTickPixels(name), 300);
}

TEST_F(GridsShowcase, TheFourByFourStartsFromTheSameGivensWhateverTheSeed)
{
    std::vector<int32_t> first;
    for (int32_t cell = 0; cell < CGGameSudoku4x4LevelObject::kCells; ++cell)
        first.push_back(Four()->PlayField(cell));
    // Its givens, no more: the player has cells to fill.
    const auto shown = std::count_if(first.begin(), first.end(), [](int32_t v) { return v != 0; });
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, CGGameSudoku4x4LevelObject::kCells);
    for (uint32_t seed : {7u, 4242u}) {
        ASSERT_TRUE(OpenShowcase("showcase_grids", seed));
        for (int32_t cell = 0; cell < CGGameSudoku4x4LevelObject::kCells; ++cell)
            EXPECT_EQ(Four()->PlayField(cell), first[static_cast<size_t>(cell)])
                << "seed " << seed << ", cell " << cell;
    }
}
