// Memory pairs and the name-stem grouping they share with the groups game:
// turns by the level clock, the skip, the reset, a save in the countdown, and
// the record against golden bytes written by hand, older versions and
// damaged copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/event.h"
#include "level/event_kinds.h"
#include "memory_support.h"
#include "puzzles/memory/memorizer.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/memory/name_groups.h"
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

// ---- grouping

TEST(NameStemGroups, PartnersComeInwardsWithinExactStems)
{
    // Each case groups its names by stem and then lets PairInwards rewrite an identity partner
    // array. For "four of a group", all of g_A to g_D share the stem g, so 3 pairs with 0 and 2
    // with 1, giving {3, 2, 1, 0} and two pairs. For the odd group of three coins, 2 pairs with 0
    // and the middle tile 1 keeps itself.
    const struct {
        const char* what;
        std::vector<const char16_t*> names;
        Ints partners;
        int32_t pairs;
    } cases[] = {
        {"numbered names pair", {u"gem_1", u"gem_2"}, {1, 0}, 1},
        {"a name without an underscore is its own stem", {u"gem", u"gem_x"}, {1, 0}, 1},
        {"only the last underscore cuts", {u"gem_a_1", u"gem_b_1", u"gem_a_2"}, {2, 1, 0}, 1},
        {"case matters", {u"Gem_1", u"gem_2"}, {0, 1}, 0},
        {"four of a group: highest with lowest, inwards", {u"g_A", u"g_B", u"g_C", u"g_D"}, {3, 2, 1, 0}, 2},
        {"an odd group leaves its middle tile", {u"coin_1", u"coin_2", u"coin_3"}, {2, 1, 0}, 1},
        {"unnamed tiles take no part", {nullptr, u"a_1", nullptr, u"a_2"}, {0, 3, 2, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Partners start as the identity, so a tile that gets no partner still points at itself;
        // the expectations read such an entry as unpaired.
        Ints partners(c.names.size());
        for (size_t i = 0; i < partners.size(); ++i)
            partners[i] = static_cast<int32_t>(i);
        // PairInwards writes the partners in place and returns the number of pairs it made.
        EXPECT_EQ(PairInwards(GroupByNameStem(c.names), partners), c.pairs);
        EXPECT_EQ(partners, c.partners);
    }
}

TEST(NameStemGroups, GroupsAreMetFromTheLastNamedTileBackwards)
{
    // Index 5 is unnamed and takes no part, so gem_2 at index 4 is the last named tile and its
    // group comes first; within a group the indices stay ascending.
    const auto groups = GroupByNameStem({u"coin_1", u"gem_1", u"coin_2", u"coin_3", u"gem_2", nullptr});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (Ints{1, 4}));     // gem_2 is the last named tile
    EXPECT_EQ(groups[1], (Ints{0, 2, 3}));  // one group of three
}

// ---- the game

// Counts what the solved bits were reported with.
class CountingMemorizer : public CGGameMemorizerLevelObject {
public:
    // Counts each report and keeps the union of the set bits, then passes both masks on so the
    // base class behaves as before.
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        ++m_nReports;
        m_nSetBits |= set;
        CGGameMemorizerLevelObject::OnFlagsChanged(set, cleared);
    }
    int m_nReports = 0;
    uint32_t m_nSetBits = 0;
};

// Tiles a_1, b_1, a_2, b_2 in a row (a pairs 0-2, b pairs 1-3), reset.
template <class T = CGGameMemorizerLevelObject>
CRefPtr<T> MemorizerGame(CQXRenderer* renderer, std::vector<const char16_t*> names = {u"a_1", u"b_1", u"a_2", u"b_2"})
{
    // By default a_1 and a_2 share a stem, as do b_1 and b_2, so after Reset the pairs read {2, 3,
    // 0, 1}. Reset runs only after every tile is adopted because the pairing comes from the tiles'
    // names.
    auto g = CRefPtr<T>::Adopt(new T());
    for (size_t i = 0; i < names.size(); ++i) {
        auto* tile = new CGMemorizerTile();
        // AssignRef takes its own reference on the quad, so releasing the temporary CRefPtr at the
        // end of the statement leaves the tile holding it.
        AssignRef(tile->m_pGeom, memtest::RowQuad(renderer, static_cast<int>(i), names[i]).Get());
        g->m_arrTiles.Adopt(tile);
    }
    g->Reset();
    return g;
}

