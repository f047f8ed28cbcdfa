#pragma once
// Runs a GUI manager as the application will, until the application object
// does: the data folder as its root, the font aliases, the string table and
// the hint texts loaded, the 1024 x 768 virtual screen, and one frame as the
// update, the draw of the windows and the system-topmost pass. The window
// procedure hands window messages to the manager through the forwarder.

#include <cstdint>

#include "platform/window.h"

namespace QX20 {
class CGSndManager;
class CGUICtrlHandler3;
class CGUIManager3;
class CQXRenderer;
} // namespace QX20

class CGUIHost {
public:
    CGUIHost() = default;
    ~CGUIHost();
    CGUIHost(const CGUIHost&) = delete;
    CGUIHost& operator=(const CGUIHost&) = delete;

    // A manager on the renderer and sound manager (null plays silent) with the
    // data folder as its root; "fonts.loc", then "strings.loc" and
    // "txt_hint.loc" added to its table. False without a renderer.
    bool Init(QX20::CQXRenderer* renderer, QX20::CGSndManager* soundManager, const char16_t* dataFolder);
    // Closes every window and lets go of the manager.
    void CleanUp();
    // The window file through the manager, attached to the handler.
    bool OpenWindow(const char16_t* fileName, QX20::CGUICtrlHandler3* handler, int32_t wndFlags = 0);
    // One frame: the update, then a scene of both draw passes, presented.
    void RunFrame(float dt);
    // The scene without the update and the present.
    void DrawScene();
    QX20::CGUIManager3* PeekManager() const { return m_pManager; }

private:
    QX20::CGUIManager3* m_pManager = nullptr;  // counted
    QX20::CQXRenderer* m_pRenderer = nullptr;  // counted
};

// A mouse message's point from its lParam: in the client area, and on the
// virtual screen (the client point itself without a renderer).
struct WindowMessagePoint {
    int cx = 0;
    int cy = 0;
    float x = 0.0f;
    float y = 0.0f;
};
WindowMessagePoint MapWindowMessagePoint(QX20::CQXRenderer* renderer, LPARAM lParam);

// A window message to the manager: the mouse mapped onto the virtual screen
// (the renderer keeps the client point for the cursor), its key flags from
// wParam; keys and characters with their repeat count from lParam. True
// when the message is one the manager takes.
bool ForwardWindowMessage(QX20::CGUIManager3* manager, QX20::CQXRenderer* renderer, UINT message, WPARAM wParam,
                          LPARAM lParam);
