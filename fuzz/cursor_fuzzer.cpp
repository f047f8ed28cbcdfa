// Cursor files (".cur" still cursors, ".ani" animated ones) read through the
// file layer and decoded as the renderer's cursor table does; one that reads
// is written back, then loaded into the renderer's cursor table on the
// headless device and drawn at the mouse once, as the program draws its own.

#include "core/file.h"
#include "core/mem_buffer.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/headless_renderer.h"
#include "platform/cursor.h"
#include "platform/cursor_file.h"
#include "render/cursor.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    CGFile file;
    CGMemBuffer bytes;
    if (!qxfuzz::OpenInput(file, data, size) || !file.ReadAll(bytes))
        return 0;
    qxplat::CursorAnimation animation;
    if (!qxplat::ReadCursorFile(bytes.GetData(), bytes.GetSize(), &animation))
        return 0;
    // What was read writes back as the same kind of file.
    std::vector<uint8_t> out;
    if (animation.frames.size() == 1 && animation.stepFrames.size() == 1)
        qxplat::WriteCurFile(animation.frames[0], &out);
    else
        qxplat::WriteAniFile(animation, &out);
    CQXRenderer* renderer = qxfuzz::HeadlessRenderer();
    // The cursor table names the file; "MCT.loc" is UTF-16 text.
    static const char16_t kTable[] = u"fuzz=input.bin\r\n";
    if (!renderer || !qxfuzz::PutFile(u"MCT.loc", reinterpret_cast<const uint8_t*>(kTable), sizeof kTable - 2))
        return 0;
    renderer->LoadCursorTable();
    renderer->SetCustomCursorMode(true);
    renderer->SetMouseCursor(u"fuzz");
    renderer->OnMouseMove(20, 20);
    renderer->UpdateCursor();
    qxfuzz::DrawOnce([](CQXRenderer*) {});
    // The program builds its table once; here every input does, so the
    // cursor it made goes with it.
    const CQXRCursorEntry* entry = renderer->FindCursor(u"fuzz");
    const qxplat::HCURSOR handle = entry ? entry->GetHandle() : nullptr;
    renderer->SetMouseCursor(nullptr);
    renderer->BuildCursorTable(nullptr);
    if (handle)
        qxplat::DestroyCursor(handle);
    qxfuzz::FreeUnused();
    return 0;
}
