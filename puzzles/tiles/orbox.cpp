/*
 * Runs the orbox puzzle: a grid of cells, each with border flags on its four sides, and a marker
 * that a click sends sliding in the pointed direction until a border or the board's edge stops it.
 * UpdateCellLayout derives the cell size from the game rectangle and margins and places each
 * cell's centre from the rectangle's corner. ComputeAllowedMoves turns the borders round the
 * marker's cell into direction bits, which Draw shows as arrows. Update moves the marker toward
 * its target; on arrival it recomputes the moves and signals solved if the marker rests on the end
 * cell.
 */
#include "puzzles/tiles/orbox.h"

#include <cstdlib>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/maze_moves.h"
#include "puzzles/kit/record_blocks.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

namespace {

using G = CGOrboxPuzzleLevelObject;
using E = CGOrboxPuzzleElement;

constexpr int32_t kGeometryEditFlags = 0x300;
constexpr int32_t kEmitterEditFlags = 1;
// pi / 2 and pi radians, the turns used for bars and arrows.
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;

// A border flag from the editor, with its bit in the mask.
template <bool E::*M>
bool SetBorderFlag(CEditParams* self, const CEditParamDesc& desc, const CEditParamValue& in)
{
    // Once the flag is stored, the mask is rebuilt from all four flags, so m_dwBorders follows the
    // editor.
    if (!editparam_detail::SetMember<M>(self, desc, in))
        return false;
    static_cast<E*>(self)->RebuildBorders();
    return true;
}

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_dwNumColumns, &G::m_dwNumRows, M, &G::SetBoardSize>;

// The border bit a cell carries on the side a slide leaves it by: the direction's own.
int32_t LeavingBit(int32_t dir) { return dir; }

bool ColorAs4Floats(CGRecord& r, CGColor& c)
{
    r.Float(c.r);
    r.Float(c.g);
    r.Float(c.b);
    return r.Float(c.a);
}

} // namespace

// ---- a cell

constinit const CEditParamDesc E::s_arrEditParams[] = {
    EditParam<&E::m_blUp>(u"m_blUp", u"Up Border").WithSet(&SetBorderFlag<&E::m_blUp>),
    EditParam<&E::m_blDown>(u"m_blDown", u"Down Border").WithSet(&SetBorderFlag<&E::m_blDown>),
    EditParam<&E::m_blLeft>(u"m_blLeft", u"Left Border").WithSet(&SetBorderFlag<&E::m_blLeft>),
    EditParam<&E::m_blRight>(u"m_blRight", u"Right Border").WithSet(&SetBorderFlag<&E::m_blRight>),
};
QX_DEFINE_EDIT_PARAMS(CGOrboxPuzzleElement, nullptr);

void CGOrboxPuzzleElement::RebuildBorders()
{
    // m_dwBorders is the mask the move tests read, while Draw reads the four flags, so this keeps
    // the two in step.
    m_dwBorders = (m_blUp ? kMazeUp : 0) | (m_blDown ? kMazeDown : 0) | (m_blLeft ? kMazeLeft : 0) |
                  (m_blRight ? kMazeRight : 0);
}

bool CGOrboxPuzzleElement::Serialize(CGRecord& r)
{
    r.Bool32(m_blUp);
    r.Bool32(m_blDown);
    r.Bool32(m_blLeft);
    r.Bool32(m_blRight);
    // The mask is read back as stored, beside the flags; UpdateCellLayout rebuilds it for the
    // cells on the board.
    return r.Int32(m_dwBorders);
}

// ---- the puzzle

