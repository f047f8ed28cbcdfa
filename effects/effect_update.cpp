// The node's run: the two update passes (parameters, then logic), fades and
// visibility notices, the parameter procs, the draw gate, reset, and the
// helpers the kinds share (depth comparators, picking space).

#include <cmath>

#include "core/math.h"
#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_dyn_param_proc.h"
#include "effects/effect_predicate.h"
#include "effects/particle_system.h"
#include "render/renderer.h"

namespace QX20 {

// ---------------------------------------------------------------- parameter phase

void CGEffect::UpdateParams(float dt)
{
    // The fade step: a fade that ends raises its notice.
    if (m_nFadeState == kFadeIn) {
        // The speeds are per unit of dt: a fade-in speed of 2 with dt 0.1 adds 0.2 each update, so
        // five updates go from 0 to 1.
        m_fFadeAlpha += dt * m_fFadeInSpeed;
        if (m_fFadeAlpha >= 1.0f) {
            m_fFadeAlpha = 1.0f;
            // Clearing the state makes the notice fire once, because the next update no longer
            // steps the fade.
            m_nFadeState = kFadeNone;
            ExecHandler(u"OnVisibleOn", nullptr);
        }
    } else if (m_nFadeState == kFadeOut) {
        m_fFadeAlpha -= dt * m_fFadeOutSpeed;
        if (m_fFadeAlpha <= 0.0f) {
            m_fFadeAlpha = 0.0f;
            m_nFadeState = kFadeNone;
            ExecHandler(u"OnVisibleOff", nullptr);
        }
    }
    if (m_arrDynProcs.GetCount() == 0)
        return;
    // Procs only overwrite the floats they select; a later one wins.
    float block[nEPS_Count] = {m_vPos.x,   m_vPos.y,   m_vPos.z,  m_vScale.x,
                               m_vScale.y, m_vScale.z, m_fAngleZ, m_fForcedAlpha};
    // The initializer's order must match the nEPS_ indices that the write-back below reads.
    for (uint32_t i = 0; i < m_arrDynProcs.GetCount(); ++i)
        if (auto* proc = m_arrDynProcs.ObjectAt<CGEffectDynParamProc>(i))
            proc->Update(dt, block);
    m_vPos = {block[nEPS_PosX], block[nEPS_PosY], block[nEPS_PosZ]};
    m_vScale = {block[nEPS_ScaleX], block[nEPS_ScaleY], block[nEPS_ScaleZ]};
    m_fAngleZ = block[nEPS_AngleZ];
    m_fForcedAlpha = block[nEPS_ForcedAlpha];
}

void CGEffect::Update(float dt)
{
    // The pre-warms that this update's events start or continue share one bound.
    CPrewarmScope prewarm;
    // Parameters run before logic, so this update's predicates see the fade and proc-driven values
    // of the same step.
    UpdateParams(dt);
    UpdateLogic(dt);
}

namespace {

float StepOrDefault(float dt)
{
    // A step within 0.00001 of zero becomes 0.02: 0 and 0.000005 run as 0.02, while -0.5 stays
    // -0.5.
    return std::fabs(dt) <= 0.00001f ? 0.02f : dt;
}

} // namespace

void CGEffect::ForceTimeUpdate(int steps, float dt)
{
    dt = StepOrDefault(dt);
    // Zero or negative steps run no update.
    for (int i = 0; i < steps; ++i)
        Update(dt);
}

void CGEffect::ForceParamsUpdate(int steps, float dt)
{
    dt = StepOrDefault(dt);
    for (int i = 0; i < steps; ++i)
        UpdateParams(dt);
}

// ---------------------------------------------------------------- logic phase

void CGEffect::UpdateLogic(float dt)
{
    PFNEffectExtVarCallback callback = nullptr;
    void* user = nullptr;
    // Looked up once per logic pass and handed to the predicates below.
    GetNearestExtVarCallback(callback, user);
    for (uint32_t i = 0; i < m_arrVariables.GetCount(); ++i) {
        auto* v = m_arrVariables.ObjectAt<CGBasicEffectLogicVariable>(i);
        // Only variables flagged WantTU are ticked, and they are ticked before the predicates read
        // them.
        if (v && (v->GetFlags() & CGBasicEffectLogicVariable::kFlagWantTU))
            v->OnTimeUpdate(dt);
    }
    RunEffectPredicates(m_arrPredicates, m_nExecType, this, nullptr, nullptr, callback, user);
}

void CGEffect::ResetLogic()
{
    PFNEffectExtVarCallback callback = nullptr;
    void* user = nullptr;
    GetNearestExtVarCallback(callback, user);
    for (uint32_t i = 0; i < m_arrVariables.GetCount(); ++i)
        if (auto* v = m_arrVariables.ObjectAt<CGBasicEffectLogicVariable>(i))
            v->Reset(callback, user);
    for (uint32_t i = 0; i < m_arrPredicates.GetCount(); ++i)
        if (auto* p = m_arrPredicates.PtrAt<CGEffectLogicProc>(i))
            p->Reset();
}

bool CGEffect::Reset()
{
    // Order: procs, then variables and predicates, then the OnReset handler, whose result is the
    // answer.
    for (uint32_t i = 0; i < m_arrDynProcs.GetCount(); ++i)
        if (auto* proc = m_arrDynProcs.ObjectAt<CGEffectDynParamProc>(i))
            proc->Reset();
    ResetLogic();
    return ExecHandler(u"OnReset", nullptr);
}

// ---------------------------------------------------------------- visibility

void CGEffect::OnVisibleChanged(CGEffect* effect, int32_t bitsSet, int32_t bitsCleared)
{
    if (!effect)
        return;
    if (bitsSet & kFlagVisible) {
        // With fade-in the alpha restarts at 0 and OnVisibleOn waits for UpdateParams to reach 1;
        // without it the notice fires now.
        if (effect->m_nFlags & kFlagAlphaFadeIn) {
            effect->m_nFadeState = kFadeIn;
            effect->m_fFadeAlpha = 0.0f;
        } else {
            effect->m_fFadeAlpha = 1.0f;
            effect->ExecHandler(u"OnVisibleOn", nullptr);
        }
    }
    if (bitsCleared & kFlagVisible) {
        // A fade-out always starts from full alpha, even if a fade-in was still running.
        effect->m_fFadeAlpha = 1.0f;
        if (effect->m_nFlags & kFlagAlphaFadeOut)
            effect->m_nFadeState = kFadeOut;
        else
            effect->ExecHandler(u"OnVisibleOff", nullptr);
    }
}

void CGEffect::SetVisibleWithNotice(bool visible)
{
    const int32_t old = m_nFlags;
    m_nFlags = visible ? (old | kFlagVisible) : (old & ~kFlagVisible);
    // Only bits that really changed are reported: setting visible on a node that is already
    // visible gives changed 0 and no notice.
    const int32_t changed = old ^ m_nFlags;
    OnVisibleChanged(this, changed & m_nFlags, changed & old);
}

// ---------------------------------------------------------------- drawing

bool CGEffect::Draw()
{
    // A hidden node still draws while a fade is running, which is how a fade-out stays on screen
    // until it ends.
    if (!m_pRenderer || IsTemplate() || (!IsVisible() && m_nFadeState == kFadeNone))
        return false;
    if (!m_pParent)
        m_mtrxHost = m_pRenderer->GetWorldMatrix();
    return true;
}

// ---------------------------------------------------------------- shared helpers

namespace {

int DepthOrder(const void* a, const void* b, bool ascending)
{
    // Arguments point at array slots holding CGEffect pointers, as qsort passes them; a null slot
    // or null effect compares equal.
    const CGEffect* first = a ? *static_cast<const CGEffect* const*>(a) : nullptr;
    const CGEffect* second = b ? *static_cast<const CGEffect* const*>(b) : nullptr;
    if (!first || !second)
        return 0;
    // The difference is scaled by 10000: depths 1.5 and 1.25 in ascending order give 2500.
    const float d = ascending ? first->GetDepth() - second->GetDepth() : second->GetDepth() - first->GetDepth();
    // Out-of-range depths would make the conversion undefined; they order by sign.
    return SaturatedInt(d * 10000.0f);
}

} // namespace

int CompareEffectsByDepthAsc(const void* a, const void* b)
{
    return DepthOrder(a, b, true);
}

int CompareEffectsByDepthDesc(const void* a, const void* b)
{
    return DepthOrder(a, b, false);
}

CGVector2 EffectPointToLocal(const CGEffect* effect, float x, float y)
{
    if (!effect)
        return {x, y};
    CGMatrix m;
    effect->GetLocalMatrix(m);
    CGMatrix inverse = m;
    // If the local matrix cannot be inverted, the point goes through the forward matrix instead.
    if (inverse.Invert())
        m = inverse;
    CGVector3 p{x, y, 0.0f};
    p.TransformCoord(m);
    return {p.x, p.y};
}

} // namespace QX20
