/*
 * Exercises CGFile against bytes on disk. Record fields have a fixed little-endian layout, and
 * damaged string or count records fail without a huge allocation. Other tests cover opening:
 * search folders are tried before the home folder, with a fallback extension tried after the own
 * name. ReadAll appends zero bytes, a failed device read sticks until the next open, and closed
 * files answer with zero or false. Writes to a replacing file are gathered and reach the real name
 * only on Commit. Kind-prefixed records are built through a factory, and names read from data are
 * confined to the data folders.
 */
#include "core/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/ext_fallback.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/scramble.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;

using qxtest::Bytes;
using qxtest::Wide;

class FileLayer : public qxtest::FileLayerTest {};

// A case holds a writer, the exact bytes it must produce and a reader that checks the value. Each
// case also requires that the read leaves no bytes over.
struct RecordCase {
    const char* what;
    std::function<bool(CGFile&)> write;
    std::string golden;
    std::function<bool(CGFile&)> readBack;
};

TEST_F(FileLayer, RecordsWriteTheHandMadeBytesAndReadBack) {
    const RecordCase cases[] = {
        {"int32", [](CGFile& f) { return f.WriteInt32(-2); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF}),
         [](CGFile& f) { int32_t v = 0; return f.ReadInt32(v) && v == -2; }},
        {"uint32", [](CGFile& f) { return f.WriteUInt32(0xA1B2C3D4u); }, Bytes({0xD4, 0xC3, 0xB2, 0xA1}),
         [](CGFile& f) { uint32_t v = 0; return f.ReadUInt32(v) && v == 0xA1B2C3D4u; }},
        {"float", [](CGFile& f) { return f.WriteFloat(-0.25f); }, Bytes({0x00, 0x00, 0x80, 0xBE}),
         [](CGFile& f) { float v = 0; return f.ReadFloat(v) && v == -0.25f; }},
        {"bool as byte", [](CGFile& f) { return f.WriteBool8(true); }, Bytes({0x01}),
         [](CGFile& f) { bool v = false; return f.ReadBool8(v) && v; }},
        {"bool as int32", [](CGFile& f) { return f.WriteBool32(true); }, Bytes({0x01, 0, 0, 0}),
         [](CGFile& f) { bool v = false; return f.ReadBool32(v) && v; }},
        {"string", [](CGFile& f) { return f.WriteString(CGString(u"AB")); },
         Bytes({0x02, 0, 0, 0, 0x41, 0, 0x42, 0}),
         [](CGFile& f) { CGString s; return f.ReadString(s) && s.Equals(u"AB"); }},
        {"new string", [](CGFile& f) { return f.WriteString(CGString()); }, Bytes({0, 0, 0, 0}),
         [](CGFile& f) { CGString s(u"x"); return f.ReadString(s) && s.GetLength() == 0; }},
        {"string recounted to its first zero",
         [](CGFile& f) {
             CGString s;
             // The stored length is 3, but the written count is 1 because WriteString counts units
             // only up to the first zero.
             s.AssignN(3, u"\u0444");  // length 3, padded with zero units
             return f.WriteString(s);
         },
         Bytes({0x01, 0, 0, 0, 0x44, 0x04}),
         [](CGFile& f) { CGString s; return f.ReadString(s) && s.Equals(u"\u0444"); }},
        {"block of bytes", [](CGFile& f) { return f.WriteBytes("\x01\x02\x03", 3); }, Bytes({1, 2, 3}),
         [](CGFile& f) { char b[3] = {}; return f.ReadBytes(b, 3) && std::string(b, 3) == "\x01\x02\x03"; }},
    };
    for (const RecordCase& c : cases) {
        CGFile out;
        ASSERT_TRUE(out.Create(u"rec.bin"));
        EXPECT_TRUE(c.write(out)) << c.what;
        out.Close();
        EXPECT_EQ(Get("rec.bin"), c.golden) << c.what;
        CGFile in;
        ASSERT_TRUE(in.Open(u"rec.bin"));
        EXPECT_TRUE(c.readBack(in)) << c.what;
        EXPECT_EQ(in.GetBytesLeft(), 0) << c.what;
    }
}

