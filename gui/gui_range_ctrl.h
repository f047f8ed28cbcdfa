#pragma once
// The slider: a horizontal track whose value (0 at its left edge, 1 at its
// right) follows presses and drags of the left button and is posted with each
// change and on the release, the float's bits as the message flags. Drawn from
// a normal and an over look, a thumb moved along the track and a label.

#include <cstdint>

#include "core/math.h"
#include "gui/gui_labelled.h"
#include "gui/gui_press_control.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGUIRangeCtrl3 : public CGUIControlClone<CGUIRangeCtrl3, CGUILabelled3<CGUIPressControl3>> {
public:
    static constexpr int32_t kRecordVersion = 1;
    // The track's outline drawn for the editor.
    static constexpr uint32_t kSliderRectColor = 0xFFFF8040u;

    CGUIRangeCtrl3();
    ~CGUIRangeCtrl3() override;

    int GetClassID() const override { return 0x70B; }

    void Clear() override;
    bool Serialize(CGRecord& r) override;
    // The label's; always false.
    bool SetText(const char16_t* text) override;
    bool Draw(CQXRenderer* renderer) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    // The value of a point of the parent's space, taken in the slider's own
    // space so a moved, scaled or turned slider maps its own track; 0..1, and
    // 0 or 1 for a track without width.
    float ValueAt(float x, float y) const;
    float GetValue() const { return m_fValue; }
    void SetValue(float value) { m_fValue = value; }

    // Held with references; null drops each.
    void SetGeometries(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over, CGExpSimpleGeometryR* thumb);

    CGRect m_rcSliderArea;
    bool m_blShowSliderRect = false;

    QX_DECLARE_EDIT_PARAMS();

protected:
    CGUILooks Looks() const override;
    // A press sets the value and posts it, a release posts it again, a drag
    // with the left button held is a press at each move.
    int OnPointerHit(EGUIPointer event, float x, float y, uint32_t keys, int result) override;

private:
    void PostValue(int32_t msgID);

    float m_fValue = 0.0f;
    CGExpSimpleGeometryR* m_pSliderGeometry = nullptr;  // counted
    CGExpSimpleGeometryR* m_pNormalGeometry = nullptr;  // counted
    CGExpSimpleGeometryR* m_pOverGeometry = nullptr;    // counted
};

} // namespace QX20
