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
// this name already. The caller owns it.
CUserProfile* CreateUserProfile(const char16_t* name);
// The profile of that name, loaded; null with damaged set when it is not
// listed or cannot be read (damaged stays false for no name).
CUserProfile* LoadUserProfile(const char16_t* name, bool* damaged);
// Deletes the profile's saved levels of both campaigns, then its file.
bool DeleteUserProfile(const char16_t* name);
