// The sliding marker maze: slides that stop at a border on either side of a
// wall or at the edge, blocked directions that do nothing, the end cell that
// counts only where a slide stops, the pointed direction with its vertical
// ties, the words it answers, one update per frame stamp, and its record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks_support.h"
#include "puzzles/kit/maze_moves.h"
#include "puzzles/tiles/orbox.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Orbox = Counting<CGOrboxPuzzleLevelObject>;

// One cell's borders for OrboxBoard; the cell is an index into the row-major list of 16.
struct Walls {
    int32_t cell;
    bool up, down, left, right;
};

// A 4 x 4 board of 100-unit cells from (100, 100), moving 1000 units a second.
// Cell 1 has a border on its right (the wall between 1 and 2 is on 1's side);
// cell 6 one on its left (the wall between 5 and 6 on 6's side).
CRefPtr<Orbox> OrboxBoard(int32_t start, int32_t end, const std::vector<Walls>& walls = {{1, false, false, false, true},
                                                                                    {6, false, false, true, false}})
{
    // Cell centres lie at 50 + 100 × column and 50 + 100 × row from m_vPos, so cell 5 stands at
    // (250, 250) in the level.
    auto g = MakeCounting<CGOrboxPuzzleLevelObject>();
    g->m_vPos = {100, 100, 0};
    g->m_rcGame.Set(0, 0, 400, 400, 0);
    // At 1000 units a second, a 1/60 s frame moves about 16.7 units, so crossing three cells takes
    // 18 frames.
    g->m_fSpeed = 1000;
    // All 16 elements exist before the walls and SetBoardSize. The size lays them out but never
    // adds or removes any, as the 8 x 8 resize below shows.
    for (int i = 0; i < 16; ++i)
        g->m_arrPuzzle.Adopt(new CGOrboxPuzzleElement());
    for (const Walls& w : walls) {
        CGOrboxPuzzleElement* e = g->m_arrPuzzle.GetAt(w.cell);
        e->m_blUp = w.up;
        e->m_blDown = w.down;
        e->m_blLeft = w.left;
        e->m_blRight = w.right;
    }
    g->SetBoardSize(4, 4);
    g->m_nStartPointID = start;
    g->m_nEndPointID = end;
    // InitGame puts the marker on the start cell, ready for a slide.
    g->InitGame();
    return g;
}

// Points half a cell from the marker in the direction.
void Point(CGLevelObject& o, int32_t dir)
{
    auto& g = dynamic_cast<CGOrboxPuzzleLevelObject&>(o);
    // The step of a direction is a unit dx and dy, scaled here to half a cell.
    const CGMazeStep* s = MazeStepOf(dir);
    ASSERT_NE(s, nullptr);
    // The marker is relative to the board, so the board's m_vPos (100, 100) is added.
    g.OnMouseMove(100 + g.GetMarker().x + 50.0f * static_cast<float>(s->dx),
                  100 + g.GetMarker().y + 50.0f * static_cast<float>(s->dy), 0);
}

// Frames of 1/60 s until the slide ends (a bounded number).
void OrboxSettle(CGOrboxPuzzleLevelObject& g, int32_t& stamp)
{
    // Stamps keep rising because an update under a repeated stamp is ignored. 120 frames is two
    // seconds at 1000 units a second, more than any slide on this board needs, and the bound keeps
    // a slide that never ends from hanging the test.
    for (int i = 0; i < 120 && g.IsMoving(); ++i)
        g.Update(++stamp, 1.0f / 60.0f);
}

// Points and clicks, then lets the slide run out.
void Slide(CGOrboxPuzzleLevelObject& g, int32_t dir, int32_t& stamp)
{
    Point(g, dir);
    // The click's own point does not matter; the direction comes from the last mouse move.
    g.OnMouseLBtnDown(0, 0, 1);
    OrboxSettle(g, stamp);
}

class OrboxTest : public TurningTest {};

