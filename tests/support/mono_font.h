#pragma once
// The one monospaced test font of the text tests: every glyph 8 pixels wide
// plus 2 of spacing, 16 high on lines 20 high, so layouts come out in round
// numbers. Its atlas is opaque white, so on a device each glyph draws as a
// solid 8 x 16 block. Printable ASCII, plus any further ranges a test names.

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/ref_counter.h"
#include "render/img_font.h"
#include "render/img_font_r.h"

namespace qxtest {

constexpr int kMonoGlyphWidth = 8;
constexpr int kMonoSpacing = 2;
constexpr int kMonoAdvance = kMonoGlyphWidth + kMonoSpacing;
constexpr int kMonoLineHeight = 20;
constexpr int kMonoGlyphHeight = 16;

using MonoRanges = std::initializer_list<std::pair<char16_t, char16_t>>;

// The font as it is loaded or written (save it with SaveToFile to hand it to
// a manager by file name).
inline QX20::CRefPtr<QX20::CGImgFont> MakeMonoFontFile(MonoRanges extra = {})
{
    using namespace QX20;
    auto markup = CRefPtr<CFontSymbolsMarkup>::Adopt(new CFontSymbolsMarkup());
    CFontSymbol glyph;
    glyph.m_nWidth = kMonoGlyphWidth;
    glyph.m_nHeight = kMonoGlyphHeight;
    auto addGroup = [&](char16_t first, char16_t last) {
        std::vector<CFontSymbol> glyphs(static_cast<size_t>(last - first + 1), glyph);
        markup->AddGroup(first, last, glyphs.data());
    };
    addGroup(0x20, 0x7E);
    for (const auto& range : extra)
        addGroup(range.first, range.second);
    auto atlas = CRefPtr<CGImg32>::Adopt(new CGImg32());
    atlas->Create(16, 16);
    for (int i = 0; i < 16 * 16; ++i)
        atlas->GetPixels()[i] = 0xFFFFFFFFu;
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont());
    font->SetMetrics({kMonoLineHeight, 16, 4, kMonoSpacing});
    font->SetMarkup(markup.Get());
    font->SetAtlas(atlas.Get());
    return font;
}

// The drawable font; it keeps metrics and glyphs even where the renderer has no device.
inline QX20::CRefPtr<QX20::CGImgFontR> MakeMonoFont(QX20::CQXRenderer* renderer, MonoRanges extra = {})
{
    auto vessel = MakeMonoFontFile(extra);
    auto drawable = QX20::CRefPtr<QX20::CGImgFontR>::Adopt(new QX20::CGImgFontR());
    drawable->Create(renderer, vessel.Get());
    return drawable;
}

} // namespace qxtest
