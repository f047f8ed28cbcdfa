/*
 * Builds cursor files byte by byte and checks how the platform decodes them. Still cursors become
 * top-down ARGB pixels with a hot spot, animated ones become frames plus timed steps, and damaged
 * or cut files are refused with no frames. The Cursors tests run inside an initialised platform
 * and cover the handles built on that decoding: the current cursor and its animation clock,
 * sharing of files found through the virtual file layer, the show count and the device picture.
 * kAnihData and kSeqData let damage cases change single fields of the built animated file.
 */
#include "platform/cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/cursor_file.h"
#include "platform/file_api.h"
#include "platform/window.h"
#include "support/le_bytes.h"
#include "support/temp_dir.h"
#include "platform/text_convert.h"

using namespace qxplat;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian writers for the file builders. Put32 overwrites at an offset instead of appending.
void U16(Bytes& b, uint16_t v) { qxtest::PutLe16(b, v); }
void U32(Bytes& b, uint32_t v) { qxtest::PutLe32(b, v); }
void Tag(Bytes& b, const char* fourcc) { qxtest::PutTag(b, fourcc); }
void Put32(Bytes& b, size_t at, uint32_t v) { qxtest::PokeLe32(b, at, v); }

// A 2 x 2 cursor file of one image: directory, one entry, the bitmap header
// (height doubled for the mask), palette, colour rows and mask rows bottom-up.
Bytes CurFile(uint16_t bits, uint16_t hotX, uint16_t hotY, const Bytes& palette, const Bytes& colour, const Bytes& mask) {
    Bytes b;
    // Directory: reserved 0, type 2 for a cursor, one image.
    U16(b, 0); U16(b, 2); U16(b, 1);
    // Entry: 2 x 2 pixels, no colour count, reserved 0.
    b.push_back(2); b.push_back(2); b.push_back(0); b.push_back(0);
    U16(b, hotX); U16(b, hotY);
    // Image size: the 40-byte header plus palette, colour rows and mask rows.
    U32(b, static_cast<uint32_t>(40 + palette.size() + colour.size() + mask.size()));
    // Image offset: the 6-byte directory plus the 16-byte entry.
    U32(b, 22);
    // Bitmap header: 40 bytes long, width 2, height 4 for colour plus mask, one plane.
    U32(b, 40); U32(b, 2); U32(b, 4); U16(b, 1); U16(b, bits);
    // Compression, image size, two resolutions, colours used and colours important, all 0.
    // Compression sits at header offset 16 and colours used at 32, which damage cases change.
    for (int i = 0; i < 6; ++i) U32(b, 0);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), colour.begin(), colour.end());
    b.insert(b.end(), mask.begin(), mask.end());
    return b;
}

// 32 bits with alpha: top row opaque blue, 25% green; bottom row half-transparent grey-ish, clear.
Bytes Cur32() {
    // Every row holds 4 bytes a pixel, bottom row first. The bottom-left BGRA 10 20 30 80 reads as
    // ARGB 0x80302010, and the top-left FF 0 0 FF as opaque blue 0xFF0000FF. The 8 mask bytes are
    // two zeroed 4-byte rows.
    const Bytes colour = {0x10, 0x20, 0x30, 0x80, 0, 0, 0, 0,            // bottom row, BGRA
                          0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0x40};           // top row
    return CurFile(32, 1, 0, {}, colour, Bytes(8, 0));
}

// 1 bit with a mask: top row transparent, inverting; bottom row white, transparent.
Bytes Cur1() {
    // Index 0 is black and index 1 white, each as BGR plus a zero byte.
    const Bytes palette = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    // Rows are padded to 4 bytes, bottom first, and the high bit is the left pixel. In the bottom
    // row, colour 10 with mask 01 gives unmasked white, then masked black. In the top row, colour
    // 01 with mask 11 gives masked black, which is clear, then masked white, which inverts and
    // reads as opaque black.
    const Bytes colour = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    const Bytes mask = {0x40, 0, 0, 0, 0xC0, 0, 0, 0};
    return CurFile(1, 0, 1, palette, colour, mask);
}

