/*
 * Gives effects hooks that do nothing and succeed, plus a counted renderer reference. The fade is
 * a small state machine: StartFade sets alpha and speed, each Update moves alpha until it clamps
 * at 0 or 1, and PostRender covers the screen with it.
 */
#include "render/post_effect.h"

#include "render/renderer.h"

namespace QX20 {

CQXRPostEffect::~CQXRPostEffect() { CQXRPostEffect::Clear(); }

void CQXRPostEffect::Clear() { AssignRef<CQXRenderer>(m_pRenderer, nullptr); }

void CQXRPostEffect::Update(float) {}

bool CQXRPostEffect::PreRender() { return true; }

bool CQXRPostEffect::PostRender() { return true; }

void CQXRPostEffect::SetRenderer(CQXRenderer* renderer) { AssignRef(m_pRenderer, renderer); }

void CQXRFadePostEffect::StartFade(bool fromColor) {
    m_blFromColor = fromColor;
    m_nState = kQXRFadeRunning;
    if (fromColor) {
        m_Color.a = 1.0f;
        m_fSpeed = -1.2f;
    } else {
        m_Color.a = 0.0f;
        m_fSpeed = 2.0f;
    }
}

void CQXRFadePostEffect::Update(float dt) {
    // Finished lasts for exactly one update, so a caller sees the end once before the effect goes
    // idle.
    if (m_nState == kQXRFadeFinished) {
        m_nState = kQXRFadeIdle;
        return;
    }
    if (m_nState != kQXRFadeRunning)
        return;
    // From colour at dt 0.5, alpha goes 1, then 0.4, then -0.2, which clamps to 0 and finishes.
    m_Color.a += m_fSpeed * dt;
    if (m_Color.a < 0.0f) {
        m_Color.a = 0.0f;
        m_nState = kQXRFadeFinished;
    } else if (m_Color.a > 1.0f) {
        m_Color.a = 1.0f;
        m_nState = kQXRFadeFinished;
    }
}

bool CQXRFadePostEffect::PostRender() {
    if (!m_pRenderer)
        return false;
    m_pRenderer->FillScreen(PackARGB(m_Color));
    return true;
}

} // namespace QX20
