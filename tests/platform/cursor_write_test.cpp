// The writers of ".cur" and ".ani" files: golden bytes of a small still
// cursor, round trips through the readers, and what they refuse.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/cursor.h"
#include "platform/cursor_file.h"

using namespace qxplat;

namespace {

using Bytes = std::vector<uint8_t>;

CursorImage Image(int w, int h, uint32_t seed, int hotX = 0, int hotY = 0) {
    CursorImage image;
    image.width = w;
    image.height = h;
    image.hotX = hotX;
    image.hotY = hotY;
    for (int i = 0; i < w * h; ++i)
        image.pixels.push_back(i % 3 == 0 ? 0u : (0xFF000000u | (seed * 2654435761u + static_cast<uint32_t>(i) * 97u) >> 8));
    return image;
}

TEST(CursorWriter, StillCursorGoldenBytes) {
    CursorImage image;
    image.width = 2;
    image.height = 1;
    image.hotX = 1;
    image.pixels = {0xFF112233u, 0x00000000u};
    const Bytes expected = {
        0x00, 0x00, 0x02, 0x00, 0x01, 0x00,              // directory: cursors, one image
        0x02, 0x01, 0x00, 0x00,                          // 2 x 1, no palette
        0x01, 0x00, 0x00, 0x00,                          // hot spot (1, 0)
        0x34, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00,  // 52 bytes at 22
        0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // header size, width
        0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00,  // doubled height, planes, 32 bits
        0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,  // no compression, 12 bytes of rows
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // resolution and colour counts
        0x33, 0x22, 0x11, 0xFF, 0x00, 0x00, 0x00, 0x00,  // the row, blue green red alpha
        0x40, 0x00, 0x00, 0x00,                          // mask: the second pixel is clear
    };
    Bytes out;
    ASSERT_TRUE(WriteCurFile(image, &out));
    EXPECT_EQ(out, expected);
}

TEST(CursorWriter, FilesReadBackAsWritten) {
    const CursorImage still = Image(32, 32, 7, 5, 9);
    Bytes cur;
    ASSERT_TRUE(WriteCurFile(still, &cur));
    CursorImage back;
    ASSERT_TRUE(ReadCurFile(cur.data(), cur.size(), &back));
    EXPECT_EQ(back.width, 32);
    EXPECT_EQ(back.height, 32);
    EXPECT_EQ(back.hotX, 5);
    EXPECT_EQ(back.hotY, 9);
    EXPECT_EQ(back.pixels, still.pixels);

    // Three frames of different sizes, played in an order of four steps.
    CursorAnimation anim;
    anim.frames = {Image(16, 16, 1), Image(24, 17, 2, 3, 4), Image(256, 256, 3)};
    anim.stepFrames = {0, 2, 1, 2};
    anim.stepMilliseconds = {100, 50, 1000, 0};
    Bytes ani;
    ASSERT_TRUE(WriteAniFile(anim, &ani));
    CursorAnimation read;
    ASSERT_TRUE(ReadAniFile(ani.data(), ani.size(), &read));
    ASSERT_EQ(read.frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.frames[i].width, anim.frames[i].width) << i;
        EXPECT_EQ(read.frames[i].height, anim.frames[i].height) << i;
        EXPECT_EQ(read.frames[i].hotX, anim.frames[i].hotX) << i;
        EXPECT_EQ(read.frames[i].pixels, anim.frames[i].pixels) << i;
    }
    EXPECT_EQ(read.stepFrames, anim.stepFrames);
    // Times travel in jiffies of 1/60 s; a step of 0 lasts one jiffy.
    EXPECT_EQ(read.stepMilliseconds, (std::vector<uint32_t>{100, 50, 1000, 17}));

    // The platform makes an animated cursor of the bytes.
    HCURSOR cursor = LoadCursorFromMemory(ani.data(), ani.size());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(GetCursorFrameCount(cursor), 3);
    ReleaseAllCursors();
}

TEST(CursorWriter, RefusesWhatNoCursorFileCanHold) {
    struct Case {
        const char* name;
        CursorImage image;
    };
    CursorImage wrongPixels = Image(4, 4, 1);
    wrongPixels.pixels.pop_back();
    const Case stills[] = {
        {"no pixels", CursorImage{}},
        {"wider than 256", Image(257, 1, 1)},
        {"hot spot outside", Image(4, 4, 1, 4, 0)},
        {"negative hot spot", Image(4, 4, 1, 0, -1)},
        {"pixels short of the size", wrongPixels},
    };
    for (const Case& c : stills) {
        Bytes out = {1, 2, 3};
        EXPECT_FALSE(WriteCurFile(c.image, &out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }

    CursorAnimation good;
    good.frames = {Image(8, 8, 1)};
    good.stepFrames = {0};
    good.stepMilliseconds = {100};
    CursorAnimation noFrames = good;
    noFrames.frames.clear();
    CursorAnimation missingFrame = good;
    missingFrame.stepFrames = {1};
    CursorAnimation unpaired = good;
    unpaired.stepMilliseconds = {100, 100};
    CursorAnimation badFrame = good;
    badFrame.frames[0].hotX = 8;
    for (const CursorAnimation* a : {&noFrames, &missingFrame, &unpaired, &badFrame}) {
        Bytes out = {1};
        EXPECT_FALSE(WriteAniFile(*a, &out));
        EXPECT_TRUE(out.empty());
    }
    Bytes out;
    EXPECT_TRUE(WriteAniFile(good, &out));
    EXPECT_FALSE(WriteCurFile(Image(2, 2, 1), nullptr));
}

} // namespace
