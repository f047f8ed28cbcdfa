// The player windows through the application object and the frame loop:
// the first start without players, the name check, the player list's
// delete, damaged-file and full-list paths, the difficulty, language and
// about windows, and the current player kept in the settings.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/mem_buffer.h"
#include "core/str_loc_table.h"
#include "game/documents/lang_list.h"
#include "game/windows/gui_wnd_about.h"
#include "game/windows/gui_wnd_advanced_mode.h"
#include "game/windows/gui_wnd_enter_name.h"
#include "game/windows/gui_wnd_language.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "game/windows/gui_wnd_players.h"
#include "gui/gui_check_box.h"
#include "gui/gui_container.h"
#include "gui/gui_control_parts.h"
#include "gui/gui_edit_string.h"
#include "gui/gui_static_text.h"
#include "gui/gui_str_list.h"
#include "platform/file_api.h"
#include "support/local_time.h"

#include "wnd_players_fixture.h"

namespace {

using namespace QX20;
using playerstest::PlayerWindowsTest;

constexpr const char16_t* kPlayersWnd = u"wnd_players.wnd";
constexpr const char16_t* kEntryWnd = u"wnd_entername.wnd";

using PlayersBoxes = std::vector<std::string>;

// ---- the current player

TEST_F(PlayerWindowsTest, FirstStartCreatesTheFirstPlayerWithoutShowingTheList)
{
    bool listShown = false;
    m_onTurn = [&] {
        CRefPtr<CGUIControl3> list = Window(kPlayersWnd);
        listShown = listShown || (list && (list->GetGUICtrlFlags() & kGUICtrl_Visible));
    };
    // Cancelled twice (No, then Escape): the entry opens again each time.
    OnStill(kEntryWnd, [&] { Press(kEntryWnd, u"btn_no"); });
    OnStill(kEntryWnd, [&] { Key(qxplat::VK_ESCAPE); });
    OnStill(kEntryWnd, [&] { TypeName(u"Anna"); });
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_FALSE(listShown);
    EXPECT_FALSE(IsOpen(kPlayersWnd));
    EXPECT_FALSE(IsOpen(kEntryWnd));
    EXPECT_EQ(CurrentName(), "Anna");
    EXPECT_EQ(StoredName(), "Anna");
    EXPECT_EQ(ScanUserProfiles(), 1);
    EXPECT_TRUE(m_logic.m_boxes.empty());
}

TEST_F(PlayerWindowsTest, QuittingAtTheFirstEntryLeavesWithoutAPlayer)
{
    OnStill(kEntryWnd, [&] { qxplat::PostQuitMessage(0); });
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(m_logic.m_blQuit);
    EXPECT_EQ(CurrentName(), "(none)");
    EXPECT_FALSE(IsOpen(kPlayersWnd));
    EXPECT_EQ(ScanUserProfiles(), 0);
}

struct ChooseProfileCase {
    const char* name;
    const char16_t* stored;  // "CurUserProfile"; null: absent
    bool damageBen;          // Ben's file is broken after the scan
    bool damaged;
    const char* current;
    // The settings' name is at fault, not a player's file: no file holds it.
    bool unknown = false;
};

class ChooseProfileAtStart : public PlayerWindowsTest, public ::testing::WithParamInterface<ChooseProfileCase> {};

TEST_P(ChooseProfileAtStart, TheStoredPlayerBecomesCurrentOrIsReported)
{
    const ChooseProfileCase& c = GetParam();
    MakePlayers({u"Anna", u"Ben"});
    if (c.damageBen) {
        ScanUserProfiles();
        const CGString file = FindUserProfileEntry(u"Ben")->m_strFile;
        EnterUserProfileFolder();
        CGFile f;
        ASSERT_TRUE(f.Create(file.c_str()));
        ASSERT_TRUE(f.WriteBytes("broken", 6));
    }
    if (c.stored)
        m_logic.GetSettings()->SetValue(u"CurUserProfile", c.stored);
    EXPECT_EQ(m_logic.ChooseProfile(false), c.damaged);
    EXPECT_EQ(m_logic.IsLastPlayerUnknown(), c.unknown);
    EXPECT_EQ(CurrentName(), c.current);
    // A player whose file is there but does not read stays the one the key
    // names; a name no file holds leaves the key empty, as does no key.
    const bool kept = c.damaged && !c.unknown;
    EXPECT_EQ(StoredName(), kept ? qxplat::Utf16ToUtf8(c.stored)
                                 : std::string(c.current == std::string("(none)") ? "" : c.current));
    // With a player current nothing is looked up again.
    if (m_logic.PeekProfile()) {
        m_logic.GetSettings()->SetValue(u"CurUserProfile", u"Nobody");
        EXPECT_FALSE(m_logic.ChooseProfile(false));
        EXPECT_EQ(CurrentName(), c.current);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Players, ChooseProfileAtStart,
    ::testing::Values(ChooseProfileCase{"Stored", u"Ben", false, false, "Ben"},
                      ChooseProfileCase{"NoKey", nullptr, false, false, "(none)"},
                      // What a deleted last player leaves behind is no damage.
                      ChooseProfileCase{"EmptyKey", u"", false, false, "(none)"},
                      ChooseProfileCase{"Missing", u"Carl", false, true, "(none)", true},
                      ChooseProfileCase{"Damaged", u"Ben", true, true, "(none)"},
                      // Ben's broken file may be the one that held the name.
                      ChooseProfileCase{"MissingBesideADamagedFile", u"Carl", true, true, "(none)"},
                      // Names match exactly: another case is another player.
                      ChooseProfileCase{"OtherCase", u"anna", false, true, "(none)", true}),
    [](const ::testing::TestParamInfo<ChooseProfileCase>& info) { return std::string(info.param.name); });

// The settings' file of the last player tells two players of one name apart;
// a file that does not read is not taken for its namesake; a file listed under
// another name, one no longer there, or a text that names no file of the
// folder leaves the choice to the name.
struct StoredFileCase {
    const char* name;
    const char16_t* stored;  // "CurUserProfile"
    int fileOf;              // "CurUserProfileFile": 1 Ben's, 2 the other Ben's, 3 Anna's, 0 one not there, -1 the other Ben's full path
    bool damageBen;          // the first Ben's file is broken
    bool damaged;
    int current;  // the player now current, as above; 0 none
};

class StoredFileAtStart : public PlayerWindowsTest, public ::testing::WithParamInterface<StoredFileCase> {};

TEST_P(StoredFileAtStart, TheStoredFilePicksAmongNamesakes)
{
    const StoredFileCase& c = GetParam();
    MakePlayers({u"Anna", u"Ben"});
    // Listed after the first Ben: the name alone finds him first.
    MakeNamesake(u"Ben", u"Profile_zz.udt");
    ScanUserProfiles();
    ASSERT_FALSE(FindUserProfileEntry(u"Ben")->m_strFile.Equals(u"Profile_zz.udt"));
    const CGString bens = FindUserProfileEntry(u"Ben")->m_strFile;
    const CGString anna = FindUserProfileEntry(u"Anna")->m_strFile;
    auto fileOf = [&](int n) -> std::u16string {
        switch (n) {
        case 1: return bens.c_str();
        case 2: return u"Profile_zz.udt";
        case 3: return anna.c_str();
        case -1: return qxtest::Wide(m_dir / "Profile_zz.udt");
        default: return u"Profile_gone.udt";
        }
    };
    if (c.damageBen)
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / qxplat::Utf16ToUtf8(bens.c_str()), "broken", 6));
    const std::u16string file = fileOf(c.fileOf);
    m_logic.GetSettings()->SetValue(u"CurUserProfile", c.stored);
    m_logic.GetSettings()->SetValue(u"CurUserProfileFile", file.c_str());
    EXPECT_EQ(m_logic.ChooseProfile(false), c.damaged);
    EXPECT_FALSE(m_logic.IsLastPlayerUnknown());
    const CUserProfile* current = m_logic.PeekProfile();
    if (c.current == 0) {
        EXPECT_EQ(current, nullptr);
        // The player whose file did not read stays the last one, file and all.
        EXPECT_EQ(StoredName(), qxplat::Utf16ToUtf8(c.stored));
        EXPECT_EQ(StoredFile(), qxplat::Utf16ToUtf8(file.c_str()));
        return;
    }
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(qxplat::Utf16ToUtf8(current->m_strProfileFile.c_str()), qxplat::Utf16ToUtf8(fileOf(c.current).c_str()));
    EXPECT_EQ(StoredName(), CurrentName());
    EXPECT_EQ(StoredFile(), qxplat::Utf16ToUtf8(current->m_strProfileFile.c_str()));
}

