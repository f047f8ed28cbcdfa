/*
 * Fires command keys at set times through a controller. Each key holds a time and a command, and a
 * key's command goes once, as an int value, to every bound target parameter when the elapsed time
 * reaches the start delay plus the key time. The action time is the latest key time, and the
 * editor's array callbacks keep it up to date. A seek sends the time as a float to the targets and
 * marks the keys not yet reached as unfired. The record follows the base controller with a version
 * word, a count and time/command pairs.
 */
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie_media_layers.h"
#include "movie/movie_spline_controllers.h"

namespace QX20 {

// ---------------------------------------------------------------- keys

constinit const CEditParamDesc CGMPSAnimKey::s_arrEditParams[] = {
    EditParam<&CGMPSAnimKey::m_fKeyTime>(u"m_fKeyTime", u"Key time"),
    EditParamEnum<&CGMPSAnimKey::m_nCmd>(u"m_nCmd", u"Command", &kMovieLayerCmdTable),
};
QX_DEFINE_EDIT_PARAMS(CGMPSAnimKey, nullptr);

const char16_t* CGMPSAnimKey::GetDisplayText() const
{
    // The text is rebuilt in the key's own buffer on each call, so the returned pointer shows the
    // latest text.
    m_strDisplay.Clear();
    m_strDisplay.AppendFloat(m_fKeyTime, 5);
    m_strDisplay.Append(u" sec ");
    // Every table entry whose value equals the command adds its name. For example, a key at 1.5 s
    // shows "1.5 sec " followed by that name.
    for (int i = 0; i < kMovieLayerCmdTable.nCount; ++i)
        if (kMovieLayerCmdTable.pValues[i] == m_nCmd)
            m_strDisplay.Append(kMovieLayerCmdTable.ppNames[i]);
    return m_strDisplay.c_str();
}

// ---------------------------------------------------------------- controller

struct PSAnimKeyAccess {
    static CGMoviePSAnimController* C(CEditParams* self) { return static_cast<CGMoviePSAnimController*>(self); }
    static const CGMoviePSAnimController* C(const CEditParams* self)
    {
        return static_cast<const CGMoviePSAnimController*>(self);
    }
    static bool Set(CEditParams* self, int i, const CEditParamValue& in)
    {
        CGMPSAnimKey* key = C(self)->PeekKey(i);
        const CEditParams* other = in.PeekObject();
        // A null object, or an object of any other class, is refused.
        if (!key || !other || other->GetClassID() != CGMPSAnimKey::kClassID)
            return false;
        // Only the time: the command stays.
        key->m_fKeyTime = static_cast<const CGMPSAnimKey*>(other)->m_fKeyTime;
        // A changed key time can change the largest one, so the action time is worked out again.
        C(self)->RecomputeCommandKeyActionTime();
        return true;
    }
    static int Add(CEditParams* self, const CEditParamValue*)
    {
        // The given value is ignored and a default key is appended. A failed allocation reaches
        // AppendKey as null and gives -1.
        const CRefPtr<CGMPSAnimKey> key = CRefPtr<CGMPSAnimKey>::Adopt(new (std::nothrow) CGMPSAnimKey);
        return C(self)->AppendKey(key.Get());
    }
    static bool Remove(CEditParams* self, int i)
    {
        // A negative index gives false without touching the keys.
        if (i < 0 || !C(self)->m_arrPoints.RemoveObjectAt(static_cast<uint32_t>(i)))
            return false;
        C(self)->RecomputeCommandKeyActionTime();
        return true;
    }
    static bool Clear(CEditParams* self)
    {
        // With no keys the action time falls back to 0.
        C(self)->m_arrPoints.ReleaseObjects();
        C(self)->RecomputeCommandKeyActionTime();
        return true;
    }
    static bool Swap(CEditParams* self, int i, int j)
    {
        return i >= 0 && j >= 0 && C(self)->m_arrPoints.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    }
};

namespace {

// The elements are key objects, reached through PeekKey and GetKeyCount.
constexpr CEditArrayAccess kCommandKeyAccess = {
    nEPT_Object,
    [](const CEditParams* self) { return PSAnimKeyAccess::C(self)->GetKeyCount(); },
    [](const CEditParams* self, int i, CEditParamValue& out) {
        out.SetObject(PSAnimKeyAccess::C(self)->PeekKey(i));
        return true;
    },
    &PSAnimKeyAccess::Set,
    &PSAnimKeyAccess::Add,
    nullptr,  // keys are not inserted at an index
    &PSAnimKeyAccess::Remove,
    &PSAnimKeyAccess::Clear,
    &PSAnimKeyAccess::Swap,
    nullptr,
    nullptr,
};

} // namespace

constinit const CEditParamDesc CGMoviePSAnimController::s_arrEditParams[] = {
    EditParamGroup(u"PSAnim Controller"),
    EditParamArray(u"m_arrPoints", u"Key-points", &kCommandKeyAccess),
    EditParamGroupEnd(u"__PSAnim Spline Controller", u"PSAnim Spline Controller"),
};
QX_DEFINE_EDIT_PARAMS(CGMoviePSAnimController, &CGMovieParamController::s_EditParams);

CGMoviePSAnimController::~CGMoviePSAnimController() = default;

void CGMoviePSAnimController::RecomputeCommandKeyActionTime()
{
    // Starting from 0 means negative key times leave the action time at 0. For example, keys at
    // 0.5, 2 and 1 give 2.
    m_fActionTime = 0.0f;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i)
        if (const CGMPSAnimKey* key = m_arrPoints.ObjectAt(i); key && key->m_fKeyTime > m_fActionTime)
            m_fActionTime = key->m_fKeyTime;
}

