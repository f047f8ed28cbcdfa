/*
 * Turns a vertex format into byte offsets in a GfxVertexLayout, given either as FVF bits or as a
 * declaration. GfxFetchVertices then uses that layout to read each vertex from a strided buffer.
 * It produces the clip-space position, the user-plane distances, the colour as 0–255 floats and
 * the first kStageCount texture coordinates. Both layout builders set only the fields they find,
 * so they expect a default GfxVertexLayout with -1 offsets. GfxMultiply composes the row-vector
 * matrices the transform carries.
 */
#include "platform/gfx/gfx_vertex.h"

#include <algorithm>
#include <cstring>

namespace qxplat {

namespace {

// Bytes of the declaration types the layout reads: float1..float4 and a packed colour.
constexpr UINT kDeclTypeSize[] = {4, 8, 12, 16, 4};
constexpr UINT kTexCoordSetBytes = 8;  // two floats

float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

} // namespace

bool GfxLayoutFromFvf(DWORD fvf, GfxVertexLayout* l) {
    UINT off = 0;
    if (fvf & D3DFVF_XYZRHW) {
        l->position = 0;
        l->pretransformed = true;
        // XYZRHW is tested first, four floats and 16 bytes, so a format with both bits is taken as
        // pretransformed.
        off = 16;
    } else if (fvf & D3DFVF_XYZ) {
        l->position = 0;
        off = 12;
    } else {
        return false;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        l->color = static_cast<int>(off);
        off += 4;
    }
    // For TEX2 (0x200) this gives 2 sets. Sets beyond kStageCount still advance off, so size
    // covers them, but their offsets are not kept.
    UINT texCount = (fvf >> 8) & 0xF;
    for (UINT t = 0; t < texCount; ++t) {
        if (t < kStageCount) l->tex[t] = static_cast<int>(off);
        off += kTexCoordSetBytes;
    }
    l->size = off;
    return true;
}

bool GfxLayoutFromDecl(const GfxVertexDeclaration& d, GfxVertexLayout* l) {
    for (const D3DVERTEXELEMENT9& e : d.Elements()) {
        // Skipping types past D3DCOLOR also keeps the kDeclTypeSize index in range.
        if (e.Stream != 0 || e.Type > D3DDECLTYPE_D3DCOLOR) continue;
        UINT end = e.Offset + kDeclTypeSize[e.Type];
        if (e.Usage == D3DDECLUSAGE_POSITION && e.UsageIndex == 0 &&
            (e.Type == D3DDECLTYPE_FLOAT3 || e.Type == D3DDECLTYPE_FLOAT4)) {
            l->position = e.Offset;
        } else if (e.Usage == D3DDECLUSAGE_POSITIONT && e.Type == D3DDECLTYPE_FLOAT4) {
            l->position = e.Offset;
            l->pretransformed = true;
        } else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0 && e.Type == D3DDECLTYPE_D3DCOLOR) {
            l->color = e.Offset;
        } else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < kStageCount && e.Type == D3DDECLTYPE_FLOAT2) {
            l->tex[e.UsageIndex] = e.Offset;
        } else {
            continue;
        }
        // Only recognised elements grow size, up to the end of the furthest one. For example, a
        // float4 position at 0 and a colour at 16 give 20.
        l->size = std::max(l->size, end);
    }
    // A declaration without a usable stream-0 position fails.
    return l->position >= 0;
}

size_t GfxVertexCount(D3DPRIMITIVETYPE type, UINT count) {
    switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return static_cast<size_t>(count) * 2;
    case D3DPT_LINESTRIP: return static_cast<size_t>(count) + 1;
    case D3DPT_TRIANGLELIST: return static_cast<size_t>(count) * 3;
    // Strips and fans take count + 2; any other type falls here too.
    default: return static_cast<size_t>(count) + 2;
    }
}

// Row i of a times column j of b. With row vectors, p × (a × b) applies a first, then b.
D3DMATRIX GfxMultiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

void GfxFetchVertices(const uint8_t* data, UINT stride, const GfxVertexLayout& layout, const GfxVertexTransform& xf,
                      size_t first, size_t last, GfxClipVertex* out) {
    const D3DMATRIX& wvp = xf.wvp;
    const D3DMATRIX& world = xf.world;
    for (size_t i = first; i < last; ++i) {
        const uint8_t* p = data + i * stride;
        GfxClipVertex& v = out[i];
        float in[4] = {ReadFloat(p + layout.position), ReadFloat(p + layout.position + 4),
                       ReadFloat(p + layout.position + 8), 1.0f};
        if (layout.pretransformed) {
            in[3] = ReadFloat(p + layout.position + 12);
            std::memcpy(v.pos, in, sizeof(in));
        } else {
            for (int j = 0; j < 4; ++j)
                v.pos[j] = in[0] * wvp.m[0][j] + in[1] * wvp.m[1][j] + in[2] * wvp.m[2][j] + wvp.m[3][j];
            // Distances are computed only when some plane is enabled; then all kGfxMaxClipPlanes
            // are filled regardless of which bits are set.
            if (xf.planeMask) {
                float w[4];
                for (int j = 0; j < 4; ++j)
                    w[j] = in[0] * world.m[0][j] + in[1] * world.m[1][j] + in[2] * world.m[2][j] + world.m[3][j];
                for (int k = 0; k < kGfxMaxClipPlanes; ++k) {
                    const float* c = xf.planes[k];
                    v.userDist[k] = c[0] * w[0] + c[1] * w[1] + c[2] * w[2] + c[3] * w[3];
                }
            }
        }
        v.pretransformed = layout.pretransformed;
        // A missing colour reads as opaque white. The top byte goes first: 0x80FF0000 gives 128,
        // 255, 0, 0.
        uint32_t col = 0xFFFFFFFFu;
        if (layout.color >= 0) std::memcpy(&col, p + layout.color, 4);
        v.attr.color[0] = static_cast<float>(col >> 24);
        v.attr.color[1] = static_cast<float>((col >> 16) & 0xFF);
        v.attr.color[2] = static_cast<float>((col >> 8) & 0xFF);
        v.attr.color[3] = static_cast<float>(col & 0xFF);
        for (DWORD k = 0; k < kStageCount; ++k) {
            // Missing texture coordinates read as 0.
            v.attr.u[k] = layout.tex[k] < 0 ? 0.0f : ReadFloat(p + layout.tex[k]);
            v.attr.v[k] = layout.tex[k] < 0 ? 0.0f : ReadFloat(p + layout.tex[k] + 4);
        }
    }
}

} // namespace qxplat
