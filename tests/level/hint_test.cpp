// Hints: the auto-hint timing, rounds that alternate glint objects and hint
// rules, rules whose hint objects are only in the inventory, and the hint on
// demand that falls back to the client. Hint templates are stand-ins with the
// hint template's interface; the generator is seeded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crt.h"
#include "level/cmd_listener.h"
#include "level/level_object_factory.h"
#include "level/object_interfaces.h"
#include "rule_support.h"

using namespace QX20;
using namespace ruletest;

namespace {

constexpr uint32_t kGlint = kFlagGlint | kFlagVisible | kFlagEnable;
// Objects with these flags are used as the targets of hint rules (key, coin, door), unlike the
// glint objects above.
constexpr uint32_t kClickable = kFlagVisible | kFlagEnable | kFlagUILogicClick;

// What the highlights made from one template did.
struct HintLog {
    // Counts FireCommonActivateEvents calls, which the on-demand test expects once for a whole
    // hint.
    int common = 0;
    // Hinted objects in the order FireActivateEvents got them; tests compare this order exactly.
    std::vector<CGLevelObject*> activatedFor;
};

class StandInHint : public CGLevelObject, public IGHintTemplate {
public:
    // With the default range of 0 to 10000 letters, only the automatic flag tells the two SetUp
    // templates apart.
    StandInHint(HintLog* log, bool automatic, uint32_t minLetters = 0, uint32_t maxLetters = 10000)
        : m_pLog(log), m_blAuto(automatic), m_nMin(minLetters), m_nMax(maxLetters)
    {
        m_nCLSID = LOTID_Hint;
        m_nAvailableFlags = 0xFFFFFFFFu;
    }
    const char16_t* GetName() const override { return u"hint_"; }
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    // The clone keeps the same log pointer, so highlights made from a template still report into
    // the fixture's HintLog.
    CGLevelObject* Clone() const override { return new StandInHint(m_pLog, m_blAuto, m_nMin, m_nMax); }
    bool MatchesHintRequest(uint32_t letters, bool automatic) const override
    {
        // For example, a request for 1 letter with automatic true matches the automatic template
        // and fails the on-demand one.
        return m_nMin <= letters && letters <= m_nMax && automatic == m_blAuto;
    }
    bool FireActivateEvents(CGLevelObject* hinted) override
    {
        m_pLog->activatedFor.push_back(hinted);
        return true;
    }
    bool FireCommonActivateEvents() override
    {
        ++m_pLog->common;
        return true;
    }

    HintLog* m_pLog;
    bool m_blAuto;
    uint32_t m_nMin, m_nMax;
    CGVector3 m_vPos;
};

// Records the command strings the client is sent.
class Client : public IUserHandler {
public:
    void HandleEvent(CGEvent* event) override
    {
        if (auto* cmd = dynamic_cast<CGCmdStringEvent*>(event)) {
            // Both lists are pushed together, so m_Commands[i] and m_Texts[i] always belong to the
            // same command.
            m_Commands.emplace_back(cmd->m_strCmdID.c_str());
            m_Texts.emplace_back(cmd->m_strSecondCmdID.c_str());
        }
        // Every event is marked processed, including the kinds that are not recorded.
        event->SetProcessed(true);
    }
    void OnHintInsideObject(CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t, float, float, uint32_t) override {}
    void OnPredicateExecuted(CGLogicPredicate*) override {}
    std::vector<std::u16string> m_Commands, m_Texts;
};

class Hints : public RuleLevel {
protected:
    void SetUp() override
    {
        RuleLevel::SetUp();
        // A fixed seed makes the generator's picks repeat from run to run.
        SeedRandom(7);
        Activate(m_scene.Get());
        m_level->SetUserHandler(&m_client);
        for (bool automatic : {true, false}) {
            auto t = CRefPtr<StandInHint>::Adopt(new StandInHint(&m_log, automatic));
            m_templates->AddChild(t.Get());
        }
    }

    TestObject* Add(CGLevelFrame* frame, const char16_t* name, uint32_t flags)
    {
        auto o = CRefPtr<TestObject>::Adopt(new TestObject(name, flags));
        frame->AddChild(o.Get());
        return o.Get();
    }

    // A hint rule of the scene whose one hint letter names the object.
    CGLogicPredicate* AddHintRule(const char16_t* rule, const char16_t* object)
    {
        CGLetter* letter = Simple(object);
        letter->SetHintLetter(true);
        return AddRule(m_scene.Get(), rule, {letter}, {}, EGPF_Enable | EGPF_Hint);
    }

    // The stamp is pre-incremented, so successive calls pass 1, 2, 3 and so on.
    void Tick(float dt) { m_vm->OnTimeUpdate(++m_nStamp, dt); }

    HintLog m_log;
    Client m_client;
    int32_t m_nStamp = 0;
};

} // namespace

