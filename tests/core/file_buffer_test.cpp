// Reads through the file's window against a plain model of the same bytes:
// what a read, seek, write or truncation gives must not depend on what the
// window happens to hold.

#include "core/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/mem_buffer.h"
#include "core/scramble.h"
#include "support/core_records.h"

namespace {

using namespace QX20;

// Put and Get write and read whole files by name in the same folder that CGFile opens from, so the
// model and the file see the same bytes.
class FileBuffer : public qxtest::FileLayerTest {};

// The cases pick sizes just below, at and above these limits, so each read crosses a first-fill,
// window or direct-read boundary at least once.
constexpr int64_t kFirst = CGFile::kFirstFillBytes;
constexpr int64_t kWindow = CGFile::kWindowBytes;
constexpr int64_t kDirect = CGFile::kDirectReadBytes;

enum class Op { Read, Seek, Write, Truncate, ReadAll };

// A single operation in a case. Its fields mean different things for each kind of operation, and
// repeat is used by reads only.
struct Step {
    Op op;
    int64_t a = 0;      // Read: bytes per call; Seek: origin; Write: bytes
    int64_t b = 0;      // Seek: offset
    int repeat = 1;     // Read: calls in a row
};

struct Case {
    const char* what;
    int64_t size;       // payload bytes (after the header when scrambled)
    bool scrambled;
    bool readWrite;
    std::vector<Step> steps;
};

// Seek keeps the origin in a and the offset in b. Model::Seek reads 0 as the start, 1 as the
// current position and anything else as the end.
Step Read(int64_t n, int repeat = 1) { return {Op::Read, n, 0, repeat}; }
Step Seek(int origin, int64_t offset) { return {Op::Seek, origin, offset}; }
Step Write(int64_t n) { return {Op::Write, n}; }
Step Truncate() { return {Op::Truncate}; }
Step ReadAll() { return {Op::ReadAll}; }

// Bytes without a short period, so a copy from the wrong offset shows.
std::string Pattern(int64_t n, uint32_t seed) {
    std::string s(static_cast<size_t>(n), '\0');
    // Each byte takes the top eight bits of a linear congruential step, because the low bits of
    // such a step repeat after only a few values.
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// The plain answer: the file as a string and a position, each read descrambled
// by itself as the file layer promises.
struct Model {
    std::string bytes;
    int64_t pos = 0;
    bool scrambled = false;

    std::string Read(int64_t n) {
        // The start is clamped so that a position past the end, as after Seek(2, 10), reads
        // nothing instead of making substr throw.
        const int64_t start = std::min<int64_t>(pos, static_cast<int64_t>(bytes.size()));
        std::string got = bytes.substr(static_cast<size_t>(start), static_cast<size_t>(n));
        // The position moves only by the bytes actually returned, so a read past the end leaves it
        // where it was.
        pos += static_cast<int64_t>(got.size());
        if (scrambled && !got.empty())
            ScrambleBuffer(got.data(), static_cast<uint32_t>(got.size()));
        return got;
    }
    int64_t Seek(int origin, int64_t offset) {
        // A seek that would land before the start returns -1 and keeps the position. The file must
        // match this, for example Seek(1, -200000) from inside the file.
        const int64_t base = origin == 0 ? 0 : origin == 1 ? pos : static_cast<int64_t>(bytes.size());
        if (base + offset < 0)
            return -1;
        return pos = base + offset;
    }
    void Write(const std::string& data) {
        // A write past the end first fills the gap with zero bytes. On a file of N bytes, Seek(2,
        // 8) and Write(2) give N+10 bytes with eight zeros in between.
        if (bytes.size() < static_cast<size_t>(pos))
            bytes.resize(static_cast<size_t>(pos), '\0');
        // Only the bytes that already exist from pos on are overwritten, and replace appends the
        // rest of data, so a write that straddles the end also grows the string.
        bytes.replace(static_cast<size_t>(pos), std::min(data.size(), bytes.size() - static_cast<size_t>(pos)), data);
        pos += static_cast<int64_t>(data.size());
    }
};

TEST_F(FileBuffer, ReadsSeeksAndWritesGiveThePlainAnswers) {
    // Two full windows plus an odd remainder, so the last window is partial and the boundaries
    // fall on offsets that are not aligned.
    const int64_t big = 2 * kWindow + 777;
    const Case cases[] = {
        {"fields across the first fill and the window", big, false, false,
         {Read(4, kFirst / 4 - 1), Read(8), Read(4, static_cast<int>(kWindow / 4) + 3), Read(1, 5), Read(3)}},
        {"reads around the direct-read size", big, false, false,
         {Read(10), Read(kDirect - 1), Read(kDirect), Read(kDirect + 1), Read(2), Read(kWindow + 100), Read(6)}},
        {"seeks back into the window and forward past it", big, false, false,
         {Read(100), Seek(0, 50), Read(10), Seek(1, kWindow + 5), Read(8), Seek(1, -kWindow), Read(12),
          Seek(1, -200000), Read(4), Seek(2, -kFirst - 2), Read(kFirst)}},
        {"reads past the end", 1000, false, false,
         {Seek(2, -3), Read(8), Read(4), Seek(2, 10), Read(4), Seek(0, 996), Read(kDirect + 4)}},
        {"a whole file after a field", big, false, false, {Read(4), Seek(0, 0), ReadAll(), Read(4)}},
        {"a whole small file", 5, false, false, {ReadAll(), Seek(0, 2), Read(10)}},
        {"a file smaller than the first fill, field by field", 30, false, false, {Read(4, 9)}},
        {"a read after a write through the same file", big, false, true,
         {Read(10), Seek(0, 0), Write(3), Seek(0, 0), Read(8), Read(100), Seek(0, 50), Write(3), Read(5), Seek(0, 40), Read(20), Seek(0, kWindow - 2), Write(4),
          Seek(0, kWindow - 10), Read(20), Seek(2, 0), Write(5), Seek(2, -10), Read(16), Seek(2, 8), Write(2),
          Seek(2, -12), Read(12)}},
        {"a truncation drops what the window held", big, false, true,
         {Read(200), Seek(0, 120), Truncate(), Seek(0, 100), Read(40), Seek(2, 0), Write(4), Seek(0, 110), Read(20)}},
        {"a scrambled file, each read descrambled by itself", big, true, false,
         {Read(4, 3), Read(37), Read(kDirect + 3), Seek(1, -kDirect), Read(kWindow), Read(5), Seek(0, 0), Read(9),
          Seek(2, -7), Read(16)}},
        {"a scrambled whole file", kWindow + 3, true, false, {ReadAll()}},
    };
    // The seed advances for every case and every write, so no two payloads share bytes at the same
    // offsets.
    uint32_t seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m;
        m.bytes = Pattern(c.size, ++seed);
        // A real header comes from creating an empty scrambled file, and it is put in front of the
        // payload. The file therefore opens as scrambled, and the model starts past the header.
        if (c.scrambled) {
            CGFile header;
            header.SetScrambled(true);
            ASSERT_TRUE(header.Create(u"b.bin"));
            header.Close();
            m.bytes = Get("b.bin") + m.bytes;
        }
        Put("b.bin", m.bytes);
        const uint32_t access = qxplat::GENERIC_READ | (c.readWrite ? qxplat::GENERIC_WRITE : 0);
        CGFile f;
        ASSERT_TRUE(f.Open(u"b.bin", access));
        ASSERT_EQ(f.IsScrambled(), c.scrambled);
        m.scrambled = c.scrambled;
        m.pos = c.scrambled ? GetScrambleHeaderSize() : 0;

        int stepIndex = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE("step " + std::to_string(stepIndex++));
            switch (s.op) {
            case Op::Read:
                for (int r = 0; r < s.repeat; ++r) {
                    // The buffer is prefilled with 0x5A, so any byte the read did not deliver can
                    // be seen.
                    std::string got(static_cast<size_t>(s.a), '\x5A');
                    const uint32_t n = f.Read(static_cast<uint32_t>(s.a), got.data());
                    const std::string want = m.Read(s.a);
                    ASSERT_EQ(n, want.size()) << "call " << r;
                    // Bytes that did not arrive are left alone.
                    ASSERT_EQ(got, want + std::string(got.size() - n, '\x5A')) << "call " << r;
                }
                break;
            case Op::Seek:
                // Seek results are compared as returned, so a refused seek must give -1 on both
                // sides.
                ASSERT_EQ(f.Seek(static_cast<int>(s.a), static_cast<int32_t>(s.b)), m.Seek(static_cast<int>(s.a), s.b));
                break;
            case Op::Write: {
                const std::string data = Pattern(s.a, ++seed);
                ASSERT_EQ(f.Write(static_cast<uint32_t>(data.size()), data.data()), data.size());
                m.Write(data);
                break;
            }
            case Op::Truncate:
                ASSERT_TRUE(f.Truncate());
                m.bytes.resize(static_cast<size_t>(m.pos), '\0');  // the end goes where the position is
                break;
            case Op::ReadAll: {
                CGMemBuffer all;
                // ReadAll reads from the current position. It is expected to succeed only if the
                // model can deliver the whole payload from there.
                const int64_t whole = static_cast<int64_t>(m.bytes.size()) -
                                      (c.scrambled ? static_cast<int64_t>(GetScrambleHeaderSize()) : 0);
                const std::string want = m.Read(whole);
                ASSERT_EQ(f.ReadAll(all), static_cast<int64_t>(want.size()) == whole);
                // Four bytes past the reported size are compared too: ReadAll must leave four zero
                // bytes after the data.
                ASSERT_EQ(std::string(reinterpret_cast<const char*>(all.GetData()), all.GetSize() + 4),
                          want + std::string(4, '\0'));
                break;
            }
            }
            // These are checked after every step. Bytes left is clamped at zero because the
            // position may lie past the end.
            ASSERT_EQ(f.GetPosition(), m.pos);
            ASSERT_EQ(f.GetSize(), static_cast<int64_t>(m.bytes.size()));
            ASSERT_EQ(f.GetBytesLeft(), std::max<int64_t>(0, static_cast<int64_t>(m.bytes.size()) - m.pos));
        }
        // Closing must write out every buffered write, so the disk must then match the model byte
        // for byte, header included.
        f.Close();
        // What went out through the file is on disk.
        ASSERT_EQ(Get("b.bin"), m.bytes);
    }
}

} // namespace
