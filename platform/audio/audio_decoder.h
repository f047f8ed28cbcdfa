#pragma once
// Incremental decoders of a sound file held in memory. The bytes are not
// copied: they must outlive the decoder.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qxplat {

class AudioDecoder {
public:
    static constexpr uint32_t kMaxChannels = 8;
    static constexpr uint32_t kMinRate = 1000;
    static constexpr uint32_t kMaxRate = 384000;

    virtual ~AudioDecoder() = default;

    uint32_t Rate() const { return m_rate; }
    uint32_t Channels() const { return m_channels; }
    // Total frames; 0 when the data holds none.
    uint64_t Length() const { return m_length; }

    // Up to `frames` interleaved float frames (Channels() values each) from
    // the current position; fewer only at the end or on damaged data.
    virtual size_t Read(float* out, size_t frames) = 0;
    // Moves to frame `frame` (0 .. Length()).
    virtual bool Seek(uint64_t frame) = 0;

    // Picks the decoder by the data's signature: RIFF/WAVE, Ogg, else MP3.
    // Null when the data is none of them or is damaged.
    static std::unique_ptr<AudioDecoder> Open(const uint8_t* data, size_t size);

protected:
    uint32_t m_rate = 0;
    uint32_t m_channels = 0;
    uint64_t m_length = 0;
};

// Left and right of frame i of a Vorbis stream's channels, folded by the
// format's channel order: 3 front left, centre, front right; 4 front and rear
// pairs; 5 and 6 front left, centre, front right, rear left, rear right (and
// the low-frequency channel, left out); 7 adds side pairs and a rear centre,
// 8 side and rear pairs. Centre and surround channels go in at -3 dB. One
// channel feeds both sides; two, or more than eight (no order is defined),
// give their first two.
void FoldVorbisFrame(const float* const* pcm, int channels, long i, float* left, float* right);

std::unique_ptr<AudioDecoder> OpenWavDecoder(const uint8_t* data, size_t size);
std::unique_ptr<AudioDecoder> OpenVorbisDecoder(const uint8_t* data, size_t size);
std::unique_ptr<AudioDecoder> OpenMp3Decoder(const uint8_t* data, size_t size);

} // namespace qxplat
