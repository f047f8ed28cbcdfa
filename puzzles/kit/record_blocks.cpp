#include "puzzles/kit/record_blocks.h"

#include "effects/particle_system.h"
#include "objects/mini_game_records.h"

namespace QX20 {

bool SerializeBoardEffects(CGRecord& r, CParticleSystem*& effect, CParticleSystem*& selectEffect,
                           CGString& sound, CGString& resetSound)
{
    if (!SerializePresentParticleSystem(r, effect) || !SerializePresentParticleSystem(r, selectEffect))
        return r.Fail();
    r.String(sound);
    r.String(resetSound);
    if (r.IsReading() && r.Ok())
        for (CParticleSystem* ps : {effect, selectEffect})
            if (ps)
                ps->Reset();
    return r.Ok();
}

} // namespace QX20
