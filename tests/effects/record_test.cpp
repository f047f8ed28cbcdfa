// The stream records of the effect logic: golden bytes written by hand for
// one variable, one event and one predicate; round trips of every kind and
// version through the writers and the kind-plus-record readers; and lists
// that hold an item no reader knows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/record.h"
#include "effects/effect_dyn_param_proc.h"
#include "support/core_records.h"
#include "tests/effects/effect_fixture.h"
#include "tests/effects/record_bytes.h"

using namespace QX20;
using namespace efftest;

namespace {

// Both overloads hand the assertions a std::u16string, so the tests compare and print text as one
// type whatever the accessor returns.
std::u16string RecordText(const CGString& s) { return s.c_str(); }
// A null pointer becomes the text "(null)". A missing string then fails the comparison with
// readable output instead of building a string from null.
std::u16string RecordText(const char16_t* s) { return s ? s : u"(null)"; }

// Each test writes records under the fixture's directory and reads back from files that hold given
// bytes.
class EffectRecords : public qxtest::FileLayerTest {
protected:
    // Bytes passes the write callback to qxtest::Written with m_dir and returns the bytes it
    // produced, so the golden checks are plain string equality.
    template <class Write>
    std::string Bytes(Write&& write)
    {
        return qxtest::Written(m_dir, std::forward<Write>(write));
    }
};

// Simple letter a, negated.
Rec& SimpleLetterA(Rec& r) { return r.I(1).I(1).I(0).I(1).I(1).S(u"a"); }

TEST_F(EffectRecords, PlainVariableMatchesGoldenBytes)
{
    CGEffectLogicVariable v;
    v.SetName(u"x");
    v.SetFlags(CGBasicEffectLogicVariable::kFlagExternal);
    v.SetInitValue(true);
    // Thirty bytes in all: six int32 words, plus the name "x" as a unit count of 1 followed by one
    // UTF-16 unit.
    const std::string golden = Rec().I(0).I(1).S(u"x").I(2).I(1).I(1).I(0).bytes;
    EXPECT_EQ(Bytes([&](CGFile* f) { return WriteRecord(v, *f); }), golden);

    // The same golden bytes are then read back, so the writer and the reader are held to one
    // layout.
    qxtest::FileWith in(m_dir, golden);
    auto back = CRefPtr<CGBasicEffectLogicVariable>::Adopt(qxtest::ReadOn(in.f, &ReadEffectLogicVariable));
    ASSERT_TRUE(back);
    // The reader picked the concrete class from the record's leading kind word.
    EXPECT_EQ(back->GetClassID(), CGEffectLogicVariable::kClassID);
    EXPECT_EQ(RecordText(back->GetName()), u"x");
    EXPECT_EQ(back->GetFlags(), CGBasicEffectLogicVariable::kFlagExternal);
    // The cast rests on the class ID checked above.
    EXPECT_TRUE(static_cast<CGEffectLogicVariable*>(back.Get())->GetInitValue());
    // The current value is checked apart from the init value: it reads false here, although the
    // init value came back true.
    EXPECT_FALSE(back->GetValue());
}

TEST_F(EffectRecords, CommandEventMatchesGoldenBytes)
{
    CGCmdEffectEvent e;
    e.m_strEventName.Assign(u"go");
    e.AddAddrID(u"a");
    e.m_nCmdID = CGCmdEffectEvent::kCmdExecHandler;
    e.m_strArg1.Assign(u"h");
    // Read together with the other event tests, the words after the name are the address type, the
    // handler, an ID count of 1, a presence flag of 1 before "a", then the command event's version
    // 2, its command and the argument "h".
    const std::string golden = Rec().I(0).I(1).S(u"go").I(0).I(0).I(1).I(1).S(u"a").I(2).I(8).S(u"h").bytes;
    EXPECT_EQ(Bytes([&](CGFile* f) { return WriteRecord(e, *f); }), golden);
}

TEST_F(EffectRecords, PredicateMatchesGoldenBytes)
{
    CGEffectLogicPredicate p;
    p.SetName(u"p");
    p.SetInitFlags(3);
    p.SetFlags(1);
    p.AddCondition(Letter(u"a", true));
    p.AddResult(SetLetter(u"s", {u"b", u"a"}));
    Rec golden;
    golden.I(0).I(1).I(3).I(1).S(u"p").I(1).I(1);
    SimpleLetterA(golden).I(1);
    // The result set was given as b, a, yet its record lists "a" before "b", so members are
    // written in sorted order.
    golden.I(2).I(1).I(1).I(0).I(1).S(u"s").I(2).S(u"a").S(u"b").I(0);
    EXPECT_EQ(Bytes([&](CGFile* f) { return WriteRecord(p, *f); }), golden.bytes);

    qxtest::FileWith in(m_dir, golden.bytes);
    std::unique_ptr<CGEffectLogicProc> back(qxtest::ReadOn(in.f, &ReadEffectPredicate));
    ASSERT_TRUE(back);
    auto* pred = static_cast<CGEffectLogicPredicate*>(back.get());
    // Init flags 3 come back as they were written.
    EXPECT_EQ(pred->GetInitFlags(), 3);
    ASSERT_EQ(pred->GetConditions().GetCount(), 1u);
    EXPECT_TRUE(pred->GetConditions().PtrAt<CGEffectLetter>(0)->IsNegated());
    CGString text;
    ASSERT_TRUE(pred->GetResults().PtrAt<CGEffectLetter>(0)->GetText(&text));
    EXPECT_EQ(RecordText(text), u"<s> one of { a, b }");
}

TEST_F(EffectRecords, VersionOneCommandEventHasNoArgument)
{
    // Two command events back to back: the first of version 1 ends after its command.
    const std::string bytes = Rec()
                                  .I(0).I(1).S(u"old").I(2).I(0).I(0).I(1).I(3)
                                  .I(0).I(1).S(u"new").I(0).I(1).I(-1).I(2).I(-1).S(u"x")
                                  .bytes;
    // The file holds both records back to back, and each ReadOn continues where the previous read
    // stopped.
    qxtest::FileWith in(m_dir, bytes);
    auto first = CRefPtr<CGEffectEvent>::Adopt(qxtest::ReadOn(in.f, &ReadEffectEvent));
    auto second = CRefPtr<CGEffectEvent>::Adopt(qxtest::ReadOn(in.f, &ReadEffectEvent));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    auto* old = static_cast<CGCmdEffectEvent*>(first.Get());
    // The version word of 1 ends the old record right after its command. No argument is read, and
    // the second record starts at its own kind word.
    EXPECT_EQ(old->m_nCmdID, CGCmdEffectEvent::kCmdReset);
    EXPECT_FALSE(old->m_strArg1.HasText());
    EXPECT_EQ(old->m_nAddrType, CGEffectEvent::kAddrToSelf);
    auto* cur = static_cast<CGCmdEffectEvent*>(second.Get());
    EXPECT_EQ(cur->m_nCmdID, CGCmdEffectEvent::kCmdComplete);
    EXPECT_EQ(cur->m_nEventHandler, CGEffectEvent::kToExternalHandler);
    EXPECT_EQ(cur->GetAddrIDCount(), 0u) << "a negative ID count reads no IDs";
    EXPECT_EQ(RecordText(cur->m_strArg1), u"x");
    // No bytes are left, so both readers consumed exactly their own records: neither read past the
    // version 1 tail nor stopped short.
    EXPECT_EQ(in.f.GetBytesLeft(), 0);
}

TEST_F(EffectRecords, AbsentIDsAreSkipped)
{
    const std::string bytes =
        Rec().I(2).I(1).S(u"snd").I(0).I(0).I(3).I(0).I(1).S(u"b").I(0).I(1).I(2).S(u"boom").bytes;
    qxtest::FileWith in(m_dir, bytes);
    auto e = CRefPtr<CGEffectEvent>::Adopt(qxtest::ReadOn(in.f, &ReadEffectEvent));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->GetAddrIDCount(), 1u);
    EXPECT_EQ(RecordText(e->GetAddrID(0)), u"b");
    auto* sound = static_cast<CGSoundEffectEvent*>(e.Get());
    // The sound event's own words and its sound ID come after the IDs. Reading them correctly
    // shows the reader stayed aligned after the skipped entries.
    EXPECT_EQ(sound->m_nCmdID, CGSoundEffectEvent::kCmdStop);
    EXPECT_EQ(RecordText(sound->m_strSoundID), u"boom");
}

