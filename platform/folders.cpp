/*
 * Finds the executable's path and folder, the user's home, data and runtime folders, and expands
 * %NAME% references, returning each as UTF-16. The home folder comes from an absolute $HOME, or
 * else from the password database entry for the real user id. The data folder prefers an absolute
 * $XDG_DATA_HOME and otherwise appends /.local/share to the home folder. The runtime folder
 * prefers an absolute $XDG_RUNTIME_DIR and otherwise uses /tmp. Work is done in UTF-8, trailing
 * slashes are stripped, and conversion to UTF-16 happens only in the public functions.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text_convert.h"

namespace qxplat {

namespace {

// An unset variable and a relative value are treated the same: only a value starting with '/' is
// returned, so a value like "data" gives an empty string and callers fall back.
std::string EnvAbsolute(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::string();
    return value;
}

std::string StripTrailingSlashes(std::string path) {
    // One character is always kept, so "/" and "///" both become "/" rather than empty;
    // "/home/u//" becomes "/home/u".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeUtf8() {
    std::string home = EnvAbsolute("HOME");
    if (!home.empty())
        return StripTrailingSlashes(home);
    // A service started without HOME still has an entry in the password database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit, and a 16384-byte buffer is used instead.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r can return 0 with a null result when there is no entry, so result is checked too;
    // a relative pw_dir is rejected just as a relative $HOME is.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] == '/')
        return StripTrailingSlashes(result->pw_dir);
    return std::string();
}

std::string AppDataUtf8() {
    std::string data = EnvAbsolute("XDG_DATA_HOME");
    if (!data.empty())
        return StripTrailingSlashes(data);
    std::string home = HomeUtf8();
    if (home.empty())
        return std::string();
    // For a home of "/", this gives "/.local/share" rather than "//.local/share".
    return (home == "/" ? std::string() : home) + "/.local/share";
}

} // namespace

std::u16string GetProgramPath() {
    std::vector<char> buffer(256);
    for (;;) {
        // readlink neither terminates the string nor reports truncation, so a result that fills
        // the buffer is treated as possibly cut off; the buffer doubles from 256 until the result
        // fits, giving up at 65536.
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::u16string();
        if (static_cast<size_t>(n) < buffer.size())
            return Utf8ToUtf16(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() >= 65536)
            return std::u16string();
        buffer.resize(buffer.size() * 2);
    }
}

std::u16string GetProgramFolder() {
    std::u16string path = GetProgramPath();
    const size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return std::u16string();
    // "/usr/bin/prog" gives "/usr/bin" and "/prog" gives "/"; a path with no slash, including the
    // empty one from a failed readlink, gives an empty string.
    return slash == 0 ? std::u16string(u"/") : path.substr(0, slash);
}

std::u16string GetAppDataFolder() { return Utf8ToUtf16(AppDataUtf8()); }

std::u16string GetUserProfileFolder() { return Utf8ToUtf16(HomeUtf8()); }

std::u16string GetRuntimeFolder() {
    std::string runtime = EnvAbsolute("XDG_RUNTIME_DIR");
    return Utf8ToUtf16(runtime.empty() ? std::string("/tmp") : StripTrailingSlashes(runtime));
}

std::u16string ExpandEnvironmentStrings(const std::u16string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find(u'%', i);
        if (open == std::u16string::npos) {
            out.append(text, i, std::u16string::npos);
            break;
        }
        out.append(text, i, open - i);
        const size_t close = text.find(u'%', open + 1);
        if (close == std::u16string::npos) {
            out.append(text, open, std::u16string::npos);
            break;
        }
        // The name is the text between the two %; "%%" gives an empty name, which is never passed
        // to getenv and so stays unexpanded.
        const std::string name = Utf16ToUtf8(text.data() + open + 1, close - open - 1);
        std::string value;
        bool known = true;
        if (name == "USERPROFILE" || name == "HOME") {
            value = HomeUtf8();
            // An empty home or data folder counts as unknown, so the %NAME% text is kept rather
            // than removed.
            known = !value.empty();
        } else if (name == "APPDATA" || name == "LOCALAPPDATA") {
            value = AppDataUtf8();
            known = !value.empty();
        } else if (const char* env = name.empty() ? nullptr : std::getenv(name.c_str())) {
            value = env;
        } else {
            known = false;
        }
        if (known) {
            out += Utf8ToUtf16(value);
            i = close + 1;
        } else {
            // Like Windows: the reference stays, and its closing % may open the next one.
            out.append(text, open, close - open);
            // Example: with FOO unset, "%FOO%HOME%" copies "%FOO", restarts at the second %, then
            // expands "%HOME%", giving "%FOO" followed by the home folder.
            i = close;
        }
    }
    return out;
}

} // namespace qxplat
