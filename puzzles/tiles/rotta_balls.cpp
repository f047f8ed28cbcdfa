/*
 * Runs a hexagon of coloured balls kept in an n-by-n grid, where only cells inside the hexagon are
 * on the board. Pressing and releasing a ball whose six neighbours are all on the board cycles
 * their colours around it. Colours live in m_Colors beside m_arrCells, index for index: the
 * current arrangement, a start arrangement and the solution, which SaveInitMatrix and
 * SaveTrueMatrix fill from the current colours. Each cell has a home place from LayoutBalls and a
 * draw place, which Update slides from the colour's old home after a turn. CGBallStates gives each
 * palette colour one picture per pointer state.
 */
#include "puzzles/tiles/rotta_balls.h"

#include <cstdlib>
#include <cstring>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "puzzles/kit/cycle_cells.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using G = CGGameRottaBallsLevelObject;
using B = CGGameRottaBallsLevelObject::CGBallStates;

// sin 60 degrees as the layout has always used it.
constexpr float kRowStep = 0.8660254f;
// A stored cell: the on-board byte, three colours and the home place.
constexpr uint32_t kStoredCellBytes = 21;

// n from the editor: odd, within what a table may hold, then a new game.
bool SetCenterRowCount(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* g = static_cast<G*>(self);
    // Setting the low bit makes the count odd: 6 becomes 7, and 7 stays 7.
    int32_t n = in.m_nValue | 1;
    if (n < G::kMinSide)
        n = G::kMinSide;
    if (n > G::kMaxSide)
        n = G::kMaxSide;
    g->m_nCenterRowBallsCount = n;
    // ResetGame resizes the cells and colours to n by n.
    g->ResetGame();
    return true;
}

} // namespace

// ---------------------------------------------------------------- palette entry

constinit const CEditParamDesc CGGameRottaBallsLevelObject::CGBallStates::s_arrEditParams[] = {
    EditParamObject<&B::m_pNorm>(u"m_pNorm", u"Normal", 0x300),
    EditParamObject<&B::m_pOver>(u"m_pOver", u"Over", 0x300),
    EditParamObject<&B::m_pOverRotate>(u"m_pOverRotate", u"Over Rotate", 0x300),
    EditParamObject<&B::m_pPress>(u"m_pPress", u"Press", 0x300),
};
QX_DEFINE_EDIT_PARAMS(CGGameRottaBallsLevelObject::CGBallStates, nullptr);

CGGameRottaBallsLevelObject::CGBallStates::~CGBallStates()
{
    // Each picture is dropped through SetPicture, which releases its counted link.
    for (int32_t s = kBallNorm; s <= kBallPress; ++s)
        SetPicture(s, nullptr);
}

CGExpSimpleGeometryR* CGGameRottaBallsLevelObject::CGBallStates::Picture(int32_t state) const
{
    switch (state) {
    case kBallNorm: return m_pNorm;
    case kBallOver: return m_pOver;
    case kBallOverRotate: return m_pOverRotate;
    case kBallPress: return m_pPress;
    default: return nullptr;
    }
}

void CGGameRottaBallsLevelObject::CGBallStates::SetPicture(int32_t state, CGExpSimpleGeometryR* picture)
{
    // The array is indexed by the state itself, so it matches Picture only while the states run
    // 0-3 in the order Norm, Over, OverRotate, Press.
    CGExpSimpleGeometryR** slots[] = {&m_pNorm, &m_pOver, &m_pOverRotate, &m_pPress};
    // Other states are ignored.
    if (state >= kBallNorm && state <= kBallPress)
        AssignRef(*slots[state], picture);
}

bool CGGameRottaBallsLevelObject::CGBallStates::Serialize(CGRecord& r)
{
    // Four slots in a fixed order; the first failure stops the rest.
    return SerializeGeometrySlot(r, m_pNorm) && SerializeGeometrySlot(r, m_pOver) &&
           SerializeGeometrySlot(r, m_pOverRotate) && SerializeGeometrySlot(r, m_pPress);
}

// ---------------------------------------------------------------- puzzle

