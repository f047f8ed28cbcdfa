#pragma once
// Movie controllers: each has a start delay and an action time on its
// chunk's timeline and a list of bindings to named parameters of layers (or
// of the chunk's camera); once per frame the chunk advances it and it writes
// its value into every target. The base keeps timing, identity, the record
// and the binding block; the kinds here are the float lerp, the vector lerp
// and the sound play controller.

#include <cstdint>

#include "core/controlable.h"
#include "core/math.h"
#include "core/string.h"

namespace QX20 {

class CGRecord;

// Kind numbers of the controller records.
enum EMovieControllerKind : int32_t {
    nMCK_FloatLerp = 0,
    nMCK_VectorLerp = 1,
    nMCK_Sound = 2,
    nMCK_Viewport = 3,
    nMCK_AlphaTime = 4,
    nMCK_FloatFunction = 5,
    nMCK_VectorComposer = 6,
    nMCK_VectorSpline = 7,
    nMCK_PSAnim = 8,
    nMCK_FloatSpline = 9,
};

// The sound layer's play word: what the sound controller sends.
enum EMovieSndPlay : int32_t {
    nMSP_None = 1,
    nMSP_Play = 2,
    nMSP_Stop = 4,
};

class CGMovieParamController : public CGControlable {
public:
    ~CGMovieParamController() override;

    const char16_t* GetControlName() const override { return m_strID.c_str(); }
    CEditParams* QueryInterface(int id) override;

    // Delay 0, action 1, clock 0, and every binding dropped.
    virtual void Clear();
    // The whole controller record, kind first; each kind appends its own
    // record after the binding block. Reading starts after the kind.
    virtual bool Serialize(CGRecord& r);
    virtual void SetID(const char16_t* id) { m_strID.Assign(id); }
    virtual float GetStartDelay() const { return m_fStartDelay; }
    virtual float GetActionTime() const { return m_fActionTime; }
    virtual void SetStartDelay(float delay) { m_fStartDelay = delay; }
    // Seek: the clock becomes t and the controller writes its value for t.
    virtual void SetTime(float t);
    // Clock += dt; answers the time since the start delay.
    float AdvanceTime(float dt);

    int32_t GetKind() const { return m_nClassID; }
    float GetElapsed() const { return m_fElapsed; }

    CGString m_strID;
    float m_fStartDelay = 0.0f;
    float m_fActionTime = 1.0f;

    QX_DECLARE_EDIT_PARAMS();

protected:
    CGMovieParamController(int32_t kind, const char16_t* defaultID);

    // The value into every binding's target, in binding order.
    void WriteToTargets(const CEditParamValue& value) const;
    // Where the action stands at the clock: -1 before the start, else 0..1;
    // the caller checks the action time first.
    float ActionFraction() const;

    int32_t m_nClassID;
    float m_fElapsed = 0.0f;
    float m_fLocalTime = 0.0f;
};

// Kind 0: a float from the start to the end value over the action time.
class CGMovieIntervalFloatParamController : public CGMovieParamController {
public:
    static constexpr int kClassID = 515;

    CGMovieIntervalFloatParamController() : CGMovieParamController(nMCK_FloatLerp, u"Float_ctrl_") {}

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_Float; }
    bool UpdateControllers(int32_t stamp, float dt) override;
    void ApplyControllers() override;
    bool Serialize(CGRecord& r) override;

    float GetValue() const { return m_fValue; }

    float m_fStartValue = 0.0f;
    float m_fEndValue = 0.0f;

    QX_DECLARE_EDIT_PARAMS();

private:
    float m_fValue = 0.0f;
};

// Kind 1: a three-component vector along a straight line.
class CGMovieLinePathController : public CGMovieParamController {
public:
    static constexpr int kClassID = 516;

    CGMovieLinePathController() : CGMovieParamController(nMCK_VectorLerp, u"Vector_ctrl_") {}

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_Vector3; }
    bool UpdateControllers(int32_t stamp, float dt) override;
    void ApplyControllers() override;
    bool Serialize(CGRecord& r) override;

    const CGVector3& GetValue() const { return m_vValue; }

    CGVector3 m_vStartPos;
    CGVector3 m_vEndPos;

    QX_DECLARE_EDIT_PARAMS();

private:
    CGVector3 m_vValue;
};

// Kind 2: Play strictly after the start delay, Stop at the end of the action.
class CGMovieSndController : public CGMovieParamController {
public:
    static constexpr int kClassID = 517;

    CGMovieSndController() : CGMovieParamController(nMCK_Sound, u"Sound_ctrl_") {}

    int GetClassID() const override { return kClassID; }
    bool AcceptsParamType(EEditParamType type) const override { return type == nEPT_Enum; }
    bool UpdateControllers(int32_t stamp, float dt) override;
    void ApplyControllers() override;
    // The base seek, then the chunk time as a float to every target (a sound
    // layer seeks its sound there).
    void SetTime(float t) override;
    bool Serialize(CGRecord& r) override;

    bool HasStarted() const { return m_blStarted; }
    bool HasStopped() const { return m_blStopped; }

private:
    // Through the value callback when the binding has one, else as an int.
    void Send(int32_t play) const;

    bool m_blStarted = false;
    bool m_blStopped = false;
};

// The kind's name, or null.
const char16_t* GetMovieControllerKindName(int kind);
// A new controller (count 1), or null for a kind that no factory makes.
CGMovieParamController* CreateMovieController(int kind);
// One controller record, kind first. Null, nothing leaked and the record
// failed, for an unknown kind or a record that cannot be read.
CGMovieParamController* ReadMovieController(CGRecord& r);

} // namespace QX20
