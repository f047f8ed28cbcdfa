#pragma once
// Effect trees for tests: nodes of the four kinds that log the handler runs
// asked of them, a host that records what reaches it, and builders for the
// logic (handlers that send events, rules, variables) and for the leaves'
// content (a still particle emitter, an animation with markers, a quad).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ref_counter.h"
#include "effects/effect.h"
#include "effects/effect_anim.h"
#include "effects/effect_container.h"
#include "effects/effect_event.h"
#include "effects/effect_event_handler.h"
#include "effects/effect_particle.h"
#include "effects/effect_predicate.h"
#include "effects/effect_static.h"
#include "effects/particle_systems.h"
#include "effects/sprite_anim.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "support/white_quad.h"
#include "tests/effects/effect_fixture.h"

namespace efftest {

using namespace QX20;

// One handler run asked of a node.
struct HandlerRun {
    std::string node;
    std::string name;
    int32_t contextKind = 0;  // 0: no context
    CGVector3 pos;
};
using RunLog = std::vector<HandlerRun>;

// A node of kind Base that logs every ExecHandler call into a shared log.
template <class Base>
class Logged : public Base {
public:
    RunLog* m_pRuns = nullptr;

    bool ExecHandler(const char16_t* name, const CGEffectEventContext* context) override
    {
        if (m_pRuns)
            m_pRuns->push_back({Narrow(this->GetID()), Narrow(name), context ? context->m_nKind : 0,
                                context ? context->m_vPos : CGVector3{}});
        return Base::ExecHandler(name, context);
    }
};

inline std::vector<std::string> Names(const RunLog& log, const std::string& node = "")
{
    std::vector<std::string> out;
    for (const HandlerRun& r : log)
        if (node.empty() || r.node == node)
            out.push_back(r.name);
    return out;
}

// A host that records every event that reaches it, with its sender, and
// marks "Complete" processed as the application does.
struct RecordingHost : IGEffectExternalHandler {
    struct Got {
        CGEffect* sender;
        std::string event;
        int32_t cmd;
    };
    std::vector<Got> got;
    int detached = 0;
    // Called at every event, to look at the tree while the event is under way.
    std::function<void(CGEffect*)> probe;

    void OnDetach() override { ++detached; }
    void OnEffectEvent(CGEffect* sender, CGEffectEvent* event) override
    {
        const int32_t cmd = event->GetEventID() == CGEffectEvent::kKindCmd
                                ? static_cast<CGCmdEffectEvent*>(event)->m_nCmdID
                                : CGCmdEffectEvent::kCmdNone;
        got.push_back({sender, Narrow(event->m_strEventName.c_str()), cmd});
        if (probe)
            probe(sender);
        if (cmd == CGCmdEffectEvent::kCmdComplete)
            event->SetProcessed(true);
    }
    std::vector<std::string> Events() const
    {
        std::vector<std::string> out;
        for (const Got& g : got)
            out.push_back(g.event);
        return out;
    }
};

// A new node with one reference of the caller's.
template <class T>
CRefPtr<T> New(const char16_t* id, const char16_t* ns = nullptr)
{
    auto fx = CRefPtr<T>::Adopt(new T);
    fx->SetID(id);
    if (ns)
        fx->SetNamespaceID(ns);
    return fx;
}

// A new node added to a container, which holds it; the pointer is the container's.
template <class T>
T* Add(CGEffect* parent, const char16_t* id, const char16_t* ns = nullptr)
{
    auto fx = New<T>(id, ns);
    EXPECT_TRUE(parent->AddChild(fx.Get()));
    return fx.Get();
}

// The node's handler of that name, held by the node.
inline CGEffectEventHandler* HandlerOf(CGEffect* fx, const char16_t* name)
{
    auto h = CRefPtr<CGEffectEventHandler>::Adopt(fx->GetOrCreateHandler(name));
    return h.Get();
}

// An event the handler sends; the handler holds it.
inline CGCmdEffectEvent* Sends(CGEffectEventHandler* h, const char16_t* name, int32_t cmd,
                               int32_t route = CGEffectEvent::kToObject, int32_t addr = CGEffectEvent::kAddrToSelf,
                               std::initializer_list<const char16_t*> ids = {})
{
    h->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
    CGCmdEffectEvent* e = Command(name, cmd);
    e->m_nEventHandler = route;
    e->m_nAddrType = addr;
    for (const char16_t* id : ids)
        e->AddAddrID(id);
    EXPECT_TRUE(h->GetEvents()->Add(e));
    return e;
}

// A handler that sends one event to the host, named after the handler.
inline void ReportsToHost(CGEffect* fx, const char16_t* handler)
{
    Sends(HandlerOf(fx, handler), handler, CGCmdEffectEvent::kCmdNone, CGEffectEvent::kToExternalHandler);
}

// A general emitter of `count` particles that stand still and live `life`
// seconds once each; the system dies when all have died.
inline CRefPtr<CParticleSystem> StillSystem(int count, float life)
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    ps->m_nParticlesCount = count;
    ps->m_vInitVelocityDisp = {};
    ps->m_vInitAccel = {};
    ps->m_vInitAccelDisp = {};
    ps->m_vGlobalForce = {};
    ps->m_fInitSizeVelocity = 0.0f;
    ps->m_fInitSizeVelocityDisp = 0.0f;
    ps->m_fInitSizeAccel = 0.0f;
    ps->m_fInitSizeAccelDisp = 0.0f;
    ps->m_vLifeTime = {life, life};
    ps->m_nMaxLifeCycles = 1;
    ps->Reset();
    return CRefPtr<CParticleSystem>::Adopt(ps.Detach());
}

// A looping animation of frames with these delays; frame i carries marker
// markers[i] when that is not empty.
inline CRefPtr<CGSpriteAnimation> MarkedAnimation(std::vector<float> delays, std::vector<const char16_t*> markers,
                                                  int32_t flags = SpriteAnim_PlayLooping)
{
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    for (size_t i = 0; i < delays.size(); ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = delays[i];
        frame->m_vPos = {10.0f * static_cast<float>(i), 0.0f, 0.0f};
        frame->m_vMarkerPos = {1.0f, 2.0f, 0.0f};
        if (i < markers.size() && markers[i])
            frame->SetMarkerID(markers[i]);
        anim->AddFrame(frame.Get());
    }
    anim->SetFlags(flags);
    anim->Restart();
    return anim;
}

// The white quad of the support folder, named "quad" unless said.
inline CRefPtr<CGExpSimpleGeometryR> Quad(CQXRenderer* renderer, float l, float t, float r, float b,
                                          const char16_t* name = u"quad")
{
    return qxtest::WhiteQuad(renderer, l, t, r, b, {.name = name});
}

// Roots that a test made; each tree is broken apart with Clear at the end.
class EffectTreeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto& root : m_roots)
            if (root)
                root->Clear();
    }

    template <class T>
    T* Root(const char16_t* id, const char16_t* ns = nullptr)
    {
        auto fx = New<T>(id, ns);
        m_roots.push_back(CRefPtr<CGEffect>::Share(fx.Get()));
        return fx.Get();
    }
    // Keeps a node the tree lets go of (a removed child), so it is cleared too.
    void Keep(CGEffect* fx) { m_roots.push_back(CRefPtr<CGEffect>::Share(fx)); }

    // Outlives the trees, which tell it they let go of it.
    RecordingHost host;
    // A renderer without a device: drawables are made on it, transforms pushed and popped.
    CRefPtr<CQXRenderer> m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    std::vector<CRefPtr<CGEffect>> m_roots;
};

} // namespace efftest
