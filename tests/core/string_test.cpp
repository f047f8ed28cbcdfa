/*
 * Exercises CGString, the UTF-16 string type, through its public calls: the answers of an
 * unallocated string, exact and case-folding comparisons, growth and cached CRC hashing,
 * assigning, cutting, appending, number parsing and both time-stamp formats. It also checks the
 * free helpers Crc32 and DuplicateString, CGStringArray keeping its own copies of texts, and
 * CompareByNameKey on records that begin with a CGString. Each test builds its own strings, so no
 * state passes between tests.
 */
#include "core/string.h"

#include <gtest/gtest.h>

#include <string>

using namespace QX20;

namespace {
// Copies the string's units into a std::u16string so gtest can compare and print them.
std::u16string Text(const CGString& s) { return s.c_str(); }
} // namespace

// A default-constructed string holds no buffer, yet every call below must still answer, each with
// the neutral result the test fixes.
TEST(String, NeverAllocatedStringAnswersNeutrally) {
    CGString s;
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_FALSE(s.HasText());
    EXPECT_EQ(s.Compare(u"anything"), 0);
    EXPECT_EQ(s.CompareNoCase(u"anything"), 0);
    EXPECT_EQ(s.GetAt(0), 0);
    EXPECT_EQ(s.FindBackslash(), -1);
    EXPECT_EQ(s.ReverseFind(u'a'), -1);
    EXPECT_EQ(s.ToInt(), -1);
    EXPECT_EQ(s.ToFloat(nullptr, 2.5f), 2.5f);
    EXPECT_FALSE(s.Truncate(0));
    EXPECT_FALSE(s.RemoveLastChar());
    EXPECT_EQ(s.UpdateHash(), 0u);
}

TEST(String, ComparisonsAsFixed) {
    // exact is the precise Compare result; sign_nocase keeps only the sign of CompareNoCase, the
    // only part of it that is fixed.
    struct Case { const char16_t* a; const char16_t* b; int exact; int sign_nocase; };
    const Case cases[] = {
        {u"abc", u"abd", -1, -1},
        {u"b", u"B", 1, 0},
        {u"ABC", u"abc", -1, 0},
        {u"abc", u"abc", 0, 0},
        {u"ab", u"abc", -1, -1},
        {u"\u00e9", u"\u00c9", 1, 1},  // only A-Z fold
        {u"\uffff", u"a", 1, 1},       // unsigned units
    };
    for (const Case& c : cases) {
        CGString s(c.a);
        // Streaming the row's index names the failing case.
        EXPECT_EQ(s.Compare(c.b), c.exact) << (&c - cases);
        const int nc = s.CompareNoCase(c.b);
        // Reduces any result to -1, 0 or 1 before comparing, so any positive value counts as 1.
        EXPECT_EQ((nc > 0) - (nc < 0), c.sign_nocase);
    }
    CGString s(u"abc");
    // A null operand compares equal to any text.
    EXPECT_EQ(s.Compare(nullptr), 0);
}

TEST(String, GrowthAndHashCaching) {
    CGString s;
    EXPECT_TRUE(s.Append(u"abc"));
    EXPECT_EQ(s.GetCapacity(), 38);  // 32 + 0 + 4 + 2
    EXPECT_EQ(s.GetLength(), 3);

    CGString empty;
    EXPECT_TRUE(empty.Assign(u""));  // even an empty text allocates
    ASSERT_NE(empty.GetBuffer(), nullptr);
    EXPECT_EQ(empty.GetLength(), 0);

    const uint32_t h = s.UpdateHash();
    // Crc32 takes a byte count: three UTF-16 units are 6 bytes, so the hash covers the text's
    // units without the terminator.
    EXPECT_EQ(h, Crc32(u"abc", 6));
    EXPECT_TRUE(s.IsHashValid());
    s.AppendChar(u'd');
    EXPECT_FALSE(s.IsHashValid());
    EXPECT_NE(s.UpdateHash(), h);

    std::u16string expected;
    // A hundred single appends force several regrowths; the text must survive each move, and the
    // capacity stays above the length.
    for (int i = 0; i < 100; ++i) {
        s.AppendChar(static_cast<char16_t>(u'a' + i % 26));
        expected.push_back(static_cast<char16_t>(u'a' + i % 26));
    }
    EXPECT_EQ(Text(s), u"abcd" + expected);
    EXPECT_LT(s.GetLength(), s.GetCapacity());
}

