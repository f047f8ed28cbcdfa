/*
 * Runs the sliding fifteen puzzle as a level object: the editor table, shuffling, the pointer
 * handlers that slide tiles, drawing from two texture atlases and the versioned record. m_arrTiles
 * maps each cell to the tile on it, with m_nEmptyCell marking the gap and m_nMisplacedCount
 * counting tiles off home; Shuffle, a click and SkipGame each reset or recount these together. A
 * move sets the hover cell only over a tile that can slide, and a click acts only while one is
 * set. A misplaced count of zero means solved and turns the pointer handlers and IsUIActive off.
 */
#include "puzzles/tiles/game15.h"

#include <algorithm>
#include <numeric>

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

using G = CGGame15LevelObject;

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_nCols, &G::m_nRows, M, &G::Shuffle>;

} // namespace

// Texture name edits reload the textures; row, column and empty cell edits reshuffle, so the board
// always matches them.
constinit const CEditParamDesc CGGame15LevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Game15 Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamFileName<&G::m_strStateTexFilename>(u"m_strStateTexFilename", u"State Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strStateTexFilename, &G::ReloadTextures>),
    EditParamFileName<&G::m_strOverTexFilename>(u"m_strOverTexFilename", u"Over Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strOverTexFilename, &G::ReloadTextures>),
    EditParam<&G::m_nRows>(u"m_nRows", u"Rows Count").WithSet(kSetSide<&G::m_nRows>),
    EditParam<&G::m_nCols>(u"m_nCols", u"Columns Count").WithSet(kSetSide<&G::m_nCols>),
    EditParam<&G::m_fTileWidth>(u"m_fTileWidth", u"Tile Width"),
    EditParam<&G::m_fTileHeight>(u"m_fTileHeight", u"Tile Height"),
    EditParamFileName<&G::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndFilename, &G::ReloadSounds>),
    EditParam<&G::m_nEmptyRow>(u"m_nEmptyRow", u"Empty Row").WithSet(&SetMemberThen<&G::m_nEmptyRow, &G::Shuffle>),
    EditParam<&G::m_nEmptyCol>(u"m_nEmptyCol", u"Empty Col").WithSet(&SetMemberThen<&G::m_nEmptyCol, &G::Shuffle>),
    EditParam<&G::m_blShowEmptyTile>(u"m_blShowEmptyTile", u"Show Empty Tile After Finish"),
    EditParam<&G::m_nReplacingCount>(u"m_nReplacingCount", u"Replacing Count"),
    EditParamButton<&G::Shuffle>(u"m_btnReset", u"Init").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Game15 Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGame15LevelObject, &CGLevelObject::s_EditParams);

CGGame15LevelObject::CGGame15LevelObject() : CGMiniGameObject(u"game15_", {100.0f, 100.0f, 100.0f})
{
    m_nCLSID = LOTID_Game15;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_texState, &m_texOver});
    m_Resources.AddSound(&m_snd);
}

CGGame15LevelObject::~CGGame15LevelObject() { m_Resources.Release(); }

void CGGame15LevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent, which
    // would otherwise keep a cycle alive; then the puzzle's own defaults.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_strName.Free();
    m_strStateTexFilename.Free();
    m_strOverTexFilename.Free();
    m_vPos = {};
    m_texState.Clear();
    m_texOver.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_snd.Release();
    // Zero sides make CellCount zero, so Draw draws nothing, and Shuffle and SkipGame return at
    // once until sides are set again.
    m_nRows = m_nCols = 0;
    m_arrTiles.clear();
    m_arrTiles.shrink_to_fit();
    m_nHoverCell = -1;
    m_fTileWidth = m_fTileHeight = 32.0f;
}

bool CGGame15LevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_nHoverCell = -1;
    return true;
}

bool CGGame15LevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // With nothing misplaced the hover cell is left as it is; the handler answers false either
    // way.
    if (m_nMisplacedCount == 0)
        return false;
    const int32_t cell = CellAt(x, y);
    m_nHoverCell = CanMove(cell) ? cell : -1;
    return false;
}

bool CGGame15LevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // A click counts only where a move of the pointer found a movable cell
    // since the last slide or leave.
    if (m_nMisplacedCount == 0 || m_nHoverCell == -1)
        return false;
    const int32_t c = CellAt(x, y);
    // The cell under the click is checked again, not the hover cell, so the tile that slides is
    // the one clicked.
    if (!CanMove(c))
        return false;
    m_snd.Play();
    SwapCells(c, m_nEmptyCell);
    m_nEmptyCell = c;
    // Counted over the board again rather than stepped by one (a tile
    // reaching its home, or leaving it): the same on every board that slides
    // made, and a count a damaged record stored cannot run away.
    m_nMisplacedCount = CountMisplaced();
    m_nHoverCell = -1;
    if (m_nMisplacedCount == 0) {
        // With the gap at -1, Draw skips no cell and the left-out tile, already standing on its
        // home, shows; CanMove then fails everywhere.
        if (m_blShowEmptyTile)
            m_nEmptyCell = -1;
        SignalSolved();
    }
    return true;
}

