// The rule step of predicates, handlers with their fixed order, and event
// arrays, run on small test nodes that log what they are sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/effects/effect_fixture.h"

using namespace QX20;
using namespace efftest;

namespace {

using Lines = std::vector<std::string>;

// Each test gets its own effect from MakeEffect, and TearDown clears it after the test's checks.
class Rules : public ::testing::Test {
protected:
    void TearDown() override { fx->Clear(); }
    EffectPtr fx = MakeEffect();
};

TEST_F(Rules, ExecutionTypeZeroStopsAtTheFirstRuleThatFires)
{
    // Both conditions hold. With kExecOnlyFirst only "first" fires and consumes a, so on the next
    // run its condition fails and "second" becomes the first rule to fire.
    fx->AddVar(u"a", true);
    fx->AddVar(u"b", true);
    fx->GetPredicates().Add(Rule({{u"a"}}, {}, {u"first"}));
    fx->GetPredicates().Add(Rule({{u"b"}}, {}, {u"second"}));
    fx->RunPredicates(CGEffect::kExecOnlyFirst);
    EXPECT_EQ(fx->Events(), Lines{"first"});
    fx->RunPredicates(CGEffect::kExecOnlyFirst);
    EXPECT_EQ(fx->Events(), (Lines{"first", "second"})) << "the second holds still and fires next time";
}

TEST_F(Rules, ExecutionTypeOneRunsEveryRuleAndOtherTypesNone)
{
    fx->GetPredicates().Add(Rule({}, {}, {u"first"}));
    fx->GetPredicates().Add(Rule({}, {}, {u"second"}));
    // Execution type 2 is neither kExecOnlyFirst nor kExecAll, and no rule runs, although neither
    // rule has conditions and both fire under kExecAll below.
    fx->RunPredicates(2);
    EXPECT_TRUE(fx->Events().empty());
    fx->RunPredicates(CGEffect::kExecAll);
    EXPECT_EQ(fx->Events(), (Lines{"first", "second"}));
}

TEST_F(Rules, OneShotRuleFiresOnceUntilReset)
{
    // Enabled plus one-shot: this rule fires on the first tick only, while "always" fires on each
    // of the three ticks, giving four events.
    const int32_t oneShot = CGEffectLogicProc::kFlagEnabled | CGEffectLogicProc::kFlagOneShot;
    CGEffectLogicPredicate* once = Rule({}, {}, {u"once"}, oneShot);
    fx->GetPredicates().Add(once);
    fx->GetPredicates().Add(Rule({}, {}, {u"always"}));
    for (int tick = 0; tick < 3; ++tick)
        fx->RunPredicates(CGEffect::kExecAll);
    EXPECT_EQ(fx->Events(), (Lines{"once", "always", "always", "always"}));
    // Firing cleared the enabled bit and left only the one-shot bit.
    EXPECT_EQ(once->GetFlags(), CGEffectLogicProc::kFlagOneShot);
    // Reset brings the enabled bit back, so the next run logs "once" again before "always".
    once->Reset();
    fx->RunPredicates(CGEffect::kExecAll);
    EXPECT_EQ(fx->Events().back(), "always");
    EXPECT_EQ(fx->Events()[fx->Events().size() - 2], "once");
}

TEST_F(Rules, ConditionsAreConsumedAndAMissingResultIsCreatedTrue)
{
    // Only a is External, so only its change appears in the log.
    fx->AddVar(u"a", true, CGBasicEffectLogicVariable::kFlagExternal);
    fx->AddVar(u"b", true);
    fx->GetPredicates().Add(Rule({{u"a"}, {u"b"}}, {{u"c"}}, {u"sent"}));
    fx->RunPredicates(CGEffect::kExecOnlyFirst);
    // Firing sets both condition variables false.
    EXPECT_FALSE(fx->Value(u"a"));
    EXPECT_FALSE(fx->Value(u"b"));
    // c did not exist, so the rule created it, true, as a third variable.
    EXPECT_TRUE(fx->Value(u"c"));
    EXPECT_EQ(fx->GetVariables().GetCount(), 3u);
    EXPECT_EQ(fx->m_log, (Lines{"var a=0", "event sent"})) << "the new c is not External";
    // Nothing holds any more: nothing changes.
    fx->RunPredicates(CGEffect::kExecOnlyFirst);
    EXPECT_EQ(fx->Events().size(), 1u);
    for (uint32_t i = 0; i < fx->GetVariables().GetCount(); ++i)
        EXPECT_EQ(fx->GetVariables().ObjectAt<CGBasicEffectLogicVariable>(i)->GetRefCount(), 1) << "letters unbound";
}

TEST_F(Rules, NegatedSimpleResultWithoutVariableCreatesItTrue)
{
    fx->AddVar(u"x", true);
    // Result y is negated and has no variable; the test still expects y to be created true.
    fx->GetPredicates().Add(Rule({{u"x"}}, {{u"y", true}}));
    fx->RunPredicates(CGEffect::kExecOnlyFirst);
    EXPECT_TRUE(fx->Value(u"y"));
}

TEST_F(Rules, AResultNamedLikeAConditionTakesItsBindingAndNegation)
{
    struct Case {
        bool conditionNegated;
        bool resultNegated;
        bool start;
        bool after;  // a after each run
    };
    // Negated condition a, result a: a stays false and the rule fires every time.
    // Condition a, negated result a: a is set true again through the condition.
    for (const Case& c : {Case{true, false, false, false}, Case{false, true, true, true}}) {
        // A fresh effect per case, cleared at the end, keeps the two cases apart.
        EffectPtr e = MakeEffect();
        e->AddVar(u"a", c.start);
        // Condition and result share the name a, so the result uses the binding the condition
        // found.
        e->GetPredicates().Add(Rule({{u"a", c.conditionNegated}}, {{u"a", c.resultNegated}}, {u"fired"}));
        for (int tick = 1; tick <= 3; ++tick) {
            e->RunPredicates(CGEffect::kExecOnlyFirst);
            EXPECT_EQ(e->Value(u"a"), c.after) << "condition negated " << c.conditionNegated << ", tick " << tick;
        }
        // The rule fired on each of the three ticks, and no second variable named a was created.
        EXPECT_EQ(e->Events().size(), 3u);
        EXPECT_EQ(e->GetVariables().GetCount(), 1u);
        e->Clear();
    }
}

TEST_F(Rules, SetConditionPassesItsBindingToASimpleResult)
{
    fx->AddVar(u"x", false);
    fx->AddVar(u"y", true);
    auto* rule = new CGEffectLogicPredicate;
    // The set letter xy holds because y is true. The result letter x then takes the binding that
    // the set condition found.
    rule->AddCondition(SetLetter(u"xy", {u"x", u"y"}));
    rule->AddResult(Letter(u"x"));
    fx->GetPredicates().Add(rule);
    fx->RunPredicates(CGEffect::kExecOnlyFirst);
    EXPECT_TRUE(fx->Value(u"y")) << "y was consumed and set again through the set letter";
    // x was never bound by the rule, so it stays false.
    EXPECT_FALSE(fx->Value(u"x"));
}

TEST_F(Rules, UnresolvedConditionChangesNothing)
{
    fx->AddVar(u"a", true);
    // "missing" names no variable, so the rule does not fire even under kExecAll.
    fx->GetPredicates().Add(Rule({{u"a"}, {u"missing"}}, {{u"c"}}, {u"never"}));
    fx->RunPredicates(CGEffect::kExecAll);
    EXPECT_TRUE(fx->Value(u"a"));
    // No event is sent, no variable change is logged, and c is not created.
    EXPECT_TRUE(fx->m_log.empty());
    EXPECT_EQ(fx->GetVariables().GetCount(), 1u);
    EXPECT_EQ(fx->GetVariables().ObjectAt<CGBasicEffectLogicVariable>(0)->GetRefCount(), 1);
    CGEffectLogicPredicate disabled;
    // A predicate built by default returns 0 from Execute even when every argument is null.
    EXPECT_EQ(disabled.Execute(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(Rules, CopiesCarryLettersEventsAndTheFiredState)
{
    fx->AddVar(u"a", true);
    // Init flags 3 and two events; kExecAll fires the rule once before it is copied.
    CGEffectLogicPredicate* rule = Rule({{u"a"}}, {{u"b", true}}, {u"e1", u"e2"}, 3);
    rule->SetName(u"rule");
    fx->GetPredicates().Add(rule);
    fx->RunPredicates(CGEffect::kExecAll);
    std::unique_ptr<CGEffectLogicPredicate> copy(rule->Clone());
    EXPECT_EQ(copy->GetFlags(), CGEffectLogicProc::kFlagOneShot) << "a fired one-shot rule is copied disabled";
    EXPECT_EQ(copy->GetInitFlags(), 3);
    EXPECT_EQ(std::u16string(copy->GetName().c_str()), u"rule");
    EXPECT_EQ(copy->GetConditions().GetCount(), 1u);
    EXPECT_TRUE(copy->GetResults().PtrAt<CGEffectLetter>(0)->IsNegated());
    ASSERT_EQ(copy->GetEvents().GetCount(), 2u);
    EXPECT_NE(copy->GetEvents().GetAt(0), rule->GetEvents().GetAt(0)) << "events are cloned";
    // Clear empties the copy's conditions and name, while the original rule stays in fx.
    copy->Clear();
    EXPECT_EQ(copy->GetConditions().GetCount(), 0u);
    EXPECT_FALSE(copy->GetName().HasText());
}

// ---------------------------------------------------------------- handlers

class Handlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The child is attached under the parent and logs into the parent's log, so parent->m_log
        // shows the steps of both in a single order.
        Attach(child.Get(), parent.Get());
        child->LogInto(parent.Get());
        // Both variables are External, so each change to them is logged as "var name=value".
        child->AddVar(u"mine", false, CGBasicEffectLogicVariable::kFlagExternal);
        parent->AddVar(u"up", false, CGBasicEffectLogicVariable::kFlagExternal);
        // The parent's onParent handler only sends "from_parent".
        auto parentHandler = CRefPtr<CGEffectEventHandler>::Adopt(parent->GetOrCreateHandler(u"onParent"));
        parentHandler->m_nFieldMask = CGEffectEventHandler::kSendEvents;
        parentHandler->GetEvents()->Add(Command(u"from_parent"));
    }
    void TearDown() override { ClearAll({child.Get(), parent.Get()}); }

    CRefPtr<CGEffectEventHandler> MakeHandler(int32_t mask)
    {
        // The "run" handler names mine, up and onParent for the steps that use them, and carries
        // one event and one rule over its own local variable.
        auto h = CRefPtr<CGEffectEventHandler>::Adopt(child->GetOrCreateHandler(u"run"));
        h->m_nFieldMask = mask;
        h->m_strVarName.Assign(u"mine");
        h->m_strToParentVarName.Assign(u"up");
        h->m_strParentProcName.Assign(u"onParent");
        h->GetEvents()->Add(Command(u"sent"));
        // A rule over the handler's own locals: fires, sends "proc".
        TestEffect::AddVarTo(h->GetLocalVariables(), u"local", true);
        h->GetPredicates().Add(Rule({{u"local"}}, {}, {u"proc"}));
        return h;
    }

    EffectPtr parent = MakeEffect(u"parent");
    EffectPtr child = MakeEffect(u"child");
};

TEST_F(Handlers, RunInTheirFixedOrderWhateverTheBits)
{
    // All five bits, named here in a different order from the one in which the log below shows
    // them running.
    const int32_t all = CGEffectEventHandler::kSendEvents | CGEffectEventHandler::kSetParentVar |
                        CGEffectEventHandler::kSetVar | CGEffectEventHandler::kExecProc |
                        CGEffectEventHandler::kExecParentProc;
    auto h = MakeHandler(all);
    EXPECT_TRUE(child->ExecHandler(u"run", nullptr));
    // The fixed order is: set the variable, set the parent variable, send events, run the parent's
    // handler, then run the handler's own rules.
    EXPECT_EQ(parent->m_log, (Lines{"handler run", "var mine=1", "var up=1", "event sent", "handler onParent",
                                    "event from_parent", "event proc"}));
}

TEST_F(Handlers, RunOnlyWhatTheMaskHolds)
{
    struct Case {
        int32_t mask;
        Lines log;
    };
    // Three masks: three of the handler's own steps; the parent handler alone; and zero, which
    // runs nothing yet still makes Execute answer true.
    for (const Case& c : {Case{CGEffectEventHandler::kSetVar | CGEffectEventHandler::kSendEvents |
                                   CGEffectEventHandler::kExecProc,
                               {"var mine=1", "event sent", "event proc"}},
                          Case{CGEffectEventHandler::kExecParentProc, {"handler onParent", "event from_parent"}},
                          Case{0, {}}}) {
        auto h = MakeHandler(c.mask);
        parent->m_log.clear();
        EXPECT_TRUE(h->Execute(child.Get(), nullptr, nullptr, nullptr));
        EXPECT_EQ(parent->m_log, c.log) << "mask " << c.mask;
        // Each case clears the handler, drops the child's handlers and sets mine back to false.
        // The next case then starts as the first did, and "var mine=1" can be logged again.
        h->Clear();
        child->GetHandlers().ReleaseAll();
        auto mine = CRefPtr<CGBasicEffectLogicVariable>::Adopt(child->FindVariable(u"mine"));
        mine->SetValue(false, nullptr, nullptr);
    }
    // A default handler called with no effect answers false.
    EXPECT_FALSE(CGEffectEventHandler().Execute(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(Handlers, SetVarOfAMissingVariableCreatesNothingAndStillSends)
{
    auto h = MakeHandler(CGEffectEventHandler::kSetVar | CGEffectEventHandler::kSendEvents);
    // With "absent" named, the variable step finds nothing and creates nothing, while the events
    // are still sent.
    h->m_strVarName.Assign(u"absent");
    EXPECT_TRUE(child->ExecHandler(u"run", nullptr));
    EXPECT_EQ(child->GetVariables().GetCount(), 1u);
    EXPECT_EQ(parent->Events(), Lines{"sent"});
    // At the root, parent steps do nothing.
    auto top = CRefPtr<CGEffectEventHandler>::Adopt(parent->GetOrCreateHandler(u"top"));
    // The parent has no parent of its own, so both parent steps do nothing; the handler still
    // succeeds and logs only its own line.
    top->m_nFieldMask = CGEffectEventHandler::kSetParentVar | CGEffectEventHandler::kExecParentProc;
    top->m_strParentProcName.Assign(u"onParent");
    parent->m_log.clear();
    EXPECT_TRUE(parent->ExecHandler(u"top", nullptr));
    EXPECT_EQ(parent->m_log, Lines{"handler top"});
    // An unknown handler ID answers false.
    EXPECT_FALSE(parent->ExecHandler(u"no such handler", nullptr));
}

TEST_F(Handlers, ContextTravelsWithEveryEventSent)
{
    auto h = MakeHandler(CGEffectEventHandler::kSendEvents | CGEffectEventHandler::kExecProc);
    // Both events, "sent" and the rule's "proc", receive the very same context address, so the
    // context is passed by pointer.
    CGEffectEventContext context{CGEffectEventContext::kParticleBorn, {1.0f, 2.0f, 3.0f}};
    EXPECT_TRUE(child->ExecHandler(u"run", &context));
    ASSERT_EQ(child->m_contexts.size(), 2u);
    EXPECT_EQ(child->m_contexts[0], &context);
    EXPECT_EQ(child->m_contexts[1], &context);
}

TEST_F(Handlers, TimeredLocalSetByOneRunNeverReadsTrue)
{
    auto h = CRefPtr<CGEffectEventHandler>::Adopt(child->GetOrCreateHandler(u"timer"));
    h->m_nFieldMask = CGEffectEventHandler::kExecProc;
    auto* wait = new CGTimeredEffectLogicVariable;
    wait->SetName(u"wait");
    ASSERT_TRUE(h->GetLocalVariables().Add(wait));
    // First rule sets the local timer; second fires only once it reads true.
    h->GetPredicates().Add(Rule({}, {{u"wait"}}, {}, CGEffectLogicProc::kFlagEnabled | CGEffectLogicProc::kFlagOneShot));
    h->GetPredicates().Add(Rule({{u"wait"}}, {}, {u"due"}));
    h->m_nExecType = CGEffect::kExecAll;
    // Three runs with no time update between them.
    for (int run = 0; run < 3; ++run)
        EXPECT_TRUE(child->ExecHandler(u"timer", nullptr));
    EXPECT_TRUE(wait->GetRawValue());
    // The raw value was set, yet GetValue still reads false, so the rule waiting on wait never
    // fires and no event reaches the parent.
    EXPECT_FALSE(wait->GetValue());
    EXPECT_TRUE(parent->Events().empty());
}

TEST_F(Handlers, CloneCarriesEverythingUnderASuffixedID)
{
    auto h = MakeHandler(CGEffectEventHandler::kSetVar | CGEffectEventHandler::kExecProc);
    h->m_nExecType = CGEffect::kExecAll;
    auto copy = CRefPtr<CGEffectEventHandler>::Adopt(h->Clone());
    // The copy's ID is the original's ID with "_clone" added.
    EXPECT_EQ(std::u16string(copy->GetID()), u"run_clone");
    EXPECT_EQ(copy->m_nFieldMask, h->m_nFieldMask);
    EXPECT_EQ(std::u16string(copy->m_strParentProcName.c_str()), u"onParent");
    EXPECT_EQ(copy->m_nExecType, CGEffect::kExecAll);
    ASSERT_EQ(copy->GetEvents()->GetCount(), 1u);
    // The copy's events and local variables are new objects, not shared pointers.
    EXPECT_NE(copy->GetEvents()->GetAt(0), h->GetEvents()->GetAt(0));
    EXPECT_EQ(copy->GetLocalVariables().GetCount(), 1u);
    EXPECT_NE(copy->GetLocalVariables().GetAt(0), h->GetLocalVariables().GetAt(0));
    EXPECT_EQ(copy->GetPredicates().GetCount(), 1u);
    // Clear drops the event array, leaving a null pointer, but keeps the execution type.
    copy->Clear();
    EXPECT_EQ(copy->GetEvents(), nullptr);
    EXPECT_EQ(copy->m_nExecType, CGEffect::kExecAll) << "the execution type survives a clear";
}

TEST(EffectEventArray, SendAllSendsInOrderAndCopiesDeep)
{
    EffectPtr fx = MakeEffect();
    CGEffectEventArray array;
    for (const char16_t* name : {u"one", u"two"})
        ASSERT_TRUE(array.Add(Command(name)));
    // SendAll sends both events in array order; with no effect it answers false.
    EXPECT_TRUE(CGEffectEventArray::SendAll(fx.Get(), &array, nullptr));
    EXPECT_FALSE(CGEffectEventArray::SendAll(nullptr, &array, nullptr));
    EXPECT_EQ(fx->Events(), (Lines{"one", "two"}));
    CGEffectEventArray copy;
    ASSERT_TRUE(copy.Add(Command(u"old")));
    // CopyFrom replaces the contents: "old" is gone and only the two copies remain.
    ASSERT_TRUE(copy.CopyFrom(&array));
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(std::u16string(copy.GetAt(1)->m_strEventName.c_str()), u"two");
    // A null source answers false, and the array is left empty, so the earlier contents are
    // removed even in that case.
    EXPECT_FALSE(copy.CopyFrom(nullptr));
    EXPECT_EQ(copy.GetCount(), 0u);
}

TEST(EffectEventArray, EditorAddsEventsByKind)
{
    CGEffectEventArray array;
    // The editor sees m_arrEvents as one array with three kinds, and kind 2 is named "SoundEvent".
    EXPECT_EQ(array.GetParamType(u"m_arrEvents"), nEPT_Array);
    EXPECT_EQ(array.GetArrayKindCount(u"m_arrEvents"), 3);
    EXPECT_EQ(std::u16string(array.GetArrayKindName(u"m_arrEvents", 2)), u"SoundEvent");
    EXPECT_TRUE(array.AddArrayElementOfKind(u"m_arrEvents", CGEffectEvent::kKindClone));
    EXPECT_TRUE(array.AddArrayElementOfKind(u"m_arrEvents", 9)) << "an unknown kind adds nothing, no failure";
    // Size 1: only the clone event was added.
    ASSERT_EQ(array.GetArraySize(u"m_arrEvents"), 1);
    CEditParamValue v;
    ASSERT_TRUE(array.GetArrayElement(u"m_arrEvents", 0, v));
    EXPECT_EQ(v.PeekObject()->GetClassID(), CGCloneEffectEvent::kClassID);
    // Index 1 is past the end, so the lookup answers false.
    EXPECT_FALSE(array.GetArrayElement(u"m_arrEvents", 1, v));
    EXPECT_TRUE(array.RemoveArrayElement(u"m_arrEvents", 0));
    EXPECT_EQ(array.GetArraySize(u"m_arrEvents"), 0);
}

TEST(EffectEventHandler, EditorTableAndSetters)
{
    CGEffectEventHandler h;
    // Nine parameters; index 6 is the events array.
    ASSERT_EQ(h.GetParamCount(), 9);
    EXPECT_EQ(std::u16string(h.GetParamName(6)), u"m_pArrEvents");
    EXPECT_EQ(std::u16string(h.GetParamCaption(u"m_strParentProcName")), u"Parent HandlerID");
    // A name with no caption of its own returns itself as the caption.
    EXPECT_EQ(std::u16string(h.GetParamCaption(u"Handler properties")), u"Handler properties");
    const int32_t* bits = h.GetFlagValues(u"m_nFieldMask");
    ASSERT_EQ(h.GetFlagCount(u"m_nFieldMask"), 5);
    // The five mask flags are the single bits 1 through 16.
    EXPECT_EQ((std::vector<int32_t>(bits, bits + 5)), (std::vector<int32_t>{1, 2, 4, 8, 16}));
    CEditParamValue id;
    id.SetString(u"OnReset");
    // Setting m_strHandlerID changes the ID that GetID returns.
    EXPECT_TRUE(h.SetParamValue(u"m_strHandlerID", id));
    EXPECT_EQ(std::u16string(h.GetID()), u"OnReset");
    CEditParamValue events;
    ASSERT_TRUE(h.GetParamValue(u"m_pArrEvents", events));
    // The value refers to the live array, not to a copy, and setting it back is refused.
    EXPECT_EQ(events.PeekObject(), h.GetEvents());
    EXPECT_FALSE(h.SetParamValue(u"m_pArrEvents", events));
    // The edit flags of m_pArrEvents carry the event array's class ID.
    EXPECT_EQ(h.GetParamEditFlags(u"m_pArrEvents"), CGEffectEventArray::kClassID);
    CEditParamValue wrong;
    wrong.SetFloat(1.0f);
    // A float value for m_nExecType is refused.
    EXPECT_FALSE(h.SetParamValue(u"m_nExecType", wrong));
}

} // namespace
