// Player profiles: the record against bytes written by hand from the file
// table, older versions, damaged and hostile files, save slots and the files
// they name, the profile list, deleting and resetting.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "core/scramble.h"
#include "core/str_loc_table.h"
#include "core/string.h"
#include "game/achievements.h"
#include "game/profile_list.h"
#include "game/user_profile.h"
#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "support/core_records.h"
#include "support/le_bytes.h"

using namespace QX20;
namespace fs = std::filesystem;

namespace {

using qxtest::PutLe32;
using qxtest::PutLeFloat;

void PutString(std::string& b, const std::u16string& s)
{
    PutLe32(b, static_cast<uint32_t>(s.size()));
    for (char16_t c : s)
        qxtest::PutLe16(b, c);
}

// The profile record after its check value, field by field from the file
// table, with the parts a version lacks left out. The counts' offsets go to
// counts (pending, book chapters, bonus slots, main slots).
std::string Record(int version, std::vector<size_t>* counts = nullptr)
{
    std::string b;
    auto count = [&](uint32_t n) {
        if (counts)
            counts->push_back(b.size());
        PutLe32(b, n);
    };
    PutLe32(b, static_cast<uint32_t>(version));
    PutString(b, u"Ann");
    PutLe32(b, 3);    // main step
    PutLe32(b, 101);  // bonus step
    b += '\1';        // game skipped
    b += '\0';        // scene hint used
    for (uint32_t v : {2u, 4u, 5u, 9u, 1u})  // misclicks, main hint-free, main skip-free, animals, notes
        PutLe32(b, v);
    b += std::string("\1\0\1", 3);  // main dialog skipped, hint used, amulet hint
    PutLe32(b, 0x80000005u);       // achievements
    PutLeFloat(b, 12.5f);          // scene time
    count(1);
    PutLe32(b, 8);
    PutLeFloat(b, 2.0f);
    PutLeFloat(b, 100.25f);
    PutLeFloat(b, 10.5f);
    PutLeFloat(b, 80.0f);
    b += '\0';     // main completed
    PutLe32(b, 2);  // difficulty
    b += '\0';     // choose difficulty
    b += '\1';     // scene active
    // The book: version 1, open count, entry, page, by-list, chapters.
    for (uint32_t v : {1u, 2u, 1u, 3u})
        PutLe32(b, v);
    b += '\1';
    count(2);
    PutLe32(b, 0);
    PutLe32(b, 4);
    if (version >= 2)
        for (uint32_t v : {1u, 1u, 2u})
            PutLe32(b, v);
    if (version >= 3) {
        b += std::string("\1\0\1", 3);  // bonus campaign, bonus completed, bonus offered
        count(1);
        PutString(b, u"Level1_QZ.dat");
        PutString(b, u"profile_game_2_Level1_QZ.dat");
        PutString(b, u"");
    }
    count(1);
    PutString(b, u"Level0_Prague.dat");
    PutString(b, u"profile_game_1_Level0_Prague.dat");
    PutString(b, u"profile_game_index_1_Level0_Prague.dat.gid");
    if (version >= 4) {
        PutString(b, u"profile_game_5_Level0_Prague.dat");
        PutString(b, u"");
    }
    if (version >= 5)
        for (uint32_t v : {6u, 7u, 8u, 9u, 10u, 11u})
            PutLe32(b, v);
    if (version >= 6)
        b += std::string("\1\1\0", 3);  // bonus dialog skipped, main passed, bonus passed
    return b;
}

std::string WithCheck(const std::string& record)
{
    std::string b;
    PutLe32(b, Crc32(record.data(), record.size()));
    return b + record;
}

// The profile the version-6 record holds.
void Fill(CUserProfile& p)
{
    p.m_strPlayerName.Assign(u"Ann");
    p.m_nMainStep = 3;
    p.m_nBonusStep = 101;
    p.m_blGameSkipped = true;
    p.m_nSceneMisclicks = 2;
    p.m_nMainHintFree = 4;
    p.m_nMainSkipFree = 5;
    p.m_nAnimals = 9;
    p.m_nNotes = 1;
    p.m_blMainDialogSkipped = true;
    p.m_blAmuletHint = true;
    p.m_nAchievements = 0x80000005u;
    p.m_fSceneTime = 12.5f;
    p.AddPending(8, 2.0f);
    p.m_fPlayTime = 100.25f;
    p.m_fMovieTime = 10.5f;
    p.m_fLevelTime = 80.0f;
    p.m_nGameDifficulty = 2;
    p.m_blChooseDifficulty = false;
    p.m_blSceneActive = true;
    p.m_book.AddChapter(4);
    p.m_book.m_nCurEntry = 1;
    p.m_book.m_nCurPage = 3;
    p.m_guidePosition = CGSGPosition(1, 2);
    CLevelSaveSlot* main = p.GetSaveSlot(u"Level0_Prague.dat");
    main->m_strSaveFile.Assign(u"profile_game_1_Level0_Prague.dat");
    main->m_strIndexFile.Assign(u"profile_game_index_1_Level0_Prague.dat.gid");
    p.m_blBonusCampaign = true;
    p.m_blBonusOffered = true;
    p.GetSaveSlot(u"Level1_QZ.dat")->m_strSaveFile.Assign(u"profile_game_2_Level1_QZ.dat");
    p.m_strPendingSave.Assign(u"profile_game_5_Level0_Prague.dat");
    p.m_nBonusHintFree = 6;
    p.m_nBonusSkipFree = 7;
    p.m_nMainGamesDone = 8;
    p.m_nBonusGamesDone = 9;
    p.m_nMainScenesDone = 10;
    p.m_nBonusScenesDone = 11;
    p.m_blBonusDialogSkipped = true;
    p.m_blMainDialogPassed = true;
}

std::vector<std::string> g_LogLines;

class Profiles : public qxtest::FileLayerTest {
protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        fs::create_directories(m_dir / "user");
        m_user = m_dir / "user";
        SetUserProfileFolder(Wide(m_user).c_str());
        g_LogLines.clear();
        SetLogLineObserver([](const char16_t*, const char16_t* line) { g_LogLines.push_back(qxplat::Utf16ToUtf8(line)); });
    }
    void TearDown() override
    {
        SetLogLineObserver(nullptr);
        FreeUserProfileList();
        SetUserProfileFolder(nullptr);
        FileLayerTest::TearDown();
    }

    static std::u16string Wide(const std::string& s) { return qxplat::Utf8ToUtf16(s); }
    std::string User(const std::string& name) const { return m_user + "/" + name; }
    void PutUser(const std::string& name, const std::string& bytes) const
    {
        ASSERT_TRUE(qxtest::WriteFileBytes(User(name), bytes.data(), bytes.size()));
    }
    std::string GetUser(const std::string& name) const { return qxtest::ReadFileBytes(User(name)); }
    bool Exists(const std::string& path) const { return fs::exists(path); }

