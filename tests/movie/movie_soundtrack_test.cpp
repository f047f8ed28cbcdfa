// The movie's soundtrack on a real sound manager over a pulled mixer: it
// plays with the movie and starts its fade-out once per play, when the last
// chunk's remaining time reaches the sound's fade time.

#include <gtest/gtest.h>

#include "movie/movie.h"
#include "movie/movie_chunk.h"
#include "movie/movie_controller.h"
#include "movie/movie_layers.h"
#include "render/renderer.h"
#include "render/sound/sound_palette.h"
#include "tests/render/sound/sound_fixture.h"

using namespace soundtest;
using namespace QX20;

namespace {

constexpr float kChunkSeconds = 3.0f;
// Music at group volume 0.2: a fade time of 5 s x 0.2.
constexpr float kMusicVolume = 0.2f;
constexpr float kFadeSeconds = 1.0f;
constexpr float kDt = 0.25f;

class MovieSoundtrack : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Put("audio/music.wav", Level(0.5));
        m_mgr->SetGroupVolume(SndType_Music, kMusicVolume);
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
        m_movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
        m_movie->SetRenderer(m_renderer.Get());
        m_movie->SetSoundManager(m_mgr);
        m_movie->m_strFilename.Assign(u"music.wav");
        // Looping, so the sound itself never runs out while the test pulls the mixer.
        m_movie->m_dwSndFlags = SndFlag_OnStopFadeOut | SndFlag_PlayLooping;
        m_movie->m_dwSndType = SndType_Music;
        m_movie->LoadSoundtrack();
        // One chunk whose duration is its one controller's span.
        auto chunk = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
        auto layer = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
        layer->SetID(u"pic");
        chunk->AddChild(layer.Get());
        auto lerp = CRefPtr<CGMovieIntervalFloatParamController>::Adopt(new CGMovieIntervalFloatParamController);
        lerp->m_fActionTime = kChunkSeconds;
        ASSERT_TRUE(lerp->Bind(layer.Get(), u"m_fAlpha"));
        chunk->AddController(lerp.Get());
        m_movie->AddChunk(chunk.Get());
        m_movie->SelectChunk(0);
    }
    void TearDown() override
    {
        m_movie.Reset();  // its soundtrack goes back before the manager is cleaned up
        m_renderer.Reset();
        SoundTest::TearDown();
    }

    CGBassSound* Track() const { return m_movie->PeekSoundtrack(); }
    bool Fading() const { return (Track()->GetState() & CGBassSound::kStateFadingOut) != 0; }
    float ChunkTime() const { return m_movie->PeekChunk(0)->GetTime(); }

    // Steps the movie until the soundtrack starts fading out (or the frames run
    // out); the chunk's time then.
    float StepUntilFading(int frames = 40)
    {
        for (int i = 0; i < frames && !Fading(); ++i)
            m_movie->Update(kDt);
        return ChunkTime();
    }

    CRefPtr<CQXRenderer> m_renderer;
    CRefPtr<CGMovie> m_movie;
};

} // namespace

TEST_F(MovieSoundtrack, FadesOutOnceWhenTheRemainingTimeReachesTheFadeTime)
{
    ASSERT_NE(Track(), nullptr);
    ASSERT_NEAR(Track()->GetFadeTime(), kFadeSeconds, 1e-6);
    ASSERT_FLOAT_EQ(m_movie->PeekChunk(0)->GetDuration(), kChunkSeconds);
    EXPECT_FALSE(Track()->IsPlaying()) << "the soundtrack waits for Play";
    m_movie->Play();
    EXPECT_TRUE(Track()->IsPlaying());
    EXPECT_NEAR(LevelNow(), 0.5 * kMusicVolume, 1e-4);

    // The fade starts in the frame that brings the remaining time down to the
    // fade time, not a frame earlier.
    EXPECT_FLOAT_EQ(StepUntilFading(), kChunkSeconds - kFadeSeconds);
    ASSERT_TRUE(Fading());
    EXPECT_FALSE(m_movie->IsFadeOutArmed());

    // Restarted by hand, the soundtrack is left alone by every later frame,
    // through the chunk's end and beyond.
    ASSERT_TRUE(Track()->Play(true));
    ASSERT_FALSE(Fading());
    for (int i = 0; i < 12; ++i) {
        m_movie->Update(kDt);
        ASSERT_FALSE(Fading()) << "frame " << i;
    }
    EXPECT_EQ(m_movie->Update(kDt), nMS_Over);
    Render(2 * kRate);
    EXPECT_TRUE(Track()->IsPlaying());
    EXPECT_NEAR(LevelNow(), 0.5 * kMusicVolume, 1e-4);

    // Stop fades the soundtrack out and re-arms; once it has gone quiet, Play
    // starts it again and the end fade comes once more at the same time.
    m_movie->Stop();
    EXPECT_TRUE(m_movie->IsFadeOutArmed());
    EXPECT_FLOAT_EQ(ChunkTime(), 0.0f);
    Render(kRate + kRate / 10);
    ASSERT_FALSE(Track()->IsPlaying());
    m_movie->Play();
    ASSERT_TRUE(Track()->IsPlaying());
    EXPECT_FALSE(Fading());
    EXPECT_FLOAT_EQ(StepUntilFading(), kChunkSeconds - kFadeSeconds);
    EXPECT_TRUE(Fading());
    EXPECT_FALSE(m_movie->IsFadeOutArmed());
    // Left to itself this time, the fade runs out and the soundtrack stops.
    Render(kRate + kRate / 10);
    EXPECT_FALSE(Track()->IsPlaying());
}

TEST_F(MovieSoundtrack, WithoutTheFadeFlagTheEndLeavesTheSoundtrackPlaying)
{
    m_movie->m_dwSndFlags = SndFlag_PlayLooping;
    m_movie->LoadSoundtrack();
    ASSERT_NE(Track(), nullptr);
    m_movie->Play();
    int status = nMS_Running;
    for (int i = 0; i < 40 && status != nMS_Over; ++i) {
        status = m_movie->Update(kDt);
        ASSERT_FALSE(Fading()) << "frame " << i;
    }
    EXPECT_EQ(status, nMS_Over);
    EXPECT_TRUE(Track()->IsPlaying());
    EXPECT_TRUE(m_movie->IsFadeOutArmed());
}
