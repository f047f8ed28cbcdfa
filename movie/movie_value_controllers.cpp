/*
 * Turns timed parameters into values that movie controllers write to their targets. The
 * timed-value base advances its local time each update and delivers only inside a window that
 * opens at the start delay and closes one step after the action time is reached. Three controllers
 * supply the value: alpha times local time, a function A*Fn(B*x) chosen from an enum table, and a
 * vector built from three separately driven floats. Each controller serializes its parent's data,
 * then a version word, then its own fields, and the chain stops at the first failure.
 */
#include <cmath>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie_spline_controllers.h"

namespace QX20 {

namespace {

// The names and kFuncValues are parallel arrays: the name at index i labels the value at index i.
// The count 8 in kFuncTable must match the length of both.
constexpr const char16_t* kFuncNames[] = {u"A*Sin(B*x)", u"A*Cos(B*x)", u"A*Tan(B*x)",   u"A*B*x",
                                          u"A/(B*x)",    u"A + B*x",    u"A - B*x",      u"A*Sqrt(B*x)"};
constexpr int32_t kFuncValues[] = {nMF_Sin, nMF_Cos, nMF_Tan, nMF_Mul, nMF_Div, nMF_Add, nMF_Sub, nMF_Sqrt};
constexpr CEditEnumTable kFuncTable = {kFuncNames, kFuncValues, 8};

// The window the three deliver in: from the start delay on, until the step
// after the one that carried the local time across the action time.
bool InWindow(float elapsed, float startDelay, float actionTime, float localBefore)
{
    // Example with a delay of 0.5 and an action time of 2: elapsed 0.4 is outside the window. A
    // step that moves local time from 1.9 to 2.1 still delivers, because the test uses the time
    // before the step. The next step starts at 2.1 and does not deliver.
    return !(elapsed < startDelay || localBefore >= actionTime);
}

} // namespace

// B*x is computed once and shared by every case. With a=2, b=3 and x=0.5, y is 1.5, so Mul gives
// 3, Add gives 3.5 and Sub gives 0.5. Sqrt of a negative y yields 0, and an unknown function id
// returns A unchanged.
float MovieFuncValue(int32_t func, float a, float b, float x)
{
    const float y = b * x;
    switch (func) {
    case nMF_Sin:
        return a * std::sin(y);
    case nMF_Cos:
        return a * std::cos(y);
    case nMF_Tan:
        return a * std::tan(y);
    case nMF_Mul:
        return a * y;
    case nMF_Div:
        // Near zero the quotient stands for "very large".
        return (y > -0.00001f && y < 0.00001f) ? 1e38f : a / y;
    case nMF_Add:
        return a + y;
    case nMF_Sub:
        return a - y;
    case nMF_Sqrt:
        return y >= 0.0f ? a * std::sqrt(y) : 0.0f;
    default:
        return a;
    }
}

// ---------------------------------------------------------------- timed values

bool CGMovieTimedValueController::UpdateControllers(int32_t stamp, float dt)
{
    // A zero action time turns the controller off entirely, and so does a failed base update. Both
    // cases return false.
    if (!CGControlable::UpdateControllers(stamp, dt) || m_fActionTime == 0.0f)
        return false;
    const float before = m_fLocalTime;
    const float local = AdvanceTime(dt);
    // Outside the window the update still counts as done and returns true, but nothing is written
    // to the targets.
    if (!InWindow(m_fElapsed, m_fStartDelay, m_fActionTime, before))
        return true;
    CEditParamValue v;
    ComputeValue(v, local);
    WriteToTargets(v);
    return true;
}

void CGMovieTimedValueController::ApplyControllers()
{
    CGControlable::ApplyControllers();
    // Both clocks go back to zero so that the next run replays from the start delay.
    m_fElapsed = m_fLocalTime = 0.0f;
    // A fresh stamp: the value for time 0 goes out when there is no delay.
    UpdateControllers(GetUpdateStamp() - 2, 0.0f);
}

// ---------------------------------------------------------------- alpha-time

constinit const CEditParamDesc CGMovieAlphaTimeController::s_arrEditParams[] = {
    EditParamGroup(u"Alpha time Controller alpha*time"),
    EditParam<&CGMovieAlphaTimeController::m_fAlpha>(u"m_fAlpha", u"Alpha").Controllable(),
    QX_EDIT_GROUP_END(u"Alpha time Controller alpha*time"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieAlphaTimeController, &CGMovieParamController::s_EditParams);

// The value grows linearly with local time: alpha 0.5 at local time 2 gives 1.
void CGMovieAlphaTimeController::ComputeValue(CEditParamValue& out, float local) const
{
    out.SetFloat(m_fAlpha * local);
}

bool CGMovieAlphaTimeController::Serialize(CGRecord& r)
{
    return CGMovieParamController::Serialize(r) && AnyVersionWord(r, 1) && r.Float(m_fAlpha);
}

// ---------------------------------------------------------------- function

constinit const CEditParamDesc CGMovieFloatFuncController::s_arrEditParams[] = {
    EditParamGroup(u"Func Controller A*Fn(B*x)"),
    EditParamEnum<&CGMovieFloatFuncController::m_nFuncID>(u"m_nFuncID", u"Function type", &kFuncTable),
    EditParam<&CGMovieFloatFuncController::m_fA>(u"m_fA", u"A").Controllable(),
    EditParam<&CGMovieFloatFuncController::m_fB>(u"m_fB", u"B").Controllable(),
    EditParam<&CGMovieFloatFuncController::m_fX>(u"m_fX", u"x").Controllable(),
    QX_EDIT_GROUP_END(u"Func Controller A*Fn(B*x)"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieFloatFuncController, &CGMovieParamController::s_EditParams);

// The local time is ignored, so the output depends only on the four parameters. A, B and x can
// themselves be driven by other controllers.
void CGMovieFloatFuncController::ComputeValue(CEditParamValue& out, float) const
{
    out.SetFloat(MovieFuncValue(m_nFuncID, m_fA, m_fB, m_fX));
}

void CGMovieFloatFuncController::Clear()
{
    // A, B and x go back to 1, so Mul, for example, outputs 1 until the parameters are edited.
    m_nFuncID = 0;
    m_fA = m_fB = m_fX = 1.0f;
}

bool CGMovieFloatFuncController::Serialize(CGRecord& r)
{
    // Fields are stored as the function id, then A, B and x. Reading stops at the first failed
    // field and leaves the later ones untouched.
    return CGMovieParamController::Serialize(r) && AnyVersionWord(r, 1) && r.Int32(m_nFuncID) && r.Float(m_fA) &&
           r.Float(m_fB) && r.Float(m_fX);
}

// ---------------------------------------------------------------- composer

namespace {

// The vector's components as three float parameters that other controllers drive.
template <float CGVector3::*Axis>
bool GetAxis(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // self is cast without a check, so these accessors work only when registered in the composer's
    // own table.
    out.SetFloat(static_cast<const CGMovieVectorComposerController*>(self)->m_vValue.*Axis);
    return true;
}

template <float CGVector3::*Axis>
bool SetAxis(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Only the one component chosen by the template argument changes, taken from the value's float
    // member.
    static_cast<CGMovieVectorComposerController*>(self)->m_vValue.*Axis = in.m_fValue;
    return true;
}

} // namespace

// Each axis is exposed as its own controllable float, so three separate controllers can drive x, y
// and z.
constinit const CEditParamDesc CGMovieVectorComposerController::s_arrEditParams[] = {
    EditParamGroup(u"Vector Composer Controller"),
    EditParamCustom(u"m_vValue.x", nEPT_Float, u"v.x", &GetAxis<&CGVector3::x>, &SetAxis<&CGVector3::x>).Controllable(),
    EditParamCustom(u"m_vValue.y", nEPT_Float, u"v.y", &GetAxis<&CGVector3::y>, &SetAxis<&CGVector3::y>).Controllable(),
    EditParamCustom(u"m_vValue.z", nEPT_Float, u"v.z", &GetAxis<&CGVector3::z>, &SetAxis<&CGVector3::z>).Controllable(),
    QX_EDIT_GROUP_END(u"Vector Composer Controller"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieVectorComposerController, &CGMovieParamController::s_EditParams);

void CGMovieVectorComposerController::ComputeValue(CEditParamValue& out, float) const
{
    // The whole vector goes out as one value, however many of its axes were driven this step.
    out.SetVector3(m_vValue);
}

bool CGMovieVectorComposerController::Serialize(CGRecord& r)
{
    // The three components are stored as floats in the order x, y, z, after the version word.
    return CGMovieParamController::Serialize(r) && AnyVersionWord(r, 1) && r.Float(m_vValue.x) &&
           r.Float(m_vValue.y) && r.Float(m_vValue.z);
}

} // namespace QX20
