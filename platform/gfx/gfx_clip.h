#pragma once
// The clipper: triangles and lines in clip space are cut against the near and
// far planes, a guard band around the viewport and the enabled user clip
// planes, then projected through the viewport and handed on as screen-space
// primitives.

#include "platform/gfx/gfx_raster.h"

namespace qxplat {

struct GfxClipVertex {
    float pos[4] = {0, 0, 0, 1};                // clip space x, y, z, w
    float userDist[kGfxMaxClipPlanes] = {};     // signed distances to the user planes
    GfxScreenVertex attr;                       // colour and texture coordinates (x..rhw unused)
    bool pretransformed = false;                // x, y, z, rhw already in screen space
};

struct GfxViewTransform {
    float x = 0, y = 0, width = 1, height = 1, minZ = 0, maxZ = 1;
};

void GfxClipTriangle(const GfxViewTransform& view, DWORD userPlaneMask, const GfxClipVertex& a,
                     const GfxClipVertex& b, const GfxClipVertex& c, GfxPrimitiveSink& out);
// Two triangles that together form an axis-aligned rectangle inside the view are
// drawn as that rectangle (one span per row). false: draw them as triangles.
bool GfxTryDrawQuad(const GfxDrawState& state, const GfxViewTransform& view, DWORD userPlaneMask,
                    const GfxClipVertex* const first[3], const GfxClipVertex* const second[3], GfxPrimitiveSink& out);
void GfxClipLine(const GfxViewTransform& view, DWORD userPlaneMask, const GfxClipVertex& a, const GfxClipVertex& b,
                 GfxPrimitiveSink& out);

} // namespace qxplat
