#pragma once
// The engine's file handle: opens data files through the search folders,
// reads and writes scrambled files transparently and is the stream of every
// binary record (little-endian fixed-width fields, string records, counts).
// Reads go through a window of the file, so a record of many small fields
// costs copies rather than system calls; writes go straight to the file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/string.h"
#include "platform/file_api.h"

namespace QX20 {

class CGMemBuffer;

class CGFile {
public:
    explicit CGFile(uint32_t shareMode = 0) : m_nShareMode(shareMode) {}
    ~CGFile() { Close(); }
    CGFile(const CGFile&) = delete;
    CGFile& operator=(const CGFile&) = delete;

    // An existing file, tried in every search folder in order, then in the home
    // folder; detects a scrambled header. Answers whether the file is open.
    bool Open(const char16_t* name, uint32_t access = qxplat::GENERIC_READ);
    // An existing file by its name relative to the current folder only; the
    // current and home folders are left alone.
    bool OpenNoSearch(const char16_t* name, uint32_t access);
    // Open, and when the name is not found, Open under its extension-fallback
    // name (".png" -> ".a" ...); a name without a fallback is not tried twice.
    bool OpenWithFallback(const char16_t* name, uint32_t access = qxplat::GENERIC_READ);
    // Creates or truncates the file relative to the current folder; writes the
    // scramble header when the scrambled flag was set.
    bool Create(const char16_t* name);
    // Like Create, but the bytes go to a temporary file beside the name, which
    // Commit renames over it: the old file survives any failure before that.
    // Its writes are gathered and go out in large blocks (a record written
    // field by field costs copies, not a system call per field); a write
    // that fails shows at Commit.
    bool CreateReplacing(const char16_t* name);
    // Flushes and closes a file made by CreateReplacing, puts it in place and
    // syncs its folder, so a power cut leaves the old file or the whole new
    // one; false (old file kept, temporary removed) when anything failed.
    bool Commit();
    // A file made by CreateReplacing and not committed is abandoned.
    void Close();

    // Reads up to n bytes; a scrambled file's bytes are descrambled from key position 0.
    uint32_t Read(uint32_t n, void* buffer);
    // Writes n bytes in one call (scrambled through scratch space when the file is).
    uint32_t Write(uint32_t n, const void* bytes);
    int64_t GetPosition() const;
    // Origins 0 start, 1 current, 2 end; the new position, -1 when the move fails, 0 when closed.
    int64_t Seek(int origin, int32_t offset);
    bool Truncate();
    int64_t GetSize(bool withoutHeader = false) const;
    // Bytes between the position and the end of the file.
    int64_t GetBytesLeft() const;
    float GetReadProgress() const;
    // The rest of the file, in one read, followed by four zero bytes.
    bool ReadAll(CGMemBuffer& buffer);

    bool DetectScramble();
    bool WriteScrambledHeader();

    bool IsOpen() const { return m_hFile != qxplat::INVALID_FILE_HANDLE; }
    // A read of this open file failed on the device (not at the end of the
    // file): what could not be read says nothing of the file's bytes. Kept
    // until the file is closed or opened again.
    bool HasReadFailed() const { return m_blReadFailed; }
    bool IsScrambled() const { return m_blScrambled; }
    // Set before Create to make a scrambled file.
    void SetScrambled(bool scrambled) { m_blScrambled = scrambled; }
    bool WasFoundInSearchPath() const { return m_blFoundInSearchPath; }
    uint32_t GetShareMode() const { return m_nShareMode; }

