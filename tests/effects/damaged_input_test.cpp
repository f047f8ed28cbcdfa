// The effect logic's readers fed a valid record made by their own writers,
// then every cut of it, seeded byte flips and damaged counts. A reader may
// succeed or fail; it must return, leak nothing (the sanitizers check) and
// never hold more items than the bytes could carry.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "core/record.h"
#include "effects/effect_dyn_param_proc.h"
#include "support/core_records.h"
#include "tests/effects/effect_fixture.h"
#include "tests/effects/record_bytes.h"

using namespace QX20;
using namespace efftest;

namespace {

// Calls visit(bytes, what) for: every prefix, sixteen seeded single-byte
// flips, and at every offset the words a damaged count tends to be: huge,
// negative, and one UTF-16 unit past what is left.
void ForEachDamaged(const std::string& valid, const std::function<void(const std::string&, const std::string&)>& visit)
{
    for (size_t len = 0; len < valid.size(); ++len)
        visit(valid.substr(0, len), "cut " + std::to_string(len));
    std::mt19937 rng(20261214);
    for (int k = 0; k < 16 && !valid.empty(); ++k) {
        std::string s = valid;
        const size_t at = rng() % s.size();
        s[at] = static_cast<char>(s[at] ^ static_cast<char>(1 + rng() % 255));
        visit(s, "flip " + std::to_string(at));
    }
    for (size_t at = 0; at + 4 <= valid.size(); ++at) {
        const auto left = static_cast<int32_t>(valid.size() - at - 4);
        for (int32_t word : {INT32_MAX, -1, left / 2 + 1}) {
            std::string s = valid;
            s.replace(at, 4, Rec().I(word).bytes);
            visit(s, "word " + std::to_string(word) + " at " + std::to_string(at));
        }
    }
}

class DamagedEffectInput : public qxtest::FileLayerTest {
protected:
    // A node whose record holds every family of the logic, nested.
    void Fill(TestEffect& fx)
    {
        fx.SetNamespaceID(u"ns");
        fx.AddVar(u"v", true, CGBasicEffectLogicVariable::kFlagExternal);
        auto* timer = new CGTimeredEffectLogicVariable;
        timer->SetDelay(0.5f, 1.5f);
        fx.GetVariables().Add(timer);
        CGEffectLogicPredicate* rule = Rule({{u"v", true}}, {{u"w"}}, {u"cmd"});
        rule->AddCondition(SetLetter(u"s", {u"a", u"b"}));
        auto* clone = new CGCloneEffectEvent;
        clone->AddAddrID(u"target");
        rule->AddEvent(clone);
        rule->AddEvent(new CGSoundEffectEvent);
        fx.GetPredicates().Add(rule);
        auto h = CRefPtr<CGEffectEventHandler>::Adopt(fx.GetOrCreateHandler(u"OnReset"));
        h->m_nFieldMask = 31;
        h->GetEvents()->Add(Command(u"hcmd", CGCmdEffectEvent::kCmdExecHandler));
        TestEffect::AddVarTo(h->GetLocalVariables(), u"l", false);
        h->GetPredicates().Add(Rule({{u"l"}}, {}, {u"p"}));
        fx.GetDynProcs().Add(CreateDynParamProc(0));
    }

    std::string Valid(TestEffect& fx)
    {
        return qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(fx, *f); }).substr(4);
    }
};

TEST_F(DamagedEffectInput, EffectRecordsKeepOnlyWholeItems)
{
    EffectPtr source = MakeEffect(u"node");
    Fill(*source);
    const std::string valid = Valid(*source);
    auto read = [&](const std::string& bytes, const std::string& what) {
        qxtest::FileWith in(m_dir, bytes);
        EffectPtr back = MakeEffect(u"back");
        const bool ok = ReadRecord(*back, in.f);
        const auto size = static_cast<int64_t>(bytes.size());
        EXPECT_LE(int64_t{back->GetVariables().GetCount()} * 28, size) << what;
        EXPECT_LE(int64_t{back->GetPredicates().GetCount()} * 36, size) << what;
        EXPECT_LE(int64_t{back->GetHandlers().GetCount()} * 40, size) << what;
        EXPECT_LE(int64_t{back->GetDynProcs().GetCount()} * 42, size) << what;
        // What was read can run: the rule step and the handler over damaged data.
        back->RunPredicates(CGEffect::kExecAll);
        back->ExecHandler(u"OnReset", nullptr);
        back->Clear();
        return ok;
    };
    ASSERT_TRUE(read(valid, "valid")) << "the valid record does not read back";
    ForEachDamaged(valid, [&](const std::string& bytes, const std::string& what) { read(bytes, what); });
    source->Clear();
}

TEST_F(DamagedEffectInput, KindReadersAnswerNullOrAWholeItem)
{
    EffectPtr source = MakeEffect(u"node");
    Fill(*source);
    auto* rule = source->GetPredicates().PtrAt<CGEffectLogicPredicate>(0);
    auto h = CRefPtr<CGEffectEventHandler>::Adopt(source->FindHandler(u"OnReset"));
    const std::string valid = qxtest::Written(m_dir, [&](CGFile* f) {
        return RunRecord(*f, CGRecord::Mode::Write, [&](CGRecord& r) {
            return source->GetVariables().ObjectAt<CGBasicEffectLogicVariable>(1)->Serialize(r) &&
                   rule->GetConditions().PtrAt<CGEffectLetter>(1)->Serialize(r) &&
                   rule->GetEvents().ObjectAt<CGEffectEvent>(1)->Serialize(r) && h->Serialize(r) &&
                   source->GetDynProcs().ObjectAt<CGEffectDynParamProc>(0)->Serialize(r);
        });
    });
    auto read = [&](const std::string& bytes, const std::string&) {
        qxtest::FileWith in(m_dir, bytes);
        CGRecord r(in.f, CGRecord::Mode::Read);
        auto v = CRefPtr<CGBasicEffectLogicVariable>::Adopt(ReadEffectLogicVariable(r));
        std::unique_ptr<CGEffectLetter> l(v ? ReadEffectLetter(r) : nullptr);
        auto e = CRefPtr<CGEffectEvent>::Adopt(l ? ReadEffectEvent(r) : nullptr);
        auto hh = CRefPtr<CGEffectEventHandler>::Adopt(e ? ReadEffectEventHandler(r) : nullptr);
        auto proc = CRefPtr<CGEffectDynParamProc>::Adopt(hh ? ReadDynParamProc(r) : nullptr);
        if (l) {
            CGString text;
            l->GetText(&text);
        }
        return static_cast<bool>(proc);
    };
    ASSERT_TRUE(read(valid, "valid"));
    ForEachDamaged(valid, [&](const std::string& bytes, const std::string& what) { read(bytes, what); });
    h.Reset();
    source->Clear();
}

} // namespace
