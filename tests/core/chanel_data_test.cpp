/*
 * Tests channel data records for the four channel kinds. Each kind is written and compared with
 * golden bytes, then read back from those bytes. Damaged, cut-short and over-nested records are
 * refused. Copies share events but clone return channels and messages, and each kind's reflection
 * table and routing answers are checked. The fixture installs MakeTestEvent as the event factory
 * before each test, so reading an event record can build a TestEvent, and puts the previous
 * factory back afterward. Every record goes through files in a temporary folder owned by the
 * fixture.
 */
#include "core/chanel_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "core/event_base.h"
#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/record.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

using namespace QX20;

namespace {

using qxtest::Bytes;
using qxtest::Wide;

// A rule event as the level layer would make one: its record is the kind and
// one int32 payload, then (written only) the record of a channel it may carry.
class TestEvent : public CGEvent {
public:
    explicit TestEvent(int kind) : m_nKind(kind) {}
    // Clearing the channel here releases the reference the event still holds.
    ~TestEvent() override { SetChanel(nullptr); }
    // The new channel gains its reference before the old one is released, so setting the channel
    // it already holds never lets its count reach zero in between.
    void SetChanel(CGChanelData* c)
    {
        if (c)
            c->AddRef();
        if (m_pChanel)
            m_pChanel->Release();
        m_pChanel = c;
    }
    int GetClassID() const override { return 1052 + m_nKind; }
    // Only the payload reaches the clone through CopyFrom; the clone starts with no channel.
    TestEvent* Clone() const override
    {
        auto* e = new TestEvent(m_nKind);
        e->CopyFrom(this);
        return e;
    }
    int GetEventID() const override { return m_nKind; }
    // When writing with a channel set, the channel's record follows the payload, and its failure
    // fails the event; the loop test relies on this to see writing stop. Reading ends after the
    // payload, so an event read back never carries a channel.
    bool Serialize(CGRecord& r) override
    {
        return r.Int32(m_nPayload) && (r.IsReading() || !m_pChanel || m_pChanel->Serialize(r));
    }
    void CopyFrom(const CGEvent* source) override
    {
        // A source of another class leaves the payload unchanged.
        if (auto* t = dynamic_cast<const TestEvent*>(source))
            m_nPayload = t->m_nPayload;
    }

    int m_nKind;
    int32_t m_nPayload = 0;
    CGChanelData* m_pChanel = nullptr;
};

// Knows every kind but the last, which stands for a kind a build leaves out.
CGEvent* MakeTestEvent(int kind) { return kind == 23 ? nullptr : new TestEvent(kind); }

// Adopt takes the reference a new event starts with (a count of one is checked in EventSeam), so
// the returned pointer is its only holder.
CRefPtr<TestEvent> NewEvent(int kind, int payload)
{
    auto e = CRefPtr<TestEvent>::Adopt(new TestEvent(kind));
    e->m_nPayload = payload;
    return e;
}

// The cast has no kind check, so the caller must pass a kind that matches T. An unknown kind gives
// a null pointer, since CreateChanelData answers null for it.
template <class T>
CRefPtr<T> NewChanel(int kind)
{
    return CRefPtr<T>::Adopt(static_cast<T*>(CreateChanelData(kind)));
}

// The test event factory installed, and a folder for records.
class Chanels : public ::testing::Test {
protected:
    // SetEventFactory answers the factory it replaces, which TearDown installs again so later
    // tests see the factory they expect.
    void SetUp() override { m_pfnPrevious = SetEventFactory(&MakeTestEvent); }
    void TearDown() override { SetEventFactory(m_pfnPrevious); }

    // The bytes a channel's record leaves in a file, ready to compare with a golden string.
    std::string Written(const CGChanelData& c)
    {
        return qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(c, *f); });
    }
    // Null when the record is refused.
    CRefPtr<CGChanelData> ReadBack(const std::string& bytes)
    {
        qxtest::FileWith in(m_dir, bytes);
        return CRefPtr<CGChanelData>::Adopt(qxtest::ReadOn(in.f, &ReadChanelData));
    }

    qxtest::TempDir m_dir;
    PFNCreateEvent m_pfnPrevious = nullptr;
};

