/*
 * Tests the sound manager against files the fixture writes and levels it renders in counted
 * frames. A cache hands out one shared, reference-counted sound per play flags and name, and
 * aliases and fallback names are resolved before it is searched. Sounds come back silent when the
 * file or the output is missing. Volumes are checked as mixed levels: a file's level times its
 * group volume, fades lasting five seconds times the group volume, and overlapping static
 * playbacks. Held drops the caller's reference when a scope ends, and the last tests cover
 * language reloads, positions, clean-up with sounds still held and a real-time fade-out.
 */
#include "render/sound/snd_manager.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/render/sound/sound_fixture.h"

using namespace soundtest;
using namespace QX20;

namespace {

// No play flag: the sound is streamed rather than loaded as a static sample.
constexpr uint32_t kStream = 0;
constexpr uint32_t kLoopFade = SndPlay_Loop | SndPlay_FadeIn | SndPlay_FadeOut;

// Releases the caller's reference to a sound when the scope ends; a null pointer is skipped.
struct Held {
    explicit Held(CGBassSound* s) : p(s) {}
    ~Held() {
        if (p)
            p->Release();
    }
    CGBassSound* operator->() const { return p; }
    CGBassSound* p;
};

} // namespace

TEST_F(SoundTest, CacheSharesASoundPerFlagsAndNameAndKeepsTheFirstType) {
    Put("audio/a.wav", Level(0.1, 100));
    Held first(m_mgr->CreateSound(u"a.wav", SndPlay_Static, SndType_FX));
    ASSERT_TRUE(first.p);
    EXPECT_NE(first->GetHandle(), 0u);
    EXPECT_EQ(first->GetRefCount(), 2) << "the caller's and the cache's";
    {
        // The same name and flags give the same object back with one more reference, even when
        // another type is asked for.
        Held again(m_mgr->CreateSound(u"a.wav", SndPlay_Static, SndType_Music));
        EXPECT_EQ(again.p, first.p);
        EXPECT_EQ(first->GetRefCount(), 3);
        EXPECT_EQ(again->GetGroupType(), SndType_FX) << "the first caller's type sticks";
    }
    struct Case {
        const char16_t* name;
        uint32_t flags;
    };
    // Other flags or another letter case make another entry (the file itself
    // is found whatever its case).
    for (const Case& c : {Case{u"a.wav", kStream}, Case{u"a.wav", SndPlay_Static | SndPlay_Loop}, Case{u"A.wav", SndPlay_Static}}) {
        Held other(m_mgr->CreateSound(c.name, c.flags, SndType_FX));
        ASSERT_TRUE(other.p);
        EXPECT_NE(other.p, first.p);
        EXPECT_NE(other->GetHandle(), 0u);
    }
    // The first entry and the three others make four.
    EXPECT_EQ(m_mgr->GetCache().GetCount(), 4);
    // The entries stay sorted by (flags as unsigned, name).
    for (int i = 1; i < m_mgr->GetCache().GetCount(); ++i)
        EXPECT_LT(CompareSoundCacheEntries(m_mgr->GetCache().GetEntry(i - 1), m_mgr->GetCache().GetEntry(i)), 0);
    // A null name gives no sound.
    EXPECT_EQ(m_mgr->CreateSound(nullptr, 0, SndType_FX), nullptr);
}

