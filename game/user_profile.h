#pragma once
// A player's profile: name, progress of both campaigns, the statistics that
// achievements are computed from, earned and pending achievements, play
// times, difficulty, story-book and guide positions and, per level, the
// files of the saved level and its interface state. Each profile is one
// scrambled file in the per-user folder, always written whole.

#include <cstdint>
#include <functional>

#include "core/book_progress.h"
#include "core/guide_position.h"
#include "core/ptr_array.h"
#include "core/string.h"
#include "core/typed_array.h"

namespace QX20 {
class CGFile;
class CGRecord;
} // namespace QX20

// The per-user folder that holds the profiles and their saved games (set at
// start-up; empty: the current folder).
void SetUserProfileFolder(const char16_t* folder);
const char16_t* GetUserProfileFolder();
// Makes the per-user folder current; false (nothing changed) when none is
// set or it cannot be entered: the player's files are then read and written
// nowhere, never in whatever folder happens to be current.
bool EnterUserProfileFolder();
// Deletes the temporaries that a replace cut short by a kill left in the
// per-user folder (the game's own names with ".tmp" after them); answers how many.
int DeleteLeftoverTemporaries();

// The names the game gives a saved level and its interface-state file: bare
// names of the per-user folder, "profile_game" or "profile_game_index", the
// time suffix ("_" and digits), "_" and the level name, the latter with
// ".gid" at the end. Names read from a profile reach deletion and opening,
// so nothing else is ever touched through them.
bool IsLevelSaveFileName(const char16_t* name);
bool IsLevelIndexFileName(const char16_t* name);
// Deletes a file of one of those names in the per-user folder; any other
// non-empty name deletes nothing and is logged.
bool DeleteLevelSaveFile(const char16_t* name, bool index);

// The profiles found in the per-user folder (profile_list.h reads them):
// rebuilt from the folder by every lookup, emptied when a profile frees its lists.
struct CUserProfileEntry {
    QX20::CGString m_strName;  // the player's name
    QX20::CGString m_strFile;  // the profile's file in the per-user folder
    // When the file was last written (the player last played), in the
    // platform's file-time units; 0 when unknown.
    uint64_t m_nLastWrite = 0;
};
extern QX20::CGOwnedArray<CUserProfileEntry> g_arrUserProfiles;
void FreeUserProfileList();

// A queued achievement: its mask and the seconds before it shows.
struct CProfilePendingAchievement {
    int32_t m_nMask = 0;
    float m_fDelay = 3.0f;
};

class CUserProfile;

class CLevelSaveSlot {
public:
    // Deletes the file the slot names, then keeps the new name. A slot of a
    // profile leaves a file that another profile file of the per-user folder
    // still names (a profile copied by hand shares its saves), or while
    // another one is there but cannot be opened or read just now: only the
    // name goes.
    void SetSaveFile(const char16_t* name);
    void SetIndexFile(const char16_t* name);
    // Deletes both files, as above, and clears the names.
    void DeleteFiles();
    // Names the files of a new save, leaving the old ones on disk: they go
    // only once a profile that names the new ones is safely in place.
    void TakeFiles(const char16_t* save, const char16_t* index);

    // Level, save file and interface file as three string records; a file
    // name that is not one of the game's own is dropped as it is read.
    bool Serialize(QX20::CGRecord& r);

    QX20::CGString m_strLevel;      // the level file name: the slot's key
    QX20::CGString m_strSaveFile;   // empty when none
    QX20::CGString m_strIndexFile;  // empty when none
    // The profile whose slot list holds the slot (set as it is added; not
    // counted: the profile owns its slots). Null for a slot of no profile,
    // whose files go whatever names them.
    const CUserProfile* m_pOwner = nullptr;
};

class CUserProfile {
public:
    static constexpr int32_t kVersion = 6;
    // A profile holds a name, a few counters and some hundreds of slots at
    // most; a file beyond this is not one and is refused unread.
    static constexpr int64_t kMaxFileBytes = 1 << 20;

    CUserProfile();
    ~CUserProfile();
    CUserProfile(const CUserProfile&) = delete;
    CUserProfile& operator=(const CUserProfile&) = delete;

    // Empties the profile list (rebuilt by the next scan), the slot lists and the pending queue.
    void FreeLists();

