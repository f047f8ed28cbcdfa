/*
 * Runs a scrolling catalogue hunt: a grid of m_nRealRows x m_nRealCols tiles is seen through a
 * window of m_nShowRows x m_nShowCols starting at m_nFirstRow and m_nFirstCol, and the player
 * clicks tiles looking for the ones listed in m_arrRightTiles. The first click on a cell marks it
 * right or wrong in m_arrCellStates and plays a sound; a right find counts m_nRemaining down and
 * may set a report variable, and the solved signal comes when the count reaches zero. ScrollLeft
 * and ScrollRight move only the first column, reached through the words "left" and "right",
 * OnGameAction and the editor's buttons. ResetGame rebuilds the states from the catalogue size,
 * and every accepted size change from the editor calls it.
 */
#include "puzzles/memory/catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/edit_params.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/report_variable.h"
#include "puzzles/kit/board_grid.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using C = CGCatalogLevelObject;
using R = CGCatalogLevelObject::CGRightTile;

enum : int32_t { kScrollLeft = kMiniGameOwnAction, kScrollRight };

// A command string that never held text scrolls left, as the first word.
constexpr CGMiniGameWord kCatalogWords[] = {{u"left", kScrollLeft, false}, {u"right", kScrollRight, false}};
constexpr CGMiniGameEventRules kCatalogRules = [] {
    // Starts from the rules for the two words, then turns off blSkipOnCommand and
    // blMarkUnknownWords and passes every event and every command on to the base.
    CGMiniGameEventRules rules = MiniGameRules(kCatalogWords);
    rules.blSkipOnCommand = false;
    rules.blCommandsToBase = true;
    rules.blMarkUnknownWords = false;
    rules.blEveryEventToBase = true;
    return rules;
}();

// A catalogue size from the editor within what a record may hold, then a new search.
template <int32_t C::*M>
bool SetCatalogSize(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* c = static_cast<C*>(self);
    // The pair is checked together with only the edited count replaced, e.g. 40 columns on a
    // 50-row catalogue is tried as 40 x 50; a refused pair leaves both counts and the states
    // untouched.
    const int32_t cols = M == &C::m_nRealCols ? in.m_nValue : c->m_nRealCols;
    const int32_t rows = M == &C::m_nRealRows ? in.m_nValue : c->m_nRealRows;
    if (!IsGridSizeAllowed(cols, rows))
        return false;
    c->*M = in.m_nValue;
    // An accepted size resets the states, so after this edit m_arrCellStates holds rows x columns
    // cells.
    c->ResetGame();
    return true;
}

// The whole part of value / size as a cell number, or -1 when the point lies
// before the first cell or the division gives no number a cell can have.
int64_t CellNumber(float value, float size)
{
    // A zero size gives infinity or NaN and a negative point a negative quotient; these and
    // quotients past the int32 range give -1, while e.g. 70 / 32 = 2.19 gives cell 2.
    const float q = value / size;
    if (!std::isfinite(q) || q < 0.0f || q >= 2147483648.0f)
        return -1;
    return static_cast<int64_t>(q);
}

} // namespace

// ---- the right tile

constinit const CEditParamDesc CGCatalogLevelObject::CGRightTile::s_arrEditParams[] = {
    EditParam<&R::m_nRow>(u"m_nRow", u"Row"),
    EditParam<&R::m_nCol>(u"m_nCol", u"Column"),
    EditParam<&R::m_strLogicVarName>(u"m_strLogicVarName", u"Logic Var Name"),
};
QX_DEFINE_EDIT_PARAMS(CGCatalogLevelObject::CGRightTile, nullptr);

const char16_t* CGCatalogLevelObject::CGRightTile::GetDisplayText() const
{
    // The label is rebuilt in m_strDisplay on every call, e.g. row 2, column 5 gives " (2, 5)".
    m_strDisplay.Assign(u" (");
    m_strDisplay.AppendInt(m_nRow);
    m_strDisplay.Append(u", ");
    m_strDisplay.AppendInt(m_nCol);
    m_strDisplay.Append(u")");
    return m_strDisplay.c_str();
}

