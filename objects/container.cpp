// Containers: children in list order under the container's own transform.

#include "objects/container.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/math.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Flags under which a child is drawn: visible, fading or pulsing.
constexpr uint32_t kDrawnFlags = 0x1B000002;
// Flags under which a child is updated: ticks, fades and pulses.
constexpr uint32_t kUpdatedFlags = 0x3B000000;

// False when either side is null, unlike IsCommandText. Otherwise the strings must match to their
// common end, so "a" against "ab" is false.
bool SameText(const char16_t* a, const char16_t* b)
{
    if (!a || !b)
        return false;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The sort key: the depth difference x 10000, saturated (NaN counts as equal).
int DepthKey(float a, float b)
{
    // Example: depths 0.5 and 0.2 give (0.3 × 10000) = 3000, so the first sorts after the second
    // when ascending.
    return SaturatedInt((a - b) * 10000.0f);
}

} // namespace

// Only the position is marked controllable, which matches the name IsControllableParam and
// GetControllableParamPtr accept.
constinit const CEditParamDesc CGContainerLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Container Level Object"),
    EditParam<&CGContainerLevelObject::m_strID>(u"m_strID", u"ObjectID"),
    EditParam<&CGContainerLevelObject::m_vPos>(u"m_vPos", u"Position").Controllable(),
    EditParam<&CGContainerLevelObject::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&CGContainerLevelObject::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    EditParam<&CGContainerLevelObject::m_blRemoveIfDeadChilds>(u"m_blRemoveIfDeadChilds", u"Remove If Dead Childs"),
    QX_EDIT_GROUP_END(u"Container Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGContainerLevelObject, &CGLevelObject::s_EditParams);

CEditParams* CGContainerLevelObject::QueryInterface(int id)
{
    // Only these two ids are answered, with this object and an added reference. Every other id
    // gets null.
    if (id != nEIID_EditParams && id != nEIID_Controllable)
        return nullptr;
    AddRef();
    return this;
}

CGContainerLevelObject::CGContainerLevelObject()
{
    m_nCLSID = LOTID_Container;
    // The flags are ORed into whatever the base constructor set.
    m_nFlags |= kFlagVisible | kFlagWantTU;
    m_nAvailableFlags |= kFlagVisible | kFlagWantTU;
    m_arrChilds.SetGrowStep(8);
}

CGContainerLevelObject::~CGContainerLevelObject() { DropChildren(); }

bool CGContainerLevelObject::IsControllableParam(const char16_t* name) const { return SameText(name, u"m_vPos"); }

void* CGContainerLevelObject::GetControllableParamPtr(const char16_t* name)
{
    // Hands out the address of m_vPos itself, so a controller writes the position directly.
    return SameText(name, u"m_vPos") ? &m_vPos : nullptr;
}

// ---------------------------------------------------------------- children

CGLevelObject* CGContainerLevelObject::GetChild(int index) const
{
    // Negative indexes are refused here, and the upper bound is left to GetObject.
    if (index < 0)
        return nullptr;
    return m_arrChilds.GetObject(static_cast<uint32_t>(index));
}

bool CGContainerLevelObject::AddChild(CGLevelObject* object)
{
    // Refuses null and the container itself. The child is given this frame and parent before it
    // joins the list.
    if (!object || object == this)
        return false;
    object->SetLevelFrame(GetLevelFrame());
    object->SetParentObject(this);
    return m_arrChilds.AddObject(object);
}

bool CGContainerLevelObject::RemoveChildAt(int index)
{
    CGLevelObject* child = index >= 0 ? PeekChild(index) : nullptr;
    if (!child)
        return false;
    // Parent and frame links are cut before removal, since removal may release the child.
    child->SetParentObject(nullptr);
    child->SetLevelFrame(nullptr);
    return m_arrChilds.RemoveObjectAt(static_cast<uint32_t>(index));
}

// An absent object gives index -1, which RemoveChildAt refuses.
bool CGContainerLevelObject::RemoveChild(CGLevelObject* object) { return RemoveChildAt(IndexOfChild(object)); }

int CGContainerLevelObject::IndexOfChild(const CGLevelObject* object) const
{
    // Linear search by pointer identity, in list order.
    if (!object)
        return -1;
    for (int i = 0; i < GetChildCount(); ++i)
        if (PeekChild(i) == object)
            return i;
    return -1;
}

void CGContainerLevelObject::DropChildren()
{
    // Children link back to their container, and nested containers to their
    // own children: each child is cleared, as a frame clears its objects, so
    // no link keeps any of them alive.
    for (int i = 0; i < GetChildCount(); ++i) {
        // The shared reference keeps the child alive while it is cleared and unlinked.
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        child->Clear();
        child->SetParentObject(nullptr);
        child->SetLevelFrame(nullptr);
    }
    m_arrChilds.ReleaseObjects();
}

bool CGContainerLevelObject::AnyChildAlive() const
{
    // An empty container has no live child.
    for (int i = 0; i < GetChildCount(); ++i)
        if (PeekChild(i)->IsAlive())
            return true;
    return false;
}

bool CGContainerLevelObject::SetLevelFrame(IGLVCAPI* frame)
{
    // Every child receives the frame, and nested containers pass it further down. The result is
    // false whatever happens.
    CGLevelObject::SetLevelFrame(frame);
    for (int i = 0; i < GetChildCount(); ++i)
        PeekChild(i)->SetLevelFrame(frame);
    return false;
}

// ---------------------------------------------------------------- place

CGVector3 CGContainerLevelObject::GetWorldPos() const { return CGLevelObject::GetWorldPos() + m_vPos; }

void CGContainerLevelObject::GetWorldTransform(CGMatrix& out) const
{
    // The local transform applies first and the parent's world transform after it. Without a
    // parent, local is the world transform.
    const CGMatrix local = BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ);
    CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (!parent) {
        out = local;
        return;
    }
    CGMatrix world;
    parent->GetWorldTransform(world);
    out = local * world;
}

