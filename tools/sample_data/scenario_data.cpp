// The sample scenario: "script.map" with a main campaign (the intro movie, the
// main level, a book step, a loading screen, a second level, the campaign's
// end) and a bonus campaign (its level and its end); "Achievements.loc"
// naming the hunt's scenes, where achievements may show; the two campaign
// levels, the sample hunt with rules that send the client's command strings;
// and the in-game border window's game controls (menu, book and guide
// buttons, the hint ring, the achievement panels with a sheet per
// achievement, the book-sheet animation and its sender).

#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "effects/sprite_anim.h"
#include "game/achievements.h"
#include "gui/gui_button.h"
#include "gui/gui_cmd_sender.h"
#include "gui/gui_container.h"
#include "gui/gui_hide_panel.h"
#include "gui/gui_pictures.h"
#include "gui/gui_static_text.h"
#include "gui/gui_tab_control.h"
#include "gui/gui_wnd.h"
#include "hud/gui_anim_controls.h"
#include "hud/gui_fill_button.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "render/renderer.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr const char16_t* kScenarioMainLevel = u"Level0_Prague.dat";
constexpr const char16_t* kScenarioBonusLevel = u"Level1_QZ.dat";
constexpr int32_t kSysCmdDoFill = 4;  // a fill button's "DoFill"

// A command string for the application object, sent by a rule.
void AddClientCommand(CGLogicPredicate* rule, const char16_t* command, const char16_t* argument = nullptr)
{
    auto event = CRefPtr<CGCmdStringEvent>::Adopt(new CGCmdStringEvent());
    event->m_nFrameAddr = EGEFA_ToUserHandler;
    event->m_strCmdID.Assign(command);
    if (argument)
        event->m_strSecondCmdID.Assign(argument);
    rule->m_arrPredicateEvents.Add(event.Get());
}

struct ScenarioRuleCommands {
    const char16_t* frame;  // its path from the root frame's name
    const char16_t* rule;
    const char16_t* command;
    const char16_t* argument;
};

// The hidden-object scene runs from the level's first tick, so that misclicks
// count from the first click: a rule on a variable that holds from the start
// fires once and tells the client.
bool AddSceneStart(CGLevel* level)
{
    CGLevelFrame* root = level->PeekRootFrame();
    auto scene = CRefPtr<CGLevelFrame>::Adopt(root ? root->FindFrame(u"Inventory\\Scene") : nullptr);
    auto open = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    auto* letter = dynamic_cast<CGSimpleLetter*>(CreateLetter(EGLetterKind_Simple));
    if (!scene || !open || !letter) {
        delete letter;
        return false;
    }
    open->SetName(u"scene_open");
    open->SetValue(true);
    scene->AddVariable(open.Get());
    letter->SetName(u"scene_open");
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(u"scene_start");
    rule->ModifyFlags(0, EGPF_OneTime);
    rule->AddLeft(letter);
    scene->AddPredicate(rule);
    AddClientCommand(rule, u"ispy_enable");
    return true;
}

// The hunt's rules, each with the client commands it sends besides its own events.
bool AddScenarioCommands(CGLevel* level, bool bonus)
{
    if (!AddSceneStart(level)) {
        std::fprintf(stderr, "scenario: the hunt's scene cannot take its start rule\n");
        return false;
    }
    const ScenarioRuleCommands commands[] = {
        {u"Inventory\\Scene", u"find_it_key_1", u"achieve_tutorial", nullptr},
        {u"Inventory\\Scene", u"find_it_gem_1", bonus ? u"SHOW_HINT_MSG" : u"book",
         bonus ? u"hint_bonus_gem" : u"1"},
        {u"Inventory\\Scene", u"find_it_coin_1", u"note", u"2"},
        {u"Inventory\\Scene", u"open_chest", u"ispy_complete", nullptr},
        {u"Inventory\\Scene", u"open_chest", u"mg_start", nullptr},
        {u"Inventory", u"all_found", u"mg_complete", nullptr},
    };
    CGLevelFrame* root = level->PeekRootFrame();
    if (!root)
        return false;
    for (const ScenarioRuleCommands& c : commands) {
        CRefPtr<CGLevelFrame> frame = CGString(c.frame).Compare(u"Inventory") == 0
                                          ? CRefPtr<CGLevelFrame>::Share(root)
                                          : CRefPtr<CGLevelFrame>::Adopt(root->FindFrame(c.frame));
        CGLogicPredicate* rule = frame ? frame->FindPredicate(c.rule) : nullptr;
        if (!rule) {
            std::fprintf(stderr, "scenario: the hunt has no rule %s\n", c.rule == nullptr ? "" : "by that name");
            return false;
        }
        AddClientCommand(rule, c.command, c.argument);
    }
    return true;
}

