#pragma once
// Small controls and handlers of the GUI tests: a plain control with only the
// common record, a coloured panel that hit-tests and draws its rectangle, a
// tooltip balloon stand-in, a handler that records what reaches it, and the
// hand-written bytes of the common, container and window records.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_container.h"
#include "gui/gui_control.h"
#include "gui/gui_handlers.h"
#include "gui/gui_manager.h"
#include "gui/gui_register.h"
#include "hud/hud_register.h"
#include "gui/gui_wnd.h"
#include "level/event_bytes.h"
#include "render/renderer.h"

namespace guitest {

using namespace QX20;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;

// Class ids the tests lend to their own controls (restored afterwards).
inline constexpr int32_t kPlainClassID = GUICLSID_Static;
inline constexpr int32_t kPanelClassID = GUICLSID_Rect;

// The common record only.
class CPlainControl : public CGUIControl3 {
public:
    CPlainControl()
    {
        m_nCLSID = kPlainClassID;
        m_strID.Assign(u"plain_");
    }
    ~CPlainControl() override { CPlainControl::Clear(); }
    int GetClassID() const override { return 0x702; }
    CGUIControl3* CloneControl() const override
    {
        auto* c = new CPlainControl();
        c->CopyFrom(this);
        return c;
    }
};

// A rectangle in its own space, drawn in its colour times the world alpha,
// hit at its own depth; records the mouse calls it gets.
class CPanel : public CGUIControl3 {
public:
    CPanel()
    {
        m_nCLSID = kPanelClassID;
        m_strID.Assign(u"panel_");
        m_nGUICtrlFlags = kGUICtrl_Visible | kGUICtrl_WantUI | kGUICtrl_WantTU;
    }
    ~CPanel() override { CPanel::Clear(); }
    int GetClassID() const override { return 0x705; }

    bool Serialize(CGRecord& r) override
    {
        if (!CGUIControl3::Serialize(r))
            return false;
        r.Float(m_rc.left);
        r.Float(m_rc.top);
        r.Float(m_rc.right);
        r.Float(m_rc.bottom);
        r.UInt32(m_dwColor);
        return r.Ok();
    }
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override
    {
        if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
            return false;
        if (!ToLocalPoint(x, y) || x < m_rc.left || x > m_rc.right || y < m_rc.top || y > m_rc.bottom)
            return false;
        if (depth)
            *depth = GetZ();
        return true;
    }
    bool GetRect(CGRect& out) const override
    {
        CGMatrix local;
        GetLocalTransform(local);
        out = m_rc;
        out.Transform(local);
        return true;
    }
    bool Draw(CQXRenderer* renderer) override
    {
        if (!renderer)
            return false;
        CGMatrix local;
        GetLocalTransform(local);
        renderer->PushTransform();
        renderer->MultWorldTransform(local);
        renderer->ApplyTransforms();
        renderer->DrawTexturedRect(nullptr, m_rc, ScaleColorAlpha(m_dwColor, GetWorldAlpha()),
                                   CGRect{0, 0, 1, 1, 0});
        renderer->PopTransform();
        ++m_nDraws;
        return true;
    }
    CGUIControl3* CloneControl() const override
    {
        auto* c = new CPanel();
        c->CopyFrom(this);
        c->m_rc = m_rc;
        c->m_dwColor = m_dwColor;
        return c;
    }
    int OnLButtonDown(float x, float y, uint32_t k) override { return Note("down", CGUIControl3::OnLButtonDown(x, y, k)); }
    int OnLButtonUp(float x, float y, uint32_t k) override { return Note("up", CGUIControl3::OnLButtonUp(x, y, k)); }
    int OnMouseMove(float x, float y, uint32_t k) override { return Note("move", CGUIControl3::OnMouseMove(x, y, k)); }
    void OnMouseLeave(uint32_t k) override
    {
        Note("leave", 0);
        CGUIControl3::OnMouseLeave(k);
    }
    bool CanTakeFocus() const override { return m_blFocusable; }
    void SetFocus() override { Note("focus", 0); }
    void KillFocus() override { Note("unfocus", 0); }
    bool SetText(const char16_t* text) override
    {
        m_strText.Assign(text);
        return true;
    }
    const char16_t* GetText() const override { return m_strText.c_str(); }

