// The framed message: its box around the text and the icon, the countdown
// that ends in the solved bits, the full-screen hit, the icon child and the
// record with an icon.

#include <gtest/gtest.h>

#include <string>

#include "level/event_bytes.h"
#include "level/object_records.h"
#include "objects/text_message.h"
#include "support/core_records.h"
#include "text_fixture.h"
#include "text_record_bytes.h"

using namespace QX20;
using namespace texttest;
using leveltest::Byte;
using leveltest::F32;
using leveltest::I32;
using leveltest::Str;
using leveltest::Vec3;

namespace {

// An icon with a fixed box, centred on its raw position.
class Icon : public CGLevelObject {
public:
    // The icon starts visible. GetBoundingRect returns a w by h box centred on the raw position,
    // and OnFlagsChanged collects the flags it sees in m_nSet and m_nCleared before the base class
    // runs.
    Icon(float w, float h) : m_fW(w), m_fH(h) { m_nFlags = kFlagVisible; }
    void SetRawPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetRawPosition() const override { return m_vPos; }
    bool GetBoundingRect(CGRect& rc, bool) override
    {
        rc.Set(m_vPos.x - m_fW / 2, m_vPos.y - m_fH / 2, m_vPos.x + m_fW / 2, m_vPos.y + m_fH / 2);
        return true;
    }
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        m_nSet |= set;
        m_nCleared |= cleared;
        CGLevelObject::OnFlagsChanged(set, cleared);
    }
    CGVector3 m_vPos;
    float m_fW, m_fH;
    uint32_t m_nSet = 0, m_nCleared = 0;
};

class FramedMessage : public TextWorld {
protected:
    // The text is stored under "msg_text", with width 60 and margins of 10 across and 5 down. The
    // width is below the minimum the layout enforces, as the first test shows.
    CGTxtMsgLevelObject* Message(const char16_t* text)
    {
        SetText(u"msg_text", text);
        auto* msg = Add<CGTxtMsgLevelObject>(LOTID_TxtMsg);
        msg->m_strLocID.Assign(u"msg_text");
        msg->m_strFontName.Assign(u"mono");
        msg->m_fTextWidth = 60.0f;
        msg->m_fBorderMarginH = 10.0f;
        msg->m_fBorderMarginV = 5.0f;
        return msg;
    }
    // Hidden and shown again through the flags, as rules do.
    static void Show(CGLevelObject* o)
    {
        // Clearing and then setting kFlagVisible makes a real hide and show, so whatever a show
        // restarts does restart.
        SetLogicFlags(o, 0, kFlagVisible);
        SetLogicFlags(o, kFlagVisible, 0);
    }
    qxtest::TempDir m_dir;
    int32_t m_nStamp = 100;
};

TEST_F(FramedMessage, BoxWithoutIconWrapsAtTheMinimumWidth)
{
    CGTxtMsgLevelObject* msg = Message(u"aaaaaaa bbbbbbb ccccccc");
    msg->SetPosition(400.0f, 300.0f, 0.0f);
    // Relayout raises the width from 60 to 100. At that width, each seven-letter word needs a line
    // of its own.
    msg->Relayout();
    EXPECT_EQ(msg->m_fTextWidth, 100.0f);
    ASSERT_EQ(msg->GetLayout().GetLineCount(), 3);
    // The frame is 100 + 2 × 10 = 120 wide and 3 × 20 + 2 × 5 = 70 high, centred; the text area is
    // inset by the horizontal margin only. At (400, 300) the world box spans 340 to 460 by 265 to
    // 335.
    EXPECT_EQ(msg->m_rcFrame, (CGRect{-60.0f, -35.0f, 60.0f, 35.0f, 0.0f}));
    EXPECT_EQ(msg->m_rcTextArea, (CGRect{-50.0f, -35.0f, 50.0f, 35.0f, 0.0f}));
    CGRect world;
    ASSERT_TRUE(msg->GetBoundingRect(world, true));
    EXPECT_EQ(world, (CGRect{340.0f, 265.0f, 460.0f, 335.0f, 0.0f}));
}

