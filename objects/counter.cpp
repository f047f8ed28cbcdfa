/*
 * Shows an integer as text in a bitmap font, optionally placed around an anchor child object that
 * it draws, clones, saves and hands device resources to. Counter events and the editor setters
 * route through SetValue, which builds the string and places it relative to the anchor's box
 * centre. SetValue also measures the text box that GetBoundingRect and HitTest rely on. Draw then
 * renders the anchor and the text under the counter's own translation. A record is read field by
 * field under a version number and ends by reloading the font and recomposing the text.
 */
#include "objects/counter.h"

#include <cmath>

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

CGCounterLevelObject::CGCounterLevelObject()
{
    m_nCLSID = 32;
    m_nFlags |= kFlagVisible | kFlagEnable;
    // SetValue later clears visibility only through this available mask, so kFlagVisible must stay
    // in it for the invisible-when-zero option to work.
    m_nAvailableFlags |= kSolvedStateBits | kFlagVisible | kFlagEnable;
}

CGCounterLevelObject::~CGCounterLevelObject()
{
    DropHeldChild(m_pAnchor);
    AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr));
}

void CGCounterLevelObject::OnEvent(CGEvent* event)
{
    // Null events and events of other kinds go to the base class. A counter event is always marked
    // processed, even with an op code other than 0 or 1, which changes nothing.
    if (!event || event->GetEventID() != EGLEID_CounterEvent) {
        CGLevelObject::OnEvent(event);
        return;
    }
    const auto* counter = static_cast<CGCounterEvent*>(event);
    event->SetProcessed(true);
    // Op 0 adds with saturation: value 5 plus 3 gives 8, and near the int32 limit the sum stops at
    // the limit instead of wrapping.
    if (counter->m_nOpCode == 0)
        SetValue(SaturatedAdd(m_nValue, counter->m_nValue));
    else if (counter->m_nOpCode == 1)
        SetValue(counter->m_nValue);
}

void CGCounterLevelObject::GetWorldTransform(CGMatrix& out) const
{
    // Starts from identity and lets the base class fill in the parent's transform. The local
    // translation is multiplied on the left, so m_vPos is applied before the parent's frame.
    CGMatrix parent;
    parent.SetIdentity();
    CGLevelObject::GetWorldTransform(parent);
    CGMatrix local;
    local.SetTranslation(m_vPos.x, m_vPos.y, m_vPos.z);
    out = local * parent;
}

void CGCounterLevelObject::SetPosition(float x, float y, float z)
{
    // With an anchor, m_vPos is kept relative to the anchor's position. For example, anchor at
    // (10,20,0) and SetPosition(15,25,0) stores (5,5,0), and GetPosition adds it back to give
    // (15,25,0).
    const CGVector3 anchor = m_pAnchor ? m_pAnchor->GetPosition() : CGVector3{};
    m_vPos = {x - anchor.x, y - anchor.y, z - anchor.z};
}

CGVector3 CGCounterLevelObject::GetPosition() const
{
    return m_pAnchor ? m_pAnchor->GetPosition() + m_vPos : m_vPos;
}

void CGCounterLevelObject::Clear()
{
    AssignRef(m_pFont, static_cast<CGImgFontR*>(nullptr));
    ClearHeldChild(m_pAnchor);
    CGLevelObject::Clear();
}

// Each field is copied by hand, so a new member must be added here too. The font is shared by
// reference, while the anchor is cloned deep and reparented to the copy.
CGLevelObject* CGCounterLevelObject::Clone() const
{
    auto* copy = new CGCounterLevelObject();
    copy->m_vPos = m_vPos;
    copy->m_strFontName.Assign(m_strFontName.c_str());
    copy->m_strPrefix.Assign(m_strPrefix.c_str());
    copy->m_strSuffix.Assign(m_strSuffix.c_str());
    copy->m_strSeparator.Assign(m_strSeparator.c_str());
    copy->m_vCounterPos = m_vCounterPos;
    copy->m_nCounterPosType = m_nCounterPosType;
    copy->m_dwFontColor = m_dwFontColor;
    copy->m_dwFontTextParams = m_dwFontTextParams;
    copy->m_nValue = m_nValue;
    copy->m_nTotal = m_nTotal;
    copy->m_blShowTotal = m_blShowTotal;
    copy->m_blTotalForwardCounter = m_blTotalForwardCounter;
    copy->m_strText.Assign(m_strText.c_str());
    copy->m_rcText = m_rcText;
    copy->m_vTextOffset = m_vTextOffset;
    copy->m_blInvisibleWhenZero = m_blInvisibleWhenZero;
    AssignRef(copy->m_pFont, m_pFont);
    if (m_pAnchor) {
        if (CGLevelObject* anchor = m_pAnchor->Clone()) {
            copy->m_pAnchor = anchor;
            anchor->SetParentObject(copy);
        }
    }
    copy->m_strName.Assign(m_strName.c_str());
    copy->m_strName.Append(u"_clone");
    copy->CopyCommonProperties(this);
    return copy;
}

