// The editor's property tables of the particle systems and born regions.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/math.h"
#include "effects/particle_born_region.h"
#include "effects/particle_systems.h"
#include "render/exp_geometry.h"
#include "render/exp_material.h"
#include "render/material.h"

namespace QX20 {

namespace {

using editparam_detail::Ref;

// How an editor set bounds each end of a range.
enum class Bound { None, Mass, NonNegative, MidPoint };

// Clamps one end of a range according to its bound. Mass raises anything below 0.00001 to 0.00001,
// and NonNegative raises negatives to 0. MidPoint keeps the value strictly between 0 and 1: 0 or
// less becomes 0.001, 1 or more becomes 0.999, so 1.2 becomes 0.999 while 0.5 stays. None passes
// the value through.
float Bounded(Bound b, float v)
{
    switch (b) {
    case Bound::Mass: return v < 0.00001f ? 0.00001f : v;
    case Bound::NonNegative: return v < 0.0f ? 0.0f : v;
    case Bound::MidPoint: return v <= 0.0f ? 0.001f : (v >= 1.0f ? 0.999f : v);
    default: return v;
    }
}

// A CGVector2 (minimum, maximum) presented as a float range.
template <auto M>
bool GetRange(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    const CGVector2& v = Ref<M>(self);
    out.SetFloatRange(v.x, v.y);
    return true;
}
// Each end is bounded on its own with the same bound, and the pair is written whole. A minimum
// above the maximum is stored as given. Under Bound::Mass the pair (-1, 2) is stored as (0.00001,
// 2).
template <auto M, Bound B>
bool SetRange(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Ref<M>(self) = {Bounded(B, in.m_fRangeMin), Bounded(B, in.m_fRangeMax)};
    return true;
}
// The getter and setter are instantiated for member M. The bound defaults to None, which stores
// both ends exactly as typed.
template <auto M, Bound B = Bound::None>
constexpr CEditParamDesc Range(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_FloatRange, caption, &GetRange<M>, &SetRange<M, B>);
}

// One end of a CGVector2 range presented as a float.
template <auto M, int End>
bool GetEnd(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    const CGVector2& v = Ref<M>(self);
    out.SetFloat(End == 0 ? v.x : v.y);
    return true;
}
// Writes only the chosen end, x for End 0 and y for End 1, after bounding it, and leaves the other
// end alone. The extended system's table uses this to show each size end as its own float.
template <auto M, int End, Bound B>
bool SetEnd(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    CGVector2& v = Ref<M>(self);
    (End == 0 ? v.x : v.y) = Bounded(B, in.m_fValue);
    return true;
}
// As with Range, leaving the bound out stores the end unchanged.
template <auto M, int End, Bound B = Bound::None>
constexpr CEditParamDesc RangeEnd(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_Float, caption, &GetEnd<M, End>, &SetEnd<M, End, B>);
}

// An int used as a bool.
template <auto M>
bool GetIntBool(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // Any nonzero value reads as true.
    out.SetBool(Ref<M>(self) != 0);
    return true;
}
template <auto M>
bool SetIntBool(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Writing stores exactly 0 or 1, so a stored 5 reads as true and becomes 1 after one edit.
    Ref<M>(self) = in.m_blValue ? 1 : 0;
    return true;
}
template <auto M>
constexpr CEditParamDesc IntBool(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_Bool, caption, &GetIntBool<M>, &SetIntBool<M>);
}

// An int whose change rebuilds the pool.
template <auto M>
bool SetIntAndReset(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    Ref<M>(self) = in.m_nValue;
    // The cast requires self to be a CGParticleSystemKind. IntAndReset is used only in the three
    // kind tables below.
    auto* ps = static_cast<CGParticleSystemKind*>(self);
    // The field is stored first, so SetTiles receives the current tile count, width and height
    // with any new value already in place. A change to the particle count goes through the same
    // call.
    ps->SetTiles(ps->GetTilesCount(), ps->GetTilesW(), ps->GetTilesH());
    // Reset comes after SetTiles, so the system restarts from the state that call produced.
    ps->Reset();
    return true;
}
template <auto M>
constexpr CEditParamDesc IntAndReset(const char16_t* name, const char16_t* caption)
{
    // Keeps the plain getter of EditParam<M> and replaces only its setter.
    return EditParam<M>(name, caption).WithSet(&SetIntAndReset<M>);
}

