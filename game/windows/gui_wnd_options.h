#pragma once
// The options dialog: full screen or windowed, wide-screen correction, the
// animated cursor and the music and effects volumes. Every change takes
// effect and is written to the settings at once; there is no cancel.

#include "game/game_app.h"
#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIManager3;
}

class CGUIWndOptions : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndOptions(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_options.wnd";
    // A slider at or below this counts as silence.
    static constexpr float kSilentVolume = 0.0155f;
    // Sound manager volume groups the sliders set (through the application).
    static constexpr int32_t kMusicGroup = 1;
    static constexpr int32_t kEffectsGroup = 2;
    // The interface sound played as a sample of the effects volume.
    static constexpr int kSampleSound = IGameApp::kSoundCursorAppear;

    // Opens the layout, shows the current settings and runs the nested frame
    // loop until closed; the loop's result, 0 without a manager or the layout.
    int Run(QX20::CGUIManager3* manager);
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;
    // The device is back after a mode switch, also one made by Alt+Enter
    // while the dialog is open: the full-screen box shows the mode now in use.
    void OnRestoreResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;

    int m_nResult = 0;

private:
    void Answer(int result);
    void SwitchMode(bool windowed);
    int ChangeVolume(const QX20::CGUIMsg3& msg);

protected:
    IGameApp* m_pApp;
};
