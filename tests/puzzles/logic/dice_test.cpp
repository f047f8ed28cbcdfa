// The dice game with seeded throws: ties, the two-win rule, the turns' limit
// and variables, the reveal step, the dice's places, the commands, and the
// record against golden bytes written by hand, the older version and damaged
// copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crt.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_gui_host.h"
#include "level/logic_variable.h"
#include "puzzles/logic/dice.h"
#include "puzzles/memory/memory_support.h"
#include "render/img_font_r.h"
#include "support/damaged_input.h"

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

using Dice = CGGameDiceLevelObject;
using Results = std::vector<uint8_t>;

// Builds a string command event carrying the given text. The raw pointer from CreateLevelEvent is
// adopted, so the returned reference is the only owner.
CRefPtr<CGLevelEvent> DiceCommand(const char16_t* text)
{
    auto* s = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
    s->m_strCmdID.Assign(text);
    return CRefPtr<CGLevelEvent>::Adopt(s);
}

// A host whose font cache holds one font, answered for every name.
class DiceFontHost : public IGLevelGUIHost {
public:
    // Owns one font object; GetFont hands out the same pointer for every name, so a test can
    // compare the game's font with m_font and watch its reference count.
    DiceFontHost() : m_font(CRefPtr<CGImgFontR>::Adopt(new CGImgFontR())) {}
    const char16_t* GetLocString(const char16_t* id) override { return id; }
    const char16_t* FindLocString(const char16_t*) override { return nullptr; }
    int32_t GetLocInt(const char16_t*) override { return 0; }
    CGImgFontR* GetFont(const char16_t*) override { return m_font.Get(); }
    bool OnLevelCommand(CGChanelData*) override { return false; }
    CRefPtr<CGImgFontR> m_font;
};

// Sends "start" and reports whether the game marked the event processed. The game's own state
// changes are read afterwards through its getters.
bool Start(Dice& d)
{
    auto e = DiceCommand(u"start");
    d.OnEvent(e.Get());
    return e->IsProcessed();
}

// Dice 0 and 1 are the player's pair and dice 2 and 3 the computer's; these sums decide each turn.
int PlayerSum(const Dice& d) { return d.GetDice()[0] + d.GetDice()[1]; }
int ComputerSum(const Dice& d) { return d.GetDice()[2] + d.GetDice()[3]; }

class DiceTest : public memtest::PuzzleTest {
protected:
    // Restores seed 1 after each test so that the seeds set here don't change the random sequence
    // later tests see.
    void TearDown() override { SeedRandom(1); }

    // A frame holding the game and its three variables.
    void InFrame(Dice& d)
    {
        // A new frame per call. The variables are added in the order user_won, comp_won, final, so
        // Var(0), Var(1) and Var(2) read them in that order.
        m_frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        for (const char16_t* name : {u"user_won", u"comp_won", u"final"}) {
            auto v = CRefPtr<CGLogicVariable>::Adopt(new CGLogicVariable());
            v->SetName(name);
            v->SetValue(false);
            m_frame->AddVariable(v.Get());
            m_vars.push_back(v);
        }
        d.m_strUserWinVarName.Assign(u"user_won");
        d.m_strCompWinVarName.Assign(u"comp_won");
        d.m_strFinalVarName.Assign(u"final");
        // The game is added as a child so it can find the three named variables through its frame.
        m_frame->AddChild(&d);
    }
    void LeaveFrame(Dice& d) { m_frame->RemoveChild(&d); }
    // Index 0 is user_won, 1 is comp_won, 2 is final, following InFrame's order.
    bool Var(int i) const { return m_vars[static_cast<size_t>(i)]->GetValue(); }
    // The object is expected never to set a variable back to false, so the test clears them
    // between turns to see which ones the next turn sets.
    void ClearVars()
    {
        for (auto& v : m_vars)
            v->SetValue(false);
    }

    CRefPtr<CGLevelFrame> m_frame;
    std::vector<CRefPtr<CGLogicVariable>> m_vars;
};

