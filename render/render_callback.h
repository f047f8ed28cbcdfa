#pragma once
// What the renderer asks of the program that hosts it: the folders to make
// current before it loads files, the release and re-creation of the host's own
// device resources, the render states and projection after every device
// set-up, the start-up settings and the ids of built-in cursors. The
// application object implements it; the renderer keeps a plain pointer.

#include <cstdint>

namespace QX20 {

class CQXRenderer;
struct CQXRInitParams;

// The two classes of device-dependent resources: managed and system-memory
// textures survive a device reset, default-pool resources do not.
enum EDXResourceType : int32_t {
    nEDXRT_Managed = 16,
    nEDXRT_Pure = 17,
};

class IQXRenderCallback {
public:
    // Makes the compiled-effect folder current (full screen: its full_hd folder).
    virtual void SetEffectFolder(bool windowed) = 0;
    // Makes the data folder current before pictures and cursors are loaded.
    virtual void SetDataFolder() = 0;
    // Every host resource of the type must be released when this returns.
    virtual void OnFreeResources(CQXRenderer* renderer, EDXResourceType type) = 0;
    // May come twice in a row for nEDXRT_Pure (a mode switch): must be safe then.
    virtual void OnRecreateResources(CQXRenderer* renderer, EDXResourceType type) = 0;
    // Render states and the projection of the virtual screen, after every device set-up.
    virtual void OnDeviceReady(CQXRenderer* renderer) = 0;
    virtual void GetRenderSettings(CQXRenderer* renderer, CQXRInitParams* params) = 0;
    // 0 when the host has no cursor for the name.
    virtual int GetCursorResourceID(const char16_t* name, const char16_t* fileText) = 0;

protected:
    ~IQXRenderCallback() = default;
};

} // namespace QX20
