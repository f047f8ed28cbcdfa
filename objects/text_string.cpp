/*
 * The text line keeps a text id, a counter and display settings, and turns them into a wrapped
 * layout. RebuildText takes the font through the level frame, ComposeText localises the id and
 * appends the counter, and LayoutText wraps the result to the width and sizes m_rcText. Draw,
 * HitTest and GetBoundingRect all use that box placed at m_vPos, so anything that changes the text
 * must rebuild before they are correct. Events, property setters, Rename and Relocalise trigger
 * the rebuild, and none takes place while the line has no frame.
 */
#include "objects/text_string.h"

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "core/record_fields.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

CGTextStringLevelObject::CGTextStringLevelObject()
{
    // Class type 8; visible and enabled are both set and offered as available, so flag commands
    // can change them.
    m_nCLSID = 8;
    m_nFlags |= kFlagVisible | kFlagEnable;
    m_nAvailableFlags |= kFlagVisible | kFlagEnable;
}

// The font slot holds a counted reference, which is released here.
CGTextStringLevelObject::~CGTextStringLevelObject() { AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr)); }

void CGTextStringLevelObject::OnEvent(CGEvent* event)
{
    // A null event goes straight to the base handler.
    if (!event) {
        CGLevelObject::OnEvent(event);
        return;
    }
    switch (event->GetEventID()) {
    case EGLEID_CmdStringEvent:
        // The command id becomes the text id, and then the line is composed again.
        m_strLocID.Assign(static_cast<CGCmdStringEvent*>(event)->m_strCmdID.c_str());
        event->SetProcessed(true);
        RebuildText();
        return;
    case EGLEID_CounterEvent: {
        // Levels rely on a counter event adding whatever its opcode says.
        m_nCounter = SaturatedAdd(m_nCounter, static_cast<CGCounterEvent*>(event)->m_nValue);
        event->SetProcessed(true);
        RebuildText();
        if (m_nCounter <= 0) {
            // At zero or below, the line clears every actual-state bit it offers; cleared is taken
            // before the clear, so OnFlagsChanged hears only bits that were set.
            const uint32_t cleared = m_nFlags & m_nAvailableFlags & kActualStateBits;
            m_nFlags &= ~cleared;
            OnFlagsChanged(0, cleared);
        }
        return;
    }
    case EGLEID_ColorEvent: {
        const auto& colors = static_cast<CGColorEvent*>(event)->m_arrColors;
        for (int i = 0; i < colors.GetCount(); ++i) {
            const CGColorEvent::CGColorEventElement* e = colors.GetAt(i);
            if (!e)
                continue;
            // Type 4 means the element names its property; types 0 and 3 address the two colours
            // directly.
            const bool named = e->m_nPropertyType == 4;
            // A type-4 element without a name matches "Font color" first, so it sets the font
            // colour and never the grey one.
            if (e->m_nPropertyType == 0 || (named && TextAnswers(e->m_strPropertyName, u"Font color")))
                m_dwFontColor = e->m_dwColor;
            else if (e->m_nPropertyType == 3 || (named && TextAnswers(e->m_strPropertyName, u"Grey Font color")))
                m_dwGreyFontColor = e->m_dwColor;
        }
        // Colour events return without reaching the base handler.
        return;
    }
    default:
        CGLevelObject::OnEvent(event);
    }
}

// The base world position is added to the local one, so m_vPos is relative to the parent.
CGVector3 CGTextStringLevelObject::GetWorldPos() const { return m_vPos + CGLevelObject::GetWorldPos(); }

void CGTextStringLevelObject::Clear()
{
    AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr));
    m_vPos = {};
    m_fAlpha = 1.0f;
    m_strLocID.Free();
    m_strCounterPrefix.Free();
    m_Layout.Clear();
    // The counter returns to 1, which hides the number again unless it is forced.
    m_nCounter = 1;
    // The base Clear runs last, after this class's own state is reset.
    CGLevelObject::Clear();
}

