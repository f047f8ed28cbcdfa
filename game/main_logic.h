#pragma once
// The application object: it starts the engine services in a fixed order
// and releases them in the reverse order, runs the game states, routes the
// input, and offers its services to the windows through IGameApp.
//
// It is built in layers, each over the one before, each in its own files:
//   frame_loop.h       CFrameLoopClient  the loops' flags, play time, window
//   game_app.h         IGameApp          what the windows ask; the game
//                                         states and interface sounds
//   app_services.*     CAppServices      folders, settings, languages,
//                                         renderer host, sound, music and
//                                         interface sounds, GUI manager,
//                                         fade, message box, display mode
//   player_progress.*  CPlayerProgress   profile, level client (command
//                                         counting), achievements, misclick
//                                         penalty, book pages;
//   level_saving.cpp                     and the level's saved game
//   game_states.*      CGameStates       the states and every transition,
//                                         the opening, the main menu window
//   campaign_flow.*    CCampaignFlow     scenario steps, level start and
//                                         completion, the level frame
//   main_logic.cpp     CMainLogic        start-up, game start and exit,
//                                         clean-up, the game's resources
//   main_logic_frame.cpp                 update, draw and input routing

#include "game/campaign_flow.h"

class CMainLogic : public CCampaignFlow {
public:
    CMainLogic() = default;
    ~CMainLogic() override = default;

    // The whole start-up, between its log section's lines: registrations,
    // the file layer, the settings, the languages, then the renderer on the
    // window (its failure logged: false, nothing more starts), the cursors,
    // the sound from the audio folder (a failed start goes on silent), the
    // GUI manager, the language, the frame counter's font, the window title,
    // the fade, the profile folder and the achievement scenes.
    bool StartupInit(void* instance, HWND window);
    // The start-up without a window, for hosts that make their own renderer:
    // the registrations, the file layer, the settings and the languages.
    bool StartupInit();
    // The game's set-up after start-up: projection, GUI screen, the menu
    // music and interface sounds, the misclick effect, "script.map", state 1.
    // Its log section; the started flag at its end.
    bool OnGameStart();
    // After the main loop: the states, the windows, the logo movie, the
    // level, the profile, the scenario table and the sounds go. Its log section.
    void OnGameExit();
    // After OnGameExit: the misclick effect, the fade, the settings (written
    // first), the GUI manager, the renderer, the sound manager, the languages
    // and the file layer's shared state go. Its log section.
    void ExitCleanUp();
    // Closing the program during a level: logged, the level saved with the
    // saving window (its failure said as what the close loses), then Quit;
    // while no one sees the window, saved with no window or box.
    void ExitFromLevel() override;
    // A request to close the program window (its close button, Alt+F4,
    // SIGTERM, SIGINT), decided by where a close stands: in a level the level
    // is saved first (a further close is not heard until a box of the close's
    // own stands, which it then ends at once); in the menu a failure not yet
    // said is said first; else the window goes at once.
    void OnCloseRequest();

    // ---- the frame and the input (main_logic_frame.cpp)
    // One frame: the renderer, the GUI manager and, while the screen is faded,
    // the fade move on by `dt` seconds; then the state's work. Answers 0.
    int Update(float dt) override;
    // Only with a renderer, started and active: black, the state's picture or
    // movie, the GUI, the misclick effect, the GUI's top layer, the fade above
    // everything, then the present.
    void Draw() override;
    void DrawUnfaded() override;
    bool OnKeyDown(WPARAM key, WORD low, WORD high);
    bool OnChar(WPARAM ch, WORD low, WORD high);
    bool OnMouseMove(int x, int y, WPARAM keys) override;
    bool OnLButtonDown(int x, int y, WPARAM keys);
    bool OnLButtonUp(int x, int y, WPARAM keys);
    bool OnRButtonDown(int x, int y, WPARAM keys);
    bool OnRButtonUp(int x, int y, WPARAM keys);
    // F12: "screenshot" + time suffix + ".bmp" in the per-user folder.
    bool SaveScreenshot();
    // A client point on the 1024 x 768 virtual screen through the renderer's viewport.
    void ClientToVirtual(int x, int y, float* vx, float* vy) const;

    // Frames presented so far (developer runs of a number of frames count them).
    long m_nFramesPresented = 0;

protected:
    void FreeGameResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void RecreateGameResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;

private:
    // The window destroyed: the quit message follows, with no fade.
    void EndAtOnce();
    // The state's work of a frame.
    void UpdateState(float dt);
    bool AcceptsMouse() const;
    void DeliverHeldClick();
    // The window that takes the mouse still scales in: its buttons are not yet
    // where they come to rest, so a click is held until it stands.
    bool ActiveWindowZoomsIn() const;
    void DeliverHeldKey();
    // A key to the windows: Return answers a box that offers OK, as a click on
    // it would; anything else goes to the GUI manager.
    bool SendKeyToGUI(WPARAM key, WORD low, WORD high);
};
