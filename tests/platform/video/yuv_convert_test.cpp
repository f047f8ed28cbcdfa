/*
 * Checks the YUV-to-RGB converter in two ways. Every vector kernel the processor supports must
 * produce the scalar kernel's bytes exactly, and the scalar kernel must stay within one step of
 * studio-range BT.601. SweepPicture builds one set of full-size planes that both tests share, and
 * Planes lays a chosen subsampling, picture offset and size over them. Convert writes into a
 * buffer prefilled with a marker byte, so any byte a kernel should not touch stays visible. The
 * layouts cover odd sizes and offsets, padded rows, and widths around one vector block.
 */
#include "platform/video/yuv_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using qxplat::ConvertYuv;
using qxplat::YuvKernel;
using qxplat::YuvPlanes;

namespace {

// Planes of a 512 x 512 picture whose 256 x 256 chroma samples take every
// (Cb, Cr) pair once, each pair under luma values that sweep 0..255 as well.
struct SweepPicture {
    // 512 luma samples per side give a 256 × 256 chroma grid under 4:2:0, which is one column and
    // one row for each value of Cb and of Cr.
    static constexpr int kSide = 512;
    std::vector<uint8_t> y, u, v;

    SweepPicture() : y(kSide * kSide), u(kSide * kSide), v(kSide * kSide) {
        // Luma changes inside every 2 × 2 block. For example, x 1 and row 2 give 13, so each
        // chroma pair is tried under many luma values.
        for (int row = 0; row < kSide; ++row)
            for (int x = 0; x < kSide; ++x) y[Index(x, row)] = static_cast<uint8_t>((x * 7 + row * 3) & 255);
        // Chroma planes are full size so that 4:2:2 and 4:4:4 read them too.
        for (int row = 0; row < kSide; ++row)
            for (int x = 0; x < kSide; ++x) {
                // Cb follows the column, so each row of the first 256 columns holds every Cb value
                // once.
                u[Index(x, row)] = static_cast<uint8_t>(x & 255);
                // For columns below 256, x >> 8 is 0 and Cr equals the row, so the top-left 256 ×
                // 256 block holds every (Cb, Cr) pair. Columns 256 to 511 move Cr by 128; for
                // example, x 300 and row 10 give 138.
                v[Index(x, row)] = static_cast<uint8_t>(((x >> 8) * 128 + row) & 255);
            }
    }
    static size_t Index(int x, int row) { return static_cast<size_t>(row) * kSide + static_cast<size_t>(x); }

    // All three planes share stride kSide. The offset and the shifts are passed on unchanged, so
    // the converter itself must apply picX, picY and the chroma subsampling.
    YuvPlanes Planes(int shiftX, int shiftY, int picX, int picY, int w, int h) const {
        YuvPlanes p;
        p.data[0] = y.data();
        p.data[1] = u.data();
        p.data[2] = v.data();
        p.stride[0] = p.stride[1] = p.stride[2] = kSide;
        p.shiftX = shiftX;
        p.shiftY = shiftY;
        p.picX = picX;
        p.picY = picY;
        p.width = w;
        p.height = h;
        return p;
    }
};

constexpr uint8_t kUntouched = 0xA5;

// The stride counts pixels. Each output row is strideExtra pixels wider than the picture, and 64
// spare bytes follow the last row. For example, width 477, extra 35, 301 rows and 4 bytes per
// pixel give 512 × 301 × 4 + 64 = 616512 bytes.
std::vector<uint8_t> Convert(const YuvPlanes& p, int strideExtra, int bpp, YuvKernel kernel) {
    const int stride = p.width + strideExtra;
    std::vector<uint8_t> out(static_cast<size_t>(stride) * p.height * bpp + 64, kUntouched);
    ConvertYuv(p, out.data(), stride, bpp, kernel);
    return out;
}

} // namespace

