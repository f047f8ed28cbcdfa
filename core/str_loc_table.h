#pragma once
// Counted, sorted tables of key/value strings in a UTF-16 text form of
// "key=value" lines: the settings file and every .loc string table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/typed_array.h"
#include "core/ref_counter.h"
#include "core/string.h"

namespace QX20 {

class CGFile;

struct CStrLocPair {
    CGString m_strKey;  // first, so CompareByNameKey orders pairs by key
    CGString m_strValue;
};

class CStrLocTable : public CRefCounter {
public:
    CStrLocTable();
    ~CStrLocTable() override;

    void Clear();
    // Replaces the value of an existing key or inserts the pair in key order.
    // False for a null or empty key or a null value.
    bool SetValue(const char16_t* key, const char16_t* value);
    // Null when the key is null or absent.
    const char16_t* GetValue(const char16_t* key) const;
    int GetCount() const { return static_cast<int>(m_arrPairs.GetCount()); }
    const char16_t* GetKeyAt(int i) const;
    const char16_t* GetValueAt(int i) const;

    // "%i" (decimal, 0x hexadecimal, leading 0 octal); the default when absent,
    // empty or not a number.
    int GetInt(const char16_t* key, int def) const;
    bool QueryInt(const char16_t* key, int* out) const;
    // "%f"; the default when absent, empty or not a number.
    float GetFloat(const char16_t* key, float def) const;
    bool SetInt(const char16_t* key, int v);
    bool SetFloat(const char16_t* key, float v);

    // Bytes of the text form: 2 x key + 2 x value + 6 per pair.
    uint32_t GetTextSize() const;
    // The text form in one write; false unless every byte was written.
    bool Write(CGFile& file) const;
    // The rest of an open file as the text form (ParseBytes); without merge
    // the table is emptied first.
    bool Parse(CGFile& file, bool merge);
    // The text form from a whole file's bytes: UTF-16 little-endian, unless a
    // leading mark says big-endian or UTF-8. False for no bytes at all (an
    // empty file) and when memory runs out; text that yields no pair is read
    // (true). Without merge the table is emptied either way.
    bool ParseBytes(const void* data, size_t size, bool merge);
    // The same from text in memory (n units, or up to a zero unit), empty
    // text included. A leading byte-order mark is skipped; a swapped one
    // reads the text as big-endian.
    bool ParseText(const char16_t* text, size_t n, bool merge);
    // Takes the pairs over (the list is emptied) as if each were set in turn:
    // a pair replaces the table's pair of an equal key, the later of equal
    // keys in the list winning; pairs with an empty key are dropped. One sort
    // for the lot, where setting them one by one moves the rest of the table
    // for each.
    void AddPairs(std::vector<std::unique_ptr<CStrLocPair>>& pairs);
    // Through the search folders, then under the fallback name.
    bool Load(const char16_t* name, bool merge);
    // "settings.cfg" in the current folder, scrambled; the previous file is
    // replaced only once the new one is complete.
    bool SaveSettings() const;

private:
    CStrLocPair* FindPair(const char16_t* key) const;
    // The pairs of the text in the order read; false when memory ran out.
    static bool ReadPairs(const char16_t* text, size_t len, std::vector<std::unique_ptr<CStrLocPair>>& out);

    CGOwnedArray<CStrLocPair, CGSortedPtrArray> m_arrPairs;
};

// Frees the shared text buffer of the readers and writer (at exit).
void FreeStrLocTableBuffers();

} // namespace QX20
