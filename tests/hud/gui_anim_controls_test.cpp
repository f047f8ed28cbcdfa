// The animation, particle and effect controls: the end-of-cycle message, the
// commands each takes or passes on, placement of particle entries in the
// area, completion messages, the records and the class table.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/gui_message_array.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "gui/gui_manager.h"
#include "gui/gui_support.h"
#include "gui/gui_wnd.h"
#include "hud/gui_anim_controls.h"
#include "hud/hud_register.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/renderer_fixture.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;

namespace {

// Command codes passed as the third argument of OnSystemMessage with c_nGUIMsg3_Command. The tests
// show which control takes each code.
constexpr int32_t kReset = 12;
constexpr int32_t kAnimStop = 24;
constexpr int32_t kAnimPlay = 25;
constexpr int32_t kAnimReverse = 26;
constexpr int32_t kAnimResetAndPlay = 27;

class AnimControls : public rendertest::RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Both class tables are registered so that CreateByClassId and LoadChild can make the
        // anim, particle and effect controls.
        RegisterGUIControls();
        RegisterHUDControls();
        ASSERT_NE(Start(1024, 768), nullptr);
        m_manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
        ASSERT_TRUE(m_manager->Init(m_r, nullptr, nullptr));
        m_manager->SetScreenRect(0, 0, 1024, 768);
        m_wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
        m_wnd->SetManager(m_manager.Get());
        // Messages posted by the controls go to this recording handler, and Count scans what it
        // recorded.
        m_wnd->SetHandler(&m_handler);
    }
    void TearDown() override
    {
        m_wnd->Clear();
        m_wnd.Reset();
        m_manager->CleanUp();
        m_manager.Reset();
        RendererTest::TearDown();
    }
    // EXPECT is used instead of ASSERT because gtest's fatal assertions only work in functions
    // returning void.
    template <class T>
    CRefPtr<T> Add(const char16_t* id)
    {
        auto control = CRefPtr<T>::Adopt(new T());
        control->SetID(id);
        EXPECT_TRUE(m_wnd->AddChild(control.Get()));
        return control;
    }
    // Counts recorded messages that match both the message id and the control id, so several
    // controls in one window can be told apart.
    int Count(int32_t msgID, const char16_t* ctrlID) const
    {
        int n = 0;
        for (const CGUIMsg3& m : m_handler.m_messages)
            n += m.m_nMsgID == msgID && m.m_strCtrlID.Equals(ctrlID) ? 1 : 0;
        return n;
    }

    CRefPtr<CGUIManager3> m_manager;
    CRefPtr<CGUIWnd3> m_wnd;
    guitest::CRecordingHandler m_handler;
};

// ---------------------------------------------------------------- animation

