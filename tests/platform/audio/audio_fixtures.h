#pragma once
// Sound files made in the test: RIFF/WAVE bytes written field by field, and
// Ogg Vorbis encoded with libvorbisenc.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/vorbis_setup.h"
#include "support/le_bytes.h"
#include "support/ogg_page.h"

namespace audiotest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) { qxtest::PutLe16(b, v); }
inline void Put32(Bytes& b, uint32_t v) { qxtest::PutLe32(b, v); }
using qxtest::PutTag;

// One value per channel per frame, in -1..1.
using Signal = std::function<double(size_t frame, uint32_t channel)>;

inline Signal Sine(double hz, double amplitude, uint32_t rate) {
    return [=](size_t i, uint32_t) { return amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate); };
}

// 16-bit PCM (or `bits` integer PCM) WAV bytes.
inline Bytes MakeWav(uint32_t rate, uint32_t channels, size_t frames, const Signal& sig, uint32_t bits = 16) {
    Bytes pcm;
    for (size_t i = 0; i < frames; ++i) {
        for (uint32_t c = 0; c < channels; ++c) {
            const double v = sig(i, c);
            if (bits == 8) {
                pcm.push_back(static_cast<uint8_t>(std::lround(v * 127.0) + 128));
            } else if (bits == 16) {
                Put16(pcm, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
            } else if (bits == 24) {
                const int32_t s = static_cast<int32_t>(std::lround(v * 8388607.0));
                pcm.push_back(static_cast<uint8_t>(s));
                pcm.push_back(static_cast<uint8_t>(s >> 8));
                pcm.push_back(static_cast<uint8_t>(s >> 16));
            } else {
                Put32(pcm, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 2147483647.0))));
            }
        }
    }
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, static_cast<uint32_t>(36 + pcm.size()));
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    PutTag(b, "data");
    Put32(b, static_cast<uint32_t>(pcm.size()));
    b.insert(b.end(), pcm.begin(), pcm.end());
    return b;
}

// Ogg Vorbis bytes of the signal (VBR at the given quality).
inline Bytes EncodeVorbis(uint32_t rate, uint32_t channels, size_t frames, const Signal& sig, float quality = 0.4f) {
    Bytes out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, static_cast<long>(channels), static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_page og;
    ogg_packet op;
    auto putPage = [&] { out.insert(out.end(), og.header, og.header + og.header_len);
                         out.insert(out.end(), og.body, og.body + og.body_len); };
    ogg_packet hdr, hdrComm, hdrCode;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdrComm);
    ogg_stream_packetin(&os, &hdrCode);
    while (ogg_stream_flush(&os, &og) != 0)
        putPage();
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t chunk = at < frames ? std::min<size_t>(1024, frames - at) : 0;
        if (chunk == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (uint32_t c = 0; c < channels; ++c)
                    buf[c][i] = static_cast<float>(sig(at + i, c));
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            at += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    putPage();
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Root-mean-square of one channel of interleaved frames.
inline double Rms(const std::vector<float>& v, uint32_t channels, uint32_t channel, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(v[i * channels + channel]) * v[i * channels + channel];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

inline double Peak(const std::vector<float>& v, size_t from, size_t to) {
    double peak = 0.0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(v[i])));
    return peak;
}

// Upward zero crossings of one channel: a frequency estimate.
inline size_t ZeroCrossings(const std::vector<float>& v, uint32_t channels, size_t frames) {
    size_t n = 0;
    for (size_t i = 1; i < frames; ++i)
        if (v[(i - 1) * channels] < 0.0f && v[i * channels] >= 0.0f)
            ++n;
    return n;
}

// Where the Vorbis setup header (its type byte) starts in the bytes, or their size.
inline size_t SetupHeaderAt(const Bytes& ogg) {
    static const uint8_t kSetup[7] = {5, 'v', 'o', 'r', 'b', 'i', 's'};
    return static_cast<size_t>(std::search(ogg.begin(), ogg.end(), kSetup, kSetup + 7) - ogg.begin());
}

// The bytes with `count` bits of the setup header, `bit` bits after its start,
// set to `value`, and the page's checksum made right again: a damaged header
// no encoder writes, met by the reader and not refused for its checksum.
inline Bytes WithSetupBits(const Bytes& ogg, size_t bit, int count, uint32_t value) {
    Bytes b = ogg;
    const size_t at = SetupHeaderAt(ogg);
    if (at >= ogg.size())
        return {};
    for (int k = 0; k < count; ++k) {
        const size_t q = at * 8 + bit + static_cast<size_t>(k);
        if (q / 8 >= b.size())
            return {};
        b[q / 8] = static_cast<uint8_t>((b[q / 8] & ~(1u << (q % 8))) | (((value >> k) & 1u) << (q % 8)));
    }
    return qxtest::FixOggPageCrc(b, at) ? b : Bytes{};
}

// The bytes with one code length in the first codebook that stores a length
// for every entry made one shorter (`shorter`) or one longer: the lengths then
// make more codes than there are (two entries share one) or fewer (some bit
// strings decode to nothing). Empty when the stream has no such book.
inline Bytes WithCodeLengthChanged(const Bytes& ogg, bool shorter) {
    const size_t at = SetupHeaderAt(ogg);
    qxplat::VorbisSetup setup;
    if (at >= ogg.size() || !qxplat::ParseVorbisSetup(ogg.data() + at, ogg.size() - at, 2, &setup))
        return {};
    auto bits = [&](size_t bit, int count) {
        uint32_t v = 0;
        for (int k = 0; k < count; ++k) {
            const size_t q = at * 8 + bit + static_cast<size_t>(k);
            v |= static_cast<uint32_t>((ogg[q / 8] >> (q % 8)) & 1u) << k;
        }
        return v;
    };
    for (const qxplat::VorbisSetup::Book& book : setup.books) {
        // After the sync pattern, dimensions and entry count: the ordered and
        // sparse flags, then five bits (length - 1) per entry.
        if (bits(book.bit + 64, 1) != 0 || bits(book.bit + 65, 1) != 0 || book.entries < 2)
            continue;
        for (uint32_t i = 0; i < book.entries; ++i) {
            const size_t field = book.bit + 66 + 5 * size_t{i};
            const uint32_t stored = bits(field, 5);
            if (shorter ? stored > 0 : stored < 31)
                return WithSetupBits(ogg, field, 5, shorter ? stored - 1 : stored + 1);
        }
    }
    return {};
}

} // namespace audiotest
