// Loading a generated level of 500 objects in five frames (written with the
// engine's own writers) against reading the same bytes in one plain pass, in
// one run; the last line prints both times and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/file.h"
#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_variable.h"
#include "platform/text_convert.h"
#include "render/renderer.h"

using namespace QX20;

namespace {

// 5 frames of 100 objects each give the 500 objects named in g_ratio's label.
constexpr int kFrames = 5;
constexpr int kObjectsPerFrame = 100;

struct World {
    CQXRenderer* renderer = nullptr;
    std::u16string path;
    std::string folder;
};
World g_world;
// The two benchmarks fill the load and plain-read times through qxbench::Timed. RunBenchmarks
// prints the ratio line only when both times are positive, so a run filtered to one benchmark
// prints none.
qxbench::Ratio g_ratio{std::to_string(kFrames * kObjectsPerFrame) + "-object level", "load", "plain read"};

bool WriteSampleLevel(const std::u16string& path)
{
    auto* level = new CGLevel();
    auto* root = new CGLevelFrame();
    root->SetName(u"Inventory");
    level->SetRootFrame(root);
    for (int f = 0; f < kFrames; ++f) {
        auto* frame = new CGLevelFrame();
        // Frames are named Scene0 to Scene4, one digit each, which holds while kFrames stays at 10
        // or fewer.
        const std::u16string name = u"Scene" + std::u16string(1, static_cast<char16_t>(u'0' + f));
        frame->SetName(name.c_str());
        root->AddFrame(frame);
        for (int i = 0; i < kObjectsPerFrame; ++i) {
            CGLevelObject* object = CreateLevelObject(0);
            // The two letters are i % 26 and then i / 26. For example, i = 0 gives "_objaa", i =
            // 27 gives "_objbb" and i = 99 gives "_objvd", so all 100 names in a frame differ.
            const std::u16string objectName = name + u"_obj" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                              std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
            object->SetName(objectName.c_str());
            frame->AddChild(object);
            object->Release();
        }
        CGBasicLogicVariable* variable = CreateLogicVariable(EGLVK_Plain);
        variable->SetName((name + u"_done").c_str());
        frame->AddVariable(variable);
        variable->Release();
        frame->Release();
    }
    level->InitLogic();
    CGFile file;
    // ok is true only if the file was created and the record was written. Close runs either way.
    const bool ok = file.Create(path.c_str()) && WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
    file.Close();
    root->Release();
    level->CleanUp(nullptr);
    level->Release();
    return ok;
}

void LoadLevel(benchmark::State& state)
{
    // Each pass opens the file, reads it into a fresh level and cleans that level up, so the
    // measured time includes the teardown.
    qxbench::Timed(state, &g_ratio.fFirstSeconds, [] {
        CGFile file;
        file.Open(g_world.path.c_str());
        CGRecord r(file, CGRecord::Mode::Read, {.pRenderer = g_world.renderer});
        auto* level = new CGLevel();
        const bool ok = level->Load(nullptr, r);
        benchmark::DoNotOptimize(ok);
        level->CleanUp(nullptr);
        level->Release();
    });
}

void ReadBytesOnly(benchmark::State& state)
{
    // This is the baseline: the same bytes read into memory with no parsing.
    qxbench::Timed(state, &g_ratio.fSecondSeconds, [] {
        CGFile file;
        file.Open(g_world.path.c_str());
        CGMemBuffer buffer;
        const bool ok = file.ReadAll(buffer);
        benchmark::DoNotOptimize(ok);
    });
}

BENCHMARK(LoadLevel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBytesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

bool SetUp()
{
    // Both registrations come before WriteSampleLevel, which makes its objects and variables
    // through CreateLevelObject and CreateLogicVariable.
    RegisterEventKinds();
    RegisterLevelObjectBase();
    // MakeTempFolder also points the log here. An empty result fails the set-up, and RunBenchmarks
    // then reports it, calls TearDown and returns 1.
    g_world.folder = qxbench::MakeTempFolder("level");
    if (g_world.folder.empty())
        return false;
    g_world.path = qxplat::Utf8ToUtf16(g_world.folder + "/bench_level.dat");
    // Frames are read with a renderer; the reader needs no device of it.
    g_world.renderer = new CQXRenderer();
    return WriteSampleLevel(g_world.path);
}

void TearDown()
{
    // TearDown also runs after a failed SetUp, when the renderer may never have been made.
    if (g_world.renderer)
        g_world.renderer->Release();
    g_world.renderer = nullptr;
    // The log is closed first, then the folder is removed along with the level file. Nothing is
    // removed when the folder is empty.
    qxbench::RemoveTempFolder(g_world.folder);
}

} // namespace

int main(int argc, char** argv)
{
    return qxbench::RunBenchmarks(argc, argv, "level_load", &SetUp, &TearDown, g_ratio);
}
