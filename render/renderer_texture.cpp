// The renderer's textures: pictures from files (with a separate alpha file),
// from images in memory and empty ones, grey masks, the copies into textures,
// fills and device updates, the texture cache's entry points and the
// compiled-effect loading through the effect cache.

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/math.h"
#include "platform/gfx/gfx_d3dx.h"
#include "platform/gfx/gfx_errors.h"
#include "render/d3d_format.h"
#include "render/data_file.h"
#include "render/fx_manager.h"
#include "render/img.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/texture_manager.h"

namespace QX20 {

using namespace qxplat;

namespace {

// A surface view of one level that releases itself.
class LevelSurface {
public:
    // A null texture or a failed GetSurfaceLevel leaves Get() null; copying is deleted so the
    // surface is released exactly once.
    LevelSurface(GfxTexture* texture, UINT level) {
        if (texture)
            texture->GetSurfaceLevel(level, &m_p);
    }
    ~LevelSurface() {
        if (m_p)
            m_p->Release();
    }
    LevelSurface(const LevelSurface&) = delete;
    LevelSurface& operator=(const LevelSurface&) = delete;
    GfxSurface* Get() const { return m_p; }

private:
    GfxSurface* m_p = nullptr;
};

// Every colour texel keeps its red, green and blue and takes the red byte of
// the alpha texel at the same place; levels of different sizes stay as they are.
void MergeAlphaSurface(GfxTexture* color, GfxTexture* alpha, UINT level) {
    D3DSURFACE_DESC cd, ad;
    // Levels are compared by size, and a mismatch skips that level without an error.
    if (FAILED(color->GetLevelDesc(level, &cd)) || FAILED(alpha->GetLevelDesc(level, &ad)) || cd.Width != ad.Width ||
        cd.Height != ad.Height)
        return;
    D3DLOCKED_RECT cl, al;
    if (FAILED(color->LockRect(level, &cl, nullptr, 0)))
        return;
    // Colour is locked for writing and alpha read-only; if the alpha lock fails, the colour level
    // is unlocked with nothing changed.
    if (SUCCEEDED(alpha->LockRect(level, &al, nullptr, D3DLOCK_READONLY))) {
        for (UINT y = 0; y < cd.Height; ++y) {
            // Rows are stepped by Pitch rather than by width, because a locked row can be longer
            // than its texels.
            auto* c = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(cl.pBits) + static_cast<size_t>(y) * cl.Pitch);
            const auto* a =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(al.pBits) + static_cast<size_t>(y) * al.Pitch);
            for (UINT x = 0; x < cd.Width; ++x)
                c[x] = (c[x] & 0x00FFFFFFu) | (((a[x] >> 16) & 0xFFu) << 24);
        }
        alpha->UnlockRect(level);
    }
    color->UnlockRect(level);
}

// {max(x, 0), max(y, 0), max(x + width, 0), max(y + height, 0)} with the right
// and bottom edges limited; empty when nothing is left.
RECT ClipImgRect(const CGImgRect& r, int64_t maxRight, int64_t maxBottom) {
    // The sums are done in 64 bits so left + width cannot overflow. Example: left -5, width 20,
    // maxRight 100 gives left 0 and right 15; a width of -30 gives right 0, which then collapses
    // onto left, leaving the rectangle empty.
    const int64_t left = std::max<int64_t>(r.m_nLeft, 0), top = std::max<int64_t>(r.m_nTop, 0);
    const int64_t right = std::min(std::max<int64_t>(int64_t(r.m_nLeft) + r.m_nWidth, 0), maxRight);
    const int64_t bottom = std::min(std::max<int64_t>(int64_t(r.m_nTop) + r.m_nHeight, 0), maxBottom);
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(std::max(right, left)),
                static_cast<LONG>(std::max(bottom, top))};
}

// A zero or negative extent on either axis counts as empty.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// D3DXFillTexture calls this for each texel; position and size are ignored, so every texel gets
// the one unpacked colour that data points to.
void FillTextureCallback(D3DVECTOR4* out, const D3DVECTOR2*, const D3DVECTOR2*, void* data) {
    const CGColor c = UnpackARGB(*static_cast<const uint32_t*>(data));
    *out = D3DVECTOR4{c.r, c.g, c.b, c.a};
}

} // namespace

