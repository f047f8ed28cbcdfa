// The scenario: the step table "script.map" read for the current campaign's
// step, the steps run when one is due, a level started from its file or its
// saved game, and a level's completion with its countdown in the level state.

#include <string>

#include "core/file.h"
#include "core/log.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "game/achievements.h"
#include "game/frame_loop.h"
#include "game/campaign_flow.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_extras.h"
#include "game/windows/gui_wnd_loading.h"
#include "game/windows/gui_wnd_movie.h"
#include "game/windows/gui_wnd_story_book.h"
#include "gui/gui_data_block.h"
#include "gui/gui_manager.h"
#include "gui/gui_wnd.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_predicate.h"
#include "platform/file_api.h"
#include "game/frame_timer.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"

using namespace QX20;

namespace {

// Step commands.
enum : int {
    kStepLevel = 0,
    kStepMovie = 1,
    kStepBook = 2,
    kStepNext = 3,
    kStepLoadingScreen = 4,
    kStepSurveyComplete = 5,
    kStepMainGameOver = 6,
    kStepBonusGameOver = 7,
};

constexpr int kBonusFirstStep = 100;
// The completion countdown: below this the level has ended (-1000 once it
// has); while achievements wait it never runs out below 3 s.
constexpr float kLevelEnded = -1000.0f;
constexpr float kLevelEndedBelow = -10.0f;
constexpr float kCompletionWaitForAchievements = 3.0f;
constexpr float kCompletionRetry = 1.0f;
// The level's completion command waits this long before the countdown's end.
constexpr float kLevelCompleteDelay = 0.75f;
// The step that makes every queued achievement due at once.
constexpr float kCompletionQueueStep = 100.0f;
constexpr float kCompletionAchievementDelay = 0.1f;
constexpr float kMisclickGap = 1.0f;
// The extra autosave of a first long session: between these seconds of the
// installation's play time, at least this long after the last autosave.
constexpr float kExtraSaveFrom = 3300.0f;
constexpr float kExtraSaveTo = 3540.0f;
constexpr float kExtraSaveAfter = 300.0f;

enum : int { kLevelSourceNone = 0, kLevelSourceFile = 1, kLevelSourceSave = 2 };

// Why a level that has a saved game starts afresh.
enum class SaveTrouble {
    None,
    Gone,      // no file, or one whose bytes do not read: forgotten
    Refused,   // a file that is there but did not open or read just now: kept
};

// The step command's words, tried in this order: a value that holds "level"
// is a level step whatever else it holds.
constexpr const char16_t* kStepWords[] = {u"level", u"movie", u"book", u"next", u"loading_screen",
                                          u"survey_complete", u"jx_game_over", u"qz_game_over"};

// Centred, modal, topmost, shading the rest.
constexpr int32_t kFatalBoxFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;

// The level's dialog area: (12, 60) to (1012, 670).
constexpr CGVector2 kLevelScreenCentre{512.0f, 365.0f};
constexpr float kLevelScreenHalfWidth = 500.0f;
constexpr float kLevelScreenHalfHeight = 305.0f;

struct HintTimings {
    float delay;
    float interval;
};
constexpr HintTimings kHintTimings[] = {{40.0f, 10.0f}, {70.0f, 20.0f}, {550.0f, 145.0f}};

std::u16string StepKey(const CUserProfile& profile, const char16_t* suffix)
{
    const int step = profile.m_blBonusCampaign ? profile.m_nBonusStep : profile.m_nMainStep;
    std::u16string key;
    for (char c : std::to_string(step))
        key.push_back(static_cast<char16_t>(c));
    return key + suffix;
}

bool Contains(const char16_t* text, const char16_t* word)
{
    return std::u16string_view(text).find(word) != std::u16string_view::npos;
}

// A rule that completes the level once and has fired: a one-time rule that
// sends the level's completion, spent. A level saved after its end had begun
// holds one, and nothing in it would complete the level again. Rules also
// switch rules off while a level runs, so only a save of an earlier build,
// which may have been made during the end, is searched for one.
bool HasSpentCompletionRule(const CGLevelFrame* frame, int depth = 0)
{
    if (!frame || depth > CGLevelFrame::kMaxDepth)
        return false;
    for (int i = 0; i < frame->GetPredicateCount(); ++i) {
        const CGLogicPredicate* rule = frame->GetPredicate(i);
        if (!rule || !(rule->m_nPredicateFlags & EGPF_OneTime) || rule->IsEnabled())
            continue;
        for (int e = 0; e < rule->m_arrPredicateEvents.GetCount(); ++e) {
            const CGLevelEvent* event = rule->m_arrPredicateEvents.GetAt(e);
            if (event && event->GetEventID() == EGLEID_CmdEvent &&
                static_cast<const CGCmdEvent*>(event)->m_nCmdID == EGCEC_LevelComplete)
                return true;
        }
    }
    for (int i = 0; i < frame->GetFrameCount(); ++i)
        if (HasSpentCompletionRule(frame->PeekFrame(i), depth + 1))
            return true;
    return false;
}

// Keeps the window answering while a level goes.
void PumpOnCleanUp(int32_t) { PumpMessagesNoAccel(); }

void ReleaseLevel(CGLevel*& level)
{
    if (!level)
        return;
    level->CleanUp(&PumpOnCleanUp);
    level->Release();
    level = nullptr;
}

// Opens what a level starts from: its saved game in the per-user folder when
// not fresh and the profile's slot names one, else the level file from the
// data folders. Names come from "script.map" or the command line.
// A saved game the slot names that does not open sets *saveTrouble; the
// level then starts from its file.
int OpenLevelSource(CCampaignFlow& logic, const char16_t* name, bool fresh, CGFile& file,
                    SaveTrouble* saveTrouble = nullptr)
{
    if (!name || !CheckDataFileName(name))
        return kLevelSourceNone;
    if (CUserProfile* profile = logic.PeekProfile(); profile && !fresh) {
        CLevelSaveSlot* slot = profile->GetSaveSlot(name);
        if (slot && slot->m_strSaveFile.HasText()) {
            const bool entered = EnterUserProfileFolder();
            if (entered && file.OpenNoSearch(slot->m_strSaveFile.c_str(), qxplat::GENERIC_READ))
                return kLevelSourceSave;
            if (saveTrouble) {
                // Only a file that is gone is forgotten, with the interface
                // state that belonged to it. One that is there but refuses to
                // open (its rights, a folder out of reach, a link to a drive
                // not mounted) may open another time: its files and names stay.
                const bool gone = entered && qxplat::IsMissingFile(slot->m_strSaveFile.c_str());
                *saveTrouble = gone ? SaveTrouble::Gone : SaveTrouble::Refused;
                WriteLogLine(nullptr,
                             gone ? u"The saved level <%s> of <%s> is gone: the level starts afresh"
                                  : u"The saved level <%s> of <%s> cannot be opened: it is kept, the level starts afresh",
                             slot->m_strSaveFile.c_str(), name);
                if (gone) {
                    slot->DeleteFiles();
                    logic.SaveProfile();
                }
            }
        }
    }
    logic.SetDataFolder();
    return file.OpenWithFallback(name) ? kLevelSourceFile : kLevelSourceNone;
}

} // namespace

