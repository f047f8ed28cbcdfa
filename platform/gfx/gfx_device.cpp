#include "platform/gfx/gfx_device.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/gfx/gfx_clip.h"
#include "platform/gfx/gfx_raster.h"
#include "platform/gfx/gfx_record.h"
#include "platform/gfx/gfx_span.h"
#include "platform/gfx/gfx_vertex.h"
#include "platform/gfx/gfx_workers.h"
#include "platform/cursor.h"
#include "platform/present.h"
#include "platform/window.h"

namespace qxplat {

namespace {

// A display mode's width and height in pixels; refresh rate and format are added when the mode is
// reported.
struct ModeSize {
    UINT w, h;
};
// Common display modes offered besides the desktop's own.
constexpr ModeSize kCommonModes[] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},
                                     {1280, 800},  {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},
                                     {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
                                     {2560, 1440}, {3840, 2160}};
// Every mode this file reports carries this refresh rate, whether desktop, listed or full-screen;
// nothing here paces frames by it.
constexpr UINT kRefresh = 60;
// Most primitives one draw call takes, as a card's caps would state.
constexpr UINT kMaxPrimitives = 1u << 20;
// Bands of the target per raster thread, at least.
constexpr int kBandsPerThread = 3;
// Bytes of target rows in one band, and the fewest rows a band has.
constexpr size_t kBandBytes = 192 * 1024;
constexpr LONG kMinBandRows = 8;
// Columns of a tile: a band's unit of change. Narrow enough that a few small
// sprites redraw little of a band, wide enough that comparing a band's work
// tile by tile stays cheap.
constexpr LONG kTileCols = 128;
// Recorded primitives that make the device start on them without waiting for the scene's end.
constexpr size_t kMaxRecorded = size_t(1) << 16;
// Largest vertex buffer, as a card's limit would state.
constexpr UINT kMaxVertexBufferBytes = 64u << 20;

// Reads the primary screen size. Each axis falls back on its own when the call gives zero or less,
// so a failed width alone yields 1920 by the real height. The mode is always X8R8G8B8 at kRefresh.
D3DDISPLAYMODE DesktopMode() {
    D3DDISPLAYMODE m;
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    m.Width = w > 0 ? static_cast<UINT>(w) : 1920;
    m.Height = h > 0 ? static_cast<UINT>(h) : 1080;
    m.RefreshRate = kRefresh;
    m.Format = D3DFMT_X8R8G8B8;
    return m;
}

// Builds the mode list afresh on each call, so GetAdapterModeCount and EnumAdapterModes agree only
// while the screen size stays the same between them. For a 1360x768 desktop the list is 640x480,
// 800x600, 1024x768, 1280x720, then the desktop itself. 1280x800 is dropped because 800 > 768.
std::vector<D3DDISPLAYMODE> ModeList() {
    D3DDISPLAYMODE desk = DesktopMode();
    std::vector<D3DDISPLAYMODE> modes;
    bool haveDesk = false;
    for (const ModeSize& s : kCommonModes) {
        // A mode must fit the desktop on both axes; one axis too large is enough to drop it.
        if (s.w > desk.Width || s.h > desk.Height) continue;
        modes.push_back(D3DDISPLAYMODE{s.w, s.h, kRefresh, D3DFMT_X8R8G8B8});
        haveDesk |= s.w == desk.Width && s.h == desk.Height;
    }
    // The desktop mode is appended only if no common mode already matched it, so it appears
    // exactly once; the sort then moves it into place.
    if (!haveDesk) modes.push_back(desk);
    // Orders by width and, among equal widths, by height, so 1280x720 comes before 1280x800.
    // EnumAdapterModes indexes this order.
    std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        return a.Width != b.Width ? a.Width < b.Width : a.Height < b.Height;
    });
    return modes;
}

// The four depth formats accepted for depth checks and the automatic depth buffer. Whichever is
// chosen, the device keeps one float per pixel in m_depth.
bool IsDepthFormat(D3DFORMAT f) {
    return f == D3DFMT_D16 || f == D3DFMT_D24X8 || f == D3DFMT_D24S8 || f == D3DFMT_D32;
}

// The only formats allowed for the adapter, the back buffer and render targets.
bool IsTargetFormat(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

} // namespace

// ---- the adapter ----

GfxSystem* GfxSystem::Create(UINT sdkVersion) {
    // Any SDK version other than the exact one compiled in gives null rather than an error code.
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new GfxSystem();
}

// The whole structure is zeroed first, so every field not written below reads as zero or an empty
// string.
HRESULT GfxSystem::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) const {
    if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
    *id = D3DADAPTER_IDENTIFIER9{};
    std::strcpy(id->Driver, "qxgfx");
    std::strcpy(id->Description, "QX software rasterizer");
    std::strcpy(id->DeviceName, "\\\\.\\DISPLAY1");
    id->VendorId = 0x5158;
    id->DeviceId = 0x0001;
    id->Revision = 1;
    return D3D_OK;
}

// Only X8R8G8B8 has modes; any other format or adapter reports zero rather than an error.
UINT GfxSystem::GetAdapterModeCount(UINT adapter, D3DFORMAT format) const {
    if (adapter != 0 || format != D3DFMT_X8R8G8B8) return 0;
    return static_cast<UINT>(ModeList().size());
}

