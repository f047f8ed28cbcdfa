// Effect records and files: each kind's part against bytes written by hand
// from the record tables, a tree of all four kinds read back whole, older
// versions, unknown kinds, cut and damaged records, failing writes, the
// misclick effect's file with its fallback name, and the editor tables.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "effects/effect_dyn_param_proc.h"
#include "platform/file_api.h"
#include "render/sound/sound_palette.h"
#include "support/core_records.h"
#include "support/damaged_input.h"
#include "support/record_files.h"
#include "tests/effects/record_bytes.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;
using namespace efftest;

namespace {

// The base part of a node with the defaults of the data model and empty lists.
Rec Base(int32_t kind, const std::u16string& id, int32_t version = 2, int32_t flags = CGEffect::kFlagVisible)
{
    // Fields go in the order kind, version, id, an empty string and flags. A fixed run of floats
    // and ints follows, in the same order the writer uses.
    Rec r;
    r.I(kind).I(version).S(id).S(u"").I(flags);
    r.F(0).F(0).F(0).F(1).F(1).F(1).F(0).F(1).F(1.5f).F(1.5f).I(0).I(0);
    r.I(0).I(0).I(0);
    // The extra int exists only from version 2. A version-1 node read through this base has no
    // procs, as the old-version test checks.
    if (version >= 2)
        r.I(0);
    return r;
}

class EffectFileTest : public qxtest::FileLayerTest {
protected:
    EffectFileTest() : qxtest::FileLayerTest(true) {}

    std::string Write(CGEffect* fx)
    {
        // The bytes WriteRecord puts into a file under the test directory, compared as a whole
        // string.
        return qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*fx, *f); });
    }
    // The tree of these bytes; null when the reader refuses them.
    CRefPtr<CGEffect> Read(const std::string& bytes)
    {
        qxtest::FileWith in(m_dir, bytes);
        // The bytes go into a file and ReadEffect reads them with the test renderer. The returned
        // reference is adopted, and it is null when the reader refuses.
        return CRefPtr<CGEffect>::Adopt(qxtest::ReadOn(in.f, &ReadEffect, {.pRenderer = m_renderer.Get()}));
    }
    // Read back, kept for clearing.
    CGEffect* ReadKept(const std::string& bytes)
    {
        CRefPtr<CGEffect> fx = Read(bytes);
        // Only accepted trees are kept, and TearDown clears each one before the file layer goes.
        if (fx)
            m_kept.push_back(fx);
        return fx.Get();
    }
    void TearDown() override
    {
        for (auto& fx : m_kept)
            fx->Clear();
        qxtest::FileLayerTest::TearDown();
    }

    // A root of every kind: a container with a palette, a picture, an
    // emitter, an animation with markers and a nested container with logic.
    CRefPtr<CGEffect> FullTree()
    {
        auto root = New<CGEffectContainer>(u"root", u"R");
        // The by-command death method, the palette's default item, the particle move flag and the
        // animation's non-default fields all differ from the defaults. The round trip therefore
        // shows that each of them is actually stored.
        root->SetDeathMethod(CGEffectContainer::kDeathByCommand);
        root->EnableSoundPalette(true);
        root->GetSoundPalette()->AddDefaultItem();
        auto* pic = Add<CGStaticEffect>(root.Get(), u"c_click");
        pic->AddGeometry(Quad(m_renderer.Get(), -16, -16, 16, 16, u"pic").Get());
        pic->m_vPos = {3.0f, 4.0f, 0.5f};
        auto* ps = Add<CGParticleEffect>(root.Get(), u"sparks");
        ps->SetSystem(StillSystem(3, 0.5f).Get());
        ps->m_blMoveEmitterPos = true;
        auto* anim = Add<CGAnimEffect>(root.Get(), u"anim");
        anim->SetAnimation(MarkedAnimation({0.1f, 0.2f}, {nullptr, u"m"}).Get());
        anim->m_fTimeFactor = 0.5f;
        anim->m_nMaxLifeCycles = 2;
        anim->m_blDrawFiltered = false;
        auto* box = Add<CGEffectContainer>(root.Get(), u"box", u"B");
        TestEffect::AddVarTo(box->GetVariables(), u"v", true);
        box->GetPredicates().Add(Rule({{u"v"}}, {{u"w"}}, {u"e"}));
        Sends(HandlerOf(box, u"OnReset"), u"done", CGCmdEffectEvent::kCmdComplete, CGEffectEvent::kToExternalHandler);
        box->GetDynProcs().Add(CreateDynParamProc(0));
        // Full IDs such as "R.c_click" are built here, before writing, so that the read-back tree
        // can be searched by them.
        root->UpdateFullID();
        // Detach hands the container's reference to the CGEffect pointer without counting it
        // twice.
        return CRefPtr<CGEffect>::Adopt(root.Detach());
    }

    std::vector<CRefPtr<CGEffect>> m_kept;
    // Drawables are made on it without device resources.
    CRefPtr<CQXRenderer> m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
};

