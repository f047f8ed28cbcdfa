// The counts an effect tree keeps of each subtree (nodes, live particle
// records, every emitter's pool, levels) against a walk of the tree, on every
// path that changes a pool or a list: the editor's setters, shared and
// replaced emitters, nodes moved, cleared or inserted where they cannot go,
// deaths in an update; and what a container that dies in an update lets go of.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/ref_counter.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;
using namespace efftest;

namespace {

// A subtree's figures from a walk of the lists.
struct TreeCountsWalked {
    int64_t nodes = 1;
    int64_t particles = 0;
    int64_t pools = 0;
    int32_t height = 1;
};

TreeCountsWalked TreeCountsWalk(CGEffect* node)
{
    TreeCountsWalked w;
    int64_t own = 0;
    bool alive = false;
    if (node->GetKindID() == CGEffect::kKindParticle)
        if (CParticleSystem* ps = static_cast<CGParticleEffect*>(node)->GetSystem()) {
            own = std::max(ps->GetParticleCount(), 0);
            alive = ps->IsAlive();
        }
    w.pools = own;
    int64_t childParticles = 0;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        auto child = CRefPtr<CGEffect>::Adopt(node->GetChild(i));
        if (!child)
            continue;
        const TreeCountsWalked c = TreeCountsWalk(child.Get());
        w.nodes += c.nodes;
        childParticles += c.particles;
        w.pools += c.pools;
        w.height = std::max(w.height, 1 + c.height);
    }
    // A template is never updated, nor anything below it.
    w.particles = node->IsTemplate() ? 0 : childParticles + (alive ? own : 0);
    return w;
}

// The first node whose kept counts differ from the walk, described; empty when all agree.
std::string TreeCountsMismatch(const std::vector<CRefPtr<CGEffect>>& nodes)
{
    for (size_t n = 0; n < nodes.size(); ++n) {
        CGEffect* fx = nodes[n].Get();
        const TreeCountsWalked w = TreeCountsWalk(fx);
        if (fx->GetTreeNodes() != w.nodes || fx->GetTreeParticles() != w.particles || fx->GetTreePools() != w.pools ||
            fx->GetTreeHeight() != w.height)
            return "node " + std::to_string(n) + ": kept nodes " + std::to_string(fx->GetTreeNodes()) + ", particles " +
                   std::to_string(fx->GetTreeParticles()) + ", pools " + std::to_string(fx->GetTreePools()) +
                   ", height " + std::to_string(fx->GetTreeHeight()) + "; walked " + std::to_string(w.nodes) + ", " +
                   std::to_string(w.particles) + ", " + std::to_string(w.pools) + ", " + std::to_string(w.height);
    }
    return {};
}

// Updates the system past the life of every particle, so that it dies.
void TreeCountsOutlive(CParticleSystem* system)
{
    for (int i = 0; i < 3 && system->IsAlive(); ++i)
        system->Update(2000.0f, nullptr, nullptr);
    EXPECT_FALSE(system->IsAlive());
}

