// The shipped scene-controls showcase: it loads, every visible control puts
// pixels into its bounding rectangle, and clicking through the controls
// brings both report variables to true.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/file.h"
#include "objects/controls_support.h"
#include "objects/fish_layer.h"
#include "objects/lever.h"
#include "platform/text_convert.h"
#include "render/renderer_fixture.h"
#include "sample_renderer.h"
#include "support/record_files.h"

using namespace controlstest;

namespace {

// The showcase level from the built sample data (the test's own path, so not
// confined to the data folders); null when it cannot be read.
CGLevel* LoadShowcase(CQXRenderer* renderer)
{
    CGFile file;
    const std::u16string path = qxtest::Wide(QX_SAMPLE_DATA_DIR "/Common/data/showcase_controls.dat");
    if (!file.Open(path.c_str()))
        return nullptr;
    return qxtest::ReadOn(
        file, [](CGRecord& r) { return CGLevel::CreateFromRecord(r, nullptr); }, {.pRenderer = renderer});
}

// Delivers what reaches the client to the object the event names in the
// active frame. Where the engine routes events by address itself, events
// addressed to objects never get here and this does nothing.
class DeliveringHandler : public IUserHandler {
public:
    void HandleEvent(CGEvent* event) override
    {
        CGLevelEvent* e = AsLevelEvent(event);
        if (!e || !m_pLevel || e->m_nFrameAddr != EGEFA_ToCurrent || e->m_nEventHandler != EGEHT_ToLOID)
            return;
        CGLevelFrame* frame = m_pLevel->PeekActiveFrame();
        auto target = CRefPtr<CGLevelObject>::Adopt(frame ? frame->FindChild(e->m_strLOID.c_str()) : nullptr);
        if (target)
            target->OnEvent(event);
    }
    void OnHintInsideObject(CGLevelObject*, bool) override {}
    void OnMouseClick(uint32_t, float, float, uint32_t) override {}
    void OnPredicateExecuted(CGLogicPredicate*) override {}

    CGLevel* m_pLevel = nullptr;
};

CRefPtr<CGLevelObject> Find(CGLevel* level, const char16_t* name)
{
    CGLevelFrame* frame = level->PeekActiveFrame();
    return CRefPtr<CGLevelObject>::Adopt(frame ? frame->FindChild(name) : nullptr);
}

bool VariableIs(CGLevel* level, const char16_t* name)
{
    auto v = CRefPtr<CGBasicLogicVariable>::Adopt(level->PeekActiveFrame()->FindVariable(name));
    return v && v->GetValue();
}

class ControlsShowcasePlay : public ruletest::LogInTempDir {
protected:
    void SetUp() override
    {
        LogInTempDir::SetUp();
        RegisterEventKinds();
        RegisterSceneObjects();
        m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
        m_level = CRefPtr<CGLevel>::Adopt(LoadShowcase(m_renderer.Get()));
        ASSERT_TRUE(m_level);
        m_handler.m_pLevel = m_level.Get();
        m_level->SetUserHandler(&m_handler);
    }
    void TearDown() override
    {
        if (m_level)
            m_level->CleanUp(nullptr);
        m_level.Reset();
        m_renderer.Reset();
        LogInTempDir::TearDown();
    }
    // Pointer over the middle of the control, press, release, away: through
    // the control's own mouse operations, at a point where it is hit.
    void Click(const char16_t* name)
    {
        auto o = Find(m_level.Get(), name);
        ASSERT_TRUE(o) << "no control";
        CGRect rc;
        ASSERT_TRUE(o->GetBoundingRect(rc, true));
        const float x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
        ASSERT_TRUE(o->HitTest(x, y, nullptr));
        o->OnMouseMove(x, y, 0);
        o->OnMouseLBtnDown(x, y, 1);
        o->OnMouseLBtnUp(x, y, 0);
        o->OnMouseLeave(x, y, 0);
    }
    // Ticks until the rules have had their turn.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            m_level->OnTimeUpdate(0.05f);
    }

    DeliveringHandler m_handler;
    CRefPtr<CQXRenderer> m_renderer;
    CRefPtr<CGLevel> m_level;
};

} // namespace