// Two frames shown in the order 1, 0, 1 for 6, 12 and 3 jiffies.
Bytes Ani() {
    Bytes b;
    // The RIFF size stays 0 until Put32 at the end fills in everything after the first 8 bytes.
    Tag(b, "RIFF"); U32(b, 0); Tag(b, "ACON");
    Tag(b, "anih"); U32(b, 36);
    // Header fields: size 36, 2 frames, 3 steps, four zero fields, a default rate of 6 jiffies,
    // flags 3. A damage case clears the flags at offset 32 to unmark the frames as cursor images.
    U32(b, 36); U32(b, 2); U32(b, 3); U32(b, 0); U32(b, 0); U32(b, 0); U32(b, 0); U32(b, 6); U32(b, 3);
    // Per-step rates in jiffies, a sixtieth of a second each: 6, 12 and 3 become 100, 200 and 50
    // ms.
    Tag(b, "rate"); U32(b, 12); U32(b, 6); U32(b, 12); U32(b, 3);
    Tag(b, "seq "); U32(b, 12); U32(b, 1); U32(b, 0); U32(b, 1);
    const Bytes f0 = Cur32(), f1 = Cur1();
    // The LIST size counts "fram", both icon chunk headers and both images. Each image is 86
    // bytes, an even size, so no pad bytes are needed.
    Tag(b, "LIST"); U32(b, static_cast<uint32_t>(4 + 8 + f0.size() + 8 + f1.size())); Tag(b, "fram");
    Tag(b, "icon"); U32(b, static_cast<uint32_t>(f0.size())); b.insert(b.end(), f0.begin(), f0.end());
    Tag(b, "icon"); U32(b, static_cast<uint32_t>(f1.size())); b.insert(b.end(), f1.begin(), f1.end());
    Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
    return b;
}

// 12 bytes of RIFF header and form type, plus the 8-byte anih chunk header.
constexpr size_t kAnihData = 20;  // first byte of the anih fields
// Skips the 36 header bytes, the rate chunk (8 + 12) and the seq chunk header, landing on the
// first sequence entry at 84. So kSeqData - 8 is the "seq " tag and kAnihData + 36 the "rate" tag.
constexpr size_t kSeqData = kAnihData + 36 + 8 + 12 + 8;

TEST(CursorFiles, StillCursorsGiveArgbPixelsAndTheirHotSpot) {
    CursorImage img;
    ASSERT_TRUE(ReadCurFile(Cur32().data(), Cur32().size(), &img));
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.hotX, 1);
    EXPECT_EQ(img.hotY, 0);
    // Pixels come out top row first, though the file stores the bottom row first.
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF0000FF, 0x4000FF00, 0x80302010, 0x00000000}));

    const Bytes one = Cur1();
    ASSERT_TRUE(ReadCurFile(one.data(), one.size(), &img));
    EXPECT_EQ(img.hotY, 1);
    // Masked and black: clear. Masked with colour (screen inversion): black. Unmasked: opaque.
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x00000000, 0xFF000000, 0xFFFFFFFF, 0x00000000}));
}