TEST_F(AnimControls, AnAnimationThatHasEndedPostsEndOfCycleOnEveryUpdateFromThenOn)
{
    auto anim = Add<CGUIAnim3>(u"anim_1");
    anim->m_blPlayLooping = false;
    anim->m_nGUIMsgEventsMask = kGUIAnimEvent_EndOfCycle;
    anim->SetAnim(efftest::MarkedAnimation({0.25f, 0.25f}, {}).Get());
    // The counts are cumulative: after the animation ends, each tick adds exactly one more
    // end-of-cycle message.
    std::vector<int> counts;
    for (int tick = 0; tick < 5; ++tick) {
        anim->Update(0.25f);
        counts.push_back(Count(c_nGUIMsg3_Anim3DEndCycle, u"anim_1"));
    }
    // Frame 0 runs out on tick 1, frame 1 (the last) on tick 2: ended from then on.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(AnimControls, WithoutTheMaskOrWhileHiddenNoEndOfCycleIsPosted)
{
    // No event mask is set here, which is expected to suppress the message even after the
    // animation ends.
    auto quiet = Add<CGUIAnim3>(u"anim_quiet");
    quiet->m_blPlayLooping = false;
    quiet->SetAnim(efftest::MarkedAnimation({0.25f}, {}).Get());
    auto hidden = Add<CGUIAnim3>(u"anim_hidden");
    hidden->m_blPlayLooping = false;
    hidden->m_nGUIMsgEventsMask = kGUIAnimEvent_EndOfCycle;
    hidden->SetAnim(efftest::MarkedAnimation({0.25f}, {}).Get());
    // Clearing the visible flag keeps Update from advancing the animation, as the frame and time
    // checks below show.
    hidden->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    for (int tick = 0; tick < 4; ++tick) {
        quiet->Update(0.25f);
        hidden->Update(0.25f);
    }
    EXPECT_EQ(Count(c_nGUIMsg3_Anim3DEndCycle, u"anim_quiet"), 0);
    EXPECT_EQ(Count(c_nGUIMsg3_Anim3DEndCycle, u"anim_hidden"), 0);
    // Hidden, the animation did not run at all.
    EXPECT_EQ(hidden->PeekAnim()->GetCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(hidden->PeekAnim()->GetFrameTime(), 0.0f);
}

TEST_F(AnimControls, TheAnimationCommandsPauseResumeAndRewind)
{
    auto anim = Add<CGUIAnim3>(u"anim_1");
    anim->SetAnim(efftest::MarkedAnimation({1.0f, 1.0f, 1.0f}, {}).Get());
    // Three 1 s frames. After 1.5 s the animation is on frame 1, 0.5 s into it.
    anim->Update(1.5f);
    ASSERT_EQ(anim->PeekAnim()->GetCurrentFrame(), 1);

    EXPECT_TRUE(anim->OnSystemMessage(u"anim_1", c_nGUIMsg3_Command, kAnimStop, nullptr, 0));
    anim->Update(1.0f);
    EXPECT_EQ(anim->PeekAnim()->GetCurrentFrame(), 1) << "paused";
    EXPECT_TRUE(anim->OnSystemMessage(nullptr, c_nGUIMsg3_Command, kAnimPlay, nullptr, 0));
    // Resuming from 0.5 s into frame 1, another 1.0 s reaches frame 2. A rewind would have left it
    // on frame 1.
    anim->Update(1.0f);
    EXPECT_EQ(anim->PeekAnim()->GetCurrentFrame(), 2) << "resumed without a rewind";

    EXPECT_TRUE(anim->OnSystemMessage(u"anim_1", c_nGUIMsg3_Command, kAnimStop, nullptr, 0));
    // Reset-and-play both rewinds to frame 0 and clears the pause flag set by the stop just
    // before.
    EXPECT_TRUE(anim->OnSystemMessage(u"anim_1", c_nGUIMsg3_Command, kAnimResetAndPlay, nullptr, 0));
    EXPECT_EQ(anim->PeekAnim()->GetCurrentFrame(), 0);
    EXPECT_EQ(anim->PeekAnim()->GetFlags() & SpriteAnim_Paused, 0);

    // Reverse is taken and changes nothing; another control's command is not ours.
    const int32_t flags = anim->PeekAnim()->GetFlags();
    EXPECT_TRUE(anim->OnSystemMessage(u"anim_1", c_nGUIMsg3_Command, kAnimReverse, nullptr, 0));
    EXPECT_EQ(anim->PeekAnim()->GetFlags(), flags);
    // A command addressed to another id returns false.
    EXPECT_FALSE(anim->OnSystemMessage(u"anim_2", c_nGUIMsg3_Command, kReset, nullptr, 0));

    // The commands are answered without an animation too.
    auto empty = Add<CGUIAnim3>(u"anim_empty");
    // With no animation set, all five commands are still answered with true.
    for (int32_t cmd : {kReset, kAnimStop, kAnimPlay, kAnimReverse, kAnimResetAndPlay})
        EXPECT_TRUE(empty->OnSystemMessage(nullptr, c_nGUIMsg3_Command, cmd, nullptr, 0)) << cmd;
}

TEST_F(AnimControls, TheAnimationRecordRoundTripsAndALoadedAnimationFollowsTheLoopingFlag)
{
    auto source = CRefPtr<CGUIAnim3>::Adopt(new CGUIAnim3());
    source->SetID(u"anim_rec");
    source->SetAnim(efftest::MarkedAnimation({0.5f, 0.5f}, {}).Get());
    source->m_dwColor = 0x80FF0000u;
    source->m_blPlayLooping = false;
    source->m_blDrawFiltered = false;
    source->m_nGUIMsgEventsMask = kGUIAnimEvent_EndOfCycle;
    CGMemBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(1024));
    {
        // The braces end the writing record before the buffer is rewound and read.
        CGRecord w(buffer, CGRecord::Mode::Write);
        ASSERT_TRUE(source->Serialize(w));
    }
    buffer.SetReadPos(0);
    auto read = CRefPtr<CGUIAnim3>::Adopt(new CGUIAnim3());
    CGRecord r(buffer, CGRecord::Mode::Read);
    int32_t kind = 0;  // the class id, which a window reads before making the control
    r.Int32(kind);
    ASSERT_TRUE(read->Serialize(r));
    EXPECT_TRUE(read->GetID().Equals(u"anim_rec"));
    EXPECT_EQ(read->m_dwColor, 0x80FF0000u);
    EXPECT_FALSE(read->m_blPlayLooping);
    EXPECT_FALSE(read->m_blDrawFiltered);
    EXPECT_EQ(read->m_nGUIMsgEventsMask, kGUIAnimEvent_EndOfCycle);
    ASSERT_NE(read->PeekAnim(), nullptr);
    EXPECT_EQ(read->PeekAnim()->GetFrameCount(), 2);
    // The loaded animation takes its looping flag from m_blPlayLooping, which is false here.
    EXPECT_EQ(read->PeekAnim()->GetFlags() & SpriteAnim_PlayLooping, 0);
}

TEST_F(AnimControls, AnAnimationReadFromAWindowFileGetsItsMaterialsAndDraws)
{
    // One frame of one white 40 x 40 quad, written as a window file holds it.
    auto anim = efftest::MarkedAnimation({0.5f}, {});
    auto quad = efftest::Quad(m_r, 0, 0, 40, 40);
    {
        // Untextured, in the plain material a picture file describes.
        auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial());
        auto faces = CRefPtr<TVFGR>::Adopt(quad->GetFaceGroupR());
        ASSERT_TRUE(faces);
        // The material is attached to the quad's face group before the geometry is written, so the
        // record carries it.
        faces->GetFaceGroup()->SetMaterial(material.Get());
    }
    ASSERT_TRUE(anim->AddGeometry(quad.Get()));
    auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer());
    layer->SetGeometry(quad.Get());
    ASSERT_TRUE(anim->GetFrame(0)->AddLayer(layer.Get()));
    auto source = CRefPtr<CGUIAnim3>::Adopt(new CGUIAnim3());
    source->m_vPos = {100, 200, 0};
    source->SetAnim(anim.Get());
    CGMemBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(4096));
    {
        CGRecord w(buffer, CGRecord::Mode::Write);
        ASSERT_TRUE(source->Serialize(w));
    }
    buffer.SetReadPos(0);
    // The manager reads windows on its renderer without making resources as it goes.
    CGRecord r(buffer, CGRecord::Mode::Read, {.pRenderer = m_r});
    CGUIControl3* read = LoadChild(m_wnd.Get(), r);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(m_wnd->AddChild(read));
    // AddChild has given the window its reference, so the one returned by LoadChild is released.
    // The raw pointer below stays in use through the window.
    read->Release();
    auto* control = static_cast<CGUIAnim3*>(read);
    ASSERT_NE(control->PeekAnim(), nullptr);
    ASSERT_EQ(control->PeekAnim()->GetGeometryCount(), 1);
    auto faces = CRefPtr<TVFGR>::Adopt(control->PeekAnim()->GetGeometry(0)->GetFaceGroupR());
    ASSERT_TRUE(faces);
    // After the read, the geometry's face group must hold a material, or the draw below would have
    // nothing to draw with.
    EXPECT_NE(faces->GetMaterial(), nullptr);
    ASSERT_EQ(m_r->BeginScene(), S_OK);
    EXPECT_TRUE(control->Draw(m_r));
    ASSERT_EQ(m_r->EndScene(), S_OK);
}

