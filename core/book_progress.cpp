/*
 * Holds a reading position as an entry index and a page, with an optional list of chapter indices
 * that the entry index points into when m_blByList is set. AddChapter builds the list and moves
 * the current entry to its end, GetCurrentChapter maps the entry through the list, ClampChapters
 * bounds the stored indices, and Serialize moves everything through one record in both directions.
 */
#include "core/book_progress.h"

#include <memory>
#include <new>

#include "core/mem_buffer.h"
#include "core/record.h"

namespace QX20 {

void CGBookProgress::CopyTo(CGBookProgress& target) const {
    target.m_blByList = m_blByList;
    target.m_nEntryCount = m_nEntryCount;
    target.m_nCurEntry = m_nCurEntry;
    target.m_nCurPage = m_nCurPage;
    // The target's list is emptied without releasing its block, then gets this list's items
    // appended.
    target.m_arrChapters.ClearNoRelease();
    target.m_arrChapters.AppendItems(m_arrChapters);
}

void CGBookProgress::Free() {
    m_blByList = false;
    m_nEntryCount = m_nCurEntry = m_nCurPage = 0;
    m_arrChapters.Free();
}

// Duplicates are refused. Example: on {3, 7}, AddChapter(5) gives {3, 7, 5}, an entry count of 3
// and current entry 2, while AddChapter(7) changes nothing and answers false.
bool CGBookProgress::AddChapter(int k) {
    for (uint32_t i = 0; i < m_arrChapters.GetCount(); ++i)
        if (m_arrChapters.IntAt(i) == k)
            return false;
    if (!m_arrChapters.AddItem(k))
        return false;
    m_nEntryCount = static_cast<int>(m_arrChapters.GetCount());
    m_nCurEntry = m_nEntryCount - 1;
    return true;
}

int CGBookProgress::GetCurrentChapter() const {
    if (!m_blByList)
        return m_nCurEntry;
    if (m_nCurEntry < 0 || static_cast<uint32_t>(m_nCurEntry) >= m_arrChapters.GetCount())
        return -1;
    return m_arrChapters.IntAt(static_cast<uint32_t>(m_nCurEntry));
}

// Items are kept as integers inside pointer-sized slots, so each one is rewritten in place. With n
// = 5, 9 becomes 4 and -2 becomes 0; with an n of 0 or less every item becomes 0.
void CGBookProgress::ClampChapters(int n) {
    for (uint32_t i = 0; i < m_arrChapters.GetCount(); ++i) {
        void** slot = m_arrChapters.GetItemPtr(i);
        int v = m_arrChapters.IntAt(i);
        if (v >= n)
            v = n - 1;
        if (v < 0)
            v = 0;
        *slot = reinterpret_cast<void*>(static_cast<intptr_t>(v));
    }
}

bool CGBookProgress::Serialize(CGRecord& r) {
    int32_t version = 1;
    r.Int32(version);
    r.Int32(m_nEntryCount);
    r.Int32(m_nCurEntry);
    r.Int32(m_nCurPage);
    r.Bool8(m_blByList);
    int32_t n = static_cast<int32_t>(m_arrChapters.GetCount());
    if (!r.Count(n, 4))
        return false;
    if (n == 0)
        return true;
    // The indices go as one block; a read takes the list over only when it arrived whole.
    const uint32_t count = static_cast<uint32_t>(n);
    std::unique_ptr<int32_t[]> block(new (std::nothrow) int32_t[count]);
    if (!block)
        return r.Fail();
    if (r.IsWriting())
        for (uint32_t i = 0; i < count; ++i)
            block[i] = m_arrChapters.IntAt(i);
    if (!r.Bytes(block.get(), count * 4))
        return false;
    if (r.IsReading()) {
        m_arrChapters.Free();
        for (uint32_t i = 0; i < count; ++i)
            if (!m_arrChapters.AddItem(block[i]))
                return r.Fail();
    }
    return true;
}

bool WriteBookProgress(const CGBookProgress& progress, CGMemBuffer& buffer) { return WriteRecord(progress, buffer); }

bool ReadBookProgress(CGBookProgress& progress, CGMemBuffer& buffer) { return ReadRecord(progress, buffer); }

} // namespace QX20
