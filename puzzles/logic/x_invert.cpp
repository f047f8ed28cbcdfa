/*
 * Runs the lights-out board: the pointer highlights a cell and its four neighbours, a click
 * inverts all five, and the game is solved once no cell holds 1. Two byte boards live side by
 * side: m_arrCells is played, and m_arrInitCells is the start that InitGame copies back and
 * SaveInitData captures after editing. SetMatrixSize resizes both boards together with the counts,
 * while SetBoards and the record reader refuse boards whose size is not columns x rows. A
 * successful load clears the highlight, loads the sounds and restarts from the initial board.
 */
#include "puzzles/logic/x_invert.h"

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using X = CGXInvertPuzzleLevelObject;

// A count from the editor resizes both boards with the other count kept.
template <uint32_t X::*M>
bool SetCount(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* x = static_cast<X*>(self);
    const auto v = static_cast<uint32_t>(in.m_nValue);
    // Only the edited count takes the editor's value; the other comes from the object, so setting
    // columns to 5 on a 3-row board calls SetMatrixSize(3, 5), and a refused size returns false
    // with the old count kept.
    return M == &X::m_dwNumColumns ? x->SetMatrixSize(x->m_dwNumRows, v) : x->SetMatrixSize(v, x->m_dwNumColumns);
}

// One board: a presence word, an int32 byte count and the bytes. A count
// that is not the board's cells fails the read: the board would not match.
bool BoardBytes(CGRecord& r, std::vector<uint8_t>& cells, bool& held, int32_t cellCount)
{
    // When writing, presence comes from the held flag; when reading, the record overwrites it.
    int32_t present = held ? 1 : 0;
    // A read starts from an empty, unheld board, so an absent or failed board leaves nothing from
    // before.
    if (r.IsReading()) {
        cells.clear();
        held = false;
    }
    // An absent board is not an error: the result is just the record's state so far.
    if (!r.Int32(present) || present == 0)
        return r.Ok();
    int32_t n = static_cast<int32_t>(cells.size());
    if (!r.Count(n, 1))
        return false;
    if (r.IsReading()) {
        // The count must equal columns x rows read just before, e.g. 4 x 3 needs 12 bytes;
        // anything else marks the record failed.
        if (n != cellCount)
            return r.Fail();
        cells.assign(static_cast<size_t>(n), 0);
        held = true;
    }
    // A zero-length board reads or writes no bytes.
    return n == 0 || r.Bytes(cells.data(), static_cast<uint32_t>(n));
}

} // namespace

