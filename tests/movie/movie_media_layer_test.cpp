// The particle, animation and video layers: their records (a content that
// cannot be read fails the layer), the command tables, the clip's textures,
// device loss, and what they draw.

#include <gtest/gtest.h>

#include <string>

#include "effects/particle_system.h"
#include "effects/particle_systems.h"
#include "effects/sprite_anim.h"
#include "movie_media_support.h"
#include "objects/sample_renderer.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/video/video_system.h"

using namespace movietest;

namespace {

// The ages of a system's particles added up: what moves while it is updated.
float TotalAge(CParticleSystem* ps)
{
    float sum = 0.0f;
    if (auto* kind = dynamic_cast<CGParticleSystemKind*>(ps))
        for (const CGParticle& p : kind->GetParticles())
            sum += p.fAge;
    return sum;
}

CEditParamValue& IntValue(CEditParamValue& v, int32_t n)
{
    v.SetInt(n);
    return v;
}

// The sample clip: 64 x 48, 24 frames a second, one second.
constexpr const char16_t* kClip = u"showcase_clip.ogv";

class MovieMediaLayers : public objtest::SampleRendererTest {
protected:
    void SetUp() override
    {
        objtest::SampleRendererTest::SetUp();
        ASSERT_NE(StartOnSampleData(), nullptr);
        m_r->SetDataFolder();
        m_nUsers = VideoSystemGetUserCount();
        m_movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
        m_movie->SetRenderer(m_r);
        m_chunk = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
        m_movie->AddChunk(m_chunk.Get());
    }
    void TearDown() override
    {
        m_movie->Clear();
        m_chunk.Reset();
        m_movie.Reset();
        // Every video layer let its use of the video system go.
        EXPECT_EQ(VideoSystemGetUserCount(), m_nUsers);
        objtest::SampleRendererTest::TearDown();
    }

    CRefPtr<CGVideoMovieLayer> AddVideo(const char16_t* file)
    {
        auto layer = CRefPtr<CGVideoMovieLayer>::Adopt(new CGVideoMovieLayer);
        layer->SetID(u"video");
        layer->m_strVideoFile.Assign(file);
        m_chunk->AddChild(layer.Get());
        layer->CreateDeviceResources(m_r);
        return layer;
    }
    // The clip's clock moved on by dt, with its frames decoded.
    static void RunClip(CGVideoMovieLayer* layer, float dt)
    {
        VideoSystemUpdate(dt);
        if (VideoClipIsValid(layer->GetClip()))
            layer->GetClip()->WaitForFrames(1, 2000);
        layer->Update(dt);
    }
    static double ClipTime(CGVideoMovieLayer* layer) { return layer->GetClip()->GetTimePosition(); }

    // One frame of the movie drawn over the whole screen.
    uint32_t CentreAfterFrame()
    {
        EXPECT_EQ(m_r->Clear(1.0f), S_OK);
        EXPECT_EQ(m_r->BeginScene(), S_OK);
        m_movie->DrawInRect(m_r, CGRect{0, 0, 1024, 768});
        EXPECT_EQ(m_r->EndScene(), S_OK);
        return BackPixel(512, 384) & 0x00FFFFFFu;
    }

    CRefPtr<CGMovie> m_movie;
    CRefPtr<CGMovieChunk> m_chunk;
    int m_nUsers = 0;
};

} // namespace

