#pragma once
// The rule events as the core sees them: message channels carry lists of them
// by counted reference and store them in their records. The level layer
// derives the twenty-four event kinds from CGEvent and registers the factory
// that builds them from a kind number; until it has, no kind can be created.

#include <cstdint>

#include "core/edit_params.h"

namespace QX20 {

class CGFile;

class CGEvent : public CEditParams {
public:
    // A new event of the same kind and content (count 1, not processed); null
    // when it cannot be made.
    CGEvent* Clone() const override = 0;
    // The kind number (0-23).
    virtual int GetEventID() const = 0;
    // The whole record, beginning with the int32 kind; false when the file is not open.
    virtual bool Write(CGFile* file) const = 0;
    // The record after the kind; false when the file is not open.
    virtual bool Read(CGFile* file) = 0;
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
// Null when the file is not open; reads the int32 kind, creates the event and
// lets it read the rest of its record. Null (nothing leaked) for an unreadable
// or unknown kind, for a record that cannot be read, and past the nesting bound:
// records carry no length, so the caller cannot skip what was not understood.
CGEvent* ReadEvent(CGFile* file);

// Event and channel records nest inside each other (lists in events, events in
// channels, channels in events). Each reader or writer of such a record holds
// one level for the whole record, so one bound counts every family together and
// a crafted file cannot exhaust the stack. Main thread only.
class CGRecordNesting {
public:
    enum EDirection { nReading = 0, nWriting = 1 };
    static constexpr int kMaxDepth = 32;

    // Enters one level; entering the outermost record forgets an earlier refusal.
    // A guard made with counted false counts nothing (a routine that serves both
    // directions counts only the one its callers do not).
    explicit CGRecordNesting(EDirection direction, bool counted = true);
    ~CGRecordNesting();
    CGRecordNesting(const CGRecordNesting&) = delete;
    CGRecordNesting& operator=(const CGRecordNesting&) = delete;

    // This level lies beyond the bound (the refusal is remembered, see below).
    bool TooDeep() const { return m_blTooDeep; }
    // A level was refused since the outermost record began: a reader that keeps
    // going past a missing part (an optional channel) still fails as a whole.
    static bool WasRefused(EDirection direction);

    // What every reader of a nesting record does: reads it through `read` (a
    // new object or null) one reading level deeper. Null past the bound, and
    // null (the object released) when a level below was refused: a nested
    // record refused spoils the whole chain.
    template <class Read>
    static auto ReadLevel(Read read) -> decltype(read())
    {
        CGRecordNesting depth(nReading);
        if (depth.TooDeep())
            return nullptr;
        auto* record = read();
        if (record && WasRefused(nReading)) {
            record->Release();
            return nullptr;
        }
        return record;
    }

private:
    EDirection m_eDirection;
    bool m_blCounted;
    bool m_blTooDeep = false;
};

inline constexpr int kEventKindCount = 24;
int GetEventKindCount();
// The editor name of a kind ("CmdEvent" ... "SysCommand Event"); null otherwise.
const char16_t* GetEventKindName(int kind);
// The editor's kind list for arrays of events: kind id = index, the names above,
// new elements through CreateEvent.
extern const CEditKindTable g_EventKinds;

} // namespace QX20
