// The progress bar: record, texture, fill commands and the fill drawing.

#include "gui/gui_progress_bar.h"

#include <cmath>
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_control_parts.h"
#include "gui/gui_manager.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

constexpr const char16_t* kFillModeNames[] = {u"LeftToRight", u"RightToLeft", u"TopToBottom",
                                              u"BottomToTop", u"CenterToLR",  u"CenterToTB"};
// The names and values pair by position, and the count of 6 must match the length of both arrays.
constexpr int32_t kFillModeValues[] = {0, 1, 2, 3, 4, 5};
const CEditEnumTable kFillModeTable = {kFillModeNames, kFillModeValues, 6};

// Divisors of the drawn share: a size that is all but zero counts as 1.
float Divisor(float size) { return std::fabs(size) <= 0.00001f ? 1.0f : size; }

// A share of 0 gives from and 1 gives to; for example, from 0.2, to 0.6 and share 0.5 give 0.4.
float Lerp(float from, float to, float share) { return from * (1.0f - share) + to * share; }

} // namespace

struct GUIProgressBarAccess {
    static bool SetPos(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        // An edited fill goes through SetPos, so it is clamped like any other.
        static_cast<CGUIProgressBar3*>(self)->SetPos(in.m_fValue);
        return true;
    }
    static bool SetTexture(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* bar = static_cast<CGUIProgressBar3*>(self);
        bar->m_strTexFilename = in.m_strValue;
        // With no renderer given, LoadTexture looks for the manager's; without one, the texture
        // and UVs stay unchanged until the next load.
        bar->LoadTexture(nullptr);
        return true;
    }
    static bool SetImageRect(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* bar = static_cast<CGUIProgressBar3*>(self);
        bar->m_rcTexCoordInPixels = in.m_rcIntValue;
        // A new pixel rect only recomputes the UVs and does not reload the texture.
        bar->UpdateTexCoords();
        return true;
    }
};

constinit const CEditParamDesc CGUIProgressBar3::s_arrEditParams[] = {
    EditParamGroup(u"ProgressBar properties"),
    EditParam<&CGUIProgressBar3::m_rcBarRect>(u"m_rcBarRect", u"Bar Rect"),
    EditParamEnum<&CGUIProgressBar3::m_nFillMode>(u"m_nFillMode", u"Fill mode", &kFillModeTable),
    EditParamRange<&CGUIProgressBar3::m_fFillMin, &CGUIProgressBar3::m_fFillMax>(u"m_vFillPercentRange",
                                                                                  u"Fill % Range"),
    EditParam<&CGUIProgressBar3::m_fCurFillPercent>(u"m_fCurFillPercent", u"Cur Fill %")
        .WithSet(&GUIProgressBarAccess::SetPos),
    EditParam<&CGUIProgressBar3::m_blShowBorder>(u"m_blShowBorder", u"Show Border"),
    EditParamColorWord<&CGUIProgressBar3::m_dwBorderColor>(u"m_dwBorderColor", u"Border Color"),
    EditParamColorWord<&CGUIProgressBar3::m_dwColor>(u"m_dwColor", u"Fill Color"),
    EditParamFileName<&CGUIProgressBar3::m_strTexFilename>(u"m_strTexFilename", u"Texture", nullptr)
        .WithSet(&GUIProgressBarAccess::SetTexture),
    EditParam<&CGUIProgressBar3::m_rcTexCoordInPixels>(u"m_rcTexCoordInPixels", u"Image rect")
        .WithSet(&GUIProgressBarAccess::SetImageRect),
    QX_EDIT_GROUP_END(u"ProgressBar properties"),
};
// The table above is chained to CGUIControl3::s_EditParams.
QX_DEFINE_EDIT_PARAMS(CGUIProgressBar3, &CGUIControl3::s_EditParams);

CGUIProgressBar3::CGUIProgressBar3()
{
    m_nCLSID = GUICLSID_ProgressBar;
    m_strID.Assign(u"progress_");
    // Normal is OR-ed into whatever state flags the base already set.
    m_nCtrlStateFlags |= kGUIState_Normal;
}

CGUIProgressBar3::~CGUIProgressBar3() { CGUIProgressBar3::Clear(); }

void CGUIProgressBar3::Clear()
{
    ReleaseAndNull(m_pTexture);
    CGUIControl3::Clear();
}

bool CGUIProgressBar3::Serialize(CGRecord& r)
{
    // The base part comes first; the bar's own part is not touched if it fails.
    if (!CGUIControl3::Serialize(r) || !SerializeOwn(r))
        return false;
    // The texture is loaded after the whole part is read, so both the name and the pixel rect are
    // known when the UVs are worked out.
    if (r.IsReading())
        LoadTexture(r.Renderer());
    return r.Ok();
}