TEST(String, AssigningAndCutting) {
    CGString s;
    // The third argument is the last index, inclusive: (1, 3) takes units 1 through 3, "ell", and
    // -1 runs to the end. A start at the length, or an end before the start as in (3, 2), is
    // refused.
    EXPECT_TRUE(s.AssignSubString(u"hello", 1, 3));
    EXPECT_EQ(Text(s), u"ell");
    EXPECT_TRUE(s.AssignSubString(u"hello", 2, -1));
    EXPECT_EQ(Text(s), u"llo");
    EXPECT_FALSE(s.AssignSubString(u"hello", 5, -1));
    EXPECT_FALSE(s.AssignSubString(u"hello", 3, 2));

    EXPECT_TRUE(s.AssignN(5, u"ab"));  // zero-padded to exactly n units
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s.GetAt(1), u'b');
    EXPECT_EQ(s.GetAt(4), 0);
    // A count of 0 fails and leaves the length at 0.
    EXPECT_FALSE(s.AssignN(0, u"ab"));
    EXPECT_EQ(s.GetLength(), 0);

    s.Assign(u"abc");
    EXPECT_FALSE(s.Truncate(10));
    EXPECT_EQ(Text(s), u"abc");
    EXPECT_TRUE(s.Truncate(-1));
    EXPECT_EQ(Text(s), u"");

    s.Assign(u"abcdef");
    EXPECT_TRUE(s.SetLength(2));
    EXPECT_EQ(Text(s), u"ab");
    // SetLength(0) fails, so the text is still "ab" and RemoveLastChar leaves "a".
    EXPECT_FALSE(s.SetLength(0));
    EXPECT_TRUE(s.RemoveLastChar());
    EXPECT_EQ(Text(s), u"a");

    // Blocks of several zero-separated texts keep their own terminators.
    const char16_t block[] = u"a\0b\0";
    // The literal holds five units including its own terminator, 10 bytes; 9 bytes round down to
    // 8, or 4 units, so both inner zeros count in the length.
    EXPECT_TRUE(s.AssignBytes(sizeof block - 1, block));  // odd count rounds down
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_EQ(s.GetAt(2), u'b');
    EXPECT_FALSE(s.AssignBytes(4, nullptr));
}

TEST(String, AppendingAndInserting) {
    CGString s(u"path\\to\\file.png");
    // FindBackslash finds the first backslash at index 4, and ReverseFind finds the last one at
    // index 7.
    EXPECT_EQ(s.FindBackslash(), 4);
    EXPECT_EQ(s.ReverseFind(u'\\'), 7);
    EXPECT_EQ(s.ReverseFind(u'#'), -1);

    CGString t(u"name");
    EXPECT_TRUE(t.Prepend(u"the "));
    EXPECT_TRUE(t.PrependDot());
    EXPECT_TRUE(t.AppendInt(-42));
    EXPECT_TRUE(t.AppendInt(0));
    EXPECT_TRUE(t.AppendAnsi("\xC3\xA9"));  // UTF-8 is the narrow code page here
    // Traced: "the " goes before "name", then the dot in front, then "-42", "0", and the two UTF-8
    // bytes decode to the single unit U+00E9.
    EXPECT_EQ(Text(t), u".the name-420\u00e9");
    EXPECT_FALSE(t.Append(nullptr));
    EXPECT_FALSE(t.Prepend(nullptr));

    CGString f;
    EXPECT_TRUE(f.AppendFloat(0.25, 6));
    EXPECT_TRUE(f.AppendChar(u' '));
    EXPECT_TRUE(f.AppendFloat(1234567.0, 3));
    // The second argument counts significant digits: 1234567 with 3 switches to exponent form
    // "1.23e+06", while 0.25 with 6 needs no exponent.
    EXPECT_EQ(Text(f), u"0.25 1.23e+06");
}

TEST(String, NumberParsing) {
    struct Case { const char16_t* text; int value; };
    // Parsing skips leading blanks, takes a sign and stops at the first non-digit ("0x10" gives 0,
    // "12abc" 12). It answers -1 when no digit leads.
    const Case ints[] = {{u"12abc", 12}, {u"abc", -1}, {u"", -1}, {u"  -7", -7}, {u"+3", 3}, {u"0x10", 0}};
    for (const Case& c : ints)
        EXPECT_EQ(CGString(c.text).ToInt(), c.value);
    EXPECT_FLOAT_EQ(CGString(u"1.5").ToFloat(), 1.5f);
    EXPECT_FLOAT_EQ(CGString(u"x").ToFloat(nullptr, -1.0f), -1.0f);
    // The second argument is a scan pattern, so the value after "v=" is read.
    EXPECT_FLOAT_EQ(CGString(u"v=2.25").ToFloat(u"v=%f", 0.0f), 2.25f);
}

TEST(String, TimeStampIsUnderscoreAndUnpaddedFields) {
    CGString fixed(u"shot");
    ASSERT_TRUE(fixed.AppendTimeStamp(CGTimeFields{2011, 12, 2, 9, 5, 7, 42}));
    // The fields are written unpadded: 2011, 12, 2, 9, 5, 7 and 42 run together as "201112295742"
    // after the underscore.
    EXPECT_EQ(Text(fixed), u"shot_201112295742");

    CGString s(u"shot");
    // With no fields the current time is used, so only the shape is checked.
    ASSERT_TRUE(s.AppendTimeStamp());
    const std::u16string text = Text(s);
    ASSERT_GT(text.size(), 5u + 4u);
    EXPECT_EQ(text.substr(0, 5), u"shot_");
    EXPECT_EQ(text.substr(5, 2), u"20");  // the year leads
    for (size_t i = 5; i < text.size(); ++i)
        EXPECT_TRUE(text[i] >= u'0' && text[i] <= u'9');
}

