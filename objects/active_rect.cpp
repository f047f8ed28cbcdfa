// Clickable rectangles and meshes.

#include "objects/active_rect.h"

#include "core/edit_params.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "objects/static_object.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Sets the mesh's geometry through its own setter.
bool SetMeshGeometry(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // A null object clears the geometry. An object of any other type is rejected and the current
    // geometry stays.
    CEditParams* given = in.PeekObject();
    auto* geometry = given ? dynamic_cast<CGExpSimpleGeometryR*>(given) : nullptr;
    if (given && !geometry)
        return false;
    static_cast<CGActiveMeshLevelObject*>(self)->SetGeometry(geometry);
    return true;
}

bool GetMeshGeometry(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetObject(static_cast<const CGActiveMeshLevelObject*>(self)->GetGeometry());
    return true;
}

constexpr uint32_t kRegionFlags = 0xC6;  // Visible, Enable, UILogicClick, UILogicDrag

} // namespace

// ---------------------------------------------------------------- rectangle

constinit const CEditParamDesc CGActiveRectLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"ActiveRect Object"),
    EditParam<&CGActiveRectLevelObject::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGActiveRectLevelObject::m_rcActiveRect>(u"m_rcActiveRect", u"ActiveRect"),
    EditParam<&CGActiveRectLevelObject::m_blEnableDrawing>(u"m_blEnableDrawing", u"EnableDrawing"),
    QX_EDIT_GROUP_END(u"ActiveRect Object"),
};
QX_DEFINE_EDIT_PARAMS(CGActiveRectLevelObject, &CGLevelObject::s_EditParams);

CGActiveRectLevelObject::CGActiveRectLevelObject()
{
    // Both region classes start with the same flags as both their current and their available set.
    m_nCLSID = LOTID_ActiveRect;
    m_nFlags = kRegionFlags;
    m_nAvailableFlags = kRegionFlags;
}

CGActiveRectLevelObject::~CGActiveRectLevelObject() = default;

bool CGActiveRectLevelObject::HitTest(float x, float y, float* depth)
{
    // Tested against the rect offset by the local position only. At position (100,50) with the
    // default rect, x from 84 to 116 and y from 34 to 66 hit.
    if (!(m_vPos.x + m_rcActiveRect.left <= x && x <= m_vPos.x + m_rcActiveRect.right &&
          m_vPos.y + m_rcActiveRect.top <= y && y <= m_vPos.y + m_rcActiveRect.bottom))
        return false;
    // The depth reported is the rect's z plus the position's z, the same sum GetRealZ returns.
    if (depth)
        *depth = m_rcActiveRect.z + m_vPos.z;
    return true;
}

bool CGActiveRectLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    // In world mode, GetWorldPos adds the parent's position to m_vPos. The rect's z is shifted
    // along with the edges.
    const CGVector3 at = world ? GetWorldPos() : m_vPos;
    rect = m_rcActiveRect;
    rect.left += at.x;
    rect.right += at.x;
    rect.top += at.y;
    rect.bottom += at.y;
    rect.z += at.z;
    return true;
}

bool CGActiveRectLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_blEnableDrawing)
        return false;
    CGMatrix t;
    t.SetTranslationVec(m_vPos);
    // Push and pop keep the translation from leaking into later draws.
    renderer->PushTransform();
    renderer->MultWorldTransform(t);
    // Drawn without an effect: the fixed-function matrices must hold the transform.
    renderer->ApplyTransforms();
    const float alpha = GetWorldAlpha();
    // Black and white are both faded by the world alpha, so the outline fades with its parents.
    renderer->DrawDoubleRect(m_rcActiveRect, ScaleColorAlpha(0xFF000000u, alpha), ScaleColorAlpha(0xFFFFFFFFu, alpha));
    renderer->PopTransform();
    return true;
}

CGLevelObject* CGActiveRectLevelObject::Clone() const
{
    // The clone's name gets "_clone" appended: "rc_door" becomes "rc_door_clone".
    auto* copy = new CGActiveRectLevelObject;
    copy->m_strName = m_strName;
    copy->m_strName.Append(u"_clone");
    copy->m_vPos = m_vPos;
    copy->m_rcActiveRect = m_rcActiveRect;
    copy->m_blEnableDrawing = m_blEnableDrawing;
    copy->CopyCommonProperties(this);
    return copy;
}

void CGActiveRectLevelObject::Clear()
{
    m_vPos = CGVector3{};
    // Restores the default 32 by 32 rect centred on the position.
    m_rcActiveRect = CGRect{-16.0f, -16.0f, 16.0f, 16.0f, 0.0f};
    CGLevelObject::Clear();
}

