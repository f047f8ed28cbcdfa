/*
 * Checks that, with no display, a message box becomes one platform log line holding the caption
 * and the UTF-8 text, and returns its first button, IDOK or IDYES. A null caption and text log as
 * empty.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform_log.h"
#include "platform/window.h"

using namespace qxplat;

namespace {

std::vector<std::string>& Lines() {
    // A function-local static, so the plain function pointer handed to the log sink can reach it.
    static std::vector<std::string> lines;
    return lines;
}

void Capture(const char* line) { Lines().push_back(line); }

TEST(MessageBoxHeadless, LogsTheBoxAndAnswersItsDefaultButton) {
    ASSERT_TRUE(InitPlatform());
    SetPlatformLogSink(Capture);
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNOCANCEL | MB_ICONWARNING, IDYES},
    };
    for (const Case& c : cases) {
        Lines().clear();
        EXPECT_EQ(MessageBox(nullptr, u"Level not found: caf\u00e9", u"Fatal error!", c.type), c.answer) << c.type;
        ASSERT_EQ(Lines().size(), 1u);
        // U+00E9 in the UTF-16 text reaches the log as the two UTF-8 bytes C3 A9.
        EXPECT_EQ(Lines()[0], "MessageBox: [Fatal error!] Level not found: caf\xC3\xA9");
    }
    Lines().clear();
    EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDOK);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"MessageBox: [] "}));
    SetPlatformLogSink(nullptr);
    ShutdownPlatform();
}

} // namespace
