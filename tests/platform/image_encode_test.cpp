// Encoded pictures decode back to what was encoded: exactly for PNG, closely
// for JPEG; bad arguments fail without output.

#include "platform/image_encode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/image_decode.h"

namespace {

// An odd-sized picture with every byte of every pixel different, so a
// swapped channel, a row stride or a dropped alpha shows.
std::vector<uint32_t> Varied(int width, int height)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back((uint32_t(40 + 20 * y) << 24) | (uint32_t(10 * x) << 16) | (uint32_t(200 - 9 * y) << 8) |
                             uint32_t(3 * x + 7 * y));
    return pixels;
}

qxplat::DecodedImage Decode(const std::vector<uint8_t>& bytes)
{
    qxplat::DecodedImage image;
    EXPECT_TRUE(qxplat::DecodeImage(bytes.data(), bytes.size(), &image));
    return image;
}

TEST(ImageEncode, PngKeepsEveryPixelWithOrWithoutAlpha)
{
    const int w = 7, h = 5;
    const std::vector<uint32_t> pixels = Varied(w, h);
    for (bool keepAlpha : {true, false}) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(qxplat::EncodePng(pixels.data(), w, h, keepAlpha, &png));
        ASSERT_GE(png.size(), 8u);
        EXPECT_EQ(png[0], 0x89);
        EXPECT_EQ(png[1], 'P');
        const qxplat::DecodedImage back = Decode(png);
        ASSERT_EQ(back.width, w);
        ASSERT_EQ(back.height, h);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t want = keepAlpha ? pixels[i] : (pixels[i] | 0xFF000000u);
            ASSERT_EQ(back.pixels[i], want) << "pixel " << i << (keepAlpha ? " with" : " without") << " alpha";
        }
    }
}

TEST(ImageEncode, GreyPngDecodesToEqualChannels)
{
    const std::vector<uint8_t> values = {0, 1, 127, 128, 254, 255};
    std::vector<uint8_t> png;
    ASSERT_TRUE(qxplat::EncodeGreyPng(values.data(), 3, 2, &png));
    const qxplat::DecodedImage back = Decode(png);
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.pixels[i], 0xFF000000u | values[i] * 0x010101u) << "pixel " << i;
}

TEST(ImageEncode, JpegComesBackCloseAndOpaque)
{
    // A smooth picture: JPEG's error stays small there.
    const int w = 33, h = 17;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(0x20000000u | (uint32_t(60 + 4 * x) << 16) | (uint32_t(50 + 5 * y) << 8) | 128u);
    std::vector<uint8_t> jpg;
    ASSERT_TRUE(qxplat::EncodeJpeg(pixels.data(), w, h, 95, &jpg));
    ASSERT_GE(jpg.size(), 2u);
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    const qxplat::DecodedImage back = Decode(jpg);
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(back.pixels[i] >> 24, 0xFFu) << "pixel " << i;
        for (int shift : {0, 8, 16}) {
            const int want = int(pixels[i] >> shift) & 0xFF;
            const int got = int(back.pixels[i] >> shift) & 0xFF;
            ASSERT_LE(std::abs(want - got), 8) << "pixel " << i << " channel at bit " << shift;
        }
    }
    // Quality outside 1..100 is clamped, not refused.
    std::vector<uint8_t> low;
    EXPECT_TRUE(qxplat::EncodeJpeg(pixels.data(), w, h, -3, &low));
    EXPECT_LT(low.size(), jpg.size());
}

TEST(ImageEncode, BadArgumentsFailWithNoBytes)
{
    const uint32_t word = 0xFF102030u;
    const uint8_t grey = 9;
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_FALSE(qxplat::EncodePng(nullptr, 1, 1, true, &out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(qxplat::EncodePng(&word, 1, 1, true, nullptr));
    EXPECT_FALSE(qxplat::EncodePng(&word, 0, 1, true, &out));
    EXPECT_FALSE(qxplat::EncodePng(&word, 1, -1, false, &out));
    // Sizes the encoder cannot hold fail before any pixel is read.
    EXPECT_FALSE(qxplat::EncodePng(&word, 1 << 20, 1 << 20, true, &out));
    EXPECT_FALSE(qxplat::EncodeGreyPng(&grey, 1 << 16, 1 << 16, &out));
    EXPECT_FALSE(qxplat::EncodeGreyPng(nullptr, 1, 1, &out));
    EXPECT_FALSE(qxplat::EncodeJpeg(&word, 0x10000, 1, 90, &out));
    EXPECT_FALSE(qxplat::EncodeJpeg(&word, 1, 0, 90, &out));
    EXPECT_TRUE(out.empty());
}

} // namespace
