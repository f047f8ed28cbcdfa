// The editor tables of the scene controls: what each lists, in which order and
// of which type, and what setting a value or editing a list does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/button_object.h"
#include "objects/controls_support.h"
#include "objects/lever.h"
#include "objects/lights_trigger.h"
#include "objects/sequence_trigger.h"
#include "objects/fish_layer.h"
#include "level/event_array.h"
#include "objects/skip_button.h"

using namespace controlstest;

namespace {

// Checks the editor parameter tables of the scene controls: the button, the skip button, the lever
// and its positions, the lights trigger with its inputs and lights, the sequence trigger and the
// fish layer. ExpectGroup finds an object's group by name, checks that it comes after the given
// base group end, and checks that its rows follow one another in order up to the "__" closing
// entry. ExpectEventArray drives an event list through the editor array operations while watching
// the CGEventList member. Each test then sets values through SetParamValue, checks which value
// kinds are refused, and reads results back through GetParamValue or the object's own members. A
// null caption in a row skips the caption check.
struct ControlsRow {
    const char16_t* name;
    EEditParamType type;
    const char16_t* caption;
};

// The rows of the group, from its opening entry to its closing "__" entry,
// follow each other in this order, and the group comes after the base's.
void ExpectGroup(const CEditParams& o, const char16_t* group, const std::vector<ControlsRow>& rows,
                 const char16_t* baseGroupEnd)
{
    // Scans every name; if a name appears more than once, the last match is the one used.
    const int count = o.GetParamCount();
    int begin = -1;
    int baseEnd = -1;
    for (int i = 0; i < count; ++i) {
        const std::u16string n = o.GetParamName(i);
        if (n == group)
            begin = i;
        // If no entry has this name, baseEnd stays -1 and the order check below passes. The lever
        // state, lever input and light state calls pass an empty name in this way because those
        // objects have no base group.
        if (n == baseGroupEnd)
            baseEnd = i;
    }
    ASSERT_GE(begin, 0);
    EXPECT_LT(baseEnd, begin);
    EXPECT_EQ(o.GetParamType(group), nEPT_GroupBegin);
    for (size_t k = 0; k < rows.size(); ++k) {
        const ControlsRow& r = rows[k];
        // The name's char16_t units are narrowed one by one into a trace label.
        SCOPED_TRACE(std::string(r.name, r.name + std::char_traits<char16_t>::length(r.name)));
        // Rows must sit directly after the opening entry, with no gaps, in the listed order.
        const int i = begin + 1 + static_cast<int>(k);
        ASSERT_LT(i, count);
        EXPECT_EQ(std::u16string(o.GetParamName(i)), r.name);
        EXPECT_EQ(o.GetParamType(r.name), r.type);
        // Buttons are listed with a null caption, so only their name and type are checked.
        if (r.caption) {
            EXPECT_EQ(std::u16string(o.GetParamCaption(r.name)), r.caption);
        }
    }
    const int end = begin + 1 + static_cast<int>(rows.size());
    ASSERT_LT(end, count);
    // The closing entry is the group name with "__" in front and must directly follow the last
    // row.
    EXPECT_EQ(std::u16string(o.GetParamName(end)), std::u16string(u"__") + group);
    EXPECT_EQ(o.GetParamType(o.GetParamName(end)), nEPT_GroupEnd);
}

// An event list edited through the array operations: add of each end kind,
// swap, remove and clear.
void ExpectEventArray(CEditParams& o, const char16_t* name, const CGEventList& list)
{
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    EXPECT_EQ(o.GetParamType(name), nEPT_Array);
    EXPECT_EQ(o.GetArrayElementType(name), nEPT_Object);
    // The kind count must be exactly 24 before any kind-based add is tried.
    ASSERT_EQ(o.GetArrayKindCount(name), 24);
    EXPECT_EQ(o.GetArraySize(name), 0);
    // Trace: the two adds give [CmdString, Cmd], with id 99 refused. The swap gives [Cmd,
    // CmdString]. Removing index 2 fails and removing 0 leaves [CmdString]. A Sound event is then
    // added so that the clear empties a non-empty list.
    EXPECT_TRUE(o.AddArrayElementOfKind(name, EGLEID_CmdStringEvent));
    EXPECT_TRUE(o.AddArrayElementOfKind(name, EGLEID_CmdEvent));
    EXPECT_FALSE(o.AddArrayElementOfKind(name, 99));
    ASSERT_EQ(o.GetArraySize(name), 2);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0)->GetEventID(), EGLEID_CmdStringEvent);
    EXPECT_TRUE(o.SwapArrayElements(name, 0, 1));
    EXPECT_EQ(list.GetAt(0)->GetEventID(), EGLEID_CmdEvent);
    CEditParamValue v;
    // The element read through the editor must be the same pointer the list holds at index 1.
    ASSERT_TRUE(o.GetArrayElement(name, 1, v));
    EXPECT_EQ(v.PeekObject(), list.GetAt(1));
    EXPECT_FALSE(o.RemoveArrayElement(name, 2));
    EXPECT_TRUE(o.RemoveArrayElement(name, 0));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->GetEventID(), EGLEID_CmdStringEvent);
    EXPECT_TRUE(o.AddArrayElementOfKind(name, EGLEID_SoundEvent));
    EXPECT_TRUE(o.ClearArray(name));
    EXPECT_EQ(o.GetArraySize(name), 0);
}

