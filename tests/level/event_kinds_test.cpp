// The kind table, copying between kinds, and the editor properties of events.

#include <gtest/gtest.h>

#include <string>

#include "core/chanel_data.h"
#include "event_bytes.h"
#include "level/appear_event.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/replace_events.h"
#include "level/sys_command.h"

using namespace QX20;
using namespace leveltest;

namespace {

// Turns a possibly null name into a string, using "(null)" for null, so a missing name fails the
// comparison with a readable value instead of building a std::u16string from a null pointer.
std::u16string U(const char16_t* s) { return s ? s : u"(null)"; }
// Same for the engine's string type, read through c_str(), so both overloads give EXPECT_EQ a
// std::u16string to compare.
std::u16string U(const CGString& s) { return s.c_str(); }

} // namespace

// For each kind index, the factory result must match the table row at that index. It checks the
// class id, default name, frame address and handler. It also checks for a handler index of -1, an
// unprocessed state, a single reference, and editor entries laid out common group first, then the
// kind's own group.
TEST(EventKinds, FactoryBuildsEveryKindWithItsTableDefaults)
{
    // One expected row per kind. Rows are listed in kind order, which is not class id order: row
    // 12 (class 1069) comes before row 13 (class 1061).
    struct Row {
        int classId;
        const char16_t* name;
        int frameAddr;
        int handler;
    };
    const Row rows[kEventKindCount] = {
        {1052, u"cmd_event_", 5, 3},          {1053, u"logic_event_", 1, 1},       {1054, u"snd_event_", 1, 1},
        {1055, u"anim_event_", 1, 1},         {1056, u"cmdstr_event_", 1, 1},      {1057, u"create_ps_event_", 1, 3},
        {1058, u"counter_event_", 1, 1},      {1059, u"logicvar_event_", 1, 4},    {1060, u"move_event_", 1, 1},
        {1064, u"clone_obj_event_", 1, 3},    {1065, u"replace_obj_event_", 1, 3}, {1067, u"add_to_inv_obj_event_", 1, 3},
        {1069, u"appear_", 1, 1},             {1061, u"change_event_", 1, 1},      {1062, u"show_dialog_event_", 5, 3},
        {1063, u"hint_event_", 1, 3},         {1066, u"autoreplace_obj_event_", 1, 3},
        {1068, u"autoadd_to_inv_obj_event_", 1, 3},                                {1070, u"rule_event_", 1, 1},
        {1071, u"chanel_event_", 5, 3},       {1072, u"targetlist_event_", 1, 1},  {1070, u"ispy_event_", 1, 4},
        {1073, u"color_event_", 1, 1},        {1077, u"syscmd_event_", 5, 3},
    };
    // kind runs from 0 to kEventKindCount-1 and is the same index used for rows, so row k
    // describes the event CreateEvent(k) builds.
    for (int kind = 0; kind < kEventKindCount; ++kind) {
        SCOPED_TRACE(kind);
        // Adopt takes over the reference CreateEvent returns without adding one, which is why the
        // count checked below is 1.
        auto e = CRefPtr<CGEvent>::Adopt(CreateEvent(kind));
        ASSERT_TRUE(e);
        // Every kind must come back as a level event; a null here stops this iteration before the
        // field checks.
        CGLevelEvent* le = AsLevelEvent(e.Get());
        ASSERT_NE(le, nullptr);
        EXPECT_EQ(le->GetEventID(), kind);
        EXPECT_EQ(le->GetClassID(), rows[kind].classId);
        EXPECT_EQ(U(le->m_strEventName), rows[kind].name);
        EXPECT_EQ(le->m_nFrameAddr, rows[kind].frameAddr);
        EXPECT_EQ(le->m_nEventHandler, rows[kind].handler);
        EXPECT_EQ(le->m_nLVMHandlerIndex, -1);
        EXPECT_FALSE(le->IsProcessed());
        EXPECT_EQ(le->GetRefCount(), 1);
        // Every kind lists the eleven common entries first, then one group of its own.
        EXPECT_EQ(U(le->GetParamName(0)), u"Common properties");
        EXPECT_EQ(U(le->GetParamName(10)), u"__Common properties");
        // The last entry must be a closing marker, and stripping its "__" gives the caption of the
        // kind's own group.
        const std::u16string last = U(le->GetParamName(le->GetParamCount() - 1));
        EXPECT_EQ(last.substr(0, 2), u"__");
        // The kind's own group opens right after the common group, at 11, except for the appear
        // event, whose own group opens at 17 with six entries before it. Example: a sound event
        // has 15 entries, so its group opens at 11 and its closing marker is entry 14.
        EXPECT_EQ(U(le->GetParamName(11 + (kind == EGLEID_AppearLOEvent ? 6 : 0))), last.substr(2));
    }
    // 24 is one past the last kind and -1 is below the first; both factories return null for
    // either rather than an event.
    EXPECT_EQ(CreateEvent(24), nullptr);
    EXPECT_EQ(CreateEvent(-1), nullptr);
    EXPECT_EQ(NewLevelEvent(24), nullptr);
    // Kind 12 is the appear_ row of the table; its display name differs from its default event
    // name.
    EXPECT_EQ(U(GetEventKindName(12)), u"AppearLO Event");

    // The preset helper builds a command event already set to SetActiveFrame, while a plain
    // command event starts at EGCEC_None.
    auto active = CRefPtr<CGCmdEvent>::Adopt(CGCmdEvent::MakeSetActiveFrame());
    EXPECT_EQ(active->m_nCmdID, EGCEC_SetActiveFrame);
    EXPECT_EQ(New<CGCmdEvent>(EGLEID_CmdEvent)->m_nCmdID, EGCEC_None);
}

