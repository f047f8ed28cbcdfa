// The effect node's own data: defaults, IDs and full IDs, paths, parents and
// references, the host interface, the variable and handler finders, copies,
// and the base part of its record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/effect_dyn_param_proc.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "support/core_records.h"
#include "tests/effects/effect_fixture.h"
#include "tests/effects/record_bytes.h"

using namespace QX20;
using namespace efftest;

namespace {

// Maps a null pointer to "(null)". IDs can then be compared as strings without reading through
// null, and a null ID shows up differently from an empty one when a check fails.
std::u16string Text(const char16_t* s) { return s ? s : u"(null)"; }

// A host that only counts how often it is detached, so the Clear checks can tell which node's
// Clear lets go of it. It ignores every event.
struct Host : IGEffectExternalHandler {
    int detached = 0;
    void OnDetach() override { ++detached; }
    void OnEffectEvent(CGEffect*, CGEffectEvent*) override {}
};

TEST(EffectNode, StartsWithTheDefaultsOfItsData)
{
    // Every value checked below is the node's state before anything is set on it.
    EffectPtr fx = MakeEffect();
    EXPECT_EQ(fx->GetKindID(), CGEffect::kKindBase);
    EXPECT_EQ(fx->GetClassID(), 4098);
    EXPECT_EQ(fx->GetFlags(), CGEffect::kFlagVisible);
    EXPECT_EQ(fx->m_vScale, (CGVector3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(fx->m_fFadeInSpeed, 1.5f);
    EXPECT_EQ(fx->m_fFadeAlpha, 1.0f);
    EXPECT_EQ(fx->GetExecType(), CGEffect::kExecOnlyFirst);
    EXPECT_EQ(fx->GetNamespaceID(), nullptr);
    // Every kind from -1 to 3 has a name. Kind 4 is past the end and yields null, not text.
    for (int kind = -1; kind <= 3; ++kind)
        EXPECT_NE(GetEffectKindName(kind), nullptr) << kind;
    EXPECT_EQ(Text(GetEffectKindName(2)), u"Effect SpriteAnim");
    EXPECT_EQ(GetEffectKindName(4), nullptr);
    // Pause and Play touch only the Paused bit. Visible stays set through both, so the flags end
    // exactly at their default.
    fx->Pause();
    EXPECT_EQ(fx->GetFlags(), CGEffect::kFlagVisible | CGEffect::kFlagPaused);
    fx->Play();
    EXPECT_EQ(fx->GetFlags(), CGEffect::kFlagVisible);
}

TEST(EffectNode, FullIDsJoinTheNamespacesOfTheAncestors)
{
    EffectPtr root = MakeEffect(u"root"), box = MakeEffect(u"c_box"), leaf = MakeEffect(u"c_click");
    root->SetNamespaceID(u"R");
    box->SetNamespaceID(u"CLICK");
    // Attach links child to parent. ClearAll below undoes these links, and the reference count
    // check after it relies on that.
    Attach(box.Get(), root.Get());
    Attach(leaf.Get(), box.Get());
    // The leaf has no namespace of its own. Its full ID is the ancestors' namespaces from the root
    // down, "R" then "CLICK", each followed by a dot, then its own ID. A node's own namespace
    // counts as well, which gives the box "R.CLICK.c_box" and the root "R.root".
    EXPECT_EQ(Text(leaf->GetFullID()), u"R.CLICK.c_click");
    EXPECT_EQ(Text(box->GetFullID()), u"R.CLICK.c_box");
    EXPECT_EQ(Text(root->GetFullID()), u"R.root");
    CGString path;
    ASSERT_TRUE(leaf->GetPath(path));
    // The path joins plain IDs from the root down, without namespaces. Every segment, the last one
    // included, ends with a backslash.
    EXPECT_EQ(std::u16string(path.c_str()), u"root\\c_box\\c_click\\");
    // GetRoot hands back a counted reference, so it is adopted. It is reset before ClearAll so
    // that the count checked afterwards holds only the test's own reference to the root.
    auto top = CRefPtr<CGEffect>::Adopt(leaf->GetRoot());
    EXPECT_EQ(top.Get(), root.Get());
    top.Reset();
    ClearAll({leaf.Get(), box.Get(), root.Get()});
    EXPECT_EQ(root->GetRefCount(), 1) << "children let go of their parent";
    // Clear leaves an empty ID rather than a null one, since Text would turn null into "(null)".
    EXPECT_EQ(Text(leaf->GetID()), u"");
}

TEST(EffectNode, TransformAndAlphaComposeDownTheTree)
{
    EffectPtr root = MakeEffect(u"root"), child = MakeEffect(u"child");
    Attach(child.Get(), root.Get());
    root->m_vPos = {10.0f, 20.0f, 0.0f};
    root->m_vScale = {2.0f, 2.0f, 1.0f};
    root->m_fForcedAlpha = 0.5f;
    child->m_vPos = {1.0f, 1.0f, 3.0f};
    child->m_fFadeAlpha = 0.5f;
    CGMatrix world;
    // The child's world matrix is its own transform composed under the root's. Its origin (1, 1,
    // 3) is scaled by (2, 2, 1) and moved by (10, 20, 0): 1*2+10 = 12, 1*2+20 = 22, 3*1+0 = 3.
    child->GetWorldMatrix(world);
    CGVector3 origin;
    origin.TransformCoord(world);
    EXPECT_EQ(origin, (CGVector3{12.0f, 22.0f, 3.0f}));
    // Alpha multiplies down the tree: the root's forced 0.5 times the child's fade alpha 0.5 gives
    // 0.25.
    EXPECT_EQ(child->GetAlpha(), 0.25f);
    EXPECT_EQ(child->GetDepth(), 3.0f);
    ClearAll({child.Get(), root.Get()});
}

TEST(EffectNode, ExternalHandlerSitsOnTheRootAndIsDetachedByClear)
{
    Host host;
    EffectPtr root = MakeEffect(u"root"), child = MakeEffect(u"child");
    Attach(child.Get(), root.Get());
    // The handler is set through the child, but the root stores it, and the child reports none of
    // its own.
    EXPECT_TRUE(child->SetExternalHandler(&host));
    EXPECT_EQ(root->GetExternalHandler(), &host);
    EXPECT_EQ(child->GetExternalHandler(), nullptr);
    // Clearing the child does not detach the host, because the child never held it. Only the
    // root's Clear calls OnDetach, once, and then drops the pointer.
    child->Clear();
    EXPECT_EQ(host.detached, 0);
    root->Clear();
    EXPECT_EQ(host.detached, 1);
    EXPECT_EQ(root->GetExternalHandler(), nullptr);
}

TEST(EffectNode, VariableFindersLookPastNamesWithTheWrongValue)
{
    EffectPtr fx = MakeEffect();
    // Two variables may share a name. They are kept in the order added: first the false one, then
    // the true one.
    CGBasicEffectLogicVariable* first = fx->AddVar(u"x", false);
    CGBasicEffectLogicVariable* second = fx->AddVar(u"x", true);
    // The finders return counted references, hence Adopt. FindVariable takes the first match by
    // name whatever its value. FindTrueVariable skips the false one to reach the second.
    auto any = CRefPtr<CGBasicEffectLogicVariable>::Adopt(fx->FindVariable(u"x"));
    auto yes = CRefPtr<CGBasicEffectLogicVariable>::Adopt(fx->FindTrueVariable(u"x"));
    auto no = CRefPtr<CGBasicEffectLogicVariable>::Adopt(fx->FindFalseVariable(u"x"));
    EXPECT_EQ(any.Get(), first);
    EXPECT_EQ(yes.Get(), second);
    EXPECT_EQ(no.Get(), first);
    EXPECT_EQ(fx->FindVariable(u"X"), nullptr) << "names compare exactly";
    EXPECT_EQ(fx->FindVariable(nullptr), nullptr);
    fx->Clear();
}

TEST(EffectNode, SetVariableTrueUsesTheRootCallbackWhenTheNodeHasNone)
{
    EffectPtr root = MakeEffect(u"root"), child = MakeEffect(u"child");
    Attach(child.Get(), root.Get());
    // The child's own callback is cleared. Setting an external variable on it then falls back to
    // the root's callback, which the fixture's root records in m_log as "var v=1".
    child->SetExtVarCallback(nullptr, nullptr);
    child->AddVar(u"v", false, CGBasicEffectLogicVariable::kFlagExternal);
    EXPECT_TRUE(child->SetVariableTrue(u"v"));
    // An unknown name returns false and creates no variable, so the count stays at 1.
    EXPECT_FALSE(child->SetVariableTrue(u"none"));
    EXPECT_EQ(child->GetVariables().GetCount(), 1u);
    EXPECT_EQ(root->m_log, std::vector<std::string>{"var v=1"});
    ClearAll({child.Get(), root.Get()});
}

TEST(EffectNode, HandlersAreFoundByExactIDAndCreatedOnce)
{
    EffectPtr fx = MakeEffect();
    EXPECT_FALSE(fx->HasHandler(u"OnReset"));
    // Both calls return counted references. The second finds the handler made by the first instead
    // of adding another.
    auto made = CRefPtr<CGEffectEventHandler>::Adopt(fx->GetOrCreateHandler(u"OnReset"));
    auto again = CRefPtr<CGEffectEventHandler>::Adopt(fx->GetOrCreateHandler(u"OnReset"));
    EXPECT_EQ(made.Get(), again.Get());
    EXPECT_EQ(fx->GetHandlers().GetCount(), 1u);
    // Three references: the node's handler list plus the two adopted pointers.
    EXPECT_EQ(made->GetRefCount(), 3);
    EXPECT_TRUE(fx->HasHandler(u"OnReset"));
    EXPECT_FALSE(fx->HasHandler(u"onreset"));
    EXPECT_EQ(made->GetRefCount(), 3) << "HasHandler keeps no reference";
    fx->Clear();
    // Clear drops the node's reference and leaves the test's two.
    EXPECT_EQ(made->GetRefCount(), 2);
}

TEST(EffectNode, CopyTakesDataAndClonedLogicButNotTheTemplateFlag)
{
    EffectPtr source = MakeEffect(u"tpl");
    // The template flag is set together with a fade flag, so the copy can show that one is dropped
    // and the other kept.
    source->SetFlags(CGEffect::kFlagTemplate | CGEffect::kFlagAlphaFadeIn);
    source->m_vPos = {5.0f, 6.0f, 7.0f};
    source->m_nFadeState = CGEffect::kFadeIn;
    source->SetExecType(CGEffect::kExecAll);
    source->AddVar(u"v", true);
    source->GetPredicates().Add(Rule({{u"v"}}, {}));
    auto h = CRefPtr<CGEffectEventHandler>::Adopt(source->GetOrCreateHandler(u"OnReset"));
    source->GetDynProcs().Add(CreateDynParamProc(0));
    // Clone appends "_clone" to both the ID and the namespace. The source had no namespace, so the
    // copy's is just "_clone" and its full ID is "_clone.tpl_clone".
    auto copy = CRefPtr<CGEffect>::Adopt(source->Clone());
    EXPECT_EQ(Text(copy->GetID()), u"tpl_clone");
    EXPECT_EQ(Text(copy->GetNamespaceID()), u"_clone");
    EXPECT_EQ(Text(copy->GetFullID()), u"_clone.tpl_clone");
    EXPECT_EQ(copy->GetFlags(), CGEffect::kFlagAlphaFadeIn);
    EXPECT_EQ(copy->m_vPos, source->m_vPos);
    EXPECT_EQ(copy->m_nFadeState, CGEffect::kFadeIn);
    EXPECT_EQ(copy->GetExecType(), CGEffect::kExecAll);
    EXPECT_EQ(copy->GetVariables().GetCount(), 1u);
    // Variables are cloned, not shared: the copy's first variable is a different object from the
    // source's.
    EXPECT_NE(copy->GetVariables().GetAt(0), source->GetVariables().GetAt(0));
    EXPECT_EQ(copy->GetPredicates().GetCount(), 1u);
    EXPECT_FALSE(copy->HasHandler(u"OnReset")) << "the copied handler runs under its new ID";
    EXPECT_TRUE(copy->HasHandler(u"OnReset_clone"));
    EXPECT_EQ(copy->GetDynProcs().GetCount(), 1u);
    copy->Clear();
    source->Clear();
}

class EffectNodeInFolder : public qxtest::FileLayerTest {};

// The sound manager logs as it goes: the fixture's folder takes its log.
TEST_F(EffectNodeInFolder, DevicesAreSharedCountedReferences)
{
    // Both devices are counted references, and each node that holds one adds one to its count.
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    auto sound = CRefPtr<CGSndManager>::Adopt(new CGSndManager);
    EffectPtr fx = MakeEffect();
    fx->SetDevices(renderer.Get(), sound.Get());
    auto copy = CRefPtr<CGEffect>::Adopt(fx->Clone());
    EXPECT_EQ(copy->GetRenderer(), renderer.Get());
    // The renderer has three references: the test's, the source node's and the copy's, since the
    // copy took the source's devices.
    EXPECT_EQ(renderer->GetRefCount(), 3);
    EXPECT_EQ(sound->GetRefCount(), 3);
    // Passing null for the renderer releases the node's reference, so the count goes from 3 to 2.
    // Passing the same sound manager again leaves its count at 3.
    fx->SetDevices(nullptr, sound.Get());
    EXPECT_EQ(renderer->GetRefCount(), 2);
    EXPECT_EQ(sound->GetRefCount(), 3);
    copy->Clear();
    fx->Clear();
    // Clear releases both nodes' device references, leaving only the test's own.
    EXPECT_EQ(renderer->GetRefCount(), 1);
    EXPECT_EQ(sound->GetRefCount(), 1);
}

TEST_F(EffectNodeInFolder, BasePartRoundTripsAndVersionOneHasNoProcs)
{
    EffectPtr fx = MakeEffect(u"node");
    fx->SetNamespaceID(u"ns");
    fx->SetFlags(CGEffect::kFlagVisible | CGEffect::kFlagPaused);
    fx->m_vPos = {1.0f, 2.0f, 3.0f};
    fx->m_fAngleZ = 0.5f;
    fx->m_nFadeState = CGEffect::kFadeOut;
    fx->AddVar(u"v", true);
    fx->GetPredicates().Add(Rule({{u"v"}}, {{u"w"}}, {u"e"}));
    auto h = CRefPtr<CGEffectEventHandler>::Adopt(fx->GetOrCreateHandler(u"OnReset"));
    fx->GetDynProcs().Add(CreateDynParamProc(0));
    // Written runs the writer on a file in the fixture's folder and returns the bytes it wrote.
    const std::string bytes = qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*fx, *f); });
    // Kind, version, ID, namespace, flags, position as three floats.
    const std::string head = Rec().I(-1).I(2).S(u"node").S(u"ns").I(9).F(1.0f).F(2.0f).F(3.0f).bytes;
    // Only the head is compared byte for byte. The rest of the record is checked by reading it
    // back and writing it again below.
    EXPECT_EQ(bytes.substr(0, head.size()), head);

