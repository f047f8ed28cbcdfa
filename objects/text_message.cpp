/*
 * Implements message objects: a text box with an optional icon child. The text comes from a
 * localisation ID, which is set by an edit, by the record or by a command-string event. Relayout
 * fetches the font and string, and LayoutText wraps the text and sizes the frame, the text area
 * and the icon's place around the origin at m_vPos. Update and OnFlagsChanged run a countdown that
 * starts when the message becomes visible and holds off the solved bits until it ends; they also
 * pass ticks and flag changes to the icon, and the resource calls go to it as well. The framed
 * message draws its background, border, icon and text under its own transform.
 */
#include "objects/text_message.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Flags that keep an icon ticking: WantTU or a fade bit.
constexpr uint32_t kIconTickFlags = kFlagWantTU | kFlagScaleFadeIn | kFlagScaleFadeOut | kFlagAlphaFadeIn |
                                    kFlagAlphaFadeOut;

} // namespace

// ---------------------------------------------------------------- shared part

CGTextMessageBase::~CGTextMessageBase()
{
    // Lets go of the icon child and the font reference.
    DropHeldChild(m_pIcon);
    AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr));
}

void CGTextMessageBase::OnEvent(CGEvent* event)
{
    // A command-string event replaces the ID and lays the message out again; the base handler
    // never sees it.
    if (event && event->GetEventID() == EGLEID_CmdStringEvent) {
        m_strLocID.Assign(static_cast<CGCmdStringEvent*>(event)->m_strCmdID.c_str());
        event->SetProcessed(true);
        Relayout();
        return;
    }
    CGLevelObject::OnEvent(event);
}

CGVector3 CGTextMessageBase::GetWorldPos() const { return m_vPos + CGLevelObject::GetWorldPos(); }

int CGTextMessageBase::Update(int32_t stamp, float dt)
{
    const int done = CGLevelObject::Update(stamp, dt);
    // When the base reports 1, the icon and the countdown do not advance this tick.
    if (done == 1)
        return done;
    // The icon ticks only when something in it can change: a tick or fade flag, vibration time
    // left, or an attached object.
    if (m_pIcon && ((m_pIcon->m_nFlags & kIconTickFlags) != 0 || m_pIcon->m_fVibroTime > 0.0f ||
                    m_pIcon->GetAttachedObject() != nullptr))
        m_pIcon->Update(stamp, dt);
    // A negative timer means no countdown is running. With m_fDelayComplete 2 and dt 0.5, the
    // fourth update brings it to 0, stops it at -1, and sets the solved bits when
    // CompletesOnCountdown allows it.
    if (m_fDelayTimer >= 0.0f) {
        m_fDelayTimer -= dt;
        if (m_fDelayTimer <= 0.0f) {
            m_fDelayTimer = -1.0f;
            if (CompletesOnCountdown())
                SetLogicFlags(this, kSolvedStateBits, 0);
        }
    }
    return 0;
}

void CGTextMessageBase::OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared)
{
    // Becoming visible restarts the countdown. Even a zero delay holds solved off until the next
    // Update, because 0 counts as running.
    if (newlySet & kFlagVisible)
        m_fDelayTimer = m_fDelayComplete;
    if (CGLevelObject* icon = m_pIcon) {
        const uint32_t available = icon->m_nAvailableFlags;
        // The icon gets only the bits it may take that actually change it. If the icon is already
        // visible when the message becomes visible, nothing is set and its handler is not called.
        const uint32_t set = newlySet & available & ~icon->m_nFlags;
        const uint32_t cleared = newlyCleared & available & icon->m_nFlags;
        icon->m_nFlags = (icon->m_nFlags | set) & ~cleared;
        if (set || cleared)
            icon->OnFlagsChanged(set, cleared);
    }
    CGLevelObject::OnFlagsChanged(newlySet, newlyCleared);
    // A message cannot be solved before its countdown ends.
    if (m_fDelayTimer >= 0.0f)
        m_nFlags &= ~kSolvedStateBits;
}

void CGTextMessageBase::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pIcon)
        m_pIcon->OnCreateResources(renderer, type);
}

void CGTextMessageBase::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pIcon)
        m_pIcon->OnReleaseResources(renderer, type);
}

void CGTextMessageBase::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    if (m_pIcon)
        m_pIcon->CreateDeviceResources(renderer, soundManager);
}

bool CGTextMessageBase::GetBoundingRect(CGRect& rect, bool world)
{
    rect = m_rcFrame;
    rect.Offset(world ? GetWorldPos() : m_vPos);
    return true;
}

void CGTextMessageBase::Relayout()
{
    // Without a usable font, the previous layout stays as it is.
    if (!UpdateObjectFont(this, m_pFont, m_strFontName))
        return;
    LayoutText(ObjectLocString(this, m_strLocID));
}

