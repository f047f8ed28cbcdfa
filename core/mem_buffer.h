#pragma once
// The byte buffer that whole files are read into, the player profile is built
// in before its single write (core/profile_buffer.h), and scrambling uses as
// scratch space.

#include <cstdint>

#include "core/string.h"

namespace QX20 {

class CGFile;

class CGMemBuffer {
public:
    CGMemBuffer() = default;
    ~CGMemBuffer() { Free(); }
    CGMemBuffer(const CGMemBuffer&) = delete;
    CGMemBuffer& operator=(const CGMemBuffer&) = delete;

    void Free();
    // Keeps the content when the block holds n; otherwise a new block of exactly
    // n bytes (content undefined, read position 0).
    bool SetSize(uint32_t n);
    // Ensures a block larger than n bytes, keeping the used bytes.
    bool Reserve(uint32_t n);
    // Copies up to the capacity to the start; answers the bytes copied.
    uint32_t Assign(uint32_t n, const void* bytes);
    // Grows as needed once a block exists; answers n, or 0 when nothing was appended.
    uint32_t Append(const void* bytes, uint32_t n);
    // Copies what is left up to n bytes from the read position; answers the count.
    uint32_t Read(uint32_t n, void* out);
    // Moves the read position when p < size; answers the read position.
    uint32_t SetReadPos(uint32_t p);
    // The used bytes in one write; answers the bytes written.
    uint32_t WriteToFile(CGFile& file) const;

    uint8_t* GetData() { return m_pData; }
    const uint8_t* GetData() const { return m_pData; }
    uint32_t GetSize() const { return m_nSize; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    uint32_t GetReadPos() const { return m_nReadPos; }
    uint32_t GetBytesLeft() const { return m_nReadPos < m_nSize ? m_nSize - m_nReadPos : 0; }

    // Records in the binary record form. A reader takes its field only when all
    // its bytes are left (the target keeps its value otherwise); a writer
    // answers true only when every byte was appended.
    bool ReadInt32(int32_t& v);
    bool ReadUInt32(uint32_t& v);
    bool ReadFloat(float& v);
    bool ReadBool8(bool& v);
    bool ReadBool32(bool& v);
    bool ReadBytes(void* out, uint32_t n);
    // The string record; a count larger than the bytes left fails with an empty string.
    bool ReadString(CGString& s);
    bool AppendInt32(int32_t v);
    bool AppendUInt32(uint32_t v);
    bool AppendFloat(float v);
    bool AppendBool8(bool v);
    bool AppendBool32(bool v);
    // The string record with the length as stored.
    bool AppendString(const CGString& s);

private:
    uint8_t* m_pData = nullptr;
    uint32_t m_nSize = 0;
    uint32_t m_nCapacity = 0;
    uint32_t m_nReadPos = 0;
};

} // namespace QX20