// Plays 200 seeded games to the end and checks every turn for a winner, for dice in 1..6, and for
// the computer never getting more than two wins.
TEST_F(DiceTest, EveryGameEndsByTheThirdPlayerWinWithinFiveTurnsAndTiesGoToThePlayer)
{
    int computerWinsSeen = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        auto d = CRefPtr<Dice>::Adopt(new Dice());
        int turns = 0;
        // The bound of 10 is above kMaxTurns and only keeps a broken game from looping forever;
        // the assertion after the loop checks the real limit.
        while (d->GetUserWins() < 3 && turns < 10) {
            ASSERT_TRUE(Start(*d));
            ++turns;
            const auto& r = d->GetResults();
            ASSERT_EQ(r.size(), static_cast<size_t>(turns));
            // Each turn goes to exactly one side, so the computer's wins are the turns minus the
            // player's wins.
            const int computerWins = turns - d->GetUserWins();
            // The winner is the higher sum; a tie never stands.
            EXPECT_NE(PlayerSum(*d), ComputerSum(*d));
            // A result byte is nonzero exactly when the player's sum is higher.
            EXPECT_EQ(r.back() != 0, PlayerSum(*d) > ComputerSum(*d));
            for (int i = 0; i < 4; ++i) {
                EXPECT_GE(d->GetDice()[i], 1);
                EXPECT_LE(d->GetDice()[i], 6);
            }
            EXPECT_LE(computerWins, 2);
            computerWinsSeen = std::max(computerWinsSeen, computerWins);
        }
        EXPECT_EQ(d->GetUserWins(), 3);
        EXPECT_LE(turns, Dice::kMaxTurns);
        // "start" after the end throws nothing but shows the last turn again.
        const Results before = d->GetResults();
        const int32_t dice0 = d->GetDice()[0];
        // Advances the reveal first, so the check below shows that a start after the end puts the
        // step back to kPlayerShown.
        d->Update(1, 1.0f);
        ASSERT_TRUE(Start(*d));
        EXPECT_EQ(d->GetResults(), before);
        EXPECT_EQ(d->GetDice()[0], dice0);
        EXPECT_EQ(d->GetStep(), Dice::kPlayerShown);
    }
    // At least one game has to reach two computer wins, otherwise the rule that sends every later
    // throw to the player was never exercised.
    EXPECT_EQ(computerWinsSeen, 2);  // the rule after two computer wins was reached
}

TEST_F(DiceTest, ATieGoesToThePlayerByOneDie)
{
    // Seeds whose first throw is a tie, found by replaying rand(): each case
    // checks the changed die against the same throw unchanged.
    int ties = 0;
    // Stops after twelve ties so the loop stays short, and also stops at seed 400.
    for (uint32_t seed = 1; seed <= 400 && ties < 12; ++seed) {
        SeedRandom(seed);
        int32_t raw[4];
        for (int32_t& v : raw)
            v = Random() % 6 + 1;
        if (raw[0] + raw[1] != raw[2] + raw[3])
            continue;
        ++ties;
        SCOPED_TRACE(seed);
        // Reseeds so that the game draws the same four values the replay just drew.
        SeedRandom(seed);
        auto d = CRefPtr<Dice>::Adopt(new Dice());
        Start(*d);
        int32_t want[4] = {raw[0], raw[1], raw[2], raw[3]};
        // The expected tie break raises the player's second die when it is below 6, otherwise
        // lowers the computer's first die when it is above 1, otherwise lowers its second. With
        // {3, 6, 5, 4}: die 1 is 6 and die 2 is 5, so the result is {3, 6, 4, 4} and the player
        // wins 9 to 8.
        if (raw[1] < 6)
            ++want[1];
        else if (raw[2] > 1)
            --want[2];
        else
            --want[3];
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d->GetDice()[i], want[i]);
        EXPECT_EQ(d->GetResults(), (Results{1}));
    }
    // Needs enough tied first throws among the scanned seeds for the tie rule to be covered.
    EXPECT_GE(ties, 6);
}

