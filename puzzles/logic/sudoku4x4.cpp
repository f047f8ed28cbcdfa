/*
 * A 4x4 sudoku mini-game built from four box rectangles, each split into quarters to give sixteen
 * cells. A click on a free cell opens a zooming dialog of four digit tiles centred on that cell.
 * Picking a tile writes the digit, checks the cell's row, column and box for clashes, plays a
 * sound and a burst, closes the dialog and tests for a solution. The layout array holds the
 * digits, with given ones raised by kGiven. InitGame may shuffle the layout, then copies the
 * givens into the play array, where clashing cells are raised by kGiven until the next check
 * strips the mark. Serialize stores the layout and looks and, from version 3, the play state;
 * ReopenDialog then restores an open dialog.
 */
#include "puzzles/logic/sudoku4x4.h"

#include <algorithm>
#include <utility>

#include "core/crt.h"
#include "core/math.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/pointer_tools.h"
#include "puzzles/logic/sudoku_lines.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using S = CGGameSudoku4x4LevelObject;

// Cells are numbered row-major, so cell = row * 4 + column, and a cell's column parity equals cell
// % 2.
constexpr int32_t kSide = 4;
// The board atlas: empty, 1, 2, 3, 4 across; normal above, highlighted below.
constexpr int32_t kBoardAtlasColumns = 5;
// The dialog atlas: the four digits across, the same two rows.
constexpr int32_t kDialogAtlasColumns = 4;

template <int I>
bool GetBoxRect(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetRect(static_cast<const S*>(self)->m_arrRects[I]);
    return true;
}
template <int I>
bool SetBoxRect(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    in.GetRect(static_cast<S*>(self)->m_arrRects[I]);
    return true;
}
template <int I>
bool GetTileRect(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetRect(static_cast<const S*>(self)->m_dialog.m_arrDialogRects[I]);
    return true;
}
template <int I>
bool SetTileRect(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    in.GetRect(static_cast<S*>(self)->m_dialog.m_arrDialogRects[I]);
    return true;
}
bool GetDialogRect(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetRect(static_cast<const S*>(self)->m_dialog.m_rcDialog);
    return true;
}
bool SetDialogRect(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    in.GetRect(static_cast<S*>(self)->m_dialog.m_rcDialog);
    return true;
}
template <int I>
bool GetField(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetInt(static_cast<const S*>(self)->m_arrGameFields[I]);
    return true;
}
template <int I>
bool SetField(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    static_cast<S*>(self)->m_arrGameFields[I] = in.m_nValue;
    return true;
}

