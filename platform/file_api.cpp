/*
 * Carries out the Win32-shaped file calls on POSIX. Each name is turned from UTF-16 into UTF-8,
 * made absolute against a virtual current directory kept in g_cwd, and, when it does not exist as
 * written, resolved component by component through directory listings cached under case-folded
 * keys. Every call that would change the disk first passes MayChange, which reads the test fault
 * settings under g_faultMutex and calls the hooks outside that lock. Creating, deleting and
 * renaming drop the cached listing of the parent directory, so the next lookup reads it again.
 * FindFirstFile takes a sorted snapshot of the matches into a heap FindState, which FindNextFile
 * walks and FindClose frees.
 */
#include "platform/file_api.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/text_convert.h"
#include "platform/time.h"

namespace qxplat {

namespace {

// ---- Fake failures ----------------------------------------------------------

std::mutex g_faultMutex;
// The settings last given to SetFileFaults. They are read, and the write budget spent, only while
// g_faultMutex is held.
FileFaults g_faults;
// Set only by MayChange, and cleared only by SetFileFaults or ClearFileFaults.
bool g_changesStopped = false;  // the change hook has stopped the file layer

// Hands back a copy, so callers can test the flags without holding the lock.
FileFaults CurrentFaults() {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    return g_faults;
}

// Takes up to n bytes from the write budget; answers how many may be written.
size_t TakeWriteBudget(size_t n) {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    // A negative budget means there is no limit: all n bytes are allowed and nothing is counted.
    if (g_faults.writeBudget < 0)
        return n;
    // Example: with a budget of 10 and n of 25, 10 bytes are allowed and the budget falls to 0, so
    // every later write is allowed 0 bytes.
    const size_t allowed = std::min<size_t>(n, static_cast<size_t>(g_faults.writeBudget));
    g_faults.writeBudget -= static_cast<int64_t>(allowed);
    return allowed;
}

// Whether a call may change the disk; path() names what it touches and is
// only worked out for the test hook.
template <class PathOf>
bool MayChange(FileChange change, PathOf path) {
    // The hooks are copied under the lock and called after it is released, so a hook may call
    // SetFileFaults without locking the non-recursive mutex a second time.
    bool (*hook)(FileChange, const std::u16string&, void*) = nullptr;
    void* context = nullptr;
    bool (*refuse)(FileChange, const std::u16string&, void*) = nullptr;
    void* refuseContext = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_faultMutex);
        // A read-only setting or a stopped layer fails the call before any hook runs, so the hooks
        // never see such calls.
        if (g_changesStopped || g_faults.readOnly) {
            errno = EROFS;
            return false;
        }
        hook = g_faults.pfnBeforeChange;
        context = g_faults.pChangeContext;
        refuse = g_faults.pfnMayChange;
        refuseContext = g_faults.pMayChangeContext;
    }
    // This call fails with EIO. The flag set here makes every later change fail with EROFS at the
    // check above.
    if (hook && !hook(change, Utf8ToUtf16(path()), context)) {
        std::lock_guard<std::mutex> lock(g_faultMutex);
        g_changesStopped = true;
        errno = EIO;
        return false;
    }
    // A refusal here marks nothing, so the next call is judged afresh. When both hooks are set,
    // path() is worked out twice.
    if (refuse && !refuse(change, Utf8ToUtf16(path()), refuseContext)) {
        errno = EACCES;
        return false;
    }
    return true;
}

// A test hook's answer for the path one call touches (true without a hook);
// path() is only worked out when a hook is set.
using PathHook = bool (*)(const std::u16string&, void*);
// The hook and its context are picked by pointers to members, so one helper serves both the open
// hook and the read hook.
template <class PathOf>
bool PathHookAllows(PathHook FileFaults::*hookField, void* FileFaults::*contextField, PathOf path) {
    PathHook hook = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_faultMutex);
        hook = g_faults.*hookField;
        context = g_faults.*contextField;
    }
    // No hook means the call is allowed.
    return !hook || hook(Utf8ToUtf16(path()), context);
}