TEST_F(DiceTest, VariablesAreSetPerTurnAndAtTheThirdWin)
{
    auto d = CRefPtr<Dice>::Adopt(new Dice());
    InFrame(*d);
    // Two computer wins stored: every throw now goes to the player.
    d->SetGame({0, 1, 0}, 1, Dice::kComputerShown, 0.0f);
    SeedRandom(5);
    Start(*d);
    EXPECT_EQ(d->GetResults(), (Results{0, 1, 0, 1}));
    EXPECT_TRUE(Var(0));
    EXPECT_FALSE(Var(1));
    EXPECT_FALSE(Var(2));
    ClearVars();
    Start(*d);
    EXPECT_EQ(d->GetUserWins(), 3);
    EXPECT_TRUE(Var(0));
    EXPECT_TRUE(Var(2));
    ClearVars();
    // The game is over, so a further start sets no variable, including final.
    Start(*d);  // over: nothing set
    EXPECT_FALSE(Var(0) || Var(1) || Var(2));
    // A computer win sets its own variable only, and the object never sets one back.
    d->SetGame({}, 0, Dice::kIdle, 0.0f);
    // Searches for a seed whose first throw the computer wins. Reset clears the game before each
    // try, so back() is that first turn.
    for (uint32_t seed = 1; seed < 100; ++seed) {
        SeedRandom(seed);
        d->Reset();
        Start(*d);
        if (d->GetResults().back() == 0)
            break;
    }
    ASSERT_EQ(d->GetResults().back(), 0);
    EXPECT_TRUE(Var(1));
    LeaveFrame(*d);
    // Out of a frame the turns still count.
    d->Reset();
    // Even with no frame to hold the variables, a start still records a turn.
    Start(*d);
    EXPECT_EQ(d->GetResults().size(), 1u);
}

TEST_F(DiceTest, TheFontTakenFromTheLevelIsHeldWithAReferenceOfItsOwn)
{
    auto host = CRefPtr<DiceFontHost>::Adopt(new DiceFontHost());
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    level->SetGUIManager(host.Get());
    auto d = CRefPtr<Dice>::Adopt(new Dice());
    InFrame(*d);
    level->SetRootFrame(m_frame.Get());
    d->m_strFontName.Assign(u"dice_faces");
    // The host's font reference count before the game asks for the font; each expectation below is
    // measured against it.
    const int cached = host->m_font->GetRefCount();
    Start(*d);
    ASSERT_EQ(d->PeekFont(), host->m_font.Get());
    EXPECT_EQ(host->m_font->GetRefCount(), cached + 1);
    // A new game takes the font again: still one reference, and the game's
    // end gives it back, so the cache's own stays.
    d->Reset();
    Start(*d);
    EXPECT_EQ(host->m_font->GetRefCount(), cached + 1);
    // Clear drops the game's reference, so the count falls back to what the host holds on its own.
    d->Clear();
    EXPECT_EQ(d->PeekFont(), nullptr);
    EXPECT_EQ(host->m_font->GetRefCount(), cached);
    LeaveFrame(*d);
    level->CleanUp(nullptr);
}

TEST_F(DiceTest, TheComputersDiceShowOnTheFirstUpdateAfterTheDelay)
{
    // Covers both a zero delay, where the first update already reveals, and a delay that takes
    // several frames to count down.
    for (float delay : {0.0f, 0.105f}) {
        SCOPED_TRACE(delay);
        auto d = CRefPtr<Dice>::Adopt(new Dice());
        d->m_fDelayAfterFirstStep = delay;
        EXPECT_EQ(d->GetStep(), Dice::kIdle);
        Start(*d);
        EXPECT_EQ(d->GetStep(), Dice::kPlayerShown);
        int updates = 0;
        // Each stamp is updated twice. The second call with the same stamp must not count the
        // delay down again, otherwise the update counts below would halve. The loop stops after
        // 100 updates in case the step never turns.
        for (int32_t stamp = 1; d->GetStep() == Dice::kPlayerShown && updates < 100; ++stamp, ++updates) {
            d->Update(stamp, 1.0f / 60.0f);
            d->Update(stamp, 1.0f / 60.0f);  // the same stamp again does nothing
        }
        EXPECT_EQ(d->GetStep(), Dice::kComputerShown);
        // 0.105 s is seven steps of 1/60 s counted down, and the eighth update turns.
        EXPECT_EQ(updates, delay == 0.0f ? 1 : 8);
    }
}

