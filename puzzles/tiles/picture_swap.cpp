/*
 * Keeps the picture-swap board as a list of tile numbers in m_board.arrNow, where cell i is home
 * when it holds tile i, plus a running count of misplaced tiles that gates input and triggers the
 * solve signal. Shuffle or a read record sets the board. A first click selects a cell, and a
 * second swaps the two tiles and starts a slide that Update counts down and Draw shows by
 * offsetting both tiles from their new cells. CellCount and Grid stand behind every cell lookup,
 * and a grid size that IsGridSizeAllowed rejects counts as zero cells.
 */
#include "puzzles/tiles/picture_swap.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using G = CGGameSimple15LevelObject;

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_nCols, &G::m_nRows, M, &G::Shuffle>;

} // namespace

// Changing a texture or sound name in the editor reloads the matching holders at once; the Init
// and Skip buttons call Shuffle and SkipGame.
constinit const CEditParamDesc CGGameSimple15LevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameSimple15 Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamFileName<&G::m_strStateTexFilename>(u"m_strStateTexFilename", u"State Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strStateTexFilename, &G::ReloadTextures>),
    EditParamFileName<&G::m_strOverTexFilename>(u"m_strOverTexFilename", u"Over Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strOverTexFilename, &G::ReloadTextures>),
    EditParamFileName<&G::m_strSelectTexFilename>(u"m_strSelectTexFilename", u"Select Texture",
                                                  &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strSelectTexFilename, &G::ReloadTextures>),
    EditParam<&G::m_nRows>(u"m_nRows", u"Rows Count").WithSet(kSetSide<&G::m_nRows>),
    EditParam<&G::m_nCols>(u"m_nCols", u"Columns Count").WithSet(kSetSide<&G::m_nCols>),
    EditParam<&G::m_nTexRows>(u"m_nTexRows", u"Tex Rows Count"),
    EditParam<&G::m_nTexCols>(u"m_nTexCols", u"Tex Columns Count"),
    EditParam<&G::m_fTileWidth>(u"m_fTileWidth", u"Tile Width"),
    EditParam<&G::m_fTileHeight>(u"m_fTileHeight", u"Tile Height"),
    EditParamFileName<&G::m_strSelectSndFilename>(u"m_strSelectSndFilename", u"SelectSndFilename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSelectSndFilename, &G::ReloadSounds>),
    EditParamFileName<&G::m_strMoveSndFilename>(u"m_strMoveSndFilename", u"MoveSndFilename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strMoveSndFilename, &G::ReloadSounds>),
    EditParamButton<&G::Shuffle>(u"m_btnReset", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameSimple15 Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameSimple15LevelObject, &CGLevelObject::s_EditParams);

CGGameSimple15LevelObject::CGGameSimple15LevelObject() : CGMiniGameObject(u"simple15_", {100.0f, 100.0f, 100.0f})
{
    m_nCLSID = LOTID_GameSimple15;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // The three textures are tied to the counted m_pRenderer link, and both sounds are handed to
    // m_Resources so the destructor's Release drops them together.
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_texState, &m_texOver, &m_texSelect});
    m_Resources.AddSounds({&m_sndMove, &m_sndSelect});
}

CGGameSimple15LevelObject::~CGGameSimple15LevelObject() { m_Resources.Release(); }

void CGGameSimple15LevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent, which
    // would otherwise keep a cycle alive; then the puzzle's own defaults,
    // without the solved bits among the available ones.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags & ~kSolvedStateBits;
    m_strName.Free();
    m_vPos = {};
    m_strStateTexFilename.Free();
    m_strOverTexFilename.Free();
    m_texState.Clear();
    m_texOver.Clear();
    m_texSelect.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_sndMove.Release();
    m_sndSelect.Release();
    // With zero rows and columns CellCount is 0, so input, drawing, Shuffle and SkipGame all do
    // nothing until a size is set.
    m_nRows = m_nCols = 0;
    m_board = {};
    m_nHoverCell = -1;
    m_fTileWidth = m_fTileHeight = 32.0f;
}

bool CGGameSimple15LevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_nHoverCell = -1;
    return true;
}

bool CGGameSimple15LevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // With no misplaced tiles (solved, or never shuffled) the hover is left as it is.
    if (m_nMisplacedCount == 0)
        return true;
    // CellAt gives -1 off the board, so leaving the board clears the hover.
    const int32_t cell = CellAt(x, y);
    // Over the selected tile the hover stays where it was.
    if (cell != m_nSelectedCell)
        m_nHoverCell = cell;
    return true;
}

