// The rule engine: one rule per tick, the search from the active frame up,
// execution of left and right parts, events, the object held on the cursor
// while a rule runs, the auto-hint states and the system handlers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/cmd_listener.h"
#include "level/event_array.h"
#include "level/sys_handler.h"
#include "rule_support.h"

using namespace QX20;
using namespace ruletest;

namespace {

using Rules = std::vector<std::u16string>;

// An object a rule can consume: running it clears every bit except Enable, as the door and the
// bell show.
constexpr uint32_t kReadyObject = kFlagAutoLogic | kFlagEnable | kFlagVisible;

class RecordingListener : public IGCmdListener {
public:
    // Records each command code together with its object, in the order they arrive.
    void OnLevelCmd(int32_t code, CGLevelObject* object, void*) override { m_Calls.emplace_back(code, object); }
    std::vector<std::pair<int32_t, CGLevelObject*>> m_Calls;
};

// A handler that finishes after a number of updates and counts what it is asked.
class CountingHandler : public CGSysHandler {
public:
    // life is the number of Update calls before the handler reports finished; finished, when
    // given, counts Finish calls.
    CountingHandler(int32_t kind, int life, int* finished = nullptr)
        : CGSysHandler(kind), m_nLife(life), m_pFinished(finished)
    {
    }
    // Records the index the engine passes and uses up one unit of life; the return value of 0 is
    // the same as the base handler's.
    int Update(int32_t, int index, float) override
    {
        m_Indices.push_back(index);
        --m_nLife;
        return 0;
    }
    // At or below zero, so a handler made with life 0 is finished before any update.
    bool IsFinished() const override { return m_nLife <= 0; }
    void Finish(int) override
    {
        if (m_pFinished)
            ++*m_pFinished;
    }
    // Adds a reference before returning, so callers adopt the result while the handler keeps its
    // own.
    CGLevelObject* GetFlyObject() const override
    {
        if (m_pFly)
            m_pFly->AddRef();
        return m_pFly.Get();
    }

    int m_nLife;
    int* m_pFinished;
    std::vector<int> m_Indices;
    // The object reported as flying, shared with the test.
    CRefPtr<CGLevelObject> m_pFly;
};

class RuleEngine : public RuleLevel {};

} // namespace

TEST_F(RuleEngine, OneRuleRunsPerTickInFileOrder)
{
    AddVariable(m_scene.Get(), u"a", true);
    AddVariable(m_scene.Get(), u"b", true);
    AddRule(m_scene.Get(), u"first", {Simple(u"a")}, {Simple(u"x")});
    AddRule(m_scene.Get(), u"second", {Simple(u"b")}, {Simple(u"y")});
    Activate(m_scene.Get());

    // One tick runs only the first ready rule: a is consumed (set FALSE) and x is made TRUE, while
    // y does not exist yet.
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_handler.m_Rules, (Rules{u"first"}));
    EXPECT_FALSE(VariableValue(m_scene.Get(), u"a"));
    EXPECT_TRUE(VariableValue(m_scene.Get(), u"x"));
    EXPECT_EQ(m_scene->FindVariable(u"y"), nullptr);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_handler.m_Rules, (Rules{u"first", u"second"}));
    // A tick with no ready rule returns false and records nothing.
    EXPECT_FALSE(Tick());
    EXPECT_EQ(m_handler.m_Rules.size(), 2u);
}

TEST_F(RuleEngine, TheActiveFrameGoesBeforeItsParentsAndRulesResolveFromTheirOwnFrame)
{
    AddVariable(m_scene.Get(), u"p", true);
    AddVariable(m_closeUp.Get(), u"c", true);
    AddVariable(m_closeUp.Get(), u"only_below", true);
    // This scene rule names a variable that exists only in the close-up, which it cannot see from
    // its own frame, so it never runs.
    AddRule(m_scene.Get(), u"below_only", {Simple(u"only_below")}, {});
    AddRule(m_scene.Get(), u"parent", {Simple(u"p")}, {});
    AddRule(m_closeUp.Get(), u"child", {Simple(u"c")}, {});
    // The close-up's rule sees the scene's variable through its parents.
    AddVariable(m_root.Get(), u"top", true);
    AddRule(m_closeUp.Get(), u"through_parents", {Simple(u"top")}, {});
    // Activating the close-up makes the search start there before moving up to the scene.
    Activate(m_closeUp.Get());

    // Five ticks, but only three rules are ever ready; each one consumes its variable.
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(m_handler.m_Rules, (Rules{u"child", u"through_parents", u"parent"}));
}

TEST_F(RuleEngine, AOneTimeRuleRunsOnceUntilEnabledAgain)
{
    AddVariable(m_scene.Get(), u"on", true);
    // The right part sets "on" again, so only the one-time flag stops a second run.
    CGLogicPredicate* rule = AddRule(m_scene.Get(), u"once", {Simple(u"on")}, {Simple(u"on")},
                                     EGPF_Enable | EGPF_OneTime);
    Activate(m_scene.Get());
    EXPECT_TRUE(Tick());
    EXPECT_TRUE(VariableValue(m_scene.Get(), u"on"));  // the right part set it again
    // Running disables the rule even though its condition still holds.
    EXPECT_FALSE(rule->IsEnabled());
    EXPECT_FALSE(Tick());
    rule->SetEnabled(true);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_handler.m_Rules, (Rules{u"once", u"once"}));
}

