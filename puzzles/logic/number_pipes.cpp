/*
 * Plays the number pipes puzzle: editor fields, the layout of cells on a pitch grid, pointer
 * handling that offers and toggles cell edges, a solve check that walks the pipes, drawing, and
 * saving. A pipe is stored as a flag on both cells that share the edge. A click toggles the flag
 * and its mirror across the edge, moves each cell's count by one, and then runs CheckSolved.
 * OnMouseMove must run before a click, because it sets the offered cell and edge that the click
 * acts on. CheckSolved first compares counts with numbers, then walks the pipes using the
 * m_blWalked marks and the Walk state.
 */
#include "puzzles/logic/number_pipes.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/env_geometry.h"
#include "objects/mini_game_records.h"
#include "objects/text_object_common.h"
#include "puzzles/kit/board_grid.h"
#include "render/exp_geometry_r.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

// ---- the cell

namespace {

using Cell = CGGameNumberPipesElement;
using P = CGGameNumberPipesLevelObject;

// The edge of the neighbour that is the same edge.
constexpr int32_t kOpposite[kPipeEdgeCount] = {kPipeRight, kPipeDown, kPipeLeft, kPipeUp};
// Grid steps per edge, indexed like EPipeEdge: left goes to column - 1, up to row - 1, right to
// column + 1 and down to row + 1. EdgeMidpoint reuses them as the signs of a half pitch.
constexpr int32_t kStepX[kPipeEdgeCount] = {-1, 0, 1, 0};
constexpr int32_t kStepY[kPipeEdgeCount] = {0, -1, 0, 1};

} // namespace

// The cell's editor fields are its centre and its number. -1 is skipped by the solve check, and no
// negative number is drawn.
constinit const CEditParamDesc CGGameNumberPipesElement::s_arrEditParams[] = {
    EditParam<&Cell::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&Cell::m_nCellMetric>(u"m_nCellMetric", u"Cell Metric"),
};
QX_DEFINE_EDIT_PARAMS(CGGameNumberPipesElement, nullptr);

// Copies number, count, pipes and centre but not the walk marks, which start cleared in the copy.
// Returns null when allocation fails.
CGGameNumberPipesElement* CGGameNumberPipesElement::Clone() const
{
    auto* copy = new (std::nothrow) CGGameNumberPipesElement();
    if (!copy)
        return nullptr;
    copy->m_nCellMetric = m_nCellMetric;
    copy->m_nLinkCount = m_nLinkCount;
    for (int e = 0; e < kPipeEdgeCount; ++e)
        copy->m_blLink[e] = m_blLink[e];
    copy->m_vPos = m_vPos;
    return copy;
}

// Reads or writes one cell record of Cell::kRecordBytes: two 32-bit ints, four 32-bit flags and a
// 12-byte position, so 4 + 4 + 16 + 12 = 36 bytes. Walk marks are never stored.
bool CGGameNumberPipesElement::Serialize(CGRecord& r)
{
    r.Int32(m_nCellMetric);
    r.Int32(m_nLinkCount);
    // Stored up, left, down, right.
    for (int32_t e : {kPipeUp, kPipeLeft, kPipeDown, kPipeRight})
        r.Bool32(m_blLink[e]);
    Vector3As12ByteBlock(r, m_vPos);
    return r.Ok();
}

// ---- the puzzle: editor

namespace {

// Setter for the grid and margin fields: stores the edited value, then lays out the cells again so
// the centres follow the edit.
template <auto M>
bool SetThenLayout(CEditParams* self, const CEditParamDesc& d, const CEditParamValue& in)
{
    return SetMemberThen<M, &P::LayoutCells>(self, d, in);
}

} // namespace

