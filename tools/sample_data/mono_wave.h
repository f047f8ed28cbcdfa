#pragma once
// The sample sounds' file form: RIFF/WAVE, mono 16-bit PCM.

#include <cstdint>
#include <vector>

namespace sampledata {

// A whole wave file of the samples at the rate (frames per second).
std::vector<uint8_t> MonoWave(const std::vector<int16_t>& samples, int rate);

} // namespace sampledata
