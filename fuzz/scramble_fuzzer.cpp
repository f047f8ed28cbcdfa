// Scrambled files: header detection on open, then reads in the pieces the
// first bytes ask for (fields, strings, counts, blocks, seeks), and the whole
// rest of the file at once.

#include <vector>

#include "core/file.h"
#include "core/mem_buffer.h"
#include "core/string.h"
#include "fuzz/fuzz_common.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    // Up to 16 steps: a byte each, then the file.
    qxfuzz::Input steps = in.TakeFront(in.TakeByte() % 17);
    CGFile file;
    if (!qxfuzz::OpenInput(file, in.data, in.size))
        return 0;
    file.GetSize(true);
    std::vector<uint8_t> block(256);
    while (steps.size > 0) {
        const uint8_t step = steps.TakeByte();
        switch (step % 8) {
        case 0: {
            int32_t v = 0;
            file.ReadInt32(v);
            break;
        }
        case 1: {
            CGString s;
            file.ReadString(s);
            break;
        }
        case 2: {
            int32_t count = 0;
            file.ReadCount(count, 1 + step / 8);
            break;
        }
        case 3:
            file.Read(step / 8 + 1, block.data());
            break;
        case 4:
            file.ReadBytes(block.data(), static_cast<uint32_t>(step));
            break;
        case 5:
            file.Seek(step & 0x10 ? 1 : 0, static_cast<int8_t>(step) / 8);
            break;
        case 6: {
            bool b = false;
            file.ReadBool8(b);
            break;
        }
        default: {
            float f = 0;
            file.ReadFloat(f);
            break;
        }
        }
    }
    CGMemBuffer rest;
    file.ReadAll(rest);
    return 0;
}
