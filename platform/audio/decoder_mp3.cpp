// MPEG audio (MP3) through libmpg123, read from memory through its reader API
// so that seeking works without copying the data.

#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio/audio_decoder.h"

namespace qxplat {

namespace {

struct Mp3Source {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

mpg123_ssize_t Mp3Read(void* handle, void* buf, size_t bytes) {
    auto* src = static_cast<Mp3Source*>(handle);
    const size_t left = src->size - src->pos;
    const size_t n = bytes < left ? bytes : left;
    std::memcpy(buf, src->data + src->pos, n);
    src->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t Mp3Seek(void* handle, off_t offset, int whence) {
    auto* src = static_cast<Mp3Source*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<off_t>(src->pos);
    else if (whence == SEEK_END)
        base = static_cast<off_t>(src->size);
    else if (whence != SEEK_SET)
        return -1;
    const off_t to = base + offset;
    if (to < 0 || to > static_cast<off_t>(src->size))
        return -1;
    src->pos = static_cast<size_t>(to);
    return to;
}

// Junk before the first frame is skipped only this far, so that data that is
// not MPEG audio is refused quickly rather than decoded as noise.
constexpr long kResyncLimit = 4096;

class Mp3Decoder final : public AudioDecoder {
public:
    ~Mp3Decoder() override {
        if (m_mh) {
            mpg123_close(m_mh);
            mpg123_delete(m_mh);
        }
    }
    bool Open(const uint8_t* data, size_t size);
    size_t Read(float* out, size_t frames) override;
    bool Seek(uint64_t frame) override;

private:
    Mp3Source m_src;
    mpg123_handle* m_mh = nullptr;
    std::vector<int16_t> m_tmp;
    bool m_done = false;
};

bool Mp3Decoder::Open(const uint8_t* data, size_t size) {
    static std::once_flag s_init;
    static bool s_ready = false;
    std::call_once(s_init, [] { s_ready = mpg123_init() == MPG123_OK; });
    if (!s_ready)
        return false;
    m_src.data = data;
    m_src.size = size;
    int err = 0;
    m_mh = mpg123_new(nullptr, &err);
    if (!m_mh)
        return false;
    mpg123_param(m_mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(m_mh, MPG123_RESYNC_LIMIT, kResyncLimit, 0.0);
    // 16-bit output is built into every libmpg123; any standard rate, mono or stereo.
    mpg123_format_none(m_mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(m_mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(m_mh, Mp3Read, Mp3Seek, nullptr) != MPG123_OK)
        return false;
    if (mpg123_open_handle(m_mh, &m_src) != MPG123_OK)
        return false;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m_mh, &rate, &channels, &encoding) != MPG123_OK)
        return false;
    if (channels < 1 || channels > 2 || rate < static_cast<long>(kMinRate) || rate > static_cast<long>(kMaxRate) ||
        encoding != MPG123_ENC_SIGNED_16)
        return false;
    // The exact length and a frame index for exact seeking.
    if (mpg123_scan(m_mh) != MPG123_OK)
        return false;
    const off_t length = mpg123_length(m_mh);
    if (length <= 0)
        return false;
    m_rate = static_cast<uint32_t>(rate);
    m_channels = static_cast<uint32_t>(channels);
    m_length = static_cast<uint64_t>(length);
    return true;
}

size_t Mp3Decoder::Read(float* out, size_t frames) {
    size_t done = 0;
    while (done < frames && !m_done) {
        const size_t want = (frames - done) * m_channels;
        m_tmp.resize(want);
        size_t bytes = 0;
        const int rc = mpg123_read(m_mh, m_tmp.data(), want * sizeof(int16_t), &bytes);
        const size_t got = bytes / (sizeof(int16_t) * m_channels);
        for (size_t i = 0; i < got * m_channels; ++i)
            out[done * m_channels + i] = m_tmp[i] * (1.0f / 32768.0f);
        done += got;
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(m_mh, &rate, &channels, &encoding);
            // A change of layout mid-stream cannot be mixed as it is: end there.
            if (static_cast<uint32_t>(channels) != m_channels || static_cast<uint32_t>(rate) != m_rate)
                m_done = true;
        } else if (rc != MPG123_OK) {
            m_done = true;  // the end, or data too damaged to go on
        } else if (got == 0 && bytes == 0) {
            m_done = true;
        }
    }
    return done;
}

bool Mp3Decoder::Seek(uint64_t frame) {
    if (frame > m_length)
        return false;
    if (mpg123_seek(m_mh, static_cast<off_t>(frame), SEEK_SET) < 0)
        return false;
    m_done = false;
    return true;
}

} // namespace

std::unique_ptr<AudioDecoder> OpenMp3Decoder(const uint8_t* data, size_t size) {
    if (!data || size == 0)
        return nullptr;
    auto dec = std::make_unique<Mp3Decoder>();
    if (!dec->Open(data, size))
        return nullptr;
    return dec;
}

} // namespace qxplat
