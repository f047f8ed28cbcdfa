/*
 * Runs a maze game in which the player shifts a cheese between open cells while a mouse hunts it.
 * Each cell in m_arrCells holds an open flag and a distance that FindPath rewrites on every
 * search. That breadth-first flood lets ChaseStep pick the mouse's next cell and fills m_arrPath
 * for the walk back to the start. Update drives the mouse through three states: stand out a delay,
 * chase one cell per 1 / m_fMouseSpeed seconds, and walk home, trying to chase again after each
 * step. A mouse reaching the finish wins. Mouse and cheese sharing a cell loses and fires
 * m_pOnLoseEvents.
 */
#include "puzzles/placement/mouse_hole.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/sprite_anim.h"
#include "level/event_array.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/maze_grid.h"
#include "puzzles/kit/maze_moves.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

using G = CGGameMouseHoleLevelObject;

constexpr int32_t kCheeseEditFlags = 0x300;
constexpr int32_t kAnimEditFlags = 0x102;
constexpr int32_t kEventArrayClassID = 1075;
// A quarter turn; Draw multiplies it by the low two bits of m_nDirection to turn the running
// mouse.
constexpr float kMouseQuarterTurn = 1.5707964f;

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_nCols, &G::m_nRows, M, &G::RebuildCells, 1>;

constexpr const char16_t* kHelp =
    u"The game needs a background holding the maze picture, the cheese geometry and two mouse animations:\n"
    u"one running to the left and one at rest.\n"
    u"The maze is a grid of cells; in editing mode a click marks a cell as one to stand on, or not.\n"
    u"Commands: left, right, up, down, reset, skip_btn\n";

// Neighbours in the order the search floods them: right, left, down, up.
constexpr int32_t kFloodSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// And the order a way is walked back and a step is chosen: up, down, left, right.
constexpr int32_t kWalkSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

} // namespace

// Setting Rows or Cols goes through kSetSide with RebuildCells as its follow-up, and the sound
// names reload the sounds when set. The lose events are shown read-only, and Init calls ResetGame.
constinit const CEditParamDesc CGGameMouseHoleLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameMouseHole"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_blEditingMode>(u"m_blEditingMode", u"Editing Mode"),
    EditParam<&G::m_fTileWidth>(u"m_fTileWidth", u"Tile Width"),
    EditParam<&G::m_fTileHeight>(u"m_fTileHeight", u"Tile Height"),
    EditParam<&G::m_nRows>(u"m_nRows", u"Rows").WithSet(kSetSide<&G::m_nRows>),
    EditParam<&G::m_nCols>(u"m_nCols", u"Cols").WithSet(kSetSide<&G::m_nCols>),
    EditParamObject<&G::m_pCheeseGeometry>(u"m_pCheeseGeometry", u"CheeseGeometry", kCheeseEditFlags),
    EditParam<&G::m_nStartCheeseRow>(u"m_nStartCheeseRow", u"StartCheeseRow"),
    EditParam<&G::m_nStartCheeseCol>(u"m_nStartCheeseCol", u"StartCheeseCols"),
    EditParamObject<&G::m_pMouseRunAnim>(u"m_pMouseRunAnim", u"MouseRunAnim", kAnimEditFlags),
    EditParamObject<&G::m_pMouseStandAnim>(u"m_pMouseStandAnim", u"MouseStandAnim", kAnimEditFlags),
    EditParam<&G::m_nStartMouseRow>(u"m_nStartMouseRow", u"StartMouseRow"),
    EditParam<&G::m_nStartMouseCol>(u"m_nStartMouseCol", u"StartMouseCol"),
    EditParam<&G::m_fMouseSpeed>(u"m_fMouseSpeed", u"MouseSpeed(Cell/s)"),
    EditParam<&G::m_fMouseStandDelay>(u"m_fMouseStandDelay", u"MouseStandDelay"),
    EditParam<&G::m_nFinishRow>(u"m_nFinishRow", u"FinishRow"),
    EditParam<&G::m_nFinishCol>(u"m_nFinishCol", u"FinishCol"),
    EditParam<&G::m_nNorm>(u"m_nNorm", u"Norm"),
    EditParamFileName<&G::m_strWrongSndFilename>(u"m_strWrongSndFilename", u"WrongSndFilename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strWrongSndFilename, &G::ReloadSounds>),
    EditParamFileName<&G::m_strCheeseEatenSndFilename>(u"m_strCheeseEatenSndFilename", u"CheeseEatenSndFilename",
                                                       &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strCheeseEatenSndFilename, &G::ReloadSounds>),
    EditParamObject<&G::m_pOnLoseEvents>(u"m_pOnLoseEvents", u"OnLoseEvents", kEventArrayClassID).ReadOnly(),
    EditParamHelp(u"str_object_help", u"Help", kHelp),
    EditParamButton<&G::ResetGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameMouseHole"),
};
QX_DEFINE_EDIT_PARAMS(CGGameMouseHoleLevelObject, &CGLevelObject::s_EditParams);

