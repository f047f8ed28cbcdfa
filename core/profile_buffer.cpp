/*
 * Holds the two profile buffers and the pending-achievement record, which is written and read
 * through WriteRecord and ReadRecord driven by Serialize.
 */
#include "core/profile_buffer.h"

#include "core/record.h"

namespace QX20 {

CGMemBuffer g_ProfileWriteBuffer;
CGMemBuffer g_ProfileReadBuffer;

bool WriteStringToProfileBuffer(const CGString& s) { return g_ProfileWriteBuffer.AppendString(s); }

bool ReadStringFromBuffer(CGString& s, CGMemBuffer& buffer) { return buffer.ReadString(s); }

bool CGPendingAchievement::Serialize(CGRecord& r) {
    int32_t version = 1;
    return r.Int32(version) && r.Int32(m_nBit) && r.Float(m_fDelay);
}

bool CGPendingAchievement::WriteToBuffer(CGMemBuffer& buffer) const { return WriteRecord(*this, buffer); }

bool CGPendingAchievement::ReadFromBuffer(CGMemBuffer& buffer) {
    // Reading into a temporary copy keeps this object unchanged when the record fails.
    CGPendingAchievement stored;
    if (!ReadRecord(stored, buffer))
        return false;
    Assign(stored);
    return true;
}

} // namespace QX20
