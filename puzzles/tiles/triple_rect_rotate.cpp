/*
 * Runs the ring-of-eight puzzle: the editor table, mapping a level point to a row and column,
 * turning a ring, starting and checking a game, drawing, and reading and writing records. Tile
 * kinds live in m_Kinds as three parallel arrays (shown, start, solution). m_arrOffsets holds, per
 * cell, where the tile now in that cell stood before the last turn, measured from the cell. A
 * click turns a ring, fills those offsets and starts m_fRotateTimer; Draw then slides tiles from
 * their old spots toward their cells as the timer falls, and Update zeroes the offsets when it
 * runs out. Clicks and hovering do nothing while a turn plays or once the puzzle is solved.
 */
#include "puzzles/tiles/triple_rect_rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/cycle_cells.h"
#include "puzzles/kit/record_blocks.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using G = CGGameTripleRectRotateLevelObject;

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_nCols, &G::m_nRows, M, &G::RebuildTiles>;

// A coordinate cut toward zero, kept within what an int holds (a point far
// off the board, or a size a record damaged, must not overflow the
// conversion); not a number is no cell.
int32_t Truncated(float v)
{
    // The cast cuts toward zero, so 3.9 gives 3 and -0.8 gives 0. 5e9 is first clamped to 1e6, so
    // the conversion stays in range.
    return std::isnan(v) ? -1 : static_cast<int32_t>(std::clamp(v, -1.0e6f, 1.0e6f));
}

// The zero offset that OffsetAt hands back by reference for a cell with no slot. As a static
// object it outlives every call.
const CGVector2 kNoOffset;

} // namespace

// The Save buttons copy the shown kinds into the solution or the start. Init starts a game and
// Skip solves it. The sound setter stores the name and then reloads the sounds.
constinit const CEditParamDesc CGGameTripleRectRotateLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameTripleRectRotate Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&G::m_nRows>(u"m_nRows", u"Rows Count").WithSet(kSetSide<&G::m_nRows>),
    EditParam<&G::m_nCols>(u"m_nCols", u"Columns Count").WithSet(kSetSide<&G::m_nCols>),
    EditParam<&G::m_vTileSize>(u"m_vTileSize", u"Tile size"),
    EditParam<&G::m_fRotateTime>(u"m_fRotateTime", u"Rotate time"),
    EditParam<&G::m_nGenerateTurnCount>(u"m_nGenerateTurnCount", u"GenerateTurn Count"),
    EditParamObject<&G::m_pGeomCursor>(u"m_pGeomCursor", u"Select Cursor", 0x300),
    EditParamArray(u"m_arrTileTypes", u"Tiles array", &kElementListAccess<&G::m_arrTileTypes>)
        .Hint(u"Array_Geometries"),
    EditParamFileName<&G::m_strSndFilename>(u"m_strSndFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndFilename, &G::ReloadSounds>),
    EditParam<&G::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamButton<&G::SaveTrueState>(u"m_btnSaveTrueState", u"Save TRUE state").WithGet(&GetEditorButton),
    EditParamButton<&G::SaveInitState>(u"m_btnSaveInitState", u"Save Init State").WithGet(&GetEditorButton),
    EditParamButton<&G::InitGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameTripleRectRotate Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameTripleRectRotateLevelObject, &CGLevelObject::s_EditParams);

CGGameTripleRectRotateLevelObject::CGGameTripleRectRotateLevelObject()
    : CGMiniGameObject(u"triple_rect_rotate_", {}, kSkipResetCaselessRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameTripleRectRotate;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcGame.Set(-128.0f, -128.0f, 128.0f, 128.0f, 0.0f);
    m_Resources.AddGeometry(&m_pGeomCursor);
    m_Resources.AddGeometries(&m_arrTileTypes);
    m_Resources.KeepRenderer(&m_pRenderer);
    m_Resources.AddSound(&m_snd);
}

