// The mouse hole: how far the mouse smells the cheese (by the way, not the
// distance), which of equal ways it takes, the cheese's moves (closed cells,
// the edge, onto the mouse, refused once the mouse steps onto it), winning by
// a chase into the hole but not by walking home through it, skip, reset,
// editing, the clone, and its record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edit_params.h"
#include "level/event_array.h"
#include "placement_support.h"
#include "puzzles/kit/maze_moves.h"
#include "puzzles/placement/mouse_hole.h"
#include "support/damaged_input.h"
#include "tests/render/sound/sound_fixture.h"

using namespace QX20;
using namespace placementtest;

namespace {

using MouseHoleGame = CGGameMouseHoleLevelObject;

// Counts the solved signals and the lose events sent (there is no level
// frame to send them through here).
class MouseHoleProbe : public Counting<MouseHoleGame> {
public:
    bool FireEvents(CGEventArray* events) override
    {
        if (events == m_pOnLoseEvents)
            ++m_nLoseSends;
        return MouseHoleGame::FireEvents(events);
    }
    int m_nLoseSends = 0;
};

// A maze from rows of text, 40-unit tiles centred on (300, 200): '.' open,
// '#' closed, 'M' the mouse's home, 'C' the cheese's start, 'H' the hole
// (all three open). The mouse stands 0.5 s and steps two cells a second.
CRefPtr<MouseHoleProbe> MouseMaze(const std::vector<std::string>& rows, int32_t norm = 7)
{
    auto g = CRefPtr<MouseHoleProbe>::Adopt(new MouseHoleProbe());
    g->m_vPos = {300, 200, 4};
    g->m_fTileWidth = g->m_fTileHeight = 40;
    g->m_nRows = static_cast<int32_t>(rows.size());
    g->m_nCols = static_cast<int32_t>(rows[0].size());
    g->m_nFinishRow = g->m_nFinishCol = -1;
    g->m_fMouseSpeed = 2;
    g->m_fMouseStandDelay = 0.5f;
    g->m_nNorm = norm;
    for (int32_t r = 0; r < g->m_nRows; ++r)
        for (int32_t c = 0; c < g->m_nCols; ++c) {
            const char ch = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
            g->m_arrCells.push_back({ch == '#' ? 0 : 1, -1});
            if (ch == 'M') {
                g->m_nStartMouseRow = r;
                g->m_nStartMouseCol = c;
            } else if (ch == 'C') {
                g->m_nStartCheeseRow = r;
                g->m_nStartCheeseCol = c;
            } else if (ch == 'H') {
                g->m_nFinishRow = r;
                g->m_nFinishCol = c;
            }
        }
    g->ResetGame();
    return g;
}

bool SendMouseWord(CGLevelObject& o, const char16_t* word)
{
    auto e = Words(word);
    o.OnEvent(e.Get());
    return e->IsProcessed();
}

// Runs the level's updates for the time in steps of a quarter second.
void RunMouse(MouseHoleGame& g, int32_t& stamp, float seconds)
{
    for (float t = 0.0f; t < seconds - 1e-4f; t += 0.25f)
        g.Update(++stamp, 0.25f);
}

class MouseHole : public PlacementTest {};

TEST_F(MouseHole, TheMouseChasesTheCheeseOnlyWithinItsNormByTheWay)
{
    const struct {
        const char* what;
        std::vector<std::string> maze;
        int32_t norm;
        int32_t row, col;  // where the mouse goes first
        int32_t state;
    } cases[] = {
        {"seven open steps away is chased", {"M......C."}, 7, 0, 1, MouseHoleGame::kMouseChase},
        {"eight is not", {"M.......C"}, 7, 0, 0, MouseHoleGame::kMouseStand},
        {"six steps round a wall with a norm of six", {"M#C", ".#.", "..."}, 6, 1, 0, MouseHoleGame::kMouseChase},
        {"the same with a norm of five: the way counts, not the distance", {"M#C", ".#.", "..."}, 5, 0, 0,
         MouseHoleGame::kMouseStand},
        {"a norm of 0 never finds it", {"MC."}, 0, 0, 0, MouseHoleGame::kMouseStand},
        {"equal ways: up before left", {"C..", ".M.", "..."}, 7, 0, 1, MouseHoleGame::kMouseChase},
        {"equal ways: down before right", {"...", ".M.", "..C"}, 7, 2, 1, MouseHoleGame::kMouseChase},
        {"equal ways: up before down", {"...", "M#C", "..."}, 7, 0, 0, MouseHoleGame::kMouseChase},
        {"equal ways: left before right", {".C.", ".#.", ".M."}, 7, 2, 0, MouseHoleGame::kMouseChase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = MouseMaze(c.maze, c.norm);
        int32_t stamp = 0;
        RunMouse(*g, stamp, 0.25f);
        EXPECT_EQ(g->GetMouseState(), MouseHoleGame::kMouseStand);
        RunMouse(*g, stamp, 0.25f);
        EXPECT_EQ(g->GetMouseRow(), c.row);
        EXPECT_EQ(g->GetMouseCol(), c.col);
        EXPECT_EQ(g->GetMouseState(), c.state);
        if (c.state == MouseHoleGame::kMouseChase) {
            EXPECT_FLOAT_EQ(g->GetTimer(), 0.5f);
            // The step is drawn from the cell it left.
            EXPECT_FLOAT_EQ(g->GetStepOffset().x, static_cast<float>(g->m_nStartMouseCol - c.col) * 40.0f);
            EXPECT_FLOAT_EQ(g->GetStepOffset().y, static_cast<float>(g->m_nStartMouseRow - c.row) * 40.0f);
        }
    }
}

TEST_F(MouseHole, TheSearchWalksTheWayBackFromTheTarget)
{
    auto g = MouseMaze({"M#C", ".#.", "..."});
    std::vector<int32_t> path;
    // From the cheese's corner to the mouse's: six steps, listed from the mouse's first.
    EXPECT_EQ(g->FindPath(0, 0, 0, 2, -1, &path), 6);
    EXPECT_EQ(path, (std::vector<int32_t>{3, 6, 7, 8, 5, 2}));
    EXPECT_EQ(g->FindPath(0, 0, 0, 2, 5, &path), -1);
    // A closed target is found by its index all the same.
    EXPECT_EQ(g->FindPath(1, 1, 0, 0, -1, nullptr), 2);
    // Cells past the stored list are closed.
    g->m_arrCells.resize(6);
    EXPECT_EQ(g->FindPath(0, 0, 0, 2, -1, nullptr), -1);
}

TEST_F(MouseHole, CheeseMovesStayInOpenCellsAndOnTheGrid)
{
    const struct {
        const char* what;
        const char16_t* word;
        int32_t row, col;
    } cases[] = {
        {"into an open cell", u"down", 2, 2},
        {"into a closed cell", u"left", 1, 2},
        {"off the grid", u"right", 1, 2},
        {"words are exact", u"Down", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = MouseMaze({"M#.", ".#C", "..."}, 0);
        EXPECT_TRUE(SendMouseWord(*g, c.word));
        EXPECT_EQ(g->GetCheeseRow(), c.row);
        EXPECT_EQ(g->GetCheeseCol(), c.col);
    }
}

TEST_F(MouseHole, CheeseMovedOntoTheMouseIsEatenAndTheLoseEventsGo)
{
    auto g = MouseMaze({"MC."}, 0);
    SendMouseWord(*g, u"left");
    EXPECT_TRUE(g->IsGameOver());
    EXPECT_FALSE(g->IsWon());
    EXPECT_EQ(g->m_nLoseSends, 1);
    EXPECT_EQ(g->m_nSolvedSignals, 0);
    // Over: the cheese and the mouse stay.
    SendMouseWord(*g, u"right");
    int32_t stamp = 0;
    RunMouse(*g, stamp, 3.0f);
    EXPECT_EQ(g->GetCheeseCol(), 0);
    EXPECT_EQ(g->GetMouseState(), MouseHoleGame::kMouseStand);
    EXPECT_EQ(g->m_nLoseSends, 1);
    // "reset" starts again.
    SendMouseWord(*g, u"reset");
    EXPECT_FALSE(g->IsGameOver());
    EXPECT_EQ(g->GetCheeseCol(), 1);
}

TEST_F(MouseHole, OnceTheMouseStepsOntoTheCheeseItStaysAndIsEatenUnlessThatIsTheHole)
{
    for (bool hole : {false, true}) {
        SCOPED_TRACE(hole ? "on the hole" : "on a plain cell");
        auto g = MouseMaze({hole ? "M.H" : "M..", "..."});
        g->m_nStartCheeseCol = 2;
        g->ResetGame();
        int32_t stamp = 0;
        RunMouse(*g, stamp, 0.5f);
        ASSERT_EQ(g->GetMouseCol(), 1);
        EXPECT_FALSE(g->IsCheeseCaught());
        RunMouse(*g, stamp, 0.5f);
        ASSERT_EQ(g->GetMouseCol(), 2);
        EXPECT_TRUE(g->IsCheeseCaught());
        SendMouseWord(*g, u"down");
        EXPECT_EQ(g->GetCheeseRow(), 0);
        RunMouse(*g, stamp, 0.5f);
        EXPECT_TRUE(g->IsGameOver());
        EXPECT_EQ(g->IsWon(), hole);
        EXPECT_EQ(g->m_nSolvedSignals, hole ? 1 : 0);
        EXPECT_EQ(g->m_nLoseSends, hole ? 0 : 1);
    }
}

TEST_F(MouseHole, AChaseStepIntoTheHoleWinsAndHidesTheCheese)
{
    auto g = MouseMaze({"MH.C"});
    int32_t stamp = 0;
    RunMouse(*g, stamp, 0.5f);
    EXPECT_EQ(g->GetMouseCol(), 1);
    EXPECT_FALSE(g->IsWon());
    RunMouse(*g, stamp, 0.5f);
    EXPECT_TRUE(g->IsWon());
    EXPECT_TRUE(g->IsGameOver());
    EXPECT_EQ(g->m_nSolvedSignals, 1);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    // The logic flags stay through a reset; the game is on again.
    g->Reset();
    EXPECT_FALSE(g->IsWon());
    EXPECT_EQ(g->GetMouseCol(), 0);
    EXPECT_EQ(g->m_nFlags & kSolvedStateBits, kSolvedStateBits);
}

TEST_F(MouseHole, SkipPutsMouseAndCheeseInTheHoleAndLeavesTheCheeseShown)
{
    for (bool byCommand : {false, true}) {
        auto g = MouseMaze({"M..", "..H"});
        if (byCommand) {
            auto c = Command(EGCEC_Skip);
            g->OnEvent(c.Get());
            EXPECT_TRUE(c->IsProcessed());
        } else {
            EXPECT_TRUE(SendMouseWord(*g, u"skip_btn"));
        }
        EXPECT_TRUE(g->IsWon());
        EXPECT_FALSE(g->IsGameOver());
        EXPECT_EQ(g->GetCheeseRow(), 1);
        EXPECT_EQ(g->GetCheeseCol(), 2);
        EXPECT_EQ(g->GetMouseCol(), 2);
        EXPECT_EQ(g->m_nSolvedSignals, 1);
    }
    auto g = MouseMaze({"M.H"});
    EXPECT_TRUE(SendMouseWord(*g, u"btn_skip"));
    EXPECT_FALSE(g->IsWon());
}

TEST_F(MouseHole, AMouseWithoutASpeedStandsAndAnEmptyGridIgnoresEverything)
{
    for (float speed : {0.0f, -1.0f}) {
        auto g = MouseMaze({"M.C"});
        g->m_fMouseSpeed = speed;
        int32_t stamp = 0;
        RunMouse(*g, stamp, 2.0f);
        EXPECT_EQ(g->GetMouseCol(), 0);
        EXPECT_EQ(g->GetMouseState(), MouseHoleGame::kMouseStand);
    }
    auto g = CRefPtr<MouseHoleGame>::Adopt(new MouseHoleGame());
    EXPECT_TRUE(g->m_arrCells.empty());
    g->ResetGame();
    for (const char16_t* w : {u"left", u"right", u"up", u"down"})
        SendMouseWord(*g, w);
    int32_t stamp = 0;
    RunMouse(*g, stamp, 5.0f);
    EXPECT_EQ(g->GetCheeseRow(), 0);
    EXPECT_EQ(g->GetMouseRow(), 0);
}

TEST_F(MouseHole, EditingClicksToggleACellAndANewSideClosesEveryCell)
{
    auto g = MouseMaze({"M..", "...", "..."});
    EXPECT_FALSE(g->IsUIActive());
    EXPECT_FALSE(g->OnMouseLBtnDown(300, 200, 1));
    g->m_blEditingMode = true;
    EXPECT_TRUE(g->IsUIActive());
    // The grid spans (240, 140) to (360, 260): the middle cell, then just left of the grid.
    EXPECT_TRUE(g->OnMouseLBtnDown(300, 200, 1));
    EXPECT_EQ(g->m_arrCells[4].nOpen, 0);
    EXPECT_TRUE(g->OnMouseLBtnDown(230, 190, 1));
    EXPECT_EQ(g->m_arrCells[3].nOpen, 0);
    EXPECT_TRUE(g->OnMouseLBtnDown(300, 200, 1));
    EXPECT_EQ(g->m_arrCells[4].nOpen, 1);
    CEditParamValue v;
    v.SetInt(0);
    EXPECT_FALSE(g->SetParamValue(u"m_nRows", v));
    v.SetInt(2);
    EXPECT_TRUE(g->SetParamValue(u"m_nRows", v));
    ASSERT_EQ(g->m_arrCells.size(), 6u);
    for (const MouseHoleGame::CCell& c : g->m_arrCells)
        EXPECT_EQ(c.nOpen, 0);
}

TEST_F(MouseHole, TheCloneCopiesTheDesignAndStartsThePlayAfresh)
{
    auto g = MouseMaze({"M.C", "#.H"});
    g->SetName(u"mouse");
    auto* e = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
    e->m_strCmdID.Assign(u"lost");
    g->m_pOnLoseEvents->AddEvent(e);
    e->Release();
    auto cheese = Piece(20, 20, {0, 0, 0});
    AssignRef(g->m_pCheeseGeometry, cheese.Get());
    SendMouseWord(*g, u"left");
    auto copy = CRefPtr<CGLevelObject>::Adopt(g->Clone());
    auto* c = dynamic_cast<MouseHoleGame*>(copy.Get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(std::u16string(c->GetName()) == u"mouse");
    EXPECT_EQ(c->m_nRows, 2);
    EXPECT_EQ(c->m_nFinishCol, 2);
    EXPECT_EQ(c->m_fMouseStandDelay, 0.5f);
    EXPECT_EQ(c->m_pCheeseGeometry, cheese.Get());
    ASSERT_EQ(c->m_arrCells.size(), 6u);
    EXPECT_EQ(c->m_arrCells[3].nOpen, 0);
    ASSERT_NE(c->m_pOnLoseEvents, g->m_pOnLoseEvents);
    EXPECT_EQ(c->m_pOnLoseEvents->GetCount(), 1);
    // The play is not copied: the cheese stands where a fresh object keeps it.
    EXPECT_EQ(c->GetCheeseCol(), 0);
    EXPECT_EQ(g->GetCheeseCol(), 1);
}

class MouseHoleSound : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        RegisterEventKinds();
        RegisterPlacementPuzzles();
        Put("audio/wrong.wav", soundtest::Level(0.1));
        Put("audio/eaten.wav", soundtest::Level(0.1));
    }
};

TEST_F(MouseHoleSound, AClosedCellPlaysTheWrongSoundAndEatingItsOwn)
{
    auto g = MouseMaze({"M#.", ".C."}, 0);
    g->SetDevices(nullptr, m_mgr);
    g->m_strWrongSndFilename.Assign(u"wrong.wav");
    g->m_strCheeseEatenSndFilename.Assign(u"eaten.wav");
    g->LoadSounds();
    ASSERT_TRUE(g->WrongSound().Peek());
    SendMouseWord(*g, u"down");
    EXPECT_FALSE(g->WrongSound().Peek()->IsPlaying());
    SendMouseWord(*g, u"up");
    EXPECT_TRUE(g->WrongSound().Peek()->IsPlaying());
    EXPECT_FALSE(g->EatenSound().Peek()->IsPlaying());
    SendMouseWord(*g, u"left");
    SendMouseWord(*g, u"up");
    EXPECT_TRUE(g->IsGameOver());
    EXPECT_TRUE(g->EatenSound().Peek()->IsPlaying());
    Render(2 * soundtest::kRate);
}

// ---- record

struct MouseRecordPlay {
    int32_t mouseRow = 0, mouseCol = 0, state = 0;
    int32_t norm = 7;
    uint8_t won = 0;
};

std::string MouseOwnPart(int32_t version, const std::string& cheese, const MouseRecordPlay& p = {})
{
    // A corridor of four cells, the third closed; mouse home (0, 0), cheese
    // start (0, 3), hole (0, 1).
    std::string s = I32(version) + Str(u"mouse") + Vec3(300, 200, 4) + Str(u"wrong") + Str(u"") + F32(40) + F32(40) +
                    I32(1) + I32(4) +
                    // cheese start and now
                    I32(0) + I32(3) + I32(0) + I32(3) +
                    // mouse home, mouse now, hole
                    I32(0) + I32(0) + I32(p.mouseRow) + I32(p.mouseCol) + I32(0) + I32(1) +
                    // state, speed 2, stand 0.5, norm
                    I32(p.state) + F32(2) + F32(0.5f) + I32(p.norm) + Byte(p.won);
    s += cheese.empty() ? I32(0) : I32(1) + cheese;
    // no animations; the cells with their distances
    s += I32(0) + I32(0) + I32(4) + I32(1) + I32(-1) + I32(1) + I32(-1) + I32(0) + I32(-1) + I32(1) + I32(-1);
    // the lose events: an empty list of version 1
    return s + I32(1) + I32(1) + I32(0);
}

TEST_F(MouseHole, TheRecordIsTheHandWrittenBytesAndReadsWithoutItsPlay)
{
    auto g = CRefPtr<MouseHoleGame>::Adopt(new MouseHoleGame());
    g->SetName(u"mouse");
    g->m_vPos = {300, 200, 4};
    g->m_strWrongSndFilename.Assign(u"wrong");
    g->m_fTileWidth = g->m_fTileHeight = 40;
    g->m_nRows = 1;
    g->m_nCols = 4;
    g->m_arrCells = {{1, -1}, {1, -1}, {0, -1}, {1, -1}};
    g->m_nStartCheeseCol = 3;
    g->m_nFinishRow = 0;
    g->m_nFinishCol = 1;
    g->m_fMouseSpeed = 2;
    g->m_fMouseStandDelay = 0.5f;
    g->ResetGame();
    auto cheese = Piece(20, 20, {0, 0, 0});
    AssignRef(g->m_pCheeseGeometry, cheese.Get());
    const std::string base = BasePart(LOTID_GameMouseHole, MouseHoleGame::kFlags, MouseHoleGame::kAvailableFlags);
    const std::string geometry = GeometryBytes(*cheese);
    EXPECT_EQ(WriteWhole(*g), base + MouseOwnPart(1, geometry));
    for (int32_t version : {1, 0, 9}) {
        int64_t left = -1;
        auto read = ReadHeld(base + MouseOwnPart(version, geometry, {0, 1, MouseHoleGame::kMouseChase, 7, 1}), &left);
        auto* r = dynamic_cast<MouseHoleGame*>(read.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r->GetMouseCol(), 1);
        EXPECT_EQ(r->GetMouseState(), MouseHoleGame::kMouseChase);
        EXPECT_TRUE(r->IsWon());
        EXPECT_NE(r->m_pCheeseGeometry, nullptr);
        ASSERT_NE(r->m_pOnLoseEvents, nullptr);
        EXPECT_EQ(r->m_pOnLoseEvents->GetCount(), 0);
        // What is not stored starts at its default.
        EXPECT_FLOAT_EQ(r->GetTimer(), 0);
        EXPECT_FALSE(r->IsGameOver());
        EXPECT_FALSE(r->IsCheeseCaught());
    }
}

TEST_F(MouseHole, AMouseWalkingHomePassesTheHoleWithoutWinning)
{
    // The mouse on the closed cell 2 with a norm of 0: it never smells the
    // cheese and walks home through the hole at 1.
    auto away = ReadHeld(BasePart(LOTID_GameMouseHole, MouseHoleGame::kFlags, MouseHoleGame::kAvailableFlags) +
                         MouseOwnPart(1, "", {0, 2, MouseHoleGame::kMouseStand, 0, 0}));
    auto* h = dynamic_cast<MouseHoleGame*>(away.Get());
    ASSERT_NE(h, nullptr);
    int32_t stamp = 0;
    h->Update(++stamp, 0.1f);
    EXPECT_EQ(h->GetMouseState(), MouseHoleGame::kMouseHome);
    EXPECT_EQ(h->GetMouseCol(), 1);
    EXPECT_EQ(h->GetPath(), (std::vector<int32_t>{1, 0}));
    RunMouse(*h, stamp, 0.5f);
    EXPECT_EQ(h->GetMouseCol(), 0);
    RunMouse(*h, stamp, 0.5f);
    EXPECT_EQ(h->GetMouseState(), MouseHoleGame::kMouseStand);
    EXPECT_FALSE(h->IsWon());
    EXPECT_EQ(h->m_nFlags & kSolvedStateBits, 0u);
}

TEST_F(MouseHole, DamagedRecordsFailCleanlyOrGiveAMazeThatPlaysAndSaves)
{
    // Without the cheese's geometry, whose reader has its own sweep: every
    // count of the maze's own fields is hit.
    const std::string valid = BasePart(LOTID_GameMouseHole, MouseHoleGame::kFlags, MouseHoleGame::kAvailableFlags) + MouseOwnPart(1, "");
    qxtest::DamageLimits limits;
    limits.maxCuts = 160;
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        auto read = ReadHeld(v.bytes);
        auto* g = dynamic_cast<MouseHoleGame*>(read.Get());
        if (!g)
            continue;
        int32_t stamp = 0;
        for (const char16_t* w : {u"left", u"right", u"up", u"down"}) {
            SendMouseWord(*g, w);
            g->Update(++stamp, 0.6f);
        }
        g->Draw(m_holder.Get());
        g->m_blEditingMode = true;
        g->OnMouseLBtnDown(300, 200, 1);
        g->OnMouseLBtnDown(-1e30f, 1e30f, 1);
        g->Draw(m_holder.Get());
        SendMouseWord(*g, u"reset");
        g->SkipGame();
        EXPECT_FALSE(WriteWhole(*g).empty());
    }
}

} // namespace