TEST_F(AnimControls, ACutAnimationRecordFailsCleanly)
{
    auto source = CRefPtr<CGUIAnim3>::Adopt(new CGUIAnim3());
    source->SetAnim(efftest::MarkedAnimation({0.5f, 0.5f}, {}).Get());
    CGMemBuffer whole;
    ASSERT_TRUE(whole.Reserve(1024));
    {
        CGRecord w(whole, CGRecord::Mode::Write);
        ASSERT_TRUE(source->Serialize(w));
    }
    // Cuts the record after 4 bytes, at half its size, and one byte short. Each cut must fail.
    for (uint32_t cut : {4u, whole.GetSize() / 2, whole.GetSize() - 1}) {
        CGMemBuffer part;
        ASSERT_TRUE(part.Reserve(1024));
        // Assign copies only the first cut bytes of the whole record into the part buffer.
        part.Assign(cut, whole.GetData());
        part.SetReadPos(0);
        auto read = CRefPtr<CGUIAnim3>::Adopt(new CGUIAnim3());
        CGRecord r(part, CGRecord::Mode::Read);
        int32_t kind = 0;  // the class id, which a window reads before making the control
        r.Int32(kind);
        // The test passes when either Serialize returns false or the record itself reports an
        // error.
        EXPECT_FALSE(read->Serialize(r) && r.Ok()) << cut;
    }
}

