/*
 * Checks single-instance locking and signalling across processes. Each test points XDG_RUNTIME_DIR
 * at a fresh temporary directory, registers a window class and opens one visible window. A forked
 * child calling SignalRunningInstance acts as a second copy, and the parent then drains its queue
 * to see the effect. One test follows claiming, restoring by title and releasing; the other starts
 * four children at once and counts their TakeSingleInstance results.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/window.h"
#include "support/temp_dir.h"

using namespace qxplat;

namespace {

constexpr const char16_t* kClass = u"QX_SINGLE_TEST";

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

// Asks from a second process (a fork that exits with the answer: 0 found, 1 not).
void ExpectSecondCopyFinds(const char16_t* title, bool found) {
    // The child leaves through _Exit, skipping exit handlers and gtest's own teardown; its exit
    // code carries the answer back.
    EXPECT_EXIT(std::_Exit(SignalRunningInstance(kClass, title) ? 0 : 1), ::testing::ExitedWithCode(found ? 0 : 1), "");
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        // The fast death-test style forks the child straight from the test, so it inherits this
        // process's state and runtime directory.
        GTEST_FLAG_SET(death_test_style, "fast");
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Keeps both the old value and whether it was set at all, so TearDown can restore it or
        // unset it exactly.
        m_oldRuntime = old ? old : "";
        m_hadRuntime = old != nullptr;
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
        ASSERT_TRUE(InitPlatform());
        WNDCLASS wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = kClass;
        ASSERT_NE(RegisterClass(&wc), 0);
        m_hwnd = CreateWindow(kClass, u"Vesk Brimmel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        // Empties the queue of creation messages, so tests see only what their own steps cause.
        Drain();
    }
    void TearDown() override {
        ReleaseSingleInstance();
        ShutdownPlatform();
        if (m_hadRuntime)
            setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    std::vector<UINT> Drain() {
        std::vector<UINT> seen;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            seen.push_back(msg.message);
            DispatchMessage(&msg);
        }
        return seen;
    }

    qxtest::TempDir m_dir;
    std::string m_oldRuntime;
    bool m_hadRuntime = false;
    HWND m_hwnd = nullptr;
};

TEST_F(SingleInstance, SecondCopyRaisesTheFirstOnlyWhileTheTitlesAgree) {
    ExpectSecondCopyFinds(u"Vesk Brimmel", false);  // nobody has claimed yet
    ASSERT_TRUE(ClaimSingleInstance(kClass));
    EXPECT_FALSE(ClaimSingleInstance(kClass)) << "one claim per process";

    // Minimized first so the second copy's request has something to undo: the window must come
    // back restored and active, with WM_ACTIVATE among the drained messages.
    ShowWindow(m_hwnd, SW_MINIMIZE);
    Drain();
    ExpectSecondCopyFinds(u"Vesk Brimmel", true);
    const std::vector<UINT> seen = Drain();
    EXPECT_FALSE(IsIconic(m_hwnd)) << "restored";
    EXPECT_EQ(GetActiveWindow(), m_hwnd);
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_ACTIVATE)), seen.end());

    // Once the running copy shows another title, a second copy no longer finds it.
    SetWindowText(m_hwnd, u"Vesk Brimmel \u00e9dition");
    ShowWindow(m_hwnd, SW_MINIMIZE);
    Drain();
    // The search needs the exact title, so the old title is no longer found and the window is left
    // minimized.
    ExpectSecondCopyFinds(u"Vesk Brimmel", false);
    Drain();
    EXPECT_TRUE(IsIconic(m_hwnd));
    ExpectSecondCopyFinds(u"Vesk Brimmel \u00e9dition", true);

    ReleaseSingleInstance();
    // After release, a second copy finds nothing even with the current title.
    ExpectSecondCopyFinds(u"Vesk Brimmel \u00e9dition", false);
    ASSERT_TRUE(ClaimSingleInstance(kClass)) << "claimable again after release";
}

// Copies released at one moment each take the lock: exactly one gets it,
// and every other learns that a copy runs.
TEST_F(SingleInstance, OfCopiesStartedTogetherExactlyOneTakesTheLock) {
    constexpr int kCopies = 4;
    int go[2], answers[2], done[2];
    // go starts all copies at once, answers carries each copy's one-byte result, and done holds
    // every copy until all have answered.
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(answers), 0);
    ASSERT_EQ(pipe(done), 0);
    std::vector<pid_t> copies;
    for (int i = 0; i < kCopies; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child closes its own copies of the write ends; otherwise its reads below would
            // never see end-of-file.
            close(go[1]);
            close(done[1]);
            char c;
            // Blocks until the parent closes go's write end. No byte is ever written: end-of-file
            // is the start signal.
            while (read(go[0], &c, 1) > 0) {
            }
            const char claim = static_cast<char>(TakeSingleInstance(kClass));
            if (write(answers[1], &claim, 1) != 1)
                std::_Exit(2);
            // The holder keeps the lock until every copy has tried.
            while (read(done[0], &c, 1) > 0) {
            }
            std::_Exit(0);
        }
        copies.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // every copy starts now
    // The parent drops its write end of answers and then reads exactly one byte per copy.
    close(answers[1]);
    int claimed = 0, running = 0;
    for (int i = 0; i < kCopies; ++i) {
        char claim = -1;
        ASSERT_EQ(read(answers[0], &claim, 1), 1);
        // Each byte is compared with the InstanceClaim values, so any other result counts as
        // neither.
        claimed += claim == static_cast<char>(InstanceClaim::Claimed);
        running += claim == static_cast<char>(InstanceClaim::Running);
    }
    // Closing done releases every child, the lock holder included, so each can exit with 0; a
    // child whose write failed exits with 2.
    close(done[1]);
    close(done[0]);
    close(answers[0]);
    for (pid_t pid : copies) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(claimed, 1);
    EXPECT_EQ(running, kCopies - 1);
}

} // namespace
