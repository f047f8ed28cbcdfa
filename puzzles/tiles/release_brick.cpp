/*
 * Implements the brick release puzzle, its palette of brick types and its bricks. Pointer events
 * choose a brick by its board cell and keep its index in m_Drag. OnMouseMove adds the pointer's
 * motion to that brick's offset along its axis, and SettleDragBrick turns whole cells of that
 * offset into moves, asking BrickAtCell whether the next cell is taken. DropDragBrick snaps the
 * brick, and CheckSolved tests whether brick 0 covers the finish cell. InitGame, SkipGame,
 * SaveInitData and SaveTrueData copy positions between the current, start and solution fields.
 * Reading a record always ends in InitGame.
 */
#include "puzzles/tiles/release_brick.h"

#include <algorithm>
#include <cmath>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

using G = CGReleaseBrickLevelObject;
using B = CGReleaseBrickLevelObject::CBrick;
using T = CGReleaseBrickLevelObject::CBrickType;

// Edit flags passed with the palette geometry parameter.
constexpr int32_t kGeometryEditFlags = 0x300;

// Puzzle-specific actions numbered from kMiniGameOwnAction: show is kMiniGameOwnAction and hide is
// the next value. OnGameAction handles both.
enum : int32_t { kActionShowMain = kMiniGameOwnAction, kActionHideMain };

// Event words mapped to actions. The help text in the editor parameters lists the same four words.
constexpr CGMiniGameWord kBrickWords[] = {
    {u"skip_btn", kMiniGameSkip, true},
    {u"reset", kMiniGameReset, true},
    {u"show_main_brick", kActionShowMain, true},
    {u"hide_main_brick", kActionHideMain, true},
};
// Built once from the word table and passed to the base constructor.
constexpr CGMiniGameEventRules kBrickRules = MiniGameRules(kBrickWords);

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_dwNumColumns, &G::m_dwNumRows, M, &G::UpdateCellSize>;

} // namespace

// ---- the palette and the bricks

T::~CBrickType() { AssignRef<CGExpSimpleGeometryR>(m_pGeom, nullptr); }

// The palette entry's editor fields: its length in cells and its counted geometry.
constinit const CEditParamDesc T::s_arrEditParams[] = {
    EditParam<&T::m_nLength>(u"m_nLength", u"Length (in cells)"),
    EditParamObject<&T::m_pGeom>(u"m_pGeom", u"Geometry", kGeometryEditFlags),
};
QX_DEFINE_EDIT_PARAMS(CGReleaseBrickLevelObject::CBrickType, nullptr);

// The length is read or written first. Because of &&, a failed length leaves the geometry slot
// untouched.
bool T::Serialize(CGRecord& r)
{
    // A geometry that cannot be made drawable is dropped; the stream goes on.
    return r.Int32(m_nLength) && SerializeGeometrySlot(r, m_pGeom) && r.Ok();
}

// Editor fields of one brick, covering the current, start and solution positions.
constinit const CEditParamDesc B::s_arrEditParams[] = {
    EditParam<&B::m_blVisible>(u"m_blVisible", u"Visible"),
    EditParam<&B::m_nType>(u"m_nType", u"Type"),
    EditParam<&B::m_blVertical>(u"m_blVertical", u"Vertical"),
    EditParam<&B::m_nCellPosX>(u"m_nCellPosX", u"CellPosX"),
    EditParam<&B::m_nCellPosY>(u"m_nCellPosY", u"CellPosY"),
    EditParam<&B::m_fCellPosDelta>(u"m_fCellPosDelta", u"CellPosDelta"),
    EditParam<&B::m_nInitCellPosX>(u"m_nInitCellPosX", u"Init CellPosX"),
    EditParam<&B::m_nInitCellPosY>(u"m_nInitCellPosY", u"Init CellPosY"),
    EditParam<&B::m_nTrueCellPosX>(u"m_nTrueCellPosX", u"True CellPosX"),
    EditParam<&B::m_nTrueCellPosY>(u"m_nTrueCellPosY", u"True CellPosY"),
};
QX_DEFINE_EDIT_PARAMS(CGReleaseBrickLevelObject::CBrick, nullptr);

