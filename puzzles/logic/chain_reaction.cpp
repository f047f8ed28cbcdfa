/*
 * Cells of the chain reaction puzzle, and the puzzle that lays them out, takes clicks and draws
 * them. Each cell draws one of its two sprite animations, chosen by its checked state, at its
 * centre plus that state's offset, and it advances both animations on every update. The puzzle's
 * edit setters re-run LayoutCells when the matrix rectangle, the counts or the margins change. A
 * click goes through CellFromPoint, then IsLegalStep, then checks the cell and makes it current;
 * solving compares the checked count with rows x columns. Loading re-lays the cells and restarts
 * the chain through InitGame.
 */
#include "puzzles/logic/chain_reaction.h"

#include <iterator>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "level/level_object_factory.h"
#include "objects/env_geometry.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "puzzles/kit/board_grid.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

// ---- the cell

namespace {

using E = CGChainReactionPuzzleElement;
using C = CGChainReactionPuzzleLevelObject;

// Names and values pair by index, so both arrays must keep the same order and length; the table's
// count comes from the names array.
constexpr const char16_t* kAnimFlagNames[] = {u"Paused", u"PlayReversed", u"PlayLooping"};
constexpr int32_t kAnimFlagValues[] = {SpriteAnim_Paused, SpriteAnim_PlayReversed, SpriteAnim_PlayLooping};
constexpr CEditEnumTable kAnimFlagsTable{kAnimFlagNames, kAnimFlagValues, static_cast<int>(std::size(kAnimFlagNames))};

// The flags word of the checked animation, else of the unchecked one.
CGSpriteAnimation* FlagsAnimation(const CEditParams* self)
{
    const auto* e = static_cast<const E*>(self);
    return e->m_pCheckedAnim ? e->m_pCheckedAnim : e->m_pUncheckedAnim;
}

// Reading shows only the checked animation's flags and fails without that animation, while
// SetAnimFlags falls back to the unchecked one.
bool GetAnimFlags(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    const auto* e = static_cast<const E*>(self);
    if (!e->m_pCheckedAnim)
        return false;
    out.SetInt(e->m_pCheckedAnim->GetFlags());
    return true;
}

bool SetAnimFlags(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    CGSpriteAnimation* a = FlagsAnimation(self);
    if (!a)
        return false;
    a->SetFlags(in.m_nValue);
    return true;
}

// A new animation takes the cell's filtering.
template <auto M>
bool SetAnimation(CEditParams* self, const CEditParamDesc& d, const CEditParamValue& in)
{
    // Filtering is left alone when the member could not be set; otherwise ApplyDrawFiltered sets
    // both animations, not only the new one.
    if (!editparam_detail::SetObjectMember<M>(self, d, in))
        return false;
    static_cast<E*>(self)->ApplyDrawFiltered();
    return true;
}

} // namespace

// The position is read only because LayoutCells writes it; the filtering flag and both animation
// slots use setters that push m_blDrawFiltered onto the animations.
constinit const CEditParamDesc CGChainReactionPuzzleElement::s_arrEditParams[] = {
    EditParam<&E::m_nCellType>(u"m_nCellType", u"Cell Type"),
    EditParam<&E::m_nCellColor>(u"m_nCellColor", u"Cell Color"),
    EditParam<&E::m_vPos>(u"m_vPos", u"Position [Read Only]").ReadOnly(),
    EditParam<&E::m_vCheckedAnimPos>(u"m_vCheckedAnimPos", u"Checked Effect Pos"),
    EditParam<&E::m_vUncheckedAnimPos>(u"m_vUncheckedAnimPos", u"Unchecked Effect Pos"),
    EditParam<&E::m_blReversed>(u"m_blReversed", u"Reversed"),
    EditParam<&E::m_blChecked>(u"m_blChecked", u"Checked"),
    EditParam<&E::m_blDrawFiltered>(u"m_blDrawFiltered", u"Draw filtered")
        .WithSet(&SetMemberThen<&E::m_blDrawFiltered, &E::ApplyDrawFiltered>),
    EditParamCustom(u"m_nAnimFlags", nEPT_Flags, u"Animation flags", &GetAnimFlags, &SetAnimFlags)
        .EnumTable(&kAnimFlagsTable),
    EditParam<&E::m_fTimeFactor>(u"m_fTimeFactor", u"Time factor"),
    EditParamObject<&E::m_pCheckedAnim>(u"m_pCheckedAnim", u"Checked Animation", CGSpriteAnimation::kClassID)
        .WithSet(&SetAnimation<&E::m_pCheckedAnim>),
    EditParamObject<&E::m_pUncheckedAnim>(u"m_pUncheckedAnim", u"Unchecked Animation", CGSpriteAnimation::kClassID)
        .WithSet(&SetAnimation<&E::m_pUncheckedAnim>),
};
QX_DEFINE_EDIT_PARAMS(CGChainReactionPuzzleElement, nullptr);

