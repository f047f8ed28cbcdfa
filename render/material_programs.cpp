// The six material programs. The simple and particle programs only set device
// states (so the device keeps its span fast paths); the others install a
// pixel function with a snapshot of their parameters, held by a counted
// block so that a draw recorded for the raster threads still sees the values
// of its own pass.
//
// Colours below are 0..1 per channel; "x" multiplies channel by channel.

#include "render/material_programs.h"

#include <algorithm>
#include <cmath>

#include "core/math.h"
#include "platform/gfx/gfx_effect.h"
#include "platform/gfx/gfx_pixel.h"
#include "platform/gfx/gfx_sampler.h"
#include "platform/gfx/gfx_span.h"

namespace QX20 {

using namespace qxplat;

namespace {

constexpr float kTwoPi = 6.28318530718f;

// ---- Shared pieces ----

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

Rgba Unpack(uint32_t argb) {
    return Rgba{static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// Colours come from files: NaN gives 0 (clamping would keep it).
uint32_t ToByte(float v) { return SaturatedByte(v * 255.0f + 0.5f); }

uint32_t Pack(const Rgba& c) { return ToByte(c.a) << 24 | ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b); }

Rgba ToRgba(const D3DVECTOR4& v) { return Rgba{v.x, v.y, v.z, v.w}; }

// An effect colour as a stage constant.
uint32_t PackVector(const D3DVECTOR4& v) { return Pack(ToRgba(v)); }

// The whole transform in the projection slot, as the fixed pipeline sees it.
void SetTransforms(GfxDevice* d, const GfxEffect& fx) {
    D3DMATRIX identity;
    const D3DMATRIX* wvp = fx.Matrix("g_mtrxWVP");
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetTransform(D3DTS_VIEW, &identity);
    d->SetTransform(D3DTS_PROJECTION, wvp ? wvp : &identity);
}

void SetStage(GfxDevice* d, DWORD stage, DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp,
              DWORD alphaArg1, DWORD alphaArg2) {
    d->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, colorArg1);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, colorArg2);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
}

// Stage 1 multiplies by the forced colour; left off while it is white, which
// keeps the one-stage fast paths.
void SetForcedStage(GfxDevice* d, const D3DVECTOR4& forced) {
    const uint32_t constant = PackVector(forced);
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTexture(1, nullptr);
    if (constant == 0xFFFFFFFFu) {
        SetStage(d, 1, D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_CONSTANT, D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_CONSTANT);
        return;
    }
    d->SetTextureStageState(1, D3DTSS_CONSTANT, constant);
    SetStage(d, 1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_CONSTANT, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_CONSTANT);
}

void SetFilter(GfxDevice* d, DWORD stage, DWORD filter) {
    d->SetSamplerState(stage, D3DSAMP_MINFILTER, filter);
    d->SetSamplerState(stage, D3DSAMP_MAGFILTER, filter);
    d->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

void SetAlphaBlend(GfxDevice* d, DWORD src, DWORD dst) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE_);
    d->SetRenderState(D3DRS_SRCBLEND, src);
    d->SetRenderState(D3DRS_DESTBLEND, dst);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
}

// A counted snapshot of one pass's values for a pixel function.
template <class Values>
class Block final : public GfxObject {
public:
    Values values;
    GfxTexture* textures[2] = {};  // counted: read by the pixel function

    void Keep(int i, GfxTexture* t) { GfxAssignRef(textures[i], t); }

private:
    ~Block() override {
        for (GfxTexture* t : textures)
            if (t) t->Release();
    }
};

// Installs the function with the block as context; the device holds it.
template <class Values>
void InstallProgram(GfxDevice* d, GfxPixelProgramFn fn, Block<Values>* block) {
    d->SetPixelProgram(fn, &block->values, block);
    block->Release();
}