bool WriteScenarioLevel(const char16_t* name, bool bonus)
{
    CGLevel* built = BuildSampleHuntLevel();
    if (!built)
        return false;
    CGString path(u"Common\\data\\");
    path.Append(name);
    bool ok = AddScenarioCommands(built, bonus);
    CGFile file;
    ok = ok && file.Create(path.c_str()) && WriteRecord(*built, file, &CGLevel::WriteLevelDataToFile);
    file.Close();
    built->CleanUp(nullptr);
    built->Release();
    if (!ok)
        return false;
    // Loading sorts the objects: what ships is what a loaded level saves.
    auto renderer = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    CGLevel* loaded = CGLevel::CreateFromFile(path.c_str(), renderer.Get(), nullptr, nullptr);
    ok = loaded != nullptr && file.Create(path.c_str()) && WriteRecord(*loaded, file, &CGLevel::WriteLevelDataToFile);

    if (loaded) {
        loaded->CleanUp(nullptr);
        loaded->Release();
    }
    return ok;
}

// ---------------------------------------------------------------- the border window

// The pop-up's size: a framed card with the badge at the left, the caption
// and the achievement's title beside it.
constexpr float kAchievementCardW = 320.0f, kAchievementCardH = 80.0f;

// A sheet per achievement, named after its variable: the card, its badge
// and its title.
CRefPtr<CGUITabControl3> AchievementSheets(bool& ok)
{
    auto tabs = CRefPtr<CGUITabControl3>::Adopt(new CGUITabControl3());
    tabs->SetID(u"tabctrl_items");
    for (int bit = 0; bit < kAchievementCount; ++bit) {
        CGString id(u"container_");
        id.Append(g_szAchievementVarNames[bit]);
        auto sheet = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
        sheet->SetID(id.c_str());
        sheet->ModifyGUICtrlFlags(0, kGUICtrl_Group);
        ok = sheet->AddChild(
                 ColourRect(u"rc_card", {0, 0, kAchievementCardW, kAchievementCardH, 0}, 0xF01C2438u, true, 3.0f).Get()) &&
             ok;
        ok = sheet->AddChild(ColourRect(u"rc_frame", {3, 3, kAchievementCardW - 3, kAchievementCardH - 3, 0},
                                        0xFFE0B84Cu, false, 2.0f)
                                 .Get()) &&
             ok;
        auto badge = CRefPtr<CGUIStatic3>::Adopt(new CGUIStatic3());
        badge->SetID(u"static_badge");
        badge->m_vPos = {12, 12, 1};
        badge->SetGeometry(PictureLook(AchievementBadgeName(bit).c_str(), 0, 0, 56, 56).Get());
        ok = sheet->AddChild(badge.Get()) && ok;
        ok = sheet->AddChild(KeyText(u"stext_caption", u"ach_popup_caption", {0, 0, 236, 24, 0}, {76, 12, 1},
                                     TextPlace::Left, 0xFFE0B84Cu)
                                 .Get()) &&
             ok;
        ok = sheet->AddChild(KeyText(u"stext_title", AchievementTitleKey(bit).c_str(), {0, 0, 236, 40, 0},
                                     {76, 38, 1}, TextPlace::Left, kWindowTextColor)
                                 .Get()) &&
             ok;
        tabs->AddChild(sheet.Get());
    }
    tabs->m_strActiveSheetName.Assign(u"container_var_HO_Quick");
    tabs->ShowActiveSheet();
    return tabs;
}

CRefPtr<CGUIHidePanel3> ScenarioPanel(const char16_t* id, CGVector3 shown, CGVector3 hidden)
{
    auto panel = CRefPtr<CGUIHidePanel3>::Adopt(new CGUIHidePanel3());
    panel->SetID(id);
    panel->m_vPosActive = shown;
    panel->m_vPosHide = hidden;
    panel->m_fShowDelay = 2.5f;
    panel->m_blFirstHide = true;
    // Shown only while an achievement is on its way in or out.
    panel->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    return panel;
}

} // namespace