// MakeInto gives m_pOnLoseEvents a list, as Serialize does on read. The geometry, both animations
// and both sounds are registered with m_Resources.
CGGameMouseHoleLevelObject::CGGameMouseHoleLevelObject() : CGMiniGameObject(u"mouse_hole_", {}, kMazeRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameMouseHole;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    MakeInto(m_pOnLoseEvents);
    m_Resources.AddGeometry(&m_pCheeseGeometry);
    m_Resources.AddAnimation(&m_pMouseRunAnim);
    m_Resources.AddAnimation(&m_pMouseStandAnim);
    m_Resources.AddSounds({&m_sndWrong, &m_sndEaten});
}

CGGameMouseHoleLevelObject::~CGGameMouseHoleLevelObject() { ReleaseHeld(); }

// Shared by the destructor and Clear; each animation is cleared before its counted reference is
// dropped.
void CGGameMouseHoleLevelObject::ReleaseHeld()
{
    m_sndWrong.Release();
    m_sndEaten.Release();
    AssignRef<CGExpSimpleGeometryR>(m_pCheeseGeometry, nullptr);
    for (CGSpriteAnimation** a : {&m_pMouseRunAnim, &m_pMouseStandAnim}) {
        if (*a)
            (*a)->Clear();
        AssignRef<CGSpriteAnimation>(*a, nullptr);
    }
    AssignRef<CGEventArray>(m_pOnLoseEvents, nullptr);
}

// Grid sides, positions, speeds and the mouse state keep their values; only the held resources,
// the cells and the path are let go.
void CGGameMouseHoleLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = 0x60000006u;
    m_nAvailableFlags = 0x7B000006u;
    m_strName.Assign(u"");
    m_vPos = {};
    ReleaseHeld();
    m_arrCells.clear();
    m_arrPath.clear();
    m_nPathIndex = 0;
}

void CGGameMouseHoleLevelObject::OnGameAction(int32_t action)
{
    if (const int32_t dir = MazeDirectionOfAction(action))
        MoveCheese(dir);
    else
        CGMiniGameObject::OnGameAction(action);
}

void CGGameMouseHoleLevelObject::RebuildCells()
{
    // The product is taken in 64 bits before it becomes a size; a 4 x 5 board gives 20 default
    // cells.
    m_arrCells.assign(static_cast<size_t>(int64_t{m_nRows} * m_nCols), CCell{});
}

int32_t CGGameMouseHoleLevelObject::CellIndex(int32_t row, int32_t column) const
{
    // Cells off the board give -1. Row 2, column 1 on a 4-column board is 9, and an index past
    // INT32_MAX is refused as well.
    if (row < 0 || row >= m_nRows || column < 0 || column >= m_nCols)
        return -1;
    const int64_t i = int64_t{row} * m_nCols + column;
    return i <= INT32_MAX ? static_cast<int32_t>(i) : -1;
}

bool CGGameMouseHoleLevelObject::IsOpen(int32_t row, int32_t column) const
{
    const int32_t i = CellIndex(row, column);
    // Only an nOpen of exactly 1 counts, and cells past a short stored list are closed.
    return i >= 0 && static_cast<size_t>(i) < m_arrCells.size() && m_arrCells[static_cast<size_t>(i)].nOpen == 1;
}

int32_t CGGameMouseHoleLevelObject::DistanceAt(int32_t cell) const
{
    // -1 reads the same as an unvisited cell, so an index outside the list never matches a step
    // distance.
    return cell >= 0 && static_cast<size_t>(cell) < m_arrCells.size() ? m_arrCells[static_cast<size_t>(cell)].nDistance
                                                                       : -1;
}

