#include "platform/wallpaper.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_api.h"
#include "platform/folders.h"
#include "platform/platform_log.h"
#include "platform/text_convert.h"

namespace qxplat {

namespace {

// A wallpaper is a picture: anything larger is not one.
constexpr size_t kMaxWallpaperBytes = size_t{64} << 20;
// The user folders file holds a dozen short lines.
constexpr size_t kMaxUserDirsBytes = size_t{64} << 10;

bool IsFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string UserDirsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/user-dirs.dirs";
    const std::string home = Utf16ToUtf8(GetUserProfileFolder());
    return home.empty() ? std::string() : home + "/.config/user-dirs.dirs";
}

// The value of XDG_PICTURES_DIR: a quoted path, absolute or starting with
// $HOME; empty when the file has none usable (or is too large to be one).
std::string PicturesDirFromFile(const std::string& file) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(Utf8ToUtf16(file).c_str(), kMaxUserDirsBytes, &bytes))
        return std::string();
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line, found;
    constexpr const char* kKey = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line.compare(start, std::strlen(kKey), kKey) != 0)
            continue;
        std::string value = line.substr(start + std::strlen(kKey));
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // Only "$HOME" leading the path is expanded, as xdg-user-dirs writes it;
        // any other expansion, quoting or escape is not a path we take.
        bool fromHome = false;
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            const std::string home = Utf16ToUtf8(GetUserProfileFolder());
            if (home.empty())
                continue;
            fromHome = true;
            value = home + value.substr(5);
        }
        if (value.find_first_of("$`\\\"") != std::string::npos)
            continue;
        std::string trimmed = value;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        // The home folder itself means "no pictures folder" to the desktop.
        if (fromHome && trimmed == Utf16ToUtf8(GetUserProfileFolder()))
            continue;
        if (!value.empty() && value[0] == '/')
            found = value;  // the last assignment wins, as the shell would read it
    }
    return found;
}

std::u16string ExtensionOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    const size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return std::u16string();
    return path.substr(dot);
}

bool WriteWholeFile(const std::u16string& name, const std::vector<uint8_t>& bytes) {
    FileHandle h = CreateFile(name.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_FILE_HANDLE)
        return false;
    DWORD written = 0;
    const bool ok = bytes.empty() || (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written) &&
                                      written == bytes.size());
    return CloseHandle(h) && ok;
}

} // namespace

std::u16string GetPicturesFolder(const std::u16string& fallback) {
    const std::string file = UserDirsFile();
    if (!file.empty()) {
        std::string dir = PicturesDirFromFile(file);
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        const std::u16string wide = Utf8ToUtf16(dir);
        if (!wide.empty() && IsFolder(wide))
            return wide;
    }
    return fallback;
}

std::u16string DefaultPicturesFolder() {
    std::u16string home = GetUserProfileFolder();
    while (home.size() > 1 && home.back() == u'/')
        home.pop_back();
    if (home.empty())
        return std::u16string();
    const std::u16string folder = home + u"/Pictures";
    if (!IsFolder(folder) && !CreateDirectoryTree(folder.c_str()))
        return std::u16string();
    return folder;
}

bool SetDesktopWallpaper(const char16_t* picture, const std::u16string& fallbackFolder, std::u16string* savedAs) {
    if (savedAs)
        savedAs->clear();
    std::vector<uint8_t> bytes;
    if (!picture || !ReadWholeFile(picture, kMaxWallpaperBytes, &bytes)) {
        PlatformLog("Wallpaper: the picture %s cannot be read; nothing changed",
                    picture ? Utf16ToUtf8(picture).c_str() : "(none)");
        return false;
    }
    const std::u16string folder = GetPicturesFolder(fallbackFolder);
    if (folder.empty()) {
        PlatformLog("Wallpaper: no pictures folder is known; nothing changed");
        return false;
    }
    const std::u16string target = folder + u"/" + kWallpaperFileName + ExtensionOf(picture);
    // Written beside the target and moved over it, so a failed copy never leaves half a picture.
    const std::u16string temporary = target + u".part";
    if (!WriteWholeFile(temporary, bytes) || !MoveFileReplace(temporary.c_str(), target.c_str())) {
        DeleteFile(temporary.c_str());
        PlatformLog("Wallpaper: %s cannot be written", Utf16ToUtf8(target).c_str());
        return false;
    }
    PlatformLog("Wallpaper: the picture is copied to %s; choose it as the desktop background there",
                Utf16ToUtf8(target).c_str());
    if (savedAs)
        *savedAs = target;
    return true;
}

} // namespace qxplat
