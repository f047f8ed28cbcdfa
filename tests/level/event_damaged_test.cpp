// Damaged and hostile event records: every one fails whole, leaks nothing and
// never reads past what a record may hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chanel_data.h"
#include "event_bytes.h"
#include "event_params.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/replace_events.h"
#include "level/sys_command.h"
#include "rule_support.h"

using namespace QX20;
using namespace leveltest;

namespace {

class DamagedEvents : public ::testing::Test {
protected:
    CRefPtr<CGLevelEvent> Read(const std::string& bytes) { return ReadEventBytes(m_dir, bytes); }

    qxtest::TempDir m_dir;
};

// A replace event (version 2) whose flight list holds the next one, depth events in all.
std::string NestedReplace(int depth)
{
    std::string inner = depth > 1 ? I32(1) + NestedReplace(depth - 1) : I32(0);
    return Common(EGLEID_ReplaceLOEvent, 1, 3, u"r") + I32(2) + Str(u"") + Str(u"") + Str(u"") + Byte(1) + Byte(1) +
           Byte(0) + Byte(1) + Byte(1) + I32(0) + I32(0) + inner + I32(0);
}

// A channel-data event holding a kind-1 channel that holds the next such event:
// channels channels, and one event more.
std::string NestedChanels(int channels)
{
    std::string rest = I32(0);
    if (channels > 0)
        rest = I32(1) +                                                  // a channel follows
               I32(nCDK_LVMEvents) + I32(1) + I32(1) + I32(0) + Str(u"") + Str(u"") +  // its base record
               I32(1) + I32(1) + NestedChanels(channels - 1);            // one event
    return Common(EGLEID_ChanelDataEvent, 5, 3, u"c") + I32(1) + Str(u"") + rest;
}

std::string CmdString(const std::u16string& cmd)
{
    return Common(EGLEID_CmdStringEvent, 1, 1, u"s") + I32(2) + Str(cmd) + Str(u"");
}

} // namespace

TEST_F(DamagedEvents, CutRecordsFailWhole)
{
    for (int kind : {EGLEID_ReplaceLOEvent, EGLEID_ChanelDataEvent, EGLEID_ColorEvent, EGLEID_SysCommandEvent,
                     EGLEID_TargetListEvent}) {
        SCOPED_TRACE(kind);
        CRefPtr<CGLevelEvent> e = New<CGLevelEvent>(kind);
        int seed = 0;
        SetEveryParam(e.Get(), 0, seed);
        const std::string whole = EventBytes(m_dir, *e);
        ASSERT_TRUE(Read(whole));
        const size_t step = whole.size() > 200 ? 7 : 1;
        for (size_t n = 0; n < whole.size(); n += (n + 8 < whole.size() ? step : 1)) {
            SCOPED_TRACE(n);
            EXPECT_FALSE(Read(whole.substr(0, n)));
        }
    }
}

TEST_F(DamagedEvents, AnUnknownKindFailsTheRecordThatHoldsIt)
{
    const std::string unknown = I32(24) + I32(3);
    // An event array, a replace event's list, a system command and a kind-1 channel.
    {
        auto array = CRefPtr<CGEventArray>::Adopt(new CGEventArray);
        qxtest::FileWith in(m_dir, I32(1) + I32(2) + CmdString(u"a") + unknown);
        EXPECT_FALSE(ReadRecord(*array, in.f));
    }
    EXPECT_FALSE(Read(Common(EGLEID_ReplaceLOEvent, 1, 3, u"r") + I32(2) + Str(u"") + Str(u"") + Str(u"") + Byte(1) +
                      Byte(1) + Byte(0) + Byte(1) + Byte(1) + I32(0) + I32(0) + I32(1) + unknown + I32(0)));
    EXPECT_FALSE(Read(Common(EGLEID_SysCommandEvent, 5, 3, u"y") + I32(2) + I32(1) + I32(1) + I32(1) + Str(u"id") +
                      I32(0) + I32(1) + I32(1) + I32(1) + unknown + Str(u"") + Str(u"") + Str(u"")));
    const std::string chanel = I32(nCDK_LVMEvents) + I32(1) + I32(1) + I32(0) + Str(u"") + Str(u"") + I32(1) + I32(2) +
                               CmdString(u"a") + I32(-1) + I32(3);
    EXPECT_FALSE(Read(Common(EGLEID_ChanelDataEvent, 5, 3, u"c") + I32(1) + Str(u"") + I32(1) + chanel));
    {
        qxtest::FileWith in(m_dir, chanel);
        EXPECT_EQ(qxtest::ReadOn(in.f, &ReadChanelData), nullptr);
    }
    // A channel of an unknown kind inside a channel-data event.
    EXPECT_FALSE(Read(Common(EGLEID_ChanelDataEvent, 5, 3, u"c") + I32(1) + Str(u"") + I32(1) + I32(9) + I32(1)));
    // A kind word that names no kind.
    EXPECT_FALSE(Read(I32(-1)));
}

