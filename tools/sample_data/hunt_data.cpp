// The sample hidden-object level "sample_hunt.dat", written with the level
// writers and the scene classes as the factory builds them:
// - the inventory (root) frame with an icon for every item, hidden at first,
//   the found counter and the rule that completes the level once it reaches
//   the number of items;
// - the scene with a background, three items to find and a chest; clicking an
//   item flies it into the inventory (the icon's name comes from the item's:
//   "it_key_1" shows "key_icon") and counts it;
// - dropping the key's icon on the chest opens the close-up, drawn over the
//   scene; opening it lists its hidden objects (shells and a star) in the
//   inventory's list (a text-items container) with the "str_ispy_default"
//   line, one line per kind ("Shells 2", from the language's strings) with its
//   count, and each one found flies onto its line and is counted; a number
//   of "No Arrangeable Items" beside the list shows the finds so far;
// - hints: the find rules, the chest's and the list's rules are hint rules,
//   and a hint puts a ring round the object it points at;
// - the skip button's command, which in the scene only says on the black bar
//   what it skips, and in the close-up counts everything as found;
// - the templates the engine clones: "replace_default" (a quick flight),
//   "str_ispy_default", "blmsg_default" and the rings of the hints on demand
//   and of the automatic ones.
// The scene classes are set up through their named properties, so that the
// builder needs only the factory. The file is loaded and saved once, so what
// ships is exactly what a save of the loaded level gives.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "core/chanel_data.h"
#include "core/edit_params.h"
#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/string.h"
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
#include "level/replace_events.h"
#include "level/replace_handler.h"
#include "level/sys_command.h"
#include "level/target_string.h"
#include "objects/black_bar.h"
#include "objects/scene_objects.h"
#include "objects/text_string.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/renderer.h"
#include "puzzle_showcase.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using namespace QX20;

// The type ids the level needs of the factory.
enum : int {
    kTypeStatic = 1,
    kTypeContainer = 5,
    kTypeTextString = 8,
    kTypeNumber = 13,
    kTypeBalloon = 29,
    kTypeHint = 31,
    kTypeReplace = 36,
};

constexpr const char16_t* kFileName = u"Common\\data\\sample_hunt.dat";
constexpr const char16_t* kCounterName = u"found_count";
constexpr const char16_t* kReplaceTemplate = u"replace_default";
constexpr const char16_t* kCloseUpPath = u"Inventory\\Scene\\CloseUp";

struct Item {
    const char16_t* name;  // the scene object; its icon is the middle part plus "_icon"
    const char16_t* icon;
    const char16_t* picture;
    float x, y;
    uint32_t tint;
};

const Item kSceneItems[] = {
    {u"it_key_1", u"key_icon", u"badge.png", 210.0f, 380.0f, 0xFFFFE080u},
    {u"it_gem_1", u"gem_icon", u"glow.png", 560.0f, 240.0f, 0xFF80FFC0u},
    {u"it_coin_1", u"coin_icon", u"badge.png", 820.0f, 470.0f, 0xFFFFC040u},
};
// The close-up's hidden objects: two kinds, so two lines in the list.
struct Hidden {
    const char16_t* name;
    float x, y;
    uint32_t tint;
};
const Hidden kCloseUpObjects[] = {
    {u"shell_1", 420.0f, 260.0f, 0xFFFFA0C0u},
    {u"shell_2", 600.0f, 390.0f, 0xFFFFA0C0u},
    {u"star_1", 520.0f, 330.0f, 0xFFFFFF60u},
};
constexpr int kISpyKinds = 2;
constexpr int kItemCount = 6;
constexpr const char16_t* kISpyRule = u"ispy_closeup";
constexpr const char16_t* kISpyLetter = u"ispy_set";
constexpr const char16_t* kISpyList = u"ispy_list";
constexpr const char16_t* kISpyTemplate = u"str_ispy_default";
constexpr const char16_t* kISpyCount = u"ispy_count";

struct Writer {
    bool ok = true;

    void Fail(const char* what)
    {
        if (ok)
            std::fprintf(stderr, "sample_hunt: %s\n", what);
        ok = false;
    }

