// The catalogue search: scrolling, right and wrong clicks with the tile's
// variable, the solve, the drawing's transform, and the record against
// golden bytes written by hand, older versions and damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_frame.h"
#include "level/logic_variable.h"
#include "memory_support.h"
#include "puzzles/memory/catalog.h"
#include "support/damaged_input.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

using Ints = std::vector<int32_t>;
using Catalog = CGCatalogLevelObject;

// Counts each flag change whose set bits include the solved bits, then passes the change on so the
// catalogue's own handling still runs. The tests read the count to see the solve signalled once or
// not at all.
class CountingCatalog : public Catalog {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        if (set & kSolvedStateBits)
            ++m_nSolvedSignals;
        Catalog::OnFlagsChanged(set, cleared);
    }
    int m_nSolvedSignals = 0;
};

// A catalogue of rows x cols 10-unit tiles with its window at the origin,
// the solved bits available (as a level that wants them stores), reset.
template <class T = Catalog>
CRefPtr<T> Search(int32_t rows, int32_t cols, int32_t showRows, int32_t showCols)
{
    auto c = CRefPtr<T>::Adopt(new T());
    c->m_vPos = {0, 0, 0};
    // The window gets ten units per shown tile. A point's catalogue column is its x offset divided
    // by 10 plus the first column, even past the window's right edge, as long as that column
    // exists.
    c->m_rcGame.Set(0, 0, 10.0f * static_cast<float>(showCols), 10.0f * static_cast<float>(showRows), 0);
    c->m_nRealRows = rows;
    c->m_nRealCols = cols;
    c->m_nShowRows = showRows;
    c->m_nShowCols = showCols;
    c->m_fRealTileWidth = c->m_fRealTileHeight = 10.0f;
    c->m_nAvailableFlags |= kSolvedStateBits;
    // Reset comes last because it works from the sizes set above. The tests then start at first
    // column 0 with one cell state per real cell (rows x cols).
    c->Reset();
    return c;
}

// Appends a right tile at a cell of the whole catalogue, not of the window, whose find sets the
// named variable. The catalogue's array adopts the new tile.
void AddRight(Catalog& c, int32_t row, int32_t col, const char16_t* variable)
{
    auto* t = new Catalog::CGRightTile();
    t->m_nRow = row;
    t->m_nCol = col;
    t->m_strLogicVarName.Assign(variable);
    c.m_arrRightTiles.Adopt(t);
}

// A null text leaves the command string unassigned; the first test shows that such an event still
// scrolls left.
CRefPtr<CGLevelEvent> CatalogCommand(const char16_t* text)
{
    auto* s = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
    if (text)
        s->m_strCmdID.Assign(text);
    return CRefPtr<CGLevelEvent>::Adopt(s);
}

class CatalogTest : public memtest::PuzzleTest {};

TEST_F(CatalogTest, LeftAndRightJumpTheWindowByTheColumnStep)
{
    // Each case scrolls a 2 x 12 catalogue that shows 4 columns and records the first column after
    // each command. With step 4, "left" moves 0 to 4 to 8, and a third "left" stays at 8 because
    // 12 would pass the last column, 11. "right" then goes 8 to 4 to 0 and stops at 0. With step
    // 1, three lefts reach 3 and one right returns to 2.
    const struct {
        int32_t step;
        std::vector<const char16_t*> commands;
        Ints firstColumns;
    } cases[] = {
        {4, {u"left", u"left", u"left", u"right", u"right", u"right"}, {4, 8, 8, 4, 0, 0}},
        {1, {u"left", u"left", u"left", u"right"}, {1, 2, 3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        auto s = Search(2, 12, 2, 4);
        s->m_nDeltaColScroll = c.step;
        Ints seen;
        for (const char16_t* cmd : c.commands) {
            auto e = CatalogCommand(cmd);
            s->OnEvent(e.Get());
            // Every recognised command marks the event processed, even one that cannot move the
            // window.
            EXPECT_TRUE(e->IsProcessed());
            seen.push_back(s->GetFirstCol());
        }
        EXPECT_EQ(seen, c.firstColumns);
    }
    // A step of one reaches the last column; columns past the end take no clicks.
    auto s = Search(2, 12, 2, 4);
    // Eleven steps of one take the first column from 0 to 11, the last real column, although four
    // columns are shown.
    for (int i = 0; i < 11; ++i)
        s->ScrollLeft();
    EXPECT_EQ(s->GetFirstCol(), 11);
    s->ScrollLeft();
    EXPECT_EQ(s->GetFirstCol(), 11);
    // Cells are numbered over the whole catalogue, so row 0, column 11 is cell 11. x 15 would be
    // column 12, which does not exist, so it gives -1.
    EXPECT_EQ(s->CellFromPoint(5, 5), 11);
    EXPECT_EQ(s->CellFromPoint(15, 5), -1);
    // Other strings and command events are left unmarked; a string never filled scrolls left.
    auto other = CatalogCommand(u"LEFT");
    s->OnEvent(other.Get());
    EXPECT_FALSE(other->IsProcessed());
    auto skip = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdEvent));
    static_cast<CGCmdEvent*>(skip.Get())->m_nCmdID = EGCEC_Skip;
    s->OnEvent(skip.Get());
    EXPECT_FALSE(skip->IsProcessed());
    auto fresh = Search(2, 12, 2, 4);
    auto empty = CatalogCommand(nullptr);
    fresh->OnEvent(empty.Get());
    EXPECT_TRUE(empty->IsProcessed());
    EXPECT_EQ(fresh->GetFirstCol(), 1);
}

