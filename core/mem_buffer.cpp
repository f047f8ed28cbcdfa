/*
 * Holds one growable byte block with a used size and a separate read position: writers append at
 * the size, and readers consume from the read position. The typed record methods are built on
 * Append and Read. Numbers travel as their raw 4-byte images, bools as one byte or as an int32 of
 * 0 or 1, and strings as an int32 unit count followed by 2 bytes per UTF-16 unit. A block must
 * exist, through SetSize or Reserve, before Assign or Append take anything.
 */
#include "core/mem_buffer.h"

#include <bit>
#include <cstring>
#include <new>

#include "core/file.h"

namespace QX20 {

// Records are moved as raw little-endian bytes.
static_assert(std::endian::native == std::endian::little, "records assume a little-endian host");

void CGMemBuffer::Free() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = m_nCapacity = m_nReadPos = 0;
}

bool CGMemBuffer::SetSize(uint32_t n) {
    if (m_pData && m_nCapacity != 0 && m_nCapacity >= n) {
        m_nSize = n;
        return true;
    }
    // The old block is freed before the new one is asked for, so a failed allocation leaves the
    // buffer empty, with size, capacity and read position all 0.
    Free();
    m_pData = new (std::nothrow) uint8_t[n];
    if (!m_pData)
        return false;
    m_nSize = m_nCapacity = n;
    return true;
}

bool CGMemBuffer::Reserve(uint32_t n) {
    // An existing block larger than n is kept as it is, and only the size is set to n.
    if (m_pData && m_nCapacity > n) {
        m_nSize = n;
        return true;
    }
    uint8_t* block = new (std::nothrow) uint8_t[n];
    if (!block)
        return false;
    if (m_pData)
        std::memcpy(block, m_pData, m_nSize < n ? m_nSize : n);
    delete[] m_pData;
    m_pData = block;
    m_nCapacity = n;
    if (m_nSize > n)
        m_nSize = n;
    return true;
}

uint32_t CGMemBuffer::Assign(uint32_t n, const void* bytes) {
    if (!m_pData || !bytes || n == 0)
        return 0;
    const uint32_t count = n < m_nCapacity ? n : m_nCapacity;
    std::memcpy(m_pData, bytes, count);
    m_nSize = count;
    return count;
}

uint32_t CGMemBuffer::Append(const void* bytes, uint32_t n) {
    if (!m_pData || !bytes || n == 0)
        return 0;
    // Rejects a length whose sum with the size would wrap past 32 bits, for example size 16 with n
    // = UINT32_MAX - 10.
    if (n > UINT32_MAX - m_nSize)
        return 0;
    if (m_nSize + n > m_nCapacity) {
        // Reserve can move the size, so it is saved and put back before the copy; the new block
        // holds exactly size + n bytes.
        const uint32_t size = m_nSize;
        if (!Reserve(m_nSize + n))
            return 0;
        m_nSize = size;
    }
    std::memcpy(m_pData + m_nSize, bytes, n);
    m_nSize += n;
    return n;
}

uint32_t CGMemBuffer::Read(uint32_t n, void* out) {
    if (m_nReadPos >= m_nSize || !m_pData || !out)
        return 0;
    const uint32_t left = m_nSize - m_nReadPos;
    const uint32_t count = n < left ? n : left;
    std::memcpy(out, m_pData + m_nReadPos, count);
    m_nReadPos += count;
    return count;
}

uint32_t CGMemBuffer::SetReadPos(uint32_t p) {
    if (p < m_nSize)
        m_nReadPos = p;
    return m_nReadPos;
}

uint32_t CGMemBuffer::WriteToFile(CGFile& file) const {
    if (!m_pData || m_nSize == 0)
        return 0;
    return file.Write(m_nSize, m_pData);
}

// ---- Records ----------------------------------------------------------------

bool CGMemBuffer::ReadBytes(void* out, uint32_t n) {
    // Checking the bytes left first makes each record all or nothing: with 3 bytes left, a 4-byte
    // read fails and copies nothing.
    if (!out || n > GetBytesLeft())
        return false;
    return n == 0 || Read(n, out) == n;
}

bool CGMemBuffer::ReadInt32(int32_t& v) { return ReadBytes(&v, 4); }
bool CGMemBuffer::ReadUInt32(uint32_t& v) { return ReadBytes(&v, 4); }
bool CGMemBuffer::ReadFloat(float& v) { return ReadBytes(&v, 4); }

bool CGMemBuffer::ReadBool8(bool& v) {
    uint8_t b = 0;
    if (!ReadBytes(&b, 1))
        return false;
    v = b != 0;
    return true;
}

bool CGMemBuffer::ReadBool32(bool& v) {
    int32_t w = 0;
    if (!ReadInt32(w))
        return false;
    v = w != 0;
    return true;
}

bool CGMemBuffer::ReadString(CGString& s) {
    int32_t count = 0;
    if (!ReadInt32(count))
        return false;
    s.Clear();
    // A zero or negative count is read as an empty string and still succeeds.
    if (count <= 0)
        return true;
    // The count is checked against what is left before anything is allocated.
    if (static_cast<uint32_t>(count) > GetBytesLeft() / 2)
        return false;
    if (!s.SetLength(count)) {
        s.Clear();
        return false;
    }
    char16_t* units = s.GetBuffer();
    // Each unit takes 2 bytes: with 10 bytes left, a count up to 5 passes the check above and 10
    // bytes are read.
    Read(static_cast<uint32_t>(count) * 2, units);
    // The string is then cut to StrLen16 of the units just read.
    s.Truncate(static_cast<int>(StrLen16(units)));
    return true;
}

bool CGMemBuffer::AppendInt32(int32_t v) { return Append(&v, 4) == 4; }
bool CGMemBuffer::AppendUInt32(uint32_t v) { return Append(&v, 4) == 4; }
bool CGMemBuffer::AppendFloat(float v) { return Append(&v, 4) == 4; }
bool CGMemBuffer::AppendBool8(bool v) {
    const uint8_t b = v ? 1 : 0;
    return Append(&b, 1) == 1;
}
bool CGMemBuffer::AppendBool32(bool v) { return AppendInt32(v ? 1 : 0); }

bool CGMemBuffer::AppendString(const CGString& s) {
    // A string without a buffer is written as count 0 with no units after it.
    const int32_t length = s.GetBuffer() ? s.GetLength() : 0;
    if (!AppendInt32(length))
        return false;
    if (length < 1)
        return true;
    const uint32_t bytes = static_cast<uint32_t>(length) * 2;
    return Append(s.GetBuffer(), bytes) == bytes;
}

} // namespace QX20
