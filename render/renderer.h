#pragma once
// The program's one renderer: owns the graphics device, presents windowed or
// full screen, maps the 1024 x 768 virtual screen onto the back buffer (with
// an optional wide-screen correction), survives device loss by releasing and
// re-creating resources in two classes, keeps the transforms, the shared
// dynamic vertex buffer and the immediate drawing operations, and logs every
// step. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/math.h"
#include "core/ptr_array.h"
#include "core/ref_counter.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_effect.h"
#include "platform/win_geometry.h"
#include "render/matrix_stack.h"
#include "render/render_callback.h"
#include "render/vertex_buffer.h"

namespace QX20 {

class CFxManager;
class CGString;
class CQXRCursorEntry;
class CStrLocTable;
class CGImg32;
class CGImg8;
class CGImgFontR;
class CQXRMaterial;
class CQXRTexture;
class CTextureManager;
struct CGImgRect;

using CVertexCT1 = qxplat::CVertexCT1;

// The size of a picture as stored in its file.
struct CQXRImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Pixel rows to load into every level of a texture.
struct CQXRPixelSource {
    CQXRTexture* texture = nullptr;
    const void* pixels = nullptr;
    qxplat::D3DFORMAT format = qxplat::D3DFMT_A8R8G8B8;
    uint32_t pitch = 0;
};

// Start-up settings: the renderer fills its defaults, then the host changes
// what it wants (IQXRenderCallback::GetRenderSettings).
struct CQXRInitParams {
    uint32_t m_dwWindowedStyle = 0;
    uint32_t m_dwFullScreenStyle = 0;
    int32_t m_nClientWidth = 0;
    int32_t m_nClientHeight = 0;
    int32_t m_nFullScreenWidth = 0;   // 0: the desktop's
    int32_t m_nFullScreenHeight = 0;
    qxplat::D3DFORMAT m_fmtFullScreen = 0;
    qxplat::D3DFORMAT m_fmtDepthStencil = 0;
    qxplat::D3DFORMAT m_fmtDefaultTexture = 0;
    uint32_t m_dwDefaultTextureFilter = 0;
    int32_t m_nBackBufferCount = 0;
    bool m_blWindowed = false;
    bool m_blWideScreenCorrection = false;
    bool m_blCustomMouseCursor = false;
    uint32_t m_nAdapter = 0;
    // Below this version the device does vertex processing in software.
    uint32_t m_dwMinHWVertexShaderVersion = 0;
};

struct CQXRSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

struct CQXRViewport {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float fMinZ = 0.0f;
    float fMaxZ = 0.0f;
};

// The five vertex layouts; 0 is CVertexCT1.
constexpr int kQXRVertexDeclCount = 5;
constexpr int kQXRNoVertexFmt = 0x7FFFFFFF;

class CQXRenderer : public CRefCounter {
public:
    CQXRenderer();
    ~CQXRenderer() override;

    // --- Device, modes, device loss ---
    HRESULT Initialize(IQXRenderCallback* host, void* instance, HWND window);
    HRESULT InitializeWindowedMode();
    HRESULT InitializeFullScreenMode();
    HRESULT InitializeFinalTasks();
    HRESULT SwitchToWindowed();
    HRESULT SwitchToFullscreen();
    void SetWideScreenCorrection(bool on);
    void OnCreateResources(EDXResourceType type);
    void OnReleaseResources(EDXResourceType type);
    void CleanBeforeModeSwitching();
    HRESULT ResetDevice();
    HRESULT Restore();
    void CleanUp();
    // The first depth format both device checks accept: the requested one, else
    // one of a fixed list; 0 when none.
    qxplat::D3DFORMAT FindDepthStencilFormat(qxplat::D3DFORMAT requested, qxplat::D3DFORMAT displayFormat) const;

    // --- The frame ---
    // Clears the target to transparent black and the depth buffer to z.
    HRESULT Clear(float z);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Present(bool showFps);
    void Update(float dt);
    // While held (counted: each hold is let go once), the video clips' clock
    // stands still: a clip shows the frame it stood at and goes on from there.
    void HoldVideoClock(bool hold);
    bool IsVideoClockHeld() const { return m_nVideoClockHolds > 0; }
    // The frames-per-second counter restarts at "000" in the bottom-right corner;
    // nothing happens without an FPS font.
    void ResetFpsCounter();
    // Keeps a reference to the font and restarts the counter; null drops the old
    // font and answers false.
    bool SetFpsFont(CGImgFontR* font);
    CGImgFontR* GetFpsFont() const { return m_pFpsFont; }
    int GetFpsValue() const { return m_nFpsValue; }
    const char16_t* GetFpsText() const { return m_szFpsText; }
    float GetFpsX() const { return m_fFpsX; }
    float GetFpsY() const { return m_fFpsY; }
    int GetFrameCounter() const { return m_nFrameCounter; }

