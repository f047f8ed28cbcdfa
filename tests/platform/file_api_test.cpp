#include "platform/file_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/text_convert.h"
#include "platform/time.h"
#include "support/temp_dir.h"

namespace {

using namespace qxplat;

std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }

// Each test starts and ends in its own temporary folder as the current directory.
class FileApi : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = GetCurrentDirectory();
        ASSERT_TRUE(SetCurrentDirectory(U16(m_dir.Path()).c_str()));
    }
    void TearDown() override {
        SetCurrentDirectory(m_saved.c_str());
        ClearFileFaults();
    }
    std::string Slurp(const char16_t* name) {
        FileHandle h = CreateFile(name, GENERIC_READ, 0, OPEN_EXISTING);
        if (h == INVALID_FILE_HANDLE)
            return "<missing>";
        std::string out(static_cast<size_t>(GetFileSize(h)), '\0');
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got));
        EXPECT_EQ(got, out.size());
        CloseHandle(h);
        return out;
    }
    void Put(const char16_t* name, const std::string& bytes, DWORD creation = CREATE_ALWAYS) {
        FileHandle h = CreateFile(name, GENERIC_WRITE, 0, creation);
        ASSERT_NE(h, INVALID_FILE_HANDLE);
        DWORD put = 0;
        EXPECT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put));
        EXPECT_EQ(put, bytes.size());
        CloseHandle(h);
    }

    qxtest::TempDir m_dir;
    std::u16string m_saved;
};

TEST_F(FileApi, BackslashAndMixedCaseNamesResolveToWhatExists) {
    std::filesystem::create_directories(m_dir / "Data/Levels");
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "Data/Levels/Level1.GLV2", "L1", 2));
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "Data/\xC3\x89t\xC3\xA9.loc", "ET", 2));  // "Été.loc"
    const std::string abs = m_dir.Path();
    const struct {
        std::u16string name;
        std::string content;
    } cases[] = {
        {u"Data\\Levels\\Level1.GLV2", "L1"},
        {u"data\\LEVELS\\level1.glv2", "L1"},
        {u".\\DATA\\levels\\..\\Levels\\LEVEL1.glv2", "L1"},
        {U16(abs) + u"\\data\\levels\\level1.GLV2", "L1"},
        {u"DATA/\u00E9T\u00C9.LOC", "ET"},
        {u"Data\\Levels\\level1.glv2", "L1"},  // only the last name in other case
        {u"data\\levels\\level2.glv2", "<missing>"},
        {u"Data\\Levels\\Level2.GLV2", "<missing>"},
        {u"Data\\Levels\\Level1.GLV2\\x", "<missing>"},  // a file taken for a folder
        {u"data\\missing\\level1.glv2", "<missing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Slurp(c.name.c_str()), c.content) << Utf16ToUtf8(c.name);
    EXPECT_EQ(GetFullPathName(u"data\\levels\\LEVEL1.glv2"), U16(abs + "/Data/Levels/Level1.GLV2"));
}

TEST_F(FileApi, CreatingKeepsTheGivenNameButReusesAnExistingOneOfOtherCase) {
    std::filesystem::create_directories(m_dir / "Save");
    Put(u"SAVE\\NewFile.Txt", "new");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "Save/NewFile.Txt"));
    Put(u"save\\newfile.txt", "again");
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "Save/NewFile.Txt"), "again");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Save/newfile.txt"));
}

TEST_F(FileApi, CachedListingSeesFilesAddedLater) {
    std::filesystem::create_directories(m_dir / "Dir");
    EXPECT_EQ(Slurp(u"dir\\a.txt"), "<missing>");  // lists Dir into the cache
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "Dir/A.TXT", "a", 1));
    EXPECT_EQ(Slurp(u"dir\\a.txt"), "a");
    std::filesystem::remove(m_dir / "Dir/A.TXT");
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "Dir/a.Txt", "b", 1));
    EXPECT_EQ(Slurp(u"DIR\\A.txt"), "b");
}

