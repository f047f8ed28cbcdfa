#pragma once
// Fixtures of the rule-engine and frame tests: objects with a name, a depth
// and a hit rectangle, a client handler that records what it is told, and
// builders of letters, variables and rules.

#include <gtest/gtest.h>

#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "level/user_handler.h"
#include "platform/file_api.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace ruletest {

using namespace QX20;

// A named object with a position, a depth and a hit rectangle.
class TestObject : public CGLevelObject {
public:
    TestObject(const char16_t* name, uint32_t flags, float z = 0.0f)
    {
        m_strName.Assign(name);
        m_nFlags = flags;
        m_nAvailableFlags = 0xFFFFFFFFu;
        m_fZ = z;
    }

    const char16_t* GetName() const override { return m_strName.GetBuffer(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    float GetRealZ() const override { return m_fZ; }
    bool HitTest(float x, float y, float* depth) override
    {
        if (x < m_rcHit.left || x > m_rcHit.right || y < m_rcHit.top || y > m_rcHit.bottom)
            return false;
        if (depth)
            *depth = m_fZ;
        return true;
    }
    int Update(int32_t stamp, float dt) override
    {
        ++m_nUpdates;
        return CGLevelObject::Update(stamp, dt);
    }
    void OnEvent(CGEvent* event) override
    {
        m_Events.push_back(event);
        const CGLevelEvent* e = AsLevelEvent(event);
        m_LOIDs.push_back(e ? e->m_strLOID.c_str() : u"");
        CGLevelObject::OnEvent(event);
    }
    // No fades or pulses: a test sees the flags that were set.
    void OnFlagsChanged(uint32_t, uint32_t) override {}

    CGString m_strName;
    CGVector3 m_vPos;
    float m_fZ = 0.0f;
    CGRect m_rcHit{0.0f, 0.0f, 100.0f, 100.0f, 0.0f};
    int m_nUpdates = 0;
    std::vector<CGEvent*> m_Events;  // not counted: compared by address only
    std::vector<std::u16string> m_LOIDs;  // each event's object name when it arrived
};

inline CRefPtr<TestObject> NewObject(const char16_t* name, uint32_t flags, float z = 0.0f)
{
    return CRefPtr<TestObject>::Adopt(new TestObject(name, flags, z));
}

// Adds a new object to the frame; the frame holds it, the result shares it.
inline CRefPtr<TestObject> AddObject(CGLevelFrame* frame, const char16_t* name, uint32_t flags, float z = 0.0f)
{
    CRefPtr<TestObject> o = NewObject(name, flags, z);
    frame->AddChild(o.Get());
    return o;
}

inline CRefPtr<CGLevelFrame> NewFrame(const char16_t* name)
{
    auto f = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    f->SetName(name);
    return f;
}

inline CRefPtr<CGLevelFrame> AddFrame(CGLevelFrame* parent, const char16_t* name)
{
    CRefPtr<CGLevelFrame> f = NewFrame(name);
    parent->AddFrame(f.Get());
    return f;
}

// A plain variable of the frame (or, with a null frame, of the level).
inline CGBasicLogicVariable* AddVariable(CGLevelFrame* frame, const char16_t* name, bool value)
{
    auto v = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    v->SetName(name);
    v->SetValue(value);
    frame->AddVariable(v.Get());
    return v.Get();
}

inline bool VariableValue(CGLevelFrame* frame, const char16_t* name)
{
    auto v = CRefPtr<CGBasicLogicVariable>::Adopt(frame->FindVariable(name));
    EXPECT_TRUE(v) << "no variable";
    return v && v->GetValue();
}

inline CGLetter* Simple(const char16_t* name, bool negated = false)
{
    auto* l = new CGSimpleLetter();
    l->SetName(name);
    l->SetNegated(negated);
    return l;
}

inline CGLetter* Set(const char16_t* name, std::initializer_list<const char16_t*> names, bool negated = false)
{
    auto* l = new CGSetLetter();
    l->SetName(name);
    l->SetNegated(negated);
    for (const char16_t* n : names)
        l->GetSet().Insert(n);
    return l;
}

// A rule of the frame with its letters; the frame owns it.
inline CGLogicPredicate* AddRule(CGLevelFrame* frame, const char16_t* name, std::initializer_list<CGLetter*> left,
                                 std::initializer_list<CGLetter*> right, int32_t flags = EGPF_Enable)
{
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(name);
    rule->m_nPredicateFlags = flags;
    for (CGLetter* l : left)
        rule->AddLeft(l);
    for (CGLetter* r : right)
        rule->AddRight(r);
    frame->AddPredicate(rule);
    return rule;
}

// A command-string event addressed to the client handler.
inline CRefPtr<CGLevelEvent> UserEvent(const char16_t* name)
{
    auto e = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdStringEvent));
    e->m_strEventName.Assign(name);
    e->m_nFrameAddr = EGEFA_ToUserHandler;
    return e;
}

