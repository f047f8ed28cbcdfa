#pragma once
// The local matrix of the positioned scene objects (particle systems,
// animations, effects, videos, movers): scale, rotation about z and the
// position, with the base object's pulse scale k on the scale rows, and the
// random shake that a vibrating object adds to its translation.

#include "core/math.h"

namespace QX20 {

class CGLevelObject;

enum class PulseAxes {
    XY,   // k on the x and y rows only (the animation keeps its depth scale)
    XYZ,  // k on the x, y and z rows
};

// Rows, with row vectors and the translation in the fourth row:
// (sx k cos a, sx k sin a, 0, 0), (-sy k sin a, sy k cos a, 0, 0),
// (0, 0, sz k' , 0) with k' = k for XYZ and 1 for XY, (px, py, pz, 1).
CGMatrix BuildPulsedLocalMatrix(const CGVector3& position, const CGVector3& scale, float angle, float k,
                                PulseAxes axes);

// While the object's vibration time runs, moves x and y of the translation
// each by its own random offset in [-1, 1); otherwise leaves the matrix.
void ApplyVibration(const CGLevelObject* object, CGMatrix& m);

} // namespace QX20
