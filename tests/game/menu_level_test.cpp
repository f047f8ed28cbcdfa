// The main menu's background level as the sample data ships it: a click on
// its moon sends the client the command of the menu's about button, at
// every click, and nothing else of the scene answers a click.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/user_handler.h"
#include "objects/scene_objects.h"
#include "platform/file_api.h"
#include "render/renderer.h"
#include "support/core_records.h"
#include "level/rule_support.h"

namespace {

using namespace QX20;

class MenuLevelClient : public IUserHandler {
public:
    void HandleEvent(CGEvent* event) override
    {
        auto* command = dynamic_cast<CGCmdStringEvent*>(event);
        if (!command)
            return;
        m_commands.emplace_back(command->m_strCmdID.c_str());
        event->SetProcessed(true);
    }
    void OnHintInsideObject(CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t, float, float, uint32_t) override {}
    void OnPredicateExecuted(CGLogicPredicate*) override {}

    std::vector<std::u16string> m_commands;
};

// The level's load logs into the fixture's folder, never the data folder.
class MenuLevel : public ruletest::LogInTempDir {
protected:
    void SetUp() override
    {
        LogInTempDir::SetUp();
        RegisterEventKinds();
        RegisterSceneObjects();
        ASSERT_TRUE(SetCurrentFolder(qxtest::Wide(QX_SAMPLE_DATA_DIR "/Common/data").c_str(), true));
        m_level = CGLevel::CreateFromFile(u"menu_back.dat", m_renderer.Get(), nullptr, nullptr);
        ASSERT_NE(m_level, nullptr);
        m_level->SetUserHandler(&m_client);
    }
    void TearDown() override
    {
        if (m_level) {
            m_level->SetUserHandler(nullptr);
            m_level->CleanUp(nullptr);
            m_level->Release();
        }
        LogInTempDir::TearDown();
    }
    void Click(float x, float y)
    {
        m_level->OnMouseMove(x, y, 0);
        m_level->OnMouseLBtnDown(x, y, 0);
        m_level->OnMouseLBtnUp(x, y, 0);
        for (int i = 0; i < 5; ++i)
            m_level->OnTimeUpdate(0.05f);
    }

    CRefPtr<CQXRenderer> m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    CGLevel* m_level = nullptr;
    MenuLevelClient m_client;
};

TEST_F(MenuLevel, TheMoonPressesTheAboutButtonAtEveryClick)
{
    CGLevelFrame* scene = m_level->PeekActiveFrame();
    ASSERT_NE(scene, nullptr);
    auto moon = CRefPtr<CGLevelObject>::Adopt(scene->FindChild(u"menu_moon"));
    ASSERT_TRUE(moon);
    CGRect r;
    ASSERT_TRUE(moon->GetBoundingRect(r, true));
    const float x = (r.left + r.right) / 2.0f, y = (r.top + r.bottom) / 2.0f;
    Click(x, y);
    Click(x, y);
    EXPECT_EQ(m_client.m_commands, (std::vector<std::u16string>{u"btn_about", u"btn_about"}))
        << "moon at " << x << ", " << y;
    // The rest of the scene is only looked at.
    Click(200.0f, 600.0f);
    Click(512.0f, 100.0f);
    EXPECT_EQ(m_client.m_commands.size(), 2u);
}

} // namespace
