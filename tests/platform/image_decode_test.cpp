#include "platform/image_decode.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

namespace {

void AppendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::string*>(ctx);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// 2 x 1 picture: an opaque red pixel and a half-transparent blue one.
std::string TwoPixelPng() {
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 0, 255, 128};
    std::string png;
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
    EXPECT_EQ(img.pixels[1], 0x800000FFu);

    int w = 0, h = 0;
    EXPECT_TRUE(qxplat::ReadImageInfo(png.data(), png.size(), &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
}

TEST(ImageDecode, TruncatedOrEmptyInputFails) {
    const std::string png = TwoPixelPng();
    qxplat::DecodedImage img;
    EXPECT_FALSE(qxplat::DecodeImage(png.data(), png.size() / 2, &img));
    EXPECT_TRUE(img.pixels.empty());
    EXPECT_FALSE(qxplat::DecodeImage(nullptr, 10, &img));
    EXPECT_FALSE(qxplat::DecodeImage(png.data(), 0, &img));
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
    ASSERT_EQ(ppm16.size(), 26u);
    const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 16000000\n" + std::string(64, '\x02');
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
        EXPECT_EQ(qxplat::ReadImageInfo(c.bytes.data(), c.bytes.size(), &w, &h), c.decodes);
        if (c.decodes) {
            EXPECT_GT(img.width, 0);
            EXPECT_EQ(img.pixels.size(), static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
        } else {
            EXPECT_TRUE(img.pixels.empty());
        }
    }
}
