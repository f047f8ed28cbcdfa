// The slider: record, the value from the cursor, its messages and drawing.

#include "gui/gui_range_ctrl.h"

#include <bit>
#include <cmath>
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_parts.h"
#include "gui/gui_messages.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

// A horizontal slider whose value runs from 0 to 1 across m_rcSliderArea. Pointer events arrive in
// OnPointerHit, which maps the point with ValueAt, stores it in m_fValue and posts it through
// PostValue. Draw then slides the thumb geometry along the track by that value. The three looks
// are counted references that construction, Clear and copying change only through SetGeometries,
// and the caption is the inherited m_pStaticText.
constinit const CEditParamDesc CGUIRangeCtrl3::s_arrEditParams[] = {
    EditParamGroup(u"Range properties"),
    EditParam<&CGUIRangeCtrl3::m_rcSliderArea>(u"m_rcSliderArea", u"Slider Area"),
    EditParam<&CGUIRangeCtrl3::m_blShowSliderRect>(u"m_blShowSliderRect", u"Show Slider Area"),
    EditParamLabelEnable<CGUIRangeCtrl3>(),
    EditParamLabel<CGUIRangeCtrl3>(),
    EditParamObject<&CGUIRangeCtrl3::m_pNormalGeometry>(u"m_pNormalGeometry", u"Normal Geometry",
                                                        kEditFlagsHeldClass),
    EditParamObject<&CGUIRangeCtrl3::m_pOverGeometry>(u"m_pOverGeometry", u"Over Geometry", kEditFlagsHeldClass),
    EditParamObject<&CGUIRangeCtrl3::m_pSliderGeometry>(u"m_pSliderGeometry", u"Slider Geometry",
                                                        kEditFlagsHeldClass),
    QX_EDIT_GROUP_END(u"Range properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIRangeCtrl3, &CGUIControl3::s_EditParams);

CGUIRangeCtrl3::CGUIRangeCtrl3()
{
    m_nCLSID = GUICLSID_RangeCtrl;
    m_strID.Assign(u"range_");
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
}

CGUIRangeCtrl3::~CGUIRangeCtrl3() { CGUIRangeCtrl3::Clear(); }

void CGUIRangeCtrl3::Clear()
{
    m_fValue = 0.0f;
    // Passing three nulls releases every look; this runs before the labelled base's Clear.
    SetGeometries(nullptr, nullptr, nullptr);
    CGUILabelled3::Clear();
}

bool CGUIRangeCtrl3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    if (!AnyVersionWord(r, kRecordVersion))
        return false;
    RectAsFiveFloats(r, m_rcSliderArea);
    // The record order is thumb, normal, over, which is not SetGeometries' argument order. Each
    // slot is skipped once the record has failed, so a bad record stops at its first error.
    for (CGExpSimpleGeometryR** look : {&m_pSliderGeometry, &m_pNormalGeometry, &m_pOverGeometry})
        if (r.Ok())
            SerializeLookSlot(r, *look);
    if (r.Ok())
        SerializeLabelSlot(r, this, m_pStaticText);
    return r.Ok();
}

// By hand: the looks are shared, the label cloned, and the value is not recorded.
bool CGUIRangeCtrl3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* slider = dynamic_cast<const CGUIRangeCtrl3*>(other);
    if (!slider)
        return true;
    m_rcSliderArea = slider->m_rcSliderArea;
    m_fValue = slider->m_fValue;
    CloneLabel(this, m_pStaticText, slider->m_pStaticText);
    SetGeometries(slider->m_pNormalGeometry, slider->m_pOverGeometry, slider->m_pSliderGeometry);
    return true;
}

void CGUIRangeCtrl3::SetGeometries(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over,
                                   CGExpSimpleGeometryR* thumb)
{
    AssignRef(m_pNormalGeometry, normal);
    AssignRef(m_pOverGeometry, over);
    AssignRef(m_pSliderGeometry, thumb);
}

bool CGUIRangeCtrl3::SetText(const char16_t* text)
{
    if (m_pStaticText)
        m_pStaticText->SetText(text);
    return false;
}

// ---------------------------------------------------------------- the value

