// Edge-matching tiles: tiles picked up and put down as a player does on a
// 3 x 2 board with preset symbols and a fixed tile, the seeded deal, the
// commands, the editor's board size, and the record against bytes written by
// hand and damaged copies.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/crt.h"
#include "logic_support.h"
#include "puzzles/logic/four_numbers.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace logictest;

namespace {

using Tiles = Counting<CGFourNumbersPuzzleLevelObject>;
using Tile = CGFourNumbersPuzzleElement;

// The symbol on the vertical line x = c of row r, and on the horizontal line
// y = r of column c: tile i fits cell i, and no other cell beside a placed tile.
int16_t V(int c, int r) { return static_cast<int16_t>(100 + 10 * r + c); }
// Vertical symbols start at 100 and horizontal ones at 200, so the two kinds never meet, and the
// row and column digits make each line's symbol unique on this 3 x 2 board.
int16_t H(int c, int r) { return static_cast<int16_t>(200 + 10 * r + c); }

// A 3 x 2 board of 100-unit cells at the origin of (50, 60), tile i for cell
// i in the tray at (400 + 100 (i mod 2), 50 + 100 (i div 2)), tile 5 fixed.
CRefPtr<Tiles> FourBoard()
{
    auto f = CRefPtr<Tiles>::Adopt(new Tiles());
    // Position (50, 60) is the origin that Carry adds to puzzle coordinates; the 300 x 200 matrix
    // over three columns and two rows gives 100-unit cells.
    f->m_vPos = {50, 60, 0};
    f->m_rcGame.Set(0, 0, 600, 400, 0);
    f->m_rcCellMatrix.Set(0, 0, 300, 200, 0);
    f->SetMatrixSize(3, 2, false);
    f->m_pTileGeometry = Square(40).Detach();
    for (int i = 0; i < 6; ++i) {
        auto* t = new Tile();
        // Cells run row by row over three columns, so tile 4 is c = 1, r = 1.
        const int c = i % 3, r = i / 3;
        // The left, top, right and bottom lines of the tile's cell: tile 1 holds 101, 201, 102,
        // 211, and tile 2's left symbol V(2, 0) = 102 equals tile 1's right.
        const int16_t symbols[4] = {V(c, r), H(c, r), V(c + 1, r), H(c, r + 1)};
        std::copy(std::begin(symbols), std::end(symbols), t->m_nSymbols);
        t->m_nCellIndex = i;
        // The tray is two columns by three rows, so tile 3 rests at (500, 150); current and
        // default positions start equal.
        t->m_vDefaultPos = t->m_vCurPos = {400.0f + 100.0f * static_cast<float>(i % 2),
                                           50.0f + 100.0f * static_cast<float>(i / 2), 1};
        f->m_arrPuzzle.Adopt(t);
    }
    // Tile 5 goes onto cell 5, as the start board {-1, -1, -1, -1, -1, 5} expects.
    f->PlaceFixedTile();
    return f;
}

// The solution cell of the tile on each cell, -1 for an empty one.
std::vector<int32_t> FourBoard(const Tiles& f)
{
    // Tray tiles are not listed; a cell without a tile gives -1.
    std::vector<int32_t> out;
    for (int32_t c = 0; c < f.CellCount(); ++c)
        out.push_back(f.TileInCell(c) ? f.TileInCell(c)->m_nCellIndex : -1);
    return out;
}

// Only m_arrPuzzle, the tray list, is searched, so a tile on the board is not found and the result
// is null.
Tile* InTray(const Tiles& f, int32_t solution)
{
    for (int i = 0; i < f.m_arrPuzzle.GetCount(); ++i)
        if (f.m_arrPuzzle.GetAt(i)->m_nCellIndex == solution)
            return f.m_arrPuzzle.GetAt(i);
    return nullptr;
}

// A press on the tile, the pointer to a point of the puzzle, a press there.
void Carry(Tiles& f, int32_t solution, float toX, float toY)
{
    // When the tile is not in the tray, the press goes to the origin instead.
    Tile* t = InTray(f, solution);
    const CGVector2 o = f.Origin();
    const float x = t ? o.x + t->m_vCurPos.x : o.x, y = t ? o.y + t->m_vCurPos.y : o.y;
    // A hover, then a press and release on the tile, then a hover and a press at the target; the
    // second press is what puts the tile down.
    f.OnMouseMove(x, y, 0);
    f.OnMouseLBtnDown(x, y, 1);
    f.OnMouseLBtnUp(x, y, 0);
    f.OnMouseMove(o.x + toX, o.y + toY, 0);
    f.OnMouseLBtnDown(o.x + toX, o.y + toY, 1);
}

// Cell centres in puzzle coordinates: cell 4 is (150, 150).
float FourCellX(int32_t cell) { return 50.0f + 100.0f * static_cast<float>(cell % 3); }
float FourCellY(int32_t cell) { return 50.0f + 100.0f * static_cast<float>(cell / 3); }

TEST_F(CellPuzzles, TilesGoDownWhereTheyFitAndBackToTheTrayElsewhere)
{
    struct Move {
        int32_t tile;
        float x, y;
    };
    // At the start only the fixed tile 5 is on the board.
    const std::vector<int32_t> start = {-1, -1, -1, -1, -1, 5};
    // Tile 0 beside the fixed tile on cell 2 is refused, since its bottom H(0, 1) = 210 meets tile
    // 5's top H(2, 1) = 212; on cell 1 it has no board neighbour and goes down although that is
    // not its cell; x 305 is just past the 300-wide matrix.
    const struct {
        const char* name;
        std::vector<Move> moves;
        std::vector<int32_t> board;
        int solvedSignals;
    } cases[] = {
        {"left of the board", {{0, -10, 50}}, start, 0},
        {"above the board", {{0, 50, -10}}, start, 0},
        {"beyond the last column", {{0, 305, 50}}, start, 0},
        {"on the fixed tile", {{2, FourCellX(5), FourCellY(5)}}, start, 0},
        {"beside a tile whose facing symbol differs", {{0, FourCellX(2), FourCellY(2)}}, start, 0},
        {"in its cell", {{2, FourCellX(2), FourCellY(2)}}, {-1, -1, 2, -1, -1, 5}, 0},
        {"in another cell with no neighbour", {{0, FourCellX(1), FourCellY(1)}}, {-1, 0, -1, -1, -1, 5}, 0},
        {"on an occupied cell", {{2, FourCellX(2), FourCellY(2)}, {1, FourCellX(2), FourCellY(2)}}, {-1, -1, 2, -1, -1, 5}, 0},
        {"the last tray tile solves",
         {{0, FourCellX(0), FourCellY(0)}, {1, FourCellX(1), FourCellY(1)}, {2, FourCellX(2), FourCellY(2)}, {3, FourCellX(3), FourCellY(3)},
          {4, FourCellX(4), FourCellY(4)}},
         {0, 1, 2, 3, 4, 5},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = FourBoard();
        for (const Move& m : c.moves)
            Carry(*f, m.tile, m.x, m.y);
        EXPECT_EQ(FourBoard(*f), c.board);
        // After every case no tile is left in hand.
        EXPECT_EQ(f->GetDragTile(), nullptr);
        EXPECT_EQ(f->m_nSolvedSet, c.solvedSignals);
        EXPECT_EQ(f->IsSolved(), c.solvedSignals > 0);
        // Every tile not on the board is in the tray at its tray place.
        EXPECT_EQ(f->m_arrPuzzle.GetCount() + static_cast<int>(std::count_if(c.board.begin(), c.board.end(),
                                                                              [](int32_t t) { return t >= 0; })),
                  6);
        // Tray tiles plus board tiles, the fixed one included, make six, and each tile in the tray
        // sits at its tray place, unplaced.
        for (int i = 0; i < f->m_arrPuzzle.GetCount(); ++i) {
            const Tile* t = f->m_arrPuzzle.GetAt(i);
            EXPECT_EQ(t->m_vCurPos, t->m_vDefaultPos);
            EXPECT_FALSE(t->m_blPlaced);
        }
    }
}

TEST_F(CellPuzzles, TilesTheFixedTileStaysAndAPlacedTileCanBeTakenAgain)
{
    auto f = FourBoard();
    const CGVector2 o = f->Origin();
    f->OnMouseMove(o.x + FourCellX(5), o.y + FourCellY(5), 0);
    // A press on the fixed tile is taken but lifts nothing.
    EXPECT_TRUE(f->OnMouseLBtnDown(o.x + FourCellX(5), o.y + FourCellY(5), 1));
    EXPECT_EQ(f->GetDragTile(), nullptr);
    EXPECT_EQ(FourBoard(*f)[5], 5);

    Carry(*f, 2, FourCellX(2), FourCellY(2));
    ASSERT_EQ(FourBoard(*f)[2], 2);
    // Taken off its cell into the tray list; carried away and put down
    // nowhere, it goes back to its tray place.
    f->OnMouseMove(o.x + FourCellX(2) + 10, o.y + FourCellY(2), 0);
    f->OnMouseLBtnDown(o.x + FourCellX(2) + 10, o.y + FourCellY(2), 1);
    // Pressing 10 units right of the centre lifts the placed tile and appends it to the tray list,
    // so it has the last index.
    ASSERT_NE(f->GetDragTile(), nullptr);
    EXPECT_EQ(f->GetDragTileIndex(), f->m_arrPuzzle.GetCount() - 1);
    EXPECT_EQ(FourBoard(*f)[2], -1);
    // Pointer x 590 less the 10-unit grab offset gives the 580 checked next.
    f->OnMouseMove(o.x + 590, o.y + 390, 0);
    EXPECT_FLOAT_EQ(f->GetDragTile()->m_vCurPos.x, 580.0f);  // the grab offset is kept
    // (590, 390) is inside the 600 x 400 game rectangle but outside the 300 x 200 matrix, so the
    // tile returns to its default place and the tray holds five, with tile 5 on the board.
    f->OnMouseLBtnDown(o.x + 590, o.y + 390, 1);
    EXPECT_EQ(InTray(*f, 2)->m_vCurPos, InTray(*f, 2)->m_vDefaultPos);
    EXPECT_EQ(f->m_arrPuzzle.GetCount(), 5);
}

TEST_F(CellPuzzles, TilesSeededDealFixesCellFiveAndEveryNeighbourMatches)
{
    // A 4 x 4 board of 100-unit cells with symbols A to F and sixteen tiles given only a tray
    // place, so the deal must assign their cells and symbols.
    auto deal = [](uint32_t seed) {
        auto f = CRefPtr<CGFourNumbersPuzzleLevelObject>::Adopt(new CGFourNumbersPuzzleLevelObject());
        f->m_rcCellMatrix.Set(0, 0, 400, 400, 0);
        f->SetMatrixSize(4, 4, false);
        f->m_chStartSymbol = u'A';
        f->m_chEndSymbol = u'F';
        f->m_dwNumShuffleIterations = 40;
        for (int i = 0; i < 16; ++i) {
            auto* t = new Tile();
            t->m_vDefaultPos = {500.0f, 20.0f * static_cast<float>(i), 0};
            f->m_arrPuzzle.Adopt(t);
        }
        // The seed is set just before each deal, so a repeat with the same seed can be compared
        // tile by tile.
        SeedRandom(seed);
        f->InitGame();
        return f;
    };
    for (uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        auto f = deal(seed);
        // Fifteen in the tray, because one tile is fixed on the board.
        ASSERT_EQ(f->m_arrPuzzle.GetCount(), 15);
        const Tile* fixed = f->TileInCell(5);
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->m_nCellIndex, 5);
        EXPECT_FALSE(fixed->m_blDrag);
        EXPECT_TRUE(fixed->m_blPlaced);
        // Cell 5 on a four-column board is column 1, row 1, so with 100-unit cells its centre x is
        // 150.
        EXPECT_EQ(fixed->m_vCurPos.x, 150.0f);
        std::map<int32_t, const Tile*> bySolution{{5, fixed}};
        for (int i = 0; i < 15; ++i)
            bySolution[f->m_arrPuzzle.GetAt(i)->m_nCellIndex] = f->m_arrPuzzle.GetAt(i);
        // Sixteen distinct solution cells means each cell has exactly one tile.
        ASSERT_EQ(bySolution.size(), 16u);
        for (const auto& [cell, t] : bySolution) {
            for (int16_t s : t->m_nSymbols) {
                EXPECT_TRUE(s >= u'A' && s <= u'F');
            }
            // Cells 3, 7, 11 and 15 end a row and have no right neighbour; cells 12 to 15 have
            // none below.
            if (cell % 4 < 3) {
                EXPECT_EQ(t->m_nSymbols[Tile::kRight], bySolution[cell + 1]->m_nSymbols[Tile::kLeft]);
            }
            if (cell / 4 < 3) {
                EXPECT_EQ(t->m_nSymbols[Tile::kBottom], bySolution[cell + 4]->m_nSymbols[Tile::kTop]);
            }
        }
        // The same seed deals the same tray.
        auto again = deal(seed);
        // Both tray order and tray places are compared, so both follow from the seed.
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(again->m_arrPuzzle.GetAt(i)->m_nCellIndex, f->m_arrPuzzle.GetAt(i)->m_nCellIndex);
            EXPECT_EQ(again->m_arrPuzzle.GetAt(i)->m_vDefaultPos, f->m_arrPuzzle.GetAt(i)->m_vDefaultPos);
        }
        // A second deal takes the fixed tile back: every tray tile can be taken.
        f->InitGame();
        // After a second deal the tray still holds 15, and each of them can be dragged.
        ASSERT_EQ(f->m_arrPuzzle.GetCount(), 15);
        for (int i = 0; i < 15; ++i)
            EXPECT_TRUE(f->m_arrPuzzle.GetAt(i)->m_blDrag);
    }
    SeedRandom(1);
    // A board of fewer than six cells fixes nothing.
    auto small = CRefPtr<CGFourNumbersPuzzleLevelObject>::Adopt(new CGFourNumbersPuzzleLevelObject());
    // Four cells is fewer than six, so every tile stays in the tray.
    small->SetMatrixSize(2, 2, false);
    for (int i = 0; i < 4; ++i)
        small->m_arrPuzzle.Adopt(new Tile());
    small->m_chStartSymbol = u'1';
    small->m_chEndSymbol = u'4';
    small->InitGame();
    EXPECT_EQ(small->m_arrPuzzle.GetCount(), 4);
}

