#pragma once
// Video playback: a manager with a few decoding threads and clips that turn an
// Ogg Theora stream into a queue of ready frames. The engine opens clips from
// memory through VideoDataSource and pulls one due frame per update; decoding
// runs ahead on the worker threads so the main thread only copies pixels.
//
// Threading: every public call is made from one thread (the engine's main
// thread). The workers touch a clip's data source and decoder only, and hand
// frames over under the manager's lock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qxplat {

// Where a clip's bytes come from. read, seek, size and tell are called from a
// worker thread while the clip lives; the clip owns the source. The lower-case
// names are the ones the engine's own source overrides.
class VideoDataSource {
public:
    virtual ~VideoDataSource() = default;
    // Copies up to n bytes from the current position; answers the count copied (0 at the end).
    virtual int read(void* dst, int n) = 0;
    virtual void seek(uint64_t pos) = 0;
    virtual uint64_t size() = 0;
    virtual uint64_t tell() = 0;
    // A short text naming the source.
    virtual std::string repr() { return "source"; }
};

// A source over its own copy of a byte block.
class VideoMemorySource : public VideoDataSource {
public:
    VideoMemorySource(const void* data, size_t size);
    int read(void* dst, int n) override;
    void seek(uint64_t pos) override;
    uint64_t size() override { return m_data.size(); }
    uint64_t tell() override { return m_pos; }
    std::string repr() override { return "memory"; }

private:
    std::vector<uint8_t> m_data;
    uint64_t m_pos = 0;
};

// Pixel layouts of decoded frames. The numbers are the ones the engine passes.
enum VideoOutputMode : int {
    kVideoOutputBGR = 4,   // 3 bytes: blue, green, red
    kVideoOutputBGRA = 5,  // 4 bytes: blue, green, red, 255 (an ARGB word in memory order)
};

class VideoManager;
class TheoraStream;
struct YuvPicture;

// One decoded picture. Pixels stay valid until the frame is popped, the clip
// seeks, or the clip is destroyed.
class VideoFrame {
public:
    VideoFrame();
    ~VideoFrame();
    VideoFrame(const VideoFrame&) = delete;
    VideoFrame& operator=(const VideoFrame&) = delete;

    const uint8_t* GetBuffer() const { return m_pixels; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_stride; }  // pixels per row
    int GetFrameNumber() const { return m_number; }
    double GetTimeToDisplay() const { return m_time; }  // on the clip's clock

private:
    friend class VideoClip;
    enum class State { Free, Decoded, Converting, Converted };
    std::unique_ptr<uint8_t[]> m_storage;
    uint8_t* m_pixels = nullptr;  // within m_storage, on a cache-line boundary
    std::unique_ptr<YuvPicture> m_yuv;  // the decoder's picture, until converted
    State m_state = State::Free;
    uint64_t m_generation = 0;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    int m_number = 0;
    double m_time = 0;
};

class VideoClip {
public:
    // The frame rates a clip may have; a stream outside them is refused as damaged.
    static constexpr double kMinFps = 1.0 / 1000.0;
    static constexpr double kMaxFps = 1000.0;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_stride; }
    int GetBytesPerPixel() const { return m_bpp; }
    VideoOutputMode GetOutputMode() const { return m_mode; }
    int GetNumFrames() const { return m_numFrames; }
    double GetFPS() const { return m_fps; }
    double GetDuration() const { return m_duration; }
    bool HasAudio() const { return m_audioChannels > 0; }
    int GetAudioChannels() const { return m_audioChannels; }
    int GetAudioRate() const { return m_audioRate; }
    std::string GetName() const { return m_name; }

    // Seconds into the clip (within one pass when it loops).
    double GetTimePosition() const;
    // The frame due now, or null. Frames whose time on screen ended more than
    // kDropLateness ago are dropped on the way while a newer one is queued; the
    // returned frame stays queued until PopFrame.
    VideoFrame* GetNextFrame();
    // Gives the front frame back to the decoder.
    void PopFrame();
    int GetReadyFrameCount() const;
    int GetDroppedFrameCount() const;
    // Blocks until count frames are queued, decoding has ended, or timeoutMs passed.
    bool WaitForFrames(int count, int timeoutMs);

    void Play();
    void Pause();
    bool IsPaused() const;
    // The last frame has been shown for its time and nothing more will come.
    bool IsDone() const;
    void SetAutoRestart(bool on);
    bool GetAutoRestart() const;
    void SetPlaybackSpeed(float speed);
    float GetPlaybackSpeed() const;
    // Pause and go back to the start.
    void Stop();
    // Moves the clock to the given second; decoding resumes at the frame shown then.
    void Seek(double seconds);
    // Decoding starts again from the first frame, clock at 0; play state is kept.
    void Restart();

    static constexpr double kDropLateness = 0.1;

