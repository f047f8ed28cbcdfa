// Decoding a 640 x 480 clip through the clip layer (worker threads, frame queue,
// colour conversion) against libtheora alone on the same bytes. The layer aims
// to stay within 10% of libtheora alone.
//
// The machine is usually shared, so each comparison alternates passes of the
// two sides inside one benchmark and reports wall and CPU time of both; the
// fastest pass of each side is the figure least disturbed by other load. The
// layer does work libtheora alone does not: it turns every picture into BGR or
// BGRA pixels and hands it to another thread; the converter's own cost is
// measured separately below so the ratio can be read against it.

#include "platform/video/video_encode.h"
#include "platform/video/video_manager.h"
#include "platform/video/yuv_convert.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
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

// CPU time of the whole process, workers included: less at the mercy of a
// busy machine than wall time.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The same bytes through libogg and libtheora only: pages, packets, decoded
// planes, no colour conversion. Set up once, like the clip.
class DirectDecoder {
public:
    explicit DirectDecoder(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {
        th_info_init(&m_info);
        th_comment_init(&m_comment);
        ogg_sync_init(&m_sync);
    }
    ~DirectDecoder() {
        if (m_dec) th_decode_free(m_dec);
        th_setup_free(m_setup);
        th_comment_clear(&m_comment);
        th_info_clear(&m_info);
        if (m_streamInit) ogg_stream_clear(&m_stream);
        ogg_sync_clear(&m_sync);
    }
    DirectDecoder(const DirectDecoder&) = delete;
    DirectDecoder& operator=(const DirectDecoder&) = delete;

    // Decodes every frame once; answers the count.
    int Pass() {
        ogg_sync_reset(&m_sync);
        if (m_streamInit) ogg_stream_reset(&m_stream);
        char* buf = ogg_sync_buffer(&m_sync, static_cast<long>(m_bytes.size()));
        std::memcpy(buf, m_bytes.data(), m_bytes.size());
        ogg_sync_wrote(&m_sync, static_cast<long>(m_bytes.size()));
        int frames = 0;
        ogg_page page;
        ogg_packet op;
        while (ogg_sync_pageout(&m_sync, &page) == 1) {
            if (!m_streamInit) {
                ogg_stream_init(&m_stream, ogg_page_serialno(&page));
                m_streamInit = true;
            }
            ogg_stream_pagein(&m_stream, &page);
            while (ogg_stream_packetout(&m_stream, &op) == 1) {
                if (th_packet_isheader(&op)) {
                    if (!m_dec) th_decode_headerin(&m_info, &m_comment, &m_setup, &op);
                    continue;
                }
                if (!m_dec) m_dec = th_decode_alloc(&m_info, m_setup);
                if (!m_dec) return frames;
                th_decode_packetin(m_dec, &op, nullptr);
                th_ycbcr_buffer ycbcr;
                th_decode_ycbcr_out(m_dec, ycbcr);
                m_checksum += ycbcr[0].data[0];
                ++frames;
            }
        }
        benchmark::DoNotOptimize(m_checksum);
        return frames;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    th_info m_info;
    th_comment m_comment;
    th_setup_info* m_setup = nullptr;
    th_dec_ctx* m_dec = nullptr;
    ogg_sync_state m_sync;
    ogg_stream_state m_stream{};
    bool m_streamInit = false;
    int m_checksum = 0;
};

struct PassTimes {
    double wall = 0, cpu = 0;
    double bestWall = std::numeric_limits<double>::max(), bestCpu = std::numeric_limits<double>::max();
    int64_t frames = 0;

    template <class Fn>
    void Time(Fn&& pass) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        const int n = pass();
        const double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double c = ProcessCpuSeconds() - c0;
        if (n <= 0) return;
        wall += w;
        cpu += c;
        frames += n;
        bestWall = std::min(bestWall, w / n);
        bestCpu = std::min(bestCpu, c / n);
    }
    double WallPerFrame() const { return frames ? wall / static_cast<double>(frames) : 0; }
    double CpuPerFrame() const { return frames ? cpu / static_cast<double>(frames) : 0; }
};

struct Comparison {
    std::string name;
    PassTimes layer, direct;
};
std::vector<Comparison> g_comparisons;

// Playing the clip through, start to end, as fast as frames come, against
// libtheora alone, the two alternating. The clip is opened once (opening is
// timed on its own below) and restarted per pass.
void LayerVsDirect(benchmark::State& state, qxplat::VideoOutputMode mode) {
    const std::vector<uint8_t>& bytes = Clip();
    const int workers = static_cast<int>(state.range(0));
    // Frames taken per wake of the consumer: 1 hands over every frame on its own,
    // which costs a thread wake-up per frame; a game polling once per screen
    // refresh usually finds one or two waiting.
    const int batch = static_cast<int>(state.range(1));
    qxplat::VideoManager manager(workers);
    auto* src = new qxplat::VideoMemorySource(bytes.data(), bytes.size());
    qxplat::VideoClip* clip = manager.CreateVideoClip(src, mode);
    if (!clip) {
        delete src;
        state.SkipWithError("clip refused");
        return;
    }
    DirectDecoder direct(bytes);
    auto layerPass = [&] {
        clip->Restart();
        const int n = clip->GetNumFrames();
        for (int taken = 0; taken < n;) {
            clip->WaitForFrames(std::min(batch, n - taken), 10000);
            for (int ready = std::max(clip->GetReadyFrameCount(), 1); ready > 0 && taken < n; --ready, ++taken)
                clip->PopFrame();
        }
        return n;
    };
    Comparison cmp;
    bool layerFirst = false;
    for (auto _ : state) {
        // Alternating the order keeps a cache or clock effect of going first off one side.
        layerFirst = !layerFirst;
        if (layerFirst) cmp.layer.Time(layerPass);
        cmp.direct.Time([&] { return direct.Pass(); });
        if (!layerFirst) cmp.layer.Time(layerPass);
    }
    manager.DestroyVideoClip(clip);
    state.SetItemsProcessed(cmp.layer.frames + cmp.direct.frames);
    if (!cmp.layer.frames || !cmp.direct.frames) return;
    state.counters["layer_ms"] = cmp.layer.WallPerFrame() * 1e3;
    state.counters["direct_ms"] = cmp.direct.WallPerFrame() * 1e3;
    state.counters["layer_cpu_ms"] = cmp.layer.CpuPerFrame() * 1e3;
    state.counters["direct_cpu_ms"] = cmp.direct.CpuPerFrame() * 1e3;
    cmp.name = std::string(mode == qxplat::kVideoOutputBGRA ? "BGRA" : "BGR") + ", " + std::to_string(workers) +
               (workers > 1 ? " workers" : " worker") + (batch > 1 ? ", " + std::to_string(batch) + " a wake" : "");
    // Google Benchmark calls this again with more iterations; the longest run stands.
    for (Comparison& c : g_comparisons)
        if (c.name == cmp.name) {
            if (c.layer.frames < cmp.layer.frames) c = cmp;
            return;
        }
    g_comparisons.push_back(cmp);
}

// The colour conversion alone on one 640 x 480 4:2:0 picture, per kernel this CPU runs.
double g_convertPerFrame = 0;
const char* g_convertKernel = "";

void Convert(benchmark::State& state) {
    const auto kernel = static_cast<qxplat::YuvKernel>(state.range(0));
    const int bpp = static_cast<int>(state.range(1));
    if (!qxplat::YuvKernelSupported(kernel)) {
        state.SkipWithError("kernel not supported by this CPU");
        return;
    }
    std::vector<uint8_t> y(static_cast<size_t>(kWidth) * kHeight), u(y.size() / 4), v(y.size() / 4);
    uint32_t seed = 12345;
    for (auto* plane : {&y, &u, &v})
        for (uint8_t& b : *plane) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    qxplat::YuvPlanes planes;
    planes.data[0] = y.data();
    planes.data[1] = u.data();
    planes.data[2] = v.data();
    planes.stride[0] = kWidth;
    planes.stride[1] = planes.stride[2] = kWidth / 2;
    planes.width = kWidth;
    planes.height = kHeight;
    // Four frames in turn, like the clip's queue.
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * bpp * 4);
    int i = 0;
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        qxplat::ConvertYuv(planes, out.data() + out.size() / 4 * static_cast<size_t>(i++ % 4), kWidth, bpp, kernel);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    benchmark::DoNotOptimize(out.data());
    if (bpp == 3 && kernel == qxplat::BestYuvKernel() && frames) {
        g_convertPerFrame = seconds / static_cast<double>(frames);
        g_convertKernel = kernel == qxplat::YuvKernel::Avx512 ? "AVX-512"
                          : kernel == qxplat::YuvKernel::Avx2 ? "AVX2"
                                                              : "scalar";
    }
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

BENCHMARK_CAPTURE(LayerVsDirect, bgr, qxplat::kVideoOutputBGR)
    ->ArgNames({"workers", "batch"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(LayerVsDirect, bgra, qxplat::kVideoOutputBGRA)
    ->ArgNames({"workers", "batch"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK(Convert)
    ->ArgNames({"kernel", "bpp"})
    ->ArgsProduct({{static_cast<int>(qxplat::YuvKernel::Scalar), static_cast<int>(qxplat::YuvKernel::Avx2),
                    static_cast<int>(qxplat::YuvKernel::Avx512)},
                   {3, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(LayerOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_comparisons.empty()) std::printf("\nlayer / libtheora alone, per frame (aim: within 10%%):\n");
    for (const Comparison& c : g_comparisons) {
        const PassTimes& l = c.layer;
        const PassTimes& d = c.direct;
        std::printf("  %-26s wall %.3f / %.3f ms = %.2f   CPU %.3f / %.3f ms = %.2f   fastest passes %.3f / %.3f ms = %.2f\n",
                    c.name.c_str(), l.WallPerFrame() * 1e3, d.WallPerFrame() * 1e3, l.WallPerFrame() / d.WallPerFrame(),
                    l.CpuPerFrame() * 1e3, d.CpuPerFrame() * 1e3, l.CpuPerFrame() / d.CpuPerFrame(), l.bestWall * 1e3,
                    d.bestWall * 1e3, l.bestWall / d.bestWall);
    }
    if (g_convertPerFrame > 0 && !g_comparisons.empty()) {
        double directBest = std::numeric_limits<double>::max();
        for (const Comparison& c : g_comparisons) directBest = std::min(directBest, c.direct.bestWall);
        std::printf("the layer also converts each picture, which libtheora alone does not: %s BGR %.3f ms a frame, "
                    "%.0f%% of libtheora's fastest decode\n",
                    g_convertKernel, g_convertPerFrame * 1e3, 100.0 * g_convertPerFrame / directBest);
    }
    return 0;
}
