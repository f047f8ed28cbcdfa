// The renderer's device: start-up, the two presentation modes, the depth
// format, mode switches, the wide-screen viewport, resource release and
// re-creation, reset, recovery of a lost device and clean-up.

#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/log.h"
#include "platform/gfx/gfx_d3dx.h"
#include "platform/gfx/gfx_errors.h"
#include "platform/messages.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/window.h"
#include "render/cursor.h"
#include "render/d3d_format.h"
#include "render/fx_manager.h"
#include "render/img_font_r.h"
#include "render/material_programs.h"
#include "render/text_program.h"
#include "render/texture_manager.h"
#include "render/video/video_system.h"

namespace QX20 {

using namespace qxplat;

namespace {

// A failed device call as the two lines every step writes: error string, then description.
void LogHr(const char16_t* format, HRESULT hr) {
    // The format is used twice, first with the short error string and then with its description,
    // so it must take exactly one %s.
    WriteLogLine(nullptr, format, GfxErrorString(hr));
    WriteLogLine(nullptr, format, GfxErrorDescription(hr));
}

// The pace of retries after a failed reset: often enough to come back soon
// once the cause is gone, never so often that the retries fill the log.
constexpr uint32_t kFirstResetRetryMs = 250;
constexpr uint32_t kLongestResetRetryMs = 4000;

// Any other value gives null, and OnReleaseResources then writes no type line.
const char16_t* ResourceTypeName(EDXResourceType type) {
    switch (type) {
    case nEDXRT_Pure: return u"nEDXRT_Pure";
    case nEDXRT_Managed: return u"nEDXRT_Managed";
    default: return nullptr;
    }
}

} // namespace

// Both caches exist from construction on, because the release, create and clean-up steps below
// call them without a null check.
CQXRenderer::CQXRenderer()
    : m_pFxManager(std::make_unique<CFxManager>()), m_pTextureManager(std::make_unique<CTextureManager>()) {
    // Its entries and their order by name come with the cursors.
    m_arrCursorTable.SetGrowStep(32);
    m_arrCursorTable.SetCompare(CompareCursorTableItems);
    m_matWorld.SetIdentity();
    m_matViewProj.SetIdentity();
    m_matCombined.SetIdentity();
    // Video decoding keeps at least one worker for as long as a renderer lives.
    VideoSystemAddRef();
    // The programs the material and text effect files name.
    RegisterMaterialPrograms();
    RegisterTextProgram();
}

// CleanUp releases the device and caches first; the video reference taken in the constructor is
// dropped last, so each renderer balances its one VideoSystemAddRef.
CQXRenderer::~CQXRenderer() {
    CleanUp();
    VideoSystemRelease();
}

// A failed allocation gives null, and a failed Initialize drops the one reference, so the caller
// gets either a ready renderer or null.
CQXRenderer* QXRender_CreateQXRenderer(IQXRenderCallback* host, void* instance, HWND window) {
    auto* renderer = new (std::nothrow) CQXRenderer;
    if (!renderer)
        return nullptr;
    if (FAILED(renderer->Initialize(host, instance, window))) {
        renderer->Release();
        return nullptr;
    }
    return renderer;
}

void CQXRenderer::ZeroMouseState() {
    m_blMouseAway = false;
    m_fMouseX = m_fMouseY = 0.0f;
    m_fMouseRelX = m_fMouseRelY = 0.0f;
}

// Starts from the defaults and derives the rest from the desktop: the window keeps its current
// style, the client area is half the desktop on each axis (1920 x 1080 gives 960 x 540) and full
// screen matches the desktop. The host may change any of it in GetRenderSettings.
void CQXRenderer::FillDefaultSettings() {
    CQXRInitParams& p = m_InitParams;
    p = CQXRInitParams{};
    p.m_dwWindowedStyle = static_cast<uint32_t>(GetWindowLong(m_hWnd, GWL_STYLE));
    p.m_dwFullScreenStyle = WS_POPUP | WS_VISIBLE | WS_SYSMENU;
    p.m_nClientWidth = m_sDesktopSize.cx >> 1;
    p.m_nClientHeight = m_sDesktopSize.cy >> 1;
    p.m_nFullScreenWidth = m_sDesktopSize.cx;
    p.m_nFullScreenHeight = m_sDesktopSize.cy;
    p.m_fmtFullScreen = D3DFMT_A8R8G8B8;
    p.m_fmtDepthStencil = D3DFMT_D32;
    p.m_fmtDefaultTexture = 0;
    p.m_dwDefaultTextureFilter = 0;
    p.m_nBackBufferCount = 2;
    p.m_blWindowed = true;
    p.m_blWideScreenCorrection = true;
    p.m_blCustomMouseCursor = false;
    p.m_nAdapter = 0;
    // When the caps report a vertex shader version below 1.1, CreateDevice uses software vertex
    // processing.
    p.m_dwMinHWVertexShaderVersion = VertexShaderVersion(1, 1);
}

HRESULT CQXRenderer::Initialize(IQXRenderCallback* host, void* instance, HWND window) {
    // The mouse state is zeroed even when the arguments are then rejected.
    ZeroMouseState();
    if (!host) {
        WriteLogLine(nullptr, u"CQXRenderer::Initialize() ->> pointer to IQXRenderCallback is NULL...\n");
        return E_INVALIDARG;
    }
    if (!IsWindow(window)) {
        WriteLogLine(nullptr, u"CQXRenderer::Initialize() ->> IsWindow(h_wnd) returned false...\n");
        return E_INVALIDARG;
    }
    m_pHost = host;
    m_hInstance = instance;
    m_hWnd = window;
    m_sDesktopSize.cx = GetSystemMetrics(SM_CXSCREEN);
    m_sDesktopSize.cy = GetSystemMetrics(SM_CYSCREEN);
    // Needs m_hWnd and the desktop size, which are set just above.
    FillDefaultSettings();

    m_pD3D9 = GfxSystem::Create(D3D_SDK_VERSION);
    if (!m_pD3D9) {
        WriteLogLine(nullptr, u"CQXRenderer::Initialize() ->> Direct3DCreate9() failed. Can't create D3D9 Object...\n");
        return E_FAIL;
    }
    // The caps are read for the adapter of the default settings, before the host can pick another,
    // and they decide between hardware and software vertex processing in CreateDevice.
    m_pD3D9->GetDeviceCaps(m_InitParams.m_nAdapter, D3DDEVTYPE_HAL, &m_d3dCaps);
    LogDeviceCaps();

    m_pHost->GetRenderSettings(this, &m_InitParams);
    // Kept in their own members; CleanUp later sets them to A8R8G8B8 and 1 rather than to the
    // zeros of the default settings.
    m_fmtDefaultTexture = m_InitParams.m_fmtDefaultTexture;
    m_dwDefaultTextureFilter = m_InitParams.m_dwDefaultTextureFilter;

    // The final tasks run only once a device exists; the size lines below are logged on success
    // and on failure alike.
    HRESULT hr = m_InitParams.m_blWindowed ? InitializeWindowedMode() : InitializeFullScreenMode();
    if (SUCCEEDED(hr))
        hr = InitializeFinalTasks();

    WriteLogLine(nullptr, u"CQXRenderer::Initialize() m_sDesktopSize = {%d, %d}", m_sDesktopSize.cx, m_sDesktopSize.cy);
    WriteLogLine(nullptr, u"CQXRenderer::Initialize() m_sWindowSize = {%d, %d}", m_sWindowSize.cx, m_sWindowSize.cy);
    WriteLogLine(nullptr, u"CQXRenderer::Initialize() m_sClientSize = {%d, %d}", m_sClientSize.cx, m_sClientSize.cy);
    WriteLogLine(nullptr, u"CQXRenderer::Initialize() m_qxrViewport = {%d, %d}\n", m_qxrViewport.width,
                 m_qxrViewport.height);
    WriteLogLine(nullptr, SUCCEEDED(hr) ? u"CQXRenderer::Initialize() ->> Successful...\n"
                                        : u"CQXRenderer::Initialize() ->> failed...\n");
    return hr;
}

// Writes the adapter identity and the caps read in Initialize as one indented block between rule
// lines; the driver and description strings go through Utf8ToUtf16 for the log.
void CQXRenderer::LogDeviceCaps() {
    if (!m_pD3D9)
        return;
    D3DADAPTER_IDENTIFIER9 id;
    m_pD3D9->GetAdapterIdentifier(m_InitParams.m_nAdapter, 0, &id);
    const std::u16string driver = Utf8ToUtf16(id.Driver);
    const std::u16string description = Utf8ToUtf16(id.Description);
    const D3DCAPS9& c = m_d3dCaps;
    LogIndent();
    WriteLogLine(nullptr, u"----------------------------------------------------------------");
    WriteLogLine(nullptr, u"AdapterID = %d", static_cast<int>(m_InitParams.m_nAdapter));
    WriteLogLine(nullptr, u"Adapter Info VendorId = 0x%x", id.VendorId);
    WriteLogLine(nullptr, u"Adapter Info DeviceId = 0x%x", id.DeviceId);
    WriteLogLine(nullptr, u"Adapter Info SubSysId = 0x%x", id.SubSysId);
    WriteLogLine(nullptr, u"Adapter Info Revision = 0x%x", id.Revision);
    WriteLogLine(nullptr, u"Adapter Info driver: %s", driver.c_str());
    WriteLogLine(nullptr, u"Adapter Info description: %s", description.c_str());
    WriteLogLine(nullptr, u"MaxStreams = %d", static_cast<int>(c.MaxStreams));
    WriteLogLine(nullptr, u"MaxStreamStride = %d", static_cast<int>(c.MaxStreamStride));
    WriteLogLine(nullptr, u"VertexShaderVersion = 0x%x", c.VertexShaderVersion);
    WriteLogLine(nullptr, u"MaxVertexShaderConst = %d", static_cast<int>(c.MaxVertexShaderConst));
    WriteLogLine(nullptr, u"PixelShaderVersion = 0x%x", c.PixelShaderVersion);
    WriteLogLine(nullptr, u"PixelShader1xMaxValue = %f", static_cast<double>(c.PixelShader1xMaxValue));
    WriteLogLine(nullptr, u"MaxVShaderInstructionsExecuted = %d", static_cast<int>(c.MaxVShaderInstructionsExecuted));
    WriteLogLine(nullptr, u"MaxPShaderInstructionsExecuted = %d", static_cast<int>(c.MaxPShaderInstructionsExecuted));
    WriteLogLine(nullptr, u"MaxVertexShader30InstructionSlots = %d",
                 static_cast<int>(c.MaxVertexShader30InstructionSlots));
    WriteLogLine(nullptr, u"MaxPixelShader30InstructionSlots = %d", static_cast<int>(c.MaxPixelShader30InstructionSlots));
    WriteLogLine(nullptr, u"MaxSimultaneousTextures = %d", static_cast<int>(c.MaxSimultaneousTextures));
    WriteLogLine(nullptr, u"NumSimultaneousRTs = %d", static_cast<int>(c.NumSimultaneousRTs));
    WriteLogLine(nullptr, u"----------------------------------------------------------------\n");
    LogUnindent();
}

// A format counts as usable only when the adapter offers it as a depth surface for the display
// format and it matches that format as a render target. The requested format wins; otherwise the
// list follows its depth, and with none usable the result is D3DFMT_UNKNOWN, which goes into the
// present parameters as it is.
D3DFORMAT CQXRenderer::FindDepthStencilFormat(D3DFORMAT requested, D3DFORMAT displayFormat) const {
    if (!m_pD3D9)
        return D3DFMT_UNKNOWN;
    const UINT adapter = m_InitParams.m_nAdapter;
    auto usable = [&](D3DFORMAT f) {
        return SUCCEEDED(m_pD3D9->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, displayFormat, D3DUSAGE_DEPTHSTENCIL,
                                                    D3DRTYPE_SURFACE, f)) &&
               SUCCEEDED(m_pD3D9->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, displayFormat, displayFormat, f));
    };
    if (usable(requested))
        return requested;
    static constexpr D3DFORMAT k16[] = {D3DFMT_D16,   D3DFMT_D15S1,   D3DFMT_D16_LOCKABLE, D3DFMT_D32,
                                        D3DFMT_D24X8, D3DFMT_D24S8,   D3DFMT_D24X4S4,      D3DFMT_D24FS8,
                                        D3DFMT_D32F_LOCKABLE};
    static constexpr D3DFORMAT k32[] = {D3DFMT_D32,     D3DFMT_D24X8,         D3DFMT_D24S8,
                                        D3DFMT_D24X4S4, D3DFMT_D24FS8,        D3DFMT_D32F_LOCKABLE,
                                        D3DFMT_D16,     D3DFMT_D15S1,         D3DFMT_D16_LOCKABLE};
    // A 16-bit request without D16 support tries D15S1 next; a D32 request without support tries
    // D24X8, then D24S8, and the 16-bit formats only at the end.
    for (D3DFORMAT f : GetD3DFormatBits(requested) == 16 ? k16 : k32)
        if (usable(f))
            return f;
    return D3DFMT_UNKNOWN;
}

