/*
 * Draws face lists by copying them into the renderer's shared dynamic vertex buffer chunk by
 * chunk. DrawFacesChunked binds and locks the buffer, asks an IQXRFaceSource to fill it, unlocks
 * it and passes each chunk to a draw callback. The material overload routes that callback to
 * DrawTrianglesWithMaterial, which wraps the draw in the material's Begin, per-pass and End calls.
 */
#include "render/face_stream.h"

#include <algorithm>
#include <cstring>

#include "render/material.h"
#include "render/renderer.h"

namespace QX20 {

uint32_t CQXRFaceArraySource::FillFaces(CGExpFace* out, uint32_t maxFaces)
{
    // For example, 500 faces left and room for 200 copies 200 and leaves 300 for the next call.
    const uint32_t n = std::min(maxFaces, m_nLeft);
    if (n > 0)
        std::memcpy(out, m_pFaces, static_cast<size_t>(n) * sizeof(CGExpFace));
    m_pFaces += n;
    m_nLeft -= n;
    return n;
}

void DrawTrianglesWithMaterial(CQXRenderer* renderer, CQXRMaterial* material, uint32_t triangles)
{
    qxplat::GfxDevice* device = renderer ? renderer->GetDevice() : nullptr;
    if (!device)
        return;
    auto draw = [&] {
        if (triangles > 0)
            device->DrawPrimitive(qxplat::D3DPT_TRIANGLELIST, 0, triangles);
    };
    if (!material) {
        draw();
        return;
    }
    // End is still called when Begin reports zero passes.
    const UINT passes = material->Begin();
    for (UINT i = 0; i < passes; ++i) {
        material->BeginPass(i);
        draw();
        material->EndPass();
    }
    material->End();
}

bool DrawFacesChunked(CQXRenderer* renderer, IQXRFaceSource& source, QXRChunkDrawFn draw, void* context)
{
    if (!renderer || !draw)
        return false;
    auto vb = CRefPtr<CQXRDynamicVB>::Adopt(renderer->GetSharedVB());
    if (!vb)
        return false;
    renderer->SetStreamSource(vb.Get());
    constexpr uint32_t kFaceBytes = sizeof(CGExpFace);
    // A negative capacity counts as 0. A buffer smaller than one face then asks for 0 faces, gets
    // no room, makes no progress and ends at the check below.
    const auto capacity = static_cast<uint32_t>(std::max(vb->GetCapacity(), 0));
    uint32_t left = source.GetFacesLeft();
    while (left > 0) {
        // Asked in whole faces, never more than the buffer (which also keeps
        // the byte count within an int).
        const uint32_t askFaces = std::min(left, capacity / kFaceBytes);
        auto* out = static_cast<CGExpFace*>(vb->Lock(static_cast<int32_t>(askFaces * kFaceBytes)));
        if (!out)
            break;
        const auto room = static_cast<uint32_t>(std::max(vb->GetLockedBytes(), 0)) / kFaceBytes;
        // For example, 250 faces and room for 100 per lock give chunks of 100, 100 and 50.
        const uint32_t written = room > 0 ? source.FillFaces(out, room) : 0;
        vb->Unlock();
        const uint32_t now = source.GetFacesLeft();
        if (now >= left)
            break;  // a source that cannot move on would loop for ever
        draw(context, written);
        left = now;
    }
    return true;
}

bool DrawFacesChunked(CQXRenderer* renderer, CQXRMaterial* material, IQXRFaceSource& source)
{
    // The callback is a plain function pointer, so the renderer and material travel through this
    // stack struct, which lives for the whole call.
    struct Context {
        CQXRenderer* renderer;
        CQXRMaterial* material;
    } context{renderer, material};
    return DrawFacesChunked(
        renderer, source,
        [](void* c, uint32_t faces) {
            auto* ctx = static_cast<Context*>(c);
            DrawTrianglesWithMaterial(ctx->renderer, ctx->material, faces);
        },
        &context);
}

} // namespace QX20