CGChainReactionPuzzleElement::~CGChainReactionPuzzleElement()
{
    AssignRef<CGSpriteAnimation>(m_pCheckedAnim, nullptr);
    AssignRef<CGSpriteAnimation>(m_pUncheckedAnim, nullptr);
}

void CGChainReactionPuzzleElement::ApplyDrawFiltered()
{
    for (CGSpriteAnimation* a : {m_pCheckedAnim, m_pUncheckedAnim})
        if (a)
            a->SetDrawFiltered(m_blDrawFiltered);
}

bool CGChainReactionPuzzleElement::Draw(CQXRenderer* renderer, float alpha)
{
    if (!renderer)
        return false;
    // The state chooses the animation and its offset together, so a checked cell draws
    // m_pCheckedAnim at m_vCheckedAnimPos.
    CGSpriteAnimation* anim = m_blChecked ? m_pCheckedAnim : m_pUncheckedAnim;
    const CGVector3& offset = m_blChecked ? m_vCheckedAnimPos : m_vUncheckedAnimPos;
    CGMatrix at;
    at.SetTranslationVec(m_vPos);
    // Two nested transforms: the outer one moves to the cell centre and the inner one by the
    // state's offset, so offsets are relative to the centre; each push is popped on every path,
    // including the one without an animation.
    renderer->PushTransform();
    renderer->MultWorldTransform(at);
    bool drawn = false;
    if (anim) {
        CGMatrix off;
        off.SetTranslationVec(offset);
        renderer->PushTransform();
        renderer->MultWorldTransform(off);
        anim->SetAlpha(alpha);
        drawn = anim->Draw(renderer);
        renderer->PopTransform();
    }
    renderer->PopTransform();
    return drawn;
}

void CGChainReactionPuzzleElement::Update(float dt)
{
    // Both animations run whatever the state, so a change of state shows an animation already
    // under way; a time factor of 0.5 plays them at half speed.
    for (CGSpriteAnimation* a : {m_pCheckedAnim, m_pUncheckedAnim})
        if (a)
            a->Update(dt * m_fTimeFactor, nullptr, nullptr);
}

bool CGChainReactionPuzzleElement::Serialize(CGRecord& r)
{
    // Reading and writing share this field order, so any change here changes the record format and
    // kMinRecordBytes.
    r.Bool32(m_blChecked);
    r.Bool32(m_blReversed);
    r.Bool32(m_blDrawFiltered);
    Vector3As12ByteBlock(r, m_vPos);
    r.Int32(m_nCellType);
    r.Int32(m_nCellColor);
    Vector3As12ByteBlock(r, m_vCheckedAnimPos);
    Vector3As12ByteBlock(r, m_vUncheckedAnimPos);
    r.Float(m_fTimeFactor);
    // Both slots are emptied before reading, so neither keeps the previous animation when its
    // presence word is read.
    if (r.IsReading()) {
        AssignRef<CGSpriteAnimation>(m_pCheckedAnim, nullptr);
        AssignRef<CGSpriteAnimation>(m_pUncheckedAnim, nullptr);
    }
    // The && chain stops at the first failure, so a failed record reads no further animation.
    r.Ok() && SerializePresentAnimation(r, m_pCheckedAnim);
    r.Ok() && SerializePresentAnimation(r, m_pUncheckedAnim);
    // Loaded animations take the filtering flag that was read earlier in the record.
    if (r.IsReading() && r.Ok())
        ApplyDrawFiltered();
    return r.Ok();
}

// ---- the puzzle

namespace {

// The member is stored first, and then LayoutCells recomputes the pitch and every cell centre from
// it.
template <auto M>
bool SetThenLayout(CEditParams* self, const CEditParamDesc& d, const CEditParamValue& in)
{
    return SetMemberThen<M, &C::LayoutCells>(self, d, in);
}

} // namespace