// Random operations on a few small trees, from a fixed seed, each followed by
// a walk of every node: the counts stay right, or the operation is refused.
TEST(EffectTreeCounts, KeptCountsMatchAWalkAfterEveryOperation)
{
    SeedRandom(20261216);
    std::mt19937 rng(8);
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<CRefPtr<CGEffect>> nodes;
    std::vector<CGEffectContainer*> boxes;
    std::vector<CGParticleEffect*> emitters;
    auto newSystem = [&] {
        static constexpr int kCounts[] = {0, 1, 5, 40};
        static constexpr float kLives[] = {0.05f, 1000.0f};
        return StillSystem(kCounts[pick(4)], kLives[pick(2)]);
    };
    auto newNode = [&] {
        switch (pick(3)) {
        case 0: {
            auto box = New<CGEffectContainer>(u"c");
            boxes.push_back(box.Get());
            nodes.push_back(CRefPtr<CGEffect>::Share(box.Get()));
            break;
        }
        case 1: {
            auto ps = New<CGParticleEffect>(u"ps");
            ps->SetSystem(newSystem().Get());
            emitters.push_back(ps.Get());
            nodes.push_back(CRefPtr<CGEffect>::Share(ps.Get()));
            break;
        }
        default:
            nodes.push_back(CRefPtr<CGEffect>::Adopt(New<CGStaticEffect>(u"s").Detach()));
            break;
        }
    };
    for (int i = 0; i < 6; ++i)
        newNode();
    newNode();
    while (boxes.size() < 2 || emitters.size() < 2)
        newNode();

    auto request = CRefPtr<CGCloneEffectEvent>::Adopt(new CGCloneEffectEvent);
    constexpr int kOperations = 1500;
    for (int op = 0; op < kOperations; ++op) {
        CGEffect* any = nodes[pick(nodes.size())].Get();
        CGEffectContainer* box = boxes[pick(boxes.size())];
        CGParticleEffect* ps = emitters[pick(emitters.size())];
        CParticleSystem* system = ps->GetSystem();
        CEditParamValue v;
        std::string what;
        switch (pick(16)) {
        case 0:
            what = "a new node";
            if (nodes.size() < 40)
                newNode();
            break;
        case 1:
        case 2:
            what = "InsertChild";
            box->InsertChild(static_cast<int>(pick(static_cast<size_t>(box->GetChildCount()) + 1)), any);
            break;
        case 3: {
            what = "RemoveChildAt";
            const int index = static_cast<int>(pick(static_cast<size_t>(box->GetChildCount()) + 1));
            // A clone taken out is kept, to be checked and cleared with the others.
            auto child = CRefPtr<CGEffect>::Adopt(box->GetChild(index));
            if (box->RemoveChildAt(index) && child &&
                std::none_of(nodes.begin(), nodes.end(), [&](const auto& n) { return n.Get() == child.Get(); }))
                nodes.push_back(child);
            break;
        }
        case 4:
            what = "Clear";
            any->Clear();
            break;
        case 5:
            what = "SetSystem";
            switch (pick(3)) {
            case 0: ps->SetSystem(newSystem().Get()); break;
            case 1: ps->SetSystem(nullptr); break;
            default: ps->SetSystem(emitters[pick(emitters.size())]->GetSystem()); break;  // shared
            }
            break;
        case 6:
            what = "the editor's particle count";
            v.SetInt(static_cast<int32_t>(pick(60)));
            if (system)
                system->SetParamValue(u"m_nParticlesCount", v);
            break;
        case 7:
            what = "the editor's reset button";
            v.SetBool(true);
            if (system)
                system->SetParamValue(u"btnResetSystem", v);
            break;
        case 8:
            what = "the system's own count, reset or clear";
            if (system) {
                switch (pick(3)) {
                case 0: system->SetParticlesCount(static_cast<int>(pick(30))); break;
                case 1: system->Reset(); break;
                default: system->Clear(); break;
                }
            }
            break;
        case 9:
            what = "the editor's emitter object";
            v.SetObject(pick(2) ? newSystem().Get() : emitters[pick(emitters.size())]->GetSystem());
            ps->SetParamValue(u"m_pPS", v);
            break;
        case 10:
            what = "the editor's Template flag";
            v.SetInt(any->GetFlags() ^ CGEffect::kFlagTemplate);
            any->SetParamValue(u"m_nFlags", v);
            break;
        case 11:
        case 12:
            what = "an update";
            any->Update(0.03f);
            break;
        case 13:
            what = "a reset";
            any->Reset();
            break;
        case 14:
            what = "SetParent(null)";
            any->SetParent(nullptr);
            break;
        default: {
            what = "a clone of the container into itself";
            // Small trees only: a copy doubles the subtree.
            if (TreeCountsWalk(box).nodes <= 24) {
                request->m_nTemplateSrcAddrType = CGEffectEvent::kAddrToSelf;
                request->SetProcessed(false);
                box->ApplyEvent(request.Get(), nullptr);
            }
            break;
        }
        }
        const std::string mismatch = TreeCountsMismatch(nodes);
        if (!mismatch.empty()) {
            ADD_FAILURE() << "after operation " << op << " (" << what << "): " << mismatch;
            break;
        }
    }
    for (auto& fx : nodes)
        fx->Clear();
}

// A node in a container's list stays there until it is removed: another
// container, or the same one again, refuses it, cleared or not, and so does
// a container below it; once removed it goes anywhere, counts and all.
TEST(EffectTreeCounts, InsertChildRefusesANodeThatIsInATreeAndOneThatWouldCloseALoop)
{
    auto a = New<CGEffectContainer>(u"a");
    auto b = New<CGEffectContainer>(u"b");
    auto* inner = Add<CGEffectContainer>(a.Get(), u"inner");
    auto held = New<CGParticleEffect>(u"ps");
    CGParticleEffect* ps = held.Get();
    ASSERT_TRUE(inner->AddChild(ps));
    ps->SetSystem(StillSystem(100, 1000.0f).Get());
    EXPECT_FALSE(b->AddChild(ps)) << "listed in another container";
    EXPECT_FALSE(inner->InsertChild(0, ps)) << "listed here already";
    EXPECT_FALSE(inner->AddChild(inner)) << "itself";
    EXPECT_FALSE(inner->AddChild(a.Get())) << "the container above it";
    EXPECT_EQ(inner->GetChildCount(), 1);
    EXPECT_EQ(b->GetChildCount(), 0);
    EXPECT_EQ(a->GetTreeParticles(), 100);
    EXPECT_EQ(b->GetTreeParticles(), 0);

    // Cleared, it has no parent but is still listed: its changes still reach its container.
    ps->Clear();
    EXPECT_FALSE(b->AddChild(ps)) << "still listed";
    ps->SetSystem(StillSystem(7, 1000.0f).Get());
    EXPECT_EQ(a->GetTreeParticles(), 7);
    EXPECT_EQ(a->GetTreeNodes(), 3);

    ASSERT_TRUE(inner->RemoveChild(ps));
    ASSERT_TRUE(b->AddChild(ps));
    EXPECT_EQ(a->GetTreeParticles(), 0);
    EXPECT_EQ(a->GetTreeNodes(), 2);
    EXPECT_EQ(b->GetTreeParticles(), 7);
    EXPECT_EQ(b->GetTreeNodes(), 2);
    a->Clear();
    b->Clear();
}

