/*
 * Turns a run of RGB pictures into one in-memory Ogg file with a Theora stream (serial 1) and, on
 * request, a silent mono Vorbis stream (serial 2). EncodeTheoraClip checks the settings, sets up
 * the Theora encoder and writes the headers in stream order: the Theora id page, the Vorbis id
 * page, then the remaining headers of each. Each frame is then converted by RgbToPlanes into
 * padded Y'CbCr planes, encoded and flushed as its own page, with AudioTrack fed enough silence to
 * keep pace. AudioTrack's Init must succeed before Feed, and Feed(0) closes its stream.
 */
#include "platform/video/video_encode.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qxplat {

namespace {

// Sample rate of the silent track, which sets how many samples each frame adds: at 25 fps that is
// 882.
constexpr int kAudioRate = 22050;

void AppendPage(const ogg_page& pg, std::vector<uint8_t>* out) {
    out->insert(out->end(), pg.header, pg.header + pg.header_len);
    out->insert(out->end(), pg.body, pg.body + pg.body_len);
}

void Flush(ogg_stream_state* os, std::vector<uint8_t>* out) {
    ogg_page pg;
    while (ogg_stream_flush(os, &pg) > 0) AppendPage(pg, out);
}

void PageOut(ogg_stream_state* os, std::vector<uint8_t>* out) {
    ogg_page pg;
    while (ogg_stream_pageout(os, &pg) > 0) AppendPage(pg, out);
}

// Rounds to the nearest integer and clamps into 0..255, so out-of-range results saturate instead
// of wrapping.
uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Limited-range BT.601 planes with the picture at (px, py) in the coded frame,
// its edge pixels repeated into the padding; chroma averaged over each block.
void RgbToPlanes(const uint8_t* rgb, int w, int h, int px, int py, int fw, int fh, int sx, int sy,
                 std::vector<uint8_t>* y, std::vector<uint8_t>* cb, std::vector<uint8_t>* cr) {
    // Frame coordinates outside the picture clamp to its nearest edge pixel, which fills the
    // padding. With px = 3, frame columns 0..2 all read picture column 0.
    auto pixel = [&](int x, int yy) {
        const int cx = std::clamp(x - px, 0, w - 1), cy = std::clamp(yy - py, 0, h - 1);
        return rgb + (static_cast<size_t>(cy) * w + cx) * 3;
    };
    for (int yy = 0; yy < fh; ++yy)
        for (int x = 0; x < fw; ++x) {
            const uint8_t* p = pixel(x, yy);
            (*y)[static_cast<size_t>(yy) * fw + x] = ToByte(16 + (65.481 * p[0] + 128.553 * p[1] + 24.966 * p[2]) / 255);
        }
    // Chroma plane size and the luma block behind each chroma sample: 4:2:0 averages a 2x2 block
    // of four pixels, 4:2:2 a 2x1 pair, and 4:4:4 a single pixel.
    const int cw = fw >> sx, ch = fh >> sy, bw = 1 << sx, bh = 1 << sy;
    for (int yy = 0; yy < ch; ++yy)
        for (int x = 0; x < cw; ++x) {
            double u = 0, v = 0;
            for (int k = 0; k < bw * bh; ++k) {
                // k walks the block row by row: k % bw is the column offset and k / bw the row
                // offset.
                const uint8_t* p = pixel(x * bw + k % bw, yy * bh + k / bw);
                u += 128 + (-37.797 * p[0] - 74.203 * p[1] + 112.0 * p[2]) / 255;
                v += 128 + (112.0 * p[0] - 93.786 * p[1] - 18.214 * p[2]) / 255;
            }
            (*cb)[static_cast<size_t>(yy) * cw + x] = ToByte(u / (bw * bh));
            (*cr)[static_cast<size_t>(yy) * cw + x] = ToByte(v / (bw * bh));
        }
}

struct AudioTrack {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    bool ready = false;

    // Only the id header is flushed into bos. The comment and setup headers stay queued in os so
    // the caller can write them after every stream's id page.
    bool Init(std::vector<uint8_t>* bos) {
        vorbis_info_init(&vi);
        if (vorbis_encode_init_vbr(&vi, 1, kAudioRate, 0.1f) != 0) {
            vorbis_info_clear(&vi);
            return false;
        }
        vorbis_comment_init(&vc);
        vorbis_analysis_init(&vd, &vi);
        vorbis_block_init(&vd, &vb);
        ogg_stream_init(&os, 2);
        // Set before the headers are produced so that the destructor clears everything initialised
        // above. On the failure path only vi is cleared and ready stays false.
        ready = true;
        ogg_packet h[3];
        vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
        ogg_stream_packetin(&os, &h[0]);
        Flush(&os, bos);
        ogg_stream_packetin(&os, &h[1]);
        ogg_stream_packetin(&os, &h[2]);
        return true;
    }
    // Writes samples zeros into channel 0 (the track is mono), then drains every finished block
    // into packets in os. It makes no pages, so the caller pages them out.
    void Feed(int samples) {
        if (samples > 0) {
            float** buf = vorbis_analysis_buffer(&vd, samples);
            std::memset(buf[0], 0, sizeof(float) * static_cast<size_t>(samples));
        }
        vorbis_analysis_wrote(&vd, samples);  // 0 marks the end
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) ogg_stream_packetin(&os, &op);
        }
    }
    ~AudioTrack() {
        if (!ready) return;
        ogg_stream_clear(&os);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
};

} // namespace

