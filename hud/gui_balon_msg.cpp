// The balloon message: layout around the text and the icon, the tiled frame,
// the screen fit of a tooltip, the one-child tree and the record.

#include "hud/gui_balon_msg.h"

#include <algorithm>
#include <new>

#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_manager.h"
#include "gui/gui_text_common.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

struct GUIBalonMsgAccess {
    static CGUIBalonMsg3& Self(CEditParams* p) { return *static_cast<CGUIBalonMsg3*>(p); }
    // Only fetches the font for the new name; the text is not laid out again here.
    static void FontChanged(CEditParams* p) { FetchControlFont(Self(p), Self(p).m_strFontName, Self(p).m_pFont); }
    // Lays the loc string out again.
    static void LayoutChanged(CEditParams* p) { Self(p).Relayout(); }
    // Reloads the font, the layout and the frame's texture.
    static void TextureChanged(CEditParams* p) { Self(p).LoadResources(); }
};

namespace {

using CBalon = CGUIBalonMsg3;
namespace ed = editparam_detail;

// An entry that sets its member and then lays the loc string out again, so the frame follows the
// change at once.
template <auto M>
constexpr CEditParamDesc BalonRelayoutParam(const char16_t* name, const char16_t* caption)
{
    return EditParam<M>(name, caption).WithSet(&SetTextParamThen<&ed::SetMember<M>, &GUIBalonMsgAccess::LayoutChanged>);
}

} // namespace

constinit const CEditParamDesc CGUIBalonMsg3::s_arrEditParams[] = {
    EditParamGroup(u"Balon Msg"),
    EditParam<&CBalon::m_fBalonAlpha>(u"m_fAlpha", u"Alpha"),
    EditParam<&CBalon::m_fDelayComplete>(u"m_fDelayComplete", u"Delay Complete"),
    EditParam<&CBalon::m_strFontName>(u"m_strFontName", u"Font name")
        .WithSet(&SetTextParamThen<&ed::SetMember<&CBalon::m_strFontName>, &GUIBalonMsgAccess::FontChanged>),
    BalonRelayoutParam<&CBalon::m_strLocID>(u"m_strLocID", u"Loc string"),
    BalonRelayoutParam<&CBalon::m_fTextWidth>(u"m_fTextWidth", u"Text width"),
    EditParam<&CBalon::m_blFixedWidth>(u"m_blFixedWidth", u"Fixed Width"),
    EditParamColorWord<&CBalon::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamFlags<&CBalon::m_dwFontTextParams>(u"m_dwFontTextParams", u"Text anchors", &kTextFlagsTable),
    EditParamColorWord<&CBalon::m_dwBackColor>(u"m_dwBackColor", u"Back color"),
    EditParamColorWord<&CBalon::m_dwBorderColor>(u"m_dwBorderColor", u"Border color"),
    BalonRelayoutParam<&CBalon::m_fBorderMarginH>(u"m_fBorderMarginH", u"Horisontal margin"),
    BalonRelayoutParam<&CBalon::m_fBorderMarginV>(u"m_fBorderMarginV", u"Verical margin"),
    BalonRelayoutParam<&CBalon::m_fIconMargin>(u"m_fIconMargin", u"Icon margin"),
    QX_BALLOON_FRAME_EDIT_ENTRIES(CBalon),
    QX_EDIT_GROUP_END(u"Balon Msg"),
};
// Chained to the base control's table.
QX_DEFINE_EDIT_PARAMS(CGUIBalonMsg3, &CGUIControl3::s_EditParams);

bool CGUIBalonMsg3::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    // A texture name given as a plain string goes to the frame helper; every other name goes to
    // the base control.
    if (BalloonFrameParams<CBalon>::IsPlainTexName(name, value))
        return BalloonFrameParams<CBalon>::SetTexName(*this, value);
    return CGUIControl3::SetParamValue(name, value);
}

CGUIBalonMsg3::CGUIBalonMsg3()
{
    m_nCLSID = GUICLSID_BalonMsg;
    m_strID.Assign(u"balon_");
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
    m_nCtrlStateFlags |= kGUIState_Normal;
}

CGUIBalonMsg3::~CGUIBalonMsg3() { CGUIBalonMsg3::Clear(); }

void CGUIBalonMsg3::DropIcon()
{
    // The icon is cleared as it is let go.
    ReleaseBackLinked(m_pIcon, [](CGUIControl3& icon) { icon.Clear(); });
}

void CGUIBalonMsg3::Clear()
{
    m_Sheet.Release();
    ReleaseAndNull(m_pFont);
    DropIcon();
    ResetBalloonFrameFields(*this);
    m_vPos = {};
    // Clear resets the alpha to 1 and the fixed-width flag to true, unlike the container.
    m_fBalonAlpha = 1.0f;
    m_Layout.Clear();
    m_blFixedWidth = true;
    CGUIControl3::Clear();
}

