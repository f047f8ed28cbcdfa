// The level frame's tree, lookups, listeners, services and clean-up.

#include "level/level_frame.h"

#include <cmath>
#include <new>

#include "core/log.h"
#include "core/math.h"
#include "level/cmd_listener.h"
#include "level/event_array.h"
#include "level/level.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "level/object_interfaces.h"

namespace QX20 {

namespace {

// Names and values pair by position, and the table's count of 3 must match both arrays.
constexpr const char16_t* kFrameFlagNames[] = {u"AlphaFadeIn", u"AlphaFadeOut", u"Locked"};
constexpr int32_t kFrameFlagValues[] = {kFrameAlphaFadeIn, kFrameAlphaFadeOut, kFrameLocked};
constexpr CEditEnumTable kFrameFlagTable = {kFrameFlagNames, kFrameFlagValues, 3};

// Shown: visible or fading, and not in flight.
constexpr uint32_t kShownBits = kFlagVisible | kFlagScaleFadeIn | kFlagScaleFadeOut | kFlagAlphaFadeIn | kFlagAlphaFadeOut;

template <CGEventArray* CGLevelFrame::*M>
bool GetEventsSwitch(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // The switch reads as on exactly when the event list exists.
    out.SetBool(static_cast<const CGLevelFrame*>(self)->*M != nullptr);
    return true;
}

// On makes an empty list when there is none; off releases the list.
template <CGEventArray* CGLevelFrame::*M>
bool SetEventsSwitch(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // A reference to the frame's own member, so assigning through it changes the frame. A failed
    // allocation leaves the slot null and still reports success.
    CGEventArray*& slot = static_cast<CGLevelFrame*>(self)->*M;
    if (in.m_blValue && !slot)
        slot = new (std::nothrow) CGEventArray();
    else if (!in.m_blValue)
        AssignRef<CGEventArray>(slot, nullptr);
    return true;
}

template <CGEventArray* CGLevelFrame::*M>
constexpr CEditParamDesc EventsSwitch(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_Bool, caption, &GetEventsSwitch<M>, &SetEventsSwitch<M>);
}

// True only for a non-null, non-empty name.
bool HasName(const char16_t* name) { return name && *name; }

// Exact, case-sensitive comparison of UTF-16 units, and false if either side is null. For example,
// "Door" against "Doors" stops with 0 against 's' and gives false.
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

// The sort key of SortByZ: the depth difference x 10000, saturated.
int CompareRealZ(const CGLevelObject* a, const CGLevelObject* b)
{
    // Scaling keeps a resolution of 1/10000 in the integer key. For example, Z values 0.5 and 0.25
    // give 2500. Saturation keeps very large gaps from overflowing.
    return SaturatedInt((a->GetRealZ() - b->GetRealZ()) * 10000.0f);
}

} // namespace

// Each events switch comes just before its read-only list entry: the list is made or released
// through the switch and then only shown.
constinit const CEditParamDesc CGLevelFrame::s_arrEditParams[] = {
    EditParamGroup(u"Common properties"),
    EditParam<&CGLevelFrame::m_strName>(u"m_strName", u"Frame Name"),
    EditParam<&CGLevelFrame::m_blVisible>(u"m_blVisible", u"Visible"),
    EditParam<&CGLevelFrame::m_blDrawWithParent>(u"m_blDrawWithParent", u"Draw with Parent"),
    EditParam<&CGLevelFrame::m_blOnDemandLoading>(u"m_blOnDemandLoading", u"OnDemand Loading"),
    EditParamFlags<&CGLevelFrame::m_nFlags>(u"m_nFlags", u"Flags", &kFrameFlagTable),
    EditParam<&CGLevelFrame::m_fFadeInAlphaSpeed>(u"m_fFadeInAlphaSpeed", u"FadeInAlphaSpeed"),
    EditParam<&CGLevelFrame::m_fFadeOutAlphaSpeed>(u"m_fFadeOutAlphaSpeed", u"FadeOutAlphaSpeed"),
    EditParam<&CGLevelFrame::m_strLockedDialogId>(u"m_strLockedDialogId", u"Locked Dialog Name")
        .Hint(u"CGString_TemplateObjectName"),
    EditParam<&CGLevelFrame::m_strLockedDialogText>(u"m_strLockedDialogText", u"Locked Dialog Text"),
    EditParam<&CGLevelFrame::m_strOnCloseSetActiveFramePath>(u"m_strOnCloseSetActiveFramePath",
                                                             u"OnClose SetActiveFramePath")
        .Hint(u"CGString_FramePath"),
    EventsSwitch<&CGLevelFrame::m_pOnAciveEvents>(u"bl_OnActiveEvents", u"Enable OnActiveEvents"),
    EditParamObject<&CGLevelFrame::m_pOnAciveEvents>(u"m_pOnAciveEvents", u"OnActiveEvents", 0).ReadOnly(),
    EventsSwitch<&CGLevelFrame::m_pOnCloseEvents>(u"bl_OnCloseEvents", u"Enable OnCloseEvents"),
    EditParamObject<&CGLevelFrame::m_pOnCloseEvents>(u"m_pOnCloseEvents", u"OnCloseEvents", 0).ReadOnly(),
    QX_EDIT_GROUP_END(u"Common properties"),
};
QX_DEFINE_EDIT_PARAMS(CGLevelFrame, nullptr);

