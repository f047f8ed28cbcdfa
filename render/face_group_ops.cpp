// What the drawable geometry does with a face group's vertices: hit tests,
// bounds, the reveal brush, axis swaps and colour edits.

#include <algorithm>
#include <utility>

#include "core/math.h"
#include "render/exp_geometry.h"

namespace QX20 {

namespace {

// Runs the vertex position through m; callers use only x and y of the result as the position in
// the screen plane.
CGVector3 Transformed(const CVertexCT1& v, const CGMatrix& m)
{
    CGVector3 out;
    CGVector3{v.x, v.y, v.z}.TransformCoordTo(out, m);
    return out;
}

template <class F>
void ForEachVertex(CGExpFace* faces, uint32_t count, F&& f)
{
    for (uint32_t i = 0; i < count; ++i)
        for (CVertexCT1& v : faces[i].v)
            f(v);
}

// The brush's weight at a vertex, or a negative value outside the radius.
float BrushWeight(const CVertexCT1& v, float x, float y, const CGMatrix& m, float r2)
{
    // Distance is measured in x and y only, after transforming, and the weight falls off linearly
    // with squared distance. For example, radius 10 (r2 100) and a vertex 6 away give d2 36 and
    // weight 0.64; a vertex exactly on the radius gets weight 0.
    const CGVector3 t = Transformed(v, m);
    const float d2 = (t.x - x) * (t.x - x) + (t.y - y) * (t.y - y);
    return d2 > r2 ? -1.0f : (r2 - d2) / r2;
}

} // namespace

const CGExpFace* TVFG::HitTest(float x, float y, const CGMatrix& m) const
{
    const CGVector2 p{x, y};
    // Faces are tested in array order, and the first whose projected triangle contains the point
    // wins; depth plays no part.
    for (uint32_t i = 0; i < m_nFaceCount; ++i) {
        const CGExpFace& f = m_pFaces[i];
        const CGVector3 a = Transformed(f.v[0], m), b = Transformed(f.v[1], m), c = Transformed(f.v[2], m);
        if (IsPointInTriangle(p, {a.x, a.y}, {b.x, b.y}, {c.x, c.y}))
            return &f;
    }
    return nullptr;
}

float TVFG::RaiseAlpha(float x, float y, const CGMatrix& m, float radius, float amount)
{
    const float r2 = radius * radius;
    float total = 0.0f;
    // Catches a zero radius and also a NaN one, since any comparison with NaN is false.
    if (!(r2 > 0.0f))
        return total;
    // Each face holds its own vertex copies, so a point shared by several faces is changed once
    // per face.
    ForEachVertex(m_pFaces, m_nFaceCount, [&](CVertexCT1& v) {
        const float w = BrushWeight(v, x, y, m, r2);
        if (w < 0.0f)
            return;
        CGColor c = UnpackARGB(v.color);
        // Vertices that are already fully opaque are skipped and add nothing.
        if (!(c.a < 1.0f))
            return;
        const float step = w * amount;
        c.a += step;
        total += step;
        // Only the part that fit is counted. For example, alpha 0.9, weight 0.5 and amount 0.4
        // give step 0.2 and alpha 1.1, so 0.1 is added to total and alpha is held at 1.
        if (c.a > 1.0f) {
            total -= c.a - 1.0f;
            c.a = 1.0f;
        }
        v.color = PackARGB(c);
    });
    return total;
}

float TVFG::LowerAlpha(float x, float y, const CGMatrix& m, float radius, float amount)
{
    const float r2 = radius * radius;
    float total = 0.0f;
    if (!(r2 > 0.0f))
        return total;
    ForEachVertex(m_pFaces, m_nFaceCount, [&](CVertexCT1& v) {
        const float w = BrushWeight(v, x, y, m, r2);
        if (w < 0.0f)
            return;
        CGColor c = UnpackARGB(v.color);
        if (!(c.a > 0.0f))
            return;
        const float step = w * amount;
        c.a -= step;
        total += step;
        // For example, alpha 0.1 and step 0.3 leave -0.2, so the total gains only 0.1 and alpha
        // stays at 0.
        if (c.a < 0.0f) {
            total += c.a;  // the overshoot is taken back
            c.a = 0.0f;
        }
        v.color = PackARGB(c);
    });
    return total;
}

void TVFG::SwapXY()
{
    ForEachVertex(m_pFaces, m_nFaceCount, [](CVertexCT1& v) { std::swap(v.x, v.y); });
}

void TVFG::SwapXZ()
{
    ForEachVertex(m_pFaces, m_nFaceCount, [](CVertexCT1& v) { std::swap(v.x, v.z); });
}

void TVFG::SwapYZ()
{
    ForEachVertex(m_pFaces, m_nFaceCount, [](CVertexCT1& v) { std::swap(v.y, v.z); });
}

void TVFG::SetAlpha(float alpha)
{
    // Held in range: a float outside 0..255 has no byte to convert to.
    const uint32_t byte = SaturatedByte(alpha * 255.0f);
    // Keeps the red, green and blue bits and replaces only the top byte, where ARGB stores alpha.
    ForEachVertex(m_pFaces, m_nFaceCount, [byte](CVertexCT1& v) { v.color = (v.color & 0x00FFFFFFu) | (byte << 24); });
}

void TVFG::SetColor(uint32_t argb)
{
    ForEachVertex(m_pFaces, m_nFaceCount, [argb](CVertexCT1& v) { v.color = argb; });
}

float TVFG::GetAverageAlpha() const
{
    if (m_nFaceCount == 0)
        return 0.0f;
    float sum = 0.0f;
    for (uint32_t i = 0; i < m_nFaceCount; ++i)
        for (const CVertexCT1& v : m_pFaces[i].v)
            sum += static_cast<float>(v.color >> 24) / 255.0f;
    // The mean over all three vertices of each face; one face with alpha bytes 255, 0 and 0
    // averages to 1/3.
    return sum / (3.0f * static_cast<float>(m_nFaceCount));
}

bool ComputeScreenBounds(const CVertexCT1* vertices, uint32_t count, const CGMatrix& m, CGRect& out)
{
    if (!vertices || count == 0)
        return false;
    const CGVector3 first = Transformed(vertices[0], m);
    // The first vertex seeds the extremes, so no sentinel values are needed; the loop visits it
    // again, which changes nothing.
    float left = first.x, right = first.x, top = first.y, bottom = first.y;
    float zSum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const CGVector3 t = Transformed(vertices[i], m);
        left = std::min(left, t.x);
        right = std::max(right, t.x);
        top = std::min(top, t.y);
        bottom = std::max(bottom, t.y);
        zSum += vertices[i].z;
    }
    // top is the smallest y and bottom the largest; the fifth value is the mean of the vertices'
    // stored z, not the transformed one.
    out.Set(left, top, right, bottom, zSum / static_cast<float>(count));
    return true;
}

} // namespace QX20
