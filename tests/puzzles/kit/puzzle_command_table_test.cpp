// Every puzzle class the factory makes, given a command string that never
// held text: the engine's string comparison finds such a string equal to any
// word, so the puzzle does what the first word it tests would do (the rune
// sudoku tests three words independently and does all three). A puzzle that
// takes no command string does what it does with a word it does not know, and
// so does every puzzle with a string emptied after it held text.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "puzzles/logic/logic_puzzles.h"
#include "puzzles/memory/catalog.h"
#include "puzzles/memory/memory_puzzles.h"
#include "puzzles/memory/scanner.h"
#include "puzzles/memory/sound_sequence.h"
#include "puzzles/placement/labyrinth.h"
#include "puzzles/placement/mouse_hole.h"
#include "puzzles/placement/placement_puzzles.h"
#include "puzzles/tiles/game15.h"
#include "puzzles/tiles/rotta_balls.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "support/level_object_clones.h"
#include "support/whole_records.h"

namespace {

using namespace QX20;

constexpr const char16_t* kUnknownWord = u"no_such_command";

struct FirstWordCase {
    int32_t typeId;
    // The words a string without text stands for, sent one by one; none for
    // a puzzle that takes no command string.
    std::vector<const char16_t*> words;
    // Sets up a board on which the first word shows; null when a fresh
    // puzzle shows it already.
    void (*prepare)(CGLevelObject&) = nullptr;
    // What the first word changes that the record does not hold.
    std::string (*state)(const CGLevelObject&) = nullptr;
};

void PrintTo(const FirstWordCase& c, std::ostream* os) { *os << "type " << c.typeId; }

// One row of two open cells, the token starting on the right one.
void TwoCellLabyrinth(CGLevelObject& o)
{
    auto& g = dynamic_cast<CGGameLabyrinthLevelObject&>(o);
    g.m_nRows = 1;
    g.m_nCols = 2;
    g.m_arrCells = {1, 1};
    g.m_nStartCol = 1;
    g.m_nFinishCol = 0;
    g.Reset();
}

std::string LabyrinthToken(const CGLevelObject& o)
{
    const auto& g = dynamic_cast<const CGGameLabyrinthLevelObject&>(o);
    return std::to_string(g.GetTokenRow()) + "," + std::to_string(g.GetTokenCol());
}

// One row of three open cells: the mouse at home on the left, the hole in
// the middle, the cheese on the right.
void ThreeCellMouseHole(CGLevelObject& o)
{
    auto& g = dynamic_cast<CGGameMouseHoleLevelObject&>(o);
    g.m_nRows = 1;
    g.m_nCols = 3;
    g.m_arrCells.clear();
    for (int i = 0; i < 3; ++i)
        g.m_arrCells.push_back({1, -1});
    g.m_nStartMouseRow = g.m_nStartMouseCol = 0;
    g.m_nStartCheeseRow = 0;
    g.m_nStartCheeseCol = 2;
    g.m_nFinishRow = 0;
    g.m_nFinishCol = 1;
    g.ResetGame();
}

std::string MouseHoleCheese(const CGLevelObject& o)
{
    const auto& g = dynamic_cast<const CGGameMouseHoleLevelObject&>(o);
    return std::to_string(g.GetCheeseRow()) + "," + std::to_string(g.GetCheeseCol());
}

std::string CatalogPage(const CGLevelObject& o)
{
    const auto& g = dynamic_cast<const CGCatalogLevelObject&>(o);
    return std::to_string(g.GetFirstRow()) + "," + std::to_string(g.GetFirstCol());
}

std::string SoundState(const CGLevelObject& o)
{
    return std::to_string(dynamic_cast<const CGGameSoundLevelObject&>(o).GetState());
}

// A board of two rows of three that may signal its solution.
void SixCellGame15(CGLevelObject& o)
{
    auto& g = dynamic_cast<CGGame15LevelObject&>(o);
    g.m_nRows = 2;
    g.m_nCols = 3;
    g.m_nEmptyRow = 1;
    g.m_nEmptyCol = 2;
    g.m_nAvailableFlags |= kSolvedStateBits;
}

// The balls laid out from the default hexagon's size.
void LaidOutBalls(CGLevelObject& o) { dynamic_cast<CGGameRottaBallsLevelObject&>(o).ResetGame(); }

// The scanner searching, as its level's reset leaves it.
void SearchingScanner(CGLevelObject& o) { o.Reset(); }

std::string ScannerState(const CGLevelObject& o)
{
    return std::to_string(dynamic_cast<const CGGameScannerLevelObject&>(o).GetState());
}

const std::vector<const char16_t*> kSkip = {u"skip_btn"};

const FirstWordCase kFirstWordCases[] = {
    // Tiles.
    {LOTID_Game15, kSkip, &SixCellGame15},
    {LOTID_GameTriplets, {}},
    {LOTID_GameEight, kSkip},
    {LOTID_GameSimple15, kSkip},
    {LOTID_GameRings, kSkip},
    {LOTID_GameRotateRect, kSkip},
    {LOTID_GameSimpleRotateRect, kSkip},
    {LOTID_GameGraph, kSkip},
    {LOTID_GameRotateRectExt, kSkip},
    {LOTID_GameRottaBalls, kSkip, &LaidOutBalls},
    {LOTID_OrboxPuzzle, kSkip},
    {LOTID_ReleaseBrick, kSkip},
    {LOTID_GameRollingCubes, kSkip},
    {LOTID_SokobanPuzzle, kSkip},
    {LOTID_GameTripleRectRotate, kSkip},
    {LOTID_GameMoveBlocks, kSkip},
    {LOTID_GameDigitalJump, kSkip},
    // Placement: the mazes test their moves before the skip.
    {LOTID_Puzzle, kSkip},
    {LOTID_GameClock, kSkip},
    {LOTID_GameCleaning, kSkip},
    {LOTID_GameGearWheel, kSkip},
    {LOTID_LogicPuzzle, kSkip},
    {LOTID_GamePipe, kSkip},
    {LOTID_GameConstruct, kSkip},
    {LOTID_GameLabyrinth, {u"left"}, &TwoCellLabyrinth, &LabyrinthToken},
    {LOTID_GamePipeExt, kSkip},
    {LOTID_GameTripletsExt, kSkip},
    {LOTID_GamePainting, kSkip},
    {LOTID_GameDirectTriplets, kSkip},
    {LOTID_GameDependentRings, kSkip},
    {LOTID_GameMouseHole, {u"left"}, &ThreeCellMouseHole, &MouseHoleCheese},
    // Logic.
    {LOTID_GameDice, {u"start"}},
    {LOTID_GameSudoku4x4, kSkip},
    {LOTID_FourNumbersPuzzle, kSkip},
    {LOTID_ChainReactionPuzzle, kSkip},
    {LOTID_GameNumberPipes, kSkip},
    {LOTID_XInvertPuzzle, kSkip},
    {LOTID_GameEulerGraph, kSkip},
    {LOTID_GameFillRect, kSkip},
    {LOTID_GamePour, kSkip},
    {LOTID_GameHanoiTower, kSkip},
    {LOTID_GameSudoku, {u"skip", u"reset", u"check_correct"}},
    {LOTID_GameJpnMtrxBW, kSkip},
    // Memory.
    {LOTID_Catalog, {u"left"}, nullptr, &CatalogPage},
    {LOTID_GameSound, {u"replay"}, nullptr, &SoundState},
    {LOTID_GameMemorizer, kSkip},
    {LOTID_GameSimilarity, kSkip},
    {LOTID_GameScanner, kSkip, &SearchingScanner, &ScannerState},
    {LOTID_GameVectorCleaning, kSkip},
    {LOTID_GameRays, kSkip},
    {LOTID_GameFlyFighters, kSkip},
};

void RegisterPuzzlesAndEvents()
{
    RegisterEventKinds();
    qxtest::ClearLevelObjectTypes(LOTID_GameFlyFighters);
    RegisterTilePuzzles();
    RegisterPlacementPuzzles();
    RegisterLogicPuzzles();
    RegisterMemoryPuzzles();
}

// What a puzzle shows after command strings: its whole record (its flags
// among it) with what else the case watches, and whether each string was
// marked processed.
struct Outcome {
    std::string record;
    std::vector<bool> processed;
    bool operator==(const Outcome&) const = default;
};

// A fresh puzzle of the case, set up, given the strings in turn (a null
// string is one that never held text).
Outcome Play(const FirstWordCase& c, const std::vector<const char16_t*>& texts)
{
    SeedRandom(7);
    auto o = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(c.typeId));
    if (!o) {
        ADD_FAILURE() << "the factory makes no type " << c.typeId;
        return {};
    }
    if (c.prepare)
        c.prepare(*o);
    Outcome out;
    for (const char16_t* text : texts) {
        auto e = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdStringEvent));
        if (text)
            static_cast<CGCmdStringEvent*>(e.Get())->m_strCmdID.Assign(text);
        o->OnEvent(e.Get());
        out.processed.push_back(e->IsProcessed());
    }
    out.record = qxtest::WriteWhole(*o);
    if (c.state)
        out.record += "|" + c.state(*o);
    return out;
}

