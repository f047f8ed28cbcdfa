#pragma once
// What the terms of the level's rules and of the effects' rules share: the
// sorted name set of set letters, and a letter's kind, value flag, negation,
// the variable it binds while its rule is evaluated, the owner's Release and
// the text forms. Each layer derives its own letters (logic_letter.h,
// effect_letter.h), with their own records and their own resolving.

#include <cstdint>

#include "core/ptr_array.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/string.h"

namespace QX20 {

// A sorted set of owned names, ordinal order of UTF-16 code units, no
// duplicates; a null name is the empty one.
class CGLetterNameSet {
public:
    CGLetterNameSet();
    ~CGLetterNameSet() { Clear(); }
    CGLetterNameSet(const CGLetterNameSet&) = delete;
    CGLetterNameSet& operator=(const CGLetterNameSet& other);

    // True also when the name is there already.
    bool Insert(const char16_t* name);
    bool Contains(const char16_t* name) const;
    void Clear();
    uint32_t GetCount() const { return m_arr.GetCount(); }
    // Null out of range.
    const char16_t* GetAt(uint32_t i) const;
    // "a, b, c".
    void AppendJoined(CGString& out) const;
    // int32 count, then the strings; reading replaces what is there.
    bool Serialize(CGRecord& r);

private:
    CGSortedPtrArray m_arr;  // owned CGString items, grow step 8
};

// A letter over either layer's variables. A letter has one owner, which lets
// go of it with Release; the bound variable is counted while bound.
template <class Variable>
class CGLetterOf {
public:
    CGLetterOf(const CGLetterOf&) = delete;
    CGLetterOf& operator=(const CGLetterOf&) = delete;
    virtual ~CGLetterOf() { ReleaseAndNull(m_pVariable); }

    // The owner lets go of the letter (the shape the family readers expect).
    void Release() { delete this; }

    int32_t GetKind() const { return m_nKind; }
    bool GetValueFlag() const { return m_blValue; }
    void SetValueFlag(bool v) { m_blValue = v; }
    bool IsNegated() const { return m_blNegated; }
    void SetNegated(bool v) { m_blNegated = v; }
    // The binding, without a new reference.
    Variable* GetVariable() const { return m_pVariable; }

    virtual bool IsResolved() const { return m_pVariable != nullptr; }
    // Lets go of the binding.
    virtual void Unresolve() { ReleaseAndNull(m_pVariable); }
    // Unresolve, then bind (counted); null leaves the letter unbound.
    virtual void SetVariable(Variable* variable)
    {
        // Held across Unresolve: the variable may be the one bound now.
        CRefPtr<Variable> keep = CRefPtr<Variable>::Share(variable);
        Unresolve();
        AssignRef(m_pVariable, variable);
    }

protected:
    CGLetterOf(int32_t kind, bool value) : m_nKind(kind), m_blValue(value) {}

    // The value flag and the negation of another letter.
    void CopyCommon(const CGLetterOf& other)
    {
        m_blValue = other.m_blValue;
        m_blNegated = other.m_blNegated;
    }

    const int32_t m_nKind;
    bool m_blValue;
    bool m_blNegated = false;
    Variable* m_pVariable = nullptr;  // counted while bound
};

// A simple letter's text: " NOT " when negated, then the name. False for no out.
bool ComposeSimpleLetterText(CGString* out, bool negated, const char16_t* name);
// A set letter's text: " NOT " when negated, then "<label> one of { a, b }".
bool ComposeSetLetterText(CGString* out, bool negated, const char16_t* label, const CGLetterNameSet& set);

} // namespace QX20