HRESULT CQXRenderer::CreateTextureFromDataFile(const char16_t* file, UINT mipLevels, D3DFORMAT format, D3DPOOL pool,
                                               uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                               GfxTexture** texture, D3DXIMAGE_INFO* info, bool* local) {
    *texture = nullptr;
    CGMemBuffer bytes;
    if (!ReadDataFile(file, bytes, local))
        return E_FAIL;
    return D3DXCreateTextureFromFileInMemoryEx(m_pD3DDevice, bytes.GetData(), bytes.GetSize(), D3DX_DEFAULT,
                                               D3DX_DEFAULT, mipLevels, 0, format, pool, filter, mipFilter, colorKey,
                                               info, nullptr, texture);
}

GfxTexture* CQXRenderer::LoadTextureFile(const char16_t* file, uint32_t colorKey, UINT mipLevels, D3DFORMAT format,
                                         uint32_t filter, uint32_t mipFilter, D3DPOOL pool, CQXRImageSize* size,
                                         bool* local) {
    if (!file || !m_pD3DDevice)
        return nullptr;
    format = FormatOrDefault(format);
    pool = PoolForDevice(pool);
    GfxTexture* texture = nullptr;
    D3DXIMAGE_INFO info;
    bool found = false;
    const HRESULT hr =
        CreateTextureFromDataFile(file, mipLevels, format, pool, filter, mipFilter, colorKey, &texture, &info, &found);
    // *local is written even when the load fails.
    if (local)
        *local = found;
    if (FAILED(hr) || !texture) {
        WriteLogLine(nullptr, u"CQXRenderer::CreateTexture() error: Can't create texture: \"%s\", %s, %s", file,
                     GetD3DFormatName(format), GfxErrorString(hr));
        return nullptr;
    }
    if (size)
        *size = CQXRImageSize{info.Width, info.Height};
    return texture;
}

GfxTexture* CQXRenderer::LoadTextureFileWithAlpha(const char16_t* file, const char16_t* alphaFile, uint32_t colorKey,
                                                  UINT mipLevels, D3DFORMAT format, uint32_t filter,
                                                  uint32_t mipFilter, D3DPOOL pool, CQXRImageSize* size, bool* local) {
    if (!file || !alphaFile || !m_pD3DDevice)
        return nullptr;
    format = FormatOrDefault(format);
    GfxTexture *color = nullptr, *alpha = nullptr;
    D3DXIMAGE_INFO colorInfo, alphaInfo;
    bool colorLocal = false, alphaLocal = false;
    // Both files load as A8R8G8B8 in system memory so they can be locked and merged texel by
    // texel; the return values are ignored and failure shows up as a null texture.
    CreateTextureFromDataFile(file, mipLevels, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, filter, mipFilter, colorKey, &color,
                              &colorInfo, &colorLocal);
    CreateTextureFromDataFile(alphaFile, mipLevels, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, filter, mipFilter, colorKey,
                              &alpha, &alphaInfo, &alphaLocal);
    if (local)
        *local = colorLocal || alphaLocal;
    if (!color || !alpha) {
        if (color)
            color->Release();
        if (alpha)
            alpha->Release();
        WriteLogLine(nullptr, u"CQXRenderer::CreateTexture() error: Can't create texture: [\"%s\", \"%s\"] %s", file,
                     alphaFile, GetD3DFormatName(format));
        return nullptr;
    }
    // Only levels that both textures have are merged.
    for (UINT level = 0; level < color->GetLevelCount() && level < alpha->GetLevelCount(); ++level)
        MergeAlphaSurface(color, alpha, level);
    alpha->Release();

    GfxTexture* final = nullptr;
    // The final texture takes the requested format and pool and the colour texture's level count;
    // each level is then copied into it by D3DX, which converts from A8R8G8B8.
    HRESULT hr = D3DXCreateTexture(m_pD3DDevice, colorInfo.Width, colorInfo.Height, color->GetLevelCount(), 0, format,
                                   PoolForDevice(pool), &final);
    for (UINT level = 0; SUCCEEDED(hr) && level < color->GetLevelCount(); ++level) {
        // Level sizes halve at each step: for a 256 x 64 picture, level 3 is 32 x 8, and at level
        // 7 the height 64 >> 7 is 0, so the loop stops.
        const RECT r{0, 0, static_cast<LONG>(colorInfo.Width >> level), static_cast<LONG>(colorInfo.Height >> level)};
        if (IsEmpty(r))
            break;
        // Both surfaces are released at the end of each iteration.
        LevelSurface src(color, level), dst(final, level);
        hr = D3DXLoadSurfaceFromSurface(dst.Get(), nullptr, &r, src.Get(), nullptr, &r, D3DX_FILTER_NONE, 0);
    }
    // The merged colour texture is released on both success and failure.
    color->Release();
    if (FAILED(hr)) {
        if (final)
            final->Release();
        WriteLogLine(nullptr, u"CQXRenderer::CreateTexture() error: Can't create texture: [\"%s\", \"%s\"] %s", file,
                     alphaFile, GetD3DFormatName(format));
        WriteLogLine(nullptr, u"%s", GfxErrorString(hr));
        return nullptr;
    }
    if (size)
        *size = CQXRImageSize{colorInfo.Width, colorInfo.Height};
    return final;
}

