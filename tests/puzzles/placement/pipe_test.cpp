// The pipe puzzle: clicks as a player makes them (the nearer of two pieces,
// the wrong count kept by entering and leaving sector 0, the wrap at the
// count), the direction a step turns, seeded shuffles, the skip, the editor's
// sector count, and its record against golden bytes written by hand and
// damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "puzzles/placement/pipe_puzzle.h"
#include "support/damaged_input.h"
#include "turned_support.h"

using namespace QX20;
using namespace placementtest;

namespace {

using P = CGGamePipeLevelObject;
using Sectors = std::vector<uint32_t>;

// The puzzle's pieces start at the corner (110, 120): m_vPos (100, 100)
// plus m_rcGame's left/top (10, 20).
constexpr float kPipeCornerX = 110, kPipeCornerY = 120;

// Three 40-unit squares at (50, 50), (150, 50) and (170, 50) in the
// puzzle's frame, at depths 0.5, 0.2 and 0.8: the last two overlap over
// x 150..170, where piece 1 is the nearer. Four sectors; the solved bits
// available.
template <class T = P>
CRefPtr<T> PipeBoard()
{
    // Depth 0.2 makes piece 1 the nearer where it overlaps piece 2 at 0.8. The overlap case relies
    // on this.
    auto p = CRefPtr<T>::Adopt(new T());
    p->m_vPos = {100, 100, 3};
    p->m_rcGame.Set(10, 20, 410, 220, 0);
    p->m_nAvailableFlags |= kSolvedStateBits;
    for (CGVector3 home : {CGVector3{50, 50, 0.5f}, {150, 50, 0.2f}, {170, 50, 0.8f}})
        EXPECT_TRUE(p->AddSegment(Box(-20, -20, 20, 20, home).Get()));
    return p;
}

Sectors SectorsOf(const P& p)
{
    Sectors s;
    for (int32_t i = 0; i < p.GetSegmentCount(); ++i)
        s.push_back(p.GetSegment(i)->nSector);
    return s;
}

void SetSectors(P& p, const Sectors& s, int32_t wrong)
{
    for (size_t i = 0; i < s.size(); ++i)
        p.SetSector(static_cast<int32_t>(i), s[i]);
    // As with the extended pipe, sectors and count are set independently, with no recount.
    p.SetWrongCount(wrong);
}

bool PipeSolved(const P& p) { return (p.m_nFlags & kSolvedStateBits) == kSolvedStateBits; }

// Points of the puzzle's frame, as the level gives them.
CGVector2 PipeLocal(float x, float y) { return {kPipeCornerX + x, kPipeCornerY + y}; }
// Piece 1 spans x 130..170 and piece 2 spans 150..190, so 135, 160 and 185 hit piece 1, both, and
// piece 2.
const CGVector2 kPipeOnPiece0 = PipeLocal(50, 50), kPipeOnPiece1 = PipeLocal(135, 50), kPipeOnBoth = PipeLocal(160, 50),
                kPipeOnPiece2 = PipeLocal(185, 50), kPipeOnNone = PipeLocal(300, 150);

struct PipeClickCase {
    const char* name;
    Sectors start;
    int32_t wrong;
    std::vector<CGVector2> clicks;
    Sectors want;
    int32_t wantWrong;
    int wantTaken;
    int wantSignals;
};

TEST_F(PlacementTest, PipeClicksTurnTheNearerPieceAndKeepTheWrongCountByEnteringAndLeavingSectorZero)
{
    // Worked examples with four sectors. A click past solved is refused, so taken stays 1. A piece
    // turned off 0 raises the count from 1 to 2. At 160 the nearer piece 1 turns, not piece 2. A
    // stored 9 goes straight to 0 on one click, not to 10 mod 4 = 2.
    const PipeClickCase cases[] = {
        {"a level stored with wrong count 0 takes no click", {1, 2, 3}, 0, {kPipeOnPiece0}, {1, 2, 3}, 0, 0, 0},
        {"a click turns the piece one sector on", {1, 0, 0}, 1, {kPipeOnPiece0}, {2, 0, 0}, 1, 1, 0},
        {"the last piece home solves", {3, 0, 0}, 1, {kPipeOnPiece0}, {0, 0, 0}, 0, 1, 1},
        {"clicks once solved are not taken", {3, 0, 0}, 1, {kPipeOnPiece0, kPipeOnPiece0, kPipeOnPiece2}, {0, 0, 0}, 0, 1, 1},
        {"a solved piece turned away raises the count", {1, 0, 0}, 1, {kPipeOnPiece1}, {1, 1, 0}, 2, 1, 0},
        {"four clicks bring a piece back where it started", {1, 0, 0}, 1,
         {kPipeOnPiece1, kPipeOnPiece1, kPipeOnPiece1, kPipeOnPiece1}, {1, 0, 0}, 1, 4, 0},
        {"of two overlapping pieces the nearer turns", {1, 0, 0}, 1, {kPipeOnBoth}, {1, 1, 0}, 2, 1, 0},
        {"the farther piece turns where it is alone", {1, 0, 0}, 1, {kPipeOnPiece2}, {1, 0, 1}, 2, 1, 0},
        {"a click on no piece is not taken", {1, 0, 0}, 1, {kPipeOnNone}, {1, 0, 0}, 1, 0, 0},
        {"a sector stored past the count wraps home", {9, 0, 0}, 1, {kPipeOnPiece0}, {0, 0, 0}, 0, 1, 1},
    };
    for (const PipeClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = PipeBoard<Reporting<P>>();
        SetSectors(*p, c.start, c.wrong);
        int taken = 0;
        for (const CGVector2& at : c.clicks)
            taken += p->OnMouseLBtnDown(at.x, at.y, 1) ? 1 : 0;
        EXPECT_EQ(SectorsOf(*p), c.want);
        EXPECT_EQ(p->GetWrongCount(), c.wantWrong);
        EXPECT_EQ(taken, c.wantTaken);
        EXPECT_EQ(p->SolvedSignals(), c.wantSignals);
        EXPECT_EQ(PipeSolved(*p), c.wantSignals > 0);
        // The UI stays active exactly while some piece is counted wrong.
        EXPECT_EQ(p->IsUIActive(), c.wantWrong != 0);
    }
}

TEST_F(PlacementTest, APipeStepTurnsThePieceCounterClockwiseOnTheScreen)
{
    // A bar pointing right from its origin at (100, 100): a quarter turn
    // counter-clockwise on the screen (y downwards) points it up.
    auto p = CRefPtr<P>::Adopt(new P());
    p->m_rcGame.Set(0, 0, 400, 400, 0);
    ASSERT_TRUE(p->AddSegment(Box(0, -5, 40, 5, {100, 100, 0}).Get()));
    EXPECT_EQ(p->PieceAt(130, 100), 0);
    EXPECT_EQ(p->PieceAt(100, 70), -1);
    // Sector 1 is one step of 2π/4 for this default board.
    p->SetSector(0, 1);
    EXPECT_EQ(p->PieceAt(100, 70), 0);
    EXPECT_EQ(p->PieceAt(100, 130), -1);
    EXPECT_EQ(p->PieceAt(130, 100), -1);
    // The turn matrix is the transposed rotation.
    const CGMatrix r = P::TurnMatrix(0.5f);
    EXPECT_FLOAT_EQ(r.m[0][1], -std::sin(0.5f));
    EXPECT_FLOAT_EQ(r.m[1][0], std::sin(0.5f));
    // The hit and depth are m_rcGame at m_vPos, at m_vPos's depth alone.
    p->m_vPos = {5, 6, 7};
    p->m_rcGame.z = 2;
    float z = 0;
    // The hit box is m_rcGame moved by m_vPos, so (405, 406) is its far corner. The depth is
    // m_vPos.z = 7, and m_rcGame.z (2) is ignored.
    EXPECT_TRUE(p->HitTest(405, 406, &z));
    EXPECT_FLOAT_EQ(z, 7.0f);
    EXPECT_FLOAT_EQ(p->GetRealZ(), 7.0f);
    // x 4 lies just left of the box's left edge at 5.
    EXPECT_FALSE(p->HitTest(4, 6, nullptr));
}

TEST_F(PlacementTest, SeededPipeShufflesLeaveEveryPieceOffSectorZeroAndCountThemAllWrong)
{
    for (uint32_t seed : {1u, 2u, 7u, 99u, 12345u}) {
        for (int32_t count : {2, 3, 4, 7}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << count << " sectors");
            SeedRandom(seed);
            auto p = PipeBoard();
            // The skip sets the solved bits first, so the check after Reset shows the shuffle
            // leaves them in place.
            p->SkipGame();
            p->m_nSectorsCount = count;
            p->Reset();
            for (int32_t i = 0; i < p->GetSegmentCount(); ++i) {
                const P::CPipeSegment* s = p->GetSegment(i);
                EXPECT_GE(s->nSector, 1u);
                EXPECT_LT(s->nSector, static_cast<uint32_t>(count));
                // Each step is 2π/count, for example 6.2831855 / 4 = 1.5707964, the value the
                // records carry.
                EXPECT_EQ(s->fAngleStep, 6.2831855f / static_cast<float>(count));
            }
            // Every piece lands on sector 1 or above, so all three count as wrong.
            EXPECT_EQ(p->GetWrongCount(), 3);
            EXPECT_EQ(p->CountWrong(), 3);
            // The shuffle leaves the logic flags alone.
            EXPECT_TRUE(PipeSolved(*p));
        }
    }
    SeedRandom(1);
}

