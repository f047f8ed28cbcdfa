#pragma once
// The rule events as the core sees them: message channels carry lists of them
// by counted reference and store them in their records. The level layer
// derives the twenty-four event kinds from CGEvent and registers the factory
// that builds them from a kind number; until it has, no kind can be created.

#include <cstdint>

#include "core/edit_params.h"
#include "core/record.h"

namespace QX20 {

class CGEvent : public CEditParams {
public:
    // A new event of the same kind and content (count 1, not processed); null
    // when it cannot be made.
    CGEvent* Clone() const override = 0;
    // The kind number (0-23).
    virtual int GetEventID() const = 0;
    // Both directions of the record after the kind (WriteEvent and ReadEvent
    // move the kind and count the nesting).
    virtual bool Serialize(CGRecord& r) = 0;
    virtual bool SetProcessed(bool processed)
    {
        m_blProcessed = processed;
        return true;
    }
    virtual bool IsProcessed() const { return m_blProcessed; }
    virtual bool ResetProcessed()
    {
        m_blProcessed = false;
        return true;
    }
    // Copies the content of another event (never the kind or the processed flag).
    virtual void CopyFrom(const CGEvent* source) = 0;

protected:
    CGEvent() = default;

private:
    bool m_blProcessed = false;
};

// Builds a new event (count 1) of a kind; null for a kind it does not know.
using PFNCreateEvent = CGEvent* (*)(int kind);

// Installs the event factory; answers the one it replaces (null for none).
PFNCreateEvent SetEventFactory(PFNCreateEvent factory);
PFNCreateEvent GetEventFactory();

// A new event (count 1) of kind 0-23; null for any other number or while no
// factory is installed.
CGEvent* CreateEvent(int kind);

// Event and channel records nest inside each other (lists in events, events in
// channels, channels in events): every reader or writer of such a record holds
// one level of the record's events family for the whole record (CGRecordDepth),
// so one bound counts both together and a crafted file cannot exhaust the
// stack. A refused level fails the whole record; this is its one log line.
inline constexpr const char16_t* kEventNestingRefusal = u"Event records nested deeper than %d levels: the %s fails";

// Reads the int32 kind, creates the event and lets it read the rest of its
// record, one nesting level deeper. Null (nothing leaked) for an unreadable or
// unknown kind (the record is left to the caller), for a record that cannot be
// read and past the nesting bound (both fail the record): records carry no
// length, so the caller cannot skip what was not understood.
CGEvent* ReadEvent(CGRecord& r);
// The int32 kind, then the event's record, one nesting level deeper; false
// (the record failed) for a null event, past the bound or when a field cannot
// be written.
bool WriteEvent(CGRecord& r, const CGEvent* event);

inline constexpr int kEventKindCount = 24;
int GetEventKindCount();
// The editor name of a kind ("CmdEvent" ... "SysCommand Event"); null otherwise.
const char16_t* GetEventKindName(int kind);
// The editor's kind list for arrays of events: kind id = index, the names above,
// new elements through CreateEvent.
extern const CEditKindTable g_EventKinds;

} // namespace QX20
