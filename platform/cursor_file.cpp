/*
 * Reads Windows cursor files (an ICO-style directory holding DIB or PNG images) and RIFF "ACON"
 * animated cursors into ARGB pictures and step tables, and writes both formats back. Reading goes
 * through ReadCursorFile, which sends RIFF data to ReadAniFile and anything else to ReadCurFile.
 * ReadAniFile walks the chunks with ForEachChunk and parses each embedded frame as a whole cursor
 * file through ReadCurFile. ReadCurFile picks the largest directory entry and decodes it as PNG or
 * DIB. All multi-byte fields are little-endian, and offsets and lengths from the data are compared
 * with the bytes remaining before they are used. Writing builds a single-entry 32-bit cursor per
 * frame and wraps the frames with header, rate and sequence chunks.
 */
#include "platform/cursor_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/image_decode.h"

namespace qxplat {

namespace {

// A directory entry stores each side in one byte, with 0 meaning 256.
constexpr int kMaxDibSide = 256;    // the ICO directory cannot name more
constexpr int kMaxPngSide = 1024;   // larger pictures are no cursors
// Bounds the step tables a file can make the reader allocate.
constexpr uint32_t kMaxSteps = 65536;
// The bit in the "anih" flags that marks frames stored as icon or cursor images; only such files
// are read.
constexpr uint32_t kAniIconFrames = 0x1;  // frames are icon / cursor images

// These readers assume the caller has checked that enough bytes remain.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

bool IsPng(const uint8_t* p, size_t size) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::memcmp(p, sig, 8) == 0;
}

// The size is read first, so oversized pictures are refused before any decoding. The hot spot is
// not set here.
bool ReadPngImage(const uint8_t* p, size_t size, CursorImage* out) {
    int w = 0, h = 0;
    if (!ReadImageInfo(p, size, &w, &h) || w <= 0 || h <= 0 || w > kMaxPngSide || h > kMaxPngSide)
        return false;
    DecodedImage image;
    if (!DecodeImage(p, size, &image))
        return false;
    out->width = image.width;
    out->height = image.height;
    out->pixels = std::move(image.pixels);
    return true;
}

// A device-independent bitmap of an icon directory: header, palette, colour
// rows and a 1-bit transparency mask, both bottom-up.
bool ReadDibImage(const uint8_t* p, size_t size, CursorImage* out) {
    // The header is at least the 40-byte bitmap info header; a larger headerSize is skipped over
    // to reach the palette.
    if (size < 40)
        return false;
    const uint32_t headerSize = U32(p);
    if (headerSize < 40 || headerSize > size)
        return false;
    const int32_t width = I32(p + 4);
    const int32_t doubleHeight = I32(p + 8);
    const uint16_t planes = U16(p + 12);
    const uint16_t bits = U16(p + 14);
    const uint32_t compression = U32(p + 16);
    const uint32_t colorsUsed = U32(p + 32);
    // The height counts the colour rows and the mask rows.
    if (width <= 0 || width > kMaxDibSide || doubleHeight <= 0 || doubleHeight % 2 != 0 ||
        doubleHeight / 2 > kMaxDibSide)
        return false;
    if (planes != 1 || compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    // A 32x32 cursor stores doubleHeight 64, so height is 32.
    const int height = doubleHeight / 2;
    size_t paletteCount = 0;
    // A colorsUsed of 0 means the full palette: at 4 bits that is 16 entries, or 64 bytes. A count
    // above 2^bits is refused.
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        if (colorsUsed > full)
            return false;
        paletteCount = colorsUsed ? colorsUsed : full;
    }
    size_t pos = headerSize;
    // Comparing with size - pos avoids overflow; pos cannot exceed size, because headerSize <=
    // size.
    if (paletteCount * 4 > size - pos)
        return false;
    const uint8_t* palette = p + pos;
    pos += paletteCount * 4;
    // Rows are padded to 4 bytes. Width 20 at 4 bits is 80 bits, giving (80 + 31) / 32 = 2 words,
    // or 8 bytes. The 1-bit mask row of the same width also needs 4 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    if (stride * static_cast<size_t>(height) > size - pos)
        return false;
    const uint8_t* colour = p + pos;
    pos += stride * static_cast<size_t>(height);
    // Some 32-bit images leave the mask out; their alpha is all there is.
    const bool hasMask = maskStride * static_cast<size_t>(height) <= size - pos;
    if (!hasMask && bits != 32)
        return false;
    const uint8_t* mask = hasMask ? p + pos : nullptr;

    out->width = width;
    out->height = height;
    out->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom-up, so output row 0 reads the last stored row.
        const uint8_t* src = colour + static_cast<size_t>(height - 1 - row) * stride;
        uint32_t* dst = out->pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bits == 32) {
                // Stored byte order is blue, green, red, alpha.
                const uint8_t* px = src + x * 4;
                argb = (uint32_t(px[3]) << 24) | (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
                anyAlpha = anyAlpha || px[3] != 0;
            } else if (bits == 24) {
                const uint8_t* px = src + x * 3;
                argb = (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
            } else {
                // The leftmost pixel sits in the high bits. At 4 bits with x = 3, perByte is 2, so
                // the byte is src[1] and the shift is 0, which gives the low nibble.
                const int perByte = 8 / bits;
                const uint8_t byte = src[x / perByte];
                const int shift = (perByte - 1 - x % perByte) * bits;
                const size_t index = (byte >> shift) & ((1u << bits) - 1);
                // An index can exceed a palette shortened by colorsUsed.
                if (index >= paletteCount)
                    return false;
                const uint8_t* c = palette + index * 4;
                argb = (uint32_t(c[2]) << 16) | (uint32_t(c[1]) << 8) | c[0];
            }
            dst[x] = argb;
        }
    }
    // The mask is used only when the pixels carry no alpha at all; any nonzero alpha in a 32-bit
    // image means the alpha is kept as stored. Without a mask, every pixel becomes opaque.
    if (!(bits == 32 && anyAlpha)) {
        // Transparency from the mask. A masked pixel with colour would invert
        // the screen, which colour cursors cannot do: it is drawn black instead.
        for (int row = 0; row < height; ++row) {
            const uint8_t* m = mask ? mask + static_cast<size_t>(height - 1 - row) * maskStride : nullptr;
            uint32_t* dst = out->pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
            for (int x = 0; x < width; ++x) {
                const bool masked = m && ((m[x / 8] >> (7 - x % 8)) & 1);
                const uint32_t rgb = dst[x] & 0x00FFFFFFu;
                dst[x] = masked ? (rgb ? 0xFF000000u : 0u) : (0xFF000000u | rgb);
            }
        }
    }
    return true;
}

