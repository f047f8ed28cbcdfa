// The sample hunt played to its end through the window's message queue:
// every item clicked where its picture lies, the key's icon carried onto the
// chest, the close-up's hidden objects found from its list; and the frames
// drawn at fixed ticks are the same in two runs.

#include <gtest/gtest.h>

#include "hunt_fixture.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/replace_handler.h"
#include "objects/text_string.h"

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
    // A finished level no longer reacts, but the star still flies onto its line.
    EXPECT_FALSE(Level()->m_blEnabled);
    EXPECT_FALSE(m_host.IsFinished());
    auto star = Find(u"star_1");
    auto list = CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(u"ispy_list"));
    auto line = CRefPtr<CGLevelObject>::Adopt(list ? list->FindChild(u"star_i") : nullptr);
    ASSERT_TRUE(star && line);
    CGVector3 last = star->GetWorldPos();
    m_onTick = [&](int) {
        if (CRefPtr<IGLVCAPI>::Adopt(star->GetParent()))
            last = star->GetWorldPos();
    };
    ASSERT_TRUE(RunUntil([&] { return m_host.IsFinished(); }, "the last flight"));
    m_onTick = nullptr;
    EXPECT_NEAR(last.x, line->GetWorldPos().x, 40.0f) << "the star flew on to its line";
    EXPECT_NEAR(last.y, line->GetWorldPos().y, 40.0f) << "the star flew on to its line";
    EXPECT_EQ(m_host.GetMostRulesInATick(), 1);
    // Every find rule ran once, the chest's rule once, the completion once.
    std::vector<std::u16string> expected = {u"find_it_key_1", u"find_it_gem_1", u"find_it_coin_1", u"open_chest",
                                            u"ispy_closeup",  u"ispy_closeup",  u"ispy_closeup",   u"all_found"};
    EXPECT_EQ(m_host.GetRulesRun(), expected);
}

// The close-up's list as a person reads it: one line per kind, in a column on
// the right, with the kind's display text and the count left; a find flies
// onto its line on the screen and counts it down; a kind found to the end
// stays listed in grey.
TEST_F(HuntPlaythrough, TheListShowsEachKindOnItsOwnLineAndFindsFlyOntoIt)
{
    ASSERT_NO_FATAL_FAILURE(Open(kLevelFile));
    const char16_t* const icons[] = {u"key_icon", u"gem_icon", u"coin_icon"};
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[i], icons[i]));
    ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
    Turn();
    auto line = [&](const char16_t* name) {
        auto list = CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(u"ispy_list"));
        auto found = CRefPtr<CGLevelObject>::Adopt(list ? list->FindChild(name) : nullptr);
        return CRefPtr<CGTextStringLevelObject>::Share(dynamic_cast<CGTextStringLevelObject*>(found.Get()));
    };
    auto text = [](CGTextStringLevelObject* l) { return Narrow(l->ComposeText().c_str()); };
    auto shells = line(u"shell_i"), star = line(u"star_i");
    ASSERT_TRUE(shells && star);
    EXPECT_EQ(text(shells.Get()), "Shells 2");
    EXPECT_EQ(text(star.Get()), "Star 1");
    CGRect a, b;
    ASSERT_TRUE(shells->GetBoundingRect(a, true) && star->GetBoundingRect(b, true));
    EXPECT_TRUE(a.bottom <= b.top || b.bottom <= a.top) << "the lines overlap";
    for (const CGRect& r : {a, b})
        EXPECT_TRUE(r.left >= CLevelHost::kListLeft - 1.0f && r.right <= 1024.0f && r.top >= 0.0f && r.bottom < 384.0f);

    // The shell flies onto its line: where it is when it lands.
    CGVector3 landed;
    m_onTick = [&](int) {
        CGLogicVM* vm = Level()->PeekLogicVM();
        auto* h = vm->GetSysHandlerCount() ? dynamic_cast<CGReplaceHandler*>(vm->GetSysHandler(0)) : nullptr;
        CRefPtr<CGLevelObject> fly = CRefPtr<CGLevelObject>::Adopt(h ? h->GetFlyObject() : nullptr);
        if (fly && h->GetStage() == EGRS_Fly)
            landed = fly->GetWorldPos();
    };
    ASSERT_NO_FATAL_FAILURE(FindHidden(u"shell_1"));
    m_onTick = nullptr;
    const CGVector3 at = shells->GetWorldPos();
    EXPECT_NEAR(landed.x, at.x, 40.0f) << "the shell flew to " << landed.x << "," << landed.y;
    EXPECT_NEAR(landed.y, at.y, 40.0f) << "the shell flew to " << landed.x << "," << landed.y;
    Turn();
    EXPECT_EQ(text(shells.Get()), "Shells 1");
    ASSERT_NO_FATAL_FAILURE(FindHidden(u"shell_2"));
    Turn();
    EXPECT_EQ(text(shells.Get()), "Shells 0");
    EXPECT_TRUE(IsObjectShown(shells.Get())) << "a kind found to the end stays listed";
    EXPECT_TRUE(shells->m_nUserExecFlags & CGTextStringLevelObject::kUserExecGrey);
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
