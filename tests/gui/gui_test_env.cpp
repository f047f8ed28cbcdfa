// Every GUI test runs with the GUI's control classes registered, as the
// program does at start.

#include <gtest/gtest.h>

#include "gui/gui_register.h"

namespace {

class GUIEnvironment : public ::testing::Environment {
public:
    void SetUp() override { QX20::RegisterGUIControls(); }
};

[[maybe_unused]] ::testing::Environment* const g_pGUIEnvironment =
    ::testing::AddGlobalTestEnvironment(new GUIEnvironment);

} // namespace
