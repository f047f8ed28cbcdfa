/*
 * Checks how CGSpriteAnimation plays (stepping forwards, backwards and looped, the paused and
 * ended bits, frame markers, zero and tiny delays), how a layer's tint is made, what a clone
 * keeps, how frame sound commands play through a palette, how records are read and written (a
 * golden record built by hand, round trips, version-one defaults, damaged bytes, loading from a
 * file), and the editor parameter tables. Small helpers build animations from a list of frame
 * delays, and add named geometries and layers. Record tests read through a renderer without a
 * device, then compare the bytes written back with the bytes read.
 */
#include "effects/sprite_anim.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/record.h"
#include "render/renderer.h"
#include "render/sound/sound_palette.h"
#include "tests/render/exp_test_records.h"
#include "tests/render/sound/sound_fixture.h"

using namespace QX20;
using qxtest::LeRecord;

namespace {

// The animation is restarted after its flags are set, because a reversed animation starts on its
// last frame only after a restart. Tests therefore begin on frame 0, or on the last frame when
// reversed.
CRefPtr<CGSpriteAnimation> MakeAnim(std::vector<float> delays, int32_t flags)
{
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    for (float delay : delays) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = delay;
        anim->AddFrame(frame.Get());
    }
    anim->SetFlags(flags);
    anim->Restart();
    return anim;
}

// Only the id is set, with no faces. That is enough for palette order, linking layers by id, and
// records.
CRefPtr<CGExpSimpleGeometryR> MakeGeometry(const char16_t* name)
{
    auto geometry = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    geometry->SetID(name);
    return geometry;
}

// The geometry may be null; the round-trip test uses that to write a layer with no geometry.
void AddLayer(CGSpriteAnimFrame* frame, CGExpSimpleGeometryR* geometry)
{
    auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
    layer->SetGeometry(geometry);
    frame->AddLayer(layer.Get());
}

// Counts marker callbacks. The animation passes back the user pointer, which here is the Calls
// object itself.
struct Calls {
    int n = 0;
    static void Count(void* user) { ++static_cast<Calls*>(user)->n; }
};

constexpr int32_t kEnded = SpriteAnim_Ended;
constexpr int32_t kPaused = SpriteAnim_Paused;

// ---------------------------------------------------------------- playing

struct StepCase {
    const char* name;
    int32_t flags;
    float dt;
    int frame;
    float frameTime;
    int32_t bits;  // of paused and ended
};

// Only the ended and paused bits of the flags are compared. The frame time is compared within 1e-5
// to allow for float sums of 0.1.
void ExpectState(const CGSpriteAnimation& anim, const StepCase& c)
{
    EXPECT_EQ(anim.GetCurrentFrame(), c.frame) << c.name;
    EXPECT_NEAR(anim.GetFrameTime(), c.frameTime, 1e-5) << c.name;
    EXPECT_EQ(anim.GetFlags() & (kEnded | kPaused), c.bits) << c.name;
}