bool CGUIProgressBar3::SerializeOwn(CGRecord& r)
{
    if (!AnyVersionWord(r, kRecordVersion))
        return false;
    // The fields are read or written in this fixed order without checking each call, and the
    // r.Ok() at the end decides the result.
    r.String(m_strTexFilename);
    RectAsFiveFloats(r, m_rcBarRect);
    r.Int32(m_nFillMode);
    r.UInt32(m_dwColor);
    r.UInt32(m_dwBorderColor);
    r.Bool8(m_blShowBorder);
    r.Float(m_fFillMin);
    r.Float(m_fFillMax);
    // The picture's rectangle: x, y, width and height.
    r.Int32(m_rcTexCoordInPixels.left);
    r.Int32(m_rcTexCoordInPixels.top);
    r.Int32(m_rcTexCoordInPixels.right);
    r.Int32(m_rcTexCoordInPixels.bottom);
    return r.Ok();
}

bool CGUIProgressBar3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* bar = dynamic_cast<const CGUIProgressBar3*>(other);
    if (!bar)
        return true;
    // Only the recorded fields are copied through SerializeOwn; the fields listed below are copied
    // by hand.
    CopyRecordPart(*this, *bar, &CGUIProgressBar3::SerializeOwn);
    // Not recorded: the picture is shared, not loaded again; the fill and the
    // texture coordinates worked out from it are the bar's state.
    AssignRef(m_pTexture, bar->m_pTexture);
    m_fCurFillPercent = bar->m_fCurFillPercent;
    m_rcTexCoords = bar->m_rcTexCoords;
    return true;
}

// ---------------------------------------------------------------- fill and texture

void CGUIProgressBar3::SetPos(float fraction)
{
    // The fill is clamped to the range. If min is above max, max wins because it is checked last;
    // with a range of 0 to 1, a value of 1.3 becomes 1.
    if (fraction < m_fFillMin)
        fraction = m_fFillMin;
    if (fraction > m_fFillMax)
        fraction = m_fFillMax;
    m_fCurFillPercent = fraction;
}

void CGUIProgressBar3::LoadTexture(CQXRenderer* renderer)
{
    CRefPtr<CGUIManager3> manager;
    if (!renderer) {
        // The manager is held until the method returns, while its renderer is in use.
        manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
        renderer = manager ? manager->PeekRenderer() : nullptr;
    }
    if (!renderer)
        return;
    // The old texture goes first, so an empty name leaves the bar without a texture and
    // UpdateTexCoords sets the UVs to zero.
    ReleaseAndNull(m_pTexture);
    if (m_strTexFilename.HasText()) {
        // The loader checks the name read from data before it opens anything.
        renderer->SetDataFolder();
        const uint32_t filter = renderer->GetDefaultTextureFilter();
        m_pTexture = renderer->CreateTextureFromFile(qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_MANAGED, true,
                                                     m_strTexFilename.c_str(), nullptr, filter, filter);
    }
    UpdateTexCoords();
}

void CGUIProgressBar3::UpdateTexCoords()
{
    // The UVs are reset first, so any early return leaves them empty rather than stale.
    m_rcTexCoords = CGRect{};
    CQXRTextureDesc desc;
    // A failed description or a texture with no size keeps the empty UVs.
    if (!m_pTexture || m_pTexture->GetDesc(&desc) < 0 || desc.Width <= 0 || desc.Height <= 0)
        return;
    const float w = static_cast<float>(desc.Width);
    const float h = static_cast<float>(desc.Height);
    const CEditIntRect& px = m_rcTexCoordInPixels;
    // The pixel rect holds x, y, width and height, so the far edges are x plus width and y plus
    // height. For a 256 by 128 texture and 32, 16, 64, 32, u runs from 0.125 to 0.375 and v from
    // 0.125 to 0.375.
    m_rcTexCoords.left = static_cast<float>(px.left) / w;
    m_rcTexCoords.top = static_cast<float>(px.top) / h;
    m_rcTexCoords.right = (static_cast<float>(px.left) + static_cast<float>(px.right)) / w;
    m_rcTexCoords.bottom = (static_cast<float>(px.top) + static_cast<float>(px.bottom)) / h;
}

bool CGUIProgressBar3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID,
                                       const char16_t* userCmd, int32_t flags)
{
    if (NamesOtherControl(ctrlID))
        return false;
    if (msgID == c_nGUIMsg3_Command && (sysCmdID == 4 || sysCmdID == 12)) {  // "DoFill", "Reset"
        // The fill still passes through SetPos, so with a range of 0 to 0.8 a DoFill gives 0.8.
        SetPos(sysCmdID == 4 ? 1.0f : 0.0f);
        return true;
    }
    return CGUIControl3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

void CGUIProgressBar3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // The texture is reloaded before the base creates its resources, the mirror of the release
    // order below.
    if (kind == nEDXRT_Managed && renderer)
        LoadTexture(renderer);
    CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUIProgressBar3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    // Only managed resources drop the texture; the name is kept for the reload.
    if (kind == nEDXRT_Managed)
        ReleaseAndNull(m_pTexture);
}