    // A file as the profile writer makes it: the scramble header, then the
    // bytes scrambled in one block.
    std::string ScrambledFile(std::string payload) const
    {
        std::string file = Header();
        ScrambleBuffer(payload.data(), static_cast<uint32_t>(payload.size()));
        return file + payload;
    }
    std::string Header() const
    {
        CGFile file;
        file.SetScrambled(true);
        EXPECT_TRUE(file.Create(Wide(m_dir / "header.bin").c_str()));
        file.Close();
        return qxtest::ReadFileBytes(m_dir / "header.bin");
    }
    // The bytes after the header, unscrambled.
    static std::string Payload(const std::string& file)
    {
        const size_t header = GetScrambleHeaderSize();
        if (file.size() <= header)
            return {};
        std::string payload = file.substr(header);
        ScrambleBuffer(payload.data(), static_cast<uint32_t>(payload.size()));
        return payload;
    }
    int LogLinesNaming(const std::string& name) const
    {
        int n = 0;
        for (const std::string& line : g_LogLines)
            n += line.find(name) != std::string::npos ? 1 : 0;
        return n;
    }

    std::string m_user;
};

TEST_F(Profiles, TheRecordIsTheFileTablesBytesAndRoundTrips)
{
    CUserProfile profile;
    Fill(profile);
    EnterUserProfileFolder();
    ASSERT_TRUE(profile.Save(u"Profile_a.udt"));
    const std::string file = GetUser("Profile_a.udt");
    EXPECT_EQ(Payload(file), WithCheck(Record(6)));
    EXPECT_EQ(file.substr(0, GetScrambleHeaderSize()), Header());

    // Read back and written again: the same file, byte for byte.
    CUserProfile again;
    ASSERT_TRUE(again.Load(u"Profile_a.udt"));
    EXPECT_EQ(again.m_strPlayerName.Equals(u"Ann"), true);
    EXPECT_EQ(again.m_nAchievements, 0x80000005u);
    ASSERT_EQ(again.m_arrPending.GetCount(), 1u);
    EXPECT_EQ(again.m_arrPending.GetAt(0)->m_nMask, 8);
    EXPECT_EQ(again.m_arrPending.GetAt(0)->m_fDelay, 2.0f);
    EXPECT_EQ(again.m_book.m_arrChapters.GetCount(), 2u);
    EXPECT_EQ(again.m_guidePosition.m_nPage, 2);
    EXPECT_EQ(again.GetMainSlotCount(), 1);
    EXPECT_EQ(again.GetBonusSlotCount(), 1);
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(GetUser("Profile_a.udt"), file);

    // A new profile as the table gives it.
    CUserProfile fresh;
    EXPECT_EQ(fresh.m_nBonusStep, 100);
    EXPECT_TRUE(fresh.m_blChooseDifficulty);
    EXPECT_TRUE(fresh.m_book.m_blByList);
    ASSERT_EQ(fresh.m_book.m_arrChapters.GetCount(), 1u);
    EXPECT_EQ(fresh.m_book.m_arrChapters.IntAt(0), 0);
    EXPECT_EQ(fresh.m_book.m_nEntryCount, 1);
    EXPECT_EQ(fresh.m_guidePosition.m_nChapter, -1);
    EXPECT_EQ(fresh.m_nArtPage, 1);
}

TEST_F(Profiles, OlderVersionsLoadWithTheNewProfilesValuesAndAreWrittenAsSix)
{
    for (int version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        PutUser("Profile_old.udt", ScrambledFile(WithCheck(Record(version))));
        CUserProfile p;
        ASSERT_TRUE(p.Load(u"Profile_old.udt"));
        EXPECT_EQ(p.m_nMainStep, 3);
        EXPECT_EQ(p.m_nBonusStep, 101);
        EXPECT_EQ(p.GetMainSlotCount(), 1);
        EXPECT_EQ(p.m_guidePosition.m_nChapter, version >= 2 ? 1 : -1);
        EXPECT_EQ(p.m_blBonusCampaign, version >= 3);
        EXPECT_EQ(p.m_blBonusOffered, version >= 3);
        EXPECT_EQ(p.GetBonusSlotCount(), version >= 3 ? 1 : 0);
        EXPECT_EQ(p.m_strPendingSave.HasText(), version >= 4);
        EXPECT_EQ(p.m_nMainScenesDone, version >= 5 ? 10 : 0);
        EXPECT_EQ(p.m_nBonusSkipFree, version >= 5 ? 7 : 0);
        EXPECT_FALSE(p.m_blMainDialogPassed);
        EXPECT_FALSE(p.m_blBonusDialogSkipped);
        ASSERT_TRUE(p.Save());
        const std::string payload = Payload(GetUser("Profile_old.udt"));
        ASSERT_GE(payload.size(), 8u);
        EXPECT_EQ(payload.substr(4, 4), std::string("\6\0\0\0", 4));
        CUserProfile back;
        ASSERT_TRUE(back.Load(u"Profile_old.udt"));
        EXPECT_EQ(back.GetBonusSlotCount(), p.GetBonusSlotCount());
        EXPECT_EQ(back.m_nMainScenesDone, p.m_nMainScenesDone);
    }
}

