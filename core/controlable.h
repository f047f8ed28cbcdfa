#pragma once
// Controller bindings: one object (a movie controller) drives named parameters
// of others over time. A binding remembers how to write fast (the member's
// address or a callback, when the target offers one) and falls back on the
// target's SetParamValue. The target keeps a back-link to each controller that
// drives it, so updating a target updates its controllers, once per stamp.
// Bindings are stored by names only and resolved again after loading.
//
// Controller and target hold counted references to each other (binding ->
// target, link -> controller); ClearBindings on both ends the cycle.

#include <cstdint>

#include "core/edit_params.h"
#include "core/typed_array.h"
#include "core/string.h"

namespace QX20 {

class CGRecord;
class CGControlable;

// Writes a value into the target's member; pThis is the target's GetThis, pValue
// points at the value record's member of the binding's type.
using ControlParamCallback = void (*)(CEditParams* pThis, const void* pValue);

class CGControlBinding {
public:
    CGControlBinding() = default;
    ~CGControlBinding() { Reset(); }
    CGControlBinding(const CGControlBinding&) = delete;
    CGControlBinding& operator=(const CGControlBinding&) = delete;

    // Releases the target and clears pointer, callback and type; the names stay.
    void Reset();
    // Keeps a new reference to target and, when there is one, copies its control name.
    void SetTarget(CGControlable* target);
    // The target with a new reference; null when none.
    CGControlable* GetTarget() const;
    CGControlable* PeekTarget() const { return m_pTarget; }

    // The binding record: int32 version 1 (read and not checked), control
    // name, parameter name, int32 type.
    // Reading takes names and type; the target stays unresolved.
    bool Serialize(CGRecord& r);

    // Writes one value the way every controller does: through the value pointer,
    // else the callback, else the target's SetParamValue (which applies the
    // parameter's conversions, e.g. degrees). False without a target or for a
    // value whose tag does not fit the binding's type.
    bool WriteValue(const CEditParamValue& value) const;
    // Reads the current value through the value pointer or, failing that, the
    // target's GetParamValue; false without a target or when the target has none.
    bool ReadValue(CEditParamValue& out) const;

    CGString m_strControlName;
    CGString m_strParamName;
    int32_t m_nParamType = nEPT_None;
    void* m_pValue = nullptr;  // into the target's member, not owned
    ControlParamCallback m_pfnCallback = nullptr;

private:
    CGControlable* m_pTarget = nullptr;  // counted
};

class CGControlLink {
public:
    CGControlLink() = default;
    ~CGControlLink() { Reset(); }
    CGControlLink(const CGControlLink&) = delete;
    CGControlLink& operator=(const CGControlLink&) = delete;

    void Reset();
    void SetController(CGControlable* controller);
    CGControlable* PeekController() const { return m_pController; }

    CGString m_strParamName;

private:
    CGControlable* m_pController = nullptr;  // counted
};

class CGControlable : public CEditParams {
public:
    CGControlable() = default;
    ~CGControlable() override;

    // Releases every target and controller and deletes the binding and link records.
    virtual void ClearBindings();
    // Both directions of the bindings block: int32 version 1, int32 count, the
    // binding records. Reading appends the bindings read (names and type only);
    // false for a block cut short (the bindings read before stay).
    bool SerializeBindings(CGRecord& r);
    // Lets every linked controller write its current value again.
    virtual void ApplyControllers();
    // The name by which bindings find this object.
    virtual const char16_t* GetControlName() const = 0;
    // Answered from the parameter table: entries marked controllable.
    virtual bool IsControllableParam(const char16_t* name) const;
    // Which parameter type this object drives as a controller; none by default.
    virtual bool AcceptsParamType(EEditParamType type) const;
    virtual bool HasBinding(const CGControlable* target, const char16_t* name) const;
    virtual int GetBindingCount() const;
    // The binding's target with a new reference, its parameter name copied to outName;
    // null for a null outName, an index out of range or an unresolved binding.
    virtual CGControlable* GetBinding(int index, CGString* outName) const;
    virtual bool Bind(CGControlable* target, const char16_t* name);
    virtual bool Unbind(CGControlable* target, const char16_t* name);
    virtual bool UnbindAll(CGControlable* target);
    virtual bool AddLink(CGControlable* controller, const char16_t* name);
    virtual bool RemoveLink(CGControlable* controller, const char16_t* name);
    virtual int GetLinkCount() const;
    virtual CGControlable* GetLink(int index, CGString* outName) const;
    // The member's address for controllable table entries whose storage is the
    // presented type (values in the member's own units: radians for angles).
    virtual void* GetControllableParamPtr(const char16_t* name);
    virtual ControlParamCallback GetControllableParamCallback(const char16_t* name);
    // False, nothing done, when stamp is the stored one; otherwise stores it and
    // updates every linked controller.
    virtual bool UpdateControllers(int32_t stamp, float time);

    // The binding record itself (no reference), for controllers writing values.
    CGControlBinding* GetBindingRecord(int index) const;
    // Removes one binding (and the target's link to it, when it has a target).
    bool RemoveBindingAt(int index);
    // Looks a control up by name; answers it with a new reference, or null.
    using ControlFindFn = CGControlable* (*)(void* context, const char16_t* controlName);
    // The step after loading: every binding without a target is looked up by its
    // control name and bound again with Bind (appending a resolved binding); the
    // unresolved record is dropped whether or not a target was found.
    void ResolveBindings(ControlFindFn find, void* context);
    int32_t GetUpdateStamp() const { return m_nUpdateStamp; }

protected:
    // A copy starts without bindings and links.
    CGControlable(const CGControlable& other) : CEditParams(other) {}
    CGControlable& operator=(const CGControlable&) = delete;

    int32_t m_nUpdateStamp = -1;
    CGOwnedArray<CGControlBinding> m_arrBindings;
    CGOwnedArray<CGControlLink> m_arrLinks;

private:
    void ReleaseAllRecords();
    // Drops the bindings to target: those of the named parameter, or all when name is null.
    void RemoveBindings(CGControlable* target, const char16_t* name);

    bool m_blApplying = false;
};

} // namespace QX20
