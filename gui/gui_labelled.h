#pragma once
// The label of the controls that carry one (the push button, the check box,
// the slider, the recharging button): a static text held as a child, made
// and dropped on demand, that answers the control's text, is relocalised
// before the control and goes with the control's Clear; device events reach
// it and then the looks the class names. Each class keeps the
// label's slot in its own record and draws it where its looks want it.

#include "gui/gui_control.h"
#include "gui/gui_control_parts.h"

namespace QX20 {

template <class Base>
class CGUILabelled3 : public Base {
public:
    // Drops the label (it links back to this control), then the base's Clear.
    void Clear() override
    {
        DropLabel(m_pStaticText);
        Base::Clear();
    }
    // The label's; false and null without one.
    bool SetText(const char16_t* text) override { return m_pStaticText && m_pStaticText->SetText(text); }
    const char16_t* GetText() const override { return m_pStaticText ? m_pStaticText->GetText() : nullptr; }
    // The label's text follows the language first, then the control's handler hears of it.
    void Relocalise() override
    {
        if (m_pStaticText)
            m_pStaticText->Relocalise();
        Base::Relocalise();
    }

    // The label's device events, then the looks'; the control's own come
    // after on creation and first on release.
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override
    {
        CreateLabelAndLooks(m_pStaticText, Looks(), renderer, kind);
        Base::OnCreateResources(renderer, kind);
    }
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override
    {
        Base::OnReleaseResources(renderer, kind);
        ReleaseLabelAndLooks(m_pStaticText, Looks(), renderer, kind);
    }

    CGUIControl3* PeekLabel() const { return m_pStaticText; }
    // Makes an empty label when there is none; off drops it.
    bool EnableLabel(bool on) { return QX20::EnableLabel(this, m_pStaticText, on); }

protected:
    // The looks the device events reach after the label, in order.
    virtual CGUILooks Looks() const { return {}; }

    CGUIControl3* m_pStaticText = nullptr;  // counted; its parent is this control
};

} // namespace QX20
