// The sample hunt played to its end through the window's message queue:
// every item clicked where its picture lies, the key's icon carried onto the
// chest, the close-up's hidden objects found from its list; and the frames
// drawn at fixed ticks are the same in two runs.

#include <gtest/gtest.h>

#include "hunt_fixture.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"

namespace {

using namespace hunttest;

// A find rule run as a click runs it: the item flies into the inventory as its icon.
TEST_F(HuntPlaythrough, AFindRuleFliesTheItemIntoTheInventory)
{
    ASSERT_NO_FATAL_FAILURE(Open(kLevelFile));
    CGLevelFrame* scene = Level()->PeekActiveFrame();
    CGLogicPredicate* rule = scene->FindPredicate(u"find_it_key_1");  // not counted
    ASSERT_NE(rule, nullptr);
    ASSERT_TRUE(rule->GetLeft(0)->Resolve(scene, kFlagEnable | kFlagUILogicClick, true));
    EXPECT_TRUE(Level()->PeekLogicVM()->ExecPredicate(scene, rule));
    EXPECT_EQ(FoundCount(), 1);
    EXPECT_EQ(Level()->PeekLogicVM()->GetSysHandlerCount(), 1);
    ASSERT_TRUE(RunUntil([&] { return IconArrived(u"key_icon"); }, "the key's icon"));
    // The icon took the first cell of the row along the bottom.
    const CGVector3 at = Find(u"key_icon")->GetPosition();
    EXPECT_EQ(at.x, CLevelHost::kRowLeft);
    EXPECT_EQ(at.y, CLevelHost::kRowY);
}

TEST_F(HuntPlaythrough, PlaysToLevelCompleteOneRuleATick)
{
    ASSERT_NO_FATAL_FAILURE(PlayAll());
    EXPECT_EQ(m_host.GetMostRulesInATick(), 1);
    // Every find rule ran once, the chest's rule once, the completion once.
    std::vector<std::u16string> expected = {u"find_it_key_1", u"find_it_gem_1", u"find_it_coin_1", u"open_chest",
                                            u"ispy_closeup",  u"ispy_closeup",  u"ispy_closeup",   u"all_found"};
    EXPECT_EQ(m_host.GetRulesRun(), expected);
    // A finished level no longer reacts.
    EXPECT_FALSE(Level()->m_blEnabled);
}

TEST_F(HuntPlaythrough, FramesAtFixedTicksAreTheSameInTwoRuns)
{
    // Drawn at the start, after the first flight, in the close-up and at the end.
    auto run = [&](std::vector<uint32_t>& crcs) {
        crcs.clear();
        ASSERT_NO_FATAL_FAILURE(Open(kLevelFile));
        crcs.push_back(FrameCrc());
        const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
            if (i == 0)
                crcs.push_back(FrameCrc());
        }
        ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
        crcs.push_back(FrameCrc());
        ASSERT_NO_FATAL_FAILURE(Finish());
        crcs.push_back(FrameCrc());
        crcs.push_back(static_cast<uint32_t>(m_host.GetTickCount()));
        m_host.Close();
    };
    std::vector<uint32_t> first, second;
    ASSERT_NO_FATAL_FAILURE(run(first));
    ASSERT_NO_FATAL_FAILURE(run(second));
    EXPECT_EQ(first, second);
    // The pictures are drawn: the frames differ as the play goes on.
    ASSERT_EQ(first.size(), 5u);
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
}

} // namespace