bool MayOpen(const std::string& path) {
    return PathHookAllows(&FileFaults::pfnMayOpen, &FileFaults::pOpenContext, [&] { return path; });
}

// Reads the descriptor's link under /proc/self/fd; gives an empty string when readlink fails.
std::string PathOfHandle(FileHandle h) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", static_cast<int>(h));
    std::vector<char> target(4096);
    const ssize_t n = ::readlink(link, target.data(), target.size() - 1);
    return n > 0 ? std::string(target.data(), static_cast<size_t>(n)) : std::string();
}

// Whether a read of the open file may deliver.
bool MayRead(FileHandle h) {
    return PathHookAllows(&FileFaults::pfnMayRead, &FileFaults::pReadContext, [&] { return PathOfHandle(h); });
}

// ---- Letter case ------------------------------------------------------------

// Simple lower-case folding of the scripts our data names use (Latin, Greek,
// Cyrillic); anything else compares as it stands.
char16_t FoldUnit(char16_t c) {
    // ASCII capitals sit 32 below their lower case.
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    if (c < 0x80)
        return c;
    // Latin-1 capitals (without U+00D7), the Greek capitals (without U+03A2) and Cyrillic
    // U+0410..U+042F also sit 32 below their lower case, e.g. U+0410 becomes U+0430.
    if ((c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) || (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) ||
        (c >= 0x0410 && c <= 0x042F))
        return static_cast<char16_t>(c + 32);
    // Example: U+0401 becomes U+0451.
    if (c >= 0x0400 && c <= 0x040F)
        return static_cast<char16_t>(c + 80);
    // In these Latin Extended-A runs, each capital has an even code and its small letter follows
    // it, e.g. U+0100 becomes U+0101.
    if (((c >= 0x0100 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177)) && (c % 2 == 0))
        return static_cast<char16_t>(c + 1);
    // In these runs the capitals have odd codes instead, e.g. U+0139 becomes U+013A.
    if (((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) && (c % 2 == 1))
        return static_cast<char16_t>(c + 1);
    return c;
}

// Whether a directory entry's name comes back as the same bytes from its
// UTF-16 form, the only form the engine names files by.
bool IsUtf8Name(const std::string& name) { return Utf16ToUtf8(Utf8ToUtf16(name)) == name; }

// Folds one UTF-16 unit at a time. Surrogate units lie outside every folded range and stay as they
// are.
std::u16string Fold(const std::string& utf8) {
    std::u16string s = Utf8ToUtf16(utf8);
    for (char16_t& c : s)
        c = FoldUnit(c);
    return s;
}

// ---- Paths ------------------------------------------------------------------

std::mutex g_cwdMutex;
// Read and written only under g_cwdMutex.
std::string g_cwd;  // absolute, normalised, empty until first use

// Starts with 4096 bytes and doubles while getcwd reports ERANGE. It falls back to "/" on any
// other error, or once the buffer would grow past 2 MiB.
std::string ProcessDirectory() {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20))
            return "/";
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

// Filled lazily on first use. SetCurrentDirectory later changes only this copy, never the process
// directory.
std::string CurrentDir() {
    std::lock_guard<std::mutex> lock(g_cwdMutex);
    if (g_cwd.empty())
        g_cwd = ProcessDirectory();
    return g_cwd;
}

// Drops empty and "." components, and removes the previous component at "..". A ".." at the root
// is dropped. Example: "/a/./b/../c" gives {"a","c"}. The loop bound is i <= size, so the last
// component is handled even without a trailing slash.
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string comp = path.substr(i, j - i);
        if (comp == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!comp.empty() && comp != ".") {
            parts.push_back(std::move(comp));
        }
        i = j + 1;
    }
    return parts;
}

// Joins only the first count parts. Example: {"a","c"} with count 2 gives "/a/c"; count 0 gives
// "/".
std::string JoinComponents(const std::vector<std::string>& parts, size_t count) {
    if (count == 0)
        return "/";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += '/';
        out += parts[i];
    }
    return out;
}

