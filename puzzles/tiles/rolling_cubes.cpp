/*
 * Holds a 3 x 3 board of face numbers with one gap cell, edited through the level editor's
 * parameter table, drawn from the geometry list and saved or loaded through a record. A left click
 * goes from CellAt to a check that the stored gap is a direct neighbour; the kRollFace lookup then
 * writes the rolled face into the gap cell, the clicked cell becomes the gap and CheckSolved runs.
 * m_blSolved, once set, stops further clicks and resets, while LayBoard changes only the faces and
 * the gap. After loading, InitGame replaces the stored faces and gap with the start board.
 */
#include "puzzles/tiles/rolling_cubes.h"

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/env_geometry.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/record_blocks.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using G = CGGameRollingCubesLevelObject;

constexpr int32_t kEmitterEditFlags = 1;
// Index of the middle cell, row 1 x 3 + column 1 = 4; LayBoard and CheckSolved both rely on it
// matching a gap at (1, 1).
constexpr int32_t kCentre = 4;

} // namespace

// Margin edits recompute the cell size at once, and sound file edits reload the sounds. The column
// and row counts are shown read only because the board is fixed at kSide by kSide.
constinit const CEditParamDesc CGGameRollingCubesLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Rolling Cubes Puzzle Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&G::m_dwNumColumns>(u"m_dwNumColumns", u"Num Columns in Matrix [read only]").ReadOnly(),
    EditParam<&G::m_dwNumRows>(u"m_dwNumRows", u"Num Rows in Matrix [read only]").ReadOnly(),
    EditParam<&G::m_fMarginH>(u"m_fMarginH", u"Cell Margin H").WithSet(&SetMemberThen<&G::m_fMarginH, &G::UpdateCellSize>),
    EditParam<&G::m_fMarginV>(u"m_fMarginV", u"Cell Margin V").WithSet(&SetMemberThen<&G::m_fMarginV, &G::UpdateCellSize>),
    EditParam<&G::m_fCellSizeX>(u"m_fCellSizeX", u"Cell Size X [read only]").ReadOnly(),
    EditParam<&G::m_fCellSizeY>(u"m_fCellSizeY", u"Cell Size Y [read only]").ReadOnly(),
    EditParam<&G::m_fSpeed>(u"m_fSpeed", u"Speed"),
    EditParam<&G::m_blDrawRect>(u"m_blDrawRect", u"Draw Rect"),
    EditParam<&G::m_blEditMode>(u"m_blEditMode", u"Edit mode"),
    EditParamObject<&G::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", kEmitterEditFlags),
    EditParamObject<&G::m_pPSSelectEffect>(u"m_pPSSelectEffect", u"PS Select Effect", kEmitterEditFlags),
    EditParamFileName<&G::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndFilename, &G::ReloadSounds>),
    EditParamFileName<&G::m_strSndResetFilename>(u"m_strSndResetFilename", u"Reset Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndResetFilename, &G::ReloadSounds>),
    EditParamArray(u"m_arrGeometry", u"Geometries", &kElementListAccess<&G::m_arrGeometry>),
    EditParamButton<&G::InitGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&G::ResetGame>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Rolling Cubes Puzzle Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameRollingCubesLevelObject, &CGLevelObject::s_EditParams);

CGGameRollingCubesLevelObject::CGGameRollingCubesLevelObject()
    : CGMiniGameObject(u"rolling_cubes_", {}, kSkipResetRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameRollingCubes;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddParticleSystem(&m_pPSSelectEffect);
    m_Resources.AddEnvGeometries(&m_arrGeometry);
    // m_arrFaces starts all zero, so without this a new object would show face 0 everywhere and no
    // gap.
    LayBoard(kStartFace);
    m_Resources.AddSounds({&m_snd, &m_sndReset});
}

CGGameRollingCubesLevelObject::~CGGameRollingCubesLevelObject()
{
    m_snd.Release();
    m_sndReset.Release();
    // The two particle system pointers are counted references, so they are dropped through
    // AssignRef rather than left dangling.
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    AssignRef<CParticleSystem>(m_pPSSelectEffect, nullptr);
}