TEST_F(OrboxTest, SlidesStopAtABorderOnEitherSideOfAWallAndAtTheEdge)
{
    // Borders sit on cell 1's right and cell 6's left. From 0 a right slide stops on 1 at 1's
    // border, and from 4 it stops on 5 since 6's border blocks entering. From 8 it runs 9, 10, 11
    // to the edge, passing end cell 10 without solving. From 15, up goes 11, 7, 3.
    const struct {
        const char* what;
        int32_t start;
        std::vector<int32_t> dirs;
        int32_t cell;
        bool solved;
    } cases[] = {
        {"the border on the leaving cell's side stops it", 0, {kMazeRight}, 1, false},
        {"the border on the entered cell's side stops it", 4, {kMazeRight}, 5, false},
        {"the edge stops it", 8, {kMazeRight}, 11, false},
        {"a direction blocked at once does nothing", 0, {kMazeUp}, 0, false},
        {"passing over the end cell does not solve", 8, {kMazeRight}, 11, false},
        {"stopping on it does", 15, {kMazeUp}, 3, true},
        {"down the first column to the edge, then along the bottom", 0, {kMazeDown, kMazeRight}, 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The end is cell 10, except in the case starting at 15, whose slide up stops on cell 3 at
        // the top edge.
        auto g = OrboxBoard(c.start, c.start == 15 ? 3 : 10);
        int32_t stamp = 0;
        for (int32_t d : c.dirs)
            Slide(*g, d, stamp);
        EXPECT_FALSE(g->IsMoving());
        EXPECT_EQ(g->GetCurCell(), c.cell);
        EXPECT_EQ(g->IsSolved(), c.solved);
        // A stop on the end signals once; passing over it signals nothing.
        EXPECT_EQ(g->m_nSolvedSignals, c.solved ? 1 : 0);
        // The marker stands on the cell it reached.
        const CGOrboxPuzzleElement* e = g->CellAt(c.cell);
        EXPECT_FLOAT_EQ(g->GetMarker().x, e->m_vCellPos.x);
        EXPECT_FLOAT_EQ(g->GetMarker().y, e->m_vCellPos.y);
    }
}

TEST_F(OrboxTest, TheOpenDirectionsFollowBordersAndMissingCells)
{
    // Open directions come from the edges and the two borders. Cell 2's left is shut by cell 1's
    // right border, and cell 5's right by cell 6's left one.
    const struct {
        int32_t cell;
        int32_t dirs;
    } cases[] = {
        {0, kMazeDown | kMazeRight},
        {1, kMazeDown | kMazeLeft},
        {2, kMazeDown | kMazeRight},
        {5, kMazeUp | kMazeDown | kMazeLeft},
        {6, kMazeUp | kMazeDown | kMazeRight},
        {15, kMazeUp | kMazeLeft},
    };
    for (const auto& c : cases) {
        auto g = OrboxBoard(c.cell, -1);
        // GetAllowedDirs reports the marker's cell, where InitGame put it on the start.
        EXPECT_EQ(g->GetAllowedDirs(), c.dirs) << c.cell;
    }
    // Cells past the list are no cells: they block, and a slide stops before them.
    auto g = OrboxBoard(0, -1);
    // Removed from the back, so each index is still in the list when it is removed, leaving 13
    // cells.
    for (int32_t cell : {15, 14, 13})
        g->m_arrPuzzle.RemoveAt(cell);
    // From 12 only up is open: 13 is gone, and the bottom and left edges close the rest.
    g->m_nStartPointID = 12;
    g->InitGame();
    EXPECT_EQ(g->GetAllowedDirs(), kMazeUp);
    // SlideMarker gives the stop cell for a start cell and a direction; from a missing cell it
    // returns that cell.
    EXPECT_EQ(g->SlideMarker(13, kMazeRight), 13);
    // From 9 going down, the next cell, 13, is gone, so the slide stops at once.
    EXPECT_EQ(g->SlideMarker(9, kMazeDown), 9);
    // 8 reaches 12, which is still in the list, and the bottom edge stops it.
    EXPECT_EQ(g->SlideMarker(8, kMazeDown), 12);
    // The board size changes nothing in the list.
    g->SetBoardSize(8, 8);
    // After an 8 x 8 size the list still holds 13 elements.
    EXPECT_EQ(g->m_arrPuzzle.GetCount(), 13);
}

TEST_F(OrboxTest, StartingOnTheEndCellNeedsAWayAwayAndBack)
{
    // Start and end are both cell 8; being there at the start does not count as solved.
    auto g = OrboxBoard(8, 8);
    int32_t stamp = 0;
    EXPECT_FALSE(g->IsSolved());
    Slide(*g, kMazeRight, stamp);
    EXPECT_EQ(g->GetCurCell(), 11);
    EXPECT_FALSE(g->IsSolved());
    // Going left from 11 runs 10, 9, 8 to the left edge and stops on the end.
    Slide(*g, kMazeLeft, stamp);
    EXPECT_EQ(g->GetCurCell(), 8);
    EXPECT_TRUE(g->IsSolved());
    // Solved: clicks do nothing.
    Point(*g, kMazeRight);
    // The click is still taken (true) but starts no slide.
    EXPECT_TRUE(g->OnMouseLBtnDown(0, 0, 1));
    EXPECT_FALSE(g->IsMoving());
}

TEST_F(OrboxTest, ThePointedDirectionTakesTheLongerAxisAndTiesGoVertical)
{
    // The pointed direction takes the axis with the larger offset from the marker. Equal sizes,
    // (0, 0) included, go vertical: down when dy is not negative. So (10, -10) is up and (10, 9)
    // is right.
    const struct {
        float dx, dy;
        int32_t dir;
    } cases[] = {
        {10, 0, kMazeRight}, {-10, 0, kMazeLeft}, {0, 10, kMazeDown}, {0, -10, kMazeUp}, {10, 10, kMazeDown},
        {-10, -10, kMazeUp}, {10, -10, kMazeUp},  {-10, 10, kMazeDown}, {0, 0, kMazeDown}, {10, 9, kMazeRight},
    };
    auto g = OrboxBoard(5, -1);
    // No direction is pointed before the first mouse move.
    EXPECT_EQ(g->GetPointedDir(), 0);
    for (const auto& c : cases) {
        // The marker of cell 5 stands at (250, 250) in the level.
        g->OnMouseMove(250 + c.dx, 250 + c.dy, 0);
        EXPECT_EQ(g->GetPointedDir(), c.dir) << c.dx << ", " << c.dy;
    }
}

TEST_F(OrboxTest, ResetAndSkipWords)
{
    const struct {
        const char* what;
        const char16_t* word;
        bool sliding;
        bool solvedFirst;
        int32_t cell;
        bool solved;
    } cases[] = {
        {"reset during a slide does nothing", u"reset", true, false, 11, false},
        {"reset when solved does nothing", u"reset", false, true, 10, true},
        {"reset otherwise starts again", u"reset", false, false, 8, false},
        {"btn_skip is no skip", u"btn_skip", false, false, 11, false},
        {"RESET is not reset", u"RESET", false, false, 11, false},
        {"skip_btn puts the marker on the end", u"skip_btn", false, false, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // From 8 with end 10, a right push runs to 11, past the end.
        auto g = OrboxBoard(8, 10);
        int32_t stamp = 0;
        // A skip first solves with the marker on 10, so the click and the reset word that follow
        // are ignored.
        if (c.solvedFirst)
            g->SkipGame();
        Point(*g, kMazeRight);
        g->OnMouseLBtnDown(0, 0, 1);
        // Without settling, the word arrives mid-slide and a reset is ignored; the slide still
        // ends on 11.
        if (!c.sliding)
            OrboxSettle(*g, stamp);
        // Every word is reported as taken, the unrecognised ones too, and the words match only in
        // their exact case.
        EXPECT_TRUE(SendWord(*g, c.word));
        OrboxSettle(*g, stamp);
        EXPECT_EQ(g->GetCurCell(), c.cell);
        EXPECT_EQ(g->IsSolved(), c.solved);
    }
    auto g = OrboxBoard(8, 10);
    // The skip command solves like skip_btn and sets every kSolvedStateBits bit.
    EXPECT_TRUE(SendCommand(*g, EGCEC_Skip));
    EXPECT_TRUE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
}

TEST_F(OrboxTest, TwoUpdatesUnderOneStampMoveTheMarkerOnce)
{
    auto g = OrboxBoard(8, -1);
    Point(*g, kMazeRight);
    g->OnMouseLBtnDown(0, 0, 1);
    ASSERT_TRUE(g->IsMoving());
    // 1000 units a second × 0.05 s = 50 units per counted update.
    const float x0 = g->GetMarker().x;
    g->Update(1, 0.05f);
    // This is the same stamp 1, so the update is dropped.
    g->Update(1, 0.05f);
    EXPECT_FLOAT_EQ(g->GetMarker().x, x0 + 50.0f);
    // A new stamp moves another 50 units, 100 in all.
    g->Update(2, 0.05f);
    EXPECT_FLOAT_EQ(g->GetMarker().x, x0 + 100.0f);
}

TEST_F(OrboxTest, ASpeedNotAboveZeroArrivesInTheFirstUpdate)
{
    // With a speed of 0 or less, the first update ends the slide on its stop cell, 11, which is
    // the end here, so the maze solves.
    for (float speed : {0.0f, -5.0f}) {
        auto g = OrboxBoard(8, 11);
        g->m_fSpeed = speed;
        Point(*g, kMazeRight);
        g->OnMouseLBtnDown(0, 0, 1);
        g->Update(1, 1.0f / 60.0f);
        EXPECT_FALSE(g->IsMoving());
        EXPECT_EQ(g->GetCurCell(), 11);
        EXPECT_TRUE(g->IsSolved());
    }
}

TEST_F(OrboxTest, SettingABorderFlagSetsItsBit)
{
    auto* e = new CGOrboxPuzzleElement();
    auto hold = CRefPtr<CGOrboxPuzzleElement>::Adopt(e);
    CEditParamValue on;
    on.SetBool(true);
    CEditParamValue off;
    off.SetBool(false);
    // Setting a border flag by name also sets its direction bit in m_dwBorders, and clearing one
    // clears only that bit.
    EXPECT_TRUE(e->SetParamValue(u"m_blUp", on));
    EXPECT_TRUE(e->SetParamValue(u"m_blRight", on));
    EXPECT_EQ(e->m_dwBorders, kMazeUp | kMazeRight);
    EXPECT_TRUE(e->SetParamValue(u"m_blUp", off));
    EXPECT_EQ(e->m_dwBorders, kMazeRight);
}

class OrboxSound : public blockstest::BlocksSoundTest {};

// SlideSound gives a plain pointer that is null without devices, so the check handles null.
bool OrboxPlaying(const CGBassSound* s) { return s && s->IsPlaying(); }

TEST_F(OrboxSound, ASlidePlaysTheLoopUntilItEndsAndABlockedClickPlaysNothing)
{
    // From cell 0, up is shut by the edge and down runs to 12.
    auto g = OrboxBoard(0, -1);
    g->SetDevices(nullptr, m_mgr);
    g->m_strSndFilename.Assign(u"move.wav");
    g->m_strSndResetFilename.Assign(u"reset.wav");
    g->LoadSounds();
    ASSERT_TRUE(g->SlideSound());
    Point(*g, kMazeUp);
    g->OnMouseLBtnDown(0, 0, 1);
    // A blocked click starts no slide and plays nothing.
    EXPECT_FALSE(OrboxPlaying(g->SlideSound()));
    EXPECT_FALSE(g->IsMoving());
    Point(*g, kMazeDown);
    g->OnMouseLBtnDown(0, 0, 1);
    // The slide loop plays while the marker moves and stops when the slide ends.
    EXPECT_TRUE(OrboxPlaying(g->SlideSound()));
    int32_t stamp = 0;
    OrboxSettle(*g, stamp);
    EXPECT_FALSE(OrboxPlaying(g->SlideSound()));
    // Reset plays its own sound and puts the marker back from 12 onto the start cell 0.
    SendWord(*g, u"reset");
    EXPECT_TRUE(blockstest::Playing(g->ResetSound()));
    EXPECT_EQ(g->GetCurCell(), 0);
    Silence();
}

TEST_F(OrboxSound, TheSlideSoundLoopsAndTheResetSoundDoesNot)
{
    auto g = OrboxBoard(0, -1);
    g->m_strSndFilename.Assign(u"move.wav");
    g->m_strSndResetFilename.Assign(u"reset.wav");
    // The devices alone make both sounds, as a record's read hands them over.
    g->SetDevices(nullptr, m_mgr);
    ASSERT_TRUE(g->SlideSound());
    ASSERT_TRUE(g->ResetSound().Peek());
    EXPECT_NE(g->SlideSound()->GetPlayFlags() & SndPlay_Loop, 0u);
    EXPECT_EQ(g->ResetSound().Peek()->GetPlayFlags() & SndPlay_Loop, 0u);
    // Null devices release both sounds.
    g->SetDevices(nullptr, nullptr);
    EXPECT_FALSE(g->SlideSound());
    EXPECT_FALSE(g->ResetSound().Peek());
}

// ---- record

std::string OrboxPart(int32_t version, int32_t solved)
{
    // The solved argument is written where the record keeps the solved state, so reading with 1
    // gives a solved maze.
    return I32(version) + Str(u"maze") + F32(5) + F32(6) + F32(7) + Rect(0, 0, 210, 100, 1) + I32(1) + I32(solved) +
           I32(2) + I32(1) + F32(10) + F32(0) +
           // arrow colours: inactive, active
           F32(1) + F32(0.5f) + F32(0.25f) + F32(1) + F32(0) + F32(1) + F32(0) + F32(0.5f) +
           // start 0, end 1, speed 300
           I32(0) + I32(1) + F32(300) +
           // two cells: the first with a right border
           I32(2) + I32(0) + I32(0) + I32(0) + I32(1) + I32(8) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) +
           // no geometries, no particle systems
           I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + Str(u"slide") + Str(u"");
}

TEST_F(OrboxTest, TheRecordIsTheHandWrittenBytesAndReadingPutsTheMarkerOnTheStart)
{
    auto g = CRefPtr<CGOrboxPuzzleLevelObject>::Adopt(new CGOrboxPuzzleLevelObject());
    g->SetName(u"maze");
    g->m_vPos = {5, 6, 7};
    g->m_rcGame.Set(0, 0, 210, 100, 1);
    g->m_blDrawRect = true;
    g->m_fMarginH = 10;
    g->m_vColorArrowInactive = {1, 0.5f, 0.25f, 1};
    g->m_vColorArrowActive = {0, 1, 0, 0.5f};
    g->m_nEndPointID = 1;
    g->m_fSpeed = 300;
    auto* e = new CGOrboxPuzzleElement();
    e->m_blRight = true;
    g->m_arrPuzzle.Adopt(e);
    g->m_arrPuzzle.Adopt(new CGOrboxPuzzleElement());
    // One row of two cells, laid out from the rect and margin set above.
    g->SetBoardSize(1, 2);
    g->m_strSndFilename.Assign(u"slide");
    const std::string base = BasePart(LOTID_OrboxPuzzle, CGOrboxPuzzleLevelObject::kFlags,
                                      CGOrboxPuzzleLevelObject::kAvailableFlags);
    // An unsolved maze writes 0 in the solved field, and writing gives version 1.
    EXPECT_EQ(WriteWhole(*g), base + OrboxPart(1, 0));
    // Records of version 1 and 4 read alike.
    for (int32_t version : {1, 4}) {
        int64_t left = -1;
        auto read = ReadWhole(base + OrboxPart(version, 1), &left);
        auto* r = dynamic_cast<CGOrboxPuzzleLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        // Solved from the record, the marker on the start cell, the layout made.
        EXPECT_TRUE(r->IsSolved());
        EXPECT_EQ(r->GetCurCell(), 0);
        EXPECT_FLOAT_EQ(r->m_fCellSizeX, 100);
        EXPECT_FLOAT_EQ(r->m_fCellSizeY, 100);
        // The marker stands at the centre of cell 0, half a 100-unit cell from the board's left.
        EXPECT_FLOAT_EQ(r->GetMarker().x, 50);
        EXPECT_EQ(r->m_arrPuzzle.GetAt(0)->m_dwBorders, kMazeRight);
        // A solved maze ignores clicks.
        r->OnMouseMove(500, 56, 0);
        r->OnMouseLBtnDown(0, 0, 1);
        EXPECT_FALSE(r->IsMoving());
    }
}

TEST_F(OrboxTest, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = BasePart(LOTID_OrboxPuzzle, CGOrboxPuzzleLevelObject::kFlags,
                                       CGOrboxPuzzleLevelObject::kAvailableFlags) +
                              OrboxPart(1, 0);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<CGOrboxPuzzleLevelObject*>(read.Get());
        if (!g)
            continue;
        int32_t stamp = 0;
        // Points far left, far right and at x 0, clicking each time, so slides start in whatever
        // directions the damaged layout allows.
        for (float x : {-1e30f, 1e30f, 0.0f}) {
            g->OnMouseMove(x, 50, 0);
            g->OnMouseLBtnDown(0, 0, 1);
            OrboxSettle(*g, stamp);
        }
        SendWord(*g, u"reset");
        // Drawing uses the fixture's holder.
        g->Draw(m_holder.Get());
        g->SkipGame();
        // Any object that is read still writes a non-empty record.
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