// Example: horizontal margin 4, icon 20x10, icon margin 3, width 100, text height 30, vertical
// margin 2. Then extraW = 11, halfW = (100+11+20)/2 = 65.5 and halfH = (30+4)/2 = 17, and the text
// area runs from -38.5 to 61.5, exactly the wrap width.
void CGTextMessageBase::LayoutText(const char16_t* text)
{
    float iconW = 0.0f, iconH = 0.0f;
    CGRect iconBox;
    if (m_pIcon && m_pIcon->GetBoundingRect(iconBox, false)) {
        iconW = iconBox.Width();
        iconH = iconBox.Height();
    }
    float extraW = 2.0f * m_fBorderMarginH;
    float iconGap = 0.0f;
    if (iconW > 0.0f) {
        iconGap = m_fIconMargin;
        extraW += iconGap;
    }
    // The negated comparison also replaces a NaN width with the minimum.
    if (!(m_fTextWidth >= kMinTextWidth))
        m_fTextWidth = kMinTextWidth;
    const float wrap = m_fTextWidth;
    m_Layout.Clear();
    m_Layout.SetWrapWidth(wrap);
    if (m_pFont && text && *text)
        m_Layout.WrapText(m_pFont, text, wrap);
    // With no font the text height is 0, so the frame is sized by the icon and the margins alone.
    const float textH = m_pFont ? static_cast<float>(m_Layout.GetHeight(m_pFont)) : 0.0f;
    const float contentH = iconH > textH ? iconH : textH;
    const float halfW = (wrap + extraW + iconW) / 2.0f;
    const float halfH = (contentH + 2.0f * m_fBorderMarginV) / 2.0f;
    m_rcFrame.Set(-halfW, -halfH, halfW, halfH, 0.0f);
    m_rcTextArea = m_rcFrame;
    m_rcTextArea.left = -halfW + iconW + iconGap + m_fBorderMarginH;
    m_rcTextArea.right = halfW - m_fBorderMarginH;
    // The icon is first put at zero so that its box centre can be read. It is then shifted so that
    // the centre lands at x = -halfW + margin + iconW/2, which is -51.5 in the example, and at y =
    // 0.
    if (m_pIcon) {
        m_pIcon->SetRawPosition(0.0f, 0.0f, 0.0f);
        CGRect placed;
        float cx = 0.0f, cy = 0.0f;
        if (m_pIcon->GetBoundingRect(placed, false)) {
            cx = (placed.left + placed.right) / 2.0f;
            cy = (placed.top + placed.bottom) / 2.0f;
        }
        m_pIcon->SetRawPosition(-halfW + m_fBorderMarginH + iconW / 2.0f - cx, -cy, 0.0f);
    }
}

// Field order matters to both directions. After the fixed fields comes an int32 icon flag, and the
// icon record follows only when it is non-zero.
bool CGTextMessageBase::SerializeShared(CGRecord& r)
{
    r.String(m_strName);
    Vector3As12ByteBlock(r, m_vPos);
    r.Float(m_fAlpha);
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
    int32_t hasIcon = m_pIcon ? 1 : 0;
    if (!r.Int32(hasIcon) || hasIcon == 0)
        return r.Ok();
    // The icon is a whole object record, type id first.
    if (r.IsWriting())
        return WriteLevelObject(r, *m_pIcon) || r.Fail();
    CGLevelObject* icon = ReadLevelObject(r);
    if (!icon)
        return r.Fail();
    // The reference ReadLevelObject returned is given up once the icon has been added as a child.
    AddChild(icon);
    icon->Release();
    return r.Ok();
}

// The running countdown (m_fDelayTimer) is not copied. The icon is cloned and hooked up through
// m_pIcon and its parent pointer directly, and common properties are copied last.
void CGTextMessageBase::CopySharedTo(CGTextMessageBase* copy) const
{
    copy->m_vPos = m_vPos;
    copy->m_fAlpha = m_fAlpha;
    copy->m_fDelayComplete = m_fDelayComplete;
    copy->m_strFontName.Assign(m_strFontName.c_str());
    copy->m_strLocID.Assign(m_strLocID.c_str());
    copy->m_fTextWidth = m_fTextWidth;
    copy->m_rcFrame = m_rcFrame;
    copy->m_rcTextArea = m_rcTextArea;
    copy->m_dwFontColor = m_dwFontColor;
    copy->m_dwFontTextParams = m_dwFontTextParams;
    copy->m_dwBackColor = m_dwBackColor;
    copy->m_dwBorderColor = m_dwBorderColor;
    copy->m_fBorderMarginH = m_fBorderMarginH;
    copy->m_fBorderMarginV = m_fBorderMarginV;
    copy->m_fIconMargin = m_fIconMargin;
    copy->m_blFullScreenRect = m_blFullScreenRect;
    AssignRef(copy->m_pFont, m_pFont);
    copy->m_Layout.Assign(m_Layout);
    if (m_pIcon) {
        if (CGLevelObject* icon = m_pIcon->Clone()) {
            copy->m_pIcon = icon;
            icon->SetParentObject(copy);
        }
    }
    copy->m_strName.Assign(m_strName.c_str());
    copy->m_strName.Append(u"_clone");
    copy->CopyCommonProperties(this);
}

