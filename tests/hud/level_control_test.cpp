// The level control: the run-ahead after loading, loading through the
// manager's devices (a refused name, a failed reload keeping the level), the
// mouse handed on only when asked, hits only with a level, a level shared by
// copies cleaned up by its last holder, and the record.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "gui/gui_controls_support.h"
#include "gui/gui_manager.h"
#include "hud/gui_level.h"
#include "level/event.h"
#include "level/level.h"
#include "level/level_object_factory.h"
#include "level/user_handler.h"
#include "objects/scene_objects.h"
#include "render/renderer_fixture.h"
#include "support/core_records.h"

namespace guitest {
namespace {

TEST(LevelControlRunAhead, StepsOfFourHundredthsWhileTheFloatSumIsBelowTheTime)
{
    struct Case {
        float forced;
        int steps;
    };
    const Case cases[] = {
        {0.0f, 0},   {-1.0f, 0}, {0.01f, 1}, {0.05f, 2},
        {1.0f, 25},  // the sum after 25 steps is no longer below 1
        {2.0f, 51},  // after 50 steps the float sum is still below 2
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced);
        EXPECT_EQ(CountForcedLevelSteps(c.forced), c.steps);
    }
    // A time the float sum can never reach ends, bounded.
    for (float huge : {1.0e9f, std::numeric_limits<float>::infinity()}) {
        const int steps = CountForcedLevelSteps(huge);
        EXPECT_GT(steps, 51);
        EXPECT_LE(steps, 1 << 12);
    }
}

// What the hosted level tells its user handler of clicks.
class CLevelClickRecorder : public IUserHandler {
public:
    void HandleEvent(CGEvent*) override {}
    void OnHintInsideObject(CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t, float x, float y, uint32_t) override { m_clicks.push_back({x, y}); }
    void OnPredicateExecuted(CGLogicPredicate*) override {}
    std::vector<std::pair<float, float>> m_clicks;
};

class LevelControl : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        RegisterEventKinds();
        RegisterLevelObjectBase();
        RegisterSceneObjects();
        ASSERT_NE(Start(1920, 1080), nullptr);
        const std::u16string root = qxtest::Wide(std::string(QX_SAMPLE_DATA_DIR) + "/Common/data");
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_r, nullptr, root.c_str()));
        m_window = std::make_unique<ControlWindow>();
        m_window->Wnd()->SetManager(m_manager.Get());
        m_control = m_window->Add(CRefPtr<CGUILevel3>::Adopt(new CGUILevel3()));
        m_control->SetID(u"level_back");
        m_control->m_rcArea = {0, 0, 400, 300, 0};
        m_control->m_vPos = {100, 50, 0};
        m_control->m_strFileName.Assign(u"sample_level.dat");
    }
    void TearDown() override
    {
        m_window.reset();
        m_manager->CleanUp();
        m_manager.Reset();
        RendererTest::TearDown();
        g_HomeFolder.Free();
    }

    CRefPtr<CGUIManager3> m_manager;
    std::unique_ptr<ControlWindow> m_window;
    CGUILevel3* m_control = nullptr;
};

TEST_F(LevelControl, LoadsThroughTheManagerAndRunsAheadByTheForcedTime)
{
    for (float forced : {0.0f, 1.0f}) {
        SCOPED_TRACE(forced);
        m_control->m_fForcedTime = forced;
        ASSERT_TRUE(m_control->LoadLevel());
        CGLevel* level = m_control->PeekLevel();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(m_control->GetForcedSteps(), forced > 0 ? 25 : 0);
        EXPECT_EQ(std::u16string(level->m_strName.c_str()), u"sample_level.dat");
        // The level's texts and fonts come from the manager.
        EXPECT_EQ(level->PeekGUIManager(), m_manager.Get());
    }
    // A failed reload keeps the level; a name leaving the data folders loads nothing.
    CGLevel* before = m_control->PeekLevel();
    for (const char16_t* name : {u"missing_level.dat", u"../Common/data/sample_level.dat", u""}) {
        m_control->m_strFileName.Assign(name);
        EXPECT_FALSE(m_control->LoadLevel());
        EXPECT_EQ(m_control->PeekLevel(), before);
    }
    // The window draws it within the control's transform.
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(m_control->Draw(m_r));
    ASSERT_EQ(m_r->EndScene(), S_OK);
}

