// Letters by themselves: the three kinds' records by hand-written bytes, older
// versions, damaged and unknown records, texts, copies and name matching.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "event_bytes.h"
#include "level/logic_letter.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace leveltest;

namespace {

// Releases instead of deleting, since letters carry a reference count; the null check lets a
// pointer left empty by a failed read be destroyed without a call.
struct LetterDeleter {
    void operator()(CGLetter* l) const
    {
        if (l)
            l->Release();
    }
};
using LetterPtr = std::unique_ptr<CGLetter, LetterDeleter>;

class LetterRecords : public ::testing::Test {
protected:
    // Puts the bytes in a file in the temporary directory and reads one letter from it with
    // ReadLetter; a failed read gives an empty pointer, so tests can check the result as a bool.
    LetterPtr Read(const std::string& bytes)
    {
        qxtest::FileWith in(m_dir, bytes);
        return LetterPtr(qxtest::ReadOn(in.f, &ReadLetter));
    }
    // Returns exactly what WriteRecord puts in a fresh file, kind word included, so tests compare
    // whole records against hand-built strings.
    std::string Bytes(const CGLetter& l)
    {
        return qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(l, *f); });
    }

    qxtest::TempDir m_dir;
};

// GetText is expected to succeed here; the returned copy lets the texts of two letters be compared
// after one of them changes.
std::u16string TextOf(const CGLetter& l)
{
    CGString s;
    EXPECT_TRUE(l.GetText(&s));
    return s.c_str();
}

// A name list as the records hold it: a 32-bit count, then each name with Str; Strings({}) is a
// lone zero count.
std::string Strings(std::initializer_list<std::u16string> names)
{
    std::string out = I32(static_cast<int64_t>(names.size()));
    for (const auto& n : names)
        out += Str(n);
    return out;
}

} // namespace

TEST_F(LetterRecords, GoldenBytesPerKind)
{
    // Simple record: kind 1, version 3, then the value, negated and hint words (0, 1, 0 here), a
    // word 1 and the name.
    CGSimpleLetter simple;
    simple.SetName(u"door");
    simple.SetNegated(true);
    EXPECT_EQ(Bytes(simple), I32(1) + I32(3) + I32(0) + I32(1) + I32(0) + I32(1) + Str(u"door"));

    // Set members are written in their sorted order, whatever order they came in.
    CGSetLetter set;
    set.SetName(u"keys");
    set.SetHintLetter(true);
    ASSERT_TRUE(set.GetSet().Insert(u"b"));
    ASSERT_TRUE(set.GetSet().Insert(u"a"));
    // Kind 2; the value word is 1 because a fresh set letter starts with the value flag true, and
    // the hint word is 1 from SetHintLetter.
    EXPECT_EQ(Bytes(set), I32(2) + I32(3) + I32(1) + I32(0) + I32(1) + I32(1) + Str(u"keys") + Strings({u"a", u"b"}));

    CGISpyLetter ispy;
    ispy.SetName(u"hidden");
    ASSERT_TRUE(ispy.GetSet().Insert(u"coin_1"));
    ASSERT_TRUE(ispy.GetFullSet().Insert(u"key_1"));
    ASSERT_TRUE(ispy.GetFullSet().Insert(u"coin_1"));
    // The I-spy record starts like the set letter's with its current set, then another word 1 and
    // the full set, which is also written sorted.
    EXPECT_EQ(Bytes(ispy), I32(3) + I32(3) + I32(1) + I32(0) + I32(0) + I32(1) + Str(u"hidden") + Strings({u"coin_1"}) +
                               I32(1) + Strings({u"coin_1", u"key_1"}));
}

TEST_F(LetterRecords, HandWrittenRecordsReadBackSorted)
{
    // Hand-written with value 0, negated 1, hint 1 and members out of order; the read puts the
    // members in order but keeps the flags as written.
    LetterPtr set = Read(I32(2) + I32(3) + I32(0) + I32(1) + I32(1) + I32(1) + Str(u"s") + Strings({u"z", u"a", u"m"}));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetKind(), EGLetterKind_Set);
    EXPECT_FALSE(set->GetValueFlag());
    EXPECT_TRUE(set->IsNegated());
    EXPECT_TRUE(set->IsHintLetter());
    EXPECT_EQ(TextOf(*set), u" NOT <s> one of { a, m, z }");

    // An empty current set and an unsorted full set; the text shows the empty set as two spaces
    // between the braces.
    LetterPtr ispy = Read(I32(3) + I32(3) + I32(1) + I32(0) + I32(0) + I32(1) + Str(u"i") + Strings({}) + I32(1) +
                          Strings({u"lamp_1", u"coin_2", u"coin_1"}));
    ASSERT_TRUE(ispy);
    EXPECT_EQ(TextOf(*ispy), u"<i> one of {  }; full set is [ coin_1, coin_2, lamp_1 ]");

    // A record written again comes out in sorted order.
    EXPECT_EQ(Bytes(*ispy), I32(3) + I32(3) + I32(1) + I32(0) + I32(0) + I32(1) + Str(u"i") + Strings({}) + I32(1) +
                                Strings({u"coin_1", u"coin_2", u"lamp_1"}));
}