// The tests use the fixture's m_renderer, Quad and Place helpers.
class ControlsParamsTest : public ControlsLevel {};

} // namespace

TEST_F(ControlsParamsTest, ButtonListsPositionFourPicturesAndThreeEventLists)
{
    auto b = CRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
    ExpectGroup(*b, u"Button Level Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_GeometryNormal", nEPT_Object, u"Normal geometry"},
                 {u"m_GeometryOver", nEPT_Object, u"Over geometry"},
                 {u"m_GeometryClick", nEPT_Object, u"Click geometry"},
                 {u"m_GeometryDisable", nEPT_Object, u"Disable geometry"},
                 {u"m_arrOnClickEvents", nEPT_Array, u"Events on click"},
                 {u"m_arrOnOverEvents", nEPT_Array, u"Events on over"},
                 {u"m_arrOnMouseLeaveEvents", nEPT_Array, u"Events on mouse leave"}},
                u"__Common properties");

    CEditParamValue pos;
    // The position set through the table is the one GetRawPosition returns.
    pos.SetVector3({1, 2, 3});
    ASSERT_TRUE(b->SetParamValue(u"m_vPos", pos));
    EXPECT_EQ(b->GetRawPosition().y, 2);

    // Each picture slot: editor flags of drawable geometries; setting keeps a
    // reference to the new one and lets go of the old; null empties; a foreign
    // object or a value of another type is refused.
    const char16_t* slots[] = {u"m_GeometryNormal", u"m_GeometryOver", u"m_GeometryClick", u"m_GeometryDisable"};
    // The slot order matches GetGeometry(i): index 0 is normal, 1 over, 2 click and 3 disable.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b->GetParamEditFlags(slots[i]), 0x300);
        // A fresh quad for each slot, so each check sees its own pointer.
        auto q = Quad(m_renderer.Get(), 0, 0, 1, 1);
        CEditParamValue v;
        v.SetObject(q.Get());
        ASSERT_TRUE(b->SetParamValue(slots[i], v));
        EXPECT_EQ(b->GetGeometry(i), q.Get());
        CEditParamValue back;
        ASSERT_TRUE(b->GetParamValue(slots[i], back));
        EXPECT_EQ(back.PeekObject(), q.Get());
        CEditParamValue foreign;
        // The button itself is an object but not a geometry; it is refused, and the slot keeps q.
        foreign.SetObject(b.Get());
        EXPECT_FALSE(b->SetParamValue(slots[i], foreign));
        EXPECT_EQ(b->GetGeometry(i), q.Get());
        CEditParamValue none;
        // A null object empties the slot rather than being refused.
        none.SetObject(nullptr);
        ASSERT_TRUE(b->SetParamValue(slots[i], none));
        EXPECT_EQ(b->GetGeometry(i), nullptr);
        // pos holds a vector value, which a geometry slot refuses.
        EXPECT_FALSE(b->SetParamValue(slots[i], pos));
    }

    ExpectEventArray(*b, u"m_arrOnClickEvents", b->m_arrOnClickEvents);
    ExpectEventArray(*b, u"m_arrOnOverEvents", b->m_arrOnOverEvents);
    ExpectEventArray(*b, u"m_arrOnMouseLeaveEvents", b->m_arrOnMouseLeaveEvents);
    // The base's entries still answer: the name is the base's "Object ID".
    CEditParamValue name;
    name.SetString(u"ok_btn");
    ASSERT_TRUE(b->SetParamValue(u"m_nOBJID", name));
    EXPECT_EQ(std::u16string(b->GetName()), u"ok_btn");
}

