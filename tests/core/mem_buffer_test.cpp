/*
 * Tests CGMemBuffer, a byte block with a capacity, a used size and a read position, and the
 * records built on it. It covers fixed-size fields and strings written and read back, strings read
 * from damaged input, and profile records for a pending achievement and book progress. Those
 * profile records live in the globals g_ProfileWriteBuffer and g_ProfileReadBuffer. Contents
 * copies the used bytes into a string, and Load refills a buffer so reading starts from its first
 * byte.
 */
#include "core/mem_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/book_progress.h"
#include "core/profile_buffer.h"
#include "support/core_records.h"

namespace {

using namespace QX20;
using qxtest::Bytes;

std::string Contents(const CGMemBuffer& b) {
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize());
}

// Freeing first resets the read position, and SetSize makes a block of exactly the needed size;
// Assign then copies the bytes in.
void Load(CGMemBuffer& b, const std::string& bytes) {
    b.Free();
    ASSERT_TRUE(b.SetSize(static_cast<uint32_t>(bytes.size())));
    b.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
}

TEST(MemBuffer, SizeReserveAssignAndAppend) {
    CGMemBuffer b;
    EXPECT_EQ(b.Append("abc", 3), 0u);  // never had a block
    // Assign also stores nothing without a block.
    EXPECT_EQ(b.Assign(3, "abc"), 0u);
    ASSERT_TRUE(b.Reserve(16));
    EXPECT_EQ(b.GetCapacity(), 16u);
    EXPECT_EQ(b.GetSize(), 0u);
    EXPECT_EQ(b.Append("0123456789", 10), 10u);
    EXPECT_EQ(b.Append("abcdefghij", 10), 10u);  // grows to exactly what is needed
    EXPECT_EQ(b.GetCapacity(), 20u);
    EXPECT_EQ(Contents(b), "0123456789abcdefghij");
    // A null source or a zero length appends nothing and returns 0.
    EXPECT_EQ(b.Append(nullptr, 4), 0u);
    EXPECT_EQ(b.Append("x", 0), 0u);

    ASSERT_TRUE(b.SetSize(5));  // fits: content kept
    EXPECT_EQ(Contents(b), "01234");
    EXPECT_EQ(b.GetCapacity(), 20u);
    ASSERT_TRUE(b.SetSize(32));  // does not fit: a new block of exactly 32
    EXPECT_EQ(b.GetCapacity(), 32u);
    EXPECT_EQ(b.Assign(40, std::string(40, 'z').data()), 32u);  // cut at the capacity
    EXPECT_EQ(b.GetSize(), 32u);
    b.Free();
    EXPECT_EQ(b.GetData(), nullptr);
    // Free returns capacity, size and read position to 0 along with the block.
    EXPECT_EQ(b.GetCapacity() + b.GetSize() + b.GetReadPos(), 0u);
}

TEST(MemBuffer, ReadTakesWhatIsLeftAndStopsAtTheEnd) {
    CGMemBuffer b;
    Load(b, "abcdefgh");
    char out[8] = {};
    // SetReadPos returns the position now in force; 5 is inside the 8 bytes, so it is taken.
    EXPECT_EQ(b.SetReadPos(5), 5u);
    // Read copies at most what is left: 3 of the 8 bytes asked for.
    EXPECT_EQ(b.Read(8, out), 3u);
    EXPECT_EQ(std::string(out, 3), "fgh");
    EXPECT_EQ(b.GetReadPos(), 8u);
    EXPECT_EQ(b.Read(8, out), 0u);
    EXPECT_EQ(b.SetReadPos(8), 8u);  // equal to the size: not moved
    EXPECT_EQ(b.SetReadPos(2), 2u);
    // 9 is past the size, so the position stays 2 and 2 is returned.
    EXPECT_EQ(b.SetReadPos(9), 2u);
    // A null destination reads nothing.
    EXPECT_EQ(b.Read(1, nullptr), 0u);
}