TEST_F(SoundTest, AliasesAreResolvedBeforeTheCacheIsSearched) {
    Put("audio/door_open.wav", Level(0.1, 100));
    Put("audio/plain.wav", Level(0.1, 100));
    EXPECT_TRUE(m_mgr->LoadAliases()) << "no table yet is no error";
    // The alias table maps door to door_open.wav and is written as audio.loc in the audio folder,
    // where the next LoadAliases finds it.
    CStrLocTable table;
    table.SetValue(u"door", u"door_open.wav");
    ASSERT_TRUE(SetCurrentFolder(Path("audio").c_str(), true));
    {
        CGFile f;
        ASSERT_TRUE(f.Create(u"audio.loc"));
        ASSERT_TRUE(table.Write(f));
    }
    ASSERT_TRUE(m_mgr->LoadAliases());
    Held byAlias(m_mgr->CreateSound(u"door", 0, SndType_FX));
    Held byName(m_mgr->CreateSound(u"door_open.wav", 0, SndType_FX));
    Held plain(m_mgr->CreateSound(u"plain.wav", 0, SndType_FX));
    EXPECT_EQ(byAlias.p, byName.p);
    EXPECT_NE(plain->GetHandle(), 0u);
    // door and door_open.wav share one entry and plain.wav has the other: two.
    EXPECT_EQ(m_mgr->GetCache().GetCount(), 2);
}

TEST_F(SoundTest, MissingFilesGiveSilentCachedSoundsAndFallbackNamesAreTried) {
    Put("audio/theme.sd", Level(0.1, 100));  // ".ogg" falls back to ".sd"
    Held fallback(m_mgr->CreateSound(u"theme.ogg", kStream, SndType_Music));
    EXPECT_NE(fallback->GetHandle(), 0u);

    // A missing file still gives a sound, with no handle. Play, SetVolume and SetPosition fail on
    // it, and a second request returns the same cached object.
    Held missing(m_mgr->CreateSound(u"missing.wav", kStream, SndType_FX));
    ASSERT_TRUE(missing.p);
    EXPECT_EQ(missing->GetHandle(), 0u);
    EXPECT_FALSE(missing->Play(false));
    EXPECT_FALSE(missing->IsPlaying());
    EXPECT_FALSE(missing->SetVolume(0.5f));
    EXPECT_FALSE(missing->SetPosition(0.0f));
    Held again(m_mgr->CreateSound(u"missing.wav", kStream, SndType_FX));
    EXPECT_EQ(again.p, missing.p);

    // With no output at all a sound still comes back, silent.
    Put("audio/a.wav", Level(0.1, 100));
    // With the output freed, a sound whose file exists also comes back silent, with volume 0.
    qxplat::AudioFree();
    Held silent(m_mgr->CreateSound(u"a.wav", SndPlay_Static, SndType_FX));
    ASSERT_TRUE(silent.p);
    EXPECT_FALSE(silent->Play(false));
    EXPECT_FALSE(silent->Stop());
    EXPECT_EQ(silent->GetVolume(), 0.0f);
}

// On a machine without sound no mixer runs: a sound then has no handle and
// cannot play, yet it knows from its file how long it lasts.
TEST_F(SoundTest, ASoundWithoutOutputKnowsItsLengthFromItsFile) {
    // half.wav holds half a second at the fixture rate. broken.wav is a bare 12-byte RIFF/WAVE
    // header with nothing after it, so its length reads as 0.
    Put("audio/half.wav", Level(0.5, kRate / 2));
    Put("audio/broken.wav", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    ASSERT_TRUE(qxplat::AudioFree());
    CGBassSound* s = m_mgr->CreateSound(u"half.wav", SndPlay_Static, SndType_FX);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetHandle(), 0u);
    EXPECT_FALSE(s->Play(false));
    EXPECT_FLOAT_EQ(s->GetLength(), 0.5f);
    CGBassSound* broken = m_mgr->CreateSound(u"broken.wav", SndPlay_Static, SndType_FX);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetLength(), 0.0f);
    broken->Release();
    s->Release();
}

// Each playback adds 0.1 x 0.5 = 0.05 to the level. From the ninth play on the count stays at 8,
// so ten plays give 0.4.
TEST_F(SoundTest, StaticSoundOverlapsUpToEightPlaybacksAtTheGroupVolume) {
    Put("audio/hit.wav", Level(0.1));
    ASSERT_TRUE(m_mgr->SetGroupVolume(SndType_FX, 0.5f));
    Held hit(m_mgr->CreateSound(u"hit.wav", SndPlay_Static, SndType_FX));
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(hit->Play(false));
        Render(10);
        const int playing = std::min(i, 8);
        EXPECT_NEAR(LevelNow(), playing * 0.1 * 0.5, 1e-3) << i << " plays";
    }
    // StopNow stops the playback taken last; the others go on.
    EXPECT_TRUE(hit->StopNow());
    EXPECT_NEAR(LevelNow(), 7 * 0.05, 1e-3);
}

