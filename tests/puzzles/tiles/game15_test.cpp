// The sliding fifteen puzzle: moves as a player makes them, the shuffle, the
// commands, the editor table, and its record against golden bytes written by
// hand, older versions and damaged copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <queue>
#include <set>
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
#include "puzzles/tiles/game15.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "support/damaged_input.h"
#include "support/whole_records.h"

using namespace QX20;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

using Tiles = std::vector<int32_t>;

// Counts the solved signals it is given.
class CountingGame15 : public CGGame15LevelObject {
public:
    // Counts each flags report whose set bits include a solved bit, then hands it on so the
    // puzzle's own handling still runs.
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        if (set & kSolvedStateBits)
            ++m_nSolvedSignals;
        CGGame15LevelObject::OnFlagsChanged(set, cleared);
    }
    int m_nSolvedSignals = 0;
};

// A 2 x 3 board of 100-unit cells at the origin, the left-out tile 5, the
// solved bits available.
template <class T = CGGame15LevelObject>
CRefPtr<T> Game15Board(int32_t rows = 2, int32_t cols = 3)
{
    // The rectangle at depth 1 on a position at depth 5 gives the hit depth 6 checked below; the
    // gap starts on the last cell, cell 5 on 2 x 3.
    auto g = CRefPtr<T>::Adopt(new T());
    g->m_vPos = {0, 0, 5};
    g->m_rcGame.Set(0, 0, 100.0f * static_cast<float>(cols), 100.0f * static_cast<float>(rows), 1);
    g->m_nRows = rows;
    g->m_nCols = cols;
    g->m_nEmptyRow = rows - 1;
    g->m_nEmptyCol = cols - 1;
    g->m_nAvailableFlags |= kSolvedStateBits;
    return g;
}

// Cell centres relative to m_vPos on a board of 100-unit cells: cell 5 of three columns gives
// (250, 150).
float Game15CellX(int32_t cell, int32_t cols = 3) { return 100.0f * static_cast<float>(cell % cols) + 50.0f; }
float Game15CellY(int32_t cell, int32_t cols = 3) { return 100.0f * static_cast<float>(cell / cols) + 50.0f; }

// Null when the read gave nothing or another kind of object.
CGGame15LevelObject* AsGame15(const CRefPtr<CGLevelObject>& o) { return dynamic_cast<CGGame15LevelObject*>(o.Get()); }

class Game15 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Events and records are built by kind, so the event kinds and the tile puzzles are
        // registered before each test.
        RegisterEventKinds();
        RegisterTilePuzzles();
    }
};

// ---- moves

struct Step {
    // Whether the pointer moves onto the cell before the press; the cases show a press alone moves
    // nothing.
    int32_t cell;
    bool hoverFirst;
};

struct MoveCase {
    const char* name;
    Tiles tiles;
    // The gap's cell index, -1 once the left-out tile is shown on it.
    int32_t empty;
    // Tiles away from their home cell, the gap not counted.
    int32_t misplaced;
    bool showEmptyTile;
    std::vector<Step> steps;
    Tiles wantTiles;
    int32_t wantEmpty;
    int32_t wantMisplaced;
    int wantMoves;
    int wantSignals;
};

