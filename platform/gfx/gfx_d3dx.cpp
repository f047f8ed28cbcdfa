/*
 * Implements D3DX helpers over GfxDevice textures and surfaces: creating textures, decoding image
 * files into them, copying from surfaces or memory, filling by callback and saving BMP files.
 * Pixels pass through an intermediate picture of 32-bit ARGB words. A source is read or decoded
 * into one, colour-keyed, then resampled by point, 2 x 2 box or bilinear rules, and StorePicture
 * converts it into the destination format. Texture sides are rounded up to powers of two unless
 * D3DX_DEFAULT_NONPOW2 is asked. A decoded picture that lands unscaled in an A8R8G8B8 or X8R8G8B8
 * level 0 is decoded straight into the locked level, and only the lower levels are resampled.
 */
#include "platform/gfx/gfx_d3dx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_api.h"
#include "platform/image_decode.h"
#include "platform/text_convert.h"

namespace qxplat {

namespace {

// Example: 300 gives 512, and 0 or 1 gives 1. Doubling stops at the first power of two not below
// kGfxMaxSide, however large v is.
UINT NextPow2(UINT v) {
    UINT p = 1;
    while (p < v && p < kGfxMaxSide) p <<= 1;
    return p;
}

// ARGB words, row-major, pitch = width: a picture's own or a 32-bit level's.
struct ArgbView {
    const uint32_t* px = nullptr;
    UINT w = 0, h = 0;
};

// A picture in ARGB words, row-major, pitch = width. Whoever sizes one writes every word.
struct ArgbPicture {
    UINT w = 0, h = 0;
    GfxPixelVector<uint32_t> px;
    // The view borrows px, so it holds only while the picture lives and is not resized.
    ArgbView View() const { return ArgbView{px.data(), w, h}; }
};

DWORD FilterKind(DWORD filter) {
    // The mask keeps only the low byte, dropping flag bits; D3DX_DEFAULT and a low byte of zero
    // both select the triangle filter.
    if (filter == D3DX_DEFAULT) return D3DX_FILTER_TRIANGLE;
    DWORD k = filter & 0xFF;
    return k == 0 ? D3DX_FILTER_TRIANGLE : k;
}

// Resamples src into a w x h picture by the filter's rule.
ArgbPicture Resample(const ArgbView& src, UINT w, UINT h, DWORD filter) {
    ArgbPicture out;
    out.w = w;
    out.h = h;
    out.px.resize(static_cast<size_t>(w) * h);
    DWORD kind = FilterKind(filter);
    // An unscaled copy also covers any filter when the sizes already match, so equal sizes are
    // never resampled.
    if (kind == D3DX_FILTER_NONE || (src.w == w && src.h == h)) {
        // Unscaled at the top left; outside the source is transparent black.
        UINT cw = std::min(w, src.w), ch = std::min(h, src.h);
        for (UINT y = 0; y < ch; ++y) {
            uint32_t* row = out.px.data() + static_cast<size_t>(y) * w;
            std::copy_n(src.px + static_cast<size_t>(y) * src.w, cw, row);
            std::fill(row + cw, row + w, 0u);
        }
        // Rows below the copied height are cleared too.
        std::fill(out.px.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(ch) * w), out.px.end(), 0u);
        return out;
    }
    for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
            // Pixel centres are mapped onto source centres: halving 4 wide to 2, x = 0 gives sx =
            // 0.5, halfway between source pixels 0 and 1.
            double sx = (x + 0.5) * src.w / w - 0.5, sy = (y + 0.5) * src.h / h - 0.5;
            uint32_t c;
            if (kind == D3DX_FILTER_POINT) {
                // Rounds to the nearest source pixel and clamps to the source edges.
                UINT ix = std::min<UINT>(static_cast<UINT>(std::max(0.0, std::floor(sx + 0.5))), src.w - 1);
                UINT iy = std::min<UINT>(static_cast<UINT>(std::max(0.0, std::floor(sy + 0.5))), src.h - 1);
                c = src.px[static_cast<size_t>(iy) * src.w + ix];
            } else if (w * 2 == src.w && h * 2 == src.h) {
                // Halving: the exact 2 x 2 box.
                const uint32_t* r0 = src.px + static_cast<size_t>(2 * y) * src.w + 2 * x;
                const uint32_t* r1 = r0 + src.w;
                c = 0;
                for (int sh = 0; sh < 32; sh += 8) {
                    uint32_t s = ((r0[0] >> sh) & 0xFF) + ((r0[1] >> sh) & 0xFF) + ((r1[0] >> sh) & 0xFF) +
                                 ((r1[1] >> sh) & 0xFF);
                    // Adding 2 before dividing rounds to nearest: channel values 1, 2, 2 and 2 sum
                    // to 7, and (7 + 2) / 4 = 2.
                    c |= ((s + 2) / 4) << sh;
                }
            } else {
                double fx = sx - std::floor(sx), fy = sy - std::floor(sy);
                int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
                auto at = [&](int xx, int yy) {
                    // Neighbours beyond the edge repeat the edge pixel.
                    xx = std::clamp(xx, 0, static_cast<int>(src.w) - 1);
                    yy = std::clamp(yy, 0, static_cast<int>(src.h) - 1);
                    return src.px[static_cast<size_t>(yy) * src.w + xx];
                };
                uint32_t c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
                c = 0;
                for (int sh = 0; sh < 32; sh += 8) {
                    double v = ((c00 >> sh) & 0xFF) * (1 - fx) * (1 - fy) + ((c10 >> sh) & 0xFF) * fx * (1 - fy) +
                               ((c01 >> sh) & 0xFF) * (1 - fx) * fy + ((c11 >> sh) & 0xFF) * fx * fy;
                    // Each of the four 8-bit channels is weighted, rounded and clamped to 0..255
                    // on its own.
                    c |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << sh;
                }
            }
            out.px[static_cast<size_t>(y) * w + x] = c;
        }
    }
    return out;
}

