/*
 * Tests a sequence trigger that takes numbers from command events one at a time and checks each
 * against the next number of its code, which is stored as minus-separated text. Each placed device
 * gets one told-event named "right", "wrong" or "done" in its correct, incorrect and complete
 * arrays, so Sent() shows which arrays fired. Its progress shows in m_nCurIndex and the solved
 * flag bits. A subclass notes every flags change, so the tests can see what a reset clears. The
 * last test fixes the record's byte layout and reads it back, for a full device and for a cleared
 * one.
 */
#include <gtest/gtest.h>

#include <utility>

#include "level/event_array.h"
#include "objects/controls_support.h"
#include "objects/sequence_trigger.h"

using namespace controlstest;

namespace {

class NoticingSequence : public CGSequenceTriggerLevelObject {
public:
    // Each change is noted first and then passed to the base, so the device still behaves as
    // usual.
    void OnFlagsChanged(uint32_t set, uint32_t cleared) override
    {
        m_Notices.emplace_back(set, cleared);
        CGSequenceTriggerLevelObject::OnFlagsChanged(set, cleared);
    }
    // Pairs of set and cleared bits, in the order of the calls.
    std::vector<std::pair<uint32_t, uint32_t>> m_Notices;
};

using Notices = std::vector<std::pair<uint32_t, uint32_t>>;

class SequenceTest : public ControlsLevel {
protected:
    CRefPtr<NoticingSequence> NewDevice(const char16_t* sequence)
    {
        // Each of the three event arrays gets one told-event whose name says which array fired.
        auto d = Place(new NoticingSequence());
        d->SetSequenceText(sequence);
        d->m_pOnCorrectEvents->m_arrEvents.Adopt(Told(u"right"));
        d->m_pOnIncorrectEvents->m_arrEvents.Adopt(Told(u"wrong"));
        d->m_pOnCompleteEvents->m_arrEvents.Adopt(Told(u"done"));
        return d;
    }
    static void Enter(CGLevelObject* d, const char16_t* text)
    {
        auto cmd = Command(text);
        d->OnEvent(cmd.Get());
        // Every text is expected to be taken, including no text at all.
        EXPECT_TRUE(cmd->IsProcessed()) << "text " << (text ? "set" : "none");
    }
    // The device is solved only when every bit of kSolvedStateBits is set, not just some of them.
    static bool Solved(const CGLevelObject& d) { return (d.m_nFlags & kSolvedStateBits) == kSolvedStateBits; }
};

} // namespace

TEST_F(SequenceTest, TheCodeIsEnteredStepByStep)
{
    struct Row {
        const char* name;
        std::vector<const char16_t*> entered;
        Names sent;
        int32_t index;
        bool solved;
    };
    // With the code "3-1-4", "3" "1" "4" sends "right" three times and then "done". An entry after
    // completion sends nothing. A wrong "3" sends "wrong" and drops the index to 0, and the next
    // "1" is then checked against 3 again. Texts without a positive number send nothing, and "
    // 3abc" counts as its leading 3.
    const Row rows[] = {
        {"right", {u"3", u"1", u"4"}, {u"right", u"right", u"right", u"done"}, 3, true},
        {"after completion", {u"3", u"1", u"4", u"3"}, {u"right", u"right", u"right", u"done"}, 3, true},
        {"wrong restarts", {u"3", u"3"}, {u"right", u"wrong"}, 0, false},
        {"the wrong number is no new start", {u"3", u"3", u"1"}, {u"right", u"wrong", u"wrong"}, 0, false},
        {"not numbers and zero", {u"x", u"0", u"-3"}, {}, 0, false},
        {"leading number", {u" 3abc"}, {u"right"}, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto d = NewDevice(u"3-1-4");
        for (const char16_t* text : row.entered)
            Enter(d.Get(), text);
        EXPECT_EQ(Sent(), row.sent);
        EXPECT_EQ(d->m_nCurIndex, row.index);
        EXPECT_EQ(Solved(*d), row.solved);
    }
}

TEST_F(SequenceTest, ResetAndAnEmptyCommandStartOver)
{
    for (const char16_t* text : {u"RESET", u"Reset", u"reset", static_cast<const char16_t*>(nullptr)}) {
        auto d = NewDevice(u"3-1-4");
        // The solved bits are added to the available flags before the skip sets them.
        d->m_nAvailableFlags |= kSolvedStateBits;
        d->SkipGame();
        ASSERT_TRUE(Solved(*d));
        // The notices and sent names of the skip are dropped, so only the reset's effects are
        // checked.
        d->m_Notices.clear();
        Sent();
        Enter(d.Get(), text);
        EXPECT_EQ(d->m_nCurIndex, 0);
        EXPECT_FALSE(Solved(*d));
        // The reset is one change that clears exactly the solved bits and sets none.
        EXPECT_EQ(d->m_Notices, (Notices{{0, kSolvedStateBits}}));
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(SequenceTest, ZeroCanBeStoredButOnlyTheSkipCompletesIt)
{
    auto d = NewDevice(u"2-0-5");
    EXPECT_EQ(std::u16string(d->GetSequenceText().c_str()), u"2-0-5");
    Enter(d.Get(), u"2");
    // The 0 is kept in the text but ignored as an entry, like in the rows above, so the index
    // stays 1 after "2".
    Enter(d.Get(), u"0");
    EXPECT_EQ(d->m_nCurIndex, 1);
    auto skip = SysCommand(EGCEC_Skip);
    d->OnEvent(skip.Get());
    EXPECT_TRUE(skip->IsProcessed());
    EXPECT_TRUE(Solved(*d));
    // The skip sends one "right" for the step it completes and then "done".
    EXPECT_EQ(Sent(), (Names{u"right", u"done"}));
    // Skipping a completed device sends the complete events again.
    d->SkipGame();
    EXPECT_EQ(Sent(), Names{u"done"});

    // Other command codes are taken without effect; other event kinds go to the base.
    auto e = NewDevice(u"2-0-5");
    Enter(e.Get(), u"2");
    // Any code other than the skip is taken but changes nothing.
    auto other = SysCommand(EGCEC_Skip + 1);
    e->OnEvent(other.Get());
    EXPECT_TRUE(other->IsProcessed());
    EXPECT_EQ(e->m_nCurIndex, 1);
    EXPECT_FALSE(Solved(*e));
    // A sound event is another kind, so it stays unprocessed and the index does not move.
    auto sound = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_SoundEvent));
    e->OnEvent(sound.Get());
    EXPECT_FALSE(sound->IsProcessed());
    EXPECT_EQ(e->m_nCurIndex, 1);
}

TEST_F(SequenceTest, EmptySequenceCompletesOnlyBySkipping)
{
    auto d = NewDevice(u"");
    // An empty code has no number to match, so "1" sends nothing.
    Enter(d.Get(), u"1");
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Solved(*d));
    d->SkipGame();
    EXPECT_TRUE(Solved(*d));
    EXPECT_EQ(Sent(), Names{u"done"});
}

