// The showcase levels played in the level host as a person plays them: what
// a click sets going ends where the player can see it.

#include <gtest/gtest.h>

#include "hunt_fixture.h"

namespace {

using namespace hunttest;

using ShowcasePlay = HuntPlaythrough;

// Clicking the apple flies it into the inventory row along the bottom, and
// its icon shows up where it lands, not somewhere else of the screen.
TEST_F(ShowcasePlay, TheAppleFliesIntoTheRowWhereItsIconThenShows)
{
    ASSERT_NO_FATAL_FAILURE(Open(u"showcase_scene.dat"));
    auto apple = Find(u"apple");
    ASSERT_TRUE(apple);
    CGVector3 last = apple->GetWorldPos();
    m_onTick = [&](int) {
        if (apple->m_nFlags & kFlagInFlight)
            last = apple->GetWorldPos();
    };
    Click(u"apple");
    ASSERT_TRUE(RunUntil([&] { return IconArrived(u"apple_icon"); }, "the apple's icon"));
    m_onTick = nullptr;
    const CGVector3 icon = Find(u"apple_icon")->GetWorldPos();
    EXPECT_EQ(icon.x, CLevelHost::kRowLeft);
    EXPECT_EQ(icon.y, CLevelHost::kRowY);
    EXPECT_NEAR(last.x, icon.x, 40.0f) << "the apple landed at " << last.x << "," << last.y;
    EXPECT_NEAR(last.y, icon.y, 40.0f) << "the apple landed at " << last.x << "," << last.y;
    // On the screen all the way.
    EXPECT_TRUE(last.x >= 0.0f && last.x <= 1024.0f && last.y >= 0.0f && last.y <= 768.0f);
}

} // namespace
