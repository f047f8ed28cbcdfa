/*
 * Loads two particle emitters and a sprite animation through the renderer, then drives them from
 * the entry's mouse, frame and draw calls. Mouse moves steer the sparks and switch the cursor when
 * it crosses kButton. Each click adds clones of the puff emitter and of the hand animation to the
 * instance arrays at the click point. Update advances the originals and both arrays, and the
 * hand's frame markers reach OnMarker with this object as the user pointer. Release clears the
 * arrays before dropping the originals, and Load calls it first.
 */
#include "game/sample_effects.h"

#include "core/log.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "render/renderer.h"

using namespace QX20;

namespace {

constexpr CGVector3 kHandPlace{940.0f, 80.0f, 0.0f};

// Half-open: a point on the right or bottom edge counts as outside.
bool Inside(const CGRect& r, float x, float y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Clears the counted pointer, so a second Release finds nothing left to drop.
template <class T>
void Drop(T*& p) {
    AssignRef(p, nullptr);
}

} // namespace

void CSampleEffects::Load(CQXRenderer* renderer) {
    // A second Load would otherwise keep the earlier objects and their instances alongside the new
    // ones.
    Release();
    m_pRenderer = renderer;
    if (!renderer)
        return;
    renderer->SetDataFolder();
    m_pSparks = LoadParticleSystemFile(u"sparks.psf2", renderer);
    if (m_pSparks)
        m_pSparks->Reset();
    else
        WriteLogLine(nullptr, u"The sample emitter %s could not be loaded", u"sparks.psf2");
    renderer->SetDataFolder();
    m_pPuff = LoadParticleSystemFile(u"puff.psf2", renderer);
    if (!m_pPuff)
        WriteLogLine(nullptr, u"The sample emitter %s could not be loaded", u"puff.psf2");
    // Read without a sound manager: its frame's chime would sound at every
    // turn of the loop; the entry plays the chime once at the start instead.
    renderer->SetDataFolder();
    m_pHand = LoadSpriteAnimationFile(renderer, u"hand.sat");
    if (m_pHand) {
        m_pHand->Restart();
    } else {
        WriteLogLine(nullptr, u"The sample animation %s could not be loaded", u"hand.sat");
    }
}

void CSampleEffects::OnMouseMove(float x, float y) {
    if (m_pSparks)
        m_pSparks->SetEmitterPos({x, y, 0.0f});
    const bool over = Inside(kButton, x, y);
    // The cursor is set only when the state changes, and only once a renderer has been given.
    if (over != m_blOverButton && m_pRenderer)
        m_pRenderer->SetMouseCursor(over ? u"hand" : u"default");
    m_blOverButton = over;
}

void CSampleEffects::OnClick(float x, float y) {
    const CGVector3 at{x, y, 0.0f};
    if (m_pPuff) {
        // Only the clone plays, so the loaded puff stays unstarted and can be copied again at the
        // next click.
        auto puff = CRefPtr<CParticleSystem>::Adopt(m_pPuff->Clone());
        if (puff) {
            puff->Reset();
            m_arrPuffs.Add(puff.Get(), at, u"puff", false);
        }
    }
    if (m_pHand) {
        // A copy of its own that plays once.
        auto shot = CRefPtr<CGSpriteAnimation>::Adopt(m_pHand->Clone());
        if (shot) {
            shot->SetFlags(0);
            // Restart puts the copy at its first frame, whatever frame the original has reached.
            shot->Restart();
            m_arrShots.Add(shot.Get(), at, 1);
        }
    }
}

void CSampleEffects::OnMarker(void* user) {
    // The user pointer is the this that Update passes, and it passes OnMarker only when m_pHand
    // exists.
    auto* self = static_cast<CSampleEffects*>(user);
    CGVector3 where;
    // Logged the first time only: the loop passes it about once a second.
    if (const char16_t* id = self->m_pHand->PopFrameMarker(&where); id && !self->m_blMarkerLogged) {
        WriteLogLine(nullptr, u"The sample animation passed its marker \"%s\"", id);
        self->m_blMarkerLogged = true;
    }
}

void CSampleEffects::Update(float dt) {
    if (m_pSparks)
        m_pSparks->Update(dt, nullptr, nullptr);
    if (m_pHand)
        m_pHand->Update(dt, &CSampleEffects::OnMarker, this);
    m_arrPuffs.Update(dt);
    m_arrShots.Update(dt);
}

void CSampleEffects::Draw() {
    // Before Load or after Release there is no renderer, and nothing is drawn.
    CQXRenderer* r = m_pRenderer;
    if (!r)
        return;
    // Identity world transform, so the button lies in virtual-screen coordinates whatever the
    // scene left set.
    CGMatrix identity;
    identity.SetIdentity();
    r->SetWorldTransform(identity);
    r->ApplyTransforms();
    r->DrawDoubleRect(kButton, m_blOverButton ? 0xFFFFE080u : 0xFFB0B0C0u, 0xFF202030u);
    if (m_pHand) {
        // Push and Pop confine the translation to the hand; the sparks and the arrays draw
        // afterwards under the identity.
        r->PushTransform();
        CGMatrix at;
        at.SetTranslationVec(kHandPlace);
        r->MultWorldTransform(at);
        m_pHand->Draw(r);
        r->PopTransform();
    }
    if (m_pSparks)
        m_pSparks->Draw();
    m_arrPuffs.Draw(r, 1.0f);
    m_arrShots.Draw(r);
}

void CSampleEffects::OnReleaseResources(EDXResourceType type) {
    if (m_pSparks)
        m_pSparks->OnReleaseResources(type);
    if (m_pPuff)
        m_pPuff->OnReleaseResources(type);
    if (m_pHand)
        m_pHand->OnReleaseResources(m_pRenderer, type);
    m_arrPuffs.OnReleaseResources(type);
    m_arrShots.OnReleaseResources(m_pRenderer, type);
}

void CSampleEffects::OnCreateResources(EDXResourceType type) {
    if (m_pSparks)
        m_pSparks->OnCreateResources(type);
    if (m_pPuff)
        m_pPuff->OnCreateResources(type);
    if (m_pHand)
        m_pHand->OnCreateResources(m_pRenderer, type);
    m_arrPuffs.OnCreateResources(type);
    m_arrShots.OnCreateResources(m_pRenderer, type);
}

// m_blMarkerLogged is not reset, so the marker is logged once per object, even across several
// loads.
void CSampleEffects::Release() {
    m_arrPuffs.Clear();
    m_arrShots.Clear();
    Drop(m_pSparks);
    Drop(m_pPuff);
    Drop(m_pHand);
    m_pRenderer = nullptr;
    m_blOverButton = false;
}