TEST_F(FramedMessage, IconStandsAtTheLeftMarginCentredVertically)
{
    CGTxtMsgLevelObject* msg = Message(u"aaaaaaa bbbbbbb");
    msg->m_fIconMargin = 8.0f;
    auto icon = CRefPtr<Icon>::Adopt(new Icon(32.0f, 48.0f));
    ASSERT_TRUE(msg->AddChild(icon.Get()));
    ASSERT_EQ(msg->GetLayout().GetLineCount(), 2);
    // Icon height wins over two 20-pixel lines.
    const float halfW = (100.0f + 2 * 10.0f + 8.0f + 32.0f) / 2.0f;
    // The half width is (100 + 20 + 8 + 32) / 2 = 80. The half height is (48 + 2 × 5) / 2 = 29,
    // because the icon's 48 beats the 40 of the two lines.
    EXPECT_EQ(msg->m_rcFrame, (CGRect{-halfW, -29.0f, halfW, 29.0f, 0.0f}));
    // The text area starts after the margin, the icon and the icon margin: -80 + 10 + 32 + 8 =
    // -30.
    EXPECT_EQ(msg->m_rcTextArea.left, -halfW + 32.0f + 8.0f + 10.0f);
    EXPECT_EQ(msg->m_rcTextArea.right, halfW - 10.0f);
    CGRect iconBox;
    icon->GetBoundingRect(iconBox, false);
    // The icon sits at the left margin, -70. Its top at -24 is half its height, so it is centred
    // vertically.
    EXPECT_EQ(iconBox.left, -halfW + 10.0f);
    EXPECT_EQ(iconBox.top, -24.0f);
    EXPECT_EQ(icon->GetParentObject(), msg);
    EXPECT_EQ(icon->GetLevelFrame(), Scene());
    EXPECT_EQ(msg->IndexOfChild(icon.Get()), 0);

    ASSERT_TRUE(msg->RemoveChild(icon.Get()));
    EXPECT_EQ(icon->GetParentObject(), nullptr);
    EXPECT_EQ(msg->GetChildCount(), 0);
    // Without the icon, the frame height falls back to two lines plus margins, 50.
    // RemoveChildAt(0) with no children and AddChild(nullptr) both fail.
    EXPECT_EQ(msg->m_rcFrame.Height(), 2 * 20.0f + 10.0f);
    EXPECT_FALSE(msg->RemoveChildAt(0));
    EXPECT_FALSE(msg->AddChild(nullptr));
}

