// The sound and sound-palette objects over a mixer without a device.

#include <gtest/gtest.h>

#include <string>

#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "level/object_records.h"
#include "objects/media_test_support.h"
#include "objects/scene_objects.h"
#include "objects/snd_object.h"
#include "render/sound/sound_palette.h"
#include "tests/render/sound/sound_fixture.h"

using namespace QX20;

namespace {

// Sends one sound command, with an optional sound id, through OnEvent and returns whether the
// object marked it processed.
bool SndSend(CGLevelObject* object, int command, const char16_t* soundId = u"")
{
    auto event = CRefPtr<CGSoundEvent>::Adopt(new CGSoundEvent());
    event->m_nCmdID = command;
    event->m_strSoundID.Assign(soundId);
    object->OnEvent(event.Get());
    return event->IsProcessed();
}

// Each test file holds a constant level of 0.1, so LevelNow() shows how many copies of it are
// sounding at once.
class SndObjectTest : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Put("audio/chime.wav", soundtest::Level(0.1));
        Put("audio/a.wav", soundtest::Level(0.1));
        Put("audio/b.wav", soundtest::Level(0.1));
    }
    // Builds a sound object on chime.wav with the given flags and type, using the fixture's
    // manager and no renderer; MakeSound creates the playable sound.
    CRefPtr<CGSndLevelObject> Sound(uint32_t flags, int32_t type = SndType_FX)
    {
        auto object = CRefPtr<CGSndLevelObject>::Adopt(new CGSndLevelObject());
        object->SetDevices(nullptr, m_mgr);
        object->m_strFilename.Assign(u"chime.wav");
        object->m_dwSndFlags = flags;
        object->m_dwSndType = type;
        object->MakeSound();
        return object;
    }
    // Reports false when the object has no sound at all, as well as when its sound is stopped.
    static bool Playing(const CGSndLevelObject& o) { return o.GetSound() && o.GetSound()->IsPlaying(); }
    std::string WrittenBy(CGLevelObject* object)
    {
        return qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *object); });
    }
};

} // namespace

// With PlayMulti, a second Play while the first is sounding adds a second voice, so the level is
// 0.1 + 0.1 = 0.2. Without it, a single voice stays at 0.1.
TEST_F(SndObjectTest, PlayCommandRestartsAPlayingSoundOnlyWithPlayMulti)
{
    struct Case {
        uint32_t flags;
        double level;
    } cases[] = {{SndFlag_Static | SndFlag_PlayMulti, 0.2}, {SndFlag_Static, 0.1}};
    for (const Case& c : cases) {
        auto object = Sound(c.flags);
        ASSERT_TRUE(object->GetSound());
        EXPECT_TRUE(SndSend(object.Get(), GSound_Cmd_Play));
        Render(100);
        EXPECT_TRUE(SndSend(object.Get(), GSound_Cmd_Play));
        EXPECT_NEAR(LevelNow(), c.level, 1e-4) << std::hex << c.flags;
        EXPECT_TRUE(SndSend(object.Get(), GSound_Cmd_Stop));
        Render(44100);
    }
}

// Pause and the unknown command 7 are never taken. A file the manager cannot find leaves the
// object with no sound, and Play is then refused.
TEST_F(SndObjectTest, PauseIsNeverTakenAndCommandsNeedASound)
{
    auto object = Sound(0);
    EXPECT_FALSE(SndSend(object.Get(), GSound_Cmd_Pause));
    EXPECT_FALSE(SndSend(object.Get(), 7));
    auto silent = CRefPtr<CGSndLevelObject>::Adopt(new CGSndLevelObject());
    silent->SetDevices(nullptr, m_mgr);
    silent->m_strFilename.Assign(u"missing.wav");
    silent->MakeSound();
    EXPECT_FALSE(silent->GetSound());
    EXPECT_FALSE(SndSend(silent.Get(), GSound_Cmd_Play));
}

// PauseSounds sets the resume flag only on the sound that was playing, so ResumeSounds restarts
// that one and leaves the stopped one silent.
TEST_F(SndObjectTest, PauseAndResumeRestartOnlyWhatWasPlaying)
{
    auto playing = Sound(SndFlag_PlayLooping);
    auto stopped = Sound(SndFlag_PlayLooping);
    stopped->m_strFilename.Assign(u"a.wav");
    stopped->MakeSound();
    playing->Play();
    stopped->Play();
    stopped->Stop();
    playing->PauseSounds();
    stopped->PauseSounds();
    EXPECT_FALSE(Playing(*playing));
    EXPECT_TRUE(playing->GetResumeFlag());
    playing->ResumeSounds();
    stopped->ResumeSounds();
    EXPECT_TRUE(Playing(*playing));
    EXPECT_FALSE(Playing(*stopped));
}