// Changing the font name reloads the font, and changing either sound name reloads the sounds. The
// cell size fields are read only because LayoutCells computes them.
constinit const CEditParamDesc CGGameNumberPipesLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Game Number Pipes Level Object"),
    EditParam<&P::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&P::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&P::m_dwNumColumns>(u"m_dwNumColumns", u"Num Columns in Matrix").WithSet(&SetThenLayout<&P::m_dwNumColumns>),
    EditParam<&P::m_dwNumRows>(u"m_dwNumRows", u"Num Rows in Matrix").WithSet(&SetThenLayout<&P::m_dwNumRows>),
    EditParam<&P::m_fMarginH>(u"m_fMarginH", u"Cell Margin H").WithSet(&SetThenLayout<&P::m_fMarginH>),
    EditParam<&P::m_fMarginV>(u"m_fMarginV", u"Cell Margin V").WithSet(&SetThenLayout<&P::m_fMarginV>),
    EditParam<&P::m_fCellSizeX>(u"m_fCellSizeX", u"Cell Size X [read only]").ReadOnly(),
    EditParam<&P::m_fCellSizeY>(u"m_fCellSizeY", u"Cell Size Y [read only]").ReadOnly(),
    EditParam<&P::m_blDrawRect>(u"m_blDrawRect", u"Draw Rect"),
    EditParam<&P::m_strFontName>(u"m_strFontName", u"Font Name").WithSet(&SetMemberThen<&P::m_strFontName, &P::LoadFont>),
    EditParamColorWord<&P::m_dwFontColorCorrect>(u"m_dwFontColorCorrect", u"Font color correct"),
    EditParamColorWord<&P::m_dwFontColorIncorrect>(u"m_dwFontColorIncorrect", u"Font color incorrect"),
    EditParamFlags<&P::m_dwFontTextParams>(u"m_dwFontTextParams", u"Text anchors", &kTextFlagsTable),
    EditParamObject<&P::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", 1),
    EditParamFileName<&P::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&P::m_strSndFilename, &P::ReloadSounds>),
    EditParamFileName<&P::m_strSndResetFilename>(u"m_strSndResetFilename", u"Reset Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&P::m_strSndResetFilename, &P::ReloadSounds>),
    EditParamArray(u"m_arrPuzzle", u"Tiles Array", &kElementListAccess<&P::m_arrPuzzle>),
    EditParamArray(u"m_arrPipesGeometry", u"Pipes Geometry Array", &kElementListAccess<&P::m_arrPipesGeometry>),
    EditParamArray(u"m_arrEnvGeometry", u"Env Geometry Array", &kElementListAccess<&P::m_arrEnvGeometry>),
    EditParamButton<&P::LayoutCells>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&P::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&P::ResetGame>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    EditParamButton<&P::SaveTrueState>(u"m_btnSaveTrueState", u"Save True State").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Game Number Pipes Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameNumberPipesLevelObject, &CGLevelObject::s_EditParams);

// ---- the puzzle

struct CGGameNumberPipesLevelObject::Walk {
    // The cell and edge the walk stands on; WalkStep moves the cell even when the step fails.
    int32_t nColumn = 0, nRow = 0, nEdge = 0;
    // The position held when the last new pipe was taken. WalkStep refuses a walked edge that
    // matches it.
    int32_t nPrevColumn = 0, nPrevRow = 0, nPrevEdge = 0;
    // The first edge of the walk; coming back to it sets blClosed.
    int32_t nStartColumn = 0, nStartRow = 0, nStartEdge = 0;
    bool blClosed = false;
};

// Registers the geometry lists, particle system, renderer and sounds with the shared resource
// holder and picks its sound devices.
CGGameNumberPipesLevelObject::CGGameNumberPipesLevelObject()
    : CGCellPuzzleObject(u"mg_numberpipes_", LOTID_GameNumberPipes)
{
    m_Resources.AddEnvGeometries(&m_arrPipesGeometry);
    m_Resources.AddEnvGeometries(&m_arrEnvGeometry);
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.KeepRenderer(&m_pRenderer);
    m_Resources.AddSounds({&m_sndEffect, &m_sndReset});
    m_Resources.SetSoundDevices(EGSoundDevices::Remake);
}

// Clear leaves the solution alone, so it is emptied here as well.
CGGameNumberPipesLevelObject::~CGGameNumberPipesLevelObject()
{
    Clear();
    m_arrTrueState.Clear();
}

// Setting the offered cell to -1 stops Draw and a click from reaching a cell that is gone.
void CGGameNumberPipesLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_sndEffect.Release();
    m_sndReset.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    AssignRef<CGImgFontR>(m_pFont, nullptr);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_arrPuzzle.Clear();
    m_arrPipesGeometry.Clear();
    m_arrEnvGeometry.Clear();
    m_nOverCell = -1;
}

void CGGameNumberPipesLevelObject::LoadFont() { UpdateObjectFont(this, m_pFont, m_strFontName); }