// ---------------------------------------------------------------- particles

struct PlaceCase {
    float fx, fy;
    // fx and fy are fractions of the area, not positions.
    float x, y;  // where the system is drawn in the control's space
};

TEST_F(AnimControls, AParticleEntrySitsAtItsFractionOfTheArea)
{
    auto rect = Add<CGUIPSRect3>(u"psrect_1");
    // The area is 200 by 200 from (100, 50). For example, fractions (1.0, 0.25) place an entry at
    // 100 + 200 = 300 and 50 + 0.25 * 200 = 100.
    rect->m_rcArea.Set(100.0f, 50.0f, 300.0f, 250.0f);
    const std::vector<PlaceCase> cases = {
        {0.5f, 0.5f, 200.0f, 150.0f},  // the centre
        {0.0f, 0.0f, 100.0f, 50.0f},   // the top-left corner
        {1.0f, 0.25f, 300.0f, 100.0f},
    };
    for (const PlaceCase& c : cases) {
        auto entry = CRefPtr<CGUIPS3>::Adopt(new CGUIPS3());
        // The z of 7 is not carried over, because every instance is expected at z = 0.
        entry->m_vPos = {c.fx, c.fy, 7.0f};
        entry->m_pPS = efftest::StillSystem(3, 1.0f).Detach();
        ASSERT_TRUE(rect->AddEntry(entry.Get()));
    }
    // An entry without a template places nothing.
    auto empty = CRefPtr<CGUIPS3>::Adopt(new CGUIPS3());
    ASSERT_TRUE(rect->AddEntry(empty.Get()));
    rect->InitSystems();
    // Three instances for four entries: the entry with no system placed nothing.
    ASSERT_EQ(rect->m_arrInstances.GetCount(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const CGVector3 at = rect->m_arrInstances.GetPosition(static_cast<int>(i));
        // Instance positions are stored relative to the area's top-left corner, so the left and
        // top edges are added back before comparing.
        EXPECT_FLOAT_EQ(rect->m_rcArea.left + at.x, cases[i].x) << i;
        EXPECT_FLOAT_EQ(rect->m_rcArea.top + at.y, cases[i].y) << i;
        EXPECT_FLOAT_EQ(at.z, 0.0f) << i;
    }
    CGRect reported;
    EXPECT_TRUE(rect->GetRect(reported));
    EXPECT_FLOAT_EQ(reported.left, 100.0f);
    EXPECT_FLOAT_EQ(reported.bottom, 250.0f);
    float depth = -1.0f;
    // The right and bottom edges count as inside, so 300 hits and 301 misses.
    EXPECT_TRUE(rect->HitTest(300.0f, 250.0f, &depth, true)) << "edges included";
    EXPECT_FALSE(rect->HitTest(301.0f, 250.0f, &depth, true));
}

TEST_F(AnimControls, ADeadSystemLeavesUntilResetUnlessImmortal)
{
    auto rect = Add<CGUIPSRect3>(u"psrect_1");
    rect->m_rcArea.Set(0.0f, 0.0f, 100.0f, 100.0f);
    for (bool immortal : {false, true}) {
        auto entry = CRefPtr<CGUIPS3>::Adopt(new CGUIPS3());
        entry->m_blImmortal = immortal;
        entry->m_pPS = efftest::StillSystem(1, 0.1f).Detach();
        ASSERT_TRUE(rect->AddEntry(entry.Get()));
    }
    rect->InitSystems();
    ASSERT_EQ(rect->m_arrInstances.GetCount(), 2);
    // Thirty ticks of 0.05 s make 1.5 s of updates.
    for (int tick = 0; tick < 30; ++tick)
        rect->Update(0.05f);
    EXPECT_EQ(rect->m_arrInstances.GetCount(), 1) << "only the immortal one stays";
    // Reset addressed to this id rebuilds an instance for each entry, including the one that died.
    EXPECT_TRUE(rect->OnSystemMessage(u"psrect_1", c_nGUIMsg3_Command, kReset, nullptr, 0));
    EXPECT_EQ(rect->m_arrInstances.GetCount(), 2);
    EXPECT_FALSE(rect->OnSystemMessage(u"psrect_2", c_nGUIMsg3_Command, kReset, nullptr, 0));
}

TEST_F(AnimControls, AParticleRectangleReadWithoutInitShowsNothingUntilReset)
{
    for (bool needInit : {true, false}) {
        auto source = CRefPtr<CGUIPSRect3>::Adopt(new CGUIPSRect3());
        source->m_rcArea.Set(10.0f, 20.0f, 110.0f, 220.0f, 3.0f);
        // The flag decides whether reading the record already makes the instances. Reset makes
        // them either way.
        source->m_blNeedInit = needInit;
        auto entry = CRefPtr<CGUIPS3>::Adopt(new CGUIPS3());
        entry->m_vPos = {0.5f, 0.5f, 0.0f};
        entry->m_blImmortal = true;
        entry->m_pPS = efftest::StillSystem(2, 1.0f).Detach();
        ASSERT_TRUE(source->AddEntry(entry.Get()));
        CGMemBuffer buffer;
        ASSERT_TRUE(buffer.Reserve(1024));
        {
            CGRecord w(buffer, CGRecord::Mode::Write);
            ASSERT_TRUE(source->Serialize(w));
        }
        buffer.SetReadPos(0);
        auto read = CRefPtr<CGUIPSRect3>::Adopt(new CGUIPSRect3());
        CGRecord r(buffer, CGRecord::Mode::Read);
        int32_t kind = 0;  // the class id, which a window reads before making the control
        r.Int32(kind);
        ASSERT_TRUE(read->Serialize(r)) << needInit;
        EXPECT_EQ(read->m_rcArea, source->m_rcArea);
        ASSERT_EQ(read->GetEntryCount(), 1);
        EXPECT_TRUE(read->GetEntry(0)->m_blImmortal);
        EXPECT_NE(read->GetEntry(0)->m_pPS, nullptr);
        // With the init flag set, the read makes the immortal entry's instance at once; without
        // it, no instance exists until the Reset below.
        EXPECT_EQ(read->m_arrInstances.GetCount(), needInit ? 1 : 0);
        read->OnSystemMessage(nullptr, c_nGUIMsg3_Command, kReset, nullptr, 0);
        EXPECT_EQ(read->m_arrInstances.GetCount(), 1);
    }
}

TEST_F(AnimControls, AParticleRecordAnnouncingMoreEntriesThanItHoldsFailsCleanly)
{
    auto source = CRefPtr<CGUIPSRect3>::Adopt(new CGUIPSRect3());
    CGMemBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(1024));
    {
        CGRecord w(buffer, CGRecord::Mode::Write);
        ASSERT_TRUE(source->Serialize(w));
    }
    // The entry count is the int32 right after the version and the area.
    const size_t countAt = buffer.GetSize() - 1 - 4;
    // A negative count, a count above the zero entries present, and the largest int32 must each
    // fail the read and leave no entries behind.
    for (int32_t count : {-1, 3, 0x7FFFFFFF}) {
        CGMemBuffer bad;
        ASSERT_TRUE(bad.Reserve(1024));
        bad.Assign(buffer.GetSize(), buffer.GetData());
        std::memcpy(bad.GetData() + countAt, &count, 4);
        bad.SetReadPos(0);
        auto read = CRefPtr<CGUIPSRect3>::Adopt(new CGUIPSRect3());
        CGRecord r(bad, CGRecord::Mode::Read);
        int32_t kind = 0;  // the class id, which a window reads before making the control
        r.Int32(kind);
        EXPECT_FALSE(read->Serialize(r)) << count;
        EXPECT_EQ(read->GetEntryCount(), 0) << count;
    }
}

