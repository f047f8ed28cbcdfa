// Groups of alike tiles: removal at the group's size, wrong picks, the win
// after the removal's effects, the skip, a save with an open selection, and
// the record against golden bytes written by hand, older versions and
// damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/particle_systems.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "memory_support.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/memory/similarity.h"
#include "support/damaged_input.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;
using memtest::Clock;
using memtest::RowX;

namespace {

using Ints = std::vector<int32_t>;

// Every set mask reaching OnFlagsChanged is recorded before the base class handles it, so a test
// can count the reports and see which bits each one newly set.
class CountingSimilarity : public CGGameSimilarityLevelObject {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        m_arrReports.push_back(set);
        CGGameSimilarityLevelObject::OnFlagsChanged(set, cleared);
    }
    std::vector<uint32_t> m_arrReports;
};

// coin_1, gem_1, coin_2, coin_3, gem_2 in a row, reset: gem is group 0 (its
// tile is the last), coin group 1 of three.
template <class T = CGGameSimilarityLevelObject>
CRefPtr<T> SimilarityGame(CQXRenderer* renderer, std::vector<const char16_t*> names = {u"coin_1", u"gem_1", u"coin_2", u"coin_3", u"gem_2"})
{
    // Each name becomes one tile whose geometry sits at row position i, so tile i is the one
    // Click(…, i) hits; the puzzle adopts every tile.
    auto g = CRefPtr<T>::Adopt(new T());
    for (size_t i = 0; i < names.size(); ++i) {
        auto* tile = new CGSimilarityTile();
        tile->SetNormGeometry(memtest::RowQuad(renderer, static_cast<int>(i), names[i]).Get());
        g->m_arrTiles.Adopt(tile);
    }
    // Reset forms the groups from the tiles' names, and it must come after the last tile is added:
    // callers read group ids, sizes and GroupsLeft straight after, with no further setup.
    g->Reset();
    return g;
}

// A template whose copies die in their first update, or live on.
CRefPtr<CParticleSystem> Effect(bool finishes)
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    ps->SetDeadIfNoAliveParticles(finishes);
    ps->Reset();
    // Handed back as the base particle type so tests can pass it to AssignRef on any of the
    // puzzle's effect template fields.
    return CRefPtr<CParticleSystem>::Share(ps.Get());
}

// The move comes first so the puzzle knows which tile is under the cursor when the press arrives.
// The press's result says whether the click was taken, which is false once every group is gone.
bool Click(CGGameSimilarityLevelObject& g, int tile)
{
    g.OnMouseMove(RowX(tile), memtest::kRowY, 0);
    return g.OnMouseLBtnDown(RowX(tile), memtest::kRowY, 1);
}

// Gives the state of each tile in tile order. As the tables show, 0 is untouched, 1 is selected
// and 2 is removed.
Ints States(const CGGameSimilarityLevelObject& g)
{
    Ints s;
    for (int32_t i = 0; i < g.TileCount(); ++i)
        s.push_back(g.TileAt(i)->m_nState);
    return s;
}

class Similarity : public memtest::PuzzleTest {};

TEST_F(Similarity, GroupsAreRemovedAtTheirSizeAndAWrongPickReturnsTheSelection)
{
    auto g = SimilarityGame(m_renderer.Get());
    EXPECT_EQ(g->GetGroupSizes(), (Ints{2, 3}));
    EXPECT_EQ(g->TileAt(4)->m_nGroupId, 0);
    EXPECT_EQ(g->TileAt(0)->m_nGroupId, 1);
    EXPECT_EQ(g->GetGroupsLeft(), 2);
    // Wrong-pick copies never finish, so RemoveEffectCount only grows. The gem pick returns the
    // two coins and itself, which gives 3 and keeps it at 3 for the rest of the table.
    AssignRef(g->m_pPSWrongSelect, Effect(false).Get());
    const struct {
        const char* what;
        int tile;
        Ints states;
        int32_t selected, groupsLeft, wrongEffects;
    } clicks[] = {
        {"a first coin", 0, {1, 0, 0, 0, 0}, 1, 2, 0},
        {"a second coin is not yet the group", 2, {1, 0, 1, 0, 0}, 2, 2, 0},
        {"a gem returns both coins and itself", 1, {0, 0, 0, 0, 0}, 0, 2, 3},
        {"coins again", 0, {1, 0, 0, 0, 0}, 1, 2, 3},
        {"", 2, {1, 0, 1, 0, 0}, 2, 2, 3},
        {"the third coin removes the group", 3, {2, 0, 2, 2, 0}, 0, 1, 3},
        {"a removed tile is not clicked", 0, {2, 0, 2, 2, 0}, 0, 1, 3},
        {"a gem", 1, {2, 1, 2, 2, 0}, 1, 1, 3},
        {"the second gem: none left", 4, {2, 2, 2, 2, 2}, 0, 0, 3},
    };
    // Every row clicks the same puzzle, so each expectation depends on all the rows before it.
    // SCOPED_TRACE names the row in a failure.
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Click(*g, c.tile));
        EXPECT_EQ(States(*g), c.states);
        EXPECT_EQ(g->GetSelectedCount(), c.selected);
        EXPECT_EQ(g->GetGroupsLeft(), c.groupsLeft);
        EXPECT_EQ(g->RemoveEffectCount(), c.wrongEffects);
    }
    // With no group left, the puzzle leaves UI mode.
    EXPECT_FALSE(g->IsUIActive());
    EXPECT_FALSE(Click(*g, 1));  // no clicks once every group is gone
}

