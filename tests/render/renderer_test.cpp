// The renderer's device: start-up in both modes, the wide-screen viewport,
// mouse scaling, the order of resource events on start-up, reset and mode
// switch, recovery of a lost device.

#include "renderer_fixture.h"

#include <algorithm>

#include "core/file.h"
#include "platform/cursor.h"
#include "platform/gfx/gfx_device.h"
#include "platform/time.h"
#include "platform/video/video_encode.h"
#include "render/video/video_system.h"

namespace rendertest {
namespace {

using namespace qxplat;

// What a reset of the device releases and creates, in order.
const std::vector<std::string> kResetEvents = {
    "CQXRenderer::OnReleaseResources() ->> n_res_type = nEDXRT_Pure",
    "host OnFreeResources Pure",
    "host OnDeviceReady",
    "CQXRenderer::OnCreateResources() ->> n_res_type = nEDXRT_Pure",
    "host OnRecreateResources Pure",
};

// What the final tasks of a start-up or a mode switch create, in order.
const std::vector<std::string> kFinalTaskEvents = {
    "host OnDeviceReady",
    "CQXRenderer::OnCreateResources() ->> n_res_type = nEDXRT_Pure",
    "host OnRecreateResources Pure",
    "CQXRenderer::OnCreateResources() ->> n_res_type = nEDXRT_Managed",
    "host OnRecreateResources Managed",
};

// One full-screen start-up: the desktop size the fixture fakes, whether the host asks for
// wide-screen correction, and the viewport that must come out.
struct ViewportCase {
    int desktopW, desktopH;
    bool correction;
    CQXRViewport expected;
};

// The virtual screen is 1024 x 768 (4:3). With correction the viewport is the largest 4:3 box
// centred on the desktop. On 1920 x 1080 the height stays 1080, the width is 1080 x 4 / 3 = 1440
// and x = (1920 - 1440) / 2 = 240. On 1280 x 1024 the width stays 1280, the height is 960 and y =
// (1024 - 960) / 2 = 32. The uncorrected case fills the whole desktop.
TEST_F(RendererTest, FullScreenViewportKeepsTheVirtualAspectWhenCorrected) {
    const ViewportCase cases[] = {
        {1920, 1080, true, {240, 0, 1440, 1080, 0.0f, 1.0f}},
        {1280, 1024, true, {0, 32, 1280, 960, 0.0f, 1.0f}},
        {1024, 768, true, {0, 0, 1024, 768, 0.0f, 1.0f}},
        {1920, 1080, false, {0, 0, 1920, 1080, 0.0f, 1.0f}},
    };
    // Each case starts a renderer of its own and tears it down, window included, so the next Start
    // begins from nothing.
    for (const ViewportCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desktopW << " x " << c.desktopH << " correction " << c.correction);
        m_host.windowed = false;
        m_host.wideScreen = c.correction;
        ASSERT_NE(Start(c.desktopW, c.desktopH), nullptr);
        const CQXRViewport& vp = m_r->GetViewport();
        EXPECT_EQ(vp.x, c.expected.x);
        EXPECT_EQ(vp.y, c.expected.y);
        EXPECT_EQ(vp.width, c.expected.width);
        EXPECT_EQ(vp.height, c.expected.height);
        // The window and the back buffer take the desktop's size, while the client size stays the
        // virtual 1024 wide.
        EXPECT_EQ(m_r->GetWindowSize().cx, c.desktopW);
        EXPECT_EQ(m_r->GetClientSize().cx, 1024);
        EXPECT_EQ(m_r->GetDevice()->PresentParameters().BackBufferWidth, static_cast<UINT>(c.desktopW));
        // The renderer is released first, then its window is destroyed and the handle cleared, so
        // the next case's Start makes a fresh one.
        Release();
        DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
    }
}

// In windowed mode the client area is the virtual 1024 x 768. On 1920 x 1080 the free space is 896
// across and 312 down, so left = 448 and top = 2 x 312 / 5 = 124 in integer arithmetic, which
// leaves less space above than below.
TEST_F(RendererTest, WindowedModeCentresTheWindowWithTwoFifthsOfTheFreeHeightAbove) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    EXPECT_TRUE(m_r->IsWindowed());
    RECT rc;
    ASSERT_TRUE(GetWindowRect(m_hwnd, &rc));
    // Our frame lies outside the client area: the window is the client's size.
    EXPECT_EQ(rc.left, (1920 - 1024) / 2);
    EXPECT_EQ(rc.top, 2 * (1080 - 768) / 5);
    EXPECT_EQ(rc.right - rc.left, 1024);
    EXPECT_EQ(rc.bottom - rc.top, 768);
    EXPECT_EQ(m_r->GetViewport().width, 1024);
    EXPECT_EQ(m_r->GetViewport().height, 768);
    // The windowed back buffer and depth formats, as the log reports them.
    EXPECT_TRUE(Logged("CQXRenderer::InitializeWindowedMode() ->> BackBufferFormat = D3DFMT_X8R8G8B8"));
    EXPECT_TRUE(Logged("CQXRenderer::InitializeWindowedMode() ->> AutoDepthStencilFormat = D3DFMT_D32"));
    EXPECT_TRUE(Logged("CQXRenderer::Initialize() m_qxrViewport = {1024, 768}"));
    EXPECT_TRUE(Logged("CQXRenderer::Initialize() ->> Successful..."));
}

