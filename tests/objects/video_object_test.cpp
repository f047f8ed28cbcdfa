// The video object on clips encoded here: opened paused, saved paused or
// playing, the end reported once and never while looping, the alpha taken
// from the bottom half, commands, device loss, clones and the record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "level/event_bytes.h"
#include "level/level_frame.h"
#include "level/logic_variable.h"
#include "motion_support.h"
#include "objects/video_object.h"
#include "platform/file_api.h"
#include "platform/startup.h"
#include "platform/video/video_encode.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "render/renderer_fixture.h"
#include "render/texture.h"
#include "render/video/video_system.h"

using namespace QX20;
using namespace motiontest;
using namespace leveltest;

namespace {

constexpr int kW = 32, kH = 32, kFrames = 6;  // 12 frames a second: half a second

// Top half a red rising with the frame index, bottom half a grey level (the alpha a holder may split off).
std::vector<uint8_t> EncodeClip()
{
    qxplat::VideoEncodeSettings s;
    s.width = kW;
    s.height = kH;
    s.fpsNumerator = 12;
    s.quality = 63;
    std::vector<uint8_t> out;
    EXPECT_TRUE(qxplat::EncodeTheoraClip(s, kFrames, [](int i, uint8_t* rgb) {
        for (int p = 0; p < kW * kH; ++p) {
            const bool top = p / kW < kH / 2;
            rgb[p * 3] = static_cast<uint8_t>(top ? 120 + 20 * i : 200);
            rgb[p * 3 + 1] = static_cast<uint8_t>(top ? 30 : 200);
            rgb[p * 3 + 2] = static_cast<uint8_t>(top ? 30 : 200);
        }
    }, &out));
    return out;
}

class VideoObject : public MotionLevel {
protected:
    void SetUp() override
    {
        MotionLevel::SetUp();
        const std::vector<uint8_t> clip = EncodeClip();
        ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "clip.ogv", clip.data(), clip.size()));
        ASSERT_TRUE(qxplat::SetCurrentDirectory(qxtest::Wide(m_dir.Path()).c_str()));
        m_window = std::make_unique<RendererWindow>();
        m_r = m_window->Get();
        ASSERT_NE(m_r, nullptr);
        m_nUsers = VideoSystemGetUserCount();  // the renderer is a user too
        m_end = ruletest::AddVariable(m_scene.Get(), u"vid.OnVideoEnd", false);
    }
    void TearDown() override
    {
        MotionLevel::TearDown();
        // Every video object let its use of the video system go.
        EXPECT_EQ(VideoSystemGetUserCount(), m_nUsers);
        m_window.reset();
    }

    // A video object named "vid" on the clip, in the scene, opened.
    CRefPtr<CGVideoLevelObject> NewVideo(bool looped = false, bool inScene = true)
    {
        auto v = CRefPtr<CGVideoLevelObject>::Adopt(new CGVideoLevelObject());
        v->SetName(u"vid");
        v->m_strVideoFile.Assign(u"clip.ogv");
        v->m_blLooped = looped;
        v->m_rcFrameRGB[2] = kW;
        v->m_rcFrameRGB[3] = kH;
        v->SetDevices(m_r, nullptr);
        EXPECT_TRUE(v->OpenVideo());
        if (inScene)
            m_scene->AddChild(v.Get());
        return v;
    }
    static void Command(CGVideoLevelObject* v, int cmd, bool processed = true)
    {
        auto e = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_AnimationEvent));
        dynamic_cast<CGAnimationEvent*>(e.Get())->m_nCmdID = cmd;
        v->OnEvent(e.Get());
        EXPECT_EQ(e->IsProcessed(), processed) << cmd;
    }
    // Runs the clip for a while at a fixed step; how many times the end was reported.
    int RunFor(CGVideoLevelObject* v, float seconds)
    {
        int reports = 0;
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            VideoSystemUpdate(0.05f);
            if (VideoClipIsValid(v->GetClip()))
                v->GetClip()->WaitForFrames(qxplat::VideoManager::kDefaultPrecached, 2000);
            v->Update(++m_stamp, 0.05f);
            if (m_end->GetValue()) {
                ++reports;
                m_end->SetValue(false);
            }
        }
        return reports;
    }
    // The ARGB words of a texture's picture area.
    static std::vector<uint32_t> Pixels(CQXRTexture* texture, int w, int h)
    {
        std::vector<uint32_t> out;
        qxplat::D3DLOCKED_RECT locked;
        if (!texture || FAILED(texture->GetD3DTexture()->LockRect(0, &locked, nullptr, 0)))
            return out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                               y * locked.Pitch)[x]);
        texture->GetD3DTexture()->UnlockRect(0);
        return out;
    }

    std::unique_ptr<RendererWindow> m_window;
    CQXRenderer* m_r = nullptr;
    CGBasicLogicVariable* m_end = nullptr;
    int32_t m_stamp = 0;
    int m_nUsers = 0;
};

} // namespace