bool CGGameNumberPipesLevelObject::HitTest(float x, float y, float* outZ)
{
    // Widens the game rectangle by kReach on every side, so a left of 0 becomes -15. A pointer
    // just outside the board still hits and can offer a border edge.
    CGRect reach = m_rcGame;
    reach.Set(m_rcGame.left - kReach, m_rcGame.top - kReach, m_rcGame.right + kReach, m_rcGame.bottom + kReach,
              m_rcGame.z);
    return MiniGameHitTest(m_vPos, reach, x, y, outZ);
}

bool CGGameNumberPipesLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    // Widens the base bounds by the same kReach that HitTest uses.
    CGMiniGameObject::GetBoundingRect(rect, worldSpace);
    rect.Set(rect.left - kReach, rect.top - kReach, rect.right + kReach, rect.bottom + kReach, rect.z);
    return true;
}

// Leaves the centres as they were when the grid allows no cells or PaddedCellSize fails. Otherwise
// the cell sizes are passed to PaddedCellSize and the pitches come from them.
void CGGameNumberPipesLevelObject::LayoutCells()
{
    if (AllowedCellCount(m_dwNumColumns, m_dwNumRows) == 0 ||
        !PaddedCellSize(m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top, m_fMarginH, m_fMarginV,
                        m_dwNumColumns, m_dwNumRows, m_fCellSizeX, m_fCellSizeY))
        return;
    const float px = PitchX(), py = PitchY();
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        Cell* c = m_arrPuzzle.GetAt(i);
        // Cell i sits at column i % columns and row i / columns, centred in its pitch. With a
        // pitch of 40 and 3 columns, cell 5 is in column 2, so x = 40 * 2 + 20 = 100.
        c->m_vPos.x = px * static_cast<float>(static_cast<uint32_t>(i) % m_dwNumColumns) + px * 0.5f;
        c->m_vPos.y = py * static_cast<float>(static_cast<uint32_t>(i) / m_dwNumColumns) + py * 0.5f;
    }
}

// An index below 0 or past the list's end gives null, so a list shorter than the grid is handled.
CGGameNumberPipesElement* CGGameNumberPipesLevelObject::CellAt(int32_t column, int32_t row) const
{
    const int64_t index = CellIndex(m_dwNumColumns, m_dwNumRows, column, row);
    return index >= 0 && index < m_arrPuzzle.GetCount() ? m_arrPuzzle.GetAt(static_cast<int32_t>(index)) : nullptr;
}

// Gives the neighbour one step through the edge and the name that neighbour uses for the same
// edge. For example, up of (2,3) is down of (2,2).
CGGameNumberPipesElement* CGGameNumberPipesLevelObject::Across(int32_t column, int32_t row, int32_t edge,
                                                               int32_t* otherEdge) const
{
    *otherEdge = kOpposite[edge];
    return CellAt(column + kStepX[edge], row + kStepY[edge]);
}

int CGGameNumberPipesLevelObject::CountLinks(int32_t column, int32_t row, bool left, bool up, bool right,
                                             bool down) const
{
    const Cell* c = CellAt(column, row);
    if (!c)
        return 0;
    return (left && c->m_blLink[kPipeLeft] ? 1 : 0) + (up && c->m_blLink[kPipeUp] ? 1 : 0) +
           (right && c->m_blLink[kPipeRight] ? 1 : 0) + (down && c->m_blLink[kPipeDown] ? 1 : 0);
}

CGVector3 CGGameNumberPipesLevelObject::EdgeMidpoint(const Cell* cell, int32_t edge) const
{
    CGVector3 p = cell->m_vPos;
    // Half the pitch, not half the cell. With a cell of 30 and a margin of 5 the offset is 20, so
    // a right-edge midpoint is the same point as the left-edge midpoint of the next cell.
    const float hx = m_fCellSizeX * 0.5f + m_fMarginH, hy = m_fCellSizeY * 0.5f + m_fMarginV;
    p.x += static_cast<float>(kStepX[edge]) * hx;
    p.y += static_cast<float>(kStepY[edge]) * hy;
    return p;
}

bool CGGameNumberPipesLevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_nOverCell = -1;
    return false;
}