bool AddBorderGameControls(CGUIWnd3* wnd)
{
    if (!wnd)
        return false;
    // Escape posts "btn_menu" to the window itself: queued, so that a second
    // Escape of the same frame finds the first one still pending.
    wnd->CreateMsgQueue();
    bool ok = true;
    // The hint button hints through the application object, not by a command to the level.
    if (auto hint = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"fillbtn_hint"))) {
        if (auto* button = dynamic_cast<CGUIFillButton3*>(hint.Get()))
            button->SetChanelData(nullptr);
    }
    // The menu bar along the top, between the task list on the left and the
    // hidden-object list on the right, each button named.
    constexpr float kBarLeft = 320.0f, kBarStep = 104.0f;
    const char16_t* const bar[][2] = {{u"btn_menu", u"border_btn_menu"},
                                      {u"btn_book", u"border_btn_book"},
                                      {u"btn_guide", u"border_btn_guide"}};
    for (int i = 0; i < 3; ++i)
        ok = wnd->AddChild(KeyButton(bar[i][0], bar[i][1], {kBarLeft + kBarStep * static_cast<float>(i), 8, 1}, 96, 32,
                                     kDialogButtonText, ok)
                               .Get()) &&
             ok;

    auto achievements = ScenarioPanel(u"hidepanel_achievements", {352, 80, 0}, {352, -80, 0});
    ok = achievements->AddChild(AchievementSheets(ok).Get()) && ok;
    ok = wnd->AddChild(achievements.Get()) && ok;
    ok = wnd->AddChild(ScenarioPanel(u"hidepanel_big_achievements", {256, 200, 0}, {256, -400, 0}).Get()) && ok;
    ok = wnd->AddChild(ScenarioPanel(u"hidepanel_black_btm", {0, 668, 0}, {0, 768, 0}).Get()) && ok;

    // The sheet flying into the book: the sender shows the animation, the
    // animation's end of cycle has the window fire the sender's off list.
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto anim = CRefPtr<CGUIAnim3>::Adopt(new CGUIAnim3());
    anim->SetID(u"anim_add_book_sheet");
    anim->m_vPos = {kBarLeft + kBarStep + 50.0f, 40, 1};  // under the book button
    anim->m_nGUIMsgEventsMask = kGUIAnimEvent_EndOfCycle;
    anim->SetAnim(CRefPtr<CGSpriteAnimation>::Adopt(LoadSpriteAnimationFile(holder.Get(), u"Common\\data\\hand.sat")).Get());
    anim->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    ok = anim->PeekAnim() && wnd->AddChild(anim.Get()) && ok;
    auto sender = CRefPtr<CGUICmdSender3>::Adopt(new CGUICmdSender3());
    sender->SetID(u"cmd_add_book_sheet");
    sender->PeekOnMessages()->AddMessage(u"wnd_border.wnd\\anim_add_book_sheet", c_nGUIMsg3_Command, 5, nullptr, 0);
    sender->PeekOffMessages()->AddMessage(u"wnd_border.wnd\\anim_add_book_sheet", c_nGUIMsg3_Command, 6, nullptr, 0);
    ok = wnd->AddChild(sender.Get()) && ok;

    // The skip button filled again ("DoFill"). The sender posts: the message
    // waits in the window's queue until the click that spent the charge has
    // emptied the button, and so lands after it.
    auto refill = CRefPtr<CGUICmdSender3>::Adopt(new CGUICmdSender3());
    refill->SetID(kBorderSkipRefill);
    refill->PeekOnMessages()->AddMessage(u"wnd_border.wnd\\fillbtn_skip", c_nGUIMsg3_Command, kSysCmdDoFill, nullptr,
                                         0);
    ok = wnd->AddChild(refill.Get()) && ok;
    return ok;
}

bool WriteScenarioData()
{
    const bool tables =
        AddToTable(u"Common\\data\\script.map",
                   {{u"jx_num_steps", u"6"},
                    {u"0_step_cmd", u"movie"},
                    {u"0_step_data", u"m0.vs"},
                    {u"1_step_cmd", u"level"},
                    {u"1_step_data", kScenarioMainLevel},
                    {u"1_step_maxbook", u"1"},
                    {u"2_step_cmd", u"book"},
                    {u"2_step_data", u"2"},
                    {u"3_step_cmd", u"loading_screen"},
                    {u"4_step_cmd", u"level"},
                    {u"4_step_data", u"sample_hunt.dat"},
                    {u"5_step_cmd", u"jx_game_over"},
                    {u"qz_num_steps", u"102"},
                    {u"100_step_cmd", u"level"},
                    {u"100_step_data", kScenarioBonusLevel},
                    {u"101_step_cmd", u"qz_game_over"}}) &&
        AddToTable(u"Common\\data\\Achievements.loc",
                   {{u"Inventory\\Scene\\", u"1"}, {u"Inventory\\Scene\\CloseUp\\", u"1"}}) &&
        AddToTable(u"English\\strings.loc", {{u"border_btn_menu", u"Menu"},
                                             {u"border_btn_book", u"Book"},
                                             {u"border_btn_guide", u"Guide"},
                                             {u"MsgBoxCap_Hint", u"Hint"},
                                             {u"msgNoHint", u"There is nothing to find here."},
                                             {u"hint_bonus_gem", u"The gem was hidden in plain sight."}}) &&
        AddToTable(u"French\\strings.loc", {{u"border_btn_menu", u"Menu"},
                                            {u"border_btn_book", u"Livre"},
                                            {u"border_btn_guide", u"Guide"},
                                            {u"MsgBoxCap_Hint", u"Indice"},
                                            {u"msgNoHint", u"Il n'y a rien \u00E0 trouver ici."},
                                            {u"hint_bonus_gem", u"La gemme \u00E9tait cach\u00E9e bien en vue."}});
    return tables && WriteScenarioLevel(kScenarioMainLevel, false) && WriteScenarioLevel(kScenarioBonusLevel, true);
}

} // namespace sampledata
