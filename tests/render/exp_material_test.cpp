// Material descriptions: each kind's record against bytes written by hand,
// older versions with the fields they lack left at their defaults, the kind
// family and its editor lists, Clear, and the failures.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "exp_test_records.h"
#include "render/exp_material.h"

using namespace QX20;
using qxtest::LeRecord;

namespace {

using MaterialPtr = CRefPtr<CGExpMaterial>;

// Unchecked downcast; the caller must know the material's kind.
template <class T>
T* As(const MaterialPtr& m)
{
    return static_cast<T*>(m.Get());
}

// The twelve render values of a particle record, none at its default.
LeRecord ParticleStates(LeRecord r)
{
    // The same twelve values as SetParticleStates, in the order of s_arrStates; the two lists must
    // stay in step.
    for (int32_t v : {1, 0, 1, 0, 2, 4, 7, 3, 1, 3, 0, 2})
        r.I32(v);
    return r;
}

void SetParticleStates(CGParticleExpMaterial& m)
{
    const int32_t values[12] = {1, 0, 1, 0, 2, 4, 7, 3, 1, 3, 0, 2};
    for (int i = 0; i < CGParticleExpMaterial::kStateCount; ++i)
        m.*CGParticleExpMaterial::s_arrStates[i].pMember = values[i];
    m.m_pTexDiffuse.Assign(u"spark.png");
    m.m_pTexDiffuse_mask.Assign(u"spark_a.png");
    m.m_vColor = {0.5f, 0.25f, 0.125f, 0.75f};
}

// A kind-2 record after its kind, with the values SetParticleStates sets.
LeRecord ParticleRecord(int32_t version)
{
    // Version word, twelve state words, diffuse and mask names; the colour exists only from
    // version 2.
    LeRecord r = ParticleStates(LeRecord().I32(version));
    r.Str(u"spark.png").Str(u"spark_a.png");
    if (version >= 2)
        r.Color(0.5f, 0.25f, 0.125f, 0.75f);
    return r;
}

struct KindCase {
    const char* what;
    int kind;
    std::function<void(CGExpMaterial&)> fill;  // every field away from its default
    std::string golden;                       // kind and record, by hand
};

std::vector<KindCase> KindCases()
{
    // Listed in kind order 1 to 6, so index 5 is the wave case used by
    // WaveTakesItsCommonSpeedFromTheLastFourBytes.
    return {
        {"simple", 1,
         [](CGExpMaterial& m) {
             auto& s = static_cast<CGSimpleExpMaterial&>(m);
             s.m_pTexDiffuse.Assign(u"bg.png");
             s.m_pTexDiffuse_mask.Assign(u"bg_a.png");
             s.m_blDrawFiltered = false;
             s.m_vColor = {0.5f, 0.25f, 1.0f, 0.75f};
         },
         LeRecord().I32(1).I32(3).Str(u"bg.png").Str(u"bg_a.png").U8(0).Color(0.5f, 0.25f, 1.0f, 0.75f).bytes},
        {"particle", 2, [](CGExpMaterial& m) { SetParticleStates(static_cast<CGParticleExpMaterial&>(m)); },
         LeRecord().I32(2).Raw(ParticleRecord(2).bytes).bytes},
        {"mask", 3,
         [](CGExpMaterial& m) {
             auto& s = static_cast<CGMaskExpMaterial&>(m);
             s.m_vColor = {0.0f, 0.5f, 1.0f, 0.25f};
             s.m_pTexBtm.Assign(u"b.png");
             s.m_pTexBtm_mask.Assign(u"ba.png");
             s.m_pTexMask.Assign(u"m.png");
             s.m_pTexTop.Assign(u"t.png");
             s.m_pTexTop_mask.Assign(u"ta.png");
         },
         LeRecord()
             .I32(3)
             .I32(1)
             .Color(0.0f, 0.5f, 1.0f, 0.25f)
             .Str(u"b.png")
             .Str(u"ba.png")
             .Str(u"m.png")
             .Str(u"t.png")
             .Str(u"ta.png")
             .bytes},
        {"electric", 4,
         [](CGExpMaterial& m) {
             auto& s = static_cast<CGElectricExpMaterial&>(m);
             s.m_fGlowStrength = 1.0f;
             s.m_fHeight = 2.0f;
             s.m_fGlowFallOff = 3.0f;
             s.m_fSpeed = 4.0f;
             s.m_fSampleDist = 5.0f;
             s.m_fAmbientGlow = 6.0f;
             s.m_fAmbientGlowHeightScale = 7.0f;
             s.m_fVertNoise = 8.0f;
             s.m_vColor = {0.25f, 0.5f, 0.75f, 1.0f};
             s.m_pTexNoise.Assign(u"noise.png");
         },
         LeRecord()
             .I32(4)
             .I32(2)
             .F32(1.0f).F32(2.0f).F32(3.0f).F32(4.0f).F32(5.0f).F32(6.0f).F32(7.0f).F32(8.0f)
             .Color(0.25f, 0.5f, 0.75f, 1.0f)
             .Str(u"noise.png")
             .bytes},
        {"spot light", 5,
         [](CGExpMaterial& m) {
             auto& s = static_cast<CGSpotLightExpMaterial&>(m);
             s.m_vColorDark = {0.125f, 0.25f, 0.375f, 0.5f};
             s.m_vColorLight = {1.0f, 0.75f, 0.5f, 0.25f};
             s.m_fRadius = 100.0f;
         },
         LeRecord().I32(5).I32(1).Color(0.125f, 0.25f, 0.375f, 0.5f).Color(1.0f, 0.75f, 0.5f, 0.25f).F32(100.0f).bytes},
        {"wave", 6,
         [](CGExpMaterial& m) {
             auto& s = static_cast<CGWaveExpMaterial&>(m);
             SetParticleStates(s);
             s.m_vWaveSize = {4.0f, 3.5f};
             s.m_vWaveSpeed = {6.0f, 7.0f};
             s.m_fCommonSpeed = 0.5f;
             s.m_fAlphaBase = 0.25f;
             s.m_fSinAlphaFactor = 0.75f;
             s.m_fSinAlphaArg1 = 10.0f;
             s.m_fSinAlphaTimeSpeed = 20.0f;
         },
         LeRecord()
             .I32(6)
             .Raw(ParticleRecord(2).bytes)
             .I32(1)
             .F32(4.0f).F32(3.5f)
             .F32(6.0f).F32(7.0f)
             .F32(0.25f).F32(0.75f).F32(10.0f).F32(20.0f)
             .F32(0.5f)  // the common speed, last
             .bytes},
    };
}

class ExpMaterialRecord : public qxtest::ExpRecordTest {
protected:
    MaterialPtr ReadFrom(const std::string& bytes, int64_t used) { return ReadBack(&ReadExpMaterial, bytes, used); }
};

TEST_F(ExpMaterialRecord, EveryKindWritesItsHandWrittenBytesAndReadsThemBack)
{
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.what);
        // CreateExpMaterial returns a new reference, which Adopt takes over.
        MaterialPtr m = MaterialPtr::Adopt(CreateExpMaterial(c.kind));
        ASSERT_TRUE(m);
        c.fill(*m);
        EXPECT_EQ(WrittenBy([&](CGFile* f) { return WriteRecord(*m, *f); }), c.golden);

