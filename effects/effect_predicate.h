#pragma once
// The production rules of an effect's rule engine: when all condition
// letters of a predicate hold, it consumes their variables, sets the
// variables its result letters name and sends its events. Predicates are
// owned by one list (an effect's or a handler's), which deletes them.

#include <cstdint>

#include "core/ptr_array.h"
#include "core/record.h"
#include "core/string.h"
#include "effects/effect_logic_variable.h"

namespace QX20 {

class CGEffect;
class CGEffectEvent;
class CGEffectLetter;
struct CGEffectEventContext;

class CGEffectLogicProc {
public:
    static constexpr int32_t kKindPredicate = 0;
    // Flag bits.
    static constexpr int32_t kFlagEnabled = 0x1;
    static constexpr int32_t kFlagOneShot = 0x2;

    CGEffectLogicProc(const CGEffectLogicProc&) = delete;
    CGEffectLogicProc& operator=(const CGEffectLogicProc&) = delete;
    virtual ~CGEffectLogicProc() = default;

    virtual void Clear() { m_strName.Clear(); }
    virtual void CopyFrom(const CGEffectLogicProc* other);
    virtual CGEffectLogicProc* Clone() const = 0;
    virtual void Reset() { m_nFlags = m_nInitFlags; }
    // Non-zero when the procedure fired.
    virtual int Execute(CGEffect* effect, const CGPtrArray* list, const CGEffectEventContext* context,
                        PFNEffectExtVarCallback callback, void* user) = 0;

    // Both directions of the record, class id included when writing (the
    // family's reader takes it before the record).
    virtual bool Serialize(CGRecord& r);

    // The owning list lets go of the procedure (the shape the family readers expect).
    void Release() { delete this; }

    int32_t GetKind() const { return m_nClassID; }
    int32_t GetFlags() const { return m_nFlags; }
    void SetFlags(int32_t flags) { m_nFlags = flags; }
    int32_t GetInitFlags() const { return m_nInitFlags; }
    void SetInitFlags(int32_t flags) { m_nInitFlags = flags; }
    const CGString& GetName() const { return m_strName; }
    void SetName(const char16_t* name) { m_strName.Assign(name); }

protected:
    explicit CGEffectLogicProc(int32_t kind) : m_nClassID(kind) {}

    const int32_t m_nClassID;
    int32_t m_nInitFlags = kFlagEnabled;
    int32_t m_nFlags = kFlagEnabled;
    CGString m_strName;
};

class CGEffectLogicPredicate : public CGEffectLogicProc {
public:
    CGEffectLogicPredicate();
    ~CGEffectLogicPredicate() override;

    // Deletes the letters and releases the events, then empties the name.
    void Clear() override;
    void CopyFrom(const CGEffectLogicProc* other) override;
    CGEffectLogicPredicate* Clone() const override;
    // The rule step: bind every condition by value (or stop), consume the
    // conditions, set the results, send the events, unbind; a one-shot rule
    // then disables itself.
    int Execute(CGEffect* effect, const CGPtrArray* list, const CGEffectEventContext* context,
                PFNEffectExtVarCallback callback, void* user) override;
    bool Serialize(CGRecord& r) override;

    void UnresolveLetters();
    // The first condition letter that matches the name; null for a null name or none.
    CGEffectLetter* FindConditionLetter(const char16_t* name) const;

    // Each list takes over the item (a letter, or an event's reference).
    bool AddCondition(CGEffectLetter* letter);
    bool AddResult(CGEffectLetter* letter);
    bool AddEvent(CGEffectEvent* event);

    const CGPtrArray& GetConditions() const { return m_arrConditions; }
    const CGPtrArray& GetResults() const { return m_arrResults; }
    const CGPtrArray& GetEvents() const { return m_arrEvents; }

private:
    CGPtrArray m_arrConditions{8};  // owned letters
    CGPtrArray m_arrResults{8};     // owned letters
    CGPtrArray m_arrEvents{8};      // counted events
};

// A new predicate for class id 0; null otherwise.
CGEffectLogicProc* CreateEffectPredicate(int kind);
// A class id and its record; null (nothing leaked) for an unknown class id or a damaged record.
CGEffectLogicProc* ReadEffectPredicate(CGRecord& r);

// Runs a list of procedures by execution type: 0 in order until the first
// one fires, 1 all of them, any other value none.
void RunEffectPredicates(const CGPtrArray& procs, int32_t execType, CGEffect* effect, const CGPtrArray* list,
                         const CGEffectEventContext* context, PFNEffectExtVarCallback callback, void* user);
// Deletes every procedure of a list and empties it.
void DeleteEffectPredicates(CGPtrArray& procs);
// Appends a clone of every procedure of source.
void CloneEffectPredicates(const CGPtrArray& source, CGPtrArray& target);

} // namespace QX20
