/*
 * Hosts a particle emitter as a level object, holding counted references to the emitter and to its
 * renderer. The editor creates the emitter by kind through the m_pPS row. Update advances it while
 * it is shown, unpaused and alive, and sets the OnDead report variable when it dies. Animation
 * events play, pause, stop and reset it. Bounds and hit tests come from the emitter's born area
 * moved by the position. Serialize handles a versioned record that ends with the emitter.
 */
#include "objects/ps_object.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "objects/object_events.h"
#include "objects/pulse_matrix.h"
#include "objects/report_variable.h"
#include "render/renderer.h"

namespace QX20 {

// Explicitly instantiates the host template for particle systems in this unit.
template class CGResourceHost<CParticleSystem>;

namespace {

constexpr int32_t kEmitterKindIDs[] = {nEPSK_General, nEPSK_3State, nEPSK_Ext};
constexpr const char16_t* kEmitterKindNames[] = {u"General particle system", u"3-State particle system",
                                                 u"Extended particle system"};
// IDs and names pair up by index; 3 is the length of both arrays.
constexpr CEditKindTable kEmitterKinds{kEmitterKindIDs, kEmitterKindNames, 3, nullptr};

} // namespace

constinit const CEditParamDesc CGPSLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"PS Level Object"),
    IDRow(),
    EditParam<&CGPSLevelObject::m_blOnDeadSetPaused>(u"m_blOnDeadSetPaused", u"OnDead -> SetPaused"),
    EditParam<&CGPSLevelObject::m_blPaused>(u"m_blPaused", u"Paused"),
    EditParam<&CGPSLevelObject::m_blMoveEmitterPos>(u"m_blMoveEmitterPos", u"Move Emitter Position"),
    PositionRow().Controllable(),
    ScaleRow(),
    AngleRow(),
    EditParam<&CGPSLevelObject::m_blImmortal>(u"m_blImmortal", u"Immortal"),
    EditParamObject<&CGPSLevelObject::m_pPS>(u"m_pPS", u"Emitter params", 0, &kEmitterKinds),
    QX_EDIT_GROUP_END(u"PS Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGPSLevelObject, &CGLevelObject::s_EditParams);

CGPSLevelObject::CGPSLevelObject() : CGResourceHost(u"ps_", PulseAxes::XYZ)
{
    m_nCLSID = LOTID_PS;
    m_nFlags |= kFlagVisible | kFlagWantTU;
    m_nAvailableFlags = kFlagWantTU | kFlagVisible | kFlagEnable;
    m_nInventoryCategory = InvCat_NoArrangeableItems;
}

// Releases the emitter and renderer references before destruction.
CGPSLevelObject::~CGPSLevelObject() { CGPSLevelObject::Clear(); }

CEditParams* CGPSLevelObject::QueryInterface(int id)
{
    // Only these two interface IDs are answered; the returned pointer carries an added reference.
    if (id != nEIID_EditParams && id != nEIID_Controllable)
        return nullptr;
    AddRef();
    return this;
}

bool CGPSLevelObject::CreateParamObject(const char16_t* name, int kind)
{
    if (!name || !CGString(name).Equals(u"m_pPS"))
        return CGLevelObject::CreateParamObject(name, kind);
    // The old emitter is dropped first, so a missing renderer or a failed creation leaves m_pPS
    // null and returns false.
    AssignRef(m_pPS, nullptr);
    if (!m_pRenderer)
        return false;
    m_pPS = CreateParticleSystem(kind, m_pRenderer);
    return m_pPS != nullptr;
}

void CGPSLevelObject::SetParticleSystem(CParticleSystem* system) { AssignRef(m_pPS, system); }

// ---------------------------------------------------------------- scene node

bool CGPSLevelObject::CollectEventNames(CGStringArray& list)
{
    CGLevelObject::CollectEventNames(list);
    if (m_pPS)
        list.Add(MakeReportVariableName(m_strID.c_str(), kReportOnDead).c_str());
    // True when the list holds any name afterwards, whether it came from the base or from here.
    return list.GetCount() > 0;
}

void CGPSLevelObject::Clear()
{
    AssignRef(m_pPS, nullptr);
    AssignRef(m_pRenderer, nullptr);
    m_blPaused = false;
    // Restores the default of pausing on death.
    m_blOnDeadSetPaused = true;
    m_strID.Clear();
    CGResourceHost::Clear();
}

CGLevelObject* CGPSLevelObject::Clone() const
{
    auto* copy = new CGPSLevelObject();
    copy->ClonePlacement(*this);
    AssignRef(copy->m_pRenderer, m_pRenderer);
    // The copy gets the result of the emitter's Clone rather than sharing m_pPS.
    if (m_pPS)
        copy->m_pPS = m_pPS->Clone();
    copy->m_blPaused = m_blPaused;
    copy->m_blMoveEmitterPos = m_blMoveEmitterPos;
    copy->m_blImmortal = m_blImmortal;
    copy->m_blOnDeadSetPaused = m_blOnDeadSetPaused;
    copy->CopyCommonProperties(this);
    return copy;
}

// The sound manager is not used by this object.
void CGPSLevelObject::SetDevices(CQXRenderer* renderer, CGSndManager*) { AssignRef(m_pRenderer, renderer); }

// ---------------------------------------------------------------- activity

int CGPSLevelObject::Update(int32_t stamp, float dt)
{
    const int handled = CGLevelObject::Update(stamp, dt);
    // An update the base handles returns at once, before the emitter is advanced.
    if (handled)
        return handled;
    if (!m_pPS || !IsObjectShown(this) || m_blPaused || !m_pPS->IsAlive())
        return 0;
    m_pPS->SetAlpha(m_fCurAlpha);
    // With m_blMoveEmitterPos the emitter itself sits at m_vPos and GetDrawMatrix drops the
    // translation; otherwise the emitter stays at the origin and the draw matrix carries the
    // position.
    m_pPS->SetEmitterPos(m_blMoveEmitterPos ? m_vPos : CGVector3{});
    m_pPS->Update(dt, nullptr, nullptr);
    if (m_pPS->IsAlive())
        return 0;
    // Died in this step; a dead emitter is not advanced again, so this runs once per death.
    if (m_blOnDeadSetPaused)
        m_blPaused = true;
    SetReportVariable(this, m_strID.c_str(), kReportOnDead, nullptr, true);
    return 0;
}

// True without an emitter, and always true for an immortal object even after its emitter dies.
bool CGPSLevelObject::IsAlive() const { return !m_pPS || m_pPS->IsAlive() || m_blImmortal; }

CGMatrix CGPSLevelObject::GetDrawMatrix() const
{
    if (!m_blMoveEmitterPos)
        return CGResourceHost::GetDrawMatrix();
    // Particles born earlier stay where they were born.
    CGMatrix m;
    m.SetIdentity();
    // Only x and y take the pulse factor, e.g. 1.2 scales them by 1.2, and there is no translation
    // or rotation, since the position already lives in the emitter.
    m.m[0][0] = m_fCurScale;
    m.m[1][1] = m_fCurScale;
    return m;
}

float CGPSLevelObject::GetRealZ() const
{
    if (!m_pPS)
        return 1e38f;
    CGRect area;
    m_pPS->GetBornArea(area);
    return m_vPos.z + area.z;
}

bool CGPSLevelObject::HitTest(float x, float y, float* depth)
{
    if (!m_pPS)
        return false;
    CGRect area;
    m_pPS->GetBornArea(area);
    // Uses the local position, not the world one, and the comparison is inclusive; a born area
    // from -10 to 10 at x = 100 hits for x from 90 to 110.
    const CGRect r = MovedByPosition(area, false);
    if (x < r.left || x > r.right || y < r.top || y > r.bottom)
        return false;
    if (depth)
        *depth = m_vPos.z + area.z;
    return true;
}

bool CGPSLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    if (!m_pPS)
        return false;
    CGRect area;
    if (!m_pPS->GetBornArea(area))
        return false;
    rect = MovedByPosition(area, world);
    return true;
}