// The base record of a channel with default method and handler and empty address.
std::string DefaultBase(int kind) { return Bytes({kind, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }

} // namespace

// The read-back check starts from the golden bytes, not from what was written, so a writing fault
// cannot hide a reading fault.
TEST_F(Chanels, EachKindWritesItsRecordAndReadsItBack)
{
    struct Case {
        const char* what;
        std::function<CRefPtr<CGChanelData>()> make;
        std::string golden;
        std::function<void(CGChanelData*)> check;
    };
    const Case cases[] = {
        {"a new command-string channel",
         [] { return NewChanel<CGChanelData>(nCDK_CmdString); },
         Bytes({0x03, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         [](CGChanelData* c) {
             // A new channel sends by default and has no command text.
             EXPECT_EQ(c->m_nMethod, nCDM_Send);
             EXPECT_FALSE(static_cast<CGCmdStringChanelData*>(c)->m_strCmd.HasText());
         }},
        {"an event channel with one event",
         [] {
             auto c = NewChanel<CGLVMEventChanelData>(nCDK_LVMEvents);
             c->m_strAddrPath.Assign(u"P");
             // AddEvent takes its own reference, so the temporary from NewEvent may end with this
             // statement; the count of 3 checked in the copy test rests on this.
             c->AddEvent(NewEvent(2, 7).Get());
             // The reference moves from the typed pointer into one of the base type that the case
             // returns.
             return CRefPtr<CGChanelData>::Adopt(c.Detach());
         },
         Bytes({0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x00, 0, 0, 0,  // kind, version, send, system
                0x01, 0, 0, 0, 'P', 0, 0, 0, 0, 0,                           // "P", ""
                0x01, 0, 0, 0, 0x01, 0, 0, 0,                                // kind version, one event
                0x02, 0, 0, 0, 0x07, 0, 0, 0}),                              // its record
         [](CGChanelData* c) {
             auto* e = static_cast<CGLVMEventChanelData*>(c);
             ASSERT_EQ(e->GetEventCount(), 1);
             EXPECT_EQ(e->GetEvent(0)->GetEventID(), 2);
             EXPECT_EQ(static_cast<TestEvent*>(e->GetEvent(0))->m_nPayload, 7);
             EXPECT_EQ(std::u16string(c->m_strAddrPath.c_str()), u"P");
         }},
        {"a button channel with a return channel",
         [] {
             auto c = NewChanel<CGGUIButtonChanelData>(nCDK_GUIButton);
             c->m_nHdl = nCDH_ToObject;
             c->m_strChanelID.Assign(u"B");
             // These two flags together are the 5 that the check below expects.
             c->m_nCmdFlags = nCDF_SetVisible | nCDF_Reset;
             c->m_blVisible = true;
             auto r = NewChanel<CGCmdStringChanelData>(nCDK_CmdString);
             r->m_strCmd.Assign(u"x");
             // The button keeps a reference to r, as cmd's count of 2 in the copy test shows, so
             // the return channel outlives this lambda.
             c->SetReturnChanelData(r.Get());
             return CRefPtr<CGChanelData>::Adopt(c.Detach());
         },
         Bytes({0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0x01, 0, 0, 0, 0x01, 0, 0, 0, 'B', 0,  // kind version, "B"
                0x05, 0, 0, 0, 0x01,                   // flags, visible
                0x01, 0, 0, 0,                         // a return channel follows
                0x03, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0x01, 0, 0, 0, 0x01, 0, 0, 0, 'x', 0, 0, 0, 0, 0}),
         [](CGChanelData* c) {
             auto* b = static_cast<CGGUIButtonChanelData*>(c);
             EXPECT_EQ(std::u16string(b->m_strChanelID.c_str()), u"B");
             EXPECT_EQ(b->m_nCmdFlags, 5);
             EXPECT_TRUE(b->m_blVisible);
             ASSERT_NE(b->GetReturnChanelData(), nullptr);
             ASSERT_EQ(b->GetReturnChanelData()->GetKind(), nCDK_CmdString);
             EXPECT_EQ(std::u16string(static_cast<CGCmdStringChanelData*>(b->GetReturnChanelData())->m_strCmd.c_str()),
                       u"x");
         }},
        {"a message channel with one message",
         [] {
             auto c = NewChanel<CGGUIMsgChanelData>(nCDK_GUIMessage);
             // The last argument is the most negative int32, so a negative value must survive the
             // round trip.
             c->GetMessageArray()->AddMessage(u"a", c_nGUIMsg3_Command, 19, u"go", static_cast<int32_t>(0x80000000));
             return CRefPtr<CGChanelData>::Adopt(c.Detach());
         },
         DefaultBase(4) + Bytes({0x01, 0, 0, 0, 0x01, 0, 0, 0,  // kind version, array present
                                 0x01, 0, 0, 0, 0x01, 0, 0, 0,  // array version, one message
                                 0x06, 0, 0, 0, 0x13, 0, 0, 0, 0, 0, 0, 0x80,
                                 0x01, 0, 0, 0, 'a', 0, 0x02, 0, 0, 0, 'g', 0, 'o', 0}),
         [](CGChanelData* c) {
             CGUIMessageArray* a = static_cast<CGGUIMsgChanelData*>(c)->GetMessageArray();
             ASSERT_NE(a, nullptr);
             ASSERT_EQ(a->GetCount(), 1);
             EXPECT_EQ(a->GetMessage(0)->m_Msg.m_nSysCmdID, 19);
             EXPECT_EQ(std::u16string(a->GetMessage(0)->m_Msg.m_strUserCmdID.c_str()), u"go");
         }},
    };
    // SCOPED_TRACE tags each failure with the case description, because all four cases run in one
    // test body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRefPtr<CGChanelData> chanel = c.make();
        ASSERT_TRUE(chanel);
        EXPECT_EQ(Written(*chanel), c.golden);
        CRefPtr<CGChanelData> back = ReadBack(c.golden);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetKind(), chanel->GetKind());
        EXPECT_EQ(back->GetClassID(), 2048 + chanel->GetKind());
        c.check(back.Get());
    }
}

// Each case is refused, giving null, or accepted, and the two whole events that are read back are
// then checked on their own.
TEST_F(Chanels, DamagedRecordsAreRefusedOrSkippedAsStored)
{
    // A button channel whose return channel is another button channel, n deep.
    auto nested = [](int depth) {
        // Each level repeats the same button record, and every level but the last marks that
        // another return channel follows, so depth sets the nesting.
        std::string bytes;
        for (int i = 0; i < depth; ++i)
            bytes += DefaultBase(2) + Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, i + 1 < depth ? 1 : 0, 0, 0, 0});
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
    };
    // An unknown return-channel kind is left out and the rest still reads. An unknown event kind
    // fails the whole record, and so does every count that claims more than the bytes left.
    const Case cases[] = {
        {"unknown kind", Bytes({0x05, 0, 0, 0}) + DefaultBase(3).substr(4), false},
        {"no kind", Bytes({0x03, 0}), false},
        {"address longer than the file", Bytes({0x03, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x42, 0x0F, 0}),
         false},
        {"event count beyond the bytes left", DefaultBase(1) + Bytes({1, 0, 0, 0, 0x00, 0x01, 0, 0, 2, 0, 0, 0}), false},
        {"message count beyond the bytes left",
         DefaultBase(4) + Bytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}), false},
        // Records carry no length: what follows an unknown event cannot be found.
        {"an event of an unknown kind",
         DefaultBase(1) + Bytes({1, 0, 0, 0, 2, 0, 0, 0, 23, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0}), false},
        {"an event cut short", DefaultBase(1) + Bytes({1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 4, 0}), false},
        {"two whole events", DefaultBase(1) + Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0}),
         true},
        {"a return channel of an unknown kind is left out", DefaultBase(2) + Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0}),
         true},
        {"return channels nested within the limit", nested(CGChanelData::kMaxNesting), true},
        {"return channels nested beyond the limit", nested(CGChanelData::kMaxNesting + 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRefPtr<CGChanelData> back = ReadBack(c.bytes);
        EXPECT_EQ(static_cast<bool>(back), c.readable);
    }

    // cases[7] is the record with two whole events; its second event keeps kind 4 after reading.
    CRefPtr<CGChanelData> events = ReadBack(cases[7].bytes);
    ASSERT_TRUE(events);
    auto* list = static_cast<CGLVMEventChanelData*>(events.Get());
    ASSERT_EQ(list->GetEventCount(), 2);
    EXPECT_EQ(list->GetEvent(1)->GetEventID(), 4);

    // A list holding an event of a kind no reader knows is not stored.
    {
        auto unknown = NewChanel<CGLVMEventChanelData>(nCDK_LVMEvents);
        // NewEvent skips the factory, so this event exists even though 24 is past the kinds 0 to
        // 23 that GetEventKindCount counts.
        unknown->AddEvent(NewEvent(24, 0).Get());
        CGFile f;
        ASSERT_TRUE(f.Create(Wide(m_dir / "unknown.bin").c_str()));
        EXPECT_FALSE(WriteRecord(*unknown, f));
    }

    // An event that carries the channel that carries it: writing stops at the
    // nesting limit instead of running off the stack.
    {
        auto loop = NewChanel<CGLVMEventChanelData>(nCDK_LVMEvents);
        auto e = NewEvent(19, 0);
        loop->AddEvent(e.Get());
        // The event now holds the channel that holds it, a cycle of references that also loops
        // when written.
        e->SetChanel(loop.Get());
        CGFile f;
        ASSERT_TRUE(f.Create(Wide(m_dir / "loop.bin").c_str()));
        EXPECT_FALSE(WriteRecord(*loop, f));
        // Breaking the cycle lets both objects be freed when their pointers leave the block.
        e->SetChanel(nullptr);
    }

    // A CGFile that was never opened: reading a channel gives null, and writing or reading a
    // record gives false.
    CGFile closed;
    EXPECT_EQ(qxtest::ReadOn(closed, &ReadChanelData), nullptr);
    EXPECT_FALSE(WriteRecord(*NewChanel<CGChanelData>(nCDK_LVMEvents), closed));
    EXPECT_FALSE(ReadRecord(*NewChanel<CGChanelData>(nCDK_GUIMessage), closed));
}

