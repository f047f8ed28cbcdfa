// Event traffic of an effect tree: sending an event from a node, finding its
// targets by address and full ID (nearest namespace first), applying the
// commands every node knows, clone requests, and the built-in handler names
// an editor may still define.

#include "core/log.h"
#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_event.h"
#include "effects/effect_particle.h"
#include "effects/particle_system.h"

namespace QX20 {

namespace {

// The particle records that the updates of the subtree walk: those of its
// live emitters outside templates (a template is never updated).
int64_t UpdatedParticles(CGEffect* node)
{
    if (!node || node->IsTemplate())
        return 0;
    int64_t count = 0;
    if (node->GetKindID() == CGEffect::kKindParticle) {
        const CParticleSystem* system = static_cast<CGParticleEffect*>(node)->GetSystem();
        if (system && system->IsAlive())
            count += system->GetParticleCount();
    }
    for (int i = 0; i < node->GetChildCount(); ++i) {
        auto child = CRefPtr<CGEffect>::Adopt(node->GetChild(i));
        count += UpdatedParticles(child.Get());
    }
    return count;
}

// Exact, unit by unit; a full ID never computed is empty.
bool FullIDEquals(const CGEffect* node, const char16_t* id)
{
    const char16_t* full = node->GetFullID();
    if (!full)
        full = u"";
    for (; *full == *id; ++full, ++id)
        if (!*full)
            return true;
    return false;
}

} // namespace

CGEffect* FindEffectInTree(CGEffect* node, const char16_t* fullID)
{
    if (!node || !fullID)
        return nullptr;
    if (FullIDEquals(node, fullID)) {
        node->AddRef();
        return node;
    }
    if (!node->IsContainer())
        return nullptr;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        auto child = CRefPtr<CGEffect>::Adopt(node->GetChild(i));
        if (CGEffect* hit = FindEffectInTree(child.Get(), fullID))
            return hit;
    }
    return nullptr;
}

CGEffect* CGEffect::FindByID(const char16_t* fullID)
{
    if (!fullID)
        return nullptr;
    // Nearest namespace first: the subtrees of the namespaced ancestors, inside out.
    CGEffect* walker = this;
    walker->AddRef();
    while (walker) {
        CGEffect* node = NextEffectUp(walker);
        CGEffect* hit = node->m_strNamespaceID.HasText() ? FindEffectInTree(node, fullID) : nullptr;
        node->Release();
        if (hit) {
            if (walker)
                walker->Release();
            return hit;
        }
    }
    auto root = CRefPtr<CGEffect>::Adopt(GetRoot());
    return FindEffectInTree(root.Get(), fullID);
}

CGEffect* CGEffect::GetByAddress(int32_t addressType, const char16_t* id)
{
    switch (addressType) {
    case CGEffectEvent::kAddrByID:
        return FindByID(id);
    case CGEffectEvent::kAddrByPath:
        return FindByPath(id);
    case CGEffectEvent::kAddrToSelf:
        AddRef();
        return this;
    case CGEffectEvent::kAddrToParent:
        return GetParent();
    default:
        return nullptr;
    }
}

bool CGEffect::SendEvent(CGEffectEvent* event, const CGEffectEventContext* context)
{
    if (!event)
        return false;
    if (event->m_nEventHandler == CGEffectEvent::kToExternalHandler) {
        auto root = CRefPtr<CGEffect>::Adopt(GetRoot());
        if (IGEffectExternalHandler* host = root->m_pExternalHandler)
            host->OnEffectEvent(this, event);
        return true;
    }
    if (event->m_nEventHandler != CGEffectEvent::kToObject)
        return true;
    // What the event sets off may change the tree: the sender stays held.
    auto self = CRefPtr<CGEffect>::Share(this);
    if (event->m_nAddrType == CGEffectEvent::kAddrToParent) {
        if (auto parent = CRefPtr<CGEffect>::Adopt(GetParent()))
            parent->ApplyEvent(event, context);
    } else if (event->m_nAddrType == CGEffectEvent::kAddrToSelf || event->GetAddrIDCount() == 0) {
        ApplyEvent(event, context);
    } else {
        for (uint32_t i = 0; i < event->GetAddrIDCount(); ++i)
            if (auto target = CRefPtr<CGEffect>::Adopt(GetByAddress(event->m_nAddrType, event->GetAddrID(i))))
                target->ApplyEvent(event, context);
    }
    return true;
}

