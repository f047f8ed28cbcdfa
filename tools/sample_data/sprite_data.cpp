// Sprites, cursors and particle emitters in Common/data:
// - "hand.sat": a looping animation of three frames (a pointing hand that
//   rocks over a widening tap ring) over a palette of two pictures, with a
//   marker on the second frame and the chime on the third;
// - "arrow.png" (a picture cursor), "busy.ani" (an animated window cursor)
//   and the cursor table "MCT.loc" naming them (the arrow also as the
//   inventory's "drag_object": a glow on the pointer would pass for the item
//   held) and one cursor whose file does not exist;
// - "sparks.png", an atlas of four sparks, and three emitters: "sparks.psf2"
//   (general kind, born on a diamond, tiles of the atlas, the particle
//   material), "puff.psf2" (three-state, one life per particle, so it
//   finishes) and "flame.psf2" (extended kind, colour line), these two with
//   the simple material on the glow picture.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "core/str_loc_table.h"
#include "effects/particle_born_region.h"
#include "effects/particle_system_list.h"
#include "effects/particle_systems.h"
#include "effects/sprite_anim.h"
#include "flame_emitter.h"
#include "platform/cursor_file.h"
#include "platform/image_encode.h"
#include "render/exp_geometry.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "render/sound/sound_palette.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using namespace QX20;

uint32_t SpriteArgb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

bool WriteSpriteBytes(const char16_t* name, const std::vector<uint8_t>& bytes) {
    CGFile file;
    return !bytes.empty() && file.Create(name) && file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

CVertexCT1 SpriteVertex(float x, float y, uint32_t argb, float u, float v) {
    CVertexCT1 out{};
    out.x = x;
    out.y = y;
    out.z = 0.0f;
    out.color = argb;
    out.u = u;
    out.v = v;
    return out;
}

// A w x h quad centred on the origin, two faces, drawn with the material.
CRefPtr<CGExpSimpleGeometryR> SpriteQuad(const char16_t* name, float w, float h, uint32_t argb, CGExpMaterial* material)
{
    auto faces = CRefPtr<TVFG>::Adopt(new TVFG);
    const CVertexCT1 a = SpriteVertex(-w / 2, -h / 2, argb, 0, 0), b = SpriteVertex(w / 2, -h / 2, argb, 1, 0),
                     c = SpriteVertex(w / 2, h / 2, argb, 1, 1), d = SpriteVertex(-w / 2, h / 2, argb, 0, 1);
    faces->AddFace(CGExpFace{{a, b, c}});
    faces->AddFace(CGExpFace{{a, c, d}});
    faces->SetMaterial(material);
    // The drawable without a renderer: it only carries the faces to the writer.
    auto group = CRefPtr<TVFGR>::Adopt(new TVFGR);
    group->Init(faces.Get(), nullptr, false);
    auto geometry = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    geometry->SetID(name);
    geometry->SetFaceGroupR(group.Get());
    return geometry;
}

CRefPtr<CGExpMaterial> PictureMaterial(const char16_t* picture) {
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(picture);
    return CRefPtr<CGExpMaterial>::Share(material.Get());
}

CRefPtr<CGSpriteAnimFrameLayer> Layer(CGExpSimpleGeometryR* geometry, float angle, float scale) {
    auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
    layer->SetGeometry(geometry);
    layer->m_fAngleZ = angle;
    layer->m_vScale = {scale, scale, 1.0f};
    return layer;
}

// Whether a pixel of the 64 x 64 hand picture lies on the hand: a palm, a
// raised pointing finger, three bent fingers and a thumb.
bool HandShapeCovers(int x, int y) {
    auto in = [x, y](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
    const int dx = x - 25, dy = y - 6;
    const bool tip = dx * dx + dy * dy < 25;  // the finger's round end
    return tip || in(20, 6, 30, 34) || in(16, 30, 50, 54) || in(30, 22, 50, 32) || in(8, 36, 18, 46) ||
           in(20, 54, 46, 60);
}

// A pointing hand in pale blue-grey with a dark rim: a pointer's look, which
// no item of the levels has, so the frame's hand never passes for something
// to find, nor does the pointer over a clickable object.
bool WriteHandPicture() {
    constexpr int kSize = 64;
    std::vector<uint32_t> px(kSize * kSize, 0u);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (!HandShapeCovers(x, y))
                continue;
            bool rim = false;
            for (int oy = -2; oy <= 2 && !rim; ++oy)
                for (int ox = -2; ox <= 2 && !rim; ++ox)
                    rim = !HandShapeCovers(x + ox, y + oy);
            px[static_cast<size_t>(y) * kSize + x] = rim ? SpriteArgb(255, 36, 48, 72) : SpriteArgb(255, 196, 212, 234);
        }
    std::vector<uint8_t> png;
    return qxplat::EncodePng(px.data(), kSize, kSize, true, &png) && WriteSpriteBytes(u"hand.png", png);
}

// A thin pale blue ring: where the hand taps.
bool WriteTapPicture() {
    constexpr int kSize = 32;
    std::vector<uint32_t> px(kSize * kSize, 0u);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            const float off = std::fabs(std::sqrt(dx * dx + dy * dy) - 12.0f);
            if (off < 2.5f)
                px[static_cast<size_t>(y) * kSize + x] =
                    SpriteArgb(static_cast<int>(255.0f * (1.0f - off / 2.5f)), 150, 190, 235);
        }
    std::vector<uint8_t> png;
    return qxplat::EncodePng(px.data(), kSize, kSize, true, &png) && WriteSpriteBytes(u"hand_tap.png", png);
}