TEST_F(RendererTest, FullScreenFallsBackToTheDesktopModeAndFormat) {
    m_host.windowed = false;
    // The requested 1000 x 700 matches no mode, so the renderer must fall back to the 1280 x 1024
    // desktop the fixture fakes.
    m_host.adjust = [](CQXRInitParams& p) {
        p.m_nFullScreenWidth = 1000;  // no adapter lists it
        p.m_nFullScreenHeight = 700;
    };
    ASSERT_NE(Start(1280, 1024), nullptr);
    EXPECT_TRUE(Logged("CQXRenderer::InitializeFullScreenMode() ->> Cant find display mode -> use desktop mode"));
    // A8R8G8B8 has no display modes; the desktop's X8R8G8B8 is taken.
    EXPECT_TRUE(Logged("CQXRenderer::InitializeFullScreenMode() ->> BackBufferFormat = D3DFMT_X8R8G8B8"));
    EXPECT_TRUE(Logged("CQXRenderer::InitializeFullScreenMode() ->> d3d_display_mode = 1280 x 1024 @ 60Hz"));
    // The window takes the fallback mode's size, not the requested one.
    EXPECT_EQ(m_r->GetWindowSize().cx, 1280);
    EXPECT_EQ(m_r->GetWindowSize().cy, 1024);
}

// The numbers below assume the corrected full-screen viewport on 1920 x 1080: x = 240, y = 0, 1440
// x 1080.
TEST_F(RendererTest, MousePositionsMapViewportPixelsToTheVirtualScreen) {
    m_host.windowed = false;
    ASSERT_NE(Start(1920, 1080), nullptr);
    float x = 0, y = 0;
    // The centre of the desktop maps to the centre of the virtual screen: (960 - 240) / 1440 x
    // 1024 = 512 and 540 / 1080 x 768 = 384.
    m_r->ClientToVirtual(960, 540, &x, &y);
    EXPECT_FLOAT_EQ(x, 512.0f);
    EXPECT_FLOAT_EQ(y, 384.0f);

    SetForegroundWindow(m_hwnd);
    // A cursor at x = 240, y = 1080 lies on the viewport's left edge and one row past its last
    // pixel row, so it maps to (0, 768).
    ASSERT_TRUE(SetCursorPos(240, 1080));
    ASSERT_TRUE(m_r->GetMousePos(&x, &y));
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 768.0f);

    // A leave marks the mouse away until the next move brings it back.
    m_r->OnMouseLeave();
    EXPECT_TRUE(m_r->IsMouseAway());
    m_r->OnMouseMove(960, 540);
    EXPECT_FALSE(m_r->IsMouseAway());
    // The move is kept in viewport pixels, 960 - 240 = 720 and 540. It is also kept as fractions
    // of the viewport size, 720 / 1440 = 0.5 and 540 / 1080 = 0.5.
    EXPECT_FLOAT_EQ(m_r->GetMouseX(), 720.0f);
    EXPECT_FLOAT_EQ(m_r->GetMouseY(), 540.0f);
    EXPECT_FLOAT_EQ(m_r->GetMouseRelX(), 0.5f);
    EXPECT_FLOAT_EQ(m_r->GetMouseRelY(), 0.5f);
}