constinit const CEditParamDesc CGGameRottaBallsLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"RottaBalls Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamFileName<&G::m_strSndRotateFilename>(u"m_strSndRotateFilename", u"Rotation sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndRotateFilename, &G::ReloadSounds>),
    EditParam<&G::m_nCenterRowBallsCount>(u"m_nCenterRowBallsCount", u"CenterRow Balls Count")
        .WithSet(&SetCenterRowCount),
    EditParam<&G::m_fBallRadius>(u"m_fBallRadius", u"Ball Radius")
        .WithSet(&SetMemberThen<&G::m_fBallRadius, &G::LayoutBalls>),
    EditParam<&G::m_fBallsMargin>(u"m_fBallsMargin", u"Ball's Margin")
        .WithSet(&SetMemberThen<&G::m_fBallsMargin, &G::LayoutBalls>),
    EditParam<&G::m_fRotationSpeed>(u"m_fRotationSpeed", u"Rotation Speed"),
    EditParam<&G::m_blRandomInitMode>(u"m_blRandomInitMode", u"Random Init Mode"),
    EditParam<&G::m_nShuffleTimes>(u"m_nShuffleTimes", u"Shuffle Times"),
    EditParamObject<&G::m_pHoleGeometry>(u"m_pHoleGeometry", u"Hole Geometry", 0x300),
    EditParamArray(u"m_arrBallPalette", u"Balls palette", &kElementListAccess<&G::m_arrBallPalette>),
    EditParam<&G::m_blEditMode>(u"m_blEditMode", u"EDIT MODE").WithSet(&SetMemberThen<&G::m_blEditMode, &G::ForgetSolved>),
    EditParamButton<&G::ResetGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&G::PressSaveInit>(u"m_btnSaveInit", u"Save Init Matrix").WithGet(&GetEditorButton),
    EditParamButton<&G::PressSaveTrue>(u"m_btnSaveTrue", u"Save TRUE Matrix").WithGet(&GetEditorButton),
    EditParamButton<&G::StoreShuffle>(u"m_btnShuffle", u"Shuffle").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"RottaBalls Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameRottaBallsLevelObject, &CGLevelObject::s_EditParams);

CGGameRottaBallsLevelObject::CGGameRottaBallsLevelObject() : CGMiniGameObject(u"mgrtballs_", {}, kSkipResetButtonRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameRottaBalls;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcGame.Set(-128.0f, -128.0f, 128.0f, 128.0f, 0.0f);
    m_Resources.AddSound(&m_snd);
    m_Resources.AddGeometry(&m_pHoleGeometry);
    // Every palette entry's four pictures take part in resource visits.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int i = 0; i < m_arrBallPalette.GetCount(); ++i)
            for (int32_t s = kBallNorm; s <= kBallPress; ++s)
                visit(m_arrBallPalette.GetAt(i)->Picture(s));
    });
}

CGGameRottaBallsLevelObject::~CGGameRottaBallsLevelObject()
{
    m_snd.Release();
    AssignRef<CGExpSimpleGeometryR>(m_pHoleGeometry, nullptr);
}

void CGGameRottaBallsLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_blSolved = false;
    // Cells and all three colour arrays are emptied together, keeping them the same length.
    m_arrCells.clear();
    m_Colors = {};
    AssignRef<CGExpSimpleGeometryR>(m_pHoleGeometry, nullptr);
    m_arrBallPalette.Clear();
    m_snd.Release();
    m_nPressedRow = m_nPressedCol = -1;
}

void CGGameRottaBallsLevelObject::OnGameAction(int32_t action)
{
    // A solved hexagon stays as it is.
    if (!m_blSolved)
        CGMiniGameObject::OnGameAction(action);
}

// ---------------------------------------------------------------- cells

int32_t CGGameRottaBallsLevelObject::Side() const
{
    const int32_t n = m_nCenterRowBallsCount;
    // Zero for a count below 1 or one IsGridSizeAllowed refuses; the layout, hit and press paths
    // treat zero as no board.
    return n >= 1 && IsGridSizeAllowed(n, n) ? n : 0;
}