CGLevelObject* CGTextStringLevelObject::Clone() const
{
    auto* copy = new CGTextStringLevelObject();
    copy->m_vPos = m_vPos;
    copy->m_fAlpha = m_fAlpha;
    copy->m_fTextWidth = m_fTextWidth;
    copy->m_rcText = m_rcText;
    copy->m_dwFontColor = m_dwFontColor;
    copy->m_dwGreyFontColor = m_dwGreyFontColor;
    copy->m_dwFontTextParams = m_dwFontTextParams;
    copy->m_nCounter = m_nCounter;
    copy->m_blForceShowNumber = m_blForceShowNumber;
    // The font is shared, and each object holds its own reference.
    AssignRef(copy->m_pFont, m_pFont);
    copy->m_strFontName.Assign(m_strFontName.c_str());
    copy->m_strCounterPrefix.Assign(m_strCounterPrefix.c_str());
    // The layout is copied, so the clone draws at once without a rebuild.
    copy->m_Layout.Assign(m_Layout);
    copy->m_strLocID.Assign(m_strLocID.c_str());
    // Because the id is also the name, the clone's name differs from the original's: "txtstr_1"
    // becomes "txtstr_1_clone".
    copy->m_strLocID.Append(u"_clone");
    copy->CopyCommonProperties(this);
    return copy;
}

void CGTextStringLevelObject::UpdateFont() { UpdateObjectFont(this, m_pFont, m_strFontName); }

void CGTextStringLevelObject::UseSystemFont()
{
    m_strFontName.Assign(u"Font_system");
    RebuildText();
}

void CGTextStringLevelObject::Rename(const char16_t* name)
{
    // The name is the text id, so the text is composed again for the new id.
    SetName(name);
    RebuildText();
}

void CGTextStringLevelObject::SetUpHOTestLine(const char16_t* name)
{
    m_fTextWidth = 800.0f;
    m_dwFontColor = 0xFFFFFFFFu;
    m_dwGreyFontColor = 0xFF404040u;
    // The wrap width, colours and anchor flags are set before UseSystemFont, whose rebuild lays
    // out with them.
    m_dwFontTextParams = 1091;
    UseSystemFont();
    SetName(name);
}

CGString CGTextStringLevelObject::ComposeText() const
{
    CGString text(ObjectLocString(this, m_strLocID));
    // An id localised to "Apples" with counter 3 and no prefix gives "Apples 3"; with prefix ": "
    // it gives "Apples: 3"; a counter of 1 or 0 shows no number unless it is forced.
    if (m_nCounter > 1 || m_blForceShowNumber) {
        if (m_strCounterPrefix.HasText())
            text.Append(m_strCounterPrefix.c_str());
        else
            text.AppendChar(u' ');
        text.AppendInt(m_nCounter);
    }
    return text;
}

void CGTextStringLevelObject::RebuildText()
{
    // Without a frame there is no font or localisation, so the previous layout stays.
    if (!PeekObjectFrame(this))
        return;
    UpdateFont();
    const CGString text = ComposeText();
    LayoutText(text.c_str());
}

void CGTextStringLevelObject::LayoutText(const char16_t* text)
{
    m_Layout.Clear();
    // The negated test also catches NaN; the corrected width is written back, so a width of 40
    // becomes 100 permanently.
    if (!(m_fTextWidth >= kMinTextWidth))
        m_fTextWidth = kMinTextWidth;
    const float width = m_fTextWidth;
    m_Layout.SetWrapWidth(width);
    // Empty text or a missing font leaves the layout empty.
    if (m_pFont && text && *text)
        m_Layout.WrapText(m_pFont, text, width);
    const float height = m_pFont ? static_cast<float>(m_Layout.GetHeight(m_pFont)) : 0.0f;
    // The box is centred on the origin: a width of 300 and a layout height of 48 give (-150, -24,
    // 150, 24).
    m_rcText.Set(-width / 2.0f, -height / 2.0f, width / 2.0f, height / 2.0f, 0.0f);
}

bool CGTextStringLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    PushObjectTransform(renderer, BuildTextObjectMatrix(this, m_vPos, true));
    // The grey bit of m_nUserExecFlags swaps in the grey colour, and either colour is then scaled
    // by the world alpha and the object's own alpha.
    const uint32_t base = (m_nUserExecFlags & kUserExecGrey) ? m_dwGreyFontColor : m_dwFontColor;
    // Without a font nothing is drawn, but the transform is still pushed and popped and Draw
    // answers true.
    if (m_pFont)
        m_Layout.Draw(renderer, m_pFont, m_rcText, kTextBlockHCenter | kTextBlockVCenter, m_dwFontTextParams,
                      ObjectTextColor(this, base, m_fAlpha), 0xFF000000u);
    PopObjectTransform(renderer);
    return true;
}