INSTANTIATE_TEST_SUITE_P(
    Players, StoredFileAtStart,
    ::testing::Values(StoredFileCase{"TheOtherBen", u"Ben", 2, false, false, 2},
                      StoredFileCase{"TheFirstBen", u"Ben", 1, false, false, 1},
                      StoredFileCase{"ADamagedBenIsNotTakenForHisNamesake", u"Ben", 1, true, true, 0},
                      StoredFileCase{"AFileOfAnotherNameIsLeftFromBefore", u"Anna", 2, false, false, 3},
                      StoredFileCase{"AFileNoLongerThere", u"Ben", 0, false, false, 1},
                      StoredFileCase{"APathIsNoFileOfTheFolder", u"Ben", -1, false, false, 1}),
    [](const ::testing::TestParamInfo<StoredFileCase>& info) { return std::string(info.param.name); });

// The welcome label follows the current player; the settings keep the name.
class CPlayersMenuWnd : public CGUIWnd3 {
public:
    const char16_t* GetLocString(const char16_t* id) const override
    {
        return id && std::u16string_view(id) == u"WELCOME_GUEST" ? u"Welcome, guest" : id;
    }
};

TEST_F(PlayerWindowsTest, SwitchingThePlayerRenamesTheWelcomeKeepsTheNameAndWritesThePlayerWhoGoes)
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CPlayersMenuWnd);
    wnd->SetID(u"wnd_mainmenu");
    auto buttons = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3);
    buttons->SetID(u"container_buttons");
    auto welcome = CRefPtr<CGUIStaticText3>::Adopt(new CGUIStaticText3);
    welcome->SetID(u"stext_welcome");
    ASSERT_TRUE(buttons->AddChild(welcome.Get()) && wnd->AddChild(buttons.Get()));
    ASSERT_TRUE(m_logic.m_wndMain.Attach(wnd.Get()));

    MakePlayers({u"Anna", u"Ben"});
    bool damaged = true;
    CUserProfile* anna = LoadUserProfile(u"Anna", &damaged);
    ASSERT_NE(anna, nullptr);
    anna->m_nMainStep = 7;  // not saved yet: the switch writes it as Anna goes
    m_logic.SetCurrentProfile(anna);
    EXPECT_EQ(qxplat::Utf16ToUtf8(welcome->GetText()), "Anna");
    m_logic.SetCurrentProfile(LoadUserProfile(u"Ben", &damaged));
    EXPECT_EQ(qxplat::Utf16ToUtf8(welcome->GetText()), "Ben");
    m_logic.SetCurrentProfile(nullptr);
    EXPECT_EQ(qxplat::Utf16ToUtf8(welcome->GetText()), "Welcome, guest");
    EXPECT_EQ(StoredName(), "");
    CUserProfile* again = LoadUserProfile(u"Anna", &damaged);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_nMainStep, 7);
    delete again;

    // The key is in the file written.
    m_logic.SetCurrentProfile(LoadUserProfile(u"Ben", &damaged));
    CMainLogic reread;
    reread.SetFolders(u"", u"", qxtest::Wide(m_dir.Path()));
    ASSERT_TRUE(reread.LoadSettings());
    EXPECT_EQ(qxplat::Utf16ToUtf8(reread.GetSettings()->GetValue(u"CurUserProfile")), "Ben");
    reread.ExitCleanUp();

    m_logic.m_wndMain.Detach();
    wnd->Clear();
}


// A switch away from a player whose writes fail, by a player picked in the
// list or a new one made: the one who goes is written first, and when the
// disk is still full the player is asked. Staying (Yes, Escape: anything
// but No) keeps that player with what memory holds and the list open, and
// leaves nothing made; No switches and loses what was not saved. The new
// player's own failure is said, whatever was said of the other. The
// current player picked again stays as memory holds it.
enum class SwitchBy { Pick, New };
enum class SwitchFault { None, DiskFull, AnnasFileOnly };

struct SwitchWhileFailingCase {
    const char* name;
    SwitchBy by;
    const char16_t* player;  // the row picked, or the new player's name
    SwitchFault fault;       // at the switch
    int answer;              // to the question, when one is asked
    PlayersBoxes boxes;
    bool listStaysOpen;
    std::string current;
    int currentStep;         // in memory
    int annaStepOnDisk;      // the step Anna's file holds afterwards
    int playersOnDisk;       // files once room is made, before the next write
};

void PrintTo(const SwitchWhileFailingCase& c, std::ostream* out) { *out << c.name; }

class PlayerSwitchFaults : public PlayerWindowsTest {
protected:
    void TearDown() override
    {
        qxplat::ClearFileFaults();
        PlayerWindowsTest::TearDown();
    }
    static void FillTheDisk()
    {
        qxplat::FileFaults faults;
        faults.writeBudget = 0;
        qxplat::SetFileFaults(faults);
    }
    // Only Anna's file refuses its changes, as a file of its own would.
    void RefuseAnnasFile()
    {
        ScanUserProfiles();
        m_annasFile = FindUserProfileEntry(u"Anna")->m_strFile.c_str();
        qxplat::FileFaults faults;
        faults.pfnMayChange = [](qxplat::FileChange, const std::u16string& path, void* context) {
            return path.find(*static_cast<std::u16string*>(context)) == std::u16string::npos;
        };
        faults.pMayChangeContext = &m_annasFile;
        qxplat::SetFileFaults(faults);
    }
    void PickInTheList(const char16_t* player)
    {
        OnStill(kPlayersWnd, [this, player] {
            ASSERT_TRUE(Child<CGUIStrList3>(kPlayersWnd, u"strlist_players")->SelectString(player));
            Press(kPlayersWnd, u"btn_ok");
        });
    }
    // "CurUserProfile" as settings.cfg holds it on disk.
    std::string StoredOnDisk() const
    {
        CGFile file;
        CGMemBuffer bytes;
        if (!file.OpenNoSearch(qxtest::Wide(m_dir / "settings.cfg").c_str(), qxplat::GENERIC_READ) ||
            !file.ReadAll(bytes))
            return "(no file)";
        auto table = CRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
        table->ParseBytes(bytes.GetData(), bytes.GetSize(), false);
        const char16_t* value = table->GetValue(u"CurUserProfile");
        return value ? qxplat::Utf16ToUtf8(value) : std::string("(absent)");
    }
    std::u16string m_annasFile;
};

class PlayerSwitchWhileFailing : public PlayerSwitchFaults,
                                 public ::testing::WithParamInterface<SwitchWhileFailingCase> {};