TEST(SpriteAnimPlay, ThreeFramesForwardsBackwardsAndLooped)
{
    const int32_t loop = SpriteAnim_PlayLooping;
    const int32_t back = SpriteAnim_PlayReversed;
    // Each row runs on the animation left by the rows before it of the same flags.
    const std::vector<std::vector<StepCase>> runs = {
        {{"forwards: two frames passed", 0, 0.25f, 2, 0.05f, 0},
         {"forwards: the end pauses on the last frame", 0, 0.1f, 2, 0.05f, kEnded | kPaused},
         {"forwards: paused, nothing changes", 0, 1.0f, 2, 0.05f, kEnded | kPaused}},
        {{"looped: two frames passed", loop, 0.25f, 2, 0.05f, 0},
         {"looped: wraps to frame 0 and raises ended", loop, 0.1f, 0, 0.05f, kEnded},
         {"looped: ended falls at the step to frame 1", loop, 0.1f, 1, 0.05f, 0}},
        {{"backwards: from the last frame", back, 0.25f, 0, 0.05f, 0},
         {"backwards: the end pauses on frame 0", back, 0.1f, 0, 0.05f, kEnded | kPaused}},
        {{"backwards looped: two frames passed", back | loop, 0.25f, 0, 0.05f, 0},
         {"backwards looped: frame 0 is followed by the last", back | loop, 0.1f, 2, 0.05f, kEnded},
         {"backwards looped: ended falls at the next step", back | loop, 0.1f, 1, 0.05f, 0}},
    };
    // Each run gets a fresh animation, and its rows share it. Forwards, 0.25 s leaves 0.05 s into
    // frame 2; a further 0.1 s reaches the end and stops there with the time kept. Looped, that
    // 0.1 s gives 0.15 s, which passes frame 2 and wraps to frame 0 at 0.05 s; the next 0.1 s
    // reaches frame 1 and clears ended.
    for (const auto& run : runs) {
        auto anim = MakeAnim({0.1f, 0.1f, 0.1f}, run.front().flags);
        for (const StepCase& c : run) {
            anim->Update(c.dt, nullptr, nullptr);
            ExpectState(*anim, c);
        }
    }

    // After 0.35 s the frame time carried 0.05 s into frame 0, yet the cycle time is expected near
    // zero.
    auto looped = MakeAnim({0.1f, 0.1f, 0.1f}, loop);
    looped->Update(0.25f, nullptr, nullptr);
    looped->Update(0.1f, nullptr, nullptr);
    EXPECT_NEAR(looped->GetCycleTime(), 0.0f, 1e-6) << "the cycle time restarts at the wrap";

    // A restart after the end clears both the ended and paused bits and goes back to frame 0 at
    // time 0.
    auto ended = MakeAnim({0.1f, 0.1f, 0.1f}, 0);
    ended->Update(1.0f, nullptr, nullptr);
    ended->Restart();
    ExpectState(*ended, {"restart", 0, 0, 0, 0.0f, 0});
    EXPECT_EQ(ended->GetCycleTime(), 0.0f);

    auto five = MakeAnim({0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, back | loop);
    EXPECT_EQ(five->GetCurrentFrame(), 4) << "restart of a reversed animation starts on its last frame";
}

TEST(SpriteAnimPlay, MarkerFiresUntilPoppedAndAgainOnTheNextVisit)
{
    auto anim = MakeAnim({0.1f, 0.1f, 0.1f}, SpriteAnim_PlayLooping);
    CGSpriteAnimFrame* marked = anim->GetFrame(1);
    marked->SetMarkerID(u"hit");
    marked->m_vPos = {1, 2, 3};
    marked->m_vMarkerPos = {10, 20, 30};
    Calls calls;

    // Here 0.05 s stays within frame 0's 0.1 s, so there is no marker and no call. The next 0.1 s
    // brings the total to 0.15 s, which enters frame 1.
    EXPECT_FALSE(anim->Update(0.05f, &Calls::Count, &calls));
    EXPECT_TRUE(anim->Update(0.1f, &Calls::Count, &calls)) << "stepped into the marked frame";
    EXPECT_EQ(calls.n, 1);
    // The marker stays pending, and every update reports it and calls back again until
    // PopFrameMarker takes it.
    EXPECT_TRUE(anim->Update(0.01f, &Calls::Count, &calls)) << "not popped: again";
    EXPECT_EQ(calls.n, 2);
    EXPECT_TRUE(anim->Update(0.01f, nullptr, nullptr)) << "no callback: the result still tells";

    CGVector3 at;
    // The position given is the frame's position plus its marker position: (1+10, 2+20, 3+30).
    EXPECT_EQ(CGString(anim->PopFrameMarker(&at)).Compare(u"hit"), 0);
    EXPECT_EQ(at, (CGVector3{11, 22, 33}));
    EXPECT_FALSE(anim->Update(0.01f, &Calls::Count, &calls)) << "popped";
    EXPECT_EQ(calls.n, 2);

    // Frame time 0.08 on frame 1: 0.27 more leaves it, wraps and comes back.
    EXPECT_TRUE(anim->Update(0.27f, &Calls::Count, &calls)) << "next visit";
    // Frame 1 was at 0.08 s. Then 0.02 s finishes it, 0.1 s passes frame 2, 0.1 s passes frame 0,
    // and the last 0.05 s lands back in frame 1. That new visit raises the marker again.
    EXPECT_EQ(anim->GetCurrentFrame(), 1);
    EXPECT_EQ(calls.n, 3);

    EXPECT_EQ(anim->PopFrameMarker(nullptr) != nullptr, true);
    // Frames without a marker id give null, and so do indices past either end.
    EXPECT_EQ(anim->GetFrameMarkerID(0), nullptr);
    EXPECT_EQ(CGString(anim->GetFrameMarkerID(1)).Compare(u"hit"), 0);
    EXPECT_EQ(anim->GetFrameMarkerID(3), nullptr);
    EXPECT_EQ(anim->GetFrameMarkerID(-1), nullptr);
}

TEST(SpriteAnimPlay, ZeroDelayFrameIsLeftInTheUpdateThatEntersIt)
{
    auto anim = MakeAnim({0.1f, 0.0f, 0.1f}, 0);
    anim->GetFrame(1)->SetMarkerID(u"m");
    Calls calls;
    // 0.1 s finishes frame 0. Frame 1 has no delay, so it is entered and left in the same update,
    // and its marker is still handled on the way.
    EXPECT_TRUE(anim->Update(0.1f, &Calls::Count, &calls));
    EXPECT_EQ(calls.n, 1) << "its marker was handled on the way";
    EXPECT_EQ(anim->GetCurrentFrame(), 2);
}

TEST(SpriteAnimPlay, LoopWithoutPositiveDelaysStepsThroughItsFramesOncePerUpdate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const std::vector<float>& delays :
         {std::vector<float>{0, 0, 0}, std::vector<float>{-1, 0, -0.5f}, std::vector<float>{0.5f, -1, 0},
          std::vector<float>{nan, 0.1f, 0.1f}, std::vector<float>{1e-30f, 0, 0}}) {
        auto anim = MakeAnim(delays, SpriteAnim_PlayLooping);
        for (int i = 0; i < 3; ++i)
            anim->GetFrame(i)->SetMarkerID(u"m");
        Calls calls;
        // With zero, negative, NaN or tiny delays, a 1000 s update must still stop. Each bound
        // allows at most two visits per frame per update across the three marked frames.
        anim->Update(1000.0f, &Calls::Count, &calls);
        EXPECT_LE(calls.n, 6) << delays[0] << " " << delays[1] << " " << delays[2];
        anim->Update(1000.0f, &Calls::Count, &calls);
        EXPECT_LE(calls.n, 12);
    }
    auto zero = MakeAnim({0, 0, 0}, SpriteAnim_PlayLooping);
    for (int i = 0; i < 3; ++i)
        zero->GetFrame(i)->SetMarkerID(u"m");
    Calls calls;
    // With all delays zero, one update visits each frame once, wraps back to frame 0 and sets
    // ended.
    zero->Update(0.1f, &Calls::Count, &calls);
    EXPECT_EQ(calls.n, 3) << "each frame once";
    EXPECT_EQ(zero->GetCurrentFrame(), 0);
    EXPECT_TRUE(zero->GetFlags() & kEnded);
}