TEST_F(DiceTest, DiceArePlacedInTheirRectanglesOrAroundAShortOnesCentre)
{
    auto d = CRefPtr<Dice>::Adopt(new Dice());
    // A 0..100 by 0..60 rectangle: the dice are expected at x 25 and 75, a quarter and three
    // quarters of the width, with y drawn at random inside a 10-unit margin, from 10 up to 50.
    d->m_rcUser.Set(0, 0, 100, 60, 0);  // tall enough for the 20-unit dice
    // This rectangle is only 20 high, so no random range is left. The dice sit 5 either side of
    // its centre at y 10, which gives 5 and 15.
    d->m_rcComp.Set(200, 0, 300, 20, 0);  // not a whole unit taller than them
    SeedRandom(3);
    Start(*d);
    const CGVector3* p = d->GetDicePos();
    EXPECT_FLOAT_EQ(p[0].x, 25.0f);
    EXPECT_FLOAT_EQ(p[1].x, 75.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(p[i].y, 10.0f);
        EXPECT_LT(p[i].y, 50.0f);
    }
    EXPECT_FLOAT_EQ(p[2].x, 225.0f);
    EXPECT_FLOAT_EQ(p[3].x, 275.0f);
    EXPECT_FLOAT_EQ(p[2].y, 5.0f);
    EXPECT_FLOAT_EQ(p[3].y, 15.0f);
}

TEST_F(DiceTest, OnlyStartIsTakenAndCommandEventsGoToTheBase)
{
    auto d = CRefPtr<Dice>::Adopt(new Dice());
    // The command match is exact, so "Start" with a capital letter, the skip and reset texts and
    // an empty text are all left unprocessed.
    for (const char16_t* text : {u"Start", u"skip_btn", u"reset", u""}) {
        auto e = DiceCommand(text);
        d->OnEvent(e.Get());
        EXPECT_FALSE(e->IsProcessed());
    }
    // A skip command event is passed to the base class, not taken by the game: it stays
    // unprocessed, throws nothing and leaves the solved bits as they were by default.
    auto skip = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdEvent));
    static_cast<CGCmdEvent*>(skip.Get())->m_nCmdID = EGCEC_Skip;
    d->OnEvent(skip.Get());
    EXPECT_FALSE(skip->IsProcessed());
    EXPECT_TRUE(d->GetResults().empty());
    EXPECT_FALSE(d->IsUIActive());
    EXPECT_EQ(d->m_nFlags & kSolvedStateBits, Dice::kFlags & kSolvedStateBits);
}

// ---- record

std::string DiceRect(float l, float t, float r, float b, float z) { return F32(l) + F32(t) + F32(r) + F32(b) + F32(z); }

// Version 1 ends after the check rectangles. Version 2 adds a turn count and that many results
// alternating 0 and 1, then fixed game-state values, four dice positions and a final string.
std::string DicePart(int32_t version, int32_t turns = 2)
{
    std::string s = I32(version) + Str(u"dice") + Vec3(10, 20, 30) + Str(u"digits") + Str(u"fin") + Str(u"uw") +
                    Str(u"cw") + Str(u"marks.png") + F32(0.5f) + DiceRect(0, 0, 100, 40, 1) + DiceRect(0, 50, 100, 90, 1);
    // Ten check rectangles stacked 10 apart on y, each 8 high; the last one spans y 90 to 98.
    for (int i = 0; i < 10; ++i)
        s += DiceRect(110, 10.0f * static_cast<float>(i), 130, 10.0f * static_cast<float>(i) + 8, 0);
    if (version >= 2) {
        s += I32(turns);
        for (int i = 0; i < turns; ++i)
            s += I32(i % 2);
        s += I32(2) + F32(0.0f) + I32(1) + I32(3) + I32(4) + I32(2) + I32(1);
        s += Vec3(25, 20, 0) + Vec3(75, 20, 0) + Vec3(25, 70, 0) + Vec3(75, 70, 0) + Str(u"1");
    }
    return s;
}

constexpr uint32_t kFlags = Dice::kFlags;

