/*
 * Runs a water-pouring puzzle as a mini-game level object that holds a list of bottles, each with
 * a capacity, a current volume, a fill colour and up to three pictures for its view states. Mouse
 * handlers turn clicks into a choice of source and target through each bottle's selection state,
 * and a chosen pair starts two matching pours. Update then moves both levels a little on every
 * tick until they stop, and checks the first bottle against the target volume. Draw places each
 * bottle and any intake or outtake animation around m_vPos. Serialize writes the puzzle's fields,
 * then both animations, then every bottle, in a fixed order that reading must follow.
 */
#include "puzzles/logic/pour.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/sprite_anim.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/static_object.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using P = CGGamePourLevelObject;
using B = CGGamePourLevelObject::CBottle;

// Hands the editor the picture in slot I; the edited object is the bottle itself, so self is cast
// to B.
template <int32_t I>
bool GetPicture(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetObject(static_cast<const B*>(self)->m_pGeom[I]);
    return true;
}

template <int32_t I>
bool SetPicture(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    CEditParams* given = in.PeekObject();
    auto* typed = given ? dynamic_cast<CGExpSimpleGeometryR*>(given) : nullptr;
    if (in.m_nType != nEPT_Object || (given && !typed))
        return false;
    static_cast<B*>(self)->SetGeometry(I, typed);
    return true;
}

template <int32_t I>
constexpr CEditParamDesc Picture(const char16_t* name, const char16_t* caption)
{
    // Builds the edit entry for picture slot I, limited to geometry objects and using the getter
    // and setter above.
    return EditParamCustom(name, nEPT_Object, caption, &GetPicture<I>, &SetPicture<I>)
        .EditFlags(CGExpSimpleGeometryR::kClassID);
}

// A new animation replaces the held one, which is cleared first.
template <CGSpriteAnimation* P::*M>
bool SetAnimation(CEditParams* self, const CEditParamDesc& d, const CEditParamValue& in)
{
    CEditParams* given = in.PeekObject();
    // Any object other than a sprite animation is refused before the held one is touched, so a
    // refused value leaves the old animation as it was.
    if (given && !dynamic_cast<CGSpriteAnimation*>(given))
        return false;
    if (CGSpriteAnimation* held = static_cast<P*>(self)->*M)
        held->Clear();
    // The member itself is set by the common setter, which gets the descriptor and value
    // unchanged.
    return editparam_detail::SetObjectMember<M>(self, d, in);
}

} // namespace

// ---- the bottle

constinit const CEditParamDesc CGGamePourLevelObject::CBottle::s_arrEditParams[] = {
    EditParam<&B::m_blVisible>(u"m_blVisible", u"Visible"),
    EditParam<&B::m_fMaxVolume>(u"m_fMaxVolume", u"Max Capacity"),
    EditParam<&B::m_fCurVolume>(u"m_fCurVolume", u"Cur volume"),
    EditParam<&B::m_rcFillRect>(u"m_rcFillRect", u"Fill Rect"),
    EditParamColorWord<&B::m_nColor>(u"m_nColor", u"Fill Color"),
    EditParam<&B::m_vPos>(u"m_vPos", u"Bottle Pos"),
    EditParam<&B::m_vCheckAnimPos>(u"m_vCheckAnimPos", u"Check Anim Pos"),
    Picture<0>(u"m_pGeom[0]", u"Geometry Normal"),
    Picture<1>(u"m_pGeom[1]", u"Geometry Over"),
    Picture<2>(u"m_pGeom[2]", u"Geometry Select"),
};
// Bottles have no parent edit table, hence the nullptr.
QX_DEFINE_EDIT_PARAMS(CGGamePourLevelObject::CBottle, nullptr);

// The default liquid area is a 128-unit square centred on the bottle position.
CGGamePourLevelObject::CBottle::CBottle() { m_rcFillRect.Set(-64.0f, -64.0f, 64.0f, 64.0f, 0.0f); }

