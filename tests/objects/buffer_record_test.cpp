// Records that nest whole records of other families move the same bytes over
// a memory buffer as over a file, and read back from the buffer: a container
// holding an animation object, and a frame holding an effect object whose
// tree carries a geometry and an emitter with a material.

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_container.h"
#include "effects/effect_particle.h"
#include "effects/effect_static.h"
#include "effects/particle_systems.h"
#include "effects/sprite_anim.h"
#include "level/event_kinds.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "objects/anim_object.h"
#include "objects/container.h"
#include "objects/effect_object.h"
#include "objects/scene_objects.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "render/renderer.h"
#include "render/sound/sound_palette.h"
#include "support/core_records.h"
#include "tests/effects/tree_fixture.h"

using namespace QX20;

namespace {

// Copies exactly GetSize bytes from the start of the buffer, so the result compares directly with
// the bytes of a file.
std::string BytesOf(const CGMemBuffer& buffer)
{
    return {reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()};
}

// A triangle with a textured material, as drawables of a palette hold it.
CRefPtr<CGExpSimpleGeometryR> Picture(const char16_t* id)
{
    // The face has corners at the origin, (8, 0) and (0, 8). Its simple material names a diffuse
    // texture, so the geometry record carries a material and a texture name as well as the face.
    auto faces = CRefPtr<TVFG>::Adopt(new TVFG);
    CGExpFace face{};
    face.v[1].x = 8.0f;
    face.v[2].y = 8.0f;
    faces->AddFace(face);
    auto material = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(nEMK_Simple));
    static_cast<CGSimpleExpMaterial*>(material.Get())->m_pTexDiffuse.Assign(u"leaf.png");
    faces->SetMaterial(material.Get());
    auto group = CRefPtr<TVFGR>::Adopt(new TVFGR);
    group->Init(faces.Get(), nullptr, false);
    auto drawable = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    drawable->SetID(id);
    drawable->SetFaceGroupR(group.Get());
    return drawable;
}

// Two frames over one palette picture, a marker, a sound command and a sound palette.
CRefPtr<CGSpriteAnimation> Animation()
{
    // Both frames wait 0.1 and draw one layer over palette geometry 0. The first frame has an
    // empty marker and the second has "land". Each frame plays the sound "tap", which the palette
    // maps to tap.wav.
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    anim->SetID(u"walk");
    anim->AddGeometry(Picture(u"step").Get());
    for (int i = 0; i < 2; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = 0.1f;
        frame->SetMarkerID(i ? u"land" : u"");
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
        layer->SetGeometry(anim->GetGeometry(0));
        frame->AddLayer(layer.Get());
        frame->EnableSndCmd(true);
        auto command = CRefPtr<CGSndCmd>::Adopt(new CGSndCmd);
        command->m_nCmd = SndCmd_PlayFX;
        command->m_strSndID.Assign(u"tap");
        frame->GetSndCmd()->AddCommand(command.Get());
        anim->AddFrame(frame.Get());
    }
    anim->EnableSoundPalette(true);
    auto item = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
    item->m_strID.Assign(u"tap");
    item->m_strFilename.Assign(u"tap.wav");
    anim->GetSoundPalette()->AddSound(item.Get());
    return anim;
}

class BufferRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before each test, ahead of reads that check the rebuilt objects' type ids.
        RegisterEventKinds();
        RegisterSceneObjects();
    }

    // What write leaves over a record on a buffer; over a file it must leave the same.
    template <class Write>
    std::string WrittenOverBoth(Write write)
    {
        // Capacity is reserved, then the size is set to zero. The buffer therefore starts empty,
        // and BytesOf returns only what the record wrote.
        CGMemBuffer buffer;
        EXPECT_TRUE(buffer.Reserve(64));
        buffer.SetSize(0);
        CGRecord r(buffer, CGRecord::Mode::Write);
        // write runs once on the buffer and once on the file, so it must leave the object as it
        // found it. Otherwise the second run's bytes would differ.
        EXPECT_TRUE(write(r) && r.Ok());
        const std::string inFile = qxtest::Written(m_dir, [&](CGFile* f) {
            CGRecord w(*f, CGRecord::Mode::Write);
            return write(w) && w.Ok();
        });
        // Buffer and file must agree byte for byte; the file's bytes are what the caller compares
        // against later.
        EXPECT_EQ(BytesOf(buffer), inFile);
        return inFile;
    }
    // A buffer holding the bytes, read from its start.
    static void Fill(CGMemBuffer& buffer, const std::string& bytes)
    {
        // The size is set to the full length first, then the bytes are copied in. The read then
        // has exactly these bytes to consume.
        ASSERT_TRUE(buffer.SetSize(static_cast<uint32_t>(bytes.size())));
        buffer.Assign(static_cast<uint32_t>(bytes.size()), bytes.data());
    }

    // The drawables keep their ids and faces on a renderer without a device.
    CRefPtr<CQXRenderer> m_renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    qxtest::TempDir m_dir;
};

} // namespace