// Each move starts with nothing offered. Only an edge that passes CanToggleEdge is kept.
bool CGGameNumberPipesLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    m_nOverCell = -1;
    // A solved board offers nothing but still reports the move as taken.
    if (m_blSolved)
        return true;
    const float px = PitchX(), py = PitchY();
    // Without a board, or with a pitch nothing can be divided by, nothing is offered.
    if (AllowedCellCount(m_dwNumColumns, m_dwNumRows) == 0 || !(px > 0.0f) || !(py > 0.0f))
        return false;
    // Pointer offsets from the puzzle origin, clamped at 0 so points in the reach above or to the
    // left of the board fall into the first row or column.
    const float hx = std::max(0.0f, x - (m_vPos.x + m_rcGame.left));
    const float hy = std::max(0.0f, y - (m_vPos.y + m_rcGame.top));
    const float maxColumn = static_cast<float>(m_dwNumColumns - 1), maxRow = static_cast<float>(m_dwNumRows - 1);
    // Truncation gives the pitch cell, and the min keeps points in the reach right of or below the
    // board in the last column or row. With a pitch of 40 and 3 columns, an offset of 130 gives 3,
    // clamped to 2.
    const auto column = static_cast<int32_t>(std::min(std::trunc(hx / px), maxColumn));
    const auto row = static_cast<int32_t>(std::min(std::trunc(hy / py), maxRow));
    m_nOverCell = row * static_cast<int32_t>(m_dwNumColumns) + column;
    // When no cell is found at the index, m_nOverEdge keeps its last value. CanToggleEdge then
    // fails on the missing cell.
    if (const Cell* c = m_arrPuzzle.GetAt(m_nOverCell)) {
        const float dx = hx - c->m_vPos.x, dy = hy - c->m_vPos.y;
        m_nOverEdge = dx <= 0.0f ? kPipeLeft : kPipeRight;
        // The larger offset from the centre picks the edge, and a tie keeps left or right. With
        // the centre at (20, 20) and the pointer at (30, 25), dx 10 beats dy 5, so the right edge
        // is offered.
        if (std::fabs(dx) < std::fabs(dy))
            m_nOverEdge = dy <= 0.0f ? kPipeUp : kPipeDown;
        // m_vOverPos is where Draw puts the preview or remove picture.
        m_vOverPos = EdgeMidpoint(c, m_nOverEdge);
    }
    const bool allowed = CanToggleEdge();
    if (!allowed)
        m_nOverCell = -1;
    return allowed;
}

bool CGGameNumberPipesLevelObject::CanToggleEdge() const
{
    const Cell* cell = m_nOverCell >= 0 ? m_arrPuzzle.GetAt(m_nOverCell) : nullptr;
    if (!cell || m_dwNumColumns == 0)
        return false;
    // An existing pipe can always be taken away.
    if (m_nOverEdge >= 0 && m_nOverEdge < kPipeEdgeCount && cell->m_blLink[m_nOverEdge])
        return true;
    // An empty edge is allowed only when neither of its two end points already has two pipes, so
    // laying it never makes a branch.
    const int32_t c = m_nOverCell % static_cast<int32_t>(m_dwNumColumns);
    const int32_t r = m_nOverCell / static_cast<int32_t>(m_dwNumColumns);
    int first = 0, second = 0;
    switch (m_nOverEdge) {
    // For the left edge, first counts the pipes at the top-left corner: the cell's up edge, the
    // left neighbour's up edge and the upper cell's left edge. second counts the same at the
    // bottom-left corner. The other edges follow this pattern for their own end points.
    case kPipeLeft:
        first = CountLinks(c, r, false, true, false, false) + CountLinks(c - 1, r, false, true, false, false) +
                CountLinks(c, r - 1, true, false, false, false);
        second = CountLinks(c, r, false, false, false, true) + CountLinks(c - 1, r, false, false, false, true) +
                 CountLinks(c, r + 1, true, false, false, false);
        break;
    case kPipeRight:
        first = CountLinks(c, r, false, true, false, false) + CountLinks(c + 1, r, false, true, false, false) +
                CountLinks(c, r - 1, false, false, true, false);
        second = CountLinks(c, r, false, false, false, true) + CountLinks(c + 1, r, false, false, false, true) +
                 CountLinks(c, r + 1, false, false, true, false);
        break;
    case kPipeUp:
        first = CountLinks(c, r, true, false, false, false) + CountLinks(c, r - 1, true, false, false, false) +
                CountLinks(c - 1, r, false, true, false, false);
        second = CountLinks(c, r, false, false, true, false) + CountLinks(c, r - 1, false, false, true, false) +
                 CountLinks(c + 1, r, false, true, false, false);
        break;
    case kPipeDown:
        first = CountLinks(c, r, true, false, false, false) + CountLinks(c, r + 1, true, false, false, false) +
                CountLinks(c - 1, r, false, false, false, true);
        second = CountLinks(c, r, false, false, true, false) + CountLinks(c, r + 1, false, false, true, false) +
                 CountLinks(c + 1, r, false, false, false, true);
        break;
    default:
        return false;
    }
    // Each end point may hold at most one other pipe. With one already there, the new edge makes
    // two and the path goes on without a branch.
    return first <= 1 && second <= 1;
}

