#pragma once
// Fixtures of the scene-control tests: a level whose client handler records
// the names of the events that reach it, events that go there, quads to hit,
// and a control's record bytes after its base part.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "level/rule_support.h"
#include "level/event_bytes.h"
#include "objects/scene_objects.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "objects/object_bytes.h"
#include "support/white_quad.h"

namespace controlstest {

using namespace QX20;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

using Names = std::vector<std::u16string>;

// A command-string event named after its text, addressed to the client
// handler, so the handler's list shows which events were sent.
inline CGLevelEvent* Told(const char16_t* name)
{
    auto* e = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
    e->m_strEventName.Assign(name);
    e->m_strCmdID.Assign(name);
    e->m_nFrameAddr = EGEFA_ToUserHandler;
    return e;
}

inline void AddTold(CGEventList& list, const char16_t* name) { list.Adopt(Told(name)); }

// A command string addressed nowhere in particular, for OnEvent.
inline CRefPtr<CGCmdStringEvent> Command(const char16_t* text)
{
    auto e = CRefPtr<CGCmdStringEvent>::Adopt(static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent)));
    if (text)
        e->m_strCmdID.Assign(text);
    return e;
}

inline CRefPtr<CGCmdEvent> SysCommand(int32_t code)
{
    auto e = CRefPtr<CGCmdEvent>::Adopt(static_cast<CGCmdEvent*>(CreateLevelEvent(EGLEID_CmdEvent)));
    e->m_nCmdID = code;
    return e;
}

// The white quad of the support folder.
inline CRefPtr<CGExpSimpleGeometryR> Quad(CQXRenderer* renderer, float l, float t, float r, float b)
{
    return qxtest::WhiteQuad(renderer, l, t, r, b);
}

// A level with a scene frame (see ruletest::RuleLevel); controls are added to
// the scene, and the handler's list holds what they sent.
class ControlsLevel : public ruletest::RuleLevel {
protected:
    void SetUp() override
    {
        RegisterEventKinds();
        RegisterSceneObjects();
        RuleLevel::SetUp();
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    }
    void TearDown() override
    {
        m_renderer.Reset();
        RuleLevel::TearDown();
    }
    template <class T>
    CRefPtr<T> Place(T* object)
    {
        auto held = CRefPtr<T>::Adopt(object);
        m_scene->AddChild(held.Get());
        return held;
    }
    // What reached the handler since the last call.
    Names Sent()
    {
        Names out = m_handler.m_Events;
        m_handler.m_Events.clear();
        return out;
    }

    CRefPtr<CQXRenderer> m_renderer;
};

// The base part that a fresh control of the type writes, by the base writer,
// so a golden record states only the control's own part by hand.
inline std::string BasePart(const qxtest::TempDir& dir, int32_t typeId, uint32_t flags, uint32_t available)
{
    return objtest::WrittenBase(dir, typeId, flags, available);
}

inline std::string Bytes(const qxtest::TempDir& dir, const CGLevelObject& o) { return objtest::ObjectBytes(dir, o); }

// A whole object through the factory; *left receives the bytes not used.
inline CRefPtr<CGLevelObject> ReadObject(const qxtest::TempDir& dir, const std::string& bytes,
                                         CQXRenderer* renderer = nullptr, int64_t* left = nullptr)
{
    return objtest::ReadObjectWith(dir, bytes, {.pRenderer = renderer}, left);
}

// A command-string event record with presence word, as object event lists hold it.
inline std::string ToldRecord(const std::u16string& name)
{
    return I32(1) + leveltest::Common(EGLEID_CmdStringEvent, EGEFA_ToUserHandler, EGEHT_ToLOID, name) + I32(2) +
           Str(name) + Str(u"");
}

} // namespace controlstest
