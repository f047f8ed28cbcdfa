// The scene-controls showcase: a button with four pictures, a skip button
// over a four-cell texture written here, a three-position lever whose
// positions drive a lights trigger, two buttons feeding a sequence trigger,
// a fish layer of three pictures, and rules that set "lights_done" and
// "sequence_done" when the two devices report solved. What a player sees of
// the two puzzles: a lamp per light that the light's events switch, lines
// that say what to do, the buttons' digits, and a line each rule shows once
// its device is solved. Loaded and saved once, so the shipped file is what a
// save of the loaded level gives.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "objects/button_object.h"
#include "objects/fish_layer.h"
#include "objects/lever.h"
#include "objects/lights_trigger.h"
#include "objects/scene_objects.h"
#include "objects/sequence_trigger.h"
#include "objects/skip_button.h"
#include "objects/static_object.h"
#include "objects/text_string.h"
#include "platform/image_encode.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/renderer.h"
#include "level_task.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

QX20::CGLevelEvent* CommandTo(const char16_t* objectName, const char16_t* text)
{
    using namespace QX20;
    auto* e = static_cast<CGCmdStringEvent*>(CreateLevelEvent(EGLEID_CmdStringEvent));
    if (!e)
        return nullptr;
    e->m_nFrameAddr = EGEFA_ToCurrent;
    e->m_nEventHandler = EGEHT_ToLOID;
    e->m_strLOID.Assign(objectName);
    e->m_strCmdID.Assign(text);
    return e;
}

QX20::CGLevelEvent* ShowEvent(const char16_t* objectName, bool show)
{
    using namespace QX20;
    auto* e = static_cast<CGLogicEvent*>(CreateLevelEvent(EGLEID_LogicEvent));
    if (!e)
        return nullptr;
    e->m_nFrameAddr = EGEFA_ToCurrent;
    e->m_nEventHandler = EGEHT_ToLOID;
    e->m_strLOID.Assign(objectName);
    // Lamps, lines and lights are only looked at, so not enabled: the event reaches them anyway.
    e->m_blAvailableForDisabledLO = true;
    (show ? e->m_nOn : e->m_nOff) = static_cast<int32_t>(kFlagVisible);
    return e;
}

QX20::CGSimpleLetter* SimpleLetter(const char16_t* name, bool negated)
{
    auto* letter = new QX20::CGSimpleLetter();
    letter->SetName(name);
    letter->SetNegated(negated);
    return letter;
}