    // --- Viewport and mouse ---
    // True only when the device took the viewport.
    bool SetViewport(const CQXRViewport& viewport);
    CQXRViewport ReadViewport();
    // The cursor position in virtual-screen units.
    bool GetMousePos(float* x, float* y) const;
    // A client pixel in virtual-screen units, by the current viewport.
    void ClientToVirtual(float clientX, float clientY, float* x, float* y) const;
    void OnMouseMove(int x, int y);
    void OnMouseLeave() { m_blMouseAway = true; }

    // --- Mouse cursors and screenshots ---
    // Makes the data folder current and builds the cursor table from
    // "MCT.loc" (a missing file gives an empty table); false only when the
    // key/value table cannot be made.
    bool LoadCursorTable();
    // Empties the cursor table and builds it from the pairs (name = file);
    // null leaves it empty. The current cursor is cleared.
    void BuildCursorTable(const CStrLocTable* table);
    // Null hides every cursor; a known name becomes current and is applied;
    // an unknown one changes nothing.
    void SetMouseCursor(const char16_t* name);
    // The same; an empty string hides.
    void SetMouseCursorByString(const CGString& name);
    // While switched off, SetMouseCursor changes nothing (the level's UI logic
    // is off and keeps the cursor it set last). On by default.
    void SetCursorChangeEnabled(bool on) { m_blCursorChangeEnabled = on; }
    bool IsCursorChangeEnabled() const { return m_blCursorChangeEnabled; }
    // Shows the current entry's form: the device picture, else the animation
    // (custom cursors on), else the window cursor.
    void UpdateCursor();
    void SetCustomCursorMode(bool on);
    bool GetCustomCursorMode() const { return m_InitParams.m_blCustomMouseCursor; }
    // The size of what the current cursor shows; (0, 0) without one.
    void GetCursorSize(float* width, float* height) const;
    // The cursor in client pixels.
    void GetCursorClientPos(float* x, float* y) const;
    // Null when no cursor is current.
    const CQXRCursorEntry* GetCurrentCursor() const { return m_pCurrentCursor; }
    // The entry of a name, or null.
    const CQXRCursorEntry* FindCursor(const char16_t* name) const;
    int GetCursorCount() const { return static_cast<int>(m_arrCursorTable.GetCount()); }
    // Copies the back buffer into a texture and, with a path, saves it as a
    // ".bmp" file; false without a device or back buffer, when the copy fails
    // or when the file could not be written.
    bool SaveScreenshot(const char16_t* path);
    // The back buffer's colour (0xRRGGBB) at a client point, through a copy
    // of that one pixel; false without a device or outside the buffer.
    bool ReadBackBufferPixel(int clientX, int clientY, uint32_t* rgb);

    // --- Transforms ---
    void SetWorldTransform(const CGMatrix& m);
    void SetViewProjTransform(const CGMatrix& m);
    // world := m x world.
    void MultWorldTransform(const CGMatrix& m);
    void PushTransform();
    // The combined matrix after the pop; null when the stack was empty.
    const CGMatrix* PopTransform();
    // A second stack for the view-projection matrix, its nodes from the world
    // stack's pool: a draw that changes the projection (a movie's camera, a
    // layer in its target rectangle's space) restores it afterwards.
    void PushProjectionMatrix();
    // Nothing on an empty stack.
    void PopProjectionMatrix();
    // Fixed-function drawing sees the whole transform in the projection slot.
    void ApplyTransforms();

    // --- Vertex buffers and formats ---
    CQXRDynamicVB* CreateDynamicVB();
    CQXRStaticVB* CreateStaticVB(uint32_t bytes, qxplat::D3DPOOL pool);
    // With a new reference, or null.
    CQXRDynamicVB* GetSharedVB();
    HRESULT SetStreamSource(CQXRBaseVB* vb);
    // A triangle list from the stream source set last; E_FAIL without a device.
    HRESULT DrawTriangles(UINT firstVertex, UINT triangles);
    void CreateVertexDecls();
    void ReleaseVertexDecls();
    // Selects layout 0; false when it is current already or cannot be set.
    bool SetVertexFmt();

