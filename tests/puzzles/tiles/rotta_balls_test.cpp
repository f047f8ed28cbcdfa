// The hexagonal ball puzzle: its layout, turns as a player presses and
// releases, the command words, the board size, authoring, and its record
// against golden bytes, in its older version and damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/edit_params.h"
#include "puzzles/tiles/rotta_balls.h"
#include "render/exp_geometry_r.h"
#include "support/damaged_input.h"
#include "turning_support.h"

using namespace QX20;
using namespace turningtest;

namespace {

using Colors = std::vector<int32_t>;
using Hexagon = Counting<CGGameRottaBallsLevelObject>;
using Stored = CGGameRottaBallsLevelObject::CStoredCell;

constexpr float kR = 20.0f;
constexpr float kM = 4.0f;

// A hexagon of n = 5 centred on (400, 300), balls of radius 20 four apart;
// every cell shows its own index as its colour, and that is also its start
// and its solution.
CRefPtr<Hexagon> Hex(int32_t n = 5)
{
    auto g = MakeCounting<CGGameRottaBallsLevelObject>();
    g->m_vPos = {300, 200, 3};
    g->m_rcGame.Set(0, 0, 200, 200, 0);
    g->m_fBallRadius = kR;
    g->m_fBallsMargin = kM;
    g->m_nCenterRowBallsCount = n;
    g->ResetGame();
    std::vector<Stored> cells = g->StoredCells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto c = static_cast<int32_t>(i);
        cells[i].nCurColor = cells[i].nInitColor = cells[i].nTrueColor = c;
    }
    g->SetCells(cells);
    return g;
}

Colors RottaIdentity(size_t n)
{
    Colors c(n);
    std::iota(c.begin(), c.end(), 0);
    return c;
}

// The level point at the centre of cell (row, column).
CGVector2 RottaAt(const CGGameRottaBallsLevelObject& g, int32_t row, int32_t column)
{
    const CGVector2 o = g.Origin();
    const CGVector2 h = g.Cell(row * g.m_nCenterRowBallsCount + column)->m_vHomePos;
    return {o.x + h.x, o.y + h.y};
}

// A press and a release on the ball at (row, column).
void RottaClick(CGGameRottaBallsLevelObject& g, int32_t row, int32_t column)
{
    const CGVector2 p = RottaAt(g, row, column);
    g.OnMouseLBtnDown(p.x, p.y, 1);
    g.OnMouseLBtnUp(p.x, p.y, 0);
}

void RottaSettle(CGLevelObject& g)
{
    static int32_t stamp = 4000;
    g.Update(++stamp, 1.0f);
}

class RottaBalls : public TurningTest {};

TEST_F(RottaBalls, FiveRowsHoldNineteenBallsOfWhichSevenTurn)
{
    for (auto [n, balls, turnable] : {std::tuple{5, 19, 7}, {7, 37, 19}}) {
        SCOPED_TRACE(n);
        auto g = Hex(n);
        ASSERT_EQ(g->CellCount(), n * n);
        EXPECT_EQ(g->OnBoardCount(), balls);
        int32_t turns = 0;
        for (int32_t r = 0; r < n; ++r)
            for (int32_t c = 0; c < n; ++c)
                turns += g->IsOnBoard(r * n + c) && g->CanRotateAround(r, c, false) ? 1 : 0;
        EXPECT_EQ(turns, turnable);
    }
    auto g = Hex();
    // Rows of 3, 4, 5, 4, 3 balls; the middle row a little below the origin.
    const bool rows[5][5] = {{0, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 0}, {0, 1, 1, 1, 0}};
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c)
            EXPECT_EQ(g->IsOnBoard(r * 5 + c), rows[r][c]) << r << "," << c;
    const float pitch = 2 * kR + kM;
    EXPECT_NEAR(g->Cell(12)->m_vHomePos.y, kR * (1.0f - 0.8660254f), 1e-4f);
    EXPECT_FLOAT_EQ(g->Cell(12)->m_vHomePos.x, 0.0f);
    EXPECT_FLOAT_EQ(g->Cell(11)->m_vHomePos.x, -pitch);
    // Shifted rows sit half a ball between the rows beside them.
    EXPECT_FLOAT_EQ(g->Cell(7)->m_vHomePos.x, pitch / 2);
    EXPECT_NEAR(g->Cell(7)->m_vHomePos.y, g->Cell(12)->m_vHomePos.y - pitch * 0.8660254f, 1e-4f);
}

