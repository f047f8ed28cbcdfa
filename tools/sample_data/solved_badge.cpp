#include "solved_badge.h"

#include <cmath>
#include <cstdint>

#include "core/ref_counter.h"
#include "core/string.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr const char16_t* kBadgePicture = u"showcase_solved_badge.png";
constexpr int kBadgeSize = 48;

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
float BadgeSegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

uint32_t BadgePixel(int x, int y)
{
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    const float h = kBadgeSize / 2.0f;
    const float r = std::sqrt((px - h) * (px - h) + (py - h) * (py - h));
    if (r > h - 1.0f)
        return 0x00000000u;
    if (r > h - 4.0f)
        return 0xFF145A28u;  // a dark rim, so the disc stands out on any ground
    // The tick: a short stroke down to the right, then a long one up.
    const float d = std::fmin(BadgeSegmentDistance(px, py, 13.0f, 25.0f, 21.0f, 33.0f),
                              BadgeSegmentDistance(px, py, 21.0f, 33.0f, 36.0f, 15.0f));
    return d < 3.2f ? kSolvedBadgeTick : kSolvedBadgeGreen;
}

} // namespace

bool AddSolvedBadge(PuzzleShowcase& showcase, const char16_t* puzzle, float x, float y)
{
    if (!WritePicture(kBadgePicture, kBadgeSize, kBadgeSize, BadgePixel))
        return false;
    CGString name(puzzle);
    name.Append(u"_done");
    auto* badge = new CGStaticLevelObject();
    badge->SetGeometry(DrawableSquarePicture(showcase.Holder(), name.c_str(), kSolvedBadgeHalf, kBadgePicture).Get());
    // In front of the puzzles, which lie at depth 10.
    badge->SetRawPosition(x, y, 4.0f);
    badge->m_nFlags = 0;
    // Only shown: no fade, no clicks, and no solved bits for the level to wait on.
    badge->m_nAvailableFlags = kFlagVisible;
    showcase.AddScenery(badge, name.c_str());
    showcase.AddSolvedEvents(puzzle, {ShowEvent(name.c_str(), true)});
    return true;
}

} // namespace sampledata
