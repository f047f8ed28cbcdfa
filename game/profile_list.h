#pragma once
// The profiles found in the per-user folder, and the operations that create,
// load and delete a profile by its player's name.

#include "game/user_profile.h"

// Lists every "*.udt" file of the per-user folder that reads whole as a
// profile; each one that does not is logged and left out. Answers the count.
int ScanUserProfiles();
// The first entry of exactly this name; null when none.
CUserProfileEntry* FindUserProfileEntry(const char16_t* name);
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
// Deletes the profile's saved levels of both campaigns, then its file.
bool DeleteUserProfile(const char16_t* name);
