// Logic variables (plain and timered), their editor properties, and how
// letters bind to them by name and reading across scopes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/crt.h"
#include "tests/effects/effect_fixture.h"

using namespace QX20;
using namespace efftest;

namespace {

// Converts a CGString to std::u16string so that gtest can compare it and print it when a check
// fails.
std::u16string Text(const CGString& s) { return s.c_str(); }

// Reports of External variables, as (name, value) lines.
struct Reports {
    // One "name=0" or "name=1" entry per report, kept in the order the callbacks arrive.
    std::vector<std::string> lines;
    // Matches the report callback that SetValue, Not and Reset take. The user pointer is the
    // Reports passed next to it, which lets several tests share this static function.
    static void Callback(const char16_t* name, void* user, bool value)
    {
        static_cast<Reports*>(user)->lines.push_back(Narrow(name) + "=" + (value ? "1" : "0"));
    }
};

// Builds a timered variable named "t" whose minimum and maximum delay are both `delay`, so the
// drawn delay is fixed. The extra flags are ORed onto the flags the constructor set rather than
// replacing them.
CRefPtr<CGTimeredEffectLogicVariable> Timered(float delay, int32_t extraFlags = 0)
{
    auto v = CRefPtr<CGTimeredEffectLogicVariable>::Adopt(new CGTimeredEffectLogicVariable);
    v->SetName(u"t");
    v->SetDelay(delay, delay);
    v->SetFlags(v->GetFlags() | extraFlags);
    return v;
}

// With a 2 s delay, three 0.5 s steps make 1.5 s and the reading is still false. The fourth step
// brings the elapsed time to exactly 2.0, and the reading turns true, so reaching the delay
// exactly counts as due.
TEST(TimeredVariable, ReadsTrueOnlyOnceItsDelayHasElapsedExactly)
{
    Reports reports;
    auto v = Timered(2.0f, CGBasicEffectLogicVariable::kFlagExternal);
    v->SetValue(true, &Reports::Callback, &reports);
    // The raw value changed, but the reading is reported: still waiting.
    EXPECT_EQ(reports.lines, std::vector<std::string>{"t=0"});
    EXPECT_TRUE(v->GetRawValue());
    // Each step adds 0.5 s. The failure message prints the elapsed total (0.5, 1.0, 1.5) to show
    // which step read true too early.
    for (int step = 1; step <= 3; ++step) {
        v->OnTimeUpdate(0.5f);
        EXPECT_FALSE(v->GetValue()) << "after " << step * 0.5f << " s";
    }
    v->OnTimeUpdate(0.5f);
    // 4 × 0.5 adds up to exactly 2.0 in float, so an exact compare is sound here.
    EXPECT_EQ(v->GetElapsed(), 2.0f);
    EXPECT_TRUE(v->GetValue());
    CGString text;
    v->GetText(text);
    // The text starts with a space and names the kind as "timevar", unlike the plain " [var <x> =
    // ...]".
    EXPECT_EQ(Text(text), u" [timevar <t> = TRUE]");
}

// A zero delay is due as soon as the variable is set, so the first report already carries the true
// reading.
TEST(TimeredVariable, WithoutDelayReadsAndReportsTrueAtOnce)
{
    Reports reports;
    auto v = Timered(0.0f, CGBasicEffectLogicVariable::kFlagExternal);
    v->SetValue(true, &Reports::Callback, &reports);
    EXPECT_TRUE(v->GetValue());
    EXPECT_EQ(reports.lines, std::vector<std::string>{"t=1"});
}

// Setting true again on a variable that is already true and due restarts its wait. The elapsed
// time goes back to 0 and the reading to false, but nothing is reported because only the raw value
// is compared for a report.
TEST(TimeredVariable, SetAgainWhileDueWaitsAgainWithoutAReport)
{
    Reports reports;
    auto v = Timered(1.0f, CGBasicEffectLogicVariable::kFlagExternal);
    v->SetValue(true, &Reports::Callback, &reports);
    v->OnTimeUpdate(1.0f);
    ASSERT_TRUE(v->GetValue());
    reports.lines.clear();
    v->SetValue(true, &Reports::Callback, &reports);
    EXPECT_FALSE(v->GetValue());
    EXPECT_EQ(v->GetElapsed(), 0.0f);
    EXPECT_TRUE(reports.lines.empty()) << "the raw value did not change";
    // Not on a waiting variable reads false, so it sets it true again.
    v->OnTimeUpdate(0.5f);
    EXPECT_FALSE(v->Not(&Reports::Callback, &reports));
    // Elapsed was 0.5 just before Not; it is back to 0, which shows that Not restarted the wait
    // rather than carrying it on.
    EXPECT_EQ(v->GetElapsed(), 0.0f);
    // Time passes only while set.
    v->SetValue(false, nullptr, nullptr);
    // Five seconds pass with the raw value false, and elapsed stays 0.
    v->OnTimeUpdate(5.0f);
    EXPECT_EQ(v->GetElapsed(), 0.0f);
}

// Reseeding twice makes the variable's draw see the same first fraction u that the test took.
// SetDelay(1, 3) then gives 1 + (3 − 1)·u.
TEST(TimeredVariable, DrawsItsDelayFromTheProgramGenerator)
{
    SeedRandom(12345);
    const float u = RandomFraction();
    SeedRandom(12345);
    // Timered calls SetDelay(0, 0) before the reseed, so that call cannot disturb the state
    // checked below.
    auto v = Timered(0.0f);
    v->SetDelay(1.0f, 3.0f);
    v->SetValue(true, nullptr, nullptr);
    EXPECT_EQ(v->GetCurrentDelay(), 1.0f + 2.0f * u);
    // This is the generator state after exactly one linear-congruential step from seed 12345, with
    // unsigned arithmetic wrapping mod 2^32. SetDelay and SetValue together therefore advance the
    // generator once.
    EXPECT_EQ(GetRandomState(), (12345u * 214013u + 2531011u)) << "one draw per set";
}

// Checks both factory kinds. With Constant set, SetValue, Not and Reset leave the reading at its
// starting false and report nothing. The editor's m_blValue entry still writes the raw value.
TEST(LogicVariable, ConstantKeepsItsValueAndNeverReports)
{
    Reports reports;
    for (int kind : {0, 1}) {
        // A null result means the factory has no such kind; the ASSERT stops this iteration before
        // the dereference.
        auto v = CRefPtr<CGBasicEffectLogicVariable>::Adopt(CreateEffectLogicVariable(kind));
        ASSERT_TRUE(v);
        v->SetFlags(CGBasicEffectLogicVariable::kFlagConstant | CGBasicEffectLogicVariable::kFlagExternal);
        v->SetValue(true, &Reports::Callback, &reports);
        v->Not(&Reports::Callback, &reports);
        v->Reset(&Reports::Callback, &reports);
        EXPECT_FALSE(v->GetValue()) << kind;
        // The editor writes the raw value past Constant.
        CEditParamValue value;
        value.SetBool(true);
        EXPECT_TRUE(v->SetParamValue(u"m_blValue", value));
        CEditParamValue back;
        ASSERT_TRUE(v->GetParamValue(u"m_blValue", back));
        EXPECT_TRUE(back.m_blValue) << kind;
    }
    EXPECT_TRUE(reports.lines.empty());
}

// Traces an External variable that starts false. Setting false makes no change and no report.
// Setting true reports "x=1", and a second true reports nothing. Reset to the false initial value
// reports "x=0". The last set has no callback, so its change to true is kept but not reported.
TEST(LogicVariable, ExternalReportsOnlyChanges)
{
    Reports reports;
    CGEffectLogicVariable v;
    v.SetName(u"x");
    v.SetFlags(CGBasicEffectLogicVariable::kFlagExternal);
    v.SetValue(false, &Reports::Callback, &reports);
    v.SetValue(true, &Reports::Callback, &reports);
    v.SetValue(true, &Reports::Callback, &reports);
    v.SetInitValue(false);
    v.Reset(&Reports::Callback, &reports);
    v.SetValue(true, nullptr, nullptr);  // no callback: nothing reported
    EXPECT_EQ(reports.lines, (std::vector<std::string>{"x=1", "x=0"}));
    CGString text;
    v.GetText(text);
    EXPECT_EQ(Text(text), u" [var <x> = TRUE]");
}

// Clone of a timered variable carries name, flags, raw value, current delay and elapsed time.
// CopyFrom between the plain and timered kinds moves only flags and name, so the plain variable
// keeps its own true value.
TEST(LogicVariable, CloneCopiesOnlyWhatBothKindsShare)
{
    auto timered = Timered(2.5f, CGBasicEffectLogicVariable::kFlagExternal);
    timered->SetValue(true, nullptr, nullptr);
    timered->OnTimeUpdate(0.75f);
    auto copy = CRefPtr<CGBasicEffectLogicVariable>::Adopt(timered->Clone());
    // The static_cast relies on Clone of a timered variable returning the same kind.
    auto* t = static_cast<CGTimeredEffectLogicVariable*>(copy.Get());
    EXPECT_EQ(Text(t->GetName()), u"t");
    EXPECT_EQ(t->GetFlags(), timered->GetFlags());
    EXPECT_TRUE(t->GetRawValue());
    EXPECT_EQ(t->GetCurrentDelay(), 2.5f);
    EXPECT_EQ(t->GetElapsed(), 0.75f);
    // Across kinds only flags and name travel.
    CGEffectLogicVariable plain;
    plain.SetValue(true, nullptr, nullptr);
    plain.CopyFrom(timered.Get());
    EXPECT_EQ(Text(plain.GetName()), u"t");
    EXPECT_TRUE(plain.GetValue());
}

// Both tables open with the same five common entries. Each section is bracketed by "Name" and
// "__Name" entries. The plain kind lists the init value before the value, and the timer kind lists
// them the other way round.
TEST(LogicVariable, EditorTablesListTheirEntriesInOrder)
{
    CGEffectLogicVariable plain;
    CGTimeredEffectLogicVariable timered;
    const std::vector<std::u16string> common = {u"Common properties", u"m_nCLSID", u"m_strName", u"m_nFlags",
                                                u"__Common properties"};
    std::vector<std::u16string> plainNames = common, timerNames = common;
    plainNames.insert(plainNames.end(), {u"Logic properties", u"m_blInitValue", u"m_blValue", u"__Logic properties"});
    timerNames.insert(timerNames.end(), {u"Timer properties", u"m_blValue", u"m_blInitValue", u"m_fDelayMin",
                                         u"m_fDelayMax", u"__Timer properties"});
    // Both objects are walked through their CEditParams base, so the counts and names come from
    // the table each kind exposes.
    for (auto [obj, names] : {std::pair<CEditParams*, std::vector<std::u16string>>{&plain, plainNames},
                              {&timered, timerNames}}) {
        ASSERT_EQ(obj->GetParamCount(), static_cast<int>(names.size()));
        for (int i = 0; i < obj->GetParamCount(); ++i)
            EXPECT_EQ(std::u16string(obj->GetParamName(i)), names[i]);
    }
    struct Caption {
        const char16_t* name;
        const char16_t* caption;
    };
    // An entry that has a caption maps to it. Section markers and unknown names come back
    // unchanged as their own caption.
    for (const Caption& c : {Caption{u"m_nCLSID", u"ClassID"}, {u"m_strName", u"Name"}, {u"m_nFlags", u"Flags"},
                             {u"m_fDelayMin", u"Delay min (s)"}, {u"__Timer properties", u"__Timer properties"},
                             {u"no_such_entry", u"no_such_entry"}})
        EXPECT_EQ(std::u16string(timered.GetParamCaption(c.name)), c.caption);
    // m_nFlags offers three flags to the editor, and WantTU is first.
    EXPECT_EQ(timered.GetFlagCount(u"m_nFlags"), 3);
    EXPECT_EQ(timered.GetFlagValues(u"m_nFlags")[0], CGBasicEffectLogicVariable::kFlagWantTU);
    CEditParamValue kind;
    ASSERT_TRUE(timered.GetParamValue(u"m_nCLSID", kind));
    // The class ID reads as the class name string. It is read-only: writing it back is refused.
    EXPECT_EQ(Text(kind.m_strValue), u"GTimeredEffectLogicVariable");
    EXPECT_FALSE(timered.SetParamValue(u"m_nCLSID", kind));
}

// Any editor write to a common entry ORs WantTU back in, even when the value is refused for a
// wrong tag. The timer's own entries leave the flags alone, but a new delay bound draws a fresh
// current delay.
TEST(LogicVariable, EditorKeepsWantTUOnATimeredVariableAndRollsOnNewBounds)
{
    CGTimeredEffectLogicVariable v;
    CEditParamValue flags;
    flags.SetInt(CGBasicEffectLogicVariable::kFlagExternal);
    EXPECT_TRUE(v.SetParamValue(u"m_nFlags", flags));
    EXPECT_EQ(v.GetFlags(), CGBasicEffectLogicVariable::kFlagExternal | CGBasicEffectLogicVariable::kFlagWantTU);
    v.SetFlags(0);
    CEditParamValue wrongTag;
    wrongTag.SetFloat(1.0f);
    EXPECT_FALSE(v.SetParamValue(u"m_strName", wrongTag));
    EXPECT_EQ(v.GetFlags(), CGBasicEffectLogicVariable::kFlagWantTU) << "set again even for a refused value";
    v.SetFlags(0);
    CEditParamValue delay;
    delay.SetFloat(4.0f);
    SeedRandom(7);
    EXPECT_TRUE(v.SetParamValue(u"m_fDelayMax", delay));
    EXPECT_EQ(v.GetFlags(), 0) << "the timer's own entries leave the flags";
    EXPECT_NE(GetRandomState(), 7u) << "a new bound draws a new delay";
    // The test expects the fresh delay to fall in [1, 4) once the maximum is 4.
    EXPECT_GE(v.GetCurrentDelay(), 1.0f);
    EXPECT_LT(v.GetCurrentDelay(), 4.0f);
}

// ---------------------------------------------------------------- letters

class LetterResolution : public ::testing::Test {
protected:
    // root (x = true) <- middle (x = false) <- leaf (no x); the local list has x = false.
    void SetUp() override
    {
        // The variables' pointers are kept so that the tests can compare bindings by identity.
        m_rootX = root->AddVar(u"x", true);
        m_middleX = middle->AddVar(u"x", false);
        // Builds the scope chain leaf → middle → root. Resolution from leaf climbs it after the
        // local list.
        Attach(middle.Get(), root.Get());
        Attach(leaf.Get(), middle.Get());
        m_localX = TestEffect::AddVarTo(m_local, u"x", false);
    }
    void TearDown() override
    {
        // The local list is released before the effects are cleared, the leaf first and the root
        // last.
        m_local.ReleaseAll();
        ClearAll({leaf.Get(), middle.Get(), root.Get()});
    }

