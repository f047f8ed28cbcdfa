// A small level written with the level writers: the inventory root, a scene,
// a close-up drawn with it, templates, objects with event lists, every kind of
// variable and letter, rules sending events of many kinds, targets, system
// commands, text hints and a start frame. It is a sample of the records, not a
// game: its objects are plain pictures, and a line on the screen says so. It is
// loaded and saved once, so the shipped file is exactly what a save of the
// loaded level gives.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "level/sys_command.h"
#include "level/target_string.h"
#include "level/txt_help_array.h"
#include "objects/scene_objects.h"
#include "objects/static_object.h"
#include "objects/text_string.h"
#include "render/renderer.h"
#include "level_task.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

// The CRefPtr keeps the reference that creation gives. A null parent leaves a top-level frame, as
// the root and the templates frame are built.
CRefPtr<CGLevelFrame> AddSampleFrame(CGLevelFrame* parent, const char16_t* name)
{
    auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    frame->SetName(name);
    if (parent)
        parent->AddFrame(frame.Get());
    return frame;
}

// A null from CreateLevelEvent comes back as an empty pointer. A null objectName leaves m_strLOID
// unset, which is how the rule and system command events are made.
CRefPtr<CGLevelEvent> Event(int kind, const char16_t* objectName)
{
    auto event = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(kind));
    if (event && objectName)
        event->m_strLOID.Assign(objectName);
    return event;
}

// A plain picture at its own place (a picture's name is its geometry's).
CGLevelObject* AddObject(CQXRenderer* holder, CGLevelFrame* frame, const char16_t* name, const char16_t* picture,
                         float x, float y, float z, uint32_t flags)
{
    // Release drops the reference that new gave once the frame has the object. The returned
    // pointer is therefore borrowed and stays usable only while the frame keeps the object.
    auto* object = new CGStaticLevelObject();
    object->SetGeometry(DrawableSquarePicture(holder, name, 40.0f, picture).Get());
    object->SetPosition(x, y, z);
    object->m_nFlags = flags;
    frame->AddChild(object);
    object->Release();
    return object;
}

// A template of the base class: the engine finds it by name only.
void AddTemplate(CGLevelFrame* frame, const char16_t* name)
{
    // If the factory gives null, no template is added and nothing reports it.
    CGLevelObject* object = CreateLevelObject(0);
    if (!object)
        return;
    object->SetName(name);
    frame->AddChild(object);
    object->Release();
}

// What the level is, on the screen.
void AddNote(CGLevelFrame* frame)
{
    auto* note = new CGTextStringLevelObject();
    note->SetName(u"sample_level_note");
    // Below the in-game frame's target list, buttons and hidden-object list at the top.
    note->SetPosition(512.0f, 176.0f, 0.0f);
    // The font and text parameters match those AddCaption uses in level_task.cpp.
    note->m_strFontName.Assign(u"default");
    note->m_fTextWidth = 760.0f;
    note->m_dwFontColor = 0xFFFFE080u;
    note->m_dwFontTextParams = 0x1;
    note->m_nFlags = kFlagVisible;
    frame->AddChild(note);
    note->Release();
}

// Which class CreateLetter builds decides what is set. A CGSimpleLetter takes only the name, and a
// CGSetLetter takes the name and every member. Any other class gets neither, so members given for
// it are dropped. Negation is set on any non-null letter, and a null letter is returned as it is.
CGLetter* Letter(int kind, const char16_t* name, bool negated, std::initializer_list<const char16_t*> members = {})
{
    CGLetter* letter = CreateLetter(kind);
    if (auto* simple = dynamic_cast<CGSimpleLetter*>(letter)) {
        simple->SetName(name);
    } else if (auto* set = dynamic_cast<CGSetLetter*>(letter)) {
        set->SetName(name);
        for (const char16_t* m : members)
            set->GetSet().Insert(m);
    }
    if (letter)
        letter->SetNegated(negated);
    return letter;
}

// Letters go into the left and right sides in the order given. Each event kind adds one event with
// no object name. The rule is created with new and handed to the frame without a Release.
CGLogicPredicate* AddSampleRule(CGLevelFrame* frame, const char16_t* name, std::initializer_list<CGLetter*> left,
                          std::initializer_list<CGLetter*> right, std::initializer_list<int> eventKinds)
{
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(name);
    for (CGLetter* l : left)
        rule->AddLeft(l);
    for (CGLetter* r : right)
        rule->AddRight(r);
    for (int kind : eventKinds)
        rule->m_arrPredicateEvents.Add(Event(kind, nullptr).Get());
    frame->AddPredicate(rule);
    return rule;
}