bool CGGameSimple15LevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // False when solved, so the click is not taken by this object.
    if (m_nMisplacedCount == 0)
        return false;
    const int32_t c = CellAt(x, y);
    if (c < 0 || c >= CellCount() || c == m_nSelectedCell)
        return false;
    // First click: only selects; nothing moves until a second, different cell is clicked.
    if (m_nSelectedCell == -1) {
        m_nSelectedCell = c;
        m_sndSelect.Play();
        return true;
    }
    const int32_t s = m_nSelectedCell;
    // A list shorter than the board (a damaged record) refuses the swap.
    const auto held = static_cast<int32_t>(m_board.arrNow.size());
    if (c >= held || s < 0 || s >= held)
        return true;
    const int32_t tileC = TileAt(c);
    const int32_t tileS = TileAt(s);
    m_board.Set(c, tileS);
    m_board.Set(s, tileC);
    m_sndMove.Play();
    // Stepped per swap; a count a damaged record stored is held inside int32
    // rather than let run over.
    const int64_t step = (tileC == c ? 1 : 0) + (tileS == s ? 1 : 0) - (tileS == c ? 1 : 0) - (tileC == s ? 1 : 0);
    // Each term is +1 for a tile leaving its home and -1 for a tile arriving home; e.g. cell 2
    // holding tile 7 and cell 7 holding tile 2 give 0 + 0 - 1 - 1 = -2, so both become home.
    m_nMisplacedCount = static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_nMisplacedCount} + step, INT32_MIN, INT32_MAX));
    // A zero corner is enough here, because only cell offsets are needed: the delta points from
    // the selected cell s to the clicked cell c.
    const CGBoardGrid grid = Grid({});
    m_vSwapDelta = {static_cast<float>(grid.Column(c) - grid.Column(s)) * grid.fCellWidth,
                    static_cast<float>(grid.Row(c) - grid.Row(s)) * grid.fCellHeight};
    m_nSwapCellA = s;
    m_nSwapCellB = c;
    m_fSwapTime = kSlideTime;
    // Hover is cleared with the selection so neither highlight atlas is used right after a swap.
    m_nSelectedCell = m_nHoverCell = -1;
    // Signalled at the click: the last slide still runs while the level hears it.
    if (m_nMisplacedCount == 0)
        SignalSolved();
    return true;
}

int32_t CGGameSimple15LevelObject::CellCount() const
{
    return IsGridSizeAllowed(m_nCols, m_nRows) ? m_nCols * m_nRows : 0;
}

CGBoardGrid CGGameSimple15LevelObject::Grid(const CGVector2& corner) const
{
    const bool cells = CellCount() > 0;
    return CGBoardGrid::FromExtent(corner, m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top,
                                   cells ? m_nCols : 0, cells ? m_nRows : 0);
}

// Uses the game rectangle's corner in level space, while Draw uses a zero corner inside a draw
// scope already moved to that corner.
int32_t CGGameSimple15LevelObject::CellAt(float x, float y) const { return Grid(GameCorner()).CellAt(x, y); }

void CGGameSimple15LevelObject::SetBoard(const std::vector<int32_t>& tiles, int32_t selected, int32_t misplaced)
{
    // The count is taken as given and not recounted from the tiles, so it must agree with them for
    // the solve signal to come at the right swap.
    m_board.arrNow = tiles;
    m_nSelectedCell = selected;
    m_nMisplacedCount = misplaced;
    m_nHoverCell = -1;
}

void CGGameSimple15LevelObject::Shuffle()
{
    const int32_t n = CellCount();
    if (n <= 0)
        return;
    std::vector<int32_t>& tiles = m_board.arrNow;
    tiles.resize(static_cast<size_t>(n));
    // Starting from the solved order, so every tile number 0..n-1 appears exactly once.
    std::iota(tiles.begin(), tiles.end(), 0);
    m_nMisplacedCount = 0;
    // Each cell in turn takes a tile from itself or a later cell and is final.
    for (int32_t i = 0; i < n; ++i) {
        // j is in i..n-1, e.g. with n = 9 and i = 0 any of the nine cells; cell i is never touched
        // again, so counting it now is final.
        const int32_t j = i + Random() % (n - i);
        std::swap(tiles[static_cast<size_t>(i)], tiles[static_cast<size_t>(j)]);
        if (tiles[static_cast<size_t>(i)] != i)
            ++m_nMisplacedCount;
    }
    m_nHoverCell = m_nSelectedCell = -1;
    m_vSwapDelta = {};
    // Clears any running slide so Draw shows the new board straight away.
    m_nSwapCellA = m_nSwapCellB = -1;
}

void CGGameSimple15LevelObject::SkipGame()
{
    const int32_t n = CellCount();
    if (n <= 0)
        return;
    m_board.arrNow.resize(static_cast<size_t>(n));
    std::iota(m_board.arrNow.begin(), m_board.arrNow.end(), 0);
    m_nHoverCell = m_nSelectedCell = -1;
    m_nMisplacedCount = 0;
    // Signals even when the board was already solved.
    SignalSolved();
}