// The field order is the record layout: 4+1+1+4+4+4+4+4+4+4 bytes gives the 34 of kRecordBytes.
// Only the last field's result is returned.
bool B::Serialize(CGRecord& r)
{
    r.Int32(m_nType);
    r.Bool8(m_blVertical);
    r.Bool8(m_blVisible);
    r.Int32(m_nCellPosX);
    r.Int32(m_nCellPosY);
    r.Float(m_fCellPosDelta);
    r.Int32(m_nInitCellPosX);
    r.Int32(m_nInitCellPosY);
    r.Int32(m_nTrueCellPosX);
    return r.Int32(m_nTrueCellPosY);
}

// ---- the puzzle

constinit const CEditParamDesc CGReleaseBrickLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Release Brick Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&G::m_dwNumColumns>(u"m_dwNumColumns", u"Num Columns in Matrix")
        .WithSet(kSetSide<&G::m_dwNumColumns>),
    EditParam<&G::m_dwNumRows>(u"m_dwNumRows", u"Num Rows in Matrix").WithSet(kSetSide<&G::m_dwNumRows>),
    EditParam<&G::m_fCellSizeX>(u"m_fCellSizeX", u"Cell Size X [read only]").ReadOnly(),
    EditParam<&G::m_fCellSizeY>(u"m_fCellSizeY", u"Cell Size Y [read only]").ReadOnly(),
    EditParam<&G::m_nFinishCellX>(u"m_nFinishCellX", u"Finish CellX"),
    EditParam<&G::m_nFinishCellY>(u"m_nFinishCellY", u"Finish CellY"),
    EditParam<&G::m_blDrawRect>(u"m_blDrawRect", u"Draw Rect"),
    EditParam<&G::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamFileName<&G::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndFilename, &G::ReloadSounds>),
    EditParamFileName<&G::m_strSndResetFilename>(u"m_strSndResetFilename", u"Reset Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndResetFilename, &G::ReloadSounds>),
    EditParamArray(u"m_arrBickPalette", u"Brick Palette", &kElementListAccess<&G::m_arrBickPalette>),
    EditParamArray(u"m_arrBicks", u"Bricks", &kElementListAccess<&G::m_arrBicks>),
    EditParamButton<&G::SaveInitData>(u"m_btnSaveInitData", u"Save init data").WithGet(&GetEditorButton),
    EditParamButton<&G::SaveTrueData>(u"m_btnSaveTrueData", u"Save True Data").WithGet(&GetEditorButton),
    EditParamButton<&G::InitGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamHelp(u"m_btnHelp", u"Info", u"skip_btn\n reset\n show_main_brick\n hide_main_brick\n"),
    QX_EDIT_GROUP_END(u"Release Brick Level Object"),
};
// The puzzle's fields are chained after the common level object parameters.
QX_DEFINE_EDIT_PARAMS(CGReleaseBrickLevelObject, &CGLevelObject::s_EditParams);

// The base gets the "releasebrick_" prefix, a start position of (512, 384, 0) and the event rules.
CGReleaseBrickLevelObject::CGReleaseBrickLevelObject()
    : CGMiniGameObject(u"releasebrick_", {512.0f, 384.0f, 0.0f}, kBrickRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_ReleaseBrick;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // The game rectangle is 420 by 420, centred on the object's origin. Cell sizes come from it in
    // UpdateCellSize.
    m_rcGame.Set(-210.0f, -210.0f, 210.0f, 210.0f, 0.0f);
    // Both sound holders are registered so the resource code loads and releases them with the
    // object.
    m_Resources.AddSounds({&m_snd, &m_sndReset});
    // The resource walk reaches every palette type's geometry. It reads the palette when the walk
    // runs, so later edits to the palette are seen.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int i = 0; i < m_arrBickPalette.GetCount(); ++i)
            visit(m_arrBickPalette.GetAt(i)->m_pGeom);
    });
}

