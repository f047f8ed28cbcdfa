#pragma once
// The achievements: bit n of a profile's 32-bit mask, named by the variable
// that windows and level data refer to it by.

#include <cstdint>

inline constexpr int kAchievementCount = 32;

// The names by bit, from var_HO_Quick (bit 0) to var_AllAchievements (bit 31).
extern const char16_t* const g_szAchievementVarNames[kAchievementCount];

// The name of the lowest bit set in the mask; bit 0's name for an empty mask.
const char16_t* GetAchievementVarName(uint32_t mask);