// Records what the engine tells the client; marks every event processed.
class FakeUserHandler : public IUserHandler {
public:
    void HandleEvent(CGEvent* event) override
    {
        const CGLevelEvent* e = AsLevelEvent(event);
        m_Events.push_back(e ? e->m_strEventName.c_str() : u"?");
        event->SetProcessed(true);
    }
    void OnHintInsideObject(CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t, float, float, uint32_t) override {}
    void OnPredicateExecuted(CGLogicPredicate* rule) override { m_Rules.push_back(rule->GetName()); }

    std::vector<std::u16string> m_Rules;
    std::vector<std::u16string> m_Events;
};

// The log lines written while it lives, by file; the log goes to a temporary folder.
class LogCapture {
public:
    LogCapture()
    {
        s_pCurrent = this;
        SetLogLineObserver(&Observe);
    }
    ~LogCapture()
    {
        SetLogLineObserver(nullptr);
        s_pCurrent = nullptr;
    }
    std::vector<std::u16string> Lines(const char16_t* file) const
    {
        std::vector<std::u16string> out;
        for (const auto& [name, line] : m_Lines)
            if (name == file)
                out.push_back(line);
        return out;
    }
    std::vector<std::pair<std::u16string, std::u16string>> m_Lines;

private:
    static void Observe(const char16_t* name, const char16_t* line)
    {
        if (s_pCurrent)
            s_pCurrent->m_Lines.emplace_back(name ? name : u"", line ? line : u"");
    }
    static inline LogCapture* s_pCurrent = nullptr;
};

// The log goes to a temporary folder while a test runs.
class LogInTempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedFolder = qxplat::GetCurrentDirectory();
        SetLogFolder(qxtest::Wide(m_dir.Path()).c_str());
    }
    void TearDown() override
    {
        ShutdownLog();
        qxtest::RestoreFileLayer(m_savedFolder);
    }

    qxtest::TempDir m_dir;
    std::u16string m_savedFolder;
};

// A level with a root (inventory) frame, a scene under it and a close-up
// under the scene, a templates frame, a rule engine and a client handler.
class RuleLevel : public LogInTempDir {
protected:
    void SetUp() override
    {
        LogInTempDir::SetUp();
        m_level = CRefPtr<CGLevel>::Adopt(new CGLevel());
        m_root = NewFrame(u"Root");
        m_scene = AddFrame(m_root.Get(), u"Scene");
        m_closeUp = AddFrame(m_scene.Get(), u"CloseUp");
        m_templates = NewFrame(u"Templates");
        m_level->SetRootFrame(m_root.Get());
        m_level->SetTemplatesFrame(m_templates.Get());
        ASSERT_TRUE(m_level->InitLogic());
        m_vm = CRefPtr<CGLogicVM>::Adopt(m_level->GetLogicVM());
        m_level->SetUserHandler(&m_handler);
    }
    void TearDown() override
    {
        m_vm.Reset();
        m_level->CleanUp(nullptr);
        // Gone before the log closes: a level cleans up again as it goes.
        m_level.Reset();
        LogInTempDir::TearDown();
    }
    void Activate(CGLevelFrame* frame) { m_level->SetActiveFrame(frame); }
    bool Tick() { return m_vm->OnTimeUpdate(++m_nStamp, 0.01f); }

    FakeUserHandler m_handler;
    CRefPtr<CGLevel> m_level;
    CRefPtr<CGLevelFrame> m_root, m_scene, m_closeUp, m_templates;
    CRefPtr<CGLogicVM> m_vm;
    int32_t m_nStamp = 0;
};

} // namespace ruletest