// ---- simple ----
// colour = texture(g_texDiffuse; point if g_dwTexFilter is 1, linear if 2)
//          x vertex colour x g_vForcedRGBA
// The vertex alpha carries the drawables' alpha brush.
bool SimplePass(GfxDevice* d, const GfxEffect& fx, UINT, UINT) {
    SetTransforms(d, fx);
    d->SetPixelProgram(nullptr, nullptr);
    d->SetTexture(0, fx.Texture("g_texDiffuse"));
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    SetStage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    SetFilter(d, 0, fx.Int("g_dwTexFilter") == 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    SetForcedStage(d, fx.Vector("g_vForcedRGBA"));
    SetAlphaBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    return true;
}

// ---- particle ----
// The description's twelve values as device states:
//   sampler 0 filter = g_dwTexFilter; z test = g_dwZEnable; z write = g_dwZWriteEnable;
//   blending = g_dwAlphaBlendEnable with g_dwAlphaBlendSrc, g_dwAlphaBlendDst (add);
//   stage 0 = g_dwColorOp(g_dwColorArg1, g_dwColorArg2), g_dwAlphaOp(g_dwAlphaArg1, g_dwAlphaArg2)
//   over g_texDiffuse and the vertex colour;
// stage 1 = stage 0's result x g_vForcedRGBA.
void SetParticleStates(GfxDevice* d, const GfxEffect& fx) {
    SetTransforms(d, fx);
    d->SetTexture(0, fx.Texture("g_texDiffuse"));
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    const int filter = fx.Int("g_dwTexFilter");
    SetFilter(d, 0, filter == 2 ? D3DTEXF_LINEAR : filter == 1 ? D3DTEXF_POINT : D3DTEXF_NONE);
    d->SetRenderState(D3DRS_ZENABLE, fx.Int("g_dwZEnable") ? 1 : 0);
    d->SetRenderState(D3DRS_ZWRITEENABLE, fx.Int("g_dwZWriteEnable") ? 1 : 0);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, fx.Int("g_dwAlphaBlendEnable") ? 1 : 0);
    d->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(fx.Int("g_dwAlphaBlendSrc")));
    d->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(fx.Int("g_dwAlphaBlendDst")));
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    SetStage(d, 0, static_cast<DWORD>(fx.Int("g_dwColorOp")), static_cast<DWORD>(fx.Int("g_dwColorArg1")),
             static_cast<DWORD>(fx.Int("g_dwColorArg2")), static_cast<DWORD>(fx.Int("g_dwAlphaOp")),
             static_cast<DWORD>(fx.Int("g_dwAlphaArg1")), static_cast<DWORD>(fx.Int("g_dwAlphaArg2")));
}

bool ParticlePass(GfxDevice* d, const GfxEffect& fx, UINT, UINT) {
    SetParticleStates(d, fx);
    d->SetPixelProgram(nullptr, nullptr);
    SetForcedStage(d, fx.Vector("g_vForcedRGBA"));
    return true;
}

// ---- wave ----
// With t = g_fTime, (sx, sy, wx, wy) = g_vWaveSizeSpeed and
// (base, factor, arg, speed) = g_vAlphaWave:
//   u' = u + 0.01 x sin(2 pi x sx x v + wx x t)
//   v' = v + 0.01 x sin(2 pi x sy x u + wy x t)
//   colour = stage 0 of the particle states over texture(u', v') and the vertex colour
//   alpha  = that alpha x clamp(base + factor x sin(arg x v + speed x t), 0, 1)
//   result x g_vForcedRGBA; z and blending as the particle states say.
constexpr float kWaveAmplitude = 0.01f;

struct WaveValues {
    GfxTexelSampler sampler;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    float time;
    D3DVECTOR4 sizeSpeed, alphaWave;
    Rgba forced;
};

// One argument of the emulated stage 0.
const uint32_t* WaveArg(DWORD arg, const uint32_t* diffuse, const uint32_t* texel) {
    return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE ? texel : diffuse;
}