// ---------------------------------------------------------------- drawing

bool CGUIProgressBar3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    const float a = GetWorldAlpha();
    renderer->ApplyTransforms();

    CGRect bar = m_rcBarRect;
    // The bar's edges are truncated toward zero, so 10.7 becomes 10 and -3.7 becomes -3.
    bar.left = std::trunc(bar.left);
    bar.top = std::trunc(bar.top);
    bar.right = std::trunc(bar.right);
    bar.bottom = std::trunc(bar.bottom);
    CGRect fill = bar;
    // The divisors come from the truncated bar, the same size the fill is measured against.
    const float w = Divisor(bar.right - bar.left);
    const float h = Divisor(bar.bottom - bar.top);
    // The border is drawn before the fill, which is drawn over it.
    if (m_blShowBorder)
        renderer->DrawRect(bar, ScaleColorAlpha(m_dwBorderColor, a));

    const float p = m_fCurFillPercent;
    const CGVector2 centre = RectCenter(bar);
    bool horizontal = true;
    switch (m_nFillMode) {
    case nFill_LeftToRight:
        // The filled edge moves by the bar's size times the fill. For a bar of 10 to 110 and a
        // fill of 0.456, fill.right = trunc(55.6) = 55.
        fill.right = std::trunc(bar.left + (bar.right - bar.left) * p);
        break;
    case nFill_RightToLeft:
        fill.left = std::trunc(bar.right - (bar.right - bar.left) * p);
        break;
    case nFill_TopToBottom:
        fill.bottom = std::trunc(bar.top + (bar.bottom - bar.top) * p);
        horizontal = false;
        break;
    case nFill_BottomToTop:
        fill.top = std::trunc(bar.bottom - (bar.bottom - bar.top) * p);
        horizontal = false;
        break;
    case nFill_CenterToLR:
        fill.SetCentered(centre, w * p / 2.0f, h / 2.0f, 0.0f);
        break;
    case nFill_CenterToTB:
        fill.SetCentered(centre, w / 2.0f, h * p / 2.0f, 0.0f);
        horizontal = false;
        break;
    default:
        // An unknown fill mode draws only the border and still answers true.
        return true;
    }
    fill.left = std::trunc(fill.left);
    fill.top = std::trunc(fill.top);
    fill.right = std::trunc(fill.right);
    fill.bottom = std::trunc(fill.bottom);

    // The filled part shows the part of the picture it would show when full.
    const float share = horizontal ? (fill.right - fill.left) / w : (fill.bottom - fill.top) / h;
    CGRect uv = m_rcTexCoords;
    switch (m_nFillMode) {
    case nFill_LeftToRight:
        uv.right = Lerp(uv.left, uv.right, share);
        break;
    case nFill_RightToLeft:
        // At share 0 both u edges meet at the right edge and nothing of the picture shows; at
        // share 1 the left edge is back in place.
        uv.left = Lerp(uv.right, uv.left, share);
        break;
    case nFill_TopToBottom:
        uv.bottom = Lerp(uv.top, uv.bottom, share);
        break;
    case nFill_BottomToTop:
        uv.top = Lerp(uv.bottom, uv.top, share);
        break;
    case nFill_CenterToLR: {
        const float um = (uv.left + uv.right) / 2.0f;
        // The u range shrinks around its middle. With uv 0 to 1 and share 0.5, um is 0.5, and the
        // range becomes 0.25 to 0.75.
        uv.left = Lerp(um, uv.left, share);
        uv.right = Lerp(um, uv.right, share);
        break;
    }
    // Only nFill_CenterToTB reaches this default, because any unknown mode has already returned
    // above.
    default: {
        const float vm = (uv.top + uv.bottom) / 2.0f;
        uv.top = Lerp(vm, uv.top, share);
        uv.bottom = Lerp(vm, uv.bottom, share);
        break;
    }
    }
    // Without a texture the fill is drawn in plain colour; the UVs are then all zero from
    // UpdateTexCoords.
    renderer->DrawTexturedRect(m_pTexture ? m_pTexture->GetD3DTexture() : nullptr, fill,
                               ScaleColorAlpha(m_dwColor, a), uv);
    return true;
}

// ---------------------------------------------------------------- geometry

bool CGUIProgressBar3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // The hit test uses the bar rect alone, through HitLocalRect, with the same visibility rule
    // and depth.
    return HitLocalRect(m_rcBarRect, x, y, depth, visibleOnly);
}

bool CGUIProgressBar3::GetRect(CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    // The bar rect is copied and transformed, and m_rcBarRect itself stays local.
    out = TransformedRect(m_rcBarRect, local);
    return true;
}

} // namespace QX20