// ---------------------------------------------------------------- effect

CRefPtr<CGCmdEffectEvent> CompleteEvent()
{
    auto e = CRefPtr<CGCmdEffectEvent>::Adopt(new CGCmdEffectEvent());
    // A complete command routed to the external handler, which is where the effect control
    // receives it.
    e->m_nCmdID = CGCmdEffectEvent::kCmdComplete;
    e->m_nEventHandler = CGEffectEvent::kToExternalHandler;
    return e;
}

TEST_F(AnimControls, EachCompleteFiresTheCompletionMessagesAndIsMarkedProcessed)
{
    auto control = Add<CGUIEffect3>(u"effect_1");
    control->PeekCompleteMessages()->AddMessage(u"done_1", c_nGUIMsg3_Command, 5, u"fx_done", 0);
    auto fx = CRefPtr<CGEffect>::Adopt(CreateEffect(CGEffect::kKindContainer));
    control->SetEffect(fx.Get());
    // SetEffect registers the control as the effect's external handler, which is how the events
    // sent below reach it.
    ASSERT_EQ(fx->GetExternalHandler(), static_cast<IGEffectExternalHandler*>(control.Get()));
    for (int i = 1; i <= 2; ++i) {
        auto e = CompleteEvent();
        fx->SendEvent(e.Get(), nullptr);
        EXPECT_TRUE(e->IsProcessed());
        // Each Complete fires the whole completion list again, so the count rises with every
        // event.
        EXPECT_EQ(Count(c_nGUIMsg3_Command, u"done_1"), i);
    }
    // Any other command reaches the control untouched.
    auto other = CompleteEvent();
    other->m_nCmdID = CGCmdEffectEvent::kCmdShow;
    // Delivered straight to the control, a show command is neither marked processed nor fires the
    // completion list.
    control->OnEffectEvent(fx.Get(), other.Get());
    EXPECT_FALSE(other->IsProcessed());
    EXPECT_EQ(Count(c_nGUIMsg3_Command, u"done_1"), 2);
}

