#include "platform/image_decode.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <stb_image.h>

namespace qxplat {

namespace {

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

// The formats we promise. stb reads more (GIF, PSD, PNM, Radiance, PIC), and
// some of its other readers trust their headers too far (16-bit PNM reads
// past its buffer, Radiance sizes its buffer at 4 bytes a pixel but writes 16),
// so the bytes are checked against ours before stb sees them.
enum class Format { None, Png, Jpeg, Bmp, Tga };

// TGA has no signature: its header must describe a picture stb would read,
// a colour-mapped one with a map, a true-colour or grey one without.
bool PlausibleTga(const uint8_t* p, size_t size) {
    if (size < 18)
        return false;
    const uint32_t mapType = p[1], type = p[2], mapBits = p[7], bits = p[16];
    const bool mapped = type == 1 || type == 9;
    const bool unmapped = type == 2 || type == 3 || type == 10 || type == 11;
    if (mapped ? mapType != 1 : (!unmapped || mapType != 0))
        return false;
    if (mapType == 1 && mapBits != 8 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return false;
    if (mapped ? (bits != 8 && bits != 16) : (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32))
        return false;
    return Le16(p + 12) > 0 && Le16(p + 14) > 0;
}

Format FormatOf(const uint8_t* p, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(p, kPng, 8) == 0)
        return Format::Png;
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return Format::Jpeg;
    if (size >= 18 && p[0] == 'B' && p[1] == 'M') {
        const uint32_t header = Le32(p + 14);
        const bool known = header == 12 || header == 40 || header == 52 || header == 56 || header == 108 || header == 124;
        return known && size >= 14 + uint64_t{header} ? Format::Bmp : Format::None;
    }
    return PlausibleTga(p, size) ? Format::Tga : Format::None;
}

bool FitsStb(size_t size) { return size > 0 && size <= static_cast<size_t>(INT_MAX); }

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// stb grows its buffer to a PNG chunk's stated length before it finds the
// bytes missing, so one damaged length in a small file costs gigabytes. Every
// chunk up to the end marker must fit in the data; other formats pass.
bool PngChunksFit(const uint8_t* p, size_t size) {
    if (FormatOf(p, size) != Format::Png)
        return true;
    size_t pos = 8;
    while (size - pos >= 8) {
        const uint32_t length = Be32(p + pos);
        const bool end = std::memcmp(p + pos + 4, "IEND", 4) == 0;
        pos += 8;
        if (length > size - pos || size - pos - length < 4)
            return false;  // the data and its CRC are not all there
        pos += length + 4;
        if (end)
            return true;
    }
    return false;
}


// stb fills pixels missing from a BMP or TGA with zeros and reports success,
// so a cut file or a damaged size reads as a picture, possibly of hundreds of
// megabytes; stb also reserves a PNG's whole pixel size before inflating.
// Uncompressed pixel rows must be present in the data; any other format may
// not promise more pixels than its best compression could hold (deflate
// stops near 1032:1, 8 one-bit pixels a byte).
bool PixelDataFits(const uint8_t* p, size_t size, int w, int h) {
    const uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    const Format format = FormatOf(p, size);
    // Run-length BMPs (compression 1 and 2) hold fewer bytes than their rows: the general bound below.
    const bool bmp = format == Format::Bmp;
    const bool rleBmp = bmp && Le32(p + 14) >= 40 && size >= 34 && (Le32(p + 30) == 1 || Le32(p + 30) == 2);
    if (bmp && !rleBmp) {
        const uint32_t headerSize = Le32(p + 14);
        const uint32_t bits = headerSize == 12 ? Le16(p + 24) : Le16(p + 28);
        const uint64_t stride = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
        // Rows start at the stated offset, and never inside the headers.
        const uint64_t start = std::max<uint64_t>(Le32(p + 10), 14u + uint64_t{headerSize});
        return start <= size && stride * static_cast<uint64_t>(h) <= size - start;
    }
    if (format == Format::Tga) {
        const uint32_t type = p[2];
        const uint64_t bytesPerPixel = (p[16] + 7u) / 8u;
        const uint64_t header = 18u + p[0] + (p[1] ? Le16(p + 5) * ((p[7] + 7u) / 8u) : 0u);
        if (header > size)
            return false;
        if (type == 1 || type == 2 || type == 3)
            return pixels * bytesPerPixel <= size - header;
        if (type == 9 || type == 10 || type == 11)
            return pixels <= 128u * (size - header);  // a run packet is at most 128 pixels
    }
    return pixels <= 16384u * static_cast<uint64_t>(size);
}

} // namespace

bool ReadImageInfo(const void* data, size_t size, int* width, int* height) {
    if (!data || !FitsStb(size) || FormatOf(static_cast<const uint8_t*>(data), size) == Format::None)
        return false;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &comp))
        return false;
    // stb accepts some damaged headers that name no pixels (a BMP of height 0):
    // that is no picture.
    if (w <= 0 || h <= 0)
        return false;
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