bool ReadIconImage(const uint8_t* p, size_t size, CursorImage* out) {
    return IsPng(p, size) ? ReadPngImage(p, size, out) : ReadDibImage(p, size, out);
}

// data points into the caller's buffer and is only valid while that buffer is.
struct Chunk {
    uint32_t id = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Packs the four characters so that U32 of the same bytes in a file equals the result.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (uint32_t(uint8_t(d)) << 24);
}

// Walks the chunks of a RIFF list body; false on a chunk that overruns it.
template <typename Fn>
bool ForEachChunk(const uint8_t* p, size_t size, Fn&& fn) {
    size_t pos = 0;
    // Fewer than 8 trailing bytes end the walk without error. The padding step never moves pos
    // past size, so size - pos cannot wrap.
    while (size - pos >= 8) {
        Chunk c;
        c.id = U32(p + pos);
        const uint32_t length = U32(p + pos + 4);
        pos += 8;
        if (length > size - pos)
            return false;
        c.data = p + pos;
        c.size = length;
        if (!fn(c))
            return false;
        pos += length;
        if ((length & 1) && pos < size)
            ++pos;  // chunks are padded to even sizes
    }
    return true;
}

uint32_t JiffiesToMs(uint32_t jiffies) {
    // A step of 0 would spin: it lasts one jiffy (1/60 s).
    if (jiffies == 0)
        jiffies = 1;
    // Rounded to the nearest millisecond: 10 jiffies gives (10000 + 30) / 60 = 167.
    return static_cast<uint32_t>((static_cast<uint64_t>(jiffies) * 1000 + 30) / 60);
}

} // namespace