// Floods from the source over open cells one ring per level, until the target's index turns up as
// a neighbour. That level is the step count, or -1 when the target never turns up. Callers pass
// the mouse as the target, so distances grow away from the cheese or the start.
int32_t CGGameMouseHoleLevelObject::FindPath(int32_t targetRow, int32_t targetCol, int32_t sourceRow,
                                             int32_t sourceCol, int32_t limit, std::vector<int32_t>* path)
{
    // Reset on every call, even one that returns early, so a failed search leaves no distances for
    // ChaseStep to follow.
    for (CCell& c : m_arrCells)
        c.nDistance = -1;
    // The Manhattan distance is the fewest steps any way can take, so a target 3 rows and 2
    // columns off is refused at once under a limit of 4.
    const int64_t manhattan = std::llabs(int64_t{targetRow} - sourceRow) + std::llabs(int64_t{targetCol} - sourceCol);
    if (limit > 0 && manhattan > limit)
        return -1;
    const int32_t source = CellIndex(sourceRow, sourceCol);
    const int32_t target = CellIndex(targetRow, targetCol);
    // A target off the grid stays -1 and is never matched, so the flood just runs dry. The m_nCols
    // test guards the divisions below.
    if (source < 0 || m_nCols <= 0)
        return -1;
    const size_t grid = static_cast<size_t>(int64_t{m_nRows} * m_nCols);
    if (m_arrFrontier.capacity() < grid) {
        m_arrFrontier.reserve(grid);
        m_arrNextFrontier.reserve(grid);
    }
    m_arrFrontier.clear();
    m_arrFrontier.push_back(source);
    // A closed source still seeds the first ring but keeps distance -1, so no walk back can end on
    // it.
    if (IsOpen(sourceRow, sourceCol))
        m_arrCells[static_cast<size_t>(source)].nDistance = 0;
    int32_t found = -1;
    for (int32_t level = 1; found < 0; ++level) {
        // A negative limit means no bound. With a limit of 4, levels 1 to 4 run and level 5 stops,
        // so a target 4 steps away is still found. A limit of 0 stops before the first level.
        if (limit >= 0 && level - 1 >= limit)
            break;
        m_arrNextFrontier.clear();
        for (size_t f = 0; f < m_arrFrontier.size() && found < 0; ++f) {
            // Frontier entries are indexes; in each step below, step[0] offsets the column and
            // step[1] the row.
            const int32_t row = m_arrFrontier[f] / m_nCols, col = m_arrFrontier[f] % m_nCols;
            for (const auto& step : kFloodSteps) {
                const int32_t n = CellIndex(row + step[1], col + step[0]);
                if (n < 0)
                    continue;
                // A cell keeps the first level that reaches it, which is its shortest distance
                // from the source.
                if (IsOpen(row + step[1], col + step[0]) && m_arrCells[static_cast<size_t>(n)].nDistance == -1) {
                    m_arrCells[static_cast<size_t>(n)].nDistance = level;
                    m_arrNextFrontier.push_back(n);
                }
                // The target by its index, open or not, visited or not.
                if (n == target) {
                    found = level;
                    break;
                }
            }
        }
        // An empty new ring before the target turns up means it cannot be reached.
        if (found < 0 && m_arrNextFrontier.empty())
            break;
        m_arrFrontier.swap(m_arrNextFrontier);
    }
    m_arrFrontier.clear();
    m_arrNextFrontier.clear();
    // Without a path pointer only the count comes back; the distances stay in the cells for
    // ChaseStep.
    if (found < 0 || !path)
        return found;
    path->clear();
    // Walks back from the target, picking a neighbour one level lower each time, with ties broken
    // in kWalkSteps order. A target 3 steps away gives the cells at distance 2, 1 and 0, the last
    // being the source. A closed source has no 0, so the walk stops one short.
    int32_t at = target;
    for (int32_t k = found - 1; k >= 0; --k) {
        const int32_t row = at / m_nCols, col = at % m_nCols;
        int32_t next = -1;
        for (const auto& step : kWalkSteps) {
            const int32_t n = CellIndex(row + step[1], col + step[0]);
            if (n >= 0 && DistanceAt(n) == k) {
                next = n;
                break;
            }
        }
        if (next < 0)
            break;
        path->push_back(next);
        at = next;
    }
    return found;
}

