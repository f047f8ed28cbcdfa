/*
 * Exercises the sound palette, its items and its command lists: their little-endian records are
 * built by hand with Rec, compared byte for byte with what Write produces, and fed to Read,
 * including damaged ones. PaletteTest puts constant-level clips in the audio folder, so the mixed
 * level shows which items play and how often: four clips at 0.1 and one at 0.2. OpenRecord ends a
 * record with a marker word, and reading that word back proves the reader took exactly the record.
 * Later tests cover music exclusivity, overlapping playback, suspend and resume, flag conversion,
 * command execution and the editor property interface.
 */
#include "render/sound/sound_palette.h"

#include <functional>

#include "tests/render/sound/sound_fixture.h"

using namespace soundtest;
using namespace QX20;

namespace {

// Little-endian record bytes written by hand.
struct Rec {
    std::string bytes;
    // Writes the low byte first, so I32(2) yields 02 00 00 00.
    Rec& I32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // Writes a character count and then each ASCII character as two bytes with a zero high byte,
    // so "ab" becomes 02 00 00 00 61 00 62 00.
    Rec& Str(const std::string& ascii) {
        I32(static_cast<uint32_t>(ascii.size()));
        for (char c : ascii) {
            bytes.push_back(c);
            bytes.push_back(0);
        }
        return *this;
    }
    Rec& Byte(uint8_t b) {
        bytes.push_back(static_cast<char>(b));
        return *this;
    }
    // Builds one item record in field order: version, flags, type, id, file. The playing byte is
    // added only when `playing` is zero or more, which lets a test build version-1 items that have
    // no such byte.
    Rec& Item(uint32_t version, uint32_t flags, uint32_t type, const std::string& id, const std::string& file,
              int playing = -1) {
        I32(version).I32(flags).I32(type).Str(id).Str(file);
        if (playing >= 0)
            Byte(static_cast<uint8_t>(playing));
        return *this;
    }
};

class PaletteTest : public SoundTest {
protected:
    // Each clip lasts kRate frames, one second. The test reads a level of 0.2 either as two 0.1
    // clips playing together or as loud.wav on its own.
    void SetUp() override {
        SoundTest::SetUp();
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
            Put(std::string("audio/") + name, Level(0.1));
        Put("audio/loud.wav", Level(0.2));
    }
    // An item made the way the editor makes one.
    CGSoundCPI* Item(const char16_t* id, const char16_t* file, uint32_t sndFlags, int32_t type) {
        auto* item = new CGSoundCPI;
        item->m_strID.Assign(id);
        item->m_strFilename.Assign(file);
        item->m_dwSndFlags = sndFlags;
        item->m_dwSndType = type;
        // The manager and every field are set before CreateSound runs.
        item->SetManager(m_mgr);
        item->CreateSound();
        return item;
    }
    void Add(CGSoundPalette& palette, const char16_t* id, const char16_t* file, uint32_t sndFlags = 0,
             int32_t type = SndType_FX) {
        CGSoundCPI* item = Item(id, file, sndFlags, type);
        EXPECT_TRUE(palette.AddSound(item));
        // The test keeps using the item afterwards through FindSound, so the palette's copy must
        // outlive this release.
        item->Release();
    }
    static bool Playing(const CGSoundPalette& palette, const char16_t* id) {
        // FindSound hands back a reference that the caller must release. An unknown id gives null,
        // and Playing then reports false.
        CGSoundCPI* item = palette.FindSound(id);
        const bool playing = item && item->GetSound() && item->GetSound()->IsPlaying();
        if (item)
            item->Release();
        return playing;
    }
    std::string WriteToFile(const std::function<bool(CGFile&)>& write) {
        // A relative name is opened in the current folder, so rec.bin lands in the audio folder.
        SetCurrentFolder(Path("audio").c_str(), true);
        {
            // The inner block ends the file's life before its bytes are read back from disk.
            CGFile f;
            EXPECT_TRUE(f.Create(u"rec.bin"));
            EXPECT_TRUE(write(f));
        }
        return qxtest::ReadFileBytes(m_dir / "audio/rec.bin");
    }
    // Opens the bytes followed by a marker word, so a test can see what a reader consumed.
    void OpenRecord(CGFile& f, const std::string& bytes, bool marker = true) {
        std::string all = bytes;
        if (marker)
            all += Rec().I32(0xC0FFEE).bytes;
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "audio/in.bin", all.data(), all.size()));
        SetCurrentFolder(Path("audio").c_str(), true);
        ASSERT_TRUE(f.Open(u"in.bin"));
    }
};

} // namespace