TEST_F(Game15, MovesChangeTheBoardCountAndFlagsAsAPlayerSeesThem)
{
    // One slide from solved: tile 4 beside the gap on cell 4.
    const Tiles near = {0, 1, 2, 3, 5, 4};
    // Tile 5, the left-out one, stands on the gap at cell 4 and tile 4 on cell 5, one misplaced;
    // clicking cell 1 slides tile 1 down into the gap, leaving tiles 1 and 4 away from home, a
    // count of 2.
    const MoveCase cases[] = {
        {"a click without a move of the pointer first", near, 4, 1, true, {{5, false}}, near, 4, 1, 0, 0},
        {"a tile that is not beside the gap", near, 4, 1, true, {{0, true}}, near, 4, 1, 0, 0},
        {"the last slide solves and shows the left-out tile", near, 4, 1, true, {{5, true}}, {0, 1, 2, 3, 4, 5}, -1, 0,
         1, 1},
        {"the last slide without the left-out tile keeps the gap", near, 4, 1, false, {{5, true}}, {0, 1, 2, 3, 4, 5}, 5,
         0, 1, 1},
        {"clicks after solving do nothing and signal no more", near, 4, 1, true, {{5, true}, {4, true}, {2, true}},
         {0, 1, 2, 3, 4, 5}, -1, 0, 1, 1},
        {"a tile leaving its home raises the count", near, 4, 1, true, {{1, true}}, {0, 5, 2, 3, 1, 4}, 1, 2, 1, 0},
        {"two clicks at one spot move one tile", near, 4, 1, true, {{1, true}, {1, false}}, {0, 5, 2, 3, 1, 4}, 1, 2,
         1, 0},
        {"there and back again", near, 4, 1, true, {{1, true}, {4, true}}, near, 4, 1, 2, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Game15Board<CountingGame15>();
        g->m_blShowEmptyTile = c.showEmptyTile;
        g->SetBoard(c.tiles, c.empty, c.misplaced);
        int moves = 0;
        for (const Step& s : c.steps) {
            if (s.hoverFirst)
                g->OnMouseMove(Game15CellX(s.cell), Game15CellY(s.cell), 0);
            // A press returns true only when a tile slid, which is how moves are counted here.
            moves += g->OnMouseLBtnDown(Game15CellX(s.cell), Game15CellY(s.cell), 1) ? 1 : 0;
        }
        EXPECT_EQ(g->GetTiles(), c.wantTiles);
        EXPECT_EQ(g->GetEmptyCell(), c.wantEmpty);
        EXPECT_EQ(g->GetMisplacedCount(), c.wantMisplaced);
        EXPECT_EQ(moves, c.wantMoves);
        EXPECT_EQ(g->m_nSolvedSignals, c.wantSignals);
        // The solved flag stays set exactly when a solved signal was given.
        EXPECT_EQ((g->m_nFlags & kSolvedStateBits) != 0, c.wantSignals > 0);
        // The puzzle keeps taking input only while some tile is misplaced.
        EXPECT_EQ(g->IsUIActive(), c.wantMisplaced != 0);
    }
}

TEST_F(Game15, HoverFindsOnlyMovableCellsAndTheRightAndBottomEdgesAreOnNone)
{
    // The gap is cell 4 at (150, 150), so only cells 1, 3 and 5 can move.
    auto g = Game15Board();
    g->SetBoard({0, 1, 2, 3, 5, 4}, 4, 1);
    const struct {
        float x, y;
        int32_t hover;
    } points[] = {
        {250, 150, 5},   // beside the gap
        {150, 50, 1},    // above it
        {50, 150, 3},    // to its left
        {50, 50, -1},    // a corner away from it
        {150, 150, -1},  // the gap itself
        {300, 150, -1},  // the right edge
        {250, 200, -1},  // the bottom edge
        // Up to a cell before the first column still truncates onto it: the
        // level hit-tests the rectangle before it hands the pointer over.
        {-20, 150, 3},
    };
    for (const auto& p : points) {
        g->OnMouseMove(p.x, p.y, 0);
        EXPECT_EQ(g->GetHoverCell(), p.hover) << p.x << "," << p.y;
    }
    g->OnMouseMove(250, 150, 0);
    // Leaving the puzzle is taken and clears the hover.
    EXPECT_TRUE(g->OnMouseLeave(0, 0, 0));
    EXPECT_EQ(g->GetHoverCell(), -1);
    // The hit test is the rectangle at m_vPos, edges included, at its depth.
    float z = 0;
    // The rectangle runs 0..300 by 0..200, so its far corner still hits, at depth 5 + 1, while
    // half a unit past the right edge misses.
    EXPECT_TRUE(g->HitTest(300, 200, &z));
    EXPECT_FLOAT_EQ(z, 6.0f);
    EXPECT_FALSE(g->HitTest(300.5f, 100, nullptr));
}

// ---- shuffle

// Every board of a 2 x 3 puzzle that slides reach from the solved one, as
// (tiles, empty cell).
std::set<std::pair<Tiles, int32_t>> Reachable2x3()
{
    // A breadth-first search from the solved board with the gap on cell 5, swapping the gap with
    // each neighbour GetNeighbourCell finds on the 3 x 2 board, -1 meaning off it; each board is
    // kept with its gap cell.
    std::set<std::pair<Tiles, int32_t>> seen;
    std::queue<std::pair<Tiles, int32_t>> open;
    open.push({{0, 1, 2, 3, 4, 5}, 5});
    seen.insert(open.front());
    while (!open.empty()) {
        auto [tiles, e] = open.front();
        open.pop();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int n = GetNeighbourCell(3, 2, e, dx, dy);
            if (n < 0)
                continue;
            Tiles next = tiles;
            std::swap(next[static_cast<size_t>(n)], next[static_cast<size_t>(e)]);
            // Only a board seen for the first time is queued, so the search ends once no new board
            // appears.
            if (seen.insert({next, n}).second)
                open.push({next, n});
        }
    }
    return seen;
}

