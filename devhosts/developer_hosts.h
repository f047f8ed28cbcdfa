#pragma once
// The developer hosts the entry offers in place of the game: --level NAME
// plays one level of the data folder as a scenario's level step starts it,
// --gui NAME opens a window file on a GUI manager whose handler logs what
// reaches it, --movie NAME plays a movie file over the whole screen. They are
// built above the game (devhosts/) and linked into the program alone: the
// entry asks for one here, and the host installs its application object and
// its window filter through the developer hooks of app_main.h.

#include <string>

enum class DeveloperHostKind { None, Level, GUI, Movie };

struct CDeveloperHostRequest {
    DeveloperHostKind kind = DeveloperHostKind::None;
    std::u16string name;      // the level (without ".dat"), window or movie file of the data folder
    std::u16string shot;      // where the movie's last frame is saved (full path; empty: nowhere)
    bool fixedSeeds = false;  // the level lays out its start from fixed random seeds
};

// Before WinMain: the host's application object and window filter (nothing
// for None).
void InstallDeveloperHost(const CDeveloperHostRequest& request);
// After WinMain: the hooks cleared; true when the host could not start.
bool RemoveDeveloperHost();