TEST_F(ControlsShowcasePlay, ClickingThroughTheControlsSolvesBothDevices)
{
    // What the player sees: a lamp per light, lit while the light is on, and
    // a line per device that shows once it is solved.
    auto shown = [&](const char16_t* name) {
        auto o = Find(m_level.Get(), name);
        EXPECT_TRUE(o) << qxplat::Utf16ToUtf8(name);
        return o && (o->m_nFlags & kFlagVisible) != 0;
    };
    auto lampsLit = [&] {
        std::string lit;
        for (const char16_t* lamp : {u"lamp_on_0", u"lamp_on_1", u"lamp_on_2"})
            lit += shown(lamp) ? '1' : '0';
        return lit;
    };
    Settle();
    EXPECT_FALSE(VariableIs(m_level.Get(), u"lights_done"));
    EXPECT_FALSE(VariableIs(m_level.Get(), u"sequence_done"));
    EXPECT_FALSE(shown(u"ctl_lights_done"));
    EXPECT_FALSE(shown(u"ctl_code_done"));
    EXPECT_EQ(lampsLit(), "001");

    // A wrong digit first: the code starts over.
    for (const char16_t* button : {u"seq_btn_1", u"seq_btn_2", u"seq_btn_1", u"seq_btn_2"}) {
        Click(button);
        Settle();
    }
    EXPECT_TRUE(VariableIs(m_level.Get(), u"sequence_done"));
    EXPECT_TRUE(shown(u"ctl_code_done"));
    EXPECT_FALSE(shown(u"ctl_lights_done"));

    EXPECT_TRUE(Find(m_level.Get(), u"lever_demo")->IsUIActive());  // no click rule runs for it
    int clicks = 0;
    while (!VariableIs(m_level.Get(), u"lights_done") && clicks < 6) {
        Click(u"lever_demo");
        Settle();
        ++clicks;
    }
    EXPECT_TRUE(VariableIs(m_level.Get(), u"lights_done"));
    EXPECT_GE(clicks, 1);
    // Solved with every lamp lit, and the line says so.
    EXPECT_EQ(lampsLit(), "111");
    EXPECT_TRUE(shown(u"ctl_lights_done"));
    // The lever still plays: a lamp put out takes the line away until all
    // three are lit again.
    Click(u"lever_demo");
    Settle();
    EXPECT_NE(lampsLit(), "111");
    EXPECT_FALSE(shown(u"ctl_lights_done")) << "the line says solved over a lamp that is out";
    for (clicks = 0; lampsLit() != "111" && clicks < 6; ++clicks) {
        Click(u"lever_demo");
        Settle();
    }
    EXPECT_EQ(lampsLit(), "111");
    EXPECT_TRUE(shown(u"ctl_lights_done"));

    // The button feeds the fish; the skip button, once charged, scares them.
    auto* fish = dynamic_cast<CGFishLayerLevelObject*>(Find(m_level.Get(), u"fish").Get());
    ASSERT_NE(fish, nullptr);
    const int before = fish->GetSwimmingCount();
    Click(u"btn_demo");
    EXPECT_GE(fish->GetSwimmingCount(), before);
    for (int i = 0; i < 30; ++i)
        m_level->OnTimeUpdate(0.05f);
    ASSERT_GT(fish->GetSwimmingCount(), 0);
    const float speed = fish->GetSwimming(0).speed;
    Click(u"skip_demo");
    EXPECT_GT(fish->GetSwimming(0).speed, speed);
}

namespace {

class ControlsShowcaseDraw : public objtest::SampleRendererTest {
protected:
    void SetUp() override
    {
        SampleRendererTest::SetUp();
        RegisterEventKinds();
        RegisterSceneObjects();
        ASSERT_NE(StartOnSampleData(), nullptr);
    }
    void TearDown() override
    {
        if (m_level)
            m_level->CleanUp(nullptr);
        m_level.Reset();
        SampleRendererTest::TearDown();
    }
    // Pixels of the rectangle (within the screen) that are not the clear colour.
    int Changed(const CGRect& rc) const
    {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(rc.top)); y < std::min(768, static_cast<int>(rc.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(rc.left)); x < std::min(1024, static_cast<int>(rc.right)); ++x)
                if ((BackPixel(x, y) & 0xFFFFFFu) != 0)
                    ++n;
        return n;
    }

    CRefPtr<CGLevel> m_level;
};

} // namespace

TEST_F(ControlsShowcaseDraw, EveryVisibleControlDrawsInItsRectangle)
{
    m_level = CRefPtr<CGLevel>::Adopt(LoadShowcase(m_r));
    ASSERT_TRUE(m_level);
    // Long enough for fish launched beyond the edges to swim in.
    for (int i = 0; i < 40; ++i)
        m_level->OnTimeUpdate(0.1f);
    m_r->Clear(1.0f);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    m_r->ApplyTransforms();
    m_r->FillScreen(0xFF000000u);
    m_level->Draw(m_r);
    m_r->EndScene();
    for (const char16_t* name : {u"btn_demo", u"skip_demo", u"lever_demo", u"seq_btn_1", u"seq_btn_2", u"fish"}) {
        SCOPED_TRACE(qxplat::Utf16ToUtf8(name));
        auto o = Find(m_level.Get(), name);
        ASSERT_TRUE(o);
        CGRect rc;
        ASSERT_TRUE(o->GetBoundingRect(rc, true));
        EXPECT_GT(Changed(rc), 0);
    }
}
