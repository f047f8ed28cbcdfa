// The player's progress: the profile, the level's reports counted into it,
// the achievement queue, the misclick penalty and the story book's pages.

#include "game/player_progress.h"

#include <string>

#include "core/book_progress.h"
#include "core/crt.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "game/achievements.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_movie.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "game/windows/gui_wnd_players.h"
#include "gui/gui_manager.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

using namespace QX20;

namespace {

// Achievements queued by the level's commands wait this long; the last one
// follows the others quickly.
constexpr float kHandlerCommandDelay = 2.0f;
// The delay given to the all-achievements award that UpdateAchievements queues once every other
// bit is earned.
constexpr float kHandlerAllDelay = 0.1f;

// Clicks that hit nothing count only above the interface strip and only when
// nothing of the level took them.
constexpr uint32_t kMisclickResultMask = 0x1FA;
constexpr float kMisclickStripTop = 700.0f;
// Counted in m_nMisclicks, which StartMisclickPenalty resets: clicks one to four only count, and
// the fifth starts the penalty.
constexpr unsigned kMisclicksForPenalty = 5;

// Measured from the zero that ispy_enable gives m_fSceneTime; kQuickGameSeconds is measured from
// the zero that mg_start gives it.
constexpr float kQuickSceneSeconds = 120.0f;
constexpr float kQuickGameSeconds = 60.0f;
constexpr int kNotesForAchievement = 5;

// The command strings that earn one achievement each, wherever they come from.
struct CommandAchievement {
    const char16_t* command;
    uint32_t mask;
};
// Checked for every string command, even without a profile; QueueAchievement then just returns
// false.
constexpr CommandAchievement kCommandAchievements[] = {
    {u"achieve_tutorial", kAchievementTutorial},   {u"achieve_malus", kAchievementMalus},    {u"achieve_kuznets", kAchievementKuznets},
    {u"achieve_martin", kAchievementMartin},     {u"achieve_oboroten", kAchievementOboroten}, {u"achieve_dementor", kAchievementDementor},
    {u"achieve_bomber_man", kAchievementBomberMan}, {u"achieve_sim_life", kAchievementSimLife}, {u"achieve_sim_dead", kAchievementSimDead},
    {u"achieve_dragon", kAchievementDragon},
};

bool Is(const CGString& text, const char16_t* word) { return text.Compare(word) == 0; }

// Which campaign's counters a level's commands raise: exact names only.
enum class Campaign { None, Main, Bonus };
// A null level or any other name gives None, so scene and game counters are only raised inside the
// two named campaign levels.
Campaign CampaignOf(const CGLevel* level)
{
    if (!level)
        return Campaign::None;
    if (Is(level->m_strName, CPlayerProgress::kMainCampaignLevel))
        return Campaign::Main;
    if (Is(level->m_strName, CPlayerProgress::kBonusCampaignLevel))
        return Campaign::Bonus;
    return Campaign::None;
}

// Five hours in seconds: 5 × 3600.
constexpr float kFiveHours = 18000.0f;

} // namespace

CPlayerProgress::CPlayerProgress() : m_wndBorder(this) {}

CPlayerProgress::~CPlayerProgress() {
    // Normally ExitCleanUp has let go of all of this already.
    m_clickEffect.Clear();
    delete m_pProfile;
}

// The user folder is set before leftover temporaries are deleted, and the data folder before the
// table loads, since it is loaded by a bare file name. The table is made once and reused on later
// starts.
void CPlayerProgress::StartProgress() {
    SetUserProfileFolder(m_strUserFolder.c_str());
    DeleteLeftoverTemporaries();
    if (!m_pAchievementScenes)
        m_pAchievementScenes = new CStrLocTable;
    SetDataFolder();
    m_pAchievementScenes->Load(u"Achievements.loc", false);
}

void CPlayerProgress::ReleaseAchievementScenes() {
    // The member is nulled before the table is torn down, so IsAchievementScene sees no table
    // rather than a cleared one.
    if (CStrLocTable* scenes = m_pAchievementScenes) {
        m_pAchievementScenes = nullptr;
        scenes->Clear();
        scenes->Release();
    }
}

// ---------------------------------------------------------------- the profile