void CGContainerLevelObject::SetPosition(float x, float y, float z)
{
    m_vPos = {x, y, z};
    // In mouse-cursor view the drag offset is kept, so the object stays where it was grabbed.
    if (m_nViewMode == LOVM_MouseCursor)
        m_vPos += m_vDragPosDelta;
}

// ---------------------------------------------------------------- lookups

CGLevelObject* CGContainerLevelObject::FindByPath(const char16_t* path)
{
    if (!path)
        return nullptr;
    // A path equal to the whole name returns this object, with a reference added.
    if (SameText(path, GetName())) {
        AddRef();
        return this;
    }
    const char16_t* slash = path;
    // Otherwise the path splits at its first backslash. For "box\lamp" with m_strID "box", each
    // child is asked for "lamp", and the first that answers wins.
    while (*slash && *slash != u'\\')
        ++slash;
    // A path with no backslash that did not match the name finds nothing here.
    if (!*slash)
        return nullptr;
    CGString head;
    head.AssignN(static_cast<int>(slash - path), path);
    if (!SameText(head.c_str(), m_strID.c_str()))
        return nullptr;
    const char16_t* rest = slash + 1;
    // A trailing backslash, as in "box\", names the container itself.
    if (!*rest) {
        AddRef();
        return this;
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        if (CGLevelObject* found = child->FindByPath(rest))
            return found;
    }
    return nullptr;
}

CGLevelObject* CGContainerLevelObject::FindChildExcept(const char16_t* name, uint32_t required, uint32_t excluded)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* child = PeekChild(i);
        // The first child in list order wins. It must have every required flag, none of the
        // excluded ones and exactly the name. The result carries a reference.
        if ((child->m_nFlags & required) == required && (child->m_nFlags & excluded) == 0 &&
            SameText(child->GetName(), name)) {
            child->AddRef();
            return child;
        }
    }
    return nullptr;
}

CGLevelObject* CGContainerLevelObject::FindChildWithFlags(const char16_t* name, uint32_t required)
{
    // Excluding no flags, so only the required flags and the name decide.
    return FindChildExcept(name, required, 0);
}

CGLevelObject* CGContainerLevelObject::FindChild(const char16_t* name) { return FindChildExcept(name, 0, 0); }

CGLevelObject* CGContainerLevelObject::ChildAtPoint(float x, float y, uint32_t required)
{
    // The point is moved into the container's space by its position alone; scale and angle are not
    // applied here.
    x -= m_vPos.x;
    y -= m_vPos.y;
    CGLevelObject* best = nullptr;
    float bestDepth = 0.0f;
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* child = PeekChild(i);
        if ((child->m_nFlags & required) != required)
            continue;
        float depth = 0.0f;
        if (!child->HitTest(x, y, &depth))
            continue;
        // The smallest depth wins, and a tie keeps the earlier child because the comparison is
        // strict.
        if (!best || depth < bestDepth) {
            best = child;
            bestDepth = depth;
        }
    }
    if (best)
        best->AddRef();
    return best;
}

