#include "effects/effect_container.h"

#include <algorithm>
#include <new>

#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_event.h"
#include "effects/effect_record.h"
#include "effects/particle_system.h"
#include "render/renderer.h"
#include "render/sound/sound_palette.h"

namespace QX20 {

CGEffectContainer::CGEffectContainer() : CGEffect(kKindContainer) {}

CGEffectContainer::~CGEffectContainer()
{
    CGEffectContainer::Clear();
}

void CGEffectContainer::Clear()
{
    // Each child leaves the list before it is let go: its last release must
    // not count itself out of a container that no longer lists it.
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        if (auto* child = m_arrChildren.ObjectAt<CGEffect>(i)) {
            child->Clear();
            ForgetChildListing(child);
        }
    }
    m_arrChildren.ReleaseAll();
    m_nChildNodes = 0;
    m_nChildParticles = 0;
    m_nChildPools = 0;
    m_nChildHeight = 0;
    m_nTallestChildren = 0;
    RecountTreeShare();
    SetSoundPalette(nullptr);
    CGEffect::Clear();
}

// ---------------------------------------------------------------- devices

void CGEffectContainer::OnCreateResources(EDXResourceType type)
{
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (auto* child = m_arrChildren.ObjectAt<CGEffect>(i))
            child->OnCreateResources(type);
}

void CGEffectContainer::OnReleaseResources(EDXResourceType type)
{
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (auto* child = m_arrChildren.ObjectAt<CGEffect>(i))
            child->OnReleaseResources(type);
}

void CGEffectContainer::CreateDeviceResources()
{
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (auto* child = m_arrChildren.ObjectAt<CGEffect>(i))
            child->CreateDeviceResources();
}

// ---------------------------------------------------------------- life

CGEffectContainer* CGEffectContainer::Clone() const
{
    return NewCopyOf(this);
}

bool CGEffectContainer::IsAlive()
{
    if (IsImmortal())
        return true;
    if (m_nDeathMethod == kDeathIfAllChildsDead) {
        for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
            auto* child = m_arrChildren.ObjectAt<CGEffect>(i);
            if (child && child->IsAlive())
                return true;
        }
        return false;
    }
    return m_nDeathMethod == kDeathByCommand && m_blAlive;
}

bool CGEffectContainer::Reset()
{
    // The children's pre-warms and those of the clones that OnReset makes share one bound.
    CPrewarmScope prewarm;
    auto self = CRefPtr<CGEffect>::Share(this);
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (auto child = CRefPtr<CGEffect>::Share(m_arrChildren.ObjectAt<CGEffect>(i)))
            child->Reset();
    m_blAlive = true;
    // The children reset their own logic; the own procs keep their time.
    CGEffect::ResetLogic();
    return ExecHandler(u"OnReset", nullptr);
}

// ---------------------------------------------------------------- passes

void CGEffectContainer::UpdateParams(float dt)
{
    if (IsParamPhaseGated())
        return;
    auto self = CRefPtr<CGEffect>::Share(this);
    CGEffect::UpdateParams(dt);
    // Handlers may add or remove children meanwhile: an index past the end is skipped.
    ++m_nParamWalks;
    bool vacated = false;
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        if (i >= GetChildCount())
            continue;
        auto child = CRefPtr<CGEffect>::Share(m_arrChildren.ObjectAt<CGEffect>(static_cast<uint32_t>(i)));
        if (!child || !child->IsAlive())
            continue;
        child->UpdateParams(dt);
        if (!child->IsAlive()) {
            ExecHandler(u"OnEffectDead", nullptr);
            // The handler may have moved the child; it leaves from where it is now.
            vacated = VacateChild(child.Get(), i) || vacated;
        }
    }
    --m_nParamWalks;
    // One pass for all that died: closing each gap at once moved the rest of
    // the list every time, and tens of thousands of deaths took seconds.
    if (vacated)
        m_arrChildren.RemoveEmptySlots();
    // Sorts asked for during the walk, once, now that it is over.
    if (m_nParamWalks == 0 && m_blSortPending) {
        m_blSortPending = false;
        SortChildrenByZ(m_blSortAscending);
    }
}