TEST_F(SoundTest, FadeInLastsTheFadeTimeTimesTheGroupVolume) {
    struct Case {
        float musicVolume;
        size_t frames;  // of the slide
    };
    Put("audio/music.wav", Level(0.5));
    // At group volume 0.5 the fade lasts 5 x 0.5 = 2.5 s, which is 110250 frames at 44100 a
    // second. At volume 0 it lasts 0.1 s instead, 4410 frames.
    for (const Case& c : {Case{0.5f, 110250}, Case{0.0f, 4410}}) {
        SCOPED_TRACE(c.musicVolume);
        m_mgr->SetGroupVolume(SndType_Music, c.musicVolume);
        Held music(m_mgr->CreateSound(u"music.wav", kLoopFade, SndType_Music));
        ASSERT_TRUE(music->Play(false));
        EXPECT_EQ(music->GetState(), CGBassSound::kStateFadingIn);
        EXPECT_NEAR(LevelNow(), 0.0f, 1e-4);
        // 100 frames before the end the sound is still fading in. 100 frames after it the state is
        // 0 and the volume has reached the group volume.
        Render(c.frames - 100);
        EXPECT_EQ(music->GetState(), CGBassSound::kStateFadingIn);
        Render(200);
        EXPECT_EQ(music->GetState(), 0u);
        EXPECT_NEAR(music->GetVolume(), c.musicVolume, 1e-6);
        EXPECT_NEAR(music->GetFadeTime(), c.musicVolume > 0 ? 5.0 * c.musicVolume : 0.1, 1e-6);
        music->StopNow();
    }
}

TEST_F(SoundTest, FadeOutStopsRewoundAndUnloopedAndSetVolumeCutsItShort) {
    Put("audio/music.wav", Level(0.5));
    m_mgr->SetGroupVolume(SndType_Music, 0.2f);
    Held music(m_mgr->CreateSound(u"music.wav", kLoopFade, SndType_Music));
    ASSERT_TRUE(music->Play(true));  // no fade: at the group volume at once
    Render(30000);
    // Level 0.5 at group volume 0.2 mixes to 0.1.
    EXPECT_NEAR(LevelNow(), 0.1, 1e-4);
    EXPECT_FALSE(music->Stop()) << "Stop always answers false";
    EXPECT_EQ(music->GetState(), CGBassSound::kStateFadingOut);
    Render(44100 - 200);  // 5 s x volume 0.2
    EXPECT_TRUE(music->IsPlaying());
    Render(400);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->GetState(), 0u);
    // A finished fade-out leaves the channel rewound to byte 0 and without its loop flag.
    EXPECT_EQ(qxplat::AudioChannelGetPosition(music->GetChannel(), qxplat::kAudioPosByte), 0u);
    EXPECT_EQ(qxplat::AudioChannelFlags(music->GetChannel(), 0, 0) & qxplat::kAudioChannelLoop, 0u);

    // During a second fade-out, SetVolume does not set the volume but stops the sound.
    music->Play(true);
    music->Stop();
    Render(1000);
    EXPECT_FALSE(music->SetVolume(0.3f)) << "a fading-out sound stops at once";
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(SoundTest, PlayDuringAFadeOutKeepsTheSoundPlaying) {
    Put("audio/music.wav", Level(0.5));
    Held music(m_mgr->CreateSound(u"music.wav", kLoopFade, SndType_Music));
    m_mgr->SetGroupVolume(SndType_Music, 0.1f);
    // At group volume 0.1 the fade-out lasts 5 x 0.1 = 0.5 s. 1000 frames into it Play turns it
    // round, and a second later the sound plays at 0.5 x 0.1 = 0.05 with no fade state left.
    music->Play(true);
    music->Stop();  // a 0.5 s fade-out
    Render(1000);
    ASSERT_TRUE(music->Play(false));  // fades in again over 0.5 s
    Render(44100);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->GetState(), 0u);
    EXPECT_NEAR(LevelNow(), 0.05, 1e-4);
}