// A node factory, plus the exact bytes its node must write.
struct KindCase {
    const char* name;
    std::function<CRefPtr<CGEffect>()> make;
    std::string bytes;
};

std::vector<KindCase> KindCases()
{
    return {
        {"Container",
         [] {
             auto c = New<CGEffectContainer>(u"c");
             c->SetDeathMethod(CGEffectContainer::kDeathByCommand);
             Add<CGStaticEffect>(c.Get(), u"s");
             return CRefPtr<CGEffect>::Adopt(c.Detach());
         },
         Base(0, u"c").I(3).I(1).Raw(Base(3, u"s").I(1).I(0).bytes).I(1).B(1).I(0).bytes},
        {"Particle",
         [] {
             auto p = New<CGParticleEffect>(u"p");
             p->m_blMoveEmitterPos = true;
             return CRefPtr<CGEffect>::Adopt(p.Detach());
         },
         Base(1, u"p").I(1).I(1).I(0).bytes},
        {"Animation",
         [] {
             auto a = New<CGAnimEffect>(u"a");
             a->m_fTimeFactor = 2.0f;
             a->m_nMaxLifeCycles = 3;
             a->m_blDrawFiltered = false;
             return CRefPtr<CGEffect>::Adopt(a.Detach());
         },
         Base(2, u"a").I(3).B(0).F(2.0f).I(0).I(3).bytes},
        {"Static", [] { return CRefPtr<CGEffect>::Adopt(New<CGStaticEffect>(u"s").Detach()); },
         Base(3, u"s").I(1).I(0).bytes},
    };
}

TEST_F(EffectFileTest, EachKindWritesItsPartAsTheRecordTableSaysAndReadsItBack)
{
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.name);
        CRefPtr<CGEffect> fx = c.make();
        // Written bytes must equal the hand-made table, and the read-back node must write those
        // same bytes again.
        EXPECT_EQ(Write(fx.Get()), c.bytes);
        CGEffect* back = ReadKept(c.bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetKindID(), fx->GetKindID());
        EXPECT_EQ(Write(back), c.bytes);
        // The made node is cleared each round; the read-back one is cleared in TearDown.
        fx->Clear();
    }
}