TEST_F(Similarity, TheWinWaitsForTheRemovalsEffects)
{
    for (bool finishes : {true, false}) {
        SCOPED_TRACE(finishes);
        auto g = SimilarityGame<CountingSimilarity>(m_renderer.Get(), {u"gem_1", u"gem_2"});
        // Removing the gem pair spawns two disappear copies. The solved bits wait until those
        // copies have died, so copies that never die keep the puzzle unsolved through 30 updates,
        // with no flag report.
        AssignRef(g->m_pPSTileDisappear, Effect(finishes).Get());
        Click(*g, 0);
        Click(*g, 1);
        EXPECT_EQ(g->GetGroupsLeft(), 0);
        EXPECT_EQ(g->RemoveEffectCount(), 2);
        EXPECT_EQ(g->m_nFlags & kSolvedStateBits, 0u);
        Clock clock;
        clock.Run(*g, 30);
        EXPECT_EQ(g->IsSolved(), finishes);
        EXPECT_EQ((g->m_nFlags & kSolvedStateBits) != 0, finishes);
        EXPECT_EQ(g->m_arrReports.size(), finishes ? 1u : 0u);
    }
    // Without a group of two there is nothing to do: solved in the first update.
    auto alone = SimilarityGame<CountingSimilarity>(m_renderer.Get(), {u"a_1", u"b_1"});
    // Groups of one are not counted as left, so this puzzle starts with zero groups remaining.
    EXPECT_EQ(alone->GetGroupsLeft(), 0);
    Clock clock;
    clock.Run(*alone, 1);
    EXPECT_TRUE(alone->IsSolved());
}

TEST_F(Similarity, SkipRemovesEveryTileAndTheNextUpdateReportsAgain)
{
    auto g = SimilarityGame<CountingSimilarity>(m_renderer.Get());
    // A command-string event with the id skip_btn is the skip. It is marked processed, removes
    // every tile without spawning remove effects, and reports the solved bits at once.
    auto e = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdStringEvent));
    static_cast<CGCmdStringEvent*>(e.Get())->m_strCmdID.Assign(u"skip_btn");
    g->OnEvent(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_EQ(States(*g), (Ints{2, 2, 2, 2, 2}));
    EXPECT_EQ(g->RemoveEffectCount(), 0);
    ASSERT_EQ(g->m_arrReports.size(), 1u);
    EXPECT_EQ(g->m_arrReports[0], kSolvedStateBits);
    Clock clock;
    // The next update reports again, this time with an empty set mask, because the bits were
    // already set.
    clock.Run(*g, 2);
    ASSERT_EQ(g->m_arrReports.size(), 2u);
    EXPECT_EQ(g->m_arrReports[1], 0u);  // nothing newly set the second time
    EXPECT_TRUE(g->IsSolved());
    // A reset starts over and keeps the bits.
    g->Reset();
    EXPECT_EQ(States(*g), (Ints{0, 0, 0, 0, 0}));
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
}

TEST_F(Similarity, ASaveWithAnOpenSelectionResumesIt)
{
    auto g = SimilarityGame(m_renderer.Get());
    // Select copies never finish, so SelectEffectCount counts one per selected tile: coins 0 and 3
    // give 2.
    AssignRef(g->m_pPSSelectedTile, Effect(false).Get());
    Click(*g, 0);
    Click(*g, 3);
    EXPECT_EQ(g->SelectEffectCount(), 2);
    // The round trip goes through the renderer so the read tiles get geometry and can be clicked
    // again.
    auto read = memtest::ReadWhole(memtest::WriteWhole(*g), nullptr, m_renderer.Get());
    auto* r = dynamic_cast<CGGameSimilarityLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(States(*r), (Ints{1, 0, 0, 1, 0}));
    EXPECT_EQ(r->GetCurGroup(), 1);
    EXPECT_EQ(r->GetSelectedCount(), 2);
    EXPECT_EQ(r->GetGroupSizes(), (Ints{2, 3}));
    EXPECT_EQ(r->SelectEffectCount(), 0);  // the selection's effects are not stored
    // The coin group had two of its three tiles selected when saved, so the third coin completes
    // it and removes the group.
    Click(*r, 2);
    EXPECT_EQ(States(*r), (Ints{2, 0, 2, 2, 0}));
    EXPECT_EQ(r->GetGroupsLeft(), 1);
}

// ---- record

constexpr uint32_t kSimilarityFlags = CGGameSimilarityLevelObject::kFlags;
constexpr uint32_t kSimilarityAvailable = CGGameSimilarityLevelObject::kAvailableFlags;