    int Note(const std::string& what, int answer)
    {
        m_calls.push_back(what);
        if (s_journal)
            s_journal->push_back(std::string(m_strIDNarrow()) + " " + what);
        return answer;
    }
    std::string m_strIDNarrow() const
    {
        std::string s;
        for (const char16_t* p = m_strID.c_str(); *p; ++p)
            s.push_back(static_cast<char>(*p));
        return s;
    }

    CGRect m_rc{0, 0, 100, 100, 0};
    uint32_t m_dwColor = 0xFFFF0000u;
    bool m_blFocusable = false;
    CGString m_strText;
    int m_nDraws = 0;
    std::vector<std::string> m_calls;
    // When set, every panel's calls in order, as "id call".
    static inline std::vector<std::string>* s_journal = nullptr;
};

// What the HUD's balloon will be to the framework: a control of class 16
// with a position and a screen fit.
class CTestBalloon : public CPanel, public IGUIToolTipBalloon {
public:
    CTestBalloon()
    {
        m_nCLSID = GUICLSID_BalonMsg;
        m_strID.Assign(u"balon_");
    }
    void SetBalloonPosition(const CGVector3& p) override { m_vPos = p; }
    void FitToScreen() override { ++m_nFits; }
    bool CopyFrom(const CGUIControl3* other) override
    {
        return CGUIControl3::CopyFrom(other);
    }
    int m_nFits = 0;
};

// Lends class ids to the tests' controls for a test's life, with the GUI's
// own classes registered as the program does.
class ClassLoan {
public:
    ClassLoan()
    {
        RegisterGUIControls();
        RegisterHUDControls();
        m_oldPlain = RegisterGUIControlClass(kPlainClassID, [] { return static_cast<CGUIControl3*>(new CPlainControl()); });
        m_oldPanel = RegisterGUIControlClass(kPanelClassID, [] { return static_cast<CGUIControl3*>(new CPanel()); });
    }
    ~ClassLoan()
    {
        RegisterGUIControlClass(kPlainClassID, m_oldPlain);
        RegisterGUIControlClass(kPanelClassID, m_oldPanel);
        if (m_blBalloon)
            RegisterGUIControlClass(GUICLSID_BalonMsg, m_oldBalloon);
    }
    void LendBalloon()
    {
        m_blBalloon = true;
        m_oldBalloon =
            RegisterGUIControlClass(GUICLSID_BalonMsg, [] { return static_cast<CGUIControl3*>(new CTestBalloon()); });
    }

private:
    PFNCreateGUIControl m_oldPlain = nullptr;
    PFNCreateGUIControl m_oldPanel = nullptr;
    PFNCreateGUIControl m_oldBalloon = nullptr;
    bool m_blBalloon = false;
};

// A window handler that records the messages, updates and fades reaching it.
class CRecordingHandler : public CGUIWndHandler3 {
public:
    int OnGUIMessage(const CGUIMsg3& msg) override
    {
        CGUIMsg3 copy;
        msg.CopyTo(copy);
        m_messages.push_back(copy);
        if (onMessage)
            return onMessage(msg);
        return m_nAnswer;
    }
    int OnUpdate(float) override
    {
        ++m_nUpdates;
        if (onUpdate)
            onUpdate();
        return 0;
    }
    void OnFadeDone(int32_t kind) override
    {
        m_fades.push_back(kind);
        CGUIWndHandler3::OnFadeDone(kind);
    }
    void OnRelocalise() override { ++m_nRelocalised; }