void CGCounterLevelObject::RebuildText()
{
    // If the font cannot be brought up to date for m_strFontName, the text is left as it was.
    if (!UpdateObjectFont(this, m_pFont, m_strFontName))
        return;
    SetValue(m_nValue);
}

// Composes prefix, number and suffix. With the total shown, the number is followed by the
// separator and the total. Counting down shows total minus value, computed in 64 bits: total 10,
// value 3, prefix "x" and separator "/" give "x7/10", or "x3/10" when counting forward.
void CGCounterLevelObject::SetValue(int32_t value)
{
    m_nValue = value;
    m_strText.Assign(m_strPrefix.c_str());
    if (m_blShowTotal) {
        m_strText.AppendInt(m_blTotalForwardCounter ? value
                                                    : static_cast<int32_t>(static_cast<int64_t>(m_nTotal) - value));
        m_strText.Append(m_strSeparator.c_str());
        m_strText.AppendInt(m_nTotal);
    } else {
        m_strText.AppendInt(value);
    }
    m_strText.Append(m_strSuffix.c_str());

    // Placement and measuring need the font, so without one m_rcText and the offset keep their old
    // values.
    if (m_pFont) {
        float ex = 0.0f, ey = 0.0f;
        CGRect box;
        if (m_pAnchor && m_pAnchor->GetBoundingRect(box, false)) {
            const CGVector3 at = m_pAnchor->GetPosition();
            // ex and ey give the anchor box centre relative to the anchor's position. They stay 0
            // without an anchor or when the anchor reports no box.
            ex = (box.left + box.right) / 2.0f - at.x;
            ey = (box.top + box.bottom) / 2.0f - at.y;
        }
        const float dx = m_vCounterPos.x, dy = m_vCounterPos.y;
        CGVector3& o = m_vTextOffset;
        // Left and top take the negated distances, right and bottom the positive ones, and centred
        // axes use the anchor centre. An unknown type keeps the previous offset.
        switch (m_nCounterPosType) {
        case kPosNone: o = {0.0f, 0.0f, 0.0f}; break;
        case kPosLeftTop: o.x = -dx; o.y = -dy; break;
        case kPosCenterTop: o.x = ex; o.y = -dy; break;
        case kPosRightTop: o.x = dx; o.y = -dy; break;
        case kPosLeftCenter: o.x = -dx; o.y = ey; break;
        case kPosCenter: o = {ex, ey, 0.0f}; break;
        case kPosRightCenter: o.x = dx; o.y = ey; break;
        case kPosLeftBottom: o.x = -dx; o.y = dy; break;
        case kPosCenterBottom: o.x = ex; o.y = dy; break;
        case kPosRightBottom: o.x = dx; o.y = dy; break;
        default: break;
        }
        MeasureTextBox(m_pFont, m_strText, m_rcText);
    }
    // Hides only: it clears the visible bit when it is both set and available, then reports it as
    // cleared.
    if (m_blInvisibleWhenZero && value <= 0) {
        const uint32_t cleared = m_nFlags & m_nAvailableFlags & kFlagVisible;
        m_nFlags &= ~cleared;
        OnFlagsChanged(0, cleared);
    }
    m_vTextOffset.Truncate();
}

bool CGCounterLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // Every push is counted so the same number of pops restores the renderer's transform stack.
    renderer->PushTransform();
    renderer->MultWorldTransform(BuildTextObjectMatrix(this, m_vPos, true));
    int pushes = 1;
    if (m_pAnchor) {
        renderer->ApplyTransforms();
        m_pAnchor->Draw(renderer);
        CGRect box;
        if (m_pAnchor->GetBoundingRect(box, false)) {
            CGMatrix centre;
            // Moves the origin to the anchor box centre, matching the centre that SetValue and
            // GetBoundingRect measure text offsets from.
            centre.SetTranslation((box.left + box.right) / 2.0f, (box.top + box.bottom) / 2.0f, 0.0f);
            renderer->PushTransform();
            renderer->MultWorldTransform(centre);
            ++pushes;
        }
    }
    if (m_pFont) {
        // Text on whole pixels.
        CGMatrix world = renderer->GetWorldMatrix();
        // Truncating the translation toward zero snaps the text to whole pixels whatever fraction
        // the transforms produced.
        world.m[3][0] = std::trunc(world.m[3][0]);
        world.m[3][1] = std::trunc(world.m[3][1]);
        renderer->SetWorldTransform(world);
        renderer->ApplyTransforms();
        renderer->SetDepthTest(false);
        if (ShowsText() && m_strText.HasText())
            m_pFont->DrawText(renderer, m_strText.c_str(), m_strText.GetLength(), m_vTextOffset.x, m_vTextOffset.y,
                              m_vTextOffset.z, ObjectTextColor(this, m_dwFontColor, m_fAlpha), m_dwFontTextParams);
    }
    while (pushes-- > 0)
        renderer->PopTransform();
    renderer->ApplyTransforms();
    return true;
}

