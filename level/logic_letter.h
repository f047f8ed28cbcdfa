#pragma once
// The terms of a level rule: a letter names an object or a logic variable
// (simple), any one of a sorted set of names (set), or the part of a full set
// that the last I-spy event chose (I-spy); it may be negated. Resolving it
// against a frame binds the object or variable that satisfied it, counted,
// until it is unresolved. A letter is owned by its rule, not counted.

#include <cstdint>

#include "core/ptr_array.h"
#include "core/record.h"
#include "core/string.h"
#include "effects/letter_base.h"
#include "level/logic_variable.h"

namespace QX20 {

class CGEvent;
class CGLevelFrame;
class CGLevelObject;
class CGLogicVM;
class IGLVCAPI;

enum EGLetterKind : int32_t {
    EGLetterKind_Simple = 1,
    EGLetterKind_Set = 2,
    EGLetterKind_ISpy = 3,
};

// The bits a negated object letter must not have among the mask's: the state
// bits a rule consumes (AutoLogic, UILogicClick, UILogicDrag).
inline constexpr uint32_t kLetterStateBits = 0xC1;

class CGLetter : public CGLetterOf<CGBasicLogicVariable> {
public:
    // Releases the bindings.
    ~CGLetter() override;

    // A new letter of the same kind with this one's contents; null for the bare base.
    virtual CGLetter* Clone() const { return nullptr; }
    // Binds the first object or variable that satisfies the letter, from the
    // frame up through its parents, then among the level-wide variables.
    // False for a null frame or when nothing satisfies it.
    virtual bool Resolve(CGLevelFrame* frame, uint32_t mask, bool valueRequired);
    // Releases the object and the variable binding.
    void Unresolve() override;
    virtual const char16_t* GetName() const { return nullptr; }
    virtual bool Match(const char16_t* name) const { (void)name; return false; }
    virtual bool GetText(CGString* out) const { (void)out; return false; }
    // Only an I-spy letter acts, on an I-spy event.
    virtual bool OnISpyEvent(CGLogicVM* engine, CGEvent* event) { (void)engine; (void)event; return false; }
    bool IsResolved() const override { return m_pObject || m_pVariable; }
    virtual bool IsObject() const { return m_pObject != nullptr; }
    // Unresolve, then bind (counted); null leaves the letter unbound.
    virtual void SetObject(CGLevelObject* object);
    // The value flag, negated and hint letter; classes add their own parts.
    virtual void CopyFrom(const CGLetter* other);

    // Both directions of the record; the kind is written, never read here
    // (ReadLetter reads it).
    virtual bool Serialize(CGRecord& r);

    bool IsHintLetter() const { return m_blHintLetter; }
    void SetHintLetter(bool v) { m_blHintLetter = v; }
    // The object binding, without a new reference.
    CGLevelObject* GetObject() const { return m_pObject; }

protected:
    CGLetter(int32_t kind, bool value) : CGLetterOf(kind, value) {}
    // The names tried in each scope, in order (the set's sorted order).
    virtual uint32_t GetCandidateCount() const { return 0; }
    virtual const char16_t* GetCandidate(uint32_t i) const { (void)i; return nullptr; }

    CGLevelObject* m_pObject = nullptr;  // counted while bound
    bool m_blHintLetter = false;
};

class CGSimpleLetter : public CGLetter {
public:
    CGSimpleLetter() : CGLetter(EGLetterKind_Simple, false) {}

    CGSimpleLetter* Clone() const override;
    const char16_t* GetName() const override { return m_strName.c_str(); }
    bool Match(const char16_t* name) const override;
    // " NOT " when negated, then the name.
    bool GetText(CGString* out) const override;
    void CopyFrom(const CGLetter* other) override;
    bool Serialize(CGRecord& r) override;

    void SetName(const char16_t* name) { m_strName.Assign(name); }

protected:
    uint32_t GetCandidateCount() const override { return 1; }
    const char16_t* GetCandidate(uint32_t) const override { return m_strName.c_str(); }

private:
    CGString m_strName;
};

class CGSetLetter : public CGLetter {
public:
    CGSetLetter() : CGLetter(EGLetterKind_Set, true) {}

    CGSetLetter* Clone() const override;
    const char16_t* GetName() const override { return m_strName.c_str(); }
    // The set holds the name.
    bool Match(const char16_t* name) const override;
    // " NOT " when negated, "<name> one of { a, b }".
    bool GetText(CGString* out) const override;
    void CopyFrom(const CGLetter* other) override;
    bool Serialize(CGRecord& r) override;

    void SetName(const char16_t* name) { m_strName.Assign(name); }
    CGLetterNameSet& GetSet() { return m_Set; }
    const CGLetterNameSet& GetSet() const { return m_Set; }

protected:
    CGSetLetter(int32_t kind) : CGLetter(kind, true) {}
    uint32_t GetCandidateCount() const override { return m_Set.GetCount(); }
    const char16_t* GetCandidate(uint32_t i) const override { return m_Set.GetAt(i); }

    CGString m_strName;
    CGLetterNameSet m_Set;
};

// The set is the part of the full set that the last I-spy event chose.
class CGISpyLetter : public CGSetLetter {
public:
    CGISpyLetter() : CGSetLetter(EGLetterKind_ISpy) {}

    CGISpyLetter* Clone() const override;
    // As a set letter, then "; full set is [ ... ]".
    bool GetText(CGString* out) const override;
    // Acts on an I-spy event: draws a new set and rebuilds the on-screen list
    // (CGLogicPredicate::MaterializeISpyList). True for any I-spy event.
    bool OnISpyEvent(CGLogicVM* engine, CGEvent* event) override;
    void CopyFrom(const CGLetter* other) override;
    bool Serialize(CGRecord& r) override;

    CGLetterNameSet& GetFullSet() { return m_FullSet; }
    const CGLetterNameSet& GetFullSet() const { return m_FullSet; }

    // The list itself, given the engine's root and templates frames
    // (CGLogicPredicate::MaterializeISpyList hands over to it): removes the
    // old list's entries from the container, empties the set, then (with a
    // root frame, a container id and a template name) finds the container
    // or makes one of that id, takes the text-line template of that name
    // from the templates frame, draws the groups with the program-wide
    // generator, fills the set, adds one text line per group and gives the
    // number object the total. True when the groups were drawn.
    bool Materialize(IGLVCAPI* rootFrame, IGLVCAPI* templatesFrame, int32_t pickCount, const char16_t* containerID,
                     const char16_t* templateName, const char16_t* numberObjectID);

private:
    CGLetterNameSet m_FullSet;
};

// Letters compare names exactly, code unit by code unit; null is the empty
// name, which equals only itself (unlike the variables' lookups, where an
// unnamed variable answers every name).
bool SameLetterName(const char16_t* a, const char16_t* b);

// A new letter of the kind; null for any other value.
CGLetter* CreateLetter(int kind);
// The int32 kind and the kind's record: the new letter, or null when the kind
// is unknown or the record is damaged (which fails the record; the letter is
// deleted).
CGLetter* ReadLetter(CGRecord& r);

// The smallest letter record with its kind (kind, version, value, negated,
// hint letter, version, empty name): for checking counts against the bytes left.
inline constexpr uint32_t kMinLetterBytes = 28;

} // namespace QX20
