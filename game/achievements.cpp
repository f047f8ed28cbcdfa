/*
 * Names each bit of the achievement mask by its variable, and maps a mask to the name of its
 * lowest set bit.
 */
#include "game/achievements.h"

// Indexed by bit number, so the order here follows the kAchievement bit constants one to one.
const char16_t* const g_szAchievementVarNames[kAchievementCount] = {
    u"var_HO_Quick",      u"var_HO_Sniper",     u"var_HO_NoHint_1",  u"var_HO_NoHint_5",
    u"var_HO_NoHint_10",  u"var_HO_NoHint_All", u"var_MG_Quick",     u"var_MG_NoSkip_1",
    u"var_MG_NoSkip_5",   u"var_MG_NoSkip_10",  u"var_MG_NoSkip_All", u"var_Video",
    u"var_Tutorial",      u"var_AllNotes",      u"var_NoHintGame",   u"var_5Hours",
    u"var_Casual",        u"var_Advanced",      u"var_Hardcore",     u"var_Animals",
    u"var_Dialogs",       u"var_Martin",        u"var_Oboroten",     u"var_Dementor",
    u"var_SimLife",       u"var_SimDead",       u"var_Dragon",       u"var_Kuznets",
    u"var_BomberMan",     u"var_Malus",         u"var_Amulet_NoHint", u"var_AllAchievements",
};

const char16_t* GetAchievementVarName(uint32_t mask)
{
    // Scans upward from bit 0, so the lowest set bit wins: a mask of 0x30 (bits 4 and 5) yields
    // var_HO_NoHint_10.
    for (int bit = 0; bit < kAchievementCount; ++bit)
        if (mask & (1u << bit))
            return g_szAchievementVarNames[bit];
    // An empty mask falls through to bit 0's name, the same answer a mask of 1 gets.
    return g_szAchievementVarNames[0];
}