TEST_F(ControlsParamsTest, SkipButtonListsItsFillAndReloadsOnANewTextureName)
{
    auto b = CRefPtr<CGSkipButtonLevelObject>::Adopt(new CGSkipButtonLevelObject());
    ExpectGroup(*b, u"SkipButton Level Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_strTexFilename", nEPT_FileName, u"Texture Filename"},
                 {u"m_rcButtonRect", nEPT_Rect, u"Button Rect"},
                 {u"m_fDelayTime", nEPT_Float, u"Delay Time"},
                 {u"m_nFillMode", nEPT_Enum, u"Progress Fill Mode"},
                 {u"m_dwFillColor", nEPT_Color, u"Progress Fill Color"},
                 {u"m_fMinFillPercent", nEPT_Float, u"Min Fill %"},
                 {u"m_fMaxFillPercent", nEPT_Float, u"Max Fill %"},
                 {u"m_arrEvents", nEPT_Array, u"Events on click"}},
                u"__Common properties");

    // The fill mode's four names and values; the enum queries of other
    // properties are the base's.
    ASSERT_EQ(b->GetEnumCount(u"m_nFillMode"), 4);
    EXPECT_EQ(std::u16string(b->GetEnumNames(u"m_nFillMode")[3]), u"BottomToTop");
    EXPECT_EQ(b->GetEnumValues(u"m_nFillMode")[2], 2);
    // Other entries answer with no enum values, so a count of 0.
    EXPECT_EQ(b->GetEnumCount(u"m_fDelayTime"), 0);
    CEditParamValue mode;
    mode.SetInt(3);
    ASSERT_TRUE(b->SetParamValue(u"m_nFillMode", mode));
    EXPECT_EQ(b->m_nFillMode, CGSkipButtonLevelObject::kFillBottomToTop);

    // The colour is edited as four floats and kept as an ARGB word.
    CEditParamValue color;
    ASSERT_TRUE(b->GetParamValue(u"m_dwFillColor", color));
    EXPECT_EQ(color.m_nType, nEPT_Color);
    EXPECT_EQ(PackARGB(color.m_Color), 0xC8DDDDDDu);
    // Round trip: the word is unpacked to the editor's colour, set, and stored packed again
    // unchanged.
    color.SetColor(UnpackARGB(0x80102030u));
    ASSERT_TRUE(b->SetParamValue(u"m_dwFillColor", color));
    EXPECT_EQ(b->m_dwFillColor, 0x80102030u);

    // A new texture name is kept and loaded at once: without a renderer, or
    // for a file that is not there, no texture is held afterwards.
    CEditParamValue file;
    file.SetFileName(u"no_such_skip.png", kEditFilterImage);
    ASSERT_TRUE(b->SetParamValue(u"m_strTexFilename", file));
    EXPECT_EQ(std::u16string(b->m_strTexFilename.c_str()), u"no_such_skip.png");
    EXPECT_FALSE(b->HasTexture());
    b->SetDevices(m_renderer.Get(), nullptr);
    ASSERT_TRUE(b->SetParamValue(u"m_strTexFilename", file));
    EXPECT_FALSE(b->HasTexture());
    CEditParamValue back;
    ASSERT_TRUE(b->GetParamValue(u"m_strTexFilename", back));
    // The value read back is typed as a file name and carries the stored name.
    EXPECT_EQ(back.m_nType, nEPT_FileName);
    EXPECT_EQ(std::u16string(back.m_strValue.c_str()), u"no_such_skip.png");

    ExpectEventArray(*b, u"m_arrEvents", b->m_arrEvents);
}