TEST_F(CatalogTest, ClicksMarkEachTileOnceAndRightFindsSetTheirVariable)
{
    // The right tile names found_ring, which is held by this frame; the catalogue is added as the
    // frame's child before any click.
    auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    auto found = CRefPtr<CGLogicVariable>::Adopt(new CGLogicVariable());
    found->SetName(u"found_ring");
    found->SetValue(false);
    frame->AddVariable(found.Get());
    auto s = Search<CountingCatalog>(2, 3, 2, 2);
    AddRight(*s, 1, 2, u"found_ring");
    AddRight(*s, 0, 0, u"no_such_variable");
    frame->AddChild(s.Get());
    s->ScrollLeft();  // columns 1 and 2 shown
    // Cells are numbered row * 3 + column. With the window at column 1, (5, 5) is row 0, column 1,
    // cell 1, a wrong tile, marked 2. (15, 15) is row 1, column 2, cell 5, the right tile, marked
    // 1. Remaining starts at the six cells and only a right find lowers it, to 5. A repeated click
    // keeps the marks. (25, 5) would be column 3 and (-3, 5) lies left of the window, so both
    // answer false.
    const struct {
        const char* what;
        float x, y;
        bool answer;
        Ints states;
        int32_t remaining;
    } clicks[] = {
        {"a wrong tile", 5, 5, true, {0, 2, 0, 0, 0, 0}, 6},
        {"the right tile at row 1, column 2", 15, 15, true, {0, 2, 0, 0, 0, 1}, 5},
        {"a second click changes nothing", 15, 15, true, {0, 2, 0, 0, 0, 1}, 5},
        {"past the catalogue's last column", 25, 5, false, {0, 2, 0, 0, 0, 1}, 5},
        {"before the window's corner", -3, 5, false, {0, 2, 0, 0, 0, 1}, 5},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s->OnMouseLBtnDown(c.x, c.y, 1), c.answer);
        EXPECT_EQ(s->GetCellStates(), c.states);
        EXPECT_EQ(s->GetRemaining(), c.remaining);
    }
    // The right find has set the frame's variable to true.
    EXPECT_TRUE(found->GetValue());
    // A right tile whose variable the frame lacks still counts.
    s->ScrollRight();
    // With the window back at column 0, (5, 5) is cell 0, the right tile naming no_such_variable.
    // It is still marked found and remaining drops from 5 to 4.
    EXPECT_TRUE(s->OnMouseLBtnDown(5, 5, 1));
    EXPECT_EQ(s->GetRemaining(), 4);
    EXPECT_TRUE(s->IsUIActive());
    EXPECT_EQ(s->m_nSolvedSignals, 0);  // finds are not every tile
    frame->RemoveChild(s.Get());
}

