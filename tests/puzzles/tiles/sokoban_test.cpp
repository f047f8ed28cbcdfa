// The box-pushing board: walks and pushes in the pointed direction, boxes
// that block against a wall or another box (with the blocked arrow), the win
// test when a move ends, the authoring cycle, the resize that wipes, skip and
// reset, and its record.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "blocks_support.h"
#include "objects/env_geometry.h"
#include "puzzles/kit/maze_moves.h"
#include "puzzles/tiles/sokoban.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Sokoban = Counting<CGSokobanPuzzleLevelObject>;
using SokobanGame = CGSokobanPuzzleLevelObject;

// 5 x 3 cells of 100 units from (100, 100), walking 1000 units a second:
//   row 0:  .  .  .  .  .      cells 0-4
//   row 1:  .  B  .  B  #      cells 5-9
//   row 2:  .  B  .  .  T      cells 10-14
constexpr int32_t kSokobanBoard[15] = {2, 2, 2, 2, 2, 2, 12, 2, 12, 1, 2, 12, 2, 2, 18};

CRefPtr<Sokoban> SokobanBoard(int32_t start)
{
    auto g = MakeCounting<SokobanGame>();
    g->m_vPos = {100, 100, 0};
    g->m_rcGame.Set(0, 0, 500, 300, 0);
    g->m_fSpeed = 1000;
    g->SetBoardSize(3, 5);
    g->m_arrCells.assign(std::begin(kSokobanBoard), std::end(kSokobanBoard));
    g->m_nStartPointID = start;
    g->InitGame();
    return g;
}

// Points half a cell from the figure in the direction.
void PointSokoban(SokobanGame& g, int32_t dir)
{
    const CGMazeStep* s = MazeStepOf(dir);
    ASSERT_NE(s, nullptr);
    g.OnMouseMove(100 + g.GetPlayer().x + 50.0f * static_cast<float>(s->dx),
                  100 + g.GetPlayer().y + 50.0f * static_cast<float>(s->dy), 0);
}

void SettleSokoban(SokobanGame& g, int32_t& stamp)
{
    for (int i = 0; i < 120 && g.IsMoving(); ++i)
        g.Update(++stamp, 1.0f / 60.0f);
}

void StepSokoban(SokobanGame& g, int32_t dir, int32_t& stamp)
{
    PointSokoban(g, dir);
    g.OnMouseLBtnDown(0, 0, 1);
    SettleSokoban(g, stamp);
}

std::vector<int32_t> SokobanBoxCells(const SokobanGame& g)
{
    std::vector<int32_t> boxes;
    for (size_t i = 0; i < g.m_arrCells.size(); ++i)
        if (g.m_arrCells[i] & SokobanGame::kCellBox)
            boxes.push_back(static_cast<int32_t>(i));
    return boxes;
}

class SokobanTest : public TurningTest {};

