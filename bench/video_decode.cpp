// Decoding a 640 x 480 clip through the clip layer (worker threads, frame queue,
// colour conversion) against libtheora alone on the same bytes. The ratios of
// per-frame times are printed at the end; the layer aims to stay within 10%.
// Two workers is the usual case while a video plays: the renderer is one user
// of the video system and the video's holder another.

#include "platform/video/video_encode.h"
#include "platform/video/video_manager.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 100;

// A scrolling noisy texture over gradients, with a sliding block: detail and
// motion like filmed footage, so every frame costs real decoding.
const std::vector<uint8_t>& Clip() {
    static const std::vector<uint8_t> bytes = [] {
        qxplat::VideoEncodeSettings s;
        s.width = kWidth;
        s.height = kHeight;
        s.fpsNumerator = 25;
        s.quality = 48;
        s.keyframeInterval = 32;
        std::vector<uint8_t> out;
        qxplat::EncodeTheoraClip(s, kFrames, [](int i, uint8_t* rgb) {
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    uint8_t* p = rgb + (static_cast<size_t>(y) * kWidth + x) * 3;
                    const bool block = std::abs(x - (i * 6) % kWidth) < 60 && std::abs(y - 240) < 60;
                    const uint32_t n = static_cast<uint32_t>(x + 2 * i) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
                    const int grain = static_cast<int>((n * 2654435761u) >> 27);
                    p[0] = static_cast<uint8_t>(x / 3 + grain);
                    p[1] = static_cast<uint8_t>(y / 2 + grain);
                    p[2] = block ? 255 : static_cast<uint8_t>(((x ^ y) >> 2) + grain);
                }
        }, &out);
        return out;
    }();
    return bytes;
}

double g_layerPerFrame[2] = {0, 0}, g_directPerFrame = 0;
double g_layerCpuPerFrame = 0, g_directCpuPerFrame = 0;

// CPU time of the whole process, workers included: less at the mercy of a
// busy machine than wall time.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Playing the clip through, start to end, as fast as frames come: the clip is
// opened once (opening is timed on its own below) and restarted per pass.
void LayerDecode(benchmark::State& state, qxplat::VideoOutputMode mode) {
    const std::vector<uint8_t>& bytes = Clip();
    const int workers = static_cast<int>(state.range(0));
    qxplat::VideoManager manager(workers);
    auto* src = new qxplat::VideoMemorySource(bytes.data(), bytes.size());
    qxplat::VideoClip* clip = manager.CreateVideoClip(src, mode);
    if (!clip) {
        delete src;
        state.SkipWithError("clip refused");
        return;
    }
    double seconds = 0, cpu = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        clip->Restart();
        for (int i = 0; i < clip->GetNumFrames(); ++i) {
            clip->WaitForFrames(1, 10000);
            clip->PopFrame();
        }
        frames += clip->GetNumFrames();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - c0;
    }
    manager.DestroyVideoClip(clip);
    state.SetItemsProcessed(frames);
    if (!frames) return;
    state.counters["cpu_ms_per_frame"] = cpu * 1e3 / static_cast<double>(frames);
    if (mode == qxplat::kVideoOutputBGR && workers <= 2) g_layerPerFrame[workers - 1] = seconds / frames;
    if (mode == qxplat::kVideoOutputBGR && workers == 1) g_layerCpuPerFrame = cpu / frames;
}

// The same bytes through libogg and libtheora only: pages, packets, decoded
// planes, no colour conversion. The decoder is set up once, like the clip.
void DirectDecode(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Clip();
    th_info info;
    th_comment tc;
    th_info_init(&info);
    th_comment_init(&tc);
    th_setup_info* setup = nullptr;
    th_dec_ctx* dec = nullptr;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state os;
    bool osInit = false;
    double seconds = 0, cpu = 0;
    int64_t frames = 0;
    int checksum = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        ogg_sync_reset(&sync);
        if (osInit) ogg_stream_reset(&os);
        char* buf = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
        std::memcpy(buf, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        ogg_page page;
        ogg_packet op;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            if (!osInit) {
                ogg_stream_init(&os, ogg_page_serialno(&page));
                osInit = true;
            }
            ogg_stream_pagein(&os, &page);
            while (ogg_stream_packetout(&os, &op) == 1) {
                if (th_packet_isheader(&op)) {
                    if (!dec) th_decode_headerin(&info, &tc, &setup, &op);
                    continue;
                }
                if (!dec) dec = th_decode_alloc(&info, setup);
                if (!dec) break;
                th_decode_packetin(dec, &op, nullptr);
                th_ycbcr_buffer ycbcr;
                th_decode_ycbcr_out(dec, ycbcr);
                checksum += ycbcr[0].data[0];
                ++frames;
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - c0;
    }
    benchmark::DoNotOptimize(checksum);
    if (dec) th_decode_free(dec);
    th_setup_free(setup);
    th_comment_clear(&tc);
    th_info_clear(&info);
    if (osInit) ogg_stream_clear(&os);
    ogg_sync_clear(&sync);
    state.SetItemsProcessed(frames);
    if (!frames) return;
    state.counters["cpu_ms_per_frame"] = cpu * 1e3 / static_cast<double>(frames);
    g_directPerFrame = seconds / frames;
    g_directCpuPerFrame = cpu / frames;
}

// Opening and closing: headers, the frame index and the frame queue.
void LayerOpen(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Clip();
    qxplat::VideoManager manager(1);
    for (auto _ : state) {
        auto* src = new qxplat::VideoMemorySource(bytes.data(), bytes.size());
        qxplat::VideoClip* clip = manager.CreateVideoClip(src, qxplat::kVideoOutputBGR);
        if (!clip) {
            delete src;
            state.SkipWithError("clip refused");
            return;
        }
        manager.DestroyVideoClip(clip);
    }
}

BENCHMARK_CAPTURE(LayerDecode, bgr, qxplat::kVideoOutputBGR)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LayerDecode, bgra, qxplat::kVideoOutputBGRA)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DirectDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LayerOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int w = 0; w < 2; ++w)
        if (g_layerPerFrame[w] > 0 && g_directPerFrame > 0)
            std::printf("layer (BGR, %d worker%s) / libtheora alone, per frame: %.3f ms / %.3f ms = %.2f\n", w + 1,
                        w ? "s" : "", g_layerPerFrame[w] * 1e3, g_directPerFrame * 1e3,
                        g_layerPerFrame[w] / g_directPerFrame);
    if (g_layerCpuPerFrame > 0 && g_directCpuPerFrame > 0)
        std::printf("layer (BGR, 1 worker) / libtheora alone, CPU per frame: %.3f ms / %.3f ms = %.2f\n",
                    g_layerCpuPerFrame * 1e3, g_directCpuPerFrame * 1e3, g_layerCpuPerFrame / g_directCpuPerFrame);
    return 0;
}
