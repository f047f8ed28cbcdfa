#pragma once
// The engine's only string: growable, zero-terminated UTF-16 with a cached
// CRC-32 of its bytes that owners of text lists use as a change hash.

#include <cstddef>
#include <cstdint>

#include "core/ptr_array.h"

namespace QX20 {

// Standard reflected CRC-32 (zlib, PNG); 0 for a null block.
uint32_t Crc32(const void* bytes, size_t n);

// Length of a zero-terminated UTF-16 text; 0 for null.
size_t StrLen16(const char16_t* text);

// A heap copy of the text with room for (length + 4) units, freed with delete[]; null for null.
char16_t* DuplicateString(const char16_t* text);

// A moment as calendar fields (UTC where the caller says so).
struct CGTimeFields {
    int year, month, day, hour, minute, second, millisecond;
};

class CGString {
public:
    CGString() = default;
    CGString(const char16_t* text) { if (text) Assign(text); }
    CGString(const CGString& other);
    CGString& operator=(const CGString& other);
    ~CGString() { Free(); }

    // Storage.
    void Free();
    bool Grow(int n);
    bool Reserve(int n);
    CGString* Clone() const;

    // Reading.
    bool HasText() const { return m_nLength > 0 && m_pBuffer; }
    char16_t GetAt(int i) const;
    int FindBackslash() const;
    int ReverseFind(char16_t c) const;
    int Compare(const char16_t* text) const;
    int CompareNoCase(const char16_t* text) const;
    int ToInt() const;
    float ToFloat(const char16_t* format = nullptr, float def = 0.0f) const;

    // The buffer, null until the first growth.
    const char16_t* GetBuffer() const { return m_pBuffer; }
    char16_t* GetBuffer() { return m_pBuffer; }
    // Never null: "" while nothing was allocated.
    const char16_t* c_str() const { return m_pBuffer ? m_pBuffer : u""; }
    int GetLength() const { return m_nLength; }
    int GetCapacity() const { return m_nCapacity; }
    int GetGrowStep() const { return m_nGrowStep; }

    // Assigning.
    void Clear();
    bool Assign(const char16_t* text);
    char16_t* AssignAndGetBuffer(const char16_t* text);
    bool AssignN(int n, const char16_t* text);
    bool AssignSubString(const char16_t* text, int first, int last);
    bool AssignBytes(int byteCount, const void* block);
    bool SetLength(int n);
    bool Truncate(int n);
    bool RemoveLastChar();

    // Appending and inserting.
    bool Append(const char16_t* text);
    bool AppendChar(char16_t c);
    bool AppendInt(int v);
    bool AppendFloat(double v, int digits);
    bool AppendAnsi(const char* text);
    bool AppendTimeStamp();  // the current UTC time
    bool AppendTimeStamp(const CGTimeFields& utc);
    // "_" + YYYYMMDDhhmmssmmm, every field zero-padded: file names that sort by
    // time and cannot run into each other (unpadded, 1 Nov 12:00 and 11 Jan 2:00 read alike).
    bool AppendSortableTimeStamp();  // the current UTC time
    bool AppendSortableTimeStamp(const CGTimeFields& utc);
    bool Prepend(const char16_t* text);
    bool PrependDot();

    // Hash.
    uint32_t UpdateHash();
    bool IsHashValid() const { return m_blHashValid; }
    uint32_t GetHash() const { return m_dwHash; }

    // Ordinal equality with a text; a string without buffer equals only "" or null.
    bool Equals(const char16_t* text) const;

private:
    // Appends n units of text (no terminator needed in text).
    bool AppendUnits(const char16_t* text, int n);

    int m_nGrowStep = 32;
    int m_nCapacity = 0;
    int m_nLength = 0;
    char16_t* m_pBuffer = nullptr;
    bool m_blHashValid = false;
    uint32_t m_dwHash = 0;
};

// The comparator of sorted arrays whose items begin with a CGString.
int CompareByNameKey(const void* keySlot, const void* itemSlot);

// A list of owned strings.
class CGStringArray : public CGPtrArray {
public:
    CGStringArray() = default;
    ~CGStringArray() { DeleteAllStrings(); }

    bool Add(const char16_t* text);
    // The item's text; null for an index out of range or an empty slot.
    const char16_t* GetText(uint32_t i) const;
    CGString* GetString(uint32_t i) const { return PtrAt<CGString>(i); }
    void Clear();
    void DeleteAllStrings();
};

} // namespace QX20
