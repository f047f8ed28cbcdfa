#pragma once
// Fixtures of the video, path and appear-effect tests: a level with a rule
// engine whose client handler keeps a trace of the events it is told (name,
// object id, and a note taken by the test at that moment), and the writers'
// bytes of an object next to the bytes of its base record.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "level/rule_support.h"
#include "objects/scene_objects.h"
#include "platform/startup.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "render/renderer_fixture.h"
#include "objects/object_bytes.h"
#include "support/core_records.h"

namespace motiontest {

using namespace QX20;

// The client handler's trace: each event's name and object id as it arrived.
class TraceHandler : public ruletest::FakeUserHandler {
public:
    void HandleEvent(CGEvent* event) override
    {
        const CGLevelEvent* e = AsLevelEvent(event);
        m_LOIDs.push_back(e ? e->m_strLOID.c_str() : u"?");
        m_Notes.push_back(note ? note() : std::string());
        FakeUserHandler::HandleEvent(event);
    }
    std::function<std::string()> note;
    std::vector<std::u16string> m_LOIDs;
    std::vector<std::string> m_Notes;
};

// A level with a root, a scene, a templates frame, an engine and the trace handler.
class MotionLevel : public ruletest::RuleLevel {
protected:
    void SetUp() override
    {
        RegisterEventKinds();
        RegisterSceneObjects();
        RuleLevel::SetUp();
        m_level->SetUserHandler(&m_trace);
    }

    TraceHandler m_trace;
};

// A command-string event for the client handler with a name and an object id.
inline CRefPtr<CGLevelEvent> TracedEvent(const char16_t* name, const char16_t* loid = u"", bool loidVariable = false)
{
    CRefPtr<CGLevelEvent> e = ruletest::UserEvent(name);
    e->m_strLOID.Assign(loid);
    e->m_blLOIDVariable = loidVariable;
    return e;
}

using objtest::ObjectBytes;
using objtest::WrittenBase;

// A whole object (type id first) through the factory, loaded at once, with the
// devices given.
inline CRefPtr<CGLevelObject> LoadObject(const qxtest::TempDir& dir, const std::string& bytes,
                                         CQXRenderer* renderer = nullptr, int64_t* left = nullptr)
{
    return objtest::ReadObjectWith(dir, bytes, {.pRenderer = renderer, .blLoadNow = true}, left);
}

// A renderer on a headless window, for objects that make device textures.
class RendererWindow {
public:
    RendererWindow()
    {
        if (!qxplat::InitPlatform())
            return;
        qxplat::WNDCLASS wc;
        wc.lpfnWndProc = &qxplat::DefWindowProc;
        wc.lpszClassName = u"QX_MOTION_TEST";
        qxplat::RegisterClass(&wc);
        m_hwnd = qxplat::CreateWindow(wc.lpszClassName, u"Motion", qxplat::WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr);
        if (m_hwnd)
            m_r = QXRender_CreateQXRenderer(&m_host, nullptr, m_hwnd);
    }
    ~RendererWindow()
    {
        if (m_r)
            m_r->Release();
        if (m_hwnd)
            qxplat::DestroyWindow(m_hwnd);
        qxplat::ShutdownPlatform();
    }
    RendererWindow(const RendererWindow&) = delete;
    RendererWindow& operator=(const RendererWindow&) = delete;

    CQXRenderer* Get() const { return m_r; }

private:
    rendertest::RecordingHost m_host;
    HWND m_hwnd = nullptr;
    CQXRenderer* m_r = nullptr;
};

} // namespace motiontest
