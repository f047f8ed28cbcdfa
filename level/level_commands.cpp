// The level's registry of system commands, and running one.

#include "level/event_array.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/sys_command.h"

namespace QX20 {

// Runs every event of the command's list through the given VM, with the frame as their context. A
// command with no event list reports false, so it counts as not run.
bool CGSysCommand::Exec(CGLevelFrame* frame, CGLogicVM* vm)
{
    if (m_pEventsArray == nullptr) {
        return false;
    }
    return m_pEventsArray->SendAll(vm, frame);
}

// Linear search comparing each stored id with Compare() == 0, so the first match wins. A null id
// gives -1. AddSysCommand deletes any command with the same id before adding, so ids stay unique
// through it.
int CGLevel::IndexOfSysCommand(const char16_t* id) const
{
    if (id == nullptr) {
        return -1;
    }
    for (int i = 0; i < static_cast<int>(m_arrSysCommands.GetCount()); ++i) {
        if (m_arrSysCommands.ObjectAt(i)->m_strCmdID.Compare(id) == 0) {
            return i;
        }
    }
    return -1;
}

CGSysCommand* CGLevel::FindSysCommand(const char16_t* id) const
{
    const int index = IndexOfSysCommand(id);
    if (index < 0) {
        return nullptr;
    }
    CGSysCommand* command = m_arrSysCommands.ObjectAt(index);
    // The caller receives its own reference and must Release it. IndexOfSysCommand hands out only
    // an index.
    command->AddRef();
    return command;
}

bool CGLevel::ExecSysCommand(const char16_t* id)
{
    if (m_pLogicVM == nullptr || !m_blEnabled) {
        return false;
    }
    const int index = IndexOfSysCommand(id);
    if (index < 0) {
        return false;
    }
    CGSysCommand* command = m_arrSysCommands.ObjectAt(index);
    // A disabled command is refused before its flags are touched, so a one-time command that has
    // already run returns false here.
    if ((command->m_nCmdFlags & CGSysCommand::kFlagDisabled) != 0) {
        return false;
    }
    // The one-time mark is set before the events run, so a second request for the same id, even
    // one made by these events, is refused.
    if ((command->m_nCmdFlags & CGSysCommand::kFlagOneTime) != 0) {
        command->m_nCmdFlags |= CGSysCommand::kFlagDisabled;
    }
    // The events may change the registry; keep the command alive meanwhile.
    command->AddRef();
    const bool sent = command->Exec(m_pRootFrame, m_pLogicVM);
    command->Release();
    return sent;
}

bool CGLevel::AddSysCommand(const CGSysCommand* command)
{
    if (command == nullptr) {
        return false;
    }
    // Replacement rather than duplication: any command with this id is removed first. The registry
    // then stores its own clone, so later changes to the caller's object do not reach it.
    DeleteSysCommand(command->m_strCmdID.c_str());
    CGSysCommand* copy = CGSysCommand::Clone(command);
    if (copy == nullptr) {
        return false;
    }
    const bool added = m_arrSysCommands.AddObject(copy);
    // Drops the creation reference, which leaves the array holding the only one it took.
    copy->Release();
    return added;
}

bool CGLevel::MergeSysCommand(const CGSysCommand* command)
{
    if (command == nullptr) {
        return false;
    }
    const int index = IndexOfSysCommand(command->m_strCmdID.c_str());
    if (index < 0) {
        return AddSysCommand(command);
    }
    CGSysCommand* existing = m_arrSysCommands.ObjectAt(index);
    // Merging appends copies of the incoming events to the stored command. If the stored command
    // has no event list, none is made and the merge fails.
    if (existing->m_pEventsArray == nullptr) {
        return false;
    }
    return existing->m_pEventsArray->AppendCopies(command->m_pEventsArray);
}

bool CGLevel::DeleteSysCommand(const char16_t* id)
{
    const int index = IndexOfSysCommand(id);
    if (index < 0) {
        return false;
    }
    // The command is cleared while the registry still holds it, and only then is it removed from
    // the array.
    m_arrSysCommands.ObjectAt(index)->Clear();
    return m_arrSysCommands.RemoveObjectAt(index);
}

// Rules change commands through the frame they run in.
bool CGLevelFrame::AddSysCommand(const CGSysCommand* command)
{
    // These three forward to the owning level and return false when the frame has no level.
    return m_pLevel != nullptr && m_pLevel->AddSysCommand(command);
}

bool CGLevelFrame::MergeSysCommand(const CGSysCommand* command)
{
    return m_pLevel != nullptr && m_pLevel->MergeSysCommand(command);
}

bool CGLevelFrame::DeleteSysCommand(const char16_t* id)
{
    return m_pLevel != nullptr && m_pLevel->DeleteSysCommand(id);
}

} // namespace QX20
