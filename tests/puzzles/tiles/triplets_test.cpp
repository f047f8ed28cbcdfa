// The frog-jump swap row and the row pieces it shares: jumps as a player
// makes them, the goal, the offsets, the piece atlas, the editor table, and
// its record against golden bytes written by hand, older versions and
// damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edit_params.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_bytes.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "puzzles/kit/jump_row.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "puzzles/tiles/triplets.h"
#include "support/damaged_input.h"
#include "support/whole_records.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

using Kinds = std::vector<int32_t>;
using TripletsGame = CGGameTripletsLevelObject;

// Counts every flags change that sets any solved bit, then passes the change on. The solve test
// uses it to prove the solved signal comes exactly once.
class CountingTriplets : public TripletsGame {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        if (set & kSolvedStateBits)
            ++m_nSolvedSignals;
        TripletsGame::OnFlagsChanged(set, cleared);
    }
    int m_nSolvedSignals = 0;
};

// Seven 80-unit cells 100 units apart at the origin.
template <class T = TripletsGame>
CRefPtr<T> Row()
{
    // Cell i spans x = 100i to 100i + 80, with a 20-unit gap before the next cell and a z of 1 on
    // each rectangle. For example, cell 2 spans 200-280.
    auto g = CRefPtr<T>::Adopt(new T());
    g->m_vPos = {0, 0, 3};
    for (int i = 0; i < kJumpRowCells; ++i)
        g->m_rcTile[i].Set(100.0f * static_cast<float>(i), 0, 100.0f * static_cast<float>(i) + 80.0f, 80, 1);
    return g;
}

// Clicks the centre of a Row() cell; cell 2 gives (240, 40).
bool TripletsClick(TripletsGame& g, int32_t cell) { return g.OnMouseLBtnDown(100.0f * static_cast<float>(cell) + 40.0f, 40, 1); }

Kinds KindsOf(const TripletsGame& g)
{
    Kinds k;
    for (const CGJumpRowCell& c : g.Row().arrCells)
        k.push_back(c.nKind);
    return k;
}

// Three pieces of kind 1, the gap (kind 0) at cell 3, and three pieces of kind 2. The goal is the
// mirror image.
const Kinds kTripletsStart = {1, 1, 1, 0, 2, 2, 2};
// Fifteen clicks, each naming the cell whose piece moves into the gap.
const std::vector<int32_t> kSolution = {2, 4, 5, 3, 1, 0, 2, 4, 6, 5, 3, 1, 2, 4, 3};

class Triplets : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEventKinds();
        RegisterTilePuzzles();
    }
};

// ---- jumps

