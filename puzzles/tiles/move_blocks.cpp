/*
 * Runs the line-shifting blocks puzzle. The grid's contents live in m_Blocks as three arrays of
 * equal length: now, start and solution. Four lists of arrow button copies sit round the grid, and
 * copy i of a side belongs to row or column i. A button release takes the first clicked copy of
 * each side and runs that side's shift on its line, then CheckSolved compares the grid with the
 * solution and signals once. RebuildCells and BuildButtons must run after any change of rows,
 * columns or templates; creating resources and loading rebuild the copies, and releasing resources
 * drops them.
 */
#include "puzzles/tiles/move_blocks.h"

#include <algorithm>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/record_blocks.h"
#include "puzzles/tiles/cell_buttons.h"
#include "render/exp_geometry_r.h"
#include "render/geometry_button.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using G = CGGameMoveBlocksLevelObject;

constexpr int32_t kGeometryEditFlags = 0x300;

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_nCols, &G::m_nRows, M, &G::RebuildCells>;

} // namespace

// Setting rows or columns from the editor goes through SetBoardSide, which ends in RebuildCells,
// so a size change empties all three arrays and rebuilds the arrows; a new sound name reloads the
// sound.
constinit const CEditParamDesc CGGameMoveBlocksLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Game Move Blocks"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&G::m_nRows>(u"m_nRows", u"Rows Count").WithSet(kSetSide<&G::m_nRows>),
    EditParam<&G::m_nCols>(u"m_nCols", u"Columns Count").WithSet(kSetSide<&G::m_nCols>),
    EditParam<&G::m_vTileSize>(u"m_vTileSize", u"Tile size"),
    EditParamObject<&G::m_pGeomCellStatic>(u"m_pGeomCellStatic", u"Geometry Static", kGeometryEditFlags),
    EditParamObject<&G::m_pGeomCellMovable>(u"m_pGeomCellMovable", u"Geometry Movable", kGeometryEditFlags),
    EditParamObject<&G::m_pBtnLeft>(u"m_pBtnLeft", u"Button Left", 0).ReadOnly(),
    EditParamObject<&G::m_pBtnRight>(u"m_pBtnRight", u"Button Right", 0).ReadOnly(),
    EditParamObject<&G::m_pBtnUp>(u"m_pBtnUp", u"Button Up", 0).ReadOnly(),
    EditParamObject<&G::m_pBtnDown>(u"m_pBtnDown", u"Button Down", 0).ReadOnly(),
    EditParamFileName<&G::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndMoveFilename, &G::ReloadSounds>),
    EditParam<&G::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamButton<&G::SaveInitState>(u"m_btnSaveInitState", u"Save Init state").WithGet(&GetEditorButton),
    EditParamButton<&G::SaveTrueState>(u"m_btnSaveTrueState", u"Save True state").WithGet(&GetEditorButton),
    EditParamButton<&G::InitGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Game Move Blocks"),
};
QX_DEFINE_EDIT_PARAMS(CGGameMoveBlocksLevelObject, &CGLevelObject::s_EditParams);

CGGameMoveBlocksLevelObject::CGGameMoveBlocksLevelObject()
    : CGMiniGameObject(u"mg_move_blocks_", {}, kSkipResetCaselessRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameMoveBlocks;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // Default board frame: 600 by 600 units centred on the puzzle's origin.
    m_rcGame.Set(-300.0f, -300.0f, 300.0f, 300.0f, 0.0f);
    // m_pTemplates points at the four template members in side order (left, right, up, down), so
    // the slot helpers and m_pArrows share one index per side.
    MakeButtonSlots(m_pTemplates);
    // Registered with m_Resources so that the create and release calls forwarded below reach the
    // geometries, templates and sound together.
    m_Resources.AddGeometry(&m_pGeomCellStatic);
    m_Resources.AddGeometry(&m_pGeomCellMovable);
    for (CGButton** slot : m_pTemplates)
        m_Resources.AddButton(slot);
    m_Resources.AddSound(&m_snd);
}

