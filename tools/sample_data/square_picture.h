#pragma once
// The square picture the sample levels and effects build their objects from.

#include "core/ref_counter.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"

namespace QX20 {
class CQXRenderer;
}

namespace sampledata {

// A square of half side `half` around its own origin in white vertices,
// drawn with the plain material of the texture (and of its alpha file, when
// one is given).
QX20::CRefPtr<QX20::CGExpSimpleGeometry> SquarePicture(const char16_t* name, float half, const char16_t* texture,
                                                       const char16_t* alpha = nullptr);
// The same made drawable on a renderer that holds it for writing.
QX20::CRefPtr<QX20::CGExpSimpleGeometryR> DrawableSquarePicture(QX20::CQXRenderer* holder, const char16_t* name,
                                                               float half, const char16_t* texture);

} // namespace sampledata