// With nothing offered, the click is not taken.
bool CGGameNumberPipesLevelObject::OnMouseLBtnDown(float, float, uint32_t)
{
    if (m_nOverCell < 0)
        return false;
    Cell* cell = m_arrPuzzle.GetAt(m_nOverCell);
    // A missing cell or an out-of-range edge still takes the click but toggles nothing.
    if (!cell || m_dwNumColumns == 0 || m_nOverEdge < 0 || m_nOverEdge >= kPipeEdgeCount)
        return true;
    const int32_t c = m_nOverCell % static_cast<int32_t>(m_dwNumColumns);
    const int32_t r = m_nOverCell / static_cast<int32_t>(m_dwNumColumns);
    // Flips one flag and moves that cell's count by one. Adding ~0u in unsigned arithmetic
    // subtracts 1 without signed overflow.
    auto toggle = [](Cell* t, int32_t edge) {
        t->m_blLink[edge] = !t->m_blLink[edge];
        // Wrapping: a count read from a damaged file may sit at either end.
        t->m_nLinkCount = static_cast<int32_t>(static_cast<uint32_t>(t->m_nLinkCount) + (t->m_blLink[edge] ? 1u : ~0u));
    };
    toggle(cell, m_nOverEdge);
    int32_t other = 0;
    // The neighbour across gets the mirrored flag, so both cells agree. On the border there is no
    // neighbour, and only this cell changes.
    if (Cell* n = Across(c, r, m_nOverEdge, &other))
        toggle(n, other);
    m_sndEffect.Play();
    // This is the only place the solved state is set from play, so SignalSolved runs on the click
    // that completes the board.
    if (CheckSolved()) {
        m_blSolved = true;
        SignalSolved();
    }
    return true;
}

void CGGameNumberPipesLevelObject::ClearWalkMarks()
{
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        for (bool& w : m_arrPuzzle.GetAt(i)->m_blWalked)
            w = false;
}

// Tries to move the walk onto one edge. Returns true when it takes an unwalked pipe or closes the
// loop on the start edge, and false otherwise.
bool CGGameNumberPipesLevelObject::WalkStep(Walk& w, int32_t column, int32_t row, int32_t edge)
{
    // Off the board, the walk stays where it is.
    Cell* cell = CellAt(column, row);
    if (!cell)
        return false;
    // The current cell moves before the pipe is known, as the walk always did.
    const int32_t oldColumn = w.nColumn, oldRow = w.nRow;
    w.nColumn = column;
    w.nRow = row;
    if (!cell->m_blLink[edge])
        return false;
    const int32_t oldEdge = w.nEdge;
    w.nEdge = edge;
    // A new pipe is marked on both its cells so it is not taken again from the other side. The
    // position held on entry becomes the previous one.
    if (!cell->m_blWalked[edge]) {
        cell->m_blWalked[edge] = true;
        int32_t other = 0;
        if (Cell* n = Across(column, row, edge, &other))
            n->m_blWalked[other] = true;
        w.nPrevColumn = oldColumn;
        w.nPrevRow = oldRow;
        w.nPrevEdge = oldEdge;
        return true;
    }
    // A walked edge that matches the recorded previous position is refused rather than read as the
    // start.
    if (w.nPrevColumn == column && w.nPrevRow == row && w.nPrevEdge == edge)
        return false;
    // Only a walked edge equal to the start closes the loop. Any other walked edge blocks the
    // step.
    if (column == w.nStartColumn && row == w.nStartRow && edge == w.nStartEdge) {
        w.blClosed = true;
        return true;
    }
    return false;
}

