/*
 * Plays, edits and serializes the direct triplets row on top of the jump row puzzle base, which
 * holds the row in m_row. ClickCell, an override of the base, picks a target cell from the clicked
 * piece's kind, moves the piece through m_row, plays the move or wrong sound, and then runs the
 * goal test. SkipGame writes the goal layout straight into the cells. The two sound holders are
 * bound to the file name strings when they are built and registered with m_Resources. ReloadSounds
 * after a name edit, and LoadSounds after a read, therefore use the current names.
 */
#include "puzzles/placement/direct_triplets.h"

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using G = CGGameDirectTripletsLevelObject;

} // namespace

// Editing a texture or sound file name stores it and reloads at once through SetMemberThen.
constinit const CEditParamDesc CGGameDirectTripletsLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameDirectTriplets Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&G::m_fTileWidth>(u"m_fTileWidth", u"Tile Width"),
    EditParam<&G::m_fTileHeight>(u"m_fTileHeight", u"Tile Height"),
    EditParam<&G::m_fTileMargin>(u"m_fTileMargin", u"Tile Margin"),
    EditParamFileName<&G::m_strTexFilename>(u"m_strTexFilename", u"Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strTexFilename, &G::ReloadTextures>),
    EditParamEnum<&G::m_nTexType>(u"m_nTexType", u"Tex Type", &kJumpRowTexTable),
    EditParam<&G::m_fSpeed>(u"m_fSpeed", u"Tile Speed"),
    EditParamFileName<&G::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndFilename, &G::ReloadSounds>),
    EditParamFileName<&G::m_strWrongActionSndFilename>(u"m_strWrongActionSndFilename", u"Wrong Action Snd Filename",
                                                       &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strWrongActionSndFilename, &G::ReloadSounds>),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&G::ResetRow>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameDirectTriplets Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameDirectTripletsLevelObject, &CGLevelObject::s_EditParams);

CGGameDirectTripletsLevelObject::CGGameDirectTripletsLevelObject()
    : CGJumpRowPuzzleObject(u"direct_triplets_", kSkipResetRules)
{
    m_nCLSID = LOTID_GameDirectTriplets;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // Registering both holders here lets m_Resources release them in the destructor.
    m_Resources.AddSounds({&m_sndMove, &m_sndWrong});
}

CGGameDirectTripletsLevelObject::~CGGameDirectTripletsLevelObject() { m_Resources.Release(); }

void CGGameDirectTripletsLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    // Both flag words go back to kFlags, so the available set no longer has the drag, click and
    // auto-logic bits that the constructor allowed.
    m_nFlags = m_nAvailableFlags = kFlags;
    m_strName.Free();
    m_strTexFilename.Free();
    m_vPos = {};
    m_nHoverCell = -1;
    m_tex.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_sndMove.Release();
    m_sndWrong.Release();
}

CGRect CGGameDirectTripletsLevelObject::CellRect(int32_t cell) const
{
    // Width and height come from m_rcGame; the margin and tile size come from the edit parameters.
    return JumpRowCellRect(cell, m_rcGame.right - m_rcGame.left, m_rcGame.bottom - m_rcGame.top, m_fTileMargin,
                           m_fTileWidth, m_fTileHeight);
}

bool CGGameDirectTripletsLevelObject::HitTest(float x, float y, float* outZ)
{
    // CellAt gives a negative answer outside every cell, so a point between tiles misses.
    if (CellAt(x, y) < 0)
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

void CGGameDirectTripletsLevelObject::ClickCell(int32_t cell)
{
    const int32_t kind = m_row.Kind(cell);
    // A negative kind ends the click at once, with no sound.
    if (kind < 0)
        return;
    // Kind 1 looks right, kind 2 left; an empty cell nowhere.
    static constexpr int32_t kForward[] = {1, 2};
    static constexpr int32_t kBackward[] = {-1, -2};
    // The offsets are given in order, nearer one first. Example: a kind 1 piece on cell 1, with
    // cell 2 taken and cell 3 empty, fails +1 and moves to 3 by +2.
    const int32_t* reach = kind == 1 ? kForward : kBackward;
    // An empty cell gets to = -1, so a click on the gap plays the wrong sound.
    const int32_t to = kind == 0 ? -1
                                 : FirstEmptyInReach(cell, reach, 2, kJumpRowCells,
                                                     [this](int32_t c) { return m_row.Kind(c) == 0; });
    if (to >= 0) {
        m_row.Move(cell, to);
        m_sndMove.Play();
    } else {
        m_sndWrong.Play();
    }
    // Run after every click on a cell: a solved row signals again.
    if (m_row.IsGoal())
        SetLogicFlags(this, kSolvedStateBits, 0);
}

void CGGameDirectTripletsLevelObject::SkipGame()
{
    // Kind 2 fills the three left cells and kind 1 the three right ones, the opposite of where
    // each kind's moves lead from.
    static constexpr int32_t kGoal[kJumpRowCells] = {2, 2, 2, 0, 1, 1, 1};
    for (int32_t i = 0; i < kJumpRowCells; ++i)
        m_row.arrCells[static_cast<size_t>(i)].nKind = kGoal[i];
    // Cells are written directly, so no move or wrong sound plays.
    SignalSolved();
}

bool CGGameDirectTripletsLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    // version gets the record's own version, so an older record is read without the sound names.
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    SerializeFrame(r);
    r.Float(m_fTileWidth);
    r.Float(m_fTileHeight);
    r.Float(m_fTileMargin);
    r.Float(m_fSpeed);
    r.String(m_strTexFilename);
    r.Int32(m_nTexType);
    SerializeRow(r);
    // Version 2 added the two sound file names after the row.
    if (version >= 2) {
        r.String(m_strSndFilename);
        r.String(m_strWrongActionSndFilename);
        // Sounds load on read only once both names are in and the record is still good.
        if (r.IsReading() && r.Ok())
            LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
