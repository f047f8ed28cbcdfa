// A rule: its flags, its letters and events, and its record.

#include "level/logic_predicate.h"

#include <new>

#include "core/record.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_letter.h"
#include "level/logic_vm.h"
#include "core/record_fields.h"

namespace QX20 {

CGLogicPredicate::CGLogicPredicate() = default;

CGLogicPredicate::~CGLogicPredicate()
{
    // Letters are owned and deleted here; the event list is only cleared.
    m_arrLeftLetters.DeleteAll();
    m_arrRightLetters.DeleteAll();
    m_arrPredicateEvents.Clear();
}

// Clear is applied after set, so a bit named in both ends up off. Flags 0x3 with clear 0x2 and set
// 0x2 become 0x1.
void CGLogicPredicate::ModifyFlags(int32_t clear, int32_t set) { m_nPredicateFlags = (m_nPredicateFlags | set) & ~clear; }

void CGLogicPredicate::SetEnabled(bool on) { on ? ModifyFlags(0, EGPF_Enable) : ModifyFlags(EGPF_Enable, 0); }

void CGLogicPredicate::SetHint(bool on) { on ? ModifyFlags(0, EGPF_Hint) : ModifyFlags(EGPF_Hint, 0); }

CGLetter* CGLogicPredicate::GetLeft(int i) const
{
    // A negative index yields null instead of being cast to a huge unsigned index.
    return i >= 0 ? m_arrLeftLetters.PtrAt(static_cast<uint32_t>(i)) : nullptr;
}

CGLetter* CGLogicPredicate::GetRight(int i) const
{
    return i >= 0 ? m_arrRightLetters.PtrAt(static_cast<uint32_t>(i)) : nullptr;
}

bool CGLogicPredicate::AddLeft(CGLetter* letter)
{
    if (!letter)
        return false;
    if (!m_arrLeftLetters.Add(letter)) {
        // The letter is deleted on failure, so a caller must not touch it after a false return.
        delete letter;
        return false;
    }
    return true;
}

bool CGLogicPredicate::AddRight(CGLetter* letter)
{
    if (!letter)
        return false;
    if (!m_arrRightLetters.Add(letter)) {
        delete letter;
        return false;
    }
    return true;
}

void CGLogicPredicate::ResetLetters()
{
    for (uint32_t i = 0; i < m_arrLeftLetters.GetCount(); ++i)
        m_arrLeftLetters.PtrAt(i)->Unresolve();
    for (uint32_t i = 0; i < m_arrRightLetters.GetCount(); ++i)
        m_arrRightLetters.PtrAt(i)->Unresolve();
}

CGLetter* CGLogicPredicate::FindLeftLetterForObject(const char16_t* name) const
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < m_arrLeftLetters.GetCount(); ++i)
        if (m_arrLeftLetters.PtrAt(i)->Match(name))
            return m_arrLeftLetters.PtrAt(i);
    return nullptr;
}

namespace {

CGLetter* FindByOwnName(const CGOwnedArray<CGLetter>& letters, const char16_t* name)
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < letters.GetCount(); ++i)
        if (SameLetterName(letters.PtrAt(i)->GetName(), name))
            return letters.PtrAt(i);
    return nullptr;
}

} // namespace

CGLetter* CGLogicPredicate::FindLeftLetter(const char16_t* name) const { return FindByOwnName(m_arrLeftLetters, name); }

CGLetter* CGLogicPredicate::FindRightLetter(const char16_t* name) const { return FindByOwnName(m_arrRightLetters, name); }

int CGLogicPredicate::CountHintObjects() const
{
    int n = 0;
    for (uint32_t i = 0; i < m_arrLeftLetters.GetCount(); ++i) {
        const CGLetter* letter = m_arrLeftLetters.PtrAt(i);
        // Only letters currently bound to an object count; a letter bound to a variable does not.
        if (letter->IsHintLetter() && letter->IsObject())
            ++n;
    }
    return n;
}

bool CGLogicPredicate::OnISpyEvent(CGLogicVM* vm, CGEvent* event)
{
    if (!vm || !event)
        return false;
    for (uint32_t i = 0; i < m_arrLeftLetters.GetCount(); ++i)
        m_arrLeftLetters.PtrAt(i)->OnISpyEvent(vm, event);
    for (uint32_t i = 0; i < m_arrRightLetters.GetCount(); ++i)
        m_arrRightLetters.PtrAt(i)->OnISpyEvent(vm, event);
    return true;
}

// ---------------------------------------------------------------- record

bool CGLogicPredicate::Serialize(CGRecord& r)
{
    int32_t version = kRecordVersion;
    if (!r.Int32(version))
        return false;
    // The string's result is not checked here; the r.Ok() test below catches a failed read.
    r.String(m_strPredicateName);
    // Flags are always written, but are read only from version 2 on; an older record keeps the
    // constructor's default.
    if (version >= 2 || r.IsWriting())
        r.Int32(m_nPredicateFlags);
    // An unknown kind fails the rule: a letter record has no length, so what
    // follows could not be found.
    if (!r.Ok() || !CountedKindRecords(r, m_arrLeftLetters, kMinLetterBytes, &ReadLetter) ||
        !CountedKindRecords(r, m_arrRightLetters, kMinLetterBytes, &ReadLetter))
        return false;
    if (!SerializeEventList(r, m_arrPredicateEvents, false))
        return r.Fail();
    if (r.IsReading() && version < 3)
        m_nPredicateFlags |= EGPF_Enable;
    return r.Ok();
}

} // namespace QX20
