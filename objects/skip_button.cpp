/*
 * Implements a skip button that must charge before it reacts: Update advances m_fElapsed while
 * charging and turns the button normal once elapsed over delay reaches the maximum fill; the mouse
 * handlers then move it between normal, over and pressed, and a press sends the stored events.
 * Draw shows the texture quarter for the state and, while charging, a partial fill from
 * ComputeFill. A "skip_btn" command and reading a whole record both put it back to charging.
 */
#include "objects/skip_button.h"

#include <cmath>
#include <new>

#include "core/record.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/list_params.h"
#include "level/logic_vm.h"
#include "core/record_fields.h"
#include "objects/button_object.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

// Cut toward zero to a whole number.
float Whole(float v) { return std::trunc(v); }

// Editor names, matched by position with kFillModeValues; the count of 4 in the table must agree
// with both arrays.
constexpr const char16_t* kFillModeNames[] = {u"LeftToRight", u"RightToLeft", u"TopToBottom", u"BottomToTop"};
constexpr int32_t kFillModeValues[] = {CGSkipButtonLevelObject::kFillLeftToRight,
                                       CGSkipButtonLevelObject::kFillRightToLeft,
                                       CGSkipButtonLevelObject::kFillTopToBottom,
                                       CGSkipButtonLevelObject::kFillBottomToTop};
constexpr CEditEnumTable kFillModeTable = {kFillModeNames, kFillModeValues, 4};

// A new file name loads its texture at once.
bool SetTextureFile(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* b = static_cast<CGSkipButtonLevelObject*>(self);
    // If the value cannot be taken, the setter fails and the texture is not reloaded.
    if (!editparam_detail::Load(in, b->m_strTexFilename))
        return false;
    // Without a renderer LoadTexture leaves no texture until device resources are created.
    b->LoadTexture();
    return true;
}

} // namespace

// The fill percents are compared with elapsed over delay time, so they are fractions: 0.1 means a
// tenth of the delay.
constinit const CEditParamDesc CGSkipButtonLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"SkipButton Level Object"),
    EditParam<&CGSkipButtonLevelObject::m_vPos>(u"m_vPos", u"Position"),
    EditParamFileName<&CGSkipButtonLevelObject::m_strTexFilename>(u"m_strTexFilename", u"Texture Filename",
                                                                  &kEditFilterImage)
        .WithSet(&SetTextureFile),
    EditParam<&CGSkipButtonLevelObject::m_rcButtonRect>(u"m_rcButtonRect", u"Button Rect"),
    EditParam<&CGSkipButtonLevelObject::m_fDelayTime>(u"m_fDelayTime", u"Delay Time"),
    EditParamEnum<&CGSkipButtonLevelObject::m_nFillMode>(u"m_nFillMode", u"Progress Fill Mode", &kFillModeTable),
    EditParamColorWord<&CGSkipButtonLevelObject::m_dwFillColor>(u"m_dwFillColor", u"Progress Fill Color"),
    EditParam<&CGSkipButtonLevelObject::m_fMinFillPercent>(u"m_fMinFillPercent", u"Min Fill %"),
    EditParam<&CGSkipButtonLevelObject::m_fMaxFillPercent>(u"m_fMaxFillPercent", u"Max Fill %"),
    EditParamArray(u"m_arrEvents", u"Events on click", &kEventListAccess<&CGSkipButtonLevelObject::m_arrEvents>),
    QX_EDIT_GROUP_END(u"SkipButton Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGSkipButtonLevelObject, &CGLevelObject::s_EditParams);

CGSkipButtonLevelObject::CGSkipButtonLevelObject()
{
    m_nCLSID = LOTID_SkipButton;
    m_nFlags = m_nAvailableFlags = kFlagWantUI | kFlagWantTU | kFlagCatchUI | kFlagEnable | kFlagVisible;
}

CGSkipButtonLevelObject::~CGSkipButtonLevelObject()
{
    AssignRef<CQXRTexture>(m_pTexture, nullptr);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
}

void CGSkipButtonLevelObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    if (event->GetEventID() != EGLEID_CmdStringEvent) {
        CGLevelObject::OnEvent(event);
        return;
    }
    // Every command string is marked processed here, even one that is not "skip_btn".
    event->SetProcessed(true);
    auto* cmd = dynamic_cast<CGCmdStringEvent*>(event);
    // The command means "charge again": a ready button goes back to charging
    // too, or it would refuse the pointer's leave for ever.
    if (cmd && IsCommandText(cmd->m_strCmdID, u"skip_btn")) {
        m_fElapsed = 0.0f;
        m_nState = kStateCharging;
    }
}