TEST_F(RottaBalls, AReleaseTurnsTheSixAroundThePressedBallClockwiseAndSixTurnsRestore)
{
    const struct {
        const char* what;
        int32_t row, col;
        int32_t ring[6];  // left, upper left, upper right, right, lower right, lower left
    } cases[] = {
        {"the centre, on a row that is not shifted", 2, 2, {11, 6, 7, 13, 17, 16}},
        {"a ball of a shifted row", 1, 2, {6, 2, 3, 8, 13, 12}},
        {"a ball of the lower shifted row", 3, 1, {15, 11, 12, 17, 22, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Hex();
        RottaClick(*g, c.row, c.col);
        Colors want = RottaIdentity(25);
        for (int k = 0; k < 6; ++k)
            want[static_cast<size_t>(c.ring[(k + 1) % 6])] = c.ring[k];
        EXPECT_EQ(g->Colors(), want);
        // The ball now at upper left travels there from the left, in a straight line.
        const auto* ul = g->Cell(c.ring[1]);
        EXPECT_TRUE(ul->m_blAnimating);
        EXPECT_EQ(ul->m_vFromPos.x, g->Cell(c.ring[0])->m_vHomePos.x);
        g->Update(100, 0.5f / 1.75f);
        EXPECT_NEAR(ul->m_vDrawPos.x, (ul->m_vHomePos.x + g->Cell(c.ring[0])->m_vHomePos.x) / 2, 1e-3f);
        RottaSettle(*g);
        EXPECT_FALSE(ul->m_blAnimating);
        EXPECT_EQ(ul->m_vDrawPos.x, ul->m_vHomePos.x);
        // The first turn left the board unsolved; the sixth brings it back and signals once.
        EXPECT_FALSE(g->IsSolved());
        for (int i = 0; i < 5; ++i)
            RottaClick(*g, c.row, c.col);
        EXPECT_EQ(g->Colors(), RottaIdentity(25));
        EXPECT_TRUE(g->IsSolved());
        EXPECT_EQ(g->m_nSolvedSignals, 1);
        // Solved: a press does nothing more.
        RottaClick(*g, c.row, c.col);
        EXPECT_EQ(g->Colors(), RottaIdentity(25));
    }
}

TEST_F(RottaBalls, PressesAndHoversShowWhatAReleaseWouldTurn)
{
    auto g = Hex();
    // A press on a ball of the edge turns nothing.
    RottaClick(*g, 0, 1);
    EXPECT_EQ(g->Colors(), RottaIdentity(25));
    // A press on the centre, released over another ball, turns the centre's ring.
    const CGVector2 centre = RottaAt(*g, 2, 2), other = RottaAt(*g, 1, 2);
    g->OnMouseLBtnDown(centre.x, centre.y, 1);
    EXPECT_EQ(g->DrawState(12), CGGameRottaBallsLevelObject::kBallPress);
    EXPECT_EQ(g->DrawState(11), CGGameRottaBallsLevelObject::kBallOver);
    EXPECT_EQ(g->DrawState(0), CGGameRottaBallsLevelObject::kBallNorm);
    g->OnMouseLBtnUp(other.x, other.y, 0);
    EXPECT_EQ(g->Colors()[6], 11);
    EXPECT_EQ(g->GetPressedRow(), -1);
    // A press that slides with the button held turns the ball it ends on.
    auto h = Hex();
    h->OnMouseLBtnDown(centre.x, centre.y, 1);
    h->OnMouseMove(other.x, other.y, 1);
    EXPECT_EQ(h->GetPressedRow(), 1);
    EXPECT_EQ(h->GetPressedCol(), 2);
    h->OnMouseLBtnUp(other.x, other.y, 0);
    EXPECT_EQ(h->Colors()[2], 6);
    // A hover marks the ring and the ball without a press.
    h->OnMouseMove(centre.x, centre.y, 0);
    EXPECT_EQ(h->DrawState(12), CGGameRottaBallsLevelObject::kBallOverRotate);
    EXPECT_EQ(h->DrawState(17), CGGameRottaBallsLevelObject::kBallOver);
    h->OnMouseLeave(0, 0, 0);
    EXPECT_EQ(h->DrawState(12), CGGameRottaBallsLevelObject::kBallNorm);
}

TEST_F(RottaBalls, OnlyTheResetWordsWithBtnResetAndASolvedHexagonIgnoresSkipAndReset)
{
    const struct {
        const char16_t* word;
        bool skips, resets;
    } cases[] = {
        {u"skip_btn", true, false}, {u"btn_skip", true, false},  {u"reset_btn", false, true},
        {u"btn_reset", false, true}, {u"reset", false, false},   {u"Reset_Btn", false, false},
        {u"SKIP_BTN", false, false}, {u"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::u16string(c.word).size());
        auto g = Hex();
        RottaClick(*g, 2, 2);
        const Colors turned = g->Colors();
        EXPECT_TRUE(SendWord(*g, c.word));
        EXPECT_EQ(g->IsSolved(), c.skips);
        EXPECT_EQ(g->Colors(), c.skips || c.resets ? RottaIdentity(25) : turned);
        // Solved, neither skip nor reset acts.
        g->SkipGame();
        RottaClick(*g, 2, 2);
        EXPECT_TRUE(SendWord(*g, c.word));
        EXPECT_EQ(g->m_nSolvedSignals, 1);
        EXPECT_TRUE(g->IsSolved());
    }
    auto g = Hex();
    RottaClick(*g, 2, 2);
    EXPECT_TRUE(SendCommand(*g, EGCEC_Skip));
    EXPECT_EQ(g->Colors(), RottaIdentity(25));
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    // Reset, from the level or the editor, leaves the solved state.
    g->Reset();
    EXPECT_FALSE(g->IsSolved());
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, 0u);
}

TEST_F(RottaBalls, TheRowCountIsOddAndAtLeastFiveAndANewOneRebuildsTheTable)
{
    const struct {
        int32_t set, now;
        bool rebuilt;
    } cases[] = {{6, 7, true}, {2, 5, false}, {5, 5, false}, {-4, 5, false}, {100000, 255, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        auto g = Hex();
        RottaClick(*g, 2, 2);
        CEditParamValue v;
        v.m_nType = nEPT_Int;
        v.m_nValue = c.set;
        ASSERT_TRUE(g->SetParamValue(u"m_nCenterRowBallsCount", v));
        EXPECT_EQ(g->m_nCenterRowBallsCount, c.now);
        EXPECT_EQ(g->CellCount(), c.now * c.now);
        // Either fresh cells of colour 0, or the stored start back.
        EXPECT_EQ(g->Colors(), c.rebuilt ? Colors(static_cast<size_t>(c.now * c.now), 0) : RottaIdentity(25));
    }
}

TEST_F(RottaBalls, AuthoringClicksColourTheBoardAndTheButtonsStoreItsArrangements)
{
    auto g = Hex();
    g->SetCells(std::vector<Stored>(g->StoredCells().size(), Stored{}));
    g->LayoutBalls();
    for (int i = 0; i < 3; ++i)
        g->m_arrBallPalette.Adopt(new CGGameRottaBallsLevelObject::CGBallStates());
    CEditParamValue on;
    on.m_nType = nEPT_Bool;
    on.m_blValue = true;
    ASSERT_TRUE(g->SetParamValue(u"m_blEditMode", on));
    const CGVector2 p = RottaAt(*g, 2, 2);
    g->OnMouseLBtnDown(p.x, p.y, 1);
    EXPECT_EQ(g->Colors()[12], 1);
    // A move with the button held colours again, one without only shows it.
    g->OnMouseMove(p.x, p.y, 1);
    EXPECT_EQ(g->Colors()[12], 2);
    g->OnMouseMove(p.x, p.y, 0);
    EXPECT_EQ(g->Colors()[12], 2);
    EXPECT_EQ(g->DrawState(12), CGGameRottaBallsLevelObject::kBallOver);
    g->OnMouseLBtnDown(p.x, p.y, 1);
    EXPECT_EQ(g->Colors()[12], 0);
    g->OnMouseLBtnDown(p.x, p.y, 1);
    CEditParamValue press;
    press.m_nType = nEPT_Button;
    ASSERT_TRUE(g->SetParamValue(u"m_btnSaveTrue", press));  // solution: centre 1
    g->OnMouseLBtnDown(p.x, p.y, 1);
    ASSERT_TRUE(g->SetParamValue(u"m_btnShuffle", press));  // start: centre 2
    g->OnMouseLBtnDown(p.x, p.y, 1);
    on.m_blValue = false;
    ASSERT_TRUE(g->SetParamValue(u"m_blEditMode", on));
    ASSERT_TRUE(g->SetParamValue(u"m_btnInit", press));
    EXPECT_EQ(g->Colors()[12], 2);
    // In random-init mode a new game keeps the board as it is.
    g->m_blRandomInitMode = true;
    ASSERT_TRUE(g->SetParamValue(u"m_btnSkip", press));
    EXPECT_EQ(g->Colors()[12], 1);
    ASSERT_TRUE(g->SetParamValue(u"m_btnInit", press));
    EXPECT_EQ(g->Colors()[12], 1);
    EXPECT_FALSE(g->IsSolved());
}

TEST_F(RottaBalls, ThePaletteEntryAndTheEditorTable)
{
    auto g = Hex();
    EXPECT_EQ(g->GetParamCount(), 36 + 19);
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } rows[] = {
        {u"RottaBalls Level Object", nEPT_GroupBegin, u"RottaBalls Level Object"},
        {u"m_strSndRotateFilename", nEPT_FileName, u"Rotation sound"},
        {u"m_fBallsMargin", nEPT_Float, u"Ball's Margin"},
        {u"m_pHoleGeometry", nEPT_Object, u"Hole Geometry"},
        {u"m_arrBallPalette", nEPT_Array, u"Balls palette"},
        {u"m_blEditMode", nEPT_Bool, u"EDIT MODE"},
        {u"m_btnSaveTrue", nEPT_Button, u"Save TRUE Matrix"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(g->GetParamType(row.name), row.type);
        EXPECT_EQ(std::u16string(g->GetParamCaption(row.name)), row.caption);
    }
    EXPECT_EQ(g->GetParamEditFlags(u"m_pHoleGeometry"), 0x300);
    EXPECT_EQ(g->GetArrayElementType(u"m_arrBallPalette"), nEPT_Object);
    EXPECT_EQ(g->AddArrayElement(u"m_arrBallPalette"), 0);

    auto entry = CRefPtr<CGGameRottaBallsLevelObject::CGBallStates>::Adopt(new CGGameRottaBallsLevelObject::CGBallStates());
    ASSERT_EQ(entry->GetParamCount(), 4);
    const char16_t* names[] = {u"m_pNorm", u"m_pOver", u"m_pOverRotate", u"m_pPress"};
    for (const char16_t* name : names) {
        EXPECT_EQ(entry->GetParamType(name), nEPT_Object);
        EXPECT_EQ(entry->GetParamEditFlags(name), 0x300);
    }
    auto picture = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR());
    CEditParamValue v;
    v.m_nType = nEPT_Object;
    v.SetObject(picture.Get());
    ASSERT_TRUE(entry->SetParamValue(u"m_pOverRotate", v));
    EXPECT_EQ(entry->Picture(CGGameRottaBallsLevelObject::kBallOverRotate), picture.Get());
    EXPECT_EQ(entry->Picture(4), nullptr);
}

// ---- record

// Two cells: one of the hexagon and one beside it.
std::string Cells()
{
    return I32(2) + Byte(1) + I32(1) + I32(0) + I32(1) + F32(-10) + F32(5) + Byte(0) + I32(0) + I32(2) + I32(0) +
           F32(30) + F32(5);
}

// A palette of one entry without pictures, no hole.
std::string RottaPart(int32_t version, const char16_t* sound = u"turn.ogg")
{
    std::string s = I32(version) + Str(u"hex") + Vec3(10, 20, 1) + Rect(-50, -50, 50, 50, 0) + F32(12) + F32(3) +
                    I32(5) + F32(2) + Byte(1) + I32(9);
    if (version >= 2)
        s += Str(sound);
    return s + I32(0) + I32(1) + I32(0) + I32(0) + I32(0) + I32(0) + Byte(0) + Cells();
}

std::string HexBase()
{
    return BasePart(LOTID_GameRottaBalls, CGGameRottaBallsLevelObject::kFlags,
                    CGGameRottaBallsLevelObject::kAvailableFlags);
}

TEST_F(RottaBalls, TheRecordIsTheHandWrittenBytesAndTheFirstVersionHasNoSound)
{
    auto g = CRefPtr<CGGameRottaBallsLevelObject>::Adopt(new CGGameRottaBallsLevelObject());
    g->SetName(u"hex");
    g->m_vPos = {10, 20, 1};
    g->m_rcGame.Set(-50, -50, 50, 50, 0);
    g->m_fBallRadius = 12;
    g->m_fBallsMargin = 3;
    g->m_fRotationSpeed = 2;
    g->m_blRandomInitMode = true;
    g->m_nShuffleTimes = 9;
    g->m_strSndRotateFilename.Assign(u"turn.ogg");
    g->m_arrBallPalette.Adopt(new CGGameRottaBallsLevelObject::CGBallStates());
    g->SetCells({{true, 1, 0, 1, {-10, 5}}, {false, 0, 2, 0, {30, 5}}});
    EXPECT_EQ(WriteWhole(*g), HexBase() + RottaPart(2));

    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        int64_t left = -1;
        auto read = ReadWhole(HexBase() + RottaPart(version), &left);
        auto* h = dynamic_cast<CGGameRottaBallsLevelObject*>(read.Get());
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(h->m_strSndRotateFilename.GetLength(), version == 1 ? 0 : 8);
        EXPECT_EQ(h->m_nShuffleTimes, 9);
        EXPECT_EQ(h->m_arrBallPalette.GetCount(), 1);
        // The stored cells as they are: no layout, every ball at rest.
        ASSERT_EQ(h->CellCount(), 2);
        EXPECT_EQ(h->Colors(), (Colors{1, 0}));
        EXPECT_EQ(h->Cell(1)->m_vDrawPos.x, 30.0f);
        EXPECT_FALSE(h->Cell(0)->m_blAnimating);
        EXPECT_FALSE(h->IsOnBoard(1));
        EXPECT_EQ(WriteWhole(*h), HexBase() + RottaPart(2, version == 1 ? u"" : u"turn.ogg"));
    }
    std::string later = HexBase() + RottaPart(2);
    later.replace(HexBase().size(), 4, I32(3));
    EXPECT_FALSE(ReadWhole(later));
}

TEST_F(RottaBalls, ASavedGameComesBackWithTheSameBoardAtRest)
{
    auto g = Hex();
    RottaClick(*g, 2, 2);
    RottaClick(*g, 1, 2);
    auto read = ReadWhole(WriteWhole(*g));
    auto* h = dynamic_cast<CGGameRottaBallsLevelObject*>(read.Get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Colors(), g->Colors());
    for (int32_t i = 0; i < h->CellCount(); ++i)
        EXPECT_FALSE(h->Cell(i)->m_blAnimating);
    // The start and solution come back too.
    h->ResetGame();
    EXPECT_EQ(h->Colors(), RottaIdentity(25));
}

TEST_F(RottaBalls, DamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    for (const auto& v : qxtest::Damaged(HexBase() + RottaPart(2))) {
        SCOPED_TRACE(v.what);
        auto read = ReadWhole(v.bytes);
        auto* g = dynamic_cast<CGGameRottaBallsLevelObject*>(read.Get());
        if (!g)
            continue;
        for (float d : {-10.0f, 0.0f, 8.0f}) {
            g->OnMouseMove(10 + d, 20 + d, 0);
            g->OnMouseLBtnDown(10 + d, 20 + d, 1);
            g->OnMouseMove(12 + d, 20, 1);
            g->OnMouseLBtnUp(10 + d, 20 + d, 0);
            RottaSettle(*g);
        }
        g->SkipGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
        g->ResetGame();
        RottaClick(*g, 2, 2);
    }
}

} // namespace