CGGamePourLevelObject::CBottle::~CBottle()
{
    // Each of the three counted picture slots is given up by assigning null.
    for (CGExpSimpleGeometryR*& g : m_pGeom)
        AssignRef<CGExpSimpleGeometryR>(g, nullptr);
}

void CGGamePourLevelObject::CBottle::SetGeometry(int32_t i, CGExpSimpleGeometryR* picture)
{
    // An index outside 0 to kViewCount - 1 is ignored and leaves every slot as it was.
    if (i >= 0 && i < kViewCount)
        AssignRef(m_pGeom[i], picture);
}

CGExpSimpleGeometryR* CGGamePourLevelObject::CBottle::GetGeometry(int32_t i) const
{
    if (i < 0 || i >= kViewCount || !m_pGeom[i])
        return nullptr;
    // The caller gets its own reference and must release it.
    m_pGeom[i]->AddRef();
    return m_pGeom[i];
}

bool CGGamePourLevelObject::CBottle::HitTest(const CGVector2& p) const
{
    // Pictures are drawn around the bottle position, so the test uses the same translation. Only
    // the first non-null slot is asked, even when the current view state shows another picture; a
    // bottle with no picture is never hit.
    CGMatrix at;
    at.SetTranslation(m_vPos.x, m_vPos.y, 0.0f);
    for (const CGExpSimpleGeometryR* g : m_pGeom)
        if (g)
            return g->HitTestTransformed(p.x, p.y, nullptr, at);
    return false;
}

bool CGGamePourLevelObject::CBottle::LiquidRect(CGRect& out) const
{
    // A bottle without capacity has no level to show (a division by its capacity).
    if (!(m_fMaxVolume > 0.0f))
        return false;
    out = m_rcFillRect;
    // The liquid rises from the rectangle's bottom edge in proportion to cur/max. With the default
    // rectangle from -64 to 64, a volume of 2.5 in a bottle of 5 gives top = 64 - 128 x 0.5 = 0,
    // so the liquid covers 0 to 64. Left, right and bottom are copied unchanged.
    out.top = m_rcFillRect.bottom - (m_rcFillRect.bottom - m_rcFillRect.top) * m_fCurVolume / m_fMaxVolume;
    return true;
}

bool CGGamePourLevelObject::CBottle::Draw(CQXRenderer* renderer, float alpha)
{
    // An invisible bottle draws nothing and returns false, the same as a missing renderer.
    if (!renderer || !m_blVisible)
        return false;
    CGMatrix at;
    at.SetTranslation(m_vPos.x, m_vPos.y, 0.0f);
    renderer->PushTransform();
    renderer->MultWorldTransform(at);
    // The transform is applied before drawing because the liquid rectangle is in bottle
    // coordinates.
    renderer->ApplyTransforms();
    CGRect liquid;
    if (LiquidRect(liquid))
        renderer->DrawTexturedRect(nullptr, liquid, ScaleColorAlpha(m_nColor, alpha), CGRect{});
    // The picture for the current view state goes over the liquid; a state out of range or an
    // empty slot leaves only the liquid.
    if (m_nViewState >= 0 && m_nViewState < kViewCount && m_pGeom[m_nViewState]) {
        m_pGeom[m_nViewState]->SetAlpha(alpha);
        m_pGeom[m_nViewState]->Draw(renderer);
    }
    // Popping restores the puzzle's transform for the next bottle and its animations.
    renderer->PopTransform();
    return true;
}

void CGGamePourLevelObject::CBottle::StartPour(float delta)
{
    // A running pour must finish first. Example: a bottle at 3 with a delta of -2 gets a target of
    // 1, goes to kEmptying and is marked as source (selection 1). A delta of +2 from 3 targets 5
    // and marks the bottle as target (selection 2).
    if (m_nPourState != kIdle || (delta > -kEpsilon && delta < kEpsilon))
        return;
    m_fTargetVolume = m_fCurVolume + delta;
    if (m_fCurVolume > m_fTargetVolume) {
        m_nPourState = kEmptying;
        m_nSelState = 1;
    } else if (m_fCurVolume < m_fTargetVolume) {
        m_nPourState = kFilling;
        m_nSelState = 2;
    }
}

