#pragma once
// The profiles found in the per-user folder, and the operations that create,
// load and delete a profile by its player's name or by its file. Two players
// may share a name (one made while the other's file could not be read): the
// operations by file reach each of them, those by name the first listed.

#include "game/user_profile.h"

// Lists every "*.udt" file of the per-user folder that reads whole as a
// profile; each one that does not is logged and left out. Answers the count.
int ScanUserProfiles();
// The "*.udt" files of the per-user folder, whether they read or not.
int CountUserProfileFiles();
// The first entry of exactly this name; null when none.
CUserProfileEntry* FindUserProfileEntry(const char16_t* name);
// The entry of exactly this file name; null when none. Only a listed file is
// ever reached through a name from outside (the settings).
CUserProfileEntry* FindUserProfileFile(const char16_t* file);
// False when an entry has this name without regard to letter case.
bool IsUserProfileNameFree(const char16_t* name);
// A new profile saved under a new file name; null when a profile has exactly
// this name already. The caller owns it. A profile whose file could not be
// written is answered all the same, with *written false: the player plays on
// and the next save tries again.
CUserProfile* CreateUserProfile(const char16_t* name, bool* written = nullptr);
// The profile of that name, loaded; null with damaged set when it is not
// listed or cannot be read (damaged stays false for no name). *unknown tells
// the two apart: set with damaged when no file holds that name while every
// profile file reads whole, so no player's file is at fault, only the name.
CUserProfile* LoadUserProfile(const char16_t* name, bool* damaged, bool* unknown = nullptr);
// The profile of that listed file, loaded; null with damaged set when the
// scan does not list it or it cannot be read (damaged stays false for no file).
CUserProfile* LoadUserProfileFile(const char16_t* file, bool* damaged);
// The last player as the settings name them: the file, where the scan lists
// it under that name; else, where a profile file of that name is there but
// does not read, that file, reported damaged (a namesake is never taken for
// it); else the player of that name (LoadUserProfile).
CUserProfile* LoadLastUserProfile(const char16_t* name, const char16_t* file, bool* damaged, bool* unknown);
// Deletes the profile's saved levels of both campaigns, then its file; a
// saved level that another profile file still names stays for that one.
bool DeleteUserProfile(const char16_t* name);
// The same for the profile of that listed file, and no other.
bool DeleteUserProfileFile(const char16_t* file);
