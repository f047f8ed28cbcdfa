// The frame loops on the manual clock, driven through the real message queue
// by the loop-turn hook: which turns update and draw in each window state,
// the play-time bookkeeping of every due tick, and the quit message ending
// the nested loops.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "gui/gui_handlers.h"
#include "platform/messages.h"
#include "platform/time.h"
#include "render/post_effect.h"

namespace {

constexpr uint64_t kLoopTestStepNs = 10000000;  // 10 ms, one due tick per turn

// Counts the frames the loops run.
class CLoopCountingLogic : public CMainLogic {
public:
    int Update(float dt) override {
        ++updates;
        return CMainLogic::Update(dt);
    }
    void Draw() override { ++draws; }

    int updates = 0;
    int draws = 0;
};

// Installs the counting application object, the manual clock and the turn
// hook (which runs `onTurn` with the turn's number) for one test.
class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        qxplat::SetManualClock(true, 0);
        g_FrameTimer.Init();
        g_pMainLogic = &m_logic;
        SetFrameLoopTurnHook(&FrameLoopTest::Turn, this);
    }
    void TearDown() override {
        SetFrameLoopTurnHook(nullptr, nullptr);
        g_pMainLogic = nullptr;
        m_logic.SetFade(nullptr);
        PumpMessagesNoAccel();  // nothing of this test stays queued
        qxplat::SetManualClock(false);
    }
    static void Turn(void* context) {
        auto* self = static_cast<FrameLoopTest*>(context);
        ++self->m_nTurns;
        qxplat::AdvanceManualClock(kLoopTestStepNs);
        if (self->m_onTurn)
            self->m_onTurn(self->m_nTurns);
    }

    CLoopCountingLogic m_logic;
    int m_nTurns = 0;
    std::function<void(int)> m_onTurn;
};

struct LoopTurnCase {
    const char* name;
    bool active, started, closing;
    int updates, draws;
};

class FrameLoopTurns : public FrameLoopTest, public ::testing::WithParamInterface<LoopTurnCase> {};