// The cell sizes are read only because LayoutCells derives them through MarginPitch; the three
// buttons call InitGame, SkipGame and ResetGame directly.
constinit const CEditParamDesc CGChainReactionPuzzleLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Chain Reaction Puzzle Level Object"),
    EditParam<&C::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&C::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&C::m_rcCellMatrix>(u"m_rcCellMatrix", u"Cell Matrix Rect").WithSet(&SetThenLayout<&C::m_rcCellMatrix>),
    EditParam<&C::m_dwNumColumns>(u"m_dwNumColumns", u"Num Columns in Matrix")
        .WithSet(&SetThenLayout<&C::m_dwNumColumns>),
    EditParam<&C::m_dwNumRows>(u"m_dwNumRows", u"Num Rows in Matrix").WithSet(&SetThenLayout<&C::m_dwNumRows>),
    EditParam<&C::m_fMarginH>(u"m_fMarginH", u"Cell Margin H").WithSet(&SetThenLayout<&C::m_fMarginH>),
    EditParam<&C::m_fMarginV>(u"m_fMarginV", u"Cell Margin V").WithSet(&SetThenLayout<&C::m_fMarginV>),
    EditParam<&C::m_fCellSizeX>(u"m_fCellSizeX", u"Cell Size X [read only]").ReadOnly(),
    EditParam<&C::m_fCellSizeY>(u"m_fCellSizeY", u"Cell Size Y [read only]").ReadOnly(),
    EditParam<&C::m_blDrawRect>(u"m_blDrawRect", u"Draw Rect"),
    EditParamObject<&C::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", 1),
    EditParamObject<&C::m_pPSSelectEffect>(u"m_pPSSelectEffect", u"PS Select Effect", 1),
    EditParamFileName<&C::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&C::m_strSndFilename, &C::ReloadSounds>),
    EditParamFileName<&C::m_strSndResetFilename>(u"m_strSndResetFilename", u"Reset Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&C::m_strSndResetFilename, &C::ReloadSounds>),
    EditParamArray(u"m_arrPuzzle", u"Puzzle's Array", &kElementListAccess<&C::m_arrPuzzle>),
    EditParamArray(u"m_arrEnvGeometry", u"Env Geometry Array", &kElementListAccess<&C::m_arrEnvGeometry>),
    EditParamObject<&C::m_pMarkerGeometry>(u"m_pMarkerGeometry", u"Marker geometry", CGExpSimpleGeometryR::kClassID),
    EditParamButton<&C::InitGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&C::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamButton<&C::ResetGame>(u"m_btnReset", u"Reset").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"Chain Reaction Puzzle Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGChainReactionPuzzleLevelObject, &CGLevelObject::s_EditParams);

// Cell animations are not registered one by one: the walk reaches both animations of each cell
// through m_arrPuzzle, in cell order.
CGChainReactionPuzzleLevelObject::CGChainReactionPuzzleLevelObject()
    : CGCellPuzzleObject(u"chainreaction_", LOTID_ChainReactionPuzzle)
{
    m_Resources.AddGeometry(&m_pMarkerGeometry);
    m_Resources.AddEnvGeometries(&m_arrEnvGeometry);
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddParticleSystem(&m_pPSSelectEffect);
    m_Resources.KeepRenderer(&m_pRenderer);
    m_Resources.AddSounds({&m_sndEffect, &m_sndReset});
    m_Resources.SetSoundDevices(EGSoundDevices::Remake);
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
            visit(m_arrPuzzle.GetAt(i)->m_pCheckedAnim);
            visit(m_arrPuzzle.GetAt(i)->m_pUncheckedAnim);
        }
    });
}

CGChainReactionPuzzleLevelObject::~CGChainReactionPuzzleLevelObject() { Clear(); }

void CGChainReactionPuzzleLevelObject::Clear()
{
    CGLevelObject::Clear();
    AssignRef<CGExpSimpleGeometryR>(m_pMarkerGeometry, nullptr);
    m_sndEffect.Release();
    m_sndReset.Release();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    AssignRef<CParticleSystem>(m_pPSSelectEffect, nullptr);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_arrPuzzle.Clear();
    m_arrEnvGeometry.Clear();
}