CGLevelFrame::CGLevelFrame() = default;

CGLevelFrame::~CGLevelFrame()
{
    // The event lists and links are released before the arrays. Rules are deleted while variables,
    // objects and child frames are released.
    ReleaseAndNull(m_pOnAciveEvents);
    ReleaseAndNull(m_pOnCloseEvents);
    ReleaseAndNull(m_pParentFrame);
    ReleaseAndNull(m_pLogicVM);
    ReleaseAndNull(m_pLevel);
    m_arrRules.DeleteAll();
    m_arrVariables.ReleaseAll();
    m_arrObjects.ReleaseAll();
    m_arrFrames.ReleaseAll();
}

// ---------------------------------------------------------------- objects

IGLVCAPI* CGLevelFrame::GetParent() const { return GetParentFrame(); }

int CGLevelFrame::GetChildCount() const { return static_cast<int>(m_arrObjects.GetCount()); }

CGLevelObject* CGLevelFrame::GetChild(int index) const
{
    // A negative index gives null before the unsigned conversion could turn it into a huge one.
    return index >= 0 ? m_arrObjects.GetObject(static_cast<uint32_t>(index)) : nullptr;
}

bool CGLevelFrame::AddChild(CGLevelObject* object)
{
    if (!object)
        return false;
    // The object is linked to this frame before it is stored. An order of -1 is kept. Any other
    // order is lowered by one, so 300 becomes 299.
    object->SetLevelFrame(this);
    const bool added = m_arrObjects.AddObject(object);
    if (object->m_nOrder != -1)
        --object->m_nOrder;
    // Listeners hear of the change only while m_blNotifyListeners is set.
    if (m_blNotifyListeners)
        NotifyCmdListeners(EGLC_InventoryChanged);
    return added;
}

bool CGLevelFrame::InsertChild(int index, CGLevelObject* object)
{
    if (!object || index < 0 || index > GetChildCount())
        return false;
    object->SetLevelFrame(this);
    if (!m_arrObjects.InsertObject(static_cast<uint32_t>(index), object))
        return false;
    // The order is derived from the position, so index 2 gives 199. An order of -1 is again kept.
    if (object->m_nOrder != -1)
        object->m_nOrder = index * 100 - 1;
    if (m_blNotifyListeners)
        NotifyCmdListeners(EGLC_InventoryChanged);
    return true;
}

bool CGLevelFrame::RemoveChildAt(int index)
{
    if (index < 0 || index >= GetChildCount())
        return false;
    // The object is unlinked from this frame before the array lets go of it.
    if (CGLevelObject* object = m_arrObjects.ObjectAt(static_cast<uint32_t>(index)))
        object->SetLevelFrame(nullptr);
    m_arrObjects.RemoveObjectAt(static_cast<uint32_t>(index));
    if (m_blNotifyListeners)
        NotifyCmdListeners(EGLC_InventoryChanged);
    return true;
}

bool CGLevelFrame::RemoveChild(CGLevelObject* object) { return object && RemoveChildAt(IndexOfChild(object)); }

