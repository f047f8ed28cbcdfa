// The number and the counter: limits, solved bits per counter event, the
// counter's texts and places, hiding at zero, and both records.

#include <gtest/gtest.h>

#include <string>

#include "level/event_bytes.h"
#include "level/object_records.h"
#include "objects/counter.h"
#include "objects/number.h"
#include "objects/text_message.h"
#include "support/core_records.h"
#include "text_fixture.h"
#include "text_record_bytes.h"

using namespace QX20;
using namespace texttest;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

class CountingNumber : public CGNumberLevelObject {
public:
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        if (set & kSolvedStateBits)
            ++m_nSolvedNotes;
        if (cleared & kSolvedStateBits)
            ++m_nUnsolvedNotes;
        CGNumberLevelObject::OnFlagsChanged(set, cleared);
    }
    int m_nSolvedNotes = 0;
    int m_nUnsolvedNotes = 0;
};

class NumberAndCounter : public TextWorld {
protected:
    CGNumberLevelObject* Number()
    {
        auto* n = Add<CGNumberLevelObject>(LOTID_Number);
        n->m_strFontName.Assign(u"mono");
        return n;
    }
    // Built with a count of 1, so it is not hidden at its first rebuild.
    CGCounterLevelObject* Counter()
    {
        auto* c = Add<CGCounterLevelObject>(LOTID_Counter);
        c->m_strFontName.Assign(u"mono");
        c->m_nValue = 1;
        c->RebuildText();
        return c;
    }
    qxtest::TempDir m_dir;
};

TEST_F(NumberAndCounter, NumberStaysWithinItsLimits)
{
    struct Case {
        int32_t min, max, start, op, value, expected;
    } cases[] = {
        {0, 9, 9, 0, 1, 9},    {0, 9, 3, 1, -5, 0},  {0, 9, 3, 0, 4, 7},
        {5, 3, 4, 1, 0, 3},    {5, 3, 4, 1, 100, 3}, {5, 3, 4, 0, 0, 3},   // the maximum wins
        {INT32_MIN, INT32_MAX, INT32_MAX, 0, 1, INT32_MAX},               // no wrap-around
        {0, 9, 3, 2, 5, 3},                                               // unknown opcode
    };
    for (const Case& c : cases) {
        CGNumberLevelObject* n = Number();
        n->m_nMinValue = c.min;
        n->m_nMaxValue = c.max;
        n->m_nValue = c.start;
        auto e = CounterEvent(c.value, c.op);
        n->OnEvent(e.Get());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(n->GetValue(), c.expected) << c.min << ".." << c.max << " " << c.start;
    }
}