CGGameTripleRectRotateLevelObject::~CGGameTripleRectRotateLevelObject()
{
    m_snd.Release();
    AssignRef<CGExpSimpleGeometryR>(m_pGeomCursor, nullptr);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
}

void CGGameTripleRectRotateLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    // Unlike the constructor's set, this one allows the scale fades and drops kSolvedStateBits.
    // The board and tile sizes stay; m_Kinds is emptied, so TileCount becomes 0.
    m_nAvailableFlags = kClearedAvailableFlags;
    AssignRef<CGExpSimpleGeometryR>(m_pGeomCursor, nullptr);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_snd.Release();
    m_Kinds = {};
    m_arrOffsets.clear();
    m_arrTileTypes.Clear();
    m_fRotateTimer = 0.0f;
    m_nHoverRow = m_nHoverCol = -1;
}

CGBoardGrid CGGameTripleRectRotateLevelObject::Grid() const
{
    // A size that IsGridSizeAllowed rejects gives a 0 x 0 grid. Draw bounds its loop and its
    // cursor test by this grid, so they then draw nothing.
    const bool cells = IsGridSizeAllowed(m_nCols, m_nRows);
    return CGBoardGrid::FromCentre({}, m_vTileSize.x, m_vTileSize.y, cells ? m_nCols : 0, cells ? m_nRows : 0);
}

bool CGGameTripleRectRotateLevelObject::HasRing() const
{
    // A centre needs a neighbour on every side. A 3 x 3 grid has exactly one centre, (1, 1).
    return IsGridSizeAllowed(m_nCols, m_nRows) && m_nRows >= 3 && m_nCols >= 3;
}

// Moves row into 1..m_nRows-2 and column into 1..m_nCols-2. On 5 x 5, row -1 and column 7 become
// row 1 and column 3. Callers check HasRing first, because under three cells the two bounds cross.
void CGGameTripleRectRotateLevelObject::ClampRingCentre(int32_t& row, int32_t& column) const
{
    if (row <= 0)
        row = 1;
    if (row >= m_nRows - 1)
        row = m_nRows - 2;
    if (column <= 0)
        column = 1;
    if (column >= m_nCols - 1)
        column = m_nCols - 2;
}

void CGGameTripleRectRotateLevelObject::CellAt(float x, float y, int32_t& row, int32_t& column) const
{
    const float w = m_vTileSize.x, h = m_vTileSize.y;
    // A zero tile side would divide by zero, so the point counts as off the grid.
    if (w == 0.0f || h == 0.0f) {
        row = column = -1;
        return;
    }
    // Half the grid's width is added to the offset from the position. For 5 columns of 90 that is
    // 225: an offset of 0 gives 2.5, so column 2 (the middle), and an offset of 230 gives 5.05, so
    // column 5, one past the last.
    column = Truncated((w * static_cast<float>(m_nCols) / 2.0f + (x - m_vPos.x)) / w);
    row = Truncated((h * static_cast<float>(m_nRows) / 2.0f + (y - m_vPos.y)) / h);
}

const CGVector2& CGGameTripleRectRotateLevelObject::OffsetAt(int32_t cell) const
{
    // Any index, including -1 or one past a short offset array, is answered without reading out of
    // range.
    return cell >= 0 && static_cast<size_t>(cell) < m_arrOffsets.size() ? m_arrOffsets[static_cast<size_t>(cell)]
                                                                        : kNoOffset;
}

