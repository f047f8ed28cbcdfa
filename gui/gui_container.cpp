// Containers: the child list, its record, drawing and updating in list
// order, mouse routing to the hot child, keys to the focus child.

#include "gui/gui_container.h"

#include <vector>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_data_block.h"
#include "gui/gui_handlers.h"
#include "gui/gui_manager.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// A child record is at least its class id and a common-record version.
constexpr uint32_t kMinChildBytes = 8;
// The starting bound of the nearest-hit searches.
constexpr float kFarDepth = 1e38f;

// Children of a container, held while a call walks them.
using ChildSnapshot = std::vector<CRefPtr<CGUIControl3>>;

} // namespace

// A single read-only row shows the union of the children's rectangles.
constinit const CEditParamDesc CGUIContainer3::s_arrEditParams[] = {
    EditParamGroup(u"Container properties"),
    EditParam<&CGUIContainer3::m_rcContainerRect>(u"m_rcContainerRect", u"Container Rect (read only)").ReadOnly(),
    QX_EDIT_GROUP_END(u"Container properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIContainer3, &CGUIControl3::s_EditParams);

CGUIContainer3::CGUIContainer3()
{
    m_nCLSID = GUICLSID_Container;
    m_strID.Assign(u"container_");
    // The flags are assigned outright rather than added to, so a container is visible, updated
    // each frame and routed mouse input.
    m_nGUICtrlFlags = kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI;
    m_arrChildren.SetGrowStep(8);
}

CGUIContainer3::~CGUIContainer3() { CGUIContainer3::Clear(); }

template <class Fn>
void CGUIContainer3::ForEachChild(Fn fn) const
{
    // References to all children are taken first, so fn may add, remove or drop children without
    // breaking the walk or freeing the child it is on. A child added during the walk is not
    // visited.
    ChildSnapshot children;
    children.reserve(m_arrChildren.GetCount());
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        children.push_back(CRefPtr<CGUIControl3>::Share(m_arrChildren.ObjectAt(i)));
    for (CRefPtr<CGUIControl3>& child : children)
        fn(*child);
}

// ---------------------------------------------------------------- lifetime and the record

void CGUIContainer3::DropChildren()
{
    // Every child links back to this container, and nested containers to
    // their own children: each is cleared so no link keeps any alive.
    while (m_arrChildren.GetCount() > 0) {
        // The last child is taken each time. It is removed from the list before its Clear, and the
        // held reference keeps it alive through Clear until the end of the loop body.
        const uint32_t last = m_arrChildren.GetCount() - 1;
        CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Share(m_arrChildren.ObjectAt(last));
        m_arrChildren.RemoveObjectAt(last);
        child->Clear();
    }
    m_arrChildren.ReleaseObjects();
}

void CGUIContainer3::Clear()
{
    // Hot and focus are let go before the children, so neither keeps a dropped child alive.
    ReleaseAndNull(m_pHotChild);
    ReleaseAndNull(m_pFocusChild);
    DropChildren();
    CGUIControl3::Clear();
}

bool CGUIContainer3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    if (!AnyVersionWord(r, kRecordVersion))
        return false;
    int32_t count = GetChildCount();
    // The child count is written on a save and read on a load. kMinChildBytes is the smallest size
    // one child record can take.
    if (!r.Count(count, kMinChildBytes))
        return false;
    if (r.IsWriting()) {
        // Each child writes its own full record, class id included; one failing child fails the
        // whole record.
        for (int i = 0; i < count; ++i)
            if (!PeekChild(i)->Serialize(r))
                return r.Fail();
        return r.Ok();
    }
    for (int32_t i = 0; i < count; ++i) {
        // The loader gives a new reference, which the Release below balances whether or not the
        // child joined.
        CGUIControl3* child = LoadChild(this, r);
        if (!child)
            return r.Fail();
        // AddChild takes its own reference. A child that could not join is cleared first, so its
        // links do not keep it alive after the Release.
        const bool added = AddChild(child);
        if (!added)
            child->Clear();
        child->Release();
        if (!added)
            return r.Fail();
    }
    return r.Ok();
}

// ---------------------------------------------------------------- state blocks

CGUIControlDataBlock* CGUIContainer3::CreateDataBlock()
{
    return CreateFilledDataBlock<CGUIContainerDataBlock>(*this);
}

bool CGUIContainer3::FillDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIControl3::FillDataBlock(block))
        return false;
    // A block that is not a container block carries only the common state.
    CGUIContainerDataBlock* list = AsContainerDataBlock(block);
    if (!list)
        return true;
    bool ok = true;
    ForEachChild([&](CGUIControl3& child) {
        // Children without SaveDataBlock are skipped without failing the fill.
        if (!(child.m_nGUICtrlFlags & kGUICtrl_SaveDataBlock))
            return;
        CGUIControlDataBlock* saved = child.CreateDataBlock();
        // A child that cannot save would leave a tree that restores a
        // different interface: the fill fails instead.
        if (!saved || !list->AddChild(saved))
            ok = false;
    });
    return ok;
}

