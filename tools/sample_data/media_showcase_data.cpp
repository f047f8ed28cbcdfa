// The media showcase level "showcase_media.dat" in Common/data: one scene
// with a particle object (the puff emitter, which dies after each puff), an
// animation over a picture strip written here with one marker, a sound object
// playing the chime and a sound palette, and an effect object whose small
// tree completes and flips an External variable after half a second. The
// scene holds a frame variable for each report; the motion part (video, path
// mover, appear effect) is added by its own writer. Rules start the puff and
// the clip again each time they report their end: each lasts about a second,
// as long as the level's fade-in, and so they keep playing while the level is
// looked at. Written, loaded and saved once, so the shipped file is what a
// save of the loaded level gives.

#include <cstdint>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_container.h"
#include "effects/effect_event.h"
#include "effects/effect_letter.h"
#include "effects/effect_logic_variable.h"
#include "effects/effect_predicate.h"
#include "effects/effect_static.h"
#include "effects/particle_system.h"
#include "effects/sprite_anim.h"
#include "level/event.h"
#include "level/level.h"
#include "level/event_kinds.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "objects/anim_object.h"
#include "objects/effect_object.h"
#include "objects/ps_object.h"
#include "objects/scene_objects.h"
#include "objects/snd_object.h"
#include "render/exp_geometry.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "render/renderer.h"
#include "render/sound/sound_palette.h"
#include "puzzle_showcase.h"
#include "level_task.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr const char16_t* kLevelName = u"Common\\data\\showcase_media.dat";
constexpr const char16_t* kStripPicture = u"media_strip.png";
constexpr int kStripCells = 4;
constexpr int kCell = 32;

// Four coloured cells side by side, each with a bright bar at a different height.
bool WriteStripPicture()
{
    const uint32_t colours[kStripCells] = {0xFFE04040u, 0xFF40C040u, 0xFF4060E0u, 0xFFE0C040u};
    return WritePicture(kStripPicture, kCell * kStripCells, kCell, [&](int x, int y) {
        const int cell = x / kCell;
        return y / 8 == cell ? 0xFFFFFFFFu : colours[cell];
    });
}

CVertexCT1 MediaVertex(float x, float y, float u, float v)
{
    CVertexCT1 out{};
    out.x = x;
    out.y = y;
    out.color = 0xFFFFFFFFu;
    out.u = u;
    out.v = v;
    return out;
}

// One cell of the strip as a 64 x 64 quad.
CRefPtr<CGExpSimpleGeometryR> Cell(int index, CGExpMaterial* material)
{
    const float u0 = static_cast<float>(index) / kStripCells, u1 = static_cast<float>(index + 1) / kStripCells;
    const char16_t* names[kStripCells] = {u"cell0", u"cell1", u"cell2", u"cell3"};
    return QuadGeometry(names[index], material, -32, -32, 32, 32, u0, u1);
}

// "strip": four frames of 0.2 s, the third carrying the marker "tick".
CRefPtr<CGSpriteAnimation> StripAnimation()
{
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(kStripPicture);
    auto anim = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    anim->SetID(u"strip");
    for (int i = 0; i < kStripCells; ++i) {
        auto cell = Cell(i, material.Get());
        anim->AddGeometry(cell.Get());
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = 0.2f;
        if (i == 2)
            frame->SetMarkerID(u"tick");
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
        layer->SetGeometry(cell.Get());
        frame->AddLayer(layer.Get());
        anim->AddFrame(frame.Get());
    }
    return anim;
}