    // --- State bundles ---
    void SetTextureStates(qxplat::GfxTexture* texture);
    void SetConstantColorStates(uint32_t argb);
    void SetSolidFill();
    // Depth testing on or off for what is drawn next.
    void SetDepthTest(bool on);
    // Null: no plane enabled.
    bool SetClipPlane(const CGRect* rect);

    // --- Immediate drawing (positions as given; ApplyTransforms first) ---
    HRESULT DrawLine(const CGVector3& a, const CGVector3& b, uint32_t argb);
    HRESULT DrawRect(const CGRect& rc, uint32_t argb);
    HRESULT DrawDoubleRect(const CGRect& rc, uint32_t inner, uint32_t outer);
    HRESULT DrawTripleRect(const CGRect& rc, uint32_t inner, uint32_t middle, uint32_t outer);
    HRESULT DrawTexturedRect(qxplat::GfxTexture* texture, const CGRect& rc, uint32_t argb, const CGRect& uv);
    HRESULT DrawTexturedLine(qxplat::GfxTexture* texture, const CGVector3& a, const CGVector3& b, uint32_t argb,
                             float width, float uDivisor);
    HRESULT FillScreen(uint32_t argb);
    // The rectangle drawn with the material, pass by pass (corners truncated,
    // then moved half a pixel forward); the last draw's result, E_FAIL without
    // a material or a pass.
    HRESULT DrawMaterialRect(CQXRMaterial* material, const CGRect& rc, uint32_t argb, const CGRect& uv);

    // --- Textures (the caller makes the right folder current first) ---
    // An empty one-level texture; format 0 is the default format. Image size 0.
    CQXRTexture* CreateTexture(uint32_t width, uint32_t height, uint32_t usage, qxplat::D3DFORMAT format,
                               qxplat::D3DPOOL pool);
    // Through the cache when asked and there is one; null (logged) on failure.
    CQXRTexture* CreateTextureFromFile(qxplat::D3DFORMAT format, qxplat::D3DPOOL pool, bool useCache,
                                       const char16_t* file, const char16_t* alphaFile, uint32_t filter,
                                       uint32_t mipFilter);
    CQXRTexture* CreateTextureFromImage(const CGImg32* image);
    // The picture's luminance as a coverage mask of its size; null on failure.
    CGImg8* CreateMaskFromFile(const char16_t* file);
    // Bare device textures, for the above and the cache.
    qxplat::GfxTexture* LoadTextureFile(const char16_t* file, uint32_t colorKey, UINT mipLevels,
                                        qxplat::D3DFORMAT format, uint32_t filter, uint32_t mipFilter,
                                        qxplat::D3DPOOL pool, CQXRImageSize* size, bool* local);
    qxplat::GfxTexture* LoadTextureFileWithAlpha(const char16_t* file, const char16_t* alphaFile, uint32_t colorKey,
                                                 UINT mipLevels, qxplat::D3DFORMAT format, uint32_t filter,
                                                 uint32_t mipFilter, qxplat::D3DPOOL pool, CQXRImageSize* size,
                                                 bool* local);
    qxplat::GfxTexture* LoadTextureImage(qxplat::D3DFORMAT format, const CGImg32* image);
    // Rectangles as {x, y, width, height}, null for the whole; clipped to the mask and to level 0.
    bool CopyMaskToTexture(const CGImg8* mask, const CGImgRect* source, CQXRTexture* texture,
                           const CGImgRect* destination);
    bool CopyPixelsToTexture(const CQXRPixelSource& source, const qxplat::RECT& sourceRect,
                             const qxplat::RECT* destinationRect);
    // Colour from one half of a frame, alpha from the low byte of the other half
    // (below or to the right); false when either half lies outside level 0.
    bool CopyPixelsWithAlphaToTexture(CQXRTexture* texture, int y, const void* pixels, uint32_t pitch,
                                      int bytesPerPixel, int x, int width, int height, bool alphaBelow);
    bool UpdateTexture(CQXRTexture* destination, CQXRTexture* source);
    bool FillTexture(CQXRTexture* texture, uint32_t argb);
    void SetDataFolder();
    void FreeUnusedResources();
    // After a language switch: the number of cached textures loaded again.
    int ReloadLocalTextures();

    // --- Compiled effects ---
    void SetEffectFolder();
    // With a new reference, or null.
    qxplat::GfxEffect* LoadEffect(const char16_t* file);

