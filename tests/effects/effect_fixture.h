#pragma once
// A small effect node for tests of the rule engine: it keeps a log of the
// events it is sent, the handlers it is asked to run and the External
// variable changes reported to it, in one sequence, so tests can check order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_event.h"
#include "effects/effect_event_handler.h"
#include "effects/effect_letter.h"
#include "effects/effect_logic_variable.h"
#include "effects/effect_predicate.h"

namespace efftest {

using namespace QX20;

inline std::string Narrow(const char16_t* text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(static_cast<char>(*text));
    return s;
}

class TestEffect : public CGEffect {
public:
    explicit TestEffect(const char16_t* id = u"fx") : CGEffect(kKindBase)
    {
        SetID(id);
        SetExtVarCallback(&OnVariable, this);
    }

    // Every entry: "event <name>", "handler <name>" or "var <name>=<0|1>".
    std::vector<std::string> m_log;
    std::vector<const CGEffectEventContext*> m_contexts;
    // Where this node logs: its own log, or another node's to see one order across nodes.
    std::vector<std::string>* m_pLog = &m_log;
    void LogInto(TestEffect* other) { m_pLog = &other->m_log; }

    std::vector<std::string> Events() const { return Only("event "); }
    std::vector<std::string> Handlers() const { return Only("handler "); }

    bool SendEvent(CGEffectEvent* event, const CGEffectEventContext* context) override
    {
        m_pLog->push_back("event " + Narrow(event->m_strEventName.c_str()));
        m_contexts.push_back(context);
        return true;
    }
    bool ExecHandler(const char16_t* name, const CGEffectEventContext* context) override
    {
        m_pLog->push_back("handler " + Narrow(name));
        return CGEffect::ExecHandler(name, context);
    }

    // The tree's own behaviour is not under test here.
    void OnCreateResources(EDXResourceType) override {}
    void OnReleaseResources(EDXResourceType) override {}
    void CreateDeviceResources() override {}
    TestEffect* Clone() const override
    {
        auto* e = new TestEffect;
        e->CopyFrom(this);
        return e;
    }
    bool IsAlive() override { return true; }
    bool Reset() override { return true; }
    bool Draw() override { return false; }
    void UpdateParams(float) override {}
    void Update(float) override {}
    void ForceTimeUpdate(int, float) override {}
    void ForceParamsUpdate(int, float) override {}
    void ResetLogic() override {}
    void UpdateLogic(float) override {}
    bool CollectUnhandledEventNames(CGStringArray*) override { return false; }
    CGEffect* GetByAddress(int32_t, const char16_t*) override { return nullptr; }
    CGEffect* FindByID(const char16_t*) override { return nullptr; }
    void ApplyEvent(CGEffectEvent*, const CGEffectEventContext*) override {}

    // Conveniences for building a node's logic.
    CGBasicEffectLogicVariable* AddVar(const char16_t* name, bool value, int32_t flags = 0)
    {
        return AddVarTo(GetVariables(), name, value, flags);
    }
    // Runs the node's own predicates the way its logic update does.
    void RunPredicates(int32_t execType)
    {
        PFNEffectExtVarCallback cb = nullptr;
        void* user = nullptr;
        GetNearestExtVarCallback(cb, user);
        RunEffectPredicates(GetPredicates(), execType, this, nullptr, nullptr, cb, user);
    }
    bool Value(const char16_t* name) const
    {
        auto v = CRefPtr<CGBasicEffectLogicVariable>::Adopt(FindVariable(name));
        EXPECT_TRUE(v) << "no variable " << Narrow(name);
        return v && v->GetValue();
    }

    static CGBasicEffectLogicVariable* AddVarTo(CGPtrArray& list, const char16_t* name, bool value, int32_t flags = 0)
    {
        auto* v = new CGEffectLogicVariable;
        v->SetName(name);
        v->SetFlags(flags);
        v->SetValue(value, nullptr, nullptr);
        EXPECT_TRUE(list.Add(v));
        return v;
    }

private:
    static void OnVariable(const char16_t* name, void* user, bool value)
    {
        static_cast<TestEffect*>(user)->m_pLog->push_back("var " + Narrow(name) + "=" + (value ? "1" : "0"));
    }
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& s : m_log)
            if (s.starts_with(prefix))
                out.push_back(s.substr(prefix.size()));
        return out;
    }
};

// Owned by the caller (it is put into a tree that Clear breaks apart).
using EffectPtr = CRefPtr<TestEffect>;

inline EffectPtr MakeEffect(const char16_t* id = u"fx") { return EffectPtr::Adopt(new TestEffect(id)); }

// Hangs child under parent (the child keeps its parent counted).
inline void Attach(TestEffect* child, TestEffect* parent)
{
    child->SetParent(parent);
    child->UpdateFullID();
}

inline CGSimpleEffectLetter* Letter(const char16_t* name, bool negated = false)
{
    auto* l = new CGSimpleEffectLetter;
    l->SetName(name);
    l->SetNegated(negated);
    return l;
}

inline CGSetEffectLetter* SetLetter(const char16_t* label, std::initializer_list<const char16_t*> members,
                                    bool negated = false)
{
    auto* l = new CGSetEffectLetter;
    l->SetLabel(label);
    for (const char16_t* m : members)
        l->AddMember(m);
    l->SetNegated(negated);
    return l;
}

inline CGCmdEffectEvent* Command(const char16_t* name, int32_t cmd = CGCmdEffectEvent::kCmdShow)
{
    auto* e = new CGCmdEffectEvent;
    e->m_strEventName.Assign(name);
    e->m_nCmdID = cmd;
    return e;
}

// A predicate over simple letters: conditions and results as (name, negated).
struct Term {
    const char16_t* name;
    bool negated = false;
};

inline CGEffectLogicPredicate* Rule(std::initializer_list<Term> conditions, std::initializer_list<Term> results,
                                    std::initializer_list<const char16_t*> events = {}, int32_t flags = 1)
{
    auto* p = new CGEffectLogicPredicate;
    for (const Term& t : conditions)
        p->AddCondition(Letter(t.name, t.negated));
    for (const Term& t : results)
        p->AddResult(Letter(t.name, t.negated));
    for (const char16_t* e : events)
        p->AddEvent(Command(e));
    p->SetFlags(flags);
    p->SetInitFlags(flags);
    return p;
}

// Breaks the parent links of a small tree before its holders let go.
inline void ClearAll(std::initializer_list<TestEffect*> effects)
{
    for (TestEffect* e : effects)
        e->Clear();
}

} // namespace efftest
