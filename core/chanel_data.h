#pragma once
// Message channels: small serialised orders that one part of the game hands
// to another (a GUI button to the level, a rule's event to the GUI, a level
// object to the HUD). Every channel has a send method, a handler and an
// address; its kind decides the payload: rule events, an order for a GUI
// button, two command strings, or a list of GUI messages.

#include <cstdint>
#include <new>

#include "core/edit_params.h"
#include "core/event_base.h"
#include "core/typed_array.h"
#include "core/string.h"

namespace QX20 {

class CGRecord;
class CGUIMessageArray;

enum EGChanelDataKind : int32_t {
    nCDK_None = 0,
    nCDK_LVMEvents = 1,
    nCDK_GUIButton = 2,
    nCDK_CmdString = 3,
    nCDK_GUIMessage = 4,
};

// Send methods (m_nMethod).
enum EGChanelMethod : int32_t {
    nCDM_DoNoting = 0,
    nCDM_Send = 1,
    nCDM_Post = 2,
};

// Handlers (m_nHdl).
enum EGChanelHandler : int32_t {
    nCDH_ToSystem = 0,
    nCDH_ToObject = 1,
};

// Command flags of the GUI-button kind (m_nCmdFlags).
enum EGChanelCmdFlags : int32_t {
    nCDF_SetVisible = 1,
    nCDF_SetChanelData = 2,
    nCDF_Reset = 4,
};

class CGChanelData : public CEditParams {
public:
    ~CGChanelData() override;

    int GetClassID() const override { return 2048; }
    int GetKind() const { return m_nKind; }

    // Copies method, handler and address (never the kind); false for a null other.
    virtual bool CopyFrom(const CGChanelData* other);
    // Frees both address strings.
    virtual void Clear();
    // A new channel of the same kind copied from this one.
    CGChanelData* Clone() const override = 0;
    // Both directions of the record: writing starts with the kind, reading
    // after it (ReadChanelData takes the kind). The base part goes first, then
    // the kind's own (SerializeKind); the events and channels a kind holds are
    // moved through the same record.
    bool Serialize(CGRecord& r);

    int32_t m_nMethod = nCDM_Send;
    int32_t m_nHdl = nCDH_ToSystem;
    CGString m_strAddrPath;
    CGString m_strAddrObj;

    // Channels nest (a return channel, an event that holds a channel): records
    // deeper than this, counted together with the events (kEventNestingRefusal),
    // are refused, so a crafted file cannot exhaust the stack.
    static constexpr int kMaxNesting = CGRecordDepth::kMaxEvents;

    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGChanelData(int kind) : m_nKind(kind) {}

    // The kind's part of the record, after the base part; nothing by default.
    virtual bool SerializeKind(CGRecord& r);
    // A kind that holds events or channels: its writes count one nesting level.
    virtual bool HoldsRecords() const { return false; }

    // What every kind's Clone does: a new channel of the kind copied from source.
    template <class Kind>
    static Kind* CloneOf(const Kind& source)
    {
        auto* copy = new (std::nothrow) Kind();
        if (copy)
            copy->CopyFrom(&source);
        return copy;
    }

    int32_t m_nKind = nCDK_None;

private:
    // The record without the writer's nesting level.
    bool SerializeRecord(CGRecord& r);
};

// Kind 1: rule events, shared by counted reference.
class CGLVMEventChanelData : public CGChanelData {
public:
    CGLVMEventChanelData() : CGChanelData(nCDK_LVMEvents) {}
    ~CGLVMEventChanelData() override;

    int GetClassID() const override { return 2049; }
    // Appends other's events (the same objects) to this list.
    bool CopyFrom(const CGChanelData* other) override;
    void Clear() override;
    CGLVMEventChanelData* Clone() const override { return CloneOf(*this); }

    int GetEventCount() const { return static_cast<int>(m_arrEvents.GetCount()); }
    // The event without a new reference; null out of range.
    CGEvent* GetEvent(int index) const;
    // Appends the event, taking a reference of its own.
    bool AddEvent(CGEvent* event);
    bool RemoveEvent(int index);
    // Releases every event and keeps the list's block.
    void ReleaseEvents();
    bool SwapEvents(int i, int j);

    QX_DECLARE_EDIT_PARAMS();

protected:
    bool SerializeKind(CGRecord& r) override;
    bool HoldsRecords() const override { return true; }

private:
    CGRefArray<CGEvent> m_arrEvents;
};

// Kind 2: an order for a GUI button.
class CGGUIButtonChanelData : public CGChanelData {
public:
    CGGUIButtonChanelData() : CGChanelData(nCDK_GUIButton) {}
    ~CGGUIButtonChanelData() override;