bool ValidRect(const RECT& r, UINT w, UINT h) {
    // Requires a non-empty rectangle lying wholly within w x h.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= static_cast<LONG>(w) &&
           r.bottom <= static_cast<LONG>(h);
}

// Writes a picture into a rectangle of a surface, converting to its format.
HRESULT StorePicture(GfxSurface* dst, const RECT* dstRect, const ArgbView& pic, DWORD filter) {
    GfxImage& img = dst->Image();
    // A null rectangle means the whole surface.
    RECT r = dstRect ? *dstRect : RECT{0, 0, static_cast<LONG>(img.width), static_cast<LONG>(img.height)};
    if (!ValidRect(r, img.width, img.height)) return D3DERR_INVALIDCALL;
    UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    // A picture of the rectangle's size is stored as it is, whatever the filter.
    ArgbPicture fitted;
    ArgbView src = pic;
    // Resampled only when the picture's size differs from the rectangle's.
    if (pic.w != w || pic.h != h) {
        fitted = Resample(pic, w, h, filter);
        src = fitted.View();
    }
    int bpp = GfxFormatBytes(img.format);
    for (UINT y = 0; y < h; ++y) {
        // Each row starts at row r.top + y and column r.left of the destination's own pitch and
        // pixel size.
        uint8_t* row = img.bits.data() + static_cast<size_t>(r.top + y) * img.pitch + static_cast<size_t>(r.left) * bpp;
        const uint32_t* in = src.px + static_cast<size_t>(y) * w;
        if (img.format == D3DFMT_A8R8G8B8)
            std::memcpy(row, in, static_cast<size_t>(w) * 4);  // the words are the format's bytes
        else
            for (UINT x = 0; x < w; ++x) GfxFromArgb(img.format, in[x], row + x * bpp);
    }
    dst->Touched(r);
    return D3D_OK;
}

