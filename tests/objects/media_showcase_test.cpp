// The media showcase level from the built data folder: played for a few
// seconds at a fixed step, every visible media object draws and every report
// variable of the media objects becomes TRUE.

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_variable.h"
#include "objects/scene_objects.h"
#include "platform/text_convert.h"
#include "render/renderer_fixture.h"
#include "support/puzzle_showcase.h"

using namespace QX20;

namespace {

class MediaShowcaseTest : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        ASSERT_NE(Start(1024, 768), nullptr);
        RegisterEventKinds();
        RegisterSceneObjects();
        const std::u16string folder = qxplat::Utf8ToUtf16(QX_SAMPLE_DATA_DIR "/Common/data");
        ASSERT_TRUE(SetCurrentFolder(folder.c_str(), true));
        // The renderer's effect files, as the game finds them.
        AddSearchPath(qxplat::Utf8ToUtf16(QX_SAMPLE_DATA_DIR "/Common/csh").c_str());
    }
    void TearDown() override
    {
        if (m_level) {
            m_level->CleanUp(nullptr);
            m_level->Release();
        }
        ClearSearchPaths();
        g_HomeFolder.Free();
        RendererTest::TearDown();
    }

    // How many pixels the object alone draws on a cleared target.
    int PixelsDrawnBy(CGLevelObject* object)
    {
        EXPECT_EQ(m_r->Clear(1.0f), S_OK);
        EXPECT_EQ(m_r->BeginScene(), S_OK);
        CGMatrix identity;
        identity.SetIdentity();
        m_r->SetWorldTransform(identity);
        object->Draw(m_r);
        EXPECT_EQ(m_r->EndScene(), S_OK);
        EXPECT_EQ(m_r->Present(false), S_OK);
        int w = 0, h = 0;
        const std::vector<uint32_t>& frame = m_r->GetDevice()->PresentedFrame(&w, &h);
        int drawn = 0;
        for (uint32_t px : frame)
            drawn += (px & 0x00FFFFFFu) != 0 ? 1 : 0;
        return drawn;
    }

    CGLevel* m_level = nullptr;
    // Outlives the level, which keeps a plain pointer to it.
    qxtest::ShowcaseHandler m_handler;
};

} // namespace

TEST_F(MediaShowcaseTest, EveryMediaObjectDrawsAndEveryReportBecomesTrue)
{
    m_level = CGLevel::CreateFromFile(u"showcase_media.dat", m_r, nullptr, nullptr);
    ASSERT_NE(m_level, nullptr);
    auto scene = CRefPtr<CGLevelFrame>::Adopt(m_level->GetActiveFrame());
    ASSERT_TRUE(scene);
    scene->LoadResources();

    const char16_t* visible[] = {u"smoke", u"strip", u"fx"};
    m_level->SetUserHandler(&m_handler);
    // The emitter's report is taken back in the tick that sets it, by the
    // rule that starts the emitter again: that rule's runs show it.
    const char16_t* reports[] = {u"strip.OnFrameMarker.tick", u"fx.OnComplete", u"fx.OnExtVarChanged.lit"};
    std::map<std::u16string, int> mostPixels;
    std::map<std::u16string, bool> reported;
    int smokeLater = 0;
    const float step = 1.0f / 30.0f;
    for (int tick = 0; tick < 90; ++tick) {
        m_level->OnTimeUpdate(step);
        for (const char16_t* name : reports) {
            auto variable = CRefPtr<CGBasicLogicVariable>::Adopt(scene->FindVariable(name));
            ASSERT_TRUE(variable) << qxplat::Utf16ToUtf8(name);
            reported[name] = reported[name] || variable->GetValue();
        }
        if (tick % 5 != 4)
            continue;
        // The emitter lives about a second: look while all three run, and
        // at the emitter again once its first puff has died.
        if (tick >= 60) {
            auto smoke = CRefPtr<CGLevelObject>::Adopt(scene->FindChild(u"smoke"));
            ASSERT_TRUE(smoke);
            smokeLater = std::max(smokeLater, PixelsDrawnBy(smoke.Get()));
        }
        if (tick > 30)
            continue;
        for (const char16_t* name : visible) {
            auto object = CRefPtr<CGLevelObject>::Adopt(scene->FindChild(name));
            ASSERT_TRUE(object) << qxplat::Utf16ToUtf8(name);
            mostPixels[name] = std::max(mostPixels[name], PixelsDrawnBy(object.Get()));
        }
    }
    for (const char16_t* name : visible)
        EXPECT_GT(mostPixels[name], 0) << qxplat::Utf16ToUtf8(name) << " drew nothing";
    EXPECT_GT(smokeLater, 0) << "the emitter puffs again after it died";
    EXPECT_GE(m_handler.CountRuns(u"smoke_again"), 2) << "smoke.OnDead, set at each death";
    for (const char16_t* name : reports)
        EXPECT_TRUE(reported[name]) << qxplat::Utf16ToUtf8(name);
}