// A glowing square that shows while a timer runs; after half a second a rule
// sets the External variable "lit" and sends "Complete" outward.
CRefPtr<CGEffect> CompletingTree(CQXRenderer* holder)
{
    auto root = CRefPtr<CGEffectContainer>::Adopt(new CGEffectContainer);
    root->SetID(u"glow");
    root->SetDeathMethod(CGEffectContainer::kDeathByCommand);

    auto square = CRefPtr<CGExpSimpleGeometry>::Adopt(new CGExpSimpleGeometry);
    square->SetName(u"square");
    CGMatrix identity;
    identity.SetIdentity();
    square->SetMatrix(identity);
    auto faces = CRefPtr<TVFG>::Adopt(new TVFG);
    const CVertexCT1 a = MediaVertex(-24, -24, 0, 0), b = MediaVertex(24, -24, 1, 0), c = MediaVertex(24, 24, 1, 1),
                     d = MediaVertex(-24, 24, 0, 1);
    faces->AddFace(CGExpFace{{a, b, c}});
    faces->AddFace(CGExpFace{{a, c, d}});
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(u"glow.png");
    faces->SetMaterial(material.Get());
    square->SetFaceGroup(faces.Get());
    auto picture = CRefPtr<CGStaticEffect>::Adopt(new CGStaticEffect);
    picture->SetID(u"pic");
    auto drawable = CRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderableGeometry(square.Get(), holder, false));
    if (drawable)
        picture->AddGeometry(drawable.Get());
    root->AddChild(picture.Get());

    auto* timer = new CGTimeredEffectLogicVariable;
    timer->SetName(u"go");
    timer->SetDelay(0.5f, 0.5f);
    timer->SetValue(true, nullptr, nullptr);
    root->GetVariables().Add(timer);
    auto* lit = new CGEffectLogicVariable;
    lit->SetName(u"lit");
    lit->SetFlags(CGBasicEffectLogicVariable::kFlagExternal);
    root->GetVariables().Add(lit);

    auto* rule = new CGEffectLogicPredicate;
    auto* condition = new CGSimpleEffectLetter;
    condition->SetName(u"go");
    rule->AddCondition(condition);
    auto* result = new CGSimpleEffectLetter;
    result->SetName(u"lit");
    rule->AddResult(result);
    auto* complete = new CGCmdEffectEvent;
    complete->m_strEventName.Assign(u"done");
    complete->m_nCmdID = CGCmdEffectEvent::kCmdComplete;
    complete->m_nEventHandler = CGEffectEvent::kToExternalHandler;
    rule->AddEvent(complete);
    root->GetPredicates().Add(rule);
    root->UpdateFullID();
    return CRefPtr<CGEffect>::Adopt(root.Detach());
}

CRefPtr<CParticleSystem> ReadEmitter(const char16_t* name, CQXRenderer* holder)
{
    CParticleSystem* system = nullptr;
    ReadRecordFile(name, {.pRenderer = holder}, [&system](CGRecord& r) {
        system = ReadParticleSystem(r);
        return system != nullptr;
    });
    return CRefPtr<CParticleSystem>::Adopt(system);
}

template <class T>
CRefPtr<T> Place(CGLevelFrame* frame, float x, float y)
{
    auto object = CRefPtr<T>::Adopt(new T);
    object->SetPosition(x, y, 0.5f);
    frame->AddChild(object.Get());
    return object;
}

void AddReportVariable(CGLevelFrame* frame, const char16_t* name)
{
    auto variable = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    variable->SetName(name);
    frame->AddVariable(variable.Get());
}

bool AddMediaObjects(CGLevelFrame* scene, CQXRenderer* holder)
{
    auto emitter = ReadEmitter(u"Common\\data\\puff.psf2", holder);
    if (!emitter)
        return false;
    auto ps = Place<CGPSLevelObject>(scene, 160.0f, 200.0f);
    ps->SetName(u"smoke");
    ps->SetParticleSystem(emitter.Get());
    ps->m_blImmortal = true;

    auto anim = Place<CGAnimLevelObject>(scene, 360.0f, 200.0f);
    anim->SetAnimation(StripAnimation().Get());

    auto sound = Place<CGSndLevelObject>(scene, 0.0f, 0.0f);
    sound->SetName(u"chime_snd");
    sound->m_strFilename.Assign(u"chime");
    sound->m_dwSndFlags = SndFlag_Static | SndFlag_AutoPlay;

    auto palette = Place<CGSndPaletteLevelObject>(scene, 0.0f, 0.0f);
    palette->SetName(u"sounds");
    auto item = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
    item->m_strID.Assign(u"chime");
    item->m_strFilename.Assign(u"chime");
    item->m_dwSndType = SndType_Music;
    if (!palette->GetPalette() || !palette->GetPalette()->AddSound(item.Get()))
        return false;

    auto effect = Place<CGEffectLevelObject>(scene, 560.0f, 200.0f);
    effect->SetName(u"fx");
    effect->SetEffect(CompletingTree(holder).Get());

    for (const char16_t* name : {u"smoke.OnDead", u"strip.OnFrameMarker.tick", u"fx.OnComplete",
                                 u"fx.OnExtVarChanged.lit"})
        AddReportVariable(scene, name);
    return true;
}