TEST_F(AnimControls, AnEffectLetGoOrOutlivingItsControlNoLongerCallsBack)
{
    auto fx = CRefPtr<CGEffect>::Adopt(CreateEffect(CGEffect::kKindContainer));
    {
        auto control = CRefPtr<CGUIEffect3>::Adopt(new CGUIEffect3());
        control->SetEffect(fx.Get());
        auto second = CRefPtr<CGEffect>::Adopt(CreateEffect(CGEffect::kKindContainer));
        control->SetEffect(second.Get());
        // Setting a second effect unhooks the first one from the control.
        EXPECT_EQ(fx->GetExternalHandler(), nullptr);
        control->SetEffect(fx.Get());
    }
    // The control is gone; the effect lives on and must not reach it.
    EXPECT_EQ(fx->GetExternalHandler(), nullptr);
    auto e = CompleteEvent();
    fx->SendEvent(e.Get(), nullptr);
    // With no handler, nobody marks the event processed.
    EXPECT_FALSE(e->IsProcessed());
}

TEST_F(AnimControls, TheEffectTakesItsCommandsAndPassesReverseOn)
{
    auto control = Add<CGUIEffect3>(u"effect_1");
    auto fx = CRefPtr<CGEffect>::Adopt(CreateEffect(CGEffect::kKindContainer));
    control->SetEffect(fx.Get());
    EXPECT_TRUE(control->OnSystemMessage(u"effect_1", c_nGUIMsg3_Command, kAnimStop, nullptr, 0));
    EXPECT_TRUE(fx->IsPaused());
    EXPECT_TRUE(control->OnSystemMessage(nullptr, c_nGUIMsg3_Command, kAnimPlay, nullptr, 0));
    EXPECT_FALSE(fx->IsPaused());
    control->OnSystemMessage(nullptr, c_nGUIMsg3_Command, kAnimStop, nullptr, 0);
    // Reset-and-play on a paused effect leaves it running.
    EXPECT_TRUE(control->OnSystemMessage(nullptr, c_nGUIMsg3_Command, kAnimResetAndPlay, nullptr, 0));
    EXPECT_FALSE(fx->IsPaused());
    EXPECT_FALSE(control->OnSystemMessage(u"effect_2", c_nGUIMsg3_Command, kReset, nullptr, 0));
    // Reverse goes to the control base, which does not take it; the animation control does.
    EXPECT_FALSE(control->OnSystemMessage(nullptr, c_nGUIMsg3_Command, kAnimReverse, nullptr, 0));
    auto anim = Add<CGUIAnim3>(u"anim_1");
    EXPECT_TRUE(anim->OnSystemMessage(nullptr, c_nGUIMsg3_Command, kAnimReverse, nullptr, 0));
}