TEST_F(ControlsParamsTest, LeverListsItsPositionsAndEachPositionItsOwnTable)
{
    auto l = CRefPtr<CGLeverLevelObject>::Adopt(new CGLeverLevelObject());
    ExpectGroup(*l, u"Lever Level Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_vScale", nEPT_Vector3, u"Scale"},
                 {u"m_fAngleZ", nEPT_Float, u"AngleZ"},
                 {u"m_arrLeverStates", nEPT_Array, u"States"},
                 {u"m_blAlwaysSendDefaultEvents", nEPT_Bool, u"Always Send Default Events"},
                 {u"m_arrDefaultEvents", nEPT_Array, u"Default Events"},
                 {u"m_nTrueStateID", nEPT_Int, u"True State ID"},
                 {u"m_nNumStates[ReadOnly]", nEPT_Int, u"Num States[ReadOnly]"},
                 {u"btnHelp", nEPT_HelpText, u"Help info"}},
                u"__Common properties");

    // The angle is shown in degrees and kept in radians.
    CEditParamValue angle;
    angle.SetFloat(90.0f);
    ASSERT_TRUE(l->SetParamValue(u"m_fAngleZ", angle));
    EXPECT_NEAR(l->GetAngleZ(), 1.5707963f, 1e-5f);
    CEditParamValue deg;
    ASSERT_TRUE(l->GetParamValue(u"m_fAngleZ", deg));
    EXPECT_NEAR(deg.m_fValue, 90.0f, 1e-3f);

    // Positions: one kind; each add appends a new default position; the
    // count follows and cannot be set.
    const char16_t* states = u"m_arrLeverStates";
    // The states array has a single kind, id 1083, named "Lever State"; any other id, such as 7,
    // is refused.
    ASSERT_EQ(l->GetArrayKindCount(states), 1);
    EXPECT_EQ(l->GetArrayKindID(states, 0), 1083);
    EXPECT_EQ(std::u16string(l->GetArrayKindName(states, 0)), u"Lever State");
    EXPECT_TRUE(l->AddArrayElementOfKind(states, 1083));
    EXPECT_TRUE(l->AddArrayElementOfKind(states, 1083));
    EXPECT_FALSE(l->AddArrayElementOfKind(states, 7));
    ASSERT_EQ(l->GetStateCount(), 2);
    CEditParamValue n;
    // The read-only count follows the number of states (2) and refuses a set.
    ASSERT_TRUE(l->GetParamValue(u"m_nNumStates[ReadOnly]", n));
    EXPECT_EQ(n.m_nValue, 2);
    n.SetInt(9);
    EXPECT_FALSE(l->SetParamValue(u"m_nNumStates[ReadOnly]", n));
    CGLeverState* first = l->GetState(0);
    // A new state starts with unit scale.
    EXPECT_EQ(first->m_vScale.x, 1.0f);
    // Trace: the first state is marked with x = 5. The swap moves it to index 1, and removing
    // index 0 moves it back to index 0.
    first->m_vPos = {5, 0, 0};
    EXPECT_TRUE(l->SwapArrayElements(states, 0, 1));
    EXPECT_EQ(l->GetState(1)->m_vPos.x, 5.0f);
    EXPECT_TRUE(l->RemoveArrayElement(states, 0));
    EXPECT_EQ(l->GetState(0)->m_vPos.x, 5.0f);
    EXPECT_TRUE(l->ClearArray(states));
    EXPECT_EQ(l->GetStateCount(), 0);

    ExpectEventArray(*l, u"m_arrDefaultEvents", l->m_arrDefaultEvents);

    // The help names the commands, one a line.
    CEditParamValue help;
    // The help text begins with the first command line (rfind at position 0 returning 0 means a
    // prefix match) and contains the other two in a row further on.
    ASSERT_TRUE(l->GetParamValue(u"btnHelp", help));
    const std::u16string text = help.m_strValue.c_str();
    EXPECT_EQ(text.rfind(u"CmdString Event Cmd 1:\n\n next_state_with_events\n", 0), 0u);
    EXPECT_NE(text.find(u"\nset_true_state_without_events\n next_state_with_check\n", 0), std::u16string::npos);

    // A position: eight entries, both markers included.
    auto s = CRefPtr<CGLeverState>::Adopt(new CGLeverState());
    // The total is the opening entry, the six rows and the closing entry: a position has no base
    // entries, so the empty base name is passed.
    EXPECT_EQ(s->GetParamCount(), 8);
    ExpectGroup(*s, u"Lever State Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_vScale", nEPT_Vector3, u"Scale"},
                 {u"m_fAngleZ", nEPT_Float, u"AngleZ"},
                 {u"m_GeometryNorm", nEPT_Object, u"Norm geometry"},
                 {u"m_GeometryOver", nEPT_Object, u"Over geometry"},
                 {u"m_arrEvents", nEPT_Array, u"Events"}},
                u"");
    EXPECT_EQ(s->GetParamEditFlags(u"m_GeometryOver"), 0x300);
    auto q = Quad(m_renderer.Get(), 0, 0, 1, 1);
    CEditParamValue g;
    g.SetObject(q.Get());
    ASSERT_TRUE(s->SetParamValue(u"m_GeometryOver", g));
    // Only the over slot was set; the norm slot stays empty.
    EXPECT_EQ(s->GetGeometry(CGLeverState::kOver), q.Get());
    EXPECT_EQ(s->GetGeometry(CGLeverState::kNorm), nullptr);
    g.SetObject(nullptr);
    // A null object empties the over slot again.
    ASSERT_TRUE(s->SetParamValue(u"m_GeometryOver", g));
    EXPECT_EQ(s->GetGeometry(CGLeverState::kOver), nullptr);
    ExpectEventArray(*s, u"m_arrEvents", s->m_arrEvents);
}