TEST_F(FileApi, CurrentDirectoryIsVirtual) {
    const std::filesystem::path processDir = std::filesystem::current_path();
    std::filesystem::create_directories(m_dir / "Sub/Deep");
    ASSERT_TRUE(SetCurrentDirectory(u"sub\\"));
    EXPECT_EQ(GetCurrentDirectory(), U16(m_dir / "Sub"));
    Put(u"here.bin", "x");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "Sub/here.bin"));
    EXPECT_FALSE(SetCurrentDirectory(u"nowhere"));
    EXPECT_FALSE(SetCurrentDirectory(u"here.bin"));
    EXPECT_FALSE(SetCurrentDirectory(u""));
    EXPECT_EQ(GetCurrentDirectory(), U16(m_dir / "Sub"));
    ASSERT_TRUE(SetCurrentDirectory(u".\\DEEP"));
    ASSERT_TRUE(SetCurrentDirectory(u"..\\..\\"));
    EXPECT_EQ(GetCurrentDirectory(), U16(m_dir.Path()));
    EXPECT_EQ(std::filesystem::current_path(), processDir);
}

TEST_F(FileApi, CreationDispositions) {
    Put(u"old.bin", "12345");
    std::filesystem::create_directories(m_dir / "folder");
    const struct {
        const char16_t* name;
        DWORD access;
        DWORD creation;
        bool opens;
        int64_t sizeAfter;  // -1: file must not exist afterwards
    } cases[] = {
        {u"old.bin", GENERIC_READ, OPEN_EXISTING, true, 5},
        {u"none.bin", GENERIC_READ, OPEN_EXISTING, false, -1},
        {u"old.bin", GENERIC_WRITE, CREATE_NEW, false, 5},
        {u"new1.bin", GENERIC_WRITE, CREATE_NEW, true, 0},
        {u"new2.bin", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, true, 0},
        {u"old.bin", GENERIC_READ, TRUNCATE_EXISTING, false, 5},
        {u"none.bin", GENERIC_WRITE, TRUNCATE_EXISTING, false, -1},
        {u"old.bin", GENERIC_WRITE, OPEN_ALWAYS, true, 5},
        {u"old.bin", GENERIC_WRITE, CREATE_ALWAYS, true, 0},
        {u"folder", GENERIC_READ, OPEN_EXISTING, false, 0},
    };
    for (const auto& c : cases) {
        FileHandle h = CreateFile(c.name, c.access, FILE_SHARE_WRITE, c.creation);
        EXPECT_EQ(h != INVALID_FILE_HANDLE, c.opens) << Utf16ToUtf8(c.name) << " " << c.creation;
        if (h != INVALID_FILE_HANDLE)
            CloseHandle(h);
        const DWORD attrs = GetFileAttributes(c.name);
        if (c.sizeAfter < 0) {
            EXPECT_EQ(attrs, INVALID_FILE_ATTRIBUTES);
        } else if (attrs == FILE_ATTRIBUTE_NORMAL) {
            EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(m_dir / Utf16ToUtf8(c.name))), c.sizeAfter);
        }
    }
    EXPECT_EQ(GetFileAttributes(u"FOLDER"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileApi, ReadWriteSeekAndEndOfFile) {
    FileHandle h = CreateFile(u"f.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_FILE_HANDLE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n));
    EXPECT_EQ(GetFileSize(h), 10);
    EXPECT_EQ(SetFilePointer(h, -3, FILE_END), 7);
    EXPECT_EQ(SetFilePointer(h, -8, FILE_CURRENT), -1);  // before the start: refused, position kept
    EXPECT_EQ(SetFilePointer(h, 0, FILE_CURRENT), 7);
    char buf[8] = {};
    EXPECT_TRUE(ReadFile(h, buf, 8, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_TRUE(ReadFile(h, buf, 8, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SetFilePointer(h, 4, FILE_BEGIN), 4);
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h), 4);
    EXPECT_EQ(SetFilePointer(h, 0, 7), -1);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(ReadFile(INVALID_FILE_HANDLE, buf, 1, &n));
    EXPECT_EQ(GetFileSize(INVALID_FILE_HANDLE), -1);
    EXPECT_EQ(Slurp(u"F.BIN"), "0123");
}

TEST_F(FileApi, DeleteRenameAndCreateDirectory) {
    EXPECT_TRUE(CreateDirectory(u"Saves"));
    EXPECT_FALSE(CreateDirectory(u"saves"));
    EXPECT_FALSE(CreateDirectory(u"no\\parent"));
    Put(u"saves\\a.tmp", "new");
    Put(u"saves\\A.dat", "old");
    EXPECT_TRUE(MoveFileReplace(u"SAVES\\A.TMP", u"saves\\a.DAT"));
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "Saves/A.dat"), "new");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Saves/a.tmp"));
    EXPECT_TRUE(DeleteFile(u"saves\\a.dat"));
    EXPECT_FALSE(DeleteFile(u"saves\\a.dat"));
    EXPECT_FALSE(MoveFileReplace(u"saves\\a.dat", u"b.dat"));

    // A whole tree at once, through a level that exists in another letter case.
    EXPECT_TRUE(CreateDirectoryTree(u"SAVES\\deep/er\\"));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "Saves/deep/er"));
    EXPECT_TRUE(CreateDirectoryTree(u"saves\\deep"));  // exists: still true
    Put(u"plain", "x");
    EXPECT_FALSE(CreateDirectoryTree(u"plain"));      // a file is no folder
    EXPECT_FALSE(CreateDirectoryTree(u""));
}