TEST_F(CatalogTest, TheSearchSolvesWhenEveryTileIsARightFind)
{
    // Both cells are right tiles with empty variable names, so the puzzle solves on the second
    // find with no variable to set.
    auto s = Search<CountingCatalog>(1, 2, 1, 2);
    AddRight(*s, 0, 0, u"");
    AddRight(*s, 0, 1, u"");
    s->OnMouseMove(5, 5, 0);
    // Before the solve, hover follows the pointer: (5, 5) is cell 0.
    EXPECT_EQ(s->GetHoverCell(), 0);
    s->OnMouseLBtnDown(5, 5, 1);
    EXPECT_EQ(s->m_nSolvedSignals, 0);
    // The second find brings remaining to 0. The solved bits are signalled exactly once, the UI
    // goes inactive and later clicks answer false.
    s->OnMouseLBtnDown(15, 5, 1);
    EXPECT_EQ(s->GetRemaining(), 0);
    EXPECT_EQ(s->m_nSolvedSignals, 1);
    EXPECT_FALSE(s->IsUIActive());
    EXPECT_FALSE(s->OnMouseLBtnDown(5, 5, 1));
    s->OnMouseMove(15, 5, 0);
    EXPECT_EQ(s->GetHoverCell(), 0);  // no hover once solved
    // Scrolling still works.
    s->ScrollLeft();
    EXPECT_EQ(s->GetFirstCol(), 1);
}

TEST_F(CatalogTest, DrawingGivesTheCallerItsWorldMatrixBack)
{
    // The caller's world matrix is a translation by (30, 40). Drawing, once plain and once with
    // m_fVibroTime set, must leave that matrix with its translation and a scale of 1. A null
    // renderer makes Draw return false.
    auto s = Search(2, 3, 2, 2);
    CGMatrix world;
    world.SetTranslation(30, 40, 0);
    m_renderer->SetWorldTransform(world);
    EXPECT_TRUE(s->Draw(m_renderer.Get()));
    s->m_fVibroTime = 1.0f;
    EXPECT_TRUE(s->Draw(m_renderer.Get()));
    const CGMatrix& after = m_renderer->GetWorldMatrix();
    EXPECT_FLOAT_EQ(after.m[3][0], 30.0f);
    EXPECT_FLOAT_EQ(after.m[3][1], 40.0f);
    EXPECT_FLOAT_EQ(after.m[0][0], 1.0f);
    EXPECT_FALSE(s->Draw(nullptr));
}

// ---- record

constexpr uint32_t kCatalogFlags = Catalog::kFlags;
constexpr uint32_t kCatalogAvailable = Catalog::kAvailableFlags;

// A 1 x 3 catalogue, the window at column 1, one wrong click, field by field.
std::string CatalogPart(int32_t version)
{
    // Version, the name "cat", position (5, 6, 7), five values for the window rectangle (20 wide,
    // 10 high), then three file names.
    std::string s = I32(version) + Str(u"cat") + Vec3(5, 6, 7) + F32(0) + F32(0) + F32(20) + F32(10) + F32(1);
    s += Str(u"state.png") + Str(u"over.png") + Str(u"check.png");
    // The first two ints are the real rows and columns, 1 x 3; the damaged-record test overwrites
    // exactly these eight bytes.
    s += I32(1) + I32(3) + I32(1) + I32(2) + I32(0) + I32(1);
    s += F32(10) + F32(10) + F32(64) + F32(48) + I32(1) + I32(1);
    // The list: a count of 2, an entry at row 0, column 2 naming "v", and an entry holding only 0.
    s += I32(2) + I32(1) + I32(0) + I32(2) + Str(u"v") + I32(0);  // a right tile and an empty entry
    // Version 3 adds the two sound names, "no" reading back as the wrong-click sound. Version 4
    // adds a counted list of cell states (3 cells: 2, 0, 0). Version 2 onward ends with a count
    // that reads back as the remaining count, 3.
    if (version >= 3)
        s += Str(u"yes") + Str(u"no");
    if (version >= 4)
        s += I32(3) + I32(2) + I32(0) + I32(0);
    if (version >= 2)
        s += I32(3);
    return s;
}