TEST_F(Game15, SeededShufflesAreNeverSolvedAndAlwaysSolvable)
{
    const auto reachable = Reachable2x3();
    ASSERT_EQ(reachable.size(), 360u);  // half of the 720 orders
    // Every seed and move count must give a board that is not solved, whose cached misplaced count
    // equals a fresh count, with tile 5 on the gap and among the reachable boards.
    for (uint32_t seed : {1u, 2u, 7u, 99u, 12345u}) {
        for (int32_t replacing : {1, 2, 20}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", replacing " << replacing);
            SeedRandom(seed);
            auto g = Game15Board();
            g->m_nReplacingCount = replacing;
            g->Reset();
            EXPECT_GE(g->GetMisplacedCount(), 1);
            EXPECT_EQ(g->GetMisplacedCount(), g->CountMisplaced());
            EXPECT_EQ(g->TileAt(g->GetEmptyCell()), 5);
            EXPECT_TRUE(reachable.count({g->GetTiles(), g->GetEmptyCell()})) << "unsolvable board";
            EXPECT_EQ(g->m_nFlags & kSolvedStateBits, 0u);
        }
    }
    // Seed 1 is set again so the tests that follow draw from a known sequence.
    SeedRandom(1);
}

TEST_F(Game15, AShuffleThatCannotDisplaceATileLeavesTheBoardSolved)
{
    const struct {
        const char* name;
        int32_t rows, cols, replacing;
    } cases[] = {{"no moves", 4, 4, 0}, {"negative moves", 4, 4, -3}, {"one cell", 1, 1, 20}};
    // No moves, a negative count and a one-cell board leave nothing to displace, so the tiles stay
    // 0, 1, 2 and so on and the puzzle takes no input.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Game15Board(c.rows, c.cols);
        g->m_nReplacingCount = c.replacing;
        g->Shuffle();
        Tiles solved(static_cast<size_t>(c.rows * c.cols));
        std::iota(solved.begin(), solved.end(), 0);
        EXPECT_EQ(g->GetTiles(), solved);
        EXPECT_EQ(g->GetMisplacedCount(), 0);
        EXPECT_FALSE(g->IsUIActive());
    }
}

TEST_F(Game15, TheShuffleLowersAnEmptyCellOffTheBoardAndAnEmptyBoardIsInert)
{
    auto g = Game15Board();
    // Row 9, column 7 lies off the 2 x 3 board; the shuffle brings it down to row 1, column 2, the
    // last cell.
    g->m_nEmptyRow = 9;
    g->m_nEmptyCol = 7;
    g->Shuffle();
    EXPECT_EQ(g->m_nEmptyRow, 1);
    EXPECT_EQ(g->m_nEmptyCol, 2);

    // A 0 x 0 board has no tiles to shuffle or skip: it stays empty, is never flagged solved and
    // CellAt finds no cell.
    auto empty = Game15Board(0, 0);
    empty->Shuffle();
    empty->SkipGame();
    EXPECT_TRUE(empty->GetTiles().empty());
    EXPECT_EQ(empty->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_EQ(empty->CellAt(10, 10), -1);
}

// ---- commands

TEST_F(Game15, OnlyCommand13AndExactSkipBtnSkipButEveryCommandIsTaken)
{
    const struct {
        bool isString;
        int32_t command;
        const char16_t* text;
        bool skips;
    } cases[] = {
        {false, EGCEC_Skip, nullptr, true},         {false, EGCEC_LevelComplete, nullptr, false},
        {true, 0, u"skip_btn", true},               {true, 0, u"SKIP_BTN", false},
        {true, 0, u"btn_skip", false},              {true, 0, u"reset", false},
        {true, 0, u"", false},                      {true, 0, nullptr, true},
    };
    // Each case sends one event to a board a slide from solved; of the words given only skip_btn,
    // in that exact case, skips, and a skip lays every tile home with one solved signal.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto g = Game15Board<CountingGame15>();
        g->SetBoard({0, 1, 2, 3, 5, 4}, 4, 1);
        CRefPtr<CGLevelEvent> e;
        if (c.isString) {
            auto* s = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
            if (c.text)
                s->m_strCmdID.Assign(c.text);
            e = CRefPtr<CGLevelEvent>::Adopt(s);
        } else {
            auto* cmd = static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent));
            cmd->m_nCmdID = c.command;
            e = CRefPtr<CGLevelEvent>::Adopt(cmd);
        }
        ASSERT_TRUE(e);
        g->OnEvent(e.Get());
        // Every event is marked processed, whether it skips or not.
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(g->GetMisplacedCount() == 0, c.skips);
        EXPECT_EQ(g->m_nSolvedSignals, c.skips ? 1 : 0);
        if (c.skips) {
            EXPECT_EQ(g->GetTiles(), (Tiles{0, 1, 2, 3, 4, 5}));
        }
    }
}

