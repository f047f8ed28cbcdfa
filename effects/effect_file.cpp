// Effect files: the factory of the four kinds, the reader of a whole tree and
// the application's misclick effect.

#include <new>

#include "core/file.h"
#include "core/log.h"
#include "effects/effect.h"
#include "effects/effect_anim.h"
#include "effects/effect_container.h"
#include "effects/effect_particle.h"
#include "effects/effect_static.h"

namespace QX20 {

int GetEffectKindID(int index)
{
    return index < 4 ? index : 5;
}

CGEffect* CreateEffect(int kind)
{
    switch (kind) {
    case CGEffect::kKindContainer:
        return new (std::nothrow) CGEffectContainer;
    case CGEffect::kKindParticle:
        return new (std::nothrow) CGParticleEffect;
    case CGEffect::kKindAnim:
        return new (std::nothrow) CGAnimEffect;
    case CGEffect::kKindStatic:
        return new (std::nothrow) CGStaticEffect;
    default:
        return nullptr;
    }
}

namespace {

// Containers read their children through ReadEffect: the depth of the tree
// being read, so that a crafted file cannot exhaust the stack.
int g_nEffectReadDepth = 0;

struct EffectReadLevel {
    EffectReadLevel() { ++g_nEffectReadDepth; }
    ~EffectReadLevel() { --g_nEffectReadDepth; }
    EffectReadLevel(const EffectReadLevel&) = delete;
    EffectReadLevel& operator=(const EffectReadLevel&) = delete;
};

} // namespace

CGEffect* ReadEffect(CGFile* file, CQXRenderer* renderer, CGSndManager* soundManager, bool build)
{
    if (!file || !file->IsOpen())
        return nullptr;
    EffectReadLevel level;
    if (g_nEffectReadDepth > kMaxEffectTreeDepth) {
        WriteLogLine(nullptr, u"ReadEffect() effect tree deeper than %d levels", kMaxEffectTreeDepth);
        return nullptr;
    }
    int32_t kind = 5;
    if (!file->ReadInt32(kind))
        return nullptr;
    CGEffect* effect = CreateEffect(kind);
    if (!effect)
        return nullptr;
    // A tree read in part is let go: a host that embeds the record must stop its own read.
    if (!effect->Read(file, renderer, soundManager, build)) {
        effect->Clear();
        effect->Release();
        return nullptr;
    }
    effect->UpdateFullID();
    return effect;
}

CGEffect* LoadClickPenaltyEffect(CQXRenderer* renderer)
{
    CGFile file;
    if (!file.OpenWithFallback(u"click_penalty.gef"))
        return nullptr;
    CGEffect* effect = ReadEffect(&file, renderer, nullptr, true);
    file.Close();
    return effect;
}

} // namespace QX20