TEST_P(PlayerSwitchWhileFailing, ThePlayerWhoGoesIsWrittenOrAskedAboutAndStayingIsTheDefault)
{
    const SwitchWhileFailingCase& c = GetParam();
    MakePlayers({u"Anna", u"Ben"});
    m_logic.LoadSettings();
    bool damaged = false;
    m_logic.SetCurrentProfile(LoadUserProfile(u"Anna", &damaged));
    FillTheDisk();
    m_logic.PeekProfile()->m_nMainStep = 7;
    EXPECT_FALSE(m_logic.SaveProfile());
    EXPECT_TRUE(m_logic.TakeWriteFailedReport()) << "Anna's failure is said";
    if (c.fault == SwitchFault::None)
        qxplat::ClearFileFaults();
    else if (c.fault == SwitchFault::AnnasFileOnly)
        RefuseAnnasFile();
    if (c.answer)
        m_logic.m_answers = {c.answer};
    if (c.by == SwitchBy::Pick) {
        PickInTheList(c.player);
    } else {
        OnStill(kPlayersWnd, [&] { Press(kPlayersWnd, u"btn_new"); });
        OnStill(kEntryWnd, [&] { TypeName(c.player); });
    }
    bool stayedOpen = false;
    if (c.listStaysOpen)
        Then([&] { return !m_logic.m_boxes.empty() && IsStill(kPlayersWnd); },
             [&] {
                 stayedOpen = true;
                 Key(qxplat::VK_ESCAPE);
             });
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(stayedOpen, c.listStaysOpen);
    EXPECT_EQ(m_logic.m_boxes, c.boxes);
    EXPECT_EQ(CurrentName(), c.current);
    EXPECT_EQ(m_logic.PeekProfile()->m_nMainStep, c.currentStep);

    // The player now current is told of a failure of their own.
    FillTheDisk();
    EXPECT_FALSE(m_logic.SaveProfile());
    EXPECT_EQ(m_logic.TakeWriteFailedReport(), c.current != "Anna")
        << "a failure of a player now current is said; Anna's goes on unsaid";
    qxplat::ClearFileFaults();
    CUserProfile* anna = LoadUserProfile(u"Anna", &damaged);
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->m_nMainStep, c.annaStepOnDisk);
    delete anna;
    EXPECT_EQ(ScanUserProfiles(), c.playersOnDisk) << "a player who stays leaves no new file";

    // The next write that works carries what the player who stayed played.
    EXPECT_TRUE(m_logic.SaveProfile());
    anna = LoadUserProfile(u"Anna", &damaged);
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->m_nMainStep, c.current == "Anna" ? 7 : c.annaStepOnDisk);
    delete anna;
}

constexpr int kSwitchYes = CGUIWndMessageBox::kResultYes;
constexpr int kSwitchNo = CGUIWndMessageBox::kResultNo;
constexpr int kSwitchEscape = CGUIWndMessageBox::kResultEscape;
const PlayersBoxes kSwitchAsked{"msgPlayerLeaveUnsaved"};

INSTANTIATE_TEST_SUITE_P(
    PlayerWindowsTest, PlayerSwitchWhileFailing,
    ::testing::Values(
        SwitchWhileFailingCase{"RoomMadeBeforeThePick", SwitchBy::Pick, u"Ben", SwitchFault::None, 0, {}, false,
                               "Ben", 0, 7, 2},
        SwitchWhileFailingCase{"PickStaysWithYes", SwitchBy::Pick, u"Ben", SwitchFault::DiskFull, kSwitchYes,
                               kSwitchAsked, true, "Anna", 7, 0, 2},
        SwitchWhileFailingCase{"PickStaysWithEscape", SwitchBy::Pick, u"Ben", SwitchFault::DiskFull, kSwitchEscape,
                               kSwitchAsked, true, "Anna", 7, 0, 2},
        SwitchWhileFailingCase{"PickSwitchesWithNo", SwitchBy::Pick, u"Ben", SwitchFault::DiskFull, kSwitchNo,
                               kSwitchAsked, false, "Ben", 0, 0, 2},
        SwitchWhileFailingCase{"RoomMadeBeforeTheNewPlayer", SwitchBy::New, u"Carl", SwitchFault::None, 0, {}, false,
                               "Carl", 0, 7, 3},
        SwitchWhileFailingCase{"NewPlayerStaysWithEscape", SwitchBy::New, u"Carl", SwitchFault::DiskFull,
                               kSwitchEscape, kSwitchAsked, true, "Anna", 7, 0, 2},
        // The new player's file would have room: asked before it is made, it is not.
        SwitchWhileFailingCase{"NewPlayerStaysWhereOnlyTheOldFileFails", SwitchBy::New, u"Carl",
                               SwitchFault::AnnasFileOnly, kSwitchYes, kSwitchAsked, true, "Anna", 7, 0, 2},
        // On a full disk the new player plays in memory only.
        SwitchWhileFailingCase{"NewPlayerSwitchesWithNo", SwitchBy::New, u"Carl", SwitchFault::DiskFull, kSwitchNo,
                               kSwitchAsked, false, "Carl", 0, 0, 2},
        SwitchWhileFailingCase{"TheSamePlayerPickedAgain", SwitchBy::Pick, u"Anna", SwitchFault::DiskFull, 0, {},
                               false, "Anna", 7, 0, 2}),
    [](const ::testing::TestParamInfo<SwitchWhileFailingCase>& info) { return std::string(info.param.name); });

// A switch on a full disk leaves settings.cfg naming the player who went;
// once there is room, picking the player who plays again writes it.
TEST_F(PlayerSwitchFaults, ThePlayerPickedAgainWritesTheSettingsAFailedSwitchLeft)
{
    MakePlayers({u"Anna", u"Ben"});
    m_logic.LoadSettings();
    bool damaged = false;
    m_logic.SetCurrentProfile(LoadUserProfile(u"Anna", &damaged));
    FillTheDisk();
    m_logic.m_answers = {CGUIWndMessageBox::kResultNo};
    PickInTheList(u"Ben");
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_EQ(CurrentName(), "Ben");
    qxplat::ClearFileFaults();
    EXPECT_EQ(StoredOnDisk(), "Anna") << "the switch's settings write failed";

    PickInTheList(u"Ben");
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(CurrentName(), "Ben");
    EXPECT_EQ(StoredOnDisk(), "Ben");
}

// ---- names


struct PlayerNameCase {
    const char* name;
    std::u16string text;
    bool typed;           // else given through the field's SetText (the font may lack the letters)
    const char* warning;  // null: accepted
    const char* created;  // the new player's name
};

class PlayerNames : public PlayerWindowsTest, public ::testing::WithParamInterface<PlayerNameCase> {};

TEST_P(PlayerNames, ANewNameIsCheckedBeforeThePlayerIsMade)
{
    const PlayerNameCase& c = GetParam();
    MakePlayers({u"Anna"});
    OnStill(kPlayersWnd, [&] { Press(kPlayersWnd, u"btn_new"); });
    OnStill(kEntryWnd, [&] {
        if (c.typed) {
            TypeName(c.text);
            return;
        }
        CRefPtr<CGUIEditString3> field = Child<CGUIEditString3>(kEntryWnd, u"edit_name");
        ASSERT_TRUE(field);
        field->SetText(c.text.c_str());
        Key(qxplat::VK_RETURN);
    });
    const bool duplicate = c.warning && std::string(c.warning) == "guiplayers_msg_DuplicatedName";
    if (c.warning) {
        // A refused name keeps the entry open; a duplicate opens a new one.
        Then([&] { return !m_logic.m_boxes.empty(); }, [] {});
        OnStill(kEntryWnd, [&] { Key(qxplat::VK_ESCAPE); }, duplicate);
        OnStill(kPlayersWnd, [&] { Key(qxplat::VK_ESCAPE); });
    }
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(m_logic.m_boxes, c.warning ? PlayersBoxes{c.warning} : PlayersBoxes{});
    EXPECT_EQ(CurrentName(), c.created ? c.created : "(none)");
    EXPECT_EQ(ScanUserProfiles(), c.created ? 2 : 1);
    EXPECT_FALSE(IsOpen(kPlayersWnd));
}

