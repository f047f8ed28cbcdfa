// The ring-of-eight puzzle: clicks turn the nearest ring, scrambles undone by
// clicking their centres in reverse, the caseless command words, grids too
// small for a ring, authoring, and its record.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/crt.h"
#include "puzzles/tiles/triple_rect_rotate.h"
#include "render/exp_geometry_r.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Kinds = std::vector<int32_t>;
using Triple = Counting<CGGameTripleRectRotateLevelObject>;
using Tile = CGGameTripleRectRotateLevelObject::CTile;

// A grid of 100-unit cells centred on (500, 400); every tile a kind of its own.
CRefPtr<Triple> TripleGrid(int32_t rows = 4, int32_t cols = 4)
{
    // The game rectangle spans -250 to 250 around the position (500, 400), so a 4 x 4 grid of
    // 100-unit cells, 400 units wide, leaves a 50-unit strip inside it on every side. The
    // beside-the-grid hit case below clicks in that strip.
    auto g = MakeCounting<CGGameTripleRectRotateLevelObject>();
    g->m_vPos = {500, 400, 2};
    g->m_rcGame.Set(-250, -250, 250, 250, 0);
    g->m_nRows = rows;
    g->m_nCols = cols;
    g->m_vTileSize = {100, 100};
    g->m_fRotateTime = 0.5f;
    std::vector<Tile> tiles(static_cast<size_t>(rows * cols));
    // Each tile gets its own index in its first three fields. An untouched grid's Kinds() then
    // equals TripleIdentity, and any turn shows up as a permutation of the indices.
    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i] = {static_cast<int32_t>(i), static_cast<int32_t>(i), static_cast<int32_t>(i), {}};
    g->SetTiles(tiles);
    return g;
}

// The kinds 0 to n-1 held by a grid built with TripleGrid and not yet turned; the tests use this
// as the untouched and solved reference.
Kinds TripleIdentity(size_t n)
{
    Kinds k(n);
    std::iota(k.begin(), k.end(), 0);
    return k;
}

// The level point at the centre of cell (row, column) of a Grid().
float TripleX(const Triple& g, int32_t column) { return 500 - 50.0f * static_cast<float>(g.m_nCols) + 100.0f * static_cast<float>(column) + 50; }
// The grid's top edge is the centre y less half the grid height. For 4 rows, row 1 gives 400 - 200
// + 100 + 50 = 350, the same point as the dy = 150 case below.
float TripleY(const Triple& g, int32_t row) { return 400 - 50.0f * static_cast<float>(g.m_nRows) + 100.0f * static_cast<float>(row) + 50; }

void TripleSettle(CGLevelObject& g)
{
    // The stamp is static and rises on every call, so no call repeats a frame already run, even
    // across tests. One second is longer than the 0.5-second turn TripleGrid sets, so a single
    // update finishes any turn being shown.
    static int32_t stamp = 3000;
    g.Update(++stamp, 1.0f);
}

class TripleRect : public TurningTest {};

