// The editor's view of a drawable geometry.

#include <algorithm>
#include <string_view>

#include "render/exp_geometry_r.h"
#include "render/material.h"

namespace QX20 {

namespace {

// This getter serves the button entries: a button always reads as true, and its setter performs
// the action.
bool GetTrue(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(true);
    return true;
}

// These ids pair index by index with kMaterialKindNames, six entries each, matching the count
// given to kMaterialKinds.
constexpr int32_t kMaterialKindIDs[] = {nEMK_Simple, nEMK_Particle, nEMK_Mask, nEMK_Electric, nEMK_SpotLight, nEMK_Wave};
constexpr const char16_t* kMaterialKindNames[] = {u"GSimpleExpMaterial",  u"GParticleExpMaterial",
                                                  u"GMaskExpMaterial",    u"GElectricExpMaterial",
                                                  u"GSpotLightExpMaterial", u"GWaveExpMaterial"};
constinit const CEditKindTable kMaterialKinds{kMaterialKindIDs, kMaterialKindNames, 6, nullptr};

} // namespace

struct CGExpGeometryR::Params {
    static bool GetClassName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        switch (static_cast<const CGExpGeometryR*>(self)->m_nCLSID) {
        // Only kinds 0 and 1 have names; any other kind makes the getter fail.
        case 0: out.SetString(u"GExpGeometry"); return true;
        case 1: out.SetString(u"GExpSimpleGeometry"); return true;
        default: return false;
        }
    }
    static bool GetID(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetString(static_cast<const CGExpGeometryR*>(self)->m_strID.c_str());
        return true;
    }
};

// The base table holds one group with two entries, class and id, whose setters are null, so both
// are read-only.
constinit const CEditParamDesc CGExpGeometryR::s_arrEditParams[] = {
    EditParamGroup(u"Common properties"),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"Geometry class", &Params::GetClassName, nullptr),
    EditParamCustom(u"m_strID", nEPT_String, u"Geometry ID", &Params::GetID, nullptr),
    EditParamGroupEnd(u"__Common properties", u"__Common properties"),
};
// The base table is given no parent table.
QX_DEFINE_EDIT_PARAMS(CGExpGeometryR, nullptr);

struct CGExpSimpleGeometryR::Params {
    static CGExpSimpleGeometryR* Self(CEditParams* p) { return static_cast<CGExpSimpleGeometryR*>(p); }
    static const CGExpSimpleGeometryR* Self(const CEditParams* p) { return static_cast<const CGExpSimpleGeometryR*>(p); }
    // Answers null when there is no group or the group holds no faces; FaceCount then reports 0.
    static TVFG* Faces(const CEditParams* p)
    {
        const TVFGR* group = Self(p)->m_pVFGR;
        return group ? group->GetFaceGroup() : nullptr;
    }

