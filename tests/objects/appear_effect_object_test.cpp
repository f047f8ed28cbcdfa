// The appear-effect template and the appear event's receiver: the flag change
// first, then the template's events, retargeted at the object through
// "var_appear_obj"; the template's record and clone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/appear_event.h"
#include "level/cmd_listener.h"
#include "level/event_bytes.h"
#include "level/level_frame.h"
#include "level/logic_vm.h"
#include "motion_support.h"
#include "objects/appear_effect_object.h"

using namespace QX20;
using namespace motiontest;
using namespace leveltest;

namespace {

class AppearEffect : public MotionLevel {
protected:
    // A template in the templates frame with one event in each list.
    CRefPtr<CGAppearEffectLevelObject> AddTemplate(const char16_t* name)
    {
        // One traced event on each list, "shown" on appear and "gone" on disappear, so a test can
        // tell which list ran.
        auto effect = CRefPtr<CGAppearEffectLevelObject>::Adopt(new CGAppearEffectLevelObject());
        effect->SetName(name);
        effect->m_arrOnAppearEvents.Add(TracedEvent(u"shown").Get());
        effect->m_arrOnDisappearEvents.Add(TracedEvent(u"gone").Get());
        m_templates->AddChild(effect.Get());
        return effect;
    }
    // An appear event that sets or clears Visible.
    static CRefPtr<CGAppearLOEvent> Appear(bool appear)
    {
        auto e = CRefPtr<CGAppearLOEvent>::Adopt(new CGAppearLOEvent());
        // The flag to set or clear goes into m_nOn when appearing and into m_nOff when
        // disappearing.
        e->m_blAppear = appear;
        (appear ? e->m_nOn : e->m_nOff) = static_cast<int32_t>(kFlagVisible);
        return e;
    }
};

class RecordingListener : public IGCmdListener {
public:
    // Records each code in arrival order, ignoring the object and the data.
    void OnLevelCmd(int32_t code, CGLevelObject*, void*) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

} // namespace

TEST_F(AppearEffect, DisappearingHidesTheObjectBeforeTheTemplateSendsItsEvents)
{
    AddTemplate(u"appear_default");
    auto box = ruletest::AddObject(m_scene.Get(), u"box", kFlagVisible | kFlagEnable);
    // The note is taken as each traced event goes out, recording whether the box was visible at
    // that moment.
    m_trace.note = [&] { return (box->m_nFlags & kFlagVisible) ? std::string("visible") : std::string("hidden"); };

    auto hide = Appear(false);
    box->OnEvent(hide.Get());
    EXPECT_TRUE(hide->IsProcessed());
    EXPECT_EQ(box->m_nFlags & kFlagVisible, 0u);
    ASSERT_EQ(m_trace.m_Events, (std::vector<std::u16string>{u"gone"}));
    // The single note "hidden" shows the flag was cleared before "gone" went out.
    EXPECT_EQ(m_trace.m_Notes, (std::vector<std::string>{"hidden"}));

    auto show = Appear(true);
    box->OnEvent(show.Get());
    EXPECT_NE(box->m_nFlags & kFlagVisible, 0u);
    // Showing again sets the flag and runs the appear list.
    EXPECT_EQ(m_trace.m_Events, (std::vector<std::u16string>{u"gone", u"shown"}));
}

TEST_F(AppearEffect, OnlyVariableEventsNamingTheAppearObjectAreRetargetedThroughAClone)
{
    auto effect = AddTemplate(u"appear_default");
    // Removes "shown" so the trace holds only the five case events.
    effect->m_arrOnAppearEvents.Clear();
    const struct {
        const char16_t* loid;
        bool variable;
        const char16_t* arrives;
    } cases[] = {
        {u"var_appear_obj", true, u"lamp"},             // aimed at the appearing object
        {u"var_appear_obj", false, u"var_appear_obj"},  // a literal name stays
        {u"other", true, u"other"},                     // another variable name stays
        {u"", true, u"lamp"},                           // an empty name matches every name
        {u"VAR_APPEAR_OBJ", true, u"VAR_APPEAR_OBJ"},   // the match is case-sensitive
    };
    // TracedEvent takes the event name, the LOID and whether that LOID is a variable.
    for (const auto& c : cases)
        effect->m_arrOnAppearEvents.Add(TracedEvent(u"e", c.loid, c.variable).Get());
    auto lamp = ruletest::AddObject(m_scene.Get(), u"lamp", 0);

    // The lamp is the appearing object the default template's appear list is aimed at.
    lamp->OnEvent(Appear(true).Get());
    // One traced LOID per event, in the order they were added.
    ASSERT_EQ(m_trace.m_LOIDs.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_trace.m_LOIDs[i], cases[i].arrives);
        // The template's own event is never changed.
        EXPECT_EQ(std::u16string(effect->m_arrOnAppearEvents.GetAt(static_cast<int>(i))->m_strLOID.c_str()),
                  cases[i].loid);
    }
}