TEST_F(PlacementTest, APipeSectorCountChangedWithoutAShuffleKeepsTheOldStepsAndWrapsAtTheNewCount)
{
    auto p = PipeBoard();
    p->Reset();
    CEditParamValue v;
    v.SetInt(6);
    ASSERT_TRUE(p->SetParamValue(u"m_nSectorsCount", v));
    // Changing the count does not shuffle, so the steps stay π/2 from the four-sector reset.
    EXPECT_EQ(p->GetSegment(0)->fAngleStep, 1.5707964f);
    SetSectors(*p, {3, 5, 0}, 2);
    p->OnMouseLBtnDown(kPipeOnPiece0.x, kPipeOnPiece0.y, 1);  // 4: past the old count, short of the new
    p->OnMouseLBtnDown(kPipeOnPiece1.x, kPipeOnPiece1.y, 1);  // 5 wraps at 6
    // Piece 0 went from 3 to 4, and piece 1 from 5 to 0. That leaves only piece 0 wrong, so the
    // count drops from 2 to 1.
    EXPECT_EQ(SectorsOf(*p), (Sectors{4, 0, 0}));
    EXPECT_EQ(p->GetWrongCount(), 1);
    // Counts the shuffle cannot divide by are refused.
    for (int32_t refused : {1, 0, -4}) {
        v.SetInt(refused);
        EXPECT_FALSE(p->SetParamValue(u"m_nSectorsCount", v)) << refused;
        EXPECT_EQ(p->m_nSectorsCount, 6);
    }
    // Two is the smallest count accepted.
    v.SetInt(2);
    EXPECT_TRUE(p->SetParamValue(u"m_nSectorsCount", v));
}

