// Sound files, valid ones made here (the MP3 is the shared fixture), then cut
// and corrupted: decoders, samples and streams must open or refuse, decode a
// bounded number of frames, and leak nothing (the sanitizers check).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_decoder.h"
#include "support/damaged_input.h"
#include "support/temp_dir.h"
#include "tests/platform/audio/audio_fixtures.h"

using namespace qxplat;
using audiotest::Bytes;

namespace {

using Variant = qxtest::DamagedVariant<Bytes>;

// The shared MP3 cut after its info frame and about six audio frames: the
// info frame still states the whole length, which no reader may rely on.
Bytes Mp3Fixture()
{
    const std::string s = qxtest::ReadFileBytes(std::string(QX_TEST_DATA_DIR) + "/audio/sine440_mono.mp3");
    return Bytes(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(s.size(), 1460)));
}

// The sounds swept, by name: each is its own test, so they run in parallel.
Bytes MakeSound(const std::string& name)
{
    const uint32_t rate = 22050;
    if (name == "Wav16Stereo")
        return audiotest::MakeWav(rate, 2, 120, audiotest::Sine(440, 0.5, rate));
    if (name == "Wav8Mono")
        return audiotest::MakeWav(rate, 1, 200, audiotest::Sine(300, 0.5, rate), 8);
    if (name == "Wav24Mono")
        return audiotest::MakeWav(rate, 1, 60, audiotest::Sine(300, 0.5, rate), 24);
    if (name == "Vorbis")
        return audiotest::EncodeVorbis(rate, 1, 1500, audiotest::Sine(440, 0.5, rate), 0.0f);
    return Mp3Fixture();
}

// Decoding ends: a damaged file of a few kilobytes gives at most this many frames.
constexpr size_t kChunk = 4096;
constexpr int kMaxChunks = 64;

// Opens and decodes to the end; false when the decoder refused the data.
bool DecodeAll(const Bytes& bytes, const std::string& what)
{
    const uint8_t* data = bytes.empty() ? nullptr : bytes.data();
    std::unique_ptr<AudioDecoder> dec = AudioDecoder::Open(data, bytes.size());
    if (!dec)
        return false;
    EXPECT_GE(dec->Rate(), AudioDecoder::kMinRate) << what;
    EXPECT_LE(dec->Rate(), AudioDecoder::kMaxRate) << what;
    EXPECT_GE(dec->Channels(), 1u) << what;
    EXPECT_LE(dec->Channels(), AudioDecoder::kMaxChannels) << what;
    if (dec->Channels() < 1 || dec->Channels() > AudioDecoder::kMaxChannels)
        return true;
    std::vector<float> buf(kChunk * dec->Channels());
    bool ended = false;
    for (int i = 0; i < kMaxChunks && !ended; ++i) {
        const size_t got = dec->Read(buf.data(), kChunk);
        EXPECT_LE(got, kChunk) << what;
        ended = got < kChunk;
    }
    EXPECT_TRUE(ended) << what << ": decoding did not end";
    // Seeking anywhere in the stated length and reading again stays in bounds.
    if (dec->Seek(dec->Length() / 2))
        dec->Read(buf.data(), kChunk);
    dec->Seek(dec->Length());
    dec->Seek(0);
    dec->Read(buf.data(), 16);
    return true;
}

class DamagedSound : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(AudioInitNoDevice(44100)); }
    void TearDown() override { AudioFree(); }
};

TEST_P(DamagedSound, DecodersSamplesAndStreamsOpenOrRefuseCleanly)
{
    const std::string name = GetParam();
    const Bytes valid = MakeSound(name);
    ASSERT_FALSE(valid.empty()) << name;
    ASSERT_TRUE(DecodeAll(valid, name)) << name << " does not decode";
    std::vector<float> mix(512 * 2);
    for (const Variant& v : qxtest::Damaged(valid, {.maxCuts = 600, .denseInts = 160, .intPositions = 64})) {
        const std::string what = name + ": " + v.what;
        DecodeAll(v.bytes, what);
        const uint8_t* data = v.bytes.empty() ? nullptr : v.bytes.data();
        const AudioHandle sample = AudioSampleLoad(true, data, 0, static_cast<uint32_t>(v.bytes.size()), 2, 0);
        if (sample) {
            EXPECT_NE(AudioSampleGetChannel(sample, false), 0u) << what;
            EXPECT_TRUE(AudioSampleFree(sample)) << what;
        } else {
            EXPECT_NE(AudioErrorGetCode(), kAudioOk) << what << ": refused without an error code";
        }
        const AudioHandle stream = AudioStreamCreateFile(true, data, 0, v.bytes.size(), 0);
        if (stream) {
            // A stream that opened plays from its start, however damaged its end.
            EXPECT_TRUE(AudioChannelPlay(stream, true)) << what;
            EXPECT_TRUE(AudioRender(mix.data(), 512)) << what;
            EXPECT_TRUE(AudioStreamFree(stream)) << what;
        } else {
            EXPECT_NE(AudioErrorGetCode(), kAudioOk) << what << ": refused without an error code";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, DamagedSound,
                         testing::Values("Wav16Stereo", "Wav8Mono", "Wav24Mono", "Vorbis", "Mp3"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
