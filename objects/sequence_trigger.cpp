/*
 * Implements the code-entry device: OnEvent turns a device command into a skip, a reset or a
 * number, EnterNumber compares each number with the sequence entry at m_nCurIndex, and CheckSolved
 * sets the solved flags and sends the complete-events once the index reaches the length. Every
 * event list goes out through the frame's logic VM. Serialize keeps the name, index, sequence and
 * three event arrays, and the editor shows the sequence as dash-joined text.
 */
#include "objects/sequence_trigger.h"

#include "core/record.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "objects/device_commands.h"
#include "core/record_fields.h"

namespace QX20 {

CGSequenceTriggerLevelObject::CGSequenceTriggerLevelObject()
{
    m_nCLSID = LOTID_SequenceTrigger;
    m_nAvailableFlags |= kFlagAutoLogic | kFlagEnable | kFlagUILogicClick | kFlagUILogicDrag;
    MakeInto(m_pOnCorrectEvents);
    MakeInto(m_pOnIncorrectEvents);
    MakeInto(m_pOnCompleteEvents);
}

CGSequenceTriggerLevelObject::~CGSequenceTriggerLevelObject()
{
    AssignRef<CGEventArray>(m_pOnCorrectEvents, nullptr);
    AssignRef<CGEventArray>(m_pOnIncorrectEvents, nullptr);
    AssignRef<CGEventArray>(m_pOnCompleteEvents, nullptr);
}

void CGSequenceTriggerLevelObject::Send(CGEventArray* events)
{
    if (!events)
        return;
    // Without a frame or a logic VM the list is not sent; the VM reference is adopted and let go
    // on return.
    auto* frame = dynamic_cast<CGLevelFrame*>(GetLevelFrame());
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(frame ? frame->GetLogicVM() : nullptr);
    if (!vm)
        return;
    // A receiver may clear the device while its list is being sent.
    CRefPtr<CGEventArray> keep = CRefPtr<CGEventArray>::Share(events);
    events->SendAll(vm.Get(), frame);
}

void CGSequenceTriggerLevelObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    const CGDeviceCommand cmd = TakeDeviceCommand(event);
    if (!cmd.blTaken) {
        CGLevelObject::OnEvent(event);
        return;
    }
    // An empty text counts as reset, as does "reset" in any case; other text goes through ToInt,
    // and EnterNumber ignores a result below 1.
    if (cmd.blSkip)
        SkipGame();
    else if (cmd.pText && (!cmd.pText->HasText() || cmd.pText->CompareNoCase(u"reset") == 0))
        Reset();
    else if (cmd.pText)
        EnterNumber(cmd.pText->ToInt());
}

void CGSequenceTriggerLevelObject::EnterNumber(int32_t n)
{
    // Input after completion is ignored, because m_nCurIndex then equals the length. Example with
    // 3-1-4 at index 1: entering 1 sends the correct-events and moves to 2; entering 5 sends the
    // incorrect-events and returns to 0.
    if (n <= 0 || m_nCurIndex < 0 || m_nCurIndex >= GetLength())
        return;
    if (n == *m_arrSequence.GetAt(static_cast<uint32_t>(m_nCurIndex))) {
        Send(m_pOnCorrectEvents);
        // The index advances before CheckSolved, so the last right number brings it to the length.
        ++m_nCurIndex;
        CheckSolved();
    } else {
        Send(m_pOnIncorrectEvents);
        m_nCurIndex = 0;
    }
}

void CGSequenceTriggerLevelObject::Clear()
{
    m_arrSequence.Free();
    AssignRef<CGEventArray>(m_pOnCorrectEvents, nullptr);
    AssignRef<CGEventArray>(m_pOnIncorrectEvents, nullptr);
    AssignRef<CGEventArray>(m_pOnCompleteEvents, nullptr);
    CGLevelObject::Clear();
}

