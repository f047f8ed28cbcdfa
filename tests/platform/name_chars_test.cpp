/*
 * Checks IsCharAlphaNumeric on single UTF-16 units. Letters and digits of Latin, Cyrillic, Han and
 * Arabic-Indic pass, while spaces, punctuation, no-break space, NUL and lone surrogate halves do
 * not, and the answers hold under the C locale too.
 */
#include "platform/name_chars.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct NameCharCase {
    char16_t ch;
    bool alnum;
};

class NameChars : public ::testing::TestWithParam<NameCharCase> {};

TEST_P(NameChars, LettersAndDigitsOfEveryScriptPassTheRestNot)
{
    const NameCharCase& c = GetParam();
    // Prints the unit in hexadecimal after U+, so a failing case names its character.
    EXPECT_EQ(qxplat::IsCharAlphaNumeric(c.ch), c.alnum) << "U+" << std::hex << static_cast<int>(c.ch);
}

INSTANTIATE_TEST_SUITE_P(
    NameCheck, NameChars,
    ::testing::Values(NameCharCase{u'A', true}, NameCharCase{u'z', true}, NameCharCase{u'7', true},
                      NameCharCase{u'\u00E9', true},   // é
                      NameCharCase{u'\u0416', true},   // Ж
                      NameCharCase{u'\u4E2D', true},   // 中
                      NameCharCase{u'\u0661', true},   // Arabic-Indic one
                      NameCharCase{u' ', false}, NameCharCase{u'\t', false}, NameCharCase{u'-', false},
                      NameCharCase{u'_', false}, NameCharCase{u'.', false}, NameCharCase{u'\u00A0', false},
                      NameCharCase{u'\u2014', false},  // em dash
                      NameCharCase{u'\0', false},
                      // The halves of a pair beyond the BMP.
                      NameCharCase{static_cast<char16_t>(0xD83D), false},
                      NameCharCase{static_cast<char16_t>(0xDE00), false}));

// The answer does not follow the process locale, which stays as it was.
TEST(NameCheck, TheProcessLocaleChangesNothing)
{
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_TRUE(qxplat::IsCharAlphaNumeric(u'\u0416'));
    EXPECT_TRUE(qxplat::IsCharAlphaNumeric(u'\u00E9'));
    EXPECT_FALSE(qxplat::IsCharAlphaNumeric(u'-'));
    // Restores the saved locale and checks that it took, so later tests run under the locale they
    // started with.
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), before);
}

} // namespace
