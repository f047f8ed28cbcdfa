/*
 * Implements two rotating-block puzzles on a shared base. The board is a vector of tile numbers by
 * cell, and it is solved when tile i stands on cell i. Shuffle lays the solved order and lets the
 * subclass's ShuffleTurns scramble it. A click passes through the subclass's BlockAt to TurnBlock,
 * which records each moved tile's source in m_arrCameFrom and starts m_fTurnTime at kTurnTime.
 * Update runs that timer down to zero, and while it runs Draw slides the moved tiles in from their
 * old cells and clicks are refused. CellCount gives 0 for sizes a record cannot hold, and the
 * grid, shuffle, skip and drawing then treat the board as empty.
 */
#include "puzzles/tiles/rotate_rect.h"

#include <algorithm>
#include <numeric>

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/cycle_cells.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using B = CGGameRotateRectBase;

// A board size from the editor by the class's rule, within what a record may
// hold, then a reshuffle.
template <int32_t B::*M>
bool SetBoardSide(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Example, checkerboard rows set to 5: EditedSide gives 4; the columns stay as they are; if 4
    // x columns is allowed, the member is stored and the board reshuffled.
    auto* g = static_cast<B*>(self);
    const int32_t side = g->EditedSide(in.m_nValue);
    // The member pointer M says which side is being edited; the other side comes from the current
    // value, so the check sees the size that would result.
    const int32_t cols = M == &B::m_nCols ? side : g->m_nCols;
    const int32_t rows = M == &B::m_nRows ? side : g->m_nRows;
    // Returning false rejects the edit and leaves the member and the board untouched.
    if (!IsGridSizeAllowed(cols, rows))
        return false;
    g->*M = side;
    g->Shuffle();
    return true;
}

} // namespace

// Row and column edits go through SetBoardSide, so each passes the class's size rule and
// reshuffles; texture and sound name edits reload them.
constinit const CEditParamDesc CGGameRotateRectBase::s_arrEditParams[] = {
    EditParamGroup(u"GameRotateRect Level Object"),
    EditParam<&B::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&B::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamFileName<&B::m_strGameTexFilename>(u"m_strGameTexFilename", u"Game Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&B::m_strGameTexFilename, &B::ReloadTextures>),
    EditParamFileName<&B::m_strOverRectTexFilename>(u"m_strOverRectTexFilename", u"Over Rect Texture",
                                                    &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&B::m_strOverRectTexFilename, &B::ReloadTextures>),
    EditParamFileName<&B::m_strSndFilename>(u"m_strSndFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&B::m_strSndFilename, &B::ReloadSounds>),
    EditParam<&B::m_nRows>(u"m_nRows", u"Rows Count").WithSet(&SetBoardSide<&B::m_nRows>),
    EditParam<&B::m_nCols>(u"m_nCols", u"Columns Count").WithSet(&SetBoardSide<&B::m_nCols>),
    EditParam<&B::m_nTexRows>(u"m_nTexRows", u"Tex Rows Count"),
    EditParam<&B::m_nTexCols>(u"m_nTexCols", u"Tex Columns Count"),
    EditParam<&B::m_fTileWidth>(u"m_fTileWidth", u"Tile Width"),
    EditParam<&B::m_fTileHeight>(u"m_fTileHeight", u"Tile Height"),
    EditParam<&B::m_nGenerateTurnCount>(u"m_nGenerateTurnCount", u"GenerateTurn Count"),
    EditParamButton<&B::Shuffle>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&B::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameRotateRect Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameRotateRectBase, &CGLevelObject::s_EditParams);

CGGameRotateRectBase::CGGameRotateRectBase(int32_t typeID, const char16_t* name) : CGMiniGameObject(name, {})
{
    m_nCLSID = typeID;
    m_nFlags = kFlags;
    // At construction the solved state bits are offered among the available flags; Clear sets
    // kAvailableFlags alone.
    m_nAvailableFlags = kAvailableFlags | kSolvedStateBits;
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_texGame, &m_texOver});
    m_Resources.AddSound(&m_snd);
}

CGGameRotateRectBase::~CGGameRotateRectBase() { m_Resources.Release(); }