void CGChainReactionPuzzleLevelObject::LayoutCells()
{
    // Without a board there is nothing to divide by: the cells stay where they are.
    if (AllowedCellCount(m_dwNumColumns, m_dwNumRows) == 0 ||
        !MarginPitch(m_rcCellMatrix.right - m_rcCellMatrix.left, m_rcCellMatrix.bottom - m_rcCellMatrix.top,
                     m_fMarginH, m_fMarginV, static_cast<int32_t>(m_dwNumColumns), static_cast<int32_t>(m_dwNumRows),
                     m_fCellSizeX, m_fCellSizeY))
        return;
    // Every cell in the list is placed, whatever the columns x rows allow, and only x and y
    // change, so each cell keeps its z. Centres are taken from origin 0,0, which makes them
    // relative to the puzzle origin that CellPointInLevel and Draw add.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        const CGVector2 c = InsetCellCentre(i, static_cast<int32_t>(m_dwNumColumns), 0.0f, 0.0f, m_fCellSizeX,
                                            m_fCellSizeY, m_fMarginH, m_fMarginV);
        CGChainReactionPuzzleElement* e = m_arrPuzzle.GetAt(i);
        e->m_vPos.x = c.x;
        e->m_vPos.y = c.y;
    }
}

void CGChainReactionPuzzleLevelObject::InitGame()
{
    LayoutCells();
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        m_arrPuzzle.GetAt(i)->m_blChecked = i == 0;
    // The count starts at 1 for cell 0, even when the list holds no cells.
    m_nCheckedCount = 1;
    m_nCurCell = 0;
}

CGVector2 CGChainReactionPuzzleLevelObject::CellPointInLevel(int32_t i) const
{
    const CGVector2 corner = GameCorner();
    const CGChainReactionPuzzleElement* e = m_arrPuzzle.GetAt(i);
    // A cell that GetAt does not return yields the puzzle corner itself.
    return e ? CGVector2{corner.x + e->m_vPos.x, corner.y + e->m_vPos.y} : corner;
}

CGChainReactionPuzzleElement* CGChainReactionPuzzleLevelObject::CellFromPoint(float x, float y, int32_t* index) const
{
    // The index is set to -1 first, so every path that misses leaves -1.
    if (index)
        *index = -1;
    if (AllowedCellCount(m_dwNumColumns, m_dwNumRows) == 0)
        return nullptr;
    // A square: the half side is the x pitch's in both directions.
    const float h = m_fCellSizeX * 0.5f;
    // Scanning from the last cell lets the higher index win where squares overlap. Checked cells
    // are skipped, so a click falls through them. Example: a pitch of 40 and a centre at (100,
    // 100) take points from 80 to 120 on both axes, edges included.
    for (int32_t i = m_arrPuzzle.GetCount() - 1; i >= 0; --i) {
        CGChainReactionPuzzleElement* e = m_arrPuzzle.GetAt(i);
        if (e->m_blChecked)
            continue;
        const CGVector2 c = CellPointInLevel(i);
        if (c.x - h <= x && x <= c.x + h && c.y - h <= y && y <= c.y + h) {
            if (index)
                *index = i;
            return e;
        }
    }
    return nullptr;
}

bool CGChainReactionPuzzleLevelObject::IsLegalStep(int32_t index) const
{
    const CGChainReactionPuzzleElement* p = m_arrPuzzle.GetAt(index);
    // The columns == 0 test comes before the division and modulo below, and a current index out of
    // range refuses the step.
    const auto columns = static_cast<int64_t>(m_dwNumColumns);
    if (!p || p->m_blChecked || columns == 0 || m_nCurCell >= static_cast<uint32_t>(m_arrPuzzle.GetCount()))
        return false;
    const CGChainReactionPuzzleElement* cur = m_arrPuzzle.GetAt(static_cast<int32_t>(m_nCurCell));
    const int64_t i = index;
    const int64_t c = m_nCurCell;
    // Cells share a column when the remainders match and a row when the quotients do. Example:
    // with 4 columns and current cell 5 (row 1, column 1), cell 13 shares column 1, cell 6 shares
    // row 1, and cell 10 (row 2, column 2) shares neither. A cell in line must also match the
    // current cell's colour or type.
    const bool line = i % columns == c % columns || i / columns == c / columns;
    return cur && line && (p->m_nCellColor == cur->m_nCellColor || p->m_nCellType == cur->m_nCellType);
}

bool CGChainReactionPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    int32_t i = -1;
    CGChainReactionPuzzleElement* p = CellFromPoint(x, y, &i);
    // The result is false only when no unchecked cell is under the point; a hit on an illegal cell
    // still returns true and changes nothing.
    if (!p)
        return false;
    if (!IsLegalStep(i))
        return true;
    p->m_blChecked = true;
    ++m_nCheckedCount;
    m_nCurCell = static_cast<uint32_t>(i);
    m_sndEffect.Play();
    // The target is rows x columns, not the list size, computed in 64 bits so the product cannot
    // wrap. Example: on a 3 x 3 board the ninth checked cell, counting cell 0, solves it.
    if (static_cast<uint64_t>(m_nCheckedCount) >= static_cast<uint64_t>(m_dwNumRows) * m_dwNumColumns) {
        m_blSolved = true;
        SignalSolved();
    }
    return true;
}

