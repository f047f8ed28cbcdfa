// Event records and event arrays (first byte: 0 one event, 1 an array), each
// written back when read.

#include "core/event_base.h"
#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "level/event.h"
#include "level/event_array.h"
#include "objects/scene_objects.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterEventKinds(), RegisterSceneObjects(), true);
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
    if (pick & 1) {
        auto array = CRefPtr<CGEventArray>::Adopt(new CGEventArray);
        if (ReadRecord(*array, file))
            WriteRecord(*array, out);
    } else {
        CGRecord in(file, CGRecord::Mode::Read);
        auto event = CRefPtr<CGEvent>::Adopt(ReadEvent(in));
        if (event)
            RunRecord(out, CGRecord::Mode::Write, [&](CGRecord& r) { return WriteEvent(r, event.Get()); });
    }
    return 0;
}