bool CGUIBalonMsg3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    // When reading, the stored version gates the fields: version 1 has no appendix or centre, and
    // before version 3 the fixed-width flag keeps its current value.
    int32_t version = kRecordVersion;
    if (!r.Int32(version))
        return false;
    r.Float(m_fBalonAlpha);
    r.String(m_strFontName);
    r.String(m_strLocID);
    r.Float(m_fTextWidth);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontTextParams);
    r.UInt32(m_dwBackColor);
    r.UInt32(m_dwBorderColor);
    r.Float(m_fBorderMarginH);
    r.Float(m_fBorderMarginV);
    r.Float(m_fIconMargin);
    r.Bool8(m_blFullScreenRect);
    // The presence word is 1 when writing with an icon. Reading a 0 leaves whatever icon is
    // current in place.
    int32_t hasIcon = m_pIcon ? 1 : 0;
    if (!r.Int32(hasIcon))
        return false;
    if (hasIcon != 0) {
        if (r.IsReading()) {
            // The old icon is dropped before the new one is read.
            DropIcon();
            // LoadChild sets the balloon as the icon's parent.
            m_pIcon = LoadChild(this, r);
            // A child that fails to load fails the whole record.
            if (!m_pIcon)
                return false;
        } else if (!m_pIcon->Serialize(r)) {
            return false;
        }
    }
    BalloonTileRecord(r, *this);
    if (version >= 2) {
        BalloonAppendixRecord(r, *this);
        BalloonCentreRecord(r, *this);
    }
    if (version >= 3)
        r.Bool8(m_blFixedWidth);
    if (!r.Ok())
        return false;
    // Only a read loads the font, lays the text out and loads the texture.
    if (r.IsReading())
        LoadResources();
    return true;
}

// By hand: the font and the frame's picture are shared, the icon cloned,
// and the shown text, which the record does not keep, laid out again.
bool CGUIBalonMsg3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    if (!other || other->GetCLSID() != GUICLSID_BalonMsg)
        return true;
    const auto* source = dynamic_cast<const CGUIBalonMsg3*>(other);
    if (!source)
        return true;
    m_fBalonAlpha = source->m_fBalonAlpha;
    CopyBalloonFrameFields(*this, *source);
    AssignRef(m_pFont, source->m_pFont);
    if (source->m_pIcon) {
        // The clone's own reference is let go by the holder once SetIcon has taken its reference.
        auto icon = CRefPtr<CGUIControl3>::Adopt(source->m_pIcon->CloneControl());
        if (icon)
            SetIcon(icon.Get());
    }
    m_Sheet.ShareFrom(source->m_Sheet);
    m_strFontName = source->m_strFontName;
    m_strLocID = source->m_strLocID;
    m_strText = source->m_strText;
    m_fTextWidth = source->m_fTextWidth;
    m_dwFontColor = source->m_dwFontColor;
    m_dwFontTextParams = source->m_dwFontTextParams;
    m_fIconMargin = source->m_fIconMargin;
    m_blFixedWidth = source->m_blFixedWidth;
    // The copied text is laid out as it stands, not as the loc string, because the record does not
    // keep it.
    CGString text = m_strText;
    Layout(text.c_str());
    return true;
}

// ---------------------------------------------------------------- layout

bool CGUIBalonMsg3::SetText(const char16_t* text)
{
    // m_strLocID is untouched, so a later Relayout or Relocalise shows the loc string again in
    // place of this text.
    m_Layout.ClearLines();
    Layout(text);
    return true;
}

void CGUIBalonMsg3::Relayout() { Layout(GetLocString(m_strLocID.c_str())); }