TEST_F(EffectRecords, EveryEventKindRoundTrips)
{
    auto clone = CRefPtr<CGCloneEffectEvent>::Adopt(new CGCloneEffectEvent);
    clone->m_nAddrType = CGEffectEvent::kAddrToParent;
    clone->AddAddrID(u"p.q");
    clone->m_nTemplateSrcAddrType = CGEffectEvent::kAddrByPath;
    clone->m_strTemplateSrcID.Assign(u"tpl");
    clone->m_nPosSrc = CGCloneEffectEvent::kPosFromContext;
    clone->m_vPos = {1.5f, -2.0f, 0.25f};
    clone->m_blSortEffectsByZ = true;
    auto sound = CRefPtr<CGSoundEffectEvent>::Adopt(new CGSoundEffectEvent);
    sound->m_strSoundID.Assign(u"ding");
    auto cmd = CRefPtr<CGCmdEffectEvent>::Adopt(Command(u"c", CGCmdEffectEvent::kCmdVisibleOff));
    const std::string bytes =
        Bytes([&](CGFile* f) { return WriteRecord(*clone, *f) && WriteRecord(*sound, *f) && WriteRecord(*cmd, *f); });
    // The clone event's tail: the position as three floats, the sort flag as one byte.
    EXPECT_EQ(bytes.substr(bytes.find(Rec().F(1.5f).bytes), 13), Rec().F(1.5f).F(-2.0f).F(0.25f).B(1).bytes);
    // The three records are read back in the order they were written into one file.
    qxtest::FileWith in(m_dir, bytes);
    // Each read-back copy is written again and compared with a fresh write of the original. This
    // checks every field the writer emits without naming them one by one.
    for (CGEffectEvent* original : std::initializer_list<CGEffectEvent*>{clone.Get(), sound.Get(), cmd.Get()}) {
        auto back = CRefPtr<CGEffectEvent>::Adopt(qxtest::ReadOn(in.f, &ReadEffectEvent));
        ASSERT_TRUE(back);
        // Written again, the copy gives the same bytes.
        EXPECT_EQ(Bytes([&](CGFile* f) { return WriteRecord(*back, *f); }),
                  Bytes([&](CGFile* f) { return WriteRecord(*original, *f); }))
            << Narrow(original->m_strEventName.c_str());
    }
    // Clone copies the position, and m_strCreatedObjectID, never set here, shows the value a clone
    // event starts with.
    auto back = CRefPtr<CGEffectEvent>::Adopt(clone->Clone());
    EXPECT_EQ(static_cast<CGCloneEffectEvent*>(back.Get())->m_vPos, clone->m_vPos);
    EXPECT_EQ(RecordText(static_cast<CGCloneEffectEvent*>(back.Get())->m_strCreatedObjectID), u"Cloned Object");
}

