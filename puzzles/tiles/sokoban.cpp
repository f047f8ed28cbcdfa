/*
 * A Sokoban board kept as one int of bit flags per cell, row by row, with the player at
 * m_nCurCell. Hovering picks one of four directions from the cursor's offset to the player. A
 * click then steps onto floor or pushes a box onto the floor beyond. Update slides the player, and
 * any pushed box, toward their targets. When the player arrives, it recomputes the open directions
 * and tests for a solve. In edit mode the same click also cycles the kind of the cell under the
 * cursor. Serialize stores the board, and after a read it reloads the sounds and puts the boxes
 * back on their start cells.
 */
#include "puzzles/tiles/sokoban.h"

#include <algorithm>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/env_geometry.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/maze_moves.h"
#include "puzzles/kit/record_blocks.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using G = CGSokobanPuzzleLevelObject;

constexpr int32_t kEmitterEditFlags = 1;

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_dwNumColumns, &G::m_dwNumRows, M, &G::SetBoardSize>;

// The first arrow role of a direction's group.
int32_t SokobanArrowGroup(int32_t dir)
{
    // Any value other than left, right or up falls to the down group.
    switch (dir) {
    case kMazeLeft:
        return G::kGeomArrowsLeft;
    case kMazeRight:
        return G::kGeomArrowsRight;
    case kMazeUp:
        return G::kGeomArrowsUp;
    default:
        return G::kGeomArrowsDown;
    }
}

} // namespace

// Setting the start point reruns InitGame, so the player jumps there and every box goes back to
// its start cell; margin setters recompute the cell size and the sound names reload the sounds.
constinit const CEditParamDesc CGSokobanPuzzleLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Sokoban Puzzle Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&G::m_dwNumColumns>(u"m_dwNumColumns", u"Num Columns in Matrix")
        .WithSet(kSetSide<&G::m_dwNumColumns>),
    EditParam<&G::m_dwNumRows>(u"m_dwNumRows", u"Num Rows in Matrix").WithSet(kSetSide<&G::m_dwNumRows>),
    EditParam<&G::m_fMarginH>(u"m_fMarginH", u"Cell Margin H")
        .WithSet(&SetMemberThen<&G::m_fMarginH, &G::UpdateCellSize>),
    EditParam<&G::m_fMarginV>(u"m_fMarginV", u"Cell Margin V")
        .WithSet(&SetMemberThen<&G::m_fMarginV, &G::UpdateCellSize>),
    EditParam<&G::m_fCellSizeX>(u"m_fCellSizeX", u"Cell Size X [read only]").ReadOnly(),
    EditParam<&G::m_fCellSizeY>(u"m_fCellSizeY", u"Cell Size Y [read only]").ReadOnly(),
    EditParam<&G::m_nStartPointID>(u"m_nStartPointID", u"Start point ID")
        .WithSet(&SetMemberThen<&G::m_nStartPointID, &G::InitGame>),
    EditParam<&G::m_fSpeed>(u"m_fSpeed", u"Speed"),
    EditParam<&G::m_blDrawRect>(u"m_blDrawRect", u"Draw Rect"),
    EditParam<&G::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamObject<&G::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", kEmitterEditFlags),
    EditParamObject<&G::m_pPSSelectEffect>(u"m_pPSSelectEffect", u"PS Select Effect", kEmitterEditFlags),
    EditParamFileName<&G::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndFilename, &G::ReloadSounds>),
    EditParamFileName<&G::m_strSndResetFilename>(u"m_strSndResetFilename", u"Reset Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndResetFilename, &G::ReloadSounds>),
    EditParamArray(u"m_arrGeometries", u"Geometries", &kElementListAccess<&G::m_arrGeometries>),
    EditParamButton<&G::InitGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&G::ResetGame>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Sokoban Puzzle Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGSokobanPuzzleLevelObject, &CGLevelObject::s_EditParams);

// Geometries, both particle systems and the two sounds are handed to m_Resources here.
CGSokobanPuzzleLevelObject::CGSokobanPuzzleLevelObject() : CGMiniGameObject(u"sokoban_", {}, kSkipResetRules)
{
    m_nCLSID = LOTID_SokobanPuzzle;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddEnvGeometries(&m_arrGeometries);
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddParticleSystem(&m_pPSSelectEffect);
    m_Resources.AddSounds({&m_sndStep, &m_sndReset});
    m_Resources.SetSoundDevices(EGSoundDevices::Remake);
}

