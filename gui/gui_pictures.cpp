// Pictures and rectangles: the static geometry picture, the plain rectangle
// and the clickable file image.

#include "gui/gui_pictures.h"

#include <new>

#include "core/file.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "gui/gui_manager.h"
#include "objects/static_object.h"
#include "platform/virtual_keys.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

// The bounding box of a rectangle under a transform (z kept).
CGRect TransformedBounds(const CGRect& rc, const CGMatrix& m)
{
    CGRect out = rc;
    out.Transform(m);
    return out;
}

} // namespace

// ---------------------------------------------------------------- static picture

constinit const CEditParamDesc CGUIStatic3::s_arrEditParams[] = {
    EditParamGroup(u"Static Control"),
    EditParam<&CGUIStatic3::m_blDrawWireFrame>(u"m_blDrawWireFrame", u"Draw WireFrame"),
    EditParamObject<&CGUIStatic3::m_pGeometry>(u"m_pGeometry", u"Geometry", CGExpSimpleGeometryR::kClassID),
    QX_EDIT_GROUP_END(u"Static Control"),
};
QX_DEFINE_EDIT_PARAMS(CGUIStatic3, &CGUIControl3::s_EditParams);

CGUIStatic3::CGUIStatic3()
{
    m_nCLSID = GUICLSID_Static;
    m_strID.Assign(u"static_");
}

// Qualified, the call runs this class's own Clear directly rather than through the virtual table,
// so the geometry is released before the base state goes.
CGUIStatic3::~CGUIStatic3() { CGUIStatic3::Clear(); }

void CGUIStatic3::Clear()
{
    // The geometry is released and the pointer set to null, so a second Clear, such as the
    // destructor's after an explicit one, finds nothing to release.
    ReleaseAndNull(m_pGeometry);
    CGUIControl3::Clear();
}

// The new geometry is counted and the old one released; a copy made through CopyFrom ends up
// drawing the same object.
void CGUIStatic3::SetGeometry(CGExpSimpleGeometryR* geometry) { AssignRef(m_pGeometry, geometry); }

bool CGUIStatic3::Serialize(CGRecord& r)
{
    // The common record comes first; if it fails, nothing of the static's own part is read or
    // written.
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = 0;
    if (!r.Version(version, kRecordVersion))
        return false;
    // The geometry slot is followed by a check of the record's overall state, so a failure in
    // either stops the method before anything is built.
    if (!SerializeGeometrySlot(r, m_pGeometry) || !r.Ok())
        return false;
    // Window files are read without building: the picture builds here.
    if (r.IsReading() && m_pGeometry && r.Renderer() && !r.LoadNow())
        m_pGeometry->RecreateBuffers(r.Renderer());
    return true;
}

// By hand: the geometry is shared, where a record would make a new one.
bool CGUIStatic3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    // A source of another class still has its common part copied and the call returns true.
    // m_blDrawWireFrame is not taken over.
    if (const auto* source = dynamic_cast<const CGUIStatic3*>(other))
        SetGeometry(source->m_pGeometry);
    return true;
}

void CGUIStatic3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // Resources are created geometry first and then the base's, and released in the reverse order
    // below.
    if (m_pGeometry)
        m_pGeometry->OnCreateResources(renderer, kind);
    CGUIControl3::OnCreateResources(renderer, kind);
}

void CGUIStatic3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    if (m_pGeometry)
        m_pGeometry->OnReleaseResources(renderer, kind);
}

bool CGUIStatic3::Draw(CQXRenderer* renderer)
{
    // Without a renderer or a geometry nothing is drawn and the call answers false.
    if (!renderer || !m_pGeometry)
        return false;
    // The scope lives until the method returns, so it covers both drawing paths.
    CGUIControlDrawScope scope(renderer, *this);
    // The alpha is set on the geometry just before every draw because copies share one geometry,
    // and each control must draw it with its own world alpha.
    m_pGeometry->SetAlpha(GetWorldAlpha());
    if (m_blDrawWireFrame)
        m_pGeometry->DrawHighlight(renderer, kWireFrameColor);
    else
        m_pGeometry->Draw(renderer);
    return true;
}