GfxTexture* CQXRenderer::LoadTextureImage(D3DFORMAT format, const CGImg32* image) {
    if (!image || !m_pD3DDevice)
        return nullptr;
    format = FormatOrDefault(format);
    const uint32_t* pixels = image->GetPixels();
    const auto w = static_cast<UINT>(image->GetWidth()), h = static_cast<UINT>(image->GetHeight());
    GfxTexture* texture = nullptr;
    // A level count of 0 asks for the full mip chain in the managed pool; null pixels give E_FAIL,
    // so the loop is skipped and the texture stays null.
    HRESULT hr = pixels ? D3DXCreateTexture(m_pD3DDevice, w, h, 0, 0, format,
                                            PoolForDevice(D3DPOOL_MANAGED), &texture)
                        : E_FAIL;
    // Every level from the whole picture, unscaled: smaller levels hold its top-left part.
    const RECT whole{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    for (UINT level = 0; SUCCEEDED(hr) && level < texture->GetLevelCount(); ++level) {
        LevelSurface dst(texture, level);
        hr = D3DXLoadSurfaceFromMemory(dst.Get(), nullptr, nullptr, pixels, D3DFMT_A8R8G8B8, w * 4, nullptr, &whole,
                                       D3DX_FILTER_NONE, 0);
    }
    if (FAILED(hr)) {
        if (texture)
            texture->Release();
        WriteLogLine(nullptr, u"CQXRenderer::CreateTexture() error: Can't create texture: %s, %s",
                     image->GetName().c_str(), GetD3DFormatName(format));
        return nullptr;
    }
    return texture;
}

CQXRTexture* CQXRenderer::CreateTexture(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format,
                                        D3DPOOL pool) {
    if (!m_pD3DDevice)
        return nullptr;
    format = FormatOrDefault(format);
    pool = PoolForDevice(pool);
    GfxTexture* texture = nullptr;
    // A single level; the CQXRTexture is created with a size of 0 x 0 and not local.
    const HRESULT hr = D3DXCreateTexture(m_pD3DDevice, width, height, 1, usage, format, pool, &texture);
    if (FAILED(hr) || !texture) {
        WriteLogLine(nullptr, u"CQXRenderer::CreateTexture() error: Can't create texture: %d x %d, %s",
                     static_cast<int>(width), static_cast<int>(height), GetD3DFormatName(format));
        WriteLogLine(nullptr, u"%s", GfxErrorString(hr));
        return nullptr;
    }
    return new CQXRTexture(texture, 0, 0, false);
}

CQXRTexture* CQXRenderer::CreateTextureFromFile(D3DFORMAT format, D3DPOOL pool, bool useCache, const char16_t* file,
                                                const char16_t* alphaFile, uint32_t filter, uint32_t mipFilter) {
    format = FormatOrDefault(format);
    // With the cache, the manager handles the whole request, the alpha file included; without it,
    // the load uses colour key 0 and a single mip level.
    if (useCache && m_pTextureManager)
        return m_pTextureManager->CreateTexture(this, file, alphaFile, format, pool, filter, mipFilter);
    CQXRImageSize size;
    bool local = false;
    GfxTexture* texture =
        alphaFile ? LoadTextureFileWithAlpha(file, alphaFile, 0, 1, format, filter, mipFilter, pool, &size, &local)
                  : LoadTextureFile(file, 0, 1, format, filter, mipFilter, pool, &size, &local);
    // The wrapper receives the file's size and its local flag.
    return texture ? new CQXRTexture(texture, size.width, size.height, local) : nullptr;
}

CQXRTexture* CQXRenderer::CreateTextureFromImage(const CGImg32* image) {
    if (m_pTextureManager)
        return m_pTextureManager->CreateTextureFromImage(image, this, D3DFMT_A8R8G8B8);
    // A null image makes LoadTextureImage return null, so the image is never dereferenced below.
    GfxTexture* texture = LoadTextureImage(D3DFMT_A8R8G8B8, image);
    return texture ? new CQXRTexture(texture, static_cast<uint32_t>(image->GetWidth()),
                                     static_cast<uint32_t>(image->GetHeight()), false)
                   : nullptr;
}

CGImg8* CQXRenderer::CreateMaskFromFile(const char16_t* file) {
    if (!file || !m_pD3DDevice)
        return nullptr;
    CGMemBuffer bytes;
    D3DXIMAGE_INFO info;
    if (!ReadDataFile(file, bytes, nullptr) ||
        FAILED(D3DXGetImageInfoFromFileInMemory(bytes.GetData(), bytes.GetSize(), &info)))
        return nullptr;
    // Adopt gives the smart pointer ownership, so early returns free the mask, and Detach hands it
    // to the caller only on success.
    auto mask = CRefPtr<CGImg8>::Adopt(new CGImg8);
    if (!mask->Create(static_cast<int32_t>(info.Width), static_cast<int32_t>(info.Height)))
        return nullptr;
    // The bytes already read make the texture: one level, unscaled, in system memory.
    GfxTexture* texture = nullptr;
    // The bytes already read are reused instead of reading the file a second time.
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(m_pD3DDevice, bytes.GetData(), bytes.GetSize(), D3DX_DEFAULT,
                                                           D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                           D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                                           &texture);
    if (FAILED(hr)) {
        WriteLogLine(nullptr, u"CQXRenderer::CreateTexture() error: Can't create texture: \"%s\", %s, %s", file,
                     GetD3DFormatName(D3DFMT_A8R8G8B8), GfxErrorString(hr));
        return nullptr;
    }
    D3DLOCKED_RECT locked;
    const bool ok = SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    if (ok) {
        for (UINT y = 0; y < info.Height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                static_cast<size_t>(y) * locked.Pitch);
            uint8_t* out = mask->GetPixelPtr(0, static_cast<int32_t>(y));
            for (UINT x = 0; x < info.Width; ++x) {
                const uint32_t c = row[x];
                // The weights sum to 1, so a white texel gives at most 255; pure green 0x0000FF00
                // gives 182.4, stored as 182. The min guards against rounding just above 255.
                const float grey = 0.2125f * static_cast<float>((c >> 16) & 0xFF) +
                                   0.7154f * static_cast<float>((c >> 8) & 0xFF) + 0.0721f * static_cast<float>(c & 0xFF);
                out[x] = static_cast<uint8_t>(std::min(grey, 255.0f));
            }
        }
        texture->UnlockRect(0);
    }
    texture->Release();
    // A failed lock returns null, and the adopted mask is freed on the way out.
    return ok ? mask.Detach() : nullptr;
}

