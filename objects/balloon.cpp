#include "objects/balloon.h"

#include <algorithm>
#include <cmath>

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level_frame.h"
#include "level/logic_variable.h"
#include "objects/text_object_common.h"
#include "platform/gfx/gfx_types.h"
#include "render/img_font_r.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertex_buffer.h"

namespace QX20 {

namespace {

constexpr uint32_t kModalFlags = kFlagWantUI | kFlagWantTU;
// One quad: two triangles of six 24-byte vertices.
constexpr int32_t kQuadBytes = 6 * static_cast<int32_t>(sizeof(CVertexCT1));

// Fills a rectangle with copies of one tile from its top left; the last row
// and column are cut to what remains and still show the whole tile, squeezed.
class TileWriter {
public:
    TileWriter(std::vector<CGBalloonQuad>& out, float tile, float texW, float texH)
        : m_out(out), m_fTile(tile), m_fTexW(texW), m_fTexH(texH) {}

    void Fill(float l, float t, float r, float b, int col, int row, uint32_t color)
    {
        const int columns = Runs(r - l), rows = Runs(b - t);
        for (int j = 0; j < rows; ++j) {
            const float y = t + m_fTile * static_cast<float>(j);
            const float y1 = std::min(y + m_fTile, b);
            for (int i = 0; i < columns; ++i) {
                const float x = l + m_fTile * static_cast<float>(i);
                Add(x, y, std::min(x + m_fTile, r), y1, col, row, false, false, color);
            }
        }
    }

    // One whole tile, optionally mirrored.
    void Add(float l, float t, float r, float b, int col, int row, bool mirrorU, bool mirrorV, uint32_t color)
    {
        CGBalloonQuad q;
        q.rc.Set(l, t, r, b, 0.0f);
        q.u0 = static_cast<float>(col) * m_fTile / m_fTexW;
        q.u1 = (static_cast<float>(col) * m_fTile + m_fTile) / m_fTexW;
        q.v0 = static_cast<float>(row) * m_fTile / m_fTexH;
        q.v1 = (static_cast<float>(row) * m_fTile + m_fTile) / m_fTexH;
        if (mirrorU)
            std::swap(q.u0, q.u1);
        if (mirrorV)
            std::swap(q.v0, q.v1);
        q.color = color;
        m_out.push_back(q);
    }