bool CPlayerProgress::ChooseProfile(bool withWindow) {
    // The players window picks its own profile, so this path never reports damage.
    if (withWindow) {
        CGUIWndPlayers players(this);
        players.Run(m_pGUIManager);
        return false;
    }
    // A profile already in use is kept, and nothing is loaded over it.
    if (m_pProfile)
        return false;
    // An empty name is the "no player" a deletion stores: nothing to report.
    const char16_t* name = m_pSettings ? m_pSettings->GetValue(kLastPlayerKey) : nullptr;
    if (name && !*name)
        name = nullptr;
    const char16_t* file = m_pSettings ? m_pSettings->GetValue(kLastPlayerFileKey) : nullptr;
    bool damaged = false;
    // Returns null when nothing loads. The last flag says whether the settings named a player the
    // loader could not place.
    CUserProfile* profile = LoadLastUserProfile(name, file, &damaged, &m_blLastPlayerUnknown);
    // A file that does not read just now keeps its player the last one, as
    // the settings name them, until another player is chosen or made.
    m_blKeepLastPlayer = !profile && damaged && !m_blLastPlayerUnknown;
    SetCurrentProfile(profile);
    return damaged;
}

bool CPlayerProgress::SaveProfile() {
    if (!m_pProfile)
        return false;
    const bool written = m_pProfile->Save();
    // The outcome and the file name are reported for the profile slot whether the write worked or
    // not.
    NoteUserFileWrite(kUserFileProfile, written, m_pProfile->m_strProfileFile.c_str());
    return written;
}

bool CPlayerProgress::LeaveCurrentProfile() {
    // The player who goes keeps what was played: what the failed writes left
    // in memory reaches the file now, or the player, still the one who
    // played it, chooses between staying and losing it. Anything but No
    // stays: nothing is lost unless asked for.
    if (!m_pProfile || SaveProfile() || m_blNoUserFolder)
        return true;
    // The question says the failure.
    TakeWriteFailedReport();
    return SayWriteFailure(u"msgPlayerLeaveUnsaved", CGUIWndMessageBox::kButtonsYesNo) == CGUIWndMessageBox::kResultNo;
}

bool CPlayerProgress::SetCurrentProfile(CUserProfile* profile) {
    // SetCurrentProfile owns the profile passed in: it either becomes current or is deleted here.
    // Picking the current profile again skips the leave check.
    if (profile != m_pProfile && !LeaveCurrentProfile()) {
        delete profile;
        return false;
    }
    // The player picked again, whose progress the disk refused, is written
    // now that it may take it: memory still holds what was promised.
    if (profile && profile == m_pProfile)
        RetryUnsavedProgress();
    ReplaceProfile(profile);
    return true;
}

void CPlayerProgress::RetryUnsavedProgress() {
    if (HasUnsavedProgress())
        SaveProfile();
}

bool CPlayerProgress::HasUnsavedProgress() const {
    // True only when a profile exists, a user folder exists and the last profile write failed.
    return m_pProfile && !m_blNoUserFolder && m_arrUserWriteFailed[kUserFileProfile];
}

// Unlike SetCurrentProfile, these two never save or ask about the outgoing player's unsaved
// progress.
void CPlayerProgress::TakeProfile(CUserProfile* profile) { ReplaceProfile(profile); }

void CPlayerProgress::ForgetCurrentProfile() { ReplaceProfile(nullptr); }

void CPlayerProgress::ReplaceProfile(CUserProfile* profile) {
    // Worked out before the swap: true only when a different profile replaces an existing one, not
    // when the first profile arrives.
    const bool switched = profile != m_pProfile && m_pProfile;
    if (profile != m_pProfile) {
        if (m_pProfile) {
            // The old profile's lists are freed before it is deleted. AdoptProfile below skips
            // this, and it also skips the settings and OnProfileChanged.
            m_pProfile->FreeLists();
            delete m_pProfile;
        }
        m_pProfile = profile;
    }
    if (m_pProfile)
        m_blKeepLastPlayer = false;
    // The failed write of the player who went is no failure of the next
    // one's file: the settings' write below retries nothing for it.
    if (switched)
        m_arrUserWriteFailed[kUserFileProfile] = false;
    if (m_pSettings) {
        if (!m_blKeepLastPlayer) {
            // With no profile both keys become empty strings, which ChooseProfile reads back as no
            // player.
            m_pSettings->SetValue(kLastPlayerKey, m_pProfile ? m_pProfile->m_strPlayerName.c_str() : u"");
            m_pSettings->SetValue(kLastPlayerFileKey, m_pProfile ? m_pProfile->m_strProfileFile.c_str() : u"");
        }
        SaveSettings();
    }
    // What was said of the player who went says nothing of the next one.
    if (switched)
        RestartProfileWriteReport();
    OnProfileChanged();
}