class PuzzleFirstWord : public ::testing::TestWithParam<FirstWordCase> {
protected:
    static void SetUpTestSuite() { RegisterPuzzlesAndEvents(); }
};

TEST_P(PuzzleFirstWord, AStringThatNeverHeldTextActsAsTheFirstWord)
{
    const FirstWordCase& c = GetParam();
    const Outcome textless = Play(c, {nullptr});
    const Outcome unknown = Play(c, {kUnknownWord});
    // A string emptied after it held text is no word at all.
    EXPECT_EQ(Play(c, {u""}), unknown);
    if (c.words.empty()) {
        EXPECT_EQ(textless, unknown);
        return;
    }
    // The first word must show on the board set up, or the row proves nothing.
    const Outcome first = Play(c, {c.words.front()});
    ASSERT_TRUE(first.record != unknown.record || first.processed.front() != unknown.processed.front());
    const Outcome words = Play(c, c.words);
    EXPECT_EQ(textless.record, words.record);
    EXPECT_EQ(textless.processed.front(), words.processed.front());
}

INSTANTIATE_TEST_SUITE_P(EveryClass, PuzzleFirstWord, ::testing::ValuesIn(kFirstWordCases),
                         [](const ::testing::TestParamInfo<FirstWordCase>& info) {
                             return "type_" + std::to_string(info.param.typeId);
                         });

// A puzzle class the factory makes comes into the table above.
TEST(PuzzleFirstWords, TableHoldsEveryClass)
{
    RegisterPuzzlesAndEvents();
    std::vector<int32_t> unlisted;
    for (int32_t id = 1; id <= LOTID_GameFlyFighters; ++id) {
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(id));
        bool listed = false;
        for (const auto& c : kFirstWordCases)
            listed = listed || c.typeId == id;
        if (object && !listed)
            unlisted.push_back(id);
    }
    EXPECT_EQ(unlisted, std::vector<int32_t>{});
}

} // namespace