constinit const CEditParamDesc CGXInvertPuzzleLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"X-Invert Puzzle Level Object"),
    EditParam<&X::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&X::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&X::m_dwNumColumns>(u"m_dwNumColumns", u"Num Columns in Matrix").WithSet(&SetCount<&X::m_dwNumColumns>),
    EditParam<&X::m_dwNumRows>(u"m_dwNumRows", u"Num Rows in Matrix").WithSet(&SetCount<&X::m_dwNumRows>),
    EditParam<&X::m_fMarginH>(u"m_fMarginH", u"Cell Margin H").WithSet(&SetMemberThen<&X::m_fMarginH, &X::UpdateCellSize>),
    EditParam<&X::m_fMarginV>(u"m_fMarginV", u"Cell Margin V").WithSet(&SetMemberThen<&X::m_fMarginV, &X::UpdateCellSize>),
    EditParam<&X::m_fCellSizeX>(u"m_fCellSizeX", u"Cell Size X [read only]").ReadOnly(),
    EditParam<&X::m_fCellSizeY>(u"m_fCellSizeY", u"Cell Size Y [read only]").ReadOnly(),
    EditParam<&X::m_blDrawRect>(u"m_blDrawRect", u"Draw Rect"),
    EditParam<&X::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamObject<&X::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", 1),
    EditParamObject<&X::m_pPSSelectEffect>(u"m_pPSSelectEffect", u"PS Select Effect", 1),
    EditParamFileName<&X::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&X::m_strSndFilename, &X::ReloadSounds>),
    EditParamFileName<&X::m_strSndResetFilename>(u"m_strSndResetFilename", u"Reset Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&X::m_strSndResetFilename, &X::ReloadSounds>),
    EditParamObject<&X::m_pGeomPopTile>(u"m_pGeomPopTile", u"Pop Tile", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&X::m_pGeomSelectedPopTile>(u"m_pGeomSelectedPopTile", u"Selected Pop Tile",
                                                 CGExpSimpleGeometryR::kClassID),
    EditParamObject<&X::m_pGeomSelectedNormTile>(u"m_pGeomSelectedNormTile", u"Selected Norm Tile",
                                                  CGExpSimpleGeometryR::kClassID),
    EditParamButton<&X::SaveInitData>(u"m_btnSaveInitData", u"Save init data").WithGet(&GetEditorButton),
    EditParamButton<&X::InitGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&X::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&X::ResetGame>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"X-Invert Puzzle Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGXInvertPuzzleLevelObject, &CGLevelObject::s_EditParams);

CGXInvertPuzzleLevelObject::CGXInvertPuzzleLevelObject() : CGCellPuzzleObject(u"xinvert_", LOTID_XInvertPuzzle)
{
    // Registers the three pictures, both effect slots, the renderer and both sounds with the
    // shared resource helper.
    m_Resources.AddGeometry(&m_pGeomPopTile);
    m_Resources.AddGeometry(&m_pGeomSelectedPopTile);
    m_Resources.AddGeometry(&m_pGeomSelectedNormTile);
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddParticleSystem(&m_pPSSelectEffect);
    m_Resources.KeepRenderer(&m_pRenderer);
    m_Resources.AddSounds({&m_sndEffect, &m_sndReset});
    m_Resources.SetSoundDevices(EGSoundDevices::Remake);
}

CGXInvertPuzzleLevelObject::~CGXInvertPuzzleLevelObject() { Clear(); }

void CGXInvertPuzzleLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_arrCells.clear();
    m_arrInitCells.clear();
    // The flags drop with the boards, so CellFromPoint and Draw treat the board as absent until a
    // new size or a load brings it back.
    m_blHasCells = m_blHasInitCells = false;
    m_sndEffect.Release();
    m_sndReset.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    AssignRef<CParticleSystem>(m_pPSSelectEffect, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pGeomPopTile, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pGeomSelectedPopTile, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pGeomSelectedNormTile, nullptr);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    // The highlight is reset as well, so the next pointer move builds a fresh one.
    ClearSelection();
}

void CGXInvertPuzzleLevelObject::ClearSelection()
{
    for (int32_t& s : m_nSelCells)
        s = -1;
}

bool CGXInvertPuzzleLevelObject::OnMouseLeave(float, float, uint32_t)
{
    ClearSelection();
    return false;
}

CGBoardGrid CGXInvertPuzzleLevelObject::Grid() const
{
    const int32_t n = CellCount();
    // With a CellCount of 0 the grid gets no columns or rows, so no point maps to a cell.
    return CGBoardGrid::FromCorner(GameCorner(), m_fCellSizeX, m_fCellSizeY, n > 0 ? static_cast<int32_t>(m_dwNumColumns) : 0,
                                   n > 0 ? static_cast<int32_t>(m_dwNumRows) : 0);
}

int32_t CGXInvertPuzzleLevelObject::CellFromPoint(float x, float y, uint8_t* value) const
{
    // Points outside the game rectangle, or any point while no board is held, never reach the
    // grid.
    if (!MiniGameHitTest(m_vPos, m_rcGame, x, y, nullptr) || !m_blHasCells)
        return -1;
    const int32_t cell = Grid().CellAt(x, y);
    // The size check also stops a grid index that lies past the stored board.
    if (cell < 0 || static_cast<size_t>(cell) >= m_arrCells.size())
        return -1;
    if (value)
        *value = m_arrCells[static_cast<size_t>(cell)];
    return cell;
}

int32_t CGXInvertPuzzleLevelObject::GetNeighbourCell(int32_t index, int32_t dx, int32_t dy) const
{
    return QX20::GetNeighbourCell(static_cast<int32_t>(m_dwNumColumns), static_cast<int32_t>(m_dwNumRows), index, dx, dy);
}

bool CGXInvertPuzzleLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // Once solved the highlight freezes, except in edit mode where the designer keeps working on
    // the board.
    if (m_blSolved && !m_blEditMode)
        return false;
    const int32_t index = CellFromPoint(x, y, nullptr);
    // Between the last column and the edge the old highlight stays.
    if (index == -1 || index == m_nSelCells[kSelCentre])
        return false;
    // The five slots are rebuilt together; a neighbour off the board keeps whatever
    // GetNeighbourCell returns, and the invert lambda and Draw check bounds before using any slot.
    m_nSelCells[kSelCentre] = index;
    m_nSelCells[kSelLeft] = GetNeighbourCell(index, -1, 0);
    m_nSelCells[kSelUp] = GetNeighbourCell(index, 0, -1);
    m_nSelCells[kSelRight] = GetNeighbourCell(index, 1, 0);
    m_nSelCells[kSelDown] = GetNeighbourCell(index, 0, 1);
    return true;
}