void CGGamePourLevelObject::CBottle::UpdatePour(float dt, float speed)
{
    bool ended = false;
    if (m_nPourState == kEmptying) {
        // Example: dt 0.1 at speed 2 moves the level by 0.2 a tick, so emptying from 3 to 1 ends
        // on the tenth tick; any overshoot past the target is snapped back below.
        m_fCurVolume -= dt * speed;
        ended = m_fTargetVolume >= m_fCurVolume;
    } else if (m_nPourState == kFilling) {
        m_fCurVolume += dt * speed;
        ended = m_fTargetVolume <= m_fCurVolume;
    }
    // Ending returns both the pour state and the selection state to 0, which releases the pair
    // chosen for this pour.
    if (ended) {
        m_fCurVolume = m_fTargetVolume;
        m_nPourState = kIdle;
        m_nSelState = 0;
    }
}

bool CGGamePourLevelObject::CBottle::Serialize(CGRecord& r)
{
    // Fields are read and written in this one order; a record in another layout would shift every
    // later value.
    AnyVersionWord(r, kVersion);
    r.Float(m_vPos.x);
    r.Float(m_vPos.y);
    r.Float(m_vCheckAnimPos.x);
    r.Float(m_vCheckAnimPos.y);
    r.Bool8(m_blVisible);
    r.Float(m_fMaxVolume);
    r.Float(m_fCurVolume);
    r.Float(m_fTargetVolume);
    r.UInt32(m_nColor);
    r.Int32(m_nViewState);
    r.Int32(m_nSelState);
    r.Int32(m_nPourState);
    RectAs20ByteBlock(r, m_rcFillRect);
    for (CGExpSimpleGeometryR*& g : m_pGeom)
        r.Ok() && SerializeGeometrySlot(r, g);
    if (r.IsReading()) {
        // A choice is not kept across a save; a pour goes on.
        m_nSelState = 0;
        // A state no pour has would block every click for good.
        if (m_nPourState != kEmptying && m_nPourState != kFilling)
            m_nPourState = kIdle;
    }
    return r.Ok();
}

// ---- the puzzle

constinit const CEditParamDesc CGGamePourLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GamePour Level Object"),
    EditParam<&P::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&P::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&P::m_fTargetFirstBottleVolume>(u"m_fTargetFirstBottleVolume", u"Target 1-Bottle Volume"),
    EditParam<&P::m_fPourSpeed>(u"m_fPourSpeed", u"Pour Speed"),
    EditParamFileName<&P::m_strCantPourSndEffectFilename>(u"m_strCantPourSndEffectFilename", u"CantMove Snd Filename",
                                                          &kEditFilterSound)
        .WithSet(&SetMemberThen<&P::m_strCantPourSndEffectFilename, &P::ReloadSounds>),
    EditParamFileName<&P::m_strSndPourFilename>(u"m_strSndPourFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&P::m_strSndPourFilename, &P::ReloadSounds>),
    EditParamObject<&P::m_pAnimIntake>(u"m_pAnimIntake", u"Anim Intake", CGSpriteAnimation::kClassID)
        .WithSet(&SetAnimation<&P::m_pAnimIntake>),
    EditParamObject<&P::m_pAnimOuttake>(u"m_pAnimOuttake", u"Anim Outtake", CGSpriteAnimation::kClassID)
        .WithSet(&SetAnimation<&P::m_pAnimOuttake>),
    EditParamArray(u"m_arrBottles", u"Bottles", &kElementListAccess<&P::m_arrBottles>),
    EditParamButton<&P::ResetGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&P::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamHelp(u"m_btnHelp", u"Info", u"Target Bottle is 1-st array element.\nshow_target_bottle\nhide_target_bottle"),
    QX_EDIT_GROUP_END(u"GamePour Level Object"),
};
// The puzzle's table chains to the level object's table, so the base fields are edited as well.
QX_DEFINE_EDIT_PARAMS(CGGamePourLevelObject, &CGLevelObject::s_EditParams);

