/*
 * Checks CGSGPosition: a new position has chapter -1 and page 0, Assign copies both fields, and
 * Clear sets both to 0. Its record is three 32-bit words written with PutLe32: a version 1, then
 * the chapter, then the page.
 */
#include "core/guide_position.h"

#include <gtest/gtest.h>

#include <string>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "support/le_bytes.h"

using namespace QX20;

TEST(GuidePosition, NewAssignClearAndItsRecord)
{
    CGSGPosition p;
    EXPECT_EQ(p.GetChapter(), -1);
    EXPECT_EQ(p.m_nPage, 0);
    CGSGPosition q(3, 7);
    p.Assign(q);
    EXPECT_EQ(p.GetChapter(), 3);
    EXPECT_EQ(p.m_nPage, 7);
    q.Clear();
    EXPECT_EQ(q.m_nChapter, 0);
    EXPECT_EQ(q.m_nPage, 0);

    // Golden bytes: version 1, chapter, page.
    std::string golden;
    qxtest::PutLe32(golden, 1);
    qxtest::PutLe32(golden, 3);
    qxtest::PutLe32(golden, 7);
    CGMemBuffer out;
    // Reserve gives the buffer a block first; without one, appends store nothing.
    ASSERT_TRUE(out.Reserve(16));
    ASSERT_TRUE(WriteRecord(p, out));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()), golden);

    // The version word is not checked on reading; a short record fails.
    std::string stored;
    qxtest::PutLe32(stored, 9);
    qxtest::PutLe32(stored, -1);
    qxtest::PutLe32(stored, 4);
    // Reads the whole 12-byte record once and a copy cut to 8 bytes once. Only the whole record
    // succeeds, replacing the starting 5,5 with chapter -1 and page 4.
    for (size_t n : {stored.size(), size_t{8}}) {
        CGMemBuffer in;
        ASSERT_TRUE(in.Reserve(16));
        in.Append(stored.data(), static_cast<uint32_t>(n));
        CGSGPosition r(5, 5);
        EXPECT_EQ(ReadRecord(r, in), n == stored.size());
        if (n == stored.size()) {
            EXPECT_EQ(r.m_nChapter, -1);
            EXPECT_EQ(r.m_nPage, 4);
        }
    }
}