int CGGameSimple15LevelObject::Update(int32_t stamp, float dt)
{
    // When the base update declines, the slide is not advanced this frame.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    if (m_nSwapCellA != -1 && m_fSwapTime > 0.0f) {
        m_fSwapTime -= dt;
        // When the time runs out the swap cells are cleared, so Draw draws those two cells as
        // ordinary tiles again.
        if (m_fSwapTime <= 0.0f) {
            m_fSwapTime = 0.0f;
            m_nSwapCellA = m_nSwapCellB = -1;
            m_vSwapDelta = {};
        }
    }
    return 0;
}

CGRect CGGameSimple15LevelObject::SlidingRect(const CGBoardGrid& grid, int32_t cell, float sign) const
{
    CGRect rc = grid.CellRect(cell);
    // At the start of a slide k = 2 x 0.5 = 1, so cell s is drawn one full delta away, on cell c
    // where its tile came from; at time 0 both sit on their own cells.
    const float k = sign * 2.0f * m_fSwapTime;
    rc.Offset({k * m_vSwapDelta.x, k * m_vSwapDelta.y, 0.0f});
    return rc;
}

bool CGGameSimple15LevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z});
    const int32_t n = CellCount();
    // Without atlas columns no piece can be found.
    if (n <= 0 || m_nTexCols <= 0)
        return true;
    const CGBoardGrid grid = Grid({});
    const uint32_t color = WorldColor(0xFFFFFFFFu);
    const float texWidth = m_texState.SurfaceWidth();
    const float texHeight = m_texState.SurfaceHeight();
    // E.g. with three atlas columns, tile 5 takes the piece in column 2, row 1.
    auto piece = [&](int32_t t) {
        return AtlasCellByTexels(t % m_nTexCols, t / m_nTexCols, m_fTileWidth, m_fTileHeight, texWidth, texHeight);
    };
    for (int32_t i = 0; i < n; ++i) {
        const int32_t t = TileAt(i);
        // Cells the list does not hold are skipped, and the two swap cells are drawn last, above
        // the rest.
        if (t < 0 || i == m_nSwapCellA || i == m_nSwapCellB)
            continue;
        const CGTextureHolder& atlas =
            i == m_nSelectedCell ? m_texSelect : (i == m_nHoverCell ? m_texOver : m_texState);
        if (CQXRTexture* tex = atlas.Peek())
            renderer->DrawTexturedRect(tex->GetD3DTexture(), grid.CellRect(i), color, piece(t));
    }
    // The two sliding tiles over the rest.
    if (CQXRTexture* tex = m_texState.Peek()) {
        // The first-selected cell moves by +delta and the clicked cell by -delta, so the two tiles
        // cross.
        const std::pair<int32_t, float> sliding[] = {{m_nSwapCellA, 1.0f}, {m_nSwapCellB, -1.0f}};
        for (const auto& [cell, sign] : sliding) {
            const int32_t t = cell == -1 ? -1 : TileAt(cell);
            if (t >= 0 && grid.IsCell(cell))
                renderer->DrawTexturedRect(tex->GetD3DTexture(), SlidingRect(grid, cell, sign), color, piece(t));
        }
    }
    return true;
}

bool CGGameSimple15LevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    // version is the one stored when reading, so each later block below is read only from records
    // new enough to hold it.
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    SerializeFrame(r);
    r.String(m_strStateTexFilename);
    r.String(m_strOverTexFilename);
    r.String(m_strSelectTexFilename);
    // A bad board size ends the read here, before any later field.
    if (!SerializeBoardSize(r, m_nRows, m_nCols))
        return false;
    if (version >= 2) {
        r.Int32(m_nTexRows);
        r.Int32(m_nTexCols);
    }
    r.Float(m_fTileWidth);
    r.Float(m_fTileHeight);
    // Devices are taken only after a clean read so far; textures load at once only when the record
    // asks for it.
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
    }
    // Before version 4 no tile list is stored, and the board is left as it was.
    if (version >= 4)
        CountedInt32Block(r, m_board.arrNow);
    if (version >= 3) {
        r.Int32(m_nSelectedCell);
        r.Int32(m_nMisplacedCount);
        r.Float(m_fSwapTime);
        r.Float(m_vSwapDelta.x);
        r.Float(m_vSwapDelta.y);
        r.Int32(m_nSwapCellA);
        r.Int32(m_nSwapCellB);
    }
    if (version >= 5) {
        r.String(m_strSelectSndFilename);
        r.String(m_strMoveSndFilename);
    }
    if (r.IsReading()) {
        // Hover is never stored, so a read always starts with no hovered cell.
        m_nHoverCell = -1;
        if (r.Ok())
            LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
