// Serialised geometry: the record of every version against bytes written by
// hand, face groups with and without material or faces, the mends for face
// groups that cannot be read, depth queries, Append and the counted parts.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/ref_counter.h"
#include "exp_test_records.h"
#include "render/exp_geometry.h"
#include "render/exp_material.h"

using namespace QX20;
using qxtest::LeRecord;

namespace {

using GeometryPtr = CRefPtr<CGExpGeometry>;

// Flat row-major matrix whose last row holds the translation, so points move by x + 10 and y + 20
// with z unchanged, as the Append test checks vertex by vertex.
constexpr float kTranslate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Entry i goes to row i / 4, column i % 4; for example entry 12 (the 10 of kTranslate) lands at
// m[3][0].
CGMatrix MatrixOf(const float (&m)[16])
{
    CGMatrix out;
    for (int i = 0; i < 16; ++i)
        out.m[i / 4][i % 4] = m[i];
    return out;
}

// Two faces, the second with the smaller depth.
CGExpFace FaceAt(float x, float y, float z, uint32_t argb)
{
    // The vertices are (x, y, z), (x + 8, y, z + 1) and (x, y + 8, z + 2) with u and v at 0 or 1,
    // so a face's smallest depth is its own z; FaceAt(100, 50, -3, …) puts vertex 1 at x = 108.
    return {{{x, y, z, argb, 0.0f, 0.0f}, {x + 8, y, z + 1, argb, 1.0f, 0.0f}, {x, y + 8, z + 2, argb, 0.0f, 1.0f}}};
}

LeRecord& FaceBytes(LeRecord& r, float x, float y, float z, uint32_t argb)
{
    // Writes the same three vertices as FaceAt, each as x, y, z, colour, u, v, so these bytes and
    // the group from SampleGroup describe the same faces.
    return r.Vertex(x, y, z, argb, 0, 0).Vertex(x + 8, y, z + 1, argb, 1, 0).Vertex(x, y + 8, z + 2, argb, 0, 1);
}

// The face-group record of the sample group: a simple material, two faces.
LeRecord SampleGroupBytes(int32_t hasMaterial = 1)
{
    LeRecord r;
    // The has-material word, material kind 1 with its version-3 simple record (diffuse name, empty
    // mask name, filter byte, colour), then the face count of 2.
    r.I32(hasMaterial).I32(1).I32(3).Str(u"tex.png").Str(u"").U8(1).Color(1, 1, 1, 0.5f).I32(2);
    FaceBytes(r, 0, 0, 5, 0xFF102030u);
    FaceBytes(r, 100, 50, -3, 0x80FFFFFFu);
    return r;
}

// Builds in memory the group that SampleGroupBytes encodes; the writer must turn it into exactly
// those bytes.
CRefPtr<TVFG> SampleGroup()
{
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    auto material = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(nEMK_Simple));
    auto* simple = static_cast<CGSimpleExpMaterial*>(material.Get());
    simple->m_pTexDiffuse.Assign(u"tex.png");
    simple->m_vColor = {1, 1, 1, 0.5f};
    // Once the local pointer goes out of scope the group holds the only reference to the material,
    // which the Append test's count of 2 depends on.
    group->SetMaterial(material.Get());
    group->AddFace(FaceAt(0, 0, 5, 0xFF102030u));
    group->AddFace(FaceAt(100, 50, -3, 0x80FFFFFFu));
    return group;
}

// The geometry record up to and including the has-face-group word.
LeRecord Head(int32_t version, const float (&matrix)[16], int32_t hasGroup)
{
    // The first word is the geometry kind that ReadExpGeometry chooses on;
    // OtherKindsConsumeOnlyTheirFourBytes overwrites just those four bytes.
    return LeRecord().I32(1).I32(1).Str(u"door").I32(version).Matrix(matrix).I32(hasGroup);
}

// Unchecked downcast; only valid because every geometry in these tests is of kind 1.
CGExpSimpleGeometry* Simple(const GeometryPtr& g)
{
    return static_cast<CGExpSimpleGeometry*>(g.Get());
}

class ExpGeometryRecord : public qxtest::ExpRecordTest {
protected:
    // The used count is the number of bytes the read should take; callers pass the record length
    // and may add trailing bytes the reader must leave.
    GeometryPtr ReadFrom(const std::string& bytes, int64_t used) { return ReadBack(&ReadExpGeometry, bytes, used); }
    std::string Write(const CGExpGeometry& g)
    {
        return WrittenBy([&](CGFile* f) { return WriteRecord(g, *f); });
    }
};

