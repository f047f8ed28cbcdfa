#pragma once
// A colour gradient over a position (a particle's colour over its life), and the
// uniform cubic B-spline point that the spline curves evaluate.

#include <cstdint>

#include "core/math.h"

namespace QX20 {

class CGRecord;

// One key of a colour line: 20 bytes in memory and in the record.
struct CGColorKey {
    float m_fPos = 0.0f;
    CGColor m_Color;
};

// Keys sorted by position. Positions closer than 0.1 compare equal, so the line
// never holds two such keys, and the lookup treats a position within 0.1 of a
// key as that key: effects are authored against exactly this lookup.
class CGColorLine {
public:
    CGColorLine() = default;
    CGColorLine(const CGColorLine& other) { Assign(other); }
    CGColorLine& operator=(const CGColorLine& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    ~CGColorLine() { Free(); }

    // trunc((a.pos - b.pos) x 10) as an int; 0 when either is null.
    static int CompareKeys(const CGColorKey* a, const CGColorKey* b);

    // Replaces the keys by the other line's (added one by one).
    void Assign(const CGColorLine& other);
    void Free();
    // Index of the inserted key, or of the key that compares equal (nothing
    // inserted then); -1 when the block cannot grow.
    int AddKey(const CGColorKey& key);
    int AddKey(float pos, const CGColor& color) { return AddKey(CGColorKey{pos, color}); }
    bool RemoveKey(int index);

    // See the lookup rules above; (0, 0, 0, 0) without keys or past the last key.
    CGColor GetColor(float pos) const;

    // The record: int32 key count, then per key one 20-byte block (float position,
    // floats r, g, b, a). Read replaces the keys and adds them with AddKey, so they
    // end up sorted and near-duplicates are dropped. False for a record cut
    // short (the keys read before stay).
    bool Serialize(CGRecord& r);

    int GetCount() const { return m_nCount; }
    const CGColorKey* GetKey(int i) const { return (i >= 0 && i < m_nCount) ? &m_pKeys[i] : nullptr; }

private:
    bool Grow();

    int m_nGrowStep = 8;
    int m_nCapacity = 0;
    int m_nCount = 0;
    CGColorKey* m_pKeys = nullptr;
};

// p(t) = ((1-t)^3 P0 + (3t^3 - 6t^2 + 4) P1 + (-3t^3 + 3t^2 + 3t + 1) P2 + t^3 P3) / 6.
CGVector3 CubicBSplinePoint(const CGVector3& p0, const CGVector3& p1, const CGVector3& p2, const CGVector3& p3,
                            float t);

} // namespace QX20