        // Every field is away from its default, so a field the reader missed
        // would come out of the writer as its default.
        const std::string sentinel = LeRecord().I32(0x5EED).bytes;
        MaterialPtr back = ReadFrom(c.golden + sentinel, static_cast<int64_t>(c.golden.size()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetKind(), c.kind);
        // A material just read is held by its caller alone.
        EXPECT_EQ(back->GetRefCount(), 1);
        EXPECT_EQ(WrittenBy([&](CGFile* f) { return WriteRecord(*back, *f); }), c.golden);
    }
}

TEST_F(ExpMaterialRecord, WaveTakesItsCommonSpeedFromTheLastFourBytes)
{
    const std::string golden = KindCases()[5].golden;
    MaterialPtr m = ReadFrom(golden, static_cast<int64_t>(golden.size()));
    ASSERT_TRUE(m);
    auto* wave = As<CGWaveExpMaterial>(m);
    EXPECT_EQ(wave->m_fCommonSpeed, 0.5f);
    EXPECT_EQ(wave->m_fAlphaBase, 0.25f);
    EXPECT_EQ(wave->m_fSinAlphaTimeSpeed, 20.0f);
    EXPECT_EQ(wave->m_vWaveSize, (CGVector2{4.0f, 3.5f}));
    EXPECT_EQ(wave->m_vWaveSpeed, (CGVector2{6.0f, 7.0f}));
    // 7 appears only seventh among the twelve state values, so this shows the particle part is
    // read in table order.
    EXPECT_EQ(wave->g_dwColorOp, 7);
    EXPECT_EQ(wave->m_pTexDiffuse_mask.Compare(u"spark_a.png"), 0);
}