TEST(CursorFiles, AnimatedCursorGivesFramesAndTimedSteps) {
    const Bytes ani = Ani();
    CursorAnimation anim;
    ASSERT_TRUE(ReadAniFile(ani.data(), ani.size(), &anim));
    ASSERT_EQ(anim.frames.size(), 2u);
    // Frame 1 is Cur1, and its pixel 2 is the bottom-left white.
    EXPECT_EQ(anim.frames[1].pixels[2], 0xFFFFFFFFu);
    EXPECT_EQ(anim.stepFrames, (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(anim.stepMilliseconds, (std::vector<uint32_t>{100, 200, 50}));

    // Without rate and sequence chunks: every frame in order at the header's rate.
    Bytes plain = ani;
    // Offset 8 in the header is the step count.
    Put32(plain, kAnihData + 8, 0);       // steps: as many as frames
    std::memcpy(&plain[kAnihData + 36], "junk", 4);  // the rate chunk becomes unknown
    std::memcpy(&plain[kSeqData - 8], "junk", 4);
    // With both chunks renamed to an unknown tag they are skipped, so the steps fall back to
    // frames 0 and 1 at the header's 6 jiffies.
    ASSERT_TRUE(ReadCursorFile(plain.data(), plain.size(), &anim));
    EXPECT_EQ(anim.stepFrames, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(anim.stepMilliseconds, (std::vector<uint32_t>{100, 100}));

    // A still cursor passed to the same reader becomes a one-frame, one-step animation.
    ASSERT_TRUE(ReadCursorFile(Cur1().data(), Cur1().size(), &anim));
    EXPECT_EQ(anim.frames.size(), 1u);
    EXPECT_EQ(anim.stepFrames, (std::vector<uint32_t>{0}));
}

TEST(CursorFiles, DamagedFilesAreRefused) {
    struct Case {
        const char* name;
        bool ani;
        std::function<void(Bytes&)> damage;
    };
    // Offsets: 2 is the directory type, 4 its image count, 14 and 18 the entry's size and offset,
    // and 22 + n field n of the bitmap header. A height of 3 cannot be halved into colour and
    // mask, and 3 colours used is more than 1 bit allows.
    const Case cases[] = {
        {"icon directory of another type", false, [](Bytes& b) { b[2] = 3; }},
        {"no images", false, [](Bytes& b) { b[4] = 0; }},
        {"image beyond the file", false, [](Bytes& b) { Put32(b, 18, 0xFFFFFFF0u); }},
        {"image longer than the file", false, [](Bytes& b) { Put32(b, 14, 0x7FFFFFFFu); }},
        {"sixteen bits per pixel", false, [](Bytes& b) { b[22 + 14] = 16; }},
        {"compressed bitmap", false, [](Bytes& b) { b[22 + 16] = 1; }},
        {"zero width", false, [](Bytes& b) { Put32(b, 22 + 4, 0); }},
        {"odd doubled height", false, [](Bytes& b) { Put32(b, 22 + 8, 3); }},
        {"huge width", false, [](Bytes& b) { Put32(b, 22 + 4, 0x40000000u); }},
        {"palette larger than the bit depth allows", false, [](Bytes& b) { Put32(b, 22 + 32, 3); }},
        {"header size past the image", false, [](Bytes& b) { Put32(b, 22, 1000); }},
        {"frames not marked as cursor images", true, [](Bytes& b) { Put32(b, kAnihData + 32, 0); }},
        {"sequence names a missing frame", true, [](Bytes& b) { Put32(b, kSeqData + 4, 7); }},
        {"no sequence and more steps than frames", true,
         [](Bytes& b) { std::memcpy(&b[kSeqData - 8], "junk", 4); Put32(b, kAnihData + 8, 5); }},
        {"short header chunk", true, [](Bytes& b) { Put32(b, kAnihData - 4, 8); }},
        {"chunk longer than the file", true, [](Bytes& b) { Put32(b, kAnihData + 36 + 4, 0x7FFFFFFFu); }},
        {"not an animated cursor", true, [](Bytes& b) { std::memcpy(&b[8], "WAVE", 4); }},
    };
    for (const Case& c : cases) {
        Bytes b = c.ani ? Ani() : Cur1();
        c.damage(b);
        CursorAnimation anim;
        EXPECT_FALSE(ReadCursorFile(b.data(), b.size(), &anim)) << c.name;
        // A refused read leaves no frames behind.
        EXPECT_TRUE(anim.frames.empty()) << c.name;
    }
    // Every cut of a good file is refused, never read past its end.
    for (const Bytes& whole : {Cur32(), Cur1(), Ani()}) {
        // Each prefix, from 0 bytes to one byte short of the whole, must be refused.
        for (size_t n = 0; n < whole.size(); ++n) {
            Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            CursorAnimation anim;
            EXPECT_FALSE(ReadCursorFile(cut.data(), cut.size(), &anim)) << "cut at " << n;
        }
    }
    CursorAnimation anim;
    // Null data with a nonzero size is refused too.
    EXPECT_FALSE(ReadCursorFile(nullptr, 10, &anim));
}

class Cursors : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitPlatform()); }
    void TearDown() override { ShutdownPlatform(); }
};

TEST_F(Cursors, AnimatedCursorSwitchesFramesWhileCurrent) {
    const Bytes ani = Ani();
    HCURSOR cursor = LoadCursorFromMemory(ani.data(), ani.size());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(GetCursorFrameCount(cursor), 2);
    // SetCursor returns the previous cursor, which is none at first.
    EXPECT_EQ(SetCursor(cursor), nullptr);
    EXPECT_EQ(GetCursor(), cursor);
    struct Step { DWORD now; int frame; };
    // Steps: frame 1 for 100 ms, frame 0 for 200 ms, frame 1 for 50 ms, again.
    const Step steps[] = {{1000, 1}, {1099, 1}, {1100, 0}, {1299, 0}, {1300, 1}, {1350, 1}, {1460, 0}, {1000 + 3500 + 120, 0}};
    for (const Step& s : steps) {
        UpdateCursorAnimation(s.now);
        EXPECT_EQ(GetCursorFrame(cursor), s.frame) << "at " << s.now;
    }
    EXPECT_FALSE(DestroyCursor(cursor)) << "the current cursor stays";
    EXPECT_EQ(SetCursor(nullptr), cursor);
    EXPECT_TRUE(DestroyCursor(cursor));
    // A destroyed handle reports frame -1.
    EXPECT_EQ(GetCursorFrame(cursor), -1);
}