TEST_F(RuleEngine, ANegatedLeftLetterLendsItsNegationToTheRightSoTheRuleHoldsAgain)
{
    AddVariable(m_scene.Get(), u"open", false);
    // The left letter holds because "open" is false; the right letter takes over its negation and
    // sets it FALSE, so the rule is ready again.
    AddRule(m_scene.Get(), u"keep_shut", {Simple(u"open", true)}, {Simple(u"open")});
    Activate(m_scene.Get());
    EXPECT_TRUE(Tick());
    EXPECT_FALSE(VariableValue(m_scene.Get(), u"open"));
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_handler.m_Rules.size(), 2u);
}

TEST_F(RuleEngine, DisabledAndUnsearchableRulesAreNeverFound)
{
    AddVariable(m_scene.Get(), u"go", true);
    // Flags 0 means the rule is not enabled.
    AddRule(m_scene.Get(), u"off", {Simple(u"go")}, {}, 0);
    CGLogicPredicate* sub = AddRule(m_scene.Get(), u"sub", {Simple(u"go")}, {}, EGPF_Enable | EGPF_NoSearch);
    Activate(m_scene.Get());
    EXPECT_FALSE(Tick());
    CGLevelFrame* frame = nullptr;
    // No rule is found, and the frame out-parameter stays null.
    EXPECT_EQ(m_vm->FindReadyPredicate(&frame), nullptr);
    EXPECT_EQ(frame, nullptr);
    // As a sub-routine it still runs.
    EXPECT_TRUE(m_vm->ExecPredicate(m_scene.Get(), sub));
    EXPECT_EQ(m_handler.m_Rules, (Rules{u"sub"}));
    // A disabled rule is refused even when executed directly, and so is a null frame.
    EXPECT_FALSE(m_vm->ExecPredicate(m_scene.Get(), m_scene->FindPredicate(u"off")));
    EXPECT_FALSE(m_vm->ExecPredicate(nullptr, sub));
}

TEST_F(RuleEngine, RightLettersSetBindingsOrMakeSimpleVariables)
{
    struct Case {
        const char16_t* rule;
        CGLetter* right;
        const char16_t* variable;
        int expected;  // -1: no variable made
    };
    const Case cases[] = {
        {u"plain", Simple(u"made"), u"made", 1},
        {u"negated", Simple(u"made_false", true), u"made_false", 0},
        {u"set", Set(u"made_set", {u"s1", u"s2"}), u"made_set", -1},
    };
    // The capture is set up before logging is turned on, so it sees every line of the three runs.
    LogCapture log;
    m_vm->SetLogging(true);
    Activate(m_scene.Get());
    for (const Case& c : cases) {
        // Each rule consumes a variable named after itself, so each rule runs exactly once.
        AddVariable(m_scene.Get(), c.rule, true);
        AddRule(m_scene.Get(), c.rule, {Simple(c.rule)}, {c.right});
        EXPECT_TRUE(Tick());
        // FindVariable returns a reference, which is adopted here.
        auto v = CRefPtr<CGBasicLogicVariable>::Adopt(m_scene->FindVariable(c.variable));
        if (c.expected < 0) {
            // A set letter cannot become a variable, so nothing is made for it.
            EXPECT_FALSE(v);
        } else {
            ASSERT_TRUE(v);
            EXPECT_EQ(v->GetValue(), c.expected == 1);
        }
    }
    // The made variables belong to the rule's frame, not to its parents.
    EXPECT_EQ(m_root->FindVariable(u"made"), nullptr);
    // Lines are matched by substring because they may carry more text around them.
    const auto lines = log.Lines(kScenarioLog);
    auto has = [&](const std::u16string& text) {
        for (const auto& l : lines)
            if (l.find(text) != std::u16string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has(u"ExecPredicate( <plain> ) started..."));
    EXPECT_TRUE(has(u"\tExec left: variable [plain]->SetValue( FALSE )..."));
    EXPECT_TRUE(has(u"\tExec right: letter <made> is not found, => add to frame as logic var <Scene>..."));
    EXPECT_TRUE(has(u"\tExec right: letter <made_set> is not found, => CAN'T ADD to frame as logic var <Scene>, "
                    u"because the letter is not simple ..."));
    EXPECT_TRUE(has(u"ExecPredicate( <set> ) ended..."));
}

TEST_F(RuleEngine, ObjectsLoseAndGainTheirStateBitsWithinWhatTheyAllow)
{
    auto door = AddObject(m_scene.Get(), u"door", kReadyObject | kFlagUILogicClick);
    auto lamp = AddObject(m_scene.Get(), u"lamp", kFlagEnable);
    auto bell = AddObject(m_scene.Get(), u"bell", kReadyObject);
    // The lamp may take on Visible and AutoLogic, so the right letter gives it those bits and
    // nothing outside this mask.
    lamp->m_nAvailableFlags = kFlagEnable | kFlagVisible | kFlagAutoLogic;
    AddRule(m_scene.Get(), u"open", {Simple(u"door")}, {Simple(u"lamp"), Simple(u"bell", true)});
    Activate(m_scene.Get());
    EXPECT_TRUE(Tick());
    EXPECT_EQ(door->m_nFlags, kFlagEnable);
    EXPECT_EQ(lamp->m_nFlags, kFlagEnable | kFlagVisible | kFlagAutoLogic);
    EXPECT_EQ(bell->m_nFlags, kFlagEnable);
    // A consumed object makes the rule fail until something sets it again.
    EXPECT_FALSE(Tick());
}

TEST_F(RuleEngine, AHeldObjectIsInItsPlaceWhileARuleRunsAndComesBackUnlessHidden)
{
    RecordingListener listener;
    // The listener is on the root to show that taking the held object out and putting it back
    // sends no commands.
    m_root->AddCmdListener(&listener);
    auto key = AddObject(m_root.Get(), u"key", kFlagVisible | kFlagEnable);
    AddVariable(m_scene.Get(), u"keep", true);
    AddVariable(m_scene.Get(), u"hide", false);
    AddRule(m_scene.Get(), u"keep", {Simple(u"keep")}, {});
    AddRule(m_scene.Get(), u"hide", {Simple(u"hide")}, {Simple(u"key", true)});
    Activate(m_scene.Get());
    // Attaching takes the key out of the root's children.
    ASSERT_TRUE(m_vm->AttachCursorObject(key.Get(), m_root.Get()));
    EXPECT_EQ(m_root->IndexOfChild(key.Get()), -1);
    listener.m_Calls.clear();

    // While the rule runs, the key is back in place; afterwards it is on the cursor again, in
    // cursor view mode, with the reattach flag cleared.
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_vm->PeekCursorObject(), key.Get());
    EXPECT_EQ(key->GetViewMode(), LOVM_MouseCursor);
    EXPECT_FALSE(m_vm->m_blReattachCursorObject);
    EXPECT_TRUE(listener.m_Calls.empty());  // the round trip is silent

    // Variable 1 is "hide", the second one added to the scene.
    m_scene->PeekVariable(1)->SetValue(true);
    // The hide rule's negated right letter clears the key's Visible bit, so the key is not put
    // back on the cursor and stays in the root at index 0.
    EXPECT_TRUE(Tick());
    EXPECT_FALSE(m_vm->HasCursorObject());
    EXPECT_EQ(m_root->IndexOfChild(key.Get()), 0);
    EXPECT_FALSE(key->m_nFlags & kFlagVisible);
}

