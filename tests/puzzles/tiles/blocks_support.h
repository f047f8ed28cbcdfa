#pragma once
// What the block puzzles' tests share beside the turning puzzles' helpers: a
// fixture with a sound manager over a mixer without a device, whose audio
// folder holds a move sound and a reset sound, and the question whether a
// puzzle's sound is playing.

#include <gtest/gtest.h>

#include "core/crt.h"
#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/tiles/tile_puzzles.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/geometry_button.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "tests/render/sound/sound_fixture.h"

namespace blockstest {

// A drawable square of side 2 x half around its own origin, made on a
// renderer without a device (which the drawable keeps alive).
inline QX20::CRefPtr<QX20::CGExpSimpleGeometryR> Square(float half)
{
    using namespace QX20;
    auto g = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    g->SetName(u"square");
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    const uint32_t c = 0xFFFFFFFFu;
    const float a = -half, b = half;
    group->AddFace({{{a, a, 0, c, 0, 0}, {b, a, 0, c, 1, 0}, {a, b, 0, c, 0, 1}}});
    group->AddFace({{{b, a, 0, c, 1, 0}, {b, b, 0, c, 1, 1}, {a, b, 0, c, 0, 1}}});
    g->SetFaceGroup(group.Get());
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(g.Get(), holder.Get(), false));
}

// A button whose four states share one square picture.
inline QX20::CRefPtr<QX20::CGButton> SquareButton(float half)
{
    auto b = QX20::CRefPtr<QX20::CGButton>::Adopt(new QX20::CGButton);
    auto picture = Square(half);
    for (int s = 0; s < QX20::CGButton::kGeometryCount; ++s)
        b->SetGeometry(s, picture.Get());
    return b;
}

inline bool Playing(const QX20::CGSoundHolder& s) { return s.Peek() && s.Peek()->IsPlaying(); }

class BlocksSoundTest : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        QX20::RegisterEventKinds();
        QX20::RegisterTilePuzzles();
        Put("audio/move.wav", soundtest::Level(0.1));
        Put("audio/reset.wav", soundtest::Level(0.1));
    }
    void TearDown() override
    {
        QX20::SeedRandom(1);
        SoundTest::TearDown();
    }
    // Lets every sound run out.
    void Silence() { Render(2 * soundtest::kRate); }
};

} // namespace blockstest