TEST_F(EffectFileTest, ATreeOfEveryKindReadsBackWhole)
{
    CRefPtr<CGEffect> tree = FullTree();
    const std::string bytes = Write(tree.Get());
    CGEffect* back = ReadKept(bytes);
    ASSERT_NE(back, nullptr);
    // Identical bytes on rewriting show that reading dropped or changed nothing.
    EXPECT_EQ(Write(back), bytes);
    ASSERT_EQ(back->GetChildCount(), 4);
    auto* root = static_cast<CGEffectContainer*>(back);
    EXPECT_EQ(root->GetDeathMethod(), CGEffectContainer::kDeathByCommand);
    ASSERT_NE(root->GetSoundPalette(), nullptr);
    EXPECT_EQ(root->GetSoundPalette()->GetCount(), 1);

    // FindByID returns a counted reference, so it is adopted, as is GetParent below.
    auto found = CRefPtr<CGEffect>::Adopt(back->FindByID(u"R.c_click"));
    ASSERT_NE(found.Get(), nullptr) << "full IDs are fixed after reading";
    EXPECT_EQ(found->GetKindID(), CGEffect::kKindStatic);
    EXPECT_EQ(static_cast<CGStaticEffect*>(found.Get())->GetGeometryCount(), 1);
    EXPECT_EQ(CRefPtr<CGEffect>::Adopt(found->GetParent()).Get(), back);

    found = CRefPtr<CGEffect>::Adopt(back->FindByID(u"R.sparks"));
    ASSERT_NE(found.Get(), nullptr);
    auto* ps = static_cast<CGParticleEffect*>(found.Get());
    ASSERT_NE(ps->GetSystem(), nullptr);
    EXPECT_TRUE(ps->m_blMoveEmitterPos);
    EXPECT_EQ(ps->GetSystem()->GetParticleCount(), 3);

    found = CRefPtr<CGEffect>::Adopt(back->FindByID(u"R.anim"));
    ASSERT_NE(found.Get(), nullptr);
    auto* anim = static_cast<CGAnimEffect*>(found.Get());
    ASSERT_NE(anim->GetAnimation(), nullptr);
    EXPECT_EQ(anim->GetAnimation()->GetFrameCount(), 2);
    EXPECT_EQ(anim->m_nMaxLifeCycles, 2);
    EXPECT_FALSE(anim->m_blDrawFiltered);

    // box carries its own namespace B, so its full ID is root's R, then B, then its id.
    found = CRefPtr<CGEffect>::Adopt(back->FindByID(u"R.B.box"));
    ASSERT_NE(found.Get(), nullptr);
    EXPECT_TRUE(found->HasHandler(u"OnReset"));
    EXPECT_EQ(found->GetDynProcs().GetCount(), 1u);
    tree->Clear();
}

TEST_F(EffectFileTest, OldVersionsLackProcsDeathMethodPaletteAndLifeCycles)
{
    // A version-1 node with a version-1 container part: no procs, no death method, no palette.
    CGEffect* c = ReadKept(Base(0, u"c", 1).I(1).I(0).bytes);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetDynProcs().GetCount(), 0u);
    EXPECT_EQ(static_cast<CGEffectContainer*>(c)->GetDeathMethod(), CGEffectContainer::kDeathIfAllChildsDead);
    EXPECT_EQ(static_cast<CGEffectContainer*>(c)->GetSoundPalette(), nullptr);
    // Version 2: the death method and alive byte, still no palette.
    c = ReadKept(Base(0, u"c").I(2).I(0).I(1).B(0).bytes);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<CGEffectContainer*>(c)->GetDeathMethod(), CGEffectContainer::kDeathByCommand);
    EXPECT_FALSE(c->IsAlive()) << "the alive byte was stored clear";
    // An animation part of version 2 has no cycle limit.
    CGEffect* a = ReadKept(Base(2, u"a").I(2).B(1).F(1.0f).I(0).bytes);
    ASSERT_NE(a, nullptr);
    // -1 is the value a missing cycle limit reads as.
    EXPECT_EQ(static_cast<CGAnimEffect*>(a)->m_nMaxLifeCycles, -1);
    // A move flag written as 2 reads as set and is written back as 1.
    CGEffect* p = ReadKept(Base(1, u"p").I(1).I(2).I(0).bytes);
    ASSERT_NE(p, nullptr);
    // The reader takes any non-zero move flag as set, and the writer stores a set flag as 1.
    EXPECT_EQ(Write(p), Base(1, u"p").I(1).I(1).I(0).bytes);
}