TEST_F(MovieMediaLayers, TheParticleCommandTable)
{
    auto layer = CRefPtr<CGPSMovieLayer>::Adopt(new CGPSMovieLayer);
    m_chunk->AddChild(layer.Get());
    CEditParamValue v;
    // Without a system a command is stored and answered true.
    EXPECT_TRUE(layer->SetParamValue(u"cmdCtrlInput", IntValue(v, nMLC_Pause)));
    EXPECT_EQ(layer->m_nCmdCtrlInput, nMLC_Pause);
    layer->SetParticleSystem(CRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(u"sparks.psf2", m_r)).Get());
    CParticleSystem* ps = layer->PeekParticleSystem();
    ASSERT_NE(ps, nullptr);
    // As the chunk's selection does: resources made, the emission from its start.
    EXPECT_TRUE(layer->CreateDeviceResources(m_r));
    layer->RunCommand(nMLC_Play);
    for (int i = 0; i < 30; ++i)
        layer->Update(0.05f);
    const float running = TotalAge(ps);
    ASSERT_GT(running, 0.0f);

    struct Case {
        int32_t cmd;
        bool halted;
        bool reset;
    } cases[] = {
        {nMLC_Pause, true, false},  {nMLC_Play, false, false},   {nMLC_Reverse, false, false},
        {nMLC_Forward, false, false}, {nMLC_Stop, true, true},   {nMLC_Play, false, false},
        {nMLC_Reset, false, true},  {42, false, false},
    };
    for (const Case& c : cases) {
        const float before = TotalAge(ps);
        EXPECT_TRUE(layer->SetParamValue(u"cmdCtrlInput", IntValue(v, c.cmd)));
        EXPECT_EQ(layer->m_nCmdCtrlInput, c.cmd);
        EXPECT_EQ(layer->IsHalted(), c.halted) << c.cmd;
        // A reset starts the emission from scratch: no particle has aged.
        if (c.reset) {
            EXPECT_EQ(TotalAge(ps), 0.0f) << c.cmd;
        } else {
            EXPECT_EQ(TotalAge(ps), before) << c.cmd;
        }
        layer->Update(0.1f);
        EXPECT_EQ(TotalAge(ps) == (c.reset ? 0.0f : before), c.halted) << c.cmd << " then an update";
    }
    // The chunk's seek sends a float: both content kinds refuse it.
    v.SetFloat(2.0f);
    EXPECT_FALSE(layer->SetParamValue(u"cmdCtrlInput", v));
    auto anim = CRefPtr<CGAnimMovieLayer>::Adopt(new CGAnimMovieLayer);
    EXPECT_FALSE(anim->SetParamValue(u"cmdCtrlInput", v));
    EXPECT_EQ(layer->m_nCmdCtrlInput, 42);
}

TEST_F(MovieMediaLayers, TheAnimationCommandTable)
{
    auto layer = CRefPtr<CGAnimMovieLayer>::Adopt(new CGAnimMovieLayer);
    CEditParamValue v;
    // Without an animation a command is stored and answered false; the flags have nowhere to go.
    EXPECT_FALSE(layer->SetParamValue(u"cmdCtrlInput", IntValue(v, nMLC_Stop)));
    EXPECT_EQ(layer->m_nCmdCtrlInput, nMLC_Stop);
    EXPECT_FALSE(layer->SetParamValue(u"m_nAnimFlags", IntValue(v, 0)));
    layer->SetAnimation(CRefPtr<CGSpriteAnimation>::Adopt(LoadSpriteAnimationFile(m_r, u"hand.sat")).Get());
    CGSpriteAnimation* anim = layer->PeekAnimation();
    ASSERT_NE(anim, nullptr);
    ASSERT_GE(anim->GetFrameCount(), 3);
    EXPECT_TRUE(layer->SetParamValue(u"m_nAnimFlags", IntValue(v, SpriteAnim_PlayLooping)));
    ASSERT_TRUE(layer->GetParamValue(u"m_nAnimFlags", v));
    EXPECT_EQ(v.m_nValue, SpriteAnim_PlayLooping);

    struct Case {
        int32_t cmd;
        int32_t flagsAfter;
        bool restarted;
    } cases[] = {
        {nMLC_Pause, SpriteAnim_PlayLooping | SpriteAnim_Paused, false},
        {nMLC_Play, SpriteAnim_PlayLooping, false},
        {nMLC_Reverse, SpriteAnim_PlayLooping | SpriteAnim_PlayReversed, false},
        {nMLC_Forward, SpriteAnim_PlayLooping, false},
        {nMLC_Stop, SpriteAnim_PlayLooping | SpriteAnim_Paused, true},
        {nMLC_Play, SpriteAnim_PlayLooping, false},
        {nMLC_Reset, SpriteAnim_PlayLooping, true},
    };
    for (const Case& c : cases) {
        anim->Restart();
        layer->Update(0.05f);
        const float time = anim->GetFrameTime();
        ASSERT_GT(time, 0.0f);
        EXPECT_TRUE(layer->SetParamValue(u"cmdCtrlInput", IntValue(v, c.cmd)));
        EXPECT_EQ(anim->GetFlags() & ~SpriteAnim_Ended, c.flagsAfter) << c.cmd;
        EXPECT_EQ(anim->GetFrameTime() == 0.0f, c.restarted) << c.cmd;
    }
    // Pause then Play resumes where it stood.
    layer->RunCommand(nMLC_Pause);
    const float held = anim->GetFrameTime();
    layer->Update(0.05f);
    EXPECT_EQ(anim->GetFrameTime(), held);
    layer->RunCommand(nMLC_Play);
    layer->Update(0.01f);
    EXPECT_GT(anim->GetFrameTime(), held);
}