bool CGUIStatic3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    // Visibility matters only when visibleOnly is set; a missing geometry is always a miss.
    if ((visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible)) || !m_pGeometry)
        return false;
    CGMatrix local;
    GetLocalTransform(local);
    // The geometry tests the point under the control's local transform and fills in the depth
    // itself.
    return m_pGeometry->HitTestTransformed(x, y, depth, local);
}

bool CGUIStatic3::GetRect(CGRect& out) const
{
    if (!m_pGeometry)
        return false;
    CGMatrix local;
    GetLocalTransform(local);
    // The answer is the geometry's own; it is false when there is no geometry.
    return m_pGeometry->GetBoundsTransformed(&out, local);
}

// ---------------------------------------------------------------- rectangle

constinit const CEditParamDesc CGUIRect3::s_arrEditParams[] = {
    EditParamGroup(u"Rect properties"),
    EditParam<&CGUIRect3::m_rcArea>(u"m_rcArea", u"Area"),
    EditParamColorWord<&CGUIRect3::m_dwColor>(u"m_dwColor", u"Color"),
    EditParam<&CGUIRect3::m_blDrawEnable>(u"m_blDrawEnable", u"Draw Enable"),
    EditParam<&CGUIRect3::m_blFillRect>(u"m_blFillRect", u"Fill Rect"),
    QX_EDIT_GROUP_END(u"Rect properties"),
};
// The table above is chained to CGUIControl3::s_EditParams.
QX_DEFINE_EDIT_PARAMS(CGUIRect3, &CGUIControl3::s_EditParams);

CGUIRect3::CGUIRect3()
{
    m_nCLSID = GUICLSID_Rect;
    m_strID.Assign(u"rc_");
}

// Short-circuit: the rectangle's own part runs only after the common part succeeds.
bool CGUIRect3::Serialize(CGRecord& r) { return CGUIControl3::Serialize(r) && SerializeOwn(r); }

bool CGUIRect3::SerializeOwn(CGRecord& r)
{
    int32_t version = 0;
    if (!r.Version(version, kRecordVersion))
        return false;
    // The fields are read or written in this fixed order without checking each call; the single
    // r.Ok() at the end decides the result.
    r.UInt32(m_dwColor);
    RectAsFiveFloats(r, m_rcArea);
    r.Bool8(m_blFillRect);
    // A version-1 record has no draw flag, so m_blDrawEnable keeps what it held, which is true on
    // a new rectangle.
    if (version >= 2)
        r.Bool8(m_blDrawEnable);
    return r.Ok();
}

bool CGUIRect3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    if (const auto* source = dynamic_cast<const CGUIRect3*>(other))
        CopyRecordPart(*this, *source, &CGUIRect3::SerializeOwn);
    return true;
}

bool CGUIRect3::Draw(CQXRenderer* renderer)
{
    // A rectangle with drawing turned off answers false, like one without a renderer.
    if (!renderer || !m_blDrawEnable)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    // The stored colour's alpha is scaled by the world alpha.
    const uint32_t color = ScaleColorAlpha(m_dwColor, GetWorldAlpha());
    // The transforms are applied so that m_rcArea is drawn in the control's local coordinates.
    renderer->ApplyTransforms();
    if (m_blFillRect)
        renderer->DrawTexturedRect(nullptr, m_rcArea, color, CGRect{});
    else
        renderer->DrawRect(m_rcArea, color);
    return true;
}

bool CGUIRect3::HitTest(float x, float y, float*, bool visibleOnly)
{
    if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    CGRect rc;
    // GetRect always succeeds here, so its result is not checked.
    GetRect(rc);
    // The test uses the axis-aligned box, with edges included. For an area of 0..10 under an
    // identity transform, x = 10 hits and x = 10.01 misses. The depth is never written.
    return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
}

bool CGUIRect3::GetRect(CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    // The area is copied and transformed; m_rcArea itself stays in local coordinates.
    out = TransformedBounds(m_rcArea, local);
    return true;
}

// ---------------------------------------------------------------- file image