TEST_F(DamagedEvents, NestingIsBoundedAcrossEventsAndChannels)
{
    // Events alone: the outermost record and 31 nested ones are read, one more is not.
    EXPECT_TRUE(Read(NestedReplace(CGRecordDepth::kMaxEvents)));
    {
        ruletest::LogCapture log;
        EXPECT_FALSE(Read(NestedReplace(CGRecordDepth::kMaxEvents + 1)));
        EXPECT_EQ(log.Lines(u""),
                  std::vector<std::u16string>{u"Event records nested deeper than 32 levels: the read fails\r\n"});
    }
    EXPECT_FALSE(Read(NestedReplace(200)));
    // Events and channels count together: 15 channels make 31 records, 16 make 33.
    EXPECT_TRUE(Read(NestedChanels(15)));
    EXPECT_FALSE(Read(NestedChanels(16)));
    // A refusal deep down does not spoil the next read.
    EXPECT_TRUE(Read(NestedChanels(2)));

    // Writing stops at the same bound: a chain of 32 events is written, 33 are not.
    auto outer = New<CGReplaceLOEvent>(EGLEID_ReplaceLOEvent);
    CGReplaceLOEvent* last = outer.Get();
    auto chainWrites = [&] {
        CGFile f;
        EXPECT_TRUE(f.Create(qxtest::Wide(m_dir / "deep.bin").c_str()));
        return RunRecord(f, CGRecord::Mode::Write, [&](CGRecord& r) { return WriteEvent(r, outer.Get()); });
    };
    auto lengthen = [&] {
        auto next = New<CGReplaceLOEvent>(EGLEID_ReplaceLOEvent);
        last->m_arrOnFlyEventsExt.Add(next.Get());
        last = next.Get();
    };
    for (int length = 1; length < CGRecordDepth::kMaxEvents; ++length)
        lengthen();
    EXPECT_TRUE(chainWrites());
    lengthen();
    EXPECT_FALSE(chainWrites());
}

TEST_F(DamagedEvents, HugeCountsFailBeforeAnythingGrows)
{
    const std::string common = I32(EGLEID_ColorEvent) + I32(3) + I32(0) + I32(1) + I32(1) + Str(u"") + Str(u"") +
                               Str(u"c") + I32(0);
    for (uint32_t count : {0x7FFFFFFFu, 0x40000000u, 1000u}) {
        SCOPED_TRACE(count);
        // Object ids, colour elements, targets, a replace event's list, an event array.
        EXPECT_FALSE(Read(common + I32(count) + I32(1) + Str(u"x")));
        EXPECT_FALSE(Read(common + I32(0) + I32(1) + I32(count) + I32(1) + I32(0) + I32(-1) + Str(u"")));
        EXPECT_FALSE(Read(Common(EGLEID_TargetListEvent, 1, 1, u"t") + I32(1) + I32(1) + I32(count) + Str(u"a")));
        EXPECT_FALSE(Read(Common(EGLEID_ReplaceLOEvent, 1, 3, u"r") + I32(2) + Str(u"") + Str(u"") + Str(u"") +
                          Byte(1) + Byte(1) + Byte(0) + Byte(1) + Byte(1) + I32(0) + I32(0) + I32(count) + I32(0)));
        auto array = CRefPtr<CGEventArray>::Adopt(new CGEventArray);
        qxtest::FileWith in(m_dir, I32(1) + I32(count) + CmdString(u"a"));
        EXPECT_FALSE(ReadRecord(*array, in.f));
    }
    // A version beyond the writer's is not guessed at.
    EXPECT_FALSE(Read(Common(EGLEID_CounterEvent, 1, 1, u"n") + I32(3) + I32(1) + I32(1) + I32(0)));
    EXPECT_FALSE(Read(I32(EGLEID_CounterEvent) + I32(4) + std::string(64, '\0')));
}

TEST_F(DamagedEvents, EventChannelsCarryLevelEventsBothWays)
{
    auto chanel = CRefPtr<CGLVMEventChanelData>::Adopt(static_cast<CGLVMEventChanelData*>(CreateChanelData(nCDK_LVMEvents)));
    for (int kind : {EGLEID_MoveEvent, EGLEID_ChanelDataEvent, EGLEID_SysCommandEvent}) {
        CRefPtr<CGLevelEvent> e = New<CGLevelEvent>(kind);
        int seed = kind;
        SetEveryParam(e.Get(), 0, seed);
        ASSERT_TRUE(chanel->AddEvent(e.Get()));
    }
    const std::string bytes = qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*chanel, *f); });
    qxtest::FileWith in(m_dir, bytes);
    auto back = CRefPtr<CGChanelData>::Adopt(qxtest::ReadOn(in.f, &ReadChanelData));
    ASSERT_TRUE(back);
    EXPECT_EQ(in.f.GetBytesLeft(), 0);
    auto* events = static_cast<CGLVMEventChanelData*>(back.Get());
    ASSERT_EQ(events->GetEventCount(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectSameParams(chanel->GetEvent(i), events->GetEvent(i));
}
