#include "core/str_loc_table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/crt.h"
#include "core/file.h"
#include "core/mem_buffer.h"
#include "platform/text_convert.h"

namespace QX20 {

namespace {
// Whole files are read and built here; main thread only.
CGMemBuffer g_TextBuffer;

// Keys and values of this length or more are not taken.
constexpr size_t kMaxItemUnits = 1024;

bool IsBlank(char16_t c) { return c == u'\n' || c == u'\r' || c == u' ' || c == u'\t'; }
} // namespace

void FreeStrLocTableBuffers() { g_TextBuffer.Free(); }

CStrLocTable::CStrLocTable() : m_arrPairs(CompareByNameKey) { m_arrPairs.SetGrowStep(32); }

CStrLocTable::~CStrLocTable() { Clear(); }

void CStrLocTable::Clear() { m_arrPairs.DeleteAll(); }

CStrLocPair* CStrLocTable::FindPair(const char16_t* key) const {
    // An empty key would compare equal to everything; none is ever stored.
    if (!key || !*key)
        return nullptr;
    CStrLocPair probe;
    if (!probe.m_strKey.Assign(key))
        return nullptr;
    return m_arrPairs.Find(&probe);
}

bool CStrLocTable::SetValue(const char16_t* key, const char16_t* value) {
    if (!key || !*key || !value)
        return false;
    if (CStrLocPair* pair = FindPair(key))
        return pair->m_strValue.Assign(value) || !*value;
    auto* pair = new (std::nothrow) CStrLocPair;
    if (!pair)
        return false;
    if (!pair->m_strKey.Assign(key) || (!pair->m_strValue.Assign(value) && *value) ||
        m_arrPairs.Insert(pair) < 0) {
        delete pair;
        return false;
    }
    return true;
}

const char16_t* CStrLocTable::GetValue(const char16_t* key) const {
    const CStrLocPair* pair = FindPair(key);
    return pair ? pair->m_strValue.c_str() : nullptr;
}

const char16_t* CStrLocTable::GetKeyAt(int i) const {
    if (i < 0 || i >= GetCount())
        return nullptr;
    const CStrLocPair* pair = m_arrPairs.PtrAt(static_cast<uint32_t>(i));
    return pair ? pair->m_strKey.c_str() : nullptr;
}

const char16_t* CStrLocTable::GetValueAt(int i) const {
    if (i < 0 || i >= GetCount())
        return nullptr;
    const CStrLocPair* pair = m_arrPairs.PtrAt(static_cast<uint32_t>(i));
    return pair ? pair->m_strValue.c_str() : nullptr;
}

bool CStrLocTable::QueryInt(const char16_t* key, int* out) const {
    const char16_t* value = GetValue(key);
    if (!value || !*value || !out)
        return false;
    return ScanIntAuto(value, out);
}

int CStrLocTable::GetInt(const char16_t* key, int def) const {
    int v = def;
    return QueryInt(key, &v) ? v : def;
}

float CStrLocTable::GetFloat(const char16_t* key, float def) const {
    const char16_t* value = GetValue(key);
    float v = def;
    if (!value || !*value || !ScanFloat(value, &v))
        return def;
    return v;
}

bool CStrLocTable::SetInt(const char16_t* key, int v) {
    if (!key)
        return false;
    CGString text;
    return text.AppendInt(v) && SetValue(key, text.c_str());
}

bool CStrLocTable::SetFloat(const char16_t* key, float v) {
    if (!key)
        return false;
    CGString text;
    return text.AppendFloat(v, 32) && SetValue(key, text.c_str());
}

uint32_t CStrLocTable::GetTextSize() const {
    uint64_t total = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const auto* pair = m_arrPairs.PtrAt(static_cast<uint32_t>(i));
        total += 2u * static_cast<uint32_t>(pair->m_strKey.GetLength()) +
                 2u * static_cast<uint32_t>(pair->m_strValue.GetLength()) + 6u;
    }
    return total > UINT32_MAX - 64 ? UINT32_MAX - 64 : static_cast<uint32_t>(total);
}

bool CStrLocTable::Write(CGFile& file) const {
    if (!file.IsOpen())
        return false;
    if (!g_TextBuffer.Reserve(GetTextSize() + 32))
        return false;
    g_TextBuffer.SetSize(0);
    static const char16_t kEquals = u'=';
    static const char16_t kLineEnd[2] = {u'\r', u'\n'};
    for (int i = 0; i < GetCount(); ++i) {
        const auto* pair = m_arrPairs.PtrAt(static_cast<uint32_t>(i));
        const uint32_t keyBytes = 2u * static_cast<uint32_t>(pair->m_strKey.GetLength());
        const uint32_t valueBytes = 2u * static_cast<uint32_t>(pair->m_strValue.GetLength());
        if ((keyBytes && g_TextBuffer.Append(pair->m_strKey.c_str(), keyBytes) != keyBytes) ||
            g_TextBuffer.Append(&kEquals, 2) != 2 ||
            (valueBytes && g_TextBuffer.Append(pair->m_strValue.c_str(), valueBytes) != valueBytes) ||
            g_TextBuffer.Append(kLineEnd, 4) != 4)
            return false;
    }
    // One write: a scrambled file is read back by one read (the key restarts per call).
    return g_TextBuffer.WriteToFile(file) == g_TextBuffer.GetSize();
}

bool CStrLocTable::Parse(CGFile& file, bool merge) {
    if (!merge)
        Clear();
    if (!file.IsOpen() || !file.ReadAll(g_TextBuffer))
        return false;
    // Already emptied above when not merging.
    return ParseBytes(g_TextBuffer.GetData(), g_TextBuffer.GetSize(), true);
}

