/*
 * Checks CGBookProgress: AddChapter refuses a repeated chapter and moves the current entry to the
 * newest one, the current chapter comes from the list or from the entry index, and clamping,
 * copying and freeing behave as asserted.
 */
#include "core/book_progress.h"

#include <gtest/gtest.h>

using namespace QX20;

TEST(BookProgress, ChaptersEntriesAndClamping) {
    CGBookProgress book;
    book.m_blByList = true;
    EXPECT_TRUE(book.AddChapter(4));
    EXPECT_TRUE(book.AddChapter(7));
    EXPECT_TRUE(book.AddChapter(9));
    EXPECT_FALSE(book.AddChapter(7));
    EXPECT_EQ(book.m_nEntryCount, 3);
    EXPECT_EQ(book.m_nCurEntry, 2);
    EXPECT_EQ(book.GetCurrentChapter(), 9);
    // Past the last entry the list answers -1; once m_blByList is off, the entry index 3 is itself
    // the chapter.
    book.m_nCurEntry = 3;
    EXPECT_EQ(book.GetCurrentChapter(), -1);
    book.m_blByList = false;
    EXPECT_EQ(book.GetCurrentChapter(), 3);

    CGBookProgress clamp;
    clamp.AddChapter(5);
    clamp.AddChapter(-1);
    clamp.AddChapter(2);
    // With a count of 3 each chapter is held to 0..2, so 5 becomes 2 and -1 becomes 0.
    clamp.ClampChapters(3);
    EXPECT_EQ(clamp.m_arrChapters.IntAt(0), 2);
    EXPECT_EQ(clamp.m_arrChapters.IntAt(1), 0);
    EXPECT_EQ(clamp.m_arrChapters.IntAt(2), 2);

    CGBookProgress copy;
    copy.AddChapter(99);
    book.CopyTo(copy);
    EXPECT_EQ(copy.m_arrChapters.GetCount(), 3u);
    EXPECT_EQ(copy.m_arrChapters.IntAt(0), 4);
    EXPECT_EQ(copy.m_nCurEntry, 3);
    copy.Free();
    EXPECT_EQ(copy.m_arrChapters.GetCapacity(), 0u);
    EXPECT_EQ(copy.m_nEntryCount, 0);
}
