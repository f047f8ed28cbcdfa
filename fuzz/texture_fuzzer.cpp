// Pictures through the texture loader: a colour file and a grey alpha file
// (the first two bytes give the colour file's length) read through the file
// layer and decoded onto a headless device, plain and with the default sizes
// rounded up, mipmapped, as the renderer asks; then through the renderer as
// one texture with its alpha, drawn once.

#include "core/file.h"
#include "core/mem_buffer.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "platform/gfx/gfx_d3dx.h"
#include "fuzz/headless_device.h"
#include "fuzz/headless_renderer.h"
#include "render/texture.h"

using namespace QX20;
using namespace qxplat;

namespace {

// The picture of a data file as a texture; false when it does not decode.
bool Decode(GfxDevice* device, const char16_t* name, UINT mipLevels, DWORD filter)
{
    CGFile file;
    CGMemBuffer bytes;
    if (!file.OpenNoSearch(name, GENERIC_READ) || !file.ReadAll(bytes))
        return false;
    GfxTexture* texture = nullptr;
    D3DXIMAGE_INFO info;
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, bytes.GetData(), bytes.GetSize(), D3DX_DEFAULT,
                                                           D3DX_DEFAULT, mipLevels, 0, D3DFMT_A8R8G8B8,
                                                           D3DPOOL_MANAGED, filter, D3DX_DEFAULT, 0, &info, nullptr,
                                                           &texture);
    if (texture)
        texture->Release();
    return SUCCEEDED(hr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const uint8_t pick = in.TakeByte();
    const size_t colorLength = static_cast<size_t>(in.TakeByte()) | static_cast<size_t>(in.TakeByte()) << 8;
    const qxfuzz::Input color = in.TakeFront(colorLength);
    if (!qxfuzz::PutFile(u"pic.png", color.data, color.size) || !qxfuzz::PutFile(u"pic_a.png", in.data, in.size))
        return 0;
    GfxDevice* device = qxfuzz::HeadlessDevice();
    if (!device)
        return 0;
    const UINT mips = (pick & 1) ? 0 : 1;
    const DWORD filter = (pick & 2) ? D3DX_FILTER_NONE : D3DX_DEFAULT;
    if (!Decode(device, u"pic.png", mips, filter))
        return 0;
    Decode(device, u"pic_a.png", mips, filter);
    // As the program uses a picture: a texture of the colour file with the
    // grey file as its alpha, through the renderer, drawn once.
    if (QX20::CQXRenderer* renderer = qxfuzz::HeadlessRenderer()) {
        auto texture = CRefPtr<QX20::CQXRTexture>::Adopt(renderer->CreateTextureFromFile(
            D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, u"pic.png", (pick & 4) ? u"pic_a.png" : nullptr, filter, filter));
        if (texture)
            qxfuzz::DrawOnce([&](QX20::CQXRenderer* r) {
                r->DrawTexturedRect(texture->GetD3DTexture(), QX20::CGRect{10, 10, 300, 200}, 0xFFFFFFFFu,
                                    QX20::CGRect{0, 0, 1, 1});
            });
    }
    qxfuzz::FreeUnused();
    return 0;
}