TEST_F(ControlsParamsTest, LightsTriggerListsInputsAndLightsAndEachTheirFields)
{
    auto t = CRefPtr<CGLightsTriggerLevelObject>::Adopt(new CGLightsTriggerLevelObject());
    ExpectGroup(*t, u"LightsTrigger Level Object",
                {{u"m_arrLeverInput", nEPT_Array, u"Lever Input"}, {u"m_arrLightStates", nEPT_Array, u"Light States"}},
                u"__Common properties");

    struct ListCase {
        const char16_t* name;
        int32_t id;
        const char16_t* kind;
    };
    // Each list accepts only its own kind id: inputs take 1085 and lights take 1086. 1087 is
    // refused for both, and each element's class id equals its kind id.
    for (const ListCase& c : {ListCase{u"m_arrLeverInput", 1085, u"Lever Input"},
                              ListCase{u"m_arrLightStates", 1086, u"Light State"}}) {
        ASSERT_EQ(t->GetArrayKindCount(c.name), 1);
        EXPECT_EQ(t->GetArrayKindID(c.name, 0), c.id);
        EXPECT_EQ(std::u16string(t->GetArrayKindName(c.name, 0)), c.kind);
        EXPECT_TRUE(t->AddArrayElementOfKind(c.name, c.id));
        EXPECT_TRUE(t->AddArrayElementOfKind(c.name, c.id));
        EXPECT_FALSE(t->AddArrayElementOfKind(c.name, 1087));
        EXPECT_EQ(t->GetArraySize(c.name), 2);
        CEditParamValue v;
        ASSERT_TRUE(t->GetArrayElement(c.name, 1, v));
        ASSERT_NE(v.PeekObject(), nullptr);
        EXPECT_EQ(v.PeekObject()->GetClassID(), c.id);
    }
    // After the loop both lists hold two elements; light 0 is a fresh default with a true light
    // value, and input 1 has no indexes.
    EXPECT_TRUE(t->GetLight(0)->m_blTrueLightValue);  // a new default light
    EXPECT_EQ(t->GetInput(1)->m_arrIndexes.GetCount(), 0u);
    CGLightStateObject* second = t->GetLight(1);
    // The swap exchanges the stored pointers, so light 1 is now at index 0.
    EXPECT_TRUE(t->SwapArrayElements(u"m_arrLightStates", 0, 1));
    EXPECT_EQ(t->GetLight(0), second);
    // Removing index 1 leaves one light, and clearing the inputs leaves none.
    EXPECT_TRUE(t->RemoveArrayElement(u"m_arrLightStates", 1));
    EXPECT_EQ(t->GetLightCount(), 1);
    EXPECT_TRUE(t->ClearArray(u"m_arrLeverInput"));
    EXPECT_EQ(t->GetInputCount(), 0);

    // An input's light indexes as text: read joined by commas, set piece by
    // piece, pieces without a leading number skipped.
    auto in = CRefPtr<CGLeverInput>::Adopt(new CGLeverInput());
    ExpectGroup(*in, u"Lever Input Object", {{u"m_strLightIndexes", nEPT_String, u"Light Indexes"}}, u"");
    CEditParamValue text;
    // Trace: "1" gives 1, " 3" gives 3, "x" and the empty piece give nothing, "5z" gives its
    // leading 5 and "-2" gives -2, so the indexes read back as "1,3,5,-2".
    text.SetString(u"1, 3,x,,5z,-2");
    ASSERT_TRUE(in->SetParamValue(u"m_strLightIndexes", text));
    CEditParamValue back;
    ASSERT_TRUE(in->GetParamValue(u"m_strLightIndexes", back));
    EXPECT_EQ(std::u16string(back.m_strValue.c_str()), u"1,3,5,-2");
    // An empty string clears all indexes.
    text.SetString(u"");
    ASSERT_TRUE(in->SetParamValue(u"m_strLightIndexes", text));
    EXPECT_EQ(in->m_arrIndexes.GetCount(), 0u);

    auto light = CRefPtr<CGLightStateObject>::Adopt(new CGLightStateObject());
    ExpectGroup(*light, u"Light State Object",
                {{u"m_blLightOn", nEPT_Bool, u"Light ON"},
                 {u"m_blTrueLightValue", nEPT_Bool, u"True Light"},
                 {u"m_arrONEvents", nEPT_Array, u"ON Events"},
                 {u"m_arrOFFEvents", nEPT_Array, u"OFF Events"}},
                u"");
    CEditParamValue on;
    // The bool entry sets the member directly.
    on.SetBool(true);
    ASSERT_TRUE(light->SetParamValue(u"m_blLightOn", on));
    EXPECT_TRUE(light->m_blLightOn);
    ExpectEventArray(*light, u"m_arrONEvents", light->m_arrONEvents);
    ExpectEventArray(*light, u"m_arrOFFEvents", light->m_arrOFFEvents);
}

