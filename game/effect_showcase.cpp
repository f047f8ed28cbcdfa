/*
 * Owns two effect trees as counted references and drives them from the entry's loop. Load builds
 * them and OnMisclick moves and restarts the misclick tree. Update advances only trees that run,
 * Draw places each under its own world matrix, and Release breaks both apart. The other methods
 * check each pointer and do nothing for a tree that is missing. OnEffectEvent counts the
 * completions the misclick tree reports to this object as its handler.
 */
#include "game/effect_showcase.h"

#include "core/log.h"
#include "core/ref_counter.h"
#include "effects/effect_event.h"
#include "render/renderer.h"

using namespace QX20;

namespace {

// A tree that stopped (dead or paused) is not updated, as the scene effect object does.
bool IsRunning(CGEffect* fx)
{
    return fx && fx->IsAlive() && !fx->IsPaused();
}

void DrawAt(CQXRenderer* renderer, CGEffect* fx, const CGMatrix& world)
{
    renderer->PushTransform();
    renderer->SetWorldTransform(world);
    fx->Draw();
    renderer->PopTransform();
}

void Drop(CGEffect*& fx)
{
    // The member is nulled before Clear and Release, so a second Drop, or a call made while the
    // tree clears, finds no tree there.
    if (CGEffect* held = fx) {
        fx = nullptr;
        held->Clear();
        held->Release();
    }
}

} // namespace

bool CEffectShowcase::Load(CQXRenderer* renderer)
{
    // Calling Load again first frees the trees of an earlier load.
    Release();
    // Building a tree's materials visits the shader folder: each file is
    // opened from the data folder again.
    if (renderer)
        renderer->SetDataFolder();
    m_pClick = LoadClickPenaltyEffect(renderer);
    if (!m_pClick) {
        WriteLogLine(nullptr, u"The misclick effect could not be loaded");
        return false;
    }
    m_pClick->SetExternalHandler(this);
    if (renderer)
        renderer->SetDataFolder();
    m_pDemo = LoadEffectFile(u"demo.gef", {.pRenderer = renderer, .blLoadNow = true});
    // A demo that fails to load is only logged, and Load still answers true.
    if (m_pDemo)
        m_pDemo->Reset();
    else
        WriteLogLine(nullptr, u"The demo effect could not be loaded");
    return true;
}

void CEffectShowcase::OnMisclick(float x, float y)
{
    if (!m_pClick)
        return;
    if (auto node = CRefPtr<CGEffect>::Adopt(m_pClick->FindByID(u"R.CLICK.c_click")))
        node->m_vPos = {x, y, node->m_vPos.z};
    // Runs even when the node is not found, so the effect restarts at its old place.
    m_pClick->Reset();
}

void CEffectShowcase::Update(float dt)
{
    if (IsRunning(m_pClick))
        m_pClick->Update(dt);
    if (IsRunning(m_pDemo))
        m_pDemo->Update(dt);
}

void CEffectShowcase::Draw(CQXRenderer* renderer, const CGVector3& corner)
{
    if (!renderer)
        return;
    CGMatrix m;
    if (m_pDemo) {
        // One matrix is reused: a translation for the demo, then identity for the misclick effect,
        // which is drawn second.
        m.SetTranslationVec(corner);
        DrawAt(renderer, m_pDemo, m);
    }
    if (m_pClick) {
        m.SetIdentity();
        DrawAt(renderer, m_pClick, m);
    }
}

void CEffectShowcase::Release()
{
    Drop(m_pClick);
    Drop(m_pDemo);
}

void CEffectShowcase::OnReleaseResources(EDXResourceType type)
{
    for (CGEffect* fx : {m_pClick, m_pDemo})
        if (fx)
            fx->OnReleaseResources(type);
}

void CEffectShowcase::OnCreateResources(EDXResourceType type)
{
    for (CGEffect* fx : {m_pClick, m_pDemo})
        if (fx)
            fx->OnCreateResources(type);
}

void CEffectShowcase::OnEffectEvent(CGEffect* sender, CGEffectEvent* event)
{
    (void)sender;
    // Only the command event "complete" is counted and marked processed; any other event is left
    // unmarked.
    if (!event || event->GetEventID() != CGEffectEvent::kKindCmd ||
        static_cast<CGCmdEffectEvent*>(event)->m_nCmdID != CGCmdEffectEvent::kCmdComplete)
        return;
    ++m_nCompleted;
    event->SetProcessed(true);
    WriteLogLine(nullptr, u"The misclick effect is complete");
}