int CGMoviePSAnimController::AppendKey(CGMPSAnimKey* key)
{
    if (!key || !m_arrPoints.AddObject(key))
        return -1;
    RecomputeCommandKeyActionTime();
    // The new key is last, so its index is the count minus one.
    return GetKeyCount() - 1;
}

bool CGMoviePSAnimController::UpdateControllers(int32_t stamp, float dt)
{
    // If the base update fails, the key pass does not run.
    if (!CGControlable::UpdateControllers(stamp, dt))
        return false;
    // With no key later than 0, nothing fires, not even a key at time 0.
    if (m_fActionTime == 0.0f)
        return true;
    // The local time before this step decides whether the step starts already past the action
    // time.
    const float before = m_fLocalTime;
    AdvanceTime(dt);
    // The step that crosses the action time is still processed, so the last keys fire.
    if (m_fElapsed < m_fStartDelay || before >= m_fActionTime)
        return true;
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i) {
        CGMPSAnimKey* key = m_arrPoints.ObjectAt(i);
        if (!key)
            continue;
        // Keys not yet reached are marked unfired again, so after the elapsed time moves back they
        // fire once more. For example, with start delay 1, a key at 0.5 fires once the elapsed
        // time reaches 1.5.
        if (m_fElapsed < m_fStartDelay + key->m_fKeyTime) {
            key->m_blFired = false;
            continue;
        }
        if (key->m_blFired)
            continue;
        key->m_blFired = true;
        // The same int command goes to each bound parameter.
        CEditParamValue v;
        v.SetInt(key->m_nCmd);
        for (int b = 0; b < GetBindingCount(); ++b) {
            const CGControlBinding* binding = GetBindingRecord(b);
            if (binding && binding->PeekTarget()) {
                // The shared reference keeps the target alive while SetParamValue runs.
                const CRefPtr<CGControlable> target = CRefPtr<CGControlable>::Share(binding->PeekTarget());
                target->SetParamValue(binding->m_strParamName.c_str(), v);
            }
        }
    }
    return true;
}

void CGMoviePSAnimController::SetTime(float t)
{
    CEditParamValue seek;
    // Every bound parameter first gets the seek time as a float.
    seek.SetFloat(t);
    for (int b = 0; b < GetBindingCount(); ++b) {
        const CGControlBinding* binding = GetBindingRecord(b);
        if (binding && binding->PeekTarget()) {
            const CRefPtr<CGControlable> target = CRefPtr<CGControlable>::Share(binding->PeekTarget());
            target->SetParamValue(binding->m_strParamName.c_str(), seek);
        }
    }
    // The check uses the elapsed time from before the base SetTime below updates it.
    for (uint32_t i = 0; i < m_arrPoints.GetCount(); ++i)
        if (CGMPSAnimKey* key = m_arrPoints.ObjectAt(i); key && m_fStartDelay + key->m_fKeyTime >= m_fElapsed)
            key->m_blFired = false;
    CGMovieParamController::SetTime(t);
}

bool CGMoviePSAnimController::Serialize(CGRecord& r)
{
    // The base controller record comes first, then a version word.
    if (!CGMovieParamController::Serialize(r) || !AnyVersionWord(r, 1))
        return false;
    int32_t count = GetKeyCount();
    // A key is a time and a command.
    if (!r.Count(count, 2 * sizeof(int32_t)))
        return false;
    if (r.IsWriting()) {
        for (int i = 0; i < count; ++i) {
            CGMPSAnimKey* key = PeekKey(i);
            // A missing key fails the whole record.
            if (!key || !r.Float(key->m_fKeyTime) || !r.Int32(key->m_nCmd))
                return r.Fail();
        }
        return r.Ok();
    }
    // Read keys go after any keys the controller already holds.
    for (int i = 0; i < count; ++i) {
        const CRefPtr<CGMPSAnimKey> key = CRefPtr<CGMPSAnimKey>::Adopt(new (std::nothrow) CGMPSAnimKey);
        if (!key || !r.Float(key->m_fKeyTime) || !r.Int32(key->m_nCmd) || !m_arrPoints.AddObject(key.Get()))
            return r.Fail();
    }
    // The action time follows the keys just read.
    RecomputeCommandKeyActionTime();
    return r.Ok();
}

} // namespace QX20