void AddVariables(CGLevelFrame* frame)
{
    // Each static_cast relies on CreateLogicVariable returning that class for its kind. The
    // counter's interval has the single value 3.
    auto plain = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    plain->SetName(u"door_open");
    frame->AddVariable(plain.Get());
    auto timered = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Timered));
    timered->SetName(u"bird_sings");
    static_cast<CGTimeredLogicVariable*>(timered.Get())->SetDelay(2.0f, 5.0f);
    frame->AddVariable(timered.Get());
    auto counter = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Counter));
    counter->SetName(u"found_count");
    static_cast<CGRefCounterLogicVariable*>(counter.Get())->AddInterval(3, 3);
    frame->AddVariable(counter.Get());
}

CGLevel* BuildSampleLevel(CQXRenderer* holder)
{
    // The tree is Inventory, holding Scene, holding CloseUp. Templates is a separate top-level
    // frame that is attached later with SetTemplatesFrame.
    auto* level = new CGLevel();
    auto root = AddSampleFrame(nullptr, u"Inventory");
    auto scene = AddSampleFrame(root.Get(), u"Scene");
    auto closeUp = AddSampleFrame(scene.Get(), u"CloseUp");
    // The close-up is drawn together with its parent scene and fades both in and out.
    closeUp->m_blDrawWithParent = true;
    closeUp->m_nFlags = kFrameAlphaFadeIn | kFrameAlphaFadeOut;
    auto templates = AddSampleFrame(nullptr, u"Templates");

    // Scene items are visible, enabled and clickable. The inventory icon gets flag value 0.
    const uint32_t shown = kFlagVisible | kFlagEnable | kFlagClick;
    AddObject(holder, root.Get(), u"key_icon", u"badge.png", 80.0f, 700.0f, 0.0f, 0);
    const struct {
        const char16_t* name;
        const char16_t* picture;
        float x;
    } items[] = {{u"key", u"badge.png", 260.0f}, {u"coin", u"glow.png", 512.0f}, {u"lamp", u"sign.png", 764.0f}};
    // Each item gets its own on-click array holding one sound event that carries the item's name.
    for (const auto& item : items) {
        if (CGLevelObject* o = AddObject(holder, scene.Get(), item.name, item.picture, item.x, 300.0f, 10.0f, shown)) {
            auto click = CRefPtr<CGEventArray>::Adopt(new CGEventArray());
            click->AddEvent(Event(EGLEID_SoundEvent, item.name).Get());
            AssignRef(o->m_pArrOnClickEvents, click.Get());
        }
    }
    // The chest has the drop flag as well, so it is the object that wants dropped objects.
    AddObject(holder, scene.Get(), u"chest", u"noise.png", 512.0f, 520.0f, 5.0f, shown | kFlagWantDropObjects);
    AddObject(holder, closeUp.Get(), u"ring", u"glow.png", 512.0f, 384.0f, 1.0f, shown);
    AddNote(scene.Get());
    // The task text id becomes "sample_level_task", and AddLevelTask's result is not checked here.
    AddLevelTask(scene.Get(), u"sample_level", u"The rule engine's sample: its targets are at the top left",
                 u"L'exemple du moteur de r\u00e8gles : ses objectifs sont en haut \u00e0 gauche");
    for (const char16_t* name : {u"blmsg_default", u"replace_default", u"str_ispy_default"})
        AddTemplate(templates.Get(), name);

    AddVariables(scene.Get());
    // The four rules cover simple, set, negated and ISpy letters, and their event kinds together
    // span every sender the level uses. The "ispy" rule sits on the close-up, not the scene.
    AddSampleRule(scene.Get(), u"take_key", {Letter(EGLetterKind_Simple, u"key", false)},
            {Letter(EGLetterKind_Simple, u"door_open", false)},
            {EGLEID_AutoAddToInventoryEvent, EGLEID_CounterEvent, EGLEID_LogicVarEvent});
    AddSampleRule(scene.Get(), u"open_chest",
            {Letter(EGLetterKind_Simple, u"key_icon", false), Letter(EGLetterKind_Simple, u"chest", false)}, {},
            {EGLEID_CmdEvent, EGLEID_MoveEvent, EGLEID_ChangePropertyEvent});
    AddSampleRule(scene.Get(), u"find_all", {Letter(EGLetterKind_Set, u"coins", false, {u"coin", u"lamp"})},
            {Letter(EGLetterKind_Simple, u"door_open", true)}, {EGLEID_CmdStringEvent, EGLEID_ShowDialogEvent});
    AddSampleRule(closeUp.Get(), u"ispy", {Letter(EGLetterKind_ISpy, u"ispy_list", false, {u"ring"})}, {},
            {EGLEID_ISpyEvent});

    // Both frames are set before InitLogic. The active frame, targets, commands and hints come
    // after it.
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    level->InitLogic();
    level->SetActiveFrame(scene.Get());
    // These text ids match the entries that WriteLevelData adds to both strings.loc tables.
    for (const char16_t* id : {u"target_key", u"target_coins"}) {
        auto target = CRefPtr<CGTargetString>::Adopt(new CGTargetString());
        target->m_strTextID.Assign(id);
        level->AddTarget(target.Get(), true);
    }
    level->SetDefaultTextHint(u"hint_default");
    // The skip command fires once and sends a single command event with no object. It uses the
    // m_pEventsArray that CGSysCommand already holds.
    auto skip = CRefPtr<CGSysCommand>::Adopt(new CGSysCommand());
    skip->m_strCmdID.Assign(u"SysCmd_BtnSkip");
    skip->m_nCmdFlags = CGSysCommand::kFlagOneTime;
    skip->m_pEventsArray->AddEvent(Event(EGLEID_CmdEvent, nullptr).Get());
    level->AddSysCommand(skip.Get());
    // Each hint path names a frame path and, in braces, a rule built above. If a frame or rule is
    // renamed, its hint path has to change with it.
    if (CTxtHelpArray* hints = level->PeekTextHints()) {
        hints->Add(5, u"Inventory\\Scene\\{take_key}", u"hint_key");
        hints->Add(2, u"Inventory\\Scene\\{open_chest}", u"hint_chest");
    }
    return level;
}

