#pragma once
// The drawable form of an image font: the metrics and glyph table of a loaded
// font, its atlas as a texture and the "text_render.fxo" effect. It draws one
// line of text at a position with a colour and text flags, and measures text.
// Wrapping and placement in a rectangle live above it (CGTextLayout). Main
// thread only; drawing happens between the renderer's begin and end of scene.

#include <cstdint>

#include "core/ref_counter.h"
#include "core/string.h"
#include "platform/gfx/gfx_effect.h"
#include "render/img_font.h"
#include "render/render_callback.h"

namespace QX20 {

class CQXRenderer;
class CQXRTexture;

// Text flags (the m_dwFontTextParams word). Left and top are the absence of bits.
constexpr uint32_t kFontHCenter = 0x1;
constexpr uint32_t kFontVCenter = 0x2;
constexpr uint32_t kFontRight = 0x4;
constexpr uint32_t kFontBottom = 0x8;
constexpr uint32_t kFontTopBaseline = 0x10;
constexpr uint32_t kFontBottomBaseline = 0x20;
constexpr uint32_t kFontDrawFiltered = 0x40;
constexpr uint32_t kFontDrawZEnable = 0x80;
constexpr uint32_t kFontDrawShadow = 0x100;
constexpr uint32_t kFontDrawBright = 0x200;
constexpr uint32_t kFontDrawStroke4 = 0x400;  // outline copies drawn by the text layout
constexpr uint32_t kFontDrawStroke8 = 0x800;

// The names the property tables show for the flags, in bit order after the two plain ones.
struct CGFontTextFlagName {
    uint32_t value;
    const char16_t* name;
};
extern const CGFontTextFlagName kFontTextFlagNames[14];

// The effect every drawable font draws with (its file is in the effect-file table).
constexpr const char16_t* kTextRenderFxFile = u"text_render.fxo";

// One glyph is two triangles of CVertexCT1: six vertices, 144 bytes.
constexpr int32_t kFontGlyphBytes = 144;

class CGImgFontR : public CRefCounter {
public:
    CGImgFontR();
    ~CGImgFontR() override;
    CGImgFontR(const CGImgFontR&) = delete;
    CGImgFontR& operator=(const CGImgFontR&) = delete;

    // Zeroes the metrics, empties the name, drops glyph table, atlas and effect.
    void Clear();
    // Takes metrics, name, glyph table and atlas picture of the font (sharing
    // the last two), then makes the effect and the texture; true only when both
    // could be made.
    bool Create(CQXRenderer* renderer, CGImgFont* font);

    // Device-loss protocol: nEDXRT_Managed is the atlas texture, nEDXRT_Pure the effect.
    bool OnCreateResources(EDXResourceType type, CQXRenderer* renderer);
    void OnReleaseResources(EDXResourceType type);

    // Draws one line (length below 1: up to its NUL) and answers its advance in
    // pixels; 0 when nothing could be drawn.
    int DrawText(CQXRenderer* renderer, const char16_t* text, int length, float x, float y, float z, uint32_t argb,
                 uint32_t flags);
    // The advance of the text (length 0 or less: up to its NUL), kerning by position.
    int GetTextWidth(const char16_t* text, int length) const;
    // The glyph's width without the spacing; 0 when no group covers the character.
    int GetCharWidth(char16_t c) const;
    bool HasChar(char16_t c) const;

    const CGString& GetName() const { return m_strName; }
    const CGImgFontMetrics& GetMetrics() const { return m_Metrics; }
    int GetLineHeight() const { return m_Metrics.m_nLineHeight; }
    int GetSpacing() const { return m_Metrics.m_nSpacing; }
    // Without new references.
    CFontSymbolsMarkup* GetMarkup() const { return m_pMarkup; }
    CQXRTexture* GetTexture() const { return m_pTexture; }
    qxplat::GfxEffect* GetEffect() const { return m_pEffect; }
    CGImg32* GetAtlasImage() const { return m_pAtlasImage; }
    float GetAtlasWidth() const { return m_fAtlasWidth; }
    float GetAtlasHeight() const { return m_fAtlasHeight; }

private:
    const CFontSymbol* Glyph(char16_t c) const { return m_pMarkup ? m_pMarkup->FindSymbol(c) : nullptr; }
    void ReleaseEffect();

    CGString m_strName;
    CGImgFontMetrics m_Metrics;
    CFontSymbolsMarkup* m_pMarkup = nullptr;
    CQXRTexture* m_pTexture = nullptr;
    qxplat::GfxEffect* m_pEffect = nullptr;
    qxplat::D3DXHANDLE m_hTexDiffuse = nullptr;
    qxplat::D3DXHANDLE m_hWVP = nullptr;
    qxplat::D3DXHANDLE m_hTexFilter = nullptr;
    qxplat::D3DXHANDLE m_hZEnable = nullptr;
    qxplat::D3DXHANDLE m_hColorOp = nullptr;
    float m_fAtlasWidth = 1.0f;
    float m_fAtlasHeight = 1.0f;
    CGImg32* m_pAtlasImage = nullptr;
};

} // namespace QX20