TEST_F(MovieMediaLayers, RecordsOfTheContentLayers)
{
    // Version 2 records without content; the particle layer's byte stands
    // before the system, the animation layer's after the animation.
    auto ps = CRefPtr<CGPSMovieLayer>::Adopt(new CGPSMovieLayer);
    ps->SetID(u"p");
    ps->m_blMoveEmitterPos = true;
    LeRecord pwant;
    LayerBase(pwant, nMLK_ParticleSystem, u"p", 0).I32(2);
    Transform(pwant).U8(1).I32(0);
    EXPECT_EQ(RecordBytes(*ps), pwant.bytes);
    auto anim = CRefPtr<CGAnimMovieLayer>::Adopt(new CGAnimMovieLayer);
    anim->SetID(u"a");
    anim->m_blDrawFiltered = true;
    LeRecord awant;
    LayerBase(awant, nMLK_Anim, u"a", 0).I32(2);
    Transform(awant).I32(0).U8(1);
    EXPECT_EQ(RecordBytes(*anim), awant.bytes);

    // Version 1 records have no byte.
    LeRecord p1, a1;
    LayerBase(p1, nMLK_ParticleSystem, u"p", 0).I32(1);
    Transform(p1, 5, 6).I32(0);
    LayerBase(a1, nMLK_Anim, u"a", 0).I32(1);
    Transform(a1, 5, 6).I32(0);
    for (const std::string& bytes : {pwant.bytes, awant.bytes, p1.bytes, a1.bytes}) {
        int64_t left = -1;
        auto layer = CRefPtr<CGMovieLayer>::Adopt(
            ReadBytes(bytes, [](CGRecord& r) { return ReadMovieLayer(r, nullptr); }, &left));
        ASSERT_TRUE(layer);
        EXPECT_EQ(left, 0);
        // An empty layer draws nothing, hits nothing and makes no resources.
        float depth = 0.0f;
        EXPECT_FALSE(layer->HitTest(0, 0, &depth));
        EXPECT_FALSE(layer->CreateDeviceResources(m_r));
        EXPECT_FALSE(layer->Draw(m_r));
        if (bytes == p1.bytes) {
            EXPECT_FALSE(static_cast<CGPSMovieLayer*>(layer.Get())->m_blMoveEmitterPos);
        }
        if (bytes == a1.bytes) {
            EXPECT_FALSE(static_cast<CGAnimMovieLayer*>(layer.Get())->m_blDrawFiltered);
        }
    }

    // A layer with its content written and read again keeps its bytes.
    ps->SetParticleSystem(CRefPtr<CParticleSystem>::Adopt(LoadParticleSystemFile(u"sparks.psf2", m_r)).Get());
    anim->SetAnimation(CRefPtr<CGSpriteAnimation>::Adopt(LoadSpriteAnimationFile(m_r, u"hand.sat")).Get());
    CGRecordContext context;
    context.pRenderer = m_r;
    for (CGMovieLayer* full : {static_cast<CGMovieLayer*>(ps.Get()), static_cast<CGMovieLayer*>(anim.Get())}) {
        const std::string bytes = RecordBytes(*full);
        auto read = CRefPtr<CGMovieLayer>::Adopt(
            ReadBytes(bytes, [](CGRecord& r) { return ReadMovieLayer(r, nullptr); }, nullptr, context));
        ASSERT_TRUE(read);
        EXPECT_EQ(RecordBytes(*read), bytes);
        // Mended: content that cannot be read fails the layer, whose record is out of step.
        const std::string damaged = bytes.substr(0, bytes.size() - 12);
        EXPECT_FALSE(CRefPtr<CGMovieLayer>::Adopt(
            ReadBytes(damaged, [](CGRecord& r) { return ReadMovieLayer(r, nullptr); }, nullptr, context)));
    }
}