TEST(String, SortableTimeStampPadsEveryField) {
    const struct {
        CGTimeFields t;
        const char16_t* text;
    } cases[] = {
        {{2026, 12, 15, 15, 5, 4, 517}, u"_20261215150504517"},
        {{2011, 1, 2, 3, 4, 5, 6}, u"_20110102030405006"},
        {{2011, 12, 31, 23, 59, 59, 999}, u"_20111231235959999"},
    };
    for (const auto& c : cases) {
        CGString s;
        // Every field is padded, month through second to two digits and milliseconds to three:
        // 2011, 1, 2, 3, 4, 5, 6 gives "20110102030405006", 17 digits.
        ASSERT_TRUE(s.AppendSortableTimeStamp(c.t));
        EXPECT_EQ(Text(s), c.text);
    }
    // Unpadded these two read alike ("_2011111200...") and a later time could sort first.
    CGString jan, nov;
    ASSERT_TRUE(jan.AppendSortableTimeStamp(CGTimeFields{2011, 1, 11, 2, 0, 0, 0}));
    ASSERT_TRUE(nov.AppendSortableTimeStamp(CGTimeFields{2011, 11, 1, 20, 0, 0, 0}));
    EXPECT_NE(Text(jan), Text(nov));
    EXPECT_LT(Text(jan), Text(nov));

    CGString now(u"shot");
    ASSERT_TRUE(now.AppendSortableTimeStamp());
    const std::u16string text = Text(now);
    // That is "shot", the underscore and the 17 padded digits.
    ASSERT_EQ(text.size(), 4u + 1u + 17u);
    for (size_t i = 5; i < text.size(); ++i)
        EXPECT_TRUE(text[i] >= u'0' && text[i] <= u'9');
}

TEST(String, CopiesAndClones) {
    CGString a(u"abc");
    // Copying duplicates the buffer, so appending to b leaves a unchanged; assigning an empty
    // string drops a's buffer.
    CGString b = a;
    b.AppendChar(u'd');
    EXPECT_EQ(Text(a), u"abc");
    EXPECT_EQ(Text(b), u"abcd");
    a = CGString();
    EXPECT_EQ(a.GetBuffer(), nullptr);

    CGString* c = b.Clone();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Text(*c), u"abcd");
    // A clone carries the text but not a valid cached hash.
    EXPECT_FALSE(c->IsHashValid());
    delete c;

    char16_t* dup = DuplicateString(u"xy");
    EXPECT_EQ(std::u16string(dup), u"xy");
    // DuplicateString's result is freed with delete[].
    delete[] dup;
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
}

TEST(Crc32, KnownVectors) {
    // "123456789" gives 0xCBF43926, the standard CRC-32 check value; empty and null inputs give 0.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
    EXPECT_EQ(Crc32(nullptr, 5), 0u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

TEST(StringArray, OwnsCopiesOfItsTexts) {
    CGStringArray arr;
    char16_t buf[] = u"one";
    EXPECT_TRUE(arr.Add(buf));
    // Changing the source after Add shows that the array kept its own copy.
    buf[0] = u'x';
    EXPECT_TRUE(arr.Add(u"two"));
    EXPECT_EQ(std::u16string(arr.GetText(0)), u"one");
    EXPECT_EQ(arr.GetText(2), nullptr);
    arr.Clear();
    EXPECT_EQ(arr.GetCount(), 0u);
    // Clear drops the texts but keeps the slot block; DeleteAllStrings frees the block as well.
    EXPECT_GT(arr.GetCapacity(), 0u);
    arr.Add(u"three");
    arr.DeleteAllStrings();
    EXPECT_EQ(arr.GetCapacity(), 0u);
}

TEST(CompareByNameKey, ComparesLeadingStrings) {
    struct Pair { CGString key; int value; };
    Pair a{CGString(u"alpha"), 1}, b{CGString(u"beta"), 2};
    const Pair* pa = &a;
    const Pair* pb = &b;
    // The comparator takes pointers to record pointers and compares the CGString each record
    // starts with; a null record counts as equal.
    EXPECT_LT(CompareByNameKey(&pa, &pb), 0);
    EXPECT_GT(CompareByNameKey(&pb, &pa), 0);
    EXPECT_EQ(CompareByNameKey(&pa, &pa), 0);
    const Pair* none = nullptr;
    EXPECT_EQ(CompareByNameKey(&none, &pa), 0);
}