void CGGameMouseHoleLevelObject::MoveMouseTo(int32_t row, int32_t col)
{
    // The offset points from the new cell back to the old one, and Draw shrinks it to nothing as
    // the step's timer runs out.
    m_vStepOffset = {static_cast<float>(m_nMouseCol - col) * m_fTileWidth,
                     static_cast<float>(m_nMouseRow - row) * m_fTileHeight};
    m_nMouseRow = row;
    m_nMouseCol = col;
}

bool CGGameMouseHoleLevelObject::StepMouseTo(int32_t cell)
{
    // A mouse without a speed above 0 stands: its step would last 1 / 0 seconds.
    if (!(m_fMouseSpeed > 0.0f) || cell < 0 || m_nCols <= 0)
        return false;
    // Callers pass a neighbour of the mouse, either from ChaseStep or the next cell of m_arrPath.
    const int32_t row = cell / m_nCols, col = cell % m_nCols;
    // A change of column decides the facing before a change of row; with neither, the mouse faces
    // up.
    if (col < m_nMouseCol)
        m_nDirection = kFaceLeft;
    else if (col > m_nMouseCol)
        m_nDirection = kFaceRight;
    else if (row > m_nMouseRow)
        m_nDirection = kFaceDown;
    else
        m_nDirection = kFaceUp;
    // A speed of 2 gives 0.5 s per cell.
    m_fTimer = 1.0f / m_fMouseSpeed;
    MoveMouseTo(row, col);
    return true;
}

// Searches from the cheese toward the mouse within m_nNorm steps, so d is the mouse's distance and
// a neighbour at d - 1 is one step nearer. With d = 3 the mouse moves to a cell at distance 2.
// With d = 1 the neighbour at 0 is the cheese itself, and m_blCheeseCaught then pins the cheese.
bool CGGameMouseHoleLevelObject::ChaseStep()
{
    // The last step's offset is dropped even when no new step follows.
    m_vStepOffset = {};
    if (!(m_fMouseSpeed > 0.0f))
        return false;
    const int32_t d = FindPath(m_nMouseRow, m_nMouseCol, m_nCheeseRow, m_nCheeseCol, m_nNorm, nullptr);
    if (d < 0)
        return false;
    for (const auto& step : kWalkSteps) {
        const int32_t n = CellIndex(m_nMouseRow + step[1], m_nMouseCol + step[0]);
        if (n < 0 || DistanceAt(n) != d - 1)
            continue;
        StepMouseTo(n);
        m_nMouseState = kMouseChase;
        if (n == CellIndex(m_nCheeseRow, m_nCheeseCol))
            m_blCheeseCaught = true;
        return true;
    }
    // No neighbour on the way: the cheese lies on a closed cell next to the mouse.
    return false;
}

void CGGameMouseHoleLevelObject::SetMouseState(int32_t mode)
{
    // Chase and home fall back to stand when they cannot step, and stand calls nothing further, so
    // the recursion stays shallow.
    if (mode == kMouseChase) {
        if (!ChaseStep())
            SetMouseState(kMouseStand);
        return;
    }
    if (mode == kMouseHome) {
        // While already walking home, each call moves on to the next path cell. Otherwise an
        // unbounded search from the start fills m_arrPath and the walk begins at its first cell.
        if (m_nMouseState == kMouseHome) {
            ++m_nPathIndex;
        } else {
            m_vStepOffset = {};
            if (m_nMouseRow == m_nStartMouseRow && m_nMouseCol == m_nStartMouseCol) {
                SetMouseState(kMouseStand);
                return;
            }
            if (FindPath(m_nMouseRow, m_nMouseCol, m_nStartMouseRow, m_nStartMouseCol, -1, &m_arrPath) < 0) {
                SetMouseState(kMouseStand);
                return;
            }
            m_nPathIndex = 0;
            m_nMouseState = kMouseHome;
        }
        // A used-up path or a refused step ends the walk standing, which also covers arriving at
        // the start.
        if (m_nPathIndex < 0 || static_cast<size_t>(m_nPathIndex) >= m_arrPath.size() ||
            !StepMouseTo(m_arrPath[static_cast<size_t>(m_nPathIndex)]))
            SetMouseState(kMouseStand);
        return;
    }
    // Standing arms the timer with the stand delay, which Update counts down before the next chase
    // attempt.
    m_fTimer = m_fMouseStandDelay;
    m_vStepOffset = {};
    m_nMouseState = kMouseStand;
}