TEST_F(SoundTest, GroupVolumesReachCachedSoundsOfTheirTypeOnly) {
    Put("audio/fx.wav", Level(0.5));
    Put("audio/music.wav", Level(0.5));
    Held fx(m_mgr->CreateSound(u"fx.wav", SndPlay_Static, SndType_FX));
    Held music(m_mgr->CreateSound(u"music.wav", kStream, SndType_Music));
    // Type 3 is no group: setting it fails and reading it gives 0, while both real groups start at
    // 1.
    EXPECT_FALSE(m_mgr->SetGroupVolume(3, 0.7f));
    EXPECT_EQ(m_mgr->GetGroupVolume(3), 0.0f);
    EXPECT_EQ(m_mgr->GetGroupVolume(SndType_FX), 1.0f);
    EXPECT_EQ(m_mgr->GetGroupVolume(SndType_Music), 1.0f);
    ASSERT_TRUE(m_mgr->SetGroupVolume(SndType_Music, 0.25f));
    Render(1);  // the zero-length slide lands
    EXPECT_EQ(music->GetVolume(), 0.25f);
    EXPECT_EQ(fx->GetVolume(), 1.0f);
    ASSERT_TRUE(m_mgr->SetGroupVolume(SndType_FX, 0.6f));
    // The FX volume reaches the cached sound without a render step, unlike the music slide above.
    EXPECT_NEAR(fx->GetVolume(), 0.6f, 1e-6);
    music->Play(false);
    // Music at 0.5 x 0.25 mixes to 0.125.
    EXPECT_NEAR(LevelNow(), 0.125, 1e-4);
}

TEST_F(SoundTest, LanguageSwitchReloadsOnlySoundsFoundInLanguageFolders) {
    Put("lang_en/voice.wav", Level(0.1, 1000));
    Put("lang_de/voice.wav", Level(0.1, 2000));
    Put("audio/voice.wav", Level(0.1, 3000));
    Put("audio/theme.wav", Level(0.1, 4000));
    AddSearchPath(Path("lang_en").c_str());
    Held voice(m_mgr->CreateSound(u"voice.wav", kStream, SndType_FX));
    Held theme(m_mgr->CreateSound(u"theme.wav", kStream, SndType_Music));
    // The channel length over 2 tells the three voice files apart: 1000, 2000 and 3000.
    auto frames = [](const Held& s) { return qxplat::AudioChannelGetLength(s->GetChannel(), 0) / 2; };
    EXPECT_EQ(frames(voice), 1000u);
    EXPECT_TRUE(voice->WasFoundInSearchPath());
    const uint32_t themeHandle = theme->GetHandle();
    voice->Play(false);

    ClearSearchPaths();
    AddSearchPath(Path("lang_de").c_str());
    // Only the voice came from a search path, so one sound is reloaded. The theme keeps its
    // handle, and the voice that was playing plays again.
    EXPECT_EQ(m_mgr->ReloadSounds(), 1);
    EXPECT_EQ(frames(voice), 2000u);
    EXPECT_TRUE(voice->IsPlaying()) << "a sound playing before plays again";
    EXPECT_EQ(theme->GetHandle(), themeHandle);
    EXPECT_TRUE(Logged("CSoundCache::ReloadSound() =>> voice.wav"));

    // A language without the voice falls back on the audio folder, even when
    // the caller stands elsewhere (the log folder) at the time.
    ClearSearchPaths();
    // lang_fr has no voice, so the reload falls back to audio/voice.wav even though the current
    // folder is log. The voice is then no longer from a search path, and the next reload finds
    // nothing to do.
    AddSearchPath(Path("lang_fr").c_str());
    SetCurrentFolder(Path("log").c_str(), true);
    EXPECT_EQ(m_mgr->ReloadSounds(), 1);
    EXPECT_EQ(frames(voice), 3000u);
    EXPECT_FALSE(voice->WasFoundInSearchPath());
    EXPECT_EQ(m_mgr->ReloadSounds(), 0);
}