constinit const CEditParamDesc CGOrboxPuzzleLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Orbox Puzzle Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&G::m_dwNumColumns>(u"m_dwNumColumns", u"Num Columns in Matrix")
        .WithSet(kSetSide<&G::m_dwNumColumns>),
    EditParam<&G::m_dwNumRows>(u"m_dwNumRows", u"Num Rows in Matrix").WithSet(kSetSide<&G::m_dwNumRows>),
    EditParam<&G::m_fMarginH>(u"m_fMarginH", u"Cell Margin H")
        .WithSet(&SetMemberThen<&G::m_fMarginH, &G::UpdateCellLayout>),
    EditParam<&G::m_fMarginV>(u"m_fMarginV", u"Cell Margin V")
        .WithSet(&SetMemberThen<&G::m_fMarginV, &G::UpdateCellLayout>),
    EditParam<&G::m_fCellSizeX>(u"m_fCellSizeX", u"Cell Size X [read only]").ReadOnly(),
    EditParam<&G::m_fCellSizeY>(u"m_fCellSizeY", u"Cell Size Y [read only]").ReadOnly(),
    EditParam<&G::m_vColorArrowInactive>(u"m_vColorArrowInactive", u"Color arrow inactive"),
    EditParam<&G::m_vColorArrowActive>(u"m_vColorArrowActive", u"Color arrow active"),
    EditParam<&G::m_nStartPointID>(u"m_nStartPointID", u"Start point ID")
        .WithSet(&SetMemberThen<&G::m_nStartPointID, &G::InitGame>),
    EditParam<&G::m_nEndPointID>(u"m_nEndPointID", u"End point ID")
        .WithSet(&SetMemberThen<&G::m_nEndPointID, &G::InitGame>),
    EditParam<&G::m_fSpeed>(u"m_fSpeed", u"Speed"),
    EditParam<&G::m_blDrawRect>(u"m_blDrawRect", u"Draw Rect"),
    EditParam<&G::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamObject<&G::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", kEmitterEditFlags),
    EditParamObject<&G::m_pPSSelectEffect>(u"m_pPSSelectEffect", u"PS Select Effect", kEmitterEditFlags),
    EditParamFileName<&G::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndFilename, &G::ReloadSounds>),
    EditParamFileName<&G::m_strSndResetFilename>(u"m_strSndResetFilename", u"Reset Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndResetFilename, &G::ReloadSounds>),
    EditParamObject<&G::m_pGeomMarker>(u"m_pGeomMarker", u"Marker geom", kGeometryEditFlags),
    EditParamObject<&G::m_pGeomArrow>(u"m_pGeomArrow", u"Arrow geom", kGeometryEditFlags),
    EditParamObject<&G::m_pGeomBar>(u"m_pGeomBar", u"Bar geom", kGeometryEditFlags),
    EditParamObject<&G::m_pGeomCorner>(u"m_pGeomCorner", u"Corner geom", kGeometryEditFlags),
    EditParamArray(u"m_arrPuzzle", u"Array cells", &kElementListAccess<&G::m_arrPuzzle>),
    EditParamButton<&G::InitGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&G::ResetGame>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Orbox Puzzle Level Object"),
};
// In the table above, margin edits lay the cells out again, and start or end edits restart the
// game, so the marker never rests on a stale position.
QX_DEFINE_EDIT_PARAMS(CGOrboxPuzzleLevelObject, &CGLevelObject::s_EditParams);

CGOrboxPuzzleLevelObject::CGOrboxPuzzleLevelObject() : CGMiniGameObject(u"orbox_", {}, kSkipResetRules)
{
    m_nCLSID = LOTID_OrboxPuzzle;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddGeometry(&m_pGeomMarker);
    m_Resources.AddGeometry(&m_pGeomArrow);
    m_Resources.AddGeometry(&m_pGeomBar);
    m_Resources.AddGeometry(&m_pGeomCorner);
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddParticleSystem(&m_pPSSelectEffect);
    // Geometries, particle systems and both sounds go into m_Resources, so one set of create and
    // release calls covers them all.
    m_Resources.AddSounds({&m_sndSlide, &m_sndReset});
    m_Resources.SetSoundDevices(EGSoundDevices::Remake);
}

CGOrboxPuzzleLevelObject::~CGOrboxPuzzleLevelObject() { ReleaseHeld(); }

// Shared by the destructor and Clear: both sounds, both effects, then the four geometries are let
// go.
void CGOrboxPuzzleLevelObject::ReleaseHeld()
{
    m_sndSlide.Release();
    m_sndReset.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    AssignRef<CParticleSystem>(m_pPSSelectEffect, nullptr);
    for (CGExpSimpleGeometryR** g : {&m_pGeomMarker, &m_pGeomArrow, &m_pGeomBar, &m_pGeomCorner})
        AssignRef<CGExpSimpleGeometryR>(*g, nullptr);
}

void CGOrboxPuzzleLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    ReleaseHeld();
    m_arrPuzzle.Clear();
    // With the slide flag down, Update moves nothing toward a target in the cells just dropped.
    m_blMoving = false;
}

void CGOrboxPuzzleLevelObject::SetBoardSize(int32_t rows, int32_t columns)
{
    m_dwNumRows = rows;
    m_dwNumColumns = columns;
    UpdateCellLayout();
}