// ---------------------------------------------------------------- the step table

int CCampaignFlow::GetStepCommand()
{
    const char16_t* value = m_pProfile && m_pScript ? m_pScript->GetValue(StepKey(*m_pProfile, u"_step_cmd").c_str())
                                                    : nullptr;
    if (!value)
        return -1;
    for (size_t i = 0; i < std::size(kStepWords); ++i)
        if (Contains(value, kStepWords[i]))
            return static_cast<int>(i);
    return -1;
}

const char16_t* CCampaignFlow::GetStepData()
{
    if (!m_pProfile || !m_pScript)
        return nullptr;
    return m_pScript->GetValue(StepKey(*m_pProfile, u"_step_data").c_str());
}

int CCampaignFlow::GetStepDataInt()
{
    if (!m_pProfile || !m_pScript)
        return 0;
    return m_pScript->GetInt(StepKey(*m_pProfile, u"_step_data").c_str(), -1);
}

int CCampaignFlow::GetStepMaxBook()
{
    if (!m_pProfile || !m_pScript)
        return -1;
    const int wanted = m_pScript->GetInt(StepKey(*m_pProfile, u"_step_maxbook").c_str(), -2);
    return std::max(wanted, m_pProfile->m_book.m_nEntryCount);
}

int CCampaignFlow::RaiseBookPageLimit(int n)
{
    if (!m_pProfile)
        return -1;
    if (n >= m_pProfile->m_book.m_nEntryCount) {
        m_pProfile->m_book.m_nEntryCount = n;
        SaveProfile();
    }
    return m_pProfile->m_book.m_nEntryCount;
}