TEST_F(LetterRecords, ALongSetInReverseOrderReadsSortedWithEachNameOnce)
{
    // 40,000 names written last first, each twice: they are put in order at
    // once, not moved one insertion at a time, and the second of each is left out.
    std::vector<std::u16string> names;
    for (int i = 39999; i >= 0; --i) {
        // Adding 100000 and dropping the first digit pads to five digits, e.g. i = 7 gives
        // "100007" and then "00007", so the names sort in the same order as their numbers.
        const std::string digits = std::to_string(100000 + i).substr(1);
        names.push_back(u"n" + std::u16string(digits.begin(), digits.end()));
    }
    // The count word says 80,000, matching the two rounds below, though only 40,000 names are
    // distinct.
    std::string bytes = I32(2) + I32(3) + I32(0) + I32(0) + I32(0) + I32(1) + Str(u"s") + I32(80000);
    for (int round = 0; round < 2; ++round)
        for (const std::u16string& n : names)
            bytes += Str(n);
    LetterPtr set = Read(bytes);
    ASSERT_TRUE(set);
    const CGLetterNameSet& members = static_cast<CGSetLetter*>(set.get())->GetSet();
    ASSERT_EQ(members.GetCount(), 40000u);
    // names runs from n39999 downward, so the i-th sorted member is names[39999 - i]; i = 0 gives
    // n00000.
    for (uint32_t i = 0; i < members.GetCount(); ++i)
        ASSERT_EQ(std::u16string(members.GetAt(i)), names[39999 - i]) << i;
    EXPECT_TRUE(set->Match(u"n00000"));
    EXPECT_TRUE(set->Match(u"n39999"));
}