TEST_F(AnimControls, TheEffectRecordRoundTripsWithItsMessagesAndLinksTheReadEffect)
{
    auto source = CRefPtr<CGUIEffect3>::Adopt(new CGUIEffect3());
    source->SetEffect(CRefPtr<CGEffect>::Adopt(CreateEffect(CGEffect::kKindContainer)).Get());
    source->PeekCompleteMessages()->AddMessage(u"done_1", c_nGUIMsg3_Command, 5, u"fx_done", 0);
    auto bare = CRefPtr<CGUIEffect3>::Adopt(new CGUIEffect3());
    for (CGUIEffect3* written : {source.Get(), bare.Get()}) {
        CGMemBuffer buffer;
        ASSERT_TRUE(buffer.Reserve(1024));
        {
            // Both records carry the renderer in their context, so the effect can be written and
            // made again on reading.
            CGRecord w(buffer, CGRecord::Mode::Write, CGRecordContext{m_r, nullptr});
            ASSERT_TRUE(written->Serialize(w));
        }
        buffer.SetReadPos(0);
        auto read = CRefPtr<CGUIEffect3>::Adopt(new CGUIEffect3());
        CGRecord r(buffer, CGRecord::Mode::Read, CGRecordContext{m_r, nullptr});
        int32_t kind = 0;  // the class id, which a window reads before making the control
        r.Int32(kind);
        ASSERT_TRUE(read->Serialize(r));
        // A zero byte count left shows that the reader consumed exactly what the writer produced,
        // both with an effect and without one.
        EXPECT_EQ(r.BytesLeft(), 0);
        const bool withEffect = written == source.Get();
        ASSERT_EQ(read->PeekEffect() != nullptr, withEffect);
        if (withEffect) {
            // The read effect is hooked to the control that read it, not left without a handler.
            EXPECT_EQ(read->PeekEffect()->GetExternalHandler(), static_cast<IGEffectExternalHandler*>(read.Get()));
        }
        // Only the written source had a completion message; the bare control writes and reads an
        // empty list.
        EXPECT_EQ(read->PeekCompleteMessages()->GetCount(), withEffect ? 1 : 0);
    }
}

TEST_F(AnimControls, CopiesShareNothingThatCallsBack)
{
    auto source = Add<CGUIEffect3>(u"effect_1");
    source->SetEffect(CRefPtr<CGEffect>::Adopt(CreateEffect(CGEffect::kKindContainer)).Get());
    source->PeekCompleteMessages()->AddMessage(u"done_1", c_nGUIMsg3_Command, 5, nullptr, 0);
    // CloneControl is expected to return a separate effect with no handler and its own copy of the
    // completion list, so events on the copy cannot call back into either control.
    auto copy = CRefPtr<CGUIControl3>::Adopt(source->CloneControl());
    ASSERT_NE(copy.Get(), nullptr);
    auto* effectCopy = static_cast<CGUIEffect3*>(copy.Get());
    ASSERT_NE(effectCopy->PeekEffect(), nullptr);
    EXPECT_NE(effectCopy->PeekEffect(), source->PeekEffect());
    EXPECT_EQ(effectCopy->PeekEffect()->GetExternalHandler(), nullptr);
    EXPECT_EQ(effectCopy->PeekCompleteMessages()->GetCount(), 1);
    EXPECT_NE(effectCopy->PeekCompleteMessages(), source->PeekCompleteMessages());
}

// ---------------------------------------------------------------- class table

TEST_F(AnimControls, TheClassTableMakesEachControlWithItsTypeCodeAndIdPrefix)
{
    struct Case {
        int32_t clsid;
        int typeCode;
        const char16_t* prefix;
    };
    // Each class id must make a control with its type code and default id prefix. Each must also
    // want TU updates and not UI input.
    for (const Case& c : {Case{GUICLSID_Anim, 0x706, u"anim_"}, Case{GUICLSID_PSRect, 0x708, u"psrect_"},
                          Case{GUICLSID_Effect, 0x71e, u"effect_"}}) {
        auto control = CRefPtr<CGUIControl3>::Adopt(CreateByClassId(c.clsid));
        ASSERT_NE(control.Get(), nullptr) << c.clsid;
        EXPECT_EQ(control->GetClassID(), c.typeCode);
        EXPECT_TRUE(control->GetID().Equals(c.prefix));
        EXPECT_TRUE(control->m_nGUICtrlFlags & kGUICtrl_WantTU);
        EXPECT_FALSE(control->m_nGUICtrlFlags & kGUICtrl_WantUI);
    }
}

} // namespace