INSTANTIATE_TEST_SUITE_P(
    Players, PlayerNames,
    ::testing::Values(
        PlayerNameCase{"TwoWords", u"Anna Lee", true, "guiname_msg_NonAlphanumChars", nullptr},
        PlayerNameCase{"Hyphen", u"Anna-Lee", true, "guiname_msg_NonAlphanumChars", nullptr},
        PlayerNameCase{"ThreeBlanks", u"   ", true, "guiname_msg_EmptyName", nullptr},
        PlayerNameCase{"Empty", u"", true, "guiname_msg_EmptyName", nullptr},
        PlayerNameCase{"BlanksAndTab", u" \t ", false, "guiname_msg_EmptyName", nullptr},
        PlayerNameCase{"CaseVariant", u"aNNA", true, "guiplayers_msg_DuplicatedName", nullptr},
        PlayerNameCase{"Digits", u"2024", true, nullptr, "2024"},
        PlayerNameCase{"Typed", u"Ben", true, nullptr, "Ben"},
        PlayerNameCase{"Accents", u"Caf\u00e9", false, nullptr, "Caf\xC3\xA9"},
        PlayerNameCase{"Cyrillic", u"\u0416\u0443\u043a", false, nullptr, "\xD0\x96\xD1\x83\xD0\xBA"},
        PlayerNameCase{"SurrogatePair", u"Ann\U0001F600", false, "guiname_msg_NonAlphanumChars", nullptr}),
    [](const ::testing::TestParamInfo<PlayerNameCase>& info) { return std::string(info.param.name); });

// ---- the player list

TEST_F(PlayerWindowsTest, DeletingTheCurrentPlayerLeavesNoneCurrent)
{
    MakePlayers({u"Anna", u"Ben"});
    bool damaged = false;
    m_logic.SetCurrentProfile(LoadUserProfile(u"Anna", &damaged));
    m_logic.m_answers = {2};  // Yes
    OnStill(kPlayersWnd, [&] {
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kPlayersWnd, u"strlist_players");
        ASSERT_TRUE(list);
        // The current player is selected when the list opens.
        EXPECT_EQ(qxplat::Utf16ToUtf8(list->GetCurSelString()), "Anna");
        Press(kPlayersWnd, u"btn_del");
    });
    Then([&] { return !m_logic.m_boxes.empty(); }, [] {});
    OnStill(kPlayersWnd, [&] {
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kPlayersWnd, u"strlist_players");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetCount(), 1);
        Key(qxplat::VK_ESCAPE);
    }, false);
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(m_logic.m_boxes, PlayersBoxes{"Delete the player \"Anna\"?"});
    EXPECT_EQ(CurrentName(), "(none)");
    EXPECT_EQ(StoredName(), "");
    EXPECT_EQ(ScanUserProfiles(), 1);
    EXPECT_EQ(FindUserProfileEntry(u"Anna"), nullptr);
}

TEST_F(PlayerWindowsTest, AnsweringNoKeepsThePlayer)
{
    MakePlayers({u"Anna"});
    m_logic.m_answers = {4};
    OnStill(kPlayersWnd, [&] {
        Child<CGUIStrList3>(kPlayersWnd, u"strlist_players")->SetCurSel(0);
        Press(kPlayersWnd, u"btn_del");
    });
    Then([&] { return !m_logic.m_boxes.empty(); }, [] {});
    OnStill(kPlayersWnd, [&] { Key(qxplat::VK_ESCAPE); }, false);
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(ScanUserProfiles(), 1);
}

TEST_F(PlayerWindowsTest, DeletingTheLastPlayerOpensTheNameEntry)
{
    MakePlayers({u"Anna"});
    bool damaged = false;
    m_logic.SetCurrentProfile(LoadUserProfile(u"Anna", &damaged));
    m_logic.m_answers = {2};
    OnStill(kPlayersWnd, [&] { Press(kPlayersWnd, u"btn_del"); });
    OnStill(kEntryWnd, [&] { TypeName(u"Cleo"); });
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(CurrentName(), "Cleo");
    EXPECT_EQ(StoredName(), "Cleo");
    EXPECT_EQ(ScanUserProfiles(), 1);
    EXPECT_FALSE(IsOpen(kPlayersWnd));
}

TEST_F(PlayerWindowsTest, ADamagedPlayerIsReportedAndNotTaken)
{
    MakePlayers({u"Anna", u"Ben"});
    bool damaged = false;
    m_logic.SetCurrentProfile(LoadUserProfile(u"Anna", &damaged));
    OnStill(kPlayersWnd, [&] {
        // Damaged after the list was filled: the pick reads the file again.
        const CGString file = FindUserProfileEntry(u"Ben")->m_strFile;
        EnterUserProfileFolder();
        CGFile f;
        ASSERT_TRUE(f.Create(file.c_str()));
        ASSERT_TRUE(f.WriteBytes("broken", 6));
        f.Close();
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kPlayersWnd, u"strlist_players");
        ASSERT_TRUE(list->SelectString(u"Ben"));
        Press(kPlayersWnd, u"btn_ok");
    });
    Then([&] { return !m_logic.m_boxes.empty(); }, [] {});
    OnStill(kPlayersWnd, [&] {
        EXPECT_EQ(CurrentName(), "Anna");
        // The list, refilled, leaves the damaged player out.
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kPlayersWnd, u"strlist_players");
        ASSERT_TRUE(list->SelectString(u"Anna"));
        Press(kPlayersWnd, u"btn_ok");
    }, false);
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(m_logic.m_boxes, PlayersBoxes{"CorruptUserFile"});
    EXPECT_EQ(CurrentName(), "Anna");
    EXPECT_FALSE(IsOpen(kPlayersWnd));
}

TEST_F(PlayerWindowsTest, PickingAPlayerMakesItCurrent)
{
    MakePlayers({u"Anna", u"Ben"});
    OnStill(kPlayersWnd, [&] {
        ASSERT_TRUE(Child<CGUIStrList3>(kPlayersWnd, u"strlist_players")->SelectString(u"Ben"));
        Press(kPlayersWnd, u"btn_ok");
    });
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(CurrentName(), "Ben");
    EXPECT_EQ(StoredName(), "Ben");
    EXPECT_TRUE(m_logic.m_boxes.empty());
}

// A local calendar time as the platform counts file times.
uint64_t PlayersFileTime(int year, int month, int day, int hour, int minute, int second)
{
    return (static_cast<uint64_t>(qxtest::LocalTime(year, month, day, hour, minute, second)) + 11644473600ull) *
           10000000ull;
}

// The file's last write put at that file time.
void PlayersTouch(const std::string& path, uint64_t fileTime)
{
    using namespace std::chrono;
    const auto seconds = static_cast<time_t>(fileTime / 10000000ull - 11644473600ull);
    std::filesystem::last_write_time(path, file_clock::from_sys(system_clock::from_time_t(seconds)));
}

// A listed profile as the players window reads it, and the label its row should show.
struct PlayersRow {
    const char16_t* name;
    uint64_t time;
    const char* label;
};

// The labels of the rows, as the players window shows them for those listed profiles.
std::vector<std::string> PlayersRowLabels(const std::vector<PlayersRow>& rows)
{
    for (const PlayersRow& r : rows) {
        auto* entry = new CUserProfileEntry;
        entry->m_strName.Assign(r.name);
        entry->m_nLastWrite = r.time;
        if (!g_arrUserProfiles.Add(entry))
            delete entry;
    }
    std::vector<std::string> labels;
    for (const CGString& text : CGUIWndPlayers::RowTexts())
        labels.push_back(qxplat::Utf16ToUtf8(text.c_str()));
    FreeUserProfileList();
    return labels;
}