bool CGEffectContainer::VacateChild(CGEffect* child, int hint)
{
    int index = hint;
    if (index < 0 || index >= GetChildCount() || m_arrChildren.GetAt(static_cast<uint32_t>(index)) != child)
        index = IndexOfChild(child);
    if (index < 0)
        return false;
    // As RemoveChildAt does, but the slot stays empty for the end of the walk.
    *m_arrChildren.GetItemPtr(static_cast<uint32_t>(index)) = nullptr;
    AddChildShare(child, -1);
    RecountTreeShare();
    child->SetParent(nullptr);
    // The update is the last holder of a child that died in it: a container's
    // own children, skipped as dead, would otherwise keep it and themselves
    // alive through their parent links.
    if (child->IsContainer())
        child->Clear();
    child->Release();
    return true;
}

void CGEffectContainer::RecountChildHeight()
{
    m_nChildHeight = 0;
    m_nTallestChildren = 0;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        if (const auto* child = m_arrChildren.ObjectAt<CGEffect>(i))
            CountChildHeight(child->GetTreeHeight());
    }
}

void CGEffectContainer::UpdateLogic(float dt)
{
    auto self = CRefPtr<CGEffect>::Share(this);
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto child = CRefPtr<CGEffect>::Share(m_arrChildren.ObjectAt<CGEffect>(static_cast<uint32_t>(i))))
            child->UpdateLogic(dt);
    CGEffect::UpdateLogic(dt);
}

void CGEffectContainer::ResetLogic()
{
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (auto* child = m_arrChildren.ObjectAt<CGEffect>(i))
            child->ResetLogic();
    CGEffect::ResetLogic();
}

void CGEffectContainer::UpdateFullID()
{
    CGEffect::UpdateFullID();
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (auto* child = m_arrChildren.ObjectAt<CGEffect>(i))
            child->UpdateFullID();
}

bool CGEffectContainer::Draw()
{
    if (!CGEffect::Draw())
        return false;
    CGMatrix local;
    GetLocalMatrix(local);
    m_pRenderer->PushTransform();
    m_pRenderer->MultWorldTransform(local);
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (auto* child = m_arrChildren.ObjectAt<CGEffect>(i))
            child->Draw();
    m_pRenderer->PopTransform();
    return true;
}

// ---------------------------------------------------------------- events

void CGEffectContainer::ApplyEvent(CGEffectEvent* event, const CGEffectEventContext* context)
{
    if (!event)
        return;
    if (event->GetEventID() == CGEffectEvent::kKindSound && m_pArrSndPalette) {
        auto* sound = static_cast<CGSoundEffectEvent*>(event);
        if (sound->m_nCmdID == CGSoundEffectEvent::kCmdPlay) {
            m_pArrSndPalette->PlayFX(sound->m_strSoundID.c_str());
            event->SetProcessed(true);
        } else if (sound->m_nCmdID == CGSoundEffectEvent::kCmdStop) {
            m_pArrSndPalette->Stop(sound->m_strSoundID.c_str());
            event->SetProcessed(true);
        }
    } else if (event->GetEventID() == CGEffectEvent::kKindCmd &&
               static_cast<CGCmdEffectEvent*>(event)->m_nCmdID == CGCmdEffectEvent::kCmdKill) {
        if (m_nDeathMethod == kDeathByCommand)
            m_blAlive = false;
        event->SetProcessed(true);
    }
    CGEffect::ApplyEvent(event, context);
}

// ---------------------------------------------------------------- children

CGEffect* CGEffectContainer::GetChild(int index)
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    auto* child = m_arrChildren.ObjectAt<CGEffect>(static_cast<uint32_t>(index));
    if (child)
        child->AddRef();
    return child;
}

bool CGEffectContainer::AddChild(CGEffect* child)
{
    return InsertChild(GetChildCount(), child);
}

bool CGEffectContainer::InsertChild(int index, CGEffect* child)
{
    // A node that is in a tree already leaves its container through
    // RemoveChild first: listed twice, it would be updated and drawn twice,
    // and the container it left unasked would count it on.
    if (!CanTakeChild(child) || index < 0 || index > GetChildCount())
        return false;
    if (!m_arrChildren.InsertObject(static_cast<uint32_t>(index), child))
        return false;
    child->SetParent(this);
    child->SetDevices(m_pRenderer, m_pSndManager);
    AddChildShare(child, +1);
    RecountTreeShare();
    return true;
}

bool CGEffectContainer::RemoveChildAt(int index)
{
    if (index < 0 || index >= GetChildCount())
        return false;
    auto child = CRefPtr<CGEffect>::Share(m_arrChildren.ObjectAt<CGEffect>(static_cast<uint32_t>(index)));
    if (child)
        child->SetParent(nullptr);
    const bool removed = m_arrChildren.RemoveObjectAt(static_cast<uint32_t>(index));
    // Counted out once it is no longer listed.
    if (child) {
        AddChildShare(child.Get(), -1);
        RecountTreeShare();
    }
    return removed;
}