void CGTextMessageBase::ClearShared()
{
    // Resets the font, icon, countdown, position, alpha, horizontal margin, name, ID and layout,
    // then the base state. The colours, the width, the vertical margin and the icon margin keep
    // their values.
    AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr));
    ClearHeldChild(m_pIcon);
    m_fDelayComplete = 0.0f;
    m_fDelayTimer = -1.0f;
    m_vPos = {};
    m_fAlpha = 1.0f;
    m_fBorderMarginH = 0.0f;
    m_strName.Free();
    m_strLocID.Free();
    m_Layout.Clear();
    CGLevelObject::Clear();
}

void CGTextMessageBase::DrawIcon(CQXRenderer* renderer)
{
    // The icon is drawn only while it counts as shown, so its own hidden flag still applies inside
    // the message.
    if (m_pIcon && IsObjectShown(m_pIcon))
        m_pIcon->Draw(renderer);
}

void CGTextMessageBase::DrawText(CQXRenderer* renderer)
{
    // The wrapped lines are centred both ways inside the text area; with no font, nothing is
    // drawn.
    if (m_pFont)
        m_Layout.Draw(renderer, m_pFont, m_rcTextArea, kTextBlockHCenter | kTextBlockVCenter, m_dwFontTextParams,
                      ObjectTextColor(this, m_dwFontColor, m_fAlpha), 0xFF000000u);
}

// ---------------------------------------------------------------- framed message

CGTxtMsgLevelObject::CGTxtMsgLevelObject()
{
    m_nCLSID = 7;
    m_strName.Assign(u"msg_");
    // Both flag words get fixed bits on top of whatever the base constructor set.
    m_nFlags |= 0x60000426u;
    m_nAvailableFlags |= 0x600004E6u;
}

CGLevelObject* CGTxtMsgLevelObject::Clone() const
{
    auto* copy = new CGTxtMsgLevelObject();
    CopySharedTo(copy);
    return copy;
}

bool CGTxtMsgLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    PushObjectTransform(renderer, BuildTextObjectMatrix(this, m_vPos, false));
    // The background and border fade with the parent's alpha times this object's own alpha.
    const float alpha = GetWorldAlpha() * m_fAlpha;
    CGRect uv;
    uv.Set(0.0f, 0.0f, 1.0f, 1.0f);
    // A null texture over the full UV range fills the frame with the background colour.
    renderer->DrawTexturedRect(nullptr, m_rcFrame, ScaleColorAlpha(m_dwBackColor, alpha), uv);
    renderer->DrawRect(m_rcFrame, ScaleColorAlpha(m_dwBorderColor, alpha));
    DrawIcon(renderer);
    DrawText(renderer);
    PopObjectTransform(renderer);
    return true;
}

bool CGTxtMsgLevelObject::HitTest(float x, float y, float* z)
{
    if (m_blFullScreenRect) {
        // A full-screen message takes every point and reports a depth of -1e38f.
        if (z)
            *z = -1e38f;
        return true;
    }
    CGRect box = m_rcFrame;
    // Only x and y of the position move the frame for the hit test; z plays no part.
    box.Offset({m_vPos.x, m_vPos.y, 0.0f});
    if (!box.ContainsPoint({x, y}))
        return false;
    if (z)
        *z = GetRealZ();
    return true;
}

bool CGTxtMsgLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kClassVersion;
    if (!r.Version(version, kClassVersion) || !SerializeShared(r))
        return false;
    // Records from version 2 on carry the countdown length.
    if (version >= 2)
        r.Float(m_fDelayComplete);
    // Records older than version 3 gain the want-drop-objects flag, both set and allowed, after a
    // successful read.
    if (r.Ok() && r.IsReading() && version < 3) {
        m_nFlags |= kFlagWantDropObjects;
        m_nAvailableFlags |= kFlagWantDropObjects;
    }
    return r.Ok();
}

// ---------------------------------------------------------------- properties

CEditParams* CGTextMessageBase::QueryInterface(int id) { return QueryTextObjectInterface(this, id); }

void text_message_params::Relayout(CEditParams* self) { static_cast<CGTextMessageBase*>(self)->Relayout(); }

bool text_message_params::SetDelayComplete(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* message = static_cast<CGTextMessageBase*>(self);
    message->m_fDelayComplete = in.m_fValue;
    // Editing the delay also restarts a countdown of that length at once.
    message->m_fDelayTimer = in.m_fValue;
    return true;
}

constinit const CEditParamDesc CGTxtMsgLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"TxtMsg Level Object"),
    QX_TEXT_MESSAGE_PARAMS(),
    QX_EDIT_GROUP_END(u"TxtMsg Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGTxtMsgLevelObject, &CGLevelObject::s_EditParams);

} // namespace QX20
