// Coverage masks as the rubbing puzzles use them (fill, stamp, measure) and
// the 32-bit image record against bytes written by hand.

#include "render/img.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "support/core_records.h"

using namespace QX20;

namespace {

// A mask of the given size with every byte set to value.
CRefPtr<CGImg8> Mask(int32_t width, int32_t height, uint8_t value)
{
    auto mask = CRefPtr<CGImg8>::Adopt(new CGImg8);
    // EXPECT is used rather than ASSERT because gtest's ASSERT cannot stand in a function that
    // returns a value, so a failed Create is reported but the mask is still handed back.
    EXPECT_TRUE(mask->Create(width, height));
    // A null rectangle fills the whole mask, which is how every byte gets the same value, as
    // FillRectClipsToTheMask checks.
    EXPECT_TRUE(mask->FillRect(nullptr, value, nullptr));
    return mask;
}

// Bytes of the mask equal to value inside rect and 0 outside it.
void ExpectOnly(const CGImg8& mask, const CGImgRect& rect, uint8_t value)
{
    // Every byte is walked, not only those inside rect, so a stray write outside the rectangle is
    // caught too; an empty CGImgRect{} makes nothing inside, so the whole mask must then be 0.
    for (int32_t y = 0; y < mask.GetHeight(); ++y)
        for (int32_t x = 0; x < mask.GetWidth(); ++x) {
            // The test is half-open: {2, 3, 4, 1} covers x from 2 to 5 on row 3 only.
            const bool inside = x >= rect.m_nLeft && x < rect.m_nLeft + rect.m_nWidth && y >= rect.m_nTop &&
                                y < rect.m_nTop + rect.m_nHeight;
            // ASSERT leaves only this helper at the first wrong byte, so one bad fill reports once
            // instead of once per pixel, and the calling test goes on.
            ASSERT_EQ(*mask.GetPixelPtr(x, y), inside ? value : 0) << "at " << x << ", " << y;
        }
}

TEST(Img8, PixelAddressesExistOnlyInsideTheMask)
{
    CGImg8 mask;
    // A mask that was never created has no pixels, so no coordinate has an address.
    EXPECT_EQ(mask.GetPixelPtr(0, 0), nullptr);
    ASSERT_TRUE(mask.Create(5, 3));
    ASSERT_NE(mask.GetPixels(), nullptr);
    EXPECT_EQ(mask.GetPixelPtr(0, 0), mask.GetPixels());
    // Rows are packed with a stride equal to the width: (4, 2) is 2 x 5 + 4 = 14 bytes from the
    // start.
    EXPECT_EQ(mask.GetPixelPtr(4, 2), mask.GetPixels() + 14);
    // Each coordinate lies just outside 0..4 by 0..2 or far beyond it, and each must give null
    // rather than an address past the buffer.
    for (auto [x, y] : {std::pair{5, 0}, {-1, 0}, {0, -1}, {0, 3}, {INT_MIN, INT_MIN}})
        EXPECT_EQ(mask.GetPixelPtr(x, y), nullptr) << x << ", " << y;
}

TEST(Img8, CreateRefusesSizesThatAreNotPositiveOrTooLarge)
{
    CGImg8 mask;
    ASSERT_TRUE(mask.SetName(u"pen"));
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-2, 3}, {65536, 65536}}) {
        // Each refused size follows a good 2 x 2 Create, so the checks below show that a failed
        // Create also drops the pixels the mask already had.
        ASSERT_TRUE(mask.Create(2, 2));
        // 65536 x 65536 is 2^32 bytes, refused like the zero and negative sizes.
        EXPECT_FALSE(mask.Create(w, h)) << w << " x " << h;
        EXPECT_EQ(mask.GetPixels(), nullptr);
        EXPECT_EQ(mask.GetWidth(), 0);
        EXPECT_EQ(mask.GetHeight(), 0);
    }
    // Create keeps the name; freeing the pixels clears it.
    EXPECT_TRUE(mask.GetName().Equals(u"pen"));
    // The name set before the loop survived every Create, failed ones included, until the pixels
    // are freed.
    mask.FreePixels();
    EXPECT_FALSE(mask.GetName().HasText());
    CGImg32 image;
    // 46341 x 46341 is 2,147,488,281 pixels, above 2^31 - 1, so even the pixel count does not fit
    // an int32.
    EXPECT_FALSE(image.Create(46341, 46341));  // over 2 GB of words
    ASSERT_TRUE(image.Create(3, 2));
    // A new 32-bit image reads 0 in all six words.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.GetPixels()[i], 0u);
}