bool CGUIContainer3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    if (!CGUIControl3::ApplyDataBlock(block))
        return false;
    CGUIContainerDataBlock* list = AsContainerDataBlock(block);
    if (!list)
        return true;
    // Saved blocks are matched to children by control id, not by position. A block whose child no
    // longer exists is ignored.
    for (int i = 0; i < list->GetChildCount(); ++i) {
        CGUIControlDataBlock* saved = list->PeekChild(i);
        // FindChild returns an added reference, which Adopt takes over.
        CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Adopt(FindChild(saved->m_strControlID.c_str()));
        if (child)
            child->ApplyDataBlock(saved);
    }
    return true;
}

// By hand: the children are cloned by their own copies (only from the
// container kinds), not read again from records.
bool CGUIContainer3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const int32_t cls = other->GetCLSID();
    // Only the three container kinds give children; any other source copies only the common part.
    if (cls != GUICLSID_Container && cls != GUICLSID_HidePanel && cls != GUICLSID_TabControl)
        return true;
    // Clones are appended after the existing children, which stay.
    AppendChildClones(other);
    return true;
}

void CGUIContainer3::AppendChildClones(const CGUIControl3* other)
{
    for (int i = 0; i < other->GetChildCount(); ++i) {
        CRefPtr<CGUIControl3> source = CRefPtr<CGUIControl3>::Adopt(other->GetChild(i));
        if (!source)
            continue;
        // A child that fails to clone is skipped, and the copy still succeeds.
        CRefPtr<CGUIControl3> clone = CRefPtr<CGUIControl3>::Adopt(source->CloneControl());
        if (clone)
            AddChild(clone.Get());
    }
    // Each AddChild has already recalculated; this makes sure the union is current even when
    // nothing was added.
    RecalcRect();
}

// ---------------------------------------------------------------- child list

void CGUIContainer3::ChildrenChanged(bool recalc)
{
    // OnChildrenChanged runs only while m_blNotify is set. A swap passes false because the same
    // children give the same union.
    if (m_blNotify)
        OnChildrenChanged();
    if (recalc)
        RecalcRect();
}

CGUIControl3* CGUIContainer3::GetChild(int index) const
{
    return index < 0 ? nullptr : m_arrChildren.GetObject(static_cast<uint32_t>(index));
}

bool CGUIContainer3::AddChild(CGUIControl3* child)
{
    return InsertChild(GetChildCount(), child);
}

bool CGUIContainer3::InsertChild(int index, CGUIControl3* child)
{
    // The index may equal the count, which appends. For example, with 3 children, index 3 appends
    // and 4 is refused. Null and the container itself are refused as children.
    if (!child || child == this || index < 0 || index > GetChildCount())
        return false;
    if (!m_arrChildren.InsertObject(static_cast<uint32_t>(index), child))
        return false;
    // The parent is set only once the insert has succeeded, so a failed insert leaves the child
    // untouched.
    child->SetParent(this);
    ChildrenChanged(true);
    return true;
}