// The board is solved only when every number is met and one closed walk takes in every pipe.
bool CGGameNumberPipesLevelObject::CheckSolved()
{
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        const Cell* c = m_arrPuzzle.GetAt(i);
        // -1 means no number and is skipped. Any other number must equal the cell's pipe count.
        if (c->m_nCellMetric != -1 && c->m_nLinkCount != c->m_nCellMetric)
            return false;
    }
    // Marks from an earlier check are cleared before the walk.
    ClearWalkMarks();
    if (m_dwNumColumns == 0)
        return false;
    Walk w;
    // The walk starts at the up edge of the first cell, in index order, that has one. With no up
    // pipe anywhere, the board is not solved.
    int32_t start = -1;
    for (int32_t i = 0; i < m_arrPuzzle.GetCount() && start < 0; ++i)
        if (m_arrPuzzle.GetAt(i)->m_blLink[kPipeUp])
            start = i;
    if (start < 0)
        return false;
    w.nStartColumn = w.nColumn = w.nPrevColumn = start % static_cast<int32_t>(m_dwNumColumns);
    w.nStartRow = w.nRow = w.nPrevRow = start / static_cast<int32_t>(m_dwNumColumns);
    w.nStartEdge = w.nEdge = w.nPrevEdge = kPipeUp;
    // This first step marks the start edge as walked, and the previous position stays on the
    // start.
    WalkStep(w, w.nStartColumn, w.nStartRow, kPipeUp);

    // A place to try next: an offset from the current cell and an edge of that cell.
    struct Candidate {
        int dx, dy, edge;
    };
    // Per current edge: three candidates at the end point reached first
    // going clockwise round the cell, then three at the other end point.
    static constexpr Candidate kNext[kPipeEdgeCount][6] = {
        /* left */ {{0, 0, kPipeUp}, {-1, 0, kPipeUp}, {0, -1, kPipeLeft}, {0, 0, kPipeDown}, {0, 1, kPipeLeft},
                    {-1, 0, kPipeDown}},
        /* up */ {{0, 0, kPipeRight}, {1, 0, kPipeUp}, {0, -1, kPipeRight}, {0, 0, kPipeLeft}, {0, -1, kPipeLeft},
                  {-1, 0, kPipeUp}},
        /* right */ {{0, 0, kPipeDown}, {1, 0, kPipeDown}, {0, 1, kPipeRight}, {0, 0, kPipeUp}, {1, 0, kPipeUp},
                     {0, -1, kPipeRight}},
        /* down */ {{0, 0, kPipeLeft}, {-1, 0, kPipeDown}, {0, 1, kPipeLeft}, {0, 0, kPipeRight}, {0, 1, kPipeRight},
                    {1, 0, kPipeDown}},
    };
    // Passes are capped at four per cell, for example 36 on a 3 x 3 board, so the loop ends even
    // if the walk never closes.
    const int64_t passes = 4 * static_cast<int64_t>(m_dwNumRows) * m_dwNumColumns;
    for (int64_t pass = 0; pass < passes && !w.blClosed; ++pass) {
        // The current place is read once per pass, because failed WalkStep calls move w.nColumn
        // and w.nRow.
        const int32_t c = w.nColumn, r = w.nRow, e = w.nEdge;
        bool stepped = false;
        for (const Candidate& k : kNext[e]) {
            if (WalkStep(w, c + k.dx, r + k.dy, k.edge)) {
                stepped = true;
                break;
            }
        }
        // A dead end, where no candidate at either end point gives a step, is not a loop.
        if (!stepped)
            return false;
    }
    // Running out of passes without returning to the start means the board is not solved.
    if (!w.blClosed)
        return false;
    // Any pipe left unwalked lies outside the closed walk, so the board is not solved.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        const Cell* c = m_arrPuzzle.GetAt(i);
        for (int e = 0; e < kPipeEdgeCount; ++e)
            if (c->m_blLink[e] && !c->m_blWalked[e])
                return false;
    }
    return true;
}

// Plays the effect sound, puts the solution in play and signals solved, even when the board was
// already solved.
void CGGameNumberPipesLevelObject::SkipGame()
{
    m_sndEffect.Play();
    // Copies: a click after the skip must not edit the stored solution.
    m_arrPuzzle = m_arrTrueState;
    m_blSolved = true;
    SignalSolved();
}

// Only while not solved: clears every pipe and count. Numbers, centres and walk marks stay.
void CGGameNumberPipesLevelObject::ResetGame()
{
    if (m_blSolved)
        return;
    m_sndReset.Play();
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        Cell* c = m_arrPuzzle.GetAt(i);
        for (bool& l : c->m_blLink)
            l = false;
        c->m_nLinkCount = 0;
    }
}

void CGGameNumberPipesLevelObject::SaveTrueState() { m_arrTrueState = m_arrPuzzle; }