TEST_F(SoundTest, PositionsAreSetInSecondsAndStopNowRewinds) {
    // A 1 s stereo ramp at 22050 frames a second whose values rise as i / 22050. Half a second is
    // frame 11025, byte 11025 x 4 at four bytes a frame, and the ramp plays at 0.5 there.
    Put("audio/ramp.wav", audiotest::MakeWav(22050, 2, 22050, [](size_t i, uint32_t) { return i / 22050.0; }));
    Held s(m_mgr->CreateSound(u"ramp.wav", kStream, SndType_FX));
    ASSERT_TRUE(s->SetPosition(0.5f));
    EXPECT_EQ(qxplat::AudioChannelGetPosition(s->GetChannel(), 0), 11025u * 4);
    EXPECT_FALSE(s->SetPosition(2.0f)) << "past the end";
    s->Play(false);
    EXPECT_NEAR(LevelNow(), 0.5, 1e-3);
    EXPECT_TRUE(s->StopNow());
    EXPECT_EQ(qxplat::AudioChannelGetPosition(s->GetChannel(), 0), 0u);
}

TEST_F(SoundTest, CleanUpReportsSoundsStillHeldAndTheyOutliveIt) {
    Put("audio/a.wav", Level(0.1, 100));
    Put("audio/b.wav", Level(0.1, 100));
    // a.wav stays held by the test and is reported with its one reference, while b.wav was
    // released first and is not reported. The cache is empty afterwards, yet the held sound can
    // still be called and released.
    CGBassSound* kept = m_mgr->CreateSound(u"a.wav", kStream, SndType_FX);
    m_mgr->CreateSound(u"b.wav", kStream, SndType_FX)->Release();
    m_mgr->CleanUp();
    EXPECT_TRUE(Logged("CGSndManager::CleanUp() started"));
    EXPECT_TRUE(Logged("CSoundCache::CleanUp() FREE sound = a.wav, n_refs = 1"));
    EXPECT_FALSE(Logged("CSoundCache::CleanUp() FREE sound = b.wav, n_refs = 1"));
    EXPECT_TRUE(Logged("CGSndManager::CleanUp() ended"));
    EXPECT_EQ(m_mgr->GetCache().GetCount(), 0);
    EXPECT_FALSE(kept->Play(false)) << "the output is gone";
    kept->Release();
    m_mgr->Release();  // the last reference: the destructor cleans up once more
    m_mgr = nullptr;
    EXPECT_TRUE(Logged("CGSndManager::~CGSndManager() started"));
    EXPECT_TRUE(Logged("CGSndManager::~CGSndManager() ended"));
}

TEST_F(SoundTest, FadeOutEndsOnTheDeviceThread) {
    Put("audio/music.wav", Level(0.5));
    qxplat::AudioFree();
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless unless a driver was chosen
    if (!qxplat::AudioInit(-1, kRate, 0, nullptr, nullptr))
        GTEST_SKIP() << "no audio driver";
    m_mgr->SetGroupVolume(SndType_Music, 0.01f);  // a 50 ms fade-out
    Held music(m_mgr->CreateSound(u"music.wav", kLoopFade, SndType_Music));
    ASSERT_TRUE(music->Play(true));
    music->Stop();
    // The device thread runs in real time; the main thread keeps using the
    // sound meanwhile, as the game would.
    for (int i = 0; i < 500 && music->IsPlaying(); ++i) {
        music->GetVolume();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The loop waits up to 500 x 10 ms, 5 s, for the 50 ms fade to end. After it the sound is
    // stopped with state 0 and can play again.
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->GetState(), 0u);
    EXPECT_TRUE(music->Play(false)) << "plays again from the start after its fade-out";
}
