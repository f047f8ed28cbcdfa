/*
 * Holds the misclick penalty's effect tree. Load reads the tree and installs this holder as the
 * tree's external handler. Start moves the click node to the point and resets the tree. Update and
 * Draw step the tree and draw it in screen space. OnEffectEvent turns the tree's completion
 * command into m_blEnded, and Clear lets the tree go.
 */
#include "effects/anti_click.h"

#include "core/log.h"
#include "core/ref_counter.h"
#include "effects/effect_event.h"
#include "render/renderer.h"

using namespace QX20;

bool CAntiClickeffect::Load(CQXRenderer* renderer)
{
    // A reload drops any tree held first, so a failed load leaves none.
    Clear();
    // Building the tree's materials visits the shader folder: the file is
    // opened from the data folder again.
    if (renderer)
        renderer->SetDataFolder();
    m_pEffect = LoadClickPenaltyEffect(renderer);
    if (!m_pEffect) {
        WriteLogLine(nullptr, u"The misclick effect could not be loaded");
        return false;
    }
    m_pEffect->SetExternalHandler(this);
    return true;
}

void CAntiClickeffect::Start(float x, float y)
{
    // Ended is set first so that without a tree the penalty reads as over at once; it is cleared
    // only after Reset, so a completion reported during the reset is overwritten.
    m_blEnded = true;
    if (!m_pEffect)
        return;
    // FindByID answers a new reference, adopted here; the node keeps its own z (depth).
    if (auto node = CRefPtr<CGEffect>::Adopt(m_pEffect->FindByID(u"R.CLICK.c_click")))
        node->m_vPos = {x, y, node->m_vPos.z};
    m_pEffect->Reset();
    m_blEnded = false;
}

void CAntiClickeffect::Update(float dt)
{
    if (m_pEffect && m_pEffect->IsAlive() && !m_pEffect->IsPaused())
        m_pEffect->Update(dt);
}

void CAntiClickeffect::Draw(CQXRenderer* renderer)
{
    if (!m_pEffect || !renderer)
        return;
    // An identity world matrix draws the tree in screen coordinates; the push and pop give back
    // the renderer's transform for whatever draws next.
    CGMatrix identity;
    identity.SetIdentity();
    renderer->PushTransform();
    renderer->SetWorldTransform(identity);
    m_pEffect->Draw();
    renderer->PopTransform();
}

void CAntiClickeffect::Clear()
{
    // The member is nulled before Clear and Release, so the holder never points at a tree that is
    // being torn down.
    if (CGEffect* held = m_pEffect) {
        m_pEffect = nullptr;
        held->Clear();
        held->Release();
    }
}

void CAntiClickeffect::OnReleaseResources(EDXResourceType type)
{
    if (m_pEffect)
        m_pEffect->OnReleaseResources(type);
}

void CAntiClickeffect::OnCreateResources(EDXResourceType type)
{
    if (m_pEffect)
        m_pEffect->OnCreateResources(type);
}

void CAntiClickeffect::OnEffectEvent(CGEffect*, CGEffectEvent* event)
{
    // Only a command event carrying the completion command counts; any other event is left
    // unprocessed.
    if (!event || event->GetEventID() != CGEffectEvent::kKindCmd ||
        static_cast<CGCmdEffectEvent*>(event)->m_nCmdID != CGCmdEffectEvent::kCmdComplete)
        return;
    m_blEnded = true;
    event->SetProcessed(true);
}