// Software vertex processing is chosen when the adapter's vertex shader version is below the
// host's minimum. A failed hardware attempt is retried once in software, a failed software attempt
// is not. Each attempt works on a copy of m_d3dpp that is written back only on success, since the
// create call may fill in parameters.
HRESULT CQXRenderer::CreateDevice(const std::u16string& prefix) {
    const bool software = m_d3dCaps.VertexShaderVersion < m_InitParams.m_dwMinHWVertexShaderVersion;
    const DWORD flags = software ? D3DCREATE_SOFTWARE_VERTEXPROCESSING : D3DCREATE_HARDWARE_VERTEXPROCESSING;
    D3DPRESENT_PARAMETERS pp = m_d3dpp;
    HRESULT hr = m_pD3D9->CreateDevice(m_InitParams.m_nAdapter, D3DDEVTYPE_HAL, m_hWnd, flags, &pp, &m_pD3DDevice);
    if (SUCCEEDED(hr)) {
        m_d3dpp = pp;
        return hr;
    }
    WriteLogLine(nullptr, (prefix + u"CreateDevice(HWVP or SWVP) failed: hr = %s").c_str(), GfxErrorString(hr));
    WriteLogLine(nullptr, (prefix + u"hr = %s").c_str(), GfxErrorDescription(hr));
    if (software)
        return hr;
    // The retry starts again from the stored parameters, not from what the failed call left in pp.
    pp = m_d3dpp;
    hr = m_pD3D9->CreateDevice(m_InitParams.m_nAdapter, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &pp, &m_pD3DDevice);
    if (SUCCEEDED(hr)) {
        m_d3dpp = pp;
        return hr;
    }
    WriteLogLine(nullptr, (prefix + u"CreateDevice(SWVP) failed: hr = %s").c_str(), GfxErrorString(hr));
    WriteLogLine(nullptr, (prefix + u"hr = %s").c_str(), GfxErrorDescription(hr));
    return hr;
}

