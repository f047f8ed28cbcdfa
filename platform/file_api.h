#pragma once
// Win32-shaped file calls over POSIX. Paths are UTF-16 as in the wide calls;
// backslashes become slashes, and a path that does not exist as written is
// resolved component by component without regard to letter case (the data
// names carry Windows letter case). The current directory is a virtual one
// kept here: worker threads share the process, so chdir is never used.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace qxplat {

// An open file; INVALID_FILE_HANDLE when a call fails.
using FileHandle = intptr_t;
constexpr FileHandle INVALID_FILE_HANDLE = -1;

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

// Share modes: recorded by callers, meaningless on POSIX.
constexpr DWORD FILE_SHARE_READ = 0x1u;
constexpr DWORD FILE_SHARE_WRITE = 0x2u;

// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Attributes.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10u;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80u;

// Seek origins.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

FileHandle CreateFile(const char16_t* name, DWORD access, DWORD shareMode, DWORD creation,
                      DWORD attributes = FILE_ATTRIBUTE_NORMAL);
// Reads up to n bytes (fewer only at the end of the file or on an error).
bool ReadFile(FileHandle h, void* buffer, DWORD n, DWORD* bytesRead);
// Writes all n bytes unless the device refuses; *bytesWritten tells how many went.
bool WriteFile(FileHandle h, const void* bytes, DWORD n, DWORD* bytesWritten);
// The new position, or -1 when the move fails (the position is then unchanged).
int64_t SetFilePointer(FileHandle h, int64_t offset, DWORD origin);
bool SetEndOfFile(FileHandle h);
// -1 on failure.
int64_t GetFileSize(FileHandle h);
// Pushes written bytes to the device, so a following rename publishes a whole file.
bool FlushFileBuffers(FileHandle h);
bool CloseHandle(FileHandle h);
// The whole of a small file in one go: false (bytes emptied) when it cannot be
// opened or read, is empty, or holds more than maxBytes.
bool ReadWholeFile(const char16_t* name, size_t maxBytes, std::vector<uint8_t>* bytes);

bool DeleteFile(const char16_t* name);
// false when the folder exists already or its parent is missing.
bool CreateDirectory(const char16_t* name);
// Creates the folder and every missing parent; true when the folder exists at the end.
bool CreateDirectoryTree(const char16_t* name);
// Renames from over to in one step (an existing target is replaced).
bool MoveFileReplace(const char16_t* from, const char16_t* to);
// Makes the folder that holds the named file keep its entries (a new name, a
// rename) through a power cut, as FlushFileBuffers does for a file's bytes.
bool FlushFolderOf(const char16_t* name);
// INVALID_FILE_ATTRIBUTES when the path does not exist.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
DWORD GetFileAttributes(const char16_t* name);
// When the file was last written, in 100 ns units since 1601-01-01 UTC as
// Win32 counts file times; false when the path does not exist or its time is
// before 1970 or past kMaxFileTime (platform/time.h).
bool GetFileLastWriteTime(const char16_t* name, uint64_t* fileTime);
// The name surely names nothing: no entry of it, or a file on its way where a
// folder should be. An entry the system will not show (a folder that may not
// be searched) is not missing: a file that refuses to open is not gone. The
// entry itself counts, not what it leads to: a link whose target is absent
// (a file on a drive not mounted just now) is not missing either.
bool IsMissingFile(const char16_t* name);

// The virtual current directory, a full path with slashes.
std::u16string GetCurrentDirectory();
// false (nothing changed) when the path is no existing directory.
bool SetCurrentDirectory(const char16_t* path);
// The name made absolute against the current directory, normalised, with the
// letter case of what exists on disk.
std::u16string GetFullPathName(const char16_t* name);

// Finding files: the pattern's last component may hold * and ?, matched
// without regard to case; "." and ".." are not reported, nor is a name that
// no file call could reach by its UTF-16 form: one that holds a backslash
// (every call reads it as a separator) or whose bytes are not UTF-8 (its
// UTF-16 form stands for other bytes, or for several names at once).
struct FindData {
    DWORD dwFileAttributes = 0;
    uint64_t nFileSize = 0;
    char16_t cFileName[260] = {};
};
struct FindState;
using FindHandle = FindState*;
constexpr FindHandle INVALID_FIND_HANDLE = nullptr;

FindHandle FindFirstFile(const char16_t* pattern, FindData* data);
bool FindNextFile(FindHandle h, FindData* data);
bool FindClose(FindHandle h);

// The calls that change what is on the disk, as the hook below sees them.
enum class FileChange { Create, Write, Flush, Truncate, Delete, MakeFolder, Rename, FlushFolder };

// Fake failures, so tests can run the engine's failure paths.
struct FileFaults {
    // Bytes that writes may still put out before the "disk" is full; -1: no limit.
    int64_t writeBudget = -1;
    bool failCreate = false;  // every CreateFile fails
    bool failRename = false;  // every MoveFileReplace fails
    // Every call that would change the disk fails, as in a write-protected
    // folder (permission bits do not stop a test run as root); reads work.
    bool readOnly = false;
    // Called before each call that changes the disk, with the full path it
    // touches (for a write, flush or truncation, the open file's). Answering
    // false stops the file layer there: that call and every later change fail
    // without touching the disk, as though the program had been killed just
    // before it, until the faults are set again.
    bool (*pfnBeforeChange)(FileChange change, const std::u16string& path, void* context) = nullptr;
    void* pChangeContext = nullptr;
    // Called when an existing file has opened (without creating), with its
    // full path. Answering false refuses that open as the rights of a file
    // refuse it (EACCES): the file stays there, unopened.
    bool (*pfnMayOpen)(const std::u16string& path, void* context) = nullptr;
    void* pOpenContext = nullptr;
    // Called before each read of an open file, with its full path. Answering
    // false fails that read as a device error does (EIO), nothing read: the
    // file is there and opens, but its bytes do not arrive.
    bool (*pfnMayRead)(const std::u16string& path, void* context) = nullptr;
    void* pReadContext = nullptr;
    // Called before each call that changes the disk, after pfnBeforeChange
    // and with what it is told. Answering false fails that one call as a
    // refusal of the system does (EACCES), touching nothing; the calls after
    // it go on as usual.
    bool (*pfnMayChange)(FileChange change, const std::u16string& path, void* context) = nullptr;
    void* pMayChangeContext = nullptr;
};
void SetFileFaults(const FileFaults& faults);
void ClearFileFaults();

} // namespace qxplat