CGVector3 CGSkipButtonLevelObject::GetWorldPos() const { return CGLevelObject::GetWorldPos() + m_vPos; }

void CGSkipButtonLevelObject::Clear()
{
    AssignRef<CQXRTexture>(m_pTexture, nullptr);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_arrEvents.Clear();
    m_vPos = {};
    // m_fElapsed is not touched, so a cleared button charges on from where it stood.
    m_nState = kStateCharging;
    CGLevelObject::Clear();
}

bool CGSkipButtonLevelObject::OnMouseMove(float x, float y, uint32_t flags)
{
    // Moves are refused while charging; from normal, a move with bit 0 of flags set counts as a
    // press, otherwise the button turns over; over and pressed stay as they are.
    if (m_nState == kStateCharging)
        return false;
    if (m_nState == kStateNormal) {
        if (flags & 1u)
            return OnMouseLBtnDown(x, y, flags);
        m_nState = kStateOver;
    }
    return true;
}

bool CGSkipButtonLevelObject::OnMouseLBtnDown(float, float, uint32_t)
{
    if (m_nState == kStateCharging)
        return false;
    m_nState = kStatePressed;
    SendEventsAsStored(this, m_arrEvents);
    return true;
}

bool CGSkipButtonLevelObject::OnMouseLBtnUp(float, float, uint32_t)
{
    if (m_nState == kStateCharging)
        return false;
    m_nState = kStateOver;
    return true;
}

bool CGSkipButtonLevelObject::OnMouseLeave(float, float, uint32_t)
{
    // Once Update ends charging it sets m_fElapsed to m_fDelayTime, so the delay test passes from
    // then on.
    if (m_nState == kStateCharging || m_fDelayTime > m_fElapsed)
        return false;
    m_nState = kStateNormal;
    return true;
}

CGLevelObject* CGSkipButtonLevelObject::Clone() const
{
    auto* copy = new (std::nothrow) CGSkipButtonLevelObject();
    if (!copy)
        return nullptr;
    copy->m_strName.Assign(m_strName.c_str());
    copy->m_strName.Append(u"_clone");
    copy->m_strTexFilename = m_strTexFilename;
    copy->m_vPos = m_vPos;
    copy->m_rcButtonRect = m_rcButtonRect;
    copy->m_fDelayTime = m_fDelayTime;
    copy->m_nFillMode = m_nFillMode;
    copy->m_dwFillColor = m_dwFillColor;
    copy->m_fMinFillPercent = m_fMinFillPercent;
    copy->m_fMaxFillPercent = m_fMaxFillPercent;
    // Renderer and texture are shared with the original, each with a reference of the copy's own.
    AssignRef(copy->m_pRenderer, m_pRenderer);
    AssignRef(copy->m_pTexture, m_pTexture);
    copy->m_fTexScaleU = m_fTexScaleU;
    copy->m_fTexScaleV = m_fTexScaleV;
    copy->m_arrEvents.AppendClones(m_arrEvents);
    copy->CopyCommonProperties(this);
    return copy;
}

void CGSkipButtonLevelObject::SetDevices(CQXRenderer* renderer, CGSndManager*) { AssignRef(m_pRenderer, renderer); }

bool CGSkipButtonLevelObject::LoadTexture()
{
    // The old texture goes first and the UV scale is reset, so a failed load leaves no texture and
    // a scale of 1 by 1.
    AssignRef<CQXRTexture>(m_pTexture, nullptr);
    m_fTexScaleU = m_fTexScaleV = 1.0f;
    if (!m_pRenderer || !m_strTexFilename.HasText())
        return false;
    m_pRenderer->SetDataFolder();
    const uint32_t filter = m_pRenderer->GetDefaultTextureFilter();
    m_pTexture = m_pRenderer->CreateTextureFromFile(qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_MANAGED, true,
                                                    m_strTexFilename.c_str(), nullptr, filter, filter);
    if (m_pTexture)
        m_pTexture->GetUVScale(&m_fTexScaleU, &m_fTexScaleV);
    return m_pTexture != nullptr;
}