const CGGameRottaBallsLevelObject::CBallCell* CGGameRottaBallsLevelObject::Cell(int32_t cell) const
{
    return cell >= 0 && cell < CellCount() ? &m_arrCells[static_cast<size_t>(cell)] : nullptr;
}

CGGameRottaBallsLevelObject::CBallCell* CGGameRottaBallsLevelObject::CellPtr(int32_t cell)
{
    return cell >= 0 && cell < CellCount() ? &m_arrCells[static_cast<size_t>(cell)] : nullptr;
}

CGGameRottaBallsLevelObject::CBallCell* CGGameRottaBallsLevelObject::CellPtr(int32_t row, int32_t column)
{
    const int32_t n = Side();
    if (row < 0 || column < 0 || row >= n || column >= n)
        return nullptr;
    // Cells are stored row by row: with n 7, row 2 column 3 is cell 17.
    return CellPtr(row * n + column);
}

bool CGGameRottaBallsLevelObject::IsOnBoard(int32_t cell) const
{
    const CBallCell* c = Cell(cell);
    // Out-of-range cells, including -1 from RingCells, count as off the board.
    return c && c->m_blOnBoard;
}

int32_t CGGameRottaBallsLevelObject::OnBoardCount() const
{
    int32_t count = 0;
    for (const CBallCell& c : m_arrCells)
        count += c.m_blOnBoard ? 1 : 0;
    return count;
}

int32_t CGGameRottaBallsLevelObject::DrawState(int32_t cell) const
{
    const CBallCell* c = Cell(cell);
    return c ? c->m_nDrawState : -1;
}

void CGGameRottaBallsLevelObject::SetAllDrawStates(int32_t state)
{
    for (CBallCell& c : m_arrCells)
        c.m_nDrawState = state;
}

void CGGameRottaBallsLevelObject::SetCells(const std::vector<CStoredCell>& cells)
{
    m_arrCells.clear();
    m_Colors = {};
    // The three colour arrays are rebuilt in step with m_arrCells, one entry per stored cell.
    for (const CStoredCell& s : cells) {
        CBallCell c;
        c.m_blOnBoard = s.blOnBoard;
        // A loaded ball starts at rest on its home place.
        c.m_vHomePos = c.m_vDrawPos = c.m_vFromPos = s.vHomePos;
        m_arrCells.push_back(c);
        m_Colors.arrNow.push_back(s.nCurColor);
        m_Colors.arrStart.push_back(s.nInitColor);
        m_Colors.arrSolution.push_back(s.nTrueColor);
    }
}

std::vector<CGGameRottaBallsLevelObject::CStoredCell> CGGameRottaBallsLevelObject::StoredCells() const
{
    // The colour arrays are read by the cells' indices, so they must be at least as long as
    // m_arrCells.
    std::vector<CStoredCell> out(m_arrCells.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {m_arrCells[i].m_blOnBoard, m_Colors.arrNow[i], m_Colors.arrStart[i], m_Colors.arrSolution[i],
                  m_arrCells[i].m_vHomePos};
    return out;
}

void CGGameRottaBallsLevelObject::LayoutBalls()
{
    const int32_t n = Side();
    if (m_arrCells.empty() || n == 0)
        return;
    const float r = m_fBallRadius, m = m_fBallsMargin;
    const float pitch = 2.0f * r + m;
    const int32_t half = n / 2;
    // width is the middle row, n balls and n-1 margins, and x0 centres it: with r 10, m 2 and n 5
    // the middle row sits at -44, -22, 0, 22, 44.
    const float width = static_cast<float>(n - 1) * m + 2.0f * static_cast<float>(n) * r;
    const float x0 = r - width / 2.0f;
    // Rows step by pitch times sin 60 degrees, so neighbouring rows nest.
    float y = r - width * kRowStep / 2.0f;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t l = std::abs(i - half);
        // Rows whose parity differs from the middle row's start half a pitch right; with n 5, rows
        // 1 and 3 start at -33.
        const bool shifted = i % 2 != half % 2;
        float x = shifted ? x0 + r + m / 2.0f : x0;
        for (int32_t j = 0; j < n; ++j) {
            if (CBallCell* c = CellPtr(i, j)) {
                // Row i holds n - l balls starting at column l/2; example n 5: row 0 uses columns
                // 1-3, row 1 columns 0-3 and row 2 all five, a hexagon three balls a side.
                c->m_blOnBoard = l / 2 <= j && j < n - l + l / 2;
                // Off-board cells get places too, but Draw and on-board-only hit tests skip them.
                c->m_vHomePos = c->m_vDrawPos = {x, y};
                c->m_nDrawState = kBallNorm;
            }
            x += pitch;
        }
        y += pitch * kRowStep;
    }
}

