/*
 * Keeps every cell's state in m_cells: the mouse handlers change its current list, and ResetGame
 * brings back its start list. The path is a list of grid points, kept beside the stored solution
 * path. A move marks the pointed cell as over only when a click there would advance the path. A
 * click starts the path, runs it from its end in one straight direction, or is refused with the
 * other sound, and every outcome ends in the solved test. Draw turns cell states into pictures and
 * the path into textured lines, and Serialize keeps a fixed field order.
 */
#include "puzzles/logic/fill_rect.h"

#include "core/math.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/cell_puzzle.h"
#include "puzzles/kit/record_blocks.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using F = CGGameFillRectLevelObject;

// One setter serves both count fields: the member pointer picks which count the new value
// replaces, and the other is passed on unchanged. Setting rows to 8 on a 6 x 6 board calls
// SetSize(8, 6). A refused size keeps the old counts and returns false to the editor; an accepted
// one rebuilds every cell as free.
template <int32_t F::*Count>
bool SetCount(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* f = static_cast<F*>(self);
    return Count == &F::m_nRows ? f->SetSize(in.m_nValue, f->m_nCols) : f->SetSize(f->m_nRows, in.m_nValue);
}

// A path: an int32 count (8 bytes a point), then each point's row and column.
bool PathPoints(CGRecord& r, std::vector<CGGridPoint>& path)
{
    // When writing, n is the path's length. When reading, Count replaces it with the stored count,
    // and the list is refilled with that many default points before the loop reads them. A record
    // that has already failed leaves the path untouched.
    int32_t n = static_cast<int32_t>(path.size());
    if (!r.Ok() || !r.Count(n, 8))
        return false;
    if (r.IsReading())
        path.assign(static_cast<size_t>(n), CGGridPoint{});
    for (CGGridPoint& p : path) {
        r.Int32(p.nRow);
        r.Int32(p.nCol);
    }
    return r.Ok();
}

} // namespace

