/*
 * Implements the black-and-white matrix: editor parameters, input, counting, the solved check,
 * drawing and the record. A click is mapped through Grid and CellFromPoint to a cell, EntryIndex
 * turns it into a slot of m_cells, and the cell's current value is toggled. Outside edit mode,
 * CheckSolved then runs UpdateCounts, which writes each line's black-cell count into that line's
 * count entry. It compares those counts with the stored true counts. SaveTrueState stores the
 * designer's counts as the truth, and Draw reads the same entries for cells, markers and clues.
 */
#include "puzzles/logic/jpn_matrix_bw.h"

#include <cmath>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/text_object_common.h"
#include "puzzles/kit/cell_puzzle.h"
#include "puzzles/kit/record_blocks.h"
#include "render/exp_geometry_r.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using M = CGGameJpnMtrxBWLevelObject;

enum : int32_t { kActionSaveTrueState = kMiniGameOwnAction };

// A count from the editor: negative counts and boards beyond what a record
// may hold are refused.
template <int32_t M::*Count>
bool SetCount(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* m = static_cast<M*>(self);
    // The member pointer picks which dimension the editor's value replaces; the other keeps its
    // current value. A refused size leaves both unchanged, and SetSize's result is returned.
    return Count == &M::m_nRows ? m->SetSize(in.m_nValue, m->m_nCols) : m->SetSize(m->m_nRows, in.m_nValue);
}

} // namespace

// Rows and columns go through SetCount, so the entries are rebuilt along with the size. The three
// buttons call SaveTrueState, ResetGame and SkipGame.
constinit const CEditParamDesc CGGameJpnMtrxBWLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Game Japan Matrix BW"),
    EditParam<&M::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&M::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&M::m_nRows>(u"m_nRows", u"Rows Count").WithSet(&SetCount<&M::m_nRows>),
    EditParam<&M::m_nCols>(u"m_nCols", u"Columns Count").WithSet(&SetCount<&M::m_nCols>),
    EditParam<&M::m_vTileSize>(u"m_vTileSize", u"Tile size"),
    EditParamObject<&M::m_pGeomCell>(u"m_pGeomCell", u"Geometry Cell", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&M::m_pGeomCellOver>(u"m_pGeomCellOver", u"Geometry Cell Over", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&M::m_pGeomCellFull>(u"m_pGeomCellFull", u"Geometry FullCell", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&M::m_pGeomCellFullOver>(u"m_pGeomCellFullOver", u"Geometry FullCell Over",
                                             CGExpSimpleGeometryR::kClassID),
    EditParamObject<&M::m_pGeomMarkerTrue>(u"m_pGeomMarkerTrue", u"Geometry Marker True",
                                           CGExpSimpleGeometryR::kClassID),
    EditParamObject<&M::m_pGeomMarkerFalse>(u"m_pGeomMarkerFalse", u"Geometry Marker False",
                                            CGExpSimpleGeometryR::kClassID),
    EditParamFileName<&M::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&M::m_strSndMoveFilename, &M::ReloadSounds>),
    EditParam<&M::m_strFontName>(u"m_strFontName", u"Font Name").WithSet(&SetMemberThen<&M::m_strFontName, &M::LoadFont>),
    EditParamColorWord<&M::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamFlags<&M::m_dwFontTextParams>(u"m_dwFontTextParams", u"Text anchors", &kTextFlagsTable),
    EditParam<&M::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamButton<&M::SaveTrueState>(u"m_btnSaveTrueState", u"Save True state").WithGet(&GetEditorButton),
    EditParamButton<&M::ResetGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&M::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Game Japan Matrix BW"),
};
QX_DEFINE_EDIT_PARAMS(CGGameJpnMtrxBWLevelObject, &CGLevelObject::s_EditParams);

CGGameJpnMtrxBWLevelObject::CGGameJpnMtrxBWLevelObject()
    : CGMiniGameObject(u"mg_jpn_mtrx_bw_", {}, kSkipResetCaselessRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameJpnMtrxBW;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // The default frame is 600 x 600, centred on the origin.
    m_rcGame.Set(-300.0f, -300.0f, 300.0f, 300.0f, 0.0f);
    // The same six slots are released in Clear and written in this order by Serialize, where the
    // order is the record's layout.
    for (CGExpSimpleGeometryR** slot : {&m_pGeomCellOver, &m_pGeomCell, &m_pGeomCellFullOver, &m_pGeomCellFull,
                                        &m_pGeomMarkerTrue, &m_pGeomMarkerFalse})
        m_Resources.AddGeometry(slot);
    m_Resources.AddSound(&m_snd);
}

// Clear drops the counted pictures and font, so destruction releases them.
CGGameJpnMtrxBWLevelObject::~CGGameJpnMtrxBWLevelObject() { Clear(); }

void CGGameJpnMtrxBWLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    // The solved bits are no longer offered after clearing.
    m_nAvailableFlags = kClearedAvailableFlags;
    for (CGExpSimpleGeometryR** slot : {&m_pGeomCellOver, &m_pGeomCell, &m_pGeomCellFullOver, &m_pGeomCellFull,
                                        &m_pGeomMarkerTrue, &m_pGeomMarkerFalse})
        AssignRef<CGExpSimpleGeometryR>(*slot, nullptr);
    m_snd.Release();
    AssignRef<CGImgFontR>(m_pFont, nullptr);
    // Empty entries make EntryCount 0, so every EntryIndex lookup fails until ResizeCells or a
    // record refills them.
    m_cells = {};
    ClearOver();
}