bool CGUIContainer3::RemoveChildAt(int index)
{
    if (index < 0 || index >= GetChildCount())
        return false;
    // The child is held until the end of the call. Its parent link, and any hot or focus link to
    // it, are dropped before it leaves the list, without OnMouseLeave or KillFocus being sent.
    CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Share(PeekChild(index));
    child->SetParent(nullptr);
    if (m_pHotChild == child.Get())
        ReleaseAndNull(m_pHotChild);
    if (m_pFocusChild == child.Get())
        ReleaseAndNull(m_pFocusChild);
    m_arrChildren.RemoveObjectAt(static_cast<uint32_t>(index));
    ChildrenChanged(true);
    return true;
}

// An unknown child gives index -1, and RemoveChildAt refuses it.
bool CGUIContainer3::RemoveChild(CGUIControl3* child) { return RemoveChildAt(IndexOfChild(child)); }

bool CGUIContainer3::SwapChildren(int i, int j)
{
    if (i < 0 || j < 0 || i >= GetChildCount() || j >= GetChildCount())
        return false;
    m_arrChildren.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    ChildrenChanged(false);
    return true;
}

int CGUIContainer3::IndexOfChild(const CGUIControl3* child) const
{
    if (!child)
        return -1;
    // Children are compared by pointer, not by id.
    for (int i = 0; i < GetChildCount(); ++i)
        if (PeekChild(i) == child)
            return i;
    return -1;
}

CGUIControl3* CGUIContainer3::FindChild(const char16_t* id) const
{
    if (!id)
        return nullptr;
    for (int i = 0; i < GetChildCount(); ++i) {
        CGUIControl3* child = PeekChild(i);
        // The first child with the id wins. The caller gets an added reference and must release
        // it.
        if (child->GetID().Equals(id)) {
            child->AddRef();
            return child;
        }
    }
    return nullptr;
}

bool CGUIContainer3::GetChildRect(const char16_t* id, CGRect& out) const
{
    CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Adopt(FindChild(id));
    // False when no child has the id or the child has no rectangle.
    return child && child->GetRect(out);
}

// ---------------------------------------------------------------- depth and rectangles

void CGUIContainer3::SortByZ(bool ascending)
{
    // Insertion sort: stable, and sound for a comparison that is not a strict
    // order (truncated differences, NaN depths).
    const int n = GetChildCount();
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0; --j) {
            // The depth difference is scaled by 10000 and saturated to int, so depths closer than
            // 0.0001 count as equal and keep their order. For example, z 0.5 before 0.2 gives key
            // 3000, which swaps them when ascending.
            const int key = SaturatedInt((PeekChild(j - 1)->GetZ() - PeekChild(j)->GetZ()) * 10000.0f);
            const bool outOfOrder = ascending ? key > 0 : key < 0;
            if (!outOfOrder)
                break;
            m_arrChildren.Swap(static_cast<uint32_t>(j - 1), static_cast<uint32_t>(j));
        }
    }
    // Each child sorts its own children after this level is in order.
    for (int i = 0; i < n; ++i)
        PeekChild(i)->SortByZ(ascending);
}

void CGUIContainer3::RecalcRect()
{
    CGRect sum;
    bool any = false;
    for (int i = 0; i < GetChildCount(); ++i) {
        CGRect rc;
        // Children that report no rectangle are left out. With none left, the container's rect
        // becomes an empty CGRect.
        if (PeekChild(i)->GetRect(rc))
            UniteRect(sum, any, rc);
    }
    m_rcContainerRect = any ? sum : CGRect{};
}

bool CGUIContainer3::GetRect(CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    // The union is in the container's local space, the space the children report in; the local
    // transform takes it into the parent's space.
    out = m_rcContainerRect;
    out.Transform(local);
    return true;
}

