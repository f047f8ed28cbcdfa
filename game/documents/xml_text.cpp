/*
 * Holds a document's UTF-16 units in one buffer and answers bounded searches, attribute reads and
 * copies over them. Load or Assign fills m_Buffer and points m_pText at it. Find, ReadAttributes
 * and CopyRange then clamp every index into [0, m_nLength], so a caller can pass a position from
 * an earlier Find plus a tag length without checking it. ReadAttributes hands the clamped window
 * to ParseXmlAttributes. That function is a small state machine that gathers the name and value
 * runs and adds all finished pairs to the table in one batch.
 */
#include "game/documents/xml_text.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "core/file.h"
#include "core/str_loc_table.h"
#include "core/string.h"

using namespace QX20;

int ParseXmlAttributes(const char16_t* text, int maxChars, CStrLocTable* table)
{
    if (!text)
        return 0;
    // The states step through name, optional blanks, '=', opening quote and value. A '>' inside a
    // value does not end the tag, so value="a>b" keeps the whole value.
    enum { kBetween, kInName, kAfterName, kAfterEquals, kInValue } state = kBetween;
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    // A name and a value are each one run of the text, copied once when the
    // pair is complete. The pairs go into the table together: set one by
    // one, each moved the rest of the table, and a tag of many attributes in
    // descending order took seconds.
    int nameStart = 0, nameEnd = 0, valueStart = 0;
    std::vector<std::unique_ptr<CStrLocPair>> pairs;
    int i = 0;
    // Stops at maxChars, at a zero unit, or just after a '>' outside a value. For u` a="1">x` the
    // '>' is at index 6, so 7 is answered.
    for (; i < maxChars && text[i] != 0; ++i) {
        const char16_t c = text[i];
        if (state != kInValue && c == u'>') {
            ++i;
            break;
        }
        switch (state) {
        case kBetween:
            // A stray '=' before any name is skipped rather than starting an empty name.
            if (!blank(c) && c != u'=') {
                nameStart = i;
                state = kInName;
            }
            break;
        case kInName:
            if (blank(c) || c == u'=') {
                nameEnd = i;
                // A name ends at a blank or '='. So a = "1" passes through kAfterName before
                // kAfterEquals, and nameEnd excludes the blank.
                state = c == u'=' ? kAfterEquals : kAfterName;
            }
            break;
        case kAfterName:
            if (c == u'=')
                state = kAfterEquals;
            break;
        case kAfterEquals:
            // Every unit up to the next quote is skipped here.
            if (c == u'"') {
                valueStart = i + 1;
                state = kInValue;
            }
            break;
        case kInValue:
            if (c == u'"') {
                if (table) {
                    std::unique_ptr<CStrLocPair> pair(new (std::nothrow) CStrLocPair);
                    // For an empty value (i == valueStart), AssignN is not called and the pair
                    // keeps its constructed value. A pair whose allocation or copy fails is
                    // dropped, and the other pairs are still added.
                    if (pair && pair->m_strKey.AssignN(nameEnd - nameStart, text + nameStart) &&
                        (i == valueStart || pair->m_strValue.AssignN(i - valueStart, text + valueStart)))
                        pairs.push_back(std::move(pair));
                }
                state = kBetween;
            }
            break;
        }
    }
    // Runs even when the text ended before a '>'. A cut tag still yields its complete pairs, and a
    // value cut before its closing quote is lost.
    if (table)
        table->AddPairs(pairs);
    return i;
}

int TagLength(const char16_t* tag) { return static_cast<int>(StrLen16(tag)); }

bool CGXmlText::Load(CGFile& file)
{
    // Cleared first, so after any failed load GetText answers null and GetLength 0.
    m_pText = nullptr;
    m_nLength = 0;
    if (!file.IsOpen())
        return false;
    if (file.GetSize(true) > kMaxBytes)
        return false;
    // Fewer than 2 bytes cannot hold one UTF-16 unit.
    if (!file.ReadAll(m_Buffer) || m_Buffer.GetSize() < 2)
        return false;
    m_pText = reinterpret_cast<const char16_t*>(m_Buffer.GetData());
    // An odd trailing byte is dropped by the division.
    m_nLength = static_cast<int>(m_Buffer.GetSize() / 2);
    return true;
}

bool CGXmlText::Assign(const char16_t* text, int n)
{
    m_pText = nullptr;
    m_nLength = 0;
    // The bound kMaxBytes / 2 keeps n * 2 + 4 within uint32_t.
    if (!text || n <= 0 || static_cast<uint32_t>(n) > kMaxBytes / 2)
        return false;
    // Two zero units after the text, as a file read whole has.
    if (!m_Buffer.SetSize(static_cast<uint32_t>(n) * 2 + 4))
        return false;
    std::memcpy(m_Buffer.GetData(), text, static_cast<size_t>(n) * 2);
    std::memset(m_Buffer.GetData() + static_cast<size_t>(n) * 2, 0, 4);
    // The size is set back to the text's own bytes, so GetSize counts only the text.
    m_Buffer.SetSize(static_cast<uint32_t>(n) * 2);
    m_pText = reinterpret_cast<const char16_t*>(m_Buffer.GetData());
    m_nLength = n;
    return true;
}

int CGXmlText::Find(const char16_t* needle, int from, int end) const
{
    if (!m_pText || !needle)
        return -1;
    // end is clamped before from, and from >= end (an empty document too) answers -1. A needle
    // that would cross end is not found. For 10 units, Find(u"ab", 8) searches only the last 2.
    if (end < 0 || end > m_nLength)
        end = m_nLength;
    from = Clamp(from);
    if (from >= end)
        return -1;
    const std::u16string_view hay(m_pText + from, static_cast<size_t>(end - from));
    const size_t at = hay.find(needle);
    // The view starts at from, so its offset is added back to give an index into the whole text.
    return at == std::u16string_view::npos ? -1 : from + static_cast<int>(at);
}

int CGXmlText::ReadAttributes(int from, int end, CStrLocTable* table) const
{
    from = Clamp(from);
    // A negative end means the text's end. With an empty window, from is answered unchanged, so
    // the caller's position does not move.
    end = end < 0 ? m_nLength : Clamp(end);
    if (!m_pText || end <= from)
        return from;
    return from + ParseXmlAttributes(m_pText + from, end - from, table);
}

bool CGXmlText::CopyRange(CGString& out, int from, int end) const
{
    out.Clear();
    from = Clamp(from);
    end = Clamp(end);
    // An empty range answers true with out cleared; only a failing AssignN answers false.
    if (!m_pText || end <= from)
        return true;
    return out.AssignN(end - from, m_pText + from);
}