// ---- editor table

TEST_F(Game15, TheEditorTableFollowsTheCommonEntries)
{
    auto g = Game15Board();
    // The 36 entries every level object has come first, then this puzzle's 16 rows: a group begin
    // and end framing its 14 fields.
    EXPECT_EQ(g->GetClassID(), 1033);
    EXPECT_EQ(g->GetParamCount(), 36 + 16);
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } rows[] = {
        {u"Game15 Level Object", nEPT_GroupBegin, u"Game15 Level Object"},
        {u"m_vPos", nEPT_Vector3, u"Position"},
        {u"m_rcGame", nEPT_Rect, u"Game Rect"},
        {u"m_strStateTexFilename", nEPT_FileName, u"State Texture"},
        {u"m_strOverTexFilename", nEPT_FileName, u"Over Texture"},
        {u"m_nRows", nEPT_Int, u"Rows Count"},
        {u"m_nCols", nEPT_Int, u"Columns Count"},
        {u"m_fTileWidth", nEPT_Float, u"Tile Width"},
        {u"m_fTileHeight", nEPT_Float, u"Tile Height"},
        {u"m_strSndFilename", nEPT_FileName, u"Effect sound"},
        {u"m_nEmptyRow", nEPT_Int, u"Empty Row"},
        {u"m_nEmptyCol", nEPT_Int, u"Empty Col"},
        {u"m_blShowEmptyTile", nEPT_Bool, u"Show Empty Tile After Finish"},
        {u"m_nReplacingCount", nEPT_Int, u"Replacing Count"},
        {u"m_btnReset", nEPT_Button, u"Init"},
        {u"__Game15 Level Object", nEPT_GroupEnd, u"Game15 Level Object"},
    };
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(g->GetParamName(36 + i)), rows[i].name);
        EXPECT_EQ(g->GetParamType(rows[i].name), rows[i].type);
        EXPECT_EQ(std::u16string(g->GetParamCaption(rows[i].name)), rows[i].caption);
    }
    CEditParamValue v;
    ASSERT_TRUE(g->GetParamValue(u"m_strStateTexFilename", v));
    EXPECT_EQ(v.m_strFilter.GetLength(), 58);  // 116 bytes, terminators included
    ASSERT_TRUE(g->GetParamValue(u"m_btnReset", v));
    EXPECT_TRUE(v.m_blValue);
}

