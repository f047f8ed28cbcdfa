// The level-object base: defaults, the flag protocol, fades and pulses over
// fixed-step timelines, the events every object understands, the property
// writes, copying and clearing, the scene-tree answers and the transforms.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "core/ref_counter.h"
#include "level/appear_event.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level_object_support.h"

using namespace QX20;
using namespace leveltest;

namespace {

// Adopt takes the reference new starts with, so the object dies when the last CRefPtr lets go of
// it.
template <class T>
CRefPtr<T> Make(auto&&... args)
{
    return CRefPtr<T>::Adopt(new T(args...));
}

template <class T>
CRefPtr<T> NewEvent(int kind)
{
    // The cast relies on the kind matching T, which the callers pair by hand.
    return CRefPtr<T>::Adopt(static_cast<T*>(NewLevelEvent(kind)));
}

// Runs fixed 10 ms ticks until done answers true or the limit passes; answers
// the number of ticks run.
template <class Done>
int Tick(CGLevelObject& o, int32_t& stamp, int limit, Done&& done)
{
    int n = 0;
    // Done is tested before each tick, so a condition already true runs no tick and answers 0.
    while (n < limit && !done()) {
        // Stamps keep rising because a repeated stamp makes Update change nothing, as the
        // repeated-stamp test shows.
        o.Update(++stamp, 0.01f);
        ++n;
    }
    return n;
}

} // namespace

