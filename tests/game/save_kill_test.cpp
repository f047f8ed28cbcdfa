// A level save cut short at every call that changes the disk, as a kill
// would cut it, and the failures a player's machine has (a full disk, a
// write-protected folder, a save gone missing): a fresh start always finds
// the old save or the new one, whole, and the player is told what failed.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/app_main.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "platform/file_api.h"
#include "scenario_fixture.h"

namespace {

using namespace QX20;
using namespace scenariotest;
namespace fs = std::filesystem;

// What the hook saw of one save, and where it stops the file layer.
struct SaveKillTrace {
    int stopAt = 0;  // the change that does not happen (1 the first); 0: none
    int seen = 0;
    std::vector<std::pair<qxplat::FileChange, std::string>> changes;
};

bool SaveKillHook(qxplat::FileChange change, const std::u16string& path, void* context)
{
    auto* trace = static_cast<SaveKillTrace*>(context);
    ++trace->seen;
    trace->changes.emplace_back(change, qxplat::Utf16ToUtf8(path));
    return trace->stopAt <= 0 || trace->seen < trace->stopAt;
}

const char* SaveKillChangeName(qxplat::FileChange change)
{
    switch (change) {
    case qxplat::FileChange::Create: return "create";
    case qxplat::FileChange::Write: return "write";
    case qxplat::FileChange::Flush: return "flush";
    case qxplat::FileChange::Truncate: return "truncate";
    case qxplat::FileChange::Delete: return "delete";
    case qxplat::FileChange::MakeFolder: return "make folder";
    case qxplat::FileChange::Rename: return "rename";
    case qxplat::FileChange::FlushFolder: return "flush folder";
    }
    return "?";
}

class SaveKill : public ScenarioApp {
protected:
    void SetUp() override
    {
        ScenarioApp::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartHunt());
    }
    void TearDown() override
    {
        qxplat::ClearFileFaults();
        ScenarioApp::TearDown();
    }

    // The per-user folder's files by name (the log aside: it is no save).
    std::map<std::string, std::string> Folder() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            if (entry.is_regular_file() && entry.path().filename() != "log.txt")
                files[entry.path().filename().string()] = qxtest::ReadFileBytes(entry.path().string());
        return files;
    }
    void RestoreFolder(const std::map<std::string, std::string>& files)
    {
        for (const auto& [name, bytes] : Folder())
            if (!files.count(name))
                fs::remove(m_dir / name);
        for (const auto& [name, bytes] : files)
            ASSERT_NO_FATAL_FAILURE(PutFile(m_dir / name, bytes));
    }
    // The profile as the next start reads it, after the start's clean-up.
    std::unique_ptr<CUserProfile> FreshStart() const
    {
        DeleteLeftoverTemporaries();
        auto profile = std::make_unique<CUserProfile>();
        if (!profile->Load(u"Profile_1.udt"))
            return nullptr;
        return profile;
    }
    // One save, the file layer stopped at change stopAt (0: never).
    bool SaveStoppedAt(int stopAt, SaveKillTrace* trace, bool window = false)
    {
        trace->stopAt = stopAt;
        qxplat::FileFaults faults;
        faults.pfnBeforeChange = &SaveKillHook;
        faults.pChangeContext = trace;
        qxplat::SetFileFaults(faults);
        const bool saved = m_logic.UserSaveCurLevel(window);
        qxplat::ClearFileFaults();
        return saved;
    }
    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }
};