TEST_F(VideoObject, OpensPausedWithTexturesOfThePictureSize)
{
    auto v = NewVideo();
    ASSERT_TRUE(VideoClipIsValid(v->GetClip()));
    EXPECT_TRUE(v->IsClipPaused());
    EXPECT_EQ(v->GetClipInfo().nWidth, kW);
    EXPECT_EQ(v->GetClipInfo().nFrames, kFrames);
    ASSERT_NE(v->GetFrameTexture(), nullptr);
    ASSERT_NE(v->GetDrawTexture(), nullptr);
    CQXRTextureDesc desc;
    ASSERT_TRUE(SUCCEEDED(v->GetDrawTexture()->GetDesc(&desc)));
    EXPECT_EQ(v->GetTextureRect().right, static_cast<float>(kW) / static_cast<float>(desc.Width));
    EXPECT_EQ(v->GetTextureRect().bottom, static_cast<float>(kH) / static_cast<float>(desc.Height));
    EXPECT_EQ(RunFor(v.Get(), 1.0f), 0);  // a paused clip never ends

    // Without a renderer, a file or a clip the object stays closed and ignores
    // commands; a clip named but not found says so in the log.
    const struct {
        const char16_t* file;
        bool renderer;
        bool logged;
    } closed[] = {{u"", true, false}, {u"missing.ogv", true, true}, {u"clip.ogv", false, false}};
    for (const auto& c : closed) {
        auto w = CRefPtr<CGVideoLevelObject>::Adopt(new CGVideoLevelObject());
        w->m_strVideoFile.Assign(c.file);
        w->SetDevices(c.renderer ? m_r : nullptr, nullptr);
        ruletest::LogCapture log;
        EXPECT_FALSE(w->OpenVideo());
        bool logged = false;
        for (const std::u16string& line : log.Lines(u""))
            logged |= line.find(u"The video <missing.ogv> could not be opened") != std::u16string::npos;
        EXPECT_EQ(logged, c.logged) << qxplat::Utf16ToUtf8(c.file);
        EXPECT_EQ(w->GetClip(), nullptr);
        EXPECT_EQ(w->GetDrawTexture(), nullptr);
        EXPECT_EQ(w->GetTextureRect(), CGRect{});
        Command(w.Get(), GAnim_Cmd_Play, false);
        EXPECT_EQ(w->Update(1, 0.1f), 0);
    }
}

TEST_F(VideoObject, ANonLoopingClipReportsItsEndOnceUntilACommandClearsTheMark)
{
    auto v = NewVideo();
    Command(v.Get(), GAnim_Cmd_Play);
    EXPECT_EQ(RunFor(v.Get(), 1.5f), 1);
    EXPECT_TRUE(v->IsEndReported());
    Command(v.Get(), GAnim_Cmd_Play);
    EXPECT_EQ(RunFor(v.Get(), 1.0f), 0);
    Command(v.Get(), GAnim_Cmd_ResetAndPlay);
    EXPECT_FALSE(v->IsEndReported());
    EXPECT_EQ(RunFor(v.Get(), 1.5f), 1);

    // Commands the video does not know are left unprocessed.
    Command(v.Get(), GAnim_Cmd_Reverse, false);
    Command(v.Get(), GAnim_Cmd_EnableParticleBorn, false);
}

TEST_F(VideoObject, ALoopingClipNeverReportsItsEnd)
{
    auto v = NewVideo(true);
    Command(v.Get(), GAnim_Cmd_Play);
    EXPECT_EQ(RunFor(v.Get(), 2.0f), 0);
    EXPECT_FALSE(v->IsClipPaused());
}