void CGGameRotateRectBase::Clear()
{
    // The base's Clear drops the counted links to the frame and parent, which
    // would otherwise keep a cycle alive; then the puzzle's own defaults,
    // without the solved bits among the available ones.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // Board sizes, texture counts, tile size and m_nMisplacedCount keep their values.
    m_strName.Free();
    m_vPos = {};
    m_strGameTexFilename.Free();
    m_strOverRectTexFilename.Free();
    m_texGame.Clear();
    m_texOver.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_snd.Release();
    m_arrTiles.clear();
    // shrink_to_fit gives back the tile list's storage as well as emptying it.
    m_arrTiles.shrink_to_fit();
    m_arrCameFrom.clear();
    m_nHoverBlock = -1;
    m_fTurnTime = 0.0f;
}

int32_t CGGameRotateRectBase::CellCount() const
{
    // For example, 4 x 4 gives 16; a size IsGridSizeAllowed rejects gives 0, which callers treat
    // as no board.
    return IsGridSizeAllowed(m_nCols, m_nRows) ? m_nCols * m_nRows : 0;
}

CGBoardGrid CGGameRotateRectBase::Grid() const
{
    const bool cells = CellCount() > 0;
    // Level coordinates from GameCorner; a rejected size yields a grid with zero columns and rows,
    // so its CellAt finds nothing.
    return CGBoardGrid::FromExtent(GameCorner(), m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top,
                                   cells ? m_nCols : 0, cells ? m_nRows : 0);
}

int32_t CGGameRotateRectBase::TileAt(int32_t cell) const
{
    // -1 for any cell outside the list; Draw skips such cells.
    return cell >= 0 && static_cast<size_t>(cell) < m_arrTiles.size() ? m_arrTiles[static_cast<size_t>(cell)] : -1;
}

int32_t CGGameRotateRectBase::CameFrom(int32_t cell) const
{
    return cell >= 0 && static_cast<size_t>(cell) < m_arrCameFrom.size() ? m_arrCameFrom[static_cast<size_t>(cell)]
                                                                          : -1;
}

// For example, tiles {0, 2, 1, 3} give 2 misplaced; only the shorter of CellCount and the list
// length is scanned.
int32_t CGGameRotateRectBase::CountMisplaced() const
{
    const auto n = std::min(static_cast<size_t>(CellCount()), m_arrTiles.size());
    int32_t misplaced = 0;
    for (size_t i = 0; i < n; ++i)
        if (m_arrTiles[i] != static_cast<int32_t>(i))
            ++misplaced;
    return misplaced;
}

bool CGGameRotateRectBase::IsWholeBlock(int32_t row, int32_t column) const
{
    // A block needs one more row and column beyond its top-left: on 4 x 4, rows and columns 0 to 2
    // qualify.
    return CellCount() > 0 && row >= 0 && column >= 0 && row <= m_nRows - 2 && column <= m_nCols - 2;
}

// misplaced is stored as given, not recounted, so it must match tiles for input and solving to
// behave.
void CGGameRotateRectBase::SetBoard(const std::vector<int32_t>& tiles, int32_t misplaced)
{
    m_arrTiles = tiles;
    m_nMisplacedCount = misplaced;
    m_nHoverBlock = -1;
    m_fTurnTime = 0.0f;
    m_arrCameFrom.clear();
}

void CGGameRotateRectBase::TurnBlock(int32_t block, bool clockwise)
{
    // Top-left, top-right, bottom-right, bottom-left: block 5 on 4 columns gives {5, 6, 10, 9}.
    const int32_t cells[4] = {block, block + 1, block + m_nCols + 1, block + m_nCols};
    // Every cell is reset to -1 first, so only the four cells of this turn carry a source for
    // Draw.
    m_arrCameFrom.assign(m_arrTiles.size(), -1);
    CycleCells(m_arrTiles, cells, clockwise ? ECycleWay::Forward : ECycleWay::Back, CGWholeValue{},
               [this](int32_t to, int32_t from) { m_arrCameFrom[static_cast<size_t>(to)] = from; });
}

void CGGameRotateRectBase::Shuffle()
{
    // Without a board, the tiles and counts are left as they are.
    const int32_t n = CellCount();
    if (n <= 0)
        return;
    m_arrTiles.resize(static_cast<size_t>(n));
    // Tile i on cell i: the solved board the turns start from.
    std::iota(m_arrTiles.begin(), m_arrTiles.end(), 0);
    ShuffleTurns(m_nGenerateTurnCount);
    // If the turns happen to leave the board solved, the count is 0 and clicks are refused,
    // without another shuffle.
    m_nMisplacedCount = CountMisplaced();
    m_nHoverBlock = -1;
    // The shuffle's own turns are not animated: the timer and sources are cleared.
    m_fTurnTime = 0.0f;
    m_arrCameFrom.clear();
}