CGReleaseBrickLevelObject::~CGReleaseBrickLevelObject()
{
    // Releases the two sound holders.
    m_snd.Release();
    m_sndReset.Release();
}

// The flags go back to their defaults. The board size, finish cell and solved flag are left as
// they are.
void CGReleaseBrickLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_snd.Release();
    m_sndReset.Release();
    // The drag is dropped before the brick list is emptied, so no index points into the old list.
    m_Drag.Drop();
    m_arrBicks.Clear();
    m_arrBickPalette.Clear();
}

void CGReleaseBrickLevelObject::OnGameAction(int32_t action)
{
    // Any other action goes to the base. Show and hide only set the visibility of brick 0, the
    // main brick. A hidden brick still blocks others, because BrickAtCell ignores visibility.
    if (action != kActionShowMain && action != kActionHideMain)
        CGMiniGameObject::OnGameAction(action);
    else if (CBrick* main = m_arrBicks.GetAt(0))
        main->m_blVisible = action == kActionShowMain;
}

void CGReleaseBrickLevelObject::UpdateCellSize()
{
    // Divides the game rectangle's width and height over the column and row counts with zero
    // margins. Runs from InitGame and from the editor's side setters.
    MarginPitch(m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top, 0.0f, 0.0f, m_dwNumColumns,
                m_dwNumRows, m_fCellSizeX, m_fCellSizeY);
}

int32_t CGReleaseBrickLevelObject::GetBrickLength(int32_t type) const
{
    // The type is an index into the palette. A missing entry gives -1, which every caller treats
    // as "cannot move or cover".
    const CBrickType* t = m_arrBickPalette.GetAt(type);
    return t ? t->m_nLength : -1;
}

int32_t CGReleaseBrickLevelObject::BrickAtCell(int64_t column, int64_t row) const
{
    // Linear scan; the first brick covering the cell wins. The arithmetic is 64-bit, so y + length
    // cannot overflow.
    for (int i = 0; i < m_arrBicks.GetCount(); ++i) {
        const CBrick* b = m_arrBicks.GetAt(i);
        const int64_t length = GetBrickLength(b->m_nType);
        // Skips bricks whose type is missing or has zero length, so they occupy no cell.
        if (length < 1)
            continue;
        const int64_t x = b->m_nCellPosX, y = b->m_nCellPosY;
        // Example: a vertical brick at (2,1) with length 3 covers rows 1 to 3 of column 2. The
        // cell (2,4) fails 4 < 1+3.
        if (b->m_blVertical ? (column == x && y <= row && row < y + length)
                            : (row == y && x <= column && column < x + length))
            return i;
    }
    return -1;
}

int32_t CGReleaseBrickLevelObject::BrickAtPoint(float x, float y) const
{
    // A point outside the game rectangle never reaches the grid.
    if (!MiniGameHitTest(m_vPos, m_rcGame, x, y, nullptr))
        return -1;
    const CGBoardGrid grid =
        CGBoardGrid::FromCorner(GameCorner(), m_fCellSizeX, m_fCellSizeY, m_dwNumColumns, m_dwNumRows);
    // A negative cell means the point lies in the rectangle but on no cell.
    const int32_t cell = grid.CellAt(x, y);
    return cell < 0 ? -1 : BrickAtCell(grid.Column(cell), grid.Row(cell));
}

G::CAxis CGReleaseBrickLevelObject::AxisOf(const CBrick& b) const
{
    // Along the brick: the line size is the row count for a vertical brick and the column count
    // otherwise. The cell size follows the same axis.
    return {GetBrickLength(b.m_nType), b.m_blVertical ? m_dwNumRows : m_dwNumColumns,
            b.m_blVertical ? m_fCellSizeY : m_fCellSizeX};
}