void WavePixels(const GfxPixelChunk& c, const void* context) {
    const auto& w = *static_cast<const WaveValues*>(context);
    float u[kGfxChunk], v[kGfxChunk], wave[kGfxChunk];
    for (int i = 0; i < c.n; ++i) {
        const float u0 = c.u[0][i], v0 = c.v[0][i];
        u[i] = u0 + kWaveAmplitude * std::sin(kTwoPi * w.sizeSpeed.x * v0 + w.sizeSpeed.z * w.time);
        v[i] = v0 + kWaveAmplitude * std::sin(kTwoPi * w.sizeSpeed.y * u0 + w.sizeSpeed.w * w.time);
        wave[i] = std::clamp(w.alphaWave.x + w.alphaWave.y * std::sin(w.alphaWave.z * v0 + w.alphaWave.w * w.time),
                             0.0f, 1.0f);
    }
    uint32_t texel[kGfxChunk], rgb[kGfxChunk], alpha[kGfxChunk];
    GfxSampleTexels(w.sampler, u, v, c.n, texel);
    gfxspan::StageOpRow(rgb, WaveArg(w.colorArg1, c.diffuse, texel), WaveArg(w.colorArg2, c.diffuse, texel), c.n,
                        w.colorOp == D3DTOP_DISABLE ? D3DTOP_SELECTARG2 : w.colorOp);
    gfxspan::StageOpRow(alpha, WaveArg(w.alphaArg1, c.diffuse, texel), WaveArg(w.alphaArg2, c.diffuse, texel), c.n,
                        w.alphaOp == D3DTOP_DISABLE ? D3DTOP_SELECTARG2 : w.alphaOp);
    for (int i = 0; i < c.n; ++i) {
        Rgba out = Unpack((rgb[i] & 0x00FFFFFFu) | (alpha[i] & 0xFF000000u));
        out.r *= w.forced.r;
        out.g *= w.forced.g;
        out.b *= w.forced.b;
        out.a *= w.forced.a * wave[i];
        c.out[i] = Pack(out);
    }
}

bool WavePass(GfxDevice* d, const GfxEffect& fx, UINT, UINT) {
    SetParticleStates(d, fx);
    auto* block = new Block<WaveValues>;
    WaveValues& w = block->values;
    block->Keep(0, fx.Texture("g_texDiffuse"));
    w.sampler = GfxMakeTexelSampler(block->textures[0], fx.Int("g_dwTexFilter") == 2);
    w.colorOp = static_cast<DWORD>(fx.Int("g_dwColorOp"));
    w.colorArg1 = static_cast<DWORD>(fx.Int("g_dwColorArg1"));
    w.colorArg2 = static_cast<DWORD>(fx.Int("g_dwColorArg2"));
    w.alphaOp = static_cast<DWORD>(fx.Int("g_dwAlphaOp"));
    w.alphaArg1 = static_cast<DWORD>(fx.Int("g_dwAlphaArg1"));
    w.alphaArg2 = static_cast<DWORD>(fx.Int("g_dwAlphaArg2"));
    w.time = fx.Float("g_fTime");
    w.sizeSpeed = fx.Vector("g_vWaveSizeSpeed");
    w.alphaWave = fx.Vector("g_vAlphaWave");
    w.forced = ToRgba(fx.Vector("g_vForcedRGBA"));
    InstallProgram(d, WavePixels, block);
    return true;
}

// ---- mask ----
// Technique "RenderScene_norm", with m = alpha of g_texMask (0..1):
//   colour = lerp(g_texTop, g_texBtm, m) x g_vForcedRGBA
// so a mask of 0 shows the top picture and one rubbed to 255 the bottom one.
// Technique "RenderScene_top": g_texTop x g_vForcedRGBA.
// Top and bottom are read on stages 0 and 1 (linear), the mask through a sampler.
struct MaskValues {
    GfxTexelSampler mask;
    bool blend;
    Rgba forced;
};

void MaskPixels(const GfxPixelChunk& c, const void* context) {
    const auto& m = *static_cast<const MaskValues*>(context);
    uint32_t maskRow[kGfxChunk];
    if (m.blend)
        GfxSampleTexels(m.mask, c.u[0], c.v[0], c.n, maskRow);
    for (int i = 0; i < c.n; ++i) {
        Rgba top = Unpack(c.texel[0][i]);
        if (m.blend) {
            const Rgba btm = Unpack(c.texel[1][i]);
            const float t = static_cast<float>(maskRow[i] >> 24) / 255.0f;
            top.r += (btm.r - top.r) * t;
            top.g += (btm.g - top.g) * t;
            top.b += (btm.b - top.b) * t;
            top.a += (btm.a - top.a) * t;
        }
        c.out[i] = Pack(Rgba{top.r * m.forced.r, top.g * m.forced.g, top.b * m.forced.b, top.a * m.forced.a});
    }
}

