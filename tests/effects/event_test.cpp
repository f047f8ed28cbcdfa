// Effect events apart from their records: factory, copies and the editor's
// tables, hints and address-list operations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/effects/effect_fixture.h"

using namespace QX20;
using namespace efftest;

namespace {

// Tests the effect-event types through their public members: the factory that builds one of three
// kinds by numeric id, CopyFrom between events, each kind's editor parameter tables and enums, the
// address-type-dependent edit hint, and element-by-element editing of the address list. Each test
// builds events directly or through CreateEffectEvent and checks them with gtest assertions.
// EventText turns a possibly null UTF-16 pointer into a std::u16string, mapping null to "(null)"
// so a missing name compares as text instead of being dereferenced.
std::u16string EventText(const char16_t* s) { return s ? s : u"(null)"; }

TEST(EffectEvent, FactoryMakesTheThreeKindsWithTheirDefaults)
{
    struct Kind {
        int id;
        int classId;
        const char16_t* kindName;
        const char16_t* eventName;
    };
    // Ids 0, 1 and 2 map in order to class ids 4103, 4104 and 4105, and each kind starts with its
    // own default event name and unprocessed.
    for (const Kind& k : {Kind{0, 4103, u"CmdEvent", u"cmd_event_"},
                          Kind{1, 4104, u"CloneEffectEvent", u"clone_obj_event_"},
                          Kind{2, 4105, u"SoundEvent", u"snd_event_"}}) {
        auto e = CRefPtr<CGEffectEvent>::Adopt(CreateEffectEvent(k.id));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetEventID(), k.id);
        EXPECT_EQ(e->GetClassID(), k.classId);
        EXPECT_EQ(EventText(e->m_strEventName.c_str()), k.eventName);
        EXPECT_EQ(EventText(GetEffectEventKindName(k.id)), k.kindName);
        EXPECT_FALSE(e->IsProcessed());
    }
    // Id 3 is one past the last kind, so the factory returns null, and a negative id has no kind
    // name.
    EXPECT_EQ(CreateEffectEvent(3), nullptr);
    EXPECT_EQ(GetEffectEventKindName(-1), nullptr);
    CGCloneEffectEvent clone;
    EXPECT_EQ(clone.m_nPosSrc, CGCloneEffectEvent::kPosCoords);
    EXPECT_EQ(EventText(clone.m_strCreatedObjectID.c_str()), u"Cloned Object");
    EXPECT_EQ(CGSoundEffectEvent().m_nCmdID, CGSoundEffectEvent::kCmdPlay);
}

TEST(EffectEvent, CopyAppendsIDsAndTakesKindFieldsOnlyFromItsKind)
{
    auto source = CRefPtr<CGCmdEffectEvent>::Adopt(Command(u"src", CGCmdEffectEvent::kCmdExecHandler));
    source->m_strArg1.Assign(u"OnGo");
    source->m_nEventHandler = CGEffectEvent::kToExternalHandler;
    source->AddAddrID(u"b");
    source->SetProcessed(true);
    CGCmdEffectEvent target;
    target.AddAddrID(u"a");
    // CopyFrom appends the source's address ids after the existing ones, so the target ends with a
    // then b, and it also takes the command argument and handler.
    target.CopyFrom(source.Get());
    ASSERT_EQ(target.GetAddrIDCount(), 2u);
    EXPECT_EQ(EventText(target.GetAddrID(0)), u"a");
    EXPECT_EQ(EventText(target.GetAddrID(1)), u"b");
    EXPECT_EQ(EventText(target.m_strArg1.c_str()), u"OnGo");
    EXPECT_EQ(target.m_nEventHandler, CGEffectEvent::kToExternalHandler);
    EXPECT_FALSE(target.IsProcessed()) << "the processed flag is not copied";
    CGSoundEffectEvent sound;
    sound.m_nCmdID = CGSoundEffectEvent::kCmdStop;
    // Copying a command into a sound event carries the shared event name but leaves the sound's
    // own command id at stop.
    sound.CopyFrom(source.Get());
    EXPECT_EQ(EventText(sound.m_strEventName.c_str()), u"src");
    EXPECT_EQ(sound.m_nCmdID, CGSoundEffectEvent::kCmdStop) << "a command's fields do not reach a sound event";
    // A null source leaves the target as it was, so the count stays at 2.
    target.CopyFrom(nullptr);
    EXPECT_EQ(target.GetAddrIDCount(), 2u);
}