TEST_F(AppearEffect, OnlyTheDefaultTemplateIsUsedWhateverTheEventNames)
{
    AddTemplate(u"other");
    auto box = ruletest::AddObject(m_scene.Get(), u"box", kFlagVisible);
    RecordingListener listener;
    m_root->AddCmdListener(&listener);
    auto inRoot = ruletest::AddObject(m_root.Get(), u"key", 0);
    listener.codes.clear();  // the insertion's own notice

    // Without "appear_default" the flags change and nothing else happens.
    auto hide = Appear(false);
    // Naming another template by object ID does not make that template run.
    hide->m_nSysAppearEffectLOAddr = SOAT_ByObjectID;
    hide->m_strAppearEffectLOID.Assign(u"other");
    box->OnEvent(hide.Get());
    inRoot->OnEvent(Appear(true).Get());
    EXPECT_EQ(box->m_nFlags & kFlagVisible, 0u);
    EXPECT_NE(inRoot->m_nFlags & kFlagVisible, 0u);
    EXPECT_TRUE(hide->IsProcessed());
    EXPECT_TRUE(m_trace.m_Events.empty());
    EXPECT_TRUE(listener.codes.empty());  // not even for the inventory object

    // With it, the event's own choice of template is ignored.
    AddTemplate(u"appear_default")->m_arrOnAppearEvents.GetAt(0)->m_strEventName.Assign(u"default shown");
    // The default template's appear event was renamed, so "default shown" in the trace shows it
    // ran and not the "shown" of "other".
    auto show = Appear(true);
    show->m_nSysAppearEffectLOAddr = SOAT_ByObjectID;
    show->m_strAppearEffectLOID.Assign(u"other");
    box->OnEvent(show.Get());
    EXPECT_EQ(m_trace.m_Events, (std::vector<std::u16string>{u"default shown"}));
    EXPECT_TRUE(listener.codes.empty());  // the scene is not the inventory
}

TEST_F(AppearEffect, AnInventoryObjectTellsTheListenersBeforeTheEventsGoOut)
{
    AddTemplate(u"appear_default");
    RecordingListener listener;
    m_root->AddCmdListener(&listener);
    auto key = ruletest::AddObject(m_root.Get(), u"key", 0);
    listener.codes.clear();  // the insertion's own notice
    // The note records how many listener codes had arrived when each event went out.
    m_trace.note = [&] { return std::to_string(listener.codes.size()); };

    key->OnEvent(Appear(true).Get());
    EXPECT_EQ(listener.codes, (std::vector<int32_t>{EGLC_InventoryChanged}));
    // "1" means the inventory notice came before the appear event.
    EXPECT_EQ(m_trace.m_Notes, (std::vector<std::string>{"1"}));
}

TEST_F(AppearEffect, RunNeedsTheTemplatesEngineAndSendsWithoutAnObject)
{
    auto loose = CRefPtr<CGAppearEffectLevelObject>::Adopt(new CGAppearEffectLevelObject());
    loose->m_arrOnAppearEvents.Add(TracedEvent(u"shown").Get());
    // A template outside the templates frame, or no template at all, cannot run.
    EXPECT_FALSE(CGAppearEffectLevelObject::Run(loose.Get(), nullptr, true));
    EXPECT_FALSE(CGAppearEffectLevelObject::Run(nullptr, nullptr, true));

    auto effect = AddTemplate(u"appear_default");
    effect->m_arrOnAppearEvents.GetAt(0)->m_blLOIDVariable = true;
    effect->m_arrOnAppearEvents.GetAt(0)->m_strLOID.Assign(u"var_appear_obj");
    // A template in the frame runs even with no object to retarget at.
    EXPECT_TRUE(CGAppearEffectLevelObject::Run(effect.Get(), nullptr, true));
    // Without an object nothing is retargeted.
    EXPECT_EQ(m_trace.m_LOIDs, (std::vector<std::u16string>{u"var_appear_obj"}));
    // The loose template keeps its single event.
    EXPECT_TRUE(loose->m_arrOnAppearEvents.GetCount() == 1);
}