// Only flags, sounds, effects and geometries are reset; the faces, the gap and m_blSolved keep
// their values.
void CGGameRollingCubesLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_snd.Release();
    m_sndReset.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    AssignRef<CParticleSystem>(m_pPSSelectEffect, nullptr);
    m_arrGeometry.Clear();
}

void CGGameRollingCubesLevelObject::UpdateCellSize()
{
    // CellAt and Draw both read m_fCellSizeX and m_fCellSizeY. This must therefore run after the
    // rectangle or a margin changes, which is why InitGame and the margin edits call it.
    MarginPitch(m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top, m_fMarginH, m_fMarginV, kSide,
                kSide, m_fCellSizeX, m_fCellSizeY);
}

// m_blSolved is left alone, so laying the start board never un-solves a finished puzzle.
void CGGameRollingCubesLevelObject::LayBoard(int32_t face)
{
    for (int32_t& f : m_arrFaces)
        f = face;
    m_arrFaces[kCentre] = kGap;
    // (1, 1) is the gap cell kCentre names; the gap coordinates must always point at the kGap
    // cell, because clicks are tested against them.
    m_nGapCol = m_nGapRow = 1;
}

void CGGameRollingCubesLevelObject::InitGame()
{
    UpdateCellSize();
    LayBoard(kStartFace);
}

void CGGameRollingCubesLevelObject::ResetGame()
{
    // Once solved, a reset plays no sound and leaves the board as it is.
    if (m_blSolved)
        return;
    m_sndReset.Play();
    InitGame();
}

void CGGameRollingCubesLevelObject::SkipGame()
{
    // Faces of 4 with the gap in the centre are exactly what CheckSolved accepts, so SignalSolved
    // is called directly.
    LayBoard(kSolvedFace);
    m_snd.Play();
    SignalSolved();
    m_blSolved = true;
}

bool CGGameRollingCubesLevelObject::CheckSolved()
{
    if (m_arrFaces[kCentre] != kGap)
        return false;
    // kGap is let through so the centre cell does not fail the test; any other face ends it with
    // false and leaves m_blSolved as it was.
    for (int32_t f : m_arrFaces)
        if (f != kSolvedFace && f != kGap)
            return false;
    SignalSolved();
    m_blSolved = true;
    return true;
}

int32_t CGGameRollingCubesLevelObject::FaceAt(int32_t column, int32_t row) const
{
    if (column < 0 || column >= kSide || row < 0 || row >= kSide)
        return -1;
    // Row-major order: (column 2, row 1) reads index 1 x 3 + 2 = 5.
    return m_arrFaces[row * kSide + column];
}

// The values are taken as given: neither the gap position nor the faces are checked.
// OnMouseLBtnDown guards against both.
void CGGameRollingCubesLevelObject::SetBoard(const int32_t (&faces)[9], int32_t gapColumn, int32_t gapRow)
{
    for (int i = 0; i < 9; ++i)
        m_arrFaces[i] = faces[i];
    m_nGapCol = gapColumn;
    m_nGapRow = gapRow;
}

int32_t CGGameRollingCubesLevelObject::CellAt(float x, float y) const
{
    // The hit test runs first, so points outside the game rectangle give -1 before the grid is
    // consulted.
    if (!MiniGameHitTest(m_vPos, m_rcGame, x, y, nullptr))
        return -1;
    return CGBoardGrid::FromCorner(GameCorner(), m_fCellSizeX, m_fCellSizeY, kSide, kSide).CellAt(x, y);
}