// Type 1 is an icon directory and type 2 a cursor directory. out is reset first, so a failure
// leaves an empty image.
bool ReadCurFile(const void* data, size_t size, CursorImage* out) {
    if (!out)
        return false;
    *out = CursorImage{};
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < 6)
        return false;
    const uint16_t reserved = U16(p);
    const uint16_t type = U16(p + 2);
    const uint16_t count = U16(p + 4);
    if (reserved != 0 || (type != 1 && type != 2) || count == 0)
        return false;
    // Each directory entry is 16 bytes, following the 6-byte header.
    if (static_cast<size_t>(count) * 16 > size - 6)
        return false;
    int best = -1;
    int bestArea = -1;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + i * 16;
        const int w = e[0] ? e[0] : 256;
        const int h = e[1] ? e[1] : 256;
        // The largest area wins, and on a tie the first entry is kept.
        if (w * h > bestArea) {
            bestArea = w * h;
            best = i;
        }
    }
    const uint8_t* e = p + 6 + best * 16;
    const uint32_t length = U32(e + 8);
    const uint32_t offset = U32(e + 12);
    // offset is checked first, so size - offset cannot wrap.
    if (offset > size || length > size - offset || length == 0)
        return false;
    CursorImage image;
    if (!ReadIconImage(p + offset, length, &image))
        return false;
    // Only cursor directories store a hot spot, at entry bytes 4 and 6; for icons the image keeps
    // its default.
    if (type == 2) {
        image.hotX = U16(e + 4);
        image.hotY = U16(e + 6);
    }
    // A hot spot outside the picture would make SDL refuse the cursor.
    if (image.hotX >= image.width) image.hotX = image.width - 1;
    if (image.hotY >= image.height) image.hotY = image.height - 1;
    *out = std::move(image);
    return true;
}

bool ReadAniFile(const void* data, size_t size, CursorAnimation* out) {
    if (!out)
        return false;
    *out = CursorAnimation{};
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < 12 || U32(p) != FourCC('R', 'I', 'F', 'F') || U32(p + 8) != FourCC('A', 'C', 'O', 'N'))
        return false;
    // Trust the RIFF length only as far as the bytes go.
    const size_t body = std::min<size_t>(U32(p + 4), size - 8);
    // The body includes the 4-byte "ACON" tag, which the chunk walk skips.
    if (body < 4)
        return false;

    bool haveHeader = false;
    uint32_t frameCount = 0, stepCount = 0, defaultRate = 0, flags = 0;
    Chunk rate, seq;
    CursorAnimation anim;
    // Chunks may come in any order, so rate and seq are only remembered here and read after the
    // walk; a later duplicate replaces an earlier one. The "anih" fields read are the frame count
    // (offset 4), step count (8), default rate (28) and flags (32). Frames from every "fram" list
    // are appended, and one bad frame fails the whole file.
    const bool walked = ForEachChunk(p + 12, body - 4, [&](const Chunk& c) {
        if (c.id == FourCC('a', 'n', 'i', 'h')) {
            if (c.size < 36)
                return false;
            frameCount = U32(c.data + 4);
            stepCount = U32(c.data + 8);
            defaultRate = U32(c.data + 28);
            flags = U32(c.data + 32);
            haveHeader = true;
        } else if (c.id == FourCC('r', 'a', 't', 'e')) {
            rate = c;
        } else if (c.id == FourCC('s', 'e', 'q', ' ')) {
            seq = c;
        } else if (c.id == FourCC('L', 'I', 'S', 'T') && c.size >= 4 && U32(c.data) == FourCC('f', 'r', 'a', 'm')) {
            return ForEachChunk(c.data + 4, c.size - 4, [&](const Chunk& f) {
                // Chunks other than "icon" inside the list are skipped.
                if (f.id != FourCC('i', 'c', 'o', 'n'))
                    return true;
                CursorImage image;
                if (!ReadCurFile(f.data, f.size, &image))
                    return false;
                anim.frames.push_back(std::move(image));
                return true;
            });
        }
        return true;
    });
    if (!walked || !haveHeader || !(flags & kAniIconFrames) || anim.frames.empty())
        return false;
    // A frame count of 0 keeps every frame found.
    if (frameCount != 0 && frameCount < anim.frames.size())
        anim.frames.resize(frameCount);  // frames beyond the header's count are not shown
    // Without a step count, each frame is one step, in order.
    if (stepCount == 0)
        stepCount = static_cast<uint32_t>(anim.frames.size());
    if (stepCount > kMaxSteps)
        return false;
    // A table shorter than the step count is ignored entirely. With 4 steps and a 12-byte rate
    // chunk, 12 / 4 = 3 < 4, so every step uses the default rate.
    const bool hasSeq = seq.data && seq.size / 4 >= stepCount;
    const bool hasRate = rate.data && rate.size / 4 >= stepCount;
    for (uint32_t i = 0; i < stepCount; ++i) {
        const uint32_t frame = hasSeq ? U32(seq.data + i * 4) : i;
        // This is checked after trimming, so a sequence cannot name a frame that was dropped.
        if (frame >= anim.frames.size())
            return false;
        anim.stepFrames.push_back(frame);
        anim.stepMilliseconds.push_back(JiffiesToMs(hasRate ? U32(rate.data + i * 4) : defaultRate));
    }
    *out = std::move(anim);
    return true;
}