void CGEffect::ApplyEvent(CGEffectEvent* event, const CGEffectEventContext* context)
{
    if (!event)
        return;
    if (event->GetEventID() == CGEffectEvent::kKindClone) {
        if (IsContainer())
            PerformCloneRequest(event, context);
        return;
    }
    if (event->GetEventID() != CGEffectEvent::kKindCmd)
        return;
    auto* command = static_cast<CGCmdEffectEvent*>(event);
    switch (command->m_nCmdID) {
    case CGCmdEffectEvent::kCmdShow:
        SetVisibleWithNotice(true);
        break;
    case CGCmdEffectEvent::kCmdHide:
        SetVisibleWithNotice(false);
        break;
    case CGCmdEffectEvent::kCmdReset:
        Reset();
        break;
    case CGCmdEffectEvent::kCmdPlay:
        Play();
        break;
    case CGCmdEffectEvent::kCmdPause:
        Pause();
        break;
    case CGCmdEffectEvent::kCmdResetAndPlay:
        Reset();
        Play();
        break;
    case CGCmdEffectEvent::kCmdExecHandler:
        ExecHandler(command->m_strArg1.GetBuffer(), context);
        break;
    case CGCmdEffectEvent::kCmdVisibleOn:
        m_nFlags |= kFlagVisible;
        break;
    case CGCmdEffectEvent::kCmdVisibleOff:
        m_nFlags &= ~kFlagVisible;
        break;
    default:
        return;  // Complete, None, Kill, the birth switches: not a base node's
    }
    event->SetProcessed(true);
}

void CGEffect::PerformCloneRequest(CGEffectEvent* event, const CGEffectEventContext* context)
{
    auto* request = static_cast<CGCloneEffectEvent*>(event);
    auto self = CRefPtr<CGEffect>::Share(this);
    // A clone's emitters are reset, pre-warm and all, as they are copied.
    CPrewarmScope prewarm;
    auto source = CRefPtr<CGEffect>::Adopt(
        GetByAddress(request->m_nTemplateSrcAddrType, request->m_strTemplateSrcID.GetBuffer()));
    if (source) {
        auto root = CRefPtr<CGEffect>::Adopt(GetRoot());
        const int64_t live = UpdatedParticles(root.Get());
        CRefPtr<CGEffect> clone;
        if (live < kMaxTreeParticles)
            clone = CRefPtr<CGEffect>::Adopt(source->Clone());
        // The copy's emitters have been reset: their pools are what it adds.
        const bool over = live >= kMaxTreeParticles ||
                          (clone && live + UpdatedParticles(clone.Get()) > kMaxTreeParticles);
        if (over) {
            if (clone)
                clone->Clear();
            clone.Reset();
            RefuseCloneOverBound(root.Get(), request);
        }
        if (clone && AddChild(clone.Get())) {
            clone->SetPositionFrom(request->m_nPosSrc, request->m_vPos, context);
            if (request->m_blSortEffectsByZ)
                SortChildrenByZ(false);
        }
    }
    event->SetProcessed(true);
}

void CGEffect::RefuseCloneOverBound(CGEffect* root, const CGCloneEffectEvent* request)
{
    // Once per tree: a rule that clones every tick would hit this every tick.
    if (!root || root->m_blCloneBoundLogged)
        return;
    root->m_blCloneBoundLogged = true;
    WriteLogLine(nullptr, u"Effect clone of \"%s\" in \"%s\" refused: the tree would update more than %d particles",
                 request->m_strTemplateSrcID.c_str(), m_strFullID.c_str(), static_cast<int>(kMaxTreeParticles));
}

bool CGEffect::CollectUnhandledEventNames(CGStringArray* names)
{
    if (!names)
        return false;
    for (const char16_t* name : {u"OnReset", u"OnEffectDead", u"OnVisibleOn", u"OnVisibleOff"})
        if (!HasHandler(name))
            names->Add(name);
    return names->GetCount() > 0;
}

} // namespace QX20
