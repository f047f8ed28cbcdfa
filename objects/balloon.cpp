/*
 * Implements the speech balloon: its flags and depth as a modal dialog, closing on click, screen
 * placement, the tile texture's lifetime, and drawing and saving. SetupDialog drives the dialog
 * path: text, then position, then MakeModal, then a visibility toggle. A later click after the
 * countdown goes through CloseModal, and IsAlive then lets the closed balloon go. The renderer
 * reference is kept from SetDevices or from a record being read. LoadTileTexture needs it, and it
 * runs on every resource re-creation, so a texture change takes effect at once.
 */
#include "objects/balloon.h"

#include <algorithm>
#include <cmath>

#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level_frame.h"
#include "level/logic_variable.h"
#include "objects/text_object_common.h"
#include "render/img_font_r.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

// The bits that MakeModal makes available and sets, so the balloon takes UI input.
constexpr uint32_t kModalFlags = kFlagWantUI | kFlagWantTU;

} // namespace

CGBalonMsgLevelObject::CGBalonMsgLevelObject()
{
    m_nCLSID = 29;
    m_strName.Assign(u"blmsg_");
    m_vPos = {150.0f, 150.0f, 150.0f};
    m_nFlags |= 0x60000226u;
    // Every bit set in m_nFlags is also available, which MakeModal and CloseModal rely on when
    // they mask or clear against m_nAvailableFlags.
    m_nAvailableFlags |= 0x600002E6u;
}

CGBalonMsgLevelObject::~CGBalonMsgLevelObject()
{
    ReleaseTileTexture();
    AssignRef(m_pRenderer, static_cast<CQXRenderer*>(nullptr));
}

// Resets the tile and ornament settings to their constructor values but keeps the texture name and
// the modal settings. No tiles load again until a renderer returns through SetDevices or a read
// record.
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
    // Only Visible is cleared, and only if it is available. If it is not, nothing is hidden, but
    // the balloon still counts as closed.
    const uint32_t cleared = kFlagVisible & m_nAvailableFlags;
    m_nFlags &= ~cleared;
    m_blClosed = true;
    // Reported as a cleared bit; MakeModal passes its newly set bits in the first argument.
    OnFlagsChanged(0, cleared);
    if (m_strOnCloseVarName.HasText()) {
        // The search starts at the balloon's own frame and moves upward. Only the first frame that
        // holds a variable of that name is set TRUE; frames above it are not touched.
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
    // While the countdown runs, the click is swallowed without closing. The true result means no
    // object underneath sees it either way.
    if (m_fDelayTimer <= 0.0f && m_blModalDialog)
        CloseModal();
    return true;
}

bool CGBalonMsgLevelObject::IsUIActive() const
{
    // At exactly zero this still reports active, although a click at zero already closes the
    // balloon.
    if (m_fDelayTimer >= 0.0f)
        return true;
    // Once the countdown is over, a modal balloon reports active one more time, through the
    // mutable flag, and then never again.
    if (m_blModalDialog && !m_blUIActiveReported) {
        m_blUIActiveReported = true;
        return true;
    }
    return false;
}

bool CGBalonMsgLevelObject::IsAlive() const
{
    // A non-modal balloon, or a modal one still open, always lives. A closed modal one lives only
    // while a shown flag remains and no in-flight flag is set.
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
    // A full-screen or modal balloon is hit everywhere. Otherwise the frame is moved by the
    // position: a frame from (-50,-20) to (50,20) at (150,150) takes x in 100..200 and y in
    // 130..170.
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
    // The old flags are saved so that only the modal bits that were not set before are reported as
    // newly set.
    const uint32_t before = m_nFlags;
    m_nAvailableFlags |= kModalFlags;
    // The flags are first trimmed to the available set, then both modal bits are forced on.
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
    // A template-positioned dialog keeps the clone's position. Otherwise the setup point is either
    // a spot to point at (PlaceAt) or the balloon's own position.
    if (!m_blModalDialogPosByTemplate) {
        if (setup.blPosByAppendix)
            PlaceAt(setup.x, setup.y);
        else
            SetPosition(setup.x, setup.y, 0.0f);
    }
    // A missing variable name becomes empty, so CloseModal sets no variable.
    m_strOnCloseVarName.Assign(setup.pszOnCloseVarName ? setup.pszOnCloseVarName : u"");
    MakeModal();
    // Visibility goes off and then on, so showing the dialog is a full hidden-to-visible change
    // even when the clone was already visible.
    SetLogicFlags(this, 0, kFlagVisible);
    SetLogicFlags(this, kFlagVisible, 0);
}