TEST_F(TripleRect, AClickTurnsTheRingAroundTheNearestInnerCellClockwise)
{
    // Each case gives a click point and the inner cell whose ring should turn. Border and corner
    // cells map to the nearest cell that has all eight neighbours; for example, (10, 10) in corner
    // cell (0, 0) turns the ring around (1, 1).
    const struct {
        const char* what;
        float dx, dy;  // from the grid's top-left corner
        int32_t row, col;
    } cases[] = {
        {"an inner cell", 150, 150, 1, 1},
        {"the top-left corner cell", 10, 10, 1, 1},
        {"the bottom-right corner cell", 390, 390, 2, 2},
        {"a top border cell", 250, 10, 1, 2},
        {"inside the hit rectangle but beside the grid", 440, 150, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = TripleGrid();
        // With 4 columns and 4 rows of 100 units centred on (500, 400), the grid's top-left corner
        // is (300, 200).
        const float x = 300 + c.dx, y = 200 + c.dy;
        g->OnMouseMove(x, y, 0);
        // The dx = 440 case lies beside the grid, so no hover cell is checked for it; only the
        // click result is.
        if (c.dx < 400) {
            // The cursor shows the centre a click would turn.
            EXPECT_EQ(g->GetHoverRow(), c.row);
            EXPECT_EQ(g->GetHoverCol(), c.col);
        }
        ASSERT_TRUE(g->HitTest(x, y, nullptr));
        EXPECT_TRUE(g->OnMouseLBtnDown(x, y, 1));
        // Index of the ring's centre in the 4-column grid; (1, 1) gives 5.
        const int32_t m = c.row * 4 + c.col;
        Kinds want = TripleIdentity(16);
        // top-middle to top-right to ... to top-left to top-middle
        const int32_t ring[8] = {m - 4, m - 3, m + 1, m + 5, m + 4, m + 3, m - 1, m - 5};
        // Clockwise, each ring entry's kind moves to the next entry. For m = 5 the ring is 1, 2,
        // 6, 10, 9, 8, 4, 0, so cell 2 gets kind 1 and cell 1 gets kind 0.
        for (int i = 0; i < 8; ++i)
            want[static_cast<size_t>(ring[(i + 1) % 8])] = ring[i];
        EXPECT_EQ(g->Kinds(), want);
        // The tile arriving at top-right came from top-middle: one cell left.
        EXPECT_FLOAT_EQ(g->OffsetAt(m - 3).x, -100.0f);
        EXPECT_FLOAT_EQ(g->OffsetAt(m - 3).y, 0.0f);
        // A click while the turn is shown does nothing.
        g->OnMouseLBtnDown(x, y, 1);
        EXPECT_EQ(g->Kinds(), want);
        TripleSettle(*g);
        EXPECT_FLOAT_EQ(g->OffsetAt(m - 3).x, 0.0f);
    }
}

TEST_F(TripleRect, ScramblesAreUndoneByClickingTheirCentresInReverse)
{
    // The seeds only vary the scramble; each run must end with the identity restored and exactly
    // one solved signal.
    for (uint32_t seed : {1u, 5u, 77u, 4242u}) {
        SCOPED_TRACE(seed);
        auto g = TripleGrid(5, 4);
        g->m_nGenerateTurnCount = 6;
        // Record the centres the scramble draws, as it draws them: row first.
        SeedRandom(seed);
        // The draws mirror the scramble's own order, row before column. In a 5 x 4 grid the ranges
        // 1-3 and 1-2 are exactly the inner rows and columns.
        std::vector<std::pair<int32_t, int32_t>> centres;
        for (int i = 0; i < 6; ++i) {
            const auto r = static_cast<int32_t>(RandomFraction() * 3.0f + 1.0f);
            const auto c = static_cast<int32_t>(RandomFraction() * 2.0f + 1.0f);
            centres.push_back({r, c});
        }
        // Reseeding makes Reset draw the same centres recorded above. Clicking them last-first is
        // expected to undo the scramble turn by turn.
        SeedRandom(seed);
        g->Reset();
        EXPECT_FALSE(g->IsSolved());
        for (auto it = centres.rbegin(); it != centres.rend(); ++it) {
            EXPECT_TRUE(g->OnMouseLBtnDown(TripleX(*g, it->second), TripleY(*g, it->first), 1));
            // Solved as the last click lands, before its turn has been shown.
            if (it + 1 == centres.rend()) {
                EXPECT_GT(g->GetRotateTimer(), 0.0f);
            }
            TripleSettle(*g);
        }
        EXPECT_EQ(g->Kinds(), TripleIdentity(20));
        EXPECT_TRUE(g->IsSolved());
        // The solved signal fires once for the whole run, on the final click and not again after
        // the settle.
        EXPECT_EQ(g->m_nSolvedSignals, 1);
        // Solved: clicks do nothing more.
        g->OnMouseLBtnDown(TripleX(*g, 1), TripleY(*g, 1), 1);
        EXPECT_EQ(g->Kinds(), TripleIdentity(20));
    }
}

TEST_F(TripleRect, WithoutScramblingAGameStartsFromTheStoredStart)
{
    // A 3 x 3 grid with its tiles replaced: the second field alternates 0, 1 and the third field
    // is 1 everywhere.
    auto g = TripleGrid(3, 3);
    std::vector<Tile> tiles(9);
    for (int32_t i = 0; i < 9; ++i)
        tiles[static_cast<size_t>(i)] = {0, i % 2, 1, {}};
    g->SetTiles(tiles);
    g->m_nGenerateTurnCount = 0;
    g->Reset();
    // With m_nGenerateTurnCount at 0, Reset lays out each tile's second field unchanged. SkipGame
    // below lays out the third field instead.
    EXPECT_EQ(g->Kinds(), (Kinds{0, 1, 0, 1, 0, 1, 0, 1, 0}));
    // Tiles of one kind are interchangeable: all kind 1 solves.
    g->SkipGame();
    EXPECT_EQ(g->Kinds(), Kinds(9, 1));
    EXPECT_EQ(g->m_nSolvedSignals, 1);
}

TEST_F(TripleRect, CommandWordsAreCaselessAndAResetStartsANewGameEvenWhenSolved)
{
    const struct {
        const char16_t* word;
        bool skips, resets;
    } cases[] = {
        {u"skip_btn", true, false}, {u"BTN_SKIP", true, false}, {u"Reset", false, true},
        {u"btn_RESET", false, true}, {u"reset_btn", false, false}, {u"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::u16string(c.word).size());
        // Every case starts solved, with three scramble turns set, so a reset visibly leaves the
        // identity and clears the solved state.
        auto fresh = TripleGrid();
        fresh->SkipGame();
        fresh->m_nGenerateTurnCount = 3;
        // SendWord reports true even for words that do nothing here, such as "reset_btn" and the
        // empty word.
        EXPECT_TRUE(SendWord(*fresh, c.word));
        // A skip on an already solved grid keeps it solved; only the reset words clear it.
        EXPECT_EQ(fresh->IsSolved(), !c.resets);
        if (c.resets) {
            EXPECT_NE(fresh->Kinds(), TripleIdentity(16));
        } else {
            EXPECT_EQ(fresh->Kinds(), TripleIdentity(16));
        }
    }
    auto g = TripleGrid();
    EXPECT_TRUE(SendCommand(*g, EGCEC_Skip));
    EXPECT_TRUE(g->IsSolved());
}

TEST_F(TripleRect, AGridWithoutARingTurnsNothing)
{
    // With fewer than three rows or columns no cell has a full ring of eight neighbours. The 0 x 0
    // grid has no tiles at all.
    for (auto [rows, cols] : {std::pair{2, 5}, {5, 2}, {1, 1}, {0, 0}}) {
        SCOPED_TRACE(testing::Message() << rows << "x" << cols);
        auto g = TripleGrid(rows, cols);
        const Kinds before = g->Kinds();
        g->m_nGenerateTurnCount = 10;
        g->Reset();
        EXPECT_EQ(g->Kinds(), before);
        g->OnMouseMove(500, 400, 0);
        g->OnMouseLBtnDown(500, 400, 1);
        EXPECT_EQ(g->Kinds(), before);
        // Besides leaving the kinds alone, no turn animation may start.
        EXPECT_EQ(g->GetRotateTimer(), 0.0f);
    }
}

TEST_F(TripleRect, AuthoringClicksCycleTheTileUnderThePointAndStoreArrangements)
{
    // All nine tiles start at kind 0. Three tile types make authoring clicks cycle 0, 1, 2 and
    // back to 0.
    auto g = TripleGrid(3, 3);
    g->SetTiles(std::vector<Tile>(9));
    for (int i = 0; i < 3; ++i)
        g->m_arrTileTypes.Adopt(new CGExpSimpleGeometryR());
    g->m_blEditMode = true;
    const float x = TripleX(*g, 0), y = TripleY(*g, 0);
    for (int32_t want : {1, 2, 0, 1}) {
        g->OnMouseLBtnDown(x, y, 1);
        EXPECT_EQ(g->Kinds()[0], want);
    }
    // Authoring clicks change the kind in place and never start a turn.
    EXPECT_EQ(g->GetRotateTimer(), 0.0f);
    g->OnMouseMove(x, y, 0);
    // In play the hover row is clamped to an inner row, as in the corner cases above; while
    // authoring the corner cell itself is reported.
    EXPECT_EQ(g->GetHoverRow(), 0);  // not clamped while authoring
    // SaveTrueState stores kind 1 as the solution. The next click makes kind 2, which
    // SaveInitState stores as the start, so Reset gives 2 and SkipGame gives 1.
    g->SaveTrueState();
    g->OnMouseLBtnDown(x, y, 1);
    g->SaveInitState();
    g->m_blEditMode = false;
    g->m_nGenerateTurnCount = 0;
    g->Reset();
    EXPECT_EQ(g->Kinds()[0], 2);
    g->SkipGame();
    EXPECT_EQ(g->Kinds()[0], 1);
}

// ---- record

std::string TriplePart(int32_t version)
{
    // The count of 2, then each tile as three ints and two floats: 20 bytes a tile, 44 bytes for
    // the whole list.
    std::string tiles = I32(2);
    tiles += I32(1) + I32(0) + I32(1) + F32(0) + F32(0);
    tiles += I32(0) + I32(1) + I32(0) + F32(0) + F32(0);
    // After the version come the name, the sound, the position, the rectangle, 1 row, 2 columns,
    // the 40 x 30 tile size, a byte, the 0.75 turn time and 3 scramble turns, then two zero ints
    // and the tiles.
    return I32(version) + Str(u"ring8") + Str(u"click") + Vec3(5, 6, 7) + Rect(-10, -10, 10, 10, 0) + I32(1) +
           I32(2) + F32(40) + F32(30) + Byte(0) + F32(0.75f) + I32(3) + I32(0) + I32(0) + tiles;
}

TEST_F(TripleRect, TheRecordIsTheHandWrittenBytesBothWays)
{
    const std::string base = BasePart(LOTID_GameTripleRectRotate, CGGameTripleRectRotateLevelObject::kFlags,
                                      CGGameTripleRectRotateLevelObject::kAvailableFlags);
    auto g = CRefPtr<CGGameTripleRectRotateLevelObject>::Adopt(new CGGameTripleRectRotateLevelObject());
    g->SetName(u"ring8");
    g->m_strSndFilename.Assign(u"click");
    g->m_vPos = {5, 6, 7};
    g->m_rcGame.Set(-10, -10, 10, 10, 0);
    g->m_nRows = 1;
    g->m_nCols = 2;
    g->m_vTileSize = {40, 30};
    g->m_fRotateTime = 0.75f;
    g->m_nGenerateTurnCount = 3;
    g->SetTiles({{1, 0, 1, {}}, {0, 1, 0, {}}});
    const std::string golden = base + TriplePart(1);
    EXPECT_EQ(WriteWhole(*g), golden);
    // Versions 1 and 2 both read into the same object, and it always writes back as version 1.
    for (int32_t version : {1, 2}) {
        int64_t left = -1;
        auto read = ReadWhole(base + TriplePart(version), &left);
        auto* t = dynamic_cast<CGGameTripleRectRotateLevelObject*>(read.Get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t->Kinds(), (Kinds{1, 0}));
        EXPECT_EQ(t->m_nGenerateTurnCount, 3);
        EXPECT_EQ(WriteWhole(*t), golden);
        // With no scramble, Reset lays out the second fields of tiles {1, 0, 1} and {0, 1, 0},
        // giving kinds 0 and 1.
        t->m_nGenerateTurnCount = 0;
        t->Reset();
        EXPECT_EQ(t->Kinds(), (Kinds{0, 1}));
    }
    // A record without tiles gets fresh ones for its grid.
    std::string empty = base + TriplePart(1);
    // Dropping 44 bytes removes the tile count and both tiles; a zero count takes their place. The
    // reader then makes rows x columns = 2 fresh tiles of kind 0.
    empty.resize(empty.size() - 44);
    empty += I32(0);
    auto read = ReadWhole(empty);
    auto* t = dynamic_cast<CGGameTripleRectRotateLevelObject*>(read.Get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Kinds(), (Kinds{0, 0}));
}

TEST_F(TripleRect, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = BasePart(LOTID_GameTripleRectRotate, CGGameTripleRectRotateLevelObject::kFlags,
                                       CGGameTripleRectRotateLevelObject::kAvailableFlags) +
                              TriplePart(1);
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<CGGameTripleRectRotateLevelObject*>(read.Get());
        if (!g)
            continue;
        // Points around the object's position (5, 6), inside its -10..10 rectangle: the corner,
        // the position itself, and near the far edge.
        for (float d : {-10.0f, 0.0f, 8.0f}) {
            g->OnMouseMove(5 + d, 6 + d, 0);
            g->OnMouseLBtnDown(5 + d, 6 + d, 1);
            TripleSettle(*g);
        }
        // A damaged record can hold any scramble count; capping it at 32 keeps Reset short.
        g->m_nGenerateTurnCount = std::min(g->m_nGenerateTurnCount, 32);
        g->Reset();
        g->SkipGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
