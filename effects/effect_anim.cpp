/*
 * Wraps one reference-counted sprite animation as an effect. Each parameter update advances the
 * animation by the time step scaled by the time factor, counts the updates that end a cycle, and
 * pauses the effect once the cycle limit is reached. Frame markers popped during that update
 * become handler calls named "OnFrameMarker." plus the marker ID. Drawing and hit tests apply the
 * effect's local matrix, and bounds are taken from the frames once and then cached. Serialize
 * handles the base part first, then its own fields in record order.
 */
#include "effects/effect_anim.h"

#include <new>

#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_record.h"
#include "effects/sprite_anim.h"
#include "render/renderer.h"

namespace QX20 {

CGAnimEffect::CGAnimEffect() : CGEffect(kKindAnim) {}

CGAnimEffect::~CGAnimEffect()
{
    // Called qualified, so the destructor also lets go of the animation reference and resets the
    // cycle state.
    CGAnimEffect::Clear();
}

void CGAnimEffect::Clear()
{
    m_fTimeFactor = 1.0f;
    SetAnimation(nullptr);
    m_nMaxLifeCycles = -1;
    m_nCycleCount = 0;
    CGEffect::Clear();
}

void CGAnimEffect::SetAnimation(CGSpriteAnimation* animation)
{
    AssignRef(m_pAnim, animation);
}

void CGAnimEffect::OnCreateResources(EDXResourceType type)
{
    if (m_pAnim)
        m_pAnim->OnCreateResources(m_pRenderer, type);
}

void CGAnimEffect::OnReleaseResources(EDXResourceType type)
{
    if (m_pAnim)
        m_pAnim->OnReleaseResources(m_pRenderer, type);
}

void CGAnimEffect::CreateDeviceResources()
{
    if (m_pAnim)
        m_pAnim->CreateDeviceResources(m_pRenderer);
}

CGAnimEffect* CGAnimEffect::Clone() const
{
    return NewCopyOf(this);
}

bool CGAnimEffect::IsAlive()
{
    // With a limit of 3, counts 0 to 2 are alive and count 3 is not. A limit of 0 or -1 means no
    // limit.
    return IsImmortal() || m_nMaxLifeCycles <= 0 || m_nCycleCount < m_nMaxLifeCycles;
}

bool CGAnimEffect::Reset()
{
    if (m_pAnim)
        m_pAnim->Restart();
    m_nCycleCount = 0;
    return CGEffect::Reset();
}

void CGAnimEffect::OnFrameMarker(void* user)
{
    // user is the effect passed as the callback argument by UpdateParams.
    auto* self = static_cast<CGAnimEffect*>(user);
    if (!self->m_pAnim)
        return;
    CGEffectEventContext context;
    context.m_nKind = CGEffectEventContext::kFrameMarker;
    // Returns null when no marker is pending, and writes the marker position into the context.
    const char16_t* id = self->m_pAnim->PopFrameMarker(&context.m_vPos);
    if (!id)
        return;
    self->m_strMarkerHandler.Assign(u"OnFrameMarker.");
    self->m_strMarkerHandler.Append(id);
    // The handler may build another marker name meanwhile: run it from a copy.
    CGString name(self->m_strMarkerHandler.c_str());
    self->ExecHandler(name.c_str(), &context);
}

void CGAnimEffect::UpdateParams(float dt)
{
    if (IsParamPhaseGated() || !m_pAnim || (!IsVisible() && m_nFadeState == kFadeNone))
        return;
    // Both shared references keep this effect and its animation alive even if a handler, run by
    // the base update or by a marker, releases or replaces them.
    auto self = CRefPtr<CGEffect>::Share(this);
    CGEffect::UpdateParams(dt);
    auto animation = CRefPtr<CGSpriteAnimation>::Share(m_pAnim);
    if (!animation)
        return;
    // A factor of 0.5 with dt 0.02 advances the animation by 0.01.
    animation->Update(dt * m_fTimeFactor, &OnFrameMarker, this);
    // Each update that sees the Ended flag adds one cycle. With a limit of 2, the second end
    // pauses the effect, and IsAlive then turns false.
    if (animation->GetFlags() & SpriteAnim_Ended) {
        ++m_nCycleCount;
        if (m_nMaxLifeCycles > 0 && m_nCycleCount >= m_nMaxLifeCycles)
            Pause();
    }
}

bool CGAnimEffect::Draw()
{
    if (!CGEffect::Draw() || !m_pAnim)
        return false;
    CGMatrix local;
    GetLocalMatrix(local);
    // The push and pop keep the local matrix from leaking into the draws of siblings.
    m_pRenderer->PushTransform();
    m_pRenderer->MultWorldTransform(local);
    m_pAnim->SetAlpha(GetAlpha());
    const bool drawn = m_pAnim->Draw(m_pRenderer);
    m_pRenderer->PopTransform();
    return drawn;
}

bool CGAnimEffect::CollectUnhandledEventNames(CGStringArray* names)
{
    if (!names)
        return false;
    CGEffect::CollectUnhandledEventNames(names);
    // The loop condition checks m_pAnim again on every pass. Markers with null or empty IDs are
    // skipped.
    for (int i = 0; m_pAnim && i < m_pAnim->GetFrameCount(); ++i) {
        const char16_t* id = m_pAnim->GetFrameMarkerID(i);
        if (!id || !*id)
            continue;
        CGString name(u"OnFrameMarker.");
        name.Append(id);
        if (!HasHandler(name.c_str()))
            names->Add(name.c_str());
    }
    // This is also true when only the base call added names.
    return names->GetCount() > 0;
}

bool CGAnimEffect::GetBoundingRect(CGRect& out, bool world)
{
    if (!m_pAnim)
        return false;
    // Taken once from the frames' geometries (the default stays when there
    // are none) and kept, also when the animation is replaced.
    if (!m_blBoundsComputed) {
        CGRect frames;
        if (m_pAnim->GetBoundingRect(frames))
            m_rcBounds = frames;
        m_blBoundsComputed = true;
    }
    out = ToBoundsSpace(m_rcBounds, world);
    return true;
}

bool CGAnimEffect::HitTest(float x, float y, float* depth)
{
    if (!m_pAnim)
        return false;
    CGMatrix local;
    GetLocalMatrix(local);
    return m_pAnim->HitTest(x, y, depth, local);
}

void CGAnimEffect::CopyFrom(const CGEffect* source)
{
    if (!source)
        return;
    CGEffect::CopyFrom(source);
    if (source->GetKindID() != kKindAnim)
        return;
    const auto* other = static_cast<const CGAnimEffect*>(source);
    if (other->m_pAnim) {
        // When the source has no animation, this effect keeps its current one.
        auto copy = CRefPtr<CGSpriteAnimation>::Adopt(other->m_pAnim->Clone());
        SetAnimation(copy.Get());
    }
    m_blDrawFiltered = other->m_blDrawFiltered;
    m_fTimeFactor = other->m_fTimeFactor;
    m_nMaxLifeCycles = other->m_nMaxLifeCycles;
}

bool CGAnimEffect::Serialize(CGRecord& r)
{
    if (!CGEffect::Serialize(r))
        return false;
    int32_t version = kVersion;
    // When reading, the record overwrites this value.
    int32_t present = m_pAnim ? 1 : 0;
    if (!(r.Int32(version) && r.Bool8(m_blDrawFiltered) && r.Float(m_fTimeFactor) && r.Int32(present)))
        return false;
    if (present) {
        if (r.IsWriting()) {
            if (!m_pAnim->Serialize(r))
                return r.Fail();
        } else {
            auto animation = CRefPtr<CGSpriteAnimation>::Adopt(new (std::nothrow) CGSpriteAnimation);
            if (!animation)
                return r.Fail();
            if (!animation->Serialize(r))
                return r.Fail();
            SetAnimation(animation.Get());
        }
    }
    // Records before version 3 carry no cycle limit, so the current value is kept. When writing,
    // the version is kVersion, so the limit is always written.
    return version < 3 || r.Int32(m_nMaxLifeCycles);
}

} // namespace QX20