// The pointer is moved over the tile first, at RowX = 100 i + 40 and kRowY = 40, the centre of the
// 80 x 80 quad; only then is it clicked.
void Pick(CGGameMemorizerLevelObject& g, int tile)
{
    g.OnMouseMove(RowX(tile), memtest::kRowY, 0);
    EXPECT_FALSE(g.OnMouseLBtnDown(RowX(tile), memtest::kRowY, 1));  // false even when a tile turns
}

// The tile states in row order. In the expectations 0 is face down, 1 is face up and 2 is matched.
Ints States(const CGGameMemorizerLevelObject& g)
{
    Ints s;
    for (int32_t i = 0; i < g.TileCount(); ++i)
        s.push_back(g.TileAt(i)->m_nState);
    return s;
}

// The steps until the turn's comparison (at most limit).
int StepsToComparison(CGGameMemorizerLevelObject& g, Clock& clock, int limit = 600)
{
    // Each step is 1/60 s. The limit of 600 steps (10 s) stops a turn that never compares, so a
    // failure shows as a step count and not as a hang.
    int steps = 0;
    while (g.GetTurnState() == CGGameMemorizerLevelObject::kTwoUp && steps < limit) {
        clock.Run(g, 1);
        ++steps;
    }
    return steps;
}

class Memorizer : public memtest::PuzzleTest {};

TEST_F(Memorizer, TurnsFollowTheLevelClockAndTheFirstComparisonWaitsHalfASecond)
{
    auto g = MemorizerGame<CountingMemorizer>(m_renderer.Get());
    EXPECT_EQ(g->GetPairs(), (Ints{2, 3, 0, 1}));
    EXPECT_EQ(g->GetPairsLeft(), 2);
    // The 2 s delay is set after the game is made. The table still expects the first turn to
    // compare after 30 to 32 steps (0.5 s at 60 steps a second) and only the later turns after 120
    // to 122 steps (2 s).
    g->m_fDelayAfterSecondSelect = 2.0f;
    Clock clock;
    const struct {
        const char* what;
        int first, second;
        bool pair;
        int minSteps, maxSteps;
        Ints statesAfter;
    } turns[] = {
        {"a miss, compared at the new object's 0.5 s", 0, 1, false, 30, 32, {0, 0, 0, 0}},
        {"a pair, compared at the setting's 2 s", 0, 2, true, 120, 122, {2, 0, 2, 0}},
        {"the last pair", 3, 1, true, 120, 122, {2, 2, 2, 2}},
    };
    // The pairs left before the current turn; a matching second pick lowers the count by one at
    // once.
    int leftBefore = 2;
    for (const auto& t : turns) {
        SCOPED_TRACE(t.what);
        Pick(*g, t.first);
        EXPECT_EQ(g->GetTurnState(), CGGameMemorizerLevelObject::kOneUp);
        Pick(*g, t.second);
        EXPECT_EQ(g->GetTurnState(), CGGameMemorizerLevelObject::kTwoUp);
        // The pairs left drop at the second pick; the colours and the bits wait for the comparison.
        EXPECT_EQ(g->GetPairsLeft(), leftBefore - (t.pair ? 1 : 0));
        EXPECT_EQ(g->TileAt(t.second)->m_nState, CGMemorizerTile::kFaceUp);
        EXPECT_EQ(g->m_nFlags & kSolvedStateBits, 0u);
        // While two tiles are up, clicks and moves are ignored.
        const int other = t.first != 2 && t.second != 2 ? 2 : 1;
        const Ints before = States(*g);
        // The result of the click is not checked; only the unchanged states below matter.
        g->OnMouseLBtnDown(RowX(other), memtest::kRowY, 1);
        EXPECT_FALSE(g->OnMouseMove(RowX(other), memtest::kRowY, 0));
        EXPECT_EQ(States(*g), before);
        const int steps = StepsToComparison(*g, clock);
        EXPECT_GE(steps, t.minSteps);
        EXPECT_LE(steps, t.maxSteps);
        EXPECT_EQ(States(*g), t.statesAfter);
        leftBefore = g->GetPairsLeft();
    }
    // After the last pair the game is over and the solved bits are set. They were reported exactly
    // once, and the game no longer takes input.
    EXPECT_EQ(g->GetTurnState(), CGGameMemorizerLevelObject::kOver);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    EXPECT_EQ(g->m_nReports, 1);
    EXPECT_FALSE(g->IsUIActive());
}

