#include "solved_sign.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/ref_counter.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr int kSignSide = 64;
constexpr float kSignHalf = 24.0f;
constexpr const char16_t* kSignPicture = u"solved_sign.png";

// A disc with a dark rim and a tick whose short stroke runs down to the
// right and long stroke up to the right.
uint32_t SolvedSignPixel(int x, int y)
{
    const float fx = static_cast<float>(x) + 0.5f - kSignSide / 2.0f, fy = static_cast<float>(y) + 0.5f - kSignSide / 2.0f;
    const float d = std::sqrt(fx * fx + fy * fy);
    if (d > 30.0f)
        return 0;
    if (d > 27.0f)
        return 0xFF0C4A1Cu;
    // Distance to the two strokes of the tick, (-14, 0)-(-4, 11) and (-4, 11)-(16, -12).
    auto segment = [&](float ax, float ay, float bx, float by) {
        const float vx = bx - ax, vy = by - ay;
        float t = ((fx - ax) * vx + (fy - ay) * vy) / (vx * vx + vy * vy);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float px = ax + t * vx - fx, py = ay + t * vy - fy;
        return std::sqrt(px * px + py * py);
    };
    if (segment(-14, 0, -4, 11) < 4.0f || segment(-4, 11, 16, -12) < 4.0f)
        return 0xFFFFFFFFu;
    return 0xFF000000u | kSolvedSignRgb;
}

} // namespace

bool WriteSolvedSignPicture() { return WritePicture(kSignPicture, kSignSide, kSignSide, SolvedSignPixel); }

void AddSolvedSign(PuzzleShowcase& s, const char16_t* puzzle, float x, float y)
{
    const std::u16string name = std::u16string(puzzle) + u"_done";
    auto* o = new CGStaticLevelObject();
    o->SetGeometry(DrawableSquarePicture(s.Holder(), name.c_str(), kSignHalf, kSignPicture).Get());
    o->SetRawPosition(x, y, 1.0f);
    o->m_nFlags = 0;
    // Only shown: no fade, and no solved bits for the level to wait on.
    o->m_nAvailableFlags = kFlagVisible;
    s.AddScenery(o, name.c_str());
    s.AddSolvedEvents(puzzle, {ShowEvent(name.c_str(), true)});
}

} // namespace sampledata