TEST_F(Game15, EditorSetsStoreAndShuffleOrRefuse)
{
    auto g = Game15Board();
    CEditParamValue v;
    v.SetInt(4);
    // Four rows by three columns gives 12 tiles, shuffled at once so at least one is away from
    // home.
    ASSERT_TRUE(g->SetParamValue(u"m_nRows", v));
    EXPECT_EQ(g->GetTiles().size(), 12u);  // the new size is shuffled at once
    EXPECT_GE(g->GetMisplacedCount(), 1);
    v.SetInt(5000);
    EXPECT_FALSE(g->SetParamValue(u"m_nCols", v));  // beyond what a record may hold
    EXPECT_EQ(g->m_nCols, 3);
    v.SetFloat(2.0f);
    EXPECT_FALSE(g->SetParamValue(u"m_nRows", v));  // the wrong type reaches the base, which knows no such name
    v.SetBool(false);
    // The puzzle is solved first, so misplaced tiles afterwards show the button shuffled again
    // even with false as the value.
    g->SkipGame();
    ASSERT_TRUE(g->SetParamValue(u"m_btnReset", v));  // any value presses the button
    EXPECT_GE(g->GetMisplacedCount(), 1);
    v.SetString(u"p15_");
    // m_nOBJID, one of the common entries, renames the object.
    ASSERT_TRUE(g->SetParamValue(u"m_nOBJID", v));
    EXPECT_EQ(std::u16string(g->GetName()), u"p15_");
}

// ---- record

// The base part of a fresh fifteen puzzle, by the base writer.
std::string Game15BasePart()
{
    return qxtest::BasePart(LOTID_Game15, CGGame15LevelObject::kFlags, CGGame15LevelObject::kAvailableFlags);
}

// The own part of the showcase-like board below, field by field.
std::string Game15Part(int32_t version)
{
    // Each field appears only from its version on: sound name from 3, empty row and column from 5,
    // move count from 6, the show-tile byte from 7; the tile list from 4 (a count of 6, then 0, 1,
    // 2, 3, 5, 4) and the gap cell 4 with misplaced count 1 from 2 always come last.
    std::string s = I32(version) + Str(u"p15") + Vec3(10, 20, 30) + qxtest::Rect(0, 0, 300, 200, 2) + Str(u"a.png") +
                    Str(u"b.png") + I32(2) + I32(3) + F32(64) + F32(48);
    if (version >= 3)
        s += Str(u"slide");
    if (version >= 5)
        s += I32(1) + I32(2);
    if (version >= 6)
        s += I32(7);
    if (version >= 7)
        s += Byte(0);
    if (version >= 4)
        s += I32(6) + I32(0) + I32(1) + I32(2) + I32(3) + I32(5) + I32(4);
    if (version >= 2)
        s += I32(4) + I32(1);
    return s;
}

CRefPtr<CGGame15LevelObject> Game15RecordedBoard()
{
    // The board Game15Part(7) describes, one slide from solved.
    auto g = CRefPtr<CGGame15LevelObject>::Adopt(new CGGame15LevelObject());
    g->SetName(u"p15");
    g->m_vPos = {10, 20, 30};
    g->m_rcGame.Set(0, 0, 300, 200, 2);
    g->m_strStateTexFilename.Assign(u"a.png");
    g->m_strOverTexFilename.Assign(u"b.png");
    g->m_nRows = 2;
    g->m_nCols = 3;
    g->m_fTileWidth = 64;
    g->m_fTileHeight = 48;
    g->m_strSndFilename.Assign(u"slide");
    g->m_nEmptyRow = 1;
    g->m_nEmptyCol = 2;
    g->m_nReplacingCount = 7;
    g->m_blShowEmptyTile = false;
    g->SetBoard({0, 1, 2, 3, 5, 4}, 4, 1);
    return g;
}

TEST_F(Game15, TheRecordIsTheHandWrittenBytesBothWays)
{
    const std::string golden = Game15BasePart() + Game15Part(7);
    // Writing gives the golden bytes, reading them uses every byte, and writing the read copy
    // gives them again.
    EXPECT_EQ(qxtest::WriteWhole(*Game15RecordedBoard()), golden);
    int64_t left = -1;
    auto read = qxtest::ReadWhole(golden, &left);
    auto* g = AsGame15(read);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(std::u16string(g->GetName()), u"p15");
    EXPECT_EQ(g->m_nReplacingCount, 7);
    EXPECT_FALSE(g->m_blShowEmptyTile);
    EXPECT_EQ(g->GetTiles(), (Tiles{0, 1, 2, 3, 5, 4}));
    EXPECT_EQ(g->GetEmptyCell(), 4);
    EXPECT_EQ(g->GetMisplacedCount(), 1);
    EXPECT_EQ(qxtest::WriteWhole(*g), golden);
    // A saved game resumes the position: one slide solves it.
    g->OnMouseMove(10 + 250, 20 + 150, 0);
    // Cell 5's centre (250, 150) offset by the position (10, 20).
    EXPECT_TRUE(g->OnMouseLBtnDown(10 + 250, 20 + 150, 1));
    EXPECT_EQ(g->GetMisplacedCount(), 0);
}