TEST_F(SaveKill, EveryKillPointLeavesTheOldSaveOrTheNewOneWholeAndTheNextSaveCleansUp)
{
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    const CGString oldSave = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    const CGString oldIndex = Profile().GetSaveSlot(kHuntLevel)->m_strIndexFile;
    ASSERT_TRUE(oldIndex.HasText());
    const std::string oldBytes = UserFile(oldSave);
    const std::string oldIndexBytes = UserFile(oldIndex);
    const std::map<std::string, std::string> before = Folder();

    // The same save run whole: how many changes it makes.
    SaveKillTrace whole;
    ASSERT_TRUE(SaveStoppedAt(0, &whole));
    ASSERT_GT(whole.seen, 0);
    std::printf("[ sweep    ] one save makes %d changes to the disk; each is a kill point\n", whole.seen);

    int keptOld = 0, tookNew = 0;
    for (int n = 1; n <= whole.seen; ++n) {
        ASSERT_NO_FATAL_FAILURE(RestoreFolder(before));
        std::unique_ptr<CUserProfile> start = FreshStart();
        ASSERT_TRUE(start) << "the profile before kill " << n;
        m_logic.AdoptProfile(start.release());

        SaveKillTrace trace;
        SaveStoppedAt(n, &trace);
        ASSERT_EQ(trace.seen, n) << "the save goes no further once stopped";
        const std::string where = "killed before change " + std::to_string(n) + " (" +
                                  SaveKillChangeName(trace.changes.back().first) + " " + trace.changes.back().second +
                                  ")";

        std::unique_ptr<CUserProfile> fresh = FreshStart();
        ASSERT_TRUE(fresh) << where << ": the profile is damaged";
        const CLevelSaveSlot* slot = fresh->GetSaveSlot(kHuntLevel);
        if (slot->m_strSaveFile.Equals(oldSave.c_str())) {
            ++keptOld;
            EXPECT_TRUE(UserFile(slot->m_strSaveFile) == oldBytes) << where << ": the old save is changed";
            EXPECT_TRUE(slot->m_strIndexFile.Equals(oldIndex.c_str())) << where;
            EXPECT_TRUE(UserFile(slot->m_strIndexFile) == oldIndexBytes) << where;
        } else {
            ++tookNew;
            EXPECT_TRUE(UserFileExists(slot->m_strSaveFile)) << where << ": neither the old save nor the new one";
            EXPECT_TRUE(UserFileExists(slot->m_strIndexFile)) << where << ": the new save without its interface";
        }
        for (const auto& [name, bytes] : Folder())
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << where << ": " << name << " is left after the start";

        // The level resumes from what the start found, without a word of a lost save.
        m_logic.AdoptProfile(fresh.release());
        const int boxes = m_nBoxesAnswered;
        ASSERT_NO_FATAL_FAILURE(StartHunt(false)) << where;
        EXPECT_EQ(m_nBoxesAnswered, boxes) << where << ": the save found does not resume";

        // The next save of the started game leaves only what its profile names.
        ASSERT_TRUE(m_logic.UserSaveCurLevel(false)) << where;
        const CLevelSaveSlot* now = Profile().GetSaveSlot(kHuntLevel);
        for (const auto& [name, bytes] : Folder()) {
            const std::u16string wide = qxplat::Utf8ToUtf16(name);
            const bool saveFile = name.rfind("profile_game", 0) == 0 || name.find(".tmp") != std::string::npos;
            EXPECT_TRUE(!saveFile || now->m_strSaveFile.Equals(wide.c_str()) || now->m_strIndexFile.Equals(wide.c_str()))
                << where << ": " << name << " is left behind by the next save";
        }
    }
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(tookNew, 0) << "the last kill point falls after the new profile is in place";
}

// Through a power cut only what was synced survives: every file the new
// profile names, and the rename of each, is synced before the profile is
// replaced, and the old files go only after the new profile's rename is.
TEST_F(SaveKill, ASaveSyncsEachFileAndItsRenameBeforeAnythingDependsOnIt)
{
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    SaveKillTrace trace;
    ASSERT_TRUE(SaveStoppedAt(0, &trace));
    const CLevelSaveSlot* slot = Profile().GetSaveSlot(kHuntLevel);
    const std::string folder = fs::canonical(m_dir.Path()).string();
    const std::string profile = folder + "/Profile_1.udt";
    const std::string save = folder + "/" + ScenarioNarrow(slot->m_strSaveFile.c_str());
    const std::string index = folder + "/" + ScenarioNarrow(slot->m_strIndexFile.c_str());

    using qxplat::FileChange;
    const auto& c = trace.changes;
    std::map<std::string, size_t> renamedAt;
    size_t lastProfileRename = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i].first != FileChange::Rename)
            continue;
        const std::string& target = c[i].second;
        renamedAt[target] = i;
        if (target == profile)
            lastProfileRename = i;
        // The temporary's bytes were flushed after its last write.
        size_t flushed = 0, written = 0;
        for (size_t j = 0; j < i; ++j) {
            if (c[j].second != target + ".tmp")
                continue;
            if (c[j].first == FileChange::Flush)
                flushed = j + 1;
            if (c[j].first == FileChange::Write)
                written = j + 1;
        }
        EXPECT_GT(flushed, written) << target << " renamed into place unsynced";
        ASSERT_LT(i + 1, c.size());
        EXPECT_EQ(c[i + 1].first, FileChange::FlushFolder) << "the rename of " << target << " is not synced";
        EXPECT_EQ(c[i + 1].second, folder);
    }
    ASSERT_TRUE(renamedAt.count(save) && renamedAt.count(index)) << "the save's files come by rename";
    EXPECT_LT(renamedAt[save], lastProfileRename);
    EXPECT_LT(renamedAt[index], lastProfileRename);
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].first == FileChange::Delete)
            EXPECT_GT(i, lastProfileRename + 1) << c[i].second << " deleted before the new profile is synced";
}