#define QX_SUDOKU_BOX(i) \
    EditParamCustom(u"m_arrRects[" #i "]", nEPT_Rect, u"Rect[" #i "]", &GetBoxRect<i>, &SetBoxRect<i>)
#define QX_SUDOKU_TILE(i)                                                                                   \
    EditParamCustom(u"m_arrDialogRects[" #i "]", nEPT_Rect, u"Rect[" #i "]", &GetTileRect<i>, &SetTileRect<i>)
// One editor row per layout cell; for example, (2, 1) binds index 9.
#define QX_SUDOKU_FIELD(r, c)                                                                                  \
    EditParamCustom(u"m_arrGameFields[" #r "][" #c "]", nEPT_Int, u"GameField[" #r "][" #c "]",               \
                    &GetField<(r) * 4 + (c)>, &SetField<(r) * 4 + (c)>)

// The layout's digit of a cell (given or not).
int32_t LayoutDigit(int32_t value) { return value > S::kGiven ? value - S::kGiven : value; }

} // namespace

// Changing a file name goes through SetMemberThen, so a changed texture or sound is reloaded at
// once. The Init Game button reruns InitGame to rebuild the play board from the layout.
constinit const CEditParamDesc CGGameSudoku4x4LevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Sudoku4x4 Level Object"),
    EditParam<&S::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&S::m_blGenerateGame>(u"m_blGenerateGame", u"Generate Game"),
    EditParamGroup(u"Select Dialog"),
    EditParamFileName<&S::m_strDialogTexFilename>(u"m_strDialogTexFilename", u"Dialog Tex Filename",
                                                  &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&S::m_strDialogTexFilename, &S::ReloadTextures>),
    EditParamFileName<&S::m_strDialogTilesTexFilename>(u"m_strDialogTilesTexFilename", u"Dialog Tiles Tex Filename",
                                                       &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&S::m_strDialogTilesTexFilename, &S::ReloadTextures>),
    EditParamCustom(u"m_rcDialog", nEPT_Rect, u"Dialog Rect", &GetDialogRect, &SetDialogRect),
    QX_SUDOKU_TILE(0),
    QX_SUDOKU_TILE(1),
    QX_SUDOKU_TILE(2),
    QX_SUDOKU_TILE(3),
    QX_EDIT_GROUP_END(u"Select Dialog"),
    EditParamFileName<&S::m_strTilesTexFilename>(u"m_strTilesTexFilename", u"Tiles Tex Filename",
                                                 &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&S::m_strTilesTexFilename, &S::ReloadTextures>),
    EditParamColorWord<&S::m_dwFixedTileColor>(u"m_dwFixedTileColor", u"Fixed Tile Color"),
    EditParam<&S::m_blEnableWrongColor>(u"m_blEnableWrongColor", u"Enable Wrong Color"),
    EditParamColorWord<&S::m_dwWrongTileColor>(u"m_dwWrongTileColor", u"Wrong Tile Color"),
    EditParamColorWord<&S::m_dwNormalTileColor>(u"m_dwNormalTileColor", u"Normal Tile Color"),
    EditParamFileName<&S::m_strOnClickSndFilename>(u"m_strOnClickSndFilename", u"On Click Snd Filename",
                                                   &kEditFilterSound)
        .WithSet(&SetMemberThen<&S::m_strOnClickSndFilename, &S::ReloadSounds>),
    EditParamFileName<&S::m_strWrongTileSndFilename>(u"m_strWrongTileSndFilename", u"Wrong Tile Snd Filename",
                                                     &kEditFilterSound)
        .WithSet(&SetMemberThen<&S::m_strWrongTileSndFilename, &S::ReloadSounds>),
    EditParamFileName<&S::m_strTruthTileSndFilename>(u"m_strTruthTileSndFilename", u"Truth Tile Snd Filename",
                                                     &kEditFilterSound)
        .WithSet(&SetMemberThen<&S::m_strTruthTileSndFilename, &S::ReloadSounds>),
    EditParamObject<&S::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", 1),
    QX_SUDOKU_BOX(0),
    QX_SUDOKU_BOX(1),
    QX_SUDOKU_BOX(2),
    QX_SUDOKU_BOX(3),
    EditParamGroup(u"Game Matrix"),
    QX_SUDOKU_FIELD(0, 0), QX_SUDOKU_FIELD(0, 1), QX_SUDOKU_FIELD(0, 2), QX_SUDOKU_FIELD(0, 3),
    QX_SUDOKU_FIELD(1, 0), QX_SUDOKU_FIELD(1, 1), QX_SUDOKU_FIELD(1, 2), QX_SUDOKU_FIELD(1, 3),
    QX_SUDOKU_FIELD(2, 0), QX_SUDOKU_FIELD(2, 1), QX_SUDOKU_FIELD(2, 2), QX_SUDOKU_FIELD(2, 3),
    QX_SUDOKU_FIELD(3, 0), QX_SUDOKU_FIELD(3, 1), QX_SUDOKU_FIELD(3, 2), QX_SUDOKU_FIELD(3, 3),
    QX_EDIT_GROUP_END(u"Game Matrix"),
    EditParam<&S::m_blDrawBoundRects>(u"m_blDrawBoundRects", u"Draw Bound Rects"),
    EditParamButton<&S::InitGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Sudoku4x4 Level Object"),
};
// Links the table to CGLevelObject's parameters as its base.
QX_DEFINE_EDIT_PARAMS(CGGameSudoku4x4LevelObject, &CGLevelObject::s_EditParams);

#undef QX_SUDOKU_BOX
#undef QX_SUDOKU_TILE
#undef QX_SUDOKU_FIELD

// ---------------------------------------------------------------- the dialog

void CGGameSudoku4x4LevelObject::CSelectDialog::Open()
{
    // The fade time counts down in Update, and Zoom turns it into the scale that grows the dialog.
    // The selection is reset so no tile shows highlighted when the dialog opens.
    m_fFadeTime = kZoomTime;
    m_blShown = true;
    m_nFadeMode = kOpening;
    m_nSelected = -1;
}

