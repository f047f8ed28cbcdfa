/*
 * Checks the image decoder against PNG, BMP, TGA and JPEG files made in memory with
 * stb_image_write and against hand-built headers. DecodeImage must give width, height and one ARGB
 * word per pixel, and fail with empty pixels on truncated, null, empty or refused input;
 * ReadImageInfo must accept and refuse the same inputs. DecodeImageTo first reports the size to a
 * callback that supplies a destination and its pitch, then writes rows there. A final group checks
 * when the fourth byte of a 32-bit BMP counts as alpha.
 */
#include "platform/image_decode.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// stb calls this once per chunk of output; appending each chunk to the string given as context
// collects the whole encoded file in order.
void AppendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::string*>(ctx);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// 2 x 1 picture: an opaque red pixel and a half-transparent blue one.
std::string TwoPixelPng() {
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 0, 255, 128};
    std::string png;
    // The last argument is the row stride in bytes: 2 pixels x 4 channels = 8.
    stbi_write_png_to_func(AppendBytes, &png, 2, 1, 4, rgba, 8);
    return png;
}

} // namespace

TEST(ImageDecode, PngDecodesToArgbWords) {
    const std::string png = TwoPixelPng();
    qxplat::DecodedImage img;
    ASSERT_TRUE(qxplat::DecodeImage(png.data(), png.size(), &img));
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 1);
    ASSERT_EQ(img.pixels.size(), 2u);
    EXPECT_EQ(img.pixels[0], 0xFFFF0000u);
    // Alpha is the top byte and red sits above blue: RGBA 0,0,255,128 becomes 0x800000FF, and blue
    // stays 0xFF, so colour is not multiplied by alpha.
    EXPECT_EQ(img.pixels[1], 0x800000FFu);

    int w = 0, h = 0;
    EXPECT_TRUE(qxplat::ReadImageInfo(png.data(), png.size(), &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
}

TEST(ImageDecode, TruncatedOrEmptyInputFails) {
    const std::string png = TwoPixelPng();
    qxplat::DecodedImage img;
    // Half the file fails, and the output's pixels stay empty.
    EXPECT_FALSE(qxplat::DecodeImage(png.data(), png.size() / 2, &img));
    EXPECT_TRUE(img.pixels.empty());
    EXPECT_FALSE(qxplat::DecodeImage(nullptr, 10, &img));
    EXPECT_FALSE(qxplat::DecodeImage(png.data(), 0, &img));
    // Null size pointers are allowed when the data is refused.
    EXPECT_FALSE(qxplat::ReadImageInfo("not a picture", 13, nullptr, nullptr));
}

TEST(ImageDecode, OnlyThePromisedFormatsReachTheDecoder) {
    // PNG, JPEG, BMP and TGA decode; every other format stb knows is refused
    // by its signature first, among them the two whose stb readers trust
    // their headers: a 16-bit PPM (read past its buffer) and a Radiance HDR
    // (sized at 4 bytes a pixel, written at 16).
    const unsigned char rgb[] = {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255};
    std::string bmp, tga, jpg;
    ASSERT_TRUE(stbi_write_bmp_to_func(AppendBytes, &bmp, 2, 2, 3, rgb));
    ASSERT_TRUE(stbi_write_tga_to_func(AppendBytes, &tga, 2, 2, 3, rgb));
    ASSERT_TRUE(stbi_write_jpg_to_func(AppendBytes, &jpg, 2, 2, 3, rgb, 90));
    std::string ppm16 = "P6\n2000 100\n65535\n" + std::string(8, '\0');
    // Exactly 26 bytes: the header plus 8 bytes, far fewer than its stated size needs.
    ASSERT_EQ(ppm16.size(), 26u);
    const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 16000000\n" + std::string(64, '\x02');
    // A well-formed file that is still refused, so refusal goes by format, not by damage.
    const std::string ppm8 = "P6\n2 1\n255\n" + std::string(6, '\x7F');
    const std::string gif = std::string("GIF89a\x02\x00\x01\x00\x00\x00\x00", 13) + ";";
    const struct {
        const char* what;
        std::string bytes;
        bool decodes;
    } cases[] = {
        {"PNG", TwoPixelPng(), true},
        {"BMP", bmp, true},
        {"TGA", tga, true},
        {"JPEG", jpg, true},
        {"16-bit PPM", ppm16, false},
        {"Radiance HDR of 16000000 x 4", hdr, false},
        {"8-bit PPM", ppm8, false},
        {"GIF", gif, false},
        {"TGA header of an unknown image type", std::string("\x00\x00\x07\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x02\x00\x18\x00", 18) + std::string(12, '\x40'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxplat::DecodedImage img;
        EXPECT_EQ(qxplat::DecodeImage(c.bytes.data(), c.bytes.size(), &img), c.decodes);
        int w = 0, h = 0;
        // Both entry points must accept or refuse each case alike.
        EXPECT_EQ(qxplat::ReadImageInfo(c.bytes.data(), c.bytes.size(), &w, &h), c.decodes);
        if (c.decodes) {
            EXPECT_GT(img.width, 0);
            // The product is taken in size_t so large sizes cannot overflow int.
            EXPECT_EQ(img.pixels.size(), static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
        } else {
            EXPECT_TRUE(img.pixels.empty());
        }
    }
}

TEST(ImageDecode, DecodingIntoPitchedRowsGivesTheSamePixelsAndLeavesThePitchAlone) {
    // 3 x 2 with alpha, so a swapped channel or a shifted row shows.
    const unsigned char rgba[] = {255, 0,   0,   255, 0,  255, 0,  128, 0,  0,  255, 0,
                                  10,  20,  30,  40,  50, 60,  70, 80,  90, 100, 110, 120};
    std::string png, bmp;
    // Stride 12 = 3 pixels x 4 channels.
    ASSERT_TRUE(stbi_write_png_to_func(AppendBytes, &png, 3, 2, 4, rgba, 12));
    ASSERT_TRUE(stbi_write_bmp_to_func(AppendBytes, &bmp, 3, 2, 4, rgba));
    const struct {
        const char* what;
        const std::string& bytes;
        size_t pitch;  // bytes
    } cases[] = {
        {"PNG, tight rows", png, 12},
        {"PNG, wide rows", png, 20},
        {"PNG, rows off word bounds", png, 13},
        {"BMP, wide rows", bmp, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxplat::DecodedImage expected;
        ASSERT_TRUE(qxplat::DecodeImage(c.bytes.data(), c.bytes.size(), &expected));
        // Both rows plus 4 bytes, filled with 0xAB so any byte the decoder should not touch still
        // shows it.
        std::vector<uint8_t> buffer(c.pitch * 2 + 4, 0xAB);
        int askedW = 0, askedH = 0;
        // The callback gets the size before any pixel is written and returns where row 0 starts
        // and the pitch in bytes.
        ASSERT_TRUE(qxplat::DecodeImageTo(c.bytes.data(), c.bytes.size(), [&](int w, int h) {
            askedW = w;
            askedH = h;
            return qxplat::ImageRows{reinterpret_cast<uint32_t*>(buffer.data()), c.pitch};
        }));
        EXPECT_EQ(askedW, 3);
        EXPECT_EQ(askedH, 2);
        for (size_t y = 0; y < 2; ++y) {
            for (size_t x = 0; x < 3; ++x) {
                uint32_t got;
                // Copied byte-wise because rows at pitch 13 are not aligned for a uint32_t load.
                std::memcpy(&got, buffer.data() + y * c.pitch + x * 4, 4);
                EXPECT_EQ(got, expected.pixels[y * 3 + x]) << x << ", " << y;
            }
            // Past the row's words, up to the next row, nothing is written.
            for (size_t i = y * c.pitch + 12; i < (y + 1) * c.pitch; ++i)
                EXPECT_EQ(buffer[i], 0xAB) << i;
        }
    }

    // Damaged bytes never ask for rows; refused rows fail the decode.
    bool asked = false;
    // A default ImageRows is taken as a refusal of rows.
    auto noRows = [&](int, int) {
        asked = true;
        return qxplat::ImageRows{};
    };
    EXPECT_FALSE(qxplat::DecodeImageTo(png.data(), png.size() / 2, noRows));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(qxplat::DecodeImageTo(nullptr, 10, noRows));
    EXPECT_FALSE(asked);
    // Intact data reaches the callback, then fails because no rows were given.
    EXPECT_FALSE(qxplat::DecodeImageTo(png.data(), png.size(), noRows));
    EXPECT_TRUE(asked);
    uint32_t row[3] = {};
    EXPECT_FALSE(qxplat::DecodeImageTo(png.data(), png.size(),
                                       [&](int, int) { return qxplat::ImageRows{row, 11}; }));  // short of a row
    EXPECT_EQ(row[0], 0u);
}

namespace {

// A 2 x 1 BMP of 32 bits a pixel with a 40-byte header (bitfields: 12 bytes
// of masks follow it) or a 108-byte one that names an alpha mask.
std::string Bmp32(uint32_t headerSize, uint32_t compression, const std::string& pixels) {
    std::string b;
    // Appends v little-endian, low byte first, over the given number of bytes.
    auto le = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // With a 40-byte header, bitfield masks follow it as 12 extra bytes; with a larger header they
    // sit inside it.
    const uint32_t masks = headerSize == 40 && compression == 3 ? 12 : 0;
    // 14-byte file header plus the info header plus any masks: 54 plain, 66 for 40-byte bitfields,
    // 122 for the 108-byte header.
    const uint32_t offset = 14 + headerSize + masks;
    b += "BM";
    le(offset + static_cast<uint32_t>(pixels.size()), 4);
    le(0, 4);
    le(offset, 4);
    le(headerSize, 4);
    le(2, 4);  // width
    le(1, 4);  // height
    le(1, 2);
    le(32, 2);
    le(compression, 4);
    le(static_cast<uint32_t>(pixels.size()), 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    if (compression == 3) {
        le(0x00FF0000u, 4);
        le(0x0000FF00u, 4);
        le(0x000000FFu, 4);
        // The alpha mask fits only in a header of 56 bytes or more, so the 40-byte bitfield case
        // has no alpha.
        if (headerSize >= 56)
            le(0xFF000000u, 4);
    }
    // Zero-fills the rest of the header up to the pixel offset; with the 108-byte header and no
    // compression, 54 bytes are written and padded to 122.
    b.resize(offset, '\0');
    return b + pixels;
}

} // namespace

TEST(ImageDecode, FourthByteOfA32BitBmpIsAlphaOnlyWhereAMaskSaysSo) {
    // Blue, green, red, fourth: a red pixel with 0x40 and a blue one with 0.
    const std::string pixels("\x00\x00\xFF\x40\xFF\x00\x00\x00", 8);
    const struct {
        const char* what;
        std::string bytes;
        uint32_t first, second;
    } cases[] = {
        // Uncompressed: the fourth byte is reserved, the picture opaque.
        {"uncompressed", Bmp32(40, 0, pixels), 0xFFFF0000u, 0xFF0000FFu},
        {"uncompressed, 108-byte header", Bmp32(108, 0, pixels), 0xFFFF0000u, 0xFF0000FFu},
        {"bitfields without an alpha mask", Bmp32(40, 3, pixels), 0xFFFF0000u, 0xFF0000FFu},
        {"bitfields with an alpha mask", Bmp32(108, 3, pixels), 0x40FF0000u, 0x000000FFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxplat::DecodedImage img;
        ASSERT_TRUE(qxplat::DecodeImage(c.bytes.data(), c.bytes.size(), &img));
        ASSERT_EQ(img.pixels.size(), 2u);
        EXPECT_EQ(img.pixels[0], c.first);
        EXPECT_EQ(img.pixels[1], c.second);
    }
}
