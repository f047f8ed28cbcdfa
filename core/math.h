#pragma once
// Small value types of 2D and 3D geometry and the few operations on them that
// carry decisions: the row-vector matrix convention, the thresholds below which
// a vector, a determinant or a homogeneous w counts as degenerate, and the
// projection of the 1024 x 768 virtual screen (y grows downward).
//
// Every type is a plain aggregate of 32-bit floats. Components start at zero
// rather than unset: owners set them anyway, and a forgotten one then reads as
// a defined value.

#include <cstdint>

namespace QX20 {

// The threshold under which lengths, determinants and w count as degenerate.
inline constexpr float kMathEps = 0.00001f;
// Degrees <-> radians as the property reflection presents angles.
inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 0.017453292f;

float SinF(float a);
float CosF(float a);
float SqrtF(float v);
// Truncation toward zero held to int's range, NaN giving 0: for values that
// come from files, where a plain conversion out of range is undefined.
int SaturatedInt(float v);
// The same held to a byte's range, 0..255 (colour channels from files);
// inline, as pixel programs convert every channel of every pixel.
inline uint8_t SaturatedByte(float v)
{
    if (!(v > 0.0f))  // below 0, or NaN
        return 0;
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

struct CGMatrix;
struct CGVector3;

struct CGVector2 {
    float x = 0.0f;
    float y = 0.0f;

    void Set(float nx, float ny) { x = nx; y = ny; }
    // this := a x t + b x (1 - t): t = 1 gives a.
    CGVector2& Lerp(const CGVector2& a, const CGVector2& b, float t);
    void Minimize(const CGVector2& p);
    void Maximize(const CGVector2& p);
    void MinimizeXY(const CGVector3& p);
    void MaximizeXY(const CGVector3& p);
    // (x, y) := (x m00 + y m10 + m30, x m01 + y m11 + m31); z and w do not enter.
    void Transform(const CGMatrix& m);
    void TransformTo(const CGMatrix& m, CGVector2& out) const;

    CGVector2 operator+(const CGVector2& o) const { return {x + o.x, y + o.y}; }
    CGVector2 operator-(const CGVector2& o) const { return {x - o.x, y - o.y}; }
    CGVector2 operator*(float f) const { return {x * f, y * f}; }
    CGVector2& operator+=(const CGVector2& o) { x += o.x; y += o.y; return *this; }
    CGVector2& operator-=(const CGVector2& o) { x -= o.x; y -= o.y; return *this; }
    CGVector2& operator*=(float f) { x *= f; y *= f; return *this; }
    bool operator==(const CGVector2& o) const = default;
};

struct CGVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void Set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }
    void Assign(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }
    float Length() const;
    // Below a squared length of eps (or NaN) the vector stays and 0 is answered;
    // otherwise it becomes unit length and its old length is answered.
    float Normalize();
    // Drops the fractional parts (toward zero): pixel snapping of text positions.
    void Truncate();
    // (x, y, z, 1) x M, divided by w unless w is within eps of 1.
    void TransformCoord(const CGMatrix& m);
    void TransformCoordTo(CGVector3& out, const CGMatrix& m) const;

