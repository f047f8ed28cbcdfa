// The level's logic variables: what each operation does to each kind, the
// timered variable's drawn delays and ticks, the counter's intervals, the
// records by hand-written bytes, damaged records and the editor properties.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/file.h"
#include "core/log.h"
#include "event_bytes.h"
#include "level/logic_variable.h"
#include "support/damaged_input.h"

using namespace QX20;
using namespace leveltest;

namespace {

// Adopts the factory's result, so this pointer takes over the single reference the factory hands
// out (the factory test checks a count of 1); an unknown kind gives a null pointer, which the
// callers check with ASSERT_TRUE.
CRefPtr<CGBasicLogicVariable> Make(int kind)
{
    return CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(kind));
}

// Writes the bytes into a temporary file and reads one variable from it through ReadLogicVariable.
// A refused record comes back as a null pointer, which the damaged-record tests test for
// falseness.
CRefPtr<CGBasicLogicVariable> ReadBytes(const qxtest::TempDir& dir, const std::string& bytes)
{
    qxtest::FileWith in(dir, bytes);
    return CRefPtr<CGBasicLogicVariable>::Adopt(qxtest::ReadOn(in.f, &ReadLogicVariable));
}

// Returns exactly the bytes WriteRecord puts into a fresh file, so golden tests can compare them
// with sequences built from I32, Str and F32.
std::string Bytes(const qxtest::TempDir& dir, const CGBasicLogicVariable& v)
{
    return qxtest::Written(dir, [&](CGFile* f) { return WriteRecord(v, *f); });
}

// The expected first draw of the shared generator from a seed, without disturbing a test's own draws.
float FirstDraw(uint32_t seed, float min, float max)
{
    // Reseeds the shared generator, so a test that calls this must seed again before the draw it
    // checks. Each expected draw is then the same first draw that the variable itself will take.
    SeedRandom(seed);
    const int r = Random();
    // Maps the raw draw into the range in the same way the timer does: with min 2, max 4 and r =
    // 16384, the result is 2 + 2 * 0.5 = 3.0.
    return min + (max - min) * static_cast<float>(r) / 32768.0f;
}

enum class Op { Set, Not, Or, And, Xor };

// One row of the operations table. The start value is set before the flags so that a constant flag
// cannot stop the start value from taking effect.
struct OpCase {
    int kind;
    int32_t flags;  // applied after the start value is set
    bool start;
    Op op;
    bool arg;
    bool expected;  // both the answer (where there is one) and the reading afterwards
};

// Set gives no answer of its own, so its result is the reading taken afterwards; the other four
// return what the variable's operation returns.
bool Apply(CGBasicLogicVariable& v, Op op, bool arg)
{
    switch (op) {
    case Op::Set:
        v.SetValue(arg);
        return v.GetValue();
    case Op::Not:
        return v.Not();
    case Op::Or:
        return v.Or(arg);
    case Op::And:
        return v.And(arg);
    case Op::Xor:
        return v.Xor(arg);
    }
    // Reached only for an Op outside the five listed values.
    return false;
}

// Written as the flags word 1 in the plain golden record.
constexpr int32_t kConst = CGBasicLogicVariable::kFlagConstant;

} // namespace

// ---------------------------------------------------------------- operations