CGGameMoveBlocksLevelObject::~CGGameMoveBlocksLevelObject()
{
    m_snd.Release();
    for (CGRefList<CGButton>* list : m_pArrows)
        list->Clear();
    ReleaseButtonSlots(m_pTemplates);
    AssignRef<CGExpSimpleGeometryR>(m_pGeomCellStatic, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pGeomCellMovable, nullptr);
}

void CGGameMoveBlocksLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    // Unlike the constructor's set, kClearedAvailableFlags leaves out kSolvedStateBits.
    m_nAvailableFlags = kClearedAvailableFlags;
    ClearButtonSlots(m_pTemplates);
    AssignRef<CGExpSimpleGeometryR>(m_pGeomCellStatic, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pGeomCellMovable, nullptr);
    m_snd.Release();
    // Empties all three content arrays, so CellCount is 0 until a load or RebuildCells.
    m_Blocks = {};
    for (CGRefList<CGButton>* list : m_pArrows)
        list->Clear();
}

CGBoardGrid CGGameMoveBlocksLevelObject::Grid() const { return CentredGrid(m_nRows, m_nCols, m_vTileSize); }

int32_t CGGameMoveBlocksLevelObject::CellAt(float x, float y) const
{
    // The grid is centred on the puzzle's position, hence the shift by m_vPos; a cell the grid has
    // but a short stored contents array lacks also reads as -1.
    const int32_t cell = Grid().CellAt(x - m_vPos.x, y - m_vPos.y);
    return cell < CellCount() ? cell : -1;
}

void CGGameMoveBlocksLevelObject::RebuildCells()
{
    // The product is taken in size_t after the size check, and a refused size gives an empty
    // board; 10 x 10 gives 100 kEmpty cells in each array, so any stored start or solution is
    // lost.
    const size_t n = IsGridSizeAllowed(m_nCols, m_nRows) ? static_cast<size_t>(m_nCols) * m_nRows : 0;
    m_Blocks.arrNow.assign(n, kEmpty);
    m_Blocks.arrStart.assign(n, kEmpty);
    m_Blocks.arrSolution.assign(n, kEmpty);
    BuildButtons();
}

void CGGameMoveBlocksLevelObject::BuildButtons()
{
    // The bound on a record's grid bounds the copies too.
    const bool allowed = IsGridSizeAllowed(m_nCols, m_nRows);
    // A refused size leaves every copy list empty instead of sizing them from the bad counts.
    const int32_t rows = allowed ? m_nRows : 0, cols = allowed ? m_nCols : 0;
    auto centre = [&](int32_t r, int32_t c) { return CentredCellCentre(r, c, rows, cols, m_vTileSize); };
    // Copy r sits on line r, one step outside the grid: left arrows at column cols, right arrows
    // at column -1, up arrows at row rows and down arrows at row -1. OnMouseLBtnUp takes a clicked
    // copy's index as its line.
    PlaceButtonCopies(m_pBtnLeft, rows, m_arrBtnsLeft, [&](int32_t r) { return centre(r, cols); });
    PlaceButtonCopies(m_pBtnRight, rows, m_arrBtnsRight, [&](int32_t r) { return centre(r, -1); });
    PlaceButtonCopies(m_pBtnUp, cols, m_arrBtnsUp, [&](int32_t c) { return centre(rows, c); });
    PlaceButtonCopies(m_pBtnDown, cols, m_arrBtnsDown, [&](int32_t c) { return centre(-1, c); });
}

void CGGameMoveBlocksLevelObject::SetCells(const std::vector<CCell>& cells)
{
    // The cell count becomes the input's size, with no check against rows times columns; CellAt,
    // ShiftPair and Draw each bound their indices by CellCount.
    m_Blocks = {};
    for (const CCell& c : cells) {
        m_Blocks.arrNow.push_back(c.m_nType);
        m_Blocks.arrStart.push_back(c.m_nInitType);
        m_Blocks.arrSolution.push_back(c.m_nTrueType);
    }
}

bool CGGameMoveBlocksLevelObject::ShiftPair(int32_t to, int32_t from)
{
    // A stored grid may hold fewer cells than its size says: a pair with a
    // cell it lacks is left alone, so no block is lost.
    if (to >= CellCount() || from >= CellCount())
        return false;
    // An empty from cell also counts, so a pass over two empty cells still answers true; only a
    // full to cell or a fixed from cell refuses.
    if (m_Blocks.At(to, kEmpty) != kEmpty || m_Blocks.At(from, kEmpty) == kFixed)
        return false;
    // Copy first, then clear; the other order would read back an empty cell.
    m_Blocks.Set(to, m_Blocks.At(from, kEmpty));
    m_Blocks.Set(from, kEmpty);
    return true;
}