// `mode` indexes the list as ModeList sorts it; an index at or past its size is refused.
HRESULT GfxSystem::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) const {
    if (adapter != 0 || !out || format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    std::vector<D3DDISPLAYMODE> modes = ModeList();
    if (mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
}

// While a full-screen device owns the adapter, its mode is reported instead of the desktop's.
HRESULT GfxSystem::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) const {
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    *out = m_fullScreenOwner ? m_fullScreenMode : DesktopMode();
    return D3D_OK;
}

// Only the fields set below are non-zero, so any capability flag not listed reads as absent. POW2
// texture caps match the power-of-two rounding of D3DXCreateTexture.
HRESULT GfxSystem::GetDeviceCaps(UINT adapter, DWORD deviceType, D3DCAPS9* caps) const {
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    *caps = D3DCAPS9{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->TextureCaps = D3DPTEXTURECAPS_POW2;
    caps->MaxTextureWidth = caps->MaxTextureHeight = kGfxMaxSide;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    caps->VertexShaderVersion = VertexShaderVersion(3, 0);
    caps->MaxVertexShaderConst = 256;
    caps->PixelShaderVersion = 0xFFFF0300u;
    caps->PixelShader1xMaxValue = 8.0f;
    caps->MaxVShaderInstructionsExecuted = 65535;
    caps->MaxPShaderInstructionsExecuted = 65535;
    caps->MaxVertexShader30InstructionSlots = 512;
    caps->MaxPixelShader30InstructionSlots = 512;
    caps->MaxSimultaneousTextures = kStageCount;
    caps->NumSimultaneousRTs = 1;
    caps->MaxUserClipPlanes = kGfxMaxClipPlanes;
    return D3D_OK;
}

// Depth usage is answered only for surfaces in the four depth formats, and render-target usage
// only for the two 32-bit formats. Any other usage accepts whatever format GfxFormatBytes gives a
// size for, except R8G8B8, which MakeTexture also refuses.
HRESULT GfxSystem::CheckDeviceFormat(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                     DWORD resourceType, D3DFORMAT checkFormat) const {
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (!IsTargetFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return resourceType == D3DRTYPE_SURFACE && IsDepthFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_RENDERTARGET) return IsTargetFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return GfxFormatBytes(checkFormat) > 0 && checkFormat != D3DFMT_R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Any pairing of the two target formats with any of the four depth formats is reported as a match.
HRESULT GfxSystem::CheckDepthStencilMatch(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat,
                                          D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) const {
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (!IsTargetFormat(adapterFormat) || !IsTargetFormat(renderTargetFormat)) return D3DERR_NOTAVAILABLE;
    return IsDepthFormat(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Either vertex-processing flag is enough; both are treated alike.
HRESULT GfxSystem::CreateDevice(UINT adapter, DWORD deviceType, HWND focusWindow, DWORD behaviorFlags,
                                D3DPRESENT_PARAMETERS* params, GfxDevice** device) {
    // From here on *device is null on every failure path, including a failed
    // ApplyPresentParameters.
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || !params) return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (!(behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING)))
        return D3DERR_INVALIDCALL;
    // The device takes its own reference to this system in its constructor. The caller receives
    // the device's initial reference.
    GfxDevice* d = new GfxDevice(this, focusWindow, behaviorFlags);
    // On success the caller's parameters are overwritten with the filled-in values, such as a zero
    // size replaced by the client size or a back-buffer count of 0 raised to 1.
    HRESULT hr = d->ApplyPresentParameters(*params);
    if (FAILED(hr)) {
        d->Release();
        return hr;
    }
    *params = d->m_params;
    *device = d;
    return D3D_OK;
}

// ---- the device ----

struct GfxDeviceRaster {
    // Raster state behind the device, kept out of the header. `vertices` only grows, so repeated
    // draws of similar size reuse the same storage.
    std::vector<GfxClipVertex> vertices;  // transformed vertices of the current draw
    // The number of threads actually drawing, copied from the worker pool in SetRasterThreads; it
    // is 1 whenever there is no pool.
    int threads = 1;
    std::unique_ptr<GfxBandWorkers> workers;  // null while one thread draws
    GfxRecord pending;  // recorded since the last submission
    GfxRecord running;  // on the workers (one thread replays it at once)
    // The work of the last presented frame, kept (without references) to find the
    // bands a frame leaves as they are. Valid only while the target holds exactly
    // what that work drew: the whole frame went through one present, and nothing
    // wrote the target since (its stamp then is `targetStamp`).
    GfxRecord last;
    // Cleared by ForgetLastFrame and set at the end of each Present; change detection is skipped
    // while it is false.
    bool lastValid = false;
    uint64_t targetStamp = 0;
    bool partlyDrawn = false;  // some of this frame's work was drawn before its present
    // When false, every tile of every band is marked changed and redrawn at each Present. It is
    // set from QX_GFX_CHANGES and SetChangeDetection.
    bool findChanges = true;
    // The tile width that Present bins with, and also the width used to count the tiles the window
    // took.
    LONG tileCols = kTileCols;
    std::vector<uint8_t> changed;  // per tile of each band of the frame being presented
    std::vector<RECT> rects;       // what the last present changed
    // Indices into `rects`: the rectangles that reached the previous band and those that reach the
    // current one. They are kept here only to reuse their storage between presents.
    std::vector<size_t> openRects, nextRects;
    std::vector<int> drawnBands;  // of the frame being presented
    std::vector<RECT> sent;       // what the window took of the last present
    int changedBands = 0;          // of the last present
    int changedTiles = 0;
    // Totals that accumulate over the device's life; nothing in this file resets them.
    GfxRasterStats stats;
};

namespace {

// Uses a steady clock, so a timed interval is never distorted by changes to the wall clock.
double SecondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Adds the wall time of its scope to the device's raster time.
class RasterTimer {
public:
    explicit RasterTimer(GfxRasterStats& stats) : m_stats(stats), m_start(SecondsNow()) {}
    // Adds the elapsed time on destruction. Present holds a timer in an optional so it can stop
    // timing before handing pixels to the window.
    ~RasterTimer() { m_stats.seconds += SecondsNow() - m_start; }
    RasterTimer(const RasterTimer&) = delete;
    RasterTimer& operator=(const RasterTimer&) = delete;

private:
    GfxRasterStats& m_stats;
    double m_start;
};

} // namespace

// The tracker is shared with every surface, texture and vertex buffer this device creates;
// m_raster is built in the initializer list because the body below already uses it.
GfxDevice::GfxDevice(GfxSystem* system, HWND focus, DWORD behavior)
    : m_system(system), m_focus(focus), m_behavior(behavior), m_tracker(std::make_shared<GfxTracker>()),
      m_raster(std::make_unique<GfxDeviceRaster>()) {
    m_system->AddRef();
    // Calling the tracker's hook finishes all recorded and running work. The destructor clears the
    // hook before the device goes away, so holders of the tracker cannot call into a destroyed
    // device.
    m_tracker->waitForDevice = [this] { WaitForRaster(); };
    // Safe at construction: `pending` is empty, so the WaitForRaster inside does nothing before
    // the pool is built.
    SetRasterThreads(GfxDefaultRasterThreads());
    // QX_GFX_CHANGES=0 draws every frame whole, to compare with.
    if (const char* env = std::getenv("QX_GFX_CHANGES")) m_raster->findChanges = std::strcmp(env, "0") != 0;
}

int GfxDevice::RasterThreads() const { return m_raster->threads; }

// All recorded and running work is finished before the old pool is dropped, because running jobs
// refer to `running`. A request of 0 or less becomes 1, which draws on the calling thread with no
// pool. The final count comes from the pool itself, which may differ from the request.
void GfxDevice::SetRasterThreads(int threads) {
    WaitForRaster();
    m_raster->workers.reset();
    m_raster->threads = std::max(1, threads);
    if (m_raster->threads > 1) m_raster->workers = std::make_unique<GfxBandWorkers>(m_raster->threads);
    m_raster->threads = m_raster->workers ? m_raster->workers->Threads() : 1;
}

namespace {

// Rows of one band: few enough that a band of the target stays in a core's own
// cache while the frame's draws pass over it, and with several threads at least
// a few bands each, to even out the load where the picture is busier.
LONG BandRows(UINT width, UINT height, int threads) {
    // Counts the rows of 4-byte pixels that fit in kBandBytes, with a width of 0 treated as 1. For
    // width 1920: 196608 / 7680 = 25 rows.
    LONG rows = static_cast<LONG>(std::max<size_t>(kBandBytes / (std::max<UINT>(width, 1) * sizeof(uint32_t)), 1));
    // Very wide targets still get 8 rows; at width 8000 the division gives 6, raised to 8.
    rows = std::max(rows, kMinBandRows);
    // With several threads the band is capped at ceil(height / (threads*3)). For 4 threads at
    // 1920x1080 the cap is 1080/12 = 90, so 25 stands. For 8 threads at 640x200, 76 rows are cut
    // to ceil(200/24) = 9.
    if (threads > 1) {
        const int bands = threads * kBandsPerThread;
        rows = std::min<LONG>(rows, static_cast<LONG>((int64_t(height) + bands - 1) / bands));
    }
    // A height of 0 with several threads gives 0 rows above; the band is raised back to 1.
    return std::max<LONG>(rows, 1);
}

// Calls fn(left, right, count) for each run of changed tiles in one band's row
// of change marks, left to right: the run's columns and how many tiles it holds.
template <class Fn>
void ForEachChangedRun(const GfxRecord& work, const uint8_t* row, int tiles, Fn&& fn) {
    // t advances one tile at a time through unchanged tiles and jumps past a whole run otherwise,
    // so each tile is visited once.
    for (int t = 0; t < tiles;) {
        if (!row[t]) {
            ++t;
            continue;
        }
        // u stops at the first unchanged tile or at the row's end, so [t, u) is one run. For marks
        // 0,1,1,0,1, fn is called for tiles 1–2 with count 2, then for tile 4 with count 1.
        int u = t;
        while (u < tiles && row[u]) ++u;
        LONG left = 0, right = 0, unused = 0;
        // The run's left edge comes from its first tile and its right edge from its last tile; the
        // other output of each call is discarded.
        work.TileColumns(t, &left, &unused);
        work.TileColumns(u - 1, &unused, &right);
        fn(left, right, u - t);
        t = u;
    }
}

// dst = src with the alpha byte set; whole blocks of eight, which the compiler
// turns into vector instructions.
void CopyOpaque(uint32_t* __restrict dst, const uint32_t* __restrict src, size_t n) {
    // The OR sets the alpha byte to 0xFF and keeps the three colour bytes. For n = 21, two blocks
    // of eight are followed by five single pixels in the tail loop.
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t k = 0; k < 8; ++k) dst[i + k] = src[i + k] | 0xFF000000u;
    for (; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

} // namespace

// Hands the recorded work to the raster threads. With a pool it returns after starting them; with
// one thread it draws everything before returning.
void GfxDevice::SubmitRaster() {
    GfxDeviceRaster& r = *m_raster;
    // Returning here leaves partlyDrawn untouched, so a frame that never submits early can still
    // be compared at Present.
    if (r.pending.Empty()) return;
    RasterTimer timer(r.stats);
    // The target now holds part of this frame, so the next Present cannot trust the comparison
    // with the last frame and redraws everything.
    r.partlyDrawn = true;
    // The previous batch may still be running on the workers; it must finish before `running` is
    // reset and reused.
    if (r.workers) r.workers->Wait();
    // After the reset and swap, `running` holds the new work and `pending` holds the emptied old
    // record, ready for recording.
    r.running.Reset();
    r.running.Swap(r.pending);
    // Bins with a tile as wide as the target, so each band is one tile; these bands are drawn
    // whole and no change marks are made.
    const GfxImage& img = m_backBuffer->m_own;
    // One tile as wide as the target: nothing here is compared.
    r.running.Bin(static_cast<LONG>(img.width), static_cast<LONG>(img.height),
                  BandRows(img.width, img.height, r.threads), static_cast<LONG>(img.width));
    // Bands are numbered top to bottom; the single-thread path replays them in that order.
    const int bands = r.running.Bands();
    // On one thread every band is drawn at once, and the record is reset so it holds no references
    // to textures.
    if (!r.workers) {
        for (int b = 0; b < bands; ++b) r.running.ReplayBand(b);
        r.running.Reset();
        return;
    }
    // The job keeps a pointer to `running`. That pointer stays valid because `running` is reset
    // only after a Wait, as in this method and in WaitForRaster and Present.
    const GfxRecord* work = &r.running;
    r.workers->Start([work](int band) { work->ReplayBand(band); }, bands);
}

// Submits pending work first, so on return the target holds every recorded call. Without a pool,
// SubmitRaster has already drawn everything.
void GfxDevice::WaitForRaster() {
    GfxDeviceRaster& r = *m_raster;
    SubmitRaster();
    if (!r.workers) return;
    RasterTimer timer(r.stats);
    r.workers->Wait();
    r.running.Reset();
}

// Recorded work refers to textures and to the back buffer, so it is finished before those
// references are released below.
GfxDevice::~GfxDevice() {
    WaitForRaster();
    // The hook is cleared before the device goes away, because other objects may still hold the
    // shared tracker.
    m_tracker->waitForDevice = nullptr;
    m_raster.reset();
    for (GfxTexture*& t : m_textures)
        if (t) t->Release();
    if (m_programHolder) m_programHolder->Release();
    if (m_decl) m_decl->Release();
    if (m_stream) m_stream->Release();
    if (m_backBuffer) m_backBuffer->Release();
    // Gives up full screen, so the adapter reports the desktop mode again.
    if (m_system->m_fullScreenOwner == this) m_system->m_fullScreenOwner = nullptr;
    m_system->Release();
}

// Works on a copy, and every check fails before anything is assigned, so a failed call leaves the
// device as it was. The new back buffer is created and checked before the old one is released.
HRESULT GfxDevice::ApplyPresentParameters(const D3DPRESENT_PARAMETERS& in) {
    D3DPRESENT_PARAMETERS p = in;
    HWND window = p.hDeviceWindow ? p.hDeviceWindow : m_focus;
    if (p.Windowed) {
        // Each zero axis is filled on its own. With width 800, height 0 and a 1280x720 client
        // area, the result is 800x720. With no window or an empty client area, the fallback is
        // 1024x768.
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            RECT rc;
            int w = 1024, h = 768;
            if (window && GetClientRect(window, &rc) && rc.right > rc.left && rc.bottom > rc.top) {
                w = rc.right - rc.left;
                h = rc.bottom - rc.top;
            }
            if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<UINT>(w);
            if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<UINT>(h);
        }
        // An unknown format takes the desktop's, which is X8R8G8B8.
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = DesktopMode().Format;
    } else {
        // Full screen needs one of the adapter's modes.
        bool found = false;
        // Full screen needs an exact match of width and height against the adapter's list. The
        // format is not taken from the mode and still has to pass the check below.
        for (const D3DDISPLAYMODE& m : ModeList())
            found |= m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight;
        if (!found) return D3DERR_INVALIDCALL;
    }
    // Both windowed and full-screen parameters must end with one of the two 32-bit formats.
    if (!IsTargetFormat(p.BackBufferFormat)) return D3DERR_INVALIDCALL;
    if (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
    // A count of 0 means 1, and up to 3 is accepted, but only one surface is created either way.
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    if (p.BackBufferCount > 3) return D3DERR_INVALIDCALL;
    // The back buffer is a default-pool render target sharing the device's tracker.
    GfxSurface* bb = new GfxSurface(p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat, D3DPOOL_DEFAULT,
                                    D3DUSAGE_RENDERTARGET, m_tracker);
    // A surface that failed to set itself up is reported as out of video memory.
    if (!bb->IsValid()) {
        bb->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (m_backBuffer) m_backBuffer->Release();
    m_backBuffer = bb;
    m_depth.clear();
    // One float per pixel, cleared to 1.0, the far end of the default depth range. A 1024x768
    // buffer holds 786432 floats. Without auto depth the buffer stays empty, which Clear and
    // Snapshot both check.
    if (p.EnableAutoDepthStencil) m_depth.assign(static_cast<size_t>(p.BackBufferWidth) * p.BackBufferHeight, 1.0f);
    m_params = p;
    // A full-screen device claims the adapter and its mode. A windowed device gives up the claim
    // only if it holds it.
    if (!p.Windowed) {
        m_system->m_fullScreenOwner = this;
        m_system->m_fullScreenMode = D3DDISPLAYMODE{p.BackBufferWidth, p.BackBufferHeight, kRefresh, D3DFMT_X8R8G8B8};
    } else if (m_system->m_fullScreenOwner == this) {
        m_system->m_fullScreenOwner = nullptr;
    }
    // Every state goes back to its default, including bound textures, as both device creation and
    // Reset require.
    ResetState();
    return D3D_OK;
}

void GfxDevice::ResetState() {
    // The viewport covers the whole back buffer with depth 0..1. The matrices are all zeros, not
    // identity, so the caller must set transforms before drawing.
    m_viewport = D3DVIEWPORT9{0, 0, m_params.BackBufferWidth, m_params.BackBufferHeight, 0.0f, 1.0f};
    m_world = m_view = m_projection = D3DMATRIX{};
    // Every render state not named below reads 0, so blending, alpha test and clip planes start
    // off.
    std::fill(std::begin(m_rs), std::end(m_rs), 0u);
    // Depth testing starts on only when an automatic depth buffer exists.
    m_rs[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    m_rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    m_rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    m_rs[D3DRS_ZWRITEENABLE] = TRUE_;
    m_rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_rs[D3DRS_LIGHTING] = TRUE_;
    m_rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    // Stage 0 modulates its texture with the current colour and takes alpha from the texture,
    // while the other stages start disabled. Each stage reads the texture coordinates with its own
    // index. Samplers start on wrap with point filtering and no mips.
    for (DWORD s = 0; s < kStageCount; ++s) {
        DWORD* t = m_tss[s];
        std::fill(t, t + kStageStateCount, 0u);
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = s;
        t[D3DTSS_CONSTANT] = 0xFFFFFFFFu;
        DWORD* m = m_samp[s];
        std::fill(m, m + kSamplerStateCount, 0u);
        m[D3DSAMP_ADDRESSU] = m[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        m[D3DSAMP_MAGFILTER] = m[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        m[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        // Each stage's texture reference is released, and the stage is left empty.
        if (m_textures[s]) m_textures[s]->Release();
        m_textures[s] = nullptr;
    }
    std::memset(m_clipPlanes, 0, sizeof(m_clipPlanes));
    m_program = nullptr;
    m_programContext = nullptr;
    // Drops the program's holder. The program, context, declaration, FVF and stream source are all
    // unbound.
    GfxAssignRef(m_programHolder, static_cast<GfxObject*>(nullptr));
    if (m_decl) m_decl->Release();
    m_decl = nullptr;
    m_fvf = 0;
    if (m_stream) m_stream->Release();
    m_stream = nullptr;
    m_streamOffset = m_streamStride = 0;
    // A scene begun before a reset must be begun again.
    m_inScene = false;
}

HRESULT GfxDevice::TestCooperativeLevel() {
    // SimulateDeviceLost(2) gives DEVICELOST, DEVICELOST, then DEVICENOTRESET on every call until
    // Reset succeeds.
    switch (m_lost) {
    case Lost::kLost:
        // Each call while lost uses up one check; once the checks reach zero, the state moves to
        // not-reset.
        if (m_lostChecks > 0) {
            --m_lostChecks;
            return D3DERR_DEVICELOST;
        }
        m_lost = Lost::kNotReset;
        return D3DERR_DEVICENOTRESET;
    case Lost::kNotReset: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
    }
}

// A negative count is treated as 0, so the next test already gives DEVICENOTRESET.
void GfxDevice::SimulateDeviceLost(int lostChecks) {
    // What was drawn before the loss is in the target, as it would be had each call drawn at once.
    WaitForRaster();
    // The stored frame no longer matches what will be drawn after the loss, so the next present
    // redraws every tile.
    ForgetLastFrame();
    m_lost = Lost::kLost;
    m_lostChecks = std::max(0, lostChecks);
}

// Refused while still in kLost, so the caller must first see DEVICENOTRESET from
// TestCooperativeLevel.
HRESULT GfxDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    if (m_lost == Lost::kLost) return D3DERR_DEVICELOST;
    WaitForRaster();  // recorded draws hold textures and the old buffers
    ForgetLastFrame();
    // A reset loses all state, so what is bound to the device holds nothing
    // back, as with Direct3D. Every other default-pool resource must be gone
    // first; a failed reset leaves the device waiting for another.
    ResetState();
    // ResetState has already dropped the device's own references to textures and the stream, so
    // those do not count here. Any count left fails, leaving the device in kNotReset with its
    // state already at defaults.
    if (m_tracker->defaultPoolResources > 0) {
        m_lost = Lost::kNotReset;
        return D3DERR_INVALIDCALL;
    }
    HRESULT hr = ApplyPresentParameters(*params);
    if (FAILED(hr)) {
        m_lost = Lost::kNotReset;
        return hr;
    }
    *params = m_params;
    // Only a successful reset returns the device to normal; every failure path above leaves it in
    // kNotReset.
    m_lost = Lost::kNo;
    return D3D_OK;
}

// The source and destination rectangles and the dirty region are ignored; the whole back buffer is
// considered each time.
HRESULT GfxDevice::Present(const RECT*, const RECT*, HWND overrideWindow, const void*) {
    // A lost device presents nothing, and anything recorded stays in `pending`.
    if (m_lost != Lost::kNo) return D3DERR_DEVICELOST;
    GfxDeviceRaster& r = *m_raster;
    // Held in an optional so it can be stopped before the window handoff, which keeps window time
    // out of the raster time.
    std::optional<RasterTimer> timer(std::in_place, r.stats);
    // Waits for bands that SubmitRaster started earlier in the frame, then frees that record.
    if (r.workers) r.workers->Wait();  // work submitted earlier in the frame
    r.running.Reset();
    const GfxImage& img = m_backBuffer->m_own;
    // Compares with the size of the previous present. When the size changed, the whole frame is
    // sent to the window below.
    const bool sameSize = m_frameW == static_cast<int>(img.width) && m_frameH == static_cast<int>(img.height);
    m_frameW = static_cast<int>(img.width);
    m_frameH = static_cast<int>(img.height);
    m_frame.resize(static_cast<size_t>(img.width) * img.height);
    // Unlike SubmitRaster, the frame's remaining work is binned with the real tile width, so it
    // can be compared and drawn tile by tile.
    GfxRecord& work = r.pending;
    work.Bin(static_cast<LONG>(img.width), static_cast<LONG>(img.height), BandRows(img.width, img.height, r.threads),
             r.tileCols);
    // The change marks form a row of `tiles` bytes for each band, stored band after band.
    const int bands = work.Bands(), tiles = work.Tiles();
    // The presented frame keeps the tiles left as they were; the others are drawn
    // and copied out while they are still in the drawing thread's cache.
    if (r.findChanges && r.lastValid && !r.partlyDrawn && sameSize && m_backBuffer->Stamp() == r.targetStamp)
        work.FindChangedTiles(r.last, &r.changed);
    else
        r.changed.assign(static_cast<size_t>(bands) * static_cast<size_t>(tiles), 1);
    // What changed, for the window: a rectangle per run of changed tiles in a band,
    // grown down while the band below changed in the same columns.
    r.rects.clear();
    // Runs of changed tiles in one band become rectangles. A run continues a rectangle from the
    // band just above only when its left and right edges are exactly the same. If bands 0 and 1
    // change tiles 2–3, one rectangle grows over both. If band 2 then changes tiles 2–4, a new
    // rectangle starts there and the first stops growing.
    r.changedBands = 0;
    r.changedTiles = 0;
    // A rectangle is in `open` only if it reached the band just above, so one that skipped a band
    // is never extended.
    std::vector<size_t>& open = r.openRects;  // the rectangles that reach down to this band
    std::vector<size_t>& next = r.nextRects;
    open.clear();
    for (int b = 0; b < bands; ++b) {
        // Points at the change marks for band b.
        const uint8_t* row = r.changed.data() + static_cast<size_t>(b) * static_cast<size_t>(tiles);
        LONG first = 0, end = 0;
        work.BandRows(b, &first, &end);
        next.clear();
        ForEachChangedRun(work, row, tiles, [&](LONG left, LONG right, int count) {
            r.changedTiles += count;
            // A linear search; `open` holds at most one rectangle per run of the band above.
            auto above = std::find_if(open.begin(), open.end(), [&](size_t k) {
                return r.rects[k].left == left && r.rects[k].right == right;
            });
            if (above != open.end()) {
                // Extends the matching rectangle down to this band's last row and keeps it open
                // for the next band.
                r.rects[*above].bottom = end;
                next.push_back(*above);
            } else {
                // The new rectangle's index goes into `next` before the rectangle is added to
                // `rects`, so the index matches it.
                next.push_back(r.rects.size());
                r.rects.push_back(RECT{left, first, right, end});
            }
        });
        // A band counts as changed when it has at least one run.
        r.changedBands += next.empty() ? 0 : 1;
        // The rectangles of this band become the ones the next band may extend.
        open.swap(next);
    }
    // An X8R8G8B8 buffer's unused byte holds whatever blending left there; the frame is opaque.
    const bool opaque = img.format == D3DFMT_X8R8G8B8;
    // The back buffer and m_frame are indexed with the same offset, y * width + x, so copied
    // pixels land at the same place.
    uint32_t* out = m_frame.data();
    const uint8_t* changed = r.changed.data();
    // Copies rows [first, end) and columns [left, right). An X8R8G8B8 target gets its alpha forced
    // to opaque, and an A8R8G8B8 target is copied as it is.
    auto copyOut = [&img, out, opaque](LONG first, LONG end, LONG left, LONG right) {
        const uint32_t* src = img.Argb();
        for (LONG y = first; y < end; ++y) {
            const size_t from = static_cast<size_t>(y) * img.width + static_cast<size_t>(left);
            const size_t n = static_cast<size_t>(right - left);
            if (opaque)
                CopyOpaque(out + from, src + from, n);
            else
                std::copy(src + from, src + from + n, out + from);
        }
    };
    // A band whose tiles all changed is replayed and copied across its full width. Otherwise, only
    // each changed run's columns are replayed and copied, each run right after it is drawn. Bands
    // with no changes never reach this job.
    auto job = [&work, &img, changed, tiles, &copyOut](int band) {
        const uint8_t* row = changed + static_cast<size_t>(band) * static_cast<size_t>(tiles);
        LONG first = 0, end = 0;
        work.BandRows(band, &first, &end);
        // Checking all tiles first lets a fully changed band be replayed in one pass instead of
        // run by run.
        if (std::all_of(row, row + tiles, [](uint8_t c) { return c != 0; })) {
            work.ReplayBand(band);
            copyOut(first, end, 0, static_cast<LONG>(img.width));
            return;
        }
        ForEachChangedRun(work, row, tiles, [&](LONG left, LONG right, int) {
            work.ReplayBandColumns(band, left, right);
            copyOut(first, end, left, right);
        });
    };
    // Only the bands that changed are handed out, so a frame where a few small
    // things move wakes no more threads than it has bands to draw.
    std::vector<int>& drawn = r.drawnBands;
    drawn.clear();
    // Lists the bands with at least one changed tile; these are the only bands drawn.
    for (int b = 0; b < bands; ++b) {
        const uint8_t* row = changed + static_cast<size_t>(b) * static_cast<size_t>(tiles);
        if (std::any_of(row, row + tiles, [](uint8_t c) { return c != 0; })) drawn.push_back(b);
    }
    // Zero or one band is drawn on this thread without waking the pool. The Wait must follow Start
    // here, because the jobs capture locals of this method by reference.
    if (r.workers && drawn.size() > 1) {
        r.workers->Start([&job, &drawn](int i) { job(drawn[static_cast<size_t>(i)]); }, static_cast<int>(drawn.size()));
        r.workers->Wait();
    } else {
        for (int b : drawn) job(b);
    }
    // The work stays for the next frame to compare with, holding nothing alive.
    work.DropReferences();
    // The presented work becomes `last` for the next comparison, and `pending` is emptied for the
    // next frame's recording.
    r.last.Swap(work);
    work.Reset();
    r.lastValid = true;
    r.partlyDrawn = false;
    // The stamp is taken after drawing. If anything writes the target before the next present, the
    // stamps differ and that present redraws everything.
    r.targetStamp = m_backBuffer->Stamp();
    // Totals for judging how much of each frame was redrawn; `bands` and `tiles` count everything
    // that could have been drawn.
    ++r.stats.presents;
    r.stats.bandsDrawn += static_cast<uint64_t>(r.changedBands);
    r.stats.bands += static_cast<uint64_t>(bands);
    r.stats.tilesDrawn += static_cast<uint64_t>(r.changedTiles);
    r.stats.tiles += static_cast<uint64_t>(bands) * static_cast<uint64_t>(tiles);
    // Stops the timer before the window work.
    timer.reset();
    // Uses the override window first, then the device window, then the focus window. With none,
    // the frame is still built but nothing is sent and tilesSent does not grow.
    HWND window = overrideWindow ? overrideWindow : (m_params.hDeviceWindow ? m_params.hDeviceWindow : m_focus);
    if (window) {
        // `sent` is cleared first so it describes only this present.
        r.sent.clear();
        // With an unchanged size only the changed rectangles are offered, and the window layer
        // reports in `sent` what it actually took. After a size change the whole frame is sent and
        // recorded as one rectangle.
        if (sameSize) {
            PresentPixelRects(window, m_frame.data(), m_frameW, m_frameH, m_frameW, r.rects.data(),
                              static_cast<int>(r.rects.size()), &r.sent);
        } else {
            PresentPixels(window, m_frame.data(), m_frameW, m_frameH, m_frameW);
            r.sent.assign(1, RECT{0, 0, m_frameW, m_frameH});
        }
        // The tiles whose pixels travelled (the window may send more than changed).
        const LONG bandRows = BandRows(img.width, img.height, r.threads);
        // Counts the tiles each sent rectangle touches, skipping empty rectangles. Left 100, right
        // 300, top 0, bottom 30 with 128-column tiles and 25-row bands: columns 299/128 − 100/128
        // + 1 = 3, rows 29/25 − 0/25 + 1 = 2, so 6 tiles.
        for (const RECT& q : r.sent)
            if (q.left < q.right && q.top < q.bottom)
                r.stats.tilesSent += static_cast<uint64_t>((q.right - 1) / r.tileCols - q.left / r.tileCols + 1) *
                                     static_cast<uint64_t>((q.bottom - 1) / bandRows - q.top / bandRows + 1);
    }
    // Counts every successful present, including those with no window to send to.
    ++m_presentCount;
    return D3D_OK;
}

// Makes the next present redraw every tile, whatever the comparison would have found.
void GfxDevice::ForgetLastFrame() {
    m_raster->last.Reset();
    m_raster->lastValid = false;
}

// Zero or a negative value restores the default of 128 columns; the width takes effect when the
// next Present bins.
void GfxDevice::SetChangeTileColumns(int columns) { m_raster->tileCols = columns > 0 ? columns : kTileCols; }

// Turning detection off also drops the stored frame, so turning it back on starts with a full
// redraw.
void GfxDevice::SetChangeDetection(bool on) {
    m_raster->findChanges = on;
    if (!on) ForgetLastFrame();
}

const GfxRasterStats& GfxDevice::RasterStats() const { return m_raster->stats; }

// `last` holds the most recently presented work, so its band count is that present's total.
int GfxDevice::ChangedBandsOfLastPresent(int* bands) const {
    if (bands) *bands = m_raster->last.Bands();
    return m_raster->changedBands;
}

// Reports bands times tiles of the last present as the total.
int GfxDevice::ChangedTilesOfLastPresent(int* tiles) const {
    if (tiles) *tiles = m_raster->last.Bands() * m_raster->last.Tiles();
    return m_raster->changedTiles;
}

const std::vector<RECT>& GfxDevice::ChangedRectsOfLastPresent() const { return m_raster->rects; }

// m_frame holds the last presented pixels, width × height, row after row with no padding.
const std::vector<uint32_t>& GfxDevice::PresentedFrame(int* width, int* height) const {
    if (width) *width = m_frameW;
    if (height) *height = m_frameH;
    return m_frame;
}

HRESULT GfxDevice::Clear(DWORD count, const RECT* rects, DWORD flags, uint32_t color, float z, DWORD) {
    // Rectangles are required when count is above 0, and at least one of the three flags must be
    // set.
    if ((count > 0 && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    // Depth or stencil clears need the automatic depth buffer.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && m_depth.empty()) return D3DERR_INVALIDCALL;
    // A lost device accepts the call and records nothing.
    if (m_lost != Lost::kNo) return D3D_OK;
    GfxTarget tg;
    tg.color = &m_backBuffer->m_own;
    tg.depth = m_depth.empty() ? nullptr : m_depth.data();
    tg.clip = ViewportRect();
    // A count of 0 clears the whole viewport once.
    DWORD n = count ? count : 1;
    // An X8R8G8B8 target gets an opaque alpha byte, matching the frame Present copies out.
    if (tg.color->format == D3DFMT_X8R8G8B8) color |= 0xFF000000u;
    // Each rectangle is cut to the viewport. With viewport 0,0–800,600, the rectangle
    // −10,500–100,700 becomes 0,500–100,600. A rectangle left with no area is skipped.
    for (DWORD i = 0; i < n; ++i) {
        RECT r = tg.clip;
        if (count) {
            r.left = std::max(r.left, rects[i].left);
            r.top = std::max(r.top, rects[i].top);
            r.right = std::min(r.right, rects[i].right);
            r.bottom = std::min(r.bottom, rects[i].bottom);
        }
        if (r.left >= r.right || r.top >= r.bottom) continue;
        // Recorded rather than applied, and accepted even outside BeginScene/EndScene.
        m_raster->pending.Clear(tg, r, flags, color, z);
    }
    // A large record is drawn early, which marks the frame partly drawn and turns off that
    // present's comparison.
    if (m_raster->pending.Size() >= kMaxRecorded) SubmitRaster();
    return D3D_OK;
}

// The scene flag only gates Draw; nothing is drawn or submitted at either end of a scene.
HRESULT GfxDevice::BeginScene() {
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT GfxDevice::EndScene() {
    if (!m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    // The work waits for the present, which draws only the bands that changed.
    return D3D_OK;
}

HRESULT GfxDevice::GetBackBuffer(UINT swapChain, UINT index, DWORD, GfxSurface** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Only indices below BackBufferCount are valid. Each returns the same surface with a new
    // reference.
    if (swapChain != 0 || index >= m_params.BackBufferCount) return D3DERR_INVALIDCALL;
    // Only one buffer is drawn into; every index answers it.
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

HRESULT GfxDevice::GetDeviceCaps(D3DCAPS9* caps) const { return m_system->GetDeviceCaps(0, D3DDEVTYPE_HAL, caps); }

HRESULT GfxDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) const {
    if (swapChain != 0 || !mode) return D3DERR_INVALIDCALL;
    // Windowed devices report the adapter's current mode, which is the desktop's or another
    // device's full-screen mode. Full-screen devices report their own size and back-buffer format.
    if (m_params.Windowed) return m_system->GetAdapterDisplayMode(0, mode);
    *mode = D3DDISPLAYMODE{m_params.BackBufferWidth, m_params.BackBufferHeight, kRefresh, m_params.BackBufferFormat};
    return D3D_OK;
}

HRESULT GfxDevice::GetDirect3D(GfxSystem** system) {
    if (!system) return D3DERR_INVALIDCALL;
    m_system->AddRef();
    *system = m_system;
    return D3D_OK;
}

// There is nothing to evict, so the call always succeeds.
HRESULT GfxDevice::EvictManagedResources() { return D3D_OK; }

HRESULT GfxDevice::SetViewport(const D3DVIEWPORT9* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    UINT w = m_params.BackBufferWidth, h = m_params.BackBufferHeight;
    // The viewport must be non-empty and fit the back buffer. The limits are written as w − X so
    // that X + Width cannot overflow: at width 800, X 700 with Width 200 fails because 200 > 100.
    // A NaN depth fails the comparisons and is refused.
    if (vp->Width == 0 || vp->Height == 0 || vp->X > w || vp->Y > h || vp->Width > w - vp->X ||
        vp->Height > h - vp->Y || !(vp->MinZ >= 0.0f && vp->MaxZ <= 1.0f && vp->MinZ <= vp->MaxZ))
        return D3DERR_INVALIDCALL;
    m_viewport = *vp;
    return D3D_OK;
}

HRESULT GfxDevice::GetViewport(D3DVIEWPORT9* vp) const {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = m_viewport;
    return D3D_OK;
}

// Only world, view and projection are kept; any other slot is refused.
HRESULT GfxDevice::SetTransform(DWORD slot, const D3DMATRIX* m) {
    if (!m) return D3DERR_INVALIDCALL;
    switch (slot) {
    case D3DTS_WORLD: m_world = *m; return D3D_OK;
    case D3DTS_VIEW: m_view = *m; return D3D_OK;
    case D3DTS_PROJECTION: m_projection = *m; return D3D_OK;
    default: return D3DERR_INVALIDCALL;
    }
}

HRESULT GfxDevice::GetTransform(DWORD slot, D3DMATRIX* m) const {
    if (!m) return D3DERR_INVALIDCALL;
    switch (slot) {
    case D3DTS_WORLD: *m = m_world; return D3D_OK;
    case D3DTS_VIEW: *m = m_view; return D3D_OK;
    case D3DTS_PROJECTION: *m = m_projection; return D3D_OK;
    default: return D3DERR_INVALIDCALL;
    }
}

// Values are stored unchecked; Snapshot and Draw interpret them.
HRESULT GfxDevice::SetRenderState(DWORD state, DWORD value) {
    if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    m_rs[state] = value;
    return D3D_OK;
}

HRESULT GfxDevice::GetRenderState(DWORD state, DWORD* value) const {
    if (state >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
    *value = m_rs[state];
    return D3D_OK;
}

HRESULT GfxDevice::SetTextureStageState(DWORD stage, DWORD type, DWORD value) {
    // Stages past the ones we combine are accepted and have no effect, as on a two-stage card.
    if (stage >= 8 || type >= kStageStateCount) return D3DERR_INVALIDCALL;
    // Stages 0 to 7 are accepted, but only stages below kStageCount are stored, and
    // GetTextureStageState refuses the rest.
    if (stage < kStageCount) m_tss[stage][type] = value;
    return D3D_OK;
}

HRESULT GfxDevice::GetTextureStageState(DWORD stage, DWORD type, DWORD* value) const {
    if (stage >= kStageCount || type >= kStageStateCount || !value) return D3DERR_INVALIDCALL;
    *value = m_tss[stage][type];
    return D3D_OK;
}

HRESULT GfxDevice::SetSamplerState(DWORD sampler, DWORD type, DWORD value) {
    // Samplers up to 15 are accepted; only those below kStageCount are stored or can be read back.
    if (sampler >= 16 || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    if (sampler < kStageCount) m_samp[sampler][type] = value;
    return D3D_OK;
}

HRESULT GfxDevice::GetSamplerState(DWORD sampler, DWORD type, DWORD* value) const {
    if (sampler >= kStageCount || type >= kSamplerStateCount || !value) return D3DERR_INVALIDCALL;
    *value = m_samp[sampler][type];
    return D3D_OK;
}

HRESULT GfxDevice::SetTexture(DWORD stage, GfxTexture* texture) {
    // Stages up to 15 are accepted, but a texture set on a stage past kStageCount is not
    // referenced or kept.
    if (stage >= 16) return D3DERR_INVALIDCALL;
    if (stage >= kStageCount) return D3D_OK;
    GfxAssignRef(m_textures[stage], texture);
    return D3D_OK;
}

HRESULT GfxDevice::GetTexture(DWORD stage, GfxTexture** texture) const {
    if (stage >= kStageCount || !texture) return D3DERR_INVALIDCALL;
    *texture = m_textures[stage];
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT GfxDevice::SetClipPlane(DWORD index, const float* plane) {
    if (index >= static_cast<DWORD>(kGfxMaxClipPlanes) || !plane) return D3DERR_INVALIDCALL;
    // Copies four floats per plane. Whether a plane is used depends on its bit in
    // D3DRS_CLIPPLANEENABLE when drawing.
    std::memcpy(m_clipPlanes[index], plane, sizeof(float) * 4);
    return D3D_OK;
}

HRESULT GfxDevice::GetClipPlane(DWORD index, float* plane) const {
    if (index >= static_cast<DWORD>(kGfxMaxClipPlanes) || !plane) return D3DERR_INVALIDCALL;
    std::memcpy(plane, m_clipPlanes[index], sizeof(float) * 4);
    return D3D_OK;
}

// Only null is accepted: drawing uses the fixed stages or a pixel program set through
// SetPixelProgram.
HRESULT GfxDevice::SetVertexShader(const void* shader) { return shader ? D3DERR_INVALIDCALL : D3D_OK; }
HRESULT GfxDevice::SetPixelShader(const void* shader) { return shader ? D3DERR_INVALIDCALL : D3D_OK; }

// The context and holder are kept only together with a program. The holder is referenced, and its
// presence decides whether Draw must wait for a draw to finish.
void GfxDevice::SetPixelProgram(GfxPixelProgramFn program, const void* context, GfxObject* holder) {
    m_program = program;
    m_programContext = program ? context : nullptr;
    GfxAssignRef(m_programHolder, program ? holder : nullptr);
}

GfxPixelProgramFn GfxDevice::GetPixelProgram(const void** context) const {
    if (context) *context = m_programContext;
    return m_program;
}

void GfxDevice::CaptureState(GfxStateBlock* b) const {
    // Copies the state arrays, matrices and program. The viewport, clip planes, stream and
    // declaration are not part of a block.
    std::memcpy(b->rs, m_rs, sizeof(m_rs));
    std::memcpy(b->tss, m_tss, sizeof(m_tss));
    std::memcpy(b->samp, m_samp, sizeof(m_samp));
    // The block takes its own reference to each bound texture.
    for (DWORD k = 0; k < kStageCount; ++k) GfxAssignRef(b->textures[k], m_textures[k]);
    b->world = m_world;
    b->view = m_view;
    b->projection = m_projection;
    b->program = m_program;
    b->programContext = m_programContext;
    GfxAssignRef(b->programHolder, m_programHolder);
    b->valid = true;
}

void GfxDevice::RestoreState(GfxStateBlock* b) {
    // A block restores once. `valid` is cleared below, so a second restore does nothing until the
    // next CaptureState.
    if (!b->valid) return;
    std::memcpy(m_rs, b->rs, sizeof(m_rs));
    std::memcpy(m_tss, b->tss, sizeof(m_tss));
    std::memcpy(m_samp, b->samp, sizeof(m_samp));
    // The device's old references are released and the block's references are handed over without
    // new AddRefs.
    for (DWORD k = 0; k < kStageCount; ++k) {
        if (m_textures[k]) m_textures[k]->Release();
        m_textures[k] = b->textures[k];  // the block's reference moves to the device
        b->textures[k] = nullptr;
    }
    m_world = b->world;
    m_view = b->view;
    m_projection = b->projection;
    m_program = b->program;
    m_programContext = b->programContext;
    if (m_programHolder) m_programHolder->Release();
    m_programHolder = b->programHolder;  // the block's reference moves to the device
    b->programHolder = nullptr;
    b->valid = false;
}

// Only null pointers are checked. The caller receives the declaration's initial reference.
HRESULT GfxDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, GfxVertexDeclaration** decl) {
    if (!elements || !decl) return D3DERR_INVALIDCALL;
    *decl = new GfxVertexDeclaration(elements);
    return D3D_OK;
}

HRESULT GfxDevice::SetVertexDeclaration(GfxVertexDeclaration* decl) {
    GfxAssignRef(m_decl, decl);
    // Binding a declaration clears the FVF; binding null leaves the FVF as it was.
    if (decl) m_fvf = 0;
    return D3D_OK;
}

HRESULT GfxDevice::GetVertexDeclaration(GfxVertexDeclaration** decl) const {
    if (!decl) return D3DERR_INVALIDCALL;
    *decl = m_decl;
    if (m_decl) m_decl->AddRef();
    return D3D_OK;
}

HRESULT GfxDevice::SetFVF(DWORD fvf) {
    m_fvf = fvf;
    // Setting a format replaces the declaration, as it does in Direct3D.
    if (fvf && m_decl) {
        m_decl->Release();
        m_decl = nullptr;
    }
    return D3D_OK;
}

HRESULT GfxDevice::GetFVF(DWORD* fvf) const {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_fvf;
    return D3D_OK;
}

HRESULT GfxDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, GfxVertexBuffer** vb,
                                      void*) {
    if (!vb) return D3DERR_INVALIDCALL;
    *vb = nullptr;
    // Sizes range from 1 byte to 64 MiB. Pools up to system memory are allowed, so scratch is
    // refused here though MakeTexture allows it.
    if (length == 0 || length > kMaxVertexBufferBytes || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    // Dynamic usage is refused in the managed pool.
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    *vb = new GfxVertexBuffer(m_tracker, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT GfxDevice::SetStreamSource(UINT stream, GfxVertexBuffer* vb, UINT offset, UINT stride) {
    if (stream != 0) return D3DERR_INVALIDCALL;
    GfxAssignRef(m_stream, vb);
    m_streamOffset = offset;
    m_streamStride = stride;
    return D3D_OK;
}

HRESULT GfxDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 GfxTexture** texture, void*) {
    return MakeTexture(width, height, levels, usage, format, pool, true, texture);
}

HRESULT GfxDevice::CreateTextureUnfilled(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                         D3DPOOL pool, GfxTexture** texture) {
    return MakeTexture(width, height, levels, usage, format, pool, false, texture);
}

HRESULT GfxDevice::MakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               bool cleared, GfxTexture** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Every pool up to scratch is accepted for textures.
    if (width == 0 || height == 0 || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // R8G8B8 and formats with no known size are refused, matching CheckDeviceFormat.
    if (format == D3DFMT_R8G8B8 || GfxFormatBytes(format) == 0) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    // `cleared` is the only difference between CreateTexture and CreateTextureUnfilled.
    GfxTexture* t = new GfxTexture(m_tracker, width, height, levels, usage, format, pool, cleared);
    if (!t->IsValid()) {
        t->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = t;
    return D3D_OK;
}

HRESULT GfxDevice::UpdateTexture(GfxTexture* src, GfxTexture* dst) {
    // Only system-memory to default-pool copies between textures of the same format are accepted.
    if (!src || !dst || src->Pool() != D3DPOOL_SYSTEMMEM || dst->Pool() != D3DPOOL_DEFAULT ||
        src->Format() != dst->Format())
        return D3DERR_INVALIDCALL;
    // Recorded draws may sample the destination, so they finish before it is overwritten.
    WaitForRaster();  // recorded draws may read the destination
    // Destination levels must match source levels by size, starting at the same top size.
    const GfxImage& s0 = src->Level(0);
    // Both top levels must be the same size, and the destination may not have more levels than the
    // source.
    const GfxImage& d0 = dst->Level(0);
    if (s0.width != d0.width || s0.height != d0.height || dst->GetLevelCount() > src->GetLevelCount())
        return D3DERR_INVALIDCALL;
    for (UINT lv = 0; lv < dst->GetLevelCount(); ++lv) {
        const GfxImage& s = src->Level(lv);
        GfxImage& d = dst->m_levels[lv];
        int bpp = GfxFormatBytes(s.format);
        // Only the source's dirty rectangles are copied, each scaled to the level and rounded
        // outward. At level 2, the rectangle 5,3–11,8 becomes left 5>>2=1, top 3>>2=0, right
        // (11+3)>>2=3, bottom (8+3)>>2=2.
        for (const RECT& r0 : src->DirtyRects()) {
            // The level-0 region scaled down to this level, rounded outward.
            RECT r{r0.left >> lv, r0.top >> lv, std::min<LONG>((r0.right + (1 << lv) - 1) >> lv, s.width),
                   std::min<LONG>((r0.bottom + (1 << lv) - 1) >> lv, s.height)};
            for (LONG y = r.top; y < r.bottom; ++y) {
                // The byte offset is computed from the source's pitch and used for both images.
                size_t off = static_cast<size_t>(y) * s.pitch + static_cast<size_t>(r.left) * bpp;
                std::memcpy(d.bits.data() + off, s.bits.data() + off, static_cast<size_t>(r.right - r.left) * bpp);
            }
            d.RefreshArgb(r);
        }
    }
    // After the copy the source has no dirty rectangles, so the next update copies only what
    // changes later.
    src->ClearDirty();
    dst->Restamp();
    return D3D_OK;
}

HRESULT GfxDevice::UpdateSurface(GfxSurface* src, const RECT* srcRect, GfxSurface* dst, const POINT* dstPoint) {
    if (!src || !dst) return D3DERR_INVALIDCALL;
    const GfxImage& s = src->Image();
    GfxImage& d = dst->Image();
    // Both images must hold bytes and share a format.
    if (s.format != d.format || s.bits.empty() || d.bits.empty()) return D3DERR_INVALIDCALL;
    // A null source rectangle means the whole source.
    RECT r = srcRect ? *srcRect : RECT{0, 0, static_cast<LONG>(s.width), static_cast<LONG>(s.height)};
    // A null destination point copies to the same position as the source rectangle.
    LONG dx = dstPoint ? dstPoint->x : r.left, dy = dstPoint ? dstPoint->y : r.top;
    // The source rectangle must be non-empty and inside the source, and its copy at (dx, dy) must
    // fit inside the destination.
    if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(s.width) || r.bottom > static_cast<LONG>(s.height) ||
        r.left >= r.right || r.top >= r.bottom || dx < 0 || dy < 0 ||
        dx + (r.right - r.left) > static_cast<LONG>(d.width) || dy + (r.bottom - r.top) > static_cast<LONG>(d.height))
        return D3DERR_INVALIDCALL;
    int bpp = GfxFormatBytes(s.format);
    for (LONG y = r.top; y < r.bottom; ++y) {
        std::memcpy(d.bits.data() + static_cast<size_t>(dy + y - r.top) * d.pitch + static_cast<size_t>(dx) * bpp,
                    s.bits.data() + static_cast<size_t>(y) * s.pitch + static_cast<size_t>(r.left) * bpp,
                    static_cast<size_t>(r.right - r.left) * bpp);
    }
    // Reports the written destination area to the surface.
    dst->Touched(RECT{dx, dy, dx + (r.right - r.left), dy + (r.bottom - r.top)});
    return D3D_OK;
}

HRESULT GfxDevice::SetCursorProperties(UINT hotX, UINT hotY, GfxSurface* bitmap) {
    if (!bitmap)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    // The cursor picture must be a non-empty A8R8G8B8 surface.
    if (FAILED(bitmap->GetDesc(&desc)) || desc.Format != D3DFMT_A8R8G8B8 || desc.Width == 0 || desc.Height == 0)
        return D3DERR_INVALIDCALL;
    // The pitch is in bytes, so dividing by 4 gives pixels per row.
    D3DLOCKED_RECT locked;
    if (FAILED(bitmap->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return D3DERR_INVALIDCALL;
    // The window layer shows the picture as the system cursor.
    SetDeviceCursorImage(static_cast<const uint32_t*>(locked.pBits), static_cast<int>(desc.Width),
                         static_cast<int>(desc.Height), locked.Pitch / 4, static_cast<int>(hotX),
                         static_cast<int>(hotY));
    bitmap->UnlockRect();
    return D3D_OK;
}

// The position arguments are ignored.
void GfxDevice::SetCursorPosition(int, int, DWORD) {}

// Returns the previous visibility and passes the new one on to the window layer.
BOOL GfxDevice::ShowCursor(BOOL show) {
    BOOL old = m_cursorShown ? TRUE_ : FALSE_;
    m_cursorShown = show != 0;
    ShowDeviceCursor(m_cursorShown);
    return old;
}

void GfxDevice::Snapshot(GfxDrawState* out) const {
    GfxDrawState& s = *out;
    s.raster.fillMode = m_rs[D3DRS_FILLMODE];
    s.raster.shadeMode = m_rs[D3DRS_SHADEMODE];
    s.raster.cullMode = m_rs[D3DRS_CULLMODE];
    // Depth testing needs both the render state and an existing depth buffer.
    s.depth.enable = m_rs[D3DRS_ZENABLE] != D3DZB_FALSE && !m_depth.empty();
    s.depth.write = m_rs[D3DRS_ZWRITEENABLE] != 0;
    s.depth.func = m_rs[D3DRS_ZFUNC];
    s.blend.enable = m_rs[D3DRS_ALPHABLENDENABLE] != 0;
    s.blend.src = m_rs[D3DRS_SRCBLEND];
    s.blend.dst = m_rs[D3DRS_DESTBLEND];
    s.blend.op = m_rs[D3DRS_BLENDOP];
    s.alphaTest.enable = m_rs[D3DRS_ALPHATESTENABLE] != 0;
    s.alphaTest.func = m_rs[D3DRS_ALPHAFUNC];
    // Only the low byte of the alpha reference is used.
    s.alphaTest.ref = m_rs[D3DRS_ALPHAREF] & 0xFF;
    s.textureFactor = m_rs[D3DRS_TEXTUREFACTOR];
    for (DWORD k = 0; k < kStageCount; ++k) {
        const DWORD* t = m_tss[k];
        s.stage[k] = GfxStageConfig{t[D3DTSS_COLOROP],   t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2],
                                    t[D3DTSS_ALPHAOP],   t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2],
                                    t[D3DTSS_TEXCOORDINDEX], t[D3DTSS_CONSTANT]};
        const DWORD* m = m_samp[k];
        s.sampler[k] = GfxSamplerConfig{m[D3DSAMP_ADDRESSU], m[D3DSAMP_ADDRESSV], m[D3DSAMP_MAGFILTER],
                                        m[D3DSAMP_MINFILTER], m[D3DSAMP_MIPFILTER]};
        // The texture pointers are copied without taking new references.
        s.texture[k] = m_textures[k];
    }
    s.program = m_program;
    s.programContext = m_programContext;
    s.programHolder = m_programHolder;
    s.fastPaths = m_fastPaths;
}

HRESULT GfxDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
    if (!m_stream || m_streamStride == 0 || m_stream->IsLocked()) return D3DERR_INVALIDCALL;
    // The first vertex sits at the stream offset plus startVertex strides; offset 0, stride 32 and
    // startVertex 10 give byte 320. Draw checks the vertex count against the bytes from there to
    // the buffer's end.
    size_t start = m_streamOffset + static_cast<size_t>(startVertex) * m_streamStride;
    if (start > m_stream->Size()) return D3DERR_INVALIDCALL;
    // A missing stream, a stride of 0 or a locked buffer refuses the draw before this point.
    return Draw(type, count, m_stream->Data() + start, m_stream->Size() - start, m_streamStride);
}

HRESULT GfxDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
    if (!data || stride == 0) return D3DERR_INVALIDCALL;
    // Drawing from user memory unbinds stream 0, as Direct3D does.
    SetStreamSource(0, nullptr, 0, 0);
    // The size is vertex count × stride, so the last vertex has a whole stride available.
    return Draw(type, count, static_cast<const uint8_t*>(data), GfxVertexCount(type, count) * stride, stride);
}

HRESULT GfxDevice::Draw(D3DPRIMITIVETYPE type, UINT count, const uint8_t* data, size_t bytes, UINT stride) {
    // Drawing outside BeginScene/EndScene is refused.
    if (!m_inScene) return D3DERR_INVALIDCALL;
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    // A count of 0 succeeds without recording anything.
    if (count == 0) return D3D_OK;
    if (count > kMaxPrimitives) return D3DERR_INVALIDCALL;
    GfxVertexLayout layout;
    bool ok = m_decl ? GfxLayoutFromDecl(*m_decl, &layout) : GfxLayoutFromFvf(m_fvf, &layout);
    // A declaration takes precedence over the FVF; the layout must fit within one stride.
    if (!ok || layout.size > stride) return D3DERR_INVALIDCALL;
    size_t vertices = GfxVertexCount(type, count);
    // The last vertex needs only the bytes of its elements, not a whole stride.
    if (vertices == 0 || (vertices - 1) * stride + layout.size > bytes) return D3DERR_INVALIDCALL;
    // The observer sees every draw that passes the checks, even on a lost device, which then draws
    // nothing.
    if (m_drawObserver) m_drawObserver(type, count);
    if (m_lost != Lost::kNo) return D3D_OK;

    GfxVertexTransform xf;
    // Vertices go through world, then view, then projection, combined into one matrix; the world
    // matrix is also passed on separately.
    xf.wvp = GfxMultiply(GfxMultiply(m_world, m_view), m_projection);
    xf.world = m_world;
    xf.planes = m_clipPlanes;
    // Keeps only the enable bits for planes this device supports.
    xf.planeMask = m_rs[D3DRS_CLIPPLANEENABLE] & ((1u << kGfxMaxClipPlanes) - 1);
    const DWORD planeMask = xf.planeMask;
    std::vector<GfxClipVertex>& verts = m_raster->vertices;
    // The vertex buffer only grows, so it can be larger than this draw needs.
    if (verts.size() < vertices) verts.resize(vertices);
    // Lists are transformed a block ahead of the triangles that use them, so the
    // vertices are still in cache when drawn; the other types need all at once.
    constexpr size_t kBlock = 384;
    size_t ready = 0;
    // Transforms from `ready` up to at least `upto`, and at least a block ahead, capped at the
    // vertex count. For 1000 triangles the first call covers vertices 0–383. At triangle 127 the
    // need reaches 387, so vertices 384–767 are transformed.
    auto ensure = [&](size_t upto) {
        if (upto <= ready) return;
        size_t last = std::min(vertices, std::max(upto, ready + kBlock));
        GfxFetchVertices(data, stride, layout, xf, ready, last, verts.data());
        ready = last;
    };
    // Lines, strips and fans index vertices freely, so they are all transformed at once.
    if (type != D3DPT_TRIANGLELIST) ensure(vertices);

    GfxDrawState st;
    // The draw state is taken as it stands now, so later state changes do not affect this recorded
    // draw.
    Snapshot(&st);
    GfxTarget tg;
    tg.color = &m_backBuffer->m_own;
    tg.depth = m_depth.empty() ? nullptr : m_depth.data();
    // Primitives are cut to the viewport, clamped to the target.
    tg.clip = ViewportRect();
    GfxViewTransform vt{static_cast<float>(m_viewport.X), static_cast<float>(m_viewport.Y),
                        static_cast<float>(m_viewport.Width), static_cast<float>(m_viewport.Height), m_viewport.MinZ,
                        m_viewport.MaxZ};
    // Recorded for the bands, however many threads draw them.
    GfxRecord& record = m_raster->pending;
    GfxPrimitiveSink& out = record;
    // Opens a draw in the record; the primitives below are added under this state and target.
    record.BeginDraw(st, tg);
    switch (type) {
    // Points are checked and counted like other types but produce no pixels.
    case D3DPT_POINTLIST:
        // No caller draws points; they are accepted and draw nothing.
        break;
    case D3DPT_LINELIST:
        // Each line uses its own pair of vertices.
        for (UINT i = 0; i < count; ++i) GfxClipLine(vt, planeMask, verts[2 * i], verts[2 * i + 1], out);
        break;
    case D3DPT_LINESTRIP:
        // Each line shares its end vertex with the next line.
        for (UINT i = 0; i < count; ++i) GfxClipLine(vt, planeMask, verts[i], verts[i + 1], out);
        break;
    case D3DPT_TRIANGLELIST:
        for (UINT i = 0; i < count; ++i) {
            // Transforms up to the next triangle too, so the pair can be tried as one quad.
            ensure(std::min(vertices, 3 * static_cast<size_t>(i) + 6));
            const GfxClipVertex* t0[3] = {&verts[3 * i], &verts[3 * i + 1], &verts[3 * i + 2]};
            if (i + 1 < count) {
                // Sprites come as two triangles per rectangle.
                const GfxClipVertex* t1[3] = {&verts[3 * i + 3], &verts[3 * i + 4], &verts[3 * i + 5]};
                // If the pair draws as one quad, the second triangle is skipped. Otherwise only
                // the first is drawn, and the second gets its own quad try with the triangle after
                // it.
                if (GfxTryDrawQuad(st, vt, planeMask, t0, t1, out)) {
                    ++i;
                    continue;
                }
            }
            GfxClipTriangle(vt, planeMask, *t0[0], *t0[1], *t0[2], out);
        }
        break;
    case D3DPT_TRIANGLESTRIP:
        // Odd triangles swap their first two vertices so every triangle keeps the strip's winding.
        for (UINT i = 0; i < count; ++i) {
            if (!(i & 1) && i + 1 < count) {
                const GfxClipVertex* t0[3] = {&verts[i], &verts[i + 1], &verts[i + 2]};
                const GfxClipVertex* t1[3] = {&verts[i + 2], &verts[i + 1], &verts[i + 3]};
                if (GfxTryDrawQuad(st, vt, planeMask, t0, t1, out)) {
                    ++i;
                    continue;
                }
            }
            if (i & 1) GfxClipTriangle(vt, planeMask, verts[i + 1], verts[i], verts[i + 2], out);
            else GfxClipTriangle(vt, planeMask, verts[i], verts[i + 1], verts[i + 2], out);
        }
        break;
    // Triangle fans: every triangle shares vertex 0.
    default:
        for (UINT i = 0; i < count; ++i)
            GfxClipTriangle(vt, planeMask, verts[0], verts[i + 1], verts[i + 2], out);
        break;
    }
    // A pixel program reads its context when it runs, and the caller may change it
    // after this call: such draws are finished before returning, unless a holder
    // keeps the context as it was for the recorded draw.
    if (st.program && !st.programHolder) WaitForRaster();
    else if (record.Size() >= kMaxRecorded) SubmitRaster();
    return D3D_OK;
}

RECT GfxDevice::ViewportRect() const {
    const GfxImage& img = m_backBuffer->m_own;
    // Clamps the viewport's far edges to the target.
    return RECT{static_cast<LONG>(m_viewport.X), static_cast<LONG>(m_viewport.Y),
                static_cast<LONG>(std::min<UINT>(m_viewport.X + m_viewport.Width, img.width)),
                static_cast<LONG>(std::min<UINT>(m_viewport.Y + m_viewport.Height, img.height))};
}

} // namespace qxplat
