// Damaged records of the media objects: every cut, flipped bytes and wild
// counts are read without a crash or a leak, and a cut record never reads as whole.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/ref_counter.h"
#include "effects/effect_container.h"
#include "effects/particle_systems.h"
#include "effects/sprite_anim.h"
#include "level/object_records.h"
#include "objects/anim_object.h"
#include "objects/effect_object.h"
#include "objects/media_test_support.h"
#include "objects/ps_object.h"
#include "objects/snd_object.h"
#include "render/sound/sound_palette.h"
#include "support/damaged_input.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;

namespace {

// Each builder makes an object with nested content, so its record has inner parts that the damage
// can reach.
CRefPtr<CGLevelObject> FullPS()
{
    auto object = CRefPtr<CGPSLevelObject>::Adopt(new CGPSLevelObject());
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    ps->m_nParticlesCount = 3;
    object->SetParticleSystem(ps.Get());
    // Share hands the object back as a plain level-object reference, while the typed reference
    // adopted above is released at return.
    return CRefPtr<CGLevelObject>::Share(object.Get());
}

CRefPtr<CGLevelObject> FullAnim()
{
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
    anim->SetID(u"a");
    for (int i = 0; i < 2; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame());
        frame->m_fDelay = 0.1f;
        frame->SetMarkerID(i == 1 ? u"m" : u"");
        frame->AddLayer(CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer()).Get());
        anim->AddFrame(frame.Get());
    }
    auto object = CRefPtr<CGAnimLevelObject>::Adopt(new CGAnimLevelObject());
    object->SetAnimation(anim.Get());
    return CRefPtr<CGLevelObject>::Share(object.Get());
}

CRefPtr<CGLevelObject> FullSound()
{
    auto object = CRefPtr<CGSndLevelObject>::Adopt(new CGSndLevelObject());
    object->m_strFilename.Assign(u"x.wav");
    return CRefPtr<CGLevelObject>::Share(object.Get());
}

CRefPtr<CGLevelObject> FullPalette()
{
    auto object = CRefPtr<CGSndPaletteLevelObject>::Adopt(new CGSndPaletteLevelObject());
    auto item = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI());
    item->m_strID.Assign(u"i");
    item->m_strFilename.Assign(u"x.wav");
    object->GetPalette()->AddSound(item.Get());
    return CRefPtr<CGLevelObject>::Share(object.Get());
}

CRefPtr<CGLevelObject> FullEffect()
{
    auto root = efftest::New<CGEffectContainer>(u"root");
    efftest::TestEffect::AddVarTo(root->GetVariables(), u"v", true, CGBasicEffectLogicVariable::kFlagExternal);
    efftest::Add<CGEffectContainer>(root.Get(), u"child");
    auto object = CRefPtr<CGEffectLevelObject>::Adopt(new CGEffectLevelObject());
    object->SetEffect(root.Get());
    return CRefPtr<CGLevelObject>::Share(object.Get());
}

} // namespace

TEST(MediaDamagedRecords, ReadersSurviveEveryDamageAndRefuseEveryCut)
{
    struct Case {
        const char* name;
        std::function<CRefPtr<CGLevelObject>()> make;
    } cases[] = {{"particle", FullPS}, {"animation", FullAnim}, {"sound", FullSound},
                 {"palette", FullPalette}, {"effect", FullEffect}};
    qxtest::TempDir dir;
    qxtest::DamageLimits limits;
    // Caps how many cut points, integer rewrites and byte flips are tried for each record.
    limits.maxCuts = 48;
    limits.denseInts = 0;
    limits.intPositions = 32;
    limits.flips = 8;
    for (const Case& c : cases) {
        CRefPtr<CGLevelObject> full = c.make();
        // The written bytes start with the 4-byte type id, which RecordFile strips before reading.
        const std::string valid = qxtest::Written(dir, [&](CGFile* f) { return leveltest::WriteObject(f, *full); });
        // Releases the source object's content, since only its bytes are needed from here on.
        full->Clear();
        {
            mediatest::RecordFile file(dir, valid);
            auto back = c.make();
            // The undamaged record must read back fully, which shows that any failure below comes
            // from the damage.
            EXPECT_TRUE(leveltest::ReadInto(*back, *file.Get())) << c.name;
            back->Clear();
        }
        for (const auto& variant : qxtest::Damaged(valid, limits)) {
            // RecordFile calls substr(4), which throws on a string shorter than 4 bytes, so these
            // variants are skipped.
            if (variant.bytes.size() < 4)
                continue;
            mediatest::RecordFile file(dir, variant.bytes);
            auto back = c.make();
            const bool read = leveltest::ReadInto(*back, *file.Get());
            // This is a prefix test. Only cut records must fail to read, while flipped or
            // rewritten ones may read or fail as long as nothing crashes.
            if (variant.what.rfind("cut at ", 0) == 0) {
                EXPECT_FALSE(read) << c.name << ": " << variant.what;
            }
            // Clears whatever the read managed to build, partial content included, so the leak
            // check covers failed reads as well.
            back->Clear();
        }
    }
}