TEST_F(PaletteTest, RecordsAreWrittenByteForByteAndReadBack) {
    CGSoundPalette palette;
    Add(palette, u"snd_a", u"a.wav", SndFlag_AutoPlay | SndFlag_PlayLooping, SndType_Music);
    const char golden[] = "\x01\x00\x00\x00" "\x01\x00\x00\x00"  // palette version, count
                               "\x02\x00\x00\x00" "\x01\x00\x00\x80" "\x01\x00\x00\x00"  // item version, flags, type
                               "\x05\x00\x00\x00" "s\0n\0d\0_\0a\0"
                               "\x05\x00\x00\x00" "a\0.\0w\0a\0v\0"
                               "\x00";  // not playing
    // An item made by Add is recorded as not playing even though its flags hold AutoPlay.
    EXPECT_EQ(WriteToFile([&](CGFile& f) { return palette.Write(f); }), std::string(golden, sizeof golden - 1));

    CGSndCmdArray commands;
    auto* play = new CGSndCmd;
    play->m_nCmd = SndCmd_PlayFX;
    play->m_strSndID.Assign(u"x");
    commands.AddCommand(play);
    play->Release();
    auto* stop = new CGSndCmd;
    stop->m_nCmd = SndCmd_Stop;
    commands.AddCommand(stop);
    stop->Release();
    // Each command is a version word, the command word and a length-prefixed id. The stop command
    // never had its id set, so only a zero length follows it.
    const char cmdGolden[] = "\x01\x00\x00\x00" "\x02\x00\x00\x00"
                                  "\x01\x00\x00\x00" "\x01\x00\x00\x00" "\x01\x00\x00\x00" "x\0"
                                  "\x01\x00\x00\x00" "\x03\x00\x00\x00" "\x00\x00\x00\x00";
    EXPECT_EQ(WriteToFile([&](CGFile& f) { return commands.Write(f); }), std::string(cmdGolden, sizeof cmdGolden - 1));

    // Reading appends to what is there.
    CGFile f;
    OpenRecord(f, std::string(cmdGolden, sizeof cmdGolden - 1));
    ASSERT_TRUE(commands.Read(f));
    // The list already held two commands, so the two that were read sit at indexes 2 and 3.
    ASSERT_EQ(commands.GetCount(), 4);
    EXPECT_EQ(commands.GetCommand(2)->m_nCmd, SndCmd_PlayFX);
    EXPECT_TRUE(commands.GetCommand(2)->m_strSndID.Equals(u"x"));
    EXPECT_EQ(commands.GetCommand(3)->m_nCmd, SndCmd_Stop);
    int32_t marker = 0;
    EXPECT_TRUE(f.ReadInt32(marker));
    EXPECT_EQ(marker, 0xC0FFEE);
}

TEST_F(PaletteTest, ReadingKeepsTheFirstOfEqualIdsAndStartsPlayingOrAutoPlayItems) {
    // The palette record is version 1 with five items. The third repeats the id "music", and the
    // fourth differs from it only in case.
    const std::string record = Rec()
                                   .I32(1)
                                   .I32(5)
                                   .Item(2, 0, SndType_Music, "music", "a.wav", 1)
                                   .Item(1, SndFlag_AutoPlay | SndFlag_Static, SndType_FX, "fx", "b.wav")
                                   .Item(2, SndFlag_AutoPlay, SndType_Music, "music", "c.wav", 0)
                                   .Item(2, 0, SndType_Music, "Music", "d.wav", 0)
                                   .Item(2, 0, SndType_FX, "quiet", "loud.wav", 0)
                                   .bytes;
    CGSoundPalette palette;
    CGFile f;
    OpenRecord(f, record);
    ASSERT_TRUE(palette.Read(f, m_mgr));
    int32_t marker = 0;
    ASSERT_TRUE(f.ReadInt32(marker));
    EXPECT_EQ(marker, 0xC0FFEE) << "the reader took exactly the record";
    // Five records were read and four kept, because the second "music" is dropped.
    ASSERT_EQ(palette.GetCount(), 4);
    EXPECT_TRUE(Playing(palette, u"music")) << "its playing byte was set";
    EXPECT_TRUE(Playing(palette, u"fx")) << "AutoPlay, in a version-1 record without playing byte";
    EXPECT_FALSE(Playing(palette, u"Music"));
    EXPECT_FALSE(Playing(palette, u"quiet"));
    CGSoundCPI* first = palette.FindSound(u"music");
    EXPECT_TRUE(first->m_strFilename.Equals(u"a.wav"));
    first->Release();
    EXPECT_EQ(palette.FindSound(u"MUSIC"), nullptr) << "ids compare with case";
    // The dropped duplicate had started (AutoPlay) and was stopped with its release.
    CGBassSound* dropped = m_mgr->CreateSound(u"c.wav", 0, SndType_Music);
    EXPECT_FALSE(dropped->IsPlaying());
    dropped->Release();
    // a.wav and b.wav add 0.1 each. loud.wav would push the level to at least 0.3.
    EXPECT_NEAR(LevelNow(), 0.2, 1e-4) << "a.wav and b.wav play";
}