namespace {

// Case-free; a command that never held text skips, as the first word.
constexpr CGMiniGameWord kPourWords[] = {
    {u"skip_btn", kMiniGameSkip, true},
    {u"btn_skip", kMiniGameSkip, true},
    {u"show_target_bottle", P::kActionShowTarget, true},
    {u"hide_target_bottle", P::kActionHideTarget, true},
};
// The word table becomes the rules handed to the mini-game base in the constructor.
constexpr CGMiniGameEventRules kPourRules = MiniGameRules(kPourWords);

} // namespace

CGGamePourLevelObject::CGGamePourLevelObject() : CGMiniGameObject(u"game_pour_", {}, kPourRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GamePour;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // The default game rectangle is 480 units square around m_vPos.
    m_rcGame.Set(-240.0f, -240.0f, 240.0f, 240.0f, 0.0f);
    m_Resources.AddAnimation(&m_pAnimIntake);
    m_Resources.AddAnimation(&m_pAnimOuttake);
    m_Resources.AddSounds({&m_sndPour, &m_sndCantPour});
    // The walk reads the bottle list at the time of each visit, so pictures of bottles added or
    // removed later in the editor are still covered.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < m_arrBottles.GetCount(); ++i)
            for (CGExpSimpleGeometryR* g : m_arrBottles.GetAt(i)->m_pGeom)
                visit(g);
    });
}

// Destruction goes through Clear, so the counted animations, sounds and bottles are let go the
// same way as on a clear.
CGGamePourLevelObject::~CGGamePourLevelObject() { Clear(); }

void CGGamePourLevelObject::OnGameAction(int32_t action)
{
    // The two own actions only set the first bottle's visibility; with no bottle they do nothing.
    if (action == kActionShowTarget || action == kActionHideTarget) {
        if (CBottle* first = m_arrBottles.GetAt(0))
            first->m_blVisible = action == kActionShowTarget;
        return;
    }
    // Every other action, skip included, goes to the base.
    CGMiniGameObject::OnGameAction(action);
}

void CGGamePourLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags & ~kSolvedStateBits;
    // Each animation is cleared while it is still held, and only then is its counted reference
    // dropped.
    for (CGSpriteAnimation** slot : {&m_pAnimIntake, &m_pAnimOuttake}) {
        if (*slot)
            (*slot)->Clear();
        AssignRef<CGSpriteAnimation>(*slot, nullptr);
    }
    m_sndPour.Release();
    m_sndCantPour.Release();
    m_arrBottles.Clear();
}

bool CGGamePourLevelObject::IsPouring() const
{
    // True as soon as any bottle has a pour running; an empty list gives false.
    for (int32_t i = 0; i < m_arrBottles.GetCount(); ++i)
        if (m_arrBottles.GetAt(i)->IsPouring())
            return true;
    return false;
}

void CGGamePourLevelObject::SetViewStates(const CGVector2& p, int32_t hitState)
{
    for (int32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        CBottle* b = m_arrBottles.GetAt(i);
        // Each bottle is tested on its own, so overlapping bottles can all show the hit state.
        b->m_nViewState = b->HitTest(p) ? hitState : CBottle::kViewNormal;
    }
}

bool CGGamePourLevelObject::OnMouseLeave(float, float, uint32_t)
{
    for (int32_t i = 0; i < m_arrBottles.GetCount(); ++i)
        m_arrBottles.GetAt(i)->m_nViewState = CBottle::kViewNormal;
    return true;
}

bool CGGamePourLevelObject::OnMouseMove(float x, float y, uint32_t flags)
{
    // Hover is frozen while the puzzle is solved or a pour runs, so the current looks stay as they
    // are.
    if (m_blSolved || IsPouring())
        return true;
    // A flags value of exactly 1 shows the pressed picture on bottles under the pointer; any other
    // value shows the over picture.
    SetViewStates({x - m_vPos.x, y - m_vPos.y}, flags == 1 ? CBottle::kViewPressed : CBottle::kViewOver);
    return true;
}

