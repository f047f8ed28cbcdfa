// The labyrinth: steps refused at the edge, into closed cells and once
// solved (each with the wrong sound), a step while sliding that starts again
// from the cell it was going to, the finish solving mid-slide, the editing
// clicks and the resize that wipes, and its record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edit_params.h"
#include "placement_support.h"
#include "puzzles/kit/maze_moves.h"
#include "puzzles/placement/labyrinth.h"
#include "support/damaged_input.h"
#include "tests/render/sound/sound_fixture.h"

using namespace QX20;
using namespace placementtest;

namespace {

using Maze = Counting<CGGameLabyrinthLevelObject>;

// 3 x 3 cells of 100 units centred on (400, 300), so the grid spans
// (250, 150) to (550, 450). Open cells (1):
//   1 1 0
//   0 1 0
//   0 1 1
// Start (0, 0), finish (2, 2).
CRefPtr<Maze> LabyrinthBoard()
{
    auto g = CRefPtr<Maze>::Adopt(new Maze());
    g->m_vPos = {400, 300, 2};
    g->m_fTileWidth = g->m_fTileHeight = 100;
    g->m_arrCells = {1, 1, 0, 0, 1, 0, 0, 1, 1};
    g->m_nFinishRow = g->m_nFinishCol = 2;
    // Reset runs last, once the cells and the finish are set, so every test starts with the token
    // on the start cell (0, 0), not solved and not sliding.
    g->Reset();
    return g;
}

// The result says whether the event was taken, not whether the token moved, so a refused step
// still returns true.
bool Send(CGLevelObject& o, const char16_t* word)
{
    auto e = Words(word);
    o.OnEvent(e.Get());
    return e->IsProcessed();
}

class Labyrinth : public PlacementTest {};

TEST_F(Labyrinth, WordsStepIntoOpenCellsAndTheFinishSolves)
{
    const struct {
        const char* what;
        std::vector<const char16_t*> words;
        int32_t row, col;
        bool lastMoved;
        bool solved;
    } cases[] = {
        {"left at the edge is refused", {u"left"}, 0, 0, false, false},
        {"up at the edge is refused", {u"up"}, 0, 0, false, false},
        {"down into a closed cell is refused", {u"down"}, 0, 0, false, false},
        {"right into an open cell moves", {u"right"}, 0, 1, true, false},
        {"the path to the finish solves", {u"right", u"down", u"down", u"right"}, 2, 2, true, true},
        {"solved, every step is refused", {u"right", u"down", u"down", u"right", u"left"}, 2, 2, false, true},
        {"words are exact", {u"Right", u"RIGHT"}, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = LabyrinthBoard();
        // Every case sends at least one word, so this start value is always overwritten and
        // `moved` reports only the last word's step.
        bool moved = true;
        for (const char16_t* w : c.words) {
            const int32_t r = g->GetTokenRow(), col = g->GetTokenCol();
            EXPECT_TRUE(Send(*g, w));
            moved = r != g->GetTokenRow() || col != g->GetTokenCol();
        }
        EXPECT_EQ(g->GetTokenRow(), c.row);
        EXPECT_EQ(g->GetTokenCol(), c.col);
        EXPECT_EQ(moved, c.lastMoved);
        EXPECT_EQ(g->IsSolved(), c.solved);
        // The solved case that sends one more word still expects one signal, so solving signals
        // once and a refused step afterwards adds none.
        EXPECT_EQ(g->m_nSolvedSignals, c.solved ? 1 : 0);
    }
}

TEST_F(Labyrinth, AStepWhileSlidingStartsAFullStepFromTheCellItWasGoingTo)
{
    auto g = LabyrinthBoard();
    Send(*g, u"right");
    // The offset points back to the cell the token left: from column 0 to column 1 it is -100 in
    // x, drawn over a half-second slide.
    EXPECT_FLOAT_EQ(g->GetSlideOffset().x, -100);
    EXPECT_FLOAT_EQ(g->GetSlideTimer(), 0.5f);
    g->Update(1, 0.2f);
    // 0.3 s of the first slide remain, but the new step starts from (0, 1) with a full 0.5 s timer
    // and an offset of one cell in y only.
    Send(*g, u"down");
    EXPECT_EQ(g->GetTokenRow(), 1);
    EXPECT_EQ(g->GetTokenCol(), 1);
    EXPECT_FLOAT_EQ(g->GetSlideOffset().x, 0);
    EXPECT_FLOAT_EQ(g->GetSlideOffset().y, -100);
    EXPECT_FLOAT_EQ(g->GetSlideTimer(), 0.5f);
    // The finish counts while the token still slides onto it.
    Send(*g, u"down");
    // From (1, 1) the path down, down, right ends on the finish (2, 2) while the last slide has
    // just begun.
    Send(*g, u"right");
    EXPECT_TRUE(g->IsSolved());
    EXPECT_GT(g->GetSlideTimer(), 0);
    // The first update under stamp 2 takes 0.25 s off the 0.5 s timer.
    g->Update(2, 0.25f);
    // A second update under the same stamp does not run the timer down again.
    g->Update(2, 0.25f);
    EXPECT_FLOAT_EQ(g->GetSlideTimer(), 0.25f);
    // The offset stays a whole cell while the timer runs and drops to zero only when the timer
    // runs out under stamp 3.
    EXPECT_FLOAT_EQ(g->GetSlideOffset().x, -100);
    g->Update(3, 0.25f);
    EXPECT_FLOAT_EQ(g->GetSlideOffset().x, 0);
}

TEST_F(Labyrinth, ResetPutsTheTokenOnTheStartAndKeepsTheFlags)
{
    auto g = LabyrinthBoard();
    // The skip word puts the token straight on the finish and sets all the solved state bits.
    EXPECT_TRUE(Send(*g, u"skip_btn"));
    EXPECT_EQ(g->GetTokenRow(), 2);
    EXPECT_EQ(g->GetTokenCol(), 2);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    // Reset clears the play (the token returns to the start, not solved) but leaves the solved
    // bits in m_nFlags.
    g->Reset();
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->GetTokenRow(), 0);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    // The skip command solves the board again, as the skip word does.
    auto c = Command(EGCEC_Skip);
    g->OnEvent(c.Get());
    EXPECT_TRUE(c->IsProcessed());
    EXPECT_TRUE(g->IsSolved());
    // Other words are taken and do nothing.
    auto h = LabyrinthBoard();
    // These words are reported as processed but neither moves nor solves anything.
    EXPECT_TRUE(Send(*h, u"reset"));
    EXPECT_TRUE(Send(*h, u"btn_skip"));
    EXPECT_FALSE(h->IsSolved());
}

TEST_F(Labyrinth, EditingClicksToggleTheCellUnderThePointAndAResizeWipes)
{
    const struct {
        const char* what;
        float x, y;
        int32_t cell;  // the one toggled, -1 for none
    } cases[] = {
        {"a cell's middle", 450, 250, 5},
        {"just left of the grid finds column 0", 220, 200, 0},
        {"just above it finds row 0", 350, 120, 1},
        {"right of the grid, the next row's first cell", 580, 200, 3},
        {"more than a cell left finds none", 140, 200, -1},
        {"past the last cell finds none", 500, 480, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = LabyrinthBoard();
        const std::vector<int32_t> before = g->m_arrCells;
        // Outside editing mode a click is not taken; the final comparison also shows it changed no
        // cell.
        EXPECT_FALSE(g->OnMouseLBtnDown(c.x, c.y, 1));
        g->m_blEditingMode = true;
        EXPECT_EQ(g->OnMouseLBtnDown(c.x, c.y, 1), c.cell >= 0);
        std::vector<int32_t> want = before;
        if (c.cell >= 0)
            want[static_cast<size_t>(c.cell)] = before[static_cast<size_t>(c.cell)] == 1 ? 0 : 1;
        EXPECT_EQ(g->m_arrCells, want);
    }
    auto g = LabyrinthBoard();
    g->m_arrCells[2] = 7;
    g->m_blEditingMode = true;
    // (540, 160) is row 0, col 2, so the 7 at index 2 is not 1 and becomes 1.
    g->OnMouseLBtnDown(540, 160, 1);
    EXPECT_EQ(g->m_arrCells[2], 1);
    CEditParamValue v;
    v.SetInt(4);
    // Four rows by three columns gives twelve cells, all closed.
    EXPECT_TRUE(g->SetParamValue(u"m_nRows", v));
    EXPECT_EQ(g->m_arrCells, std::vector<int32_t>(12, 0));
    v.SetInt(5000);
    // A column count of 5000 is refused and the old count is kept.
    EXPECT_FALSE(g->SetParamValue(u"m_nCols", v));
    EXPECT_EQ(g->m_nCols, 3);
}

class LabyrinthSound : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        RegisterEventKinds();
        RegisterPlacementPuzzles();
        Put("audio/wrong.wav", soundtest::Level(0.1));
    }
};

