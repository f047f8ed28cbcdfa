// Event records and event arrays (first byte: 0 one event, 1 an array), each
// written back when read, then used as the engine uses events: sent through
// the rules of a small level (a root frame with a scene), which then ticks.

#include "core/event_base.h"
#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/object_kinds.h"
#include "level/event.h"
#include "level/event_array.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_vm.h"
#include "objects/scene_objects.h"

using namespace QX20;

namespace {

// The level is a Root frame holding Scene, plus a separate Templates frame, all set before
// InitLogic. Events are sent with Scene as their target, and CleanUp runs even when InitLogic
// fails.
void SendThroughALevel(CGEvent* event, CGEventArray* array)
{
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel);
    auto root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    root->SetName(u"Root");
    auto scene = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    scene->SetName(u"Scene");
    root->AddFrame(scene.Get());
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    templates->SetName(u"Templates");
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    if (level->InitLogic()) {
        level->SetActiveFrame(scene.Get());
        auto vm = CRefPtr<CGLogicVM>::Adopt(level->GetLogicVM());
        if (vm && event)
            vm->SendEvent(event, scene.Get());
        // The array's events go in index order, after the single event when both are given. A null
        // VM sends nothing but the level still ticks.
        for (int i = 0; vm && array && i < array->GetCount(); ++i)
            vm->SendEvent(array->GetEvent(i), scene.Get());
        for (int i = 0; i < 3; ++i)
            level->OnTimeUpdate(0.05f);
    }
    level->CleanUp(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initializer registers the object kinds once per process, not once per input.
    static const bool registered = (qxfuzz::RegisterObjectKinds(), true);
    (void)registered;
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const uint8_t pick = in.TakeByte();
    CGFile file;
    if (!qxfuzz::OpenInput(file, in.data, in.size))
        return 0;
    CGFile out;
    if (!out.Create(u"out.bin"))
        return 0;
    // Only the lowest bit picks the kind: an odd byte such as 3 reads an array, and an even one,
    // or an empty input, reads one event.
    if (pick & 1) {
        auto array = CRefPtr<CGEventArray>::Adopt(new CGEventArray);
        if (ReadRecord(*array, file)) {
            WriteRecord(*array, out);
            SendThroughALevel(nullptr, array.Get());
        }
    } else {
        CGRecord in(file, CGRecord::Mode::Read);
        auto event = CRefPtr<CGEvent>::Adopt(ReadEvent(in));
        if (event) {
            // A single event is written back through RunRecord with WriteEvent rather than
            // WriteRecord.
            RunRecord(out, CGRecord::Mode::Write, [&](CGRecord& r) { return WriteEvent(r, event.Get()); });
            SendThroughALevel(event.Get(), nullptr);
        }
    }
    return 0;
}
