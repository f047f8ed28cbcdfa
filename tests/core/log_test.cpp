#include "core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ext_fallback.h"
#include "core/file.h"
#include "platform/platform_log.h"
#include "platform/text_convert.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;

using qxtest::Utf16Bytes;

const std::string kMark = "\xFF\xFE";

// The log folder "logs" inside a temporary folder, "main.log" the default log.
class Log : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = qxplat::GetCurrentDirectory();
        std::filesystem::create_directories(m_dir / "logs");
        std::filesystem::create_directories(m_dir / "data");
        SetLogFolder(Path("logs").c_str());
        ASSERT_TRUE(ResetLogFile(u"main.log", true));
    }
    void TearDown() override {
        while (GetLogIndent() > 0)
            LogUnindent();
        while (GetLogIndent() < 0)
            LogIndent();
        ShutdownLog();
        ClearSearchPaths();
        g_HomeFolder.Free();
        ReleaseFileLayer();
        qxplat::SetCurrentDirectory(m_saved.c_str());
    }
    std::u16string Path(const std::string& name) const { return qxplat::Utf8ToUtf16(m_dir / name); }
    std::string Get(const std::string& name) { return qxtest::ReadFileBytes(m_dir / name); }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
};

TEST_F(Log, LinesCarryOneTabPerLevelAndEmptyTextsNoLineEnd) {
    EXPECT_EQ(Get("logs/main.log"), kMark);
    WriteLogLine(nullptr, u"a");
    LogIndent();
    WriteLogLine(nullptr, u"b");
    LogIndent();
    WriteLogLine(nullptr, u"c");
    LogUnindent();
    WriteLogLine(nullptr, u"");  // only the indent: the next line continues here
    WriteLogLine(nullptr, u"%s=%d %.2f", u"n\u00E4me", 42, 1.5);
    LogUnindent();
    LogUnindent();
    WriteLogLine(nullptr, u"below zero");
    LogIndent();
    WriteLogLine(nullptr, u"back at zero");
    EXPECT_EQ(Get("logs/main.log"),
              kMark + Utf16Bytes(u"a\r\n\tb\r\n\t\tc\r\n\t\tn\u00E4me=42 1.50\r\nbelow zero\r\nback at zero\r\n"));
}

TEST_F(Log, ALineRepeatedInARowIsWrittenOnceWithItsCount) {
    const int kFlushEvery = 10000;
    for (int i = 0; i < 4; ++i)
        WriteLogLine(nullptr, u"retry %d", 7);
    WriteLogLine(u"other.log", u"retry 7");  // another file: its own line
    WriteLogLine(nullptr, u"retry 7");       // and the run in the main log goes on
    LogIndent();
    WriteLogLine(nullptr, u"retry 7");  // another indent is another line
    WriteLogLine(nullptr, u"retry 7");
    LogUnindent();
    WriteLogLine(nullptr, u"once");
    EXPECT_EQ(Get("logs/main.log"), kMark + Utf16Bytes(u"retry 7\r\n\u2026 repeated 4 times\r\n"
                                                       u"\tretry 7\r\n\t\u2026 repeated 1 times\r\nonce\r\n"));
    EXPECT_EQ(Get("logs/other.log"), kMark + Utf16Bytes(u"retry 7\r\n"));

    // A run that never ends still shows its count now and then; shutting the
    // log down writes what is left.
    ASSERT_TRUE(ResetLogFile(u"main.log", true));
    for (int i = 0; i <= kFlushEvery + 2; ++i)
        WriteLogLine(nullptr, u"stuck");
    EXPECT_EQ(Get("logs/main.log"), kMark + Utf16Bytes(u"stuck\r\n\u2026 repeated 10000 times\r\n"));
    ShutdownLog();
    EXPECT_EQ(Get("logs/main.log"),
              kMark + Utf16Bytes(u"stuck\r\n\u2026 repeated 10000 times\r\n\u2026 repeated 2 times\r\n"));

    // Without a log folder the lines go to the current folder's "log.txt",
    // and so does their count, though another folder is current by then.
    ASSERT_TRUE(SetCurrentFolder(Path("logs").c_str(), true));
    for (int i = 0; i < 3; ++i)
        WriteLogLine(nullptr, u"no folder");
    ASSERT_TRUE(SetCurrentFolder(Path("data").c_str(), true));
    ShutdownLog();
    EXPECT_EQ(Get("logs/log.txt"), kMark + Utf16Bytes(u"no folder\r\n\u2026 repeated 2 times\r\n"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data/log.txt"));
}

TEST_F(Log, NamedFilesLeaveTheDefaultAndStartWithTheMark) {
    WriteLogLine(u"Scenario.log", u"step %d", 1);
    WriteLogLine(nullptr, u"main");
    EXPECT_EQ(Get("logs/Scenario.log"), kMark + Utf16Bytes(u"step 1\r\n"));
    EXPECT_EQ(Get("logs/main.log"), kMark + Utf16Bytes(u"main\r\n"));

    // Reset starts afresh; a reset without a name uses "log.txt" and keeps the default.
    ASSERT_TRUE(ResetLogFile(u"Scenario.log", false));
    EXPECT_EQ(Get("logs/Scenario.log"), kMark);
    ASSERT_TRUE(ResetLogFile(nullptr, true));
    EXPECT_EQ(Get("logs/log.txt"), kMark);
    WriteLogLine(nullptr, u"still main");
    EXPECT_EQ(Get("logs/main.log"), kMark + Utf16Bytes(u"main\r\nstill main\r\n"));

    // A log in a folder that does not exist loses its lines quietly.
    EXPECT_FALSE(ResetLogFile(u"nowhere\\x.log", false));
    WriteLogLine(u"nowhere\\x.log", u"lost");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "logs/nowhere"));
}