HRESULT CQXRenderer::InitializeWindowedMode() {
    if (!m_pD3D9)
        return E_FAIL;
    const CQXRInitParams& s = m_InitParams;
    // A child window or a zero client size leaves the window as it is; otherwise it gets the
    // style, is sized so its client area is exactly the requested size, and is placed on the
    // desktop.
    if ((s.m_dwWindowedStyle & WS_CHILD) || s.m_nClientWidth == 0 || s.m_nClientHeight == 0) {
        m_sClientSize = {s.m_nClientWidth, s.m_nClientHeight};
    } else {
        const DWORD style = s.m_dwWindowedStyle | WS_VISIBLE;
        SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
        UpdateWindow(m_hWnd);
        RECT rc{0, 0, s.m_nClientWidth, s.m_nClientHeight};
        // The rectangle grows by the frame and caption of the style (no menu), so the window size
        // ends up larger than the client size.
        AdjustWindowRectEx(&rc, style, FALSE_, 0);
        m_sClientSize = {s.m_nClientWidth, s.m_nClientHeight};
        m_sWindowSize = {rc.right - rc.left, rc.bottom - rc.top};
        // Centred across, two fifths of the free height above.
        const int x = (m_sDesktopSize.cx - m_sWindowSize.cx) >> 1;
        // With a 1920 x 1080 desktop and a 976 x 579 window, x is 944 >> 1 = 472 and y is 2 * 501
        // / 5 = 200.
        const int y = 2 * (m_sDesktopSize.cy - m_sWindowSize.cy) / 5;
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, x, y, m_sWindowSize.cx, m_sWindowSize.cy, SWP_SHOWWINDOW);
    }

    D3DDISPLAYMODE mode;
    HRESULT hr = m_pD3D9->GetAdapterDisplayMode(s.m_nAdapter, &mode);
    if (FAILED(hr)) {
        LogHr(u"CQXRenderer::InitializeWindowedMode() ->> hr = %s", hr);
        WriteLogLine(nullptr, u"CQXRenderer::InitializeWindowedMode() ->> m_pD3D9->GetAdapterDisplayMode() failed...");
        return hr;
    }
    // The back buffer takes the desktop's current format, since a windowed device presents into
    // the desktop.
    return SetUpPresentation(u"CQXRenderer::InitializeWindowedMode()", mode, true);
}

