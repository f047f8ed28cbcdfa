// Mixing cost: 16 looping voices for 10 s of 44100 Hz output, pulled in
// device-sized blocks. "cpu_of_realtime" is the CPU time spent per second of
// audio (aim: under 0.01).

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "platform/audio/audio.h"
#include "tests/platform/audio/audio_fixtures.h"

namespace {

using namespace qxplat;
using audiotest::Bytes;

// At 44100 Hz for 10 s one iteration must produce 441000 frames; in blocks of 1024 the loop at 54
// makes 431 calls (430 would give only 440320 frames), so 441344 frames are rendered, slightly
// over 10 s.
constexpr uint32_t kRate = 44100;
constexpr uint32_t kSeconds = 10;
constexpr uint32_t kBlock = 1024;
constexpr int kVoices = 16;

// The benchmark argument picks the voice mix. kMixed gives odd voices Vorbis streams and even
// voices WAV samples.
enum Kind { kWavSamples, kWavSamplesResampled, kOggStreams, kMixed };

void MixVoices(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    // The mixer runs at kRate with no output device, so the AudioRender calls below are the only
    // thing that pulls audio from it.
    AudioInitNoDevice(kRate);
    std::vector<Bytes> files;
    std::vector<AudioHandle> channels;
    for (int v = 0; v < kVoices; ++v) {
        const bool ogg = kind == kOggStreams || (kind == kMixed && v % 2 == 1);
        // Only kWavSamplesResampled writes its WAVs at 22050 Hz, half the mixing rate.
        const uint32_t rate = kind == kWavSamplesResampled ? 22050 : kRate;
        const auto sig = audiotest::Sine(220.0 + 37.0 * v, 0.05, rate);
        files.push_back(ogg ? audiotest::EncodeVorbis(rate, 2, rate * 3, sig)
                            : audiotest::MakeWav(rate, v % 2 ? 2 : 1, rate * 2 + v * 97, sig));
        const Bytes& f = files.back();
        AudioHandle ch = 0;
        if (ogg) {
            ch = AudioStreamCreateFile(true, f.data(), 0, f.size(), kAudioUnicode);
        } else {
            const AudioHandle s = AudioSampleLoad(true, f.data(), 0, static_cast<uint32_t>(f.size()), 8, 0x80020000);
            ch = AudioSampleGetChannel(s, false);
        }
        // Looping lets every voice keep sounding for all 10 s of each iteration, although the
        // lengths passed when the files were made are two or three times the rate.
        AudioChannelFlags(ch, kAudioChannelLoop, kAudioChannelLoop);
        AudioChannelSetAttribute(ch, kAudioAttribVolume, 0.8f);
        AudioChannelPlay(ch, false);
        channels.push_back(ch);
    }
    // Two floats per frame of the 1024-frame block.
    std::vector<float> out(kBlock * 2);
    double cpu = 0.0;
    for (auto _ : state) {
        // std::clock counts the process's CPU time, not wall time, so the counter reflects only
        // the mixing work.
        const std::clock_t start = std::clock();
        for (uint32_t done = 0; done < kRate * kSeconds; done += kBlock)
            AudioRender(out.data(), kBlock);
        cpu += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(out.data());
    }
    // CPU seconds per second of audio. For example, 3 iterations using 0.24 s of CPU in total give
    // 0.24 / 30 = 0.008, which is under the 0.01 aim.
    state.counters["cpu_of_realtime"] =
        cpu / (static_cast<double>(state.iterations()) * kSeconds);
    // This pairs with AudioInitNoDevice at the start, so each benchmark argument starts from a
    // fresh mixer.
    AudioFree();
}

// There are four runs, one per Kind value, with times reported in milliseconds.
BENCHMARK(MixVoices)
    ->ArgName("kind")
    ->Arg(kWavSamples)
    ->Arg(kWavSamplesResampled)
    ->Arg(kOggStreams)
    ->Arg(kMixed)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
