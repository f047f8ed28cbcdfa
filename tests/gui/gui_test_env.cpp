// Every GUI test runs with the GUI's control classes and the level's event
// kinds registered, as the program does at start.

#include <gtest/gtest.h>

#include "gui/gui_register.h"
#include "hud/hud_register.h"
#include "level/event.h"

namespace {

class GUIEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        QX20::RegisterGUIControls();
        QX20::RegisterHUDControls();
        QX20::RegisterEventKinds();
    }
};

[[maybe_unused]] ::testing::Environment* const g_pGUIEnvironment =
    ::testing::AddGlobalTestEnvironment(new GUIEnvironment);

} // namespace