// Anything that does not start with "RIFF" is tried as a still cursor, giving one frame and one
// step of 0 ms.
bool ReadCursorFile(const void* data, size_t size, CursorAnimation* out) {
    if (!out)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    if (p && size >= 4 && U32(p) == FourCC('R', 'I', 'F', 'F'))
        return ReadAniFile(data, size, out);
    *out = CursorAnimation{};
    CursorImage image;
    if (!ReadCurFile(data, size, &image))
        return false;
    out->frames.push_back(std::move(image));
    out->stepFrames.push_back(0);
    out->stepMilliseconds.push_back(0);
    return true;
}

namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An odd body gets a zero pad byte that its length does not count, matching how ForEachChunk skips
// padding.
void PutChunk(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& body) {
    PutU32(out, id);
    PutU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
}

// These limits let each side fit the directory byte and keep the hot spot inside the picture, as
// the reader expects.
bool IsWritable(const CursorImage& image) {
    return image.width > 0 && image.height > 0 && image.width <= kMaxDibSide && image.height <= kMaxDibSide &&
           image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) &&
           image.hotX >= 0 && image.hotY >= 0 && image.hotX < image.width && image.hotY < image.height;
}

uint32_t MsToJiffies(uint32_t ms) {
    // Rounded to the nearest jiffy, with at least 1: 100 ms gives (6000 + 500) / 1000 = 6, and 5
    // ms gives 0, which becomes 1.
    const uint64_t j = (static_cast<uint64_t>(ms) * 60 + 500) / 1000;
    return j == 0 ? 1u : static_cast<uint32_t>(std::min<uint64_t>(j, UINT32_MAX));
}

} // namespace