bool CGContainerLevelObject::HitTest(float x, float y, float* depth)
{
    x -= m_vPos.x;
    y -= m_vPos.y;
    bool hit = false;
    // 1e38 stands in for no hit, so nearest always takes the first reported depth.
    float nearest = 1e38f;
    for (int i = 0; i < GetChildCount(); ++i) {
        float d = 1e38f;
        if (PeekChild(i)->HitTest(x, y, &d)) {
            hit = true;
            nearest = std::min(nearest, d);
        }
    }
    if (depth)
        *depth = nearest + m_vPos.z;
    return hit;
}

float CGContainerLevelObject::GetRealZ() const
{
    // An empty container reports 1e38 plus its own z.
    float nearest = 1e38f;
    for (int i = 0; i < GetChildCount(); ++i)
        nearest = std::min(nearest, PeekChild(i)->GetRealZ());
    return nearest + m_vPos.z;
}

bool CGContainerLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    bool any = false;
    CGRect total{};
    for (int i = 0; i < GetChildCount(); ++i) {
        CGRect r{};
        // Children that give no rectangle are skipped, and the first one that does starts the
        // union.
        if (!PeekChild(i)->GetBoundingRect(r, world))
            continue;
        if (!any) {
            total = r;
            any = true;
            continue;
        }
        total.left = std::min(total.left, r.left);
        total.top = std::min(total.top, r.top);
        total.right = std::max(total.right, r.right);
        total.bottom = std::max(total.bottom, r.bottom);
    }
    // Local rectangles are shifted by the container's position. World ones are taken as the
    // children give them.
    if (!world) {
        total.left += m_vPos.x;
        total.right += m_vPos.x;
        total.top += m_vPos.y;
        total.bottom += m_vPos.y;
        total.z += m_vPos.z;
    }
    rect = total;
    // False when no child reported a rectangle, which leaves rect as the zero rectangle, shifted
    // in local mode.
    return any;
}

void CGContainerLevelObject::SortByZ(bool ascending)
{
    const int n = GetChildCount();
    std::vector<std::pair<float, CGLevelObject*>> items;
    items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CGLevelObject* child = PeekChild(i);
        items.emplace_back(child->GetRealZ(), child);
    }
    // Each depth is asked once, and the order is stable, so equal depths keep
    // their order and a reload writes the same bytes.
    std::stable_sort(items.begin(), items.end(), [ascending](const auto& a, const auto& b) {
        const int key = DepthKey(a.first, b.first);
        return ascending ? key < 0 : key > 0;
    });
    // Places the sorted item i at position i by swapping it in. Earlier places are already final,
    // so from is never below i.
    for (int i = 0; i < n; ++i) {
        const int from = IndexOfChild(items[static_cast<size_t>(i)].second);
        if (from != i)
            m_arrChilds.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(from));
    }
}

// ---------------------------------------------------------------- life

void CGContainerLevelObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    // The container handles the event first, then each child in list order, each held by a
    // reference during its turn.
    CGLevelObject::OnEvent(event);
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        child->OnEvent(event);
    }
}

void CGContainerLevelObject::OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        // Children get the flag change before the container's own handling runs.
        SetLogicFlags(child.Get(), newlySet, newlyCleared);
    }
    CGLevelObject::OnFlagsChanged(newlySet, newlyCleared);
}

int CGContainerLevelObject::Update(int32_t stamp, float dt)
{
    if (const int done = CGLevelObject::Update(stamp, dt))
        return done;
    // A child's update may change the list (an event removes it): index afresh.
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        // A child is updated only under an update flag, while vibrating or while it has an
        // attached object.
        if ((child->m_nFlags & kUpdatedFlags) || child->m_fVibroTime > 0.0f || child->GetAttachedObject())
            child->Update(stamp, dt);
    }
    return 0;
}

