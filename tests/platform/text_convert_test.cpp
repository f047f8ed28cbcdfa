/*
 * Tests the UTF-8 and UTF-16 converters in both directions. One test makes a round trip, one
 * decodes valid UTF-8 and many malformed byte runs, and one encodes unpaired surrogates. Each test
 * calls the free functions directly, with no shared state. The null-pointer forms must give empty
 * strings.
 */
#include "platform/text_convert.h"

#include <gtest/gtest.h>

using qxplat::Utf16ToUtf8;
using qxplat::Utf8ToUtf16;

TEST(TextConvert, RoundTripsAsciiAccentsAndSurrogatePairs) {
    // The text mixes one-, two-, three- and four-byte UTF-8 forms. Its last character lies above
    // U+FFFF, so UTF-16 holds it as a surrogate pair, and it must come out as one four-byte
    // sequence rather than one sequence per unit.
    const std::u16string text = u"Vesk \u00e9t\u00e9 \u4e2d \U0001F600";
    const std::string utf8 = Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "Vesk \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80");
    // Decoding the UTF-8 back must give exactly the original code units, including the pair.
    EXPECT_EQ(Utf8ToUtf16(utf8), text);
}

// Every length of sequence at the edges of its range, and one replacement for
// each maximal start of a sequence that cannot be completed: a byte that no
// well-formed text holds at its place ends the start before it and is read
// afresh. The last case is the standard's own example.
TEST(TextConvert, Utf8DecodesValidTextAndReplacesEachMaximalBadStart) {
    // Each case carries a label that is streamed into the failure message, so a failing row names
    // itself.
    const struct {
        const char* what;
        std::string utf8;
        std::u16string text;
    } cases[] = {
        {"one byte, zero and top", std::string("\0\x7F", 2), std::u16string(u"\0\u007F", 2)},
        {"two bytes, lowest and highest", "\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
        {"three bytes, lowest", "\xE0\xA0\x80", u"\u0800"},
        {"three bytes around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
        {"three bytes, highest", "\xEF\xBF\xBF", u"\uFFFF"},
        {"four bytes, lowest and highest", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
        {"stray continuation bytes", "a\x80\xBF" "b", u"a\uFFFD\uFFFDb"},
        {"overlong two bytes", "\xC0\xAF\xC1\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong three bytes, highest", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"high surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"low surrogate", "\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead that never starts text", "\xF5\x80", u"\uFFFD\uFFFD"},
        {"bytes FE and FF", "\xFE\xFF" "a", u"\uFFFD\uFFFDa"},
        {"four bytes cut before a letter", "\xF0\x9F\x98" "A", u"\uFFFDA"},
        {"three bytes cut by a new lead", "\xE4\xB8\xE4\xB8\xAD", u"\uFFFD\u4E2D"},
        {"two bytes cut at the end", "x\xC3", u"x\uFFFD"},
        {"three bytes cut at the end", "x\xE4\xB8", u"x\uFFFD"},
        {"four bytes cut at the end", "x\xF0\x9F\x98", u"x\uFFFD"},
        {"lead alone at the end", "x\xF0", u"x\uFFFD"},
        {"mixed", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
         u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    };
    // Every case runs even after a failure, because EXPECT_EQ does not stop the loop.
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.text) << c.what;
    // A null pointer with a nonzero length decodes to an empty string.
    EXPECT_EQ(Utf8ToUtf16(nullptr, 4), u"");
}

TEST(TextConvert, LoneSurrogatesBecomeReplacementCharacters) {
    // 0xD800 is a high surrogate followed by a letter instead of a low one, and 0xDC00 is a low
    // surrogate with no high one before it. The final 0 ends the array for the pointer form.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    // Each lone unit becomes one three-byte replacement sequence, and the letters around it pass
    // through unchanged.
    EXPECT_EQ(Utf16ToUtf8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // A null pointer passed to the pointer form gives an empty string.
    EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}