    // Tiles along an extent (cut last one included); 0 for none.
    int Runs(float extent) const
    {
        if (!(extent > 0.0f))
            return 0;
        return static_cast<int>(std::ceil(extent / m_fTile));
    }

private:
    std::vector<CGBalloonQuad>& m_out;
    float m_fTile, m_fTexW, m_fTexH;
};

void WriteQuad(CVertexCT1* v, const CGBalloonQuad& q)
{
    // Shifted half a pixel so texels meet pixels.
    const float l = q.rc.left - 0.5f, t = q.rc.top - 0.5f, r = q.rc.right - 0.5f, b = q.rc.bottom - 0.5f;
    const CVertexCT1 lt{l, t, 0.0f, q.color, q.u0, q.v0}, rt{r, t, 0.0f, q.color, q.u1, q.v0};
    const CVertexCT1 lb{l, b, 0.0f, q.color, q.u0, q.v1}, rb{r, b, 0.0f, q.color, q.u1, q.v1};
    v[0] = lt;
    v[1] = rt;
    v[2] = lb;
    v[3] = lb;
    v[4] = rt;
    v[5] = rb;
}

} // namespace

CGBalonMsgLevelObject::CGBalonMsgLevelObject()
{
    m_nCLSID = 29;
    m_strName.Assign(u"blmsg_");
    m_vPos = {150.0f, 150.0f, 150.0f};
    m_nFlags |= 0x60000226u;
    m_nAvailableFlags |= 0x600002E6u;
}

CGBalonMsgLevelObject::~CGBalonMsgLevelObject()
{
    ReleaseTileTexture();
    AssignRef(m_pRenderer, static_cast<CQXRenderer*>(nullptr));
}

void CGBalonMsgLevelObject::Clear()
{
    ReleaseTileTexture();
    AssignRef(m_pRenderer, static_cast<CQXRenderer*>(nullptr));
    m_nTileSize = 32;
    m_nAppendixType = kAppendixNone;
    m_fAppendixPos = 0.5f;
    m_blEnableAddCorner = false;
    m_nAddCornerDX = m_nAddCornerDY = 0;
    m_blEnableTopCenter = m_blEnableBtmCenter = false;
    m_nCenterDX = m_nCenterDY = 0;
    ClearShared();
}

bool CGBalonMsgLevelObject::CloseModal()
{
    if (!m_blModalDialog || !(m_nFlags & kFlagVisible))
        return false;
    const uint32_t cleared = kFlagVisible & m_nAvailableFlags;
    m_nFlags &= ~cleared;
    m_blClosed = true;
    OnFlagsChanged(0, cleared);
    if (m_strOnCloseVarName.HasText()) {
        for (CGLevelFrame* up = PeekObjectFrame(this); up;) {
            auto frame = CRefPtr<CGLevelFrame>::Adopt(NextFrameUp(up));
            auto variable = CRefPtr<CGBasicLogicVariable>::Adopt(frame->FindVariable(m_strOnCloseVarName.c_str()));
            if (variable) {
                variable->SetValue(true);
                break;
            }
        }
    }
    return true;
}

bool CGBalonMsgLevelObject::OnMouseLBtnDown(float, float, uint32_t)
{
    if (m_fDelayTimer <= 0.0f && m_blModalDialog)
        CloseModal();
    return true;
}

bool CGBalonMsgLevelObject::IsUIActive() const
{
    if (m_fDelayTimer >= 0.0f)
        return true;
    if (m_blModalDialog && !m_blUIActiveReported) {
        m_blUIActiveReported = true;
        return true;
    }
    return false;
}

bool CGBalonMsgLevelObject::IsAlive() const
{
    if (!m_blModalDialog || !m_blClosed)
        return true;
    return (m_nFlags & kShownFlags) != 0 && (m_nFlags & kFlagInFlight) == 0;
}

float CGBalonMsgLevelObject::GetRealZ() const
{
    if (m_blFullScreenRect || m_blModalDialog)
        return kModalDepth;
    return m_vPos.z + m_rcFrame.z;
}

bool CGBalonMsgLevelObject::HitTest(float x, float y, float* z)
{
    if (!m_blFullScreenRect && !m_blModalDialog) {
        CGRect box = m_rcFrame;
        box.Offset({m_vPos.x, m_vPos.y, 0.0f});
        if (!box.ContainsPoint({x, y}))
            return false;
    }
    if (z)
        *z = GetRealZ();
    return true;
}

void CGBalonMsgLevelObject::MakeModal()
{
    const uint32_t before = m_nFlags;
    m_nAvailableFlags |= kModalFlags;
    m_nFlags = (m_nFlags & m_nAvailableFlags) | kModalFlags;
    m_blModalDialog = true;
    OnFlagsChanged(kModalFlags & ~before, 0);
}

void CGBalonMsgLevelObject::SetTextID(const char16_t* id)
{
    m_strLocID.Assign(id);
    Relayout();
}

void CGBalonMsgLevelObject::SetText(const char16_t* text)
{
    LayoutText(text);
}

void CGBalonMsgLevelObject::SetupDialog(const CGBalloonDialogSetup& setup)
{
    SetTextID(setup.pszTextID);
    SetText(setup.pszText);
    if (!m_blModalDialogPosByTemplate) {
        if (setup.blPosByAppendix)
            PlaceAt(setup.x, setup.y);
        else
            SetPosition(setup.x, setup.y, 0.0f);
    }
    m_strOnCloseVarName.Assign(setup.pszOnCloseVarName ? setup.pszOnCloseVarName : u"");
    MakeModal();
    SetLogicFlags(this, 0, kFlagVisible);
    SetLogicFlags(this, kFlagVisible, 0);
}

void CGBalonMsgLevelObject::SetAppendixPos(float pos)
{
    m_fAppendixPos = pos > 1.0f ? 1.0f : (pos >= 0.0f ? pos : 0.0f);
}

void CGBalonMsgLevelObject::PlaceAt(float x, float y)
{
    if (!m_pRenderer)
        return;
    const float cx = static_cast<float>(m_pRenderer->GetClientSize().cx / 2);
    const float cy = static_cast<float>(m_pRenderer->GetClientSize().cy / 2);
    const bool left = x < cx, top = y < cy;
    m_nAppendixType = top ? (left ? kAppendixTopLeft : kAppendixTopRight)
                          : (left ? kAppendixBottomLeft : kAppendixBottomRight);
    const float hw = 1.4f * (m_rcFrame.Width() / 2.0f);
    const float hh = 1.4f * (m_rcFrame.Height() / 2.0f);
    const float tile = static_cast<float>(m_nTileSize);
    SetPosition(left ? x + hw : x - hw, top ? y + tile + hh : y - tile - hh, 0.0f);
}

void CGBalonMsgLevelObject::SetDevices(CQXRenderer* renderer, CGSndManager*) { AssignRef(m_pRenderer, renderer); }

void CGBalonMsgLevelObject::LoadTileTexture()
{
    ReleaseTileTexture();
    if (!m_pRenderer || !m_strTexName.HasText())
        return;
    m_pRenderer->SetDataFolder();
    const DWORD filter = m_pRenderer->GetDefaultTextureFilter();
    m_pTileTexture = m_pRenderer->CreateTextureFromFile(qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_MANAGED, true,
                                                       m_strTexName.c_str(), nullptr, filter, filter);
    CQXRTextureDesc desc;
    if (m_pTileTexture && SUCCEEDED(m_pTileTexture->GetDesc(&desc)) && desc.Width > 0 && desc.Height > 0) {
        m_fTileTexWidth = static_cast<float>(desc.Width);
        m_fTileTexHeight = static_cast<float>(desc.Height);
    }
}

void CGBalonMsgLevelObject::ReleaseTileTexture() { AssignRef(m_pTileTexture, static_cast<CQXRTexture*>(nullptr)); }

void CGBalonMsgLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pFont)
        m_pFont->OnCreateResources(type, renderer);
    CGTextMessageBase::OnCreateResources(renderer, type);
    if (type == nEDXRT_Managed)
        LoadTileTexture();
}

void CGBalonMsgLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pFont)
        m_pFont->OnReleaseResources(type);
    CGTextMessageBase::OnReleaseResources(renderer, type);
    if (type == nEDXRT_Managed)
        ReleaseTileTexture();
}

void CGBalonMsgLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    CGTextMessageBase::CreateDeviceResources(renderer, soundManager);
    LoadTileTexture();
}

CGLevelObject* CGBalonMsgLevelObject::Clone() const
{
    auto* copy = new CGBalonMsgLevelObject();
    copy->m_nTileSize = m_nTileSize;
    copy->m_nAppendixType = m_nAppendixType;
    copy->m_fAppendixPos = m_fAppendixPos;
    copy->m_strTexName.Assign(m_strTexName.c_str());
    AssignRef(copy->m_pRenderer, m_pRenderer);
    AssignRef(copy->m_pTileTexture, m_pTileTexture);
    copy->m_fTileTexWidth = m_fTileTexWidth;
    copy->m_fTileTexHeight = m_fTileTexHeight;
    copy->m_blEnableAddCorner = m_blEnableAddCorner;
    copy->m_nAddCornerDX = m_nAddCornerDX;
    copy->m_nAddCornerDY = m_nAddCornerDY;
    copy->m_blModalDialog = m_blModalDialog;
    copy->m_strOnCloseVarName.Assign(m_strOnCloseVarName.c_str());
    copy->m_blGenerateVar = m_blGenerateVar;
    copy->m_blEnableTopCenter = m_blEnableTopCenter;
    copy->m_blEnableBtmCenter = m_blEnableBtmCenter;
    copy->m_nCenterDX = m_nCenterDX;
    copy->m_nCenterDY = m_nCenterDY;
    copy->m_blModalDialogPosByTemplate = m_blModalDialogPosByTemplate;
    CopySharedTo(copy);
    return copy;
}

