// The black message bar: its layout by anchor, the appear / show / disappear
// cycle, the level's commands and the full-width back fill.

#include "hud/gui_black_bar.h"

#include <new>

#include "core/chanel_data.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "gui/gui_text_common.h"
#include "objects/text_object_common.h"
#include "render/renderer.h"

namespace QX20 {

// A nesting counter. While it is above zero, SetText goes straight to the static text without a
// Refresh or a state change. This way the base class's Serialize, CopyFrom, ApplyDataBlock and
// Relocalise, and Refresh's own layout steps, set text without starting the fade cycle.
class CGUIBlackBar3::PlainTextScope {
public:
    explicit PlainTextScope(CGUIBlackBar3& bar) : m_bar(bar) { ++m_bar.m_nPlainText; }
    ~PlainTextScope() { --m_bar.m_nPlainText; }
    PlainTextScope(const PlainTextScope&) = delete;
    PlainTextScope& operator=(const PlainTextScope&) = delete;

private:
    CGUIBlackBar3& m_bar;
};

namespace {

// The names and the values pair up by index; the table's count is 2.
constexpr const char16_t* kBlackBarAnchorNames[] = {u"Top", u"Bottom"};
constexpr int32_t kBlackBarAnchorValues[] = {CGUIBlackBar3::nAnchor_Top, CGUIBlackBar3::nAnchor_Bottom};
constexpr CEditEnumTable kBlackBarAnchorTable = {kBlackBarAnchorNames, kBlackBarAnchorValues, 2};

// The setter hook of the layout fields: after an edit, the text area is laid out again.
void RefreshBlackBar(CEditParams* self) { static_cast<CGUIBlackBar3*>(self)->Refresh(); }

template <auto M>
constexpr CEditParamDesc BlackBarLayoutInt(const char16_t* name, const char16_t* caption)
{
    // Stores the integer through the text-parameter setter, then refreshes the layout.
    return EditParam<M>(name, caption)
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<M>, &RefreshBlackBar>);
}

} // namespace

