/*
 * Makes an image font drawable and draws or measures one line of its text. Create copies the
 * font's metrics and name and shares its glyph table and atlas picture. It then builds the text
 * effect and the atlas texture through OnCreateResources, which the device-loss protocol also
 * calls for one resource kind at a time. GetTextWidth and DrawText advance through the text by the
 * same rule: glyph width plus spacing, lead kerning from the second position on, and trail kerning
 * before the last position. DrawText writes six-vertex quads into the renderer's shared dynamic
 * vertex buffer and draws them in batches with pass 0 of the effect.
 */
#include "render/img_font_r.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

using namespace qxplat;

// Fourteen entries: two with value 0, then one for each flag bit from 0x1 to 0x800.
const CGFontTextFlagName kFontTextFlagNames[14] = {
    {0, u"<left>"},
    {0, u"<top>"},
    {kFontHCenter, u"<hcenter>"},
    {kFontVCenter, u"<vcenter>"},
    {kFontRight, u"<right>"},
    {kFontBottom, u"<bottom>"},
    {kFontTopBaseline, u"<top_baseline>"},
    {kFontBottomBaseline, u"<bottom_baseline>"},
    {kFontDrawFiltered, u"<draw_filtered>"},
    {kFontDrawZEnable, u"<draw_z_enable>"},
    {kFontDrawShadow, u"<draw_shadow>"},
    {kFontDrawBright, u"<draw_bright>"},
    {kFontDrawStroke4, u"<draw_stroke_4>"},
    {kFontDrawStroke8, u"<draw_stroke_8>"},
};

namespace {

// Glyph records come from files: sums of their fields are kept in 64 bits and
// answered within the int range, so extreme values cannot overflow.
int ClampToInt(int64_t v) {
    // For example, a sum of 3,000,000,000 answers INT32_MAX instead of wrapping to a negative
    // width.
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v));
}

// Quads the shared buffer holds in one batch: two glyphs' room stays free.
int BatchCapacity(const CQXRBaseVB* vb) { return vb->GetCapacity() / kFontGlyphBytes - 2; }

// Two triangles: left-bottom, left-top, right-bottom; left-top, right-top, right-bottom.
void WriteQuad(CVertexCT1* out, const CFontSymbol& g, float px, float py, float pz, uint32_t argb, float atlasW,
               float atlasH) {
    // Edges sit half a pixel before the pen position; a glyph 8 wide at px 10 spans 9.5 to 17.5.
    const float l = px - 0.5f, r = px + static_cast<float>(g.m_nWidth) - 0.5f;
    const float t = py - 0.5f, b = py + static_cast<float>(g.m_nHeight) - 0.5f;
    // Texture coordinates are the glyph's atlas rectangle divided by the atlas size; atlas x 64 on
    // a 256-wide atlas gives u 0.25.
    const float ul = static_cast<float>(g.m_nAtlasX) / atlasW;
    const float ur = (static_cast<float>(g.m_nAtlasX) + static_cast<float>(g.m_nWidth)) / atlasW;
    const float vt = static_cast<float>(g.m_nAtlasY) / atlasH;
    const float vb = (static_cast<float>(g.m_nAtlasY) + static_cast<float>(g.m_nHeight)) / atlasH;
    out[0] = CVertexCT1{l, b, pz, argb, ul, vb};
    out[1] = CVertexCT1{l, t, pz, argb, ul, vt};
    out[2] = CVertexCT1{r, b, pz, argb, ur, vb};
    out[3] = CVertexCT1{l, t, pz, argb, ul, vt};
    out[4] = CVertexCT1{r, t, pz, argb, ur, vt};
    out[5] = CVertexCT1{r, b, pz, argb, ur, vb};
}

} // namespace

CGImgFontR::CGImgFontR() = default;

// Clear drops the shared glyph table, atlas picture, texture and effect references.
CGImgFontR::~CGImgFontR() { Clear(); }

void CGImgFontR::ReleaseEffect() {
    if (m_pEffect)
        m_pEffect->Release();
    m_pEffect = nullptr;
    // The handles belong to the released effect, so they are nulled with it rather than reused
    // with an effect loaded later.
    m_hTexDiffuse = m_hWVP = m_hTexFilter = m_hZEnable = m_hColorOp = nullptr;
}

void CGImgFontR::Clear() {
    m_Metrics = CGImgFontMetrics{};
    m_strName.Clear();
    AssignRef(m_pMarkup, nullptr);
    AssignRef(m_pTexture, nullptr);
    AssignRef(m_pAtlasImage, nullptr);
    ReleaseEffect();
    // The size resets to 1, not 0, so the divisions in WriteQuad never divide by zero.
    m_fAtlasWidth = 1.0f;
    m_fAtlasHeight = 1.0f;
}

