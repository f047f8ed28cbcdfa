#pragma once
// Record pieces the board puzzles share: a size as one 8-byte block, a
// counted block of fixed-size cell records, the cells of an arrangement as
// pairs of values, and the effects block of the boards a marker moves on.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math.h"
#include "core/record.h"
#include "core/string.h"
#include "puzzles/kit/board_grid.h"

namespace QX20 {

class CParticleSystem;

// x and y as one 8-byte block; false once the record has failed.
inline bool Vector2As8ByteBlock(CGRecord& r, CGVector2& v)
{
    float xy[2] = {v.x, v.y};
    r.Bytes(xy, sizeof xy);
    v = {xy[0], xy[1]};
    return r.Ok();
}

// A count, then that many records T (plain values of sizeof(T) bytes each) as
// one block: a writer stores at(i) for each, a reader hands the whole block
// to take. False once the record has failed.
template <class T, class At, class Take>
bool SerializeRecordBlock(CGRecord& r, int32_t count, At at, Take take)
{
    int32_t n = count;
    if (!r.Count(n, sizeof(T)))
        return false;
    std::vector<T> items(static_cast<size_t>(n));
    if (r.IsWriting())
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = at(i);
    if (n > 0 && !r.Bytes(items.data(), static_cast<uint32_t>(items.size() * sizeof(T))))
        return false;
    if (r.IsReading())
        take(items);
    return r.Ok();
}

// A count (8 bytes a cell), then per cell its value now and its value in the
// second copy (the start or the solution), two int32. Reading replaces the
// arrangement; the copy not stored is left empty. False once the record has
// failed.
bool SerializeCellPairs(CGRecord& r, CGArrangement<int32_t>& cells, std::vector<int32_t> CGArrangement<int32_t>::*second);

// The effect and the select effect, each behind a presence word, then the
// effect sound's and the reset sound's names. Systems read whole are reset.
// False once the record has failed.
bool SerializeBoardEffects(CGRecord& r, CParticleSystem*& effect, CParticleSystem*& selectEffect,
                           CGString& sound, CGString& resetSound);

} // namespace QX20