int32_t CGGame15LevelObject::CellCount() const
{
    // Zero rather than the product for a size IsGridSizeAllowed rejects, so every board loop runs
    // no times.
    return IsGridSizeAllowed(m_nCols, m_nRows) ? m_nCols * m_nRows : 0;
}

CGBoardGrid CGGame15LevelObject::Grid(const CGVector2& corner) const
{
    // The game rect's width and height are split evenly into cells from the given corner; with no
    // cells the grid has no rows or columns.
    return CGBoardGrid::FromExtent(corner, m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top,
                                   CellCount() > 0 ? m_nCols : 0, CellCount() > 0 ? m_nRows : 0);
}

int32_t CGGame15LevelObject::CellAt(float x, float y) const { return Grid(GameCorner()).CellAt(x, y); }

int32_t CGGame15LevelObject::TileAt(int32_t cell) const
{
    return cell >= 0 && static_cast<size_t>(cell) < m_arrTiles.size() ? m_arrTiles[static_cast<size_t>(cell)] : -1;
}

bool CGGame15LevelObject::CanMove(int32_t c) const
{
    const int32_t n = CellCount();
    if (c < 0 || c >= n || m_nEmptyCell < 0 || m_nEmptyCell >= n)
        return false;
    const int32_t column = c % m_nCols;
    const int32_t row = c / m_nCols;
    // The column tests keep rows from wrapping: on 4 columns, cell 3 and an empty cell 4 differ by
    // one but lie on different rows, and column 3 is m_nCols - 1, so the right-neighbour test
    // fails.
    return (column < m_nCols - 1 && c + 1 == m_nEmptyCell) || (column > 0 && c - 1 == m_nEmptyCell) ||
           (row > 0 && c - m_nCols == m_nEmptyCell) || (row < m_nRows - 1 && c + m_nCols == m_nEmptyCell);
}

bool CGGame15LevelObject::SwapCells(int32_t a, int32_t b)
{
    const auto n = static_cast<int32_t>(m_arrTiles.size());
    if (a < 0 || b < 0 || a >= n || b >= n)
        return false;
    std::swap(m_arrTiles[static_cast<size_t>(a)], m_arrTiles[static_cast<size_t>(b)]);
    return true;
}

int32_t CGGame15LevelObject::LeftOutTile() const
{
    if (CellCount() <= 0 || m_nEmptyRow < 0 || m_nEmptyRow >= m_nRows || m_nEmptyCol < 0 || m_nEmptyCol >= m_nCols)
        return -1;
    // On a 4 x 4 board with empty row 3 and column 3, E is 15.
    return m_nEmptyRow * m_nCols + m_nEmptyCol;
}

int32_t CGGame15LevelObject::CountMisplaced() const
{
    const int32_t left = LeftOutTile();
    int32_t n = 0;
    for (size_t i = 0; i < m_arrTiles.size(); ++i)
        if (m_arrTiles[i] != static_cast<int32_t>(i) && m_arrTiles[i] != left)
            ++n;
    return n;
}

void CGGame15LevelObject::SetBoard(const std::vector<int32_t>& tiles, int32_t emptyCell, int32_t misplaced)
{
    // Taken as given with no range checks; TileAt, SwapCells and CanMove bound their own indexes.
    m_arrTiles = tiles;
    m_nEmptyCell = emptyCell;
    m_nMisplacedCount = misplaced;
    m_nHoverCell = -1;
}

void CGGame15LevelObject::ShufflePass()
{
    const int32_t n = CellCount();
    // The editor's count capped at kMaxShuffleMoves; zero or a negative count gives no moves.
    const int32_t moves = std::min(m_nReplacingCount, kMaxShuffleMoves);
    for (int32_t k = 0; k < moves; ++k) {
        const int32_t e = m_nEmptyCell;
        if (e < 0 || e >= n)
            return;
        const int32_t column = e % m_nCols;
        const int32_t row = e / m_nCols;
        int32_t to = -1;
        // Each move picks one of the gap's four neighbours and swaps it into the gap.
        switch (Random() % 4) {
        case 0: to = column < m_nCols - 1 ? e + 1 : -1; break;
        case 1: to = column > 0 ? e - 1 : -1; break;
        case 2: to = row > 0 ? e - m_nCols : -1; break;
        default: to = row < m_nRows - 1 ? e + m_nCols : -1; break;
        }
        // A move off the edge is lost and still counts.
        if (to >= 0 && SwapCells(to, e))
            m_nEmptyCell = to;
    }
}

