/*
 * Exercises CGUIMessageArray, a reference-counted list of GUI messages. It checks writing the list
 * as a record of a version word, a count and the messages, and reading such records back, which
 * appends to what the list already holds. It also checks that damaged records are refused, that
 * copying and cloning build new message objects, and that the list and its messages can be edited
 * through the CEditParams reflection interface. Each list is wrapped with CRefPtr::Adopt, and each
 * file lives in a per-test temporary folder.
 */
#include "core/gui_message_array.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/file.h"
#include "core/record.h"
#include "support/core_records.h"
#include "support/temp_dir.h"

using namespace QX20;

namespace {

using qxtest::Bytes;
using qxtest::FileWith;
using qxtest::Wide;

// Copies a CGString's UTF-16 text into a std::u16string so gtest can compare and print it.
std::u16string Text(const CGString& s) { return s.c_str(); }

// Two messages: a command to a control by path, and a text for any control.
const std::string kTwoMessages = Bytes({
    0x01, 0x00, 0x00, 0x00,  // version
    0x02, 0x00, 0x00, 0x00,  // count
    0x06, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // Command, "Show", flags 1
    0x03, 0x00, 0x00, 0x00, 'w', 0x00, '\\', 0x00, 'b', 0x00,                // control "w\b"
    0x00, 0x00, 0x00, 0x00,                                                  // no user command
    0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // SetText
    0x00, 0x00, 0x00, 0x00,                                                  // any control
    0x02, 0x00, 0x00, 0x00, 'h', 0x00, 'i', 0x00,                            // "hi"
});

} // namespace

TEST(GUIMessageArray, RecordIsAVersionACountAndTheMessages)
{
    qxtest::TempDir dir;
    auto list = CRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray());
    // The arguments are control path, message id, system command id, user command text and flags,
    // as the read-back checks below confirm; the returned value is the new message's index.
    EXPECT_EQ(list->AddMessage(u"w\\b", c_nGUIMsg3_Command, 5, nullptr, 1), 0);
    // A null control path is written as a zero-length string, the "any control" entry in
    // kTwoMessages; this second message gets index 1.
    EXPECT_EQ(list->AddMessage(nullptr, c_nGUIMsg3_SetText, 0, u"hi", 0), 1);
    const std::string path = dir / "out.bin";
    {
        // The file object lives only in this block, so it is gone before the written bytes are
        // compared.
        CGFile f;
        ASSERT_TRUE(f.Create(Wide(path).c_str()));
        EXPECT_TRUE(WriteRecord(*list, f));
    }
    // The record must match the hand-made bytes exactly, both messages field for field.
    EXPECT_EQ(qxtest::ReadFileBytes(path), kTwoMessages);

    // Reading appends to the messages already held; the version is not checked.
    std::string stored = kTwoMessages;
    stored[0] = 0x09;
    FileWith in(dir, stored);
    auto back = CRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray());
    // This message is already in the list before reading, so it stays at index 0, the two read
    // messages follow at 1 and 2, and the count becomes 3.
    back->AddMessage(u"first", c_nGUIMsg3_KeyEsc, 0, nullptr, 0);
    ASSERT_TRUE(ReadRecord(*back, in.f));
    ASSERT_EQ(back->GetCount(), 3);
    EXPECT_EQ(Text(back->GetMessage(0)->m_Msg.m_strCtrlID), u"first");
    const CGUIMsg3& cmd = back->GetMessage(1)->m_Msg;
    EXPECT_EQ(cmd.m_nMsgID, c_nGUIMsg3_Command);
    EXPECT_EQ(cmd.m_nSysCmdID, 5);
    EXPECT_EQ(cmd.m_nFlags, 1);
    EXPECT_EQ(Text(cmd.m_strCtrlID), u"w\\b");
    EXPECT_EQ(Text(back->GetMessage(2)->m_Msg.m_strUserCmdID), u"hi");
    // An index past the end yields nullptr.
    EXPECT_EQ(back->GetMessage(3), nullptr);

    // A CGFile that was never opened: both writing and reading must report failure.
    CGFile closed;
    EXPECT_FALSE(WriteRecord(*list, closed));
    EXPECT_FALSE(ReadRecord(*list, closed));
}