void CGUIBalonMsg3::Layout(const char16_t* text)
{
    // The text may be this balloon's own.
    CGString shown(text);
    m_strText = shown;
    float iconW = 0.0f, iconH = 0.0f;
    CGRect iconRect;
    // Without an icon, or when it reports no rectangle, the icon takes no width and leaves no gap.
    if (m_pIcon && m_pIcon->GetRect(iconRect)) {
        iconW = iconRect.right - iconRect.left;
        iconH = iconRect.bottom - iconRect.top;
    }
    // For example, a horizontal margin of 6, an icon 20 wide and an icon margin of 4 give extra 16
    // and a width of textW + 36.
    float extra = 2.0f * m_fBorderMarginH, gap = 0.0f;
    if (iconW > 0.0f) {
        gap = m_fIconMargin;
        extra += gap;
    }
    float wrap = m_fTextWidth;
    if (m_pFont && shown.HasText()) {
        // The wrap width is capped at the text's one-line width, so short text is not laid out
        // wider than it needs. For example, a text width of 200 and a line of 120 wrap at 120;
        // m_fTextWidth itself stays 200.
        const float oneLine = static_cast<float>(m_pFont->GetTextWidth(shown.c_str(), 0));
        if (m_fTextWidth > oneLine)
            wrap = oneLine;
    }
    // Written as a negated test, so a NaN width also falls to the minimum. m_fTextWidth is raised
    // too, since fixed width uses it.
    if (!(wrap >= kMinWrapWidth)) {
        wrap = kMinWrapWidth;
        m_fTextWidth = kMinWrapWidth;
    }
    m_Layout.ClearLines();
    m_Layout.SetWrapWidth(wrap);
    if (m_pFont && shown.HasText()) {
        m_Layout.SetText(m_pFont, shown.c_str());
        m_Layout.UpdateWidestLine(m_pFont);
    }
    const float textH = static_cast<float>(m_Layout.GetHeight(m_pFont));
    const float height = std::max(iconH, textH) + 2.0f * m_fBorderMarginV;
    // Fixed width uses the full m_fTextWidth, not the capped wrap, so a short text still gets the
    // set width; otherwise the widest laid-out line is used.
    const float textW = m_blFixedWidth ? m_fTextWidth : static_cast<float>(m_Layout.GetWidestLine());
    const float width = textW + extra + iconW;
    // The frame is centred on the balloon's origin.
    m_rcFrame.Set(-width / 2.0f, -height / 2.0f, width / 2.0f, height / 2.0f, 0.0f);
    m_rcText = m_rcFrame;
    // The text sits right of the margin, the icon and the gap, and left of the right margin.
    m_rcText.left += iconW + gap + m_fBorderMarginH;
    m_rcText.right -= m_fBorderMarginH;
    if (m_pIcon && iconW > 0.0f) {
        const float cx = (iconRect.left + iconRect.right) / 2.0f, cy = (iconRect.top + iconRect.bottom) / 2.0f;
        // Each shift is the target minus the icon's present centre, so it moves the icon: its
        // centre goes to the frame's left margin plus half its width, at y 0.
        m_pIcon->m_vPos.x += -width / 2.0f + m_fBorderMarginH + iconW / 2.0f - cx;
        m_pIcon->m_vPos.y += -cy;
        m_pIcon->m_vPos.z = 0.0f;
    }
}

void CGUIBalonMsg3::LoadResources()
{
    // GetManager hands over a reference, which is adopted. Without a manager nothing is loaded,
    // not even the layout.
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
    if (!manager)
        return;
    FetchControlFont(*this, m_strFontName, m_pFont);
    Relayout();
    m_Sheet.LoadFor(*this, m_strTexName);
}

void CGUIBalonMsg3::Relocalise()
{
    // The font is fetched again and the loc string laid out before the base control's own
    // relocalising.
    FetchControlFont(*this, m_strFontName, m_pFont);
    Relayout();
    CGUIControl3::Relocalise();
}

void CGUIBalonMsg3::FitToScreen()
{
    CGRect screen, rc;
    if (!GetManagerScreenRect(screen) || !GetRect(rc))
        return;
    // The rectangle is grown by one tile size on every side before the test.
    const float band = static_cast<float>(m_nTileSize);
    rc.left -= band;
    rc.top -= band;
    rc.right += band;
    rc.bottom += band;
    float dx = 0.0f, dy = 0.0f;
    // For example, a screen right edge of 800 and a grown right edge of 830 give dx -30. When both
    // sides overflow, their shifts add up.
    if (rc.right > screen.right)
        dx = screen.right - rc.right;
    if (rc.left < screen.left)
        dx += screen.left - rc.left;
    if (rc.bottom > screen.bottom)
        dy = screen.bottom - rc.bottom;
    if (rc.top < screen.top)
        dy += screen.top - rc.top;
    m_vPos.x += dx;
    m_vPos.y += dy;
}

// ---------------------------------------------------------------- frame work

void CGUIBalonMsg3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // The icon comes first, then the frame's texture, then the base control; OnReleaseResources
    // runs in the reverse order.
    if (m_pIcon)
        CRefPtr<CGUIControl3>::Share(m_pIcon)->OnCreateResources(renderer, kind);
    m_Sheet.OnCreateResources(renderer, kind, m_strTexName);
    CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUIBalonMsg3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    if (m_pIcon)
        CRefPtr<CGUIControl3>::Share(m_pIcon)->OnReleaseResources(renderer, kind);
    m_Sheet.OnReleaseResources(kind);
}