void CGBalonMsgLevelObject::CollectTileQuads(float alpha, std::vector<CGBalloonQuad>& out) const
{
    const float l = m_rcFrame.left, t = m_rcFrame.top, r = m_rcFrame.right, b = m_rcFrame.bottom;
    const float T = static_cast<float>(m_nTileSize);
    // A tiling that could not end draws nothing.
    if (m_nTileSize <= 0 || !std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b))
        return;
    if ((r - l) / T > static_cast<float>(kMaxTilesPerEdge) || (b - t) / T > static_cast<float>(kMaxTilesPerEdge))
        return;
    const float texW = m_fTileTexWidth > 0.0f ? m_fTileTexWidth : 1.0f;
    const float texH = m_fTileTexHeight > 0.0f ? m_fTileTexHeight : 1.0f;
    TileWriter w(out, T, texW, texH);
    const uint32_t K = ScaleColorAlpha(m_dwBackColor, alpha), B = ScaleColorAlpha(m_dwBorderColor, alpha);

    w.Fill(l, t, r, b, 1, 1, K);
    w.Fill(l, t - T, r, t, 1, 0, B);
    w.Fill(l, b, r, b + T, 1, 2, B);
    w.Fill(l - T, t, l, b, 0, 1, B);
    w.Fill(r, t, r + T, b, 2, 1, B);

    const float P = std::clamp(m_fAppendixPos, 0.0f, 1.0f);
    const float ys = t + (b - t - T) * P, xs = l + (r - l - T) * P;
    switch (m_nAppendixType) {
    case kAppendixLeftTop: w.Add(l - T, ys, l, ys + T, 3, 0, true, false, B); break;
    case kAppendixLeftBottom: w.Add(l - T, ys, l, ys + T, 3, 0, true, true, B); break;
    case kAppendixRightTop: w.Add(r, ys, r + T, ys + T, 3, 0, false, false, B); break;
    case kAppendixRightBottom: w.Add(r, ys, r + T, ys + T, 3, 0, false, true, B); break;
    case kAppendixTopLeft: w.Add(xs, t - T, xs + T, t, 3, 1, false, true, B); break;
    case kAppendixTopRight: w.Add(xs, t - T, xs + T, t, 3, 1, true, true, B); break;
    case kAppendixBottomLeft: w.Add(xs, b, xs + T, b + T, 3, 1, false, false, B); break;
    case kAppendixBottomRight: w.Add(xs, b, xs + T, b + T, 3, 1, true, false, B); break;
    default: break;
    }

    const float cx = (l + r) / 2.0f;
    const float dx = static_cast<float>(m_nCenterDX), dy = static_cast<float>(m_nCenterDY);
    if (m_blEnableTopCenter)
        w.Add(cx - T / 2 + dx, t - T + dy, cx + T / 2 + dx, t + dy, 3, 2, false, false, B);
    if (m_blEnableBtmCenter)
        w.Add(cx - T / 2 + dx, b - dy, cx + T / 2 + dx, b + T - dy, 3, 2, false, true, B);

    const float ax = static_cast<float>(m_nAddCornerDX), ay = static_cast<float>(m_nAddCornerDY);
    struct Corner {
        float l, t, r, b;
        int col, row, extraCol;
        float mx, my;
    };
    const Corner corners[] = {
        {l - T, t - T, l, t, 0, 0, 0, ax, ay},
        {r, t - T, r + T, t, 2, 0, 1, -ax, ay},
        {r, b, r + T, b + T, 2, 2, 2, -ax, -ay},
        {l - T, b, l, b + T, 0, 2, 3, ax, -ay},
    };
    for (const Corner& c : corners) {
        w.Add(c.l, c.t, c.r, c.b, c.col, c.row, false, false, B);
        if (m_blEnableAddCorner)
            w.Add(c.l + c.mx, c.t + c.my, c.r + c.mx, c.b + c.my, c.extraCol, 3, false, false, B);
    }
}