void CGGameSudoku4x4LevelObject::CSelectDialog::Close()
{
    // m_blShown stays true while closing, so the shrinking dialog is still drawn; Update hides it
    // once the fade ends.
    m_nSelected = -1;
    m_fFadeTime = kZoomTime;
    m_nFadeMode = kClosing;
}

void CGGameSudoku4x4LevelObject::CSelectDialog::Update(float dt)
{
    // When the countdown reaches zero or below, it is pinned to zero and the mode becomes still,
    // so Zoom returns 1. A finished close also hides the dialog.
    if (m_nFadeMode == kStill)
        return;
    m_fFadeTime -= dt;
    if (m_fFadeTime > 0.0f)
        return;
    if (m_nFadeMode == kClosing)
        m_blShown = false;
    m_fFadeTime = 0.0f;
    m_nFadeMode = kStill;
}

int32_t CGGameSudoku4x4LevelObject::CSelectDialog::TileAt(float x, float y) const
{
    // The point arrives relative to m_vPos. Subtracting m_vDlgPos puts it in the dialog's own
    // space, where the tile rects are defined. The first tile containing it wins; a point off all
    // four gives -1.
    const CGVector2 p{x - m_vDlgPos.x, y - m_vDlgPos.y};
    for (int32_t i = 0; i < 4; ++i)
        if (m_arrDialogRects[i].ContainsPoint(p))
            return i;
    return -1;
}

bool CGGameSudoku4x4LevelObject::CSelectDialog::HoverAt(float x, float y)
{
    // Hover stores the tile index 0..3, which Draw compares to choose the highlighted atlas row.
    // Off every tile, the last highlight stays. The move counts as handled either way.
    const int32_t tile = TileAt(x, y);
    if (tile >= 0)
        m_nSelected = tile;
    return true;
}

bool CGGameSudoku4x4LevelObject::CSelectDialog::PickAt(float x, float y)
{
    // Unlike hover, a pick stores the digit, which is the index plus one; the third tile gives 3.
    // A click off the tiles returns false and changes nothing.
    const int32_t tile = TileAt(x, y);
    if (tile < 0)
        return false;
    m_nSelected = tile + 1;
    return true;
}

float CGGameSudoku4x4LevelObject::CSelectDialog::Zoom() const
{
    // Example: with 0.1 seconds of fade left, an opening dialog is drawn at 0.6 of its size and a
    // closing one at 0.4.
    if (m_nFadeMode == kOpening)
        return 1.0f - 4.0f * m_fFadeTime;
    if (m_nFadeMode == kClosing)
        return 4.0f * m_fFadeTime;
    return 1.0f;
}

bool CGGameSudoku4x4LevelObject::CSelectDialog::Draw(CQXRenderer* renderer, const CGTextureHolder& background,
                                                     const CGTextureHolder& tiles, float alpha) const
{
    if (!renderer || !m_blShown)
        return false;
    // The drawing origin is the dialog position, so scaling rect coordinates by s pulls them
    // toward that point, the edited cell's centre.
    const CGMiniGameDrawScope origin(renderer, nullptr, m_vDlgPos);
    const float s = Zoom();
    auto scaled = [s](const CGRect& rc) {
        CGRect out = rc;
        out.left *= s;
        out.top *= s;
        out.right *= s;
        out.bottom *= s;
        return out;
    };
    const uint32_t color = ScaleColorAlpha(0xFFFFFFFFu, alpha);
    // The background uses the whole texture. Tile i uses atlas column i, in the lower row when it
    // is the hovered tile.
    if (background.Peek())
        renderer->DrawTexturedRect(background.Peek()->GetD3DTexture(), scaled(m_rcDialog), color,
                                   AtlasCellByShare(0, 0, 1, 1, background.UVScaleU(), background.UVScaleV()));
    if (tiles.Peek())
        for (int32_t i = 0; i < 4; ++i)
            renderer->DrawTexturedRect(tiles.Peek()->GetD3DTexture(), scaled(m_arrDialogRects[i]), color,
                                       AtlasCellByShare(i, i == m_nSelected ? 1 : 0, kDialogAtlasColumns, 2,
                                                        tiles.UVScaleU(), tiles.UVScaleV()));
    return true;
}