TEST_F(ControlsParamsTest, SequenceTriggerEditsItsCodeAsTextAndHasInitAndSkipButtons)
{
    // Place is used for this object and for the fish layer; the other tests build their objects
    // directly.
    auto t = Place(new CGSequenceTriggerLevelObject());
    ExpectGroup(*t, u"Sequence Trigger",
                {{u"m_nCurIndex", nEPT_Int, u"CurIndex (Read Only)"},
                 {u"m_arrSequence", nEPT_String, u"Sequence (1-2-3-...)"},
                 {u"m_pOnCorrectEvents", nEPT_Object, u"On Correct Events"},
                 {u"m_pOnIncorrectEvents", nEPT_Object, u"On Incorrect Events"},
                 {u"m_pOnCompleteEvents", nEPT_Object, u"On Complete Events"},
                 {u"Init", nEPT_Button, nullptr},
                 {u"Skip", nEPT_Button, nullptr}},
                u"__Common properties");

    // The code as text: numbers joined by "-"; a minus always separates and
    // pieces without a leading number add nothing.
    CEditParamValue text;
    // Trace: "3", "1", "4" and "0" each add a number and "x" adds nothing, so the length is 4 and
    // the text reads back as "3-1-4-0".
    text.SetString(u"3-1-x-4-0");
    ASSERT_TRUE(t->SetParamValue(u"m_arrSequence", text));
    EXPECT_EQ(t->GetLength(), 4);
    CEditParamValue back;
    ASSERT_TRUE(t->GetParamValue(u"m_arrSequence", back));
    EXPECT_EQ(std::u16string(back.m_strValue.c_str()), u"3-1-4-0");

    // The index reads and cannot be set.
    t->EnterNumber(3);
    CEditParamValue index;
    ASSERT_TRUE(t->GetParamValue(u"m_nCurIndex", index));
    EXPECT_EQ(index.m_nValue, 1);
    index.SetInt(3);
    // The read-only index refuses the set and keeps 1.
    EXPECT_FALSE(t->SetParamValue(u"m_nCurIndex", index));
    EXPECT_EQ(t->m_nCurIndex, 1);

    // Skip completes (a code with a 0 can only be completed so); Init starts over.
    CEditParamValue press;
    press.SetButton();
    // Skip moves the index to the code's length, 4. The solved-state bits of the flags become
    // those bits as far as the available flags allow them.
    ASSERT_TRUE(t->SetParamValue(u"Skip", press));
    EXPECT_EQ(t->m_nCurIndex, 4);
    EXPECT_EQ(t->m_nFlags & kSolvedStateBits, kSolvedStateBits & t->m_nAvailableFlags);
    // Init returns the index to 0 and clears every solved-state bit.
    ASSERT_TRUE(t->SetParamValue(u"Init", press));
    EXPECT_EQ(t->m_nCurIndex, 0);
    EXPECT_EQ(t->m_nFlags & kSolvedStateBits, 0u);

    // The event arrays: read as held, replaced by another array (a new
    // reference kept), emptied by null, a foreign object refused.
    EXPECT_EQ(t->GetParamEditFlags(u"m_pOnCorrectEvents"), 1075);
    CEditParamValue held;
    ASSERT_TRUE(t->GetParamValue(u"m_pOnCompleteEvents", held));
    // The value read is the array the object holds, not a copy.
    EXPECT_EQ(held.PeekObject(), t->m_pOnCompleteEvents);
    auto other = CRefPtr<CGEventArray>::Adopt(new CGEventArray());
    CEditParamValue v;
    v.SetObject(other.Get());
    // The new array replaces the held one.
    ASSERT_TRUE(t->SetParamValue(u"m_pOnCompleteEvents", v));
    EXPECT_EQ(t->m_pOnCompleteEvents, other.Get());
    // The trigger itself is not an event array; it is refused, and other stays held.
    v.SetObject(t.Get());
    EXPECT_FALSE(t->SetParamValue(u"m_pOnCompleteEvents", v));
    EXPECT_EQ(t->m_pOnCompleteEvents, other.Get());
    v.SetObject(nullptr);
    ASSERT_TRUE(t->SetParamValue(u"m_pOnIncorrectEvents", v));
    EXPECT_EQ(t->m_pOnIncorrectEvents, nullptr);
    // 9 is not the first number of the code, and the index stays at 0 after Init.
    t->EnterNumber(9);  // a wrong number without its array: nothing sent, no crash
    EXPECT_EQ(t->m_nCurIndex, 0);
}

