#pragma once
// The player profile's buffers: the profile is built in one buffer before its
// single write and read back from another, with the few records that only
// the profile stores.

#include "core/mem_buffer.h"
#include "core/string.h"

namespace QX20 {

class CGRecord;

// The profile is built in the first and read back from the second.
extern CGMemBuffer g_ProfileWriteBuffer;
extern CGMemBuffer g_ProfileReadBuffer;

// The string record into the profile write buffer.
bool WriteStringToProfileBuffer(const CGString& s);
// The string record from a buffer at its read position.
bool ReadStringFromBuffer(CGString& s, CGMemBuffer& buffer);

// A queued achievement of the player profile.
class CGPendingAchievement {
public:
    void Clear() { m_nBit = 0; m_fDelay = 0.0f; }
    void Assign(const CGPendingAchievement& other) { m_nBit = other.m_nBit; m_fDelay = other.m_fDelay; }
    int GetBit() const { return m_nBit; }

    // Record: int32 version 1, int32 bit, float delay.
    bool Serialize(CGRecord& r);
    bool WriteToBuffer(CGMemBuffer& buffer) const;
    // A record that does not arrive whole changes nothing.
    bool ReadFromBuffer(CGMemBuffer& buffer);

    int m_nBit = -1;
    float m_fDelay = 0.0f;
};

} // namespace QX20