bool WriteHandAnimation() {
    if (!WriteHandPicture() || !WriteTapPicture())
        return false;
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    anim->SetID(u"hand");
    auto big = SpriteQuad(u"hand_shape", 40, 40, 0xFFFFFFFFu, PictureMaterial(u"hand.png").Get());
    auto small = SpriteQuad(u"hand_tap", 24, 24, 0xFFFFFFFFu, PictureMaterial(u"hand_tap.png").Get());
    if (!anim->AddGeometry(small.Get()) || !anim->AddGeometry(big.Get()))
        return false;

    // The hand rocks as it taps; the tap's ring under its finger widens.
    const float delays[] = {0.3f, 0.3f, 0.6f};
    for (int i = 0; i < 3; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = delays[i];
        frame->AddLayer(Layer(anim->FindGeometry(u"hand_tap"), 0.0f, 0.6f + 0.4f * static_cast<float>(i)).Get());
        frame->AddLayer(Layer(anim->FindGeometry(u"hand_shape"), 0.15f * static_cast<float>(i - 1), 1.0f).Get());
        if (i == 1) {
            frame->SetMarkerID(u"tap");
            frame->m_vMarkerPos = {0.0f, -12.0f, 0.0f};
        }
        if (i == 2) {
            if (!frame->EnableSndCmd(true))
                return false;
            auto command = CRefPtr<CGSndCmd>::Adopt(new CGSndCmd);
            command->m_nCmd = SndCmd_PlayFX;
            command->m_strSndID.Assign(u"chime");
            frame->GetSndCmd()->AddCommand(command.Get());
        }
        anim->AddFrame(frame.Get());
    }
    if (!anim->EnableSoundPalette(true))
        return false;
    auto chime = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
    chime->m_strID.Assign(u"chime");
    chime->m_strFilename.Assign(u"chime.wav");
    chime->m_dwSndFlags = SndFlag_Static;
    if (!anim->GetSoundPalette()->AddSound(chime.Get()))
        return false;
    CGFile file;
    return file.Create(u"hand.sat") && WriteRecord(*anim, file);
}

// An arrow: a white triangle with a dark edge, its point at the top left.
bool WriteArrowCursor() {
    constexpr int kSize = 24;
    std::vector<uint32_t> px(kSize * kSize, 0u);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x <= y * 2 / 3 && x < kSize; ++x)
            px[static_cast<size_t>(y) * kSize + x] = (x == 0 || x == y * 2 / 3 || y == kSize - 1)
                                                         ? SpriteArgb(255, 20, 20, 30)
                                                         : SpriteArgb(255, 250, 250, 250);
    std::vector<uint8_t> png;
    return qxplat::EncodePng(px.data(), kSize, kSize, true, &png) && WriteSpriteBytes(u"arrow.png", png);
}