void CGBalonMsgLevelObject::DrawTiles(CQXRenderer* renderer, float alpha)
{
    std::vector<CGBalloonQuad> quads;
    CollectTileQuads(alpha, quads);
    // The shared buffer lives only while the renderer has a device.
    auto vb = CRefPtr<CQXRDynamicVB>::Adopt(renderer->GetSharedVB());
    if (quads.empty() || !vb)
        return;
    renderer->SetTextureStates(m_pTileTexture ? m_pTileTexture->GetD3DTexture() : nullptr);
    renderer->SetVertexFmt();
    renderer->SetStreamSource(vb.Get());
    const int32_t batch = vb->GetCapacity() / kQuadBytes - 2;
    if (batch <= 0)
        return;
    auto* out = static_cast<CVertexCT1*>(vb->Lock(0));
    if (!out)
        return;
    int32_t pending = 0;
    for (const CGBalloonQuad& q : quads) {
        WriteQuad(out + 6 * pending, q);
        if (++pending < batch)
            continue;
        vb->Unlock();
        renderer->DrawTriangles(0, static_cast<UINT>(2 * pending));
        pending = 0;
        out = static_cast<CVertexCT1*>(vb->Lock(0));
        if (!out)
            return;
    }
    vb->Unlock();
    if (pending > 0)
        renderer->DrawTriangles(0, static_cast<UINT>(2 * pending));
}

bool CGBalonMsgLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    PushObjectTransform(renderer, BuildTextObjectMatrix(this, m_vPos, false));
    DrawTiles(renderer, GetWorldAlpha() * m_fAlpha);
    DrawIcon(renderer);
    DrawText(renderer);
    PopObjectTransform(renderer);
    return true;
}

bool CGBalonMsgLevelObject::Serialize(CGRecord& r)
{
    if (r.IsReading())
        AssignRef(m_pRenderer, r.Renderer());
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kClassVersion;
    if (!r.Version(version, kClassVersion) || !SerializeShared(r))
        return false;
    r.Float(m_fDelayComplete);
    r.Int32(m_nTileSize);
    r.Int32(m_nAppendixType);
    r.Float(m_fAppendixPos);
    r.String(m_strTexName);
    if (version >= 2) {
        r.Bool32(m_blEnableAddCorner);
        r.Int32(m_nAddCornerDX);
        r.Int32(m_nAddCornerDY);
    }
    if (version >= 4)
        r.Bool8(m_blModalDialog);
    if (version >= 5)
        r.String(m_strOnCloseVarName);
    if (version >= 6)
        r.Bool8(m_blGenerateVar);
    if (version >= 7) {
        r.Bool8(m_blEnableTopCenter);
        r.Bool8(m_blEnableBtmCenter);
        r.Int32(m_nCenterDX);
        r.Int32(m_nCenterDY);
    }
    if (version >= 8)
        r.Bool8(m_blModalDialogPosByTemplate);
    if (r.Ok() && r.IsReading() && version < 3) {
        m_nFlags |= kFlagWantDropObjects;
        m_nAvailableFlags |= kFlagWantDropObjects;
    }
    if (r.Ok() && r.IsReading() && r.LoadNow())
        LoadTileTexture();
    return r.Ok();
}

// ---------------------------------------------------------------- properties

namespace {

using CBM = CGBalonMsgLevelObject;
namespace ed = editparam_detail;

constexpr const char16_t* kTileSizeNames[] = {u"16 x 16", u"32 x 32", u"64 x 64", u"128 x 128"};
constexpr int32_t kTileSizeValues[] = {16, 32, 64, 128};
constexpr CEditEnumTable kTileSizeTable{kTileSizeNames, kTileSizeValues, 4};

constexpr const char16_t* kAppendixNames[] = {u"None",        u"Left-Top",  u"Left-Bottom",
                                              u"Right-Top",   u"Right-Bottom", u"Top-Left",
                                              u"Top-Right",   u"Bottom-Left",  u"Bottom-Right"};
constexpr int32_t kAppendixValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr CEditEnumTable kAppendixTable{kAppendixNames, kAppendixValues, 9};

constexpr CEditFileFilter kTileTextureFilter =
    MakeEditFileFilter(u"Image file *.jpg,*.bmp,*.png,*.tga\0*.jpg;*.bmp;*.png;*.tga\0All files *.*\0*.*\0");

void ReloadTiles(CEditParams* self) { static_cast<CBM*>(self)->LoadTileTexture(); }

bool SetAppendixPosValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    static_cast<CBM*>(self)->SetAppendixPos(in.m_fValue);
    return true;
}

