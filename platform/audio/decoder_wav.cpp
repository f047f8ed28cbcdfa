// RIFF/WAVE reader: integer PCM of 8, 16, 24 or 32 bits and IEEE float of 32
// or 64 bits, plain or in the extensible format.

#include <cmath>
#include <cstring>

#include "platform/audio/audio_decoder.h"

namespace qxplat {

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

// Assembled byte by byte, so the value is little-endian on any host and needs no alignment.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Decodes straight from the caller's bytes: Parse finds the format and data chunk once, then each
// Read converts frames from m_pos onward.
class WavDecoder final : public AudioDecoder {
public:
    bool Parse(const uint8_t* data, size_t size);
    size_t Read(float* out, size_t frames) override;
    bool Seek(uint64_t frame) override;

private:
    float Sample(const uint8_t* p) const;

    const uint8_t* m_pcm = nullptr;
    uint32_t m_blockAlign = 0;
    uint16_t m_bits = 0;
    bool m_float = false;
    uint64_t m_pos = 0;
};

bool WavDecoder::Parse(const uint8_t* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    // The RIFF size is often wrong in the wild; the chunks are walked against
    // the bytes actually present instead.
    size_t at = 12;
    bool haveFmt = false;
    uint16_t tag = 0;
    // A whole 8-byte chunk header must remain; the check after each step keeps at within size, so
    // this subtraction cannot wrap.
    while (size - at >= 8) {
        const uint8_t* chunk = data + at;
        const uint32_t chunkSize = Le32(chunk + 4);
        const size_t left = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the payload.
            if (chunkSize < 16 || chunkSize > left)
                return false;
            tag = Le16(chunk + 8);
            m_channels = Le16(chunk + 10);
            m_rate = Le32(chunk + 12);
            m_blockAlign = Le16(chunk + 20);
            m_bits = Le16(chunk + 22);
            if (tag == kTagExtensible) {
                // The sub-format lies at payload offset 24, so the extensible layout must be
                // complete.
                if (chunkSize < 40)
                    return false;
                tag = Le16(chunk + 8 + 24);  // first two bytes of the sub-format GUID
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The first data chunk ends the walk, so fmt must come before it and later chunks are
            // ignored.
            if (!haveFmt)
                return false;
            if (tag != kTagPcm && tag != kTagFloat)
                return false;
            if (m_channels == 0 || m_channels > kMaxChannels || m_rate < kMinRate || m_rate > kMaxRate)
                return false;
            m_float = tag == kTagFloat;
            const bool bitsOk = m_float ? (m_bits == 32 || m_bits == 64)
                                        : (m_bits == 8 || m_bits == 16 || m_bits == 24 || m_bits == 32);
            // Read steps bits/8 bytes per value with no padding, which this assures; for example,
            // stereo 24-bit needs a block align of 6.
            if (!bitsOk || m_blockAlign != m_channels * (m_bits / 8))
                return false;
            // A truncated file plays what it holds.
            const size_t bytes = chunkSize < left ? chunkSize : left;
            m_pcm = chunk + 8;
            // Whole frames only: 1003 bytes at block align 4 give 250 frames.
            m_length = bytes / m_blockAlign;
            return true;
        }
        // Unlike the data chunk, any other chunk cut short means damaged data.
        if (chunkSize > left)
            return false;
        // Chunks are padded to even sizes, so a 5-byte chunk advances 14 bytes; a missing final
        // pad byte trips the check below.
        at += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1);
        if (at > size)
            return false;
    }
    return false;
}

float WavDecoder::Sample(const uint8_t* p) const {
    switch (m_bits) {
    // Unsigned around 128: 0 gives -1, 255 gives 127/128.
    case 8: return (static_cast<int>(p[0]) - 128) * (1.0f / 128.0f);
    case 16: return static_cast<int16_t>(Le16(p)) * (1.0f / 32768.0f);
    case 24: {
        // Placed in the top of a 32-bit word, byte 2's high bit becomes the sign and the 32-bit
        // scale applies: bytes 00 00 80 give -1.
        const uint32_t u = static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                           static_cast<uint32_t>(p[2]) << 24;
        return static_cast<float>(static_cast<int32_t>(u)) * (1.0f / 2147483648.0f);
    }
    case 32:
        if (m_float) {
            float f;
            // NaN and infinities become silence.
            const uint32_t u = Le32(p);
            std::memcpy(&f, &u, 4);
            return std::isfinite(f) ? f : 0.0f;
        }
        return static_cast<float>(static_cast<int32_t>(Le32(p))) * (1.0f / 2147483648.0f);
    case 64: {
        const uint64_t u = Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &u, 8);
        // Out-of-range values would be undefined in the float conversion.
        return std::isfinite(d) && d < 16.0 && d > -16.0 ? static_cast<float>(d) : 0.0f;
    }
    default: return 0.0f;
    }
}

size_t WavDecoder::Read(float* out, size_t frames) {
    // Seek and Read keep m_pos within m_length, so this cannot wrap; at the end Read answers 0, as
    // it does after a Seek to m_length.
    const uint64_t left = m_length - m_pos;
    const size_t n = frames < left ? frames : static_cast<size_t>(left);
    const uint32_t step = m_bits / 8;
    const uint8_t* p = m_pcm + m_pos * m_blockAlign;
    // Fast path for 16-bit PCM without the per-value switch; the values match Sample.
    if (m_bits == 16 && !m_float) {
        const size_t values = n * m_channels;
        for (size_t i = 0; i < values; ++i, p += 2)
            out[i] = static_cast<int16_t>(Le16(p)) * (1.0f / 32768.0f);
    } else {
        const size_t values = n * m_channels;
        for (size_t i = 0; i < values; ++i, p += step)
            out[i] = Sample(p);
    }
    m_pos += n;
    return n;
}

bool WavDecoder::Seek(uint64_t frame) {
    if (frame > m_length)
        return false;
    m_pos = frame;
    return true;
}

} // namespace

std::unique_ptr<AudioDecoder> OpenWavDecoder(const uint8_t* data, size_t size) {
    // Empty or short data fails Parse's 12-byte check.
    if (!data)
        return nullptr;
    auto dec = std::make_unique<WavDecoder>();
    if (!dec->Parse(data, size))
        return nullptr;
    return dec;
}

} // namespace qxplat