struct GUIFileImageAccess {
    static bool GetFile(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        // The editor gets the stored name even when no image is loaded.
        out.SetFileName(static_cast<const CGUIFileImage3*>(self)->m_strTexFilename.c_str(), nullptr, 0);
        return true;
    }
    // A file name or a plain string; the image loads at once.
    static bool SetFile(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Any other value type is refused without changing the name.
        if (in.m_nType != nEPT_FileName && in.m_nType != nEPT_String)
            return false;
        // True is answered even when the file does not load; the name is kept either way.
        static_cast<CGUIFileImage3*>(self)->SetImageFile(in.m_strValue.c_str());
        return true;
    }
};

constinit const CEditParamDesc CGUIFileImage3::s_arrEditParams[] = {
    EditParamGroup(u"FileImage properties"),
    EditParam<&CGUIFileImage3::m_rcImgRect>(u"m_rcImgRect", u"Image Rect"),
    EditParamCustom(u"m_strTexFilename", nEPT_FileName, u"Image filename", &GUIFileImageAccess::GetFile,
                    &GUIFileImageAccess::SetFile),
    EditParamObject<&CGUIFileImage3::m_pOnCmdMsgArray>(u"m_pOnCmdMsgArray", u"Command GUIMsg Array", 0x718),
    QX_EDIT_GROUP_END(u"FileImage properties"),
};
QX_DEFINE_EDIT_PARAMS(CGUIFileImage3, &CGUIControl3::s_EditParams);

// The default image rect is 64 by 64, centred on the control's origin at z 0.
CGUIFileImage3::CGUIFileImage3() : m_rcImgRect{-32.0f, -32.0f, 32.0f, 32.0f, 0.0f}
{
    m_nCLSID = GUICLSID_FileImage;
    m_strID.Assign(u"file_img_");
    // Without this flag BackToNormal leaves the state alone.
    m_nGUICtrlFlags |= kGUICtrl_WantUI;
    // The state is assigned whole, not OR-ed, so the control starts with Normal as its only state
    // flag.
    m_nCtrlStateFlags = kGUIState_Normal;
    // The command list exists from the start, so CopyFrom and a read find one to fill.
    MakeInto(m_pOnCmdMsgArray);
}

CGUIFileImage3::~CGUIFileImage3() { CGUIFileImage3::Clear(); }

void CGUIFileImage3::Clear()
{
    // The list's contents are cleared before this control's reference is dropped.
    if (m_pOnCmdMsgArray)
        m_pOnCmdMsgArray->Clear();
    ReleaseAndNull(m_pOnCmdMsgArray);
    // ReleaseImage also puts both UV scales back to 1.
    ReleaseImage();
    m_rcImgRect = {-32.0f, -32.0f, 32.0f, 32.0f, 0.0f};
    CGUIControl3::Clear();
}

bool CGUIFileImage3::Serialize(CGRecord& r)
{
    if (!CGUIControl3::Serialize(r))
        return false;
    int32_t version = 0;
    if (!r.Version(version, kRecordVersion))
        return false;
    // The order of the rect, the name and the list is the record layout.
    RectAsFiveFloats(r, m_rcImgRect);
    r.String(m_strTexFilename);
    // A version-1 record has no list, and whatever list the control held stays.
    if (version >= 2 && !PresenceThenRecord(r, m_pOnCmdMsgArray))
        return false;
    if (!r.Ok())
        return false;
    if (r.IsReading()) {
        // A read always ends with a list. If none was read and none can be made, the record is
        // marked failed.
        if (!m_pOnCmdMsgArray && !MakeInto(m_pOnCmdMsgArray))
            return r.Fail();
        // A file that fails to load does not fail the read; the control simply has no image.
        LoadImage(r.Renderer());
    }
    return true;
}