TEST_F(Cursors, FilesAreSharedResourcesAreNoneAndTheDisplayCountWorks) {
    qxtest::TempDir dir;
    const Bytes cur = Cur32();
    ASSERT_TRUE(qxtest::WriteFileBytes(dir / "arrow.cur", cur.data(), cur.size()));
    const std::u16string path = Utf8ToUtf16(dir / "arrow.cur");
    HCURSOR a = LoadCursorFromFile(path);
    ASSERT_NE(a, nullptr);
    // Loading the same path again returns the same shared handle; a missing file and resource 147
    // give none.
    EXPECT_EQ(LoadCursorFromFile(path), a);
    EXPECT_EQ(LoadCursorFromFile(Utf8ToUtf16(dir / "missing.ani")), nullptr);
    EXPECT_EQ(LoadCursorResource(147), nullptr);

    DecodedImage picture;
    picture.width = 3;
    picture.height = 1;
    picture.pixels = {0xFFFFFFFF, 0xFF000000, 0x00000000};
    // The hot spot 9, 9 lies outside the 3 x 1 picture and is still accepted.
    HCURSOR png = CreateCursorFromImage(picture, 9, 9);
    ASSERT_NE(png, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(GetCursorImageSize(png, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    picture.pixels.pop_back();
    EXPECT_EQ(CreateCursorFromImage(picture, 0, 0), nullptr) << "pixel count disagrees with the size";

    SetCursor(a);
    CURSORINFO info;
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.flags, CURSOR_SHOWING);
    EXPECT_EQ(info.hCursor, a);
    // ShowCursor returns the new display count. At -1 the cursor is hidden, so its flags turn 0,
    // and back at 0 it shows again.
    EXPECT_EQ(ShowCursor(FALSE_), -1);
    ASSERT_TRUE(GetCursorInfo(&info));
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(ShowCursor(TRUE_), 0);
}

TEST_F(Cursors, FilesAreFoundThroughTheFileLayer) {
    // Data names carry backslashes and Windows letter case, relative to the
    // virtual current directory (never the process's own).
    qxtest::TempDir dir;
    ASSERT_TRUE(CreateDirectoryTree(Utf8ToUtf16(dir / "Data/Cursors").c_str()));
    const Bytes cur = Cur32();
    ASSERT_TRUE(qxtest::WriteFileBytes(dir / "Data/Cursors/Arrow.CUR", cur.data(), cur.size()));
    ASSERT_TRUE(qxtest::WriteFileBytes(dir / "Data/Cursors/Hand.cur", cur.data(), cur.size()));
    const std::u16string previous = GetCurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectory(Utf8ToUtf16(dir.Path()).c_str()));

    // Found although the name differs in case from the file on disk and uses backslashes, relative
    // to the directory set above.
    HCURSOR arrow = LoadCursorFromFile(u"data\\cursors\\ARROW.cur");
    EXPECT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorFromFile(Utf8ToUtf16(dir / "Data/Cursors/Arrow.CUR")), arrow) << "one cursor per file";
    EXPECT_EQ(LoadCursorFromFile(u"data\\cursors\\missing.cur"), nullptr);

    // The layer's fault switch reaches cursor files too.
    FileFaults faults;
    faults.failCreate = true;
    SetFileFaults(faults);
    // Hand.cur was never loaded, so the fault decides. The failed attempt is not kept, since the
    // load after ClearFileFaults succeeds.
    EXPECT_EQ(LoadCursorFromFile(u"DATA\\Cursors\\hand.CUR"), nullptr);
    ClearFileFaults();
    EXPECT_NE(LoadCursorFromFile(u"DATA\\Cursors\\hand.CUR"), nullptr);

    // Restores the virtual current directory for later tests.
    EXPECT_TRUE(SetCurrentDirectory(previous.c_str()));
}

TEST_F(Cursors, DevicePictureShowsWhileNoWindowCursorIsSet) {
    int w = 0, h = 0;
    // There is no picture yet, so there is no size.
    EXPECT_FALSE(GetDeviceCursorSize(&w, &h));
    const std::vector<uint32_t> px(6 * 4, 0xFF00FF00u);
    SetDeviceCursorImage(px.data(), 3, 4, 6, 1, 1);  // three of every six pixels per row
    EXPECT_FALSE(IsDeviceCursorShowing()) << "not shown yet";
    ShowDeviceCursor(true);
    EXPECT_TRUE(IsDeviceCursorShowing());
    ASSERT_TRUE(GetDeviceCursorSize(&w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 4);

    // Setting the window cursor replaces whatever shows, the picture too.
    const Bytes cur = Cur32();
    HCURSOR window = LoadCursorFromMemory(cur.data(), cur.size());
    ASSERT_NE(window, nullptr);
    // The window cursor hides the picture, and it stays hidden after the window cursor is removed.
    SetCursor(window);
    EXPECT_FALSE(IsDeviceCursorShowing());
    SetCursor(nullptr);
    EXPECT_FALSE(IsDeviceCursorShowing()) << "until the device shows it again";
    ShowDeviceCursor(true);
    EXPECT_TRUE(IsDeviceCursorShowing());
    SetDeviceCursorImage(nullptr, 3, 4, 3, 0, 0);  // refused: the picture stays
    EXPECT_TRUE(GetDeviceCursorSize(&w, &h));
    EXPECT_EQ(w, 3);
    // Drops the device picture as well, so it stops showing and has no size.
    ReleaseAllCursors();
    EXPECT_FALSE(IsDeviceCursorShowing());
    EXPECT_FALSE(GetDeviceCursorSize(&w, &h));
}

} // namespace
