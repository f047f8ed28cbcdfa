// The main menu's background level "menu_back.dat": a quiet lake at dusk over
// the whole screen (sky, stars, two ridges of hills and the water with the
// moon's light on it) and the moon above the hills on the right. The moon
// can be clicked: its rule sends the command string "btn_about" to the level's
// client, and the menu presses its button of that name. No text of its own,
// so nothing shows over the button column.

#include <cmath>
#include <cstdint>

#include "core/file.h"
#include "core/math.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "objects/scene_objects.h"
#include "objects/static_object.h"
#include "puzzle_showcase.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/renderer.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr const char16_t* kMenuLevelFile = u"Common\\data\\menu_back.dat";
constexpr const char16_t* kMenuLevelPicture = u"menu_back.png";
constexpr const char16_t* kMenuMoonPicture = u"menu_moon.png";
constexpr const char16_t* kMenuMoonName = u"menu_moon";
constexpr const char16_t* kMenuMoonCommand = u"btn_about";
constexpr int kMenuBackW = 1024, kMenuBackH = 768;
constexpr int kMenuHorizon = 500;
constexpr float kMenuMoonX = 870.0f, kMenuMoonY = 150.0f;

uint32_t MenuLevelArgb(float r, float g, float b, float a = 255.0f) {
    auto c = [](float v) { return static_cast<uint32_t>(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

float MenuLevelMix(float a, float b, float t) { return a + (b - a) * t; }

// The sky's colour at a height: deep blue at the top, a dull rose at the horizon.
void MenuSky(int y, float* r, float* g, float* b) {
    const float t = static_cast<float>(y) / kMenuHorizon;
    *r = MenuLevelMix(18.0f, 150.0f, t * t);
    *g = MenuLevelMix(24.0f, 96.0f, t * t);
    *b = MenuLevelMix(60.0f, 120.0f, t);
}

// The tops of the far and the near hills (smaller y is higher).
float MenuFarRidge(int x) {
    const float fx = static_cast<float>(x);
    return 430.0f - 40.0f * std::sin(fx / 170.0f) - 18.0f * std::sin(fx / 53.0f + 1.0f);
}
float MenuNearRidge(int x) {
    const float fx = static_cast<float>(x);
    return 470.0f - 28.0f * std::sin(fx / 120.0f + 2.0f) - 10.0f * std::sin(fx / 37.0f);
}

uint32_t MenuBackPixel(int x, int y) {
    float r, g, b;
    if (y < kMenuHorizon) {
        MenuSky(y, &r, &g, &b);
        // A few fixed stars in the upper sky.
        const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
        if (y < 300 && h % 1400u == 0)
            return MenuLevelArgb(230, 230, 255);
        if (static_cast<float>(y) >= MenuNearRidge(x))
            return MenuLevelArgb(20, 22, 34);
        if (static_cast<float>(y) >= MenuFarRidge(x))
            return MenuLevelArgb(48, 44, 72);
        return MenuLevelArgb(r, g, b);
    }
    // The lake mirrors the sky, darker, with soft ripples and the moon's path.
    MenuSky(2 * kMenuHorizon - y, &r, &g, &b);
    const float ripple = 0.85f + 0.08f * std::sin(static_cast<float>(y) * 0.9f + static_cast<float>(x) / 90.0f);
    r *= ripple * 0.7f;
    g *= ripple * 0.75f;
    b *= ripple * 0.9f;
    const float fromPath = std::fabs(static_cast<float>(x) - kMenuMoonX);
    const float width = 18.0f + 0.35f * static_cast<float>(y - kMenuHorizon);
    if (fromPath < width) {
        // Broken into soft bands, as small waves break the light.
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float waves = 0.55f + 0.45f * std::sin(fy * 0.55f + std::sin(fx * 0.05f));
        const float light = (1.0f - fromPath / width) * 0.5f * waves;
        r = MenuLevelMix(r, 240.0f, light);
        g = MenuLevelMix(g, 228.0f, light);
        b = MenuLevelMix(b, 190.0f, light);
    }
    return MenuLevelArgb(r, g, b);
}

// A pale disc with a soft glow around it; outside the glow it is transparent.
uint32_t MenuMoonPixel(int x, int y) {
    const float dx = static_cast<float>(x) - 63.5f, dy = static_cast<float>(y) - 63.5f;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < 34.0f) {
        const float shade = 1.0f - 0.12f * (dx + dy) / 48.0f;
        return MenuLevelArgb(250.0f * shade, 244.0f * shade, 214.0f * shade);
    }
    const float glow = d < 64.0f ? (64.0f - d) / 30.0f : 0.0f;
    return MenuLevelArgb(250, 240, 200, 150.0f * glow * glow);
}

// A w x h picture from its top-left corner, using the part u1 x v1 of its texture.
CRefPtr<CGExpSimpleGeometryR> MenuLevelQuad(CQXRenderer* holder, const char16_t* name, const char16_t* picture,
                                            float w, float h, float u1, float v1) {
    auto geometry = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    geometry->SetName(name);
    CGMatrix identity;
    identity.SetIdentity();
    geometry->SetMatrix(identity);
    auto group = CRefPtr<TVFG>::Adopt(new TVFG);
    group->AddFace({{WhiteCorner(0, 0, 0, 0), WhiteCorner(w, 0, u1, 0), WhiteCorner(w, h, u1, v1)}});
    group->AddFace({{WhiteCorner(0, 0, 0, 0), WhiteCorner(w, h, u1, v1), WhiteCorner(0, h, 0, v1)}});
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(picture);
    group->SetMaterial(material.Get());
    geometry->SetFaceGroup(group.Get());
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(geometry.Get(), holder, false));
}

void AddMenuPicture(CGLevelFrame* frame, CGExpSimpleGeometryR* geometry, const char16_t* name, CGVector3 at,
                    uint32_t flags) {
    auto object = CRefPtr<CGStaticLevelObject>::Adopt(new CGStaticLevelObject());
    object->SetGeometry(geometry);
    object->SetName(name);
    object->SetPosition(at.x, at.y, at.z);
    object->m_nFlags = flags;
    frame->AddChild(object.Get());
}

// A click on the moon sends the menu the command of its about button; the
// moon stays, so the rule fires at every click.
void AddMenuMoonRule(CGLevelFrame* frame) {
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(u"menu_moon_about");
    auto moonLetter = [] {
        CGLetter* letter = CreateLetter(EGLetterKind_Simple);
        if (auto* simple = dynamic_cast<CGSimpleLetter*>(letter))
            simple->SetName(kMenuMoonName);
        return letter;
    };
    // The rule takes the moon's ready state and its right side gives it back.
    rule->AddLeft(moonLetter());
    rule->AddRight(moonLetter());
    auto event = CRefPtr<CGCmdStringEvent>::Adopt(new CGCmdStringEvent());
    event->m_nFrameAddr = EGEFA_ToUserHandler;
    event->m_strCmdID.Assign(kMenuMoonCommand);
    rule->m_arrPredicateEvents.Add(event.Get());
    frame->AddPredicate(rule);
}

bool SaveMenuLevel(CGLevel* level) {
    CGFile file;
    return file.Create(kMenuLevelFile) && WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
}

} // namespace