TEST(SpriteAnimPlay, TinyDelaysStepAFewCyclesPerUpdateAndWholeCyclesAtOnce)
{
    // Delays of nanoseconds: one 1/60 s update holds millions of cycles. After
    // the first cycle the whole ones left are dropped at once, so every
    // update visits a few cycles' frames at most.
    for (const std::vector<float>& delays :
         {std::vector<float>{1e-9f}, std::vector<float>{1e-9f, 3e-9f, 2e-9f}, std::vector<float>{1e-6f, 0.0f}}) {
        auto anim = MakeAnim(delays, SpriteAnim_PlayLooping);
        const int count = anim->GetFrameCount();
        for (int i = 0; i < count; ++i)
            anim->GetFrame(i)->SetMarkerID(u"m");
        Calls calls;
        for (int i = 0; i < 60; ++i) {
            anim->Update(1.0f / 60.0f, &Calls::Count, &calls);
            float cycle = 0.0f;
            for (float d : delays)
                cycle += d;
            // After every update the frame time stays below one whole cycle, the sum of the
            // delays.
            EXPECT_LT(anim->GetFrameTime(), cycle) << delays.size();
        }
        // Every update visits at least one marked frame, and never more than five per frame.
        EXPECT_LE(calls.n, 60 * 5 * count) << delays.size();
        EXPECT_GE(calls.n, 60);
    }
    // Whole cycles dropped at once land where stepping frame by frame would.
    auto anim = MakeAnim({0.1f, 0.1f, 0.1f}, SpriteAnim_PlayLooping);
    // 1.05 s over a 0.3 s cycle: three whole cycles (0.9 s) are dropped. The remaining 0.15 s
    // passes frame 0 and leaves 0.05 s into frame 1, and the wraps set ended.
    anim->Update(1.05f, nullptr, nullptr);
    EXPECT_EQ(anim->GetCurrentFrame(), 1);
    EXPECT_NEAR(anim->GetFrameTime(), 0.05f, 1e-5f);
    EXPECT_TRUE(anim->GetFlags() & kEnded);
}

TEST(SpriteAnimPlay, LayerTintMultipliesTheAnimationsColourAndAlpha)
{
    CGSpriteAnimation anim;
    CGSpriteAnimFrameLayer layer;
    layer.m_dwColor = 0xFFFF0000u;
    layer.m_fAlpha = 0.8f;
    anim.SetAlpha(0.5f);
    float alpha = 0;
    uint32_t argb = 0;
    anim.GetLayerTint(layer, alpha, argb);
    // The alpha is the layer's 0.8 times the animation's 0.5.
    EXPECT_FLOAT_EQ(alpha, 0.4f);
    EXPECT_EQ(argb, 0xFFFF0000u) << "opaque pure red stays so";
    anim.SetColor(0x80808080u);
    anim.GetLayerTint(layer, alpha, argb);
    // Each channel of the layer colour is scaled by the animation colour's 0x80: A and R go from
    // 0xFF to 0x80, and G and B stay 0.
    EXPECT_EQ(argb, 0x80800000u);
}

