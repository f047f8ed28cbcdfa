#pragma once
// A control's queue of posted messages, and the bound on how deep delivery
// may nest: a control whose message makes it post again (a button whose own
// command is "Command <On>", a list that triggers itself) must not recurse
// until the stack runs out.

#include <cstdint>
#include <vector>

#include "core/gui_message_array.h"
#include "core/typed_array.h"

namespace QX20 {

class CGUIMsgQueue {
public:
    CGUIMsgQueue();
    ~CGUIMsgQueue() { Free(); }
    CGUIMsgQueue(const CGUIMsgQueue&) = delete;
    CGUIMsgQueue& operator=(const CGUIMsgQueue&) = delete;

    // Appends a record with copies of the texts; false (dropped) when it
    // cannot be stored.
    bool Push(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd, int32_t flags);
    // Moves the oldest record into the current one and answers it; null when empty.
    const CGUIMsg3* Pop();
    // Takes out the records of that message naming that control, oldest
    // first, into `taken`; the others keep their order.
    void TakeFor(const char16_t* ctrlID, int32_t msgID, std::vector<CGUIMsg3>* taken);
    // Deletes every record, keeping the storage.
    void RemoveAll();
    // Deletes every record and the storage.
    void Free();
    int GetCount() const { return static_cast<int>(m_arrMessages.GetCount()); }

private:
    CGOwnedArray<CGUIMsg3> m_arrMessages;
    CGUIMsg3 m_Current;
};

// One level of message delivery for the guard's life. Past kMaxDepth the
// delivery is refused (TooDeep) and one log line says so.
class CGUIDeliveryDepth {
public:
    static constexpr int kMaxDepth = 16;

    CGUIDeliveryDepth();
    ~CGUIDeliveryDepth() { --s_nDepth; }
    CGUIDeliveryDepth(const CGUIDeliveryDepth&) = delete;
    CGUIDeliveryDepth& operator=(const CGUIDeliveryDepth&) = delete;

    bool TooDeep() const { return m_blTooDeep; }
    static int Current() { return s_nDepth; }

private:
    bool m_blTooDeep = false;
    static inline int s_nDepth = 0;
};

} // namespace QX20