// Across kinds, CopyFrom copies only the shared fields and appends object id lists. It leaves the
// target's own fields, id and processed state alone. Within a kind, held objects and event lists
// are rebuilt as copies.
TEST(EventKinds, CopiesTakeTheCommonPartFromAnyKindAndThePayloadFromTheirOwn)
{
    auto move = New<CGMoveEvent>(EGLEID_MoveEvent);
    move->m_strLOID.Assign(u"obj");
    move->m_arrStrLOIDS.Add(u"first");
    move->m_nLVMHandlerIndex = 3;
    move->m_vPos = {5, 6, 7};
    move->SetProcessed(true);

    // A source of another kind gives only the common part; object ids are appended.
    auto counter = New<CGCounterEvent>(EGLEID_CounterEvent);
    counter->m_arrStrLOIDS.Add(u"mine");
    counter->m_nValue = 9;
    // The target keeps its kind and payload: m_nValue stays 9, and the ids become "mine" followed
    // by the source's "first".
    counter->CopyFrom(move.Get());
    EXPECT_EQ(U(counter->m_strLOID), u"obj");
    EXPECT_EQ(U(counter->m_strEventName), u"move_event_");
    EXPECT_EQ(counter->m_nLVMHandlerIndex, 3);
    ASSERT_EQ(counter->m_arrStrLOIDS.GetCount(), 2u);
    EXPECT_EQ(U(counter->m_arrStrLOIDS.GetText(0)), u"mine");
    EXPECT_EQ(U(counter->m_arrStrLOIDS.GetText(1)), u"first");
    EXPECT_EQ(counter->m_nValue, 9);
    EXPECT_EQ(counter->GetEventID(), EGLEID_CounterEvent);
    // The source was marked processed, but the processed state is not among the copied fields.
    EXPECT_FALSE(counter->IsProcessed());

    // The logic copy of an appear event keeps its masks; of a move event only the address.
    auto appear = New<CGAppearLOEvent>(EGLEID_AppearLOEvent);
    appear->m_nOn = 2;
    appear->m_nAvailableOff = 4;
    appear->m_blAppear = false;
    appear->m_strLOID.Assign(u"door");
    // MakeLogicEventCopy builds a new logic event from any event; from an appear event, the masks
    // come across along with the common part.
    auto logic = CRefPtr<CGLogicEvent>::Adopt(MakeLogicEventCopy(appear.Get()));
    ASSERT_TRUE(logic);
    EXPECT_EQ(logic->GetEventID(), EGLEID_LogicEvent);
    EXPECT_EQ(logic->m_nOn, 2);
    EXPECT_EQ(logic->m_nAvailableOff, 4);
    EXPECT_EQ(U(logic->m_strLOID), u"door");
    // A move event has no masks, so its logic copy keeps zero masks and takes only the common
    // part, such as the object id.
    auto fromMove = CRefPtr<CGLogicEvent>::Adopt(MakeLogicEventCopy(move.Get()));
    EXPECT_EQ(fromMove->m_nOn, 0);
    EXPECT_EQ(U(fromMove->m_strLOID), u"obj");
    EXPECT_EQ(MakeLogicEventCopy(nullptr), nullptr);
    // An appear event copied from a logic event takes the masks and keeps its own fields.
    auto appear2 = New<CGAppearLOEvent>(EGLEID_AppearLOEvent);
    // Copying from the logic event fills the appear event's masks, while m_blAppear keeps its
    // default of true.
    appear2->CopyFrom(logic.Get());
    EXPECT_EQ(appear2->m_nOn, 2);
    EXPECT_TRUE(appear2->m_blAppear);

    // Channels, colour elements, list events and system commands are cloned, not shared.
    auto chanel = New<CGChanelDataEvent>(EGLEID_ChanelDataEvent);
    // CreateParamObject builds a channel of the given channel kind and stores it in the named
    // member.
    chanel->CreateParamObject(u"m_pChanelData", nCDK_CmdString);
    ASSERT_NE(chanel->m_pChanelData, nullptr);
    auto chanelClone = CRefPtr<CGLevelEvent>::Adopt(chanel->Clone());
    auto* cc = static_cast<CGChanelDataEvent*>(chanelClone.Get());
    ASSERT_NE(cc->m_pChanelData, nullptr);
    // The clone holds a different channel object of the same kind, and the original channel's
    // count stays 1, so the clone took no reference to it.
    EXPECT_NE(cc->m_pChanelData, chanel->m_pChanelData);
    EXPECT_EQ(cc->m_pChanelData->GetKind(), nCDK_CmdString);
    EXPECT_EQ(chanel->m_pChanelData->GetRefCount(), 1);
    auto empty = New<CGChanelDataEvent>(EGLEID_ChanelDataEvent);
    // Copying from an event with no channel empties the target's channel rather than keeping the
    // old one.
    cc->CopyFrom(empty.Get());
    EXPECT_EQ(cc->m_pChanelData, nullptr);

    auto color = New<CGColorEvent>(EGLEID_ColorEvent);
    // AddArrayElement returns the index of the new element, here 0, or a negative value when it
    // refuses.
    ASSERT_GE(color->AddArrayElement(u"m_arrColors"), 0);
    color->m_arrColors.GetAt(0)->m_dwColor = 0xFF102030;
    auto colorClone = CRefPtr<CGLevelEvent>::Adopt(color->Clone());
    auto* ccol = static_cast<CGColorEvent*>(colorClone.Get());
    ASSERT_EQ(ccol->m_arrColors.GetCount(), 1);
    // The clone's element is a separate object carrying the same colour word.
    EXPECT_NE(ccol->m_arrColors.GetAt(0), color->m_arrColors.GetAt(0));
    EXPECT_EQ(ccol->m_arrColors.GetAt(0)->m_dwColor, 0xFF102030u);

    auto replace = New<CGReplaceLOEvent>(EGLEID_ReplaceLOEvent);
    // The list takes a reference, raising move's count to 2.
    replace->m_arrOnDropEventsExt.Add(move.Get());
    auto replaceCopy = New<CGReplaceLOEvent>(EGLEID_ReplaceLOEvent);
    replaceCopy->m_arrOnDropEventsExt.Add(counter.Get());
    // The target's list is replaced, not appended to. The counter it held is released, back to one
    // reference. The only entry becomes a fresh, unprocessed copy of the move event, so move's
    // count stays at 2.
    replaceCopy->CopyFrom(replace.Get());
    ASSERT_EQ(replaceCopy->m_arrOnDropEventsExt.GetCount(), 1);
    CGLevelEvent* dropped = replaceCopy->m_arrOnDropEventsExt.GetAt(0);
    EXPECT_NE(dropped, move.Get());
    EXPECT_EQ(dropped->GetEventID(), EGLEID_MoveEvent);
    EXPECT_FALSE(dropped->IsProcessed());
    EXPECT_EQ(move->GetRefCount(), 2);
    EXPECT_EQ(counter->GetRefCount(), 1);

    auto targets = New<CGTargetListEvent>(EGLEID_TargetListEvent);
    targets->m_nCmd = 2;
    for (const char16_t* t : {u"t1", u"t2", u"t3"})
        targets->m_arrTargets.Add(t);
    auto targetsCopy = New<CGTargetListEvent>(EGLEID_TargetListEvent);
    targetsCopy->m_arrTargets.Add(u"t0");
    // Unlike the event list above, this string list is appended to: "t0" stays first and the three
    // copied names follow, giving four entries, while m_nCmd is overwritten.
    targetsCopy->CopyFrom(targets.Get());
    EXPECT_EQ(targetsCopy->m_nCmd, 2);
    ASSERT_EQ(targetsCopy->m_arrTargets.GetCount(), 4u);
    EXPECT_EQ(U(targetsCopy->m_arrTargets.GetText(3)), u"t3");

    auto sys = New<CGSysCommandEvent>(EGLEID_SysCommandEvent);
    // A new system-command event already holds a command with an events array, which this line
    // fills.
    sys->m_pSysCmd->m_pEventsArray->AddEvent(move.Get());
    auto sysClone = CRefPtr<CGLevelEvent>::Adopt(sys->Clone());
    auto* sc = static_cast<CGSysCommandEvent*>(sysClone.Get());
    ASSERT_NE(sc->m_pSysCmd, nullptr);
    EXPECT_NE(sc->m_pSysCmd, sys->m_pSysCmd);
    ASSERT_EQ(sc->m_pSysCmd->m_pEventsArray->GetCount(), 1);
    // The clone's command holds its own copy of the move event, not the same object.
    EXPECT_NE(sc->m_pSysCmd->m_pEventsArray->GetEvent(0), move.Get());
}