// The name as an absolute, normalised POSIX path (not yet resolved on disk).
std::string AbsolutePath(const char16_t* name) {
    // Example: u"data\\X.txt" with the current directory "/home/g" gives "/home/g/data/X.txt".
    std::string p = Utf16ToUtf8(name);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty() || p[0] != '/')
        p = CurrentDir() + "/" + p;
    const std::vector<std::string> parts = SplitComponents(p);
    return JoinComponents(parts, parts.size());
}

// stat follows links, so a link whose target is missing counts as absent.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Directory listings by folded name, refreshed when the directory changes.
struct Listing {
    // The directory's modification time when it was listed. A different time forces a new reading.
    struct timespec mtime {};
    // A listing read soon after the directory changed may miss a change made
    // within the same timestamp tick; such a listing is read again on a miss.
    bool racy = false;
    // Maps a folded name to the name on disk. emplace keeps the first entry, so of names that
    // differ only in case, the one first in byte order wins.
    std::map<std::u16string, std::string> byFolded;
};
std::mutex g_cacheMutex;
// Keyed by the directory path as it was looked up.
std::unordered_map<std::string, Listing> g_listings;

// Called after creating, deleting or renaming, so the next lookup reads the directory again even
// when its timestamp looks unchanged.
void ForgetListing(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_listings.erase(dir);
}

// Examples: "/a/b" gives "/a"; "/a" and a name with no slash give "/".
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return (slash == 0 || slash == std::string::npos) ? std::string("/") : path.substr(0, slash);
}

Listing ReadListing(const std::string& dir, const struct timespec& mtime) {
    Listing listing;
    listing.mtime = mtime;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // A listing counts as racy when the clock is less than 3 seconds past the directory's
    // timestamp.
    listing.racy = now.tv_sec - mtime.tv_sec < 3;
    // A directory that cannot be opened yields an empty listing, which is still cached under its
    // timestamp.
    if (DIR* d = ::opendir(dir.c_str())) {
        std::vector<std::string> names;
        // A name that is not UTF-8 is left out: the name a lookup would
        // find it by stands for other bytes, which a new file must get.
        while (struct dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && IsUtf8Name(n))
                names.push_back(n);
        }
        ::closedir(d);
        // Sorted first so that names differing only in case always resolve the same way.
        std::sort(names.begin(), names.end());
        for (const std::string& n : names)
            listing.byFolded.emplace(Fold(n), n);
    }
    return listing;
}

// The entry of dir (whose status is st) whose name equals comp without regard
// to case; "" when none.
std::string FindNoCase(const std::string& dir, const struct stat& st, const std::string& comp) {
    if (!S_ISDIR(st.st_mode))
        return std::string();
    const std::u16string key = Fold(comp);
    // The lock stays held while a directory is read, so concurrent lookups wait for it.
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto it = g_listings.find(dir);
    // Reads again when nothing is cached, or when the seconds or nanoseconds of the timestamp
    // differ.
    if (it == g_listings.end() || it->second.mtime.tv_sec != st.st_mtim.tv_sec ||
        it->second.mtime.tv_nsec != st.st_mtim.tv_nsec)
        it = g_listings.insert_or_assign(dir, ReadListing(dir, st.st_mtim)).first;
    auto hit = it->second.byFolded.find(key);
    // Only a miss in a racy listing reads it again, and only once per lookup.
    if (hit == it->second.byFolded.end() && it->second.racy) {
        it->second = ReadListing(dir, st.st_mtim);
        hit = it->second.byFolded.find(key);
    }
    return hit == it->second.byFolded.end() ? std::string() : hit->second;
}

