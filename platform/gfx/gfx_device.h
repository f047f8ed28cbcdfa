#pragma once
// The software graphics device: the adapter object (GfxSystem, in the place of
// the Direct3D object) and the device that owns the back buffer, the depth
// buffer and all pipeline state, and takes the draw calls.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gfx/gfx_pixel.h"
#include "platform/gfx/gfx_resources.h"
#include "platform/gfx/gfx_types.h"

namespace qxplat {

class GfxDevice;
struct GfxDrawState;

// What the device's raster work has cost since it was made.
struct GfxRasterStats {
    uint64_t presents = 0;
    double seconds = 0;       // wall time drawing the recorded work (and copying the frame out)
    uint64_t bandsDrawn = 0;  // at the presents
    uint64_t bands = 0;
    uint64_t tilesDrawn = 0;
    uint64_t tiles = 0;
    uint64_t tilesSent = 0;   // tiles whose pixels went to the window (it may take more than changed)
};
struct GfxDeviceRaster;

// A copy of the pipeline state an effect changes, kept from Begin to End.
struct GfxStateBlock {
    DWORD rs[kRenderStateCount] = {};
    DWORD tss[kStageCount][kStageStateCount] = {};
    DWORD samp[kStageCount][kSamplerStateCount] = {};
    GfxTexture* textures[kStageCount] = {};  // counted while held here
    D3DMATRIX world, view, projection;
    GfxPixelProgramFn program = nullptr;
    const void* programContext = nullptr;
    GfxObject* programHolder = nullptr;  // counted while held here
    bool valid = false;
};

class GfxSystem : public GfxObject {
public:
    // Null for any SDK version other than D3D_SDK_VERSION.
    static GfxSystem* Create(UINT sdkVersion);

    UINT GetAdapterCount() const { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) const;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) const;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) const;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) const;
    HRESULT GetDeviceCaps(UINT adapter, DWORD deviceType, D3DCAPS9* caps) const;
    HRESULT CheckDeviceFormat(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              DWORD resourceType, D3DFORMAT checkFormat) const;
    HRESULT CheckDepthStencilMatch(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) const;
    HRESULT CreateDevice(UINT adapter, DWORD deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, GfxDevice** device);

private:
    friend class GfxDevice;
struct GfxDrawState;
struct GfxDeviceRaster;
    GfxSystem() = default;
    // While a full-screen device runs, the adapter's display mode is its mode.
    D3DDISPLAYMODE m_fullScreenMode;
    const GfxDevice* m_fullScreenOwner = nullptr;
};