bool CGCatalogLevelObject::CGRightTile::Serialize(CGRecord& r)
{
    // Record order is row, column, then the variable name.
    r.Int32(m_nRow);
    r.Int32(m_nCol);
    r.String(m_strLogicVarName);
    return r.Ok();
}

// ---- the catalogue

constinit const CEditParamDesc CGCatalogLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Catalog Level Object"),
    EditParam<&C::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&C::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamFileName<&C::m_strStateTexFilename>(u"m_strStateTexFilename", u"State Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&C::m_strStateTexFilename, &C::ReloadTextures>),
    EditParamFileName<&C::m_strOverTexFilename>(u"m_strOverTexFilename", u"Over Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&C::m_strOverTexFilename, &C::ReloadTextures>),
    EditParamFileName<&C::m_strCheckTexFilename>(u"m_strCheckTexFilename", u"Check Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&C::m_strCheckTexFilename, &C::ReloadTextures>),
    EditParam<&C::m_fTexTileWidth>(u"m_fTexTileWidth", u"Tex Tile Width"),
    EditParam<&C::m_fTexTileHeight>(u"m_fTexTileHeight", u"Tex Tile Height"),
    EditParam<&C::m_nRealRows>(u"m_nRealRows", u"Real Rows Count").WithSet(&SetCatalogSize<&C::m_nRealRows>),
    EditParam<&C::m_nRealCols>(u"m_nRealCols", u"Real Columns Count").WithSet(&SetCatalogSize<&C::m_nRealCols>),
    EditParam<&C::m_fRealTileWidth>(u"m_fRealTileWidth", u"Real Tile Width"),
    EditParam<&C::m_fRealTileHeight>(u"m_fRealTileHeight", u"Real Tile Height"),
    EditParam<&C::m_nShowRows>(u"m_nShowRows", u"Show Rows"),
    EditParam<&C::m_nShowCols>(u"m_nShowCols", u"Show Columns"),
    EditParam<&C::m_nDeltaRowScroll>(u"m_nDeltaRowScroll", u"Row Scroll"),
    EditParam<&C::m_nDeltaColScroll>(u"m_nDeltaColScroll", u"Column Scroll"),
    EditParamArray(u"m_arrRightTiles", u"Array of Right Tiles", &kElementListAccess<&C::m_arrRightTiles>),
    EditParamFileName<&C::m_strRightSndFilename>(u"m_strRightSndFilename", u"Right Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&C::m_strRightSndFilename, &C::ReloadSounds>),
    EditParamFileName<&C::m_strWrongSndFilename>(u"m_strWrongSndFilename", u"Wrong Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&C::m_strWrongSndFilename, &C::ReloadSounds>),
    EditParamButton<&C::ResetGame>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    EditParamButton<&C::ScrollLeft>(u"m_btnLeft", u"Left").WithGet(&GetEditorButton),
    EditParamButton<&C::ScrollRight>(u"m_btnRight", u"Right").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Catalog Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGCatalogLevelObject, &CGLevelObject::s_EditParams);

CGCatalogLevelObject::CGCatalogLevelObject() : CGMiniGameObject(u"catalog_", {100.0f, 100.0f, 0.0f}, kCatalogRules)
{
    m_nCLSID = LOTID_Catalog;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_texState, &m_texOver, &m_texCheck});
    m_Resources.AddSounds({&m_sndRight, &m_sndWrong});
}

CGCatalogLevelObject::~CGCatalogLevelObject() { Clear(); }

void CGCatalogLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    // Flags return to their defaults; the catalogue size, tile sizes, scroll steps, check texture
    // name, sound names and cell states are not touched here.
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_strName.Free();
    m_strStateTexFilename.Free();
    m_strOverTexFilename.Free();
    m_vPos = {};
    m_texState.Clear();
    m_texOver.Clear();
    m_texCheck.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_sndRight.Release();
    m_sndWrong.Release();
    m_nShowRows = m_nShowCols = 0;
    m_arrRightTiles.Clear();
    m_fTexTileWidth = m_fTexTileHeight = 32.0f;
}

void CGCatalogLevelObject::OnGameAction(int32_t action)
{
    if (action == kScrollLeft)
        ScrollLeft();
    else if (action == kScrollRight)
        ScrollRight();
}

void CGCatalogLevelObject::ResetGame()
{
    // A disallowed size gives an empty catalogue with nothing remaining, so the pointer handlers
    // return at once.
    const int32_t cells = IsGridSizeAllowed(m_nRealCols, m_nRealRows) ? m_nRealRows * m_nRealCols : 0;
    // Every cell starts unclicked and m_nRemaining counts every cell, e.g. 4 x 5 gives 20.
    m_arrCellStates.assign(static_cast<size_t>(cells), kNotClicked);
    m_nRemaining = cells;
    // The window returns to the catalogue's top-left corner.
    m_nFirstRow = m_nFirstCol = 0;
}

int32_t CGCatalogLevelObject::CellFromPoint(float x, float y) const
{
    // Truncation toward zero, and the point within that tile's box: nothing
    // before the window's corner is a cell.
    const int64_t col = CellNumber(x, m_fRealTileWidth);
    const int64_t row = CellNumber(y, m_fRealTileHeight);
    if (col < 0 || row < 0)
        return -1;
    // The window cell plus the first row and column gives the catalogue cell, e.g. x = 70 with
    // 32-wide tiles and first column 3 is column 5; a negative first row or column from a record
    // can still put it off the catalogue.
    const int64_t c = m_nFirstCol + col, r = m_nFirstRow + row;
    if (c < 0 || r < 0 || c >= m_nRealCols || r >= m_nRealRows)
        return -1;
    // The product is formed in 64 bits so it cannot overflow before the range check.
    const int64_t index = r * m_nRealCols + c;
    return index <= INT32_MAX ? static_cast<int32_t>(index) : -1;
}

CGCatalogLevelObject::CGRightTile* CGCatalogLevelObject::FindRightTile(int32_t index) const
{
    for (int i = 0; i < m_arrRightTiles.GetCount(); ++i) {
        CGRightTile* t = m_arrRightTiles.GetAt(i);
        // The flat index is formed in 64 bits; when two tiles name the same cell the first one in
        // the array wins.
        if (int64_t{t->m_nRow} * m_nRealCols + t->m_nCol == index)
            return t;
    }
    return nullptr;
}

void CGCatalogLevelObject::ScrollLeft()
{
    // The first column grows by the step; a result at or past the last column is refused, e.g. 10
    // columns, first 6, step 4 stays at 6.
    const int64_t to = int64_t{m_nFirstCol} + m_nDeltaColScroll;
    if (to < m_nRealCols && to >= INT32_MIN)
        m_nFirstCol = static_cast<int32_t>(to);
}

void CGCatalogLevelObject::ScrollRight()
{
    // The first column shrinks only while it is at least the step, e.g. first 3, step 4 stays at
    // 3.
    if (m_nFirstCol >= m_nDeltaColScroll && int64_t{m_nFirstCol} - m_nDeltaColScroll <= INT32_MAX)
        m_nFirstCol -= m_nDeltaColScroll;
}

bool CGCatalogLevelObject::OnMouseLeave(float, float, uint32_t)
{
    // Draw compares against the hover, so clearing it removes the over picture once the pointer
    // leaves.
    m_nHoverCell = -1;
    return true;
}

bool CGCatalogLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // A finished game ignores the pointer.
    if (m_nRemaining == 0)
        return false;
    const CGVector2 corner = GameCorner();
    // CellFromPoint counts from the game corner, so the corner is subtracted here.
    const int32_t cell = CellFromPoint(x - corner.x, y - corner.y);
    // Off every cell the last hover stays.
    if (cell >= 0)
        m_nHoverCell = cell;
    return false;
}