bool CGLevelFrame::SwapChildren(int index1, int index2)
{
    const int n = GetChildCount();
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n)
        return false;
    CGLevelObject* a = m_arrObjects.ObjectAt(static_cast<uint32_t>(index1));
    CGLevelObject* b = m_arrObjects.ObjectAt(static_cast<uint32_t>(index2));
    // The two objects swap order values as they swap places, so each position keeps the order
    // value it had.
    if (a && b)
        std::swap(a->m_nOrder, b->m_nOrder);
    return m_arrObjects.Swap(static_cast<uint32_t>(index1), static_cast<uint32_t>(index2));
}

int CGLevelFrame::IndexOfChild(const CGLevelObject* object) const
{
    if (!object)
        return -1;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        if (m_arrObjects.ObjectAt(i) == object)
            return static_cast<int>(i);
    return -1;
}

void CGLevelFrame::GetWorldTransform(CGMatrix& out) const { out.SetIdentity(); }

CGLevelObject* CGLevelFrame::FindByPath(const char16_t* path)
{
    // Each child searches in list order, and the first hit is returned.
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* found = m_arrObjects.ObjectAt(i)->FindByPath(path))
            return found;
    return nullptr;
}

CGLevelObject* CGLevelFrame::FindChildMasked(const char16_t* name, uint32_t required, uint32_t excluded) const
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.ObjectAt(i);
        const char16_t* own = object->GetName();
        if (!HasName(own) || !SameText(own, name))
            continue;
        // Every `required` bit must be set and no `excluded` bit may be set. The object found gets
        // a reference that the caller must Release.
        if ((object->m_nFlags & required) != required || (object->m_nFlags & excluded))
            continue;
        object->AddRef();
        return object;
    }
    return nullptr;
}

CGLevelObject* CGLevelFrame::FindChildExcept(const char16_t* name, uint32_t required, uint32_t excluded)
{
    return FindChildMasked(name, required, excluded);
}

CGLevelObject* CGLevelFrame::FindChildWithFlags(const char16_t* name, uint32_t required)
{
    return FindChildMasked(name, required, 0);
}

CGLevelObject* CGLevelFrame::FindChild(const char16_t* name) { return FindChildMasked(name, 0, 0); }

// Among the hits that carry every required bit, the one with the smallest depth wins. The result
// carries a reference for the caller.
CGLevelObject* CGLevelFrame::ChildAtPoint(float x, float y, uint32_t required)
{
    CGLevelObject* best = nullptr;
    float bestDepth = 0.0f;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.ObjectAt(i);
        if ((object->m_nFlags & required) != required)
            continue;
        float depth = 0.0f;
        if (!object->HitTest(x, y, &depth))
            continue;
        // Strictly nearer only: on a tie the earlier object stays.
        if (!best || depth < bestDepth) {
            best = object;
            bestDepth = depth;
        }
    }
    if (best)
        best->AddRef();
    return best;
}

namespace {

// Stable, so equal depths keep the order in which they were collected.
void SortCollected(CGPtrArray& out)
{
    // The array holds void pointers, so each item is cast back through CRefCounter to a level
    // object before comparing.
    void** items = out.GetItems();
    const uint32_t n = out.GetCount();
    for (uint32_t i = 1; i < n; ++i) {
        for (uint32_t j = i; j > 0; --j) {
            auto* a = static_cast<CGLevelObject*>(static_cast<CRefCounter*>(items[j - 1]));
            auto* b = static_cast<CGLevelObject*>(static_cast<CRefCounter*>(items[j]));
            if (CompareLevelObjectDepth(a, b) <= 0)
                break;
            std::swap(items[j - 1], items[j]);
        }
    }
}

} // namespace

int CGLevelFrame::CollectChildrenAtPoint(CGPtrArray& out, float x, float y, uint32_t required)
{
    // Hits are appended to whatever `out` already holds, and the whole array is sorted. The count
    // returned is the array's full size, not only the new hits.
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.ObjectAt(i);
        float depth = 0.0f;
        if ((object->m_nFlags & required) == required && object->HitTest(x, y, &depth))
            out.AddObject(object);
    }
    SortCollected(out);
    return static_cast<int>(out.GetCount());
}

int CGLevelFrame::CollectChildren(CGPtrArray& out, uint32_t required)
{
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.ObjectAt(i);
        if ((object->m_nFlags & required) == required)
            out.AddObject(object);
    }
    SortCollected(out);
    return static_cast<int>(out.GetCount());
}