bool WriteMenuLevelData() {
    if (!WritePicture(kMenuLevelPicture, kMenuBackW, kMenuBackH, MenuBackPixel) ||
        !WritePicture(kMenuMoonPicture, 128, 128, MenuMoonPixel))
        return false;
    RegisterEventKinds();
    RegisterSceneObjects();
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    auto root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    root->SetName(u"Inventory");
    auto scene = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    scene->SetName(u"MenuScene");
    root->AddFrame(scene.Get());
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    templates->SetName(u"Templates");

    // The picture is 1024 x 768 in a 1024 x 1024 texture.
    AddMenuPicture(scene.Get(),
                   MenuLevelQuad(holder.Get(), u"menu_back", kMenuLevelPicture, kMenuBackW, kMenuBackH, 1.0f,
                                 static_cast<float>(kMenuBackH) / 1024.0f)
                       .Get(),
                   u"menu_back", {0.0f, 0.0f, 50.0f}, kFlagVisible);
    AddMenuPicture(scene.Get(), MenuLevelQuad(holder.Get(), kMenuMoonName, kMenuMoonPicture, 128, 128, 1, 1).Get(),
                   kMenuMoonName, {kMenuMoonX - 64.0f, kMenuMoonY - 64.0f, 10.0f},
                   kFlagVisible | kFlagEnable | kFlagClick | kFlagUILogicClick | kFlagMultiAction);
    AddMenuMoonRule(scene.Get());

    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    level->InitLogic();
    level->SetActiveFrame(scene.Get());
    bool ok = SaveMenuLevel(level.Get());
    level->CleanUp(nullptr);
    // Loading sorts the objects: what ships is what a loaded level saves.
    if (ok) {
        CGLevel* loaded = CGLevel::CreateFromFile(kMenuLevelFile, holder.Get(), nullptr, nullptr);
        ok = loaded != nullptr && SaveMenuLevel(loaded);
        if (loaded) {
            loaded->CleanUp(nullptr);
            loaded->Release();
        }
    }
    return ok;
}

} // namespace sampledata
