/*
 * Logs a Windows-style message box and then shows it through SDL. The low four bits of the type
 * pick the buttons and the next four pick the icon. When there is no display, or SDL cannot show
 * the box, the first button is the answer. A box closed without a choice answers Cancel when it
 * has one, else the first button.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/platform_log.h"
#include "platform/text_convert.h"
#include "platform/window.h"

namespace qxplat {

namespace {

struct Button {
    int id;
    const char* label;
};

std::vector<Button> ButtonsOf(UINT type) {
    // MB_OK (0) and any unlisted value get a single OK button. The first entry of each list is the
    // default answer.
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    default: return {{IDOK, "OK"}};
    }
}

Uint32 SdlFlags(UINT type) {
    // SDL has only error, warning and information kinds, so MB_ICONQUESTION, MB_ICONINFORMATION
    // and no icon all show as information.
    switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

bool HasDisplay() {
    // Once video is initialised, the window layer's headless flag decides.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return !IsHeadlessVideo();
    // Without our window layer running, go by what SDL would pick.
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0))
        return false;
    // Either variable being set counts as a display.
    return SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
}

} // namespace

int MessageBox(HWND owner, const char16_t* text, const char16_t* caption, UINT type) {
    const std::string utf8Text = Utf16ToUtf8(text);
    const std::string utf8Caption = Utf16ToUtf8(caption);
    PlatformLog("MessageBox: [%s] %s", utf8Caption.c_str(), utf8Text.c_str());
    const std::vector<Button> buttons = ButtonsOf(type);
    if (!HasDisplay())
        return buttons.front().id;

    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        // Return picks the first button. Escape picks Cancel, or the lone button of a one-button
        // box. Example: MB_YESNO has no Escape button at all.
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].id == IDCANCEL || (buttons.size() == 1)) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].label});
    }
    SDL_MessageBoxData box{};
    box.flags = SdlFlags(type);
    // The box is parented to the owner's SDL window only while the owner is a live window.
    box.window = IsWindow(owner) ? GetSdlWindow(owner) : nullptr;
    box.title = utf8Caption.c_str();
    box.message = utf8Text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        PlatformLog("MessageBox: could not be shown: %s", SDL_GetError());
        return buttons.front().id;
    }
    // A negative choice means the box closed without a button. Example: MB_YESNOCANCEL answers
    // IDCANCEL, while MB_YESNO answers IDYES.
    if (chosen < 0) {
        for (const Button& b : buttons)
            if (b.id == IDCANCEL)
                return IDCANCEL;
        return buttons.front().id;
    }
    return chosen;
}

} // namespace qxplat