namespace {

// The checked picture as stb's RGBA bytes (free with stbi_image_free); null on any error.
stbi_uc* DecodeRgba(const void* data, size_t size, int* width, int* height) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    int w = 0, h = 0, comp = 0;
    if (!data || !FitsStb(size) || !PngChunksFit(bytes, size) || !ReadImageInfo(data, size, &w, &h))
        return nullptr;
    if (!PixelDataFits(bytes, size, w, h))
        return nullptr;
    stbi_uc* rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &comp, 4);
    if (!rgba)
        return nullptr;
    // As above: a picture of no pixels is a damaged one, not a success.
    if (w <= 0 || h <= 0) {
        stbi_image_free(rgba);
        return nullptr;
    }
    // An uncompressed BMP of 32 bits a pixel keeps its fourth byte reserved
    // (only a bitfields mask makes it alpha): such a picture is opaque, as
    // D3DX reads it (X8R8G8B8), whatever that byte holds.
    // (FormatOf has checked that the whole header is there.)
    if (FormatOf(bytes, size) == Format::Bmp) {
        const uint32_t headerSize = Le32(bytes + 14);
        const uint32_t bits = headerSize == 12 ? Le16(bytes + 24) : Le16(bytes + 28);
        const uint32_t compression = headerSize == 12 ? 0 : Le32(bytes + 30);
        if (bits == 32 && compression == 0)
            for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i)
                rgba[i * 4 + 3] = 255;
    }
    *width = w;
    *height = h;
    return rgba;
}

// RGBA bytes to ARGB words: red and blue trade places in the little-endian word.
// Written bytewise, so a caller's pitch need not keep rows word-aligned.
void RgbaToArgb(const stbi_uc* rgba, size_t count, void* out) {
    auto* o = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, rgba + i * 4, 4);
        v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        std::memcpy(o + i * 4, &v, 4);
    }
}

} // namespace

bool DecodeImage(const void* data, size_t size, DecodedImage* out) {
    if (!out)
        return false;
    *out = DecodedImage{};
    // The picture's own rows, tightly packed.
    const bool ok = DecodeImageTo(data, size, [out](int w, int h) {
        out->width = w;
        out->height = h;
        out->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        return ImageRows{out->pixels.data(), static_cast<size_t>(w) * 4};
    });
    if (!ok)
        *out = DecodedImage{};
    return ok;
}

bool DecodeImageTo(const void* data, size_t size, const std::function<ImageRows(int width, int height)>& rows) {
    if (!rows)
        return false;
    int w = 0, h = 0;
    stbi_uc* rgba = DecodeRgba(data, size, &w, &h);
    if (!rgba)
        return false;
    const size_t rowWords = static_cast<size_t>(w);
    const ImageRows target = rows(w, h);
    const bool ok = target.first && target.pitch >= rowWords * 4;
    if (ok) {
        auto* row = reinterpret_cast<uint8_t*>(target.first);
        for (int y = 0; y < h; ++y, row += target.pitch)
            RgbaToArgb(rgba + static_cast<size_t>(y) * rowWords * 4, rowWords, row);
    }
    stbi_image_free(rgba);
    return ok;
}

} // namespace qxplat