void CGOrboxPuzzleLevelObject::UpdateCellLayout()
{
    // If MarginPitch refuses the sizes, nothing below runs and every cell keeps its old position
    // and mask.
    if (!MarginPitch(m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top, m_fMarginH, m_fMarginV,
                     m_dwNumColumns, m_dwNumRows, m_fCellSizeX, m_fCellSizeY))
        return;
    // Taken in 64 bits so a huge columns x rows product cannot wrap; elements past it keep their
    // old positions and masks.
    const int64_t cells = int64_t{m_dwNumColumns} * m_dwNumRows;
    for (int32_t i = 0; i < m_arrPuzzle.GetCount() && i < cells; ++i) {
        E* e = m_arrPuzzle.GetAt(i);
        e->RebuildBorders();
        // Centres are measured from the game rectangle's corner; Draw subtracts half the rectangle
        // to bring them to its centre.
        const CGVector2 c = MarginCellCentreFromCorner(i, m_dwNumColumns, m_fCellSizeX, m_fCellSizeY);
        e->m_vCellPos = {c.x, c.y, 0.0f};
    }
}

// Null for any index the list does not hold, including -1, which Neighbour, SlideMarker and
// ComputeAllowedMoves rely on.
CGOrboxPuzzleElement* CGOrboxPuzzleLevelObject::CellAt(int32_t cell) const { return m_arrPuzzle.GetAt(cell); }

int32_t CGOrboxPuzzleLevelObject::Neighbour(int32_t cell, int32_t dx, int32_t dy) const
{
    const int32_t n = GetNeighbourCell(m_dwNumColumns, m_dwNumRows, cell, dx, dy);
    // -1 when the cell GetNeighbourCell gives has no element.
    return CellAt(n) ? n : -1;
}

void CGOrboxPuzzleLevelObject::ComputeAllowedMoves()
{
    m_nAllowedDirs = 0;
    const E* e = CellAt(m_nCurCell);
    if (!e)
        return;
    for (const CGMazeStep& s : kMazeSteps) {
        const E* n = CellAt(Neighbour(m_nCurCell, s.dx, s.dy));
        // A step is open only when neither side of the shared edge has a border: the current
        // cell's bit for the direction and the neighbour's bit for the opposite one. A wall set on
        // either cell blocks the step.
        if (!(e->m_dwBorders & s.nDir) && n && !(n->m_dwBorders & s.nOpposite))
            m_nAllowedDirs |= s.nDir;
    }
}

int32_t CGOrboxPuzzleLevelObject::SlideMarker(int32_t cell, int32_t dir) const
{
    const CGMazeStep* s = MazeStepOf(dir);
    // An unknown direction leaves the marker where it is.
    if (!s)
        return cell;
    // At most one step per cell, so the walk ends even if the neighbours led round in a loop.
    const int64_t steps = int64_t{m_dwNumColumns} * m_dwNumRows;
    for (int64_t k = 0; k < steps; ++k) {
        const E* e = CellAt(cell);
        if (!e || (e->m_dwBorders & LeavingBit(dir)))
            break;
        const int32_t n = Neighbour(cell, s->dx, s->dy);
        const E* ne = CellAt(n);
        // The same two-sided test as ComputeAllowedMoves, made at each step; in a row with no
        // walls, a marker sent toward the far end stops in the last cell, where Neighbour gives
        // -1.
        if (!ne || (ne->m_dwBorders & s->nOpposite))
            break;
        cell = n;
    }
    return cell;
}

void CGOrboxPuzzleLevelObject::StopSlide()
{
    m_blMoving = false;
    m_sndSlide.Stop();
}

void CGOrboxPuzzleLevelObject::InitGame()
{
    // The layout runs first so the start cell's centre is current; a start id that names no cell
    // keeps the old marker position, and solved is left alone.
    UpdateCellLayout();
    m_nCurCell = m_nStartPointID;
    if (const E* e = CellAt(m_nCurCell))
        m_vMarkerCur = e->m_vCellPos;
    StopSlide();
    ComputeAllowedMoves();
}

void CGOrboxPuzzleLevelObject::ResetGame()
{
    // Ignored while solved or mid-slide; otherwise the reset sound plays before the restart.
    if (m_blSolved || m_blMoving)
        return;
    m_sndReset.Play();
    InitGame();
}

void CGOrboxPuzzleLevelObject::SkipGame()
{
    StopSlide();
    // The marker jumps to the end cell with no slide, and solved is signalled on every call.
    m_nCurCell = m_nEndPointID;
    if (const E* e = CellAt(m_nCurCell))
        m_vMarkerCur = e->m_vCellPos;
    SignalSolved();
    m_blSolved = true;
}