bool CQXRenderer::CopyMaskToTexture(const CGImg8* mask, const CGImgRect* source, CQXRTexture* texture,
                                    const CGImgRect* destination) {
    if (!mask || !texture || !texture->GetD3DTexture())
        return false;
    D3DSURFACE_DESC level;
    GfxTexture* d3d = texture->GetD3DTexture();
    if (FAILED(d3d->GetLevelDesc(0, &level)))
        return false;
    const int32_t mw = mask->GetWidth(), mh = mask->GetHeight();
    const CGImgRect whole{0, 0, mw, mh};
    // The source stays inside the mask as well as the texture: the rows past the mask are not ours to read.
    const RECT src = ClipImgRect(source ? *source : whole, std::min<int64_t>(mw, level.Width),
                                 std::min<int64_t>(mh, level.Height));
    const RECT dst = ClipImgRect(destination ? *destination : whole, level.Width, level.Height);
    if (mask->GetPixels() && !IsEmpty(src) && !IsEmpty(dst)) {
        LevelSurface surface(d3d, 0);
        // The source pitch is passed as the mask width, one byte per A8 pixel.
        D3DXLoadSurfaceFromMemory(surface.Get(), nullptr, &dst, mask->GetPixels(), D3DFMT_A8, static_cast<UINT>(mw),
                                  nullptr, &src, D3DX_FILTER_NONE, 0);
    }
    // True whenever the inputs exist, even when the rectangles are empty or the load itself fails.
    return true;
}

bool CQXRenderer::CopyPixelsToTexture(const CQXRPixelSource& source, const RECT& sourceRect,
                                      const RECT* destinationRect) {
    if (!source.texture || !source.texture->GetD3DTexture() || !source.pixels)
        return false;
    GfxTexture* d3d = source.texture->GetD3DTexture();
    // Every level receives the same rectangles without scaling, and each load's result is ignored.
    for (UINT level = 0; level < d3d->GetLevelCount(); ++level) {
        LevelSurface surface(d3d, level);
        D3DXLoadSurfaceFromMemory(surface.Get(), nullptr, destinationRect, source.pixels, source.format, source.pitch,
                                  nullptr, &sourceRect, D3DX_FILTER_NONE, 0);
    }
    return true;
}