bool CGCatalogLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_nRemaining == 0)
        return false;
    const CGVector2 corner = GameCorner();
    const int32_t cell = CellFromPoint(x - corner.x, y - corner.y);
    if (cell < 0)
        return false;
    // Only an unclicked cell reacts; clicking a cell already marked right or wrong plays nothing
    // and changes nothing, yet the click is still consumed.
    if (static_cast<size_t>(cell) < m_arrCellStates.size() && m_arrCellStates[static_cast<size_t>(cell)] == kNotClicked) {
        if (const CGRightTile* right = FindRightTile(cell)) {
            m_sndRight.Play();
            m_arrCellStates[static_cast<size_t>(cell)] = kRightFind;
            --m_nRemaining;
            // A right tile with an empty variable name sets no report variable.
            if (right->m_strLogicVarName.HasText())
                SetReportVariable(this, right->m_strLogicVarName.c_str(), nullptr, nullptr, true);
        } else {
            m_sndWrong.Play();
            m_arrCellStates[static_cast<size_t>(cell)] = kWrongClick;
        }
    }
    // The count is checked after every click, so the signal comes on the click that takes it to
    // zero.
    if (m_nRemaining == 0)
        SignalSolved();
    return true;
}

bool CGCatalogLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const CGVector2 corner = VibratingGameCorner();
    const uint32_t color = WorldColor(0xFFFFFFFFu);
    // Only the cells of the window that lie on the catalogue: a window larger
    // than what is left of it draws nothing past its end.
    // (never more than the whole catalogue, whatever a record says).
    const int64_t rows = std::min<int64_t>({m_nShowRows, int64_t{m_nRealRows} - m_nFirstRow, m_nRealRows});
    const int64_t cols = std::min<int64_t>({m_nShowCols, int64_t{m_nRealCols} - m_nFirstCol, m_nRealCols});
    // With 10 real rows, first row 7 and 5 shown rows, 3 rows are drawn; a first row at or past
    // the end gives 0 or less and nothing is drawn.
    if (rows <= 0 || cols <= 0 || m_nShowCols <= 0)
        return true;
    const CGBoardGrid grid = CGBoardGrid::FromCorner(corner, m_fRealTileWidth,
                                                     m_fRealTileHeight, static_cast<int32_t>(cols),
                                                     static_cast<int32_t>(rows));
    const float checkU = m_texCheck.Peek() ? m_texCheck.UVScaleU() : 1.0f;
    const float checkV = m_texCheck.Peek() ? m_texCheck.UVScaleV() : 1.0f;
    // Cells are placed in level coordinates; the caller's world comes back
    // afterwards for what it draws next.
    const CGLevelSpaceDrawScope levelSpace(renderer);
    for (int32_t i = 0; i < grid.CellCount(); ++i) {
        const int32_t r = m_nFirstRow + grid.Row(i), c = m_nFirstCol + grid.Column(i);
        if (r < 0 || c < 0)
            continue;
        const int32_t index = r * m_nRealCols + c;
        // The hovered cell uses the over atlas and every other cell the state atlas; a cell whose
        // atlas is not loaded is skipped together with its mark.
        const CGTextureHolder& atlas = index == m_nHoverCell ? m_texOver : m_texState;
        if (!atlas.Peek())
            continue;
        const CGRect rc = grid.CellRect(i, GetRealZ());
        // The UV rectangle is worked out from the state texture's size and used for either atlas,
        // picking the tile at catalogue column c and row r in steps of m_fTexTileWidth x
        // m_fTexTileHeight texels.
        const CGRect uv = AtlasCellByTexels(c, r, m_fTexTileWidth, m_fTexTileHeight, m_texState.SurfaceWidth(),
                                            m_texState.SurfaceHeight());
        renderer->DrawTexturedRect(atlas.Peek()->GetD3DTexture(), rc, color, uv);
        // Cells past the state array, as after a record without states, count as unclicked.
        const int32_t state = static_cast<size_t>(index) < m_arrCellStates.size()
                                  ? m_arrCellStates[static_cast<size_t>(index)]
                                  : kNotClicked;
        if (!m_texCheck.Peek() || (state != kRightFind && state != kWrongClick))
            continue;
        // The right-find mark in the check picture's left half, the wrong one in its right half.
        CGRect mark;
        // With checkU of 1 a right find samples U 0 to 0.5 and a wrong click 0.5 to 1.
        mark.Set(state == kRightFind ? 0.0f : checkU / 2.0f, 0.0f, state == kRightFind ? checkU / 2.0f : checkU,
                 checkV, 0.0f);
        renderer->DrawTexturedRect(m_texCheck.Peek()->GetD3DTexture(), rc, color, mark);
    }
    return true;
}