TEST_F(PaletteTest, DamagedOrUnreadableRecordsAreRefused) {
    const Rec good = Rec().I32(1).I32(2).Item(2, 0, SndType_FX, "one", "a.wav", 0).Item(2, 0, SndType_FX, "two", "b.wav", 0);
    struct Case {
        const char* name;
        std::string bytes;
        bool asPalette;   // damaged when read as a palette
        bool asCommands;  // damaged when read as a command list
    };
    // Two zero words, read either as empty lengths or as trailing bytes.
    const std::string pad = Rec().I32(0).I32(0).bytes;
    // One byte string can be valid in one format and damaged in the other. "command id longer than
    // the file" reads as a palette item of version 1 with flags 3, type 0x7FFFFFF0, and empty id
    // and file taken from pad. It has no playing byte, so the palette read succeeds. In "id longer
    // than the file", the command list sees an id of length 2 that takes the next four bytes, so
    // that read succeeds too.
    const Case cases[] = {
        {"count without items", Rec().I32(1).I32(3).bytes, true, true},
        {"count beyond the bytes left", Rec().I32(1).I32(0x10000000).bytes, true, true},
        {"id longer than the file", Rec().I32(1).I32(1).I32(2).I32(0).I32(2).I32(0x7FFFFFF0).bytes + pad, true, false},
        {"command id longer than the file", Rec().I32(1).I32(1).I32(1).I32(3).I32(0x7FFFFFF0).bytes + pad, false, true},
        {"second item cut short", good.bytes.substr(0, good.bytes.size() - 5), true, true},
    };
    for (const Case& c : cases) {
        CGSoundPalette palette;
        CGFile f;
        OpenRecord(f, c.bytes, false);
        EXPECT_EQ(palette.Read(f, m_mgr), !c.asPalette) << c.name;
        // A refused read may leave no more than one item behind.
        EXPECT_LE(palette.GetCount(), 1) << c.name;
        CGSndCmdArray commands;
        // Rewinds to the start so the same bytes are read again as a command list.
        f.Seek(0, 0);
        EXPECT_EQ(commands.Read(f), !c.asCommands) << c.name;
    }
    CGSoundPalette kept;
    Add(kept, u"x", u"a.wav");
    CGFile closed;
    // A CGFile that was never opened makes both Read and Write fail.
    EXPECT_FALSE(kept.Read(closed, m_mgr));
    EXPECT_FALSE(kept.Write(closed));
    EXPECT_EQ(kept.GetCount(), 1);
    // Add never gives the palette a manager, and the refused Read left it unset instead of taking
    // m_mgr.
    EXPECT_EQ(kept.GetManager(), nullptr) << "nothing changed";
}

TEST_F(PaletteTest, DamagedItemOrCommandRecordChangesNothing) {
    // Whole up to the playing byte of a version 2 item, which is missing.
    const std::string cut = Rec().Item(2, SndFlag_AutoPlay, SndType_Music, "new", "b.wav").bytes;
    CGSoundCPI* item = Item(u"old", u"a.wav", 0, SndType_FX);
    CGBassSound* sound = item->GetSound();
    CGFile f;
    OpenRecord(f, cut, false);
    // The record stops right after the file name, so the playing byte a version-2 item needs is
    // missing.
    EXPECT_FALSE(item->Read(f, m_mgr));
    EXPECT_TRUE(item->m_strID.Equals(u"old"));
    EXPECT_TRUE(item->m_strFilename.Equals(u"a.wav"));
    EXPECT_EQ(item->m_dwSndFlags, 0u);
    EXPECT_EQ(item->m_dwSndType, SndType_FX);
    EXPECT_EQ(item->GetSound(), sound);
    // The AutoPlay flag in the refused record did not start the old sound.
    EXPECT_FALSE(sound->IsPlaying());
    item->Release();

    CGSndCmd command;
    command.m_nCmd = SndCmd_Stop;
    command.m_strSndID.Assign(u"kept");
    CGFile g;
    // The id length is 3, but no characters follow.
    OpenRecord(g, Rec().I32(1).I32(SndCmd_PlayFX).I32(3).bytes, false);  // id cut short
    EXPECT_FALSE(CGSndCmd::Read(g, command));
    EXPECT_EQ(command.m_nCmd, SndCmd_Stop);
    EXPECT_TRUE(command.m_strSndID.Equals(u"kept"));
}

