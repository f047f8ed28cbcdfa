// Static pictures.

#include "objects/static_object.h"

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Compares exactly and case-sensitively. Null on either side gives false, even when both are null.
// For example, "m_vPos" against "m_vPosX" stops at the 'X' against the terminator and answers
// false.
bool SameText(const char16_t* a, const char16_t* b)
{
    if (!a || !b)
        return false;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace

bool SerializeGeometrySlot(CGRecord& r, CGExpSimpleGeometryR*& slot)
{
    // The presence word is 1 or 0; an empty slot writes only this word.
    int32_t present = slot ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (r.IsWriting())
        return !slot || slot->SerializeAsGeometry(r) || r.Fail();
    // Reading a 0 leaves whatever the slot already held.
    if (!present)
        return true;
    // A geometry of a kind this reader cannot build fails the record: its
    // length is not known, so the next field could not be found.
    CRefPtr<CGExpGeometry> geometry = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r));
    if (!geometry)
        return r.Fail();
    // The drawable is built for the record's renderer, with its load-now choice. If it comes back
    // null, the slot becomes null and the read still succeeds.
    CRefPtr<CGExpSimpleGeometryR> drawable =
        CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(geometry.Get(), r.Renderer(), r.LoadNow()));
    // AssignRef adds the slot's own reference, so the slot keeps the drawable after the adopted
    // creation reference goes out of scope.
    AssignRef(slot, drawable.Get());
    return true;
}

// Returns a new object with its creation reference, which the caller must adopt or release. The
// copy is given the source's face group, ID, matrix and draw settings.
CGExpSimpleGeometryR* CopyDrawableGeometry(const CGExpSimpleGeometryR* source)
{
    if (!source)
        return nullptr;
    auto* copy = new CGExpSimpleGeometryR;
    CRefPtr<TVFGR> group = CRefPtr<TVFGR>::Adopt(source->GetFaceGroupR());
    if (group)
        copy->SetFaceGroupR(group.Get());
    copy->SetID(source->GetID());
    copy->SetMatrix(source->GetMatrix());
    copy->SetForceDrawWireframe(source->GetForceDrawWireframe());
    copy->SetDynamicVB(source->GetDynamicVB());
    return copy;
}

// The three controllable entries must match the names accepted by IsControllableParam and
// GetControllableParamPtr.
constinit const CEditParamDesc CGStaticLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Static Level Object"),
    EditParam<&CGStaticLevelObject::m_vPos>(u"m_vPos", u"Position").Controllable(),
    EditParam<&CGStaticLevelObject::m_vScale>(u"m_vScale", u"Scale").Controllable(),
    EditParamAngle<&CGStaticLevelObject::m_fAngleZ>(u"m_fAngleZ", u"AngleZ").Controllable(),
    EditParamObject<&CGStaticLevelObject::m_pGeometry>(u"m_pGeometry", u"Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&CGStaticLevelObject::m_pSmallGeometry>(u"m_pSmallGeometry", u"InvGeometry",
                                                            CGExpSimpleGeometryR::kClassID),
    EditParamObject<&CGStaticLevelObject::m_pMouseGeometry>(u"m_pMouseGeometry", u"MouseGeometry",
                                                            CGExpSimpleGeometryR::kClassID),
    QX_EDIT_GROUP_END(u"Static Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGStaticLevelObject, &CGLevelObject::s_EditParams);

// For the two supported ids the object returns itself with an added reference that the caller must
// release; any other id gets null and no reference.
CEditParams* CGStaticLevelObject::QueryInterface(int id)
{
    if (id != nEIID_EditParams && id != nEIID_Controllable)
        return nullptr;
    AddRef();
    return this;
}

bool CGStaticLevelObject::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    // This name is not in the table; setting it with any value drops the inventory geometry.
    if (SameText(name, u"m_pSmallGeometryDelete")) {
        SetInventoryGeometry(nullptr);
        return true;
    }
    return CGLevelObject::SetParamValue(name, value);
}

CGStaticLevelObject::CGStaticLevelObject()
{
    m_nCLSID = LOTID_Static;
    // Visible is added to whatever flags the base class already set.
    m_nFlags |= kFlagVisible;
}

CGStaticLevelObject::~CGStaticLevelObject() { CGStaticLevelObject::Clear(); }

bool CGStaticLevelObject::IsControllableParam(const char16_t* name) const
{
    return SameText(name, u"m_vPos") || SameText(name, u"m_vScale") || SameText(name, u"m_fAngleZ");
}