TEST_P(FrameLoopTurns, TheWindowStateDecidesWhatADueTickRuns) {
    const LoopTurnCase& c = GetParam();
    m_logic.m_blAppActive = c.active;
    m_logic.m_blStarted = c.started;
    m_logic.m_blClosing = c.closing;
    // Four turns of ticks, then the quit message on the fifth.
    m_onTurn = [](int turn) {
        if (turn == 5)
            qxplat::PostQuitMessage(0);
    };
    MainFrameLoop();
    EXPECT_TRUE(m_logic.m_blQuit);
    EXPECT_EQ(m_nTurns, 5);
    EXPECT_EQ(m_logic.updates, c.updates);
    EXPECT_EQ(m_logic.draws, c.draws);
    // Every due tick counts, whatever runs: an idle turn's 50 ms sleep moves
    // the clock too, so its next tick carries the sleep.
    const bool sleeps = !(c.active && c.started) && !c.closing;
    const float expected = sleeps ? 0.01f + 3 * 0.06f : 0.04f;
    EXPECT_NEAR(m_logic.m_fTotalPlayTime, expected, 1e-4f);
    EXPECT_NEAR(m_logic.m_fAutosaveTimer, CMainLogic::kAutosaveInterval - expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    FrameLoop, FrameLoopTurns,
    ::testing::Values(LoopTurnCase{"Active", true, true, false, 4, 4},
                      LoopTurnCase{"Inactive", false, true, false, 0, 0},
                      LoopTurnCase{"NotStarted", true, false, false, 0, 0},
                      LoopTurnCase{"ClosingWhileInactive", false, true, true, 4, 0}),
    [](const ::testing::TestParamInfo<LoopTurnCase>& info) { return std::string(info.param.name); });

TEST_F(FrameLoopTest, ATurnBeforeTheTickIsDueSleepsTheRestInsteadOfSpinning) {
    m_logic.m_blAppActive = true;
    m_logic.m_blStarted = true;
    // Turns of 4 ms: the first is not due and sleeps the 6 ms left, so the
    // second finds its tick due with the whole 10 ms.
    m_onTurn = [](int turn) {
        qxplat::AdvanceManualClock(4000000 - kLoopTestStepNs);
        if (turn == 3)
            qxplat::PostQuitMessage(0);
    };
    MainFrameLoop();
    EXPECT_EQ(m_logic.updates, 1);
    EXPECT_EQ(m_logic.draws, 1);
    EXPECT_NEAR(m_logic.m_fTotalPlayTime, 0.014f, 1e-4f);
}

TEST_F(FrameLoopTest, TheSleepBeforeATickEndsWhenItIsDueNotAtAWholeMillisecond) {
    m_logic.m_blAppActive = true;
    m_logic.m_blStarted = true;
    // Turns of 4.5 ms: the first sleeps the 5.5 ms left, not 5 ms and then
    // turns (each one a trip through the window system's events) until due.
    m_onTurn = [](int turn) {
        qxplat::AdvanceManualClock(4500000 - kLoopTestStepNs);
        if (turn == 3)
            qxplat::PostQuitMessage(0);
    };
    MainFrameLoop();
    EXPECT_EQ(m_logic.updates, 1);
    EXPECT_NEAR(m_logic.m_fTotalPlayTime, 0.0145f, 1e-5f);
}

TEST_F(FrameLoopTest, TheQuitMessageEndsANestedLoopAndEveryLaterOne) {
    m_logic.m_blAppActive = m_logic.m_blStarted = true;
    QX20::CGUIWndHandler3 dialog;
    dialog.m_nModalLoop = 1;
    m_onTurn = [](int turn) {
        if (turn == 3)
            qxplat::PostQuitMessage(0);
    };
    ModalFrameLoop(&dialog);
    EXPECT_TRUE(m_logic.m_blQuit);
    EXPECT_EQ(m_nTurns, 3);
    EXPECT_EQ(m_logic.updates, 2);

    // Nothing more runs, not even one turn.
    QX20::CQXRFadePostEffect* fade = new QX20::CQXRFadePostEffect;
    fade->StartFade(false);
    EXPECT_EQ(FadeFrameLoop(fade, true), 0);
    EXPECT_EQ(ModalFrameLoop(&dialog), 0);
    MainFrameLoop();
    EXPECT_EQ(m_nTurns, 3);
    fade->Release();
}

TEST_F(FrameLoopTest, AModalLoopEndsWhenItsHandlerLetsGo) {
    m_logic.m_blAppActive = m_logic.m_blStarted = true;
    QX20::CGUIWndHandler3 dialog;
    dialog.m_nModalLoop = 1;
    m_onTurn = [&dialog](int turn) {
        if (turn == 4)
            dialog.m_nModalLoop = 0;
    };
    ModalFrameLoop(&dialog);
    EXPECT_FALSE(m_logic.m_blQuit);
    // The end is seen before the next turn: the turn that let go still ran.
    EXPECT_EQ(m_nTurns, 4);
    EXPECT_EQ(m_logic.updates, 4);
}

// Records the steps of a modal window's run in order.
class CLoopRecordingDialog : public QX20::CGUIWndHandler3 {
public:
    bool Close() override {
        steps.push_back("close");
        return QX20::CGUIWndHandler3::Close();
    }
    std::vector<std::string> steps;
};

TEST_F(FrameLoopTest, AModalWindowTakesItsStepsAroundTheLoopAndClosesLast) {
    m_logic.m_blAppActive = m_logic.m_blStarted = true;
    // The started step sees the window counted as running; one that lets go
    // at once (a command fired on opening that leaves) ends it without a turn.
    for (const bool leaveAtOnce : {false, true}) {
        SCOPED_TRACE(leaveAtOnce ? "left at once" : "left at the second turn");
        m_nTurns = 0;
        CLoopRecordingDialog dialog;
        m_onTurn = [&dialog](int turn) {
            dialog.steps.push_back("turn");
            if (turn == 2)
                dialog.m_nModalLoop = 0;
        };
        RunModalWindow(
            &dialog, [&dialog] { dialog.steps.push_back("before close"); },
            [&dialog, leaveAtOnce] {
                dialog.steps.push_back(dialog.m_nModalLoop == 1 ? "started" : "started uncounted");
                if (leaveAtOnce)
                    dialog.m_nModalLoop = 0;
            });
        const std::vector<std::string> expected =
            leaveAtOnce ? std::vector<std::string>{"started", "before close", "close"}
                        : std::vector<std::string>{"started", "turn", "turn", "before close", "close"};
        EXPECT_EQ(dialog.steps, expected);
    }
}

TEST_F(FrameLoopTest, AFadeLoopRunsUntilTheFadeIsIdle) {
    m_logic.m_blAppActive = m_logic.m_blStarted = true;
    auto* fade = new QX20::CQXRFadePostEffect;
    m_logic.SetFade(fade);
    fade->StartFade(false);  // to black at 2 a second: 50 ticks of 10 ms, then one to go idle
    m_logic.m_blScreenFaded = true;
    FadeFrameLoop(fade, true);
    EXPECT_EQ(fade->GetState(), QX20::kQXRFadeIdle);
    EXPECT_NEAR(fade->GetColor().a, 1.0f, 1e-6f);
    EXPECT_GE(m_logic.updates, 50);
    EXPECT_LE(m_logic.updates, 52);
    EXPECT_FALSE(m_logic.m_blQuit);
    fade->Release();
}

TEST(FrameLoopPin, OnlyTheMainThreadIsPinnedAndLaterWorkersKeepTheProcessSet) {
    uint64_t before = 0, system = 0;
    ASSERT_TRUE(qxplat::GetProcessAffinityMask(&before, &system));
    PinMainThreadToFirstCpu();
    const uint64_t pinned = qxplat::GetThreadAffinityMask();
    uint64_t process = 0;
    const bool read = qxplat::GetProcessAffinityMask(&process, &system) != 0;
    uint64_t worker = 0;
    std::thread([&worker] {
        qxplat::EnterProcessAffinity();
        worker = qxplat::GetThreadAffinityMask();
    }).join();
    // Put the thread back before any check can end the test.
    qxplat::SetThreadAffinityMask(before);
    EXPECT_EQ(pinned, before & (~before + 1));
    ASSERT_TRUE(read);
    EXPECT_EQ(process, before);
    EXPECT_EQ(worker, before);
}

TEST_F(FrameLoopTest, QuitFadesToBlackLeavesTheScreenBlackAndPostsTheQuitMessage) {
    // Inactive: the closing flag alone keeps the fade's updates going.
    m_logic.m_blStarted = true;
    auto* fade = new QX20::CQXRFadePostEffect;
    m_logic.SetFade(fade);
    fade->Release();
    m_logic.Quit();
    EXPECT_TRUE(m_logic.m_blClosing);
    EXPECT_TRUE(m_logic.m_blQuit);
    EXPECT_TRUE(m_logic.m_blScreenFaded);
    EXPECT_TRUE(m_logic.m_blGUIInput);
    EXPECT_EQ(fade->GetState(), QX20::kQXRFadeIdle);
    EXPECT_NEAR(fade->GetColor().a, 1.0f, 1e-6f);
    EXPECT_EQ(m_logic.draws, 0);
    EXPECT_GE(m_logic.updates, 50);
    qxplat::MSG msg;
    ASSERT_TRUE(qxplat::PeekMessage(&msg, nullptr, 0, 0, qxplat::PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<decltype(msg.message)>(qxplat::WM_QUIT));
}

TEST_F(FrameLoopTest, AScreenFadeTurnsGUIInputOffWhileItRunsAndClearsTheFadedFlagAfter) {
    m_logic.m_blAppActive = m_logic.m_blStarted = true;
    auto* fade = new QX20::CQXRFadePostEffect;
    m_logic.SetFade(fade);
    fade->Release();
    bool inputDuringFade = true;
    bool fadedDuringFade = false;
    m_onTurn = [&](int) {
        inputDuringFade = inputDuringFade && m_logic.m_blGUIInput;
        fadedDuringFade = m_logic.m_blScreenFaded;
    };
    m_logic.RunScreenFade(true, true);
    EXPECT_FALSE(inputDuringFade);
    EXPECT_TRUE(fadedDuringFade);
    EXPECT_TRUE(m_logic.m_blGUIInput);
    EXPECT_FALSE(m_logic.m_blScreenFaded);
    EXPECT_NEAR(fade->GetColor().a, 0.0f, 1e-6f);
    EXPECT_FALSE(m_logic.m_blQuit);
}

TEST_F(FrameLoopTest, ActivationRestartsTheFrameTimer) {
    qxplat::AdvanceManualClock(400000000);  // 0.4 s while inactive
    m_logic.OnActivateApp(true);
    EXPECT_TRUE(m_logic.m_blAppActive);
    qxplat::AdvanceManualClock(kLoopTestStepNs);
    float dt = 0.0f;
    ASSERT_TRUE(g_FrameTimer.Tick(&dt));
    EXPECT_NEAR(dt, 0.010f, 1e-6f);
}

} // namespace