TEST_F(MovieMediaLayers, TheVideoRecordAndItsReadOnlyFacts)
{
    auto layer = CRefPtr<CGVideoMovieLayer>::Adopt(new CGVideoMovieLayer);
    EXPECT_EQ(VideoSystemGetUserCount(), m_nUsers + 1);
    layer->SetID(u"v");
    layer->m_strVideoFile.Assign(kClip);
    layer->m_rcOutput.Set(-32, -24, 32, 24, 0.5f);
    layer->m_dwColor = 0x80FF0000u;  // run time only: not stored
    LeRecord want;
    LayerBase(want, nMLK_Video, u"v", 0).I32(1);
    Transform(want).F32(-32).F32(-24).F32(32).F32(24).F32(0.5f).Str(kClip);
    EXPECT_EQ(RecordBytes(*layer), want.bytes);

    // Read without a renderer: no clip, facts 0.
    auto bare = CRefPtr<CGVideoMovieLayer>::Adopt(static_cast<CGVideoMovieLayer*>(
        ReadBytes(want.bytes, [](CGRecord& r) { return ReadMovieLayer(r, nullptr); })));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetClip(), nullptr);
    EXPECT_EQ(bare->m_dwColor, 0xFFFFFFFFu);
    CEditParamValue v;
    ASSERT_TRUE(bare->GetParamValue(u"m_strVideoFile_size", v));
    EXPECT_EQ(Text(v.m_strValue), u"0 x 0");
    EXPECT_FALSE(bare->SetParamValue(u"cmdCtrlInput", IntValue(v, nMLC_Play)));
    v.SetFloat(0.5f);
    EXPECT_TRUE(bare->SetParamValue(u"cmdCtrlInput", v));
    v.SetBool(true);
    EXPECT_FALSE(bare->SetParamValue(u"cmdCtrlInput", v));
    v.SetInt(7);
    EXPECT_FALSE(bare->SetParamValue(u"m_nFramesCount", v));

    // Read with one: the clip opens at once, textures of its size.
    CGRecordContext context;
    context.pRenderer = m_r;
    auto opened = CRefPtr<CGVideoMovieLayer>::Adopt(static_cast<CGVideoMovieLayer*>(
        ReadBytes(want.bytes, [](CGRecord& r) { return ReadMovieLayer(r, nullptr); }, nullptr, context)));
    ASSERT_TRUE(opened);
    ASSERT_NE(opened->GetClip(), nullptr);
    ASSERT_TRUE(opened->GetParamValue(u"m_strVideoFile_size", v));
    EXPECT_EQ(Text(v.m_strValue), u"64 x 48");
    ASSERT_TRUE(opened->GetParamValue(u"m_nFramesCount", v));
    EXPECT_EQ(v.m_nValue, 24);
    ASSERT_TRUE(opened->GetParamValue(u"m_nFPS", v));
    EXPECT_EQ(v.m_nValue, 24);
    ASSERT_TRUE(opened->GetParamValue(u"m_fDuration", v));
    EXPECT_FLOAT_EQ(v.m_fValue, 1.0f);
    EXPECT_FLOAT_EQ(opened->GetTextureU(), 1.0f);
    EXPECT_EQ(RecordBytes(*opened), want.bytes);
    // A name from data that leaves the data folders opens nothing.
    opened->m_strVideoFile.Assign(u"..\\..\\showcase_clip.ogv");
    EXPECT_FALSE(opened->CreateDeviceResources(m_r));
    EXPECT_EQ(opened->GetClip(), nullptr);
    opened->Clear();
    bare->Clear();
}

