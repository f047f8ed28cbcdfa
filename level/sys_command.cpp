/*
 * Defines the editor tables, copying and record layout of a system command (an id, flags and an
 * owned events array) and of the level event that operates on one. The event's operation decides
 * whether it owns a command: choosing "Exec SubRoutine" in the editor drops the command, and any
 * other choice creates one if none is held. Commands are deep-copied through Clone and CopyFrom,
 * so two events never share an events array. Serialize writes fields in a fixed order; the event's
 * subroutine strings exist only from record version 2 on.
 */
#include "level/sys_command.h"

#include <new>

#include "core/record.h"
#include "level/event_array.h"
#include "core/record_fields.h"

namespace QX20 {

namespace {

constexpr const char16_t* kCmdFlagNames[] = {u"OneTime", u"Disabled"};
constexpr int32_t kCmdFlagValues[] = {CGSysCommand::kFlagOneTime, CGSysCommand::kFlagDisabled};
// The count must match both arrays above.
constexpr CEditEnumTable kCmdFlags = {kCmdFlagNames, kCmdFlagValues, 2};

constexpr const char16_t* kOpNames[] = {u"Set SysCommand", u"Add SysCommandEvents", u"Delete SysCommand",
                                        u"Exec SubRoutine"};
constexpr int32_t kOpValues[] = {1, 2, 3, 4};
// The values 1 to 4 pair with the names by position; the count 4 must match both arrays.
constexpr CEditEnumTable kOpEnum = {kOpNames, kOpValues, 4};

// The operation: "Exec SubRoutine" drops the command, any other makes an empty
// one where none is held.
bool SetOpCode(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // The static cast holds because this setter is registered only in CGSysCommandEvent's table.
    auto* event = static_cast<CGSysCommandEvent*>(self);
    event->m_nOpCode = in.m_nValue;
    if (event->m_nOpCode == CGSysCommandEvent::kOpExecSubRoutine) {
        // The command's contents are cleared before the reference is released.
        if (event->m_pSysCmd)
            event->m_pSysCmd->Clear();
        AssignRef<CGSysCommand>(event->m_pSysCmd, nullptr);
    } else if (!event->m_pSysCmd) {
        MakeInto(event->m_pSysCmd);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- command

constinit const CEditParamDesc CGSysCommand::s_arrEditParams[] = {
    EditParamGroup(u"SysCmd properties"),
    EditParam<&CGSysCommand::m_strCmdID>(u"m_strCmdID", u"Command ID"),
    EditParamFlags<&CGSysCommand::m_nCmdFlags>(u"m_nCmdFlags", u"Flags", &kCmdFlags),
    EditParamObject<&CGSysCommand::m_pEventsArray>(u"m_pEventsArray", u"Events Array", 1075),
    QX_EDIT_GROUP_END(u"SysCmd properties"),
};
QX_DEFINE_EDIT_PARAMS(CGSysCommand, nullptr);

// A fresh command always owns an events array, which CopyFrom and Serialize work on.
CGSysCommand::CGSysCommand() { MakeInto(m_pEventsArray); }

CGSysCommand::~CGSysCommand() { Clear(); }

CGSysCommand* CGSysCommand::Clone(const CGSysCommand* other)
{
    // Answers null for a null source or when allocation fails.
    if (!other)
        return nullptr;
    auto* copy = new (std::nothrow) CGSysCommand();
    if (copy)
        copy->CopyFrom(other);
    return copy;
}

void CGSysCommand::Clear()
{
    // The array is emptied before the reference goes, so any other holder of the same array also
    // sees it empty.
    if (m_pEventsArray)
        m_pEventsArray->m_arrEvents.Clear();
    AssignRef<CGEventArray>(m_pEventsArray, nullptr);
    m_strCmdID.Free();
    m_nCmdFlags = 0;
}

bool CGSysCommand::CopyFrom(const CGSysCommand* other)
{
    if (!other)
        return false;
    // Copying onto itself succeeds without touching anything.
    if (other == this)
        return true;
    m_nCmdFlags = other->m_nCmdFlags;
    m_strCmdID = other->m_strCmdID;
    // Recreates the events array if Clear dropped it; fails only if creating it fails.
    if (!m_pEventsArray && !MakeInto(m_pEventsArray))
        return false;
    if (other->m_pEventsArray)
        return m_pEventsArray->CopyFrom(other->m_pEventsArray);
    // A source without an array leaves this command with an empty one rather than none.
    m_pEventsArray->m_arrEvents.Clear();
    return true;
}

bool CGSysCommand::Serialize(CGRecord& r)
{
    AnyVersionWord(r, 1);
    r.String(m_strCmdID);
    r.Int32(m_nCmdFlags);
    // The events array follows the id and flags; this order must stay for reading and writing
    // alike.
    return PresenceThenRecord(r, m_pEventsArray);
}

// ---------------------------------------------------------------- event

constinit const CEditParamDesc CGSysCommandEvent::s_arrEditParams[] = {
    EditParamGroup(u"SysCmd properties"),
    EditParamEnum<&CGSysCommandEvent::m_nOpCode>(u"m_nOpCode", u"Operation", &kOpEnum).WithSet(&SetOpCode),
    EditParamObject<&CGSysCommandEvent::m_pSysCmd>(u"m_pSysCmd", u"SysCommand", 1076),
    EditParam<&CGSysCommandEvent::m_strSubRoutineID>(u"m_strSubRoutineID", u"SubRoutineID")
        .Hint(u"CGString_SelectSubRoutine"),
    EditParam<&CGSysCommandEvent::m_strSubRoutineFrame>(u"m_strSubRoutineFrame", u"SubRoutine Frame")
        .Hint(u"CGString_FramePath"),
    EditParam<&CGSysCommandEvent::m_strCallFrame>(u"m_strCallFrame", u"Call Frame").Hint(u"CGString_FramePath"),
    QX_EDIT_GROUP_END(u"SysCmd properties"),
};
QX_DEFINE_EDIT_PARAMS(CGSysCommandEvent, &CGLevelEvent::s_EditParams);

// A new event holds a command; SetOpCode removes it when the operation becomes "Exec SubRoutine".
CGSysCommandEvent::CGSysCommandEvent() : CGLevelEvent(EGLEID_SysCommandEvent) { MakeInto(m_pSysCmd); }

CGSysCommandEvent::~CGSysCommandEvent()
{
    if (m_pSysCmd)
        m_pSysCmd->Clear();
    AssignRef<CGSysCommand>(m_pSysCmd, nullptr);
}

void CGSysCommandEvent::CopyFrom(const CGEvent* source)
{
    // The base fields are copied even when the source is of another kind, which then returns here
    // with the command unchanged.
    CGLevelEvent::CopyFrom(source);
    const auto* src = dynamic_cast<const CGSysCommandEvent*>(source);
    if (!src || src == this)
        return;
    if (m_pSysCmd)
        m_pSysCmd->Clear();
    AssignRef<CGSysCommand>(m_pSysCmd, nullptr);
    m_nOpCode = src->m_nOpCode;
    // A deep copy, or null when the source has no command.
    m_pSysCmd = CGSysCommand::Clone(src->m_pSysCmd);
    m_strSubRoutineID = src->m_strSubRoutineID;
    m_strSubRoutineFrame = src->m_strSubRoutineFrame;
    m_strCallFrame = src->m_strCallFrame;
}

bool CGSysCommandEvent::Serialize(CGRecord& r)
{
    int32_t version = 2;
    if (!CGLevelEvent::Serialize(r) || !r.Version(version, 2))
        return false;
    r.Int32(m_nOpCode);
    // Its result is not checked here; r.Ok() at the end reports the record's state.
    PresenceThenRecord(r, m_pSysCmd);
    // Version-1 records end after the command, so their subroutine strings keep their current
    // values. The strings are stored in this order, which differs from the editor's order.
    if (version >= 2) {
        r.String(m_strSubRoutineID);
        r.String(m_strCallFrame);
        r.String(m_strSubRoutineFrame);
    }
    return r.Ok();
}

} // namespace QX20