bool CGUIContainer3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // A point that cannot be taken into local space is a miss.
    if (!ToLocalPoint(x, y))
        return false;
    for (int i = 0; i < GetChildCount(); ++i) {
        CRefPtr<CGUIControl3> child = CRefPtr<CGUIControl3>::Share(PeekChild(i));
        if (visibleOnly && !(child->m_nGUICtrlFlags & kGUICtrl_Visible))
            continue;
        // The first child hit in list order decides, and the depth reported is the container's own
        // Z, not the child's.
        if (child->HitTest(x, y, nullptr, visibleOnly)) {
            if (depth)
                *depth = GetZ();
            return true;
        }
    }
    return false;
}

CGUIControl3* CGUIContainer3::ChildAtLocalPoint(float x, float y, bool visibleOnly, bool wantUIOnly)
{
    CGUIControl3* best = nullptr;
    float bestDepth = kFarDepth;
    // The walk runs last to first, with the filters tried before the child's own HitTest.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        CGUIControl3* child = PeekChild(i);
        if (wantUIOnly && !(child->m_nGUICtrlFlags & kGUICtrl_WantUI))
            continue;
        if (visibleOnly && !(child->m_nGUICtrlFlags & kGUICtrl_Visible))
            continue;
        float depth = kFarDepth;
        if (!child->HitTest(x, y, &depth, visibleOnly))
            continue;
        // Visited last to first: an equal depth keeps the later child.
        if (depth < bestDepth) {
            best = child;
            bestDepth = depth;
        }
    }
    // The caller gets an added reference to the nearest child, or null.
    if (best)
        best->AddRef();
    return best;
}

CGUIControl3* CGUIContainer3::ChildAtPoint(float x, float y)
{
    if (!ToLocalPoint(x, y))
        return nullptr;
    // Unlike mouse routing, no filter applies: hidden children and children not wanting input can
    // be found.
    return ChildAtLocalPoint(x, y, false, false);
}

// ---------------------------------------------------------------- frame work

bool CGUIContainer3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    // Children draw in list order; hidden ones are skipped.
    ForEachChild([renderer](CGUIControl3& child) {
        if (child.m_nGUICtrlFlags & kGUICtrl_Visible)
            child.Draw(renderer);
    });
    return true;
}

bool CGUIContainer3::DrawOverlay(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The container is held because the after-draw handler may drop it.
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    CGUIControlDrawScope scope(renderer, *this);
    ForEachChild([renderer](CGUIControl3& child) {
        if (child.m_nGUICtrlFlags & kGUICtrl_Visible)
            child.DrawOverlay(renderer);
    });
    // The handler runs after every child's overlay.
    if ((m_nHandlerMask & kGUIHandler_AfterDraw) && m_pHandler)
        m_pHandler->OnAfterDraw(renderer);
    return true;
}

void CGUIContainer3::Update(float dt)
{
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    // The container's own update runs before the children's; only children with WantTU are
    // updated.
    CGUIControl3::Update(dt);
    ForEachChild([dt](CGUIControl3& child) {
        if (child.m_nGUICtrlFlags & kGUICtrl_WantTU)
            child.Update(dt);
    });
}

void CGUIContainer3::Relocalise()
{
    ForEachChild([](CGUIControl3& child) { child.Relocalise(); });
    CGUIControl3::Relocalise();
}

void CGUIContainer3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // Children create their resources before the container does its own; the release below runs in
    // the reverse order.
    ForEachChild([renderer, kind](CGUIControl3& child) { child.OnCreateResources(renderer, kind); });
    CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUIContainer3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    ForEachChild([renderer, kind](CGUIControl3& child) { child.OnReleaseResources(renderer, kind); });
}

void CGUIContainer3::BindLevelFrame(CGLevelFrame* frame)
{
    // The frame goes to each child only; CGUIControl3::BindLevelFrame is not called for the
    // container itself.
    ForEachChild([frame](CGUIControl3& child) { child.BindLevelFrame(frame); });
}

