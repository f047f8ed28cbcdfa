#pragma once
// Vertex input: where a vertex format puts its elements, how many vertices a
// primitive count takes, and fetching and transforming vertices into clip space.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/gfx_clip.h"
#include "platform/gfx/gfx_resources.h"

namespace qxplat {

// Where the attributes of one vertex are, as byte offsets; -1 when absent.
struct GfxVertexLayout {
    int position = -1;
    bool pretransformed = false;
    int color = -1;
    int tex[kStageCount] = {-1, -1};
    UINT size = 0;  // bytes the elements need
};

bool GfxLayoutFromFvf(DWORD fvf, GfxVertexLayout* layout);
// Stream 0's position, colour 0 and the texture coordinates the stages read.
bool GfxLayoutFromDecl(const GfxVertexDeclaration& decl, GfxVertexLayout* layout);

// Vertices that count primitives of the type take.
size_t GfxVertexCount(D3DPRIMITIVETYPE type, UINT count);

D3DMATRIX GfxMultiply(const D3DMATRIX& a, const D3DMATRIX& b);

// What turns fetched positions into clip space and user-plane distances.
struct GfxVertexTransform {
    D3DMATRIX wvp;                        // world x view x projection
    D3DMATRIX world;                      // for the user clip planes
    const float (*planes)[4] = nullptr;   // kGfxMaxClipPlanes planes in world space
    DWORD planeMask = 0;
};

// Reads vertices first..last-1 of data (stride bytes apart) and transforms them into out[first..last-1].
void GfxFetchVertices(const uint8_t* data, UINT stride, const GfxVertexLayout& layout, const GfxVertexTransform& xf,
                      size_t first, size_t last, GfxClipVertex* out);

} // namespace qxplat