TEST_F(EffectRecords, VariablesLettersProcsAndHandlersRoundTrip)
{
    auto timered = CRefPtr<CGTimeredEffectLogicVariable>::Adopt(new CGTimeredEffectLogicVariable);
    // The delay range is 0.5 to 2.0, the value is set true, then 0.25 of time passes. The checks
    // below expect the elapsed time, the upper bound and the raw value to survive the record.
    timered->SetDelay(0.5f, 2.0f);
    timered->SetValue(true, nullptr, nullptr);
    timered->OnTimeUpdate(0.25f);
    auto proc = CRefPtr<CGEffectDynParamProcTimeFunc>::Adopt(new CGEffectDynParamProcTimeFunc);
    proc->SetID(u"spin");
    proc->m_nFuncID = CGEffectDynParamProcTimeFunc::kFuncSqrt;
    proc->m_fA = 1.0f;
    proc->m_fD = 3.0f;
    proc->m_blConvertResultToRradians = true;
    proc->SetResultFieldID(4);
    auto handler = CRefPtr<CGEffectEventHandler>::Adopt(new CGEffectEventHandler);
    handler->SetID(u"OnReset");
    handler->m_nFieldMask = 31;
    handler->m_strVarName.Assign(u"v");
    handler->m_nExecType = 1;
    handler->GetEvents()->Add(Command(u"e"));
    TestEffect::AddVarTo(handler->GetLocalVariables(), u"l", true);
    handler->GetPredicates().Add(Rule({{u"l"}}, {{u"m"}}, {u"p"}));
    auto bare = CRefPtr<CGEffectEventHandler>::Adopt(new CGEffectEventHandler);
    bare->Clear();  // no event array: the record says so
    // A negated set whose members are given as z, y; the text read back starts with " NOT" and
    // lists y first.
    std::unique_ptr<CGSetEffectLetter> set(SetLetter(u"label", {u"z", u"y"}, true));

    const std::string bytes = Bytes([&](CGFile* f) {
        return WriteRecord(*timered, *f) && WriteRecord(*proc, *f) && WriteRecord(*handler, *f) &&
               WriteRecord(*bare, *f) && WriteRecord(*set, *f);
    });
    qxtest::FileWith in(m_dir, bytes);
    // The readers are called in the order the records were written, and each picks its class from
    // the kind word.
    auto v = CRefPtr<CGBasicEffectLogicVariable>::Adopt(qxtest::ReadOn(in.f, &ReadEffectLogicVariable));
    auto p = CRefPtr<CGEffectDynParamProc>::Adopt(qxtest::ReadOn(in.f, &ReadDynParamProc));
    auto h = CRefPtr<CGEffectEventHandler>::Adopt(qxtest::ReadOn(in.f, &ReadEffectEventHandler));
    auto b = CRefPtr<CGEffectEventHandler>::Adopt(qxtest::ReadOn(in.f, &ReadEffectEventHandler));
    std::unique_ptr<CGEffectLetter> l(qxtest::ReadOn(in.f, &ReadEffectLetter));
    ASSERT_TRUE(v && p && h && b && l);
    // All five records were consumed exactly, including the bare handler's record that has no
    // event array.
    EXPECT_EQ(in.f.GetBytesLeft(), 0);
    auto* t = static_cast<CGTimeredEffectLogicVariable*>(v.Get());
    // The current delay is compared with the original's rather than with a fixed number, so the
    // check holds whatever value SetDelay chose.
    EXPECT_EQ(t->GetCurrentDelay(), timered->GetCurrentDelay());
    EXPECT_EQ(t->GetElapsed(), 0.25f);
    EXPECT_EQ(t->GetDelayMax(), 2.0f);
    EXPECT_TRUE(t->GetRawValue());
    EXPECT_EQ(Bytes([&](CGFile* f) { return WriteRecord(*p, *f); }),
              Bytes([&](CGFile* f) { return WriteRecord(*proc, *f); }));
    EXPECT_EQ(Bytes([&](CGFile* f) { return WriteRecord(*h, *f); }),
              Bytes([&](CGFile* f) { return WriteRecord(*handler, *f); }));
    EXPECT_EQ(h->GetPredicates().GetCount(), 1u);
    EXPECT_EQ(h->GetLocalVariables().GetCount(), 1u);
    // A record without events leaves the new handler's own empty array.
    ASSERT_NE(b->GetEvents(), nullptr);
    EXPECT_EQ(b->GetEvents()->GetCount(), 0u);
    CGString text;
    ASSERT_TRUE(l->GetText(&text));
    EXPECT_EQ(RecordText(text), u" NOT <label> one of { y, z }");
}