    // Records. Each field is moved with its own call (scrambled files restart
    // their key at every call, so readers use the calls the writers used). A
    // reader answers true only when the whole field arrived and otherwise leaves
    // the target as it was; a writer answers true only when every byte went out.
    bool ReadInt32(int32_t& v);
    bool ReadUInt32(uint32_t& v);
    bool ReadFloat(float& v);
    bool ReadBool8(bool& v);   // one byte 0 / 1
    bool ReadBool32(bool& v);  // int32 0 / 1
    // A block of plain values in one call; false unless all n bytes arrived.
    bool ReadBytes(void* out, uint32_t n);
    // A list count: false when unreadable or when count items of at least
    // minItemBytes each cannot fit in what is left; a negative count reads as 0.
    bool ReadCount(int32_t& count, uint32_t minItemBytes);
    // The string record: int32 count, then the UTF-16 units. A count beyond the
    // bytes left fails (false, empty string) without allocating.
    bool ReadString(CGString& s);
    bool WriteInt32(int32_t v);
    bool WriteUInt32(uint32_t v);
    bool WriteFloat(float v);
    bool WriteBool8(bool v);
    bool WriteBool32(bool v);
    bool WriteBytes(const void* bytes, uint32_t n);
    // The text up to its first zero unit, in two calls (count, units) or one (0).
    bool WriteString(const CGString& s);

    // Gathered writes go out once this many bytes wait.
    static constexpr uint32_t kWriteBlockBytes = 64 * 1024;
    // Reads of at least this many bytes bypass the window.
    static constexpr uint32_t kDirectReadBytes = 16 * 1024;
    static constexpr uint32_t kWindowBytes = 64 * 1024;
    // The first fill after an open is small: it serves the scramble check and
    // the first fields without copying much of a file then read whole.
    static constexpr uint32_t kFirstFillBytes = 4 * 1024;

private:
    bool OpenHere(const char16_t* name, uint32_t access);
    void DropReplacement();
    // Back to the state of a fresh handle at position 0 with nothing buffered.
    void ResetStream();
    // The file's size, asked once and kept until a write or truncation through
    // this handle (files do not change behind an open handle); -1 on failure.
    int64_t FileSize() const;
    // Puts the handle's own position at the logical position.
    bool SyncFilePosition();
    // Copies what the window holds at the position, up to n bytes; advances.
    uint32_t CopyFromWindow(uint8_t* out, uint32_t n);
    // Refills the window from the position; false when no byte arrived.
    bool FillWindow();
    uint32_t ReadDirect(uint8_t* out, uint32_t n);
    // Puts the gathered writes into the file; false when not all went.
    bool FlushGathered();

    bool m_blScrambled = false;
    uint32_t m_nShareMode = 0;
    qxplat::FileHandle m_hFile = qxplat::INVALID_FILE_HANDLE;
    bool m_blFoundInSearchPath = false;
    bool m_blWriteFailed = false;
    bool m_blReadFailed = false;
    CGString m_strReplaceTarget;
    CGString m_strReplaceTemp;

    int64_t m_nPos = 0;             // where the next read or write happens
    int64_t m_nFilePos = 0;         // the handle's own position; -1 when unknown
    mutable int64_t m_nSize = -1;   // -1 until asked, and again after a write
    std::unique_ptr<uint8_t[]> m_pWindow;
    uint32_t m_nWindowCapacity = 0;
    int64_t m_nWindowStart = 0;     // file offset of the window's first byte
    uint32_t m_nWindowLength = 0;   // bytes of the file the window holds
    bool m_blFilledOnce = false;
    bool m_blGatherWrites = false;
    std::vector<uint8_t> m_arrGathered;  // bytes for the file from m_nGatheredStart on
    int64_t m_nGatheredStart = 0;
};

// Search folders, tried in order by CGFile::Open.
extern CGStringArray g_SearchPaths;
// The full path of the folder last made current with remember.
extern CGString g_HomeFolder;

// Names read from data (levels, saves, effects, tables) must stay inside the
// data folders: relative, no drive letter or leading separator, no ".."
// component once backslashes are slashes, no NUL or colon. An empty name
// passes: it names nothing and fails to open like any missing file.
bool IsConfinedDataFileName(const char16_t* name, size_t length);
bool IsConfinedDataFileName(const char16_t* name);
// The check every loader of a name from data makes before it opens the file:
// a refused name logs "Refused data file name <%s>" and answers false.
bool CheckDataFileName(const char16_t* name);

bool SetCurrentFolder(const char16_t* path, bool remember);
void ClearSearchPaths();
bool AddSearchPath(const char16_t* folder);
int GetSearchPathCount();
const char16_t* GetSearchPath(int i);

} // namespace QX20
