/*
 * Checks `CGRecord`, which moves fields as little-endian bytes in one direction chosen at
 * construction: `Write` appends them to a buffer or file, `Read` fills the same fields back from
 * there. A class describes its layout once in a routine such as `Sample::Serialize`, and
 * `WriteRecord`/`ReadRecord` run that routine in either mode. The tests compare written bytes
 * against a hand-written layout, then check that a read failure sticks and leaves unread fields
 * alone. They also cover version and count checks, per-family nesting limits that log their first
 * refusal, and the context passed to routines by `ReadRecordFile`.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "support/core_records.h"

using namespace QX20;

namespace {

// A record with a version gate and a counted list, as classes write theirs.
struct Sample {
    int32_t version = 0;
    int32_t a = 0;
    float f = 0.0f;
    bool b8 = false;
    bool b32 = false;
    uint32_t u = 0;
    CGString name;
    std::vector<int32_t> items;
    int32_t since2 = -1;

    // A block kept beside the record: only the name.
    bool SerializeName(CGRecord& r) { return r.String(name); }

    bool Serialize(CGRecord& r) {
        // On write this stores the highest version, 2, into `version` before writing it (the field
        // starts at 0, yet the bytes hold 2), so the `since2` gate below passes; on read it takes
        // the stored value.
        r.Version(version, 2);
        r.Int32(a);
        r.Float(f);
        r.Bool8(b8);
        r.Bool32(b32);
        r.UInt32(u);
        r.String(name);
        // On write `n` carries the list's length; on read `Count` replaces it with the stored one.
        int32_t n = static_cast<int32_t>(items.size());
        // The 4 is the byte size of one element; on read, a count that needs more bytes than
        // remain is refused before any allocation.
        if (!r.Count(n, 4))
            return false;
        // Reading must size the list before the loop fills it; writing walks the list as it
        // stands.
        if (r.IsReading())
            items.assign(static_cast<size_t>(n), 0);
        for (int32_t& item : items)
            r.Int32(item);
        if (version >= 2)
            r.Int32(since2);
        return r.Ok();
    }
};

Sample MakeSample() {
    Sample s;
    s.a = -7;
    s.f = 1.5f;
    s.b8 = true;
    s.b32 = true;
    s.u = 0xA1B2C3D4u;
    s.name = u"Hi";
    s.items = {3, 4};
    s.since2 = 9;
    return s;
}

// Hand-written bytes of MakeSample's record.
std::vector<uint8_t> SampleBytes() {
    // The layout is the field order of `Serialize`: each int32 in little-endian order, the string
    // as a count of UTF-16 units followed by those units, then the list's count and items.
    return {2, 0, 0, 0,                 // version
            0xF9, 0xFF, 0xFF, 0xFF,     // a = -7
            0x00, 0x00, 0xC0, 0x3F,     // 1.5f
            1,                          // bool8
            1, 0, 0, 0,                 // bool32
            0xD4, 0xC3, 0xB2, 0xA1,     // uint32
            2, 0, 0, 0, 'H', 0, 'i', 0, // string
            2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,
            9, 0, 0, 0};
}

std::vector<uint8_t> Bytes(const CGMemBuffer& b) { return {b.GetData(), b.GetData() + b.GetSize()}; }

} // namespace

TEST(Record, WritesTheHandWrittenBytesToABufferAndReadsThemBack) {
    CGMemBuffer buffer;
    // Reserving then setting the size to 0 gives an empty buffer with room, so writing appends
    // from the start.
    ASSERT_TRUE(buffer.Reserve(64));
    buffer.SetSize(0);
    ASSERT_TRUE(WriteRecord(MakeSample(), buffer));
    EXPECT_EQ(Bytes(buffer), SampleBytes());

    Sample back;
    ASSERT_TRUE(ReadRecord(back, buffer));
    EXPECT_EQ(back.version, 2);
    EXPECT_EQ(back.a, -7);
    EXPECT_EQ(back.f, 1.5f);
    EXPECT_TRUE(back.b8);
    EXPECT_TRUE(back.b32);
    EXPECT_EQ(back.u, 0xA1B2C3D4u);
    EXPECT_TRUE(back.name.Equals(u"Hi"));
    EXPECT_EQ(back.items, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(back.since2, 9);
}

TEST(Record, MovesTheSameBytesThroughAFile) {
    qxtest::TempDir dir;
    const std::string written =
        qxtest::Written(dir, [](CGFile* f) { return WriteRecord(MakeSample(), *f); });
    const std::vector<uint8_t> expect = SampleBytes();
    EXPECT_EQ(written, std::string(expect.begin(), expect.end()));

    qxtest::FileWith in(dir, written);
    Sample back;
    ASSERT_TRUE(ReadRecord(back, in.f));
    EXPECT_EQ(back.items, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(back.since2, 9);
}

TEST(Record, FailureSticksAndLeavesUnreadFieldsAlone) {
    std::vector<uint8_t> bytes = SampleBytes();
    // After 6 bytes the read of `a` runs short, so `a` and every later field must keep their old
    // values.
    bytes.resize(6);  // version and half of a
    CGMemBuffer buffer;
    ASSERT_TRUE(buffer.SetSize(static_cast<uint32_t>(bytes.size())));
    buffer.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    Sample back;
    back.a = 42;
    back.f = 2.0f;
    EXPECT_FALSE(ReadRecord(back, buffer));
    // The version, read before the failure, is the only field changed.
    EXPECT_EQ(back.version, 2);
    EXPECT_EQ(back.a, 42);
    EXPECT_EQ(back.f, 2.0f);
}

TEST(Record, VersionOutsideItsRangeFails) {
    // The stored versions 0, 3 and -1 each fall outside what `Version(v, 2)` accepts.
    for (int32_t stored : {0, 3, -1}) {
        CGMemBuffer buffer;
        ASSERT_TRUE(buffer.SetSize(4));
        buffer.Assign(4, &stored);
        CGRecord r(buffer, CGRecord::Mode::Read);
        int32_t v = 77;
        EXPECT_FALSE(r.Version(v, 2)) << stored;
        // A refused version leaves the field untouched and marks the whole record as failed.
        EXPECT_EQ(v, 77);
        EXPECT_TRUE(r.Failed());
    }
}

TEST(Record, CountBeyondTheBytesLeftFailsAndNegativeReadsAsZero) {
    struct Case { int32_t stored; uint32_t tail; bool ok; int32_t expect; };
    // Each case stores a count followed by `tail` spare bytes. 2×4 = 8 fits 8 bytes; 3×4 = 12 does
    // not and leaves `n` at 0; a negative count reads as 0 and succeeds; 0x7FFFFFFF is refused.
    const Case cases[] = {{2, 8, true, 2}, {3, 8, false, 0}, {-5, 0, true, 0}, {0x7FFFFFFF, 4, false, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(4 + c.tail, 0);
        std::memcpy(bytes.data(), &c.stored, 4);
        CGMemBuffer buffer;
        ASSERT_TRUE(buffer.SetSize(static_cast<uint32_t>(bytes.size())));
        buffer.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
        CGRecord r(buffer, CGRecord::Mode::Read);
        int32_t n = 0;
        EXPECT_EQ(r.Count(n, 4), c.ok) << c.stored;
        EXPECT_EQ(n, c.expect) << c.stored;
    }
}

TEST(Record, ANamedRoutineMovesOnlyItsBlock) {
    CGMemBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(16));
    buffer.SetSize(0);
    ASSERT_TRUE(WriteRecord(MakeSample(), buffer, &Sample::SerializeName));
    // Only the name's length and UTF-16 units are written.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{2, 0, 0, 0, 'H', 0, 'i', 0}));

    Sample back;
    ASSERT_TRUE(ReadRecord(back, buffer, &Sample::SerializeName));
    EXPECT_TRUE(back.name.Equals(u"Hi"));
    // The named routine reads no other field, so `a` keeps its default.
    EXPECT_EQ(back.a, 0);
    // Nothing left: the failure is the routine's answer.
    EXPECT_FALSE(ReadRecord(back, buffer, &Sample::SerializeName));
    EXPECT_TRUE(back.name.Equals(u"Hi"));
}

namespace {

// A function-local static gives the log observer, a capture-free lambda, a place to store lines.
std::vector<std::u16string>& DepthLog() {
    static std::vector<std::u16string> lines;
    return lines;
}

// A chain of records each holding the next: the depth of the chain, then one
// int32 a level. Reading rebuilds the chain until the stored depth is reached.
bool SerializeChain(CGRecord& r, int32_t& levels, int32_t at) {
    // The depth object counts one level of the `Effects` family while it lives; the message takes
    // the limit and the words "write" or "read".
    CGRecordDepth depth(r, ERecordNesting::Effects, u"chain deeper than %d levels: the %s fails");
    // Refusing before any bytes are moved stops recursion at the limit.
    if (depth.TooDeep())
        return false;
    int32_t value = at;
    // On read the stored value must match the level it belongs to, so misplaced bytes fail the
    // record.
    if (!r.Int32(value) || value != at)
        return r.Fail();
    // Stops once `levels` levels exist; otherwise recurses, adding one depth level.
    return at + 1 >= levels || SerializeChain(r, levels, at + 1);
}

} // namespace

TEST(Record, DepthIsCountedPerFamilyAndTheFirstRefusalIsLoggedOnce) {
    SetLogLineObserver([](const char16_t*, const char16_t* line) { DepthLog().emplace_back(line); });
    DepthLog().clear();
    // One chain at the limit, which must pass, and one a level beyond, which must be refused.
    for (int32_t levels : {CGRecordDepth::kMaxEffects, CGRecordDepth::kMaxEffects + 1}) {
        CGMemBuffer buffer;
        ASSERT_TRUE(buffer.Reserve(4 * 64));
        buffer.SetSize(0);
        {
            CGRecord w(buffer, CGRecord::Mode::Write);
            int32_t n = levels;
            const bool ok = SerializeChain(w, n, 0);
            EXPECT_EQ(ok && w.Ok(), levels <= CGRecordDepth::kMaxEffects) << levels;
            // Every depth object has been destroyed by now, so the count is back to 0 even after a
            // refusal.
            EXPECT_EQ(w.Depth(ERecordNesting::Effects), 0);
        }
        // Bytes for the longer chain by hand, so the read sees one level too many.
        buffer.SetSize(0);
        // The writer stopped at the limit, so the longer chain's bytes are written directly, one
        // int32 per level.
        for (int32_t i = 0; i < levels; ++i)
            buffer.AppendInt32(i);
        CGRecord r(buffer, CGRecord::Mode::Read);
        // Another family's levels do not count against this one.
        CGRecordDepth other(r, ERecordNesting::Events, nullptr);
        int32_t n = levels;
        EXPECT_EQ(SerializeChain(r, n, 0) && r.Ok(), levels <= CGRecordDepth::kMaxEffects) << levels;
        EXPECT_EQ(r.Depth(ERecordNesting::Effects), 0);
        EXPECT_EQ(r.Depth(ERecordNesting::Events), 1);
    }
    // The observer is removed before any assertion can end the test, so later tests don't feed
    // this log.
    SetLogLineObserver(nullptr);
    // One line for the refused write, one for the refused read.
    ASSERT_EQ(DepthLog().size(), 2u);
    // The limit is 32 and each line ends in CR LF; the second refusal of a record logs nothing
    // more.
    EXPECT_EQ(DepthLog()[0], u"chain deeper than 32 levels: the write fails\r\n");
    EXPECT_EQ(DepthLog()[1], u"chain deeper than 32 levels: the read fails\r\n");
}

TEST(Record, NestedRoutinesSeeTheContextAndTheFileHelperRunsOverAFile) {
    qxtest::TempDir dir;
    const std::u16string path = qxtest::Wide(dir / "ctx.bin");
    {
        CGFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        ASSERT_TRUE(file.WriteInt32(5));
    }
    CGRecordContext context;
    // Both fields reach the routine through `r.Context()` and `LoadNow`.
    context.blLoadNow = true;
    context.nTotalSteps = 3;
    int32_t value = 0;
    float progress = -1.0f;
    EXPECT_TRUE(ReadRecordFile(path.c_str(), context, [&](CGRecord& r) {
        EXPECT_TRUE(r.LoadNow());
        EXPECT_EQ(r.Context().nTotalSteps, 3);
        r.Int32(value);
        // All 4 bytes of the file have been read, so progress is 1.
        progress = r.ReadProgress();
        return true;
    }));
    EXPECT_EQ(value, 5);
    EXPECT_FLOAT_EQ(progress, 1.0f);
    // A routine that reads past the end fails the helper; a missing file too.
    EXPECT_FALSE(ReadRecordFile(path.c_str(), context, [&](CGRecord& r) { return r.Int32(value) && r.Int32(value); }));
    EXPECT_FALSE(ReadRecordFile(qxtest::Wide(dir / "none.bin").c_str(), context, [](CGRecord&) { return true; }));
}