TEST(YuvConvert, EveryVectorKernelGivesTheScalarBytes) {
    // Static, so the three 262144-byte planes are built once rather than on every run of the test.
    static const SweepPicture pic;
    struct Layout {
        const char* what;
        int shiftX, shiftY, picX, picY, w, h, strideExtra;
    };
    const Layout layouts[] = {
        {"4:2:0, every chroma pair", 1, 1, 0, 0, 512, 512, 0},
        {"4:2:0, odd size, odd top, rows with spare room", 1, 1, 2, 1, 477, 301, 35},
        {"4:2:2", 1, 0, 4, 3, 250, 97, 6},
        // Widths around one vector block and its tail.
        {"4:2:0, narrow", 1, 1, 0, 0, 1, 3, 3},
        {"4:2:0, 31 wide", 1, 1, 0, 0, 31, 5, 1},
        {"4:2:0, 33 wide", 1, 1, 0, 0, 33, 4, 0},
        {"4:2:0, 65 wide", 1, 1, 6, 2, 65, 4, 0},
        {"4:2:0, 98 wide", 1, 1, 0, 0, 98, 4, 0},
        {"4:2:0, 130 wide", 1, 1, 0, 0, 130, 3, 2},
        // Layouts the vector kernels hand to the scalar one.
        {"4:2:0, odd left", 1, 1, 3, 0, 100, 10, 0},
        {"4:4:4", 0, 0, 1, 1, 100, 10, 0},
    };
    for (YuvKernel kernel : {YuvKernel::Avx2, YuvKernel::Avx512}) {
        // A kernel the processor lacks is skipped, so on such a machine this test checks nothing.
        if (!qxplat::YuvKernelSupported(kernel)) continue;
        for (const Layout& l : layouts)
            for (int bpp : {3, 4}) {
                SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(kernel) << ", " << l.what << ", "
                                                << bpp << " bytes");
                const YuvPlanes p = pic.Planes(l.shiftX, l.shiftY, l.picX, l.picY, l.w, l.h);
                // The scalar output is the reference. The whole buffer is compared, including row
                // padding and the trailing spare bytes, so a vector kernel that writes outside the
                // picture fails as well.
                const std::vector<uint8_t> want = Convert(p, l.strideExtra, bpp, YuvKernel::Scalar);
                const std::vector<uint8_t> got = Convert(p, l.strideExtra, bpp, kernel);
                const auto diff = std::mismatch(want.begin(), want.end(), got.begin());
                ASSERT_TRUE(diff.first == want.end()) << "first difference at byte " << (diff.first - want.begin());
            }
    }
}

TEST(YuvConvert, ScalarKernelFollowsStudioRangeBt601) {
    static const SweepPicture pic;
    struct Layout {
        const char* what;
        int shiftX, shiftY, picX, picY, w, h, bpp;
    };
    const Layout layouts[] = {
        {"4:4:4", 0, 0, 0, 0, 512, 512, 4},
        {"4:2:0", 1, 1, 0, 0, 512, 512, 3},
        {"4:2:2, odd left and top", 1, 0, 3, 1, 301, 200, 4},
    };
    constexpr int kStrideExtra = 3;
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        const YuvPlanes p = pic.Planes(l.shiftX, l.shiftY, l.picX, l.picY, l.w, l.h);
        const std::vector<uint8_t> out = Convert(p, kStrideExtra, l.bpp, YuvKernel::Scalar);
        const int stride = l.w + kStrideExtra;
        int worst = 0;
        for (int row = 0; row < l.h; ++row)
            for (int x = 0; x < l.w; ++x) {
                // The picture offset changes which samples are read, not where the pixel is
                // written. Output is indexed by row and x from zero.
                const int ly = l.picY + row, lx = l.picX + x;
                // The chroma sample is found by shifting the luma position. For example, under
                // 4:2:2 with picX 3, x 0 reads chroma column 1 and the unshifted row.
                const size_t c = SweepPicture::Index(lx >> l.shiftX, ly >> l.shiftY);
                // Studio range scales luma 16 to 235 onto 0 to 255: 16 gives 0, and 235 gives
                // 1.164383 × 219 ≈ 255.0.
                const double yy = 1.164383 * (pic.y[SweepPicture::Index(lx, ly)] - 16);
                const double cb = pic.u[c] - 128.0, cr = pic.v[c] - 128.0;
                // The expected values are in blue, green, red order, the byte order the output is
                // checked in.
                const double want[3] = {yy + 2.017232 * cb, yy - 0.391762 * cb - 0.812968 * cr, yy + 1.596027 * cr};
                const uint8_t* px =
                    out.data() + (static_cast<size_t>(row) * stride + static_cast<size_t>(x)) * l.bpp;
                for (int k = 0; k < 3; ++k) {
                    // The exact value is clamped to 0 to 255 and then rounded. Any kernel byte may
                    // differ from it by one at most.
                    const int exact = static_cast<int>(std::lround(std::clamp(want[k], 0.0, 255.0)));
                    worst = std::max(worst, std::abs(px[k] - exact));
                }
                if (l.bpp == 4) {
                    // In 4-byte output the fourth byte is always fully opaque.
                    ASSERT_EQ(px[3], 255);
                }
            }
        EXPECT_LE(worst, 1);
        // The row padding is left alone.
        EXPECT_EQ(out[static_cast<size_t>(l.w) * l.bpp], kUntouched);
    }
}