// The two counts go through SetCount, so the cell lists follow the board size. A new file name
// reloads its texture or sounds, and the four buttons run the designer's save, reset and skip
// actions.
constinit const CEditParamDesc CGGameFillRectLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameFillRect Level Object"),
    EditParam<&F::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&F::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&F::m_nRows>(u"m_nRows", u"Rows Count").WithSet(&SetCount<&F::m_nRows>),
    EditParam<&F::m_nCols>(u"m_nCols", u"Columns Count").WithSet(&SetCount<&F::m_nCols>),
    EditParam<&F::m_vTileSize>(u"m_vTileSize", u"Tile size"),
    EditParam<&F::m_fPathLineWidth>(u"m_fPathLineWidth", u"Path Line Width"),
    EditParamFileName<&F::m_strTexPathLineFilename>(u"m_strTexPathLineFilename", u"Tex PathLine Filename",
                                                    &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&F::m_strTexPathLineFilename, &F::LoadPathLineTexture>),
    EditParamObject<&F::m_pGeomPathBall>(u"m_pGeomPathBall", u"Geometry Path Ball", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&F::m_pGeomCellOver>(u"m_pGeomCellOver", u"Geometry Cell Over", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&F::m_pGeomCellFill>(u"m_pGeomCellFill", u"Geometry Cell Fill", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&F::m_pGeomCellStatic>(u"m_pGeomCellStatic", u"Geometry Cell Static",
                                           CGExpSimpleGeometryR::kClassID),
    EditParamObject<&F::m_pGeomPathStart>(u"m_pGeomPathStart", u"Geometry Path Start", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&F::m_pGeomPathEnd>(u"m_pGeomPathEnd", u"Geometry Path End", CGExpSimpleGeometryR::kClassID),
    EditParamFileName<&F::m_strCantMoveSndEffectFilename>(u"m_strCantMoveSndEffectFilename", u"CantMove Snd Filename",
                                                          &kEditFilterSound)
        .WithSet(&SetMemberThen<&F::m_strCantMoveSndEffectFilename, &F::ReloadSounds>),
    EditParamFileName<&F::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&F::m_strSndMoveFilename, &F::ReloadSounds>),
    EditParam<&F::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamButton<&F::SaveTruePath>(u"m_btnSaveTrueState", u"Save TRUE PATH").WithGet(&GetEditorButton),
    EditParamButton<&F::SaveInitState>(u"m_btnSaveInitState", u"Save Init State").WithGet(&GetEditorButton),
    EditParamButton<&F::ResetGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&F::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameFillRect Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameFillRectLevelObject, &CGLevelObject::s_EditParams);

// Each picture slot, the path texture, the renderer and both sounds are registered with
// m_Resources. The default game rectangle is 480 by 480, centred on the position.
CGGameFillRectLevelObject::CGGameFillRectLevelObject() : CGMiniGameObject(u"fill_rect_", {}, kSkipResetCaselessRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameFillRect;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcGame.Set(-240.0f, -240.0f, 240.0f, 240.0f, 0.0f);
    for (CGExpSimpleGeometryR** slot : {&m_pGeomPathBall, &m_pGeomCellOver, &m_pGeomCellFill, &m_pGeomCellStatic,
                                        &m_pGeomPathStart, &m_pGeomPathEnd})
        m_Resources.AddGeometry(slot);
    m_Resources.AddTexture(&m_texPathLine);
    m_Resources.KeepRenderer(&m_pRenderer);
    m_Resources.AddSounds({&m_sndMove, &m_sndCantMove});
}

CGGameFillRectLevelObject::~CGGameFillRectLevelObject() { Clear(); }

void CGGameFillRectLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    // Unlike the constructor's value, this one leaves the solved bits out of the available flags.
    m_nAvailableFlags = kClearedAvailableFlags;
    for (CGExpSimpleGeometryR** slot : {&m_pGeomPathBall, &m_pGeomCellOver, &m_pGeomCellFill, &m_pGeomCellStatic,
                                        &m_pGeomPathStart, &m_pGeomPathEnd})
        AssignRef<CGExpSimpleGeometryR>(*slot, nullptr);
    m_texPathLine.Release();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_sndMove.Release();
    m_sndCantMove.Release();
    // An empty cell list makes CellCount zero, and Serialize tests for that to rebuild free cells
    // for the counts.
    m_cells = {};
    m_arrPath.clear();
    m_arrTruePath.clear();
}

CGBoardGrid CGGameFillRectLevelObject::Grid() const
{
    return CentredGrid(m_nRows, m_nCols, m_vTileSize, {m_vPos.x, m_vPos.y});
}

int32_t CGGameFillRectLevelObject::CellFromPoint(float x, float y) const
{
    // CellAt may name a cell past the end of the cell list, for example after Clear empties it
    // while the counts stay. Any such index comes back as -1.
    const int32_t cell = Grid().CellAt(x, y);
    return cell < CellCount() ? cell : -1;
}

int32_t CGGameFillRectLevelObject::Index(int32_t row, int32_t column) const
{
    // CellIndex takes the column count and column before the row count and row. A board size that
    // fails the check gives no index at all.
    if (!IsGridSizeAllowed(m_nCols, m_nRows))
        return -1;
    const int64_t i = CellIndex(m_nCols, m_nRows, column, row);
    return i >= 0 && i < CellCount() ? static_cast<int32_t>(i) : -1;
}

int32_t CGGameFillRectLevelObject::StateAt(int32_t row, int32_t column) const
{
    return m_cells.At(Index(row, column), -1);
}

bool CGGameFillRectLevelObject::SetState(int32_t row, int32_t column, int32_t state, int32_t start)
{
    // Both the current and the start state are written, so the new state survives ResetGame. A
    // place off the grid changes nothing and returns false.
    const int32_t i = Index(row, column);
    if (i < 0)
        return false;
    m_cells.arrNow[static_cast<size_t>(i)] = state;
    m_cells.arrStart[static_cast<size_t>(i)] = start;
    return true;
}

CGVector2 CGGameFillRectLevelObject::CellCentre(int32_t row, int32_t column) const
{
    return CentredCellCentre(row, column, m_nRows, m_nCols, m_vTileSize);
}

bool CGGameFillRectLevelObject::SetSize(int32_t rows, int32_t columns)
{
    if (!IsGridSizeAllowed(columns, rows))
        return false;
    m_nRows = rows;
    m_nCols = columns;
    ResizeCells();
    return true;
}

void CGGameFillRectLevelObject::ResizeCells()
{
    // A board size that fails the check leaves both lists empty instead of failing. The stored
    // solution is dropped either way, so it never outlives the size it was made for.
    const size_t n = IsGridSizeAllowed(m_nCols, m_nRows) ? static_cast<size_t>(m_nRows * m_nCols) : 0;
    m_cells.arrNow.assign(n, kFree);
    m_cells.arrStart.assign(n, kFree);
    m_cells.arrSolution.clear();
}

void CGGameFillRectLevelObject::ClearOver()
{
    for (int32_t& s : m_cells.arrNow)
        if (s == kOver)
            s = kFree;
}

bool CGGameFillRectLevelObject::OnMouseLeave(float, float, uint32_t)
{
    ClearOver();
    return true;
}

bool CGGameFillRectLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    ClearOver();
    // Nothing is marked once solved, off the cells, or in edit mode.
    if (m_blSolved)
        return true;
    const int32_t cell = CellFromPoint(x, y);
    if (cell < 0 || m_blEditMode)
        return true;
    int32_t& state = m_cells.arrNow[static_cast<size_t>(cell)];
    // With a path, the pointed cell is marked only where a click on it would move the path. That
    // needs the same row or column as the end, a cell other than the end, and a free first cell
    // one step from the end toward it. With the end at (2,2) and the pointer on (2,5), the step
    // cell is (2,3); if it is free, (2,5) is marked, whatever lies between.
    if (!m_arrPath.empty()) {
        const int32_t row = cell / m_nCols, column = cell % m_nCols;
        // Wide sums: a stored head may hold any int32.
        const int64_t hr = m_arrPath.back().nRow, hc = m_arrPath.back().nCol;
        int64_t sr = hr, sc = hc;
        if (row == hr) {
            if (column == hc)
                return true;
            sc = hc <= column ? hc + 1 : hc - 1;
        } else {
            if (column != hc)
                return true;
            sr = hr <= row ? hr + 1 : hr - 1;
        }
        // Comparing with kFree alone is enough, since ClearOver above left no cell over.
        if (sr < 0 || sc < 0 || sr >= m_nRows || sc >= m_nCols ||
            StateAt(static_cast<int32_t>(sr), static_cast<int32_t>(sc)) != kFree)
            return true;
    }
    // Filled and static cells are never marked; with no path yet, any free cell is.
    if (state == kFree)
        state = kOver;
    return true;
}

