#pragma once
// The terms of an effect rule: a letter names one variable (simple) or any
// one of a set of variables (set), possibly negated, and is bound to a
// concrete variable only while its rule is evaluated. Each letter has one
// owner, its predicate.

#include <cstdint>

#include "core/ptr_array.h"
#include "core/record.h"
#include "core/string.h"
#include "effects/effect_logic_variable.h"
#include "effects/letter_base.h"

namespace QX20 {

class CGEffect;

class CGEffectLetter : public CGLetterOf<CGBasicEffectLogicVariable> {
public:
    static constexpr int32_t kKindSimple = 1;
    static constexpr int32_t kKindSet = 2;

    virtual CGEffectLetter* Clone() const = 0;
    // Binds the first fitting variable: the list first, then the effect and
    // each ancestor up to the root. By value, a negated letter wants a variable
    // that reads false and any other one that reads true. False (an earlier
    // binding kept) when nothing fits.
    virtual bool Resolve(CGEffect* effect, const CGPtrArray* list, bool byValue);
    // A simple letter's variable name, a set letter's label (null when never given text).
    virtual const char16_t* GetName() const = 0;
    virtual bool Match(const char16_t* text) const = 0;
    virtual bool GetText(CGString* out) const = 0;
    virtual void CopyFrom(const CGEffectLetter* other);

    // Both directions of the record, kind included when writing (the family's
    // reader takes it before the record).
    virtual bool Serialize(CGRecord& r);

protected:
    CGEffectLetter(int32_t kind, bool valueFlag) : CGLetterOf(kind, valueFlag) {}
    // The candidate names, tried in order in every scope before the next scope.
    virtual uint32_t GetCandidateCount() const = 0;
    virtual const char16_t* GetCandidate(uint32_t i) const = 0;
};

class CGSimpleEffectLetter : public CGEffectLetter {
public:
    CGSimpleEffectLetter() : CGEffectLetter(kKindSimple, false) {}

    CGSimpleEffectLetter* Clone() const override;
    const char16_t* GetName() const override { return m_strName.GetBuffer(); }
    // True also for a letter never given a name, and for a null text.
    bool Match(const char16_t* text) const override;
    bool GetText(CGString* out) const override;
    void CopyFrom(const CGEffectLetter* other) override;
    bool Serialize(CGRecord& r) override;

    void SetName(const char16_t* name) { m_strName.Assign(name); }

protected:
    uint32_t GetCandidateCount() const override { return 1; }
    const char16_t* GetCandidate(uint32_t) const override { return m_strName.GetBuffer(); }

private:
    CGString m_strName;
};

class CGSetEffectLetter : public CGEffectLetter {
public:
    CGSetEffectLetter() : CGEffectLetter(kKindSet, true) {}

    CGSetEffectLetter* Clone() const override;
    const char16_t* GetName() const override { return m_strLabel.GetBuffer(); }
    // True when the text is one of the members; the label does not count.
    bool Match(const char16_t* text) const override;
    bool GetText(CGString* out) const override;
    void CopyFrom(const CGEffectLetter* other) override;
    bool Serialize(CGRecord& r) override;

    void SetLabel(const char16_t* label) { m_strLabel.Assign(label); }
    // Keeps the members sorted; a name already present is not stored twice.
    bool AddMember(const char16_t* name) { return m_Members.Insert(name); }
    void ClearMembers() { m_Members.Clear(); }
    uint32_t GetMemberCount() const { return m_Members.GetCount(); }
    const char16_t* GetMember(uint32_t i) const { return m_Members.GetAt(i); }

protected:
    uint32_t GetCandidateCount() const override { return m_Members.GetCount(); }
    const char16_t* GetCandidate(uint32_t i) const override { return GetMember(i); }

private:
    CGString m_strLabel;
    CGLetterNameSet m_Members;
};

CGEffectLetter* CreateEffectLetter(int kind);
// A kind and its record; null (nothing leaked) for an unknown kind or a damaged record.
CGEffectLetter* ReadEffectLetter(CGRecord& r);

} // namespace QX20
