/*
 * Tests the sound decoders on WAV, Ogg Vorbis and MP3 input. WAV files are built by MakeWav or
 * RawWav and Vorbis files by EncodeVorbis; the MP3 is a fixture read from disk. Each input is
 * opened with AudioDecoder::Open and drained with ReadAll, and the reported rate, channels and
 * length, the sample values and seeking are checked. Damaged WAV headers, non-sound data and
 * Vorbis setup headers edited in place must be refused, the Vorbis ones with a log line.
 * FoldVorbisFrame's stereo gains are checked per channel position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/vorbis_setup.h"
#include "platform/platform_log.h"
#include "support/ogg_page.h"
#include "support/temp_dir.h"
#include "tests/platform/audio/audio_fixtures.h"

using namespace audiotest;
using qxplat::AudioDecoder;

namespace {

// Drains the decoder in reads of `chunk` frames into interleaved samples and stops at the first
// short read. When the length is a multiple of `chunk`, one more read that returns 0 ends the
// loop, so a decoder that returns nothing at its end is needed.
std::vector<float> ReadAll(AudioDecoder& dec, size_t chunk = 1000) {
    std::vector<float> all;
    std::vector<float> buf(chunk * dec.Channels());
    for (;;) {
        const size_t n = dec.Read(buf.data(), chunk);
        // Only the n frames actually written are appended, n times the channel count in floats, so
        // stale samples from a longer earlier read never leak in.
        all.insert(all.end(), buf.begin(), buf.begin() + static_cast<long>(n * dec.Channels()));
        if (n < chunk)
            return all;
    }
}

// Correlation of a mono stretch with the sine it should hold (1 = same shape).
double SineCorrelation(const std::vector<float>& v, size_t from, size_t to, double hz, double rate) {
    // Normalised dot product: it is 1 for any positive multiple of the sine, so amplitude is not
    // tested here; the callers check level separately with Rms.
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = from; i < to; ++i) {
        // The reference phase is counted from frame 0, so `from` and `to` must index frames in
        // whole-file positions.
        const double y = std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
        xy += v[i] * y;
        xx += static_cast<double>(v[i]) * v[i];
        yy += y * y;
    }
    return xy / std::sqrt(xx * yy);
}

// A WAV header with any format fields, for layouts MakeWav does not write.
Bytes RawWav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& pcm, bool extensible) {
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // readers must not trust this
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    // An extensible fmt chunk is 40 bytes: the 16 base bytes, then a 2-byte extension size (22), 2
    // bytes of valid bits, a 4-byte channel mask and the 16-byte sub-format.
    Put32(b, extensible ? 40 : 16);
    // With 0xFFFE the real format sits only in the sub-format, so the reader must look there to
    // find PCM or float.
    Put16(b, extensible ? 0xFFFE : tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, static_cast<uint16_t>(channels * bits / 8));
    Put16(b, bits);
    if (extensible) {
        Put16(b, 22);
        Put16(b, bits);
        Put32(b, 3);
        Put16(b, tag);  // the sub-format GUID begins with the format tag
        // These 14 bytes complete the 16-byte sub-format after the tag's two bytes.
        const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                  0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), rest, rest + 14);
    }
    PutTag(b, "data");
    Put32(b, static_cast<uint32_t>(pcm.size()));
    b.insert(b.end(), pcm.begin(), pcm.end());
    return b;
}

// memcpy copies each float's bit pattern unchanged, NaN included, and Put32 writes it
// little-endian as a WAV float sample.
Bytes FloatPcm(const std::vector<float>& values) {
    Bytes b;
    for (float f : values) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        Put32(b, u);
    }
    return b;
}

} // namespace

TEST(WavDecoder, DecodesEveryPcmLayoutToTheSameSignal) {
    struct Case {
        uint32_t bits;
        uint32_t channels;
        uint32_t rate;
        double tolerance;
    };
    // Each tolerance is below the quantisation step: an 8-bit step is 1/127, about 0.0079, and
    // rounding errs by half of that, under 1/100.
    const Case cases[] = {
        {8, 1, 11025, 1.0 / 100}, {16, 2, 44100, 1.0 / 30000}, {24, 1, 48000, 1e-6}, {32, 2, 22050, 1e-6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels");
        // Each channel carries its own signal so a swap would show.
        const Signal sig = [&](size_t i, uint32_t ch) { return (ch ? -0.25 : 0.5) * std::sin(0.05 * i); };
        const Bytes wav = MakeWav(c.rate, c.channels, 300, sig, c.bits);
        auto dec = AudioDecoder::Open(wav.data(), wav.size());
        ASSERT_TRUE(dec);
        EXPECT_EQ(dec->Rate(), c.rate);
        EXPECT_EQ(dec->Channels(), c.channels);
        EXPECT_EQ(dec->Length(), 300u);
        // 300 frames in reads of 128 are 128, 128 and 44, so the last read is a short one.
        const std::vector<float> all = ReadAll(*dec, 128);
        ASSERT_EQ(all.size(), 300u * c.channels);
        for (size_t i = 0; i < 300; ++i)
            for (uint32_t ch = 0; ch < c.channels; ++ch)
                ASSERT_NEAR(all[i * c.channels + ch], sig(i, ch), c.tolerance) << "frame " << i;
    }
}

TEST(WavDecoder, ReadsFloatAndExtensibleFormats) {
    // Six floats over two channels are three frames, matching the expected Length of 3.
    const std::vector<float> values = {0.0f, 0.5f, -0.75f, 1.0f, std::nanf(""), 0.25f};
    const float expected[] = {0.0f, 0.5f, -0.75f, 1.0f, 0.0f, 0.25f};  // NaN is silenced
    for (bool extensible : {false, true}) {
        // Format tag 3 is IEEE float with 32 bits per sample.
        const Bytes wav = RawWav(3, 2, 44100, 32, FloatPcm(values), extensible);
        auto dec = AudioDecoder::Open(wav.data(), wav.size());
        ASSERT_TRUE(dec) << extensible;
        EXPECT_EQ(dec->Length(), 3u);
        const std::vector<float> all = ReadAll(*dec);
        ASSERT_EQ(all.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(all[i], expected[i]) << i;
    }
    // 0x4000 is 16384 and 16384 / 32768 = 0.5; 0xC000 is -16384, giving -0.5. Exact equality means
    // the decoder divides by 32768.
    const Bytes pcm16 = {0x00, 0x40, 0x00, 0xC0};  // 0.5, -0.5
    const Bytes ext = RawWav(1, 1, 8000, 16, pcm16, true);
    auto dec = AudioDecoder::Open(ext.data(), ext.size());
    ASSERT_TRUE(dec);
    const std::vector<float> all = ReadAll(*dec);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], 0.5f);
    EXPECT_EQ(all[1], -0.5f);
}

TEST(WavDecoder, SkipsOtherChunksAndPlaysWhatATruncatedFileHolds) {
    Bytes wav = MakeWav(8000, 1, 100, Sine(440, 0.5, 8000));
    // An odd-sized chunk before "fmt " must be skipped with its pad byte.
    Bytes list;
    // The chunk states 3 bytes and carries a fourth zero pad byte, 12 bytes in all, inserted at
    // offset 12 right after "WAVE".
    PutTag(list, "LIST");
    Put32(list, 3);
    list.insert(list.end(), {'a', 'b', 'c', 0});
    wav.insert(wav.begin() + 12, list.begin(), list.end());
    auto dec = AudioDecoder::Open(wav.data(), wav.size());
    ASSERT_TRUE(dec);
    EXPECT_EQ(dec->Length(), 100u);

    // Cut the data chunk short in the middle of a frame: whole frames remain.
    wav.resize(wav.size() - 51);
    dec = AudioDecoder::Open(wav.data(), wav.size());
    ASSERT_TRUE(dec);
    EXPECT_EQ(dec->Length(), 74u);
    EXPECT_EQ(ReadAll(*dec).size(), 74u);
    // Seeking to exactly the end is allowed; one frame past it is refused.
    EXPECT_TRUE(dec->Seek(74));
    EXPECT_FALSE(dec->Seek(75));
}

TEST(WavDecoder, RefusesDamagedHeaders) {
    const Bytes good = MakeWav(8000, 2, 10, Sine(100, 0.5, 8000));
    // Offsets into the header written by MakeWav.
    constexpr size_t kFmtSize = 16, kTag = 20, kChannels = 22, kRate = 24, kAlign = 32, kBits = 34, kDataTag = 36;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Examples: "rate huge" adds 0x10000000 to 8000; "block align wrong" states 3 where 2 channels
    // of 16 bits need 4; "fmt size past the end" sets the size's top byte to 0x7F.
    const Case cases[] = {
        {"not RIFF", [](Bytes& b) { b[0] = 'X'; }},
        {"not WAVE", [](Bytes& b) { b[8] = 'X'; }},
        {"header only", [](Bytes& b) { b.resize(12); }},
        {"cut inside fmt", [](Bytes& b) { b.resize(30); }},
        {"fmt too short", [](Bytes& b) { b[kFmtSize] = 14; }},
        {"fmt size past the end", [](Bytes& b) { b[kFmtSize + 3] = 0x7F; }},
        {"compressed format", [](Bytes& b) { b[kTag] = 2; }},
        {"no channels", [](Bytes& b) { b[kChannels] = 0; }},
        {"nine channels", [](Bytes& b) { b[kChannels] = 9; }},
        {"rate zero", [](Bytes& b) { std::memset(&b[kRate], 0, 4); }},
        {"rate huge", [](Bytes& b) { b[kRate + 3] = 0x10; }},
        {"12 bits", [](Bytes& b) { b[kBits] = 12; }},
        {"block align wrong", [](Bytes& b) { b[kAlign] = 3; }},
        {"no data chunk", [](Bytes& b) { b[kDataTag] = 'X'; }},
        {"data before fmt", [](Bytes& b) { std::memcpy(&b[12], "data", 4); }},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        EXPECT_FALSE(AudioDecoder::Open(b.data(), b.size())) << c.name;
    }
}

TEST(Decoders, RefuseDataThatIsNoSound) {
    Bytes noise(5000);
    // A fixed linear congruential sequence from state 1, so the noise is the same on every run;
    // bits 16 to 23 of each state become one byte.
    uint32_t state = 1;
    for (uint8_t& v : noise) {
        state = state * 214013u + 2531011u;
        v = static_cast<uint8_t>(state >> 16);
    }
    // The "OggS" capture pattern passes a first look, so the refusal must come from the noise
    // after it.
    Bytes oggHead = {'O', 'g', 'g', 'S'};
    oggHead.insert(oggHead.end(), noise.begin(), noise.begin() + 200);
    const Bytes text(3000, 'a');
    EXPECT_FALSE(AudioDecoder::Open(nullptr, 10));
    EXPECT_FALSE(AudioDecoder::Open(noise.data(), 0));
    EXPECT_FALSE(AudioDecoder::Open(noise.data(), noise.size()));
    EXPECT_FALSE(AudioDecoder::Open(oggHead.data(), oggHead.size()));
    EXPECT_FALSE(AudioDecoder::Open(text.data(), text.size()));
}

TEST(VorbisDecoder, DecodesAnEncodedToneAndSeeksToTheFrame) {
    const uint32_t rate = 44100;
    // Half a second of stereo; the channels differ in level so a swap or a fold would show.
    const Bytes ogg = EncodeVorbis(rate, 2, rate / 2, [](size_t i, uint32_t ch) {
        return (ch ? 0.2 : 0.5) * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0);
    });
    ASSERT_GT(ogg.size(), 100u);
    auto dec = AudioDecoder::Open(ogg.data(), ogg.size());
    ASSERT_TRUE(dec);
    EXPECT_EQ(dec->Rate(), rate);
    EXPECT_EQ(dec->Channels(), 2u);
    EXPECT_EQ(dec->Length(), rate / 2);
    const std::vector<float> all = ReadAll(*dec, 777);
    ASSERT_EQ(all.size(), size_t{rate});
    // A sine of amplitude A has an RMS of A/√2: about 0.354 left and 0.141 right. Frames from 2000
    // on skip the encoder's start-up.
    EXPECT_NEAR(Rms(all, 2, 0, 2000, 20000), 0.5 / std::sqrt(2.0), 0.03);
    EXPECT_NEAR(Rms(all, 2, 1, 2000, 20000), 0.2 / std::sqrt(2.0), 0.03);
    // 440 Hz over 0.5 s gives 220 upward crossings of the left channel.
    EXPECT_NEAR(static_cast<double>(ZeroCrossings(all, 2, rate / 2)), 220.0, 3.0);

    // Seeking to frame 11025 must land on that exact frame: the next 200 left samples match the
    // full decode within 1e-4.
    ASSERT_TRUE(dec->Seek(11025));
    const std::vector<float> rest = ReadAll(*dec);
    ASSERT_EQ(rest.size(), 2u * 11025);
    for (size_t i = 0; i < 200; ++i)
        ASSERT_NEAR(rest[i * 2], all[(11025 + i) * 2], 1e-4) << i;
    // 44100 is past the stated length of 22050 frames.
    EXPECT_FALSE(dec->Seek(rate));
    // A file cut short still opens far enough to refuse or decode, never crash.
    for (size_t cut : {size_t{30}, ogg.size() / 3, ogg.size() - 7}) {
        auto part = AudioDecoder::Open(ogg.data(), cut);
        if (part)
            ReadAll(*part);
    }
}

TEST(VorbisDecoder, FoldsEachChannelByItsPlaceInTheFormatsOrder) {
    // Channel c of a frame holds only a one; every channel is tried in turn.
    constexpr float h = 0.70710678f;
    const struct {
        int channels;
        std::vector<std::pair<float, float>> gains;  // left, right per channel
    } cases[] = {
        {1, {{1, 1}}},
        {2, {{1, 0}, {0, 1}}},
        {3, {{1, 0}, {h, h}, {0, 1}}},                                   // L C R
        {4, {{1, 0}, {0, 1}, {h, 0}, {0, h}}},                           // FL FR RL RR
        {5, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}}},                   // FL C FR RL RR
        {6, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0, 0}}},           // ... LFE
        {7, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0.5f, 0.5f}, {0, 0}}},  // FL C FR SL SR RC LFE
        {8, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h, 0}, {0, h}, {0, 0}}},
        {9, {{1, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        for (int loud = 0; loud < c.channels; ++loud) {
            SCOPED_TRACE(testing::Message() << c.channels << " channels, channel " << loud);
            // Two frames; the second is the one folded.
            std::vector<std::array<float, 2>> samples(static_cast<size_t>(c.channels), {0.0f, 0.0f});
            samples[static_cast<size_t>(loud)][1] = 1.0f;
            std::vector<const float*> pcm;
            for (const auto& s : samples)
                pcm.push_back(s.data());
            // Starting at -9 shows an output the fold never wrote.
            float left = -9.0f, right = -9.0f;
            qxplat::FoldVorbisFrame(pcm.data(), c.channels, 1, &left, &right);
            EXPECT_NEAR(left, c.gains[static_cast<size_t>(loud)].first, 1e-6);
            EXPECT_NEAR(right, c.gains[static_cast<size_t>(loud)].second, 1e-6);
        }
    }
}

TEST(VorbisDecoder, FileOfMoreThanTwoChannelsPlaysFoldedToStereo) {
    const uint32_t rate = 22050;
    const struct {
        uint32_t channels;
        uint32_t loud;
        double left, right;  // share of the tone's level on each side
    } cases[] = {
        {6, 1, 0.7071, 0.7071},  // the centre of a 5.1 file reaches both ears
        {6, 2, 0.0, 1.0},        // its front right only the right one
        {3, 2, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, channel " << c.loud);
        // Only channel `loud` holds the tone; every other channel is silent, so each side's level
        // shows that channel's gain.
        const Bytes ogg = EncodeVorbis(rate, c.channels, rate / 4, [&](size_t i, uint32_t ch) {
            return ch == c.loud ? 0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate) : 0.0;
        });
        ASSERT_GT(ogg.size(), 100u);
        auto dec = AudioDecoder::Open(ogg.data(), ogg.size());
        ASSERT_TRUE(dec);
        ASSERT_EQ(dec->Channels(), 2u);
        const std::vector<float> all = ReadAll(*dec);
        // The fold reports two channels, so a quarter second is 2 × 5512 interleaved samples.
        ASSERT_EQ(all.size(), 2u * (rate / 4));
        // The tone's RMS of about 0.354 is scaled by each side's gain, e.g. 0.25 on both sides for
        // a 5.1 centre.
        const double level = 0.5 / std::sqrt(2.0);
        EXPECT_NEAR(Rms(all, 2, 0, 1000, 5000), level * c.left, 0.03);
        EXPECT_NEAR(Rms(all, 2, 1, 1000, 5000), level * c.right, 0.03);
    }
}

TEST(VorbisDecoder, SetupHeadersThatWouldDivideByZeroAreRefusedBeforeDecoding) {
    // libvorbis divides by a residue's class book dimension while decoding
    // (the partitions each class word covers) and trusts the setup header
    // for it. It also builds every codebook when decoding starts: one whose
    // lengths make no whole code fails that once, and the next try goes on
    // with empty books, which divides by zero too. Such a stream would fail
    // on the mixing thread, so it must fail to open, with a log line. The
    // setup header is changed in place and its page's checksum made right.
    const uint32_t rate = 22050;
    const Bytes valid = EncodeVorbis(rate, 1, 4000, Sine(440, 0.5, rate), 0.0f);
    const size_t at = SetupHeaderAt(valid);
    ASSERT_LT(at, valid.size());
    qxplat::VorbisSetup setup;
    ASSERT_TRUE(qxplat::ParseVorbisSetup(valid.data() + at, valid.size() - at, 1, &setup));
    ASSERT_FALSE(setup.residues.empty());
    const qxplat::VorbisResidueSetup& residue = setup.residues[0];
    ASSERT_LT(residue.groupBook, setup.books.size());
    // Every book of the file as encoded forms whole codes, so any incomplete book in the later
    // cases comes only from the edit.
    for (const qxplat::VorbisSetup::Book& book : setup.books)
        EXPECT_TRUE(book.complete);

    // A codebook starts with a 24-bit sync pattern and its 16-bit dimension count follows.
    const size_t dimensionBit = setup.books[residue.groupBook].bit + 24;
    const struct {
        const char* what;
        Bytes bytes;
        bool loads;
    } cases[] = {
        {"as encoded", valid, true},
        {"class book of no dimension", WithSetupBits(valid, dimensionBit, 16, 0), false},
        {"class book beyond the books",
         WithSetupBits(valid, residue.groupBookBit, 8, static_cast<uint32_t>(setup.books.size())), false},
        {"codebook lengths that make too many codes", WithCodeLengthChanged(valid, true), false},
        {"codebook lengths that leave codes unused", WithCodeLengthChanged(valid, false), false},
    };
    // A static vector lets the captureless sink lambda store lines without capturing anything.
    static std::vector<std::string> lines;
    qxplat::SetPlatformLogSink([](const char* line) { lines.emplace_back(line); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        // Cleared per case so a refusal logged for an earlier case cannot satisfy this case's
        // check.
        lines.clear();
        // The safety check and Open must agree for every case, accepted or refused.
        EXPECT_EQ(qxplat::VorbisStreamsAreSafe(c.bytes.data(), c.bytes.size()), c.loads);
        auto dec = AudioDecoder::Open(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(static_cast<bool>(dec), c.loads);
        if (dec) {
            // The unedited stream decodes all 4000 mono frames.
            EXPECT_EQ(ReadAll(*dec).size(), 4000u);
            EXPECT_TRUE(dec->Seek(0));
        } else {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.find("Vorbis stream") != std::string::npos && l.find("refused") != std::string::npos;
            }));
        }
    }
    // Unsets the sink set above so later log lines do not reach this test's vector.
    qxplat::SetPlatformLogSink(nullptr);
}

TEST(Mp3Decoder, DecodesTheFixtureAndSeeksToTheFrame) {
    const std::string bytes = qxtest::ReadFileBytes(std::string(QX_TEST_DATA_DIR) + "/audio/sine440_mono.mp3");
    // The size pins the fixture, so the exact lengths below stay meaningful.
    ASSERT_EQ(bytes.size(), 4596u);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    auto dec = AudioDecoder::Open(data, bytes.size());
    ASSERT_TRUE(dec);
    EXPECT_EQ(dec->Rate(), 44100u);
    EXPECT_EQ(dec->Channels(), 1u);
    EXPECT_EQ(dec->Length(), 22050u);  // delay and padding removed
    const std::vector<float> all = ReadAll(*dec, 1000);
    ASSERT_EQ(all.size(), 22050u);
    EXPECT_NEAR(Rms(all, 1, 0, 1000, 21000), 0.5 / std::sqrt(2.0), 0.03);
    EXPECT_GT(SineCorrelation(all, 1000, 21000, 440.0, 44100.0), 0.98);

    ASSERT_TRUE(dec->Seek(11025));
    const std::vector<float> rest = ReadAll(*dec);
    ASSERT_EQ(rest.size(), 11025u);
    // 11025 leading zeros put each sample at its whole-file frame index, which keeps
    // SineCorrelation's phase, counted from frame 0, right.
    std::vector<float> shifted(11025, 0.0f);
    shifted.insert(shifted.end(), rest.begin(), rest.end());
    EXPECT_GT(SineCorrelation(shifted, 11025, 11025 + 8000, 440.0, 44100.0), 0.98);

    // Truncated copies decode what they hold or are refused.
    for (size_t cut : {size_t{10}, size_t{500}, bytes.size() / 2}) {
        auto part = AudioDecoder::Open(data, cut);
        if (part) {
            EXPECT_LE(ReadAll(*part).size(), 22050u);
        }
    }
}
