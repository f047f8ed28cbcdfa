// Sound files, valid ones made here (the MP3 is the shared fixture), then cut
// and corrupted: decoders, samples and streams must open or refuse, decode a
// bounded number of frames, and leak nothing (the sanitizers check).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_decoder.h"
#include "support/temp_dir.h"
#include "tests/platform/audio/audio_fixtures.h"

using namespace qxplat;
using audiotest::Bytes;

namespace {

struct Variant {
    Bytes bytes;
    std::string what;
};

// Every prefix (at most about 600 of them), sixteen seeded byte flips, and at
// int32 positions (all of them in the first 160 bytes, where the headers are,
// a stride after) huge, negative and just-too-large sizes.
std::vector<Variant> Damaged(const Bytes& valid, uint32_t seed = 20240601)
{
    std::vector<Variant> out;
    const size_t n = valid.size();
    const size_t stride = std::max<size_t>(1, n / 600);
    for (size_t len = 0; len < n; len += stride)
        out.push_back({Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(len)), "cut at " + std::to_string(len)});
    std::mt19937 rng(seed);
    for (int i = 0; i < 16 && n > 0; ++i) {
        Bytes b = valid;
        const size_t at = rng() % n;
        b[at] = static_cast<uint8_t>(b[at] ^ (1 + rng() % 255));
        out.push_back({std::move(b), "flip at " + std::to_string(at)});
    }
    for (size_t at = 0; at + 4 <= n; at += at < 160 ? 1 : std::max<size_t>(1, n / 64)) {
        const uint32_t left = static_cast<uint32_t>(n - at - 4);
        for (uint32_t v : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, left + 1}) {
            Bytes b = valid;
            for (int k = 0; k < 4; ++k)
                b[at + k] = static_cast<uint8_t>(v >> (8 * k));
            out.push_back({std::move(b), "int32 " + std::to_string(v) + " at " + std::to_string(at)});
        }
    }
    return out;
}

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
    for (const Variant& v : Damaged(valid)) {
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