    // --- Accessors ---
    qxplat::GfxDevice* GetDevice() const { return m_pD3DDevice; }
    qxplat::GfxSystem* GetD3D() const { return m_pD3D9; }
    IQXRenderCallback* GetHost() const { return m_pHost; }
    HWND GetWindow() const { return m_hWnd; }
    const qxplat::D3DCAPS9& GetCaps() const { return m_d3dCaps; }
    const CQXRInitParams& GetSettings() const { return m_InitParams; }
    bool IsWindowed() const { return m_InitParams.m_blWindowed; }
    const CQXRSize& GetDesktopSize() const { return m_sDesktopSize; }
    const CQXRSize& GetWindowSize() const { return m_sWindowSize; }
    const CQXRSize& GetClientSize() const { return m_sClientSize; }
    const CQXRViewport& GetViewport() const { return m_qxrViewport; }
    float GetTotalTime() const { return m_fTotalTime; }
    float GetLastStep() const { return m_fLastStep; }
    qxplat::D3DFORMAT GetDefaultTextureFormat() const { return m_fmtDefaultTexture; }
    uint32_t GetDefaultTextureFilter() const { return m_dwDefaultTextureFilter; }
    CTextureManager* GetTextureManager() const { return m_pTextureManager.get(); }
    CFxManager* GetFxManager() const { return m_pFxManager.get(); }
    bool IsReferenceDevice() const { return m_d3dCaps.DeviceType == qxplat::D3DDEVTYPE_REF; }
    const CGMatrix& GetWorldMatrix() const { return m_matWorld; }
    const CGMatrix& GetViewProjMatrix() const { return m_matViewProj; }
    const CGMatrix& GetCombinedMatrix() const { return m_matCombined; }
    CQXRMatrixStack& GetWorldStack() { return m_WorldStack; }
    int GetProjectionDepth() const { return m_ProjectionStack.GetDepth(); }
    int GetVertexFmt() const { return m_nCurrentVertexFmt; }
    int GetRestoreCallDepth() const { return m_nRestoreCallDepth; }
    // A reset failed and the next try is not due yet: frames are dropped quietly until then.
    bool IsWaitingForReset() const;
    // Between the release of the old mode's resources and the new mode's
    // final tasks: a frame asked for then (the window's paint while it is
    // moved and resized) is not drawn, as nothing it needs exists.
    bool IsSwitchingMode() const { return m_blSwitchingMode; }
    bool IsMouseAway() const { return m_blMouseAway; }
    float GetMouseX() const { return m_fMouseX; }
    float GetMouseY() const { return m_fMouseY; }
    float GetMouseRelX() const { return m_fMouseRelX; }
    float GetMouseRelY() const { return m_fMouseRelY; }

private:
    struct VertexDecl {
        int nFormat = 0;
        qxplat::GfxVertexDeclaration* pDecl = nullptr;
    };

    void LogDeviceCaps();
    void FillDefaultSettings();
    // Both modes: software vertex processing below the settings' shader version,
    // one retry in software after a hardware failure.
    HRESULT CreateDevice(const std::u16string& logPrefix);
    HRESULT SwitchMode(bool windowed, const char16_t* step);
    HRESULT SetUpPresentation(const char16_t* step, const qxplat::D3DDISPLAYMODE& mode, bool windowed);
    // A failed reset waits twice as long as the one before (within bounds)
    // before the next try; a successful one ends the wait.
    void NoteResetResult(bool succeeded);
    void ClearAndPresentBlackFrames();
    void DropSharedVB();
    void RecomputeCombined();
    // Both matrix stacks; the projection stack's nodes live in the world stack's blocks.
    void EmptyMatrixStacks();
    void ZeroMouseState();
    // Locks exactly the vertices' bytes of the shared buffer, writes them, sets
    // the caller's states and draws with the CVertexCT1 layout.
    template <class States>
    HRESULT DrawImmediate(qxplat::D3DPRIMITIVETYPE type, UINT primitives, const CVertexCT1* v, UINT count,
                          States&& states);
    void ShadersOff();
    void SetModulateStages();
    void SetAlphaBlending();

