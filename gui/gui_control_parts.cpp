// The label slot, bounds and drawing helpers the controls share.

#include "gui/gui_control_parts.h"

#include "core/chanel_data.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_static_text.h"
#include "objects/static_object.h"
#include "render/exp_geometry_r.h"

namespace QX20 {

namespace {

constexpr const char16_t* kLabelNestingRefusal = u"GUI controls nest deeper than %d levels: the %s fails";

} // namespace

// A zero presence word, or a failed read of it, returns at once: reading then leaves the slot as
// it was, and r.Ok() tells whether the presence word itself came through.
bool SerializeLabelSlot(CGRecord& r, CGUIControl3* owner, CGUIControl3*& label)
{
    int32_t present = label ? 1 : 0;
    if (!r.Int32(present) || present == 0)
        return r.Ok();
    if (r.IsWriting())
        return label->Serialize(r);
    // The stored class id is not consulted: a label is always a static text.
    int32_t ignoredClassID = 0;
    // The class id is read only to move past it. MakeLabel keeps a label the slot already holds,
    // so reading into a labelled control reads over its existing static text instead of making a
    // new one.
    if (!r.Int32(ignoredClassID) || !MakeLabel(owner, label))
        return r.Fail();
    // The guard counts this nested control against the record's nesting limit before the label's
    // record is read, because a label's record can itself hold further controls.
    CGRecordDepth depth(r, ERecordNesting::Controls, kLabelNestingRefusal);
    if (depth.TooDeep() || !label->Serialize(r))
        return r.Fail();
    return r.Ok();
}

bool MakeLabel(CGUIControl3* owner, CGUIControl3*& label)
{
    if (label)
        return true;
    // Null when no static-text maker is in the class table; the caller sees false and the slot
    // stays empty.
    label = CreateByClassId(GUICLSID_StaticText);
    if (!label)
        return false;
    label->SetParent(owner);
    return true;
}

void DropLabel(CGUIControl3*& label)
{
    // The lambda clears the held label before it is let go, so its link back to the owner is gone
    // first.
    ReleaseBackLinked(label, [](CGUIControl3& held) { held.Clear(); });
}

bool EnableLabel(CGUIControl3* owner, CGUIControl3*& label, bool on)
{
    if (on)
        return MakeLabel(owner, label);
    DropLabel(label);
    return true;
}

void CreateLabelAndLooks(CGUIControl3* label, const CGUILooks& looks, CQXRenderer* renderer, EDXResourceType kind)
{
    // The label gets the device event first, then the looks in array order; null entries in either
    // are skipped.
    if (label)
        label->OnCreateResources(renderer, kind);
    for (CGExpSimpleGeometryR* look : looks)
        if (look)
            look->OnCreateResources(renderer, kind);
}

void ReleaseLabelAndLooks(CGUIControl3* label, const CGUILooks& looks, CQXRenderer* renderer, EDXResourceType kind)
{
    if (label)
        label->OnReleaseResources(renderer, kind);
    for (CGExpSimpleGeometryR* look : looks)
        if (look)
            look->OnReleaseResources(renderer, kind);
}

CGExpSimpleGeometryR* HoverLook(int32_t stateFlags, CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over)
{
    // Mouse-over wins: flags with both bits set answer over; flags with neither answer null.
    if (stateFlags & kGUIState_MouseOver)
        return over;
    return (stateFlags & kGUIState_Normal) ? normal : nullptr;
}

void CloneLabel(CGUIControl3* owner, CGUIControl3*& label, const CGUIControl3* source)
{
    // The old label is dropped first, so a null source or a failed clone leaves the slot empty
    // rather than holding a stale label.
    DropLabel(label);
    if (!source)
        return;
    label = source->CloneControl();
    if (label)
        label->SetParent(owner);
}

void SetLabelColor(CGUIControl3* label, uint32_t argb)
{
    // Only a static text has a colour to set; a label of any other class is left unchanged.
    if (auto* text = dynamic_cast<CGUIStaticText3*>(label))
        text->m_dwFontColor = argb;
}

bool SerializeChanelSlot(CGRecord& r, CGChanelData*& slot)
{
    int32_t present = slot ? 1 : 0;
    if (!r.Int32(present) || present == 0)
        return r.Ok();
    // A failed channel write also marks the record failed, so later fields see the failure.
    if (r.IsWriting())
        return slot->Serialize(r) || r.Fail();
    CGChanelData* chanel = ReadChanelData(r);
    if (!chanel)
        return r.Fail();
    // AssignRef gives the slot a reference of its own; the reference that ReadChanelData answered
    // is then released, so the slot ends up holding exactly one.
    AssignRef(slot, chanel);
    chanel->Release();
    return r.Ok();
}

bool SerializeLookSlot(CGRecord& r, CGExpSimpleGeometryR*& slot)
{
    if (!SerializeGeometrySlot(r, slot) || !r.Ok())
        return false;
    // Buffers are rebuilt only on a read into a present look with a renderer, and only when the
    // record does not make resources as it loads.
    if (r.IsReading() && slot && r.Renderer() && !r.LoadNow())
        slot->RecreateBuffers(r.Renderer());
    return true;
}

void SendChanelToLevel(const CGUIControl3& control, const CGString& chanelID, CGChanelData* chanel)
{
    if (!chanel)
        return;
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(control.GetManager());
    if (!manager)
        return;
    // The level may let go of the button's channel while it runs it.
    CRefPtr<CGChanelData> held = CRefPtr<CGChanelData>::Share(chanel);
    const CGString id = chanelID;
    manager->SendChanelDataToLevel(id.c_str(), held.Get());
}

const CGGUIButtonChanelData* ApplyButtonVisibleOrder(CGUIControl3& control, CGChanelData* chanel)
{
    // The kind is checked before the static_cast, so the cast is only ever made on a button-kind
    // channel.
    if (!chanel || chanel->GetKind() != nCDK_GUIButton)
        return nullptr;
    const auto* order = static_cast<const CGGUIButtonChanelData*>(chanel);
    // Visibility changes only when the order carries nCDF_SetVisible. m_blVisible decides which of
    // the two flag arguments gets kGUICtrl_Visible and which gets 0.
    if (order->m_nCmdFlags & nCDF_SetVisible)
        control.ModifyGUICtrlFlags(order->m_blVisible ? 0 : kGUICtrl_Visible, order->m_blVisible ? kGUICtrl_Visible : 0);
    return order;
}

void UniteGeometryBounds(CGRect& sum, bool& any, const CGExpSimpleGeometryR* geometry, const CGMatrix& m)
{
    CGRect rc;
    // A null geometry, or one that gives no transformed bounds, leaves sum and any untouched.
    if (geometry && geometry->GetBoundsTransformed(&rc, m))
        UniteRect(sum, any, rc);
}

CGRect TransformedRect(const CGRect& rc, const CGMatrix& m)
{
    CGRect out = rc;
    out.Transform(m);
    return out;
}

bool RectHolds(const CGRect& rc, float x, float y)
{
    // The edges count as inside: with left 0 and right 10, x = 10 still hits.
    return rc.left <= x && x <= rc.right && rc.top <= y && y <= rc.bottom;
}

void DrawGeometryAt(CQXRenderer* renderer, CGExpSimpleGeometryR* geometry, float alpha)
{
    if (!geometry)
        return;
    // The alpha stays set on the geometry after the draw.
    geometry->SetAlpha(alpha);
    geometry->Draw(renderer);
}

} // namespace QX20