// The texture name as a file name or as a string, then the texture again.
bool SetTexNameValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    if (in.m_nType != nEPT_FileName && in.m_nType != nEPT_String)
        return false;
    auto* balloon = static_cast<CBM*>(self);
    if (!ed::CopyValue(balloon->m_strTexName, in.m_strValue))
        return false;
    balloon->LoadTileTexture();
    return true;
}

// Made modal: WantUI becomes available and is set; made non-modal: the field only.
bool SetModalValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    auto* balloon = static_cast<CBM*>(self);
    balloon->m_blModalDialog = in.m_blValue;
    if (in.m_blValue) {
        balloon->m_nAvailableFlags |= kFlagWantUI;
        balloon->m_nFlags &= balloon->m_nAvailableFlags;
        SetLogicFlags(balloon, kFlagWantUI, 0);
    }
    return true;
}

} // namespace

constinit const CEditParamDesc CGBalonMsgLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"TxtMsg Level Object"),
    QX_TEXT_MESSAGE_PARAMS(),
    EditParamFileName<&CBM::m_strTexName>(u"m_strTexName", u"Tiles texture", &kTileTextureFilter)
        .WithSet(&SetTexNameValue),
    EditParamEnum<&CBM::m_nTileSize>(u"m_nTileSize", u"TexTile size", &kTileSizeTable)
        .WithSet(&SetTextParamThen<&ed::SetIntMember<&CBM::m_nTileSize>, &ReloadTiles>),
    EditParamEnum<&CBM::m_nAppendixType>(u"m_nAppendixType", u"Appendix type", &kAppendixTable),
    EditParam<&CBM::m_fAppendixPos>(u"m_fAppendixPos", u"Appendix pos [0, 1]").WithSet(&SetAppendixPosValue),
    EditParam<&CBM::m_blEnableAddCorner>(u"m_blEnableAddCorner", u"Enable Add Corners"),
    EditParam<&CBM::m_nAddCornerDX>(u"m_nAddCornerDX", u"Add Corner DX"),
    EditParam<&CBM::m_nAddCornerDY>(u"m_nAddCornerDY", u"Add Corner DY"),
    EditParam<&CBM::m_blEnableTopCenter>(u"m_blEnableTopCenter", u"Enable Top Center"),
    EditParam<&CBM::m_blEnableBtmCenter>(u"m_blEnableBtmCenter", u"Enable Bottom Center"),
    EditParam<&CBM::m_nCenterDX>(u"m_nCenterDX", u"Center DX"),
    EditParam<&CBM::m_nCenterDY>(u"m_nCenterDY", u"Center DY"),
    EditParam<&CBM::m_blModalDialog>(u"m_blModalDialog", u"Modal Dialog").WithSet(&SetModalValue),
    EditParam<&CBM::m_strOnCloseVarName>(u"m_strOnCloseVarName", u"OnClose Var Name"),
    EditParam<&CBM::m_blGenerateVar>(u"m_blGenerateVar", u"Generate Var"),
    EditParam<&CBM::m_blModalDialogPosByTemplate>(u"m_blModalDialogPosByTemplate", u"Modal Dialog Pos By Template"),
    QX_EDIT_GROUP_END(u"TxtMsg Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGBalonMsgLevelObject, &CGLevelObject::s_EditParams);

bool CGBalonMsgLevelObject::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    if (value.m_nType == nEPT_String && name && CGString(name).Equals(u"m_strTexName"))
        return SetTexNameValue(this, *FindEditParam(name), value);
    return CGTextMessageBase::SetParamValue(name, value);
}

} // namespace QX20