// ---------------------------------------------------------------- failures

struct SaveFailureCase {
    const char* name;
    qxplat::FileFaults faults;
};

qxplat::FileFaults SaveFaults(int64_t budget, bool readOnly, bool failRename)
{
    qxplat::FileFaults faults;
    faults.writeBudget = budget;
    faults.readOnly = readOnly;
    faults.failRename = failRename;
    return faults;
}

class SaveFailures : public SaveKill, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailures, AFailedSaveIsSaidOnScreenAndKeepsTheOldSave)
{
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    const CGString oldSave = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    const std::string oldBytes = UserFile(oldSave);
    const int boxes = m_nBoxesAnswered;

    qxplat::SetFileFaults(GetParam().faults);
    EXPECT_FALSE(m_logic.UserSaveCurLevel(true));
    qxplat::ClearFileFaults();
    EXPECT_EQ(m_nBoxesAnswered, boxes + 1) << "the player is told";
    EXPECT_FALSE(m_logic.m_blLevelSaving);
    EXPECT_EQ(Manager()->GetModeMask() & (kGUIMode_GUIInput | kGUIMode_LevelInput | kGUIMode_LevelUpdate),
              kGUIMode_GUIInput | kGUIMode_LevelInput | kGUIMode_LevelUpdate);

    EXPECT_TRUE(Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile.Equals(oldSave.c_str()));
    std::unique_ptr<CUserProfile> fresh = FreshStart();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->GetSaveSlot(kHuntLevel)->m_strSaveFile.Equals(oldSave.c_str()));
    EXPECT_EQ(UserFile(oldSave), oldBytes);

    // Once the disk takes writes again, the save works and the old one goes.
    ASSERT_TRUE(m_logic.UserSaveCurLevel(true));
    EXPECT_EQ(m_nBoxesAnswered, boxes + 1);
    EXPECT_FALSE(UserFileExists(oldSave));
}

INSTANTIATE_TEST_SUITE_P(
    SaveKill, SaveFailures,
    ::testing::Values(SaveFailureCase{"ReadOnlyFolder", SaveFaults(-1, true, false)},
                      SaveFailureCase{"FullDisk", SaveFaults(0, false, false)},
                      SaveFailureCase{"DiskFullInTheLevelData", SaveFaults(3000, false, false)},
                      SaveFailureCase{"RenameRefused", SaveFaults(-1, false, true)}),
    [](const ::testing::TestParamInfo<SaveFailureCase>& info) { return std::string(info.param.name); });

// A save the profile names that is gone, that no longer reads, or that is
// there but refuses to open (its rights, which do not stop a test run as
// root: the file layer's open hook refuses it instead), whose reads fail on
// the device, or that is a link into a drive not mounted: the level starts
// afresh, and the player is told why. Only a save that is gone or damaged is
// forgotten; the others are kept for when they open again.
enum class SaveBreak { Missing, Damaged, Refused, ReadFails, DanglingLink };

struct SaveLostCase {
    const char* name;
    SaveBreak how;
    bool kept;
};

class SaveLost : public SaveKill, public ::testing::WithParamInterface<SaveLostCase> {
protected:
    static bool RefuseTheSave(const std::u16string& path, void* context)
    {
        const std::u16string& save = *static_cast<const std::u16string*>(context);
        return path.size() < save.size() || path.compare(path.size() - save.size(), save.size(), save) != 0;
    }
    std::u16string m_strRefused;
};

