#pragma once
// The movie controllers that follow keys: the camera's viewport keys and the
// vector and float spline keys (each key lasting its own time, Bezier
// segments sharing their end keys), and the command keys that send
// "cmdCtrlInput" commands to layers at points in time.

#include <cstdint>

#include "core/math.h"
#include "core/typed_array.h"
#include "movie/movie_controller.h"

namespace QX20 {

class CGMovieViewport;

// "Linear" ... "Bezier quartic": the movie's four spline types (the engine's
// curve table also lists the B-spline, which the movie does not offer).
extern const CEditEnumTable kMovieSplineTypeTable;

// One key of a spline: its duration to the next key and its start on the
// curve's clock (the sum of the durations before it).
class CGMovieSplineKey : public CEditParams {
public:
    // The one operation that the keys add: lets go of what the key holds.
    virtual void ClearKey() {}

    float m_fStartTime = 0.0f;
    float m_fKeyTime = 1.0f;

    QX_DECLARE_EDIT_PARAMS();
};

// The key list, the segment that holds the current time and the shared update.
class CGMovieSplineController : public CGMovieParamController {
public:
    ~CGMovieSplineController() override;

    // Type and segment back to 0; every key cleared and released.
    void Clear() override;

    int GetSplinePointsPerSegment() const;
    // Key count - points per segment (the key count itself for a type above 4).
    int GetLastSplineSegmentStart() const;
    void RecomputeSplineKeyTimes();
    bool SelectSplineSegment();
    bool NextSplineSegment();
    bool PrevSplineSegment();

    void OnParamsChanged() override { RecomputeSplineKeyTimes(); }
    // The action time is derived from the keys and cannot be set.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;
    bool IsControllableParam(const char16_t*) const override { return false; }
    // Elapsed and local time 0, segment 0, key times recomputed, key 0's value delivered.
    void ApplyControllers() override;
    bool UpdateControllers(int32_t stamp, float dt) override;
    // The base record, then the keys (SerializeKeys).
    bool Serialize(CGRecord& r) override;

    int GetKeyCount() const { return static_cast<int>(m_arrPoints.GetCount()); }
    // Without a new reference.
    CGMovieSplineKey* PeekKey(int i) const { return i < 0 ? nullptr : m_arrPoints.ObjectAt(static_cast<uint32_t>(i)); }
    // Appends with a reference of the list's, then recomputes; the new index or -1.
    int AppendKey(CGMovieSplineKey* key);
    int GetSegmentIndex() const { return m_nSegment; }
    float GetSegmentStart() const { return m_fSegmentStart; }
    float GetSegmentDuration() const { return m_fSegmentDuration; }

    int32_t m_nSplineType = 0;

    // The array's element operations, on the kind's keys.
    virtual CGMovieSplineKey* NewKey() const = 0;
    // Copies the other key's time and value when it is of the kind's key class.
    virtual bool CopyKeyFrom(int index, const CEditParams* other) = 0;
    // A key for AddArrayElement (the vector and float kinds start from the target's value).
    virtual CGMovieSplineKey* NewAppendedKey() const { return NewKey(); }
    bool InsertKey(int index);
    bool RemoveKey(int index);
    bool ClearKeys();
    bool SwapKeys(int i, int j);

protected:
    // The action time is the keys' sum: 0 without keys.
    CGMovieSplineController(int32_t kind, const char16_t* defaultID) : CGMovieParamController(kind, defaultID)
    {
        m_fActionTime = 0.0f;
    }

    // The header of every kind's record after the base: version, type, key count.
    // Each key's own fields through SerializeKey.
    bool SerializeKeys(CGRecord& r);
    virtual bool SerializeKey(CGRecord& r, CGMovieSplineKey& key) = 0;
    // CopyKeyFrom of a kind whose keys K hold one value, member V: the other
    // key's time and value when it is a K, then the key times recomputed.
    template <class K, auto V>
    bool CopyValueKeyFrom(int index, const CEditParams* other)
    {
        auto* key = static_cast<K*>(PeekKey(index));
        if (!key || !other || other->GetClassID() != K::kClassID)
            return false;
        key->m_fKeyTime = static_cast<const K*>(other)->m_fKeyTime;
        key->*V = static_cast<const K*>(other)->*V;
        RecomputeSplineKeyTimes();
        return true;
    }
    // The curve's clock: the local time (vector and float) or the elapsed time (camera).
    virtual bool CurveOnElapsedTime() const { return false; }
    // The value at t of the segment starting at key `first`, and its delivery.
    virtual void Evaluate(int first, float t) = 0;
    // Key 0's value (zero without keys) as the current value.
    virtual void TakeFirstKey() = 0;
    virtual void Deliver() = 0;

