// Loading a 1024 x 768 PNG as a texture (file layer, whole read, decode,
// surface of powers of two, level copy) against decoding the same bytes alone,
// in one run; the last line prints the ratio, what the texture path costs
// over the decoder.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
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
    qxbench::BenchRenderer bench{kW, kH};
    std::vector<uint8_t> bytes;
};
World g_world;
qxbench::Ratio g_ratio{"1024 x 768 PNG", "texture from file", "decode alone"};

bool SetUp() {
    World& w = g_world;
    w.bytes = PictureBytes();
    return w.bench.MakeFolder("texture") &&
           qxbench::WriteFile(w.bench.folder + "/big.png", w.bytes.data(), w.bytes.size()) && w.bench.Start("texture");
}

void TearDown() { g_world.bench.Stop(); }

void CreateTextureFromFile(benchmark::State& state) {
    qxbench::Timed(state, &g_ratio.fFirstSeconds, [] {
        CQXRTexture* t =
            g_world.bench.renderer->CreateTextureFromFile(0, D3DPOOL_MANAGED, false, u"big.png", nullptr, 1, 1);
        benchmark::DoNotOptimize(t);
        if (t)
            t->Release();
    });
}

void DecodeOnly(benchmark::State& state) {
    qxbench::Timed(state, &g_ratio.fSecondSeconds, [] {
        DecodedImage image;
        DecodeImage(g_world.bytes.data(), g_world.bytes.size(), &image);
        benchmark::DoNotOptimize(image.pixels.data());
    });
}

BENCHMARK(CreateTextureFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return qxbench::RunBenchmarks(argc, argv, "texture_load", &SetUp, &TearDown, g_ratio);
}
