/*
 * Carries out CGRecord's field calls, its read measures and its depth guard. Each field call stops
 * at once on a stuck failure, moves through the file when the record was made over one and through
 * the buffer otherwise, and passes the stream's answer to Move, which makes a false answer stick.
 * Count and Version add checks of their own when reading and end through Fail. A CGRecordDepth
 * raises its family's counter when made and lowers it when destroyed, so guards must nest like
 * scopes.
 */
#include "core/record.h"

#include "core/file.h"
#include "core/log.h"
#include "core/mem_buffer.h"

namespace QX20 {

// Each field is one call on whichever stream the record runs over; the two
// streams' calls keep their own rules (a file writes a string up to its first
// zero unit, a buffer as stored).

bool CGRecord::Int32(int32_t& v) {
    if (m_blFailed)
        return false;
    if (m_pFile)
        return Move(IsReading() ? m_pFile->ReadInt32(v) : m_pFile->WriteInt32(v));
    return Move(IsReading() ? m_pBuffer->ReadInt32(v) : m_pBuffer->AppendInt32(v));
}

bool CGRecord::UInt32(uint32_t& v) {
    if (m_blFailed)
        return false;
    if (m_pFile)
        return Move(IsReading() ? m_pFile->ReadUInt32(v) : m_pFile->WriteUInt32(v));
    return Move(IsReading() ? m_pBuffer->ReadUInt32(v) : m_pBuffer->AppendUInt32(v));
}

bool CGRecord::Float(float& v) {
    if (m_blFailed)
        return false;
    if (m_pFile)
        return Move(IsReading() ? m_pFile->ReadFloat(v) : m_pFile->WriteFloat(v));
    return Move(IsReading() ? m_pBuffer->ReadFloat(v) : m_pBuffer->AppendFloat(v));
}

bool CGRecord::Bool8(bool& v) {
    if (m_blFailed)
        return false;
    if (m_pFile)
        return Move(IsReading() ? m_pFile->ReadBool8(v) : m_pFile->WriteBool8(v));
    return Move(IsReading() ? m_pBuffer->ReadBool8(v) : m_pBuffer->AppendBool8(v));
}

bool CGRecord::Bool32(bool& v) {
    if (m_blFailed)
        return false;
    if (m_pFile)
        return Move(IsReading() ? m_pFile->ReadBool32(v) : m_pFile->WriteBool32(v));
    return Move(IsReading() ? m_pBuffer->ReadBool32(v) : m_pBuffer->AppendBool32(v));
}

bool CGRecord::String(CGString& s) {
    if (m_blFailed)
        return false;
    if (m_pFile)
        return Move(IsReading() ? m_pFile->ReadString(s) : m_pFile->WriteString(s));
    return Move(IsReading() ? m_pBuffer->ReadString(s) : m_pBuffer->AppendString(s));
}

bool CGRecord::Bytes(void* data, uint32_t n) {
    if (m_blFailed)
        return false;
    // An empty block returns before either stream is touched, so data is never used when n is 0.
    if (n == 0)
        return true;
    if (m_pFile)
        return Move(IsReading() ? m_pFile->ReadBytes(data, n) : m_pFile->WriteBytes(data, n));
    // Append answers how many bytes it took; only all n count as moved.
    return Move(IsReading() ? m_pBuffer->ReadBytes(data, n) : m_pBuffer->Append(data, n) == n);
}

bool CGRecord::Count(int32_t& n, uint32_t minItemBytes) {
    if (m_blFailed)
        return false;
    if (IsWriting())
        return Int32(n);
    if (m_pFile)
        return Move(m_pFile->ReadCount(n, minItemBytes));
    int32_t c = 0;
    if (!Int32(c))
        return false;
    // A negative stored count becomes 0 and so always passes the fit check below.
    if (c < 0)
        c = 0;
    // The product is taken in 64 bits so it cannot wrap: a count of 2,000,000,000 with 4-byte
    // items needs 8,000,000,000 bytes and fails against, say, 100 bytes left.
    if (static_cast<int64_t>(c) * minItemBytes > BytesLeft())
        return Fail();
    n = c;
    return true;
}

bool CGRecord::Version(int32_t& v, int32_t current, int32_t oldest) {
    if (m_blFailed)
        return false;
    if (IsWriting()) {
        v = current;
        return Int32(v);
    }
    int32_t stored = 0;
    if (!Int32(stored))
        return false;
    // With current 3 and oldest 1, a stored 0 or 4 fails the record while 1, 2 or 3 is taken.
    if (stored < oldest || stored > current)
        return Fail();
    v = stored;
    return true;
}

int64_t CGRecord::BytesLeft() const {
    if (IsWriting())
        return 0;
    return m_pFile ? m_pFile->GetBytesLeft() : static_cast<int64_t>(m_pBuffer->GetBytesLeft());
}

float CGRecord::ReadProgress() const {
    if (IsWriting())
        return 0.0f;
    if (m_pFile)
        return m_pFile->GetReadProgress();
    const uint32_t size = m_pBuffer->GetSize();
    // The part read over the whole: 100 bytes with 25 left gives 75 / 100 = 0.75; an empty buffer
    // answers 0 instead of dividing by zero.
    return size == 0 ? 0.0f : static_cast<float>(size - m_pBuffer->GetBytesLeft()) / static_cast<float>(size);
}

int CGRecordDepth::Bound(ERecordNesting family) {
    switch (family) {
    case ERecordNesting::Events:
        return kMaxEvents;
    case ERecordNesting::Objects:
        return kMaxObjects;
    case ERecordNesting::Effects:
        return kMaxEffects;
    case ERecordNesting::Controls:
        return kMaxControls;
    case ERecordNesting::MovieLayers:
        return kMaxMovieLayers;
    }
    // Reached only for a value outside the enumeration; a bound of 0 refuses even the first level.
    return 0;
}

CGRecordDepth::CGRecordDepth(CGRecord& r, ERecordNesting family, const char16_t* refusalLog)
    : m_Record(r), m_eFamily(family) {
    // The counter goes up even for a refused level, so the destructor's decrement always balances
    // it.
    const int depth = ++r.m_nDepth[static_cast<int>(family)];
    // With kMaxEvents at 32, the 32nd nested level passes and the 33rd is refused.
    if (depth <= Bound(family))
        return;
    m_blTooDeep = true;
    // Once the record has failed, every level still open unwinds; one line says why.
    if (r.Ok() && refusalLog)
        WriteLogLine(nullptr, refusalLog, Bound(family), r.IsReading() ? u"read" : u"write");
    r.Fail();
}

bool ReadRecordFileWith(const char16_t* name, const CGRecordContext& context, bool (*read)(CGRecord&, void*),
                        void* user) {
    CGFile file;
    if (!name || !file.OpenWithFallback(name))
        return false;
    // The record keeps its own copy of the context, so the routine's changes to it stay inside
    // this read.
    CGRecord r(file, CGRecord::Mode::Read, context);
    // Both checks count: a routine may answer true after ignoring a failed field, or refuse on its
    // own after every field moved.
    return read(r, user) && r.Ok();
}

} // namespace QX20