// By hand: the picture is shared, not loaded again, and its scale is not recorded.
bool CGUIFileImage3::CopyFrom(const CGUIControl3* other)
{
    if (!CGUIControl3::CopyFrom(other))
        return false;
    const auto* source = dynamic_cast<const CGUIFileImage3*>(other);
    // A source of another class keeps only the common part copied and still answers true.
    if (!source)
        return true;
    AssignRef(m_pTexture, source->m_pTexture);
    m_strTexFilename.Assign(source->m_strTexFilename.c_str());
    m_fTexScaleU = source->m_fTexScaleU;
    m_fTexScaleV = source->m_fTexScaleV;
    m_rcImgRect = source->m_rcImgRect;
    // The list is made if Clear removed it; the result is that of copying the source's list into
    // it.
    if (!m_pOnCmdMsgArray && !MakeInto(m_pOnCmdMsgArray))
        return false;
    return m_pOnCmdMsgArray->CopyFrom(source->m_pOnCmdMsgArray);
}

void CGUIFileImage3::ReleaseImage()
{
    ReleaseAndNull(m_pTexture);
    // The scales go back to 1 with the texture, so they never describe an image that is gone.
    m_fTexScaleU = m_fTexScaleV = 1.0f;
}

bool CGUIFileImage3::LoadImage(CQXRenderer* renderer)
{
    // The manager stays held in the CRefPtr until the method returns, while its renderer is used.
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(GetManager());
    if (!renderer)
        renderer = manager ? manager->PeekRenderer() : nullptr;
    if (!renderer)
        return false;
    // The old image is dropped before the name is checked, so an empty or refused name leaves the
    // control with no image at all.
    ReleaseImage();
    // A name read from a window file stays inside the data folder.
    if (!m_strTexFilename.HasText() || !CheckDataFileName(m_strTexFilename.c_str()))
        return false;
    renderer->SetDataFolder();
    const uint32_t filter = renderer->GetDefaultTextureFilter();
    // The texture lives in the managed pool, which is what OnReleaseResources and
    // OnCreateResources drop and reload for nEDXRT_Managed.
    m_pTexture = renderer->CreateTextureFromFile(qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_MANAGED, true,
                                                 m_strTexFilename.c_str(), nullptr, filter, filter);
    if (m_pTexture)
        m_pTexture->GetUVScale(&m_fTexScaleU, &m_fTexScaleV);
    return m_pTexture != nullptr;
}

bool CGUIFileImage3::SetImageFile(const char16_t* fileName)
{
    m_strTexFilename.Assign(fileName);
    // With no renderer given, the manager's is used. Without either, the name is still stored and
    // a later read or resource creation loads it.
    LoadImage();
    return HasImage();
}

bool CGUIFileImage3::FireOnCmd(uint32_t)
{
    // The list is held for the length of Fire, because a message it sends may remove this control
    // and its reference to the list. The keys argument is not used.
    return m_pOnCmdMsgArray && CRefPtr<CGUIMessageArray>::Share(m_pOnCmdMsgArray)->Fire(this);
}

bool CGUIFileImage3::OnSystemMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                                     int32_t flags)
{
    // A message meant for another control is not handled here and answers false.
    if (NamesOtherControl(ctrlID))
        return false;
    if (msgID == c_nGUIMsg3_Command && (sysCmdID == 19 || sysCmdID == 20)) {  // "Command <On>" / "<Off>"
        // On and Off fire the same list; the flags are passed as keys and are not used.
        FireOnCmd(static_cast<uint32_t>(flags));
        return true;
    }
    return CGUIControl3::OnSystemMessage(ctrlID, msgID, sysCmdID, userCmd, flags);
}

void CGUIFileImage3::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    CGUIControl3::OnReleaseResources(renderer, kind);
    // Only managed resources take the texture away; the name stays, so OnCreateResources can
    // reload it.
    if (kind == nEDXRT_Managed)
        ReleaseAndNull(m_pTexture);
}

void CGUIFileImage3::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // The image is reloaded before the base creates its resources, the mirror of the release order
    // above.
    if (kind == nEDXRT_Managed && renderer)
        LoadImage(renderer);
    CGUIControl3::OnCreateResources(renderer, kind);
}

bool CGUIFileImage3::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGUIControlDrawScope scope(renderer, *this);
    // Plain white scaled by the world alpha leaves the texture's colours unchanged and only fades
    // it.
    const uint32_t color = ScaleColorAlpha(0xFFFFFFFFu, GetWorldAlpha());
    renderer->ApplyTransforms();
    // Without a texture nothing is drawn, but the call still answers true.
    if (m_pTexture)
        renderer->DrawTexturedRect(m_pTexture->GetD3DTexture(), m_rcImgRect, color,
                                   CGRect{0.0f, 0.0f, m_fTexScaleU, m_fTexScaleV, 0.0f});
    return true;
}

