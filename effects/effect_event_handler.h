#pragma once
// Named procedures of an effect: a handler sets a variable of its effect or
// of the parent, sends its events, runs a handler of the parent and runs
// predicates of its own over its own local variables, always in that order.
// The event array is the list of events a handler sends.

#include <cstdint>

#include "core/edit_params.h"
#include "core/ptr_array.h"
#include "core/record.h"
#include "core/string.h"
#include "effects/effect_logic_variable.h"

namespace QX20 {

class CGEffect;
class CGEffectEvent;
struct CGEffectEventContext;

class CGEffectEventArray : public CEditParams {
public:
    static constexpr int32_t kClassID = 4106;

    CGEffectEventArray() = default;
    ~CGEffectEventArray() override;

    int GetClassID() const override { return kClassID; }
    const char16_t* GetParamCaption(const char16_t* name) const override;

    // Releases every event.
    void Clear();
    // Clears, then appends a clone of every event of the other; false (left empty) for null.
    bool CopyFrom(const CGEffectEventArray* other);
    // Takes over the caller's reference.
    bool Add(CGEffectEvent* event);
    uint32_t GetCount() const { return m_arrEvents.GetCount(); }
    CGEffectEvent* GetAt(uint32_t i) const;

    // The version, the count and each event's record.
    bool Serialize(CGRecord& r);

    // Sends every event from the effect in list order, each held during its
    // call; false for a null effect, else whether any send answered true.
    static bool SendAll(CGEffect* effect, const CGEffectEventArray* array, const CGEffectEventContext* context);

    QX_DECLARE_EDIT_PARAMS();

private:
    struct Access;
    static const CEditArrayAccess s_EventsAccess;

    CGPtrArray m_arrEvents{8};  // counted events
};

class CGEffectEventHandler : public CEditParams {
public:
    static constexpr int32_t kClassID = 4107;

    // m_nFieldMask bits.
    static constexpr int32_t kSendEvents = 1;
    static constexpr int32_t kSetParentVar = 2;
    static constexpr int32_t kSetVar = 4;
    static constexpr int32_t kExecProc = 8;
    static constexpr int32_t kExecParentProc = 16;

    CGEffectEventHandler();
    ~CGEffectEventHandler() override;

    int GetClassID() const override { return kClassID; }
    const char16_t* GetParamCaption(const char16_t* name) const override;

    // Empties the ID, mask, names and lists and drops the event array; the execution type stays.
    virtual void Clear();
    // A deep copy whose ID carries "_clone".
    CGEffectEventHandler* Clone() const override;
    virtual const char16_t* GetID() const { return m_strHandlerID.GetBuffer(); }
    virtual void SetID(const char16_t* id) { m_strHandlerID.Assign(id); }
    // By the mask, always in this order: SetVar, SetParentVar, SendEvents,
    // ExecParentProc, ExecProc. False for a null effect.
    virtual bool Execute(CGEffect* effect, const CGEffectEventContext* context, PFNEffectExtVarCallback callback,
                         void* user);

    // The ID equals the name exactly (false for a null name or an ID never given).
    bool HasID(const char16_t* name) const
    {
        return name && m_strHandlerID.GetBuffer() && m_strHandlerID.Compare(name) == 0;
    }

    // Both directions of the whole record (a handler has no kind word of its
    // own to dispatch on: the word it begins with is moved as it stands).
    bool Serialize(CGRecord& r);

    CGEffectEventArray* GetEvents() const { return m_pArrEvents; }
    CGPtrArray& GetLocalVariables() { return m_arrVariables; }
    CGPtrArray& GetPredicates() { return m_arrPredicates; }

    int32_t m_nFieldMask = 0;
    CGString m_strVarName;
    CGString m_strToParentVarName;
    CGString m_strParentProcName;
    // A handler made in code runs its predicates like an effect by default.
    int32_t m_nExecType = 0;

    QX_DECLARE_EDIT_PARAMS();

private:
    struct Access;

    CGString m_strHandlerID;
    CGEffectEventArray* m_pArrEvents = nullptr;  // counted
    CGPtrArray m_arrVariables{8};                // counted local variables
    CGPtrArray m_arrPredicates{8};               // owned predicates
};

// A new handler that reads the record; null (nothing leaked) when it cannot
// (which fails the record).
CGEffectEventHandler* ReadEffectEventHandler(CGRecord& r);

} // namespace QX20