// ---------------------------------------------------------------- the puzzle

CGGameSudoku4x4LevelObject::CGGameSudoku4x4LevelObject() : CGMiniGameObject(u"sudoku4x4_", {100.0f, 100.0f, 100.0f})
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameSudoku4x4;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // Registers the three textures, the particle template, the placed effects and the three sounds
    // with m_Resources, so they are loaded and released together.
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_texTiles, &m_texDialog, &m_texDialogTiles});
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddPlacedSystems(&m_arrEffects);
    m_Resources.AddSounds({&m_sndClick, &m_sndWrong, &m_sndTruth});
}

CGGameSudoku4x4LevelObject::~CGGameSudoku4x4LevelObject() { Clear(); }

void CGGameSudoku4x4LevelObject::Clear()
{
    // Releases the textures, sounds, renderer reference and particle template. The layout, play
    // board and rects stay, so a later reload can restore them.
    CGLevelObject::Clear();
    m_arrEffects.Clear();
    m_texTiles.Release();
    m_texDialog.Release();
    m_texDialogTiles.Release();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_sndClick.Release();
    m_sndWrong.Release();
    m_sndTruth.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
}

CGRect CGGameSudoku4x4LevelObject::GetCellRect(int32_t cell) const
{
    if (cell < 0 || cell >= kCells)
        return {};
    // The cell's box rect is split into quarters: even columns take the left quarter's centre and
    // odd columns the right; even rows take the top and odd rows the bottom. Example: with box
    // rect (0,0)-(100,100), cell 5 (row 1, column 1) centres at (75,75) and cell 0 at (25,25). An
    // out-of-range cell gives an empty rect.
    const int32_t box = SudokuLineOf(kSide, ESudokuLine::Box, cell);
    const CGRect& rc = m_arrRects[box];
    const float w = rc.right - rc.left, h = rc.bottom - rc.top;
    const float cx = (rc.left + rc.right) / 2.0f + (cell % 2 == 0 ? -w / 4.0f : w / 4.0f);
    const float cy = (rc.top + rc.bottom) / 2.0f + ((cell / kSide) % 2 == 0 ? -h / 4.0f : h / 4.0f);
    CGRect out;
    out.SetCentered({cx, cy}, w / 4.0f, h / 4.0f, 0.0f);
    return out;
}

int32_t CGGameSudoku4x4LevelObject::CellFromPoint(float x, float y) const
{
    // Coordinates are relative to m_vPos. Boxes are tried in order; the first whose rect holds the
    // point gives the cell.
    for (int32_t box = 0; box < 4; ++box) {
        const CGRect& rc = m_arrRects[box];
        if (!rc.ContainsPoint({x, y}))
            continue;
        const float cx = (rc.left + rc.right) / 2.0f, cy = (rc.top + rc.bottom) / 2.0f;
        // On a centre line no cell of this box matches: the next box is tried.
        if (x == cx || y == cy)
            continue;
        const CGSudokuLine cells = SudokuLineCells(kSide, ESudokuLine::Box, box);
        // The quadrant index is 0 or 1 in the upper half and 2 or 3 in the lower half, plus 1 on
        // the right; for example, lower-left gives 2.
        return cells.arrCells[(y < cy ? 0 : 2) + (x < cx ? 0 : 1)];
    }
    return -1;
}

bool CGGameSudoku4x4LevelObject::OnMouseLeave(float, float, uint32_t)
{
    // While the dialog is open, the hovered cell is kept, so its tile stays highlighted under the
    // dialog.
    if (!m_blDialogOpen)
        m_nHoverCell = -1;
    return true;
}

bool CGGameSudoku4x4LevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // Once solved, input is ignored and the move is reported unhandled.
    if (m_blSolved)
        return false;
    const float px = x - m_vPos.x, py = y - m_vPos.y;
    if (m_blDialogOpen)
        return m_dialog.HoverAt(px, py);
    const int32_t c = CellFromPoint(px, py);
    // Given cells and points off the board clear the hover, so only editable cells highlight.
    m_nHoverCell = c >= 0 && !IsGiven(c) ? c : -1;
    return true;
}