// When a file was last written, as Win32 counts file times (100 ns since
// 1601 UTC), and that time in the local calendar: the disk's time, whatever
// the manual clock says.
TEST_F(FileApi, ALastWriteIsTheDisksTimeInFileTimeUnits) {
    ASSERT_TRUE(CreateDirectory(u"saves"));
    Put(u"saves\\a.dat", "x");
    using namespace std::chrono;
    const time_t written = 1741064767;  // 2025-03-04 05:06:07 UTC
    std::filesystem::last_write_time(m_dir / "saves/a.dat",
                                     file_clock::from_sys(system_clock::from_time_t(written) + milliseconds(500)));
    uint64_t fileTime = 0;
    ASSERT_TRUE(GetFileLastWriteTime(u"SAVES\\A.DAT", &fileTime));
    EXPECT_EQ(fileTime, (1741064767ull + 11644473600ull) * 10000000ull + 5000000ull);
    EXPECT_FALSE(GetFileLastWriteTime(u"saves\\none.dat", &fileTime));
    EXPECT_FALSE(GetFileLastWriteTime(u"", &fileTime));

    std::tm local{};
    localtime_r(&written, &local);
    SetManualClock(true, 0);
    SYSTEMTIME t;
    const bool converted = FileTimeToLocalTime(fileTime, &t);
    SetManualClock(false);
    ASSERT_TRUE(converted);
    EXPECT_EQ(t.wYear, local.tm_year + 1900);
    EXPECT_EQ(t.wMonth, local.tm_mon + 1);
    EXPECT_EQ(t.wDay, local.tm_mday);
    EXPECT_EQ(t.wHour, local.tm_hour);
    EXPECT_EQ(t.wMinute, local.tm_min);
    EXPECT_EQ(t.wSecond, 7);
    EXPECT_EQ(t.wMilliseconds, 500);
    // Before 1970 the calendar is not asked.
    EXPECT_FALSE(FileTimeToLocalTime(11644473600ull * 10000000ull - 1, &t));
    EXPECT_TRUE(FileTimeToLocalTime(11644473600ull * 10000000ull, &t));
}

// A folder whose file system keeps a last write as far ahead as 64-bit
// seconds reach: the test's own folder when it does, else one made in the
// shared-memory file system (most disk file systems stop at the year 2446).
class FarStampFolder {
public:
    explicit FarStampFolder(const std::string& preferred) {
        if (Holds(preferred)) {
            m_path = preferred;
            return;
        }
        std::string pattern = "/dev/shm/qxtest-stamp-XXXXXX";
        if (mkdtemp(pattern.data())) {
            m_made = pattern;
            if (Holds(m_made))
                m_path = m_made;
        }
    }
    ~FarStampFolder() {
        std::error_code ec;
        if (!m_made.empty())
            std::filesystem::remove_all(m_made, ec);
    }
    FarStampFolder(const FarStampFolder&) = delete;
    FarStampFolder& operator=(const FarStampFolder&) = delete;

