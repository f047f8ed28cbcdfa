#pragma once
// Picture decoding shared by the graphics device and the cursor loader.
// The format is found from the bytes (PNG, JPEG, BMP, TGA), never from a name:
// data files may carry fallback extensions that say nothing of their content.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace qxplat {

struct DecodedImage {
    int width = 0;
    int height = 0;
    // Top row first, one 32-bit word per pixel as 0xAARRGGBB.
    std::vector<uint32_t> pixels;
};

// Reads only the picture's size; false when the bytes are no picture we read.
bool ReadImageInfo(const void* data, size_t size, int* width, int* height);

// Decodes to 32-bit ARGB; pictures without alpha come out opaque.
// false (and an empty image) on any error.
bool DecodeImage(const void* data, size_t size, DecodedImage* out);

// Where decoded rows go: row y starts `pitch` bytes after row y - 1 and takes
// width ARGB words.
struct ImageRows {
    uint32_t* first = nullptr;
    size_t pitch = 0;
};

// Decodes like DecodeImage, straight into rows the caller gives once the size
// is known: `rows` is asked only after the picture decoded, so nothing is sized
// from one that fails. Null rows, or a pitch shorter than a row, stop it. false
// on any error; the rows are written only on success.
bool DecodeImageTo(const void* data, size_t size, const std::function<ImageRows(int width, int height)>& rows);

} // namespace qxplat
