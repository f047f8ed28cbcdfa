/*
 * Decodes Theora video from an Ogg container read through a VideoDataSource, and converts decoded
 * pictures to packed pixels. Open reads the header packets of the Theora track and of an optional
 * Vorbis track; the Vorbis track only yields a channel count and rate. Open then checks sizes and
 * frame rate, allocates the decoder, and reads the whole stream once to note which frames are
 * keyframes. Playback uses Rewind, SeekToFrame and DecodeNext, which all pull packets through
 * NextDataPacket and ReadPage; m_next counts data packets consumed since the last rewind.
 * DecodeNext either points at the decoder's planes or copies them into the picture's own storage.
 */
#include "platform/video/theora_stream.h"

#include "platform/video/video_manager.h"
#include "platform/video/yuv_convert.h"

#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace qxplat {

namespace {

// Bytes asked of the source for each refill of the Ogg sync buffer.
constexpr int kReadChunk = 16384;
// Larger pictures are refused before any frame memory is reserved.
constexpr uint32_t kMaxPictureSide = 8192;
// The coded frame holds the picture at an offset of at most 255 pixels, in
// whole 16-pixel blocks: nothing larger is a sound stream, and the decoder
// sizes its buffers by the frame, not the picture.
constexpr uint32_t kMaxFrameSide = kMaxPictureSide + 256;

// Black with opaque alpha for 4-byte pixels; other sizes get zero bytes. Rows advance by the
// stride, so padding between rows is not written.
void FillBlack(uint8_t* dst, int w, int h, int stridePixels, int bpp) {
    for (int row = 0; row < h; ++row) {
        uint8_t* out = dst + static_cast<ptrdiff_t>(row) * stridePixels * bpp;
        std::memset(out, 0, static_cast<size_t>(w) * bpp);
        if (bpp == 4)
            for (int x = 0; x < w; ++x) out[x * 4 + 3] = 255;
    }
}

} // namespace

// A blank picture (no image decoded yet, or a failed copy) becomes black, so planes that may be
// unset are never read.
void ConvertYuvPicture(const YuvPicture& pic, uint8_t* dst, int stridePixels, int bytesPerPixel) {
    if (pic.blank) {
        FillBlack(dst, pic.picWidth, pic.picHeight, stridePixels, bytesPerPixel);
        return;
    }
    YuvPlanes planes;
    for (int i = 0; i < 3; ++i) {
        planes.data[i] = pic.planes[i].data;
        planes.stride[i] = pic.planes[i].stride;
    }
    planes.picX = pic.picX;
    planes.picY = pic.picY;
    planes.width = pic.picWidth;
    planes.height = pic.picHeight;
    // Example: a 640x480 picture in 4:2:0 has 320x240 chroma planes, one shift on each axis; 4:2:2
    // shifts only x, and 4:4:4 shifts neither.
    planes.shiftX = pic.format == TH_PF_444 ? 0 : 1;
    planes.shiftY = pic.format == TH_PF_420 ? 1 : 0;
    ConvertYuv(planes, dst, stridePixels, bytesPerPixel, BestYuvKernel());
}

TheoraStream::~TheoraStream() { Release(); }

// True only when a vector kernel is available and the stream's x offset and chroma layout suit it.
bool TheoraStream::ConvertsQuickly() const {
    YuvPlanes layout;
    layout.picX = static_cast<int>(m_info.pic_x);
    layout.shiftX = m_info.pixel_fmt == TH_PF_444 ? 0 : 1;
    return BestYuvKernel() != YuvKernel::Scalar && YuvVectorLayout(layout);
}

// Each part is freed only if its init ran, so Release can be called repeatedly and on a
// half-opened stream.
void TheoraStream::Release() {
    if (m_dec) th_decode_free(m_dec);
    m_dec = nullptr;
    if (m_setup) th_setup_free(m_setup);
    m_setup = nullptr;
    if (m_infoInit) {
        th_info_clear(&m_info);
        th_comment_clear(&m_comment);
        m_infoInit = false;
    }
    if (m_videoInit) ogg_stream_clear(&m_video);
    m_videoInit = false;
    if (m_syncInit) ogg_sync_clear(&m_sync);
    m_syncInit = false;
}

bool TheoraStream::ReadPage(ogg_page* page) {
    for (;;) {
        const int r = ogg_sync_pageout(&m_sync, page);
        if (r == 1) return true;
        if (r < 0) continue;  // skipped bytes that were no page
        char* buf = ogg_sync_buffer(&m_sync, kReadChunk);
        if (!buf) return false;
        const int n = m_source->read(buf, kReadChunk);
        // End of data or a read error ends the stream; a page cut off by the end is never
        // returned.
        if (n <= 0) return false;
        // The min keeps a source reporting more than asked from marking bytes past the buffer as
        // written.
        ogg_sync_wrote(&m_sync, std::min(n, kReadChunk));
    }
}

