// Cursor files (".cur" still cursors, ".ani" animated ones) read through the
// file layer and decoded as the renderer's cursor table does.

#include "core/file.h"
#include "core/mem_buffer.h"
#include "fuzz/fuzz_common.h"
#include "platform/cursor_file.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    CGFile file;
    CGMemBuffer bytes;
    if (!qxfuzz::OpenInput(file, data, size) || !file.ReadAll(bytes))
        return 0;
    qxplat::CursorAnimation animation;
    if (qxplat::ReadCursorFile(bytes.GetData(), bytes.GetSize(), &animation)) {
        // What was read writes back as the same kind of file.
        std::vector<uint8_t> out;
        if (animation.frames.size() == 1 && animation.stepFrames.size() == 1)
            qxplat::WriteCurFile(animation.frames[0], &out);
        else
            qxplat::WriteAniFile(animation, &out);
    }
    return 0;
}
