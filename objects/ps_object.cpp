#include "objects/ps_object.h"

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "objects/pulse_matrix.h"
#include "objects/report_variable.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

constexpr int32_t kEmitterKindIDs[] = {nEPSK_General, nEPSK_3State, nEPSK_Ext};
constexpr const char16_t* kEmitterKindNames[] = {u"General particle system", u"3-State particle system",
                                                 u"Extended particle system"};
constexpr CEditKindTable kEmitterKinds{kEmitterKindIDs, kEmitterKindNames, 3, nullptr};

// The bounds a particle-system object answers are the emitter's rectangles
// moved by a position: scale and rotation never enter.
CGRect Moved(const CGRect& rect, const CGVector3& by)
{
    CGRect out = rect;
    out.left += by.x;
    out.right += by.x;
    out.top += by.y;
    out.bottom += by.y;
    return out;
}

} // namespace

constinit const CEditParamDesc CGPSLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"PS Level Object"),
    EditParam<&CGPSLevelObject::m_strID>(u"m_strID", u"ID"),
    EditParam<&CGPSLevelObject::m_blOnDeadSetPaused>(u"m_blOnDeadSetPaused", u"OnDead -> SetPaused"),
    EditParam<&CGPSLevelObject::m_blPaused>(u"m_blPaused", u"Paused"),
    EditParam<&CGPSLevelObject::m_blMoveEmitterPos>(u"m_blMoveEmitterPos", u"Move Emitter Position"),
    EditParam<&CGPSLevelObject::m_vPos>(u"m_vPos", u"Position").Controllable(),
    EditParam<&CGPSLevelObject::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&CGPSLevelObject::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    EditParam<&CGPSLevelObject::m_blImmortal>(u"m_blImmortal", u"Immortal"),
    EditParamObject<&CGPSLevelObject::m_pPS>(u"m_pPS", u"Emitter params", 0, &kEmitterKinds),
    QX_EDIT_GROUP_END(u"PS Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGPSLevelObject, &CGLevelObject::s_EditParams);

CGPSLevelObject::CGPSLevelObject()
{
    m_nCLSID = LOTID_PS;
    m_nFlags |= kFlagVisible | kFlagWantTU;
    m_nAvailableFlags = kFlagWantTU | kFlagVisible | kFlagEnable;
    m_nInventoryCategory = InvCat_NoArrangeableItems;
}

CGPSLevelObject::~CGPSLevelObject() { CGPSLevelObject::Clear(); }

CEditParams* CGPSLevelObject::QueryInterface(int id)
{
    if (id != nEIID_EditParams && id != nEIID_Controllable)
        return nullptr;
    AddRef();
    return this;
}

bool CGPSLevelObject::CreateParamObject(const char16_t* name, int kind)
{
    if (!name || !CGString(name).Equals(u"m_pPS"))
        return CGLevelObject::CreateParamObject(name, kind);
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
    return list.GetCount() > 0;
}

CGVector3 CGPSLevelObject::GetWorldPos() const { return PlacementWorldPos(this, m_vPos); }

void CGPSLevelObject::GetWorldTransform(CGMatrix& out) const { PlacementWorldTransform(this, GetLocalMatrix(), out); }

CGMatrix CGPSLevelObject::GetLocalMatrix() const
{
    return BuildPulsedLocalMatrix(m_vPos, m_vScale, m_fAngleZ, m_fCurScale, PulseAxes::XYZ);
}

void CGPSLevelObject::Clear()
{
    AssignRef(m_pPS, nullptr);
    AssignRef(m_pRenderer, nullptr);
    m_vPos = {};
    m_vScale = {1.0f, 1.0f, 1.0f};
    m_fAngleZ = 0.0f;
    m_blPaused = false;
    m_blOnDeadSetPaused = true;
    m_strID.Clear();
    CGLevelObject::Clear();
}

void CGPSLevelObject::SetPosition(float x, float y, float z) { m_vPos = PlacementFromSetPosition(this, x, y, z); }

CGLevelObject* CGPSLevelObject::Clone() const
{
    auto* copy = new CGPSLevelObject();
    CGString name(m_strID.c_str());
    name.Append(u"_clone");
    copy->m_strID.Assign(name.c_str());
    AssignRef(copy->m_pRenderer, m_pRenderer);
    if (m_pPS)
        copy->m_pPS = m_pPS->Clone();
    copy->m_vPos = m_vPos;
    copy->m_vScale = m_vScale;
    copy->m_fAngleZ = m_fAngleZ;
    copy->m_blPaused = m_blPaused;
    copy->m_blMoveEmitterPos = m_blMoveEmitterPos;
    copy->m_blImmortal = m_blImmortal;
    copy->m_blOnDeadSetPaused = m_blOnDeadSetPaused;
    copy->CopyCommonProperties(this);
    return copy;
}

void CGPSLevelObject::SetDevices(CQXRenderer* renderer, CGSndManager*) { AssignRef(m_pRenderer, renderer); }

// ---------------------------------------------------------------- activity

int CGPSLevelObject::Update(int32_t stamp, float dt)
{
    const int handled = CGLevelObject::Update(stamp, dt);
    if (handled)
        return handled;
    if (!m_pPS || !IsObjectShown(this) || m_blPaused || !m_pPS->IsAlive())
        return 0;
    m_pPS->SetAlpha(m_fCurAlpha);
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

bool CGPSLevelObject::IsAlive() const { return !m_pPS || m_pPS->IsAlive() || m_blImmortal; }

bool CGPSLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_pPS)
        return false;
    CGMatrix m;
    if (m_blMoveEmitterPos) {
        // The emitter already sits at m_vPos: particles born earlier stay where they were born.
        m.SetIdentity();
        m.m[0][0] = m_fCurScale;
        m.m[1][1] = m_fCurScale;
    } else {
        m = GetLocalMatrix();
    }
    ApplyVibration(this, m);
    renderer->PushTransform();
    renderer->MultWorldTransform(m);
    m_pPS->SetAlpha(GetWorldAlpha());
    const bool drawn = m_pPS->Draw();
    renderer->PopTransform();
    return drawn;
}

