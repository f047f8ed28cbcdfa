/*
 * Tests CGColorLine, a list of position and color keys kept sorted. A lookup close to a key blends
 * toward the next key, and a lookup between distant keys uses the key pair above it.
 * Near-duplicate keys are refused, and the record is a count followed by twenty bytes per key,
 * read back sorted and refused when damaged. The last test checks the weights CubicBSplinePoint
 * gives its four control points.
 */
#include "core/color_line.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/record.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

using namespace QX20;

namespace {

using qxtest::Wide;

const CGColor kRed{1, 0, 0, 1};
const CGColor kBlue{0, 0, 1, 0.5f};
const CGColor kGreen{0, 1, 0, 1};

// Each channel is compared within 1e-5, because blends carry float rounding.
void ExpectColorNear(const CGColor& c, const CGColor& e)
{
    EXPECT_NEAR(c.r, e.r, 1e-5f);
    EXPECT_NEAR(c.g, e.g, 1e-5f);
    EXPECT_NEAR(c.b, e.b, 1e-5f);
    EXPECT_NEAR(c.a, e.a, 1e-5f);
}

} // namespace

TEST(ColorLine, LookupBlendsFromANearKeyAndUsesTheUpperPairBetweenDistantKeys)
{
    // The keys go in out of order; every lookup below sees them sorted.
    CGColorLine line;
    line.AddKey(1.0f, kBlue);
    line.AddKey(0.0f, kRed);
    struct Case {
        float pos;
        CGColor expected;
    };
    const Case cases[] = {
        {0.0f, kRed},
        {0.05f, kRed * 0.95f + kBlue * 0.05f},  // within 0.1 of the first key: blend toward the next
        {0.5f, kBlue},                          // between distant keys: the upper key, nothing after it
        {0.95f, kBlue},
        {1.0f, kBlue},
        {1.2f, CGColor{}},  // past the last key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        ExpectColorNear(line.GetColor(c.pos), c.expected);
    }

    // With a third key, a position between the first two uses the second and third keys with t < 0.
    line.AddKey(2.0f, kGreen);
    // Keys at 0, 1 and 2 put 0.5 in the pair (1, 2) with t = (0.5 - 1) / (2 - 1) = -0.5, so the
    // result is blue * 1.5 + green * -0.5, which lies outside both colors.
    ExpectColorNear(line.GetColor(0.5f), kGreen * -0.5f + kBlue * 1.5f);
    // An empty line answers the default color.
    ExpectColorNear(CGColorLine().GetColor(0.5f), CGColor{});
}

