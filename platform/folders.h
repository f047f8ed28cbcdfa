#pragma once
// Where the program and the user's data live. Paths are UTF-16 POSIX paths
// with '/' separators and no trailing separator.

#include <string>

namespace qxplat {

// The executable's full path and its folder (from /proc/self/exe); empty
// when the link cannot be read.
std::u16string GetProgramPath();
std::u16string GetProgramFolder();

// The per-user application-data folder: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share; empty when neither is known.
std::u16string GetAppDataFolder();
// The user's home folder ($HOME, else the password database); empty when unknown.
std::u16string GetUserProfileFolder();
// The per-user runtime folder: $XDG_RUNTIME_DIR when absolute, else /tmp.
std::u16string GetRuntimeFolder();

// %NAME% references: USERPROFILE is the home folder, APPDATA and
// LOCALAPPDATA the application-data folder, any other name the environment
// variable of that name. Unknown names and a lone % stay as written.
std::u16string ExpandEnvironmentStrings(const std::u16string& text);

} // namespace qxplat
