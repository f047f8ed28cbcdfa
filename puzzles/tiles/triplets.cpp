/*
 * Runs the triplets puzzle on the jump-row base. Seven editor rectangles, each exposed as its own
 * rect parameter, form the cells. HitTest and the bounding rectangle work from those rectangles,
 * and a click moves a tile into an empty cell within two places of it. The record holds the
 * position, speed, rectangles, texture and row.
 */
#include "puzzles/tiles/triplets.h"

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using G = CGGameTripletsLevelObject;

template <int I>
bool GetTile(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetRect(static_cast<const G*>(self)->m_rcTile[I]);
    return true;
}

// Rejects any value that is not a rectangle and leaves m_rcTile[I] as it was.
template <int I>
bool SetTile(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // The base knows no cell by this name either.
    if (in.m_nType != nEPT_Rect)
        return false;
    in.GetRect(static_cast<G*>(self)->m_rcTile[I]);
    return true;
}

template <int I>
constexpr CEditParamDesc TileParam(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_Rect, caption, &GetTile<I>, &SetTile<I>);
}

} // namespace

constinit const CEditParamDesc CGGameTripletsLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameTriplets Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    TileParam<0>(u"m_rcTile[0]", u"Game Rect [0]"),
    TileParam<1>(u"m_rcTile[1]", u"Game Rect [1]"),
    TileParam<2>(u"m_rcTile[2]", u"Game Rect [2]"),
    TileParam<3>(u"m_rcTile[3]", u"Game Rect [3]"),
    TileParam<4>(u"m_rcTile[4]", u"Game Rect [4]"),
    TileParam<5>(u"m_rcTile[5]", u"Game Rect [5]"),
    TileParam<6>(u"m_rcTile[6]", u"Game Rect [6]"),
    EditParamFileName<&G::m_strTexFilename>(u"m_strTexFilename", u"Texture", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strTexFilename, &G::ReloadTextures>),
    EditParamEnum<&G::m_nTexType>(u"m_nTexType", u"Tex Type", &kJumpRowTexTable),
    EditParam<&G::m_fSpeed>(u"m_fSpeed", u"Tile Speed"),
    EditParamButton<&G::ResetRow>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameTriplets Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameTripletsLevelObject, &CGLevelObject::s_EditParams);

CGGameTripletsLevelObject::CGGameTripletsLevelObject() : CGJumpRowPuzzleObject(u"triplets_")
{
    m_nCLSID = LOTID_GameTriplets;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
}

CGGameTripletsLevelObject::~CGGameTripletsLevelObject() { m_Resources.Release(); }

void CGGameTripletsLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    // Both flag words become kFlags, dropping the extra flags the constructor allowed. The
    // rectangles, speed and texture type stay.
    m_nFlags = m_nAvailableFlags = kFlags;
    m_strName.Free();
    m_vPos = {};
    m_nHoverCell = -1;
    m_tex.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_strTexFilename.Free();
}

bool CGGameTripletsLevelObject::HitTest(float x, float y, float* outZ)
{
    const int32_t cell = CellAt(x, y);
    if (cell < 0)
        return false;
    // The depth is the hit tile's z plus the puzzle's own z.
    if (outZ)
        *outZ = m_rcTile[cell].z + m_vPos.z;
    return true;
}

bool CGGameTripletsLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    CGRect u;
    bool any = false;
    for (const CGRect& rc : m_rcTile)
        UniteRect(u, any, rc);
    // The union of all seven rectangles, moved by the world position or by the local one.
    u.Offset(worldSpace ? GetWorldPos() : m_vPos);
    rect = u;
    return true;
}

void CGGameTripletsLevelObject::ClickCell(int32_t cell)
{
    // A negative kind means no tile can be clicked there.
    if (m_row.Kind(cell) < 0)
        return;
    // The cell itself is among those looked at: a click on the gap finds it
    // first and moves nothing.
    static constexpr int32_t kReach[] = {-2, -1, 0, 1, 2};
    const int32_t to = FirstEmptyInReach(cell, kReach, 5, kJumpRowCells,
                                         [this](int32_t c) { return m_row.Kind(c) == 0; });
    // A result of -1, or the clicked cell itself, moves nothing.
    if (to >= 0 && to != cell)
        m_row.Move(cell, to);
    // Run after every click on a cell: a solved row signals again.
    if (m_row.IsGoal())
        SetLogicFlags(this, kSolvedStateBits, 0);
}

bool CGGameTripletsLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    r.Float(m_fSpeed);
    for (CGRect& rc : m_rcTile)
        RectAs20ByteBlock(r, rc);
    r.String(m_strTexFilename);
    // Only records of version 2 or later hold the texture type. Older ones keep the current value.
    if (version >= 2)
        r.Int32(m_nTexType);
    return SerializeRow(r);
}

} // namespace QX20