TEST_P(SaveLost, TheLevelStartsAfreshAndSaysSo)
{
    const SaveLostCase& c = GetParam();
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    const CGString save = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    const CGString index = Profile().GetSaveSlot(kHuntLevel)->m_strIndexFile;
    ASSERT_TRUE(index.HasText());
    const std::string saveBytes = UserFile(save);
    const std::string indexBytes = UserFile(index);
    // A whole save resumes without a word.
    ASSERT_NO_FATAL_FAILURE(StartHunt(false));
    EXPECT_EQ(m_nBoxesAnswered, 0);

    switch (c.how) {
    case SaveBreak::Missing: fs::remove(m_dir / ScenarioNarrow(save.c_str())); break;
    case SaveBreak::Damaged: ASSERT_NO_FATAL_FAILURE(PutFile(m_dir / ScenarioNarrow(save.c_str()), "not a saved level")); break;
    case SaveBreak::Refused:
    case SaveBreak::ReadFails: {
        m_strRefused = u"/";
        m_strRefused += save.c_str();
        qxplat::FileFaults faults;
        if (c.how == SaveBreak::Refused) {
            faults.pfnMayOpen = &SaveLost::RefuseTheSave;
            faults.pOpenContext = &m_strRefused;
        } else {
            faults.pfnMayRead = &SaveLost::RefuseTheSave;
            faults.pReadContext = &m_strRefused;
        }
        qxplat::SetFileFaults(faults);
        break;
    }
    case SaveBreak::DanglingLink:
        // The save moves to a drive that is then taken away, a link left in its place.
        fs::rename(m_dir / ScenarioNarrow(save.c_str()), m_dir / "away.sav");
        fs::create_symlink(m_dir / ("drive/" + ScenarioNarrow(save.c_str())), m_dir / ScenarioNarrow(save.c_str()));
        break;
    }
    ASSERT_NO_FATAL_FAILURE(StartHunt(false));
    EXPECT_EQ(m_nBoxesAnswered, 1);
    EXPECT_TRUE(LogHas("the level starts afresh"));
    EXPECT_EQ(LogHas("it is kept"), c.kept);
    std::unique_ptr<CUserProfile> fresh = FreshStart();
    ASSERT_TRUE(fresh);
    const CLevelSaveSlot* slot = fresh->GetSaveSlot(kHuntLevel);
    if (!c.kept) {
        EXPECT_FALSE(slot->m_strSaveFile.HasText()) << "the lost save is forgotten";
        EXPECT_FALSE(UserFileExists(index)) << "with its interface state";
        // Forgotten, it is not reported again.
        ASSERT_NO_FATAL_FAILURE(StartHunt(false));
        EXPECT_EQ(m_nBoxesAnswered, 1);
        return;
    }
    EXPECT_TRUE(slot->m_strSaveFile.Equals(save.c_str())) << "the save that did not open is still named";
    EXPECT_TRUE(slot->m_strIndexFile.Equals(index.c_str()));
    EXPECT_TRUE(UserFile(index) == indexBytes) << "its interface state is changed";
    // While it stays shut, every start says so; once it opens, the level resumes from it.
    ASSERT_NO_FATAL_FAILURE(StartHunt(false));
    EXPECT_EQ(m_nBoxesAnswered, 2);
    qxplat::ClearFileFaults();
    if (c.how == SaveBreak::DanglingLink) {
        EXPECT_TRUE(fs::is_symlink(m_dir / ScenarioNarrow(save.c_str()))) << "the link is unlinked";
        fs::create_directories(m_dir / "drive");
        fs::rename(m_dir / "away.sav", m_dir / ("drive/" + ScenarioNarrow(save.c_str())));
    }
    EXPECT_TRUE(UserFile(save) == saveBytes) << "the save is changed";
    ASSERT_NO_FATAL_FAILURE(StartHunt(false));
    EXPECT_EQ(m_nBoxesAnswered, 2) << "the kept save resumes";
}

INSTANTIATE_TEST_SUITE_P(SaveKill, SaveLost,
                         ::testing::Values(SaveLostCase{"Missing", SaveBreak::Missing, false},
                                           SaveLostCase{"Damaged", SaveBreak::Damaged, false},
                                           SaveLostCase{"Refused", SaveBreak::Refused, true},
                                           SaveLostCase{"ReadFails", SaveBreak::ReadFails, true},
                                           SaveLostCase{"DanglingLink", SaveBreak::DanglingLink, true}),
                         [](const ::testing::TestParamInfo<SaveLostCase>& info) { return std::string(info.param.name); });

