// Loading a generated level of 500 objects in five frames (written with the
// engine's own writers) against reading the same bytes in one plain pass, in
// one run; the last line prints both times and their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/log.h"
#include "core/mem_buffer.h"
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

constexpr int kFrames = 5;
constexpr int kObjectsPerFrame = 100;

struct World {
    CQXRenderer* renderer = nullptr;
    std::u16string path;
    std::string folder;
};
World* g_world = nullptr;
double g_loadSeconds = 0, g_plainSeconds = 0;

bool WriteSampleLevel(const std::u16string& path)
{
    auto* level = new CGLevel();
    auto* root = new CGLevelFrame();
    root->SetName(u"Inventory");
    level->SetRootFrame(root);
    for (int f = 0; f < kFrames; ++f) {
        auto* frame = new CGLevelFrame();
        const std::u16string name = u"Scene" + std::u16string(1, static_cast<char16_t>(u'0' + f));
        frame->SetName(name.c_str());
        root->AddFrame(frame);
        for (int i = 0; i < kObjectsPerFrame; ++i) {
            CGLevelObject* object = CreateLevelObject(0);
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
    const bool ok = file.Create(path.c_str()) && level->WriteLevelDataToFile(&file, nullptr, nullptr);
    file.Close();
    root->Release();
    level->CleanUp(nullptr);
    level->Release();
    return ok;
}

template <class Body>
void Timed(benchmark::State& state, double* seconds, Body&& body)
{
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++n;
    }
    if (n > 0)
        *seconds = total / static_cast<double>(n);
}

void LoadLevel(benchmark::State& state)
{
    Timed(state, &g_loadSeconds, [] {
        CGFile file;
        file.Open(g_world->path.c_str());
        auto* level = new CGLevel();
        const bool ok = level->Load(nullptr, &file, g_world->renderer, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(ok);
        level->CleanUp(nullptr);
        level->Release();
    });
}

void ReadBytesOnly(benchmark::State& state)
{
    Timed(state, &g_plainSeconds, [] {
        CGFile file;
        file.Open(g_world->path.c_str());
        CGMemBuffer buffer;
        const bool ok = file.ReadAll(buffer);
        benchmark::DoNotOptimize(ok);
    });
}

BENCHMARK(LoadLevel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBytesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    RegisterEventKinds();
    RegisterLevelObjectBase();
    World world;
    g_world = &world;
    world.folder = (std::filesystem::temp_directory_path() /
                    ("qx-bench-level-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
                       .string();
    std::filesystem::create_directories(world.folder);
    SetLogFolder(qxplat::Utf8ToUtf16(world.folder).c_str());
    world.path = qxplat::Utf8ToUtf16(world.folder + "/bench_level.dat");
    // Frames are read with a renderer; the reader needs no device of it.
    world.renderer = new CQXRenderer();
    if (!WriteSampleLevel(world.path)) {
        std::fprintf(stderr, "level_load: the sample level could not be written\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.renderer->Release();
    ShutdownLog();
    std::filesystem::remove_all(world.folder);
    if (g_loadSeconds > 0 && g_plainSeconds > 0)
        std::printf("\n%d-object level: load %.3f ms / plain read %.3f ms = %.1f\n", kFrames * kObjectsPerFrame,
                    g_loadSeconds * 1e3, g_plainSeconds * 1e3, g_loadSeconds / g_plainSeconds);
    return 0;
}