bool CPlayerProgress::QueueAchievement(int32_t mask, float delay) {
    CUserProfile* profile = PeekProfile();
    // Fails when there is no profile or when any bit of the mask is already earned. A successful
    // queue is saved at once, so the pending entry survives a restart.
    if (!profile || (static_cast<uint32_t>(mask) & profile->m_nAchievements) != 0)
        return false;
    if (!profile->AddPending(mask, delay))
        return false;
    SaveProfile();
    return true;
}

void CPlayerProgress::AdoptProfile(CUserProfile* profile) {
    if (profile != m_pProfile)
        delete m_pProfile;
    m_pProfile = profile;
}

bool CPlayerProgress::SetBookPages(const CGBookProgress& book) {
    if (!m_pProfile)
        return false;
    // Saves the copied pages at once; the result says whether they reached the file.
    book.CopyTo(m_pProfile->m_book);
    return SaveProfile();
}

void CPlayerProgress::UpdateProfileTime(float dt) {
    if (!m_pProfile)
        return;
    m_pProfile->m_fPlayTime += dt;
    // The play time passes the five-hour mark within one second.
    if (m_pProfile->m_fPlayTime >= kFiveHours && m_pProfile->m_fPlayTime < kFiveHours + 1.0f)
        QueueAchievement(kAchievementFiveHours, 2.0f);
}

// ---------------------------------------------------------------- the misclick penalty

void CPlayerProgress::StartMisclickPenalty(float x, float y) {
    // A casual player is never punished.
    if (!m_pProfile || m_pProfile->m_nGameDifficulty == 0 || m_blPenalty)
        return;
    if (m_pGUIManager)
        m_pGUIManager->EnableLevelInput(false);
    PlayInterfaceSound(kSoundCursorDestroy);
    m_clickEffect.Start(x, y);
    m_blPenalty = true;
    m_nMisclicks = 0;
    if (m_pRenderer) {
        m_pRenderer->SetMouseCursor(u"penalty");
        m_pRenderer->SetCursorChangeEnabled(false);
    }
}

void CPlayerProgress::EndMisclickPenalty() {
    if (!m_blPenalty)
        return;
    if (m_pGUIManager)
        m_pGUIManager->EnableLevelInput(true);
    m_blPenalty = false;
    PlayInterfaceSound(kSoundCursorAppear);
    if (m_pRenderer) {
        // Cursor changes are unlocked before the default cursor is set, since the lock set at the
        // start would otherwise block it.
        m_pRenderer->SetCursorChangeEnabled(true);
        m_pRenderer->SetMouseCursor(u"default");
    }
}

void CPlayerProgress::UpdateMisclickPenalty(float dt) {
    if (!m_blPenalty)
        return;
    m_clickEffect.Update(dt);
    // The penalty lasts exactly as long as the click effect.
    if (m_clickEffect.m_blEnded)
        EndMisclickPenalty();
}

// ---------------------------------------------------------------- IUserHandler

