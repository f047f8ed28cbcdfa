// The rolling cubes: the roll table, which cubes can roll from where, the win
// test, the skip, reset and the start, points counted from the rectangle's
// edges while the margins are shared on both sides, and its record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks_support.h"
#include "puzzles/tiles/rolling_cubes.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Cubes = Counting<CGGameRollingCubesLevelObject>;
using Faces = std::vector<int32_t>;

// A 300 x 300 board from (100, 100): 100-unit cells without margins.
CRefPtr<Cubes> CubesBoard()
{
    // The rectangle is set before InitGame so the cells come from a 300 x 300 board: with no
    // margins that is 100 units a cell, and cell (c, r) is centred at 150 + 100c, 150 + 100r.
    auto g = MakeCounting<CGGameRollingCubesLevelObject>();
    g->m_vPos = {100, 100, 4};
    g->m_rcGame.Set(0, 0, 300, 300, 0);
    g->InitGame();
    return g;
}

// Faces are listed row by row, so a cell's index is row * 3 + column.
Faces FacesOf(const CGGameRollingCubesLevelObject& g)
{
    Faces f;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            f.push_back(g.FaceAt(column, row));
    return f;
}

bool CubesClickCell(CGLevelObject& g, int32_t column, int32_t row)
{
    return g.OnMouseLBtnDown(150.0f + 100.0f * static_cast<float>(column), 150.0f + 100.0f * static_cast<float>(row), 1);
}

// Eight cubes showing face 5 surround the centre, which holds 6, the value the SetBoard cases
// below also put at the gap's cell.
const Faces kCubesStart = {5, 5, 5, 5, 6, 5, 5, 5, 5};

class RollingCubes : public TurningTest {};

// kRollFace[d][f] gives the face after a roll in direction d (0 up, 1 down, 2 right, 3 left).
// Opposite rolls undo each other, four rolls the same way come back round, and faces 2 and 3 stay
// put under up and down rolls while faces 0 and 1 stay put under right and left rolls.
TEST_F(RollingCubes, TheRollTableUndoesItselfAndKeepsTheSidesOnTheAxis)
{
    for (int32_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(kRollFace[1][kRollFace[0][f]], f);  // up, then down
        EXPECT_EQ(kRollFace[0][kRollFace[1][f]], f);
        EXPECT_EQ(kRollFace[3][kRollFace[2][f]], f);  // right, then left
        EXPECT_EQ(kRollFace[2][kRollFace[3][f]], f);
        // Four rolls one way come back round.
        EXPECT_EQ(kRollFace[0][kRollFace[0][kRollFace[0][kRollFace[0][f]]]], f);
        EXPECT_EQ(kRollFace[2][kRollFace[2][kRollFace[2][kRollFace[2][f]]]], f);
    }
    for (int32_t f : {2, 3}) {
        EXPECT_EQ(kRollFace[0][f], f);
        EXPECT_EQ(kRollFace[1][f], f);
    }
    for (int32_t f : {0, 1}) {
        EXPECT_EQ(kRollFace[2][f], f);
        EXPECT_EQ(kRollFace[3][f], f);
    }
}