// A save that is gone is forgotten by a write of the profile: where that write
// fails too, the player hears of both, and the profile in memory forgets it.
TEST_F(SaveKill, ALostSaveForgottenOnAWriteProtectedFolderIsSaidWithTheFailedWrite)
{
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    const CGString save = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    fs::remove(m_dir / ScenarioNarrow(save.c_str()));
    qxplat::FileFaults faults;
    faults.readOnly = true;
    qxplat::SetFileFaults(faults);
    ASSERT_NO_FATAL_FAILURE(StartHunt(false));
    Frame();
    EXPECT_EQ(m_nBoxesAnswered, 2) << "the lost save, then the profile that could not be written";
    EXPECT_FALSE(Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile.HasText());
}

// ---------------------------------------------------------------- files that will not go

// A change refused by the system (a folder's rights, say) fails that call
// alone: the tests name what is refused by the end of its path.
struct SaveRefusal {
    qxplat::FileChange change;
    std::vector<std::u16string> endings;
};

bool SaveKillRefuseChange(qxplat::FileChange change, const std::u16string& path, void* context)
{
    const auto* refusal = static_cast<const SaveRefusal*>(context);
    if (change != refusal->change)
        return true;
    for (const std::u16string& end : refusal->endings)
        if (path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0)
            return false;
    return true;
}

class SaveRefused : public SaveKill {
protected:
    void Refuse(qxplat::FileChange change, std::vector<std::u16string> endings)
    {
        m_refusal = {change, std::move(endings)};
        qxplat::FileFaults faults;
        faults.pfnMayChange = &SaveKillRefuseChange;
        faults.pMayChangeContext = &m_refusal;
        qxplat::SetFileFaults(faults);
    }
    static std::u16string InFolder(const CGString& name) { return u"/" + std::u16string(name.c_str()); }
    std::string Logged(const char* head, const CGString& name, const char* tail) const
    {
        return std::string(head) + ScenarioNarrow(name.c_str()) + tail;
    }
    SaveRefusal m_refusal;
};

// The save pair that a new save replaced and that cannot be deleted stays
// named in the profile, so the next save deletes it; where that fails too,
// the next save still goes on and logs the file it leaves behind.
struct UndeletedCase {
    const char* name;
    bool refusedAgain;
};

class SaveUndeleted : public SaveRefused, public ::testing::WithParamInterface<UndeletedCase> {};