// Start-up reads the host's settings once, then runs the final tasks. The device is reported ready
// before any resource exists, pure resources are created before managed ones, and the host hears
// of each class right after the renderer made it.
TEST_F(RendererTest, StartUpCreatesPureThenManagedAndCallsTheHostLast) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    std::vector<std::string> expected = {"host GetRenderSettings"};
    expected.insert(expected.end(), kFinalTaskEvents.begin(), kFinalTaskEvents.end());
    EXPECT_EQ(Events(), expected);
    // After start-up the shared dynamic vertex buffer exists with a capacity of 0x20000 (131072).
    // The reference taken here is released again.
    CQXRDynamicVB* shared = m_r->GetSharedVB();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetCapacity(), 0x20000);
    shared->Release();
}

// After a lost device the next Present must restore it by itself and still return S_OK to the
// frame.
TEST_F(RendererTest, ALostDeviceIsResetThroughPresentWithPureResourcesOnly) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    // Only what the restore does is compared, so the start-up lines are cleared first.
    Trace().clear();
    m_r->GetDevice()->SimulateDeviceLost(1);
    EXPECT_EQ(m_r->Present(false), S_OK);
    // A reset releases and recreates only the pure class; managed resources are not touched.
    EXPECT_EQ(Events(), kResetEvents);
    EXPECT_TRUE(Logged("CQXRenderer::Present() ->> failed hr = D3DERR_DEVICELOST"));
    EXPECT_TRUE(Logged("CQXRenderer::Restore() ->> CALL ResetDevice()"));
    EXPECT_TRUE(Logged("CQXRenderer::ResetDevice() Successful..."));
    EXPECT_TRUE(Logged("CQXRenderer::Restore() sucessfull..."));
    // The restore depth drops back to 0, so a later restore is not refused as nested.
    EXPECT_EQ(m_r->GetRestoreCallDepth(), 0);
    EXPECT_EQ(m_r->GetDevice()->TestCooperativeLevel(), D3D_OK);
    // The shared buffer is back, so drawing works again.
    CQXRDynamicVB* shared = m_r->GetSharedVB();
    EXPECT_NE(shared, nullptr);
    if (shared)
        shared->Release();
}