void CGGameJpnMtrxBWLevelObject::OnGameAction(int32_t action)
{
    // The reset command is ignored while solved; the level's reset is not.
    if (action != kMiniGameReset || !m_blSolved)
        CGMiniGameObject::OnGameAction(action);
}

CGBoardGrid CGGameJpnMtrxBWLevelObject::Grid() const
{
    return CentredGrid(m_nRows, m_nCols, m_vTileSize, {m_vPos.x, m_vPos.y});
}

bool CGGameJpnMtrxBWLevelObject::CellFromPoint(float x, float y, int32_t& row, int32_t& column) const
{
    const CGBoardGrid grid = Grid();
    // A negative cell means the point is off the cells. Row and column are still written from it,
    // so callers must check the result.
    const int32_t cell = grid.CellAt(x, y);
    row = grid.Row(cell);
    column = grid.Column(cell);
    return cell >= 0;
}

int32_t CGGameJpnMtrxBWLevelObject::EntryIndex(int32_t row, int32_t column) const
{
    // The entries: the cells and a row and a column of hints past them.
    if (!IsGridSizeAllowed(m_nCols, m_nRows))
        return -1;
    // The stride is columns + 1. On a 10 x 10 board, row 2's count (column 10) is 2 x 11 + 10 =
    // 32, and column 3's count (row 10) is 10 x 11 + 3 = 113. The 64-bit arithmetic keeps the
    // product from overflowing.
    const int64_t i = CellIndex(int64_t{m_nCols} + 1, int64_t{m_nRows} + 1, column, row);
    // Checking against EntryCount also protects lookups when the arrays are shorter than the size
    // implies, for example after Clear.
    return i >= 0 && i < EntryCount() ? static_cast<int32_t>(i) : -1;
}

bool CGGameJpnMtrxBWLevelObject::GetEntry(int32_t row, int32_t column, int32_t& now, int32_t& truth) const
{
    const int32_t i = EntryIndex(row, column);
    if (i < 0)
        return false;
    now = m_cells.arrNow[static_cast<size_t>(i)];
    truth = m_cells.arrSolution[static_cast<size_t>(i)];
    return true;
}

bool CGGameJpnMtrxBWLevelObject::SetEntry(int32_t row, int32_t column, int32_t now, int32_t truth)
{
    const int32_t i = EntryIndex(row, column);
    if (i < 0)
        return false;
    m_cells.arrNow[static_cast<size_t>(i)] = now;
    m_cells.arrSolution[static_cast<size_t>(i)] = truth;
    return true;
}

CGVector2 CGGameJpnMtrxBWLevelObject::PlaceCentre(int32_t row, int32_t column) const
{
    // Rows and columns of -1 or at the end are accepted, which places the clues and markers
    // outside the cells.
    return CentredCellCentre(row, column, m_nRows, m_nCols, m_vTileSize);
}

bool CGGameJpnMtrxBWLevelObject::SetSize(int32_t rows, int32_t columns)
{
    // The size is checked before either member changes, so a refusal leaves the board as it was.
    if (!IsGridSizeAllowed(columns, rows))
        return false;
    m_nRows = rows;
    m_nCols = columns;
    ResizeCells();
    return true;
}