private:
    friend class VideoManager;
    explicit VideoClip(VideoManager* owner);
    ~VideoClip();
    bool Open(VideoDataSource* source, VideoOutputMode mode, int precached, bool pow2Stride);
    void SeekLocked(double seconds);
    void ReturnReadyLocked();

    // Worker side. A task is chosen and finished under the manager's lock and run
    // outside it. Decoding (and seeking) is one task at a time per clip. A decode
    // usually converts its picture too; where conversion is slow and there are
    // several workers, the picture is copied out and converted as a task of its
    // own, so another worker converts one frame while the decoder works on the next.
    struct Task {
        enum Kind { Seek, Decode, Convert } kind = Decode;
        int seekFrame = 0;
        bool loop = false;
        // Convert on this worker right after decoding, straight from the decoder's
        // planes: with one worker nothing could overlap the two, and a vector
        // conversion costs less than copying the planes and handing them over.
        bool fused = false;
        VideoFrame* frame = nullptr;
        uint64_t generation = 0;
        bool ended = false;
        double endTime = 0;
    };
    bool CanDecodeLocked() const;
    VideoFrame* ConvertibleLocked() const;
    int PriorityLocked() const;
    Task TakeTaskLocked(bool convert);
    void RunTask(Task& t);
    // Answers whether a caller waiting on the clip may now see a change.
    bool FinishTaskLocked(Task& t);
    void FlushPipelineLocked();
    // Frames went back to the free list: wakes the workers if there were none before.
    void FramesFreedLocked(bool noneFreeBefore);

    VideoManager* m_owner;
    std::unique_ptr<VideoDataSource> m_source;
    std::unique_ptr<TheoraStream> m_stream;
    std::string m_name;
    VideoOutputMode m_mode = kVideoOutputBGR;
    int m_width = 0, m_height = 0, m_stride = 0, m_bpp = 3;
    int m_numFrames = 0;
    double m_fps = 0, m_duration = 0;
    int m_audioChannels = 0, m_audioRate = 0;
    bool m_quickConvert = false;

    // Decoder position, touched only by the worker running this clip's task.
    double m_passStart = 0;  // clock time of frame 0 of the pass being decoded

    // Shared state, under the manager's lock.
    std::vector<std::unique_ptr<VideoFrame>> m_frames;
    std::vector<VideoFrame*> m_free;
    std::deque<VideoFrame*> m_pipeline;  // decoded, in order, waiting for conversion
    std::deque<VideoFrame*> m_ready;
    bool m_decoding = false;
    int m_lastDecoder = -1;  // worker index
    int m_tasks = 0;  // tasks of this clip running on workers
    bool m_seekPending = false;
    int m_seekFrame = 0;
    uint64_t m_generation = 0;
    bool m_ended = false;
    bool m_stuck = false;
    double m_endTime = 0;
    double m_clock = 0;
    bool m_paused = false;
    bool m_autoRestart = false;
    float m_speed = 1.0f;
    int m_dropped = 0;
};

class VideoManager {
public:
    // Starts workerCount decoding threads (kept within 1..kMaxWorkers).
    explicit VideoManager(int workerCount = 1);
    // Stops and joins the workers, then destroys every clip still open.
    ~VideoManager();
    VideoManager(const VideoManager&) = delete;
    VideoManager& operator=(const VideoManager&) = delete;

    // Builds a clip from a source. On success the clip owns the source; on
    // failure (null) the caller keeps it. precachedFrames 0 takes the default.
    VideoClip* CreateVideoClip(VideoDataSource* source, VideoOutputMode mode,
                               int precachedFrames = 0, bool pow2Stride = false);
    void DestroyVideoClip(VideoClip* clip);
    int GetClipCount() const;

    // Advances the clock of every playing clip.
    void Update(float elapsedSeconds);

    void SetNumWorkerThreads(int count);
    int GetNumWorkerThreads() const;

    static constexpr int kMaxWorkers = 4;
    static constexpr int kDefaultPrecached = 4;

private:
    friend class VideoClip;
    void WorkerMain(int index);
    void ResizeWorkers(int count);
    bool AnyWorkLocked() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // workers: work may be there
    std::condition_variable m_done;  // callers: a task finished
    std::vector<VideoClip*> m_clips;
    std::vector<std::thread> m_workers;
    int m_wantedWorkers = 0;
    int m_idle = 0;  // workers waiting for work
    bool m_stopping = false;
};

} // namespace qxplat