TEST_F(PlacementTest, APipeSkipSolvesEveryPieceAndOnASolvedPuzzleNotifiesWithNoNewBits)
{
    auto p = PipeBoard<Reporting<P>>();
    SetSectors(*p, {1, 2, 3}, 3);
    p->SkipGame();
    EXPECT_EQ(SectorsOf(*p), (Sectors{0, 0, 0}));
    EXPECT_EQ(p->GetWrongCount(), 0);
    ASSERT_EQ(p->m_arrReports.size(), 1u);
    // The first skip reports the solved bits as newly set. The second reports nothing new.
    EXPECT_EQ(p->m_arrReports[0], (FlagReport{kSolvedStateBits, 0}));
    p->SkipGame();
    ASSERT_EQ(p->m_arrReports.size(), 2u);
    EXPECT_EQ(p->m_arrReports[1], (FlagReport{0, 0}));
    // Command 13 and "skip_btn" skip; every command is taken.
    const struct {
        CRefPtr<CGLevelEvent> event;
        bool skips;
    } cases[] = {{Command(13), true}, {Words(u"skip_btn"), true}, {Words(u"reset"), false}, {Command(4), false}};
    for (const auto& c : cases) {
        auto q = PipeBoard();
        SetSectors(*q, {1, 0, 0}, 1);
        q->OnEvent(c.event.Get());
        EXPECT_TRUE(c.event->IsProcessed());
        EXPECT_EQ(q->GetWrongCount(), c.skips ? 0 : 1);
    }
}