TEST(LogicVariables, OperationsByKindAndFlags)
{
    // Timered variables here have a zero delay, so their reading is their raw value.
    const OpCase cases[] = {
        {EGLVK_Plain, 0, false, Op::Set, true, true},
        {EGLVK_Plain, 0, true, Op::Set, false, false},
        {EGLVK_Plain, 0, true, Op::Not, false, false},
        {EGLVK_Plain, 0, false, Op::Not, false, true},
        {EGLVK_Plain, 0, false, Op::Or, true, true},
        {EGLVK_Plain, 0, false, Op::Or, false, false},
        {EGLVK_Plain, 0, true, Op::And, false, false},
        {EGLVK_Plain, 0, true, Op::And, true, true},
        {EGLVK_Plain, 0, true, Op::Xor, true, false},
        {EGLVK_Plain, 0, false, Op::Xor, true, true},
        {EGLVK_Plain, kConst, false, Op::Set, true, false},
        {EGLVK_Plain, kConst, true, Op::Set, false, true},
        {EGLVK_Plain, kConst, true, Op::Not, false, true},
        {EGLVK_Plain, kConst, false, Op::Or, true, false},
        {EGLVK_Plain, kConst, true, Op::And, false, true},
        {EGLVK_Plain, kConst, true, Op::Xor, true, true},
        {EGLVK_Timered, 0, false, Op::Set, true, true},
        {EGLVK_Timered, 0, true, Op::Set, false, false},
        {EGLVK_Timered, 0, true, Op::Not, false, false},
        {EGLVK_Timered, 0, false, Op::Not, false, true},
        {EGLVK_Timered, 0, false, Op::Or, true, true},
        {EGLVK_Timered, 0, true, Op::And, false, false},
        {EGLVK_Timered, 0, true, Op::Xor, true, false},
        {EGLVK_Timered, 0, false, Op::Xor, true, true},
        {EGLVK_Timered, kConst, false, Op::Set, true, false},
        {EGLVK_Timered, kConst, true, Op::Not, false, true},
        {EGLVK_Timered, kConst, false, Op::Or, true, false},
        {EGLVK_Timered, kConst, true, Op::And, false, true},
        {EGLVK_Timered, kConst, true, Op::Xor, true, true},
        // A counter at 2 with the interval (2, 2): nothing but the counter changes it.
        {EGLVK_Counter, 0, true, Op::Set, false, true},
        {EGLVK_Counter, 0, true, Op::Not, false, true},
        {EGLVK_Counter, 0, true, Op::Or, false, true},
        {EGLVK_Counter, 0, true, Op::And, false, true},
        {EGLVK_Counter, 0, true, Op::Xor, true, true},
    };
    // A fresh variable for every row, so no row inherits a value, flag or delay from an earlier
    // one.
    for (const OpCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flags " << c.flags << " start " << c.start << " op "
                                        << static_cast<int>(c.op) << " arg " << c.arg);
        CRefPtr<CGBasicLogicVariable> v = Make(c.kind);
        ASSERT_TRUE(v);
        // With a zero delay, a timered variable is due as soon as it is set, so its reading equals
        // its raw value and it can share the plain rows' expectations.
        if (c.kind == EGLVK_Timered)
            static_cast<CGTimeredLogicVariable*>(v.Get())->SetDelay(0.0f, 0.0f);
        // The counter's value comes from its counter and intervals, not from SetValue: counter 2
        // inside (2, 2) reads TRUE, which is why every counter row starts with true.
        if (c.kind == EGLVK_Counter) {
            auto* counter = static_cast<CGRefCounterLogicVariable*>(v.Get());
            counter->SetCounter(2);
            ASSERT_TRUE(counter->AddInterval(2, 2));
        } else {
            v->SetValue(c.start);
        }
        ASSERT_EQ(v->GetValue(), c.start);
        // OR-ing keeps the kind's default flags, such as the timer's WantTU, while adding the
        // row's constant bit.
        v->SetFlags(v->GetFlags() | c.flags);
        EXPECT_EQ(Apply(*v, c.op, c.arg), c.expected);
        // The reading afterwards must match as well, so an operation that answers correctly but
        // fails to store its result is caught.
        EXPECT_EQ(v->GetValue(), c.expected);
    }
}