// A cube beside the gap rolls into it: the centre then shows kRollFace[direction][5], and the gap
// moves to the clicked cell. Corners, and the gap cell itself, change nothing, yet every click
// still returns true.
TEST_F(RollingCubes, FromTheStartOnlyTheFourCubesBesideTheCentreRoll)
{
    const struct {
        int32_t column, row;
        bool rolls;
        int32_t face;  // shown in the centre afterwards
    } cases[] = {
        {1, 2, true, 0},  // rolled up from below: kRollFace[0][5]
        {1, 0, true, 1},  // rolled down from above
        {0, 1, true, 2},  // rolled right from the left
        {2, 1, true, 3},  // rolled left from the right
        {0, 0, false, 6}, {2, 2, false, 6}, {1, 1, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        auto g = CubesBoard();
        EXPECT_TRUE(CubesClickCell(*g, c.column, c.row));
        EXPECT_EQ(g->FaceAt(1, 1), c.face);
        if (c.rolls) {
            EXPECT_EQ(g->FaceAt(c.column, c.row), CGGameRollingCubesLevelObject::kGap);
            EXPECT_EQ(g->GetGapColumn(), c.column);
            EXPECT_EQ(g->GetGapRow(), c.row);
        } else {
            EXPECT_EQ(FacesOf(*g), kCubesStart);
        }
    }
    // Two away along a line does nothing either.
    auto g = CubesBoard();
    // After the first roll the gap sits at (1, 2), so (1, 0) is two cells away along the column
    // and does not roll.
    CubesClickCell(*g, 1, 2);
    CubesClickCell(*g, 1, 0);
    EXPECT_EQ(g->GetGapRow(), 2);
}

// Solving needs both the gap in the centre and 4 on every cube. In the second case the cube at the
// centre shows 0 and rolls up into the gap at (1, 0), which leaves the gap in the centre and that
// cube on 4.
TEST_F(RollingCubes, SolvedOnlyWithTheGapInTheCentreAndEveryCubeOnFour)
{
    const struct {
        const char* what;
        int32_t faces[9];
        int32_t gapColumn, gapRow, clickColumn, clickRow;
        bool solved;
    } cases[] = {
        {"every cube on 4 but the gap in a corner", {6, 3, 4, 4, 4, 4, 4, 4, 4}, 0, 0, 1, 0, false},
        {"the last cube rolls up out of the centre", {4, 6, 4, 4, 0, 4, 4, 4, 4}, 1, 0, 1, 1, true},
        {"a cube on 5 is left", {4, 6, 4, 4, 0, 4, 4, 4, 5}, 1, 0, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = CubesBoard();
        g->SetBoard(c.faces, c.gapColumn, c.gapRow);
        CubesClickCell(*g, c.clickColumn, c.clickRow);
        EXPECT_EQ(g->IsSolved(), c.solved);
        EXPECT_EQ(g->m_nSolvedSignals, c.solved ? 1 : 0);
    }
    auto g = CubesBoard();
    // The skip lays the solved board itself: 4 on every cube with the gap in the centre.
    g->SkipGame();
    EXPECT_EQ(FacesOf(*g), (Faces{4, 4, 4, 4, 6, 4, 4, 4, 4}));
    // Solved, clicks do nothing and "reset" neither; Reset lays the start and stays solved.
    CubesClickCell(*g, 1, 0);
    EXPECT_EQ(g->FaceAt(1, 0), 4);
    EXPECT_TRUE(SendWord(*g, u"reset"));
    EXPECT_EQ(g->FaceAt(1, 0), 4);
    g->Reset();
    EXPECT_EQ(FacesOf(*g), kCubesStart);
    EXPECT_TRUE(g->IsSolved());
}

TEST_F(RollingCubes, WordsAreExactAndTheResetWordLaysTheStart)
{
    // Words match case-sensitively: "RESET" and "Skip_Btn" are accepted but change nothing, so the
    // gap stays in row 2 and the puzzle stays unsolved, while "reset" lays the start and the skip
    // command solves.
    auto g = CubesBoard();
    CubesClickCell(*g, 1, 2);
    EXPECT_TRUE(SendWord(*g, u"RESET"));
    EXPECT_EQ(g->GetGapRow(), 2);
    EXPECT_TRUE(SendWord(*g, u"reset"));
    EXPECT_EQ(FacesOf(*g), kCubesStart);
    EXPECT_TRUE(SendWord(*g, u"Skip_Btn"));
    EXPECT_FALSE(g->IsSolved());
    EXPECT_TRUE(SendCommand(*g, EGCEC_Skip));
    EXPECT_TRUE(g->IsSolved());
}

TEST_F(RollingCubes, PointsCountFromTheEdgesWhileCellsAreDrawnBetweenHalfMargins)
{
    // Margins come off the board before it is split: (300 - 30) / 3 = 90 and (300 - 60) / 3 = 80.
    auto g = CubesBoard();
    g->m_fMarginH = 30;
    g->m_fMarginV = 60;
    g->UpdateCellSize();
    EXPECT_FLOAT_EQ(g->m_fCellSizeX, 90);
    EXPECT_FLOAT_EQ(g->m_fCellSizeY, 80);
    // 95 units in: drawn inside the first column (15..105), counted in the second.
    EXPECT_EQ(g->CellAt(195, 150), 1);
    EXPECT_EQ(g->CellAt(100, 100), 0);
    // The margin left over at the right and bottom is on no cell.
    EXPECT_EQ(g->CellAt(385, 150), -1);
    EXPECT_EQ(g->CellAt(150, 350), -1);
    EXPECT_EQ(g->CellAt(99, 150), -1);
}

class RollingCubesSound : public blockstest::BlocksSoundTest {};

// The move sound plays for a roll and for the skip. A click that rolls nothing plays neither
// sound, and the reset word plays only the reset sound. Silence stops playback between cases.
TEST_F(RollingCubesSound, RollsAndTheSkipPlayTheRollSoundAndTheResetItsOwn)
{
    const struct {
        const char* what;
        void (*act)(CGGameRollingCubesLevelObject&);
        bool roll, reset;
    } cases[] = {
        {"a roll", [](CGGameRollingCubesLevelObject& g) { CubesClickCell(g, 1, 0); }, true, false},
        {"a click that rolls nothing", [](CGGameRollingCubesLevelObject& g) { CubesClickCell(g, 0, 0); }, false, false},
        {"the skip", [](CGGameRollingCubesLevelObject& g) { g.SkipGame(); }, true, false},
        {"the reset word", [](CGGameRollingCubesLevelObject& g) { SendWord(g, u"reset"); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = CubesBoard();
        g->SetDevices(nullptr, m_mgr);
        g->m_strSndFilename.Assign(u"move.wav");
        g->m_strSndResetFilename.Assign(u"reset.wav");
        g->LoadSounds();
        c.act(*g);
        EXPECT_EQ(blockstest::Playing(g->MoveSound()), c.roll);
        EXPECT_EQ(blockstest::Playing(g->ResetSound()), c.reset);
        Silence();
    }
}

// ---- record

std::string CubesPart(int32_t version, int32_t columns = 3, int32_t solved = 0)
{
    std::string faces;
    for (int32_t f : {4, 6, 4, 4, 0, 4, 4, 4, 4})
        faces += I32(f);
    // After the rectangle come a 1 that matches m_blDrawRect, the solved word, the columns, 3
    // rows, margins 9 and 6, speed 2.5, two ints that match gap column 1 and row 0 given to
    // SetBoard, the nine faces, three zero ints, and the move and reset sound names.
    return I32(version) + Str(u"cubes") + Vec3(5, 6, 7) + Rect(0, 0, 90, 60, 0) + I32(1) + I32(solved) +
           I32(columns) + I32(3) + F32(9) + F32(6) + F32(2.5f) + I32(1) + I32(0) + faces + I32(0) + I32(0) + I32(0) +
           Str(u"roll") + Str(u"");
}

TEST_F(RollingCubes, TheRecordIsTheHandWrittenBytesAndAReadGameStartsAgain)
{
    const std::string base = BasePart(LOTID_GameRollingCubes, CGGameRollingCubesLevelObject::kFlags,
                                      CGGameRollingCubesLevelObject::kAvailableFlags);
    auto g = CRefPtr<CGGameRollingCubesLevelObject>::Adopt(new CGGameRollingCubesLevelObject());
    g->SetName(u"cubes");
    g->m_vPos = {5, 6, 7};
    g->m_rcGame.Set(0, 0, 90, 60, 0);
    g->m_blDrawRect = true;
    g->m_fMarginH = 9;
    g->m_fMarginV = 6;
    g->m_fSpeed = 2.5f;
    g->m_strSndFilename.Assign(u"roll");
    const int32_t faces[9] = {4, 6, 4, 4, 0, 4, 4, 4, 4};
    g->SetBoard(faces, 1, 0);
    EXPECT_EQ(WriteWhole(*g), base + CubesPart(1));
    const struct {
        int32_t version, columns, solved;
    } cases[] = {{1, 3, 0}, {4, 3, 1}, {1, 7, 0}, {1, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.columns);
        int64_t left = -1;
        auto read = ReadWhole(base + CubesPart(c.version, c.columns, c.solved), &left);
        auto* r = dynamic_cast<CGGameRollingCubesLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        // The stored board gives way to the start; solved stays as stored.
        EXPECT_EQ(FacesOf(*r), kCubesStart);
        EXPECT_EQ(r->IsSolved(), c.solved != 0);
        EXPECT_EQ(r->m_dwNumColumns, 3);
        // Cell sizes come from the rectangle less the margins: (90 - 9) / 3 = 27 and (60 - 6) / 3
        // = 18.
        EXPECT_FLOAT_EQ(r->m_fCellSizeX, 27);
        EXPECT_FLOAT_EQ(r->m_fCellSizeY, 18);
        // A solved game read back ignores clicks.
        r->OnMouseLBtnDown(5 + 40, 6 + 5, 1);
        EXPECT_EQ(r->GetGapRow(), c.solved ? 1 : 0);
    }
}

TEST_F(RollingCubes, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = BasePart(LOTID_GameRollingCubes, CGGameRollingCubesLevelObject::kFlags,
                                       CGGameRollingCubesLevelObject::kAvailableFlags) +
                              CubesPart(1);
    // A copy that fails to read is skipped. Any other must take clicks across the 90 x 60 board,
    // the reset word and the skip, and still write a non-empty record.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<CGGameRollingCubesLevelObject*>(read.Get());
        if (!g)
            continue;
        for (float x : {10.0f, 40.0f, 70.0f})
            for (float y : {10.0f, 30.0f, 60.0f})
                g->OnMouseLBtnDown(x, y, 1);
        SendWord(*g, u"reset");
        g->SkipGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