// Returns raw pointers into the fields: vectors for position and scale, a float for the angle, and
// null for any other name.
void* CGStaticLevelObject::GetControllableParamPtr(const char16_t* name)
{
    if (SameText(name, u"m_vPos"))
        return &m_vPos;
    if (SameText(name, u"m_vScale"))
        return &m_vScale;
    if (SameText(name, u"m_fAngleZ"))
        return &m_fAngleZ;
    return nullptr;
}

const char16_t* CGStaticLevelObject::GetName() const
{
    // The name lives in the scene geometry's ID, so without that geometry SetName does nothing.
    return m_pGeometry ? m_pGeometry->GetID() : u"NULL geometry pointer";
}

void CGStaticLevelObject::SetName(const char16_t* name)
{
    if (m_pGeometry)
        m_pGeometry->SetID(name);
}

CGExpSimpleGeometryR* CGStaticLevelObject::GetCurrentGeometry() const
{
    CGExpSimpleGeometryR* chosen = nullptr;
    switch (m_nViewMode) {
    case LOVM_Frame: chosen = m_pGeometry; break;
    case LOVM_MouseCursor: chosen = m_pMouseGeometry; break;
    case LOVM_Inventory: chosen = m_pSmallGeometry; break;
    default: break;
    }
    // If the view mode's own geometry is missing, the scene geometry is used, then the inventory
    // one, then the mouse one. For example, inventory mode with no small geometry draws the scene
    // geometry.
    if (chosen)
        return chosen;
    if (m_pGeometry)
        return m_pGeometry;
    return m_pSmallGeometry ? m_pSmallGeometry : m_pMouseGeometry;
}

void CGStaticLevelObject::SetGeometry(CGExpSimpleGeometryR* geometry) { AssignRef(m_pGeometry, geometry); }
void CGStaticLevelObject::SetInventoryGeometry(CGExpSimpleGeometryR* geometry) { AssignRef(m_pSmallGeometry, geometry); }
void CGStaticLevelObject::SetMouseGeometry(CGExpSimpleGeometryR* geometry) { AssignRef(m_pMouseGeometry, geometry); }

CGVector3 CGStaticLevelObject::GeometryOffset() const
{
    const CGExpSimpleGeometryR* g = GetCurrentGeometry();
    if (!g)
        return {};
    const CGMatrix& m = g->GetMatrix();
    // This is the translation row of the geometry's own matrix. With an offset of (10,5,0) and
    // m_vPos of (100,100,0), GetPosition gives (110,105,0).
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

CGVector3 CGStaticLevelObject::GetPosition() const { return m_vPos + GeometryOffset(); }

void CGStaticLevelObject::SetPosition(float x, float y, float z)
{
    // This reverses GetPosition for the current geometry; mouse-cursor mode adds the drag offset
    // back on top.
    m_vPos = CGVector3{x, y, z} - GeometryOffset();
    if (m_nViewMode == LOVM_MouseCursor)
        m_vPos += m_vDragPosDelta;
}

void CGStaticLevelObject::SetViewMode(int mode)
{
    const CGVector3 before = GetPosition();
    m_nViewMode = mode;
    // Keeps the reported position unchanged across a geometry switch. With a position of
    // (110,105,0) through a (10,5,0) offset and a new geometry with no offset, m_vPos grows by
    // (10,5,0), so GetPosition still gives (110,105,0).
    m_vPos += before - GetPosition();
}

CGVector3 CGStaticLevelObject::GetWorldPos() const { return CGLevelObject::GetWorldPos() + GetPosition(); }

void CGStaticLevelObject::GetWorldTransform(CGMatrix& out) const
{
    const CGMatrix local = BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ);
    CRefPtr<IGLVCAPI> parent = CRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (!parent) {
        out = local;
        return;
    }
    CGMatrix world;
    parent->GetWorldTransform(world);
    // The local transform is applied first, then the parent's world transform.
    out = local * world;
}

bool CGStaticLevelObject::Draw(CQXRenderer* renderer)
{
    CGExpSimpleGeometryR* g = GetCurrentGeometry();
    if (!renderer || !g)
        return false;
    CGMatrix t;
    t.SetTranslationVec(m_vPos);
    // While m_fVibroTime is positive, x and y jitter by up to one unit either way on each draw.
    if (m_fVibroTime > 0.0f) {
        t.m[3][0] += RandomRange(-1.0f, 1.0f);
        t.m[3][1] += RandomRange(-1.0f, 1.0f);
    }
    // The extra reference keeps the geometry alive through a draw that changes and then restores
    // its matrix.
    CRefPtr<CGExpSimpleGeometryR> keep = CRefPtr<CGExpSimpleGeometryR>::Share(g);
    const CGMatrix own = g->GetMatrix();
    g->SetMatrix(BuildPulsedScaleRotation(m_vScale, m_fAngleZ, m_fCurScale) * own);
    renderer->PushTransform();
    renderer->MultWorldTransform(t);
    g->SetAlpha(GetWorldAlpha());
    const bool drawn = g->Draw(renderer);
    g->SetMatrix(own);
    renderer->PopTransform();
    return drawn;
}

