// Targets and text hints: their records, the text-hint order and the
// duplicate rule.

#include <gtest/gtest.h>

#include "event_bytes.h"
#include "level/targets.h"

namespace QX20 {
namespace {

using leveltest::F32;
using leveltest::I32;
using leveltest::Str;

// Setting the new type keeps the value at 0.25. Setting shown forces it to 1, and setting leaving
// forces it to 0.
TEST(TargetString, SetTypeChangesTheValueOnlyForShownAndLeaving)
{
    CGTargetString target;
    target.m_fValue = 0.25f;
    target.SetType(CGTargetString::kTypeNew);
    EXPECT_EQ(target.m_fValue, 0.25f);
    target.SetType(CGTargetString::kTypeShown);
    EXPECT_EQ(target.m_fValue, 1.0f);
    target.SetType(CGTargetString::kTypeLeaving);
    EXPECT_EQ(target.m_fValue, 0.0f);
}

// The golden record is version 2, then type, value, text id and counter. A version 1 record ends
// after the text id: the counter keeps its default of 0, and the read still uses up every byte.
TEST(TargetString, RecordBytesAndVersionOne)
{
    qxtest::TempDir dir;
    CGTargetString target;
    target.m_nType = 3;
    target.m_fValue = 0.5f;
    target.m_strTextID.Assign(u"t1");
    target.m_nTargetCounter = 7;
    const std::string golden = I32(2) + I32(3) + F32(0.5f) + Str(u"t1") + I32(7);
    EXPECT_EQ(qxtest::Written(dir, [&](CGFile* f) { return target.Write(f); }), golden);

    // Version 1 has no counter: it stays at its default.
    qxtest::FileWith in(dir, I32(1) + I32(1) + F32(1.0f) + Str(u"old"));
    CGTargetString old;
    ASSERT_TRUE(old.Read(&in.f));
    EXPECT_EQ(old.m_nType, 1);
    EXPECT_EQ(std::u16string(old.m_strTextID.c_str()), u"old");
    EXPECT_EQ(old.m_nTargetCounter, 0);
    EXPECT_EQ(in.f.GetBytesLeft(), 0);
}

// One hint entry as the array record stores it: order, then id, then text.
std::string HintEntry(int order, const std::u16string& id, const std::u16string& text)
{
    return I32(order) + Str(id) + Str(text);
}

// Orders 5, 2, 2: the lowest order is 2, and among the entries with order 2 the one last in id
// order, c, is current. The next order is the highest order read plus one, 5 + 1 = 6. Deleting c
// makes b current. Deleting c again, or deleting null, returns false. When the array is empty,
// there is no current entry.
TEST(TxtHelpArray, CurrentIsLowestOrderLastInIdOrder)
{
    qxtest::TempDir dir;
    // Ids sort a < b < c; orders 5, 2, 2: the current one is "c".
    qxtest::FileWith in(dir, I32(1) + I32(3) + HintEntry(5, u"a", u"A") + HintEntry(2, u"b", u"B") +
                                 HintEntry(2, u"c", u"C"));
    CRefPtr<CTxtHelpArray> hints = CRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray());
    ASSERT_TRUE(hints->Read(&in.f));
    EXPECT_EQ(hints->m_nNextOrder, 6);
    ASSERT_NE(hints->GetCurrent(), nullptr);
    EXPECT_EQ(std::u16string(hints->GetCurrent()->m_strText.c_str()), u"C");
    EXPECT_TRUE(hints->Delete(u"c"));
    EXPECT_EQ(std::u16string(hints->GetCurrent()->m_strText.c_str()), u"B");
    EXPECT_FALSE(hints->Delete(u"c"));
    EXPECT_FALSE(hints->Delete(nullptr));
    EXPECT_TRUE(hints->Delete(u"b"));
    EXPECT_TRUE(hints->Delete(u"a"));
    EXPECT_EQ(hints->GetCurrent(), nullptr);
}

// The second z is dropped and the first z, with order 1, is kept. Its order 9 still sets the next
// order to 9 + 1 = 10. The rewrite is version 1 with count 2, with m before z in id order.
TEST(TxtHelpArray, DuplicateIdKeepsTheFirstAndWritesInIdOrder)
{
    qxtest::TempDir dir;
    qxtest::FileWith in(dir, I32(1) + I32(3) + HintEntry(1, u"z", u"first") + HintEntry(9, u"z", u"second") +
                                 HintEntry(4, u"m", u"M"));
    CRefPtr<CTxtHelpArray> hints = CRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray());
    ASSERT_TRUE(hints->Read(&in.f));
    ASSERT_EQ(hints->GetCount(), 2);
    // The dropped duplicate still counts for the next order.
    EXPECT_EQ(hints->m_nNextOrder, 10);
    const std::string golden = I32(1) + I32(2) + HintEntry(4, u"m", u"M") + HintEntry(1, u"z", u"first");
    EXPECT_EQ(qxtest::Written(dir, [&](CGFile* f) { return hints->Write(f); }), golden);
}

// A count of one million can't fit in the bytes left, so the read fails and leaves the array
// empty.
TEST(TxtHelpArray, CountBeyondTheBytesLeftFails)
{
    qxtest::TempDir dir;
    qxtest::FileWith in(dir, I32(1) + I32(1000000) + HintEntry(1, u"a", u"A"));
    CRefPtr<CTxtHelpArray> hints = CRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray());
    EXPECT_FALSE(hints->Read(&in.f));
    EXPECT_EQ(hints->GetCount(), 0);
}

} // namespace
} // namespace QX20