TEST_F(EffectRecords, SetLetterHoldsARepeatedMemberOnce)
{
    // Three members b, a, b: the reader keeps two of them, in the order a, b.
    const std::string bytes = Rec().I(2).I(1).I(1).I(0).I(1).S(u"s").I(3).S(u"b").S(u"a").S(u"b").bytes;
    qxtest::FileWith in(m_dir, bytes);
    std::unique_ptr<CGEffectLetter> l(qxtest::ReadOn(in.f, &ReadEffectLetter));
    ASSERT_TRUE(l);
    auto* set = static_cast<CGSetEffectLetter*>(l.get());
    ASSERT_EQ(set->GetMemberCount(), 2u);
    EXPECT_EQ(RecordText(set->GetMember(0)), u"a");
    EXPECT_EQ(RecordText(set->GetMember(1)), u"b");
}

TEST_F(EffectRecords, ALongSetLetterInReverseOrderReadsSortedWithEachMemberOnce)
{
    // 40,000 members written last first, each twice: put in order at once,
    // not moved one insertion at a time, the second of each left out.
    std::vector<std::u16string> names;
    for (int i = 39999; i >= 0; --i) {
        // Adding 100000 and dropping the first digit pads to five digits: 7 gives "100007", then
        // "00007". String order therefore matches numeric order, and names[0] is "m39999".
        const std::string digits = std::to_string(100000 + i).substr(1);
        names.push_back(u"m" + std::u16string(digits.begin(), digits.end()));
    }
    Rec bytes;
    // The count word is 80000, covering both rounds of 40,000 names.
    bytes.I(2).I(1).I(1).I(0).I(1).S(u"s").I(80000);
    for (int round = 0; round < 2; ++round)
        for (const std::u16string& n : names)
            bytes.S(n);
    qxtest::FileWith in(m_dir, bytes.bytes);
    std::unique_ptr<CGEffectLetter> l(qxtest::ReadOn(in.f, &ReadEffectLetter));
    ASSERT_TRUE(l);
    // Every one of the 80,000 strings was read, even though half of them were dropped.
    EXPECT_EQ(in.f.GetBytesLeft(), 0);
    auto* set = static_cast<CGSetEffectLetter*>(l.get());
    ASSERT_EQ(set->GetMemberCount(), 40000u);
    for (uint32_t i = 0; i < set->GetMemberCount(); ++i)
        ASSERT_EQ(RecordText(set->GetMember(i)), names[39999 - i]) << i;
    // Match finds one member among the 40,000 by its text.
    EXPECT_TRUE(set->Match(u"m12345"));
}