TEST_F(DiceTest, TheRecordIsTheHandWrittenBytesBothWays)
{
    // The base record followed by a version 2 dice part with two turns, {0, 1}.
    const std::string golden = memtest::BasePart(LOTID_GameDice, kFlags, kFlags) + DicePart(2);
    int64_t left = -1;
    auto read = memtest::ReadWhole(golden, &left);
    auto* d = dynamic_cast<Dice*>(read.Get());
    ASSERT_NE(d, nullptr);
    // A left count of zero means the reader used every byte of the golden record.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(d->GetResults(), (Results{0, 1}));
    EXPECT_EQ(d->GetStep(), Dice::kComputerShown);
    EXPECT_EQ(d->GetUserWins(), 1);
    EXPECT_EQ(d->GetDice()[3], 1);
    EXPECT_FLOAT_EQ(d->GetDicePos()[3].y, 70.0f);
    EXPECT_FLOAT_EQ(d->m_arrCheckRects[9].top, 90.0f);
    EXPECT_EQ(std::u16string(d->m_strTexFilename.c_str()), u"marks.png");
    // Writing the object back must give the same bytes, so reading and writing agree field by
    // field.
    EXPECT_EQ(memtest::WriteWhole(*d), golden);
    // The bounds are every rectangle at m_vPos.
    CGRect rc;
    ASSERT_TRUE(d->GetBoundingRect(rc, true));
    // The tenth check rectangle reaches x 130 and y 98. Offset by m_vPos (10, 20), these become
    // 140 and 118.
    EXPECT_FLOAT_EQ(rc.left, 10.0f);
    EXPECT_FLOAT_EQ(rc.right, 140.0f);
    EXPECT_FLOAT_EQ(rc.bottom, 118.0f);
    float z = 0;
    EXPECT_TRUE(d->HitTest(140, 20, &z));
    // The depth reported by a hit is m_vPos.z, which is 30.
    EXPECT_FLOAT_EQ(z, 30.0f);
}

TEST_F(DiceTest, TheOlderVersionKeepsTheGameAndTurnCountsAreBounded)
{
    int64_t left = -1;
    // A version 1 record has no game state, so the game reads as idle with no results.
    auto read = memtest::ReadWhole(memtest::BasePart(LOTID_GameDice, kFlags, kFlags) + DicePart(1), &left);
    auto* d = dynamic_cast<Dice*>(read.Get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(d->GetResults().empty());
    EXPECT_EQ(d->GetStep(), Dice::kIdle);
    const struct {
        int32_t turns;
        bool reads;
    } counts[] = {{0, true}, {5, true}, {6, false}, {-1, false}, {1000000, false}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.turns);
        // Writes a real result list for counts 0..6 and an empty one otherwise, then overwrites
        // only the count, so an out-of-range count meets an honest byte stream after it.
        std::string own = DicePart(2, c.turns < 0 || c.turns > 6 ? 0 : c.turns);
        // Steps back from the end over the fixed tail that DicePart adds after the results (seven
        // 4-byte values, four positions and the final string, sized here as 4*7+48+6), then over
        // the 4-byte result entries and the 4-byte count itself.
        const size_t at = own.size() - (4 * 7 + 48 + 6) - 4 * static_cast<size_t>(c.turns < 0 || c.turns > 6 ? 0 : c.turns) - 4;
        own.replace(at, 4, I32(c.turns));
        EXPECT_EQ(static_cast<bool>(memtest::ReadWhole(memtest::BasePart(LOTID_GameDice, kFlags, kFlags) + own)),
                  c.reads);
    }
}

TEST_F(DiceTest, DamagedRecordsFailCleanlyOrGiveAGameThatPlaysDrawsAndSaves)
{
    const std::string valid = memtest::BasePart(LOTID_GameDice, kFlags, kFlags) + DicePart(2);
    // Each damaged copy either fails to read, and is skipped, or must give a game that stays
    // within its limits and can still be played, drawn and saved.
    for (const auto& v : qxtest::Damaged(valid)) {
        SCOPED_TRACE(v.what);
        auto read = memtest::ReadWhole(v.bytes, nullptr, m_renderer.Get());
        auto* d = dynamic_cast<Dice*>(read.Get());
        if (!d)
            continue;
        // No damaged copy may load more than five stored turns.
        ASSERT_LE(d->GetResults().size(), 5u);
        for (int i = 0; i < 6; ++i)
            Start(*d);
        d->Update(1, 1.0f / 60.0f);
        d->Draw(m_renderer.Get());
        EXPECT_FALSE(memtest::WriteWhole(*d).empty());
    }
}

} // namespace
