#pragma once
// Writes small Ogg Theora clips (optionally with a silent Vorbis track) from
// RGB pictures: how tests, benchmarks and the sample-data builder make clips
// without shipping any.

#include <cstdint>
#include <functional>
#include <vector>

namespace qxplat {

struct VideoEncodeSettings {
    int width = 64;
    int height = 48;
    int fpsNumerator = 25;
    int fpsDenominator = 1;
    int quality = 48;           // 0..63
    int keyframeInterval = 64;  // at most this many frames between keyframes
    bool withAudio = false;     // adds a silent mono Vorbis track
    int chromaShiftX = 1;       // 1 halves chroma across, 0 keeps it whole
    int chromaShiftY = 1;       // 1 halves it down as well (4:2:0); needs chromaShiftX 1
    int pictureX = 0;           // where the picture sits inside the coded frame
    int pictureY = 0;
};

// Fills rgb (width x height x 3 bytes, red first, top row first) with frame index's picture.
using VideoPictureSource = std::function<void(int index, uint8_t* rgb)>;

// false when the settings are unusable or the encoder refuses them.
bool EncodeTheoraClip(const VideoEncodeSettings& settings, int frameCount, const VideoPictureSource& picture,
                      std::vector<uint8_t>* out);

} // namespace qxplat