// Rows of one name are told apart by when each last played: to the minute,
// to the second where two share the minute, and numbered where even that,
// or the time itself, is alike. A name of its own shows alone.
TEST(PlayerWindows, NamesakeRowsSayWhenEachLastPlayed)
{
    const uint64_t t = PlayersFileTime(2025, 3, 4, 5, 6, 7);
    const uint64_t later = PlayersFileTime(2025, 3, 4, 5, 6, 50);
    const uint64_t other = PlayersFileTime(2025, 8, 9, 10, 11, 12);
    const std::vector<PlayersRow> rows = {
        {u"Anna", t, "Anna"},
        {u"Peggy", t, "Peggy (2025-03-04 05:06)"},
        {u"Peggy", other, "Peggy (2025-08-09 10:11)"},
        {u"Ben", t, "Ben (2025-03-04 05:06:07)"},
        {u"Ben", later, "Ben (2025-03-04 05:06:50)"},
        {u"Cleo", t, "Cleo (2025-03-04 05:06:07) #1"},
        {u"Cleo", t, "Cleo (2025-03-04 05:06:07) #2"},
        {u"Cleo", other, "Cleo (2025-08-09 10:11)"},
        {u"Dan", 0, "Dan #1"},
        {u"Dan", 0, "Dan #2"},
        // Names match exactly, as the players see them.
        {u"dan", t, "dan"},
    };
    const std::vector<std::string> labels = PlayersRowLabels(rows);
    ASSERT_EQ(labels.size(), rows.size());
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i], rows[i].label) << "row " << i;
}

// A name may hold any text (a file written or copied by hand), a number or
// a time too: every row's label is unique all the same. Labels unique as
// they are stay as they are; a number that another row's label holds is
// passed over.
TEST(PlayerWindows, EveryRowLabelIsUniqueWhateverTheNames)
{
    const uint64_t t = PlayersFileTime(2025, 3, 4, 5, 6, 7);
    const uint64_t other = PlayersFileTime(2025, 8, 9, 10, 11, 12);
    const std::vector<std::vector<PlayersRow>> sets = {
        // A name that reads like another row's number.
        {{u"Dan #1", 0, "Dan #1"}, {u"Dan", 0, "Dan #2"}, {u"Dan", 0, "Dan #3"}},
        {{u"Dan", 0, "Dan #2"}, {u"Dan", 0, "Dan #3"}, {u"Dan #1", 0, "Dan #1"}},
        {{u"Dan", 0, "Dan #1"}, {u"Dan #2", 0, "Dan #2"}, {u"Dan", 0, "Dan #3"}},
        // Numbered rows of two names, and a third name that holds the first number of one of them.
        {{u"Dan #1", 0, "Dan #1 #2"}, {u"Dan #1", 0, "Dan #1 #3"}, {u"Dan", 0, "Dan #1"}, {u"Dan", 0, "Dan #2"},
         {u"Dan #1 #1", 0, "Dan #1 #1"}},
        // A name that reads like a namesake's time, and one like a time and a number.
        {{u"Peggy (2025-03-04 05:06)", t, "Peggy (2025-03-04 05:06) #1"}, {u"Peggy", t, "Peggy (2025-03-04 05:06) #2"},
         {u"Peggy", other, "Peggy (2025-08-09 10:11)"}},
        {{u"Cleo", t, "Cleo (2025-03-04 05:06:07) #2"}, {u"Cleo", t, "Cleo (2025-03-04 05:06:07) #3"},
         {u"Cleo (2025-03-04 05:06:07) #1", 0, "Cleo (2025-03-04 05:06:07) #1"}},
        // Names without text.
        {{u"", 0, " #2"}, {u" #1", 0, " #1"}, {u"", 0, " #3"}},
        // Unique as they are: kept.
        {{u"Dan", 0, "Dan #1"}, {u"Dan", 0, "Dan #2"}, {u"Dan #1", 0, "Dan #1 #1"}, {u"Dan #1", 0, "Dan #1 #2"}},
    };
    for (size_t s = 0; s < sets.size(); ++s) {
        const std::vector<std::string> labels = PlayersRowLabels(sets[s]);
        ASSERT_EQ(labels.size(), sets[s].size());
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i], sets[s][i].label) << "set " << s << ", row " << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(labels[i], labels[j]) << "set " << s << ": rows " << j << " and " << i;
        }
    }
}

// Two players of one name, as a start that could not read the first one's
// file leaves them: each row stands for its own file. The current one's own
// row is selected when the list opens; OK takes the row's player, Delete
// deletes the row's file and its saves and no other.
TEST_F(PlayerWindowsTest, EachRowOfANameStandsForItsOwnFile)
{
    MakePlayers({u"Anna"});
    // Each Peggy has a saved level; both are listed after Anna.
    const char16_t* saves[2][2] = {{u"profile_game_1_Level0_Prague.dat", u"profile_game_index_1_Level0_Prague.dat.gid"},
                                   {u"profile_game_2_Level0_Prague.dat", u"profile_game_index_2_Level0_Prague.dat.gid"}};
    const char16_t* files[2] = {u"Profile_p1.udt", u"Profile_p2.udt"};
    const uint64_t played[2] = {PlayersFileTime(2025, 3, 4, 5, 6, 7), PlayersFileTime(2025, 8, 9, 10, 11, 12)};
    for (int i = 0; i < 2; ++i) {
        CUserProfile peggy;
        peggy.m_strPlayerName.Assign(u"Peggy");
        peggy.m_nMainStep = 3 + i;
        CLevelSaveSlot* slot = peggy.GetSaveSlot(u"Level0_Prague.dat");
        slot->m_strSaveFile.Assign(saves[i][0]);
        slot->m_strIndexFile.Assign(saves[i][1]);
        ASSERT_TRUE(EnterUserProfileFolder());
        ASSERT_TRUE(peggy.Save(files[i]));
        for (const char16_t* save : saves[i])
            ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / qxplat::Utf16ToUtf8(save), "save", 4));
        PlayersTouch(m_dir / qxplat::Utf16ToUtf8(files[i]), played[i]);
    }
    bool damaged = false;
    m_logic.SetCurrentProfile(LoadUserProfileFile(files[1], &damaged));
    auto rows = [&] {
        std::vector<std::string> out;
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kPlayersWnd, u"strlist_players");
        for (int i = 0; list && i < list->GetCount(); ++i)
            out.push_back(qxplat::Utf16ToUtf8(list->GetString(i)));
        return out;
    };
    OnStill(kPlayersWnd, [&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Anna", "Peggy (2025-03-04 05:06)", "Peggy (2025-08-09 10:11)"}));
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kPlayersWnd, u"strlist_players");
        EXPECT_EQ(list->GetCurSel(), 2) << "the current Peggy's own row";
        list->SetCurSel(1);
        Press(kPlayersWnd, u"btn_ok");
    });
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    ASSERT_NE(m_logic.PeekProfile(), nullptr);
    EXPECT_EQ(qxplat::Utf16ToUtf8(m_logic.PeekProfile()->m_strProfileFile.c_str()), "Profile_p1.udt");
    EXPECT_EQ(m_logic.PeekProfile()->m_nMainStep, 3);
    EXPECT_EQ(StoredName(), "Peggy");
    EXPECT_EQ(StoredFile(), "Profile_p1.udt");

    // The other Peggy deleted: her file and saves go, the current one's stay.
    // (The switch wrote her file as she went: her time is put back.)
    PlayersTouch(m_dir / "Profile_p2.udt", played[1]);
    m_logic.m_answers = {2};
    OnStill(kPlayersWnd, [&] {
        EXPECT_EQ(Child<CGUIStrList3>(kPlayersWnd, u"strlist_players")->GetCurSel(), 1) << "the current Peggy's own row";
        Child<CGUIStrList3>(kPlayersWnd, u"strlist_players")->SetCurSel(2);
        Press(kPlayersWnd, u"btn_del");
    });
    Then([&] { return !m_logic.m_boxes.empty(); }, [] {});
    OnStill(kPlayersWnd, [&] {
        // A name of its own again shows alone.
        EXPECT_EQ(rows(), (std::vector<std::string>{"Anna", "Peggy"}));
        Key(qxplat::VK_ESCAPE);
    }, false);
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(m_logic.m_boxes, PlayersBoxes{"Delete the player \"Peggy (2025-08-09 10:11)\"?"});
    EXPECT_EQ(qxplat::Utf16ToUtf8(m_logic.PeekProfile()->m_strProfileFile.c_str()), "Profile_p1.udt");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "Profile_p1.udt"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Profile_p2.udt"));
    for (int i = 0; i < 2; ++i)
        for (const char16_t* save : saves[i])
            EXPECT_EQ(std::filesystem::exists(m_dir / qxplat::Utf16ToUtf8(save)), i == 0) << qxplat::Utf16ToUtf8(save);
}

