// Saves of the sample hunt during play: at the start, during a flight (the
// save lands it first) and at the end, each reloaded and saved again to the
// same bytes; the mid-level save plays on to the end.

#include <gtest/gtest.h>

#include "hunt_fixture.h"

namespace {

using namespace hunttest;

TEST_F(HuntPlaythrough, SavesReloadToTheSameBytesAndAMidLevelSavePlaysOn)
{
    ASSERT_NO_FATAL_FAILURE(Open(kLevelFile));
    CheckSaveRoundTrip("start");

    // During a flight: the save lands the item first.
    Click(kSceneItems[0]);
    ASSERT_TRUE(RunUntil([&] { return Level()->PeekLogicVM()->GetSysHandlerCount() > 0; }, "a flight"));
    const std::string mid = CheckSaveRoundTrip("flight");
    // The save landed the key: its icon shows in the inventory, the item left the scene.
    auto icon = CRefPtr<CGLevelObject>::Adopt(Root()->FindChild(u"key_icon"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->m_nFlags & kFlagVisible);
    EXPECT_FALSE(icon->m_nFlags & kFlagInFlight);
    EXPECT_FALSE(Find(kSceneItems[0]));

    // The mid-level save plays on with the rest of the script.
    m_host.Close();
    ASSERT_NO_FATAL_FAILURE(Open(qxtest::Wide(mid)));
    EXPECT_EQ(FoundCount(), 1);
    ASSERT_TRUE(IconArrived(u"key_icon"));
    ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[1], u"gem_icon"));
    ASSERT_NO_FATAL_FAILURE(FindItem(kSceneItems[2], u"coin_icon"));
    ASSERT_NO_FATAL_FAILURE(OpenCloseUp());
    ASSERT_NO_FATAL_FAILURE(Finish());
    CheckSaveRoundTrip("end");
}

} // namespace