    const std::string& Path() const { return m_path; }  // empty when no folder keeps such a stamp
    // The file's last write set to the second and nanosecond given; false when the folder changes it.
    static bool Stamp(const std::string& file, int64_t seconds, long nanoseconds) {
        const timespec at{static_cast<time_t>(seconds), nanoseconds};
        const timespec times[2] = {at, at};
        struct stat st;
        return utimensat(AT_FDCWD, file.c_str(), times, 0) == 0 && ::stat(file.c_str(), &st) == 0 &&
               st.st_mtim.tv_sec == seconds && st.st_mtim.tv_nsec == nanoseconds;
    }

private:
    static bool Holds(const std::string& folder) {
        const std::string probe = folder + "/stamp-probe";
        const bool held = qxtest::WriteFileBytes(probe, "p", 1) && Stamp(probe, int64_t{1} << 62, 0);
        std::error_code ec;
        std::filesystem::remove(probe, ec);
        return held;
    }

    std::string m_path;
    std::string m_made;
};

// A last write past the latest file time is refused, never wrapped round to
// a time near 1970; the latest one itself is a time, up to its last 100 ns.
TEST_F(FileApi, ALastWritePastTheLatestFileTimeIsRefused) {
    const FarStampFolder folder(m_dir.Path());
    if (folder.Path().empty())
        GTEST_SKIP() << "no file system here keeps a last write past the year 30828";
    const std::string file = folder.Path() + "/far.dat";
    ASSERT_TRUE(qxtest::WriteFileBytes(file, "x", 1));
    const std::u16string name = U16(file);
    // The whole seconds and 100 ns units from 1970 to the latest file time.
    const int64_t lastSecond = static_cast<int64_t>((kMaxFileTime - kFileTimeUnixEpoch) / 10000000ull);
    const long lastNanoseconds = static_cast<long>((kMaxFileTime - kFileTimeUnixEpoch) % 10000000ull) * 100;
    const struct {
        const char* what;
        int64_t seconds;
        long nanoseconds;
        bool accepted;
    } cases[] = {
        {"the latest file time", lastSecond, lastNanoseconds, true},
        {"100 ns past it", lastSecond, lastNanoseconds + 100, false},
        {"a second past it", lastSecond + 1, 0, false},
        {"far enough to wrap round to 1970", 1844674407371, 0, false},
        {"as far as 64-bit seconds go", int64_t{1} << 62, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(FarStampFolder::Stamp(file, c.seconds, c.nanoseconds));
        uint64_t fileTime = 1;
        EXPECT_EQ(GetFileLastWriteTime(name.c_str(), &fileTime), c.accepted);
        if (c.accepted)
            EXPECT_EQ(fileTime, kMaxFileTime);
        else
            EXPECT_EQ(fileTime, 1u) << "the time is left as it was";
    }

    // The calendar takes the latest file time and nothing past it.
    SYSTEMTIME t;
    ASSERT_TRUE(FileTimeToLocalTime(kMaxFileTime, &t));
    EXPECT_GE(t.wYear, 30828);
    EXPECT_LE(t.wYear, 30829);
    for (uint64_t past : {kMaxFileTime + 1, ~uint64_t{0}}) {
        SYSTEMTIME untouched;
        untouched.wYear = 7;
        EXPECT_FALSE(FileTimeToLocalTime(past, &untouched)) << past;
        EXPECT_EQ(untouched.wYear, 7) << past;
    }
}

TEST_F(FileApi, FindFilesMatchesPatternsWithoutCase) {
    std::filesystem::create_directories(m_dir / "Loc/Sub");
    for (const char* n : {"Loc/b.Loc", "Loc/A.LOC", "Loc/readme", "Loc/c.txt"})
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / n, "xyz", 3));
    const struct {
        const char16_t* pattern;
        std::vector<std::u16string> names;
    } cases[] = {
        {u"loc\\*.loc", {u"A.LOC", u"b.Loc"}},
        {u"LOC\\*.*", {u"A.LOC", u"Sub", u"b.Loc", u"c.txt", u"readme"}},
        {u"loc\\?.TXT", {u"c.txt"}},
        {u"loc\\*.png", {}},
        {u"nowhere\\*", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> got;
        FindData fd;
        FindHandle h = FindFirstFile(c.pattern, &fd);
        if (h != INVALID_FIND_HANDLE) {
            do {
                got.push_back(fd.cFileName);
                EXPECT_EQ(fd.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY, got.back() == u"Sub");
                if (got.back() != u"Sub") {
                    EXPECT_EQ(fd.nFileSize, 3u);
                }
            } while (FindNextFile(h, &fd));
            EXPECT_TRUE(FindClose(h));
        }
        EXPECT_EQ(got, c.names) << Utf16ToUtf8(c.pattern);
    }
}

