// What the sound manager loads: a short synthesised chime as a RIFF/WAVE file
// and the alias table "audio.loc" that names it.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/str_loc_table.h"
#include "sample_data.h"

namespace sampledata {

namespace {

constexpr int kRate = 44100;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Mono 16-bit PCM: two decaying partials, 0.6 s.
std::vector<uint8_t> ChimeWave() {
    const int frames = kRate * 6 / 10;
    std::vector<uint8_t> wav;
    PutTag(wav, "RIFF");
    PutU32(wav, static_cast<uint32_t>(36 + frames * 2));
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    PutU32(wav, 16);
    PutU16(wav, 1);  // PCM
    PutU16(wav, 1);  // mono
    PutU32(wav, kRate);
    PutU32(wav, kRate * 2);
    PutU16(wav, 2);
    PutU16(wav, 16);
    PutTag(wav, "data");
    PutU32(wav, static_cast<uint32_t>(frames * 2));
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = std::exp(-5.0 * t) * (0.6 * std::sin(2 * pi * 880.0 * t) + 0.3 * std::sin(2 * pi * 1320.0 * t));
        PutU16(wav, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 16000.0))));
    }
    return wav;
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
