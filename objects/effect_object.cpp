/*
 * Hosts one counted CGEffect in a level. SetEffect and DropEffect keep the effect and its two
 * back-links (the external handler and the ext-var callback) in step, so the effect's Complete
 * command and changes to its External variables become report variables under this object's id.
 * Update runs the effect only while the object is shown and the effect is alive and unpaused, and
 * animation events map to the paused flag and to resets. Reading a record first takes the record's
 * renderer and sound manager, then links the effect it read through SetEffect. Clones copy the
 * effect without linking it.
 */
#include "objects/effect_object.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_event.h"
#include "effects/effect_logic_variable.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "objects/object_events.h"
#include "objects/pulse_matrix.h"
#include "objects/report_variable.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

namespace QX20 {

// Explicit instantiation that pairs with the extern template in the header, so the host template's
// code is built here.
template class CGResourceHost<CGEffect>;

namespace {

// Parallel arrays: id i is shown as name i, and the count of 4 in the table must match both
// arrays.
constexpr int32_t kEffectKindIDs[] = {CGEffect::kKindContainer, CGEffect::kKindParticle, CGEffect::kKindAnim,
                                      CGEffect::kKindStatic};
constexpr const char16_t* kEffectKindNames[] = {u"Effect Container", u"Effect PS", u"Effect SpriteAnim",
                                                u"Effect Static"};
constexpr CEditKindTable kEffectKinds{kEffectKindIDs, kEffectKindNames, 4, nullptr};

} // namespace

constinit const CEditParamDesc CGEffectLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Effect Level Object"),
    PositionRow(),
    ScaleRow(),
    AngleRow(),
    EditParamObject<&CGEffectLevelObject::m_pEffect>(u"m_pEffect", u"Effect", 0x1002, &kEffectKinds),
    QX_EDIT_GROUP_END(u"Effect Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGEffectLevelObject, &CGLevelObject::s_EditParams);

CGEffectLevelObject::CGEffectLevelObject() : CGResourceHost(u"effect_", PulseAxes::XYZ)
{
    m_nCLSID = LOTID_Effect;
    m_nFlags |= kFlagVisible | kFlagWantTU;
    // Only these three flags are listed as available; m_nFlags starts with visible and kFlagWantTU
    // added.
    m_nAvailableFlags = kFlagWantTU | kFlagVisible | kFlagEnable;
}

// Clear drops the effect, unlinking it, and lets go of the device references before the base parts
// are destroyed.
CGEffectLevelObject::~CGEffectLevelObject() { CGEffectLevelObject::Clear(); }

bool CGEffectLevelObject::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    if (CGString(name).Equals(u"m_pEffect")) {
        // A value of another type goes to the base handler instead of touching the effect.
        if (value.m_nType != nEPT_Object)
            return CGLevelObject::SetParamValue(name, value);
        // A non-effect object casts to null, which SetEffect treats as dropping the current
        // effect.
        SetEffect(dynamic_cast<CGEffect*>(value.PeekObject()));
        return true;
    }
    return CGLevelObject::SetParamValue(name, value);
}

bool CGEffectLevelObject::CreateParamObject(const char16_t* name, int kind)
{
    if (!CGString(name).Equals(u"m_pEffect"))
        return CGLevelObject::CreateParamObject(name, kind);
    // Adopt takes over the factory's reference. The old effect is dropped even if the factory
    // fails, which leaves the host with no effect.
    auto made = CRefPtr<CGEffect>::Adopt(CreateEffect(kind));
    DropEffect();
    if (!made)
        return false;
    // SetEffect adds a reference of its own, and made lets go of the factory's reference when it
    // leaves scope.
    SetEffect(made.Get());
    return true;
}

// ---------------------------------------------------------------- the effect and its links

void CGEffectLevelObject::SetEffect(CGEffect* effect)
{
    // Returning here keeps the same effect linked. Going on would Clear it through DropEffect and
    // then hold it again.
    if (effect == m_pEffect)
        return;
    // The extra reference keeps the new effect alive through DropEffect, in case releasing the old
    // effect would otherwise free it.
    auto keep = CRefPtr<CGEffect>::Share(effect);
    DropEffect();
    AssignRef(m_pEffect, effect);
    Connect();
}

void CGEffectLevelObject::Connect()
{
    if (!m_pEffect)
        return;
    // The handler receives OnEffectEvent, and the callback gets this object as user data for
    // RelayExtVar.
    m_pEffect->SetExternalHandler(this);
    m_pEffect->SetExtVarCallback(&RelayExtVar, this);
}

void CGEffectLevelObject::DropEffect()
{
    if (!m_pEffect)
        return;
    // The effect may outlive this object (another holder): it must not call back into it.
    if (m_pEffect->GetExternalHandler() == this)
        m_pEffect->SetExternalHandler(nullptr);
    // GetNearestExtVarCallback reports the callback currently in force. It is cleared only when
    // its user data is this object, so a link set by another holder stays.
    PFNEffectExtVarCallback callback = nullptr;
    void* user = nullptr;
    m_pEffect->GetNearestExtVarCallback(callback, user);
    if (user == this)
        m_pEffect->SetExtVarCallback(nullptr, nullptr);
    // The effect is cleared even when another holder still keeps it.
    m_pEffect->Clear();
    AssignRef(m_pEffect, nullptr);
}

void CGEffectLevelObject::RelayExtVar(const char16_t* name, void* user, bool value)
{
    auto* self = static_cast<CGEffectLevelObject*>(user);
    if (!self || !name)
        return;
    // The report variable is set from the object id, the ext-var report kind, the variable name
    // and the new bool value.
    SetReportVariable(self, self->m_strID.c_str(), kReportOnExtVarChanged, name, value);
}

void CGEffectLevelObject::OnEffectEvent(CGEffect*, CGEffectEvent* event)
{
    // Only command events that carry Complete are handled; all others stay unprocessed.
    if (!event || event->GetEventID() != CGEffectEvent::kKindCmd)
        return;
    auto* command = dynamic_cast<CGCmdEffectEvent*>(event);
    if (!command || command->m_nCmdID != CGCmdEffectEvent::kCmdComplete)
        return;
    SetReportVariable(this, m_strID.c_str(), kReportOnComplete, nullptr, true);
    event->SetProcessed(true);
}

// ---------------------------------------------------------------- scene node

bool CGEffectLevelObject::CollectEventNames(CGStringArray& list)
{
    CGLevelObject::CollectEventNames(list);
    if (m_pEffect) {
        // Names are listed only while an effect is held: one OnComplete name, then one
        // OnExtVarChanged name per External variable. An effect with External variables a and b
        // adds three names.
        list.Add(MakeReportVariableName(m_strID.c_str(), kReportOnComplete).c_str());
        const CGPtrArray& variables = m_pEffect->GetVariables();
        for (uint32_t i = 0; i < variables.GetCount(); ++i) {
            auto* v = variables.ObjectAt<CGBasicEffectLogicVariable>(i);
            if (v && (v->GetFlags() & CGBasicEffectLogicVariable::kFlagExternal))
                list.Add(MakeReportVariableName(m_strID.c_str(), kReportOnExtVarChanged, v->GetName().c_str()).c_str());
        }
    }
    // Returns true when any name was listed, the base names included.
    return list.GetCount() > 0;
}

void CGEffectLevelObject::Clear()
{
    DropEffect();
    // The device references are dropped after the effect, which may still use them while it is
    // being cleared.
    AssignRef(m_pRenderer, nullptr);
    AssignRef(m_pSndManager, nullptr);
    m_strID.Clear();
    CGResourceHost::Clear();
}

CGLevelObject* CGEffectLevelObject::Clone() const
{
    auto* copy = new CGEffectLevelObject();
    // The devices are shared, not copied: the clone takes references to the same renderer and
    // sound manager.
    AssignRef(copy->m_pRenderer, m_pRenderer);
    AssignRef(copy->m_pSndManager, m_pSndManager);
    // A container's cloned child keeps its place instead of jumping to the origin.
    copy->ClonePlacement(*this);
    copy->CopyCommonProperties(this);
    if (m_pEffect)
        copy->m_pEffect = m_pEffect->Clone();  // deliberately not linked: clones report nothing
    return copy;
}

void CGEffectLevelObject::SetDevices(CQXRenderer* renderer, CGSndManager* soundManager)
{
    // Without an effect the devices are not stored at all.
    if (!m_pEffect)
        return;
    AssignRef(m_pRenderer, renderer);
    AssignRef(m_pSndManager, soundManager);
    m_pEffect->SetDevices(renderer, soundManager);
}

// ---------------------------------------------------------------- activity

int CGEffectLevelObject::Update(int32_t stamp, float dt)
{
    // A nonzero result from the base ends the tick before the effect runs.
    const int handled = CGLevelObject::Update(stamp, dt);
    if (handled)
        return handled;
    if (!m_pEffect)
        return 0;
    // A hidden object, a dead effect or a paused effect stays frozen; the method returns 0 in
    // every case.
    if (IsObjectShown(this) && m_pEffect->IsAlive() && !m_pEffect->IsPaused())
        m_pEffect->Update(dt);
    return 0;
}

// Having no effect counts as alive.
bool CGEffectLevelObject::IsAlive() const { return !m_pEffect || m_pEffect->IsAlive(); }

bool CGEffectLevelObject::HitTest(float x, float y, float* depth)
{
    if (!m_pEffect)
        return false;
    CGRect bounds;
    if (!m_pEffect->GetBoundingRect(bounds, true))
        return false;
    // The effect's world bounds are moved by this object's placement in the local form (false);
    // GetBoundingRect passes the caller's choice instead.
    const CGRect r = MovedByPosition(bounds, false);
    // Points on the edges count as inside.
    if (x < r.left || x > r.right || y < r.top || y > r.bottom)
        return false;
    if (depth)
        *depth = m_vPos.z;
    return true;
}

bool CGEffectLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    if (!m_pEffect)
        return false;
    CGRect bounds;
    if (!m_pEffect->GetBoundingRect(bounds, true))
        return false;
    rect = MovedByPosition(bounds, world);
    return true;
}

