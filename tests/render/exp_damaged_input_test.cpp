// Geometry and material records, valid ones made by the engine's writers,
// then cut and corrupted: each reader returns, answers null or a whole object
// that holds no more faces than the bytes could say, and leaks nothing (the
// sanitizers check).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "render/exp_geometry.h"
#include "render/exp_material.h"
#include "support/core_records.h"
#include "support/record_files.h"

using namespace QX20;

namespace {

struct Variant {
    std::string bytes;
    std::string what;
};

// Every prefix, sixteen seeded byte flips, and with counts, the int32 counts
// a damaged file tends to hold (huge, negative, just beyond what is left as
// UTF-16 units and faces) over every word that could be a count, kind,
// version or presence word: a value within the bytes left, at any offset
// (the records mix int32 words with single bytes), zero only where aligned.
std::vector<Variant> Damaged(const std::string& valid, bool counts, uint32_t seed = 20240611)
{
    std::vector<Variant> out;
    const size_t n = valid.size();
    for (size_t len = 0; len < n; ++len)
        out.push_back({valid.substr(0, len), "cut at " + std::to_string(len)});
    std::mt19937 rng(seed);
    for (int i = 0; i < 16 && n > 0; ++i) {
        std::string s = valid;
        const size_t at = rng() % n;
        s[at] = static_cast<char>(s[at] ^ static_cast<char>(1 + rng() % 255));
        out.push_back({std::move(s), "flip at " + std::to_string(at)});
    }
    for (size_t at = 0; counts && at + 4 <= n; ++at) {
        const uint32_t left = static_cast<uint32_t>(n - at - 4);
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k)
            word |= static_cast<uint32_t>(static_cast<uint8_t>(valid[at + k])) << (8 * k);
        if (word > left || (word == 0 && at % 4 != 0))
            continue;
        for (uint32_t v : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x40000000u, left / 2 + 1, left / 72 + 1}) {
            std::string s = valid;
            for (int k = 0; k < 4; ++k)
                s[at + k] = static_cast<char>(v >> (8 * k));
            out.push_back({std::move(s), "int32 " + std::to_string(v) + " at " + std::to_string(at)});
        }
    }
    return out;
}

class DamagedExpInput : public qxtest::FileLayerTest {
protected:
    std::string Build(const std::function<bool(CGFile*)>& write, bool scrambled)
    {
        {
            CGFile f;
            f.SetScrambled(scrambled);
            EXPECT_TRUE(f.Create(Path("valid.bin").c_str()));
            EXPECT_TRUE(write(&f));
        }
        return Get("valid.bin");
    }

    // The valid bytes must read back; then every damaged variant is read. A
    // scrambled file garbles a patched count anyway: cuts and flips serve it.
    void Sweep(const std::string& valid, bool scrambled, const std::function<bool(CGFile&, const std::string&)>& read)
    {
        {
            qxtest::FileWith in(m_dir, valid);
            ASSERT_TRUE(read(in.f, "valid")) << "the valid record does not read back";
        }
        for (const Variant& v : Damaged(valid, !scrambled)) {
            qxtest::FileWith in(m_dir, v.bytes);
            read(in.f, v.what);
            if (HasFatalFailure())
                return;
        }
    }
};

CGExpFace Face(float x)
{
    return {{{x, 0, 1, 0xFF00FF00u, 0, 0}, {x + 4, 0, 2, 0xFF00FF00u, 1, 0}, {x, 4, 3, 0xFF00FF00u, 0, 1}}};
}

TEST_F(DamagedExpInput, GeometriesAreReadWholeOrNotAtAll)
{
    // The longest material record, and enough faces that a cut lands in them.
    auto material = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(nEMK_Wave));
    static_cast<CGWaveExpMaterial*>(material.Get())->m_pTexDiffuse.Assign(u"wave.png");
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    group->SetMaterial(material.Get());
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(group->AddFace(Face(static_cast<float>(i) * 10)));
    CGExpSimpleGeometry geometry;
    geometry.SetName(u"strip");
    geometry.SetFaceGroup(group.Get());

    for (bool scrambled : {false, true}) {
        SCOPED_TRACE(scrambled ? "scrambled" : "plain");
        const std::string valid = Build([&](CGFile* f) { return WriteRecord(geometry, *f); }, scrambled);
        Sweep(valid, scrambled, [&](CGFile& f, const std::string& what) {
            auto back = CRefPtr<CGExpGeometry>::Adopt(qxtest::ReadOn(f, &ReadExpGeometry));
            if (!back)
                return false;
            EXPECT_EQ(back->GetKind(), nEGK_Simple) << what;
            auto faces = CRefPtr<TVFG>::Adopt(static_cast<CGExpSimpleGeometry*>(back.Get())->GetFaceGroup());
            if (!faces)
                return false;
            const uint32_t count = faces->GetFaceCount();
            EXPECT_LE(int64_t{count} * 72, f.GetSize()) << what;
            if (count > 0) {
                volatile float last = faces->GetFaces()[count - 1].v[2].v;  // the sanitizers watch the read
                (void)last;
            }
            EXPECT_LE(back->GetMinZ(), 1e38f) << what;
            return count == 2 && faces->GetMaterial() && faces->GetMaterial()->GetKind() == nEMK_Wave;
        });
    }
}

TEST_F(DamagedExpInput, MaterialsAreReadWholeOrNotAtAll)
{
    for (int kind = nEMK_Simple; kind <= nEMK_Wave; ++kind) {
        SCOPED_TRACE(kind);
        auto material = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(kind));
        const std::string valid = Build([&](CGFile* f) { return WriteRecord(*material, *f); }, false);
        Sweep(valid, false, [&](CGFile& f, const std::string& what) {
            auto back = CRefPtr<CGExpMaterial>::Adopt(qxtest::ReadOn(f, &ReadExpMaterial));
            if (!back)
                return false;
            EXPECT_GE(back->GetKind(), nEMK_Simple) << what;
            EXPECT_LE(back->GetKind(), nEMK_Wave) << what;
            return back->GetKind() == kind;
        });
    }
}

} // namespace