    CGVector3 operator+(const CGVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    CGVector3 operator-(const CGVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    CGVector3 operator*(float f) const { return {x * f, y * f, z * f}; }
    CGVector3& operator+=(const CGVector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    CGVector3& operator-=(const CGVector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    CGVector3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    bool operator==(const CGVector3& o) const = default;
};

// b - a (note the order: the vector from a to b).
CGVector2 Vec2Sub(const CGVector2& a, const CGVector2& b);
// Each component truncated toward zero.
CGVector2 Vec2Round(const CGVector2& v);
// As CGVector3::Normalize, for a 2D vector.
float Vec2Normalize(CGVector2& v);
float Vec2Dot(const CGVector2& a, const CGVector2& b);
float Vec3Dot(const CGVector3& a, const CGVector3& b);
CGVector3 Vec3Cross(const CGVector3& a, const CGVector3& b);

struct CGRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float z = 0.0f;  // a depth carried along with the rectangle

    void Set(float l, float t, float r, float b, float nz = 0.0f) { left = l; top = t; right = r; bottom = b; z = nz; }
    void SetCentered(const CGVector2& centre, float halfWidth, float halfHeight, float nz);
    void Assign(const CGRect& o) { *this = o; }
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    void Offset(const CGVector3& d);
    void Offset2D(const CGVector2& d, float dz);
    // Edges count as inside.
    bool ContainsPoint(const CGVector2& p) const;
    // 0 inside (edges included), 2 outside.
    int HitCode(const CGVector2& p) const;
    // Becomes the bounding box of its four transformed corners; z is kept.
    CGRect& Transform(const CGMatrix& m);

    bool operator==(const CGRect& o) const = default;
};

CGVector2 RectCenter(const CGRect& rc);
// On overlap (touching edges count) rc becomes the intersection (z kept) and
// true is answered; otherwise its four edges become 0 and false is answered.
bool RectIntersects(CGRect& rc, const CGRect& other);
// Adds a rectangle to a running union; the first one (any still false) is
// taken whole, its depth included.
void UniteRect(CGRect& sum, bool& any, const CGRect& rc);
// The bounding box of rc's corners transformed by m, with out.z := 0.
void TransformRectBounds(CGRect& out, const CGRect& rc, const CGMatrix& m);

// Row-vector convention: points multiply on the left, (x, y, z, 1) x M; the
// translation stands in the fourth row; A x B applies A first.
struct CGMatrix {
    float m[4][4] = {};

    void Assign(const CGMatrix& o) { *this = o; }
    void SetIdentity();
    void SetZero();
    void SetScaling(float sx, float sy, float sz);
    void SetScalingVec(const CGVector3& s) { SetScaling(s.x, s.y, s.z); }
    void SetTranslation(float x, float y, float z);
    void SetTranslationVec(const CGVector3& t) { SetTranslation(t.x, t.y, t.z); }
    void SetRotationX(float a);
    void SetRotationY(float a);
    // m00 = m11 = cos a, m01 = sin a, m10 = -sin a.
    void SetRotationZ(float a);
    // The same with the sines swapped in sign.
    void SetRotationZTransposed(float a);
    // Scaling x RotationX x RotationY x RotationZ x Translation.
    void SetTransform(const CGVector3& scale, const CGVector3& angles, const CGVector3& translation);
    // x 0..1024 -> -1..1, y top -> 1 and bottom -> -1, z near..far -> 0..1 for the screen's arguments.
    void SetOrthoOffCenter(float left, float top, float right, float bottom, float zNear, float zFar);
    // The axes become the first three columns; fourth row and column (0, 0, 0, 1).
    void SetFromAxes(const CGVector3& xAxis, const CGVector3& yAxis, const CGVector3& zAxis);
    // out := this x rhs; out may be either operand.
    void Multiply(const CGMatrix& rhs, CGMatrix& out) const;
    void MultiplyBy(const CGMatrix& rhs) { Multiply(rhs, *this); }
    // False and unchanged when |determinant| <= eps.
    bool Invert();
    float Determinant() const;

    CGMatrix operator*(const CGMatrix& rhs) const { CGMatrix r; Multiply(rhs, r); return r; }
    bool operator==(const CGMatrix& o) const;
};

// Scaling x RotationZ x Translation: the local matrix of every object placed by a
// position, a scale and an angle about z.
CGMatrix BuildLocalTransform(const CGVector3& position, const CGVector3& scale, float angle);

// True when b and c both lie within eps of a in x, or both within eps of a in y.
bool IsDegenerateTriangle(const CGVector2& a, const CGVector2& b, const CGVector2& c);
// Barycentric test; points on the edges count as inside; degenerate triangles hit nothing.
bool IsPointInTriangle(const CGVector2& p, const CGVector2& a, const CGVector2& b, const CGVector2& c);

struct CGColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    void Set(float nr, float ng, float nb, float na) { r = nr; g = ng; b = nb; a = na; }
    void Assign(const CGColor& o) { *this = o; }
    // this := ca x t + cb x (1 - t), channel by channel.
    CGColor& Lerp(const CGColor& ca, const CGColor& cb, float t);

    CGColor operator+(const CGColor& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    CGColor operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
    // Channel by channel.
    CGColor operator*(const CGColor& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const CGColor& o) const = default;
};

// 0xAARRGGBB from a colour: above 1 gives 255, below 0 (or NaN) gives 0, else trunc(c x 255).
uint32_t PackARGB(const CGColor& c);
// Each channel byte / 255.
CGColor UnpackARGB(uint32_t argb);
// The alpha byte becomes trunc(alpha / 255 x f x 255), kept within 0..255; colour bytes stay.
uint32_t ScaleColorAlpha(uint32_t argb, float f);

} // namespace QX20
