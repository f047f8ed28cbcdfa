#include "showcase_goal.h"

#include <cstdint>

#include "core/ref_counter.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kGoalSide = 64;
constexpr const char16_t* kGoalPicture = u"showcase_goal.png";

// A ring near the edge with a dark rim each side, and a dot in the middle.
uint32_t GoalMarkPixel(int x, int y)
{
    const int dx = 2 * x + 1 - kGoalSide, dy = 2 * y + 1 - kGoalSide;
    const int d2 = dx * dx + dy * dy;  // in half texels, squared
    auto within = [d2](int inner, int outer) { return d2 >= inner * inner * 4 && d2 < outer * outer * 4; };
    if (within(25, 30) || d2 < 6 * 6 * 4)
        return 0xFF000000u | kGoalMarkRgb;
    if (within(23, 25) || within(30, 32) || within(6, 8))
        return 0xFF103040u;
    return 0;
}

} // namespace

bool WriteGoalMarkPicture() { return WritePicture(kGoalPicture, kGoalSide, kGoalSide, GoalMarkPixel); }

void AddGoalMark(PuzzleShowcase& s, const char16_t* name, float x, float y, float half, float z)
{
    auto* o = new CGStaticLevelObject();
    o->SetGeometry(DrawableSquarePicture(s.Holder(), name, half, kGoalPicture).Get());
    o->SetRawPosition(x, y, z);
    o->m_nFlags = kFlagVisible;
    s.AddScenery(o, name);
}

} // namespace sampledata