bool CGCatalogLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    SerializeFrame(r);
    r.String(m_strStateTexFilename);
    r.String(m_strOverTexFilename);
    r.String(m_strCheckTexFilename);
    r.Int32(m_nRealRows);
    r.Int32(m_nRealCols);
    // The size is checked as soon as it is read, so a record with a size a grid may not hold fails
    // before anything depends on it.
    if (r.IsReading() && r.Ok() && !IsGridSizeAllowed(m_nRealCols, m_nRealRows))
        return r.Fail();
    r.Int32(m_nShowRows);
    r.Int32(m_nShowCols);
    r.Int32(m_nFirstRow);
    r.Int32(m_nFirstCol);
    r.Float(m_fRealTileWidth);
    r.Float(m_fRealTileHeight);
    r.Float(m_fTexTileWidth);
    r.Float(m_fTexTileHeight);
    r.Int32(m_nDeltaRowScroll);
    r.Int32(m_nDeltaColScroll);
    int32_t n = m_arrRightTiles.GetCount();
    if (!r.Count(n, 4))
        return false;
    if (r.IsReading())
        m_arrRightTiles.Clear();
    for (int32_t i = 0; i < n && r.Ok(); ++i) {
        CGRightTile* tile = r.IsWriting() ? m_arrRightTiles.GetAt(i) : nullptr;
        int32_t present = 1;
        // Each tile has a presence word; writing always stores 1, and a reader skips a tile stored
        // as 0.
        if (!r.Int32(present) || present == 0)
            continue;
        if (r.IsReading()) {
            tile = new (std::nothrow) CGRightTile();
            // A failed allocation fails the whole read.
            if (!tile)
                return r.Fail();
            m_arrRightTiles.Adopt(tile);
        }
        tile->Serialize(r);
    }
    if (r.IsReading() && r.Ok()) {
        // Devices come from the record, and textures load only when the record asks for loading
        // now.
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
    }
    // Later fields follow in the stored order: sounds from version 3, cell states from 4, then the
    // remaining count from 2.
    if (version >= 3) {
        r.String(m_strRightSndFilename);
        r.String(m_strWrongSndFilename);
        if (r.IsReading() && r.Ok())
            LoadSounds();
    }
    // Reading a record older than version 4 keeps whatever cell states the object already had.
    if (version >= 4)
        CountedInt32Block(r, m_arrCellStates);
    if (version >= 2)
        r.Int32(m_nRemaining);
    // A count below zero never comes from play: it would only run further away.
    if (r.IsReading() && r.Ok() && m_nRemaining < 0)
        return r.Fail();
    // The hover is dropped on every read, since the stored catalogue may differ from the one it
    // pointed into.
    if (r.IsReading())
        m_nHoverCell = -1;
    return r.Ok();
}

} // namespace QX20