TEST_F(PlacementTest, PipeEditorTable)
{
    auto p = CRefPtr<P>::Adopt(new P());
    EXPECT_EQ(p->GetClassID(), 1036);
    EXPECT_EQ(std::u16string(p->GetName()), u"pipe_");
    EXPECT_EQ(p->m_nCLSID, LOTID_GamePipe);
    // The defaults are taken as they stand, and the available flags are one bit wider.
    EXPECT_EQ(p->m_nFlags, 0x40000006u);
    EXPECT_EQ(p->m_nAvailableFlags, 0x40000007u);
    EXPECT_EQ(p->GetParamCount(), 36 + 8);
    const struct {
        const char16_t* name;
        EEditParamType type;
        const char16_t* caption;
    } rows[] = {
        {u"Pipe Level Object", nEPT_GroupBegin, u"Pipe Level Object"},
        {u"m_vPos", nEPT_Vector3, u"Position"},
        {u"m_rcGame", nEPT_Rect, u"Game Rect"},
        {u"m_nSectorsCount", nEPT_Int, u"Sectors Count"},
        {u"m_strSndFilename", nEPT_FileName, u"Effect sound"},
        {u"m_btnInit", nEPT_Button, u"Init Game"},
        {u"m_btnSkip", nEPT_Button, u"Skip Game"},
        {u"__Pipe Level Object", nEPT_GroupEnd, u"Pipe Level Object"},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::u16string(p->GetParamName(36 + i)), rows[i].name);
        EXPECT_EQ(p->GetParamType(rows[i].name), rows[i].type);
        EXPECT_EQ(std::u16string(p->GetParamCaption(rows[i].name)), rows[i].caption);
    }
    CEditParamValue v;
    ASSERT_TRUE(p->GetParamValue(u"m_strSndFilename", v));
    EXPECT_EQ(v.m_strFilter.GetLength(), 71);  // the sound filter, terminators included
    ASSERT_TRUE(p->GetParamValue(u"m_btnInit", v));
    // A button parameter reads as true.
    EXPECT_TRUE(v.m_blValue);
    // The buttons act on any value.
    auto q = PipeBoard();
    v.SetFloat(0);
    // A float 0 is still taken. Init shuffles all three pieces off sector 0, for a count of 3, and
    // Skip brings the count to 0.
    ASSERT_TRUE(q->SetParamValue(u"m_btnInit", v));
    EXPECT_EQ(q->GetWrongCount(), 3);
    ASSERT_TRUE(q->SetParamValue(u"m_btnSkip", v));
    EXPECT_EQ(q->GetWrongCount(), 0);
}

// ---- record

CRefPtr<P> PipeRecorded()
{
    auto p = PipeBoard();
    p->SetName(u"pipes");
    p->m_strSndFilename.Assign(u"turn");
    // The count of 2 matches: pieces at sectors 1 and 3 are off home.
    SetSectors(*p, {1, 0, 3}, 2);
    return p;
}

std::string Segment(const std::string& geometry, uint32_t sector)
{
    // A present piece is a 1, its geometry, its sector and its step (π/2 for four sectors).
    return I32(1) + geometry + I32(static_cast<int32_t>(sector)) + F32(1.5707964f);
}

std::string PipePart(int32_t sectors, int32_t wrong, const std::vector<std::string>& segments)
{
    // Fields in order: a leading 1, name, position, rectangle, sector count, sound, wrong count,
    // segment count, then the segments.
    std::string s = I32(1) + Str(u"pipes") + Vec3(100, 100, 3) + Rect(10, 20, 410, 220, 0) + I32(sectors) +
                    Str(u"turn") + I32(wrong) + I32(static_cast<int32_t>(segments.size()));
    for (const std::string& segment : segments)
        s += segment;
    return s;
}

// Pipe defaults plus the solved bits that PipeBoard makes available.
std::string PipeBase() { return BasePart(LOTID_GamePipe, P::kFlags, P::kAvailableFlags | kSolvedStateBits); }