bool CGGameMouseHoleLevelObject::CheckCheeseEaten()
{
    // m_blGameOver is set before the events fire, so a second call while they run returns false.
    if (m_nMouseRow != m_nCheeseRow || m_nMouseCol != m_nCheeseCol || m_blGameOver)
        return false;
    m_blGameOver = true;
    SetMouseState(kMouseStand);
    m_sndEaten.Play();
    // A rule the events fire may let go of this object while they are sent.
    CRefPtr<CGLevelObject> keep = CRefPtr<CGLevelObject>::Share(this);
    FireEvents(m_pOnLoseEvents);
    return true;
}

void CGGameMouseHoleLevelObject::MoveCheese(int32_t dir)
{
    const CGMazeStep* s = MazeStepOf(dir);
    // A move is ignored with no direction, once the game is won or over, or with no cells. A step
    // off the board is silent.
    if (!s || m_blWon || m_blGameOver || m_arrCells.empty())
        return;
    const int64_t row = int64_t{m_nCheeseRow} + s->dy, col = int64_t{m_nCheeseCol} + s->dx;
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return;
    // The wall test comes before the pinned-cheese test, so a blocked move still plays the wrong
    // sound while the mouse is taking the cheese.
    if (!IsOpen(static_cast<int32_t>(row), static_cast<int32_t>(col))) {
        if (CGBassSound* wrong = m_sndWrong.Peek())
            wrong->Play(true);
        return;
    }
    // Once the mouse is stepping onto the cheese, the cheese stays for it.
    if (m_blCheeseCaught)
        return;
    m_nCheeseRow = static_cast<int32_t>(row);
    m_nCheeseCol = static_cast<int32_t>(col);
    // Moving the cheese onto the mouse loses just as the mouse reaching it does.
    CheckCheeseEaten();
}

void CGGameMouseHoleLevelObject::ResetGame()
{
    // With either side 0 nothing changes. Otherwise the mouse stands with a full delay, and a
    // later walk home searches its path afresh.
    if (int64_t{m_nRows} * m_nCols == 0)
        return;
    m_nMouseRow = m_nStartMouseRow;
    m_nMouseCol = m_nStartMouseCol;
    m_nCheeseRow = m_nStartCheeseRow;
    m_nCheeseCol = m_nStartCheeseCol;
    m_blWon = m_blGameOver = m_blCheeseCaught = false;
    SetMouseState(kMouseStand);
}

void CGGameMouseHoleLevelObject::SkipGame()
{
    // Mouse and cheese both land on the finish, and m_blWon keeps Update's stand case from moving
    // the mouse again.
    m_nMouseRow = m_nCheeseRow = m_nFinishRow;
    m_nMouseCol = m_nCheeseCol = m_nFinishCol;
    m_blWon = true;
    SetMouseState(kMouseStand);
    SignalSolved();
}

bool CGGameMouseHoleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (!m_blEditingMode)
        return false;
    // In editing mode every click is taken, even one that lands on no cell.
    const int64_t i = MazeGridCellUnder(m_vPos, m_nRows, m_nCols, m_fTileWidth, m_fTileHeight, x, y);
    if (i >= 0 && static_cast<uint64_t>(i) < m_arrCells.size()) {
        int32_t& open = m_arrCells[static_cast<size_t>(i)].nOpen;
        open = open == 1 ? 0 : 1;
    }
    return true;
}