// The output is a 6-byte header and one 16-byte entry, so the bitmap starts at offset 22. For
// 32x32 the bitmap takes 40 + 4096 + 4 * 32 = 4264 bytes.
bool WriteCurFile(const CursorImage& image, std::vector<uint8_t>* out) {
    if (!out)
        return false;
    out->clear();
    if (!IsWritable(image))
        return false;
    const uint32_t w = static_cast<uint32_t>(image.width), h = static_cast<uint32_t>(image.height);
    const uint32_t maskStride = ((w + 31) / 32) * 4;
    const uint32_t dibBytes = 40 + w * h * 4 + maskStride * h;
    std::vector<uint8_t>& b = *out;
    // Directory of one cursor image.
    PutU16(b, 0);
    PutU16(b, 2);
    PutU16(b, 1);
    // A side of 256 is stored as 0, the directory's form.
    b.push_back(static_cast<uint8_t>(w == 256 ? 0 : w));
    b.push_back(static_cast<uint8_t>(h == 256 ? 0 : h));
    // The colour count and reserved bytes are 0.
    b.push_back(0);
    b.push_back(0);
    PutU16(b, static_cast<uint32_t>(image.hotX));
    PutU16(b, static_cast<uint32_t>(image.hotY));
    PutU32(b, dibBytes);
    PutU32(b, 22);
    // The bitmap: header, colour rows and mask rows, both bottom-up.
    PutU32(b, 40);
    PutU32(b, w);
    PutU32(b, h * 2);
    PutU16(b, 1);
    PutU16(b, 32);
    PutU32(b, 0);
    PutU32(b, w * h * 4 + maskStride * h);
    for (int i = 0; i < 4; ++i)
        PutU32(b, 0);
    // The post-decrement loop runs rows h-1 down to 0, which writes them bottom-up.
    for (uint32_t row = h; row-- > 0;)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t argb = image.pixels[static_cast<size_t>(row) * w + x];
            PutU32(b, argb);  // blue, green, red, alpha in file order
        }
    // Mask bits are set where alpha is 0, so readers that use the mask see those pixels as
    // transparent.
    for (uint32_t row = h; row-- > 0;) {
        std::vector<uint8_t> mask(maskStride, 0);
        for (uint32_t x = 0; x < w; ++x)
            if ((image.pixels[static_cast<size_t>(row) * w + x] >> 24) == 0)
                mask[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        b.insert(b.end(), mask.begin(), mask.end());
    }
    return true;
}

// out stays empty on any failure, because bytes are only appended to it at the very end. Each
// frame is written as a complete cursor file inside an "icon" chunk, the form ReadAniFile parses.
bool WriteAniFile(const CursorAnimation& anim, std::vector<uint8_t>* out) {
    if (!out)
        return false;
    out->clear();
    const size_t steps = anim.stepFrames.size();
    if (anim.frames.empty() || steps == 0 || steps != anim.stepMilliseconds.size() || steps > kMaxSteps)
        return false;
    std::vector<uint8_t> frames;
    PutU32(frames, FourCC('f', 'r', 'a', 'm'));
    for (const CursorImage& image : anim.frames) {
        std::vector<uint8_t> cur;
        if (!WriteCurFile(image, &cur))
            return false;
        PutChunk(frames, FourCC('i', 'c', 'o', 'n'), cur);
    }
    std::vector<uint8_t> header, rate, seq;
    // The header is nine 4-byte fields, 36 bytes, and its first field is its own size.
    PutU32(header, 36);
    PutU32(header, static_cast<uint32_t>(anim.frames.size()));
    PutU32(header, static_cast<uint32_t>(steps));
    for (int i = 0; i < 4; ++i)
        PutU32(header, 0);  // size, bits and planes come from the images
    // The default rate is taken from the first step; each step's own rate goes in the "rate"
    // chunk.
    PutU32(header, MsToJiffies(anim.stepMilliseconds[0]));
    PutU32(header, kAniIconFrames | 0x2);  // icon frames, with a sequence
    for (size_t i = 0; i < steps; ++i) {
        // Every step must name an existing frame, or nothing is written.
        if (anim.stepFrames[i] >= anim.frames.size())
            return false;
        PutU32(rate, MsToJiffies(anim.stepMilliseconds[i]));
        PutU32(seq, anim.stepFrames[i]);
    }
    std::vector<uint8_t> body;
    PutU32(body, FourCC('A', 'C', 'O', 'N'));
    PutChunk(body, FourCC('a', 'n', 'i', 'h'), header);
    PutChunk(body, FourCC('r', 'a', 't', 'e'), rate);
    PutChunk(body, FourCC('s', 'e', 'q', ' '), seq);
    PutChunk(body, FourCC('L', 'I', 'S', 'T'), frames);
    // The RIFF length counts the "ACON" tag and every chunk, but not the 8-byte RIFF header
    // itself.
    PutU32(*out, FourCC('R', 'I', 'F', 'F'));
    PutU32(*out, static_cast<uint32_t>(body.size()));
    out->insert(out->end(), body.begin(), body.end());
    return true;
}

} // namespace qxplat