// Only the anchor has device resources to pass on; the font is handled by RebuildText.
void CGCounterLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pAnchor)
        m_pAnchor->OnCreateResources(renderer, type);
}

void CGCounterLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pAnchor)
        m_pAnchor->OnReleaseResources(renderer, type);
}

void CGCounterLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    if (m_pAnchor)
        m_pAnchor->CreateDeviceResources(renderer, soundManager);
}

bool CGCounterLevelObject::HitTest(float x, float y, float* z)
{
    // Moves the point into the counter's frame. With an anchor, only the anchor's shape counts and
    // its depth is discarded; a hit reports m_vPos.z.
    const float px = x - m_vPos.x, py = y - m_vPos.y;
    bool hit = false;
    if (m_pAnchor) {
        float depth = 0.0f;
        hit = m_pAnchor->HitTest(px, py, &depth);
    } else {
        CGRect box;
        hit = GetBoundingRect(box, false) && box.ContainsPoint({px, py});
    }
    if (hit && z)
        *z = m_vPos.z;
    return hit;
}

// Always answers true. With an anchor box, the text rectangle is moved to the box centre plus the
// offset and the two are merged. Otherwise the result is just the text rectangle moved by the
// offset.
bool CGCounterLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    CGRect text = m_rcText;
    if (m_pAnchor && m_pAnchor->GetBoundingRect(rect, world)) {
        const CGVector2 centre = RectCenter(rect);
        text.Offset({centre.x + m_vTextOffset.x, centre.y + m_vTextOffset.y, 0.0f});
        rect.left = std::fmin(rect.left, text.left);
        rect.top = std::fmin(rect.top, text.top);
        rect.right = std::fmax(rect.right, text.right);
        rect.bottom = std::fmax(rect.bottom, text.bottom);
        return true;
    }
    text.Offset({m_vTextOffset.x, m_vTextOffset.y, 0.0f});
    rect = text;
    return true;
}

bool CGCounterLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kClassVersion;
    // The base record comes first, then this class's version, which gates the optional fields at
    // the end.
    if (!r.Version(version, kClassVersion))
        return false;
    r.String(m_strName);
    Vector3As12ByteBlock(r, m_vPos);
    int32_t hasAnchor = m_pAnchor ? 1 : 0;
    if (!r.Int32(hasAnchor))
        return false;
    if (hasAnchor != 0) {
        // The anchor is a whole object record, type id first.
        if (r.IsWriting()) {
            if (!WriteLevelObject(r, *m_pAnchor))
                return r.Fail();
        } else {
            // A failed nested read fails this record. The read reference is released once AddChild
            // has taken the anchor.
            CGLevelObject* anchor = ReadLevelObject(r);
            if (!anchor)
                return r.Fail();
            AddChild(anchor);
            anchor->Release();
        }
    }
    // These reads are not checked one by one; a failure surfaces through r.Ok() at the end.
    r.String(m_strFontName);
    r.String(m_strPrefix);
    r.String(m_strSuffix);
    Vector3As12ByteBlock(r, m_vCounterPos);
    r.Int32(m_nCounterPosType);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontTextParams);
    r.Int32(m_nValue);
    if (version >= 2)
        r.Bool8(m_blInvisibleWhenZero);
    if (version >= 3) {
        // Older records kept the total in one byte; version 5 stores it whole after it.
        uint8_t low = static_cast<uint8_t>(m_nTotal & 0xFF);
        r.Bytes(&low, 1);
        // Only the low byte is replaced and the upper bits of the current total are kept. For
        // example, 0x100 read with byte 0x05 becomes 0x105, until version 5 overwrites the whole
        // value.
        if (r.IsReading())
            m_nTotal = static_cast<int32_t>((static_cast<uint32_t>(m_nTotal) & ~0xFFu) | low);
        r.String(m_strSeparator);
        r.Bool8(m_blShowTotal);
    }
    if (version >= 4)
        r.Bool8(m_blTotalForwardCounter);
    if (version >= 5)
        r.Int32(m_nTotal);
    // The text is rebuilt only after a successful read, when the font name and every text field
    // are known.
    if (r.Ok() && r.IsReading())
        RebuildText();
    return r.Ok();
}