TEST_F(Chanels, CopiesShareEventsAndCloneEverythingElse)
{
    // Kind 1: events are appended by reference, the list is not emptied.
    auto e0 = NewEvent(0, 0), e1 = NewEvent(1, 1), e2 = NewEvent(2, 2);
    auto src = NewChanel<CGLVMEventChanelData>(nCDK_LVMEvents);
    src->AddEvent(e1.Get());
    src->AddEvent(e2.Get());
    src->m_nMethod = nCDM_Post;
    auto dst = NewChanel<CGLVMEventChanelData>(nCDK_LVMEvents);
    dst->AddEvent(e0.Get());
    // CopyFrom appends src's events after e0 instead of replacing them, and copies the method too.
    EXPECT_TRUE(dst->CopyFrom(src.Get()));
    ASSERT_EQ(dst->GetEventCount(), 3);
    EXPECT_EQ(dst->GetEvent(1), e1.Get());
    EXPECT_EQ(dst->GetEvent(2), e2.Get());
    EXPECT_EQ(e1->GetRefCount(), 3);  // ours, the source's and the copy's
    EXPECT_EQ(dst->m_nMethod, nCDM_Post);
    {
        // The clone shares the same event objects, adding a reference each until it is released at
        // the end of this block.
        auto clone = CRefPtr<CGLVMEventChanelData>::Adopt(src->Clone());
        EXPECT_EQ(clone->GetEvent(0), e1.Get());
        EXPECT_EQ(e1->GetRefCount(), 4);
    }
    EXPECT_EQ(e1->GetRefCount(), 3);
    // Dropping the copy releases its references: e1 is left with ours and the source's, e0 with
    // ours alone.
    dst.Reset();
    EXPECT_EQ(e1->GetRefCount(), 2);
    EXPECT_EQ(e0->GetRefCount(), 1);

    // Kind 3 into kind 2: the common part is copied, then the copy fails.
    auto cmd = NewChanel<CGCmdStringChanelData>(nCDK_CmdString);
    cmd->m_nHdl = nCDH_ToObject;
    cmd->m_strAddrObj.Assign(u"obj");
    auto button = NewChanel<CGGUIButtonChanelData>(nCDK_GUIButton);
    // A false result does not leave the target untouched, because the handler and object address
    // have already been taken.
    EXPECT_FALSE(button->CopyFrom(cmd.Get()));
    EXPECT_EQ(button->m_nHdl, nCDH_ToObject);
    EXPECT_EQ(std::u16string(button->m_strAddrObj.c_str()), u"obj");
    // A null source is refused.
    EXPECT_FALSE(button->CopyFrom(nullptr));

    // Kind 2: the return channel is cloned, the channel id stays behind.
    button->m_strChanelID.Assign(u"id");
    button->m_nCmdFlags = nCDF_SetChanelData;
    ASSERT_TRUE(button->SetReturnChanelData(cmd.Get()));
    // cmd's count of 2 below (ours and the button's) shows that the clone made its own return
    // channel rather than sharing cmd.
    auto buttonCopy = CRefPtr<CGGUIButtonChanelData>::Adopt(button->Clone());
    ASSERT_NE(buttonCopy->GetReturnChanelData(), nullptr);
    EXPECT_NE(buttonCopy->GetReturnChanelData(), cmd.Get());
    EXPECT_EQ(std::u16string(buttonCopy->GetReturnChanelData()->m_strAddrObj.c_str()), u"obj");
    EXPECT_EQ(buttonCopy->m_nCmdFlags, nCDF_SetChanelData);
    EXPECT_FALSE(buttonCopy->m_strChanelID.HasText());
    EXPECT_EQ(cmd->GetRefCount(), 2);

    // A channel never becomes part of its own return chain.
    EXPECT_FALSE(button->SetReturnChanelData(button.Get()));
    ASSERT_TRUE(buttonCopy->SetReturnChanelData(button.Get()));
    // buttonCopy may take button as its return channel, but button then taking buttonCopy would
    // close a loop. That call is refused and cmd stays in place.
    EXPECT_FALSE(button->SetReturnChanelData(buttonCopy.Get()));
    EXPECT_EQ(button->GetReturnChanelData(), cmd.Get());

    // Kind 4: messages are copied into the channel's own list.
    auto msgs = NewChanel<CGGUIMsgChanelData>(nCDK_GUIMessage);
    msgs->GetMessageArray()->AddMessage(u"ctl", c_nGUIMsg3_SetText, 0, u"hello", 0);
    auto msgsCopy = CRefPtr<CGGUIMsgChanelData>::Adopt(msgs->Clone());
    ASSERT_EQ(msgsCopy->GetMessageArray()->GetCount(), 1);
    // The pointers are compared rather than the contents, which shows that the clone's message is
    // a separate object.
    EXPECT_NE(msgsCopy->GetMessageArray()->GetMessage(0), msgs->GetMessageArray()->GetMessage(0));

    // Cleared, it has no list: it writes presence 0 and reading a list creates one.
    msgs->Clear();
    EXPECT_EQ(msgs->GetMessageArray(), nullptr);
    EXPECT_EQ(Written(*msgs), DefaultBase(4) + Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
    // CopyFrom reports success but does not create the missing list, even from a source that has
    // one.
    EXPECT_TRUE(msgs->CopyFrom(msgsCopy.Get()));
    EXPECT_EQ(msgs->GetMessageArray(), nullptr);
    const std::string path = m_dir / "list.bin";
    // The kind field is dropped from DefaultBase because ReadRecord on an existing channel starts
    // after the kind, which only ReadChanelData reads.
    const std::string list = DefaultBase(4).substr(4) + Bytes({1, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(qxtest::WriteFileBytes(path, list.data(), list.size()));
    CGFile f;
    ASSERT_TRUE(f.OpenNoSearch(Wide(path).c_str(), qxplat::GENERIC_READ));
    EXPECT_TRUE(ReadRecord(*msgs, f));
    ASSERT_NE(msgs->GetMessageArray(), nullptr);
    // The stored list holds no messages, so the new list is empty.
    EXPECT_EQ(msgs->GetMessageArray()->GetCount(), 0);
}

TEST_F(Chanels, ReflectionAnswersEachKindsTable)
{
    struct Count {
        int kind;
        int params;
        const char16_t* last;
    };
    // Each kind's table opens with the same "Chanel Data" heading and closes with its own
    // properties heading, and all four share a method enum of three values.
    for (const Count& c : {Count{1, 9, u"__EventChanelData properties"}, Count{2, 13, u"__GUIBtnChanelData properties"},
                           Count{3, 10, u"__Command string properties"}, Count{4, 9, u"__GUIMsg properties"}}) {
        SCOPED_TRACE(c.kind);
        auto chanel = NewChanel<CGChanelData>(c.kind);
        EXPECT_EQ(chanel->GetParamCount(), c.params);
        EXPECT_EQ(std::u16string(chanel->GetParamName(0)), u"Chanel Data");
        EXPECT_EQ(std::u16string(chanel->GetParamName(c.params - 1)), c.last);
        EXPECT_EQ(chanel->GetEnumCount(u"m_nMethod"), 3);
    }

    auto button = NewChanel<CGGUIButtonChanelData>(nCDK_GUIButton);
    CEditParamValue flags;
    flags.SetFlags(nCDF_Reset);
    // Flags set through reflection land directly in the field.
    EXPECT_TRUE(button->SetParamValue(u"m_nCmdFlags", flags));
    EXPECT_EQ(button->m_nCmdFlags, nCDF_Reset);
    // The return channel's edit flags are zero while none is set and change once CreateParamObject
    // makes one.
    EXPECT_EQ(button->GetParamEditFlags(u"m_pReturnChanelData"), 0);
    // The four object kinds are listed from kind 1, so index 3 is the message kind.
    EXPECT_EQ(button->GetObjectKindCount(u"m_pReturnChanelData"), 4);
    EXPECT_EQ(button->GetObjectKindID(u"m_pReturnChanelData", 0), 1);
    EXPECT_EQ(std::u16string(button->GetObjectKindName(u"m_pReturnChanelData", 3)), u"GUI Message");
    EXPECT_TRUE(button->CreateParamObject(u"m_pReturnChanelData", 3));
    EXPECT_EQ(button->GetParamEditFlags(u"m_pReturnChanelData"), 2051);
    CEditParamValue self;
    self.SetObject(button.Get());
    // Reflection refuses the button as its own return channel, as SetReturnChanelData does.
    EXPECT_FALSE(button->SetParamValue(u"m_pReturnChanelData", self));
    CEditParamValue press;
    // cmd_del_chanel works as a command: setting it answers false yet removes the return channel,
    // and reading it answers a bool that is true.
    EXPECT_FALSE(button->SetParamValue(u"cmd_del_chanel", press));
    EXPECT_EQ(button->GetReturnChanelData(), nullptr);
    ASSERT_TRUE(button->GetParamValue(u"cmd_del_chanel", press));
    EXPECT_EQ(press.m_nType, nEPT_Bool);
    EXPECT_TRUE(press.m_blValue);

    auto events = NewChanel<CGLVMEventChanelData>(nCDK_LVMEvents);
    // The array offers all 24 event kinds, but adding kind 23 fails because the test factory makes
    // none of that kind.
    EXPECT_EQ(events->GetArrayKindCount(u"m_arrEvents"), 24);
    EXPECT_EQ(std::u16string(events->GetArrayKindName(u"m_arrEvents", 12)), u"AppearLO Event");
    EXPECT_TRUE(events->AddArrayElementOfKind(u"m_arrEvents", 5));
    EXPECT_FALSE(events->AddArrayElementOfKind(u"m_arrEvents", 23));
    EXPECT_TRUE(events->AddArrayElementOfKind(u"m_arrEvents", 7));
    ASSERT_EQ(events->GetArraySize(u"m_arrEvents"), 2);
    // After the swap, index 0 holds the kind 7 event that was added second.
    EXPECT_TRUE(events->SwapArrayElements(u"m_arrEvents", 0, 1));
    CEditParamValue e;
    ASSERT_TRUE(events->GetArrayElement(u"m_arrEvents", 0, e));
    EXPECT_EQ(static_cast<CGEvent*>(e.PeekObject())->GetEventID(), 7);
    EXPECT_TRUE(events->RemoveArrayElement(u"m_arrEvents", 0));
    EXPECT_TRUE(events->ClearArray(u"m_arrEvents"));
    EXPECT_EQ(events->GetEventCount(), 0);

    auto msgs = NewChanel<CGGUIMsgChanelData>(nCDK_GUIMessage);
    // The message list has edit flags while it exists; after Clear they drop to zero.
    EXPECT_EQ(msgs->GetParamEditFlags(u"m_parrGUIMsg"), 0x718);
    CEditParamValue list;
    ASSERT_TRUE(msgs->GetParamValue(u"m_parrGUIMsg", list));
    EXPECT_EQ(list.PeekObject(), msgs->GetMessageArray());
    // The list object cannot be replaced through reflection, not even with itself.
    EXPECT_FALSE(msgs->SetParamValue(u"m_parrGUIMsg", list));
    msgs->Clear();
    EXPECT_EQ(msgs->GetParamEditFlags(u"m_parrGUIMsg"), 0);
}

TEST_F(Chanels, RoutesFollowKindMethodAndHandler)
{
    struct Case {
        int kind;
        int method;
        int handler;
        bool levelActs;
        EGChanelGUIRoute guiRoute;
    };
    // Of these cases, only an event channel that sends to the system is a level order. Sending to
    // an object routes to a control, and kind 4 posting to the system sends its messages to
    // controls.
    const Case cases[] = {
        {1, nCDM_Send, nCDH_ToSystem, true, nCGR_Ignore},
        {1, nCDM_Post, nCDH_ToSystem, false, nCGR_Ignore},
        {1, nCDM_Send, nCDH_ToObject, false, nCGR_ToControl},
        {2, nCDM_Send, nCDH_ToObject, false, nCGR_ToControl},
        {3, nCDM_DoNoting, nCDH_ToObject, false, nCGR_ToControlNoSend},
        {3, nCDM_Send, nCDH_ToSystem, false, nCGR_Ignore},
        {4, nCDM_Post, nCDH_ToSystem, false, nCGR_MessagesToControls},
        {4, nCDM_Post, nCDH_ToObject, false, nCGR_ToControlNoSend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.method << " " << c.handler);
        auto chanel = NewChanel<CGChanelData>(c.kind);
        chanel->m_nMethod = c.method;
        chanel->m_nHdl = c.handler;
        EXPECT_EQ(IsLevelEventOrder(chanel.Get()), c.levelActs);
        EXPECT_EQ(GetChanelGUIRoute(chanel.Get()), c.guiRoute);
    }
    // A null channel is no level order and is ignored.
    EXPECT_FALSE(IsLevelEventOrder(nullptr));
    EXPECT_EQ(GetChanelGUIRoute(nullptr), nCGR_Ignore);

    // Kinds run from 1 to 4, so 0 and 5 create nothing.
    EXPECT_EQ(CreateChanelData(0), nullptr);
    EXPECT_EQ(CreateChanelData(5), nullptr);
    // Indices 0 to 3 map to kinds 1 to 4, and the rest give -1. GetChanelDataKindName takes a kind
    // rather than an index, so it has a name only from 1, as with kind 2, "GUI Button".
    for (int i = -1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const int kind = GetChanelDataKindByIndex(i);
        EXPECT_EQ(kind, (i >= 0 && i < 4) ? i + 1 : -1);
        EXPECT_EQ(GetChanelDataKindName(i) == nullptr, i < 1);
    }
    EXPECT_EQ(std::u16string(GetChanelDataKindName(2)), u"GUI Button");
}

TEST(EventSeam, FactoryIsTheUpperLayersAndNamesAreFixed)
{
    const PFNCreateEvent previous = SetEventFactory(nullptr);
    EXPECT_EQ(CreateEvent(0), nullptr);  // nobody has registered the kinds yet
    SetEventFactory(&MakeTestEvent);
    // CreateEvent answers null for -1 and 24 even though MakeTestEvent would build them, so it
    // checks the 0 to 23 range itself; 23 fails only because the factory refuses it.
    for (int kind : {-1, 0, 12, 22, 23, 24}) {
        SCOPED_TRACE(kind);
        auto e = CRefPtr<CGEvent>::Adopt(CreateEvent(kind));
        EXPECT_EQ(static_cast<bool>(e), kind >= 0 && kind <= 22);
        if (e) {
            EXPECT_EQ(e->GetEventID(), kind);
            EXPECT_EQ(e->GetRefCount(), 1);
        }
    }
    // A processed event's clone starts unprocessed.
    auto e = NewEvent(3, 9);
    // The setters report success, and the source keeps its flag after it is cloned.
    EXPECT_TRUE(e->SetProcessed(true));
    auto clone = CRefPtr<CGEvent>::Adopt(e->Clone());
    EXPECT_FALSE(clone->IsProcessed());
    EXPECT_TRUE(e->IsProcessed());
    EXPECT_TRUE(e->ResetProcessed());
    EXPECT_FALSE(e->IsProcessed());

    CGFile closed;
    EXPECT_EQ(qxtest::ReadOn(closed, &ReadEvent), nullptr);
    // An event whose own record cannot be read is released, never answered half read.
    qxtest::TempDir dir;
    // Each input is either cut short or names kind 23, and every one gives null.
    for (const std::string& bytes : {Bytes({3, 0, 0, 0, 9, 0}), Bytes({23, 0, 0, 0, 9, 0, 0, 0}), Bytes({3, 0})}) {
        qxtest::FileWith in(dir, bytes);
        EXPECT_EQ(qxtest::ReadOn(in.f, &ReadEvent), nullptr);
    }
    {
        qxtest::FileWith in(dir, Bytes({3, 0, 0, 0, 9, 0, 0, 0}));
        auto whole = CRefPtr<CGEvent>::Adopt(qxtest::ReadOn(in.f, &ReadEvent));
        ASSERT_TRUE(whole);
        EXPECT_EQ(static_cast<TestEvent*>(whole.Get())->m_nPayload, 9);
    }
    // The name checks below need no factory, so the previous one is restored first.
    SetEventFactory(previous);

    // Names cover kinds 0 to 23, including 23, which the test factory cannot make; 24 and -1 have
    // none.
    EXPECT_EQ(GetEventKindCount(), 24);
    EXPECT_EQ(std::u16string(GetEventKindName(0)), u"CmdEvent");
    EXPECT_EQ(std::u16string(GetEventKindName(12)), u"AppearLO Event");
    EXPECT_EQ(std::u16string(GetEventKindName(23)), u"SysCommand Event");
    EXPECT_EQ(GetEventKindName(24), nullptr);
    EXPECT_EQ(GetEventKindName(-1), nullptr);
}