// Reads the reset button; the value is always true and the read succeeds.
bool GetTrue(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(true);
    return true;
}
// A button whose value reads as true, while the read reports failure.
bool GetTrueFailing(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(true);
    return false;
}

// ---------------------------------------------------------------- base

bool GetKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // Falls back to "Unknown" when GetParticleSystemKindName returns null for the kind.
    const char16_t* name = GetParticleSystemKindName(static_cast<const CParticleSystem*>(self)->GetKind());
    out.SetString(name ? name : u"Unknown");
    return true;
}

bool DeleteBornRegion(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
{
    // The region descriptor in the table is read-only. This button and CreateParamObject are
    // therefore how the table clears or replaces the region.
    static_cast<CParticleSystem*>(self)->SetBornRegion(nullptr);
    return true;
}

// IDs and names pair by position, and the count of 2 given to kRegionKinds must match both arrays.
// A new region kind means growing all three together.
const int32_t kRegionKindIDs[] = {0, 1};
const char16_t* const kRegionKindNames[] = {u"Geometry", u"Spline"};
const CEditKindTable kRegionKinds{kRegionKindIDs, kRegionKindNames, 2, nullptr};

// ---------------------------------------------------------------- kinds

bool PressReset(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
{
    // The reset runs on the press itself, and false is what the setter then reports back for that
    // press.
    static_cast<CParticleSystem*>(self)->Reset();
    return false;
}

// Texture pixels of the material's first texture; 1024 without a material
// or a texture.
constexpr int32_t kTexturePixels = 1024;

// A width or height of zero or less falls back to 1024, just like a missing material. Both results
// are therefore positive, which SetImgRect relies on when it divides. A 512 by 0 texture gives 512
// by 1024.
void TextureSize(const CEditParams* self, float& w, float& h)
{
    CQXRMaterial* m = static_cast<const CGParticleSystemKind*>(self)->GetMaterial();
    const int32_t tw = m ? m->GetTextureWidth(0) : 0, th = m ? m->GetTextureHeight(0) : 0;
    w = static_cast<float>(tw > 0 ? tw : kTexturePixels);
    h = static_cast<float>(th > 0 ? th : kTexturePixels);
}

bool GetImgRect(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // The rectangle is held in texture units as left, right, top, bottom in r[0] to r[3]. The
    // editor sees pixels, with right and bottom carrying the width and height.
    const float* r = static_cast<const CGParticleSystemKind*>(self)->GetImgTURect();
    float W = 0.0f, H = 0.0f;
    TextureSize(self, W, H);
    // The edges come from the file: saturated, and so are the extents.
    auto extent = [](int32_t from, int32_t to) {
        // The subtraction is done in 64 bits so it cannot overflow, and the clamp fits the result
        // back into int32. Running from INT32_MIN to INT32_MAX gives INT32_MAX.
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{to} - from, INT32_MIN, INT32_MAX));
    };
    CEditIntRect rc;
    rc.left = SaturatedInt(r[0] * W);
    rc.top = SaturatedInt(r[2] * H);
    // With r = {0.25, 0.75, 0, 0.5} on a 256 by 256 texture, left is 64 and top is 0. The width is
    // 192 - 64 = 128 and the height is 128 - 0 = 128.
    rc.right = extent(rc.left, SaturatedInt(W * r[1]));   // width
    rc.bottom = extent(rc.top, SaturatedInt(H * r[3]));   // height
    out.SetIntRect(rc);
    return true;
}

