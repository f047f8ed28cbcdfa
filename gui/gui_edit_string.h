#pragma once
// The edit field: one line of text entry. Characters the font can draw are
// appended at the end up to a maximum length, Backspace removes from the
// end, Enter posts c_nGUIMsg3_KeyReturn; there is no caret movement,
// selection or clipboard. The caret is a line after the text while the
// field has the key focus. The text stays valid UTF-16: a surrogate pair is
// appended, cut and removed whole.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_control.h"

namespace QX20 {

class CGImgFontR;

class CGUIEditString3 : public CGUIControlClone<CGUIEditString3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;

    CGUIEditString3();
    ~CGUIEditString3() override;

    int GetClassID() const override { return 0x70C; }

    // Releases the font, then the control's Clear; the text stays.
    void Clear() override;
    // The common record, then int32 version 1 and the field's fields (the
    // text is not stored). Reading ends with the font fetched.
    bool Serialize(CGRecord& r) override;
    // The translation when the text is a string-table key, else the text,
    // shortened to m_nMaxChars units without splitting a surrogate pair.
    bool SetText(const char16_t* text) override;
    const char16_t* GetText() const override { return m_strText.c_str(); }
    // False without a renderer or a font.
    bool Draw(CQXRenderer* renderer) override;
    void Relocalise() override;
    // One UTF-16 unit, appended up to repeat times while there is room and
    // the font has its glyph; always true (a character is consumed).
    bool OnChar(uint32_t ch, int32_t repeat, uint32_t flags) override;
    // Backspace removes from the end (true); Enter posts
    // c_nGUIMsg3_KeyReturn and answers false, as does any other key.
    bool OnKeyDown(uint32_t key, int32_t repeat, uint32_t flags) override;
    bool CanTakeFocus() const override { return true; }
    void SetFocus() override { m_blHasFocus = true; }
    void KillFocus() override { m_blHasFocus = false; }
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    // The font named m_strFontName; a failed lookup keeps the old font.
    void UpdateFont();
    bool HasFocus() const { return m_blHasFocus; }

    // Without a new reference.
    CGImgFontR* PeekFont() const { return m_pFont; }

    CGString m_strFontName;
    int32_t m_nMaxChars = 32;
    CGRect m_rcTextArea{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontShadowColor = 0xFF000000u;
    uint32_t m_dwFontTextParams = 0x40;

    QX_DECLARE_EDIT_PARAMS();

private:
    // The field's part of the record, which a copy takes whole.
    bool SerializeOwn(CGRecord& r);
    // Appends one unit when there is room and the font has it; false when
    // the repeat must stop.
    bool AppendUnit(char16_t unit);
    // A high surrogate whose low half never came is dropped.
    void DropDanglingHighSurrogate();

    CGImgFontR* m_pFont = nullptr;  // counted, lent by the manager's cache
    CGString m_strText;
    bool m_blHasFocus = true;

    friend struct GUIEditStringAccess;
};

} // namespace QX20
