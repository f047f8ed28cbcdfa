/*
 * Keeps color keys sorted by position in a growable array and blends the two keys around a
 * position into a color. AddKey places each key with BinarySearch and the shared comparator.
 * Assign and Serialize both add through it, so they also keep the order and drop keys that compare
 * equal. Serialize moves each key as a 20-byte block of little-endian floats. A helper for a point
 * on a uniform cubic B-spline sits alongside.
 */
#include "core/color_line.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "core/math.h"
#include "core/ptr_array.h"
#include "core/record.h"

namespace QX20 {

namespace {

// The sorted-array search hands us the addresses of the keys themselves.
int CompareKeySlots(const void* keySlot, const void* itemSlot)
{
    return CGColorLine::CompareKeys(static_cast<const CGColorKey*>(keySlot), static_cast<const CGColorKey*>(itemSlot));
}

} // namespace

// Positions are scaled by ten before conversion, so 0.5 against 0.8 gives -3. Positions too close
// to convert to a non-zero int count as equal.
int CGColorLine::CompareKeys(const CGColorKey* a, const CGColorKey* b)
{
    if (!a || !b)
        return 0;
    // Far-apart or invalid positions must not overflow the int conversion.
    return SaturatedInt((a->m_fPos - b->m_fPos) * 10.0f);
}

void CGColorLine::Free()
{
    delete[] m_pKeys;
    m_pKeys = nullptr;
    m_nCapacity = 0;
    m_nCount = 0;
}

void CGColorLine::Assign(const CGColorLine& other)
{
    if (this == &other)
        return;
    Free();
    // Keys go back in through AddKey, so capacity is rebuilt in grow steps.
    for (int i = 0; i < other.m_nCount; ++i)
        AddKey(other.m_pKeys[i]);
}

bool CGColorLine::Grow()
{
    // A step of 0 or less, or a capacity that would pass INT_MAX, fails instead of wrapping.
    if (m_nGrowStep <= 0 || m_nCapacity > INT_MAX - m_nGrowStep)
        return false;
    const int cap = m_nCapacity + m_nGrowStep;
    CGColorKey* block = new (std::nothrow) CGColorKey[cap];
    if (!block)
        return false;
    for (int i = 0; i < m_nCount; ++i)
        block[i] = m_pKeys[i];
    delete[] m_pKeys;
    m_pKeys = block;
    m_nCapacity = cap;
    return true;
}

int CGColorLine::AddKey(const CGColorKey& key)
{
    // Grows before searching, so the insert position always has a free slot.
    if (m_nCount >= m_nCapacity && !Grow())
        return -1;
    int index = -1;
    const int found =
        BinarySearch(&key, m_pKeys, static_cast<uint32_t>(m_nCount), sizeof(CGColorKey), CompareKeySlots, &index);
    // An equal key keeps the existing one unchanged and answers its index.
    if (found == 1)
        return index;
    if (found != 2 || index < 0 || index > m_nCount)
        return -1;
    for (int i = m_nCount; i > index; --i)
        m_pKeys[i] = m_pKeys[i - 1];
    m_pKeys[index] = key;
    ++m_nCount;
    return index;
}

bool CGColorLine::RemoveKey(int index)
{
    if (index < 0 || index >= m_nCount)
        return false;
    for (int i = index; i + 1 < m_nCount; ++i)
        m_pKeys[i] = m_pKeys[i + 1];
    --m_nCount;
    return true;
}

CGColor CGColorLine::GetColor(float pos) const
{
    if (m_nCount <= 0 || !m_pKeys)
        return {};
    const CGColorKey probe{pos, {}};
    int i = -1;
    const int found =
        BinarySearch(&probe, m_pKeys, static_cast<uint32_t>(m_nCount), sizeof(CGColorKey), CompareKeySlots, &i);
    if ((found != 1 && found != 2) || i < 0 || i >= m_nCount)
        return {};
    const CGColorKey& q = m_pKeys[i];
    // The last key, or the only one, gives its color as it is.
    if (i + 1 >= m_nCount)
        return q.m_Color;
    // Not clamped: between keys further apart than 0.1 t comes out negative.
    const CGColorKey& r = m_pKeys[i + 1];
    // Example: q at 0.2, r at 0.6 and pos 0.3 give t = 0.25, so the result is three quarters q's
    // color and one quarter r's.
    const float t = (pos - q.m_fPos) / (r.m_fPos - q.m_fPos);
    return r.m_Color * t + q.m_Color * (1.0f - t);
}

namespace {

// Five floats of four bytes each: position, then red, green, blue and alpha.
constexpr uint32_t kKeyBytes = 20;

// Low byte first whatever the host's byte order; GetFloat reads the same order back.
void PutFloat(uint8_t* p, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

float GetFloat(const uint8_t* p)
{
    const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace

bool CGColorLine::Serialize(CGRecord& r)
{
    // A read replaces the keys instead of merging into them.
    if (r.IsReading())
        Free();
    int32_t count = m_nCount;
    if (!r.Count(count, kKeyBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        // A key is one block in the record.
        uint8_t rec[kKeyBytes];
        if (r.IsWriting()) {
            const CGColorKey& k = m_pKeys[i];
            PutFloat(rec, k.m_fPos);
            PutFloat(rec + 4, k.m_Color.r);
            PutFloat(rec + 8, k.m_Color.g);
            PutFloat(rec + 12, k.m_Color.b);
            PutFloat(rec + 16, k.m_Color.a);
        }
        if (!r.Bytes(rec, kKeyBytes))
            return false;
        if (r.IsReading())
            AddKey({GetFloat(rec), {GetFloat(rec + 4), GetFloat(rec + 8), GetFloat(rec + 12), GetFloat(rec + 16)}});
    }
    return true;
}


// The four weights sum to 6 for every t, hence the division. At t = 0 the point is (p0 + 4 p1 +
// p2) / 6, and at t = 1 it is (p1 + 4 p2 + p3) / 6.
CGVector3 CubicBSplinePoint(const CGVector3& p0, const CGVector3& p1, const CGVector3& p2, const CGVector3& p3,
                            float t)
{
    const float t2 = t * t, t3 = t2 * t;
    const float s = 1.0f - t;
    const float w0 = s * s * s;
    const float w1 = 3.0f * t3 - 6.0f * t2 + 4.0f;
    const float w2 = -3.0f * t3 + 3.0f * t2 + 3.0f * t + 1.0f;
    const float w3 = t3;
    return {(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x) / 6.0f,
            (w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y) / 6.0f,
            (w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z) / 6.0f};
}

} // namespace QX20
