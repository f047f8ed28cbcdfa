// The misclick penalty's effect holder: the effect loaded from the data
// folder, placed and restarted at each penalty, reporting its end to the
// holder when its picture has faded out.

#include <gtest/gtest.h>

#include "core/file.h"
#include "core/log.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_container.h"
#include "effects/effect_event.h"
#include "effects/effect_event_handler.h"
#include "effects/effect_letter.h"
#include "effects/effect_logic_variable.h"
#include "effects/effect_predicate.h"
#include "effects/effect_static.h"
#include "effects/anti_click.h"
#include "platform/text_convert.h"
#include "support/core_records.h"

namespace {

using namespace QX20;

// Makes a node of kind T, names it and adds it under parent. The local reference is dropped on
// return, so the returned pointer stays valid only while the parent holds the node.
template <class T>
T* AntiClickAddNode(CGEffect* parent, const char16_t* id, const char16_t* ns = nullptr)
{
    auto fx = CRefPtr<T>::Adopt(new T);
    fx->SetID(id);
    if (ns)
        fx->SetNamespaceID(ns);
    EXPECT_TRUE(parent->AddChild(fx.Get()));
    return fx.Get();
}

CGEffectEventArray* AntiClickEvents(CGEffect* fx, const char16_t* handler)
{
    // Adopt takes over the reference the handler comes back with. The kSendEvents bit is set so
    // the handler's events are sent, and the caller fills the returned array.
    auto h = CRefPtr<CGEffectEventHandler>::Adopt(fx->GetOrCreateHandler(handler));
    h->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
    return h->GetEvents();
}

// The caller owns the new event. Route kToObject sends the command to the node itself; the
// Complete command below uses kToExternalHandler so that it reaches the holder's OnEffectEvent.
CGCmdEffectEvent* AntiClickCommand(int32_t cmd, int32_t route = CGEffectEvent::kToObject)
{
    auto* e = new CGCmdEffectEvent;
    e->m_nCmdID = cmd;
    e->m_nEventHandler = route;
    return e;
}

class AntiClickTest : public qxtest::FileLayerTest {
protected:
    AntiClickTest() : qxtest::FileLayerTest(true) {}
    void SetUp() override
    {
        qxtest::FileLayerTest::SetUp();
        SetLogFolder(qxplat::Utf8ToUtf16(m_dir.Path()).c_str());
    }
    void TearDown() override
    {
        ShutdownLog();
        qxtest::FileLayerTest::TearDown();
    }

