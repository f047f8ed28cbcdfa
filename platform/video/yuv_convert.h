#pragma once
// Turning decoded Y'CbCr planes into BGR or BGRA pixels (limited-range BT.601).
// Every kernel gives the same bytes: the vector ones only do the scalar
// kernel's 16-bit fixed-point sums several pixels at a time.
// Private to platform/video.

#include <cstdint>

namespace qxplat {

struct YuvPlanes {
    const uint8_t* data[3] = {nullptr, nullptr, nullptr};  // Y, Cb, Cr
    int stride[3] = {0, 0, 0};                             // bytes per row
    int picX = 0, picY = 0;  // the picture's top left in luma samples
    int width = 0, height = 0;
    int shiftX = 1, shiftY = 1;  // chroma subsampling: 1 halves, 0 keeps whole
};

enum class YuvKernel { Scalar, Avx2, Avx512 };

// Whether this CPU runs the kernel.
bool YuvKernelSupported(YuvKernel kernel);
// The fastest kernel this CPU runs.
YuvKernel BestYuvKernel();
// Whether the vector kernels take this layout: they pair pixels on chroma
// samples, so chroma must be halved across and the picture start on an even
// column. Other layouts are rare and go the scalar way.
bool YuvVectorLayout(const YuvPlanes& planes);

// Writes the picture to dst (stridePixels per row; 3 bytes blue, green, red,
// or 4 with an opaque alpha byte). An unsupported kernel falls back to Scalar.
void ConvertYuv(const YuvPlanes& planes, uint8_t* dst, int stridePixels, int bytesPerPixel, YuvKernel kernel);

} // namespace qxplat
