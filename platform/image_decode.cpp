#include "platform/image_decode.h"

#include <climits>

#include <stb_image.h>

namespace qxplat {

namespace {
bool FitsStb(size_t size) { return size > 0 && size <= static_cast<size_t>(INT_MAX); }
} // namespace

bool ReadImageInfo(const void* data, size_t size, int* width, int* height) {
    if (!data || !FitsStb(size))
        return false;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &comp))
        return false;
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

bool DecodeImage(const void* data, size_t size, DecodedImage* out) {
    if (!out)
        return false;
    *out = DecodedImage{};
    if (!data || !FitsStb(size))
        return false;
    int w = 0, h = 0, comp = 0;
    stbi_uc* rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &comp, 4);
    if (!rgba)
        return false;
    out->width = w;
    out->height = h;
    out->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        out->pixels[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
    stbi_image_free(rgba);
    return true;
}

} // namespace qxplat