// ---------------------------------------------------------------- mouse

void CGUIContainer3::LeaveHotChild(uint32_t keys)
{
    if (CGUIControl3* hot = m_pHotChild) {
        // The member is nulled before OnMouseLeave, so a re-entrant call finds no hot child and
        // the leave is sent once.
        m_pHotChild = nullptr;
        hot->OnMouseLeave(keys);
        hot->Release();
    }
}

int CGUIContainer3::RouteButton(float x, float y, uint32_t keys, int (CGUIControl3::*op)(float, float, uint32_t),
                                int32_t clickMsg)
{
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    // The container's own hit is judged on the point in the parent's space, before the point is
    // made local.
    const int own = MouseHitResult(x, y);
    const bool isPress = op == &CGUIControl3::OnLButtonDown;
    const bool isMove = op == &CGUIControl3::OnMouseMove;
    // The first move that hits arms the tooltip and starts its countdown from m_fSysToolTipDelay.
    // Later moves do not restart it while it stays armed.
    if (isMove && (own & kGUIMouse_Hit) && !m_blSysToolTipArmed) {
        m_blSysToolTipArmed = true;
        m_fSysToolTipCountdown = m_fSysToolTipDelay;
    }
    // Click messages come only from the button-up routes, and only when the container asked for
    // mouse clicks.
    const bool clicks = clickMsg != 0 && (m_nMsgEventFlags & kGUIMsgEvent_NeedMouseClick);
    float lx = x, ly = y;
    CRefPtr<CGUIControl3> child;
    // Children are searched only when the container itself is hit, and only among visible children
    // that want input.
    if ((own & kGUIMouse_Hit) && ToLocalPoint(lx, ly))
        child = CRefPtr<CGUIControl3>::Adopt(ChildAtLocalPoint(lx, ly, true, true));
    // With no child under the point, the hot child is left, a click is posted without a control
    // id, and the container's own result is returned.
    if (!child) {
        LeaveHotChild(keys);
        if (clicks)
            PostMessage(nullptr, clickMsg, 0, nullptr, 0);
        return own;
    }
    // A different child becoming hot gets the old one's OnMouseLeave first.
    if (m_pHotChild != child.Get()) {
        LeaveHotChild(keys);
        AssignRef(m_pHotChild, child.Get());
    }
    // A left press moves focus to the child when the child can take it; otherwise the old focus
    // stays.
    if (isPress)
        SetFocusChild(child.Get());
    if (clicks) {
        CGString id = child->GetID();
        PostMessage(id.c_str(), clickMsg, 0, nullptr, 0);
    }
    // The child's result is returned in place of the container's own hit bits.
    int result = ((*child).*op)(lx, ly, keys);
    // On a press or move the cursor is updated only when the child has not already set it.
    if ((isPress || isMove) && !(result & kGUIMouse_CursorSet))
        result |= UpdateCursor(lx, ly, keys);
    return result;
}

int CGUIContainer3::OnLButtonDown(float x, float y, uint32_t keys)
{
    return RouteButton(x, y, keys, &CGUIControl3::OnLButtonDown, 0);
}

int CGUIContainer3::OnLButtonUp(float x, float y, uint32_t keys)
{
    return RouteButton(x, y, keys, &CGUIControl3::OnLButtonUp, c_nGUIMsg3_MouseClicked);
}

int CGUIContainer3::OnRButtonDown(float x, float y, uint32_t keys)
{
    return RouteButton(x, y, keys, &CGUIControl3::OnRButtonDown, 0);
}

int CGUIContainer3::OnRButtonUp(float x, float y, uint32_t keys)
{
    return RouteButton(x, y, keys, &CGUIControl3::OnRButtonUp, c_nGUIMsg3_MouseRClicked);
}

int CGUIContainer3::OnMouseMove(float x, float y, uint32_t keys)
{
    return RouteButton(x, y, keys, &CGUIControl3::OnMouseMove, 0);
}

