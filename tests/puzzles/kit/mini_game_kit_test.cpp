// What the puzzles share: the event step, the command tables and the base's
// skip and restart, the sounds' rule for the devices, the board grid and
// margin pitch, the scoped geometry transform and the piece picks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/maze_moves.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/kit/pointer_tools.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

using namespace QX20;

namespace {

// Builds a command event carrying the given code. The cast holds only once the event kinds are
// registered, so each test calls RegisterEventKinds before it builds its cases.
CRefPtr<CGLevelEvent> KitCommand(int32_t code)
{
    auto e = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdEvent));
    static_cast<CGCmdEvent*>(e.Get())->m_nCmdID = code;
    return e;
}

// A null text leaves the string never assigned, which the step treats as matching the first word
// of a table. An empty text is assigned and then matches no word.
CRefPtr<CGLevelEvent> KitText(const char16_t* text)
{
    auto e = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdStringEvent));
    if (text)
        static_cast<CGCmdStringEvent*>(e.Get())->m_strCmdID.Assign(text);
    return e;
}

// Each case runs one event through StepMiniGameEvent under one set of rules. It checks the action
// chosen, whether the event was marked processed, and whether it is also handed to the base.
TEST(MiniGameEvents, TheStepSortsEventsByTheRulesAndTheirSwitches)
{
    RegisterEventKinds();
    // A puzzle's own words use action numbers from kMiniGameOwnAction up, so they cannot collide
    // with skip or reset.
    constexpr int32_t kStart = kMiniGameOwnAction;
    // skip_btn and start must match exactly. reset matches in any case because its third field is
    // true.
    static constexpr CGMiniGameWord kWords[] = {
        {u"skip_btn", kMiniGameSkip, false}, {u"reset", kMiniGameReset, true}, {u"start", kStart, false}};
    // Each variant below copies the plain rules and flips one switch, so a case that uses it
    // differs from plain in that switch alone.
    CGMiniGameEventRules plain = MiniGameRules(kWords);
    CGMiniGameEventRules commandsToBase = plain;  // a puzzle that takes only its strings
    commandsToBase.blCommandsToBase = true;
    CGMiniGameEventRules onlyKnown = plain;  // a puzzle that marks only the words it knows
    onlyKnown.blMarkUnknownWords = false;
    CGMiniGameEventRules alsoBase = plain;  // a puzzle that hands every event on as well
    alsoBase.blEveryEventToBase = true;
    CGMiniGameEventRules noSkip = plain;  // a puzzle without a skip command
    noSkip.blSkipOnCommand = false;

    // An event is marked processed independently of whether the step also passes it to the base;
    // both are checked per case.
    const struct {
        const char* name;
        const CGMiniGameEventRules* rules;
        CRefPtr<CGLevelEvent> event;
        int32_t action;
        bool processed;
        bool toBase;
    } cases[] = {
        {"command 13 skips", &plain, KitCommand(EGCEC_Skip), kMiniGameSkip, true, false},
        {"another command is only taken", &plain, KitCommand(EGCEC_Hint), kMiniGameNoAction, true, false},
        {"an exact word", &plain, KitText(u"skip_btn"), kMiniGameSkip, true, false},
        {"an exact word in other case", &plain, KitText(u"Skip_Btn"), kMiniGameNoAction, true, false},
        {"a caseless word", &plain, KitText(u"RESET"), kMiniGameReset, true, false},
        {"a puzzle's own word", &plain, KitText(u"start"), kStart, true, false},
        {"an unknown word is taken", &plain, KitText(u"btn_skip"), kMiniGameNoAction, true, false},
        {"a string that never held text is the first word", &plain, KitText(nullptr), kMiniGameSkip, true, false},
        {"an emptied string matches no word", &plain, KitText(u""), kMiniGameNoAction, true, false},
        {"a maze's first word is a move", &kMazeRules, KitText(nullptr), kMiniGameOwnAction + kMazeLeft, true,
         false},
        {"other kinds go to the base", &plain, CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_LogicEvent)),
         kMiniGameNoAction, false, true},
        {"commands left to the base", &commandsToBase, KitCommand(EGCEC_Skip), kMiniGameNoAction, false, true},
        {"only known words marked", &onlyKnown, KitText(u"left"), kMiniGameNoAction, false, false},
        {"known words still marked", &onlyKnown, KitText(u"start"), kStart, true, false},
        {"a string that never held text is known", &onlyKnown, KitText(nullptr), kMiniGameSkip, true, false},
        {"every event also to the base", &alsoBase, KitText(u"skip_btn"), kMiniGameSkip, true, true},
        {"no skip on command 13", &noSkip, KitCommand(EGCEC_Skip), kMiniGameNoAction, true, false},
    };
    // Under the plain rules an unknown word such as Skip_Btn gets no action but is still marked
    // processed. Under onlyKnown, left is not in the table, so it stays unmarked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.event);
        // The step returns the action chosen and whether the base should see the event. The
        // processed mark is read back from the event itself.
        const CGMiniGameEventStep step = StepMiniGameEvent(c.event.Get(), *c.rules);
        EXPECT_EQ(step.nAction, c.action);
        EXPECT_EQ(c.event->IsProcessed(), c.processed);
        EXPECT_EQ(step.blToBase, c.toBase);
    }
}