TEST(SpriteAnimPlay, CloneHasTheFramesAndStateButNoPaletteOrID)
{
    auto anim = MakeAnim({0.1f, 0.2f}, SpriteAnim_PlayReversed);
    anim->SetID(u"walk");
    anim->SetAlpha(0.25f);
    anim->SetColor(0x11223344u);
    ASSERT_TRUE(anim->EnableSoundPalette(true));
    auto g = MakeGeometry(u"g");
    ASSERT_TRUE(anim->AddGeometry(g.Get()));
    AddLayer(anim->GetFrame(0), g.Get());
    anim->GetFrame(0)->SetMarkerID(u"m");
    ASSERT_TRUE(anim->GetFrame(0)->EnableSndCmd(true));
    anim->GetFrame(0)->GetSndCmd()->AddCommand(CRefPtr<CGSndCmd>::Adopt(new CGSndCmd).Get());
    // The animation is advanced so that the compared frame time is not zero. Being reversed, it
    // sits on frame 1.
    anim->Update(0.05f, nullptr, nullptr);

    auto copy = CRefPtr<CGSpriteAnimation>::Adopt(anim->Clone());
    ASSERT_TRUE(copy);
    // Clone hands back a single reference, which the CRefPtr adopts.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_FALSE(CGString(copy->GetID()).HasText());
    EXPECT_EQ(copy->GetSoundPalette(), nullptr);
    EXPECT_EQ(copy->GetFlags(), anim->GetFlags());
    EXPECT_EQ(copy->GetCurrentFrame(), anim->GetCurrentFrame());
    EXPECT_EQ(copy->GetFrameTime(), anim->GetFrameTime());
    EXPECT_EQ(copy->GetAlpha(), 0.25f);
    EXPECT_EQ(copy->GetColor(), 0x11223344u);
    ASSERT_EQ(copy->GetFrameCount(), 2);
    // Frames and their sound command lists are new objects, while geometries stay the same objects
    // as in the original.
    EXPECT_NE(copy->GetFrame(0), anim->GetFrame(0)) << "frames are copies";
    EXPECT_EQ(copy->GetFrame(1)->m_fDelay, 0.2f);
    EXPECT_TRUE(copy->GetFrame(0)->HasMarker());
    ASSERT_NE(copy->GetFrame(0)->GetSndCmd(), nullptr);
    EXPECT_NE(copy->GetFrame(0)->GetSndCmd(), anim->GetFrame(0)->GetSndCmd());
    EXPECT_EQ(copy->GetFrame(0)->GetSndCmd()->GetCount(), 1);
    EXPECT_EQ(copy->GetGeometry(0), g.Get()) << "geometries are shared";
    EXPECT_EQ(copy->GetFrame(0)->GetLayer(0)->GetGeometry(), g.Get());
}

// ---------------------------------------------------------------- sounds

class SpriteAnimSoundTest : public soundtest::SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // A level of 0.1 gives a single play a measurable loudness, and Plays divides by it.
        Put("audio/chime.wav", soundtest::Level(0.1));
    }
    // A palette with "chime", which overlaps itself, so the level counts plays.
    void GivePalette(CGSpriteAnimation& anim)
    {
        ASSERT_TRUE(anim.EnableSoundPalette(true));
        auto item = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
        item->m_strID.Assign(u"chime");
        item->m_strFilename.Assign(u"chime.wav");
        item->m_dwSndFlags = SndFlag_Static | SndFlag_PlayMulti;
        item->SetManager(m_mgr);
        item->CreateSound();
        ASSERT_TRUE(anim.GetSoundPalette()->AddSound(item.Get()));
    }
    static void GiveChime(CGSpriteAnimFrame* frame)
    {
        ASSERT_TRUE(frame->EnableSndCmd(true));
        auto command = CRefPtr<CGSndCmd>::Adopt(new CGSndCmd);
        command->m_nCmd = SndCmd_PlayFX;
        command->m_strSndID.Assign(u"chime");
        frame->GetSndCmd()->AddCommand(command.Get());
    }
    // Plays heard now, from the level of a single one.
    int Plays() const { return static_cast<int>(std::lround(LevelNow() / m_fSingle)); }

    float m_fSingle = 0.0f;
};

TEST_F(SpriteAnimSoundTest, FrameSoundsRunOncePerVisitAlsoWhenPassedWithinOneUpdate)
{
    auto anim = MakeAnim({0.1f, 0.1f, 0.1f}, SpriteAnim_PlayLooping);
    GivePalette(*anim);
    GiveChime(anim->GetFrame(1));
    // One play is measured first. The sound is then stopped and rendered on, so later levels count
    // only plays caused by the animation.
    anim->GetSoundPalette()->PlayFX(u"chime");
    m_fSingle = LevelNow();
    ASSERT_GT(m_fSingle, 0.0f);
    anim->GetSoundPalette()->Stop(nullptr);
    Render(1000);
    ASSERT_EQ(LevelNow(), 0.0f);

    anim->Update(0.25f, nullptr, nullptr);  // through frame 1 to frame 2
    // One play although frame 1 was entered and left within a single update.
    EXPECT_EQ(Plays(), 1);
    anim->Update(0.01f, nullptr, nullptr);
    EXPECT_EQ(Plays(), 1) << "not again while the frame is not revisited";
    anim->Update(0.15f, nullptr, nullptr);  // frame 2 -> 0 -> 1: a new visit
    EXPECT_EQ(anim->GetCurrentFrame(), 1);
    EXPECT_EQ(Plays(), 2);
    anim->Update(0.05f, nullptr, nullptr);
    EXPECT_EQ(Plays(), 2) << "still the same visit";
}