TEST(LevelObject, FreshObjectHasTheBaseDefaults)
{
    auto o = Make<CGLevelObject>();
    EXPECT_EQ(o->m_nCLSID, 0);
    EXPECT_EQ(o->GetTypeID(), 0);
    // The class id is a separate number from the type id of 0.
    EXPECT_EQ(o->GetClassID(), 1078);
    EXPECT_EQ(o->m_nFlags, 0u);
    EXPECT_EQ(o->m_nAvailableFlags, 0x18000006u);
    EXPECT_EQ(o->m_fCurAlpha, 1.0f);
    EXPECT_EQ(o->m_fCurScale, 1.0f);
    EXPECT_EQ(o->m_fFadeAlphaSpeedIn, 1.7f);
    EXPECT_EQ(o->m_fFadeScaleSpeedOut, 1.025f);
    // Clear resets the initial position to this same value.
    EXPECT_EQ(o->m_vInitialPos, (CGVector3{-10000.0f, -10000.0f, 0.0f}));
    EXPECT_EQ(o->m_nOrder, -1);
    EXPECT_EQ(o->m_nGlintRound, -1);
    EXPECT_EQ(o->m_nLastUpdateStamp, -1);
    EXPECT_EQ(o->m_pArrOnClickEvents, nullptr);
    EXPECT_EQ(o->m_pArrOnSetToCursorEvents, nullptr);
    EXPECT_EQ(o->m_pArrOnDropFromCursorEvents, nullptr);
    // 1e38 is also RecordingObject's default depth. The depth order treats it as the farthest.
    EXPECT_EQ(o->GetRealZ(), 1e38f);
    EXPECT_EQ(o->GetSortZ(), 1e38f);
    float z = 5.0f;
    EXPECT_FALSE(o->HitTest(0.0f, 0.0f, &z));
    EXPECT_FALSE(o->Draw(nullptr));
    EXPECT_TRUE(o->IsAlive());
    EXPECT_FALSE(o->IsUIActive());
    EXPECT_EQ(o->GetName(), nullptr);
    EXPECT_EQ(o->GetControlName(), nullptr);
    EXPECT_EQ(o->GetScale(), (CGVector3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(o->Clone(), nullptr);
    EXPECT_EQ(o->GetLogicVM(), nullptr);
    EXPECT_FALSE(o->FireEvents(nullptr));
    EXPECT_FALSE(o->IsControllableParam(u"m_fVibroTime"));
}

// ---------------------------------------------------------------- flags

TEST(LevelObjectFlags, SetLogicFlagsChangesOnlyAvailableBitsAndReportsRealChanges)
{
    const uint32_t V = kFlagVisible, E = kFlagEnable;
    // Result is both the answer and the new m_nFlags. The reported pair is what OnFlagsChanged
    // receives.
    struct Row {
        uint32_t flags, available, set, clear;
        uint32_t result, reportedSet, reportedCleared;
    } rows[] = {
        // A bit in both masks ends cleared and is reported as newly set.
        {0, V, V, V, 0, V, 0},
        {V, V, V, V, 0, 0, V},
        {V, V, 0, V, 0, 0, V},
        // Unavailable bits never change, in either direction.
        {0, E, V | E, 0, E, E, 0},
        {V | E, E, 0, V | E, V, 0, E},
        // Bits already in place are not reported.
        {E, V | E, E, 0, E, 0, 0},
        {0x80, 0xC1, kSolvedStateBits, 0, 0xC1, 0x41, 0},
        {0xC1, 0xC1, 0, kSolvedStateBits, 0, 0, 0xC1},
    };
    for (const Row& row : rows) {
        // With forwarding off, no fade or pulse follows the report and alters the flags checked
        // below.
        auto o = Make<RecordingObject>(false);
        o->m_nFlags = row.flags;
        o->m_nAvailableFlags = row.available;
        EXPECT_EQ(SetLogicFlags(o.Get(), row.set, row.clear), row.result) << row.flags << " " << row.set;
        EXPECT_EQ(o->m_nFlags, row.result);
        // OnFlagsChanged is called once per call even when nothing changed, as in the rows
        // expecting 0 and 0.
        ASSERT_EQ(o->m_FlagCalls.size(), 1u);
        EXPECT_EQ(o->m_FlagCalls[0].first, row.reportedSet) << row.flags << " " << row.set;
        EXPECT_EQ(o->m_FlagCalls[0].second, row.reportedCleared) << row.flags << " " << row.clear;
    }
    // A null object answers 0 and nothing is called.
    EXPECT_EQ(SetLogicFlags(nullptr, V, 0), 0u);
}

TEST(LevelObjectFlags, ShowingFadesTheAlphaInOverAboutSixtyHundredths)
{
    auto o = Make<RecordingObject>();
    int32_t stamp = 0;
    // The default available mask lets Visible in, so showing starts a fade from alpha 0 instead of
    // jumping.
    SetLogicFlags(o.Get(), kFlagVisible, 0);
    EXPECT_EQ(o->m_fCurAlpha, 0.0f);
    EXPECT_TRUE(o->m_nFlags & kFlagAlphaFadeIn);
    // The reaction ran an update at once under a stamp of its own.
    EXPECT_EQ(o->m_nUpdateCalls, 1);

    // The alpha gains 0.017 a tick from 0: 58 ticks reach 0.986 and the 59th passes 1.0, which is
    // held at 1.0.
    const int ticks = Tick(*o, stamp, 200, [&] { return !(o->m_nFlags & kFlagAlphaFadeIn); });
    EXPECT_EQ(ticks, 59);  // 1.7 per second: 0.59 s
    EXPECT_EQ(o->m_fCurAlpha, 1.0f);
    // The fade bit clears itself at the end, leaving only Visible.
    EXPECT_EQ(o->m_nFlags, kFlagVisible);
    EXPECT_EQ(o->m_fCurScale, 1.0f);
}

TEST(LevelObjectFlags, ShowingWithoutAFadeSetsTheMaximumAtOnce)
{
    auto o = Make<RecordingObject>();
    // Only Visible is available, so no fade bit can be set and the alpha jumps straight to the
    // maximum of 0.8, not 1.0.
    o->m_nAvailableFlags = kFlagVisible;
    o->m_fCurAlpha = 0.2f;
    o->m_fMaxAlphaValue = 0.8f;
    SetLogicFlags(o.Get(), kFlagVisible, 0);
    EXPECT_EQ(o->m_fCurAlpha, 0.8f);
    EXPECT_EQ(o->m_nFlags, kFlagVisible);
}

TEST(LevelObjectFlags, HidingWithAScalePulseSwellsThreeTimesThenFadesOut)
{
    auto o = Make<RecordingObject>();
    // Making the scale fade-out available is what turns hiding into a pulse before the alpha fade.
    o->m_nAvailableFlags = kDefaultAvailableFlags | kFlagScaleFadeOut;
    o->m_nFlags = kFlagVisible;
    o->m_fCurAlpha = 1.0f;
    int32_t stamp = 0;
    SetLogicFlags(o.Get(), 0, kFlagVisible);
    EXPECT_TRUE(o->m_nFlags & kFlagScaleFadeOut);
    EXPECT_TRUE(o->m_nFlags & kFlagAlphaFadeOut);
    // Six is three swells, each counted up and down, which gives the three peaks counted below.
    EXPECT_EQ(o->m_nScalePulseCount, 6);

    int peaks = 0;
    bool wasAtPeak = false;
    float lowestAlphaDuringPulse = 1.0f;
    const int pulseTicks = Tick(*o, stamp, 1000, [&] {
        // An exact compare works only because the scale is held at its peak of 1.2 while it is
        // there.
        const bool atPeak = o->m_fCurScale == 1.2f;
        // Only the rising edge is counted, so a peak held over several ticks counts once.
        peaks += atPeak && !wasAtPeak;
        wasAtPeak = atPeak;
        if (o->m_nFlags & kFlagScaleFadeOut)
            lowestAlphaDuringPulse = std::min(lowestAlphaDuringPulse, o->m_fCurAlpha);
        return !(o->m_nFlags & kFlagScaleFadeOut);
    });
    EXPECT_EQ(peaks, 3);
    EXPECT_NEAR(pulseTicks * 0.01f, 1.17f, 0.06f);
    EXPECT_EQ(lowestAlphaDuringPulse, 1.0f);  // held at the maximum meanwhile
    EXPECT_EQ(o->m_fCurScale, 1.0f);
    EXPECT_TRUE(o->m_nFlags & kFlagAlphaFadeOut);

    const int fadeTicks = Tick(*o, stamp, 1000, [&] { return !(o->m_nFlags & kFlagAlphaFadeOut); });
    // The same 1.7 per second as fading in gives about 0.59 s.
    EXPECT_NEAR(fadeTicks * 0.01f, 0.59f, 0.015f);
    EXPECT_EQ(o->m_fCurAlpha, 0.0f);
    EXPECT_EQ(o->m_nFlags, 0u);
}

TEST(LevelObjectFlags, AnAppearancePulseWaitsForTheAlphaAndARuleSetPulseWithoutCountEndsAtOnce)
{
    auto o = Make<RecordingObject>();
    o->m_nAvailableFlags = kDefaultAvailableFlags | kFlagScaleFadeIn;
    int32_t stamp = 0;
    SetLogicFlags(o.Get(), kFlagVisible, 0);
    EXPECT_TRUE(o->m_nFlags & kFlagScaleFadeIn);
    // After 30 ticks the alpha is about 0.51, so the pulse has not started and its count is still
    // 6.
    Tick(*o, stamp, 30, [] { return false; });
    EXPECT_EQ(o->m_fCurScale, 1.0f);  // alpha still rising
    EXPECT_EQ(o->m_nScalePulseCount, 6);
    // The pulse starts only once the alpha has finished, and it ends with the count at 0.
    Tick(*o, stamp, 300, [&] { return !(o->m_nFlags & kFlagScaleFadeIn); });
    EXPECT_EQ(o->m_nScalePulseCount, 0);

    auto r = Make<RecordingObject>();
    r->m_nAvailableFlags = kFlagScaleFadeIn;
    // This pulse is set directly, without showing, so no count was set for it.
    SetLogicFlags(r.Get(), kFlagScaleFadeIn, 0);
    // With no count, one update ends the pulse, the scale is back at 1.0 and the bit is gone.
    r->Update(1, 0.05f);
    EXPECT_EQ(r->m_fCurScale, 1.0f);
    EXPECT_EQ(r->m_nFlags, 0u);
}

TEST(LevelObjectFlags, ARepeatedStampChangesNothingNotEvenTheAttachedObject)
{
    auto o = Make<RecordingObject>();
    auto attached = Make<RecordingObject>();
    o->AttachObject(attached.Get());
    o->m_fVibroTime = 1.0f;
    o->m_nFlags = kFlagAlphaFadeOut;
    // A new stamp answers 0 and advances everything: vibration time drops by dt, 1.0 to 0.75.
    EXPECT_EQ(o->Update(7, 0.25f), 0);
    EXPECT_EQ(o->m_fVibroTime, 0.75f);
    const float alpha = o->m_fCurAlpha;
    EXPECT_EQ(attached->m_nUpdateCalls, 1);

    // The same stamp again answers 1 and leaves the vibration, the alpha and the attached object
    // untouched.
    EXPECT_EQ(o->Update(7, 0.25f), 1);
    EXPECT_EQ(o->m_fVibroTime, 0.75f);
    EXPECT_EQ(o->m_fCurAlpha, alpha);
    EXPECT_EQ(attached->m_nUpdateCalls, 1);

    // Vibration runs out below zero; a dead attached object is let go.
    attached->m_blAlive = false;
    // 0.75 minus 1.0 gives -0.25. The time is not clamped at zero.
    o->Update(8, 1.0f);
    EXPECT_EQ(o->m_fVibroTime, -0.25f);
    EXPECT_EQ(o->GetAttachedObject(), nullptr);
    // Letting go of the dead object returns its count to the test's single reference.
    EXPECT_EQ(attached->GetRefCount(), 1);
}

// ---------------------------------------------------------------- events

TEST(LevelObjectEvents, LogicEventsChangeAvailableFlagsSilentlyAndFlagsThroughTheProtocol)
{
    auto o = Make<RecordingObject>();
    o->m_nFlags = kFlagVisible | kFlagEnable;
    auto off = NewEvent<CGLogicEvent>(EGLEID_LogicEvent);
    // Removing Visible from the available mask also clears it from the flags, without a report and
    // so without a fade.
    off->m_nAvailableOff = static_cast<int32_t>(kFlagVisible);
    o->OnEvent(off.Get());
    EXPECT_TRUE(off->IsProcessed());
    EXPECT_EQ(o->m_nFlags, kFlagEnable);
    EXPECT_EQ(o->m_nAvailableFlags, kDefaultAvailableFlags & ~kFlagVisible);
    EXPECT_FALSE(o->Reported(kFlagVisible));
    EXPECT_EQ(o->m_fCurAlpha, 1.0f);  // no fade started

    auto on = NewEvent<CGLogicEvent>(EGLEID_LogicEvent);
    on->m_nAvailableOn = static_cast<int32_t>(kSolvedStateBits);
    on->m_nOn = static_cast<int32_t>(kSolvedStateBits | kFlagWantUI);  // WantUI is not available
    on->m_nOff = static_cast<int32_t>(kFlagEnable);
    // Before this event the flags held only Enable. The solved bits are therefore all new, Enable
    // is cleared and WantUI is dropped for not being available.
    o->OnEvent(on.Get());
    EXPECT_EQ(o->m_nFlags, kSolvedStateBits);
    EXPECT_EQ(o->m_FlagCalls.back(), std::make_pair(kSolvedStateBits, static_cast<uint32_t>(kFlagEnable)));
}

TEST(LevelObjectEvents, MoveEventsSetOrAddEachFieldAndMayResortTheParent)
{
    auto parent = Make<RecordingObject>();
    auto o = Make<RecordingObject>();
    o->SetParentObject(parent.Get());
    o->m_vPos = {1.0f, 2.0f, 3.0f};
    o->m_fAngle = 0.5f;
    o->m_fVibroTime = 1.0f;

    auto add = NewEvent<CGMoveEvent>(EGLEID_MoveEvent);
    // Command 1 adds each masked field to the current value.
    add->m_nCmdID = 1;
    add->m_nFieldMask = CGMoveEvent::kFieldPos | CGMoveEvent::kFieldScale | CGMoveEvent::kFieldAngleZ |
                        CGMoveEvent::kFieldVibroTime;
    add->m_vPos = {10.0f, 20.0f, 30.0f};
    // A z of 0 added to 1 keeps the depth scale at 1.
    add->m_vScale = {0.5f, 0.5f, 0.0f};
    add->m_fAngleZ = 0.25f;
    add->m_fVibroTime = 2.0f;
    // Sorting asks the parent to sort once, in descending order.
    add->m_blSortByZ = true;
    o->OnEvent(add.Get());
    EXPECT_TRUE(add->IsProcessed());
    EXPECT_EQ(o->m_vPos, (CGVector3{11.0f, 22.0f, 33.0f}));
    EXPECT_EQ(o->m_vScale, (CGVector3{1.5f, 1.5f, 1.0f}));  // added, not multiplied
    EXPECT_EQ(o->m_fAngle, 0.75f);
    EXPECT_EQ(o->m_fVibroTime, 3.0f);
    ASSERT_EQ(parent->m_SortCalls.size(), 1u);
    EXPECT_FALSE(parent->m_SortCalls[0]);  // farthest first

    auto set = NewEvent<CGMoveEvent>(EGLEID_MoveEvent);
    // Command 0 sets the masked fields, so only the scale changes here.
    set->m_nFieldMask = CGMoveEvent::kFieldScale;
    set->m_vScale = {2.0f, 3.0f, 4.0f};
    o->OnEvent(set.Get());
    EXPECT_EQ(o->m_vScale, (CGVector3{2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(o->m_vPos, (CGVector3{11.0f, 22.0f, 33.0f}));

    auto other = NewEvent<CGMoveEvent>(EGLEID_MoveEvent);
    // Command 2 is neither set nor add: the event is marked processed and nothing moves.
    other->m_nCmdID = 2;
    o->OnEvent(other.Get());
    EXPECT_TRUE(other->IsProcessed());
    EXPECT_EQ(o->m_vPos, (CGVector3{11.0f, 22.0f, 33.0f}));
    o->SetParentObject(nullptr);
}

TEST(LevelObjectEvents, ChangePropertySetsStringsAndAlwaysTheCategory)
{
    auto frame = Make<PathFrame>(u"Root\\");
    auto o = Make<RecordingObject>();
    o->SetLevelFrame(frame.Get());
    o->m_strMouseCur.Assign(u"hand");
    auto e = NewEvent<CGChangePropertyEvent>(EGLEID_ChangePropertyEvent);
    e->m_nCmdID = 1;  // "Set if empty"
    e->m_nFieldMask = CGChangePropertyEvent::kFieldMouseCur | CGChangePropertyEvent::kFieldMouseCurDisable |
                      CGChangePropertyEvent::kFieldInventoryCategory;
    e->m_strMouseCur.Assign(u"arrow");
    e->m_strMouseCurDisable.Assign(u"no");
    e->m_strEnableSound.Assign(u"ding");  // its bit is not in the mask
    e->m_nInventoryCategory = InvCat_InitialPlaceItems;
    o->OnEvent(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    // In set-if-empty mode the cursor "hand" is kept, while the empty disabled cursor takes "no".
    EXPECT_EQ(U16(o->m_strMouseCur.c_str()), u"hand");
    EXPECT_EQ(U16(o->m_strMouseCurDisable.c_str()), u"no");
    EXPECT_FALSE(o->m_strEnableSound.HasText());
    // The category is written even in set-if-empty mode.
    EXPECT_EQ(o->m_nInventoryCategory, InvCat_InitialPlaceItems);
    EXPECT_FALSE(o->m_strInitialPosFramePath.HasText());  // stored directly, no path

    // The same event is reused. In set mode every masked string is overwritten.
    e->m_nCmdID = 0;  // "Set"
    e->m_nFieldMask = CGChangePropertyEvent::kFieldMouseCur | CGChangePropertyEvent::kFieldEnableSound |
                      CGChangePropertyEvent::kFieldDisableModalDlgVar;
    e->m_strDisableModalDlgOnCloseVarName.Assign(u"v");
    o->OnEvent(e.Get());
    EXPECT_EQ(U16(o->m_strMouseCur.c_str()), u"arrow");
    EXPECT_EQ(U16(o->m_strEnableSound.c_str()), u"ding");
    EXPECT_EQ(U16(o->m_strDisableModalDlgOnCloseVarName.c_str()), u"v");
}

// The appear template they run is found through the rule engine (see the
// routing tests); an object without a frame only changes its flags.
TEST(LevelObjectEvents, AppearEventsChangeFlagsWithoutAnEngine)
{
    auto o = Make<RecordingObject>();
    auto e = NewEvent<CGAppearLOEvent>(EGLEID_AppearLOEvent);
    e->m_nOn = static_cast<int32_t>(kFlagEnable);
    e->m_blAppear = false;
    // Without a frame no appear template runs, so only the On flags apply.
    o->OnEvent(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_EQ(o->m_nFlags, kFlagEnable);
}

TEST(LevelObjectEvents, OtherKindsAndNullAreLeftAlone)
{
    auto o = Make<RecordingObject>();
    // A null event is ignored.
    o->OnEvent(nullptr);
    for (int kind : {EGLEID_CmdEvent, EGLEID_CmdStringEvent, EGLEID_SoundEvent, EGLEID_ChanelDataEvent}) {
        auto e = CRefPtr<CGLevelEvent>::Adopt(NewLevelEvent(kind));
        o->OnEvent(e.Get());
        EXPECT_FALSE(e->IsProcessed()) << kind;
    }
    // No event of these kinds touched the flags.
    EXPECT_TRUE(o->m_FlagCalls.empty());
}

// ---------------------------------------------------------------- properties

TEST(LevelObjectProperties, TheTableListsThirtySixCommonEntries)
{
    auto o = Make<RecordingObject>();
    // The 36 entries run from the group opener at 0 to the group closer at 35.
    EXPECT_EQ(o->GetParamCount(), 36);
    EXPECT_EQ(U16(o->GetParamName(0)), u"Common properties");
    EXPECT_EQ(o->GetParamType(u"Common properties"), nEPT_GroupBegin);
    EXPECT_EQ(U16(o->GetParamName(7)), u"m_real_Z");
    EXPECT_EQ(U16(o->GetParamName(34)), u"m_pArrOnDropFromCursorEvents");
    EXPECT_EQ(U16(o->GetParamName(35)), u"__Common properties");
    EXPECT_EQ(o->GetParamType(u"m_nFlags"), nEPT_Flags);
    EXPECT_EQ(o->GetFlagCount(u"m_nAvailableFlags"), 26);
    EXPECT_EQ(U16(o->GetFlagNames(u"m_nFlags")[23]), u"GlintOff onClick");
    // Flag names and values share an index: entry 23 is the bit 0x10000.
    EXPECT_EQ(o->GetFlagValues(u"m_nFlags")[23], 0x10000);
    EXPECT_EQ(o->GetEnumCount(u"m_nViewMode"), 3);
    EXPECT_EQ(o->GetEnumCount(u"m_nInventoryCategory"), 6);
    EXPECT_EQ(o->GetEnumValueType(u"m_nInventoryCategory"), nEPT_Int);
    EXPECT_EQ(U16(o->GetEnumNames(u"m_nInventoryCategory")[5]), u"Initial Place Items");
    EXPECT_EQ(U16(o->GetParamCaption(u"m_nCLSID")), u"Object class");
    EXPECT_EQ(U16(o->GetParamEditHint(u"m_strDisableModalDlgOnCloseVarName")), u"CGString_ObjectName");
    EXPECT_EQ(o->GetParamEditFlags(u"m_pArrOnClickEvents"), 0);
    EXPECT_EQ(o->QueryInterface(nEIID_Controllable), nullptr);

    CEditParamValue v;
    ASSERT_TRUE(o->GetParamValue(u"m_nCLSID", v));
    EXPECT_EQ(U16(v.m_strValue.c_str()), u"GLevelObject");
    // The class id can be read, as a name, but not written.
    EXPECT_FALSE(o->SetParamValue(u"m_nCLSID", v));
    ASSERT_TRUE(o->GetParamValue(u"m_real_Z", v));
    EXPECT_EQ(v.m_fValue, 1e38f);

    CEditParamValue name;
    name.SetString(u"lamp");
    // The name is written and read through this parameter.
    EXPECT_TRUE(o->SetParamValue(u"m_nOBJID", name));
    EXPECT_EQ(U16(o->GetName()), u"lamp");
    ASSERT_TRUE(o->GetParamValue(u"m_nOBJID", v));
    EXPECT_EQ(U16(v.m_strValue.c_str()), u"lamp");
}

TEST(LevelObjectProperties, FlagWritesAreMaskedAndReportedAvailableWritesAreSilent)
{
    auto o = Make<RecordingObject>(false);
    CEditParamValue v;
    v.SetFlags(static_cast<int32_t>(kFlagVisible | kFlagWantUI));  // WantUI is not available
    // A flags value is masked by the available bits, so only Visible lands and is reported.
    EXPECT_TRUE(o->SetParamValue(u"m_nFlags", v));
    EXPECT_EQ(o->m_nFlags, kFlagVisible);
    EXPECT_EQ(o->m_FlagCalls.back(), std::make_pair(static_cast<uint32_t>(kFlagVisible), 0u));

    v.SetInt(static_cast<int32_t>(kFlagEnable));
    // An int write replaces the whole word, so Visible is reported as cleared and Enable as set.
    EXPECT_TRUE(o->SetParamValue(u"m_nFlags", v));
    EXPECT_EQ(o->m_nFlags, kFlagEnable);
    EXPECT_EQ(o->m_FlagCalls.back(),
              std::make_pair(static_cast<uint32_t>(kFlagEnable), static_cast<uint32_t>(kFlagVisible)));

    CEditParamValue wrong;
    wrong.SetFloat(2.0f);
    // A float is refused for both a flag word and a vector, and the flags stay as they were.
    EXPECT_FALSE(o->SetParamValue(u"m_nFlags", wrong));
    EXPECT_FALSE(o->SetParamValue(u"m_vInitialPos", wrong));
    EXPECT_EQ(o->m_nFlags, kFlagEnable);

    const size_t calls = o->m_FlagCalls.size();
    v.SetInt(0);
    // An available mask of 0 also empties the flags, with no report.
    EXPECT_TRUE(o->SetParamValue(u"m_nAvailableFlags", v));
    EXPECT_EQ(o->m_nFlags, 0u);
    EXPECT_EQ(o->m_nAvailableFlags, 0u);
    EXPECT_EQ(o->m_FlagCalls.size(), calls);

    // Enumerations take ints only, and write through their setters.
    CEditParamValue mode;
    mode.SetFlags(1);
    // Enumerations refuse a flags value.
    EXPECT_FALSE(o->SetParamValue(u"m_nViewMode", mode));
    mode.SetInt(LOVM_Inventory);
    EXPECT_TRUE(o->SetParamValue(u"m_nViewMode", mode));
    EXPECT_EQ(o->GetViewMode(), LOVM_Inventory);
}

TEST(LevelObjectProperties, EventArraySwitchesCreateAndDeleteAndAnswerFalse)
{
    auto o = Make<RecordingObject>();
    CEditParamValue on;
    on.SetBool(true);
    // Switching an array on creates it, yet the write answers false.
    EXPECT_FALSE(o->SetParamValue(u"bool_m_pArrOnClickEvents", on));
    ASSERT_NE(o->m_pArrOnClickEvents, nullptr);
    CGEventArray* made = o->m_pArrOnClickEvents;
    EXPECT_FALSE(o->SetParamValue(u"bool_m_pArrOnClickEvents", on));  // refused: it exists
    EXPECT_EQ(o->m_pArrOnClickEvents, made);

    CEditParamValue v;
    ASSERT_TRUE(o->GetParamValue(u"bool_m_pArrOnClickEvents", v));
    EXPECT_TRUE(v.m_blValue);
    ASSERT_TRUE(o->GetParamValue(u"m_pArrOnClickEvents", v));
    EXPECT_EQ(v.PeekObject(), made);
    // The array pointer itself is not writable.
    EXPECT_FALSE(o->SetParamValue(u"m_pArrOnClickEvents", v));  // the object's own, never replaced

    CEditParamValue off;
    off.SetBool(false);
    // Switching off an absent array is refused, and switching off an existing one deletes it, both
    // answering false.
    EXPECT_FALSE(o->SetParamValue(u"bool_m_pArrOnDropFromCursorEvents", off));  // refused: none
    EXPECT_FALSE(o->SetParamValue(u"bool_m_pArrOnClickEvents", off));
    EXPECT_EQ(o->m_pArrOnClickEvents, nullptr);
}

TEST(LevelObjectProperties, InitialPlaceCategoryRecordsTheFramePath)
{
    auto frame = Make<PathFrame>(u"Root\\Hall\\");
    auto o = Make<RecordingObject>();
    CEditParamValue v;
    v.SetInt(InvCat_InitialPlaceItems);
    // Without a frame there is no path to record.
    EXPECT_TRUE(o->SetParamValue(u"m_nInventoryCategory", v));
    EXPECT_FALSE(o->m_strInitialPosFramePath.HasText());  // no frame yet

    EXPECT_TRUE(o->SetLevelFrame(frame.Get()));
    o->SetInventoryCategory(InvCat_InventoryItems);
    EXPECT_FALSE(o->m_strInitialPosFramePath.HasText());
    // A stale path is replaced with the frame's path when the initial-place category is written
    // again.
    o->m_strInitialPosFramePath.Assign(u"Old\\");
    EXPECT_TRUE(o->SetParamValue(u"m_nInventoryCategory", v));
    EXPECT_EQ(o->m_nInventoryCategory, InvCat_InitialPlaceItems);
    EXPECT_EQ(U16(o->m_strInitialPosFramePath.c_str()), u"Root\\Hall\\");
}

// ---------------------------------------------------------------- copying, clearing, accessors

TEST(LevelObjectCopies, CommonPropertiesCopyStateAndCloneEventArrays)
{
    auto source = Make<RecordingObject>();
    source->m_nFlags = kFlagVisible;
    source->m_fCurAlpha = 0.3f;
    source->m_fFadeScaleSpeedOut = 4.0f;
    source->m_nScalePulseCount = 3;
    source->m_strEnableModalDlgOnCloseVarName.Assign(u"closed");
    source->m_vInitialPos = {1.0f, 2.0f, 3.0f};
    source->m_strInitialPosFramePath.Assign(u"Root\\");
    source->m_nUserExecFlags = 9;
    source->m_nOrder = 42;
    source->m_pArrOnClickEvents = new CGEventArray();
    auto cmd = CRefPtr<CGLevelEvent>::Adopt(NewLevelEvent(EGLEID_CmdStringEvent));
    cmd->m_strEventName.Assign(u"clicked");
    source->m_pArrOnClickEvents->AddEvent(cmd.Get());

    auto target = Make<RecordingObject>();
    target->m_pArrOnDropFromCursorEvents = new CGEventArray();
    CGEventArray* ownDrop = target->m_pArrOnDropFromCursorEvents;
    // The copy is made directly, so the target reports no flag change.
    target->CopyCommonProperties(source.Get());

    EXPECT_EQ(target->m_nFlags, kFlagVisible);
    EXPECT_EQ(target->m_fCurAlpha, 0.3f);
    EXPECT_EQ(target->m_fFadeScaleSpeedOut, 4.0f);
    EXPECT_EQ(target->m_nScalePulseCount, 3);
    EXPECT_EQ(U16(target->m_strEnableModalDlgOnCloseVarName.c_str()), u"closed");
    EXPECT_EQ(target->m_vInitialPos, source->m_vInitialPos);
    EXPECT_EQ(U16(target->m_strInitialPosFramePath.c_str()), u"Root\\");
    // The user exec flags and the order are not copied and keep the target's own values.
    EXPECT_EQ(target->m_nUserExecFlags, 0);
    EXPECT_EQ(target->m_nOrder, -1);
    EXPECT_TRUE(target->m_FlagCalls.empty());

    ASSERT_NE(target->m_pArrOnClickEvents, nullptr);
    // Event arrays are cloned deeply: a new array holding a new event with the same name.
    ASSERT_NE(target->m_pArrOnClickEvents, source->m_pArrOnClickEvents);
    ASSERT_EQ(target->m_pArrOnClickEvents->GetCount(), 1);
    CGLevelEvent* copy = target->m_pArrOnClickEvents->GetEvent(0);
    EXPECT_NE(copy, cmd.Get());
    EXPECT_EQ(U16(copy->m_strEventName.c_str()), u"clicked");
    // An array the source lacks leaves the target's own in place.
    EXPECT_EQ(target->m_pArrOnDropFromCursorEvents, ownDrop);  // the source has none
    EXPECT_EQ(target->m_pArrOnSetToCursorEvents, nullptr);
}

TEST(LevelObjectCopies, ClearResetsThePlacementAndKeepsTheRest)
{
    auto frame = Make<PathFrame>(u"F\\");
    auto parent = Make<RecordingObject>();
    auto o = Make<RecordingObject>();
    o->SetLevelFrame(frame.Get());
    o->SetParentObject(parent.Get());
    o->m_pArrOnSetToCursorEvents = new CGEventArray();
    o->m_nFlags = kFlagVisible;
    o->m_nAvailableFlags = 0xFF;
    o->m_fMaxAlphaValue = 0.5f;
    o->m_fCurAlpha = 0.4f;
    o->m_nInventoryCategory = InvCat_TextItems;
    o->m_vInitialPos = {1.0f, 1.0f, 1.0f};
    o->m_blHintPosEnable = true;
    o->m_nUserExecFlags = 3;
    o->m_fFadeAlphaSpeedIn = 9.0f;
    o->m_strMouseCur.Assign(u"hand");
    o->m_nOrder = 5;
    // Clear lets go of the frame, the parent and the cursor array, and resets the flags, masks,
    // category, initial position and hint flag.
    o->Clear();

    EXPECT_EQ(o->GetLevelFrame(), nullptr);
    EXPECT_EQ(o->GetParentObject(), nullptr);
    // The frame and the parent are back to the test's single reference.
    EXPECT_EQ(frame->GetRefCount(), 1);
    EXPECT_EQ(parent->GetRefCount(), 1);
    EXPECT_EQ(o->m_pArrOnSetToCursorEvents, nullptr);
    EXPECT_EQ(o->m_nFlags, 0u);
    EXPECT_EQ(o->m_nAvailableFlags, kDefaultAvailableFlags);
    EXPECT_EQ(o->m_fMaxAlphaValue, 1.0f);
    EXPECT_EQ(o->m_nInventoryCategory, InvCat_Default);
    EXPECT_EQ(o->m_vInitialPos, (CGVector3{-10000.0f, -10000.0f, 0.0f}));
    EXPECT_FALSE(o->m_blHintPosEnable);
    // Kept.
    EXPECT_EQ(o->m_fCurAlpha, 0.4f);
    EXPECT_EQ(o->m_nUserExecFlags, 3);
    EXPECT_EQ(o->m_fFadeAlphaSpeedIn, 9.0f);
    EXPECT_EQ(U16(o->m_strMouseCur.c_str()), u"hand");
    EXPECT_EQ(o->m_nOrder, 5);
}

TEST(LevelObjectCopies, ClickAccessorsChooseByEnable)
{
    auto o = Make<RecordingObject>();
    o->SetName(u"door");
    o->m_strEnableModalDialog.Assign(u"dlg_open");
    o->m_strDisableSound.Assign(u"locked");
    o->m_strDisableModalDlgOnCloseVarName.Assign(u"v_d");

    // Flags are 0, so the object counts as disabled and the enable dialog is not used.
    EXPECT_EQ(o->GetModalDialogTemplateName(), nullptr);  // the enable one is not tried
    EXPECT_EQ(U16(o->GetClickSoundName()), u"locked");
    EXPECT_EQ(U16(o->GetModalDlgOnCloseVarName()), u"v_d");
    // The text id is the name plus "_d" when disabled or "_e" when enabled.
    const CGString disabledId = o->MakeModalDialogTextID();

    o->m_nFlags = kFlagEnable;
    EXPECT_EQ(U16(o->GetModalDialogTemplateName()), u"dlg_open");
    EXPECT_EQ(o->GetClickSoundName(), nullptr);
    EXPECT_EQ(o->GetModalDlgOnCloseVarName(), nullptr);
    const CGString enabledId = o->MakeModalDialogTextID();
    // Each answer is a text of its own.
    EXPECT_EQ(U16(disabledId.c_str()), u"door_d");
    EXPECT_EQ(U16(enabledId.c_str()), u"door_e");

    o->m_vInitialPos = {4.0f, 5.0f, 6.0f};
    // This copies the initial position into the position.
    o->MoveToInitialPos();
    EXPECT_EQ(o->m_vPos, (CGVector3{4.0f, 5.0f, 6.0f}));
}

// ---------------------------------------------------------------- scene tree

TEST(LevelObjectTree, WorldAlphaFollowsTheParentUnlessInFlight)
{
    auto parent = Make<RecordingObject>();
    parent->m_fCurAlpha = 0.5f;
    auto o = Make<RecordingObject>();
    o->m_fCurAlpha = 0.5f;
    EXPECT_EQ(o->GetWorldAlpha(), 0.5f);
    o->SetParentObject(parent.Get());
    // The world alpha is the own alpha times the parent's: 0.5 × 0.5 = 0.25.
    EXPECT_EQ(o->GetWorldAlpha(), 0.25f);
    o->m_nFlags |= kFlagInFlight;
    // In flight, the parent is ignored and the own 0.5 stands alone.
    EXPECT_EQ(o->GetWorldAlpha(), 0.5f);
    o->m_nFlags &= ~kFlagInFlight;
    o->m_fAlphaFactor = 0.5f;
    // The factor joins the product: 0.5 × 0.5 × 0.5 = 0.125.
    EXPECT_EQ(o->GetWorldAlpha(), 0.125f);

    // Without a container the frame is the parent.
    auto frame = Make<PathFrame>(u"F\\");
    frame->m_fWorldAlpha = 0.5f;
    o->SetParentObject(nullptr);
    o->SetLevelFrame(frame.Get());
    EXPECT_EQ(o->GetWorldAlpha(), 0.125f);
}

TEST(LevelObjectTree, ParentLookupsAndAttachments)
{
    auto frame = Make<PathFrame>(u"F\\");
    auto parent = Make<RecordingObject>();
    auto o = Make<RecordingObject>();
    // GetParent adds a reference, so Adopt balances it.
    EXPECT_EQ(CRefPtr<IGLVCAPI>::Adopt(o->GetParent()).Get(), nullptr);
    EXPECT_FALSE(o->SetLevelFrame(nullptr));
    EXPECT_TRUE(o->SetLevelFrame(frame.Get()));
    // Without a parent object the frame is the parent. Once a parent object is set, it wins.
    EXPECT_EQ(CRefPtr<IGLVCAPI>::Adopt(o->GetParent()).Get(), frame.Get());
    o->SetParentObject(parent.Get());
    EXPECT_EQ(CRefPtr<IGLVCAPI>::Adopt(o->GetParent()).Get(), parent.Get());
    o->SetParentObject(o.Get());  // never itself
    EXPECT_EQ(o->GetParentObject(), nullptr);

    EXPECT_EQ(o->FindByPath(u""), nullptr);  // no name: nothing matches
    o->SetName(u"key");
    // Matching needs the exact name, case and length included.
    EXPECT_EQ(o->FindByPath(u"Key"), nullptr);
    EXPECT_EQ(o->FindByPath(u"ke"), nullptr);
    EXPECT_EQ(CRefPtr<CGLevelObject>::Adopt(o->FindByPath(u"key")).Get(), o.Get());
    EXPECT_EQ(U16(o->GetControlName()), u"key");

    CGStringArray names;
    EXPECT_TRUE(o->CollectEventNames(names));
    // The first collected name is the set-to-cursor event with the object's name appended.
    EXPECT_EQ(U16(names.GetText(0)), u"OnSetObjToCursor_key");

    // Attaching an object to itself is refused.
    EXPECT_EQ(o->AttachObject(o.Get()), nullptr);
    auto attached = Make<RecordingObject>();
    EXPECT_EQ(o->AttachObject(attached.Get()), attached.Get());
    // Attaching adds one reference, and attaching null lets it go again.
    EXPECT_EQ(attached->GetRefCount(), 2);
    o->AttachObject(nullptr);
    EXPECT_EQ(attached->GetRefCount(), 1);
}

TEST(LevelObjectTree, TheAttachedObjectIsDrawnAtTheHoldersWorldPosition)
{
    CQXRenderer renderer;
    auto parent = Make<RecordingObject>();
    parent->m_vPos = {100.0f, 0.0f, 0.0f};
    auto o = Make<RecordingObject>();
    o->m_vPos = {10.0f, 20.0f, 0.5f};
    o->SetParentObject(parent.Get());
    o->DrawAttachedObject(&renderer);  // nothing attached
    EXPECT_EQ(renderer.GetWorldStack().GetDepth(), 0);

    auto attached = Make<RecordingObject>();
    o->AttachObject(attached.Get());
    o->DrawAttachedObject(nullptr);
    o->DrawAttachedObject(&renderer);
    // The world position is the parent's 100 plus the own 10, with y 20 and z 0.5 taken from the
    // holder.
    EXPECT_EQ(attached->m_DrawnAt.m[3][0], 110.0f);
    EXPECT_EQ(attached->m_DrawnAt.m[3][1], 20.0f);
    EXPECT_EQ(attached->m_DrawnAt.m[3][2], 0.5f);
    CGMatrix identity;
    identity.SetIdentity();
    // Drawing restores the world matrix to identity and the stack to depth 0. The earlier null
    // renderer call drew nothing.
    EXPECT_EQ(renderer.GetWorldMatrix(), identity);
    EXPECT_EQ(renderer.GetWorldStack().GetDepth(), 0);
}

// ---------------------------------------------------------------- transforms and depth

TEST(LevelObjectTransforms, PulsedFormsScaleTheRowsTheyName)
{
    const CGVector3 pos{10.0f, 20.0f, 0.5f};
    const CGVector3 scale{2.0f, 3.0f, 4.0f};
    const float angle = 0.3f;
    // The pulsed form scales rows 0 and 1 by 1.2 and keeps the z and translation rows. The
    // rotation form scales rows 0 to 2 and carries no translation.
    const CGMatrix plain = BuildLocalTransform(pos, scale, angle);
    const CGMatrix pulsed = BuildPulsedLocalTransform(pos, scale, angle, 1.2f);
    const CGMatrix rotation = BuildPulsedScaleRotation(scale, angle, 1.2f);
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 2; ++row) {
            EXPECT_FLOAT_EQ(pulsed.m[row][col], plain.m[row][col] * 1.2f);
            EXPECT_FLOAT_EQ(rotation.m[row][col], plain.m[row][col] * 1.2f);
        }
        EXPECT_FLOAT_EQ(pulsed.m[2][col], plain.m[2][col]);
        EXPECT_FLOAT_EQ(pulsed.m[3][col], plain.m[3][col]);
        EXPECT_FLOAT_EQ(rotation.m[2][col], plain.m[2][col] * 1.2f);
        EXPECT_FLOAT_EQ(rotation.m[3][col], col == 3 ? 1.0f : 0.0f);
    }
}

TEST(LevelObjectTransforms, DepthOrderPutsNearerFirstAndSaturatesFarDepths)
{
    auto a = Make<RecordingObject>();
    auto b = Make<RecordingObject>();
    struct Row {
        float za, zb;
        int result;
    } rows[] = {
        {0.5f, 0.25f, 25000},
        {0.25f, 0.5f, -25000},
        {0.1f, 0.100001f, 0},       // closer than 0.00001
        {1e38f, 0.0f, INT_MAX},     // the farthest stays last
        {-1e38f, 1e38f, INT_MIN},
    };
    for (const Row& row : rows) {
        a->m_fZ = row.za;
        b->m_fZ = row.zb;
        EXPECT_EQ(CompareLevelObjectDepth(a.Get(), b.Get()), row.result) << row.za << " " << row.zb;
    }
    // A null on either side answers 0.
    EXPECT_EQ(CompareLevelObjectDepth(nullptr, b.Get()), 0);
    EXPECT_EQ(CompareLevelObjectDepth(a.Get(), nullptr), 0);
}