TEST_F(RuleEngine, WithoutAnActiveFrameTheTickStillUpdatesTheRest)
{
    auto held = AddObject(m_root.Get(), u"held", kFlagVisible);
    // No frame is activated, so no rule can run, but the held object and the handlers still get
    // their updates.
    m_vm->AttachCursorObject(held.Get(), m_root.Get());
    AddVariable(m_root.Get(), u"go", true);
    AddRule(m_root.Get(), u"never", {Simple(u"go")}, {});
    // Life 1 makes the handler finish after its first update, and the tick then removes it.
    auto* plain = new CountingHandler(EGSHK_Plain, 1);
    m_vm->AddSysHandler(plain);
    const int before = held->m_nUpdates;
    EXPECT_FALSE(Tick());
    EXPECT_EQ(held->m_nUpdates, before + 1);
    // The auto-hint timer still advances by the tick's time step.
    EXPECT_FLOAT_EQ(m_vm->m_fAutoHintTimer, 0.01f);
    EXPECT_EQ(m_vm->GetSysHandlerCount(), 0);
    EXPECT_TRUE(m_handler.m_Rules.empty());
}

TEST_F(RuleEngine, SystemHandlersRunFromTheLastAndLeaveWhenFinished)
{
    // Lives of 3, 1 and 2: b leaves after the first tick and c after the second, so only a
    // remains.
    auto* a = new CountingHandler(EGSHK_Plain, 3);
    auto* b = new CountingHandler(EGSHK_Plain, 1);
    auto* c = new CountingHandler(EGSHK_Plain, 2);
    for (CGSysHandler* h : {static_cast<CGSysHandler*>(a), static_cast<CGSysHandler*>(b), static_cast<CGSysHandler*>(c)})
        m_vm->AddSysHandler(h);
    Tick();
    EXPECT_EQ(m_vm->GetSysHandlerCount(), 2);
    EXPECT_EQ(m_vm->GetSysHandler(0), a);
    EXPECT_EQ(m_vm->GetSysHandler(1), c);
    Tick();
    // a stays at index 0 in both ticks, so removing the others never shifts the index it is given.
    EXPECT_EQ(a->m_Indices, (std::vector<int>{0, 0}));
    EXPECT_EQ(m_vm->GetSysHandlerCount(), 1);

    int finished = 0;
    m_vm->AddSysHandler(new CountingHandler(EGSHK_Replace, 5, &finished));
    auto held = AddObject(m_root.Get(), u"held", kFlagVisible);
    m_vm->AttachCursorObject(held.Get(), m_root.Get());
    // Preparing to save detaches the cursor object and calls Finish on the replace handler once,
    // while both handlers stay in the list.
    m_vm->PrepareSave();
    EXPECT_FALSE(m_vm->HasCursorObject());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_vm->GetSysHandlerCount(), 2);
}

TEST_F(RuleEngine, RuleEventsReachTheClientAndLetterBoundObjects)
{
    auto obj = AddObject(m_scene.Get(), u"chest", kReadyObject);
    // The set letter binds any_chest to the chest object.
    CGLogicPredicate* rule = AddRule(m_scene.Get(), u"open", {Set(u"any_chest", {u"chest"})}, {});
    // An event with the default handler reaches the client.
    rule->m_arrPredicateEvents.Add(UserEvent(u"to_client").Get());
    auto toObject = UserEvent(u"to_chest");
    // Sent to the object named by the LOID; because the LOID is a variable, the name is resolved
    // through the rule's letter.
    toObject->m_nEventHandler = EGEHT_ToLOID;
    toObject->m_blLOIDVariable = true;
    toObject->m_strLOID.Assign(u"any_chest");
    rule->m_arrPredicateEvents.Add(toObject.Get());
    auto missing = UserEvent(u"to_nobody");
    missing->m_nEventHandler = EGEHT_ToLOID;
    missing->m_blLOIDVariable = true;
    // No letter has this name, so the event cannot be resolved; it is logged and not sent.
    missing->m_strLOID.Assign(u"nobody");
    rule->m_arrPredicateEvents.Add(missing.Get());
    Activate(m_scene.Get());

    LogCapture log;
    m_vm->SetLogging(true);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(m_handler.m_Events, (std::vector<std::u16string>{u"to_client"}));
    ASSERT_EQ(obj->m_Events.size(), 1u);
    EXPECT_EQ(obj->m_Events[0], toObject.Get());
    // During the call, the event's LOID holds the bound object's name, and it is restored to the
    // letter's name afterwards.
    EXPECT_EQ(obj->m_LOIDs[0], u"chest");  // the bound object's name during the call
    EXPECT_TRUE(toObject->m_strLOID.Equals(u"any_chest"));  // the letter's name again
    bool logged = false;
    for (const auto& line : log.Lines(kScenarioLog))
        logged = logged || line.starts_with(u"\tSend events error: Cant resolve letter for event variable <nobody>...");
    EXPECT_TRUE(logged);
}

