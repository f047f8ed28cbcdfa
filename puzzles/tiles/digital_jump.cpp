/*
 * Runs the number jumps puzzle as a level object: the editor table, the pointer handlers that
 * select and jump tiles, drawing through the shared button helpers, and the record layout. Three
 * parallel per-cell arrays (the numbers now, the numbers at the start, and the state bits) are
 * rebuilt together by SetCells, RebuildCells and InitGame. A click on a tile sets m_nSelCell, and
 * MarkReachableCells flags its landing cells; the next click on a flagged cell swaps the two
 * numbers, marks the landing cell jumped and clears the flags.
 */
#include "puzzles/tiles/digital_jump.h"

#include <algorithm>
#include <cstdlib>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/record_blocks.h"
#include "puzzles/tiles/cell_buttons.h"
#include "render/geometry_button.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using G = CGGameDigitalJumpLevelObject;

constexpr int32_t kButtonEditFlags = 0x300;

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_nCols, &G::m_nRows, M, &G::RebuildCells>;

} // namespace

// Row and column edits go through SetBoardSide with RebuildCells to follow, so a size change
// leaves an empty grid; the sound name edit reloads the sound at once.
constinit const CEditParamDesc CGGameDigitalJumpLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Game Digital Jump"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&G::m_nRows>(u"m_nRows", u"Rows Count").WithSet(kSetSide<&G::m_nRows>),
    EditParam<&G::m_nCols>(u"m_nCols", u"Columns Count").WithSet(kSetSide<&G::m_nCols>),
    EditParam<&G::m_vTileSize>(u"m_vTileSize", u"Tile size"),
    EditParamObject<&G::m_pBtn_1>(u"m_pBtn_1", u"Button 1", kButtonEditFlags).ReadOnly(),
    EditParamObject<&G::m_pBtn_2>(u"m_pBtn_2", u"Button 2", kButtonEditFlags).ReadOnly(),
    EditParamObject<&G::m_pBtn_3>(u"m_pBtn_3", u"Button 3", kButtonEditFlags).ReadOnly(),
    EditParamObject<&G::m_pBtn_4>(u"m_pBtn_4", u"Button 4", kButtonEditFlags).ReadOnly(),
    EditParamObject<&G::m_pBtn_place>(u"m_pBtn_place", u"Button cursor", kButtonEditFlags).ReadOnly(),
    EditParamFileName<&G::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndMoveFilename, &G::ReloadSounds>),
    EditParam<&G::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamButton<&G::SaveInitState>(u"m_btnSaveInitState", u"Save Init state").WithGet(&GetEditorButton),
    EditParamButton<&G::InitGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Game Digital Jump"),
};
QX_DEFINE_EDIT_PARAMS(CGGameDigitalJumpLevelObject, &CGLevelObject::s_EditParams);

CGGameDigitalJumpLevelObject::CGGameDigitalJumpLevelObject()
    : CGMiniGameObject(u"mg_djump_", {}, kSkipResetCaselessRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameDigitalJump;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcGame.Set(-300.0f, -300.0f, 300.0f, 300.0f, 0.0f);
    // Every slot gets a button here, so the templates can be edited and serialized before any
    // record is read; the resources then track each slot and the sound.
    MakeButtonSlots(m_pButtons);
    for (CGButton** slot : m_pButtons)
        m_Resources.AddButton(slot);
    m_Resources.AddSound(&m_snd);
}

CGGameDigitalJumpLevelObject::~CGGameDigitalJumpLevelObject()
{
    m_snd.Release();
    ReleaseButtonSlots(m_pButtons);
}

void CGGameDigitalJumpLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    // The cleared flags leave out the solved state bits; the buttons are emptied but kept, so the
    // slots stay filled.
    m_nAvailableFlags = kClearedAvailableFlags;
    ClearButtonSlots(m_pButtons);
    m_snd.Release();
    m_Numbers = {};
    m_arrStates.clear();
    m_nSelCell = m_nHoverCell = -1;
}

CGBoardGrid CGGameDigitalJumpLevelObject::Grid() const { return CentredGrid(m_nRows, m_nCols, m_vTileSize); }

int32_t CGGameDigitalJumpLevelObject::CellAt(float x, float y) const
{
    const int32_t cell = Grid().CellAt(x - m_vPos.x, y - m_vPos.y);
    // Cells past the stored count read as off the grid, so a grid that grew without a rebuild
    // never indexes past the arrays.
    return cell < CellCount() ? cell : -1;
}