TEST_F(ExpGeometryRecord, TheWriterMakesVersionThreeByHand)
{
    CGExpSimpleGeometry g;
    g.SetName(u"door");
    g.SetMatrix(MatrixOf(kTranslate));
    auto group = SampleGroup();
    ASSERT_TRUE(g.SetFaceGroup(group.Get()));
    g.SetColor(0x80C0FFEEu);
    g.SetAlpha(0.5f);
    g.SetDynamicVB(true);

    // Head, the group record, then the version-2 fields (colour word, alpha float) and the
    // version-3 dynamic-buffer byte, in that order.
    const std::string golden =
        Head(3, kTranslate, 1).Raw(SampleGroupBytes().bytes).U32(0x80C0FFEEu).F32(0.5f).U8(1).bytes;
    EXPECT_EQ(Write(g), golden);
}

// Version 1 ends after the face group, version 2 adds colour and alpha,
// version 3 the dynamic-buffer byte. Each is read from hand-written bytes and
// written back as version 3 with what it lacked at the defaults.
TEST_F(ExpGeometryRecord, EveryVersionReadsWhatItHoldsAndWritesBackAsVersionThree)
{
    const std::string group = SampleGroupBytes().bytes;
    struct VersionCase {
        int32_t version;
        std::string tail;  // after the face group
        uint32_t color;
        float alpha;
        bool dynamic;
    };
    // Version 1 expects the defaults: colour 0xFFFFFFFF, alpha 1 and no dynamic buffer.
    const VersionCase cases[] = {
        {1, "", 0xFFFFFFFFu, 1.0f, false},
        {2, LeRecord().U32(0x11223344u).F32(0.25f).bytes, 0x11223344u, 0.25f, false},
        {3, LeRecord().U32(0x11223344u).F32(0.25f).U8(1).bytes, 0x11223344u, 0.25f, true},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string bytes = Head(c.version, kTranslate, 1).bytes + group + c.tail;
        // The trailing "more" must stay unread, so the reader has to stop exactly where the record
        // ends.
        GeometryPtr g = ReadFrom(bytes + "more", static_cast<int64_t>(bytes.size()));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GetKind(), 1);
        EXPECT_EQ(std::u16string(g->GetName()), u"door");
        auto* s = Simple(g);
        EXPECT_EQ(s->GetMatrix(), MatrixOf(kTranslate));
        EXPECT_EQ(s->GetColor(), c.color);
        EXPECT_EQ(s->GetAlpha(), c.alpha);
        EXPECT_EQ(s->GetDynamicVB(), c.dynamic);

        // GetFaceGroup hands out an extra reference (the count goes from 2 to 3 in
        // FaceGroupsAndNamesChangeHands), so Adopt takes it and gives it back at the end of the
        // scope.
        auto faces = CRefPtr<TVFG>::Adopt(s->GetFaceGroup());
        ASSERT_TRUE(faces);
        ASSERT_EQ(faces->GetFaceCount(), 2u);
        EXPECT_EQ(faces->GetFaces()[1].v[2].color, 0x80FFFFFFu);
        EXPECT_EQ(faces->GetFaces()[1].v[1].x, 108.0f);
        ASSERT_NE(faces->GetMaterial(), nullptr);
        EXPECT_EQ(faces->GetMaterial()->GetKind(), nEMK_Simple);

        // Whatever version was read, the writer emits version 3 with the case's colour, alpha and
        // flag.
        EXPECT_EQ(Write(*g), Head(3, kTranslate, 1).bytes + group +
                                 LeRecord().U32(c.color).F32(c.alpha).U8(c.dynamic ? 1 : 0).bytes);
    }
}