bool TheoraStream::Open(VideoDataSource* source) {
    Release();
    m_source = source;
    ogg_sync_init(&m_sync);
    m_syncInit = true;
    th_info_init(&m_info);
    th_comment_init(&m_comment);
    m_infoInit = true;

    vorbis_info vi;
    vorbis_comment vc;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    ogg_stream_state audio{};
    bool audioInit = false;
    int audioSerial = 0;
    int videoHeaders = 0, audioHeaders = 0;
    bool failed = false;

    // Header parsing always starts from the beginning, whatever the source's position.
    m_source->seek(0);
    ogg_page page;
    ogg_packet op;
    // Stops once three Theora headers are in and the sound track, if one was found, has its three
    // too.
    while (!failed && !(videoHeaders == 3 && (!audioInit || audioHeaders == 3))) {
        if (!ReadPage(&page)) break;
        const int serial = ogg_page_serialno(&page);
        // Only beginning-of-stream pages start tracks. The first packet decides whether a track is
        // Theora or Vorbis; a second track of either kind is dropped.
        if (ogg_page_bos(&page)) {
            ogg_stream_state probe;
            if (ogg_stream_init(&probe, serial) != 0) break;
            bool kept = false;
            if (ogg_stream_pagein(&probe, &page) == 0 && ogg_stream_packetout(&probe, &op) == 1) {
                if (!m_videoInit && th_decode_headerin(&m_info, &m_comment, &m_setup, &op) > 0) {
                    m_video = probe;  // the state's buffers move with it
                    m_videoInit = kept = true;
                    m_serial = serial;
                    videoHeaders = 1;
                } else if (!audioInit && vorbis_synthesis_idheader(&op) == 1 &&
                           vorbis_synthesis_headerin(&vi, &vc, &op) == 0) {
                    audio = probe;
                    audioInit = kept = true;
                    audioSerial = serial;
                    audioHeaders = 1;
                }
            }
            if (!kept) ogg_stream_clear(&probe);
            continue;
        }
        // Pages of any other track are ignored.
        if (m_videoInit && serial == m_serial) ogg_stream_pagein(&m_video, &page);
        else if (audioInit && serial == audioSerial) ogg_stream_pagein(&audio, &page);
        while (m_videoInit && videoHeaders < 3) {
            const int r = ogg_stream_packetout(&m_video, &op);
            if (r == 0) break;
            // A zero result means a data packet came before all three headers; it fails the open
            // just as an error does.
            if (r < 0 || th_decode_headerin(&m_info, &m_comment, &m_setup, &op) <= 0) {
                failed = true;
                break;
            }
            ++videoHeaders;
        }
        while (audioInit && audioHeaders < 3) {
            const int r = ogg_stream_packetout(&audio, &op);
            if (r == 0) break;
            if (r < 0 || vorbis_synthesis_headerin(&vi, &vc, &op) != 0) {
                // A broken sound track costs nothing: it is never played.
                ogg_stream_clear(&audio);
                audioInit = false;
                audioHeaders = 0;
                break;
            }
            ++audioHeaders;
        }
    }
    // Channels and rate are set only when all three Vorbis headers parsed.
    if (audioInit && audioHeaders == 3) {
        m_audioChannels = vi.channels;
        m_audioRate = static_cast<int>(vi.rate);
    }
    // The sound track's stream state never outlives Open: it is described here, not decoded.
    if (audioInit) ogg_stream_clear(&audio);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);

    if (failed || videoHeaders < 3) {
        Release();
        return false;
    }
    // A zero denominator gives 0 fps, which fails the range test below; the negated form of that
    // test would also reject NaN.
    const double fps = m_info.fps_denominator == 0 ? 0.0 : static_cast<double>(m_info.fps_numerator) / m_info.fps_denominator;
    // Example: a 640x360 picture at pic_y 4 in a 640x368 frame passes, since 4 + 360 ≤ 368.
    if (m_info.pic_width == 0 || m_info.pic_height == 0 || m_info.pic_width > kMaxPictureSide ||
        m_info.pic_height > kMaxPictureSide || m_info.frame_width > kMaxFrameSide ||
        m_info.frame_height > kMaxFrameSide || !(fps >= VideoClip::kMinFps && fps <= VideoClip::kMaxFps) ||
        m_info.pic_x + m_info.pic_width > m_info.frame_width ||
        m_info.pic_y + m_info.pic_height > m_info.frame_height) {
        Release();
        return false;
    }
    m_fps = fps;
    // Allocated before indexing, so the decoder exists whenever Open returns true.
    m_dec = th_decode_alloc(&m_info, m_setup);
    if (!m_dec) {
        Release();
        return false;
    }

    // Index every frame once: it gives the frame count even for a cut file,
    // and the keyframes that seeking restarts from.
    Rewind();
    while (NextDataPacket(&op)) m_keyframe.push_back(th_packet_iskeyframe(&op) == 1 ? 1 : 0);
    // A track with headers but no data packets is refused, so m_keyframe is never empty after
    // success.
    if (m_keyframe.empty()) {
        Release();
        return false;
    }
    Rewind();
    return true;
}