// Event arrays and system commands copy by cloning each held event; the test also covers null
// inputs, clearing, and adding by kind through the editor interface.
TEST(EventKinds, EventArraysAndCommandsCopyByCloning)
{
    auto a = New<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    auto array = CRefPtr<CGEventArray>::Adopt(new CGEventArray);
    array->AddEvent(a.Get());
    // The static Clone builds a new array holding copies of every event.
    auto copy = CRefPtr<CGEventArray>::Adopt(CGEventArray::Clone(array.Get()));
    ASSERT_EQ(copy->GetCount(), 1);
    EXPECT_NE(copy->GetEvent(0), a.Get());
    // AppendCopies adds copies after the existing entries, growing the copy from one entry to two;
    // a null source is refused.
    EXPECT_TRUE(copy->AppendCopies(array.Get()));
    EXPECT_EQ(copy->GetCount(), 2);
    EXPECT_FALSE(copy->AppendCopies(nullptr));
    // CopyFrom with null returns false but still leaves the array empty.
    EXPECT_FALSE(copy->CopyFrom(nullptr));
    EXPECT_EQ(copy->GetCount(), 0);
    // Cloning null gives an empty array rather than null, unlike CGSysCommand::Clone below.
    auto none = CRefPtr<CGEventArray>::Adopt(CGEventArray::Clone(nullptr));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetCount(), 0);

    EXPECT_EQ(array->GetParamCount(), 1);
    // An unknown list name is refused, and the real list keeps its entry.
    EXPECT_FALSE(array->ClearArray(u"m_arrOther"));
    EXPECT_EQ(array->GetCount(), 1);
    EXPECT_TRUE(array->ClearArray(u"m_arrEvents"));
    EXPECT_EQ(array->GetCount(), 0);
    // Clearing released the array's reference, so a is back to one.
    EXPECT_EQ(a->GetRefCount(), 1);
    // The array's only list accepts the 24 event kinds. Kind 9 is clone_obj_event_ in the kind
    // table, 24 is out of range, and inserting at a position is not offered.
    EXPECT_EQ(array->GetArrayKindCount(u"m_arrEvents"), 24);
    EXPECT_TRUE(array->AddArrayElementOfKind(u"m_arrEvents", 9));
    EXPECT_FALSE(array->AddArrayElementOfKind(u"m_arrEvents", 24));
    EXPECT_FALSE(array->InsertArrayElement(u"m_arrEvents", 0));
    EXPECT_EQ(array->GetEvent(0)->GetEventID(), 9);

    auto cmd = CRefPtr<CGSysCommand>::Adopt(new CGSysCommand);
    cmd->m_nCmdFlags = CGSysCommand::kFlagOneTime;
    cmd->m_pEventsArray->AddEvent(a.Get());
    // The clone keeps the flags and the default command id, and its array holds a copy of a rather
    // than a itself.
    auto other = CRefPtr<CGSysCommand>::Adopt(CGSysCommand::Clone(cmd.Get()));
    EXPECT_EQ(other->m_nCmdFlags, CGSysCommand::kFlagOneTime);
    EXPECT_EQ(U(other->m_strCmdID), u"SysCmd_");
    ASSERT_EQ(other->m_pEventsArray->GetCount(), 1);
    EXPECT_NE(other->m_pEventsArray->GetEvent(0), a.Get());
    // Clear drops the events array and empties the id, so the following CopyFrom must build a new
    // array rather than fill an existing one.
    other->Clear();
    EXPECT_EQ(other->m_pEventsArray, nullptr);
    EXPECT_FALSE(other->m_strCmdID.HasText());
    EXPECT_TRUE(other->CopyFrom(cmd.Get()));
    ASSERT_NE(other->m_pEventsArray, nullptr);
    EXPECT_EQ(other->m_pEventsArray->GetCount(), 1);
    // CopyFrom refuses null, and Clone of null returns null.
    EXPECT_FALSE(other->CopyFrom(nullptr));
    EXPECT_EQ(CGSysCommand::Clone(nullptr), nullptr);
}

