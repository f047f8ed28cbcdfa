#pragma once
// Serialised geometry: the named, textured triangle list with its placement
// matrix and material description that every stored picture is. The record
// stands unchanged inside animation, effect, level, window and movie files;
// the drawable form is built from a loaded geometry and writes itself back
// through one.
//
// Geometry record (little-endian; strings as string records):
//   int32 kind (1, simple; taken by ReadExpGeometry); int32 base version (1,
//   not used); name; int32 simple version (3); matrix, 16 float32 row by row
//   in one call; int32 has face group, then the face-group record when not 0;
//   uint32 ARGB colour and float32 alpha (version 2+); uint8 dynamic-buffer
//   flag (version 3+).
// Face-group record:
//   int32 has material, then the material record (exp_material.h) when not 0;
//   int32 face count; count x 72 bytes of faces in one call.

#include <cstddef>
#include <cstdint>

#include "core/math.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "platform/gfx/gfx_types.h"
#include "render/exp_material.h"

namespace QX20 {

class CGRecord;

// The vertex of every geometry, in files and vertex buffers alike: the
// record's face bytes are these structures as they lie in memory.
using CVertexCT1 = qxplat::CVertexCT1;
static_assert(offsetof(CVertexCT1, x) == 0 && offsetof(CVertexCT1, y) == 4 && offsetof(CVertexCT1, z) == 8);
static_assert(offsetof(CVertexCT1, color) == 12 && offsetof(CVertexCT1, u) == 16 && offsetof(CVertexCT1, v) == 20);

// A face: three vertices of a plain triangle list (there is no index list).
struct CGExpFace {
    CVertexCT1 v[3];
};
static_assert(sizeof(CGExpFace) == 72, "a face is three 24-byte vertices");

// The depth answered when there is no vertex to measure (float bits 0x7E967699).
inline constexpr float kExpGeometryNoDepth = 1e38f;

// The triangle group: the faces of a geometry and the description of the
// material they are drawn with. Groups are shared by counted references.
class TVFG : public CRefCounter {
public:
    static constexpr int kGrowStep = 8;

    TVFG() = default;
    ~TVFG() override;
    TVFG(const TVFG&) = delete;
    TVFG& operator=(const TVFG&) = delete;

    uint32_t GetFaceCount() const { return m_nFaceCount; }
    uint32_t GetFaceCapacity() const { return m_nFaceCapacity; }
    // Null until the first face is stored.
    CGExpFace* GetFaces() { return m_pFaces; }
    const CGExpFace* GetFaces() const { return m_pFaces; }

    // Room for needed faces plus the grow step, the faces kept; false (and
    // nothing changed) when the memory is refused. Does nothing when the
    // room is there already.
    bool GrowFaces(uint32_t needed);
    // Appends a copy, growing by the grow step when full.
    bool AddFace(const CGExpFace& face);
    // Frees every face.
    void FreeFaces();

    // Without a new reference; null when the group has none.
    CGExpMaterial* GetMaterial() const { return m_pMaterial; }
    // Keeps a reference of its own and lets the old description go.
    void SetMaterial(CGExpMaterial* material) { AssignRef(m_pMaterial, material); }

    // The smallest vertex z, kExpGeometryNoDepth without faces.
    float GetMinZ() const;
    // The smallest z of the vertex positions transformed by m (with the
    // divide by w), kExpGeometryNoDepth without faces.
    float GetMinZTransformed(const CGMatrix& m) const;

    // The first face whose triangle, transformed by m, holds (x, y) (edges
    // included, degenerate triangles hold nothing); null when none.
    const CGExpFace* HitTest(float x, float y, const CGMatrix& m) const;
    // The reveal brush: every vertex within radius of (x, y) after m (z not
    // counted) gains or loses alpha by amount x (r2 - d2) / r2, kept within
    // 0..1. Answers the alpha actually added or removed; 0 for a radius of 0
    // or less, which would divide by zero.
    float RaiseAlpha(float x, float y, const CGMatrix& m, float radius, float amount);
    float LowerAlpha(float x, float y, const CGMatrix& m, float radius, float amount);
    // Exchange two position components of every vertex.
    void SwapXY();
    void SwapXZ();
    void SwapYZ();
    // Every vertex's alpha byte = trunc(alpha x 255), alpha held within 0..1;
    // the colour bytes stay.
    void SetAlpha(float alpha);
    // Every vertex's whole colour word.
    void SetColor(uint32_t argb);
    // The mean of every vertex's alpha byte / 255; 0 without faces.
    float GetAverageAlpha() const;