bool CGGamePourLevelObject::OnMouseLBtnUp(float x, float y, uint32_t)
{
    if (m_blSolved || IsPouring())
        return true;
    // Releasing the button turns a pressed bottle under the pointer back to the over picture.
    SetViewStates({x - m_vPos.x, y - m_vPos.y}, CBottle::kViewOver);
    return true;
}

bool CGGamePourLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_blSolved)
        return true;
    // The first pass reads the current choice: src is the bottle with selection 1 and dst the one
    // with selection 2, and if several share a state the last one wins. Any running pour makes the
    // click do nothing.
    int32_t src = -1, dst = -1;
    for (int32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        const CBottle* b = m_arrBottles.GetAt(i);
        if (b->IsPouring())
            return true;
        if (b->m_nSelState == 1)
            src = i;
        if (b->m_nSelState == 2)
            dst = i;
    }
    const CGVector2 p{x - m_vPos.x, y - m_vPos.y};
    bool pourDue = false;
    for (int32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        CBottle* b = m_arrBottles.GetAt(i);
        if (!b->HitTest(p)) {
            b->m_nViewState = CBottle::kViewNormal;
            continue;
        }
        b->m_nViewState = CBottle::kViewPressed;
        // Example of a full choice: the first click on a bottle holding 3 marks it as source; a
        // second click on a bottle of capacity 5 holding 4 marks it as target and sets pourDue.
        if (src == -1) {
            // The source found here is not taken as src in this scan: one
            // click chooses a source or a target, never both.
            if (b->m_fCurVolume > 0.0f)
                b->m_nSelState = 1;
            else
                m_sndCantPour.Play();
        } else if (i == src) {
            // Clicking the source again drops the choice without pouring.
            b->m_nSelState = 0;
        } else if (dst == -1) {
            // A full bottle cannot be a target and plays the refusal sound instead.
            if (b->m_fMaxVolume - b->m_fCurVolume > 0.0f) {
                b->m_nSelState = 2;
                dst = i;
                pourDue = true;
            } else {
                m_sndCantPour.Play();
            }
        }
    }
    // src or dst stays -1 when nothing was chosen; the pour below runs only when both bottles were
    // found and a target was chosen by this click.
    CBottle* from = m_arrBottles.GetAt(src);
    CBottle* to = m_arrBottles.GetAt(dst);
    if (pourDue && from && to) {
        const float room = to->m_fMaxVolume - to->m_fCurVolume;
        // The amount is the smaller of what the source holds and what the target can take. In the
        // example above, 3 against a room of 1 pours 1, leaving 2 and 5.
        const float amount = from->m_fCurVolume <= room ? from->m_fCurVolume : room;
        // Both pours get the same size with opposite signs, so the total volume is kept.
        from->StartPour(-amount);
        to->StartPour(amount);
        m_sndPour.Play();
    }
    return true;
}

int CGGamePourLevelObject::Update(int32_t stamp, float dt)
{
    // When the base update declines, nothing advances and 1 is returned; otherwise the result is
    // 0.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    for (CGSpriteAnimation* a : {m_pAnimIntake, m_pAnimOuttake})
        if (a)
            a->Update(dt, nullptr, nullptr);
    // Every bottle uses the puzzle's single pour speed.
    for (int32_t i = 0; i < m_arrBottles.GetCount(); ++i)
        m_arrBottles.GetAt(i)->UpdatePour(dt, m_fPourSpeed);
    const CBottle* first = m_arrBottles.GetAt(0);
    // The test runs after the pours advance, so a pour that ends on this tick can solve the puzzle
    // at once; m_blSolved keeps the signal from repeating.
    if (!m_blSolved && first && !IsPouring() &&
        std::fabs(m_fTargetFirstBottleVolume - first->m_fCurVolume) <= kEpsilon) {
        SignalSolved();
        m_blSolved = true;
    }
    return 0;
}