int CGGameMouseHoleLevelObject::Update(int32_t stamp, float dt)
{
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    // The run animation advances with the mouse's speed so its stride keeps pace with the cells,
    // and a negative speed holds it still. The stand animation runs in real time.
    const float runDt = dt * m_fMouseSpeed;
    if (m_pMouseRunAnim)
        m_pMouseRunAnim->Update(runDt > 0.0f ? runDt : 0.0f, nullptr, nullptr);
    if (m_pMouseStandAnim)
        m_pMouseStandAnim->Update(dt, nullptr, nullptr);
    switch (m_nMouseState) {
    case kMouseStand:
        // After a win or a loss the mouse stays where it stands.
        if (m_blWon || m_blGameOver)
            break;
        m_fTimer -= dt;
        // When the delay ends the mouse chases if the cheese is within m_nNorm, and heads home
        // otherwise. At the start, home turns straight back into standing, so the mouse waits out
        // another delay.
        if (m_fTimer <= 0.0f && !ChaseStep())
            SetMouseState(kMouseHome);
        break;
    case kMouseChase:
        m_fTimer -= dt;
        if (m_fTimer > 0.0f)
            break;
        // On arrival the finish is tested before the cheese, so reaching the finish wins even with
        // the cheese on it.
        if (m_nMouseRow == m_nFinishRow && m_nMouseCol == m_nFinishCol) {
            SignalSolved();
            SetMouseState(kMouseStand);
            m_blWon = m_blGameOver = true;
        } else if (!CheckCheeseEaten() && !ChaseStep()) {
            SetMouseState(kMouseStand);
        }
        break;
    case kMouseHome:
        m_fTimer -= dt;
        // After each step home the mouse first tries to chase, so a cheese that comes within reach
        // turns it round. Otherwise SetMouseState moves it to the next path cell.
        if (m_fTimer <= 0.0f && !ChaseStep())
            SetMouseState(kMouseHome);
        break;
    default:
        break;
    }
    return 0;
}

bool CGGameMouseHoleLevelObject::HitTest(float x, float y, float* outZ)
{
    return MiniGameHitTest(m_vPos, GridRect(), x, y, outZ);
}

bool CGGameMouseHoleLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    rect = MiniGameRectAt(GridRect(), worldSpace ? GetWorldPos() : m_vPos);
    return true;
}

bool CGGameMouseHoleLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const float tw = m_fTileWidth, th = m_fTileHeight;
    CGMiniGameDrawScope scope(renderer, this, {m_vPos.x - GridWidth() / 2.0f, m_vPos.y - GridHeight() / 2.0f, m_vPos.z});
    if (m_blEditingMode) {
        DrawMazeEditingGrid(renderer, m_nRows, m_nCols, tw, th, [this](int32_t r, int32_t c) { return IsOpen(r, c); });
        return true;
    }
    auto centre = [tw, th](int32_t row, int32_t col) {
        return CGVector2{static_cast<float>(col) * tw + tw / 2.0f, static_cast<float>(row) * th + th / 2.0f};
    };
    // The cheese is hidden once m_blGameOver is set.
    if (!m_blGameOver && m_pCheeseGeometry) {
        const CGVector2 c = centre(m_nCheeseRow, m_nCheeseCol);
        DrawGeometryAt(renderer, m_pCheeseGeometry, c.x, c.y);
    }
    const bool moving = m_nMouseState == kMouseChase || m_nMouseState == kMouseHome;
    // Chase and home draw the run animation and stand draws the stand one; a missing animation
    // draws no mouse.
    if (CGSpriteAnimation* anim = moving ? m_pMouseRunAnim : m_pMouseStandAnim) {
        // The share of the step still to go: 1 as it starts, 0 on arrival.
        float left = m_fTimer * m_fMouseSpeed;
        // Clamped to 0..1: at speed 2 with 0.25 s left the share is 0.5, so the mouse is drawn
        // half way between the cells.
        left = left > 0.0f ? (left < 1.0f ? left : 1.0f) : 0.0f;
        const CGVector2 c = centre(m_nMouseRow, m_nMouseCol);
        CGMatrix turn, at;
        // Only a moving mouse turns; the push and pop keep its transform out of later drawing.
        turn.SetRotationZ(moving ? kMouseQuarterTurn * static_cast<float>(m_nDirection & 3) : 0.0f);
        at.SetTranslation(c.x + m_vStepOffset.x * left, c.y + m_vStepOffset.y * left, 0.0f);
        renderer->PushTransform();
        renderer->MultWorldTransform(turn * at);
        anim->Draw(renderer);
        renderer->PopTransform();
    }
    return true;
}

