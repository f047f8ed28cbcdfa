#pragma once
// The desktop wallpaper. Linux desktops share no call to set one, so the
// chosen picture is copied into the user's pictures folder under a fixed
// name, where the desktop's own settings can pick it, and the log says where.

#include <string>

namespace qxplat {

// The copy's name before the picture's own extension.
inline constexpr const char16_t* kWallpaperFileName = u"vesk_brimmel_wallpaper";

// The pictures folder of the XDG user folders ("XDG_PICTURES_DIR" in
// "user-dirs.dirs" of $XDG_CONFIG_HOME, else of $HOME/.config) when it names
// an existing folder; otherwise `fallback`.
std::u16string GetPicturesFolder(const std::u16string& fallback);

// "Pictures" in the user's home folder, made when missing: the pictures
// folder when the user folders name none. Empty without a home folder or
// when it cannot be made.
std::u16string DefaultPicturesFolder();

// Copies the picture (a path the file layer takes) into the pictures folder
// as the fixed name and the picture's extension, replacing an earlier copy
// whole, and logs where it went. A picture that cannot be read is logged and
// changes nothing; false then, or when the copy cannot be written. The copy's
// full name goes to `savedAs` (emptied on failure) when given.
bool SetDesktopWallpaper(const char16_t* picture, const std::u16string& fallbackFolder,
                         std::u16string* savedAs = nullptr);

} // namespace qxplat