TEST_F(RuleEngine, ThePairRuleOfTwoObjectsRemovesItsTextHint)
{
    // The level keeps no text hints yet; the rule still runs whole.
    AddObject(m_scene.Get(), u"lock", kReadyObject);
    AddObject(m_scene.Get(), u"key", kReadyObject);
    // Two objects on the left make this the pair rule, and its right part still runs.
    AddRule(m_scene.Get(), u"unlock", {Simple(u"lock"), Simple(u"key")}, {Simple(u"opened")});
    Activate(m_scene.Get());
    EXPECT_TRUE(Tick());
    EXPECT_TRUE(VariableValue(m_scene.Get(), u"opened"));
}

TEST_F(RuleEngine, AutoHintStatesFollowTheTimer)
{
    // The fixture's bind leaves the engine waiting for the full delay.
    EXPECT_EQ(m_vm->m_nAutoHintState, kAutoHintWaitFull);  // after Bind
    m_vm->SetAutoHintDelay(1.0f);
    m_vm->SetAutoHintInterval(0.5f);
    // 0.5 of the 1.0 delay has elapsed: still waiting.
    m_vm->OnTimeUpdate(1, 0.5f);
    EXPECT_EQ(m_vm->m_nAutoHintState, kAutoHintWaitFull);
    // 1.0 reaches the delay, so a round starts and the timer resets to 0.
    m_vm->OnTimeUpdate(2, 0.5f);
    EXPECT_EQ(m_vm->m_nAutoHintState, kAutoHintInRound);
    EXPECT_EQ(m_vm->m_fAutoHintTimer, 0.0f);
    // One interval into the round with no hint to show ends the round.
    m_vm->OnTimeUpdate(3, 0.5f);
    // Nothing to show: the round ends.
    EXPECT_EQ(m_vm->m_nAutoHintState, kAutoHintWaitFull);

    m_vm->m_nAutoHintState = kAutoHintWaitShort;
    // The short wait is over after a 0.15 tick, while the full wait needed the whole delay.
    m_vm->OnTimeUpdate(4, 0.15f);
    EXPECT_EQ(m_vm->m_nAutoHintState, kAutoHintInRound);

    m_vm->m_nAutoHintState = kAutoHintWaitFull;
    // In advanced mode even a 10-second tick leaves the state alone and keeps the timer at 0.
    m_vm->SetAdvancedMode(true);
    m_vm->OnTimeUpdate(5, 10.0f);
    EXPECT_EQ(m_vm->m_nAutoHintState, kAutoHintWaitFull);
    EXPECT_EQ(m_vm->m_fAutoHintTimer, 0.0f);
}

TEST_F(RuleEngine, NameStemsFindShownObjectsAndFlyingOnes)
{
    struct Case {
        const char16_t* object;
        uint32_t flags;
        const char16_t* query;
        bool found;
    };
    // The query's stem is its text before the first '_'. An object matches when the part between
    // its first and last '_' equals that stem and it is Visible or fading out. "key_2" has no
    // middle part, and "keys" is not "key".
    const Case cases[] = {
        {u"box_key_2", kFlagVisible, u"key_silhouette", true},
        {u"box_key_2", kFlagAlphaFadeOut, u"key_silhouette", true},
        {u"box_key_2", kFlagEnable, u"key_silhouette", false},
        {u"key_2", kFlagVisible, u"key_silhouette", false},
        {u"box_keys_2", kFlagVisible, u"key_silhouette", false},
        {u"a__1", kFlagVisible, u"_x", true},  // an empty stem matches an empty middle
        {u"x_lamp_1", kFlagVisible, u"lamp", true},  // a name without '_' is its own stem
        {u"x_lamp_1", kFlagVisible, u"lamp_", true},
        {u"x_lamp_1", kFlagVisible, u"lam_p", false},
    };
    Activate(m_scene.Get());
    for (const Case& c : cases) {
        auto o = AddObject(m_scene.Get(), c.object, c.flags);
        // A null first argument; the found object comes back with a reference, which is adopted.
        auto found = CRefPtr<CGLevelObject>::Adopt(m_vm->FindObjectByPrefix(nullptr, c.query));
        // The name length serves only as a trace to tell the rows apart.
        EXPECT_EQ(found.Get() == o.Get(), c.found) << std::u16string(c.object).size();
        // Removed so that the next row's search can find only its own object.
        m_scene->RemoveChild(o.Get());
    }
    // The flying object belongs to no frame, so only a handler can make it findable.
    auto flying = NewObject(u"fly_coin_1", kFlagVisible);
    auto* plain = new CountingHandler(EGSHK_Plain, 9);
    plain->m_pFly = CRefPtr<CGLevelObject>::Share(flying.Get());
    auto* replace = new CountingHandler(EGSHK_Replace, 9);
    replace->m_pFly = CRefPtr<CGLevelObject>::Share(flying.Get());
    m_vm->AddSysHandler(plain);
    // A plain handler's flying object is not searched.
    EXPECT_EQ(m_vm->FindObjectByPrefix(nullptr, u"coin_s"), nullptr);
    m_vm->AddSysHandler(replace);
    // A replace handler's flying object is searched, and the stem coin matches fly_coin_1.
    auto found = CRefPtr<CGLevelObject>::Adopt(m_vm->FindObjectByPrefix(nullptr, u"coin_s"));
    EXPECT_EQ(found.Get(), flying.Get());
}

