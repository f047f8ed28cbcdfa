#include "platform/text_convert.h"

#include <gtest/gtest.h>

using qxplat::Utf16ToUtf8;
using qxplat::Utf8ToUtf16;

TEST(TextConvert, RoundTripsAsciiAccentsAndSurrogatePairs) {
    const std::u16string text = u"Vesk \u00e9t\u00e9 \u4e2d \U0001F600";
    const std::string utf8 = Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "Vesk \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToUtf16(utf8), text);
}

TEST(TextConvert, IllFormedInputBecomesReplacementCharacters) {
    // A stray continuation byte, a truncated sequence, an overlong "/" and an encoded surrogate.
    EXPECT_EQ(Utf8ToUtf16(std::string("a\x80" "b")), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16(std::string("x\xE4\xB8")), u"x\uFFFD");
    EXPECT_EQ(Utf8ToUtf16(std::string("\xC0\xAF")), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16(std::string("\xED\xA0\x80")), u"\uFFFD");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(Utf16ToUtf8(lone), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}