// Builds the path from the root down, as each name followed by a backslash. For example, a root
// "Main" with child "Inv" gives "Main\Inv\", which FindFrame accepts. It always returns true.
bool CGLevelFrame::GetPath(CGString& out) const
{
    if (m_pParentFrame)
        m_pParentFrame->GetPath(out);
    else
        out.Clear();
    out.Append(m_strName.c_str());
    out.AppendChar(u'\\');
    return true;
}

void CGLevelFrame::SortByZ(bool ascending)
{
    // Insertion by neighbour swaps: stable, so objects of equal depth keep
    // their file order and a reload writes the same bytes.
    const uint32_t n = m_arrObjects.GetCount();
    for (uint32_t i = 1; i < n; ++i) {
        for (uint32_t j = i; j > 0; --j) {
            const CGLevelObject* a = m_arrObjects.ObjectAt(j - 1);
            const CGLevelObject* b = m_arrObjects.ObjectAt(j);
            const int c = ascending ? CompareRealZ(a, b) : CompareRealZ(b, a);
            if (c <= 0)
                break;
            m_arrObjects.Swap(j - 1, j);
        }
    }
    // After the frame's own objects, container objects sort their contents and then every child
    // frame sorts itself, all in the same direction.
    for (uint32_t i = 0; i < n; ++i) {
        CGLevelObject* object = m_arrObjects.ObjectAt(i);
        if (object->IsContainer())
            object->SortByZ(ascending);
    }
    for (uint32_t i = 0; i < m_arrFrames.GetCount(); ++i)
        m_arrFrames.ObjectAt(i)->SortByZ(ascending);
}

// ---------------------------------------------------------------- frames

int CGLevelFrame::CountFramesRecursive() const
{
    // Counts this frame plus all descendants, so a frame with no children gives 1.
    int n = 1;
    for (uint32_t i = 0; i < m_arrFrames.GetCount(); ++i)
        n += m_arrFrames.ObjectAt(i)->CountFramesRecursive();
    return n;
}

CGLevelFrame* CGLevelFrame::GetFrame(int index) const
{
    return index >= 0 ? m_arrFrames.GetObject(static_cast<uint32_t>(index)) : nullptr;
}

CGLevelFrame* CGLevelFrame::PeekFrame(int index) const
{
    return index >= 0 ? m_arrFrames.ObjectAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGLevelFrame::AddFrame(CGLevelFrame* frame)
{
    // A frame never becomes its own child: the tree walks would not end.
    if (!frame || frame == this)
        return false;
    // The new child takes this frame as parent and this frame's level, and its own children get
    // the level too.
    frame->SetParentFrame(this);
    frame->SetLevel(m_pLevel);
    return m_arrFrames.AddObject(frame);
}

bool CGLevelFrame::RemoveFrameAt(int index)
{
    // Out-of-range indexes are refused before the array is touched.
    return index >= 0 && index < GetFrameCount() && m_arrFrames.RemoveObjectAt(static_cast<uint32_t>(index));
}

bool CGLevelFrame::RemoveFrame(CGLevelFrame* frame) { return frame && RemoveFrameAt(IndexOfFrame(frame)); }

int CGLevelFrame::IndexOfFrame(const CGLevelFrame* frame) const
{
    if (!frame)
        return -1;
    for (uint32_t i = 0; i < m_arrFrames.GetCount(); ++i)
        if (m_arrFrames.ObjectAt(i) == frame)
            return static_cast<int>(i);
    return -1;
}

bool CGLevelFrame::SwapFrames(int index1, int index2)
{
    const int n = GetFrameCount();
    // Only the child frames' positions change; unlike SwapChildren, there is no order value to
    // exchange.
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n)
        return false;
    return m_arrFrames.Swap(static_cast<uint32_t>(index1), static_cast<uint32_t>(index2));
}

IGLVCAPI* CGLevelFrame::FindFrameByPath(const char16_t* path) { return FindFrame(path); }