constinit const CEditParamDesc CGUIBlackBar3::s_arrEditParams[] = {
    EditParamGroup(u"Black Bar properties"),
    EditParam<&CGUIBlackBar3::m_rcViewport>(u"m_rcViewport", u"Screen Area")
        .WithSet(&SetTextParamThen<&editparam_detail::SetMember<&CGUIBlackBar3::m_rcViewport>, &RefreshBlackBar>),
    EditParamEnum<&CGUIBlackBar3::m_nAnchor>(u"m_nAnchor", u"Anchor", &kBlackBarAnchorTable)
        .WithSet(&SetTextParamThen<&editparam_detail::SetIntMember<&CGUIBlackBar3::m_nAnchor>, &RefreshBlackBar>),
    BlackBarLayoutInt<&CGUIBlackBar3::m_nMarginLeft>(u"m_nMarginLeft", u"Margin Left"),
    BlackBarLayoutInt<&CGUIBlackBar3::m_nMarginRight>(u"m_nMarginRight", u"Margin Right"),
    BlackBarLayoutInt<&CGUIBlackBar3::m_nMarginTop>(u"m_nMarginTop", u"Margin Top"),
    BlackBarLayoutInt<&CGUIBlackBar3::m_nMarginBottom>(u"m_nMarginBottom", u"Margin Bottom"),
    EditParam<&CGUIBlackBar3::m_fShowTime>(u"m_fShowTime", u"Show Time"),
    EditParam<&CGUIBlackBar3::m_fAppearTime>(u"m_fAppearTime", u"Appear Time"),
    EditParam<&CGUIBlackBar3::m_fDisappearTime>(u"m_fDisappearTime", u"Disappear Time"),
    QX_EDIT_GROUP_END(u"Black Bar properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIBlackBar3, &CGUIStaticText3::s_EditParams);

CGUIBlackBar3::CGUIBlackBar3()
{
    m_nCLSID = GUICLSID_BlackBar;
    m_strID.Assign(u"blackbar_");
    m_nGUICtrlFlags |= kGUICtrl_WantTU;
}

CGUIBlackBar3::~CGUIBlackBar3() { CGUIBlackBar3::Clear(); }

bool CGUIBlackBar3::Serialize(CGRecord& r)
{
    {
        // The static text's part is read with plain text, so a loaded text does not start a fade.
        // The bar's own fields follow, and when reading, the layout is refreshed only after the
        // loaded viewport and margins are in place.
        PlainTextScope plain(*this);
        if (!CGUIStaticText3::Serialize(r))
            return false;
    }
    if (!SerializeOwn(r))
        return false;
    if (r.IsReading())
        Refresh();
    return true;
}

bool CGUIBlackBar3::SerializeOwn(CGRecord& r)
{
    // The version is written as kRecordVersion, and every field below is read whatever its value.
    // The field order here is the record layout, and CopyFrom reuses it.
    int32_t version = kRecordVersion;
    if (!r.Int32(version) || !RectAsFiveFloats(r, m_rcViewport))
        return false;
    r.Int32(m_nAnchor);
    r.Int32(m_nMarginLeft);
    r.Int32(m_nMarginRight);
    r.Int32(m_nMarginTop);
    r.Int32(m_nMarginBottom);
    r.Float(m_fShowTime);
    r.Float(m_fAppearTime);
    r.Float(m_fDisappearTime);
    return r.Ok();
}

bool CGUIBlackBar3::CopyFrom(const CGUIControl3* other)
{
    {
        PlainTextScope plain(*this);
        if (!CGUIStaticText3::CopyFrom(other))
            return false;
    }
    // From another class, only the static text part is copied.
    if (!other || other->GetCLSID() != GUICLSID_BlackBar)
        return true;
    // Copies the fields that SerializeOwn lists, so the field list is kept in one place.
    CopyRecordPart(*this, *static_cast<const CGUIBlackBar3*>(other), &CGUIBlackBar3::SerializeOwn);
    return true;
}

void CGUIBlackBar3::Refresh()
{
    {
        PlainTextScope plain(*this);
        // The width comes first: the text is fitted between the left and right margins, then its
        // height is measured at that width. Any anchor other than top or bottom keeps the full
        // viewport height from this first area.
        CGRect area = m_rcViewport;
        area.left += static_cast<float>(m_nMarginLeft);
        area.right -= static_cast<float>(m_nMarginRight);
        SetTextArea(area);
        const float h = static_cast<float>(GetTextHeight());
        const float back = static_cast<float>(m_nBackMarginV);
        if (m_nAnchor == nAnchor_Top) {
            // Example: viewport top 0, m_nMarginTop 10, m_nBackMarginV 5 and a text height of 40
            // give a text area from 15 to 55, so the fill in Draw spans 10 to 60.
            area.top = m_rcViewport.top + static_cast<float>(m_nMarginTop) + back;
            area.bottom = area.top + h;
            SetTextArea(area);
        } else if (m_nAnchor == nAnchor_Bottom) {
            // Example: viewport bottom 600, m_nMarginBottom 10, back margin 5 and height 40 give a
            // text area from 545 to 585.
            area.bottom = m_rcViewport.bottom - static_cast<float>(m_nMarginBottom) - back;
            area.top = area.bottom - h;
            SetTextArea(area);
        }
    }
    // The control base's refresh runs after the scope has closed.
    CGUIControl3::Refresh();
}

bool CGUIBlackBar3::SetText(const char16_t* text)
{
    // Inside a scope, the text is set plainly and the state is left alone.
    if (m_nPlainText > 0)
        return CGUIStaticText3::SetText(text);
    const bool set = CGUIStaticText3::SetText(text);
    if (set)
        Refresh();
    const char16_t* shown = GetText();
    // A null or empty text starts the fade-out. The fade timer is not reset, so a fade-in that is
    // cut short turns into a fade-out measured from its elapsed time.
    if (!shown || !*shown) {
        // The text is gone at once; only the back fill fades out.
        m_nState = nState_Disappearing;
    } else if (m_nState == nState_Showing) {
        // New text while showing restarts only the show time.
        m_fShowTimer = 0.0f;
    } else {
        // An interrupted fade-out turns into a fade-in from where it stood.
        m_nState = nState_Appearing;
        m_nGUICtrlFlags |= kGUICtrl_Visible;
    }
    return set;
}

bool CGUIBlackBar3::ApplyDataBlock(CGUIControlDataBlock* block)
{
    PlainTextScope plain(*this);
    return CGUIStaticText3::ApplyDataBlock(block);
}

void CGUIBlackBar3::Relocalise()
{
    PlainTextScope plain(*this);
    CGUIStaticText3::Relocalise();
}

bool CGUIBlackBar3::OnLevelCommand(CGChanelData* data)
{
    if (!data || data->GetKind() != nCDK_CmdString)
        return false;
    const auto* command = static_cast<const CGCmdStringChanelData*>(data);
    // The override is reset by every command. When "showtime=" is missing, -1 stays, and Update
    // uses m_fShowTime for any value that is not above zero.
    m_fShowTimeOverride = -1.0f;
    if (command->m_strCmd2.HasText())
        m_fShowTimeOverride = command->m_strCmd2.ToFloat(u"showtime=%f", -1.0f);
    // An empty command, or the clear command compared without case, clears both the text id and
    // the text, which starts the fade-out.
    if (command->m_strCmd.HasText() && command->m_strCmd.CompareNoCase(kBlackBarClearCommand) != 0) {
        // The command may be this bar's own text id: copy before assigning.
        CGString text = command->m_strCmd;
        m_strTextID = text;
        return SetText(text.c_str());
    }
    m_strTextID.Clear();
    return SetText(nullptr);
}

void CGUIBlackBar3::Update(float dt)
{
    CGUIControl3::Update(dt);
    switch (m_nState) {
    case nState_Appearing:
        m_fFadeTimer += dt;
        // A zero appear time ends the phase on the first update. Each phase change zeroes both
        // timers for the next phase.
        if (m_fFadeTimer >= m_fAppearTime) {
            m_nState = nState_Showing;
            m_fShowTimer = 0.0f;
            m_fFadeTimer = 0.0f;
        }
        break;
    case nState_Showing: {
        m_fShowTimer += dt;
        const float limit = m_fShowTimeOverride > 0.0f ? m_fShowTimeOverride : m_fShowTime;
        if (m_fShowTimer >= limit) {
            m_nState = nState_Disappearing;
            // The override applies to a single showing.
            m_fShowTimeOverride = -1.0f;
            m_fShowTimer = 0.0f;
            m_fFadeTimer = 0.0f;
        }
        break;
    }
    case nState_Disappearing:
        m_fFadeTimer += dt;
        if (m_fFadeTimer >= m_fDisappearTime) {
            // The bar hides only at the end of the fade-out, so the fill can fade while the text
            // is already gone.
            m_nGUICtrlFlags &= ~kGUICtrl_Visible;
            m_fShowTimer = 0.0f;
            m_nState = nState_Idle;
            m_fFadeTimer = 0.0f;
        }
        break;
    default: break;
    }
}

float CGUIBlackBar3::GetWorldAlpha() const
{
    const float a = CGUIStaticText3::GetWorldAlpha();
    if (m_nState == nState_Appearing) {
        // The alpha rises linearly. For example, an appear time of 0.5 with the timer at 0.25
        // gives k 0.5 and half the alpha.
        const float k = m_fFadeTimer / m_fAppearTime;
        return k <= 1.0f ? a * k : a;
    }
    if (m_nState == nState_Disappearing) {
        const float k = m_fFadeTimer / m_fDisappearTime;
        // An example: a disappear time of 1 with the timer at 0.25 gives 0.75 of the alpha. Once
        // the timer has passed the disappear time, the alpha is 0.
        return k <= 1.0f ? a * (1.0f - k) : 0.0f;
    }
    return a;
}

bool CGUIBlackBar3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    const float a = GetWorldAlpha();
    // The text colour and its shadow are scaled by the same faded alpha, so the text fades with
    // the fill.
    const uint32_t color = ScaleColorAlpha(m_dwFontColor, a);
    const uint32_t stroke = ScaleColorAlpha(m_dwFontShadowColor, a);
    const CGRect& area = GetTextArea();
    if (m_blDrawBack) {
        renderer->ApplyTransforms();
        const float margin = static_cast<float>(m_nBackMarginV);
        // The fill spans the viewport, whatever the text's width.
        const CGRect back{m_rcViewport.left, area.top - margin, m_rcViewport.right, area.bottom + margin, area.z};
        // The fill is drawn before the text, so the text lies on top of it.
        renderer->DrawTexturedRect(nullptr, back, ScaleColorAlpha(m_dwBackColor, a), CGRect{0, 0, 1, 1, 0});
    }
    DrawLayout().Draw(renderer, PeekFont(), area, m_dwTextBoxAlignParams, m_dwFontTextParams, color, stroke);
    // An outline of the text area in the back colour, drawn only when m_blShowRect is set.
    if (m_blShowRect) {
        renderer->ApplyTransforms();
        renderer->DrawRect(area, ScaleColorAlpha(m_dwBackColor, a));
    }
    return true;
}

} // namespace QX20