bool SetImgRect(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    const CEditIntRect& rc = in.m_rcIntValue;
    float W = 0.0f, H = 0.0f;
    TextureSize(self, W, H);
    // Reverses GetImgRect, in the order SetImgTURect takes its arguments. Left over W, left plus
    // width over W, top over H, then top plus height over H. The pixels 64, 0, 128, 128 on 256
    // give back 0.25, 0.75, 0, 0.5. The size used is the texture's at the moment of writing.
    static_cast<CGParticleSystemKind*>(self)->SetImgTURect(
        static_cast<float>(rc.left) / W, static_cast<float>(rc.left + rc.right) / W, static_cast<float>(rc.top) / H,
        static_cast<float>(rc.top + rc.bottom) / H);
    return true;
}

// The region's geometry is not an editable object itself: the value carries none.
bool GetNoObject(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetObject(nullptr);
    return true;
}

bool GetMaterialObject(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // Gives the editor the material object itself, with no setter. A new material arrives through
    // CGParticleSystemKind::CreateParamObject with one of kMaterialKinds' IDs.
    out.SetObject(static_cast<const CGParticleSystemKind*>(self)->GetMaterial());
    return true;
}

// IDs and names pair by position, and the count of 6 passed to kMaterialKinds must match both
// arrays.
const int32_t kMaterialKindIDs[] = {1, 2, 3, 4, 5, 6};
const char16_t* const kMaterialKindNames[] = {u"GSimpleExpMaterial", u"GParticleExpMaterial",
                                              u"GMaskExpMaterial",   u"GElectricExpMaterial",
                                              u"GSpotLightExpMaterial", u"GWaveExpMaterial"};
const CEditKindTable kMaterialKinds{kMaterialKindIDs, kMaterialKindNames, 6, nullptr};

constexpr CEditParamDesc ImgRect()
{
    // The key, type and accessors are shared by the three kind tables.
    return EditParamCustom(u"m_fImgTURect", nEPT_IntRect, u"Tex coords", &GetImgRect, &SetImgRect);
}
constexpr CEditParamDesc Material()
{
    return EditParamCustom(u"m_pMaterial", nEPT_Object, u"Material", &GetMaterialObject, nullptr)
        .Kinds(&kMaterialKinds);
}
constexpr CEditParamDesc ResetButton()
{
    // The getter always reads true; pressing the button runs PressReset.
    return EditParamCustom(u"btnResetSystem", nEPT_Button, u"Reset system", &GetTrue, &PressReset);
}

// ---------------------------------------------------------------- regions

bool GetRegionKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // Falls back to an empty string, unlike the system's "Unknown".
    const char16_t* name = CParticleSystem::GetBornRegionKindName(static_cast<const CGPSBornRegion*>(self)->GetKind());
    out.SetString(name ? name : u"");
    return true;
}

template <auto M>
bool SetAndRebuild(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // The vector is stored first, and then RebuildMatrix brings the region's matrix in line with
    // the new position or scale. A plain EditParam setter would leave the matrix stale.
    Ref<M>(self) = in.m_v3Value;
    static_cast<CGPSBornRegion*>(self)->RebuildMatrix();
    return true;
}

bool GetAngleDegrees(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // The angle is held in radians and edited in degrees, so 3.14159 reads as about 180.
    out.SetFloat(static_cast<const CGPSBornRegion*>(self)->GetAngleZ() * 57.29578f);
    return true;
}
bool SetAngleDegrees(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // 90 degrees is stored as about 1.5708 radians.
    static_cast<CGPSBornRegion*>(self)->SetAngleZ(in.m_fValue * 0.017453292f);
    return true;
}

// The geometry is shown as no object: the serialised geometry is not an
// editable object of its own.
bool SetRegionGeometry(CEditParams*, const CEditParamDesc&, const CEditParamValue& in)
{
    // Accepts only a value without an object, and even then writes nothing. Any object offered
    // gets false, so the geometry is never replaced from this table.
    return in.PeekObject() == nullptr;
}

} // namespace