// The absolute path with the letter case found on disk. A component that
// exists under no case is kept as written, so a new file keeps its name as given.
std::string Resolve(const std::string& abs) {
    // Fast path: the name exists exactly as written.
    if (Exists(abs))
        return abs;
    struct stat st;
    // Most misses lie in a folder that exists as written (a name looked for
    // in each search folder, a name in other letter case): only the last
    // component needs the listing then.
    const size_t slash = abs.find_last_of('/');
    // Taken only when the path has a last component after its final slash. AbsolutePath never ends
    // in a slash except for "/".
    if (slash != std::string::npos && slash + 1 < abs.size()) {
        const std::string parent = slash == 0 ? std::string("/") : abs.substr(0, slash);
        if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            const std::string match = FindNoCase(parent, st, abs.substr(slash + 1));
            // Example: if "/d/Maps" exists and holds "Town.map", "/d/Maps/town.MAP" gives
            // "/d/Maps/Town.map". With no match, the path comes back unchanged.
            return match.empty() ? abs : abs.substr(0, slash + 1) + match;
        }
    }
    // Slow path: walks from the root, keeping each component that exists as written and putting
    // the case-insensitive match in place of any other.
    const std::vector<std::string> parts = SplitComponents(abs);
    std::string cur;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string cand = cur + "/" + parts[i];
        if (!Exists(cand)) {
            const std::string dir = cur.empty() ? "/" : cur;
            // A directory that cannot be stat'ed gives no match.
            const std::string match = ::stat(dir.c_str(), &st) == 0 ? FindNoCase(dir, st, parts[i]) : std::string();
            if (match.empty()) {
                // Nothing further can exist below a missing component.
                for (size_t k = i + 1; k < parts.size(); ++k)
                    cand += "/" + parts[k];
                return cand;
            }
            cand = cur + "/" + match;
        }
        cur = std::move(cand);
    }
    // cur stays empty only for the root itself.
    return cur.empty() ? std::string("/") : cur;
}

std::string ResolveName(const char16_t* name) { return Resolve(AbsolutePath(name)); }

int ToFd(FileHandle h) { return static_cast<int>(h); }

// The mode 0666 matters only when the file is created, and the umask still applies to it.
int OpenRetrying(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

// ---- Files ------------------------------------------------------------------

FileHandle CreateFile(const char16_t* name, DWORD access, DWORD /*shareMode*/, DWORD creation,
                      DWORD /*attributes*/) {
    // failCreate fails the call before anything touches the disk.
    if (!name || !*name || CurrentFaults().failCreate)
        return INVALID_FILE_HANDLE;
    const bool canRead = (access & GENERIC_READ) != 0;
    const bool canWrite = (access & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC;
    // Without either access bit the file opens read-only.
    flags |= canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    // Truncating without write access is refused.
    case TRUNCATE_EXISTING:
        if (!canWrite)
            return INVALID_FILE_HANDLE;
        flags |= O_TRUNC;
        break;
    default: return INVALID_FILE_HANDLE;
    }
    // A name that exists as written opens without resolving it first; one that
    // may be created must be resolved first, or it could shadow another case.
    const std::string abs = AbsolutePath(name);
    // Any writable open is reported to the hooks as Create, even one of an existing file. Resolve
    // runs inside the lambda, only when a hook asks for the path.
    if (canWrite && !MayChange(FileChange::Create, [&] { return Resolve(abs); }))
        return INVALID_FILE_HANDLE;
    std::string path = abs;
    int fd = -1;
    // An open that cannot create tries the name as written first. A creating open resolves first,
    // so "Save.dat" opens an existing "save.dat" rather than adding a second entry.
    if (!(flags & O_CREAT))
        fd = OpenRetrying(abs, flags);
    if (fd < 0) {
        path = Resolve(abs);
        // When resolving changed nothing and the open does not create, a second try would fail the
        // same way, so it is skipped.
        if (path != abs || (flags & O_CREAT))
            fd = OpenRetrying(path, flags);
    }
    if (fd < 0)
        return INVALID_FILE_HANDLE;
    struct stat st;
    // POSIX opens directories read-only. They are refused here, so a handle always names a file.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return INVALID_FILE_HANDLE;
    }
    // Asked only for opens that cannot create, and only after the open succeeded, so the hook is
    // told about a file that exists.
    if (!(flags & O_CREAT) && !MayOpen(path)) {
        ::close(fd);
        errno = EACCES;
        return INVALID_FILE_HANDLE;
    }
    // The listing is dropped even when OPEN_ALWAYS found the file already there.
    if (flags & O_CREAT)
        ForgetListing(ParentOf(path));
    return static_cast<FileHandle>(fd);
}

