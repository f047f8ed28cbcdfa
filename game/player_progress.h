#pragma once
// The player's progress, the application object's layer over its services:
// the current player profile, the level in play as the level's client (the
// command strings counted into the profile, hints, misclicks), the
// achievement queue shown one at a time in the in-game window, the misclick
// penalty, the story book's pages and the level's saved game
// (level_saving.cpp).

#include <cstdint>

#include "effects/anti_click.h"
#include "game/app_services.h"
#include "game/windows/gui_wnd_game_border.h"
#include "level/user_handler.h"

namespace QX20 {
class CGBookProgress;
class CGLevel;
}

class CUserProfile;
class CLevelSaveSlot;
class CGUIWndSaving;

class CPlayerProgress : public CAppServices, public QX20::IUserHandler {
public:
    // The campaigns' level files, compared by exact name: the main campaign's
    // counters follow the first, the bonus campaign's and its completion
    // achievements the second.
    static constexpr const char16_t* kMainCampaignLevel = u"Level0_Prague.dat";
    static constexpr const char16_t* kBonusCampaignLevel = u"Level1_QZ.dat";
    // The settings' keys of the last player: the name, as ever, and beside
    // it the profile's file, which tells two players of one name apart.
    static constexpr const char16_t* kLastPlayerKey = u"CurUserProfile";
    static constexpr const char16_t* kLastPlayerFileKey = u"CurUserProfileFile";

    ~CPlayerProgress() override;

    // The current player profile (owned), null when none.
    CUserProfile* PeekProfile() const override { return m_pProfile; }
    // Takes the profile (owned; null: none) and destroys the old one, without
    // the settings write of SetCurrentProfile: tests give the windows a
    // player this way.
    void AdoptProfile(CUserProfile* profile);
    // The damaged flag: the named player's profile could not be read.
    bool ChooseProfile(bool withWindow) override;
    bool IsLastPlayerUnknown() const override { return m_blLastPlayerUnknown; }
    // The player who goes is written; a failure asks whether to stay.
    bool LeaveCurrentProfile() override;
    void RetryUnsavedProgress() override;
    bool HasUnsavedProgress() const override;
    // Takes the profile (owned; null: none) and stores its name as
    // "CurUserProfile" and its file beside it (none current: both empty,
    // unless the last player's file did not read at the start and no other
    // player has been current since). The player who goes is left first:
    // false when that player stays (the profile given is freed). The current
    // player given again is written too when the last write of that file
    // failed.
    bool SetCurrentProfile(CUserProfile* profile) override;
    void TakeProfile(CUserProfile* profile) override;
    // The current player's file was deleted: no player is current, and the
    // one who goes is not written again.
    void ForgetCurrentProfile() override;
    // Every write of the current profile goes through here, so that a
    // failure is told (NoteUserFileWrite); the profile in memory stays as it
    // is and the next write carries it whole.
    bool SaveProfile() override;
    QX20::CGLevel* PeekLevel() const override { return m_pLevel; }

    bool SetBookPages(const QX20::CGBookProgress& book) override;
    bool UserSaveCurLevel(bool showSavingWindow) override;
    // A level's save can be tried at all: there is a player and a per-user folder.
    bool CanSaveLevel() const { return m_pProfile && !m_blNoUserFolder; }
    void RunMovieWindow(const char16_t* movieFile);

    // ---- achievements and misclicks
    bool QueueAchievement(int32_t mask, float delay) override;
    void UpdateAchievements(bool flush, float dt);
    bool IsAchievementScene();
    bool UseHint() override;
    void StartMisclickPenalty(float x, float y);
    void EndMisclickPenalty();
    // The level state's first step each frame: the penalty's effect moves on
    // and the penalty ends when the effect reports its end.
    void UpdateMisclickPenalty(float dt);

    // IUserHandler: the current level's reports.
    void HandleEvent(QX20::CGEvent* event) override;
    void OnHintInsideObject(QX20::CGLevelObject* object, bool autoHint) override;
    void OnMouseClick(uint32_t result, float x, float y, uint32_t keyFlags) override;
    void OnPredicateExecuted(QX20::CGLogicPredicate* rule) override;

    // The in-game frame window.
    CGUIWndGameBorder m_wndBorder;
    // The misclick penalty's effect, loaded by OnGameStart.
    CAntiClickeffect m_clickEffect;
    QX20::CStrLocTable* m_pAchievementScenes = nullptr;  // counted, "Achievements.loc"
    bool m_blLevelLoading = false;
    bool m_blLevelSaving = false;
    // The save of leaving this level failed, and no save has worked since.
    bool m_blLeaveSaveFailed = false;
    // This level started afresh beside a saved game of it that could not be
    // opened, and no save of it has worked since: the next one replaces it.
    bool m_blKeptSaveRefused = false;
    QX20::CGLevel* m_pLevel = nullptr;  // counted
    unsigned m_nMisclicks = 0;
    float m_fMisclickTimer = 0.0f;
    bool m_blPenalty = false;

protected:
    // The version the root block of a level save's interface state carries.
    // This build never saves a level during its end (a save asked for then
    // passes the end instead); earlier builds did, and wrote 1 there. Only a
    // save whose interface state says less than this can hold a level that
    // had already ended.
    static constexpr int32_t kLevelSaveStateVersion = 2;

    CPlayerProgress();
    // The save's files in the per-user folder; false when any step failed, the
    // slot then still naming the old save.
    bool WriteLevelSave(QX20::CGLevel& level, CLevelSaveSlot& slot, CGUIWndSaving* saving);
    // UserSaveCurLevel, telling a failure with the given text key.
    bool SaveCurLevel(bool showSavingWindow, const char16_t* failureKey);

    // The start-up's part: the profile folder and the achievement scenes.
    void StartProgress();
    void ReleaseAchievementScenes();
    // Every frame: the profile's play time; the five-hour mark earns its achievement.
    void UpdateProfileTime(float dt);
    // The profile made current (the old one destroyed unwritten), its name
    // stored in the settings, the main menu told.
    void ReplaceProfile(CUserProfile* profile);
    // The current player changed (the main menu greets the new one).
    virtual void OnProfileChanged() {}
    // The level's completion command: completed only while a level is played.
    virtual void OnLevelCompleteCommand() {}
    // A save asked for once the level's end has begun: the level is done, and
    // what its end does for the player is done now in place of the save, so
    // that the next Play goes on past it. Whether the player's file took it.
    virtual bool PassLevelEnd() { return true; }

    CUserProfile* m_pProfile = nullptr;
    // The last ChooseProfile found no player of the stored name, every
    // player's file reading whole.
    bool m_blLastPlayerUnknown = false;
    // The last ChooseProfile found the last player's file there but not
    // readable, and no player has been current since: the settings keep
    // naming that player.
    bool m_blKeepLastPlayer = false;
};