    // The shape of the sample misclick effect: shown by a reset, hidden by a
    // timed rule with a fade, "Complete" when the fade ends.
    void WriteClickEffect(const char16_t* name)
    {
        auto root = CRefPtr<CGEffectContainer>::Adopt(new CGEffectContainer);
        root->SetID(u"root");
        root->SetNamespaceID(u"R");
        root->SetDeathMethod(CGEffectContainer::kDeathByCommand);
        auto* click = AntiClickAddNode<CGEffectContainer>(root.Get(), u"click", u"CLICK");
        click->SetDeathMethod(CGEffectContainer::kDeathByCommand);
        auto* box = AntiClickAddNode<CGEffectContainer>(click, u"c_click");
        box->SetDeathMethod(CGEffectContainer::kDeathByCommand);
        box->SetFlags(CGEffect::kFlagAlphaFadeOut);
        box->m_fFadeOutSpeed = 2.0f;
        AntiClickAddNode<CGStaticEffect>(box, u"pic");
        AntiClickEvents(box, u"OnReset")->Add(AntiClickCommand(CGCmdEffectEvent::kCmdShow));
        AntiClickEvents(box, u"OnVisibleOff")->Add(AntiClickCommand(CGCmdEffectEvent::kCmdComplete, CGEffectEvent::kToExternalHandler));
        // The timed variable starts true and is set false after a delay whose minimum and maximum
        // are both 0.8, so its change comes at one fixed time after each start.
        auto* settle = new CGTimeredEffectLogicVariable;
        settle->SetName(u"settle");
        settle->SetInitValue(true);
        settle->SetDelay(0.8f, 0.8f);
        settle->SetValue(false, nullptr, nullptr);
        box->GetVariables().Add(settle);
        auto* rule = new CGEffectLogicPredicate;
        auto* when = new CGSimpleEffectLetter;
        when->SetName(u"settle");
        rule->AddCondition(when);
        rule->AddEvent(AntiClickCommand(CGCmdEffectEvent::kCmdHide));
        box->GetPredicates().Add(rule);
        // Builds the dotted full IDs, such as R.CLICK.c_click, that the tests look the box up by.
        // The tree is then written to the data file and cleared.
        root->UpdateFullID();
        CGFile f;
        ASSERT_TRUE(f.Create(name));
        ASSERT_TRUE(WriteRecord(*root, f));
        root->Clear();
    }
};

TEST_F(AntiClickTest, EachStartPlacesThePictureAndTheFadeEndsIt)
{
    CAntiClickeffect holder;
    EXPECT_FALSE(holder.Load(nullptr)) << "no effect file";
    holder.Start(10.0f, 20.0f);
    EXPECT_TRUE(holder.m_blEnded) << "without an effect a start ends at once";
    WriteClickEffect(u"click_penalty.gef");
    ASSERT_TRUE(holder.Load(nullptr));
    // Loading makes the holder the effect's external handler, which is how the Complete event sent
    // on OnVisibleOff reaches it.
    EXPECT_EQ(holder.PeekEffect()->GetExternalHandler(), &holder);
    auto pic = CRefPtr<CGEffect>::Adopt(holder.PeekEffect()->FindByID(u"R.CLICK.c_click"));
    ASSERT_NE(pic.Get(), nullptr);
    EXPECT_FALSE(pic->IsVisible());

    // Two starts in a row show that a restart moves the same box to the new point and shows it
    // again.
    for (int start = 1; start <= 2; ++start) {
        holder.Start(100.0f * static_cast<float>(start), 200.0f);
        EXPECT_EQ(pic->m_vPos, (CGVector3{100.0f * static_cast<float>(start), 200.0f, 0.0f}));
        EXPECT_TRUE(pic->IsVisible());
        EXPECT_FALSE(holder.m_blEnded);
        // Timing: 60 updates of 0.02 make 1.2 seconds, before the hide and its fade have run out;
        // 30 more, 1.8 seconds in all, pass that point.
        for (int i = 0; i < 60; ++i)
            holder.Update(0.02f);
        EXPECT_FALSE(holder.m_blEnded) << "still fading";
        for (int i = 0; i < 30; ++i)
            holder.Update(0.02f);
        EXPECT_TRUE(holder.m_blEnded);
        EXPECT_FALSE(pic->IsVisible());
    }
    holder.Clear();
    EXPECT_EQ(holder.PeekEffect(), nullptr);
}

TEST_F(AntiClickTest, OnlyTheCompletionEventEndsThePenalty)
{
    WriteClickEffect(u"click_penalty.gef");
    CAntiClickeffect holder;
    ASSERT_TRUE(holder.Load(nullptr));
    holder.Start(0.0f, 0.0f);
    auto other = CRefPtr<CGCmdEffectEvent>::Adopt(AntiClickCommand(CGCmdEffectEvent::kCmdHide));
    // A Hide command handed to the holder is left unprocessed and does not end the penalty; only
    // Complete is marked processed and sets m_blEnded.
    holder.OnEffectEvent(holder.PeekEffect(), other.Get());
    EXPECT_FALSE(other->IsProcessed());
    EXPECT_FALSE(holder.m_blEnded);
    auto done = CRefPtr<CGCmdEffectEvent>::Adopt(AntiClickCommand(CGCmdEffectEvent::kCmdComplete));
    holder.OnEffectEvent(holder.PeekEffect(), done.Get());
    EXPECT_TRUE(done->IsProcessed());
    EXPECT_TRUE(holder.m_blEnded);
}

} // namespace