    CGRefArray<CGMovieSplineKey> m_arrPoints{8};
    int32_t m_nSegment = 0;
    float m_fSegmentDuration = 0.0f;
    float m_fSegmentStart = 0.0f;
};

// ---------------------------------------------------------------- camera

class CGMVPSplineKey : public CGMovieSplineKey {
public:
    static constexpr int kClassID = 518;

    CGMVPSplineKey();
    ~CGMVPSplineKey() override;
    int GetClassID() const override { return kClassID; }
    const char16_t* GetDisplayText() const override;
    CGMVPSplineKey* Clone() const override;
    void ClearKey() override;

    // Without a new reference; null after ClearKey.
    CGMovieViewport* PeekViewport() const { return m_pVP; }

    QX_DECLARE_EDIT_PARAMS();

private:
    friend class CGMovieViewportController;
    CGMovieViewport* m_pVP = nullptr;  // counted
    mutable CGString m_strDisplay;
};

class CGMovieViewportController : public CGMovieSplineController {
public:
    static constexpr int kClassID = 519;

    CGMovieViewportController();
    ~CGMovieViewportController() override;

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_ObjectLink; }
    void Clear() override;

    CGMVPSplineKey* NewKey() const override;
    bool CopyKeyFrom(int index, const CEditParams* other) override;
    // Null after Clear.
    CGMovieViewport* PeekOutput() const { return m_pOutput; }

    QX_DECLARE_EDIT_PARAMS();

protected:
    bool SerializeKey(CGRecord& r, CGMovieSplineKey& key) override;
    bool CurveOnElapsedTime() const override { return true; }
    void Evaluate(int first, float t) override;
    void TakeFirstKey() override;
    void Deliver() override;

private:
    CGMovieViewport* m_pOutput = nullptr;  // counted
};

// ---------------------------------------------------------------- vector and float

class CGMVSplineKey : public CGMovieSplineKey {
public:
    static constexpr int kClassID = 532;
    int GetClassID() const override { return kClassID; }
    const char16_t* GetDisplayText() const override;
    CGMVSplineKey* Clone() const override;

    CGVector3 m_vPos;

    QX_DECLARE_EDIT_PARAMS();

private:
    mutable CGString m_strDisplay;
};

class CGMFSplineKey : public CGMovieSplineKey {
public:
    static constexpr int kClassID = 536;
    int GetClassID() const override { return kClassID; }
    const char16_t* GetDisplayText() const override;
    CGMFSplineKey* Clone() const override;

    float m_fValue = 0.0f;

    QX_DECLARE_EDIT_PARAMS();

private:
    mutable CGString m_strDisplay;
};

class CGMovieVectorSplineController : public CGMovieSplineController {
public:
    static constexpr int kClassID = 533;

    CGMovieVectorSplineController() : CGMovieSplineController(nMCK_VectorSpline, u"VectorSpline_ctrl_") {}

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_Vector3; }

    CGMVSplineKey* NewKey() const override;
    CGMVSplineKey* NewAppendedKey() const override;
    bool CopyKeyFrom(int index, const CEditParams* other) override;
    const CGVector3& GetValue() const { return m_vValue; }

    QX_DECLARE_EDIT_PARAMS();

protected:
    bool SerializeKey(CGRecord& r, CGMovieSplineKey& key) override;
    void Evaluate(int first, float t) override;
    void TakeFirstKey() override;
    void Deliver() override;

private:
    CGVector3 m_vValue;
};

class CGMovieFloatSplineController : public CGMovieSplineController {
public:
    static constexpr int kClassID = 537;

    CGMovieFloatSplineController() : CGMovieSplineController(nMCK_FloatSpline, u"FloatSpline_ctrl_") {}

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_Float; }

    CGMFSplineKey* NewKey() const override;
    CGMFSplineKey* NewAppendedKey() const override;
    bool CopyKeyFrom(int index, const CEditParams* other) override;
    float GetValue() const { return m_fValue; }

    QX_DECLARE_EDIT_PARAMS();

protected:
    bool SerializeKey(CGRecord& r, CGMovieSplineKey& key) override;
    void Evaluate(int first, float t) override;
    void TakeFirstKey() override;
    void Deliver() override;

private:
    float m_fValue = 0.0f;
};

// ---------------------------------------------------------------- command keys

class CGMPSAnimKey : public CEditParams {
public:
    static constexpr int kClassID = 534;
    int GetClassID() const override { return kClassID; }
    const char16_t* GetDisplayText() const override;

