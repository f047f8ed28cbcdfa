// Loading a 1024 x 768 PNG as a texture (file layer, whole read, decode,
// surface of powers of two, level copy) against decoding the same bytes alone,
// in one run; the last line prints the ratio, what the texture path costs
// over the decoder.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/log.h"
#include "platform/file_api.h"
#include "platform/image_decode.h"
#include "platform/image_encode.h"
#include "platform/text_convert.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "render/texture.h"

using namespace QX20;
using namespace qxplat;

namespace {

constexpr int kW = 1024, kH = 768;

class BenchHost : public IQXRenderCallback {
public:
    void SetEffectFolder(bool) override {}
    void SetDataFolder() override {}
    void OnFreeResources(CQXRenderer*, EDXResourceType) override {}
    void OnRecreateResources(CQXRenderer*, EDXResourceType) override {}
    void OnDeviceReady(CQXRenderer*) override {}
    void GetRenderSettings(CQXRenderer*, CQXRInitParams* p) override {
        p->m_nClientWidth = kW;
        p->m_nClientHeight = kH;
        p->m_fmtDefaultTexture = D3DFMT_A8R8G8B8;
        p->m_dwDefaultTextureFilter = 1;
        p->m_blWindowed = true;
    }
    int GetCursorResourceID(const char16_t*, const char16_t*) override { return 0; }
};

// A picture with detail everywhere, so the PNG is not trivially small.
std::vector<uint8_t> PictureBytes() {
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
    uint32_t s = 12345;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            s = s * 214013u + 2531011u;
            px[static_cast<size_t>(y) * kW + x] =
                0xFF000000u | static_cast<uint32_t>((x ^ y) & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
                ((s >> 16) & 0x3F);
        }
    std::vector<uint8_t> png;
    EncodePng(px.data(), kW, kH, true, &png);
    return png;
}

struct World {
    BenchHost host;
    HWND window = nullptr;
    CQXRenderer* renderer = nullptr;
    std::vector<uint8_t> bytes;
    std::string folder;
};
World* g_world = nullptr;
double g_textureSeconds = 0, g_decodeSeconds = 0;

bool SetUpWorld(World& w) {
    w.bytes = PictureBytes();
    w.folder = (std::filesystem::temp_directory_path() / ("qx-bench-texture-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))).string();
    std::filesystem::create_directories(w.folder);
    {
        std::FILE* f = std::fopen((w.folder + "/big.png").c_str(), "wb");
        if (!f)
            return false;
        std::fwrite(w.bytes.data(), 1, w.bytes.size(), f);
        std::fclose(f);
    }
    SetLogFolder(Utf8ToUtf16(w.folder).c_str());
    if (!InitPlatform())
        return false;
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"QX_BENCH_TEXTURE";
    RegisterClass(&wc);
    w.window = CreateWindow(u"QX_BENCH_TEXTURE", u"bench", WS_OVERLAPPEDWINDOW, 0, 0, kW, kH, nullptr);
    w.renderer = QXRender_CreateQXRenderer(&w.host, nullptr, w.window);
    return w.renderer && SetCurrentFolder(Utf8ToUtf16(w.folder).c_str(), true);
}

void TearDownWorld(World& w) {
    if (w.renderer)
        w.renderer->Release();
    if (w.window)
        DestroyWindow(w.window);
    ShutdownPlatform();
    ShutdownLog();
    std::filesystem::remove_all(w.folder);
}

template <class Work>
void Timed(benchmark::State& state, double* perItem, Work&& work) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    *perItem = total / static_cast<double>(state.iterations());
}

void CreateTextureFromFile(benchmark::State& state) {
    Timed(state, &g_textureSeconds, [] {
        CQXRTexture* t =
            g_world->renderer->CreateTextureFromFile(0, D3DPOOL_MANAGED, false, u"big.png", nullptr, 1, 1);
        benchmark::DoNotOptimize(t);
        if (t)
            t->Release();
    });
}

void DecodeOnly(benchmark::State& state) {
    Timed(state, &g_decodeSeconds, [] {
        DecodedImage image;
        DecodeImage(g_world->bytes.data(), g_world->bytes.size(), &image);
        benchmark::DoNotOptimize(image.pixels.data());
    });
}

BENCHMARK(CreateTextureFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    World world;
    g_world = &world;
    if (!SetUpWorld(world)) {
        std::fprintf(stderr, "texture_load: the renderer could not start\n");
        TearDownWorld(world);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TearDownWorld(world);
    if (g_textureSeconds > 0 && g_decodeSeconds > 0)
        std::printf("\n1024 x 768 PNG: texture from file %.3f ms / decode alone %.3f ms = %.2f\n",
                    g_textureSeconds * 1e3, g_decodeSeconds * 1e3, g_textureSeconds / g_decodeSeconds);
    return 0;
}