    // A w x h quad centred on the origin with the picture, tinted. Pictures
    // whose sides are not powers of two fill only part of their texture.
    CRefPtr<CGExpSimpleGeometryR> Quad(const char16_t* name, float w, float h, const char16_t* picture, uint32_t argb)
    {
        const bool panel = CGString(picture).Compare(u"panel.jpg") == 0;
        const float u1 = panel ? 200.0f / 256.0f : 1.0f, v1 = panel ? 150.0f / 256.0f : 1.0f;
        auto faces = CRefPtr<TVFG>::Adopt(new TVFG);
        auto vertex = [argb](float x, float y, float u, float v) {
            CVertexCT1 out{};
            out.x = x;
            out.y = y;
            out.color = argb;
            out.u = u;
            out.v = v;
            return out;
        };
        const CVertexCT1 a = vertex(-w / 2, -h / 2, 0, 0), b = vertex(w / 2, -h / 2, u1, 0),
                         c = vertex(w / 2, h / 2, u1, v1), d = vertex(-w / 2, h / 2, 0, v1);
        faces->AddFace(CGExpFace{{a, b, c}});
        faces->AddFace(CGExpFace{{a, c, d}});
        auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
        material->m_pTexDiffuse.Assign(picture);
        faces->SetMaterial(material.Get());
        // Without a renderer the drawable only carries the faces to the writer.
        auto group = CRefPtr<TVFGR>::Adopt(new TVFGR);
        group->Init(faces.Get(), nullptr, false);
        auto geometry = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
        geometry->SetID(name);
        geometry->SetFaceGroupR(group.Get());
        return geometry;
    }

    CRefPtr<CGLevelObject> Make(int typeId, const char* what)
    {
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(typeId));
        if (!object)
            Fail(what);
        return object;
    }

    void Set(CEditParams* object, const char16_t* name, const CEditParamValue& value)
    {
        if (object && !object->SetParamValue(name, value))
            Fail("a scene object refused a property");
    }
    void SetVector(CEditParams* object, const char16_t* name, const CGVector3& v)
    {
        CEditParamValue value;
        value.SetVector3(v);
        Set(object, name, value);
    }
    void SetFloat(CEditParams* object, const char16_t* name, float f)
    {
        CEditParamValue value;
        value.SetFloat(f);
        Set(object, name, value);
    }
    void SetBool(CEditParams* object, const char16_t* name, bool b)
    {
        CEditParamValue value;
        value.SetBool(b);
        Set(object, name, value);
    }

    // A picture object; its name is its geometry's.
    CRefPtr<CGLevelObject> MakePicture(const char16_t* name, const char16_t* picture, float w, float h,
                                       const CGVector3& at, uint32_t tint, uint32_t flags)
    {
        auto object = Make(kTypeStatic, "the picture class is not registered");
        if (!object)
            return object;
        CEditParamValue geometry;
        geometry.SetObject(Quad(name, w, h, picture, tint).Get());
        Set(object.Get(), u"m_pGeometry", geometry);
        object->SetName(name);
        SetVector(object.Get(), u"m_vPos", at);
        object->m_nFlags = flags;
        return object;
    }

    // A picture object in the frame.
    CGLevelObject* AddPicture(CGLevelFrame* frame, const char16_t* name, const char16_t* picture, float w, float h,
                              const CGVector3& at, uint32_t tint, uint32_t flags)
    {
        auto object = MakePicture(name, picture, w, h, at, tint, flags);
        if (!object)
            return nullptr;
        frame->AddChild(object.Get());
        return object.Get();
    }

    // A template of a class that has not joined the factory yet is left out
    // (the engine then answers its events false), with a note.
    void AddTemplate(CGLevelFrame* templates, int typeId, const char16_t* name)
    {
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(typeId));
        if (!object) {
            std::printf("sample_hunt: a template is left out, its class (type %d) is not there yet\n", typeId);
            return;
        }
        object->SetName(name);
        if (auto* line = dynamic_cast<CGTextStringLevelObject*>(object.Get())) {
            // The list's lines: the default font, greyed once everything of
            // their kind is found; the list places them.
            line->m_strFontName.Assign(u"default");
            line->m_dwFontColor = 0xFFFFF0C0u;
            line->m_dwGreyFontColor = 0xFF808080u;
            line->m_blForceShowNumber = true;
            line->m_nFlags |= kFlagVisible;
        }
        if (auto* flight = dynamic_cast<CGFlightTemplate*>(object.Get())) {
            // A quick flight without the pulse before it.
            flight->m_blScale = false;
            flight->m_fFlyingSpeed = 1500.0f;
        }
        templates->AddChild(object.Get());
    }
};