bool CGSkipButtonLevelObject::ComputeFill(int32_t fillMode, const CGRect& R, float f, float u, float v, CGRect& fill,
                                          CGRect& uv)
{
    float w = R.right - R.left;
    float h = R.bottom - R.top;
    // A degenerate width or height becomes 1, so the ratios below never divide by zero.
    if (std::fabs(w) <= 0.00001f)
        w = 1.0f;
    if (std::fabs(h) <= 0.00001f)
        h = 1.0f;
    // fill starts as the whole rect and only the growing edge is moved; uv always lies in the
    // top-left quarter of the texture.
    fill = R;
    switch (fillMode) {
    case kFillLeftToRight: {
        // Example: left 10, right 110, f 0.25, u 1: right becomes trunc(35) = 35, q = 0.25, and uv
        // spans 0 to 0.125 across.
        fill.right = Whole(R.left + w * f);
        const float q = (fill.right - fill.left) / w;
        uv.Set(0.0f, 0.0f, q * u / 2.0f, v / 2.0f);
        return true;
    }
    case kFillRightToLeft: {
        // The right-hand end of the quarter is taken, so texels stay aligned with the part of the
        // rect that is filled.
        fill.left = Whole(R.right - w * f);
        const float q = (fill.right - fill.left) / w;
        uv.Set((1.0f - q) * u / 2.0f, 0.0f, u / 2.0f, v / 2.0f);
        return true;
    }
    case kFillTopToBottom: {
        fill.bottom = Whole(R.top + h * f);
        const float q = (fill.bottom - fill.top) / h;
        uv.Set(0.0f, 0.0f, u / 2.0f, q * v / 2.0f);
        return true;
    }
    case kFillBottomToTop: {
        fill.top = Whole(R.bottom - h * f);
        const float q = (fill.bottom - fill.top) / h;
        uv.Set(0.0f, (1.0f - q) * v / 2.0f, u / 2.0f, v / 2.0f);
        return true;
    }
    default:
        return false;
    }
}

bool CGSkipButtonLevelObject::Draw(CQXRenderer* renderer)
{
    // Without a renderer nothing is drawn, yet true is returned.
    if (!renderer)
        return true;
    CGRect R = m_rcButtonRect;
    R.Offset(m_vPos);
    CGMatrix m;
    m.SetIdentity();
    if (m_fVibroTime > 0.0f) {
        m.m[3][0] += RandomUnit() * 2.0f - 1.0f;
        m.m[3][1] += RandomUnit() * 2.0f - 1.0f;
    }
    // Drawn in screen space; the caller's transform comes back afterwards so
    // siblings drawn after the button keep theirs.
    renderer->PushTransform();
    renderer->SetWorldTransform(m);
    // ApplyTransforms follows both the set and the pop, so each change reaches the renderer.
    renderer->ApplyTransforms();
    const float alpha = GetWorldAlpha();
    if (m_pTexture) {
        const float U = m_fTexScaleU, V = m_fTexScaleV;
        CGRect uv;
        // The texture holds four pictures: normal top-left, over top-right, pressed bottom-left,
        // and any other state, charging included, bottom-right.
        switch (m_nState) {
        case kStateNormal: uv.Set(0.0f, 0.0f, U / 2.0f, V / 2.0f); break;
        case kStateOver: uv.Set(U / 2.0f, 0.0f, U, V / 2.0f); break;
        case kStatePressed: uv.Set(0.0f, V / 2.0f, U / 2.0f, V); break;
        default: uv.Set(U / 2.0f, V / 2.0f, U, V); break;
        }
        renderer->DrawTexturedRect(m_pTexture->GetD3DTexture(), R, ScaleColorAlpha(0xFFFFFFFFu, alpha), uv);
        // While charging the fill is drawn over the charging picture, tinted by m_dwFillColor; f
        // is elapsed over delay, below 1 by this test.
        if (m_nState == kStateCharging && m_fDelayTime > m_fElapsed) {
            CGRect fill, fillUV;
            if (ComputeFill(m_nFillMode, R, m_fElapsed / m_fDelayTime, U, V, fill, fillUV))
                renderer->DrawTexturedRect(m_pTexture->GetD3DTexture(), fill, ScaleColorAlpha(m_dwFillColor, alpha),
                                           fillUV);
        }
    }
    renderer->PopTransform();
    renderer->ApplyTransforms();
    return true;
}

