#pragma once
// Image fonts as files hold them: the glyph table (groups of consecutive
// characters, each glyph a rectangle of the atlas picture with its placement)
// and the font file (metrics, glyph table, atlas). The drawable font shares
// the table and the atlas of a loaded font.
//
// File form (".tf3", fallback ".fn"; no header or version):
//   int32 line height, top baseline, bottom baseline, spacing (one 16-byte block)
//   int32 markup present; when non-zero the markup record:
//     int32 group count; per group int32 first, int32 last, int32 glyph count,
//     then the glyph records, 28 bytes each, in one block
//   int32 atlas present; when non-zero the image record of CGImg32.

#include <cstdint>

#include "core/typed_array.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "render/img.h"

namespace QX20 {

class CGRecord;

// One glyph: seven int32 values, in file order.
struct CFontSymbol {
    int32_t m_nAtlasX = 0;       // left edge in the atlas, pixels
    int32_t m_nAtlasY = 0;       // top edge in the atlas
    int32_t m_nWidth = 0;        // also the glyph's advance
    int32_t m_nHeight = 0;
    int32_t m_nOffsetY = 0;      // added to the text's y to place the glyph's top
    int32_t m_nKerningLead = 0;  // added before the glyph unless it opens the text
    int32_t m_nKerningTrail = 0; // added after the glyph unless it ends the text
    bool operator==(const CFontSymbol&) const = default;
};
static_assert(sizeof(CFontSymbol) == 28, "a glyph record is seven int32 values");

// The glyphs of characters first..last, the glyph of c at index c - first.
struct CFontSymbolsGroup {
    CFontSymbolsGroup() = default;
    ~CFontSymbolsGroup() { delete[] m_pSymbols; }
    CFontSymbolsGroup(const CFontSymbolsGroup&) = delete;
    CFontSymbolsGroup& operator=(const CFontSymbolsGroup&) = delete;

    int32_t m_nFirst = 0;
    int32_t m_nLast = 0;
    int32_t m_nCount = 0;  // last - first + 1
    CFontSymbol* m_pSymbols = nullptr;
};

class CFontSymbolsMarkup : public CRefCounter {
public:
    CFontSymbolsMarkup() : m_arrGroups(8) {}
    ~CFontSymbolsMarkup() override { Clear(); }
    CFontSymbolsMarkup(const CFontSymbolsMarkup&) = delete;
    CFontSymbolsMarkup& operator=(const CFontSymbolsMarkup&) = delete;

    // Frees every group with its glyphs.
    void Clear();
    // Appends the group of characters first..last with a copy of its
    // last - first + 1 glyphs; false for an inverted range or no glyphs.
    bool AddGroup(int32_t first, int32_t last, const CFontSymbol* symbols);
    int GetGroupCount() const { return static_cast<int>(m_arrGroups.GetCount()); }
    const CFontSymbolsGroup* GetGroup(int i) const;
    // The glyph of c from the first group that covers it; null when none does.
    const CFontSymbol* FindSymbol(int32_t c) const;

    // The markup record. Reading replaces the groups; it fails (and leaves the
    // markup empty) when a count does not fit in what is left of the stream or
    // a group's glyph count is not last - first + 1.
    bool Serialize(CGRecord& r);

private:
    CGOwnedArray<CFontSymbolsGroup> m_arrGroups;
};

// The four metrics, moved as one 16-byte block.
struct CGImgFontMetrics {
    int32_t m_nLineHeight = 0;
    int32_t m_nTopBaseline = 0;
    int32_t m_nBottomBaseline = 0;
    int32_t m_nSpacing = 0;  // extra advance after every glyph
    bool operator==(const CGImgFontMetrics&) const = default;
};
static_assert(sizeof(CGImgFontMetrics) == 16, "the metrics are four int32 values");

class CGImgFont : public CRefCounter {
public:
    CGImgFont() = default;
    ~CGImgFont() override { Clear(); }
    CGImgFont(const CGImgFont&) = delete;
    CGImgFont& operator=(const CGImgFont&) = delete;

    // Zeroes the metrics, empties the name, releases markup and atlas.
    void Clear();

    // The font record (see the file form above). Reading clears the font
    // first; a record cut short, a bad count or an atlas without pixels fails
    // it and leaves the font cleared.
    bool Serialize(CGRecord& r);
    // Opens the file through the search folders, else under its fallback name,
    // and reads it; the name passed in (not the fallback) becomes the font's name.
    bool LoadFromFile(const char16_t* name);
    // Creates the file relative to the current folder and writes the record.
    bool SaveToFile(const char16_t* name) const;

    const CGString& GetName() const { return m_strName; }
    const CGImgFontMetrics& GetMetrics() const { return m_Metrics; }
    void SetMetrics(const CGImgFontMetrics& metrics) { m_Metrics = metrics; }
    // Without a new reference; null when the file had none.
    CFontSymbolsMarkup* GetMarkup() const { return m_pMarkup; }
    CGImg32* GetAtlas() const { return m_pAtlas; }
    // Keep a reference of their own.
    void SetMarkup(CFontSymbolsMarkup* markup) { AssignRef(m_pMarkup, markup); }
    void SetAtlas(CGImg32* atlas) { AssignRef(m_pAtlas, atlas); }

private:
    CGString m_strName;
    CGImgFontMetrics m_Metrics;
    CGImg32* m_pAtlas = nullptr;
    CFontSymbolsMarkup* m_pMarkup = nullptr;
};

} // namespace QX20