bool CGPSLevelObject::GetWorldClipRect(CGRect& rect) const
{
    if (!m_pPS)
        return false;
    CGRect clip;
    if (!m_pPS->GetClipRect(clip))
        return false;
    // The clip rectangle is always moved by the world position.
    rect = MovedByPosition(clip, true);
    return true;
}

// ---------------------------------------------------------------- commands

void CGPSLevelObject::OnEvent(CGEvent* event)
{
    auto* anim = OwnEventKind<CGAnimationEvent>(this, event, EGLEID_AnimationEvent);
    // Any event other than the animation event returned here, or an object with no emitter, leaves
    // the event unprocessed.
    if (!anim || !m_pPS)
        return;
    switch (anim->m_nCmdID) {
    case GAnim_Cmd_Play: m_blPaused = false; break;
    case GAnim_Cmd_Stop:
        // Stop also resets the emitter, while Pause keeps its particles as they are.
        m_pPS->Reset();
        m_blPaused = true;
        break;
    case GAnim_Cmd_Pause: m_blPaused = true; break;
    case GAnim_Cmd_Reset: m_pPS->Reset(); break;
    case GAnim_Cmd_DisableParticleBorn: m_pPS->SetEnableParticleBorn(false); break;
    case GAnim_Cmd_EnableParticleBorn: m_pPS->SetEnableParticleBorn(true); break;
    case GAnim_Cmd_ResetAndPlay:
        m_pPS->Reset();
        m_blPaused = false;
        break;
    default: return;  // Reverse, Forward and unknown commands stay unhandled
    }
    // Only the handled commands reach this point and mark the event processed.
    event->SetProcessed(true);
}