TEST_F(PaletteTest, PlayMusicLeavesOneItemOfItsTypePlaying) {
    CGSoundPalette palette;
    palette.SetManager(m_mgr);
    Add(palette, u"m1", u"a.wav", 0, SndType_Music);
    Add(palette, u"m2", u"b.wav", 0, SndType_Music);
    Add(palette, u"fx", u"c.wav", 0, SndType_FX);
    palette.PlayMusic(u"m1");
    palette.PlayFX(u"fx");
    // Starting m2 stops m1, which has the same type, while the FX item keeps playing.
    palette.PlayMusic(u"m2");
    EXPECT_FALSE(Playing(palette, u"m1"));
    EXPECT_TRUE(Playing(palette, u"m2"));
    EXPECT_TRUE(Playing(palette, u"fx"));
    // Calling PlayMusic on the item already playing does not restart or stop it.
    palette.PlayMusic(u"m2");  // already playing: stays so
    palette.PlayMusic(u"none");  // no such item: nothing changes
    EXPECT_TRUE(Playing(palette, u"m2"));
    EXPECT_TRUE(Playing(palette, u"fx"));
    palette.Stop(u"fx");
    EXPECT_FALSE(Playing(palette, u"fx"));
    // A null id stops every item.
    palette.Stop(nullptr);
    EXPECT_FALSE(Playing(palette, u"m2"));
}

TEST_F(PaletteTest, PlayMultiOverlapsStaticPlaybacks) {
    struct Case {
        uint32_t flags;
        double level;
    };
    // With PlayMulti, a second PlayFX adds a playback, so two 0.1 clips sum to 0.2. Without it,
    // the one playback restarts and the level stays 0.1.
    for (const Case c : {Case{SndFlag_Static | SndFlag_PlayMulti, 0.2}, Case{SndFlag_Static, 0.1}}) {
        CGSoundPalette palette;
        Add(palette, u"hit", u"a.wav", c.flags);
        palette.PlayFX(u"hit");
        // Moves the first playback forward so the two playbacks overlap instead of starting
        // together.
        Render(100);
        palette.PlayFX(u"hit");
        EXPECT_NEAR(LevelNow(), c.level, 1e-4) << c.flags;
        palette.Stop(nullptr);
        // One second, the clip's full length, so nothing carries into the next case.
        Render(44100);  // the overlapping playback plays out
    }
}

TEST_F(PaletteTest, SuspendAndResumeRestartExactlyTheItemsThatWerePlaying) {
    CGSoundPalette palette;
    Add(palette, u"on", u"a.wav", SndFlag_PlayLooping);
    Add(palette, u"off", u"b.wav");
    palette.PlayFX(u"on");
    // SuspendAll stops playback but remembers which items were playing.
    palette.SuspendAll();
    EXPECT_FALSE(Playing(palette, u"on"));
    // Written while suspended, the playing item is recorded as playing.
    const std::string bytes = WriteToFile([&](CGFile& f) { return palette.Write(f); });
    const std::string on = Rec().Item(2, SndFlag_PlayLooping, SndType_FX, "on", "a.wav", 1).bytes;
    const std::string off = Rec().Item(2, 0, SndType_FX, "off", "b.wav", 0).bytes;
    // "off" comes before "on" because 'f' sorts before 'n', even though "on" was added first.
    EXPECT_EQ(bytes, Rec().I32(1).I32(2).bytes + off + on) << "items in id order";
    // Only the remembered item restarts. "off" was never playing and stays silent.
    palette.ResumeAll();
    EXPECT_TRUE(Playing(palette, u"on"));
    EXPECT_FALSE(Playing(palette, u"off"));
    // Once resumed and stopped, it is not recorded as playing any more.
    palette.Stop(u"on");
    EXPECT_EQ(WriteToFile([&](CGFile& f) { return palette.Write(f); }),
              Rec().I32(1).I32(2).bytes + off + Rec().Item(2, SndFlag_PlayLooping, SndType_FX, "on", "a.wav", 0).bytes);
}