void CGUIBalonMsg3::CollectFrameQuads(float alpha, std::vector<CGBalloonQuad>& out) const
{
    CollectBalloonFrameQuads(m_rcFrame, BalloonFrameStyle(*this, m_Sheet, alpha), out);
}

bool CGUIBalonMsg3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    const float alpha = GetWorldAlpha();
    // The frame is drawn first, then the visible icon, then the text on top, all inside one scope.
    DrawBalloonFrame(renderer, m_rcFrame, BalloonFrameStyle(*this, m_Sheet, alpha), m_Sheet);
    if (m_pIcon && (m_pIcon->m_nGUICtrlFlags & kGUICtrl_Visible))
        CRefPtr<CGUIControl3>::Share(m_pIcon)->Draw(renderer);
    m_Layout.Draw(renderer, m_pFont, m_rcText, kTextBlockHCenter | kTextBlockVCenter, m_dwFontTextParams,
                  ScaleColorAlpha(m_dwFontColor, alpha), 0xFF000000u);
    return true;
}

void CGUIBalonMsg3::Update(float dt)
{
    CGUIControl3::Update(dt);
    // The base update runs first; the icon is updated only when it asks for updates.
    if (m_pIcon && (m_pIcon->m_nGUICtrlFlags & kGUICtrl_WantTU))
        CRefPtr<CGUIControl3>::Share(m_pIcon)->Update(dt);
}

int CGUIBalonMsg3::OnLButtonUp(float x, float y, uint32_t keys)
{
    const int result = CGUIControl3::OnLButtonUp(x, y, keys);
    // Unlike the container, a release here only posts the command; there is no list to fire.
    if (result & kGUIMouse_Hit) {
        CGString id = m_strID;
        PostMessage(id.c_str(), c_nGUIMsg3_Command, 0, nullptr, 0);
    }
    return result;
}

bool CGUIBalonMsg3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // Here the visibility test applies in both modes.
    if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    if (m_blFullScreenRect) {
        if (depth)
            *depth = kFullScreenDepth;
        return true;
    }
    CGRect rc;
    // GetRect always succeeds; the bounds are inclusive, so a point on the edge hits.
    GetRect(rc);
    if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom)
        return false;
    if (depth)
        *depth = rc.z;
    return true;
}

bool CGUIBalonMsg3::GetRect(CGRect& out) const
{
    AreaRect(*this, m_rcFrame, out);
    return true;
}

// ---------------------------------------------------------------- the icon

void CGUIBalonMsg3::SetIcon(CGUIControl3* icon)
{
    // Setting the same icon does nothing; otherwise the old one is unparented and let go.
    if (m_pIcon == icon)
        return;
    if (m_pIcon) {
        m_pIcon->SetParent(nullptr);
        ReleaseAndNull(m_pIcon);
    }
    // A new reference is taken and the balloon becomes the icon's parent.
    AssignRef(m_pIcon, icon);
    m_pIcon->SetParent(this);
}

CGUIControl3* CGUIBalonMsg3::GetChild(int index) const
{
    // Only index 0 exists, and only while there is an icon; the icon is returned with a new
    // reference.
    if (index != 0 || !m_pIcon)
        return nullptr;
    m_pIcon->AddRef();
    return m_pIcon;
}

bool CGUIBalonMsg3::AddChild(CGUIControl3* child)
{
    if (!child)
        return false;
    // Adding replaces the current icon, then the layout makes room for the new one.
    SetIcon(child);
    Relayout();
    return true;
}

// The index is ignored; inserting is the same as adding.
bool CGUIBalonMsg3::InsertChild(int, CGUIControl3* child) { return AddChild(child); }

bool CGUIBalonMsg3::RemoveChildAt(int index)
{
    if (index != 0 || !m_pIcon)
        return false;
    m_pIcon->SetParent(nullptr);
    // The text is laid out again without the icon's width.
    ReleaseAndNull(m_pIcon);
    Relayout();
    return true;
}

bool CGUIBalonMsg3::RemoveChild(CGUIControl3* child)
{
    return child && child == m_pIcon && RemoveChildAt(0);
}

int CGUIBalonMsg3::IndexOfChild(const CGUIControl3* child) const { return child && child == m_pIcon ? 0 : -1; }

CGUIControl3* CGUIBalonMsg3::FindChild(const char16_t* id) const
{
    // Only the icon's own id is checked, not its descendants'; a match comes back with a new
    // reference.
    if (!m_pIcon || !id || !m_pIcon->GetID().Equals(id))
        return nullptr;
    m_pIcon->AddRef();
    return m_pIcon;
}

} // namespace QX20
