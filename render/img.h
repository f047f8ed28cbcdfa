#pragma once
// Pictures held in main memory: 32-bit ARGB images that the renderer turns
// into textures, and the 8-bit coverage masks the rubbing puzzles paint into
// and measure. Neither draws.

#include <cstdint>

#include "core/ref_counter.h"
#include "core/string.h"

namespace QX20 {

class CGRecord;

// A rectangle of mask pixels: left, top, width, height.
struct CGImgRect {
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    bool operator==(const CGImgRect&) const = default;
};

// What both kinds of image share: a size, a block of pixels row after row
// from the top, and the name the renderer caches a texture of it under.
template <class Pixel>
class CGImgBase : public CRefCounter {
public:
    CGImgBase() = default;
    ~CGImgBase() override { FreePixels(); }
    CGImgBase(const CGImgBase&) = delete;
    CGImgBase& operator=(const CGImgBase&) = delete;

    // Largest pixel block, in bytes: the record's sizes are int32 and the
    // record moves the block in one call.
    static constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

    // Frees the old pixels and allocates width x height zeroed ones; false and
    // an empty image when the size is not positive, exceeds kMaxBytes or the
    // memory is refused. The name stays.
    bool Create(int32_t width, int32_t height);
    // Frees the pixels and clears size and name.
    void FreePixels();
    // The pixels, or null while the image is empty.
    Pixel* GetPixels() const { return (m_nWidth > 0 && m_nHeight > 0) ? m_pPixels : nullptr; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    const CGString& GetName() const { return m_strName; }
    bool SetName(const char16_t* name) { return m_strName.Assign(name); }

protected:
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    Pixel* m_pPixels = nullptr;
    CGString m_strName;
};

extern template class CGImgBase<uint32_t>;
extern template class CGImgBase<uint8_t>;

// A 32-bit picture, each word 0xAARRGGBB.
class CGImg32 : public CGImgBase<uint32_t> {
public:
    // The image record: int32 width, int32 height, int32 pixels present, then
    // width x height little-endian words. Reading answers false for no pixels,
    // a size whose words are not all in the stream, or a block cut short, and
    // leaves the image empty then. Writing an empty image stores size and a
    // present word of 0, which no reader accepts.
    bool Serialize(CGRecord& r);
};

// An 8-bit coverage mask: 0 empty, 255 fully covered.
class CGImg8 : public CGImgBase<uint8_t> {
public:
    // The byte at column x, row y; null without pixels or outside the mask.
    uint8_t* GetPixelPtr(int32_t x, int32_t y) const;

    // Sets every byte of the rectangle (the whole mask when null), clipped to
    // the mask, to value; the clipped rectangle goes to out. False when the
    // mask is empty or nothing of the rectangle lies on it.
    bool FillRect(const CGImgRect* rect, uint8_t value, CGImgRect* out);

    // Adds source into this mask with its top-left pixel at (x, y), saturating
    // at 255, and writes the touched rectangle to out. Answers how much of the
    // source landed on pixels of less coverage: the sum of (s - d) over those
    // pixels divided by the sum of s over them; 0 when nothing overlaps or no
    // pixel had less coverage than the source.
    float Stamp(int32_t x, int32_t y, const CGImg8* source, CGImgRect* out);

    // The mean coverage, 0..1: the mean over rows of each row's mean byte / 255.
    float GetCoverage() const;
};

} // namespace QX20