void ApplyColorKey(ArgbPicture& pic, uint32_t key) {
    // A key of zero disables keying; only pixels exactly equal to the key, alpha included, become
    // transparent black.
    if (key == 0) return;
    for (uint32_t& c : pic.px)
        if (c == key) c = 0;
}

// A texture side for a picture side: the asked size or the picture's, rounded
// up to a power of two unless D3DX_DEFAULT_NONPOW2 asks for the picture's own.
UINT TextureSide(UINT asked, UINT picture) {
    // Example: asked D3DX_DEFAULT or 0 with a 300-wide picture gives 512, and asked 100 gives 128.
    if (asked == D3DX_DEFAULT_NONPOW2) return picture;
    return NextPow2(asked == D3DX_DEFAULT || asked == 0 ? picture : asked);
}

// Level 0 was locked whole and holds the decoded picture's rows at the top
// left: the colour key, then transparent black beside and below the picture,
// as storing the unscaled picture leaves them; the unlock makes it whole.
void FinishTopLevel(GfxTexture* tex, const D3DLOCKED_RECT& top, UINT pw, UINT ph, uint32_t colorKey) {
    const GfxImage& level = tex->Level(0);
    auto* base = static_cast<uint8_t*>(top.pBits);
    for (UINT y = 0; y < level.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * top.Pitch);
        // Rows below the picture keep nothing and are cleared whole.
        const UINT kept = y < ph ? pw : 0;
        if (colorKey != 0)
            for (UINT x = 0; x < kept; ++x)
                if (row[x] == colorKey) row[x] = 0;
        std::fill(row + kept, row + level.width, 0u);
    }
    // Level 0 is left unlocked, so the caller can read it back as the picture for the lower
    // levels.
    tex->UnlockRect(0);
}