void CGGameJpnMtrxBWLevelObject::ResizeCells()
{
    // The bound keeps (rows + 1) x (columns + 1) within an int32.
    const size_t n = IsGridSizeAllowed(m_nCols, m_nRows)
                         ? static_cast<size_t>(m_nRows + 1) * static_cast<size_t>(m_nCols + 1)
                         : 0;
    // Both current and true values are zeroed, so the stored pattern and clues are lost on any
    // resize.
    m_cells.arrNow.assign(n, 0);
    m_cells.arrSolution.assign(n, 0);
    m_cells.arrStart.clear();
    ClearOver();
}

bool CGGameJpnMtrxBWLevelObject::OnMouseLeave(float, float, uint32_t)
{
    ClearOver();
    return true;
}

bool CGGameJpnMtrxBWLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // The hover is cleared on every move and set again only on a cell of an unsolved board, so a
    // solved board shows no hover.
    ClearOver();
    int32_t row = -1, column = -1;
    if (!m_blSolved && CellFromPoint(x, y, row, column)) {
        m_nOverRow = row;
        m_nOverCol = column;
    }
    return true;
}

bool CGGameJpnMtrxBWLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    ClearOver();
    int32_t row = -1, column = -1;
    // CellFromPoint covers only the cells, so a click can never toggle a count entry.
    if (m_blSolved || !CellFromPoint(x, y, row, column))
        return true;
    m_nOverRow = row;
    m_nOverCol = column;
    const int32_t i = EntryIndex(row, column);
    if (i < 0)
        return true;
    int32_t& value = m_cells.arrNow[static_cast<size_t>(i)];
    // Any nonzero value toggles to 0.
    value = value == 0 ? 1 : 0;
    // In edit mode the designer's clicks neither play the sound nor recount or solve. The markers
    // therefore stay stale until Save True state runs UpdateCounts.
    if (m_blEditMode)
        return true;
    m_snd.Play();
    CheckSolved();
    return true;
}

void CGGameJpnMtrxBWLevelObject::LoadFont() { UpdateObjectFont(this, m_pFont, m_strFontName); }

void CGGameJpnMtrxBWLevelObject::UpdateCounts()
{
    int32_t now = 0, truth = 0;
    for (int32_t r = 0; r < m_nRows; ++r) {
        int32_t black = 0;
        for (int32_t c = 0; c < m_nCols; ++c)
            black += GetEntry(r, c, now, truth) && now != 0 ? 1 : 0;
        const int32_t i = EntryIndex(r, m_nCols);
        if (i >= 0)
            m_cells.arrNow[static_cast<size_t>(i)] = black;
    }
    for (int32_t c = 0; c < m_nCols; ++c) {
        int32_t black = 0;
        for (int32_t r = 0; r < m_nRows; ++r)
            black += GetEntry(r, c, now, truth) && now != 0 ? 1 : 0;
        // Column counts go to row m_nRows; the corner entry is never written.
        const int32_t i = EntryIndex(m_nRows, c);
        if (i >= 0)
            m_cells.arrNow[static_cast<size_t>(i)] = black;
    }
}

void CGGameJpnMtrxBWLevelObject::CheckSolved()
{
    // A solved board is not even recounted, so its counts freeze.
    if (m_blSolved)
        return;
    UpdateCounts();
    int32_t now = 0, truth = 0;
    // Only the count entries are compared, never the cells, so any pattern whose line counts match
    // the truth solves the board.
    for (int32_t c = 0; c < m_nCols; ++c)
        if (GetEntry(m_nRows, c, now, truth) && now != truth)
            return;
    for (int32_t r = 0; r < m_nRows; ++r)
        if (GetEntry(r, m_nCols, now, truth) && now != truth)
            return;
    m_blSolved = true;
    SignalSolved();
}

void CGGameJpnMtrxBWLevelObject::SaveTrueState()
{
    // Counting first makes the stored truth include each line's clue, not just the pattern.
    UpdateCounts();
    m_cells.SaveSolution();
}

void CGGameJpnMtrxBWLevelObject::ResetGame()
{
    m_blSolved = false;
    // The counts are zeroed too, so the markers compare 0 with each clue until the next recount.
    m_cells.arrNow.assign(m_cells.arrNow.size(), 0);
    ClearSolved();
}

void CGGameJpnMtrxBWLevelObject::SkipGame()
{
    // A solved board is left as it is, and the signal is not sent twice.
    if (m_blSolved)
        return;
    m_cells.ShowSolution();
    m_blSolved = true;
    SignalSolved();
}