void CGUIContainer3::OnMouseLeave(uint32_t keys) { LeaveHotChild(keys); }

int CGUIContainer3::UpdateCursor(float x, float y, uint32_t keys)
{
    int result = 0;
    if (m_pHotChild)
        result = CRefPtr<CGUIControl3>::Share(m_pHotChild)->UpdateCursor(x, y, keys);
    // The container's own cursor is the fallback. CursorSet is reported even when no manager was
    // found to set it.
    if (!(result & kGUIMouse_CursorSet) && m_strMouseCurID.HasText()) {
        CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
        if (manager)
            manager->SetMouseCursor(m_strMouseCurID.c_str());
        result |= kGUIMouse_CursorSet;
    }
    return result;
}

// ---------------------------------------------------------------- keys and focus

bool CGUIContainer3::OnChar(uint32_t ch, int32_t repeat, uint32_t flags)
{
    return m_pFocusChild && CRefPtr<CGUIControl3>::Share(m_pFocusChild)->OnChar(ch, repeat, flags);
}

bool CGUIContainer3::OnKeyDown(uint32_t key, int32_t repeat, uint32_t flags)
{
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    constexpr uint32_t kEscape = 27;
    // Escape posts KeyEsc whatever has focus, and the key is still passed to the focus child.
    if (key == kEscape)
        PostMessage(nullptr, c_nGUIMsg3_KeyEsc, 0, nullptr, 0);
    return m_pFocusChild && CRefPtr<CGUIControl3>::Share(m_pFocusChild)->OnKeyDown(key, repeat, flags);
}

void CGUIContainer3::OnActivate()
{
    // All children are activated first, then the remembered focus child takes focus again.
    ForEachChild([](CGUIControl3& child) { child.OnActivate(); });
    if (m_pFocusChild)
        CRefPtr<CGUIControl3>::Share(m_pFocusChild)->SetFocus();
}

void CGUIContainer3::OnDeactivate()
{
    // The common part deactivates first, then the children, then the focus child loses focus; the
    // focus child stays remembered.
    CGUIControl3::OnDeactivate();
    ForEachChild([](CGUIControl3& child) { child.OnDeactivate(); });
    if (m_pFocusChild)
        CRefPtr<CGUIControl3>::Share(m_pFocusChild)->KillFocus();
}

bool CGUIContainer3::CanTakeFocus() const
{
    // A container can take focus when any child can, nested containers included.
    for (int i = 0; i < GetChildCount(); ++i)
        if (PeekChild(i)->CanTakeFocus())
            return true;
    return false;
}

void CGUIContainer3::SetFocus()
{
    // A remembered focus child is preferred. Otherwise the first child, in list order, that
    // accepts focus gets it.
    if (m_pFocusChild) {
        CRefPtr<CGUIControl3>::Share(m_pFocusChild)->SetFocus();
        return;
    }
    for (int i = 0; i < GetChildCount(); ++i)
        if (SetFocusChild(PeekChild(i)))
            return;
}

void CGUIContainer3::KillFocus()
{
    if (m_pFocusChild)
        CRefPtr<CGUIControl3>::Share(m_pFocusChild)->KillFocus();
}

bool CGUIContainer3::SetFocusChild(CGUIControl3* child)
{
    // A refused child leaves the current focus as it was.
    if (!child || !child->CanTakeFocus())
        return false;
    // The child is held because KillFocusChild releases the old focus, which may be this same
    // child.
    CRefPtr<CGUIControl3> held = CRefPtr<CGUIControl3>::Share(child);
    KillFocusChild();
    AssignRef(m_pFocusChild, child);
    child->SetFocus();
    return true;
}

void CGUIContainer3::KillFocusChild()
{
    if (CGUIControl3* focus = m_pFocusChild) {
        // Nulled before KillFocus, as in LeaveHotChild, so a re-entrant call sees no focus child.
        m_pFocusChild = nullptr;
        focus->KillFocus();
        focus->Release();
    }
}

} // namespace QX20
