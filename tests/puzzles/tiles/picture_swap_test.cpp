// The picture-swap puzzle: selections and swaps as a player makes them, the
// half-second slide, the shuffle, the commands, the editor table, and its
// record against golden bytes written by hand, older versions and damaged
// copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "puzzles/tiles/picture_swap.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "support/damaged_input.h"
#include "blocks_support.h"
#include "support/whole_records.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

using Tiles = std::vector<int32_t>;
using SwapGame = CGGameSimple15LevelObject;

// Tests a swap puzzle on a grid of cells, driven as a player drives it. SwapBoard builds a board,
// SetBoard presets the tiles, and clicks go through OnMouseLBtnDown at the cell centres that
// SwapCellX and SwapCellY compute. Each test then reads the tiles, the selection, the misplaced
// count, the slide state and the flags back through getters. CountingSwap counts each
// OnFlagsChanged call that sets a solved bit, so tests can check that solving signals once and at
// the right click. The record tests build the expected bytes field by field in SwapPart for
// versions 1 to 5 and compare them with WriteWhole and ReadWhole, including damaged copies.
class CountingSwap : public SwapGame {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        // A call counts when it sets any of kSolvedStateBits, not only all of them. The base
        // handler still runs afterwards, so the puzzle's own reaction to the change is kept.
        if (set & kSolvedStateBits)
            ++m_nSolvedSignals;
        SwapGame::OnFlagsChanged(set, cleared);
    }
    // The number of flag changes that set a solved bit. The tests expect 0 or 1.
    int m_nSolvedSignals = 0;
};

// A 3 x 3 board of 100-unit cells at the origin.
template <class T = SwapGame>
CRefPtr<T> SwapBoard(int32_t rows = 3, int32_t cols = 3)
{
    auto g = CRefPtr<T>::Adopt(new T());
    g->m_vPos = {0, 0, 5};
    // The rect is cols*100 wide and rows*100 high from the origin. Because m_vPos has zero x and
    // y, clicks in board coordinates need no offset.
    g->m_rcGame.Set(0, 0, 100.0f * static_cast<float>(cols), 100.0f * static_cast<float>(rows), 1);
    g->m_nRows = rows;
    g->m_nCols = cols;
    return g;
}

// Cells are numbered row by row. On three columns, cell 5 is column 2, row 1, so its centre is
// (250, 150).
float SwapCellX(int32_t cell, int32_t cols = 3) { return 100.0f * static_cast<float>(cell % cols) + 50.0f; }
float SwapCellY(int32_t cell, int32_t cols = 3) { return 100.0f * static_cast<float>(cell / cols) + 50.0f; }

// Clicks the cell's centre using the default three columns. It returns whether the puzzle took the
// click.
bool SwapClick(SwapGame& g, int32_t cell) { return g.OnMouseLBtnDown(SwapCellX(cell), SwapCellY(cell), 1); }

// Gives null when the object read back is not the swap puzzle. The damaged-record test relies on
// that to skip failed reads.
SwapGame* AsSwap(const CRefPtr<CGLevelObject>& o) { return dynamic_cast<SwapGame*>(o.Get()); }

// This fixture supplies the m_mgr used to load sounds and the Silence call used between cases.
class PictureSwap : public blockstest::BlocksSoundTest {};

// ---- clicks