bool CQXRenderer::CopyPixelsWithAlphaToTexture(CQXRTexture* texture, int y, const void* pixels, uint32_t pitch,
                                               int bytesPerPixel, int x, int width, int height, bool alphaBelow) {
    GfxTexture* d3d = texture ? texture->GetD3DTexture() : nullptr;
    D3DSURFACE_DESC level;
    if (!d3d || !pixels || d3d->GetLevelCount() == 0 || FAILED(d3d->GetLevelDesc(0, &level)))
        return false;
    // Texture-size check only; the check below also counts the alpha half next to the colour half.
    if (static_cast<int64_t>(level.Width) < width || static_cast<int64_t>(level.Height) < height)
        return false;
    // Both halves, the colour and the alpha one, must lie inside level 0; a pixel is 3 or 4 bytes.
    const int64_t right = int64_t(x) + int64_t(width) * (alphaBelow ? 1 : 2);
    // Example: x 0 and width 100 with alpha beside gives right = 200, so level 0 must be at least
    // 200 texels wide.
    const int64_t bottom = int64_t(y) + int64_t(height) * (alphaBelow ? 2 : 1);
    if (x < 0 || y < 0 || width < 0 || height < 0 || right > level.Width || bottom > level.Height ||
        (bytesPerPixel != 3 && bytesPerPixel != 4))
        return false;
    D3DLOCKED_RECT locked;
    if (FAILED(d3d->LockRect(0, &locked, nullptr, 0)) || !locked.pBits)
        return false;
    const auto* base = static_cast<const uint8_t*>(pixels);
    // Alpha lies height rows further on when it is below the colour, or width pixels further along
    // the row when it is beside it; only its first byte is read.
    const size_t alphaOffset = alphaBelow ? static_cast<size_t>(height) * pitch
                                          : static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    for (int row = 0; row < height; ++row) {
        // The same x and y index both the source and the texture, so the picture lands at the
        // place it occupies in the source.
        const uint8_t* color = base + static_cast<size_t>(y + row) * pitch + static_cast<size_t>(x) * bytesPerPixel;
        const uint8_t* alpha = color + alphaOffset;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                                static_cast<size_t>(y + row) * locked.Pitch) + x;
        for (int i = 0; i < width; ++i, color += bytesPerPixel, alpha += bytesPerPixel)
            out[i] = uint32_t(alpha[0]) << 24 | uint32_t(color[2]) << 16 | uint32_t(color[1]) << 8 | color[0];
    }
    d3d->UnlockRect(0);
    return true;
}

bool CQXRenderer::UpdateTexture(CQXRTexture* destination, CQXRTexture* source) {
    if (!destination || !source || !destination->GetD3DTexture() || !source->GetD3DTexture() || !m_pD3DDevice)
        return false;
    // D3D9's UpdateTexture accepts only certain pool pairings, so any refusal shows up here as
    // false.
    return SUCCEEDED(m_pD3DDevice->UpdateTexture(source->GetD3DTexture(), destination->GetD3DTexture()));
}

bool CQXRenderer::FillTexture(CQXRTexture* texture, uint32_t argb) {
    if (!texture || !texture->GetD3DTexture())
        return false;
    // argb's address stays valid because the fill finishes within this call.
    return SUCCEEDED(D3DXFillTexture(texture->GetD3DTexture(), FillTextureCallback, &argb));
}

void CQXRenderer::SetDataFolder() {
    if (m_pHost)
        m_pHost->SetDataFolder();
}

void CQXRenderer::FreeUnusedResources() {
    m_pTextureManager->ReleaseUnused();
    m_pFxManager->ReleaseUnused();
}

// Returns the count the manager reports, or 0 when there is no texture manager.
int CQXRenderer::ReloadLocalTextures() { return m_pTextureManager ? m_pTextureManager->ReloadTextures(this) : 0; }

void CQXRenderer::SetEffectFolder() {
    if (m_pHost)
        m_pHost->SetEffectFolder(m_InitParams.m_blWindowed);
}

GfxEffect* CQXRenderer::LoadEffect(const char16_t* file) {
    if (!m_pD3DDevice || !m_pHost)
        return nullptr;
    // The effect folder is set again on every call, before the fx manager's lookup runs.
    SetEffectFolder();
    return m_pFxManager->GetMaterialFx(file, this);
}

} // namespace QX20
