/*
 * Builds and stores the geometry and triangle-group records the header lays out. TVFG owns a
 * growable face array and a counted material; its Serialize moves the material, then a count
 * checked against the bytes left, then the faces as raw bytes, and it empties itself when a read
 * fails. CGExpSimpleGeometry holds one counted group with a world matrix, followed by
 * version-gated colour, alpha and buffer flag. ReadExpGeometry takes the kind first, builds the
 * object through CreateExpGeometry and lets its Serialize read the rest.
 */
#include "render/exp_geometry.h"

#include <bit>
#include <new>

#include "core/file.h"
#include "core/record.h"

namespace QX20 {

// Faces and the matrix are moved as they lie in memory.
static_assert(std::endian::native == std::endian::little, "faces are stored as they lie in memory");
// Serialize moves the matrix as one 64-byte block, so its layout must be exactly the sixteen
// floats.
static_assert(sizeof(CGMatrix) == 64, "a matrix is sixteen float32");
// Ties the no-depth value to the bit pattern the header gives, so changing the literal fails the
// build.
static_assert(std::bit_cast<uint32_t>(kExpGeometryNoDepth) == 0x7E967699u);

namespace {

// The largest face count whose bytes one record call can move.
constexpr uint32_t kMaxFaces = UINT32_MAX / sizeof(CGExpFace);

// The smallest z over every vertex of the faces, each position given by at.
template <class Position>
float MinZOf(const CGExpFace* faces, uint32_t count, Position at)
{
    // Starting at the sentinel means an empty group answers kExpGeometryNoDepth, and a NaN z is
    // never taken, since it never compares less.
    float minZ = kExpGeometryNoDepth;
    for (uint32_t i = 0; i < count; ++i)
        for (const CVertexCT1& vertex : faces[i].v) {
            const float z = at(vertex).z;
            if (z < minZ)
                minZ = z;
        }
    return minZ;
}

} // namespace

// ---------------------------------------------------------------- face group

TVFG::~TVFG()
{
    FreeFaces();
    // Drops this group's reference on its material.
    SetMaterial(nullptr);
}

bool TVFG::GrowFaces(uint32_t needed)
{
    if (needed <= m_nFaceCapacity)
        return true;
    // The grow step is added on top, so needed may be at most kMaxFaces − 8. With kMaxFaces =
    // 4294967295 / 72 = 59652323, any needed above 59652315 is refused.
    if (needed > kMaxFaces - static_cast<uint32_t>(m_nGrowStep))
        return false;
    const uint32_t capacity = needed + static_cast<uint32_t>(m_nGrowStep);
    // Value-initialised, so slots past the face count are zeroed.
    auto* faces = new (std::nothrow) CGExpFace[capacity]();
    if (!faces)
        return false;
    // Only the faces in use are copied into the new array before the old one is freed.
    for (uint32_t i = 0; i < m_nFaceCount; ++i)
        faces[i] = m_pFaces[i];
    delete[] m_pFaces;
    m_pFaces = faces;
    m_nFaceCapacity = capacity;
    return true;
}

bool TVFG::AddFace(const CGExpFace& face)
{
    // A full group grows to count + 1 + 8. The first face gives a capacity of 9, and the tenth
    // gives 18.
    if (m_nFaceCount == m_nFaceCapacity && !GrowFaces(m_nFaceCount + 1))
        return false;
    m_pFaces[m_nFaceCount++] = face;
    return true;
}

void TVFG::FreeFaces()
{
    delete[] m_pFaces;
    m_pFaces = nullptr;
    // Capacity returns to 0 as well, so the next GrowFaces allocates afresh.
    m_nFaceCapacity = 0;
    m_nFaceCount = 0;
}

float TVFG::GetMinZ() const
{
    return MinZOf(m_pFaces, m_nFaceCount, [](const CVertexCT1& v) { return CGVector3{v.x, v.y, v.z}; });
}

float TVFG::GetMinZTransformed(const CGMatrix& m) const
{
    // TransformCoordTo includes the divide by w, so the z measured is the projected one.
    return MinZOf(m_pFaces, m_nFaceCount, [&m](const CVertexCT1& v) {
        CGVector3 out;
        CGVector3{v.x, v.y, v.z}.TransformCoordTo(out, m);
        return out;
    });
}

bool TVFG::Serialize(CGRecord& r)
{
    if (r.IsReading()) {
        // Reading starts from an empty group, so a failed read never leaves old and new data
        // mixed.
        FreeFaces();
        SetMaterial(nullptr);
    }
    int32_t hasMaterial = m_pMaterial ? 1 : 0;
    // The material record is moved only when the flag was moved and is non-zero.
    if (r.Int32(hasMaterial) && hasMaterial != 0)
        SerializeExpMaterial(r, m_pMaterial);
    int32_t count = static_cast<int32_t>(m_nFaceCount);
    // A count whose bytes would not fit one call fails the write instead of being cut short.
    if (r.IsWriting() && m_nFaceCount > kMaxFaces)
        r.Fail();
    // Checked against the bytes left before the faces are allocated.
    if (r.Count(count, sizeof(CGExpFace)) && r.IsReading() && count > 0) {
        // Counts over kMaxFaces and refused memory fail the read while the face count is still 0.
        if (static_cast<uint32_t>(count) > kMaxFaces || !GrowFaces(static_cast<uint32_t>(count)))
            r.Fail();
        else
            m_nFaceCount = static_cast<uint32_t>(count);
    }
    // The length is count × 72; for example, 10 faces move 720 bytes. After a failed read the
    // count stays 0.
    r.Bytes(m_pFaces, m_nFaceCount * static_cast<uint32_t>(sizeof(CGExpFace)));
    if (r.IsReading() && r.Failed()) {
        // As the header promises, a read that fails leaves the group empty with no material.
        FreeFaces();
        SetMaterial(nullptr);
    }
    return r.Ok();
}

bool TVFG::Read(CGFile* stream)
{
    // Null or closed streams answer false without touching the group.
    return stream && stream->IsOpen() && ReadRecord(*this, *stream);
}

bool TVFG::Write(CGFile* stream) const
{
    return stream && stream->IsOpen() && WriteRecord(*this, *stream);
}

// ---------------------------------------------------------------- geometry

void CGExpGeometry::Clear()
{
    m_strName.Free();
}

void CGExpGeometry::SetName(const char16_t* name)
{
    // Clear followed by Append replaces the name instead of extending it.
    m_strName.Clear();
    m_strName.Append(name);
}

void CGExpGeometry::SetNameNarrow(const char* name)
{
    m_strName.Clear();
    m_strName.AppendAnsi(name);
}

bool CGExpGeometry::Serialize(CGRecord& r)
{
    // The kind leads the record; a reader has taken it before the object existed.
    if (r.IsWriting())
        r.Int32(m_nKind);
    // Writing stores 1; a stored value is read into the local and then dropped.
    int32_t version = kBaseVersion;  // read and not used
    r.Int32(version);
    r.String(m_strName);
    return r.Ok();
}

bool CGExpGeometry::Write(CGFile* stream) const
{
    return stream && stream->IsOpen() && WriteRecord(*this, *stream);
}

bool CGExpGeometry::Read(CGFile* stream)
{
    return stream && stream->IsOpen() && ReadRecord(*this, *stream);
}

CGExpSimpleGeometry::CGExpSimpleGeometry() : CGExpGeometry(nEGK_Simple)
{
    // Starts with the identity matrix, and the kind is fixed as simple.
    m_mtrxWorld.SetIdentity();
}

CGExpSimpleGeometry::~CGExpSimpleGeometry()
{
    AssignRef(m_pFaceGroup, static_cast<TVFG*>(nullptr));
}

void CGExpSimpleGeometry::Clear()
{
    CGExpGeometry::Clear();
    // Colour, alpha and the dynamic-buffer flag keep their values.
    AssignRef(m_pFaceGroup, static_cast<TVFG*>(nullptr));
    m_mtrxWorld.SetIdentity();
}

float CGExpSimpleGeometry::GetMinZTransformed(const CGMatrix& m) const
{
    // With no group there is nothing to measure, so the sentinel is answered.
    return m_pFaceGroup ? m_pFaceGroup->GetMinZTransformed(m_mtrxWorld * m) : kExpGeometryNoDepth;
}

float CGExpSimpleGeometry::GetMinZ() const
{
    return m_pFaceGroup ? m_pFaceGroup->GetMinZ() : kExpGeometryNoDepth;
}

bool CGExpSimpleGeometry::Serialize(CGRecord& r)
{
    // The result is not checked here; a failure stays in the record and is caught by the later
    // r.Ok checks.
    CGExpGeometry::Serialize(r);
    // Reading replaces 3 with the stored version, which decides the optional fields below.
    int32_t version = kVersion;
    r.Int32(version);
    r.Bytes(&m_mtrxWorld, sizeof(m_mtrxWorld));
    int32_t hasGroup = m_pFaceGroup ? 1 : 0;
    // On reading the old group is dropped first, so a record without a group leaves none.
    if (r.Int32(hasGroup) && r.IsReading())
        AssignRef(m_pFaceGroup, static_cast<TVFG*>(nullptr));
    if (r.Ok() && hasGroup != 0) {
        if (r.IsWriting()) {
            m_pFaceGroup->Serialize(r);
        } else {
            // A group that cannot be read whole fails the geometry: what follows
            // it would be read from wherever the group stopped.
            auto group = CRefPtr<TVFG>::Adopt(new (std::nothrow) TVFG);
            // Adopt takes the new group's single reference. Detach passes it to the member, and on
            // failure the pointer releases the group.
            if (!group || !group->Serialize(r))
                r.Fail();
            else
                m_pFaceGroup = group.Detach();
        }
    }
    // Older records leave these fields as they were. A version-2 record reads colour and alpha but
    // not the buffer flag.
    if (version >= 2) {
        r.UInt32(m_dwColor);
        r.Float(m_fAlpha);
    }
    if (version >= 3)
        r.Bool8(m_blDynamicVB);
    if (r.IsReading() && r.Failed())
        Clear();
    return r.Ok();
}

bool CGExpSimpleGeometry::SetFaceGroup(TVFG* group)
{
    // Passing null still drops the old group.
    AssignRef(m_pFaceGroup, group);
    return group != nullptr;
}

TVFG* CGExpSimpleGeometry::GetFaceGroup() const
{
    if (m_pFaceGroup)
        m_pFaceGroup->AddRef();
    return m_pFaceGroup;
}

bool CGExpSimpleGeometry::Append(const CGExpSimpleGeometry* other)
{
    if (!other)
        return false;
    TVFG* source = other->m_pFaceGroup;
    // A source with no group adds nothing and still succeeds.
    if (!source)
        return true;
    if (!m_pFaceGroup) {
        // The new group's single reference belongs to this geometry.
        m_pFaceGroup = new (std::nothrow) TVFG;
        if (!m_pFaceGroup)
            return false;
    }
    // Room for all of them first: the source may be this very group.
    const uint32_t count = source->GetFaceCount();
    // Written as a subtraction so the sum cannot wrap. Once the room is reserved, AddFace never
    // reallocates, so source's face pointer stays valid even when source is this group. Taking
    // count before the loop keeps the faces being appended from being read again.
    if (count > kMaxFaces - m_pFaceGroup->GetFaceCount() ||
        !m_pFaceGroup->GrowFaces(m_pFaceGroup->GetFaceCount() + count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Copied, so the source's faces stay unmoved.
        CGExpFace face = source->GetFaces()[i];
        for (CVertexCT1& vertex : face.v) {
            CGVector3 p{vertex.x, vertex.y, vertex.z};
            p.TransformCoord(other->m_mtrxWorld);
            vertex.x = p.x;
            vertex.y = p.y;
            vertex.z = p.z;
        }
        m_pFaceGroup->AddFace(face);
    }
    // The material is shared by reference with the source, and only when this group has none.
    if (!m_pFaceGroup->GetMaterial())
        m_pFaceGroup->SetMaterial(source->GetMaterial());
    return true;
}

// ---------------------------------------------------------------- family

CGExpGeometry* CreateExpGeometry(int kind)
{
    // Only kind 1 builds anything; every other value answers null.
    return kind == nEGK_Simple ? new (std::nothrow) CGExpSimpleGeometry : nullptr;
}

CGExpGeometry* ReadExpGeometry(CGFile* stream)
{
    if (!stream || !stream->IsOpen())
        return nullptr;
    CGRecord r(*stream, CGRecord::Mode::Read);
    return ReadKindAndRecord(r, &CreateExpGeometry);
}

CGExpGeometry* ReadExpGeometry(CGRecord& r)
{
    int32_t kind = 0;
    // Only a reading record can supply the kind.
    if (!r.IsReading() || !r.Int32(kind))
        return nullptr;
    auto geometry = CRefPtr<CGExpGeometry>::Adopt(CreateExpGeometry(kind));
    // The kind's four bytes are already consumed, so the record is failed instead of being read
    // further.
    if (!geometry) {
        r.Fail();
        return nullptr;
    }
    // On failure the pointer releases the half-read geometry, so nothing is leaked.
    if (!geometry->Serialize(r))
        return nullptr;
    // The caller receives the geometry's one reference.
    return geometry.Detach();
}

} // namespace QX20