void CGGameRottaBallsLevelObject::RingCells(int32_t row, int32_t column, int32_t out[6]) const
{
    const int32_t n = Side();
    // A shifted row sits half a ball to the right of the rows beside it.
    const bool shifted = n > 0 && row % 2 != (n / 2) % 2;
    // In a shifted row the balls above and below sit at columns c and c+1, otherwise at c-1 and c.
    const int32_t up = shifted ? 0 : -1;
    // The neighbours run left, upper left, upper right, right, lower right, lower left, clockwise
    // on this y-down screen; a place off the grid gives -1.
    const int32_t places[6][2] = {
        {row, column - 1},          {row - 1, column + up}, {row - 1, column + up + 1},
        {row, column + 1},          {row + 1, column + up + 1}, {row + 1, column + up},
    };
    for (int k = 0; k < 6; ++k) {
        const int32_t r = places[k][0], c = places[k][1];
        out[k] = r >= 0 && c >= 0 && r < n && c < n && r * n + c < CellCount() ? r * n + c : -1;
    }
}

bool CGGameRottaBallsLevelObject::CanRotateAround(int32_t row, int32_t column, bool mark)
{
    int32_t ring[6];
    RingCells(row, column, ring);
    // All six neighbours must be on the board, while the middle ball is not tested; with n 5 the
    // centre ball qualifies and a rim ball does not.
    for (int32_t cell : ring)
        if (!IsOnBoard(cell))
            return false;
    // With mark the six neighbours show as Over.
    if (mark)
        for (int32_t cell : ring)
            CellPtr(cell)->m_nDrawState = kBallOver;
    return true;
}

bool CGGameRottaBallsLevelObject::RotateAround(int32_t row, int32_t column)
{
    if (!CanRotateAround(row, column, false))
        return false;
    int32_t ring[6];
    RingCells(row, column, ring);
    // The colours change at once; each ball then travels from the place its
    // colour came from.
    CycleCells(m_Colors.arrNow, ring, ECycleWay::Forward, CGWholeValue{}, [this](int32_t to, int32_t from) {
        CBallCell* c = CellPtr(to);
        c->m_vFromPos = CellPtr(from)->m_vHomePos;
        c->m_fMoveT = 0.0f;
        c->m_blAnimating = true;
    });
    return true;
}

CGVector2 CGGameRottaBallsLevelObject::Origin() const
{
    // Cell places are relative to the game centre's x and y.
    const CGVector3 centre = GameCentre();
    return {centre.x, centre.y};
}

int32_t CGGameRottaBallsLevelObject::CellAt(float x, float y, bool onBoardOnly) const
{
    if (Side() == 0)
        return -1;
    const CGVector2 o = Origin();
    const float px = x - o.x, py = y - o.y, r2 = m_fBallRadius * m_fBallRadius;
    int32_t found = -1;
    // Home places are tested, not draw places, so a moving ball is hit where it will rest; a later
    // match replaces an earlier one.
    for (int32_t i = 0; i < CellCount(); ++i) {
        const CBallCell& c = m_arrCells[static_cast<size_t>(i)];
        if (onBoardOnly && !c.m_blOnBoard)
            continue;
        const float dx = px - c.m_vHomePos.x, dy = py - c.m_vHomePos.y;
        if (dx * dx + dy * dy < r2)
            found = i;
    }
    return found;
}

// ---------------------------------------------------------------- arrangements

