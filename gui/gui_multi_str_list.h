#pragma once
// The multi-line list: a column of paragraphs, each word-wrapped once, when
// it is added, to the width of the list area, and drawn one below the other
// from the area's top until the area is full. It takes no input and has no
// selection; an optional number stands left of each paragraph.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "gui/gui_control.h"
#include "render/text_layout.h"

namespace QX20 {

class CGImgFontR;

// m_nFlags
inline constexpr uint32_t kMultiStrList_ShowNumbers = 0x1;

class CGUIMultiStrList3 : public CGUIControlClone<CGUIMultiStrList3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;
    // The narrowest wrap width a paragraph gets.
    static constexpr float kMinWrapWidth = 16.0f;

    CGUIMultiStrList3();
    ~CGUIMultiStrList3() override;

    int GetClassID() const override { return 0x720; }

    void Clear() override;
    // The common record, then int32 version 1 and the list's fields (the
    // paragraphs are not stored). Reading ends with the font fetched.
    bool Serialize(CGRecord& r) override;
    // False without a renderer or a font.
    bool Draw(CQXRenderer* renderer) override;
    // The font again; paragraphs are neither translated nor wrapped again.
    void Relocalise() override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    // A paragraph wrapped now with the current font and area (empty without
    // a font); false for null or a full list.
    bool AddString(const char16_t* text);
    void RemoveAllStrings();
    int32_t GetCount() const { return static_cast<int32_t>(m_arrParagraphs.GetCount()); }
    // Null out of range.
    const CGTextLayout* GetParagraph(int32_t i) const;
    // The font named m_strFontName; a failed lookup keeps the old font.
    void UpdateFont();

    // Without a new reference.
    CGImgFontR* PeekFont() const { return m_pFont; }

    CGString m_strFontName;
    CGRect m_rcListArea{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
    int32_t m_nMaxStrCount = 16;
    uint32_t m_nFlags = kMultiStrList_ShowNumbers;
    int32_t m_nStringMarginV = 0;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontShadowColor = 0xFF000000u;
    uint32_t m_dwFontTextParams = 0x40;
    // Editor preview text; not stored.
    CGString m_strTestString;

    QX_DECLARE_EDIT_PARAMS();

private:
    // The list's part of the record, which a copy takes whole.
    bool SerializeOwn(CGRecord& r);
    void TestFill();

    CGImgFontR* m_pFont = nullptr;  // counted, lent by the manager's cache
    CGOwnedArray<CGTextLayout> m_arrParagraphs;

    friend struct GUIMultiStrListAccess;
};

} // namespace QX20