// ---------------------------------------------------------------- tables

constinit const CEditParamDesc CParticleSystem::s_arrEditParams[] = {
    EditParamGroup(u"General params"),
    EditParamCustom(u"m_nClassID", nEPT_String, u"ClassID", &GetKindName, nullptr),
    EditParam<&CParticleSystem::m_fOnResetForceTimeUpdateTime>(u"m_fOnResetForceTimeUpdateTime",
                                                               u"OnReset forced time"),
    EditParam<&CParticleSystem::m_blEnableParticleBorn>(u"m_blEnableParticleBorn", u"Enable Particle Born"),
    EditParam<&CParticleSystem::m_blDeadIfNoAliveParticles>(u"m_blDeadIfNoAliveParticles",
                                                            u"Dead If No Alive Particles"),
    EditParam<&CParticleSystem::m_nMinBornParticlesCount>(u"m_nMinBornParticlesCount", u"MIN Born count"),
    EditParam<&CParticleSystem::m_nMaxBornParticlesCount>(u"m_nMaxBornParticlesCount", u"MAX Born count"),
    Range<&CParticleSystem::m_vEmissionDelay>(u"m_vEmissionDelay", u"Emission Delay"),
    EditParam<&CParticleSystem::m_blSaveDynamicParams>(u"m_blSaveDynamicParams", u"Save Dynamic Params"),
    EditParamObject<&CParticleSystem::m_pBornRegion>(u"m_pBornRegion", u"Born Region", 0, &kRegionKinds).ReadOnly(),
    EditParamCustom(u"cmd_BornRegion_delete", nEPT_Button, u"DELETE Born Region", &GetTrueFailing, &DeleteBornRegion),
    QX_EDIT_GROUP_END(u"General params"),
};
// The second argument links a table to a parent set. This one has none, while each kind below
// passes CParticleSystem::s_EditParams.
QX_DEFINE_EDIT_PARAMS(CParticleSystem, nullptr);

bool CParticleSystem::CreateParamObject(const char16_t* name, int kind)
{
    // Only m_pBornRegion is handled here; every other name, including null, goes to CEditParams.
    if (!name || std::u16string_view(name) != u"m_pBornRegion")
        return CEditParams::CreateParamObject(name, kind);
    // The old region is cleared before the new one is created. If CreateBornRegion returns null
    // for the kind, the system is left without a region.
    SetBornRegion(nullptr);
    if (CGPSBornRegion* region = CreateBornRegion(kind)) {
        SetBornRegion(region);
        // Drops the reference CreateBornRegion returned once SetBornRegion has the region.
        region->Release();
    }
    // Returns false for m_pBornRegion whether or not a region was made.
    return false;
}

bool CGParticleSystemKind::CreateParamObject(const char16_t* name, int kind)
{
    // Names other than m_pMaterial fall to CParticleSystem's version, and so does an ID that
    // CreateExpMaterial returns null for.
    if (name && std::u16string_view(name) == u"m_pMaterial") {
        if (auto description = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(kind))) {
            auto material =
                CRefPtr<CQXRMaterial>::Adopt(CreateRendererMaterial(description.Get(), m_pRenderer, true));
            // The description serves only to build the renderer material with this system's
            // m_pRenderer. Both CRefPtr locals end with this scope, after SetMaterial.
            SetMaterial(material.Get());
            // The material case reports success once a description was created.
            return true;
        }
    }
    return CParticleSystem::CreateParamObject(name, kind);
}

// These shared entry lists let the kinds present common fields identically. Each macro expands to
// comma-separated table elements for class C.
#define QX_PS_MOTION_ENTRIES(C)                                                                              \
    EditParam<&C::m_fInitAngelVelocity>(u"m_fInitAngelVelocity", u"Init Angel Velocity")