// Older records: read, checked, and written again in the newest form with the
// missing fields at their defaults.
TEST_F(ExpMaterialRecord, OlderVersionsKeepTheDefaultsOfWhatTheyLack)
{
    // The colour that records without one get.
    const std::string white = LeRecord().Color(1.0f, 1.0f, 1.0f, 1.0f).bytes;
    struct OldCase {
        const char* what;
        std::string old;     // kind and record
        std::string newest;  // what the writer makes of it
        std::function<void(const CGExpMaterial&)> check;
    };
    const OldCase cases[] = {
        {"simple 1: filtered, white", LeRecord().I32(1).I32(1).Str(u"a.png").Str(u"").bytes,
         LeRecord().I32(1).I32(3).Str(u"a.png").Str(u"").U8(1).Raw(white).bytes,
         [](const CGExpMaterial& m) {
             EXPECT_TRUE(static_cast<const CGSimpleExpMaterial&>(m).m_blDrawFiltered);
         }},
        {"simple 2: the filter byte, no colour", LeRecord().I32(1).I32(2).Str(u"a.png").Str(u"b.png").U8(0).bytes,
         LeRecord().I32(1).I32(3).Str(u"a.png").Str(u"b.png").U8(0).Raw(white).bytes,
         [](const CGExpMaterial& m) {
             const auto& s = static_cast<const CGSimpleExpMaterial&>(m);
             EXPECT_FALSE(s.m_blDrawFiltered);
             EXPECT_EQ(s.m_vColor, (CGColor{1.0f, 1.0f, 1.0f, 1.0f}));
         }},
        {"particle 1: white", LeRecord().I32(2).Raw(ParticleRecord(1).bytes).bytes,
         LeRecord().I32(2).Raw(ParticleStates(LeRecord().I32(2)).bytes).Str(u"spark.png").Str(u"spark_a.png").Raw(white).bytes,
         [](const CGExpMaterial& m) {
             EXPECT_EQ(static_cast<const CGParticleExpMaterial&>(m).m_vColor, (CGColor{1.0f, 1.0f, 1.0f, 1.0f}));
         }},
        {"electric 1: no noise file",
         LeRecord().I32(4).I32(1).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).F32(7).F32(8).Raw(white).bytes,
         LeRecord().I32(4).I32(2).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).F32(7).F32(8).Raw(white).Str(u"").bytes,
         [](const CGExpMaterial& m) {
             EXPECT_FALSE(static_cast<const CGElectricExpMaterial&>(m).m_pTexNoise.HasText());
         }},
        {"wave over a particle record of version 1",
         LeRecord().I32(6).Raw(ParticleRecord(1).bytes).I32(1).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).F32(7).F32(8).F32(9).bytes,
         LeRecord()
             .I32(6)
             .Raw(ParticleStates(LeRecord().I32(2)).bytes)
             .Str(u"spark.png")
             .Str(u"spark_a.png")
             .Raw(white)
             .I32(1)
             .F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).F32(7).F32(8).F32(9)
             .bytes,
         [](const CGExpMaterial& m) {
             EXPECT_EQ(static_cast<const CGWaveExpMaterial&>(m).m_fCommonSpeed, 9.0f);
         }},
    };
    for (const OldCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The trailing "tail" must stay unread.
        MaterialPtr m = ReadFrom(c.old + "tail", static_cast<int64_t>(c.old.size()));
        ASSERT_TRUE(m);
        c.check(*m);
        EXPECT_EQ(WrittenBy([&](CGFile* f) { return WriteRecord(*m, *f); }), c.newest);
    }
}