TEST_F(PlayerWindowsTest, AFullListTakesNoNewPlayer)
{
    MakePlayers({u"Anna", u"Ben", u"Cleo", u"Dan", u"Eve"});
    OnStill(kPlayersWnd, [&] { Press(kPlayersWnd, u"btn_new"); });
    Then([&] { return !m_logic.m_boxes.empty(); }, [] {});
    OnStill(kPlayersWnd, [&] {
        EXPECT_FALSE(IsOpen(kEntryWnd));
        Key(qxplat::VK_ESCAPE);
    }, false);
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(m_logic.m_boxes, PlayersBoxes{"TooManyUsers"});
    EXPECT_EQ(ScanUserProfiles(), 5);
}

// The profile files of the per-user folder, whether they read or not.
int PlayersProfileFiles(const std::string& dir)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.is_regular_file() && entry.path().extension() == ".udt";
    return files;
}

// Six players, the current one made last: the list shows the first five and
// selects none of them. Delete has no row to delete; OK keeps the current
// player, who has no row, rather than switching to the first row's.
TEST_F(PlayerWindowsTest, ACurrentPlayerWithoutARowIsSelectedNowhereAndKeptByOk)
{
    MakePlayers({u"Anna", u"Ben", u"Cleo", u"Dan", u"Eve", u"Fay"});
    bool damaged = false;
    m_logic.SetCurrentProfile(LoadUserProfile(u"Fay", &damaged));
    const std::string fays = qxplat::Utf16ToUtf8(m_logic.PeekProfile()->m_strProfileFile.c_str());
    OnStill(kPlayersWnd, [&] {
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kPlayersWnd, u"strlist_players");
        ASSERT_TRUE(list);
        ASSERT_EQ(list->GetCount(), 5);
        for (int i = 0; i < list->GetCount(); ++i)
            EXPECT_NE(qxplat::Utf16ToUtf8(list->GetString(i)), "Fay") << "Fay has a row";
        EXPECT_EQ(list->GetCurSel(), -1) << "a row is selected for a player who has none";
        EXPECT_EQ(list->GetCurSelString(), nullptr);
        Press(kPlayersWnd, u"btn_del");
    });
    OnStill(kPlayersWnd, [&] { Press(kPlayersWnd, u"btn_ok"); }, false);
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(m_logic.m_boxes, PlayersBoxes{}) << "Delete asked about a row nobody chose";
    EXPECT_FALSE(IsOpen(kPlayersWnd));
    ASSERT_NE(m_logic.PeekProfile(), nullptr);
    EXPECT_EQ(qxplat::Utf16ToUtf8(m_logic.PeekProfile()->m_strProfileFile.c_str()), fays);
    EXPECT_EQ(StoredName(), "Fay");
    EXPECT_EQ(StoredFile(), fays);
    EXPECT_EQ(PlayersProfileFiles(m_dir.Path()), 6);
}

// Five profile files, Eve's unreadable just now: four rows show, and New is
// refused all the same, saying why, since once Eve's file reads again a new
// player would have no row. A row deleted, New makes the player.
TEST_F(PlayerSwitchFaults, NewCountsTheProfileFilesThatDoNotRead)
{
    MakePlayers({u"Anna", u"Ben", u"Cleo", u"Dan", u"Eve"});
    bool damaged = false;
    m_logic.SetCurrentProfile(LoadUserProfile(u"Anna", &damaged));
    ScanUserProfiles();
    m_annasFile = FindUserProfileEntry(u"Eve")->m_strFile.c_str();  // the file shut out
    qxplat::FileFaults faults;
    faults.pfnMayRead = [](const std::u16string& path, void* context) {
        return path.find(*static_cast<std::u16string*>(context)) == std::u16string::npos;
    };
    faults.pReadContext = &m_annasFile;
    qxplat::SetFileFaults(faults);
    OnStill(kPlayersWnd, [&] {
        EXPECT_EQ(Child<CGUIStrList3>(kPlayersWnd, u"strlist_players")->GetCount(), 4);
        Press(kPlayersWnd, u"btn_new");
    });
    Then([&] { return !m_logic.m_boxes.empty(); }, [] {});
    OnStill(kPlayersWnd, [&] {
        EXPECT_FALSE(IsOpen(kEntryWnd)) << "the name entry opened";
        EXPECT_EQ(PlayersProfileFiles(m_dir.Path()), 5) << "a file was made";
        m_logic.m_answers = {CGUIWndMessageBox::kResultYes};
        ASSERT_TRUE(Child<CGUIStrList3>(kPlayersWnd, u"strlist_players")->SelectString(u"Ben"));
        Press(kPlayersWnd, u"btn_del");
    }, false);
    Then([&] { return m_logic.m_boxes.size() == 2; }, [] {});
    OnStill(kPlayersWnd, [&] { Press(kPlayersWnd, u"btn_new"); }, false);
    OnStill(kEntryWnd, [&] { TypeName(u"Fay"); });
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(m_logic.m_boxes, (PlayersBoxes{"TooManyUsersNotShown", "Delete the player \"Ben\"?"}));
    EXPECT_EQ(CurrentName(), "Fay");
    EXPECT_EQ(PlayersProfileFiles(m_dir.Path()), 5);
    qxplat::ClearFileFaults();
    EXPECT_EQ(ScanUserProfiles(), 5) << "Eve's file reads again: every player has a row";
}

// The current player was made on a full disk and has no file, so no row;
// another player is listed. New, then the question about the player who
// goes answered Yes (stay); New again, the entry cancelled. The list,
// refilled each time, still selects nobody (not the first row), the entry
// opens no more than asked, and OK keeps her.
TEST_F(PlayerSwitchFaults, TheListRefilledAfterAStayOrACancelSelectsNobody)
{
    MakePlayers({u"Ben"});
    m_logic.LoadSettings();
    FillTheDisk();
    bool written = true;
    CUserProfile* anna = CreateUserProfile(u"Anna", &written);
    ASSERT_NE(anna, nullptr);
    EXPECT_FALSE(written);
    m_logic.TakeProfile(anna);
    EXPECT_EQ(ScanUserProfiles(), 1);
    int entries = 0;
    bool entryOpen = false;
    m_onTurn = [&] {
        const bool open = IsOpen(kEntryWnd);
        entries += open && !entryOpen;
        entryOpen = open;
    };
    auto noneSelected = [&] {
        EXPECT_EQ(Child<CGUIStrList3>(kPlayersWnd, u"strlist_players")->GetCurSel(), -1) << "a row is selected";
    };
    m_logic.m_answers = {CGUIWndMessageBox::kResultYes};
    OnStill(kPlayersWnd, [&] {
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kPlayersWnd, u"strlist_players");
        ASSERT_EQ(list->GetCount(), 1);
        EXPECT_EQ(qxplat::Utf16ToUtf8(list->GetString(0)), "Ben");
        noneSelected();
        Press(kPlayersWnd, u"btn_new");
    });
    OnStill(kEntryWnd, [&] { TypeName(u"Carl"); });
    Then([&] { return !m_logic.m_boxes.empty(); }, [] {});
    OnStill(kPlayersWnd, [&] {
        noneSelected();
        Press(kPlayersWnd, u"btn_new");
    }, false);
    OnStill(kEntryWnd, [&] { Press(kEntryWnd, u"btn_no"); });
    OnStill(kPlayersWnd, [&] {
        noneSelected();
        Press(kPlayersWnd, u"btn_ok");
    });
    EXPECT_FALSE(m_logic.ChooseProfile(true));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(entries, 2) << "the name entry opened again";
    EXPECT_EQ(m_logic.m_boxes, kSwitchAsked);
    EXPECT_EQ(CurrentName(), "Anna");
    EXPECT_EQ(ScanUserProfiles(), 1) << "a player who stays leaves nothing made";
}