// ---------------------------------------------------------------- record

bool CGPSLevelObject::Serialize(CGRecord& r)
{
    // A read emitter draws on the renderer of its read.
    if (r.IsReading())
        AssignRef(m_pRenderer, r.Renderer());
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    // Fields from later versions are read only when the stored version reaches them, so older
    // records keep the defaults; e.g. a version 3 record has scale and angle but no m_blImmortal
    // or m_blOnDeadSetPaused.
    r.Bool32(m_blPaused);
    if (version >= 2)
        r.Bool32(m_blMoveEmitterPos);
    if (version >= 3) {
        Vector3As12ByteBlock(r, m_vScale);
        r.Float(m_fAngleZ);
    }
    if (version >= 4)
        r.Bool32(m_blImmortal);
    // This flag is stored in one byte, while the other flags use four.
    if (version >= 5)
        r.Bool8(m_blOnDeadSetPaused);
    // The position and ID follow the versioned fields in every version.
    Vector3As12ByteBlock(r, m_vPos);
    r.String(m_strID);
    bool present = m_pPS != nullptr;
    if (!r.Bool32(present))
        return false;
    if (!present)
        return true;
    if (r.IsWriting())
        return m_pPS->Serialize(r) || r.Fail();
    // Records carry no lengths: an emitter that cannot be read leaves the rest
    // of the file unreadable, so the object fails with it.
    AssignRef(m_pPS, nullptr);
    m_pPS = ReadParticleSystem(r);
    if (!m_pPS)
        return r.Fail();
    // A running object's emitter is reset on read so that it starts fresh; a paused one keeps the
    // state that was read.
    if (!m_blPaused)
        m_pPS->Reset();
    return true;
}

// ---------------------------------------------------------------- creation

bool CGPSLevelObject::HostParticleSystem(CParticleSystem* system)
{
    // A null system is refused and leaves the current emitter in place.
    if (!system)
        return false;
    SetParticleSystem(system);
    // The new emitter is reset as soon as it is hosted.
    system->Reset();
    return true;
}

} // namespace QX20
