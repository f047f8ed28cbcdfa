// Cursor files and pictures, valid ones made here, then every cut of them and
// a fixed set of corruptions. A reader may accept or refuse; it must return,
// leak nothing (the sanitizers check), leave an empty result when it refuses
// and a consistent one when it accepts.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cursor_file.h"
#include "platform/image_decode.h"
#include "support/damaged_input.h"
#include "support/le_bytes.h"

using namespace qxplat;

namespace {

using Bytes = std::vector<uint8_t>;

using Variant = qxtest::DamagedVariant<Bytes>;

using qxtest::PutLe16;
using qxtest::PutLe32;
using qxtest::PutTag;

// A device-independent bitmap as cursor directories hold it: header (height
// doubled for the mask), palette, colour rows, mask rows.
Bytes Dib(int side, int bits)
{
    Bytes b;
    const uint32_t palette = bits <= 8 ? (1u << bits) : 0;
    const size_t stride = ((static_cast<size_t>(side) * bits + 31) / 32) * 4;
    const size_t maskStride = ((static_cast<size_t>(side) + 31) / 32) * 4;
    PutLe32(b, 40); PutLe32(b, side); PutLe32(b, side * 2); PutLe16(b, 1); PutLe16(b, bits);
    PutLe32(b, 0); PutLe32(b, 0); PutLe32(b, 0); PutLe32(b, 0); PutLe32(b, 0); PutLe32(b, 0);
    for (uint32_t i = 0; i < palette; ++i)
        PutLe32(b, 0x00102030u * i);
    for (size_t i = 0; i < stride * side; ++i)
        b.push_back(static_cast<uint8_t>(i * 37));
    for (size_t i = 0; i < maskStride * side; ++i)
        b.push_back(static_cast<uint8_t>(i & 1 ? 0xF0 : 0x0F));
    return b;
}

// A cursor directory of these images (each a DIB or PNG), hot spot (1, 2).
Bytes Cur(const std::vector<std::pair<int, Bytes>>& images)
{
    Bytes b;
    PutLe16(b, 0); PutLe16(b, 2); PutLe16(b, static_cast<uint32_t>(images.size()));
    size_t offset = 6 + 16 * images.size();
    for (const auto& [side, data] : images) {
        b.push_back(static_cast<uint8_t>(side)); b.push_back(static_cast<uint8_t>(side));
        b.push_back(0); b.push_back(0);
        PutLe16(b, 1); PutLe16(b, 2);
        PutLe32(b, static_cast<uint32_t>(data.size())); PutLe32(b, static_cast<uint32_t>(offset));
        offset += data.size();
    }
    for (const auto& image : images)
        b.insert(b.end(), image.second.begin(), image.second.end());
    return b;
}

// An animated cursor: header, rates, sequence, and the frames as icons.
Bytes Ani(const std::vector<Bytes>& frames, const std::vector<uint32_t>& seq)
{
    Bytes b;
    PutTag(b, "RIFF"); PutLe32(b, 0); PutTag(b, "ACON");
    PutTag(b, "anih"); PutLe32(b, 36);
    PutLe32(b, 36); PutLe32(b, static_cast<uint32_t>(frames.size())); PutLe32(b, static_cast<uint32_t>(seq.size()));
    for (int i = 0; i < 4; ++i) PutLe32(b, 0);
    PutLe32(b, 6); PutLe32(b, 3);  // default rate, flags: icon frames and a sequence
    PutTag(b, "rate"); PutLe32(b, static_cast<uint32_t>(4 * seq.size()));
    for (size_t i = 0; i < seq.size(); ++i) PutLe32(b, static_cast<uint32_t>(2 + i));
    PutTag(b, "seq "); PutLe32(b, static_cast<uint32_t>(4 * seq.size()));
    for (uint32_t s : seq) PutLe32(b, s);
    size_t list = 4;
    for (const Bytes& f : frames) list += 8 + f.size() + (f.size() & 1);
    PutTag(b, "LIST"); PutLe32(b, static_cast<uint32_t>(list)); PutTag(b, "fram");
    for (const Bytes& f : frames) {
        PutTag(b, "icon"); PutLe32(b, static_cast<uint32_t>(f.size()));
        b.insert(b.end(), f.begin(), f.end());
        if (f.size() & 1) b.push_back(0);
    }
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<uint8_t>(riff >> (8 * k));
    return b;
}

void Collect(void* ctx, void* data, int size)
{
    auto* out = static_cast<Bytes*>(ctx);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// An 8 x 8 picture with alpha, written by stb in each format we decode, with
// the most pixels a byte of it can give (TGA is run-length coded by stb) and
// whether a cut file must be refused.
struct Picture {
    std::string name;
    Bytes bytes;
    uint64_t pixelsPerByte;
    bool cutsFail;
};
std::vector<Picture> Pictures()
{
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 29 + 7);
    std::vector<Picture> out = {{"png", {}, 16384, true}, {"bmp", {}, 1, true}, {"tga", {}, 128, false},
                                {"jpeg", {}, 16384, false}};
    EXPECT_TRUE(stbi_write_png_to_func(Collect, &out[0].bytes, 8, 8, 4, rgba.data(), 32));
    EXPECT_TRUE(stbi_write_bmp_to_func(Collect, &out[1].bytes, 8, 8, 4, rgba.data()));
    EXPECT_TRUE(stbi_write_tga_to_func(Collect, &out[2].bytes, 8, 8, 4, rgba.data()));
    EXPECT_TRUE(stbi_write_jpg_to_func(Collect, &out[3].bytes, 8, 8, 3, rgba.data(), 80));
    return out;
}

// Asserts what an accepted or refused cursor must look like.
void CheckImage(bool ok, const CursorImage& img, const std::string& what)
{
    if (!ok) {
        EXPECT_TRUE(img.width == 0 && img.height == 0 && img.pixels.empty()) << what;
        return;
    }
    EXPECT_GT(img.width, 0) << what;
    EXPECT_GT(img.height, 0) << what;
    EXPECT_EQ(img.pixels.size(), static_cast<size_t>(img.width) * static_cast<size_t>(img.height)) << what;
    EXPECT_TRUE(img.hotX >= 0 && img.hotX < img.width && img.hotY >= 0 && img.hotY < img.height) << what;
}

void CheckAnimation(bool ok, const CursorAnimation& anim, const std::string& what)
{
    if (!ok) {
        EXPECT_TRUE(anim.frames.empty() && anim.stepFrames.empty() && anim.stepMilliseconds.empty()) << what;
        return;
    }
    EXPECT_FALSE(anim.frames.empty()) << what;
    EXPECT_FALSE(anim.stepFrames.empty()) << what;
    EXPECT_EQ(anim.stepFrames.size(), anim.stepMilliseconds.size()) << what;
    for (uint32_t f : anim.stepFrames)
        EXPECT_LT(f, anim.frames.size()) << what;
    for (const CursorImage& img : anim.frames)
        CheckImage(true, img, what);
}

TEST(DamagedInput, CursorFilesAreReadWholeOrRefusedEmpty)
{
    Bytes png;
    {
        std::vector<uint8_t> rgba(4 * 4 * 4, 0x80);
        ASSERT_TRUE(stbi_write_png_to_func(Collect, &png, 4, 4, 4, rgba.data(), 16));
    }
    const Bytes still = Cur({{4, Dib(4, 32)}, {8, Dib(8, 4)}});
    const Bytes withPng = Cur({{2, Dib(2, 1)}, {4, png}});
    const Bytes animated = Ani({Cur({{4, Dib(4, 8)}}), Cur({{2, Dib(2, 24)}})}, {1, 0, 1});

    struct Case {
        const char* name;
        const Bytes& bytes;
    };
    const Case cases[] = {{"cur 32 and 4 bits", still}, {"cur with png", withPng}, {"ani", animated}};
    for (const Case& c : cases) {
        const bool isAni = &c.bytes == &animated;
        {
            CursorAnimation anim;
            ASSERT_TRUE(ReadCursorFile(c.bytes.data(), c.bytes.size(), &anim)) << c.name;
            CheckAnimation(true, anim, c.name);
        }
        for (const Variant& v : qxtest::Damaged(c.bytes)) {
            const std::string what = std::string(c.name) + ": " + v.what;
            const uint8_t* data = v.bytes.empty() ? nullptr : v.bytes.data();
            CursorAnimation anim;
            anim.frames.resize(1);  // a refusal must clear what the caller held
            CheckAnimation(ReadCursorFile(data, v.bytes.size(), &anim), anim, what);
            if (isAni) {
                CursorAnimation direct;
                CheckAnimation(ReadAniFile(data, v.bytes.size(), &direct), direct, what);
            } else {
                CursorImage img;
                img.width = 3;
                CheckImage(ReadCurFile(data, v.bytes.size(), &img), img, what);
            }
        }
    }
}

TEST(DamagedInput, PicturesDecodeWholeOrFailEmpty)
{
    for (const Picture& pic : Pictures()) {
        ASSERT_FALSE(pic.bytes.empty()) << pic.name;
        DecodedImage img;
        ASSERT_TRUE(DecodeImage(pic.bytes.data(), pic.bytes.size(), &img)) << pic.name;
        ASSERT_EQ(img.width, 8) << pic.name;
        for (const Variant& v : qxtest::Damaged(pic.bytes)) {
            const std::string what = pic.name + ": " + v.what;
            const uint8_t* data = v.bytes.empty() ? nullptr : v.bytes.data();
            int w = -1, h = -1;
            if (ReadImageInfo(data, v.bytes.size(), &w, &h)) {
                EXPECT_TRUE(w > 0 && h > 0) << what;
            }
            DecodedImage out;
            out.width = 5;
            const bool ok = DecodeImage(data, v.bytes.size(), &out);
            if (!ok) {
                EXPECT_TRUE(out.width == 0 && out.height == 0 && out.pixels.empty()) << what;
                continue;
            }
            // Pixels the data cannot hold were made up, however stb fills them.
            EXPECT_FALSE(pic.cutsFail && v.bytes.size() < pic.bytes.size()) << what << ": a cut file decoded";
            EXPECT_TRUE(out.width > 0 && out.height > 0) << what;
            EXPECT_EQ(out.pixels.size(), static_cast<size_t>(out.width) * static_cast<size_t>(out.height)) << what;
            EXPECT_LE(out.pixels.size(), pic.pixelsPerByte * v.bytes.size()) << what;
        }
    }
}

} // namespace
