// Clone requests at the bounds of an effect tree: a refused request copies
// nothing, a tree whose rules clone it into itself stops one level short of
// what the reader takes and so still writes and reads back, and a death
// handler that clones with the sort flag sorts once the walk of the
// children is over.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "platform/text_convert.h"
#include "support/temp_dir.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;
using namespace efftest;

namespace {

// A node of kind Base that counts the copies made of it.
template <class Base>
class CloneBoundsCounted : public Base {
public:
    int* m_pCopies = nullptr;

    Base* Clone() const override
    {
        ++*m_pCopies;
        return Base::Clone();
    }
};

// A picture that counts its parameter phases.
class CloneBoundsStill : public CGStaticEffect {
public:
    int m_nUpdates = 0;

    void UpdateParams(float dt) override
    {
        ++m_nUpdates;
        CGStaticEffect::UpdateParams(dt);
    }
};

std::vector<std::string>& CloneBoundsLog()
{
    static std::vector<std::string> lines;
    return lines;
}

// Collects the log lines about clones while it lives.
class CloneBoundsLogScope {
public:
    CloneBoundsLogScope()
    {
        SetLogFolder(qxplat::Utf8ToUtf16(m_dir.Path()).c_str());
        CloneBoundsLog().clear();
        SetLogLineObserver([](const char16_t*, const char16_t* line) {
            if (Narrow(line).find("clone of") != std::string::npos)
                CloneBoundsLog().push_back(Narrow(line));
        });
    }
    ~CloneBoundsLogScope() { ShutdownLog(); }
    CloneBoundsLogScope(const CloneBoundsLogScope&) = delete;
    CloneBoundsLogScope& operator=(const CloneBoundsLogScope&) = delete;

private:
    qxtest::TempDir m_dir;
};

CGCloneEffectEvent* CloneBoundsRequest(const char16_t* templateID)
{
    auto* request = new CGCloneEffectEvent;
    request->m_strTemplateSrcID.Assign(templateID);
    request->m_nAddrType = CGEffectEvent::kAddrToSelf;
    return request;
}

// The levels of the tree below the node, by a walk.
int CloneBoundsDepth(CGEffect* node)
{
    int deepest = 0;
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (auto child = CRefPtr<CGEffect>::Adopt(node->GetChild(i)))
            deepest = std::max(deepest, CloneBoundsDepth(child.Get()));
    return deepest + 1;
}

std::string CloneBoundsWrite(CGEffect* tree, bool* written)
{
    CGMemBuffer bytes;
    bytes.Reserve(4096);
    bytes.SetSize(0);
    CGRecord w(bytes, CGRecord::Mode::Write);
    *written = tree->Serialize(w) && w.Ok();
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

CRefPtr<CGEffect> CloneBoundsRead(const std::string& bytes)
{
    CGMemBuffer buffer;
    buffer.SetSize(static_cast<uint32_t>(bytes.size()));
    buffer.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    buffer.SetReadPos(0);
    CGRecord r(buffer, CGRecord::Mode::Read);
    return CRefPtr<CGEffect>::Adopt(ReadEffect(r));
}

// Each bound refuses a request before the template is copied: the copy the
// tree could not take is never made. One log line for the tree.
TEST(EffectCloneBounds, ARefusedRequestCopiesNothing)
{
    constexpr int kPool = 4096;
    const struct {
        const char* what;
        // Builds the tree in the box around a counted template named "tpl";
        // answers the node that asks for the clones.
        std::function<CGEffect*(CGEffectContainer* box, int* copies)> build;
        const char* logged;
    } cases[] = {
        {"particles: the tree one record short of the bound, the template an emitter of 4,096",
         [](CGEffectContainer* box, int* copies) {
             auto tpl = New<CloneBoundsCounted<CGParticleEffect>>(u"tpl");
             tpl->m_pCopies = copies;
             tpl->SetSystem(StillSystem(kPool, 1000.0f).Get());
             tpl->SetFlags(CGEffect::kFlagTemplate);
             EXPECT_TRUE(box->AddChild(tpl.Get()));
             constexpr int kFull = static_cast<int>(CGEffect::kMaxTreeParticles / kPool) - 1;
             for (int i = 0; i <= kFull; ++i)
                 Add<CGParticleEffect>(box, u"live")->SetSystem(StillSystem(i < kFull ? kPool : kPool - 1, 1000.0f).Get());
             EXPECT_EQ(box->GetTreeParticles(), CGEffect::kMaxTreeParticles - 1);
             return box;
         },
         "particles"},
        {"depth: the request from the 31st level, the template two levels high",
         [](CGEffectContainer* box, int* copies) {
             auto tpl = New<CloneBoundsCounted<CGEffectContainer>>(u"tpl");
             tpl->m_pCopies = copies;
             Add<CGStaticEffect>(tpl.Get(), u"pic");
             EXPECT_TRUE(box->AddChild(tpl.Get()));
             CGEffect* at = box;
             for (int level = 2; level <= kMaxEffectTreeDepth - 1; ++level)
                 at = Add<CGEffectContainer>(at, u"n");
             return at;
         },
         "levels"},
        {"nodes: the tree a node short of the bound, the template three nodes",
         [](CGEffectContainer* box, int* copies) {
             auto tpl = New<CloneBoundsCounted<CGEffectContainer>>(u"tpl");
             tpl->m_pCopies = copies;
             Add<CGStaticEffect>(tpl.Get(), u"a");
             Add<CGStaticEffect>(tpl.Get(), u"b");
             EXPECT_TRUE(box->AddChild(tpl.Get()));
             while (box->GetTreeNodes() < CGEffect::kMaxTreeNodes - 1)
                 Add<CGStaticEffect>(box, u"s");
             return box;
         },
         "nodes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloneBoundsLogScope log;
        int copies = 0;
        auto box = New<CGEffectContainer>(u"box");
        CGEffect* asker = c.build(box.Get(), &copies);
        box->UpdateFullID();
        const int64_t nodes = box->GetTreeNodes();
        auto request = CRefPtr<CGCloneEffectEvent>::Adopt(CloneBoundsRequest(u"tpl"));
        for (int i = 0; i < 3; ++i) {
            request->SetProcessed(false);
            asker->ApplyEvent(request.Get(), nullptr);
            EXPECT_TRUE(request->IsProcessed());
        }
        EXPECT_EQ(copies, 0) << "no copy made to be thrown away";
        EXPECT_EQ(box->GetTreeNodes(), nodes);
        ASSERT_EQ(CloneBoundsLog().size(), 1u) << "once for the tree";
        EXPECT_NE(CloneBoundsLog()[0].find(c.logged), std::string::npos) << CloneBoundsLog()[0];
        box->Clear();
    }
}

// The deepest node of a chain of twelve containers clones the chain's root
// into itself at every reset: 24 levels after the first, 48 after the
// second without a bound, where the reader takes 32. The clones that would
// go past it are refused, so the tree still writes and reads back after
// each reset, and its copy behaves the same.
TEST(EffectCloneBounds, ATreeThatClonesItselfDeeperStopsWhereItStillReadsBack)
{
    CloneBoundsLogScope log;
    constexpr int kChain = 12;
    std::string bytes;
    {
        auto root = New<CGEffectContainer>(u"R");
        root->SetFlags(root->GetFlags() | CGEffect::kFlagImmortal);
        CGEffect* at = root.Get();
        for (int i = 2; i <= kChain; ++i)
            at = Add<CGEffectContainer>(at, u"n");
        CGEffectEventHandler* grow = HandlerOf(at, u"OnReset");
        grow->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
        CGCloneEffectEvent* request = CloneBoundsRequest(u"R");
        request->m_nTemplateSrcAddrType = CGEffectEvent::kAddrByID;
        ASSERT_TRUE(grow->GetEvents()->Add(request));
        root->UpdateFullID();
        bool written = false;
        bytes = CloneBoundsWrite(root.Get(), &written);
        ASSERT_TRUE(written);
        root->Clear();
    }
    CRefPtr<CGEffect> tree = CloneBoundsRead(bytes);
    ASSERT_TRUE(tree);
    for (int reset = 1; reset <= 3; ++reset) {
        SCOPED_TRACE(reset);
        tree->Reset();
        const int depth = CloneBoundsDepth(tree.Get());
        EXPECT_EQ(depth, 2 * kChain) << "the first copy fits, none after it";
        EXPECT_EQ(tree->GetTreeHeight(), depth);
        bool written = false;
        const std::string saved = CloneBoundsWrite(tree.Get(), &written);
        EXPECT_TRUE(written);
        CRefPtr<CGEffect> back = CloneBoundsRead(saved);
        ASSERT_TRUE(back) << "what was written reads back";
        EXPECT_EQ(CloneBoundsDepth(back.Get()), depth);
        EXPECT_EQ(CloneBoundsWrite(back.Get(), &written), saved);
        back->Reset();
        EXPECT_EQ(CloneBoundsDepth(back.Get()), depth) << "the copy read back grows no deeper";
        back->Clear();
    }
    EXPECT_EQ(CloneBoundsLog().size(), 4u) << "once for each tree: the one read first and the three read back";
    tree->Clear();
}

// A death handler that clones with the sort flag: the walk of the children
// in which the deaths happen updates each child once, and the children are
// sorted, deepest first, when it is over.
TEST(EffectCloneBounds, ASortAskedForByADeathHandlerWaitsForTheWalkOfTheChildren)
{
    auto root = New<CGEffectContainer>(u"root");
    root->SetFlags(root->GetFlags() | CGEffect::kFlagImmortal);
    auto* tpl = Add<CGStaticEffect>(root.Get(), u"tpl");
    tpl->SetFlags(CGEffect::kFlagTemplate);
    tpl->m_vPos.z = 7.0f;
    auto* low = Add<CloneBoundsStill>(root.Get(), u"low");
    auto* ps = Add<CGParticleEffect>(root.Get(), u"ps");
    ps->SetSystem(StillSystem(1, 0.05f).Get());
    ps->m_vPos.z = 5.0f;
    auto* high = Add<CloneBoundsStill>(root.Get(), u"high");
    high->m_vPos.z = 9.0f;
    CGCloneEffectEvent* request = CloneBoundsRequest(u"tpl");
    request->m_blSortEffectsByZ = true;
    request->m_nPosSrc = CGCloneEffectEvent::kPosDefault;  // the clone stays at the template's depth
    CGEffectEventHandler* dead = HandlerOf(root.Get(), u"OnEffectDead");
    dead->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
    ASSERT_TRUE(dead->GetEvents()->Add(request));
    root->UpdateFullID();
    for (int i = 0; i < 10 && root->IndexOfChild(ps) >= 0; ++i) {
        const int before = low->m_nUpdates;
        ASSERT_EQ(high->m_nUpdates, before);
        root->Update(0.05f);
        EXPECT_EQ(low->m_nUpdates, before + 1) << "each child once an update";
        EXPECT_EQ(high->m_nUpdates, before + 1);
    }
    ASSERT_EQ(root->IndexOfChild(ps), -1);
    std::vector<float> depths;
    for (int i = 0; i < root->GetChildCount(); ++i)
        depths.push_back(CRefPtr<CGEffect>::Adopt(root->GetChild(i))->GetDepth());
    EXPECT_EQ(depths, (std::vector<float>{9.0f, 7.0f, 7.0f, 0.0f}));
    root->Clear();
}

} // namespace
