#pragma once
// The D3DX utility calls the renderer makes: texture creation with the size
// rules of the original library (powers of two on this device), pictures
// decoded from memory by their content, surface loads between formats, texture
// fills, BMP saving and the driver level.

#include <cstdint>

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_resources.h"
#include "platform/gfx/gfx_types.h"

namespace qxplat {

// Sizes are rounded up to powers of two; levels 0 or D3DX_DEFAULT give the full chain.
HRESULT D3DXCreateTexture(GfxDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, GfxTexture** texture);

// width / height D3DX_DEFAULT (or 0): the picture's size rounded up to powers of
// two; D3DX_DEFAULT_NONPOW2: the picture's own size. With filter D3DX_FILTER_NONE
// the picture sits unscaled at the top left and the rest is transparent black;
// other filters stretch it over the texture. info receives the picture's own size.
HRESULT D3DXCreateTextureFromFileInMemoryEx(GfxDevice* device, const void* data, UINT size, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, uint32_t colorKey, D3DXIMAGE_INFO* info,
                                            void* palette, GfxTexture** texture);

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// Null rectangles mean the whole surface. Source formats A8R8G8B8, X8R8G8B8,
// R8G8B8, A8 and L8; a non-zero colour key turns matching texels transparent black.
HRESULT D3DXLoadSurfaceFromSurface(GfxSurface* dst, const void* dstPalette, const RECT* dstRect, GfxSurface* src,
                                   const void* srcPalette, const RECT* srcRect, DWORD filter, uint32_t colorKey);
HRESULT D3DXLoadSurfaceFromMemory(GfxSurface* dst, const void* dstPalette, const RECT* dstRect, const void* src,
                                  D3DFORMAT srcFormat, UINT srcPitch, const void* srcPalette, const RECT* srcRect,
                                  DWORD filter, uint32_t colorKey);

// out: x red, y green, z blue, w alpha, each 0..1.
using LPD3DXFILL2D = void (*)(D3DVECTOR4* out, const D3DVECTOR2* texCoord, const D3DVECTOR2* texelSize, void* data);
HRESULT D3DXFillTexture(GfxTexture* texture, LPD3DXFILL2D function, void* data);

// Only D3DXIFF_BMP is written (24-bit, bottom-up rows).
HRESULT D3DXSaveSurfaceToFileW(const char16_t* path, DWORD fileFormat, GfxSurface* surface, const void* palette,
                               const RECT* rect);

UINT D3DXGetDriverLevel(GfxDevice* device);

} // namespace qxplat