class GfxDevice : public GfxObject {
public:
    // Frame life.
    HRESULT TestCooperativeLevel();
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Present(const RECT* src, const RECT* dst, HWND overrideWindow, const void* dirtyRegion);
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, uint32_t color, float z, DWORD stencil);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT GetBackBuffer(UINT swapChain, UINT index, DWORD type, GfxSurface** surface);
    HRESULT GetDeviceCaps(D3DCAPS9* caps) const;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) const;
    HRESULT GetDirect3D(GfxSystem** system);
    HRESULT EvictManagedResources();
    UINT GetAvailableTextureMem() const { return 512u << 20; }

    // State.
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
    HRESULT SetTransform(DWORD slot, const D3DMATRIX* matrix);
    HRESULT GetTransform(DWORD slot, D3DMATRIX* matrix) const;
    HRESULT SetRenderState(DWORD state, DWORD value);
    HRESULT GetRenderState(DWORD state, DWORD* value) const;
    HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, DWORD type, DWORD* value) const;
    HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, DWORD type, DWORD* value) const;
    HRESULT SetTexture(DWORD stage, GfxTexture* texture);
    HRESULT GetTexture(DWORD stage, GfxTexture** texture) const;  // adds a reference
    HRESULT SetClipPlane(DWORD index, const float* plane);
    HRESULT GetClipPlane(DWORD index, float* plane) const;
    // Shaders are built-in programs here; the engine only ever switches them off.
    HRESULT SetVertexShader(const void* shader);
    HRESULT SetPixelShader(const void* shader);
    // A built-in pixel program in place of the stage combiner (null: the combiner).
    // The holder (optional, counted) keeps the context alive for as long as a
    // draw made with it may still be rasterized: give one whenever the context
    // changes or dies before the frame is done.
    void SetPixelProgram(GfxPixelProgramFn program, const void* context, GfxObject* holder = nullptr);
    GfxPixelProgramFn GetPixelProgram(const void** context) const;
    // Copies the state into a block (taking texture references) / puts it back and empties the block.
    void CaptureState(GfxStateBlock* block) const;
    void RestoreState(GfxStateBlock* block);

    // Geometry.
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, GfxVertexDeclaration** decl);
    HRESULT SetVertexDeclaration(GfxVertexDeclaration* decl);
    HRESULT GetVertexDeclaration(GfxVertexDeclaration** decl) const;
    HRESULT SetFVF(DWORD fvf);
    HRESULT GetFVF(DWORD* fvf) const;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, GfxVertexBuffer** vb,
                               void* shared);
    HRESULT SetStreamSource(UINT stream, GfxVertexBuffer* vb, UINT offset, UINT stride);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride);

    // Textures.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          GfxTexture** texture, void* shared);
    // As CreateTexture, but every level's bytes are undefined: for a creator
    // that writes every texel of every level before the texture is seen.
    HRESULT CreateTextureUnfilled(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  GfxTexture** texture);
    HRESULT UpdateTexture(GfxTexture* source, GfxTexture* destination);
    HRESULT UpdateSurface(GfxSurface* source, const RECT* srcRect, GfxSurface* destination, const POINT* dstPoint);

    // Device cursor (kept as state; the window layer shows the system cursor).
    HRESULT SetCursorProperties(UINT hotX, UINT hotY, GfxSurface* bitmap);
    void SetCursorPosition(int x, int y, DWORD flags);
    BOOL ShowCursor(BOOL show);

    // Switches and views for tests and the benchmark.
    // Makes the device lost: TestCooperativeLevel and Present answer D3DERR_DEVICELOST
    // for `lostChecks` calls of TestCooperativeLevel, then D3DERR_DEVICENOTRESET until a Reset succeeds.
    void SimulateDeviceLost(int lostChecks);
    void SetFastPaths(bool on) { m_fastPaths = on; }
    // Called with the type and primitive count of every draw the device accepts
    // (also while lost), so tests can see how callers batch; empty: no call.
    void SetDrawObserver(std::function<void(D3DPRIMITIVETYPE, UINT)> observer) { m_drawObserver = std::move(observer); }
    // Threads that rasterize, each a band of the target at a time; 1 draws on the
    // caller's thread once the work is needed. The output is the same for any number.
    void SetRasterThreads(int threads);
    int RasterThreads() const;
    // On (the default): a present draws only the tiles of the target whose work,
    // or what it reads, differs from the last frame's, and shows only what
    // changed. Off: every present draws the whole frame. The pixels are the same.
    void SetChangeDetection(bool on);
    // Columns of the tiles changes are found in (0: the device's own choice).
    void SetChangeTileColumns(int columns);
    // Bands the last present drew (some tiles of them or all), of how many (`bands`).
    int ChangedBandsOfLastPresent(int* bands) const;
    // Tiles the last present drew, of how many in all (`tiles`).
    int ChangedTilesOfLastPresent(int* tiles) const;
    // The rectangles of the target the last present drew and sent to the window.
    const std::vector<RECT>& ChangedRectsOfLastPresent() const;
    const GfxRasterStats& RasterStats() const;
    // The last presented frame (ARGB, width x height words).
    const std::vector<uint32_t>& PresentedFrame(int* width, int* height) const;
    UINT PresentCount() const { return m_presentCount; }
    int DefaultPoolResources() const { return m_tracker->defaultPoolResources; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_params; }

protected:
    ~GfxDevice() override;

private:
    friend class GfxSystem;
    GfxDevice(GfxSystem* system, HWND focus, DWORD behavior);
    HRESULT ApplyPresentParameters(const D3DPRESENT_PARAMETERS& params);
    HRESULT MakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        bool cleared, GfxTexture** texture);
    void ResetState();
    void Snapshot(GfxDrawState* state) const;
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT count, const uint8_t* data, size_t bytes, UINT stride);
    // Starts the recorded work on the raster threads (after the work before it); with
    // one thread, draws it before returning.
    void SubmitRaster();
    // Returns when every recorded draw and clear is in the back buffer.
    void WaitForRaster();
    // The next present draws every band.
    void ForgetLastFrame();
    RECT ViewportRect() const;  // the viewport within the back buffer

    GfxSystem* m_system;
    HWND m_focus;
    DWORD m_behavior;
    GfxTrackerPtr m_tracker;
    D3DPRESENT_PARAMETERS m_params;
    GfxSurface* m_backBuffer = nullptr;
    std::vector<float> m_depth;
    std::vector<uint32_t> m_frame;
    int m_frameW = 0, m_frameH = 0;
    UINT m_presentCount = 0;
    bool m_inScene = false;

    enum class Lost { kNo, kLost, kNotReset };
    Lost m_lost = Lost::kNo;
    int m_lostChecks = 0;

    D3DVIEWPORT9 m_viewport;
    D3DMATRIX m_world, m_view, m_projection;
    DWORD m_rs[kRenderStateCount] = {};
    DWORD m_tss[kStageCount][kStageStateCount] = {};
    DWORD m_samp[kStageCount][kSamplerStateCount] = {};
    GfxTexture* m_textures[kStageCount] = {};
    float m_clipPlanes[6][4] = {};
    GfxPixelProgramFn m_program = nullptr;
    const void* m_programContext = nullptr;
    GfxObject* m_programHolder = nullptr;  // counted
    GfxVertexDeclaration* m_decl = nullptr;
    DWORD m_fvf = 0;
    GfxVertexBuffer* m_stream = nullptr;
    UINT m_streamOffset = 0, m_streamStride = 0;
    bool m_fastPaths = true;
    std::function<void(D3DPRIMITIVETYPE, UINT)> m_drawObserver;
    bool m_cursorShown = false;
    std::unique_ptr<GfxDeviceRaster> m_raster;  // vertex scratch, recorded work and the raster threads
};

} // namespace qxplat
