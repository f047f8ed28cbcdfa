#pragma once
// Pieces that several controls share: the text label they hold as a nested
// static text (its record slot, its property entries, its device events beside
// the control's looks), the system-command entry of their property tables,
// and the union of the bounds of what they draw.

#include <array>
#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "gui/gui_messages.h"
#include "render/render_callback.h"

namespace QX20 {

class CGChanelData;
class CGExpSimpleGeometryR;
class CGGUIButtonChanelData;
class CGString;
class CGRecord;
class CGUIControl3;
class CQXRenderer;

// ---------------------------------------------------------------- the label

// The label slot of a control's record: an int32 presence word, then the
// label's whole record (its class id first). A reader builds the static text
// of the class table whatever class id is stored, makes owner its parent and
// reads the label's record with the same record context; a label that cannot
// be made or read fails the record (it carries no length).
bool SerializeLabelSlot(CGRecord& r, CGUIControl3* owner, CGUIControl3*& label);
// An empty label, child of owner, when there is none; false when none can be made.
bool MakeLabel(CGUIControl3* owner, CGUIControl3*& label);
// Clears the label (it links back to its owner), then lets it go.
void DropLabel(CGUIControl3*& label);
// MakeLabel for on, DropLabel (and true) for off.
bool EnableLabel(CGUIControl3* owner, CGUIControl3*& label, bool on);
// The slot takes a clone of source (parent owner), or is emptied for null.
void CloneLabel(CGUIControl3* owner, CGUIControl3*& label, const CGUIControl3* source);
// The label's text colour.
void SetLabelColor(CGUIControl3* label, uint32_t argb);
// The looks of a labelled control in the order its device events reach them
// (an empty slot is passed over).
using CGUILooks = std::array<CGExpSimpleGeometryR*, 4>;
// A device event for the label, then for each look present.
void CreateLabelAndLooks(CGUIControl3* label, const CGUILooks& looks, CQXRenderer* renderer, EDXResourceType kind);
void ReleaseLabelAndLooks(CGUIControl3* label, const CGUILooks& looks, CQXRenderer* renderer, EDXResourceType kind);
// The look of a hover state: over while the mouse is over, else normal in the
// Normal state, else none.
CGExpSimpleGeometryR* HoverLook(int32_t stateFlags, CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over);

// The property entries of the label of a control C (PeekLabel and EnableLabel):
// "blStaticText_enable", whether it has one, and "m_pStaticText", the label.
template <class C>
struct GUILabelParams {
    static bool GetEnabled(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(static_cast<const C*>(self)->PeekLabel() != nullptr);
        return true;
    }
    static bool SetEnabled(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        static_cast<C*>(self)->EnableLabel(in.m_blValue);
        return true;
    }
    static bool Get(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetObject(static_cast<const C*>(self)->PeekLabel());
        return true;
    }
};

template <class C>
constexpr CEditParamDesc EditParamLabelEnable()
{
    return EditParamCustom(u"blStaticText_enable", nEPT_Bool, u"Text enable", &GUILabelParams<C>::GetEnabled,
                           &GUILabelParams<C>::SetEnabled);
}

template <class C>
constexpr CEditParamDesc EditParamLabel()
{
    return EditParamCustom(u"m_pStaticText", nEPT_Object, u"Text params", &GUILabelParams<C>::Get, nullptr)
        .EditFlags(kEditFlagsHeldClass);
}

// ---------------------------------------------------------------- record fields

// An int32 presence word, then the held channel's record, kind first. A
// channel of a kind no reader knows fails the record (its length is not
// known); the slot takes the read channel with a reference of its own.
bool SerializeChanelSlot(CGRecord& r, CGChanelData*& slot);
// A look: the presence word and the geometry record. A read with a renderer
// that does not make resources as it reads (a window file) builds the look's
// buffers at once, so that it draws.
bool SerializeLookSlot(CGRecord& r, CGExpSimpleGeometryR*& slot);

// ---------------------------------------------------------------- properties

// The "m_nSysCmdID" entry: an int chosen from the 32 system commands.
template <auto M>
constexpr CEditParamDesc EditParamSysCmd()
{
    return EditParamEnum<M>(u"m_nSysCmdID", u"System Command ID", &g_GUISysCmdEnum);
}

// ---------------------------------------------------------------- the buttons' channel

// The channel (none: nothing) handed to the hosted level of the control's
// manager under the channel id; nothing without a manager.
void SendChanelToLevel(const CGUIControl3& control, const CGString& chanelID, CGChanelData* chanel);
// A level order of kind 2 as the buttons take it: its "Set Visible" applied
// to the control. The order for the caller's other flags, or null for any
// other kind.
const CGGUIButtonChanelData* ApplyButtonVisibleOrder(CGUIControl3& control, CGChanelData* chanel);

// ---------------------------------------------------------------- geometry

// Adds a geometry's bounds through m to a union (nothing for null).
void UniteGeometryBounds(CGRect& sum, bool& any, const CGExpSimpleGeometryR* geometry, const CGMatrix& m);
// The rectangle's corners through m, as their bounding box (depth kept).
CGRect TransformedRect(const CGRect& rc, const CGMatrix& m);
// left <= x <= right and top <= y <= bottom.
bool RectHolds(const CGRect& rc, float x, float y);
// The geometry drawn at an alpha (nothing for null).
void DrawGeometryAt(CQXRenderer* renderer, CGExpSimpleGeometryR* geometry, float alpha);

} // namespace QX20
