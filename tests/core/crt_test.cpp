/*
 * Tests the runtime helpers: a seeded pseudo-random generator, a UTF-16 scanf-style scanner with
 * its wrappers, and printf-style formatting, together with integer and gcvt conversions. The
 * expected values follow the runtime's formula for random draws and glibc behaviour for scanning
 * and formatting, including how far a failed or partial conversion consumes. Scanning cases append
 * %n so each one checks the result count, the value and the number of code units consumed
 * together. Formatting cases check bounded buffers for termination, for overflow results and for
 * no writes past the capacity.
 */
#include "core/crt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace QX20;

namespace {

// Used only for trace messages; every code unit of 0x80 or above becomes '?', so non-ASCII text is
// shown but not preserved.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Exact float comparison that treats every NaN as equal.
::testing::AssertionResult SameFloat(float expected, float actual) {
    // Any NaN matches any NaN whatever its payload; every other value must match bit for bit, so
    // 0.0 and -0.0 differ.
    if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
    uint32_t a = 0, b = 0;
    std::memcpy(&a, &expected, 4);
    std::memcpy(&b, &actual, 4);
    if (a == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " got " << actual;
}

} // namespace

TEST(CrtRandom, SequenceFollowsTheRuntimeFormula) {
    struct Case {
        uint32_t seed;
        int draws[5];
        uint32_t stateAfter;
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}, 0xCAE1DF84u},
        {12345, {7584, 19164, 25795, 22125, 5828}, 0x96C47A5Cu},
    };
    for (const Case& c : cases) {
        // Seeding sets the state to the seed itself, and each case then checks five draws and the
        // state they leave.
        SeedRandom(c.seed);
        EXPECT_EQ(c.seed, GetRandomState());
        for (int expected : c.draws) EXPECT_EQ(expected, Random()) << "seed " << c.seed;
        EXPECT_EQ(c.stateAfter, GetRandomState());
    }
}

TEST(CrtRandom, FractionAndRangeTakeOneDrawEach) {
    SeedRandom(1);
    // A fraction is the draw divided by 32768, so the first draw, 41, gives 41/32768.
    EXPECT_FLOAT_EQ(41.0f / 32768.0f, RandomFraction());
    // Second draw 18467: 10 + 10 * 0.563568115234375.
    EXPECT_FLOAT_EQ(15.63568115234375f, RandomRange(10.0f, 20.0f));
    // Third draw 6334, with the bounds the other way round.
    EXPECT_FLOAT_EQ(1.0f - 6334.0f / 32768.0f, RandomRange(1.0f, 0.0f));
    EXPECT_EQ(26500, Random());
}