TEST_F(Profiles, DamagedFilesAreRefusedAndLeftAsTheyAre)
{
    CUserProfile good;
    good.m_strPlayerName.Assign(u"Good");
    EnterUserProfileFolder();
    ASSERT_TRUE(good.Save(u"Profile_good.udt"));
    const std::string goodBytes = GetUser("Profile_good.udt");

    std::vector<size_t> counts;
    const std::string record = Record(6, &counts);
    const std::string valid = WithCheck(record);
    struct Case {
        std::string what;
        std::string file;
    };
    std::vector<Case> cases;
    {
        std::string flipped = ScrambledFile(valid);
        flipped[flipped.size() - 9] ^= 0x10;
        cases.push_back({"a flipped bit", flipped});
    }
    cases.push_back({"no scramble header", valid});
    for (int32_t version : {0, 7, -1}) {
        std::string r = record;
        qxtest::PokeLe32(r, 0, static_cast<uint32_t>(version));
        cases.push_back({"version " + std::to_string(version), ScrambledFile(WithCheck(r))});
    }
    // Counts beyond the bytes left, with a check value that matches.
    for (size_t at : counts)
        for (uint32_t n : {0x7FFFFFFFu, 0x40000000u, 0x20000000u, static_cast<uint32_t>(record.size())}) {
            std::string r = record;
            qxtest::PokeLe32(r, at, n);
            cases.push_back({"count " + std::to_string(n) + " at " + std::to_string(at), ScrambledFile(WithCheck(r))});
        }
    // Larger than any profile, though whole and checked.
    cases.push_back({"oversize", ScrambledFile(WithCheck(record + std::string(CUserProfile::kMaxFileBytes, 'x')))});
    const std::string whole = ScrambledFile(valid);
    for (size_t n = 0; n < whole.size(); ++n)
        cases.push_back({"cut at " + std::to_string(n), whole.substr(0, n)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutUser("Profile_bad.udt", c.file);
        g_LogLines.clear();
        ASSERT_EQ(ScanUserProfiles(), 1);
        EXPECT_TRUE(g_arrUserProfiles.PtrAt(0)->m_strFile.Equals(u"Profile_good.udt"));
        EXPECT_EQ(LogLinesNaming("Profile_bad.udt"), 1);
        bool damaged = false;
        EXPECT_EQ(LoadUserProfile(u"Ann", &damaged), nullptr);
        EXPECT_TRUE(damaged);
        CUserProfile direct;
        EXPECT_FALSE(direct.Load(u"Profile_bad.udt"));
        std::unique_ptr<CUserProfile> loaded(LoadUserProfile(u"Good", &damaged));
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(damaged);
        ASSERT_TRUE(loaded->Save());
        EXPECT_EQ(GetUser("Profile_bad.udt"), c.file);
        EXPECT_EQ(GetUser("Profile_good.udt"), goodBytes);
    }
}

TEST_F(Profiles, NamesNotOfTheGamesOwnDeleteNothing)
{
    // Files beside the per-user folder and one named by a valid slot inside it.
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "x", "keep", 4));
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "b", "keep", 4));
    const char16_t* const hostile[] = {u"..\\x", u"/etc/x", u"C:\\x", u"a\\..\\..\\b", u"../x",
                                       u"profile_game_1_..\\..\\x", u"profile_game_x_L", u"profile_game_1_"};
    for (const char16_t* name : hostile) {
        EXPECT_FALSE(IsLevelSaveFileName(name)) << qxplat::Utf16ToUtf8(name);
        EXPECT_FALSE(IsLevelIndexFileName(name)) << qxplat::Utf16ToUtf8(name);
    }
    EXPECT_TRUE(IsLevelSaveFileName(u"profile_game_20240101123_Level0_Prague.dat"));
    EXPECT_TRUE(IsLevelIndexFileName(u"profile_game_index_20240101123_Level0_Prague.dat.gid"));
    EXPECT_FALSE(IsLevelSaveFileName(u"profile_game_index_20240101123_Level0_Prague.dat.gid"));
    EXPECT_FALSE(IsLevelIndexFileName(u"profile_game_20240101123_Level0_Prague.dat"));

    // Straight through a slot.
    for (const char16_t* name : hostile) {
        CLevelSaveSlot slot;
        slot.m_strSaveFile.Assign(name);
        slot.m_strIndexFile.Assign(name);
        slot.SetSaveFile(u"profile_game_1_L");
        slot.SetIndexFile(name);
        EXPECT_TRUE(slot.m_strSaveFile.Equals(u"profile_game_1_L"));
        EXPECT_FALSE(slot.m_strIndexFile.HasText());
        slot.DeleteFiles();
    }

    // Through a profile file: dropped on reading, with a line each.
    CUserProfile p;
    p.m_strPlayerName.Assign(u"Eve");
    for (const char16_t* name : hostile) {
        CLevelSaveSlot* slot = p.GetSaveSlot(name);
        slot->m_strSaveFile.Assign(name);
        slot->m_strIndexFile.Assign(name);
    }
    p.m_strPendingSave.Assign(u"..\\x");
    p.m_strPendingIndex.Assign(u"a\\..\\..\\b");
    EnterUserProfileFolder();
    ASSERT_TRUE(p.Save(u"Profile_eve.udt"));
    g_LogLines.clear();
    bool damaged = true;
    std::unique_ptr<CUserProfile> loaded(LoadUserProfile(u"Eve", &damaged));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(damaged);
    EXPECT_GE(LogLinesNaming("..\\x"), 1);
    for (int i = 0; i < loaded->GetMainSlotCount(); ++i) {
        EXPECT_FALSE(loaded->GetMainSlot(i)->m_strSaveFile.HasText());
        EXPECT_FALSE(loaded->GetMainSlot(i)->m_strIndexFile.HasText());
    }
    EXPECT_FALSE(loaded->m_strPendingSave.HasText());
    loaded->DeletePendingFiles();
    loaded->ResetMainCampaign();
    loaded->ResetBonusCampaign();
    loaded.reset();
    EXPECT_TRUE(DeleteUserProfile(u"Eve"));
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "x"), "keep");
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "b"), "keep");

    // A name of the game's own is deleted, in the per-user folder only.
    PutUser("profile_game_1_L", "old");
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "profile_game_1_L", "keep", 4));
    CLevelSaveSlot slot;
    slot.m_strSaveFile.Assign(u"profile_game_1_L");
    SetCurrentFolder(Wide(m_dir.Path()).c_str(), false);
    slot.SetSaveFile(u"profile_game_2_L");
    EXPECT_FALSE(Exists(User("profile_game_1_L")));
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "profile_game_1_L"), "keep");
}

// A profile with a save and an interface file in each campaign, on disk.
std::unique_ptr<CUserProfile> WithSaves(const char16_t* name, const std::string& user, const std::string& tag)
{
    auto p = std::make_unique<CUserProfile>();
    p->m_strPlayerName.Assign(name);
    p->m_nAchievements = 0x11;
    p->AddPending(4, 2.0f);
    p->m_nBonusStep = 104;
    p->m_nBonusScenesDone = 3;
    for (bool bonus : {false, true}) {
        p->m_blBonusCampaign = bonus;
        const std::string level = bonus ? "Level1_QZ.dat" : "Level0_Prague.dat";
        const std::string save = "profile_game_" + tag + (bonus ? "2_" : "1_") + level;
        const std::string index = "profile_game_index_" + tag + (bonus ? "2_" : "1_") + level + ".gid";
        qxtest::WriteFileBytes(user + "/" + save, "s", 1);
        qxtest::WriteFileBytes(user + "/" + index, "i", 1);
        CLevelSaveSlot* slot = p->GetSaveSlot(qxplat::Utf8ToUtf16(level).c_str());
        slot->SetSaveFile(qxplat::Utf8ToUtf16(save).c_str());
        slot->SetIndexFile(qxplat::Utf8ToUtf16(index).c_str());
    }
    p->m_blBonusCampaign = false;
    return p;
}