void CGGameRotateRectBase::SkipGame()
{
    const int32_t n = CellCount();
    if (n <= 0)
        return;
    m_arrTiles.resize(static_cast<size_t>(n));
    std::iota(m_arrTiles.begin(), m_arrTiles.end(), 0);
    SignalSolved();
    m_nHoverBlock = -1;
    m_nMisplacedCount = 0;
}

bool CGGameRotateRectBase::OnMouseLeave(float, float, uint32_t)
{
    m_nHoverBlock = -1;
    return true;
}

bool CGGameRotateRectBase::OnMouseMove(float x, float y, uint32_t)
{
    // During a turn the hover stays on the last block; Draw hides it until the turn ends.
    if (m_nMisplacedCount != 0 && m_fTurnTime == 0.0f)
        m_nHoverBlock = BlockAt(x, y);
    return true;
}

bool CGGameRotateRectBase::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // A solved board or a running turn refuses the click; false tells the caller nothing turned.
    if (m_nMisplacedCount == 0 || m_fTurnTime != 0.0f)
        return false;
    const int32_t block = BlockAt(x, y);
    m_nHoverBlock = block;
    if (block < 0)
        return false;
    TurnBlock(block, true);
    m_snd.Play();
    // While this is non-zero, further clicks and hover updates are ignored.
    m_fTurnTime = kTurnTime;
    m_nMisplacedCount = CountMisplaced();
    // SignalSolved fires once, on the solving turn, because the next click is refused at the count
    // check.
    if (m_nMisplacedCount == 0)
        SignalSolved();
    return true;
}

int CGGameRotateRectBase::Update(int32_t stamp, float dt)
{
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    if (m_fTurnTime > 0.0f) {
        m_fTurnTime -= dt;
        // Clamped to exactly 0, because input and Draw test for 0.0f.
        if (m_fTurnTime <= 0.0f)
            m_fTurnTime = 0.0f;
    }
    return 0;
}

bool CGGameRotateRectBase::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The origin is the rectangle's top-left, so the grid below uses a zero corner.
    CGMiniGameDrawScope scope(renderer, this, {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z});
    // Cells relative to the board's corner.
    const bool cells = CellCount() > 0;
    const CGBoardGrid grid = CGBoardGrid::FromExtent({}, m_rcGame.right - m_rcGame.left,
                                                     m_rcGame.bottom - m_rcGame.top, cells ? m_nCols : 0,
                                                     cells ? m_nRows : 0);
    const uint32_t color = WorldColor(0xFFFFFFFFu);
    const int32_t n = CellCount();
    // A tile that slid in this turn starts on the cell it came from: 2 T
    // cells back along its way, arriving when T runs out.
    const float back = m_fTurnTime > 0.0f ? 2.0f * m_fTurnTime : 0.0f;
    // m_nTexCols must be positive because it divides the tile number below.
    if (CQXRTexture* tex = m_texGame.Peek(); tex && m_nTexCols > 0) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t t = TileAt(i);
            if (t < 0)
                continue;
            CGRect rc = grid.CellRect(i);
            const int32_t from = CameFrom(i);
            if (back > 0.0f && from >= 0) {
                const CGVector2 a = grid.CellCentre(from), b = grid.CellCentre(i);
                rc.Offset({(a.x - b.x) * back, (a.y - b.y) * back, 0.0f});
            }
            // With 4 texture columns, tile 6 reads atlas column 2, row 1; the tile size is in
            // texels of the surface.
            const CGRect uv = AtlasCellByTexels(t % m_nTexCols, t / m_nTexCols, m_fTileWidth, m_fTileHeight,
                                                m_texGame.SurfaceWidth(), m_texGame.SurfaceHeight());
            renderer->DrawTexturedRect(tex->GetD3DTexture(), rc, color, uv);
        }
    }
    CQXRTexture* over = m_texOver.Peek();
    // The overlay covers the 2 x 2 cells from the hover block's top-left cell.
    if (over && m_nMisplacedCount != 0 && m_nHoverBlock >= 0 && m_fTurnTime == 0.0f && grid.IsCell(m_nHoverBlock)) {
        const CGRect tl = grid.CellRect(m_nHoverBlock);
        const CGRect rc{tl.left, tl.top, tl.left + 2.0f * grid.fCellWidth, tl.top + 2.0f * grid.fCellHeight, 0.0f};
        renderer->DrawTexturedRect(over->GetD3DTexture(), rc, color,
                                   CGRect{0.0f, 0.0f, m_texOver.UVScaleU(), m_texOver.UVScaleV(), 0.0f});
    }
    return true;
}