TEST_F(SequenceTest, SequenceTextSplitsAtEveryMinus)
{
    // Empty pieces are dropped, " 8x" reads as 8, and "y" has no number, which leaves "5-7-8".
    auto d = NewDevice(u"-5--7- 8x-y");
    EXPECT_EQ(std::u16string(d->GetSequenceText().c_str()), u"5-7-8");
}

TEST_F(SequenceTest, ClearedDeviceStillCountsButSendsNothing)
{
    auto d = NewDevice(u"1");
    // After Clear the code is set again. The entry still solves the device, but no array holds an
    // event to send.
    d->Clear();
    d->SetSequenceText(u"1");
    d->m_nAvailableFlags |= kSolvedStateBits;
    Enter(d.Get(), u"1");
    EXPECT_TRUE(Solved(*d));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SequenceTest, RecordIsWrittenAsTheTableSaysAndReadBack)
{
    auto d = CRefPtr<CGSequenceTriggerLevelObject>::Adopt(new CGSequenceTriggerLevelObject());
    d->SetName(u"sq");
    d->SetSequenceText(u"3-1");
    d->m_nCurIndex = 1;
    d->m_pOnCompleteEvents->m_arrEvents.Adopt(Told(u"done"));
    // Extra bits beyond the default available flags, to show that the record keeps them.
    const uint32_t available = kDefaultAvailableFlags | 0xC5;
    const std::string base = BasePart(m_dir, LOTID_SequenceTrigger, 0, available);
    const std::string done = ToldRecord(u"done").substr(4);  // arrays hold no presence words
    // The base object part comes first, then the device's own fields, ending with the one
    // told-event of the complete array.
    const std::string golden = base + I32(1) + Str(u"sq") + I32(1) + I32(2) + I32(3) + I32(1) + I32(1) + I32(1) +
                               I32(0) + I32(1) + I32(1) + I32(0) + I32(1) + I32(1) + I32(1) + done;
    EXPECT_EQ(Bytes(m_dir, *d), golden);
    int64_t left = -1;
    // `left` receives the bytes left unread, so 0 means the read used the whole record.
    auto back = ReadObject(m_dir, golden, nullptr, &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0);
    // Writing the read device again gives the same bytes, so nothing was lost on the way.
    EXPECT_EQ(Bytes(m_dir, *back), golden);
    auto* sq = static_cast<CGSequenceTriggerLevelObject*>(back.Get());
    EXPECT_EQ(sq->m_nCurIndex, 1);  // a half-entered code resumes

    // A cleared device writes absent arrays; the reader makes them again.
    d->Clear();
    const std::string cleared = Bytes(m_dir, *d);
    auto again = ReadObject(m_dir, cleared, nullptr, &left);
    ASSERT_TRUE(again);
    EXPECT_NE(static_cast<CGSequenceTriggerLevelObject*>(again.Get())->m_pOnCorrectEvents, nullptr);
    // A record that is one byte short does not read.
    EXPECT_FALSE(ReadObject(m_dir, golden.substr(0, golden.size() - 1)));
}