void CGGamePourLevelObject::SkipGame()
{
    if (CBottle* first = m_arrBottles.GetAt(0)) {
        // d is the first bottle's excess: positive when it held more than the target, negative
        // when it held less.
        float d = first->m_fCurVolume - m_fTargetFirstBottleVolume;
        first->m_fCurVolume = m_fTargetFirstBottleVolume;
        // The loop stops once d is within kEpsilon of zero or the bottles run out, and whatever is
        // left stays unplaced. Example: a first bottle at 1 with a target of 4 gives d = -3; a
        // second bottle at 2 gives all 2 (d = -1), and a third at 5 gives 1 (d = 0).
        for (int32_t i = 1; i < m_arrBottles.GetCount() && (d <= -kEpsilon || d >= kEpsilon); ++i) {
            CBottle* b = m_arrBottles.GetAt(i);
            if (d > 0.0f && b->m_fMaxVolume > b->m_fCurVolume) {
                const float k = std::min(b->m_fMaxVolume - b->m_fCurVolume, d);
                b->m_fCurVolume += k;
                d -= k;
            } else if (d < 0.0f && b->m_fCurVolume > 0.0f) {
                const float k = std::min(-d, b->m_fCurVolume);
                b->m_fCurVolume -= k;
                d += k;
            }
        }
    }
    // Solved is signalled even when there is no bottle at all.
    SignalSolved();
    m_blSolved = true;
}

void CGGamePourLevelObject::ResetGame()
{
    // Selection and pour states are cleared on every bottle, so a pour cut short leaves its
    // volumes where they stood.
    ClearSolved();
    m_blSolved = false;
    for (int32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        CBottle* b = m_arrBottles.GetAt(i);
        b->m_nViewState = CBottle::kViewNormal;
        b->m_nSelState = 0;
        b->m_nPourState = CBottle::kIdle;
    }
}

bool CGGamePourLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMatrix at;
    at.SetTranslationVec(m_vPos);
    renderer->PushTransform();
    renderer->MultWorldTransform(at);
    const float alpha = GetWorldAlpha();
    // Bottles are drawn in list order, so later bottles cover earlier ones.
    for (int32_t i = 0; i < m_arrBottles.GetCount(); ++i) {
        CBottle* b = m_arrBottles.GetAt(i);
        b->Draw(renderer, alpha);
        // The outtake animation is drawn on the chosen source (selection 1) and the intake
        // animation on the target (selection 2). Both sit at the bottle's check point in puzzle
        // coordinates and are not moved by the bottle position.
        for (const auto& [anim, state] : {std::pair{m_pAnimOuttake, 1}, std::pair{m_pAnimIntake, 2}}) {
            if (!anim || b->m_nSelState != state)
                continue;
            CGMatrix spot;
            spot.SetTranslation(b->m_vCheckAnimPos.x, b->m_vCheckAnimPos.y, 0.0f);
            renderer->PushTransform();
            renderer->MultWorldTransform(spot);
            anim->SetAlpha(alpha);
            anim->Draw(renderer);
            renderer->PopTransform();
        }
    }
    renderer->PopTransform();
    // Applying after the pop hands the renderer back with the transform it had before this object
    // drew.
    renderer->ApplyTransforms();
    return true;
}

bool CGGamePourLevelObject::Serialize(CGRecord& r)
{
    // A failed head stops the read or write before any field is touched.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    r.String(m_strSndPourFilename);
    r.String(m_strCantPourSndEffectFilename);
    SerializeFrame(r);
    r.Bool8(m_blSolved);
    r.Float(m_fPourSpeed);
    r.Float(m_fTargetFirstBottleVolume);
    // Each later block runs only while the record is still good.
    r.Ok() && SerializePresentAnimation(r, m_pAnimIntake);
    r.Ok() && SerializePresentAnimation(r, m_pAnimOuttake);
    r.Ok() && SerializeElementList(r, m_arrBottles, CBottle::kMinRecordBytes);
    if (r.IsReading() && r.Ok()) {
        // Sounds are loaded only after the devices have been set from the record.
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