TEST_F(EffectFileTest, UnknownKindsCutRecordsAndDamagedBytesGiveNull)
{
    // Kinds 7 and -1 both lie outside the four kinds, 0 to 3, that KindCases uses.
    EXPECT_EQ(Read(Base(7, u"x").bytes).Get(), nullptr);
    EXPECT_EQ(Read(Base(-1, u"x").bytes).Get(), nullptr);
    // A child of an unknown kind fails its container: the rest cannot be placed.
    EXPECT_EQ(Read(Base(0, u"c").I(3).I(1).Raw(Base(7, u"s").I(1).I(0).bytes).I(0).B(1).I(0).bytes).Get(), nullptr);
    // A geometry of an unknown kind fails its static effect.
    EXPECT_EQ(Read(Base(3, u"s").I(1).I(1).I(2).I(1).S(u"g").I(3).bytes).Get(), nullptr);

    CRefPtr<CGEffect> tree = FullTree();
    const std::string bytes = Write(tree.Get());
    tree->Clear();
    // Every prefix in steps of 7 bytes, the empty one included, must be refused. A cut record
    // never yields a partial tree.
    for (size_t len = 0; len < bytes.size(); len += 7)
        EXPECT_EQ(Read(bytes.substr(0, len)).Get(), nullptr) << "cut at " << len;
    // Damage changes ints at up to 400 positions and makes no cuts. No outcome is asserted: each
    // accepted tree is cleared so that none is left held.
    qxtest::DamageLimits limits;
    limits.maxCuts = 0;
    limits.intPositions = 400;
    limits.denseInts = 0;
    for (const auto& v : qxtest::Damaged(bytes, limits)) {
        CRefPtr<CGEffect> fx = Read(v.bytes);
        if (fx)
            fx->Clear();
    }
}

TEST_F(EffectFileTest, WritersAnswerFalseWhenAWriteFails)
{
    CRefPtr<CGEffect> tree = FullTree();
    const std::string bytes = Write(tree.Get());
    // Budgets run from very early in the record to 4 bytes short of its end, so failures hit
    // different writers. Each of them must carry the failure up as false.
    for (size_t budget : {size_t{10}, size_t{200}, bytes.size() / 2, bytes.size() - 4}) {
        CGFile f;
        ASSERT_TRUE(f.Create(Path("fail.gef").c_str()));
        qxplat::FileFaults faults;
        faults.writeBudget = static_cast<int64_t>(budget);
        qxplat::SetFileFaults(faults);
        EXPECT_FALSE(WriteRecord(*tree, f)) << "budget " << budget;
        // Faults are cleared each round, so the next Create and the later tests write normally.
        qxplat::ClearFileFaults();
    }
    CGFile closed;
    // A CGFile that was never opened must also make the writer answer false.
    EXPECT_FALSE(WriteRecord(*tree, closed));
    tree->Clear();
}

TEST_F(EffectFileTest, TheMisclickEffectLoadsFromItsFileOrItsFallbackName)
{
    // Before any effect file is put down, loading answers null.
    EXPECT_EQ(LoadClickPenaltyEffect(nullptr), nullptr);
    CRefPtr<CGEffect> tree = FullTree();
    Put("click_penalty.fx", Write(tree.Get()));
    tree->Clear();
    CGEffect* loaded = LoadClickPenaltyEffect(nullptr);
    ASSERT_NE(loaded, nullptr);
    // The loaded tree is adopted and kept, so that TearDown clears it.
    m_kept.push_back(CRefPtr<CGEffect>::Adopt(loaded));
    auto click = CRefPtr<CGEffect>::Adopt(loaded->FindByID(u"R.c_click"));
    EXPECT_NE(click.Get(), nullptr);
}

// ---------------------------------------------------------------- editor tables

TEST(EffectEditParams, EachKindAppendsItsGroupAfterTheSixteenCommonEntries)
{
    // Per kind: the total entry count, the name at index 16 (its group's first entry) and the name
    // m_nClassID shows.
    struct Expect {
        CRefPtr<CGEffect> fx;
        int count;
        const char16_t* first;
        const char16_t* kindName;
    };
    std::vector<Expect> kinds;
    kinds.push_back({CRefPtr<CGEffect>::Adopt(new CGEffectContainer), 21, u"Container properties", u"Effect Container"});
    kinds.push_back({CRefPtr<CGEffect>::Adopt(new CGParticleEffect), 21, u"PS Effect", u"Effect PS"});
    kinds.push_back({CRefPtr<CGEffect>::Adopt(new CGAnimEffect), 22, u"Anim Effect", u"Effect SpriteAnim"});
    kinds.push_back({CRefPtr<CGEffect>::Adopt(new CGStaticEffect), 21, u"Static Effect", u"Effect Static"});
    for (Expect& k : kinds) {
        EXPECT_EQ(k.fx->GetParamCount(), k.count);
        // Index 15, the last of the sixteen common entries 0 to 15, is the same for every kind.
        EXPECT_EQ(std::u16string(k.fx->GetParamName(15)), u"__Common properties");
        EXPECT_EQ(std::u16string(k.fx->GetParamName(16)), k.first);
        // With kinds 0 to 3 this gives class IDs 4099 for a container up to 4102 for a static
        // effect.
        EXPECT_EQ(k.fx->GetClassID(), 4099 + k.fx->GetKindID());
        CEditParamValue v;
        ASSERT_TRUE(k.fx->GetParamValue(u"m_nClassID", v));
        EXPECT_EQ(std::u16string(v.m_strValue.c_str()), k.kindName);
        v.SetString(u"x");
        // Both the class ID and the full ID entries refuse edits.
        EXPECT_FALSE(k.fx->SetParamValue(u"m_nClassID", v));
        EXPECT_FALSE(k.fx->SetParamValue(u"m_strFullID", v));
        k.fx->Clear();
    }
}

