// Event records: the common part, golden bytes of a few kinds written by hand,
// every kind round-tripped with non-default values, and old versions.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "core/chanel_data.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "event_bytes.h"
#include "event_params.h"
#include "level/appear_event.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/replace_events.h"
#include "level/sys_command.h"

using namespace QX20;
using namespace leveltest;

namespace {

// Fixture that writes and reads event records through files in a temporary directory owned by the
// test.
class EventRecords : public ::testing::Test {
protected:
    std::string Bytes(const CGEvent& e) { return EventBytes(m_dir, e); }
    // usedAll, when given, reports whether reading consumed every byte.
    CRefPtr<CGLevelEvent> Read(const std::string& bytes, bool* usedAll = nullptr)
    {
        return ReadEventBytes(m_dir, bytes, usedAll);
    }
    // Writes the event, compares with the golden bytes, reads them back and
    // writes the copy again.
    CRefPtr<CGLevelEvent> Golden(const CGEvent& e, const std::string& golden)
    {
        // Failures here are EXPECTs, so a null copy is returned for the caller to ASSERT on.
        EXPECT_EQ(Bytes(e), golden);
        bool usedAll = false;
        CRefPtr<CGLevelEvent> back = Read(golden, &usedAll);
        EXPECT_TRUE(back);
        EXPECT_TRUE(usedAll);
        if (back) {
            EXPECT_EQ(Bytes(*back), golden);
        }
        return back;
    }

    qxtest::TempDir m_dir;
};

// Record of a command-string event with the kind table's frame address and handler, 1 and 1. It
// holds the common part, payload version 2, the command text, then an empty string.
std::string CmdStringRecord(const std::u16string& cmd)
{
    return Common(EGLEID_CmdStringEvent, 1, 1, u"cmdstr_event_") + I32(2) + Str(cmd) + Str(u"");
}

} // namespace

// At version 3 the common part writes, in order: kind, version, the variable flag, frame address,
// handler, frame id, object id and name. Then come the available flag and the object id count,
// with a presence word before each id.
TEST_F(EventRecords, CommonPartIsWrittenAtVersionThreeWithEveryObjectId)
{
    auto e = New<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    e->m_blLOIDVariable = true;
    e->m_nFrameAddr = EGEFA_ToFramePath;
    e->m_nEventHandler = EGEHT_ToFirstHandler;
    e->m_strFrameID.Assign(u"F");
    e->m_strLOID.Assign(u"o");
    e->m_strEventName.Assign(u"n");
    e->m_blAvailableForDisabledLO = true;
    e->m_arrStrLOIDS.Add(u"a");
    e->m_arrStrLOIDS.Add(u"bc");
    e->m_strCmdID.Assign(u"go");
    // Kind 4 and version 3 lead; the cmdstr payload follows at version 2 with "go" and an empty
    // string.
    const std::string golden = I32(4) + I32(3) + I32(1) + I32(3) + I32(2) + Str(u"F") + Str(u"o") + Str(u"n") + I32(1) +
                               I32(2) + I32(1) + Str(u"a") + I32(1) + Str(u"bc") +  // presence words 1
                               I32(2) + Str(u"go") + Str(u"");
    // The copy read back keeps the variable flag, the handler and both ids in order.
    CRefPtr<CGLevelEvent> back = Golden(*e, golden);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->m_blLOIDVariable);
    EXPECT_EQ(back->m_nEventHandler, EGEHT_ToFirstHandler);
    ASSERT_EQ(back->m_arrStrLOIDS.GetCount(), 2u);
    EXPECT_EQ(std::u16string(back->m_arrStrLOIDS.GetText(1)), u"bc");
}