bool CGXInvertPuzzleLevelObject::OnMouseLBtnDown(float, float, uint32_t)
{
    // Slots outside the board are skipped, so a highlight at an edge or corner inverts only the
    // cells that exist; any nonzero value becomes 0.
    auto invert = [this](int32_t cell) {
        if (cell >= 0 && static_cast<size_t>(cell) < m_arrCells.size()) {
            uint8_t& v = m_arrCells[static_cast<size_t>(cell)];
            v = v == 0 ? 1 : 0;
        }
    };
    // Edit mode inverts only the centre cell, plays no sound and clears the solved state, so a
    // solved board can be edited back into play.
    if (m_blEditMode) {
        if (m_nSelCells[kSelCentre] == -1)
            return false;
        invert(m_nSelCells[kSelCentre]);
        m_blSolved = false;
        ClearSolved();
        return false;
    }
    if (m_blSolved || !m_blHasCells)
        return false;
    for (int32_t cell : m_nSelCells)
        invert(cell);
    m_sndEffect.Play();
    // The scan returns on the first raised cell, e.g. a 3 x 3 board with one raised corner stays
    // unsolved; only a board with no 1 anywhere reaches the signal.
    for (uint8_t v : m_arrCells)
        if (v == 1)
            return true;
    m_blSolved = true;
    // The highlight is dropped so nothing stays drawn as selected on the finished board.
    ClearSelection();
    SignalSolved();
    return true;
}

void CGXInvertPuzzleLevelObject::UpdateCellSize()
{
    MarginPitch(m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top, m_fMarginH, m_fMarginV,
                static_cast<int32_t>(m_dwNumColumns), static_cast<int32_t>(m_dwNumRows), m_fCellSizeX, m_fCellSizeY);
}

bool CGXInvertPuzzleLevelObject::SetMatrixSize(uint32_t rows, uint32_t columns)
{
    // Sizes past kMaxGridSide are refused before the casts to int32_t, so a huge unsigned value
    // cannot turn into a negative count.
    if (columns > static_cast<uint32_t>(kMaxGridSide) || rows > static_cast<uint32_t>(kMaxGridSide) ||
        !IsGridSizeAllowed(static_cast<int32_t>(columns), static_cast<int32_t>(rows)))
        return false;
    // An unchanged size keeps both boards, so entering the same count again in the editor loses no
    // layout.
    if (rows != m_dwNumRows || columns != m_dwNumColumns) {
        m_dwNumRows = rows;
        m_dwNumColumns = columns;
        m_arrCells.assign(static_cast<size_t>(CellCount()), 0);
        m_arrInitCells.assign(static_cast<size_t>(CellCount()), 0);
        m_blHasCells = m_blHasInitCells = true;
        ClearSelection();
    }
    // The pitch is recomputed even when the size is unchanged.
    UpdateCellSize();
    return true;
}

void CGXInvertPuzzleLevelObject::InitGame()
{
    // The pitch is refreshed first so the grid matches the current rectangle and margins; the copy
    // only happens while both boards are held.
    UpdateCellSize();
    if (m_blHasCells && m_blHasInitCells)
        m_arrCells = m_arrInitCells;
}

void CGXInvertPuzzleLevelObject::SaveInitData()
{
    if (m_blHasCells && m_blHasInitCells)
        m_arrInitCells = m_arrCells;
}

bool CGXInvertPuzzleLevelObject::SetBoards(const std::vector<uint8_t>& cells, const std::vector<uint8_t>& initCells)
{
    const auto n = static_cast<size_t>(CellCount());
    // Both boards must match the current counts; on a mismatch neither board nor flag changes.
    if (cells.size() != n || initCells.size() != n)
        return false;
    m_arrCells = cells;
    m_arrInitCells = initCells;
    m_blHasCells = m_blHasInitCells = true;
    return true;
}