CRefPtr<CGLevelFrame> AddFrame(CGLevelFrame* parent, const char16_t* name)
{
    auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    frame->SetName(name);
    if (parent)
        parent->AddFrame(frame.Get());
    return frame;
}

CGLetter* ObjectLetter(const char16_t* name)
{
    CGLetter* letter = CreateLetter(EGLetterKind_Simple);
    if (auto* simple = dynamic_cast<CGSimpleLetter*>(letter))
        simple->SetName(name);
    return letter;
}

CGLogicPredicate* AddRule(CGLevelFrame* frame, const char16_t* name, std::initializer_list<const char16_t*> left)
{
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(name);
    for (const char16_t* l : left)
        rule->AddLeft(ObjectLetter(l));
    frame->AddPredicate(rule);
    return rule;
}

// A found counter: added to (operation 0) or set (1); the inventory frame's,
// or the number at the top right that shows the player the finds so far.
CRefPtr<CGLevelEvent> CounterEvent(int32_t operation, int32_t value, int32_t handler = EGEHT_ToFrame,
                                   const char16_t* target = kCounterName)
{
    auto count = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CounterEvent));
    if (auto* counter = dynamic_cast<CGCounterEvent*>(count.Get())) {
        counter->m_nFrameAddr = EGEFA_ToInventory;
        counter->m_nEventHandler = handler;
        counter->m_strLOID.Assign(target);
        counter->m_nOpCode = operation;
        counter->m_nValue = value;
        // The number only shows: it is no enabled object.
        counter->m_blAvailableForDisabledLO = handler == EGEHT_ToLOID;
    }
    return count;
}

// One more found: the inventory frame's counter rises, and so does the number.
void AddCounterEvent(CGLogicPredicate* rule)
{
    for (const CRefPtr<CGLevelEvent>& e : {CounterEvent(0, 1), CounterEvent(0, 1, EGEHT_ToLOID, kISpyCount)})
        if (e)
            rule->m_arrPredicateEvents.Add(e.Get());
}

// A hint may point at the rule: at each object its letters name.
void MarkHint(CGLogicPredicate* rule)
{
    rule->SetHint(true);
    for (int i = 0; i < rule->GetLeftCount(); ++i)
        rule->GetLeft(i)->SetHintLetter(true);
}

// The item flies into the inventory as its icon and the found counter rises.
void AddFindRule(CGLevelFrame* frame, const Item& item)
{
    CGString name(u"find_");
    name.Append(item.name);
    CGLogicPredicate* rule = AddRule(frame, name.c_str(), {item.name});
    MarkHint(rule);
    auto fly = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_AutoAddToInventoryEvent));
    if (auto* add = dynamic_cast<CGAutoAddToInventoryEvent*>(fly.Get())) {
        add->m_strLOID.Assign(item.name);
        add->m_strNewLOIDSuff.Assign(u"_icon");
        rule->m_arrPredicateEvents.Add(add);
    }
    AddCounterEvent(rule);
}

void AddCommandRuleEvent(CGLogicPredicate* rule, int32_t command, const char16_t* frameId)
{
    auto event = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdEvent));
    auto* cmd = dynamic_cast<CGCmdEvent*>(event.Get());
    if (!cmd)
        return;
    cmd->m_nCmdID = command;
    cmd->m_nFrameAddr = EGEFA_ToSystem;
    cmd->m_nEventHandler = EGEHT_ToSystem;
    if (frameId)
        cmd->m_strFrameID.Assign(frameId);
    rule->m_arrPredicateEvents.Add(cmd);
}

// A command string for a control of the border window, sent by its path.
void AimAtBorder(CGChanelData* chanel, const char16_t* control, const char16_t* text, const char16_t* text2 = nullptr)
{
    chanel->m_nHdl = nCDH_ToObject;
    chanel->m_nMethod = nCDM_Send;
    chanel->m_strAddrPath.Assign(u"wnd_border.wnd");
    chanel->m_strAddrObj.Assign(control);
    if (chanel->GetKind() != nCDK_CmdString)
        return;
    auto* command = static_cast<CGCmdStringChanelData*>(chanel);
    if (text)
        command->m_strCmd.Assign(text);
    if (text2)
        command->m_strCmd2.Assign(text2);
}