// A directory entry is listed only when the file calls reach it by the
// UTF-16 name listed: not one whose name holds a backslash (the calls read a
// separator there: "..\\x.txt" is the folder above's "x.txt"), nor one whose
// bytes are not UTF-8 (two such names would both be listed as the same
// U+FFFD name, which opens one of them); nor does a lookup by a U+FFFD name
// take such an entry for it.
TEST_F(FileApi, FindFilesListsOnlyNamesThatStandForThemselves) {
    std::filesystem::create_directories(m_dir / "Dir");
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "x.txt", "outside", 7));
    const struct {
        const char* bytes;
        bool listed;
    } entries[] = {
        {"..\\x.txt", false},
        {"a\\b.txt", false},
        {"bad\xFE.txt", false},
        {"bad\xFF.txt", false},
        {"cut\xC3.txt", false},
        {"good\xC3\xA9.txt", true},  // "goodé.txt"
        {"plain.txt", true},
    };
    std::vector<std::u16string> expected;
    for (const auto& e : entries) {
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "Dir" + "/" + e.bytes, e.bytes, std::strlen(e.bytes)));
        if (e.listed)
            expected.push_back(U16(e.bytes));
    }
    for (const char16_t* pattern : {u"dir\\*", u"DIR\\*.TXT"}) {
        std::vector<std::u16string> got;
        FindData fd;
        FindHandle h = FindFirstFile(pattern, &fd);
        if (h != INVALID_FIND_HANDLE) {
            do
                got.push_back(fd.cFileName);
            while (FindNextFile(h, &fd));
            EXPECT_TRUE(FindClose(h));
        }
        EXPECT_EQ(got, expected) << Utf16ToUtf8(pattern);
    }

    // A new file of a U+FFFD name is a file of its own, not one of those.
    EXPECT_TRUE(IsMissingFile(u"dir\\bad\uFFFD.txt"));
    Put(u"dir\\bad\uFFFD.txt", "new", CREATE_NEW);
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "Dir/bad\xEF\xBF\xBD.txt"), "new");
    for (const auto& e : entries)
        EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "Dir" + "/" + e.bytes), e.bytes);
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "x.txt"), "outside");
}

TEST_F(FileApi, FakeFailuresShortenWritesAndRefuseCreates) {
    FileHandle h = CreateFile(u"full.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_FILE_HANDLE);
    FileFaults faults;
    faults.writeBudget = 6;
    SetFileFaults(faults);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "abcd", 4, &n));
    EXPECT_FALSE(WriteFile(h, "efgh", 4, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_FALSE(WriteFile(h, "ijkl", 4, &n));
    EXPECT_EQ(n, 0u);
    CloseHandle(h);
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "full.bin"), "abcdef");

    faults = FileFaults();
    faults.failCreate = true;
    faults.failRename = true;
    SetFileFaults(faults);
    EXPECT_EQ(CreateFile(u"full.bin", GENERIC_READ, 0, OPEN_EXISTING), INVALID_FILE_HANDLE);
    EXPECT_FALSE(MoveFileReplace(u"full.bin", u"other.bin"));
    ClearFileFaults();
    EXPECT_TRUE(MoveFileReplace(u"full.bin", u"other.bin"));
}

// The open hook refuses the files it names, as rights do; a refused file is
// still there, and only a name with nothing behind it counts as missing.
bool RefuseLockedOpen(const std::u16string& path, void*) {
    return path.find(u"locked") == std::u16string::npos;
}