// Whatever changes an emitter's pool behind the node that holds it, the
// tree's counts follow at once.
TEST(EffectTreeCounts, EveryPathThatChangesAnEmittersPoolReachesTheTreesCounts)
{
    const struct {
        const char* what;
        std::function<void(CGParticleEffect*)> change;
        int64_t particles;
    } cases[] = {
        {"the editor's particle count",
         [](CGParticleEffect* ps) {
             CEditParamValue v;
             v.SetInt(4096);
             ASSERT_TRUE(ps->GetSystem()->SetParamValue(u"m_nParticlesCount", v));
         },
         4096},
        {"the editor's tile count (a reset too)",
         [](CGParticleEffect* ps) {
             static_cast<CGeneralParticleSystem*>(ps->GetSystem())->m_nParticlesCount = 30;
             CEditParamValue v;
             v.SetInt(4);
             ASSERT_TRUE(ps->GetSystem()->SetParamValue(u"m_nTilesCount", v));
         },
         30},
        {"the editor's reset button after a death",
         [](CGParticleEffect* ps) {
             TreeCountsOutlive(ps->GetSystem());
             CEditParamValue v;
             v.SetBool(true);
             ps->GetSystem()->SetParamValue(u"btnResetSystem", v);
         },
         100},
        {"the editor's emitter object",
         [](CGParticleEffect* ps) {
             CEditParamValue v;
             v.SetObject(StillSystem(12, 1000.0f).Get());
             ASSERT_TRUE(ps->SetParamValue(u"m_pPS", v));
         },
         12},
        {"the system's own count", [](CGParticleEffect* ps) { ps->GetSystem()->SetParticlesCount(9); }, 9},
        {"the system's death in its own update",
         [](CGParticleEffect* ps) { TreeCountsOutlive(ps->GetSystem()); }, 0},
        {"the system cleared", [](CGParticleEffect* ps) { ps->GetSystem()->Clear(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = New<CGEffectContainer>(u"root");
        auto* box = Add<CGEffectContainer>(root.Get(), u"box");
        auto* ps = Add<CGParticleEffect>(box, u"ps");
        ps->SetSystem(StillSystem(100, 1000.0f).Get());
        ASSERT_EQ(root->GetTreeParticles(), 100);
        c.change(ps);
        EXPECT_EQ(root->GetTreeParticles(), c.particles);
        EXPECT_EQ(root->GetTreeParticles(), TreeCountsWalk(root.Get()).particles);
        EXPECT_EQ(root->GetTreePools(), TreeCountsWalk(root.Get()).pools);
        root->Clear();
    }
}

// A container that dies in its parent's update while it still holds a
// child that the update skips (one dead from the start) is let go whole:
// the child no longer holds it, so neither stays alive (the leak check of
// the test run sees the rest).
TEST(EffectTreeCounts, AContainerThatDiesHoldingSkippedChildrenIsLetGoWhole)
{
    auto root = New<CGEffectContainer>(u"root");
    root->SetFlags(root->GetFlags() | CGEffect::kFlagImmortal);
    CRefPtr<CGEffect> skipped;
    {
        auto* box = Add<CGEffectContainer>(root.Get(), u"box");
        // Dead from the start: no children, so it is skipped and never removed.
        skipped = CRefPtr<CGEffect>::Share(Add<CGEffectContainer>(box, u"empty"));
        Add<CGParticleEffect>(box, u"ps")->SetSystem(StillSystem(1, 0.05f).Get());
    }
    for (int i = 0; i < 5 && root->GetChildCount() > 0; ++i)
        root->Update(0.05f);
    ASSERT_EQ(root->GetChildCount(), 0) << "the box died with its emitter and went";
    EXPECT_EQ(CRefPtr<CGEffect>::Adopt(skipped->GetParent()).Get(), nullptr)
        << "the skipped child no longer links back to the box";
    EXPECT_EQ(skipped->GetListedIn(), nullptr);
    root->Clear();
}

} // namespace