int32_t CGGameDigitalJumpLevelObject::StateAt(int32_t cell) const
{
    // Out-of-range cells read as no bits, so IsJumped and IsReachable are false for them.
    return cell >= 0 && static_cast<size_t>(cell) < m_arrStates.size() ? m_arrStates[static_cast<size_t>(cell)] : 0;
}

void CGGameDigitalJumpLevelObject::RebuildCells()
{
    // A size IsGridSizeAllowed rejects gives zero cells.
    const size_t n = IsGridSizeAllowed(m_nCols, m_nRows) ? static_cast<size_t>(m_nCols) * m_nRows : 0;
    m_Numbers.arrNow.assign(n, 0);
    m_Numbers.arrStart.assign(n, 0);
    m_Numbers.arrSolution.clear();
    m_arrStates.assign(n, 0);
    m_nSelCell = m_nHoverCell = -1;
}

void CGGameDigitalJumpLevelObject::SetCells(const std::vector<CCell>& cells)
{
    m_Numbers = {};
    m_arrStates.clear();
    for (const CCell& c : cells) {
        m_Numbers.arrNow.push_back(c.m_nType);
        m_Numbers.arrStart.push_back(c.m_nInitType);
        m_arrStates.push_back(c.m_nStateFlags);
    }
    m_nSelCell = m_nHoverCell = -1;
}

void CGGameDigitalJumpLevelObject::ClearReachable()
{
    for (int32_t& s : m_arrStates)
        s &= ~kCellReachable;
}

int32_t CGGameDigitalJumpLevelObject::MarkReachableCells()
{
    ClearReachable();
    // Bounded by both the stored count and the grid's, since either may be smaller after a size
    // edit.
    if (m_nSelCell < 0 || m_nSelCell >= std::min(CellCount(), Grid().CellCount()))
        return 0;
    const int32_t n = m_Numbers.At(m_nSelCell, 0);
    const int32_t selRow = m_nSelCell / m_nCols, selCol = m_nSelCell % m_nCols;
    const int32_t count = std::min(CellCount(), Grid().CellCount());
    int32_t marked = 0;
    // Only the landing cell counts: what lies between is not looked at.
    for (int32_t cell = 0; cell < count; ++cell) {
        if (m_Numbers.At(cell, 0) != 0 || IsJumped(cell))
            continue;
        const int32_t dr = std::abs(cell / m_nCols - selRow), dc = std::abs(cell % m_nCols - selCol);
        // Landing cells lie exactly n away on a diagonal, the same row or the same column: a 2 at
        // row 2, column 2 reaches rows and columns 0, 2 and 4 in every combination but itself,
        // when empty and not jumped.
        if ((dr == n && dc == n) || (dr == 0 && dc == n) || (dr == n && dc == 0)) {
            m_arrStates[static_cast<size_t>(cell)] |= kCellReachable;
            ++marked;
        }
    }
    return marked;
}

bool CGGameDigitalJumpLevelObject::CheckSolved()
{
    // Answers true only on the call that finds the puzzle solved, so SignalSolved fires once.
    if (m_blSolved)
        return false;
    // Empty cells don't matter; each nonzero number must stand on a jumped cell.
    for (int32_t cell = 0; cell < CellCount(); ++cell)
        if (m_Numbers.At(cell, 0) != 0 && !IsJumped(cell))
            return false;
    SignalSolved();
    m_blSolved = true;
    return true;
}

void CGGameDigitalJumpLevelObject::InitGame()
{
    m_blSolved = false;
    m_Numbers.Restore();
    // States are sized to the restored numbers, clearing every jumped and reachable bit.
    m_arrStates.assign(m_Numbers.arrNow.size(), 0);
    m_nSelCell = m_nHoverCell = -1;
    ClearSolved();
}

void CGGameDigitalJumpLevelObject::SkipGame()
{
    if (m_blSolved)
        return;
    // The numbers stay where they are; every tile takes its jumped look.
    std::fill(m_arrStates.begin(), m_arrStates.end(), kCellJumped);
    m_nSelCell = m_nHoverCell = -1;
    SignalSolved();
    m_blSolved = true;
}

bool CGGameDigitalJumpLevelObject::OnMouseLeave(float, float, uint32_t)
{
    m_nHoverCell = -1;
    return true;
}

bool CGGameDigitalJumpLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    m_nHoverCell = -1;
    const int32_t cell = CellAt(x, y);
    if (m_blSolved || cell < 0)
        return true;
    if (!m_blEditMode) {
        // In play, with a tile selected only a reachable, unjumped cell hovers; without one only
        // an unjumped number tile does. In edit mode any cell hovers.
        if (m_nSelCell >= 0 && (!IsReachable(cell) || IsJumped(cell)))
            return true;
        if (m_nSelCell < 0 && (m_Numbers.At(cell, 0) == 0 || IsJumped(cell)))
            return true;
    }
    m_nHoverCell = cell;
    return true;
}

