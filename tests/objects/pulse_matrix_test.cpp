// The pulsed local matrix of the positioned scene objects.

#include <gtest/gtest.h>

#include <cmath>

#include "core/crt.h"
#include "core/ref_counter.h"
#include "level/level_object.h"
#include "objects/pulse_matrix.h"

using namespace QX20;

// The matrix keeps its translation in the last row. Rows 0 and 1 hold the rotation by a, scaled by
// x = 2 and y = 3 and then by the pulse k. Only XYZ lets the pulse reach z: there z is 4 × 1.2 =
// 4.8, while XY leaves it at 4.
TEST(PulseMatrix, PulseScalesTheChosenRowsAndNeverTheTranslation)
{
    const CGVector3 pos{10.0f, 20.0f, 0.5f};
    const CGVector3 scale{2.0f, 3.0f, 4.0f};
    const float a = 0.5f;
    const float k = 1.2f;
    const float c = std::cos(a), s = std::sin(a);
    struct Case {
        PulseAxes axes;
        float zScale;
    } cases[] = {{PulseAxes::XY, 4.0f}, {PulseAxes::XYZ, 4.0f * k}};
    for (const Case& cs : cases) {
        const CGMatrix m = BuildPulsedLocalMatrix(pos, scale, a, k, cs.axes);
        const float expected[4][4] = {
            {2.0f * k * c, 2.0f * k * s, 0.0f, 0.0f},
            {-3.0f * k * s, 3.0f * k * c, 0.0f, 0.0f},
            {0.0f, 0.0f, cs.zScale, 0.0f},
            {10.0f, 20.0f, 0.5f, 1.0f},
        };
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(m.m[r][col], expected[r][col], 1e-5f) << "row " << r << " col " << col;
    }
}

// With no vibration time the translation stays at (5, 6). Once m_fVibroTime is positive, x and y
// each move by a random value in [-1, 1). Reseeding with 7 before each pair of draws makes the
// shake repeatable, so the test can predict it. z is never shaken.
TEST(PulseMatrix, VibrationShakesXAndYOnlyWhileItRuns)
{
    auto object = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    CGMatrix m = BuildPulsedLocalMatrix({5.0f, 6.0f, 7.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, 1.0f, PulseAxes::XYZ);
    ApplyVibration(object.Get(), m);
    EXPECT_FLOAT_EQ(m.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 6.0f);

    object->m_fVibroTime = 0.5f;
    SeedRandom(7);
    const float dx = RandomFraction() * 2.0f - 1.0f;
    const float dy = RandomFraction() * 2.0f - 1.0f;
    SeedRandom(7);
    ApplyVibration(object.Get(), m);
    EXPECT_FLOAT_EQ(m.m[3][0], 5.0f + dx);
    EXPECT_FLOAT_EQ(m.m[3][1], 6.0f + dy);
    EXPECT_FLOAT_EQ(m.m[3][2], 7.0f);
    EXPECT_GE(dx, -1.0f);
    EXPECT_LT(dy, 1.0f);
}