void CPlayerProgress::HandleEvent(CGEvent* event)
{
    if (!event)
        return;
    if (event->GetEventID() == EGLEID_CmdEvent) {
        auto* cmd = static_cast<CGCmdEvent*>(event);
        // Other numeric commands are left unprocessed for other handlers.
        if (cmd->m_nCmdID != EGCEC_LevelComplete)
            return;
        OnLevelCompleteCommand();
        event->SetProcessed(true);
        return;
    }
    if (event->GetEventID() != EGLEID_CmdStringEvent || !m_pLevel)
        return;
    auto* cmd = static_cast<CGCmdStringEvent*>(event);
    const CGString& command = cmd->m_strCmdID;
    const CGString& argument = cmd->m_strSecondCmdID;
    // An empty string command is marked processed and has no effect.
    if (!command.HasText()) {
        event->SetProcessed(true);
        return;
    }
    // The handling below may run nested loops (fades, a movie) that let the
    // level go: it stays alive for the call.
    CRefPtr<CGLevel> level = CRefPtr<CGLevel>::Share(m_pLevel);
    const Campaign campaign = CampaignOf(level.Get());
    CUserProfile* profile = m_pProfile;

    if (profile) {
        // These resets start the scene's hint, misclick and time counters that ispy_complete
        // reads.
        if (Is(command, u"ispy_enable")) {
            profile->m_blSceneHintUsed = false;
            profile->m_nSceneMisclicks = 0;
            profile->m_fSceneTime = 0.0f;
            profile->m_blSceneActive = true;
            SaveProfile();
        }
        if (Is(command, u"ispy_disable")) {
            profile->m_blSceneActive = false;
            SaveProfile();
            EndMisclickPenalty();
        }
        if (Is(command, u"ispy_complete")) {
            if (campaign == Campaign::Main)
                ++profile->m_nMainScenesDone;
            else if (campaign == Campaign::Bonus)
                ++profile->m_nBonusScenesDone;
            profile->m_blSceneActive = false;
            SaveProfile();
            EndMisclickPenalty();
            // Example: a main-campaign scene done in 95 s with no misclicks and no hint queues
            // quick, sniper and one-hint-free. If the hint-free sum moves from 4 to 5, it also
            // queues the five-scene award.
            if (profile->m_fSceneTime <= kQuickSceneSeconds)
                QueueAchievement(kAchievementHOQuick, kHandlerCommandDelay);
            if (profile->m_nSceneMisclicks == 0)
                QueueAchievement(kAchievementHOSniper, kHandlerCommandDelay);
            if (!profile->m_blSceneHintUsed) {
                if (campaign == Campaign::Main)
                    ++profile->m_nMainHintFree;
                else if (campaign == Campaign::Bonus)
                    ++profile->m_nBonusHintFree;
                SaveProfile();
                QueueAchievement(kAchievementHONoHint1, kHandlerCommandDelay);
                const int sum = profile->m_nMainHintFree + profile->m_nBonusHintFree;
                // Exact equality, so these two awards are queued only when the sum reaches 5 or
                // 10, not on every later scene.
                if (sum == 5)
                    QueueAchievement(kAchievementHONoHint5, kHandlerCommandDelay);
                else if (sum == 10)
                    QueueAchievement(kAchievementHONoHint10, kHandlerCommandDelay);
                // Both campaign counts must reach their thresholds, 12 main and 7 bonus.
                if (profile->m_nMainHintFree >= 12 && profile->m_nBonusHintFree >= 7)
                    QueueAchievement(kAchievementHONoHintAll, kHandlerCommandDelay);
            }
        }
        if (Is(command, u"mg_start")) {
            profile->m_blGameSkipped = false;
            profile->m_fSceneTime = 0.0f;
            SaveProfile();
        }
        if (Is(command, u"mg_complete")) {
            // A skip clicked before this completion counts, however late its command comes out.
            m_wndBorder.TakeWaitingSkips();
            if (campaign == Campaign::Main)
                ++profile->m_nMainGamesDone;
            else if (campaign == Campaign::Bonus)
                ++profile->m_nBonusGamesDone;
            // A skipped game earns no time or no-skip award and adds to no skip-free count.
            if (!profile->m_blGameSkipped) {
                if (profile->m_fSceneTime <= kQuickGameSeconds)
                    QueueAchievement(kAchievementMGQuick, kHandlerCommandDelay);
                if (campaign == Campaign::Main)
                    ++profile->m_nMainSkipFree;
                else if (campaign == Campaign::Bonus)
                    ++profile->m_nBonusSkipFree;
                SaveProfile();
                QueueAchievement(kAchievementMGNoSkip1, kHandlerCommandDelay);
                const int sum = profile->m_nMainSkipFree + profile->m_nBonusSkipFree;
                if (sum == 5)
                    QueueAchievement(kAchievementMGNoSkip5, kHandlerCommandDelay);
                else if (sum == 10)
                    QueueAchievement(kAchievementMGNoSkip10, kHandlerCommandDelay);
                if (profile->m_nMainSkipFree >= 33 && profile->m_nBonusSkipFree >= 12)
                    QueueAchievement(kAchievementMGNoSkipAll, kHandlerCommandDelay);
            } else {
                // The count of games done reaches the file now, skipped or not.
                SaveProfile();
            }
            event->SetProcessed(true);
        }
        static constexpr const char16_t* kAnimals[] = {u"animal_clicked_1", u"animal_clicked_2", u"animal_clicked_3",
                                                        u"animal_clicked_4"};
        for (int i = 0; i < 4; ++i) {
            if (!Is(command, kAnimals[i]))
                continue;
            // One bit per animal: clicks on 1, 2 and 4 give 0xB, and a later click on 3 makes 0xF,
            // which queues the award.
            profile->m_nAnimals |= 1 << i;
            if ((profile->m_nAnimals & 0xF) == 0xF)
                QueueAchievement(kAchievementAnimals, kHandlerCommandDelay);
            SaveProfile();
        }
        // m_blAmuletHint is set by OnHintInsideObject when a hint is asked for inside the scanner
        // object.
        if (Is(command, u"achieve_game_amulet_check") && !profile->m_blAmuletHint)
            QueueAchievement(kAchievementAmuletNoHint, kHandlerCommandDelay);
        if (Is(command, u"achieve_btn_skip_dialog_pressed")) {
            if (Is(level->m_strName, kMainCampaignLevel))
                profile->m_blMainDialogSkipped = true;
            else if (Is(level->m_strName, kBonusCampaignLevel))
                profile->m_blBonusDialogSkipped = true;
            SaveProfile();
        }
        if (Is(command, u"achieve_dialog_check")) {
            // A campaign's dialogs count as passed only when its skip button was never pressed,
            // and the award needs both campaigns passed.
            if (!profile->m_blMainDialogSkipped) {
                profile->m_blMainDialogPassed = true;
                SaveProfile();
            }
            if (profile->m_blMainDialogPassed && profile->m_blBonusDialogPassed)
                QueueAchievement(kAchievementDialogs, kHandlerCommandDelay);
        }
        if (Is(command, u"achieve_dialog_check_qz")) {
            if (!profile->m_blBonusDialogSkipped) {
                profile->m_blBonusDialogPassed = true;
                SaveProfile();
            }
            if (profile->m_blMainDialogPassed && profile->m_blBonusDialogPassed)
                QueueAchievement(kAchievementDialogs, kHandlerCommandDelay);
        }
    }

    for (const CommandAchievement& a : kCommandAchievements)
        if (Is(command, a.command))
            QueueAchievement(a.mask, kHandlerCommandDelay);

    const bool book = Is(command, u"book");
    const bool note = Is(command, u"note");
    if ((book || note) && argument.HasText()) {
        int chapter = -1;
        // The chapter must parse, be non-negative and be accepted by AddChapter; only then does a
        // note raise the note count. The fifth such note queues the all-notes award.
        if (profile && ScanInt(argument.c_str(), &chapter) && chapter >= 0 && profile->m_book.AddChapter(chapter)) {
            if (note && ++profile->m_nNotes >= kNotesForAchievement)
                QueueAchievement(kAchievementAllNotes, kHandlerCommandDelay);
            SaveProfile();
            m_wndBorder.PlayAddBookSheet();
        }
    }
    if (Is(command, u"do_fade_out")) {
        // The level is disabled before the fade out and enabled again only after the fade in has
        // finished.
        level->m_blEnabled = false;
        RunScreenFade(false, true);
    }
    if (Is(command, u"do_fade_in")) {
        RunScreenFade(true, true);
        level->m_blEnabled = true;
    }
    if (Is(command, u"play_movie") && argument.HasText() && m_pGUIManager) {
        RunMovieWindow(argument.c_str());
        // RunMovieWindow sets this flag for the movie's length; it is cleared once the window
        // returns.
        m_wndBorder.m_blMovieShown = false;
    }
    // Any string command that carries an object id sets that root-frame variable to true.
    if (cmd->m_strLOID.HasText())
        level->SetRootFrameVariable(cmd->m_strLOID.c_str(), true);
    if (Is(command, u"SHOW_HINT_MSG"))
        m_wndBorder.ShowHintMessage(argument.HasText() ? argument.c_str() : nullptr);
    // Every string command that gets this far is marked processed, whether or not any branch above
    // matched it.
    event->SetProcessed(true);
}