TEST_F(CellPuzzles, TilesCommands)
{
    // Each case starts with tile 2 on cell 2; a skip fills the board, a reset leaves only the
    // fixed tile, any other command leaves the board as it was, and every command is marked
    // processed.
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto f = FourBoard();
        Carry(*f, 2, FourCellX(2), FourCellY(2));
        auto e = Command(c.isString, c.command, c.text);
        f->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(f->IsSolved(), c.skips);
        EXPECT_EQ(f->m_nSolvedSet, c.skips ? 1 : 0);
        const std::vector<int32_t> want = c.skips    ? std::vector<int32_t>{0, 1, 2, 3, 4, 5}
                                          : c.resets ? std::vector<int32_t>{-1, -1, -1, -1, -1, 5}
                                                     : std::vector<int32_t>{-1, -1, 2, -1, -1, 5};
        EXPECT_EQ(FourBoard(*f), want);
    }
    auto f = FourBoard();
    f->SkipGame();
    EXPECT_FALSE(f->OnMouseLBtnDown(100, 100, 1));  // a solved puzzle takes no press
    // The lowercase reset sent after the skip leaves the full board as it is.
    auto e = Command(true, 0, u"reset");
    f->OnEvent(e.Get());
    EXPECT_EQ(FourBoard(*f), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(CellPuzzles, TilesANewBoardSizeReturnsTheBoardsTilesToTheTray)
{
    auto f = FourBoard();
    Carry(*f, 2, FourCellX(2), FourCellY(2));
    CEditParamValue v;
    v.SetInt(4);
    // With tile 2 on the board, four columns make eight cells and send every tile, the fixed one
    // too, back to its tray place, draggable.
    ASSERT_TRUE(f->SetParamValue(u"m_dwNumColumns", v));
    EXPECT_EQ(f->CellCount(), 8);
    EXPECT_EQ(f->m_arrPuzzle.GetCount(), 6);  // none lost, the fixed one takeable again
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(f->m_arrPuzzle.GetAt(i)->m_blDrag);
        EXPECT_EQ(f->m_arrPuzzle.GetAt(i)->m_vCurPos, f->m_arrPuzzle.GetAt(i)->m_vDefaultPos);
    }
    // The pitch is the 300-unit matrix width over four columns.
    EXPECT_FLOAT_EQ(f->m_fCellSizeX, 75.0f);
    // The rectangle alone leaves the pitch as it was.
    f->m_rcCellMatrix.Set(0, 0, 800, 200, 0);
    v.SetFloat(0.0f);
    ASSERT_TRUE(f->SetParamValue(u"m_fMarginV", v));
    EXPECT_FLOAT_EQ(f->m_fCellSizeX, 75.0f);
    // Only the first character of the string is kept: QZ gives Q.
    v.SetString(u"QZ");
    ASSERT_TRUE(f->SetParamValue(u"m_chStartSymbol", v));
    EXPECT_EQ(f->m_chStartSymbol, u'Q');
    EXPECT_EQ(f->GetParamCount(), 36 + 33);

    // No columns: no cell to find, nothing divided, every drop goes back.
    auto none = FourBoard();
    // Zero columns leave no cell, so CellAtPoint gives -1 and the carried tile goes back to the
    // tray.
    v.SetInt(0);
    ASSERT_TRUE(none->SetParamValue(u"m_dwNumColumns", v));
    EXPECT_EQ(none->CellCount(), 0);
    EXPECT_EQ(none->CellAtPoint(50, 50), -1);
    Carry(*none, 0, 50, 50);
    EXPECT_EQ(none->m_arrPuzzle.GetCount(), 6);
    EXPECT_EQ(none->GetDragTile(), nullptr);
}