TEST_F(Memorizer, WaitEffectEndHoldsTheCountdownWhileATileFades)
{
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait);
        auto g = MemorizerGame(m_renderer.Get());
        // kAlphaFadeIn makes the turned tile fade in, which the kTileFadingIn check below
        // confirms. kWaitEffectEnd is added only in the second pass.
        g->m_nGameFlags = CGGameMemorizerLevelObject::kAlphaFadeIn |
                          (wait ? CGGameMemorizerLevelObject::kWaitEffectEnd : 0u);
        Clock clock;
        Pick(*g, 0);
        Pick(*g, 2);
        EXPECT_TRUE(g->TileAt(2)->m_nTileFlags & CGMemorizerTile::kTileFadingIn);
        const int steps = StepsToComparison(*g, clock);
        // Without the flag the fade runs beside the countdown; with it the
        // countdown starts once the 0.5 s fade is over.
        EXPECT_GE(steps, wait ? 60 : 30);
        // With the flag, 30 steps of fade and then 30 steps of countdown give 60 to 64; without
        // it, fade and countdown overlap, giving 30 to 32.
        EXPECT_LE(steps, wait ? 64 : 32);
        EXPECT_EQ(States(*g), (Ints{2, 0, 2, 0}));
    }
}

TEST_F(Memorizer, AGroupWithoutAPairEndsAtTheFirstComparison)
{
    // x and y are different stems, so nothing can pair and no pairs are left from the start.
    auto g = MemorizerGame(m_renderer.Get(), {u"x_1", u"y_1"});
    EXPECT_EQ(g->GetPairsLeft(), 0);
    Clock clock;
    Pick(*g, 0);
    Pick(*g, 1);
    // Even with nothing to match, the first comparison turns both tiles back down and sets the
    // solved bits.
    StepsToComparison(*g, clock);
    EXPECT_EQ(States(*g), (Ints{0, 0}));
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
}

TEST_F(Memorizer, SkipShowsEveryTileInTheSelectedColourAndResetKeepsTheFlags)
{
    // Command events are matched by id and string events by their exact text. Only EGCEC_Skip and
    // "skip_btn" skip; "btn_skip" and "reset" do not. Every one of these events is marked
    // processed.
    const struct {
        bool isString;
        const char16_t* text;
        int32_t command;
        bool skips;
    } cases[] = {
        {false, nullptr, EGCEC_Skip, true},  {false, nullptr, EGCEC_LevelComplete, false},
        {true, u"skip_btn", 0, true},        {true, u"btn_skip", 0, false},
        {true, u"reset", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isString << " " << c.command);
        auto g = MemorizerGame<CountingMemorizer>(m_renderer.Get());
        CRefPtr<CGLevelEvent> e;
        if (c.isString) {
            // CreateLevelEvent returns the base type, which is cast by the kind requested; Adopt
            // takes over the new reference.
            auto* s = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
            s->m_strCmdID.Assign(c.text);
            e = CRefPtr<CGLevelEvent>::Adopt(s);
        } else {
            auto* cmd = static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent));
            cmd->m_nCmdID = c.command;
            e = CRefPtr<CGLevelEvent>::Adopt(cmd);
        }
        g->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(g->m_nReports, c.skips ? 1 : 0);
        if (!c.skips)
            continue;
        EXPECT_EQ(States(*g), (Ints{1, 1, 1, 1}));  // face up, not matched
        // After a skip, every tile is its own partner and no pairs are left.
        EXPECT_EQ(g->GetPairs(), (Ints{0, 1, 2, 3}));
        EXPECT_EQ(g->GetPairsLeft(), 0);
        EXPECT_FALSE(g->IsUIActive());
        // A reset turns the tiles down and pairs them again; the bits stay, unreported.
        g->Reset();
        EXPECT_EQ(States(*g), (Ints{0, 0, 0, 0}));
        EXPECT_EQ(g->GetPairs(), (Ints{2, 3, 0, 1}));
        EXPECT_EQ(g->GetTurnState(), CGGameMemorizerLevelObject::kWaitFirst);
        EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
        EXPECT_EQ(g->m_nReports, 1);
    }
}

