#pragma once
// Helpers of the control tests: a window in code holding the controls under
// test with a recording handler, quads for looks, and the bytes of the
// message lists and channels that control records carry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "gui_support.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "support/damaged_input.h"
#include "support/white_quad.h"

namespace guitest {

// The white quad of the support folder; a renderer that was never started
// stands in when none is given.
inline CRefPtr<CGExpSimpleGeometryR> Quad(float l, float t, float r, float b, CQXRenderer* renderer = nullptr)
{
    CRefPtr<CQXRenderer> bare;
    if (!renderer) {
        bare = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
        renderer = bare.Get();
    }
    return qxtest::WhiteQuad(renderer, l, t, r, b);
}

// A window made in code (id "w.wnd", covering whatever its children cover)
// whose handler records every message that climbs to it.
class ControlWindow {
public:
    ControlWindow() : m_wnd(CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3()))
    {
        m_wnd->SetID(u"w.wnd");
        EXPECT_TRUE(m_handler.Attach(m_wnd.Get()));
    }
    ~ControlWindow()
    {
        m_handler.Detach();
        m_wnd->Clear();
    }
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    // The window holds the control; the pointer stays good for the test.
    template <class T>
    T* Add(CRefPtr<T> control)
    {
        EXPECT_TRUE(m_wnd->AddChild(control.Get()));
        return control.Get();
    }
    CGUIWnd3* Wnd() const { return m_wnd.Get(); }
    CRecordingHandler& Handler() { return m_handler; }
    std::vector<CGUIMsg3>& Messages() { return m_handler.m_messages; }
    // The messages of one id that reached the handler.
    size_t Count(int32_t msgID) const
    {
        size_t n = 0;
        for (const CGUIMsg3& m : m_handler.m_messages)
            n += m.m_nMsgID == msgID;
        return n;
    }

    // The mouse as the manager hands it to a window (key flag 1: left button held).
    void Move(float x, float y, uint32_t keys = 0) { m_wnd->OnMouseMove(x, y, keys); }
    void Down(float x, float y) { m_wnd->OnLButtonDown(x, y, 1); }
    void Up(float x, float y) { m_wnd->OnLButtonUp(x, y, 0); }
    void Click(float x, float y)
    {
        Down(x, y);
        Up(x, y);
    }

private:
    CRefPtr<CGUIWnd3> m_wnd;
    CRecordingHandler m_handler;
};

// A class lent to the tests for a test's life (the previous one restored).
class LentClass {
public:
    LentClass(int32_t id, PFNCreateGUIControl create) : m_id(id), m_old(RegisterGUIControlClass(id, create)) {}
    ~LentClass() { RegisterGUIControlClass(m_id, m_old); }
    LentClass(const LentClass&) = delete;
    LentClass& operator=(const LentClass&) = delete;

private:
    int32_t m_id;
    PFNCreateGUIControl m_old;
};

// ---------------------------------------------------------------- bytes

// One message record: ids, flags, control id, user command.
inline std::string Msg(int32_t msgID, int32_t sysCmd, int32_t flags, const std::u16string& ctrl,
                       const std::u16string& user)
{
    return I32(msgID) + I32(sysCmd) + I32(flags) + Str(ctrl) + Str(user);
}

// A present message list: presence 1, version 1, count, the messages.
inline std::string MsgList(const std::vector<std::string>& messages = {})
{
    std::string s = I32(1) + I32(1) + I32(static_cast<int64_t>(messages.size()));
    for (const std::string& m : messages)
        s += m;
    return s;
}

// A whole command-string channel record, kind first (sent to the system).
inline std::string CmdStringChanel(const std::u16string& cmd, const std::u16string& cmd2)
{
    return I32(3) + I32(1) + I32(1) + I32(0) + Str(u"") + Str(u"") + I32(1) + Str(cmd) + Str(cmd2);
}

// One whole control read from bytes as a window file reads it: with a
// renderer (one never started, so looks keep their faces without a device).
inline ControlTree ReadControlWithRenderer(const std::string& bytes, bool wholeRead = true,
                                           CQXRenderer* renderer = nullptr)
{
    CRefPtr<CQXRenderer> bare;
    if (!renderer) {
        bare = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
        renderer = bare.Get();
    }
    CGMemBuffer buf;
    buf.Reserve(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        buf.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CGRecordContext context;
    context.pRenderer = renderer;
    CGRecord r(buf, CGRecord::Mode::Read, context);
    ControlTree c(LoadChild(nullptr, r));
    if (wholeRead && c && r.BytesLeft() != 0)
        ADD_FAILURE() << r.BytesLeft() << " bytes left unread";
    return c;
}

// Every damaged copy of a valid control record reads as nothing or as a
// control, and leaks nothing (cuts and counts spread over the record: the
// readers' checks are the same at every field).
inline void SweepDamaged(const std::string& valid)
{
    qxtest::DamageLimits limits;
    limits.maxCuts = 96;
    limits.denseInts = 0;
    limits.intPositions = 48;
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    for (const auto& v : qxtest::Damaged(valid, limits)) {
        SCOPED_TRACE(v.what);
        ReadControlWithRenderer(v.bytes, false, renderer.Get());
    }
}

} // namespace guitest