bool CGGameRotateRectBase::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    SerializeFrame(r);
    r.String(m_strGameTexFilename);
    r.String(m_strOverRectTexFilename);
    r.String(m_strSndFilename);
    r.Int32(m_nRows);
    r.Int32(m_nCols);
    r.Int32(m_nTexRows);
    r.Int32(m_nTexCols);
    // The size is checked before anything uses it; a rejected size fails the whole record.
    if (r.IsReading() && r.Ok() && !IsGridSizeAllowed(m_nCols, m_nRows))
        return r.Fail();
    r.Float(m_fTileWidth);
    r.Float(m_fTileHeight);
    // Textures load here only when the record asks for loading now; sounds always load.
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
        LoadSounds();
    }
    // The tile list's length is not checked against CellCount; TileAt and CountMisplaced tolerate
    // a mismatch.
    CountedInt32Block(r, m_arrTiles);
    r.Int32(m_nMisplacedCount);
    r.Int32(m_nGenerateTurnCount);
    if (r.IsReading()) {
        // Hover, animation and slide sources are not stored, so a loaded board starts still.
        m_nHoverBlock = -1;
        m_fTurnTime = 0.0f;
        m_arrCameFrom.clear();
    }
    return r.Ok();
}

// ---- the checkerboard puzzle

CGGameRotateRectLevelObject::CGGameRotateRectLevelObject()
    : CGGameRotateRectBase(LOTID_GameRotateRect, u"rotaterect_")
{
}

// 5 gives 4, 7 gives 6, and 2 or 3 give 4; a negative odd side also rises to 4.
int32_t CGGameRotateRectLevelObject::EditedSide(int32_t side) const
{
    if (side % 2 != 0)
        --side;
    return std::max(side, 4);
}

bool CGGameRotateRectLevelObject::IsTurningBlock(int32_t block) const
{
    if (CellCount() <= 0 || block < 0 || block >= CellCount())
        return false;
    const int32_t row = block / m_nCols, column = block % m_nCols;
    // Row and column of the same parity: on 4 x 4 that gives blocks 0, 2, 5, 8 and 10.
    return IsWholeBlock(row, column) && row % 2 == column % 2;
}

std::vector<int32_t> CGGameRotateRectLevelObject::TurningBlocks() const
{
    std::vector<int32_t> blocks;
    if (CellCount() <= 0)
        return blocks;
    // Starting each row at r % 2 and stepping by 2 yields the same set IsTurningBlock accepts, in
    // row order.
    for (int32_t r = 0; r <= m_nRows - 2; ++r)
        for (int32_t c = r % 2; c < m_nCols - 1; c += 2)
            blocks.push_back(r * m_nCols + c);
    return blocks;
}

void CGGameRotateRectLevelObject::ShuffleTurns(int32_t count)
{
    const std::vector<int32_t> blocks = TurningBlocks();
    // A board without a turning block takes no turns (nothing to draw from).
    if (blocks.empty())
        return;
    // Each draw turns a uniformly indexed turning block clockwise, the way clicks turn it.
    RunShuffleTurns(count, [&] { TurnBlock(blocks[static_cast<size_t>(Random()) % blocks.size()], true); });
}