TEST(Img8, FillRectClipsToTheMask)
{
    // Each case gives the rectangle asked for, whether anything is filled and the clipped
    // rectangle reported through out.
    const struct {
        CGImgRect rect;
        bool filled;
        CGImgRect clipped;
    } cases[] = {
        {{-10, -10, 20, 20}, true, {0, 0, 10, 10}},
        {{95, 90, 10, 20}, true, {95, 90, 5, 10}},
        {{0, 0, 100, 100}, true, {0, 0, 100, 100}},
        {{-5, 40, 200, 1}, true, {0, 40, 100, 1}},
        {{100, 0, 5, 5}, false, {}},
        {{-5, 0, 5, 5}, false, {}},
        {{10, 10, 0, 5}, false, {}},
        {{10, 10, 5, -5}, false, {}},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, false, {}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false, {}},
        {{INT_MIN, 0, INT_MAX, 1}, false, {}},
        {{-1, -1, INT_MAX, INT_MAX}, true, {0, 0, 100, 100}},
    };
    // A fresh zeroed mask per case keeps one case's fill out of the next.
    for (const auto& c : cases) {
        auto mask = Mask(100, 100, 0);
        // The 7s show that a fill of nothing leaves out as it was.
        CGImgRect out{7, 7, 7, 7};
        // On 100 x 100, {95, 90, 10, 20} clips to 100 - 95 = 5 wide and 100 - 90 = 10 high;
        // {INT_MIN, 0, INT_MAX, 1} ends at INT_MIN + INT_MAX = -1 and covers nothing, while {-1,
        // -1, INT_MAX, INT_MAX} still covers the whole mask, so the edges must be worked out
        // without overflow.
        EXPECT_EQ(mask->FillRect(&c.rect, 200, &out), c.filled)
            << c.rect.m_nLeft << ", " << c.rect.m_nTop << ", " << c.rect.m_nWidth << ", " << c.rect.m_nHeight;
        EXPECT_EQ(out, c.filled ? c.clipped : (CGImgRect{7, 7, 7, 7}));
        // When nothing is filled the empty rectangle makes ExpectOnly demand 0 everywhere.
        ExpectOnly(*mask, c.filled ? c.clipped : CGImgRect{}, 200);
    }
    // Null fills the whole mask; an empty mask has nothing to fill.
    auto mask = Mask(3, 2, 0);
    CGImgRect out;
    // With a null rectangle out reports the whole mask.
    EXPECT_TRUE(mask->FillRect(nullptr, 9, &out));
    EXPECT_EQ(out, (CGImgRect{0, 0, 3, 2}));
    ExpectOnly(*mask, out, 9);
    CGImg8 empty;
    EXPECT_FALSE(empty.FillRect(nullptr, 9, &out));
}

// The cases fit a gain equal to the sum of source minus below over the sum of source, taken only
// over pixels where below is less than source, while each pixel becomes below plus source capped
// at 255: 100 under 200 gives (200 - 100) / 200 = 0.5 and 255; 200 under 100 leaves both sums 0
// and answers 0.
TEST(Img8, StampAnswersTheShareThatLandedOnLessCoverage)
{
    const struct {
        const char* what;
        uint8_t below, source;
        float gain;
        uint8_t after;
    } cases[] = {
        {"full on full changes nothing", 255, 255, 0.0f, 255},
        {"full on empty", 0, 255, 1.0f, 255},
        {"half on empty", 0, 128, 1.0f, 128},
        {"more on less saturates", 100, 200, 0.5f, 255},
        {"less on more", 200, 100, 0.0f, 255},
        {"nothing on anything", 70, 0, 0.0f, 70},
    };
    for (const auto& c : cases) {
        auto mask = Mask(16, 16, c.below);
        auto pen = Mask(4, 4, c.source);
        CGImgRect out;
        // The 4 x 4 pen at (6, 6) covers 6..9 on both axes, so (9, 9) is its last pixel and (10,
        // 9) and (5, 6) lie just outside it.
        EXPECT_FLOAT_EQ(mask->Stamp(6, 6, pen.Get(), &out), c.gain) << c.what;
        EXPECT_EQ(out, (CGImgRect{6, 6, 4, 4})) << c.what;
        EXPECT_EQ(*mask->GetPixelPtr(6, 6), c.after) << c.what;
        EXPECT_EQ(*mask->GetPixelPtr(9, 9), c.after) << c.what;
        EXPECT_EQ(*mask->GetPixelPtr(10, 9), c.below) << c.what;
        EXPECT_EQ(*mask->GetPixelPtr(5, 6), c.below) << c.what;
    }
    // Pixels that had more coverage than the source count in neither sum.
    auto mask = Mask(2, 1, 0);
    *mask->GetPixelPtr(1, 0) = 250;
    auto pen = Mask(2, 1, 100);
    // Only the first pixel counts, 100 of 100, so the gain is 1 and not 100 of 200; the second
    // still adds to 250 + 100, capped at 255.
    EXPECT_FLOAT_EQ(mask->Stamp(0, 0, pen.Get(), nullptr), 1.0f);
    EXPECT_EQ(*mask->GetPixelPtr(1, 0), 255);
}

