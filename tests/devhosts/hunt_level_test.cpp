// The sample hunt as written and as first shown: what the file holds, a save
// of the fresh level that reloads to the same bytes, and the first frames
// drawn alike in two runs.

#include <gtest/gtest.h>

#include "hunt_fixture.h"
#include "level/logic_predicate.h"

namespace {

using namespace hunttest;

TEST_F(HuntPlaythrough, TheFileHoldsTheInventoryTheSceneAndTheCloseUp)
{
    ASSERT_NO_FATAL_FAILURE(Open(kLevelFile));
    ASSERT_TRUE(ActiveFrameIs(u"Scene"));
    // The icons wait hidden in the inventory, one for each item, named after it.
    struct Item {
        const char16_t* item;
        const char16_t* icon;
        const char16_t* frame;
    };
    const Item items[] = {{u"it_key_1", u"key_icon", u"Scene"},
                          {u"it_gem_1", u"gem_icon", u"Scene"},
                          {u"it_coin_1", u"coin_icon", u"Scene"},
                          {u"shell_1", nullptr, u"CloseUp"},
                          {u"shell_2", nullptr, u"CloseUp"},
                          {u"star_1", nullptr, u"CloseUp"}};
    auto closeUp = CRefPtr<CGLevelFrame>::Adopt(Root()->FindFrame(u"Inventory\\Scene\\CloseUp"));
    ASSERT_TRUE(closeUp);
    EXPECT_TRUE(closeUp->m_blDrawWithParent);
    for (const Item& i : items) {
        if (i.icon) {
            auto icon = CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(i.icon));
            ASSERT_TRUE(icon) << Narrow(i.icon);
            EXPECT_EQ(icon->m_nInventoryCategory, InvCat_InventoryItems);
            EXPECT_FALSE(icon->m_nFlags & kFlagVisible) << Narrow(i.icon);
        }
        CGLevelFrame* home = CGString(i.frame).Compare(u"CloseUp") == 0 ? closeUp.Get() : Level()->PeekActiveFrame();
        auto item = CRefPtr<CGLevelObject>::Adopt(home->FindChild(i.item));
        ASSERT_TRUE(item) << Narrow(i.item);
        EXPECT_EQ(item->m_nFlags & (kFlagVisible | kFlagEnable | kFlagClick),
                  static_cast<uint32_t>(kFlagVisible | kFlagEnable | kFlagClick));
        // Its picture lies on the screen, where a click finds it.
        CGRect r;
        ASSERT_TRUE(item->GetBoundingRect(r, true));
        EXPECT_GT(r.right, r.left);
        EXPECT_TRUE(r.left >= 0.0f && r.right <= 1024.0f && r.top >= 0.0f && r.bottom <= 768.0f) << Narrow(i.item);
    }
    auto chest = Find(u"chest");
    ASSERT_TRUE(chest);
    EXPECT_TRUE(chest->m_nFlags & kFlagWantDropObjects);
    // The close-up lists its hidden objects when it opens: an empty list so far.
    auto list = CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(u"ispy_list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetChildCount(), 0);
    EXPECT_NE(closeUp->FindPredicate(u"ispy_closeup"), nullptr);  // not counted
    // Nothing found yet; the counter completes the level at six.
    EXPECT_EQ(FoundCount(), 0);
    auto counter = CRefPtr<CGBasicLogicVariable>::Adopt(Root()->FindVariable(u"found_count"));
    ASSERT_TRUE(counter);
    EXPECT_FALSE(counter->GetValue());
    static_cast<CGRefCounterLogicVariable*>(counter.Get())->SetCounter(5);
    EXPECT_FALSE(counter->GetValue());
    static_cast<CGRefCounterLogicVariable*>(counter.Get())->SetCounter(6);
    EXPECT_TRUE(counter->GetValue());
    static_cast<CGRefCounterLogicVariable*>(counter.Get())->SetCounter(0);
    // The templates the engine clones by name.
    CGLevelFrame* templates = Level()->PeekTemplatesFrame();
    ASSERT_NE(templates, nullptr);
    for (const char16_t* name : {u"hint_default", u"replace_default", u"str_ispy_default", u"blmsg_default"})
        EXPECT_TRUE(CRefPtr<CGLevelObject>::Adopt(templates->FindChild(name))) << Narrow(name);
}

TEST_F(HuntPlaythrough, AFreshSaveReloadsToTheSameBytes)
{
    ASSERT_NO_FATAL_FAILURE(Open(kLevelFile));
    for (int i = 0; i < 10; ++i)
        Turn();
    const std::string path = CheckSaveRoundTrip("start");
    ASSERT_FALSE(path.empty());
    // The save opens as a level of its own, in the same frame.
    m_host.Close();
    ASSERT_NO_FATAL_FAILURE(Open(qxtest::Wide(path)));
    EXPECT_TRUE(ActiveFrameIs(u"Scene"));
}

TEST_F(HuntPlaythrough, TheFirstFramesAreTheSameInTwoRuns)
{
    auto run = [&](std::vector<uint32_t>& crcs) {
        ASSERT_NO_FATAL_FAILURE(Open(kLevelFile));
        crcs.push_back(FrameCrc());
        for (int i = 0; i < 30; ++i)
            Turn();
        crcs.push_back(FrameCrc());
        m_host.Close();
    };
    std::vector<uint32_t> first, second;
    ASSERT_NO_FATAL_FAILURE(run(first));
    ASSERT_NO_FATAL_FAILURE(run(second));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first, second);
    // The scene is drawn: not the colour of an empty frame.
    m_host.Close();
    EXPECT_NE(first[0], FrameCrc());
}

} // namespace
