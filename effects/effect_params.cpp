// The editor's view of effect nodes: the common group of every node and the
// group each of the four kinds appends.

#include <new>

#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_anim.h"
#include "effects/effect_container.h"
#include "effects/effect_dyn_param_proc.h"
#include "effects/effect_particle.h"
#include "effects/effect_record.h"
#include "effects/effect_static.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "render/sound/sound_palette.h"

namespace QX20 {

namespace {

// ---------------------------------------------------------------- common group

constexpr const char16_t* kFlagNames[] = {u"Visible", u"AlphaFadeIn", u"AlphaFadeOut",
                                          u"Paused",  u"Immortal",    u"Template"};
// The values pair with kFlagNames by index, and the count of 6 has to match both arrays.
constexpr int32_t kFlagValues[] = {CGEffect::kFlagVisible, CGEffect::kFlagAlphaFadeIn, CGEffect::kFlagAlphaFadeOut,
                                   CGEffect::kFlagPaused,  CGEffect::kFlagImmortal,    CGEffect::kFlagTemplate};
constexpr CEditEnumTable kFlagTable = {kFlagNames, kFlagValues, 6};

constexpr const char16_t* kExecNames[] = {u"Only First proc", u"All proc"};
// An effect runs either only its first procedure or all of them.
constexpr int32_t kExecValues[] = {CGEffect::kExecOnlyFirst, CGEffect::kExecAll};
constexpr CEditEnumTable kExecTable = {kExecNames, kExecValues, 2};

// The casts hold only for parameter objects that are CGEffect nodes, which is the only kind these
// tables are registered on.
CGEffect* Fx(CEditParams* p) { return static_cast<CGEffect*>(p); }
const CGEffect* Fx(const CEditParams* p) { return static_cast<const CGEffect*>(p); }

// Fills the read-only ClassID row with the kind name of the node.
bool GetKindName(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(GetEffectKindName(Fx(p)->GetKindID()));
    return true;
}

// The ID is read and written through the node's accessors rather than its field.
bool ParamGetID(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(Fx(p)->GetID());
    return true;
}

bool ParamSetID(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
{
    Fx(p)->SetID(in.m_strValue.c_str());
    return true;
}

bool GetNamespace(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(Fx(p)->GetNamespaceID());
    return true;
}

// The namespace is written through the node's setter.
bool SetNamespace(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
{
    Fx(p)->SetNamespaceID(in.m_strValue.c_str());
    return true;
}

// The FullID row has no setter in the table, so it is read-only.
bool ParamGetFullID(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(Fx(p)->GetFullID());
    return true;
}

bool ParamGetFlags(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetInt(Fx(p)->GetFlags());
    return true;
}

// Only an int value; a change of Visible starts its fade or notice.
bool ParamSetFlags(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
{
    // Any value that is not an int is rejected and leaves the flags unchanged.
    if (in.m_nType != nEPT_Int)
        return false;
    CGEffect* fx = Fx(p);
    const int32_t old = fx->GetFlags();
    fx->SetFlags(in.m_nValue);
    // The first mask holds the bits newly set and the second the bits newly cleared: going from
    // 0b0011 to 0b0101 passes 0b0100 and 0b0010.
    CGEffect::OnVisibleChanged(fx, in.m_nValue & ~old, old & ~in.m_nValue);
    return true;
}

// Button rows always read as true.
bool GetTrue(const CEditParams*, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetBool(true);
    return true;
}

bool PressReset(CEditParams* p, const CEditParamDesc&, const CEditParamValue&)
{
    // Pressing the Reset Effect button resets the node.
    Fx(p)->Reset();
    return true;
}

// The proc list, element by element as objects.
int ProcCount(const CEditParams* p) { return static_cast<int>(const_cast<CGEffect*>(Fx(p))->GetDynProcs().GetCount()); }

// No range check is made here; CGEffect::GetArrayElement screens indexes before this is reached.
bool GetProc(const CEditParams* p, int i, CEditParamValue& out)
{
    out.SetObject(const_cast<CGEffect*>(Fx(p))->GetDynProcs().ObjectAt<CGEffectDynParamProc>(static_cast<uint32_t>(i)));
    return true;
}

// The answer is whatever the list removal reports.
bool RemoveProc(CEditParams* p, int i) { return Fx(p)->GetDynProcs().RemoveObjectAt(static_cast<uint32_t>(i)); }

bool ClearProcs(CEditParams* p)
{
    // Releases every procedure and empties the list.
    Fx(p)->GetDynProcs().ReleaseAll();
    return true;
}

bool SwapProcs(CEditParams* p, int i, int j)
{
    return Fx(p)->GetDynProcs().Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// Also answers for an unknown kind, where nothing is added.
int AddProcOfKind(CEditParams* p, int32_t kind)
{
    // When Add fails, the new procedure is released so that it does not leak; an unknown kind adds
    // nothing.
    CGEffectDynParamProc* proc = CreateDynParamProc(kind);
    CGPtrArray& procs = Fx(p)->GetDynProcs();
    if (proc && !procs.Add(static_cast<CRefCounter*>(proc)))
        proc->Release();
    return 0;
}

// A single kind, id 0, shown as "Time Function".
constexpr int32_t kProcKindIDs[] = {0};
constexpr const char16_t* kProcKindNames[] = {u"Time Function"};
constexpr CEditKindTable kProcKinds = {kProcKindIDs, kProcKindNames, 1, nullptr};

// The proc array has no set, add-by-value or insert entry; new procedures come only through the
// kind list.
constexpr CEditArrayAccess kProcAccess = {
    nEPT_Object, &ProcCount, &GetProc, nullptr, nullptr, nullptr, &RemoveProc, &ClearProcs, &SwapProcs,
    &kProcKinds, &AddProcOfKind,
};

} // namespace

// Every kind's table chains to this one, so these rows appear first for each node.
constinit const CEditParamDesc CGEffect::s_arrEditParams[] = {
    EditParamMarker(u"Common properties", nEPT_GroupBegin),
    EditParamCustom(u"m_nClassID", nEPT_String, u"ClassID", &GetKindName, nullptr),
    EditParamCustom(u"m_strID", nEPT_String, u"ID", &ParamGetID, &ParamSetID),
    EditParamCustom(u"m_strNamespaceID", nEPT_String, u"NamespaceID", &GetNamespace, &SetNamespace),
    EditParamCustom(u"m_strFullID", nEPT_String, u"FullID", &ParamGetFullID, nullptr),
    EditParamCustom(u"m_nFlags", nEPT_Flags, u"Flags", &ParamGetFlags, &ParamSetFlags).EnumTable(&kFlagTable),
    EditParam<&CGEffect::m_fFadeInSpeed>(u"m_fFadeInSpeed", u"FadeIn Speed"),
    EditParam<&CGEffect::m_fFadeOutSpeed>(u"m_fFadeOutSpeed", u"FadeOut Speed"),
    EditParamEnum<&CGEffect::m_nExecType>(u"m_nExecType", u"Execution Type", &kExecTable),
    EditParam<&CGEffect::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGEffect::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&CGEffect::m_fAngleZ>(u"m_fAngleZ", u"AngleZ"),
    EditParam<&CGEffect::m_fForcedAlpha>(u"m_fForcedAlpha", u"Alpha"),
    EditParamArray(u"m_arrDynProcs", u"Time Functions Array", &kProcAccess),
    EditParamCustom(u"btnResetEffect", nEPT_Button, u"Reset Effect", &GetTrue, &PressReset),
    EditParamMarker(u"__Common properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGEffect, nullptr);

// A negative index, or one at or past the proc count, returns true and leaves the value untouched;
// other arrays go to the base class.
bool CGEffect::GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const
{
    // A proc index out of range leaves the value alone and is not an error.
    const CEditParamDesc* d = FindEditParam(name);
    if (d && d->pArray == &kProcAccess && (index < 0 || index >= ProcCount(this)))
        return true;
    return CEditParams::GetArrayElement(name, index, value);
}

int CGEffect::GetArrayKindID(const char16_t* name, int index) const
{
    // For the proc array, the kind comes from the element index; other arrays go to the base
    // class.
    const CEditParamDesc* d = FindEditParam(name);
    if (d && d->pArray == &kProcAccess)
        return GetDynParamProcKindID(index);
    return CEditParams::GetArrayKindID(name, index);
}

// ---------------------------------------------------------------- container

struct CGEffectContainer::Access {
    static bool GetPaletteEnabled(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        // The checkbox reads as checked whenever a palette object exists.
        out.SetBool(static_cast<const CGEffectContainer*>(p)->m_pArrSndPalette != nullptr);
        return true;
    }
    static bool SetPaletteEnabled(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Switching the checkbox creates or drops the palette through EnableSoundPalette.
        static_cast<CGEffectContainer*>(p)->EnableSoundPalette(in.m_blValue);
        return true;
    }
};

namespace {

constexpr const char16_t* kDeathNames[] = {u"IfAllChildsDead", u"ByCommand"};
// The values pair with kDeathNames by index.
constexpr int32_t kDeathValues[] = {CGEffectContainer::kDeathIfAllChildsDead, CGEffectContainer::kDeathByCommand};
constexpr CEditEnumTable kDeathTable = {kDeathNames, kDeathValues, 2};

} // namespace

// The palette row is read-only; it changes only through the enable checkbox above it.
constinit const CEditParamDesc CGEffectContainer::s_arrEditParams[] = {
    EditParamMarker(u"Container properties", nEPT_GroupBegin),
    EditParamEnum<&CGEffectContainer::m_nDeathMethod>(u"m_nDeathMethod", u"DeathMethod", &kDeathTable),
    EditParamCustom(u"m_pArrSndPalette_ENABLE", nEPT_Bool, u"Sound Pallete Enable", &Access::GetPaletteEnabled,
                    &Access::SetPaletteEnabled),
    EditParamObject<&CGEffectContainer::m_pArrSndPalette>(u"m_pArrSndPalette", u"Sound Pallete",
                                                          CGSoundPalette::kClassID)
        .ReadOnly(),
    EditParamMarker(u"__Container properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGEffectContainer, &CGEffect::s_EditParams);

// ---------------------------------------------------------------- static

struct CGStaticEffect::Access {
    // Both overloads expose the node's geometry list to the array callbacks.
    static CGPtrArray& Geom(CEditParams* p) { return static_cast<CGStaticEffect*>(p)->m_arrGeom; }
    static const CGPtrArray& Geom(const CEditParams* p) { return static_cast<const CGStaticEffect*>(p)->m_arrGeom; }

    static int Count(const CEditParams* p) { return static_cast<int>(Geom(p).GetCount()); }
    static bool Get(const CEditParams* p, int i, CEditParamValue& out)
    {
        out.SetObject(Geom(p).ObjectAt<CGExpSimpleGeometryR>(static_cast<uint32_t>(i)));
        return true;
    }
    // A drawable replaces geometry i, or is appended at or past the end; any
    // other value changes nothing.
    static bool Set(CEditParams* p, int i, const CEditParamValue& in)
    {
        // A value that is not a geometry, or a negative index, changes nothing and still reports
        // success. With 2 geometries, i=5 appends at 2; i=1 inserts the new one at 1 and removes
        // the old one, which has moved to 2.
        auto* g = dynamic_cast<CGExpSimpleGeometryR*>(in.PeekObject());
        CGPtrArray& list = Geom(p);
        if (!g || i < 0)
            return true;
        if (i >= Count(p))
            list.AddObject(g);
        else if (list.InsertObject(static_cast<uint32_t>(i), g))
            list.RemoveObjectAt(static_cast<uint32_t>(i) + 1);
        return true;
    }
    // Indexes from 0 to count minus one are valid.
    static bool InRange(const CEditParams* p, int i) { return i >= 0 && i < Count(p); }
    static int Add(CEditParams* p, const CEditParamValue* value)
    {
        // Adding with a given value returns -1; only an add without a value makes a new empty
        // geometry.
        if (value)
            return -1;
        // Adopt takes the creation reference, so nothing leaks when the geometry has been added; a
        // failed allocation adds nothing but still returns 1.
        auto g = CRefPtr<CGExpSimpleGeometryR>::Adopt(new (std::nothrow) CGExpSimpleGeometryR);
        if (g)
            Geom(p).AddObject(g.Get());
        return 1;
    }
    static bool Remove(CEditParams* p, int i)
    {
        Geom(p).RemoveObjectAt(static_cast<uint32_t>(i));
        return true;
    }
    static bool Clear(CEditParams* p)
    {
        Geom(p).ReleaseAll();
        return true;
    }
    static bool Swap(CEditParams* p, int i, int j)
    {
        Geom(p).Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
        return true;
    }
    // The Remove All button releases every geometry.
    static bool RemoveAll(CEditParams* p, const CEditParamDesc&, const CEditParamValue&)
    {
        Geom(p).ReleaseAll();
        return true;
    }
    // Geometries draw and hit in list order; the button changes nothing.
    static bool SortByZ(CEditParams*, const CEditParamDesc&, const CEditParamValue&) { return true; }
};

namespace {

// There is no insert entry and no kind list: geometries are all of one class.
constexpr CEditArrayAccess kGeomAccess = {
    nEPT_Object,
    &CGStaticEffect::Access::Count,
    &CGStaticEffect::Access::Get,
    &CGStaticEffect::Access::Set,
    &CGStaticEffect::Access::Add,
    nullptr,
    &CGStaticEffect::Access::Remove,
    &CGStaticEffect::Access::Clear,
    &CGStaticEffect::Access::Swap,
    nullptr,
    nullptr,
};

} // namespace

// The two buttons sit under the geometry array in the editor.
constinit const CEditParamDesc CGStaticEffect::s_arrEditParams[] = {
    EditParamMarker(u"Static Effect", nEPT_GroupBegin),
    EditParamArray(u"m_arrGeom", u"Geometries", &kGeomAccess).Hint(u"Array_Geometries"),
    EditParamCustom(u"btn_remove_all", nEPT_Button, u"Remove All", &GetTrue, &Access::RemoveAll),
    EditParamCustom(u"btn_sort_by_z", nEPT_Button, u"Sort By Z", &GetTrue, &Access::SortByZ),
    EditParamMarker(u"__Static Effect", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGStaticEffect, &CGEffect::s_EditParams);

namespace {

// Finds out whether a row name is this node's geometry array by comparing its access table.
bool IsGeomArray(const CEditParams* p, const char16_t* name)
{
    const CEditParamDesc* d = p->FindEditParam(name);
    return d && d->pArray == &kGeomAccess;
}

} // namespace

bool CGStaticEffect::SetArrayElement(const char16_t* name, int index, const CEditParamValue& value)
{
    // Other arrays go on to the effect's own handling.
    if (!IsGeomArray(this, name))
        return CGEffect::SetArrayElement(name, index, value);
    return Access::Set(this, index, value);
}

bool CGStaticEffect::GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const
{
    if (!IsGeomArray(this, name))
        return CGEffect::GetArrayElement(name, index, value);
    // An index out of range leaves the value unchanged and still reports success.
    if (Access::InRange(this, index))
        Access::Get(this, index, value);
    return true;
}

bool CGStaticEffect::RemoveArrayElement(const char16_t* name, int index)
{
    if (!IsGeomArray(this, name))
        return CGEffect::RemoveArrayElement(name, index);
    // Removal happens only for a valid index; an invalid one still reports success.
    if (Access::InRange(this, index))
        Access::Remove(this, index);
    return true;
}

bool CGStaticEffect::SwapArrayElements(const char16_t* name, int index1, int index2)
{
    if (!IsGeomArray(this, name))
        return CGEffect::SwapArrayElements(name, index1, index2);
    // Both indexes must be valid before anything moves; otherwise the call changes nothing and
    // reports success.
    if (Access::InRange(this, index1) && Access::InRange(this, index2))
        Access::Swap(this, index1, index2);
    return true;
}

// ---------------------------------------------------------------- particle

namespace {

// The emitter row offers these three system kinds, in this order; the editor indexes into this
// list.
constexpr int32_t kSystemKindIDs[] = {nEPSK_General, nEPSK_3State, nEPSK_Ext};
constexpr CEditKindTable kSystemKinds = {kSystemKindIDs, nullptr, 3, nullptr};

// The emitter goes through the node's own setter, which the tree's counts follow.
bool ParamSetSystem(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // A null value clears the emitter; any object that is not a particle system is rejected.
    CEditParams* given = in.PeekObject();
    auto* system = given ? dynamic_cast<CParticleSystem*>(given) : nullptr;
    if (given && !system)
        return false;  // an object of a foreign class would be misread later
    static_cast<CGParticleEffect*>(self)->SetSystem(system);
    return true;
}

} // namespace

constinit const CEditParamDesc CGParticleEffect::s_arrEditParams[] = {
    EditParamMarker(u"PS Effect", nEPT_GroupBegin),
    EditParam<&CGParticleEffect::m_blEditMode>(u"m_blEditMode", u"Edit Mode"),
    EditParam<&CGParticleEffect::m_blMoveEmitterPos>(u"m_blMoveEmitterPos", u"Move Emitter Position"),
    EditParamObject<&CGParticleEffect::m_pPS>(u"m_pPS", u"Emitter params", 1, &kSystemKinds).WithSet(&ParamSetSystem),
    EditParamMarker(u"__PS Effect", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGParticleEffect, &CGEffect::s_EditParams);

const char16_t* CGParticleEffect::GetObjectKindName(const char16_t* name, int index) const
{
    // Entry 3 of the table is the emitter row, so only that row maps the index to a system kind
    // name.
    if (index >= 0 && index < kSystemKinds.nCount && FindEditParam(name) == &s_arrEditParams[3])
        return GetParticleSystemKindName(GetParticleSystemKindID(index));
    return CGEffect::GetObjectKindName(name, index);
}

bool CGParticleEffect::CreateParamObject(const char16_t* name, int kind)
{
    // Only the emitter row builds objects here; any other row goes to the base class.
    if (FindEditParam(name) != &s_arrEditParams[3])
        return CGEffect::CreateParamObject(name, kind);
    // The old system goes whether or not a new one can be made.
    SetSystem(nullptr);
    // Without a renderer no system can be built, so the node is left without an emitter.
    if (!m_pRenderer)
        return false;
    // Adopt takes the creation reference, so the node's setter is left to hold the system; a
    // failed creation leaves no emitter and returns false.
    auto system = CRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(kind, m_pRenderer));
    SetSystem(system.Get());
    return system.Get() != nullptr;
}

// ---------------------------------------------------------------- animation

constinit const CEditParamDesc CGAnimEffect::s_arrEditParams[] = {
    EditParamMarker(u"Anim Effect", nEPT_GroupBegin),
    EditParam<&CGAnimEffect::m_fTimeFactor>(u"m_fTimeFactor", u"Time Factor"),
    EditParam<&CGAnimEffect::m_nMaxLifeCycles>(u"m_nMaxLifeCycles", u"Max Life Cycles"),
    EditParam<&CGAnimEffect::m_blDrawFiltered>(u"m_blDrawFiltered", u"Draw Filtered"),
    EditParamObject<&CGAnimEffect::m_pAnim>(u"m_pAnim", u"Animation", CGSpriteAnimation::kClassID),
    EditParamMarker(u"__Anim Effect", nEPT_GroupEnd),
};
// The anim table chains to the common group, so its rows follow the common rows.
QX_DEFINE_EDIT_PARAMS(CGAnimEffect, &CGEffect::s_EditParams);

} // namespace QX20
