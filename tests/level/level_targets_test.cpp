// The target lines and the text hints a level keeps for the HUD: their
// records by hand-written bytes, older and damaged records, the type's effect
// on the value, duplicate ids and the current hint.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "event_bytes.h"
#include "level/target_string.h"
#include "level/txt_help_array.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace leveltest;

namespace {

// Each test gets its own temporary folder. Bytes saves one record into a file there and returns
// what was written, and Read puts given bytes into a file and reads one record from it, so
// hand-built and cut inputs can be tried.
class LevelTargets : public ::testing::Test {
protected:
    template <class T>
    std::string Bytes(const T& object)
    {
        return qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(object, *f); });
    }
    // Returns ReadRecord's result as it is, so a test can tell a failed read from a good one.
    template <class T>
    bool Read(T& object, const std::string& bytes)
    {
        qxtest::FileWith in(m_dir, bytes);
        return ReadRecord(object, in.f);
    }

    qxtest::TempDir m_dir;
};

std::u16string IDAt(const CTxtHelpArray& a, int i)
{
    const CTxtHelpArray::CEntry* e = a.GetAt(i);
    return e ? e->m_strID.c_str() : u"<none>";
}

} // namespace

TEST(TargetString, OnlyShownAndLeavingChangeTheValue)
{
    struct Row {
        int32_t type;
        float start;
        float expected;
    };
    // Type 1 turns the start value 0.25 into 1.0 and type 2 turns it into 0.0. Types 3, 0 and 7
    // keep their start value, for example 0.5 stays 0.5.
    const Row rows[] = {{1, 0.25f, 1.0f}, {2, 0.25f, 0.0f}, {3, 0.25f, 0.25f}, {0, 0.5f, 0.5f}, {7, 0.75f, 0.75f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        CGTargetString t;
        t.m_fValue = row.start;
        t.SetType(row.type);
        EXPECT_EQ(t.m_nType, row.type);
        EXPECT_FLOAT_EQ(t.m_fValue, row.expected);
    }
}

TEST_F(LevelTargets, TargetRecordGoldenBytesAndVersions)
{
    CGTargetString t;
    t.m_nType = 3;
    t.m_fValue = 0.5f;
    t.m_strTextID.Assign(u"find_key");
    t.m_strText.Assign(u"Find the key");  // not stored
    t.m_nTargetCounter = 4;
    // The record holds version 2, type, value, text id and counter, in that order, and nothing
    // else.
    const std::string golden = I32(2) + I32(3) + F32(0.5f) + Str(u"find_key") + I32(4);
    EXPECT_EQ(Bytes(t), golden);

    auto back = CRefPtr<CGTargetString>::Adopt(new CGTargetString);
    ASSERT_TRUE(Read(*back, golden));
    EXPECT_EQ(back->m_nType, 3);
    EXPECT_FLOAT_EQ(back->m_fValue, 0.5f);
    EXPECT_EQ(back->m_strTextID.Compare(u"find_key"), 0);
    EXPECT_EQ(back->m_nTargetCounter, 4);
    // Reading must not take a reference of its own: the adopted object still counts exactly one.
    EXPECT_EQ(back->GetRefCount(), 1);

    // Version 1 has no counter.
    CGTargetString old;
    old.m_nTargetCounter = 9;
    // The version 1 layout ends after the text id. The counter is set to 9 first so that the read
    // can be seen resetting it to 0.
    ASSERT_TRUE(Read(old, I32(1) + I32(1) + F32(1.0f) + Str(u"x")));
    EXPECT_EQ(old.m_nTargetCounter, 0);

    // Every proper prefix of the golden bytes, the empty one included, must fail.
    for (size_t n = 0; n < golden.size(); ++n) {
        CGTargetString cut;
        EXPECT_FALSE(Read(cut, golden.substr(0, n))) << n;
    }
    // A default CGFile is never opened, so reading and writing both fail.
    CGFile closed;
    EXPECT_FALSE(WriteRecord(t, closed));
    EXPECT_FALSE(ReadRecord(t, closed));
}

TEST_F(LevelTargets, TextHintRecordIsWrittenInIDOrder)
{
    CTxtHelpArray hints;
    ASSERT_TRUE(hints.Add(5, u"b", u"second"));
    ASSERT_TRUE(hints.Add(2, u"a", u"first"));
    ASSERT_TRUE(hints.Add(0, u"", u"unnamed"));
    EXPECT_EQ(hints.GetNextOrder(), 6);
    // The hints are added with orders 5, 2, 0 but written sorted by id ("", "a", "b"). Each entry
    // is written as order, id and text after version 1 and count 3. GetNextOrder is the largest
    // order plus one: 5 + 1 = 6.
    EXPECT_EQ(Bytes(hints), I32(1) + I32(3) + I32(0) + Str(u"") + Str(u"unnamed") + I32(2) + Str(u"a") + Str(u"first") +
                                I32(5) + Str(u"b") + Str(u"second"));
}

TEST_F(LevelTargets, TextHintsReadSortedKeepingTheFirstOfAnID)
{
    auto hints = CRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray);
    ASSERT_TRUE(hints->Add(1, u"stale", u"replaced by the read"));
    // Four entries come in with orders 3, 1, 9, 0. The second "m" (order 9) is dropped, which
    // leaves c, m and x in id order. The earlier "stale" entry does not survive the read.
    ASSERT_TRUE(Read(*hints, I32(1) + I32(4) + I32(3) + Str(u"m") + Str(u"one") + I32(1) + Str(u"c") + Str(u"two") +
                                 I32(9) + Str(u"m") + Str(u"dup") + I32(0) + Str(u"x") + Str(u"three")));
    ASSERT_EQ(hints->GetCount(), 3);
    EXPECT_EQ(IDAt(*hints, 0), u"c");
    EXPECT_EQ(IDAt(*hints, 1), u"m");
    EXPECT_EQ(IDAt(*hints, 2), u"x");
    EXPECT_EQ(hints->Find(u"m")->m_strText.Compare(u"one"), 0);
    EXPECT_EQ(hints->Find(u"stale"), nullptr);
    EXPECT_EQ(hints->GetNextOrder(), 10);  // the dropped duplicate's order counts too
}