bool MaskPass(GfxDevice* d, const GfxEffect& fx, UINT technique, UINT) {
    SetTransforms(d, fx);
    auto* block = new Block<MaskValues>;
    MaskValues& m = block->values;
    m.blend = fx.TechniqueName(technique) != kMaskTechniqueTopOnly;
    block->Keep(0, fx.Texture("g_texMask"));
    m.mask = GfxMakeTexelSampler(block->textures[0], true, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    m.forced = ToRgba(fx.Vector("g_vForcedRGBA"));
    for (DWORD stage = 0; stage < 2; ++stage) {
        d->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        SetFilter(d, stage, D3DTEXF_LINEAR);
    }
    d->SetTexture(0, fx.Texture("g_texTop"));
    d->SetTexture(1, m.blend ? fx.Texture("g_texBtm") : nullptr);
    SetAlphaBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    InstallProgram(d, MaskPixels, block);
    return true;
}

// ---- electric ----
// With (u, v) the texture coordinates, y = 2 v - 1 across the strip and
// s = fTime_0_X x fSpeed / 256 the scroll:
//   n     = 2 x average(noise(u + s, v x fVertNoise), noise(u + s + fSampleDist, v x fVertNoise)) - 1
//   d     = |y - n x fHeight|                                  distance from the bolt
//   glow  = fGlowStrength x max(0, 1 - d / fGlowFallOff)
//   amb   = fAmbientGlow x max(0, 1 - |y| / fAmbientGlowHeightScale)
//   colour = g_vForcedRGBA with alpha x clamp(glow + amb, 0, 1), added onto the target
// noise = red channel of g_texNoise (bilinear, wrapping).
struct ElectricValues {
    GfxTexelSampler noise;
    float glowStrength, height, glowFallOff, scroll, sampleDist, ambientGlow, ambientScale, vertNoise;
    Rgba forced;
};

void ElectricPixels(const GfxPixelChunk& c, const void* context) {
    const auto& e = *static_cast<const ElectricValues*>(context);
    float u0[kGfxChunk], u1[kGfxChunk], vn[kGfxChunk];
    for (int i = 0; i < c.n; ++i) {
        u0[i] = c.u[0][i] + e.scroll;
        u1[i] = u0[i] + e.sampleDist;
        vn[i] = c.v[0][i] * e.vertNoise;
    }
    uint32_t n0[kGfxChunk], n1[kGfxChunk];
    GfxSampleTexels(e.noise, u0, vn, c.n, n0);
    GfxSampleTexels(e.noise, u1, vn, c.n, n1);
    for (int i = 0; i < c.n; ++i) {
        const float noise = (static_cast<float>((n0[i] >> 16) & 0xFF) + static_cast<float>((n1[i] >> 16) & 0xFF)) /
                                255.0f - 1.0f;
        const float y = 2.0f * c.v[0][i] - 1.0f;
        const float dist = std::fabs(y - noise * e.height);
        const float glow = e.glowFallOff > 0 ? e.glowStrength * std::max(0.0f, 1.0f - dist / e.glowFallOff) : 0.0f;
        const float amb =
            e.ambientScale > 0 ? e.ambientGlow * std::max(0.0f, 1.0f - std::fabs(y) / e.ambientScale) : 0.0f;
        c.out[i] = Pack(Rgba{e.forced.r, e.forced.g, e.forced.b, e.forced.a * std::clamp(glow + amb, 0.0f, 1.0f)});
    }
}

bool ElectricPass(GfxDevice* d, const GfxEffect& fx, UINT, UINT) {
    SetTransforms(d, fx);
    auto* block = new Block<ElectricValues>;
    ElectricValues& e = block->values;
    block->Keep(0, fx.Texture("g_texNoise"));
    e.noise = GfxMakeTexelSampler(block->textures[0], true);
    e.glowStrength = fx.Float("fGlowStrength");
    e.height = fx.Float("fHeight");
    e.glowFallOff = fx.Float("fGlowFallOff");
    e.scroll = fx.Float("fTime_0_X") * fx.Float("fSpeed") / 256.0f;
    e.sampleDist = fx.Float("fSampleDist");
    e.ambientGlow = fx.Float("fAmbientGlow");
    e.ambientScale = fx.Float("fAmbientGlowHeightScale");
    e.vertNoise = fx.Float("fVertNoise");
    e.forced = ToRgba(fx.Vector("g_vForcedRGBA"));
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    SetAlphaBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    InstallProgram(d, ElectricPixels, block);
    return true;
}

// ---- spot light ----
// With p the pixel's position in the viewport as fractions of its size,
// (mx, my) = g_vMouseCoordsXY_NDC and (rx, ry) = g_vRadiusParams.xy:
//   d = length((p.x - mx) / rx, (p.y - my) / ry)              1 on the radius
//   colour = lerp(g_vColorLight, g_vColorDark, min(d, 1))
// so the light colour sits under the mouse and the plane colour from the
// radius on (everywhere when a radius is 0).
struct SpotValues {
    float left, top, width, height;  // viewport in target pixels
    float mx, my, rx, ry;
    Rgba dark, light;
    uint32_t plane;  // the colour from the radius on
};

uint32_t SpotColor(const SpotValues& s, float t) {
    return Pack(Rgba{s.light.r + (s.dark.r - s.light.r) * t, s.light.g + (s.dark.g - s.light.g) * t,
                     s.light.b + (s.dark.b - s.light.b) * t, s.light.a + (s.dark.a - s.light.a) * t});
}

// The light covers a small part of a plane that fills the screen: only the
// pixels near it are worked out, the rest take the plane colour (d >= 1 there,
// as |dx| >= 1 or |dy| >= 1 alone makes it).
void SpotPixels(const GfxPixelChunk& c, const void* context) {
    const auto& s = *static_cast<const SpotValues*>(context);
    const bool lit = s.rx > 0 && s.ry > 0;
    const float py = (static_cast<float>(c.y) - s.top) / s.height;
    const float dy = lit ? (py - s.my) / s.ry : 0.0f;
    int from = c.n, to = c.n;
    if (lit && std::fabs(dy) < 1.0f) {
        // |dx| < 1 lies inside these columns; two more on each side leave the
        // rounding of the bounds no say.
        const float lo = std::floor(s.left + s.width * (s.mx - s.rx)) - 2.0f;
        const float hi = std::ceil(s.left + s.width * (s.mx + s.rx)) + 2.0f;
        const float first = static_cast<float>(c.x), end = static_cast<float>(c.x + c.n);
        if (lo < hi) {  // not for a position or radius that is no number
            from = static_cast<int>(std::clamp(lo, first, end)) - c.x;
            to = static_cast<int>(std::clamp(hi, first, end)) - c.x;
        }
    }
    std::fill(c.out, c.out + from, s.plane);
    for (int i = from; i < to; ++i) {
        const float px = (static_cast<float>(c.x + i) - s.left) / s.width;
        const float dx = (px - s.mx) / s.rx;
        c.out[i] = SpotColor(s, std::min(std::sqrt(dx * dx + dy * dy), 1.0f));
    }
    std::fill(c.out + std::max(from, to), c.out + c.n, s.plane);
}

// The spot light has no matrix parameter: it draws with the transforms the
// renderer applied (CQXRenderer::ApplyTransforms).
bool SpotPass(GfxDevice* d, const GfxEffect& fx, UINT, UINT) {
    auto* block = new Block<SpotValues>;
    SpotValues& s = block->values;
    D3DVIEWPORT9 vp;
    d->GetViewport(&vp);
    s.left = static_cast<float>(vp.X);
    s.top = static_cast<float>(vp.Y);
    s.width = static_cast<float>(std::max<DWORD>(vp.Width, 1));
    s.height = static_cast<float>(std::max<DWORD>(vp.Height, 1));
    const D3DVECTOR4 mouse = fx.Vector("g_vMouseCoordsXY_NDC"), radius = fx.Vector("g_vRadiusParams");
    s.mx = mouse.x;
    s.my = mouse.y;
    s.rx = radius.x;
    s.ry = radius.y;
    s.dark = ToRgba(fx.Vector("g_vColorDark"));
    s.light = ToRgba(fx.Vector("g_vColorLight"));
    s.plane = SpotColor(s, 1.0f);
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    SetAlphaBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    InstallProgram(d, SpotPixels, block);
    return true;
}

} // namespace

void RegisterMaterialPrograms() {
    RegisterGfxEffectProgram({kProgramSimple, SimplePass, nullptr});
    RegisterGfxEffectProgram({kProgramParticle, ParticlePass, nullptr});
    RegisterGfxEffectProgram({kProgramWave, WavePass, nullptr});
    RegisterGfxEffectProgram({kProgramMask, MaskPass, nullptr});
    RegisterGfxEffectProgram({kProgramElectric, ElectricPass, nullptr});
    RegisterGfxEffectProgram({kProgramSpotLight, SpotPass, nullptr});
}

} // namespace QX20
