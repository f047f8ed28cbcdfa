// Sound palettes and their command lists (first byte) read with a sound
// manager that has no device, then written back.

#include "core/file.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/sound_manager.h"
#include "render/sound/sound_palette.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const uint8_t pick = in.TakeByte();
    CGFile file;
    CGFile out;
    if (!qxfuzz::OpenInput(file, in.data, in.size) || !out.Create(u"out.bin"))
        return 0;
    qxfuzz::SoundManager sound;
    if (pick & 1) {
        auto commands = CRefPtr<CGSndCmdArray>::Adopt(new CGSndCmdArray);
        if (commands->Read(file))
            commands->Write(out);
    } else {
        auto palette = CRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
        if (palette->Read(file, sound.Get()))
            palette->Write(out);
        palette->Clear();
    }
    return 0;
}