TEST_F(SpriteAnimSoundTest, FrameSoundsWithoutAPaletteAreSilent)
{
    auto anim = MakeAnim({0.1f, 0.1f}, SpriteAnim_PlayLooping);
    GiveChime(anim->GetFrame(0));
    anim->Update(0.35f, nullptr, nullptr);
    EXPECT_EQ(LevelNow(), 0.0f);
    // Without a palette the commands do not run, and the frame does not count its sounds as done.
    EXPECT_FALSE(anim->GetFrame(0)->AreSoundsDone());
}

// ---------------------------------------------------------------- records

// One record by hand: a palette geometry "g", flags 0x12, one frame with a
// marker and a layer on "g", no sounds.
std::string GoldenRecord()
{
    LeRecord r;
    // Version 7, id "s", then one palette geometry.
    r.I32(7).Str(u"s").I32(1);
    r.I32(1).I32(1).Str(u"g").I32(3);  // kind, base version, name, version
    // An identity matrix, followed by the remaining fields of the geometry record.
    r.Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).I32(0).U32(0xFFFFFFFFu).F32(1.0f).U8(0);
    // Flags 0x12, then one frame.
    r.I32(0x12).I32(1);
    // Frame: delay 0.5, position (1,2,3), scale (2,2,1), angle 0.25, marker "mk", a zero for no
    // sound commands, then marker position (4,5,6).
    r.F32(0.5f).F32(1).F32(2).F32(3).F32(2).F32(2).F32(1).F32(0.25f).Str(u"mk").I32(0).F32(4).F32(5).F32(6);
    // One layer: position (7,8,9), scale 1, angle 0, visible 1, alpha 0.5, green colour, and
    // geometry id "g".
    r.I32(1).F32(7).F32(8).F32(9).F32(1).F32(1).F32(1).F32(0).I32(1).F32(0.5f).U32(0xFF00FF00u).Str(u"g");
    // The closing zero gives the animation no sound palette.
    r.I32(0);
    return r.bytes;
}

class SpriteAnimRecordTest : public qxtest::ExpRecordTest {
protected:
    CRefPtr<CGSpriteAnimation> ReadBytes(const std::string& bytes, CGSndManager* manager = nullptr)
    {
        qxtest::FileWith in(m_dir, bytes);
        auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        // A record that ends early keeps what was read.
        qxtest::ReadOn(in.f, [&](CGRecord& r) { return anim->Serialize(r); },
                       {.pRenderer = m_renderer.Get(), .pSoundManager = manager, .blLoadNow = true});
        return anim;
    }
    std::string Bytes(const CGSpriteAnimation& anim)
    {
        return WrittenBy([&](CGFile* f) { return WriteRecord(anim, *f); });
    }
    // Without a device: the drawables keep their ids and faces.
    CRefPtr<CQXRenderer> m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
};

TEST_F(SpriteAnimRecordTest, GoldenRecordReadsAndWritesBack)
{
    auto anim = ReadBytes(GoldenRecord());
    EXPECT_EQ(CGString(anim->GetID()).Compare(u"s"), 0);
    EXPECT_EQ(anim->GetFlags(), 0x12);
    ASSERT_EQ(anim->GetGeometryCount(), 1);
    ASSERT_EQ(anim->GetFrameCount(), 1);
    CGSpriteAnimFrame* frame = anim->GetFrame(0);
    EXPECT_EQ(frame->m_fDelay, 0.5f);
    EXPECT_EQ(frame->m_vScale, (CGVector3{2, 2, 1}));
    EXPECT_EQ(frame->m_fAngleZ, 0.25f);
    EXPECT_TRUE(frame->HasMarker());
    EXPECT_EQ(frame->m_vMarkerPos, (CGVector3{4, 5, 6}));
    ASSERT_EQ(frame->GetLayerCount(), 1);
    CGSpriteAnimFrameLayer* layer = frame->GetLayer(0);
    EXPECT_EQ(layer->GetGeometry(), anim->GetGeometry(0)) << "linked by id";
    EXPECT_EQ(layer->m_vPos, (CGVector3{7, 8, 9}));
    EXPECT_EQ(layer->m_fAlpha, 0.5f);
    EXPECT_EQ(layer->m_dwColor, 0xFF00FF00u);
    EXPECT_EQ(anim->GetSoundPalette(), nullptr);
    // The animation is drawable after reading, even though the renderer has no device.
    EXPECT_TRUE(anim->IsDrawable());

    // Writing back must give the golden bytes exactly, so every field read has its place in the
    // output.
    EXPECT_EQ(Bytes(*anim), GoldenRecord());
}