TEST_F(LabyrinthSound, ARefusedStepPlaysTheWrongSoundAndAMoveNone)
{
    // From the start, left is off the grid and down is a closed cell, so both are refused; right
    // moves to column 1. A token still in column 0 therefore marks a refused step.
    for (const char16_t* word : {u"left", u"right", u"down"}) {
        auto g = LabyrinthBoard();
        g->SetDevices(nullptr, m_mgr);
        g->m_strWrongSndFilename.Assign(u"wrong.wav");
        g->LoadSounds();
        ASSERT_TRUE(g->WrongSound().Peek());
        Send(*g, word);
        const bool refused = g->GetTokenCol() == 0;
        EXPECT_EQ(g->WrongSound().Peek()->IsPlaying(), refused);
        Render(2 * soundtest::kRate);
    }
}

// ---- record

std::string LabyrinthPart(int32_t version, int32_t cells)
{
    // The fields in order: version, name, position, texture, wrong sound, token width and height
    // (40, 30), tile width and height, rows and columns, token, start, finish, the solved byte and
    // the cell count.
    std::string s = I32(version) + Str(u"maze") + Vec3(400, 300, 2) + Str(u"token.png") + Str(u"wrong") + F32(40) +
                    F32(30) + F32(100) + F32(100) + I32(3) + I32(3) +
                    // token (0, 1), start (0, 0), finish (2, 2), not solved
                    I32(0) + I32(1) + I32(0) + I32(0) + I32(2) + I32(2) + Byte(0) + I32(cells);
    const int32_t open[9] = {1, 1, 0, 0, 1, 0, 0, 1, 1};
    // `cells` cannot exceed the nine entries of `open`.
    for (int32_t i = 0; i < cells; ++i)
        s += I32(open[i]);
    return s;
}

