/*
 * Builds a complete RIFF/WAVE file in memory: a 44-byte header (the RIFF chunk, a 16-byte fmt
 * chunk and the data chunk's header), followed by the samples. PutWaveLe writes every multi-byte
 * field little-endian, lowest byte first.
 */
#include "mono_wave.h"

namespace sampledata {

namespace {

void PutWaveLe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutWaveTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

} // namespace

std::vector<uint8_t> MonoWave(const std::vector<int16_t>& samples, int rate)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> wav;
    wav.reserve(44 + dataBytes);
    PutWaveTag(wav, "RIFF");
    // The RIFF size counts everything after its own 8 bytes, which is 36 header bytes plus the
    // data. For example, 1000 samples give 36 + 2000 = 2036.
    PutWaveLe(wav, 36 + dataBytes, 4);
    PutWaveTag(wav, "WAVE");
    PutWaveTag(wav, "fmt ");
    PutWaveLe(wav, 16, 4);
    PutWaveLe(wav, 1, 2);  // PCM
    PutWaveLe(wav, 1, 2);  // mono
    PutWaveLe(wav, static_cast<uint32_t>(rate), 4);
    PutWaveLe(wav, static_cast<uint32_t>(rate) * 2, 4);
    PutWaveLe(wav, 2, 2);   // bytes per frame
    PutWaveLe(wav, 16, 2);  // bits per sample
    PutWaveTag(wav, "data");
    PutWaveLe(wav, dataBytes, 4);
    for (int16_t s : samples)
        PutWaveLe(wav, static_cast<uint16_t>(s), 2);
    return wav;
}

} // namespace sampledata