CGSokobanPuzzleLevelObject::~CGSokobanPuzzleLevelObject() { ReleaseHeld(); }

// Shared by the destructor and Clear: both sounds are released and the references held on both
// particle systems dropped.
void CGSokobanPuzzleLevelObject::ReleaseHeld()
{
    m_sndStep.Release();
    m_sndReset.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    AssignRef<CParticleSystem>(m_pPSSelectEffect, nullptr);
}

void CGSokobanPuzzleLevelObject::Clear()
{
    // After the base clear the flags are set back and the held resources dropped; with the table
    // empty every cell lookup reads 0 until a size is set.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    ReleaseHeld();
    m_arrCells.clear();
    m_arrGeometries.Clear();
    m_blMoving = false;
    m_nMovingBoxCell = -1;
}

void CGSokobanPuzzleLevelObject::SetBoardSize(int32_t rows, int32_t columns)
{
    // The table is rebuilt, all walls, only when a side changes; the product is taken in 64 bits
    // so it cannot overflow int32 before the size_t cast. The cell size is recomputed either way.
    if (rows != m_dwNumRows || columns != m_dwNumColumns) {
        m_dwNumRows = rows;
        m_dwNumColumns = columns;
        m_arrCells.assign(static_cast<size_t>(int64_t{rows} * columns), kCellWall);
    }
    UpdateCellSize();
}

void CGSokobanPuzzleLevelObject::UpdateCellSize()
{
    MarginPitch(m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top, m_fMarginH, m_fMarginV,
                m_dwNumColumns, m_dwNumRows, m_fCellSizeX, m_fCellSizeY);
}

int32_t CGSokobanPuzzleLevelObject::CellBits(int32_t cell) const
{
    // An index outside the table reads 0, no bit set, so a place off the board counts as neither
    // floor nor box and blocks a move.
    return cell >= 0 && static_cast<size_t>(cell) < m_arrCells.size() ? m_arrCells[static_cast<size_t>(cell)] : 0;
}

void CGSokobanPuzzleLevelObject::SetBits(int32_t cell, int32_t set, int32_t clear)
{
    if (cell >= 0 && static_cast<size_t>(cell) < m_arrCells.size()) {
        int32_t& c = m_arrCells[static_cast<size_t>(cell)];
        // Clear goes before set, so a bit named in both ends set; SetBits(b, kCellBox, kCellFloor)
        // turns a floor cell into a box cell.
        c = (c & ~clear) | set;
    }
}

int32_t CGSokobanPuzzleLevelObject::Neighbour(int32_t cell, int32_t dx, int32_t dy) const
{
    return GetNeighbourCell(m_dwNumColumns, m_dwNumRows, cell, dx, dy);
}

CGVector2 CGSokobanPuzzleLevelObject::CellCentre(int32_t cell) const
{
    return MarginCellCentreFromCorner(cell, m_dwNumColumns, m_fCellSizeX, m_fCellSizeY);
}

int32_t CGSokobanPuzzleLevelObject::CellUnder(float x, float y) const
{
    if (!MiniGameHitTest(m_vPos, m_rcGame, x, y, nullptr))
        return -1;
    return CGBoardGrid::FromCorner(GameCorner(), m_fCellSizeX, m_fCellSizeY, m_dwNumColumns, m_dwNumRows).CellAt(x, y);
}

void CGSokobanPuzzleLevelObject::ComputeAllowedMoves()
{
    m_nAllowedDirs = 0;
    // A direction is open when the next cell has the floor bit, or holds a box with floor beyond
    // it. A box cell has no floor bit, since a push swaps the two, so a box against a box or a
    // wall is blocked. Direction values are bits ORed into m_nAllowedDirs.
    for (const CGMazeStep& s : kMazeSteps) {
        const int32_t n = Neighbour(m_nCurCell, s.dx, s.dy);
        const int32_t bits = CellBits(n);
        if ((bits & kCellFloor) || ((bits & kCellBox) && (CellBits(Neighbour(n, s.dx, s.dy)) & kCellFloor)))
            m_nAllowedDirs |= s.nDir;
    }
}