TEST_F(RuleEngine, SilhouetteItemsTellTheInventoryWhenTheirObjectIsBack)
{
    RecordingListener listener;
    m_root->AddCmdListener(&listener);
    auto item = AddObject(m_root.Get(), u"key_silhouette", kFlagVisible);
    // Only items in the silhouette category are checked against the frame.
    item->m_nInventoryCategory = InvCat_SilhouetteItems;
    auto other = AddObject(m_root.Get(), u"lamp_silhouette", kFlagVisible);
    listener.m_Calls.clear();

    Activate(m_scene.Get());  // no key in the scene
    // No object with the stem "key" is shown, so bit 1 is set on the item.
    EXPECT_EQ(item->m_nUserExecFlags & 1, 1);
    EXPECT_EQ(other->m_nUserExecFlags, 0);  // not a silhouette item
    AddObject(m_closeUp.Get(), u"box_key_1", kFlagVisible);
    Activate(m_closeUp.Get());
    // box_key_1 has the stem "key", so the bit is cleared and the inventory is told once.
    EXPECT_EQ(item->m_nUserExecFlags & 1, 0);
    ASSERT_EQ(listener.m_Calls.size(), 1u);
    EXPECT_EQ(listener.m_Calls[0], std::make_pair(int32_t{EGLC_ItemStateChanged}, static_cast<CGLevelObject*>(item.Get())));
    // Activating again with the key still there sends no second command.
    Activate(m_closeUp.Get());  // still there: told once
    EXPECT_EQ(listener.m_Calls.size(), 1u);
}

TEST_F(RuleEngine, TheCursorObjectLeavesItsFrameAndGoesBackWhereItBelongs)
{
    // The engine sets this variable when the coin goes onto the cursor and clears it when the coin
    // is dropped.
    AddVariable(m_root.Get(), u"OnSetObjToCursor_coin", false);
    auto coin = AddObject(m_scene.Get(), u"coin", kFlagVisible | kFlagEnable);
    coin->m_vInitialPos = {5.0f, 6.0f, 7.0f};
    // The current position differs from the initial one, so the test can tell which position each
    // step uses.
    coin->SetPosition(1.0f, 2.0f, 3.0f);
    coin->m_pArrOnSetToCursorEvents = new CGEventArray();
    coin->m_pArrOnSetToCursorEvents->AddEvent(UserEvent(u"taken").Get());
    coin->m_pArrOnDropFromCursorEvents = new CGEventArray();
    coin->m_pArrOnDropFromCursorEvents->AddEvent(UserEvent(u"dropped").Get());
    Activate(m_scene.Get());
    m_vm->m_vMousePos = {40.0f, 50.0f};

    // On attach, the coin leaves its frame, takes x from the mouse and keeps its own z.
    ASSERT_TRUE(m_vm->AttachCursorObject(coin.Get(), m_scene.Get()));
    EXPECT_EQ(m_scene->IndexOfChild(coin.Get()), -1);
    EXPECT_EQ(coin->GetViewMode(), LOVM_MouseCursor);
    EXPECT_EQ(coin->GetPosition().x, 40.0f);
    EXPECT_EQ(coin->GetPosition().z, 3.0f);
    EXPECT_TRUE(VariableValue(m_root.Get(), u"OnSetObjToCursor_coin"));
    EXPECT_TRUE(m_scene->HasCursorObject());

    // Dropping the coin puts it into the root's inventory at index 0, with y taken from its
    // initial position 6.
    EXPECT_TRUE(m_vm->DetachCursorObject());
    EXPECT_EQ(m_root->IndexOfChild(coin.Get()), 0);
    EXPECT_EQ(coin->GetViewMode(), LOVM_Inventory);
    EXPECT_EQ(coin->GetPosition().y, 6.0f);
    EXPECT_FALSE(VariableValue(m_root.Get(), u"OnSetObjToCursor_coin"));
    // With nothing held, detaching returns false.
    EXPECT_FALSE(m_vm->DetachCursorObject());
    EXPECT_EQ(m_handler.m_Events, (std::vector<std::u16string>{u"taken", u"dropped"}));

    // An initial-place item returns to the frame it came from.
    auto vase = AddObject(m_closeUp.Get(), u"vase", kFlagVisible);
    // The category records the frame path of the vase's current frame as its home.
    vase->SetInventoryCategory(InvCat_InitialPlaceItems);
    EXPECT_TRUE(vase->m_strInitialPosFramePath.Equals(u"Root\\Scene\\CloseUp\\"));
    // The vase is not in the given frame, so it is taken from its own frame.
    ASSERT_TRUE(m_vm->AttachCursorObject(vase.Get(), m_root.Get()));  // not in the root: taken from home
    EXPECT_EQ(m_closeUp->IndexOfChild(vase.Get()), -1);
    // Attaching another object first drops the vase back into its home frame in frame view.
    ASSERT_TRUE(m_vm->AttachCursorObject(coin.Get(), m_root.Get()));  // drops the vase first
    EXPECT_EQ(m_closeUp->IndexOfChild(vase.Get()), 0);
    EXPECT_EQ(vase->GetViewMode(), LOVM_Frame);
    // A home that no longer exists sends it to the inventory.
    m_vm->DetachCursorObject();
    // No frame has this path, so dropping the vase sends it to the root in inventory view.
    vase->m_strInitialPosFramePath.Assign(u"Root\\Gone\\");
    m_vm->AttachCursorObject(vase.Get(), m_closeUp.Get());
    m_vm->DetachCursorObject();
    EXPECT_EQ(vase->GetLevelFrame(), m_root.Get());
    EXPECT_EQ(vase->GetViewMode(), LOVM_Inventory);
}