    int GetClassID() const override { return 2050; }
    // Flags, visibility and a clone of other's return channel; not the channel id.
    bool CopyFrom(const CGChanelData* other) override;
    // Releases the return channel only.
    void Clear() override;
    CGGUIButtonChanelData* Clone() const override { return CloneOf(*this); }

    CGChanelData* GetReturnChanelData() const { return m_pReturnChanelData; }
    // Holds the given channel (or none); false, nothing changed, when the
    // channel would end up inside its own return chain.
    bool SetReturnChanelData(CGChanelData* chanel);
    void DeleteReturnChanelData();

    CGString m_strChanelID;
    int32_t m_nCmdFlags = 0;
    bool m_blVisible = false;

    QX_DECLARE_EDIT_PARAMS();

protected:
    bool SerializeKind(CGRecord& r) override;
    bool HoldsRecords() const override { return true; }

private:
    CGChanelData* m_pReturnChanelData = nullptr;  // counted
};

// Kind 3: a command and a sub-command.
class CGCmdStringChanelData : public CGChanelData {
public:
    CGCmdStringChanelData() : CGChanelData(nCDK_CmdString) {}
    ~CGCmdStringChanelData() override;

    int GetClassID() const override { return 2051; }
    bool CopyFrom(const CGChanelData* other) override;
    void Clear() override;
    CGCmdStringChanelData* Clone() const override { return CloneOf(*this); }

    CGString m_strCmd;
    CGString m_strCmd2;

    QX_DECLARE_EDIT_PARAMS();

protected:
    bool SerializeKind(CGRecord& r) override;
};

// Kind 4: a list of GUI messages.
class CGGUIMsgChanelData : public CGChanelData {
public:
    CGGUIMsgChanelData();
    ~CGGUIMsgChanelData() override;

    int GetClassID() const override { return 2052; }
    // The messages are copied into this channel's own list, when it has one.
    bool CopyFrom(const CGChanelData* other) override;
    // Empties the list, releases it and forgets it.
    void Clear() override;
    CGGUIMsgChanelData* Clone() const override { return CloneOf(*this); }

    // The list without a new reference; null after Clear.
    CGUIMessageArray* GetMessageArray() const { return m_parrGUIMsg; }

    QX_DECLARE_EDIT_PARAMS();

protected:
    bool SerializeKind(CGRecord& r) override;

private:
    CGUIMessageArray* m_parrGUIMsg = nullptr;  // counted
};

// A new channel (count 1) of kind 1-4 with its defaults; null otherwise.
CGChanelData* CreateChanelData(int kind);
// Reads the int32 kind, creates the channel and lets it read its record, one
// nesting level deeper. Null for an unreadable or unknown kind (the rest of
// that record stays unread, the record left to the caller), for a record that
// cannot be read and past the nesting bound (both fail the record).
CGChanelData* ReadChanelData(CGRecord& r);
// 0, 1, 2, 3 give 1, 2, 3, 4; anything else -1.
int GetChanelDataKindByIndex(int index);
// "LVM Events", "GUI Button", "Command String", "GUI Message" for 1-4; null otherwise.
const char16_t* GetChanelDataKindName(int kind);
// The editor's kind list for channel parameters: ids 1-4 with their names.
extern const CEditKindTable g_ChanelDataKinds;

// ---------------------------------------------------------------- routes

// Receives a channel that the GUI hands to the level (a clicked button's).
class IGChanelDataReceiver {
public:
    virtual bool OnChanelData(CGChanelData* chanel) = 0;

protected:
    ~IGChanelDataReceiver() = default;
};

// Receives a channel that the level hands to the GUI (a channel-data event's).
class IGLevelCommandReceiver {
public:
    virtual bool OnLevelCommand(CGChanelData* chanel) = 0;

protected:
    ~IGLevelCommandReceiver() = default;
};

// The rule engine acts only on a kind-1 channel sent ("Method Send") to the
// system: its events go through the event routing of the active frame.
bool IsLevelEventOrder(const CGChanelData* chanel);

// What the GUI does with a channel from the level.
enum EGChanelGUIRoute : int32_t {
    nCGR_Ignore = 0,             // any other channel: answered false
    nCGR_ToControl = 1,          // the addressed control's level command receives it
    nCGR_ToControlNoSend = 2,    // the control is looked up (answered true) but only a send reaches it
    nCGR_MessagesToControls = 3, // each message goes to the control it names, whatever the method
};
EGChanelGUIRoute GetChanelGUIRoute(const CGChanelData* chanel);

} // namespace QX20
