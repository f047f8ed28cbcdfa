// The chest's close-up skipped as a player skips it: in the main level the
// key carried onto the chest, the skip button waited for until it is full,
// then clicked. The level completes with the close-up counted as done, and a
// skipped close-up earns none of the mini-game achievements ("No Shortcuts",
// "Quick Hands"...): none slides in over the level, none is in the profile
// file once the game is killed.
//
// The in-game window gives out its queued messages one a frame, and the level
// completes the skipped close-up at its next tick: the click's command comes
// out before that completion when nothing waits in the window's queue, and
// after it when something does (the button's own "full" report, a
// decoration's end of cycle). Both orders are played.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/achievements.h"
#include "game/user_profile.h"
#include "gui/gui_tab_control.h"
#include "hud/gui_fill_button.h"
#include "playthrough_fixture.h"

namespace {

constexpr const char16_t* kSkipLevel = u"Level0_Prague.dat";
constexpr uint32_t kSkipGameAchievements = kAchievementMGQuick | kAchievementMGNoSkip1 | kAchievementMGNoSkip5 |
                                           kAchievementMGNoSkip10 | kAchievementMGNoSkipAll;

struct SkipOrderCase {
    const char* name;
    bool queueHolds;  // the window's queue holds a message when the click comes
};

class PlaySkip : public playtest::Playthrough, public ::testing::WithParamInterface<SkipOrderCase> {
protected:
    void SetUp() override
    {
        Playthrough::SetUp();
        // Every turn: the achievement sheet the in-game frame shows, if any.
        m_answerWindows = [this] {
            Watch();
            auto tabs = Border(u"tabctrl_items");
            auto* tab = dynamic_cast<QX20::CGUITabControl3*>(tabs.Get());
            if (tab && IsShown(tabs.Get()) && tab->m_strActiveSheetName.c_str()) {
                const std::u16string sheet = tab->m_strActiveSheetName.c_str();
                if (m_sheetsShown.empty() || m_sheetsShown.back() != sheet)
                    m_sheetsShown.push_back(sheet);
            }
        };
    }
    QX20::CRefPtr<QX20::CGUIWnd3> BorderWnd() const
    {
        return QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic() ? Logic()->m_wndBorder.GetWnd() : nullptr);
    }
    QX20::CRefPtr<QX20::CGUIControl3> Border(const char16_t* id) const { return FindDeep(BorderWnd().Get(), id); }
    float SkipCharge() const
    {
        auto* button = dynamic_cast<QX20::CGUIFillButton3*>(Border(u"fillbtn_skip").Get());
        return button ? button->GetFillTime() : -1.0f;
    }
    bool SkipFull() const
    {
        auto* button = dynamic_cast<QX20::CGUIFillButton3*>(Border(u"fillbtn_skip").Get());
        return button && !(button->GetCtrlStateFlags() & QX20::kGUIState_Disabled);
    }
    bool Shown(uint32_t mask) const
    {
        std::u16string sheet = u"container_";
        sheet += GetAchievementVarName(mask);
        for (const std::u16string& s : m_sheetsShown)
            if (s == sheet)
                return true;
        return false;
    }
    static uint32_t EarnedOrQueued(const CUserProfile& profile)
    {
        uint32_t earned = profile.m_nAchievements;
        for (uint32_t i = 0; i < profile.m_arrPending.GetCount(); ++i)
            earned |= static_cast<uint32_t>(profile.m_arrPending.GetAt(i)->m_nMask);
        return earned;
    }

    std::vector<std::u16string> m_sheetsShown;
};

TEST_P(PlaySkip, ASkippedCloseUpEarnsNoMiniGameAchievement)
{
    const SkipOrderCase& c = GetParam();
    NewPlayer(u"Nell");
    StartCampaign();
    FindItem(kSkipLevel, u"it_key_1", u"key_icon");
    OpenTheCloseUp(kSkipLevel);
    // A minute's charge on casual, waited for in two steps of at most a minute of turns.
    Then("the skip button half full", [this] { return SkipCharge() >= 30.0f; });
    Then("the skip button full", [this, c] {
        return SkipFull() && LevelTakesInput(kSkipLevel) && ActiveFrameIs(u"CloseUp") &&
               (BorderWnd()->GetQueuedMessageCount() > 0) == c.queueHolds;
    }, [this] { Press(BorderWnd().Get(), u"fillbtn_skip"); });
    Then("the level complete", [this] { return Logic()->IsLevelEnding(); });
    // What the profile holds as the story book follows the level.
    struct {
        int gamesDone = -1;
        int skipFree = -1;
        uint32_t earned = 0;
    } atBook;
    Then("the story book after the level", [this] { return Settled(u"wnd_story"); },
         [this, &atBook] {
             if (const CUserProfile* profile = Logic()->PeekProfile())
                 atBook = {profile->m_nMainGamesDone, profile->m_nMainSkipFree, EarnedOrQueued(*profile)};
             CloseTheBook();
         });
    Then("the second level", [this] { return LevelTakesInput(u"sample_hunt.dat"); });
    ASSERT_TRUE(Play("the close-up skipped"));
    EXPECT_EQ(atBook.gamesDone, 1) << "the skipped close-up is done";
    EXPECT_EQ(atBook.skipFree, 0);
    EXPECT_EQ(atBook.earned & kSkipGameAchievements, 0u) << std::hex << atBook.earned;
    EXPECT_TRUE(Shown(kAchievementTutorial)) << "the first find's achievement slid in";
    for (uint32_t mask = 1; mask; mask <<= 1)
        if (mask & kSkipGameAchievements)
            EXPECT_FALSE(Shown(mask)) << qxplat::Utf16ToUtf8(GetAchievementVarName(mask)) << " slid in";

    // Killed where it stands; the profile file read again by the next start.
    const QX20::CGString profileFile = Logic()->PeekProfile()->m_strProfileFile;
    Killed();
    ExpectCleanLog();
    Start();
    CUserProfile stored;
    ASSERT_TRUE(stored.Load(profileFile.c_str()));
    EXPECT_EQ(stored.m_nMainGamesDone, 1);
    EXPECT_EQ(EarnedOrQueued(stored) & kSkipGameAchievements, 0u) << std::hex << EarnedOrQueued(stored);
}

INSTANTIATE_TEST_SUITE_P(Play, PlaySkip,
                         ::testing::Values(SkipOrderCase{"ClickedWithNothingQueued", false},
                                           SkipOrderCase{"ClickedBehindAQueuedMessage", true}),
                         [](const ::testing::TestParamInfo<SkipOrderCase>& info) { return info.param.name; });

} // namespace
