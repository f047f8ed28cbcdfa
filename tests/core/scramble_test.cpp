/*
 * Checks the scrambled file format: a header of a four-byte version word 1 followed by a marker,
 * then data whose bytes are XORed with the key. The key restarts at position zero for every write
 * call, and a zero key byte is replaced by a substitute. Header and ScrambledWrite build the
 * expected bytes independently, and the tests compare them with what CGFile writes for records, a
 * rectangle and the profile buffers. Reads descramble per call as well, so data comes back plain
 * only when it is read in the writer's call pattern. Only the exact header marks a file as
 * scrambled.
 */
#include "core/scramble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ext_fallback.h"
#include "core/file.h"
#include "core/mem_buffer.h"
#include "core/profile_buffer.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/scramble_settings.h"
#include "platform/text_convert.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

namespace {

using namespace QX20;
namespace S = QX20::ScrambleSettings;

using qxtest::Bytes;

// Expected header: the version word 1 as four little-endian bytes, then the marker, kMarkerSize
// bytes long.
std::string Header() {
    std::string h = Bytes({1, 0, 0, 0});
    h.append(reinterpret_cast<const char*>(S::kMarker), S::kMarkerSize);
    return h;
}

// The key index wraps modulo kKeySize. A zero key byte becomes kSubstituteByte so that no data
// byte is stored unchanged at that position.
uint8_t KeyByte(size_t i) {
    const uint8_t k = S::kKey[i % S::kKeySize];
    return k ? k : S::kSubstituteByte;
}

// The data bytes as one write call of a scrambled file stores them.
std::string ScrambledWrite(const std::string& plain) {
    std::string out = plain;
    // Each byte uses the key byte of its own offset within the call, so a second call starts again
    // at key position 0.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) ^ KeyByte(i));
    return out;
}

class Scramble : public qxtest::FileLayerTest {};

// With the key {0x0F, 0x00, 0xF0} and length 3, the fifth byte uses key[4 % 3] = key[1] = 0, which
// becomes the substitute. A null key or a zero length XORs every byte with the substitute. A null
// buffer or a zero length returns false.
TEST(XorScrambleTest, KeyWrapsAndZeroKeyBytesUseTheSubstitute) {
    const uint8_t key[3] = {0x0F, 0x00, 0xF0};
    const struct {
        const char* what;
        const uint8_t* key;
        uint32_t keyLength;
        std::string in;
        std::string out;
    } cases[] = {
        {"wraps after the key", key, 3, Bytes({0, 0, 0, 0, 0}),
         Bytes({0x0F, S::kSubstituteByte, 0xF0, 0x0F, S::kSubstituteByte})},
        {"no key", nullptr, 0, Bytes({0x01, 0xFF}), Bytes({0x01 ^ S::kSubstituteByte, 0xFF ^ S::kSubstituteByte})},
        {"zero key length", key, 0, Bytes({0x00}), Bytes({S::kSubstituteByte})},
    };
    for (const auto& c : cases) {
        std::string b = c.in;
        EXPECT_TRUE(XorScramble(b.data(), static_cast<uint32_t>(b.size()), c.key, c.keyLength)) << c.what;
        EXPECT_EQ(b, c.out) << c.what;
    }
    char one = 0;
    EXPECT_FALSE(XorScramble(nullptr, 1, key, 3));
    EXPECT_FALSE(XorScramble(&one, 0, key, 3));
    static_assert(S::kSubstituteByte != 0, "a zero substitute would leave bytes plain");
}

TEST_F(Scramble, WrittenFileHasTheHeaderAndPerCallScrambledData) {
    CGFile f;
    f.SetScrambled(true);
    ASSERT_TRUE(f.Create(u"s.bin"));
    ASSERT_TRUE(f.WriteInt32(0x01020304));
    ASSERT_TRUE(f.WriteBytes("abcdef", 6));
    f.Close();
    // WriteInt32 stores 0x01020304 as the bytes 4, 3, 2, 1, and each of the two calls is scrambled
    // from the key's start.
    EXPECT_EQ(Get("s.bin"), Header() + ScrambledWrite(Bytes({4, 3, 2, 1})) + ScrambledWrite("abcdef"));
    // 132 = 4 version bytes + 128 marker bytes.
    EXPECT_EQ(GetScrambleHeaderSize(), 132u);
}

// A rectangle goes as five float calls, each scrambled from the key's start,
// not as one 20-byte block.
TEST_F(Scramble, ARectangleGoesAsFiveFloatCalls) {
    CGRect rc{1.5f, -2.0f, 3.0f, 4.25f, 0.5f};
    {
        CGFile f;
        f.SetScrambled(true);
        ASSERT_TRUE(f.Create(u"rc.bin"));
        CGRecord r(f, CGRecord::Mode::Write);
        ASSERT_TRUE(RectAsFiveFloats(r, rc));
    }
    std::string expect = Header();
    // Each float's four bytes are scrambled on their own, so every one of them uses key positions
    // 0 to 3.
    for (float v : {1.5f, -2.0f, 3.0f, 4.25f, 0.5f}) {
        std::string plain(4, '\0');
        std::memcpy(plain.data(), &v, 4);
        expect += ScrambledWrite(plain);
    }
    EXPECT_EQ(Get("rc.bin"), expect);

    CGFile f;
    ASSERT_TRUE(f.Open(u"rc.bin"));
    CGRecord r(f, CGRecord::Mode::Read);
    CGRect back;
    // Reading the rectangle as the same five float calls lines up the key positions again.
    ASSERT_TRUE(RectAsFiveFloats(r, back));
    EXPECT_EQ(back, rc);
}

// The reader makes the same sequence of calls as the writer, so every value is descrambled with
// the key positions it was written with.
TEST_F(Scramble, FileIsReadBackInTheWritersCalls) {
    const std::string block(300, 'q');  // longer than the key: the key wraps inside one call
    {
        CGFile f;
        f.SetScrambled(true);
        ASSERT_TRUE(f.Create(u"rec.bin"));
        ASSERT_TRUE(f.WriteInt32(-7) && f.WriteString(CGString(u"Stra\u00DFe")) && f.WriteFloat(0.5f) &&
                    f.WriteBool8(true) && f.WriteString(CGString()) && f.WriteBytes(block.data(), 300));
    }
    CGFile f;
    ASSERT_TRUE(f.Open(u"rec.bin"));
    EXPECT_TRUE(f.IsScrambled());
    int32_t i = 0;
    // s2 starts as "x" so that reading the empty string is shown to overwrite it.
    CGString s1, s2(u"x");
    float v = 0;
    bool b = false;
    std::string back(300, '\0');
    ASSERT_TRUE(f.ReadInt32(i) && f.ReadString(s1) && f.ReadFloat(v) && f.ReadBool8(b) && f.ReadString(s2) &&
                f.ReadBytes(back.data(), 300));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(s1.Equals(u"Stra\u00DFe"));
    EXPECT_EQ(v, 0.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s2.GetLength(), 0);
    EXPECT_EQ(back, block);
}

TEST_F(Scramble, ReadsSplitOtherwiseRestoreOnlyMatchingKeyPositions) {
    {
        CGFile f;
        f.SetScrambled(true);
        ASSERT_TRUE(f.Create(u"six.bin"));
        ASSERT_TRUE(f.WriteBytes("ABCDEF", 6));
    }
    CGFile f;
    ASSERT_TRUE(f.Open(u"six.bin"));
    // 138 = 132 header bytes + 6 data bytes. GetSize(true) counts the data alone.
    EXPECT_EQ(f.GetSize(), 138);
    EXPECT_EQ(f.GetSize(true), 6);
    char head[2], tail[4];
    // The first read covers data offsets 0 and 1 at key positions 0 and 1, the same as the write,
    // so "AB" comes back plain.
    ASSERT_EQ(f.Read(2, head), 2u);
    ASSERT_EQ(f.Read(4, tail), 4u);
    EXPECT_EQ(std::string(head, 2), "AB");
    std::string expect = "CDEF";
    // For example, 'C' was stored as 'C'^K(2) and the second read XORs it with K(0). It is plain
    // only where K(2) equals K(0).
    for (size_t k = 0; k < 4; ++k)
        expect[k] = static_cast<char>(expect[k] ^ KeyByte(k + 2) ^ KeyByte(k));
    EXPECT_EQ(std::string(tail, 4), expect);

    // A read past the end descrambles what arrived and leaves the rest of the target as it was.
    ASSERT_EQ(f.Seek(0, 132 + 3), 135);
    char target[8];
    std::memset(target, 0x5A, sizeof target);
    ASSERT_EQ(f.Read(8, target), 3u);
    expect = "DEF";
    for (size_t k = 0; k < 3; ++k)
        expect[k] = static_cast<char>(expect[k] ^ KeyByte(k + 3) ^ KeyByte(k));
    EXPECT_EQ(std::string(target, 3), expect);
    EXPECT_EQ(std::string(target + 3, 5), std::string(5, '\x5A'));
}

TEST_F(Scramble, OnlyTheExactHeaderMakesAFileScrambled) {
    std::string wrongMarker = Header();
    // Flips the lowest bit of the marker's last byte, at offset 4 + 127.
    wrongMarker[4 + 127] ^= 1;
    std::string wrongVersion = Header();
    wrongVersion[0] = 2;
    const struct {
        const char* what;
        std::string bytes;
        bool scrambled;
        int64_t dataStart;
    } cases[] = {
        {"header", Header() + "xy", true, 132},
        {"marker differs in its last byte", wrongMarker + "xy", false, 0},
        {"version differs", wrongVersion, false, 0},
        {"two bytes", "\x01\x00", false, 0},
        {"version word only", Bytes({1, 0, 0, 0, 9}), false, 0},
        {"header cut short", Header().substr(0, 100), false, 0},
    };
    for (const auto& c : cases) {
        Put("h.bin", c.bytes);
        CGFile f;
        ASSERT_TRUE(f.Open(u"h.bin"));
        EXPECT_EQ(f.IsScrambled(), c.scrambled) << c.what;
        // A scrambled file opens positioned after the 132-byte header. Any other file opens at 0,
        // and ReadAll returns all of its bytes unchanged, including a header-like prefix.
        EXPECT_EQ(f.GetPosition(), c.dataStart) << c.what;
        if (!c.scrambled) {
            CGMemBuffer all;
            ASSERT_TRUE(f.ReadAll(all));
            EXPECT_EQ(std::string(reinterpret_cast<char*>(all.GetData()), all.GetSize()), c.bytes) << c.what;
        }
    }
}

TEST_F(Scramble, WithoutAMarkerNothingIsScrambled) {
    Put("h.bin", Header() + "xy");
    // Once ReleaseFileLayer has run, the same header no longer makes the file scrambled.
    ReleaseFileLayer();
    CGFile f;
    ASSERT_TRUE(f.Open(u"h.bin"));
    EXPECT_FALSE(f.IsScrambled());
    f.Close();
    f.SetScrambled(true);
    ASSERT_TRUE(f.Create(u"new.bin"));
    EXPECT_FALSE(f.WriteScrambledHeader());  // the version word alone cannot be recognised
    f.Close();
    // Eight bytes: the version word twice, once from Create and once from the explicit call, and
    // no marker.
    EXPECT_EQ(Get("new.bin"), Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_NE(CompareScrambleMarker(4, "abcd"), 0);
}

TEST_F(Scramble, ProfileBufferGoesOutInOneWriteAndComesBackWhole) {
    // Shared globals, freed at the end so the next test starts from empty buffers.
    CGMemBuffer& out = g_ProfileWriteBuffer;
    ASSERT_TRUE(out.Reserve(4096));
    out.SetSize(0);
    ASSERT_TRUE(out.AppendUInt32(0));  // placeholder for the checksum
    ASSERT_TRUE(out.AppendString(CGString(u"Player \u00D8ne")));
    ASSERT_TRUE(out.AppendFloat(123.5f));
    // The checksum covers every byte after the first four and is then copied over the placeholder.
    const uint32_t crc = Crc32(out.GetData() + 4, out.GetSize() - 4);
    std::memcpy(out.GetData(), &crc, 4);
    {
        CGFile f;
        f.SetScrambled(true);
        ASSERT_TRUE(f.CreateReplacing(u"profile.dat"));
        // The whole buffer goes out as one write call, so each byte uses the key position of its
        // offset in the buffer, which is what ScrambledWrite of the whole buffer computes.
        ASSERT_EQ(out.WriteToFile(f), out.GetSize());
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_EQ(Get("profile.dat").substr(132),
              ScrambledWrite(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize())));

    CGMemBuffer& in = g_ProfileReadBuffer;
    CGFile f;
    ASSERT_TRUE(f.Open(u"profile.dat"));
    ASSERT_TRUE(f.IsScrambled());
    // ReadAll fetches the data in a single read, so its key positions match the single write and
    // the bytes come back whole.
    ASSERT_TRUE(f.ReadAll(in));
    uint32_t stored = 0;
    ASSERT_TRUE(in.ReadUInt32(stored));
    EXPECT_EQ(stored, Crc32(in.GetData() + 4, in.GetSize() - 4));
    CGString name;
    float time = 0;
    ASSERT_TRUE(in.ReadString(name) && in.ReadFloat(time));
    EXPECT_TRUE(name.Equals(u"Player \u00D8ne"));
    EXPECT_EQ(time, 123.5f);
    out.Free();
    in.Free();
}

} // namespace
