#pragma once
// The story-book reading position of a player profile and its record.

#include "core/ptr_array.h"

namespace QX20 {

class CGMemBuffer;
class CGRecord;

class CGBookProgress {
public:
    CGBookProgress() = default;

    void CopyTo(CGBookProgress& target) const;
    void Free();
    bool AddChapter(int k);
    int GetCurrentChapter() const;
    void ClampChapters(int n);

    // int32 version 1, int32 entry count, int32 current entry, int32 current
    // page, 1 byte by-list flag, int32 N, N int32 chapter indices as one block.
    // Reading an N of 0 or less keeps the chapter list; so does a failed read.
    bool Serialize(CGRecord& r);

    bool m_blByList = false;
    CGPtrArray m_arrChapters;
    int m_nEntryCount = 0;
    int m_nCurEntry = 0;
    int m_nCurPage = 0;
};

bool WriteBookProgress(const CGBookProgress& progress, CGMemBuffer& buffer);
// An N larger than the bytes left fails and keeps the chapter list.
bool ReadBookProgress(CGBookProgress& progress, CGMemBuffer& buffer);

} // namespace QX20
