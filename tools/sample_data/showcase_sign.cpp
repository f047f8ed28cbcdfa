#include "showcase_sign.h"

#include <cstdint>

#include "core/string.h"
#include "level/level_object.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

namespace {

constexpr const char16_t* kSignPicture = u"showcase_done.png";
constexpr int kSignSide = 64;
// Half its side on the virtual screen: large enough to be seen at a glance
// beside a board, small enough to stay off it.
constexpr float kSignHalf = 18.0f;

// A tick of two strokes, about 8 pixels thick, inside the disc.
bool SignTick(int x, int y)
{
    const auto near = [](float px, float py, float ax, float ay, float bx, float by) {
        const float dx = bx - ax, dy = by - ay;
        float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float ex = ax + t * dx - px, ey = ay + t * dy - py;
        return ex * ex + ey * ey <= 16.0f;
    };
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    return near(px, py, 17, 33, 28, 44) || near(px, py, 28, 44, 48, 20);
}

} // namespace

bool WriteShowcaseSignPicture()
{
    return WritePicture(kSignPicture, kSignSide, kSignSide, [](int x, int y) -> uint32_t {
        const int dx = 2 * x + 1 - kSignSide, dy = 2 * y + 1 - kSignSide;
        const int d2 = dx * dx + dy * dy;
        if (d2 >= kSignSide * kSignSide)
            return 0x00000000u;
        if (SignTick(x, y))
            return 0xFFFFFFFFu;
        // A dark rim keeps the disc apart from a light board behind it.
        return d2 >= (kSignSide - 8) * (kSignSide - 8) ? 0xFF14501Eu : 0xFF2EB84Au;
    });
}

void AddSolvedSign(PuzzleShowcase& showcase, const char16_t* puzzle, float x, float y)
{
    using namespace QX20;
    CGString name(puzzle);
    name.Append(u"_done");
    auto* sign = new CGStaticLevelObject();
    sign->SetGeometry(DrawableSquarePicture(showcase.Holder(), name.c_str(), kSignHalf, kSignPicture).Get());
    sign->SetRawPosition(x, y, 5.0f);
    sign->m_nFlags = 0;
    // Only shown: no fade, and no solved bits for the level to wait on.
    sign->m_nAvailableFlags = kFlagVisible;
    showcase.AddScenery(sign, name.c_str());
    showcase.AddSolvedEvents(puzzle, {ShowEvent(name.c_str(), true)});
}

} // namespace sampledata