    EffectPtr root = MakeEffect(u"root");
    EffectPtr middle = MakeEffect(u"middle");
    EffectPtr leaf = MakeEffect(u"leaf");
    CGPtrArray m_local{8};
    CGBasicEffectLogicVariable* m_rootX = nullptr;
    CGBasicEffectLogicVariable* m_middleX = nullptr;
    CGBasicEffectLogicVariable* m_localX = nullptr;
};

// The search order is the local list, then leaf, middle and root. By value, only a variable whose
// value matches what the letter needs is taken. Plain x needs true and so reaches root; negated x
// needs false and finds the local x, or middle without the list. By name, the nearest x wins:
// local with the list, middle without it.
TEST_F(LetterResolution, ByValueLooksThroughTheListAndEveryAncestor)
{
    struct Case {
        bool negated;
        bool byValue;
        bool withList;
        int expected;  // 0 local, 1 middle, 2 root
    };
    const CGBasicEffectLogicVariable* where[] = {m_localX, m_middleX, m_rootX};
    for (const Case& c : {Case{false, true, true, 2}, Case{true, true, true, 0}, Case{true, true, false, 1},
                          Case{false, false, true, 0}, Case{true, false, false, 1}}) {
        CGSimpleEffectLetter* l = Letter(u"x", c.negated);
        EXPECT_TRUE(l->Resolve(leaf.Get(), c.withList ? &m_local : nullptr, c.byValue));
        EXPECT_EQ(l->GetVariable(), where[c.expected])
            << "negated " << c.negated << " byValue " << c.byValue << " list " << c.withList;
        delete l;
    }
    // Only the root's own reference is left, so each deleted letter released the binding it took.
    EXPECT_EQ(m_rootX->GetRefCount(), 1) << "a deleted letter let go of its binding";
}

// A failed Resolve, whether the name is missing or the effect is null, returns false and keeps the
// earlier binding. Only Unresolve clears it.
TEST_F(LetterResolution, MissingNameKeepsTheEarlierBinding)
{
    CGSimpleEffectLetter* l = Letter(u"x");
    ASSERT_TRUE(l->Resolve(leaf.Get(), nullptr, true));
    l->SetName(u"nothing");
    EXPECT_FALSE(l->Resolve(leaf.Get(), &m_local, false));
    EXPECT_EQ(l->GetVariable(), m_rootX);
    EXPECT_FALSE(l->Resolve(nullptr, nullptr, false));
    l->Unresolve();
    EXPECT_FALSE(l->IsResolved());
    delete l;
}

// Members are kept sorted, so {b, a} is tried as a then b. Every member is tried in one scope
// before the next scope is searched.
TEST_F(LetterResolution, SetLetterTriesEveryMemberInOrderBeforeTheNextScope)
{
    root->AddVar(u"b", true);
    root->AddVar(u"a", true);
    CGSetEffectLetter* l = SetLetter(u"s", {u"b", u"a"});
    ASSERT_TRUE(l->Resolve(leaf.Get(), nullptr, true));
    // Root holds both b and a, and a wins only because it comes first in sorted order.
    EXPECT_EQ(Text(l->GetVariable()->GetName()), u"a") << "members are tried sorted";
    // A member in a nearer scope wins over an earlier member further up.
    CGBasicEffectLogicVariable* localB = TestEffect::AddVarTo(m_local, u"b", true);
    ASSERT_TRUE(l->Resolve(leaf.Get(), &m_local, true));
    EXPECT_EQ(l->GetVariable(), localB);
    delete l;
}

// An unnamed letter matches any text, including empty and null. Named letters match
// case-sensitively. GetText fails when given a null output.
TEST(EffectLetter, MatchAndTextFollowTheLetterKind)
{
    CGSimpleEffectLetter unnamed;
    for (const char16_t* text : {u"a", u"", static_cast<const char16_t*>(nullptr)})
        EXPECT_TRUE(unnamed.Match(text));
    std::unique_ptr<CGSimpleEffectLetter> x(Letter(u"x", true));
    EXPECT_TRUE(x->Match(u"x"));
    EXPECT_FALSE(x->Match(u"X"));
    CGString text;
    ASSERT_TRUE(x->GetText(&text));
    EXPECT_EQ(Text(text), u" NOT x");
    EXPECT_FALSE(x->GetText(nullptr));

    std::unique_ptr<CGSetEffectLetter> set(SetLetter(u"s", {u"b", u"a", u"b"}, true));
    // The duplicate "b" collapses, so two members are left.
    EXPECT_EQ(set->GetMemberCount(), 2u);
    EXPECT_TRUE(set->Match(u"b"));
    EXPECT_FALSE(set->Match(u"s")) << "the label is not a member";
    ASSERT_TRUE(set->GetText(&text));
    EXPECT_EQ(Text(text), u" NOT <s> one of { a, b }");
    std::unique_ptr<CGEffectLetter> copy(set->Clone());
    ASSERT_TRUE(copy->GetText(&text));
    EXPECT_EQ(Text(text), u" NOT <s> one of { a, b }");
    // The clone keeps both the text and the flag that the set letter was created with.
    EXPECT_TRUE(copy->GetValueFlag());
}

} // namespace