// Each pass starts at the end the blocks move towards, so a run of blocks
// behind an empty cell moves as a whole, and each block at most one cell.
bool CGGameMoveBlocksLevelObject::ShiftRowLeft(int32_t row)
{
    if (!IsGridSizeAllowed(m_nCols, m_nRows) || row < 0 || row >= m_nRows)
        return false;
    bool any = false;
    // Row E M M: c = 1 moves M into cell 0 (M E M), then c = 2 moves the second M into cell 1 (M M
    // E).
    for (int32_t c = 1; c < m_nCols; ++c)
        any |= ShiftPair(row * m_nCols + c - 1, row * m_nCols + c);
    return any;
}

bool CGGameMoveBlocksLevelObject::ShiftRowRight(int32_t row)
{
    if (!IsGridSizeAllowed(m_nCols, m_nRows) || row < 0 || row >= m_nRows)
        return false;
    bool any = false;
    // Row M E F: the pair at c = 2 is refused because the fixed block fills cell 2, then c = 1
    // moves M into the gap, giving E M F.
    for (int32_t c = m_nCols - 1; c >= 1; --c)
        any |= ShiftPair(row * m_nCols + c, row * m_nCols + c - 1);
    return any;
}

bool CGGameMoveBlocksLevelObject::ShiftColumnUp(int32_t column)
{
    if (!IsGridSizeAllowed(m_nCols, m_nRows) || column < 0 || column >= m_nCols)
        return false;
    bool any = false;
    for (int32_t r = 1; r < m_nRows; ++r)
        any |= ShiftPair((r - 1) * m_nCols + column, r * m_nCols + column);
    return any;
}

bool CGGameMoveBlocksLevelObject::ShiftColumnDown(int32_t column)
{
    if (!IsGridSizeAllowed(m_nCols, m_nRows) || column < 0 || column >= m_nCols)
        return false;
    bool any = false;
    for (int32_t r = m_nRows - 1; r >= 1; --r)
        any |= ShiftPair(r * m_nCols + column, (r - 1) * m_nCols + column);
    return any;
}

bool CGGameMoveBlocksLevelObject::CheckSolved()
{
    // True only on the change to solved, so SignalSolved fires once per solve.
    if (m_blSolved || !m_Blocks.IsSolved())
        return false;
    SignalSolved();
    m_blSolved = true;
    return true;
}

void CGGameMoveBlocksLevelObject::InitGame()
{
    m_blSolved = false;
    m_Blocks.Restore();
    ClearSolved();
}

void CGGameMoveBlocksLevelObject::SkipGame()
{
    if (m_blSolved)
        return;
    m_Blocks.ShowSolution();
    SignalSolved();
    m_blSolved = true;
}

bool CGGameMoveBlocksLevelObject::OnMouseLeave(float, float, uint32_t)
{
    for (CGRefList<CGButton>* list : m_pArrows)
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetAt(i)->OnMouseLeave();
    return true;
}

bool CGGameMoveBlocksLevelObject::OnMouseMove(float x, float y, uint32_t flags)
{
    if (m_blSolved)
        return true;
    for (CGRefList<CGButton>* list : m_pArrows)
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetAt(i)->OnMouseMove(x - m_vPos.x, y - m_vPos.y, flags);
    return true;
}

bool CGGameMoveBlocksLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags)
{
    if (m_blSolved)
        return true;
    for (CGRefList<CGButton>* list : m_pArrows)
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetAt(i)->OnMouseDown(x - m_vPos.x, y - m_vPos.y, flags);
    // In authoring mode a click also cycles the content of the cell under it; the arrow copies
    // have already had the press.
    if (m_blEditMode) {
        const int32_t cell = CellAt(x, y);
        m_Blocks.Set(cell, NextAuthoringValue(m_Blocks.At(cell, kEmpty), 3));
    }
    return true;
}