// ---- difficulty, language and about

constexpr const char16_t* kModeWnd = u"wnd_mode.wnd";

// A click at the centre of a window's child, as the mouse posts it: the
// child's rectangle is in its window's space, which the window's world
// transform puts on the screen (the window is centred).
void ClickPlayersControl(HWND hwnd, CGUIControl3* wnd, CGUIControl3* control)
{
    CGRect local;
    ASSERT_TRUE(wnd && control && control->GetRect(local));
    CGMatrix world;
    wnd->GetWorldTransform(world);
    const CGRect r = TransformedRect(local, world);
    const LPARAM at = qxplat::MAKELPARAM(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    qxplat::PostMessage(hwnd, qxplat::WM_MOUSEMOVE, 0, at);
    qxplat::PostMessage(hwnd, qxplat::WM_LBUTTONDOWN, qxplat::MK_LBUTTON, at);
    qxplat::PostMessage(hwnd, qxplat::WM_LBUTTONUP, 0, at);
}

struct DifficultyCase {
    const char* name;
    const char16_t* click;   // a box clicked first, or null
    const char16_t* button;  // null: Escape
    int result;
    int difficulty;
};

class DifficultyChoice : public PlayerWindowsTest, public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(DifficultyChoice, TheCheckedBoxIsTakenOnOkOnly)
{
    const DifficultyCase& c = GetParam();
    MakePlayers({u"Anna"});
    bool damaged = false;
    m_logic.SetCurrentProfile(LoadUserProfile(u"Anna", &damaged));
    OnStill(kModeWnd, [&] {
        // Casual is checked at the start, the others not.
        EXPECT_TRUE(Child<CGUICheckBox3>(kModeWnd, u"chkbox_casual")->IsChecked());
        EXPECT_FALSE(Child<CGUICheckBox3>(kModeWnd, u"chkbox_hard")->IsChecked());
        if (c.click)
            ClickPlayersControl(m_hwnd, Window(kModeWnd).Get(), Child<CGUICheckBox3>(kModeWnd, c.click).Get());
    });
    // The click has reached the box (one posted message per loop turn), and
    // the group has unchecked casual (a stuck script says it did not).
    Then([&] {
             return !c.click || (Child<CGUICheckBox3>(kModeWnd, c.click)->IsChecked() &&
                                 !Child<CGUICheckBox3>(kModeWnd, u"chkbox_casual")->IsChecked());
         },
         [&] {
             if (c.button)
                 Press(kModeWnd, c.button);
             else
                 Key(qxplat::VK_ESCAPE);
         });
    CGUIWndAdvancedMode mode(&m_logic);
    mode.m_nResult = CGUIWndAdvancedMode::kResultNone;
    mode.m_nDifficulty = 0;
    EXPECT_EQ(mode.Run(m_host.PeekManager()), 0);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(mode.m_nResult, c.result);
    EXPECT_EQ(mode.m_nDifficulty, c.difficulty);
    EXPECT_FALSE(IsOpen(kModeWnd));
}

INSTANTIATE_TEST_SUITE_P(
    Players, DifficultyChoice,
    ::testing::Values(DifficultyCase{"Escape", u"chkbox_hard", nullptr, -1, 0},
                      DifficultyCase{"Cancel", u"chkbox_hard", u"btn_cancel", 0, 0},
                      DifficultyCase{"Casual", nullptr, u"btn_ok", 1, 0},
                      DifficultyCase{"Advanced", u"chkbox_advanced", u"btn_ok", 1, 1},
                      DifficultyCase{"Hard", u"chkbox_hard", u"btn_ok", 1, 2}),
    [](const ::testing::TestParamInfo<DifficultyCase>& info) { return std::string(info.param.name); });

// Without the layout's group several boxes can be checked: the last in the
// order casual, advanced, hard wins; none keeps the preset.
struct DifficultyBoxesCase {
    bool casual, advanced, hard;
    int difficulty;
};

class DifficultyBoxes : public ::testing::TestWithParam<DifficultyBoxesCase> {};

TEST_P(DifficultyBoxes, TheLastCheckedBoxWins)
{
    const DifficultyBoxesCase& c = GetParam();
    CMainLogic logic;
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3);
    const bool checks[] = {c.casual, c.advanced, c.hard};
    const char16_t* ids[] = {u"chkbox_casual", u"chkbox_advanced", u"chkbox_hard"};
    for (int i = 0; i < 3; ++i) {
        auto box = CRefPtr<CGUICheckBox3>::Adopt(new CGUICheckBox3);
        box->SetID(ids[i]);
        if (checks[i])
            box->ModifyCtrlStateFlags(0, kGUIState_Checked);
        ASSERT_TRUE(wnd->AddChild(box.Get()));
    }
    CGUIWndAdvancedMode mode(&logic);
    ASSERT_TRUE(mode.Attach(wnd.Get()));
    mode.m_nDifficulty = 1;
    CGUIMsg3 ok;
    ok.m_nMsgID = c_nGUIMsg3_Command;
    ok.m_strCtrlID.Assign(u"btn_ok");
    // Nothing is taken while no player is current.
    g_pMainLogic = &logic;
    EXPECT_EQ(mode.OnGUIMessage(ok), 0);
    EXPECT_EQ(mode.m_nResult, -1);
    logic.SetCurrentProfile(new CUserProfile);
    EXPECT_EQ(mode.OnGUIMessage(ok), 1);
    EXPECT_EQ(mode.m_nResult, 1);
    EXPECT_EQ(mode.m_nDifficulty, c.difficulty);
    // Once answered, further commands are not taken.
    CGUIMsg3 cancel;
    cancel.m_nMsgID = c_nGUIMsg3_Command;
    cancel.m_strCtrlID.Assign(u"btn_cancel");
    EXPECT_EQ(mode.OnGUIMessage(cancel), 0);
    EXPECT_EQ(mode.m_nResult, 1);
    g_pMainLogic = nullptr;
    mode.Detach();
    wnd->Clear();
}

INSTANTIATE_TEST_SUITE_P(Players, DifficultyBoxes,
                         ::testing::Values(DifficultyBoxesCase{false, true, true, 2}, DifficultyBoxesCase{true, true, false, 1},
                                           DifficultyBoxesCase{true, false, true, 2}, DifficultyBoxesCase{false, false, false, 1},
                                           DifficultyBoxesCase{true, false, false, 0}));

constexpr const char16_t* kLanguageWnd = u"wnd_language.wnd";

struct LanguagePickCase {
    const char* name;
    const char16_t* preset;
    int selected;      // the row selected when the window opens
    int pick;          // the row picked before OK; -1: Escape
    const char* folder;
};

class LanguageChoice : public PlayerWindowsTest, public ::testing::WithParamInterface<LanguagePickCase> {};