void AimAtBlackBar(CGChanelData* chanel, const char16_t* text) { AimAtBorder(chanel, u"blackbar_", text); }

// Null when the kinds are missing.
CRefPtr<CGLevelEvent> BorderEvent(const char16_t* control, const char16_t* text, const char16_t* text2 = nullptr)
{
    auto event = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_ChanelDataEvent));
    auto* send = dynamic_cast<CGChanelDataEvent*>(event.Get());
    if (!send)
        return {};
    send->m_pChanelData = CreateChanelData(nCDK_CmdString);
    if (!send->m_pChanelData)
        return {};
    AimAtBorder(send->m_pChanelData, control, text, text2);
    return event;
}

CRefPtr<CGLevelEvent> BlackBarEvent(const char16_t* text) { return BorderEvent(u"blackbar_", text); }

void AddBlackBarRuleEvent(CGLogicPredicate* rule, const char16_t* text)
{
    if (auto send = BlackBarEvent(text))
        rule->m_arrPredicateEvents.Add(send.Get());
}

// The default dialogs' way to the bar, used when no balloon template is there.
void AddBlackBarTemplate(CGLevelFrame* templates)
{
    auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(LOTID_SendMsgToBlackBar));
    auto* sender = dynamic_cast<CGSendMsgToBlackBarLevelObject*>(object.Get());
    if (!sender) {
        std::printf("sample_hunt: a template is left out, its class (type %d) is not there yet\n",
                    static_cast<int>(LOTID_SendMsgToBlackBar));
        return;
    }
    if (sender->m_pChanelData && sender->m_pChanelData->m_pChanelData)
        AimAtBlackBar(sender->m_pChanelData->m_pChanelData, nullptr);
    templates->AddChild(object.Get());
}

// The tasks the border's target list shows; the newest goes first.
void AddHuntTargets(CGLevel* level)
{
    for (const char16_t* id : {u"hunt_target_chest", u"hunt_target_star", u"hunt_target_shells"}) {
        auto target = CRefPtr<CGTargetString>::Adopt(new CGTargetString());
        target->m_strTextID.Assign(id);
        level->AddTarget(target.Get(), true);
    }
}

// The close-up's list: opening the frame draws the kinds into the letter's
// set and a line per kind into the list container; a found object flies onto
// its kind's line (named after the kind with "_i"), which counts down and
// stays, and the found counter rises.
void AddISpy(Writer& w, CGLevelFrame* root, CGLevelFrame* closeUp)
{
    auto list = w.Make(kTypeContainer, "the container class is not registered");
    if (list) {
        // A text-items container: the hidden-object list shows its lines.
        list->SetName(kISpyList);
        list->m_nFlags = kFlagVisible;
        list->m_nInventoryCategory = InvCat_TextItems;
        root->AddChild(list.Get());
    }
    // The finds so far, which every find adds one to; the inventory draws
    // it where it stands: left of the list's first row, clear of the list's
    // columns, whose lines may be as wide as a column in any language. Its
    // true value is every item of the level.
    auto count = w.Make(kTypeNumber, "the number class is not registered");
    if (count) {
        count->SetName(kISpyCount);
        count->m_nFlags = kFlagVisible;
        count->m_nInventoryCategory = InvCat_NoArrangeableItems;
        w.SetVector(count.Get(), u"m_vPos", CGVector3{676.0f, 26.0f, 0.0f});
        CEditParamValue font;
        font.SetString(u"default");
        w.Set(count.Get(), u"m_strFontName", font);
        CEditParamValue most;
        most.SetInt(99);
        w.Set(count.Get(), u"m_nMaxValue", most);
        CEditParamValue all;
        all.SetInt(kItemCount);
        w.Set(count.Get(), u"m_nTrueValue", all);
        root->AddChild(count.Get());
    }

    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(kISpyRule);
    auto* letter = new CGISpyLetter();
    letter->SetName(kISpyLetter);
    for (const Hidden& h : kCloseUpObjects)
        letter->GetFullSet().Insert(h.name);
    rule->AddLeft(letter);
    auto fly = CRefPtr<CGAutoReplaceLOEvent>::Adopt(
        static_cast<CGAutoReplaceLOEvent*>(CreateLevelEvent(EGLEID_AutoReplaceLOEvent)));
    fly->m_nFrameAddr = EGEFA_ToSystem;
    fly->m_nEventHandler = EGEHT_ToLOID;
    fly->m_blLOIDVariable = true;
    fly->m_strLOID.Assign(kISpyLetter);
    fly->m_blCutPrefix = false;
    fly->m_strReplacedLOIDSuff.Assign(u"_i");
    fly->m_strNewLOIDSuff.Free();
    fly->m_blDelReplacedLO = false;
    fly->m_strISpyListContainerID.Assign(kISpyList);
    rule->m_arrPredicateEvents.Add(fly.Get());
    AddCounterEvent(rule);
    MarkHint(rule);
    closeUp->AddPredicate(rule);

    auto draw = CRefPtr<CGISpyEvent>::Adopt(static_cast<CGISpyEvent*>(CreateLevelEvent(EGLEID_ISpyEvent)));
    draw->m_strLOID.Assign(kISpyRule);
    draw->m_nSubSetElementsCount = kISpyKinds;
    draw->m_strISpyContainerID.Assign(kISpyList);
    draw->m_strTemplateStringName.Assign(kISpyTemplate);
    if (!closeUp->m_pOnAciveEvents) {
        auto events = CRefPtr<CGEventArray>::Adopt(new CGEventArray());
        AssignRef(closeUp->m_pOnAciveEvents, events.Get());
    }
    closeUp->m_pOnAciveEvents->AddEvent(draw.Get());
}