void CGSokobanPuzzleLevelObject::PlacePlayerOnStart()
{
    // Positions are measured from the game rect's top-left corner, as CellCentre gives them; the
    // target equals the position, so no move is pending.
    m_nCurCell = m_nStartPointID;
    const CGVector2 c = CellCentre(m_nCurCell);
    m_vPlayerPos = {c.x, c.y, 0.0f};
    m_vPlayerTarget = m_vPlayerPos;
    m_nPointedDir = -1;
    m_blMoving = false;
    m_nMovingBoxCell = -1;
}

void CGSokobanPuzzleLevelObject::InitGame()
{
    UpdateCellSize();
    PlacePlayerOnStart();
    // Two passes in this order: every box first becomes floor, then each cell marked as a box
    // start is overwritten whole with kBoxOnStart, whatever bits it had.
    for (int32_t& c : m_arrCells)
        if (c & kCellBox)
            c = (c & ~kCellBox) | kCellFloor;
    for (int32_t& c : m_arrCells)
        if (c & kCellBoxStart)
            c = kBoxOnStart;
    ComputeAllowedMoves();
}

void CGSokobanPuzzleLevelObject::ResetGame()
{
    // A solved board is left as it is; otherwise the reset sound plays and the board goes back to
    // its start.
    if (m_blSolved)
        return;
    m_sndReset.Play();
    InitGame();
}

void CGSokobanPuzzleLevelObject::Solve()
{
    // SignalSolved runs before m_blSolved is set.
    SignalSolved();
    m_blSolved = true;
}

void CGSokobanPuzzleLevelObject::CheckSolved()
{
    // Solved when every target cell holds a box; a board with no target cell is solved after its
    // first finished move.
    for (int32_t c : m_arrCells)
        if ((c & kCellTarget) && !(c & kCellBox))
            return;
    Solve();
}

void CGSokobanPuzzleLevelObject::SkipGame()
{
    PlacePlayerOnStart();
    // Every box is taken off, then every target cell is overwritten with kFilledTarget, so the
    // result depends on the targets, not on how many boxes there were.
    for (int32_t& c : m_arrCells)
        if (c & kCellBox)
            c = (c & ~kCellBox) | kCellFloor;
    for (int32_t& c : m_arrCells)
        if (c & kCellTarget)
            c = kFilledTarget;
    m_sndStep.Play();
    Solve();
}

bool CGSokobanPuzzleLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // Pointing stays frozen while solved or moving, so the arrows keep showing the move in
    // progress.
    if (m_blSolved || m_blMoving)
        return true;
    const CGVector2 corner = GameCorner();
    // The player position is corner-relative, so the game corner is added to compare it with the
    // cursor's level coordinates.
    m_nPointedDir = PointedMazeDirection(x - (m_vPlayerPos.x + corner.x), y - (m_vPlayerPos.y + corner.y));
    return true;
}

bool CGSokobanPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    const CGMazeStep* s = MazeStepOf(m_nPointedDir);
    // The move follows the direction last pointed at by hovering, not the click point; with no
    // pointed direction s is null and nothing moves.
    if (!m_blSolved && !m_blMoving && s && (m_nAllowedDirs & s->nDir)) {
        const int32_t n = Neighbour(m_nCurCell, s->dx, s->dy);
        const int32_t b = Neighbour(n, s->dx, s->dy);
        const CGVector2 cn = CellCentre(n);
        if (CellBits(n) & kCellFloor) {
            m_vPlayerTarget = {cn.x, cn.y, 0.0f};
            m_sndStep.Play();
            m_nCurCell = n;
            m_blMoving = true;
        } else if ((CellBits(n) & kCellBox) && (CellBits(b) & kCellFloor)) {
            const CGVector2 cb = CellCentre(b);
            m_vBoxPos = {cn.x, cn.y, 0.0f};
            m_vBoxTarget = {cb.x, cb.y, 0.0f};
            m_nMovingBoxCell = b;
            SetBits(b, kCellBox, kCellFloor);
            SetBits(n, kCellFloor, kCellBox);
            m_vPlayerTarget = {cn.x, cn.y, 0.0f};
            m_nCurCell = n;
            m_blMoving = true;
            m_sndStep.Play();
        }
    }
    // Cycle: wall, floor, box on start, empty target, then floor that becomes the start point;
    // cells holding any other value are left alone. The same click may already have moved the
    // player above.
    if (m_blEditMode) {
        // Authoring clicks work whatever the play did, solved or not.
        const int32_t c = CellUnder(x, y);
        const int32_t v = CellBits(c);
        // CellBits accepts any index, but the writes below index the table directly, so a miss
        // returns here.
        if (c < 0 || static_cast<size_t>(c) >= m_arrCells.size())
            return true;
        // Any wall bit counts as wall; the other kinds are matched only on exact values.
        if (v & kCellWall) {
            m_arrCells[static_cast<size_t>(c)] = kCellFloor;
        } else if (v == kCellFloor) {
            // The start cell never gets a box: it goes back to wall.
            m_arrCells[static_cast<size_t>(c)] = c == m_nStartPointID ? kCellWall : kBoxOnStart;
        } else if (v == kBoxOnStart) {
            m_arrCells[static_cast<size_t>(c)] = kEmptyTarget;
        } else if (v == kEmptyTarget) {
            m_arrCells[static_cast<size_t>(c)] = kCellFloor;
            m_nStartPointID = c;
            m_nCurCell = c;
            const CGVector2 cc = CellCentre(c);
            m_vPlayerPos = {cc.x, cc.y, 0.0f};
        }
    }
    return true;
}