namespace {

using namespace QX20;

constexpr const char16_t* kShowcaseName = u"Common\\data\\showcase_controls.dat";
constexpr const char16_t* kSkipTexture = u"skip_cells.png";


template <class T>
T* Add(CGLevelFrame* frame, T* object, const char16_t* name)
{
    object->SetName(name);
    frame->AddChild(object);
    object->Release();
    return object;
}

// Four cells: normal, over, pressed and charging, each a flat colour with a frame.
bool WriteSkipTexture()
{
    constexpr int kSize = 64;
    const uint32_t cells[4] = {0xFF3070D0u, 0xFF40A0FFu, 0xFF204080u, 0xFF808080u};
    std::vector<uint32_t> px(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int cell = (y >= kSize / 2 ? 2 : 0) + (x >= kSize / 2 ? 1 : 0);
            const int cx = x % (kSize / 2), cy = y % (kSize / 2);
            const bool edge = cx < 2 || cy < 2 || cx >= kSize / 2 - 2 || cy >= kSize / 2 - 2;
            px[static_cast<size_t>(y * kSize + x)] = edge ? 0xFFFFFFFFu : cells[cell];
        }
    std::vector<uint8_t> png;
    CGFile file;
    return qxplat::EncodePng(px.data(), kSize, kSize, true, &png) && file.Create(u"Common\\data\\skip_cells.png") &&
           file.WriteBytes(png.data(), static_cast<uint32_t>(png.size()));
}

void AddControlsVariable(CGLevelFrame* frame, const char16_t* name)
{
    auto v = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    v->SetName(name);
    frame->AddVariable(v.Get());
}

// A line of the language's strings (its name is its text id), drawn but not
// clickable; hidden lines wait for a rule to show them.
void AddLine(CGLevelFrame* frame, const char16_t* name, float x, float y, uint32_t argb, bool shown)
{
    auto* line = Add(frame, new CGTextStringLevelObject(), name);
    line->SetPosition(x, y, 1.0f);
    line->m_strFontName.Assign(u"default");
    line->m_fTextWidth = 320.0f;
    line->m_dwFontColor = argb;
    line->m_dwFontTextParams = 0x1;  // centred
    line->m_nFlags = shown ? static_cast<uint32_t>(kFlagVisible) : 0u;
    line->m_nAvailableFlags |= kFlagVisible;
}

// "object holds" -> "variable is true", and the line that says so is shown.
void AddReport(CGLevelFrame* frame, const char16_t* rule, const char16_t* object, const char16_t* variable,
               const char16_t* note)
{
    auto* predicate = new CGLogicPredicate();
    predicate->m_strPredicateName.Assign(rule);
    predicate->AddLeft(SimpleLetter(object));
    predicate->AddRight(SimpleLetter(variable));
    predicate->m_arrPredicateEvents.Adopt(ShowEvent(note, true));
    frame->AddPredicate(predicate);
}

void AddControls(CQXRenderer* holder, CGLevelFrame* scene)
{
    // The button with all four pictures; a press feeds the fish.
    auto* button = Add(scene, new CGButtonLevelObject(), u"btn_demo");
    button->SetRawPosition(150, 150, 10);
    // Pictures whose sides are powers of two: one that is not fills only the
    // top left of its texture, off the middle of the button's square.
    const char16_t* pictures[] = {u"glow.png", u"showcase_apple.png", u"sign.png", u"showcase_leaf.png"};
    for (int i = 0; i < 4; ++i)
        button->SetGeometry(i, DrawableSquarePicture(holder, pictures[i], 40, pictures[i]).Get());
    button->m_arrOnClickEvents.Adopt(CommandTo(u"fish", u"feed"));

    // The skip button, ready after a second; a press scares the fish.
    auto* skip = Add(scene, new CGSkipButtonLevelObject(), u"skip_demo");
    skip->SetPosition(860, 220, 5);
    skip->m_rcButtonRect.Set(-48, -24, 48, 24, 0);
    skip->m_strTexFilename.Assign(kSkipTexture);
    skip->m_fDelayTime = 1.0f;
    skip->m_arrEvents.Adopt(CommandTo(u"fish", u"go_away"));

    // The lights: input n toggles two of the three, all wanted on.
    auto* lights = Add(scene, new CGLightsTriggerLevelObject(), u"lights");
    lights->m_nAvailableFlags |= kFlagAutoLogic;
    for (const char16_t* indexes : {u"0,1", u"1,2", u"0,2"}) {
        auto input = CRefPtr<CGLeverInput>::Adopt(new CGLeverInput());
        input->SetLightIndexes(indexes);
        lights->AddInput(input.Get());
    }
    // Each light a lamp: the lit picture over the dark one, shown while the
    // light is on. The last one starts lit: the lever's first two positions
    // then light all three, and the device (which tests the lights an input
    // switched) reports solved only with all three lit.
    for (int i = 0; i < 3; ++i) {
        const bool litAtStart = i == 2;
        const float x = 240.0f + 60.0f * static_cast<float>(i);
        CGString dark(u"lamp_off_"), lit(u"lamp_on_");
        dark.AppendInt(i);
        lit.AppendInt(i);
        auto* off = Add(scene, new CGStaticLevelObject(), dark.c_str());
        off->SetGeometry(DrawableSquarePicture(holder, dark.c_str(), 18, u"sign.png").Get());
        off->SetRawPosition(x, 300, 12);
        off->m_nFlags = kFlagVisible;
        auto* on = Add(scene, new CGStaticLevelObject(), lit.c_str());
        on->SetGeometry(DrawableSquarePicture(holder, lit.c_str(), 18, u"glow.png").Get());
        on->SetRawPosition(x, 300, 11);
        on->m_nFlags = litAtStart ? static_cast<uint32_t>(kFlagVisible) : 0u;
        on->m_nAvailableFlags |= kFlagVisible;
        auto light = CRefPtr<CGLightStateObject>::Adopt(new CGLightStateObject());
        light->m_blLightOn = litAtStart;
        light->m_arrONEvents.Adopt(ShowEvent(lit.c_str(), true));
        light->m_arrOFFEvents.Adopt(ShowEvent(lit.c_str(), false));
        // A lamp put out after the solve takes the line that says so away;
        // all three lit again, the device reports solved and the line is back.
        light->m_arrOFFEvents.Adopt(ShowEvent(u"ctl_lights_done", false));
        lights->AddLight(light.Get());
    }

    // The lever: position n sends input n to the lights.
    auto* lever = Add(scene, new CGLeverLevelObject(), u"lever_demo");
    lever->SetRawPosition(300, 400, 10);
    const char16_t* inputs[] = {u"0", u"1", u"2"};
    for (int i = 0; i < 3; ++i) {
        auto state = CRefPtr<CGLeverState>::Adopt(new CGLeverState());
        state->m_vPos = {0, -20.0f * static_cast<float>(i - 1), 0};
        state->SetGeometry(CGLeverState::kNorm, DrawableSquarePicture(holder, u"noise.png", 30, u"noise.png").Get());
        state->SetGeometry(CGLeverState::kOver, DrawableSquarePicture(holder, u"glow.png", 30, u"glow.png").Get());
        state->m_arrEvents.Adopt(CommandTo(u"lights", inputs[i]));
        lever->AddState(state.Get());
    }

    // The code 2-1-2 on two buttons.
    auto* sequence = Add(scene, new CGSequenceTriggerLevelObject(), u"sequence");
    sequence->m_nFlags |= kFlagEnable;  // rules bind enabled objects only
    sequence->SetSequenceText(u"2-1-2");
    const struct {
        const char16_t* name;
        float x;
        const char16_t* digit;
        const char16_t* picture;
        const char16_t* label;
    } digits[] = {{u"seq_btn_1", 600, u"1", u"sign.png", u"ctl_digit_1"},
                  {u"seq_btn_2", 720, u"2", u"showcase_leaf.png", u"ctl_digit_2"}};
    for (const auto& d : digits) {
        auto* b = Add(scene, new CGButtonLevelObject(), d.name);
        b->SetRawPosition(d.x, 400, 10);
        b->SetGeometry(CGButtonLevelObject::kStateNormal,
                       DrawableSquarePicture(holder, d.picture, 36, d.picture).Get());
        b->SetGeometry(CGButtonLevelObject::kStateOver,
                       DrawableSquarePicture(holder, u"glow.png", 36, u"glow.png").Get());
        b->SetGeometry(CGButtonLevelObject::kStateClick, DrawableSquarePicture(holder, d.picture, 32, d.picture).Get());
        b->m_arrOnClickEvents.Adopt(CommandTo(u"sequence", d.digit));
        AddLine(scene, d.label, d.x, 440, 0xFFFFFFFFu, true);
    }

    // Three fish in a band above the in-game frame's strip and sparks.
    auto* fish = Add(scene, new CGFishLayerLevelObject(), u"fish");
    fish->m_rcGame.Set(40, 520, 780, 620, 0);
    fish->m_nMinFishCount = 2;
    fish->m_nMaxFishCount = 3;
    for (const char16_t* name : {u"fish_a", u"fish_b", u"fish_c"}) {
        auto* one = new CGStaticLevelObject();
        one->SetGeometry(DrawableSquarePicture(holder, u"badge.a", 24, u"badge.a").Get());
        one->SetName(name);
        one->m_nFlags = kFlagVisible | kFlagEnable;
        fish->AddChild(one);
        one->Release();
    }

    AddControlsVariable(scene, u"lights_done");
    AddControlsVariable(scene, u"sequence_done");
    AddLine(scene, u"ctl_help_lights", 300, 240, 0xFFFFE080u, true);
    AddLine(scene, u"ctl_help_code", 660, 340, 0xFFFFE080u, true);
    AddLine(scene, u"ctl_lights_done", 300, 480, 0xFF80FF80u, false);
    AddLine(scene, u"ctl_code_done", 660, 480, 0xFF80FF80u, false);
    AddReport(scene, u"lights_solved", u"lights", u"lights_done", u"ctl_lights_done");
    AddReport(scene, u"sequence_solved", u"sequence", u"sequence_done", u"ctl_code_done");
    // What the button and the skip button do, under them.
    AddLine(scene, u"ctl_feed_note", 166, 196, 0xFFC8C8D0u, true);
    AddLine(scene, u"ctl_skip_note", 860, 252, 0xFFC8C8D0u, true);
}

CGLevel* BuildControlsShowcase(CQXRenderer* holder)
{
    auto* level = new CGLevel();
    auto root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    root->SetName(u"Inventory");
    auto scene = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    scene->SetName(u"Controls");
    root->AddFrame(scene.Get());
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    templates->SetName(u"Templates");
    AddControls(holder, scene.Get());
    if (!AddLevelTask(scene.Get(), u"showcase_controls", u"Light all three lamps and enter 2-1-2",
                      u"Allumez les trois lampes et entrez 2-1-2")) {
        level->Release();
        return nullptr;
    }
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    level->InitLogic();
    level->SetActiveFrame(scene.Get());
    return level;
}

bool SaveControls(CGLevel* level)
{
    CGFile file;
    return file.Create(kShowcaseName) && WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
}

} // namespace