TEST_F(EffectRecords, AnUnknownKindInAListFailsTheWholeRecord)
{
    // A predicate whose second condition letter is of kind 7.
    Rec bytes;
    // The condition count is 2: the simple letter "a", then a letter of kind 7.
    bytes.I(0).I(1).I(1).I(1).S(u"p").I(1).I(2);
    SimpleLetterA(bytes).I(7).I(1).I(0).I(0).I(1).S(u"q").I(0).I(0);
    qxtest::FileWith in(m_dir, bytes.bytes);
    // One unreadable item fails the whole predicate, and nothing partial comes back.
    EXPECT_EQ(qxtest::ReadOn(in.f, &ReadEffectPredicate), nullptr);
    // Unknown kinds at the top answer null after their kind.
    for (auto read : {+[](CGFile* f) { return qxtest::ReadOn(*f, &ReadEffectLogicVariable) != nullptr; },
                      +[](CGFile* f) { return qxtest::ReadOn(*f, &ReadEffectEvent) != nullptr; },
                      +[](CGFile* f) { return qxtest::ReadOn(*f, &ReadDynParamProc) != nullptr; }}) {
        // Kind 5 followed by one more word, eight bytes in all.
        qxtest::FileWith unknown(m_dir, Rec().I(5).I(1).bytes);
        EXPECT_FALSE(read(&unknown.f));
        // Four bytes are left, so each reader consumed only the kind word before answering null.
        EXPECT_EQ(unknown.f.GetBytesLeft(), 4);
    }
    // This CGFile is never opened: the readers answer null, and the write and the array read
    // answer false.
    CGFile closed;
    EXPECT_EQ(qxtest::ReadOn(closed, &ReadEffectLetter), nullptr);
    EXPECT_EQ(qxtest::ReadOn(closed, &ReadEffectEventHandler), nullptr);
    CGEffectLogicVariable v;
    EXPECT_FALSE(WriteRecord(v, closed));
    CGEffectEventArray array;
    EXPECT_FALSE(ReadRecord(array, closed));
}

TEST_F(EffectRecords, EventArrayRecordAppendsToTheArray)
{
    CGEffectEventArray source;
    source.Add(Command(u"one"));
    source.Add(new CGSoundEffectEvent);
    const std::string bytes = Bytes([&](CGFile* f) { return WriteRecord(source, *f); });
    // The first eight bytes are two words, the second of which is the count 2 of the source's
    // events.
    EXPECT_EQ(bytes.substr(0, 8), Rec().I(1).I(2).bytes);
    qxtest::FileWith in(m_dir, bytes);
    CGEffectEventArray target;
    target.Add(Command(u"kept"));
    // The target already holds "kept"; reading appends the two records after it, which gives three
    // events.
    ASSERT_TRUE(ReadRecord(target, in.f));
    ASSERT_EQ(target.GetCount(), 3u);
    EXPECT_EQ(RecordText(target.GetAt(0)->m_strEventName), u"kept");
    // The sound event, written second, lands at index 2.
    EXPECT_EQ(target.GetAt(2)->GetEventID(), CGEffectEvent::kKindSound);
}

} // namespace