TEST_F(FramedMessage, CountdownRestartsOnShowAndHoldsTheSolvedBitsBack)
{
    CGTxtMsgLevelObject* msg = Message(u"hello");
    msg->m_fDelayComplete = 2.0f;
    Show(msg);
    // Showing resets m_fDelayTimer to m_fDelayComplete and makes the message UI-active.
    EXPECT_EQ(msg->m_fDelayTimer, 2.0f);
    EXPECT_TRUE(msg->IsUIActive());
    // A rule cannot solve it while the countdown runs.
    SetLogicFlags(msg, kSolvedStateBits, 0);
    EXPECT_EQ(msg->m_nFlags & kSolvedStateBits, 0u);
    // An update of 1.5 out of 2 seconds leaves 0.5. The next 0.6 runs it out, and then only the
    // solved bits present in m_nAvailableFlags are set.
    msg->Update(++m_nStamp, 1.5f);
    EXPECT_EQ(msg->m_nFlags & kSolvedStateBits, 0u);
    msg->Update(++m_nStamp, 0.6f);
    EXPECT_EQ(msg->m_nFlags & kSolvedStateBits, kSolvedStateBits & msg->m_nAvailableFlags);
    EXPECT_FALSE(msg->IsUIActive());

    Show(msg);
    // A new show clears the solved bits and restarts the 2 seconds; an update of exactly 2.0 then
    // completes it.
    EXPECT_EQ(msg->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_TRUE(msg->IsUIActive());
    msg->Update(++m_nStamp, 2.0f);
    EXPECT_NE(msg->m_nFlags & kSolvedStateBits, 0u);
}

TEST_F(FramedMessage, NegativeDelayNeverCompletes)
{
    CGTxtMsgLevelObject* msg = Message(u"hello");
    msg->m_fDelayComplete = -1.0f;
    Show(msg);
    // Fifty seconds pass in all, yet a negative delay never completes, and the message is not
    // UI-active either.
    for (int i = 0; i < 5; ++i)
        msg->Update(++m_nStamp, 10.0f);
    EXPECT_EQ(msg->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_FALSE(msg->IsUIActive());
}

TEST_F(FramedMessage, ZeroDelayCompletesAtTheShowAndFlagsReachTheIcon)
{
    CGTxtMsgLevelObject* msg = Message(u"hello");
    auto icon = CRefPtr<Icon>::Adopt(new Icon(10.0f, 10.0f));
    msg->AddChild(icon.Get());
    // With a delay of 0, the show itself solves the message without any Update. The icon saw both
    // the hide and the show and ends up visible.
    Show(msg);
    EXPECT_NE(msg->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_TRUE(icon->m_nCleared & kFlagVisible);
    EXPECT_TRUE(icon->m_nSet & kFlagVisible);
    EXPECT_TRUE(icon->m_nFlags & kFlagVisible);
}

TEST_F(FramedMessage, FullScreenRectHitsEverywhereAtTheNearestDepth)
{
    CGTxtMsgLevelObject* msg = Message(u"hello");
    msg->Relayout();
    float z = 0.0f;
    // The message as made has m_blFullScreenRect on, so a point far outside the frame hits, at
    // depth -1e38.
    EXPECT_TRUE(msg->HitTest(-5000.0f, 9000.0f, &z));
    EXPECT_EQ(z, -1e38f);
    msg->m_blFullScreenRect = false;
    msg->SetPosition(100.0f, 100.0f, 2.0f);
    EXPECT_FALSE(msg->HitTest(-5000.0f, 9000.0f, &z));
    // With the full-screen rect off, only the frame counts, moved to the position. A point on its
    // right edge still hits, at the position's z, 2.
    EXPECT_TRUE(msg->HitTest(100.0f + msg->m_rcFrame.right, 100.0f, &z));
    EXPECT_EQ(z, 2.0f);
    EXPECT_EQ(msg->OnDropObject(nullptr, 0, 0, 0), EGLevObjOnDropRet_FindClickPredicate);
}

TEST_F(FramedMessage, CommandStringChangesTheText)
{
    CGTxtMsgLevelObject* msg = Message(u"hello");
    SetText(u"other", u"bye");
    // The command id is looked up in the string table, so "other" lays out as "bye".
    auto e = CmdString(u"other");
    msg->OnEvent(e.Get());
    EXPECT_TRUE(e->IsProcessed());
    ASSERT_EQ(msg->GetLayout().GetLineCount(), 1);
    EXPECT_EQ(Text(msg->GetLayout().GetLine(0)), u"bye");
}

// The framed message's record: shared items, then the delay (version 3).
std::string MessageRecord(int version, bool withIcon)
{
    // After the version come name, position, alpha, font, text id, width, font colour, text
    // params, back and border colours, the three margins, a zero byte for m_blFullScreenRect, and
    // then 1 or 0 for the icon.
    std::string s = I32(version) + Str(u"note") + Vec3(1.0f, 2.0f, 3.0f) + F32(0.75f) + Str(u"mono") + Str(u"txt") +
                    F32(150.0f) + I32(0xFF000000) + I32(3) + I32(0x80FFFFFF) + I32(0xFFFF0000) + F32(4.0f) +
                    F32(5.0f) + F32(6.0f) + Byte(0) + I32(withIcon ? 1 : 0);
    // The icon is written as a full base-object record.
    if (withIcon)
        s += TypedBaseRecord(LOTID_LevelObject, 0x2, 0x18000006);
    // The delay is written for every version from 2 on.
    if (version >= 2)
        s += F32(2.5f);
    return s;
}

TEST_F(FramedMessage, WritesTheGoldenRecordWithItsIconAndReadsItBack)
{
    auto msg = CRefPtr<CGTxtMsgLevelObject>::Adopt(new CGTxtMsgLevelObject());
    msg->SetName(u"note");
    msg->m_vPos = {1.0f, 2.0f, 3.0f};
    msg->m_fAlpha = 0.75f;
    msg->m_strFontName.Assign(u"mono");
    msg->m_strLocID.Assign(u"txt");
    msg->m_fTextWidth = 150.0f;
    msg->m_dwFontColor = 0xFF000000u;
    msg->m_dwFontTextParams = 3;
    msg->m_dwBackColor = 0x80FFFFFFu;
    msg->m_dwBorderColor = 0xFFFF0000u;
    msg->m_fBorderMarginH = 4.0f;
    msg->m_fBorderMarginV = 5.0f;
    msg->m_fIconMargin = 6.0f;
    msg->m_blFullScreenRect = false;
    msg->m_fDelayComplete = 2.5f;
    auto icon = CRefPtr<CGLevelObject>::Adopt(new CGLevelObject());
    icon->m_nFlags = kFlagVisible;
    msg->AddChild(icon.Get());
    // The whole record is the base record followed by version 3, with the icon and a delay of 2.5.
    const std::string golden = TypedBaseRecord(LOTID_TxtMsg, 0x60000426, 0x780004E6) + MessageRecord(3, true);
    EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return leveltest::WriteObject(f, *msg); }), golden);
    msg->Clear();

    int64_t left = -1;
    auto back = ReadObjectBytes(m_dir, golden, &left);
    auto* read = dynamic_cast<CGTxtMsgLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(Text(read->GetName()), u"note");
    EXPECT_EQ(read->m_dwBackColor, 0x80FFFFFFu);
    EXPECT_EQ(read->m_fDelayComplete, 2.5f);
    ASSERT_NE(read->PeekIcon(), nullptr);
    EXPECT_EQ(read->PeekIcon()->m_nFlags, kFlagVisible);
    EXPECT_EQ(read->PeekIcon()->GetParentObject(), read);
    read->Clear();
}

