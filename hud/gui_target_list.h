#pragma once
// The HUD's task list: the level's current targets as numbered lines in an
// image font. New lines fade in at the front, vanished ones fade out; lines
// whose priority is too high can be hidden and the text lines limited; the
// rectangle can follow the contents between a minimum and a maximum width.
// A change of the lines posts a command and fires a list; a change of the
// rectangle fires a second list, so the window can move its neighbours.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_control.h"
#include "gui/gui_data_block.h"
#include "render/text_layout.h"

namespace QX20 {

class CGImgFontR;
class CGLevel;
class CGUIMessageArray;

// The list's saved state: the control block and the hash of its lines.
class CGUITargetListDataBlock : public CGUIControlDataBlock {
public:
    CGUITargetListDataBlock() : CGUIControlDataBlock(nGUIDB_TargetList) {}
    // The control block, then int32 version 1 (any version reads) and the hash.
    bool Serialize(CGRecord& r) override;

    uint32_t m_dwHashCode = 0;
};

class CGUITargetList3 : public CGUIControlClone<CGUITargetList3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 7;

    enum ELineState : int32_t {
        nLine_Shown = 0,
        nLine_FadingIn = 1,
        nLine_FadingOut = 2,
    };

    // One shown target.
    struct Line {
        CGString m_strTextID;
        CGString m_strText;
        CGString m_strNumbered;  // "n) " and the text
        CGTextLayout m_Layout;
        int32_t m_nState = nLine_Shown;
        int32_t m_nPriority = 0;
        float m_fAlpha = 1.0f;
        bool m_blPresent = false;

        // Shown and fading out start at full strength, fading in at none.
        void SetState(int32_t state)
        {
            m_nState = state;
            m_fAlpha = state == nLine_FadingIn ? 0.0f : 1.0f;
        }
    };

    CGUITargetList3();
    ~CGUITargetList3() override;

    int GetClassID() const override { return 0x712; }

    // Empties and lets go of both lists, the source and the font; deletes the lines.
    void Clear() override;
    // The common record, then int32 version 7 and the list's fields (the font
    // colour twice, the hash written and skipped). Reading ends with the font
    // and the automatic layout.
    bool Serialize(CGRecord& r) override;
    bool CopyFrom(const CGUIControl3* other) override;
    // A type-6 block: the control block and the hash.
    CGUIControlDataBlock* CreateDataBlock() override;
    bool FillDataBlock(CGUIControlDataBlock* block) override;
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;
    // The frame's level becomes the source.
    void BindLevelFrame(CGLevelFrame* frame) override;
    // Synchronises with the source, runs the fades and announces a change.
    // The common update (fades, queue) never runs.
    void Update(float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    // The lines take the targets' new texts; the font again and the layout.
    void Relocalise() override;
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;
    // "m_dwHashCode" by name, outside the editor's list.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;
    bool GetParamValue(const char16_t* name, CEditParamValue& value) const override;

    // Holds the level (counted) and builds a line per target, all shown.
    virtual void SetTargetSource(CGLevel* level);
    // With a new reference, or null.
    virtual CGLevel* GetTargetSource() const;

    // The area and the wrap width its width gives, as reading a record sets them.
    void SetArea(const CGRect& area)
    {
        m_rcArea = area;
        m_fCurWidth = area.right - area.left;
    }
    // The font named m_strFontName; a failed lookup keeps the old one.
    void UpdateFont();
    // Renumbers and wraps every line; the automatic layout when not fixed.
    void NumberAndLayout();
    // The width from the contents (when not fixed), the height from the
    // shown lines, centred where the rectangle was.
    void RecalcLayout();

    int GetLineCount() const { return static_cast<int>(m_Lines.size()); }
    // Null out of range.
    const Line* PeekLine(int index) const
    {
        return index >= 0 && index < GetLineCount() ? m_Lines[static_cast<size_t>(index)].get() : nullptr;
    }
    float GetCurrentWidth() const { return m_fCurWidth; }
    CGImgFontR* PeekFont() const { return m_pFont; }

    CGRect m_rcArea;
    bool m_blFixedRect = true;
    float m_fMinWidth = 100.0f;
    float m_fMaxWidth = 100.0f;
    CGString m_strFontName;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwShadowFontColor = 0xFF000000u;
    uint32_t m_dwFontTextParams = 0;
    float m_fFadeInAlphaSpeed = 1.0f;
    float m_fFadeOutAlphaSpeed = 1.0f;
    int32_t m_nMaxPriority = -1;
    uint32_t m_dwHashCode = 0;
    int32_t m_nMaxStringCount = 0;
    int32_t m_nSysCmdID = 0;
    CGString m_strUserCmdID;
    CGUIMessageArray* m_pOnChangeCmdMsgArray = nullptr;     // counted
    CGUIMessageArray* m_pOnRecalcLayoutMsgArray = nullptr;  // counted

    QX_DECLARE_EDIT_PARAMS();

private:
    // Marks the lines the targets still have, adds lines for new targets at
    // the front and fades out the rest.
    void Synchronise();
    bool PassesPriority(const Line& line) const { return m_nMaxPriority < 0 || line.m_nPriority <= m_nMaxPriority; }
    // Null when it cannot be made.
    static std::unique_ptr<Line> MakeLine(const CGString& textID, const CGString& text, int32_t priority,
                                          int32_t state);

    CGLevel* m_pSource = nullptr;    // counted
    CGImgFontR* m_pFont = nullptr;   // counted
    float m_fCurWidth = 0.0f;
    std::vector<std::unique_ptr<Line>> m_Lines;
};

} // namespace QX20