TEST_F(ExpGeometryRecord, PresenceWordsCountAsSetWhenNotZero)
{
    // A has-group word of -7 and a has-material word of 0x100 must both count as present.
    const std::string bytes =
        Head(3, kIdentity, -7).Raw(SampleGroupBytes(0x100).bytes).U32(0xFFFFFFFFu).F32(1.0f).U8(0).bytes;
    GeometryPtr g = ReadFrom(bytes, static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(g);
    auto group = CRefPtr<TVFG>::Adopt(Simple(g)->GetFaceGroup());
    ASSERT_TRUE(group);
    EXPECT_NE(group->GetMaterial(), nullptr);
    EXPECT_EQ(group->GetFaceCount(), 2u);
}

TEST_F(ExpGeometryRecord, WithoutFaceGroupNothingFollowsTheWord)
{
    const std::string bytes = Head(3, kIdentity, 0).U32(0xFFFFFFFFu).F32(1.0f).U8(0).bytes;
    GeometryPtr g = ReadFrom(bytes, static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(g);
    EXPECT_EQ(Simple(g)->GetFaceGroup(), nullptr);
    // With no faces the depth is the sentinel 1e38f, with or without a matrix.
    EXPECT_EQ(g->GetMinZ(), 1e38f);
    EXPECT_EQ(g->GetMinZTransformed(MatrixOf(kTranslate)), 1e38f);
    EXPECT_EQ(Write(*g), bytes);
}

// Empty groups: no material word's record, a count of 0 (a negative count
// reads as 0) and no face bytes.
TEST_F(ExpGeometryRecord, EmptyGroupsReadAndWriteNoFaces)
{
    // Whatever count was read, the writer puts material word 0 and a face count of 0.
    const std::string written = Head(3, kIdentity, 1).I32(0).I32(0).U32(0xFFFFFFFFu).F32(1.0f).U8(0).bytes;
    for (int32_t count : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        const std::string bytes = Head(3, kIdentity, 1).I32(0).I32(count).U32(0xFFFFFFFFu).F32(1.0f).U8(0).bytes;
        GeometryPtr g = ReadFrom(bytes, static_cast<int64_t>(bytes.size()));
        ASSERT_TRUE(g);
        auto group = CRefPtr<TVFG>::Adopt(Simple(g)->GetFaceGroup());
        ASSERT_TRUE(group);
        EXPECT_EQ(group->GetFaceCount(), 0u);
        EXPECT_EQ(group->GetMaterial(), nullptr);
        EXPECT_EQ(group->GetMinZ(), 1e38f);
        EXPECT_EQ(Write(*g), written);
    }
}

TEST_F(ExpGeometryRecord, OtherKindsConsumeOnlyTheirFourBytes)
{
    for (int32_t kind : {0, 2, -1}) {
        std::string bytes = Head(3, kIdentity, 0).bytes;
        // Only the first four bytes change; used is 4, so a refused kind must not read past its
        // kind word.
        bytes.replace(0, 4, LeRecord().I32(kind).bytes);
        EXPECT_FALSE(ReadFrom(bytes, 4)) << kind;
    }
    // Only kind 1 has a geometry class; CreateExpGeometry(2) gives nothing.
    EXPECT_EQ(CreateExpGeometry(2), nullptr);
}

// The face group is checked before anything is allocated, and a group that
// cannot be read fails the geometry instead of leaving the rest of the record
// to be read from the wrong place.
TEST_F(ExpGeometryRecord, AFaceGroupThatCannotBeReadFailsTheGeometry)
{
    const std::string tail = LeRecord().U32(0xFFFFFFFFu).F32(1.0f).U8(0).bytes;
    struct BadGroup {
        const char* what;
        std::string group;
    };
    const BadGroup cases[] = {
        {"more faces than bytes", LeRecord().I32(0).I32(3).Raw(std::string(72 * 2, '\0')).bytes},
        // 3.6 GB of faces: the bytes left refuse it before any allocation.
        {"a huge count", LeRecord().I32(0).I32(50'000'000).bytes},
        {"the largest count", LeRecord().I32(0).I32(0x7FFFFFFF).bytes},
        {"an unknown material kind", LeRecord().I32(1).I32(9).I32(0).bytes},
        {"a material cut short", LeRecord().I32(1).I32(1).I32(3).Str(u"tex.png").bytes},
    };
    for (const BadGroup& c : cases) {
        qxtest::FileWith in(m_dir, Head(3, kIdentity, 1).bytes + c.group + tail);
        EXPECT_EQ(qxtest::ReadOn(in.f, &ReadExpGeometry), nullptr) << c.what;
    }
}

TEST_F(ExpGeometryRecord, MissingOrClosedStreamsReadAndWriteNothing)
{
    // A default-constructed CGFile is not open, so every read and write on it fails.
    CGFile closed;
    EXPECT_EQ(qxtest::ReadOn(closed, &ReadExpGeometry), nullptr);
    CGExpSimpleGeometry g;
    EXPECT_FALSE(WriteRecord(g, closed));
    EXPECT_FALSE(ReadRecord(g, closed));
    TVFG group;
    EXPECT_FALSE(WriteRecord(group, closed));
    EXPECT_FALSE(ReadRecord(group, closed));
}

TEST_F(ExpGeometryRecord, AWriteThatFailsIsReported)
{
    CGExpSimpleGeometry g;
    g.SetName(u"door");
    auto group = SampleGroup();
    g.SetFaceGroup(group.Get());
    // The helper gets the full record length and a label for its failure messages.
    ExpectShortWritesFail([&](CGFile* f) { return WriteRecord(g, *f); }, Write(g).size(), "geometry");
}

TEST_F(ExpGeometryRecord, AGroupReadsAndWritesItsOwnRecord)
{
    const std::string bytes = SampleGroupBytes().bytes;
    auto group = SampleGroup();
    EXPECT_EQ(WrittenBy([&](CGFile* f) { return WriteRecord(*group, *f); }), bytes);
    TVFG back;
    // A face already in the group before the read; the count of 2 afterwards shows the read
    // replaces the faces rather than adding to them.
    back.AddFace(FaceAt(1, 1, 1, 0));
    qxtest::FileWith in(m_dir, bytes);
    ASSERT_TRUE(ReadRecord(back, in.f));
    EXPECT_EQ(back.GetFaceCount(), 2u);
    EXPECT_EQ(WrittenBy([&](CGFile* f) { return WriteRecord(back, *f); }), bytes);
}

TEST(ExpGeometry, DepthIsTheSmallestVertexZ)
{
    CGExpSimpleGeometry g;
    EXPECT_EQ(g.GetMinZ(), 1e38f);
    auto group = SampleGroup();  // depths 5, 6, 7 and -3, -2, -1
    g.SetFaceGroup(group.Get());
    EXPECT_EQ(g.GetMinZ(), -3.0f);

    // Own matrix on the left: scale z by 2, then move z by 10.
    CGMatrix scale;
    // With the own matrix first: the smallest z, -3, becomes -6, and the move gives 4; the group
    // alone with only the move gives -3 + 10 = 7.
    scale.SetScaling(1, 1, 2);
    g.SetMatrix(scale);
    CGMatrix move;
    move.SetTranslation(0, 0, 10);
    EXPECT_EQ(g.GetMinZTransformed(move), 4.0f);
    EXPECT_EQ(group->GetMinZTransformed(move), 7.0f);
}

TEST(ExpGeometry, AppendMovesTheOtherFacesByItsMatrix)
{
    CGExpSimpleGeometry target;
    target.SetMatrix(MatrixOf(kTranslate));  // never applied to appended faces
    CGExpSimpleGeometry other;
    other.SetMatrix(MatrixOf(kTranslate));
    auto group = SampleGroup();
    other.SetFaceGroup(group.Get());

    // The target has no group, so Append has to make one from the other's faces.
    ASSERT_TRUE(target.Append(&other));
    auto faces = CRefPtr<TVFG>::Adopt(target.GetFaceGroup());
    ASSERT_TRUE(faces);
    ASSERT_EQ(faces->GetFaceCount(), 2u);
    for (uint32_t f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k) {
            const CVertexCT1& a = faces->GetFaces()[f].v[k];
            const CVertexCT1& b = group->GetFaces()[f].v[k];
            // Each vertex goes through the other's matrix: x + 10, y + 20, z, colour, u and v
            // unchanged.
            EXPECT_EQ(a.x, b.x + 10);
            EXPECT_EQ(a.y, b.y + 20);
            EXPECT_EQ(a.z, b.z);
            EXPECT_EQ(a.color, b.color);
            EXPECT_EQ(a.u, b.u);
            EXPECT_EQ(a.v, b.v);
        }
    // An empty target takes the other's description, shared.
    EXPECT_EQ(faces->GetMaterial(), group->GetMaterial());
    EXPECT_EQ(group->GetMaterial()->GetRefCount(), 2);  // one for each group
    // The source is left as it was.
    EXPECT_EQ(group->GetFaces()[0].v[0].x, 0.0f);
}

TEST(ExpGeometry, AppendKeepsItsOwnMaterialAndCanAppendItself)
{
    CGExpSimpleGeometry g;
    auto own = CRefPtr<TVFG>::Adopt(new TVFG);
    auto material = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(nEMK_Mask));
    own->SetMaterial(material.Get());
    for (int i = 0; i < 7; ++i)  // one short of the first growth
        own->AddFace(FaceAt(static_cast<float>(i), 0, 0, 0));
    g.SetFaceGroup(own.Get());

    CGExpSimpleGeometry other;
    auto group = SampleGroup();
    other.SetFaceGroup(group.Get());
    // The target keeps its mask material; the 2 faces of the sample group are added to its 7.
    ASSERT_TRUE(g.Append(&other));
    EXPECT_EQ(own->GetMaterial(), material.Get());
    EXPECT_EQ(own->GetFaceCount(), 9u);

    // Appending itself doubles the faces, even across a growth.
    g.SetMatrix(MatrixOf(kTranslate));
    // The 9 faces are copied again through kTranslate: face 9 is face 0 moved to x = 0 + 10, face
    // 17 is face 8 (the sample's second face) with vertex 1 at y = 50 + 20.
    ASSERT_TRUE(g.Append(&g));
    ASSERT_EQ(own->GetFaceCount(), 18u);
    EXPECT_EQ(own->GetFaces()[9].v[0].x, 10.0f);
    EXPECT_EQ(own->GetFaces()[17].v[1].y, 50.0f + 20.0f);

    // A null source fails; a source with no face group succeeds and adds nothing.
    EXPECT_FALSE(g.Append(nullptr));
    CGExpSimpleGeometry empty;
    EXPECT_TRUE(g.Append(&empty));
    EXPECT_EQ(own->GetFaceCount(), 18u);
}

TEST(ExpGeometry, GroupsGrowByTheirStep)
{
    TVFG group;
    EXPECT_TRUE(group.AddFace(FaceAt(0, 0, 0, 0)));
    // One face needed plus a step of 8 gives a capacity of 9.
    EXPECT_EQ(group.GetFaceCapacity(), 9u);  // the face needed plus the grow step
    EXPECT_TRUE(group.GrowFaces(5));
    // Asking for less than the capacity leaves it as it is.
    EXPECT_EQ(group.GetFaceCapacity(), 9u);
    EXPECT_TRUE(group.GrowFaces(20));
    // 20 asked for plus the step of 8 gives 28, and the face already held survives the growth.
    EXPECT_EQ(group.GetFaceCapacity(), 28u);
    EXPECT_EQ(group.GetFaceCount(), 1u);
    EXPECT_EQ(group.GetFaces()[0].v[1].x, 8.0f);
    // A request of 0xFFFFFFFF is refused and the capacity stays at 28.
    EXPECT_FALSE(group.GrowFaces(0xFFFFFFFFu));
    EXPECT_EQ(group.GetFaceCapacity(), 28u);
}

TEST(ExpGeometry, FaceGroupsAndNamesChangeHands)
{
    CGExpSimpleGeometry g;
    auto group = SampleGroup();
    ASSERT_TRUE(g.SetFaceGroup(group.Get()));
    // SampleGroup's reference plus the one the geometry takes.
    EXPECT_EQ(group->GetRefCount(), 2);
    TVFG* got = g.GetFaceGroup();
    EXPECT_EQ(got, group.Get());
    EXPECT_EQ(group->GetRefCount(), 3);
    got->Release();
    // Setting null returns false but still lets go of the group, leaving only the test's
    // reference.
    EXPECT_FALSE(g.SetFaceGroup(nullptr));
    EXPECT_EQ(g.GetFaceGroup(), nullptr);
    EXPECT_EQ(group->GetRefCount(), 1);

    g.SetName(u"first");
    // The narrow name replaces the wide one.
    g.SetNameNarrow("second");
    EXPECT_EQ(std::u16string(g.GetName()), u"second");

    // Clear lets the group go and resets the matrix; colour, alpha and the
    // flag stay.
    g.SetFaceGroup(group.Get());
    g.SetMatrix(MatrixOf(kTranslate));
    g.SetColor(0x12345678u);
    g.SetAlpha(0.5f);
    g.SetDynamicVB(true);
    g.Clear();
    EXPECT_EQ(group->GetRefCount(), 1);
    EXPECT_EQ(g.GetFaceGroup(), nullptr);
    EXPECT_EQ(g.GetMatrix(), MatrixOf(kIdentity));
    EXPECT_EQ(std::u16string(g.GetName()), u"");
    EXPECT_EQ(g.GetColor(), 0x12345678u);
    EXPECT_EQ(g.GetAlpha(), 0.5f);
    EXPECT_TRUE(g.GetDynamicVB());
}

} // namespace
