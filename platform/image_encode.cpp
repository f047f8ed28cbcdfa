/*
 * Encodes 32-bit ARGB words or grey bytes as PNG or JPEG with stb_image_write, collecting stb's
 * output in a byte vector through a write callback. Each public entry first clears the output and
 * checks the size against stb's int arithmetic. It then repacks the words into the R, G, B (and A)
 * bytes stb expects and hands them over. Finish counts the call a success only when stb reported
 * success and some bytes were written.
 */
#include "platform/image_encode.h"

#include <algorithm>
#include <climits>

#include <stb_image_write.h>

namespace qxplat {

namespace {

// stb sizes its rows, filter buffers and deflate output in int, so the raw
// rows (with a filter byte each) must stay well inside it.
bool SizeFits(const void* pixels, int width, int height, int channels)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    // One filter byte is added to each row. Example: width 1000, 4 channels, height 1000 gives
    // (4000 + 1) * 1000 = 4,001,000 bytes, far below INT_MAX / 2.
    const uint64_t rows = (static_cast<uint64_t>(width) * static_cast<uint64_t>(channels) + 1) * static_cast<uint64_t>(height);
    return rows <= static_cast<uint64_t>(INT_MAX / 2);
}

// stb's write callback. The context is the output vector, so each chunk stb emits is appended in
// the order it was written.
void Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The words as R, G, B (and A) bytes in the order stb takes them.
std::vector<uint8_t> ToBytes(const uint32_t* pixels, int width, int height, int channels)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> bytes(count * static_cast<size_t>(channels));
    uint8_t* p = bytes.data();
    for (size_t i = 0; i < count; ++i) {
        // Example: 0x80FF4020 gives the bytes FF 40 20, then 80 when the alpha channel is kept.
        const uint32_t w = pixels[i];
        *p++ = static_cast<uint8_t>(w >> 16);
        *p++ = static_cast<uint8_t>(w >> 8);
        *p++ = static_cast<uint8_t>(w);
        if (channels == 4)
            *p++ = static_cast<uint8_t>(w >> 24);
    }
    return bytes;
}

// stb returns 0 on failure. Bytes appended before the failure are dropped so the caller gets empty
// output, and an encode that wrote nothing also counts as failure.
bool Finish(int written, std::vector<uint8_t>* out)
{
    if (!written)
        out->clear();
    return written != 0 && !out->empty();
}

bool EncodePngBytes(const uint8_t* bytes, int width, int height, int channels, std::vector<uint8_t>* out)
{
    // The row stride is width * channels because ToBytes packs rows with no padding. SizeFits has
    // already bounded the product, so it cannot overflow int.
    return Finish(stbi_write_png_to_func(Append, out, width, height, channels, bytes, width * channels), out);
}

} // namespace

bool EncodePng(const uint32_t* pixels, int width, int height, bool keepAlpha, std::vector<uint8_t>* out)
{
    if (!out)
        return false;
    // Cleared before any check, so every early false leaves the bytes empty.
    out->clear();
    const int channels = keepAlpha ? 4 : 3;
    if (!SizeFits(pixels, width, height, channels))
        return false;
    const std::vector<uint8_t> bytes = ToBytes(pixels, width, height, channels);
    return EncodePngBytes(bytes.data(), width, height, channels, out);
}

bool EncodeGreyPng(const uint8_t* values, int width, int height, std::vector<uint8_t>* out)
{
    if (!out)
        return false;
    out->clear();
    // Grey bytes are already in stb's one-channel layout and go to it without repacking.
    return SizeFits(values, width, height, 1) && EncodePngBytes(values, width, height, 1, out);
}

bool EncodeJpeg(const uint32_t* pixels, int width, int height, int quality, std::vector<uint8_t>* out)
{
    if (!out)
        return false;
    out->clear();
    // The frame header stores each side in 16 bits.
    if (!SizeFits(pixels, width, height, 3) || width > 0xFFFF || height > 0xFFFF)
        return false;
    const std::vector<uint8_t> bytes = ToBytes(pixels, width, height, 3);
    // Example: quality 0 becomes 1 and quality 150 becomes 100.
    return Finish(stbi_write_jpg_to_func(Append, out, width, height, 3, bytes.data(), std::clamp(quality, 1, 100)), out);
}

} // namespace qxplat
