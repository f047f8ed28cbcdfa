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
