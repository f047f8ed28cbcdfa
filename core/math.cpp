/*
 * Provides the float maths used across the program: vectors, rectangles that carry a depth value,
 * 4 x 4 matrices, triangle tests and colour packing. Matrices act on row vectors: a point is
 * multiplied on the left, and translation sits in row 3. Rectangles pass through matrices by
 * transforming their corners and taking the axis-aligned bounds. Tests on near-zero squared
 * lengths, determinants, w and coordinate differences use kMathEps.
 */
#include "core/math.h"

#include <algorithm>
#include <cmath>

namespace QX20 {

float SinF(float a) { return std::sin(a); }
float CosF(float a) { return std::cos(a); }
float SqrtF(float v) { return std::sqrt(v); }

// 2147483648.0f is 2^31 exactly. INT32_MAX itself would round to that same float, hence the >=
// test. For example, 3e9f gives INT32_MAX and NaN gives 0, while in-range values truncate toward
// zero, so -1.7f gives -1.
int SaturatedInt(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int>(v);
}

// ---------------------------------------------------------------- vectors

CGVector2& CGVector2::Lerp(const CGVector2& a, const CGVector2& b, float t)
{
    // t weights a, not b: t = 1 gives a and t = 0 gives b. With a.x = 4, b.x = 8 and t = 0.25, x =
    // 1 + 6 = 7.
    const float s = 1.0f - t;
    x = a.x * t + b.x * s;
    y = a.y * t + b.y * s;
    return *this;
}

void CGVector2::Minimize(const CGVector2& p)
{
    x = std::min(x, p.x);
    y = std::min(y, p.y);
}

void CGVector2::Maximize(const CGVector2& p)
{
    x = std::max(x, p.x);
    y = std::max(y, p.y);
}

// Takes only x and y of the 3D point; z is ignored.
void CGVector2::MinimizeXY(const CGVector3& p)
{
    x = std::min(x, p.x);
    y = std::min(y, p.y);
}

void CGVector2::MaximizeXY(const CGVector3& p)
{
    x = std::max(x, p.x);
    y = std::max(y, p.y);
}

// Goes through a temporary, and TransformTo reads x and y into locals first, so the result may
// safely land in this vector.
void CGVector2::Transform(const CGMatrix& m)
{
    CGVector2 r;
    TransformTo(m, r);
    *this = r;
}

void CGVector2::TransformTo(const CGMatrix& m, CGVector2& out) const
{
    // The point is taken as (x, y, 0, 1): row 2 is ignored and there is no divide by w.
    const float nx = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
    const float ny = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
    out.x = nx;
    out.y = ny;
}

float CGVector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

// Returns the length the vector had. When the squared length is below kMathEps, it returns 0 and
// leaves the vector unchanged.
float CGVector3::Normalize()
{
    const float sq = x * x + y * y + z * z;
    // The negated test also catches NaN.
    if (!(sq >= kMathEps))
        return 0.0f;
    const float len = std::sqrt(sq);
    x /= len;
    y /= len;
    z /= len;
    return len;
}

void CGVector3::Truncate()
{
    // Truncation goes toward zero: -1.7 becomes -1.
    x = std::trunc(x);
    y = std::trunc(y);
    z = std::trunc(z);
}

void CGVector3::TransformCoord(const CGMatrix& m)
{
    CGVector3 r;
    TransformCoordTo(r, m);
    *this = r;
}

// Full homogeneous transform. The divide by w is skipped when w is within kMathEps of 1, as it is
// for affine matrices.
void CGVector3::TransformCoordTo(CGVector3& out, const CGMatrix& m) const
{
    const float (*a)[4] = m.m;
    float nx = x * a[0][0] + y * a[1][0] + z * a[2][0] + a[3][0];
    float ny = x * a[0][1] + y * a[1][1] + z * a[2][1] + a[3][1];
    float nz = x * a[0][2] + y * a[1][2] + z * a[2][2] + a[3][2];
    const float w = x * a[0][3] + y * a[1][3] + z * a[2][3] + a[3][3];
    if (std::fabs(w - 1.0f) >= kMathEps) {
        nx /= w;
        ny /= w;
        nz /= w;
    }
    out.x = nx;
    out.y = ny;
    out.z = nz;
}

// The order is b minus a: with a = (1, 1) and b = (4, 5), the result is (3, 4).
CGVector2 Vec2Sub(const CGVector2& a, const CGVector2& b) { return {b.x - a.x, b.y - a.y}; }

// Truncates rather than rounds: 2.7 gives 2 and -2.7 gives -2.
CGVector2 Vec2Round(const CGVector2& v) { return {std::trunc(v.x), std::trunc(v.y)}; }

float Vec2Normalize(CGVector2& v)
{
    const float sq = v.x * v.x + v.y * v.y;
    if (!(sq >= kMathEps))
        return 0.0f;
    const float len = std::sqrt(sq);
    v.x /= len;
    v.y /= len;
    return len;
}

float Vec2Dot(const CGVector2& a, const CGVector2& b) { return a.x * b.x + a.y * b.y; }

float Vec3Dot(const CGVector3& a, const CGVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

CGVector3 Vec3Cross(const CGVector3& a, const CGVector3& b)
{
    // For example, (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1).
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// ---------------------------------------------------------------- rectangles

void CGRect::SetCentered(const CGVector2& c, float hw, float hh, float nz)
{
    // hw and hh are half extents, so the rectangle is 2·hw wide and 2·hh high.
    left = c.x - hw;
    top = c.y - hh;
    right = c.x + hw;
    bottom = c.y + hh;
    z = nz;
}

void CGRect::Offset(const CGVector3& d)
{
    left += d.x;
    right += d.x;
    top += d.y;
    bottom += d.y;
    z += d.z;
}

void CGRect::Offset2D(const CGVector2& d, float dz)
{
    left += d.x;
    right += d.x;
    top += d.y;
    bottom += d.y;
    z += dz;
}

// Edges count as inside.
bool CGRect::ContainsPoint(const CGVector2& p) const
{
    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

// Gives only two codes: 0 inside, edges included, and 2 outside.
int CGRect::HitCode(const CGVector2& p) const { return ContainsPoint(p) ? 0 : 2; }

namespace {

// The corners are copied before any output is written, so out may be the same rectangle as rc, as
// in CGRect::Transform. z is left untouched.
void BoundsOfTransformed(const CGRect& rc, const CGMatrix& m, CGRect& out)
{
    const CGVector2 corners[4] = {{rc.left, rc.top}, {rc.left, rc.bottom}, {rc.right, rc.bottom}, {rc.right, rc.top}};
    CGVector2 lo, hi;
    corners[0].TransformTo(m, lo);
    hi = lo;
    for (int i = 1; i < 4; ++i) {
        CGVector2 p;
        corners[i].TransformTo(m, p);
        lo.Minimize(p);
        hi.Maximize(p);
    }
    out.left = lo.x;
    out.top = lo.y;
    out.right = hi.x;
    out.bottom = hi.y;
}

} // namespace

CGRect& CGRect::Transform(const CGMatrix& m)
{
    // The result is the axis-aligned bounds of the rotated or scaled corners, so it can be larger
    // than the rectangle itself. z is kept.
    BoundsOfTransformed(*this, m, *this);
    return *this;
}

CGVector2 RectCenter(const CGRect& rc) { return {(rc.left + rc.right) / 2.0f, (rc.top + rc.bottom) / 2.0f}; }

// While any is false, sum holds nothing yet, and the first rectangle is copied whole, z included.
// Later calls only push the edges outward and keep that z.
void UniteRect(CGRect& sum, bool& any, const CGRect& rc)
{
    if (!any) {
        sum = rc;
        any = true;
        return;
    }
    sum.left = std::min(sum.left, rc.left);
    sum.top = std::min(sum.top, rc.top);
    sum.right = std::max(sum.right, rc.right);
    sum.bottom = std::max(sum.bottom, rc.bottom);
}

bool RectIntersects(CGRect& rc, const CGRect& o)
{
    // Touching edges count as overlap. (0,0,10,10) with (10,0,20,10) becomes (10,0,10,10), zero
    // width, and answers true. Disjoint rectangles zero the four edges and answer false; z is
    // never changed.
    if (o.left <= rc.right && rc.left <= o.right && o.top <= rc.bottom && rc.top <= o.bottom) {
        rc.left = std::max(rc.left, o.left);
        rc.top = std::max(rc.top, o.top);
        rc.right = std::min(rc.right, o.right);
        rc.bottom = std::min(rc.bottom, o.bottom);
        return true;
    }
    rc.left = rc.top = rc.right = rc.bottom = 0.0f;
    return false;
}

void TransformRectBounds(CGRect& out, const CGRect& rc, const CGMatrix& m)
{
    BoundsOfTransformed(rc, m, out);
    // Unlike CGRect::Transform, z is reset to 0.
    out.z = 0.0f;
}

// ---------------------------------------------------------------- matrices

void CGMatrix::SetZero()
{
    for (auto& row : m)
        for (float& v : row)
            v = 0.0f;
}

void CGMatrix::SetIdentity()
{
    SetZero();
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

void CGMatrix::SetScaling(float sx, float sy, float sz)
{
    SetZero();
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
    m[3][3] = 1.0f;
}

void CGMatrix::SetTranslation(float x, float y, float z)
{
    SetIdentity();
    // Row 3 holds translation, matching the row-vector products in TransformCoordTo.
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
}

void CGMatrix::SetRotationX(float a)
{
    SetIdentity();
    const float c = std::cos(a), s = std::sin(a);
    m[1][1] = c;
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
}

void CGMatrix::SetRotationY(float a)
{
    SetIdentity();
    const float c = std::cos(a), s = std::sin(a);
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
}

void CGMatrix::SetRotationZ(float a)
{
    SetIdentity();
    const float c = std::cos(a), s = std::sin(a);
    // With row vectors, a positive angle turns x toward y: at a = π/2, (1, 0) becomes (0, 1).
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
}

void CGMatrix::SetRotationZTransposed(float a)
{
    // The transpose of SetRotationZ, which rotates by -a.
    SetIdentity();
    const float c = std::cos(a), s = std::sin(a);
    m[0][0] = c;
    m[0][1] = -s;
    m[1][0] = s;
    m[1][1] = c;
}

// Scale is set first. The X, Y and Z rotations and then the translation are combined in through
// MultiplyBy, in that order, with r reused for each rotation.
void CGMatrix::SetTransform(const CGVector3& scale, const CGVector3& angles, const CGVector3& translation)
{
    CGMatrix r, t;
    SetScalingVec(scale);
    r.SetRotationX(angles.x);
    MultiplyBy(r);
    r.SetRotationY(angles.y);
    MultiplyBy(r);
    r.SetRotationZ(angles.z);
    MultiplyBy(r);
    t.SetTranslationVec(translation);
    MultiplyBy(t);
}

void CGMatrix::SetOrthoOffCenter(float l, float t, float r, float b, float zn, float zf)
{
    SetZero();
    // Maps l..r to -1..1, t..b to 1..-1 and zn..zf to 0..1. With l = 0 and r = 640, x = 320 gives
    // 1 - 1 = 0.
    m[0][0] = 2.0f / (r - l);
    m[1][1] = -2.0f / (b - t);
    m[2][2] = 1.0f / (zf - zn);
    m[3][0] = -(r + l) / (r - l);
    m[3][1] = (b + t) / (b - t);
    m[3][2] = -zn / (zf - zn);
    m[3][3] = 1.0f;
}

// The axes become columns, so a row vector times this matrix gives its dot product with each axis
// in turn.
void CGMatrix::SetFromAxes(const CGVector3& xa, const CGVector3& ya, const CGVector3& za)
{
    SetZero();
    const CGVector3* axes[3] = {&xa, &ya, &za};
    for (int c = 0; c < 3; ++c) {
        m[0][c] = axes[c]->x;
        m[1][c] = axes[c]->y;
        m[2][c] = axes[c]->z;
    }
    m[3][3] = 1.0f;
}

void CGMatrix::Multiply(const CGMatrix& rhs, CGMatrix& out) const
{
    // The product is built in a local array first, so out may be this matrix or rhs.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = m[i][0] * rhs.m[0][j] + m[i][1] * rhs.m[1][j] + m[i][2] * rhs.m[2][j] + m[i][3] * rhs.m[3][j];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = r[i][j];
}

namespace {

// Determinant of the 3 x 3 minor of a that leaves out row `skipRow` and column `skipCol`.
float Minor3(const float a[4][4], int skipRow, int skipCol)
{
    // Index lists of the three rows and three columns that remain after skipping one of each.
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != skipRow)
            rows[k++] = i;
    for (int j = 0, k = 0; j < 4; ++j)
        if (j != skipCol)
            cols[k++] = j;
    auto e = [&](int r, int c) { return a[rows[r]][cols[c]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

float Cofactor(const float a[4][4], int i, int j)
{
    const float minor = Minor3(a, i, j);
    // Checkerboard sign: (0, 1) and (1, 0) are negated, while (0, 0) and (1, 1) are not.
    return ((i + j) & 1) ? -minor : minor;
}

} // namespace

float CGMatrix::Determinant() const
{
    // Laplace expansion along row 0; the identity gives 1.
    float d = 0.0f;
    for (int j = 0; j < 4; ++j)
        d += m[0][j] * Cofactor(m, 0, j);
    return d;
}

bool CGMatrix::Invert()
{
    // A determinant within kMathEps of zero answers false and leaves the matrix unchanged.
    const float d = Determinant();
    // Also refuses NaN, which would otherwise spread through every element.
    if (!(d > kMathEps || d < -kMathEps))
        return false;
    const float k = 1.0f / d;
    float inv[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inv[j][i] = Cofactor(m, i, j) * k;  // adjugate: transposed cofactors
    // m is overwritten only after all 16 cofactors are computed, because each cofactor reads the
    // old m.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = inv[i][j];
    return true;
}

bool CGMatrix::operator==(const CGMatrix& o) const
{
    // Exact comparison with no tolerance: -0 equals 0, and a matrix holding NaN never equals
    // anything.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j])
                return false;
    return true;
}

CGMatrix BuildLocalTransform(const CGVector3& p, const CGVector3& s, float angle)
{
    // Scale, then rotation about z, then translation, in one step. Row 0 is sx·(c, s) and row 1 is
    // sy·(-s, c), as the scaling matrix times SetRotationZ would give.
    const float c = std::cos(angle), sn = std::sin(angle);
    CGMatrix r;
    r.m[0][0] = s.x * c;
    r.m[0][1] = s.x * sn;
    r.m[1][0] = -s.y * sn;
    r.m[1][1] = s.y * c;
    r.m[2][2] = s.z;
    r.m[3][0] = p.x;
    r.m[3][1] = p.y;
    r.m[3][2] = p.z;
    r.m[3][3] = 1.0f;
    return r;
}

// ---------------------------------------------------------------- triangles

bool IsDegenerateTriangle(const CGVector2& a, const CGVector2& b, const CGVector2& c)
{
    // Catches only corners all on one vertical or one horizontal line. Other collinear corners
    // fall to the denominator test in IsPointInTriangle.
    const bool sameX = std::fabs(b.x - a.x) < kMathEps && std::fabs(c.x - a.x) < kMathEps;
    const bool sameY = std::fabs(b.y - a.y) < kMathEps && std::fabs(c.y - a.y) < kMathEps;
    return sameX || sameY;
}

bool IsPointInTriangle(const CGVector2& p, const CGVector2& a, const CGVector2& b, const CGVector2& c)
{
    if (IsDegenerateTriangle(a, b, c))
        return false;
    // u and v are the weights of b and c. A point is inside when both are non-negative and their
    // sum is at most 1, edges included. For a = (0,0), b = (2,0), c = (0,2) and p = (1,1): denom =
    // 16, u = v = 0.5, the sum is 1, so p is on the edge and counts as inside.
    const CGVector2 e = b - a, f = c - a, w = p - a;
    const float dee = Vec2Dot(e, e), def = Vec2Dot(e, f), dew = Vec2Dot(e, w);
    const float dff = Vec2Dot(f, f), dfw = Vec2Dot(f, w);
    const float denom = dee * dff - def * def;
    // Collinear corners off the axes: no area, nothing inside.
    if (denom == 0.0f)
        return false;
    const float k = 1.0f / denom;
    const float u = (dff * dew - def * dfw) * k;
    const float v = (dee * dfw - def * dew) * k;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

// ---------------------------------------------------------------- colours

CGColor& CGColor::Lerp(const CGColor& ca, const CGColor& cb, float t)
{
    // Same weighting as CGVector2::Lerp: t = 1 gives ca.
    const float s = 1.0f - t;
    r = ca.r * t + cb.r * s;
    g = ca.g * t + cb.g * s;
    b = ca.b * t + cb.b * s;
    a = ca.a * t + cb.a * s;
    return *this;
}

namespace {

uint32_t PackChannel(float c)
{
    // Scales a 0..1 channel to 0..255 before SaturatedByte.
    return SaturatedByte(c * 255.0f);
}

} // namespace

uint32_t PackARGB(const CGColor& c)
{
    // Packs alpha into the top byte, then red, green and blue.
    return (PackChannel(c.a) << 24) | (PackChannel(c.r) << 16) | (PackChannel(c.g) << 8) | PackChannel(c.b);
}

CGColor UnpackARGB(uint32_t w)
{
    // Each channel is read from its byte (red 16, green 8, blue 0, alpha 24) and divided by 255.
    // For example, 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.502.
    return {static_cast<float>((w >> 16) & 0xFF) / 255.0f, static_cast<float>((w >> 8) & 0xFF) / 255.0f,
            static_cast<float>(w & 0xFF) / 255.0f, static_cast<float>((w >> 24) & 0xFF) / 255.0f};
}

uint32_t ScaleColorAlpha(uint32_t argb, float f)
{
    // The current alpha as 0..1, computed in double. Only the top byte changes; the RGB bytes are
    // kept as they are.
    const float q = static_cast<float>(static_cast<double>(argb >> 24) / 255.0);
    // Callers pass 0..1; a stray factor must not wrap into the colour bytes.
    return (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(SaturatedByte(q * f * 255.0f)) << 24);
}

} // namespace QX20
