#pragma once
// The achievements: bit n of a profile's 32-bit mask, named by the variable
// that windows and level data refer to it by.

#include <cstdint>

inline constexpr int kAchievementCount = 32;

// The names by bit, from var_HO_Quick (bit 0) to var_AllAchievements (bit 31).
extern const char16_t* const g_szAchievementVarNames[kAchievementCount];

// The bits of the mask, each named after its variable.
enum : uint32_t {
    kAchievementHOQuick = 1u << 0,
    kAchievementHOSniper = 1u << 1,
    kAchievementHONoHint1 = 1u << 2,
    kAchievementHONoHint5 = 1u << 3,
    kAchievementHONoHint10 = 1u << 4,
    kAchievementHONoHintAll = 1u << 5,
    kAchievementMGQuick = 1u << 6,
    kAchievementMGNoSkip1 = 1u << 7,
    kAchievementMGNoSkip5 = 1u << 8,
    kAchievementMGNoSkip10 = 1u << 9,
    kAchievementMGNoSkipAll = 1u << 10,
    kAchievementVideo = 1u << 11,
    kAchievementTutorial = 1u << 12,
    kAchievementAllNotes = 1u << 13,
    kAchievementNoHintGame = 1u << 14,
    kAchievementFiveHours = 1u << 15,
    kAchievementCasual = 1u << 16,
    kAchievementAdvanced = 1u << 17,
    kAchievementHardcore = 1u << 18,
    kAchievementAnimals = 1u << 19,
    kAchievementDialogs = 1u << 20,
    kAchievementMartin = 1u << 21,
    kAchievementOboroten = 1u << 22,
    kAchievementDementor = 1u << 23,
    kAchievementSimLife = 1u << 24,
    kAchievementSimDead = 1u << 25,
    kAchievementDragon = 1u << 26,
    kAchievementKuznets = 1u << 27,
    kAchievementBomberMan = 1u << 28,
    kAchievementMalus = 1u << 29,
    kAchievementAmuletNoHint = 1u << 30,
    kAchievementAll = 1u << 31,
    // Every achievement but the last, which they earn together.
    kAchievementAllButLast = 0x7FFFFFFFu,
};

// The name of the lowest bit set in the mask; bit 0's name for an empty mask.
const char16_t* GetAchievementVarName(uint32_t mask);