TEST_F(FileLayer, DamagedStringRecordsFailWithoutHugeAllocations) {
    const struct {
        const char* what;
        std::string bytes;
        bool ok;
        std::u16string text;
    } cases[] = {
        {"zero inside", Bytes({3, 0, 0, 0, 'a', 0, 0, 0, 'b', 0}), true, u"a"},
        {"negative count", Bytes({0xFB, 0xFF, 0xFF, 0xFF}), true, u""},
        {"count beyond the file", Bytes({3, 0, 0, 0, 'a', 0, 'b', 0}), false, u""},
        {"count of two billion", Bytes({0x00, 0x94, 0x35, 0x77, 'a', 0}), false, u""},
        {"cut count", Bytes({2, 0, 0}), false, u"keep"},
        {"empty file", "", false, u"keep"},
    };
    for (const auto& c : cases) {
        Put("s.bin", c.bytes);
        CGFile f;
        ASSERT_TRUE(f.Open(u"s.bin"));
        CGString s(u"keep");
        EXPECT_EQ(f.ReadString(s), c.ok) << c.what;
        EXPECT_EQ(std::u16string(s.c_str()), c.text) << c.what;
    }
    // Counts of lists are checked against the bytes left in the same way.
    Put("list.bin", Bytes({0x10, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
    CGFile f;
    ASSERT_TRUE(f.Open(u"list.bin"));
    int32_t count = 99;
    // A count of 16 items of 4 bytes needs 64 bytes, but only 8 are left, so the call fails and
    // count keeps 99. With an item size of 0 no check is made.
    EXPECT_FALSE(f.ReadCount(count, 4));
    EXPECT_EQ(count, 99);
    ASSERT_EQ(f.Seek(0, 0), 0);
    EXPECT_TRUE(f.ReadCount(count, 0));
    EXPECT_EQ(count, 16);
    int32_t v = 5;
    EXPECT_TRUE(f.ReadInt32(v) && f.ReadInt32(v));
    // Only 12 bytes exist: the count and two values. The third read fails and v keeps the 2 it
    // last held.
    EXPECT_FALSE(f.ReadInt32(v));  // truncated field keeps its value
    EXPECT_EQ(v, 2);
}

TEST_F(FileLayer, SearchFoldersComeFirstThenTheHomeFolder) {
    Put("lang/both.txt", "search");
    Put("both.txt", "home");
    Put("home.txt", "home only");
    Put("extra/second.txt", "second folder");
    // The folders are given in another case and with a trailing backslash, yet they still find
    // lang and extra, so folder and file names match case-insensitively.
    ASSERT_TRUE(AddSearchPath(Path("LANG").c_str()));
    ASSERT_TRUE(AddSearchPath(Path("Extra\\").c_str()));
    EXPECT_FALSE(AddSearchPath(nullptr));
    EXPECT_EQ(GetSearchPathCount(), 2);
    // Valid indices run from 0 to count minus 1, and anything outside that gives null.
    EXPECT_EQ(GetSearchPath(2), nullptr);
    EXPECT_EQ(GetSearchPath(-1), nullptr);
    // Callers may stand elsewhere; the open ends in the home folder.
    std::filesystem::create_directories(m_dir / "elsewhere");
    const struct {
        std::u16string name;
        std::string content;
        bool found;
    } cases[] = {
        {u"BOTH.txt", "search", true},
        {u"home.txt", "home only", false},
        {u"second.TXT", "second folder", true},
        {u"missing.txt", "", false},
        {u"..\\EXTRA\\second.txt", "second folder", true},  // relative to the search folder
        {Path("home.txt"), "home only", true},  // a full path stands for itself in the first folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qxplat::Utf16ToUtf8(c.name));
        // Each open starts from another folder. Afterwards the current folder must be the
        // fixture's folder, whether or not the open succeeded.
        ASSERT_TRUE(SetCurrentFolder(Path("elsewhere").c_str(), false));
        CGFile f;
        const bool opened = f.Open(c.name.c_str());
        EXPECT_EQ(opened, !c.content.empty());
        EXPECT_EQ(f.WasFoundInSearchPath(), c.found);
        if (opened) {
            CGMemBuffer all;
            ASSERT_TRUE(f.ReadAll(all));
            EXPECT_EQ(std::string(reinterpret_cast<char*>(all.GetData()), all.GetSize()), c.content);
        }
        EXPECT_EQ(qxplat::GetCurrentDirectory(), Wide(m_dir.Path()));
    }
}

// This fixture passes true to the base, and its cases rely on ogg having sd as its fallback.
class FileLayerWithFallback : public qxtest::FileLayerTest {
protected:
    FileLayerWithFallback() : FileLayerTest(true) {}
};

TEST_F(FileLayerWithFallback, OpenWithFallbackTakesTheOwnNameFirstThenTheFallbackName) {
    Put("both.ogg", "own");
    Put("both.sd", "fallback");
    Put("only.sd", "fallback only");
    Put("lang/searched.sd", "fallback in a search folder");
    ASSERT_TRUE(AddSearchPath(Path("lang").c_str()));
    const struct {
        const char16_t* name;
        std::string content;  // empty: not opened
    } cases[] = {
        {u"both.ogg", "own"},
        {u"ONLY.ogg", "fallback only"},
        {u"searched.ogg", "fallback in a search folder"},
        {u"neither.ogg", ""},
        {u"only.sd", "fallback only"},
        {u"missing.txt", ""},  // no fallback for the extension
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        const std::string what = c.name ? qxplat::Utf16ToUtf8(c.name) : "null";
        CGFile f;
        const bool opened = f.OpenWithFallback(c.name);
        EXPECT_EQ(opened, !c.content.empty()) << what;
        EXPECT_EQ(f.IsOpen(), opened) << what;
        if (opened) {
            CGMemBuffer all;
            ASSERT_TRUE(f.ReadAll(all)) << what;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(all.GetData()), all.GetSize()), c.content) << what;
        }
    }
}

TEST_F(FileLayer, ReadAllGivesTheDataAndFourZeroBytes) {
    Put("empty.bin", "");
    Put("six.bin", "abcdef");
    CGFile f;
    CGMemBuffer all;
    // ReadAll fails both on a closed file and on an empty one.
    EXPECT_FALSE(f.ReadAll(all));  // closed
    ASSERT_TRUE(f.Open(u"empty.bin"));
    EXPECT_FALSE(f.ReadAll(all));
    ASSERT_TRUE(f.Open(u"six.bin"));
    ASSERT_TRUE(f.ReadAll(all));
    ASSERT_EQ(all.GetSize(), 6u);
    // The buffer has room for at least four bytes past the data, and those bytes are zero.
    ASSERT_GE(all.GetCapacity(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(all.GetData()), 10), std::string("abcdef\0\0\0\0", 10));
    EXPECT_FLOAT_EQ(f.GetReadProgress(), 1.0f);
}

// A read the device fails is told apart from the end of the file, through
// the window and past it, until the file is opened again.
bool FileTestMayRead(const std::u16string&, void* context) { return !*static_cast<bool*>(context); }

TEST_F(FileLayer, AFailedReadIsToldApartFromTheEndOfTheFile) {
    Put("big.bin", std::string(40000, 'x'));
    bool failing = false;
    qxplat::FileFaults faults;
    faults.pfnMayRead = &FileTestMayRead;
    faults.pReadContext = &failing;
    qxplat::SetFileFaults(faults);
    const struct {
        const char* what;
        int64_t at;
        uint32_t n;
    } cases[] = {
        {"a field past the first window", 8000, 4},
        {"a block read past the window", 20000, 20000},
    };
    std::string buffer(50000, '\0');
    for (const auto& c : cases) {
        CGFile f;
        failing = false;
        ASSERT_TRUE(f.Open(u"big.bin"));
        // Reaching the end, 40000 of the 50000 requested, is not a failure.
        EXPECT_EQ(f.Read(50000, buffer.data()), 40000u) << c.what << ": the end is no failure";
        EXPECT_FALSE(f.HasReadFailed()) << c.what;
        // At 8000 a field read must go past the first window to the device. The 20000-byte block
        // is read directly, bypassing the window.
        f.Seek(0, static_cast<int32_t>(c.at));
        failing = true;
        EXPECT_EQ(f.Read(c.n, buffer.data()), 0u) << c.what;
        EXPECT_TRUE(f.HasReadFailed()) << c.what;
        failing = false;
        // Once reads are allowed again the data arrives in full, but HasReadFailed stays true
        // until the next Open.
        EXPECT_EQ(f.Read(c.n, buffer.data()), c.n) << c.what;
        EXPECT_TRUE(f.HasReadFailed()) << c.what << ": the failure sticks";
        ASSERT_TRUE(f.Open(u"big.bin"));
        EXPECT_FALSE(f.HasReadFailed()) << c.what << ": opened again";
    }
    CGFile whole;
    CGMemBuffer all;
    // Open still succeeds while reads fail. The failure shows only at ReadAll.
    failing = true;
    ASSERT_TRUE(whole.Open(u"big.bin"));
    EXPECT_FALSE(whole.ReadAll(all));
    EXPECT_TRUE(whole.HasReadFailed());
}

TEST_F(FileLayer, PositionSizeAndClosedFiles) {
    CGFile f;
    ASSERT_TRUE(f.Create(u"p.bin"));
    ASSERT_TRUE(f.WriteBytes("0123456789", 10));
    EXPECT_EQ(f.GetSize(), 10);
    // On 10 bytes, Seek(2, -4) gives 6. A seek that would go negative, or origin 3, returns -1 and
    // leaves the position at 6.
    EXPECT_EQ(f.Seek(2, -4), 6);
    EXPECT_EQ(f.Seek(1, -7), -1);
    EXPECT_EQ(f.GetPosition(), 6);
    EXPECT_EQ(f.Seek(3, 0), -1);
    // Truncate cuts the file at the position, 6, which the disk check below confirms.
    EXPECT_TRUE(f.Truncate());
    EXPECT_EQ(f.GetSize(), 6);
    f.Close();
    f.Close();
    int32_t v = 3;
    CGString s(u"keep");
    CGMemBuffer b;
    EXPECT_EQ(f.Read(4, &v), 0u);
    EXPECT_EQ(f.Write(4, &v), 0u);
    // On a closed file Seek returns 0 rather than -1. Size and position are 0, reads and writes
    // move no bytes, every record call fails and s is left untouched.
    EXPECT_EQ(f.Seek(0, 0), 0);
    EXPECT_EQ(f.GetSize(), 0);
    EXPECT_EQ(f.GetPosition(), 0);
    EXPECT_FALSE(f.Truncate());
    EXPECT_FALSE(f.ReadInt32(v) || f.WriteInt32(v) || f.ReadString(s) || f.WriteString(s) || f.ReadAll(b));
    EXPECT_FALSE(f.DetectScramble() || f.WriteScrambledHeader() || f.Commit());
    EXPECT_TRUE(s.Equals(u"keep"));
    EXPECT_EQ(Get("p.bin"), "012345");
}

TEST_F(FileLayer, CreateOnAnOpenFileDropsItsScrambledFlag) {
    CGFile f;
    // The flag set while closed makes Create write a scramble header. A Create on an open file
    // closes it first, and closing clears the flag, so b.bin stays empty.
    f.SetScrambled(true);  // set on a closed file: kept for the create
    ASSERT_TRUE(f.Create(u"a.bin"));
    EXPECT_TRUE(f.IsScrambled());
    ASSERT_TRUE(f.Create(u"b.bin"));  // closing clears the flag
    EXPECT_FALSE(f.IsScrambled());
    f.Close();
    EXPECT_EQ(Get("a.bin").size(), GetScrambleHeaderSize());
    EXPECT_EQ(Get("b.bin").size(), 0u);
}

TEST_F(FileLayer, ReplacingWritesKeepTheOldFileUntilTheNewOneIsComplete) {
    const struct {
        const char* what;
        int64_t writeBudget;
        bool failRename;
        bool commit;
        bool ok;
        std::string after;
    } cases[] = {
        {"complete", -1, false, true, true, "new content"},
        {"disk full", 5, false, true, false, "old"},
        {"rename refused", -1, true, true, false, "old"},
        {"never committed", -1, false, false, false, "old"},
    };
    for (const auto& c : cases) {
        Put("Data.cfg", "old");
        qxplat::FileFaults faults;
        faults.writeBudget = c.writeBudget;
        faults.failRename = c.failRename;
        qxplat::SetFileFaults(faults);
        {
            CGFile f;
            // The new content goes to the existing Data.cfg only after a successful Commit.
            // Afterwards neither a .tmp file nor a second, differently cased file may remain.
            ASSERT_TRUE(f.CreateReplacing(u"data.cfg"));
            f.WriteBytes("new content", 11);
            // Because of the && the "never committed" case never calls Commit, so destroying the
            // file must leave the old content in place.
            EXPECT_EQ(c.commit && f.Commit(), c.ok) << c.what;
        }
        qxplat::ClearFileFaults();
        EXPECT_EQ(Get("Data.cfg"), c.after) << c.what;
        EXPECT_FALSE(std::filesystem::exists(m_dir / "data.cfg.tmp")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(m_dir / "data.cfg")) << c.what;
    }
}

// The hook counts only writes and returns true so that every change still goes ahead.
bool FileLayerCountWrites(qxplat::FileChange change, const std::u16string&, void* context) {
    if (change == qxplat::FileChange::Write)
        ++*static_cast<int*>(context);
    return true;
}

// A record written field by field into a replacing file goes out in a few
// large writes, and reads back field by field as written, a count patched
// after its items included; a failure while gathering shows at Commit.
TEST_F(FileLayer, ReplacingWritesAreGatheredAndReadBackAsWritten) {
    constexpr int kFields = 40000;  // more than one block
    int writes = 0;
    qxplat::FileFaults faults;
    faults.pfnBeforeChange = &FileLayerCountWrites;
    faults.pChangeContext = &writes;
    qxplat::SetFileFaults(faults);
    {
        CGFile f;
        f.SetScrambled(true);
        ASSERT_TRUE(f.CreateReplacing(u"record.bin"));
        // The header comes first, so the count does not sit at offset 0.
        const int64_t countAt = f.GetPosition();
        ASSERT_TRUE(f.WriteInt32(0));
        for (int i = 0; i < kFields; ++i)
            ASSERT_TRUE(f.WriteInt32(i * 7));
        const int64_t end = f.GetPosition();
        EXPECT_EQ(f.GetSize(), end);
        // The count is patched behind data that has only been gathered. It must read back in
        // place, and Seek(2, 0) must still land on the end.
        ASSERT_EQ(f.Seek(0, static_cast<int32_t>(countAt)), countAt);
        ASSERT_TRUE(f.WriteInt32(kFields));
        ASSERT_EQ(f.Seek(2, 0), end);
        ASSERT_TRUE(f.WriteString(CGString(u"end")));
        ASSERT_TRUE(f.Commit());
    }
    qxplat::ClearFileFaults();
    // About 160000 bytes written field by field must reach the device in fewer than 12 writes.
    EXPECT_LT(writes, 12) << "one system call per field";
    CGFile r;
    ASSERT_TRUE(r.Open(u"record.bin"));
    EXPECT_TRUE(r.IsScrambled());
    int32_t count = 0;
    ASSERT_TRUE(r.ReadInt32(count));
    EXPECT_EQ(count, kFields);
    int wrong = 0;
    for (int i = 0; i < kFields; ++i) {
        int32_t v = -1;
        wrong += !r.ReadInt32(v) || v != i * 7;
    }
    EXPECT_EQ(wrong, 0);
    CGString tail;
    ASSERT_TRUE(r.ReadString(tail));
    EXPECT_TRUE(tail.Equals(u"end"));

    // The disk fills while the writes are only gathered: Commit says so.
    Put("record.bin", "old");
    faults = qxplat::FileFaults();
    faults.writeBudget = 1000;
    qxplat::SetFileFaults(faults);
    {
        CGFile f;
        ASSERT_TRUE(f.CreateReplacing(u"record.bin"));
        for (int i = 0; i < 1000; ++i)
            f.WriteInt32(i);
        EXPECT_FALSE(f.Commit());
    }
    qxplat::ClearFileFaults();
    EXPECT_EQ(Get("record.bin"), "old");
}

// A family in which kind 0 is valid, so a kind cut short cannot pass for it.
struct CKindRecord : CRefCounter {
    explicit CKindRecord(int kind) : m_nKind(kind) { ++s_nLive; }
    ~CKindRecord() override { --s_nLive; }
    bool Serialize(CGRecord& r) { return r.Int32(m_nValue); }

    int m_nKind;
    int32_t m_nValue = 0;
    static inline int s_nLive = 0;
    static inline int s_nCreateCalls = 0;
};

// Only kinds 0 and 1 produce an object. Every call is counted, including those that return null.
CKindRecord* CreateKindRecord(int kind)
{
    ++CKindRecord::s_nCreateCalls;
    return (kind == 0 || kind == 1) ? new CKindRecord(kind) : nullptr;
}

// The kind is read first, then the factory is called, then the record's own fields are read.
CKindRecord* ReadKindRecord(CGRecord& r) { return ReadKindAndRecord(r, &CreateKindRecord); }

TEST_F(FileLayer, KindAndRecordReadsAnswerTheObjectOrNullWithNothingLeft) {
    const struct {
        const char* what;
        std::string bytes;
        int kind;  // -1: null expected
        int32_t value;
        int createCalls;
    } cases[] = {
        {"kind 1", Bytes({1, 0, 0, 0, 7, 0, 0, 0}), 1, 7, 1},
        {"kind 0", Bytes({0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}), 0, -2, 1},
        {"kind cut short", Bytes({0, 0}), -1, 0, 0},
        {"empty file", "", -1, 0, 0},
        {"unknown kind", Bytes({2, 0, 0, 0, 7, 0, 0, 0}), -1, 0, 1},
        {"record cut short", Bytes({1, 0, 0, 0, 7, 0}), -1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CKindRecord::s_nCreateCalls = 0;
        qxtest::FileWith in(m_dir, c.bytes);
        // Adopt takes over the returned reference without adding one, so the object is freed at
        // the end of each pass.
        auto r = CRefPtr<CKindRecord>::Adopt(qxtest::ReadOn(in.f, ReadKindRecord));
        EXPECT_EQ(CKindRecord::s_nCreateCalls, c.createCalls);
        if (c.kind < 0) {
            EXPECT_FALSE(r);
            EXPECT_EQ(CKindRecord::s_nLive, 0);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->m_nKind, c.kind);
        EXPECT_EQ(r->m_nValue, c.value);
    }
    CGFile closed;
    EXPECT_EQ(qxtest::ReadOn(closed, ReadKindRecord), nullptr);
}

} // namespace

// Names read from data stay inside the data folders.
TEST_F(FileLayer, DataFileNamesAreConfinedToTheDataFolders) {
    const struct {
        std::u16string name;
        bool accepted;
    } cases[] = {
        {u"textures\\ok.png", true},
        {u"textures/ok.png", true},
        {u"ok.png", true},
        {u"a..b\\..c\\d..", true},
        {u".\\x.png", true},
        {u"", true},  // names nothing: fails to open like a missing file
        {u"..\\x", false},
        {u"a\\..\\..\\b", false},
        {u"a/../b", false},
        {u"a\\..", false},
        {u"..", false},
        {u"/etc/passwd", false},
        {u"\\x", false},
        {u"C:\\x", false},
        {u"c:x", false},
        {u"a:b", false},
        {std::u16string(u"a\0b", 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qxplat::Utf16ToUtf8(c.name));
        // The length is passed explicitly, so the embedded zero is checked instead of ending the
        // name.
        EXPECT_EQ(IsConfinedDataFileName(c.name.data(), c.name.size()), c.accepted);
    }
    EXPECT_TRUE(IsConfinedDataFileName(nullptr));

    // The checked form logs each refusal and says nothing of an accepted name.
    Put("log.txt", "");
    EXPECT_TRUE(CheckDataFileName(u"textures\\ok.png"));
    EXPECT_EQ(Get("log.txt"), "");
    EXPECT_FALSE(CheckDataFileName(u"..\\..\\secret.png"));
    const std::string log = Get("log.txt");
    EXPECT_NE(log.find(qxtest::Utf16Bytes(u"Refused data file name <..\\..\\secret.png>")), std::string::npos);
}