int CGStaticLevelObject::Update(int32_t stamp, float dt)
{
    // A nonzero result from the base class is returned at once, and the alpha is not updated.
    if (const int done = CGLevelObject::Update(stamp, dt))
        return done;
    // All three geometries get the current alpha, so a view-mode switch shows the same alpha.
    for (CGExpSimpleGeometryR* g : {m_pGeometry, m_pSmallGeometry, m_pMouseGeometry})
        if (g)
            g->SetAlpha(m_fCurAlpha);
    return 0;
}

void CGStaticLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (CGExpSimpleGeometryR* g : {m_pGeometry, m_pSmallGeometry, m_pMouseGeometry})
        if (g)
            g->OnCreateResources(renderer, type);
}

void CGStaticLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    for (CGExpSimpleGeometryR* g : {m_pGeometry, m_pSmallGeometry, m_pMouseGeometry})
        if (g)
            g->OnReleaseResources(renderer, type);
}

void CGStaticLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager*)
{
    for (CGExpSimpleGeometryR* g : {m_pGeometry, m_pSmallGeometry, m_pMouseGeometry})
        if (g)
            g->RecreateBuffers(renderer);
}

float CGStaticLevelObject::GetRealZ() const
{
    const CGExpSimpleGeometryR* g = GetCurrentGeometry();
    // With no geometry the object reports a very large depth.
    return g ? g->GetMinZTransformed(BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ)) : 1e38f;
}

bool CGStaticLevelObject::HitTest(float x, float y, float* depth)
{
    const CGExpSimpleGeometryR* g = GetCurrentGeometry();
    return g && g->HitTestTransformed(x, y, depth, BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ));
}

bool CGStaticLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    const CGExpSimpleGeometryR* g = GetCurrentGeometry();
    if (!g)
        return false;
    CGMatrix m;
    // The world rectangle goes through the parent chain; the local one uses only the object's own
    // position, scale and angle.
    if (world)
        GetWorldTransform(m);
    else
        m = BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ);
    return g->GetBoundsTransformed(&rect, m);
}

void CGStaticLevelObject::Clear()
{
    AssignRef<CGExpSimpleGeometryR>(m_pGeometry, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pSmallGeometry, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pMouseGeometry, nullptr);
    m_vPos = CGVector3{};
    // Clear resets the transform to unit scale and no rotation.
    m_vScale = CGVector3{1.0f, 1.0f, 1.0f};
    m_fAngleZ = 0.0f;
    CGLevelObject::Clear();
}

CGLevelObject* CGStaticLevelObject::Clone() const
{
    auto* copy = new CGStaticLevelObject;
    copy->m_vPos = m_vPos;
    copy->m_vScale = m_vScale;
    copy->m_fAngleZ = m_fAngleZ;
    // The scene geometry is copied because the name is stored in its ID, so renaming the clone
    // leaves the source's name alone. The inventory and mouse geometries are shared.
    CRefPtr<CGExpSimpleGeometryR> scene = CRefPtr<CGExpSimpleGeometryR>::Adopt(CopyDrawableGeometry(m_pGeometry));
    copy->SetGeometry(scene.Get());
    copy->SetInventoryGeometry(m_pSmallGeometry);
    copy->SetMouseGeometry(m_pMouseGeometry);
    CGString name(GetName());
    // For example, "door" becomes "door_clone". Without a scene geometry, SetName does nothing.
    name.Append(u"_clone");
    copy->SetName(name.c_str());
    copy->CopyCommonProperties(this);
    return copy;
}

bool CGStaticLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    if (!r.Version(version, kRecordVersion))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    // Version 1 stores only the position, so reading it keeps the current scale and angle.
    if (version >= 2) {
        Vector3As12ByteBlock(r, m_vScale);
        r.Float(m_fAngleZ);
    }
    if (version < 3) {
        // Records older than version 3 carry an extra word, which is read and discarded.
        int32_t dropped = 0;
        r.Int32(dropped);
    }
    if (!r.Ok())
        return false;
    if (!SerializeGeometrySlot(r, m_pGeometry) || !SerializeGeometrySlot(r, m_pSmallGeometry))
        return false;
    // Only version 3 records store the mouse geometry; older ones leave that slot as it was.
    if (version >= 3 && !SerializeGeometrySlot(r, m_pMouseGeometry))
        return false;
    return r.Ok();
}

} // namespace QX20