// Every fallback ends in some mode: a zero size or format takes the desktop mode, a format with no
// modes takes the desktop format, and a size the adapter doesn't list takes the desktop mode. Only
// a failed read of the desktop mode returns early.
HRESULT CQXRenderer::InitializeFullScreenMode() {
    if (!m_pD3D9)
        return E_FAIL;
    CQXRInitParams& s = m_InitParams;
    const UINT adapter = s.m_nAdapter;
    D3DDISPLAYMODE desktop;
    HRESULT hr = m_pD3D9->GetAdapterDisplayMode(adapter, &desktop);
    if (FAILED(hr))
        return hr;
    // Width and height are both replaced even when only the format was 0.
    if (s.m_nFullScreenWidth == 0 || s.m_nFullScreenHeight == 0 || s.m_fmtFullScreen == 0) {
        s.m_nFullScreenWidth = static_cast<int32_t>(desktop.Width);
        s.m_nFullScreenHeight = static_cast<int32_t>(desktop.Height);
        if (s.m_fmtFullScreen == 0)
            s.m_fmtFullScreen = desktop.Format;
    }
    UINT count = m_pD3D9->GetAdapterModeCount(adapter, s.m_fmtFullScreen);
    if (count == 0) {
        s.m_fmtFullScreen = desktop.Format;
        count = m_pD3D9->GetAdapterModeCount(adapter, s.m_fmtFullScreen);
    }
    D3DDISPLAYMODE mode;
    bool found = false;
    // Stops at the first listed mode with the requested size, whatever its refresh rate; a failed
    // enumeration of one index just moves on to the next.
    for (UINT i = 0; i < count && !found; ++i)
        found = SUCCEEDED(m_pD3D9->EnumAdapterModes(adapter, s.m_fmtFullScreen, i, &mode)) &&
                mode.Width == static_cast<UINT>(s.m_nFullScreenWidth) &&
                mode.Height == static_cast<UINT>(s.m_nFullScreenHeight);
    if (!found) {
        WriteLogLine(nullptr, u"CQXRenderer::InitializeFullScreenMode() ->> Cant find display mode -> use desktop mode");
        mode = desktop;
    }

    SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(s.m_dwFullScreenStyle | WS_VISIBLE));
    m_sWindowSize = {static_cast<int32_t>(mode.Width), static_cast<int32_t>(mode.Height)};
    // The client size stays the windowed size from the settings, not the mode size;
    // SetWideScreenCorrection compares the two aspects to place the viewport.
    m_sClientSize = {s.m_nClientWidth, s.m_nClientHeight};
    MoveWindow(m_hWnd, 0, 0, static_cast<int>(mode.Width), static_cast<int>(mode.Height), FALSE_);

    return SetUpPresentation(u"CQXRenderer::InitializeFullScreenMode()", mode, false);
}