void CPlayerProgress::OnHintInsideObject(CGLevelObject* object, bool autoHint)
{
    // Only a hint asked for by hand inside the scanner object counts; automatic hints never block
    // the amulet award.
    if (!m_pProfile || autoHint || !object || object->GetTypeID() != LOTID_GameScanner)
        return;
    m_pProfile->m_blAmuletHint = true;
    SaveProfile();
}

void CPlayerProgress::OnMouseClick(uint32_t result, float x, float y, uint32_t)
{
    // Ignored when the result has any of the masked bits set, when the click is on the strip, or
    // when no scene is active.
    if ((result & kMisclickResultMask) || y >= kMisclickStripTop || !m_pProfile || !m_pProfile->m_blSceneActive)
        return;
    ++m_pProfile->m_nSceneMisclicks;
    m_fMisclickTimer = 0.0f;
    if (++m_nMisclicks >= kMisclicksForPenalty)
        StartMisclickPenalty(x, y);
}

void CPlayerProgress::OnPredicateExecuted(CGLogicPredicate*) {}

// ---------------------------------------------------------------- achievements

void CPlayerProgress::UpdateAchievements(bool flush, float dt)
{
    if (!m_pProfile)
        return;
    CUserProfile& profile = *m_pProfile;
    // A flush earns every pending award at once with no window shown, then adds the
    // all-achievements bit if every other bit is now earned.
    if (flush) {
        for (uint32_t i = 0; i < profile.m_arrPending.GetCount(); ++i)
            profile.m_nAchievements |= static_cast<uint32_t>(profile.m_arrPending.GetAt(i)->m_nMask);
        profile.m_arrPending.Clear();
        if ((profile.m_nAchievements & kAchievementAllButLast) == kAchievementAllButLast)
            profile.m_nAchievements |= kAchievementAll;
        SaveProfile();
        return;
    }
    // Outside a listed scene, or while the border cannot show an award, pending delays do not run
    // down.
    if (!IsAchievementScene())
        return;
    // Walking from the end lets RemoveAt take an entry without shifting the ones still to be
    // visited.
    for (int i = static_cast<int>(profile.m_arrPending.GetCount()) - 1; i >= 0; --i) {
        CProfilePendingAchievement& entry = *profile.m_arrPending.GetAt(static_cast<uint32_t>(i));
        entry.m_fDelay -= dt;
        if (entry.m_fDelay > 0.0f)
            continue;
        const uint32_t mask = static_cast<uint32_t>(entry.m_nMask);
        profile.m_arrPending.RemoveAt(static_cast<uint32_t>(i));
        // An award earned meanwhile is dropped silently.
        if ((mask & profile.m_nAchievements) == mask)
            continue;
        profile.m_nAchievements |= mask;
        SaveProfile();
        m_wndBorder.ShowAchievement(mask);
        // At most one award is shown per call, so awards that fall due together appear on
        // successive frames.
        break;
    }
    if ((profile.m_nAchievements & kAchievementAllButLast) == kAchievementAllButLast &&
        !(profile.m_nAchievements & kAchievementAll))
        QueueAchievement(kAchievementAll, kHandlerAllDelay);
}