// Checked by leading signature bytes; anything unrecognised is reported as TGA.
DWORD FileFormatOf(const void* data, UINT size) {
    const uint8_t* b = static_cast<const uint8_t*>(data);
    if (size >= 2 && b[0] == 'B' && b[1] == 'M') return D3DXIFF_BMP;
    if (size >= 2 && b[0] == 0xFF && b[1] == 0xD8) return D3DXIFF_JPG;
    if (size >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return D3DXIFF_PNG;
    return D3DXIFF_TGA;
}

// Writes the lowest byte first, as BMP headers require.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

HRESULT D3DXCreateTexture(GfxDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, GfxTexture** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Missing sizes become 256, and every side is rounded up by NextPow2, so 300 becomes 512.
    if (width == D3DX_DEFAULT || width == 0) width = 256;
    if (height == D3DX_DEFAULT || height == 0) height = 256;
    // An unknown format and R8G8B8 both become A8R8G8B8.
    if (format == D3DFMT_UNKNOWN || format == D3DFMT_R8G8B8) format = D3DFMT_A8R8G8B8;
    if (levels == D3DX_DEFAULT) levels = 0;
    return device->CreateTexture(NextPow2(width), NextPow2(height), levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    if (!data || size == 0 || !info) return D3DERR_INVALIDCALL;
    int w = 0, h = 0;
    // Only the dimensions come from the file; the format is always reported as A8R8G8B8.
    if (!ReadImageInfo(data, size, &w, &h) || w <= 0 || h <= 0) return D3DXERR_INVALIDDATA;
    *info = D3DXIMAGE_INFO{};
    info->Width = static_cast<UINT>(w);
    info->Height = static_cast<UINT>(h);
    info->Format = D3DFMT_A8R8G8B8;
    info->ImageFileFormat = FileFormatOf(data, size);
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(GfxDevice* device, const void* data, UINT size, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, uint32_t colorKey, D3DXIMAGE_INFO* info, void*,
                                            GfxTexture** texture) {
    // The out pointer is cleared first, so every later failure leaves it null.
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
    UINT levels = (mipLevels == D3DX_DEFAULT || mipLevels == 0) ? 0 : mipLevels;
    // Where level 0 holds the picture unscaled as ARGB words, the decoder
    // writes into it; otherwise the picture comes first and is fitted to each level.
    ArgbPicture pic;
    GfxTexture* tex = nullptr;
    D3DLOCKED_RECT top{};
    bool direct = false;
    HRESULT hr = D3D_OK;
    // The decoder calls this with the picture's size and writes into the returned rows. An empty
    // ImageRows refuses the picture: it is too large, or the texture could not be created or
    // locked.
    auto rows = [&](int pw, int ph) -> ImageRows {
        if (pw > static_cast<int>(kGfxMaxSide) || ph > static_cast<int>(kGfxMaxSide)) return ImageRows{};
        pic.w = static_cast<UINT>(pw);
        pic.h = static_cast<UINT>(ph);
        const UINT w = TextureSide(width, pic.w), h = TextureSide(height, pic.h);
        // Unscaled means the filter keeps it so and it fits: an asked size may crop it.
        direct = (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) && w >= pic.w && h >= pic.h &&
                 (FilterKind(filter) == D3DX_FILTER_NONE || (w == pic.w && h == pic.h));
        if (!direct) {
            pic.px.resize(static_cast<size_t>(pic.w) * pic.h);
            return ImageRows{pic.px.data(), static_cast<size_t>(pic.w) * 4};
        }
        hr = device->CreateTextureUnfilled(w, h, levels, usage, format, pool, &tex);
        if (SUCCEEDED(hr)) hr = tex->LockRect(0, &top, nullptr, 0);
        if (FAILED(hr)) return ImageRows{};
        return ImageRows{static_cast<uint32_t*>(top.pBits), static_cast<size_t>(top.Pitch)};
    };
    // hr is checked as well, because the callback records its own create or lock failure there; a
    // texture made in the callback is released.
    if (!DecodeImageTo(data, size, rows) || FAILED(hr)) {
        if (tex) tex->Release();
        return FAILED(hr) ? hr : D3DXERR_INVALIDDATA;
    }
    ArgbView picture;  // the keyed picture, or level 0 where that is the same
    if (direct) {
        // The colour key is applied only over the picture's area, and the cleared border then
        // makes level 0 match what storing the unscaled picture would leave.
        FinishTopLevel(tex, top, pic.w, pic.h, colorKey);
        const GfxImage& level0 = tex->Level(0);
        picture = ArgbView{level0.Argb(), level0.width, level0.height};
    } else {
        ApplyColorKey(pic, colorKey);
        picture = pic.View();
        // The sides are computed as the callback computes them, so both paths size the texture
        // alike.
        hr = device->CreateTextureUnfilled(TextureSide(width, pic.w), TextureSide(height, pic.h), levels, usage,
                                           format, pool, &tex);
        if (FAILED(hr)) return hr;
    }
    // Each level from the picture, or from the level above it with a mip filter.
    ArgbPicture prev;
    ArgbView above = picture;
    // Direct decoding already filled level 0, so the loop starts at level 1.
    for (UINT lv = direct ? 1 : 0; lv < tex->GetLevelCount(); ++lv) {
        GfxSurface* s = nullptr;
        tex->GetSurfaceLevel(lv, &s);
        const GfxImage& li = s->Image();
        ArgbPicture level;
        // Level 0, or any level when the mip filter is none, comes straight from the picture.
        // Lower levels otherwise come from the level above, with D3DX_DEFAULT meaning box, which
        // halves exactly by 2 x 2 averages.
        if (lv == 0 || FilterKind(mipFilter) == D3DX_FILTER_NONE) level = Resample(picture, li.width, li.height, filter);
        else level = Resample(above, li.width, li.height, mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : mipFilter);
        // The level is already sized to the surface, so StorePicture only converts its format.
        hr = StorePicture(s, nullptr, level.View(), D3DX_FILTER_NONE);
        // prev keeps this level's pixels alive, because above points into them for the next level.
        prev = std::move(level);
        above = prev.View();
        s->Release();
        if (FAILED(hr)) {
            tex->Release();
            return hr;
        }
    }
    if (info) {
        *info = D3DXIMAGE_INFO{};
        // Reports the decoded picture's size, not the texture's.
        info->Width = pic.w;
        info->Height = pic.h;
        info->Format = D3DFMT_A8R8G8B8;
        info->ImageFileFormat = FileFormatOf(data, size);
    }
    *texture = tex;
    return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromSurface(GfxSurface* dst, const void*, const RECT* dstRect, GfxSurface* src, const void*,
                                   const RECT* srcRect, DWORD filter, uint32_t colorKey) {
    if (!dst || !src || !dst->IsValid() || !src->IsValid()) return D3DERR_INVALIDCALL;
    const GfxImage& si = src->Image();
    // A null source rectangle means the whole source surface.
    RECT r = srcRect ? *srcRect : RECT{0, 0, static_cast<LONG>(si.width), static_cast<LONG>(si.height)};
    if (!ValidRect(r, si.width, si.height)) return D3DERR_INVALIDCALL;
    ArgbPicture pic;
    pic.w = static_cast<UINT>(r.right - r.left);
    pic.h = static_cast<UINT>(r.bottom - r.top);
    pic.px.resize(static_cast<size_t>(pic.w) * pic.h);
    for (UINT y = 0; y < pic.h; ++y)
        for (UINT x = 0; x < pic.w; ++x) pic.px[static_cast<size_t>(y) * pic.w + x] = si.ReadArgb(r.left + x, r.top + y);
    ApplyColorKey(pic, colorKey);
    return StorePicture(dst, dstRect, pic.View(), filter);
}

HRESULT D3DXLoadSurfaceFromMemory(GfxSurface* dst, const void*, const RECT* dstRect, const void* src,
                                  D3DFORMAT srcFormat, UINT srcPitch, const void*, const RECT* srcRect, DWORD filter,
                                  uint32_t colorKey) {
    int bpp = GfxFormatBytes(srcFormat);
    // Unlike the surface copy, a source rectangle is required here, because a raw buffer carries
    // no size of its own.
    if (!dst || !dst->IsValid() || !src || !srcRect || bpp == 0) return D3DERR_INVALIDCALL;
    const RECT& r = *srcRect;
    // Each row's right edge must fit within srcPitch bytes, and both sides are capped at
    // kGfxMaxSide.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        static_cast<uint64_t>(r.right) * bpp > srcPitch || r.right > static_cast<LONG>(kGfxMaxSide) ||
        r.bottom > static_cast<LONG>(kGfxMaxSide))
        return D3DERR_INVALIDCALL;
    ArgbPicture pic;
    pic.w = static_cast<UINT>(r.right - r.left);
    pic.h = static_cast<UINT>(r.bottom - r.top);
    pic.px.resize(static_cast<size_t>(pic.w) * pic.h);
    const uint8_t* base = static_cast<const uint8_t*>(src);
    for (UINT y = 0; y < pic.h; ++y) {
        const uint8_t* row = base + static_cast<size_t>(r.top + y) * srcPitch + static_cast<size_t>(r.left) * bpp;
        for (UINT x = 0; x < pic.w; ++x) pic.px[static_cast<size_t>(y) * pic.w + x] = GfxToArgb(srcFormat, row + x * bpp);
    }
    ApplyColorKey(pic, colorKey);
    return StorePicture(dst, dstRect, pic.View(), filter);
}

HRESULT D3DXFillTexture(GfxTexture* texture, LPD3DXFILL2D function, void* data) {
    if (!texture || !function || !texture->IsValid()) return D3DERR_INVALIDCALL;
    for (UINT lv = 0; lv < texture->GetLevelCount(); ++lv) {
        const GfxImage& img = texture->Level(lv);
        int bpp = GfxFormatBytes(img.format);
        D3DLOCKED_RECT lr;
        HRESULT hr = texture->LockRect(lv, &lr, nullptr, 0);
        if (FAILED(hr)) return hr;
        // size is one texel in texture coordinates, and tc is the texel centre: on a 4-wide level,
        // x = 0 gives 0.125.
        D3DVECTOR2 size{1.0f / img.width, 1.0f / img.height};
        for (UINT y = 0; y < img.height; ++y) {
            uint8_t* row = static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch;
            for (UINT x = 0; x < img.width; ++x) {
                D3DVECTOR2 tc{(x + 0.5f) / img.width, (y + 0.5f) / img.height};
                D3DVECTOR4 v;
                function(&v, &tc, &size, data);
                auto ch = [](float f) {
                    // Clamps to [0, 1], then scales to 0..255 with rounding: 0.5 becomes 128.
                    return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
                };
                // The callback's w is alpha, and x, y and z are red, green and blue.
                uint32_t c = ch(v.w) << 24 | ch(v.x) << 16 | ch(v.y) << 8 | ch(v.z);
                GfxFromArgb(img.format, c, row + x * bpp);
            }
        }
        texture->UnlockRect(lv);
    }
    return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileW(const char16_t* path, DWORD fileFormat, GfxSurface* surface, const void*,
                               const RECT* rect) {
    if (!path || !surface || !surface->IsValid()) return D3DERR_INVALIDCALL;
    // Only BMP is written; other formats return E_NOTIMPL.
    if (fileFormat != D3DXIFF_BMP) return E_NOTIMPL;
    const GfxImage& img = surface->Image();
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(img.width), static_cast<LONG>(img.height)};
    if (!ValidRect(r, img.width, img.height)) return D3DERR_INVALIDCALL;
    uint32_t w = static_cast<uint32_t>(r.right - r.left), h = static_cast<uint32_t>(r.bottom - r.top);
    // Rows of 3-byte pixels are padded to a multiple of four bytes: w = 5 gives 15, padded to 16.
    uint32_t rowBytes = (w * 3 + 3) & ~3u;
    uint32_t imageBytes = rowBytes * h;
    std::vector<uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutLe(out, 54 + imageBytes, 4);  // file size
    PutLe(out, 0, 4);                // reserved
    PutLe(out, 54, 4);               // offset of the pixels
    PutLe(out, 40, 4);               // info header size
    PutLe(out, w, 4);
    PutLe(out, h, 4);                // positive: bottom row first
    PutLe(out, 1, 2);                // planes
    PutLe(out, 24, 2);               // bits per pixel
    PutLe(out, 0, 4);                // no compression
    PutLe(out, imageBytes, 4);
    PutLe(out, 2835, 4);             // 72 dpi
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    // BMP rows go bottom row first, each pixel as blue, green and red bytes, with alpha dropped.
    for (uint32_t y = h; y-- > 0;) {
        size_t start = out.size();
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = img.ReadArgb(r.left + x, r.top + y);
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c >> 16));
        }
        // Pads the row with zero bytes up to rowBytes.
        out.resize(start + rowBytes, 0);
    }
    // Through the file layer: data-style names, the virtual current directory and its fault switches.
    FileHandle f = CreateFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (f == INVALID_FILE_HANDLE) return E_FAIL;
    DWORD written = 0;
    bool ok = WriteFile(f, out.data(), static_cast<DWORD>(out.size()), &written) && written == out.size();
    // The handle is closed even when the write failed, and both must succeed for D3D_OK.
    ok = CloseHandle(f) && ok;
    return ok ? D3D_OK : E_FAIL;
}

// Reports 900 for any non-null device and 0 for null.
UINT D3DXGetDriverLevel(GfxDevice* device) { return device ? 900 : 0; }

} // namespace qxplat