// The picture index is a role such as kPicPipeH, and the point is relative to the puzzle origin. A
// missing entry draws nothing.
void CGGameNumberPipesLevelObject::DrawPicture(CQXRenderer* renderer, int picture, const CGVector3& at, float alpha)
{
    const CGEnvGeometry* e = m_arrPipesGeometry.GetAt(picture);
    if (e)
        DrawGeometryAt(renderer, e->GetGeometry(), at, alpha);
}

bool CGGameNumberPipesLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The scope is given the puzzle origin, which cell centres and edge midpoints are relative to.
    const CGMiniGameDrawScope frame(renderer, this, {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z});
    const float alpha = GetWorldAlpha();
    const Cell* over = m_nOverCell >= 0 ? m_arrPuzzle.GetAt(m_nOverCell) : nullptr;
    const bool overEdge = over && m_nOverEdge >= 0 && m_nOverEdge < kPipeEdgeCount;
    // Up and down edges run across the board, so they take the horizontal pictures. Left and right
    // edges take the vertical ones.
    const bool horizontal = m_nOverEdge == kPipeUp || m_nOverEdge == kPipeDown;
    // The add preview is drawn first, under the pipes. The remove picture is drawn after them, on
    // top.
    if (overEdge && !over->m_blLink[m_nOverEdge])
        DrawPicture(renderer, horizontal ? kPicPreviewH : kPicPreviewV, m_vOverPos, alpha);
    const auto columns = static_cast<int32_t>(m_dwNumColumns);
    // With zero columns the cell loops are skipped, because column and row below divide by the
    // column count.
    for (int32_t i = 0; columns > 0 && i < m_arrPuzzle.GetCount(); ++i) {
        const Cell* c = m_arrPuzzle.GetAt(i);
        // Only numbered cells get a back picture and text. The text needs both the back geometry
        // and a font.
        if (c->m_nCellMetric >= 0) {
            const bool right = c->m_nLinkCount == c->m_nCellMetric;
            const int picture = right ? kPicNumberRight : kPicNumberWrong;
            const CGEnvGeometry* back = m_arrPipesGeometry.GetAt(picture);
            if (back && back->GetGeometry()) {
                DrawPicture(renderer, picture, c->m_vPos, alpha);
                if (m_pFont) {
                    char text[16];
                    // The number is formatted as ASCII and widened char by char into a zero-ended
                    // UTF-16 buffer. Copying at most 15 characters leaves room for the terminator.
                    std::snprintf(text, sizeof text, "%d", c->m_nCellMetric);
                    char16_t wide[16] = {};
                    for (int k = 0; k < 15 && text[k]; ++k)
                        wide[k] = static_cast<char16_t>(text[k]);
                    // The text is drawn at the origin of a transform moved to the cell's centre.
                    // The push and pop restore the world transform for the pictures that follow.
                    CGMatrix m;
                    m.SetTranslationVec(c->m_vPos);
                    renderer->PushTransform();
                    renderer->MultWorldTransform(m);
                    renderer->ApplyTransforms();
                    m_pFont->DrawText(renderer, wide, -1, 0.0f, 0.0f, 0.0f,
                                      ScaleColorAlpha(right ? m_dwFontColorCorrect : m_dwFontColorIncorrect, alpha),
                                      m_dwFontTextParams);
                    renderer->PopTransform();
                    renderer->ApplyTransforms();
                }
            }
        }
        const int32_t column = i % columns, row = i / columns;
        // Each shared edge is drawn once. Every cell draws its right and down pipes, and only the
        // first column and first row add their left and up pipes, which no neighbour draws.
        if (c->m_blLink[kPipeRight])
            DrawPicture(renderer, kPicPipeV, EdgeMidpoint(c, kPipeRight), alpha);
        if (c->m_blLink[kPipeLeft] && column == 0)
            DrawPicture(renderer, kPicPipeV, EdgeMidpoint(c, kPipeLeft), alpha);
        if (c->m_blLink[kPipeDown])
            DrawPicture(renderer, kPicPipeH, EdgeMidpoint(c, kPipeDown), alpha);
        if (c->m_blLink[kPipeUp] && row == 0)
            DrawPicture(renderer, kPicPipeH, EdgeMidpoint(c, kPipeUp), alpha);
    }
    if (overEdge && over->m_blLink[m_nOverEdge])
        DrawPicture(renderer, horizontal ? kPicRemoveH : kPicRemoveV, m_vOverPos, alpha);
    // Half the pitch, so the corners below are the corners of each cell's pitch square, where
    // edges meet.
    const float hx = m_fCellSizeX * 0.5f + m_fMarginH, hy = m_fCellSizeY * 0.5f + m_fMarginV;
    for (int32_t i = 0; columns > 0 && i < m_arrPuzzle.GetCount(); ++i) {
        const Cell* c = m_arrPuzzle.GetAt(i);
        const int32_t column = i % columns, row = i / columns;
        auto corner = [&](float sx, float sy) { return CGVector3{c->m_vPos.x + sx * hx, c->m_vPos.y + sy * hy, c->m_vPos.z}; };
        // A horizontal joint goes where a pipe runs straight through a corner: two cells side by
        // side that both have a pipe below, or both have one above along the top row.
        if (const Cell* right = CellAt(column + 1, row)) {
            if (c->m_blLink[kPipeDown] && right->m_blLink[kPipeDown])
                DrawPicture(renderer, kPicJointH, corner(1, 1), alpha);
            if (row == 0 && c->m_blLink[kPipeUp] && right->m_blLink[kPipeUp])
                DrawPicture(renderer, kPicJointH, corner(1, -1), alpha);
        }
        // The vertical counterpart: two cells one above the other that both have a right pipe, or
        // both have a left pipe in the first column.
        if (const Cell* below = CellAt(column, row + 1)) {
            if (c->m_blLink[kPipeRight] && below->m_blLink[kPipeRight])
                DrawPicture(renderer, kPicJointV, corner(1, 1), alpha);
            if (column == 0 && c->m_blLink[kPipeLeft] && below->m_blLink[kPipeLeft])
                DrawPicture(renderer, kPicJointV, corner(-1, 1), alpha);
        }
        // A cell with two pipes meeting at one of its corners gets a bend picture there.
        if (c->m_blLink[kPipeLeft] && c->m_blLink[kPipeUp])
            DrawPicture(renderer, kPicCornerLeftUp, corner(-1, -1), alpha);
        if (c->m_blLink[kPipeRight] && c->m_blLink[kPipeUp])
            DrawPicture(renderer, kPicCornerRightUp, corner(1, -1), alpha);
        if (c->m_blLink[kPipeLeft] && c->m_blLink[kPipeDown])
            DrawPicture(renderer, kPicCornerLeftDown, corner(-1, 1), alpha);
        if (c->m_blLink[kPipeRight] && c->m_blLink[kPipeDown])
            DrawPicture(renderer, kPicCornerRightDown, corner(1, 1), alpha);
    }
    DrawEnvGeometries(renderer, m_arrEnvGeometry, alpha);
    DrawBoardOutlineIfShown(renderer, m_blDrawRect, m_rcGame, alpha);
    return false;
}