bool CPlayerProgress::IsAchievementScene()
{
    if (!m_pLevel || !m_wndBorder.CanShowAchievement() || !m_pAchievementScenes)
        return false;
    CGLevelFrame* active = m_pLevel->PeekActiveFrame();
    CGString path;
    // A scene counts when its active frame's path is a key in Achievements.loc.
    return active && active->GetPath(path) && m_pAchievementScenes->GetValue(path.c_str()) != nullptr;
}

bool CPlayerProgress::UseHint()
{
    if (!m_pProfile || !m_pLevel)
        return false;
    // Both flags are set before DoHint runs, and they reach the file only with a later
    // SaveProfile.
    m_pProfile->m_blSceneHintUsed = true;
    m_pProfile->m_blHintUsed = true;
    return m_pLevel->DoHint();
}

void CPlayerProgress::RunMovieWindow(const char16_t* movieFile)
{
    if (!movieFile)
        return;
    if (m_pRenderer)
        m_pRenderer->SetMouseCursor(u"default");
    m_wndBorder.m_blMovieShown = true;
    // The shared reference keeps the level alive while the movie window runs its own loop.
    CRefPtr<CGLevel> level = CRefPtr<CGLevel>::Share(m_pLevel);
    if (level) {
        level->m_blEnabled = false;
        level->PauseSounds();
    }
    if (m_pGUIManager) {
        m_pGUIManager->EnableLevelUnderlay(false);
        m_pGUIManager->EnableLevelOverlay(false);
    }
    SetDataFolder();
    m_nMusicState = 2;
    if (m_pMusic)
        m_pMusic->Stop();
    CGUIWndMovie movie(this);
    movie.Run(m_pGUIManager, movieFile, false);
    // After the movie, level layers, sounds and input come back in the reverse order they were
    // turned off.
    if (m_pGUIManager) {
        m_pGUIManager->EnableLevelUnderlay(true);
        m_pGUIManager->EnableLevelOverlay(true);
    }
    if (level) {
        level->ResumeSounds();
        level->m_blEnabled = true;
    }
}