bool CGUIFileImage3::HitTest(float x, float y, float* depth, bool visibleOnly)
{
    if (visibleOnly && !(m_nGUICtrlFlags & kGUICtrl_Visible))
        return false;
    // The point is turned into local coordinates, and a failed conversion counts as a miss. The
    // edges of the rect count as hits.
    if (!ToLocalPoint(x, y))
        return false;
    if (x < m_rcImgRect.left || x > m_rcImgRect.right || y < m_rcImgRect.top || y > m_rcImgRect.bottom)
        return false;
    // The depth is the rect's z plus the control's position z; for example, 0.5 and 2 give 2.5.
    if (depth)
        *depth = m_rcImgRect.z + m_vPos.z;
    return true;
}

bool CGUIFileImage3::GetRect(CGRect& out) const
{
    CGMatrix local;
    GetLocalTransform(local);
    out = TransformedBounds(m_rcImgRect, local);
    return true;
}

void CGUIFileImage3::BackToNormal()
{
    // A disabled control, or one that takes no input, keeps its state unchanged.
    if ((m_nGUICtrlFlags & kGUICtrl_WantUI) && !(m_nCtrlStateFlags & kGUIState_Disabled))
        m_nCtrlStateFlags = kGUIState_Normal;
}

int CGUIFileImage3::OnLButtonDown(float x, float y, uint32_t keys)
{
    const int result = CGUIControl3::OnLButtonDown(x, y, keys);
    // A miss also ends any press, so a later release over the image will not fire.
    if (!(result & kGUIMouse_Hit)) {
        m_blPressed = false;
        BackToNormal();
        return result;
    }
    m_blPressed = true;
    // A hit sets the state to exactly MousePressed, and the press is remembered in m_blPressed.
    m_nCtrlStateFlags = kGUIState_MousePressed;
    return result | kGUIMouse_Consumed;
}

int CGUIFileImage3::OnLButtonUp(float x, float y, uint32_t keys)
{
    const int result = CGUIControl3::OnLButtonUp(x, y, keys);
    if (!(result & kGUIMouse_Hit)) {
        BackToNormal();
        return result;
    }
    // The control is held because FireOnCmd may send messages that close its window.
    CRefPtr<CGUIControl3> self = CRefPtr<CGUIControl3>::Share(this);
    // Both conditions are needed. A press that starts here, moves off (Normal), comes back with
    // the button held (MousePressed) and is released here fires. A drag begun elsewhere shows as
    // pressed but has m_blPressed false and does not fire.
    if ((m_nCtrlStateFlags & kGUIState_MousePressed) && m_blPressed)
        FireOnCmd(keys);
    m_blPressed = false;
    // After a release over the image, the look returns to hover unless the control is disabled.
    if (!(m_nCtrlStateFlags & kGUIState_Disabled))
        m_nCtrlStateFlags = kGUIState_MouseOver;
    return result | kGUIMouse_Consumed;
}

int CGUIFileImage3::OnMouseMove(float x, float y, uint32_t keys)
{
    const int result = CGUIControl3::OnMouseMove(x, y, keys);
    if (!(result & kGUIMouse_Hit)) {
        BackToNormal();
        return result;
    }
    // m_blPressed is left as it is, so moving only changes the look, pressed while the left button
    // is down and hover otherwise.
    m_nCtrlStateFlags = (keys & qxplat::MK_LBUTTON) ? kGUIState_MousePressed : kGUIState_MouseOver;
    return result | kGUIMouse_Consumed;
}

void CGUIFileImage3::OnMouseLeave(uint32_t keys)
{
    CGUIControl3::OnMouseLeave(keys);
    // Leaving clears the press, so a release after the pointer comes back will not fire.
    BackToNormal();
    m_blPressed = false;
}

// Losing activation is handled as a leave with no keys held.
void CGUIFileImage3::OnDeactivate() { OnMouseLeave(0); }

} // namespace QX20
