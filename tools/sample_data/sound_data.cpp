// What the sound manager loads: a short synthesised chime as a RIFF/WAVE file
// and the alias table "audio.loc" that names it.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/str_loc_table.h"
#include "mono_wave.h"
#include "sample_data.h"

namespace sampledata {

namespace {

constexpr int kRate = 44100;

// Mono 16-bit PCM: two decaying partials, 0.6 s.
std::vector<uint8_t> ChimeWave() {
    const int frames = kRate * 6 / 10;
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames));
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = std::exp(-5.0 * t) * (0.6 * std::sin(2 * pi * 880.0 * t) + 0.3 * std::sin(2 * pi * 1320.0 * t));
        samples.push_back(static_cast<int16_t>(std::lround(v * 16000.0)));
    }
    return MonoWave(samples, kRate);
}

} // namespace

bool WriteSoundData() {
    if (!QX20::SetCurrentFolder(u"Common\\audio", false))
        return false;
    const std::vector<uint8_t> wav = ChimeWave();
    QX20::CGFile file;
    if (!file.Create(u"chime.wav") || !file.WriteBytes(wav.data(), static_cast<uint32_t>(wav.size())))
        return false;
    file.Close();

    QX20::CStrLocTable aliases;
    QX20::CGFile table;
    return aliases.SetValue(u"chime", u"chime.wav") && table.Create(u"audio.loc") && aliases.Write(table);
}

} // namespace sampledata