TEST_F(EventRecords, AnObjectListOfManyEmptyNamesReadsWhole)
{
    // 160,000 names without text, eight bytes each: a 1.28 MB record. Its list
    // grows by half of itself, so reading it takes time in proportion to its size.
    auto e = New<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    // Each name is added empty, so its entry is only a presence word and empty text.
    for (int i = 0; i < 160000; ++i)
        ASSERT_TRUE(e->m_arrStrLOIDS.Add(u""));
    const std::string bytes = EventBytes(m_dir, *e);
    // The common part and the payload add to the per-name bytes, so the record exceeds 160,000
    // times eight.
    EXPECT_GT(bytes.size(), 160000u * 8);
    bool usedAll = false;
    CRefPtr<CGLevelEvent> back = ReadEventBytes(m_dir, bytes, &usedAll);
    ASSERT_TRUE(back);
    EXPECT_TRUE(usedAll);
    // All names come back, the last one still empty, and no bytes are left over.
    ASSERT_EQ(back->m_arrStrLOIDS.GetCount(), 160000u);
    EXPECT_EQ(std::u16string(back->m_arrStrLOIDS.GetText(159999)), u"");
}

// Versions 1 and 2 of the common part end before the object id list, and version 1 also ends
// before the available word. Those fields keep their defaults, while the counter payload after
// them still reads correctly.
TEST_F(EventRecords, OlderCommonPartsLeaveTheLaterFieldsAtTheirDefaults)
{
    struct Case {
        const char* what;
        std::string common;
        bool available;
        std::u16string ids;  // the object ids read, joined
    };
    // The shared fields are: variable flag 0, frame address 1, handler 1, an empty frame id,
    // object id "x" and name "c".
    const std::string head = I32(EGLEID_CounterEvent);
    const std::string fields = I32(0) + I32(1) + I32(1) + Str(u"") + Str(u"x") + Str(u"c");
    // Version 2 shows that any nonzero available word, such as 7, reads as true, and version 3
    // shows that a presence word of 9 counts as present. A presence word of 0 has no text after
    // it, so the next word follows at once. Count 3 with words 1, 0, 1 reads the texts "p" and
    // "r".
    const Case cases[] = {
        {"version 1", head + I32(1) + fields, false, u""},
        {"version 2", head + I32(2) + fields + I32(7), true, u""},
        {"version 3", head + I32(3) + fields + I32(0) + I32(2) + I32(9) + Str(u"p") + I32(1) + Str(u"q"), false, u"pq"},
        {"version 3, an entry with presence word 0",
         head + I32(3) + fields + I32(1) + I32(3) + I32(1) + Str(u"p") + I32(0) + I32(1) + Str(u"r"), true, u"pr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool usedAll = false;
        // The counter payload appended to each case: version 2, value 5, op code 1.
        CRefPtr<CGLevelEvent> e = Read(c.common + I32(2) + I32(5) + I32(1), &usedAll);
        ASSERT_TRUE(e);
        EXPECT_TRUE(usedAll);
        EXPECT_EQ(e->m_blAvailableForDisabledLO, c.available);
        std::u16string ids;
        for (uint32_t i = 0; i < e->m_arrStrLOIDS.GetCount(); ++i)
            ids += e->m_arrStrLOIDS.GetText(i);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(std::u16string(e->m_strLOID.c_str()), u"x");
        EXPECT_EQ(static_cast<CGCounterEvent*>(e.Get())->m_nValue, 5);
        EXPECT_EQ(static_cast<CGCounterEvent*>(e.Get())->m_nOpCode, 1);
    }
}

// Golden records for four kinds with payloads of their own; each block sets fields away from their
// defaults and checks the bytes both ways.
TEST_F(EventRecords, MoveCloneTemplateReplaceAndSysCommandRecordsMatchTheirTables)
{
    {
        auto move = New<CGMoveEvent>(EGLEID_MoveEvent);
        move->m_nCmdID = 1;
        move->m_nFieldMask = CGMoveEvent::kFieldPos | CGMoveEvent::kFieldAngleZ;
        move->m_vPos = {1, 2, 3};
        move->m_vScale = {4, 5, 6};
        move->m_fAngleZ = 0.5f;
        move->m_fVibroTime = 2;
        move->m_blSortByZ = true;
        SCOPED_TRACE("move");
        // Move at version 3 writes the command id, field mask, position, scale, Z angle and
        // vibration time, then the sort flag as one byte.
        Golden(*move, Common(8, 1, 1, u"move_event_") + I32(3) + I32(1) + I32(5) + Vec3(1, 2, 3) + Vec3(4, 5, 6) +
                          F32(0.5f) + F32(2) + Byte(1));
    }
    {
        auto clone = New<CGCloneTemplateLOEvent>(EGLEID_CloneTemplateLOEvent);
        clone->m_strTemplateID.Assign(u"t");
        clone->m_nPosSrc = vPos_Coords;
        clone->m_vPos = {7, 8, 9};
        clone->m_blSortFrameObjByZ = true;
        SCOPED_TRACE("clone template");
        // The clone record at version 2 writes a default string, never set by the test, before the
        // template id. Then come the position source, the position and the sort flag byte.
        Golden(*clone, Common(9, 1, 3, u"clone_obj_event_") + I32(2) + Str(u"Cloned Object") + Str(u"t") + I32(1) +
                           Vec3(7, 8, 9) + Byte(1));
    }
    {
        auto replace = New<CGReplaceLOEvent>(EGLEID_ReplaceLOEvent);
        replace->m_blCloneFlyLO = false;
        replace->m_blRotateFlyLO = false;
        replace->m_nOnFlyEventExec = EEET_AddEvents;
        replace->m_nOnDropEventExec = EEET_ReplaceEvents;
        replace->m_nOnStartEventExec = EEET_ReplaceEvents;
        replace->m_nSysReplaceLOAddr = SOAT_ByObjectID;
        replace->m_strSysReplaceLOID.Assign(u"tpl");
        auto fly = New<CGCmdStringEvent>(EGLEID_CmdStringEvent);
        fly->m_strCmdID.Assign(u"f");
        replace->m_arrOnFlyEventsExt.Add(fly.Get());
        auto start = New<CGLogicEvent>(EGLEID_LogicEvent);
        start->m_nOn = 2;
        start->m_nOff = 4;
        replace->m_arrOnStartEventsExt.Add(start.Get());
        // The logic record at version 2 writes its four masks in the order On, Off, then the two
        // available masks.
        const std::string logic = Common(1, 1, 1, u"logic_event_") + I32(2) + I32(2) + I32(4) + I32(0) + I32(0);
        SCOPED_TRACE("replace");
        // Held event lists are written as whole event records, so the cmdstr and logic records sit
        // inside the replace record. The drop list, left empty, reads back with no events.
        CRefPtr<CGLevelEvent> back =
            Golden(*replace, Common(10, 1, 3, u"replace_obj_event_") + I32(3) + Str(u"Silhouette Object") +
                                 Str(u"Icon Object") + Str(u"Fly Object") + Byte(1) + Byte(1) + Byte(0) + Byte(0) +
                                 Byte(1) + I32(1) + I32(2) + I32(1) + CmdStringRecord(u"f") + I32(0) + I32(2) + I32(1) +
                                 logic + I32(1) + Str(u"tpl"));
        ASSERT_TRUE(back);
        auto* r = static_cast<CGReplaceLOEvent*>(back.Get());
        ASSERT_EQ(r->m_arrOnStartEventsExt.GetCount(), 1);
        EXPECT_EQ(static_cast<CGLogicEvent*>(r->m_arrOnStartEventsExt.GetAt(0))->m_nOff, 4);
        EXPECT_EQ(r->m_arrOnDropEventsExt.GetCount(), 0);
    }
    {
        auto sys = New<CGSysCommandEvent>(EGLEID_SysCommandEvent);
        sys->m_nOpCode = CGSysCommandEvent::kOpAddSysCommandEvents;
        sys->m_pSysCmd->m_strCmdID.Assign(u"SysCmd_BtnSkip");
        sys->m_pSysCmd->m_nCmdFlags = CGSysCommand::kFlagOneTime;
        auto skip = New<CGCmdEvent>(EGLEID_CmdEvent);
        skip->m_nCmdID = EGCEC_Skip;
        sys->m_pSysCmd->m_pEventsArray->AddEvent(skip.Get());
        sys->m_strSubRoutineID.Assign(u"r");
        sys->m_strSubRoutineFrame.Assign(u"f");
        sys->m_strCallFrame.Assign(u"c");
        const std::string command = I32(1) + Str(u"SysCmd_BtnSkip") + I32(1) + I32(1) +  // version, id, flags, array
                                    I32(1) + I32(1) +                                   // array version, one event
                                    Common(0, 5, 3, u"cmd_event_") + I32(3) + I32(13) + Str(u"") + Str(u"") + F32(0);
        SCOPED_TRACE("system command");
        // The record stores the call frame before the subroutine's frame.
        CRefPtr<CGLevelEvent> back = Golden(*sys, Common(23, 5, 3, u"syscmd_event_") + I32(2) + I32(2) + I32(1) +
                                                      command + Str(u"r") + Str(u"c") + Str(u"f"));
        // The copy read back holds a command with its one event, and the call frame lands in its
        // own member despite the stored order.
        ASSERT_TRUE(back);
        auto* s = static_cast<CGSysCommandEvent*>(back.Get());
        ASSERT_NE(s->m_pSysCmd, nullptr);
        EXPECT_EQ(s->m_pSysCmd->m_pEventsArray->GetCount(), 1);
        EXPECT_EQ(std::u16string(s->m_strCallFrame.c_str()), u"c");
    }
}

// Each kind is filled by SetEveryParam, written, read back and cloned. The copy read back and the
// clone must write the same bytes and show the same properties. Cloning must not carry over the
// processed mark or the references.
TEST_F(EventRecords, EveryKindReadsBackWhatItWroteAndClonesItsContent)
{
    for (int kind = 0; kind < kEventKindCount; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        CRefPtr<CGLevelEvent> e = New<CGLevelEvent>(kind);
        ASSERT_TRUE(e);
        const std::string defaults = Bytes(*e);
        // Seeding with the kind gives each kind a different set of values.
        int seed = kind;
        SetEveryParam(e.Get(), 0, seed);
        const std::string written = Bytes(*e);
        // Fails if SetEveryParam changed nothing that the record stores.
        EXPECT_NE(written, defaults);

        bool usedAll = false;
        CRefPtr<CGLevelEvent> back = Read(written, &usedAll);
        ASSERT_TRUE(back);
        EXPECT_TRUE(usedAll);
        EXPECT_EQ(back->GetEventID(), kind);
        EXPECT_EQ(Bytes(*back), written);
        ExpectSameParams(e.Get(), back.Get());

        // Marked processed before cloning, to show the mark stays on the source only.
        e->SetProcessed(true);
        auto clone = CRefPtr<CGLevelEvent>::Adopt(e->Clone());
        ASSERT_TRUE(clone);
        EXPECT_NE(clone.Get(), e.Get());
        EXPECT_EQ(clone->GetRefCount(), 1);
        EXPECT_FALSE(clone->IsProcessed());
        EXPECT_TRUE(e->IsProcessed());
        EXPECT_EQ(Bytes(*clone), written);
        ExpectSameParams(e.Get(), clone.Get());
    }
}

// Records of older payload versions read with no leftover bytes, and the fields those versions
// lack keep the constructor's defaults.
TEST_F(EventRecords, OlderKindRecordsKeepTheDefaultsOfLaterFields)
{
    struct Case {
        const char* what;
        int kind;
        std::string payload;
        std::function<void(CGLevelEvent*)> check;
    };
    // Each payload starts with its own version word. Move at version 1 has no vibration time or
    // sort flag, and version 2 adds the vibration time only.
    const Case cases[] = {
        {"move 1", EGLEID_MoveEvent, I32(1) + I32(1) + I32(3) + Vec3(1, 2, 3) + Vec3(2, 2, 2) + F32(0.25f),
         [](CGLevelEvent* e) {
             auto* m = static_cast<CGMoveEvent*>(e);
             EXPECT_EQ(m->m_nFieldMask, 3);
             EXPECT_FLOAT_EQ(m->m_vScale.y, 2.0f);
             EXPECT_FLOAT_EQ(m->m_fAngleZ, 0.25f);
             EXPECT_EQ(m->m_fVibroTime, 0.0f);
             EXPECT_FALSE(m->m_blSortByZ);
         }},
        {"move 2", EGLEID_MoveEvent, I32(2) + I32(0) + I32(8) + Vec3(0, 0, 0) + Vec3(1, 1, 1) + F32(0) + F32(1.5f),
         [](CGLevelEvent* e) {
             auto* m = static_cast<CGMoveEvent*>(e);
             EXPECT_FLOAT_EQ(m->m_fVibroTime, 1.5f);
             EXPECT_FALSE(m->m_blSortByZ);
         }},
        {"change property 3", EGLEID_ChangePropertyEvent,
         I32(3) + I32(0) + I32(3) + Str(u"a") + Str(u"b") + Str(u"dis") + Str(u"en") + Str(u"v1") + Str(u"v2"),
         [](CGLevelEvent* e) {
             auto* c = static_cast<CGChangePropertyEvent*>(e);
             EXPECT_EQ(std::u16string(c->m_strDisableModalDialog.c_str()), u"dis");
             EXPECT_EQ(std::u16string(c->m_strEnableModalDialog.c_str()), u"en");
             EXPECT_EQ(std::u16string(c->m_strDisableModalDlgOnCloseVarName.c_str()), u"v2");
             // After the six strings of version 3 there is no inventory category and no sound, so
             // these keep their defaults.
             EXPECT_EQ(c->m_nInventoryCategory, 0);
             EXPECT_FALSE(c->m_strEnableSound.HasText());
             EXPECT_FALSE(c->m_strDisableSound.HasText());
         }},
        {"ISpy 1", EGLEID_ISpyEvent, I32(1) + Byte(0) + Str(u"tpl"),
         [](CGLevelEvent* e) {
             auto* s = static_cast<CGISpyEvent*>(e);
             EXPECT_FALSE(s->m_blGenerateRootStrings);
             EXPECT_EQ(std::u16string(s->m_strTemplateStringName.c_str()), u"tpl");
             // Version 1 of ISpy stops after the template name. Version 3 adds the subset count
             // and the container id, but not the number object id.
             EXPECT_EQ(s->m_nSubSetElementsCount, 0);
             EXPECT_FALSE(s->m_strISpyContainerID.HasText());
             EXPECT_FALSE(s->m_strNumberObjectID.HasText());
         }},
        {"ISpy 3", EGLEID_ISpyEvent, I32(3) + Byte(1) + Str(u"t") + I32(4) + Str(u"box"),
         [](CGLevelEvent* e) {
             auto* s = static_cast<CGISpyEvent*>(e);
             EXPECT_EQ(s->m_nSubSetElementsCount, 4);
             EXPECT_EQ(std::u16string(s->m_strISpyContainerID.c_str()), u"box");
             EXPECT_FALSE(s->m_strNumberObjectID.HasText());
         }},
        {"create emitter 1", EGLEID_CreatePSLOEvent, I32(1) + Str(u"ps") + Str(u"e.psf2") + I32(1) + Vec3(1, 1, 1) + I32(7),
         [](CGLevelEvent* e) {
             auto* c = static_cast<CGCreatePSLOEvent*>(e);
             EXPECT_TRUE(c->m_blPaused);
             EXPECT_FALSE(c->m_blSortFrameObjByZ);
             EXPECT_EQ(std::u16string(c->m_strEmitterFilename.c_str()), u"e.psf2");
         }},
        {"counter 1", EGLEID_CounterEvent, I32(1) + I32(5),
         [](CGLevelEvent* e) {
             // Version 1 of the counter holds only the value, so the op code stays 0, where
             // version 2 in the common-part test reads 1.
             EXPECT_EQ(static_cast<CGCounterEvent*>(e)->m_nValue, 5);
             EXPECT_EQ(static_cast<CGCounterEvent*>(e)->m_nOpCode, 0);
         }},
        {"replace 1", EGLEID_ReplaceLOEvent,
         I32(1) + Str(u"s") + Str(u"n") + Str(u"f") + Byte(0) + Byte(0) + Byte(1) + Byte(0) + Byte(0),
         [](CGLevelEvent* e) {
             auto* r = static_cast<CGReplaceLOEvent*>(e);
             EXPECT_EQ(std::u16string(r->m_strFlyLOID.c_str()), u"f");
             EXPECT_FALSE(r->m_blDelReplacedLO);
             EXPECT_TRUE(r->m_blCloneFlyLO);
             EXPECT_EQ(r->m_nOnFlyEventExec, EEET_NotExecute);
             EXPECT_EQ(r->m_nOnStartEventExec, EEET_NotExecute);
             EXPECT_EQ(r->m_arrOnDropEventsExt.GetCount(), 0);
             EXPECT_EQ(r->m_nSysReplaceLOAddr, SOAT_Default);
             EXPECT_FALSE(r->m_strSysReplaceLOID.HasText());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The kind table supplies the default frame address, handler and name, so the common part
        // is what a fresh event of that kind would write.
        const CGEventKindInfo* info = GetEventKindInfo(c.kind);
        bool usedAll = false;
        CRefPtr<CGLevelEvent> e =
            Read(Common(c.kind, info->nFrameAddr, info->nEventHandler, info->pszDefaultName) + c.payload, &usedAll);
        ASSERT_TRUE(e);
        EXPECT_TRUE(usedAll);
        c.check(e.Get());
    }
}

// Worked example: 0x80000004 loses bit 31 and gains 0xC0, giving 0xC4. 0x40 has no bit 31 and
// stays as it is, and 0x80000000 becomes 0xC0.
TEST_F(EventRecords, OldClickAndDragBitIsReadAsTheTwoUILogicBits)
{
    // Bit 31 of any mask means "click and drag" in older files.
    const std::string record = Common(1, 1, 1, u"logic_event_") + I32(2) + I32(0x80000004) + I32(0x80000002) + I32(0x40) +
                               I32(0x80000000);
    CRefPtr<CGLevelEvent> e = Read(record);
    ASSERT_TRUE(e);
    auto* logic = static_cast<CGLogicEvent*>(e.Get());
    EXPECT_EQ(logic->m_nOn, 0xC4);
    EXPECT_EQ(logic->m_nOff, 0xC2);
    EXPECT_EQ(logic->m_nAvailableOn, 0x40);
    EXPECT_EQ(logic->m_nAvailableOff, 0xC0);

    // The appear event reads its logic part the same way, then its own.
    const std::string appear = Common(12, 1, 1, u"appear_") + I32(1) + I32(0x80000000) + I32(2) + I32(5) + Byte(0) +
                               I32(1) + Str(u"fx");
    // Here the logic part is at version 1, so only the On and Off masks are stored, and 0x80000000
    // in On becomes 0xC0.
    CRefPtr<CGLevelEvent> a = Read(appear);
    ASSERT_TRUE(a);
    auto* ap = static_cast<CGAppearLOEvent*>(a.Get());
    EXPECT_EQ(ap->m_nOn, 0xC0);
    EXPECT_EQ(ap->m_nAvailableOn, 0);  // version 1 of the logic part has no available masks
    // The appear part then gives m_blAppear false, the effect address by object id, and its id
    // "fx".
    EXPECT_FALSE(ap->m_blAppear);
    EXPECT_EQ(ap->m_nSysAppearEffectLOAddr, SOAT_ByObjectID);
    EXPECT_EQ(std::u16string(ap->m_strAppearEffectLOID.c_str()), u"fx");
}

// An array record is a version word, a count, then each event record in order; a command record
// nests its array record.
TEST_F(EventRecords, EventArraysAndCommandsHoldTheirRecordsInOrder)
{
    auto array = CRefPtr<CGEventArray>::Adopt(new CGEventArray);
    auto a = New<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    a->m_strCmdID.Assign(u"a");
    auto b = New<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    b->m_strCmdID.Assign(u"b");
    array->AddEvent(a.Get());
    array->AddEvent(b.Get());
    const std::string golden = I32(1) + I32(2) + CmdStringRecord(u"a") + CmdStringRecord(u"b");
    // qxtest::Written captures the bytes the callback writes.
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*array, *f); }), golden);

    // Any version word is accepted; reading appends.
    auto back = CRefPtr<CGEventArray>::Adopt(new CGEventArray);
    back->AddEvent(b.Get());
    {
        // The first four bytes, the golden version word, are replaced with 7, and reading still
        // succeeds.
        qxtest::FileWith in(m_dir, I32(7) + golden.substr(4));
        EXPECT_TRUE(ReadRecord(*back, in.f));
    }
    // Reading appended after the existing entry: b stays at 0 as the same object, followed by the
    // read copies of a and b.
    ASSERT_EQ(back->GetCount(), 3);
    EXPECT_EQ(back->GetEvent(0), b.Get());
    EXPECT_EQ(std::u16string(static_cast<CGCmdStringEvent*>(back->GetEvent(2))->m_strCmdID.c_str()), u"b");

    // A command whose presence word is 0 keeps the (empty) array it has.
    auto cmd = CRefPtr<CGSysCommand>::Adopt(new CGSysCommand);
    {
        // Command record: version 1, the id, flags with bit 31 set, then an array presence word of
        // 0, so no array record follows.
        qxtest::FileWith in(m_dir, I32(1) + Str(u"SysCmd_BtnHelp") + I32(0x80000001) + I32(0));
        EXPECT_TRUE(ReadRecord(*cmd, in.f));
    }
    EXPECT_EQ(std::u16string(cmd->m_strCmdID.c_str()), u"SysCmd_BtnHelp");
    // The flags word is stored as given, bit 31 included.
    EXPECT_EQ(cmd->m_nCmdFlags, static_cast<int32_t>(0x80000001));
    ASSERT_NE(cmd->m_pEventsArray, nullptr);
    EXPECT_EQ(cmd->m_pEventsArray->GetCount(), 0);

    // An event whose command-present word is 0 keeps its constructor's command.
    const std::string noCommand = Common(23, 5, 3, u"syscmd_event_") + I32(1) + I32(4) + I32(0);
    bool usedAll = false;
    CRefPtr<CGLevelEvent> e = Read(noCommand, &usedAll);
    ASSERT_TRUE(e);
    EXPECT_TRUE(usedAll);
    auto* sys = static_cast<CGSysCommandEvent*>(e.Get());
    EXPECT_EQ(sys->m_nOpCode, 4);
    ASSERT_NE(sys->m_pSysCmd, nullptr);
    // The constructor's command, with its default id "SysCmd_", remains.
    EXPECT_EQ(std::u16string(sys->m_pSysCmd->m_strCmdID.c_str()), u"SysCmd_");
    EXPECT_FALSE(sys->m_strSubRoutineID.HasText());
}