TEST_F(LevelControl, TheMouseReachesTheLevelOnlyWhenAskedAndOnlyOverTheArea)
{
    // No level: no hit, so the mouse passes the control by.
    EXPECT_FALSE(m_control->HitTest(200, 200, nullptr, true));
    EXPECT_EQ(m_control->OnLButtonDown(200, 200, 1), 0);
    ASSERT_TRUE(m_control->LoadLevel());
    CLevelClickRecorder clicks;
    m_control->PeekLevel()->SetUserHandler(&clicks);
    m_control->ModifyGUICtrlFlags(0, kGUICtrl_WantUI);
    struct Case {
        const char* what;
        bool needInput;
        float x;
        int answer;
        size_t clicks;
    };
    const Case cases[] = {
        {"asked: hit and consumed, the level gets the unmapped point", true, 200, kGUIMouse_Hit | kGUIMouse_Consumed, 1},
        {"not asked: hit, not consumed", false, 200, kGUIMouse_Hit, 0},
        {"outside the area: nothing", true, 600, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.m_clicks.clear();
        m_control->m_blNeedMouseInput = c.needInput;
        EXPECT_EQ(m_control->OnLButtonDown(c.x, 200, 1), c.answer);
        m_control->OnLButtonUp(c.x, 200, 0);
        ASSERT_EQ(clicks.m_clicks.size(), c.clicks);
        if (c.clicks) {
            EXPECT_EQ(clicks.m_clicks[0], std::make_pair(200.0f, 200.0f));
        }
    }
    m_control->PeekLevel()->SetUserHandler(nullptr);
}

TEST_F(LevelControl, CopiesShareOneLevelThatOnlyItsLastHolderCleansUp)
{
    ASSERT_TRUE(m_control->LoadLevel());
    CRefPtr<CGLevel> level = CRefPtr<CGLevel>::Adopt(m_control->GetLevel());
    auto copy = CRefPtr<CGUIControl3>::Adopt(m_control->CloneControl());
    auto* twin = dynamic_cast<CGUILevel3*>(copy.Get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->PeekLevel(), level.Get());
    // The first holder to go leaves the level whole for the other.
    m_control->Clear();
    EXPECT_NE(level->PeekLogicVM(), nullptr);
    twin->Update(0.04f);
    // The last holder cleans it up: a level let go without its clean-up
    // keeps its frames' cycles and leaks, which the leak check reports.
    level.Reset();
    copy->Clear();
}

TEST(LevelControlRecord, VersionOneReadsAndWritesBackTheSameBytes)
{
    ClassLoan loan;
    const std::string bytes =
        CommonRecord(u"level_back_new", kGUICtrl_Visible | kGUICtrl_WantTU, {0, 0, 5}, GUICLSID_Level) + I32(1) +
        F32(2.0f) + Byte(1) + F32(0) + F32(0) + F32(1024) + F32(768) + F32(0) + Str(u"no_such_level.dat");
    int64_t left = -1;
    ControlTree t = ReadControl(bytes, &left);
    ASSERT_TRUE(t);
    EXPECT_EQ(left, 0);
    auto* c = dynamic_cast<CGUILevel3*>(t.Get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetClassID(), 0x705);
    EXPECT_EQ(c->m_fForcedTime, 2.0f);
    EXPECT_TRUE(c->m_blNeedMouseInput);
    EXPECT_EQ(c->m_rcArea.right, 1024.0f);
    // Without a manager (and its renderer) nothing loads.
    EXPECT_EQ(c->PeekLevel(), nullptr);
    EXPECT_EQ(Written(*c), bytes);
    SweepDamaged(bytes);
}

} // namespace
} // namespace guitest