TEST(EffectEditParams, CommonEntriesSetThroughTheNodesOwnOperations)
{
    auto fx = New<CGStaticEffect>(u"s");
    CEditParamValue v;
    v.SetString(u"ns");
    ASSERT_TRUE(fx->SetParamValue(u"m_strNamespaceID", v));
    // Setting the namespace also rebuilds the full ID as namespace, dot, id.
    EXPECT_EQ(std::u16string(fx->GetFullID()), u"ns.s") << "the full ID follows";
    v.SetFloat(90.0f);
    ASSERT_TRUE(fx->SetParamValue(u"m_fAngleZ", v));
    // The editor works in degrees while the node stores radians: 90 degrees becomes π/2 ≈
    // 1.5707964, and reading it back gives 90 again.
    EXPECT_FLOAT_EQ(fx->m_fAngleZ, 1.5707964f);
    ASSERT_TRUE(fx->GetParamValue(u"m_fAngleZ", v));
    EXPECT_NEAR(v.m_fValue, 90.0f, 1e-4f);
    EXPECT_EQ(fx->GetEnumCount(u"m_nExecType"), 2);
    EXPECT_EQ(fx->GetFlagCount(u"m_nFlags"), 6);
    // Six flags, with "Template" as the last one at index 5.
    EXPECT_EQ(std::u16string(fx->GetFlagNames(u"m_nFlags")[5]), u"Template");

    // The proc array: one kind, an unknown kind adds nothing but is accepted.
    EXPECT_EQ(fx->GetArrayKindCount(u"m_arrDynProcs"), 1);
    EXPECT_EQ(fx->GetArrayKindID(u"m_arrDynProcs", 3), 2);
    // Kind 0 adds a proc, while kind 9 is accepted without adding one, so the size stays 1.
    EXPECT_TRUE(fx->AddArrayElementOfKind(u"m_arrDynProcs", 0));
    EXPECT_TRUE(fx->AddArrayElementOfKind(u"m_arrDynProcs", 9));
    EXPECT_EQ(fx->GetArraySize(u"m_arrDynProcs"), 1);
    CEditParamValue element;
    // An index past the end still answers true but carries no object.
    EXPECT_TRUE(fx->GetArrayElement(u"m_arrDynProcs", 5, element));
    EXPECT_EQ(element.PeekObject(), nullptr);
    ASSERT_TRUE(fx->GetArrayElement(u"m_arrDynProcs", 0, element));
    EXPECT_EQ(element.PeekObject(), fx->GetDynProcs().GetAt(0));

    // The reset button runs the node's reset.
    TestEffect::AddVarTo(fx->GetVariables(), u"v", false);
    // OnReset is given a set-variable field naming v. v starts false, so it reads true only if the
    // button ran the reset handler.
    HandlerOf(fx.Get(), u"OnReset")->m_nFieldMask = CGEffectEventHandler::kSetVar;
    HandlerOf(fx.Get(), u"OnReset")->m_strVarName.Assign(u"v");
    v.SetButton();
    ASSERT_TRUE(fx->SetParamValue(u"btnResetEffect", v));
    auto var = CRefPtr<CGBasicEffectLogicVariable>::Adopt(fx->FindVariable(u"v"));
    EXPECT_TRUE(var->GetValue());

    // The static group: a new empty geometry, and the sort button changes nothing.
    EXPECT_EQ(fx->AddArrayElement(u"m_arrGeom"), 1);
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    fx->AddGeometry(Quad(renderer.Get(), 0, 0, 1, 1, u"second").Get());
    EXPECT_EQ(fx->GetGeometryCount(), 2);
    CGExpSimpleGeometryR* firstGeometry = fx->GetGeometry(0);
    ASSERT_TRUE(fx->SetParamValue(u"btn_sort_by_z", v));
    // After sorting, the first pointer is unchanged.
    EXPECT_EQ(fx->GetGeometry(0), firstGeometry);
    ASSERT_TRUE(fx->SetParamValue(u"btn_remove_all", v));
    EXPECT_EQ(fx->GetGeometryCount(), 0);
    fx->Clear();
}