// Matches the part before the first backslash against this frame's name with NameAnswers. If the
// path ends there, or right after that backslash, this frame is returned with a reference added.
// Otherwise the children are searched with the rest. For example, "Main\Inv\" matches "Main", then
// child "Inv" matches "Inv\" and is returned.
CGLevelFrame* CGLevelFrame::FindFrame(const char16_t* path)
{
    if (!path)
        return nullptr;
    const char16_t* slash = path;
    while (*slash && *slash != u'\\')
        ++slash;
    CGString component;
    component.AssignN(static_cast<int>(slash - path), path);
    if (!NameAnswers(m_strName, component.c_str()))
        return nullptr;
    if (!*slash || !slash[1]) {
        AddRef();
        return this;
    }
    for (uint32_t i = 0; i < m_arrFrames.GetCount(); ++i)
        if (CGLevelFrame* found = m_arrFrames.ObjectAt(i)->FindFrame(slash + 1))
            return found;
    return nullptr;
}

// ---------------------------------------------------------------- the HUD's questions

int CGLevelFrame::CountShownObjects(int32_t category) const
{
    int n = 0;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        const CGLevelObject* object = m_arrObjects.ObjectAt(i);
        // Shown means any of kShownBits is set and the object is not in flight. Only shown objects
        // of the asked category are counted.
        const bool shown = (object->m_nFlags & kShownBits) && !(object->m_nFlags & kFlagInFlight);
        if (shown && object->m_nInventoryCategory == category)
            ++n;
    }
    return n;
}

int CGLevelFrame::CloseModalDialogs()
{
    int n = 0;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        // The shared reference keeps the object alive while its dialog closes. The count covers
        // only the dialogs whose CloseModal reported true.
        CRefPtr<CGLevelObject> object = CRefPtr<CGLevelObject>::Share(m_arrObjects.ObjectAt(i));
        IGModalDialog* dialog = AsModalDialog(object.Get());
        if (dialog && dialog->CloseModal())
            ++n;
    }
    return n;
}

bool CGLevelFrame::HasCursorObject() const { return m_pLogicVM && m_pLogicVM->HasCursorObject(); }

// ---------------------------------------------------------------- links

void CGLevelFrame::SetLevel(CGLevel* level)
{
    // The level is set on this frame and, through recursion, on every descendant.
    AssignRef(m_pLevel, level);
    for (uint32_t i = 0; i < m_arrFrames.GetCount(); ++i)
        m_arrFrames.ObjectAt(i)->SetLevel(level);
}

CGLevel* CGLevelFrame::GetLevel() const
{
    // Like GetLogicVM and GetParentFrame, this adds a reference that the caller must Release.
    if (m_pLevel)
        m_pLevel->AddRef();
    return m_pLevel;
}

bool CGLevelFrame::SetLogicVM(CGLogicVM* vm)
{
    AssignRef(m_pLogicVM, vm);
    bool all = true;
    // The child call comes first in the expression, so every child is still visited after an
    // earlier one fails.
    for (uint32_t i = 0; i < m_arrFrames.GetCount(); ++i)
        all = m_arrFrames.ObjectAt(i)->SetLogicVM(vm) && all;
    return all;
}

CGLogicVM* CGLevelFrame::GetLogicVM() const
{
    if (m_pLogicVM)
        m_pLogicVM->AddRef();
    return m_pLogicVM;
}

// A frame named as its own parent gets no parent instead.
void CGLevelFrame::SetParentFrame(CGLevelFrame* parent) { AssignRef(m_pParentFrame, parent == this ? nullptr : parent); }

CGLevelFrame* CGLevelFrame::GetParentFrame() const
{
    if (m_pParentFrame)
        m_pParentFrame->AddRef();
    return m_pParentFrame;
}

// Without a level, the id itself comes back as the text.
const char16_t* CGLevelFrame::GetLocString(const char16_t* id) const { return m_pLevel ? m_pLevel->GetLocString(id) : id; }

CGImgFontR* CGLevelFrame::GetFont(const char16_t* name) const { return m_pLevel ? m_pLevel->GetFont(name) : nullptr; }

CQXRenderer* CGLevelFrame::GetRenderer() const { return m_pLevel ? m_pLevel->GetRenderer() : nullptr; }

CGSndManager* CGLevelFrame::GetSoundManager() const { return m_pLevel ? m_pLevel->GetSoundManager() : nullptr; }

void CGLevelFrame::GetMousePos(float* x, float* y) const
{
    if (m_pLevel) {
        m_pLevel->GetMousePos(x, y);
        return;
    }
    // Without a level, any given output is set to 0.
    if (x)
        *x = 0.0f;
    if (y)
        *y = 0.0f;
}

