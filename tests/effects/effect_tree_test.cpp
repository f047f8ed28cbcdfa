// Effect trees at run time: the order of the two passes, fades and their
// notices, the draw gate, births, deaths and markers turned into handler runs,
// deaths and removal of children, events to the host, clones, addressing by
// full ID, sorting and picking, and the guard against handlers that run
// themselves without end.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "platform/text_convert.h"
#include "render/renderer.h"
#include "support/temp_dir.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;
using namespace efftest;

namespace {

// A rule that fires once (its variable "go" is consumed) and reports to the host.
void ReportOnceFromLogic(CGEffect* fx, const char16_t* eventName)
{
    // The variable starts true and the rule consumes it, so the rule fires on one tick only.
    auto* go = new CGEffectLogicVariable;
    go->SetName(u"go");
    go->SetValue(true, nullptr, nullptr);
    ASSERT_TRUE(fx->GetVariables().Add(go));
    auto* rule = new CGEffectLogicPredicate;
    rule->AddCondition(Letter(u"go"));
    // This command has no action of its own. It only carries the event name to the handler chosen
    // next.
    CGCmdEffectEvent* e = Command(eventName, CGCmdEffectEvent::kCmdNone);
    // Routes the event to the host installed on the root, where the fixture's host records its
    // name and its sender.
    e->m_nEventHandler = CGEffectEvent::kToExternalHandler;
    rule->AddEvent(e);
    ASSERT_TRUE(fx->GetPredicates().Add(rule));
}

// Wraps any effect class so that its parameter phase appends "params <ID>" to a shared list and
// then runs as usual. m_pOrder must be set before the first update.
template <class T>
class PassLog : public T {
public:
    std::vector<std::string>* m_pOrder = nullptr;
    void UpdateParams(float dt) override
    {
        m_pOrder->push_back("params " + Narrow(this->GetID()));
        T::UpdateParams(dt);
    }
};

TEST_F(EffectTreeTest, ParametersRunTopDownLastChildFirstAndLogicBottomUpInListOrder)
{
    std::vector<std::string> order;
    auto* root = Root<PassLog<CGEffectContainer>>(u"root");
    root->m_pOrder = &order;
    // Death by command keeps both containers alive until a kill arrives, as the death method test
    // shows, so neither is dropped while the order is recorded.
    root->SetDeathMethod(CGEffectContainer::kDeathByCommand);
    root->SetExternalHandler(&host);
    auto box = New<PassLog<CGEffectContainer>>(u"box");
    box->m_pOrder = &order;
    box->SetDeathMethod(CGEffectContainer::kDeathByCommand);
    ASSERT_TRUE(root->AddChild(box.Get()));
    auto leaf = New<PassLog<CGStaticEffect>>(u"leaf");
    leaf->m_pOrder = &order;
    // The leaf is added after the box, so the root's child list is box, then leaf.
    ASSERT_TRUE(root->AddChild(leaf.Get()));
    auto inner = New<PassLog<CGStaticEffect>>(u"inner");
    inner->m_pOrder = &order;
    ASSERT_TRUE(box->AddChild(inner.Get()));
    // Each node gets its own firing rule that reports its own ID, so the host's list shows the
    // order of the logic phase.
    for (CGEffect* fx : {static_cast<CGEffect*>(root), static_cast<CGEffect*>(box.Get()),
                         static_cast<CGEffect*>(leaf.Get()), static_cast<CGEffect*>(inner.Get())})
        ReportOnceFromLogic(fx, fx->GetID());

    root->Update(0.1f);
    // The parameter phase handles a parent before its children and walks each child list from the
    // last entry back. That gives root, then leaf (added last), then box followed by its child
    // inner.
    EXPECT_EQ(order, (std::vector<std::string>{"params root", "params leaf", "params box", "params inner"}));
    // The logic phase handles children before their parent and walks each list from first to last.
    // The box's subtree gives inner then box, then comes leaf, then the root itself.
    EXPECT_EQ(host.Events(), (std::vector<std::string>{"inner", "box", "leaf", "root"}));
    // The sender is the node whose rule fired, not the root that holds the host.
    EXPECT_EQ(host.got[0].sender, inner.Get());
}

// ---------------------------------------------------------------- fades

struct FadeCase {
    const char* name;
    int32_t flags;         // besides Visible as the case starts
    bool startVisible;
    int32_t command;       // sent as an event to the node
    std::vector<std::string> atOnce;   // handler runs within the command
    float alphaAfter;      // fade alpha right after the command
    int32_t stateAfter;
    std::vector<std::string> afterFade;  // runs within the next 0.7 s
    bool drawnAfterFade;
};

// A parameterised fixture: each FadeCase below runs once on a fresh tree.
class FadeTest : public EffectTreeTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeTest, CommandsStartFadesAndNoticesAsTheFlagsSay)
{
    const FadeCase& c = GetParam();
    RunLog runs;
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    auto* fx = Root<Logged<CGStaticEffect>>(u"fx");
    fx->m_pRuns = &runs;
    fx->SetDevices(renderer.Get(), nullptr);
    // Visible comes only from startVisible, so the flags in the table leave it out.
    fx->SetFlags(c.flags | (c.startVisible ? CGEffect::kFlagVisible : 0));
    CRefPtr<CGCmdEffectEvent> cmd = CRefPtr<CGCmdEffectEvent>::Adopt(Command(u"c", c.command));
    // The command goes straight to the node. It is marked processed even when it changes nothing,
    // as in ShowWhenVisible.
    ASSERT_TRUE(fx->SendEvent(cmd.Get(), nullptr));
    EXPECT_TRUE(cmd->IsProcessed());
    EXPECT_EQ(Names(runs), c.atOnce);
    EXPECT_FLOAT_EQ(fx->m_fFadeAlpha, c.alphaAfter);
    EXPECT_EQ(fx->m_nFadeState, c.stateAfter);
    runs.clear();
    // Seven ticks of 0.1 s make 0.7 s. A full fade at the default speed of 1.5 per second takes 1
    // / 1.5, about 0.667 s, so every fade started by the command ends inside this loop.
    for (int i = 0; i < 7; ++i)
        fx->Update(0.1f);
    EXPECT_EQ(Names(runs), c.afterFade);
    // A hidden node whose fade has ended is not drawn, while a shown one is.
    EXPECT_EQ(fx->Draw(), c.drawnAfterFade);
}

// Short names for the table. Each flag allows a fade in its own direction only.
constexpr int32_t kIn = CGEffect::kFlagAlphaFadeIn;
constexpr int32_t kOut = CGEffect::kFlagAlphaFadeOut;

