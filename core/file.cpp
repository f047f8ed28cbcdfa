/*
 * Implements CGFile: it opens files through the search folders and the home folder, reads through
 * a window of the file, gathers the writes of replacement files, detects the scramble header and
 * moves record fields. The logical position m_nPos is kept apart from the handle's position
 * m_nFilePos, and SyncFilePosition reconciles them before any direct system read or write. Every
 * write empties the window, and gathered bytes are flushed before a read, a truncation or a
 * commit, so reads always see what was written. The search-folder list and the check that confines
 * names read from data live here too.
 */
#include "core/file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>

#include "core/ext_fallback.h"
#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/scramble.h"

namespace QX20 {

// Fields are written as the raw memory of the values, so the host's byte order becomes the file's.
static_assert(std::endian::native == std::endian::little, "records assume a little-endian host");

CGStringArray g_SearchPaths;
CGString g_HomeFolder;

namespace {
// Scrambled writes are scrambled here, so the caller's bytes stay as they are.
CGMemBuffer g_WriteScratch;
}

// ---- Opening and closing ----------------------------------------------------

bool CGFile::OpenHere(const char16_t* name, uint32_t access) {
    // OPEN_EXISTING never creates a file, and the stream is reset so nothing buffered for a
    // previous handle survives.
    m_hFile = qxplat::CreateFile(name, access, m_nShareMode, qxplat::OPEN_EXISTING, qxplat::FILE_ATTRIBUTE_NORMAL);
    ResetStream();
    return IsOpen();
}

// Leaves the scrambled and write-failed flags alone, so a flag set with SetScrambled before Create
// reaches the header write.
void CGFile::ResetStream() {
    m_blGatherWrites = false;
    m_arrGathered.clear();
    m_arrGathered.shrink_to_fit();
    m_nGatheredStart = 0;
    m_pWindow.reset();
    m_nWindowCapacity = 0;
    m_nPos = 0;
    m_nFilePos = 0;
    m_nSize = -1;
    m_nWindowStart = 0;
    m_nWindowLength = 0;
    m_blFilledOnce = false;
    m_blReadFailed = false;
}

bool CGFile::Open(const char16_t* name, uint32_t access) {
    // Closing first abandons any uncommitted replacement file.
    Close();
    m_blFoundInSearchPath = false;
    if (!name)
        return false;
    // Each search folder is joined with the name and opened in one go, taken
    // relative to where the caller stands; the current folder stays put.
    // A name with a leading separator stands for itself in every folder.
    const bool absolute = name[0] == u'/' || name[0] == u'\\';
    const int count = GetSearchPathCount();
    std::u16string joined;
    // Stops at the first folder that opens, and an empty name skips the folders. With folders
    // "data" and "mods", "a/b.png" tries "data/a/b.png" and then "mods/a/b.png".
    for (int i = 0; i < count && !IsOpen() && name[0]; ++i) {
        const char16_t* folder = GetSearchPath(i);
        if (!folder || !*folder)
            continue;
        // An absolute name is opened exactly as given; only the folder's existence decides whether
        // the attempt is made.
        if (absolute) {
            // The folder must still exist for the name to count as found in it.
            const DWORD attributes = qxplat::GetFileAttributes(folder);
            if (attributes == qxplat::INVALID_FILE_ATTRIBUTES || !(attributes & qxplat::FILE_ATTRIBUTE_DIRECTORY))
                continue;
            OpenHere(name, access);
            continue;
        }
        joined.assign(folder);
        joined += u'/';
        joined += name;
        OpenHere(joined.c_str(), access);
    }
    const bool found = IsOpen();
    // Then the home folder is current, or where the caller stood when none was
    // remembered or it is gone.
    if (g_HomeFolder.HasText() && qxplat::GetCurrentDirectory() != g_HomeFolder.c_str())
        qxplat::SetCurrentDirectory(g_HomeFolder.c_str());
    // Not found in any folder, the name is tried relative to the folder just made current.
    if (!found)
        OpenHere(name, access);
    // Set after the last attempt, so a file opened only in the current folder reports false.
    m_blFoundInSearchPath = found;
    if (IsOpen())
        DetectScramble();
    return IsOpen();
}

bool CGFile::OpenWithFallback(const char16_t* name, uint32_t access) {
    // GetFallbackFileName answers the name itself when there is no fallback, so that pointer
    // comparison prevents a second identical attempt.
    if (Open(name, access))
        return true;
    const char16_t* fallback = GetFallbackFileName(name);
    return fallback && fallback != name && Open(fallback, access);
}

bool CGFile::OpenNoSearch(const char16_t* name, uint32_t access) {
    Close();
    m_blFoundInSearchPath = false;
    if (!name || !OpenHere(name, access))
        return false;
    DetectScramble();
    return true;
}

bool CGFile::Create(const char16_t* name) {
    Close();
    m_blFoundInSearchPath = false;
    // The write-failed flag is reset only here and in nothing else that opens.
    m_blWriteFailed = false;
    if (!name)
        return false;
    // CREATE_ALWAYS empties an existing file of that name.
    m_hFile = qxplat::CreateFile(name, qxplat::GENERIC_WRITE, m_nShareMode, qxplat::CREATE_ALWAYS,
                                 qxplat::FILE_ATTRIBUTE_NORMAL);
    ResetStream();
    // A header that fails to go out does not fail Create; it shows later through the write-failed
    // flag, which Commit checks.
    if (IsOpen() && m_blScrambled && !WriteScrambledHeader())
        m_blWriteFailed = true;
    return IsOpen();
}

bool CGFile::CreateReplacing(const char16_t* name) {
    if (!name || !*name) {
        Close();
        return false;
    }
    std::u16string temp(name);
    // "save.dat" is written as "save.dat.tmp" in the same folder.
    temp += u".tmp";
    if (!Create(temp.c_str()))
        return false;
    // Full paths, so the rename lands where the file was created whatever the
    // current folder is by then.
    m_strReplaceTemp.Assign(qxplat::GetFullPathName(temp.c_str()).c_str());
    m_strReplaceTarget.Assign(qxplat::GetFullPathName(name).c_str());
    // Gathering starts only after Create, so the scramble header has already been written
    // directly.
    m_blGatherWrites = true;
    return true;
}

bool CGFile::FlushGathered() {
    if (m_arrGathered.empty())
        return true;
    bool ok = true;
    // A gathered run may start away from the handle's position (after a Seek), so the handle is
    // moved to the run's start first.
    if (m_nFilePos != m_nGatheredStart) {
        m_nFilePos = qxplat::SetFilePointer(m_hFile, m_nGatheredStart, qxplat::FILE_BEGIN);
        ok = m_nFilePos == m_nGatheredStart;
    }
    DWORD put = 0;
    if (ok)
        qxplat::WriteFile(m_hFile, m_arrGathered.data(), static_cast<DWORD>(m_arrGathered.size()), &put);
    ok = ok && put == m_arrGathered.size();
    // After a failure the handle's position is unknown; -1 makes the next SyncFilePosition seek.
    m_nFilePos = ok ? m_nGatheredStart + put : -1;
    if (!ok)
        m_blWriteFailed = true;
    m_arrGathered.clear();
    // The file may have grown, so the cached size is dropped.
    m_nSize = -1;
    return ok;
}

bool CGFile::Commit() {
    if (!IsOpen() || !m_strReplaceTemp.HasText())
        return false;
    // Its result is not needed here: a failed flush sets the write-failed flag, which the next
    // line checks.
    FlushGathered();
    bool ok = !m_blWriteFailed && qxplat::FlushFileBuffers(m_hFile);
    // The handle is closed even when earlier steps failed; the order keeps CloseHandle from being
    // skipped.
    ok = qxplat::CloseHandle(m_hFile) && ok;
    m_hFile = qxplat::INVALID_FILE_HANDLE;
    m_blScrambled = false;
    ResetStream();
    if (ok)
        ok = qxplat::MoveFileReplace(m_strReplaceTemp.c_str(), m_strReplaceTarget.c_str());
    // On any failure the temporary file is removed and the target is left untouched.
    if (!ok)
        qxplat::DeleteFile(m_strReplaceTemp.c_str());
    else if (!qxplat::FlushFolderOf(m_strReplaceTarget.c_str()))
        // The new file is in place already; only the rename's surviving a power cut is in doubt.
        WriteLogLine(nullptr, u"The folder of <%s> could not be synced", m_strReplaceTarget.c_str());
    // Forgetting the names keeps a later Close from deleting anything.
    DropReplacement();
    return ok;
}

void CGFile::DropReplacement() {
    m_strReplaceTemp.Free();
    m_strReplaceTarget.Free();
}

void CGFile::Close() {
    if (!IsOpen())
        return;
    // Gathered bytes exist only for CreateReplacing files, and this path deletes their temporary
    // file, so nothing is flushed first.
    qxplat::CloseHandle(m_hFile);
    m_hFile = qxplat::INVALID_FILE_HANDLE;
    m_blScrambled = false;
    ResetStream();
    if (m_strReplaceTemp.HasText()) {
        // Never committed: the old file stays, the partial one goes.
        qxplat::DeleteFile(m_strReplaceTemp.c_str());
        DropReplacement();
    }
}

// ---- Bytes ------------------------------------------------------------------

int64_t CGFile::FileSize() const {
    if (m_nSize < 0)
        m_nSize = qxplat::GetFileSize(m_hFile);
    // Gathered bytes not yet in the file extend the size: a 100-byte file with 20 bytes gathered
    // from offset 90 reports 110.
    if (m_nSize >= 0 && !m_arrGathered.empty())
        return std::max<int64_t>(m_nSize, m_nGatheredStart + static_cast<int64_t>(m_arrGathered.size()));
    return m_nSize;
}

bool CGFile::SyncFilePosition() {
    if (m_nFilePos == m_nPos)
        return true;
    m_nFilePos = qxplat::SetFilePointer(m_hFile, m_nPos, qxplat::FILE_BEGIN);
    return m_nFilePos == m_nPos;
}

uint32_t CGFile::CopyFromWindow(uint8_t* out, uint32_t n) {
    // The window serves the read only when the position falls inside it.
    if (m_nPos < m_nWindowStart || m_nPos >= m_nWindowStart + m_nWindowLength)
        return 0;
    const uint32_t offset = static_cast<uint32_t>(m_nPos - m_nWindowStart);
    // A window of 4096 bytes from offset 0 at position 4000 gives at most 96 bytes.
    const uint32_t k = std::min(n, m_nWindowLength - offset);
    std::memcpy(out, m_pWindow.get() + offset, k);
    m_nPos += k;
    return k;
}

bool CGFile::FillWindow() {
    m_nWindowLength = 0;
    // 4 KiB on the first fill after an open, 64 KiB afterwards.
    uint32_t want = m_blFilledOnce ? kWindowBytes : kFirstFillBytes;
    // No larger than the rest of the file: a small file gets a small block
    // (allocating and freeing large blocks per open costs more than the reads).
    const int64_t left = FileSize() - m_nPos;
    // With 1000 bytes left, the fill asks for 1000; with 100 left, it asks for 256. An unknown
    // size (-1) gives a negative value, which keeps the full request.
    if (left > 0 && left < want)
        want = std::max<uint32_t>(static_cast<uint32_t>(left), 256);
    // The block is only ever grown; its old contents are already invalid because the length was
    // zeroed above.
    if (m_nWindowCapacity < want) {
        m_pWindow.reset(new (std::nothrow) uint8_t[want]);
        m_nWindowCapacity = m_pWindow ? want : 0;
        if (!m_pWindow)
            return false;
    }
    if (!SyncFilePosition())
        return false;
    m_blFilledOnce = true;
    DWORD got = 0;
    if (!qxplat::ReadFile(m_hFile, m_pWindow.get(), want, &got))
        m_blReadFailed = true;
    // A failed read moved the handle by what it delivered, like a short one.
    m_nWindowStart = m_nPos;
    m_nWindowLength = got;
    m_nFilePos = m_nPos + got;
    // False when nothing arrived, whether at the end of the file or after a device error.
    return got > 0;
}

// Reads straight into the caller's memory; the window is neither used nor changed.
uint32_t CGFile::ReadDirect(uint8_t* out, uint32_t n) {
    if (!SyncFilePosition())
        return 0;
    DWORD got = 0;
    if (!qxplat::ReadFile(m_hFile, out, n, &got))
        m_blReadFailed = true;
    m_nPos += got;
    m_nFilePos = m_nPos;
    return got;
}

uint32_t CGFile::Read(uint32_t n, void* buffer) {
    if (!IsOpen() || !buffer || n == 0)
        return 0;
    // Gathered bytes are not in the file yet, so they go out before the read can see them.
    if (!m_arrGathered.empty() && !FlushGathered())
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t got = CopyFromWindow(out, n);
    // When 16 KiB or more are still missing, one direct read finishes the call. For n = 20000 with
    // 3000 bytes served from the window, the remaining 17000 are read directly.
    while (got < n) {
        if (n - got >= kDirectReadBytes) {
            got += ReadDirect(out + got, n - got);
            break;
        }
        if (!FillWindow())
            break;
        got += CopyFromWindow(out + got, n - got);
    }
    // Only the bytes that arrived are descrambled: the rest of the target stays
    // as a plain read would leave it.
    if (m_blScrambled && got > 0)
        ScrambleBuffer(buffer, got);
    return got;
}

uint32_t CGFile::Write(uint32_t n, const void* bytes) {
    if (!IsOpen() || !bytes || n == 0)
        return 0;
    const void* out = bytes;
    if (m_blScrambled) {
        // One scratch buffer serves every scrambled write, so the caller's bytes are never
        // changed.
        if (!g_WriteScratch.SetSize(n) || g_WriteScratch.Assign(n, bytes) != n) {
            m_blWriteFailed = true;
            return 0;
        }
        ScrambleBuffer(g_WriteScratch.GetData(), n);
        out = g_WriteScratch.GetData();
    }
    // The window may hold the bytes about to change, and the size may grow.
    m_nWindowLength = 0;
    // Each write into a gathered run only appends to memory; the bytes reach the file when the run
    // is flushed.
    if (m_blGatherWrites) {
        // Gathered while the writes follow each other; anything else goes out first.
        if (!m_arrGathered.empty() && m_nPos != m_nGatheredStart + static_cast<int64_t>(m_arrGathered.size()))
            FlushGathered();
        // A new run starts at the current position. With a run from 0 holding 100 bytes, a write
        // at 100 appends; after a Seek to 50, the run is flushed and a new one starts at 50.
        if (m_arrGathered.empty())
            m_nGatheredStart = m_nPos;
        const auto* from = static_cast<const uint8_t*>(out);
        m_arrGathered.insert(m_arrGathered.end(), from, from + n);
        m_nPos += n;
        // Flushed at 64 KiB, so memory stays bounded while writes remain large.
        if (m_arrGathered.size() >= kWriteBlockBytes)
            FlushGathered();
        // Answers n before the bytes reach the file; a later failure shows only through the
        // write-failed flag.
        return n;
    }
    m_nSize = -1;
    if (!SyncFilePosition()) {
        m_blWriteFailed = true;
        return 0;
    }
    DWORD put = 0;
    qxplat::WriteFile(m_hFile, out, n, &put);
    // The position advances by what was actually written, even when that is short.
    m_nPos += put;
    m_nFilePos = m_nPos;
    if (put != n)
        m_blWriteFailed = true;
    return put;
}

int64_t CGFile::GetPosition() const { return IsOpen() ? m_nPos : 0; }

int64_t CGFile::Seek(int origin, int32_t offset) {
    if (!IsOpen())
        return 0;
    int64_t base = 0;
    switch (origin) {
    // Origin 0 is the start of the file.
    case 0: break;
    case 1: base = m_nPos; break;
    case 2:
        base = FileSize();
        if (base < 0)
            return -1;
        break;
    default: return -1;
    }
    // Only remembered: the next read or write moves the handle if it must.
    const int64_t target = base + offset;
    // A negative target is refused and the position is left unchanged; a target past the end is
    // allowed.
    if (target < 0)
        return -1;
    m_nPos = target;
    return target;
}

bool CGFile::Truncate() {
    // Gathered bytes go out first, so the cut happens after them.
    if (!IsOpen() || !FlushGathered())
        return false;
    // Bytes past the cut may sit in the window, so the window is dropped.
    m_nWindowLength = 0;
    m_nSize = -1;
    return SyncFilePosition() && qxplat::SetEndOfFile(m_hFile);
}

int64_t CGFile::GetSize(bool withoutHeader) const {
    if (!IsOpen())
        return 0;
    int64_t size = FileSize();
    if (size < 0)
        return 0;
    // The header is subtracted only for scrambled files.
    if (withoutHeader && m_blScrambled)
        size -= GetScrambleHeaderSize();
    return size < 0 ? 0 : size;
}

int64_t CGFile::GetBytesLeft() const {
    // Clamped to 0 when the position lies past the end.
    const int64_t left = GetSize() - GetPosition();
    return left < 0 ? 0 : left;
}

float CGFile::GetReadProgress() const {
    const int64_t size = GetSize();
    // An empty or unreadable file reports no progress rather than dividing by zero.
    if (size <= 0)
        return 0.0f;
    return static_cast<float>(GetPosition()) / static_cast<float>(size);
}

bool CGFile::ReadAll(CGMemBuffer& buffer) {
    if (!IsOpen())
        return false;
    // The size here excludes a scramble header.
    const int64_t n = GetSize(true);
    // Four zero bytes follow the data; the whole must fit a buffer.
    if (n <= 0 || n > int64_t(UINT32_MAX) - 4)
        return false;
    const uint32_t size = static_cast<uint32_t>(n);
    // Reserves room for the four zero bytes, then sets the size back to the data alone.
    if (!buffer.SetSize(size + 4))
        return false;
    // Read straight into the target (past what the window holds), then the tail zeroed.
    buffer.SetSize(size);
    buffer.SetReadPos(0);
    const uint32_t got = Read(size, buffer.GetData());
    // Zeroes everything from the last byte read to the end of the capacity: the four trailing
    // bytes, plus any part a short read left unfilled.
    std::memset(buffer.GetData() + got, 0, buffer.GetCapacity() - got);
    return got == size;
}

// ---- Scramble header --------------------------------------------------------

bool CGFile::DetectScramble() {
    if (!IsOpen())
        return false;
    // The flag is cleared first so the header is read raw; Read descrambles while the flag is set.
    m_blScrambled = false;
    m_blScrambled = ReadScrambledHeader(*this);
    return true;
}

bool CGFile::WriteScrambledHeader() {
    if (!IsOpen())
        return false;
    const bool scrambled = m_blScrambled;
    // The header is written unscrambled, and the caller's flag is restored afterwards.
    m_blScrambled = false;
    const bool ok = QX20::WriteScrambledHeader(*this);
    m_blScrambled = scrambled;
    return ok;
}

// ---- Records ----------------------------------------------------------------

bool CGFile::ReadBytes(void* out, uint32_t n) {
    if (!IsOpen() || !out)
        return false;
    // A zero-length read succeeds without touching the file.
    return n == 0 || Read(n, out) == n;
}

namespace {
template <class T>
bool ReadField(CGFile& file, T& v) {
    // Read into a temporary, so a partial field leaves the target unchanged.
    T tmp;
    if (!file.ReadBytes(&tmp, sizeof tmp))
        return false;
    v = tmp;
    return true;
}
} // namespace

bool CGFile::ReadInt32(int32_t& v) { return ReadField(*this, v); }
bool CGFile::ReadUInt32(uint32_t& v) { return ReadField(*this, v); }
bool CGFile::ReadFloat(float& v) { return ReadField(*this, v); }

bool CGFile::ReadBool8(bool& v) {
    uint8_t b = 0;
    if (!ReadField(*this, b))
        return false;
    // Any nonzero byte reads as true.
    v = b != 0;
    return true;
}

bool CGFile::ReadBool32(bool& v) {
    int32_t w = 0;
    if (!ReadField(*this, w))
        return false;
    v = w != 0;
    return true;
}

bool CGFile::ReadCount(int32_t& count, uint32_t minItemBytes) {
    int32_t c = 0;
    if (!ReadInt32(c))
        return false;
    // A negative count becomes 0 before the size check.
    if (c < 0)
        c = 0;
    // Computed in 64 bits, so the product cannot overflow: a count of 1000 items of 8 bytes with
    // 4000 bytes left fails.
    if (static_cast<int64_t>(c) * minItemBytes > GetBytesLeft())
        return false;
    count = c;
    return true;
}

bool CGFile::ReadString(CGString& s) {
    if (!IsOpen())
        return false;
    int32_t count = 0;
    if (!ReadInt32(count))
        return false;
    // The string is cleared only after the count arrives, so an unreadable count leaves the old
    // text.
    s.Clear();
    if (count <= 0)
        return true;
    // Checked against the file before anything is allocated: a count beyond it
    // is a damaged record, not a reason to reserve gigabytes.
    if (static_cast<int64_t>(count) * 2 > GetBytesLeft())
        return false;
    if (!s.SetLength(count)) {
        s.Clear();
        return false;
    }
    char16_t* units = s.GetBuffer();
    const uint32_t want = static_cast<uint32_t>(count) * 2;
    const uint32_t got = Read(want, units);
    // Nothing read fails; a short read is padded with zeros and kept.
    if (got == 0) {
        s.Clear();
        return false;
    }
    if (got < want)
        std::memset(reinterpret_cast<uint8_t*>(units) + got, 0, want - got);
    // The text ends at its first zero unit: five units "ab\0cd" become "ab".
    s.Truncate(static_cast<int>(StrLen16(units)));
    return true;
}

bool CGFile::WriteBytes(const void* bytes, uint32_t n) {
    if (!IsOpen() || (!bytes && n))
        return false;
    return n == 0 || Write(n, bytes) == n;
}

bool CGFile::WriteInt32(int32_t v) { return WriteBytes(&v, 4); }
bool CGFile::WriteUInt32(uint32_t v) { return WriteBytes(&v, 4); }
bool CGFile::WriteFloat(float v) { return WriteBytes(&v, 4); }
bool CGFile::WriteBool8(bool v) {
    const uint8_t b = v ? 1 : 0;
    return WriteBytes(&b, 1);
}
bool CGFile::WriteBool32(bool v) { return WriteInt32(v ? 1 : 0); }

bool CGFile::WriteString(const CGString& s) {
    if (!IsOpen())
        return false;
    const char16_t* units = s.GetBuffer();
    // The length is counted to the first zero unit, not taken from the string's own length.
    const int32_t length = units ? static_cast<int32_t>(StrLen16(units)) : 0;
    if (length <= 0)
        return WriteInt32(0);
    // Count and units go out in two calls, the same calls ReadString makes, because scrambled
    // files restart their key at every call.
    return WriteInt32(length) && WriteBytes(units, static_cast<uint32_t>(length) * 2);
}

// ---- Search folders ---------------------------------------------------------

bool SetCurrentFolder(const char16_t* path, bool remember) {
    if (!path || !qxplat::SetCurrentDirectory(path))
        return false;
    // The full path of the new current folder is kept, so Open can come back to it later.
    if (remember)
        g_HomeFolder.Assign(qxplat::GetCurrentDirectory().c_str());
    return true;
}

void ClearSearchPaths() { g_SearchPaths.Clear(); }

// A null folder is refused.
bool AddSearchPath(const char16_t* folder) { return folder && g_SearchPaths.Add(folder); }

int GetSearchPathCount() { return static_cast<int>(g_SearchPaths.GetCount()); }

const char16_t* GetSearchPath(int i) {
    if (i < 0 || i >= GetSearchPathCount())
        return nullptr;
    return g_SearchPaths.GetText(static_cast<uint32_t>(i));
}

// ---- Names read from data ----------------------------------------------------

bool IsConfinedDataFileName(const char16_t* name, size_t length) {
    // An empty or null name passes; opening it fails later like any missing file.
    if (!name || length == 0)
        return true;
    if (name[0] == u'/' || name[0] == u'\\')
        return false;
    size_t componentStart = 0;
    // The loop runs one step past the end with an imagined slash, so the last component is checked
    // too: "a/.." fails, while "..." passes.
    for (size_t i = 0; i <= length; ++i) {
        const bool end = i == length;
        const char16_t c = end ? u'/' : name[i];
        // A NUL inside the given length is refused, and so is a colon anywhere, which rules out
        // drive letters such as "C:".
        if (c == 0 || c == u':')
            return false;
        if (c == u'/' || c == u'\\') {
            if (i - componentStart == 2 && name[componentStart] == u'.' && name[componentStart + 1] == u'.')
                return false;
            componentStart = i + 1;
        }
    }
    return true;
}

bool IsConfinedDataFileName(const char16_t* name) {
    // A null name gets length 0 and so passes.
    return IsConfinedDataFileName(name, name ? std::char_traits<char16_t>::length(name) : 0);
}

bool CheckDataFileName(const char16_t* name) {
    if (IsConfinedDataFileName(name))
        return true;
    // The refused name is written to the log before the answer.
    WriteLogLine(nullptr, u"Refused data file name <%s>", name);
    return false;
}

} // namespace QX20