TEST_F(ExpMaterialRecord, NewDescriptionsHoldTheirDefaults)
{
    MaterialPtr simple = MaterialPtr::Adopt(CreateExpMaterial(1));
    EXPECT_TRUE(As<CGSimpleExpMaterial>(simple)->m_blDrawFiltered);
    EXPECT_EQ(As<CGSimpleExpMaterial>(simple)->m_vColor, (CGColor{1, 1, 1, 1}));

    // Direct3D linear filter, depth test on, depth write off, blending with
    // source alpha over inverse source alpha, texture x diffuse for both.
    MaterialPtr particle = MaterialPtr::Adopt(CreateExpMaterial(2));
    const auto* p = As<CGParticleExpMaterial>(particle);
    // Defaults in s_arrStates order; the existing comment above names them in that order.
    const int32_t expected[12] = {2, 1, 0, 1, 5, 6, 4, 2, 0, 4, 2, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(p->*CGParticleExpMaterial::s_arrStates[i].pMember, expected[i]) << i;
    EXPECT_EQ(std::u16string(CGParticleExpMaterial::s_arrStates[0].pszName), u"g_dwTexFilter");
    EXPECT_EQ(std::u16string(CGParticleExpMaterial::s_arrStates[11].pszName), u"g_dwAlphaArg2");

    MaterialPtr wave = MaterialPtr::Adopt(CreateExpMaterial(6));
    const auto* w = As<CGWaveExpMaterial>(wave);
    // The wave kind starts from the same state defaults and colour as the particle kind.
    for (const auto& field : CGParticleExpMaterial::s_arrStates)
        EXPECT_EQ(w->*field.pMember, p->*field.pMember);
    EXPECT_EQ(w->m_vColor, p->m_vColor);
    EXPECT_EQ(w->m_vWaveSize, (CGVector2{2.0f, 1.55f}));
    EXPECT_EQ(w->m_vWaveSpeed, (CGVector2{3.0f, 5.0f}));
    EXPECT_EQ(w->m_fCommonSpeed, 1.0f);
    EXPECT_EQ(w->m_fSinAlphaArg1, 150.0f);

    MaterialPtr electric = MaterialPtr::Adopt(CreateExpMaterial(4));
    EXPECT_EQ(As<CGElectricExpMaterial>(electric)->m_fSampleDist, 0.0001f);
    EXPECT_EQ(As<CGElectricExpMaterial>(electric)->m_fAmbientGlowHeightScale, 1.15f);

    MaterialPtr spot = MaterialPtr::Adopt(CreateExpMaterial(5));
    EXPECT_EQ(As<CGSpotLightExpMaterial>(spot)->m_vColorDark, (CGColor{0, 0, 0, 1}));
    EXPECT_EQ(As<CGSpotLightExpMaterial>(spot)->m_vColorLight, (CGColor{1, 1, 1, 0}));
    EXPECT_EQ(As<CGSpotLightExpMaterial>(spot)->m_fRadius, 64.0f);

    // Kinds outside 1 to 6 give no material.
    for (int kind : {-1, 0, 7, 0x7FFFFFFF})
        EXPECT_EQ(CreateExpMaterial(kind), nullptr) << kind;
}

TEST_F(ExpMaterialRecord, ClearEmptiesWhatEachKindLoads)
{
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.what);
        MaterialPtr m = MaterialPtr::Adopt(CreateExpMaterial(c.kind));
        c.fill(*m);
        m->Clear();
        // What Clear keeps, by kind: the simple colour, the wave fields and
        // the electric values stay; everything loaded from files goes.
        LeRecord expected = LeRecord().I32(c.kind);
        switch (c.kind) {
        case 1:
            // The simple kind keeps the filter byte the fill set to 0 and its colour; only the
            // names are emptied.
            expected.I32(3).Str(u"").Str(u"").U8(0).Color(0.5f, 0.25f, 1.0f, 0.75f);
            break;
        case 2:
        case 6: {
            expected.I32(2);
            for (const auto& field : CGParticleExpMaterial::s_arrStates)
                expected.I32(field.nDefault);
            expected.Str(u"").Str(u"").Color(1, 1, 1, 1);
            if (c.kind == 6)
                expected.I32(1).F32(4.0f).F32(3.5f).F32(6.0f).F32(7.0f).F32(0.25f).F32(0.75f).F32(10.0f).F32(20.0f).F32(0.5f);
            break;
        }
        case 3:
            // The mask colour stays; all five names are emptied.
            expected.I32(1).Color(0.0f, 0.5f, 1.0f, 0.25f).Str(u"").Str(u"").Str(u"").Str(u"").Str(u"");
            break;
        case 4:
            expected.I32(2).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).F32(7).F32(8).Color(0.25f, 0.5f, 0.75f, 1.0f).Str(u"");
            break;
        case 5:
            // Clear changes nothing a spot light writes, so the output equals the golden bytes.
            expected = LeRecord().Raw(c.golden);
            break;
        }
        EXPECT_EQ(WrittenBy([&](CGFile* f) { return WriteRecord(*m, *f); }), expected.bytes);
    }
}