int CGSkipButtonLevelObject::Update(int32_t stamp, float dt)
{
    // Charging only advances when the base Update returned 0; any other state passes the base
    // result through.
    const int handled = CGLevelObject::Update(stamp, dt);
    if (handled || m_nState != kStateCharging)
        return handled;
    m_fElapsed += dt;
    // ratio is taken before the clamp. Example: delay 2, min 0.1, max 1, dt 0.05 from 0: ratio
    // 0.025 is below the min, so elapsed jumps to 0.2; when elapsed reaches 2, ratio 1 meets the
    // max and the button turns normal.
    const float ratio = m_fElapsed / m_fDelayTime;
    if (m_fMinFillPercent > ratio)
        m_fElapsed = m_fMinFillPercent * m_fDelayTime;
    if (ratio >= m_fMaxFillPercent) {
        m_nState = kStateNormal;
        // Pinning elapsed to the full delay lets OnMouseLeave accept leaves.
        m_fElapsed = m_fDelayTime;
    }
    return 0;
}

void CGSkipButtonLevelObject::OnCreateResources(CQXRenderer*, EDXResourceType type)
{
    // Only managed resources hold the texture; other types are ignored, both here and on release.
    if (type == nEDXRT_Managed)
        LoadTexture();
}

void CGSkipButtonLevelObject::OnReleaseResources(CQXRenderer*, EDXResourceType type)
{
    if (type == nEDXRT_Managed)
        AssignRef<CQXRTexture>(m_pTexture, nullptr);
}

void CGSkipButtonLevelObject::CreateDeviceResources(CQXRenderer*, CGSndManager*) { LoadTexture(); }

bool CGSkipButtonLevelObject::HitTest(float x, float y, float* outZ)
{
    const bool hit = m_vPos.x + m_rcButtonRect.left <= x && x <= m_vPos.x + m_rcButtonRect.right &&
                     m_vPos.y + m_rcButtonRect.top <= y && y <= m_vPos.y + m_rcButtonRect.bottom;
    if (hit && outZ)
        *outZ = GetRealZ();
    return hit;
}

bool CGSkipButtonLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    rect = m_rcButtonRect;
    // World space adds the base world position through GetWorldPos, local space only m_vPos.
    rect.Offset(worldSpace ? GetWorldPos() : m_vPos);
    return true;
}

bool CGSkipButtonLevelObject::Serialize(CGRecord& r)
{
    // The renderer comes from the record before anything is read, so LoadTexture at the end has
    // one.
    if (r.IsReading())
        AssignRef(m_pRenderer, r.Renderer());
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = 1;
    if (!r.Version(version, kVersion))
        return false;
    r.String(m_strName);
    Vector3As12ByteBlock(r, m_vPos);
    r.Float(m_rcButtonRect.left);
    r.Float(m_rcButtonRect.top);
    r.Float(m_rcButtonRect.right);
    r.Float(m_rcButtonRect.bottom);
    r.Float(m_rcButtonRect.z);
    r.String(m_strTexFilename);
    r.Float(m_fDelayTime);
    SerializeEventList(r, m_arrEvents, true);
    // Fields from later versions are read only when the stored version has them; older records
    // keep the values already set.
    if (version >= 2)
        r.Int32(m_nFillMode);
    if (version >= 3)
        r.UInt32(m_dwFillColor);
    if (version >= 4) {
        r.Float(m_fMinFillPercent);
        r.Float(m_fMaxFillPercent);
    }
    // Older records carried a colour that levels never showed.
    if (r.IsReading() && version < 5)
        m_dwFillColor = kDefaultFillColor;
    // A button read whole starts charging, its picture loaded at once when the record loads now.
    if (r.IsReading() && r.Ok()) {
        m_nState = kStateCharging;
        m_fElapsed = 0.0f;
        // Otherwise the texture waits for CreateDeviceResources or a managed OnCreateResources.
        if (r.LoadNow())
            LoadTexture();
    }
    return r.Ok();
}

} // namespace QX20