TEST_F(PictureSwap, ClicksSelectSwapAndKeepTheCountAsAPlayerSeesThem)
{
    // Cells 0 and 1 hold each other's tiles, so do 2 and 5, and 7 and 8.
    const Tiles start = {1, 0, 5, 3, 4, 2, 6, 8, 7};
    // Every case starts from the same board: six misplaced tiles and no selection. Case "a home
    // tile with a stranger" is an example. Cell 3 holds its own tile 3 and is swapped with cell 2,
    // which holds tile 5. Tile 3 becomes misplaced and tile 5 is still misplaced, so the count
    // goes from 6 to 7.
    const struct {
        const char* name;
        std::vector<int32_t> clicks;
        Tiles tiles;
        int32_t selected, misplaced;
        bool selectPlays, movePlays;
        int signals;
    } cases[] = {
        {"one click selects", {4}, start, 4, 6, true, false, 0},
        {"the selected cell again does nothing", {4, 4}, start, 4, 6, true, false, 0},
        {"each other's homes are worth -2", {0, 1}, {0, 1, 5, 3, 4, 2, 6, 8, 7}, -1, 4, true, true, 0},
        {"a home tile with a stranger is worth +1", {3, 2}, {1, 0, 3, 5, 4, 2, 6, 8, 7}, -1, 7, true, true, 0},
        {"two strangers are worth 0", {0, 2}, {5, 0, 1, 3, 4, 2, 6, 8, 7}, -1, 6, true, true, 0},
        {"the last swap signals at its click", {0, 1, 2, 5, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1, 0, true, true, 1},
        {"clicks after solving are not taken", {0, 1, 2, 5, 7, 8, 3, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1, 0, true,
         true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = SwapBoard<CountingSwap>();
        // Puts the solved bits among the available flags so that solving can raise them and
        // CountingSwap can see it.
        g->m_nAvailableFlags |= kSolvedStateBits;
        g->SetDevices(nullptr, m_mgr);
        g->m_strSelectSndFilename.Assign(u"reset.wav");
        g->m_strMoveSndFilename.Assign(u"move.wav");
        // Both sounds must load; otherwise a false Playing check could not tell a silent sound
        // from one that never loaded.
        ASSERT_TRUE(g->LoadSounds());
        // The arguments are the tiles, the selected cell (-1 for none) and a misplaced count. In
        // every SetBoard call here, that count matches the tiles given.
        g->SetBoard(start, -1, 6);
        for (int32_t cell : c.clicks)
            SwapClick(*g, cell);
        EXPECT_EQ(g->GetTiles(), c.tiles);
        EXPECT_EQ(g->GetSelectedCell(), c.selected);
        EXPECT_EQ(g->GetMisplacedCount(), c.misplaced);
        EXPECT_EQ(blockstest::Playing(g->SelectSound()), c.selectPlays);
        EXPECT_EQ(blockstest::Playing(g->MoveSound()), c.movePlays);
        EXPECT_EQ(g->m_nSolvedSignals, c.signals);
        // The flags hold every solved bit exactly in the cases that counted a signal.
        EXPECT_EQ((g->m_nFlags & kSolvedStateBits) == kSolvedStateBits, c.signals > 0);
        // The UI stays active for as long as any tile is misplaced.
        EXPECT_EQ(g->IsUIActive(), c.misplaced != 0);
        // Stops the sounds so that the next case's Playing checks start from silence.
        Silence();
    }
}

TEST_F(PictureSwap, ASwapSlidesForHalfASecondAndTheSolvedFlagsComeFirst)
{
    auto g = SwapBoard<CountingSwap>();
    g->m_nAvailableFlags |= kSolvedStateBits;
    g->SetBoard({0, 1, 2, 3, 4, 5, 8, 7, 6}, -1, 2);
    EXPECT_TRUE(SwapClick(*g, 8));
    EXPECT_TRUE(SwapClick(*g, 6));
    // Solved while the slide of the last swap still runs.
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    // The first clicked cell is A and the second is B. The delta runs from A to B: cell 8 at x 250
    // to cell 6 at x 50 gives (-200, 0).
    EXPECT_EQ(g->GetSwapCellA(), 8);
    EXPECT_EQ(g->GetSwapCellB(), 6);
    EXPECT_FLOAT_EQ(g->GetSwapDelta().x, -200.0f);
    EXPECT_FLOAT_EQ(g->GetSwapDelta().y, 0.0f);
    // A slide starts at half a second.
    EXPECT_FLOAT_EQ(g->GetSwapTime(), 0.5f);
    g->Update(1, 0.25f);
    g->Update(1, 0.25f);  // the same frame again runs nothing
    EXPECT_FLOAT_EQ(g->GetSwapTime(), 0.25f);
    EXPECT_EQ(g->GetSwapCellA(), 8);
    // A new frame number runs the remaining quarter second. At zero the slide ends, the cells go
    // back to -1 and the delta is cleared.
    g->Update(2, 0.25f);
    EXPECT_FLOAT_EQ(g->GetSwapTime(), 0.0f);
    EXPECT_EQ(g->GetSwapCellA(), -1);
    EXPECT_EQ(g->GetSwapCellB(), -1);
    EXPECT_FLOAT_EQ(g->GetSwapDelta().x, 0.0f);
}

TEST_F(PictureSwap, ClicksOffTheCellsAndHoversOverTheSelectionAreNotTaken)
{
    auto g = SwapBoard();
    g->SetBoard({1, 0, 2, 3, 4, 5, 6, 7, 8}, -1, 2);
    EXPECT_FALSE(g->OnMouseLBtnDown(300, 50, 1));  // the right edge
    EXPECT_FALSE(g->OnMouseLBtnDown(50, 300, 1));  // the bottom edge
    EXPECT_EQ(g->GetSelectedCell(), -1);
    // Hovering works before any selection exists.
    g->OnMouseMove(SwapCellX(4), SwapCellY(4), 0);
    EXPECT_EQ(g->GetHoverCell(), 4);
    EXPECT_TRUE(SwapClick(*g, 4));
    g->OnMouseMove(SwapCellX(4), SwapCellY(4), 0);
    EXPECT_EQ(g->GetHoverCell(), 4);  // over the selected cell the hover stays
    g->OnMouseMove(SwapCellX(2), SwapCellY(2), 0);
    EXPECT_EQ(g->GetHoverCell(), 2);
    // Leaving clears the hover, and the puzzle reports the leave as taken.
    EXPECT_TRUE(g->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(g->GetHoverCell(), -1);
    // A list shorter than the board refuses the swap.
    g->SetBoard({1, 0}, 0, 2);
    // Cell 5 lies beyond the two-tile list. The click is still taken, but the tiles and the count
    // are left as they were.
    EXPECT_TRUE(SwapClick(*g, 5));
    EXPECT_EQ(g->GetTiles(), (Tiles{1, 0}));
    EXPECT_EQ(g->GetMisplacedCount(), 2);
}

// ---- shuffle

TEST_F(PictureSwap, SeededShufflesCountTheirStrangersAndSolveInAtMostNMinusOneSwaps)
{
    for (uint32_t seed : {1u, 2u, 7u, 99u, 12345u}) {
        SCOPED_TRACE(seed);
        // A fixed seed makes each shuffle the same board on every run.
        SeedRandom(seed);
        auto g = SwapBoard<CountingSwap>();
        g->m_nAvailableFlags |= kSolvedStateBits;
        g->Reset();
        Tiles sorted = g->GetTiles();
        std::sort(sorted.begin(), sorted.end());
        Tiles all(9);
        std::iota(all.begin(), all.end(), 0);
        // The shuffle must be a permutation of 0..8, with no tile lost or doubled.
        ASSERT_EQ(sorted, all);
        int32_t strangers = 0;
        for (int32_t i = 0; i < 9; ++i)
            strangers += g->TileAt(i) != i ? 1 : 0;
        EXPECT_EQ(g->GetMisplacedCount(), strangers);
        // Each swap that brings the tile home to the first stranger cell
        // solves it within eight swaps.
        int swaps = 0;
        // Cells are settled in order. Each pass clicks the cell that holds tile number cell, then
        // cell itself, which brings that tile home without disturbing earlier cells. By the time
        // the loop reaches cell 8, its tile is already home, so there are at most eight swaps.
        for (int32_t cell = 0; cell < 9; ++cell) {
            if (g->TileAt(cell) == cell)
                continue;
            const auto& tiles = g->GetTiles();
            // The search always finds the tile, because the tiles were just checked to be a
            // permutation.
            const auto at = static_cast<int32_t>(std::find(tiles.begin(), tiles.end(), cell) - tiles.begin());
            ASSERT_TRUE(SwapClick(*g, at));
            ASSERT_TRUE(SwapClick(*g, cell));
            ++swaps;
        }
        EXPECT_LE(swaps, 8);
        EXPECT_EQ(g->GetMisplacedCount(), 0);
        // A shuffle that happens to come out solved needs no swap and gives no signal.
        EXPECT_EQ(g->m_nSolvedSignals, strangers > 0 ? 1 : 0);
    }
}

TEST_F(PictureSwap, AnEmptyBoardIsInertAndASkipShowsThePicture)
{
    auto empty = SwapBoard<CountingSwap>(0, 0);
    empty->m_nAvailableFlags |= kSolvedStateBits;
    // On a 0 x 0 board, shuffling and skipping leave the tile list empty and raise no signal.
    empty->Shuffle();
    empty->SkipGame();
    EXPECT_TRUE(empty->GetTiles().empty());
    EXPECT_EQ(empty->m_nSolvedSignals, 0);

    auto g = SwapBoard<CountingSwap>();
    g->m_nAvailableFlags |= kSolvedStateBits;
    g->SetBoard({1, 0, 2, 3, 4, 5, 6, 7, 8}, 3, 2);
    // The skip puts every tile home, drops the selection of cell 3, signals once and ends the UI.
    g->SkipGame();
    EXPECT_EQ(g->GetTiles(), (Tiles{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(g->GetSelectedCell(), -1);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_FALSE(g->IsUIActive());
    // A shuffle plays again without taking the flags back.
    SeedRandom(3);
    g->Shuffle();
    EXPECT_GT(g->GetMisplacedCount(), 0);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    // Leaves the generator seeded with 1 instead of partway through seed 3's sequence.
    SeedRandom(1);
}

// ---- commands

TEST_F(PictureSwap, OnlyCommand13AndExactSkipBtnSkipButEveryCommandIsTaken)
{
    // Only the command EGCEC_Skip and the exact word skip_btn skip the game. Another command id,
    // the word reset and the empty string do not skip, but they are still marked processed.
    const struct {
        bool isString;
        int32_t command;
        const char16_t* text;
        bool skips;
    } cases[] = {
        {false, EGCEC_Skip, nullptr, true}, {false, EGCEC_LevelComplete, nullptr, false},
        {true, 0, u"skip_btn", true},       {true, 0, u"reset", false},
        {true, 0, u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto g = SwapBoard<CountingSwap>();
        g->m_nAvailableFlags |= kSolvedStateBits;
        g->SetBoard({1, 0, 2, 3, 4, 5, 6, 7, 8}, -1, 2);
        CRefPtr<CGLevelEvent> e;
        if (c.isString) {
            // Each event is made through CreateLevelEvent of the kind asked for, so the cast to
            // that kind matches.
            auto* s = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
            s->m_strCmdID.Assign(c.text);
            e = CRefPtr<CGLevelEvent>::Adopt(s);
        } else {
            auto* cmd = static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent));
            cmd->m_nCmdID = c.command;
            e = CRefPtr<CGLevelEvent>::Adopt(cmd);
        }
        ASSERT_TRUE(e);
        g->OnEvent(e.Get());
        // Every event is marked processed, whether or not it skipped.
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(g->m_nSolvedSignals, c.skips ? 1 : 0);
    }
}

// ---- editor table

TEST_F(PictureSwap, TheEditorTableFollowsTheCommonEntries)
{
    auto g = SwapBoard();
    EXPECT_EQ(g->GetClassID(), 1033);
    // The 36 entries common to all level objects come first. The puzzle's 17 rows follow, from its
    // group begin to its group end.
    EXPECT_EQ(g->GetParamCount(), 36 + 17);
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } rows[] = {
        {u"GameSimple15 Level Object", nEPT_GroupBegin, u"GameSimple15 Level Object"},
        {u"m_vPos", nEPT_Vector3, u"Position"},
        {u"m_rcGame", nEPT_Rect, u"Game Rect"},
        {u"m_strStateTexFilename", nEPT_FileName, u"State Texture"},
        {u"m_strOverTexFilename", nEPT_FileName, u"Over Texture"},
        {u"m_strSelectTexFilename", nEPT_FileName, u"Select Texture"},
        {u"m_nRows", nEPT_Int, u"Rows Count"},
        {u"m_nCols", nEPT_Int, u"Columns Count"},
        {u"m_nTexRows", nEPT_Int, u"Tex Rows Count"},
        {u"m_nTexCols", nEPT_Int, u"Tex Columns Count"},
        {u"m_fTileWidth", nEPT_Float, u"Tile Width"},
        {u"m_fTileHeight", nEPT_Float, u"Tile Height"},
        {u"m_strSelectSndFilename", nEPT_FileName, u"SelectSndFilename"},
        {u"m_strMoveSndFilename", nEPT_FileName, u"MoveSndFilename"},
        {u"m_btnReset", nEPT_Button, u"Init"},
        {u"m_btnSkip", nEPT_Button, u"Skip"},
        {u"__GameSimple15 Level Object", nEPT_GroupEnd, u"GameSimple15 Level Object"},
    };
    // Names are checked by index from 36 on; types and captions are looked up by name.
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(g->GetParamName(36 + i)), rows[i].name);
        EXPECT_EQ(g->GetParamType(rows[i].name), rows[i].type);
        EXPECT_EQ(std::u16string(g->GetParamCaption(rows[i].name)), rows[i].caption);
    }
    auto fresh = CRefPtr<SwapGame>::Adopt(new SwapGame());
    EXPECT_EQ(fresh->m_nFlags, 0x60000006u);
    EXPECT_EQ(fresh->m_nAvailableFlags, 0x7B0000C7u);
    EXPECT_EQ(std::u16string(fresh->GetName()), u"simple15_");
    fresh->Clear();
    // Clear changes the available flags while m_nFlags is not checked again.
    EXPECT_EQ(fresh->m_nAvailableFlags, 0x7B000006u);
    CEditParamValue v;
    v.SetInt(4);
    ASSERT_TRUE(g->SetParamValue(u"m_nRows", v));
    // Changing the rows to 4 on three columns gives a new board of 4 * 3 = 12 tiles.
    EXPECT_EQ(g->GetTiles().size(), 12u);  // the new size is shuffled at once
    v.SetInt(5000);
    // A column count of 5000 is refused, and the board keeps its three columns.
    EXPECT_FALSE(g->SetParamValue(u"m_nCols", v));
    EXPECT_EQ(g->m_nCols, 3);
}

// ---- record

std::string SwapBasePart()
{
    // The bytes shared by every level object, with this class's id and its default flags.
    return qxtest::BasePart(LOTID_GameSimple15, SwapGame::kFlags, SwapGame::kAvailableFlags);
}

// A 2 x 3 board mid-slide with cell 1 selected, field by field.
std::string SwapPart(int32_t version)
{
    // Every version has the version, name, position, rect, three texture names, rows and columns.
    // Each later version adds fields to that.
    std::string s = I32(version) + Str(u"ps") + Vec3(10, 20, 30) + qxtest::Rect(0, 0, 300, 200, 2) + Str(u"a.png") +
                    Str(u"b.png") + Str(u"c.png") + I32(2) + I32(3);
    // Version 2 adds the texture rows and columns.
    if (version >= 2)
        s += I32(3) + I32(4);
    s += F32(64) + F32(48);
    // Version 4 adds the tile count and the six tiles {0, 2, 1, 3, 5, 4}. They come before the
    // version-3 fields in the byte order.
    if (version >= 4)
        s += I32(6) + I32(0) + I32(2) + I32(1) + I32(3) + I32(5) + I32(4);
    // Version 3 adds the selection 1, the misplaced count 4, the slide time 0.25, the delta (100,
    // 0) and the slide cells 4 and 5. The delta is cell 4 at x 150 to cell 5 at x 250.
    if (version >= 3)
        s += I32(1) + I32(4) + F32(0.25f) + F32(100) + F32(0) + I32(4) + I32(5);
    // Version 5 adds the select and move sound names.
    if (version >= 5)
        s += Str(u"pick") + Str(u"swap");
    return s;
}

CRefPtr<SwapGame> SwapRecordedBoard()
{
    // Builds by play the same state that SwapPart(5) writes down.
    auto g = CRefPtr<SwapGame>::Adopt(new SwapGame());
    g->SetName(u"ps");
    g->m_vPos = {10, 20, 30};
    g->m_rcGame.Set(0, 0, 300, 200, 2);
    g->m_strStateTexFilename.Assign(u"a.png");
    g->m_strOverTexFilename.Assign(u"b.png");
    g->m_strSelectTexFilename.Assign(u"c.png");
    g->m_nRows = 2;
    g->m_nCols = 3;
    g->m_nTexRows = 3;
    g->m_nTexCols = 4;
    g->m_fTileWidth = 64;
    g->m_fTileHeight = 48;
    g->m_strSelectSndFilename.Assign(u"pick");
    g->m_strMoveSndFilename.Assign(u"swap");
    // Cells 1 and 2 hold each other's tiles, so the board starts with two misplaced.
    g->SetBoard({0, 2, 1, 3, 4, 5}, -1, 2);
    // The last swap: cell 4 with cell 5, a quarter second ago.
    g->OnMouseLBtnDown(10 + 150, 20 + 150, 1);
    // Clicks are offset by m_vPos. Swapping the two home tiles 4 and 5 raises the count from 2 to
    // 4.
    g->OnMouseLBtnDown(10 + 250, 20 + 150, 1);
    // One quarter second of the half-second slide runs, leaving 0.25.
    g->Update(1, 0.25f);
    // The last click, on cell 1 at (160, 70), gives the recorded selection.
    g->OnMouseLBtnDown(10 + 150, 20 + 50, 1);
    return g;
}

TEST_F(PictureSwap, TheRecordIsTheHandWrittenBytesBothWays)
{
    const std::string golden = SwapBasePart() + SwapPart(5);
    // Writing the board built by play must give the golden bytes exactly.
    EXPECT_EQ(qxtest::WriteWhole(*SwapRecordedBoard()), golden);
    int64_t left = -1;
    auto read = qxtest::ReadWhole(golden, &left);
    auto* g = AsSwap(read);
    ASSERT_NE(g, nullptr);
    // The read is expected to consume every byte of the golden record.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(g->m_nTexCols, 4);
    EXPECT_EQ(g->GetTiles(), (Tiles{0, 2, 1, 3, 5, 4}));
    EXPECT_EQ(g->GetSelectedCell(), 1);
    EXPECT_EQ(g->GetMisplacedCount(), 4);
    EXPECT_FLOAT_EQ(g->GetSwapTime(), 0.25f);
    EXPECT_EQ(g->GetSwapCellA(), 4);
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(qxtest::WriteWhole(*g), golden);
    // The saved game resumes: the selection swaps home, the slide runs out.
    EXPECT_TRUE(g->OnMouseLBtnDown(10 + 250, 20 + 50, 1));
    // Cell 2 holds tile 1 and cell 1 holds tile 2, so this swap brings both home: 4 - 2 = 2.
    EXPECT_EQ(g->GetMisplacedCount(), 2);
}

TEST_F(PictureSwap, OlderVersionsKeepTheFieldsTheyLack)
{
    // Fields that a version lacks keep their constructed values. Before version 2 the texture
    // columns stay 3. Before version 3 nothing is selected. Before version 4 there are no tiles,
    // although version 3 still reads a count of 4. Before version 5 there is no move sound.
    const struct {
        int32_t version;
        int32_t texCols;
        size_t tiles;
        int32_t selected, misplaced;
        const char16_t* moveSound;
    } cases[] = {
        {1, 3, 0, -1, 0, u""}, {2, 4, 0, -1, 0, u""}, {3, 4, 0, 1, 4, u""}, {4, 4, 6, 1, 4, u""},
        {5, 4, 6, 1, 4, u"swap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        int64_t left = -1;
        auto read = qxtest::ReadWhole(SwapBasePart() + SwapPart(c.version), &left);
        auto* g = AsSwap(read);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(g->m_nTexCols, c.texCols);
        EXPECT_EQ(g->GetTiles().size(), c.tiles);
        EXPECT_EQ(g->GetSelectedCell(), c.selected);
        EXPECT_EQ(g->GetMisplacedCount(), c.misplaced);
        EXPECT_EQ(std::u16string(g->m_strMoveSndFilename.c_str()), c.moveSound);
    }
    std::string later = SwapBasePart() + SwapPart(5);
    // The version field sits right after the base part. Version 6, one past the newest written
    // here, makes the read fail.
    later.replace(SwapBasePart().size(), 4, I32(6));
    EXPECT_FALSE(qxtest::ReadWhole(later));
}

TEST_F(PictureSwap, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = SwapBasePart() + SwapPart(5);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = qxtest::ReadWhole(v.bytes);
        auto* g = AsSwap(read);
        // A damaged copy may fail to read. Only copies that read as the swap puzzle are played.
        if (!g)
            continue;
        for (int32_t cell = 0; cell < 6; ++cell) {
            // Points include the position that was read, because clicks are in level coordinates.
            const float x = g->m_vPos.x + SwapCellX(cell), y = g->m_vPos.y + SwapCellY(cell);
            g->OnMouseMove(x, y, 0);
            g->OnMouseLBtnDown(x, y, 1);
        }
        // A one-second step runs past any half-second slide.
        g->Update(7, 1.0f);
        g->SkipGame();
        g->Shuffle();
        // Whatever was read and played must still write out a non-empty record.
        EXPECT_FALSE(qxtest::WriteWhole(*g).empty());
    }
}

} // namespace