int CCampaignFlow::NextScenarioStep()
{
    if (!m_pProfile || !m_pScript)
        return -1;
    int step;
    if (m_pProfile->m_blBonusCampaign) {
        if (++m_pProfile->m_nBonusStep >= m_pScript->GetInt(u"qz_num_steps", 0))
            m_pProfile->m_nBonusStep = kBonusFirstStep;
        step = m_pProfile->m_nBonusStep;
    } else {
        if (++m_pProfile->m_nMainStep >= m_pScript->GetInt(u"jx_num_steps", 0))
            m_pProfile->m_nMainStep = 0;
        step = m_pProfile->m_nMainStep;
    }
    SaveProfile();
    return step;
}

// ---------------------------------------------------------------- the steps

void CCampaignFlow::RunDueStep()
{
    if (m_blStepDue)
        RunScenarioStep();
}

void CCampaignFlow::RunScenarioStep()
{
    if (!m_blStepDue || !m_pRenderer)
        return;
    m_blStepDue = false;
    m_pRenderer->SetMouseCursor(u"default");
    RaiseBookPageLimit(GetStepMaxBook());
    switch (GetStepCommand()) {
    case kStepLevel: {
        const char16_t* name = GetStepData();
        if (!name)
            return;
        const std::u16string level(name);
        CGFile probe;
        if (OpenLevelSource(*this, level.c_str(), false, probe) == kLevelSourceNone) {
            MessageBox(u"Fatal error! Level not found!", u"MsgBoxCap_warning", 1, kFatalBoxFlags);
            NextScenarioStep();
            m_blStepDue = true;
            return;
        }
        probe.Close();
        if (!StartLevel(false, level.c_str())) {
            MessageBox(u"Fatal error! Can't start Level!", u"MsgBoxCap_warning", 1, kFatalBoxFlags);
            ReturnToMainMenu(false);
        }
        return;
    }
    case kStepMovie: {
        EnterScenarioMovieState();
        SetDataFolder();
        FadeOutMusic();
        const char16_t* data = GetStepData();
        const std::u16string movie(data ? data : u"");
        CGUIWndMovie window(this);
        window.Run(m_pGUIManager, movie.c_str(), true);
        NextScenarioStep();
        m_blStepDue = true;
        return;
    }
    case kStepBook: {
        EnterStoryBookState();
        RaiseBookPageLimit(GetStepDataInt());
        CGUIWndStoryBook book(this);
        book.Run(m_pGUIManager, true);
        NextScenarioStep();
        m_blStepDue = true;
        return;
    }
    case kStepNext:
        NextScenarioStep();
        m_blStepDue = true;
        return;
    case kStepLoadingScreen: {
        SetDataFolder();
        CGUIWndLoading loading(this);
        loading.Run(m_pGUIManager);
        DrawUnfaded();
        loading.Close();
        NextScenarioStep();
        m_blStepDue = true;
        return;
    }
    case kStepSurveyComplete:
        if (m_pProfile) {
            m_pProfile->m_blMainCompleted = true;
            SaveProfile();
        }
        Quit();
        return;
    case kStepMainGameOver:
        if (m_pProfile) {
            m_pProfile->m_blMainCompleted = true;
            SaveProfile();
            if (!m_pProfile->m_blBonusOffered) {
                m_pProfile->m_blBonusOffered = true;
                SaveProfile();
                CGUIWndExtras extras(this);
                m_blOfferingBonus = true;
                extras.Run(m_pGUIManager, true);
                m_blOfferingBonus = false;
                if (extras.m_blPlayBonus) {
                    m_pProfile->m_blBonusCampaign = true;
                    EnterCampaignStart();
                    return;
                }
            }
        }
        ReturnToMainMenu(true);
        return;
    case kStepBonusGameOver:
        if (m_pProfile) {
            m_pProfile->m_blBonusCompleted = true;
            SaveProfile();
        }
        ReturnToMainMenu(true);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- level start

bool CCampaignFlow::StartLevel(bool openLevelFile, const char16_t* levelFile)
{
    m_fMisclickTimer = 0.0f;
    m_blTearDown = false;
    m_nMisclicks = 0;
    m_blLeaveSaveFailed = false;
    m_blKeptSaveRefused = false;
    if (!m_pRenderer || !m_pGUIManager || !levelFile)
        return false;
    const std::u16string name(levelFile);
    CGFile file;
    SaveTrouble saveTrouble = SaveTrouble::None;
    int source = OpenLevelSource(*this, name.c_str(), openLevelFile, file, &saveTrouble);
    if (source == kLevelSourceNone)
        return false;

    EnterLevelState();
    SetDataFolder();
    CGUIWndLoading loading(this);
    loading.Run(m_pGUIManager);
    DrawUnfaded();

    SetDataFolder();
    m_nMusicState = 2;
    if (m_pMusic)
        m_pMusic->Stop();
    m_pGUIManager->SetLevel(nullptr);
    ReleaseLevel(m_pLevel);

    m_blLevelLoading = true;
    CGLevel* level = nullptr;
    for (;;) {
        const double start = GetTimeSeconds();
        level = new CGLevel();
        CGRecordContext context{.pRenderer = m_pRenderer, .pSoundManager = m_pSndManager};
        context.pfnProgress = CGUIWndLoading::LevelProgress();
        context.pUserData = &loading;
        CGRecord r(file, CGRecord::Mode::Read, context);
        const bool loaded = level->Load(m_pGUIManager, r) && r.Ok();
        const bool readFailed = file.HasReadFailed();
        WriteLogLine(nullptr, u"\n Level loading time = %f\n\n", GetTimeSeconds() - start);
        file.Close();
        if (loaded)
            break;
        ReleaseLevel(level);
        if (source != kLevelSourceSave || !m_pProfile)
            break;
        CLevelSaveSlot* slot = m_pProfile->GetSaveSlot(name.c_str());
        if (readFailed) {
            // The device failed, not the save's bytes: kept as a save that
            // does not open is, for a start where it reads again.
            WriteLogLine(nullptr,
                         u"The saved level <%s> of <%s> cannot be read just now: it is kept, the level starts afresh",
                         slot ? slot->m_strSaveFile.c_str() : u"", name.c_str());
            saveTrouble = SaveTrouble::Refused;
        } else {
            // A save whose bytes do not read would keep the level from ever
            // starting again: the slot forgets it and the level starts afresh.
            WriteLogLine(nullptr,
                         u"The saved level <%s> of <%s> cannot be read: it is dropped, the level starts afresh",
                         slot ? slot->m_strSaveFile.c_str() : u"", name.c_str());
            saveTrouble = SaveTrouble::Gone;
            if (slot) {
                slot->SetSaveFile(nullptr);
                slot->SetIndexFile(nullptr);
            }
            SaveProfile();
        }
        source = OpenLevelSource(*this, name.c_str(), true, file);
        if (source == kLevelSourceNone)
            break;
    }
    if (!level) {
        m_blLevelLoading = false;
        loading.Close();
        return false;
    }

    m_pLevel = level;
    m_blKeptSaveRefused = saveTrouble == SaveTrouble::Refused;
    // A puzzle lays out its start position when the level starts from its
    // file; a resumed level keeps the position it was saved with.
    if (source == kLevelSourceFile)
        m_pLevel->ResetObjects();
    m_pLevel->m_rcScreen.SetCentered(kLevelScreenCentre, kLevelScreenHalfWidth, kLevelScreenHalfHeight, 0.0f);
    m_pGUIManager->SetLevel(m_pLevel);
    m_fLevelCompleteTimer = -1.0f;
    m_pLevel->m_strName.Assign(name.c_str());
    m_pLevel->SetUserHandler(this);
    m_wndBorder.Run(m_pLevel->PeekRootFrame(), m_pGUIManager);

    // A kept save that did not open keeps its interface state for itself.
    // A save whose interface state does not read may be one of this build
    // whose state file could not be written: it counts as this build's.
    int32_t stateVersion = kLevelSaveStateVersion;
    if (m_pProfile && saveTrouble != SaveTrouble::Refused) {
        CLevelSaveSlot* slot = m_pProfile->GetSaveSlot(name.c_str());
        if (slot && slot->m_strIndexFile.HasText()) {
            EnterUserProfileFolder();
            if (CRefPtr<CGUIWnd3> window = CRefPtr<CGUIWnd3>::Adopt(m_wndBorder.GetWnd()))
                ApplyInterfaceStateFile(window.Get(), slot->m_strIndexFile.c_str(), &stateVersion);
        }
    }
    SetDataFolder();
    if (m_pProfile) {
        const int difficulty = m_pProfile->m_nGameDifficulty;
        m_pLevel->SetAdvancedMode(difficulty != 0);
        if (difficulty >= 0 && difficulty < static_cast<int>(std::size(kHintTimings))) {
            m_pLevel->SetAutoHintDelay(kHintTimings[difficulty].delay);
            m_pLevel->SetAutoHintInterval(kHintTimings[difficulty].interval);
        }
    }
    m_nMusicState = 2;
    if (m_pMusic)
        m_pMusic->Stop();
    loading.Close();
    m_fAutosaveTimer = kAutosaveInterval;
    m_blLevelLoading = false;
    m_wndBorder.SetFillButtonsRunning(true);
    RunScreenFade(true, true);
    // The player finds the level at its start, and is told why.
    if (saveTrouble != SaveTrouble::None)
        MessageBox(saveTrouble == SaveTrouble::Gone ? u"msgSaveLost" : u"msgSaveRefused", u"MsgBoxCap_warning", 1,
                   kFatalBoxFlags);
    // A save an earlier build made after the level's end had begun (the game
    // closed during it) comes back with everything done: its end runs again.
    // A save of this build ends only when its own rules complete the level.
    if (source == kLevelSourceSave && stateVersion < kLevelSaveStateVersion && m_pLevel &&
        HasSpentCompletionRule(m_pLevel->PeekRootFrame())) {
        WriteLogLine(nullptr, u"The saved level <%s> was saved as it ended: it ends again", name.c_str());
        OnLevelComplete(kLevelCompleteDelay);
    }
    return true;
}

// ---------------------------------------------------------------- completion

bool CCampaignFlow::IsLevelEnding() const
{
    return m_pLevel && (m_fLevelCompleteTimer > 0.0f || m_fLevelCompleteTimer < kLevelEndedBelow);
}

bool CCampaignFlow::HasLevelEnded() const { return !m_pLevel && m_fLevelCompleteTimer < kLevelEndedBelow; }

bool CCampaignFlow::OnLevelComplete(float delay)
{
    if (!m_pLevel || m_fLevelCompleteTimer > 0.0f || m_fLevelCompleteTimer < kLevelEndedBelow)
        return false;
    m_dTimeStamp = GetTimeSeconds();
    WriteLogLine(nullptr, u"\n\n\t\t\t************* OnLevelComplete() ***************\n\n");
    m_fLevelCompleteTimer = delay;
    EndMisclickPenalty();
    if (m_pProfile && (!m_pLevel->m_strName.HasText() || m_pLevel->m_strName.CompareNoCase(kBonusCampaignLevel) == 0)) {
        const int difficulty = m_pProfile->m_nGameDifficulty;
        QueueAchievement(kAchievementCasual, kCompletionAchievementDelay);
        if (difficulty >= 1)
            QueueAchievement(kAchievementAdvanced, kCompletionAchievementDelay);
        if (difficulty >= 2)
            QueueAchievement(kAchievementHardcore, kCompletionAchievementDelay);
        if (!m_pProfile->m_blHintUsed)
            QueueAchievement(kAchievementNoHintGame, kCompletionAchievementDelay);
    }
    if (m_pGUIManager) {
        for (const char16_t* dialog : {u"wnd_options.wnd", u"wnd_pause.wnd"}) {
            if (auto window = CRefPtr<CGUIWnd3>::Adopt(m_pGUIManager->FindWindow(dialog)))
                window->SendMessage(nullptr, c_nGUIMsg3_CloseWnd, 0, nullptr, 0);
        }
    }
    return true;
}

// ---------------------------------------------------------------- the level state

bool CCampaignFlow::ShowsAPlace() const
{
    if (m_blStepDue)
        return false;
    // A level that has ended leaves its state to the next step's screen: black.
    return m_nGameState != c_nGameState_Level || m_pLevel || m_blOfferingBonus;
}

bool CCampaignFlow::CanSayWriteReport() const
{
    if (!ShowsAPlace())
        return false;
    // A movie or the pause window over the level holds the report as it
    // holds the achievements: the box would stand over them, the movie
    // playing on behind it.
    if (m_nGameState == c_nGameState_Level && m_pLevel)
        return !m_blLevelLoading && !m_blLevelSaving && !IsLevelEnding() && !m_wndBorder.CoversLevel();
    // The extras window that offers the bonus campaign at the main
    // campaign's end is where the player is, as the menu and its windows are.
    return m_nGameState == c_nGameState_MainMenu || m_blOfferingBonus;
}

void CCampaignFlow::UpdateLevelFrame(float dt)
{
    if (m_blPenalty) {
        m_clickEffect.Update(dt);
        if (m_clickEffect.m_blEnded)
            EndMisclickPenalty();
    }
    if (m_pShownBox) {
        // A message box waits for its answer: the level's end, the autosaves
        // and the achievements wait with it, so nothing moves on unseen.
    } else if (m_fLevelCompleteTimer > 0.0f) {
        m_fLevelCompleteTimer -= dt;
        if (m_pProfile && m_pProfile->m_arrPending.GetCount() > 0) {
            // Everything queued is due at once; it still shows one per update.
            UpdateAchievements(false, kCompletionQueueStep);
            m_fLevelCompleteTimer = std::max(m_fLevelCompleteTimer, kCompletionWaitForAchievements);
        } else if (m_fLevelCompleteTimer <= 0.0f) {
            if (IsAchievementScene()) {
                if (m_pLevel)
                    m_pLevel->m_blEnabled = false;
                m_fLevelCompleteTimer = kLevelEnded;
                UpdateAchievements(true, 0.0f);
                RunScreenFade(false, true);
                NextScenarioStep();
                CleanCurGameState();
                m_blStepDue = true;
            } else {
                m_fLevelCompleteTimer = kCompletionRetry;
            }
        }
    } else {
        if (m_nMisclicks > 0) {
            m_fMisclickTimer += dt;
            if (m_fMisclickTimer > kMisclickGap)
                m_nMisclicks = 0;
        }
        // Autosaves wait while something is on the cursor or a flight runs.
        if (m_pLevel) {
            if (m_fAutosaveTimer <= 0.0f && m_pLevel->IsLogicIdle()) {
                UserSaveCurLevel(false);
                m_fAutosaveTimer = kAutosaveInterval;
            }
            if (m_fTotalPlayTime >= kExtraSaveFrom && m_fTotalPlayTime <= kExtraSaveTo &&
                kAutosaveInterval - m_fAutosaveTimer >= kExtraSaveAfter && m_pLevel && m_pLevel->IsLogicIdle()) {
                UserSaveCurLevel(false);
                m_fAutosaveTimer = kAutosaveInterval;
            }
        }
        UpdateAchievements(false, dt);
    }
    if (m_pProfile) {
        m_pProfile->m_fSceneTime += dt;
        m_pProfile->m_fLevelTime += dt;
    }
}

void CCampaignFlow::LoadScript()
{
    if (!m_pScript)
        m_pScript = new CStrLocTable;
    SetDataFolder();
    m_pScript->Load(u"script.map", false);
}

void CCampaignFlow::OnLevelCompleteCommand()
{
    if (m_nGameState == c_nGameState_Level)
        OnLevelComplete(kLevelCompleteDelay);
}

bool CCampaignFlow::PassLevelEnd()
{
    // Only a countdown still running: once it has run out the end itself goes on.
    if (!m_pLevel || m_fLevelCompleteTimer <= 0.0f)
        return true;
    WriteLogLine(nullptr, u"The level <%s> is left during its end: it counts as ended, the next step is due",
                 m_pLevel->m_strName.c_str());
    m_fLevelCompleteTimer = kLevelEnded;
    // As the end does: every queued achievement earned, the scenario on.
    UpdateAchievements(true, 0.0f);
    NextScenarioStep();
    return !LastUserFileWriteFailed();
}