TEST_F(Hints, TheFirstRoundAfterForcingComesAfterAShortDelay)
{
    m_vm->SetAutoHintDelay(35.0f);
    m_vm->m_nAutoHintState = kAutoHintWaitShort;  // what ForceFirstAutoHintMode leaves
    m_vm->m_fAutoHintTimer = 0.0f;
    const int32_t round = m_vm->m_nHintRound;
    // 5.0 s is still below the short delay of 5.25 s, so no round has started.
    Tick(5.0f);
    EXPECT_EQ(m_vm->m_nHintRound, round);
    Tick(0.25f);  // 0.15 x 35 = 5.25 s
    EXPECT_EQ(m_vm->m_nHintRound, round + 1);
    EXPECT_EQ(m_vm->m_nAutoHintState, kAutoHintInRound);

    // In advanced mode no round starts, whatever the wait.
    m_vm->SetAdvancedMode(true);
    // Even in the full-wait state, 100 s (well past 35 s) starts no round in advanced mode.
    m_vm->m_nAutoHintState = kAutoHintWaitFull;
    Tick(100.0f);
    EXPECT_EQ(m_vm->m_nHintRound, round + 1);
}

TEST_F(Hints, ARoundAlternatesGlintsAndRulesUntilBothAreUsedUp)
{
    TestObject* glintA = Add(m_scene.Get(), u"glintA", kGlint);
    TestObject* glintB = Add(m_scene.Get(), u"glintB", kGlint);
    TestObject* key = Add(m_scene.Get(), u"key", kClickable);
    AddHintRule(u"use key", u"key");
    m_vm->SetAutoHintInterval(4.0f);

    m_vm->m_nAutoHintState = kAutoHintWaitFull;
    m_vm->m_fAutoHintTimer = 0.0f;
    Tick(35.0f);  // the round starts with one glint
    ASSERT_EQ(m_log.activatedFor.size(), 1u);
    CGLevelObject* first = m_log.activatedFor[0];
    EXPECT_TRUE(first == glintA || first == glintB);
    // An attached object on the glint shows that a highlight was placed on it.
    EXPECT_NE(first->GetAttachedObject(), nullptr);

    Tick(4.0f);  // the other glint
    ASSERT_EQ(m_log.activatedFor.size(), 2u);
    EXPECT_EQ(m_log.activatedFor[1], first == glintA ? glintB : glintA);
    Tick(4.0f);  // then the rule's object
    ASSERT_EQ(m_log.activatedFor.size(), 3u);
    EXPECT_EQ(m_log.activatedFor[2], key);
    EXPECT_NE(key->GetAttachedObject(), nullptr);
    // Another 4 s interval finds no glint or rule left.
    Tick(4.0f);  // nothing is left: the round ends and waits the full delay
    EXPECT_EQ(m_log.activatedFor.size(), 3u);
    EXPECT_EQ(m_vm->m_nAutoHintState, kAutoHintWaitFull);

    // Hiding the scene's hint objects detaches the highlights from both glints and the rule's
    // object.
    m_vm->HideHintObjects(m_scene.Get());
    EXPECT_EQ(key->GetAttachedObject(), nullptr);
    EXPECT_EQ(glintA->GetAttachedObject(), nullptr);
}

TEST_F(Hints, ARuleWhoseHintObjectsAreOnlyInTheInventoryIsNeverOffered)
{
    // The coin sits under the root and not the scene, so it exists only as an inventory item.
    Add(m_root.Get(), u"coin", kClickable);
    AddHintRule(u"spend coin", u"coin");
    EXPECT_TRUE(m_vm->DoHint());  // the client was told, and took it
    EXPECT_EQ(m_log.activatedFor.size(), 0u);
    // No highlight is made, so the client gets the hint message in its place.
    EXPECT_EQ(m_client.m_Commands, (std::vector<std::u16string>{u"SHOW_HINT_MSG"}));
}

TEST_F(Hints, AHintOnDemandWithNothingToShowSendsAnEmptyMessage)
{
    EXPECT_TRUE(m_vm->DoHint());
    ASSERT_EQ(m_client.m_Commands.size(), 1u);
    EXPECT_EQ(m_client.m_Commands[0], u"SHOW_HINT_MSG");
    EXPECT_EQ(m_client.m_Texts[0], u"");
}

TEST_F(Hints, OnDemandAnInventoryObjectAmongOthersIsHighlightedAndTheInventoryTold)
{
    struct Listener : IGCmdListener {
        void OnLevelCmd(int32_t code, CGLevelObject* object, void*) override
        {
            // Only highlight-item commands are kept; every other level command is ignored.
            if (code == EGLC_HighlightItem)
                highlighted.push_back(object);
        }
        std::vector<CGLevelObject*> highlighted;
    } listener;
    m_root->AddCmdListener(&listener);
    TestObject* door = Add(m_scene.Get(), u"door", kClickable);
    TestObject* coin = Add(m_root.Get(), u"coin", kClickable);
    CGLetter* a = Simple(u"door");
    a->SetHintLetter(true);
    CGLetter* b = Simple(u"coin");
    b->SetHintLetter(true);
    AddRule(m_scene.Get(), u"pay the door", {a, b}, {}, EGPF_Enable | EGPF_Hint);

    EXPECT_TRUE(m_vm->DoHint());
    EXPECT_TRUE(m_client.m_Commands.empty());
    // Both hint letters' objects are activated in letter order, the inventory listener hears only
    // about the coin, and the common events fire once for the whole hint.
    EXPECT_EQ(m_log.activatedFor, (std::vector<CGLevelObject*>{door, coin}));
    EXPECT_EQ(listener.highlighted, (std::vector<CGLevelObject*>{coin}));
    EXPECT_EQ(m_log.common, 1);
}