bool CGReleaseBrickLevelObject::Blocked(const CBrick& b, int64_t along) const
{
    // Looks up the cell at along on the brick's own row or column. Callers pass the cell just past
    // an end (p + length or p - 1), so the brick never blocks itself. The board edge is checked
    // separately.
    return b.m_blVertical ? BrickAtCell(b.m_nCellPosX, along) >= 0 : BrickAtCell(along, b.m_nCellPosY) >= 0;
}

void CGReleaseBrickLevelObject::SettleDragBrick()
{
    // Does nothing when no brick is being dragged (index -1).
    CBrick* b = m_arrBicks.GetAt(m_Drag.nIndex);
    if (!b)
        return;
    const CAxis a = AxisOf(*b);
    float& d = b->m_fCellPosDelta;
    int32_t& p = b->AxisPos();
    // A brick longer than its line has no cell to go to.
    if (a.nLength < 1 || a.nLength > a.nLine) {
        d = 0.0f;
        return;
    }
    // Onto its line first (a stored position may lie anywhere), so that a
    // brick crosses at most the whole line below.
    p = std::clamp(p, 0, a.nLine - a.nLength);
    for (int32_t step = 0; step <= a.nLine && std::fabs(d) > a.fCell / 2.0f; ++step) {
        if (d > 0.0f) {
            // A taken cell ahead cancels the rest of the offset, so the brick rests against its
            // neighbour.
            if (Blocked(*b, int64_t{p} + a.nLength)) {
                d = 0.0f;
                break;
            }
            d -= a.fCell;
            // Passing the far edge puts the brick flush with the edge and zeroes the offset.
            if (++p + a.nLength > a.nLine) {
                p = a.nLine - a.nLength;
                d = 0.0f;
            }
        } else {
            if (Blocked(*b, int64_t{p} - 1)) {
                d = 0.0f;
                break;
            }
            d += a.fCell;
            if (--p < 0) {
                p = 0;
                d = 0.0f;
            }
        }
    }
    // A cell size of 0 or not a number ends the walk without a cell to keep an offset in.
    if (std::fabs(d) > a.fCell / 2.0f)
        d = 0.0f;
}

// Settling first keeps any whole cells of offset as moves. Zeroing afterwards snaps the brick to
// that cell.
void CGReleaseBrickLevelObject::DropDragBrick()
{
    if (CBrick* b = m_arrBicks.GetAt(m_Drag.nIndex)) {
        SettleDragBrick();
        b->m_fCellPosDelta = 0.0f;
    }
    // The drag ends even when the index named no brick.
    m_Drag.nIndex = -1;
}

bool CGReleaseBrickLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // While solved or in edit mode, clicks pass through.
    if (m_blSolved || m_blEditMode)
        return false;
    const int32_t b = BrickAtPoint(x, y);
    // A click off every brick lets go of the dragged brick and resets the last pointer point. It
    // still returns true.
    if (b < 0) {
        DropDragBrick();
        m_Drag.See(0.0f, 0.0f);
        return true;
    }
    // Clicking the same brick again keeps its current offset. Clicking another brick drops the
    // first one before taking the new one.
    if (b != m_Drag.nIndex) {
        DropDragBrick();
        m_Drag.nIndex = b;
    }
    m_Drag.See(x, y);
    return true;
}

