#pragma once
// Readers of Windows cursor files: still cursors (".cur", and ".ico" read as
// a cursor) and animated cursors (".ani", RIFF "ACON"). Every count, size and
// offset is checked against the bytes present; a file we cannot read gives
// false and an empty result.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qxplat {

struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    // Top row first, 0xAARRGGBB.
    std::vector<uint32_t> pixels;
};

struct CursorAnimation {
    std::vector<CursorImage> frames;
    // One entry per step: the frame shown and for how long.
    std::vector<uint32_t> stepFrames;
    std::vector<uint32_t> stepMilliseconds;
};

// Of the images a file holds, the largest is taken (the first of equal size).
bool ReadCurFile(const void* data, size_t size, CursorImage* out);
bool ReadAniFile(const void* data, size_t size, CursorAnimation* out);
// Either kind, told apart by the bytes; a still cursor is one step of 0 ms.
bool ReadCursorFile(const void* data, size_t size, CursorAnimation* out);

// Writers of the same files. A still cursor holds one 32-bit image with its
// hot spot (a transparency mask from the alpha); an animated cursor holds every
// frame as such a cursor and its steps, each with its frame and time (in
// jiffies of 1/60 s, at least one). False and empty output for an image
// without pixels, a side over 256 pixels, a hot spot outside, or steps that
// name no frame or do not pair with their times.
bool WriteCurFile(const CursorImage& image, std::vector<uint8_t>* out);
bool WriteAniFile(const CursorAnimation& anim, std::vector<uint8_t>* out);

} // namespace qxplat