TEST_F(PaletteTest, EditorFlagsConvertToPlayFlags) {
    struct Case {
        uint32_t editor;
        uint32_t play;
    };
    // All bits set converts to 0xE0000001, so only some editor bits reach the play flags, and
    // AutoPlay alone maps to nothing.
    const Case cases[] = {
        {0x3, 0x80000001},
        {SndFlag_PlayMulti | SndFlag_OnPlayFadeIn | SndFlag_OnStopFadeOut, 0x60000000},
        {SndFlag_AutoPlay, 0},
        {SndFlag_PlayLooping | SndFlag_OnStopFadeOut, 0xA0000000},
        {0xFFFFFFFF, 0xE0000001},
    };
    CGSoundCPI item;
    for (const Case& c : cases) {
        // The static conversion and the member GetPlayFlags must agree for each case.
        EXPECT_EQ(CGSoundCPI::ConvertSndFlags(c.editor), c.play) << std::hex << c.editor;
        EXPECT_EQ(item.GetPlayFlags(c.editor), c.play);
    }
}

TEST_F(PaletteTest, CommandsRunAgainstThePalette) {
    CGSoundPalette palette;
    Add(palette, u"x", u"a.wav");
    Add(palette, u"y", u"b.wav");
    Add(palette, u"m", u"c.wav", 0, SndType_Music);
    Add(palette, u"n", u"d.wav", 0, SndType_Music);
    // Builds a command list from (command, id) pairs. A null id leaves the command's id unset.
    auto run = [&](std::initializer_list<std::pair<int32_t, const char16_t*>> list) {
        CGSndCmdArray commands;
        for (const auto& [cmd, id] : list) {
            auto* c = new CGSndCmd;
            c->m_nCmd = cmd;
            if (id)
                c->m_strSndID.Assign(id);
            commands.AddCommand(c);
            c->Release();
        }
        // Run a copy: it must hold the same commands.
        CGSndCmdArray* copy = CGSndCmdArray::CreateCopy(&commands);
        EXPECT_EQ(copy->GetCount(), commands.GetCount());
        EXPECT_FALSE(copy->Execute(&palette));
        copy->Release();
    };
    // SndCmd_NOP and the unknown command 7 leave y untouched.
    run({{SndCmd_PlayFX, u"x"}, {SndCmd_PlayMusic, u"n"}, {SndCmd_NOP, u"y"}, {7, u"y"}});
    EXPECT_TRUE(Playing(palette, u"x"));
    EXPECT_TRUE(Playing(palette, u"n"));
    EXPECT_FALSE(Playing(palette, u"y"));
    // Playing m stops the music item n, just as PlayMusic does.
    run({{SndCmd_PlayMusic, u"m"}, {SndCmd_Stop, u"x"}, {SndCmd_PlayFX, u"y"}});
    EXPECT_FALSE(Playing(palette, u"n"));
    EXPECT_TRUE(Playing(palette, u"m"));
    EXPECT_FALSE(Playing(palette, u"x"));
    EXPECT_TRUE(Playing(palette, u"y"));
    run({{SndCmd_Stop, u""}});  // an empty id names no item
    EXPECT_TRUE(Playing(palette, u"y"));
    run({{SndCmd_Stop, nullptr}});  // an id never set stops them all
    EXPECT_FALSE(Playing(palette, u"y"));
    EXPECT_FALSE(Playing(palette, u"m"));
    CGSndCmdArray empty;
    EXPECT_FALSE(empty.Execute(nullptr));
    EXPECT_FALSE(empty.Assign(nullptr));
}