int CGSokobanPuzzleLevelObject::Update(int32_t stamp, float dt)
{
    // When the base update declines, 1 is returned and nothing moves.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    if (m_blMoving) {
        // A speed not above 0 arrives at once: a move that never ended would lock the board.
        const float d = dt * m_fSpeed;
        // The box moves by the same step as the player. Only the player's arrival ends the move:
        // open directions are recomputed from the new cell, the box is drawn from its cell again,
        // and the solve test sees the box bits already in place.
        if (m_nMovingBoxCell >= 0)
            MazeMoveToward(m_vBoxPos, m_vBoxTarget, d);
        if (MazeMoveToward(m_vPlayerPos, m_vPlayerTarget, d)) {
            m_blMoving = false;
            ComputeAllowedMoves();
            m_nMovingBoxCell = -1;
            CheckSolved();
        }
    }
    // The select effect is updated every frame, moving or not.
    if (m_pPSSelectEffect)
        m_pPSSelectEffect->Update(dt, nullptr, nullptr);
    return 0;
}

int32_t CGSokobanPuzzleLevelObject::ArrowRole(int32_t dir) const
{
    // The role is the group's first role plus an offset: blocked when the direction is not open,
    // pointed (or pointed-moving during a move) for the pointed direction, else possible.
    const int32_t group = SokobanArrowGroup(dir);
    if (!(m_nAllowedDirs & dir))
        return group + kArrowBlocked;
    if (dir == m_nPointedDir)
        return group + (m_blMoving ? kArrowPointedMoving : kArrowPointed);
    return group + kArrowPossible;
}

void CGSokobanPuzzleLevelObject::DrawAuthoringCells(CQXRenderer* renderer, float alpha, const CGVector2& origin)
{
    renderer->ApplyTransforms();
    // Clamped before the cut: an alpha out of 0..1 must not leave the byte.
    const float a = alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f;
    // a * 128 / 255 * 255 is about a * 128, so alpha 1 puts 128 in the top byte and alpha 0.5 puts
    // 64, over kBoardOutlineRGB.
    const uint32_t wall = (static_cast<uint32_t>(a * 128.0f / 255.0f * 255.0f) << 24) | kBoardOutlineRGB;
    const uint32_t target = ScaleColorAlpha(0x80000000u | kTargetQuadRGB, alpha);
    CGRect uv;
    uv.Set(0.0f, 0.0f, 1.0f, 1.0f);
    // Only cells that are both in the table and within columns x rows are drawn, since a loaded
    // table keeps its stored count.
    const int64_t cells = std::min<int64_t>(static_cast<int64_t>(m_arrCells.size()), int64_t{m_dwNumColumns} * m_dwNumRows);
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t v = m_arrCells[static_cast<size_t>(i)];
        // Only wall and target cells get a quad; a cell with both bits takes the wall colour.
        if (!(v & (kCellWall | kCellTarget)))
            continue;
        const CGVector2 c = CellCentre(i);
        const float x = origin.x + c.x, y = origin.y + c.y;
        CGRect rc;
        rc.Set(x - m_fCellSizeX / 2.0f, y - m_fCellSizeY / 2.0f, x + m_fCellSizeX / 2.0f, y + m_fCellSizeY / 2.0f,
               0.0f);
        renderer->DrawTexturedRect(nullptr, rc, (v & kCellWall) ? wall : target, uv);
    }
}

