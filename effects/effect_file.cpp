// Effect files: the factory of the four kinds, the reader of a whole tree, the
// loader of a tree file and the application's misclick effect.

#include <new>

#include "core/record.h"
#include "effects/effect.h"
#include "effects/effect_anim.h"
#include "effects/effect_container.h"
#include "effects/effect_particle.h"
#include "effects/effect_static.h"
#include "effects/particle_system.h"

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

CGEffect* ReadEffect(CGRecord& r)
{
    // Containers read their children through here: a crafted file must not
    // exhaust the stack.
    CGRecordDepth level(r, ERecordNesting::Effects, u"ReadEffect() effect tree deeper than %d levels");
    // Each emitter read is reset, pre-warm and all: those of one tree share
    // one bound, and what is left runs at the tree's next updates.
    CPrewarmScope prewarm;
    int32_t kind = 5;
    if (level.TooDeep() || !r.IsReading() || !r.Int32(kind))
        return nullptr;
    CGEffect* effect = CreateEffect(kind);
    if (!effect) {
        r.Fail();
        return nullptr;
    }
    // A tree read in part is let go: a host that embeds the record must stop its own read.
    if (!effect->Serialize(r) || !r.Ok()) {
        effect->Clear();
        effect->Release();
        r.Fail();
        return nullptr;
    }
    effect->UpdateFullID();
    return effect;
}

CGEffect* LoadEffectFile(const char16_t* name, const CGRecordContext& context)
{
    CGEffect* effect = nullptr;
    ReadRecordFile(name, context, [&effect](CGRecord& r) {
        effect = ReadEffect(r);
        return effect != nullptr;
    });
    return effect;
}

CGEffect* LoadClickPenaltyEffect(CQXRenderer* renderer)
{
    return LoadEffectFile(u"click_penalty.gef", {.pRenderer = renderer, .blLoadNow = true});
}

} // namespace QX20