TEST_F(Log, LoggingDoesNotMoveTheFolderOfTheNextLoad) {
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "data/level.txt", "data", 4));
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "logs/level.txt", "logs", 4));
    // A log folder given relative to the current folder stays where it was meant.
    ASSERT_TRUE(SetCurrentFolder(Path("").c_str(), true));
    SetLogFolder(u"LOGS");
    ASSERT_TRUE(SetCurrentFolder(Path("data").c_str(), true));
    WriteLogLine(nullptr, u"loading level.txt");
    WriteLogLine(u"Other.log", u"and another log");
    ASSERT_TRUE(ResetLogFile(u"Third.log", false));
    EXPECT_EQ(qxplat::GetCurrentDirectory(), Path("data"));
    EXPECT_TRUE(g_HomeFolder.Equals(Path("data").c_str()));
    EXPECT_EQ(Get("logs/main.log"), kMark + Utf16Bytes(u"loading level.txt\r\n"));
    CGFile f;
    ASSERT_TRUE(f.Open(u"level.txt"));
    char buf[4] = {};
    ASSERT_EQ(f.Read(4, buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "data");
    // A log file never comes from a search folder either.
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "data/main.log", "keep", 4));
    ASSERT_TRUE(AddSearchPath(Path("data").c_str()));
    WriteLogLine(nullptr, u"x");
    EXPECT_EQ(Get("data/main.log"), "keep");
}

std::vector<std::pair<std::u16string, std::u16string>> g_seen;

TEST_F(Log, ObserverSeesEachLineWithoutIndent) {
    g_seen.clear();
    SetLogLineObserver([](const char16_t* name, const char16_t* line) {
        g_seen.emplace_back(name ? name : u"<null>", line);
    });
    LogIndent();
    WriteLogLine(nullptr, u"one");
    WriteLogLine(u"Drag.log", u"two");
    ShutdownLog();  // clears the observer
    WriteLogLine(nullptr, u"three");
    const std::vector<std::pair<std::u16string, std::u16string>> expect = {{u"<null>", u"one\r\n"},
                                                                           {u"Drag.log", u"two\r\n"}};
    EXPECT_EQ(g_seen, expect);
}

TEST_F(Log, OverlongLinesAreCutAndPlatformReportsArrive) {
    const std::u16string longText(5000, u'x');
    WriteLogLine(nullptr, u"%s", longText.c_str());
    qxplat::PlatformLog("device %d lost", 3);
    const std::string log = Get("logs/main.log");
    EXPECT_EQ(log, kMark + Utf16Bytes(std::u16string(4093, u'x') + u"\r\ndevice 3 lost\r\n"));
    ShutdownLog();  // platform reports go back to stderr
    qxplat::PlatformLog("after shutdown");
    EXPECT_EQ(Get("logs/main.log"), log);
}

} // namespace