TEST(EffectEditParams, TheStaticGeometryListTakesAnyIndexAndAppendsPastTheEnd)
{
    auto fx = New<CGStaticEffect>(u"s");
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    auto a = Quad(renderer.Get(), 0, 0, 1, 1, u"a");
    auto b = Quad(renderer.Get(), 0, 0, 2, 2, u"b");
    CEditParamValue value;
    value.SetObject(a.Get());

    // Setting at or past the end appends; inside the list it replaces.
    EXPECT_TRUE(fx->SetArrayElement(u"m_arrGeom", 5, value));
    ASSERT_EQ(fx->GetGeometryCount(), 1);
    EXPECT_EQ(fx->GetGeometry(0), a.Get());
    value.SetObject(b.Get());
    EXPECT_TRUE(fx->SetArrayElement(u"m_arrGeom", 0, value));
    ASSERT_EQ(fx->GetGeometryCount(), 1);
    EXPECT_EQ(fx->GetGeometry(0), b.Get());

    // Values that are not drawables and indices out of range change nothing, and answer true.
    CEditParamValue number;
    number.SetInt(3);
    // A non-drawable value, index -1, an out-of-range read, remove and swap each answer true. The
    // list is still just b afterwards.
    EXPECT_TRUE(fx->SetArrayElement(u"m_arrGeom", 0, number));
    EXPECT_TRUE(fx->SetArrayElement(u"m_arrGeom", -1, value));
    CEditParamValue element;
    EXPECT_TRUE(fx->GetArrayElement(u"m_arrGeom", 7, element));
    EXPECT_EQ(element.PeekObject(), nullptr);
    EXPECT_TRUE(fx->RemoveArrayElement(u"m_arrGeom", 4));
    EXPECT_TRUE(fx->SwapArrayElements(u"m_arrGeom", 0, 9));
    ASSERT_EQ(fx->GetGeometryCount(), 1);
    EXPECT_EQ(fx->GetGeometry(0), b.Get());

    // Inserting and adding a value are refused.
    EXPECT_FALSE(fx->InsertArrayElement(u"m_arrGeom", 0));
    EXPECT_EQ(fx->AddArrayValue(u"m_arrGeom", value), -1);
    EXPECT_TRUE(fx->RemoveArrayElement(u"m_arrGeom", 0));
    EXPECT_EQ(fx->GetGeometryCount(), 0);
    fx->Clear();
}