TEST_F(CatalogTest, TheRecordIsTheHandWrittenBytesBothWays)
{
    const std::string base = memtest::BasePart(LOTID_Catalog, kCatalogFlags, kCatalogAvailable);
    int64_t left = -1;
    // ReadWhole reports through left how many bytes it did not consume; 0 means the record was
    // read exactly.
    auto read = memtest::ReadWhole(base + CatalogPart(4), &left);
    auto* c = dynamic_cast<Catalog*>(read.Get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(c->GetFirstCol(), 1);
    EXPECT_EQ(c->GetCellStates(), (Ints{2, 0, 0}));
    EXPECT_EQ(c->GetRemaining(), 3);
    ASSERT_EQ(c->m_arrRightTiles.GetCount(), 1);  // the empty entry adds none
    EXPECT_EQ(std::u16string(c->m_arrRightTiles.GetAt(0)->GetDisplayText()), u" (0, 2)");
    // Written again, the empty entry is gone: one right tile, count 1.
    std::string again = base + CatalogPart(4);
    // The expected rewrite differs only in the list: its count 2 becomes 1, and the empty entry's
    // 0, found just before the "yes" string, is erased.
    const size_t listAt = again.find(std::string(I32(2) + I32(1) + I32(0) + I32(2)));
    again.replace(listAt, 4, I32(1));
    again.erase(again.find(I32(0) + Str(u"yes")), 4);
    EXPECT_EQ(memtest::WriteWhole(*c), again);
    // A resumed search goes on: the right tile on the window's second column.
    EXPECT_TRUE(c->OnMouseLBtnDown(5 + 15, 6 + 5, 1));
    EXPECT_EQ(c->GetRemaining(), 2);
}

TEST_F(CatalogTest, OlderVersionsTakeNoClickUntilReset)
{
    // Versions before 4 carry no cell states. Before 3 there are no sound names, which read as
    // empty. Before 2 there is no remaining count, which reads as 0.
    for (int32_t version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        int64_t left = -1;
        auto read = memtest::ReadWhole(memtest::BasePart(LOTID_Catalog, kCatalogFlags, kCatalogAvailable) + CatalogPart(version), &left);
        auto* c = dynamic_cast<Catalog*>(read.Get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(std::u16string(c->m_strWrongSndFilename.c_str()), version >= 3 ? u"no" : u"");
        EXPECT_EQ(c->GetRemaining(), version >= 2 ? 3 : 0);
        // No cell states: the click answers as it does but marks nothing.
        c->OnMouseLBtnDown(5 + 15, 6 + 5, 1);
        EXPECT_TRUE(c->GetCellStates().empty());
        // Reset rebuilds the cell states, sets remaining to 3 and puts the window at column 0. An
        // x offset of 25 is then column 2, the right tile, though the window is only 20 wide.
        c->Reset();
        EXPECT_EQ(c->GetFirstCol(), 0);
        EXPECT_TRUE(c->OnMouseLBtnDown(5 + 25, 6 + 5, 1));
        EXPECT_EQ(c->GetRemaining(), 2);
    }
}

TEST_F(CatalogTest, RecordsOutsideTheBoundsAreRefusedAndDamagedOnesFailCleanly)
{
    const std::string base = memtest::BasePart(LOTID_Catalog, kCatalogFlags, kCatalogAvailable);
    std::string huge = CatalogPart(4);
    // Offset of the rows and columns: 4 (version) + 10 ("cat": a 4-byte length and 2 bytes per
    // character) + 12 (position) + 20 (rectangle) + three file names of 22, 20 and 22 bytes,
    // giving 110. A 300 x 300 catalogue is refused.
    const size_t sizeAt = 4 + 10 + 12 + 20 + (4 + 18) + (4 + 16) + (4 + 18);
    huge.replace(sizeAt, 8, I32(300) + I32(300));
    EXPECT_FALSE(memtest::ReadWhole(base + huge));
    const std::string valid = base + CatalogPart(4);
    // Each damaged copy either fails to read, or gives a catalogue that must take moves and clicks
    // at offsets from -5 up to 1e30, scrolling, drawing and reset, and still write a non-empty
    // record.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = memtest::ReadWhole(v.bytes, nullptr, m_renderer.Get());
        auto* c = dynamic_cast<Catalog*>(read.Get());
        if (!c)
            continue;
        for (float x : {-5.0f, 5.0f, 15.0f, 25.0f, 1e30f}) {
            c->OnMouseMove(c->m_vPos.x + x, c->m_vPos.y + 5, 0);
            c->OnMouseLBtnDown(c->m_vPos.x + x, c->m_vPos.y + 5, 1);
        }
        c->ScrollLeft();
        c->ScrollRight();
        c->Draw(m_renderer.Get());
        c->Reset();
        EXPECT_FALSE(memtest::WriteWhole(*c).empty());
    }
}

} // namespace
