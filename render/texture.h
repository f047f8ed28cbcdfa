#pragma once
// A counted texture as the program's pictures hold it: the device texture and
// the picture's own size, which is smaller than the surface when the device
// rounded it up to powers of two, and whether its file came from a language
// folder (such textures are loaded again after a language switch).

#include <cstdint>

#include "core/ref_counter.h"
#include "platform/gfx/gfx_resources.h"

namespace QX20 {

// Level 0 of a texture.
struct CQXRTextureDesc {
    qxplat::D3DFORMAT Format = qxplat::D3DFMT_UNKNOWN;
    uint32_t Usage = 0;
    qxplat::D3DPOOL Pool = qxplat::D3DPOOL_DEFAULT;
    int32_t Width = 0;
    int32_t Height = 0;
};

class CQXRTexture : public CRefCounter {
public:
    // Takes over the caller's reference to the device texture (which may be null).
    CQXRTexture(qxplat::GfxTexture* texture, uint32_t imageWidth, uint32_t imageHeight, bool local);
    ~CQXRTexture() override;
    CQXRTexture(const CQXRTexture&) = delete;
    CQXRTexture& operator=(const CQXRTexture&) = delete;

    qxplat::GfxTexture* GetD3DTexture() const { return m_pTexture; }
    uint32_t GetImageWidth() const { return m_nImageWidth; }
    uint32_t GetImageHeight() const { return m_nImageHeight; }
    bool IsLocal() const { return m_blLocal; }

    // E_INVALIDARG for a null out pointer or without a device texture.
    HRESULT GetDesc(CQXRTextureDesc* desc) const;
    // The texture coordinates that cover exactly the picture; (0, 0) when level 0 cannot be read.
    void GetUVScale(float* u, float* v) const;

    // Puts another device texture in place (its reference taken over), so that
    // every holder sees it; null leaves the texture without pixels.
    void Replace(qxplat::GfxTexture* texture, uint32_t imageWidth, uint32_t imageHeight, bool local);

private:
    qxplat::GfxTexture* m_pTexture = nullptr;
    uint32_t m_nImageWidth = 0;
    uint32_t m_nImageHeight = 0;
    bool m_blLocal = false;
};

struct CGImgRect;

// Adds {x, y, x + width, y + height} to the texture's dirty region.
void MarkTextureRectDirty(const CGImgRect& rect, CQXRTexture* texture);

} // namespace QX20