TEST(ColorLine, KeysStaySortedAndNearDuplicatesAreRefused)
{
    CGColorLine line;
    // AddKey answers the key's index, whether the key is new or already there.
    EXPECT_EQ(line.AddKey(0.5f, kRed), 0);
    EXPECT_EQ(line.AddKey(0.55f, kBlue), 0);  // compares equal to 0.5: its index, nothing added
    EXPECT_EQ(line.GetCount(), 1);
    EXPECT_EQ(line.GetKey(0)->m_Color, kRed);
    // 0.1 sorts before 0.5 and takes index 0, and 0.9 then lands at index 2.
    EXPECT_EQ(line.AddKey(0.1f, kBlue), 0);
    EXPECT_EQ(line.AddKey(0.9f, kBlue), 2);

    // Past the first block of eight keys, inserted in a scrambled order.
    CGColorLine big;
    // Because 7 and 20 share no factor, (i * 7) % 20 hits each of 0 to 19 exactly once (0, 7, 14,
    // 1, 8, ...).
    for (int i = 0; i < 20; ++i)
        big.AddKey(static_cast<float>((i * 7) % 20), kGreen);
    ASSERT_EQ(big.GetCount(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(big.GetKey(i)->m_fPos, static_cast<float>(i));
    // Past the end, GetKey answers null.
    EXPECT_EQ(big.GetKey(20), nullptr);

    const CGColorLine copy(big);
    EXPECT_EQ(copy.GetCount(), 20);
    // Assignment replaces the 20 keys with line's 3.
    big = line;
    EXPECT_EQ(big.GetCount(), 3);
    // A null key compares equal to any other.
    EXPECT_EQ(CGColorLine::CompareKeys(nullptr, big.GetKey(0)), 0);
}

TEST(ColorLine, RecordIsACountAndTwentyBytesPerKey)
{
    qxtest::TempDir dir;
    CGColorLine line;
    line.AddKey(1.0f, kBlue);
    line.AddKey(0.0f, kRed);
    const std::string path = dir / "line.bin";
    {
        CGFile f;
        ASSERT_TRUE(f.Create(Wide(path).c_str()));
        EXPECT_TRUE(WriteRecord(line, f));
    }
    const unsigned char golden[] = {
        0x02, 0x00, 0x00, 0x00,                                              // key count
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00,  // 0.0: r 1, g 0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,                      // b 0, a 1
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 1.0: r 0, g 0
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F,                      // b 1, a 0.5
    };
    EXPECT_EQ(qxtest::ReadFileBytes(path), std::string(reinterpret_cast<const char*>(golden), sizeof golden));

    // Keys out of order with a near-duplicate read back sorted, the duplicate dropped.
    const unsigned char unsorted[] = {
        0x03, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0,  // 1.0 blue
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0.0 red
        0xCD, 0xCC, 0x4C, 0x3D, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,  // 0.05 green
    };
    const std::string in = dir / "in.bin";
    ASSERT_TRUE(qxtest::WriteFileBytes(in, unsorted, sizeof unsorted));
    CGColorLine back;
    back.AddKey(5.0f, kGreen);  // replaced by what is read
    {
        CGFile f;
        ASSERT_TRUE(f.OpenNoSearch(Wide(in).c_str(), qxplat::GENERIC_READ));
        ASSERT_TRUE(ReadRecord(back, f));
    }
    // Of the three keys read, 0.05 compares equal to the 0.0 key and is dropped. The key at 0.0
    // keeps the color it was read with, including its zero alpha.
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetKey(0)->m_fPos, 0.0f);
    EXPECT_EQ(back.GetKey(0)->m_Color, (CGColor{1, 0, 0, 0}));
    EXPECT_EQ(back.GetKey(1)->m_fPos, 1.0f);
}

TEST(ColorLine, DamagedRecordsFailWithoutReadingPastTheEnd)
{
    qxtest::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // One key's worth of zero bytes, cut to 19 for the short-key case.
    const std::string oneKey(20, '\0');
    const Case cases[] = {
        {"count beyond the bytes left", std::string("\x03\x00\x00\x00", 4) + oneKey},
        {"huge count", std::string("\xFF\xFF\xFF\x7F", 4)},
        {"no count", std::string("\x01\x00", 2)},
        {"key cut short", std::string("\x01\x00\x00\x00", 4) + oneKey.substr(0, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "bad.bin";
        ASSERT_TRUE(qxtest::WriteFileBytes(path, c.bytes.data(), c.bytes.size()));
        CGFile f;
        ASSERT_TRUE(f.OpenNoSearch(Wide(path).c_str(), qxplat::GENERIC_READ));
        CGColorLine line;
        EXPECT_FALSE(ReadRecord(line, f));
        // A failed read leaves the line empty.
        EXPECT_EQ(line.GetCount(), 0);
    }
    // A file that was never opened fails both reading and writing.
    CGFile closed;
    CGColorLine line;
    EXPECT_FALSE(ReadRecord(line, closed));
    EXPECT_FALSE(WriteRecord(line, closed));
}

TEST(BSpline, PointWeightsTheFourControlPoints)
{
    const CGVector3 p{3, -2, 7};
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        // Equal control points give that point back at every t, because the four weights sum to
        // one.
        const CGVector3 q = CubicBSplinePoint(p, p, p, p, t);
        EXPECT_NEAR(q.x, 3, 1e-5f);
        EXPECT_NEAR(q.y, -2, 1e-5f);
        EXPECT_NEAR(q.z, 7, 1e-5f);
    }
    // One unit point at a time gives each weight: at t = 0.5 they are 1, 23, 23, 1 (/ 48).
    const CGVector3 zero{}, unit{48, 0, 0};
    EXPECT_NEAR(CubicBSplinePoint(unit, zero, zero, zero, 0.5f).x, 1, 1e-4f);
    EXPECT_NEAR(CubicBSplinePoint(zero, unit, zero, zero, 0.5f).x, 23, 1e-4f);
    EXPECT_NEAR(CubicBSplinePoint(zero, zero, unit, zero, 0.5f).x, 23, 1e-4f);
    EXPECT_NEAR(CubicBSplinePoint(zero, zero, zero, unit, 0.5f).x, 1, 1e-4f);
    // The ends: (P0 + 4 P1 + P2) / 6 and (P1 + 4 P2 + P3) / 6.
    const CGVector3 a{6, 0, 0}, b{12, 0, 0}, c{18, 0, 0}, d{30, 0, 0};
    // At t = 0 the result is (6 + 4 * 12 + 18) / 6 = 12, and at t = 1 it is (12 + 4 * 18 + 30) / 6
    // = 19.
    EXPECT_NEAR(CubicBSplinePoint(a, b, c, d, 0).x, (6 + 48 + 18) / 6.0f, 1e-4f);
    EXPECT_NEAR(CubicBSplinePoint(a, b, c, d, 1).x, (12 + 72 + 30) / 6.0f, 1e-4f);
}