TEST_F(VideoObject, AnObjectOutsideAFrameReportsNothing)
{
    auto v = NewVideo(false, false);
    Command(v.Get(), GAnim_Cmd_Play);
    EXPECT_EQ(RunFor(v.Get(), 1.5f), 0);
    EXPECT_FALSE(v->IsEndReported());
}

TEST_F(VideoObject, TheBottomHalfGivesThePicturesAlpha)
{
    auto v = CRefPtr<CGVideoLevelObject>::Adopt(new CGVideoLevelObject());
    v->m_strVideoFile.Assign(u"clip.ogv");
    v->m_blSeparateAlpha = true;
    v->m_blBottomAlphaPlace = true;
    v->m_rcFrameRGB[2] = kW;
    v->m_rcFrameRGB[3] = kH / 2;
    v->SetDevices(m_r, nullptr);
    ASSERT_TRUE(v->OpenVideo());
    CQXRTextureDesc desc;
    ASSERT_TRUE(SUCCEEDED(v->GetFrameTexture()->GetDesc(&desc)));
    EXPECT_EQ(desc.Width, kW);
    EXPECT_EQ(desc.Height, kH / 2);
    Command(v.Get(), GAnim_Cmd_Play);
    RunFor(v.Get(), 0.2f);
    const std::vector<uint32_t> pixels = Pixels(v->GetFrameTexture(), kW, kH / 2);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kW * kH / 2));
    const uint32_t centre = pixels[(kH / 4) * kW + kW / 2];
    EXPECT_NEAR(static_cast<int>(centre >> 24), 200, 12);          // the grey below
    EXPECT_GT(static_cast<int>((centre >> 16) & 0xFF), 100);       // the red above
    EXPECT_LT(static_cast<int>((centre >> 8) & 0xFF), 70);
}

TEST_F(VideoObject, AfterADeviceLossThePlayingVideoContinuesOnItsNextFrame)
{
    auto v = NewVideo(true);
    Command(v.Get(), GAnim_Cmd_Play);
    RunFor(v.Get(), 0.2f);
    CQXRTexture* frameTexture = v->GetFrameTexture();
    const VideoClipHandle clip = v->GetClip();

    v->OnReleaseResources(m_r, nEDXRT_Managed);
    EXPECT_NE(v->GetDrawTexture(), nullptr);
    v->OnReleaseResources(m_r, nEDXRT_Pure);
    EXPECT_EQ(v->GetDrawTexture(), nullptr);
    EXPECT_EQ(v->Update(++m_stamp, 0.05f), 0);  // idle without its texture
    v->OnCreateResources(m_r, nEDXRT_Pure);
    ASSERT_NE(v->GetDrawTexture(), nullptr);
    EXPECT_EQ(v->GetFrameTexture(), frameTexture);  // the frame texture and the clip survive
    EXPECT_EQ(v->GetClip(), clip);
    // The last frame is shown again at once: a paused clip would bring no other.
    EXPECT_NE(Pixels(v->GetDrawTexture(), 1, 1), std::vector<uint32_t>{0u});
    EXPECT_EQ(Pixels(v->GetDrawTexture(), 1, 1), Pixels(frameTexture, 1, 1));

    RunFor(v.Get(), 0.3f);
    EXPECT_NE(Pixels(v->GetDrawTexture(), 1, 1), std::vector<uint32_t>{0u});
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(v->Draw(m_r));
    m_r->EndScene();
}