void CGGameJpnMtrxBWLevelObject::DrawLineEnds(CQXRenderer* renderer, float alpha, int32_t markerRow,
                                              int32_t markerCol, int32_t clueRow, int32_t clueCol,
                                              int32_t entryRow, int32_t entryCol)
{
    int32_t now = 0, truth = 0;
    if (!GetEntry(entryRow, entryCol, now, truth))
        return;
    const CGVector2 marker = PlaceCentre(markerRow, markerCol);
    // The marker reflects the current count against the true count; the clue text shows the true
    // count.
    DrawGeometryAt(renderer, now == truth ? m_pGeomMarkerTrue : m_pGeomMarkerFalse, {marker.x, marker.y, 0.0f},
                   alpha);
    if (!m_pFont)
        return;
    CGString text;
    text.AppendInt(truth);
    const CGVector2 clue = PlaceCentre(clueRow, clueCol);
    CGMatrix t;
    t.SetTranslation(clue.x, clue.y, 0.0f);
    renderer->PushTransform();
    renderer->MultWorldTransform(t);
    renderer->ApplyTransforms();
    // The font colour's alpha is scaled by the world alpha. For example, 0xFF at alpha 0.5 gives
    // 255 x 0.5 = 127.5, which truncates to 127; the colour's RGB is kept.
    const auto a = static_cast<uint32_t>(static_cast<float>(m_dwFontColor >> 24) / 255.0f * alpha * 255.0f);
    m_pFont->DrawText(renderer, text.c_str(), -1, 0.0f, 0.0f, 0.0f, (a << 24) | (m_dwFontColor & 0x00FFFFFFu),
                      m_dwFontTextParams);
    // Transforms are applied again after the pop, so later drawing uses the restored transform.
    renderer->PopTransform();
    renderer->ApplyTransforms();
}

bool CGGameJpnMtrxBWLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // A record is read before its frame joins a level, where fonts are found.
    if (!m_pFont && m_strFontName.HasText())
        LoadFont();
    const CGMiniGameDrawScope frame(renderer, this, m_vPos);
    const float alpha = GetWorldAlpha();
    int32_t now = 0, truth = 0;
    for (int32_t r = 0; r < m_nRows; ++r)
        for (int32_t c = 0; c < m_nCols; ++c) {
            if (!GetEntry(r, c, now, truth))
                continue;
            const bool over = r == m_nOverRow && c == m_nOverCol;
            // The full pictures are used for black cells and the plain ones for white; the over
            // variant applies to the hovered cell only.
            CGExpSimpleGeometryR* g = now != 0 ? (over ? m_pGeomCellFullOver : m_pGeomCellFull)
                                               : (over ? m_pGeomCellOver : m_pGeomCell);
            const CGVector2 p = PlaceCentre(r, c);
            DrawGeometryAt(renderer, g, {p.x, p.y, 0.0f}, alpha);
        }
    for (int32_t c = 0; c < m_nCols; ++c)
        DrawLineEnds(renderer, alpha, m_nRows, c, -1, c, m_nRows, c);
    for (int32_t r = 0; r < m_nRows; ++r)
        DrawLineEnds(renderer, alpha, r, m_nCols, r, -1, r, m_nCols);
    return true;
}

bool CGGameJpnMtrxBWLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    r.String(m_strSndMoveFilename);
    SerializeFrame(r);
    // A board size the record cannot hold stops reading here.
    if (!SerializeBoardSize(r, m_nRows, m_nCols))
        return false;
    r.Float(m_vTileSize.x);
    r.Float(m_vTileSize.y);
    r.Bool8(m_blSolved);
    r.String(m_strFontName);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontTextParams);
    for (CGExpSimpleGeometryR** slot : {&m_pGeomCellOver, &m_pGeomCell, &m_pGeomCellFullOver, &m_pGeomCellFull,
                                        &m_pGeomMarkerTrue, &m_pGeomMarkerFalse})
        if (r.Ok())
            SerializeGeometrySlot(r, *slot);
    if (!SerializeCellPairs(r, m_cells, &CGArrangement<int32_t>::arrSolution))
        return false;
    if (r.IsReading() && r.Ok()) {
        ClearOver();
        LoadSounds();
        // A record without entries gets zeroed ones for its size, so lookups work again.
        if (EntryCount() == 0)
            ResizeCells();
        LoadFont();
    }
    return r.Ok();
}

} // namespace QX20