TEST(MemBuffer, RecordsWriteTheHandMadeBytesAndReadBack) {
    CGString ab(u"AB");
    CGString empty;
    CGMemBuffer b;
    // Reserve(4) is smaller than the record, so the appends must grow the block themselves.
    ASSERT_TRUE(b.Reserve(4));
    ASSERT_TRUE(b.AppendInt32(-2));
    ASSERT_TRUE(b.AppendUInt32(0xA1B2C3D4u));
    ASSERT_TRUE(b.AppendFloat(1.5f));
    ASSERT_TRUE(b.AppendBool8(true));
    ASSERT_TRUE(b.AppendBool32(true));
    ASSERT_TRUE(b.AppendString(ab));
    ASSERT_TRUE(b.AppendString(empty));
    // Numbers take four bytes each, lowest byte first, Bool8 one byte and Bool32 four. A string is
    // a 32-bit count of UTF-16 units followed by those units, so the empty string is just a zero
    // count.
    EXPECT_EQ(Contents(b), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x00, 0xC0, 0x3F, 0x01,
                                  0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00,
                                  0x00, 0x00, 0x00, 0x00}));

    int32_t i = 0;
    uint32_t u = 0;
    float f = 0;
    bool b8 = false, b32 = false;
    // s2 starts as "old" so the empty string read must clear it.
    CGString s1, s2(u"old");
    EXPECT_TRUE(b.ReadInt32(i) && b.ReadUInt32(u) && b.ReadFloat(f) && b.ReadBool8(b8) && b.ReadBool32(b32) &&
                b.ReadString(s1) && b.ReadString(s2));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0xA1B2C3D4u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(b8 && b32);
    EXPECT_TRUE(s1.Equals(u"AB"));
    EXPECT_EQ(s2.GetLength(), 0);
    // Nothing left: every field keeps its value.
    i = 7;
    EXPECT_FALSE(b.ReadInt32(i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(b.ReadBool8(b8));
}

TEST(MemBuffer, StringRecordsFromDamagedOrOddInput) {
    // readPosAfter shows how far a string read moves. A negative count gives empty text and
    // consumes only the count. A zero unit ends the text at "a", yet all three units are consumed.
    // A count beyond the data fails after the count is read and clears the text. A cut count fails
    // without moving and keeps "keep".
    const struct {
        const char* what;
        std::string bytes;
        bool ok;
        std::u16string text;
        uint32_t readPosAfter;
    } cases[] = {
        {"zero count", Bytes({0, 0, 0, 0}), true, u"", 4},
        {"negative count", Bytes({0xFB, 0xFF, 0xFF, 0xFF, 0x41, 0}), true, u"", 4},
        {"zero inside", Bytes({3, 0, 0, 0, 'a', 0, 0, 0, 'b', 0}), true, u"a", 10},
        {"count beyond the data", Bytes({3, 0, 0, 0, 'a', 0, 'b', 0}), false, u"", 4},
        {"huge count", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}), false, u"", 4},
        {"cut count", Bytes({2, 0}), false, u"keep", 0},
    };
    for (const auto& c : cases) {
        CGMemBuffer b;
        Load(b, c.bytes);
        CGString s(u"keep");
        EXPECT_EQ(ReadStringFromBuffer(s, b), c.ok) << c.what;
        EXPECT_EQ(std::u16string(s.c_str()), c.text) << c.what;
        EXPECT_EQ(b.GetReadPos(), c.readPosAfter) << c.what;
    }
}

TEST(MemBuffer, ProfileRecordsOfAchievementAndBookProgress) {
    // The profile buffers are globals, so the test empties them first; SetSize(0) leaves the
    // reserved block with nothing in it.
    g_ProfileWriteBuffer.Free();
    ASSERT_TRUE(g_ProfileWriteBuffer.Reserve(4096));
    g_ProfileWriteBuffer.SetSize(0);
    CGPendingAchievement pending;
    pending.m_nBit = 5;
    pending.m_fDelay = 2.0f;
    CGBookProgress book;
    book.m_nEntryCount = 3;
    book.m_nCurEntry = 1;
    book.m_nCurPage = 2;
    book.m_blByList = true;
    book.m_arrChapters.AddItem(4);
    book.m_arrChapters.AddItem(9);
    ASSERT_TRUE(pending.WriteToBuffer(g_ProfileWriteBuffer));
    ASSERT_TRUE(WriteBookProgress(book, g_ProfileWriteBuffer));
    ASSERT_TRUE(WriteStringToProfileBuffer(CGString(u"P")));
    // The book record ends with its chapter count 2 and the chapters 4 and 9; the string record is
    // a count of 1 followed by one UTF-16 unit.
    EXPECT_EQ(Contents(g_ProfileWriteBuffer),
              Bytes({1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0x40,                                  // achievement
                     1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 2, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0,  // book
                     1, 0, 0, 0, 'P', 0}));

    // Reading goes through the global read buffer, loaded with exactly the bytes just written.
    CGMemBuffer& in = g_ProfileReadBuffer;
    Load(in, Contents(g_ProfileWriteBuffer));
    CGPendingAchievement readPending;
    CGBookProgress readBook;
    CGString text;
    ASSERT_TRUE(readPending.ReadFromBuffer(in));
    ASSERT_TRUE(ReadBookProgress(readBook, in));
    ASSERT_TRUE(ReadStringFromBuffer(text, in));
    EXPECT_EQ(readPending.GetBit(), 5);
    EXPECT_EQ(readPending.m_fDelay, 2.0f);
    EXPECT_EQ(readBook.m_nEntryCount, 3);
    EXPECT_EQ(readBook.m_nCurPage, 2);
    EXPECT_TRUE(readBook.m_blByList);
    ASSERT_EQ(readBook.m_arrChapters.GetCount(), 2u);
    EXPECT_EQ(readBook.m_arrChapters.IntAt(1), 9);
    EXPECT_TRUE(text.Equals(u"P"));

    // N = 0 leaves the chapters listed; an N beyond the data fails and leaves them too.
    const std::string noChapters = Bytes({1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // tooMany claims a chapter count far beyond the single chapter that follows.
    const std::string tooMany = Bytes({1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0, 0});
    const std::pair<std::string, bool> damaged[] = {{noChapters, true}, {tooMany, false}};
    for (const auto& [bytes, ok] : damaged) {
        Load(in, bytes);
        EXPECT_EQ(ReadBookProgress(readBook, in), ok);
        EXPECT_EQ(readBook.m_arrChapters.GetCount(), 2u);
    }
    // Freed so later tests find both globals empty.
    g_ProfileWriteBuffer.Free();
    g_ProfileReadBuffer.Free();
}

} // namespace