bool CGGameTripleRectRotateLevelObject::RotateRing(int32_t row, int32_t column, bool clockwise)
{
    if (!HasRing())
        return false;
    ClampRingCentre(row, column);
    const int32_t w = m_nCols;
    // The centre's row-major index. With 5 columns, row 1 and column 1 give 6, and the ring is 1,
    // 2, 7, 12, 11, 10, 5, 0.
    const int32_t c = row * w + column;
    // Clockwise on the screen: top-middle, top-right, middle-right,
    // bottom-right, bottom-middle, bottom-left, middle-left, top-left.
    const int32_t ring[8] = {c - w, c - w + 1, c + 1, c + w + 1, c + w, c + w - 1, c - 1, c - w - 1};
    const CGBoardGrid grid = Grid();
    // Sized to the kinds so that every cell CycleCells reports has an offset slot. Cells outside
    // the ring keep the offsets they had.
    m_arrOffsets.resize(m_Kinds.arrNow.size());
    CycleCells(m_Kinds.arrNow, ring, clockwise ? ECycleWay::Forward : ECycleWay::Back, CGWholeValue{},
               [&](int32_t to, int32_t from) {
                   const CGVector2 a = grid.CellCentre(from), b = grid.CellCentre(to);
                   // The old centre minus the new one. A tile moving from cell 1 to cell 2 with
                   // 90-wide tiles stores (-90, 0), so Draw first shows it one cell to the left.
                   m_arrOffsets[static_cast<size_t>(to)] = {a.x - b.x, a.y - b.y};
               });
    return true;
}

void CGGameTripleRectRotateLevelObject::ZeroOffsets()
{
    std::fill(m_arrOffsets.begin(), m_arrOffsets.end(), CGVector2{});
}

void CGGameTripleRectRotateLevelObject::SaveInitState()
{
    // Each save or restore also zeroes the offsets and the timer, so no half-played turn is drawn
    // over the new arrangement.
    m_Kinds.SaveStart();
    ZeroOffsets();
    m_fRotateTimer = 0.0f;
}

void CGGameTripleRectRotateLevelObject::SaveTrueState()
{
    m_Kinds.SaveSolution();
    ZeroOffsets();
    m_fRotateTimer = 0.0f;
}

void CGGameTripleRectRotateLevelObject::RestoreInitState()
{
    m_Kinds.Restore();
    ZeroOffsets();
    m_fRotateTimer = 0.0f;
}

void CGGameTripleRectRotateLevelObject::RestoreTrueState()
{
    m_Kinds.ShowSolution();
    ZeroOffsets();
    m_fRotateTimer = 0.0f;
}

void CGGameTripleRectRotateLevelObject::RebuildTiles()
{
    // For 5 x 5 that is 25 entries in each array, all kind 0. A size a record may not hold gives
    // empty arrays.
    const size_t n = IsGridSizeAllowed(m_nCols, m_nRows) ? static_cast<size_t>(m_nCols) * m_nRows : 0;
    m_Kinds.arrNow.assign(n, 0);
    m_Kinds.arrStart.assign(n, 0);
    m_Kinds.arrSolution.assign(n, 0);
    m_arrOffsets.assign(n, {});
}

void CGGameTripleRectRotateLevelObject::SetTiles(const std::vector<CTile>& tiles)
{
    // Emptied first so a board read from a record replaces the old one rather than adding to it.
    // All four arrays end with tiles.size() entries.
    m_Kinds = {};
    m_arrOffsets.clear();
    for (const CTile& t : tiles) {
        m_Kinds.arrNow.push_back(t.m_nType);
        m_Kinds.arrStart.push_back(t.m_nInitType);
        m_Kinds.arrSolution.push_back(t.m_nTrueType);
        m_arrOffsets.push_back(t.m_vOffset);
    }
}

void CGGameTripleRectRotateLevelObject::InitGame()
{
    m_blSolved = false;
    // A turn count of zero or less replays the stored start. Otherwise the game starts from the
    // solution and gets that many anticlockwise turns.
    if (m_nGenerateTurnCount <= 0) {
        RestoreInitState();
        return;
    }
    RestoreTrueState();
    // Only turns are applied, so clicking the same centres in reverse order
    // solves the board.
    if (HasRing()) {
        RunShuffleTurns(m_nGenerateTurnCount, [this] {
            // Picks a row from 1 up to rows-2. With 5 rows, 0.99 gives 0.99*3+1 = 3.97, which
            // becomes row 3. RotateRing clamps the centre in any case.
            const auto r = static_cast<int32_t>(RandomFraction() * static_cast<float>(m_nRows - 2) + 1.0f);
            const auto c = static_cast<int32_t>(RandomFraction() * static_cast<float>(m_nCols - 2) + 1.0f);
            RotateRing(r, c, false);
        });
    }
    // The scramble's turns left offsets behind. Draw applies offsets to every cell during a turn,
    // so stale ones would make tiles outside the next ring slide.
    ZeroOffsets();
}

