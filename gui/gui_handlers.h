#pragma once
// A handler is the game code's partner of a control: messages that climb to
// it, per-frame updates, re-localisation, device events, drawing after the
// control and the end of fades. The window handler attaches to a window the
// manager opens, starts its fades and zooms at fixed speeds, closes it
// through the manager and ends the owner's modal loop when a closing fade
// has finished. The handler holds the control; the control's link back is
// not counted.

#include <cstdint>

#include "render/render_callback.h"

namespace QX20 {

class CGUIControl3;
class CGUIWnd3;
class CQXRenderer;
struct CGUIMsg3;

class CGUICtrlHandler3 {
public:
    CGUICtrlHandler3() = default;
    virtual ~CGUICtrlHandler3();
    CGUICtrlHandler3(const CGUICtrlHandler3&) = delete;
    CGUICtrlHandler3& operator=(const CGUICtrlHandler3&) = delete;

    virtual bool Close();
    // Detaches first; false for null; else the control's handler becomes this one.
    virtual bool Attach(CGUIControl3* control);
    virtual void Detach();
    // Through the attached control; false without one.
    virtual bool PostMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                             int32_t flags);
    // 1 when handled: the delivery ends.
    virtual int OnGUIMessage(const CGUIMsg3&) { return 0; }
    virtual int OnUpdate(float) { return 0; }
    virtual void OnRelocalise() {}
    virtual void OnRestoreResources(CQXRenderer*, EDXResourceType) {}
    virtual void OnReleaseResources(CQXRenderer*, EDXResourceType) {}
    // Never called by the framework.
    virtual void OnUserNotify(int32_t) {}
    virtual void OnAfterDraw(CQXRenderer*) {}
    // 0 fade in, 1 fade out, 2 zoom in, 3 zoom out finished.
    virtual void OnFadeDone(int32_t) {}

    // Without a new reference.
    CGUIControl3* PeekControl() const { return m_pControl; }

protected:
    CGUIControl3* m_pControl = nullptr;  // counted
};

class CGUIWndHandler3 : public CGUICtrlHandler3 {
public:
    static constexpr float kFadeInSpeed = 0.8f;
    static constexpr float kFadeOutSpeed = 2.5f;
    static constexpr float kZoomSpeed = 4.0f;

    CGUIWndHandler3() = default;
    ~CGUIWndHandler3() override;

    // Detaches and closes the window at its manager; the close result, false
    // without a window or a manager.
    bool Close() override;
    // Windows only.
    bool Attach(CGUIControl3* control) override;
    void OnFadeDone(int32_t kind) override;

    void FadeIn();
    void FadeOut(bool close);
    void ZoomIn();
    void ZoomOut(bool close);
    // The attached window with a new reference, or null.
    CGUIWnd3* GetWnd() const;

    int32_t m_blCloseAfterFade = 0;
    int32_t m_nModalLoop = 0;
};

} // namespace QX20