void CGXInvertPuzzleLevelObject::SkipGame()
{
    for (uint8_t& v : m_arrCells)
        v = 0;
    m_sndEffect.Play();
    m_blSolved = true;
    SignalSolved();
}

void CGXInvertPuzzleLevelObject::ResetGame()
{
    if (m_blSolved)
        return;
    m_sndReset.Play();
    InitGame();
}

int CGXInvertPuzzleLevelObject::Update(int32_t stamp, float dt)
{
    // Whatever the base returns is passed on unchanged; the select effect advances only when that
    // value is 0.
    const int done = CGLevelObject::Update(stamp, dt);
    if (done == 0 && m_pPSSelectEffect)
        m_pPSSelectEffect->Update(dt, nullptr, nullptr);
    return done;
}

CGVector2 CGXInvertPuzzleLevelObject::CellCentre(int32_t cell) const
{
    return InsetCellCentre(cell, static_cast<int32_t>(m_dwNumColumns), m_rcGame.left, m_rcGame.top, m_fCellSizeX,
                           m_fCellSizeY, m_fMarginH, m_fMarginV);
}

bool CGXInvertPuzzleLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const CGMiniGameDrawScope frame(renderer, this, GameCentre());
    const float alpha = GetWorldAlpha();
    if (m_blHasCells) {
        for (size_t i = 0; i < m_arrCells.size(); ++i) {
            // Flat cells draw nothing; only raised ones get the pop tile.
            if (m_arrCells[i] == 0)
                continue;
            const CGVector2 c = CellCentre(static_cast<int32_t>(i));
            DrawGeometryAt(renderer, m_pGeomPopTile, {c.x, c.y, m_vPos.z}, alpha);
        }
        // Highlights draw over the tiles, picking the selected pop or selected flat picture by the
        // cell's value; slots off the board are skipped.
        for (int32_t cell : m_nSelCells) {
            if (cell < 0 || static_cast<size_t>(cell) >= m_arrCells.size())
                continue;
            const CGVector2 c = CellCentre(cell);
            CGExpSimpleGeometryR* g =
                m_arrCells[static_cast<size_t>(cell)] != 0 ? m_pGeomSelectedPopTile : m_pGeomSelectedNormTile;
            DrawGeometryAt(renderer, g, {c.x, c.y, m_vPos.z}, alpha);
        }
    }
    DrawBoardOutlineIfShown(renderer, m_blDrawRect, m_rcGame, alpha);
    return false;
}

bool CGXInvertPuzzleLevelObject::Serialize(CGRecord& r)
{
    // The field order below is the record format and is shared by reading and writing, so any
    // change moves both.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    SerializeFrame(r);
    r.Bool32(m_blDrawRect);
    r.Bool32(m_blSolved);
    GridCounts(r, m_dwNumColumns, m_dwNumRows);
    r.Float(m_fMarginH);
    r.Float(m_fMarginV);
    SerializeGeometrySlot(r, m_pGeomPopTile);
    SerializeGeometrySlot(r, m_pGeomSelectedPopTile);
    SerializeGeometrySlot(r, m_pGeomSelectedNormTile);
    // Boards follow GridCounts so BoardBytes checks their byte count against the counts just read.
    BoardBytes(r, m_arrCells, m_blHasCells, CellCount());
    BoardBytes(r, m_arrInitCells, m_blHasInitCells, CellCount());
    // A system that a read replaced is reset so it starts fresh; a slot left unchanged keeps its
    // running state.
    for (CParticleSystem** slot : {&m_pPSEffect, &m_pPSSelectEffect}) {
        const CParticleSystem* before = *slot;
        if (SerializePresentParticleSystem(r, *slot) && r.IsReading() && *slot != before)
            (*slot)->Reset();
    }
    r.String(m_strSndFilename);
    r.String(m_strSndResetFilename);
    // After a good read InitGame copies the initial board over the stored play board.
    if (r.IsReading() && r.Ok()) {
        ClearSelection();
        LoadSounds();
        InitGame();
    }
    return r.Ok();
}

} // namespace QX20