// A spinner of four frames: a ring with one bright quarter that moves round.
bool WriteBusyCursor() {
    constexpr int kSize = 32;
    qxplat::CursorAnimation anim;
    for (int f = 0; f < 4; ++f) {
        qxplat::CursorImage image;
        image.width = image.height = kSize;
        image.hotX = image.hotY = kSize / 2;
        image.pixels.assign(kSize * kSize, 0u);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
                const float r = std::sqrt(dx * dx + dy * dy);
                if (r < 9.0f || r > 14.0f)
                    continue;
                const int quarter = (dx >= 0 ? (dy >= 0 ? 1 : 0) : (dy >= 0 ? 2 : 3));
                image.pixels[static_cast<size_t>(y) * kSize + x] =
                    quarter == f ? SpriteArgb(255, 255, 200, 40) : SpriteArgb(255, 60, 80, 140);
            }
        anim.frames.push_back(image);
        anim.stepFrames.push_back(static_cast<uint32_t>(f));
        anim.stepMilliseconds.push_back(120);
    }
    std::vector<uint8_t> ani;
    return qxplat::WriteAniFile(anim, &ani) && WriteSpriteBytes(u"busy.ani", ani);
}

bool WriteCursorTable() {
    CStrLocTable table;
    CGFile file;
    return table.SetValue(u"default", u"arrow.png") && table.SetValue(u"action", u"busy.ani") &&
           table.SetValue(u"hand", u"hand") && table.SetValue(u"drag_object", u"arrow.png") &&
           table.SetValue(u"lupa", u"lupa.cur") && file.Create(u"MCT.loc") &&
           table.Write(file);
}

// Four sparks in a 2 x 2 atlas: gold, white, orange and blue stars.
bool WriteSparkAtlas() {
    constexpr int kSize = 128, kTile = 64;
    const uint32_t colours[4] = {SpriteArgb(0, 255, 210, 60), SpriteArgb(0, 255, 255, 255), SpriteArgb(0, 255, 140, 30),
                                 SpriteArgb(0, 120, 180, 255)};
    std::vector<uint32_t> px(kSize * kSize, 0u);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int tile = (y / kTile) * 2 + x / kTile;
            const float dx = std::fabs(static_cast<float>(x % kTile) - 31.5f) / 32.0f;
            const float dy = std::fabs(static_cast<float>(y % kTile) - 31.5f) / 32.0f;
            // A four-pointed star: bright along the axes, fading outwards.
            const float star = std::max(0.0f, 1.0f - (dx * dy * 12.0f + (dx + dy) * 0.7f));
            px[static_cast<size_t>(y) * kSize + x] = colours[tile] | static_cast<uint32_t>(star * 255.0f) << 24;
        }
    std::vector<uint8_t> png;
    return qxplat::EncodePng(px.data(), kSize, kSize, true, &png) && WriteSpriteBytes(u"sparks.png", png);
}

// A material that only carries its description to the emitter's record: the
// builder draws nothing and has no renderer.
class StoredMaterial : public CQXRMaterial {
public:
    explicit StoredMaterial(CGExpMaterial* description) { AssignRef(m_pDescription, description); }
    ~StoredMaterial() override { Clear(); }
    int GetClassID() const override { return 0; }
    CQXRMaterial* Duplicate() override { return new StoredMaterial(m_pDescription); }
    void Clear() override { AssignRef(m_pDescription, nullptr); }
    bool RecreateResources() override { return true; }
    CGExpMaterial* GetExpMaterial() override {
        if (m_pDescription)
            m_pDescription->AddRef();
        return m_pDescription;
    }
    UINT Begin() override { return 0; }
    void End() override {}
    void BeginPass(UINT) override {}
    void EndPass() override {}
    bool WriteExpMaterial(CGRecord& r) override { return m_pDescription && m_pDescription->Serialize(r) && r.Ok(); }
    void OnCreateResources(EDXResourceType) override {}
    void OnReleaseResources(EDXResourceType) override {}

private:
    CGExpMaterial* m_pDescription = nullptr;  // counted
};

// The particle kind: additive, so sparks brighten what lies below.
CRefPtr<CQXRMaterial> ParticleMaterial(const char16_t* picture) {
    auto description = CRefPtr<CGParticleExpMaterial>::Adopt(new CGParticleExpMaterial);
    description->m_pTexDiffuse.Assign(picture);
    description->g_dwAlphaBlendDst = 2;
    return CRefPtr<CQXRMaterial>::Adopt(new StoredMaterial(description.Get()));
}

// The simple kind: one picture, blended by its alpha.
CRefPtr<CQXRMaterial> SimpleMaterial(const char16_t* picture) {
    return CRefPtr<CQXRMaterial>::Adopt(new StoredMaterial(PictureMaterial(picture).Get()));
}

bool WriteSystem(const char16_t* name, CParticleSystem* system) {
    CGFile file;
    return file.Create(name) && WriteRecord(*system, file);
}