TEST_F(PaletteTest, EditorPropertiesCreateItemsAndSounds) {
    CGSoundPalette palette;
    palette.SetManager(m_mgr);
    // Each new element gets the id "snd_". The second call is not added, because the palette
    // already holds that id.
    EXPECT_EQ(palette.AddArrayElement(u"m_arraySounds"), 1);
    EXPECT_EQ(palette.AddArrayElement(u"m_arraySounds"), 1);
    EXPECT_EQ(palette.GetArraySize(u"m_arraySounds"), 1) << "a second \"snd_\" is not added";
    // A name the palette does not know reports -1.
    EXPECT_EQ(palette.GetArraySize(u"m_arrCmd"), -1);
    CEditParamValue v;
    v.SetInt(42);
    // An index past the end still returns true but leaves the value as it was.
    EXPECT_TRUE(palette.GetArrayElement(u"m_arraySounds", 5, v));
    EXPECT_EQ(v.m_nType, nEPT_Int) << "past the end: untouched";
    ASSERT_TRUE(palette.GetArrayElement(u"m_arraySounds", 0, v));
    auto* item = dynamic_cast<CGSoundCPI*>(v.PeekObject());
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->m_strID.Equals(u"snd_"));

    struct Case {
        const char16_t* name;
        std::function<void(CEditParamValue&)> value;
        bool accepted;
    };
    // Each property accepts only values of its own type: a string for the file name and id, an int
    // for the type and flags. A name the item does not know is refused.
    const Case cases[] = {
        {u"m_strFilename", [](CEditParamValue& x) { x.SetString(u"a.wav"); }, true},
        {u"m_strFilename", [](CEditParamValue& x) { x.SetInt(1); }, false},
        {u"m_dwSndType", [](CEditParamValue& x) { x.SetInt(SndType_Music); }, true},
        {u"m_dwSndType", [](CEditParamValue& x) { x.SetFloat(1.0f); }, false},
        {u"m_dwSndFlags", [](CEditParamValue& x) { x.SetInt(SndFlag_PlayLooping); }, true},
        {u"m_strID", [](CEditParamValue& x) { x.SetString(u"door"); }, true},
        {u"m_btnSoundPlay", [](CEditParamValue& x) { x.SetBool(true); }, true},
        {u"m_nothing", [](CEditParamValue& x) { x.SetInt(1); }, false},
    };
    for (const Case& c : cases) {
        CEditParamValue x;
        c.value(x);
        EXPECT_EQ(item->SetParamValue(c.name, x), c.accepted) << qxplat::Utf16ToUtf8(c.name);
    }
    // The property setters have by now created the sound from the file name, type and flags.
    ASSERT_TRUE(item->GetSound());
    EXPECT_EQ(item->GetSound()->GetPlayFlags(), SndPlay_Loop);
    EXPECT_EQ(item->GetSound()->GetGroupType(), SndType_Music);
    // Setting m_btnSoundPlay to true starts the sound.
    EXPECT_TRUE(item->GetSound()->IsPlaying()) << "the Play button";
    CEditParamValue text;
    ASSERT_TRUE(item->GetParamValue(u"m_strFilename", text));
    EXPECT_EQ(text.m_nType, nEPT_String);
    EXPECT_TRUE(text.m_strValue.Equals(u"a.wav"));
    CEditParamValue button;
    // While the sound plays, the Stop button reads as a true bool.
    ASSERT_TRUE(item->GetParamValue(u"m_btnSoundStop", button));
    EXPECT_EQ(button.m_nType, nEPT_Bool);
    EXPECT_TRUE(button.m_blValue);
    EXPECT_EQ(item->GetParamCount(), 8);
    EXPECT_TRUE(palette.RemoveArrayElement(u"m_arraySounds", 0));
    EXPECT_EQ(palette.GetCount(), 0);

    CGSndCmdArray commands;
    // Unlike palette items, new commands have no id to clash on, so the second add gives a count
    // of two.
    EXPECT_EQ(commands.AddArrayElement(u"m_arrCmd"), 1);
    EXPECT_EQ(commands.AddArrayElement(u"m_arrCmd"), 1);
    commands.GetCommand(1)->m_nCmd = SndCmd_Stop;
    EXPECT_TRUE(commands.SwapArrayElements(u"m_arrCmd", 0, 1));
    EXPECT_EQ(commands.GetCommand(0)->m_nCmd, SndCmd_Stop);
    // Index 2 is past the end of the two-element list, so the swap is refused.
    EXPECT_FALSE(commands.SwapArrayElements(u"m_arrCmd", 0, 2));
    EXPECT_FALSE(commands.GetCommand(1)->m_strSndID.HasText());
    CEditParamValue cmd;
    cmd.SetInt(SndCmd_PlayMusic);
    EXPECT_TRUE(commands.GetCommand(1)->SetParamValue(u"m_nCmd", cmd));
    EXPECT_EQ(commands.GetCommand(1)->m_nCmd, SndCmd_PlayMusic);
    // Inserting is refused even at a valid index, while adding, swapping and clearing work.
    EXPECT_FALSE(commands.InsertArrayElement(u"m_arrCmd", 0)) << "inserting is refused";
    EXPECT_TRUE(commands.ClearArray(u"m_arrCmd"));
    EXPECT_EQ(commands.GetCount(), 0);
}
