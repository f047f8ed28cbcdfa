#pragma once
// The Ogg Theora reading behind one clip: header parsing, an index of the
// stream's frames and keyframes, decoding in order and repositioning.
// Private to platform/video; used by one thread at a time.

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qxplat {

class VideoDataSource;

// A decoded picture: copied out of the decoder, so that its conversion to
// pixels can run on another thread while the decoder goes on, or pointing
// into the decoder's own planes until its next decode.
struct YuvPicture {
    th_ycbcr_buffer planes{};
    std::unique_ptr<uint8_t[]> storage;
    size_t storageSize = 0;
    int picX = 0, picY = 0, picWidth = 0, picHeight = 0;
    th_pixel_fmt format = TH_PF_420;
    bool blank = true;  // nothing decoded yet: converts to black
};

// Converts the picture region into dst (stride in pixels; 3 bytes blue, green,
// red, or 4 with an opaque alpha byte).
void ConvertYuvPicture(const YuvPicture& pic, uint8_t* dst, int stridePixels, int bytesPerPixel);

class TheoraStream {
public:
    TheoraStream() = default;
    ~TheoraStream();
    TheoraStream(const TheoraStream&) = delete;
    TheoraStream& operator=(const TheoraStream&) = delete;

    // Reads the headers (Theora, and a Vorbis track's which are then ignored)
    // and indexes the frames. false when there is no complete Theora stream.
    bool Open(VideoDataSource* source);

    int PictureWidth() const { return static_cast<int>(m_info.pic_width); }
    int PictureHeight() const { return static_cast<int>(m_info.pic_height); }
    double Fps() const { return m_fps; }
    int FrameCount() const { return static_cast<int>(m_keyframe.size()); }
    int AudioChannels() const { return m_audioChannels; }
    int AudioRate() const { return m_audioRate; }
    // Whether this CPU converts the stream's pictures with a vector kernel.
    bool ConvertsQuickly() const;

    // Positions the decoder so that the next DecodeNext yields frame index.
    bool SeekToFrame(int index);
    // Decodes the next frame into out. false at the end of the stream. Without
    // copy, out points into the decoder and stays valid until the next decode or seek.
    bool DecodeNext(YuvPicture* out, bool copy = true);
    int NextFrameIndex() const { return m_next; }

private:
    bool ReadPage(ogg_page* page);
    void Rewind();
    bool NextDataPacket(ogg_packet* op);
    void Release();

    VideoDataSource* m_source = nullptr;
    ogg_sync_state m_sync{};
    ogg_stream_state m_video{};
    bool m_syncInit = false;
    bool m_videoInit = false;
    int m_serial = 0;
    th_info m_info{};
    th_comment m_comment{};
    bool m_infoInit = false;
    th_setup_info* m_setup = nullptr;
    th_dec_ctx* m_dec = nullptr;
    double m_fps = 0;
    int m_audioChannels = 0;
    int m_audioRate = 0;
    std::vector<uint8_t> m_keyframe;  // per frame: 1 for a keyframe
    int m_next = 0;
    bool m_haveImage = false;
};

} // namespace qxplat
