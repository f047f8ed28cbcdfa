#pragma once
// The named boolean variables of an effect's rule engine: plain ones, and
// timered ones that read true only once a drawn delay has passed since they
// were set. Effects and handlers hold them in counted lists; letters bind to
// them by name.

#include <cstdint>

#include "core/edit_params.h"
#include "core/ptr_array.h"
#include "core/record.h"
#include "core/string.h"
#include "effects/logic_variable_base.h"

namespace QX20 {

// Reports a change of an External variable: (name, user object, new reading).
using PFNEffectExtVarCallback = void (*)(const char16_t* name, void* user, bool value);

class CGBasicEffectLogicVariable : public CGLogicVariableBase {
public:
    // A change of the reading is reported to the owner's callback.
    static constexpr int32_t kFlagExternal = 0x2;

    virtual void SetValue(bool value, PFNEffectExtVarCallback callback, void* user) = 0;
    // Sets the negation of the current reading; answers the new reading.
    virtual bool Not(PFNEffectExtVarCallback callback, void* user);
    CGBasicEffectLogicVariable* Clone() const override = 0;
    virtual void Reset(PFNEffectExtVarCallback callback, void* user) = 0;
    virtual void OnTimeUpdate(float dt) { (void)dt; }
    virtual void GetText(CGString& out) const = 0;
    virtual void CopyFrom(const CGBasicEffectLogicVariable* other);

    const char16_t* GetParamCaption(const char16_t* name) const override;
    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGBasicEffectLogicVariable(int32_t kind) : CGLogicVariableBase(kind) {}
    // Calls the callback for an External variable whose reading changed.
    void Report(bool changed, bool reading, PFNEffectExtVarCallback callback, void* user) const;
};

class CGEffectLogicVariable : public CGBasicEffectLogicVariable {
public:
    static constexpr int32_t kKind = 0;
    static constexpr int32_t kClassID = 4096;

    CGEffectLogicVariable();

    int GetClassID() const override { return kClassID; }
    void SetValue(bool value, PFNEffectExtVarCallback callback, void* user) override;
    bool GetValue() const override { return m_blValue; }
    CGEffectLogicVariable* Clone() const override;
    void Reset(PFNEffectExtVarCallback callback, void* user) override;
    void GetText(CGString& out) const override;
    void CopyFrom(const CGBasicEffectLogicVariable* other) override;
    bool Serialize(CGRecord& r) override;

    bool GetInitValue() const { return m_blInitValue; }
    void SetInitValue(bool v) { m_blInitValue = v; }

    QX_DECLARE_EDIT_PARAMS();

private:
    bool m_blInitValue = false;
    bool m_blValue = false;
};

class CGTimeredEffectLogicVariable : public CGLogicTimer<CGBasicEffectLogicVariable> {
public:
    static constexpr int32_t kKind = 1;
    static constexpr int32_t kClassID = 4097;

    CGTimeredEffectLogicVariable();

    int GetClassID() const override { return kClassID; }
    // Every set to true starts the wait again with a newly drawn delay.
    void SetValue(bool value, PFNEffectExtVarCallback callback, void* user) override;
    CGTimeredEffectLogicVariable* Clone() const override;
    void Reset(PFNEffectExtVarCallback callback, void* user) override;
    void OnTimeUpdate(float dt) override;
    void GetText(CGString& out) const override;
    void CopyFrom(const CGBasicEffectLogicVariable* other) override;
    bool Serialize(CGRecord& r) override;

    bool GetInitValue() const { return m_blInitValue; }
    void SetInitValue(bool v) { m_blInitValue = v; }

    QX_DECLARE_EDIT_PARAMS();

private:
    bool m_blInitValue = false;
};

// "GEffectLogicVariable" (0), "GTimeredEffectLogicVariable" (1), null otherwise.
const char16_t* GetEffectVariableKindName(int kind);
CGBasicEffectLogicVariable* CreateEffectLogicVariable(int kind);
// A class id and its record; null (nothing leaked) for an unknown class id or a damaged record.
CGBasicEffectLogicVariable* ReadEffectLogicVariable(CGRecord& r);

// The first variable of the list with that name (and, for the True / False
// forms, with that reading), with a new reference; null for a missing list or name.
CGBasicEffectLogicVariable* FindEffectVariableInList(const CGPtrArray* list, const char16_t* name);
CGBasicEffectLogicVariable* FindTrueEffectVariableInList(const CGPtrArray* list, const char16_t* name);
CGBasicEffectLogicVariable* FindFalseEffectVariableInList(const CGPtrArray* list, const char16_t* name);

// Appends a clone of every variable of source.
void CloneEffectVariables(const CGPtrArray& source, CGPtrArray& target);

} // namespace QX20
