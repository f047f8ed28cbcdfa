// Damaged animation files: every cut, flipped bytes and wild counts give an
// animation of what was read whole (or none for a file that cannot be
// opened), which then plays and writes back, without a crash or a leak.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/sprite_anim.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/renderer.h"
#include "render/sound/sound_palette.h"
#include "support/core_records.h"
#include "support/damaged_input.h"

namespace {

using namespace QX20;

// Builds a valid animation file whose bytes are damaged. The fixture provides the folder m_dir,
// and Put places each damaged variant in it.
class DamagedAnimationFile : public qxtest::FileLayerTest {
protected:
    // Two geometries with faces (one with a material), two frames with
    // layers, a marker and sound commands, and a sound palette.
    std::string Valid()
    {
        auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        anim->SetID(u"walk");
        for (const char16_t* id : {u"a", u"b"}) {
            auto faces = CRefPtr<TVFG>::Adopt(new TVFG);
            CGExpFace f{};
            f.v[1].x = 8.0f;
            f.v[2].y = 8.0f;
            faces->AddFace(f);
            // Only geometry "a" gets a material, so the damaged bytes reach both a geometry with a
            // material and one without.
            if (id[0] == u'a') {
                CGExpMaterial* m = CreateExpMaterial(nEMK_Simple);
                faces->SetMaterial(m);
                // The local reference from CreateExpMaterial is given up once the face group has
                // the material.
                m->Release();
            }
            auto group = CRefPtr<TVFGR>::Adopt(new TVFGR);
            group->Init(faces.Get(), nullptr, false);
            auto g = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
            g->SetID(id);
            g->SetFaceGroupR(group.Get());
            anim->AddGeometry(g.Get());
        }
        for (int i = 0; i < 2; ++i) {
            auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
            frame->m_fDelay = 0.1f;
            // Frame 0 gets an empty marker id and frame 1 the marker "m", so the file holds both
            // cases.
            frame->SetMarkerID(i ? u"m" : u"");
            for (int k = 0; k < 2; ++k) {
                auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
                // Layer k of each frame links to geometry k, so both frames refer by id to both
                // geometries.
                layer->SetGeometry(anim->GetGeometry(k));
                frame->AddLayer(layer.Get());
            }
            if (i == 1) {
                // The command list is enabled first, so GetSndCmd has a list to add to. Only frame
                // 1 has a command.
                frame->EnableSndCmd(true);
                auto command = CRefPtr<CGSndCmd>::Adopt(new CGSndCmd);
                command->m_nCmd = SndCmd_PlayFX;
                command->m_strSndID.Assign(u"x");
                frame->GetSndCmd()->AddCommand(command.Get());
            }
            anim->AddFrame(frame.Get());
        }
        // The palette likewise exists only after EnableSoundPalette(true).
        anim->EnableSoundPalette(true);
        auto item = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
        item->m_strID.Assign(u"x");
        anim->GetSoundPalette()->AddSound(item.Get());
        // The bytes WriteRecord put in a file under m_dir are the base from which every damaged
        // variant is made.
        return qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*anim, *f); });
    }
};

TEST_F(DamagedAnimationFile, WhatWasReadWholePlaysAndWritesBack)
{
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    const std::string valid = Valid();
    // Each variant comes with a description in what. The options bound how many cuts and integer
    // overwrites are tried.
    for (const auto& v : qxtest::Damaged(valid, {.maxCuts = 150, .denseInts = 60, .intPositions = 120,
                                                 .itemSizes = {2, 4, 20, 36, 72}})) {
        Put("damaged.sat", v.bytes);
        auto anim = CRefPtr<CGSpriteAnimation>::Adopt(
            LoadSpriteAnimationFile(renderer.Get(), u"damaged.sat"));
        // Every variant must still load as an animation, keeping whatever was read whole.
        ASSERT_TRUE(anim) << v.what;
        // Loading adds nothing: at most the valid file's two frames and two geometries.
        EXPECT_LE(anim->GetFrameCount(), 2) << v.what;
        EXPECT_LE(anim->GetGeometryCount(), 2) << v.what;
        anim->Restart();
        // 0.35 s passes both 0.1 s frames, so playing runs over whatever frames, layers and
        // markers survived.
        anim->Update(0.35f, nullptr, nullptr);
        CGRect r;
        anim->GetBoundingRect(r);
        // Even a partial animation must write back some bytes.
        EXPECT_FALSE(qxtest::Written(m_dir, [&](CGFile* f) { return WriteRecord(*anim, *f); }).empty()) << v.what;
    }
}

} // namespace