// A consumed value of -1 means %n was never reached, because the conversion stopped the scan
// first.
TEST(CrtScan, IntegerConversionsReadLikeGlibc) {
    struct Case {
        const char16_t* text;
        const char16_t* format;  // "%n" is appended to see what was consumed
        int result;
        int32_t value;
        int consumed;  // -1: the conversion failed, %n not reached
    };
    const Case cases[] = {
        {u"12abc", u"%d", 1, 12, 2},
        {u" \t\r\n-42 ", u"%d", 1, -42, 7},
        {u"+7", u"%d", 1, 7, 2},
        {u"abc", u"%d", 0, 0, -1},
        {u"-", u"%d", 0, 0, -1},
        {u"- 5", u"%d", 0, 0, -1},
        {u"", u"%d", -1, 0, -1},
        {u"   ", u"%d", -1, 0, -1},
        {u"0x1A", u"%d", 1, 0, 1},
        {u"12345", u"%3d", 1, 123, 3},
        {u"-12345", u"%3d", 1, -12, 3},
        {u"0x1A", u"%i", 1, 26, 4},
        {u"-0X1a", u"%i", 1, -26, 5},
        {u"010", u"%i", 1, 8, 3},
        {u"08", u"%i", 1, 0, 1},
        {u"0x", u"%i", 1, 0, 2},
        {u"0xg", u"%i", 1, 0, 2},
        {u"ff", u"%x", 1, 255, 2},
        {u"0XfF", u"%X", 1, 255, 4},
        {u"778", u"%o", 1, 63, 2},
        {u"-1", u"%u", 1, -1, 2},
        {u"4000000000", u"%u", 1, static_cast<int32_t>(4000000000u), 10},
        // Converted into 64 bits, then cut to int as glibc does.
        {u"2147483648", u"%d", 1, INT_MIN, 10},
        {u"4294967297", u"%d", 1, 1, 10},
        {u"99999999999999999999", u"%d", 1, -1, 20},
        {u"-99999999999999999999", u"%d", 1, 0, 21},
        {u"4294967297", u"%ld", 1, 1, 10},
    };
    for (const Case& c : cases) {
        const std::u16string format = std::u16string(c.format) + u"%n";
        int32_t value = 0;
        int consumed = -1;
        // Unsigned conversions u, x, X and o write through a uint32_t pointer into the same
        // storage; the last two characters are the appended %n and are left out of the search.
        const bool isUnsigned = format.find_first_of(u"uxXo") < format.size() - 2;
        const int result = isUnsigned ? ScanFormat(c.text, format.c_str(), reinterpret_cast<uint32_t*>(&value), &consumed)
                                      : ScanFormat(c.text, format.c_str(), &value, &consumed);
        SCOPED_TRACE(Narrow(c.text) + " with " + Narrow(c.format));
        EXPECT_EQ(c.result, result);
        // Examples of the 64-bit cut: 4294967297 is 2^32+1 and keeps 1. Twenty nines saturate at
        // the 64-bit maximum, whose low 32 bits give -1, and the negative saturates at INT64_MIN,
        // whose low bits are 0.
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.consumed, consumed);
    }
}

// The point where scanning stops follows strtof: "1e" and "1e+" consume the dangling exponent,
// "infx" stops after inf, and "infin" fails because it began to match infinity and did not finish.
TEST(CrtScan, FloatConversionsReadLikeGlibcStrtof) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char16_t* text;
        const char16_t* format;
        int result;
        float value;
        int consumed;
    };
    const Case cases[] = {
        {u"1.5", u"%f", 1, 1.5f, 3},
        {u"  -2.25e2x", u"%f", 1, -225.0f, 9},
        {u".5", u"%g", 1, 0.5f, 2},
        {u"1e", u"%f", 1, 1.0f, 2},
        {u"1e+", u"%e", 1, 1.0f, 3},
        {u"1.10000002384185791015625", u"%f", 1, 1.1f, 25},
        {u"3.4028235e38", u"%f", 1, std::numeric_limits<float>::max(), 12},
        {u"1e40", u"%f", 1, inf, 4},
        {u"1e-50", u"%f", 1, 0.0f, 5},
        {u"0x1.8p1", u"%f", 1, 3.0f, 7},
        {u"-0x", u"%f", 0, 0.0f, -1},
        {u"inf", u"%f", 1, inf, 3},
        {u"-Infinity", u"%f", 1, -inf, 9},
        {u"infx", u"%f", 1, inf, 3},
        {u"infin", u"%f", 0, 0.0f, -1},
        {u"NaN", u"%f", 1, nan, 3},
        {u"na", u"%f", 0, 0.0f, -1},
        {u".", u"%f", 0, 0.0f, -1},
        {u"abc", u"%f", 0, 0.0f, -1},
        {u"", u"%f", -1, 0.0f, -1},
        {u"12345", u"%3f", 1, 123.0f, 3},
    };
    for (const Case& c : cases) {
        const std::u16string format = std::u16string(c.format) + u"%n";
        float value = 0.0f;
        int consumed = -1;
        SCOPED_TRACE(Narrow(c.text) + " with " + Narrow(c.format));
        EXPECT_EQ(c.result, ScanFormat(c.text, format.c_str(), &value, &consumed));
        EXPECT_TRUE(SameFloat(c.value, value));
        EXPECT_EQ(c.consumed, consumed);
    }
    // The l modifier switches the target to double, so 0.1 must arrive exact to double precision.
    double d = 0.0;
    EXPECT_EQ(1, ScanFormat(u"0.1", u"%lf", &d));
    EXPECT_EQ(0.1, d);
}

