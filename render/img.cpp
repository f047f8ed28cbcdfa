/*
 * Pixel storage for both image kinds comes from one template, instantiated here for 32-bit words
 * and 8-bit masks. CGImg32::Serialize moves the pixel block raw through the record. The 8-bit mask
 * fills, stamps and measures coverage. Fill and stamp clip with the Overlap helper, so each row
 * pointer they take lies on the mask.
 */
#include "render/img.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "core/record.h"

namespace QX20 {

// The pixel block is moved as it lies in memory: words 0xAARRGGBB as bytes B, G, R, A.
static_assert(std::endian::native == std::endian::little, "pixel blocks are stored as they lie in memory");

template <class Pixel>
bool CGImgBase<Pixel>::Create(int32_t width, int32_t height)
{
    // Freed first, so any failure below leaves an empty image; the name is kept.
    delete[] m_pPixels;
    m_pPixels = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
    if (width <= 0 || height <= 0)
        return false;
    // 64-bit product: 65536 x 65536 pixels is 2^32, far above kMaxBytes, and is refused instead of
    // wrapping.
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (count * sizeof(Pixel) > kMaxBytes)
        return false;
    // The trailing () zeroes every pixel.
    m_pPixels = new (std::nothrow) Pixel[count]();
    if (!m_pPixels)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

template <class Pixel>
void CGImgBase<Pixel>::FreePixels()
{
    delete[] m_pPixels;
    m_pPixels = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
    m_strName.Free();
}

// Explicit instantiations that match the extern template declarations of the header.
template class CGImgBase<uint32_t>;
template class CGImgBase<uint8_t>;

bool CGImg32::Serialize(CGRecord& r)
{
    int32_t width = m_nWidth;
    int32_t height = m_nHeight;
    // On writing these carry the image's values; on reading the stream overwrites them.
    int32_t present = GetPixels() ? 1 : 0;
    r.Int32(width);
    r.Int32(height);
    r.Int32(present);
    if (r.IsWriting())
        return present == 0 || r.Bytes(m_pPixels, static_cast<uint32_t>(m_nWidth) * m_nHeight * 4);
    // The whole block must be in the stream before anything is allocated: a
    // damaged size must not reserve gigabytes.
    const uint64_t bytes = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0)) * 4;
    // A present word of 0 fails the read, as does a block longer than what is left of the stream.
    if (r.Ok() && (present == 0 || bytes > static_cast<uint64_t>(std::max<int64_t>(r.BytesLeft(), 0))))
        r.Fail();
    if (!r.Ok() || !Create(width, height) || !r.Bytes(m_pPixels, static_cast<uint32_t>(bytes))) {
        FreePixels();
        return r.Fail();
    }
    return true;
}

namespace {

// The part of [start, start + length) that lies in [0, limit), as its first
// index and count; false when nothing does.
bool Overlap(int64_t start, int64_t length, int32_t limit, int32_t& first, int32_t& count)
{
    // In 64 bits, so start + length cannot overflow. Start -3, length 10, limit 5 gives lo 0, hi
    // 5: first 0, count 5.
    const int64_t lo = std::max<int64_t>(start, 0);
    const int64_t hi = std::min<int64_t>(start + length, limit);
    if (hi <= lo)
        return false;
    first = static_cast<int32_t>(lo);
    count = static_cast<int32_t>(hi - lo);
    return true;
}

} // namespace

uint8_t* CGImg8::GetPixelPtr(int32_t x, int32_t y) const
{
    uint8_t* pixels = GetPixels();
    if (!pixels || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return nullptr;
    // Rows are stored one after another, each m_nWidth bytes.
    return pixels + static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x);
}

bool CGImg8::FillRect(const CGImgRect* rect, uint8_t value, CGImgRect* out)
{
    if (!GetPixels())
        return false;
    const CGImgRect want = rect ? *rect : CGImgRect{0, 0, m_nWidth, m_nHeight};
    CGImgRect clip;
    if (!Overlap(want.m_nLeft, want.m_nWidth, m_nWidth, clip.m_nLeft, clip.m_nWidth) ||
        !Overlap(want.m_nTop, want.m_nHeight, m_nHeight, clip.m_nTop, clip.m_nHeight))
        return false;
    // The clipped rectangle lies on the mask, so no row pointer is null.
    for (int32_t row = 0; row < clip.m_nHeight; ++row)
        std::memset(GetPixelPtr(clip.m_nLeft, clip.m_nTop + row), value, static_cast<size_t>(clip.m_nWidth));
    if (out)
        *out = clip;
    return true;
}

float CGImg8::Stamp(int32_t x, int32_t y, const CGImg8* source, CGImgRect* out)
{
    if (!source || !GetPixels() || !source->GetPixels())
        return 0.0f;
    CGImgRect touched;
    if (!Overlap(x, source->m_nWidth, m_nWidth, touched.m_nLeft, touched.m_nWidth) ||
        !Overlap(y, source->m_nHeight, m_nHeight, touched.m_nTop, touched.m_nHeight))
        return 0.0f;
    uint64_t gain = 0;
    uint64_t total = 0;
    for (int32_t row = 0; row < touched.m_nHeight; ++row) {
        const int32_t dy = touched.m_nTop + row;
        uint8_t* d = GetPixelPtr(touched.m_nLeft, dy);
        // The source pixel under a destination pixel sits at the destination position minus (x,
        // y).
        const uint8_t* s = source->GetPixelPtr(touched.m_nLeft - x, dy - y);
        for (int32_t i = 0; i < touched.m_nWidth; ++i) {
            // Destination 100, source 200 adds 100 to gain and 200 to total, answering 0.5 for
            // that pixel. A source at or below the destination adds to neither sum but is still
            // added in.
            if (s[i] > d[i]) {
                gain += static_cast<uint64_t>(s[i] - d[i]);
                total += s[i];
            }
            // The sum is taken in int, up to 510, then clamped: 100 + 200 stores 255.
            d[i] = static_cast<uint8_t>(std::min(255, d[i] + s[i]));
        }
    }
    if (out)
        *out = touched;
    return total ? static_cast<float>(static_cast<double>(gain) / static_cast<double>(total)) : 0.0f;
}

float CGImg8::GetCoverage() const
{
    const uint8_t* pixels = GetPixels();
    if (!pixels)
        return 0.0f;
    // Each row counts equally. Rows [255, 0] and [255, 255] give means 0.5 and 1.0, so the
    // coverage is 0.75.
    const double rowFull = static_cast<double>(m_nWidth) * 255.0;
    double sum = 0.0;
    for (int32_t row = 0; row < m_nHeight; ++row) {
        const uint8_t* p = pixels + static_cast<size_t>(row) * static_cast<size_t>(m_nWidth);
        uint64_t rowSum = 0;
        for (int32_t i = 0; i < m_nWidth; ++i)
            rowSum += p[i];
        sum += static_cast<double>(rowSum) / rowFull;
    }
    // m_nHeight is positive here, since GetPixels answered non-null.
    return static_cast<float>(sum / m_nHeight);
}

} // namespace QX20