// The present parameters of a mode, their log lines and the device: created
// at start-up, reset with the new parameters on a mode switch.
HRESULT CQXRenderer::SetUpPresentation(const char16_t* step, const D3DDISPLAYMODE& mode, bool windowed) {
    const CQXRInitParams& s = m_InitParams;
    D3DPRESENT_PARAMETERS pp;  // everything not set here stays 0
    pp.BackBufferWidth = windowed ? 0 : mode.Width;  // windowed: the client area
    pp.BackBufferHeight = windowed ? 0 : mode.Height;
    pp.BackBufferFormat = mode.Format;
    // The setting counts one more than is passed on: the default of 2 asks the device for one back
    // buffer.
    pp.BackBufferCount = static_cast<UINT>(s.m_nBackBufferCount - 1);
    pp.SwapEffect = windowed ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = m_hWnd;
    pp.Windowed = windowed ? TRUE_ : FALSE_;
    pp.EnableAutoDepthStencil = TRUE_;
    // Found again for each mode, because the depth format must suit the new display format.
    pp.AutoDepthStencilFormat = FindDepthStencilFormat(s.m_fmtDepthStencil, mode.Format);
    // Stored before the device call, since CreateDevice and ResetDevice both read m_d3dpp.
    m_d3dpp = pp;

    const std::u16string prefix = std::u16string(step) + u" ->> ";
    WriteLogLine(nullptr, (prefix + u"BackBufferFormat = %s").c_str(), GetD3DFormatName(pp.BackBufferFormat));
    WriteLogLine(nullptr, (prefix + u"AutoDepthStencilFormat = %s").c_str(),
                 GetD3DFormatName(pp.AutoDepthStencilFormat));
    WriteLogLine(nullptr, (prefix + u"d3d_display_mode = %d x %d @ %dHz").c_str(), static_cast<int>(mode.Width),
                 static_cast<int>(mode.Height), static_cast<int>(mode.RefreshRate));
    if (m_pD3DDevice) {
        // A failed reset has logged itself; the next present recovers through Restore.
        ResetDevice();
    } else {
        // Only a failed creation fails the set-up; the created device's final parameters are
        // already back in m_d3dpp.
        const HRESULT hr = CreateDevice(prefix);
        if (FAILED(hr))
            return hr;
    }
    WriteLogLine(nullptr, (prefix + u"Successful...").c_str());
    return S_OK;
}

// Runs once a device exists, at start-up and after each successful mode switch. The matrices and
// stacks start clean, the host sets render states before any resource is made, and the default
// pool is re-created before the managed type. The wide-screen call comes last; in full screen it
// also presents three black frames.
HRESULT CQXRenderer::InitializeFinalTasks() {
    if (!m_pD3D9 || !m_pD3DDevice)
        return E_FAIL;
    WriteLogLine(nullptr, u"CQXRenderer::InitializeFinalTasks() ->> started...");
    LogIndent();
    WriteLogLine(nullptr, u"**********CQXRenderer::InitializeFinalTasks() ->> DX Driver level = %d**********",
                 static_cast<int>(D3DXGetDriverLevel(m_pD3DDevice)));
    m_matWorld.SetIdentity();
    m_matViewProj.SetIdentity();
    m_matCombined.SetIdentity();
    EmptyMatrixStacks();
    CreateVertexDecls();
    m_pHost->OnDeviceReady(this);
    if (!m_pSharedVB)
        m_pSharedVB = CreateDynamicVB();
    OnCreateResources(nEDXRT_Pure);
    OnCreateResources(nEDXRT_Managed);
    ResetFpsCounter();
    SetWideScreenCorrection(m_InitParams.m_blWideScreenCorrection);
    LogUnindent();
    WriteLogLine(nullptr, u"CQXRenderer::InitializeFinalTasks() ended sucessfully...\n");
    return S_OK;
}

void CQXRenderer::ClearAndPresentBlackFrames() {
    // No cursor is drawn into these frames.
    const bool away = m_blMouseAway;
    m_blMouseAway = true;
    for (int i = 0; i < 3; ++i) {
        Clear(1.0f);
        Present(false);
    }
    m_blMouseAway = away;
}

