// The other level records; the first byte picks the reader: frames (with
// their objects, variables, rules and child frames), logic variables, rules
// with their letters, letters, system commands, targets and text hints. What
// reads is written back.

#include <memory>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/object_kinds.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "level/sys_command.h"
#include "level/target_string.h"
#include "level/txt_help_array.h"
#include "objects/scene_objects.h"
#include "render/renderer.h"
#include "fuzz/sound_manager.h"

using namespace QX20;

namespace {

// Reads one record of type T, held through CRefPtr from creation, and writes it back only when the
// read succeeds; the record goes when the function returns.
template <class T>
void ReadCounted(CGFile& file, CGFile& out)
{
    auto record = CRefPtr<T>::Adopt(new T);
    if (ReadRecord(*record, file))
        WriteRecord(*record, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static's initializer runs the registration once per process, on the first input only.
    static const bool registered = (qxfuzz::RegisterObjectKinds(), true);
    (void)registered;
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    // The pick byte is taken before the file opens, so the readers see only the bytes after it.
    const uint8_t pick = in.TakeByte();
    CGFile file;
    if (!qxfuzz::OpenInput(file, in.data, in.size))
        return 0;
    CGFile out;
    if (!out.Create(u"out.bin"))
        return 0;
    // Seven cases: remainders 0 to 5 pick their reader and 6 falls to the default, so a pick of 13
    // (13 % 7 = 6) reads a text-hint array.
    switch (pick % 7) {
    case 0: {
        // A bare renderer rather than the headless one: the frame is only read and written back
        // here, never drawn.
        auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
        qxfuzz::SoundManager sound;
        auto level = CRefPtr<CGLevel>::Adopt(new CGLevel);
        auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
        CGRecord r(file, CGRecord::Mode::Read,
                   {.pRenderer = renderer.Get(), .pSoundManager = sound.Get(), .pLevel = level.Get()});
        // Written back only when both the frame's serialize and the record's state report success.
        if (frame->Serialize(r) && r.Ok())
            WriteRecord(*frame, out);
        // Run whether or not the read succeeded, frame first and then the level it was read into.
        frame->CleanUp(nullptr);
        level->CleanUp(nullptr);
        break;
    }
    case 1: {
        CGRecord r(file, CGRecord::Mode::Read);
        auto variable = CRefPtr<CGBasicLogicVariable>::Adopt(ReadLogicVariable(r));
        if (variable)
            WriteRecord(*variable, out);
        break;
    }
    case 2: {
        // Read straight from the file, with no record around it.
        CGLogicPredicate rule;
        if (ReadRecord(rule, file))
            WriteRecord(rule, out);
        break;
    }
    case 3: {
        CGRecord r(file, CGRecord::Mode::Read);
        // Owned by unique_ptr rather than CRefPtr, so it is deleted when this case ends.
        std::unique_ptr<CGLetter> letter(ReadLetter(r));
        if (letter)
            WriteRecord(*letter, out);
        break;
    }
    case 4:
        ReadCounted<CGSysCommand>(file, out);
        break;
    case 5:
        ReadCounted<CGTargetString>(file, out);
        break;
    default:
        ReadCounted<CTxtHelpArray>(file, out);
        break;
    }
    return 0;
}