TEST_F(AppearEffect, RecordIsWrittenAsTheTableShowsAndReadBack)
{
    auto effect = CRefPtr<CGAppearEffectLevelObject>::Adopt(new CGAppearEffectLevelObject());
    effect->SetName(u"ap");
    auto shown = TracedEvent(u"shown");
    effect->m_arrOnAppearEvents.Add(shown.Get());
    const std::string eventRecord = leveltest::EventBytes(m_dir, *shown);

    // After the base part: version 1, the name, the appear count, a marker of 1 before the event,
    // the event's own record, then the disappear count 0.
    const std::string own = I32(1) + Str(u"ap") + I32(1) + I32(1) + eventRecord + I32(0);
    const std::string bytes = ObjectBytes(m_dir, *effect);
    EXPECT_EQ(bytes, WrittenBase(m_dir, *effect) + own);

    // -1 until LoadObject reports the unread bytes; 0 means the record was used up exactly.
    int64_t left = -1;
    auto back = LoadObject(m_dir, bytes, nullptr, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    auto* read = dynamic_cast<CGAppearEffectLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read->GetName()), u"ap");
    ASSERT_EQ(read->m_arrOnAppearEvents.GetCount(), 1);
    EXPECT_EQ(std::u16string(read->m_arrOnAppearEvents.GetAt(0)->m_strEventName.c_str()), u"shown");
    EXPECT_EQ(read->m_arrOnDisappearEvents.GetCount(), 0);

    // A zero marker is an empty entry; any other marker is a present one.
    const std::string base = WrittenBase(m_dir, *effect);
    // Version 7 with a count of 2: the 0 marker gives an empty entry and -3 a present one, so one
    // event is read.
    auto sparse = LoadObject(m_dir, base + I32(7) + Str(u"ap") + I32(2) + I32(0) + I32(-3) + eventRecord + I32(0));
    ASSERT_TRUE(sparse);
    EXPECT_EQ(dynamic_cast<CGAppearEffectLevelObject*>(sparse.Get())->m_arrOnAppearEvents.GetCount(), 1);

    // Cut anywhere, or with a count larger than the bytes, there is no object.
    for (size_t cut : {base.size() + 2, base.size() + 6, bytes.size() - 1})
        EXPECT_FALSE(LoadObject(m_dir, bytes.substr(0, cut))) << cut;
    // A count of 0x10000000 events with no event bytes behind it gives no object.
    EXPECT_FALSE(LoadObject(m_dir, base + I32(1) + Str(u"ap") + I32(0x10000000) + I32(0)));
}

TEST_F(AppearEffect, CloneHasItsOwnEventsAndTheCloneName)
{
    auto effect = AddTemplate(u"appear_default");
    // The clone's name gets "_clone", its type stays the appear effect, and its events are
    // separate objects carrying the same names.
    auto clone = CRefPtr<CGLevelObject>::Adopt(effect->Clone());
    auto* copy = dynamic_cast<CGAppearEffectLevelObject*>(clone.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy->GetName()), u"appear_default_clone");
    EXPECT_EQ(copy->GetTypeID(), LOTID_AppearEffect);
    ASSERT_EQ(copy->m_arrOnAppearEvents.GetCount(), 1);
    ASSERT_EQ(copy->m_arrOnDisappearEvents.GetCount(), 1);
    EXPECT_NE(copy->m_arrOnAppearEvents.GetAt(0), effect->m_arrOnAppearEvents.GetAt(0));
    EXPECT_EQ(std::u16string(copy->m_arrOnDisappearEvents.GetAt(0)->m_strEventName.c_str()), u"gone");
}