// The flag is kept even without a device, so the next set-up applies it. Windowed mode only reads
// the current viewport back; full screen clears to black and then sets a viewport over the whole
// display mode or, with the flag on and differing aspects, one of the client's aspect, centred
// between bars.
void CQXRenderer::SetWideScreenCorrection(bool on) {
    m_InitParams.m_blWideScreenCorrection = on;
    if (!m_pD3DDevice || !m_pD3D9)
        return;
    if (m_InitParams.m_blWindowed) {
        ReadViewport();
        return;
    }
    ClearAndPresentBlackFrames();
    D3DDISPLAYMODE mode;
    m_pD3D9->GetAdapterDisplayMode(m_InitParams.m_nAdapter, &mode);
    const int W = static_cast<int>(mode.Width), H = static_cast<int>(mode.Height);
    WriteLogLine(nullptr, u"CQXRenderer::SetWideScreenCorrection() d3d_system_display_mode = {%d, %d}", W, H);
    D3DVIEWPORT9 vp{0, 0, mode.Width, mode.Height, 0.0f, 1.0f};
    if (on && H > 0 && m_sClientSize.cy > 0) {
        const float sysAspect = static_cast<float>(W) / static_cast<float>(H);
        const float curAspect = static_cast<float>(m_sClientSize.cx) / static_cast<float>(m_sClientSize.cy);
        WriteLogLine(nullptr, u"CQXRenderer::SetWideScreenCorrection() f_sys_aspect = %f", static_cast<double>(sysAspect));
        WriteLogLine(nullptr, u"CQXRenderer::SetWideScreenCorrection() f_cur_aspect = %f", static_cast<double>(curAspect));
        // A difference within 0.00001 keeps the whole display as the viewport.
        if (std::fabs(sysAspect - curAspect) > 0.00001f) {
            // A 1920 x 1080 display (1.778) with a 1024 x 768 client (1.333) gives wide = 1440,
            // which fits, so the viewport is 1440 wide at X = 240. A 1280 x 1024 display (1.25)
            // with a 1920 x 1080 client gives wide = 1820, which doesn't fit, so the height
            // becomes 1280 / 1.778 = 720 at Y = 152.
            const float wide = static_cast<float>(H) * curAspect;
            // A portrait display, with an aspect below 1, always takes the branch with bars above
            // and below.
            if (sysAspect >= 1.0f && static_cast<float>(W) >= wide) {
                // Bars left and right.
                vp.Width = static_cast<DWORD>(wide);
                vp.X = static_cast<DWORD>(static_cast<int>(static_cast<float>(W) - wide) / 2);
            } else {
                // Bars above and below.
                const float high = static_cast<float>(W) / curAspect;
                vp.Height = static_cast<DWORD>(high);
                vp.Y = static_cast<DWORD>(static_cast<int>(static_cast<float>(H) - high) / 2);
            }
        }
    }
    m_pD3DDevice->SetViewport(&vp);
    ReadViewport();
}

HRESULT CQXRenderer::SwitchToWindowed() { return SwitchMode(true, u"CQXRenderer::SwitchToWindowed()"); }

HRESULT CQXRenderer::SwitchToFullscreen() { return SwitchMode(false, u"CQXRenderer::SwitchToFullscreen()"); }

// Returns E_FAIL without a device or when the mode is already the requested one. m_blSwitchingMode
// is raised only around the release and the set-up, and the result returned is that of the set-up.
HRESULT CQXRenderer::SwitchMode(bool windowed, const char16_t* step) {
    if (!m_pD3D9 || !m_pD3DDevice || m_InitParams.m_blWindowed == windowed)
        return E_FAIL;
    const std::u16string name(step);
    WriteLogLine(nullptr, (name + u" ->> started...").c_str());
    LogIndent();
    m_blSwitchingMode = true;
    // Both types are released here because the reset inside the set-up releases and re-creates
    // only the default pool.
    CleanBeforeModeSwitching();
    m_InitParams.m_blWindowed = windowed;
    // The set-up resets the existing device with the new parameters.
    const HRESULT hr = windowed ? InitializeWindowedMode() : InitializeFullScreenMode();
    // The final tasks make the declarations first and present black frames of their own.
    m_blSwitchingMode = false;
    if (SUCCEEDED(hr))
        InitializeFinalTasks();
    LogUnindent();
    WriteLogLine(nullptr, (name + u" ->> ended...\n").c_str());
    return hr;
}

void CQXRenderer::CleanBeforeModeSwitching() {
    WriteLogLine(nullptr, u"CQXRenderer::CleanBeforeModeSwitching() started...");
    LogIndent();
    // Managed first, then the default pool; evicting the managed resources then drops their copies
    // from video memory before the mode changes.
    OnReleaseResources(nEDXRT_Managed);
    OnReleaseResources(nEDXRT_Pure);
    if (m_pD3DDevice)
        m_pD3DDevice->EvictManagedResources();
    ReleaseVertexDecls();
    LogUnindent();
    WriteLogLine(nullptr, u"CQXRenderer::CleanBeforeModeSwitching() ended...\n");
}

void CQXRenderer::OnReleaseResources(EDXResourceType type) {
    WriteLogLine(nullptr, u"CQXRenderer::OnReleaseResources() ->> started...");
    LogIndent();
    // The host releases first, then the renderer's own users of the type. Vertex declarations go
    // for either type, the shared vertex buffer only with nEDXRT_Pure.
    if (const char16_t* name = ResourceTypeName(type))
        WriteLogLine(nullptr, u"CQXRenderer::OnReleaseResources() ->> n_res_type = %s", name);
    if (m_pHost)
        m_pHost->OnFreeResources(this, type);
    ReleaseCursorAnimations(type);
    ReleaseFpsFontResources(type);
    FreeUnusedCacheEntries();
    ReleaseCacheResources(type);
    ReleaseVertexDecls();
    if (type == nEDXRT_Pure)
        DropSharedVB();
    LogUnindent();
    WriteLogLine(nullptr, u"CQXRenderer::OnReleaseResources() ->> ended...\n");
}