// ---------------------------------------------------------------- properties

namespace {

using CCL = CGCounterLevelObject;
namespace ed = editparam_detail;

// Ten captions paired with the values 0 to 9 in the same order.
constexpr const char16_t* kCounterPosNames[] = {u"None",        u"Left-Top",      u"Center-Top",   u"Right-Top",
                                                u"Left-Center", u"Center",        u"Right-Center", u"Left-Bottom",
                                                u"Center-Bottom", u"Right-Bottom"};
constexpr int32_t kCounterPosValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr CEditEnumTable kCounterPosTable{kCounterPosNames, kCounterPosValues, 10};

// Reloads the font, then recomposes; used when the font name changes.
void RebuildCounter(CEditParams* self) { static_cast<CCL*>(self)->RebuildText(); }
// The text composed and placed again for the current value.
void ReapplyCounter(CEditParams* self)
{
    auto* counter = static_cast<CCL*>(self);
    counter->SetValue(counter->m_nValue);
}

// Goes through SetValue so the text, its placement and invisible-when-zero all follow the new
// value.
bool SetCounterValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    static_cast<CCL*>(self)->SetValue(in.m_nValue);
    return true;
}

// Stores the member, then recomposes and re-places the text for the current value.
template <auto M> constexpr EditParamSetFn kSetReapply = &SetTextParamThen<&ed::SetMember<M>, &ReapplyCounter>;

} // namespace

// Fields that change the text's content or placement recompose it on set. The colour is read at
// draw time, and invisible-when-zero only acts at the next SetValue, so neither of them
// recomposes.
constinit const CEditParamDesc CGCounterLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Counter Level Object"),
    EditParam<&CCL::m_vPos>(u"m_vPos", u"Position").Controllable(),
    EditParamEnum<&CCL::m_nCounterPosType>(u"m_nCounterPosType", u"Counter Pos Type", &kCounterPosTable)
        .WithSet(&SetTextParamThen<&ed::SetIntMember<&CCL::m_nCounterPosType>, &ReapplyCounter>),
    EditParam<&CCL::m_vCounterPos>(u"m_vCounterPos", u"Counter Pos").WithSet(kSetReapply<&CCL::m_vCounterPos>),
    EditParam<&CCL::m_fAlpha>(u"m_fAlpha", u"Alpha").Controllable(),
    EditParam<&CCL::m_strFontName>(u"m_strFontName", u"Font name")
        .WithSet(&SetTextParamThen<&ed::SetMember<&CCL::m_strFontName>, &RebuildCounter>),
    EditParamColorWord<&CCL::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamFlags<&CCL::m_dwFontTextParams>(u"m_dwFontTextParams", u"Text anchors", &kTextFlagsTable)
        .WithSet(&SetTextParamThen<&ed::SetIntMember<&CCL::m_dwFontTextParams>, &ReapplyCounter>),
    EditParam<&CCL::m_strPrefix>(u"m_strPrefix", u"Prefix").WithSet(kSetReapply<&CCL::m_strPrefix>),
    EditParam<&CCL::m_strSeparator>(u"m_strSeparator", u"Separator").WithSet(kSetReapply<&CCL::m_strSeparator>),
    EditParam<&CCL::m_strSuffix>(u"m_strSuffix", u"Suffix").WithSet(kSetReapply<&CCL::m_strSuffix>),
    EditParam<&CCL::m_nValue>(u"m_nValue", u"Value").WithSet(&SetCounterValue),
    EditParam<&CCL::m_nTotal>(u"m_nTotal", u"Total").WithSet(kSetReapply<&CCL::m_nTotal>),
    EditParam<&CCL::m_blShowTotal>(u"m_blShowTotal", u"Show Total").WithSet(kSetReapply<&CCL::m_blShowTotal>),
    EditParam<&CCL::m_blTotalForwardCounter>(u"m_blTotalForwardCounter", u"Is Total Forward Counter")
        .WithSet(kSetReapply<&CCL::m_blTotalForwardCounter>),
    EditParam<&CCL::m_blInvisibleWhenZero>(u"m_blInvisibleWhenZero", u"Invisible if (value <= 0)"),
    QX_EDIT_GROUP_END(u"Counter Level Object"),
};
// Chains this table to the base level object's parameters.
QX_DEFINE_EDIT_PARAMS(CGCounterLevelObject, &CGLevelObject::s_EditParams);

// Answers through the helper shared by text objects.
CEditParams* CGCounterLevelObject::QueryInterface(int id) { return QueryTextObjectInterface(this, id); }

} // namespace QX20