bool CGEffectContainer::RemoveChild(CGEffect* child)
{
    const int index = IndexOfChild(child);
    return index >= 0 && RemoveChildAt(index);
}

bool CGEffectContainer::SwapChildren(int a, int b)
{
    if (a < 0 || b < 0 || a >= GetChildCount() || b >= GetChildCount())
        return false;
    return m_arrChildren.Swap(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

int CGEffectContainer::IndexOfChild(const CGEffect* child) const
{
    if (!child)
        return -1;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        if (m_arrChildren.GetAt(i) == static_cast<const CRefCounter*>(child))
            return static_cast<int>(i);
    return -1;
}

namespace {

bool SameText(const char16_t* a, const char16_t* b)
{
    a = a ? a : u"";
    b = b ? b : u"";
    for (; *a == *b; ++a, ++b)
        if (!*a)
            return true;
    return false;
}

} // namespace

CGEffect* CGEffectContainer::FindChildByID(const char16_t* id)
{
    if (!id)
        return nullptr;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        auto* child = m_arrChildren.ObjectAt<CGEffect>(i);
        if (child && SameText(child->GetID(), id)) {
            child->AddRef();
            return child;
        }
    }
    return nullptr;
}

CGEffect* CGEffectContainer::FindChildByPath(const char16_t* path, const char16_t* childID)
{
    if (!path) {
        if (childID && SameText(childID, m_strID.c_str())) {
            AddRef();
            return this;
        }
        return nullptr;
    }
    // The first segment names this container.
    const char16_t* slash = path;
    while (*slash && *slash != u'\\')
        ++slash;
    const CGString& own = m_strID;
    const char16_t* id = own.c_str();
    int idLen = 0;
    while (id[idLen])
        ++idLen;
    if (slash - path != idLen)
        return nullptr;
    for (int k = 0; k < idLen; ++k)
        if (path[k] != id[k])
            return nullptr;
    if (*slash == u'\\' && slash[1] && slash[2]) {
        for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
            if (auto* child = m_arrChildren.ObjectAt<CGEffect>(i))
                if (CGEffect* hit = child->FindChildByPath(slash + 1, childID))
                    return hit;
        return nullptr;
    }
    if (childID)
        return FindChildByID(childID);
    AddRef();
    return this;
}

void CGEffectContainer::SortChildrenByZ(bool ascending)
{
    // Asked for within this container's own parameter phase (a death handler
    // that clones with the sort flag, once per death), the sort waits for
    // the walk to end and runs once: sorting at every death cost a pass over
    // the list each time, and moved children under the walk, so that some
    // were updated twice and others not at all.
    if (m_nParamWalks > 0) {
        m_blSortPending = true;
        m_blSortAscending = ascending;
        return;
    }
    // The slots of children that died in the running update go first: an
    // empty slot would compare equal to every child and hold the sort up.
    m_arrChildren.RemoveEmptySlots();
    // A stable merge sort with the comparators' rule: what an insertion sort
    // gives, without its square cost for many children out of place.
    auto compare = ascending ? &CompareEffectsByDepthAsc : &CompareEffectsByDepthDesc;
    void** items = m_arrChildren.GetItems();
    const uint32_t n = m_arrChildren.GetCount();
    if (items)
        std::stable_sort(items, items + n, [compare](void* a, void* b) { return compare(&a, &b) < 0; });
    for (uint32_t i = 0; i < n; ++i)
        if (auto* child = m_arrChildren.ObjectAt<CGEffect>(i))
            child->SortChildrenByZ(ascending);
}

CGEffect* CGEffectContainer::FindTopChildAt(float x, float y)
{
    CGEffect* best = nullptr;
    float bestDepth = 0.0f;
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        auto* child = m_arrChildren.ObjectAt<CGEffect>(static_cast<uint32_t>(i));
        float depth = 0.0f;
        if (!child || !child->HitTest(x, y, &depth))
            continue;
        if (!best || depth < bestDepth) {
            best = child;
            bestDepth = depth;
        }
    }
    if (best)
        best->AddRef();
    return best;
}

CGEffect* CGEffectContainer::ChildFromPoint(float x, float y)
{
    const CGVector2 local = EffectPointToLocal(this, x, y);
    return FindTopChildAt(local.x, local.y);
}

