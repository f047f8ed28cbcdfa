// Level-object records through the factory: the type id in the bytes reaches
// every registered kind. The first byte picks whether resources load now.
// What reads is written back, updated a few steps and drawn once on the
// headless device.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/object_kinds.h"
#include "fuzz/headless_renderer.h"
#include "level/event.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "objects/scene_objects.h"
#include "render/renderer.h"
#include "fuzz/sound_manager.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (qxfuzz::RegisterObjectKinds(), true);
    (void)registered;
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const bool loadNow = (in.TakeByte() & 1) != 0;
    CGFile file;
    if (!qxfuzz::OpenInput(file, in.data, in.size))
        return 0;
    CQXRenderer* headless = qxfuzz::HeadlessRenderer();
    auto bare = CRefPtr<CQXRenderer>::Adopt(headless ? nullptr : new CQXRenderer);
    CQXRenderer* renderer = headless ? headless : bare.Get();
    qxfuzz::SoundManager sound;
    CGRecord r(file, CGRecord::Mode::Read, {.pRenderer = renderer, .pSoundManager = sound.Get(), .blLoadNow = loadNow});
    auto object = CRefPtr<CGLevelObject>::Adopt(ReadLevelObject(r));
    if (object) {
        // What was read writes back.
        CGFile out;
        if (out.Create(u"out.bin")) {
            CGRecord w(out, CGRecord::Mode::Write);
            WriteLevelObject(w, *object);
        }
        // Then it is used as a frame uses its objects: made ready, ticked, drawn.
        if (!loadNow)
            object->CreateDeviceResources(renderer, sound.Get());
        for (int32_t stamp = 1; stamp <= 3; ++stamp)
            object->Update(stamp, 0.05f);
        qxfuzz::DrawOnce([&](CQXRenderer* r) { object->Draw(r); });
        // As a frame does with its children: held children count their
        // holder, so only a clear breaks the cycle.
        object->Clear();
    }
    object.Reset();
    qxfuzz::FreeUnused();
    return 0;
}