TEST_F(FileApi, ARefusedOpenLeavesAFileThatIsNotMissing) {
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "locked.sav", "L", 1));
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "open.sav", "O", 1));
    // A link into a drive that is not mounted: its entry is there.
    std::filesystem::create_symlink(m_dir / "unmounted/far.sav", m_dir / "Linked.sav");
    FileFaults faults;
    faults.pfnMayOpen = &RefuseLockedOpen;
    SetFileFaults(faults);
    const struct {
        const char16_t* name;
        bool opens;
        bool missing;
    } cases[] = {
        {u"locked.sav", false, false},
        {u"LOCKED.SAV", false, false},
        {u"open.sav", true, false},
        {u"linked.sav", false, false},
        {u"gone.sav", false, true},
        {u"open.sav/inside.sav", false, true},
        {u"nofolder/gone.sav", false, true},
    };
    for (const auto& c : cases) {
        FileHandle h = CreateFile(c.name, GENERIC_READ, 0, OPEN_EXISTING);
        EXPECT_EQ(h != INVALID_FILE_HANDLE, c.opens) << Utf16ToUtf8(c.name);
        if (h != INVALID_FILE_HANDLE)
            CloseHandle(h);
        EXPECT_EQ(IsMissingFile(c.name), c.missing) << Utf16ToUtf8(c.name);
    }
    // A file made anew is no open of an existing one.
    FileHandle made = CreateFile(u"locked.new", GENERIC_WRITE, 0, CREATE_ALWAYS);
    EXPECT_NE(made, INVALID_FILE_HANDLE);
    CloseHandle(made);
    ClearFileFaults();
    FileHandle h = CreateFile(u"locked.sav", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_NE(h, INVALID_FILE_HANDLE) << "the rights are back";
    CloseHandle(h);
}

// The read hook fails the reads of the files it names as a device error:
// they open and report their size, but no byte arrives, and the call says
// it failed (a read at the end of a file does not).
bool FailBadRead(const std::u16string& path, void*) {
    return path.find(u"bad") == std::u16string::npos;
}

TEST_F(FileApi, AFailedReadIsAnErrorAndNotTheEndOfTheFile) {
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "bad.bin", "abcd", 4));
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "good.bin", "abcd", 4));
    FileFaults faults;
    faults.pfnMayRead = &FailBadRead;
    SetFileFaults(faults);
    const struct {
        const char16_t* name;
        DWORD ask;
        bool ok;
        DWORD got;
    } cases[] = {
        {u"bad.bin", 4, false, 0},
        {u"BAD.BIN", 2, false, 0},
        {u"good.bin", 4, true, 4},
        {u"good.bin", 9, true, 4},  // short at the end: no error
    };
    for (const auto& c : cases) {
        FileHandle h = CreateFile(c.name, GENERIC_READ, 0, OPEN_EXISTING);
        ASSERT_NE(h, INVALID_FILE_HANDLE) << Utf16ToUtf8(c.name);
        EXPECT_EQ(GetFileSize(h), 4);
        char buffer[16] = {};
        DWORD got = 99;
        EXPECT_EQ(ReadFile(h, buffer, c.ask, &got), c.ok) << Utf16ToUtf8(c.name);
        EXPECT_EQ(got, c.got) << Utf16ToUtf8(c.name);
        CloseHandle(h);
    }
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile(u"bad.bin", 16, &bytes));
    ClearFileFaults();
    EXPECT_TRUE(ReadWholeFile(u"bad.bin", 16, &bytes));
}

// The one-call refusal fails only the changes it names and stops nothing:
// a file whose deletion is refused stays, and later changes go on.
bool RefuseKeptChange(FileChange change, const std::u16string& path, void* context) {
    ++*static_cast<int*>(context);
    return change != FileChange::Delete || path.find(u"kept") == std::u16string::npos;
}

TEST_F(FileApi, ARefusedChangeFailsThatCallAlone) {
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "kept.sav", "K", 1));
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "other.sav", "O", 1));
    int asked = 0;
    FileFaults faults;
    faults.pfnMayChange = &RefuseKeptChange;
    faults.pMayChangeContext = &asked;
    SetFileFaults(faults);
    EXPECT_FALSE(DeleteFile(u"kept.sav"));
    EXPECT_FALSE(IsMissingFile(u"kept.sav"));
    EXPECT_TRUE(DeleteFile(u"other.sav"));
    EXPECT_TRUE(IsMissingFile(u"other.sav"));
    EXPECT_TRUE(MoveFileReplace(u"kept.sav", u"kept2.sav")) << "a rename is no deletion";
    EXPECT_FALSE(DeleteFile(u"kept2.sav"));
    Put(u"new.sav", "N");
    EXPECT_EQ(Slurp(u"new.sav"), "N");
    EXPECT_GE(asked, 5);
    ClearFileFaults();
    EXPECT_TRUE(DeleteFile(u"kept2.sav"));
}

} // namespace
