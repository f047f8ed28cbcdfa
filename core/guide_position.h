#pragma once
// The strategy guide's reading position, kept by the guide while it is open
// and in the player profile between openings.

#include <cstdint>

namespace QX20 {

class CGRecord;

class CGSGPosition {
public:
    CGSGPosition() = default;
    CGSGPosition(int chapter, int page) : m_nChapter(chapter), m_nPage(page) {}

    void Assign(const CGSGPosition& other)
    {
        m_nChapter = other.m_nChapter;
        m_nPage = other.m_nPage;
    }
    void Clear() { m_nChapter = m_nPage = 0; }
    int GetChapter() const { return m_nChapter; }

    // int32 version 1 (whatever is stored is taken), int32 chapter, int32 page.
    bool Serialize(CGRecord& r);

    int32_t m_nChapter = -1;  // -1: the table of contents
    int32_t m_nPage = 0;
};

} // namespace QX20