void CGBalonMsgLevelObject::SetAppendixPos(float pos)
{
    // For example, 1.3 becomes 1, -0.2 becomes 0 and 0.4 stays. A NaN fails both tests and becomes
    // 0.
    m_fAppendixPos = pos > 1.0f ? 1.0f : (pos >= 0.0f ? pos : 0.0f);
}

void CGBalonMsgLevelObject::PlaceAt(float x, float y)
{
    if (!m_pRenderer)
        return;
    // The halving is done in integers, so a client 801 pixels wide gives a centre of 400.
    const float cx = static_cast<float>(m_pRenderer->GetClientSize().cx / 2);
    const float cy = static_cast<float>(m_pRenderer->GetClientSize().cy / 2);
    // Worked example: an 800x600 client and the point (100,500) give left and bottom, hence
    // kAppendixBottomLeft. A 200x100 frame gives hw=140 and hh=70, and with 32-pixel tiles the
    // balloon goes to (240,398), up and right, towards the centre.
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
    // The old texture always goes first, so a missing renderer, an empty name or a failed load
    // leaves no texture at all.
    ReleaseTileTexture();
    if (!m_pRenderer || !m_strTexName.HasText())
        return;
    m_pRenderer->SetDataFolder();
    // The renderer's default filter is used for both filter arguments.
    const DWORD filter = m_pRenderer->GetDefaultTextureFilter();
    m_pTileTexture = m_pRenderer->CreateTextureFromFile(qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_MANAGED, true,
                                                       m_strTexName.c_str(), nullptr, filter, filter);
    CQXRTextureDesc desc;
    // The size is taken only from a readable description with non-zero sides. Otherwise the
    // previous size stays (1x1 on a new balloon).
    if (m_pTileTexture && SUCCEEDED(m_pTileTexture->GetDesc(&desc)) && desc.Width > 0 && desc.Height > 0) {
        m_fTileTexWidth = static_cast<float>(desc.Width);
        m_fTileTexHeight = static_cast<float>(desc.Height);
    }
}

void CGBalonMsgLevelObject::ReleaseTileTexture() { AssignRef(m_pTileTexture, static_cast<CQXRTexture*>(nullptr)); }

void CGBalonMsgLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    // Font resources come first, then the base's. The tile texture is reloaded only for the
    // managed resource type.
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
    // The release mirrors creation: only the managed type drops the tile texture.
    if (type == nEDXRT_Managed)
        ReleaseTileTexture();
}

void CGBalonMsgLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager)
{
    CGTextMessageBase::CreateDeviceResources(renderer, soundManager);
    // The tiles load after the base's resources are created, with the renderer that SetDevices or
    // Serialize stored.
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
    // The clone shares the renderer and the loaded texture by reference count, so it can draw at
    // once without loading the file again.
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
    CGBalloonFrameStyle style;
    style.nTileSize = m_nTileSize;
    style.fTexWidth = m_fTileTexWidth;
    style.fTexHeight = m_fTileTexHeight;
    // Both colours are scaled by the given alpha before the quads are built.
    style.dwBackColor = ScaleColorAlpha(m_dwBackColor, alpha);
    style.dwBorderColor = ScaleColorAlpha(m_dwBorderColor, alpha);
    style.nAppendixType = m_nAppendixType;
    style.fAppendixPos = m_fAppendixPos;
    style.blEnableTopCenter = m_blEnableTopCenter;
    style.blEnableBtmCenter = m_blEnableBtmCenter;
    style.nCenterDX = m_nCenterDX;
    style.nCenterDY = m_nCenterDY;
    style.blEnableAddCorner = m_blEnableAddCorner;
    style.nAddCornerDX = m_nAddCornerDX;
    style.nAddCornerDY = m_nAddCornerDY;
    CollectBalloonFrameQuads(m_rcFrame, style, out);
}