bool CGReleaseBrickLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    if (m_blSolved)
        return false;
    // Without a dragged brick the move is consumed but does nothing.
    CBrick* b = m_arrBicks.GetAt(m_Drag.nIndex);
    if (!b)
        return true;
    const CAxis a = AxisOf(*b);
    const CGVector3 step = m_Drag.Follow(x, y);
    float& d = b->m_fCellPosDelta;
    int32_t& p = b->AxisPos();
    bool sound = true;
    // Only the pointer's motion along the brick's axis counts.
    d += b->m_blVertical ? step.y : step.x;
    // A brick that cannot fit its line never gets an offset.
    if (a.nLength < 1 || a.nLength > a.nLine) {
        d = 0.0f;
        sound = false;
    }
    if (d > 0.0f) {
        if (Blocked(*b, int64_t{p} + a.nLength)) {
            d = 0.0f;
            sound = false;
        }
        if (int64_t{p} + a.nLength >= a.nLine) {
            p = a.nLine - a.nLength;
            d = 0.0f;
            sound = false;
        }
    }
    if (d < 0.0f) {
        if (Blocked(*b, int64_t{p} - 1)) {
            d = 0.0f;
            sound = false;
        }
        if (p <= 0) {
            p = 0;
            d = 0.0f;
            sound = false;
        }
    }
    // The move sound starts only when it is loaded and not already playing, so a steady drag does
    // not restart it.
    if (sound && m_snd.Peek() && !m_snd.Peek()->IsPlaying())
        m_snd.Play();
    // Settling and the solved check run on every move, so the puzzle can be solved mid-drag.
    // CheckSolved then drops the brick itself.
    SettleDragBrick();
    CheckSolved();
    return true;
}

// Both releasing the button and leaving the area end a drag here. Once solved, it returns false.
bool CGReleaseBrickLevelObject::EndDrag()
{
    if (m_blSolved)
        return false;
    DropDragBrick();
    m_Drag.See(0.0f, 0.0f);
    return true;
}

bool CGReleaseBrickLevelObject::CheckSolved()
{
    // Brick 0 is the main brick; an empty list is never solved.
    const CBrick* m = m_arrBicks.GetAt(0);
    if (m_blSolved || !m)
        return m_blSolved;
    const int64_t length = GetBrickLength(m->m_nType);
    const int64_t x = m->m_nCellPosX, y = m->m_nCellPosY;
    // The same coverage test as BrickAtCell. Example: a horizontal main brick at (1,2) with length
    // 2 covers the finish cell (2,2), because 1 <= 2 < 3.
    const bool covered = m->m_blVertical ? m_nFinishCellX == x && y <= m_nFinishCellY && m_nFinishCellY < y + length
                                         : m_nFinishCellY == y && x <= m_nFinishCellX && m_nFinishCellX < x + length;
    if (covered) {
        // The drag is dropped before the solved signal goes out.
        DropDragBrick();
        SignalSolved();
        m_blSolved = true;
    }
    return m_blSolved;
}

void CGReleaseBrickLevelObject::InitGame()
{
    // Cell sizes are recomputed, since the rectangle or board size may have changed in the editor.
    UpdateCellSize();
    m_blSolved = false;
    DropDragBrick();
    m_Drag.See(0.0f, 0.0f);
    // Only the current cell positions are reset. An offset is cleared only on the dragged brick,
    // through DropDragBrick.
    for (int i = 0; i < m_arrBicks.GetCount(); ++i) {
        CBrick* b = m_arrBicks.GetAt(i);
        b->m_nCellPosX = b->m_nInitCellPosX;
        b->m_nCellPosY = b->m_nInitCellPosY;
    }
}

// Signals solved and moves every brick to its saved solution cell. Once solved, nothing happens.
void CGReleaseBrickLevelObject::SkipGame()
{
    if (m_blSolved)
        return;
    DropDragBrick();
    SignalSolved();
    m_blSolved = true;
    for (int i = 0; i < m_arrBicks.GetCount(); ++i) {
        CBrick* b = m_arrBicks.GetAt(i);
        b->m_nCellPosX = b->m_nTrueCellPosX;
        b->m_nCellPosY = b->m_nTrueCellPosY;
    }
}

// While solved, a reset is ignored and the reset sound does not play.
void CGReleaseBrickLevelObject::ResetGame()
{
    if (m_blSolved)
        return;
    m_sndReset.Play();
    InitGame();
}

