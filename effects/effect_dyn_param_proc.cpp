/*
 * Dynamic parameter processors that drive one field of an effect's parameter block over time,
 * along with their editor descriptions, record layout and factory. The base keeps a result field,
 * an ID and a running time that each Update advances. The time-function kind then evaluates A +
 * B*f(C*t + D) and writes the value into the block slot that SlotOf picks for the result field. A
 * record starts with a kind word when written, then each level's version word and fields, base
 * level first. ReadDynParamProc builds the object through CreateDynParamProc.
 */
#include "effects/effect_dyn_param_proc.h"

#include <cmath>
#include <new>

#include "core/math.h"
#include "core/record_fields.h"
#include "effects/effect_record.h"

namespace QX20 {

namespace {

// Read-only getter for the editor's ClassID row: it shows the kind's display name, which is null
// for a kind the name table does not know.
bool GetKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(GetDynParamProcKindName(static_cast<const CGEffectDynParamProc*>(self)->GetKind()));
    return true;
}

constexpr const char16_t* kFieldNames[] = {u"All)",       u"[VECTOR] vPos", u"vPos.x",   u"vPos.y",
                                           u"vPos.z",     u"[VECTOR] vScale", u"vScale.x", u"vScale.y",
                                           u"vScale.z",   u"fAngleZ",        u"fForcedAlpha"};
// Each field's value equals its index in kFieldNames, and these values are what SlotOf takes as
// field IDs.
constexpr int32_t kFieldValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr CEditEnumTable kFieldTable = {kFieldNames, kFieldValues, 11};

constexpr const char16_t* kFuncNames[] = {u"A + B*Sin( C*t + D )", u"A + B*Cos( C*t + D )", u"A + B*Tan*( C*t + D )",
                                          u"A + B*Sqrt( C*t + D )", u"A + B*( C*t + D )^2"};
constexpr int32_t kFuncValues[] = {0, 1, 2, 3, 4};
constexpr CEditEnumTable kFuncTable = {kFuncNames, kFuncValues, 5};

} // namespace

// ---------------------------------------------------------------- base

void CGEffectDynParamProc::Clear()
{
    m_nResultFieldID = kFieldAngleZ;
    m_fTime = 0.0f;
}

void CGEffectDynParamProc::Update(float dt, float* block)
{
    (void)block;
    // Time only accumulates here. Derived kinds call this first, so the value they compute already
    // includes this step's dt.
    m_fTime += dt;
}

void CGEffectDynParamProc::CopyFrom(const CGEffectDynParamProc* other)
{
    if (!other)
        return;
    // The running time is not copied, so a copy starts counting from its own time. The ID gets a
    // suffix, so "pulse" becomes "pulse_clone".
    m_nResultFieldID = other->m_nResultFieldID;
    m_strID = other->m_strID;
    m_strID.Append(u"_clone");
}

bool CGEffectDynParamProc::Serialize(CGRecord& r)
{
    KindWordOnWrite(r, m_nClassID);
    // The && chain stops at the first field that fails, so a short record reports false without
    // reading further.
    return AnyVersionWord(r, 1) && r.Int32(m_nResultFieldID) && r.String(m_strID);
}

int CGEffectDynParamProc::SlotOf(int32_t field)
{
    // Only single components map to a slot. Field 0 and the vector entries 1 and 5 return -1, so
    // Update writes nothing for them. Example: field 3 (vPos.y) gives nEPS_PosX + 1.
    switch (field) {
    case 2: case 3: case 4:
        return nEPS_PosX + (field - 2);
    case 6: case 7: case 8:
        return nEPS_ScaleX + (field - 6);
    case kFieldAngleZ:
        return nEPS_AngleZ;
    case kFieldForcedAlpha:
        return nEPS_ForcedAlpha;
    default:
        return -1;
    }
}

const char16_t* CGEffectDynParamProc::GetParamCaption(const char16_t* name) const
{
    return CaptionOrName(*this, name);
}

struct CGEffectDynParamProc::Access {
    // The edit goes through SetID rather than writing m_strID directly, so whatever SetID does on
    // a change also runs for editor input.
    static bool SetID(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        static_cast<CGEffectDynParamProc*>(self)->SetID(in.m_strValue.c_str());
        return true;
    }
};