TEST_F(VideoObject, TheRecordSavesWhetherTheClipWasPaused)
{
    auto v = NewVideo(false, false);
    v->m_vPos = {1.0f, 2.0f, 3.0f};
    v->m_dwColor = 0x80FF0000;
    v->m_fPlaybackSpeed = 2.0f;
    const std::string own = I32(2) + Str(u"vid") + Vec3(1, 2, 3) + Vec3(1, 1, 1) + F32(0.0f) + I32(0x80FF0000) +
                            qxtest::Bytes({0, 0}) + F32(2.0f) + qxtest::Bytes({0, 0}) + F32(-128.0f) +
                            F32(-200.0f) + F32(128.0f) + F32(200.0f) + F32(0.0f) + I32(0) + I32(0) + I32(kW) +
                            I32(kH) + Str(u"clip.ogv");
    const std::string base = WrittenBase(m_dir, *v);
    const std::string paused = ObjectBytes(m_dir, *v);
    EXPECT_EQ(paused, base + own + qxtest::Bytes({1}));
    Command(v.Get(), GAnim_Cmd_Play);
    const std::string playing = ObjectBytes(m_dir, *v);
    EXPECT_EQ(playing, base + own + qxtest::Bytes({0}));

    // A version-1 record has no paused byte and keeps its clip paused.
    std::string old = base + own;
    old.replace(base.size(), 4, I32(1));
    const struct {
        std::string bytes;
        bool paused;
    } cases[] = {{paused, true}, {playing, false}, {old, true}};
    for (const auto& c : cases) {
        int64_t left = -1;
        auto back = LoadObject(m_dir, c.bytes, m_r, &left);
        ASSERT_TRUE(back);
        EXPECT_EQ(left, 0);
        auto* read = dynamic_cast<CGVideoLevelObject*>(back.Get());
        ASSERT_NE(read, nullptr);
        ASSERT_TRUE(VideoClipIsValid(read->GetClip()));
        EXPECT_EQ(read->IsClipPaused(), c.paused);
        EXPECT_EQ(read->m_fPlaybackSpeed, 2.0f);
        EXPECT_EQ(read->m_dwColor, 0x80FF0000u);
        EXPECT_EQ(read->m_vPos, (CGVector3{1, 2, 3}));
    }

    // A record that cannot be opened still reads; a cut one does not.
    std::string missing = base + own + qxtest::Bytes({0});
    missing.replace(missing.size() - 1 - 16, 16, qxtest::Utf16Bytes(u"gone.ogv"));
    auto silent = LoadObject(m_dir, missing, m_r);
    ASSERT_TRUE(silent);
    EXPECT_EQ(dynamic_cast<CGVideoLevelObject*>(silent.Get())->GetClip(), nullptr);
    for (size_t cut : {base.size() + 3, paused.size() - 1})
        EXPECT_FALSE(LoadObject(m_dir, paused.substr(0, cut), m_r)) << cut;
    // A future version is refused.
    std::string future = paused;
    future.replace(base.size(), 4, I32(3));
    EXPECT_FALSE(LoadObject(m_dir, future, m_r));
}

TEST_F(VideoObject, AClonePlaysItsOwnClipOpenedPaused)
{
    auto v = NewVideo(false, false);
    v->m_vScale = {2.0f, 3.0f, 1.0f};
    Command(v.Get(), GAnim_Cmd_Play);
    auto cloned = CRefPtr<CGLevelObject>::Adopt(v->Clone());
    auto* clone = dynamic_cast<CGVideoLevelObject*>(cloned.Get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::u16string(clone->GetName()), u"vid_clone");
    EXPECT_EQ(clone->m_vScale, v->m_vScale);
    ASSERT_TRUE(VideoClipIsValid(clone->GetClip()));
    EXPECT_NE(clone->GetClip(), v->GetClip());
    EXPECT_TRUE(clone->IsClipPaused());
    EXPECT_EQ(VideoSystemGetUserCount(), m_nUsers + 2);

    // Clear closes the clip and keeps the file name.
    clone->Clear();
    EXPECT_EQ(clone->GetClip(), nullptr);
    EXPECT_EQ(std::u16string(clone->m_strVideoFile.c_str()), u"clip.ogv");
    EXPECT_EQ(clone->m_fPlaybackSpeed, 1.0f);
}

TEST_F(VideoObject, HitsItsTransformedOutputAndBoundsItMovedOnly)
{
    auto v = CRefPtr<CGVideoLevelObject>::Adopt(new CGVideoLevelObject());
    v->m_vPos = {100.0f, 50.0f, 4.0f};
    v->m_vScale = {0.5f, 0.5f, 1.0f};
    float depth = 0.0f;
    EXPECT_TRUE(v->HitTest(100.0f + 63.0f, 50.0f, &depth));
    EXPECT_FALSE(v->HitTest(100.0f + 65.0f, 50.0f, &depth));
    EXPECT_EQ(depth, 4.0f);
    CGRect rc;
    ASSERT_TRUE(v->GetBoundingRect(rc, false));
    EXPECT_EQ(rc.left, -28.0f);
    EXPECT_EQ(rc.bottom, 250.0f);
    // Without a texture it still draws its rectangle in its colour.
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(v->Draw(m_r));
    m_r->EndScene();
    EXPECT_FALSE(v->Draw(nullptr));
}