void CQXRenderer::DropSharedVB() {
    // The buffer goes now even if someone still holds the object.
    if (m_pSharedVB)
        m_pSharedVB->FreeBuffer();
    AssignRef<CQXRDynamicVB>(m_pSharedVB, nullptr);
}

// Runs in the reverse order of OnReleaseResources: the renderer's own buffer, declarations, effect
// cache, font and cursors come back first and the host's resources last, so host code can rely on
// them.
void CQXRenderer::OnCreateResources(EDXResourceType type) {
    WriteLogLine(nullptr, u"CQXRenderer::OnCreateResources() ->> started...");
    LogIndent();
    if (type == nEDXRT_Pure) {
        WriteLogLine(nullptr, u"CQXRenderer::OnCreateResources() ->> n_res_type = nEDXRT_Pure");
        if (!m_pSharedVB)
            m_pSharedVB = CreateDynamicVB();
    } else if (type == nEDXRT_Managed) {
        WriteLogLine(nullptr, u"CQXRenderer::OnCreateResources() ->> n_res_type = nEDXRT_Managed");
    }
    CreateVertexDecls();
    CreateEffectCacheResources(type);
    CreateFpsFontResources(type);
    CreateCursorAnimations(type);
    if (m_pHost)
        m_pHost->OnRecreateResources(this, type);
    LogUnindent();
    WriteLogLine(nullptr, u"CQXRenderer::OnCreateResources() ->> ended...\n");
}

// Releases only the default pool and resets with a copy of m_d3dpp. Success or failure is recorded
// for the retry timer, but without a device the call fails and leaves the timer untouched.
HRESULT CQXRenderer::ResetDevice() {
    WriteLogLine(nullptr, u"CQXRenderer::ResetDevice() started...");
    LogIndent();
    if (m_pD3D9 && m_pD3DDevice) {
        // Managed resources survive a reset.
        OnReleaseResources(nEDXRT_Pure);
        D3DPRESENT_PARAMETERS pp = m_d3dpp;
        const HRESULT hr = m_pD3DDevice->Reset(&pp);
        if (SUCCEEDED(hr)) {
            // A reset returns the device's render states to their defaults, so the host sets them
            // again before the default pool is re-created; the black frames and the viewport
            // follow.
            m_pHost->OnDeviceReady(this);
            OnCreateResources(nEDXRT_Pure);
            ClearAndPresentBlackFrames();
            SetWideScreenCorrection(m_InitParams.m_blWideScreenCorrection);
            NoteResetResult(true);
            LogUnindent();
            WriteLogLine(nullptr, u"CQXRenderer::ResetDevice() Successful...\n");
            return S_OK;
        }
        LogHr(u"CQXRenderer::ResetDevice() ->> hr = %s", hr);
        NoteResetResult(false);
    }
    LogUnindent();
    WriteLogLine(nullptr, u"CQXRenderer::ResetDevice() ->> failed...\n");
    return E_FAIL;
}

void CQXRenderer::NoteResetResult(bool succeeded) {
    if (succeeded) {
        m_dwNextResetTry = m_dwResetRetryDelay = 0;
        return;
    }
    // From 0, doubling clamps up to 250; failures in a row then wait 250, 500, 1000, 2000 and 4000
    // ms, and 4000 ms for each one after that.
    m_dwResetRetryDelay = std::clamp(m_dwResetRetryDelay * 2, kFirstResetRetryMs, kLongestResetRetryMs);
    // 0 means no wait.
    m_dwNextResetTry = std::max<uint32_t>(timeGetTime() + m_dwResetRetryDelay, 1);
}

bool CQXRenderer::IsWaitingForReset() const {
    // The signed difference keeps the test right when timeGetTime wraps around after about 49.7
    // days: a due time 100 ms past the wrap still counts as ahead.
    return m_dwNextResetTry != 0 && static_cast<int32_t>(timeGetTime() - m_dwNextResetTry) < 0;
}

