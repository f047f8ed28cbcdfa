/*
 * Holds one device texture for the program's pictures, together with the picture's own size, and a
 * flag for files taken from a search folder. Holders reach the device texture only through this
 * object, so Replace can swap the device texture under every holder at once. The picture size and
 * the level-0 surface size together give the texture coordinates that cover the picture. Example:
 * a 300x200 picture on a 512x256 surface maps to u = 0.5859375 and v = 0.78125.
 */
#include "render/texture.h"

#include <utility>

#include "render/img.h"

namespace QX20 {

using namespace qxplat;

CQXRTexture::CQXRTexture(GfxTexture* texture, uint32_t imageWidth, uint32_t imageHeight, bool local)
    : m_pTexture(texture), m_nImageWidth(imageWidth), m_nImageHeight(imageHeight), m_blLocal(local) {}

CQXRTexture::~CQXRTexture() {
    if (m_pTexture)
        m_pTexture->Release();
}

HRESULT CQXRTexture::GetDesc(CQXRTextureDesc* desc) const {
    if (!desc || !m_pTexture)
        return E_INVALIDARG;
    D3DSURFACE_DESC level;
    // Only level 0 is read, because the surface size of mip level 0 is the one the picture was
    // placed on.
    const HRESULT hr = m_pTexture->GetLevelDesc(0, &level);
    if (FAILED(hr))
        return hr;
    desc->Format = level.Format;
    desc->Usage = level.Usage;
    desc->Pool = level.Pool;
    desc->Width = static_cast<int32_t>(level.Width);
    desc->Height = static_cast<int32_t>(level.Height);
    return S_OK;
}

void CQXRTexture::GetUVScale(float* u, float* v) const {
    float su = 0.0f, sv = 0.0f;
    D3DSURFACE_DESC level;
    // The size check keeps the division from running with a zero surface size. In that case both
    // scales stay at 0.
    if (m_pTexture && SUCCEEDED(m_pTexture->GetLevelDesc(0, &level)) && level.Width > 0 && level.Height > 0) {
        su = static_cast<float>(m_nImageWidth) / static_cast<float>(level.Width);
        sv = static_cast<float>(m_nImageHeight) / static_cast<float>(level.Height);
    }
    if (u)
        *u = su;
    if (v)
        *v = sv;
}

void CQXRTexture::Replace(GfxTexture* texture, uint32_t imageWidth, uint32_t imageHeight, bool local) {
    // std::exchange stores the new pointer before the old one is released, so the object never
    // points at a released texture.
    if (GfxTexture* old = std::exchange(m_pTexture, texture))
        old->Release();
    m_nImageWidth = imageWidth;
    m_nImageHeight = imageHeight;
    m_blLocal = local;
}

void MarkTextureRectDirty(const CGImgRect& rect, CQXRTexture* texture) {
    if (!texture || !texture->GetD3DTexture())
        return;
    // The rectangle's width and height become right and bottom edges. Example: left 10 and width
    // 20 give right 30.
    const RECT r{rect.m_nLeft, rect.m_nTop, rect.m_nLeft + rect.m_nWidth, rect.m_nTop + rect.m_nHeight};
    texture->GetD3DTexture()->AddDirtyRect(&r);
}

} // namespace QX20