TEST_F(RendererTest, AResetThatKeepsFailingIsRetriedAtABoundedPaceAndFramesGoOn) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    // Something of the default pool that nobody lets go of keeps every reset failing.
    GfxTexture* held = nullptr;
    ASSERT_EQ(m_r->GetDevice()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &held, nullptr), D3D_OK);
    m_r->GetDevice()->SimulateDeviceLost(0);
    Trace().clear();
    // Counts the reset attempts in the trace so far.
    auto resets = [] {
        return std::count(Trace().begin(), Trace().end(), std::string("CQXRenderer::ResetDevice() started..."));
    };
    // Ten seconds of frames: each returns (the loop keeps its keys and its
    // close box), none succeeds, and the tries thin out.
    DWORD now = 0;
    // 600 frames, 16 ms apart on the faked clock, cover 9.6 s.
    for (int frame = 0; frame < 600; ++frame, now += 16) {
        SetFakeTimeGetTime(true, now);
        EXPECT_TRUE(FAILED(m_r->Present(false))) << frame;
        EXPECT_EQ(m_r->GetRestoreCallDepth(), 0);
    }
    // A reset on every frame would make 600 tries, so between 4 and 8 means the retries are spaced
    // out. Fewer than 300 trace lines means a failed frame does not log each time.
    EXPECT_GE(resets(), 4);
    EXPECT_LE(resets(), 8);
    EXPECT_LT(Trace().size(), 300u);
    // The renderer still reports a reset as pending after the last failed frame.
    EXPECT_TRUE(m_r->IsWaitingForReset());

    // Once the cause is gone a later frame resets the device, within the longest wait.
    held->Release();
    // 300 more frames, 4.8 s, is the bound within which the reset must succeed once the texture is
    // released.
    bool back = false;
    for (int frame = 0; frame < 300 && !back; ++frame, now += 16) {
        SetFakeTimeGetTime(true, now);
        back = m_r->Present(false) == S_OK;
    }
    // The real clock is given back so later tests see real time.
    SetFakeTimeGetTime(false);
    EXPECT_TRUE(back);
    EXPECT_FALSE(m_r->IsWaitingForReset());
    EXPECT_EQ(m_r->GetDevice()->TestCooperativeLevel(), D3D_OK);
}

TEST_F(RendererTest, AModeSwitchReleasesBothClassesAndCreatesPureTwice) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    Trace().clear();
    ASSERT_EQ(m_r->SwitchToFullscreen(), S_OK);
    // Clean-up before the switch, the reset of the existing device with the
    // new parameters, then the final tasks.
    std::vector<std::string> expected = {
        "CQXRenderer::OnReleaseResources() ->> n_res_type = nEDXRT_Managed",
        "host OnFreeResources Managed",
        "CQXRenderer::OnReleaseResources() ->> n_res_type = nEDXRT_Pure",
        "host OnFreeResources Pure",
    };
    expected.insert(expected.end(), kResetEvents.begin(), kResetEvents.end());
    expected.insert(expected.end(), kFinalTaskEvents.begin(), kFinalTaskEvents.end());
    // The pure class is thus created twice, once by the reset and once by the final tasks, while
    // managed comes back only in the final tasks.
    EXPECT_EQ(Events(), expected);
    // The switch brackets its own trace lines: nothing is logged before its start line or after
    // its end line.
    EXPECT_EQ(Trace().front(), "CQXRenderer::SwitchToFullscreen() ->> started...");
    EXPECT_EQ(Trace().back(), "CQXRenderer::SwitchToFullscreen() ->> ended...");
    EXPECT_FALSE(m_r->IsWindowed());
    // Full screen on 1920 x 1080 gives the corrected viewport, 1440 wide at x = 240.
    EXPECT_EQ(m_r->GetViewport().x, 240);
    EXPECT_EQ(m_r->GetViewport().width, 1440);

    // Back in windowed mode the back buffer shrinks to the 1024-wide client.
    ASSERT_EQ(m_r->SwitchToWindowed(), S_OK);
    EXPECT_TRUE(m_r->IsWindowed());
    EXPECT_EQ(m_r->GetViewport().width, 1024);
    EXPECT_EQ(m_r->GetDevice()->PresentParameters().BackBufferWidth, 1024u);
}

// A frame asked for while the mode switches (the window is painted as it is
// moved and resized), as the application's draw makes one.
class SwitchPaintingHost : public RecordingHost {
public:
    // While the switch frees a class, this tries a whole frame as a paint message would, recording
    // what BeginScene and Present return. SetVertexFmt and EndScene run only after a scene has
    // begun.
    void OnFreeResources(CQXRenderer* r, EDXResourceType type) override {
        RecordingHost::OnFreeResources(r, type);
        if (!paint)
            return;
        const HRESULT hr = r->BeginScene();
        begun.push_back(hr);
        if (SUCCEEDED(hr)) {
            r->SetVertexFmt();
            r->EndScene();
        }
        presented.push_back(r->Present(false));
    }
    // Off during start-up, so only the switches are painted.
    bool paint = false;
    std::vector<HRESULT> begun, presented;
};