// Pumps messages and polls the device until it can be used. Lost sleeps 50 ms and polls again;
// not-reset tries one reset and polls again or returns D3DERR_DEVICENOTRESET; OK returns S_OK;
// removal, internal driver error and out of video memory return that code; any other code tries a
// reset and returns the code if the reset fails. A nested call, as from a message handler, is
// refused.
HRESULT CQXRenderer::Restore() {
    if (m_nRestoreCallDepth != 0) {
        WriteLogLine(nullptr, u"CQXRenderer::Restore(),   m_nRestoreCallDepth = %d", m_nRestoreCallDepth);
        return E_FAIL;
    }
    WriteLogLine(nullptr, u"CQXRenderer::Restore() started...");
    LogIndent();
    ++m_nRestoreCallDepth;
    // Every exit lowers the depth again: one failed restore must not refuse all later ones.
    auto leave = [this](HRESULT hr) {
        --m_nRestoreCallDepth;
        return hr;
    };
    if (!m_pD3D9 || !m_pD3DDevice) {
        LogUnindent();
        WriteLogLine(nullptr, u"CQXRenderer::Restore() failed...");
        return leave(E_FAIL);
    }
    for (;;) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit message is posted again, so the caller's own message loop still sees it
                // and ends.
                PostMessage(msg.hwnd, WM_QUIT, msg.wParam, msg.lParam);
                LogUnindent();
                // The device is still lost: the caller must not draw.
                return leave(D3DERR_DEVICELOST);
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (!m_pD3DDevice) {
            // A message handler cleaned the renderer up meanwhile.
            LogUnindent();
            WriteLogLine(nullptr, u"CQXRenderer::Restore() failed...");
            return leave(E_FAIL);
        }
        const HRESULT hr = m_pD3DDevice->TestCooperativeLevel();
        if (hr == D3DERR_DEVICELOST) {
            // While the device is lost no reset can succeed, so the loop only waits and keeps
            // dispatching messages.
            Sleep(50);
        } else if (hr == D3DERR_DEVICENOTRESET) {
            LogHr(u"CQXRenderer::Restore() ->> hr = %s", hr);
            WriteLogLine(nullptr, u"CQXRenderer::Restore() ->> CALL ResetDevice()\n");
            if (FAILED(ResetDevice())) {
                // Tried again by a later frame once the wait is over; the
                // caller's loop runs on meanwhile, so its keys and its close box work.
                LogUnindent();
                WriteLogLine(nullptr, u"CQXRenderer::Restore() ->> failed...");
                return leave(D3DERR_DEVICENOTRESET);
            }
        } else if (hr == D3D_OK) {
            LogHr(u"CQXRenderer::Restore() ->> hr = %s", hr);
            LogUnindent();
            WriteLogLine(nullptr, u"CQXRenderer::Restore() sucessfull...");
            return leave(S_OK);
        } else if (hr == D3DERR_DEVICEREMOVED || hr == D3DERR_DRIVERINTERNALERROR || hr == D3DERR_OUTOFVIDEOMEMORY) {
            LogHr(u"CQXRenderer::Restore() ->> hr = %s", hr);
            LogUnindent();
            WriteLogLine(nullptr, u"CQXRenderer::Restore() ->> failed...");
            return leave(hr);
        } else {
            LogHr(u"CQXRenderer::Restore() ->> hr = %s", hr);
            if (FAILED(ResetDevice())) {
                LogUnindent();
                WriteLogLine(nullptr, u"CQXRenderer::Restore() ->> failed...");
                return leave(hr);
            }
        }
    }
}

// Releases the renderer's users of the device (declarations, cursors, font, shared buffer, caches)
// before the device, and the device before the Direct3D object that created it, then clears the
// host and window handles.
void CQXRenderer::CleanUp() {
    EmptyMatrixStacks();
    m_nRestoreCallDepth = 0;
    m_dwNextResetTry = m_dwResetRetryDelay = 0;
    m_sDesktopSize = m_sWindowSize = m_sClientSize = CQXRSize{};
    m_qxrViewport = CQXRViewport{};
    m_fViewportWidth = m_fViewportHeight = 0.0f;
    m_d3dCaps = D3DCAPS9{};
    m_d3dpp = D3DPRESENT_PARAMETERS{};
    m_InitParams = CQXRInitParams{};
    ZeroMouseState();
    ReleaseVertexDecls();
    EmptyCursorTable();
    AssignRef(m_pFpsFont, nullptr);
    DropSharedVB();
    CleanUpCaches();
    if (m_pD3DDevice) {
        m_pD3DDevice->Release();
        m_pD3DDevice = nullptr;
    }
    if (m_pD3D9) {
        m_pD3D9->Release();
        m_pD3D9 = nullptr;
    }
    m_pHost = nullptr;
    m_hInstance = nullptr;
    m_hWnd = nullptr;
    m_dwDefaultTextureFilter = 1;
    m_fmtDefaultTexture = D3DFMT_A8R8G8B8;
}

// ---- Steps whose content comes with the fonts and the caches ----

void CQXRenderer::ReleaseFpsFontResources(EDXResourceType type) {
    // Nothing happens for either type until an FPS font exists; the create step below passes the
    // renderer along.
    if (m_pFpsFont)
        m_pFpsFont->OnReleaseResources(type);
}

void CQXRenderer::CreateFpsFontResources(EDXResourceType type) {
    if (m_pFpsFont)
        m_pFpsFont->OnCreateResources(type, this);
}

// ---- The texture and effect caches' part of the device events ----

void CQXRenderer::FreeUnusedCacheEntries() {
    m_pTextureManager->ReleaseUnused();
    m_pFxManager->ReleaseUnused();
}

// Effects release their part of the type before the texture pool does; on the create side only the
// effect cache gets a call, so released textures are not made again here.
void CQXRenderer::ReleaseCacheResources(EDXResourceType type) {
    m_pFxManager->OnReleaseResources(type);
    m_pTextureManager->ReleasePool(type);
}

void CQXRenderer::CreateEffectCacheResources(EDXResourceType type) { m_pFxManager->OnCreateResources(type); }

// Called from CleanUp before the device and the Direct3D object are released.
void CQXRenderer::CleanUpCaches() {
    m_pTextureManager->CleanUp();
    m_pFxManager->CleanUp();
}

} // namespace QX20