// ---- record

std::string I16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// One tile: solution cell, current position at z 1, placed flag, four 16-bit symbols from s0
// upward, default position at y 30, draggable flag.
std::string TileRecord(int32_t cell, float x, float y, bool placed, int s0, float dx, bool drag)
{
    return I32(cell) + Vec3(x, y, 1) + I32(placed ? 1 : 0) + I16(s0) + I16(s0 + 1) + I16(s0 + 2) + I16(s0 + 3) +
           Vec3(dx, 30, 1) + I32(drag ? 1 : 0);
}

std::string FourPart()
{
    // In FourRecorded's order: name, position, game rectangle, drawn-rectangle flag, glyph
    // offsets, cell matrix, two columns and one row, shuffle count 3, font name and colour,
    // symbols A and D, the sound, one tray tile written at its tray place (300, 30), then cell
    // count, columns, rows, an empty cell 0 and cell 1 holding tile 1.
    return I32(1) + Str(u"fn") + Vec3(50, 60, 7) + Rect(0, 0, 400, 200, 0) + F32(10) + I32(1) + Vec3(-20, 0, 0) +
           Vec3(0, -20, 0) + Vec3(20, 0, 0) + Vec3(0, 20, 0) + Rect(0, 0, 200, 100, 0) + I32(2) + I32(1) + F32(0) +
           F32(0) + I32(3) + I32(0) + Str(u"default") + I32(static_cast<int64_t>(0xFF102030u)) + I32(3) + I16('A') +
           I16('D') + I32(0) + Str(u"put") + I32(1) + TileRecord(0, 300, 30, false, 'A', 300, true) + I32(2) + I32(2) +
           I32(1) + I32(0) + I32(1) + TileRecord(1, 150, 50, true, 'B', 350, true) + I32(0);
}