    // The face-group record. Reading replaces faces and material; a count
    // whose faces are not all in the stream, an unknown or cut material or a
    // cut record fails it and leaves the group empty.
    bool Serialize(CGRecord& r);

private:
    int m_nGrowStep = kGrowStep;
    uint32_t m_nFaceCapacity = 0;
    uint32_t m_nFaceCount = 0;
    CGExpFace* m_pFaces = nullptr;
    CGExpMaterial* m_pMaterial = nullptr;  // counted
};

enum EGExpGeometryKind : int32_t {
    nEGK_Simple = 1,
};

class CGExpGeometry : public CRefCounter {
public:
    static constexpr int32_t kBaseVersion = 1;

    CGExpGeometry(const CGExpGeometry&) = delete;
    CGExpGeometry& operator=(const CGExpGeometry&) = delete;

    // Empties the name.
    virtual void Clear();
    int32_t GetKind() const { return m_nKind; }
    const char16_t* GetName() const { return m_strName.c_str(); }
    // Both replace the name; the narrow text is taken from the ANSI code page.
    void SetName(const char16_t* name);
    void SetNameNarrow(const char* name);
    virtual float GetMinZTransformed(const CGMatrix& m) const = 0;
    virtual float GetMinZ() const = 0;

    // The record in either direction: writing puts the kind first, reading
    // starts after it. A record that cannot be read whole leaves the
    // geometry cleared.
    virtual bool Serialize(CGRecord& r);

protected:
    explicit CGExpGeometry(int32_t kind) : m_nKind(kind) {}

    int32_t m_nKind;
    CGString m_strName;
};

class CGExpSimpleGeometry : public CGExpGeometry {
public:
    static constexpr int32_t kVersion = 3;

    CGExpSimpleGeometry();
    ~CGExpSimpleGeometry() override;

    // Also lets the face group go and resets the matrix; colour, alpha and
    // the dynamic-buffer flag keep their values.
    void Clear() override;
    // The own matrix times m (own on the left) applied to the faces.
    float GetMinZTransformed(const CGMatrix& m) const override;
    float GetMinZ() const override;
    // A face group that cannot be read whole fails the geometry.
    bool Serialize(CGRecord& r) override;

    // Lets the old group go; keeps the new one with a reference. False (and
    // no group) for null.
    bool SetFaceGroup(TVFG* group);
    // With a new reference for the caller; null without a group.
    TVFG* GetFaceGroup() const;
    // Adds copies of the other geometry's faces, moved by its matrix (this
    // geometry's own matrix is not applied), and takes its description when
    // this group has none. False for null or when memory is refused.
    bool Append(const CGExpSimpleGeometry* other);

    const CGMatrix& GetMatrix() const { return m_mtrxWorld; }
    void SetMatrix(const CGMatrix& m) { m_mtrxWorld = m; }
    // The drawable's colour and alpha when it was written; loading does not use them.
    uint32_t GetColor() const { return m_dwColor; }
    void SetColor(uint32_t argb) { m_dwColor = argb; }
    float GetAlpha() const { return m_fAlpha; }
    void SetAlpha(float alpha) { m_fAlpha = alpha; }
    // The drawable keeps such faces out of a static vertex buffer.
    bool GetDynamicVB() const { return m_blDynamicVB; }
    void SetDynamicVB(bool dynamic) { m_blDynamicVB = dynamic; }

private:
    TVFG* m_pFaceGroup = nullptr;  // counted
    CGMatrix m_mtrxWorld;
    bool m_blDynamicVB = false;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    float m_fAlpha = 1.0f;
};

// The screen rectangle of count vertices transformed by m: smallest and
// largest x and y; its depth is the mean of the vertices' own z. False (rect
// untouched) for no vertices.
bool ComputeScreenBounds(const CVertexCT1* vertices, uint32_t count, const CGMatrix& m, CGRect& out);

// A new geometry (count 1) of kind 1; null otherwise.
CGExpGeometry* CreateExpGeometry(int kind);
// The kind, then the record: the new geometry (count 1), or null when the
// record fails: a kind other than 1 fails it (its four bytes are consumed,
// its length is not known), as does a record that cannot be read whole.
// Nothing is leaked.
CGExpGeometry* ReadExpGeometry(CGRecord& r);

} // namespace QX20