TEST_P(SaveUndeleted, AReplacedSaveThatCannotBeDeletedStaysNamedForTheNextSave)
{
    const UndeletedCase& c = GetParam();
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    const CGString save1 = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    const CGString index1 = Profile().GetSaveSlot(kHuntLevel)->m_strIndexFile;
    ASSERT_TRUE(index1.HasText());
    Refuse(qxplat::FileChange::Delete, {InFolder(save1), InFolder(index1)});

    ASSERT_TRUE(m_logic.UserSaveCurLevel(false)) << "the save itself works";
    EXPECT_EQ(m_nBoxesAnswered, 0);
    const CGString save2 = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    EXPECT_FALSE(save2.Equals(save1.c_str()));
    EXPECT_TRUE(UserFileExists(save1) && UserFileExists(index1));
    EXPECT_TRUE(Profile().m_strPendingSave.Equals(save1.c_str())) << "the file left is named";
    EXPECT_TRUE(Profile().m_strPendingIndex.Equals(index1.c_str()));
    EXPECT_TRUE(LogHas(Logged("The file <", save1, "> of an earlier level save could not be deleted")));
    EXPECT_TRUE(LogHas(Logged("The file <", index1, "> of an earlier level save could not be deleted")));
    {
        std::unique_ptr<CUserProfile> fresh = FreshStart();
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(fresh->m_strPendingSave.Equals(save1.c_str())) << "named on disk too";
        EXPECT_TRUE(fresh->m_strPendingIndex.Equals(index1.c_str()));
    }

    if (!c.refusedAgain)
        qxplat::ClearFileFaults();
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    EXPECT_EQ(m_nBoxesAnswered, 0);
    EXPECT_EQ(UserFileExists(save1), c.refusedAgain);
    EXPECT_EQ(UserFileExists(index1), c.refusedAgain);
    EXPECT_EQ(LogHas(Logged("The file <", save1, "> of an earlier level save is left on disk")), c.refusedAgain);
    EXPECT_FALSE(UserFileExists(save2)) << "the save this one replaced goes";
    EXPECT_FALSE(Profile().m_strPendingSave.HasText());
    EXPECT_FALSE(Profile().m_strPendingIndex.HasText());
    const CLevelSaveSlot* now = Profile().GetSaveSlot(kHuntLevel);
    for (const auto& [name, bytes] : Folder()) {
        const std::u16string wide = qxplat::Utf8ToUtf16(name);
        const bool named = now->m_strSaveFile.Equals(wide.c_str()) || now->m_strIndexFile.Equals(wide.c_str());
        const bool left = c.refusedAgain && (save1.Equals(wide.c_str()) || index1.Equals(wide.c_str()));
        EXPECT_TRUE(name.rfind("profile_game", 0) != 0 || named || left) << name << " is left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(SaveKill, SaveUndeleted,
                         ::testing::Values(UndeletedCase{"DeletedByTheNextSave", false},
                                           UndeletedCase{"RefusedAgainIsLoggedAsLeft", true}),
                         [](const ::testing::TestParamInfo<UndeletedCase>& info) { return std::string(info.param.name); });

// An interface state that cannot be written is logged; the level is saved
// without it and resumes with the interface its layout gives.
TEST_F(SaveRefused, AnInterfaceStateThatCannotBeWrittenIsLogged)
{
    Refuse(qxplat::FileChange::Create, {u".gid.tmp"});
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    qxplat::ClearFileFaults();
    const CLevelSaveSlot* slot = Profile().GetSaveSlot(kHuntLevel);
    EXPECT_TRUE(UserFileExists(slot->m_strSaveFile));
    EXPECT_FALSE(slot->m_strIndexFile.HasText());
    const std::string log = LogText();
    const size_t line = log.find("The interface state <profile_game_index");
    ASSERT_NE(line, std::string::npos) << "the failed write is not logged";
    EXPECT_NE(log.find("> of the level <sample_hunt.dat> could not be written", line), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(StartHunt(false));
    EXPECT_EQ(m_nBoxesAnswered, 0);
}

// ---------------------------------------------------------------- leaving a level

// Leaving a level saves it first. A save that fails keeps the player in the
// level, told so, and the next Leave question says that the next try leaves
// whatever becomes of its save; where nothing can be saved, the question says
// that instead and the level is left at once.
struct LeaveCase {
    const char* name;
    bool noUserFolder;
    bool firstSaveFails;
    bool secondSaveFails;
    int boxes;             // the message boxes of both leaves
    bool newSave;          // the slot names a new save at the end
};

class SaveLeave : public SaveKill, public ::testing::WithParamInterface<LeaveCase> {
protected:
    void TearDown() override
    {
        m_logic.m_blNoUserFolder = false;
        SaveKill::TearDown();
    }
    // One leave, the disk full or not.
    void Leave(bool diskFull)
    {
        if (diskFull)
            qxplat::SetFileFaults(SaveFaults(0, false, false));
        m_logic.LeaveLevelToMenu();
        qxplat::ClearFileFaults();
    }
    bool InLevel() const { return m_logic.m_nGameState == c_nGameState_Level && Level(); }
    std::string Question() const { return ScenarioNarrow(m_logic.LeaveLevelQuestion()); }
};

TEST_P(SaveLeave, AFailedSaveKeepsThePlayerInTheLevelOnce)
{
    const LeaveCase& c = GetParam();
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    const CGString oldSave = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    m_logic.m_blNoUserFolder = c.noUserFolder;
    ASSERT_TRUE(InLevel());

    if (c.noUserFolder) {
        EXPECT_EQ(Question(), "msgQuitLevelUnsaved");
        Leave(false);
        EXPECT_FALSE(InLevel()) << "nothing to save: the level is left at once";
    } else {
        EXPECT_EQ(Question(), "msgQuitLevel");
        Leave(c.firstSaveFails);
        EXPECT_EQ(InLevel(), c.firstSaveFails) << "the first leave";
        if (c.firstSaveFails) {
            EXPECT_EQ(Question(), "msgQuitLevelRetry");
            Leave(c.secondSaveFails);
            EXPECT_FALSE(InLevel()) << "the second leave goes, saved or not";
        }
    }
    EXPECT_EQ(m_nBoxesAnswered, c.boxes);
    const CGString& now = Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile;
    EXPECT_EQ(!now.Equals(oldSave.c_str()), c.newSave);
    EXPECT_TRUE(UserFileExists(now));
    std::unique_ptr<CUserProfile> fresh = FreshStart();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->GetSaveSlot(kHuntLevel)->m_strSaveFile.Equals(now.c_str()));
}

INSTANTIATE_TEST_SUITE_P(
    SaveKill, SaveLeave,
    ::testing::Values(LeaveCase{"Saved", false, false, false, 0, true},
                      LeaveCase{"RoomMadeThenLeft", false, true, false, 1, true},
                      LeaveCase{"FailsTwiceLeavesAnyway", false, true, true, 2, false},
                      LeaveCase{"NothingCanBeSaved", true, false, false, 0, false}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// A save that works again after a failed leave makes the next Leave question
// the plain one again: a failing save then keeps the player once more.
TEST_F(SaveKill, ASaveThatWorksAgainAfterAFailedLeaveAsksThePlainQuestion)
{
    qxplat::SetFileFaults(SaveFaults(0, false, false));
    m_logic.LeaveLevelToMenu();
    qxplat::ClearFileFaults();
    ASSERT_EQ(m_logic.m_nGameState, c_nGameState_Level);
    ASSERT_EQ(ScenarioNarrow(m_logic.LeaveLevelQuestion()), "msgQuitLevelRetry");
    ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
    EXPECT_EQ(ScenarioNarrow(m_logic.LeaveLevelQuestion()), "msgQuitLevel");
    qxplat::SetFileFaults(SaveFaults(0, false, false));
    m_logic.LeaveLevelToMenu();
    qxplat::ClearFileFaults();
    EXPECT_EQ(m_logic.m_nGameState, c_nGameState_Level);
}

// The Leave question says what leaving does: that the last try to save
// failed (so this one may keep the player here), and that the save replaces
// a saved game of the level that could not be opened.
enum class LeaveState { Plain, LastWriteFailed, WriteWorkedAgain, KeptSave, KeptSaveSavedOver, KeptSaveLastFailed };

struct LeaveQuestionCase {
    const char* name;
    LeaveState state;
    const char* question;
    const char* note;  // "(null)": none
};

void PrintTo(const LeaveQuestionCase& c, std::ostream* out) { *out << c.name; }

class SaveLeaveQuestion : public SaveKill, public ::testing::WithParamInterface<LeaveQuestionCase> {
protected:
    static bool RefuseSaves(const std::u16string& path, void*)
    {
        return path.find(u"/profile_game_") == std::u16string::npos || path.ends_with(u".gid");
    }
    void FailAProfileWrite()
    {
        qxplat::SetFileFaults(SaveFaults(0, false, false));
        EXPECT_FALSE(m_logic.SaveProfile());
        qxplat::ClearFileFaults();
    }
    // The level restarted beside its saved game, which refuses to open.
    void KeepARefusedSave()
    {
        ASSERT_TRUE(m_logic.UserSaveCurLevel(false));
        qxplat::FileFaults faults;
        faults.pfnMayOpen = &SaveLeaveQuestion::RefuseSaves;
        qxplat::SetFileFaults(faults);
        ASSERT_NO_FATAL_FAILURE(StartHunt(false));
        qxplat::ClearFileFaults();
    }
};

TEST_P(SaveLeaveQuestion, TheQuestionSaysWhatLeavingDoes)
{
    const LeaveQuestionCase& c = GetParam();
    switch (c.state) {
    case LeaveState::Plain: break;
    case LeaveState::LastWriteFailed: FailAProfileWrite(); break;
    case LeaveState::WriteWorkedAgain:
        FailAProfileWrite();
        EXPECT_TRUE(m_logic.SaveProfile());
        break;
    case LeaveState::KeptSave: ASSERT_NO_FATAL_FAILURE(KeepARefusedSave()); break;
    case LeaveState::KeptSaveSavedOver:
        ASSERT_NO_FATAL_FAILURE(KeepARefusedSave());
        EXPECT_TRUE(m_logic.UserSaveCurLevel(false));
        break;
    case LeaveState::KeptSaveLastFailed:
        ASSERT_NO_FATAL_FAILURE(KeepARefusedSave());
        FailAProfileWrite();
        break;
    }
    EXPECT_EQ(ScenarioNarrow(m_logic.LeaveLevelQuestion()), c.question);
    EXPECT_EQ(ScenarioNarrow(m_logic.LeaveLevelNote()), c.note);
}

INSTANTIATE_TEST_SUITE_P(
    SaveKill, SaveLeaveQuestion,
    ::testing::Values(
        LeaveQuestionCase{"Plain", LeaveState::Plain, "msgQuitLevel", "(null)"},
        LeaveQuestionCase{"LastWriteFailed", LeaveState::LastWriteFailed, "msgQuitLevelLastFailed", "(null)"},
        LeaveQuestionCase{"WriteWorkedAgain", LeaveState::WriteWorkedAgain, "msgQuitLevel", "(null)"},
        LeaveQuestionCase{"KeptSave", LeaveState::KeptSave, "msgQuitLevel", "msgQuitLevelKeptSave"},
        LeaveQuestionCase{"KeptSaveSavedOver", LeaveState::KeptSaveSavedOver, "msgQuitLevel", "(null)"},
        LeaveQuestionCase{"KeptSaveLastFailed", LeaveState::KeptSaveLastFailed, "msgQuitLevelLastFailed",
                          "msgQuitLevelKeptSave"}),
    [](const ::testing::TestParamInfo<LeaveQuestionCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- no per-user folder

// Where the per-user folder cannot be entered, nothing of the player's is
// written anywhere else, whatever folder is current.
TEST_F(SaveKill, WithoutAUsableFolderNothingIsWrittenWhereverIsCurrent)
{
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path blocked = m_dir / "blocked";
    ASSERT_NO_FATAL_FAILURE(PutFile(blocked, "a file where the folder should be"));
    const std::map<std::string, std::string> before = Folder();
    const CGString home = g_HomeFolder;

    for (const fs::path& folder : {fs::path(), blocked}) {
        SetUserProfileFolder(folder.empty() ? u"" : qxtest::Wide(folder).c_str());
        ASSERT_TRUE(SetCurrentFolder(qxtest::Wide(elsewhere).c_str(), true));
        EXPECT_FALSE(Profile().Save());
        EXPECT_FALSE(m_logic.UserSaveCurLevel(false));
        std::unique_ptr<CUserProfile> made(CreateUserProfile(u"Nell"));
        ASSERT_TRUE(made) << "the player still plays, unsaved";
        Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile.Assign(u"profile_game_1_sample_hunt.dat");
        EXPECT_FALSE(DeleteLevelSaveFile(u"profile_game_1_sample_hunt.dat", false));
        EXPECT_TRUE(fs::is_empty(elsewhere)) << folder;
        Profile().GetSaveSlot(kHuntLevel)->m_strSaveFile.Clear();
    }
    SetUserProfileFolder(qxtest::Wide(m_dir.Path()).c_str());
    if (home.HasText())
        SetCurrentFolder(home.c_str(), true);
    EXPECT_EQ(Folder(), before);
}

// The per-user folder under the data home: made when missing; none at all
// when a file stands where the maker's folder belongs.
TEST(SaveKillUserFolder, AFolderThatCannotBeMadeIsNone)
{
    qxtest::TempDir home;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    const std::u16string made = GetMainUserFolder();
    const bool isFolder = fs::is_directory(home / "Zandor/Vesk Brimmel QZ");
    fs::remove_all(home / "Zandor");
    ASSERT_TRUE(qxtest::WriteFileBytes(home / "Zandor", "x", 1));
    const std::u16string blocked = GetMainUserFolder();
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(qxplat::Utf16ToUtf8(made), home / "Zandor/Vesk Brimmel QZ");
    EXPECT_TRUE(isFolder);
    EXPECT_EQ(qxplat::Utf16ToUtf8(blocked), "");
}

} // namespace