// If the file cannot be created, nothing is written and the result is false.
bool WriteSampleLevel(CGLevel* level, const char16_t* name)
{
    CGFile file;
    return file.Create(name) && WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
}

} // namespace

// Both string tables are written before anything is registered or built, and a failure in either
// returns false at once. Registration comes before BuildSampleLevel because the build calls the
// event, object and letter factories.
bool WriteLevelData()
{
    if (!AddToTable(u"English\\strings.loc",
                    {{u"sample_level_note", u"The rule engine's sample: every kind of variable, letter, rule event and "
                                            u"target in one level. Its objects are plain pictures; sample_hunt is the "
                                            u"level to play."},
                     {u"target_key", u"Take the key"},
                     {u"target_coins", u"Find the coins"}}) ||
        !AddToTable(u"French\\strings.loc", {{u"target_key", u"La cl\u00e9"},
                                              {u"target_coins", u"Les pi\u00e8ces"}}))
        return false;
    RegisterEventKinds();
    RegisterLevelObjectBase();
    RegisterSceneObjects();
    constexpr const char16_t* kName = u"Common\\data\\sample_level.dat";
    // This renderer only holds the pictures of the first build. The built level is cleaned up and
    // released even when the write failed.
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    CGLevel* built = BuildSampleLevel(holder.Get());
    bool ok = WriteSampleLevel(built, kName);
    built->CleanUp(nullptr);
    built->Release();
    if (!ok)
        return false;
    // Loading sorts the objects and refreshes the silhouettes: save what a
    // loaded level saves.
    auto* renderer = new CQXRenderer();
    // The file just written is loaded with a fresh renderer and saved over itself, so a failed
    // load gives false. The renderer is released only after the loaded level is.
    CGLevel* loaded = CGLevel::CreateFromFile(kName, renderer, nullptr, nullptr);
    ok = loaded != nullptr && WriteSampleLevel(loaded, kName);
    if (loaded) {
        loaded->CleanUp(nullptr);
        loaded->Release();
    }
    renderer->Release();
    return ok;
}

} // namespace sampledata