TEST(CrtScan, DirectivesStringsAndSizes) {
    // Literals, blanks, %s with a width, %c, %% and suppression in one format.
    int a = 0, b = 0, n = 0;
    char16_t name[8] = {};
    char16_t chars[4] = {u'#', u'#', u'#', u'#'};
    // Five assignments: a, name, chars, b and the last %d. Suppressed conversions and %n are not
    // counted. %4s takes "Bobb", %*s takes the leftover "y", and the blank before %2c skips to
    // "ab".
    EXPECT_EQ(5, ScanFormat(u"key= 12 ,name:Bobby  ab 50% 7 8", u"key = %d , name:%4s%*s %2c %d%% %*d %n%d", &a, name, chars,
                            &b, &n, &n));
    EXPECT_EQ(12, a);
    EXPECT_EQ(std::u16string(u"Bobb"), name);
    EXPECT_EQ(std::u16string(u"ab##"), std::u16string(chars, 4));  // %c adds no terminator
    EXPECT_EQ(50, b);
    EXPECT_EQ(8, n);  // the last %d overwrote the %n

    // %c takes blanks unless the format skips them.
    char16_t c = 0;
    // With no blank before %c the leading space is itself the character read.
    EXPECT_EQ(1, ScanFormat(u" x", u"%c", &c));
    EXPECT_EQ(u' ', c);
    EXPECT_EQ(1, ScanFormat(u" x", u" %c", &c));
    EXPECT_EQ(u'x', c);

    // End of input: -1 only while nothing was assigned; a mismatch answers the count so far.
    struct Count {
        const char16_t* text;
        const char16_t* format;
        int result;
    };
    const Count counts[] = {
        {u"5", u"%d%d", 1},       {u"5", u"%*d %d", -1},  {u"", u"x%d", -1},   {u"abd", u"abc%d", 0},
        {u"50x", u"%d%%", 1},     {u"5", u"%y", 0},
    };
    // Each case gets fresh x and y, so an early stop leaves the second target alone.
    for (const Count& k : counts) {
        int x = 0, y = 0;
        EXPECT_EQ(k.result, ScanFormat(k.text, k.format, &x, &y)) << Narrow(k.text) << " with " << Narrow(k.format);
    }
    // A null input counts as end of input before any assignment.
    EXPECT_EQ(-1, ScanFormat(nullptr, u"%d", &a));

    // Length modifiers cut the 64-bit conversion to the target's width.
    int16_t h = 0;
    int8_t hh = 0;
    int64_t ll = 0, llMin = 0;
    // The h and hh modifiers keep the low bits: 70000 - 65536 = 4464 and 300 - 256 = 44; the two
    // %lld values stop at INT64_MAX and INT64_MIN.
    EXPECT_EQ(4, ScanFormat(u"70000 300 9223372036854775807 -9223372036854775809", u"%hd %hhd %lld %lld", &h, &hh, &ll, &llMin));
    EXPECT_EQ(4464, h);
    EXPECT_EQ(44, hh);
    EXPECT_EQ(INT64_MAX, ll);
    EXPECT_EQ(INT64_MIN, llMin);
}

