// The effect subsystem's files; the first byte picks the reader: particle
// emitters (".psf2"), sprite animations (".sat") and effect trees (".gef"),
// built with a renderer and sound manager that have no device. What reads is
// run for a few steps and written back.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "fuzz/fuzz_common.h"
#include "render/renderer.h"
#include "fuzz/sound_manager.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const uint8_t pick = in.TakeByte();
    if (!qxfuzz::PutFile(u"input.bin", in.data, in.size))
        return 0;
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    qxfuzz::SoundManager sound;
    CGFile out;
    if (!out.Create(u"out.bin"))
        return 0;
    switch (pick % 3) {
    case 0: {
        auto ps = CRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(u"input.bin", renderer.Get()));
        if (ps)
            WriteRecord(*ps, out);
        break;
    }
    case 1: {
        auto anim = CRefPtr<CGSpriteAnimation>::Adopt(LoadSpriteAnimationFile(renderer.Get(), u"input.bin"));
        if (anim) {
            anim->Restart();
            anim->Update(0.25f, nullptr, nullptr);
            WriteRecord(*anim, out);
        }
        break;
    }
    default: {
        CGFile file;
        if (!file.OpenNoSearch(u"input.bin", qxplat::GENERIC_READ))
            return 0;
        CGRecord r(file, CGRecord::Mode::Read,
                   {.pRenderer = renderer.Get(), .pSoundManager = sound.Get(), .blLoadNow = (pick & 4) != 0});
        auto effect = CRefPtr<CGEffect>::Adopt(ReadEffect(r));
        if (effect) {
            WriteRecord(*effect, out);
            effect->Clear();
        }
        break;
    }
    }
    return 0;
}
