// The effect subsystem's files; the first byte picks the reader: particle
// emitters (".psf2"), sprite animations (".sat") and effect trees (".gef"),
// built with a renderer on the headless device and a sound manager that has
// no device. What reads is written back, run for a few steps and drawn once.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/headless_renderer.h"
#include "render/renderer.h"
#include "fuzz/sound_manager.h"

using namespace QX20;

namespace {

void Use(CGFile& out, uint8_t pick, CQXRenderer* renderer, CGSndManager* sound)
{
    switch (pick % 3) {
    case 0: {
        auto ps = CRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(u"input.bin", renderer));
        if (!ps)
            break;
        WriteRecord(*ps, out);
        ps->Reset();
        for (int i = 0; i < 3; ++i)
            ps->Update(0.05f, nullptr, nullptr);
        qxfuzz::DrawOnce([&](CQXRenderer*) { ps->Draw(); });
        ps->Clear();
        break;
    }
    case 1: {
        auto anim = CRefPtr<CGSpriteAnimation>::Adopt(LoadSpriteAnimationFile(renderer, u"input.bin"));
        if (!anim)
            break;
        WriteRecord(*anim, out);
        anim->Restart();
        anim->Update(0.25f, nullptr, nullptr);
        for (int i = 0; i < 3; ++i)
            anim->Update(1.0f / 60.0f, nullptr, nullptr);
        qxfuzz::DrawOnce([&](CQXRenderer* r) { anim->Draw(r); });
        break;
    }
    default: {
        CGFile file;
        if (!file.OpenNoSearch(u"input.bin", qxplat::GENERIC_READ))
            break;
        CGRecord r(file, CGRecord::Mode::Read,
                   {.pRenderer = renderer, .pSoundManager = sound, .blLoadNow = (pick & 4) != 0});
        auto effect = CRefPtr<CGEffect>::Adopt(ReadEffect(r));
        if (!effect)
            break;
        WriteRecord(*effect, out);
        // As an effect object plays its tree.
        effect->CreateDeviceResources();
        effect->Reset();
        effect->Play();
        for (int i = 0; i < 3; ++i)
            effect->Update(0.05f);
        qxfuzz::DrawOnce([&](CQXRenderer*) { effect->Draw(); });
        effect->Clear();
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const uint8_t pick = in.TakeByte();
    if (!qxfuzz::PutFile(u"input.bin", in.data, in.size))
        return 0;
    CQXRenderer* headless = qxfuzz::HeadlessRenderer();
    auto bare = CRefPtr<CQXRenderer>::Adopt(headless ? nullptr : new CQXRenderer);
    {
        qxfuzz::SoundManager sound;
        CGFile out;
        if (out.Create(u"out.bin"))
            Use(out, pick, headless ? headless : bare.Get(), sound.Get());
    }
    qxfuzz::FreeUnused();
    return 0;
}