// Resets reading and the packet stream but not the decoder; SeekToFrame feeds it a keyframe first
// to restart its state.
void TheoraStream::Rewind() {
    m_source->seek(0);
    ogg_sync_reset(&m_sync);
    ogg_stream_reset(&m_video);
    m_next = 0;
}

// Header packets met again after a rewind are skipped, so data packets count from frame 0.
bool TheoraStream::NextDataPacket(ogg_packet* op) {
    for (;;) {
        const int r = ogg_stream_packetout(&m_video, op);
        if (r == 1) {
            if (th_packet_isheader(op)) continue;
            return true;
        }
        if (r < 0) continue;  // a gap in the stream; decoding goes on with what follows
        ogg_page page;
        if (!ReadPage(&page)) return false;
        // Pages of other tracks, such as sound, are dropped.
        if (ogg_page_serialno(&page) == m_serial) ogg_stream_pagein(&m_video, &page);
    }
}

// Leaves the stream so that the next DecodeNext gives frame index. Example: keyframes at 0 and 30,
// index 42. key becomes 30, and packets 0..29 are skipped without decoding. Packets 30..41 are
// decoded without output, and DecodeNext then yields 42.
bool TheoraStream::SeekToFrame(int index) {
    if (!m_dec) return false;
    // index may equal FrameCount, a position past the last frame; the key search steps back from
    // there before indexing m_keyframe.
    index = std::clamp(index, 0, FrameCount());
    // Restart from the last keyframe at or before the target, decoding the frames
    // between without converting them.
    int key = index;
    while (key > 0 && (key >= FrameCount() || !m_keyframe[static_cast<size_t>(key)])) --key;
    Rewind();
    ogg_packet op;
    while (m_next < key) {
        if (!NextDataPacket(&op)) return false;
        ++m_next;
    }
    while (m_next < index) {
        if (!NextDataPacket(&op)) return false;
        // A packet that fails to decode is passed over. m_haveImage records that some packet has
        // decoded, so a later picture is not blank.
        if (th_decode_packetin(m_dec, &op, nullptr) >= 0) m_haveImage = true;
        ++m_next;
    }
    return true;
}

// With copy false, the planes point into the decoder and stay valid only until its next decode.
// With copy true, each plane is copied into out->storage with rows packed.
bool TheoraStream::DecodeNext(YuvPicture* out, bool copy) {
    if (!m_dec) return false;
    ogg_packet op;
    if (!NextDataPacket(&op)) return false;
    ++m_next;
    // A duplicate frame (1) shows the last picture again; a broken packet keeps it too.
    if (th_decode_packetin(m_dec, &op, nullptr) >= 0) m_haveImage = true;
    out->picX = static_cast<int>(m_info.pic_x);
    out->picY = static_cast<int>(m_info.pic_y);
    out->picWidth = PictureWidth();
    out->picHeight = PictureHeight();
    out->format = m_info.pixel_fmt;
    th_ycbcr_buffer buf;
    // With no image decoded since Open, or when output fails, the picture is marked blank instead
    // of reading planes.
    out->blank = !m_haveImage || th_decode_ycbcr_out(m_dec, buf) != 0;
    if (out->blank) return true;
    if (!copy) {
        // Converted right away on this thread, before the decoder reuses these planes.
        for (int i = 0; i < 3; ++i) out->planes[i] = buf[i];
        return true;
    }
    size_t total = 0;
    // Example: a 640x480 frame in 4:2:0 needs 307200 + 2 × 76800 = 460800 bytes.
    for (const th_img_plane& p : buf) total += static_cast<size_t>(p.width) * p.height;
    // Storage only grows, so later frames of the same size reuse it without allocating.
    if (out->storageSize < total) {
        // Runs on a worker: a failed allocation shows black instead of throwing there.
        out->storage.reset(new (std::nothrow) uint8_t[total]);
        out->storageSize = out->storage ? total : 0;
        if (!out->storage) {
            out->blank = true;
            return true;
        }
    }
    uint8_t* at = out->storage.get();
    for (int i = 0; i < 3; ++i) {
        const th_img_plane& p = buf[i];
        for (int row = 0; row < p.height; ++row)
            std::memcpy(at + static_cast<size_t>(row) * p.width, p.data + static_cast<ptrdiff_t>(row) * p.stride,
                        static_cast<size_t>(p.width));
        out->planes[i] = p;
        // Rows are packed, so each plane's stride becomes its width.
        out->planes[i].stride = p.width;
        out->planes[i].data = at;
        at += static_cast<size_t>(p.width) * p.height;
    }
    return true;
}

} // namespace qxplat