// Assigning a new file builds a new sound but does not start it, even with AutoPlay set, so the
// mixer falls silent.
TEST_F(SndObjectTest, ChangingTheFileStopsTheSound)
{
    auto object = Sound(SndFlag_PlayLooping | SndFlag_AutoPlay);
    object->Play();
    CEditParamValue v;
    v.SetString(u"a.wav");
    EXPECT_TRUE(object->SetParamValue(u"m_strFilename", v));
    ASSERT_TRUE(object->GetSound());
    EXPECT_FALSE(Playing(*object));
    EXPECT_NEAR(LevelNow(), 0.0, 1e-6);
}

// Version 2 layout: position, flags, type, name and file, then one word that is nonzero only for
// music that is playing when written.
TEST_F(SndObjectTest, WriterStoresThePlayingWordForMusicOnly)
{
    struct Case {
        int32_t type;
        bool play;
        uint32_t word;
    } cases[] = {{SndType_Music, true, 0xFFFF0000u}, {SndType_Music, false, 0}, {SndType_FX, true, 0}};
    for (const Case& c : cases) {
        auto object = Sound(SndFlag_PlayLooping, c.type);
        object->SetName(u"s1");
        object->m_vPos = {1.0f, 2.0f, 3.0f};
        if (c.play)
            object->Play();
        qxtest::LeRecord own;
        own.I32(2).F32(1.0f).F32(2.0f).F32(3.0f).U32(SndFlag_PlayLooping).I32(c.type).Str(u"s1").Str(u"chime.wav");
        own.U32(c.word);
        EXPECT_EQ(WrittenBy(object.Get()), mediatest::BasePart(m_dir, *object) + own.bytes) << c.type << c.play;
        object->Stop();
    }
}

// A music sound written while playing plays again after the read, and so does one that was paused
// with its resume flag set. An effect plays after the read only if AutoPlay is set.
TEST_F(SndObjectTest, MusicSavedPlayingPlaysAfterLoadingAndEffectsOnlyWithAutoPlay)
{
    struct Case {
        int32_t type;
        uint32_t flags;
        bool playAtSave;
        bool pausedAtSave;
        bool playsAfter;
    } cases[] = {
        {SndType_Music, SndFlag_PlayLooping, true, false, true},
        {SndType_Music, SndFlag_PlayLooping, true, true, true},  // paused with its resume flag
        {SndType_Music, SndFlag_PlayLooping, false, false, false},
        {SndType_FX, SndFlag_PlayLooping, true, false, false},
        {SndType_FX, SndFlag_PlayLooping | SndFlag_AutoPlay, false, false, true},
    };
    for (const Case& c : cases) {
        auto object = Sound(c.flags, c.type);
        if (c.playAtSave)
            object->Play();
        if (c.pausedAtSave)
            object->PauseSounds();
        const std::string bytes = WrittenBy(object.Get());
        // The original is cleared before the read so its own sound cannot account for what Playing
        // reports on the copy.
        object->Clear();
        mediatest::RecordFile file(m_dir, bytes);
        auto back = CRefPtr<CGSndLevelObject>::Adopt(new CGSndLevelObject());
        ASSERT_TRUE(leveltest::ReadInto(*back, *file.Get(), {.pSoundManager = m_mgr, .blLoadNow = true}));
        EXPECT_EQ(Playing(*back), c.playsAfter) << "type " << c.type << " flags " << std::hex << c.flags;
        back->Clear();
    }
}