bool CGEffectContainer::GetBoundingRect(CGRect& out, bool world)
{
    CGRect united;
    bool any = false;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        auto* child = m_arrChildren.ObjectAt<CGEffect>(i);
        CGRect rc;
        if (child && child->GetBoundingRect(rc, false))
            UniteRect(united, any, rc);
    }
    out = ToBoundsSpace(united, world);
    return true;
}

bool CGEffectContainer::HitTest(float x, float y, float* depth)
{
    CGRect rc;
    GetBoundingRect(rc, false);
    if (!(rc.left <= x && x <= rc.right && rc.top <= y && y <= rc.bottom))
        return false;
    if (depth)
        *depth = m_vPos.z;
    return true;
}

// ---------------------------------------------------------------- palette

void CGEffectContainer::SetSoundPalette(CGSoundPalette* palette)
{
    if (palette == m_pArrSndPalette)
        return;
    if (m_pArrSndPalette)
        m_pArrSndPalette->Clear();
    AssignRef(m_pArrSndPalette, palette);
}

void CGEffectContainer::EnableSoundPalette(bool enable)
{
    if (!enable) {
        SetSoundPalette(nullptr);
        return;
    }
    if (m_pArrSndPalette)
        return;
    if (auto palette = CRefPtr<CGSoundPalette>::Adopt(new (std::nothrow) CGSoundPalette))
        SetSoundPalette(palette.Get());
}

// ---------------------------------------------------------------- copy and record

void CGEffectContainer::CopyFrom(const CGEffect* source)
{
    if (!source)
        return;
    CGEffect::CopyFrom(source);
    if (source->GetKindID() != kKindContainer)
        return;
    const auto* other = static_cast<const CGEffectContainer*>(source);
    // Every emitter of the copied tree is reset as it is copied: their
    // pre-warms share one bound, the rest running at the copies' next updates.
    CPrewarmScope prewarm;
    for (uint32_t i = 0; i < other->m_arrChildren.GetCount(); ++i) {
        const auto* child = other->m_arrChildren.ObjectAt<CGEffect>(i);
        if (auto copy = CRefPtr<CGEffect>::Adopt(child ? child->Clone() : nullptr)) {
            if (!AddChild(copy.Get()))
                copy->Clear();
        }
    }
    m_nDeathMethod = other->m_nDeathMethod;
    m_blAlive = true;
}

bool CGEffectContainer::Serialize(CGRecord& r)
{
    if (!CGEffect::Serialize(r))
        return false;
    // Slots left by children that died in the running update are no children.
    m_arrChildren.RemoveEmptySlots();
    int32_t version = kVersion;
    int32_t count = GetChildCount();
    if (!r.Int32(version) || !r.Count(count, kMinEffectRecordBytes))
        return false;
    if (r.IsWriting()) {
        // The children are one level down: each refuses to be written below
        // the deepest level the reader takes.
        CGRecordDepth below(r, ERecordNesting::Effects, kTooDeepToWriteLog);
        for (uint32_t i = 0; !below.TooDeep() && i < m_arrChildren.GetCount(); ++i) {
            auto* child = m_arrChildren.ObjectAt<CGEffect>(i);
            if (!child || !child->Serialize(r))
                return r.Fail();
        }
        if (below.TooDeep())
            return false;
    } else {
        for (int32_t i = 0; i < count; ++i) {
            // A child that cannot be read (an unknown kind among them) leaves
            // the rest of the record unplaceable: the whole read fails.
            CGEffect* child = ReadEffect(r);
            if (!child)
                return r.Fail();
            if (!m_arrChildren.Add(static_cast<CRefCounter*>(child))) {
                child->Clear();
                child->Release();
                return r.Fail();
            }
            child->SetParent(this);
            AddChildShare(child, +1);
        }
        RecountTreeShare();
    }
    if (version >= 2 && !(r.Int32(m_nDeathMethod) && r.Bool8(m_blAlive)))
        return false;
    if (version < 3)
        return true;
    int32_t present = m_pArrSndPalette ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (!present)
        return true;
    if (r.IsReading()) {
        if (!m_pArrSndPalette)
            EnableSoundPalette(true);
        if (!m_pArrSndPalette)
            return r.Fail();
        m_pArrSndPalette->SetManager(m_pSndManager);
    }
    return m_pArrSndPalette->Serialize(r) || r.Fail();
}

} // namespace QX20