// ---------------------------------------------------------------- hints and the skip

constexpr const char16_t* kHintRing = u"hint_ring.png";
constexpr const char16_t* kSkipCommand = u"SysCmd_BtnSkip";

// A bright ring, clear inside, that a hint puts round an object.
uint32_t HintRingShade(int x, int y)
{
    const float dx = static_cast<float>(x) - 63.5f, dy = static_cast<float>(y) - 63.5f;
    const float off = std::fabs(std::sqrt(dx * dx + dy * dy) - 54.0f);
    if (off >= 9.0f)
        return 0;
    const auto alpha = static_cast<uint32_t>(255.0f * (1.0f - off / 9.0f));
    return alpha << 24 | 0xFFF060u;
}

// A hint template: the ring, full on demand, fainter for the automatic hints.
void AddHintTemplate(Writer& w, CGLevelFrame* templates, const char16_t* name, bool automatic, uint32_t tint)
{
    auto hint = w.Make(kTypeHint, "the hint class is not registered");
    if (!hint)
        return;
    hint->SetName(name);
    w.SetBool(hint.Get(), u"m_blAutoHintObject", automatic);
    if (auto ring = w.MakePicture(u"hint_ring", kHintRing, 120.0f, 120.0f, CGVector3{}, tint, kFlagVisible))
        hint->AddChild(ring.Get());
    templates->AddChild(hint.Get());
}

// The skip button's command. In the scene there is nothing to skip: the bar
// says what the button skips, and the border's refill sender gives the button
// back the charge its click spent. Opening the chest makes it skip the
// close-up's search once: everything counts as found.
void AddSkip(CGLevel* level, CGLogicPredicate* openChest)
{
    auto idle = CRefPtr<CGSysCommand>::Adopt(new CGSysCommand());
    idle->m_strCmdID.Assign(kSkipCommand);
    for (const CRefPtr<CGLevelEvent>& e :
         {BlackBarEvent(u"hunt_bar_no_skip"), BorderEvent(kBorderSkipRefill, nullptr, u"CmdOn")})
        if (e)
            idle->m_pEventsArray->AddEvent(e.Get());
    level->AddSysCommand(idle.Get());

    auto event = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_SysCommandEvent));
    auto* set = dynamic_cast<CGSysCommandEvent*>(event.Get());
    if (!set || !set->m_pSysCmd)
        return;
    set->m_nOpCode = CGSysCommandEvent::kOpSetSysCommand;
    CGSysCommand* skip = set->m_pSysCmd;
    skip->m_strCmdID.Assign(kSkipCommand);
    skip->m_nCmdFlags = CGSysCommand::kFlagOneTime;
    for (const CRefPtr<CGLevelEvent>& e : {BlackBarEvent(u"hunt_bar_skipped"), CounterEvent(1, kItemCount),
                                           CounterEvent(1, kItemCount, EGEHT_ToLOID, kISpyCount)})
        if (e)
            skip->m_pEventsArray->AddEvent(e.Get());
    openChest->m_arrPredicateEvents.Add(set);
}

