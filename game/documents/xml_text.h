#pragma once
// The game's three small XML-like documents (the language list, the strategy
// guide and the story book) are read by searching for fixed tag texts and
// reading each tag's attributes with one shared reader. There is no general
// parser: no entities, no comments, tag names matched exactly.

#include <cstdint>

#include "core/mem_buffer.h"

namespace QX20 {
class CGFile;
class CGString;
class CStrLocTable;
} // namespace QX20

// Reads name="value" pairs from the text after a tag's name, up to the tag's
// closing '>' (counted) or maxChars characters, into the table (when one is
// given); a later pair of the same name replaces an earlier one, a name
// without a quoted value is dropped. A zero unit ends the text too. Answers
// the characters examined; 0 for a null text.
int ParseXmlAttributes(const char16_t* text, int maxChars, QX20::CStrLocTable* table);

// A whole document in memory: UTF-16 units, every search and copy bounded by
// its end, so a document cut anywhere reads what it holds and no more.
class CGXmlText {
public:
    // Documents are a few pages of text; anything this large is not one.
    static constexpr uint32_t kMaxBytes = 16u << 20;

    // The rest of the open file; false when it cannot be read, is empty or too large.
    bool Load(QX20::CGFile& file);
    // Text of n units (tests and tools).
    bool Assign(const char16_t* text, int n);

    int GetLength() const { return m_nLength; }
    const char16_t* GetText() const { return m_pText; }

    // Index of the first needle that starts at or after from and ends at or
    // before end (the text's end when end is -1 or beyond it); -1 when none.
    int Find(const char16_t* needle, int from, int end = -1) const;
    // ParseXmlAttributes from index from, at most up to end; answers the index after what it read.
    int ReadAttributes(int from, int end, QX20::CStrLocTable* table) const;
    // The units [from, end), both clamped into the text; empty when end <= from.
    bool CopyRange(QX20::CGString& out, int from, int end) const;

private:
    int Clamp(int i) const { return i < 0 ? 0 : (i > m_nLength ? m_nLength : i); }

    QX20::CGMemBuffer m_Buffer;
    const char16_t* m_pText = nullptr;
    int m_nLength = 0;
};

// Length of a zero-terminated tag text such as u"</LANG>".
int TagLength(const char16_t* tag);