// An event that holds a channel that holds events (one of them again an event
// holding a channel) is one record: over a memory buffer it reads and writes
// exactly the bytes it does over a file, and a cut anywhere fails it whole.
TEST_F(EventRecords, NestedEventsAndChannelsMoveTheSameBytesOverABufferAsOverAFile)
{
    // Builds a channel event whose LVM channel holds the given events, under the given channel id.
    auto chanelEvent = [](const char16_t* id, std::initializer_list<CGLevelEvent*> events) {
        auto chanel = CRefPtr<CGLVMEventChanelData>::Adopt(new CGLVMEventChanelData);
        for (CGLevelEvent* e : events)
            chanel->AddEvent(e);
        auto e = New<CGChanelDataEvent>(EGLEID_ChanelDataEvent);
        e->m_strChanelID.Assign(id);
        AssignRef<CGChanelData>(e->m_pChanelData, chanel.Get());
        return e;
    };
    auto go = New<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    go->m_strCmdID.Assign(u"go");
    auto deep = New<CGCmdStringEvent>(EGLEID_CmdStringEvent);
    deep->m_strCmdID.Assign(u"deep");
    auto inner = chanelEvent(u"in", {deep.Get()});
    auto outer = chanelEvent(u"out", {go.Get(), inner.Get()});

    // A kind-1 channel with its default base part, and the event that holds it.
    auto chanelRecord = [](int count, const std::string& events) {
        return I32(nCDK_LVMEvents) + I32(1) + I32(nCDM_Send) + I32(nCDH_ToSystem) + Str(u"") + Str(u"") + I32(1) +
               I32(count) + events;
    };
    auto chanelEventRecord = [](const std::u16string& id, const std::string& chanel) {
        return Common(EGLEID_ChanelDataEvent, EGEFA_ToSystem, EGEHT_ToSystem, u"chanel_event_") + I32(1) + Str(id) +
               I32(1) + chanel;
    };
    // The inner channel event's whole record sits inside the outer channel's event list, after the
    // "go" record.
    const std::string innerRecord = chanelEventRecord(u"in", chanelRecord(1, CmdStringRecord(u"deep")));
    const std::string golden = chanelEventRecord(u"out", chanelRecord(2, CmdStringRecord(u"go") + innerRecord));
    ASSERT_EQ(Bytes(*outer), golden);

    // The buffer starts empty with room reserved, so whatever the write leaves in it is the record
    // alone.
    CGMemBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(64));
    buffer.SetSize(0);
    ASSERT_TRUE(RunRecord(buffer, CGRecord::Mode::Write, [&](CGRecord& r) { return WriteEvent(r, outer.Get()); }));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()), golden);

    // The read over the same buffer must rebuild the whole tree, leave no bytes and bring the
    // event nesting depth back to 0.
    CGRecord r(buffer, CGRecord::Mode::Read);
    auto back = CRefPtr<CGLevelEvent>::Adopt(AsLevelEvent(ReadEvent(r)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Depth(ERecordNesting::Events), 0);
    EXPECT_EQ(buffer.GetBytesLeft(), 0u);
    auto* outerChanel = dynamic_cast<CGLVMEventChanelData*>(static_cast<CGChanelDataEvent*>(back.Get())->m_pChanelData);
    ASSERT_NE(outerChanel, nullptr);
    ASSERT_EQ(outerChanel->GetEventCount(), 2);
    auto* innerEvent = dynamic_cast<CGChanelDataEvent*>(outerChanel->GetEvent(1));
    ASSERT_NE(innerEvent, nullptr);
    EXPECT_EQ(std::u16string(innerEvent->m_strChanelID.c_str()), u"in");
    auto* innerChanel = dynamic_cast<CGLVMEventChanelData*>(innerEvent->m_pChanelData);
    ASSERT_NE(innerChanel, nullptr);
    ASSERT_EQ(innerChanel->GetEventCount(), 1);
    EXPECT_EQ(std::u16string(static_cast<CGCmdStringEvent*>(innerChanel->GetEvent(0))->m_strCmdID.c_str()), u"deep");
    // What the buffer gave back writes the same bytes over a file.
    EXPECT_EQ(Bytes(*back), golden);

    // Every proper prefix of the golden record, from empty to one byte short, must fail: ReadEvent
    // returns nothing and the record reports failure. The buffer is sized one past n before the n
    // bytes are copied, then set back to n.
    for (size_t n = 0; n < golden.size(); ++n) {
        SCOPED_TRACE(n);
        CGMemBuffer cut;
        ASSERT_TRUE(cut.SetSize(static_cast<uint32_t>(n) + 1));
        cut.Assign(static_cast<uint32_t>(n), golden.data());
        cut.SetSize(static_cast<uint32_t>(n));
        CGRecord part(cut, CGRecord::Mode::Read);
        EXPECT_FALSE(CRefPtr<CGEvent>::Adopt(ReadEvent(part)));
        EXPECT_TRUE(part.Failed());
    }
}