// The editor interface reports types, captions, enum and flag tables and list operations per
// member, and refuses values of the wrong type.
TEST(EventKinds, PropertiesAnswerTheEditorsVocabulary)
{
    auto sound = New<CGSoundEvent>(EGLEID_SoundEvent);
    CEditParamValue v;
    // The kind id is shown as a string naming the kind, and it cannot be set from a string.
    ASSERT_TRUE(sound->GetParamValue(u"m_nEventID", v));
    EXPECT_EQ(v.m_nType, nEPT_String);
    EXPECT_EQ(U(v.m_strValue), u"SoundEvent");
    CEditParamValue text;
    text.SetString(u"x");
    EXPECT_FALSE(sound->SetParamValue(u"m_nEventID", text));
    // The same member has a different caption on a move event.
    EXPECT_EQ(U(sound->GetParamCaption(u"m_strFrameID")), u"Frame ID");
    EXPECT_EQ(U(New<CGMoveEvent>(EGLEID_MoveEvent)->GetParamCaption(u"m_strFrameID")), u"Frame Path");
    // Eleven common entries plus four of the sound event's own.
    EXPECT_EQ(sound->GetParamCount(), 11 + 4);

    // A value of the wrong type is refused and changes nothing.
    CEditParamValue number;
    number.SetInt(3);
    EXPECT_FALSE(sound->SetParamValue(u"m_strSoundID", number));
    EXPECT_FALSE(sound->SetParamValue(u"m_blAvailableForDisabledLO", number));
    EXPECT_FALSE(sound->SetParamValue(u"m_nNoSuchMember", number));
    // m_nFrameAddr is an enum member whose values are ints, so an int value is accepted and stored
    // as given.
    EXPECT_TRUE(sound->SetParamValue(u"m_nFrameAddr", number));
    EXPECT_EQ(sound->m_nFrameAddr, 3);
    EXPECT_EQ(sound->GetEnumValueType(u"m_nFrameAddr"), nEPT_Int);
    // Enum values come as an array of GetEnumCount entries in editor order; index 1 of the frame
    // address table is EGEFA_ToInventory.
    const int32_t* order = sound->GetEnumValues(u"m_nFrameAddr");
    ASSERT_EQ(sound->GetEnumCount(u"m_nFrameAddr"), 8);
    EXPECT_EQ(order[1], EGEFA_ToInventory);
    EXPECT_EQ(sound->GetEnumValues(u"m_nEventHandler")[1], EGEHT_ToFirstHandler);

    // The move angle is kept in radians and shown in degrees.
    auto move = New<CGMoveEvent>(EGLEID_MoveEvent);
    // Half of pi in radians reads back as 90 degrees, and 180 degrees written is stored as pi
    // radians.
    move->m_fAngleZ = 3.14159265f / 2;
    CEditParamValue angle;
    ASSERT_TRUE(move->GetParamValue(u"m_fAngleZ", angle));
    EXPECT_NEAR(angle.m_fValue, 90.0f, 1e-3f);
    angle.SetFloat(180.0f);
    EXPECT_TRUE(move->SetParamValue(u"m_fAngleZ", angle));
    EXPECT_NEAR(move->m_fAngleZ, 3.14159265f, 1e-5f);
    EXPECT_EQ(move->GetFlagCount(u"m_nFieldMask"), 4);

    // The object-id list: read, set, appended empty, removed, swapped, cleared, never inserted.
    EXPECT_EQ(move->GetArrayElementType(u"m_arrStrLOIDS"), nEPT_String);
    // Trace of the list: AddArrayElement appends an empty name at 0 and AddArrayValue appends "b"
    // at 1. Setting 0 gives [a, b] and the swap gives [b, a]. Insertion is refused, element 1
    // reads "a", and removing 0 leaves [a].
    EXPECT_EQ(move->AddArrayElement(u"m_arrStrLOIDS"), 0);
    CEditParamValue id;
    id.SetString(u"b");
    EXPECT_EQ(move->AddArrayValue(u"m_arrStrLOIDS", id), 1);
    id.SetString(u"a");
    EXPECT_TRUE(move->SetArrayElement(u"m_arrStrLOIDS", 0, id));
    EXPECT_TRUE(move->SwapArrayElements(u"m_arrStrLOIDS", 0, 1));
    EXPECT_FALSE(move->InsertArrayElement(u"m_arrStrLOIDS", 0));
    ASSERT_TRUE(move->GetArrayElement(u"m_arrStrLOIDS", 1, id));
    EXPECT_EQ(U(id.m_strValue), u"a");
    EXPECT_TRUE(move->RemoveArrayElement(u"m_arrStrLOIDS", 0));
    EXPECT_EQ(U(move->m_arrStrLOIDS.GetText(0)), u"a");
    EXPECT_TRUE(move->ClearArray(u"m_arrStrLOIDS"));
    EXPECT_EQ(move->m_arrStrLOIDS.GetCount(), 0u);

    // The command's help text and the sound and change-property captions.
    auto cmd = New<CGCmdEvent>(EGLEID_CmdEvent);
    CEditParamValue help;
    // str_help is not a stored field; it reads as help text for the command event.
    ASSERT_TRUE(cmd->GetParamValue(u"str_help", help));
    EXPECT_EQ(help.m_nType, nEPT_HelpText);
    EXPECT_EQ(cmd->GetEnumCount(u"m_nCmdID"), 27);
    EXPECT_EQ(U(New<CGChangePropertyEvent>(EGLEID_ChangePropertyEvent)
                    ->GetParamCaption(u"m_strEnableModalDlgOnCloseVarName")),
              u"OnClose Enable Modal Dialog Var ");

    // "Exec SubRoutine" drops the system command; another operation makes an empty one.
    auto sys = New<CGSysCommandEvent>(EGLEID_SysCommandEvent);
    CEditParamValue op;
    // ExecSubRoutine leaves m_pSysCmd null. Switching to DeleteSysCommand creates an empty
    // command, and the stored op code then reads 3.
    op.SetInt(CGSysCommandEvent::kOpExecSubRoutine);
    EXPECT_TRUE(sys->SetParamValue(u"m_nOpCode", op));
    EXPECT_EQ(sys->m_pSysCmd, nullptr);
    op.SetInt(CGSysCommandEvent::kOpDeleteSysCommand);
    EXPECT_TRUE(sys->SetParamValue(u"m_nOpCode", op));
    ASSERT_NE(sys->m_pSysCmd, nullptr);
    EXPECT_EQ(sys->m_nOpCode, 3);
    // Edit flags are compared as whole numbers, not bit by bit.
    EXPECT_EQ(sys->GetParamEditFlags(u"m_pSysCmd"), 1076);

    // The channel object's kind comes from the channel kinds; choosing one replaces the held channel.
    auto chanel = New<CGChanelDataEvent>(EGLEID_ChanelDataEvent);
    // Four channel kinds can be chosen, and the member's edit flags change once a channel is held.
    EXPECT_EQ(chanel->GetObjectKindCount(u"m_pChanelData"), 4);
    EXPECT_EQ(chanel->GetParamEditFlags(u"m_pChanelData"), 0);
    EXPECT_TRUE(chanel->CreateParamObject(u"m_pChanelData", nCDK_GUIMessage));
    EXPECT_EQ(chanel->GetParamEditFlags(u"m_pChanelData"), 2052);
    // A second CreateParamObject replaces the held channel with one of the new kind.
    EXPECT_TRUE(chanel->CreateParamObject(u"m_pChanelData", nCDK_LVMEvents));
    EXPECT_EQ(chanel->m_pChanelData->GetKind(), nCDK_LVMEvents);
    // Setting the member directly is refused both for an int value and for an object that is not a
    // channel, and the held channel stays.
    EXPECT_FALSE(chanel->SetParamValue(u"m_pChanelData", op));
    CEditParamValue foreign;
    foreign.SetObject(move.Get());
    EXPECT_FALSE(chanel->SetParamValue(u"m_pChanelData", foreign));
    EXPECT_EQ(chanel->m_pChanelData->GetKind(), nCDK_LVMEvents);

    // Event lists take events of the twenty-four kinds, by value or by kind.
    auto replace = New<CGReplaceLOEvent>(EGLEID_ReplaceLOEvent);
    // Event lists accept an element by kind (kind 12 is appear_) or as an event object, which is
    // stored as the same object, not a copy. A plain element without a kind and a help-text value
    // are both refused with -1.
    EXPECT_EQ(replace->GetArrayKindCount(u"m_arrOnFlyEventsExt"), 24);
    EXPECT_TRUE(replace->AddArrayElementOfKind(u"m_arrOnFlyEventsExt", 12));
    EXPECT_EQ(replace->AddArrayValue(u"m_arrOnFlyEventsExt", foreign), 1);
    EXPECT_EQ(replace->AddArrayElement(u"m_arrOnFlyEventsExt"), -1);
    EXPECT_EQ(replace->AddArrayValue(u"m_arrOnFlyEventsExt", help), -1);
    ASSERT_EQ(replace->m_arrOnFlyEventsExt.GetCount(), 2);
    EXPECT_EQ(replace->m_arrOnFlyEventsExt.GetAt(1), move.Get());
    EXPECT_EQ(U(replace->GetParamCaption(u"m_nOnDropEventExec")), u"Extended OnDropEvents Exec Type");
    // Each replace and inventory kind has eleven common entries plus its own.
    EXPECT_EQ(replace->GetParamCount(), 11 + 18);
    EXPECT_EQ(New<CGAutoReplaceLOEvent>(EGLEID_AutoReplaceLOEvent)->GetParamCount(), 11 + 19);
    EXPECT_EQ(New<CGAddToInventoryEvent>(EGLEID_AddToInventoryEvent)->GetParamCount(), 11 + 17);
    EXPECT_EQ(New<CGAutoAddToInventoryEvent>(EGLEID_AutoAddToInventoryEvent)->GetParamCount(), 11 + 16);
}

