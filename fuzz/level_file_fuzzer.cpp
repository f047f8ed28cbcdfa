// Whole level files: CGLevel::Load with a renderer on the headless device and
// a sound manager that has no device, every scene class registered. A level
// that loads is ticked a few times and drawn once, as the program plays it.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/object_kinds.h"
#include "fuzz/headless_renderer.h"
#include "level/event.h"
#include "level/level.h"
#include "objects/scene_objects.h"
#include "render/renderer.h"
#include "fuzz/sound_manager.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (qxfuzz::RegisterObjectKinds(), true);
    (void)registered;
    qxfuzz::BeginInput();
    CGFile file;
    if (!qxfuzz::OpenInput(file, data, size))
        return 0;
    CQXRenderer* renderer = qxfuzz::HeadlessRenderer();
    auto bare = CRefPtr<CQXRenderer>::Adopt(renderer ? nullptr : new CQXRenderer);
    qxfuzz::SoundManager sound;
    CGRecord r(file, CGRecord::Mode::Read, {.pRenderer = renderer ? renderer : bare.Get(), .pSoundManager = sound.Get()});
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel);
    if (level->Load(nullptr, r)) {
        for (int i = 0; i < 3; ++i)
            level->OnTimeUpdate(0.05f);
        qxfuzz::DrawOnce([&](CQXRenderer* r) {
            level->Draw(r);
            level->DrawOverlay(r);
        });
    }
    // Loaded or not, the frames hold cycles back to the level until cleaned up.
    level->CleanUp(nullptr);
    level.Reset();
    qxfuzz::FreeUnused();
    return 0;
}
