/*
 * Builds the local matrix of positioned objects with the pulse factor on its scale rows, and adds
 * a vibrating object's random shake to its translation.
 */
#include "objects/pulse_matrix.h"

#include "core/crt.h"
#include "level/level_object.h"

namespace QX20 {

CGMatrix BuildPulsedLocalMatrix(const CGVector3& position, const CGVector3& scale, float angle, float k,
                                PulseAxes axes)
{
    CGMatrix m = BuildLocalTransform(position, scale, angle);
    // With XY only rows 0 and 1 take k, so the depth row keeps its scale.
    const int rows = axes == PulseAxes::XYZ ? 3 : 2;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < 3; ++col)
            m.m[row][col] *= k;
    return m;
}

void ApplyVibration(const CGLevelObject* object, CGMatrix& m)
{
    if (!object || !(object->m_fVibroTime > 0.0f))
        return;
    // Two separate draws, x first.
    m.m[3][0] += RandomFraction() * 2.0f - 1.0f;
    m.m[3][1] += RandomFraction() * 2.0f - 1.0f;
}

} // namespace QX20