TEST_F(Game15, OlderVersionsKeepTheFieldsTheyLack)
{
    // Fields a version lacks keep the defaults in the table: no sound, empty row 0, 20 moves, the
    // left-out tile shown and no tiles; from version 2 the gap cell 4 and count 1 are read even
    // without a tile list.
    const struct {
        int32_t version;
        const char16_t* sound;
        int32_t emptyRow, replacing;
        bool show;
        size_t tiles;
        int32_t emptyCell, misplaced;
    } cases[] = {
        {1, u"", 0, 20, true, 0, -1, 0},   {2, u"", 0, 20, true, 0, 4, 1},    {3, u"slide", 0, 20, true, 0, 4, 1},
        {4, u"slide", 0, 20, true, 6, 4, 1}, {5, u"slide", 1, 20, true, 6, 4, 1}, {6, u"slide", 1, 7, true, 6, 4, 1},
        {7, u"slide", 1, 7, false, 6, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        int64_t left = -1;
        auto read = qxtest::ReadWhole(Game15BasePart() + Game15Part(c.version), &left);
        auto* g = AsGame15(read);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(std::u16string(g->m_strSndFilename.c_str()), c.sound);
        EXPECT_EQ(g->m_nEmptyRow, c.emptyRow);
        EXPECT_EQ(g->m_nReplacingCount, c.replacing);
        EXPECT_EQ(g->m_blShowEmptyTile, c.show);
        EXPECT_EQ(g->GetTiles().size(), c.tiles);
        EXPECT_EQ(g->GetEmptyCell(), c.emptyCell);
        EXPECT_EQ(g->GetMisplacedCount(), c.misplaced);
    }
}

TEST_F(Game15, RecordsOutsideTheBoundsAreRefused)
{
    auto withSize = [](int32_t rows, int32_t cols) {
        std::string own = Game15Part(7);
        // rows and columns follow the version, name, position, rectangle and two names.
        const size_t at = 4 + (4 + 6) + 12 + 20 + (4 + 10) + (4 + 10);
        own.replace(at, 8, I32(rows) + I32(cols));
        return Game15BasePart() + own;
    };
    EXPECT_TRUE(qxtest::ReadWhole(withSize(2, 3)));
    // 1024 x 64 is 65,536 cells and reads; 1025 x 1 fails though it has few cells, so a side has
    // its own bound, while 300 x 300 fails with each side under it, so the cell count is bounded
    // too.
    EXPECT_TRUE(qxtest::ReadWhole(withSize(1024, 64)));
    EXPECT_FALSE(qxtest::ReadWhole(withSize(1025, 1)));
    EXPECT_FALSE(qxtest::ReadWhole(withSize(300, 300)));  // 90,000 cells
    EXPECT_FALSE(qxtest::ReadWhole(withSize(-1, 3)));
    std::string later = Game15BasePart() + Game15Part(7);
    // The version word right after the base part becomes 8, and a version past 7 is refused.
    later.replace(Game15BasePart().size(), 4, I32(8));
    EXPECT_FALSE(qxtest::ReadWhole(later));
}

TEST_F(Game15, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = Game15BasePart() + Game15Part(7);
    // Damaged copies come from the valid record; one that does not read as a fifteen puzzle is
    // skipped.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = qxtest::ReadWhole(v.bytes);
        auto* g = AsGame15(read);
        if (!g)
            continue;
        // Whatever indices it holds, the puzzle plays, draws nothing off its
        // lists and writes itself again.
        for (int32_t cell = 0; cell < 6; ++cell) {
            // The clicks are offset by whatever position was read, each hovering before its press
            // so the press can act.
            const float x = g->m_vPos.x + Game15CellX(cell), y = g->m_vPos.y + Game15CellY(cell);
            g->OnMouseMove(x, y, 0);
            g->OnMouseLBtnDown(x, y, 1);
        }
        // Skipping and shuffling must also survive any sizes and indices read, and the puzzle must
        // still write itself.
        g->SkipGame();
        g->Shuffle();
        EXPECT_FALSE(qxtest::WriteWhole(*g).empty());
    }
}

} // namespace