TEST_F(SpriteAnimRecordTest, RoundTripKeepsSoundsPaletteOrderAndLinks)
{
    auto anim = MakeAnim({0.1f, 0.2f}, SpriteAnim_PlayLooping | SpriteAnim_PlayReversed);
    anim->SetID(u"walk");
    for (const char16_t* id : {u"b", u"a", u"c", u"a"})
        anim->AddGeometry(MakeGeometry(id).Get());
    ASSERT_EQ(anim->GetGeometryCount(), 3);
    EXPECT_EQ(CGString(anim->GetGeometry(0)->GetID()).Compare(u"a"), 0) << "kept sorted, one per id";
    AddLayer(anim->GetFrame(0), anim->FindGeometry(u"c"));
    // A layer without a geometry must come back without one, not linked to some other geometry.
    AddLayer(anim->GetFrame(0), nullptr);
    AddLayer(anim->GetFrame(1), anim->FindGeometry(u"a"));
    anim->GetFrame(1)->SetMarkerID(u"step");
    ASSERT_TRUE(anim->GetFrame(1)->EnableSndCmd(true));
    auto command = CRefPtr<CGSndCmd>::Adopt(new CGSndCmd);
    command->m_nCmd = SndCmd_Stop;
    command->m_strSndID.Assign(u"x");
    anim->GetFrame(1)->GetSndCmd()->AddCommand(command.Get());
    ASSERT_TRUE(anim->EnableSoundPalette(true));
    auto item = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
    item->m_strID.Assign(u"x");
    anim->GetSoundPalette()->AddSound(item.Get());

    const std::string bytes = Bytes(*anim);
    auto back = ReadBytes(bytes);
    // The bytes written after reading match the bytes first written, so order and links survive a
    // second pass.
    EXPECT_EQ(Bytes(*back), bytes);
    EXPECT_EQ(back->GetFlags(), anim->GetFlags());
    ASSERT_EQ(back->GetFrameCount(), 2);
    EXPECT_EQ(back->GetFrame(0)->GetLayer(0)->GetGeometry(), back->FindGeometry(u"c"));
    EXPECT_EQ(back->GetFrame(0)->GetLayer(1)->GetGeometry(), nullptr);
    ASSERT_NE(back->GetFrame(1)->GetSndCmd(), nullptr);
    EXPECT_EQ(back->GetFrame(1)->GetSndCmd()->GetCommand(0)->m_nCmd, SndCmd_Stop);
    ASSERT_NE(back->GetSoundPalette(), nullptr);
    EXPECT_EQ(back->GetSoundPalette()->GetCount(), 1);

    ExpectShortWritesFail([&](CGFile* f) { return WriteRecord(*anim, *f); }, bytes.size(), "animation");
}

TEST_F(SpriteAnimRecordTest, VersionOneRecordKeepsTheDefaults)
{
    LeRecord r;
    r.I32(1).Str(u"old").I32(0).I32(1);  // no flags word before the frame count
    r.F32(0.1f).F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).F32(0);
    // A version-one layer: visible 0, and the geometry id "none", which no palette geometry has.
    r.I32(1).F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).F32(0).I32(0).Str(u"none");
    auto anim = ReadBytes(r.bytes);
    // A version-one record, which has no flags word, reads with flags 0x10.
    EXPECT_EQ(anim->GetFlags(), 0x10);
    ASSERT_EQ(anim->GetFrameCount(), 1);
    const CGSpriteAnimFrame* frame = anim->GetFrame(0);
    EXPECT_FALSE(frame->HasMarker());
    EXPECT_FALSE(CGString(frame->GetMarkerID()).HasText());
    EXPECT_EQ(frame->GetSndCmd(), nullptr);
    EXPECT_EQ(frame->m_vMarkerPos, CGVector3{});
    ASSERT_EQ(frame->GetLayerCount(), 1);
    const CGSpriteAnimFrameLayer* layer = frame->GetLayer(0);
    EXPECT_EQ(layer->m_fAlpha, 1.0f);
    EXPECT_EQ(layer->m_dwColor, 0xFFFFFFFFu);
    EXPECT_EQ(layer->m_nVisible, 0);
    EXPECT_EQ(layer->GetGeometry(), nullptr) << "a missing id links nothing";
    EXPECT_EQ(anim->GetSoundPalette(), nullptr);
}