TEST_F(VideoObject, RectanglesOutOfRangeOrNotNumbersDrawAndReadBackAsStored)
{
    // The output rectangle is snapped to whole pixels when drawn, and the
    // frame rectangle's far edges are its origin plus its extent: from a
    // file, either may lie beyond int's range.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const struct {
        CGRect output;
        int32_t frame[4];
        CEditIntRect shownFrame;  // left, top, right, bottom
    } cases[] = {
        {{1e25f, -1e25f, 1e25f, 1e25f, 0.0f}, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
         {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}},
        {{nan, nan, nan, nan, nan}, {-5, INT32_MAX, INT32_MIN, 1}, {-5, INT32_MAX, INT32_MIN, INT32_MAX}},
        {{-inf, 0.0f, inf, 1e30f, 0.0f}, {0, 0, kW, kH}, {0, 0, kW, kH}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.left);
        auto v = CRefPtr<CGVideoLevelObject>::Adopt(new CGVideoLevelObject());
        v->SetName(u"vid");
        v->m_strVideoFile.Assign(u"clip.ogv");
        v->m_rcOutput = c.output;
        std::memcpy(v->m_rcFrameRGB, c.frame, sizeof c.frame);
        const std::string bytes = ObjectBytes(m_dir, *v);
        auto back = LoadObject(m_dir, bytes, m_r);
        ASSERT_TRUE(back);
        auto* read = dynamic_cast<CGVideoLevelObject*>(back.Get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(std::memcmp(&read->m_rcOutput, &c.output, sizeof c.output), 0);
        ASSERT_EQ(m_r->BeginScene(), S_OK);
        read->Draw(m_r);
        m_r->EndScene();
        CEditParamValue shown;
        ASSERT_TRUE(read->GetParamValue(u"m_rcFrameRGB", shown));
        EXPECT_EQ(shown.m_rcIntValue, c.shownFrame);
        EXPECT_EQ(ObjectBytes(m_dir, *read), bytes);
    }
}

TEST_F(VideoObject, PropertyChangesReopenOrReapplyTheClip)
{
    auto v = NewVideo();
    const VideoClipHandle first = v->GetClip();
    CEditParamValue value;
    value.SetFloat(-3.0f);
    ASSERT_TRUE(v->SetParamValue(u"m_fPlaybackSpeed", value));
    EXPECT_EQ(v->m_fPlaybackSpeed, 3.0f);  // stored as its absolute value
    EXPECT_EQ(v->GetClip()->GetPlaybackSpeed(), 3.0f);
    value.SetBool(true);
    ASSERT_TRUE(v->SetParamValue(u"m_blLooped", value));
    EXPECT_TRUE(v->GetClip()->GetAutoRestart());
    EXPECT_EQ(v->GetClip(), first);  // applied, not reopened

    ASSERT_TRUE(v->SetParamValue(u"m_blSeparateAlpha", value));
    ASSERT_TRUE(VideoClipIsValid(v->GetClip()));
    EXPECT_FALSE(VideoClipIsValid(first));  // the old clip is gone
    CQXRTextureDesc desc;
    ASSERT_TRUE(SUCCEEDED(v->GetFrameTexture()->GetDesc(&desc)));
    EXPECT_EQ(desc.Width, kW / 2);  // the alpha half is to the right

    value.SetString(u"clip.ogv");
    EXPECT_FALSE(v->SetParamValue(u"m_strVideoFile", value));  // only a file name is taken
    ASSERT_TRUE(v->GetParamValue(u"m_strVideoFile_size", value));
    EXPECT_EQ(v->GetParamType(u"m_nFramesCount"), nEPT_Int);
    ASSERT_TRUE(v->GetParamValue(u"m_nFramesCount", value));
    EXPECT_EQ(value.m_nValue, kFrames);
    EXPECT_EQ(v->GetClassID(), 1051);
}