TEST(Img8, StampPlacesTheSourceByItsTopLeftAndClips)
{
    // Column c of the source holds 10 + c, row r adds 100 x r.
    auto source = Mask(8, 8, 0);
    // The values run from 10 to 10 + 7 + 140 = 157, all different and within a byte, so a pixel
    // copied from the wrong place shows.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            *source->GetPixelPtr(x, y) = static_cast<uint8_t>(10 + x + 20 * y);
    const struct {
        int32_t x, y;
        // touched is the part of the 16 x 16 mask the 8 x 8 source reaches: at (-4, 0) columns
        // 0..3, at (14, 13) 16 - 14 = 2 columns and 16 - 13 = 3 rows, at (-7, -7) one pixel.
        CGImgRect touched;
    } cases[] = {
        {-4, 0, {0, 0, 4, 8}},
        {0, -6, {0, 0, 8, 2}},
        {14, 13, {14, 13, 2, 3}},
        {-7, -7, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        auto mask = Mask(16, 16, 0);
        CGImgRect out;
        // Every source byte is at least 10 and the mask is 0, so each stamped pixel counts in full
        // and the gain is 1.
        EXPECT_FLOAT_EQ(mask->Stamp(c.x, c.y, source.Get(), &out), 1.0f) << c.x << ", " << c.y;
        EXPECT_EQ(out, c.touched) << c.x << ", " << c.y;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                // GetPixelPtr answers null outside the source, which gives the 0 expected wherever
                // the source did not reach.
                const uint8_t* s = source->GetPixelPtr(x - c.x, y - c.y);
                ASSERT_EQ(*mask->GetPixelPtr(x, y), s ? *s : 0) << "at " << x << ", " << y;
            }
    }
    // No overlap, no source or no pixels: 0, and the out rectangle untouched.
    auto mask = Mask(16, 16, 0);
    CGImg8 empty;
    const CGImgRect untouched{1, 2, 3, 4};
    // x = 16 starts at the mask's right edge and -8 ends just before 0, so none of these overlap;
    // INT_MIN must not wrap into the mask.
    for (auto [x, y, src] : {std::tuple{16, 0, source.Get()}, {0, 16, source.Get()}, {-8, 0, source.Get()},
                             {0, -8, source.Get()}, {INT_MIN, INT_MIN, source.Get()}, {0, 0, static_cast<CGImg8*>(nullptr)},
                             {0, 0, &empty}}) {
        CGImgRect out = untouched;
        EXPECT_EQ(mask->Stamp(x, y, src, &out), 0.0f) << x << ", " << y;
        EXPECT_EQ(out, untouched);
    }
    // None of the refused stamps wrote a byte.
    EXPECT_EQ(mask->GetCoverage(), 0.0f);
    EXPECT_EQ(empty.Stamp(0, 0, source.Get(), nullptr), 0.0f);
}

TEST(Img8, CoverageIsTheMeanOfTheRowMeans)
{
    CGImg8 empty;
    EXPECT_EQ(empty.GetCoverage(), 0.0f);
    auto half = Mask(10, 6, 0);
    const CGImgRect left{0, 0, 5, 6};
    ASSERT_TRUE(half->FillRect(&left, 255, nullptr));
    // Each of the six rows has five of ten bytes at 255, so each row mean and their mean are 0.5.
    EXPECT_FLOAT_EQ(half->GetCoverage(), 0.5f);
    auto rows = Mask(4, 4, 0);
    const CGImgRect top{0, 0, 4, 1};
    ASSERT_TRUE(rows->FillRect(&top, 255, nullptr));
    // The row means are 1, 0, 0 and 0, whose mean is 0.25.
    EXPECT_FLOAT_EQ(rows->GetCoverage(), 0.25f);
    EXPECT_FLOAT_EQ(Mask(3, 7, 255)->GetCoverage(), 1.0f);
    // 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(Mask(1, 1, 51)->GetCoverage(), 0.2f);
}

