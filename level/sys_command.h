#pragma once
// A system command: a named list of events that the level runs on request
// (the HUD's skip, help and back buttons run "SysCmd_BtnSkip" and its kin),
// and kind 23, the event through which rules set, extend and delete commands
// or run a rule of any frame like a subroutine.

#include <cstdint>

#include "core/edit_params.h"
#include "level/event.h"

namespace QX20 {

class CGEventArray;
class CGLevelFrame;
class CGLogicVM;

class CGSysCommand : public CEditParams {
public:
    enum : int32_t { kFlagOneTime = 0x1, kFlagDisabled = static_cast<int32_t>(0x80000000u) };

    CGSysCommand();
    ~CGSysCommand() override;

    int GetClassID() const override { return 1076; }
    // A new command (count 1) copied from this one.
    CGSysCommand* Clone() const override { return Clone(this); }
    // A new command (count 1) copied from the other; null for null.
    static CGSysCommand* Clone(const CGSysCommand* other);
    // Releases the events array (the member becomes null), empties the id and the flags.
    void Clear();
    // Flags, id, and clones of the other's events into this command's array
    // (made when missing, emptied first); false for null.
    bool CopyFrom(const CGSysCommand* other);

    // Sends every event through the engine with the frame as sender; false
    // without events.
    bool Exec(CGLevelFrame* frame, CGLogicVM* vm);

    // int32 version (any), id, flags, presence word and the event-array record;
    // read into the existing array, made when missing.
    bool Serialize(CGRecord& r);

    int32_t m_nCmdFlags = 0;
    CGString m_strCmdID = u"SysCmd_";
    CGEventArray* m_pEventsArray = nullptr;  // counted

    QX_DECLARE_EDIT_PARAMS();
};

// Kind 23.
class CGSysCommandEvent : public CGLevelEvent {
public:
    enum : int32_t { kOpSetSysCommand = 1, kOpAddSysCommandEvents = 2, kOpDeleteSysCommand = 3, kOpExecSubRoutine = 4 };

    CGSysCommandEvent();
    ~CGSysCommandEvent() override;

    // From a kind-23 source: its operation, a clone of its command (or none)
    // and the three strings; this event's own command is released first.
    void CopyFrom(const CGEvent* source) override;
    bool Serialize(CGRecord& r) override;

    int32_t m_nOpCode = kOpSetSysCommand;
    CGSysCommand* m_pSysCmd = nullptr;  // counted; made by the constructor
    CGString m_strSubRoutineID;
    CGString m_strSubRoutineFrame;
    CGString m_strCallFrame;

    QX_DECLARE_EDIT_PARAMS();
};

} // namespace QX20