bool CStrLocTable::ParseBytes(const void* data, size_t size, bool merge) {
    if (!merge)
        Clear();
    // An empty file is the one that is not read.
    if (!data || size == 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Editors save UTF-8 text with this mark; read as UTF-16 it would be
    // units that hold no "=" at all.
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        const std::u16string text = qxplat::Utf8ToUtf16(reinterpret_cast<const char*>(bytes) + 3, size - 3);
        return ParseText(text.data(), text.size(), true);
    }
    if (reinterpret_cast<uintptr_t>(data) % alignof(char16_t) == 0)
        return ParseText(static_cast<const char16_t*>(data), size / 2, true);
    std::unique_ptr<char16_t[]> units(new (std::nothrow) char16_t[size / 2 + 1]);
    if (!units)
        return false;
    std::memcpy(units.get(), data, size / 2 * 2);
    return ParseText(units.get(), size / 2, true);
}

bool CStrLocTable::ParseText(const char16_t* text, size_t n, bool merge) {
    if (!merge)
        Clear();
    if (!text)
        return false;
    // A zero unit ends the text.
    size_t len = 0;
    while (len < n && text[len])
        ++len;
    // Text saved as UTF-16 by an editor or iconv starts with a byte-order
    // mark; it is no part of the first key, and a big-endian file is known by it.
    std::unique_ptr<char16_t[]> swapped;
    if (len > 0 && text[0] == 0xFFFE) {
        swapped.reset(new (std::nothrow) char16_t[len]);
        if (!swapped)
            return false;
        for (size_t i = 0; i < len; ++i)
            swapped[i] = static_cast<char16_t>((text[i] >> 8) | (text[i] << 8));
        text = swapped.get();
    }
    if (len > 0 && text[0] == 0xFEFF) {
        ++text;
        --len;
    }
    std::vector<std::unique_ptr<CStrLocPair>> read;
    const bool ok = ReadPairs(text, len, read);
    // Text without a single pair is read all the same: a language whose table
    // holds none still replaces the previous one's.
    AddPairs(read);
    return ok;
}

bool CStrLocTable::ReadPairs(const char16_t* text, size_t len, std::vector<std::unique_ptr<CStrLocPair>>& out) {
    size_t pos = 0;
    for (;;) {
        size_t eq = pos;
        while (eq < len && text[eq] != u'=')
            ++eq;
        if (eq >= len)
            return true;
        size_t start = pos;
        while (start < eq && IsBlank(text[start]))
            ++start;
        if (start == eq) {
            // Empty key: go on after the "=".
            pos = eq + 1;
            continue;
        }
        // The value runs to the next LF, less a CR right before it.
        size_t lf = eq + 1;
        while (lf < len && text[lf] != u'\n')
            ++lf;
        size_t end = lf;
        if (lf < len && end > eq + 1 && text[end - 1] == u'\r')
            --end;
        const size_t keyUnits = eq - start;
        const size_t valueUnits = end - (eq + 1);
        if (keyUnits >= kMaxItemUnits || valueUnits >= kMaxItemUnits) {
            // An oversized pair is dropped with its whole line.
            if (lf >= len)
                return true;
            pos = lf + 1;
            continue;
        }
        if (valueUnits == 0) {
            pos = eq + 2 < len ? eq + 2 : len;
            continue;
        }
        std::unique_ptr<CStrLocPair> pair(new (std::nothrow) CStrLocPair);
        if (!pair || !pair->m_strKey.AssignN(static_cast<int>(keyUnits), text + start) ||
            !pair->m_strValue.AssignN(static_cast<int>(valueUnits), text + eq + 1))
            return false;
        out.push_back(std::move(pair));
        if (lf >= len)
            return true;
        pos = lf + 1;
    }
}

void CStrLocTable::AddPairs(std::vector<std::unique_ptr<CStrLocPair>>& read) {
    if (read.empty())
        return;
    // Sorted once with what the table holds first: inserting pair by pair
    // moves the rest of the table each time, and a reversed file of 640,000
    // lines took half a minute. Stable, so the last of equal keys is the one
    // read last, as if each were set in turn.
    std::vector<CStrLocPair*> all;
    all.reserve(static_cast<size_t>(GetCount()) + read.size());
    for (int i = 0; i < GetCount(); ++i)
        all.push_back(m_arrPairs.PtrAt(static_cast<uint32_t>(i)));
    for (std::unique_ptr<CStrLocPair>& pair : read)
        // An empty key would compare equal to every probe; none is stored.
        if (pair && pair->m_strKey.GetLength() > 0)
            all.push_back(pair.release());
    read.clear();
    std::stable_sort(all.begin(), all.end(), [](const CStrLocPair* a, const CStrLocPair* b) {
        return a->m_strKey.Compare(b->m_strKey.c_str()) < 0;
    });
    // Emptied from the end: no item moves.
    while (GetCount() > 0)
        m_arrPairs.Take(static_cast<uint32_t>(GetCount() - 1));
    for (size_t i = 0; i < all.size(); ++i) {
        CStrLocPair* pair = all[i];
        const bool replaced = i + 1 < all.size() && pair->m_strKey.Compare(all[i + 1]->m_strKey.c_str()) == 0;
        if (replaced || !m_arrPairs.Add(pair))
            delete pair;
    }
}

bool CStrLocTable::Load(const char16_t* name, bool merge) {
    if (!name)
        return false;
    CGFile file(0);
    if (!file.OpenWithFallback(name))
        return false;
    return Parse(file, merge);
}

bool CStrLocTable::SaveSettings() const {
    CGFile file(0);
    file.SetScrambled(true);
    if (!file.CreateReplacing(u"settings.cfg"))
        return false;
    if (!Write(file)) {
        file.Close();  // abandons the temporary file; the old settings stay
        return false;
    }
    return file.Commit();
}

} // namespace QX20
