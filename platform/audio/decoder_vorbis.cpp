// Ogg Vorbis through libvorbisfile, read from memory through callbacks.

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/vorbis_setup.h"

namespace qxplat {

void FoldVorbisFrame(const float* const* pcm, int channels, long i, float* left, float* right) {
    constexpr float h = 0.70710678f;  // -3 dB
    struct Gain {
        float l, r;
    };
    // Per channel count from 3 on, each channel's share of left and right.
    static constexpr Gain kFold[6][8] = {
        {{1, 0}, {h, h}, {0, 1}},
        {{1, 0}, {0, 1}, {h, 0}, {0, h}},
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}},
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0, 0}},
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h * h, h * h}, {0, 0}},
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h, 0}, {0, h}, {0, 0}},
    };
    if (channels < 3 || channels > 8) {
        *left = pcm[0][i];
        *right = pcm[channels >= 2 ? 1 : 0][i];
        return;
    }
    float l = 0.0f, r = 0.0f;
    for (int c = 0; c < channels; ++c) {
        const Gain g = kFold[channels - 3][c];
        l += g.l * pcm[c][i];
        r += g.r * pcm[c][i];
    }
    *left = l;
    *right = r;
}

namespace {

struct MemSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
    auto* src = static_cast<MemSource*>(source);
    if (size == 0 || count == 0)
        return 0;
    const size_t left = src->size - src->pos;
    size_t items = left / size;
    if (items > count)
        items = count;
    std::memcpy(ptr, src->data + src->pos, items * size);
    src->pos += items * size;
    return items;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
    auto* src = static_cast<MemSource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(src->pos);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(src->size);
    else if (whence != SEEK_SET)
        return -1;
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(src->size))
        return -1;
    src->pos = static_cast<size_t>(to);
    return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<MemSource*>(source)->pos); }

class VorbisDecoder final : public AudioDecoder {
public:
    ~VorbisDecoder() override {
        if (m_open)
            ov_clear(&m_vf);
    }
    bool Open(const uint8_t* data, size_t size);
    size_t Read(float* out, size_t frames) override;
    bool Seek(uint64_t frame) override;

private:
    MemSource m_src;
    OggVorbis_File m_vf{};
    bool m_open = false;
};

bool VorbisDecoder::Open(const uint8_t* data, size_t size) {
    m_src.data = data;
    m_src.size = size;
    const ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&m_src, &m_vf, nullptr, 0, callbacks) != 0)
        return false;  // ov_open_callbacks cleans up after itself on failure
    m_open = true;
    const vorbis_info* info = ov_info(&m_vf, -1);
    if (!info || info->channels < 1 || info->rate < static_cast<long>(kMinRate) ||
        info->rate > static_cast<long>(kMaxRate))
        return false;
    // More than two channels come out folded to stereo: their order is the
    // format's own, unlike a WAV file's, so the mixer's fold cannot take them.
    m_channels = info->channels > 2 ? 2u : static_cast<uint32_t>(info->channels);
    m_rate = static_cast<uint32_t>(info->rate);
    const ogg_int64_t total = ov_pcm_total(&m_vf, -1);
    m_length = total > 0 ? static_cast<uint64_t>(total) : 0;
    return true;
}

size_t VorbisDecoder::Read(float* out, size_t frames) {
    size_t done = 0;
    if (!m_open)
        return 0;
    int damaged = 0;
    while (done < frames) {
        float** pcm = nullptr;
        int link = 0;
        const size_t want = frames - done < 4096 ? frames - done : 4096;
        const long got = ov_read_float(&m_vf, &pcm, static_cast<int>(want), &link);
        if (got == OV_HOLE && ++damaged < 16)
            continue;  // a gap in the data: decoding goes on after it
        if (got < 0 && got != OV_HOLE) {
            // The library could not go on (its decoder would not set up, or a
            // link is bad): asked again it may go on half set up, so the
            // stream ends here.
            ov_clear(&m_vf);
            m_open = false;
            break;
        }
        if (got <= 0)
            break;
        const vorbis_info* info = ov_info(&m_vf, link);
        const int linkChannels = info ? info->channels : 1;
        for (long i = 0; i < got; ++i) {
            float* frame = out + (done + static_cast<size_t>(i)) * m_channels;
            if (m_channels == 1) {
                frame[0] = pcm[0][i];
            } else {
                // A chained link with other channels than the first is folded by its own.
                FoldVorbisFrame(pcm, linkChannels, i, &frame[0], &frame[1]);
            }
            for (uint32_t c = 0; c < m_channels; ++c)
                frame[c] = std::isfinite(frame[c]) ? frame[c] : 0.0f;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

bool VorbisDecoder::Seek(uint64_t frame) {
    if (frame > m_length || !m_open)
        return false;
    if (ov_pcm_seek(&m_vf, static_cast<ogg_int64_t>(frame)) == 0)
        return true;
    // A file whose end is cut or damaged cannot be searched, yet it still
    // plays: going back to the start opens it again instead, so a restart or
    // a loop of such a file works.
    if (frame != 0)
        return false;
    ov_clear(&m_vf);
    m_open = false;
    m_src.pos = 0;
    const ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    m_open = ov_open_callbacks(&m_src, &m_vf, nullptr, 0, callbacks) == 0;
    return m_open;
}

} // namespace

std::unique_ptr<AudioDecoder> OpenVorbisDecoder(const uint8_t* data, size_t size) {
    if (!data || size == 0)
        return nullptr;
    // libvorbis trusts parts of the setup header it should not, and a decoder
    // it cannot set up once it sets up half the second time: such a stream
    // would fail on the mixing thread, so it fails to open instead.
    if (!VorbisStreamsAreSafe(data, size))
        return nullptr;
    auto dec = std::make_unique<VorbisDecoder>();
    if (!dec->Open(data, size))
        return nullptr;
    return dec;
}

} // namespace qxplat