bool WriteSparks() {
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(nullptr));
    ps->m_nParticlesCount = 160;
    ps->m_vLifeTime = {0.5f, 1.1f};
    ps->m_vBornWaiting = {0.0f, 0.4f};
    ps->m_vInitVelocity = {0.0f, -60.0f, 0.0f};
    ps->m_vInitVelocityDisp = {120.0f, 80.0f, 0.0f};
    ps->m_vInitAccel = {};
    ps->m_vInitAccelDisp = {20.0f, 20.0f, 0.0f};
    ps->m_vGlobalForce = {0.0f, 160.0f, 0.0f};
    ps->m_vStartSize = {8.0f, 12.0f};
    ps->m_vMaxSize = {18.0f, 18.0f};
    ps->m_fInitSizeVelocity = 6.0f;
    ps->m_fInitSizeVelocityDisp = 4.0f;
    ps->m_fInitSizeAccel = -12.0f;
    ps->m_fInitSizeAccelDisp = 2.0f;
    ps->m_vColorStart = {1.0f, 0.95f, 0.6f, 1.0f};
    ps->m_vColorEnd = {1.0f, 0.3f, 0.1f, 0.0f};
    ps->SetTiles(4, 2, 2);
    ps->SetMaterial(ParticleMaterial(u"sparks.png").Get());
    ps->SetBornCountRange(6, 12);
    ps->SetEmissionDelay(0.02f, 0.05f);
    // Born on a diamond of 24 units around the emitter.
    auto shape = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    const CVertexCT1 top = SpriteVertex(0, -12, 0xFFFFFFFFu, 0, 0), right = SpriteVertex(12, 0, 0xFFFFFFFFu, 0, 0),
                     bottom = SpriteVertex(0, 12, 0xFFFFFFFFu, 0, 0), left = SpriteVertex(-12, 0, 0xFFFFFFFFu, 0, 0);
    group->AddFace(CGExpFace{{top, right, bottom}});
    group->AddFace(CGExpFace{{top, bottom, left}});
    shape->SetFaceGroup(group.Get());
    auto region = CRefPtr<CGGeometryPSBornRegion>::Adopt(new CGGeometryPSBornRegion);
    region->SetGeometry(shape.Get());
    ps->SetBornRegion(region.Get());
    return WriteSystem(u"sparks.psf2", ps.Get());
}

bool WritePuff() {
    auto ps = CRefPtr<C3StateParticleSystem>::Adopt(new C3StateParticleSystem(nullptr));
    ps->m_nParticlesCount = 24;
    ps->m_nMaxLifeCycles = 1;
    ps->m_vLifeTime = {0.5f, 0.9f};
    ps->m_vBornWaiting = {0.0f, 0.05f};
    ps->m_vInitVelocity = {};
    ps->m_vInitVelocityDisp = {160.0f, 160.0f, 0.0f};
    ps->m_vInitAccel = {};
    ps->m_vInitAccelDisp = {};
    ps->m_vGlobalForce = {0.0f, -20.0f, 0.0f};
    ps->m_rcBornArea = {-4.0f, -4.0f, 4.0f, 4.0f, 0.0f};
    ps->m_vStartSize = {6.0f, 8.0f};
    ps->m_vMidSize = {18.0f, 22.0f};
    ps->m_vEndSize = {28.0f, 32.0f};
    ps->m_vColorStart = {1.0f, 1.0f, 1.0f, 1.0f};
    ps->m_vColorMid = {0.9f, 0.8f, 1.0f, 0.7f};
    ps->m_vColorEnd = {0.5f, 0.5f, 0.7f, 0.0f};
    ps->SetMaterial(SimpleMaterial(u"glow.png").Get());
    return WriteSystem(u"puff.psf2", ps.Get());
}

bool WriteFlame() {
    auto ps = CRefPtr<CExtParticleSystem>::Adopt(new CExtParticleSystem(nullptr));
    ps->m_nParticlesCount = 60;
    SetFlameEmitter(*ps);
    ps->SetMaterial(SimpleMaterial(u"glow.png").Get());
    return WriteSystem(u"flame.psf2", ps.Get());
}

} // namespace

bool WriteSpriteData() {
    if (!MakeFolder(u"Common\\data") || !QX20::SetCurrentFolder(u"Common\\data", false))
        return false;
    return WriteHandAnimation() && WriteArrowCursor() && WriteBusyCursor() && WriteCursorTable() &&
           WriteSparkAtlas() && WriteSparks() && WritePuff() && WriteFlame();
}

} // namespace sampledata