bool CGContainerLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The transform includes the pulse scale, and a vibrating container is jittered again every
    // frame.
    CGMatrix local = BuildPulsedLocalTransform(m_vPos, m_vScale, m_fAngleZ, m_fCurScale);
    if (m_fVibroTime > 0.0f) {
        local.m[3][0] += RandomRange(-1.0f, 1.0f);
        local.m[3][1] += RandomRange(-1.0f, 1.0f);
    }
    renderer->PushTransform();
    renderer->MultWorldTransform(local);
    // Children draw in list order, so the order SortByZ leaves decides which child covers which.
    for (int i = 0; i < GetChildCount(); ++i) {
        CGLevelObject* child = PeekChild(i);
        // A child needs at least one draw flag and must not be in flight.
        if ((child->m_nFlags & kDrawnFlags) && !(child->m_nFlags & kFlagInFlight))
            child->Draw(renderer);
    }
    renderer->PopTransform();
    // Reports success whether or not any child drew.
    return true;
}

// Without the remove flag the container is always alive. With it, an empty container counts as
// dead.
bool CGContainerLevelObject::IsAlive() const { return !m_blRemoveIfDeadChilds || AnyChildAlive(); }

void CGContainerLevelObject::SetDevices(CQXRenderer* renderer, CGSndManager* soundManager)
{
    // Each forwarding loop below holds every child by a reference while that child is called.
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        child->SetDevices(renderer, soundManager);
    }
}

void CGContainerLevelObject::Relocalise()
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        child->Relocalise();
    }
}

void CGContainerLevelObject::Reset()
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        child->Reset();
    }
}

void CGContainerLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        child->OnCreateResources(renderer, type);
    }
}

void CGContainerLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        child->OnReleaseResources(renderer, type);
    }
}

void CGContainerLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Share(PeekChild(i));
        child->CreateDeviceResources(renderer, soundManager);
    }
}

void CGContainerLevelObject::Clear()
{
    // Scale, angle and ID are left as they are. Only position and children are reset here, before
    // the base clear.
    m_vPos = CGVector3{};
    DropChildren();
    CGLevelObject::Clear();
}

void CGContainerLevelObject::CopyContainerFrom(const CGContainerLevelObject* source)
{
    if (!source || source == this)
        return;
    // The source's name becomes this container's ID, and the position is taken through
    // GetPosition.
    m_strID.Assign(source->GetName());
    m_vPos = source->GetPosition();
    for (int i = 0; i < source->GetChildCount(); ++i) {
        // Children are deep copies made by each child's own Clone. A child whose clone fails is
        // left out.
        CRefPtr<CGLevelObject> clone = CRefPtr<CGLevelObject>::Adopt(source->PeekChild(i)->Clone());
        if (clone)
            AddChild(clone.Get());
    }
    m_blRemoveIfDeadChilds = source->m_blRemoveIfDeadChilds;
    CopyCommonProperties(source);
}

CGLevelObject* CGContainerLevelObject::Clone() const
{
    auto* copy = new CGContainerLevelObject;
    copy->CopyContainerFrom(this);
    // The suffix is added after the copy, so it lands on the ID taken from the source.
    copy->m_strID.Append(u"_clone");
    return copy;
}

// ---------------------------------------------------------------- record

bool CGContainerLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    // Version 1 holds position and ID, version 2 adds scale and angle, and version 3 adds the
    // remove flag.
    if (version >= 2) {
        Vector3As12ByteBlock(r, m_vScale);
        r.Float(m_fAngleZ);
    }
    r.String(m_strID);
    if (version >= 3)
        r.Bool8(m_blRemoveIfDeadChilds);
    // Children are whole object records, type id first.
    int32_t count = GetChildCount();
    // Each child takes at least its 4-byte type id, which bounds the count that is read.
    if (!r.Ok() || !r.Count(count, 4))
        return false;
    if (r.IsWriting()) {
        for (int i = 0; i < count; ++i)
            if (!WriteLevelObject(r, *PeekChild(i)))
                return r.Fail();
        return true;
    }
    // Read children are appended after any the container already holds.
    for (int i = 0; i < count; ++i) {
        // A child that cannot be made fails the container: its record has no
        // length, so what follows it could not be found.
        CRefPtr<CGLevelObject> child = CRefPtr<CGLevelObject>::Adopt(ReadLevelObject(r));
        if (!child)
            return r.Fail();
        AddChild(child.Get());
    }
    return true;
}

} // namespace QX20