#define QX_PS_VECTOR_ENTRIES(C)                                                                              \
    EditParam<&C::m_vInitVelocity>(u"m_vInitVelocity", u"Init Velocity"),                                    \
        EditParam<&C::m_vInitVelocityDisp>(u"m_vInitVelocityDisp", u"Init Velocity Dispersion"),            \
        EditParam<&C::m_vInitAccel>(u"m_vInitAccel", u"InitAccel"),                                          \
        EditParam<&C::m_vInitAccelDisp>(u"m_vInitAccelDisp", u"InitAccel Dispersion"),                      \
        EditParam<&C::m_rcBornArea>(u"m_rcBornArea", u"Born rect"),                                          \
        IntBool<&C::m_nClipRectEnable>(u"m_nClipRectEnable", u"ClipRect Enable"),                            \
        EditParam<&C::m_rcClipRect>(u"m_rcClipRect", u"ClipRect"),                                           \
        EditParam<&C::m_vGlobalForce>(u"m_vGlobalForce", u"GlobalForce")

// The head of the general and three-state kinds' tables: the picture, its
// tiles and material, then the emitter group's first entries.
#define QX_PS_TILED_HEAD_ENTRIES(C, group)                                                                   \
    EditParamGroup(u"" group), ImgRect(),                                                                    \
        IntAndReset<&C::m_nTilesCount>(u"m_nTilesCount", u"Tiles Count"),                                   \
        IntAndReset<&C::m_nTilesW>(u"m_nTilesW", u"Tiles W"),                                               \
        IntAndReset<&C::m_nTilesH>(u"m_nTilesH", u"Tiles H"), Material(),                                    \
        EditParamGroup(u"" group "_emitter"), ResetButton(),                                                 \
        IntAndReset<&C::m_nParticlesCount>(u"m_nParticlesCount", u"Particles Count"),                       \
        Range<&C::m_vLifeTime>(u"m_fLifeTime", u"Life Time"),                                                \
        Range<&C::m_vBornWaiting>(u"m_fBornWaiting", u"Born Waiting"),                                       \
        EditParam<&C::m_nMaxLifeCycles>(u"m_nMaxLifeCycles", u"Max Life Cycles")

// The group argument must be a narrow string literal, since it is pasted after u"".
// "GeneralParticleSystem" therefore opens u"GeneralParticleSystem" and
// u"GeneralParticleSystem_emitter". The two QX_EDIT_GROUP_END lines must close these innermost
// first. Keys such as m_fLifeTime are separate from the member m_vLifeTime they edit.
constinit const CEditParamDesc CGeneralParticleSystem::s_arrEditParams[] = {
    QX_PS_TILED_HEAD_ENTRIES(CGeneralParticleSystem, "GeneralParticleSystem"),
    Range<&CGeneralParticleSystem::m_vStartSize>(u"m_fStartSize", u"Start Size"),
    Range<&CGeneralParticleSystem::m_vMaxSize>(u"m_fMaxSize", u"Max Size"),
    EditParam<&CGeneralParticleSystem::m_vColorStart>(u"m_vColorStart", u"Start Color"),
    EditParam<&CGeneralParticleSystem::m_vColorEnd>(u"m_vColorEnd", u"End Color"),
    QX_PS_MOTION_ENTRIES(CGeneralParticleSystem),
    EditParam<&CGeneralParticleSystem::m_fInitSizeVelocity>(u"m_fInitSizeVelocity", u"Init Size Velocity"),
    EditParam<&CGeneralParticleSystem::m_fInitSizeVelocityDisp>(u"m_fInitSizeVelocityDisp",
                                                                u"Init Size Velocity Dispersion"),
    EditParam<&CGeneralParticleSystem::m_fInitSizeAccel>(u"m_fInitSizeAccel", u"Init Size Accel"),
    EditParam<&CGeneralParticleSystem::m_fInitSizeAccelDisp>(u"m_fInitSizeAccelDisp", u"Init Size Accel Dispersion"),
    IntBool<&CGeneralParticleSystem::m_nEnableSmallSizeDead>(u"m_nEnableSmallSizeDead", u"Enable Zero-Size Dead"),
    QX_PS_VECTOR_ENTRIES(CGeneralParticleSystem),
    QX_EDIT_GROUP_END(u"GeneralParticleSystem_emitter"),
    QX_EDIT_GROUP_END(u"GeneralParticleSystem"),
};
// Linked to CParticleSystem's set, like every kind table.
QX_DEFINE_EDIT_PARAMS(CGeneralParticleSystem, &CParticleSystem::s_EditParams);