void CGGameFillRectLevelObject::Outcome(bool moved)
{
    if (moved)
        m_sndMove.Play();
    else
        m_sndCantMove.Play();
    CheckSolved();
}

bool CGGameFillRectLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    const int32_t cell = CellFromPoint(x, y);
    // A click when solved, or off the cells, only clears the hover.
    if (m_blSolved || cell < 0) {
        ClearOver();
        return true;
    }
    int32_t& state = m_cells.arrNow[static_cast<size_t>(cell)];
    if (m_blEditMode) {
        // Edit mode turns a free cell static; every other state, over and filled included, goes
        // back to free.
        state = state == kFree ? kStatic : kFree;
        return true;
    }
    if (state == kFilled || state == kStatic) {
        Outcome(false);
        return true;
    }
    const int32_t row = cell / m_nCols, column = cell % m_nCols;
    // The first click on a free or over cell starts the path there and fills that cell.
    if (m_arrPath.empty()) {
        state = kFilled;
        m_arrPath.push_back({row, column});
        Outcome(true);
        return true;
    }
    // Later clicks give only a direction from the path's end: along the row when on its row, along
    // the column when on its column. The end itself and cells off both lines are refused.
    const int64_t hr = m_arrPath.back().nRow, hc = m_arrPath.back().nCol;
    int64_t dr = 0, dc = 0;
    if (row == hr) {
        if (column == hc) {
            Outcome(false);
            return true;
        }
        dc = hc <= column ? 1 : -1;
    } else {
        if (column != hc) {
            Outcome(false);
            return true;
        }
        dr = hr <= row ? 1 : -1;
    }
    // The run fills free and over cells one by one from the end. It stops before the first cell
    // that is off the grid, outside the cell list, filled or static. With the end at (0,0) on a 6
    // x 6 board and a click on (0,3), the run reaches (0,5) when all are free, past the click.
    // With (0,2) static it stops at (0,1).
    int64_t r = hr, c = hc;
    for (;;) {
        const int64_t nr = r + dr, nc = c + dc;
        if (nr < 0 || nc < 0 || nr >= m_nRows || nc >= m_nCols)
            break;
        const int32_t i = Index(static_cast<int32_t>(nr), static_cast<int32_t>(nc));
        if (i < 0)
            break;
        int32_t& s = m_cells.arrNow[static_cast<size_t>(i)];
        if (s != kFree && s != kOver)
            break;
        s = kFilled;
        r = nr;
        c = nc;
    }
    // No step taken means the way was blocked at once: the click is refused and the path keeps its
    // length.
    if ((r == hr && c == hc) || r < 0 || c < 0) {
        Outcome(false);
        return true;
    }
    m_arrPath.push_back({static_cast<int32_t>(r), static_cast<int32_t>(c)});
    Outcome(true);
    return true;
}

void CGGameFillRectLevelObject::CheckSolved()
{
    // Once solved, this test returns at once, so it signals only once until ResetGame clears the
    // flag. Static and filled cells count as done; free and over cells do not.
    if (m_blSolved)
        return;
    for (int32_t s : m_cells.arrNow)
        if (s == kFree || s == kOver)
            return;
    m_blSolved = true;
    SignalSolved();
}

