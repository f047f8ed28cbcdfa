#pragma once
// Plays one level in the game's window until the application object and the
// GUI manager take that job over: it opens the level with the renderer and
// sound manager the entry made, sets it up as the application does for the
// easiest difficulty, turns window mouse messages into the level's mouse
// operations on the virtual screen, ticks it once at least 0.01 s has passed,
// draws it (the scene, then the overlay with the inventory) and hears what the
// level reports. Until the HUD exists it also stands in for the inventory
// control (it answers the flights' slot questions and lines the shown items
// up along the bottom of the screen) and for the hidden-object list (it lays
// the list's lines out in a column on the right and keeps their counts
// current). Once the level is complete it disables it, still lets the flights
// under way land, and says on screen that the level is complete.
//
// Given a GUI host, the GUI manager hosts the level as the application's does:
// it is the level's text host, the border window opens bound to the level's
// root frame, window messages go through the manager (its windows first),
// the tick is the manager's update and the drawing its two passes. The
// stand-in inventory then answers the level only while no border window
// could be opened. The border's hint button carries no command to the level
// (the game hints through the application object): its press asks the level
// for a hint here.

#include <cstdint>
#include <string>
#include <vector>

#include "game/resource_user.h"
#include "gui/gui_handlers.h"
#include "level/cmd_listener.h"
#include "level/user_handler.h"
#include "platform/window.h"

namespace QX20 {
class CGLevel;
class CGSndManager;
class CQXRenderer;
class IGLevelGUIHost;
class CGUIWnd3;
} // namespace QX20

class CGUIHost;

class CLevelHost final : public QX20::IUserHandler, public QX20::IGCmdListener, public IResourceUser {
public:
    // The shortest step the loop ticks the level with.
    static constexpr float kMinTickStep = 0.01f;
    // The application's hint timings for difficulty 0.
    static constexpr float kAutoHintDelay = 40.0f;
    static constexpr float kAutoHintInterval = 10.0f;
    // The stand-in inventory's cells along the bottom of the screen.
    static constexpr float kCellSize = 80.0f;
    static constexpr float kRowLeft = 80.0f;
    // The row's centre line: a cell (and an item turned in its flight) stays on the screen.
    static constexpr float kRowY = 700.0f;
    // The stand-in hidden-object list: one column of lines from its corner.
    static constexpr float kListLeft = 800.0f;
    static constexpr float kListTop = 40.0f;
    static constexpr float kListWidth = 200.0f;
    // The in-game window that holds the HUD, bound to the level's root frame.
    static constexpr const char16_t* kBorderWindow = u"wnd_border.wnd";

    CLevelHost() = default;
    ~CLevelHost();
    CLevelHost(const CLevelHost&) = delete;
    CLevelHost& operator=(const CLevelHost&) = delete;

    // Loads the level file (searched as every data file is) with the renderer,
    // the sound manager (null plays silent) and the text host (may be null);
    // false, logged, when it cannot be read. Any level open before is closed.
    bool Open(const char16_t* fileName, QX20::CQXRenderer* renderer, QX20::CGSndManager* soundManager,
              QX20::IGLevelGUIHost* textHost);
    // Sets a loaded level up as Open does and keeps it (counted); false for null.
    bool Attach(QX20::CGLevel* level);
    // Cleans the level up and lets go of it.
    void Close();
    QX20::CGLevel* PeekLevel() const { return m_pLevel; }
    // The GUI host (not held: it outlives this host) for the levels attached
    // from now on; null goes back to hosting them alone.
    void SetGUIHost(CGUIHost* host) { m_pGUIHost = host; }
    CGUIHost* PeekGUIHost() const { return m_pGUIHost; }
    // The border window open for the level, with a new reference, or null.
    QX20::CGUIWnd3* GetBorderWindow() const;
    // Whether the stand-in inventory answers the level's root frame.
    bool IsStandInListening() const { return m_blStandIn; }

    // A window message: the mouse ones go to the level (true), others are left.
    // With a GUI host every message the manager takes goes to it (true), the
    // keys too, and the manager hands the level what no window takes.
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The same in virtual-screen units; keys are the MK_ flags of the message.
    void MouseMove(float x, float y, uint32_t keys);
    void LButtonDown(float x, float y, uint32_t keys);
    void LButtonUp(float x, float y, uint32_t keys);
    void RButtonDown(float x, float y, uint32_t keys);
    void RButtonUp(float x, float y, uint32_t keys);

    // Lays the lines of the root frame's shown text-item containers out in
    // one column from the list's corner, each rebuilt with its current count.
    void ArrangeList();

    // Time since the last call; ticks the level with everything gathered once
    // it reaches the shortest step. True when it ticked.
    bool Advance(float dt);
    // One tick of the level.
    void Tick(float dt);
    // The level inside a scene: its frames, then the overlay.
    void Draw(QX20::CQXRenderer* renderer);
    // Clears the back buffer and draws the level into it in one scene.
    void DrawScene(QX20::CQXRenderer* renderer);
    // Over a complete level: a band across the screen that says so.
    void DrawCompleteNote(QX20::CQXRenderer* renderer);
    // A whole frame: the scene, then present (without the frame counter).
    void DrawFrame(QX20::CQXRenderer* renderer);

    // What the level told so far.
    bool IsComplete() const { return m_blComplete; }
    // Complete, and every flight under way at the end has landed.
    bool IsFinished() const;
    int GetTickCount() const { return m_nTicks; }
    // The most rules any one tick ran (rules run at once by a click are not in a tick).
    int GetMostRulesInATick() const { return m_nMostRulesInTick; }
    // The names of the rules run, in order.
    const std::vector<std::u16string>& GetRulesRun() const { return m_arrRulesRun; }
    int GetClickCount() const { return m_nClicks; }
    // Hints the border's hint button asked the level for.
    int GetHintRequestCount() const { return m_nHintRequests; }

    // IUserHandler
    void HandleEvent(QX20::CGEvent* event) override;
    void OnHintInsideObject(QX20::CGLevelObject* object, bool autoHint) override;
    void OnMouseClick(uint32_t result, float x, float y, uint32_t keyFlags) override;
    void OnPredicateExecuted(QX20::CGLogicPredicate* rule) override;

    // IResourceUser: the open level's frames and objects.
    void OnFreeResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void OnRecreateResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;

    // IGCmdListener: the stand-in inventory.
    void OnLevelCmd(int32_t code, QX20::CGLevelObject* object, void* argument) override;
    // Puts the root frame's shown inventory items in a row, by order number.
    void ArrangeItems();

private:
    // The manager takes the level and the border window opens over it;
    // false (the stand-in listens) when no border window opens.
    bool HostInManager();

    QX20::CGLevel* m_pLevel = nullptr;  // counted
    CGUIHost* m_pGUIHost = nullptr;     // not counted
    // Holds the border window while it is open; its hint button hints.
    class CBorderHandler final : public QX20::CGUIWndHandler3 {
    public:
        explicit CBorderHandler(CLevelHost* host) : m_pHost(host) {}
        int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    private:
        CLevelHost* m_pHost;
    };
    CBorderHandler m_BorderHandler{this};
    bool m_blStandIn = false;
    QX20::IGLevelGUIHost* m_pTextHost = nullptr;  // counted: the font of the note
    float m_fPending = 0.0f;
    bool m_blComplete = false;
    bool m_blArrangePending = false;
    bool m_blInTick = false;
    int m_nTicks = 0;
    int m_nRulesInTick = 0;
    int m_nMostRulesInTick = 0;
    int m_nClicks = 0;
    int m_nHintRequests = 0;
    std::vector<std::u16string> m_arrRulesRun;
};
