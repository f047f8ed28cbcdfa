#pragma once
// One small headless graphics device for the whole run (it holds no state an
// input could leave behind but the resources that input released).

#include "platform/gfx/gfx_device.h"

namespace qxfuzz {

inline qxplat::GfxDevice* HeadlessDevice()
{
    using namespace qxplat;
    static GfxSystem* system = GfxSystem::Create(D3D_SDK_VERSION);
    static GfxDevice* device = [] {
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = 16;
        pp.BackBufferHeight = 16;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.Windowed = TRUE_;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        GfxDevice* d = nullptr;
        if (system)
            system->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &d);
        return d;
    }();
    return device;
}

} // namespace qxfuzz