bool WriteControlsShowcaseData()
{
    if (!AddToTable(u"English\\strings.loc", {{u"ctl_help_lights", u"Click the lever until all three lamps are lit"},
                                                {u"ctl_help_code", u"Press the buttons in the order 2-1-2"},
                                                {u"ctl_digit_1", u"1"},
                                                {u"ctl_digit_2", u"2"},
                                                {u"ctl_lights_done", u"All lamps lit: solved"},
                                                {u"ctl_code_done", u"Code 2-1-2 entered: solved"},
                                                {u"ctl_feed_note", u"A button: feeds the fish"},
                                                {u"ctl_skip_note", u"Skip button: scares them"}}) ||
        !AddToTable(u"French\\strings.loc", {{u"ctl_feed_note", u"Un bouton : nourrit les poissons"},
                                               {u"ctl_skip_note", u"Bouton de passe : les effraie"}}))
        return false;
    RegisterEventKinds();
    RegisterSceneObjects();
    if (!WriteSkipTexture())
        return false;
    auto* holder = new CQXRenderer();
    CGLevel* built = BuildControlsShowcase(holder);
    if (!built) {
        holder->Release();
        return false;
    }
    bool ok = SaveControls(built);
    built->CleanUp(nullptr);
    built->Release();
    if (ok) {
        CGLevel* loaded = CGLevel::CreateFromFile(kShowcaseName, holder, nullptr, nullptr);
        ok = loaded != nullptr && SaveControls(loaded);
        if (loaded) {
            loaded->CleanUp(nullptr);
            loaded->Release();
        }
    }
    holder->Release();
    return ok;
}

} // namespace sampledata
