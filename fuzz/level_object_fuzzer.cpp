// Level-object records through the factory: the type id in the bytes reaches
// every registered kind. The first byte picks whether resources load now.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "level/event.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "objects/scene_objects.h"
#include "render/renderer.h"
#include "fuzz/sound_manager.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterEventKinds(), RegisterSceneObjects(), true);
    (void)registered;
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const bool loadNow = (in.TakeByte() & 1) != 0;
    CGFile file;
    if (!qxfuzz::OpenInput(file, in.data, in.size))
        return 0;
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    qxfuzz::SoundManager sound;
    CGRecord r(file, CGRecord::Mode::Read,
               {.pRenderer = renderer.Get(), .pSoundManager = sound.Get(), .blLoadNow = loadNow});
    auto object = CRefPtr<CGLevelObject>::Adopt(ReadLevelObject(r));
    if (object) {
        // What was read writes back.
        CGFile out;
        if (out.Create(u"out.bin")) {
            CGRecord w(out, CGRecord::Mode::Write);
            WriteLevelObject(w, *object);
        }
        // As a frame does with its children: held children count their
        // holder, so only a clear breaks the cycle.
        object->Clear();
    }
    return 0;
}