bool CGGameRottaBallsLevelObject::SaveInitMatrix()
{
    if (m_arrCells.empty())
        return false;
    // Only on-board cells are copied; off-board cells keep their old start values.
    for (int32_t i = 0; i < CellCount(); ++i)
        if (IsOnBoard(i))
            m_Colors.arrStart[static_cast<size_t>(i)] = m_Colors.arrNow[static_cast<size_t>(i)];
    return true;
}

bool CGGameRottaBallsLevelObject::SaveTrueMatrix()
{
    if (m_arrCells.empty())
        return false;
    // Only on-board cells are copied into the solution.
    for (int32_t i = 0; i < CellCount(); ++i)
        if (IsOnBoard(i))
            m_Colors.arrSolution[static_cast<size_t>(i)] = m_Colors.arrNow[static_cast<size_t>(i)];
    return true;
}

void CGGameRottaBallsLevelObject::StoreShuffle()
{
    // Shuffle only stores the current colours as the start arrangement; it turns no ring itself.
    if (!m_arrCells.empty())
        SaveInitMatrix();
}

void CGGameRottaBallsLevelObject::ResetGame()
{
    ClearSolved();
    m_blSolved = false;
    // Clamped again, as Serialize reads the count without limits.
    if (m_nCenterRowBallsCount < kMinSide)
        m_nCenterRowBallsCount = kMinSide;
    if (m_nCenterRowBallsCount > kMaxSide)
        m_nCenterRowBallsCount = kMaxSide;
    const int32_t n = m_nCenterRowBallsCount;
    const auto cells = static_cast<size_t>(n) * static_cast<size_t>(n);
    // Arrays are rebuilt only when the size changes, so a new count sets every colour to 0 while a
    // same-size reset keeps them.
    if (m_arrCells.size() != cells) {
        m_arrCells.assign(cells, {});
        m_Colors.arrNow.assign(cells, 0);
        m_Colors.arrStart.assign(cells, 0);
        m_Colors.arrSolution.assign(cells, 0);
    }
    LayoutBalls();
    // In random mode the arrangement now on the board becomes the start arrangement before the
    // restore.
    if (m_blRandomInitMode)
        SaveInitMatrix();
    // Balls still moving finish their moves.
    m_Colors.Restore();
    // Every ball snaps home and shows the normal picture, and any pending press ends.
    for (CBallCell& c : m_arrCells) {
        c.m_vDrawPos = c.m_vHomePos;
        c.m_nDrawState = kBallNorm;
    }
    m_nPressedRow = m_nPressedCol = -1;
}

bool CGGameRottaBallsLevelObject::CheckSolved()
{
    if (m_arrCells.empty())
        return false;
    // Only on-board cells are compared.
    for (int32_t i = 0; i < CellCount(); ++i)
        if (IsOnBoard(i) && m_Colors.arrNow[static_cast<size_t>(i)] != m_Colors.arrSolution[static_cast<size_t>(i)])
            return false;
    // On a solve every ball goes back to the normal picture before the signal.
    SetAllDrawStates(kBallNorm);
    SignalSolved();
    m_blSolved = true;
    return true;
}

void CGGameRottaBallsLevelObject::SkipGame()
{
    if (m_arrCells.empty())
        return;
    SignalSolved();
    m_blSolved = true;
    for (int32_t i = 0; i < CellCount(); ++i) {
        CBallCell& c = m_arrCells[static_cast<size_t>(i)];
        // Off-board cells keep their colours.
        if (!c.m_blOnBoard)
            continue;
        m_Colors.arrNow[static_cast<size_t>(i)] = m_Colors.arrSolution[static_cast<size_t>(i)];
        c.m_vDrawPos = c.m_vHomePos;
        c.m_nDrawState = kBallNorm;
    }
}

// ---------------------------------------------------------------- mouse