TEST_F(Memorizer, ASaveDuringTheCountdownResumesIt)
{
    auto g = MemorizerGame(m_renderer.Get());
    Clock clock;
    // Tiles 1 and 3 are the b pair. Twelve steps take 0.2 s of the new object's 0.5 s countdown.
    Pick(*g, 1);
    Pick(*g, 3);
    clock.Run(*g, 12);
    // The remaining delay is read before the save, so the reloaded object can be compared with it.
    const float delay = g->GetPairDelay();
    // The renderer is passed so that the tiles' quads read back drawable.
    auto read = memtest::ReadWhole(memtest::WriteWhole(*g), nullptr, m_renderer.Get());
    auto* r = dynamic_cast<CGGameMemorizerLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetTurnState(), CGGameMemorizerLevelObject::kTwoUp);
    EXPECT_EQ(States(*r), (Ints{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(r->GetPairDelay(), delay);
    EXPECT_EQ(r->GetPairsLeft(), 1);
    EXPECT_EQ(r->GetPairs(), (Ints{2, 3, 0, 1}));
    const int steps = StepsToComparison(*r, clock);
    // At most 32 - 12 = 20 steps remain, so the reader resumed the countdown instead of starting
    // it again.
    EXPECT_LE(steps, 32 - 12);
    EXPECT_EQ(States(*r), (Ints{0, 2, 0, 2}));
}

TEST_F(Memorizer, PointerOverAFaceDownTileMarksItOnly)
{
    auto g = MemorizerGame(m_renderer.Get());
    // OnMouseMove returns true when the pointer lands on a face-down tile.
    EXPECT_TRUE(g->OnMouseMove(RowX(1), memtest::kRowY, 0));
    EXPECT_EQ(g->GetOverTile(), 1);
    EXPECT_TRUE(g->TileAt(1)->m_nTileFlags & CGMemorizerTile::kTileOver);
    // RowX(1) + 45 = 185 lies past tile 1's right edge at 180 and before tile 2's left edge at
    // 200.
    g->OnMouseMove(RowX(1) + 45.0f, memtest::kRowY, 0);  // the gap between tiles
    EXPECT_EQ(g->GetOverTile(), -1);
    EXPECT_FALSE(g->TileAt(1)->m_nTileFlags & CGMemorizerTile::kTileOver);
    float z = 0;
    // Moving the object shifts the hit areas: tile 0 now spans x 10 to 90. RowX(0) + 10 = 50 hits
    // it, RowX(0) + 55 = 95 lands in the gap before tile 1 at 110, and z reports the object's z of
    // 7.
    g->m_vPos = {10, 0, 7};
    EXPECT_TRUE(g->HitTest(RowX(0) + 10, memtest::kRowY, &z));
    EXPECT_FLOAT_EQ(z, 7.0f);
    EXPECT_FALSE(g->HitTest(RowX(0) + 55, memtest::kRowY, &z));
}

// ---- record

constexpr uint32_t kMemorizerFlags = CGGameMemorizerLevelObject::kFlags;
constexpr uint32_t kMemorizerAvailable = CGGameMemorizerLevelObject::kAvailableFlags;

// Two tiles without pictures, the first picked and fading in, field by field.
std::string MemorizerPart(int32_t version)
{
    // The own part field by field: version, name, position, three zero ints, game flags 0x8, the
    // pair delay, the selected and opened colours, three animation cycle counts, and the close and
    // open sounds.
    std::string s = I32(version) + Str(u"mem") + Vec3(1, 2, 3) + I32(0) + I32(0) + I32(0x8) + F32(0.75f) +
                    I32(0xFF102030u) + I32(0x80FFFFFFu) + I32(2) + I32(3) + I32(4) + Str(u"close") + Str(u"open");
    // Version 2 adds the select sound after the other two sounds.
    if (version >= 2)
        s += Str(u"pick");
    // The tile count is followed by a zero for each tile, matching tiles without pictures.
    s += I32(2) + I32(0) + I32(0);                             // two tiles, no pictures
    s += I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0);  // no templates
    if (version >= 3) {
        // The play state appears only from version 3 on. It holds per-tile values and then a
        // partner count of two with identity partners.
        s += I32(0) + I32(0) + I32(1) + I32(0x2) + F32(0.25f) + F32(0.5f);  // over, shirt, up, busy, fade
        s += I32(0) + I32(0) + I32(0) + I32(0) + F32(0.0f) + F32(0.0f);
        s += I32(2) + I32(0) + I32(1);                       // nobody's partner
        s += I32(0) + I32(-1) + F32(0.5f) + I32(0) + I32(1);  // first, second, countdown, pairs, one up
    }
    return s;
}

CRefPtr<CGGameMemorizerLevelObject> Recorded()
{
    // Built through the members, in the order the record is written. Reset, then SelectTile(0),
    // leaves tile 0 face up as the first tile, with one tile up. The tile flags and fade values
    // are set afterwards so the selection cannot overwrite them.
    auto g = CRefPtr<CGGameMemorizerLevelObject>::Adopt(new CGGameMemorizerLevelObject());
    g->SetName(u"mem");
    g->m_vPos = {1, 2, 3};
    g->m_nGameFlags = 0x8;
    g->m_fDelayAfterSecondSelect = 0.75f;
    g->m_dwSelectedTileColor = 0xFF102030u;
    g->m_dwOpenedTileColor = 0x80FFFFFFu;
    g->m_nAnimTileAppearCycles = 2;
    g->m_nAnimTileDisappearCycles = 3;
    g->m_nAnimOpenPairCycles = 4;
    g->m_strSndCloseTilesFilename.Assign(u"close");
    g->m_strSndOpenTilesFilename.Assign(u"open");
    g->m_strSndSelectTileFilename.Assign(u"pick");
    g->m_arrTiles.Adopt(new CGMemorizerTile());
    g->m_arrTiles.Adopt(new CGMemorizerTile());
    g->Reset();
    g->SelectTile(0);
    g->TileAt(0)->m_nTileFlags = 0x2;
    g->TileAt(0)->m_fFadeTimer = 0.25f;
    g->TileAt(0)->m_fFadeDuration = 0.5f;
    return g;
}

TEST_F(Memorizer, TheRecordIsTheHandWrittenBytesBothWays)
{
    // The base part comes from the base writer and the own part from the hand-written bytes. The
    // test checks the golden bytes in both directions: the object writes them, and reading them
    // back gives the same object.
    const std::string golden = memtest::BasePart(LOTID_GameMemorizer, kMemorizerFlags, kMemorizerAvailable) + MemorizerPart(3);
    EXPECT_EQ(memtest::WriteWhole(*Recorded()), golden);
    int64_t left = -1;
    // left receives the bytes the reader did not consume; 0 means the record was read exactly to
    // its end.
    auto read = memtest::ReadWhole(golden, &left);
    auto* r = dynamic_cast<CGGameMemorizerLevelObject*>(read.Get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(std::u16string(r->GetName()), u"mem");
    EXPECT_EQ(r->TileCount(), 2);
    EXPECT_EQ(States(*r), (Ints{1, 0}));
    EXPECT_EQ(r->TileAt(0)->m_nTileFlags, 0x2u);
    EXPECT_FLOAT_EQ(r->TileAt(0)->m_fFadeTimer, 0.25f);
    EXPECT_EQ(r->GetPairs(), (Ints{0, 1}));
    EXPECT_EQ(r->GetFirstTile(), 0);
    EXPECT_EQ(r->GetSecondTile(), -1);
    // Turn state 1 is the "one up" value written in the hand-written bytes.
    EXPECT_EQ(r->GetTurnState(), 1);
    EXPECT_EQ(r->m_dwSelectedTileColor, 0xFF102030u);
    EXPECT_EQ(r->m_nAnimOpenPairCycles, 4);
    // Writing the object read back gives the golden bytes again.
    EXPECT_EQ(memtest::WriteWhole(*r), golden);
}

TEST_F(Memorizer, OlderVersionsLeaveThePlayStateAtItsDefaults)
{
    // Versions 1 and 2 carry no play state. The tiles read face down with no pairs, turn state 0
    // and the default 0.5 s delay, while the settings still come through.
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        int64_t left = -1;
        auto read = memtest::ReadWhole(memtest::BasePart(LOTID_GameMemorizer, kMemorizerFlags, kMemorizerAvailable) + MemorizerPart(version),
                                       &left);
        auto* r = dynamic_cast<CGGameMemorizerLevelObject*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        // Version 1 has no select sound, so the string reads back empty.
        EXPECT_EQ(std::u16string(r->m_strSndSelectTileFilename.c_str()), version >= 2 ? u"pick" : u"");
        EXPECT_EQ(r->TileCount(), 2);
        EXPECT_EQ(States(*r), (Ints{0, 0}));
        EXPECT_TRUE(r->GetPairs().empty());
        EXPECT_EQ(r->GetTurnState(), 0);
        EXPECT_FLOAT_EQ(r->GetPairDelay(), 0.5f);
        EXPECT_EQ(r->m_nGameFlags, 0x8u);
    }
    // "Show Tiles" never comes back with a record; a later version is refused.
    std::string shown = memtest::BasePart(LOTID_GameMemorizer, kMemorizerFlags, kMemorizerAvailable) + MemorizerPart(3);
    // The offset of the game-flags field: the start of the own part plus the sizes of the fields
    // before it.
    const size_t flagsAt = shown.size() - MemorizerPart(3).size() + 4 + 10 + 12 + 8;
    // Writing 0x9 adds bit 0x1 to the stored 0x8; the reader drops that bit and keeps 0x8.
    shown.replace(flagsAt, 4, I32(0x9));
    auto read = memtest::ReadWhole(shown);
    ASSERT_TRUE(read);
    EXPECT_EQ(dynamic_cast<CGGameMemorizerLevelObject*>(read.Get())->m_nGameFlags, 0x8u);
    std::string later = memtest::BasePart(LOTID_GameMemorizer, kMemorizerFlags, kMemorizerAvailable) + MemorizerPart(3);
    // The version is the first int of the own part. Version 4 is newer than any the reader knows,
    // so the whole read fails.
    later.replace(later.size() - MemorizerPart(3).size(), 4, I32(4));
    EXPECT_FALSE(memtest::ReadWhole(later));
}

TEST_F(Memorizer, DamagedRecordsFailCleanlyOrGiveAGameThatPlaysAndSaves)
{
    // Pictured tiles mid-turn, so the geometry records are swept too.
    auto g = MemorizerGame(m_renderer.Get());
    // A shirt picture and a tile picked mid-turn put geometry records and play state into the
    // bytes that are then damaged.
    AssignRef(g->m_pShirtGeometry, memtest::RowQuad(m_renderer.Get(), 0, u"shirt").Get());
    g->Reset();
    Pick(*g, 0);
    const std::string valid = memtest::WriteWhole(*g);
    qxtest::DamageLimits limits;
    // These limits cap how many cut, int-rewritten and position variants Damaged produces from the
    // valid bytes.
    limits.maxCuts = 300;
    limits.denseInts = 256;
    limits.intPositions = 300;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = memtest::ReadWhole(v.bytes, nullptr, m_renderer.Get());
        auto* r = dynamic_cast<CGGameMemorizerLevelObject*>(read.Get());
        // A damaged copy the reader refuses is fine; only an object that does come back must keep
        // working.
        if (!r)
            continue;
        Clock clock;
        // The picks, 40 steps of clock, pointer leave, skip and reset run on whatever tile count
        // was read back. The only checks are that none of this crashes and that the object still
        // writes a record.
        for (int i = 0; i < 4; ++i)
            Pick(*r, i);
        clock.Run(*r, 40);
        r->OnMouseLeave(0, 0, 0);
        r->SkipGame();
        r->Reset();
        EXPECT_FALSE(memtest::WriteWhole(*r).empty());
    }
}

} // namespace