bool CGSokobanPuzzleLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, GameCentre());
    const float alpha = GetWorldAlpha();
    // Positions are kept from the rectangle's top-left corner; the drawing
    // origin is its centre.
    const CGVector2 origin{-(m_rcGame.right - m_rcGame.left) / 2.0f, -(m_rcGame.bottom - m_rcGame.top) / 2.0f};
    auto role = [this](int32_t i) -> CGExpSimpleGeometryR* {
        CGEnvGeometry* e = m_arrGeometries.GetAt(i);
        return e ? e->GetGeometry() : nullptr;
    };
    auto put = [renderer](CGExpSimpleGeometryR* g, float x, float y) { DrawGeometryAt(renderer, g, x, y); };
    // Without box geometry no box is drawn; the moving box is skipped at its cell and drawn at its
    // animated position instead.
    if (CGExpSimpleGeometryR* box = role(kGeomBox)) {
        const int32_t cells = static_cast<int32_t>(m_arrCells.size());
        for (int32_t i = 0; i < cells; ++i)
            if ((m_arrCells[static_cast<size_t>(i)] & kCellBox) && i != m_nMovingBoxCell) {
                const CGVector2 c = CellCentre(i);
                put(box, origin.x + c.x, origin.y + c.y);
            }
        if (m_nMovingBoxCell >= 0)
            put(box, origin.x + m_vBoxPos.x, origin.y + m_vBoxPos.y);
    }
    {
        CGMatrix m;
        // The player and all four arrows share one translation to the player, pushed and popped so
        // later drawing keeps the board transform.
        m.SetTranslation(origin.x + m_vPlayerPos.x, origin.y + m_vPlayerPos.y, 0.0f);
        renderer->PushTransform();
        renderer->MultWorldTransform(m);
        put(role(kGeomPlayer), 0.0f, 0.0f);
        for (int32_t dir : {kMazeLeft, kMazeRight, kMazeUp, kMazeDown})
            put(role(ArrowRole(dir)), 0.0f, 0.0f);
        renderer->PopTransform();
    }
    if (m_blDrawRect) {
        CGRect outline;
        // From origin to -origin spans the whole rect around its centre.
        outline.Set(origin.x, origin.y, -origin.x, -origin.y, m_rcGame.z);
        renderer->ApplyTransforms();
        DrawBoardOutline(renderer, outline, alpha);
    }
    // Authoring quads are drawn last, over the boxes, player and outline.
    if (m_blEditMode)
        DrawAuthoringCells(renderer, alpha, origin);
    return true;
}

bool CGSokobanPuzzleLevelObject::Serialize(CGRecord& r)
{
    // Reading and writing share this order: head, frame, two flags, size, margins, start, speed,
    // cells, geometries, effects; a failed size read stops before the rest.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    SerializeFrame(r);
    r.Bool32(m_blDrawRect);
    r.Bool32(m_blSolved);
    if (!SerializeBoardColumnsRows(r, m_dwNumColumns, m_dwNumRows))
        return false;
    r.Float(m_fMarginH);
    r.Float(m_fMarginV);
    r.Int32(m_nStartPointID);
    r.Float(m_fSpeed);
    // The stored count is kept as it is, whatever the board says.
    if (!r.Ok() || !CountedInt32Block(r, m_arrCells) || !SerializeEnvGeometryList(r, m_arrGeometries))
        return r.Fail();
    if (!SerializeBoardEffects(r, m_pPSEffect, m_pPSSelectEffect, m_strSndFilename, m_strSndResetFilename))
        return r.Fail();
    // The sounds are loaded again from the file names just read.
    if (r.IsReading()) {
        LoadSounds();
        // The boxes start from their start cells; solved stays as stored.
        InitGame();
    }
    return r.Ok();
}

} // namespace QX20