bool CGGameSudoku4x4LevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_blSolved)
        return false;
    const float px = x - m_vPos.x, py = y - m_vPos.y;
    if (!m_blDialogOpen) {
        const int32_t c = CellFromPoint(px, py);
        // Clicks on given cells or off the board are swallowed without effect.
        if (c < 0 || IsGiven(c))
            return true;
        m_sndClick.Play();
        m_nEditCell = c;
        m_blDialogOpen = true;
        m_dialog.Open();
        const CGRect rc = GetCellRect(c);
        // The dialog is centred on the clicked cell; its tile rects are relative to this point.
        m_dialog.m_vDlgPos = {(rc.left + rc.right) / 2.0f, (rc.top + rc.bottom) / 2.0f, 0.0f};
        return true;
    }
    // With the dialog open, a click off its tiles leaves the dialog open and the cell unchanged.
    if (!m_dialog.PickAt(px, py))
        return true;
    if (m_nEditCell >= 0 && m_nEditCell < kCells) {
        // The picked digit is written first, then CheckCell raises it and any clashing cells by
        // kGiven, so Draw can colour them as wrong.
        m_arrPlayFields[m_nEditCell] = m_dialog.m_nSelected;
        if (CheckCell(m_nEditCell))
            m_sndTruth.Play();
        else
            m_sndWrong.Play();
        const CGRect rc = GetCellRect(m_nEditCell);
        AddBurst(m_arrEffects, m_pPSEffect, {(rc.left + rc.right) / 2.0f, (rc.top + rc.bottom) / 2.0f, 0.0f});
    }
    // The dialog is closed only after m_nSelected has been read, because Close resets it. Every
    // pick is followed by a solved test; SignalSolved runs before m_blSolved is set, and the hover
    // is dropped.
    CloseDialog();
    if (CheckSolved()) {
        SignalSolved();
        m_blSolved = true;
        m_nHoverCell = -1;
    }
    return true;
}

void CGGameSudoku4x4LevelObject::CloseDialog()
{
    // Close starts the shrink fade only when the dialog is open, so a second call does not restart
    // it.
    if (m_blDialogOpen)
        m_dialog.Close();
    m_blDialogOpen = false;
}

bool CGGameSudoku4x4LevelObject::CheckCell(int32_t cell)
{
    // Every earlier clash mark is stripped first, so only the clashes of the cell just checked
    // stay marked. An out-of-range or empty (0) cell counts as right.
    for (int32_t& v : m_arrPlayFields)
        if (v > kGiven)
            v -= kGiven;
    if (cell < 0 || cell >= kCells)
        return true;
    const int32_t a = m_arrPlayFields[cell];
    if (a == 0 || a > kGiven)
        return true;
    bool marked = false;
    // Each other cell in the cell's column, row and box that holds the same digit is raised by
    // kGiven. Once raised it no longer equals a, so a cell sharing two lines with the edited one
    // is raised only once. If any clash was found, the edited cell is raised too. Example: writing
    // 3 where the row already holds a 3 marks both cells and returns false.
    for (ESudokuLine kind : {ESudokuLine::Column, ESudokuLine::Row, ESudokuLine::Box}) {
        const CGSudokuLine line = SudokuLineCells(kSide, kind, SudokuLineOf(kSide, kind, cell));
        for (int32_t k = 0; k < line.nCount; ++k) {
            int32_t& v = m_arrPlayFields[line.arrCells[k]];
            if (line.arrCells[k] != cell && v == a) {
                v += kGiven;
                marked = true;
            }
        }
    }
    if (marked)
        m_arrPlayFields[cell] += kGiven;
    return !marked;
}

bool CGGameSudoku4x4LevelObject::CheckSolved() const
{
    // Each row, column and box is summed and must total 10, the sum of 1 to 4. The test fails at
    // the first line with any other total.
    for (ESudokuLine kind : {ESudokuLine::Row, ESudokuLine::Column, ESudokuLine::Box})
        for (int32_t i = 0; i < kSide; ++i) {
            const CGSudokuLine line = SudokuLineCells(kSide, kind, i);
            int64_t sum = 0;
            for (int32_t k = 0; k < line.nCount; ++k)
                sum += m_arrPlayFields[line.arrCells[k]];
            if (sum != 10)
                return false;
        }
    return true;
}