void CGSequenceTriggerLevelObject::Reset()
{
    const uint32_t before = m_nFlags;
    // Only solved bits the class may use are cleared, and OnFlagsChanged hears of those that were
    // on before as cleared, none as set.
    m_nFlags &= ~(kSolvedStateBits & m_nAvailableFlags);
    m_nCurIndex = 0;
    OnFlagsChanged(0, before & ~m_nFlags);
}

void CGSequenceTriggerLevelObject::SkipGame()
{
    // With an empty sequence the length is 0 and the code completes at once.
    m_nCurIndex = GetLength();
    CheckSolved();
}

void CGSequenceTriggerLevelObject::CheckSolved()
{
    if (m_nCurIndex < GetLength())
        return;
    const uint32_t before = m_nFlags;
    // Set bits reported are only those newly turned on; the complete-events are sent on every call
    // that reaches the length, whatever the flags were.
    m_nFlags |= kSolvedStateBits & m_nAvailableFlags;
    OnFlagsChanged(m_nFlags & ~before, 0);
    Send(m_pOnCompleteEvents);
}

bool CGSequenceTriggerLevelObject::Serialize(CGRecord& r)
{
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = 1;
    if (!r.Version(version, kVersion))
        return false;
    r.String(m_strName);
    r.Int32(m_nCurIndex);
    int32_t count = GetLength();
    // Writing stores the current length; reading gets the stored one, and each value read is
    // appended to the list.
    if (!r.Count(count, 4))
        return false;
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        int32_t value = r.IsWriting() ? *m_arrSequence.GetAt(static_cast<uint32_t>(i)) : 0;
        if (r.Int32(value) && r.IsReading() && !m_arrSequence.Add(value))
            return r.Fail();
    }
    // The three arrays follow in the fixed order correct, incorrect, complete, which reading and
    // writing share.
    PresenceThenRecord(r, m_pOnCorrectEvents);
    PresenceThenRecord(r, m_pOnIncorrectEvents);
    PresenceThenRecord(r, m_pOnCompleteEvents);
    return r.Ok();
}

// ---------------------------------------------------------------- editor table

namespace {

constexpr int32_t kEventArrayClassID = 1075;

// The code as text: the numbers joined by "-"; setting takes every piece that
// starts with a number.
bool GetSequenceParam(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetString(static_cast<const CGSequenceTriggerLevelObject*>(self)->GetSequenceText().c_str());
    return true;
}
bool SetSequenceParam(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Parses the text into the sequence and always reports success; m_nCurIndex is left as it was.
    static_cast<CGSequenceTriggerLevelObject*>(self)->SetSequenceText(in.m_strValue.c_str());
    return true;
}

} // namespace

constinit const CEditParamDesc CGSequenceTriggerLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Sequence Trigger"),
    EditParam<&CGSequenceTriggerLevelObject::m_nCurIndex>(u"m_nCurIndex", u"CurIndex (Read Only)").ReadOnly(),
    EditParamCustom(u"m_arrSequence", nEPT_String, u"Sequence (1-2-3-...)", &GetSequenceParam, &SetSequenceParam),
    EditParamObject<&CGSequenceTriggerLevelObject::m_pOnCorrectEvents>(u"m_pOnCorrectEvents", u"On Correct Events",
                                                                       kEventArrayClassID),
    EditParamObject<&CGSequenceTriggerLevelObject::m_pOnIncorrectEvents>(u"m_pOnIncorrectEvents",
                                                                         u"On Incorrect Events", kEventArrayClassID),
    EditParamObject<&CGSequenceTriggerLevelObject::m_pOnCompleteEvents>(u"m_pOnCompleteEvents",
                                                                        u"On Complete Events", kEventArrayClassID),
    EditParamButton<&CGSequenceTriggerLevelObject::Reset>(u"Init", u"Init"),
    EditParamButton<&CGSequenceTriggerLevelObject::SkipGame>(u"Skip", u"Skip"),
    QX_EDIT_GROUP_END(u"Sequence Trigger"),
};
QX_DEFINE_EDIT_PARAMS(CGSequenceTriggerLevelObject, &CGLevelObject::s_EditParams);

} // namespace QX20
