/*
 * Tests the platform layer's folder lookups, environment-string expansion, program path, clocks
 * and processor affinity. The Environment fixture records each variable's earlier value before a
 * test changes it and restores them all in TearDown, so a test may set the same variable many
 * times without affecting later tests. The folder cases show the rules: trailing slashes are
 * dropped, a relative or empty XDG_DATA_HOME falls back to HOME/.local/share, and /tmp is used
 * when XDG_RUNTIME_DIR is unset.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/text_convert.h"
#include "platform/time.h"

using namespace qxplat;

namespace {

// Sets or clears environment variables for one test and puts them back after.
class Environment : public ::testing::Test {
protected:
    // A null value unsets the variable; either way the old value is recorded first, so TearDown
    // can restore it.
    void Set(const char* name, const char* value) {
        Remember(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void TearDown() override {
        // Walks newest to oldest so that a variable set several times ends at its first record,
        // the pre-test value; the loop below records XDG_DATA_HOME five times.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    void Remember(const char* name) {
        // The value is copied into a string because getenv's pointer may not outlive the next
        // setenv; nullopt marks a variable that must be unset again.
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

using Folders = Environment;

TEST_F(Folders, AppDataFollowsXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"/data/user", "/home/vesk", u"/data/user"},
        {"/data/user/", "/home/vesk", u"/data/user"},
        {"relative/ignored", "/home/vesk", u"/home/vesk/.local/share"},
        {nullptr, "/home/vesk/", u"/home/vesk/.local/share"},
        {"", "/home/vesk", u"/home/vesk/.local/share"},
    };
    for (const Case& c : cases) {
        Set("XDG_DATA_HOME", c.xdg);
        Set("HOME", c.home);
        EXPECT_EQ(GetAppDataFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    Set("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(GetRuntimeFolder(), u"/run/user/1000");
    Set("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(GetRuntimeFolder(), u"/tmp");
}

TEST_F(Folders, EnvironmentReferencesExpand) {
    Set("HOME", "/home/vesk");
    Set("XDG_DATA_HOME", "/data");
    // The value is UTF-8 bytes; the expected outputs hold the same text as UTF-16.
    Set("QX_FOLDERS_TEST", "v\xC3\xA9");
    Set("QX_FOLDERS_UNSET", nullptr);
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // USERPROFILE maps to HOME and APPDATA to the data folder, and backslashes pass through. An
    // unset reference, a lone % and an empty string come back unchanged. In 50%%..., the first %
    // stays literal and the reference starts at the second.
    const Case cases[] = {
        {u"%USERPROFILE%\\Zandor\\Vesk Brimmel QZ\\", u"/home/vesk\\Zandor\\Vesk Brimmel QZ\\"},
        {u"%APPDATA%", u"/data"},
        {u"[%QX_FOLDERS_TEST%%QX_FOLDERS_TEST%]", u"[v\u00e9v\u00e9]"},
        {u"%QX_FOLDERS_UNSET%\\x", u"%QX_FOLDERS_UNSET%\\x"},
        {u"100% sure", u"100% sure"},
        {u"50%%QX_FOLDERS_TEST%", u"50%v\u00e9"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandEnvironmentStrings(c.in), c.out) << Utf16ToUtf8(c.in);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
    const std::u16string path = GetProgramPath();
    const std::u16string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The path must be the folder, one slash, then the executable name.
    EXPECT_EQ(path.substr(0, folder.size() + 1), folder + u"/");
    EXPECT_EQ(path.substr(folder.size() + 1), u"platform_tests");
}

TEST(Clocks, CountersAdvanceAcrossASleepAndDatesAreWellFormed) {
    LARGE_INTEGER freq, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    ASSERT_GT(freq.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    const DWORD tick = GetTickCount();
    Sleep(15);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // Ticks times 1000 divided by ticks per second gives milliseconds: at 10,000,000 per second,
    // 150,000 ticks is 15.
    EXPECT_GE((after.QuadPart - before.QuadPart) * 1000 / freq.QuadPart, 15);
    // Unsigned subtraction keeps the difference right even if the millisecond count wraps between
    // the two reads.
    EXPECT_GE(static_cast<DWORD>(timeGetTime() - tick), 15u);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));

    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    for (const SYSTEMTIME& t : {utc, local}) {
        EXPECT_GE(t.wYear, 2024);
        EXPECT_TRUE(t.wMonth >= 1 && t.wMonth <= 12);
        EXPECT_TRUE(t.wDay >= 1 && t.wDay <= 31);
        EXPECT_LE(t.wDayOfWeek, 6);
        EXPECT_LE(t.wHour, 23);
        EXPECT_LE(t.wSecond, 59);
        EXPECT_LE(t.wMilliseconds, 999);
    }
}

TEST(Affinity, ThreadPinsToTheLowestProcessorOfTheProcessMask) {
    uint64_t process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(&process, &system));
    ASSERT_NE(process, 0u);
    EXPECT_EQ(process & ~system, 0u);
    // Isolates the lowest set bit: for 0b1100, ~process + 1 ends in 0b0100, and the AND leaves
    // 0b0100.
    const uint64_t lowest = process & (~process + 1);
    const uint64_t previous = SetThreadAffinityMask(lowest);
    EXPECT_EQ(previous, process);
    EXPECT_EQ(GetThreadAffinityMask(), lowest);
    // The process keeps its set: threads started from now on may use all of it.
    uint64_t after = 0;
    ASSERT_TRUE(GetProcessAffinityMask(&after, &system));  // this test runs on the main thread
    EXPECT_EQ(after, process);
    EXPECT_EQ(SetThreadAffinityMask(previous), lowest);
    // Once the mask is restored, a zero mask is answered with 0 instead of being applied.
    EXPECT_EQ(SetThreadAffinityMask(0), 0u);
}

} // namespace
