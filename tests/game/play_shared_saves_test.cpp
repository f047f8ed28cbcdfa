// A player's file copied by hand shares her saved level with the copy. At one
// start her own file cannot be read (its bytes do not arrive, or it does not
// open) while the copy lets go of the save they share: the copy plays the save
// and leaves the level, or its row is deleted. The save stays; once her file
// reads again her Play resumes it, with the find she had made, and no box
// says that it could not be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "game/user_profile.h"
#include "playthrough_fixture.h"

namespace {

using playtest::kPlayMainLevel;

struct SharedSavePlay {
    const char* name;
    bool refuseOpen;  // her file does not open; else its reads fail
    bool deleteCopy;  // the copy's row is deleted; else the copy plays the save and leaves
};

void PrintTo(const SharedSavePlay& c, std::ostream* os) { *os << c.name; }

class PlaySharedSaves : public playtest::Playthrough, public ::testing::WithParamInterface<SharedSavePlay> {};

TEST_P(PlaySharedSaves, HerSaveStaysWhileHerFileDoesNotReadAndHerPlayResumesIt)
{
    const SharedSavePlay& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SavedInTheMainLevel(u"Anna"));
    const QX20::CGString first = m_savedProfile, save = m_savedLevel, index = m_savedIndex;
    const QX20::CGString copy(u"Profile_copy.udt");
    std::filesystem::copy_file(UserPath(first), UserPath(copy));

    // Her file does not read: the start says so, and the players window lists the copy alone.
    ShutOut(first, c.refuseOpen);
    Start();
    SkipOpening();
    PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_ok");
    Then("the players window", [this] { return Settled(u"wnd_players.wnd"); },
         [this] {
             EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Anna"});
             PickPlayer(u"Anna");
         });
    if (c.deleteCopy) {
        Then("the copy picked", [this] { return Picked(u"Anna"); },
             [this] { Press(u"wnd_players.wnd", u"btn_del"); });
        PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
        // No row left: a first player is asked for, and the game is closed there.
        Then("the name entry", [this] { return Settled(u"wnd_entername.wnd"); },
             [this] {
                 EXPECT_EQ(Rows(), std::vector<std::u16string>{});
                 qxplat::PostMessage(Window(), qxplat::WM_CLOSE, 0, 0);
             });
    } else {
        // The copy resumes the save, finds one more item and leaves: its level is saved anew.
        Then("the copy picked", [this] { return Picked(u"Anna"); }, [this] { Press(u"wnd_players.wnd", u"btn_ok"); });
        Then("the copy", [this, copy] { return MenuIdle() && CurrentFile() == copy.c_str(); });
        PressInMenu(u"btn_play");
        Then("the copy's level resumed", [this] { return LevelTakesInput(kPlayMainLevel); },
             [this] { EXPECT_EQ(FoundCount(), 1); });
        FindItem(kPlayMainLevel, u"it_gem_1", u"gem_icon");
        LeaveToMenu(kPlayMainLevel);
        QuitFromMenu();
    }
    ASSERT_TRUE(Play("the copy while her file does not read"));
    RunToQuit();
    Stop();
    qxplat::ClearFileFaults();
    EXPECT_TRUE(UserFileExists(save)) << "the save they shared went";
    EXPECT_TRUE(UserFileExists(index)) << "the interface state they shared went";
    const std::string log = Log();
    for (const QX20::CGString* kept : {&save, &index})
        EXPECT_NE(log.find("The level save file <" + qxplat::Utf16ToUtf8(kept->c_str()) + "> stays: the player file <" +
                           qxplat::Utf16ToUtf8(first.c_str()) + "> cannot be read just now"),
                  std::string::npos)
            << log;

    // Her file reads again: her Play resumes her save.
    m_boxTexts.clear();
    Start();
    BackInMenu(u"Anna");
    if (!c.deleteCopy) {
        // The copy played last: her own row picked.
        const std::u16string herRow = u"Anna (2025-03-04 05:06)";
        DaysPass(first, copy);
        PressInMenu(u"btn_player");
        Then("the players window again", [this] { return Settled(u"wnd_players.wnd"); },
             [this, herRow] { PickPlayer(herRow.c_str()); });
        Then("her row picked", [this, herRow] { return Picked(herRow.c_str()); },
             [this] { Press(u"wnd_players.wnd", u"btn_ok"); });
    }
    Then("Anna", [this, first] { return MenuIdle() && CurrentFile() == first.c_str(); });
    PressInMenu(u"btn_play");
    Then("her level resumed", [this] { return LevelTakesInput(kPlayMainLevel); },
         [this] {
             EXPECT_FALSE(ObjectShown(u"it_key_1")) << "her find is gone: the level started afresh";
             EXPECT_TRUE(ObjectShown(u"it_gem_1")) << "the copy's find came into her save";
             EXPECT_EQ(FoundCount(), 1);
             qxplat::PostMessage(Window(), qxplat::WM_CLOSE, 0, 0);
         });
    ASSERT_TRUE(Play("her run"));
    const std::u16string lost = Manager() ? Manager()->GetLocString(u"msgSaveLost") : u"";
    const std::u16string refused = Manager() ? Manager()->GetLocString(u"msgSaveRefused") : u"";
    RunToQuit();
    ASSERT_FALSE(lost.empty());
    EXPECT_EQ(std::count(m_boxTexts.begin(), m_boxTexts.end(), lost), 0) << "a box said her save could not be read";
    EXPECT_EQ(std::count(m_boxTexts.begin(), m_boxTexts.end(), refused), 0);
    // Her close saved the level anew; the shared save, named by no one any
    // more, went with that save.
    CUserProfile kept;
    ASSERT_TRUE(kept.Load(first.c_str()));
    const QX20::CGString now = kept.GetSaveSlot(kPlayMainLevel)->m_strSaveFile;
    EXPECT_TRUE(UserFileExists(now)) << "her level is saved";
    EXPECT_FALSE(now.Equals(save.c_str()));
    EXPECT_FALSE(UserFileExists(save)) << "the old save stayed, named by no one";
    ExpectCleanLog();
}

INSTANTIATE_TEST_SUITE_P(Play, PlaySharedSaves,
                         ::testing::Values(SharedSavePlay{"TheCopyLeavesWhileHerReadsFail", false, false},
                                           SharedSavePlay{"TheCopyDeletedWhileHerFileDoesNotOpen", true, true}),
                         [](const ::testing::TestParamInfo<SharedSavePlay>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