TEST_F(Profiles, DeletingAProfileRemovesBothCampaignsFilesThenItsOwn)
{
    std::unique_ptr<CUserProfile> ann(CreateUserProfile(u"Ann"));
    ASSERT_TRUE(ann);
    std::unique_ptr<CUserProfile> bob(CreateUserProfile(u"Bob"));
    ASSERT_TRUE(bob);
    auto annSaves = WithSaves(u"Ann", m_user, "1");
    annSaves->m_strProfileFile = ann->m_strProfileFile;
    annSaves->m_strPendingSave.Assign(u"profile_game_9_Level0_Prague.dat");
    PutUser("profile_game_9_Level0_Prague.dat", "p");
    ASSERT_TRUE(annSaves->Save());
    auto bobSaves = WithSaves(u"Bob", m_user, "2");
    bobSaves->m_strProfileFile = bob->m_strProfileFile;
    ASSERT_TRUE(bobSaves->Save());
    ASSERT_EQ(ScanUserProfiles(), 2);

    EXPECT_FALSE(DeleteUserProfile(u"ann"));
    EXPECT_TRUE(DeleteUserProfile(u"Ann"));
    EXPECT_EQ(g_arrUserProfiles.GetCount(), 1u);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(m_user))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    const std::string bobFile = qxplat::Utf16ToUtf8(bob->m_strProfileFile.c_str());
    std::vector<std::string> expected = {bobFile,
                                         "profile_game_21_Level0_Prague.dat",
                                         "profile_game_22_Level1_QZ.dat",
                                         "profile_game_index_21_Level0_Prague.dat.gid",
                                         "profile_game_index_22_Level1_QZ.dat.gid"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// A profile file copied by hand names the same saved levels as the original.
// Whatever the copy does to let go of one (the copy deleted, a new save of
// its level, a save it drops, a campaign reset), a file the original still
// names stays and only the copy drops the name; the same done by the
// original, once no other profile that reads names them, deletes them.
enum class ProfileLetGo { Delete, NewSave, Drop, ResetMain, ResetBonus };

struct SharedSaveCase {
    const char* what;
    ProfileLetGo how;
    std::vector<std::string> files;  // the files it lets go of
};

// The files WithSaves gives Ann, and a leftover of a save that did not finish.
constexpr const char* kSharedMainSave = "profile_game_11_Level0_Prague.dat";
constexpr const char* kSharedMainIndex = "profile_game_index_11_Level0_Prague.dat.gid";
constexpr const char* kSharedBonusSave = "profile_game_12_Level1_QZ.dat";
constexpr const char* kSharedBonusIndex = "profile_game_index_12_Level1_QZ.dat.gid";
constexpr const char* kSharedPending = "profile_game_9_Level0_Prague.dat";

void PrintTo(const SharedSaveCase& c, std::ostream* os) { *os << c.what; }

class SharedSaveFiles : public Profiles {
protected:
    // Ann with a save in each campaign and a pending leftover, and her file
    // copied by hand under another profile name; answers her file's name.
    std::u16string AnnAndHerCopy()
    {
        std::unique_ptr<CUserProfile> ann(CreateUserProfile(u"Ann"));
        EXPECT_TRUE(ann);
        if (!ann)
            return {};
        auto saves = WithSaves(u"Ann", m_user, "1");
        saves->m_strProfileFile = ann->m_strProfileFile;
        saves->m_strPendingSave.Assign(qxplat::Utf8ToUtf16(kSharedPending).c_str());
        PutUser(kSharedPending, "p");
        EXPECT_TRUE(saves->Save());
        fs::copy_file(User(qxplat::Utf16ToUtf8(ann->m_strProfileFile.c_str())), User("Profile_copy.udt"));
        return ann->m_strProfileFile.c_str();
    }

    // The profile of the file lets go of its files as the game does, and is saved.
    void LetGo(ProfileLetGo how, const char16_t* file, const std::string& tag)
    {
        if (how == ProfileLetGo::Delete) {
            EXPECT_TRUE(DeleteUserProfileFile(file));
            return;
        }
        bool damaged = false;
        std::unique_ptr<CUserProfile> p(LoadUserProfileFile(file, &damaged));
        ASSERT_TRUE(p);
        CLevelSaveSlot* slot = p->GetSaveSlot(u"Level0_Prague.dat");
        switch (how) {
        case ProfileLetGo::NewSave: {
            // The level save's order: leftovers first, then the new files
            // named, the old ones pending until the profile is in place.
            p->DeletePendingFiles();
            const std::string save = "profile_game_" + tag + "_Level0_Prague.dat";
            const std::string index = "profile_game_index_" + tag + "_Level0_Prague.dat.gid";
            PutUser(save, "n");
            PutUser(index, "n");
            const CGString oldSave = slot->m_strSaveFile, oldIndex = slot->m_strIndexFile;
            slot->TakeFiles(Wide(save).c_str(), Wide(index).c_str());
            p->m_strPendingSave = oldSave;
            p->m_strPendingIndex = oldIndex;
            ASSERT_TRUE(p->Save());
            p->DeletePendingFiles();
            break;
        }
        case ProfileLetGo::Drop:
            // As the level start drops a save that does not read.
            slot->SetSaveFile(nullptr);
            slot->SetIndexFile(nullptr);
            break;
        case ProfileLetGo::ResetMain: p->ResetMainCampaign(); break;
        case ProfileLetGo::ResetBonus: p->ResetBonusCampaign(); break;
        case ProfileLetGo::Delete: break;
        }
        ASSERT_TRUE(p->Save());
    }

    // Every level file the profile of that file names.
    std::vector<std::string> NamedBy(const char16_t* file)
    {
        std::vector<std::string> names;
        CUserProfile p;
        if (!EnterUserProfileFolder() || !p.Load(file))
            return names;
        p.ForEachLevelFile([&](const CGString& name) { names.push_back(qxplat::Utf16ToUtf8(name.c_str())); });
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool Holds(const std::vector<std::string>& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

class SharedSaves : public SharedSaveFiles, public ::testing::WithParamInterface<SharedSaveCase> {};

TEST_P(SharedSaves, AFileTheOtherProfileNamesStaysAndOnlyTheNameGoes)
{
    const SharedSaveCase& c = GetParam();
    const std::u16string ann = AnnAndHerCopy();
    ASSERT_FALSE(ann.empty());
    // A second copy, cut short: it names her files in bytes alone, and only a
    // profile that reads whole keeps a file.
    const std::string whole = GetUser("Profile_copy.udt");
    PutUser("Profile_cut.udt", whole.substr(0, whole.size() - 1));
    const std::vector<std::string> all = {kSharedMainSave, kSharedMainIndex, kSharedBonusSave, kSharedBonusIndex,
                                          kSharedPending};
    const std::vector<std::string> annNames = NamedBy(ann.c_str());
    ASSERT_EQ(annNames.size(), all.size());
    ASSERT_EQ(NamedBy(u"Profile_copy.udt"), annNames);

    // The copy lets go: every file stays, the copy names none of those it let go of.
    g_LogLines.clear();
    ASSERT_NO_FATAL_FAILURE(LetGo(c.how, u"Profile_copy.udt", "31"));
    for (const std::string& name : all)
        EXPECT_EQ(GetUser(name).size(), 1u) << name << " went, though Ann still names it";
    const std::vector<std::string> copyNames = NamedBy(u"Profile_copy.udt");
    for (const std::string& name : c.files) {
        EXPECT_FALSE(Holds(copyNames, name)) << "the copy still names " << name;
        EXPECT_GE(LogLinesNaming(name), 1) << "no line says why " << name << " stays";
    }
    // Ann resumes with all of hers.
    EXPECT_EQ(NamedBy(ann.c_str()), annNames);

    // Ann lets go the same way: named by no other profile that reads, they go.
    ASSERT_NO_FATAL_FAILURE(LetGo(c.how, ann.c_str(), "32"));
    for (const std::string& name : all)
        EXPECT_EQ(Exists(User(name)), !Holds(c.files, name)) << name;
}

const SharedSaveCase kSharedSaveCases[] = {
    {"Delete", ProfileLetGo::Delete,
     {kSharedMainSave, kSharedMainIndex, kSharedBonusSave, kSharedBonusIndex, kSharedPending}},
    {"NewSave", ProfileLetGo::NewSave, {kSharedMainSave, kSharedMainIndex, kSharedPending}},
    {"Drop", ProfileLetGo::Drop, {kSharedMainSave, kSharedMainIndex}},
    {"ResetMain", ProfileLetGo::ResetMain, {kSharedMainSave, kSharedMainIndex}},
    {"ResetBonus", ProfileLetGo::ResetBonus, {kSharedBonusSave, kSharedBonusIndex}},
};

INSTANTIATE_TEST_SUITE_P(Profiles, SharedSaves, ::testing::ValuesIn(kSharedSaveCases),
                         [](const ::testing::TestParamInfo<SharedSaveCase>& info) {
                             return std::string(info.param.what);
                         });

// The same, while the original's file is there but does not read just then
// (it does not open, or its bytes do not arrive): it may name the files, so
// every one stays, though only the copy's name goes. Once it reads again she
// has them all, and her own let-go, every profile read, deletes them. A file
// whose bytes are damaged names nothing, as before: the files go.
enum class SharedOther { OpenRefused, ReadFails, WrongCheck, NoHeader };

struct SharedOtherCase {
    const char* what;
    SharedOther other;
    bool keeps;  // the files the copy lets go of stay
};

void PrintTo(const SharedOtherCase& c, std::ostream* os) { *os << c.what; }

class SharedSavesBesideAnUnreadFile
    : public SharedSaveFiles,
      public ::testing::WithParamInterface<std::tuple<SharedSaveCase, SharedOtherCase>> {
protected:
    void TearDown() override
    {
        qxplat::ClearFileFaults();
        SharedSaveFiles::TearDown();
    }
    static bool MayTouchAnn(const std::u16string& path, void* context)
    {
        return !path.ends_with(u"/" + *static_cast<const std::u16string*>(context));
    }
    // Ann's file as the case has it.
    void MakeUnread(SharedOther other)
    {
        const std::string file = qxplat::Utf16ToUtf8(m_ann.c_str());
        const std::string bytes = GetUser(file);
        qxplat::FileFaults faults;
        switch (other) {
        case SharedOther::OpenRefused:
            faults.pfnMayOpen = &MayTouchAnn;
            faults.pOpenContext = &m_ann;
            qxplat::SetFileFaults(faults);
            break;
        case SharedOther::ReadFails:
            faults.pfnMayRead = &MayTouchAnn;
            faults.pReadContext = &m_ann;
            qxplat::SetFileFaults(faults);
            break;
        case SharedOther::WrongCheck: {
            std::string flipped = bytes;
            flipped.back() ^= 0x10;
            PutUser(file, flipped);
            break;
        }
        case SharedOther::NoHeader: PutUser(file, Payload(bytes)); break;
        }
    }
    int LogLinesKeeping(const std::string& name) const
    {
        const std::string ann = qxplat::Utf16ToUtf8(m_ann.c_str());
        int n = 0;
        for (const std::string& line : g_LogLines)
            n += line.find(name) != std::string::npos && line.find(ann) != std::string::npos &&
                 line.find("cannot be read just now") != std::string::npos;
        return n;
    }
    std::u16string m_ann;
};

TEST_P(SharedSavesBesideAnUnreadFile, EveryFileStaysWhileItMayNameThem)
{
    const SharedSaveCase& c = std::get<0>(GetParam());
    const SharedOtherCase& other = std::get<1>(GetParam());
    m_ann = AnnAndHerCopy();
    ASSERT_FALSE(m_ann.empty());
    const std::vector<std::string> all = {kSharedMainSave, kSharedMainIndex, kSharedBonusSave, kSharedBonusIndex,
                                          kSharedPending};
    const std::vector<std::string> annNames = NamedBy(m_ann.c_str());
    ASSERT_EQ(annNames.size(), all.size());
    ASSERT_NO_FATAL_FAILURE(MakeUnread(other.other));

    g_LogLines.clear();
    ASSERT_NO_FATAL_FAILURE(LetGo(c.how, u"Profile_copy.udt", "31"));
    qxplat::ClearFileFaults();
    const std::vector<std::string> copyNames = NamedBy(u"Profile_copy.udt");
    for (const std::string& name : c.files)
        EXPECT_FALSE(Holds(copyNames, name)) << "the copy still names " << name;
    if (!other.keeps) {
        for (const std::string& name : all)
            EXPECT_EQ(Exists(User(name)), !Holds(c.files, name)) << name;
        return;
    }
    for (const std::string& name : all)
        EXPECT_EQ(GetUser(name).size(), 1u) << name << " went, though Ann's file may name it";
    for (const std::string& name : c.files)
        EXPECT_EQ(LogLinesKeeping(name), 1) << "no line says why " << name << " stays";

    // Her file reads again: she resumes with all of hers, and lets go of them
    // in turn with every profile read.
    EXPECT_EQ(NamedBy(m_ann.c_str()), annNames);
    ASSERT_NO_FATAL_FAILURE(LetGo(c.how, m_ann.c_str(), "32"));
    for (const std::string& name : all)
        EXPECT_EQ(Exists(User(name)), !Holds(c.files, name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SharedSavesBesideAnUnreadFile,
    ::testing::Combine(::testing::ValuesIn(kSharedSaveCases),
                       ::testing::Values(SharedOtherCase{"OpenRefused", SharedOther::OpenRefused, true},
                                         SharedOtherCase{"ReadFails", SharedOther::ReadFails, true},
                                         SharedOtherCase{"WrongCheck", SharedOther::WrongCheck, false},
                                         SharedOtherCase{"NoHeader", SharedOther::NoHeader, false})),
    [](const ::testing::TestParamInfo<std::tuple<SharedSaveCase, SharedOtherCase>>& info) {
        return std::string(std::get<0>(info.param).what) + "_" + std::get<1>(info.param).what;
    });

TEST_F(Profiles, ResetsKeepAchievementsAndTheOtherCampaign)
{
    auto p = WithSaves(u"Ann", m_user, "1");
    p->m_nMainStep = 7;
    p->m_nMainHintFree = 3;
    p->m_nAnimals = 15;
    p->m_blMainCompleted = true;
    p->m_nGameDifficulty = 2;
    p->m_blChooseDifficulty = false;
    p->m_book.AddChapter(3);
    p->m_book.m_nCurPage = 2;
    p->m_guidePosition = CGSGPosition(2, 1);
    p->ResetMainCampaign();
    EXPECT_EQ(p->m_nMainStep, 0);
    EXPECT_EQ(p->m_nMainHintFree, 0);
    EXPECT_EQ(p->m_nAnimals, 0);
    EXPECT_FALSE(p->m_blMainCompleted);
    EXPECT_EQ(p->m_nGameDifficulty, 0);
    EXPECT_TRUE(p->m_blChooseDifficulty);
    ASSERT_EQ(p->m_book.m_arrChapters.GetCount(), 1u);
    EXPECT_EQ(p->m_book.m_arrChapters.IntAt(0), 0);
    EXPECT_EQ(p->m_book.m_nEntryCount, 1);
    EXPECT_EQ(p->m_book.m_nCurPage, 0);
    EXPECT_EQ(p->m_guidePosition.m_nChapter, -1);
    EXPECT_EQ(p->GetMainSlotCount(), 0);
    EXPECT_FALSE(Exists(User("profile_game_11_Level0_Prague.dat")));
    EXPECT_FALSE(Exists(User("profile_game_index_11_Level0_Prague.dat.gid")));
    // Kept: achievements, the queue, the bonus campaign and its files.
    EXPECT_EQ(p->m_nAchievements, 0x11u);
    EXPECT_EQ(p->m_arrPending.GetCount(), 1u);
    EXPECT_EQ(p->m_nBonusStep, 104);
    EXPECT_EQ(p->m_nBonusScenesDone, 3);
    EXPECT_EQ(p->GetBonusSlotCount(), 1);
    EXPECT_TRUE(Exists(User("profile_game_12_Level1_QZ.dat")));

    p->ResetBonusCampaign();
    EXPECT_EQ(p->m_nBonusStep, 100);
    EXPECT_EQ(p->m_nBonusScenesDone, 0);
    EXPECT_EQ(p->GetBonusSlotCount(), 0);
    EXPECT_FALSE(Exists(User("profile_game_12_Level1_QZ.dat")));
    EXPECT_FALSE(Exists(User("profile_game_index_12_Level1_QZ.dat.gid")));
    EXPECT_EQ(p->m_nAchievements, 0x11u);
}

TEST_F(Profiles, AFailedWriteKeepsTheOldProfile)
{
    std::unique_ptr<CUserProfile> p(CreateUserProfile(u"Ann"));
    ASSERT_TRUE(p);
    const std::string file = qxplat::Utf16ToUtf8(p->m_strProfileFile.c_str());
    const std::string before = GetUser(file);
    ASSERT_FALSE(before.empty());
    p->m_nMainStep = 12;
    p->GetSaveSlot(u"Level0_Prague.dat");
    qxplat::FileFaults faults[3];
    faults[0].writeBudget = 0;
    faults[1].writeBudget = static_cast<int64_t>(before.size()) - 1;
    faults[2].failRename = true;
    for (const qxplat::FileFaults& f : faults) {
        qxplat::SetFileFaults(f);
        EXPECT_FALSE(p->Save());
        qxplat::ClearFileFaults();
        EXPECT_EQ(GetUser(file), before);
        EXPECT_FALSE(Exists(User(file + ".tmp")));
    }
    qxplat::FileFaults failCreate;
    failCreate.failCreate = true;
    qxplat::SetFileFaults(failCreate);
    EXPECT_FALSE(p->Save());
    qxplat::ClearFileFaults();
    EXPECT_EQ(GetUser(file), before);
    ASSERT_TRUE(p->Save());
    EXPECT_NE(GetUser(file), before);
}

// A replace of a player's file cut short at each call that changes the disk,
// as a kill would cut it: a fresh start finds the old file or the new one,
// whole, and no temporary.
struct ProfileKillCase {
    const char* name;
    std::string file;
    // Writes the file's first (false) or second (true) content.
    std::function<bool(bool second)> write;
};

bool ProfileKillHook(qxplat::FileChange, const std::u16string&, void* context)
{
    auto* left = static_cast<int*>(context);
    return --*left > 0;
}

TEST_F(Profiles, EveryKillPointOfAProfileOrSettingsWriteLeavesTheOldFileOrTheNewOne)
{
    CUserProfile profile;
    profile.m_strPlayerName.Assign(u"Ann");
    profile.m_strProfileFile.Assign(u"Profile_7.udt");
    CStrLocTable settings;
    const ProfileKillCase cases[] = {
        {"profile", "Profile_7.udt",
         [&](bool second) {
             profile.m_nMainStep = second ? 9 : 2;
             return profile.Save();
         }},
        {"settings", "settings.cfg",
         [&](bool second) {
             settings.SetFloat(u"SoundFX", second ? 0.75f : 0.5f);
             return SetCurrentFolder(Wide(m_user).c_str(), true) && settings.SaveSettings();
         }},
    };
    for (const ProfileKillCase& c : cases) {
        ASSERT_TRUE(c.write(true));
        const std::string second = GetUser(c.file);
        ASSERT_TRUE(c.write(false));
        const std::string first = GetUser(c.file);
        ASSERT_NE(first, second);
        int kills = 0;
        for (bool stopped = true; stopped; ++kills) {
            PutUser(c.file, first);
            int left = kills + 1;
            qxplat::FileFaults faults;
            faults.pfnBeforeChange = &ProfileKillHook;
            faults.pChangeContext = &left;
            qxplat::SetFileFaults(faults);
            c.write(true);
            qxplat::ClearFileFaults();
            stopped = left <= 0;
            DeleteLeftoverTemporaries();
            const std::string found = GetUser(c.file);
            EXPECT_TRUE(found == first || found == second)
                << c.name << " killed before change " << kills + 1 << ": " << found.size() << " bytes";
            EXPECT_FALSE(Exists(User(c.file + ".tmp"))) << c.name << " " << kills + 1;
        }
        std::printf("[ sweep    ] a %s write makes %d changes to the disk; each is a kill point\n", c.name, kills - 1);
        EXPECT_GE(kills, 5) << c.name << ": create, write, flush, rename and folder flush are each a kill point";
        EXPECT_EQ(GetUser(c.file), second) << c.name << ": the write left alone replaces the file";
    }
}

TEST_F(Profiles, TheListFindsCreatesAndRefusesNames)
{
    std::vector<std::unique_ptr<CUserProfile>> made;
    // Made back to back: several fall into one millisecond, none replaces another.
    for (const char16_t* name : {u"Ann", u"Bob", u"Cy", u"Di", u"Ed", u"Flo"}) {
        made.emplace_back(CreateUserProfile(name));
        ASSERT_TRUE(made.back());
    }
    EXPECT_EQ(ScanUserProfiles(), 6);
    EXPECT_EQ(CreateUserProfile(u"Ann"), nullptr);
    std::unique_ptr<CUserProfile> ann2(CreateUserProfile(u"ANN"));  // only the players window refuses this
    EXPECT_TRUE(ann2);
    EXPECT_EQ(ScanUserProfiles(), 7);
    EXPECT_FALSE(IsUserProfileNameFree(u"bob"));
    EXPECT_TRUE(IsUserProfileNameFree(u"Zed"));
    ASSERT_TRUE(FindUserProfileEntry(u"Cy"));
    EXPECT_EQ(FindUserProfileEntry(u"cy"), nullptr);
    EXPECT_TRUE(FindUserProfileEntry(u"Cy")->m_strFile.Equals(made[2]->m_strProfileFile.c_str()));

    bool damaged = true;
    EXPECT_EQ(LoadUserProfile(nullptr, &damaged), nullptr);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(LoadUserProfile(u"Nobody", &damaged), nullptr);
    EXPECT_TRUE(damaged);
    // A name taken from the list itself, which the lookup rebuilds.
    std::unique_ptr<CUserProfile> di(LoadUserProfile(FindUserProfileEntry(u"Di")->m_strName.c_str(), &damaged));
    ASSERT_TRUE(di);
    EXPECT_TRUE(di->m_strPlayerName.Equals(u"Di"));
    di->FreeLists();
    EXPECT_EQ(g_arrUserProfiles.GetCount(), 0u);

    // Slots per level and per campaign.
    CLevelSaveSlot* a = di->GetSaveSlot(u"L1.dat");
    EXPECT_EQ(di->GetSaveSlot(u"L1.dat"), a);
    EXPECT_NE(di->GetSaveSlot(u"L2.dat"), a);
    di->m_blBonusCampaign = true;
    EXPECT_NE(di->GetSaveSlot(u"L1.dat"), a);
    EXPECT_EQ(di->GetMainSlotCount(), 2);
    EXPECT_EQ(di->GetBonusSlotCount(), 1);
}

// Two players of one name are two files: the operations by file reach each,
// and only a file the list holds; a name of another file of the folder, a
// path or a file that does not read loads and deletes nothing.
TEST_F(Profiles, TheOperationsByFileReachOnlyAListedProfile)
{
    std::unique_ptr<CUserProfile> ann(CreateUserProfile(u"Ann"));
    ASSERT_TRUE(ann);
    CUserProfile other;
    other.m_strPlayerName.Assign(u"Ann");
    other.m_nMainStep = 5;
    ASSERT_TRUE(EnterUserProfileFolder());
    ASSERT_TRUE(other.Save(u"Profile_zz.udt"));
    PutUser("Profile_bad.udt", "broken");
    PutUser("settings.cfg", "kept");
    ASSERT_EQ(ScanUserProfiles(), 2);
    const std::string annFile = qxplat::Utf16ToUtf8(ann->m_strProfileFile.c_str());
    EXPECT_TRUE(FindUserProfileFile(u"Profile_zz.udt"));
    EXPECT_EQ(FindUserProfileFile(u"PROFILE_ZZ.UDT"), nullptr);
    EXPECT_EQ(FindUserProfileFile(u""), nullptr);

    bool damaged = true;
    std::unique_ptr<CUserProfile> second(LoadUserProfileFile(u"Profile_zz.udt", &damaged));
    ASSERT_TRUE(second);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(second->m_nMainStep, 5);
    EXPECT_TRUE(second->m_strProfileFile.Equals(u"Profile_zz.udt"));
    EXPECT_EQ(LoadUserProfileFile(nullptr, &damaged), nullptr);
    EXPECT_FALSE(damaged);
    const std::u16string path = Wide(User("Profile_zz.udt"));
    for (const char16_t* file : {u"settings.cfg", u"Profile_bad.udt", u"..\\user\\Profile_zz.udt", path.c_str()}) {
        EXPECT_EQ(LoadUserProfileFile(file, &damaged), nullptr) << qxplat::Utf16ToUtf8(file);
        EXPECT_TRUE(damaged);
        EXPECT_FALSE(DeleteUserProfileFile(file)) << qxplat::Utf16ToUtf8(file);
    }
    EXPECT_EQ(GetUser("settings.cfg"), "kept");
    EXPECT_EQ(GetUser("Profile_bad.udt"), "broken");
    EXPECT_TRUE(Exists(User("Profile_zz.udt")));

    // The second Ann deleted: the first stays, and the name finds her.
    EXPECT_TRUE(DeleteUserProfileFile(u"Profile_zz.udt"));
    EXPECT_FALSE(Exists(User("Profile_zz.udt")));
    EXPECT_TRUE(Exists(User(annFile)));
    ASSERT_TRUE(FindUserProfileEntry(u"Ann"));
    EXPECT_TRUE(FindUserProfileEntry(u"Ann")->m_strFile.Equals(ann->m_strProfileFile.c_str()));
}

// The profile list and the leftover sweep walk the per-user folder alike: its
// files to the last name listed, never a folder of a matching name, and
// nothing at all, not even the current folder, when the folder is missing.
TEST_F(Profiles, TheFolderWalksSeeEveryFileAndNoFolderOrOtherPlace)
{
    std::unique_ptr<CUserProfile> ann(CreateUserProfile(u"Ann"));
    ASSERT_TRUE(ann);
    const std::string annFile = qxplat::Utf16ToUtf8(ann->m_strProfileFile.c_str());
    // "Profile_z.udt" and "settings.cfg.tmp" are the last names of their listings.
    fs::copy_file(User(annFile), User("Profile_z.udt"));
    fs::create_directories(User("Profile_m.udt/inner"));
    fs::create_directories(User("profile_game_1_L.tmp/inner"));
    for (const char* leftover : {"Profile_z.udt.tmp", "settings.cfg.tmp"})
        PutUser(leftover, "cut");

    // A missing per-user folder lists and deletes nothing, here neither.
    ASSERT_TRUE(SetCurrentFolder(Wide(m_user).c_str(), true));
    SetUserProfileFolder(Wide(User("missing")).c_str());
    EXPECT_EQ(ScanUserProfiles(), 0);
    EXPECT_EQ(DeleteLeftoverTemporaries(), 0);
    EXPECT_TRUE(Exists(User("settings.cfg.tmp")));
    EXPECT_TRUE(g_LogLines.empty());

    SetUserProfileFolder(Wide(m_user).c_str());
    ASSERT_EQ(ScanUserProfiles(), 2);
    EXPECT_TRUE(g_arrUserProfiles.PtrAt(1)->m_strFile.Equals(u"Profile_z.udt"));
    EXPECT_EQ(LogLinesNaming("Profile_m.udt"), 0) << "a folder was read as a profile";
    EXPECT_EQ(DeleteLeftoverTemporaries(), 2);
    EXPECT_FALSE(Exists(User("settings.cfg.tmp")));
    EXPECT_FALSE(Exists(User("Profile_z.udt.tmp")));
    EXPECT_TRUE(Exists(User("profile_game_1_L.tmp/inner")));
    EXPECT_EQ(LogLinesNaming("profile_game_1_L.tmp"), 0);
}

// A file of the per-user folder whose name is no bare name of it is never
// listed, and so never loaded, written or deleted: its name leads elsewhere
// ("..\\victim.udt" is the folder above's victim.udt) or stands for other
// bytes (two names that are not UTF-8 both read as one U+FFFD name).
TEST_F(Profiles, AFileNamedOtherThanByABareNameIsNeverReached)
{
    // The player outside the folder, and a temporary beside her.
    CUserProfile victim;
    victim.m_strPlayerName.Assign(u"Victim");
    ASSERT_TRUE(SetCurrentFolder(Wide(m_dir.Path()).c_str(), false));
    ASSERT_TRUE(victim.Save(u"victim.udt"));
    const std::string victimBytes = qxtest::ReadFileBytes(m_dir / "victim.udt");
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "victim.udt.tmp", "cut", 3));
    auto stamp = [this](const char* name) {
        std::error_code gone;
        return fs::last_write_time(m_dir / name, gone);
    };
    const auto victimStamp = stamp("victim.udt"), tmpStamp = stamp("victim.udt.tmp");

    std::unique_ptr<CUserProfile> ann(CreateUserProfile(u"Ann"));
    ASSERT_TRUE(ann);
    // Profiles whose names are no bare names, each whole as a profile.
    auto profileBytes = [this](const char16_t* player) {
        CUserProfile p;
        p.m_strPlayerName.Assign(player);
        EXPECT_TRUE(SetCurrentFolder(Wide(m_dir.Path()).c_str(), false));
        EXPECT_TRUE(p.Save(u"made.bin"));
        return qxtest::ReadFileBytes(m_dir / "made.bin");
    };
    const std::vector<std::pair<std::string, std::string>> strays = {
        {"..\\victim.udt", victimBytes},
        {"a\\..\\..\\victim.udt", victimBytes},
        {"..\\victim.udt.tmp", "cut"},
        {"Pro:file.udt", profileBytes(u"Colon")},
        {"Profile\x01.udt", profileBytes(u"Control")},
        {"Profile_\xFE.udt", profileBytes(u"Ivy")},
        {"Profile_\xFF.udt", profileBytes(u"Jo")},
    };
    for (const auto& [name, bytes] : strays)
        PutUser(name, bytes);

    // The list: Ann alone. Every player listed deleted, then a start.
    std::vector<std::u16string> names;
    for (int i = 0; i < ScanUserProfiles(); ++i)
        names.emplace_back(g_arrUserProfiles.PtrAt(static_cast<uint32_t>(i))->m_strName.c_str());
    EXPECT_EQ(names, std::vector<std::u16string>{u"Ann"});
    for (int turn = 0; turn < 10 && ScanUserProfiles() > 0; ++turn)
        EXPECT_TRUE(DeleteUserProfileFile(CGString(g_arrUserProfiles.PtrAt(0)->m_strFile).c_str()));
    EXPECT_EQ(ScanUserProfiles(), 0);
    EXPECT_EQ(DeleteLeftoverTemporaries(), 0);
    bool damaged = false, unknown = false;
    for (const char16_t* file : {u"..\\victim.udt", u"a\\..\\..\\victim.udt", u"Pro:file.udt"}) {
        std::unique_ptr<CUserProfile> last(LoadLastUserProfile(u"Victim", file, &damaged, &unknown));
        EXPECT_EQ(last, nullptr) << qxplat::Utf16ToUtf8(file);
    }
    for (const char16_t* name : {u"Victim", u"Colon", u"Control", u"Ivy", u"Jo"}) {
        std::unique_ptr<CUserProfile> loaded(LoadUserProfile(name, &damaged));
        EXPECT_EQ(loaded, nullptr) << qxplat::Utf16ToUtf8(name);
    }

    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "victim.udt"), victimBytes);
    EXPECT_EQ(qxtest::ReadFileBytes(m_dir / "victim.udt.tmp"), "cut");
    EXPECT_EQ(stamp("victim.udt"), victimStamp) << "the file outside was written";
    EXPECT_EQ(stamp("victim.udt.tmp"), tmpStamp);
    for (const auto& [name, bytes] : strays)
        EXPECT_EQ(GetUser(name), bytes) << name;
}

TEST(Achievements, NamesByTheirLowestBit)
{
    struct Case {
        uint32_t mask;
        const char* name;
    };
    const Case cases[] = {
        {0, "var_HO_Quick"},           {1, "var_HO_Quick"},         {2, "var_HO_Sniper"},
        {0x6, "var_HO_Sniper"},        {1u << 5, "var_HO_NoHint_All"}, {1u << 11, "var_Video"},
        {1u << 15, "var_5Hours"},      {1u << 19, "var_Animals"},   {1u << 24, "var_SimLife"},
        {1u << 28, "var_BomberMan"},   {1u << 30, "var_Amulet_NoHint"}, {0x80000000u, "var_AllAchievements"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qxplat::Utf16ToUtf8(GetAchievementVarName(c.mask)), c.name) << c.mask;
    for (int bit = 0; bit < kAchievementCount; ++bit)
        EXPECT_EQ(GetAchievementVarName(1u << bit), g_szAchievementVarNames[bit]);
}

} // namespace