bool CGOrboxPuzzleLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    const CGVector2 corner = GameCorner();
    // The offset is taken from the marker's current, possibly moving, centre in the same
    // corner-based frame as the cells.
    m_nPointedDir = PointedMazeDirection(x - (corner.x + m_vMarkerCur.x), y - (corner.y + m_vMarkerCur.y));
    return true;
}

bool CGOrboxPuzzleLevelObject::OnMouseLBtnDown(float, float, uint32_t)
{
    if (m_blSolved || m_blMoving)
        return true;
    // The click's own position is not used: the direction comes from the last OnMouseMove.
    const int32_t n = SlideMarker(m_nCurCell, m_nPointedDir);
    // A slide of no length starts nothing and plays no sound.
    if (n == m_nCurCell)
        return true;
    m_nCurCell = n;
    if (const E* e = CellAt(n)) {
        m_sndSlide.Play();
        m_vMarkerTarget = e->m_vCellPos;
    } else {
        // With no cell at the target, the target is the marker itself, so nothing moves.
        m_vMarkerTarget = m_vMarkerCur;
    }
    m_blMoving = true;
    return true;
}

int CGOrboxPuzzleLevelObject::Update(int32_t stamp, float dt)
{
    // A repeated stamp does nothing more: a second run would double the slide's speed.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    // The marker moves at most dt * m_fSpeed per update, so a speed of 300 at dt 0.02 gives 6
    // units. The slide stops and the moves are recomputed only once MazeMoveToward reports
    // arrival.
    if (m_blMoving && MazeMoveToward(m_vMarkerCur, m_vMarkerTarget, dt * m_fSpeed)) {
        StopSlide();
        ComputeAllowedMoves();
        // Only the resting cell is tested, so passing over the end cell mid-slide does not solve.
        if (m_nCurCell == m_nEndPointID && !m_blSolved) {
            m_blSolved = true;
            SignalSolved();
        }
    }
    // The select effect advances every update, whether or not the marker is sliding.
    if (m_pPSSelectEffect)
        m_pPSSelectEffect->Update(dt, nullptr, nullptr);
    return 0;
}