void CGLevelFrame::SetMouseCursor(const char16_t* name)
{
    if (m_pLevel)
        m_pLevel->SetMouseCursor(name);
}

void CGLevelFrame::SetMouseCursorName(const char16_t* name)
{
    if (m_pLevel)
        m_pLevel->SetMouseCursorName(name);
}

// Returns the current frame with a reference added and moves `frame` up to its parent, without
// adding a reference to the parent. At the root, `frame` becomes null, so the next call returns
// null.
CGLevelFrame* NextFrameUp(CGLevelFrame*& frame)
{
    CGLevelFrame* current = frame;
    if (!current)
        return nullptr;
    current->AddRef();
    frame = current->PeekParentFrame();
    return current;
}

// ---------------------------------------------------------------- listeners

void CGLevelFrame::AddCmdListener(IGCmdListener* listener)
{
    if (!listener)
        return;
    // A listener already in the list is not added again, so it is told once per notification.
    for (uint32_t i = 0; i < m_arrListeners.GetCount(); ++i)
        if (m_arrListeners.PtrAt(i) == listener)
            return;
    m_arrListeners.Add(listener);
}

void CGLevelFrame::RemoveCmdListener(IGCmdListener* listener)
{
    // Only the first match is removed, and an absent listener is ignored.
    for (uint32_t i = 0; i < m_arrListeners.GetCount(); ++i) {
        if (m_arrListeners.PtrAt(i) == listener) {
            m_arrListeners.RemoveAt(i);
            return;
        }
    }
}

void CGLevelFrame::NotifyCmdListeners(int32_t code, CGLevelObject* object, void* argument)
{
    // A listener may withdraw itself (or be destroyed) while it is told: the
    // index moves on only when the one told is still in its place.
    for (uint32_t i = 0; i < m_arrListeners.GetCount();) {
        IGCmdListener* listener = m_arrListeners.PtrAt(i);
        listener->OnLevelCmd(code, object, argument);
        // Example: with listeners [A, B], if A removes itself, i stays 0 and B, now at 0, is told
        // next.
        if (i < m_arrListeners.GetCount() && m_arrListeners.PtrAt(i) == listener)
            ++i;
    }
}

// ---------------------------------------------------------------- clean-up

void CGLevelFrame::CleanUp(PFNLevelCleanUp callback)
{
    // The callback, if any, is called with 0 once per step of the clean-up.
    auto step = [callback] {
        if (callback)
            callback(0);
    };
    // Event lists and the links up to the parent and VM go first, and then the frame is hidden.
    ReleaseAndNull(m_pOnAciveEvents);
    ReleaseAndNull(m_pOnCloseEvents);
    ReleaseAndNull(m_pParentFrame);
    ReleaseAndNull(m_pLogicVM);
    step();
    m_blVisible = false;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.ObjectAt(i);
        // The extra reference keeps the object alive through Clear, and lets the count below show
        // who else still holds it.
        object->AddRef();
        const int32_t type = object->GetTypeID();
        CGString name(object->GetName());
        object->Clear();
        // What still holds the object besides this list and the reference just taken.
        const int others = object->Release() - 1;
        if (others > 0) {
            const char16_t* typeName = GetLevelObjectTypeName(type);
            WriteLogLine(nullptr, u"CGLevelFrame::CleanUp(%s) [%s].%s, n_refs = %d \n", m_strName.c_str(),
                         typeName ? typeName : u"", name.c_str(), others);
        }
        step();
    }
    m_arrObjects.ReleaseAll();
    m_strOnCloseSetActiveFramePath.Clear();
    // The close timer returns to -1 along with the emptied close path.
    m_fCloseTimer = -1.0f;
    m_arrRules.DeleteAll();
    m_arrVariables.ReleaseAll();
    step();
    // Child frames are cleaned recursively before the array releases them. The level link goes
    // last, and then the listener list is freed.
    for (uint32_t i = 0; i < m_arrFrames.GetCount(); ++i)
        m_arrFrames.ObjectAt(i)->CleanUp(callback);
    m_arrFrames.ReleaseAll();
    ReleaseAndNull(m_pLevel);
    m_arrListeners.Free();
}

} // namespace QX20