int32_t CGGameRotateRectLevelObject::BlockAt(float x, float y) const
{
    const CGBoardGrid grid = Grid();
    const int32_t cell = grid.CellAt(x, y);
    if (cell < 0)
        return -1;
    const int32_t r = grid.Row(cell), c = grid.Column(cell);
    const bool same = r % 2 == c % 2;
    int32_t br = r, bc = c;
    // On the border, one block at most covers the cell, so parity alone picks it. Examples on 4 x
    // 4: cell (0, 1) goes to block 0, (3, 3) to block 10, and (3, 0) to block 8.
    if (r == 0 || c == 0 || r == m_nRows - 1 || c == m_nCols - 1) {
        const bool last = r == m_nRows - 1 || c == m_nCols - 1;
        if (same && (r % 2 == 0 || !last)) {
            // the cell itself
        } else if (same) {
            br = r - 1;
            bc = c - 1;
        } else if (r % 2 == 0) {
            bc = c - 1;
        } else {
            br = r - 1;
        }
    } else {
        // The cell's other diagonal splits it between the two blocks whose
        // centres are its opposite corners; the sign of a cross product
        // against it says the point's half.
        const float w = grid.fCellWidth, h = grid.fCellHeight;
        const float fx = x - grid.vCorner.x - static_cast<float>(c) * w;
        const float fy = y - grid.vCorner.y - static_cast<float>(r) * h;
        if (same) {
            // Top-right to bottom-left; above zero is the lower right half.
            const float cross = h * fx + w * fy - w * h;
            const bool lowerRight = cross > 0.0f || (cross == 0.0f && r % 2 == 0);
            if (!lowerRight) {
                br = r - 1;
                bc = c - 1;
            }
        } else {
            // Top-left to bottom-right; above zero is the lower left half.
            const float cross = w * fy - h * fx;
            const bool lowerLeft = cross > 0.0f || (cross == 0.0f && r % 2 == 0);
            if (lowerLeft)
                bc = c - 1;
            else
                br = r - 1;
        }
    }
    const int32_t block = br * m_nCols + bc;
    // The candidate may still not exist, for example past the last full block on an odd size, so
    // both checks must hold.
    return IsWholeBlock(br, bc) && IsTurningBlock(block) ? block : -1;
}

// ---- the simple puzzle

CGGameSimpleRotateRectLevelObject::CGGameSimpleRotateRectLevelObject()
    : CGGameRotateRectBase(LOTID_GameSimpleRotateRect, u"simple_rotaterect_")
{
}

bool CGGameSimpleRotateRectLevelObject::IsTurningBlock(int32_t block) const
{
    // Any block lying whole on the board turns.
    return CellCount() > 0 && block >= 0 && block < CellCount() && IsWholeBlock(block / m_nCols, block % m_nCols);
}

void CGGameSimpleRotateRectLevelObject::ShuffleTurns(int32_t count)
{
    // Under 2 x 2 there is no block: the draws would divide by zero.
    if (CellCount() <= 0 || m_nCols < 2 || m_nRows < 2)
        return;
    RunShuffleTurns(count, [this] {
        // Columns 0 to columns - 2 and rows 0 to rows - 2: every top-left a whole block can have.
        const int32_t c = Random() % (m_nCols - 1);
        const int32_t r = Random() % (m_nRows - 1);
        // The shuffle turns counter-clockwise, the opposite way to clicks.
        TurnBlock(r * m_nCols + c, false);
    });
}

int32_t CGGameSimpleRotateRectLevelObject::BlockAt(float x, float y) const
{
    if (m_nCols < 2 || m_nRows < 2)
        return -1;
    const CGBoardGrid grid = Grid();
    const int32_t cell = grid.CellAt(x, y);
    if (cell < 0)
        return -1;
    const int32_t r = grid.Row(cell), c = grid.Column(cell);
    const CGVector2 centre = grid.CellCentre(cell);
    // A point on a centre line counts as left or up. The quadrant chooses among the up to four
    // blocks sharing this cell.
    const bool left = x <= centre.x, up = y <= centre.y;
    int32_t br = r, bc = c;
    // The first three cases take the quadrant's block where it exists; the rest fall back at the
    // edges. On 4 x 4: (3, 3) lower-right gives block 10, (3, 1) lower-right gives 9, and (1, 3)
    // lower-right gives 6.
    if (left && up && r > 0 && c > 0) {
        br = r - 1;
        bc = c - 1;
    } else if (!left && up && r > 0 && c < m_nCols - 1) {
        br = r - 1;
    } else if (left && !up && c > 0 && r < m_nRows - 1) {
        bc = c - 1;
    } else if (r < m_nRows - 1 && c < m_nCols - 1) {
        // the cell itself
    } else if (r != m_nRows - 1) {
        bc = c - 1;
    } else if (c == m_nCols - 1) {
        br = r - 1;
        bc = c - 1;
    } else {
        br = r - 1;
    }
    return IsWholeBlock(br, bc) ? br * m_nCols + bc : -1;
}

} // namespace QX20
