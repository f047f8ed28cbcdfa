// The achievements as a player sees them: a title for each in both languages
// ("ach_title_" + bit, and the same words as "ach_goal_" + bit for the list
// of those still to earn), the caption of the pop-up, and a badge picture for
// each ("ach_" + bit + ".png": a medal in the colour of its kind with a star)
// beside the grey one of an achievement not yet earned
// ("ach_locked.png"). The in-game pop-up and the achievements window show them.

#include <cmath>
#include <cstdint>
#include <string>

#include "core/str_loc_table.h"
#include "core/file.h"
#include "game/achievements.h"
#include "puzzle_showcase.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

struct AchievementWords {
    const char16_t* english;
    const char16_t* french;
};

// By bit, from var_HO_Quick to var_AllAchievements.
constexpr AchievementWords kAchievementTitles[kAchievementCount] = {
    {u"Quick Eye", u"Coup d'oeil"},
    {u"Sharpshooter", u"Tireur d'\u00e9lite"},
    {u"On My Own", u"Sans aide"},
    {u"Five Alone", u"Cinq sans aide"},
    {u"Ten Alone", u"Dix sans aide"},
    {u"Never Asked", u"Jamais d'indice"},
    {u"Quick Hands", u"Mains agiles"},
    {u"No Shortcuts", u"Sans raccourci"},
    {u"Five Solved", u"Cinq r\u00e9solus"},
    {u"Ten Solved", u"Dix r\u00e9solus"},
    {u"Puzzle Master", u"Ma\u00eetre des \u00e9nigmes"},
    {u"Movie Goer", u"Cin\u00e9phile"},
    {u"First Steps", u"Premiers pas"},
    {u"Note Keeper", u"Carnet complet"},
    {u"Unaided Hero", u"H\u00e9ros sans aide"},
    {u"Five Hours", u"Cinq heures"},
    {u"Casual Finish", u"Fin d\u00e9tendue"},
    {u"Advanced Finish", u"Fin avanc\u00e9e"},
    {u"Hardcore Finish", u"Fin difficile"},
    {u"Animal Friend", u"Ami des b\u00eates"},
    {u"Good Listener", u"Bonne \u00e9coute"},
    {u"Martin's Friend", u"Ami de Martin"},
    {u"Werewolf Hunter", u"Chasseur de loup-garou"},
    {u"Soul Keeper", u"Gardien des \u00e2mes"},
    {u"Life Giver", u"Donneur de vie"},
    {u"Last Farewell", u"Dernier adieu"},
    {u"Dragon Tamer", u"Dompteur de dragon"},
    {u"Smith's Apprentice", u"Apprenti forgeron"},
    {u"Demolition Expert", u"Expert en d\u00e9molition"},
    {u"Malus Undone", u"Malus vaincu"},
    {u"Amulet Master", u"Ma\u00eetre de l'amulette"},
    {u"All Achievements", u"Tous les succ\u00e8s"},
};

// The medals' colours, one per kind: scenes, mini-games, the story, the
// campaigns' ends, the level's own deeds.
uint32_t AchievementColour(int bit)
{
    if (bit <= 5)
        return PackArgb(255, 70, 150, 230);
    if (bit <= 10)
        return PackArgb(255, 80, 190, 90);
    if (bit <= 15)
        return PackArgb(255, 230, 170, 50);
    if (bit <= 20)
        return PackArgb(255, 200, 90, 200);
    if (bit <= 30)
        return PackArgb(255, 220, 90, 70);
    return PackArgb(255, 250, 220, 120);
}

// A round medal of 64 x 64 with a dark rim and a light mark in its middle:
// a star of five to eight points, or a keyhole for the grey medal of one
// still to earn.
bool WriteAchievementBadge(const std::u16string& name, uint32_t colour, int points, bool keyhole)
{
    return WritePicture(name.c_str(), 64, 64, [=](int x, int y) {
        const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
        const float r2 = dx * dx + dy * dy;
        if (r2 > 30.0f * 30.0f)
            return PackArgb(0, 0, 0, 0);
        const int red = static_cast<int>((colour >> 16) & 0xFFu), green = static_cast<int>((colour >> 8) & 0xFFu),
                  blue = static_cast<int>(colour & 0xFFu);
        if (r2 > 26.0f * 26.0f)
            return PackArgb(255, red / 3, green / 3, blue / 3);
        bool mark = false;
        if (keyhole) {
            mark = (dx * dx + (dy + 5.0f) * (dy + 5.0f) < 36.0f) || (dx > -3.0f && dx < 3.0f && dy > -5.0f && dy < 12.0f);
        } else {
            // A star: the radius the mark reaches swings with the angle.
            const float angle = std::atan2(dy, dx);
            const float reach = 10.0f + 8.0f * std::cos(angle * static_cast<float>(points));
            mark = r2 < reach * reach;
        }
        if (mark)
            return keyhole ? PackArgb(255, 40, 40, 44) : PackArgb(255, 255, 250, 225);
        const int lift = 30 - y;  // lighter at the top
        auto c = [lift](int v) { return v + lift < 0 ? 0 : (v + lift > 255 ? 255 : v + lift); };
        return PackArgb(255, c(red), c(green), c(blue));
    });
}

std::u16string AchievementNumberText(int bit)
{
    const std::string digits = std::to_string(bit);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::u16string AchievementBadgeName(int bit) { return u"ach_" + AchievementNumberText(bit) + u".png"; }

std::u16string AchievementTitleKey(int bit) { return u"ach_title_" + AchievementNumberText(bit); }

bool WriteAchievementsData()
{
    bool ok = MakeFolder(u"Common\\data") && MakeFolder(u"English") && MakeFolder(u"French");
    for (int bit = 0; bit < kAchievementCount && ok; ++bit)
        ok = WriteAchievementBadge(AchievementBadgeName(bit), AchievementColour(bit), 5 + bit % 4, false);
    ok = ok && WriteAchievementBadge(u"ach_locked.png", PackArgb(255, 110, 112, 118), 0, true);
    for (const bool french : {false, true}) {
        const char16_t* table = french ? u"French\\strings.loc" : u"English\\strings.loc";
        QX20::CStrLocTable strings;
        strings.Load(table, false);
        for (int bit = 0; bit < kAchievementCount && ok; ++bit) {
            const char16_t* title = french ? kAchievementTitles[bit].french : kAchievementTitles[bit].english;
            ok = strings.SetValue((u"ach_title_" + AchievementNumberText(bit)).c_str(), title) &&
                 strings.SetValue((u"ach_goal_" + AchievementNumberText(bit)).c_str(), title);
        }
        ok = ok && strings.SetValue(u"ach_popup_caption", french ? u"Succ\u00e8s obtenu !" : u"Achievement earned!") &&
             strings.SetValue(u"wnd_achievements_hint",
                              french ? u"En couleur : vos succ\u00e8s. En gris : ceux qui restent \u00e0 gagner."
                                     : u"In colour: yours. In grey: still to earn.");
        QX20::CGFile file;
        ok = ok && file.Create(table) && strings.Write(file);
    }
    return ok;
}

} // namespace sampledata
