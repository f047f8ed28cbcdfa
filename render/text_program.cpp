// Glyphs as device states: the atlas on stage 0 times the vertex colour
// (modulate, or modulate 2x for bright text), alpha-blended, point or linear
// sampling without mip levels (glyphs are drawn at their size, clamped to
// their cells), and the depth test only on request.

#include "render/text_program.h"

#include "platform/gfx/gfx_effect.h"

namespace QX20 {

using namespace qxplat;

namespace {

bool TextPass(GfxDevice* d, const GfxEffect& fx, UINT, UINT) {
    D3DMATRIX identity;
    const D3DMATRIX* wvp = fx.Matrix("g_mtrxWVP");
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetTransform(D3DTS_VIEW, &identity);
    d->SetTransform(D3DTS_PROJECTION, wvp ? wvp : &identity);
    d->SetPixelProgram(nullptr, nullptr);
    d->SetTexture(0, fx.Texture("g_texDiffuse"));
    const DWORD colorOp = fx.Int("g_dwColorOp") == static_cast<int>(D3DTOP_MODULATE2X) ? D3DTOP_MODULATE2X : D3DTOP_MODULATE;
    d->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const DWORD filter = fx.Int("g_dwTexFilter") == static_cast<int>(D3DTEXF_LINEAR) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    d->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetRenderState(D3DRS_ZENABLE, fx.Int("g_dwZEnable") ? D3DZB_TRUE : D3DZB_FALSE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE_);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE_);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    return true;
}

} // namespace

void RegisterTextProgram() { RegisterGfxEffectProgram({kProgramText, TextPass, nullptr}); }

} // namespace QX20