bool CGActiveRectLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    // A record whose version fails the check stops the read before any of this class's fields.
    if (!r.Version(version, kRecordVersion))
        return false;
    r.String(m_strName);
    Vector3As12ByteBlock(r, m_vPos);
    static_assert(sizeof(CGRect) == 20, "left, top, right, bottom, depth as stored");
    // The rect is stored as its raw 20 bytes, so the static_assert ties the struct layout to the
    // file format.
    r.Bytes(&m_rcActiveRect, sizeof m_rcActiveRect);
    r.Bool32(m_blEnableDrawing);
    // The individual field reads are not checked one by one; r.Ok() reports any failure among
    // them.
    return r.Ok();
}

// ---------------------------------------------------------------- mesh

constinit const CEditParamDesc CGActiveMeshLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"ActiveRect Object"),
    EditParam<&CGActiveMeshLevelObject::m_vPos>(u"m_vPos", u"Position"),
    EditParamCustom(u"m_pGeom", nEPT_Object, u"Geometry", &GetMeshGeometry, &SetMeshGeometry)
        .EditFlags(CGExpSimpleGeometryR::kClassID),
    EditParam<&CGActiveMeshLevelObject::m_blEnableDrawing>(u"m_blEnableDrawing", u"EnableDrawing"),
    QX_EDIT_GROUP_END(u"ActiveRect Object"),
};
QX_DEFINE_EDIT_PARAMS(CGActiveMeshLevelObject, &CGLevelObject::s_EditParams);

CGActiveMeshLevelObject::CGActiveMeshLevelObject()
{
    m_nCLSID = LOTID_ActiveMesh;
    m_nFlags = kRegionFlags;
    m_nAvailableFlags = kRegionFlags;
}

// Releases this object's reference to the geometry.
CGActiveMeshLevelObject::~CGActiveMeshLevelObject() { AssignRef<CGExpSimpleGeometryR>(m_pGeom, nullptr); }

void CGActiveMeshLevelObject::SetGeometry(CGExpSimpleGeometryR* geometry)
{
    // Per the header, the geometry is reference-counted. AssignRef takes the new one, and the
    // material is then cleared on its face group.
    AssignRef(m_pGeom, geometry);
    if (!m_pGeom)
        return;
    // Adopt takes over the reference GetFaceGroupR returns.
    CRefPtr<TVFGR> group = CRefPtr<TVFGR>::Adopt(m_pGeom->GetFaceGroupR());
    if (group)
        group->SetMaterial(nullptr);
}

bool CGActiveMeshLevelObject::HitTest(float x, float y, float* depth)
{
    if (!m_pGeom)
        return false;
    CGMatrix t;
    t.SetTranslationVec(m_vPos);
    // Only the local position is applied, so the geometry is tested in the object's own placement.
    return m_pGeom->HitTestTransformed(x, y, depth, t);
}

bool CGActiveMeshLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    if (!m_pGeom)
        return false;
    CGMatrix t;
    t.SetTranslationVec(world ? GetWorldPos() : m_vPos);
    return m_pGeom->GetBoundsTransformed(&rect, t);
}

// With no geometry nothing is drawn, but true is still returned.
bool CGActiveMeshLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer || !m_blEnableDrawing)
        return false;
    CGMatrix t;
    t.SetTranslationVec(m_vPos);
    renderer->PushTransform();
    renderer->MultWorldTransform(t);
    if (m_pGeom)
        m_pGeom->DrawHighlight(renderer, 0xFF00FF00u);
    renderer->PopTransform();
    return true;
}

CGLevelObject* CGActiveMeshLevelObject::Clone() const
{
    auto* copy = new CGActiveMeshLevelObject;
    copy->m_strName = m_strName;
    copy->m_strName.Append(u"_clone");
    copy->m_vPos = m_vPos;
    copy->m_blEnableDrawing = m_blEnableDrawing;
    // The clone shares the same geometry object, holding a reference of its own.
    AssignRef(copy->m_pGeom, m_pGeom);
    copy->CopyCommonProperties(this);
    return copy;
}

void CGActiveMeshLevelObject::Clear()
{
    AssignRef<CGExpSimpleGeometryR>(m_pGeom, nullptr);
    CGLevelObject::Clear();
}

void CGActiveMeshLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager*)
{
    // Rebuilds the geometry's buffers for the given renderer.
    if (m_pGeom)
        m_pGeom->RecreateBuffers(renderer);
}

bool CGActiveMeshLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion))
        return false;
    r.String(m_strName);
    Vector3As12ByteBlock(r, m_vPos);
    // The name and position are checked before the geometry slot, which depends on the stream so
    // far.
    if (!r.Ok())
        return false;
    CGExpSimpleGeometryR* geometry = m_pGeom;
    // A read starts from a null slot so the serializer fills in a fresh geometry rather than the
    // current one.
    if (r.IsReading())
        geometry = nullptr;
    if (!SerializeGeometrySlot(r, geometry))
        return false;
    if (r.IsReading()) {
        // SetGeometry takes its own reference and strips the material. The local reference from
        // the read is then dropped.
        SetGeometry(geometry);
        AssignRef<CGExpSimpleGeometryR>(geometry, nullptr);
    }
    r.Bool32(m_blEnableDrawing);
    return r.Ok();
}

} // namespace QX20