TEST(TextHints, CurrentIsTheSmallestOrderLastInIDOrder)
{
    CTxtHelpArray hints;
    EXPECT_EQ(hints.GetCurrent(), nullptr);
    ASSERT_TRUE(hints.Add(5, u"a", u"A"));
    ASSERT_TRUE(hints.Add(2, u"b", u"B"));
    ASSERT_TRUE(hints.Add(2, u"c", u"C"));
    // Orders 5, 2, 2: the smallest is 2, shared by "b" and "c", and "c" wins as the later id.
    EXPECT_EQ(hints.GetCurrent()->m_strID.Compare(u"c"), 0);
    // An id already present is refused, whatever its order.
    EXPECT_FALSE(hints.Add(0, u"c", u"again"));
    EXPECT_TRUE(hints.Remove(u"c"));
    EXPECT_EQ(hints.GetCurrent()->m_strID.Compare(u"b"), 0);
    EXPECT_FALSE(hints.Remove(u"c"));
    EXPECT_FALSE(hints.Remove(nullptr));
    EXPECT_TRUE(hints.Remove(u"b"));
    EXPECT_TRUE(hints.Remove(u"a"));
    EXPECT_EQ(hints.GetCurrent(), nullptr);
    EXPECT_EQ(hints.GetCount(), 0);
}

TEST_F(LevelTargets, DamagedTextHintsFailWithoutALeak)
{
    CTxtHelpArray hints;
    ASSERT_TRUE(hints.Add(1, u"frame\\{rule}", u"Look under the rug"));
    ASSERT_TRUE(hints.Add(2, u"other", u"Try the key"));
    const std::string whole = Bytes(hints);
    {
        CTxtHelpArray back;
        ASSERT_TRUE(Read(back, whole));
        EXPECT_EQ(Bytes(back), whole);
    }
    for (size_t n = 0; n < whole.size(); ++n) {
        CTxtHelpArray cut;
        EXPECT_FALSE(Read(cut, whole.substr(0, n))) << n;
    }
    for (const auto& d : qxtest::Damaged(whole)) {
        CTxtHelpArray damaged;
        Read(damaged, d.bytes);
    }
    CTxtHelpArray huge;
    // The count claims 0x7FFFFFFF entries but only one follows. The read fails and leaves the
    // array empty.
    EXPECT_FALSE(Read(huge, I32(1) + I32(0x7FFFFFFF) + I32(0) + Str(u"") + Str(u"")));
    EXPECT_EQ(huge.GetCount(), 0);
    CGFile closed;
    EXPECT_FALSE(ReadRecord(huge, closed));
    EXPECT_FALSE(WriteRecord(huge, closed));
}