// ---------------------------------------------------------------- commands

void CGEffectLevelObject::SetPaused(bool paused)
{
    // m_pEffect must be non-null; OnEvent checks this before it calls here.
    const int32_t old = m_pEffect->GetFlags();
    const int32_t now = paused ? (old | CGEffect::kFlagPaused) : (old & ~CGEffect::kFlagPaused);
    m_pEffect->SetFlags(now);
    const int32_t changed = old ^ now;
    // Only the changed bits are passed on. Pausing an unpaused effect gives changed = kFlagPaused,
    // so the second argument is 0 and the third is kFlagPaused. Pausing it again passes 0 and 0.
    CGEffect::OnVisibleChanged(m_pEffect, changed & now, changed & old);
}

void CGEffectLevelObject::OnEvent(CGEvent* event)
{
    auto* anim = OwnEventKind<CGAnimationEvent>(this, event, EGLEID_AnimationEvent);
    // Only an animation event gets past this point, and only while an effect is held.
    if (!anim || !m_pEffect)
        return;
    switch (anim->m_nCmdID) {
    case GAnim_Cmd_Play: SetPaused(false); break;
    // Stop resets and then pauses, so a later Play starts from the beginning.
    case GAnim_Cmd_Stop:
        m_pEffect->Reset();
        SetPaused(true);
        break;
    case GAnim_Cmd_Pause: SetPaused(true); break;
    case GAnim_Cmd_Reset: m_pEffect->Reset(); break;
    case GAnim_Cmd_ResetAndPlay:
        m_pEffect->Reset();
        SetPaused(false);
        break;
    default: return;  // direction and particle-birth commands mean nothing to an effect
    }
    // Only the five commands above mark the event processed.
    event->SetProcessed(true);
}

// ---------------------------------------------------------------- record

bool CGEffectLevelObject::Serialize(CGRecord& r)
{
    // A read effect runs on the devices of its read.
    if (r.IsReading()) {
        AssignRef(m_pRenderer, r.Renderer());
        AssignRef(m_pSndManager, r.SoundManager());
    }
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kVersion;
    // The version is written as kVersion; on reading it is checked against kVersion.
    if (!r.Version(version, kVersion))
        return false;
    SerializePlacement(r);
    // A flag comes before the effect, so an empty host reads back as having no effect.
    bool present = m_pEffect != nullptr;
    if (!r.Bool32(present))
        return false;
    if (!present)
        return true;
    if (r.IsWriting())
        return m_pEffect->Serialize(r) || r.Fail();
    // Records carry no lengths: an effect that cannot be read leaves the rest
    // of the file unreadable, so the object fails with it.
    auto effect = CRefPtr<CGEffect>::Adopt(ReadEffect(r));
    if (!effect)
        return r.Fail();
    // SetEffect drops any effect held before the read and links the new one.
    SetEffect(effect.Get());
    return true;
}

} // namespace QX20