TEST_F(NumberAndCounter, NumberJudgesItsSolvedBitsOncePerCounterEvent)
{
    auto n = CRefPtr<CountingNumber>::Adopt(new CountingNumber());
    Scene()->AddChild(n.Get());
    n->m_nTrueValue = 4;
    n->m_nValue = 2;
    n->m_blFlagsApplied = true;
    n->OnEvent(CounterEvent(2).Get());
    EXPECT_EQ(n->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    EXPECT_EQ(n->m_nSolvedNotes, 1);
    // A change that is not an event leaves the flags as they were applied.
    n->SetValue(5);
    EXPECT_EQ(n->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    n->SetValue(4);
    n->OnEvent(CounterEvent(0).Get());
    EXPECT_EQ(n->m_nFlags & kSolvedStateBits, kSolvedStateBits);
    EXPECT_EQ(n->m_nSolvedNotes, 1);
    n->OnEvent(CounterEvent(1).Get());
    EXPECT_EQ(n->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_EQ(n->m_nUnsolvedNotes, 1);
    n->Clear();
}

TEST_F(NumberAndCounter, NumberBoxIsTheTextCentredOnItsPosition)
{
    CGNumberLevelObject* n = Number();
    n->m_nMaxValue = 99;
    n->m_nValue = 42;
    n->RebuildText();
    EXPECT_EQ(Text(n->m_strText.c_str()), u"42");
    EXPECT_EQ(n->m_rcText, (CGRect{-10.0f, -10.0f, 10.0f, 10.0f, 0.0f}));
    n->SetValue(7);  // 10 wide: halves by shift
    EXPECT_EQ(n->m_rcText, (CGRect{-5.0f, -10.0f, 5.0f, 10.0f, 0.0f}));
    n->SetPosition(100.0f, 50.0f, 1.0f);
    EXPECT_TRUE(n->HitTest(95.0f, 60.0f, nullptr));
    EXPECT_FALSE(n->HitTest(94.0f, 60.0f, nullptr));
}

TEST_F(NumberAndCounter, CounterComposesItsText)
{
    struct Case {
        const char16_t* prefix;
        const char16_t* suffix;
        bool total, forward;
        int32_t value;
        const char16_t* expected;
    } cases[] = {
        {u"x", u"", true, false, 3, u"x7/10"},  {u"x", u"", true, true, 3, u"x3/10"},
        {u"", u" left", false, false, 5, u"5 left"}, {u"", u"", true, false, 10, u"0/10"},
        {u"", u"", false, false, -1, u"-1"},
    };
    for (const Case& c : cases) {
        CGCounterLevelObject* counter = Counter();
        counter->m_blInvisibleWhenZero = false;
        counter->m_strPrefix.Assign(c.prefix);
        counter->m_strSuffix.Assign(c.suffix);
        counter->m_nTotal = 10;
        counter->m_blShowTotal = c.total;
        counter->m_blTotalForwardCounter = c.forward;
        counter->SetValue(c.value);
        EXPECT_EQ(Text(counter->m_strText.c_str()), c.expected);
    }
}

TEST_F(NumberAndCounter, CounterShowsTextAboveOneOrWithTheTotal)
{
    CGCounterLevelObject* c = Counter();
    c->SetValue(1);
    EXPECT_FALSE(c->ShowsText());
    c->SetValue(2);
    EXPECT_TRUE(c->ShowsText());
    c->SetValue(1);
    c->m_blShowTotal = true;
    EXPECT_TRUE(c->ShowsText());
    c->m_nCounterPosType = CGCounterLevelObject::kPosNone;
    EXPECT_FALSE(c->ShowsText());
}

TEST_F(NumberAndCounter, CounterHidesAtZeroAndDoesNotShowAgain)
{
    CGCounterLevelObject* c = Counter();
    c->m_nTotal = 5;
    c->m_blShowTotal = true;
    c->SetValue(5);
    EXPECT_TRUE(c->m_nFlags & kFlagVisible);  // shows 0/5, but the value is 5
    c->OnEvent(CounterEvent(-5).Get());
    EXPECT_EQ(c->GetValue(), 0);
    EXPECT_EQ(c->m_nFlags & kFlagVisible, 0u);
    c->OnEvent(CounterEvent(3, 1).Get());
    EXPECT_EQ(c->GetValue(), 3);
    EXPECT_EQ(c->m_nFlags & kFlagVisible, 0u);
}

// An anchor whose box is off its position, so the box centre differs from it.
class Anchor : public CGLevelObject {
public:
    CGVector3 GetPosition() const override { return {10.0f, 10.0f, 0.0f}; }
    bool GetBoundingRect(CGRect& rc, bool) override
    {
        rc.Set(0.0f, 0.0f, 40.0f, 60.0f, 3.0f);
        return true;
    }
    bool HitTest(float x, float y, float*) override { return x >= 0 && x <= 40 && y >= 0 && y <= 60; }
    CGLevelObject* Clone() const override { return new Anchor(); }
};

TEST_F(NumberAndCounter, CounterPlacesItsTextAroundTheAnchor)
{
    CGCounterLevelObject* c = Counter();
    auto anchor = CRefPtr<Anchor>::Adopt(new Anchor());
    ASSERT_TRUE(c->AddChild(anchor.Get()));
    c->m_vCounterPos = {12.6f, 7.2f, 9.0f};
    c->m_blInvisibleWhenZero = false;
    // The anchor's box centre is (20, 30), its position (10, 10): (ex, ey) = (10, 20).
    struct Case {
        int32_t type;
        CGVector3 offset;
    } cases[] = {
        {1, {-12, -7, 0}}, {2, {10, -7, 0}}, {3, {12, -7, 0}},  {4, {-12, 20, 0}}, {5, {10, 20, 0}},
        {6, {12, 20, 0}},  {7, {-12, 7, 0}}, {8, {10, 7, 0}},   {9, {12, 7, 0}},   {0, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        c->m_nCounterPosType = k.type;
        c->SetValue(2);
        EXPECT_EQ(c->m_vTextOffset, k.offset) << k.type;
    }
    // The text box (10 x 20) joins the anchor's box at its centre plus the offset.
    c->m_nCounterPosType = 9;
    c->SetValue(2);
    CGRect box;
    ASSERT_TRUE(c->GetBoundingRect(box, false));
    EXPECT_EQ(box, (CGRect{0.0f, 0.0f, 40.0f, 60.0f, 3.0f}));
    c->SetValue(12345);
    ASSERT_TRUE(c->GetBoundingRect(box, false));
    EXPECT_EQ(box.right, 20.0f + 12.0f + 25.0f);
    // Hits go to the anchor, relative to the counter's position.
    c->SetPosition(110.0f, 110.0f, 0.0f);
    EXPECT_EQ(c->GetPosition(), (CGVector3{110.0f, 110.0f, 0.0f}));
    EXPECT_TRUE(c->HitTest(100.0f + 40.0f, 100.0f + 60.0f, nullptr));
    EXPECT_FALSE(c->HitTest(100.0f + 41.0f, 100.0f, nullptr));
    c->Clear();
}

// An anchor that holds an icon of its own (a framed message): the icon holds
// the anchor back as its parent, so the counter's Clear must clear the anchor
// too, or the two keep each other alive.
TEST_F(NumberAndCounter, ClearingACounterFreesAnAnchorThatHoldsAnIcon)
{
    auto counter = CRefPtr<CGCounterLevelObject>::Adopt(new CGCounterLevelObject());
    auto message = CRefPtr<CGTxtMsgLevelObject>::Adopt(new CGTxtMsgLevelObject());
    auto icon = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    ASSERT_TRUE(message->AddChild(icon.Get()));
    ASSERT_TRUE(counter->AddChild(message.Get()));
    EXPECT_EQ(icon->GetParentObject(), message.Get());
    counter->Clear();
    EXPECT_EQ(counter->GetChildCount(), 0);
    EXPECT_EQ(message->GetChildCount(), 0);
    EXPECT_EQ(icon->GetParentObject(), nullptr);
}

// The counter's record after the base, by version, written by hand.
std::string CounterRecord(int version, int lowTotal, int total)
{
    std::string s = I32(version) + Str(u"cnt") + Vec3(5.0f, 6.0f, 0.0f) + I32(0) + Str(u"mono") + Str(u"p") +
                    Str(u"s") + Vec3(1.0f, 2.0f, 0.0f) + I32(3) + I32(0xFF00FF00) + I32(3) + I32(4);
    if (version >= 2)
        s += Byte(0);
    if (version >= 3)
        s += Byte(lowTotal) + Str(u":") + Byte(1);
    if (version >= 4)
        s += Byte(1);
    if (version >= 5)
        s += I32(total);
    return s;
}

TEST_F(NumberAndCounter, CounterRecordKeepsTheTotalOfEachVersion)
{
    auto c = CRefPtr<CGCounterLevelObject>::Adopt(new CGCounterLevelObject());
    c->SetName(u"cnt");
    c->m_vPos = {5.0f, 6.0f, 0.0f};
    c->m_strFontName.Assign(u"mono");
    c->m_strPrefix.Assign(u"p");
    c->m_strSuffix.Assign(u"s");
    c->m_vCounterPos = {1.0f, 2.0f, 0.0f};
    c->m_nCounterPosType = 3;
    c->m_dwFontColor = 0xFF00FF00u;
    c->m_nValue = 4;
    c->m_blInvisibleWhenZero = false;
    c->m_nTotal = 300;
    c->m_strSeparator.Assign(u":");
    c->m_blShowTotal = true;
    c->m_blTotalForwardCounter = true;
    const std::string base = TypedBaseRecord(LOTID_Counter, 0x6, 0x180000C7);
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *c); }),
              base + CounterRecord(5, 300 & 0xFF, 300));

    struct Case {
        int version, lowTotal, total, expected;
    } cases[] = {{3, 200, 0, 200}, {4, 255, 0, 255}, {5, 200, 1000, 1000}, {2, 0, 0, 0}};
    for (const Case& k : cases) {
        int64_t left = -1;
        auto back = ReadObjectBytes(m_dir, base + CounterRecord(k.version, k.lowTotal, k.total), &left);
        auto* read = dynamic_cast<CGCounterLevelObject*>(back.Get());
        ASSERT_NE(read, nullptr) << k.version;
        EXPECT_EQ(left, 0);
        EXPECT_EQ(read->m_nTotal, k.expected) << k.version;
        EXPECT_EQ(read->GetValue(), 4);
    }
}

TEST_F(NumberAndCounter, NumberRecordIsWrittenAsGoldenBytes)
{
    auto n = CRefPtr<CGNumberLevelObject>::Adopt(new CGNumberLevelObject());
    n->m_vPos = {1.0f, 2.0f, 3.0f};
    n->m_strFontName.Assign(u"mono");
    n->SetName(u"num");
    n->m_nMinValue = 1;
    n->m_nMaxValue = 6;
    n->m_nValue = 2;
    n->m_nTrueValue = 5;
    n->m_blFlagsApplied = true;
    const std::string golden = TypedBaseRecord(LOTID_Number, 0x6, 0x180000C7) + I32(2) + Vec3(1.0f, 2.0f, 3.0f) +
                               F32(1.0f) + Str(u"mono") + Str(u"num") + I32(0xFFFFFFFF) + I32(3) + I32(1) + I32(6) +
                               I32(2) + I32(5) + Byte(1);
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *n); }), golden);
    auto back = ReadObjectBytes(m_dir, golden);
    auto* read = dynamic_cast<CGNumberLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nMaxValue, 6);
    EXPECT_EQ(read->m_nTrueValue, 5);
    EXPECT_TRUE(read->m_blFlagsApplied);
}

} // namespace