TEST_F(LetterRecords, OlderBaseVersionsReadWithDefaults)
{
    struct Row {
        int version;
        std::string fields;  // after the version word
        bool value;
        bool negated;
        bool hint;
    };
    // Version 1 carries only the value word, version 2 adds negated and version 3 adds hint;
    // fields a version lacks read as false.
    const Row rows[] = {
        {1, I32(1), true, false, false},
        {2, I32(0) + I32(1), false, true, false},
        {3, I32(1) + I32(1) + I32(1), true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        // Kind 1, the version under test, its fields, then the word 1 and the name, as in the
        // current layout.
        LetterPtr l = Read(I32(1) + I32(row.version) + row.fields + I32(1) + Str(u"n"));
        ASSERT_TRUE(l);
        EXPECT_EQ(l->GetValueFlag(), row.value);
        EXPECT_EQ(l->IsNegated(), row.negated);
        EXPECT_EQ(l->IsHintLetter(), row.hint);
        EXPECT_EQ(std::u16string(l->GetName()), u"n");
    }
}

TEST_F(LetterRecords, UnknownKindsAndDamagedRecordsYieldNoLetter)
{
    // 0 and 4 lie just outside the three kinds, -1 and 1000 further away; the factory and the
    // reader both refuse each of them.
    for (int kind : {0, 4, -1, 1000}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(CreateLetter(kind), nullptr);
        qxtest::FileWith in(m_dir, I32(kind) + I32(3) + I32(0) + I32(0) + I32(0) + I32(1) + Str(u"x"));
        EXPECT_EQ(qxtest::ReadOn(in.f, &ReadLetter), nullptr);
        // Only the kind word is consumed before the reader gives up, so the position is 4 bytes.
        EXPECT_EQ(in.f.GetPosition(), 4);
    }
    // A CGFile that was never opened: reading a new letter, writing and reading into an existing
    // letter all fail.
    CGFile closed;
    EXPECT_EQ(qxtest::ReadOn(closed, &ReadLetter), nullptr);
    CGSimpleLetter simple;
    EXPECT_FALSE(WriteRecord(simple, closed));
    EXPECT_FALSE(ReadRecord(simple, closed));

    // Huge counts in the set and in the full set are refused before anything is made.
    const std::string head = I32(3) + I32(3) + I32(1) + I32(0) + I32(0) + I32(1) + Str(u"i");
    // The I-spy head with a set count of 0x7FFFFFFF and one name; the next case has a valid set
    // but a full-set count of 0x40000000.
    EXPECT_FALSE(Read(head + I32(0x7FFFFFFF) + Str(u"a")));
    EXPECT_FALSE(Read(head + Strings({u"a"}) + I32(1) + I32(0x40000000) + Str(u"a")));

    // Every cut of a whole record fails; other damage reads or fails, never leaks.
    CGISpyLetter ispy;
    ispy.SetName(u"spy");
    ispy.GetSet().Insert(u"key_1");
    ispy.GetFullSet().Insert(u"key_1");
    ispy.GetFullSet().Insert(u"lamp_1");
    const std::string whole = Bytes(ispy);
    ASSERT_TRUE(Read(whole));
    // Each prefix, from zero bytes up to one byte short of the whole record, must fail to read.
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(Read(whole.substr(0, n))) << "cut at " << n;
    // Results are dropped and LetterPtr releases any letter that did read, so these variants only
    // have to return without crashing or leaking.
    for (const auto& d : qxtest::Damaged(whole))
        Read(d.bytes);
}

TEST(Letters, TextsOfTheThreeKinds)
{
    // A simple letter's text is the bare name, with " NOT " and its leading space put before it
    // when negated.
    CGSimpleLetter simple;
    simple.SetName(u"door");
    EXPECT_EQ(TextOf(simple), u"door");
    simple.SetNegated(true);
    EXPECT_EQ(TextOf(simple), u" NOT door");

    CGSetLetter set;
    set.SetName(u"any");
    set.GetSet().Insert(u"b");
    set.GetSet().Insert(u"a");
    // A set letter's text puts its name in angle brackets, then the members in sorted order joined
    // by ", ".
    EXPECT_EQ(TextOf(set), u"<any> one of { a, b }");

    CGISpyLetter ispy;
    ispy.SetName(u"spy");
    ispy.SetNegated(true);
    ispy.GetSet().Insert(u"coin_1");
    ispy.GetFullSet().Insert(u"coin_1");
    ispy.GetFullSet().Insert(u"coin_2");
    // An I-spy letter adds "; full set is" and the full set in square brackets after the text a
    // set letter would give.
    EXPECT_EQ(TextOf(ispy), u" NOT <spy> one of { coin_1 }; full set is [ coin_1, coin_2 ]");

    // A null output string is refused.
    EXPECT_FALSE(simple.GetText(nullptr));
}

TEST(Letters, MatchComparesExactly)
{
    CGSimpleLetter simple;
    simple.SetName(u"Key");
    // Comparison is exact: a different case, extra characters, the empty name and null all fail.
    EXPECT_TRUE(simple.Match(u"Key"));
    EXPECT_FALSE(simple.Match(u"key"));
    EXPECT_FALSE(simple.Match(u"Key2"));
    EXPECT_FALSE(simple.Match(u""));
    EXPECT_FALSE(simple.Match(nullptr));

    CGSetLetter set;
    set.SetName(u"own");
    set.GetSet().Insert(u"b");
    set.GetSet().Insert(u"a");
    // A set letter matches each of its members by the same exact comparison.
    EXPECT_TRUE(set.Match(u"a"));
    EXPECT_TRUE(set.Match(u"b"));
    EXPECT_FALSE(set.Match(u"own"));  // the letter's own name is not a member
    EXPECT_FALSE(set.Match(u""));
    EXPECT_FALSE(set.Match(nullptr));

    // An I-spy letter matches its current set only.
    CGISpyLetter ispy;
    ispy.GetFullSet().Insert(u"a_1");
    // Only the full set holds a_1 here, so the match fails until a_1 is also in the current set.
    EXPECT_FALSE(ispy.Match(u"a_1"));
    ispy.GetSet().Insert(u"a_1");
    EXPECT_TRUE(ispy.Match(u"a_1"));
}

TEST(Letters, ClonesCopyWhatEachKindHas)
{
    CGISpyLetter ispy;
    ispy.SetName(u"spy");
    ispy.SetNegated(true);
    ispy.SetHintLetter(true);
    ispy.SetValueFlag(false);
    ispy.GetSet().Insert(u"x_1");
    ispy.GetFullSet().Insert(u"x_1");
    ispy.GetFullSet().Insert(u"y_1");
    // Clone gives a new letter that LetterPtr later releases.
    LetterPtr copy(ispy.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetKind(), EGLetterKind_ISpy);
    EXPECT_EQ(TextOf(*copy), TextOf(ispy));
    EXPECT_TRUE(copy->IsHintLetter());
    EXPECT_FALSE(copy->GetValueFlag());
    // Clearing the original's full set leaves the copy's text unchanged, so the copy has sets of
    // its own.
    ispy.GetFullSet().Clear();
    EXPECT_EQ(TextOf(*copy), u" NOT <spy> one of { x_1 }; full set is [ x_1, y_1 ]");

    // A set letter copied from an I-spy letter takes its name and set, not the full set.
    CGSetLetter set;
    set.CopyFrom(copy.get());
    // The negation is carried over along with the name and set.
    EXPECT_EQ(TextOf(set), u" NOT <spy> one of { x_1 }");
    // A simple letter copied from a set letter keeps its own name.
    CGSimpleLetter simple;
    simple.SetName(u"mine");
    simple.CopyFrom(&set);
    // Negation comes from the set letter while the name stays "mine".
    EXPECT_EQ(TextOf(simple), u" NOT mine");

    // Fresh letters: the value flag starts true for sets, false for simple letters.
    EXPECT_FALSE(CGSimpleLetter().GetValueFlag());
    EXPECT_TRUE(CGSetLetter().GetValueFlag());
    EXPECT_TRUE(CGISpyLetter().GetValueFlag());
}