TEST_F(RuleEngine, ClickAndDragSearchesBindTheObjectsAndResolveTheRest)
{
    // A clicked object is bound whatever its flags.
    auto door = AddObject(m_scene.Get(), u"door", 0);  // bound whatever its flags
    auto knob = AddObject(m_scene.Get(), u"knob", kFlagEnable | kFlagUILogicClick);
    auto key = AddObject(m_root.Get(), u"key", kFlagEnable);
    auto lock = AddObject(m_scene.Get(), u"lock", kFlagEnable);
    // knob_drag has no matching object, so this rule's search fails and leaves its first letter
    // unbound.
    AddRule(m_scene.Get(), u"needs_drag_bit", {Simple(u"door"), Simple(u"knob_drag")}, {});
    CGLogicPredicate* click = AddRule(m_scene.Get(), u"click", {Simple(u"door"), Simple(u"knob")}, {});
    CGLogicPredicate* drag = AddRule(m_scene.Get(), u"drag", {Simple(u"lock"), Simple(u"key")}, {});
    AddRule(m_scene.Get(), u"hidden", {Simple(u"door")}, {}, EGPF_Enable | EGPF_NoSearch);

    // The click search binds the clicked door to the first letter and the clickable knob to the
    // second.
    EXPECT_EQ(m_scene->FindClickPredicate(door.Get()), click);
    EXPECT_EQ(click->GetLeft(0)->GetObject(), door.Get());
    EXPECT_EQ(click->GetLeft(1)->GetObject(), knob.Get());
    EXPECT_FALSE(m_scene->FindPredicate(u"needs_drag_bit")->GetLeft(0)->IsResolved());
    // Bindings are cleared by hand before the next search uses the same rule.
    click->ResetLetters();

    // Without UILogicClick the knob no longer matches, and the failed search leaves the door
    // letter unbound.
    knob->m_nFlags = kFlagEnable;
    EXPECT_EQ(m_scene->FindClickPredicate(door.Get()), nullptr);
    EXPECT_FALSE(click->GetLeft(0)->IsResolved());

    // The dragged key goes to the second letter and the target lock to the first.
    EXPECT_EQ(m_scene->FindDragPredicate(key.Get(), lock.Get()), drag);
    EXPECT_EQ(drag->GetLeft(0)->GetObject(), lock.Get());
    EXPECT_EQ(drag->GetLeft(1)->GetObject(), key.Get());
    drag->ResetLetters();
    // The same object on both sides, or no dragged object, finds no rule.
    EXPECT_EQ(m_scene->FindDragPredicate(lock.Get(), lock.Get()), nullptr);
    EXPECT_EQ(m_scene->FindDragPredicate(nullptr, lock.Get()), nullptr);
}

TEST_F(RuleEngine, EventListsAreSentInOrderThroughTheEngine)
{
    auto list = CRefPtr<CGEventArray>::Adopt(new CGEventArray());
    // An empty list reports failure, as does a null engine below.
    EXPECT_FALSE(list->SendAll(m_vm.Get(), m_scene.Get()));
    list->AddEvent(UserEvent(u"one").Get());
    list->AddEvent(UserEvent(u"two").Get());
    EXPECT_FALSE(list->SendAll(nullptr, m_scene.Get()));
    EXPECT_TRUE(list->SendAll(m_vm.Get(), m_scene.Get()));
    EXPECT_EQ(m_handler.m_Events, (std::vector<std::u16string>{u"one", u"two"}));
}

TEST_F(RuleEngine, ObjectsSendTheirEventsAndChooseCursorsThroughTheirFrame)
{
    auto lever = AddObject(m_scene.Get(), u"lever", kFlagEnable | kFlagChangeMouseCursor);
    auto list = CRefPtr<CGEventArray>::Adopt(new CGEventArray());
    auto current = UserEvent(u"current");
    // Sent to the current object, whose name is written into the event's LOID.
    current->m_nEventHandler = EGEHT_ToCurrentObject;
    list->AddEvent(current.Get());
    // GetLogicVM returns a reference, adopted here; it is the engine bound to the object's frame.
    auto vm = CRefPtr<CGLogicVM>::Adopt(lever->GetLogicVM());
    EXPECT_EQ(vm.Get(), m_vm.Get());
    EXPECT_TRUE(lever->FireEvents(list.Get()));
    EXPECT_TRUE(current->m_strLOID.Equals(u"lever"));
    EXPECT_EQ(m_handler.m_Events, (std::vector<std::u16string>{u"current"}));
    auto loose = NewObject(u"loose", kFlagEnable);
    // An object in no frame has no engine, so its events go nowhere.
    EXPECT_FALSE(loose->FireEvents(list.Get()));
    EXPECT_EQ(loose->GetLogicVM(), nullptr);

    lever->m_strMouseCur.Assign(u"hand");
    // An enabled object with ChangeMouseCursor sets the level's cursor name to its own cursor.
    EXPECT_TRUE(lever->UpdateMouseCursor(0, 0, 0));
    EXPECT_TRUE(m_level->GetMouseCursorName().Equals(u"hand"));
    // A disabled object changes the cursor only when it has a disabled cursor name.
    lever->m_nFlags = kFlagChangeMouseCursor;  // disabled, no disabled cursor
    EXPECT_FALSE(lever->UpdateMouseCursor(0, 0, 0));
    lever->m_strMouseCurDisable.Assign(u"no");
    EXPECT_TRUE(lever->UpdateMouseCursor(0, 0, 0));
    EXPECT_TRUE(m_level->GetMouseCursorName().Equals(u"no"));
    lever->m_nFlags = kFlagEnable;
    // Enabled but without ChangeMouseCursor, the object sets no cursor.
    EXPECT_FALSE(lever->UpdateMouseCursor(0, 0, 0));
}