    std::vector<CGUIMsg3> m_messages;
    std::vector<int32_t> m_fades;
    int m_nAnswer = 0;
    int m_nUpdates = 0;
    int m_nRelocalised = 0;
    std::function<int(const CGUIMsg3&)> onMessage;
    std::function<void()> onUpdate;
};

// ---------------------------------------------------------------- bytes

inline std::string Vec(float x, float y, float z) { return F32(x) + F32(y) + F32(z); }

// The common record, version 4, as a control with these fields writes it
// (no queue, no balloon, tooltip defaults).
inline std::string CommonRecord(const std::u16string& id, int32_t guiFlags, CGVector3 pos, int32_t classID,
                                int32_t stateFlags = 0)
{
    return I32(classID) + I32(4) + Str(id) + Str(u"") + I32(stateFlags) + I32(guiFlags) + I32(0) +
           Vec(pos.x, pos.y, pos.z) + Vec(1, 1, 1) + F32(0) + F32(1) +  // angle, alpha
           I32(0) + F32(1) + F32(1) + F32(1) + I32(0) +                 // fade kind, value, speeds, saved flags
           I32(0) +                                                      // no queue
           F32(1) + F32(1) + F32(1) +                                    // zoom, zoom speeds
           Byte(0) + F32(0.75f) + F32(0.75f) + F32(0) + F32(32) + Byte(0) + I32(0);  // tooltip, no balloon
}

// A whole window file: the window's common record, its container part with
// these child records, and its window part without a palette.
inline std::string WindowFile(const std::u16string& id, int32_t wndFlags, const std::vector<std::string>& children,
                              CGVector3 pos = {})
{
    std::string s = CommonRecord(id, kGUICtrl_Visible | kGUICtrl_WantTU | kGUICtrl_WantUI, pos, GUICLSID_Wnd) +
                    I32(1) + I32(static_cast<int64_t>(children.size()));
    for (const std::string& c : children)
        s += c;
    return s + I32(2) + I32(wndFlags) + I32(0);
}

// A panel record: the common record, then its rectangle and colour.
inline std::string PanelRecord(const std::u16string& id, CGRect rc, uint32_t color, float z = 0,
                               int32_t guiFlags = kGUICtrl_Visible | kGUICtrl_WantUI | kGUICtrl_WantTU)
{
    return CommonRecord(id, guiFlags, {0, 0, z}, kPanelClassID) + F32(rc.left) + F32(rc.top) + F32(rc.right) +
           F32(rc.bottom) + I32(static_cast<int32_t>(color));
}

// The bytes a control writes through its Serialize.
inline std::string Written(CGUIControl3& c)
{
    CGMemBuffer buf;
    buf.Reserve(64);  // a buffer grows only once it has a block
    CGRecord r(buf, CGRecord::Mode::Write);
    EXPECT_TRUE(c.Serialize(r) && r.Ok());
    return std::string(reinterpret_cast<const char*>(buf.GetData()), buf.GetSize());
}

// A control tree the test holds: children link back to their parents, so
// the tree is cleared before the test's reference goes, as the manager does.
class ControlTree {
public:
    ControlTree() = default;
    explicit ControlTree(CGUIControl3* adopted) : m_p(CRefPtr<CGUIControl3>::Adopt(adopted)) {}
    ControlTree(ControlTree&&) = default;
    ControlTree& operator=(ControlTree&&) = default;
    ~ControlTree()
    {
        if (m_p)
            m_p->Clear();
    }
    explicit operator bool() const { return static_cast<bool>(m_p); }
    CGUIControl3* operator->() const { return m_p.Get(); }
    CGUIControl3* Get() const { return m_p.Get(); }

private:
    CRefPtr<CGUIControl3> m_p;
};

// One whole control read from bytes (class id first), as a container reads
// its children; empty when it cannot be read.
inline ControlTree ReadControl(const std::string& bytes, int64_t* left = nullptr)
{
    CGMemBuffer buf;
    buf.Reserve(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        buf.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CGRecord r(buf, CGRecord::Mode::Read);
    ControlTree c(LoadChild(nullptr, r));
    if (left)
        *left = r.BytesLeft();
    return c;
}

} // namespace guitest