void CGGameSudoku4x4LevelObject::InitGame()
{
    if (m_blGenerateGame) {
        // Each step swaps one pair of rows or columns: 0 with 1, or 2 with 3. k picks the pair (k
        // = 3 gives a = 2, b = 3), and p = 1 picks rows, otherwise columns. Such swaps keep every
        // row, column and box a valid line. The layout is changed in place, so each InitGame
        // shuffles it further.
        for (int32_t step = 0; step < kShuffleSteps; ++step) {
            const int p = Random() % 2;
            const int k = Random() % 4;
            const int a = k % 2 == 1 ? k - 1 : k;
            const int b = a + 1;
            for (int i = 0; i < kSide; ++i) {
                if (p == 1)
                    std::swap(m_arrGameFields[a * kSide + i], m_arrGameFields[b * kSide + i]);
                else
                    std::swap(m_arrGameFields[i * kSide + a], m_arrGameFields[i * kSide + b]);
            }
        }
    }
    // Only givens (layout values above kGiven) appear at the start, as plain digits; every other
    // cell starts empty (0).
    for (int32_t i = 0; i < kCells; ++i)
        m_arrPlayFields[i] = m_arrGameFields[i] > kGiven ? m_arrGameFields[i] - kGiven : 0;
    CloseDialog();
}

void CGGameSudoku4x4LevelObject::SkipGame()
{
    CloseDialog();
    // Every cell gets its layout digit, with givens stripped of kGiven, so the whole stored
    // solution shows.
    for (int32_t i = 0; i < kCells; ++i)
        m_arrPlayFields[i] = LayoutDigit(m_arrGameFields[i]);
    SignalSolved();
    m_blSolved = true;
}

int CGGameSudoku4x4LevelObject::Update(int32_t stamp, float dt)
{
    // The dialog fade and the effects advance only when the base update runs.
    if (RunBaseUpdate(stamp, dt)) {
        m_dialog.Update(dt);
        m_arrEffects.Update(dt);
    }
    return 0;
}

bool CGGameSudoku4x4LevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const CGMiniGameDrawScope frame(renderer, this, m_vPos);
    // Debug outline of the four box rects.
    if (m_blDrawBoundRects)
        for (const CGRect& rc : m_arrRects)
            renderer->DrawRect(rc, 0xFFFFFFFFu);
    const float alpha = GetWorldAlpha();
    const uint32_t fixed = WorldColor(m_dwFixedTileColor), wrong = WorldColor(m_dwWrongTileColor),
                   normal = WorldColor(m_dwNormalTileColor);
    if (m_texTiles.Peek())
        for (int32_t cell = 0; cell < kCells; ++cell) {
            const int32_t v = m_arrPlayFields[cell];
            // The atlas column d is 0 for empty and 1 to 4 for the digit, clamped after a clash
            // mark is stripped. Clash-marked cells use the wrong colour when that is enabled;
            // otherwise givens use the fixed colour and the rest the normal one. The hovered cell
            // takes the lower atlas row.
            const int32_t d = std::clamp(v > kGiven ? v - kGiven : v, 0, 4);
            const uint32_t color = v > kGiven && m_blEnableWrongColor ? wrong : (IsGiven(cell) ? fixed : normal);
            renderer->DrawTexturedRect(m_texTiles.Peek()->GetD3DTexture(), GetCellRect(cell), color,
                                       AtlasCellByShare(d, cell == m_nHoverCell ? 1 : 0, kBoardAtlasColumns, 2,
                                                        m_texTiles.UVScaleU(), m_texTiles.UVScaleV()));
        }
    // The dialog and effects are drawn after the tiles, so they lie on top.
    m_dialog.Draw(renderer, m_texDialog, m_texDialogTiles, alpha);
    m_arrEffects.Draw(renderer, 1.0f);
    return true;
}

void CGGameSudoku4x4LevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    // Only the managed kind lets anything go.
    if (type == nEDXRT_Managed)
        CGMiniGameObject::OnReleaseResources(renderer, type);
}

