#pragma once
// The in-game message strip: a label spanning a viewport, at its top or
// bottom over an optional full-width back fill, that shows one message at a
// time: it fades in, stays for its show time (or the time the message
// brings), fades out and hides. The level's logic sends the messages as
// command strings addressed to the bar; the clear word or an empty text
// dismisses the shown one. A new message replaces the shown one at once.

#include <cstdint>

#include "core/math.h"
#include "gui/gui_static_text.h"

namespace QX20 {

// The text that dismisses the shown message (compared ignoring case).
inline constexpr const char16_t* kBlackBarClearCommand = u"blackbarcmd_clear";

class CGUIBlackBar3 : public CGUIControlClone<CGUIBlackBar3, CGUIStaticText3> {
public:
    static constexpr int32_t kRecordVersion = 1;

    enum EAnchor : int32_t {
        nAnchor_Top = 0,
        nAnchor_Bottom = 1,
    };
    enum EState : int32_t {
        nState_Idle = 0,
        nState_Appearing = 1,
        nState_Disappearing = 2,
        nState_Showing = 3,
    };

    CGUIBlackBar3();
    ~CGUIBlackBar3() override;

    int GetClassID() const override { return 0x719; }

    // The label's record, then int32 version 1 (read, not tested), the
    // viewport, the anchor, four margins and three times. Reading ends laid out.
    bool Serialize(CGRecord& r) override;
    // The label's copy, and the bar's settings from another bar.
    bool CopyFrom(const CGUIControl3* other) override;
    // The text area across the viewport inside the side margins, moved to the
    // anchored edge and as high as the text.
    void Refresh() override;
    // The label's text setter, then the cycle: an empty text fades out, a text
    // while showing restarts the show time, any other text fades in.
    bool SetText(const char16_t* text) override;
    // The saved text comes back without the cycle.
    bool ApplyDataBlock(CGUIControlDataBlock* block) override;
    bool Draw(CQXRenderer* renderer) override;
    void Update(float dt) override;
    // The label's: the font and the text again, the state untouched.
    void Relocalise() override;
    // Command strings only: the text (or the clear word) and "showtime=%f".
    bool OnLevelCommand(CGChanelData* data) override;
    // The control's alpha scaled by the fade in or out.
    float GetWorldAlpha() const override;

    int32_t GetState() const { return m_nState; }
    float GetShowTimeOverride() const { return m_fShowTimeOverride; }
    float GetShowTimer() const { return m_fShowTimer; }
    float GetFadeTimer() const { return m_fFadeTimer; }

    CGRect m_rcViewport{0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    int32_t m_nAnchor = nAnchor_Top;
    int32_t m_nMarginLeft = 5;
    int32_t m_nMarginRight = 5;
    int32_t m_nMarginTop = 5;
    int32_t m_nMarginBottom = 5;
    float m_fShowTime = 4.0f;
    float m_fAppearTime = 0.75f;
    float m_fDisappearTime = 0.5f;

    QX_DECLARE_EDIT_PARAMS();

private:
    // While set, text changes are the label's own (layout, restore,
    // relocalise): no refresh and no cycle.
    class PlainTextScope;
    // The bar's part of the record, which a copy takes whole.
    bool SerializeOwn(CGRecord& r);

    float m_fShowTimeOverride = -1.0f;
    int32_t m_nState = nState_Idle;
    float m_fShowTimer = 0.0f;
    float m_fFadeTimer = 0.0f;
    int m_nPlainText = 0;
};

} // namespace QX20