    float m_fKeyTime = 1.0f;
    int32_t m_nCmd = 1;
    bool m_blFired = false;

    QX_DECLARE_EDIT_PARAMS();

private:
    mutable CGString m_strDisplay;
};

class CGMoviePSAnimController : public CGMovieParamController {
public:
    static constexpr int kClassID = 535;

    // The action time is the latest key's: 0 without keys.
    CGMoviePSAnimController() : CGMovieParamController(nMCK_PSAnim, u"PSAnim_ctrl_") { m_fActionTime = 0.0f; }
    ~CGMoviePSAnimController() override;

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_Enum; }
    bool IsControllableParam(const char16_t*) const override { return false; }
    bool UpdateControllers(int32_t stamp, float dt) override;
    // The keys stay; they go with the controller.
    void Clear() override {}
    bool Serialize(CGRecord& r) override;
    // The time as a float to every target (a clip seeks there), the keys at
    // or after the time left re-armed, then the base seek.
    void SetTime(float t) override;
    void OnParamsChanged() override { RecomputeCommandKeyActionTime(); }

    void RecomputeCommandKeyActionTime();
    int GetKeyCount() const { return static_cast<int>(m_arrPoints.GetCount()); }
    CGMPSAnimKey* PeekKey(int i) const { return i < 0 ? nullptr : m_arrPoints.ObjectAt(static_cast<uint32_t>(i)); }
    // Appends with a reference of the list's, then recomputes; the new index or -1.
    int AppendKey(CGMPSAnimKey* key);

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct PSAnimKeyAccess;
    CGRefArray<CGMPSAnimKey> m_arrPoints{8};
};

// ---------------------------------------------------------------- computed values

// The kinds that compute a value each step: the clock moves, and inside the
// window (from the start delay on, until the step after the one that carried
// the local time across the action time) the value goes to the targets.
// Nothing without an action time; Apply restarts the clock and, without a
// delay, delivers the value for time 0 at once.
class CGMovieTimedValueController : public CGMovieParamController {
public:
    bool UpdateControllers(int32_t stamp, float dt) override;
    void ApplyControllers() override;

protected:
    using CGMovieParamController::CGMovieParamController;

    // The value at the local time (the time since the start delay).
    virtual void ComputeValue(CEditParamValue& out, float local) const = 0;
};

// Rate x local time.
class CGMovieAlphaTimeController : public CGMovieTimedValueController {
public:
    static constexpr int kClassID = 529;

    CGMovieAlphaTimeController() : CGMovieTimedValueController(nMCK_AlphaTime, u"FloatAlphaTime_ctrl_") {}

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_Float; }
    void Clear() override { m_fAlpha = 1.0f; }
    bool Serialize(CGRecord& r) override;

    float m_fAlpha = 1.0f;

    QX_DECLARE_EDIT_PARAMS();

protected:
    void ComputeValue(CEditParamValue& out, float local) const override;
};

// The function numbers of the function controller.
enum EMovieFunc : int32_t {
    nMF_Sin = 0,
    nMF_Cos = 1,
    nMF_Tan = 2,
    nMF_Mul = 3,
    nMF_Div = 4,
    nMF_Add = 5,
    nMF_Sub = 6,
    nMF_Sqrt = 7,
};

// A x function (B x x); any other function number gives A.
float MovieFuncValue(int32_t func, float a, float b, float x);

class CGMovieFloatFuncController : public CGMovieTimedValueController {
public:
    static constexpr int kClassID = 530;

    CGMovieFloatFuncController() : CGMovieTimedValueController(nMCK_FloatFunction, u"FloatFunc_ctrl_") {}

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_Float; }
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    int32_t m_nFuncID = 0;
    float m_fA = 1.0f;
    float m_fB = 1.0f;
    float m_fX = 1.0f;

    QX_DECLARE_EDIT_PARAMS();

protected:
    void ComputeValue(CEditParamValue& out, float local) const override;
};

class CGMovieVectorComposerController : public CGMovieTimedValueController {
public:
    static constexpr int kClassID = 531;

    CGMovieVectorComposerController() : CGMovieTimedValueController(nMCK_VectorComposer, u"VectorComposer_ctrl_") {}

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_Vector3; }
    void Clear() override { m_vValue = CGVector3{}; }
    bool Serialize(CGRecord& r) override;

    CGVector3 m_vValue;

    QX_DECLARE_EDIT_PARAMS();

protected:
    void ComputeValue(CEditParamValue& out, float local) const override;
};

} // namespace QX20