TEST_F(PlacementTest, PipeRecordIsTheHandWrittenBytesBothWays)
{
    auto p = PipeRecorded();
    std::vector<std::string> g;
    for (int32_t i = 0; i < 3; ++i)
        g.push_back(GeometryBytes(*p->GetSegment(i)->pGeometry));
    const std::string golden = PipeBase() + PipePart(4, 2, {Segment(g[0], 1), Segment(g[1], 0), Segment(g[2], 3)});
    EXPECT_EQ(WriteWhole(*p), golden);
    int64_t left = -1;
    auto read = ReadHeld(golden, &left);
    auto* r = dynamic_cast<P*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(std::u16string(r->GetName()), u"pipes");
    EXPECT_EQ(r->m_nSectorsCount, 4);
    EXPECT_EQ(SectorsOf(*r), (Sectors{1, 0, 3}));
    // The step is read from the record, not recomputed.
    EXPECT_EQ(r->GetSegment(2)->fAngleStep, 1.5707964f);
    EXPECT_EQ(r->GetWrongCount(), 2);
    EXPECT_EQ(WriteWhole(*r), golden);
    // A saved game resumes: reading does not shuffle, and two clicks solve it.
    r->OnMouseLBtnDown(kPipeOnPiece0.x, kPipeOnPiece0.y, 1);
    r->OnMouseLBtnDown(kPipeOnPiece0.x, kPipeOnPiece0.y, 1);
    r->OnMouseLBtnDown(kPipeOnPiece0.x, kPipeOnPiece0.y, 1);
    r->OnMouseLBtnDown(kPipeOnPiece2.x, kPipeOnPiece2.y, 1);
    EXPECT_EQ(r->GetWrongCount(), 0);
}

TEST_F(PlacementTest, PipeRecordsDropPiecesWithoutGeometryAndRefuseSectorCountsBelowTwo)
{
    const std::string g = GeometryBytes(*Box(-20, -20, 20, 20, {50, 50, 0}));
    // A lone I32(0) is a segment with no geometry. Reading drops it but keeps the segments around
    // it.
    const struct {
        const char* name;
        int32_t sectors, wrong;
        std::vector<std::string> segments;
        bool reads;
        Sectors want;
        int32_t wantWrong;
    } rows[] = {
        {"a piece without geometry is dropped, the others kept", 4, 1, {Segment(g, 2), I32(0), Segment(g, 0)}, true,
         {2, 0}, 1},
        {"a wrong count beyond the pieces is counted again", 4, 9, {Segment(g, 2), I32(0)}, true, {2}, 1},
        {"a negative wrong count is counted again", 4, -1, {Segment(g, 0)}, true, {0}, 0},
        {"two sectors", 2, 1, {Segment(g, 1)}, true, {1}, 1},
        {"one sector", 1, 0, {Segment(g, 0)}, false, {}, 0},
        {"no sectors", 0, 0, {}, false, {}, 0},
        {"a negative count", -3, 0, {}, false, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int64_t left = -1;
        auto read = ReadHeld(PipeBase() + PipePart(row.sectors, row.wrong, row.segments), &left);
        auto* r = dynamic_cast<P*>(read.Get());
        // Sector counts below 2 make the whole read fail.
        ASSERT_EQ(r != nullptr, row.reads);
        if (!r)
            continue;
        // Even with a dropped segment, the read consumes the whole record.
        EXPECT_EQ(left, 0);
        EXPECT_EQ(SectorsOf(*r), row.want);
        EXPECT_EQ(r->GetWrongCount(), row.wantWrong);
    }
}

TEST_F(PlacementTest, PipeDamagedRecordsFailCleanlyOrGiveAPuzzleThatPlaysAndSaves)
{
    const std::string valid = WriteWhole(*PipeRecorded());
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* r = dynamic_cast<P*>(read.Get());
        if (!r)
            continue;
        // Any damaged copy that still reads keeps at least two sectors.
        EXPECT_GE(r->m_nSectorsCount, 2);
        for (const CGVector2& at : {kPipeOnPiece0, kPipeOnBoth, kPipeOnPiece2, kPipeOnPiece0})
            r->OnMouseLBtnDown(at.x, at.y, 1);
        // A reset after the clicks shuffles whatever was read. The skip that follows must still
        // leave a writable puzzle.
        r->Reset();
        r->OnMouseLBtnDown(kPipeOnPiece0.x, kPipeOnPiece0.y, 1);
        r->SkipGame();
        EXPECT_FALSE(WriteWhole(*r).empty());
    }
}

} // namespace
