/*
 * Wraps one counted particle system as a node of an effect tree. SetSystem swaps the reference,
 * moves the watcher registration to the new system and recounts the tree's share, so later changes
 * to the system's pool or alive flag reach the tree through OnParticleSystemChanged. Each
 * UpdateParams runs the base update, places the emitter and steps the system; the static
 * OnParticleEvent callback turns born and dead records into handlers. When the system dies, the
 * node pauses and runs "OnDeadPS". Draw brackets the system's draw in a pushed transform, and
 * Serialize writes or reads the system after the flag, resetting a read system before attaching
 * it.
 */
#include "effects/effect_particle.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_event.h"
#include "effects/effect_record.h"
#include "effects/particle_system.h"
#include "render/renderer.h"

namespace QX20 {

CGParticleEffect::CGParticleEffect() : CGEffect(kKindParticle) {}

CGParticleEffect::~CGParticleEffect()
{
    // Detaches from the system's watcher list while this object still exists, before the base
    // destructor runs.
    CGParticleEffect::Clear();
}

void CGParticleEffect::Clear()
{
    // The system goes first: it is unregistered and the counts recomputed before the base clears
    // the rest.
    SetSystem(nullptr);
    CGEffect::Clear();
}

void CGParticleEffect::SetSystem(CParticleSystem* system)
{
    // Unregistering happens before the reference may drop the old system, so that system no longer
    // calls back into this node.
    if (m_pPS)
        m_pPS->RemoveWatcher(this);
    AssignRef(m_pPS, system);
    // Whoever changes the system's pool or alive flag from now on (the
    // editor's setters among them), the tree's counts follow.
    if (m_pPS)
        m_pPS->AddWatcher(this);
    // Runs for a null system too, so removing the system also updates the tree's counts.
    RecountTreeShare();
}

void CGParticleEffect::OnParticleSystemChanged(CParticleSystem* system)
{
    // A notification from any system other than the current one is ignored.
    if (system == m_pPS)
        RecountTreeShare();
}

void CGParticleEffect::OnCreateResources(EDXResourceType type)
{
    if (m_pPS)
        m_pPS->OnCreateResources(type);
}

void CGParticleEffect::OnReleaseResources(EDXResourceType type)
{
    if (m_pPS)
        m_pPS->OnReleaseResources(type);
}

void CGParticleEffect::CreateDeviceResources()
{
    if (m_pPS)
        m_pPS->CreateDeviceResources();
}

CGParticleEffect* CGParticleEffect::Clone() const
{
    return NewCopyOf(this);
}

bool CGParticleEffect::IsAlive()
{
    return !m_pPS || m_pPS->IsAlive() || IsImmortal() || m_blEditMode;
}

bool CGParticleEffect::Reset()
{
    // The scope spans both the system's reset and the base reset.
    CPrewarmScope prewarm;
    if (m_pPS)
        m_pPS->Reset();
    return CGEffect::Reset();
}

void CGParticleEffect::OnParticleEvent(const CGParticleEventRecord& event, void* user)
{
    // user is the node that UpdateParams passed to Update. Records that are neither births nor
    // deaths run no handler.
    auto* self = static_cast<CGParticleEffect*>(user);
    CGEffectEventContext context;
    context.m_vPos = event.vPos;
    if (event.nEvent == nEPE_Born) {
        context.m_nKind = CGEffectEventContext::kParticleBorn;
        self->ExecHandler(u"OnBornParticle", &context);
    } else if (event.nEvent == nEPE_Dead) {
        context.m_nKind = CGEffectEventContext::kParticleDied;
        self->ExecHandler(u"OnDeadParticle", &context);
    }
}

void CGParticleEffect::UpdateParams(float dt)
{
    // A hidden node still updates while a fade runs, so the fade can finish.
    if (IsParamPhaseGated() || !m_pPS || (!IsVisible() && m_nFadeState == kFadeNone))
        return;
    // Holds this node so that a handler run by the base update cannot destroy it mid-call.
    auto self = CRefPtr<CGEffect>::Share(this);
    CGEffect::UpdateParams(dt);
    // A handler of the fade or a proc may have taken the system away.
    auto system = CRefPtr<CParticleSystem>::Share(m_pPS);
    if (!system || !system->IsAlive())
        return;
    // Without the flag, the emitter gets a default-constructed vector. With it, the emitter gets
    // the translation row of the world matrix: a node whose world matrix has row 3 equal to (5, 2,
    // 0) places the emitter at (5, 2, 0).
    CGVector3 emitter;
    if (m_blMoveEmitterPos) {
        CGMatrix world;
        GetWorldMatrix(world);
        emitter = {world.m[3][0], world.m[3][1], world.m[3][2]};
    }
    system->SetEmitterPos(emitter);
    system->Update(dt, &OnParticleEvent, this);
    // Checked right after the step, so the death is reported in the update where it happens. Later
    // calls return early, where the alive check precedes the update.
    if (!system->IsAlive()) {
        if (!m_blEditMode)
            Pause();
        CGEffectEventContext context;
        context.m_nKind = CGEffectEventContext::kSystemDied;
        // The handler receives the node's position, not the emitter's.
        context.m_vPos = m_vPos;
        ExecHandler(u"OnDeadPS", &context);
    }
}

bool CGParticleEffect::Draw()
{
    if (!CGEffect::Draw() || !m_pPS)
        return false;
    // Every path after the push reaches the pop below, so the renderer's transform stack stays
    // balanced.
    m_pRenderer->PushTransform();
    if (m_blMoveEmitterPos) {
        // Particles already born stay where they were: drawn in the host's space.
        auto root = CRefPtr<CGEffect>::Adopt(GetRoot());
        m_pRenderer->SetWorldTransform(root->m_mtrxHost);
    } else {
        CGMatrix local;
        GetLocalMatrix(local);
        // Otherwise the node's local matrix is multiplied onto the current world transform, and
        // all particles move with the node.
        m_pRenderer->MultWorldTransform(local);
    }
    m_pPS->SetAlpha(GetAlpha());
    const bool drawn = m_pPS->Draw();
    m_pRenderer->PopTransform();
    return drawn;
}

void CGParticleEffect::ApplyEvent(CGEffectEvent* event, const CGEffectEventContext* context)
{
    if (!event)
        return;
    const int32_t kind = event->GetEventID();
    // These requests return without being marked processed and without reaching the base.
    if (kind == CGEffectEvent::kKindClone || kind == CGEffectEvent::kKindSound)
        return;
    if (kind == CGEffectEvent::kKindCmd) {
        const int32_t cmd = static_cast<CGCmdEffectEvent*>(event)->m_nCmdID;
        if (cmd == CGCmdEffectEvent::kCmdEnableBorn || cmd == CGCmdEffectEvent::kCmdDisableBorn) {
            if (m_pPS)
                m_pPS->SetEnableParticleBorn(cmd == CGCmdEffectEvent::kCmdEnableBorn);
            // Marked processed even when there is no system to switch.
            event->SetProcessed(true);
            return;
        }
    }
    CGEffect::ApplyEvent(event, context);
}

bool CGParticleEffect::CollectUnhandledEventNames(CGStringArray* names)
{
    if (!names)
        return false;
    CGEffect::CollectUnhandledEventNames(names);
    // The three particle handler names are offered only when a system exists and only if not
    // already handled. The result is true when the list holds any name, including those the base
    // added.
    if (m_pPS)
        for (const char16_t* name : {u"OnDeadPS", u"OnDeadParticle", u"OnBornParticle"})
            if (!HasHandler(name))
                names->Add(name);
    return names->GetCount() > 0;
}

bool CGParticleEffect::GetBoundingRect(CGRect& out, bool world)
{
    CGRect area;
    // The system's born area is the bound. Without a system or an area, the result is false and
    // out is left as it was.
    if (!m_pPS || !m_pPS->GetBornArea(area))
        return false;
    out = ToBoundsSpace(area, world);
    return true;
}

bool CGParticleEffect::HitTest(float x, float y, float* depth)
{
    CGRect area;
    // The test uses the local-space rect (world false), with inclusive edges; the depth reported
    // is the node's z.
    if (!m_pPS || !GetBoundingRect(area, false))
        return false;
    if (!(area.left <= x && x <= area.right && area.top <= y && y <= area.bottom))
        return false;
    if (depth)
        *depth = m_vPos.z;
    return true;
}

void CGParticleEffect::CopyFrom(const CGEffect* source)
{
    if (!source)
        return;
    CGEffect::CopyFrom(source);
    // The base part is copied from a source of any kind; the particle part only from a particle
    // node.
    if (source->GetKindID() != kKindParticle)
        return;
    const auto* other = static_cast<const CGParticleEffect*>(source);
    // A source without a system leaves this node's current system in place.
    if (other->m_pPS) {
        // The copy's system is reset: its pre-warm within the copy's bound.
        CPrewarmScope prewarm;
        // Adopt holds the clone's reference, and SetSystem adds its own, so only the node's
        // reference remains after this block.
        auto copy = CRefPtr<CParticleSystem>::Adopt(other->m_pPS->Clone());
        SetSystem(copy.Get());
    }
    // Copied whether or not the source has a system.
    m_blMoveEmitterPos = other->m_blMoveEmitterPos;
}

bool CGParticleEffect::Serialize(CGRecord& r)
{
    if (!CGEffect::Serialize(r))
        return false;
    int32_t version = kVersion;
    // When writing, presence comes from m_pPS; when reading, it is overwritten by the record.
    int32_t present = m_pPS ? 1 : 0;
    // Field order is version, move-emitter flag, then presence.
    if (!(r.Int32(version) && r.Bool32(m_blMoveEmitterPos) && r.Int32(present)))
        return false;
    if (!present)
        return true;
    if (r.IsWriting())
        return m_pPS->Serialize(r) || r.Fail();
    // A system that cannot be read leaves the bytes after it unplaceable.
    auto system = CRefPtr<CParticleSystem>::Adopt(ReadParticleSystem(r));
    if (!system)
        return r.Fail();
    // A read system has no particles until its first reset; its pre-warm
    // within the bound of the tree's read.
    CPrewarmScope prewarm;
    // The read system is reset inside the prewarm scope before it is attached and the counts are
    // recomputed.
    system->Reset();
    SetSystem(system.Get());
    return true;
}

} // namespace QX20