class Img32Record : public qxtest::FileLayerTest {
protected:
    // Reads these bytes as an image record.
    bool ReadBack(const std::string& bytes, CGImg32& image)
    {
        // The FileWith holds the bytes in a file under m_dir while ReadRecord reads them.
        qxtest::FileWith in(m_dir, bytes);
        return ReadRecord(image, in.f);
    }
};

TEST_F(Img32Record, WritesAndReadsTheHandWrittenBytes)
{
    const std::string golden = qxtest::Bytes({
        2, 0, 0, 0,              // width
        1, 0, 0, 0,              // height
        1, 0, 0, 0,              // pixels present
        0x00, 0x00, 0xFF, 0x80,  // 0x80FF0000: B, G, R, A
        0xFF, 0x00, 0x00, 0x00,  // 0x000000FF
    });
    CGImg32 image;
    ASSERT_TRUE(image.Create(2, 1));
    // 0x80FF0000 is stored low byte first, giving 00 00 FF 80 in the golden bytes.
    image.GetPixels()[0] = 0x80FF0000u;
    image.GetPixels()[1] = 0x000000FFu;
    // Writing is checked against the hand-written bytes before reading them back, so a writer and
    // a reader sharing one mistake would still fail.
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(image, *f); }), golden);

    CGImg32 back;
    ASSERT_TRUE(ReadBack(golden, back));
    ASSERT_EQ(back.GetWidth(), 2);
    ASSERT_EQ(back.GetHeight(), 1);
    EXPECT_EQ(back.GetPixels()[0], 0x80FF0000u);
    EXPECT_EQ(back.GetPixels()[1], 0x000000FFu);

    // An empty image stores no pixels, which no reader accepts.
    CGImg32 empty;
    // With no pixels the third word, the pixels-present flag, is 0 and nothing follows it.
    const std::string none = qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(empty, *f); });
    EXPECT_EQ(none, qxtest::Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(ReadBack(none, back));
    // back held the 2 x 1 image read above, so a failed read also drops pixels it already had.
    EXPECT_EQ(back.GetPixels(), nullptr);
}

TEST_F(Img32Record, RecordsWithoutTheirPixelsFailAndLeaveTheImageEmpty)
{
    const std::string pixel = qxtest::Bytes({1, 2, 3, 4});
    // Each record below lacks usable pixels: 2 x 1 needs 8 pixel bytes but gets 4, -1 x -1 and
    // zero height are no size, and 65535 x 65535 words is far beyond the 4 bytes present.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"pixels present 0", qxtest::Bytes({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}) + pixel},
        {"a word short", qxtest::Bytes({2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) + pixel},
        {"negative width", qxtest::Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}) + pixel},
        {"zero height", qxtest::Bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) + pixel},
        // 0x40000000 x 4 x 4 bytes wraps to 0 in 32 bits.
        {"size wrapping to zero bytes", qxtest::Bytes({0, 0, 0, 0x40, 4, 0, 0, 0, 1, 0, 0, 0}) + pixel},
        {"size beyond the file", qxtest::Bytes({0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0}) + pixel},
        {"header cut", qxtest::Bytes({1, 0, 0, 0, 1, 0})},
    };
    for (const auto& c : cases) {
        CGImg32 image;
        // A 3 x 3 image first, so each failure must also clear what the image held.
        ASSERT_TRUE(image.Create(3, 3));
        EXPECT_FALSE(ReadBack(c.bytes, image)) << c.what;
        EXPECT_EQ(image.GetPixels(), nullptr) << c.what;
        EXPECT_EQ(image.GetWidth(), 0) << c.what;
    }
    CGImg32 image;
    ASSERT_TRUE(image.Create(3, 3));
    // A default CGFile is not open; reading from it fails and still empties the image, and writing
    // fails.
    CGFile closed;
    EXPECT_FALSE(ReadRecord(image, closed));
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_FALSE(WriteRecord(image, closed));
}

} // namespace