    // Steps whose content arrives with the cursors, the fonts and the caches.
    void ReleaseCursorAnimations(EDXResourceType type);
    void CreateCursorAnimations(EDXResourceType type);
    void ReleaseFpsFontResources(EDXResourceType type);
    void CreateFpsFontResources(EDXResourceType type);
    void FreeUnusedCacheEntries();
    void ReleaseCacheResources(EDXResourceType type);
    void CreateEffectCacheResources(EDXResourceType type);
    void DrawFpsText();
    void DrawAnimatedCursor();
    void AdvanceCursorAnimation(float dt);
    void MoveDeviceCursor(int x, int y);
    void EmptyCursorTable();
    void CleanUpCaches();
    // Format 0 is the default format; a reference device keeps every texture in system memory.
    qxplat::D3DFORMAT FormatOrDefault(qxplat::D3DFORMAT format) const { return format ? format : m_fmtDefaultTexture; }
    qxplat::D3DPOOL PoolForDevice(qxplat::D3DPOOL pool) const {
        return IsReferenceDevice() ? qxplat::D3DPOOL_SYSTEMMEM : pool;
    }
    // Reads a picture file and makes a texture of it (the loaders' shared steps).
    HRESULT CreateTextureFromDataFile(const char16_t* file, UINT mipLevels, qxplat::D3DFORMAT format,
                                      qxplat::D3DPOOL pool, uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                      qxplat::GfxTexture** texture, qxplat::D3DXIMAGE_INFO* info, bool* local);

    IQXRenderCallback* m_pHost = nullptr;
    void* m_hInstance = nullptr;
    HWND m_hWnd = nullptr;
    CGSortedPtrArray m_arrCursorTable;  // owned CQXRCursorTableItem, by name
    CQXRCursorEntry* m_pCurrentCursor = nullptr;  // into the table
    bool m_blCursorChangeEnabled = true;
    bool m_blMouseAway = false;
    float m_fMouseX = 0.0f;
    float m_fMouseY = 0.0f;
    float m_fMouseRelX = 0.0f;
    float m_fMouseRelY = 0.0f;
    float m_fViewportWidth = 0.0f;
    float m_fViewportHeight = 0.0f;
    float m_fTotalTime = 0.0f;
    float m_fLastStep = 0.0f;
    int m_nVideoClockHolds = 0;
    qxplat::GfxSystem* m_pD3D9 = nullptr;
    qxplat::GfxDevice* m_pD3DDevice = nullptr;
    qxplat::D3DPRESENT_PARAMETERS m_d3dpp;
    CQXRSize m_sDesktopSize;
    CQXRSize m_sWindowSize;
    CQXRSize m_sClientSize;
    CQXRInitParams m_InitParams;
    int32_t m_nRestoreCallDepth = 0;
    // After a failed reset: when the next may be tried (timeGetTime) and the
    // wait after that one fails too; 0 while no reset is waiting.
    uint32_t m_dwNextResetTry = 0;
    bool m_blSwitchingMode = false;
    uint32_t m_dwResetRetryDelay = 0;
    qxplat::D3DFORMAT m_fmtDefaultTexture = 21;
    uint32_t m_dwDefaultTextureFilter = 1;
    CQXRDynamicVB* m_pSharedVB = nullptr;
    std::unique_ptr<CFxManager> m_pFxManager;
    std::unique_ptr<CTextureManager> m_pTextureManager;
    qxplat::D3DCAPS9 m_d3dCaps;
    CQXRViewport m_qxrViewport;
    CGImgFontR* m_pFpsFont = nullptr;
    char16_t m_szFpsText[16] = {};
    float m_fFpsX = 0.0f;
    float m_fFpsY = 0.0f;
    int32_t m_nFpsValue = 0;
    // Frames since the last frames-per-second value.
    int32_t m_nFrameCounter = 0;
    uint32_t m_dwFpsTimerStart = 0;
    CGValueArray8<VertexDecl> m_arrVertexDecls;
    int m_nCurrentVertexFmt = kQXRNoVertexFmt;
    CQXRMatrixStack m_WorldStack;
    // Holds nodes of m_WorldStack's blocks only (never its own), so it is
    // declared after it and emptied first.
    CQXRMatrixStack m_ProjectionStack;
    CGMatrix m_matWorld;
    CGMatrix m_matViewProj;
    CGMatrix m_matCombined;
};

// A point of the 1024 x 768 virtual screen in the device viewport's pixels.
CGVector2 LogicalToViewportPoint(const CGVector2& point, const CQXRenderer* renderer);

// Creates and initialises the renderer; null (nothing left behind) when that fails.
CQXRenderer* QXRender_CreateQXRenderer(IQXRenderCallback* host, void* instance, HWND window);

} // namespace QX20