bool WriteHuntHelpData()
{
    return WritePicture(kHintRing, 128, 128, HintRingShade) &&
           AddToTable(u"English\\strings.loc",
                      {{u"hunt_bar_no_skip", u"Nothing to skip here: the skip button skips the chest's close-up"},
                       {u"hunt_bar_skipped", u"Close-up skipped: its objects count as found"}}) &&
           MakeFolder(u"French") && AddToTable(u"French\\strings.loc",
                      {{u"hunt_bar_no_skip", u"Rien \u00E0 passer ici : ce bouton passe le gros plan du coffre"},
                       {u"hunt_bar_skipped", u"Gros plan pass\u00E9 : ses objets comptent comme trouv\u00E9s"}});
}

CGLevel* BuildLevel(Writer& w)
{
    auto* level = new CGLevel();
    auto root = AddFrame(nullptr, u"Inventory");
    auto scene = AddFrame(root.Get(), u"Scene");
    auto closeUp = AddFrame(scene.Get(), u"CloseUp");
    closeUp->m_blDrawWithParent = true;
    closeUp->m_nFlags = kFrameAlphaFadeIn | kFrameAlphaFadeOut;
    auto templates = AddFrame(nullptr, kTemplatesFrameName);
    // Never drawn itself, so it never loads on demand: the hint's ring would
    // be cloned without its picture.
    templates->m_blOnDemandLoading = false;

    // The inventory: the icons wait hidden until their item arrives; the key's
    // icon can be dragged onto the chest.
    const uint32_t iconFlags = kFlagEnable | kFlagUILogicClick | kFlagUILogicDrag | kFlagDragAndDrop | kFlagDragPair;
    for (const Item* item : {&kSceneItems[0], &kSceneItems[1], &kSceneItems[2]}) {
        if (CGLevelObject* icon = w.AddPicture(root.Get(), item->icon, item->picture, 64.0f, 64.0f,
                                               CGVector3{0.0f, 700.0f, 0.0f}, item->tint, iconFlags))
            icon->m_nInventoryCategory = InvCat_InventoryItems;
    }
    auto counter = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Counter));
    counter->SetName(kCounterName);
    static_cast<CGRefCounterLogicVariable*>(counter.Get())->AddInterval(kItemCount, kItemCount);
    root->AddVariable(counter.Get());
    // The counter keeps its true value once reached, so the rule would hold on
    // every tick after: it fires once, and the level's completion and the
    // client's command for it come once.
    CGLogicPredicate* allFound = AddRule(root.Get(), u"all_found", {kCounterName});
    allFound->ModifyFlags(0, EGPF_OneTime);
    AddCommandRuleEvent(allFound, EGCEC_LevelComplete, nullptr);

    // The scene: the background, the items and the chest that wants the key.
    const uint32_t itemFlags = kFlagVisible | kFlagEnable | kFlagClick | kFlagUILogicClick;
    w.AddPicture(scene.Get(), u"scene_bg", u"panel.jpg", 1024.0f, 768.0f, CGVector3{512.0f, 384.0f, 50.0f},
                 0xFFFFFFFFu, kFlagVisible);
    for (const Item& item : kSceneItems) {
        w.AddPicture(scene.Get(), item.name, item.picture, 72.0f, 72.0f, CGVector3{item.x, item.y, 10.0f}, item.tint,
                     itemFlags);
        AddFindRule(scene.Get(), item);
    }
    w.AddPicture(scene.Get(), u"chest", u"sign.png", 200.0f, 120.0f, CGVector3{420.0f, 560.0f, 20.0f}, 0xFFC08040u,
                 kFlagVisible | kFlagEnable | kFlagWantDropObjects | kFlagDragPair | kFlagUILogicDrag);
    CGLogicPredicate* openChest = AddRule(scene.Get(), u"open_chest", {u"key_icon", u"chest"});
    AddCommandRuleEvent(openChest, EGCEC_SetActiveFrame, kCloseUpPath);
    AddBlackBarRuleEvent(openChest, u"hunt_bar_chest_open");
    MarkHint(openChest);
    AddSkip(level, openChest);
    // The chest's task is done once it opens: its line leaves the target list.
    if (auto done = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_CmdEvent))) {
        if (auto* cmd = dynamic_cast<CGCmdEvent*>(done.Get())) {
            cmd->m_nCmdID = EGCEC_DelTarget;
            cmd->m_nFrameAddr = EGEFA_ToSystem;
            cmd->m_nEventHandler = EGEHT_ToSystem;
            cmd->m_strLOID.Assign(u"hunt_target_chest");
            openChest->m_arrPredicateEvents.Add(cmd);
        }
    }

    // The close-up over the scene: a panel and the last item.
    w.AddPicture(closeUp.Get(), u"closeup_bg", u"panel.jpg", 480.0f, 360.0f, CGVector3{512.0f, 330.0f, 5.0f},
                 0xFFE0D0B0u, kFlagVisible);
    for (const Hidden& h : kCloseUpObjects)
        w.AddPicture(closeUp.Get(), h.name, u"glow.png", 56.0f, 56.0f, CGVector3{h.x, h.y, 1.0f}, h.tint, itemFlags);
    AddISpy(w, root.Get(), closeUp.Get());

    w.AddTemplate(templates.Get(), kTypeReplace, kReplaceTemplate);
    w.AddTemplate(templates.Get(), kTypeTextString, kISpyTemplate);
    w.AddTemplate(templates.Get(), kTypeBalloon, u"blmsg_default");
    AddHintTemplate(w, templates.Get(), u"hint_default", false, 0xFFFFFFFFu);
    AddHintTemplate(w, templates.Get(), u"hint_auto", true, 0x68FFFFFFu);
    AddBlackBarTemplate(templates.Get());

    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    level->InitLogic();
    level->SetActiveFrame(scene.Get());
    AddHuntTargets(level);
    return level;
}