TEST(MovieVideoTexture, ThePictureFillsClipSizeOverTheRealTextureSize)
{
    struct Case {
        int32_t w, h;
        uint32_t tw, th;
        float u, v;
    } cases[] = {
        {320, 240, 512, 256, 0.625f, 0.9375f},
        {64, 48, 64, 48, 1.0f, 1.0f},
        {64, 48, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float u = -1.0f, v = -1.0f;
        VideoTextureExtent(c.w, c.h, c.tw, c.th, u, v);
        EXPECT_FLOAT_EQ(u, c.u);
        EXPECT_FLOAT_EQ(v, c.v);
    }
}

TEST_F(MovieMediaLayers, TheVideoCommandTableOnTheClipsClock)
{
    CRefPtr<CGVideoMovieLayer> layer = AddVideo(kClip);
    ASSERT_NE(layer->GetClip(), nullptr);
    // A freshly opened clip plays at once.
    EXPECT_FALSE(layer->GetClip()->IsPaused());
    RunClip(layer.Get(), 0.25);
    EXPECT_NEAR(ClipTime(layer.Get()), 0.25, 1e-3);
    CEditParamValue v;
    struct Case {
        int32_t cmd;
        bool paused;
        double timeAfter;  // -1: the time it had
    } cases[] = {
        {nMLC_Pause, true, -1},   {nMLC_Play, false, -1}, {nMLC_Stop, true, 0.0},
        // Stop then Play: the clock ran from 0 (0.1 before the command).
        {nMLC_Play, false, -1},  {nMLC_Reverse, false, -1}, {nMLC_Reset, true, 0.0},
    };
    int32_t previous = 0;
    for (const Case& c : cases) {
        layer->RunCommand(nMLC_Play);
        RunClip(layer.Get(), 0.1f);
        const double before = ClipTime(layer.Get());
        if (previous == nMLC_Stop) {
            EXPECT_NEAR(before, 0.1, 1e-3);
        }
        EXPECT_TRUE(layer->SetParamValue(u"cmdCtrlInput", IntValue(v, c.cmd)));
        EXPECT_EQ(layer->m_nCmdCtrlInput, c.cmd);
        EXPECT_EQ(layer->GetClip()->IsPaused(), c.paused) << c.cmd;
        EXPECT_NEAR(ClipTime(layer.Get()), c.timeAfter < 0 ? before : c.timeAfter, 1e-3) << c.cmd;
        // Paused, the clock holds; playing, it runs.
        RunClip(layer.Get(), 0.1f);
        const double after = ClipTime(layer.Get());
        EXPECT_NEAR(after, (c.timeAfter < 0 ? before : c.timeAfter) + (c.paused ? 0.0 : 0.1), 1e-3) << c.cmd;
        previous = c.cmd;
    }
    // A float seeks and leaves the word.
    layer->SetParamValue(u"cmdCtrlInput", IntValue(v, nMLC_Pause));
    v.SetFloat(0.5f);
    EXPECT_TRUE(layer->SetParamValue(u"cmdCtrlInput", v));
    EXPECT_NEAR(ClipTime(layer.Get()), 0.5, 1e-3);
    EXPECT_EQ(layer->m_nCmdCtrlInput, nMLC_Pause);
    // A clone plays a clip of its own.
    auto copy = CRefPtr<CGVideoMovieLayer>::Adopt(layer->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(Text(copy->m_strID), u"video_clone");
    ASSERT_NE(copy->GetClip(), nullptr);
    EXPECT_NE(copy->GetClip(), layer->GetClip());
    copy->Clear();
}

TEST_F(MovieMediaLayers, DeviceLossTakesOnlyTheDisplayTexture)
{
    CRefPtr<CGVideoMovieLayer> layer = AddVideo(kClip);
    ASSERT_NE(layer->PeekDisplayTexture(), nullptr);
    CQXRTexture* staging = layer->PeekStagingTexture();
    ASSERT_NE(staging, nullptr);
    VideoClipHandle clip = layer->GetClip();
    layer->OnReleaseResources(m_r, nEDXRT_Managed);
    EXPECT_NE(layer->PeekDisplayTexture(), nullptr);
    layer->OnReleaseResources(m_r, nEDXRT_Pure);
    EXPECT_EQ(layer->PeekDisplayTexture(), nullptr);
    EXPECT_EQ(layer->PeekStagingTexture(), staging);
    EXPECT_EQ(layer->GetClip(), clip);
    // Nothing is fetched while a texture is missing.
    RunClip(layer.Get(), 0.1f);
    layer->OnCreateResources(m_r, nEDXRT_Pure);
    ASSERT_NE(layer->PeekDisplayTexture(), nullptr);
    // V from the texture the device made (it may be taller than the clip).
    CQXRTextureDesc desc;
    ASSERT_TRUE(SUCCEEDED(layer->PeekDisplayTexture()->GetDesc(&desc)));
    EXPECT_FLOAT_EQ(layer->GetTextureV(), 48.0f / static_cast<float>(desc.Height));
    EXPECT_EQ(layer->GetClip(), clip);
}

TEST_F(MovieMediaLayers, AVideoLayerWithoutAClipDrawsItsBareRectangle)
{
    auto box = CRefPtr<CGContainerMovieLayer>::Adopt(new CGContainerMovieLayer);
    m_chunk->AddChild(box.Get());
    auto layer = CRefPtr<CGVideoMovieLayer>::Adopt(new CGVideoMovieLayer);
    layer->m_dwColor = 0xFF20C040u;
    box->AddChild(layer.Get());
    m_movie->SelectChunk(0);
    struct Case {
        float parentAlpha, ownAlpha;
        uint32_t centre;
    } cases[] = {
        {1.0f, 1.0f, 0x20C040u},
        // A parent's alpha does not dim the picture; the own alpha does.
        {0.5f, 1.0f, 0x20C040u},
        {1.0f, 0.5f, 0x106020u},
        // Below the least alpha nothing is drawn.
        {0.001f, 1.0f, 0u},
    };
    for (const Case& c : cases) {
        box->m_fAlpha = c.parentAlpha;
        layer->m_fAlpha = c.ownAlpha;
        const uint32_t got = CentreAfterFrame();
        for (int k = 0; k < 3; ++k) {
            const int want = static_cast<int>((c.centre >> (8 * k)) & 0xFF);
            EXPECT_NEAR(static_cast<int>((got >> (8 * k)) & 0xFF), want, 2) << c.parentAlpha << " / " << c.ownAlpha;
        }
    }
    float depth = 5.0f;
    EXPECT_TRUE(layer->HitTest(0, 0, &depth));
    EXPECT_EQ(depth, 5.0f);
    EXPECT_FALSE(layer->HitTest(300, 0, &depth));
}

TEST_F(MovieMediaLayers, TheClipsFramesReachTheDisplayTexture)
{
    CRefPtr<CGVideoMovieLayer> layer = AddVideo(kClip);
    m_movie->SelectChunk(0);
    // The selection opened the clip again, from its start.
    ASSERT_NE(layer->GetClip(), nullptr);
    layer->RunCommand(nMLC_Play);
    const uint32_t empty = CentreAfterFrame();
    RunClip(layer.Get(), 0.05f);
    const uint32_t first = CentreAfterFrame();
    EXPECT_NE(first, empty);
    RunClip(layer.Get(), 0.5f);
    EXPECT_NE(CentreAfterFrame(), first);
}