// There is one switch each way. begun must not be empty, so a paint really happened during each
// switch, and each scene and present it tried must fail.
TEST_F(RendererTest, AFrameAskedForDuringAModeSwitchIsNotDrawn) {
    SwitchPaintingHost host;
    ASSERT_NE(StartWith(&host), nullptr);
    Trace().clear();
    host.paint = true;
    for (bool windowed : {false, true}) {
        host.begun.clear();
        host.presented.clear();
        ASSERT_EQ(windowed ? m_r->SwitchToWindowed() : m_r->SwitchToFullscreen(), S_OK);
        EXPECT_FALSE(m_r->IsSwitchingMode());
        ASSERT_FALSE(host.begun.empty());
        for (HRESULT hr : host.begun)
            EXPECT_TRUE(FAILED(hr)) << "a scene begun with the old mode's resources gone";
        for (HRESULT hr : host.presented)
            EXPECT_TRUE(FAILED(hr));
    }
    // No SetVertexFmt failure reaches the trace, since no scene was begun to call it in.
    for (const std::string& line : Trace())
        EXPECT_EQ(line.find("SetVertexFmt() ->> failed"), std::string::npos) << line;
    // Afterwards frames are drawn again.
    host.paint = false;
    // Once the switch has ended, a scene begins and the vertex format is set.
    ASSERT_TRUE(SUCCEEDED(m_r->BeginScene()));
    EXPECT_TRUE(m_r->SetVertexFmt());
    m_r->EndScene();
}

// The renderer starts windowed, so asking for windowed again returns E_FAIL before logging
// anything. The same holds for full screen once switched.
TEST_F(RendererTest, SwitchingToTheCurrentModeFailsAndChangesNothing) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    Trace().clear();
    EXPECT_EQ(m_r->SwitchToWindowed(), E_FAIL);
    EXPECT_TRUE(Trace().empty());
    ASSERT_EQ(m_r->SwitchToFullscreen(), S_OK);
    Trace().clear();
    EXPECT_EQ(m_r->SwitchToFullscreen(), E_FAIL);
    EXPECT_TRUE(Trace().empty());
    EXPECT_FALSE(m_r->IsWindowed());
}

// Restore dispatches window messages while it works. The WM_USER posted here is handled inside it,
// and the fixture's s_onUser handler calls Restore again. That nested call sees a depth of 1 and
// is refused with E_FAIL, while the outer call still succeeds.
TEST_F(RendererTest, ARestoreWhileOneRunsIsRefused) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    HRESULT nested = S_OK;
    s_onUser = [&] { nested = m_r->Restore(); };
    // The queue is emptied first, so the posted WM_USER is the only message waiting.
    Drain();
    m_r->GetDevice()->SimulateDeviceLost(3);
    ASSERT_TRUE(PostMessage(m_hwnd, WM_USER, 0, 0));
    EXPECT_EQ(m_r->Restore(), S_OK);
    EXPECT_EQ(nested, E_FAIL);
    EXPECT_TRUE(Logged("CQXRenderer::Restore(),   m_nRestoreCallDepth = 1"));
    EXPECT_EQ(m_r->GetRestoreCallDepth(), 0);
}

// A WM_QUIT seen inside Restore ends it with a failure while the device is still lost. The quit
// goes back in the queue for the caller's loop, and the depth is left at 0, so the next Restore
// runs and brings the device back.
TEST_F(RendererTest, ARestoreEndedByTheQuitMessageFailsAndLeavesLaterRestoresAllowed) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    Drain();
    m_r->GetDevice()->SimulateDeviceLost(3);
    PostQuitMessage(0);
    // The device is still lost: a failure, never success.
    EXPECT_TRUE(FAILED(m_r->Restore()));
    EXPECT_EQ(m_r->GetRestoreCallDepth(), 0);
    // The quit message was put back for the caller's loop.
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));

    EXPECT_EQ(m_r->Restore(), S_OK);
    EXPECT_EQ(m_r->GetDevice()->TestCooperativeLevel(), D3D_OK);
}

