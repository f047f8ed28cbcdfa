/*
 * Places a sprite animation in a level as a positioned, scaled and rotated object that holds the
 * animation by reference and takes its name from the animation's ID. Update advances the animation
 * by scaled time, pushes the object's alpha into it, and turns each frame marker into a report
 * variable through a static callback. It also counts finished cycles for IsAlive. Animation events
 * switch play, pause, direction and restart. Serialize writes version-gated fields followed by the
 * animation itself, which is rebuilt on read.
 */
#include "objects/anim_object.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/sprite_anim.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "objects/object_events.h"
#include "objects/pulse_matrix.h"
#include "objects/report_variable.h"
#include "render/renderer.h"

namespace QX20 {

// Instantiates the resource host template for sprite animations in this file.
template class CGResourceHost<CGSpriteAnimation>;

namespace {

// The names and values are parallel arrays whose count, 3, must match both.
constexpr const char16_t* kAnimFlagNames[] = {u"Paused", u"PlayReversed", u"PlayLooping"};
constexpr int32_t kAnimFlagValues[] = {SpriteAnim_Paused, SpriteAnim_PlayReversed, SpriteAnim_PlayLooping};
constexpr CEditEnumTable kAnimFlagTable = {kAnimFlagNames, kAnimFlagValues, 3};

// With no animation the flags cannot be read, and the getter fails.
bool GetAnimFlags(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    const CGSpriteAnimation* anim = static_cast<const CGAnimLevelObject*>(self)->GetAnimation();
    if (!anim)
        return false;
    out.SetFlags(anim->GetFlags());
    return true;
}

bool SetAnimFlags(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    CGSpriteAnimation* anim = static_cast<CGAnimLevelObject*>(self)->GetAnimation();
    // Both integer and flags-typed values are accepted as the new flag word.
    if (!anim || (in.m_nType != nEPT_Int && in.m_nType != nEPT_Flags))
        return false;
    anim->SetFlags(in.m_nValue);
    return true;
}

bool SetDrawFiltered(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    if (in.m_nType != nEPT_Bool)
        return false;
    auto* object = static_cast<CGAnimLevelObject*>(self);
    // The flag is also kept on the object, so an animation read later gets it applied in
    // Serialize.
    object->m_blDrawFiltered = in.m_blValue;
    if (object->GetAnimation())
        object->GetAnimation()->SetDrawFiltered(in.m_blValue);
    return true;
}

// The reset button always reads as true.
bool GetButton(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(true);
    return true;
}

} // namespace

constinit const CEditParamDesc CGAnimLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Anim Level Object"),
    PositionRow().Controllable(),
    ScaleRow().Controllable(),
    AngleRow().Controllable(),
    EditParamCustom(u"m_nAnimFlags", nEPT_Flags, u"Animation flags", &GetAnimFlags, &SetAnimFlags)
        .EnumTable(&kAnimFlagTable),
    EditParam<&CGAnimLevelObject::m_nMaxLifeCycles>(u"m_nMaxLifeCycles", u"Max Life Cycles"),
    EditParam<&CGAnimLevelObject::m_blDrawFiltered>(u"m_blDrawFiltered", u"Draw filtered").WithSet(&SetDrawFiltered),
    EditParam<&CGAnimLevelObject::m_fTimeFactor>(u"m_fTimeFactor", u"Time Factor"),
    EditParam<&CGAnimLevelObject::m_nOnResetForcedAnimFrame>(u"m_nOnResetForcedAnimFrame", u"Start Animation Frame"),
    EditParamButton<&CGAnimLevelObject::PressReset>(u"btnReset", u"Reset").WithGet(&GetButton),
    EditParamObject<&CGAnimLevelObject::m_pAnim>(u"m_pAnim", u"Animation", 0x102),
    QX_EDIT_GROUP_END(u"Anim Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGAnimLevelObject, &CGLevelObject::s_EditParams);

// No name of its own: the object answers its animation's ID.
CGAnimLevelObject::CGAnimLevelObject() : CGResourceHost(nullptr, PulseAxes::XY)
{
    m_nCLSID = LOTID_Anim;
    // The visible and WantTU flags are added to whatever the base set, not assigned.
    m_nFlags |= kFlagVisible | kFlagWantTU;
    m_nAvailableFlags |= kFlagVisible | kFlagWantTU;
}

CGAnimLevelObject::~CGAnimLevelObject() { CGAnimLevelObject::Clear(); }

CEditParams* CGAnimLevelObject::QueryInterface(int id)
{
    // Only the edit-params and controllable ids are answered. A successful query adds a reference
    // for the caller.
    if (id != nEIID_EditParams && id != nEIID_Controllable)
        return nullptr;
    AddRef();
    return this;
}

void CGAnimLevelObject::SetAnimation(CGSpriteAnimation* animation) { AssignRef(m_pAnim, animation); }

const char16_t* CGAnimLevelObject::GetName() const { return m_pAnim ? m_pAnim->GetID() : nullptr; }

// Without an animation there is no ID to rename, so the name is dropped.
void CGAnimLevelObject::SetName(const char16_t* name)
{
    if (m_pAnim)
        m_pAnim->SetID(name);
}

// ---------------------------------------------------------------- scene node

bool CGAnimLevelObject::CollectEventNames(CGStringArray& list)
{
    CGLevelObject::CollectEventNames(list);
    if (m_pAnim) {
        // Each frame that carries a marker adds one report name built from the object's name, the
        // frame-marker kind and the marker. Returns true when the list, including the base class's
        // names, is not empty.
        for (int i = 0; i < m_pAnim->GetFrameCount(); ++i)
            if (const char16_t* marker = m_pAnim->GetFrameMarkerID(i))
                list.Add(MakeReportVariableName(GetName(), kReportOnFrameMarker, marker).c_str());
    }
    return list.GetCount() > 0;
}

void CGAnimLevelObject::GetWorldTransform(CGMatrix& out) const
{
    PlacementWorldTransform(this, GetLocalMatrix(1.0f), out);
}

void CGAnimLevelObject::Clear()
{
    // The animation's content is cleared before the reference is dropped. -1 for max life cycles
    // means unlimited, as IsAlive shows.
    if (m_pAnim)
        m_pAnim->Clear();
    AssignRef(m_pAnim, nullptr);
    m_nMaxLifeCycles = -1;
    m_nLifeCycleCount = 0;
    m_nSavedAnimFrame = -1;
    m_fTimeFactor = 1.0f;
    m_nOnResetForcedAnimFrame = -1;
    CGResourceHost::Clear();
}

CGLevelObject* CGAnimLevelObject::Clone() const
{
    // The life cycle count starts at zero in the new object. The animation is cloned and restarted
    // rather than shared.
    auto* copy = new CGAnimLevelObject();
    copy->m_nMaxLifeCycles = m_nMaxLifeCycles;
    copy->m_fTimeFactor = m_fTimeFactor;
    copy->m_nOnResetForcedAnimFrame = m_nOnResetForcedAnimFrame;
    if (m_pAnim) {
        copy->m_pAnim = m_pAnim->Clone();
        if (copy->m_pAnim)
            copy->m_pAnim->Restart();
    }
    copy->CopyCommonProperties(this);
    // After the animation: the name is the animation's.
    copy->ClonePlacement(*this);
    return copy;
}

void CGAnimLevelObject::Reset()
{
    if (!m_pAnim)
        return;
    // A paused animation keeps its place. The forced frame applies only when it is above 0, so
    // both 0 and -1 mean none.
    if (!(m_pAnim->GetFlags() & SpriteAnim_Paused))
        m_pAnim->Restart();
    if (m_nOnResetForcedAnimFrame > 0)
        m_pAnim->SetCurrentFrame(m_nOnResetForcedAnimFrame);
}

void CGAnimLevelObject::PressReset()
{
    if (!m_pAnim)
        return;
    // Unlike Reset, the button restarts even a paused animation.
    m_pAnim->Restart();
    if (m_nOnResetForcedAnimFrame > 0)
        m_pAnim->SetCurrentFrame(m_nOnResetForcedAnimFrame);
}

// ---------------------------------------------------------------- activity

void CGAnimLevelObject::OnFrameMarker(void* user)
{
    // user is the object passed in at Update. Each callback pops one marker from the animation and
    // sets its report variable.
    auto* self = static_cast<CGAnimLevelObject*>(user);
    if (!self || !self->m_pAnim)
        return;
    const char16_t* marker = self->m_pAnim->PopFrameMarker(nullptr);
    if (!marker)
        return;
    SetReportVariable(self, self->GetName(), kReportOnFrameMarker, marker, true);
}

int CGAnimLevelObject::Update(int32_t stamp, float dt)
{
    // A nonzero result from the base means the base handled the update, and the animation is not
    // advanced.
    const int handled = CGLevelObject::Update(stamp, dt);
    if (handled)
        return handled;
    if (!m_pAnim || !IsObjectShown(this))
        return 0;
    m_pAnim->SetAlpha(m_fCurAlpha);
    // The time factor scales the step: dt 0.02 with factor 0.5 advances 0.01.
    m_pAnim->Update(dt * m_fTimeFactor, &OnFrameMarker, this);
    if (m_pAnim->GetFlags() & SpriteAnim_Ended)
        ++m_nLifeCycleCount;
    return 0;
}

// With a max of 3, the object is alive while the count is 0, 1 or 2. Any max below 1 never
// expires.
bool CGAnimLevelObject::IsAlive() const { return m_nMaxLifeCycles < 1 || m_nLifeCycleCount < m_nMaxLifeCycles; }

// Without an animation the depth is 1e38, a very large value.
float CGAnimLevelObject::GetRealZ() const { return m_pAnim ? m_vPos.z : 1e38f; }

bool CGAnimLevelObject::HitTest(float x, float y, float* depth)
{
    return m_pAnim && m_pAnim->HitTest(x, y, depth, GetLocalMatrix(1.0f));
}

bool CGAnimLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    if (!m_pAnim)
        return false;
    CGMatrix m;
    if (world)
        GetWorldTransform(m);
    else
        m = GetLocalMatrix(1.0f);
    return m_pAnim->GetBoundingRectTransformed(rect, m);
}

// ---------------------------------------------------------------- commands

void CGAnimLevelObject::OnEvent(CGEvent* event)
{
    // Only animation events meant for this object are taken. Stop restarts and then pauses, and
    // both reset commands zero the cycle count.
    auto* anim = OwnEventKind<CGAnimationEvent>(this, event, EGLEID_AnimationEvent);
    if (!anim || !m_pAnim)
        return;
    const int32_t flags = m_pAnim->GetFlags();
    switch (anim->m_nCmdID) {
    case GAnim_Cmd_Play: m_pAnim->SetFlags(flags & ~SpriteAnim_Paused); break;
    case GAnim_Cmd_Stop:
        m_pAnim->Restart();
        m_pAnim->SetFlags(m_pAnim->GetFlags() | SpriteAnim_Paused);
        break;
    case GAnim_Cmd_Pause: m_pAnim->SetFlags(flags | SpriteAnim_Paused); break;
    case GAnim_Cmd_Reverse: m_pAnim->SetFlags(flags | SpriteAnim_PlayReversed); break;
    case GAnim_Cmd_Forward: m_pAnim->SetFlags(flags & ~SpriteAnim_PlayReversed); break;
    case GAnim_Cmd_Reset:
        m_nLifeCycleCount = 0;
        m_pAnim->Restart();
        break;
    case GAnim_Cmd_ResetAndPlay:
        m_nLifeCycleCount = 0;
        m_pAnim->Restart();
        m_pAnim->SetFlags(m_pAnim->GetFlags() & ~SpriteAnim_Paused);
        break;
    default: return;  // the particle-birth switches and unknown commands stay unhandled
    }
    // Only a recognised command marks the event processed.
    event->SetProcessed(true);
}

// ---------------------------------------------------------------- record

bool CGAnimLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    if (r.IsWriting())
        m_nSavedAnimFrame = m_pAnim ? m_pAnim->GetCurrentFrame() : 0;
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    // Each later version adds fields. A version 3 record, for example, reads position, scale,
    // angle and max life cycles but not the filtered flag or the frame data, which keep their
    // values.
    if (version >= 2) {
        Vector3As12ByteBlock(r, m_vScale);
        r.Float(m_fAngleZ);
    }
    if (version >= 3)
        r.Int32(m_nMaxLifeCycles);
    if (version >= 4)
        r.Bool8(m_blDrawFiltered);
    if (version >= 5) {
        r.Int32(m_nSavedAnimFrame);
        r.Float(m_fTimeFactor);
        r.Int32(m_nOnResetForcedAnimFrame);
    }
    bool present = m_pAnim != nullptr;
    // A flag records whether an animation follows; without one, the read ends here successfully.
    if (!r.Bool32(present))
        return false;
    if (!present)
        return true;
    if (r.IsWriting())
        return m_pAnim->Serialize(r) || r.Fail();
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
    // A cut animation leaves the rest of the file unreadable (records carry no
    // lengths): the object's read fails with it, keeping what was read.
    const bool whole = anim->Serialize(r) && r.Ok();
    // The animation read here replaces the old one even when only part of it was read. The stored
    // filter flag and saved frame are then applied to it.
    AssignRef(m_pAnim, anim.Get());
    m_pAnim->SetDrawFiltered(m_blDrawFiltered);
    if (m_nSavedAnimFrame > 0)
        m_pAnim->SetCurrentFrame(m_nSavedAnimFrame);
    return whole || r.Fail();
}

} // namespace QX20