bool CGGameSudoku4x4LevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    // The union of the box rects is widened on each side by half the dialog rect's width and
    // height, since the dialog is centred on a cell. Example: a 200 by 100 dialog adds 100 left
    // and right and 50 above and below. The result is in world or m_vPos-relative space.
    CGRect u;
    bool any = false;
    for (const CGRect& rc : m_arrRects)
        UniteRect(u, any, rc);
    const float dw = (m_dialog.m_rcDialog.right - m_dialog.m_rcDialog.left) / 2.0f;
    const float dh = (m_dialog.m_rcDialog.bottom - m_dialog.m_rcDialog.top) / 2.0f;
    u.left -= dw;
    u.right += dw;
    u.top -= dh;
    u.bottom += dh;
    u.Offset(worldSpace ? GetWorldPos() : m_vPos);
    rect = u;
    return true;
}

bool CGGameSudoku4x4LevelObject::HitTest(float x, float y, float* outZ)
{
    CGRect rc;
    GetBoundingRect(rc, true);
    // Edges count as inside, and the hit depth is m_vPos.z.
    if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom)
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

void CGGameSudoku4x4LevelObject::ReopenDialog()
{
    // Restores an open dialog after loading: centred on the edited cell, at full size, with no
    // fade and no highlight.
    if (!m_blDialogOpen)
        return;
    if (m_nEditCell < 0) {
        // Open on no cell: nothing to write to, so it stays shut.
        m_blDialogOpen = false;
        return;
    }
    const CGRect rc = GetCellRect(m_nEditCell);
    m_dialog.m_vDlgPos = {(rc.left + rc.right) / 2.0f, (rc.top + rc.bottom) / 2.0f, 0.0f};
    m_dialog.m_blShown = true;
    m_dialog.m_nFadeMode = CSelectDialog::kStill;
    m_dialog.m_fFadeTime = 0.0f;
    m_dialog.m_nSelected = -1;
}

bool CGGameSudoku4x4LevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    // When reading, version receives the stored version; later blocks are read only from versions
    // 2, 3 and 4 on. The field order is the record layout.
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    r.String(m_strDialogTexFilename);
    RectAs20ByteBlock(r, m_dialog.m_rcDialog);
    for (CGRect& rc : m_dialog.m_arrDialogRects)
        RectAs20ByteBlock(r, rc);
    r.String(m_strTilesTexFilename);
    // Four bytes of which only the first holds the flag.
    uint8_t generate[4] = {static_cast<uint8_t>(m_blGenerateGame ? 1 : 0), 0, 0, 0};
    if (r.Bytes(generate, 4) && r.IsReading())
        m_blGenerateGame = generate[0] != 0;
    r.UInt32(m_dwFixedTileColor);
    r.UInt32(m_dwWrongTileColor);
    r.UInt32(m_dwNormalTileColor);
    r.String(m_strOnClickSndFilename);
    r.String(m_strWrongTileSndFilename);
    for (CGRect& rc : m_arrRects)
        RectAs20ByteBlock(r, rc);
    // Layout values are stored raw, kGiven offset included.
    r.Bytes(m_arrGameFields, sizeof m_arrGameFields);
    if (version >= 2) {
        r.String(m_strDialogTilesTexFilename);
        const CParticleSystem* before = m_pPSEffect;
        // A newly read particle system that replaces the old one is reset.
        if (r.Ok() && SerializePresentParticleSystem(r, m_pPSEffect) && r.IsReading() && m_pPSEffect != before)
            m_pPSEffect->Reset();
        r.String(m_strTruthTileSndFilename);
    }
    if (!r.Ok())
        return false;
    // Devices are bound and sounds loaded once the core fields are read; textures load only when
    // the record asks to load now.
    if (r.IsReading()) {
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
        LoadSounds();
    }
    if (version >= 3) {
        // Version 3 adds the play state: the board, the open-dialog flag, the solved flag and the
        // edited cell.
        r.Bytes(m_arrPlayFields, sizeof m_arrPlayFields);
        r.Bool32(m_blDialogOpen);
        r.Bool32(m_blSolved);
        r.Int32(m_nEditCell);
        // A damaged cell number would write outside the board.
        if (r.IsReading() && r.Ok() && (m_nEditCell < -1 || m_nEditCell >= kCells))
            return r.Fail();
    }
    if (version >= 4)
        r.Bool8(m_blEnableWrongColor);
    // After reading, the hover is cleared and the dialog is rebuilt from the loaded state.
    if (r.IsReading() && r.Ok()) {
        m_nHoverCell = -1;
        ReopenDialog();
    }
    return r.Ok();
}

} // namespace QX20