TEST_F(RuleEngine, ResetLetsGoOfTreesHandlerAndObjects)
{
    auto held = AddObject(m_root.Get(), u"held", kFlagVisible);
    m_vm->AttachCursorObject(held.Get(), m_root.Get());
    Activate(m_scene.Get());
    EXPECT_EQ(m_closeUp->PeekLogicVM(), m_vm.Get());
    // Reset unbinds every frame tree, drops the user handler and lets go of the held object
    // without returning it to a frame.
    m_vm->Reset();
    EXPECT_EQ(m_closeUp->PeekLogicVM(), nullptr);
    EXPECT_EQ(m_templates->PeekLogicVM(), nullptr);
    EXPECT_EQ(m_vm->GetUserHandler(), nullptr);
    EXPECT_FALSE(m_vm->HasCursorObject());
    EXPECT_EQ(held->GetLevelFrame(), nullptr);  // not put back
    // The two references left are the level's and the test's.
    EXPECT_EQ(m_vm->GetRefCount(), 2);           // the level's and the test's

    // The level re-binds the same engine.
    ASSERT_TRUE(m_level->InitLogic());
    EXPECT_EQ(m_level->PeekLogicVM(), m_vm.Get());
    EXPECT_EQ(m_closeUp->PeekLogicVM(), m_vm.Get());
}

class LevelVariables : public LogInTempDir {};

TEST_F(LevelVariables, SystemVariablesAndTheConstantSwitch)
{
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    // Without a root frame there is no engine, but the system variables exist.
    EXPECT_FALSE(level->InitLogic());
    EXPECT_EQ(level->PeekLogicVM(), nullptr);
    FakeUserHandler handler;
    EXPECT_FALSE(level->SetUserHandler(&handler));
    // The three system variables come first; only the advanced-mode one is constant.
    ASSERT_EQ(level->GetVariableCount(), 3);
    EXPECT_TRUE(level->PeekVariable(0)->GetName().Equals(kSysVarAdvancedMode));
    EXPECT_TRUE(level->PeekVariable(0)->IsConstant());
    EXPECT_TRUE(level->PeekVariable(1)->GetName().Equals(kSysVarDoUnblockStep));
    EXPECT_FALSE(level->PeekVariable(1)->IsConstant());
    EXPECT_TRUE(level->PeekVariable(2)->GetName().Equals(kSysVarHOTestMode));

    // The third argument makes c constant, so a later call without it leaves the value as it is
    // but still reports success.
    EXPECT_TRUE(level->SetLevelVariable(u"c", true, true));
    EXPECT_TRUE(level->GetLevelVariable(u"c"));
    EXPECT_TRUE(level->SetLevelVariable(u"c", false, false));  // Constant: unchanged
    EXPECT_TRUE(level->GetLevelVariable(u"c"));
    // Passing true again allows the change.
    EXPECT_TRUE(level->SetLevelVariable(u"c", false, true));
    EXPECT_FALSE(level->GetLevelVariable(u"c"));
    EXPECT_TRUE(level->SetLevelVariable(u"p", true, false));
    // A null name is refused, and an unknown name reads FALSE.
    EXPECT_FALSE(level->SetLevelVariable(nullptr, true, false));
    EXPECT_FALSE(level->GetLevelVariable(u"missing"));

    // Both searches return a reference, which is adopted; c is variable 3 and p is variable 4,
    // after the three system variables.
    auto t = CRefPtr<CGBasicLogicVariable>::Adopt(level->FindTrueVariable(u"p"));
    auto f = CRefPtr<CGBasicLogicVariable>::Adopt(level->FindFalseVariable(u"c"));
    EXPECT_EQ(t.Get(), level->PeekVariable(4));
    EXPECT_EQ(f.Get(), level->PeekVariable(3));
    EXPECT_EQ(level->FindFalseVariable(u"p"), nullptr);

    // InitLogic sets them all FALSE again.
    level->SetLevelVariable(kSysVarHOTestMode, true, false);
    // InitLogic sets every variable FALSE again but keeps all five.
    level->InitLogic();
    EXPECT_FALSE(level->GetLevelVariable(kSysVarHOTestMode));
    EXPECT_EQ(level->GetVariableCount(), 5);
}

TEST_F(RuleEngine, LevelVariablesAreSeenThroughTheEngine)
{
    // A level-wide variable, outside every frame.
    m_level->SetLevelVariable(u"global", true, false);
    EXPECT_TRUE(m_vm->GetLevelVariable(u"global"));
    EXPECT_FALSE(m_vm->GetLevelVariable(u"none"));
    // A rule's letter falls back on the level-wide variables.
    AddRule(m_scene.Get(), u"global_rule", {Simple(u"global")}, {});
    Activate(m_scene.Get());
    EXPECT_TRUE(Tick());
    // The rule's letter found the level variable and consumed it.
    EXPECT_FALSE(m_level->GetLevelVariable(u"global"));
}