    // The whole profile in one write: the CRC-32 of what follows, then the
    // record at the current version.
    bool Write(QX20::CGFile& file);
    // A scrambled file whose check value matches, of a version this reader
    // knows and whose counts fit what is left; false otherwise.
    bool Read(QX20::CGFile& file);
    // Without a name, m_strProfileFile in the per-user folder; with one, that
    // name in the current folder. The old file stays until the new one is whole.
    bool Save(const char16_t* name = nullptr);
    // With a name, it becomes m_strProfileFile. A refused file is logged.
    bool Load(const char16_t* name = nullptr);

    // The current campaign's slot of the level, appended when missing.
    CLevelSaveSlot* GetSaveSlot(const char16_t* level);
    // Every deletion of a level file below leaves a file that another
    // profile file of the per-user folder (one that reads whole, other than
    // m_strProfileFile) still names, in a slot or as pending, and every file
    // while another profile file is there but cannot be opened or read just
    // now (one whose bytes are damaged names nothing); this profile drops the
    // name all the same.

    // Back to the start of one campaign, achievements kept; the slots' files
    // are deleted. Saving is the caller's.
    void ResetMainCampaign();
    void ResetBonusCampaign();
    // Deletes the files of a level save that did not finish, or that a
    // finished one replaced, and clears their names. A file that cannot be
    // deleted and is still there keeps its name (logged), for the next save.
    void DeletePendingFiles();
    // Deletes the files of every slot of both campaigns and the pending ones:
    // the profile is going. The slots stay, without names.
    void DeleteLevelFiles();
    // Hands `visit` every level file the profile names: the save and
    // interface-state files of each slot of both campaigns, then the pending
    // ones; empty names are passed over.
    void ForEachLevelFile(const std::function<void(const QX20::CGString& name)>& visit) const;

    // The record after the check value, version gates inline.
    bool Serialize(QX20::CGRecord& r);

    int GetMainSlotCount() const { return static_cast<int>(m_arrMainSlots.GetCount()); }
    int GetBonusSlotCount() const { return static_cast<int>(m_arrBonusSlots.GetCount()); }
    CLevelSaveSlot* GetMainSlot(int i) const { return i < 0 ? nullptr : m_arrMainSlots.PtrAt(static_cast<uint32_t>(i)); }
    CLevelSaveSlot* GetBonusSlot(int i) const { return i < 0 ? nullptr : m_arrBonusSlots.PtrAt(static_cast<uint32_t>(i)); }
    bool AddPending(int32_t mask, float delay);

    QX20::CGString m_strPlayerName;
    QX20::CGString m_strProfileFile;  // not stored in the file
    int32_t m_nMainStep = 0;
    int32_t m_nBonusStep = 100;
    bool m_blBonusCampaign = false;
    float m_fPlayTime = 0.0f;
    float m_fMovieTime = 0.0f;
    float m_fLevelTime = 0.0f;
    bool m_blGameSkipped = false;
    bool m_blSceneHintUsed = false;
    int32_t m_nSceneMisclicks = 0;
    int32_t m_nMainHintFree = 0;
    int32_t m_nMainSkipFree = 0;
    int32_t m_nBonusHintFree = 0;
    int32_t m_nBonusSkipFree = 0;
    int32_t m_nMainGamesDone = 0;
    int32_t m_nBonusGamesDone = 0;
    int32_t m_nMainScenesDone = 0;
    int32_t m_nBonusScenesDone = 0;
    int32_t m_nAnimals = 0;
    int32_t m_nNotes = 0;
    bool m_blMainDialogSkipped = false;
    bool m_blBonusDialogSkipped = false;
    bool m_blMainDialogPassed = false;
    bool m_blBonusDialogPassed = false;
    bool m_blHintUsed = false;
    bool m_blAmuletHint = false;
    int32_t m_nArtPage = 1;        // not stored in the file
    int32_t m_nWallpaperPage = 1;  // not stored in the file
    bool m_blBonusOffered = false;
    uint32_t m_nAchievements = 0;
    float m_fSceneTime = 0.0f;
    QX20::CGValueArray8<CProfilePendingAchievement> m_arrPending;
    QX20::CGOwnedArray<CLevelSaveSlot> m_arrMainSlots;
    QX20::CGOwnedArray<CLevelSaveSlot> m_arrBonusSlots;
    QX20::CGString m_strPendingSave;
    QX20::CGString m_strPendingIndex;
    bool m_blMainCompleted = false;
    bool m_blBonusCompleted = false;
    int32_t m_nGameDifficulty = 0;  // 0 casual, 1 advanced, 2 hard
    bool m_blChooseDifficulty = true;
    bool m_blSceneActive = false;
    QX20::CGBookProgress m_book;
    QX20::CGSGPosition m_guidePosition;

private:
    void RestartBook();
};