bool CGImgFontR::Create(CQXRenderer* renderer, CGImgFont* font) {
    if (!renderer || !font)
        return false;
    // Clearing first lets a second Create replace everything the first one took.
    Clear();
    m_Metrics = font->GetMetrics();
    m_strName.Assign(font->GetName().c_str());
    AssignRef(m_pMarkup, font->GetMarkup());
    AssignRef(m_pAtlasImage, font->GetAtlas());
    // Both resources are attempted even when the effect fails, so the texture is still made; the
    // answer is true only when both exist.
    const bool effect = OnCreateResources(nEDXRT_Pure, renderer);
    const bool texture = OnCreateResources(nEDXRT_Managed, renderer);
    return effect && texture;
}

bool CGImgFontR::OnCreateResources(EDXResourceType type, CQXRenderer* renderer) {
    if (type == nEDXRT_Managed) {
        // Each branch answers true at once when its resource already exists, so repeated create
        // events do nothing; an unknown type also answers true.
        if (m_pTexture)
            return true;
        if (!m_pAtlasImage || !renderer)
            return false;
        // The font's name is the texture cache's key for its atlas.
        m_pAtlasImage->SetName(m_strName.c_str());
        renderer->SetDataFolder();
        m_pTexture = renderer->CreateTextureFromImage(m_pAtlasImage);
        if (!m_pTexture)
            return false;
        CQXRTextureDesc desc;
        // The size changes only for a valid description with positive sides; otherwise the
        // previous size stays (1 after Clear).
        if (SUCCEEDED(m_pTexture->GetDesc(&desc)) && desc.Width > 0 && desc.Height > 0) {
            m_fAtlasWidth = static_cast<float>(desc.Width);
            m_fAtlasHeight = static_cast<float>(desc.Height);
        }
        return true;
    }
    if (type == nEDXRT_Pure) {
        if (m_pEffect)
            return true;
        if (!renderer)
            return false;
        m_pEffect = renderer->LoadEffect(kTextRenderFxFile);
        if (!m_pEffect)
            return false;
        // A name the effect lacks leaves its handle null.
        m_hTexDiffuse = m_pEffect->GetParameterByName(nullptr, "g_texDiffuse");
        m_hWVP = m_pEffect->GetParameterByName(nullptr, "g_mtrxWVP");
        m_hTexFilter = m_pEffect->GetParameterByName(nullptr, "g_dwTexFilter");
        m_hZEnable = m_pEffect->GetParameterByName(nullptr, "g_dwZEnable");
        m_hColorOp = m_pEffect->GetParameterByName(nullptr, "g_dwColorOp");
        return true;
    }
    return true;
}

void CGImgFontR::OnReleaseResources(EDXResourceType type) {
    // Only the texture is dropped; the atlas picture is kept, so a later managed create event can
    // rebuild the texture from it.
    if (type == nEDXRT_Managed)
        AssignRef(m_pTexture, nullptr);
    else if (type == nEDXRT_Pure)
        ReleaseEffect();
}

int CGImgFontR::GetCharWidth(char16_t c) const {
    const CFontSymbol* g = Glyph(c);
    return g ? g->m_nWidth : 0;
}

bool CGImgFontR::HasChar(char16_t c) const { return Glyph(c) != nullptr; }

int CGImgFontR::GetTextWidth(const char16_t* text, int length) const {
    if (!text || !m_pMarkup)
        return 0;
    // Any length of 0 or less measures up to the NUL.
    const int n = length > 0 ? length : static_cast<int>(StrLen16(text));
    int64_t width = 0;
    // For "AB" with widths 5 and 7, spacing 1, A's trail 2 and B's lead -1: A gives 5+1+2 = 8 and
    // B gives 7+1-1 = 7, so the width is 15. A character without a glyph adds nothing, not even
    // spacing, but kerning still follows the index, not the previous drawn glyph.
    for (int i = 0; i < n; ++i) {
        const CFontSymbol* g = Glyph(text[i]);
        if (!g)
            continue;
        width += static_cast<int64_t>(g->m_nWidth) + m_Metrics.m_nSpacing;
        if (i > 0)
            width += g->m_nKerningLead;
        if (i < n - 1)
            width += g->m_nKerningTrail;
    }
    return ClampToInt(width);
}