TEST_F(SpriteAnimRecordTest, DamagedRecordsKeepWhatWasReadWhole)
{
    const std::string golden = GoldenRecord();
    // Every prefix of the golden record is read, from empty up to one byte short.
    for (size_t cut = 0; cut < golden.size(); ++cut) {
        auto anim = ReadBytes(golden.substr(0, cut));
        EXPECT_LE(anim->GetFrameCount(), 1) << cut;
        // A frame is kept only together with its one layer, never half read.
        if (anim->GetFrameCount() == 1) {
            EXPECT_EQ(anim->GetFrame(0)->GetLayerCount(), 1) << "a frame is kept with its layers read " << cut;
        }
    }

    struct Case {
        const char* name;
        std::string bytes;
        int geometries;
        int frames;
    };
    const std::vector<Case> cases = {
        {"geometry count beyond the bytes", LeRecord().I32(7).Str(u"").I32(0x7FFFFFFF).bytes, 0, 0},
        {"frame count beyond the bytes", LeRecord().I32(7).Str(u"").I32(0).I32(0x10).I32(100000).bytes, 0, 0},
        {"layer count beyond the bytes",
         LeRecord().I32(7).Str(u"").I32(0).I32(0x10).I32(1).F32(0).F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).F32(0)
             .Str(u"").I32(0).F32(0).F32(0).F32(0).I32(0x40000000).bytes,
         0, 0},
        {"unknown geometry kind stops the reading",
         LeRecord().I32(7).Str(u"").I32(2).I32(9).bytes + std::string(200, '\0'), 0, 0},
        {"repeated geometry id is dropped",
         [] {
             LeRecord r;
             r.I32(7).Str(u"").I32(2);
             for (int i = 0; i < 2; ++i)
                 r.I32(1).I32(1).Str(u"g").I32(3).Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).I32(0)
                     .U32(0).F32(1).U8(0);
             r.I32(0x10).I32(0).I32(0);
             return r.bytes;
         }(),
         1, 0},
    };
    for (const Case& c : cases) {
        // Counts far beyond the bytes, an unknown geometry kind and a repeated id each leave only
        // what was read whole. The repeated id keeps one geometry.
        auto anim = ReadBytes(c.bytes);
        EXPECT_EQ(anim->GetGeometryCount(), c.geometries) << c.name;
        EXPECT_EQ(anim->GetFrameCount(), c.frames) << c.name;
    }
}

TEST_F(SpriteAnimRecordTest, LoadSpriteAnimationFile)
{
    const std::string golden = GoldenRecord();
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "walk.sat", golden.data(), golden.size()));
    // Names of animation files come from data: relative to the data folder.
    const std::u16string saved = qxplat::GetCurrentDirectory();
    ASSERT_TRUE(qxplat::SetCurrentDirectory(qxtest::Wide(m_dir.Path()).c_str()));
    const std::u16string path = u"walk.sat";
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    // A null renderer, a null path and a missing file each give null.
    EXPECT_EQ(LoadSpriteAnimationFile(nullptr, path.c_str()), nullptr);
    EXPECT_EQ(LoadSpriteAnimationFile(renderer.Get(), nullptr), nullptr);
    EXPECT_EQ(LoadSpriteAnimationFile(renderer.Get(), u"none.sat"), nullptr);
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(LoadSpriteAnimationFile(renderer.Get(), path.c_str()));
    // The folder is restored before the assertions, so a failed one cannot leave the current
    // folder changed for later tests.
    qxplat::SetCurrentDirectory(saved.c_str());
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->GetFrameCount(), 1);
}

// ---------------------------------------------------------------- editor