TEST(CrtScan, WrappersConvertOrLeaveTheOutputAlone) {
    struct Case {
        const char16_t* text;
        bool intOk;
        int intValue;
        bool autoOk;
        int autoValue;
        bool floatOk;
        float floatValue;
    };
    const Case cases[] = {
        {u" 010", true, 10, true, 8, true, 10.0f},
        {u"0x10", true, 0, true, 16, true, 16.0f},
        {u"-3.75", true, -3, true, -3, true, -3.75f},
        {u"abc", false, 77, false, 77, false, 77.0f},
        {u"", false, 77, false, 77, false, 77.0f},
    };
    for (const Case& c : cases) {
        int i = 77, j = 77;
        float f = 77.0f;
        SCOPED_TRACE(Narrow(c.text));
        // ScanInt reads decimal, so " 010" is 10 and "0x10" stops at 0, while ScanIntAuto takes
        // the base from the prefix; on failure none of them write, and the 77s remain.
        EXPECT_EQ(c.intOk, ScanInt(c.text, &i));
        EXPECT_EQ(c.intValue, i);
        EXPECT_EQ(c.autoOk, ScanIntAuto(c.text, &j));
        EXPECT_EQ(c.autoValue, j);
        EXPECT_EQ(c.floatOk, ScanFloat(c.text, &f));
        EXPECT_TRUE(SameFloat(c.floatValue, f));
    }
    EXPECT_FALSE(ScanInt(nullptr, nullptr));
}

// Each pair is the expected text followed by the formatted result. %S and %hs read narrow UTF-8,
// so "caf\xc3\xa9" comes out as café. A negative * width means left-justified, and a negative *
// precision counts as none.
TEST(CrtFormat, ConversionsMatchThePlatformPrintf) {
    const char16_t* nullText = nullptr;
    const char* nullNarrow = nullptr;
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"[a\u00e9\U0001F600]", FormatToString(u"[%s]", u"a\u00e9\U0001F600")},
        {u"[(null)]", FormatToString(u"[%s]", nullText)},
        {u"[  abc|ab   |ab]", FormatToString(u"[%5s|%-5.2s|%.*s]", u"abc", u"abc", 2, u"abc")},
        {u"[caf\u00e9|(null)|hi]", FormatToString(u"[%S|%S|%hs]", "caf\xc3\xa9", nullNarrow, "hi")},
        {u"[x|  \u00e9|A]", FormatToString(u"[%c|%3c|%C]", u'x', u'\u00e9', 'A')},
        {u"[42|-42|+42| 42|00042|42   ]", FormatToString(u"[%d|%i|%+d|% d|%05d|%-5d]", 42, -42, 42, 42, 42, 42)},
        {u"[   7|7   |7]", FormatToString(u"[%*d|%*d|%.*d]", 4, 7, -4, 7, -1, 7)},
        {u"[4294967295|ff|FF|0xff|0377|010]", FormatToString(u"[%u|%x|%X|%#x|%#o|%.3o]", -1, 255, 255, 255, 255, 8)},
        {u"[9223372036854775807|-1|4464|44|18446744073709551615]",
         FormatToString(u"[%ld|%lld|%hd|%hhd|%zu]", LONG_MAX, -1LL, 70000, 300, SIZE_MAX)},
        {u"[3.141593|3.14|3.1416e+00|3.1416E+00|0.0001|1e-05|1E+20]",
         FormatToString(u"[%f|%.2f|%.4e|%.4E|%g|%g|%G]", 3.14159265, 3.14159265, 3.14159265, 3.14159265, 1e-4, 1e-5, 1e20)},
        {u"[0x1.8p+1|INF|-inf|nan|  2.50]", FormatToString(u"[%a|%F|%f|%f|%6.2f]", 3.0, HUGE_VAL, -HUGE_VAL, NAN, 2.5)},
        {u"[(nil)|100%|%y]", FormatToString(u"[%p|%d%%|%y]", static_cast<void*>(nullptr), 100)},
        {u"time = 0.250000", FormatToString(u"time = %f", 0.25)},
    };
    for (const auto& [expected, actual] : cases) {
        EXPECT_TRUE(expected == actual) << Narrow(expected) << " but got " << Narrow(actual);
    }
}