TEST_F(FramedMessage, VersionOneRecordAddsDropObjectsAndKeepsTheDelay)
{
    const std::string v1 = TypedBaseRecord(LOTID_TxtMsg, 0x60000026, 0x600000E6) + MessageRecord(1, false);
    int64_t left = -1;
    auto back = ReadObjectBytes(m_dir, v1, &left);
    auto* read = dynamic_cast<CGTxtMsgLevelObject*>(back.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(left, 0);
    // On load, the version 1 flag words gain bit 0x400: 0x26 becomes 0x426 and 0xE6 becomes 0x4E6.
    // The record carries no delay, so m_fDelayComplete is 0.
    EXPECT_EQ(read->m_nFlags, 0x60000426u);
    EXPECT_EQ(read->m_nAvailableFlags, 0x600004E6u);
    EXPECT_EQ(read->m_fDelayComplete, 0.0f);
}

TEST_F(FramedMessage, DamagedIconRecordFailsTheMessage)
{
    std::string bad = TypedBaseRecord(LOTID_TxtMsg, 0x60000426, 0x600004E6) + MessageRecord(3, false);
    // Says an icon follows, but the icon is of an id nothing builds.
    const size_t hasIconAt = bad.size() - 8;
    bad.replace(hasIconAt, 4, I32(1));
    bad.insert(hasIconAt + 4, I32(35));
    auto back = ReadObjectBytes(m_dir, bad);
    EXPECT_EQ(back.Get(), nullptr);
}

} // namespace