TEST_F(BufferRecord, AContainerHoldingAnAnimationObjectMovesTheSameBytesAndReadsBack)
{
    auto anim = CRefPtr<CGAnimLevelObject>::Adopt(new CGAnimLevelObject);
    anim->SetAnimation(Animation().Get());
    anim->m_vPos = {3.0f, 4.0f, 0.5f};
    auto container = CRefPtr<CGContainerLevelObject>::Adopt(new CGContainerLevelObject);
    container->SetName(u"box");
    container->AddChild(anim.Get());
    const std::string bytes = WrittenOverBoth([&](CGRecord& r) { return WriteLevelObject(r, *container); });
    // Clear breaks the links between the container and its child before the test's references go.
    // The read below then starts from the bytes alone.
    container->Clear();

    CGMemBuffer in;
    Fill(in, bytes);
    // The renderer rides in the record's options so the animation's palette drawables can be
    // rebuilt during the read.
    CGRecord r(in, CGRecord::Mode::Read, {.pRenderer = m_renderer.Get()});
    auto back = CRefPtr<CGLevelObject>::Adopt(ReadLevelObject(r));
    ASSERT_TRUE(back);
    // Zero bytes left shows the nested animation record was read to its exact end.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_EQ(back->GetTypeID(), LOTID_Container);
    ASSERT_EQ(back->GetChildCount(), 1);
    // Adopt takes the reference GetChild returns, following the same pattern as every child lookup
    // here.
    auto held = CRefPtr<CGLevelObject>::Adopt(back->GetChild(0));
    ASSERT_EQ(held->GetTypeID(), LOTID_Anim);
    auto* child = static_cast<CGAnimLevelObject*>(held.Get());
    ASSERT_TRUE(child->GetAnimation());
    EXPECT_EQ(child->GetAnimation()->GetFrameCount(), 2);
    EXPECT_TRUE(child->GetAnimation()->FindGeometry(u"step"));
    // Writing the object read back must reproduce the original bytes on both media.
    EXPECT_EQ(WrittenOverBoth([&](CGRecord& w) { return WriteLevelObject(w, *back); }), bytes);
    // The read-back container's links are broken before its reference goes.
    back->Clear();
}

TEST_F(BufferRecord, AFrameHoldingAnEffectObjectMovesTheSameBytesAndReadsBack)
{
    // A root container holding a static effect with one palette picture and a particle effect. The
    // particle effect's system draws with a renderer material.
    auto tree = efftest::New<CGEffectContainer>(u"root");
    auto* still = efftest::Add<CGStaticEffect>(tree.Get(), u"still");
    still->AddGeometry(Picture(u"leaf").Get());
    auto* sparks = efftest::Add<CGParticleEffect>(tree.Get(), u"sparks");
    // The simple material puts its forced colour into the record it writes.
    auto description = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(nEMK_Simple));
    auto material = CRefPtr<CQXRMaterial>::Adopt(CreateRendererMaterial(description.Get(), m_renderer.Get(), false));
    ASSERT_TRUE(material);
    // A colour other than the default, so a byte lost or misplaced in the material's part shows up
    // as a mismatch.
    material->SetForcedColor({0.25f, 0.5f, 0.75f, 1.0f});
    auto system = efftest::StillSystem(4, 1.0f);
    static_cast<CGParticleSystemKind*>(system.Get())->SetMaterial(material.Get());
    sparks->SetSystem(system.Get());
    // Full ids are updated on the finished tree before it is written.
    tree->UpdateFullID();
    auto effect = CRefPtr<CGEffectLevelObject>::Adopt(new CGEffectLevelObject);
    effect->SetName(u"glow");
    effect->SetEffect(tree.Get());
    auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    frame->SetName(u"scene");
    frame->AddChild(effect.Get());
    const std::string bytes = WrittenOverBoth([&](CGRecord& r) { return frame->Serialize(r); });
    // Both the frame and the effect tree release their links so the read starts only from the
    // bytes.
    frame->CleanUp(nullptr);
    tree->Clear();

    CGMemBuffer in;
    Fill(in, bytes);
    auto back = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
    CGRecord r(in, CGRecord::Mode::Read, {.pRenderer = m_renderer.Get()});
    // Serialize on a fresh frame, in read mode, fills that frame from the buffer.
    ASSERT_TRUE(back->Serialize(r) && r.Ok());
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    ASSERT_EQ(back->GetChildCount(), 1);
    auto held = CRefPtr<CGLevelObject>::Adopt(back->GetChild(0));
    ASSERT_EQ(held->GetTypeID(), LOTID_Effect);
    auto* read = static_cast<CGEffectLevelObject*>(held.Get());
    ASSERT_TRUE(read->GetEffect());
    // Two children under the root: the static effect and the particle effect.
    EXPECT_EQ(read->GetEffect()->GetChildCount(), 2);
    // The frame read back is written again, and both media must match the first bytes.
    EXPECT_EQ(WrittenOverBoth([&](CGRecord& w) { return back->Serialize(w); }), bytes);
    back->CleanUp(nullptr);
}
