// Event traffic of an effect tree: sending an event from a node, finding its
// targets by address and full ID (nearest namespace first), applying the
// commands every node knows, clone requests within the tree's bounds (the
// counts of nodes, particle records and levels that every node keeps of its
// subtree as the tree changes), and the built-in handler names an editor may
// still define.

#include <algorithm>
#include <optional>

#include "core/log.h"
#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_event.h"
#include "effects/effect_particle.h"
#include "effects/particle_system.h"

namespace QX20 {

namespace {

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

void CGEffect::SetFlags(int32_t flags)
{
    const bool wasTemplate = IsTemplate();
    m_nFlags = flags;
    if (IsTemplate() != wasTemplate)
        RecountTreeShare();
}

void CGEffect::AddChildShare(CGEffect* child, int sign)
{
    if (!child)
        return;
    m_nChildNodes += sign * child->m_nTreeNodes;
    m_nChildParticles += sign * child->m_nTreeParticles;
    m_nChildPools += sign * child->m_nTreePools;
    child->m_pListedIn = sign > 0 ? this : nullptr;
    if (sign > 0)
        CountChildHeight(child->m_nTreeHeight);
    else
        UncountChildHeight(child->m_nTreeHeight);
}

void CGEffect::CountChildHeight(int32_t height)
{
    if (height > m_nChildHeight) {
        m_nChildHeight = height;
        m_nTallestChildren = 1;
    } else if (height == m_nChildHeight) {
        ++m_nTallestChildren;
    }
}

void CGEffect::UncountChildHeight(int32_t height)
{
    // Only when the last of the tallest goes are the others asked again:
    // children that leave one by one cost one look each, not a walk.
    if (height == m_nChildHeight && --m_nTallestChildren <= 0)
        RecountChildHeight();
}

void CGEffect::RecountChildHeight()
{
    m_nChildHeight = 0;
    m_nTallestChildren = 0;
}

void CGEffect::RecountTreeShare()
{
    // Up the containers that list the nodes, as far as the change reaches: a
    // clone request then reads the whole tree's counts at its top.
    for (CGEffect* node = this; node;) {
        const CParticleSystem* system =
            node->GetKindID() == kKindParticle ? static_cast<const CGParticleEffect*>(node)->GetSystem() : nullptr;
        const int64_t pool = system ? std::max(system->GetParticleCount(), 0) : 0;
        int64_t particles = 0;
        if (!node->IsTemplate()) {
            particles = node->m_nChildParticles;
            // Only emitters hold records themselves; only the live ones are updated.
            if (system && system->IsAlive())
                particles += pool;
        }
        const int64_t pools = node->m_nChildPools + pool;
        const int64_t nodes = 1 + node->m_nChildNodes;
        const int32_t height = 1 + node->m_nChildHeight;
        const int64_t moreNodes = nodes - node->m_nTreeNodes;
        const int64_t moreParticles = particles - node->m_nTreeParticles;
        const int64_t morePools = pools - node->m_nTreePools;
        const int32_t oldHeight = node->m_nTreeHeight;
        if (moreNodes == 0 && moreParticles == 0 && morePools == 0 && height == oldHeight)
            return;
        node->m_nTreeNodes = nodes;
        node->m_nTreeParticles = particles;
        node->m_nTreePools = pools;
        node->m_nTreeHeight = height;
        CGEffect* up = node->m_pListedIn;
        if (up) {
            up->m_nChildNodes += moreNodes;
            up->m_nChildParticles += moreParticles;
            up->m_nChildPools += morePools;
            if (height != oldHeight) {
                // The new height joins before the old one leaves, so that a
                // recount of the container's children sees this one as it is now.
                up->CountChildHeight(height);
                up->UncountChildHeight(oldHeight);
            }
        }
        node = up;
    }
}

bool CGEffect::CanTakeChild(const CGEffect* child) const
{
    if (!child || child->m_pListedIn || child->m_pParent)
        return false;
    for (const CGEffect* up = this; up; up = up->m_pListedIn)
        if (up == child)
            return false;
    return true;
}

CGEffect* CGEffect::GetListTop(int& level)
{
    CGEffect* top = this;
    level = 1;
    while (top->m_pListedIn) {
        top = top->m_pListedIn;
        ++level;
    }
    top->AddRef();
    return top;
}

void CGEffect::PerformCloneRequest(CGEffectEvent* event, const CGEffectEventContext* context)
{
    auto* request = static_cast<CGCloneEffectEvent*>(event);
    auto self = CRefPtr<CGEffect>::Share(this);
    int level = 1;
    auto root = CRefPtr<CGEffect>::Adopt(GetListTop(level));
    // The counts are the tree's own, kept as it changes: a request costs the
    // copy it makes, never a walk of the tree. A tree already at a bound
    // refuses before the template is looked for.
    const int64_t nodes = root->m_nTreeNodes;
    const int64_t live = root->m_nTreeParticles;
    if (nodes >= kMaxTreeNodes || live >= kMaxTreeParticles || level >= kMaxEffectTreeDepth) {
        RefuseCloneOverBound(root.Get(), request,
                             nodes >= kMaxTreeNodes        ? ECloneBound::Nodes
                             : live >= kMaxTreeParticles ? ECloneBound::Particles
                                                         : ECloneBound::Depth);
        event->SetProcessed(true);
        return;
    }
    // A clone's emitters are reset, pre-warm and all, as they are copied.
    CPrewarmScope prewarm;
    auto source = CRefPtr<CGEffect>::Adopt(
        GetByAddress(request->m_nTemplateSrcAddrType, request->m_strTemplateSrcID.GetBuffer()));
    // A copy has the nodes and levels of its source, and its emitters, reset,
    // hold their pools: one that cannot fit is not made, so a refusal costs
    // no copy. The copy goes one level below this container.
    auto over = [&](int64_t moreNodes, int64_t moreParticles, int32_t height) -> std::optional<ECloneBound> {
        if (nodes + moreNodes > kMaxTreeNodes)
            return ECloneBound::Nodes;
        if (live + moreParticles > kMaxTreeParticles)
            return ECloneBound::Particles;
        if (level + height > kMaxEffectTreeDepth)
            return ECloneBound::Depth;
        return std::nullopt;
    };
    if (source) {
        if (const auto bound = over(source->m_nTreeNodes, source->m_nTreePools, source->m_nTreeHeight)) {
            RefuseCloneOverBound(root.Get(), request, *bound);
            source.Reset();
        }
    }
    if (source) {
        auto clone = CRefPtr<CGEffect>::Adopt(source->Clone());
        // What the copy holds, counted as it was made: a pool its source had
        // not built yet counts now.
        if (clone) {
            if (const auto bound = over(clone->m_nTreeNodes, clone->m_nTreeParticles, clone->m_nTreeHeight)) {
                RefuseCloneOverBound(root.Get(), request, *bound);
                clone->Clear();
                clone.Reset();
            }
        }
        if (clone && AddChild(clone.Get())) {
            clone->SetPositionFrom(request->m_nPosSrc, request->m_vPos, context);
            if (request->m_blSortEffectsByZ)
                SortChildrenByZ(false);
        }
    }
    event->SetProcessed(true);
}

void CGEffect::RefuseCloneOverBound(CGEffect* root, const CGCloneEffectEvent* request, ECloneBound bound)
{
    // Once per tree: a rule that clones every tick would hit this every time.
    if (!root || root->m_blCloneBoundLogged)
        return;
    root->m_blCloneBoundLogged = true;
    const char16_t* id = request->m_strTemplateSrcID.c_str();
    switch (bound) {
    case ECloneBound::Nodes:
        WriteLogLine(nullptr, u"Effect clone of \"%s\" in \"%s\" refused: the tree would hold more than %d nodes", id,
                     m_strFullID.c_str(), static_cast<int>(kMaxTreeNodes));
        break;
    case ECloneBound::Particles:
        WriteLogLine(nullptr,
                     u"Effect clone of \"%s\" in \"%s\" refused: the tree would update more than %d particles", id,
                     m_strFullID.c_str(), static_cast<int>(kMaxTreeParticles));
        break;
    case ECloneBound::Depth:
        WriteLogLine(nullptr,
                     u"Effect clone of \"%s\" in \"%s\" refused: the tree would be deeper than %d levels", id,
                     m_strFullID.c_str(), kMaxEffectTreeDepth);
        break;
    }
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