bool CGGameNumberPipesLevelObject::Serialize(CGRecord& r)
{
    // Nothing else is read or written when the head fails.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    SerializeFrame(r);
    r.Bool32(m_blDrawRect);
    GridCounts(r, m_dwNumColumns, m_dwNumRows);
    r.Float(m_fMarginH);
    r.Float(m_fMarginV);
    // A particle system that has just been read, so that the pointer differs from before, is
    // reset.
    const CParticleSystem* before = m_pPSEffect;
    if (r.Ok() && SerializePresentParticleSystem(r, m_pPSEffect) && r.IsReading() && m_pPSEffect != before)
        m_pPSEffect->Reset();
    r.String(m_strSndFilename);
    r.String(m_strSndResetFilename);
    r.String(m_strFontName);
    r.UInt32(m_dwFontColorCorrect);
    r.UInt32(m_dwFontColorIncorrect);
    r.UInt32(m_dwFontTextParams);
    if (r.Ok())
        SerializeEnvGeometryList(r, m_arrPipesGeometry);
    if (r.Ok())
        SerializeEnvGeometryList(r, m_arrEnvGeometry);
    // The cells in play and the solution are stored with the same fixed record size.
    if (r.Ok())
        SerializeElementList(r, m_arrPuzzle, Cell::kRecordBytes);
    if (r.Ok())
        SerializeElementList(r, m_arrTrueState, Cell::kRecordBytes);
    // After a good read: nothing is offered, sounds and font are reloaded, and the cell sizes,
    // which the record does not hold, are recomputed along with the centres.
    if (r.IsReading() && r.Ok()) {
        m_nOverCell = -1;
        LoadSounds();
        LoadFont();
        LayoutCells();
    }
    return r.Ok();
}

} // namespace QX20