// A puzzle that counts what the base asks of it.
class CommandPuzzle : public CGMiniGameObject {
public:
    // The puzzle has no position here. The rules are the only thing that varies between cases.
    explicit CommandPuzzle(const CGMiniGameEventRules& rules) : CGMiniGameObject(u"cmd_", {}, rules) {}
    // The base calls these overrides when a skip or reset action comes through OnEvent. The
    // counters show which one ran and how many times.
    void SkipGame() override { ++m_nSkips; }
    void ResetGame() override { ++m_nResets; }

    int m_nSkips = 0;
    int m_nResets = 0;
};

// Each case drives a whole puzzle through OnEvent, using one of the shared rule tables, and counts
// the skips and restarts it receives.
TEST(MiniGameCommands, TheSharedTablesSkipAndRestartThroughTheBase)
{
    RegisterEventKinds();
    const struct {
        const char* name;
        const CGMiniGameEventRules* rules;
        CRefPtr<CGLevelEvent> event;
        int skips, resets;
    } cases[] = {
        {"the default skips on command 13", &kSkipRules, KitCommand(EGCEC_Skip), 1, 0},
        {"the default skips on skip_btn", &kSkipRules, KitText(u"skip_btn"), 1, 0},
        {"the default takes no reset", &kSkipRules, KitText(u"reset"), 0, 0},
        {"skip and reset: reset", &kSkipResetRules, KitText(u"reset"), 0, 1},
        {"skip and reset: exact", &kSkipResetRules, KitText(u"RESET"), 0, 0},
        {"skip and reset: no button words", &kSkipResetRules, KitText(u"btn_reset"), 0, 0},
        {"caseless: btn_skip", &kSkipResetCaselessRules, KitText(u"BTN_SKIP"), 1, 0},
        {"caseless: Reset", &kSkipResetCaselessRules, KitText(u"Reset"), 0, 1},
        {"caseless: btn_reset", &kSkipResetCaselessRules, KitText(u"btn_reset"), 0, 1},
        {"buttons: reset_btn", &kSkipResetButtonRules, KitText(u"reset_btn"), 0, 1},
        {"buttons: plain reset is not one", &kSkipResetButtonRules, KitText(u"reset"), 0, 0},
        {"buttons: exact", &kSkipResetButtonRules, KitText(u"Btn_Reset"), 0, 0},
        {"maze: skip", &kMazeRules, KitText(u"skip_btn"), 1, 0},
        {"maze: reset", &kMazeRules, KitText(u"reset"), 0, 1},
        {"maze: a move is neither", &kMazeRules, KitText(u"up"), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.event);
        // A fresh puzzle per case keeps both counts at zero before its single event.
        CommandPuzzle p(*c.rules);
        p.OnEvent(c.event.Get());
        EXPECT_EQ(p.m_nSkips, c.skips);
        EXPECT_EQ(p.m_nResets, c.resets);
    }
    // The level's reset is the puzzle's restart too.
    CommandPuzzle p(kSkipRules);
    // Reset takes the same path as the reset word and calls ResetGame exactly once.
    p.Reset();
    EXPECT_EQ(p.m_nResets, 1);
}