// Editor button: the current layout becomes the start layout used by InitGame.
void CGReleaseBrickLevelObject::SaveInitData()
{
    for (int i = 0; i < m_arrBicks.GetCount(); ++i) {
        CBrick* b = m_arrBicks.GetAt(i);
        b->m_nInitCellPosX = b->m_nCellPosX;
        b->m_nInitCellPosY = b->m_nCellPosY;
    }
}

// Editor button: the current layout becomes the solution SkipGame jumps to.
void CGReleaseBrickLevelObject::SaveTrueData()
{
    for (int i = 0; i < m_arrBicks.GetCount(); ++i) {
        CBrick* b = m_arrBicks.GetAt(i);
        b->m_nTrueCellPosX = b->m_nCellPosX;
        b->m_nTrueCellPosY = b->m_nCellPosY;
    }
}

bool CGReleaseBrickLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // Half the rectangle's width and height move positions from the board's top-left corner to the
    // centred drawing origin.
    const float hw = (m_rcGame.right - m_rcGame.left) / 2.0f, hh = (m_rcGame.bottom - m_rcGame.top) / 2.0f;
    CGMiniGameDrawScope scope(renderer, this, GameCentre());
    const float alpha = GetWorldAlpha();
    const float cx = m_fCellSizeX, cy = m_fCellSizeY;
    for (int i = 0; i < m_arrBicks.GetCount(); ++i) {
        const CBrick* b = m_arrBicks.GetAt(i);
        const CBrickType* t = m_arrBickPalette.GetAt(b->m_nType);
        // Hidden bricks, bricks whose type is missing and types without geometry are not drawn.
        if (!b->m_blVisible || !t || !t->m_pGeom)
            continue;
        const auto length = static_cast<float>(t->m_nLength);
        const auto x = static_cast<float>(b->m_nCellPosX), y = static_cast<float>(b->m_nCellPosY);
        // The brick's centre is placed in board units, with the offset added along its axis.
        // Example: cx = 70, a horizontal brick of length 2 at x = 1 gives mx = 70 + 70 = 140,
        // which is 140 - 210 = -70 from the centre.
        const float mx = b->m_blVertical ? cx * (x + 0.5f) : 0.5f * length * cx + cx * x + b->m_fCellPosDelta;
        const float my = b->m_blVertical ? 0.5f * length * cy + cy * y + b->m_fCellPosDelta : (y + 0.5f) * cy;
        DrawGeometryAt(renderer, t->m_pGeom, mx - hw, my - hh);
    }
    // The drawing origin is the rectangle's centre: the outline goes round the board.
    if (m_blDrawRect)
        DrawCentredBoardOutline(renderer, m_rcGame, alpha);
    return true;
}

bool CGReleaseBrickLevelObject::Serialize(CGRecord& r)
{
    // The field order below is the record layout and must match for reading and writing.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    SerializeFrame(r);
    r.Bool8(m_blDrawRect);
    r.Bool8(m_blSolved);
    if (!SerializeBoardColumnsRows(r, m_dwNumColumns, m_dwNumRows))
        return false;
    r.Int32(m_nFinishCellX);
    r.Int32(m_nFinishCellY);
    r.String(m_strSndFilename);
    r.String(m_strSndResetFilename);
    // The drag is dropped before the lists are replaced, so its index cannot point into the new
    // bricks.
    if (r.IsReading())
        m_Drag.Drop();
    // Each list is given its per-element byte count: the minimum for a palette entry and the fixed
    // size for a brick.
    if (!r.Ok() || !SerializeElementList(r, m_arrBickPalette, CBrickType::kMinRecordBytes) ||
        !SerializeElementList(r, m_arrBicks, CBrick::kRecordBytes))
        return r.Fail();
    if (r.IsReading()) {
        // Devices come from the record before the sounds load.
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
        // A loaded puzzle starts again, even one saved solved (its flags stay).
        InitGame();
    }
    return r.Ok();
}

} // namespace QX20
