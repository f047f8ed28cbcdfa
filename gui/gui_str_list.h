#pragma once
// The string list: a single column of selectable one-line strings that the
// game fills at run time (languages, profiles, chapters) and reads the
// selection back from. The mouse and the Up and Down keys select; the row
// under the cursor takes the mouse-over colour, the selected row its own
// colour and one to three outlines; rows may be numbered and centred, and a
// click may post a command carrying the row's text. It neither scrolls nor
// clips: the capacity alone bounds how far it reaches.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "gui/gui_control.h"

namespace QX20 {

class CGImgFontR;

// m_nFlags
inline constexpr uint32_t kStrList_ShowNumbers = 0x1;
inline constexpr uint32_t kStrList_HCenter = 0x2;
inline constexpr uint32_t kStrList_OnClickCmd = 0x8;

class CGUIStrList3 : public CGUIControlClone<CGUIStrList3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 3;

    CGUIStrList3();
    ~CGUIStrList3() override;

    int GetClassID() const override { return 0x70D; }

    // Frees the preview text, deletes the entries, releases the font, then
    // the control's Clear.
    void Clear() override;
    // The common record, then int32 version 3 and the list's fields (the
    // entries are not stored); older versions end earlier. Reading ends with
    // the font fetched.
    bool Serialize(CGRecord& r) override;
    bool Draw(CQXRenderer* renderer) override;
    void Relocalise() override;
    // Up and Down move the selection.
    bool OnKeyDown(uint32_t key, int32_t repeat, uint32_t flags) override;
    int OnLButtonDown(float x, float y, uint32_t keys) override;
    int OnMouseMove(float x, float y, uint32_t keys) override;
    void OnMouseLeave(uint32_t keys) override;
    bool CanTakeFocus() const override { return true; }
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    bool CanAddString() const { return GetCount() < m_nMaxStrCount; }
    // A copy appended while there is room; false for null or a full list.
    bool AddString(const char16_t* text);
    // Selection 0, no hover.
    void RemoveAllStrings();
    // Clamped to the entries, then raised to 0; the hover follows.
    void SetCurSel(int32_t index);
    void ResetCurSel() { m_nCurSel = m_nHover = -1; }
    int32_t GetCurSel() const { return m_nCurSel; }
    int32_t GetHover() const { return m_nHover; }
    // Null when the selection is no entry.
    const char16_t* GetCurSelString() const;
    // The first entry that compares equal (an entry without text compares
    // equal to anything) becomes selected and hovered; false for null, an
    // empty list or no match.
    bool SelectString(const char16_t* text);
    int32_t GetCount() const { return static_cast<int32_t>(m_arrStrings.GetCount()); }
    // Null out of range or for an entry without text.
    const char16_t* GetString(int32_t i) const;
    // The font named m_strFontName; a failed lookup keeps the old font.
    void UpdateFont();
    // Line height + 2 x border lines + 2 + margin; 0 without a font.
    int32_t GetRowHeight() const;
    // The row under a point of the parent's space, or -1.
    int32_t RowAtPoint(float x, float y) const;

    // Without a new reference.
    CGImgFontR* PeekFont() const { return m_pFont; }

    CGString m_strFontName;
    CGRect m_rcListArea{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
    int32_t m_nMaxStrCount = 5;
    uint32_t m_nFlags = kStrList_ShowNumbers;
    int32_t m_nStringMarginV = 0;
    int32_t m_nBorderLinesCount = 3;
    uint32_t m_dwSelBorderColors_0 = 0xFFFFFFFFu;
    uint32_t m_dwSelBorderColors_1 = 0xFF808080u;
    uint32_t m_dwSelBorderColors_2 = 0xFF404040u;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontShadowColor = 0xFF000000u;
    uint32_t m_dwSelStringColor = 0xFFFFFFFFu;
    uint32_t m_dwSelStringShadowColor = 0xFF000000u;
    uint32_t m_dwMouseOverStringColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 0x40;
    // Editor preview text; not stored.
    CGString m_strTestString;

    QX_DECLARE_EDIT_PARAMS();

private:
    // Empties the list and adds the preview text to capacity.
    void TestFill();

    CGImgFontR* m_pFont = nullptr;  // counted, lent by the manager's cache
    CGOwnedArray<CGString> m_arrStrings;  // an entry made from an empty text has no buffer
    int32_t m_nCurSel = 0;
    int32_t m_nHover = -1;

    friend struct GUIStrListAccess;
};

} // namespace QX20
