// Program entry. Until the application object exists this is a small driver of
// the layers below it: it starts the log, opens the game's window, plays the
// sample chime (silently when there is no audio device), draws a small scene
// through the graphics device at about 60 frames per second and stops when the
// window is closed, on Escape, or after a number of frames.
//
//   vesk-brimmel [--frames N] [--shot FILE.bmp]
//
// With --frames N it stops by itself after N frames (0 = run until closed);
// --shot saves the last frame drawn, for checking the output without a display.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "core/math.h"
#include "platform/file_api.h"
#include "platform/folders.h"
#include "platform/gfx/gfx_d3dx.h"
#include "platform/gfx/gfx_device.h"
#include "platform/messages.h"
#include "platform/single_instance.h"
#include "platform/text_convert.h"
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

// The graphics device of the window, with a picture to draw.
struct Scene {
    GfxSystem* system = nullptr;
    GfxDevice* device = nullptr;
    GfxTexture* picture = nullptr;
    D3DPRESENT_PARAMETERS params;

    bool Create(HWND hwnd) {
        system = GfxSystem::Create(D3D_SDK_VERSION);
        if (!system)
            return false;
        params.Windowed = TRUE_;  // a 0 x 0 back buffer takes the client size
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = hwnd;
        if (FAILED(system->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device)))
            return false;
        SetUpDevice();
        return CreatePicture();
    }

    // The 1024 x 768 virtual screen, projected orthographically (row vectors).
    void SetUpDevice() {
        QX20::CGMatrix ortho;
        ortho.SetOrthoOffCenter(0, 0, kClientWidth, kClientHeight, -1000, 1000);
        D3DMATRIX proj;
        std::memcpy(proj.m, ortho.m, sizeof proj.m);
        device->SetTransform(D3DTS_PROJECTION, &proj);
        device->SetRenderState(D3DRS_LIGHTING, FALSE_);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetFVF(kFvfCT1);
    }

    // A soft disc on a colour ramp, drawn scaled across the screen and as a sprite.
    bool CreatePicture() {
        constexpr UINT kSize = 128;
        if (FAILED(device->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture, nullptr)))
            return false;
        D3DLOCKED_RECT locked;
        if (FAILED(picture->LockRect(0, &locked, nullptr, 0)))
            return false;
        for (UINT y = 0; y < kSize; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < kSize; ++x) {
                const int dx = static_cast<int>(x) - 64, dy = static_cast<int>(y) - 64;
                const int d2 = dx * dx + dy * dy;
                const uint32_t a = d2 >= 4096 ? 0u : static_cast<uint32_t>(255 - d2 * 255 / 4096);
                row[x] = (a << 24) | ((x * 2) << 16) | ((y * 2) << 8) | 0xC0u;
            }
        }
        picture->UnlockRect(0);
        return true;
    }

    void Quad(float l, float t, float r, float b, uint32_t color) {
        const CVertexCT1 v[4] = {{l, b, 0, color, 0, 1}, {l, t, 0, color, 0, 0}, {r, b, 0, color, 1, 1},
                                 {r, t, 0, color, 1, 0}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexCT1));
    }

    void Draw(long frame) {
        // A lost device waits until it can be reset, as the renderer will.
        const HRESULT state = device->TestCooperativeLevel();
        if (state == D3DERR_DEVICENOTRESET && SUCCEEDED(device->Reset(&params)))
            SetUpDevice();
        else if (FAILED(state))
            return;
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
        device->BeginScene();
        device->SetTexture(0, picture);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE_);
        Quad(0, 0, kClientWidth, kClientHeight, 0xFF606060u);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE_);
        const float x = static_cast<float>(frame % 896);
        Quad(x, 320, x + 128, 448, 0xFFFFFFFFu);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    // The back buffer as a .bmp file.
    bool SaveShot(const std::u16string& path) {
        GfxSurface* back = nullptr;
        if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return false;
        const bool ok = SUCCEEDED(D3DXSaveSurfaceToFileW(path.c_str(), D3DXIFF_BMP, back, nullptr, nullptr));
        back->Release();
        return ok;
    }

    ~Scene() {
        if (picture)
            picture->Release();
        if (device)
            device->Release();
        if (system)
            system->Release();
    }
};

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
    const char* shot = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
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

    Scene scene;
    if (!scene.Create(hwnd)) {
        std::fprintf(stderr, "vesk-brimmel: the graphics device could not be created\n");
        DestroyWindow(hwnd);
    }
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
        scene.Draw(shown);
        ++shown;
        if (frames > 0 && shown >= frames) {
            if (shot && !scene.SaveShot(GetFullPathName(Utf8ToUtf16(shot, std::strlen(shot)).c_str())))
                std::fprintf(stderr, "vesk-brimmel: the frame could not be saved to %s\n", shot);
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