TEST(LogicVariables, FactoryMakesTheThreeKindsWithTheirDefaults)
{
    struct Row {
        int kind;
        int classID;
        const char16_t* name;
        const char16_t* kindName;
        int32_t flags;
    };
    const Row rows[] = {
        {0, 1079, u"var_", u"GLogicVariable", 0},
        {1, 1080, u"timevar_", u"GTimeredLogicVariable", CGBasicLogicVariable::kFlagWantTU},
        {2, 1081, u"refvar_", u"GRefCounterLogicVariable", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        CRefPtr<CGBasicLogicVariable> v = Make(row.kind);
        ASSERT_TRUE(v);
        // The factory returns a variable holding one reference, which Make adopts without adding
        // another.
        EXPECT_EQ(v->GetRefCount(), 1);
        EXPECT_EQ(v->GetKind(), row.kind);
        EXPECT_EQ(v->GetClassID(), row.classID);
        EXPECT_EQ(v->GetName().Compare(row.name), 0);
        // Only the timered kind starts with WantTU set.
        EXPECT_EQ(v->GetFlags(), row.flags);
        EXPECT_FALSE(v->GetValue());
        EXPECT_EQ(std::u16string(GetLogicVariableKindName(row.kind)), row.kindName);
    }
    // 3 is one past the last kind, and 1079 is the plain kind's class ID, which is not accepted as
    // a kind number.
    for (int kind : {-1, 3, 1079}) {
        EXPECT_EQ(CreateLogicVariable(kind), nullptr) << kind;
        EXPECT_EQ(GetLogicVariableKindName(kind), nullptr) << kind;
    }
}

// ---------------------------------------------------------------- timered

TEST(TimeredLogicVariable, DelayIsDrawnFromTheSharedGeneratorAndCountedByTicks)
{
    // The draw for seed 77 is computed first, and the asserts confirm it lies in [2, 4) before the
    // timer uses the same draw.
    const float expected = FirstDraw(77, 2.0f, 4.0f);
    ASSERT_GE(expected, 2.0f);
    ASSERT_LT(expected, 4.0f);

    CGTimeredLogicVariable v;
    v.SetDelay(2.0f, 4.0f);
    // Reseeding makes SetValue's draw the first draw from seed 77, the same one FirstDraw took.
    SeedRandom(77);
    // Setting TRUE draws a delay: the raw value is TRUE at once, but the reading stays FALSE until
    // enough time has elapsed.
    v.SetValue(true);
    EXPECT_FLOAT_EQ(v.GetCurrentDelay(), expected);
    EXPECT_FALSE(v.GetValue());
    EXPECT_TRUE(v.GetRawValue());

    // Ticks of half a second: due at the first tick whose elapsed time reaches the delay.
    int32_t stamp = 0;
    int ticks = 0;
    // The loop is capped at 100 ticks, so a timer that never becomes due fails the count check
    // instead of hanging.
    while (!v.GetValue() && ticks < 100) {
        v.OnTimeUpdate(++stamp, 0.5f);
        ++ticks;
    }
    // For example, a delay of 3.2 is not reached after 6 ticks (3.0) but is after 7 (3.5), and
    // floor(3.2 / 0.5) + 1 = 7.
    EXPECT_EQ(ticks, static_cast<int>(expected / 0.5f) + 1);
    EXPECT_GE(v.GetElapsed(), v.GetCurrentDelay());
    // The elapsed time overshoots the delay by less than one tick, so the timer becomes due on the
    // first tick that reaches it.
    EXPECT_LT(v.GetElapsed() - 0.5f, v.GetCurrentDelay());
}

TEST(TimeredLogicVariable, SettingTrueAgainRestartsTheWaitWithTheNextDraw)
{
    // Discards the first draw and keeps the second, because the second SetValue(true) below takes
    // the second draw after the reseed.
    SeedRandom(5);
    Random();
    const int second = Random();
    const float secondDelay = 1.0f + 9.0f * static_cast<float>(second) / 32768.0f;

    CGTimeredLogicVariable v;
    v.SetDelay(1.0f, 10.0f);
    // The first SetValue(true) uses up the first draw, which leaves the second draw for the
    // restart.
    SeedRandom(5);
    v.SetValue(true);
    v.OnTimeUpdate(1, 0.75f);
    EXPECT_FLOAT_EQ(v.GetElapsed(), 0.75f);
    // Setting TRUE on a timer that is already set restarts the wait: elapsed goes back to 0 and a
    // new delay is drawn.
    v.SetValue(true);
    EXPECT_FLOAT_EQ(v.GetElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(v.GetCurrentDelay(), secondDelay);

    // Not on a timer that is set but not yet due reads FALSE first, so it sets it again.
    v.Not();
    EXPECT_TRUE(v.GetRawValue());
    EXPECT_FLOAT_EQ(v.GetElapsed(), 0.0f);
    // Setting false draws nothing.
    const uint32_t state = GetRandomState();
    // The generator state is compared around this call to show that clearing the value takes no
    // draw.
    v.SetValue(false);
    EXPECT_EQ(GetRandomState(), state);
    EXPECT_FALSE(v.GetRawValue());
}

TEST(TimeredLogicVariable, OneStampCountsOnceAndAnUnsetTimerStandsStill)
{
    CGTimeredLogicVariable v;
    v.SetDelay(1.0f, 1.0f);
    v.OnTimeUpdate(3, 5.0f);  // not set: no time counted
    EXPECT_FLOAT_EQ(v.GetElapsed(), 0.0f);
    v.SetValue(true);
    // Stamp 3 was recorded by the earlier call even though the timer was unset then, so this tick
    // is ignored.
    v.OnTimeUpdate(3, 0.5f);  // the stamp was seen already
    EXPECT_FLOAT_EQ(v.GetElapsed(), 0.0f);
    v.OnTimeUpdate(4, 0.5f);
    // A repeated stamp adds no time: two calls with stamp 4 count 0.5 once.
    v.OnTimeUpdate(4, 0.5f);
    EXPECT_FLOAT_EQ(v.GetElapsed(), 0.5f);
    EXPECT_FALSE(v.GetValue());
    // The elapsed time is now 1.0, equal to the delay of 1.
    v.OnTimeUpdate(5, 0.5f);
    EXPECT_TRUE(v.GetValue());  // equal to the delay counts as due
    EXPECT_EQ(v.GetLastStamp(), 5);
}

// ---------------------------------------------------------------- counter

TEST(CounterLogicVariable, ReadsTrueInsideAnyInterval)
{
    struct Row {
        std::vector<std::pair<int, int>> intervals;
        int counter;
        bool expected;
    };
    // Both bounds of an interval are inclusive: (2, 2) holds only 2, and (0, 1) holds both 0 and
    // 1.
    const Row rows[] = {
        {{}, 0, false},
        {{}, 5, false},
        {{{2, 2}}, 1, false},
        {{{2, 2}}, 2, true},
        {{{2, 2}}, 3, false},
        {{{0, 1}}, 0, true},
        {{{0, 1}}, 1, true},
        {{{-5, -3}}, -4, true},
        {{{-5, -3}}, -2, false},
        {{{1, 2}, {5, 9}}, 4, false},
        {{{1, 2}, {5, 9}}, 9, true},
        {{{3, 1}}, 2, false},  // an empty interval holds nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.counter);
        CGRefCounterLogicVariable v;
        // Intervals are added before the counter is set, so the reading reflects the final counter
        // against the whole interval list.
        for (auto [lo, hi] : row.intervals)
            ASSERT_TRUE(v.AddInterval(lo, hi));
        v.SetCounter(row.counter);
        EXPECT_EQ(v.GetValue(), row.expected);
    }

    CGRefCounterLogicVariable v;
    ASSERT_TRUE(v.AddInterval(3, 4));
    // AddToCounter adds to the current value: 0 + 2 = 2 is outside (3, 4), then 3 is inside, and 3
    // - 5 = -2.
    v.AddToCounter(2);
    EXPECT_FALSE(v.GetValue());
    v.AddToCounter(1);
    EXPECT_TRUE(v.GetValue());
    v.AddToCounter(-5);
    EXPECT_EQ(v.GetCounter(), -2);
}

// ---------------------------------------------------------------- records

class LogicVariableRecords : public ::testing::Test {
protected:
    // A temporary directory shared by the record helpers within one test.
    qxtest::TempDir m_dir;
};

TEST_F(LogicVariableRecords, GoldenBytesPerKind)
{
    CGLogicVariable plain;
    plain.SetName(u"door");
    plain.SetValue(true);
    plain.SetFlags(kConst);
    // Plain layout: the kind, a version word, the name, the flags, the kind's own version word,
    // then the value as a word.
    EXPECT_EQ(Bytes(m_dir, plain), I32(0) + I32(1) + Str(u"door") + I32(1) + I32(1) + I32(1));

    CGTimeredLogicVariable timer;
    timer.SetName(u"t");
    timer.SetDelay(0.5f, 2.5f);
    // The seed only makes the run repeatable; the expected bytes take the delay from
    // GetCurrentDelay, not from a hard-coded number.
    SeedRandom(9);
    timer.SetValue(true);
    const float delay = timer.GetCurrentDelay();
    // Timer layout after the flags: version 2, the current delay, the raw value, then the minimum
    // and maximum delay. Flags 0x20000000 is WantTU, which the timer starts with.
    EXPECT_EQ(Bytes(m_dir, timer), I32(1) + I32(1) + Str(u"t") + I32(0x20000000) + I32(2) + F32(delay) + I32(1) +
                                       F32(0.5f) + F32(2.5f));

    CGRefCounterLogicVariable counter;
    counter.SetName(u"n");
    counter.SetCounter(-3);
    ASSERT_TRUE(counter.AddInterval(4, 7));
    ASSERT_TRUE(counter.AddInterval(-3, -1));
    // Counter layout: version, counter, interval count, then each interval's min and max, in the
    // order they were added rather than sorted.
    EXPECT_EQ(Bytes(m_dir, counter),
              I32(2) + I32(1) + Str(u"n") + I32(0) + I32(1) + I32(-3) + I32(2) + I32(4) + I32(7) + I32(-3) + I32(-1));
}

TEST_F(LogicVariableRecords, HandWrittenRecordsReadBack)
{
    {
        // Any non-zero value word is TRUE; the version words are not checked.
        CRefPtr<CGBasicLogicVariable> v = ReadBytes(m_dir, I32(0) + I32(7) + Str(u"lamp") + I32(1) + I32(9) + I32(-2));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->GetKind(), EGLVK_Plain);
        EXPECT_EQ(v->GetName().Compare(u"lamp"), 0);
        EXPECT_EQ(v->GetFlags(), 1);
        EXPECT_TRUE(v->GetValue());
    }
    {
        // The stored raw value is taken as it is: no delay drawn, the wait starts from 0.
        SeedRandom(123);
        // The generator state before reading, compared afterwards to show that loading a timer
        // draws nothing.
        const uint32_t state = GetRandomState();
        CRefPtr<CGBasicLogicVariable> v = ReadBytes(
            m_dir, I32(1) + I32(1) + Str(u"tv") + I32(0x20000000) + I32(2) + F32(1.25f) + I32(1) + F32(1.0f) + F32(3.0f));
        ASSERT_TRUE(v);
        EXPECT_EQ(GetRandomState(), state);
        auto* t = static_cast<CGTimeredLogicVariable*>(v.Get());
        EXPECT_TRUE(t->GetRawValue());
        EXPECT_FLOAT_EQ(t->GetCurrentDelay(), 1.25f);
        EXPECT_FLOAT_EQ(t->GetDelayMin(), 1.0f);
        EXPECT_FLOAT_EQ(t->GetDelayMax(), 3.0f);
        EXPECT_FLOAT_EQ(t->GetElapsed(), 0.0f);
        EXPECT_FALSE(t->GetValue());
        // A single tick of 1.25 reaches the stored delay exactly, and equal counts as due.
        t->OnTimeUpdate(0, 1.25f);
        EXPECT_TRUE(t->GetValue());
    }
    {
        // Version 1 of the timer has no bounds: the defaults stay.
        CRefPtr<CGBasicLogicVariable> v =
            ReadBytes(m_dir, I32(1) + I32(1) + Str(u"old") + I32(0) + I32(1) + F32(0.0f) + I32(1));
        ASSERT_TRUE(v);
        auto* t = static_cast<CGTimeredLogicVariable*>(v.Get());
        EXPECT_FLOAT_EQ(t->GetDelayMin(), 1.0f);
        EXPECT_FLOAT_EQ(t->GetDelayMax(), 1.0f);
        EXPECT_TRUE(t->GetValue());
    }
    {
        CRefPtr<CGBasicLogicVariable> v = ReadBytes(
            m_dir, I32(2) + I32(1) + Str(u"c") + I32(0) + I32(1) + I32(6) + I32(2) + I32(0) + I32(1) + I32(5) + I32(8));
        ASSERT_TRUE(v);
        auto* c = static_cast<CGRefCounterLogicVariable*>(v.Get());
        EXPECT_EQ(c->GetCounter(), 6);
        ASSERT_EQ(c->GetIntervalCount(), 2);
        EXPECT_EQ(c->GetInterval(1)->m_nMin, 5);
        EXPECT_EQ(c->GetInterval(1)->m_nMax, 8);
        EXPECT_TRUE(c->GetValue());
    }
}

TEST_F(LogicVariableRecords, WriteThenReadKeepsEveryStoredField)
{
    CGRefCounterLogicVariable counter;
    counter.SetName(u"k");
    // Both the WantTU bit and bit 1, so the flags word survives the round trip with more than one
    // bit set.
    counter.SetFlags(0x20000001);
    counter.SetCounter(12);
    ASSERT_TRUE(counter.AddInterval(10, 20));
    const std::string bytes = Bytes(m_dir, counter);
    CRefPtr<CGBasicLogicVariable> back = ReadBytes(m_dir, bytes);
    ASSERT_TRUE(back);
    // Writing the read-back copy and comparing the bytes checks every stored field at once,
    // including ones with no getter used here.
    EXPECT_EQ(Bytes(m_dir, *back), bytes);
}

TEST_F(LogicVariableRecords, UnknownKindIsNotConsumedAndClosedFilesFail)
{
    // Kind 3 is not one of the three kinds, so the reader stops after the first word.
    qxtest::FileWith in(m_dir, I32(3) + I32(1) + Str(u"x") + I32(0));
    EXPECT_EQ(qxtest::ReadOn(in.f, &ReadLogicVariable), nullptr);
    EXPECT_EQ(in.f.GetPosition(), 4);  // the kind only

    // A default-constructed CGFile is not open; reading, writing and reading into an existing
    // variable all report failure on it.
    CGFile closed;
    EXPECT_EQ(qxtest::ReadOn(closed, &ReadLogicVariable), nullptr);
    CGLogicVariable v;
    EXPECT_FALSE(WriteRecord(v, closed));
    EXPECT_FALSE(ReadRecord(v, closed));
}

TEST_F(LogicVariableRecords, DamagedRecordsFailWithoutALeak)
{
    CGRefCounterLogicVariable counter;
    counter.SetName(u"guard");
    ASSERT_TRUE(counter.AddInterval(1, 2));
    ASSERT_TRUE(counter.AddInterval(4, 4));
    CGTimeredLogicVariable timer;
    timer.SetName(u"wait");
    for (const CGBasicLogicVariable* v : {static_cast<const CGBasicLogicVariable*>(&counter),
                                          static_cast<const CGBasicLogicVariable*>(&timer)}) {
        const std::string whole = Bytes(m_dir, *v);
        // Checks that the untouched record reads, so the failures below come from the cuts alone.
        ASSERT_TRUE(ReadBytes(m_dir, whole));
        // Every strict prefix, from the empty file to one byte short, must be refused.
        for (size_t n = 0; n < whole.size(); ++n)
            EXPECT_FALSE(ReadBytes(m_dir, whole.substr(0, n))) << "cut at " << n;
        for (const auto& d : qxtest::Damaged(whole))
            ReadBytes(m_dir, d.bytes);  // may read or refuse; never crashes, never leaks
    }
    // A huge interval count is refused before anything is allocated.
    EXPECT_FALSE(ReadBytes(m_dir, I32(2) + I32(1) + Str(u"c") + I32(0) + I32(1) + I32(0) + I32(0x7FFFFFFF) + I32(1)));
    // The count says 2 but only one pair follows, so the read of the second pair runs out of
    // bytes.
    EXPECT_FALSE(ReadBytes(m_dir, I32(2) + I32(1) + Str(u"c") + I32(0) + I32(1) + I32(0) + I32(2) + I32(1) + I32(2)));
}

// ---------------------------------------------------------------- text and properties

namespace {

// Lines seen by the log observer, cleared by the test before use.
std::vector<std::u16string> g_lines;

// The log file's name, then the line as written.
void Collect(const char16_t* name, const char16_t* line)
{
    // A null file name is stored as empty, so the line still records the text after the separator.
    g_lines.emplace_back(std::u16string(name ? name : u"") + u"|" + line);
}

} // namespace

TEST(LogicVariables, TextGoesToTheGivenLog)
{
    qxtest::TempDir dir;
    // Sends log files into the temporary directory.
    SetLogFolder(qxtest::Wide(dir.Path()).c_str());
    g_lines.clear();
    // Every written line also goes to Collect, which lets the test see the text without opening
    // the log files.
    SetLogLineObserver(&Collect);
    CGLogicVariable plain;
    // The name contains %s, and the expected line keeps it as it is.
    plain.SetName(u"100%s");
    plain.SetValue(true);
    plain.GetText(u"Scenario.log");
    CGTimeredLogicVariable timer;
    timer.GetText(u"Scenario.log");
    CGRefCounterLogicVariable counter;
    counter.GetText(u"Scenario.log");
    // The observer is removed before the log shuts down, so no later line is added to g_lines.
    SetLogLineObserver(nullptr);
    ShutdownLog();
    ASSERT_EQ(g_lines.size(), 3u);
    // Each line has the form " [kind <name> = TRUE/FALSE]" followed by CR LF; the unnamed timer
    // and counter show their default names.
    EXPECT_EQ(g_lines[0], u"Scenario.log| [var <100%s> = TRUE]\r\n");
    EXPECT_EQ(g_lines[1], u"Scenario.log| [timevar <timevar_> = FALSE]\r\n");
    EXPECT_EQ(g_lines[2], u"Scenario.log| [refvar <refvar_> = FALSE]\r\n");
}

TEST(LogicVariables, EditorProperties)
{
    CGRefCounterLogicVariable counter;
    std::vector<std::u16string> names;
    for (int i = 0; i < counter.GetParamCount(); ++i)
        names.emplace_back(counter.GetParamName(i));
    // Each group is opened by its caption and closed by the same caption with a "__" prefix; VALUE
    // is listed with the counter's logic properties.
    const std::vector<std::u16string> expected = {u"Common properties", u"m_nCLSID", u"m_strName", u"m_nFlags",
                                                  u"__Common properties", u"Logic properties", u"m_nCounter",
                                                  u"m_arrTrueIntervals", u"VALUE", u"__Logic properties"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(std::u16string(counter.GetParamCaption(u"VALUE")), u"Value [Read Only]");

    CEditParamValue value;
    // The m_nCLSID entry is read as the kind's name string, not as the number.
    ASSERT_TRUE(counter.GetParamValue(u"m_nCLSID", value));
    EXPECT_EQ(value.m_strValue.Compare(u"GRefCounterLogicVariable"), 0);
    value.SetBool(true);
    // VALUE is read-only, so setting it is refused.
    EXPECT_FALSE(counter.SetParamValue(u"VALUE", value));
    // A new element is the interval (0, 1), at the end.
    EXPECT_EQ(counter.AddArrayElement(u"m_arrTrueIntervals"), 0);
    EXPECT_EQ(counter.AddArrayElement(u"m_arrTrueIntervals"), 1);
    ASSERT_EQ(counter.GetIntervalCount(), 2);
    EXPECT_EQ(counter.GetInterval(1)->m_nMin, 0);
    EXPECT_EQ(counter.GetInterval(1)->m_nMax, 1);
    // Counter 1 falls inside the new interval (0, 1), so the read-only VALUE reads TRUE.
    value.SetInt(1);
    ASSERT_TRUE(counter.SetParamValue(u"m_nCounter", value));
    ASSERT_TRUE(counter.GetParamValue(u"VALUE", value));
    EXPECT_TRUE(value.m_blValue);

    CGLogicVariable plain;
    ASSERT_GT(plain.GetFlagCount(u"m_nFlags"), 0);
    // Index 0 is WantTU and index 1 has the value 1, the same bit the plain golden record writes
    // for the constant flag.
    EXPECT_EQ(plain.GetFlagCount(u"m_nFlags"), 2);
    EXPECT_EQ(std::u16string(plain.GetFlagNames(u"m_nFlags")[0]), u"WantTU");
    EXPECT_EQ(plain.GetFlagValues(u"m_nFlags")[1], 1);
}

TEST(TimeredLogicVariable, PropertiesDrawADelayAndKeepWantTU)
{
    CGTimeredLogicVariable v;
    v.SetValue(true);
    // A quarter second elapses first, so the test can show the property change keeps it.
    v.OnTimeUpdate(1, 0.25f);
    // The minimum is above the maximum, so the formula gives 3 + (1 - 3) * r / 32768; for example,
    // r = 16384 gives 2.0.
    const float expected = FirstDraw(31, 3.0f, 1.0f);
    // Reseeding makes the property change take the same first draw.
    SeedRandom(31);
    CEditParamValue value;
    value.SetFloat(3.0f);
    ASSERT_TRUE(v.SetParamValue(u"m_fDelayMin", value));
    // min 3, max still 1: the draw is taken as the formula gives it.
    EXPECT_FLOAT_EQ(v.GetCurrentDelay(), expected);
    // A new delay from the property does not restart the wait.
    EXPECT_FLOAT_EQ(v.GetElapsed(), 0.25f);

    value.SetFlags(CGBasicLogicVariable::kFlagConstant);
    ASSERT_TRUE(v.SetParamValue(u"m_nFlags", value));
    // Setting the flags entry to constant alone still leaves WantTU set.
    EXPECT_EQ(v.GetFlags(), CGBasicLogicVariable::kFlagConstant | CGBasicLogicVariable::kFlagWantTU);
    value.SetString(u"renamed");
    ASSERT_TRUE(v.SetParamValue(u"m_strName", value));
    EXPECT_EQ(v.GetName().Compare(u"renamed"), 0);
    // Flags are cleared first, so the check below shows that setting the value entry adds no bits
    // back.
    v.SetFlags(0);
    value.SetBool(false);
    ASSERT_TRUE(v.SetParamValue(u"m_blValue", value));
    EXPECT_EQ(v.GetFlags(), 0);  // a timer entry leaves the flags as they are
}

TEST(LogicVariables, ClonesAreIndependentCopies)
{
    CGRefCounterLogicVariable counter;
    counter.SetName(u"c");
    counter.SetCounter(3);
    ASSERT_TRUE(counter.AddInterval(3, 3));
    // Clone returns a new variable holding a reference, which is adopted here so it is released at
    // the end of the test.
    CRefPtr<CGBasicLogicVariable> copy = CRefPtr<CGBasicLogicVariable>::Adopt(counter.Clone());
    ASSERT_TRUE(copy);
    // Clearing the original's intervals leaves the copy's own list, so the copy still reads TRUE
    // at counter 3.
    counter.ClearIntervals();
    EXPECT_FALSE(counter.GetValue());
    EXPECT_TRUE(copy->GetValue());
    EXPECT_EQ(copy->GetName().Compare(u"c"), 0);

    CGTimeredLogicVariable timer;
    // A zero delay makes the timer due at once, so the copy must carry the raw value and the delay
    // to read TRUE.
    timer.SetDelay(0.0f, 0.0f);
    timer.SetValue(true);
    CRefPtr<CGBasicLogicVariable> timerCopy = CRefPtr<CGBasicLogicVariable>::Adopt(timer.Clone());
    EXPECT_TRUE(timerCopy->GetValue());
    EXPECT_EQ(timerCopy->GetFlags(), CGBasicLogicVariable::kFlagWantTU);
}