bool CGGameMoveBlocksLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags)
{
    if (m_blSolved)
        return true;
    auto shift = [this](int32_t side, int32_t line) {
        switch (side) {
        case kSideLeft: return ShiftRowLeft(line);
        case kSideRight: return ShiftRowRight(line);
        case kSideUp: return ShiftColumnUp(line);
        default: return ShiftColumnDown(line);
        }
    };
    // Sides run left, right, up, down; one release can shift a line of each side if copies on
    // several sides report a click.
    for (int32_t side = kSideLeft; side <= kSideDown; ++side) {
        CGRefList<CGButton>& list = *m_pArrows[side];
        int32_t clicked = -1;
        // Every copy hears the release, so that none stays pressed.
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetAt(i)->OnMouseUp(x - m_vPos.x, y - m_vPos.y, flags) && clicked < 0)
                clicked = i;
        // The sound plays whenever the shift looked at a pair, even if only empty cells were
        // involved.
        if (clicked >= 0 && shift(side, clicked))
            m_snd.Play();
    }
    // Checked after every release, whether or not anything moved.
    CheckSolved();
    return true;
}

bool CGGameMoveBlocksLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, m_vPos);
    const float alpha = GetWorldAlpha();
    const CGBoardGrid grid = Grid();
    // The smaller of the two counts, so neither a short nor a long contents array is read past the
    // other.
    const int32_t n = std::min(grid.CellCount(), CellCount());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t content = m_Blocks.At(i, kEmpty);
        CGExpSimpleGeometryR* g =
            content == kFixed ? m_pGeomCellStatic : (content == kMovable ? m_pGeomCellMovable : nullptr);
        // Empty cells, and contents whose geometry is not loaded, draw nothing.
        if (!g)
            continue;
        const CGVector2 at = grid.CellCentre(i);
        g->SetAlpha(alpha);
        DrawGeometryAt(renderer, g, at.x, at.y);
    }
    for (CGRefList<CGButton>* list : m_pArrows)
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetAt(i)->Draw(renderer, alpha);
    return true;
}

void CGGameMoveBlocksLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    m_Resources.OnCreateResources(renderer, type);
    // The copies dropped by OnReleaseResources are made again once the templates have their
    // resources.
    BuildButtons();
}

void CGGameMoveBlocksLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    m_Resources.OnReleaseResources(renderer, type);
    for (CGRefList<CGButton>* list : m_pArrows)
        list->Clear();
}

void CGGameMoveBlocksLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager*)
{
    m_Resources.CreateDeviceResources(renderer);
    BuildButtons();
}

bool CGGameMoveBlocksLevelObject::SerializeCells(CGRecord& r)
{
    // Writing packs cell i's now, start and solution values into one 12-byte CCell; reading hands
    // the whole list to SetCells.
    auto at = [&](size_t i) { return CCell{m_Blocks.arrNow[i], m_Blocks.arrStart[i], m_Blocks.arrSolution[i]}; };
    return SerializeRecordBlock<CCell>(r, CellCount(), at, [&](const std::vector<CCell>& cells) { SetCells(cells); });
}

bool CGGameMoveBlocksLevelObject::Serialize(CGRecord& r)
{
    // Record order: sound name, frame, board size, tile size as an 8-byte block, solved as an
    // 8-bit flag, both geometry slots, the four button slots, then the cells.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    r.String(m_strSndMoveFilename);
    SerializeFrame(r);
    if (!SerializeBoardSize(r, m_nRows, m_nCols))
        return false;
    Vector2As8ByteBlock(r, m_vTileSize);
    r.Bool8(m_blSolved);
    if (!r.Ok() || !SerializeGeometrySlot(r, m_pGeomCellStatic) || !SerializeGeometrySlot(r, m_pGeomCellMovable))
        return r.Fail();
    if (!SerializeButtonSlots(r, m_pTemplates) || !SerializeCells(r))
        return r.Fail();
    // Devices are set before LoadSounds; a record with no cells gets an empty board of rows x
    // columns.
    if (r.IsReading()) {
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
        if (CellCount() == 0)
            RebuildCells();
        BuildButtons();
    }
    return r.Ok();
}

} // namespace QX20