int CGImgFontR::DrawText(CQXRenderer* renderer, const char16_t* text, int length, float x, float y, float z,
                         uint32_t argb, uint32_t flags) {
    if (!renderer || !m_pMarkup || !m_pTexture || !text || !m_pEffect || !renderer->GetDevice())
        return 0;
    CRefPtr<CQXRDynamicVB> vb = CRefPtr<CQXRDynamicVB>::Adopt(renderer->GetSharedVB());
    if (!vb)
        return 0;
    const int capacity = BatchCapacity(vb.Get());
    // A buffer without room for a glyph and its shadow could never flush.
    if (capacity < 2)
        return 0;
    const int n = length >= 1 ? length : static_cast<int>(StrLen16(text));
    if (n <= 0)
        return 0;

    // Alignments add up: centre uses half the width rounded down by the shift (15 gives 7), and
    // centre with right together move x back by both amounts. The vertical flags add up the same
    // way.
    if (flags & kFontHCenter)
        x -= static_cast<float>(GetTextWidth(text, n) >> 1);
    if (flags & kFontRight)
        x -= static_cast<float>(GetTextWidth(text, n));
    if (flags & kFontVCenter)
        y -= static_cast<float>(m_Metrics.m_nLineHeight >> 1);
    if (flags & kFontBottom)
        y -= static_cast<float>(m_Metrics.m_nLineHeight);
    if (flags & kFontBottomBaseline)
        y -= static_cast<float>(m_Metrics.m_nBottomBaseline);
    if (flags & kFontTopBaseline)
        y -= static_cast<float>(m_Metrics.m_nTopBaseline);

    GfxDevice* device = renderer->GetDevice();
    renderer->SetVertexFmt();
    renderer->SetStreamSource(vb.Get());
    m_pEffect->SetInt(m_hTexFilter, (flags & kFontDrawFiltered) ? 2 : 1);
    m_pEffect->SetInt(m_hZEnable, (flags & kFontDrawZEnable) ? 1 : 0);
    m_pEffect->SetInt(m_hColorOp, (flags & kFontDrawBright) ? 5 : 4);
    m_pEffect->SetTexture(m_hTexDiffuse, m_pTexture->GetD3DTexture());
    D3DMATRIX wvp;
    static_assert(sizeof wvp.m == sizeof renderer->GetCombinedMatrix().m);
    // The static_assert makes sure the whole combined matrix fits the copy.
    std::memcpy(wvp.m, renderer->GetCombinedMatrix().m, sizeof wvp.m);
    m_pEffect->SetMatrix(m_hWVP, &wvp);

    // Truncation starts the line on a whole pixel (-3.7 becomes -3); later advances are whole
    // numbers, so every glyph stays on whole pixels.
    float px = std::trunc(x);
    const float py = std::trunc(y);
    // The shadow keeps 60% of the alpha and has black RGB; alpha 255 gives 153, so the shadow
    // colour is 0x99000000.
    const uint32_t shadow = ((argb >> 24) * 6 / 10) << 24;
    const bool withShadow = (flags & kFontDrawShadow) != 0;

    // Draws two triangles per quad from vertex 0. Only pass 0 is used, whatever pass count Begin
    // reports.
    auto flush = [&](int quads) {
        if (quads <= 0)
            return;
        UINT passes = 0;
        if (SUCCEEDED(m_pEffect->Begin(&passes, 0))) {
            if (SUCCEEDED(m_pEffect->BeginPass(0))) {
                device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(2 * quads));
                m_pEffect->EndPass();
            }
            m_pEffect->End();
        }
    };

    auto* out = static_cast<CVertexCT1*>(vb->Lock(0));
    // When the first lock fails, nothing is drawn and the answer is 0.
    if (!out)
        return 0;
    int quads = 0;
    int64_t advance = 0;
    // Flushes a full batch and starts the next; false when the buffer cannot be locked again.
    auto countQuad = [&]() {
        // A batch is drawn as soon as it holds capacity quads; with capacity 98, the 98th quad
        // triggers the draw and the relock.
        if (++quads < capacity)
            return true;
        vb->Unlock();
        flush(quads);
        quads = 0;
        out = static_cast<CVertexCT1*>(vb->Lock(0));
        return out != nullptr;
    };
    bool writing = true;
    // After a failed relock the loop stops, so the remaining characters are neither drawn nor
    // counted in the advance.
    for (int i = 0; i < n && writing; ++i) {
        const CFontSymbol* g = Glyph(text[i]);
        if (!g)
            continue;
        const float top = py + static_cast<float>(g->m_nOffsetY);
        if (i > 0) {
            px += static_cast<float>(g->m_nKerningLead);
            advance += g->m_nKerningLead;
        }
        // The shadow sits one pixel right and down, at z + 1, and is written before its glyph, so
        // in the same batch it is drawn first.
        if (withShadow) {
            WriteQuad(out + 6 * quads, *g, px + 1.0f, top + 1.0f, z + 1.0f, shadow, m_fAtlasWidth, m_fAtlasHeight);
            writing = countQuad();
        }
        if (writing) {
            WriteQuad(out + 6 * quads, *g, px, top, z, argb, m_fAtlasWidth, m_fAtlasHeight);
            writing = countQuad();
        }
        px += static_cast<float>(g->m_nWidth) + static_cast<float>(m_Metrics.m_nSpacing);
        advance += static_cast<int64_t>(g->m_nWidth) + m_Metrics.m_nSpacing;
        if (i < n - 1) {
            px += static_cast<float>(g->m_nKerningTrail);
            advance += g->m_nKerningTrail;
        }
    }
    // out is null only after a failed relock; then the buffer is not locked and nothing is left to
    // draw.
    if (out) {
        vb->Unlock();
        flush(quads);
    }
    // The advance counts glyphs and kerning only; it does not include the alignment shifts applied
    // to x and y.
    return ClampToInt(advance);
}

} // namespace QX20
