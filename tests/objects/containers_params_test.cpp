// The editor tables of the container family, the static picture, the active
// rectangle and mesh, the black-bar sender and the flight templates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/edit_params.h"
#include "core/event_base.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/level_object.h"
#include "objects/active_rect.h"
#include "objects/black_bar.h"
#include "objects/container.h"
#include "objects/hint_object.h"
#include "objects/static_object.h"
#include "objects/sys_handler_object.h"
#include "render/exp_geometry_r.h"

using namespace QX20;

namespace {

// Checks the editor parameter tables of the container, hint, static, active rectangle, active
// mesh, black-bar sender, system handler and replace objects. Each test builds one object through
// CRefPtr::Adopt and uses ExpectTail to compare the entries after the common base table by index,
// name, type and caption. It then sets and reads values to see which value kinds each entry
// accepts and how the reference counts of held objects change. ExerciseEventArray runs one add,
// swap, remove and clear sequence on any event array and checks that the C++ member follows the
// editor view. kBaseCount is the index where ExpectTail starts by default; the hint and replace
// tests pass a later start.
constexpr int kBaseCount = 36;

// One expected row of a table: the entry name, the type the table reports for it and its caption.
struct Entry {
    const char16_t* name;
    EEditParamType type;
    const char16_t* caption;
};

// Constructing std::u16string from a null pointer is undefined, so a null name or caption becomes
// the visible text "(null)". This lets a missing entry fail the comparison with a readable message
// instead of crashing.
std::u16string ParamsText(const char16_t* s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

// The entries after the base table, in order, with their types and captions.
void ExpectTail(const CEditParams& object, const std::vector<Entry>& tail, int baseCount = kBaseCount)
{
    // The total must be exactly the start index plus the expected rows. For example, the container
    // has 36 base entries and 7 rows, so it must report 43, and nothing may follow the group's
    // closing entry.
    ASSERT_EQ(object.GetParamCount(), baseCount + static_cast<int>(tail.size()));
    for (size_t i = 0; i < tail.size(); ++i) {
        // Names are read by position, so this checks the order; type and caption below are looked
        // up by name, which also checks that name lookup reaches the same entry.
        const char16_t* name = object.GetParamName(baseCount + static_cast<int>(i));
        const std::u16string shown = ParamsText(tail[i].name);
        // Each char16_t is narrowed to char for the trace label, which is enough for these ASCII
        // names.
        SCOPED_TRACE(std::string(shown.begin(), shown.end()));
        EXPECT_EQ(ParamsText(name), ParamsText(tail[i].name));
        EXPECT_EQ(object.GetParamType(tail[i].name), tail[i].type);
        EXPECT_EQ(ParamsText(object.GetParamCaption(tail[i].name)), ParamsText(tail[i].caption));
    }
}

// Returns null both when the index is out of range (GetArrayElement fails) and when the element is
// not a CGEvent (dynamic_cast fails), so callers can tell a miss from a hit with one pointer
// check.
CGEvent* ArrayEvent(const CEditParams& object, const char16_t* name, int index)
{
    CEditParamValue v;
    if (!object.GetArrayElement(name, index, v))
        return nullptr;
    return dynamic_cast<CGEvent*>(v.PeekObject());
}

// Add of a kind, remove, swap and clear on one event array.
void ExerciseEventArray(CEditParams& object, const char16_t* name, CGRefArray<CGEvent>& member)
{
    // Runs before the kind count and the add-by-kind calls below, which depend on the event kinds
    // being known.
    RegisterEventKinds();
    EXPECT_EQ(object.GetArrayElementType(name), nEPT_Object);
    EXPECT_EQ(object.GetArrayKindCount(name), 24);
    EXPECT_EQ(object.GetArraySize(name), 0);
    ASSERT_TRUE(object.AddArrayElementOfKind(name, EGLEID_LogicEvent));
    ASSERT_TRUE(object.AddArrayElementOfKind(name, EGLEID_SoundEvent));
    // Kind ids outside the known kinds, here 99 and -1, are refused and add nothing, so the size
    // below is still 2.
    EXPECT_FALSE(object.AddArrayElementOfKind(name, 99));
    EXPECT_FALSE(object.AddArrayElementOfKind(name, -1));
    ASSERT_EQ(object.GetArraySize(name), 2);
    // The C++ member must hold the same elements as the editor view, not a copy kept elsewhere.
    EXPECT_EQ(member.GetCount(), 2u);
    CGEvent* first = ArrayEvent(object, name, 0);
    CGEvent* second = ArrayEvent(object, name, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetEventID(), EGLEID_LogicEvent);
    // After the swap the array is [second, first], so index 0 must now return the second event's
    // pointer.
    EXPECT_TRUE(object.SwapArrayElements(name, 0, 1));
    EXPECT_EQ(ArrayEvent(object, name, 0), second);
    // Index 5 is past the two elements, so the swap fails and the order is left as it was.
    EXPECT_FALSE(object.SwapArrayElements(name, 0, 5));
    CEditParamValue outOfRange;
    EXPECT_FALSE(object.GetArrayElement(name, 7, outOfRange));
    // Removing index 0 drops the second event and leaves [first]; removing index 3 then fails
    // because only one element remains.
    EXPECT_TRUE(object.RemoveArrayElement(name, 0));
    EXPECT_FALSE(object.RemoveArrayElement(name, 3));
    EXPECT_EQ(ArrayEvent(object, name, 0), first);
    // A value that is not an event is refused.
    CEditParamValue notEvent;
    notEvent.SetInt(3);
    // AddArrayValue reports refusal with a negative result; on success it returns a non-negative
    // value, as the hint test checks.
    EXPECT_LT(object.AddArrayValue(name, notEvent), 0);
    // Clearing must empty both the editor view and the member the array is bound to.
    EXPECT_TRUE(object.ClearArray(name));
    EXPECT_EQ(object.GetArraySize(name), 0);
    EXPECT_EQ(member.GetCount(), 0u);
}

} // namespace

// Also checks that interface ids 0 and 1 return the object itself and that id 2 returns null.
TEST(ContainerParams, ListsItsGroupAndShowsTheAngleInDegrees)
{
    auto c = CRefPtr<CGContainerLevelObject>::Adopt(new CGContainerLevelObject);
    ExpectTail(*c, {{u"Container Level Object", nEPT_GroupBegin, u"Container Level Object"},
                    {u"m_strID", nEPT_String, u"ObjectID"},
                    {u"m_vPos", nEPT_Vector3, u"Position"},
                    {u"m_vScale", nEPT_Vector3, u"Scale"},
                    {u"m_fAngleZ", nEPT_Float, u"AngleZ"},
                    {u"m_blRemoveIfDeadChilds", nEPT_Bool, u"Remove If Dead Childs"},
                    {u"__Container Level Object", nEPT_GroupEnd, u"Container Level Object"}});
    CEditParamValue v;
    // The editor works in degrees and the object in radians: 90 × π / 180 = 1.5707964, and reading
    // the entry converts back to 90.
    v.SetFloat(90.0f);
    ASSERT_TRUE(c->SetParamValue(u"m_fAngleZ", v));
    EXPECT_NEAR(c->GetAngleZ(), 1.5707964f, 1e-5f);
    CEditParamValue out;
    ASSERT_TRUE(c->GetParamValue(u"m_fAngleZ", out));
    EXPECT_NEAR(out.m_fValue, 90.0f, 1e-3f);
    // A bool entry refuses an int value, even 1; only a value of its own kind is accepted.
    v.SetInt(1);
    EXPECT_FALSE(c->SetParamValue(u"m_blRemoveIfDeadChilds", v));
    v.SetBool(true);
    // With the flag set and no children added, the container reports that it is not alive.
    ASSERT_TRUE(c->SetParamValue(u"m_blRemoveIfDeadChilds", v));
    EXPECT_FALSE(c->IsAlive());
    EXPECT_TRUE(c->IsControllableParam(u"m_vPos"));
    for (int id : {0, 1}) {
        // Adopt takes over the reference the call hands back, so the count on c returns to its
        // former value when self goes out of scope.
        auto self = CRefPtr<CEditParams>::Adopt(c->QueryInterface(id));
        EXPECT_EQ(self.Get(), static_cast<CEditParams*>(c.Get()));
    }
    EXPECT_EQ(c->QueryInterface(2), nullptr);
}

TEST(HintParams, ListsTheHelpAndBothEventArrays)
{
    auto h = CRefPtr<CGHintLevelObject>::Adopt(new CGHintLevelObject);
    // The hint object has seven more base entries than the default, so its group is checked from
    // index 43.
    const int base = kBaseCount + 7;
    ExpectTail(*h, {{u"Hint Level Object", nEPT_GroupBegin, u"Hint Level Object"},
                    {u"str_object_help", nEPT_HelpText, u"Object Help"},
                    {u"m_blAutoHintObject", nEPT_Bool, u"Is AutoHint Object"},
                    {u"m_nMinLettersCount", nEPT_Int, u"Min Letters Count"},
                    {u"m_nMaxLettersCount", nEPT_Int, u"Max Letters Count"},
                    {u"m_arrOnActivateEventsCommon", nEPT_Array, u"On Activate Common Events"},
                    {u"m_arrOnActivateEvents", nEPT_Array, u"On Activate Events"},
                    {u"__Hint Level Object", nEPT_GroupEnd, u"Hint Level Object"}},
               base);
    // Both event arrays are driven separately, so each name must be bound to its own member.
    ExerciseEventArray(*h, u"m_arrOnActivateEvents", h->m_arrOnActivateEvents);
    ExerciseEventArray(*h, u"m_arrOnActivateEventsCommon", h->m_arrOnActivateEventsCommon);

    // An entry is replaced by another event; the old one is let go.
    ASSERT_TRUE(h->AddArrayElementOfKind(u"m_arrOnActivateEvents", EGLEID_LogicEvent));
    // CreateEvent gives a CmdEvent, a different kind from the LogicEvent at slot 0, so the
    // replacement is visible by pointer.
    auto other = CRefPtr<CGEvent>::Adopt(CreateEvent(EGLEID_CmdEvent));
    ASSERT_TRUE(other);
    CEditParamValue v;
    v.SetObject(other.Get());
    // SetArrayElement replaces in place: the size stays 1, and index 1 (one past the end) is
    // refused rather than appended.
    ASSERT_TRUE(h->SetArrayElement(u"m_arrOnActivateEvents", 0, v));
    EXPECT_EQ(h->m_arrOnActivateEvents.ObjectAt(0), other.Get());
    EXPECT_EQ(h->GetArraySize(u"m_arrOnActivateEvents"), 1);
    EXPECT_FALSE(h->SetArrayElement(u"m_arrOnActivateEvents", 1, v));
    // An append through AddArrayValue puts the same event in the array a second time.
    EXPECT_GE(h->AddArrayValue(u"m_arrOnActivateEvents", v), 0);
    EXPECT_EQ(h->GetArraySize(u"m_arrOnActivateEvents"), 2);
    h->Clear();
    // The count back at 2 shows that Clear released every reference the array held to other, the
    // one at slot 0 and the appended one.
    EXPECT_EQ(other->GetRefCount(), 2);  // here and the value

    // Int entries take an int value and write it straight into the member.
    v.SetInt(3);
    ASSERT_TRUE(h->SetParamValue(u"m_nMinLettersCount", v));
    EXPECT_EQ(h->m_nMinLettersCount, 3);
}

TEST(StaticParams, ListsThreeGeometriesAndDropsTheInventoryOneOnRequest)
{
    auto s = CRefPtr<CGStaticLevelObject>::Adopt(new CGStaticLevelObject);
    ExpectTail(*s, {{u"Static Level Object", nEPT_GroupBegin, u"Static Level Object"},
                    {u"m_vPos", nEPT_Vector3, u"Position"},
                    {u"m_vScale", nEPT_Vector3, u"Scale"},
                    {u"m_fAngleZ", nEPT_Float, u"AngleZ"},
                    {u"m_pGeometry", nEPT_Object, u"Geometry"},
                    {u"m_pSmallGeometry", nEPT_Object, u"InvGeometry"},
                    {u"m_pMouseGeometry", nEPT_Object, u"MouseGeometry"},
                    {u"__Static Level Object", nEPT_GroupEnd, u"Static Level Object"}});
    // The inventory geometry slot reports the same edit flags as the geometry slots of the active
    // mesh and the button.
    EXPECT_EQ(s->GetParamEditFlags(u"m_pSmallGeometry"), 0x300);
    auto g1 = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    auto g2 = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    {
        CEditParamValue v;
        v.SetObject(g1.Get());
        ASSERT_TRUE(s->SetParamValue(u"m_pSmallGeometry", v));
    }
    // Count 2 means the test's handle plus the reference the object now holds.
    EXPECT_EQ(g1->GetRefCount(), 2);
    {
        CEditParamValue v;
        v.SetObject(g2.Get());
        ASSERT_TRUE(s->SetParamValue(u"m_pSmallGeometry", v));
    }
    EXPECT_EQ(g1->GetRefCount(), 1);  // the previous one was released
    // The object holds g2 in place of g1.
    EXPECT_EQ(g2->GetRefCount(), 2);
    CEditParamValue any;
    any.SetInt(0);
    // This name is not one of the listed rows; setting it with any value empties the inventory
    // slot and releases g2, so only the test's reference is left.
    EXPECT_TRUE(s->SetParamValue(u"m_pSmallGeometryDelete", any));
    EXPECT_EQ(g2->GetRefCount(), 1);
    CEditParamValue out;
    ASSERT_TRUE(s->GetParamValue(u"m_pSmallGeometry", out));
    EXPECT_EQ(out.PeekObject(), nullptr);
    // The angle entry is controllable, like the container's position.
    EXPECT_TRUE(s->IsControllableParam(u"m_fAngleZ"));
    // Interface id 1 returns the object itself and an unknown id returns null.
    auto self = CRefPtr<CEditParams>::Adopt(s->QueryInterface(1));
    EXPECT_EQ(self.Get(), static_cast<CEditParams*>(s.Get()));
    EXPECT_EQ(s->QueryInterface(5), nullptr);
}

TEST(ActiveRectParams, ListsPositionRectangleAndOutline)
{
    auto r = CRefPtr<CGActiveRectLevelObject>::Adopt(new CGActiveRectLevelObject);
    ExpectTail(*r, {{u"ActiveRect Object", nEPT_GroupBegin, u"ActiveRect Object"},
                    {u"m_vPos", nEPT_Vector3, u"Position"},
                    {u"m_rcActiveRect", nEPT_Rect, u"ActiveRect"},
                    {u"m_blEnableDrawing", nEPT_Bool, u"EnableDrawing"},
                    {u"__ActiveRect Object", nEPT_GroupEnd, u"ActiveRect Object"}});
    CEditParamValue v;
    // Only the position is changed; the rectangle keeps its default.
    v.SetVector3(CGVector3{100.0f, 100.0f, 0.0f});
    ASSERT_TRUE(r->SetParamValue(u"m_vPos", v));
    // The point (84, 116) lies sixteen units from the new position on each axis, and the hit test
    // succeeds there after the move.
    EXPECT_TRUE(r->HitTest(84.0f, 116.0f, nullptr));
    v.SetFloat(1.0f);
    // The rectangle entry refuses a float value.
    EXPECT_FALSE(r->SetParamValue(u"m_rcActiveRect", v));
}

TEST(ActiveMeshParams, TakesItsGeometryThroughTheSetter)
{
    auto m = CRefPtr<CGActiveMeshLevelObject>::Adopt(new CGActiveMeshLevelObject);
    // The mesh's group has the same names as the rectangle's group, with a geometry entry in place
    // of the rectangle.
    ExpectTail(*m, {{u"ActiveRect Object", nEPT_GroupBegin, u"ActiveRect Object"},
                    {u"m_vPos", nEPT_Vector3, u"Position"},
                    {u"m_pGeom", nEPT_Object, u"Geometry"},
                    {u"m_blEnableDrawing", nEPT_Bool, u"EnableDrawing"},
                    {u"__ActiveRect Object", nEPT_GroupEnd, u"ActiveRect Object"}});
    EXPECT_EQ(m->GetParamEditFlags(u"m_pGeom"), 0x300);
    auto g1 = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    auto g2 = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    CEditParamValue v;
    v.SetObject(g1.Get());
    ASSERT_TRUE(m->SetParamValue(u"m_pGeom", v));
    v.SetObject(g2.Get());
    // Replacing the geometry drops the object's hold on g1, so only the test's handle keeps it at
    // count 1.
    ASSERT_TRUE(m->SetParamValue(u"m_pGeom", v));
    EXPECT_EQ(m->GetGeometry(), g2.Get());
    EXPECT_EQ(g1->GetRefCount(), 1);
}

TEST(BlackBarParams, ShowsTheSendDataReadOnly)
{
    auto b = CRefPtr<CGSendMsgToBlackBarLevelObject>::Adopt(new CGSendMsgToBlackBarLevelObject);
    ExpectTail(*b, {{u"SendChanel", nEPT_GroupBegin, u"SendChanel"},
                    {u"m_pChanelData", nEPT_Object, u"Send Data"},
                    {u"__SendChanel", nEPT_GroupEnd, u"SendChanel"}});
    CEditParamValue out;
    // The send data exists as soon as the object is built and is read through the table.
    ASSERT_TRUE(b->GetParamValue(u"m_pChanelData", out));
    EXPECT_NE(out.PeekObject(), nullptr);
    CEditParamValue v;
    // The entry is read-only: even a null object value is refused.
    v.SetObject(nullptr);
    EXPECT_FALSE(b->SetParamValue(u"m_pChanelData", v));
}

TEST(SysHandlerParams, ListsTheEnableSwitch)
{
    auto s = CRefPtr<CGSysHandlerLevelObject>::Adopt(new CGSysHandlerLevelObject);
    ExpectTail(*s, {{u"SysHandler Level Object", nEPT_GroupBegin, u"SysHandler Level Object"},
                    {u"m_blEnable", nEPT_Bool, u"Enable"},
                    {u"__SysHandler Level Object", nEPT_GroupEnd, u"SysHandler Level Object"}});
    CEditParamValue v;
    // An int is refused for the bool switch, and the switch keeps its default of true.
    v.SetInt(0);
    EXPECT_FALSE(s->SetParamValue(u"m_blEnable", v));
    EXPECT_TRUE(s->m_blEnable);
    v.SetBool(false);
    ASSERT_TRUE(s->SetParamValue(u"m_blEnable", v));
    EXPECT_FALSE(s->m_blEnable);
}

TEST(ReplaceParams, ListsTheFlightSettingsFlagsAndEventArrays)
{
    // The replace object's group starts three entries after the default base count, at index 39.
    auto r = CRefPtr<CGReplaceLevelObject>::Adopt(new CGReplaceLevelObject);
    ExpectTail(*r, {{u"Replace Level Object", nEPT_GroupBegin, u"Replace Level Object"},
                    {u"m_arrOnStartEvents", nEPT_Array, u"Array of start events"},
                    {u"m_arrOnFlyEvents", nEPT_Array, u"Array of flight events"},
                    {u"m_arrOnDropEvents", nEPT_Array, u"Array of drop events"},
                    {u"m_blFlySin", nEPT_Bool, u"Sin change speed"},
                    {u"m_fFlyingSpeed", nEPT_Float, u"Flying Speed"},
                    {u"m_fAngleSpeed", nEPT_Float, u"Angle Speed"},
                    {u"m_blScale", nEPT_Bool, u"Enable Scale State"},
                    {u"m_blFly", nEPT_Bool, u"Enable Fly State"},
                    {u"m_nFlyLOFlagsOn", nEPT_Flags, u"On Drop FlyLO flags ON"},
                    {u"m_nFlyLOFlagsOff", nEPT_Flags, u"On Drop FlyLO flags OFF"},
                    {u"m_nFlyLOAvailableFlagsOn", nEPT_Flags, u"On Drop FlyLO available flags ON"},
                    {u"m_nFlyLOAvailableFlagsOff", nEPT_Flags, u"On Drop FlyLO available flags OFF"},
                    {u"str_help", nEPT_HelpText, u"Help"},
                    {u"__Replace Level Object", nEPT_GroupEnd, u"Replace Level Object"}},
               kBaseCount + 3);
    // Each of the three event arrays is bound to its own member.
    ExerciseEventArray(*r, u"m_arrOnStartEvents", r->m_arrOnStartEvents);
    ExerciseEventArray(*r, u"m_arrOnFlyEvents", r->m_arrOnFlyEvents);
    ExerciseEventArray(*r, u"m_arrOnDropEvents", r->m_arrOnDropEvents);
    // Insert at a position is refused for these arrays; elements are added through kind-based adds
    // or appended values.
    EXPECT_FALSE(r->InsertArrayElement(u"m_arrOnDropEvents", 0));

    // The flag masks list the level-object flags and take an int or flags value.
    ASSERT_EQ(r->GetFlagCount(u"m_nFlyLOFlagsOn"), 26);
    EXPECT_EQ(ParamsText(r->GetFlagNames(u"m_nFlyLOFlagsOff")[5]), u"Visible");
    EXPECT_EQ(r->GetFlagValues(u"m_nFlyLOAvailableFlagsOff")[5], static_cast<int32_t>(kFlagVisible));
    CEditParamValue v;
    // A flags value sets the whole mask, here two flags together.
    v.SetFlags(static_cast<int32_t>(kFlagEnable | kFlagVisible));
    ASSERT_TRUE(r->SetParamValue(u"m_nFlyLOFlagsOn", v));
    EXPECT_EQ(r->m_nFlyLOFlagsOn, kFlagEnable | kFlagVisible);
    // A flags entry also accepts a plain int and stores it as the unsigned mask.
    v.SetInt(static_cast<int32_t>(kFlagAlphaFadeOut));
    ASSERT_TRUE(r->SetParamValue(u"m_nFlyLOAvailableFlagsOff", v));
    EXPECT_EQ(r->m_nFlyLOAvailableFlagsOff, static_cast<uint32_t>(kFlagAlphaFadeOut));
    // A float is refused for a flags entry; the same value is then reused for the float setting
    // below.
    v.SetFloat(2.0f);
    EXPECT_FALSE(r->SetParamValue(u"m_nFlyLOFlagsOff", v));

    // Bool and float settings take only their own kind of value.
    ASSERT_TRUE(r->SetParamValue(u"m_fFlyingSpeed", v));
    EXPECT_FLOAT_EQ(r->m_fFlyingSpeed, 2.0f);
    // The float is refused for the bool, which keeps its default of true.
    EXPECT_FALSE(r->SetParamValue(u"m_blFly", v));
    EXPECT_TRUE(r->m_blFly);
    v.SetBool(false);
    ASSERT_TRUE(r->SetParamValue(u"m_blFly", v));
    EXPECT_FALSE(r->m_blFly);
    // A bool is refused for a float entry, and the help entry refuses writes; it can only be read.
    EXPECT_FALSE(r->SetParamValue(u"m_fAngleSpeed", v));
    EXPECT_FALSE(r->SetParamValue(u"str_help", v));
    CEditParamValue help;
    ASSERT_TRUE(r->GetParamValue(u"str_help", help));
    // m_blEnable is not in the replace group, so its bool type comes from one of the entries
    // before it.
    EXPECT_EQ(r->GetParamType(u"m_blEnable"), nEPT_Bool);
}