// Two tiles without pictures, the first selected, field by field.
std::string SimilarityPart(int32_t version)
{
    // The version word leads the record so the reader knows which of the later blocks follow. Each
    // higher version adds fields and never removes one.
    std::string s = I32(version) + Str(u"sim") + Vec3(4, 5, 6) + I32(0xFF00FF00u) + I32(0xFFFFFFFFu);
    s += I32(2) + I32(0);
    // The fields that version 5 adds sit inside each of the two tiles' entries rather than at the
    // end, so an older record has shorter tile entries.
    if (version >= 5)
        s += I32(0) + I32(0);
    s += I32(0);
    if (version >= 5)
        s += I32(0) + I32(0);
    s += I32(0) + I32(0);  // no disappear or wrong-pick template
    if (version >= 2)
        s += Str(u"gone") + Str(u"wrong");
    if (version >= 3)
        s += I32(0) + Str(u"pick");
    // These ten words from version 4 hold the play state that the golden test checks after
    // reading. That state is tile 0 selected in group 7, one group of two, one tile selected and
    // one group left.
    if (version >= 4)
        s += I32(1) + I32(7) + I32(0) + I32(1) + I32(1) + I32(2) + I32(0) + I32(7) + I32(1) + I32(1);
    return s;
}

TEST_F(Similarity, TheRecordIsTheHandWrittenBytesBothWays)
{
    // Zero bytes left after reading shows the reader took exactly the hand-written fields. Writing
    // back the same bytes checks the other direction.
    const std::string golden = memtest::BasePart(LOTID_GameSimilarity, kSimilarityFlags, kSimilarityAvailable) + SimilarityPart(5);
    int64_t left = -1;
    auto read = memtest::ReadWhole(golden, &left);
    auto* r = dynamic_cast<CGGameSimilarityLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(States(*r), (Ints{1, 0}));
    EXPECT_EQ(r->TileAt(0)->m_nGroupId, 7);
    EXPECT_EQ(r->TileAt(1)->m_nGroupId, 1);
    EXPECT_EQ(r->GetGroupSizes(), (Ints{2}));
    EXPECT_EQ(r->GetCurGroup(), 7);
    EXPECT_EQ(r->GetSelectedCount(), 1);
    EXPECT_EQ(r->GetGroupsLeft(), 1);
    EXPECT_EQ(memtest::WriteWhole(*r), golden);
    EXPECT_EQ(std::u16string(r->m_strSndOpenTilesFilename.c_str()), u"wrong");
}

TEST_F(Similarity, OlderVersionsReadTheFieldsTheyHold)
{
    for (int32_t version : {1, 2, 3, 4}) {
        SCOPED_TRACE(version);
        int64_t left = -1;
        auto read = memtest::ReadWhole(memtest::BasePart(LOTID_GameSimilarity, kSimilarityFlags, kSimilarityAvailable) + SimilarityPart(version),
                                       &left);
        auto* r = dynamic_cast<CGGameSimilarityLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r->TileCount(), 2);
        // Fields that a version lacks keep their defaults: empty names, no selection, and current
        // group -1.
        EXPECT_EQ(std::u16string(r->m_strSndCloseTilesFilename.c_str()), version >= 2 ? u"gone" : u"");
        EXPECT_EQ(std::u16string(r->m_strSndSelectTileFilename.c_str()), version >= 3 ? u"pick" : u"");
        EXPECT_EQ(r->GetSelectedCount(), version >= 4 ? 1 : 0);
        EXPECT_EQ(r->GetCurGroup(), version >= 4 ? 7 : -1);
    }
}

TEST_F(Similarity, DamagedRecordsFailCleanlyOrGiveAGameThatPlaysAndSaves)
{
    auto g = SimilarityGame(m_renderer.Get());
    // The select picture on tile 1 puts extra geometry into the saved record, and the click leaves
    // a selection open, so the damaged copies cover both.
    g->TileAt(1)->SetSelectGeometry(memtest::RowQuad(m_renderer.Get(), 1, u"sel").Get());
    Click(*g, 0);
    const std::string valid = memtest::WriteWhole(*g);
    qxtest::DamageLimits limits;
    limits.maxCuts = 300;
    limits.denseInts = 256;
    limits.intPositions = 300;
    // A copy that gives no object is a clean failure and is skipped. Any object that is read must
    // survive clicks, updates, leave, skip and reset, and must still write a non-empty record.
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = memtest::ReadWhole(v.bytes, nullptr, m_renderer.Get());
        auto* r = dynamic_cast<CGGameSimilarityLevelObject*>(read.Get());
        if (!r)
            continue;
        // All five positions are clicked even when the damaged copy holds fewer tiles.
        for (int i = 0; i < 5; ++i)
            Click(*r, i);
        Clock clock;
        clock.Run(*r, 3);
        r->OnMouseLeave(0, 0, 0);
        r->SkipGame();
        r->Reset();
        EXPECT_FALSE(memtest::WriteWhole(*r).empty());
    }
}

} // namespace