// A viewport wider than the 1920 back buffer is refused, and the last accepted one, 300 wide,
// stays.
TEST_F(RendererTest, ViewportIsTakenOnlyWhenTheDeviceAcceptsIt) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    EXPECT_TRUE(m_r->SetViewport({10, 20, 300, 200, 0.0f, 1.0f}));
    EXPECT_EQ(m_r->ReadViewport().width, 300);
    EXPECT_FALSE(m_r->SetViewport({0, 0, 4000, 200, 0.0f, 1.0f}));
    EXPECT_EQ(m_r->ReadViewport().width, 300);
}

// Neither a null host callback nor a null window gets as far as a device; each leaves a log line
// naming the cause.
TEST_F(RendererTest, StartUpFailuresLeaveNoRenderer) {
    EXPECT_EQ(QXRender_CreateQXRenderer(nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(Logged("CQXRenderer::Initialize() ->> pointer to IQXRenderCallback is NULL..."));
    EXPECT_EQ(QXRender_CreateQXRenderer(&m_host, nullptr, nullptr), nullptr);
    EXPECT_TRUE(Logged("CQXRenderer::Initialize() ->> IsWindow(h_wnd) returned false..."));
    // Present parameters the device refuses fail the creation, in hardware and then in software.
    m_host.adjust = [](CQXRInitParams& p) { p.m_nBackBufferCount = 9; };
    // Nine back buffers make each CreateDevice call fail with D3DERR_INVALIDCALL.
    EXPECT_EQ(Start(1920, 1080), nullptr);
    EXPECT_TRUE(Logged("CQXRenderer::InitializeWindowedMode() ->> CreateDevice(HWVP or SWVP) failed: hr = "
                       "D3DERR_INVALIDCALL"));
    EXPECT_TRUE(Logged("CQXRenderer::InitializeWindowedMode() ->> CreateDevice(SWVP) failed: hr = D3DERR_INVALIDCALL"));
    EXPECT_TRUE(Logged("CQXRenderer::Initialize() ->> failed..."));

    // Below the host's shader version the first attempt is in software already: no retry.
    DestroyWindow(m_hwnd);
    Trace().clear();
    m_host.adjust = [](CQXRInitParams& p) {
        p.m_nBackBufferCount = 9;
        p.m_dwMinHWVertexShaderVersion = VertexShaderVersion(4, 0);
    };
    EXPECT_EQ(Start(1920, 1080), nullptr);
    EXPECT_TRUE(Logged("CQXRenderer::InitializeWindowedMode() ->> CreateDevice(HWVP or SWVP) failed: hr = "
                       "D3DERR_INVALIDCALL"));
    EXPECT_FALSE(Logged("CQXRenderer::InitializeWindowedMode() ->> CreateDevice(SWVP) failed: hr = D3DERR_INVALIDCALL"));
}

// A renderer made with new and never initialized has no device. Each frame, reset, restore and
// switch call tried here returns E_FAIL and leaves the restore depth at 0. Its clock still runs:
// 0.25 + 0.5 = 0.75 in total, with 0.5 as the last step.
TEST_F(RendererTest, WithoutADeviceTheFrameCallsFail) {
    CQXRenderer* r = new CQXRenderer;
    EXPECT_EQ(r->Clear(1.0f), E_FAIL);
    EXPECT_EQ(r->BeginScene(), E_FAIL);
    EXPECT_EQ(r->EndScene(), E_FAIL);
    EXPECT_EQ(r->Present(true), E_FAIL);
    EXPECT_EQ(r->ResetDevice(), E_FAIL);
    EXPECT_EQ(r->Restore(), E_FAIL);
    EXPECT_EQ(r->GetRestoreCallDepth(), 0);
    EXPECT_EQ(r->SwitchToFullscreen(), E_FAIL);
    EXPECT_FALSE(r->SetViewport({0, 0, 10, 10, 0.0f, 1.0f}));
    r->Update(0.25f);
    r->Update(0.5f);
    EXPECT_FLOAT_EQ(r->GetTotalTime(), 0.75f);
    EXPECT_FLOAT_EQ(r->GetLastStep(), 0.5f);
    r->Release();
}

TEST_F(RendererTest, DepthFormatFallsBackAlongTheListOfItsBitDepth) {
    ASSERT_NE(Start(1920, 1080), nullptr);
    // D32 and D16 are taken as asked when they go with an X8R8G8B8 adapter format.
    EXPECT_EQ(m_r->FindDepthStencilFormat(D3DFMT_D32, D3DFMT_X8R8G8B8), D3DFMT_D32);
    EXPECT_EQ(m_r->FindDepthStencilFormat(D3DFMT_D16, D3DFMT_X8R8G8B8), D3DFMT_D16);
    // Unsupported requests: a 16-bit one tries the 16-bit formats first, any other the 32-bit ones.
    EXPECT_EQ(m_r->FindDepthStencilFormat(D3DFMT_D15S1, D3DFMT_X8R8G8B8), D3DFMT_D16);
    EXPECT_EQ(m_r->FindDepthStencilFormat(D3DFMT_D24X4S4, D3DFMT_X8R8G8B8), D3DFMT_D32);
    // Against an R5G6B5 adapter format no depth format is found, and D3DFMT_UNKNOWN comes back.
    EXPECT_EQ(m_r->FindDepthStencilFormat(D3DFMT_D32, D3DFMT_R5G6B5), D3DFMT_UNKNOWN);
}

// The clips advance on the renderer's frames, except while the clock is held
// (a box over a movie): a held clip goes on from where it stood.
TEST_F(RendererTest, TheVideoClipsClockStandsWhileHeld) {
    // A 16 x 16 Theora clip of 20 frames, fps numerator 10, with each pixel channel set to 90, is
    // written as held.ogv. The test folder is made current so the relative name finds it.
    ASSERT_NE(Start(1920, 1080), nullptr);
    VideoEncodeSettings settings;
    settings.width = 16;
    settings.height = 16;
    settings.fpsNumerator = 10;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeTheoraClip(settings, 20, [](int, uint8_t* rgb) { std::fill(rgb, rgb + 16 * 16 * 3, 90); },
                                 &bytes));
    ASSERT_TRUE(SetCurrentDirectory(Utf8ToUtf16(m_dir.Path()).c_str()));
    CGFile file;
    ASSERT_TRUE(file.Create(u"held.ogv"));
    ASSERT_TRUE(file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size())));
    file.Close();
    VideoClipInfo info;
    ASSERT_TRUE(VideoClipOpen(&info, u"held.ogv", false));
    ASSERT_TRUE(VideoClipPlay(info.clip));
    // Unheld, a renderer step of 0.25 s advances the playing clip by the same 0.25 s.
    m_r->Update(0.25f);
    EXPECT_NEAR(info.clip->GetTimePosition(), 0.25, 1e-6);
    // Two holds followed by one release leave one hold, so neither 0.5 s step moves the clip.
    m_r->HoldVideoClock(true);
    m_r->HoldVideoClock(true);
    m_r->Update(0.5f);
    m_r->HoldVideoClock(false);
    m_r->Update(0.5f);
    EXPECT_NEAR(info.clip->GetTimePosition(), 0.25, 1e-6) << "a hold is let go once for each time it was taken";
    // Both holds are let go, plus one release more, and the clock runs again: the next 0.5 s step
    // takes the clip from 0.25 to 0.75.
    m_r->HoldVideoClock(false);
    m_r->HoldVideoClock(false);
    EXPECT_FALSE(m_r->IsVideoClockHeld());
    m_r->Update(0.5f);
    EXPECT_NEAR(info.clip->GetTimePosition(), 0.75, 1e-6);
    EXPECT_TRUE(VideoClipClose(info.clip));
}

} // namespace
} // namespace rendertest
