// Whole level files: CGLevel::Load with a renderer and a sound manager that
// have no device, every scene class registered.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "level/event.h"
#include "level/level.h"
#include "objects/scene_objects.h"
#include "render/renderer.h"
#include "fuzz/sound_manager.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterEventKinds(), RegisterSceneObjects(), true);
    (void)registered;
    qxfuzz::BeginInput();
    CGFile file;
    if (!qxfuzz::OpenInput(file, data, size))
        return 0;
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    qxfuzz::SoundManager sound;
    CGRecord r(file, CGRecord::Mode::Read, {.pRenderer = renderer.Get(), .pSoundManager = sound.Get()});
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel);
    level->Load(nullptr, r);
    // Loaded or not, the frames hold cycles back to the level until cleaned up.
    level->CleanUp(nullptr);
    return 0;
}