bool ReadFile(FileHandle h, void* buffer, DWORD n, DWORD* bytesRead) {
    if (bytesRead)
        *bytesRead = 0;
    // A null buffer is accepted only together with n == 0.
    if (h < 0 || (!buffer && n))
        return false;
    // The read hook is asked once per call, not once per read(). A zero-length read skips it.
    if (n > 0 && !MayRead(h)) {
        errno = EIO;
        return false;
    }
    size_t done = 0;
    // Loops until n bytes arrive or the file ends, retrying on EINTR. Example: n = 100 with 30
    // bytes left gives true and 30. On an error, false comes back with the partial count.
    while (done < n) {
        const ssize_t r = ::read(ToFd(h), static_cast<char*>(buffer) + done, n - done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            if (bytesRead)
                *bytesRead = static_cast<DWORD>(done);
            return false;
        }
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    if (bytesRead)
        *bytesRead = static_cast<DWORD>(done);
    return true;
}

bool WriteFile(FileHandle h, const void* bytes, DWORD n, DWORD* bytesWritten) {
    if (bytesWritten)
        *bytesWritten = 0;
    if (h < 0 || (!bytes && n))
        return false;
    // A zero-length write skips the hooks and succeeds.
    if (n > 0 && !MayChange(FileChange::Write, [&] { return PathOfHandle(h); }))
        return false;
    // Example: with a budget of 10 and n of 25, 10 bytes go out, *bytesWritten is 10 and the call
    // returns false, like a full disk.
    const size_t allowed = TakeWriteBudget(n);
    size_t done = 0;
    while (done < allowed) {
        const ssize_t w = ::write(ToFd(h), static_cast<const char*>(bytes) + done, allowed - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        done += static_cast<size_t>(w);
    }
    if (bytesWritten)
        *bytesWritten = static_cast<DWORD>(done);
    // true only when every one of the n bytes went.
    return done == n;
}

int64_t SetFilePointer(FileHandle h, int64_t offset, DWORD origin) {
    if (h < 0)
        return -1;
    int whence;
    switch (origin) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return -1;
    }
    const off_t pos = ::lseek(ToFd(h), static_cast<off_t>(offset), whence);
    return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

bool SetEndOfFile(FileHandle h) {
    if (h < 0 || !MayChange(FileChange::Truncate, [&] { return PathOfHandle(h); }))
        return false;
    // Cuts the file at the current position, or extends it to that position.
    const off_t pos = ::lseek(ToFd(h), 0, SEEK_CUR);
    return pos >= 0 && ::ftruncate(ToFd(h), pos) == 0;
}

int64_t GetFileSize(FileHandle h) {
    struct stat st;
    if (h < 0 || ::fstat(ToFd(h), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool FlushFileBuffers(FileHandle h) {
    // fsync runs only once MayChange has allowed the call.
    return h >= 0 && MayChange(FileChange::Flush, [&] { return PathOfHandle(h); }) && ::fsync(ToFd(h)) == 0;
}

bool CloseHandle(FileHandle h) { return h >= 0 && ::close(ToFd(h)) == 0; }

bool ReadWholeFile(const char16_t* name, size_t maxBytes, std::vector<uint8_t>* bytes) {
    if (!bytes)
        return false;
    bytes->clear();
    const FileHandle h = CreateFile(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (h == INVALID_FILE_HANDLE)
        return false;
    const int64_t size = GetFileSize(h);
    // An empty file fails, as does one over maxBytes or over 0xFFFFFFFF bytes, since ReadFile
    // takes a DWORD count.
    bool ok = size > 0 && static_cast<uint64_t>(size) <= maxBytes && static_cast<uint64_t>(size) <= 0xFFFFFFFFu;
    DWORD got = 0;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        // A short read, such as when the file shrank after GetFileSize, also counts as failure.
        ok = ReadFile(h, bytes->data(), static_cast<DWORD>(size), &got) && got == bytes->size();
    }
    CloseHandle(h);
    if (!ok)
        bytes->clear();
    return ok;
}

bool DeleteFile(const char16_t* name) {
    if (!name || !*name)
        return false;
    // The name is resolved first, so a name in other letter case deletes the existing file.
    const std::string path = ResolveName(name);
    if (!MayChange(FileChange::Delete, [&] { return path; }) || ::unlink(path.c_str()) != 0)
        return false;
    ForgetListing(ParentOf(path));
    return true;
}

bool CreateDirectory(const char16_t* name) {
    if (!name || !*name)
        return false;
    const std::string path = ResolveName(name);
    if (!MayChange(FileChange::MakeFolder, [&] { return path; }) || ::mkdir(path.c_str(), 0777) != 0)
        return false;
    ForgetListing(ParentOf(path));
    return true;
}

bool CreateDirectoryTree(const char16_t* name) {
    if (!name || !*name)
        return false;
    std::u16string prefix;
    // Calls CreateDirectory on the prefix at each separator and at the end. Example: "a/b/c"
    // creates "a", "a/b" and "a/b/c". A leading separator gives an empty prefix, which is skipped.
    for (const char16_t* p = name;; ++p) {
        const bool end = *p == 0;
        if ((end || *p == u'/' || *p == u'\\') && !prefix.empty())
            CreateDirectory(prefix.c_str());  // the levels that exist already refuse harmlessly
        if (end)
            break;
        prefix.push_back(*p);
    }
    // Success is judged by what exists afterwards, not by the separate CreateDirectory results.
    const DWORD attributes = GetFileAttributes(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MoveFileReplace(const char16_t* from, const char16_t* to) {
    if (!from || !to || !*from || !*to || CurrentFaults().failRename)
        return false;
    const std::string src = ResolveName(from);
    const std::string dst = ResolveName(to);
    // The hooks are told only the destination path. Both parents' listings are dropped afterwards.
    if (!MayChange(FileChange::Rename, [&] { return dst; }) || ::rename(src.c_str(), dst.c_str()) != 0)
        return false;
    ForgetListing(ParentOf(src));
    ForgetListing(ParentOf(dst));
    return true;
}

bool FlushFolderOf(const char16_t* name) {
    if (!name || !*name)
        return false;
    const std::string folder = ParentOf(ResolveName(name));
    if (!MayChange(FileChange::FlushFolder, [&] { return folder; }))
        return false;
    int fd;
    do {
        // The folder is opened as a directory so that fsync writes out its entries.
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

DWORD GetFileAttributes(const char16_t* name) {
    struct stat st;
    if (!name || !*name || ::stat(ResolveName(name).c_str(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    // Anything that is not a directory, after following links, reports as normal.
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

bool GetFileLastWriteTime(const char16_t* name, uint64_t* fileTime) {
    struct stat st;
    // A negative second count, meaning a time before 1970, is refused.
    if (!name || !*name || !fileTime || ::stat(ResolveName(name).c_str(), &st) != 0 || st.st_mtim.tv_sec < 0)
        return false;
    // A stamp far enough ahead would wrap round to a time near 1970.
    const uint64_t seconds = static_cast<uint64_t>(st.st_mtim.tv_sec);
    // Tested before the multiply, so seconds times 10^7 plus kFileTimeUnixEpoch cannot pass
    // kMaxFileTime or wrap around 64 bits.
    if (seconds > (kMaxFileTime - kFileTimeUnixEpoch) / 10000000ull)
        return false;
    // Example: tv_sec 1 and tv_nsec 500 give kFileTimeUnixEpoch + 10000000 + 5. The nanoseconds
    // can still push the sum past the limit, hence the second test.
    const uint64_t time = kFileTimeUnixEpoch + seconds * 10000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
    if (time > kMaxFileTime)
        return false;
    *fileTime = time;
    return true;
}

bool IsMissingFile(const char16_t* name) {
    if (!name || !*name)
        return true;
    // lstat: a link is an entry of its own, whether its target is there or not.
    struct stat st;
    // Other lstat errors, such as EACCES, leave the name counted as not missing.
    return ::lstat(ResolveName(name).c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// ---- Current directory ------------------------------------------------------

std::u16string GetCurrentDirectory() { return Utf8ToUtf16(CurrentDir()); }

bool SetCurrentDirectory(const char16_t* path) {
    if (!path || !*path)
        return false;
    // What is stored is the resolved path, with the letter case found on disk.
    const std::string resolved = ResolveName(path);
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::lock_guard<std::mutex> lock(g_cwdMutex);
    g_cwd = resolved;
    return true;
}

std::u16string GetFullPathName(const char16_t* name) {
    if (!name)
        return std::u16string();
    // An empty name resolves to the current directory.
    return Utf8ToUtf16(ResolveName(name));
}

// ---- Finding files ----------------------------------------------------------

struct FindState {
    // A snapshot taken by FindFirstFile; later changes on disk do not show in it.
    std::vector<FindData> entries;
    size_t next = 0;
};

namespace {

// Matches greedily and backtracks: on a mismatch after a '*', the star takes one more name
// character and matching restarts. Example: "*.txt" against "a.b.txt" fails at "a", then at "a.b",
// and matches once the star covers "a.b". The caller folds both strings, so case is ignored.
// Trailing stars match the empty rest.
bool WildcardMatch(const std::u16string& pattern, const std::u16string& name) {
    size_t p = 0, n = 0, starP = std::u16string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

FindHandle FindFirstFile(const char16_t* pattern, FindData* data) {
    if (!pattern || !*pattern || !data)
        return INVALID_FIND_HANDLE;
    const std::string abs = AbsolutePath(pattern);
    const size_t slash = abs.find_last_of('/');
    // Only the directory part is resolved for case; the mask is matched by folding.
    const std::string dir = Resolve(slash == 0 ? std::string("/") : abs.substr(0, slash));
    std::string mask = abs.substr(slash + 1);
    // "*.*" stands for every name, with or without a dot.
    if (mask == "*.*")
        mask = "*";
    const std::u16string foldedMask = Fold(mask);

    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return INVALID_FIND_HANDLE;
    std::vector<std::string> names;
    while (struct dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != ".." && n.find('\\') == std::string::npos && IsUtf8Name(n) &&
            WildcardMatch(foldedMask, Fold(n)))
            names.push_back(n);
    }
    ::closedir(d);
    // Sorted by bytes, so the order does not depend on the order readdir returns.
    std::sort(names.begin(), names.end());

    // With nothrow new, a failed allocation gives null, which is the failure handle.
    auto* state = new (std::nothrow) FindState;
    if (!state)
        return INVALID_FIND_HANDLE;
    for (const std::string& n : names) {
        const std::u16string wide = Utf8ToUtf16(n);
        // Of the 260 units, one must stay for the terminator, which the zero-initialised array
        // supplies.
        if (wide.size() >= 260)
            continue;  // does not fit the record, as on the original system
        FindData fd;
        struct stat st;
        const std::string full = (dir == "/" ? std::string() : dir) + "/" + n;
        // When stat fails, as for a dangling link, the entry is still listed, as a normal file of
        // size 0.
        if (::stat(full.c_str(), &st) == 0) {
            fd.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
            fd.nFileSize = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        } else {
            fd.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        }
        std::copy(wide.begin(), wide.end(), fd.cFileName);
        state->entries.push_back(fd);
    }
    if (state->entries.empty()) {
        delete state;
        return INVALID_FIND_HANDLE;
    }
    *data = state->entries[0];
    state->next = 1;
    return state;
}

bool FindNextFile(FindHandle h, FindData* data) {
    // A finished handle keeps answering false and must still be given to FindClose.
    if (!h || !data || h->next >= h->entries.size())
        return false;
    *data = h->entries[h->next++];
    return true;
}

bool FindClose(FindHandle h) {
    if (!h)
        return false;
    // The handle must come from FindFirstFile and be closed only once.
    delete h;
    return true;
}

// ---- Fake failures ----------------------------------------------------------

void SetFileFaults(const FileFaults& faults) {
    // Replacing the settings also restarts a layer stopped by pfnBeforeChange and refills the
    // write budget.
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_faults = faults;
    g_changesStopped = false;
}

// Default settings: no budget limit, no forced failures and no hooks.
void ClearFileFaults() { SetFileFaults(FileFaults()); }

} // namespace qxplat