    static bool GetMaterial(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        const TVFGR* group = Self(self)->m_pVFGR;
        out.SetObject(group ? group->GetMaterial() : nullptr);
        return true;
    }
    static bool DeleteMaterial(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
    {
        // SetMaterial(nullptr) releases the group's material and also clears the face group's
        // material description.
        if (TVFGR* group = Self(self)->m_pVFGR)
            group->SetMaterial(nullptr);
        return true;
    }
    static bool SwapXY(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
    {
        // The swap's answer is dropped, so the button always reports success.
        Self(self)->SwapXY();
        return true;
    }
    static bool SwapXZ(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
    {
        Self(self)->SwapXZ();
        return true;
    }
    static bool SwapYZ(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
    {
        Self(self)->SwapYZ();
        return true;
    }

    static int FaceCount(const CEditParams* self)
    {
        const TVFG* faces = Faces(self);
        // The count is clamped so that one above INT32_MAX still fits the int size this accessor
        // returns.
        return faces ? static_cast<int>(std::min<uint32_t>(faces->GetFaceCount(), INT32_MAX)) : 0;
    }
    static bool GetFace(const CEditParams* self, int index, CEditParamValue& out)
    {
        const CGExpFace& f = Faces(self)->GetFaces()[index];
        CEditTriangle t;
        // The position, colour and texture coordinates of each of the three vertices are copied
        // into the editor triangle.
        for (int i = 0; i < 3; ++i)
            t.v[i] = {f.v[i].x, f.v[i].y, f.v[i].z, f.v[i].color, f.v[i].u, f.v[i].v};
        out.SetTriangle(t);
        return true;
    }
    static bool SetFace(CEditParams* self, int index, const CEditParamValue& in)
    {
        // The static buffer is refreshed by the next vertex edit or resource event.
        CGExpFace& f = Faces(self)->GetFaces()[index];
        for (int i = 0; i < 3; ++i) {
            const CEditTriVertex& v = in.m_Triangle.v[i];
            f.v[i].x = v.x;
            f.v[i].y = v.y;
            f.v[i].z = v.z;
            f.v[i].color = v.color;
            f.v[i].u = v.u;
            f.v[i].v = v.v;
        }
        return true;
    }

    // Faces are read and written in place; none are added or removed here.
    static constexpr CEditArrayAccess kFaceArray{.nElementType = nEPT_Triangle,
                                                 .pfnSize = &FaceCount,
                                                 .pfnGet = &GetFace,
                                                 .pfnSet = &SetFace,
                                                 .pfnAdd = nullptr,
                                                 .pfnInsert = nullptr,
                                                 .pfnRemove = nullptr,
                                                 .pfnClear = nullptr,
                                                 .pfnSwap = nullptr,
                                                 .pKinds = nullptr,
                                                 .pfnAddOfKind = nullptr};
};


// The material entry has no setter; a new material is made through CreateParamObject under the
// same name, with its kinds listed by kMaterialKinds.
constinit const CEditParamDesc CGExpSimpleGeometryR::s_arrEditParams[] = {
    EditParamGroup(u"GExpSimpleGeometryR"),
    EditParam<&CGExpSimpleGeometryR::m_blDynamicVB>(u"m_blDynamicVB", u"Dynamic VB"),
    EditParamCustom(u"cmd_delete_material", nEPT_Button, u"DELETE Material", &GetTrue, &Params::DeleteMaterial),
    EditParamCustom(u"m_pVFGR->m_pMaterial", nEPT_Object, u"Material", &Params::GetMaterial, nullptr)
        .Kinds(&kMaterialKinds),
    EditParam<&CGExpSimpleGeometryR::m_mtrxWorld>(u"m_mtrxWorld", u"World matrix"),
    EditParamArray(u"m_pVFGR->m_pVFG->m_arrayFaces", u"Faces", &Params::kFaceArray),
    EditParamCustom(u"cmd_swap_XY", nEPT_Button, u"Swap vertex X <-> Y", &GetTrue, &Params::SwapXY),
    EditParamCustom(u"cmd_swap_XZ", nEPT_Button, u"Swap vertex X <-> Z", &GetTrue, &Params::SwapXZ),
    EditParamCustom(u"cmd_swap_YZ", nEPT_Button, u"Swap vertex Y <-> Z", &GetTrue, &Params::SwapYZ),
    EditParam<&CGExpSimpleGeometryR::m_blForceDrawWireframe>(u"m_blForceDrawWireframe", u"Draw Wireframe"),
    EditParamGroupEnd(u"__GExpSimpleGeometryR", u"__GExpSimpleGeometryR"),
};
// This table is chained to the base table, which is given as its parent.
QX_DEFINE_EDIT_PARAMS(CGExpSimpleGeometryR, &CGExpGeometryR::s_EditParams);

bool CGExpSimpleGeometryR::CreateParamObject(const char16_t* name, int kind)
{
    // Only the material entry is handled here; every other name, and a null name, goes to the
    // base.
    if (!name || std::u16string_view(name) != u"m_pVFGR->m_pMaterial")
        return CGExpGeometryR::CreateParamObject(name, kind);
    if (!m_pVFGR)
        return false;
    // The material description of the requested kind is made first, and the renderer material is
    // then made from it with m_pRenderer.
    auto description = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(kind));
    if (!description)
        return false;
    // Both adopted references are released at return; SetMaterial keeps its own reference to the
    // material and passes its description to the face group.
    auto material = CRefPtr<CQXRMaterial>::Adopt(CreateRendererMaterial(description.Get(), m_pRenderer, true));
    if (!material)
        return false;
    // This replaces the old material and the face group's description; the static buffer is left
    // as it is.
    m_pVFGR->SetMaterial(material.Get());
    return true;
}

} // namespace QX20