CGLevelObject* CGGameMouseHoleLevelObject::Clone() const
{
    auto* copy = new (std::nothrow) CGGameMouseHoleLevelObject();
    if (!copy)
        return nullptr;
    copy->m_strName.Assign(m_strName.c_str());
    copy->m_vPos = m_vPos;
    copy->m_strWrongSndFilename.Assign(m_strWrongSndFilename.c_str());
    copy->m_strCheeseEatenSndFilename.Assign(m_strCheeseEatenSndFilename.c_str());
    // The copy shares the sound manager, gets no renderer and loads its own sounds.
    copy->SetDevices(nullptr, m_sndWrong.PeekManager());
    copy->LoadSounds();
    // The geometry is shared through a counted reference, while each present animation is cloned.
    AssignRef(copy->m_pCheeseGeometry, m_pCheeseGeometry);
    for (auto [from, to] : {std::pair{m_pMouseRunAnim, &copy->m_pMouseRunAnim},
                            std::pair{m_pMouseStandAnim, &copy->m_pMouseStandAnim}})
        if (from)
            *to = from->Clone();
    copy->m_fTileWidth = m_fTileWidth;
    copy->m_fTileHeight = m_fTileHeight;
    copy->m_nRows = m_nRows;
    copy->m_nCols = m_nCols;
    copy->m_nStartCheeseRow = m_nStartCheeseRow;
    copy->m_nStartCheeseCol = m_nStartCheeseCol;
    copy->m_nStartMouseRow = m_nStartMouseRow;
    copy->m_nStartMouseCol = m_nStartMouseCol;
    copy->m_nFinishRow = m_nFinishRow;
    copy->m_nFinishCol = m_nFinishCol;
    copy->m_fMouseSpeed = m_fMouseSpeed;
    copy->m_fMouseStandDelay = m_fMouseStandDelay;
    copy->m_nNorm = m_nNorm;
    // The events are copied into the copy's own list. Positions, mouse state and game flags are
    // not copied.
    if (copy->m_pOnLoseEvents && m_pOnLoseEvents)
        copy->m_pOnLoseEvents->CopyFrom(m_pOnLoseEvents);
    copy->m_arrCells = m_arrCells;
    copy->CopyCommonProperties(this);
    return copy;
}

bool CGGameMouseHoleLevelObject::Serialize(CGRecord& r)
{
    // One list of calls both writes and reads, so this order is the record's layout; m_blWon is
    // stored but m_blGameOver is not.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    r.String(m_strWrongSndFilename);
    r.String(m_strCheeseEatenSndFilename);
    r.Float(m_fTileWidth);
    r.Float(m_fTileHeight);
    if (!SerializeBoardSize(r, m_nRows, m_nCols))
        return false;
    for (int32_t* v : {&m_nStartCheeseRow, &m_nStartCheeseCol, &m_nCheeseRow, &m_nCheeseCol, &m_nStartMouseRow,
                       &m_nStartMouseCol, &m_nMouseRow, &m_nMouseCol, &m_nFinishRow, &m_nFinishCol, &m_nMouseState})
        r.Int32(*v);
    r.Float(m_fMouseSpeed);
    r.Float(m_fMouseStandDelay);
    r.Int32(m_nNorm);
    r.Bool8(m_blWon);
    if (!r.Ok() || !SerializeGeometrySlot(r, m_pCheeseGeometry) || !SerializePresentAnimation(r, m_pMouseRunAnim) ||
        !SerializePresentAnimation(r, m_pMouseStandAnim))
        return r.Fail();
    int32_t cells = static_cast<int32_t>(m_arrCells.size());
    // The cell count goes through r.Count with kCellBytes. On read, the list is rebuilt to that
    // many default cells before the loop fills each open flag and distance.
    if (!r.Count(cells, kCellBytes))
        return r.Fail();
    if (r.IsReading())
        m_arrCells.assign(static_cast<size_t>(cells), CCell{});
    for (CCell& c : m_arrCells) {
        r.Int32(c.nOpen);
        r.Int32(c.nDistance);
    }
    // A fresh list: a record's events never join ones held before.
    if (!r.Ok() || (r.IsReading() && !MakeInto(m_pOnLoseEvents)) || !PresenceThenRecord(r, m_pOnLoseEvents))
        return r.Fail();
    // The mouse state comes from the record, but the timer restarts at 0 and the path is dropped.
    // The first Update therefore acts at once: a mouse read as walking home either chases or,
    // finding no path, stands.
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
        m_nDirection = kFaceLeft;
        m_vStepOffset = {};
        m_fTimer = 0.0f;
        m_arrPath.clear();
        m_nPathIndex = 0;
        m_blGameOver = false;
        m_blCheeseCaught = false;
    }
    return r.Ok();
}

} // namespace QX20
