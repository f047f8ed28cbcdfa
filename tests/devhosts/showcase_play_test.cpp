// The showcase levels played in the level host as a person plays them: what
// a click sets going ends where the player can see it.

#include <gtest/gtest.h>

#include "hunt_fixture.h"
#include "objects/edit_string.h"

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

// The edit string fills from command strings only: the keys below it send
// them, so a player can type the code, clear it and type it again.
TEST_F(ShowcasePlay, TheKeysTypeIntoTheEditStringAndTheRightCodeIsShown)
{
    ASSERT_NO_FATAL_FAILURE(Open(u"showcase_text.dat"));
    auto object = Find(u"show_edit");
    auto* edit = dynamic_cast<CGEditStringLevelObject*>(object.Get());
    ASSERT_NE(edit, nullptr);
    auto done = Find(u"show_edit_done");
    ASSERT_TRUE(done);
    auto value = [&] { return Narrow(edit->m_strValue.c_str()); };
    auto press = [&](const char16_t* key) {
        Click(key);
        for (int i = 0; i < 5; ++i)
            Turn();
    };
    EXPECT_EQ(value(), "12");
    EXPECT_FALSE(done->m_nFlags & kFlagVisible);
    press(u"show_key_3");
    press(u"show_key_1");
    EXPECT_EQ(value(), "1231") << "each key adds its digit, over its label too";
    press(u"show_key_clear");
    EXPECT_EQ(value(), "");
    for (const char16_t* key : {u"show_key_1", u"show_key_2", u"show_key_3", u"show_key_4"})
        press(key);
    EXPECT_EQ(value(), "1234");
    EXPECT_TRUE(done->m_nFlags & kFlagVisible) << "the right code is shown";
}

} // namespace
