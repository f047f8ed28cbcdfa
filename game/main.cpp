// Program entry. Until the application object exists this is a small driver of
// the layers below it: it starts the log, opens the game's window, plays the
// sample chime (silently when there is no audio device), shows a moving
// gradient at about 60 frames per second and stops when the window is closed,
// on Escape, or after a number of frames.
//
//   vesk-brimmel [--frames N]
//
// With --frames N it stops by itself after N frames (0 = run until closed).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "platform/file_api.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/present.h"
#include "platform/single_instance.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/sound/snd_manager.h"

using namespace qxplat;
using QX20::CGBassSound;
using QX20::CGSndManager;

namespace {

constexpr const char16_t* kClassName = u"VESK_WNDCLASS";
constexpr const char16_t* kTitle = u"Vesk Brimmel";
constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 768;
constexpr WORD kCmdToggleFullScreen = 32771;  // the Alt+Enter accelerator
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_VISIBLE | WS_SYSMENU;

void ToggleFullScreen(HWND hwnd) {
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    const bool full = (style & WS_POPUP) != 0;
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(full ? (kWindowedStyle | WS_VISIBLE) : kFullScreenStyle));
}

LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            DestroyWindow(hwnd);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCmdToggleFullScreen) {
            ToggleFullScreen(hwnd);
            return 0;
        }
        break;
    case WM_PAINT:
        // Every turn of the loop draws a whole frame anyway.
        ValidateRect(hwnd, nullptr);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void DrawFrame(std::vector<uint32_t>& pixels, long frame) {
    const uint32_t shift = static_cast<uint32_t>(frame) & 0xFF;
    for (int y = 0; y < kClientHeight; ++y) {
        const uint32_t g = static_cast<uint32_t>(y * 255 / (kClientHeight - 1));
        uint32_t* row = pixels.data() + static_cast<size_t>(y) * kClientWidth;
        for (int x = 0; x < kClientWidth; ++x) {
            const uint32_t r = (static_cast<uint32_t>(x * 255 / (kClientWidth - 1)) + shift) & 0xFF;
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | 0x40u;
        }
    }
}

// The per-user folder of settings, saves and the log.
std::u16string UserFolder() {
    std::u16string folder = GetAppDataFolder();
    if (folder.empty())
        folder = GetUserProfileFolder();
    folder += u"/Vesk Brimmel QZ";
    CreateDirectoryTree(folder.c_str());
    return folder;
}

// The sample data sits beside the program (written there by the build).
std::u16string DataFolder() { return GetProgramFolder() + u"/data"; }

// Starts the sound output and plays the chime once; null when the output could
// not start, in which case the program runs silent.
CGSndManager* StartSound(HWND hwnd) {
    auto* sound = new CGSndManager;
    const std::u16string audio = DataFolder() + u"/Common/audio";
    if (!sound->Initialize(audio.c_str(), hwnd)) {
        QX20::WriteLogLine(nullptr, u"Sound output could not start: running silent");
        sound->Release();
        return nullptr;
    }
    QX20::SetCurrentFolder(audio.c_str(), true);
    sound->LoadAliases();
    CGBassSound* chime = sound->CreateSound(u"chime", QX20::SndPlay_Static, QX20::SndType_FX);
    if (chime && chime->GetHandle() && chime->Play(true))
        QX20::WriteLogLine(nullptr, u"Playing the sample chime");
    else
        QX20::WriteLogLine(nullptr, u"The sample chime could not be played");
    if (chime)
        chime->Release();  // the cache keeps it while it plays
    return sound;
}

} // namespace

int main(int argc, char** argv) {
    long frames = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
    }
    if (frames < 0)
        frames = 0;

    const std::u16string userFolder = UserFolder();
    QX20::SetLogFolder(userFolder.c_str());
    QX20::ResetLogFile(u"Vesk_Brimmel.log", true);

    if (!InitPlatform())
        return 1;
    // A copy already running is brought to the front instead.
    if (SignalRunningInstance(kClassName, kTitle)) {
        ShutdownPlatform();
        return 0;
    }
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.lpszClassName = kClassName;
    HWND hwnd = RegisterClass(&wc)
                    ? CreateWindow(kClassName, kTitle, kWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth,
                                   kClientHeight, nullptr)
                    : nullptr;
    if (!hwnd) {
        std::fprintf(stderr, "vesk-brimmel: the window could not be created\n");
        ShutdownPlatform();
        return 1;
    }
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    UpdateWindow(hwnd);
    const bool claimed = ClaimSingleInstance(kClassName);
    const ACCEL altEnter{FVIRTKEY | FALT, static_cast<WORD>(VK_RETURN), kCmdToggleFullScreen};
    HACCEL accelerators = CreateAcceleratorTable(&altEnter, 1);
    CGSndManager* sound = StartSound(hwnd);

    std::vector<uint32_t> pixels(static_cast<size_t>(kClientWidth) * kClientHeight);
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    long shown = 0;
    bool quit = false;
    while (!quit) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                break;
            }
            if (!TranslateAccelerator(hwnd, accelerators, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        if (quit || !IsWindow(hwnd))
            continue;
        DrawFrame(pixels, shown);
        PresentPixels(hwnd, pixels.data(), kClientWidth, kClientHeight, kClientWidth);
        ++shown;
        if (frames > 0 && shown >= frames) {
            DestroyWindow(hwnd);  // posts the quit message, as closing does
            continue;
        }
        // Pace to 60 frames per second against the start, so late frames catch up.
        QueryPerformanceCounter(&now);
        const double due = static_cast<double>(shown) / 60.0;
        const double elapsed = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
        if (due > elapsed)
            Sleep(static_cast<DWORD>((due - elapsed) * 1000.0));
    }

    if (sound) {
        sound->CleanUp();  // the cached sounds hold the manager until it empties the cache
        sound->Release();
    }
    DestroyAcceleratorTable(accelerators);
    if (claimed)
        ReleaseSingleInstance();
    ShutdownPlatform();
    std::printf("vesk-brimmel: %ld frame(s)\n", shown);
    QX20::ShutdownLog();
    return 0;
}