TEST(GUIMessageArray, DamagedRecordsAreRefusedWithoutLeaks)
{
    qxtest::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        int kept;
    };
    // kept is the message count after the failed read. A count larger than the remaining bytes can
    // hold is refused with nothing added, even though two whole messages follow. A cut inside the
    // second message still keeps the first, so a failed read does not undo messages already added.
    const Case cases[] = {
        {"count beyond the bytes left", Bytes({1, 0, 0, 0, 3, 0, 0, 0}) + kTwoMessages.substr(8), 0},
        {"huge count", Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}), 0},
        {"no count", Bytes({1, 0, 0, 0}), 0},
        {"text longer than the file", Bytes({1, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                          Bytes({0x00, 0x00, 0x10, 0x00, 0, 0, 0, 0}),
         0},
        {"second message cut short", kTwoMessages.substr(0, kTwoMessages.size() - 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file, and SCOPED_TRACE names the case in any failure.
        FileWith in(dir, c.bytes);
        auto list = CRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray());
        EXPECT_FALSE(ReadRecord(*list, in.f));
        EXPECT_EQ(list->GetCount(), c.kept);
    }
}

TEST(GUIMessageArray, CopiesAreNewMessagesWithTheSameContent)
{
    auto a = CRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray());
    a->AddMessage(u"ctl", c_nGUIMsg3_Command, 19, u"go", 7);
    auto b = CRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray());
    b->AddMessage(u"old", 0, 0, nullptr, 0);
    b->AddMessage(u"older", 0, 0, nullptr, 0);
    // CopyFrom replaces b's two messages rather than appending, so the count is 1, not 3.
    EXPECT_TRUE(b->CopyFrom(a.Get()));
    ASSERT_EQ(b->GetCount(), 1);
    // The copy is a distinct message object holding the same text and flags.
    EXPECT_NE(b->GetMessage(0), a->GetMessage(0));
    EXPECT_EQ(Text(b->GetMessage(0)->m_Msg.m_strUserCmdID), u"go");
    EXPECT_EQ(b->GetMessage(0)->m_Msg.m_nFlags, 7);
    // a's message still has a single reference, so the copy shares nothing with it.
    EXPECT_EQ(a->GetMessage(0)->GetRefCount(), 1);

    // A null source fails, yet b still ends up empty.
    EXPECT_FALSE(b->CopyFrom(nullptr));
    EXPECT_EQ(b->GetCount(), 0);

    // Clone gives a separate list with its own copy of a's message.
    auto c = CRefPtr<CGUIMessageArray>::Adopt(a->Clone());
    ASSERT_EQ(c->GetCount(), 1);
    EXPECT_EQ(c->GetMessage(0)->m_Msg.m_nSysCmdID, 19);
}

TEST(GUIMessageArray, ReflectionEditsTheListAndItsMessages)
{
    auto list = CRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray());
    EXPECT_EQ(list->GetClassID(), 0x718);
    // The list exposes one editable parameter, its message array.
    EXPECT_EQ(list->GetParamCount(), 1);
    EXPECT_EQ(list->GetArrayElementType(u"m_arrMessages"), nEPT_Object);
    // AddArrayElement appends a new message and returns its index.
    EXPECT_EQ(list->AddArrayElement(u"m_arrMessages"), 0);
    EXPECT_EQ(list->AddArrayElement(u"m_arrMessages"), 1);
    CEditParamValue v;
    ASSERT_TRUE(list->GetArrayElement(u"m_arrMessages", 1, v));
    CEditParams* msg = v.PeekObject();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetClassID(), 0x717);

    // A message exposes five parameters, the first being the control path.
    EXPECT_EQ(msg->GetParamCount(), 5);
    EXPECT_EQ(std::u16string(msg->GetParamName(0)), u"m_strCtrlID");
    // m_nMsgID has 19 named choices, the last c_nGUIMsg3_StopSound; m_nSysCmdID has 32, named by
    // display text.
    EXPECT_EQ(msg->GetEnumCount(u"m_nMsgID"), 19);
    EXPECT_EQ(std::u16string(msg->GetEnumNames(u"m_nMsgID")[18]), u"c_nGUIMsg3_StopSound");
    EXPECT_EQ(msg->GetEnumCount(u"m_nSysCmdID"), 32);
    EXPECT_EQ(std::u16string(msg->GetEnumNames(u"m_nSysCmdID")[11]), u"Invert Show//Hide");
    CEditParamValue set;
    set.SetInt(c_nGUIMsg3_PlayFx);
    // The edits go through the element's CEditParams, yet the checks below read them from
    // list->GetMessage(1), so the element is the message inside the list.
    EXPECT_TRUE(msg->SetParamValue(u"m_nMsgID", set));
    set.SetString(u"click");
    EXPECT_TRUE(msg->SetParamValue(u"m_strUserCmdID", set));
    EXPECT_FALSE(msg->SetParamValue(u"m_nFlags", set));  // a string is no int
    EXPECT_EQ(list->GetMessage(1)->m_Msg.m_nMsgID, c_nGUIMsg3_PlayFx);
    EXPECT_EQ(Text(list->GetMessage(1)->m_Msg.m_strUserCmdID), u"click");

    // After the swap the edited message is first.
    EXPECT_TRUE(list->SwapArrayElements(u"m_arrMessages", 0, 1));
    EXPECT_EQ(list->GetMessage(0)->m_Msg.m_nMsgID, c_nGUIMsg3_PlayFx);
    // Index 2 is past the two elements, so the swap is refused.
    EXPECT_FALSE(list->SwapArrayElements(u"m_arrMessages", 0, 2));
    EXPECT_TRUE(list->RemoveArrayElement(u"m_arrMessages", 0));
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_TRUE(list->ClearArray(u"m_arrMessages"));
    EXPECT_EQ(list->GetCount(), 0);
}