TEST_F(ControlsParamsTest, FishLayerListsItsShoalSettingsAfterTheContainersAndInitStartsANewShoal)
{
    auto layer = Place(new CGFishLayerLevelObject());
    // The fish layer's group follows the container's group end, after the container's own entries.
    ExpectGroup(*layer, u"Fish Layer Level Object",
                {{u"m_rcGame", nEPT_Rect, u"Fish Layer Rect"},
                 {u"m_nMinFishCount", nEPT_Int, u"Min Fish Count"},
                 {u"m_nMaxFishCount", nEPT_Int, u"Max Fish Count"},
                 {u"m_fFishMinSpeed", nEPT_Float, u"Fish Min Speed"},
                 {u"m_fFishMaxSpeed", nEPT_Float, u"Fish Max Speed"},
                 {u"m_fFishMinAccel", nEPT_Float, u"Fish Min Accel"},
                 {u"m_fFishMaxAccel", nEPT_Float, u"Fish Max Accel"},
                 {u"m_fFishSpeedOne", nEPT_Float, u"Fish Speed One"},
                 {u"m_fTimeFactor", nEPT_Float, u"Time Factor"},
                 {u"m_fUpdatePriod", nEPT_Float, u"Update Priod"},
                 {u"m_fScaleFactor", nEPT_Float, u"Scale Factor"},
                 {u"m_btnInit", nEPT_Button, u"Init"}},
                u"__Container Level Object");

    CEditParamValue rect;
    CGRect game;
    // The rectangle is stored as given, right edge 800.
    game.Set(0, 0, 800, 600);
    rect.SetRect(game);
    ASSERT_TRUE(layer->SetParamValue(u"m_rcGame", rect));
    EXPECT_EQ(layer->m_rcGame.right, 800);
    CEditParamValue count;
    // Min and max are both 2, which makes the target count exactly 2 below.
    count.SetInt(2);
    ASSERT_TRUE(layer->SetParamValue(u"m_nMinFishCount", count));
    ASSERT_TRUE(layer->SetParamValue(u"m_nMaxFishCount", count));
    CEditParamValue wrong;
    // A float is refused for the int entry, and the max keeps 2.
    wrong.SetFloat(7.0f);
    EXPECT_FALSE(layer->SetParamValue(u"m_nMaxFishCount", wrong));
    EXPECT_EQ(layer->m_nMaxFishCount, 2);

    // Init: every child waiting, then the target count launched.
    for (int i = 0; i < 3; ++i) {
        auto fish = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
        layer->AddChild(fish.Get());
    }
    // Before Init no child is counted as swimming or waiting.
    EXPECT_EQ(layer->GetSwimmingCount() + layer->GetWaitingCount(), 0);
    CEditParamValue press;
    // The button entry reads as true and accepts that value back as a press.
    ASSERT_TRUE(layer->GetParamValue(u"m_btnInit", press));
    EXPECT_TRUE(press.m_blValue);
    // Init launches the target count of 2 children; the third child of the three stays waiting.
    ASSERT_TRUE(layer->SetParamValue(u"m_btnInit", press));
    EXPECT_EQ(layer->GetTargetCount(), 2);
    EXPECT_EQ(layer->GetSwimmingCount(), 2);
    EXPECT_EQ(layer->GetWaitingCount(), 1);
}