bool WriteLevel(CGLevel* level, const char16_t* name)
{
    CGFile file;
    return file.Create(name) && WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
}

} // namespace

CGLevel* BuildSampleHuntLevel()
{
    Writer w;
    CGLevel* level = BuildLevel(w);
    if (w.ok)
        return level;
    level->CleanUp(nullptr);
    level->Release();
    return nullptr;
}

bool WriteHuntData()
{
    if (!WriteHuntHelpData())
        return false;
    // What the list's lines show instead of their kinds' names.
    if (!MakeFolder(u"French") || !AddToTable(u"English\\strings.loc", {{u"shell_i", u"Shells"}, {u"star_i", u"Star"},
                                                {u"level_complete", u"Level complete"},
                                                {u"hunt_target_shells", u"Find the shells"},
                                                {u"hunt_target_star", u"Find the star"},
                                                {u"hunt_target_chest", u"Open the chest"},
                                                {u"hunt_bar_chest_open", u"The chest creaks open"}}) ||
        !AddToTable(u"French\\strings.loc", {{u"shell_i", u"Coquillages"}, {u"star_i", u"\u00C9toile"},
                                              {u"level_complete", u"Niveau termin\u00E9"},
                                              {u"hunt_target_shells", u"Trouvez les coquillages"},
                                              {u"hunt_target_star", u"Trouvez l'\u00E9toile"},
                                              {u"hunt_target_chest", u"Ouvrez le coffre"},
                                              {u"hunt_bar_chest_open", u"Le coffre s'ouvre en grin\u00E7ant"}}))
        return false;
    RegisterEventKinds();
    RegisterSceneObjects();
    // The level is made of scene classes that join the factory one family at
    // a time; until all of them have, there is no level to write.
    if (!CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(kTypeStatic))) {
        std::printf("sample_hunt: not written, the picture class (type %d) is not there yet\n", kTypeStatic);
        return true;
    }
    Writer w;
    CGLevel* built = BuildLevel(w);
    bool ok = w.ok && WriteLevel(built, kFileName);
    built->CleanUp(nullptr);
    built->Release();
    if (!ok)
        return false;
    // Loading sorts the objects: save what a loaded level saves.
    auto* renderer = new CQXRenderer();
    CGLevel* loaded = CGLevel::CreateFromFile(kFileName, renderer, nullptr, nullptr);
    ok = loaded != nullptr && WriteLevel(loaded, kFileName);
    if (loaded) {
        loaded->CleanUp(nullptr);
        loaded->Release();
    }
    renderer->Release();
    return ok;
}

} // namespace sampledata