TEST_F(SokobanTest, WalksAndPushesFollowThePointedDirection)
{
    const struct {
        const char* what;
        int32_t start;
        std::vector<int32_t> dirs;
        int32_t cell;
        std::vector<int32_t> boxes;
        bool solved;
    } cases[] = {
        {"a walk onto floor", 0, {kMazeRight}, 1, {6, 8, 11}, false},
        {"the edge blocks", 0, {kMazeUp, kMazeLeft}, 0, {6, 8, 11}, false},
        {"a box against another box blocks", 1, {kMazeDown}, 1, {6, 8, 11}, false},
        {"a box against a wall blocks", 7, {kMazeRight}, 7, {6, 8, 11}, false},
        {"a box before floor is pushed", 7, {kMazeLeft}, 6, {5, 8, 11}, false},
        {"a wall blocks the figure", 4, {kMazeDown}, 4, {6, 8, 11}, false},
        {"the box pushed onto the target solves", 3, {kMazeDown, kMazeLeft, kMazeDown, kMazeRight}, 13, {6, 11, 14},
         true},
        {"solved, the board takes no more moves", 3, {kMazeDown, kMazeLeft, kMazeDown, kMazeRight, kMazeLeft}, 13,
         {6, 11, 14}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = SokobanBoard(c.start);
        int32_t stamp = 0;
        for (int32_t d : c.dirs)
            StepSokoban(*g, d, stamp);
        EXPECT_FALSE(g->IsMoving());
        EXPECT_EQ(g->GetCurCell(), c.cell);
        EXPECT_EQ(SokobanBoxCells(*g), c.boxes);
        EXPECT_EQ(g->IsSolved(), c.solved);
        EXPECT_EQ(g->m_nSolvedSignals, c.solved ? 1 : 0);
        EXPECT_EQ(g->GetMovingBoxCell(), -1);
        // The figure stands on the centre of its cell.
        EXPECT_FLOAT_EQ(g->GetPlayer().x, g->CellCentre(c.cell).x);
        EXPECT_FLOAT_EQ(g->GetPlayer().y, g->CellCentre(c.cell).y);
    }
}

TEST_F(SokobanTest, BlockedDirectionsShowTheBlockedArrowAndAMoveItsOwn)
{
    const struct {
        int32_t start;
        int32_t allowed;
    } cases[] = {
        {1, kMazeLeft | kMazeRight},            // down: a box against a box
        {7, kMazeUp | kMazeDown | kMazeLeft},   // right: a box against the wall
        {4, kMazeLeft},                         // down: the wall itself
        {13, kMazeUp | kMazeLeft | kMazeRight}, // up pushes the box at 8 onto 3
    };
    for (const auto& c : cases) {
        auto g = SokobanBoard(c.start);
        EXPECT_EQ(g->GetAllowedDirs(), c.allowed) << c.start;
    }
    auto g = SokobanBoard(7);
    EXPECT_EQ(g->ArrowRole(kMazeRight), SokobanGame::kGeomArrowsRight + SokobanGame::kArrowBlocked);
    EXPECT_EQ(g->ArrowRole(kMazeUp), SokobanGame::kGeomArrowsUp + SokobanGame::kArrowPossible);
    PointSokoban(*g, kMazeLeft);
    EXPECT_EQ(g->ArrowRole(kMazeLeft), SokobanGame::kGeomArrowsLeft + SokobanGame::kArrowPointed);
    g->OnMouseLBtnDown(0, 0, 1);
    ASSERT_TRUE(g->IsMoving());
    EXPECT_EQ(g->ArrowRole(kMazeLeft), SokobanGame::kGeomArrowsLeft + SokobanGame::kArrowPointedMoving);
    // While a move runs the pointer and clicks are ignored; the box slides with the figure.
    PointSokoban(*g, kMazeUp);
    EXPECT_EQ(g->GetPointedDir(), kMazeLeft);
    EXPECT_EQ(g->GetMovingBoxCell(), 5);
    g->Update(1, 0.05f);
    EXPECT_FLOAT_EQ(g->GetBoxPos().x, g->CellCentre(6).x - 50.0f);
    EXPECT_FLOAT_EQ(g->GetPlayer().x, g->CellCentre(7).x - 50.0f);
    // An exact diagonal goes to the vertical.
    auto h = SokobanBoard(12);
    h->OnMouseMove(100 + h->GetPlayer().x - 30, 100 + h->GetPlayer().y - 30, 0);
    EXPECT_EQ(h->GetPointedDir(), kMazeUp);
}

TEST_F(SokobanTest, TheWinTestRunsWhenAMoveEndsAndAPlainWalkCanEndIt)
{
    auto g = SokobanBoard(0);
    // The target covered by hand: nothing happens until a move ends.
    g->m_arrCells[14] = SokobanGame::kFilledTarget;
    int32_t stamp = 0;
    g->Update(++stamp, 0.1f);
    EXPECT_FALSE(g->IsSolved());
    StepSokoban(*g, kMazeRight, stamp);
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    // Solved: the pointer is no longer followed.
    PointSokoban(*g, kMazeDown);
    EXPECT_NE(g->GetPointedDir(), kMazeDown);
}

TEST_F(SokobanTest, ASpeedNotAboveZeroArrivesInTheFirstUpdate)
{
    for (float speed : {0.0f, -3.0f}) {
        auto g = SokobanBoard(7);
        g->m_fSpeed = speed;
        PointSokoban(*g, kMazeLeft);
        g->OnMouseLBtnDown(0, 0, 1);
        g->Update(1, 1.0f / 60.0f);
        EXPECT_FALSE(g->IsMoving());
        EXPECT_EQ(SokobanBoxCells(*g), (std::vector<int32_t>{5, 8, 11}));
        EXPECT_FLOAT_EQ(g->GetPlayer().x, g->CellCentre(6).x);
    }
}

TEST_F(SokobanTest, SkipResetAndTheWordsItTakes)
{
    const struct {
        const char* what;
        const char16_t* word;
        bool solvedFirst;
        std::vector<int32_t> boxes;
        bool solved;
    } cases[] = {
        {"reset lays the boxes out again", u"reset", false, {6, 8, 11}, false},
        {"reset when solved does nothing", u"reset", true, {14}, true},
        {"skip_btn fills every target", u"skip_btn", false, {14}, true},
        {"btn_skip is no skip", u"btn_skip", false, {5, 8, 11}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = SokobanBoard(7);
        int32_t stamp = 0;
        if (c.solvedFirst)
            g->SkipGame();
        StepSokoban(*g, kMazeLeft, stamp);
        EXPECT_TRUE(SendWord(*g, c.word));
        EXPECT_EQ(SokobanBoxCells(*g), c.boxes);
        EXPECT_EQ(g->IsSolved(), c.solved);
        if (c.solved) {
            EXPECT_EQ(g->GetCurCell(), 7);
        }
    }
    auto g = SokobanBoard(7);
    EXPECT_TRUE(SendCommand(*g, EGCEC_Skip));
    EXPECT_EQ(g->m_arrCells[14], SokobanGame::kFilledTarget);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    // The level's reset lays the boxes on their starts and stays solved.
    g->Reset();
    EXPECT_EQ(SokobanBoxCells(*g), (std::vector<int32_t>{6, 8, 11}));
    EXPECT_EQ(g->m_arrCells[14], SokobanGame::kEmptyTarget);
    EXPECT_TRUE(g->IsSolved());
}

TEST_F(SokobanTest, AuthoringClicksCycleACellAndTheStartNeverGetsABox)
{
    auto g = SokobanBoard(0);
    g->m_blEditMode = true;
    // Cell 9 (the wall at column 4, row 1) is at (550, 250) in the level.
    const int32_t values[] = {SokobanGame::kCellFloor, SokobanGame::kBoxOnStart, SokobanGame::kEmptyTarget, SokobanGame::kCellFloor, SokobanGame::kCellWall,
                              SokobanGame::kCellFloor};
    for (int32_t want : values) {
        g->OnMouseLBtnDown(550, 250, 1);
        EXPECT_EQ(g->m_arrCells[9], want);
    }
    // The target turned floor made cell 9 the start, where the figure now stands.
    EXPECT_EQ(g->m_nStartPointID, 9);
    EXPECT_EQ(g->GetCurCell(), 9);
    // Outside the board, or in play, no cell changes.
    const std::vector<int32_t> before = g->m_arrCells;
    g->OnMouseLBtnDown(50, 50, 1);
    g->m_blEditMode = false;
    g->OnMouseLBtnDown(550, 250, 1);
    EXPECT_EQ(g->m_arrCells, before);
    // Solved boards still take authoring clicks.
    g->SkipGame();
    g->m_blEditMode = true;
    g->OnMouseLBtnDown(150, 150, 1);
    EXPECT_EQ(g->m_arrCells[0], SokobanGame::kBoxOnStart);
}

TEST_F(SokobanTest, ANewSizeWipesTheBoardToWallsAndTheSameSizeKeepsIt)
{
    auto g = SokobanBoard(0);
    CEditParamValue v;
    v.SetInt(3);
    EXPECT_TRUE(g->SetParamValue(u"m_dwNumRows", v));
    EXPECT_EQ(g->m_arrCells, std::vector<int32_t>(std::begin(kSokobanBoard), std::end(kSokobanBoard)));
    v.SetInt(4);
    EXPECT_TRUE(g->SetParamValue(u"m_dwNumColumns", v));
    EXPECT_EQ(g->m_arrCells, std::vector<int32_t>(12, SokobanGame::kCellWall));
    EXPECT_FLOAT_EQ(g->m_fCellSizeX, 125);
    v.SetInt(5000);
    EXPECT_FALSE(g->SetParamValue(u"m_dwNumColumns", v));
    EXPECT_EQ(g->m_dwNumColumns, 4);
}

class SokobanSound : public blockstest::BlocksSoundTest {};

TEST_F(SokobanSound, AStepPlaysTheStepSoundABlockedClickNothingAndResetItsOwn)
{
    auto g = SokobanBoard(7);
    g->SetDevices(nullptr, m_mgr);
    g->m_strSndFilename.Assign(u"move.wav");
    g->m_strSndResetFilename.Assign(u"reset.wav");
    g->LoadSounds();
    ASSERT_TRUE(g->StepSound().Peek());
    PointSokoban(*g, kMazeRight);
    g->OnMouseLBtnDown(0, 0, 1);
    EXPECT_FALSE(blockstest::Playing(g->StepSound()));
    PointSokoban(*g, kMazeLeft);
    g->OnMouseLBtnDown(0, 0, 1);
    EXPECT_TRUE(blockstest::Playing(g->StepSound()));
    int32_t stamp = 0;
    SettleSokoban(*g, stamp);
    SendWord(*g, u"reset");
    EXPECT_TRUE(blockstest::Playing(g->ResetSound()));
    EXPECT_EQ(g->GetCurCell(), 7);
    Silence();
}

// ---- record

std::string SokobanOwnPart(int32_t version, int32_t solved, const std::string& geometry)
{
    return I32(version) + Str(u"boxes") + F32(5) + F32(6) + F32(7) + Rect(0, 0, 210, 100, 1) + I32(1) + I32(solved) +
           // two columns, one row, margins 10 and 0, start 0, speed 300
           I32(2) + I32(1) + F32(10) + F32(0) + I32(0) + F32(300) +
           // the figure's floor and a target
           I32(2) + I32(2) + I32(18) +
           // one geometry at (1, 2, 3)
           I32(1) + I32(1) + geometry + F32(1) + F32(2) + F32(3) +
           // no particle systems
           I32(0) + I32(0) + Str(u"step") + Str(u"");
}

TEST_F(SokobanTest, TheRecordIsTheHandWrittenBytesAndReadingLaysTheBoxesOut)
{
    auto g = CRefPtr<SokobanGame>::Adopt(new SokobanGame());
    g->SetName(u"boxes");
    g->m_vPos = {5, 6, 7};
    g->m_rcGame.Set(0, 0, 210, 100, 1);
    g->m_blDrawRect = true;
    g->m_fMarginH = 10;
    g->m_fSpeed = 300;
    g->SetBoardSize(1, 2);
    g->m_arrCells = {2, 18};
    auto square = Square(m_holder.Get(), 10);
    auto* e = new CGEnvGeometry();
    e->SetGeometry(square.Get());
    e->SetPos({1, 2, 3});
    g->m_arrGeometries.Adopt(e);
    g->m_strSndFilename.Assign(u"step");
    const std::string geometry = GeometryBytes(*square);
    const std::string base = BasePart(LOTID_SokobanPuzzle, SokobanGame::kFlags, SokobanGame::kAvailableFlags);
    EXPECT_EQ(WriteWhole(*g), base + SokobanOwnPart(1, 0, geometry));
    for (int32_t version : {1, 0, 6}) {
        int64_t left = -1;
        auto read = ReadWhole(base + SokobanOwnPart(version, 1, geometry), &left, m_holder.Get());
        auto* r = dynamic_cast<SokobanGame*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_TRUE(r->IsSolved());
        EXPECT_EQ(r->m_arrCells, (std::vector<int32_t>{2, 18}));
        ASSERT_EQ(r->m_arrGeometries.GetCount(), 1);
        EXPECT_NE(r->m_arrGeometries.GetAt(0)->GetGeometry(), nullptr);
        EXPECT_FLOAT_EQ(r->m_arrGeometries.GetAt(0)->GetPos().z, 3);
        // The cell size made from the rectangle less the margin, the figure on the start.
        EXPECT_FLOAT_EQ(r->m_fCellSizeX, 100);
        EXPECT_FLOAT_EQ(r->GetPlayer().x, 50);
        // A solved board ignores the pointer and clicks.
        r->OnMouseMove(200, 56, 0);
        r->OnMouseLBtnDown(200, 56, 1);
        EXPECT_FALSE(r->IsMoving());
        EXPECT_EQ(WriteWhole(*r), base + SokobanOwnPart(1, 1, geometry));
    }
}

TEST_F(SokobanTest, DamagedRecordsFailCleanlyOrGiveABoardThatPlaysAndSaves)
{
    auto square = Square(m_holder.Get(), 10);
    const std::string base = BasePart(LOTID_SokobanPuzzle, SokobanGame::kFlags, SokobanGame::kAvailableFlags);
    const std::string valid = base + SokobanOwnPart(1, 0, GeometryBytes(*square));
    // Every count of the board's own fields; the nested geometry's reader has its own sweep.
    qxtest::DamageLimits limits;
    limits.maxCuts = 160;
    limits.denseInts = base.size() + 100;
    limits.intPositions = 120;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes, nullptr, m_holder.Get());
        auto* g = dynamic_cast<SokobanGame*>(read.Get());
        if (!g)
            continue;
        int32_t stamp = 0;
        for (float x : {-1e30f, 1e30f, 150.0f}) {
            g->OnMouseMove(x, 50, 0);
            g->OnMouseLBtnDown(x, 50, 1);
            SettleSokoban(*g, stamp);
        }
        SendWord(*g, u"reset");
        g->m_blEditMode = true;
        g->m_blDrawRect = true;
        g->OnMouseLBtnDown(60, 60, 1);
        g->Draw(m_holder.Get());
        g->SkipGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