// With music content on, playing one id stops its sibling. Play with an empty id is taken but
// starts nothing, and Pause is refused.
TEST_F(SndObjectTest, PaletteMusicStopsItsSiblingAndEmptyStopStopsAll)
{
    auto object = CRefPtr<CGSndPaletteLevelObject>::Adopt(new CGSndPaletteLevelObject());
    object->SetDevices(nullptr, m_mgr);
    CGSoundPalette* palette = object->GetPalette();
    ASSERT_TRUE(palette);
    for (const char16_t* id : {u"a", u"b"}) {
        auto item = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI());
        item->m_strID.Assign(id);
        item->m_strFilename.Assign(std::u16string(id).append(u".wav").c_str());
        item->m_dwSndType = SndType_Music;
        item->m_dwSndFlags = SndFlag_PlayLooping;
        item->SetManager(m_mgr);
        item->CreateSound();
        palette->AddSound(item.Get());
    }
    auto playing = [&](const char16_t* id) {
        auto item = CRefPtr<CGSoundCPI>::Adopt(palette->FindSound(id));
        return item && item->GetSound() && item->GetSound()->IsPlaying();
    };
    EXPECT_TRUE(SndSend(object.Get(), GSound_Cmd_Play, u"a"));
    EXPECT_TRUE(playing(u"a"));
    EXPECT_TRUE(SndSend(object.Get(), GSound_Cmd_Play, u"b"));
    EXPECT_FALSE(playing(u"a"));
    EXPECT_TRUE(playing(u"b"));
    EXPECT_FALSE(SndSend(object.Get(), GSound_Cmd_Pause, u"b"));
    EXPECT_TRUE(SndSend(object.Get(), GSound_Cmd_Play, u""));  // plays nothing
    EXPECT_TRUE(playing(u"b"));

    // As effects, both play side by side.
    object->m_blMusicContent = false;
    EXPECT_TRUE(SndSend(object.Get(), GSound_Cmd_Play, u"a"));
    EXPECT_TRUE(playing(u"a"));
    EXPECT_TRUE(playing(u"b"));
    EXPECT_TRUE(SndSend(object.Get(), GSound_Cmd_Stop, u""));
    EXPECT_FALSE(playing(u"a"));
    EXPECT_FALSE(playing(u"b"));
}

// An empty palette writes a version, its name, a music byte, a present word, then the palette's
// own version and a zero item count.
TEST_F(SndObjectTest, PaletteRecordRoundTripsAndADamagedPaletteFailsTheRead)
{
    auto object = CRefPtr<CGSndPaletteLevelObject>::Adopt(new CGSndPaletteLevelObject());
    object->SetName(u"pal");
    object->m_blMusicContent = false;
    const std::string empty = WrittenBy(object.Get());
    qxtest::LeRecord own;
    own.I32(1).Str(u"pal").U8(0).I32(1).I32(1).I32(0);  // version, id, music, present, palette: version 1, no items
    EXPECT_EQ(empty, mediatest::BasePart(m_dir, *object) + own.bytes);

    auto item = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI());
    item->m_strID.Assign(u"a");
    item->m_strFilename.Assign(u"a.wav");
    object->GetPalette()->AddSound(item.Get());
    const std::string full = WrittenBy(object.Get());
    {
        mediatest::RecordFile file(m_dir, full);
        auto back = CRefPtr<CGSndPaletteLevelObject>::Adopt(new CGSndPaletteLevelObject());
        ASSERT_TRUE(leveltest::ReadInto(*back, *file.Get(), {.pSoundManager = m_mgr, .blLoadNow = true}));
        EXPECT_EQ(back->GetPalette()->GetCount(), 1);
        // The read hands the manager from the read options on to the palette it rebuilds.
        EXPECT_EQ(back->GetPalette()->GetManager(), m_mgr);
        EXPECT_FALSE(back->m_blMusicContent);
    }
    {
        // Dropping the last 3 bytes cuts into the palette's item, and the whole read fails.
        mediatest::RecordFile file(m_dir, full.substr(0, full.size() - 3));
        auto back = CRefPtr<CGSndPaletteLevelObject>::Adopt(new CGSndPaletteLevelObject());
        EXPECT_FALSE(leveltest::ReadInto(*back, *file.Get(), {.pSoundManager = m_mgr, .blLoadNow = true}));
    }
}

// After RegisterSceneObjects, both type ids build the right classes with fixed class ids, and a
// new sound object has only the enable flag set.
TEST(SndObjectFactory, TypesFourAndFiftyEightBuildTheSoundObjects)
{
    RegisterSceneObjects();
    auto sound = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_Snd));
    auto palette = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_SndPalette));
    ASSERT_TRUE(dynamic_cast<CGSndLevelObject*>(sound.Get()));
    ASSERT_TRUE(dynamic_cast<CGSndPaletteLevelObject*>(palette.Get()));
    EXPECT_EQ(sound->GetClassID(), 1046);
    EXPECT_EQ(palette->GetClassID(), 1128);
    EXPECT_EQ(sound->m_nFlags, static_cast<uint32_t>(kFlagEnable));
    EXPECT_EQ(CGSndLevelObject::ConvertSndFlags(0xF0000003u), 0xE0000001u);
}