TEST(EffectEditParams, KindGroupsManageTheirObjects)
{
    auto c = New<CGEffectContainer>(u"c");
    CEditParamValue v;
    v.SetBool(true);
    // Enabling creates the palette and disabling removes it again.
    ASSERT_TRUE(c->SetParamValue(u"m_pArrSndPalette_ENABLE", v));
    EXPECT_NE(c->GetSoundPalette(), nullptr);
    v.SetBool(false);
    ASSERT_TRUE(c->SetParamValue(u"m_pArrSndPalette_ENABLE", v));
    EXPECT_EQ(c->GetSoundPalette(), nullptr);
    c->Clear();

    auto p = New<CGParticleEffect>(u"p");
    p->SetSystem(StillSystem(1, 1.0f).Get());
    // Three system kinds can be chosen. Creating one needs a renderer, yet the old system is
    // dropped before that failure.
    EXPECT_EQ(p->GetObjectKindCount(u"m_pPS"), 3);
    EXPECT_EQ(p->GetParamEditFlags(u"m_pPS"), 1);
    EXPECT_NE(p->GetObjectKindName(u"m_pPS", 2), nullptr);
    EXPECT_FALSE(p->CreateParamObject(u"m_pPS", 0)) << "no renderer";
    EXPECT_EQ(p->GetSystem(), nullptr) << "the old system is gone either way";
    p->Clear();

    auto a = New<CGAnimEffect>(u"a");
    EXPECT_EQ(a->GetParamEditFlags(u"m_pAnim"), 258);
    auto anim = MarkedAnimation({0.1f}, {});
    v.SetObject(anim.Get());
    ASSERT_TRUE(a->SetParamValue(u"m_pAnim", v));
    // The animation is set by its pointer, the same object that was passed in.
    EXPECT_EQ(a->GetAnimation(), anim.Get());
    v.SetInt(4);
    ASSERT_TRUE(a->SetParamValue(u"m_nMaxLifeCycles", v));
    EXPECT_EQ(a->m_nMaxLifeCycles, 4);
    a->Clear();
}

TEST_F(EffectFileTest, TreesDeeperThanTheBoundFailWithALogLineAndTheBoundItselfReads)
{
    // A chain of containers with a picture at the bottom, depth nodes deep.
    auto chain = [](int depth) {
        auto root = New<CGEffectContainer>(u"n");
        CGEffect* at = root.Get();
        // The loop adds depth - 2 containers under the root and the leaf completes the chain.
        // chain(3) is root, one container and the leaf: 3 nodes.
        for (int i = 2; i < depth; ++i)
            at = Add<CGEffectContainer>(at, u"n");
        Add<CGStaticEffect>(at, u"leaf");
        return root;
    };
    // One container more around a tree's record, written by hand.
    auto wrapped = [](const std::string& child) { return Base(0, u"n").I(3).I(1).Raw(child).I(0).B(1).I(0).bytes; };

    auto tree = chain(kMaxEffectTreeDepth);
    const std::string bytes = Write(tree.Get());
    tree->Clear();
    auto shorter = chain(kMaxEffectTreeDepth - 1);
    // Wrapping a one-shorter chain by hand must give the writer's bytes. That makes wrapped a
    // faithful extra level for the reader test below.
    EXPECT_EQ(wrapped(Write(shorter.Get())), bytes) << "the hand-made level is the writer's";
    shorter->Clear();
    // A log snapshot: reading a tree exactly at the bound must leave the log unchanged.
    std::string log = Get("log.txt");
    CGEffect* back = ReadKept(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Write(back), bytes);
    EXPECT_EQ(Get("log.txt"), log) << "the bound itself is no refusal";

    // One level more: the writer refuses the tree, so that what it writes
    // reads back, and says so once ...
    auto deeper = chain(kMaxEffectTreeDepth + 1);
    CGMemBuffer out;
    out.Reserve(4096);
    out.SetSize(0);
    {
        // The record exists only inside this block. It writes into a memory buffer, so no file is
        // touched.
        CGRecord w(out, CGRecord::Mode::Write);
        // Refusal may show either as Serialize answering false or as the record ending not Ok.
        EXPECT_FALSE(deeper->Serialize(w) && w.Ok());
    }
    deeper->Clear();
    EXPECT_GT(Get("log.txt").size(), log.size()) << "the refusal is logged";
    // ... and the reader refuses such a record, made by hand.
    log = Get("log.txt");
    // wrapped(bytes) is one level past the bound and is refused on reading.
    EXPECT_EQ(ReadKept(wrapped(bytes)), nullptr);
    EXPECT_GT(Get("log.txt").size(), log.size()) << "the refusal is logged";

    // The bound is per read: a tree read after a refusal reads whole.
    auto shallow = chain(3);
    // A shallow tree read right after the refusal still reads. No depth count is left over from
    // the refused read.
    EXPECT_NE(ReadKept(Write(shallow.Get())), nullptr);
    shallow->Clear();
}

} // namespace