// GetAddress gathers the routing fields into a CGEventAddress; SetInventoryAddress rewrites them
// to point at an inventory object.
TEST(EventKinds, AddressesCanBeReadAndPointedAtTheInventory)
{
    auto e = New<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    e->m_nFrameAddr = EGEFA_ToFramePath;
    e->m_strFrameID.Assign(u"scene\\closeup");
    e->m_strLOID.Assign(u"key");
    e->m_blLOIDVariable = true;
    CGEventAddress address;
    // The handler was never set, so its default, EGEHT_ToLOID, is what the address reports.
    e->GetAddress(address);
    EXPECT_EQ(address.m_nFrameAddr, EGEFA_ToFramePath);
    EXPECT_EQ(address.m_nEventHandler, EGEHT_ToLOID);
    EXPECT_TRUE(address.m_blLOIDVariable);
    EXPECT_EQ(U(address.m_strFrameID), u"scene\\closeup");
    EXPECT_EQ(U(address.m_strLOID), u"key");

    e->m_nEventHandler = EGEHT_ToAll;
    // The call overrides the frame address and the handler set just before it, clears the frame id
    // and the variable flag, and stores the given object id.
    e->SetInventoryAddress(u"icon");
    EXPECT_EQ(e->m_nFrameAddr, EGEFA_ToInventory);
    EXPECT_EQ(e->m_nEventHandler, EGEHT_ToLOID);
    EXPECT_FALSE(e->m_strFrameID.HasText());
    EXPECT_EQ(U(e->m_strLOID), u"icon");
    EXPECT_FALSE(e->m_blLOIDVariable);
}