// Finds each direction word in kMazeWords and checks that it matches exactly and maps back to its
// direction.
TEST(MiniGameCommands, AMazeWordIsItsDirectionsAction)
{
    const struct {
        const char16_t* word;
        int32_t dir;
    } cases[] = {{u"up", kMazeUp}, {u"down", kMazeDown}, {u"left", kMazeLeft}, {u"right", kMazeRight}};
    for (const auto& c : cases) {
        const auto found = std::find_if(std::begin(kMazeWords), std::end(kMazeWords), [&](const CGMiniGameWord& w) {
            return std::u16string_view(w.pszWord) == c.word;
        });
        ASSERT_NE(found, std::end(kMazeWords));
        EXPECT_FALSE(found->blCaseless);
        EXPECT_EQ(MazeDirectionOfAction(found->nAction), c.dir);
    }
    // Actions that are not maze moves have direction 0, including the first own action number.
    EXPECT_EQ(MazeDirectionOfAction(kMiniGameSkip), 0);
    EXPECT_EQ(MazeDirectionOfAction(kMiniGameReset), 0);
    EXPECT_EQ(MazeDirectionOfAction(kMiniGameOwnAction), 0);
}

// The rule chosen with SetSoundDevices decides what a sound holder keeps when the set's manager
// goes away. Only KeepWithoutManager keeps the old one.
TEST(MiniGameResources, TheSoundRuleSaysWhatTheDevicesDoToTheSounds)
{
    const CGString kNoName;
    const struct {
        const char* name;
        EGSoundDevices rule;
        bool keptWithoutManager;
    } cases[] = {
        {"follow", EGSoundDevices::Follow, false},
        {"remake", EGSoundDevices::Remake, false},
        {"keep without a manager", EGSoundDevices::KeepWithoutManager, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = CRefPtr<CGSndManager>::Adopt(new CGSndManager);
        CGSoundHolder sound(kNoName);
        CGDeviceResourceSet set;
        set.AddSound(&sound);
        set.SetSoundDevices(c.rule);
        // The renderer is null throughout; only the sound manager is passed to the holders.
        set.SetDevices(nullptr, manager.Get());
        EXPECT_EQ(sound.PeekManager(), manager.Get());
        // Clearing the manager drops it from the holder under Follow and Remake, and leaves it in
        // place under KeepWithoutManager.
        set.SetDevices(nullptr, nullptr);
        EXPECT_EQ(sound.PeekManager(), c.keptWithoutManager ? manager.Get() : nullptr);
        sound.Release();
    }
    // A remake answers whether every sound is held: a sound without a name never is.
    CGDeviceResourceSet none;
    // With no sounds, every sound is held, so an empty set answers true.
    EXPECT_TRUE(none.RemakeSounds());
    CGSoundHolder nameless(kNoName);
    CGDeviceResourceSet one;
    one.AddSound(&nameless);
    // A holder with no name cannot load, so a set containing it answers false.
    EXPECT_FALSE(one.RemakeSounds());
}

// A puzzle at its position's depth, or at the game rectangle's depth too.
class DepthPuzzle : public CGMiniGameObject {
public:
    // The position is (10, 20, 3), and the game rectangle spans (-5, -5) to (5, 5) at depth 40. By
    // default the depth is 3 + 40 = 43. After TakeDepthFromPosition it is 3 alone.
    explicit DepthPuzzle(bool atPosition) : CGMiniGameObject(u"depth_", {10.0f, 20.0f, 3.0f})
    {
        if (atPosition)
            TakeDepthFromPosition();
        m_rcGame.Set(-5.0f, -5.0f, 5.0f, 5.0f, 40.0f);
    }
};

// The rectangle placed at (10, 20) covers x from 5 to 15 and y from 15 to 25. The hits test both
// corners, and 15.1 lies just past the right edge.
TEST(MiniGameFrame, ThePuzzleAnswersHitsAndDepthAtTheDepthItLiesAt)
{
    const struct {
        const char* name;
        bool atPosition;
        float depth;
    } cases[] = {{"the rectangle's depth counts", false, 43.0f}, {"the position's depth alone", true, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = CRefPtr<DepthPuzzle>::Adopt(new DepthPuzzle(c.atPosition));
        EXPECT_FLOAT_EQ(g->GetRealZ(), c.depth);
        float z = -1.0f;
        ASSERT_TRUE(g->HitTest(15.0f, 25.0f, &z));
        EXPECT_FLOAT_EQ(z, c.depth);
        EXPECT_TRUE(g->HitTest(5.0f, 15.0f, nullptr));  // edges included
        z = -1.0f;
        EXPECT_FALSE(g->HitTest(15.1f, 25.0f, &z));
        EXPECT_FLOAT_EQ(z, -1.0f);  // a miss leaves the depth alone
    }
}

// A level object that notes the device events it is handed.
class KitEventLog : public CGLevelObject {
public:
    // Each line records the object's letter and the device event it received. The resource kind is
    // written as its number, and the expected log shows the managed kind as 16 and the pure kind
    // as 17.
    KitEventLog(std::vector<std::string>& log, char name) : m_log(log), m_name(name) {}
    void OnCreateResources(CQXRenderer*, EDXResourceType type) override
    {
        m_log.push_back(std::string(1, m_name) + " create " + std::to_string(static_cast<int>(type)));
    }
    void OnReleaseResources(CQXRenderer*, EDXResourceType type) override
    {
        m_log.push_back(std::string(1, m_name) + " release " + std::to_string(static_cast<int>(type)));
    }
    void CreateDeviceResources(CQXRenderer*, CGSndManager* manager) override
    {
        m_log.push_back(std::string(1, m_name) + (manager ? " device with sounds" : " device"));
    }

private:
    std::vector<std::string>& m_log;
    char m_name;
};

// The walk lambda reads the pieces vector each time it runs, so additions and removals made
// between events change which objects each event reaches.
TEST(MiniGameResources, AWalkReachesWhatThePuzzleHoldsAtEachEvent)
{
    std::vector<std::string> log;
    auto a = CRefPtr<KitEventLog>::Adopt(new KitEventLog(log, 'a'));
    auto b = CRefPtr<KitEventLog>::Adopt(new KitEventLog(log, 'b'));
    // The puzzle's pieces change between events: the walk sees them as they are.
    std::vector<CGLevelObject*> pieces = {a.Get(), nullptr};
    CGDeviceResourceSet set;
    set.AddWalk([&pieces](const CGResourceVisit& visit) {
        for (CGLevelObject* o : pieces)
            visit(o);
    });
    // The pieces are {a, null}. Only a logs "a create 16", and the null entry adds no line.
    set.OnCreateResources(nullptr, nEDXRT_Managed);
    pieces.push_back(b.Get());
    // b has been added, so both a and b log a release of the pure kind.
    set.OnReleaseResources(nullptr, nEDXRT_Pure);
    auto manager = CRefPtr<CGSndManager>::Adopt(new CGSndManager);
    set.CreateDeviceResources(nullptr, manager.Get());
    pieces.erase(pieces.begin());
    // a has been erased, leaving {null, b}. Without a manager, b logs a plain device line.
    set.CreateDeviceResources(nullptr);
    const std::vector<std::string> expected = {
        "a create 16", "a release 17", "b release 17", "a device with sounds", "b device with sounds", "b device"};
    EXPECT_EQ(log, expected);
}

// The board has cells 20 by 10, four columns and three rows, starting at (100, 50). It covers x
// from 100 to 180 and y from 50 to 80. At x = 90 the offset is -10 / 20 = -0.5, which truncates to
// column 0. At x = 79.9 the quotient is about -1.005, which truncates to -1, so the point is off
// the board.
TEST(MiniGameBoards, APointMapsToACellByTruncationTowardZero)
{
    const CGBoardGrid g = CGBoardGrid::FromCorner({100, 50}, 20, 10, 4, 3);
    const struct {
        const char* name;
        float x, y;
        int32_t cell;
    } cases[] = {
        {"the corner", 100, 50, 0},
        {"half a cell before the first column still column 0", 90, 55, 0},
        {"a whole cell before is off", 79.9f, 55, -1},
        {"the last cell", 179.9f, 79.9f, 11},
        {"the far right edge is on none", 180, 55, -1},
        {"the far bottom edge is on none", 105, 80, -1},
        {"far off", 1e30f, 1e30f, -1},
        {"not a number", std::nanf(""), 55, -1},
    };
    // The last cell is reached at x 79.9 / 20, giving column 3, and y 29.9 / 10, giving row 2.
    // That is cell 2 * 4 + 3 = 11. The far edges at 180 and 80 give column 4 and row 3, which are
    // off the board.
    for (const auto& c : cases)
        EXPECT_EQ(g.CellAt(c.x, c.y), c.cell) << c.name;
    // No cell for a board of size 0 or a quotient that is not finite.
    EXPECT_EQ(CGBoardGrid::FromExtent({0, 0}, 100, 100, 0, 3).CellAt(5, 5), -1);
    EXPECT_EQ(CGBoardGrid::FromExtent({0, 0}, std::numeric_limits<float>::infinity(), 100, 2, 2).CellAt(5, 5), -1);
    // A zero width with two columns makes each cell zero wide, so the column quotient at x = 0 is
    // not a number and no cell is found.
    EXPECT_EQ(CGBoardGrid::FromExtent({0, 0}, 0, 100, 2, 2).CellAt(0, 5), -1);
    // Centred forms put the corner half the board back.
    const CGBoardGrid centred = CGBoardGrid::FromCentre({0, 0}, 10, 10, 2, 2);
    EXPECT_EQ(centred.CellAt(-5, -5), 0);
    EXPECT_EQ(centred.CellAt(5, 5), 3);
    const CGVector2 c3 = centred.CellCentre(3);
    EXPECT_FLOAT_EQ(c3.x, 5.0f);
    EXPECT_FLOAT_EQ(c3.y, 5.0f);
}

// MarginPitch subtracts the margins from the extent and divides by the counts. (300 - 30) / 3 = 90
// and (200 - 20) / 2 = 90. A zero count returns false and leaves both outputs at -1. A margin
// wider than the board still returns true, with (100 - 120) / 2 = -10.
TEST(MiniGameBoards, TheMarginPitchSharesWhatTheMarginsLeave)
{
    const struct {
        float w, h, mh, mv;
        int32_t cols, rows;
        bool ok;
        float px, py;
    } cases[] = {
        {300, 200, 0, 0, 3, 2, true, 100, 100}, {300, 200, 30, 20, 3, 2, true, 90, 90},
        {300, 200, 30, 20, 0, 2, false, -1, -1}, {300, 200, 30, 20, 3, 0, false, -1, -1},
        {100, 100, 120, 0, 2, 1, true, -10, 100},
    };
    for (const auto& c : cases) {
        float px = -1, py = -1;
        EXPECT_EQ(MarginPitch(c.w, c.h, c.mh, c.mv, c.cols, c.rows, px, py), c.ok);
        EXPECT_FLOAT_EQ(px, c.px);
        EXPECT_FLOAT_EQ(py, c.py);
    }
    // The centre form: half of each margin on either side of the middle.
    const CGVector2 m = MarginCellCentreFromMiddle(0, 3, 90, 90, 300, 200, 30, 20);
    EXPECT_FLOAT_EQ(m.x, 45 + 15 - 150);
    EXPECT_FLOAT_EQ(m.y, 45 + 10 - 100);
    // Colour components are unchanged; the argument sets alpha. 0.5 gives 0x7F, and 7 gives the
    // same full alpha as 1.
    EXPECT_EQ(BoardOutlineColor(1.0f), 0xFFFF8040u);
    EXPECT_EQ(BoardOutlineColor(0.5f), 0x7FFF8040u);
    EXPECT_EQ(BoardOutlineColor(7.0f), 0xFFFF8040u);
}

// Restore brings back the saved start {2, 0, 1}, which does not equal the solution {0, 1, 2}. At
// returns its fallback for an index out of range, and Set refuses a negative index.
TEST(MiniGameBoards, ArrangementsAndAtlasCells)
{
    CGArrangement<int32_t> a;
    a.arrNow = {2, 0, 1};
    a.SaveStart();
    a.arrNow = {0, 1, 2};
    a.SaveSolution();
    a.Restore();
    EXPECT_FALSE(a.IsSolved());
    EXPECT_EQ(a.At(7, -1), -1);
    EXPECT_FALSE(a.Set(-1, 4));
    a.ShowSolution();
    EXPECT_TRUE(a.IsSolved());
    // The authoring value steps up and wraps within the count: 2 of 3 goes to 0. A value out of
    // range, or a count of 0, gives 0.
    EXPECT_EQ(NextAuthoringValue(0, 3), 1);
    EXPECT_EQ(NextAuthoringValue(2, 3), 0);
    EXPECT_EQ(NextAuthoringValue(9, 3), 0);
    EXPECT_EQ(NextAuthoringValue(0, 0), 0);
    // The texel form divides positions by the texture size. Cell (1, 1) of 64 by 32 on a 256 by
    // 128 texture starts at 64 / 256 = 0.25 and 32 / 128 = 0.25, and ends at 128 / 256 = 0.5. A
    // zero texture width gives 0.
    const CGRect t = AtlasCellByTexels(1, 1, 64, 32, 256, 128);
    EXPECT_FLOAT_EQ(t.left, 0.25f);
    EXPECT_FLOAT_EQ(t.top, 0.25f);
    EXPECT_FLOAT_EQ(t.right, 0.5f);
    EXPECT_FLOAT_EQ(t.bottom, 0.5f);
    EXPECT_FLOAT_EQ(AtlasCellByTexels(1, 1, 64, 32, 0, 128).right, 0.0f);
    // The share form scales fractions of the grid by the used part of the texture. Column 2 of 3
    // starts at 2 / 3 * 0.75 = 0.5, and row 0 of 2 ends at 1 / 2 * 0.5 = 0.25.
    const CGRect s = AtlasCellByShare(2, 0, 3, 2, 0.75f, 0.5f);
    EXPECT_FLOAT_EQ(s.left, 0.5f);
    EXPECT_FLOAT_EQ(s.right, 0.75f);
    EXPECT_FLOAT_EQ(s.bottom, 0.25f);
}

// The pulse picks which axes take the object's current scale of 1.5. The offset (10, 20, 3) is
// added to the parent's translation, giving (110, 220, 3), and that sum is not scaled.
TEST(MiniGameFrame, TheDrawScopeStretchesTheAxesThePulseIsAskedFor)
{
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto object = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    object->m_fCurScale = 1.5f;
    CGMatrix parent;
    parent.SetTranslation(100, 200, 0);
    const struct {
        EGDrawPulse pulse;
        float sx, sy;
    } cases[] = {{EGDrawPulse::None, 1.0f, 1.0f}, {EGDrawPulse::X, 1.5f, 1.0f}, {EGDrawPulse::XY, 1.5f, 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pulse));
        renderer->SetWorldTransform(parent);
        {
            const CGMiniGameDrawScope scope(renderer.Get(), object.Get(), {10, 20, 3}, c.pulse);
            const CGMatrix& w = renderer->GetWorldMatrix();
            // The translation itself is not scaled: the picture grows about its corner.
            EXPECT_FLOAT_EQ(w.m[0][0], c.sx);
            EXPECT_FLOAT_EQ(w.m[1][1], c.sy);
            EXPECT_FLOAT_EQ(w.m[2][2], 1.0f);
            EXPECT_FLOAT_EQ(w.m[3][0], 110.0f);
            EXPECT_FLOAT_EQ(w.m[3][1], 220.0f);
            EXPECT_FLOAT_EQ(w.m[3][2], 3.0f);
        }
        // Leaving the scope puts the parent world back exactly, for every pulse.
        EXPECT_TRUE(renderer->GetWorldMatrix() == parent);
    }
}

// Where boards are drawn from: the middle of the game rectangle; in level
// coordinates its corner, shaken while the object vibrates, and an identity
// world for the cells that gives the caller's back.
TEST(MiniGameFrame, TheBoardCornerShakesOnlyWhileVibratingAndLevelSpaceRestoresTheWorld)
{
    auto g = CRefPtr<DepthPuzzle>::Adopt(new DepthPuzzle(false));
    // The rectangle now spans x from -5 to 25. Around the position (10, 20, 3), its middle is (20,
    // 20, 3), and its corner is (10 - 5, 20 - 5) = (5, 15).
    g->m_rcGame.right = 25.0f;  // (-5, -5) .. (25, 5) at (10, 20, 3)
    const CGVector3 centre = g->GameCentre();
    EXPECT_FLOAT_EQ(centre.x, 20.0f);
    EXPECT_FLOAT_EQ(centre.y, 20.0f);
    EXPECT_FLOAT_EQ(centre.z, 3.0f);
    const CGVector2 still = g->VibratingGameCorner();
    EXPECT_FLOAT_EQ(still.x, 5.0f);
    EXPECT_FLOAT_EQ(still.y, 15.0f);
    // While the vibration time is nonzero, the corner moves. Each of twenty draws stays within one
    // unit below and less than one unit above its still place.
    g->m_fVibroTime = 1.0f;
    for (int i = 0; i < 20; ++i) {
        const CGVector2 shaken = g->VibratingGameCorner();
        EXPECT_GE(shaken.x, 4.0f);
        EXPECT_LT(shaken.x, 6.0f);
        EXPECT_GE(shaken.y, 14.0f);
        EXPECT_LT(shaken.y, 16.0f);
    }

    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    CGMatrix parent, identity;
    parent.SetTranslation(100, 200, 0);
    identity.SetIdentity();
    renderer->SetWorldTransform(parent);
    {
        // Inside the level-space scope the world is the identity. On leaving the scope, the parent
        // translation returns.
        const CGLevelSpaceDrawScope scope(renderer.Get());
        EXPECT_TRUE(renderer->GetWorldMatrix() == identity);
    }
    EXPECT_TRUE(renderer->GetWorldMatrix() == parent);
    { const CGLevelSpaceDrawScope none(nullptr); }
}

TEST(MiniGamePointer, TheScopedTransformRestoresAndThePickPrefersTheNearest)
{
    auto g = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    CGMatrix saved;
    saved.SetTranslation(1, 2, 3);
    g->SetMatrix(saved);
    {
        CGMatrix m;
        m.SetTranslation(40, 50, 0);
        // The scope puts m on the geometry and restores the saved matrix, translation (1, 2, 3),
        // on exit. A null geometry builds and ends without effect.
        CGScopedGeometryTransform scope(g.Get(), m);
        EXPECT_FLOAT_EQ(g->GetMatrix().m[3][0], 40.0f);
    }
    EXPECT_FLOAT_EQ(g->GetMatrix().m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(g->GetMatrix().m[3][2], 3.0f);
    { CGScopedGeometryTransform none(nullptr, saved); }

    // Pieces 1 and 2 are hit at depth 2, the nearest. NearestPieceAt returns the earlier one, 1.
    // FirstPieceAt returns the first hit, 0. Piece 3 misses despite its depth, and zero pieces
    // give -1.
    const float depths[] = {5, 2, 2, 9};
    const bool hits[] = {true, true, true, false};
    auto hit = [&](int32_t i, float* depth) {
        *depth = depths[i];
        return hits[i];
    };
    EXPECT_EQ(NearestPieceAt(4, hit), 1);  // the nearest, the earlier of a tie
    EXPECT_EQ(FirstPieceAt(4, hit), 0);
    EXPECT_EQ(NearestPieceAt(0, hit), -1);

    CGCarriedPiece carried;
    // Take records the offset from the grab point (10, 10) to the piece at (15, 8), which is (5,
    // -2). PlaceFor adds that offset to the pointer, so (20, 20) gives (25, 18).
    carried.Take(3, {10, 10}, {15, 8});
    const CGVector2 at = carried.PlaceFor({20, 20});
    EXPECT_FLOAT_EQ(at.x, 25.0f);
    EXPECT_FLOAT_EQ(at.y, 18.0f);
    EXPECT_EQ(carried.Drop(), 3);
    EXPECT_FALSE(carried.IsCarrying());

    // Once allowed, the limit refuses until more than 0.5 seconds have passed. The update of 0.6
    // opens it again.
    CGRateLimit limit{0.5f};
    EXPECT_TRUE(limit.Allow());
    EXPECT_FALSE(limit.Allow());
    limit.Update(0.6f);
    EXPECT_TRUE(limit.Allow());
}

} // namespace
