#pragma once
// Picture encoding for the sample-data builder and the tests: 32-bit ARGB
// words (or grey bytes) to PNG or JPEG bytes that the decoder reads back.

#include <cstdint>
#include <vector>

namespace qxplat {

// PNG of width x height words 0xAARRGGBB, top row first: RGBA when keepAlpha,
// else RGB (decodes opaque). False and empty bytes for no pixels, a size that
// is not positive or too large for the encoder, or a failed encode.
bool EncodePng(const uint32_t* pixels, int width, int height, bool keepAlpha, std::vector<uint8_t>* out);

// PNG of one grey byte per pixel, top row first (decodes to R = G = B = the
// byte, opaque): the form of separate alpha pictures and masks.
bool EncodeGreyPng(const uint8_t* values, int width, int height, std::vector<uint8_t>* out);

// Baseline JPEG of the words' colour (alpha is dropped; JPEG has none);
// quality 1..100, clamped. Lossy: a decoded pixel is near, not equal.
bool EncodeJpeg(const uint32_t* pixels, int width, int height, int quality, std::vector<uint8_t>* out);

} // namespace qxplat