CRefPtr<CGFourNumbersPuzzleLevelObject> FourRecorded()
{
    // Tile i holds the symbols 'A' + i to 'A' + i + 3 and rests at x 300 + 50i.
    auto f = CRefPtr<CGFourNumbersPuzzleLevelObject>::Adopt(new CGFourNumbersPuzzleLevelObject());
    f->SetName(u"fn");
    f->m_vPos = {50, 60, 7};
    f->m_rcGame.Set(0, 0, 400, 200, 0);
    f->m_blDrawRect = true;
    f->m_vGlyphPosLeft = {-20, 0, 0};
    f->m_vGlyphPosTop = {0, -20, 0};
    f->m_vGlyphPosRight = {20, 0, 0};
    f->m_vGlyphPosBottom = {0, 20, 0};
    // A 200 x 100 matrix over two columns and one row gives the 100-unit pitch that is read back
    // later.
    f->m_rcCellMatrix.Set(0, 0, 200, 100, 0);
    f->SetMatrixSize(2, 1, false);
    f->m_dwNumShuffleIterations = 3;
    f->m_strFontName.Assign(u"default");
    f->m_dwFontColor = 0xFF102030u;
    f->m_chStartSymbol = u'A';
    f->m_chEndSymbol = u'D';
    f->m_strSndFilename.Assign(u"put");
    for (int i = 0; i < 2; ++i) {
        auto* t = new Tile();
        t->m_nCellIndex = i;
        for (int e = 0; e < 4; ++e)
            t->m_nSymbols[e] = static_cast<int16_t>('A' + i + e);
        t->m_vDefaultPos = t->m_vCurPos = {300.0f + 50.0f * static_cast<float>(i), 30, 1};
        f->m_arrPuzzle.Adopt(t);
    }
    return f;
}