bool CGTextStringLevelObject::HitTest(float x, float y, float* z)
{
    // Only x and y are tested against the box placed at m_vPos.
    if (!TextBoxHolds(m_rcText, m_vPos, x, y))
        return false;
    // Depth is written only for a hit, and only when a pointer is given.
    if (z)
        *z = GetRealZ();
    return true;
}

bool CGTextStringLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    rect = m_rcText;
    // In world space, GetWorldPos already includes m_vPos.
    rect.Offset(world ? GetWorldPos() : m_vPos);
    return true;
}

bool CGTextStringLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kClassVersion;
    // The version read tells which later fields the record holds; fields it lacks keep their
    // current values.
    if (!r.Version(version, kClassVersion))
        return false;
    // Reading and writing share this fixed field order, and changing it breaks records already
    // saved.
    Vector3As12ByteBlock(r, m_vPos);
    r.Float(m_fAlpha);
    r.String(m_strFontName);
    r.String(m_strLocID);
    r.Float(m_fTextWidth);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontTextParams);
    // Version 2 added the counter, 3 the forced number, 4 the grey colour and 5 the prefix.
    if (version >= 2)
        r.Int32(m_nCounter);
    if (version >= 3)
        r.Bool8(m_blForceShowNumber);
    if (version >= 4)
        r.UInt32(m_dwGreyFontColor);
    if (version >= 5)
        r.String(m_strCounterPrefix);
    // The individual field calls are not checked, so a failure in any of them shows up here.
    return r.Ok();
}

// ---------------------------------------------------------------- properties

namespace {

using CTS = CGTextStringLevelObject;
namespace ed = editparam_detail;

// The setters reach the object through CEditParams, so it is cast back to the text line.
void RebuildTextString(CEditParams* self) { static_cast<CTS*>(self)->RebuildText(); }

// Stored, then the text rebuilt.
template <auto M> constexpr EditParamSetFn kSetRebuild = &SetTextParamThen<&ed::SetMember<M>, &RebuildTextString>;

} // namespace

// The editor lists these entries in this order inside the group; entries that affect the text
// rebuild after storing, while the colours only store because Draw reads them each frame.
constinit const CEditParamDesc CGTextStringLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"TextString Level Object"),
    EditParam<&CTS::m_vPos>(u"m_vPos", u"Position").Controllable(),
    EditParam<&CTS::m_fAlpha>(u"m_fAlpha", u"Alpha").Controllable(),
    EditParam<&CTS::m_strFontName>(u"m_strFontName", u"Font name").WithSet(kSetRebuild<&CTS::m_strFontName>),
    EditParam<&CTS::m_strLocID>(u"m_strLocID", u"Loc string").WithSet(kSetRebuild<&CTS::m_strLocID>),
    EditParam<&CTS::m_fTextWidth>(u"m_fTextWidth", u"Text width").WithSet(kSetRebuild<&CTS::m_fTextWidth>),
    EditParamColorWord<&CTS::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamColorWord<&CTS::m_dwGreyFontColor>(u"m_dwGreyFontColor", u"Grey Font color"),
    EditParamFlags<&CTS::m_dwFontTextParams>(u"m_dwFontTextParams", u"Text anchors", &kTextFlagsTable)
        .WithSet(&SetTextParamThen<&ed::SetIntMember<&CTS::m_dwFontTextParams>, &RebuildTextString>),
    EditParam<&CTS::m_strCounterPrefix>(u"m_strCounterPrefix", u"Counter Prefix")
        .WithSet(kSetRebuild<&CTS::m_strCounterPrefix>),
    EditParam<&CTS::m_nCounter>(u"m_nCounter", u"Counter").WithSet(kSetRebuild<&CTS::m_nCounter>),
    EditParam<&CTS::m_blForceShowNumber>(u"m_blForceShowNumber", u"Always show Counter")
        .WithSet(kSetRebuild<&CTS::m_blForceShowNumber>),
    QX_EDIT_GROUP_END(u"TextString Level Object"),
};
// This class's table links to the base object's parameters.
QX_DEFINE_EDIT_PARAMS(CGTextStringLevelObject, &CGLevelObject::s_EditParams);

// Property and controllable queries answer with the object itself, counted.
CEditParams* CGTextStringLevelObject::QueryInterface(int id) { return QueryTextObjectInterface(this, id); }

} // namespace QX20
