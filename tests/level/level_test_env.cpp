// Every level test runs with the level's event kinds installed, as the program
// does at start.

#include <gtest/gtest.h>

#include "level/event.h"

namespace {

class LevelEnvironment : public ::testing::Environment {
public:
    void SetUp() override { QX20::RegisterEventKinds(); }
};

[[maybe_unused]] ::testing::Environment* const g_pLevelEnvironment =
    ::testing::AddGlobalTestEnvironment(new LevelEnvironment);

} // namespace