TEST_F(CellPuzzles, TilesRecordIsTheHandWrittenBytesAndASavedGameKeepsTheBoard)
{
    auto f = FourRecorded();
    // A 20 square as tile geometry for the presses below; it is cleared again before the write.
    f->m_pTileGeometry = Square(20).Detach();
    // Tile 1 put down on cell 1 (its reference point carried to the cell).
    f->OnMouseMove(50 + 350, 60 + 30, 0);
    // Origin (50, 60) plus tile 1's place (350, 30) presses on tile 1, and (150, 50) is cell 1's
    // centre, where it has no neighbour and goes down.
    f->OnMouseLBtnDown(50 + 350, 60 + 30, 1);
    f->OnMouseMove(50 + 150, 60 + 50, 0);
    ASSERT_TRUE(f->OnMouseLBtnDown(50 + 150, 60 + 50, 1));
    ASSERT_NE(f->TileInCell(1), nullptr);
    // A tile carried while writing is written at its tray place.
    f->OnMouseMove(50 + 300, 60 + 30, 0);
    // Tile 0 is lifted and carried to (100, 100), so the write happens with a tile in hand.
    f->OnMouseLBtnDown(50 + 300, 60 + 30, 1);
    f->OnMouseMove(50 + 100, 60 + 100, 0);
    ASSERT_NE(f->GetDragTile(), nullptr);
    AssignRef<CGExpSimpleGeometryR>(f->m_pTileGeometry, nullptr);
    const std::string golden = BasePart(LOTID_FourNumbersPuzzle) + FourPart();
    EXPECT_EQ(WriteWhole(*f), golden);
    // Writing leaves no tile carried.
    EXPECT_EQ(f->GetDragTile(), nullptr);

    int64_t left = -1;
    // Read back: every byte used, tile 1 placed on cell 1, one tile in the tray, pitch 100, and
    // the same bytes on a second write.
    auto read = ReadWhole(golden, &left);
    auto* back = dynamic_cast<CGFourNumbersPuzzleLevelObject*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(left, 0);
    ASSERT_NE(back->TileInCell(1), nullptr);
    EXPECT_TRUE(back->TileInCell(1)->m_blPlaced);
    EXPECT_EQ(back->m_arrPuzzle.GetCount(), 1);
    EXPECT_FLOAT_EQ(back->m_fCellSizeX, 100.0f);
    EXPECT_EQ(WriteWhole(*back), golden);
}

