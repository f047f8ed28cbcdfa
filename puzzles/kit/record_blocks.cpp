/*
 * Record readers and writers shared by board puzzles. They read or write an arrangement's cells as
 * int pairs, and two optional particle systems with two sound names, resetting the systems once
 * read. Each stops at the first failure of the record.
 */
#include "puzzles/kit/record_blocks.h"

#include "effects/particle_system.h"
#include "objects/mini_game_records.h"

namespace QX20 {

bool SerializeCellPairs(CGRecord& r, CGArrangement<int32_t>& cells, std::vector<int32_t> CGArrangement<int32_t>::*second)
{
    int32_t n = static_cast<int32_t>(cells.arrNow.size());
    // The count is read or written with 8 bytes per cell, matching the two int32 values each.
    if (!r.Ok() || !r.Count(n, 8))
        return false;
    if (r.IsReading()) {
        // Reading first empties the whole arrangement, so only arrNow and the chosen second copy
        // get sized.
        cells = {};
        cells.arrNow.resize(static_cast<size_t>(n));
        (cells.*second).resize(static_cast<size_t>(n));
    }
    // Stops at the first failed value, leaving later cells at zero.
    for (size_t i = 0; i < static_cast<size_t>(n) && r.Ok(); ++i) {
        r.Int32(cells.arrNow[i]);
        r.Int32((cells.*second)[i]);
    }
    return r.Ok();
}

bool SerializeBoardEffects(CGRecord& r, CParticleSystem*& effect, CParticleSystem*& selectEffect,
                           CGString& sound, CGString& resetSound)
{
    // If either presence-prefixed system fails, the strings are not touched and the record is
    // marked failed.
    if (!SerializePresentParticleSystem(r, effect) || !SerializePresentParticleSystem(r, selectEffect))
        return r.Fail();
    r.String(sound);
    r.String(resetSound);
    // Reset runs only after the whole block read, so a failed read leaves the systems as they came
    // in.
    if (r.IsReading() && r.Ok())
        for (CParticleSystem* ps : {effect, selectEffect})
            if (ps)
                ps->Reset();
    return r.Ok();
}

} // namespace QX20