void CGGame15LevelObject::Shuffle()
{
    const int32_t n = CellCount();
    if (n <= 0)
        return;
    m_arrTiles.resize(static_cast<size_t>(n));
    std::iota(m_arrTiles.begin(), m_arrTiles.end(), 0);
    // Lowered onto the board where larger (and raised onto it where an editor
    // or a record gave a negative one, so E is always a cell).
    m_nEmptyRow = std::clamp(m_nEmptyRow, 0, m_nRows - 1);
    m_nEmptyCol = std::clamp(m_nEmptyCol, 0, m_nCols - 1);
    // Always a cell now, since the clamps above put the row and column on the board.
    m_nEmptyCell = LeftOutTile();
    m_nMisplacedCount = 0;
    m_nHoverCell = -1;
    // No pass can displace a tile without a move or with one cell: the board
    // stays solved.
    if (m_nReplacingCount <= 0 || n == 1)
        return;
    // Passes repeat while a pass leaves every tile home, as when the gap goes right and straight
    // back; after kMaxShufflePasses the board stays solved.
    for (int pass = 0; pass < kMaxShufflePasses && m_nMisplacedCount == 0; ++pass) {
        ShufflePass();
        m_nMisplacedCount = CountMisplaced();
    }
}

void CGGame15LevelObject::SkipGame()
{
    const int32_t n = CellCount();
    if (n <= 0)
        return;
    m_arrTiles.resize(static_cast<size_t>(n));
    std::iota(m_arrTiles.begin(), m_arrTiles.end(), 0);
    m_nHoverCell = -1;
    m_nMisplacedCount = 0;
    // As after a solving click: the gap is hidden when the empty tile should show, and otherwise
    // stays on E's home.
    m_nEmptyCell = m_blShowEmptyTile ? -1 : LeftOutTile();
    SignalSolved();
}

bool CGGame15LevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const int32_t n = CellCount();
    const CGBoardGrid grid = Grid(VibratingGameCorner());
    const uint32_t color = WorldColor(0xFFFFFFFFu);
    // Cells are placed in level coordinates; the caller's world comes back
    // afterwards for what it draws next.
    const CGLevelSpaceDrawScope levelSpace(renderer);
    for (int32_t i = 0; i < n; ++i) {
        // The hovered cell draws from the over atlas and the gap draws nothing; every other cell
        // draws from the state atlas. Cells with a missing texture or no tile are skipped.
        const CGTextureHolder* atlas = i == m_nHoverCell ? &m_texOver : (i == m_nEmptyCell ? nullptr : &m_texState);
        const int32_t t = TileAt(i);
        if (!atlas || !atlas->Peek() || t < 0)
            continue;
        // The piece is chosen by the tile's home column and row, and both atlases are cut using
        // the state texture's size.
        const CGRect uv = AtlasCellByTexels(t % m_nCols, t / m_nCols, m_fTileWidth, m_fTileHeight,
                                            m_texState.SurfaceWidth(), m_texState.SurfaceHeight());
        renderer->DrawTexturedRect(atlas->Peek()->GetD3DTexture(), grid.CellRect(i, GetRealZ()), color, uv);
    }
    return true;
}

bool CGGame15LevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    SerializeFrame(r);
    r.String(m_strStateTexFilename);
    r.String(m_strOverTexFilename);
    if (!SerializeBoardSize(r, m_nRows, m_nCols))
        return false;
    r.Float(m_fTileWidth);
    r.Float(m_fTileHeight);
    // Devices are set once the head fields have read well; the textures load now only when the
    // record asks for it.
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
    }
    // Each later field is read or written only from the version that holds it; a lower version
    // leaves the member as it was.
    if (version >= 3) {
        r.String(m_strSndFilename);
        if (r.IsReading() && r.Ok())
            LoadSounds();
    }
    if (version >= 5) {
        r.Int32(m_nEmptyRow);
        r.Int32(m_nEmptyCol);
    }
    if (version >= 6)
        r.Int32(m_nReplacingCount);
    if (version >= 7)
        r.Bool8(m_blShowEmptyTile);
    // The tile list precedes the gap and count fields in the record; the stored count is taken as
    // it is, not recounted.
    if (version >= 4)
        CountedInt32Block(r, m_arrTiles);
    if (version >= 2) {
        r.Int32(m_nEmptyCell);
        r.Int32(m_nMisplacedCount);
    }
    // A loaded board starts with nothing hovered.
    if (r.IsReading())
        m_nHoverCell = -1;
    return r.Ok();
}

} // namespace QX20
