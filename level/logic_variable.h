#pragma once
// The named truth values of a level's rules: a plain boolean, a boolean that
// reads true only once a drawn delay has passed since it was set, and a
// counter that reads true while its value lies in one of its intervals. The
// level and every frame keep counted lists of them; letters bind to them by
// name, events and puzzles set them.

#include <cstdint>

#include "core/edit_params.h"
#include "core/record.h"
#include "core/string.h"
#include "effects/logic_variable_base.h"
#include "level/ref_list.h"

namespace QX20 {

enum EGLogicVariableKind : int32_t {
    EGLVK_Plain = 0,
    EGLVK_Timered = 1,
    EGLVK_Counter = 2,
};

// Constant: the value cannot be changed through SetValue, Not, Or, And or
// Xor. WantTU: the owner ticks the variable (OnTimeUpdate) every level tick.
class CGBasicLogicVariable : public CGLogicVariableBase {
public:
    virtual void SetValue(bool value) = 0;
    // Sets the negation of the current reading; answers the new reading.
    virtual bool Not();
    // Each combines the current reading with v (unless Constant) and answers the new reading.
    virtual bool Or(bool v) = 0;
    virtual bool And(bool v) = 0;
    virtual bool Xor(bool v) = 0;
    // One step of the owner's tick: the level's stamp and the elapsed seconds.
    virtual void OnTimeUpdate(int32_t stamp, float dt) { (void)stamp; (void)dt; }
    // Writes " [<word> <name> = TRUE|FALSE]" into the given log file.
    virtual void GetText(const char16_t* logFile) const;
    // The same text, for callers that show it elsewhere.
    virtual void ComposeText(CGString& out) const = 0;

    CGBasicLogicVariable* Clone() const override = 0;
    virtual void CopyFrom(const CGBasicLogicVariable* other);

    QX_DECLARE_EDIT_PARAMS();

protected:
    CGBasicLogicVariable(int32_t kind, const char16_t* defaultName);
};

// Kind 0: a plain boolean.
class CGLogicVariable : public CGBasicLogicVariable {
public:
    static constexpr int32_t kClassID = 1079;

    CGLogicVariable();

    int GetClassID() const override { return kClassID; }
    void SetValue(bool value) override;
    bool GetValue() const override { return m_blValue; }
    bool Or(bool v) override;
    bool And(bool v) override;
    bool Xor(bool v) override;
    void ComposeText(CGString& out) const override;
    CGLogicVariable* Clone() const override;
    void CopyFrom(const CGBasicLogicVariable* other) override;
    bool Serialize(CGRecord& r) override;

    QX_DECLARE_EDIT_PARAMS();

private:
    bool m_blValue = false;
};

// Kind 1: true once set and a delay drawn between the bounds has passed.
class CGTimeredLogicVariable : public CGLogicTimer<CGBasicLogicVariable> {
public:
    static constexpr int32_t kClassID = 1080;

    CGTimeredLogicVariable();

    int GetClassID() const override { return kClassID; }
    // Setting true draws a new delay and starts the wait again.
    void SetValue(bool value) override;
    bool Or(bool v) override;
    bool And(bool v) override;
    bool Xor(bool v) override;
    // Counts dt while set; a stamp already seen counts nothing.
    void OnTimeUpdate(int32_t stamp, float dt) override;
    void ComposeText(CGString& out) const override;
    CGTimeredLogicVariable* Clone() const override;
    void CopyFrom(const CGBasicLogicVariable* other) override;
    bool Serialize(CGRecord& r) override;

    int32_t GetLastStamp() const { return m_nLastStamp; }

    QX_DECLARE_EDIT_PARAMS();

private:
    int32_t m_nLastStamp = -1;
};

// Kind 2: true while the counter lies in one of the intervals (both ends
// included). Only the counter and the intervals change its reading.
class CGRefCounterLogicVariable : public CGBasicLogicVariable {
public:
    static constexpr int32_t kClassID = 1081;

    class CInterval : public CEditParams {
    public:
        CInterval() = default;
        CInterval(int32_t min, int32_t max) : m_nMin(min), m_nMax(max) {}
        int GetClassID() const override { return 0; }
        CInterval* Clone() const override;
        bool Contains(int32_t n) const { return m_nMin <= n && n <= m_nMax; }

        int32_t m_nMin = 0;
        int32_t m_nMax = 1;

        QX_DECLARE_EDIT_PARAMS();
    };

    CGRefCounterLogicVariable();

    int GetClassID() const override { return kClassID; }
    // The boolean operations leave a counter alone.
    void SetValue(bool) override {}
    bool GetValue() const override;
    bool Not() override { return GetValue(); }
    bool Or(bool) override { return GetValue(); }
    bool And(bool) override { return GetValue(); }
    bool Xor(bool) override { return GetValue(); }
    void ComposeText(CGString& out) const override;
    CGRefCounterLogicVariable* Clone() const override;
    void CopyFrom(const CGBasicLogicVariable* other) override;
    bool Serialize(CGRecord& r) override;

    int32_t GetCounter() const { return m_nCounter; }
    void SetCounter(int32_t n) { m_nCounter = n; }
    void AddToCounter(int32_t n) { m_nCounter = static_cast<int32_t>(static_cast<uint32_t>(m_nCounter) + static_cast<uint32_t>(n)); }
    // Appends an interval; false when it cannot be stored.
    bool AddInterval(int32_t min, int32_t max);
    int GetIntervalCount() const { return m_arrTrueIntervals.GetCount(); }
    // Null out of range.
    const CInterval* GetInterval(int i) const { return m_arrTrueIntervals.GetAt(i); }
    void ClearIntervals() { m_arrTrueIntervals.Clear(); }

    QX_DECLARE_EDIT_PARAMS();

private:
    CGRefList<CInterval> m_arrTrueIntervals;
    int32_t m_nCounter = 0;
};

// "GLogicVariable", "GTimeredLogicVariable", "GRefCounterLogicVariable"; null otherwise.
const char16_t* GetLogicVariableKindName(int kind);
// A new variable (count 1) of kind 0, 1 or 2; null for any other kind.
CGBasicLogicVariable* CreateLogicVariable(int kind);
// The int32 kind and the kind's record: the new variable, or null when the
// kind is unknown (its record is left unread) or the record is damaged (which
// fails the record; nothing leaked).
CGBasicLogicVariable* ReadLogicVariable(CGRecord& r);

// The smallest variable record with its kind (kind, version, empty name,
// flags, version, value): for checking counts against the bytes left.
inline constexpr uint32_t kMinLogicVariableBytes = 24;

} // namespace QX20