bool EncodeTheoraClip(const VideoEncodeSettings& s, int frameCount, const VideoPictureSource& picture,
                      std::vector<uint8_t>* out) {
    // Picture offsets are limited to 0..255, and chromaShiftY may not exceed chromaShiftX, so only
    // 4:4:4, 4:2:2 and 4:2:0 get through.
    if (!out || !picture || frameCount <= 0 || s.width <= 0 || s.height <= 0 || s.width > 4096 ||
        s.height > 4096 || s.fpsNumerator <= 0 || s.fpsDenominator <= 0 || s.pictureX < 0 || s.pictureY < 0 ||
        s.pictureX > 255 || s.pictureY > 255 || s.chromaShiftX < 0 || s.chromaShiftX > 1 || s.chromaShiftY < 0 ||
        s.chromaShiftY > s.chromaShiftX)
        return false;
    out->clear();
    // The coded frame rounds the picture's far edge up to a multiple of 16. For example, pictureX
    // 10 with width 100 ends at 110 and gives a frame width of 112.
    const int fw = (s.pictureX + s.width + 15) & ~15, fh = (s.pictureY + s.height + 15) & ~15;
    const int sx = s.chromaShiftX, sy = s.chromaShiftY;

    th_info ti;
    th_info_init(&ti);
    ti.frame_width = static_cast<ogg_uint32_t>(fw);
    ti.frame_height = static_cast<ogg_uint32_t>(fh);
    ti.pic_width = static_cast<ogg_uint32_t>(s.width);
    ti.pic_height = static_cast<ogg_uint32_t>(s.height);
    ti.pic_x = static_cast<ogg_uint32_t>(s.pictureX);
    ti.pic_y = static_cast<ogg_uint32_t>(s.pictureY);
    ti.fps_numerator = static_cast<ogg_uint32_t>(s.fpsNumerator);
    ti.fps_denominator = static_cast<ogg_uint32_t>(s.fpsDenominator);
    ti.aspect_numerator = ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    ti.pixel_fmt = sx == 0 ? TH_PF_444 : (sy == 0 ? TH_PF_422 : TH_PF_420);
    ti.target_bitrate = 0;
    ti.quality = std::clamp(s.quality, 0, 63);
    int shift = 0;
    while ((1 << shift) < std::max(1, s.keyframeInterval)) ++shift;
    ti.keyframe_granule_shift = std::max(shift, 1);
    th_enc_ctx* enc = th_encode_alloc(&ti);
    th_info_clear(&ti);
    if (!enc) return false;
    ogg_uint32_t kf = static_cast<ogg_uint32_t>(std::max(1, s.keyframeInterval));
    th_encode_ctl(enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &kf, sizeof(kf));

    ogg_stream_state vs;
    ogg_stream_init(&vs, 1);
    th_comment tc;
    th_comment_init(&tc);
    ogg_packet op;
    // The Theora id header opens the file on a page of its own, then the Vorbis one.
    bool first = true;
    // The first packet out is the id header, so it alone goes onto a page before the Vorbis id
    // page.
    while (th_encode_flushheader(enc, &tc, &op) > 0) {
        ogg_stream_packetin(&vs, &op);
        if (first) Flush(&vs, out);
        first = false;
    }
    th_comment_clear(&tc);
    AudioTrack audio;
    // If Init fails, the video state is freed here. The audio destructor then does nothing because
    // ready is still false.
    if (s.withAudio && !audio.Init(out)) {
        ogg_stream_clear(&vs);
        th_encode_free(enc);
        return false;
    }
    Flush(&vs, out);
    if (audio.ready) Flush(&audio.os, out);

    std::vector<uint8_t> rgb(static_cast<size_t>(s.width) * s.height * 3);
    std::vector<uint8_t> y(static_cast<size_t>(fw) * fh), cb(static_cast<size_t>(fw >> sx) * (fh >> sy)),
        cr(cb.size());
    bool ok = true;
    double audioDone = 0;
    for (int i = 0; i < frameCount && ok; ++i) {
        // Cleared first so that any bytes the picture source leaves unwritten come out black.
        std::fill(rgb.begin(), rgb.end(), 0);
        picture(i, rgb.data());
        RgbToPlanes(rgb.data(), s.width, s.height, s.pictureX, s.pictureY, fw, fh, sx, sy, &y, &cb, &cr);
        th_ycbcr_buffer buf;
        buf[0] = {fw, fh, fw, y.data()};
        buf[1] = {fw >> sx, fh >> sy, fw >> sx, cb.data()};
        buf[2] = {fw >> sx, fh >> sy, fw >> sx, cr.data()};
        if (th_encode_ycbcr_in(enc, buf) != 0) {
            ok = false;
            break;
        }
        while (th_encode_packetout(enc, i == frameCount - 1, &op) > 0) ogg_stream_packetin(&vs, &op);
        // A page per frame, as players expect of video: a cut file loses only its last frames.
        Flush(&vs, out);
        if (audio.ready) {
            // Total samples due once frame i has ended. At 30000/1001 fps, frame 0 gives 735.735,
            // of which 735 is fed and the fraction carries over into the next frame's difference.
            const double until = (i + 1.0) * s.fpsDenominator / s.fpsNumerator * kAudioRate;
            audio.Feed(static_cast<int>(until - audioDone));
            audioDone += static_cast<int>(until - audioDone);
            // PageOut emits only full pages, so audio pages interleave between video pages instead
            // of one per frame.
            PageOut(&audio.os, out);
        }
    }
    Flush(&vs, out);
    if (audio.ready) {
        // Feed(0) tells the Vorbis encoder the input is over so it emits its last packets, which
        // the flush then writes.
        audio.Feed(0);
        Flush(&audio.os, out);
    }
    ogg_stream_clear(&vs);
    th_encode_free(enc);
    // On an encoder failure, the partial file is discarded, leaving out empty.
    if (!ok) out->clear();
    return ok;
}

} // namespace qxplat