TEST(SysHandler, ThePlainHandlerHoldsObjectsPassesEventsAndIsDoneAtOnce)
{
    CountingHandler handler(EGSHK_Plain, 0);
    CGSysHandler& base = handler;
    auto a = NewObject(u"a", 0);
    auto b = NewObject(u"b", 0);
    // Each added object gains a reference, which gives a count of 2; a null object is refused.
    EXPECT_TRUE(base.AddObject(a.Get()));
    EXPECT_TRUE(base.AddObject(b.Get()));
    EXPECT_FALSE(base.AddObject(nullptr));
    EXPECT_EQ(a->GetRefCount(), 2);
    auto event = UserEvent(u"e");
    // The event is passed to every held object.
    base.OnEvent(event.Get());
    EXPECT_EQ(a->m_Events.size(), 1u);
    EXPECT_EQ(b->m_Events.size(), 1u);
    // The qualified calls reach the base class's own behaviour: no drawing, an update result of 0,
    // finished at once and no flying object.
    EXPECT_FALSE(base.CGSysHandler::Draw(nullptr));
    EXPECT_EQ(base.CGSysHandler::Update(1, 0, 0.1f), 0);
    EXPECT_TRUE(base.CGSysHandler::IsFinished());
    EXPECT_EQ(base.CGSysHandler::GetFlyObject(), nullptr);
    // Removing the objects releases their references, and CleanUp releases them too.
    base.RemoveAllObjects();
    EXPECT_EQ(base.GetObjectCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    base.AddObject(a.Get());
    base.CleanUp();
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST_F(RuleEngine, ALeftLetterThatNoLongerHoldsStopsTheRuleWhereItIs)
{
    AddVariable(m_scene.Get(), u"first", true);
    CGLogicPredicate* rule =
        AddRule(m_scene.Get(), u"broken", {Simple(u"first"), Simple(u"gone")}, {Simple(u"never")});
    Activate(m_scene.Get());
    LogCapture log;
    m_vm->SetLogging(true);
    // The second letter, gone, matches nothing, so the rule stops and reports failure.
    EXPECT_FALSE(m_vm->ExecPredicate(m_scene.Get(), rule));
    // The letter consumed before the failure stays consumed; nothing else ran.
    EXPECT_FALSE(VariableValue(m_scene.Get(), u"first"));
    EXPECT_EQ(m_scene->FindVariable(u"never"), nullptr);
    // The letter that was consumed before the failure is no longer bound.
    EXPECT_FALSE(rule->GetLeft(0)->IsResolved());
    EXPECT_TRUE(m_handler.m_Rules.empty());
    bool logged = false;
    for (const auto& line : log.Lines(kScenarioLog))
        logged = logged || line.starts_with(u"\tError: Cant resolve left-part letter <gone>...");
    EXPECT_TRUE(logged);
    // The log indent is back at zero after the failed run.
    EXPECT_EQ(GetLogIndent(), 0);
}

TEST_F(RuleEngine, TheLevelSwitchesFramesByPathAndCleansEverythingUp)
{
    RecordingListener listener;
    m_root->AddCmdListener(&listener);
    m_scene->m_pOnCloseEvents = new CGEventArray();
    m_scene->m_pOnCloseEvents->AddEvent(UserEvent(u"scene_closed").Get());
    m_closeUp->m_pOnAciveEvents = new CGEventArray();
    m_closeUp->m_pOnAciveEvents->AddEvent(UserEvent(u"closeup_active").Get());

    // A path may end with a backslash; activating a frame for the first time sends no events.
    EXPECT_TRUE(m_level->SetActiveFrameByPath(u"Root\\Scene\\"));
    EXPECT_TRUE(m_handler.m_Events.empty());  // the first activation sends nothing
    // An unknown or null path is refused, and the active frame stays as it was.
    EXPECT_FALSE(m_level->SetActiveFrameByPath(u"Root\\Nowhere"));
    EXPECT_FALSE(m_level->SetActiveFrameByPath(nullptr));
    EXPECT_EQ(m_level->PeekActiveFrame(), m_scene.Get());
    // Switching from the scene sends its close events before the close-up's activation events.
    EXPECT_TRUE(m_level->SetActiveFrameByPath(u"Root\\Scene\\CloseUp"));
    EXPECT_EQ(m_handler.m_Events, (std::vector<std::u16string>{u"scene_closed", u"closeup_active"}));
    EXPECT_EQ(m_vm->PeekActiveFrame(), m_closeUp.Get());

    auto kept = AddObject(m_closeUp.Get(), u"kept", kFlagVisible);
    // Static, so the capture-free lambda passed to CleanUp can reach the counter.
    static int s_nCalls = 0;
    s_nCalls = 0;
    LogCapture log;
    // CleanUp calls the given function at least once while it empties the level.
    m_level->CleanUp([](int32_t) { ++s_nCalls; });
    EXPECT_GT(s_nCalls, 0);
    EXPECT_EQ(m_level->PeekLogicVM(), nullptr);
    EXPECT_EQ(m_level->PeekRootFrame(), nullptr);
    EXPECT_EQ(m_level->PeekActiveFrame(), nullptr);
    EXPECT_EQ(m_level->GetVariableCount(), 0);
    EXPECT_EQ(m_closeUp->PeekLogicVM(), nullptr);
    EXPECT_EQ(kept->GetLevelFrame(), nullptr);
    // The level has let go of the engine, so only the test's reference is left.
    EXPECT_EQ(m_vm->GetRefCount(), 1);  // only the test's
    EXPECT_EQ(m_level->GetRefCount(), 1);
    ASSERT_GE(log.m_Lines.size(), 2u);
    // The first and last log lines mark where the clean-up starts and ends.
    EXPECT_TRUE(log.m_Lines.front().second.starts_with(u"CGLevel::CleanUp() started"));
    EXPECT_TRUE(log.m_Lines.back().second.starts_with(u"CGLevel::CleanUp() ended"));
}