void CGPSLevelObject::OnCreateResources(CQXRenderer*, EDXResourceType type)
{
    if (m_pPS)
        m_pPS->OnCreateResources(type);
}

void CGPSLevelObject::OnReleaseResources(CQXRenderer*, EDXResourceType type)
{
    if (m_pPS)
        m_pPS->OnReleaseResources(type);
}

void CGPSLevelObject::CreateDeviceResources(CQXRenderer*, CGSndManager*)
{
    if (m_pPS)
        m_pPS->CreateDeviceResources();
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
    const CGRect r = Moved(area, m_vPos);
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
    rect = Moved(area, world ? GetWorldPos() : m_vPos);
    return true;
}

bool CGPSLevelObject::GetWorldClipRect(CGRect& rect) const
{
    if (!m_pPS)
        return false;
    CGRect clip;
    if (!m_pPS->GetClipRect(clip))
        return false;
    rect = Moved(clip, GetWorldPos());
    return true;
}

// ---------------------------------------------------------------- commands

void CGPSLevelObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    if (event->GetEventID() != EGLEID_AnimationEvent) {
        CGLevelObject::OnEvent(event);
        return;
    }
    auto* anim = dynamic_cast<CGAnimationEvent*>(event);
    if (!anim || !m_pPS)
        return;
    switch (anim->m_nCmdID) {
    case GAnim_Cmd_Play: m_blPaused = false; break;
    case GAnim_Cmd_Stop:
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
    event->SetProcessed(true);
}

// ---------------------------------------------------------------- record

bool CGPSLevelObject::Read(CGFile* file, CQXRenderer* renderer, CGSndManager* soundManager, bool loadNow)
{
    m_blLoadNow = loadNow;
    const bool ok = CGLevelObject::Read(file, renderer, soundManager, loadNow);
    m_blLoadNow = true;
    return ok;
}

bool CGPSLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    r.Bool32(m_blPaused);
    if (version >= 2)
        r.Bool32(m_blMoveEmitterPos);
    if (version >= 3) {
        Vector3As12ByteBlock(r, m_vScale);
        r.Float(m_fAngleZ);
    }
    if (version >= 4)
        r.Bool32(m_blImmortal);
    if (version >= 5)
        r.Bool8(m_blOnDeadSetPaused);
    Vector3As12ByteBlock(r, m_vPos);
    r.String(m_strID);
    bool present = m_pPS != nullptr;
    if (!r.Bool32(present))
        return false;
    if (!present)
        return true;
    CGFile* file = r.GetFile();
    if (!file)
        return r.Fail();
    if (r.IsWriting())
        return m_pPS->Write(file) || r.Fail();
    // Records carry no lengths: an emitter that cannot be read leaves the rest
    // of the file unreadable, so the object fails with it.
    AssignRef(m_pPS, nullptr);
    m_pPS = ReadParticleSystem(file, m_pRenderer, m_blLoadNow);
    if (!m_pPS)
        return r.Fail();
    if (!m_blPaused)
        m_pPS->Reset();
    return true;
}

// ---------------------------------------------------------------- creation

CGLevelObject* CreatePSLevelObject(CParticleSystem* system)
{
    if (!system)
        return nullptr;
    auto* object = new CGPSLevelObject();
    object->SetParticleSystem(system);
    system->Reset();
    return object;
}

} // namespace QX20
