// The entry's effects: the misclick effect loaded from the data folder,
// placed and restarted at each misclick, reporting "Complete" to its host
// when its picture has faded out; the demo tree beside it.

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
#include "game/effect_showcase.h"
#include "platform/text_convert.h"
#include "support/core_records.h"

namespace {

using namespace QX20;

// Creates a node of type T, sets its id and, if given, its namespace, and adds it under parent;
// the test fails if AddChild refuses it.
template <class T>
T* AddNode(CGEffect* parent, const char16_t* id, const char16_t* ns = nullptr)
{
    auto fx = CRefPtr<T>::Adopt(new T);
    fx->SetID(id);
    if (ns)
        fx->SetNamespaceID(ns);
    EXPECT_TRUE(parent->AddChild(fx.Get()));
    return fx.Get();
}

// Gets or creates the named handler and sets the kSendEvents bit in its field mask before
// returning the handler's event list, to which the callers add commands.
CGEffectEventArray* Events(CGEffect* fx, const char16_t* handler)
{
    auto h = CRefPtr<CGEffectEventHandler>::Adopt(fx->GetOrCreateHandler(handler));
    h->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
    return h->GetEvents();
}

// Builds a command event. By default it is routed to the object; kToExternalHandler routes it to
// the effect's host instead.
CGCmdEffectEvent* Command(int32_t cmd, int32_t route = CGEffectEvent::kToObject)
{
    auto* e = new CGCmdEffectEvent;
    e->m_nCmdID = cmd;
    e->m_nEventHandler = route;
    return e;
}

class EffectShowcaseTest : public qxtest::FileLayerTest {
protected:
    EffectShowcaseTest() : qxtest::FileLayerTest(true) {}
    // The log is written into the test's own folder and shut down before the base fixture's
    // TearDown.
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
        // The ids R, CLICK and c_click give the full id "R.CLICK.c_click" that the first test
        // looks up. The box fades out at speed 2.0. OnReset shows it, and OnVisibleOff sends
        // Complete to the host. The timed variable "settle" starts true and turns false after 0.8
        // s; the predicate on "settle" then sends Hide. The tree is written to the named file and
        // cleared.
        auto root = CRefPtr<CGEffectContainer>::Adopt(new CGEffectContainer);
        root->SetID(u"root");
        root->SetNamespaceID(u"R");
        root->SetDeathMethod(CGEffectContainer::kDeathByCommand);
        auto* click = AddNode<CGEffectContainer>(root.Get(), u"click", u"CLICK");
        click->SetDeathMethod(CGEffectContainer::kDeathByCommand);
        auto* box = AddNode<CGEffectContainer>(click, u"c_click");
        box->SetDeathMethod(CGEffectContainer::kDeathByCommand);
        box->SetFlags(CGEffect::kFlagAlphaFadeOut);
        box->m_fFadeOutSpeed = 2.0f;
        AddNode<CGStaticEffect>(box, u"pic");
        Events(box, u"OnReset")->Add(Command(CGCmdEffectEvent::kCmdShow));
        Events(box, u"OnVisibleOff")->Add(Command(CGCmdEffectEvent::kCmdComplete, CGEffectEvent::kToExternalHandler));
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
        rule->AddEvent(Command(CGCmdEffectEvent::kCmdHide));
        box->GetPredicates().Add(rule);
        root->UpdateFullID();
        CGFile f;
        ASSERT_TRUE(f.Create(name));
        ASSERT_TRUE(WriteRecord(*root, f));
        root->Clear();
    }
};

TEST_F(EffectShowcaseTest, EachMisclickPlacesThePictureAndEndsInOneComplete)
{
    CEffectShowcase show;
    EXPECT_FALSE(show.Load(nullptr)) << "no effect file";
    WriteClickEffect(u"click_penalty.gef");
    ASSERT_TRUE(show.Load(nullptr));
    EXPECT_EQ(show.GetDemoEffect(), nullptr) << "the demo is optional";
    auto pic = CRefPtr<CGEffect>::Adopt(show.GetClickEffect()->FindByID(u"R.CLICK.c_click"));
    ASSERT_NE(pic.Get(), nullptr);
    EXPECT_FALSE(pic->IsVisible());

    // Sixty updates of 0.02 s make 1.2 s: past the 0.8 s delay, but Complete has not arrived yet.
    // Thirty more bring the total to 1.8 s, by which the picture is hidden and one more Complete
    // is counted. The second click checks that the effect restarts at a new place.
    for (int click = 1; click <= 2; ++click) {
        show.OnMisclick(100.0f * static_cast<float>(click), 200.0f);
        EXPECT_EQ(pic->m_vPos, (CGVector3{100.0f * static_cast<float>(click), 200.0f, 0.0f}));
        EXPECT_TRUE(pic->IsVisible());
        for (int i = 0; i < 60; ++i)
            show.Update(0.02f);
        EXPECT_EQ(show.GetCompletedCount(), click - 1) << "still fading";
        for (int i = 0; i < 30; ++i)
            show.Update(0.02f);
        EXPECT_EQ(show.GetCompletedCount(), click);
        EXPECT_FALSE(pic->IsVisible());
    }
    show.Release();
    EXPECT_EQ(show.GetClickEffect(), nullptr);
}

// The demo tree is read from demo.gef, which holds the same shape. A Hide event handed to the
// showcase is left unprocessed; only Complete is processed and counted.
TEST_F(EffectShowcaseTest, TheDemoTreeComesFromItsOwnFileAndOnlyCompleteCounts)
{
    WriteClickEffect(u"click_penalty.gef");
    WriteClickEffect(u"demo.gef");
    CEffectShowcase show;
    ASSERT_TRUE(show.Load(nullptr));
    ASSERT_NE(show.GetDemoEffect(), nullptr);
    EXPECT_EQ(show.GetDemoEffect()->GetExternalHandler(), nullptr) << "the demo reports to nobody";
    auto other = CRefPtr<CGCmdEffectEvent>::Adopt(Command(CGCmdEffectEvent::kCmdHide));
    show.OnEffectEvent(show.GetClickEffect(), other.Get());
    EXPECT_FALSE(other->IsProcessed());
    auto done = CRefPtr<CGCmdEffectEvent>::Adopt(Command(CGCmdEffectEvent::kCmdComplete));
    show.OnEffectEvent(show.GetClickEffect(), done.Get());
    EXPECT_TRUE(done->IsProcessed());
    EXPECT_EQ(show.GetCompletedCount(), 1);
}

} // namespace