TEST_F(Labyrinth, TheRecordIsTheHandWrittenBytesAndASavedGameResumes)
{
    auto g = LabyrinthBoard();
    g->SetName(u"maze");
    g->m_strTexFilename.Assign(u"token.png");
    g->m_strWrongSndFilename.Assign(u"wrong");
    g->m_fFishkaWidth = 40;
    g->m_fFishkaHeight = 30;
    Send(*g, u"right");
    const std::string base =
        BasePart(LOTID_GameLabyrinth, CGGameLabyrinthLevelObject::kFlags, CGGameLabyrinthLevelObject::kAvailableFlags);
    // After the single "right" the writer gives version 1 with the token on (0, 1).
    EXPECT_EQ(WriteWhole(*g), base + LabyrinthPart(1, 9));
    for (int32_t version : {1, 3}) {
        int64_t left = -1;
        // Versions 1 and 3 read the same layout, and every byte is used.
        auto read = ReadHeld(base + LabyrinthPart(version, 9), &left);
        auto* r = dynamic_cast<CGGameLabyrinthLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r->GetTokenCol(), 1);
        EXPECT_EQ(r->m_arrCells, g->m_arrCells);
    }
    // A shorter list is kept; steps past it are refused.
    auto read = ReadHeld(base + LabyrinthPart(1, 2));
    auto* r = dynamic_cast<CGGameLabyrinthLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_arrCells.size(), 2u);
    EXPECT_EQ(WriteWhole(*r), base + LabyrinthPart(1, 2));
    // Down from (0, 0) goes to index 3, past the two stored cells, so the step is refused.
    Send(*r, u"down");
    EXPECT_EQ(r->GetTokenRow(), 0);
}

TEST_F(Labyrinth, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid =
        BasePart(LOTID_GameLabyrinth, CGGameLabyrinthLevelObject::kFlags, CGGameLabyrinthLevelObject::kAvailableFlags) +
        LabyrinthPart(1, 9);
    // Each damaged record either fails to read or must survive steps, editing clicks, draws in
    // both modes, an update and a skip, and still write something.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* g = dynamic_cast<CGGameLabyrinthLevelObject*>(read.Get());
        if (!g)
            continue;
        for (const char16_t* w : {u"left", u"right", u"up", u"down"})
            Send(*g, w);
        g->m_blEditingMode = true;
        g->OnMouseLBtnDown(400, 300, 1);
        // Coordinates far off the grid must find no cell rather than overflow the index.
        g->OnMouseLBtnDown(-1e30f, 1e30f, 1);
        g->Draw(m_holder.Get());
        g->m_blEditingMode = false;
        g->Draw(m_holder.Get());
        g->Update(1, 0.1f);
        g->SkipGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