    {
        qxtest::FileWith in(m_dir, bytes.substr(4));  // the kind id belongs to the effect reader
        EffectPtr back = MakeEffect(u"other");
        // Reading into a node made with another ID replaces that ID, along with the flags and
        // every other field in the record.
        ASSERT_TRUE(ReadRecord(*back, in.f));
        EXPECT_EQ(Text(back->GetID()), u"node");
        EXPECT_EQ(back->GetFlags(), fx->GetFlags());
        EXPECT_EQ(back->m_fAngleZ, 0.5f);
        EXPECT_EQ(back->m_nFadeState, CGEffect::kFadeOut);
        EXPECT_EQ(back->GetVariables().GetCount(), 1u);
        EXPECT_EQ(back->GetPredicates().GetCount(), 1u);
        EXPECT_TRUE(back->HasHandler(u"OnReset"));
        EXPECT_EQ(back->GetDynProcs().GetCount(), 1u);
        // Writing the node that was read back gives the same bytes as the original, so every field
        // that is written is also read.
        EXPECT_EQ(qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*back, *f); }), bytes);
        back->Clear();
    }
    {
        // Version 1: the same record without the proc list.
        std::string v1 = bytes.substr(4);
        // The first four bytes after the kind are the version, and they are overwritten with 1.
        v1.replace(0, 4, Rec().I(1).bytes);
        const size_t procs = v1.size() - (4 + 42);  // the proc count and one time function with an empty ID
        // The proc list is the tail of the record. Cutting it off leaves a version 1 record that
        // ends exactly where its reader should stop.
        v1 = v1.substr(0, procs);
        qxtest::FileWith in(m_dir, v1);
        EffectPtr back = MakeEffect(u"other");
        ASSERT_TRUE(ReadRecord(*back, in.f));
        EXPECT_EQ(back->GetDynProcs().GetCount(), 0u);
        // The version 1 reader uses up the shortened record exactly and does not look for a proc
        // count.
        EXPECT_EQ(in.f.GetBytesLeft(), 0);
        back->Clear();
    }
    // A default-constructed CGFile is not open, so both writing to it and reading from it fail.
    CGFile closed;
    EXPECT_FALSE(WriteRecord(*fx, closed));
    EXPECT_FALSE(ReadRecord(*fx, closed));
    fx->Clear();
}

TEST_F(EffectNodeInFolder, AnUnknownVariableKindFailsTheRead)
{
    EffectPtr fx = MakeEffect(u"node");
    fx->AddVar(u"v", true);
    // The kind int is stripped as in the round trip, because ReadRecord starts reading after it.
    std::string bytes = qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*fx, *f); }).substr(4);
    const std::string kind0 = Rec().I(1).I(0).I(1).bytes;  // variable count 1, class id 0, version 1
    // The pattern is the count, class id and version of the only variable. It is searched for
    // because its offset depends on all the fields written before it.
    const size_t at = bytes.find(kind0);
    ASSERT_NE(at, std::string::npos);
    // Skips the four-byte count and puts 9 in place of the variable's class id 0.
    bytes.replace(at + 4, 4, Rec().I(9).bytes);
    qxtest::FileWith in(m_dir, bytes);
    EffectPtr back = MakeEffect(u"other");
    EXPECT_FALSE(ReadRecord(*back, in.f));
    // The failed read leaves no half-read variable behind in the target node.
    EXPECT_EQ(back->GetVariables().GetCount(), 0u);
    fx->Clear();
}

} // namespace