void CGGameFillRectLevelObject::ResetGame()
{
    m_blSolved = false;
    m_cells.Restore();
    m_arrPath.clear();
    ClearSolved();
}

void CGGameFillRectLevelObject::SkipGame()
{
    // Cells are filled whatever the stored path covers, since m_arrTruePath only decides what Draw
    // shows. SignalSolved runs even when the puzzle was already solved.
    for (int32_t& s : m_cells.arrNow)
        if (s == kFree || s == kOver)
            s = kFilled;
    m_arrPath = m_arrTruePath;
    m_blSolved = true;
    SignalSolved();
}

void CGGameFillRectLevelObject::LoadPathLineTexture()
{
    // Without a renderer the texture stays released until a later call finds one.
    m_texPathLine.Release();
    if (m_pRenderer)
        m_texPathLine.Load(m_pRenderer);
}

bool CGGameFillRectLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // CellCentre leaves m_vPos out; the scope here is built from it.
    const CGMiniGameDrawScope frame(renderer, this, m_vPos);
    const float alpha = GetWorldAlpha();
    for (int32_t r = 0; r < m_nRows; ++r)
        for (int32_t c = 0; c < m_nCols; ++c) {
            CGExpSimpleGeometryR* g = nullptr;
            switch (StateAt(r, c)) {
            case kOver: g = m_pGeomCellOver; break;
            case kStatic: g = m_pGeomCellStatic; break;
            case kFilled:
            case 4:
            case 5: g = m_pGeomCellFill; break;
            default: break;
            }
            const CGVector2 p = CellCentre(r, c);
            DrawGeometryAt(renderer, g, {p.x, p.y, 0.0f}, alpha);
        }
    renderer->ApplyTransforms();
    const uint32_t white = ScaleColorAlpha(0xFFFFFFFFu, alpha);
    // A path texture that is not loaded draws the lines with a null texture.
    qxplat::GfxTexture* line = m_texPathLine.Peek() ? m_texPathLine.Peek()->GetD3DTexture() : nullptr;
    auto centre = [this](const CGGridPoint& p) {
        const CGVector2 c = CellCentre(p.nRow, p.nCol);
        return CGVector3{c.x, c.y, 0.0f};
    };
    // One line is drawn per pair of neighbouring points and one ball per inner point, with the
    // start and end pictures on the first and last points. A path of 3 points draws 2 lines and 1
    // ball; a one-point path draws the start and end on the same cell.
    for (size_t i = 1; i < m_arrPath.size(); ++i)
        renderer->DrawTexturedLine(line, centre(m_arrPath[i - 1]), centre(m_arrPath[i]), white, m_fPathLineWidth, 1.0f);
    for (size_t i = 1; i + 1 < m_arrPath.size(); ++i)
        DrawGeometryAt(renderer, m_pGeomPathBall, centre(m_arrPath[i]), alpha);
    if (!m_arrPath.empty()) {
        DrawGeometryAt(renderer, m_pGeomPathStart, centre(m_arrPath.front()), alpha);
        DrawGeometryAt(renderer, m_pGeomPathEnd, centre(m_arrPath.back()), alpha);
    }
    return true;
}

bool CGGameFillRectLevelObject::Serialize(CGRecord& r)
{
    // The board size is checked before any cell is touched, and each picture slot is read only
    // while the record holds.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    r.String(m_strSndMoveFilename);
    r.String(m_strCantMoveSndEffectFilename);
    r.String(m_strTexPathLineFilename);
    SerializeFrame(r);
    if (!SerializeBoardSize(r, m_nRows, m_nCols))
        return false;
    r.Float(m_vTileSize.x);
    r.Float(m_vTileSize.y);
    r.Bool8(m_blSolved);
    r.Float(m_fPathLineWidth);
    for (CGExpSimpleGeometryR** slot : {&m_pGeomPathBall, &m_pGeomCellOver, &m_pGeomCellFill, &m_pGeomCellStatic,
                                        &m_pGeomPathStart, &m_pGeomPathEnd})
        if (r.Ok())
            SerializeGeometrySlot(r, *slot);
    if (!SerializeCellPairs(r, m_cells, &CGArrangement<int32_t>::arrStart))
        return false;
    PathPoints(r, m_arrPath);
    PathPoints(r, m_arrTruePath);
    // After a good read the sounds load, and the texture loads only when the record asks for it
    // now. A record without cells gets free ones for its counts.
    if (r.IsReading() && r.Ok()) {
        LoadSounds();
        if (r.LoadNow())
            LoadPathLineTexture();
        if (CellCount() == 0)
            ResizeCells();
    }
    return r.Ok();
}

} // namespace QX20