TEST(EffectEvent, EditorTablesOfTheThreeKinds)
{
    CGCmdEffectEvent cmd;
    CGCloneEffectEvent clone;
    CGSoundEffectEvent sound;
    EXPECT_EQ(cmd.GetParamCount(), 12);
    EXPECT_EQ(clone.GetParamCount(), 15);
    EXPECT_EQ(sound.GetParamCount(), 11);
    EXPECT_EQ(EventText(cmd.GetParamCaption(u"m_nAddrType")), u"Addres Type");
    // The same field can have a different caption per kind, and a name with no caption entry is
    // returned unchanged as its own caption.
    EXPECT_EQ(EventText(cmd.GetParamCaption(u"m_nEventHandler")), u"Handler");
    EXPECT_EQ(EventText(sound.GetParamCaption(u"m_nEventHandler")), u"Event Handler");
    EXPECT_EQ(EventText(cmd.GetParamCaption(u"__Command params")), u"__Command params");
    EXPECT_EQ(EventText(clone.GetParamCaption(u"m_blSortEffectsByZ")), u"Resort Frame Objects By Z");
    const int32_t* commands = cmd.GetEnumValues(u"m_nCmdID");
    ASSERT_EQ(cmd.GetEnumCount(u"m_nCmdID"), 14);
    // Values are listed in editor order, not numeric order: 11 and 12 come right after 2, so index
    // 4 holds 11, named Visible On.
    EXPECT_EQ((std::vector<int32_t>(commands, commands + 14)),
              (std::vector<int32_t>{-1, 0, 1, 2, 11, 12, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(EventText(cmd.GetEnumNames(u"m_nCmdID")[4]), u"Visible On");
    CEditParamValue v;
    ASSERT_TRUE(cmd.GetParamValue(u"str_help", v));
    EXPECT_EQ(v.m_nType, nEPT_HelpText);
    EXPECT_EQ(EventText(v.m_strValue.c_str()), u"ExecHandler: Arg 1 = <Handler ID> ");
    // m_nCLSID reads back as the kind name but refuses writes.
    ASSERT_TRUE(clone.GetParamValue(u"m_nCLSID", v));
    EXPECT_EQ(EventText(v.m_strValue.c_str()), u"CloneEffectEvent");
    EXPECT_FALSE(clone.SetParamValue(u"m_nCLSID", v));
    v.SetVector3({1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(clone.SetParamValue(u"m_vPos", v));
    EXPECT_EQ(clone.m_vPos, (CGVector3{1.0f, 2.0f, 3.0f}));
    // Setting checks the value's type against the field, and v still holds the vector set above.
    EXPECT_FALSE(clone.SetParamValue(u"m_nPosSrc", v)) << "a vector for an enum is refused";
}

TEST(EffectEvent, AddressPickerFollowsTheAddressType)
{
    CGCloneEffectEvent e;
    const std::vector<std::pair<int32_t, std::u16string>> hints = {
        {CGEffectEvent::kAddrByID, u"CGStringArray_AddrFullID"},
        {CGEffectEvent::kAddrByPath, u"CGStringArray_AddrPath"},
        {CGEffectEvent::kAddrToSelf, u"(null)"},
    };
    // The address list's hint follows m_nAddrType; addressing self yields a null hint, which
    // EventText prints as (null).
    for (const auto& [type, hint] : hints) {
        e.m_nAddrType = type;
        EXPECT_EQ(EventText(e.GetParamEditHint(u"m_arrAddrID")), hint) << type;
    }
    EXPECT_EQ(EventText(e.GetParamEditHint(u"m_strTemplateSrcID")), u"CGString_TemplateEffectName");
    // A plain string field has no hint.
    EXPECT_EQ(e.GetParamEditHint(u"m_strEventName"), nullptr);
}

TEST(EffectEvent, AddressListIsEditedElementByElement)
{
    CGCmdEffectEvent e;
    const char16_t* list = u"m_arrAddrID";
    EXPECT_EQ(e.GetArrayElementType(list), nEPT_String);
    // AddArrayElement appends and returns the new element's index.
    EXPECT_EQ(e.AddArrayElement(list), 0);
    EXPECT_EQ(e.AddArrayElement(list), 1);
    CEditParamValue v;
    v.SetString(u"first");
    EXPECT_TRUE(e.SetArrayElement(list, 0, v));
    v.SetString(u"second");
    EXPECT_TRUE(e.SetArrayElement(list, 1, v));
    // Index 2 is past the two elements, so both set and swap refuse it.
    EXPECT_FALSE(e.SetArrayElement(list, 2, v));
    EXPECT_TRUE(e.SwapArrayElements(list, 0, 1));
    EXPECT_FALSE(e.SwapArrayElements(list, 0, 2));
    ASSERT_TRUE(e.GetArrayElement(list, 0, v));
    EXPECT_EQ(EventText(v.m_strValue.c_str()), u"second");
    // After the swap, removing index 0 drops second and leaves first as the only address id, so
    // the array operations edit the same list GetAddrID reads.
    EXPECT_TRUE(e.RemoveArrayElement(list, 0));
    ASSERT_EQ(e.GetArraySize(list), 1);
    EXPECT_EQ(EventText(e.GetAddrID(0)), u"first");
    EXPECT_TRUE(e.ClearArray(list));
    EXPECT_EQ(e.GetAddrIDCount(), 0u);
}

} // namespace