void CGChainReactionPuzzleLevelObject::SkipGame()
{
    // Every cell is marked, but m_nCheckedCount and m_nCurCell keep their values; only m_blSolved
    // records the end.
    for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
        m_arrPuzzle.GetAt(i)->m_blChecked = true;
    m_sndEffect.Play();
    m_blSolved = true;
    SignalSolved();
}

void CGChainReactionPuzzleLevelObject::ResetGame()
{
    if (m_blSolved)
        return;
    m_sndReset.Play();
    InitGame();
}

int CGChainReactionPuzzleLevelObject::Update(int32_t stamp, float dt)
{
    const int done = CGLevelObject::Update(stamp, dt);
    // Cells advance only when the base update returns 0, while the select effect advances on every
    // call.
    if (done == 0)
        for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
            m_arrPuzzle.GetAt(i)->Update(dt);
    if (m_pPSSelectEffect)
        m_pPSSelectEffect->Update(dt, nullptr, nullptr);
    return done;
}

bool CGChainReactionPuzzleLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // Everything below is drawn relative to the puzzle origin, m_vPos plus the game rectangle's
    // left and top, the same origin as the cell centres.
    const CGMiniGameDrawScope frame(renderer, this, {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z});
    const float alpha = GetWorldAlpha();
    // Checked cells are drawn in the first pass and unchecked cells in the second, so unchecked
    // cells lie over checked ones.
    for (bool checked : {true, false})
        for (int32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
            if (m_arrPuzzle.GetAt(i)->m_blChecked == checked)
                m_arrPuzzle.GetAt(i)->Draw(renderer, alpha);
    // The marker and the select effect sit on the current cell; both are skipped when GetAt
    // returns no cell.
    if (CGChainReactionPuzzleElement* cur = m_arrPuzzle.GetAt(static_cast<int32_t>(m_nCurCell))) {
        // The marker keeps its own alpha.
        DrawGeometryAt(renderer, m_pMarkerGeometry, cur->m_vPos, -1.0f);
        if (m_pPSSelectEffect) {
            CGMatrix at;
            at.SetTranslationVec(cur->m_vPos);
            renderer->PushTransform();
            renderer->MultWorldTransform(at);
            m_pPSSelectEffect->Draw();
            renderer->PopTransform();
        }
    }
    DrawEnvGeometries(renderer, m_arrEnvGeometry, alpha);
    DrawBoardOutlineIfShown(renderer, m_blDrawRect, m_rcCellMatrix, alpha);
    return false;
}

bool CGChainReactionPuzzleLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    SerializeFrame(r);
    r.Bool32(m_blDrawRect);
    RectAs20ByteBlock(r, m_rcCellMatrix);
    GridCounts(r, m_dwNumColumns, m_dwNumRows);
    r.Float(m_fMarginH);
    r.Float(m_fMarginV);
    // The previous pointer is kept so that only a system newly read into the slot is Reset;
    // writing, or a read that leaves the slot as it was, resets nothing.
    for (CParticleSystem** slot : {&m_pPSEffect, &m_pPSSelectEffect}) {
        const CParticleSystem* before = *slot;
        if (r.Ok() && SerializePresentParticleSystem(r, *slot) && r.IsReading() && *slot != before)
            (*slot)->Reset();
    }
    r.String(m_strSndFilename);
    r.String(m_strSndResetFilename);
    r.Ok() && SerializeGeometrySlot(r, m_pMarkerGeometry);
    r.Ok() && SerializeEnvGeometryList(r, m_arrEnvGeometry);
    // kMinRecordBytes is passed as the smallest size of one cell record, and each cell then reads
    // itself through its own Serialize.
    r.Ok() && SerializeElementList(r, m_arrPuzzle, CGChainReactionPuzzleElement::kMinRecordBytes);
    // Sounds reload from the file names just read, and InitGame re-lays the cells and restarts the
    // chain, so saved checked states and progress are not restored.
    if (r.IsReading() && r.Ok()) {
        LoadSounds();
        InitGame();
    }
    return r.Ok();
}

} // namespace QX20