void CGBalonMsgLevelObject::DrawTiles(CQXRenderer* renderer, float alpha)
{
    std::vector<CGBalloonQuad> quads;
    CollectTileQuads(alpha, quads);
    DrawBalloonQuads(renderer, m_pTileTexture, quads);
}

bool CGBalonMsgLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The tiles, icon and text are drawn in that order under one pushed transform, which is popped
    // only after all three.
    PushObjectTransform(renderer, BuildTextObjectMatrix(this, m_vPos, false));
    // The tile alpha is the world alpha times the balloon's own.
    DrawTiles(renderer, GetWorldAlpha() * m_fAlpha);
    DrawIcon(renderer);
    DrawText(renderer);
    PopObjectTransform(renderer);
    return true;
}

bool CGBalonMsgLevelObject::Serialize(CGRecord& r)
{
    // The renderer is taken before anything is read, so it stays even when the rest of the read
    // fails.
    if (r.IsReading())
        AssignRef(m_pRenderer, r.Renderer());
    if (!CGLevelObject::Serialize(r))
        return false;
    // When writing, the current version is stored. When reading, version becomes the record's own,
    // and the gates below skip fields the record lacks, leaving their current values.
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
    // Records older than version 3 get WantDropObjects both made available and set.
    if (r.Ok() && r.IsReading() && version < 3) {
        m_nFlags |= kFlagWantDropObjects;
        m_nAvailableFlags |= kFlagWantDropObjects;
    }
    // Otherwise the texture waits for CreateDeviceResources or a managed OnCreateResources.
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
// The editor list maps each label to its pixel size; 4 entries.
constexpr CEditEnumTable kTileSizeTable{kTileSizeNames, kTileSizeValues, 4};

constexpr const char16_t* kAppendixNames[] = {u"None",        u"Left-Top",  u"Left-Bottom",
                                              u"Right-Top",   u"Right-Bottom", u"Top-Left",
                                              u"Top-Right",   u"Bottom-Left",  u"Bottom-Right"};
constexpr int32_t kAppendixValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr CEditEnumTable kAppendixTable{kAppendixNames, kAppendixValues, 9};

// The filter is pairs of description and pattern, each ending in a null character, in the Windows
// file-dialog form.
constexpr CEditFileFilter kTileTextureFilter =
    MakeEditFileFilter(u"Image file *.jpg,*.bmp,*.png,*.tga\0*.jpg;*.bmp;*.png;*.tga\0All files *.*\0*.*\0");

// Runs after a new tile size is stored, so the tiles are rebuilt from the texture.
void ReloadTiles(CEditParams* self) { static_cast<CBM*>(self)->LoadTileTexture(); }

bool SetAppendixPosValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    static_cast<CBM*>(self)->SetAppendixPos(in.m_fValue);
    return true;
}

// The texture name as a file name or as a string, then the texture again.
bool SetTexNameValue(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Other value types are refused, and the name stays unchanged.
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
        // The flags are trimmed to the available set before WantUI is set through the logic flags.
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

// A texture name that arrives as a plain string goes straight to SetTexNameValue. All other
// values, including a file-name-typed texture name, go to the base.
bool CGBalonMsgLevelObject::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    if (value.m_nType == nEPT_String && name && CGString(name).Equals(u"m_strTexName"))
        return SetTexNameValue(this, *FindEditParam(name), value);
    return CGTextMessageBase::SetParamValue(name, value);
}

} // namespace QX20