TEST(CrtFormat, BoundedOutputTerminatesAndReportsOverflow) {
    struct Case {
        size_t capacity;
        const char16_t* format;
        int result;
        const char16_t* text;
    };
    const Case cases[] = {
        {6, u"hel%s", 5, u"hello"},
        {5, u"hel%s", -1, u"hell"},
        {1, u"hel%s", -1, u""},
        {4, u"%d", -1, u"123"},
        {8, u"%1000000s", -1, u"       "},
        {8, u"%-1000000s", -1, u"lo     "},
        {6, u"%d%s", -1, u"12345"},
        {9, u"%d%s", 8, u"123456lo"},
    };
    for (const Case& c : cases) {
        char16_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        // The format's second character tells whether the integer argument comes first, so both
        // call shapes fit the same table.
        const int result = c.format[1] == u'd' ? FormatString(buffer, c.capacity, c.format, 123456, u"lo")
                                               : FormatString(buffer, c.capacity, c.format, u"lo");
        SCOPED_TRACE(Narrow(c.format) + " into " + std::to_string(c.capacity));
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(std::u16string(c.text), std::u16string(buffer));
        // The capacity includes the terminator, so on overflow capacity - 1 units are kept and
        // terminated: "hello" into 5 gives "hell" and -1.
        EXPECT_EQ(u'#', buffer[c.capacity]);  // nothing written past the capacity
    }
    char16_t untouched = u'#';
    // With no room even for a terminator the call fails and writes nothing.
    EXPECT_EQ(-1, FormatString(&untouched, 0, u"x"));
    EXPECT_EQ(u'#', untouched);
    EXPECT_EQ(-1, FormatString(nullptr, 8, u"x"));
}

TEST(CrtFormat, DecimalIntegers) {
    struct Case {
        int value;
        size_t capacity;
        int result;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, 2, 1, u"0"},
        {-1, 8, 2, u"-1"},
        {INT_MAX, 16, 10, u"2147483647"},
        {INT_MIN, 16, 11, u"-2147483648"},
        {12345, 5, -1, u"1234"},
    };
    for (const Case& c : cases) {
        char16_t buffer[16] = {};
        // Like FormatString, the capacity includes the terminator: 12345 into 5 keeps "1234" and
        // answers -1.
        EXPECT_EQ(c.result, FormatInt(c.value, buffer, c.capacity)) << c.value;
        EXPECT_EQ(std::u16string(c.text), std::u16string(buffer)) << c.value;
    }
}

// Digits counts significant digits. 0 is taken as one ("7"), and -2.5 at one digit gives "-2", so
// the tie goes to the even digit.
TEST(CrtFormat, GcvtGivesSignificantDigitsInGForm) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {0.1, 6, "0.1"},
        {0.1, 32, "0.10000000000000000555111512312578"},
        {static_cast<double>(1.1f), 32, "1.10000002384185791015625"},
        {0.5, 32, "0.5"},
        {123456789.0, 6, "1.23457e+08"},
        {1234.5, 6, "1234.5"},
        {1e-5, 6, "1e-05"},
        {-2.5, 1, "-2"},
        {7.0, 0, "7"},
        {-0.0, 6, "-0"},
        {HUGE_VAL, 32, "inf"},
    };
    for (const Case& c : cases) {
        // Large enough for the longest digit string the cases can ask for.
        char buffer[349];
        EXPECT_TRUE(FormatGcvt(c.value, c.digits, buffer, sizeof buffer)) << c.text;
        EXPECT_STREQ(c.text, buffer);
    }
    char small[7];
    // "1234.5" is six characters plus the terminator, so 7 is just enough.
    EXPECT_TRUE(FormatGcvt(1234.5, 6, small, 7));
    EXPECT_STREQ("1234.5", small);
    // One unit too few: the call fails and leaves an empty string instead of a cut-off number.
    EXPECT_FALSE(FormatGcvt(1234.5, 6, small, 6));
    EXPECT_STREQ("", small);
    EXPECT_FALSE(FormatGcvt(1.0, 6, small, 0));
}