void CGGameRottaBallsLevelObject::Press(float x, float y)
{
    if (m_blEditMode) {
        // Edit mode: every ball under the point, on the board or not, steps to its next palette
        // colour through NextAuthoringValue, and no ring turns.
        const CGVector2 o = Origin();
        const float px = x - o.x, py = y - o.y, r2 = m_fBallRadius * m_fBallRadius;
        for (int32_t i = 0; i < CellCount(); ++i) {
            const CBallCell& c = m_arrCells[static_cast<size_t>(i)];
            const float dx = px - c.m_vHomePos.x, dy = py - c.m_vHomePos.y;
            if (dx * dx + dy * dy < r2)
                m_Colors.Set(i, NextAuthoringValue(m_Colors.At(i, 0), m_arrBallPalette.GetCount()));
        }
        return;
    }
    const int32_t n = Side();
    if (m_blSolved || n == 0)
        return;
    // A new press first drops the old one and every highlight.
    m_nPressedRow = m_nPressedCol = -1;
    SetAllDrawStates(kBallNorm);
    const int32_t cell = CellAt(x, y, true);
    // Only a ball whose whole ring is on the board can be pressed; cell / n and cell % n give its
    // row and column.
    if (cell < 0 || !CanRotateAround(cell / n, cell % n))
        return;
    CellPtr(cell)->m_nDrawState = kBallPress;
    m_nPressedRow = cell / n;
    m_nPressedCol = cell % n;
}

bool CGGameRottaBallsLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    Press(x, y);
    return true;
}

bool CGGameRottaBallsLevelObject::OnMouseMove(float x, float y, uint32_t flags)
{
    // With the button held a press slides to the ball now under it.
    if (flags & 1u) {
        // Each call drops the old press before taking the ball under the new point.
        Press(x, y);
        return true;
    }
    if (m_blEditMode) {
        const CGVector2 o = Origin();
        const float px = x - o.x, py = y - o.y, r2 = m_fBallRadius * m_fBallRadius;
        for (CBallCell& c : m_arrCells) {
            const float dx = px - c.m_vHomePos.x, dy = py - c.m_vHomePos.y;
            // Edit mode highlights every ball under the pointer, off-board ones included.
            c.m_nDrawState = dx * dx + dy * dy < r2 ? kBallOver : kBallNorm;
        }
        return true;
    }
    if (m_blSolved)
        return true;
    SetAllDrawStates(kBallNorm);
    const int32_t n = Side();
    const int32_t cell = CellAt(x, y, true);
    // CellAt returns -1 when Side is zero, so n is never zero when a cell is found.
    if (cell >= 0 && CanRotateAround(cell / n, cell % n))
        CellPtr(cell)->m_nDrawState = kBallOverRotate;
    return true;
}

bool CGGameRottaBallsLevelObject::OnMouseLBtnUp(float, float, uint32_t)
{
    // The release point is not tested: the pressed ball turns.
    if (!m_blEditMode && !m_blSolved && m_nPressedRow >= 0 && m_nPressedCol >= 0) {
        CanRotateAround(m_nPressedRow, m_nPressedCol);
        if (CBallCell* c = CellPtr(m_nPressedRow, m_nPressedCol))
            c->m_nDrawState = kBallOverRotate;
        // The sound plays before the turn; Press already required a full ring.
        m_snd.Play();
        RotateAround(m_nPressedRow, m_nPressedCol);
        // CheckSolved sets m_blSolved itself, which then blocks further presses.
        CheckSolved();
    }
    m_nPressedRow = m_nPressedCol = -1;
    return true;
}

bool CGGameRottaBallsLevelObject::OnMouseLeave(float, float, uint32_t)
{
    SetAllDrawStates(kBallNorm);
    return true;
}

// ---------------------------------------------------------------- frame

int CGGameRottaBallsLevelObject::Update(int32_t stamp, float dt)
{
    // When the base update reports false, the frame counts as handled and no ball moves.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    for (CBallCell& c : m_arrCells) {
        if (!c.m_blAnimating)
            continue;
        // Example: speed 2 and dt 0.1 add 0.2 a frame, so a move takes five frames.
        c.m_fMoveT += dt * m_fRotationSpeed;
        // A speed that gives no number ends the move too.
        if (!(c.m_fMoveT < 1.0f)) {
            c.m_fMoveT = 1.0f;
            c.m_blAnimating = false;
        }
        // On the last step t is exactly 1.
        c.m_vDrawPos.Lerp(c.m_vHomePos, c.m_vFromPos, c.m_fMoveT);
    }
    return 0;
}