TEST_F(CellPuzzles, TilesRefuseACellCountThatIsNotTheBoardsCells)
{
    std::string own = FourPart();
    // Cell count, columns and rows as FourPart writes them; each wrong version changes the count
    // to 3 or 1, or the columns to 5000.
    const std::string board = I32(2) + I32(2) + I32(1);
    const size_t at = own.find(board);
    ASSERT_NE(at, std::string::npos);
    for (const std::string& wrong : {I32(3) + I32(2) + I32(1), I32(1) + I32(2) + I32(1), I32(2) + I32(5000) + I32(1)}) {
        std::string bad = own;
        bad.replace(at, board.size(), wrong);
        EXPECT_FALSE(ReadWhole(BasePart(LOTID_FourNumbersPuzzle) + bad));
    }
}

TEST_F(CellPuzzles, TilesDamagedRecordsFailCleanlyOrPlay)
{
    const std::string valid = BasePart(LOTID_FourNumbersPuzzle) + FourPart();
    // Each damaged copy that reads as this type is hovered and pressed at four points along y 90,
    // reset, dealt, skipped and written; the write must give some bytes.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* f = dynamic_cast<CGFourNumbersPuzzleLevelObject*>(read.Get());
        if (!f)
            continue;
        for (float x : {100.0f, 200.0f, 350.0f, 400.0f}) {
            f->OnMouseMove(x, 90, 0);
            f->OnMouseLBtnDown(x, 90, 1);
        }
        f->ResetGame();
        f->InitGame();
        f->SkipGame();
        EXPECT_FALSE(WriteWhole(*f).empty());
    }
}

} // namespace
