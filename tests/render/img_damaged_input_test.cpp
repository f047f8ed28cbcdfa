// Image records and image-font files, valid ones made by the engine's
// writers, then cut and corrupted: each reader returns, either reads a whole
// record or leaves its object empty, never holds more than the bytes could
// say, and leaks nothing (the sanitizers check).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "render/img.h"
#include "render/img_font.h"
#include "support/core_records.h"
#include "support/damaged_input.h"

using namespace QX20;

namespace {

using Variant = qxtest::DamagedVariant<std::string>;

class DamagedImageInput : public qxtest::FileLayerTest {
protected:
    // Build writes one record into "valid.bin" through the given writer and returns the file's
    // bytes. The inner block ends the CGFile's life before Get reads the file, so the bytes
    // returned are those of a finished write.
    std::string Build(const std::function<bool(CGFile*)>& write, bool scrambled)
    {
        {
            CGFile f;
            f.SetScrambled(scrambled);
            EXPECT_TRUE(f.Create(Path("valid.bin").c_str()));
            EXPECT_TRUE(write(&f));
        }
        return Get("valid.bin");
    }

    // The valid bytes must read back; then every damaged variant is read.
    void Sweep(const std::string& valid, const std::function<bool(CGFile&, const std::string&)>& read)
    {
        {
            // The check on the valid bytes comes first: if they do not read back, ASSERT_TRUE
            // returns from Sweep before any damaged variant is tried.
            qxtest::FileWith in(m_dir, valid);
            ASSERT_TRUE(read(in.f, "valid")) << "the valid record does not read back";
        }
        // The item sizes 4 and 28 match one int32 field and one glyph record of seven int32
        // fields, the same 28 used in the glyph bound below.
        for (const Variant& v : qxtest::Damaged(valid, {.itemSizes = {4, 28}})) {
            qxtest::FileWith in(m_dir, v.bytes);
            // The reader's result is ignored for damaged bytes; only the expectations inside the
            // reader judge them.
            read(in.f, v.what);
            // A fatal failure inside the reader ends the sweep, so one broken case does not repeat
            // for every remaining variant.
            if (HasFatalFailure())
                return;
        }
    }
};

// A whole image of no more words than the file holds, or an empty one.
void ExpectWholeOrEmpty(const CGImg32& image, int64_t fileSize, const std::string& what)
{
    // Null pixels count as an empty image, and then both sizes must be zero.
    if (!image.GetPixels()) {
        EXPECT_EQ(image.GetWidth(), 0) << what;
        EXPECT_EQ(image.GetHeight(), 0) << what;
        return;
    }
    // Each pixel is a four-byte word. The product is taken in int64_t, so a claimed 65536 x 65536
    // image gives 2^34 bytes exactly instead of wrapping in int.
    EXPECT_LE(int64_t{image.GetWidth()} * image.GetHeight() * 4, fileSize) << what;
    // The last word is addressable (the sanitizers watch the read).
    const int64_t last = int64_t{image.GetWidth()} * image.GetHeight() - 1;
    // The volatile read of the last word, index width * height - 1 (14 for 5 x 3), cannot be
    // dropped, so a buffer shorter than its size claims is read out of bounds where the sanitizers
    // see it.
    volatile uint32_t word = image.GetPixels()[last];
    (void)word;
}

TEST_F(DamagedImageInput, ImageRecordsAreReadWholeOrLeftEmpty)
{
    CGImg32 image;
    ASSERT_TRUE(image.Create(5, 3));
    // The 15 words of the 5 x 3 image are multiples of one constant, so a shifted or cut copy
    // reads back different.
    for (int i = 0; i < 15; ++i)
        image.GetPixels()[i] = 0x11223344u * static_cast<uint32_t>(i + 1);
    const std::string valid = Build([&](CGFile* f) { return WriteRecord(image, *f); }, false);
    Sweep(valid, [&](CGFile& f, const std::string& what) {
        CGImg32 back;
        // The target already holds a 2 x 2 image, so a failed read must drop those pixels: the
        // check below ties success to having pixels.
        EXPECT_TRUE(back.Create(2, 2));
        const bool ok = ReadRecord(back, f);
        EXPECT_EQ(ok, back.GetPixels() != nullptr) << what;
        ExpectWholeOrEmpty(back, f.GetSize(), what);
        // Only the valid bytes must report true, and only with the written 5 x 3 size.
        return ok && back.GetWidth() == 5 && back.GetHeight() == 3;
    });
}

TEST_F(DamagedImageInput, FontFilesAreReadWholeOrLeftCleared)
{
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    font->SetMetrics({18, 14, 4, 1});
    auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup);
    // Two groups, 0x30 to 0x32 and 0x41 to 0x43, with the same three glyphs, so the group count
    // read back should be 2.
    for (int32_t first : {0x30, 0x41}) {
        const CFontSymbol glyphs[3] = {{0, 0, 6, 10, 1, 0, 0}, {6, 0, 7, 10, 1, -1, 1}, {13, 0, 5, 10, 2, 0, 0}};
        ASSERT_TRUE(markup->AddGroup(first, first + 2, glyphs));
    }
    font->SetMarkup(markup.Get());
    auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32);
    ASSERT_TRUE(atlas->Create(4, 2));
    for (int i = 0; i < 8; ++i)
        atlas->GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x202020);
    font->SetAtlas(atlas.Get());

    // Both the plain and the scrambled form of the file are written and swept.
    for (bool scrambled : {false, true}) {
        const std::string valid = Build([&](CGFile* f) { return WriteRecord(*font, *f); }, scrambled);
        Sweep(valid, [&](CGFile& f, const std::string& what) {
            CGImgFont back;
            const bool ok = ReadRecord(back, f);
            // A failed read must leave default metrics, no markup and no atlas.
            if (!ok) {
                EXPECT_EQ(back.GetMarkup(), nullptr) << what;
                EXPECT_EQ(back.GetAtlas(), nullptr) << what;
                EXPECT_EQ(back.GetMetrics(), CGImgFontMetrics{}) << what;
                return false;
            }
            if (const CFontSymbolsMarkup* m = back.GetMarkup()) {
                int64_t glyphs = 0;
                for (int i = 0; i < m->GetGroupCount(); ++i) {
                    const CFontSymbolsGroup* g = m->GetGroup(i);
                    // The count must equal the range length. It is computed in int64_t so that a
                    // range such as INT32_MIN to INT32_MAX gives 2^32 instead of overflowing.
                    EXPECT_EQ(int64_t{g->m_nCount}, int64_t{g->m_nLast} - g->m_nFirst + 1) << what;
                    glyphs += g->m_nCount;
                }
                // A glyph record takes 28 bytes, so the file must be at least 28 bytes per glyph
                // held.
                EXPECT_LE(glyphs * 28, f.GetSize()) << what;
                // Every covered character's glyph lies in its group's block.
                for (int i = 0; i < m->GetGroupCount(); ++i)
                    for (int32_t c = m->GetGroup(i)->m_nFirst; c <= m->GetGroup(i)->m_nLast; ++c) {
                        const CFontSymbol* s = m->FindSymbol(c);
                        EXPECT_NE(s, nullptr) << what;
                        if (s) {
                            volatile int32_t trailing = s->m_nKerningTrail;  // the sanitizers watch the read
                            (void)trailing;
                        }
                        // The loop stops at INT32_MAX because ++c would overflow there.
                        if (c == INT32_MAX)
                            break;
                    }
            }
            if (back.GetAtlas())
                ExpectWholeOrEmpty(*back.GetAtlas(), f.GetSize(), what);
            return back.GetMarkup() && back.GetMarkup()->GetGroupCount() == 2 && back.GetAtlas() &&
                   back.GetMetrics() == font->GetMetrics();
        });
    }
}

} // namespace