// The last argument names each instance after its case, so a failure names the row, such as
// HideWithFadeOut.
INSTANTIATE_TEST_SUITE_P(
    Effect, FadeTest,
    ::testing::Values(
        FadeCase{"ShowWithFadeIn", kIn, false, CGCmdEffectEvent::kCmdShow, {}, 0.0f, CGEffect::kFadeIn,
                 {"OnVisibleOn"}, true},
        FadeCase{"ShowWithoutFadeIn", 0, false, CGCmdEffectEvent::kCmdShow, {"OnVisibleOn"}, 1.0f, CGEffect::kFadeNone,
                 {}, true},
        FadeCase{"ShowWhenVisible", kIn, true, CGCmdEffectEvent::kCmdShow, {}, 1.0f, CGEffect::kFadeNone, {}, true},
        FadeCase{"HideWithFadeOut", kOut, true, CGCmdEffectEvent::kCmdHide, {}, 1.0f, CGEffect::kFadeOut,
                 {"OnVisibleOff"}, false},
        FadeCase{"HideWithoutFadeOut", 0, true, CGCmdEffectEvent::kCmdHide, {"OnVisibleOff"}, 1.0f,
                 CGEffect::kFadeNone, {}, false},
        FadeCase{"HideWhenHidden", kOut, false, CGCmdEffectEvent::kCmdHide, {}, 1.0f, CGEffect::kFadeNone, {}, false},
        FadeCase{"VisibleOffSkipsFadeAndNotice", kOut, true, CGCmdEffectEvent::kCmdVisibleOff, {}, 1.0f,
                 CGEffect::kFadeNone, {}, false},
        FadeCase{"VisibleOnSkipsFadeAndNotice", kIn, false, CGCmdEffectEvent::kCmdVisibleOn, {}, 1.0f,
                 CGEffect::kFadeNone, {}, true}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

TEST_F(EffectTreeTest, AFadeInRunsItsNoticeOnTheTickItEndsAndAHideInterruptsIt)
{
    RunLog runs;
    auto* fx = Root<Logged<CGStaticEffect>>(u"fx");
    fx->m_pRuns = &runs;
    fx->SetFlags(kIn | kOut);
    // Turning Visible on with the fade-in flag starts the alpha at 0 and holds OnVisibleOn back
    // until the fade ends.
    fx->SetVisibleWithNotice(true);
    EXPECT_EQ(fx->GetAlpha(), 0.0f) << "drawn at alpha 0 on the next frame";
    // 0.6 s at 1.5 per second gives an alpha of 0.9. The fade has not ended, so no notice has run.
    fx->Update(0.6f);
    EXPECT_NEAR(fx->m_fFadeAlpha, 0.9f, 1e-5f);
    EXPECT_TRUE(runs.empty());
    // 0.9 + 0.1 * 1.5 = 1.05, which is clamped to 1, and the notice runs in that same tick.
    fx->Update(0.1f);  // 0.7 s: past 1 / 1.5
    EXPECT_EQ(fx->m_fFadeAlpha, 1.0f);
    EXPECT_EQ(Names(runs), (std::vector<std::string>{"OnVisibleOn"}));

    // Hidden halfway through a second fade-in: the alpha jumps to 1 and fades down.
    runs.clear();
    // The first hide fades out. Within the 1 s update the fade ends and runs OnVisibleOff.
    fx->SetVisibleWithNotice(false);
    fx->Update(1.0f);
    fx->SetVisibleWithNotice(true);
    // 0.3 s into the second fade-in the alpha is 0.45. The hide that follows does not fade down
    // from 0.45 but restarts from 1.
    fx->Update(0.3f);
    fx->SetVisibleWithNotice(false);
    EXPECT_EQ(fx->m_fFadeAlpha, 1.0f);
    EXPECT_EQ(fx->m_nFadeState, CGEffect::kFadeOut);
    fx->Update(1.0f);
    // The interrupted fade-in never runs OnVisibleOn, so only the two completed fade-outs give
    // notices.
    EXPECT_EQ(Names(runs), (std::vector<std::string>{"OnVisibleOff", "OnVisibleOff"}));
}

TEST_F(EffectTreeTest, ForcedUpdatesTakeTwoHundredthsForNoTimeAndTemplatesStillRunTheirLogic)
{
    auto* fx = Root<CGStaticEffect>(u"fx");
    fx->SetFlags(kIn);
    fx->SetVisibleWithNotice(true);
    // Ten forced steps with no time given count 0.02 s each: 10 * 0.02 * 1.5 = 0.3 of alpha.
    fx->ForceTimeUpdate(10, 0.0f);
    EXPECT_NEAR(fx->m_fFadeAlpha, 0.3f, 1e-5f);
    // A tiny negative time is handled like zero, giving the same 0.02 s steps, so ten more steps
    // raise the alpha by another 0.3 to 0.6.
    fx->ForceParamsUpdate(10, -0.000001f);
    EXPECT_NEAR(fx->m_fFadeAlpha, 0.6f, 1e-5f);

    // A template container: no parameter phase (its fade stands), but its logic runs.
    auto* tpl = Root<CGEffectContainer>(u"tpl");
    Add<CGStaticEffect>(tpl, u"s");
    // The template flag is set together with a fade-in that is already under way, so a skipped
    // parameter phase shows as a fade that does not move.
    tpl->SetFlags(CGEffect::kFlagTemplate | kIn);
    tpl->m_nFadeState = CGEffect::kFadeIn;
    tpl->m_fFadeAlpha = 0.0f;
    tpl->SetExternalHandler(&host);
    ReportOnceFromLogic(tpl, u"logic");
    tpl->Update(0.1f);
    // A template skips the parameter phase, so its alpha stays at 0 even though its state is
    // FadeIn.
    EXPECT_EQ(tpl->m_fFadeAlpha, 0.0f);
    EXPECT_EQ(host.Events(), (std::vector<std::string>{"logic"}));

    // Execution type 2: no predicate runs, but variables still count their time.
    auto* quiet = Root<CGStaticEffect>(u"quiet");
    quiet->SetExternalHandler(&host);
    ReportOnceFromLogic(quiet, u"never");
    auto* timer = new CGTimeredEffectLogicVariable;
    timer->SetDelay(0.5f, 0.5f);
    timer->SetValue(true, nullptr, nullptr);
    quiet->GetVariables().Add(timer);
    quiet->SetExecType(2);
    quiet->Update(0.25f);
    // The timer advanced by the whole tick although no rule ran.
    EXPECT_EQ(timer->GetElapsed(), 0.25f);
    // Only the template's earlier report is there: "never" was not sent.
    EXPECT_EQ(host.Events(), (std::vector<std::string>{"logic"}));
}

TEST_F(EffectTreeTest, PlayPauseAndTheEditorFlagsFollowTheirOwnNoticeRules)
{
    RunLog runs;
    auto* fx = Root<Logged<CGStaticEffect>>(u"fx");
    fx->m_pRuns = &runs;
    // Pause and Play do not change Visible, so neither runs a notice.
    fx->Pause();
    fx->Play();
    EXPECT_TRUE(runs.empty());
    // The editor's flag setter raises the notices of a change of Visible.
    CEditParamValue v;
    v.SetInt(kIn);
    // Setting the flags through the editor parameter without Visible hides the node. kIn has no
    // fade-out flag, so OnVisibleOff runs at once.
    ASSERT_TRUE(fx->SetParamValue(u"m_nFlags", v));
    EXPECT_EQ(Names(runs), (std::vector<std::string>{"OnVisibleOff"}));
    v.SetInt(kIn | CGEffect::kFlagVisible);
    ASSERT_TRUE(fx->SetParamValue(u"m_nFlags", v));
    // Turning Visible back on with kIn starts a fade-in, and its notice is held back until the
    // fade ends.
    EXPECT_EQ(fx->m_nFadeState, CGEffect::kFadeIn);
    v.SetFloat(1.0f);
    EXPECT_FALSE(fx->SetParamValue(u"m_nFlags", v)) << "flags take an int only";
}

TEST_F(EffectTreeTest, TheDrawGateKeepsTheHostMatrixOfARootAndSkipsTemplates)
{
    CQXRenderer* renderer = m_renderer.Get();
    auto* root = Root<CGEffectContainer>(u"root");
    auto* leaf = Add<CGStaticEffect>(root, u"leaf");
    leaf->AddGeometry(Quad(renderer, 0, 0, 4, 4).Get());
    // Draw needs a renderer set on the node; without one it returns false.
    EXPECT_FALSE(root->Draw()) << "no renderer";
    root->SetDevices(renderer, nullptr);
    leaf->SetDevices(renderer, nullptr);
    CGMatrix placed;
    placed.SetTranslation(100.0f, 50.0f, 0.0f);
    // A root stores whatever world transform the host set as m_mtrxHost and builds its subtree on
    // top of it.
    renderer->SetWorldTransform(placed);
    root->m_vPos = {5.0f, 6.0f, 0.0f};
    root->m_fForcedAlpha = 0.5f;
    leaf->m_fFadeAlpha = 0.5f;
    // The root's position and alpha apply here, along with the leaf's fade.
    EXPECT_TRUE(root->Draw());
    EXPECT_EQ(root->m_mtrxHost, placed);
    EXPECT_EQ(renderer->GetWorldMatrix(), placed) << "every push is popped";
    auto group = CRefPtr<TVFGR>::Adopt(leaf->GetGeometry(0)->GetFaceGroupR());
    ASSERT_NE(group.Get(), nullptr);
    // The alpha that reaches the leaf's face group is the root's forced 0.5 times the leaf's fade
    // 0.5.
    EXPECT_FLOAT_EQ(group->GetAlpha(), 0.25f) << "the pictures take the node's alpha";
    leaf->SetFlags(leaf->GetFlags() | CGEffect::kFlagTemplate);
    // A template is not drawn, even with a renderer set.
    EXPECT_FALSE(leaf->Draw());
    root->SetFlags(0);
    // Flags of 0 clear Visible, so the root is skipped. The next check shows that a fade-out
    // overrides this.
    EXPECT_FALSE(root->Draw());
    root->m_nFadeState = CGEffect::kFadeOut;
    EXPECT_TRUE(root->Draw()) << "a node fading out keeps drawing";
}

// ---------------------------------------------------------------- particles and markers

TEST_F(EffectTreeTest, ParticleBirthsAndDeathsRunHandlersWithTheirPositionsAndTheDeadSystemPausesItsNode)
{
    RunLog runs;
    auto* fx = Root<Logged<CGParticleEffect>>(u"ps");
    fx->m_pRuns = &runs;
    fx->m_vPos = {7.0f, 8.0f, 9.0f};
    // With these arguments two particles are born and both die within the six ticks.
    fx->SetSystem(StillSystem(2, 0.25f).Get());
    for (int i = 0; i < 6; ++i)
        fx->Update(0.125f);
    // Each birth and each death runs its own handler. The end of the system runs OnDeadPS after
    // the last death.
    ASSERT_EQ(Names(runs), (std::vector<std::string>{"OnBornParticle", "OnBornParticle", "OnDeadParticle", "OnDeadParticle",
                                               "OnDeadPS"}));
    for (const HandlerRun& r : runs) {
        // Each handler run carries a context whose kind matches the event that caused it.
        const int32_t kind = r.name == "OnBornParticle"   ? CGEffectEventContext::kParticleBorn
                             : r.name == "OnDeadParticle" ? CGEffectEventContext::kParticleDied
                                                          : CGEffectEventContext::kSystemDied;
        EXPECT_EQ(r.contextKind, kind) << r.name;
    }
    // OnDeadPS runs at the node's position.
    EXPECT_EQ(runs.back().pos, (CGVector3{7.0f, 8.0f, 9.0f}));
    // A dead system pauses its node and makes the node report itself not alive.
    EXPECT_TRUE(fx->IsPaused());
    EXPECT_FALSE(fx->IsAlive());
    // Paused and dead: the next ticks run nothing; a reset and play start it again.
    runs.clear();
    fx->Update(0.125f);
    EXPECT_TRUE(runs.empty());
    // Reset runs OnReset and revives the system. Play clears the pause that the death set, so the
    // next tick gives births again.
    fx->Reset();
    fx->Play();
    EXPECT_TRUE(fx->IsAlive());
    fx->Update(0.125f);
    EXPECT_EQ(Names(runs), (std::vector<std::string>{"OnReset", "OnBornParticle", "OnBornParticle"}));
}

TEST_F(EffectTreeTest, InEditModeTheDeadSystemLeavesTheNodeAliveAndUnpaused)
{
    RunLog runs;
    auto* fx = Root<Logged<CGParticleEffect>>(u"ps");
    fx->m_pRuns = &runs;
    // In edit mode the end of the system still runs OnDeadPS, and only once over five ticks. It
    // neither pauses the node nor marks it dead.
    fx->m_blEditMode = true;
    fx->SetSystem(StillSystem(1, 0.1f).Get());
    for (int i = 0; i < 5; ++i)
        fx->Update(0.1f);
    EXPECT_EQ(Names(runs).back(), "OnDeadPS");
    int deadPS = 0;
    for (const HandlerRun& r : runs)
        deadPS += r.name == "OnDeadPS";
    EXPECT_EQ(deadPS, 1);
    EXPECT_FALSE(fx->IsPaused());
    EXPECT_TRUE(fx->IsAlive());
}

TEST_F(EffectTreeTest, AMovingEmitterLeavesItsParticlesBehindAndTheBirthSwitchesAreTheParticleEffects)
{
    auto* root = Root<CGEffectContainer>(u"root");
    root->Pause();  // the root's own tick is not under test
    auto* fx = Add<CGParticleEffect>(root, u"ps");
    fx->SetSystem(StillSystem(4, 100.0f).Get());
    root->m_vPos = {100.0f, 0.0f, 0.0f};
    fx->m_vPos = {5.0f, 0.0f, 0.0f};
    fx->UpdateParams(0.01f);
    // By default the emitter stays at the origin: particles are kept in the node's own space and
    // move with the node when drawn.
    EXPECT_EQ(fx->GetSystem()->GetEmitterPos(), (CGVector3{})) << "drawn in the node's space";
    fx->m_blMoveEmitterPos = true;
    fx->UpdateParams(0.01f);
    // With m_blMoveEmitterPos the emitter takes the node's world position: the root's 100 plus the
    // node's 5.
    EXPECT_EQ(fx->GetSystem()->GetEmitterPos(), (CGVector3{105.0f, 0.0f, 0.0f}));

    auto off = CRefPtr<CGCmdEffectEvent>::Adopt(Command(u"off", CGCmdEffectEvent::kCmdDisableBorn));
    // DisableBorn is passed on to the system and marks the command processed.
    fx->ApplyEvent(off.Get(), nullptr);
    EXPECT_TRUE(off->IsProcessed());
    EXPECT_FALSE(fx->GetSystem()->GetEnableParticleBorn());
    auto kill = CRefPtr<CGCmdEffectEvent>::Adopt(Command(u"kill", CGCmdEffectEvent::kCmdKill));
    fx->ApplyEvent(kill.Get(), nullptr);
    EXPECT_FALSE(kill->IsProcessed()) << "only containers die by command";
    auto clone = CRefPtr<CGCloneEffectEvent>::Adopt(new CGCloneEffectEvent);
    // A particle effect does not take clone requests, so the request stays unprocessed.
    fx->ApplyEvent(clone.Get(), nullptr);
    EXPECT_FALSE(clone->IsProcessed());
    // Without a system the switches are still taken.
    fx->SetSystem(nullptr);
    auto on = CRefPtr<CGCmdEffectEvent>::Adopt(Command(u"on", CGCmdEffectEvent::kCmdEnableBorn));
    // EnableBorn is still marked processed even with no system to switch.
    fx->ApplyEvent(on.Get(), nullptr);
    EXPECT_TRUE(on->IsProcessed());
}

TEST_F(EffectTreeTest, FrameMarkersRunTheirHandlersAndACycleLimitPausesTheAnimation)
{
    RunLog runs;
    auto* fx = Root<Logged<CGAnimEffect>>(u"anim");
    fx->m_pRuns = &runs;
    // Two frames of 0.1 s each, and only the second carries the marker "hit".
    fx->SetAnimation(MarkedAnimation({0.1f, 0.1f}, {nullptr, u"hit"}).Get());
    // Creating the handler gives the marker something to run; its pointer is not needed
    // afterwards.
    auto* hit = HandlerOf(fx, u"OnFrameMarker.hit");
    (void)hit;
    // 0.15 s lands in the second frame, so the marker's handler runs once with a FrameMarker
    // context.
    fx->Update(0.15f);
    ASSERT_EQ(Names(runs), (std::vector<std::string>{"OnFrameMarker.hit"}));
    EXPECT_EQ(runs[0].contextKind, CGEffectEventContext::kFrameMarker);
    EXPECT_EQ(runs[0].pos, (CGVector3{11.0f, 2.0f, 0.0f})) << "frame position plus marker position";
    // 0.17 s in total is still the same frame, so the handler does not run again until the frame
    // is entered anew.
    fx->Update(0.02f);
    EXPECT_EQ(runs.size(), 1u) << "a marker runs once per visit of its frame";

    // One cycle at most: the node pauses in the update in which the animation wraps.
    fx->m_nMaxLifeCycles = 1;
    fx->Reset();
    // Two frames of 0.1 s make a 0.2 s cycle. 0.15 s is still inside the first cycle, and another
    // 0.1 s, 0.25 s in total, passes the wrap, so the node is paused and dead after the second
    // update.
    fx->Update(0.15f);
    EXPECT_TRUE(fx->IsAlive());
    fx->Update(0.1f);
    EXPECT_TRUE(fx->IsPaused());
    EXPECT_FALSE(fx->IsAlive());
    fx->Reset();
    EXPECT_TRUE(fx->IsAlive()) << "a reset rewinds the count";

    // Time factor 0: the animation stands still while fades and procs run.
    fx->Play();
    fx->m_fTimeFactor = 0.0f;
    fx->SetFlags(fx->GetFlags() | kIn);
    fx->SetVisibleWithNotice(false);
    fx->SetVisibleWithNotice(true);
    const int frame = fx->GetAnimation()->GetCurrentFrame();
    fx->Update(0.3f);
    EXPECT_EQ(fx->GetAnimation()->GetCurrentFrame(), frame);
    // The fade runs on real time, 0.3 * 1.5 = 0.45, while the time factor of 0 holds the frame in
    // place.
    EXPECT_NEAR(fx->m_fFadeAlpha, 0.45f, 1e-5f);
}

TEST_F(EffectTreeTest, UnhandledNamesListTheBuiltInsThatTheNodeStillLacks)
{
    auto* ps = Root<CGParticleEffect>(u"ps");
    // HandlerOf creates the handler, which takes OnReset out of the list.
    HandlerOf(ps, u"OnReset");
    CGStringArray names;
    EXPECT_TRUE(ps->CollectUnhandledEventNames(&names));
    std::vector<std::u16string> got;
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        got.push_back(names.GetText(i));
    // With no system only the node's own built-in names are listed, in this order.
    EXPECT_EQ(got, (std::vector<std::u16string>{u"OnEffectDead", u"OnVisibleOn", u"OnVisibleOff"}));
    ps->SetSystem(StillSystem(1, 1.0f).Get());
    HandlerOf(ps, u"OnDeadParticle");
    names.Clear();
    ps->CollectUnhandledEventNames(&names);
    // Setting a system adds its particle events, less the one now handled. That gives five names,
    // ending with OnBornParticle.
    EXPECT_EQ(names.GetCount(), 5u);
    EXPECT_EQ(std::u16string(names.GetText(4)), u"OnBornParticle");

    auto* anim = Root<CGAnimEffect>(u"anim");
    // Three frames, with the marker "a" on the first and the third.
    anim->SetAnimation(MarkedAnimation({0.1f, 0.1f, 0.1f}, {u"a", nullptr, u"a"}).Get());
    names.Clear();
    anim->CollectUnhandledEventNames(&names);
    ASSERT_EQ(names.GetCount(), 6u) << "a marker used by two frames is listed twice";
    EXPECT_EQ(std::u16string(names.GetText(5)), u"OnFrameMarker.a");
    // A null array is refused.
    EXPECT_FALSE(anim->CollectUnhandledEventNames(nullptr));
}

// ---------------------------------------------------------------- deaths

TEST_F(EffectTreeTest, AChildThatDiesInItsOwnPhaseRunsOnEffectDeadBeforeItIsRemoved)
{
    auto* root = Root<CGEffectContainer>(u"root");
    root->SetExternalHandler(&host);
    auto* ps = Add<CGParticleEffect>(root, u"ps");
    // Keep holds a reference so ps can still be inspected after its parent drops it.
    Keep(ps);
    ps->SetSystem(StillSystem(1, 0.1f).Get());
    Add<CGStaticEffect>(root, u"other");
    ReportsToHost(root, u"OnEffectDead");
    int childrenSeen = -1;
    // The probe runs when the host receives the event, so it sees the child count from inside the
    // handler.
    host.probe = [&](CGEffect*) { childrenSeen = root->GetChildCount(); };
    // The loop stops as soon as the particle child has been removed, or after ten ticks at most.
    for (int i = 0; i < 10 && root->GetChildCount() == 2; ++i)
        root->Update(0.1f);
    EXPECT_EQ(host.Events(), (std::vector<std::string>{"OnEffectDead"}));
    EXPECT_EQ(childrenSeen, 2) << "the child is still there while the handler runs";
    EXPECT_EQ(root->GetChildCount(), 1);
    // The removed child no longer has a parent. GetParent returns a counted reference, adopted
    // here.
    EXPECT_EQ(CRefPtr<CGEffect>::Adopt(ps->GetParent()).Get(), nullptr);
    EXPECT_TRUE(root->IsAlive()) << "the static child lives on";
}

TEST_F(EffectTreeTest, DeathMethodsDecideAContainersLife)
{
    auto* empty = Root<CGEffectContainer>(u"empty");
    EXPECT_FALSE(empty->IsAlive()) << "no children: dead";
    // The immortal flag keeps a container with no children alive.
    empty->SetFlags(empty->GetFlags() | CGEffect::kFlagImmortal);
    EXPECT_TRUE(empty->IsAlive());

    auto* root = Root<CGEffectContainer>(u"root");
    auto* dead = Add<CGEffectContainer>(root, u"dead");
    Add<CGStaticEffect>(root, u"s");
    root->Update(0.1f);
    EXPECT_EQ(root->GetChildCount(), 2) << "a child dead from the start is skipped, never removed";
    EXPECT_EQ(root->IndexOfChild(dead), 0);

    auto* cmd = Root<CGEffectContainer>(u"cmd");
    cmd->SetDeathMethod(CGEffectContainer::kDeathByCommand);
    EXPECT_TRUE(cmd->IsAlive());
    cmd->SetDeathMethod(7);
    EXPECT_FALSE(cmd->IsAlive());
}

TEST_F(EffectTreeTest, KillInTheLogicPhaseLeavesTheContainerListedButKillInItsParameterPhaseRemovesIt)
{
    // A renderer of its own lets the dead container still be drawn at the end.
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    auto* root = Root<CGEffectContainer>(u"root");
    root->SetDevices(renderer.Get(), nullptr);
    root->SetDeathMethod(CGEffectContainer::kDeathByCommand);

    // Killed by its own rule during the logic phase.
    auto* late = Add<CGEffectContainer>(root, u"late");
    late->SetDeathMethod(CGEffectContainer::kDeathByCommand);
    auto* go = new CGEffectLogicVariable;
    go->SetName(u"go");
    go->SetValue(true, nullptr, nullptr);
    late->GetVariables().Add(go);
    // The rule's only condition is go. The kill command is added to the rule afterwards, through
    // the predicate list.
    late->GetPredicates().Add(Rule({{u"go"}}, {}, {}));
    static_cast<CGEffectLogicPredicate*>(late->GetPredicates().GetAt(0))
        ->AddEvent(Command(u"kill", CGCmdEffectEvent::kCmdKill));

    // Killed by its own "OnEffectDead" handler, within its parameter phase.
    auto* early = Add<CGEffectContainer>(root, u"early");
    Keep(early);
    early->SetDeathMethod(CGEffectContainer::kDeathByCommand);
    // The emitter inside early has one short-lived particle. The child therefore dies within the
    // first ticks and early's OnEffectDead runs.
    Add<CGParticleEffect>(early, u"ps")->SetSystem(StillSystem(1, 0.05f).Get());
    // The kill sent by that handler ends early while its own parameter phase is handling the
    // child's death.
    Sends(HandlerOf(early, u"OnEffectDead"), u"kill", CGCmdEffectEvent::kCmdKill);

    for (int i = 0; i < 3; ++i)
        root->Update(0.05f);
    // late was killed in the logic phase, after the removal pass had run. It is dead but stays
    // listed and is still drawn.
    EXPECT_FALSE(late->IsAlive());
    EXPECT_EQ(root->IndexOfChild(late), 0) << "stays listed";
    EXPECT_TRUE(late->Draw()) << "and is still drawn";
    EXPECT_FALSE(early->IsAlive());
    EXPECT_EQ(root->IndexOfChild(early), -1) << "removed in the tick it was killed";
    late->Reset();
    EXPECT_TRUE(late->IsAlive()) << "a reset brings a killed container back";
}

// ---------------------------------------------------------------- events

TEST_F(EffectTreeTest, CompleteReachesTheRootsHostWithTheNodeThatSentIt)
{
    auto* root = Root<CGEffectContainer>(u"root", u"R");
    auto* box = Add<CGEffectContainer>(root, u"box", u"B");
    auto* leaf = Add<CGStaticEffect>(box, u"leaf");
    // Recomputes the full IDs once the tree is built.
    root->UpdateFullID();
    leaf->SetExternalHandler(&host);  // stored on the root
    EXPECT_EQ(root->GetExternalHandler(), &host);
    CGCmdEffectEvent* done =
        Sends(HandlerOf(leaf, u"OnReset"), u"done", CGCmdEffectEvent::kCmdComplete, CGEffectEvent::kToExternalHandler);
    // Reset runs OnReset, whose Complete reaches the root's host with leaf as the sender.
    leaf->Reset();
    ASSERT_EQ(host.got.size(), 1u);
    EXPECT_EQ(host.got[0].sender, leaf);
    EXPECT_EQ(host.got[0].cmd, CGCmdEffectEvent::kCmdComplete);
    EXPECT_TRUE(done->IsProcessed());
    // Nodes themselves ignore Complete.
    auto complete = CRefPtr<CGCmdEffectEvent>::Adopt(Command(u"c", CGCmdEffectEvent::kCmdComplete));
    leaf->ApplyEvent(complete.Get(), nullptr);
    EXPECT_FALSE(complete->IsProcessed());
    root->Clear();
    // The root's Clear detaches the host once.
    EXPECT_EQ(host.detached, 1);
}

TEST_F(EffectTreeTest, AddressesReachSelfParentAndNodesByFullIDNearestNamespaceFirst)
{
    // Two nodes with the full ID "N.x", one in each namespaced subtree.
    RunLog runs;
    auto* root = Root<CGEffectContainer>(u"root");
    auto* a = Add<CGEffectContainer>(root, u"a", u"N");
    auto* ax = Add<Logged<CGStaticEffect>>(a, u"x");
    auto* b = Add<CGEffectContainer>(root, u"b", u"N");
    auto* bx = Add<Logged<CGStaticEffect>>(b, u"x");
    auto* bs = Add<CGStaticEffect>(b, u"sender");
    ax->m_pRuns = &runs;
    bx->m_pRuns = &runs;
    root->UpdateFullID();
    // Both x nodes have the full ID "N.x", because each sits under a container with the namespace
    // N.
    ASSERT_EQ(std::u16string(bx->GetFullID()), u"N.x");

    // From bs the search starts in its own namespaced subtree b, so it finds bx rather than the
    // earlier ax.
    auto found = CRefPtr<CGEffect>::Adopt(bs->FindByID(u"N.x"));
    EXPECT_EQ(found.Get(), bx) << "the sender's own subtree first";
    found = CRefPtr<CGEffect>::Adopt(root->FindByID(u"N.x"));
    EXPECT_EQ(found.Get(), ax) << "from outside: the first in depth-first order";
    // kAddrToParent ignores the ID argument.
    found = CRefPtr<CGEffect>::Adopt(bs->GetByAddress(CGEffectEvent::kAddrToParent, nullptr));
    EXPECT_EQ(found.Get(), b);
    // An address by path given the sender's own path finds nothing.
    found = CRefPtr<CGEffect>::Adopt(bs->GetByAddress(CGEffectEvent::kAddrByPath, u"root\\b\\sender\\"));
    EXPECT_EQ(found.Get(), nullptr);
    // The search is by full ID, so the plain ID "x" matches no node.
    EXPECT_EQ(CRefPtr<CGEffect>::Adopt(root->FindByID(u"x")).Get(), nullptr);

    // Sending "By ID": the listed full IDs; "To Childs" with IDs reaches nobody;
    // an empty list means the sender.
    auto byId = CRefPtr<CGCmdEffectEvent>::Adopt(Command(u"e", CGCmdEffectEvent::kCmdExecHandler));
    byId->m_strArg1.Assign(u"ping");
    // The same full ID is listed twice. Each entry is resolved and sent on its own, so "ping" runs
    // twice on x nodes.
    byId->AddAddrID(u"N.x");
    byId->AddAddrID(u"N.x");
    EXPECT_TRUE(bs->SendEvent(byId.Get(), nullptr));
    EXPECT_EQ(Names(runs, "x"), (std::vector<std::string>{"ping", "ping"}));
    EXPECT_TRUE(byId->IsProcessed());
    runs.clear();
    byId->m_nAddrType = CGEffectEvent::kAddrToChilds;
    bs->SendEvent(byId.Get(), nullptr);
    EXPECT_TRUE(runs.empty());
    byId->ClearAddrIDs();
    bx->SendEvent(byId.Get(), nullptr);
    EXPECT_EQ(Names(runs), (std::vector<std::string>{"ping"}));
    EXPECT_FALSE(bs->SendEvent(nullptr, nullptr));
}

TEST_F(EffectTreeTest, AnExternalVariableReportsToTheNearestInstalledCallback)
{
    std::vector<std::string> reports;
    struct Sink {
        static void Root(const char16_t* name, void* user, bool value)
        {
            static_cast<std::vector<std::string>*>(user)->push_back("root " + Narrow(name) + (value ? "=1" : "=0"));
        }
        static void Own(const char16_t* name, void* user, bool value)
        {
            static_cast<std::vector<std::string>*>(user)->push_back("own " + Narrow(name) + (value ? "=1" : "=0"));
        }
    };
    auto* root = Root<CGEffectContainer>(u"root");
    // The callback receives the variable's name, the user pointer given here, and the new value.
    root->SetExtVarCallback(&Sink::Root, &reports);
    auto* leaf = Add<CGStaticEffect>(root, u"leaf");
    // The variable is marked external, so its changes are reported through a callback.
    TestEffect::AddVarTo(leaf->GetVariables(), u"flag", false, CGBasicEffectLogicVariable::kFlagExternal);
    CGEffectEventHandler* onReset = HandlerOf(leaf, u"OnReset");
    EXPECT_EQ(onReset->m_nExecType, 0) << "a handler made by name runs its first firing rule only";
    // With kSetVar alone in the mask, the handler sets the named variable and sends nothing.
    onReset->m_nFieldMask = CGEffectEventHandler::kSetVar;
    onReset->m_strVarName.Assign(u"flag");
    leaf->Reset();
    // The variable was already false, so the first reset reports only the change to true. The
    // report goes through the root's callback because the leaf has none.
    EXPECT_EQ(reports, (std::vector<std::string>{"root flag=1"}));
    reports.clear();
    leaf->SetExtVarCallback(&Sink::Own, &reports);
    leaf->Reset();  // back to false, then set again
    // Now that the leaf has its own callback, the leaf reports there and the root's callback hears
    // nothing. The reset first returns the variable to false, then OnReset sets it again.
    EXPECT_EQ(reports, (std::vector<std::string>{"own flag=0", "own flag=1"}));
}

// ---------------------------------------------------------------- clones

TEST_F(EffectTreeTest, ACloneRequestCopiesATemplateWithCloneIDsAndTheCloneRunsApart)
{
    RunLog runs;
    auto* root = Root<CGEffectContainer>(u"root", u"R");
    auto* box = Add<CGEffectContainer>(root, u"box");
    auto* tpl = Add<CGStaticEffect>(box, u"tpl", u"T");
    tpl->SetFlags(CGEffect::kFlagTemplate);  // hidden too
    tpl->m_vPos = {1.0f, 2.0f, 3.0f};
    TestEffect::AddVarTo(tpl->GetVariables(), u"v", false);
    HandlerOf(tpl, u"OnReset")->m_nFieldMask = CGEffectEventHandler::kSetVar;
    HandlerOf(tpl, u"OnReset")->m_strVarName.Assign(u"v");
    root->UpdateFullID();
    // The template's full ID joins the root's namespace R with its own namespace T.
    ASSERT_EQ(std::u16string(tpl->GetFullID()), u"R.T.tpl");

    auto request = CRefPtr<CGCloneEffectEvent>::Adopt(new CGCloneEffectEvent);
    request->m_strTemplateSrcID.Assign(u"R.T.tpl");
    request->m_nPosSrc = CGCloneEffectEvent::kPosFromContext;
    request->m_nAddrType = CGEffectEvent::kAddrToSelf;
    // kPosFromContext places the clone at the context's position (40, 50, 0).
    CGEffectEventContext at{CGEffectEventContext::kParticleDied, {40.0f, 50.0f, 0.0f}};
    // The request is addressed to self, so the box, which holds the template, makes the clone.
    ASSERT_TRUE(box->SendEvent(request.Get(), &at));
    EXPECT_TRUE(request->IsProcessed());
    // The clone is appended after the template.
    ASSERT_EQ(box->GetChildCount(), 2);
    auto clone = CRefPtr<CGEffect>::Adopt(box->GetChild(1));
    EXPECT_EQ(std::u16string(clone->GetID()), u"tpl_clone");
    EXPECT_EQ(std::u16string(clone->GetNamespaceID()), u"T_clone");
    EXPECT_EQ(std::u16string(clone->GetFullID()), u"T_clone.tpl_clone") << "not recomputed on adding";
    EXPECT_EQ(clone->GetFlags(), 0) << "hidden like its template, but no template";
    EXPECT_EQ(clone->m_vPos, (CGVector3{40.0f, 50.0f, 0.0f}));
    EXPECT_EQ(CRefPtr<CGEffect>::Adopt(clone->GetParent()).Get(), box);

    // The clone's logic is its own; its handlers carry the copies' suffix.
    EXPECT_FALSE(clone->HasHandler(u"OnReset"));
    // Running the renamed handler sets v on the clone only, because the clone's variables are
    // copies.
    EXPECT_TRUE(clone->ExecHandler(u"OnReset_clone", nullptr));
    auto value = [](CGEffect* fx) {
        auto v = CRefPtr<CGBasicEffectLogicVariable>::Adopt(fx->FindVariable(u"v"));
        return v && v->GetValue();
    };
    EXPECT_TRUE(value(clone.Get()));
    EXPECT_FALSE(value(tpl));

    // No template found: nothing made, still processed; a non-container ignores it.
    request->m_strTemplateSrcID.Assign(u"nowhere");
    // The processed flag is cleared before each reuse of the request.
    request->SetProcessed(false);
    box->ApplyEvent(request.Get(), nullptr);
    EXPECT_TRUE(request->IsProcessed());
    EXPECT_EQ(box->GetChildCount(), 2);
    request->SetProcessed(false);
    tpl->ApplyEvent(request.Get(), nullptr);
    EXPECT_FALSE(request->IsProcessed());
}

// Events of one reset that clone a pre-warmed emitter again and again: the
// pre-warm work of that update is bounded, and each clone's is completed at
// the next updates, so the tree ends up as if every pre-warm had run at once.
TEST_F(EffectTreeTest, ClonesOfAPreWarmedEmitterShareOneUpdatesPreWarmAndCatchUpAfter)
{
    // An emitter needs 750 steps of pre-warm for its 30 s, each over a pool of 4096 particles. For
    // nine emitters this is more work than one update's bound allows.
    constexpr int kPool = 4096, kClones = 8, kSteps = 750;  // a pre-warm of 30 s
    auto* box = Root<CGEffectContainer>(u"box");
    auto* tpl = Add<CGParticleEffect>(box, u"flame");
    tpl->SetFlags(CGEffect::kFlagTemplate | CGEffect::kFlagVisible);  // its clones show
    auto ps = StillSystem(kPool, 1000.0f);
    // On reset the system is to run 30 s of time at once.
    ps->SetOnResetForceTimeUpdateTime(30.0f);
    // Outside an update's bound a pre-warm runs whole, as it always did.
    ps->Reset();
    EXPECT_EQ(ps->GetPrewarmStepsLeft(), 0);
    tpl->SetSystem(ps.Get());
    box->UpdateFullID();
    CGEffectEventHandler* onReset = HandlerOf(box, u"OnReset");
    // Adds sending the handler's events to what the handler does.
    onReset->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
    for (int i = 0; i < kClones; ++i) {
        // Each of the eight requests clones the template into the box, so one reset makes eight
        // clones.
        auto* clone = new CGCloneEffectEvent;
        clone->m_strTemplateSrcID.Assign(u"flame");
        clone->m_nAddrType = CGEffectEvent::kAddrToSelf;
        ASSERT_TRUE(onReset->GetEvents()->Add(clone));
    }

    // Steps still owed by each child's system, with -1 for a child that has none.
    auto stepsLeft = [&] {
        std::vector<int> left;
        for (int i = 0; i < box->GetChildCount(); ++i) {
            auto child = CRefPtr<CGEffect>::Adopt(box->GetChild(i));
            auto* system = static_cast<CGParticleEffect*>(child.Get())->GetSystem();
            left.push_back(system ? system->GetPrewarmStepsLeft() : -1);
        }
        return left;
    };
    box->Reset();
    ASSERT_EQ(box->GetChildCount(), 1 + kClones);
    int64_t done = 0;
    bool deferred = false;
    for (int left : stepsLeft()) {
        ASSERT_GE(left, 0);
        ASSERT_LE(left, kSteps);
        // An emitter's work done is its finished steps times its pool. The sum over all emitters
        // must stay within the per-scope bound.
        done += int64_t{kSteps - left} * kPool;
        deferred = deferred || left > 0;
    }
    EXPECT_LE(done, CParticleSystem::kPrewarmParticleStepsPerScope);
    EXPECT_TRUE(deferred);
    // The first emitters reset got their whole pre-warm.
    EXPECT_EQ(stepsLeft()[0], 0);

    // Eight updates of 0.01 s finish every deferred pre-warm.
    for (int i = 0; i < 8; ++i)
        box->Update(0.01f);
    EXPECT_EQ(stepsLeft(), std::vector<int>(1 + kClones, 0));
}

TEST_F(EffectTreeTest, ClonesArePlacedByTheirSourceAndCanSortTheContainerByDepth)
{
    auto* box = Root<CGEffectContainer>(u"box");
    auto* tpl = Add<CGStaticEffect>(box, u"tpl");
    tpl->SetFlags(CGEffect::kFlagVisible | CGEffect::kFlagTemplate);
    // The template's position (1, 1, 2) is what a clone keeps when its source gives no position.
    tpl->m_vPos = {1.0f, 1.0f, 2.0f};
    Add<CGStaticEffect>(box, u"far")->m_vPos.z = 9.0f;
    box->UpdateFullID();
    struct Case {
        int32_t source;
        bool withContext;
        CGVector3 expected;
    };
    const CGEffectEventContext context{CGEffectEventContext::kFrameMarker, {7.0f, 8.0f, 0.0f}};
    // Four position sources are tried. Coordinates take the request's m_vPos, and the context
    // source takes the context's position when one is given. The template's own position is used
    // without a context and, in this setup, for the last mouse click.
    for (const Case& c : {Case{CGCloneEffectEvent::kPosCoords, false, {3.0f, 4.0f, 5.0f}},
                          Case{CGCloneEffectEvent::kPosFromContext, true, {7.0f, 8.0f, 0.0f}},
                          Case{CGCloneEffectEvent::kPosFromContext, false, {1.0f, 1.0f, 2.0f}},
                          Case{CGCloneEffectEvent::kPosLastMouseClick, true, {1.0f, 1.0f, 2.0f}}}) {
        auto request = CRefPtr<CGCloneEffectEvent>::Adopt(new CGCloneEffectEvent);
        request->m_strTemplateSrcID.Assign(u"tpl");
        request->m_nPosSrc = c.source;
        request->m_vPos = {3.0f, 4.0f, 5.0f};
        box->ApplyEvent(request.Get(), c.withContext ? &context : nullptr);
        auto made = CRefPtr<CGEffect>::Adopt(box->GetChild(box->GetChildCount() - 1));
        EXPECT_EQ(made->m_vPos, c.expected) << "source " << c.source;
    }
    auto sorted = CRefPtr<CGCloneEffectEvent>::Adopt(new CGCloneEffectEvent);
    sorted->m_strTemplateSrcID.Assign(u"tpl");
    // The sorting request's clone lands at depth 6.
    sorted->m_vPos = {0.0f, 0.0f, 6.0f};
    sorted->m_blSortEffectsByZ = true;
    box->ApplyEvent(sorted.Get(), nullptr);
    std::vector<float> depths;
    for (int i = 0; i < box->GetChildCount(); ++i)
        depths.push_back(CRefPtr<CGEffect>::Adopt(box->GetChild(i))->GetDepth());
    // Sorting puts the deepest first: far at 9, the new clone at 6, the coordinate clone at 5,
    // three at 2, and the context clone at 0. The three at 2 are the template and the two clones
    // that took its position.
    EXPECT_EQ(depths, (std::vector<float>{9.0f, 6.0f, 5.0f, 2.0f, 2.0f, 2.0f, 0.0f}));
}

TEST_F(EffectTreeTest, CopiesOfContainersHoldClonesAndCopiesOfStaticsShareTheirPictures)
{
    auto* root = Root<CGEffectContainer>(u"root");
    root->SetDeathMethod(CGEffectContainer::kDeathByCommand);
    auto* pic = Add<CGStaticEffect>(root, u"pic");
    pic->AddGeometry(Quad(m_renderer.Get(), 0, 0, 10, 10).Get());
    pic->AddGeometry(Quad(m_renderer.Get(), 0, 0, 5, 5).Get());
    // Clone copies the whole container, its child included.
    auto copy = CRefPtr<CGEffect>::Adopt(root->Clone());
    Keep(copy.Get());
    ASSERT_EQ(copy->GetChildCount(), 1);
    auto copied = CRefPtr<CGEffect>::Adopt(copy->GetChild(0));
    EXPECT_NE(copied.Get(), pic);
    EXPECT_EQ(CRefPtr<CGEffect>::Adopt(copied->GetParent()).Get(), copy.Get());
    EXPECT_EQ(CRefPtr<CGEffect>::Adopt(pic->GetParent()).Get(), root);
    EXPECT_EQ(static_cast<CGEffectContainer*>(copy.Get())->GetDeathMethod(), CGEffectContainer::kDeathByCommand);
    auto* copiedPic = static_cast<CGStaticEffect*>(copied.Get());
    ASSERT_EQ(copiedPic->GetGeometryCount(), 2);
    EXPECT_EQ(copiedPic->GetGeometry(0), pic->GetGeometry(0)) << "shared, not copied";
    // Removing the copy's geometries leaves the source's list untouched. The lists are separate
    // even though their entries are shared.
    copiedPic->RemoveAllGeometries();
    EXPECT_EQ(pic->GetGeometryCount(), 2);
}

TEST_F(EffectTreeTest, SortingByDepthReachesGrandchildrenAndPickingPrefersTheNearestThenTheLater)
{
    auto* root = Root<CGEffectContainer>(u"root");
    for (float z : {1.0f, 5.0f, 3.0f})
        Add<CGStaticEffect>(root, u"s")->m_vPos.z = z;
    auto* inner = Add<CGEffectContainer>(root, u"inner");
    inner->m_vPos.z = 4.0f;
    for (float z : {2.0f, 0.5f})
        Add<CGStaticEffect>(inner, u"t")->m_vPos.z = z;
    auto depths = [](CGEffect* c) {
        std::vector<float> out;
        for (int i = 0; i < c->GetChildCount(); ++i)
            out.push_back(CRefPtr<CGEffect>::Adopt(c->GetChild(i))->GetDepth());
        return out;
    };
    // false sorts the deepest first. The inner container takes its place among the root's children
    // by its own depth of 4.
    root->SortChildrenByZ(false);
    EXPECT_EQ(depths(root), (std::vector<float>{5.0f, 4.0f, 3.0f, 1.0f}));
    // The inner container's own children come out deepest first too.
    EXPECT_EQ(depths(inner), (std::vector<float>{2.0f, 0.5f}));
    root->SortChildrenByZ(true);
    // true reverses the order: nearest first.
    EXPECT_EQ(depths(root), (std::vector<float>{1.0f, 3.0f, 4.0f, 5.0f}));

    // Picking: two overlapping quads of equal depth, then a nearer one.
    auto* pick = Root<CGEffectContainer>(u"pick");
    pick->m_vPos = {100.0f, 0.0f, 0.0f};
    auto* first = Add<CGStaticEffect>(pick, u"first");
    first->AddGeometry(Quad(m_renderer.Get(), 0, 0, 20, 20).Get());
    auto* second = Add<CGStaticEffect>(pick, u"second");
    second->AddGeometry(Quad(m_renderer.Get(), 10, 10, 30, 30).Get());
    // The point (115, 15) is taken into the container's space as (15, 15), which lies inside both
    // quads.
    auto hit = CRefPtr<CGEffect>::Adopt(pick->ChildFromPoint(115.0f, 15.0f));
    EXPECT_EQ(hit.Get(), second) << "equal depths: the later one";
    first->m_vPos.z = -1.0f;
    hit = CRefPtr<CGEffect>::Adopt(pick->ChildFromPoint(115.0f, 15.0f));
    EXPECT_EQ(hit.Get(), first) << "the nearer one";
    // (15, 15) becomes (-85, 15) in the container's space, which is outside both quads.
    hit = CRefPtr<CGEffect>::Adopt(pick->ChildFromPoint(15.0f, 15.0f));
    EXPECT_EQ(hit.Get(), nullptr) << "the point is taken into the container's space";
    CGRect bounds;
    ASSERT_TRUE(pick->GetBoundingRect(bounds, true));
    // The union of the two quads, 0 to 30 on both axes, moved by the container's 100 on x.
    EXPECT_EQ(bounds, (CGRect{100.0f, 0.0f, 130.0f, 30.0f, 0.0f}));
}

TEST_F(EffectTreeTest, PathsFindChildrenSegmentBySegment)
{
    auto* root = Root<CGEffectContainer>(u"root");
    auto* box = Add<CGEffectContainer>(root, u"box");
    auto* leaf = Add<CGStaticEffect>(box, u"leaf");
    CGString path;
    leaf->GetPath(path);
    EXPECT_EQ(std::u16string(path.c_str()), u"root\\box\\leaf\\");
    // The path names the parent, and the second argument is the child's ID within it.
    auto found = CRefPtr<CGEffect>::Adopt(root->FindChildByPath(u"root\\box\\", u"leaf"));
    EXPECT_EQ(found.Get(), leaf);
    // With no ID given, the node at the path itself is returned.
    found = CRefPtr<CGEffect>::Adopt(root->FindChildByPath(u"root\\box\\", nullptr));
    EXPECT_EQ(found.Get(), box);
    // Each segment must match a whole ID, so "rooty" does not match "root".
    found = CRefPtr<CGEffect>::Adopt(root->FindChildByPath(u"rooty\\box\\", nullptr));
    EXPECT_EQ(found.Get(), nullptr);
    found = CRefPtr<CGEffect>::Adopt(root->FindChildByID(u"leaf"));
    EXPECT_EQ(found.Get(), nullptr) << "direct children only";
}

// ---------------------------------------------------------------- the nesting guard

std::vector<std::string>& LogLines()
{
    // Static, so a lambda without captures can fill it.
    static std::vector<std::string> lines;
    return lines;
}

TEST_F(EffectTreeTest, AHandlerThatRunsItselfAgainStopsAtTheNestingCapWithOneLogLine)
{
    qxtest::TempDir logDir;
    // Logs go to a temporary folder, and the observer receives each line as it is written.
    SetLogFolder(qxplat::Utf8ToUtf16(logDir.Path()).c_str());
    LogLines().clear();
    SetLogLineObserver([](const char16_t*, const char16_t* line) { LogLines().push_back(Narrow(line)); });
    RunLog runs;
    auto* fx = Root<Logged<CGStaticEffect>>(u"loop");
    fx->m_pRuns = &runs;
    // The handler "again" sends ExecHandler naming itself, so each run starts the next one.
    Sends(HandlerOf(fx, u"again"), u"again", CGCmdEffectEvent::kCmdExecHandler)->m_strArg1.Assign(u"again");
    fx->ExecHandler(u"again", nullptr);
    // The outermost run plus kMaxHandlerNesting nested ones all run. The call after them is
    // skipped and logged once, with the handler's name in the line.
    EXPECT_EQ(runs.size(), static_cast<size_t>(CGEffect::kMaxHandlerNesting) + 1) << "the last call is skipped";
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_NE(LogLines()[0].find("again"), std::string::npos);
    // The guard is per outermost run: the next run goes as deep and logs again.
    runs.clear();
    fx->ExecHandler(u"again", nullptr);
    EXPECT_EQ(runs.size(), static_cast<size_t>(CGEffect::kMaxHandlerNesting) + 1);
    EXPECT_EQ(LogLines().size(), 2u);

    // Two children that each reset their parent from their own reset: every
    // level starts two more, so the count of runs stops it, not the depth.
    auto* parent = Root<Logged<CGEffectContainer>>(u"parent");
    runs.clear();
    parent->m_pRuns = &runs;
    // Each child's OnReset sends Reset to its parent, and the parent's reset resets both children
    // again, so the runs double at every level.
    for (const char16_t* id : {u"a", u"b"})
        Sends(HandlerOf(Add<CGStaticEffect>(parent, id), u"OnReset"), u"up", CGCmdEffectEvent::kCmdReset,
              CGEffectEvent::kToObject, CGEffectEvent::kAddrToParent);
    parent->Reset();
    // The cap on runs per dispatch ends this growth, and the total stays under three times the
    // cap.
    EXPECT_LT(runs.size(), static_cast<size_t>(CGEffect::kMaxHandlerRunsPerDispatch) * 3);
    EXPECT_EQ(LogLines().size(), 4u) << "each child's reset starts an outermost run of its own";
    ShutdownLog();
}

// Clone requests that fire again and again stop adding emitters where the
// tree's particles reach the bound, with one log line for the tree; one
// that fits comes in again once an emitter has gone.
TEST_F(EffectTreeTest, CloneRequestsStopAtTheTreesParticleBoundWithOneLogLine)
{
    qxtest::TempDir logDir;
    SetLogFolder(qxplat::Utf8ToUtf16(logDir.Path()).c_str());
    LogLines().clear();
    SetLogLineObserver([](const char16_t*, const char16_t* line) { LogLines().push_back(Narrow(line)); });
    constexpr int kPool = 4096;
    // How many full emitters fit under the tree's particle bound.
    constexpr int kFits = static_cast<int>(CGEffect::kMaxTreeParticles / kPool);
    auto* box = Root<CGEffectContainer>(u"box");
    auto* tpl = Add<CGParticleEffect>(box, u"flame");
    tpl->SetFlags(CGEffect::kFlagTemplate | CGEffect::kFlagVisible);  // never updated: not counted
    tpl->SetSystem(StillSystem(kPool, 1000.0f).Get());
    auto* still = Add<CGParticleEffect>(box, u"small");
    // A living emitter of half a pool counts against the bound too.
    still->SetSystem(StillSystem(kPool / 2, 1000.0f).Get());
    box->UpdateFullID();
    auto request = CRefPtr<CGCloneEffectEvent>::Adopt(new CGCloneEffectEvent);
    request->m_strTemplateSrcID.Assign(u"flame");
    request->m_nAddrType = CGEffectEvent::kAddrToSelf;
    for (int i = 0; i < kFits + 8; ++i) {
        request->SetProcessed(false);
        box->ApplyEvent(request.Get(), nullptr);
        // Every request is marked processed, including those refused at the bound.
        EXPECT_TRUE(request->IsProcessed()) << i;
    }
    // The half-size emitter leaves room for one clone fewer.
    EXPECT_EQ(box->GetChildCount(), 2 + kFits - 1);
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_NE(LogLines()[0].find("flame"), std::string::npos);

    // An emitter gone makes room for one clone.
    auto last = CRefPtr<CGEffect>::Adopt(box->GetChild(box->GetChildCount() - 1));
    // Removing and clearing a clone takes its particles out of the count.
    box->RemoveChild(last.Get());
    last->Clear();
    for (int i = 0; i < 2; ++i) {
        request->SetProcessed(false);
        box->ApplyEvent(request.Get(), nullptr);
    }
    EXPECT_EQ(box->GetChildCount(), 2 + kFits - 1) << "one removed, one more in, then the bound again";
    EXPECT_EQ(LogLines().size(), 1u) << "once per tree";
    ShutdownLog();
}

// A reset that asks for tens of thousands of clones, as a small file can: a
// handler that sends sixteen clone requests and runs itself twice more, until
// the cap on handler runs stops it. The tree goes through its record first.
// Clones of a template that adds no particle record stop at the tree's node
// bound, clones of an emitter at its particle bound; one log line either way.
TEST_F(EffectTreeTest, ACloneStormReadFromARecordStopsAtTheTreesNodeOrParticleBound)
{
    qxtest::TempDir logDir;
    SetLogFolder(qxplat::Utf8ToUtf16(logDir.Path()).c_str());
    LogLines().clear();
    SetLogLineObserver([](const char16_t*, const char16_t* line) {
        // Only clone-bound lines are kept, so lines from the nesting guard during the storm do not
        // count.
        if (Narrow(line).find("clone of") != std::string::npos)
            LogLines().push_back(Narrow(line));
    });
    constexpr int kPool = 4096;
    const struct {
        const char* what;
        std::function<CRefPtr<CGEffect>()> make;
        int64_t clones;
    } cases[] = {
        {"emitter with an empty pool",
         [] {
             auto fx = New<CGParticleEffect>(u"flame");
             fx->SetSystem(StillSystem(0, 1000.0f).Get());
             // Detach hands the reference over to the adopting pointer that is returned.
             return CRefPtr<CGEffect>::Adopt(fx.Detach());
         },
         CGEffect::kMaxTreeNodes - 2},
        {"empty container", [] { return CRefPtr<CGEffect>::Adopt(New<CGEffectContainer>(u"flame").Detach()); },
         CGEffect::kMaxTreeNodes - 2},
        {"emitter of 4,096 particles",
         [] {
             auto fx = New<CGParticleEffect>(u"flame");
             fx->SetSystem(StillSystem(kPool, 1000.0f).Get());
             return CRefPtr<CGEffect>::Adopt(fx.Detach());
         },
         CGEffect::kMaxTreeParticles / kPool},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogLines().clear();
        CGMemBuffer bytes;
        // The buffer gets room in advance and starts empty for writing.
        bytes.Reserve(4096);
        bytes.SetSize(0);
        {
            auto box = New<CGEffectContainer>(u"box");
            CRefPtr<CGEffect> tpl = c.make();
            tpl->SetFlags(CGEffect::kFlagTemplate | CGEffect::kFlagVisible);
            ASSERT_TRUE(box->AddChild(tpl.Get()));
            // storm holds sixteen clone requests, each addressed to the box.
            CGEffectEventHandler* storm = HandlerOf(box.Get(), u"storm");
            storm->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
            for (int i = 0; i < 16; ++i) {
                auto* request = new CGCloneEffectEvent;
                request->m_strTemplateSrcID.Assign(u"flame");
                request->m_nAddrType = CGEffectEvent::kAddrToSelf;
                ASSERT_TRUE(storm->GetEvents()->Add(request));
            }
            // storm runs itself twice more each time it runs, and each run sends sixteen requests.
            // The runs keep growing until the cap on handler runs.
            for (int i = 0; i < 2; ++i)
                Sends(storm, u"again", CGCmdEffectEvent::kCmdExecHandler)->m_strArg1.Assign(u"storm");
            // OnReset starts the storm.
            Sends(HandlerOf(box.Get(), u"OnReset"), u"go", CGCmdEffectEvent::kCmdExecHandler)
                ->m_strArg1.Assign(u"storm");
            box->UpdateFullID();
            CGRecord w(bytes, CGRecord::Mode::Write);
            ASSERT_TRUE(box->Serialize(w));
            // The original tree is cleared, so only the tree that ReadEffect builds from the bytes
            // is reset below.
            box->Clear();
        }
        bytes.SetReadPos(0);
        CGRecord r(bytes, CGRecord::Mode::Read);
        auto tree = CRefPtr<CGEffect>::Adopt(ReadEffect(r));
        ASSERT_TRUE(tree);
        tree->Reset();
        // The template plus the clones that fit. That is the node bound less two for the box and
        // the template, or the particle bound divided by the pool.
        EXPECT_EQ(tree->GetChildCount(), 1 + c.clones);
        ASSERT_EQ(LogLines().size(), 1u);
        EXPECT_NE(LogLines()[0].find("flame"), std::string::npos);
        tree->Clear();
    }
    ShutdownLog();
}

// Children that die in one update all go in that update, however many stand
// between them: the living keep their order and their parent, each death
// runs "OnEffectDead" first, and a handler that clones and sorts the list
// meanwhile leaves no gap in it.
TEST_F(EffectTreeTest, ManyChildrenDyingInOneUpdateAllGoAndTheLivingKeepTheirPlaces)
{
    constexpr int kPairs = 2000;
    for (const bool sortsMeanwhile : {false, true}) {
        SCOPED_TRACE(sortsMeanwhile ? "a handler clones and sorts meanwhile" : "nothing else happens");
        RunLog runs;
        auto* root = Root<Logged<CGEffectContainer>>(u"root");
        root->m_pRuns = &runs;
        // Immortal, so the root lives whatever happens to its children.
        root->SetFlags(root->GetFlags() | CGEffect::kFlagImmortal);
        std::vector<CGEffect*> living, dying;
        for (int i = 0; i < kPairs; ++i) {
            auto* ps = Add<CGParticleEffect>(root, u"ps");
            // One particle, which dies within the first ticks.
            ps->SetSystem(StillSystem(1, 0.05f).Get());
            Keep(ps);
            dying.push_back(ps);
            auto* still = Add<CGStaticEffect>(root, u"still");
            // Depths cycle from 0 to 6, so sorting has real work to do.
            still->m_vPos.z = static_cast<float>(i % 7);
            living.push_back(still);
        }
        if (sortsMeanwhile) {
            auto* mark = Add<CGStaticEffect>(root, u"mark");
            mark->SetFlags(CGEffect::kFlagTemplate);
            mark->m_vPos.z = 3.5f;
            // Each death runs OnEffectDead, which clones mark at depth 3.5 and sorts the list
            // while removals are still under way.
            auto* request = new CGCloneEffectEvent;
            request->m_strTemplateSrcID.Assign(u"mark");
            request->m_nAddrType = CGEffectEvent::kAddrToSelf;
            request->m_blSortEffectsByZ = true;
            CGEffectEventHandler* dead = HandlerOf(root, u"OnEffectDead");
            dead->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
            ASSERT_TRUE(dead->GetEvents()->Add(request));
            root->UpdateFullID();
        } else {
            HandlerOf(root, u"OnEffectDead");
        }
        auto removed = [&] {
            size_t n = 0;
            for (CGEffect* ps : dying)
                n += CRefPtr<CGEffect>::Adopt(ps->GetParent()) ? 0 : 1;
            return n;
        };
        for (int i = 0; i < 10 && removed() < dying.size(); ++i) {
            root->Update(0.05f);
            // OnEffectDead has run once for every child removed so far, and never for a child
            // still listed.
            EXPECT_EQ(Names(runs, "root"), std::vector<std::string>(removed(), "OnEffectDead"));
        }
        ASSERT_EQ(removed(), dying.size());
        for (CGEffect* ps : dying)
            EXPECT_EQ(root->IndexOfChild(ps), -1);
        std::vector<CGEffect*> still;
        for (int i = 0; i < root->GetChildCount(); ++i) {
            auto child = CRefPtr<CGEffect>::Adopt(root->GetChild(i));
            ASSERT_TRUE(child) << "no gap at " << i;
            EXPECT_EQ(CRefPtr<CGEffect>::Adopt(child->GetParent()).Get(), root);
            if (Narrow(child->GetID()) == "still")
                still.push_back(child.Get());
            if (sortsMeanwhile && i > 0) {
                auto before = CRefPtr<CGEffect>::Adopt(root->GetChild(i - 1));
                EXPECT_GE(before->GetDepth(), child->GetDepth()) << "sorted, deepest first, at " << i;
            }
        }
        // With the template and one clone per death beside the living when sorted.
        EXPECT_EQ(root->GetChildCount(), sortsMeanwhile ? 2 * kPairs + 1 : kPairs);
        if (!sortsMeanwhile)
            EXPECT_EQ(still, living) << "the living keep their order";
    }
}

} // namespace