float CGUIRangeCtrl3::ValueAt(float x, float y) const
{
    // Without an inverse (a scale of 0) the point stays as given.
    ToLocalPoint(x, y);
    const float from = x - m_rcSliderArea.left;
    const float width = m_rcSliderArea.right - m_rcSliderArea.left;
    if (width == 0.0f)
        return from > 0.0f ? 1.0f : 0.0f;
    // Example: a track from -100 to 100 and a local x of 50 give 150 / 200 = 0.75. The negated
    // test below also sends a NaN to 0, and points past the right edge clamp to 1.
    const float v = from / width;
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

void CGUIRangeCtrl3::PostValue(int32_t msgID)
{
    const CGString id = m_strID;
    // The float's bits travel unchanged as the flags word: a value of 0.5 goes as 0x3F000000, so
    // the receiver must reinterpret the word as a float.
    PostMessage(id.c_str(), msgID, 0, nullptr, std::bit_cast<int32_t>(m_fValue));
}

int CGUIRangeCtrl3::OnPointerHit(EGUIPointer event, float x, float y, uint32_t keys, int result)
{
    switch (event) {
    case nGUIPointer_Press:
        // The value is set before the base press handling and the message is posted after it, so
        // the posted value is the one for this press.
        m_fValue = ValueAt(x, y);
        result = CGUIPressControl3::OnPointerHit(event, x, y, keys, result);
        PostValue(c_nGUIMsg3_RangeCtrlChangePos);
        return result;
    case nGUIPointer_Release:
        // A release does not change the value; it posts whatever the last press or drag set, with
        // the mouse-up message.
        result = CGUIPressControl3::OnPointerHit(event, x, y, keys, result);
        PostValue(c_nGUIMsg3_RangeCtrlChangePosMouseUp);
        return result;
    default:
        // A move is not consumed unless it drags.
        ShowHover();
        // Bit 0 of keys is taken as the left button held. In that case the move goes through
        // OnLButtonDown; otherwise the incoming result is returned untouched.
        return (keys & 0x1) ? OnLButtonDown(x, y, keys) : result;
    }
}

// ---------------------------------------------------------------- geometry

bool CGUIRangeCtrl3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    return HitLocalRect(m_rcSliderArea, x, y, depth, visibleOnly);
}

bool CGUIRangeCtrl3::GetRect(CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    CGRect sum;
    bool any = false;
    CGRect rc;
    // The bounds unite the label's rect and the normal and over looks in the local transform. With
    // none of them present the result is an empty rect, and the call still returns true.
    if (m_pStaticText && m_pStaticText->GetRect(rc))
        UniteRect(sum, any, rc);
    UniteGeometryBounds(sum, any, m_pNormalGeometry, local);
    UniteGeometryBounds(sum, any, m_pOverGeometry, local);
    out = any ? sum : CGRect{};
    return true;
}

// ---------------------------------------------------------------- device and drawing

CGUILooks CGUIRangeCtrl3::Looks() const { return {m_pSliderGeometry, m_pNormalGeometry, m_pOverGeometry, nullptr}; }

bool CGUIRangeCtrl3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    const float a = GetWorldAlpha();
    // Drawing order is label, then the normal or hovered look chosen from the state flags, then
    // the editor outline, then the thumb, each faded by the world alpha.
    if (m_pStaticText)
        CRefPtr<CGUIControl3>::Share(m_pStaticText)->Draw(renderer);
    DrawGeometryAt(renderer, HoverLook(m_nCtrlStateFlags, m_pNormalGeometry, m_pOverGeometry), a);
    if (m_blShowSliderRect) {
        renderer->ApplyTransforms();
        renderer->DrawRect(m_rcSliderArea, ScaleColorAlpha(kSliderRectColor, a));
    }
    if (m_pSliderGeometry) {
        // The thumb is modelled on the track's centre: moved along it in world units.
        const CGMatrix kept = renderer->GetWorldMatrix();
        CGMatrix moved = kept;
        const CGRect& t = m_rcSliderArea;
        // Example: a track from -100 to 100 with a value of 0.25 shifts the thumb by (-100 + 50) -
        // 0 = -50 along x. The track's z is added to the translation's z.
        moved.m[3][0] += (t.left + (t.right - t.left) * m_fValue) - (t.left + t.right) / 2.0f;
        moved.m[3][2] += t.z;
        renderer->SetWorldTransform(moved);
        DrawGeometryAt(renderer, m_pSliderGeometry, a);
        // The saved world matrix is restored so that drawing after this point is not shifted by
        // the thumb.
        renderer->SetWorldTransform(kept);
    }
    return true;
}

} // namespace QX20
