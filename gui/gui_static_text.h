#pragma once
// The text label: one localised text word-wrapped to the width of its text
// area, drawn with an image font in a text colour and an optional stroke,
// the lines aligned by the text flags and the block placed in the area by
// the box anchors, over an optional filled background. Its text is a
// string-table key, looked up again after a language switch, or a text set
// at run time (by the game, a message, a level command or a state block).
// Buttons, check boxes and sliders own one as their caption.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_control.h"
#include "gui/gui_data_block.h"
#include "render/text_layout.h"

namespace QX20 {

class CGImgFontR;

// The label's saved state: the control block and the shown text.
class CGUIStaticTextDataBlock : public CGUIControlDataBlock {
public:
    CGUIStaticTextDataBlock() : CGUIControlDataBlock(nGUIDB_StaticText) {}
    // The control block, then int32 version 1 (any version reads) and the text.
    bool Serialize(CGRecord& r) override;

    CGString m_strText;
};

class CGUIStaticText3 : public CGUIControlClone<CGUIStaticText3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 2;
    // The narrowest wrap width an area gives.
    static constexpr float kMinWrapWidth = 8.0f;

    CGUIStaticText3();
    ~CGUIStaticText3() override;

    int GetClassID() const override { return 0x703; }

    // Empties the layout, releases the font, then the control's Clear.
    void Clear() override;
    // The common record, then int32 version 2 and the label's fields; a
    // version-1 record has no box anchors and takes the text flags for them.
    // Reading ends with the font fetched and the text laid out.
    bool Serialize(CGRecord& r) override;
    // A type-10 block: the control block and the shown text. Fill and apply
    // refuse blocks of another type; applying sets the text again, so a key
    // shows its current translation.
    CGUIControlDataBlock* CreateDataBlock() override;
    bool FillDataBlock(CGUIControlDataBlock* block) override;
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;
    // The translation when the text is a string-table key, else the text
    // itself, wrapped with the font; false without a font or a text.
    bool SetText(const char16_t* text) override;
    const char16_t* GetText() const override { return m_strText.c_str(); }
    bool Draw(CQXRenderer* renderer) override;
    void Relocalise() override;
    // A command string sets the text.
    bool OnLevelCommand(CGChanelData* data) override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    bool CopyFrom(const CGUIControl3* other) override;

    // The area and the wrap width (its width, at least 8); the shown text is
    // laid out again, or the key's text when nothing is shown.
    void SetTextArea(const CGRect& area);
    // Holds the font (counted) in place of the old one; false for null.
    bool SetFont(CGImgFontR* font);
    // The font named m_strFontName; a failed lookup keeps the old font.
    void UpdateFont();
    // Line count x line height (the line count without a font).
    int GetTextHeight() const { return m_Layout.GetHeight(m_pFont); }

    // Without a new reference.
    CGImgFontR* PeekFont() const { return m_pFont; }
    const CGTextLayout& GetLayout() const { return m_Layout; }
    const CGRect& GetTextArea() const { return m_rcTextArea; }

    CGString m_strFontName;
    CGString m_strTextID;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontShadowColor = 0xFF000000u;
    uint32_t m_dwFontTextParams = 0;
    uint32_t m_dwTextBoxAlignParams = 0;
    uint32_t m_dwBackColor = 0xFF808080u;
    bool m_blDrawBack = false;
    int32_t m_nBackMarginH = 4;
    int32_t m_nBackMarginV = 4;
    // Editor aid: outlines the area; neither stored nor in the state block.
    bool m_blShowRect = false;

    QX_DECLARE_EDIT_PARAMS();

protected:
    // For labels that draw the laid-out lines their own way.
    CGTextLayout& DrawLayout() { return m_Layout; }

private:
    CGImgFontR* m_pFont = nullptr;  // counted, lent by the manager's cache
    CGTextLayout m_Layout;
    CGRect m_rcTextArea{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
    CGString m_strText;

    friend struct GUIStaticTextAccess;
};

} // namespace QX20
