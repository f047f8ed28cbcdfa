#pragma once
// What the named truth values of the level's rules and of the effects' rules
// share: the kind, the flags and the name, the opening of their records, the
// text that shows them, and the drawn delay of the timered kinds. Each layer
// derives its own families (logic_variable.h, effect_logic_variable.h), with
// their own records, editor tables and log lines.

#include <cstdint>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/record.h"
#include "core/string.h"

namespace QX20 {

class CGLogicVariableBase : public CEditParams {
public:
    // The value cannot be changed through the setters.
    static constexpr int32_t kFlagConstant = 0x1;
    // The owner ticks the variable every tick.
    static constexpr int32_t kFlagWantTU = 0x20000000;

    int32_t GetKind() const { return m_nCLSID; }
    int32_t GetFlags() const { return m_nFlags; }
    void SetFlags(int32_t flags) { m_nFlags = flags; }
    bool IsConstant() const { return (m_nFlags & kFlagConstant) != 0; }
    bool WantsTimeUpdate() const { return (m_nFlags & kFlagWantTU) != 0; }
    const CGString& GetName() const { return m_strName; }
    void SetName(const char16_t* name) { m_strName.Assign(name); }

    virtual bool GetValue() const = 0;

    // Both directions of the record's opening: the kind (written, never read
    // here: the family's reader takes it), a version word, the name and the
    // flags. Each kind adds its own part after it.
    virtual bool Serialize(CGRecord& r);

protected:
    explicit CGLogicVariableBase(int32_t kind) : m_nCLSID(kind) {}

    // The flags and the name of another variable.
    void CopyCommon(const CGLogicVariableBase& other);
    // " [<word> <name> = TRUE|FALSE]".
    static void ComposeVariableText(CGString& out, const char16_t* word, const CGString& name, bool reading);

    const int32_t m_nCLSID;
    int32_t m_nFlags = 0;
    CGString m_strName;
};

// A timered kind over either layer's variable base: set true, it reads true
// only once a delay drawn between the bounds has passed (equality counts).
// The class that derives from it lists the delay members in its table.
template <class Base>
class CGLogicTimer : public Base {
public:
    bool GetValue() const override { return m_blValue && m_fCurDelay <= m_fElapsed; }

    // A new current delay from the program-wide generator; the time waited stays.
    void DrawDelay() { m_fCurDelay = m_fDelayMin + (m_fDelayMax - m_fDelayMin) * RandomFraction(); }

    bool GetRawValue() const { return m_blValue; }
    void SetDelay(float minSeconds, float maxSeconds)
    {
        m_fDelayMin = minSeconds;
        m_fDelayMax = maxSeconds;
    }
    float GetDelayMin() const { return m_fDelayMin; }
    float GetDelayMax() const { return m_fDelayMax; }
    float GetCurrentDelay() const { return m_fCurDelay; }
    float GetElapsed() const { return m_fElapsed; }

    // A property set through any table but the deriving class's own brings
    // WantTU back: a timer its owner stops ticking never comes due.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override
    {
        const CEditParamTable* table = this->GetEditParamTable();
        const bool timerEntry = table && CEditParamTable(nullptr, table->pEntries, table->nCount).Find(name);
        const bool ok = Base::SetParamValue(name, value);
        if (!timerEntry)
            this->m_nFlags |= Base::kFlagWantTU;
        return ok;
    }

protected:
    template <class... Args>
    explicit CGLogicTimer(Args... args) : Base(args...)
    {
        this->m_nFlags = Base::kFlagWantTU;
    }

    // Unless the variable is constant: the raw value, and setting true draws
    // a new delay and starts the wait again.
    void SetTimerValue(bool value)
    {
        if (this->IsConstant())
            return;
        m_blValue = value;
        if (value) {
            DrawDelay();
            m_fElapsed = 0.0f;
        }
    }
    // Counts dt while set.
    void CountElapsed(float dt)
    {
        if (m_blValue)
            m_fElapsed += dt;
    }
    void CopyTimer(const CGLogicTimer& other)
    {
        m_blValue = other.m_blValue;
        m_fDelayMin = other.m_fDelayMin;
        m_fDelayMax = other.m_fDelayMax;
        m_fCurDelay = other.m_fCurDelay;
        m_fElapsed = other.m_fElapsed;
    }

    // The editor's setter of a bound: a new bound draws a new delay at once.
    template <auto Bound>
    static bool SetBound(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        auto* timer = static_cast<CGLogicTimer*>(self);
        timer->*Bound = in.m_fValue;
        timer->DrawDelay();
        return true;
    }

    bool m_blValue = false;
    float m_fDelayMin = 1.0f;
    float m_fDelayMax = 1.0f;
    float m_fCurDelay = 1.0f;
    float m_fElapsed = 0.0f;
};

} // namespace QX20
