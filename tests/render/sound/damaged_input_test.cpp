// Sound palettes, command lists and sound files, valid ones made by the
// engine's writers, then cut and corrupted: each reader returns, keeps only
// whole items, and leaks nothing (the sanitizers check).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/sound/sound_palette.h"
#include "support/damaged_input.h"
#include "tests/render/sound/sound_fixture.h"

using namespace soundtest;
using namespace QX20;

namespace {

using Variant = qxtest::DamagedVariant<std::string>;

// Copies the bytes into a string, the form the damage sweep works on.
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

class DamagedSoundInput : public SoundTest {
protected:
    // Two short WAV files go into audio, which is made the current folder. The palette's relative
    // names and the fixed names rec.bin and in.bin then resolve there.
    void SetUp() override
    {
        SoundTest::SetUp();
        for (const char* name : {"a.wav", "b.wav"})
            Put(std::string("audio/") + name, Level(0.1, 64));
        ASSERT_TRUE(SetCurrentFolder(Path("audio").c_str(), true));
    }
    // Writes a record with the given writer to rec.bin and returns the file's bytes. The inner
    // scope closes the file before it is read back.
    std::string Written(const std::function<bool(CGFile&)>& write)
    {
        {
            CGFile f;
            EXPECT_TRUE(f.Create(u"rec.bin"));
            EXPECT_TRUE(write(f));
        }
        return qxtest::ReadFileBytes(m_dir / "audio/rec.bin");
    }
    // The valid bytes must read back; then every damaged variant is read.
    void Sweep(const std::string& valid, size_t dense, const std::function<bool(CGFile&, const std::string&)>& read)
    {
        ASSERT_TRUE(WriteOpenAndRead(valid, "valid", read)) << "the valid record does not read back";
        // Each damaged variant is read whatever the result; only a fatal failure ends the sweep
        // early.
        for (const Variant& v : qxtest::Damaged(valid, {.maxCuts = 600, .denseInts = dense, .intPositions = 64})) {
            WriteOpenAndRead(v.bytes, v.what, read);
            if (HasFatalFailure())
                return;
        }
    }

private:
    // Puts the bytes into in.bin, opens it and hands the open file to the reader, returning what
    // the reader returns.
    bool WriteOpenAndRead(const std::string& bytes, const std::string& what,
                          const std::function<bool(CGFile&, const std::string&)>& read)
    {
        EXPECT_TRUE(qxtest::WriteFileBytes(m_dir / "audio/in.bin", bytes.data(), bytes.size()));
        CGFile f;
        EXPECT_TRUE(f.Open(u"in.bin")) << what;
        return read(f, what);
    }
};

TEST_F(DamagedSoundInput, PalettesAndCommandListsKeepOnlyWholeItems)
{
    CGSoundPalette palette;
    // There are three items, and the last names none.wav, which SetUp never wrote, so the palette
    // must also read back an item whose sound is missing.
    for (auto [id, file, flags, type] : {std::tuple{u"snd_a", u"a.wav", 0u, SndType_FX},
                                         std::tuple{u"music_b", u"b.wav", uint32_t{SndFlag_PlayLooping}, SndType_Music},
                                         std::tuple{u"snd_missing", u"none.wav", uint32_t{SndFlag_Static}, SndType_FX}}) {
        auto* item = new CGSoundCPI;
        item->m_strID.Assign(id);
        item->m_strFilename.Assign(file);
        item->m_dwSndFlags = flags;
        item->m_dwSndType = type;
        ASSERT_TRUE(palette.AddSound(item));
        // The local reference is dropped once the palette has the item.
        item->Release();
    }
    const std::string paletteBytes = Written([&](CGFile& f) { return palette.Write(f); });
    Sweep(paletteBytes, SIZE_MAX, [&](CGFile& f, const std::string& what) {
        CGSoundPalette back;
        const bool ok = back.Read(f, m_mgr);
        // An item is at least version, flags, type and two string counts.
        EXPECT_LE(int64_t{back.GetCount()} * 20, f.GetSize()) << what;
        for (int i = 0; i < back.GetCount(); ++i)
            EXPECT_NE(back.GetItem(i), nullptr) << what;
        // Stops the read-back palette's sounds before it goes out of scope.
        back.Stop(nullptr);
        // Only an intact read of all three items counts as the valid one.
        return ok && back.GetCount() == 3;
    });

    CGSndCmdArray commands;
    for (auto [cmd, id] : {std::pair{SndCmd_PlayFX, u"snd_a"}, std::pair{SndCmd_PlayMusic, u"music_b"},
                           std::pair{SndCmd_Stop, u""}}) {
        auto* c = new CGSndCmd;
        c->m_nCmd = cmd;
        c->m_strSndID.Assign(id);
        ASSERT_TRUE(commands.AddCommand(c));
        c->Release();
    }
    const std::string commandBytes = Written([&](CGFile& f) { return commands.Write(f); });
    Sweep(commandBytes, SIZE_MAX, [&](CGFile& f, const std::string& what) {
        CGSndCmdArray back;
        const bool ok = back.Read(f);
        // A command is at least version, command and a string count.
        EXPECT_LE(int64_t{back.GetCount()} * 12, f.GetSize()) << what;
        return ok && back.GetCount() == 3;
    });
}

TEST_F(DamagedSoundInput, SoundFilesLoadOrFailWithoutAChannel)
{
    // The decoders have their own sweep; this one is about the file read and
    // the sample and stream paths, so a small WAV serves.
    const std::string wav = AsString(audiotest::MakeWav(kRate, 1, 40, audiotest::Sine(440, 0.5, kRate)));
    struct Case {
        const char* name;
        uint32_t playFlags;
    };
    // A static sample and a stream take different load paths, so each gets its own sweep over the
    // same WAV.
    const Case cases[] = {{"sample", SndPlay_Static}, {"stream", 0}};
    for (const Case& c : cases) {
        // The opened file is not used; the sound loads in.bin by name, so the whole load path sees
        // the damage. A sound that loads must own a channel and plays for 256 frames, and one that
        // fails must have none.
        Sweep(wav, 64, [&](CGFile&, const std::string& what) {
            auto* sound = new CGBassSound(m_mgr, SndType_FX);
            sound->SetPlayFlags(c.playFlags);
            const bool ok = sound->Load(u"in.bin");
            if (ok) {
                EXPECT_NE(sound->GetChannel(), 0u) << c.name << ": " << what;
                sound->Play(true);
                Render(256);
                sound->StopNow();
            } else {
                EXPECT_EQ(sound->GetChannel(), 0u) << c.name << ": " << what;
            }
            sound->Release();
            return ok;
        });
    }
}

} // namespace