// The pre-warm budget of the outermost scopes, put back when the test ends.
class EffectFilePrewarmBudget {
public:
    // SetBudget answers the budget it replaced, which the destructor puts back. Copies are
    // deleted, so the restore happens exactly once.
    explicit EffectFilePrewarmBudget(int64_t steps) : m_nBefore(CPrewarmScope::SetBudget(steps)) {}
    ~EffectFilePrewarmBudget() { CPrewarmScope::SetBudget(m_nBefore); }
    EffectFilePrewarmBudget(const EffectFilePrewarmBudget&) = delete;
    EffectFilePrewarmBudget& operator=(const EffectFilePrewarmBudget&) = delete;

private:
    int64_t m_nBefore;
};

// A tree of emitters with long pre-warms, read from its record or copied
// whole: their pre-warms share one bound, the first ones run whole, and the
// tree's next updates run what is left.
TEST_F(EffectFileTest, ReadingOrCopyingATreeBoundsThePreWarmsOfAllItsEmittersAndItsUpdatesFinishThem)
{
    constexpr int kPool = 64, kSteps = 750, kEmitters = 6;  // pre-warms of 30 s
    // 64 × 750 = 48000 steps per pre-warm, so the budget is 120000. That is enough for two and a
    // half of the six emitters.
    constexpr int64_t kBudget = int64_t{kPool} * kSteps * 5 / 2;  // two and a half of them
    const EffectFilePrewarmBudget budget(kBudget);
    auto tree = New<CGEffectContainer>(u"tree");
    for (int i = 0; i < kEmitters; ++i) {
        auto* fx = Add<CGParticleEffect>(tree.Get(), u"flame");
        auto ps = StillSystem(kPool, 1000.0f);
        ps->SetOnResetForceTimeUpdateTime(30.0f);
        fx->SetSystem(ps.Get());
    }
    tree->UpdateFullID();
    const std::string bytes = Write(tree.Get());

    auto stepsLeft = [](CGEffect* root) {
        std::vector<int> left;
        for (int i = 0; i < root->GetChildCount(); ++i) {
            auto child = CRefPtr<CGEffect>::Adopt(root->GetChild(i));
            const CParticleSystem* system = static_cast<CGParticleEffect*>(child.Get())->GetSystem();
            // -1 marks a missing system, which the ASSERT_GE below rejects.
            left.push_back(system ? system->GetPrewarmStepsLeft() : -1);
        }
        return left;
    };
    struct Way {
        const char* name;
        std::function<CRefPtr<CGEffect>()> make;
    };
    // The same checks run on a tree read from its bytes and on a direct Clone.
    for (const Way& way : {Way{"read", [&] { return Read(bytes); }},
                           Way{"copied", [&] { return CRefPtr<CGEffect>::Adopt(tree->Clone()); }}}) {
        SCOPED_TRACE(way.name);
        CRefPtr<CGEffect> copy = way.make();
        ASSERT_TRUE(copy);
        m_kept.push_back(copy);
        const std::vector<int> left = stepsLeft(copy.Get());
        ASSERT_EQ(left.size(), static_cast<size_t>(kEmitters));
        int64_t done = 0;
        for (int l : left) {
            ASSERT_GE(l, 0);
            ASSERT_LE(l, kSteps);
            // An emitter with l steps left has done (750 - l) × 64 steps. Summed over all
            // emitters, this must stay within 120000.
            done += int64_t{kSteps - l} * kPool;
        }
        EXPECT_LE(done, kBudget);
        EXPECT_EQ(left[0], 0) << "the first emitter's pre-warm runs whole";
        // The first emitter finished whole and the last one was not started. How the ones in
        // between split the rest is left open.
        EXPECT_EQ(left.back(), kSteps) << "the last one's waits for the updates";
        // Three small updates must finish every remaining pre-warm, whatever the budget.
        for (int i = 0; i < 3; ++i)
            copy->Update(0.01f);
        EXPECT_EQ(stepsLeft(copy.Get()), std::vector<int>(kEmitters, 0));
    }
    tree->Clear();
}