bool CGGameTripleRectRotateLevelObject::CheckSolved()
{
    // Returns true only on the call that first finds the board matching, so SignalSolved fires
    // once per solve.
    if (m_blSolved || !m_Kinds.IsSolved())
        return false;
    SignalSolved();
    m_blSolved = true;
    return true;
}

void CGGameTripleRectRotateLevelObject::SkipGame()
{
    // Unlike CheckSolved, this signals even when the puzzle is already solved.
    RestoreTrueState();
    SignalSolved();
    m_blSolved = true;
}

bool CGGameTripleRectRotateLevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_nHoverRow = m_nHoverCol = -1;
    return true;
}

bool CGGameTripleRectRotateLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // Cleared first, so every early return leaves no cursor.
    m_nHoverRow = m_nHoverCol = -1;
    if (m_fRotateTimer > 0.0f || m_blSolved)
        return true;
    int32_t row = -1, column = -1;
    CellAt(x, y, row, column);
    const CGBoardGrid grid = Grid();
    if (row < 0 || column < 0 || row >= grid.nRows || column >= grid.nColumns ||
        static_cast<size_t>(row * m_nCols + column) >= m_Kinds.arrNow.size())
        return true;
    // In play the cursor snaps to the centre that would turn. In authoring mode it stays on the
    // cell itself.
    if (!m_blEditMode) {
        // The cursor shows the centre a click here would turn.
        if (!HasRing())
            return true;
        ClampRingCentre(row, column);
    }
    m_nHoverRow = row;
    m_nHoverCol = column;
    return true;
}

bool CGGameTripleRectRotateLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_fRotateTimer > 0.0f || m_blSolved) {
        m_nHoverRow = m_nHoverCol = -1;
        return true;
    }
    // The hit is written straight into the hover fields, so the cursor follows the click.
    CellAt(x, y, m_nHoverRow, m_nHoverCol);
    if (m_blEditMode) {
        const bool onGrid = m_nHoverRow >= 0 && m_nHoverCol >= 0 && m_nHoverRow < m_nRows && m_nHoverCol < m_nCols;
        const int32_t cell = onGrid ? m_nHoverRow * m_nCols + m_nHoverCol : -1;
        // An off-grid point passes -1. Otherwise the kind advances through NextAuthoringValue
        // against the number of tile geometries.
        m_Kinds.Set(cell, NextAuthoringValue(m_Kinds.At(cell, 0), m_arrTileTypes.GetCount()));
        return true;
    }
    if (!HasRing())
        return true;
    m_snd.Play();
    ClampRingCentre(m_nHoverRow, m_nHoverCol);
    RotateRing(m_nHoverRow, m_nHoverCol, true);
    // If m_fRotateTime is 0 or less, the timer never goes positive, so no slide is shown and the
    // next click is taken at once.
    m_fRotateTimer = m_fRotateTime;
    // Solved as the last click lands, while its turn is still shown.
    CheckSolved();
    return true;
}

int CGGameTripleRectRotateLevelObject::Update(int32_t stamp, float dt)
{
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    if (m_fRotateTimer > 0.0f) {
        m_fRotateTimer -= dt;
        if (m_fRotateTimer <= 0.0f) {
            // Set to exactly 0 because Draw shows the cursor only when the timer equals 0.0f.
            m_fRotateTimer = 0.0f;
            ZeroOffsets();
        }
    }
    return 0;
}

bool CGGameTripleRectRotateLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, m_vPos);
    const float alpha = GetWorldAlpha();
    // k runs from 1 at the start of a turn down to 0. With an offset of (-90, 0) at k = 0.5, the
    // tile is drawn 45 left of its cell.
    const float k = m_fRotateTimer > 0.0f && m_fRotateTime > 0.0f ? m_fRotateTimer / m_fRotateTime : 0.0f;
    const CGBoardGrid grid = Grid();
    auto place = [&](CGExpSimpleGeometryR* g, const CGVector2& at) {
        CGMatrix m;
        m.SetTranslation(at.x, at.y, 0.0f);
        // Each placement pushes and pops the transform, so one tile's translation never carries
        // over to the next.
        renderer->PushTransform();
        renderer->MultWorldTransform(m);
        g->SetAlpha(alpha);
        g->Draw(renderer);
        renderer->PopTransform();
    };
    // The smaller of the two counts, so a size change without a rebuild indexes past neither the
    // grid nor the kinds.
    const int32_t n = std::min(grid.CellCount(), TileCount());
    for (int32_t i = 0; i < n; ++i) {
        CGExpSimpleGeometryR* g = m_arrTileTypes.GetAt(m_Kinds.At(i, -1));
        // A kind with no geometry is skipped, including the -1 that At returns for a missing cell.
        if (!g)
            continue;
        CGVector2 at = grid.CellCentre(i);
        if (k > 0.0f) {
            const CGVector2& off = OffsetAt(i);
            at = {at.x + k * off.x, at.y + k * off.y};
        }
        place(g, at);
    }
    if (m_pGeomCursor && m_fRotateTimer == 0.0f && m_nHoverRow >= 0 && m_nHoverCol >= 0 && m_nHoverRow < grid.nRows &&
        m_nHoverCol < grid.nColumns)
        place(m_pGeomCursor, grid.CellCentre(m_nHoverRow * grid.nColumns + m_nHoverCol));
    return true;
}

bool CGGameTripleRectRotateLevelObject::SerializeTiles(CGRecord& r)
{
    auto at = [&](size_t i) {
        const auto cell = static_cast<int32_t>(i);
        // A start or solution entry missing for a cell is written as 0. On reading, SetTiles takes
        // the whole block.
        const int32_t start = cell < static_cast<int32_t>(m_Kinds.arrStart.size()) ? m_Kinds.arrStart[i] : 0;
        const int32_t solution = cell < static_cast<int32_t>(m_Kinds.arrSolution.size()) ? m_Kinds.arrSolution[i] : 0;
        return CTile{m_Kinds.At(cell, 0), start, solution, OffsetAt(cell)};
    };
    return SerializeRecordBlock<CTile>(r, TileCount(), at, [&](const std::vector<CTile>& tiles) { SetTiles(tiles); });
}

bool CGGameTripleRectRotateLevelObject::Serialize(CGRecord& r)
{
    // Fields follow in a fixed order; reordering them would misread records already stored.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    r.String(m_strSndFilename);
    SerializeFrame(r);
    if (!SerializeBoardSize(r, m_nRows, m_nCols))
        return false;
    Vector2As8ByteBlock(r, m_vTileSize);
    r.Bool8(m_blSolved);
    r.Float(m_fRotateTime);
    r.Int32(m_nGenerateTurnCount);
    if (!r.Ok() || !SerializeGeometrySlot(r, m_pGeomCursor) || !SerializeGeometryList(r, m_arrTileTypes) ||
        !SerializeTiles(r))
        return r.Fail();
    if (r.IsReading()) {
        // The devices are set before LoadSounds, which needs the sound manager.
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
        // A record with no tiles gets a fresh rows x columns board.
        if (TileCount() == 0)
            RebuildTiles();
        // A saved turn is not resumed: the tiles stand at rest.
        ZeroOffsets();
        m_fRotateTimer = 0.0f;
        m_nHoverRow = m_nHoverCol = -1;
        // Authoring mode is not stored and is always off after reading. The solved flag is stored
        // and kept.
        m_blEditMode = false;
    }
    return r.Ok();
}

} // namespace QX20