bool CGGameRottaBallsLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const CGVector2 o = Origin();
    // Drawing is centred on the game centre at the object's depth.
    CGMiniGameDrawScope scope(renderer, this, {o.x, o.y, m_vPos.z});
    auto place = [&](CGExpSimpleGeometryR* g, const CGVector2& at) {
        CGMatrix m;
        m.SetTranslation(at.x, at.y, 0.0f);
        renderer->PushTransform();
        renderer->MultWorldTransform(m);
        g->Draw(renderer);
        renderer->PopTransform();
    };
    // Every hole first, so no hole covers a ball on its way.
    if (m_pHoleGeometry)
        for (const CBallCell& c : m_arrCells)
            if (c.m_blOnBoard)
                place(m_pHoleGeometry, c.m_vHomePos);
    for (int32_t i = 0; i < CellCount(); ++i) {
        const CBallCell& c = m_arrCells[static_cast<size_t>(i)];
        if (!c.m_blOnBoard)
            continue;
        // A colour outside the palette, or a state without a picture, leaves that ball undrawn.
        const B* colour = m_arrBallPalette.GetAt(m_Colors.At(i, -1));
        if (CGExpSimpleGeometryR* g = colour ? colour->Picture(c.m_nDrawState) : nullptr)
            place(g, c.m_vDrawPos);
    }
    return true;
}

// ---------------------------------------------------------------- record

bool CGGameRottaBallsLevelObject::SerializeCells(CGRecord& r)
{
    int32_t n = CellCount();
    // Each cell takes 21 bytes: the on-board byte, then three int32 colours and two floats; n 7
    // gives 49 cells and 1029 bytes.
    if (!r.Count(n, kStoredCellBytes))
        return false;
    // Writing starts from the current cells; reading starts from n blank entries to fill.
    std::vector<CStoredCell> cells = r.IsWriting() ? StoredCells() : std::vector<CStoredCell>(static_cast<size_t>(n));
    for (CStoredCell& c : cells) {
        // Three colours and the home place, 20 bytes after the on-board byte.
        uint8_t block[20];
        const int32_t colours[3] = {c.nCurColor, c.nInitColor, c.nTrueColor};
        const float home[2] = {c.vHomePos.x, c.vHomePos.y};
        // The same steps serve both ways: the block is packed from c, written or overwritten by
        // the read, then unpacked back into c.
        std::memcpy(block, colours, sizeof colours);
        std::memcpy(block + sizeof colours, home, sizeof home);
        if (!r.Bool8(c.blOnBoard) || !r.Bytes(block, sizeof block))
            return false;
        int32_t readColours[3];
        float readHome[2];
        std::memcpy(readColours, block, sizeof readColours);
        std::memcpy(readHome, block + sizeof readColours, sizeof readHome);
        c = {c.blOnBoard, readColours[0], readColours[1], readColours[2], {readHome[0], readHome[1]}};
    }
    // Loaded cells replace the old ones with their stored home places; no layout runs.
    if (r.IsReading())
        SetCells(cells);
    return r.Ok();
}

bool CGGameRottaBallsLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    // version then tells which fields the stream holds.
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    SerializeFrame(r);
    r.Float(m_fBallRadius);
    r.Float(m_fBallsMargin);
    r.Int32(m_nCenterRowBallsCount);
    r.Float(m_fRotationSpeed);
    r.Bool8(m_blRandomInitMode);
    r.Int32(m_nShuffleTimes);
    // The rotation sound name is stored only from version 2.
    if (version >= 2)
        r.String(m_strSndRotateFilename);
    // Hole geometry and palette come before the solved flag and the cells.
    if (!r.Ok() || !SerializeGeometrySlot(r, m_pHoleGeometry) ||
        !SerializeElementList(r, m_arrBallPalette, 4 * sizeof(int32_t)))
        return r.Fail();
    r.Bool8(m_blSolved);
    if (!r.Ok() || !SerializeCells(r))
        return r.Fail();
    if (r.IsReading()) {
        // A loaded game always leaves edit mode and has no press in progress.
        m_blEditMode = false;
        m_nPressedRow = m_nPressedCol = -1;
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