TEST_F(ExpMaterialRecord, AnUnknownKindConsumesOnlyItsFourBytes)
{
    for (int32_t kind : {0, 7, -1}) {
        // used is 4: an unknown kind must be refused after its kind word, leaving the version and
        // name unread.
        EXPECT_FALSE(ReadFrom(LeRecord().I32(kind).I32(3).Str(u"x").bytes, 4)) << kind;
    }
}

TEST_F(ExpMaterialRecord, MissingOrClosedStreamsReadAndWriteNothing)
{
    CGFile closed;
    EXPECT_EQ(qxtest::ReadOn(closed, &ReadExpMaterial), nullptr);
    MaterialPtr m = MaterialPtr::Adopt(CreateExpMaterial(1));
    EXPECT_FALSE(WriteRecord(*m, closed));
    EXPECT_FALSE(ReadRecord(*m, closed));
}

// A record cut anywhere is refused as a whole, so the record that holds it
// does not read on from the wrong place.
TEST_F(ExpMaterialRecord, ARecordCutShortIsRefused)
{
    for (const KindCase& c : KindCases()) {
        // Every length from the kind word alone up to one byte short of the whole record must be
        // refused.
        for (size_t len = 4; len < c.golden.size(); ++len) {
            qxtest::FileWith in(m_dir, c.golden.substr(0, len));
            EXPECT_EQ(qxtest::ReadOn(in.f, &ReadExpMaterial), nullptr) << c.what << " cut at " << len;
        }
    }
}

TEST_F(ExpMaterialRecord, AWriteThatFailsIsReported)
{
    for (const KindCase& c : KindCases()) {
        MaterialPtr m = MaterialPtr::Adopt(CreateExpMaterial(c.kind));
        c.fill(*m);
        // The helper gets the full record length and the case name for its failure messages.
        ExpectShortWritesFail([&](CGFile* f) { return WriteRecord(*m, *f); }, c.golden.size(), c.what);
    }
}

TEST(ExpMaterialKinds, EditorListsNameSixKinds)
{
    const char16_t* names[] = {u"GSimpleExpMaterial",    u"GParticleExpMaterial", u"GMaskExpMaterial",
                               u"GElectricExpMaterial", u"GSpotLightExpMaterial", u"GWaveExpMaterial"};
    for (int i = 0; i < 6; ++i) {
        // Editor index i maps to kind i + 1.
        EXPECT_EQ(GetExpMaterialKindByIndex(i), i + 1);
        EXPECT_EQ(std::u16string(GetExpMaterialKindName(i + 1)), names[i]);
    }
    for (int index : {-1, 6, 100})
        EXPECT_EQ(GetExpMaterialKindByIndex(index), 0x7FFFFFFF) << index;
    for (int kind : {0, 7, -1})
        EXPECT_EQ(GetExpMaterialKindName(kind), nullptr) << kind;
}

} // namespace