constinit const CEditParamDesc CGEffectDynParamProc::s_arrEditParams[] = {
    EditParamMarker(u"Common properties", nEPT_GroupBegin),
    EditParamCustom(u"m_nClassID", nEPT_String, u"ClassID", &GetKindName, nullptr),
    EditParam<&CGEffectDynParamProc::m_strID>(u"m_strID", u"ID").WithSet(&Access::SetID),
    EditParamEnum<&CGEffectDynParamProc::m_nResultFieldID>(u"m_nResultFieldID", u"Result Field ID", &kFieldTable),
    EditParamMarker(u"__Common properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGEffectDynParamProc, nullptr);

// ---------------------------------------------------------------- time function

void CGEffectDynParamProcTimeFunc::Clear()
{
    m_nFuncID = kFuncSin;
    m_fA = 0.0f;
    m_fB = 1.0f;
    m_fC = 1.0f;
    m_fD = 0.0f;
    m_blConvertArgToRradians = false;
    m_blConvertResultToRradians = false;
}

CGEffectDynParamProcTimeFunc* CGEffectDynParamProcTimeFunc::Clone() const
{
    return NewCopyOf<CGEffectDynParamProcTimeFunc>(this);
}

float CGEffectDynParamProcTimeFunc::Evaluate(float u) const
{
    const double x = u;
    switch (m_nFuncID) {
    case kFuncSin:
        return static_cast<float>(std::sin(x));
    case kFuncCos:
        return static_cast<float>(std::cos(x));
    case kFuncTan:
        return static_cast<float>(std::tan(x));
    case kFuncSqrt:
        // Below zero (and for NaN) the root is taken as 0.
        return x >= 0.0 ? static_cast<float>(std::sqrt(x)) : 0.0f;
    case kFuncSquare:
        return static_cast<float>(x * x);
    // An unknown function ID yields 1, so the result becomes A + B.
    default:
        return 1.0f;
    }
}

void CGEffectDynParamProcTimeFunc::Update(float dt, float* block)
{
    CGEffectDynParamProc::Update(dt, block);
    // Worked example: with sin, A=0, B=1, C=90, D=0, t=1 and argument conversion on, u = 90
    // becomes about 1.571 radians, and v = 1.
    float u = m_fC * m_fTime + m_fD;
    if (m_blConvertArgToRradians)
        u *= kDegToRad;
    float v = m_fB * Evaluate(u) + m_fA;
    if (m_blConvertResultToRradians)
        v *= kDegToRad;
    // With a null block or a field that has no slot, the value is computed but dropped.
    const int slot = SlotOf(m_nResultFieldID);
    if (block && slot >= 0)
        block[slot] = v;
}

void CGEffectDynParamProcTimeFunc::CopyFrom(const CGEffectDynParamProc* other)
{
    CGEffectDynParamProc::CopyFrom(other);
    // The function parameters are copied only from a time-function source. Any other kind gives
    // just the base part, and this object's own A–D and the conversion flags stay as they were.
    if (other && other->GetKind() == kKindTimeFunc) {
        const auto* o = static_cast<const CGEffectDynParamProcTimeFunc*>(other);
        m_nFuncID = o->m_nFuncID;
        m_fA = o->m_fA;
        m_fB = o->m_fB;
        m_fC = o->m_fC;
        m_fD = o->m_fD;
        m_blConvertArgToRradians = o->m_blConvertArgToRradians;
        m_blConvertResultToRradians = o->m_blConvertResultToRradians;
    }
}

bool CGEffectDynParamProcTimeFunc::Serialize(CGRecord& r)
{
    // The base part comes first with its own version word, then this level's version word and
    // fields in a fixed order, which reading must follow.
    return CGEffectDynParamProc::Serialize(r) && AnyVersionWord(r, 1) && r.Int32(m_nFuncID) && r.Float(m_fA) &&
           r.Float(m_fB) && r.Float(m_fC) && r.Float(m_fD) && r.Bool8(m_blConvertArgToRradians) &&
           r.Bool8(m_blConvertResultToRradians);
}

constinit const CEditParamDesc CGEffectDynParamProcTimeFunc::s_arrEditParams[] = {
    EditParamMarker(u"TimeFunc properties", nEPT_GroupBegin),
    EditParamEnum<&CGEffectDynParamProcTimeFunc::m_nFuncID>(u"m_nFuncID", u"Func ID", &kFuncTable),
    EditParam<&CGEffectDynParamProcTimeFunc::m_fA>(u"m_fA", u"A"),
    EditParam<&CGEffectDynParamProcTimeFunc::m_fB>(u"m_fB", u"B"),
    EditParam<&CGEffectDynParamProcTimeFunc::m_fC>(u"m_fC", u"C"),
    EditParam<&CGEffectDynParamProcTimeFunc::m_fD>(u"m_fD", u"D"),
    EditParam<&CGEffectDynParamProcTimeFunc::m_blConvertArgToRradians>(u"m_blConvertArgToRradians",
                                                                       u"Convert Arg To Rradians"),
    EditParam<&CGEffectDynParamProcTimeFunc::m_blConvertResultToRradians>(u"m_blConvertResultToRradians",
                                                                          u"Convert Result To Rradians"),
    EditParamMarker(u"__TimeFunc properties", nEPT_GroupEnd),
};
QX_DEFINE_EDIT_PARAMS(CGEffectDynParamProcTimeFunc, &CGEffectDynParamProc::s_EditParams);

// ---------------------------------------------------------------- factory

const char16_t* GetDynParamProcKindName(int kind)
{
    switch (kind) {
    case CGEffectDynParamProc::kKindBase:
        return u"Basic class";
    case CGEffectDynParamProc::kKindTimeFunc:
        return u"Time Function";
    default:
        return nullptr;
    }
}

CGEffectDynParamProc* CreateDynParamProc(int kind)
{
    // Only the time-function kind is created, and the base kind gives null as well. Because of
    // nothrow, a failed allocation returns null instead of throwing.
    return kind == CGEffectDynParamProc::kKindTimeFunc ? new (std::nothrow) CGEffectDynParamProcTimeFunc : nullptr;
}

int GetDynParamProcKindID(int index)
{
    // Maps list indices to kind IDs: 0 stays 0, any index of 1 or more gives 2, and negative
    // indices come back unchanged.
    return index < 1 ? index : 2;
}

CGEffectDynParamProc* ReadDynParamProc(CGRecord& r)
{
    return ReadKindAndRecord(r, &CreateDynParamProc);
}

} // namespace QX20