TEST_F(Triplets, PiecesJumpIntoTheGapFromOneOrTwoCellsEitherWay)
{
    // A piece moves only into the gap, and only from one or two cells away on either side. Every
    // other click changes nothing.
    const struct {
        const char* name;
        std::vector<int32_t> clicks;
        Kinds kinds;
    } cases[] = {
        {"cell 0 is too far", {0}, kTripletsStart},
        {"cell 1 jumps over 2", {1}, {1, 0, 1, 1, 2, 2, 2}},
        {"cell 2 steps", {2}, {1, 1, 0, 1, 2, 2, 2}},
        {"the gap itself moves nothing", {3}, kTripletsStart},
        {"cell 4 steps", {4}, {1, 1, 1, 2, 0, 2, 2}},
        {"cell 5 jumps over 4", {5}, {1, 1, 1, 2, 2, 0, 2}},
        {"cell 6 is too far", {6}, kTripletsStart},
        {"a piece goes back the way it came", {2, 3}, kTripletsStart},
        {"a jump back over a piece of the other kind", {4, 2, 3}, {1, 1, 2, 0, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Row();
        for (int32_t cell : c.clicks)
            EXPECT_TRUE(TripletsClick(*g, cell));
        EXPECT_EQ(KindsOf(*g), c.kinds);
    }
}

TEST_F(Triplets, TheFifteenMoveSolutionSignalsOnceAndTheRowStaysPlayable)
{
    // Checking before each click shows the signal cannot arrive before the fifteenth move.
    auto g = Row<CountingTriplets>();
    for (size_t k = 0; k < kSolution.size(); ++k) {
        ASSERT_EQ(g->m_nSolvedSignals, 0) << "move " << k;
        TripletsClick(*g, kSolution[k]);
    }
    EXPECT_EQ(KindsOf(*g), (Kinds{2, 2, 2, 0, 1, 1, 1}));
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    // A click on the solved row is taken again with no new bits.
    TripletsClick(*g, 0);
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    // The gap is at cell 3 here, so the piece of kind 1 at cell 4 steps into it; play goes on
    // after the solve.
    TripletsClick(*g, 4);
    EXPECT_EQ(KindsOf(*g), (Kinds{2, 2, 2, 1, 0, 1, 1}));
    EXPECT_TRUE(g->IsUIActive());
    // A reset brings the start back without taking the flags.
    g->Reset();
    // The start comes back, but the solved bits stay set.
    EXPECT_EQ(KindsOf(*g), kTripletsStart);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
}

TEST_F(Triplets, HitsHoversAndClicksOffTheCells)
{
    auto g = Row();
    g->m_rcTile[6] = {};  // a cell left at zero size cannot be hit
    float z = 0;
    EXPECT_TRUE(g->HitTest(180, 80, &z));  // bounds included
    // The cell rectangle's z of 1 plus the position's z of 3.
    EXPECT_FLOAT_EQ(z, 4.0f);
    // x = 90 falls in the 80-100 gap between cells 0 and 1.
    EXPECT_FALSE(g->HitTest(90, 40, nullptr));
    // Cell 6 would span 600-680, but it was zeroed above.
    EXPECT_EQ(g->CellAt(600, 0), -1);
    EXPECT_TRUE(g->OnMouseMove(240, 40, 0));
    EXPECT_EQ(g->GetHoverCell(), 2);
    // OnMouseMove reports false off the cells. x = 290 lies in the gap between cell 2 (200-280)
    // and cell 3 (300-380).
    EXPECT_FALSE(g->OnMouseMove(290, 40, 0));
    EXPECT_EQ(g->GetHoverCell(), -1);
    EXPECT_TRUE(g->OnMouseLBtnDown(290, 40, 1));  // taken, nothing moves
    EXPECT_EQ(KindsOf(*g), kTripletsStart);
    CGRect bounds;
    // The bounds cover only cells with a size: from cell 0's left edge at 0 to cell 5's right edge
    // at 580, since cell 6 is zero.
    ASSERT_TRUE(g->GetBoundingRect(bounds, false));
    EXPECT_FLOAT_EQ(bounds.left, 0.0f);
    EXPECT_FLOAT_EQ(bounds.right, 580.0f);
    EXPECT_FLOAT_EQ(bounds.z, 4.0f);
}

TEST_F(Triplets, OffsetsDecayBySpeedAndStopAtZero)
{
    auto g = Row();
    g->m_fSpeed = 10.0f;
    g->Row().arrCells[0].fOffset = 3.0f;
    g->Row().arrCells[1].fOffset = -3.0f;
    g->Row().arrCells[2].fOffset = 0.5f;
    // Each offset moves toward 0 by speed x time = 10 x 0.1 = 1. So 3 becomes 2 and -3 becomes -2,
    // while 0.5 stops at 0 rather than passing it.
    g->Update(1, 0.1f);
    g->Update(1, 0.1f);  // the same frame again runs nothing
    EXPECT_FLOAT_EQ(g->Row().arrCells[0].fOffset, 2.0f);
    EXPECT_FLOAT_EQ(g->Row().arrCells[1].fOffset, -2.0f);
    // The decay clamps at zero instead of going to -0.5.
    EXPECT_FLOAT_EQ(g->Row().arrCells[2].fOffset, 0.0f);
    // A move sets both offsets to 0.
    TripletsClick(*g, 1);
    EXPECT_FLOAT_EQ(g->Row().arrCells[1].fOffset, 0.0f);
}

TEST_F(Triplets, ThePieceAtlasLayouts)
{
    // Type 1 lays the atlas out as two columns (plain, highlighted) and one row per kind, each
    // 0.25 high. Type 2 puts four cells side by side. Any other type, kind 0 or kind 3 is not
    // drawn.
    const struct {
        int32_t type, kind;
        bool highlighted;
        bool drawn;
        CGRect uv;
    } cases[] = {
        {1, 1, false, true, {0, 0, 0.5f, 0.25f}},     {1, 1, true, true, {0.5f, 0, 1, 0.25f}},
        {1, 2, false, true, {0, 0.25f, 0.5f, 0.5f}},  {1, 2, true, true, {0.5f, 0.25f, 1, 0.5f}},
        {2, 1, false, true, {0, 0, 0.25f, 0.5f}},     {2, 1, true, true, {0.25f, 0, 0.5f, 0.5f}},
        {2, 2, false, true, {0.5f, 0, 0.75f, 0.5f}},  {2, 2, true, true, {0.75f, 0, 1, 0.5f}},
        {3, 1, false, false, {}},                     {0, 2, false, false, {}},
        {1, 0, false, false, {}},                     {2, 3, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.kind << " " << c.highlighted);
        CGRect uv;
        // On false nothing is drawn and uv is not checked.
        ASSERT_EQ(JumpRowPieceUV(c.type, c.kind, c.highlighted, 1.0f, 0.5f, uv), c.drawn);
        if (!c.drawn)
            continue;
        EXPECT_FLOAT_EQ(uv.left, c.uv.left);
        EXPECT_FLOAT_EQ(uv.top, c.uv.top);
        EXPECT_FLOAT_EQ(uv.right, c.uv.right);
        EXPECT_FLOAT_EQ(uv.bottom, c.uv.bottom);
    }
}

// ---- editor table

TEST_F(Triplets, TheEditorTableNamesEachCellAndTheAtlasKinds)
{
    auto g = Row();
    // Thirty-six shared parameters come first. The row's own fourteen begin with its header, and
    // m_rcTile[0] sits at 36 + 2.
    EXPECT_EQ(g->GetClassID(), 1041);
    EXPECT_EQ(g->GetParamCount(), 36 + 14);
    EXPECT_EQ(std::u16string(g->GetParamName(36)), u"GameTriplets Level Object");
    EXPECT_EQ(std::u16string(g->GetParamName(36 + 5)), u"m_rcTile[3]");
    EXPECT_EQ(std::u16string(g->GetParamCaption(u"m_rcTile[3]")), u"Game Rect [3]");
    EXPECT_EQ(g->GetParamType(u"m_nTexType"), nEPT_Enum);
    // The second enum entry, value 2, is the type-2 layout checked in the atlas test.
    EXPECT_EQ(g->GetEnumCount(u"m_nTexType"), 2);
    EXPECT_EQ(std::u16string(g->GetEnumNames(u"m_nTexType")[1]), u"Horizontal Line");
    EXPECT_EQ(g->GetEnumValues(u"m_nTexType")[1], 2);
    EXPECT_EQ(std::u16string(g->GetParamCaption(u"m_fSpeed")), u"Tile Speed");
    CEditParamValue v;
    v.SetRect({1, 2, 3, 4, 5});
    ASSERT_TRUE(g->SetParamValue(u"m_rcTile[5]", v));
    EXPECT_FLOAT_EQ(g->m_rcTile[5].bottom, 4.0f);
    ASSERT_TRUE(g->GetParamValue(u"m_rcTile[5]", v));
    EXPECT_FLOAT_EQ(v.m_rcValue.z, 5.0f);
    v.SetInt(1);
    // A rectangle parameter refuses an int value.
    EXPECT_FALSE(g->SetParamValue(u"m_rcTile[5]", v));
    TripletsClick(*g, 2);
    // Setting m_btnReset resets the row even when the value given is false.
    v.SetBool(false);
    ASSERT_TRUE(g->SetParamValue(u"m_btnReset", v));
    EXPECT_EQ(KindsOf(*g), kTripletsStart);
    auto fresh = CRefPtr<TripletsGame>::Adopt(new TripletsGame());
    EXPECT_EQ(fresh->m_nFlags, 0x40000006u);
    EXPECT_EQ(fresh->m_nAvailableFlags, 0x400000C7u);
    EXPECT_EQ(std::u16string(fresh->GetName()), u"triplets_");
}

// ---- record

std::string TripletsBasePart()
{
    return qxtest::BasePart(LOTID_GameTriplets, TripletsGame::kFlags, TripletsGame::kAvailableFlags);
}

// The row after one click on cell 2, a cell offset left over, field by field.
std::string TripletsPart(int32_t version)
{
    // Fields in order: version, name, position, speed, then seven rectangles (left, top, right,
    // bottom, z), the texture name, the texture type from version 2 on, and each cell's kind and
    // offset.
    std::string s = I32(version) + Str(u"tr") + Vec3(10, 20, 30) + F32(25);
    for (int i = 0; i < 7; ++i)
        s += F32(100.0f * static_cast<float>(i)) + F32(0) + F32(100.0f * static_cast<float>(i) + 80.0f) + F32(80) +
             F32(1);
    s += Str(u"frogs.png");
    // A version-1 record has no texture type, so reading it keeps the default of 1.
    if (version >= 2)
        s += I32(2);
    const int32_t kinds[] = {1, 1, 0, 1, 2, 2, 2};
    for (int i = 0; i < 7; ++i)
        s += I32(kinds[i]) + F32(i == 6 ? 1.5f : 0.0f);
    return s;
}

TEST_F(Triplets, TheRecordIsTheHandWrittenBytesBothWaysAndOlderVersionsKeepTheDefaults)
{
    auto g = Row();
    g->SetName(u"tr");
    g->m_vPos = {10, 20, 30};
    g->m_fSpeed = 25;
    g->m_strTexFilename.Assign(u"frogs.png");
    g->m_nTexType = 2;
    // Cell rectangles are taken relative to the position (10, 20), so (250, 60) is cell 2's
    // centre. That click leaves the kinds written in TripletsPart.
    g->OnMouseLBtnDown(10 + 240, 20 + 40, 1);
    g->Row().arrCells[6].fOffset = 1.5f;
    const std::string golden = TripletsBasePart() + TripletsPart(3);
    EXPECT_EQ(qxtest::WriteWhole(*g), golden);
    // Versions 1 to 3 all read fully. Only version 1 lacks the texture type, and only version 3 is
    // compared byte for byte on writing.
    const struct {
        int32_t version;
        int32_t texType;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        int64_t left = -1;
        auto read = qxtest::ReadWhole(TripletsBasePart() + TripletsPart(c.version), &left);
        auto* t = dynamic_cast<TripletsGame*>(read.Get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t->m_nTexType, c.texType);
        EXPECT_FLOAT_EQ(t->m_fSpeed, 25.0f);
        EXPECT_EQ(KindsOf(*t), (Kinds{1, 1, 0, 1, 2, 2, 2}));
        EXPECT_FLOAT_EQ(t->Row().arrCells[6].fOffset, 1.5f);
        if (c.version == 3) {
            EXPECT_EQ(qxtest::WriteWhole(*t), golden);
        }
    }
    // The version field follows the base part. Version 4 is beyond what the reader takes, so the
    // whole read fails.
    std::string later = golden;
    later.replace(TripletsBasePart().size(), 4, I32(4));
    EXPECT_FALSE(qxtest::ReadWhole(later));
}

TEST_F(Triplets, DamagedRecordsFailCleanlyOrGiveARowThatPlaysAndSaves)
{
    for (const auto& v : qxtest::Damaged(TripletsBasePart() + TripletsPart(3))) {
        SCOPED_TRACE(v.what);
        auto read = qxtest::ReadWhole(v.bytes);
        auto* g = dynamic_cast<TripletsGame*>(read.Get());
        if (!g)
            continue;
        for (int32_t cell = 0; cell < 7; ++cell) {
            // Each cell's centre is taken relative to the read position, the same way as the click
            // in the golden test.
            const float x = g->m_vPos.x + 100.0f * static_cast<float>(cell) + 40.0f, y = g->m_vPos.y + 40.0f;
            g->OnMouseMove(x, y, 0);
            g->OnMouseLBtnDown(x, y, 1);
        }
        // One second of decay runs on whatever offsets and speed the damaged record left.
        g->Update(5, 1.0f);
        EXPECT_FALSE(qxtest::WriteWhole(*g).empty());
    }
}

} // namespace
