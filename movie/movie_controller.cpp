/*
 * Implements the movie controller base, three controller kinds (float lerp, vector lerp and sound
 * play), the kind-name table, the factory and the record reader. The base keeps the clock, start
 * delay and action time. A kind's UpdateControllers first passes CGControlable's stamp test, then
 * adds dt to the clock, turns the clock into a fraction with ActionFraction and writes the
 * interpolated value to the targets through WriteToTargets. ApplyControllers puts the targets back
 * at the start value, or sends Stop for sound. ReadMovieController reads a kind word, creates that
 * kind and lets its Serialize read the rest.
 */
#include "movie/movie_controller.h"

#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie_spline_controllers.h"

namespace QX20 {

namespace {

// Getter for the ClassID edit parameter: shows the kind's name, or an empty string for an unnamed
// kind, and reports success in every case.
bool GetKindName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    const char16_t* name = GetMovieControllerKindName(static_cast<const CGMovieParamController*>(self)->GetKind());
    out.SetString(name ? name : u"");
    return true;
}

} // namespace

// ---------------------------------------------------------------- base

constinit const CEditParamDesc CGMovieParamController::s_arrEditParams[] = {
    EditParamGroup(u"Common Controller properties"),
    EditParam<&CGMovieParamController::m_fStartDelay>(u"m_fStartDelay", u"Start Delay"),
    EditParam<&CGMovieParamController::m_fActionTime>(u"m_fActionTime", u"Action time"),
    EditParamCustom(u"m_nClassID", nEPT_String, u"ClassID", &GetKindName, nullptr),
    EditParam<&CGMovieParamController::m_strID>(u"m_strID", u"ObjectID"),
    QX_EDIT_GROUP_END(u"Common Controller properties"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieParamController, nullptr);

// The kind is stored as m_nClassID and written first in the record; defaultID is the initial ID.
CGMovieParamController::CGMovieParamController(int32_t kind, const char16_t* defaultID)
    : m_strID(defaultID), m_nClassID(kind)
{
}

CGMovieParamController::~CGMovieParamController() = default;

CEditParams* CGMovieParamController::QueryInterface(int id)
{
    // Returns this with a reference added for the edit-params and controllable ids, and null for
    // any other id; the caller owns the added reference.
    if (id != nEIID_EditParams && id != nEIID_Controllable)
        return nullptr;
    AddRef();
    return this;
}

void CGMovieParamController::Clear()
{
    // Kind-specific fields such as start and end values are left unchanged.
    m_fStartDelay = 0.0f;
    m_fActionTime = 1.0f;
    m_fElapsed = 0.0f;
    ClearBindings();
}

bool CGMovieParamController::Serialize(CGRecord& r)
{
    KindWordOnWrite(r, m_nClassID);
    // Reading starts at the version word, because ReadMovieController has already read the kind.
    // Each kind adds its own version word and fields after the bindings.
    return AnyVersionWord(r, 1) && r.String(m_strID) && r.Float(m_fStartDelay) && r.Float(m_fActionTime) &&
           SerializeBindings(r);
}

void CGMovieParamController::SetTime(float t)
{
    m_fElapsed = t;
    // The update below runs with dt 0, so it writes the value for t itself. Example: delay 1,
    // action 2 and t 2 give fraction 0.5.
    m_fLocalTime = 0.0f;
    // One stamp below the stored one, so the stamp test lets the update through.
    UpdateControllers(GetUpdateStamp() - 1, 0.0f);
}

float CGMovieParamController::AdvanceTime(float dt)
{
    // Example: elapsed 0.5, delay 1 and dt 0.25 give elapsed 0.75 and a return value of -0.25; the
    // result stays negative until the delay has passed.
    m_fElapsed += dt;
    m_fLocalTime = m_fElapsed - m_fStartDelay;
    return m_fLocalTime;
}

void CGMovieParamController::WriteToTargets(const CEditParamValue& value) const
{
    // Null binding records are skipped; targets are written in index order.
    for (int i = 0; i < GetBindingCount(); ++i)
        if (const CGControlBinding* b = GetBindingRecord(i))
            b->WriteValue(value);  // a target's refusal is not reported
}

float CGMovieParamController::ActionFraction() const
{
    // Example: delay 0.5 and action 2 give 0.5 at elapsed 1.5, 1 at elapsed 3 (capped), and -1 at
    // elapsed 0.4. A zero action time must not reach the division.
    if (m_fElapsed < m_fStartDelay)
        return -1.0f;
    const float t = (m_fElapsed - m_fStartDelay) / m_fActionTime;
    return t > 1.0f ? 1.0f : t;
}

// ---------------------------------------------------------------- float lerp

constinit const CEditParamDesc CGMovieIntervalFloatParamController::s_arrEditParams[] = {
    EditParamGroup(u"Interval dt_float Controller"),
    EditParam<&CGMovieIntervalFloatParamController::m_fStartValue>(u"m_fStartValue", u"Start Value"),
    EditParam<&CGMovieIntervalFloatParamController::m_fEndValue>(u"m_fEndValue", u"End Value"),
    QX_EDIT_GROUP_END(u"Interval dt_float Controller"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieIntervalFloatParamController, &CGMovieParamController::s_EditParams);

bool CGMovieIntervalFloatParamController::UpdateControllers(int32_t stamp, float dt)
{
    // The stamp test decides whether this frame runs at all.
    if (!CGControlable::UpdateControllers(stamp, dt))
        return false;
    // With a zero action time the value is left alone but true is still returned.
    if (m_fActionTime == 0.0f)
        return true;
    m_fElapsed += dt;
    const float t = ActionFraction();
    // Before the delay the clock still advances but nothing is written.
    if (t < 0.0f)
        return true;
    // Example: start 10, end 30 and fraction 0.25 give 15.
    m_fValue = (m_fEndValue - m_fStartValue) * t + m_fStartValue;
    CEditParamValue v;
    v.SetFloat(m_fValue);
    WriteToTargets(v);
    return true;
}

void CGMovieIntervalFloatParamController::ApplyControllers()
{
    CGControlable::ApplyControllers();
    CEditParamValue v;
    // Targets return to the state they had before the action.
    v.SetFloat(m_fStartValue);
    WriteToTargets(v);
}

bool CGMovieIntervalFloatParamController::Serialize(CGRecord& r)
{
    return CGMovieParamController::Serialize(r) && AnyVersionWord(r, 1) && r.Float(m_fStartValue) &&
           r.Float(m_fEndValue);
}

// ---------------------------------------------------------------- vector lerp

constinit const CEditParamDesc CGMovieLinePathController::s_arrEditParams[] = {
    EditParamGroup(u"Line Path Controller"),
    EditParam<&CGMovieLinePathController::m_vStartPos>(u"m_vStartPos", u"Start Position"),
    EditParam<&CGMovieLinePathController::m_vEndPos>(u"m_vEndPos", u"End Position"),
    QX_EDIT_GROUP_END(u"Line Path Controller"),
};
QX_DEFINE_EDIT_PARAMS(CGMovieLinePathController, &CGMovieParamController::s_EditParams);

bool CGMovieLinePathController::UpdateControllers(int32_t stamp, float dt)
{
    // Follows the float update, except that a zero action time returns false here.
    if (!CGControlable::UpdateControllers(stamp, dt))
        return false;
    if (m_fActionTime == 0.0f)
        return false;
    m_fElapsed += dt;
    const float t = ActionFraction();
    if (t < 0.0f)
        return true;
    // Example: start (0,0,0), end (100,50,0) and t 0.5 give (50,25,0).
    m_vValue = m_vStartPos + (m_vEndPos - m_vStartPos) * t;
    CEditParamValue v;
    v.SetVector3(m_vValue);
    WriteToTargets(v);
    return true;
}

void CGMovieLinePathController::ApplyControllers()
{
    CGControlable::ApplyControllers();
    CEditParamValue v;
    v.SetVector3(m_vStartPos);
    WriteToTargets(v);
}

bool CGMovieLinePathController::Serialize(CGRecord& r)
{
    return CGMovieParamController::Serialize(r) && AnyVersionWord(r, 1) && Vector3As12ByteBlock(r, m_vStartPos) &&
           Vector3As12ByteBlock(r, m_vEndPos);
}

// ---------------------------------------------------------------- sound

bool CGMovieSndController::UpdateControllers(int32_t stamp, float dt)
{
    // Play is sent once, on the first update with the clock strictly past the delay. Stop is sent
    // once, when the clock reaches delay plus action. Example: delay 1 and action 2 give Play at
    // the first clock above 1 and Stop at the first clock of 3 or more. A large dt can send both
    // in one update.
    if (!CGControlable::UpdateControllers(stamp, dt) || m_fActionTime == 0.0f)
        return false;
    m_fElapsed += dt;
    if (m_fElapsed > m_fStartDelay && !m_blStarted) {
        m_blStarted = true;
        Send(nMSP_Play);
    }
    if (m_fElapsed >= m_fStartDelay + m_fActionTime && !m_blStopped) {
        m_blStopped = true;
        Send(nMSP_Stop);
    }
    return true;
}

void CGMovieSndController::ApplyControllers()
{
    CGControlable::ApplyControllers();
    // Clearing the flags lets the next run send Play and Stop again; Stop silences the targets
    // now.
    m_blStarted = m_blStopped = false;
    Send(nMSP_Stop);
}

void CGMovieSndController::SetTime(float t)
{
    // The base seek's zero-dt update can already send Play or Stop for the new clock. The position
    // is then written with SetParamValue, bypassing any binding callback.
    CGMovieParamController::SetTime(t);
    // The chunk time itself, not the time since the start: the layer seeks its sound there.
    CEditParamValue position;
    position.SetFloat(t);
    for (int i = 0; i < GetBindingCount(); ++i) {
        const CGControlBinding* b = GetBindingRecord(i);
        if (b && b->PeekTarget())
            b->PeekTarget()->SetParamValue(b->m_strParamName.c_str(), position);
    }
}

void CGMovieSndController::Send(int32_t play) const
{
    CEditParamValue v;
    v.SetInt(play);
    for (int i = 0; i < GetBindingCount(); ++i) {
        const CGControlBinding* b = GetBindingRecord(i);
        CGControlable* target = b ? b->PeekTarget() : nullptr;
        if (!target)
            continue;
        // The reference keeps the target alive while the callback or SetParamValue runs. The
        // callback receives the target's GetThis and a pointer to the play word.
        const CRefPtr<CGControlable> hold = CRefPtr<CGControlable>::Share(target);
        if (b->m_pfnCallback)
            b->m_pfnCallback(target->GetThis(), &play);
        else
            target->SetParamValue(b->m_strParamName.c_str(), v);
    }
}

bool CGMovieSndController::Serialize(CGRecord& r)
{
    return CGMovieParamController::Serialize(r) && AnyVersionWord(r, 1);
}

// ---------------------------------------------------------------- factory

const char16_t* GetMovieControllerKindName(int kind)
{
    // Names for kinds 0 to 9; any other kind gives null.
    switch (kind) {
    case nMCK_FloatLerp:
        return u"dt_float Lerp(a, b) controller";
    case nMCK_VectorLerp:
        return u"VECTOR Lerp(v1, v2) controller";
    case nMCK_Sound:
        return u"SOUND play controller";
    case nMCK_Viewport:
        return u"VIEWPORT controller";
    case nMCK_AlphaTime:
        return u"dt_float AlphaTime controller";
    case nMCK_FloatFunction:
        return u"dt_float function controller";
    case nMCK_VectorComposer:
        return u"VECTOR composer controller";
    case nMCK_VectorSpline:
        return u"VECTOR spline controller";
    case nMCK_PSAnim:
        return u"PS Anim controller";
    case nMCK_FloatSpline:
        return u"dt_float spline controller";
    default:
        return nullptr;
    }
}

CGMovieParamController* CreateMovieController(int kind)
{
    // Because of nothrow allocation, a failed allocation gives null just as an unknown kind does.
    switch (kind) {
    case nMCK_FloatLerp:
        return new (std::nothrow) CGMovieIntervalFloatParamController;
    case nMCK_VectorLerp:
        return new (std::nothrow) CGMovieLinePathController;
    case nMCK_Sound:
        return new (std::nothrow) CGMovieSndController;
    case nMCK_Viewport:
        return new (std::nothrow) CGMovieViewportController;
    case nMCK_AlphaTime:
        return new (std::nothrow) CGMovieAlphaTimeController;
    case nMCK_FloatFunction:
        return new (std::nothrow) CGMovieFloatFuncController;
    case nMCK_VectorComposer:
        return new (std::nothrow) CGMovieVectorComposerController;
    case nMCK_VectorSpline:
        return new (std::nothrow) CGMovieVectorSplineController;
    case nMCK_PSAnim:
        return new (std::nothrow) CGMoviePSAnimController;
    case nMCK_FloatSpline:
        return new (std::nothrow) CGMovieFloatSplineController;
    default:
        return nullptr;
    }
}

CGMovieParamController* ReadMovieController(CGRecord& r)
{
    int32_t kind = 11;
    // Works only in reading mode; a successful read replaces the initial kind value.
    if (!r.IsReading() || !r.Int32(kind))
        return nullptr;
    CGMovieParamController* controller = CreateMovieController(kind);
    if (!controller) {
        r.Fail();
        return nullptr;
    }
    if (!controller->Serialize(r) || !r.Ok()) {
        // Clear drops any bindings made so far, Release drops the creating reference, and the
        // record is marked failed.
        controller->Clear();
        controller->Release();
        r.Fail();
        return nullptr;
    }
    return controller;
}

} // namespace QX20