TEST_P(LanguageChoice, OkHandsBackThePickedFolderAndEscapeThePreset)
{
    const LanguagePickCase& c = GetParam();
    const CLangXmlParser* languages = m_logic.PeekLanguages();
    ASSERT_TRUE(languages);
    ASSERT_EQ(languages->GetCount(), 2);  // English, then French
    OnStill(kLanguageWnd, [&] {
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kLanguageWnd, u"strlist_lang");
        ASSERT_TRUE(list);
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(qxplat::Utf16ToUtf8(list->GetString(1)), "Fran\xC3\xA7" "ais");
        EXPECT_EQ(list->GetCurSel(), c.selected);
        if (c.pick < 0) {
            Key(qxplat::VK_ESCAPE);
            return;
        }
        list->SetCurSel(c.pick);
        Press(kLanguageWnd, u"btn_ok");
    });
    CGUIWndLanguage window(&m_logic);
    window.m_strLangFolder.Assign(c.preset);
    EXPECT_EQ(window.Run(m_host.PeekManager()), 0);
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(window.m_blClosed);
    EXPECT_EQ(qxplat::Utf16ToUtf8(window.m_strLangFolder.c_str()), c.folder);
    EXPECT_FALSE(IsOpen(kLanguageWnd));
}

INSTANTIATE_TEST_SUITE_P(
    Players, LanguageChoice,
    ::testing::Values(LanguagePickCase{"PickFrench", u"English", 0, 1, "French"},
                      LanguagePickCase{"PickEnglish", u"French", 1, 0, "English"},
                      LanguagePickCase{"EscapeKeepsThePreset", u"French", 1, -1, "French"},
                      // Folders compare exactly; an unknown one selects the first row.
                      LanguagePickCase{"OtherCase", u"french", 0, -1, "french"},
                      LanguagePickCase{"Unknown", u"Klingon", 0, 0, "English"}),
    [](const ::testing::TestParamInfo<LanguagePickCase>& info) { return std::string(info.param.name); });

// A language list of the test's own in the program folder: the window
// selects the last language of the preset folder, and an empty list hands
// back an empty folder.
struct LanguageListCase {
    const char* name;
    std::u16string entries;  // the LANG tags
    const char16_t* preset;
    int selected;
    const char* folder;  // after OK
};

class LanguageListChoice : public PlayerWindowsTest, public ::testing::WithParamInterface<LanguageListCase> {
protected:
    void SetUp() override
    {
        const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<LANGUAGES version=\"1\">\r\n" +
                                    GetParam().entries + u"</LANGUAGES>\r\n";
        std::string bytes = "\xFF\xFE";
        for (char16_t ch : text) {
            bytes.push_back(static_cast<char>(ch & 0xFF));
            bytes.push_back(static_cast<char>(ch >> 8));
        }
        m_programFolder = m_programDir.Path();
        ASSERT_TRUE(qxtest::WriteFileBytes(m_programDir / "languages.xml", bytes.data(), bytes.size()));
        PlayerWindowsTest::SetUp();
    }
    qxtest::TempDir m_programDir;
};

TEST_P(LanguageListChoice, TheLastLanguageOfThePresetFolderIsSelected)
{
    const LanguageListCase& c = GetParam();
    OnStill(kLanguageWnd, [&] {
        CRefPtr<CGUIStrList3> list = Child<CGUIStrList3>(kLanguageWnd, u"strlist_lang");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetCurSel(), c.selected);
        Press(kLanguageWnd, u"btn_ok");
    });
    CGUIWndLanguage window(&m_logic);
    window.m_strLangFolder.Assign(c.preset);
    window.Run(m_host.PeekManager());
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(qxplat::Utf16ToUtf8(window.m_strLangFolder.c_str()), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Players, LanguageListChoice,
    ::testing::Values(LanguageListCase{"SameFolderTwice",
                                       u"<LANG title=\"English\" folder=\"English\" default=\"1\"/>\r\n"
                                       u"<LANG title=\"Fran\u00e7ais\" folder=\"French\"/>\r\n"
                                       u"<LANG title=\"Qu\u00e9b\u00e9cois\" folder=\"French\"/>\r\n"
                                       u"<LANG title=\"Deutsch\" folder=\"German\"/>\r\n",
                                       u"French", 2, "French"},
                      LanguageListCase{"EmptyList", u"", u"English", 0, ""}),
    [](const ::testing::TestParamInfo<LanguageListCase>& info) { return std::string(info.param.name); });

constexpr const char16_t* kAboutWnd = u"wnd_about.wnd";

TEST_F(PlayerWindowsTest, TheAboutBoxAnswersBackOrEscape)
{
    struct {
        const char16_t* button;  // null: Escape
        int result;
    } cases[] = {{u"btn_back", 1}, {nullptr, 8}};
    for (const auto& c : cases) {
        OnStill(kAboutWnd, [&] {
            if (c.button)
                Press(kAboutWnd, c.button);
            else
                Key(qxplat::VK_ESCAPE);
        });
        CGUIWndAbout about(&m_logic);
        EXPECT_EQ(about.Run(m_host.PeekManager()), 0);
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(about.m_nResult, c.result);
        EXPECT_FALSE(IsOpen(kAboutWnd));
    }
}

TEST(PlayerWindows, TheAboutBoxTakesOnlyTheFirstAnswer)
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3);
    CGUIWndAbout about(nullptr);
    ASSERT_TRUE(about.Attach(wnd.Get()));
    about.m_nModalLoop = 1;
    CGUIMsg3 esc;
    esc.m_nMsgID = c_nGUIMsg3_KeyEsc;
    CGUIMsg3 back;
    back.m_nMsgID = c_nGUIMsg3_Command;
    back.m_strCtrlID.Assign(u"btn_back");
    EXPECT_EQ(about.OnGUIMessage(esc), 1);
    EXPECT_EQ(about.m_nResult, 8);
    EXPECT_EQ(about.m_nModalLoop, 0);
    EXPECT_EQ(about.OnGUIMessage(back), 0);
    EXPECT_EQ(about.OnGUIMessage(esc), 1);
    EXPECT_EQ(about.m_nResult, 8);
    about.Detach();
}

// Without their layouts the windows return at once and leave what the caller preset.
TEST(PlayerWindows, WithoutTheirLayoutsTheWindowsKeepTheirPresets)
{
    // The manager makes its folder current: it is given back before the
    // folder goes, so the next test does not start in a folder that is gone.
    const std::u16string saved = qxplat::GetCurrentDirectory();
    qxtest::TempDir dir;
    auto manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3);
    ASSERT_TRUE(manager->Init(nullptr, nullptr, qxplat::Utf8ToUtf16(dir.Path()).c_str()));
    CMainLogic logic;
    g_pMainLogic = &logic;
    CGUIWndEnterName entry(&logic);
    entry.m_nResult = 5;
    EXPECT_EQ(entry.Run(manager.Get()), 0);
    EXPECT_EQ(entry.m_nResult, 5);
    CGUIWndAdvancedMode mode(&logic);
    EXPECT_EQ(mode.Run(manager.Get()), 0);
    EXPECT_EQ(mode.m_nResult, -1);
    CGUIWndAbout about(&logic);
    about.m_nResult = 3;
    EXPECT_EQ(about.Run(manager.Get()), 0);
    EXPECT_EQ(about.m_nResult, 3);
    CGUIWndPlayers players(&logic);
    EXPECT_EQ(players.Run(manager.Get()), 0);
    // Without a language list the language window does not open either.
    CGUIWndLanguage language(&logic);
    language.m_strLangFolder.Assign(u"French");
    EXPECT_EQ(language.Run(manager.Get()), 0);
    EXPECT_EQ(qxplat::Utf16ToUtf8(language.m_strLangFolder.c_str()), "French");
    g_pMainLogic = nullptr;
    manager->CleanUp();
    qxtest::RestoreFileLayer(saved);
}

} // namespace