// Mass uses the Mass floor of 0.00001, viscosity cannot go negative, and both mid-point ranges
// stay strictly between 0 and 1.
constinit const CEditParamDesc C3StateParticleSystem::s_arrEditParams[] = {
    QX_PS_TILED_HEAD_ENTRIES(C3StateParticleSystem, "3StateParticleSystem"),
    Range<&C3StateParticleSystem::m_vMass, Bound::Mass>(u"m_fMass", u"Particle mass"),
    Range<&C3StateParticleSystem::m_vViscosity, Bound::NonNegative>(u"m_fViscosity", u"Viscosity"),
    Range<&C3StateParticleSystem::m_vStartSize>(u"m_fStartSize", u"Start Size"),
    Range<&C3StateParticleSystem::m_vMidSize>(u"m_fMidSize", u"Mid Size"),
    Range<&C3StateParticleSystem::m_vEndSize>(u"m_fEndSize", u"End Size"),
    Range<&C3StateParticleSystem::m_vSizeMidPercent, Bound::MidPoint>(u"m_fSizeMidPercent", u"MidSize point"),
    EditParam<&C3StateParticleSystem::m_vColorStart>(u"m_vColorStart", u"Start Color"),
    EditParam<&C3StateParticleSystem::m_vColorMid>(u"m_vColorMid", u"Mid Color"),
    EditParam<&C3StateParticleSystem::m_vColorEnd>(u"m_vColorEnd", u"End Color"),
    Range<&C3StateParticleSystem::m_vColorMidPercent, Bound::MidPoint>(u"m_fColorMidPercent", u"MidColor point"),
    QX_PS_MOTION_ENTRIES(C3StateParticleSystem),
    EditParam<&C3StateParticleSystem::m_blAngelVelocityOneDirection>(u"m_blAngelVelocityOneDirection",
                                                                     u"Angel Velocity Single Direction"),
    QX_PS_VECTOR_ENTRIES(C3StateParticleSystem),
    QX_EDIT_GROUP_END(u"3StateParticleSystem_emitter"),
    QX_EDIT_GROUP_END(u"3StateParticleSystem"),
};
QX_DEFINE_EDIT_PARAMS(C3StateParticleSystem, &CParticleSystem::s_EditParams);

