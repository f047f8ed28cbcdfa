/*
 * Drives a mixer that has no device, so output moves only when a test pulls it through
 * AudioRender, and checks the interleaved stereo floats that come back. The fixture initialises at
 * 44100 Hz before each test and frees the mixer after it. Streams read from byte buffers kept in
 * m_keep, so those buffers must outlive them. Most checks run the same data once as a sample
 * playback and once as a stream: volume and slides, the sync callbacks that LogSync records into a
 * SyncLog, loops, playback take-over, byte positions, resampling, error codes and compressed
 * input.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio.h"
#include "support/temp_dir.h"
#include "tests/platform/audio/audio_fixtures.h"

using namespace audiotest;
using namespace qxplat;

namespace {

// Output rate. Frame counts below derive from it: a 100 ms slide lasts 44100 / 10 = 4410 frames.
constexpr uint32_t kRate = 44100;

// A pulled mixer at 44100 Hz, freed after each test.
class Mixer : public testing::Test {
protected:
    // Without a device nothing mixes on its own, so every test decides exactly how many frames
    // pass between its calls.
    void SetUp() override { ASSERT_TRUE(AudioInitNoDevice(kRate)); }
    void TearDown() override {
        AudioFree();
        // The device test switches init failure on, and clearing it here keeps a failed assertion
        // there from breaking every later test's SetUp.
        AudioSetFailInit(false);
    }

    // Pulls that many stereo frames in blocks and returns them interleaved left, right. The last
    // block may be shorter: 3500 frames in blocks of 333 are ten calls of 333 and one of 170, so
    // wraps and slide ends fall inside blocks, not only on their edges.
    static std::vector<float> Render(size_t frames, size_t block = 512) {
        std::vector<float> out(frames * 2);
        for (size_t at = 0; at < frames; at += block) {
            const size_t n = std::min(block, frames - at);
            EXPECT_TRUE(AudioRender(out.data() + at * 2, static_cast<uint32_t>(n)));
        }
        return out;
    }

    // Streams read from memory the test keeps.
    AudioHandle Stream(Bytes bytes) {
        // The stream gets a pointer into the kept element, so that element must live as long as
        // the stream. The fixture drops it only with the test.
        m_keep.push_back(std::move(bytes));
        return AudioStreamCreateFile(true, m_keep.back().data(), 0, m_keep.back().size(), kAudioUnicode);
    }
    // Loads the bytes as a sample with at most max playbacks and returns one playback channel. A
    // failed load is reported here, and 0 then goes on to the channel call.
    static AudioHandle SampleChannel(const Bytes& bytes, uint32_t flags = 0x80020000, uint32_t max = 8) {
        const AudioHandle s = AudioSampleLoad(true, bytes.data(), 0, static_cast<uint32_t>(bytes.size()), max, flags);
        EXPECT_NE(s, 0u);
        return AudioSampleGetChannel(s, false);
    }
    // The same data as a sample channel or as a stream.
    AudioHandle Channel(const Bytes& bytes, bool stream) { return stream ? Stream(bytes) : SampleChannel(bytes); }

    // Owns the data of every stream the test opened.
    std::vector<Bytes> m_keep;
};

// A ramp 0 .. (n-1)/n, so every frame of a period is distinct.
Bytes Ramp(size_t frames, uint32_t rate = kRate) {
    // Mono, with value i / frames at frame i.
    return MakeWav(rate, 1, frames, [=](size_t i, uint32_t) { return static_cast<double>(i) / frames; });
}
// The float the mixer gives for ramp frame i after quantising: scale by 32767, round, divide by
// 32768. For frame 500 of 1000, 0.5 * 32767 = 16383.5 rounds to 16384, giving exactly 0.5, so
// tests can compare these floats exactly.
double RampValue(size_t i, size_t frames) { return std::lround(static_cast<double>(i) / frames * 32767.0) / 32768.0; }

// A constant 0.5 level. Looped, the output equals 0.5 times the volume, so a slide can be read
// straight off the samples.
const Bytes kDc = MakeWav(kRate, 1, 1000, [](size_t, uint32_t) { return 0.5; });

// Holds what LogSync saw, plus switches for what it does. freeResult starts true, so a false
// proves AudioFree was refused inside the callback.
struct SyncLog {
    // Atomic because in the device test the callback runs on the mixing thread while the test
    // thread polls it.
    std::atomic<int> calls{0};
    AudioHandle channel = 0;
    std::thread::id thread;
    bool stopChannel = false;
    bool freeStream = false;
    bool freeResult = true;
};

// The sync callback for every test. It records the channel and the calling thread, then acts as
// the SyncLog switches say.
void LogSync(uint32_t, AudioHandle channel, uint32_t, void* user) {
    auto* log = static_cast<SyncLog*>(user);
    log->channel = channel;
    log->thread = std::this_thread::get_id();
    if (log->stopChannel) {
        // What a finished fade-out does: rewind, stop, drop the loop.
        AudioChannelSetPosition(channel, 0, kAudioPosByte);
        AudioChannelStop(channel);
        AudioChannelFlags(channel, 0, kAudioChannelLoop);
        log->freeResult = AudioFree();
    }
    // Frees the very channel whose sync is running; the mixer must then skip any later syncs on
    // it.
    if (log->freeStream)
        AudioStreamFree(channel);
    // Counted last. The atomic increment orders the writes above before it, so a thread that sees
    // calls change also sees channel and thread.
    ++log->calls;
}

} // namespace

// 441 Hz at 44100 Hz is 100 frames a period, so 4000 frames are 40 whole periods. The RMS is then
// amplitude 0.8 times volume over the square root of 2, and the peak is that amplitude itself.
TEST_F(Mixer, VolumeScalesTheAmplitudeOfSamplesAndStreams) {
    const Bytes sine = MakeWav(kRate, 1, 4410, Sine(441.0, 0.8, kRate));
    for (bool stream : {false, true}) {
        for (float volume : {1.0f, 0.5f, 0.25f, 0.0f}) {
            SCOPED_TRACE(testing::Message() << (stream ? "stream " : "sample ") << volume);
            const AudioHandle ch = Channel(sine, stream);
            ASSERT_NE(ch, 0u);
            ASSERT_TRUE(AudioChannelSetAttribute(ch, kAudioAttribVolume, volume));
            ASSERT_TRUE(AudioChannelPlay(ch, false));
            const std::vector<float> out = Render(4000);
            EXPECT_NEAR(Peak(out, 0, out.size()), 0.8 * volume, 0.002);
            EXPECT_NEAR(Rms(out, 2, 0, 0, 4000), 0.8 * volume / std::sqrt(2.0), 0.002);
            for (size_t i = 0; i < 4000; ++i)
                ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "mono reaches both sides";
            // Stopped before the next case, so its output does not add into the next render.
            AudioChannelStop(ch);
        }
    }
}

// The slide falls linearly from 0.5 to 0 over 4410 frames. Frame 2205 is half way at 0.25, frame
// 4400 is still above 0, and from 4410 on all is silent. With the mix-time flag the sync runs
// inside AudioRender, so on this test's own thread.
TEST_F(Mixer, SlideReachesItsTargetAndSyncsOnceOnTheMixingThread) {
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "sample");
        const AudioHandle ch = Channel(kDc, stream);
        // Looped so the 1000-frame source lasts the whole 9000-frame render.
        AudioChannelFlags(ch, kAudioChannelLoop, kAudioChannelLoop);
        SyncLog log;
        ASSERT_NE(AudioChannelSetSync(ch, kAudioSyncMixTime | kAudioSyncSlide, 0, LogSync, &log), 0u);
        ASSERT_TRUE(AudioChannelPlay(ch, false));
        ASSERT_TRUE(AudioChannelSlideAttribute(ch, kAudioAttribVolume, 0.0f, 100));  // 4410 frames
        const std::vector<float> out = Render(9000, 1000);
        EXPECT_NEAR(out[0], 0.5, 0.001);
        EXPECT_NEAR(out[2 * 2205], 0.25, 0.001);
        EXPECT_GT(out[2 * 4400], 0.0f);
        EXPECT_EQ(Peak(out, 2 * 4410, out.size()), 0.0);
        EXPECT_EQ(log.calls, 1);
        EXPECT_EQ(log.channel, ch);
        EXPECT_EQ(log.thread, std::this_thread::get_id());
        float v = -1;
        ASSERT_TRUE(AudioChannelGetAttribute(ch, kAudioAttribVolume, &v));
        // Reaching 0 leaves the volume at 0 but does not stop the channel, as the next check
        // shows.
        EXPECT_EQ(v, 0.0f);
        EXPECT_EQ(AudioChannelIsActive(ch), kAudioActivePlaying);

        // Every later slide syncs once more, a zero-length one before it returns.
        AudioChannelSlideAttribute(ch, kAudioAttribVolume, 1.0f, 10);
        // A 10 ms slide is 441 frames, well inside this 1000-frame render.
        Render(1000);
        EXPECT_EQ(log.calls, 2);
        AudioChannelSlideAttribute(ch, kAudioAttribVolume, 0.3f, 0);
        EXPECT_EQ(log.calls, 3);
        SyncLog late;  // set after that slide ended: never called for it
        AudioChannelSetSync(ch, kAudioSyncSlide, 0, LogSync, &late);
        Render(100);
        EXPECT_EQ(log.calls, 3);
        EXPECT_EQ(late.calls, 0);
        // Setting the volume ends a slide without syncing.
        AudioChannelSlideAttribute(ch, kAudioAttribVolume, 1.0f, 50);
        // Setting the attribute directly cancels the running slide. The 4000 frames rendered next
        // go far past its 50 ms (2205 frames), yet no sync comes.
        AudioChannelSetAttribute(ch, kAudioAttribVolume, 0.5f);
        Render(4000);
        EXPECT_EQ(log.calls, 3);
        AudioChannelStop(ch);
    }
}

// The 10 ms slide (441 frames) ends within Render(2000), and all that the callback did to its own
// channel holds once the render returns.
TEST_F(Mixer, SyncCallbacksMayStopOrFreeTheirOwnChannel) {
    const AudioHandle ch = Stream(kDc);
    AudioChannelFlags(ch, kAudioChannelLoop, kAudioChannelLoop);
    SyncLog stopper;
    stopper.stopChannel = true;
    AudioChannelSetSync(ch, kAudioSyncSlide, 0, LogSync, &stopper);
    AudioChannelPlay(ch, false);
    Render(1500);
    AudioChannelSlideAttribute(ch, kAudioAttribVolume, 0.0f, 10);
    Render(2000);
    EXPECT_EQ(stopper.calls, 1);
    EXPECT_FALSE(stopper.freeResult) << "the mixer cannot be freed from its own callback";
    EXPECT_EQ(AudioChannelIsActive(ch), kAudioActiveStopped);
    EXPECT_EQ(AudioChannelGetPosition(ch, kAudioPosByte), 0u);
    // With a zero mask nothing changes, so this only reads the flags.
    EXPECT_EQ(AudioChannelFlags(ch, 0, 0) & kAudioChannelLoop, 0u);

    // The first sync frees the stream: the second must not be called.
    SyncLog freer, after;
    // Both syncs are set on the same channel in this order and fire on one zero-length slide,
    // which calls them before it returns. The first frees the stream, so the second must be
    // skipped and the handle is dead afterwards.
    freer.freeStream = true;
    const AudioHandle doomed = Stream(kDc);
    AudioChannelSetSync(doomed, kAudioSyncSlide, 0, LogSync, &freer);
    AudioChannelSetSync(doomed, kAudioSyncSlide, 0, LogSync, &after);
    AudioChannelSlideAttribute(doomed, kAudioAttribVolume, 0.5f, 0);
    EXPECT_EQ(freer.calls, 1);
    EXPECT_EQ(after.calls, 0);
    EXPECT_FALSE(AudioChannelPlay(doomed, false));
    EXPECT_EQ(AudioErrorGetCode(), kAudioErrHandle);
}

// Blocks of 333 put the wraps at frames 1000, 2000 and 3000 inside blocks, and every frame must
// equal the ramp at i mod 1000. 3500 frames end half way through a period: 500 frames of 16-bit
// mono are 1000 bytes.
TEST_F(Mixer, LoopWrapsSeamlesslyAndAnUnloopedChannelEndsOnce) {
    constexpr size_t kLen = 1000;
    const Bytes ramp = Ramp(kLen);
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "sample");
        const AudioHandle ch = Channel(ramp, stream);
        // AudioChannelFlags returns the flags as they are after the change.
        EXPECT_EQ(AudioChannelFlags(ch, kAudioChannelLoop, kAudioChannelLoop), kAudioChannelLoop);
        SyncLog ends;
        AudioChannelSetSync(ch, kAudioSyncEnd, 0, LogSync, &ends);
        AudioChannelPlay(ch, false);
        const std::vector<float> out = Render(3500, 333);
        for (size_t i = 0; i < 3500; ++i)
            ASSERT_FLOAT_EQ(out[2 * i], RampValue(i % kLen, kLen)) << "frame " << i;
        EXPECT_EQ(AudioChannelGetPosition(ch, kAudioPosByte), 500u * 2);

        // Without the loop it plays the rest of the period and stops.
        AudioChannelFlags(ch, 0, kAudioChannelLoop);
        // The loop was cleared at frame 500 of the period, so 500 frames remain; silence is
        // checked from tail frame 1000 on. The end sync fires only here, never at the three wraps,
        // so calls is 1.
        const std::vector<float> tail = Render(2000);
        EXPECT_EQ(AudioChannelIsActive(ch), kAudioActiveStopped);
        EXPECT_EQ(ends.calls, 1);
        EXPECT_EQ(Peak(tail, 2 * 1000, tail.size()), 0.0);
        AudioStreamFree(ch);
    }
    // A sample loaded with the loop flag hands out looping playbacks.
    const AudioHandle looped = SampleChannel(ramp, kAudioSampleLoop);
    AudioChannelPlay(looped, false);
    const std::vector<float> out = Render(2500);
    EXPECT_FLOAT_EQ(out[2 * 2100], RampValue(100, kLen));
}

// Eight playbacks start 100 frames apart, so chans[0] has played longest. The ninth request, made
// with the take-over flag given at load, reclaims it, kills its handle and starts from 0.
TEST_F(Mixer, NinthPlaybackTakesOverTheLongestPlayingOne) {
    const Bytes ramp = Ramp(20000);
    const AudioHandle sample = AudioSampleLoad(true, ramp.data(), 0, static_cast<uint32_t>(ramp.size()), 8,
                                               kAudioUnicode | kAudioSampleOverPos);
    std::vector<AudioHandle> chans;
    for (int i = 0; i < 8; ++i) {
        chans.push_back(AudioSampleGetChannel(sample, false));
        ASSERT_TRUE(AudioChannelPlay(chans.back(), false));
        // Each render moves the playbacks' positions apart, which decides which one has played
        // longest.
        Render(100);
    }
    const AudioHandle ninth = AudioSampleGetChannel(sample, false);
    ASSERT_NE(ninth, 0u);
    EXPECT_EQ(AudioChannelIsActive(chans[0]), kAudioActiveStopped);
    EXPECT_FALSE(AudioChannelSetPosition(chans[0], 0, kAudioPosByte)) << "the taken-over handle is gone";
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(AudioChannelIsActive(chans[i]), kAudioActivePlaying) << i;
    ASSERT_TRUE(AudioChannelPlay(ninth, false));
    EXPECT_EQ(AudioChannelGetPosition(ninth, kAudioPosByte), 0u);

    // A stopped playback is idle: it is handed out again before any take-over.
    AudioChannelStop(chans[3]);
    // The stopped playback comes back with the same handle value.
    EXPECT_EQ(AudioSampleGetChannel(sample, false), chans[3]);
    // Without a take-over flag a full sample has no channel to give.
    const AudioHandle strict = AudioSampleLoad(true, ramp.data(), 0, static_cast<uint32_t>(ramp.size()), 1, 0);
    // Only one playback is allowed, and it is playing, so the second request fails with no
    // channel.
    AudioChannelPlay(AudioSampleGetChannel(strict, false), false);
    EXPECT_EQ(AudioSampleGetChannel(strict, false), 0u);
    EXPECT_EQ(AudioErrorGetCode(), kAudioErrNoChan);
    // Freeing the sample frees its playbacks.
    ASSERT_TRUE(AudioSampleFree(sample));
    EXPECT_FALSE(AudioChannelPlay(ninth, false));
}

// Bytes are rate x channels x 2 x seconds, cut down to whole frames. 11025 x 0.25 = 2756.25 frames
// gives 2756 x 2 = 5512 bytes, 8000 x 0.00001 = 0.08 frames gives 0, and negative seconds give 0.
// Only the format counts, not the 100-frame length.
TEST_F(Mixer, PositionsCountSixteenBitBytesOfTheSource) {
    struct Case {
        uint32_t rate;
        uint32_t channels;
        double seconds;
        uint64_t bytes;
    };
    const Case cases[] = {{44100, 2, 1.0, 176400}, {22050, 1, 1.0, 44100}, {8000, 2, 0.5, 16000},
                          {8000, 1, 0.00001, 0},   {8000, 1, -3.0, 0},    {11025, 1, 0.25, 5512}};
    for (const Case& c : cases) {
        const AudioHandle ch = Stream(MakeWav(c.rate, c.channels, 100, Sine(100, 0.1, c.rate)));
        EXPECT_EQ(AudioChannelSeconds2Bytes(ch, c.seconds), c.bytes) << c.rate << " " << c.seconds;
    }
    constexpr size_t kLen = 2000;
    const Bytes ramp = Ramp(kLen);
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "sample");
        const AudioHandle ch = Channel(ramp, stream);
        // 2000 frames of 16-bit mono are 4000 bytes.
        EXPECT_EQ(AudioChannelGetLength(ch, kAudioPosByte), kLen * 2);
        // The seek goes to 500 frames, 1000 bytes. After 300 rendered frames the position is 800
        // frames, 1600 bytes.
        ASSERT_TRUE(AudioChannelSetPosition(ch, AudioChannelSeconds2Bytes(ch, 500.0 / kRate), kAudioPosByte));
        AudioChannelPlay(ch, false);
        const std::vector<float> out = Render(300);
        EXPECT_FLOAT_EQ(out[0], RampValue(500, kLen));
        EXPECT_EQ(AudioChannelGetPosition(ch, kAudioPosByte), 800u * 2);
        // One frame past the end is refused.
        EXPECT_FALSE(AudioChannelSetPosition(ch, (kLen + 1) * 2, kAudioPosByte));
        EXPECT_EQ(AudioErrorGetCode(), kAudioErrPosition);
        AudioChannelStop(ch);
    }
}

// Render(1)[0] is the left value of the next frame, and each such call uses that frame up. After
// 1000 frames and a read of frame 1000, the stopped stream resumes at 1001, and after the
// output-wide pause and start it goes on at 1002.
TEST_F(Mixer, PlayStopAndPauseKeepOrResetThePosition) {
    constexpr size_t kLen = 5000;
    const AudioHandle ch = Stream(Ramp(kLen));
    AudioChannelPlay(ch, false);
    Render(1000);
    AudioChannelPlay(ch, false);  // no restart: goes on
    EXPECT_FLOAT_EQ(Render(1)[0], RampValue(1000, kLen));
    AudioChannelStop(ch);
    EXPECT_EQ(AudioChannelIsActive(ch), kAudioActiveStopped);
    EXPECT_EQ(Peak(Render(100), 0, 200), 0.0);
    AudioChannelPlay(ch, false);  // a stopped stream resumes where it stopped
    EXPECT_FLOAT_EQ(Render(1)[0], RampValue(1001, kLen));

    // The whole output pauses; channels stay playing and keep their place.
    ASSERT_TRUE(AudioPause());
    EXPECT_EQ(Peak(Render(500), 0, 1000), 0.0);
    EXPECT_EQ(AudioChannelIsActive(ch), kAudioActivePlaying);
    ASSERT_TRUE(AudioStart());
    EXPECT_FLOAT_EQ(Render(1)[0], RampValue(1002, kLen));

    ASSERT_TRUE(AudioChannelPause(ch));
    EXPECT_EQ(AudioChannelIsActive(ch), kAudioActivePaused);
    // A restart from a paused channel goes back to frame 0.
    AudioChannelPlay(ch, true);  // restart
    EXPECT_FLOAT_EQ(Render(1)[0], RampValue(0, kLen));
    // Frame 0 was used by the read above, so 4999 frames remain and Render(kLen) runs past the
    // end.
    Render(kLen);  // plays out
    EXPECT_EQ(AudioChannelIsActive(ch), kAudioActiveStopped);
    AudioChannelPlay(ch, false);  // an ended channel starts over
    EXPECT_FLOAT_EQ(Render(1)[0], RampValue(0, kLen));
}

// Each source lasts 0.2 s, which at the output rate is 8820 frames, and the render adds 100 more.
// Sound is checked in frames 8800..8818 and silence from 8825 on. 0.2 s of 441 Hz is 88.2 periods,
// against which the expected 88 crossings are set.
TEST_F(Mixer, ResamplesOtherRatesToTheOutputRate) {
    struct Case {
        uint32_t rate;
        uint32_t channels;
    };
    for (const Case c : {Case{22050, 1}, Case{48000, 2}, Case{8000, 1}}) {
        SCOPED_TRACE(c.rate);
        // For example 9600 frames at 48000 Hz, or 1600 at 8000 Hz.
        const size_t frames = c.rate / 5;  // 0.2 s
        for (bool stream : {false, true}) {
            const AudioHandle ch = Channel(MakeWav(c.rate, c.channels, frames, Sine(441.0, 0.5, c.rate)), stream);
            SyncLog ends;
            AudioChannelSetSync(ch, kAudioSyncEnd, 0, LogSync, &ends);
            AudioChannelPlay(ch, false);
            const std::vector<float> out = Render(kRate / 5 + 100, 256);
            EXPECT_EQ(ends.calls, 1);
            EXPECT_NEAR(static_cast<double>(ZeroCrossings(out, 2, out.size() / 2)), 88.0, 1.0);
            EXPECT_NEAR(Rms(out, 2, 1, 100, 8000), 0.5 / std::sqrt(2.0), 0.01);
            EXPECT_GT(Peak(out, 2 * 8800, 2 * 8818), 0.0);
            EXPECT_EQ(Peak(out, 2 * 8825, out.size()), 0.0);
        }
    }
}

// Each call fails and sets the error code read right after it. AudioChannelFlags answers
// 0xFFFFFFFF on failure instead of false. SetUp has already initialised, so "second init" fails as
// already done.
TEST_F(Mixer, BadCallsFailWithTheirErrorCode) {
    const Bytes wav = Ramp(100);
    const Bytes junk(64, 0x11);
    struct Case {
        const char* name;
        std::function<bool()> call;
        int32_t error;
    };
    const Case cases[] = {
        {"second init", [] { return AudioInitNoDevice(kRate); }, kAudioErrAlready},
        {"render without buffer", [] { return AudioRender(nullptr, 10); }, kAudioErrIllParam},
        {"no playbacks", [&] { return AudioSampleLoad(true, wav.data(), 0, 100, 0, 0) != 0; }, kAudioErrIllParam},
        {"file input", [&] { return AudioStreamCreateFile(false, "x.ogg", 0, 0, 0) != 0; }, kAudioErrNotAvail},
        {"empty data", [&] { return AudioSampleLoad(true, wav.data(), 0, 0, 8, 0) != 0; }, kAudioErrIllParam},
        {"junk sample", [&] { return AudioSampleLoad(true, junk.data(), 0, 64, 8, 0) != 0; }, kAudioErrFormat},
        {"junk stream", [&] { return AudioStreamCreateFile(true, junk.data(), 0, 64, 0) != 0; }, kAudioErrFormat},
        {"bad channel", [] { return AudioChannelPlay(12345, false); }, kAudioErrHandle},
        {"bad sample", [] { return AudioSampleGetChannel(12345, false) != 0; }, kAudioErrHandle},
        {"bad sync", [] { return AudioChannelSetSync(12345, kAudioSyncSlide, 0, LogSync, nullptr) != 0; },
         kAudioErrHandle},
        {"bad flags", [] { return AudioChannelFlags(12345, 0, 4) != 0xFFFFFFFFu; }, kAudioErrHandle},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(AudioErrorGetCode(), c.error) << c.name;
    }
    const AudioHandle ch = Stream(wav);
    EXPECT_FALSE(AudioChannelSetAttribute(ch, 3, 1.0f)) << "only the volume attribute exists";
    EXPECT_EQ(AudioChannelSetSync(ch, 99, 0, LogSync, nullptr), 0u);
    EXPECT_FALSE(AudioChannelSetSync(ch, kAudioSyncSlide, 0, nullptr, nullptr));
    EXPECT_TRUE(AudioChannelSetAttribute(ch, kAudioAttribVolume, 7.0f));
    float v = 0;
    AudioChannelGetAttribute(ch, kAudioAttribVolume, &v);
    // A volume above 1 is accepted but stored as 1.
    EXPECT_EQ(v, 1.0f) << "volumes stay within 0..1";

    // After freeing, every call answers "not initialised".
    ASSERT_TRUE(AudioFree());
    EXPECT_FALSE(AudioChannelPlay(ch, false));
    EXPECT_EQ(AudioErrorGetCode(), kAudioErrInit);
    EXPECT_FALSE(AudioStart());
    EXPECT_FALSE(AudioFree());
    EXPECT_EQ(AudioSampleLoad(true, wav.data(), 0, 100, 8, 0), 0u);
    EXPECT_EQ(AudioErrorGetCode(), kAudioErrInit);
    // Re-initialised so that TearDown's AudioFree has a mixer to free.
    ASSERT_TRUE(AudioInitNoDevice(kRate));
}

TEST_F(Mixer, SamplesDecodeToAFixedSizeAtMost) {
    // Bytes say little about decoded frames (Vorbis silence gives some 900
    // frames a byte), so a sample is held to a fixed decoded size: stereo
    // floats of at most kAudioMaxSampleBytes. 8-bit mono keeps the files small.
    const size_t most = static_cast<size_t>(kAudioMaxSampleBytes / (2 * sizeof(float)));
    // most frames of stereo floats fill exactly kAudioMaxSampleBytes, and one more frame fails
    // with kAudioErrMem. An 8000 Hz source of exactly most frames loads, so the limit counts
    // frames at the file's own rate.
    for (const size_t frames : {most, most + 1}) {
        SCOPED_TRACE(frames);
        const Bytes wav = MakeWav(8000, 1, frames, [](size_t, uint32_t) { return 0.0; }, 8);
        const AudioHandle s = AudioSampleLoad(true, wav.data(), 0, static_cast<uint32_t>(wav.size()), 1, 0);
        if (frames == most) {
            EXPECT_NE(s, 0u);
            EXPECT_TRUE(AudioSampleFree(s));
        } else {
            EXPECT_EQ(s, 0u);
            EXPECT_EQ(AudioErrorGetCode(), kAudioErrMem);
        }
    }
}

// The no-device mixer is freed first, because a second init fails. The forced init failure must
// report a device error. Render is refused while a device pulls, and the 20 ms slide's mix-time
// sync must arrive on the device thread.
TEST_F(Mixer, DeviceOutputMixesOnItsOwnThreadOrFailsCleanly) {
    ASSERT_TRUE(AudioFree());
    AudioSetFailInit(true);
    EXPECT_FALSE(AudioInit(-1, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(AudioErrorGetCode(), kAudioErrDevice);
    AudioSetFailInit(false);
    // Overwrite 0 keeps any driver the environment already picked.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless unless a driver was chosen
    if (!AudioInit(-1, kRate, 0, nullptr, nullptr)) {
        ASSERT_TRUE(AudioInitNoDevice(kRate));
        // Re-initialised before skipping, so TearDown has a mixer to free.
        GTEST_SKIP() << "no audio driver, not even the dummy one";
    }
    std::vector<float> out(20);
    EXPECT_FALSE(AudioRender(out.data(), 10)) << "a device pulls for itself";
    const AudioHandle ch = Stream(kDc);
    AudioChannelFlags(ch, kAudioChannelLoop, kAudioChannelLoop);
    SyncLog log;
    log.stopChannel = true;
    AudioChannelSetSync(ch, kAudioSyncMixTime | kAudioSyncSlide, 0, LogSync, &log);
    AudioChannelPlay(ch, false);
    AudioChannelSlideAttribute(ch, kAudioAttribVolume, 0.0f, 20);
    // The device thread runs in real time; this only waits for it.
    for (int i = 0; i < 500 && log.calls == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above gives up after 500 x 10 ms = 5 s.
    EXPECT_EQ(log.calls, 1);
    EXPECT_NE(log.thread, std::this_thread::get_id());
    EXPECT_EQ(AudioChannelIsActive(ch), kAudioActiveStopped);
    // Freed and replaced by a no-device mixer, leaving the state TearDown expects.
    ASSERT_TRUE(AudioFree());
    ASSERT_TRUE(AudioInitNoDevice(kRate));
}

// Looping for 2.5 periods puts two seams inside the render. The RMS over 2000 frames on each side
// must stay near the tone's level, and the end sync must not fire. When the loop is cleared the
// position is half way, so c.frames / 2 frames remain; silence is checked from 600 frames past
// that.
TEST_F(Mixer, CompressedStreamsLoopAndEndThroughTheMixer) {
    const std::string mp3 = qxtest::ReadFileBytes(std::string(QX_TEST_DATA_DIR) + "/audio/sine440_mono.mp3");
    struct Case {
        const char* name;
        Bytes bytes;
        size_t frames;
        double rms;
    };
    const Case cases[] = {
        {"ogg", EncodeVorbis(kRate, 2, 11025, Sine(440.0, 0.5, kRate)), 11025, 0.5 / std::sqrt(2.0)},
        {"mp3", Bytes(mp3.begin(), mp3.end()), 22050, 0.5 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioHandle ch = Stream(c.bytes);
        ASSERT_NE(ch, 0u);
        SyncLog ends;
        AudioChannelSetSync(ch, kAudioSyncEnd, 0, LogSync, &ends);
        AudioChannelFlags(ch, kAudioChannelLoop, kAudioChannelLoop);
        AudioChannelPlay(ch, false);
        const std::vector<float> looped = Render(c.frames * 5 / 2);
        EXPECT_EQ(ends.calls, 0);
        // Around both seams the tone goes on at its level.
        for (size_t seam : {c.frames, 2 * c.frames})
            EXPECT_NEAR(Rms(looped, 2, 0, seam - 2000, seam + 2000), c.rms, 0.05) << seam;
        AudioChannelFlags(ch, 0, kAudioChannelLoop);
        const std::vector<float> tail = Render(c.frames);
        EXPECT_EQ(ends.calls, 1);
        EXPECT_EQ(AudioChannelIsActive(ch), kAudioActiveStopped);
        EXPECT_EQ(Peak(tail, 2 * (c.frames / 2 + 600), tail.size()), 0.0);
        AudioStreamFree(ch);
    }
}

TEST_F(Mixer, VorbisDataWhoseDecoderCannotSetUpFailsToOpenAsSampleOrStream) {
    // Codebook lengths that make more codes than there are: libvorbis fails
    // to set up once, then decodes half set up and divides by zero, whether
    // a looping stream reads on or a seek starts it again.
    Bytes bad = WithCodeLengthChanged(EncodeVorbis(kRate, 2, 11025, Sine(440.0, 0.5, kRate)), true);
    // The same bytes are tried as a sample first, then moved into a stream, and both must refuse
    // them with a format error.
    ASSERT_FALSE(bad.empty());
    EXPECT_EQ(AudioSampleLoad(true, bad.data(), 0, static_cast<uint32_t>(bad.size()), 2, 0), 0u);
    EXPECT_EQ(AudioErrorGetCode(), kAudioErrFormat);
    EXPECT_EQ(Stream(std::move(bad)), 0u);
    EXPECT_EQ(AudioErrorGetCode(), kAudioErrFormat);
}