bool CGGameRollingCubesLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    const int32_t cell = CellAt(x, y);
    // Every click returns true, consumed, whether or not a cube rolls.
    if (m_blSolved || cell < 0)
        return true;
    // For example, cell 7 gives column 1, row 2; with the gap at (1, 1), gy == cy - 1 holds, so
    // the cube rolls up.
    const int32_t cx = cell % kSide, cy = cell / kSide;
    const int32_t gx = m_nGapCol, gy = m_nGapRow;
    // -1 means the clicked cell is not orthogonally next to the gap (diagonal, farther, or the gap
    // itself).
    int32_t direction = -1;
    if (gx == cx && gy == cy - 1)
        direction = kRollUp;
    else if (gx == cx && gy == cy + 1)
        direction = kRollDown;
    else if (gy == cy && gx == cx + 1)
        direction = kRollRight;
    else if (gy == cy && gx == cx - 1)
        direction = kRollLeft;
    // A stored gap may lie off the board: then nothing rolls.
    if (direction < 0 || FaceAt(gx, gy) < 0)
        return true;
    // A cube showing 5 that rolls up lands with kRollFace[0][5] = 0 on top, in the old gap cell.
    const int32_t face = m_arrFaces[cell];
    // A face no table row knows (only a stored board can hold one) comes up as it is.
    m_arrFaces[gy * kSide + gx] = face >= 0 && face < 6 ? kRollFace[direction][face] : face;
    m_arrFaces[cell] = kGap;
    m_nGapCol = cx;
    m_nGapRow = cy;
    m_snd.Play();
    // The result is not needed here: CheckSolved sets m_blSolved, which stops the next click at
    // the check above.
    CheckSolved();
    return true;
}

int CGGameRollingCubesLevelObject::Update(int32_t stamp, float dt)
{
    // When the base update stops, 1 is returned and the select effect is not advanced.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    if (m_pPSSelectEffect)
        m_pPSSelectEffect->Update(dt, nullptr, nullptr);
    return 0;
}

bool CGGameRollingCubesLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const float w = m_rcGame.right - m_rcGame.left, h = m_rcGame.bottom - m_rcGame.top;
    // Cell centres are computed from the board's middle because the scope's origin is GameCentre.
    CGMiniGameDrawScope scope(renderer, this, GameCentre());
    const float alpha = GetWorldAlpha();
    for (int32_t cell = 0; cell < kSide * kSide; ++cell) {
        const int32_t f = m_arrFaces[cell];
        // A face value is used directly as the geometry index, so face 4 draws entry 4; gap cells
        // and missing entries or geometries draw nothing.
        CGEnvGeometry* entry = f != kGap ? m_arrGeometry.GetAt(f) : nullptr;
        CGExpSimpleGeometryR* g = entry ? entry->GetGeometry() : nullptr;
        if (!g)
            continue;
        const CGVector2 at =
            MarginCellCentreFromMiddle(cell, kSide, m_fCellSizeX, m_fCellSizeY, w, h, m_fMarginH, m_fMarginV);
        DrawGeometryAt(renderer, g, at.x, at.y);
    }
    // The drawing origin is the rectangle's centre: the outline goes round the board.
    if (m_blDrawRect)
        DrawCentredBoardOutline(renderer, m_rcGame, alpha);
    return true;
}

bool CGGameRollingCubesLevelObject::Serialize(CGRecord& r)
{
    // Reading and writing share this one sequence, so the field order is the record layout.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    SerializeFrame(r);
    r.Bool32(m_blDrawRect);
    r.Bool32(m_blSolved);
    // The board is always 3 x 3: other stored counts are read and let go.
    int32_t columns = kSide, rows = kSide;
    r.Int32(columns);
    r.Int32(rows);
    r.Float(m_fMarginH);
    r.Float(m_fMarginV);
    r.Float(m_fSpeed);
    r.Int32(m_nGapCol);
    r.Int32(m_nGapRow);
    // All nine faces as raw bytes: 9 x 4 = 36.
    r.Bytes(m_arrFaces, sizeof m_arrFaces);
    if (!r.Ok() || !SerializeEnvGeometryList(r, m_arrGeometry) ||
        !SerializeBoardEffects(r, m_pPSEffect, m_pPSSelectEffect, m_strSndFilename, m_strSndResetFilename))
        return r.Fail();
    if (r.IsReading()) {
        // The devices are set first so LoadSounds has the record's sound manager to load with.
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
        // Every loaded game starts from the start; solved stays as stored.
        InitGame();
    }
    return r.Ok();
}

} // namespace QX20