TEST(SpriteAnimParams, TablesAndTheirSideEffects)
{
    CGSpriteAnimation anim;
    CGSpriteAnimFrame frame;
    CGSpriteAnimFrameLayer layer;
    // These counts are the number of editor rows in each table.
    EXPECT_EQ(anim.GetParamCount(), 6);
    EXPECT_EQ(frame.GetParamCount(), 10);
    EXPECT_EQ(layer.GetParamCount(), 9);
    EXPECT_EQ(anim.GetParamType(u"m_arrGeometry"), nEPT_Array);
    EXPECT_EQ(CGString(anim.GetParamEditHint(u"m_arrGeometry")).Compare(u"Array_Geometries"), 0);
    EXPECT_EQ(CGString(anim.GetParamCaption(u"m_pArrSndPalette")).Compare(u"Sound Pallete"), 0);
    EXPECT_EQ(CGString(frame.GetParamName(9)).Compare(u"__Sprite Animation"), 0);
    EXPECT_EQ(layer.GetParamType(u"m_dwColor"), nEPT_Color);

    CEditParamValue v;
    v.SetBool(true);
    // Setting the enable parameter creates the palette, and setting it false removes it again.
    EXPECT_TRUE(anim.SetParamValue(u"m_pArrSndPalette_ENABLE", v));
    EXPECT_NE(anim.GetSoundPalette(), nullptr);
    v.SetBool(false);
    EXPECT_TRUE(anim.SetParamValue(u"m_pArrSndPalette_ENABLE", v));
    EXPECT_EQ(anim.GetSoundPalette(), nullptr);

    v.SetString(u"mark");
    EXPECT_TRUE(frame.SetParamValue(u"m_strMarkerID", v));
    EXPECT_TRUE(frame.HasMarker());
    v.SetString(u"");
    // An empty marker id clears the marker.
    EXPECT_TRUE(frame.SetParamValue(u"m_strMarkerID", v));
    EXPECT_FALSE(frame.HasMarker());
    v.SetBool(true);
    EXPECT_TRUE(frame.SetParamValue(u"m_arrSndCmdEnable", v));
    EXPECT_NE(frame.GetSndCmd(), nullptr);
    EXPECT_FALSE(frame.SetParamValue(u"m_arrSndCmd", v)) << "read only";
    v.SetFloat(90.0f);
    EXPECT_TRUE(frame.SetParamValue(u"m_fAngleZ", v));
    // The angle is set in degrees and stored in radians: 90 becomes π/2.
    EXPECT_NEAR(frame.m_fAngleZ, 1.5707963f, 1e-5);

    CEditParamValue out;
    // Reading the geometry id fails while the layer has no geometry.
    EXPECT_FALSE(layer.GetParamValue(u"m_strGeomID", out)) << "no geometry";
    auto g = MakeGeometry(u"pic");
    layer.SetGeometry(g.Get());
    EXPECT_TRUE(layer.GetParamValue(u"m_strGeomID", out));
    EXPECT_EQ(out.m_strValue.Compare(u"pic"), 0);
    v.SetColor(CGColor{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(layer.SetParamValue(u"m_dwColor", v));
    // A colour with r 1 and a 1 is stored as 0xFFFF0000.
    EXPECT_EQ(layer.m_dwColor, 0xFFFF0000u);
    v.SetInt(3);
    // An int value for a float parameter is refused and leaves the alpha as it was.
    EXPECT_FALSE(layer.SetParamValue(u"m_fAlpha", v)) << "another type changes nothing";

    anim.AddGeometry(g.Get());
    EXPECT_EQ(anim.GetArraySize(u"m_arrGeometry"), 1);
    EXPECT_TRUE(anim.RemoveArrayElement(u"m_arrGeometry", 0));
    EXPECT_EQ(anim.GetGeometryCount(), 0);
}

TEST(SpriteAnimParams, GeometryPaletteElementsAreDrawables)
{
    CGSpriteAnimation anim;
    const char16_t* kName = u"m_arrGeometry";
    // The new element's empty id takes index 0. A second element with an empty id would repeat
    // that id, so -1 is returned.
    EXPECT_EQ(anim.AddArrayElement(kName), 0) << "a new empty geometry";
    EXPECT_EQ(anim.AddArrayElement(kName), -1) << "a second empty id is not inserted";
    auto b = MakeGeometry(u"b");
    CEditParamValue v;
    v.SetObject(b.Get());
    EXPECT_FALSE(anim.SetArrayElement(kName, 1, v)) << "beyond the count";
    // "b" sorts after the empty id. With a count of 2 the answer is 1.
    EXPECT_EQ(anim.AddArrayValue(kName, v), 1) << "at its sorted place, answering count - 1";
    auto a = MakeGeometry(u"a");
    v.SetObject(a.Get());
    // "a" goes to index 1, but the answer is 2, the count minus one, not its position.
    EXPECT_EQ(anim.AddArrayValue(kName, v), 2);
    EXPECT_EQ(anim.AddArrayValue(kName, v), -1) << "an id present already";
    ASSERT_EQ(anim.GetGeometryCount(), 3);
    EXPECT_EQ(CGString(anim.GetGeometry(1)->GetID()).Compare(u"a"), 0);
    EXPECT_EQ(CGString(anim.GetGeometry(2)->GetID()).Compare(u"b"), 0);

    // Below the count the element is replaced in place and the old one let go.
    auto c = MakeGeometry(u"c");
    v.SetObject(c.Get());
    EXPECT_TRUE(anim.SetArrayElement(kName, 1, v));
    EXPECT_EQ(anim.GetGeometry(1), c.Get());
    // "a" is released when "c" replaces it, leaving only the test's own reference.
    EXPECT_EQ(a->GetRefCount(), 1);
    CEditParamValue out;
    ASSERT_TRUE(anim.GetArrayElement(kName, 2, out));
    EXPECT_EQ(out.PeekObject(), b.Get());
    EXPECT_FALSE(anim.GetArrayElement(kName, 3, out));

    CGSoundPalette notAGeometry;
    v.SetObject(&notAGeometry);
    EXPECT_FALSE(anim.SetArrayElement(kName, 0, v)) << "only drawables";
    EXPECT_EQ(anim.AddArrayValue(kName, v), -1);
    v.SetObject(nullptr);
    EXPECT_FALSE(anim.SetArrayElement(kName, 0, v));
    EXPECT_TRUE(anim.ClearArray(kName));
    // ClearArray gives up the palette's references, but out still holds "b" from GetArrayElement.
    EXPECT_EQ(b->GetRefCount(), 2) << "the value read still holds it";
    out.SetObject(nullptr);
    EXPECT_EQ(b->GetRefCount(), 1);
}

} // namespace