bool CGOrboxPuzzleLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The drawing origin is the rectangle's centre, so cell centres, measured from the corner, are
    // shifted by half its width and height.
    const float hw = (m_rcGame.right - m_rcGame.left) / 2.0f, hh = (m_rcGame.bottom - m_rcGame.top) / 2.0f;
    const float cw = m_fCellSizeX, ch = m_fCellSizeY;
    CGMiniGameDrawScope scope(renderer, this, GameCentre());
    const float alpha = GetWorldAlpha();
    // Draws one piece at x, y, z inside a pushed transform; a non-zero turn combines a Z rotation
    // with the translation.
    auto put = [renderer](CGExpSimpleGeometryR* g, float x, float y, float z, float turn) {
        CGMatrix m;
        if (turn != 0.0f) {
            CGMatrix t;
            m.SetRotationZ(turn);
            t.SetTranslation(x, y, z);
            m = m * t;
        } else {
            m.SetTranslation(x, y, z);
        }
        renderer->PushTransform();
        renderer->MultWorldTransform(m);
        g->Draw(renderer);
        renderer->PopTransform();
    };
    if (m_pGeomBar) {
        for (int i = 0; i < m_arrPuzzle.GetCount(); ++i) {
            const E* e = m_arrPuzzle.GetAt(i);
            const float px = e->m_vCellPos.x - hw, py = e->m_vCellPos.y - hh, pz = e->m_vCellPos.z;
            // l, r, t and b are the cell's edges round its drawn centre; up and down bars are
            // turned a quarter turn along the top and bottom edges, while left and right bars are
            // unturned.
            const float l = px - cw / 2.0f, r = px + cw / 2.0f, t = py - ch / 2.0f, b = py + ch / 2.0f;
            if (e->m_blUp)
                put(m_pGeomBar, px, t, pz, kQuarterTurn);
            if (e->m_blDown)
                put(m_pGeomBar, px, b, pz, kQuarterTurn);
            if (e->m_blLeft)
                put(m_pGeomBar, l, py, pz, 0.0f);
            if (e->m_blRight)
                put(m_pGeomBar, r, py, pz, 0.0f);
            // Corners divide by the cell size, so a zero size skips them.
            if (!m_pGeomCorner || !(cw != 0.0f) || !(ch != 0.0f))
                continue;
            // fc and fr give the centre in cell units: below 1 marks the first column or row, and
            // count - 1 or more marks the last; with 4 columns, fc 3.5 is the last column.
            const float fc = e->m_vCellPos.x / cw, fr = e->m_vCellPos.y / ch;
            // A layout of any size: a column beyond int range just fails both tests.
            const bool firstCol = !(fc >= 1.0f), lastCol = !(fc < static_cast<float>(m_dwNumColumns - 1));
            const bool firstRow = !(fr >= 1.0f), lastRow = !(fr < static_cast<float>(m_dwNumRows - 1));
            // Arguments come as y then x. On the board's outer edge a corner is left out: a top
            // wall gets no left corner in the first column and no right corner in the last.
            auto corners = [&](bool on, float y0, float x0) {
                if (on)
                    put(m_pGeomCorner, x0, y0, pz, 0.0f);
            };
            if (e->m_blUp) {
                corners(!firstCol, t, l);
                corners(!lastCol, t, r);
            }
            if (e->m_blDown) {
                corners(!firstCol, b, l);
                corners(!lastCol, b, r);
            }
            if (e->m_blLeft) {
                corners(!firstRow, t, l);
                corners(!lastRow, b, l);
            }
            if (e->m_blRight) {
                corners(!firstRow, t, r);
                corners(!lastRow, b, r);
            }
        }
    }
    // Arrows show only while idle and unsolved, one on each neighbour the marker may move to.
    if (!m_blMoving && !m_blSolved && m_pGeomArrow) {
        // kTurns[k] turns the arrow for kMazeSteps[k]; the fourth is drawn as the geometry stands.
        static constexpr float kTurns[4] = {-kQuarterTurn, kQuarterTurn, kHalfTurn, 0.0f};
        for (int k = 0; k < 4; ++k) {
            const CGMazeStep& s = kMazeSteps[k];
            const E* n = (m_nAllowedDirs & s.nDir) ? CellAt(Neighbour(m_nCurCell, s.dx, s.dy)) : nullptr;
            if (!n)
                continue;
            const CGColor& c = s.nDir == m_nPointedDir ? m_vColorArrowActive : m_vColorArrowInactive;
            m_pGeomArrow->SetColor(PackARGB(c));
            // The pointed direction uses the active colour, and the colour's own alpha is scaled
            // by the world alpha.
            m_pGeomArrow->SetAlpha(c.a * alpha);
            put(m_pGeomArrow, n->m_vCellPos.x - hw, n->m_vCellPos.y - hh, n->m_vCellPos.z, kTurns[k]);
        }
    }
    if (m_pGeomMarker)
        put(m_pGeomMarker, m_vMarkerCur.x - hw, m_vMarkerCur.y - hh, m_vMarkerCur.z, 0.0f);
    // The drawing origin is the rectangle's centre: the outline goes round the board.
    if (m_blDrawRect)
        DrawCentredBoardOutline(renderer, m_rcGame, alpha);
    return true;
}

bool CGOrboxPuzzleLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    SerializeFrame(r);
    r.Bool32(m_blDrawRect);
    r.Bool32(m_blSolved);
    if (!SerializeBoardColumnsRows(r, m_dwNumColumns, m_dwNumRows))
        return false;
    r.Float(m_fMarginH);
    r.Float(m_fMarginV);
    // The colour reads are not checked one by one; the r.Ok() test below covers the plain fields.
    ColorAs4Floats(r, m_vColorArrowInactive);
    ColorAs4Floats(r, m_vColorArrowActive);
    r.Int32(m_nStartPointID);
    r.Int32(m_nEndPointID);
    r.Float(m_fSpeed);
    if (!r.Ok() || !SerializeElementList(r, m_arrPuzzle, E::kRecordBytes))
        return r.Fail();
    // One present flag is passed through all four slots, in marker, arrow, bar, corner order.
    bool present = false;
    for (CGExpSimpleGeometryR** g : {&m_pGeomMarker, &m_pGeomArrow, &m_pGeomBar, &m_pGeomCorner})
        if (!SerializePresentGeometry(r, *g, present))
            return r.Fail();
    // Then the two particle effects and the two sound names.
    if (!SerializeBoardEffects(r, m_pPSEffect, m_pPSSelectEffect, m_strSndFilename, m_strSndResetFilename))
        return r.Fail();
    if (r.IsReading()) {
        LoadSounds();
        // The marker starts on the start cell; solved stays as stored.
        InitGame();
    }
    return r.Ok();
}

} // namespace QX20