// Written out without the tiled head, so there are no tile entries. Life time and born waiting use
// m_v keys here. Mass only has to be non-negative, so 0 is kept where the three-state table raises
// it to 0.00001. Sizes are edited one end at a time.
constinit const CEditParamDesc CExtParticleSystem::s_arrEditParams[] = {
    EditParamGroup(u"ExtParticleSystem"),
    ImgRect(),
    Material(),
    EditParamGroup(u"ExtParticleSystem_emitter"),
    ResetButton(),
    IntAndReset<&CExtParticleSystem::m_nParticlesCount>(u"m_nParticlesCount", u"Particles Count"),
    Range<&CExtParticleSystem::m_vLifeTime>(u"m_vLifeTime", u"Life Time"),
    Range<&CExtParticleSystem::m_vBornWaiting>(u"m_vBornWaiting", u"Born Waiting"),
    EditParam<&CExtParticleSystem::m_nMaxLifeCycles>(u"m_nMaxLifeCycles", u"Max Life Cycles"),
    Range<&CExtParticleSystem::m_vMass, Bound::NonNegative>(u"m_vMass", u"Particle Mass"),
    Range<&CExtParticleSystem::m_vViscosity, Bound::NonNegative>(u"m_vViscosity", u"Viscosity"),
    RangeEnd<&CExtParticleSystem::m_vStartSize, 0>(u"m_fStartSizeMin", u"Start Size Min"),
    RangeEnd<&CExtParticleSystem::m_vStartSize, 1>(u"m_fStartSizeMax", u"Start Size Max"),
    RangeEnd<&CExtParticleSystem::m_vMidSize, 0>(u"m_fMidSizeMin", u"Mid Size Min"),
    RangeEnd<&CExtParticleSystem::m_vMidSize, 1>(u"m_fMidSizeMax", u"Mid Size Max"),
    RangeEnd<&CExtParticleSystem::m_vEndSize, 0>(u"m_fEndSizeMin", u"End Size Min"),
    RangeEnd<&CExtParticleSystem::m_vEndSize, 1>(u"m_fEndSizeMax", u"End Size Max"),
    RangeEnd<&CExtParticleSystem::m_vSizeMidPercent, 0, Bound::MidPoint>(u"m_fSizeMidPercentMin",
                                                                          u"MidSize point Min"),
    RangeEnd<&CExtParticleSystem::m_vSizeMidPercent, 1, Bound::MidPoint>(u"m_fSizeMidPercentMax",
                                                                          u"MidSize point Max"),
    EditParam<&CExtParticleSystem::m_vColorLine>(u"m_vColorLine", u"Color"),
    QX_PS_MOTION_ENTRIES(CExtParticleSystem),
    QX_PS_VECTOR_ENTRIES(CExtParticleSystem),
    QX_EDIT_GROUP_END(u"ExtParticleSystem_emitter"),
    QX_EDIT_GROUP_END(u"ExtParticleSystem"),
};
QX_DEFINE_EDIT_PARAMS(CExtParticleSystem, &CParticleSystem::s_EditParams);

// The position and scale setters rebuild the region's matrix, and the angle is converted between
// radians and degrees.
constinit const CEditParamDesc CGPSBornRegion::s_arrEditParams[] = {
    EditParamGroup(u"Common properties"),
    EditParamCustom(u"m_nCLSID", nEPT_String, u"CLSID", &GetRegionKindName, nullptr),
    EditParam<&CGPSBornRegion::m_blEnableDrawing>(u"m_blEnableDrawing", u"Draw region"),
    EditParam<&CGPSBornRegion::m_vPos>(u"m_vPos", u"Position").WithSet(&SetAndRebuild<&CGPSBornRegion::m_vPos>),
    EditParam<&CGPSBornRegion::m_vScale>(u"m_vScale", u"Scale").WithSet(&SetAndRebuild<&CGPSBornRegion::m_vScale>),
    EditParamCustom(u"m_fAngleZ", nEPT_Float, u"AngleZ", &GetAngleDegrees, &SetAngleDegrees),
    QX_EDIT_GROUP_END(u"Common properties"),
};
QX_DEFINE_EDIT_PARAMS(CGPSBornRegion, nullptr);

constinit const CEditParamDesc CGGeometryPSBornRegion::s_arrEditParams[] = {
    EditParamGroup(u"Geometry Region"),
    EditParamCustom(u"m_pGeom", nEPT_Object, u"Geometry", &GetNoObject, &SetRegionGeometry),
    QX_EDIT_GROUP_END(u"Geometry Region"),
};
// Linked to CGPSBornRegion's set, so the geometry table sits on top of the common region
// properties.
QX_DEFINE_EDIT_PARAMS(CGGeometryPSBornRegion, &CGPSBornRegion::s_EditParams);

} // namespace QX20