// A rule that restarts an object each time its report variable turns true;
// running takes the variable back to false, ready for the next report.
void AddReplayRule(CGLevelFrame* scene, const char16_t* rule, const char16_t* report, const char16_t* object)
{
    auto* predicate = new CGLogicPredicate();
    predicate->m_strPredicateName.Assign(rule);
    predicate->AddLeft(SimpleLetter(report));
    auto* again = static_cast<CGAnimationEvent*>(CreateLevelEvent(EGLEID_AnimationEvent));
    if (again) {
        again->m_nFrameAddr = EGEFA_ToCurrent;
        again->m_nEventHandler = EGEHT_ToLOID;
        again->m_strLOID.Assign(object);
        again->m_blAvailableForDisabledLO = true;
        again->m_nCmdID = GAnim_Cmd_ResetAndPlay;
        predicate->m_arrPredicateEvents.Adopt(again);
    }
    scene->AddPredicate(predicate);
}

// What each object is, under it, and the level's word that nothing here
// waits for a click.
bool AddMediaCaptions(CGLevelFrame* scene)
{
    const struct {
        const char16_t* id;
        const char16_t* english;
        const char16_t* french;
        float x;
        float y;
        float width;
    } captions[] = {
        {u"media_cap_smoke", u"Particles", u"Particules", 160, 260, 180},
        {u"media_cap_strip", u"A sprite animation", u"Une animation", 360, 260, 200},
        {u"media_cap_fx", u"An effect tree", u"Un arbre d'effets", 560, 260, 180},
        {u"media_cap_video", u"A video clip", u"Un clip vid\u00e9o", 800, 330, 180},
        // Left of the circle its object goes round.
        {u"media_cap_path", u"A path mover: round the circle", u"Un trajet : autour du cercle", 540, 462, 300},
        {u"media_cap_sound", u"A chime and a sound palette play at the start",
         u"Un carillon et une palette sonore au d\u00e9but", 330, 400, 400},
    };
    for (const auto& c : captions) {
        if (!AddToTable(u"English\\strings.loc", {{c.id, c.english}}) ||
            !AddToTable(u"French\\strings.loc", {{c.id, c.french}}))
            return false;
        AddCaption(scene, c.id, c.x, c.y, kCaptionColor, c.width);
    }
    return AddLevelTask(scene, u"showcase_media", u"Nothing to click: the media objects at work",
                        u"Rien \u00e0 cliquer : les objets m\u00e9dia en action");
}

CGLevel* BuildMediaLevel(CQXRenderer* holder)
{
    auto* level = new CGLevel();
    auto root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    root->SetName(u"Inventory");
    auto scene = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    scene->SetName(u"Scene");
    root->AddFrame(scene.Get());
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    templates->SetName(u"Templates");
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    // The motion part finds the templates through the level.
    const bool built = AddMediaObjects(scene.Get(), holder) && AddMotionShowcaseObjects(scene.Get(), holder) &&
                       AddMediaCaptions(scene.Get());
    AddReplayRule(scene.Get(), u"smoke_again", u"smoke.OnDead", u"smoke");
    AddReplayRule(scene.Get(), u"video_again", u"showcase_video.OnVideoEnd", u"showcase_video");
    level->InitLogic();
    level->SetActiveFrame(scene.Get());
    if (!built) {
        level->CleanUp(nullptr);
        level->Release();
        return nullptr;
    }
    return level;
}

bool WriteMediaLevel(CGLevel* level)
{
    CGFile file;
    return file.Create(kLevelName) && WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
}

} // namespace

bool WriteMediaShowcaseData()
{
    RegisterEventKinds();
    RegisterSceneObjects();
    // Paths from the data folder: that is where files are opened from.
    if (!MakeFolder(u"Common\\data"))
        return false;
    if (!WriteStripPicture())
        return false;
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    CGLevel* built = BuildMediaLevel(holder.Get());
    if (!built)
        return false;
    bool ok = WriteMediaLevel(built);
    built->CleanUp(nullptr);
    built->Release();
    if (!ok)
        return false;
    CGLevel* loaded = CGLevel::CreateFromFile(kLevelName, holder.Get(), nullptr, nullptr);
    ok = loaded != nullptr && WriteMediaLevel(loaded);
    if (loaded) {
        loaded->CleanUp(nullptr);
        loaded->Release();
    }
    return ok;
}

} // namespace sampledata