bool CGGameDigitalJumpLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    m_nHoverCell = -1;
    const int32_t p = CellAt(x, y);
    if (m_blSolved || p < 0)
        return true;
    m_nHoverCell = p;
    if (m_blEditMode) {
        m_nSelCell = p;
        // In authoring the clicked cell is selected and its number stepped by NextAuthoringValue
        // with kLargestNumber + 1 as its bound.
        m_Numbers.Set(p, NextAuthoringValue(m_Numbers.At(p, 0), kLargestNumber + 1));
        return true;
    }
    const bool empty = m_Numbers.At(p, 0) == 0;
    if (m_nSelCell >= 0) {
        if (IsReachable(p) && !IsJumped(p)) {
            const int32_t number = m_Numbers.At(m_nSelCell, 0);
            // The selected number and the landing cell's zero change places, so the tile leaves an
            // empty cell behind; only the landing cell takes the jumped bit, which overwrites its
            // reachable bit.
            m_Numbers.Set(m_nSelCell, m_Numbers.At(p, 0));
            m_Numbers.Set(p, number);
            m_arrStates[static_cast<size_t>(p)] = kCellJumped;
            m_nSelCell = -1;
            ClearReachable();
            CheckSolved();
            m_snd.Play();
            return true;
        }
        // A click on an empty or jumped cell drops the selection; a click on another unjumped tile
        // falls through and selects that tile instead.
        if (empty || IsJumped(p)) {
            ClearReachable();
            m_nSelCell = -1;
            return true;
        }
    } else if (empty || IsJumped(p)) {
        return true;
    }
    m_nSelCell = p;
    // A tile with nowhere to land is not kept selected.
    if (MarkReachableCells() == 0)
        m_nSelCell = -1;
    return true;
}

bool CGGameDigitalJumpLevelObject::LookAt(int32_t cell, const CGButton*& button, int32_t& state) const
{
    const int32_t n = m_Numbers.At(cell, 0);
    if (n >= 1 && n <= kLargestNumber) {
        // State priority: jumped, then selected, then hovered, then plain.
        button = *m_pButtons[n - 1];
        state = IsJumped(cell) ? nEGBS_Disabled
                               : (cell == m_nSelCell ? nEGBS_Click : (cell == m_nHoverCell ? nEGBS_Over : nEGBS_Normal));
        return button != nullptr;
    }
    // Empty cells show the place marker only while reachable; a number outside 0 to 4 shows
    // nothing.
    if (n == 0 && IsReachable(cell)) {
        button = m_pBtn_place;
        state = cell == m_nHoverCell ? nEGBS_Over : nEGBS_Normal;
        return button != nullptr;
    }
    return false;
}

bool CGGameDigitalJumpLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, m_vPos);
    const CGBoardGrid grid = Grid();
    // Only cells covered by both the grid and the arrays are drawn.
    const int32_t n = std::min(grid.CellCount(), CellCount());
    for (int32_t i = 0; i < n; ++i) {
        const CGButton* button = nullptr;
        int32_t state = 0;
        if (LookAt(i, button, state))
            DrawButtonLook(renderer, button, state, grid.CellCentre(i));
    }
    return true;
}

bool CGGameDigitalJumpLevelObject::SerializeCells(CGRecord& r)
{
    // Writing builds each stored cell from the three arrays at one index; reading hands the whole
    // list to SetCells.
    auto at = [&](size_t i) { return CCell{m_Numbers.arrNow[i], m_Numbers.arrStart[i], m_arrStates[i]}; };
    return SerializeRecordBlock<CCell>(r, CellCount(), at, [&](const std::vector<CCell>& cells) { SetCells(cells); });
}

bool CGGameDigitalJumpLevelObject::Serialize(CGRecord& r)
{
    // Field order here is the record layout: sound name, frame, board size, tile size, solved
    // flag, the five button slots, then the cells.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    r.String(m_strSndMoveFilename);
    SerializeFrame(r);
    if (!SerializeBoardSize(r, m_nRows, m_nCols))
        return false;
    Vector2As8ByteBlock(r, m_vTileSize);
    r.Bool8(m_blSolved);
    if (!r.Ok())
        return false;
    if (!SerializeButtonSlots(r, m_pButtons) || !SerializeCells(r))
        return r.Fail();
    if (r.IsReading()) {
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
        // A record without cells gets an empty rows x columns grid.
        if (CellCount() == 0)
            RebuildCells();
    }
    return r.Ok();
}

} // namespace QX20
