// The reading windows, written with the GUI's own writers: the story book
// ("wnd_story", opened by its ".gui3" name) with a text sheet and a picture
// sheet for the pages of "story.xml", the strategy guide
// ("wnd_strategyguide") with its contents and chapter views, the
// achievements window over a level whose rules show a line for each of the
// thirty-two achievement variables of its root frame, and their texts in both
// languages. Each root id is the first part of the paths the windows'
// code looks controls up by.

#include <string>

#include "core/file.h"
#include "core/str_loc_table.h"
#include "game/achievements.h"
#include "hud/gui_level.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "objects/scene_objects.h"
#include "objects/text_string.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_button.h"
#include "gui/gui_cmd_sender.h"
#include "gui/gui_container.h"
#include "gui/gui_multi_str_list.h"
#include "gui/gui_pictures.h"
#include "gui/gui_static_text.h"
#include "gui/gui_str_list.h"
#include "gui/gui_tab_control.h"
#include "gui/gui_wnd.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/img_font_r.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr uint32_t kReadingTextColor = 0xFFE6E3CFu;
constexpr uint32_t kReadingInkColor = 0xFF3A2A18u;

bool WriteReadingWindow(CGUIWnd3* wnd, const char16_t* name)
{
    CGFile file;
    const bool ok = file.Create(name) && RunRecord(file, CGRecord::Mode::Write, [&](CGRecord& r) {
        return wnd->Serialize(r);
    });
    wnd->Clear();
    return ok;
}

CRefPtr<CGExpSimpleGeometryR> ReadingLook(const char16_t* picture, float w, float h)
{
    auto material = CRefPtr<CGSimpleExpMaterial>::Adopt(new CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(picture);
    auto vertex = [](float x, float y, float u, float v) {
        CVertexCT1 out{};
        out.x = x;
        out.y = y;
        out.color = 0xFFFFFFFFu;
        out.u = u;
        out.v = v;
        return out;
    };
    auto faces = CRefPtr<TVFG>::Adopt(new TVFG);
    const CVertexCT1 a = vertex(0, 0, 0, 0), b = vertex(w, 0, 1, 0), c = vertex(w, h, 1, 1), d = vertex(0, h, 0, 1);
    faces->AddFace(CGExpFace{{a, b, c}});
    faces->AddFace(CGExpFace{{a, c, d}});
    faces->SetMaterial(material.Get());
    auto group = CRefPtr<TVFGR>::Adopt(new TVFGR);
    group->Init(faces.Get(), nullptr, false);
    auto geometry = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    geometry->SetID(picture);
    geometry->SetFaceGroupR(group.Get());
    return geometry;
}

// A labelled push button of the GUI sample's looks (its pictures are in the data folder).
CRefPtr<CGUIButton3> ReadingButton(const char16_t* id, const char16_t* key, CGVector3 pos, float w = 120.0f,
                                   float h = 36.0f)
{
    auto b = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
    b->SetID(id);
    b->m_vPos = pos;
    b->SetLook(0, ReadingLook(u"gui_btn_normal.png", w, h).Get());
    b->SetLook(1, ReadingLook(u"gui_btn_over.png", w, h).Get());
    b->SetLook(2, ReadingLook(u"gui_btn_press.png", w, h).Get());
    b->SetLook(3, ReadingLook(u"gui_btn_disabled.png", w, h).Get());
    b->m_dwTextColorN = kReadingTextColor;
    b->m_dwTextColorMO = 0xFFFFF2A0u;
    b->m_dwTextColorMC = 0xFFB0B8C8u;
    if (b->EnableLabel(true)) {
        if (auto* text = dynamic_cast<CGUIStaticText3*>(b->PeekLabel())) {
            text->SetTextArea({0, 0, w, h, 0});
            text->m_strFontName.Assign(u"default");
            text->m_strTextID.Assign(key);
            text->m_dwTextBoxAlignParams = kTextBlockHCenter | kTextBlockVCenter;
            text->m_dwFontTextParams = kFontHCenter;
        }
    }
    return b;
}

CRefPtr<CGUIStaticText3> ReadingLabel(const char16_t* id, const char16_t* key, CGRect area, CGVector3 pos,
                                      uint32_t color = kReadingInkColor)
{
    auto label = CRefPtr<CGUIStaticText3>::Adopt(new CGUIStaticText3());
    label->SetID(id);
    label->m_vPos = pos;
    label->SetTextArea(area);
    label->m_strFontName.Assign(u"default");
    if (key)
        label->m_strTextID.Assign(key);
    label->m_dwFontColor = color;
    return label;
}

CRefPtr<CGUIRect3> ReadingRect(const char16_t* id, CGRect area, uint32_t argb, float z)
{
    auto rc = CRefPtr<CGUIRect3>::Adopt(new CGUIRect3());
    rc->SetID(id);
    rc->m_rcArea = area;
    rc->m_dwColor = argb;
    rc->m_blFillRect = true;
    rc->m_vPos.z = z;
    return rc;
}

template <class T>
CRefPtr<T> ReadingContainer(const char16_t* id, bool sheet)
{
    auto c = CRefPtr<T>::Adopt(new T());
    c->SetID(id);
    if (sheet)
        c->ModifyGUICtrlFlags(0, kGUICtrl_Group);
    return c;
}

// The book: two facing pages; each page template of "story.xml" is a sheet
// of "tabctrl_chapters" with the controls its texts name.
bool WriteStoryWindow()
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_story");
    wnd->CreateMsgQueue();
    bool ok = wnd->AddChild(ReadingRect(u"rc_cover", {0, 0, 840, 600, 0}, 0xFF5A3A20u, 5.0f).Get());
    ok = wnd->AddChild(ReadingRect(u"rc_paper", {20, 20, 820, 530, 0}, 0xFFEBDDB8u, 4.0f).Get()) && ok;
    ok = wnd->AddChild(ReadingRect(u"rc_fold", {418, 20, 422, 530, 0}, 0xFFB89C70u, 3.0f).Get()) && ok;
    auto fromMenu = CRefPtr<CGUICmdSender3>::Adopt(new CGUICmdSender3());
    fromMenu->SetID(u"cmd_show_from_menu");
    ok = wnd->AddChild(fromMenu.Get()) && ok;

    auto tabs = ReadingContainer<CGUITabControl3>(u"tabctrl_tabs", false);
    tabs->m_strActiveSheetName.Assign(u"container_story");
    auto story = ReadingContainer<CGUIContainer3>(u"container_story", true);
    auto chapters = ReadingContainer<CGUITabControl3>(u"tabctrl_chapters", false);
    // A tab control whose active name is empty never takes one.
    chapters->m_strActiveSheetName.Assign(u"sheet_text");

    auto text = ReadingContainer<CGUIContainer3>(u"sheet_text", true);
    ok = text->AddChild(ReadingLabel(u"stext_chapter", nullptr, {0, 0, 760, 30, 0}, {40, 40, 1}).Get()) && ok;
    ok = text->AddChild(ReadingLabel(u"stext_left", nullptr, {0, 0, 350, 400, 0}, {50, 90, 1}).Get()) && ok;
    ok = text->AddChild(ReadingLabel(u"stext_right", nullptr, {0, 0, 350, 400, 0}, {440, 90, 1}).Get()) && ok;
    auto picture = ReadingContainer<CGUIContainer3>(u"sheet_picture", true);
    ok = picture->AddChild(ReadingLabel(u"stext_chapter", nullptr, {0, 0, 760, 30, 0}, {40, 40, 1}).Get()) && ok;
    ok = picture->AddChild(ReadingRect(u"rc_picture", {80, 110, 760, 420, 0}, 0xFF6F8FA8u, 2.0f).Get()) && ok;
    ok = picture->AddChild(ReadingLabel(u"stext_caption", nullptr, {0, 0, 680, 30, 0}, {80, 440, 1}).Get()) && ok;
    ok = chapters->AddChild(text.Get()) && chapters->AddChild(picture.Get()) && ok;

    ok = story->AddChild(chapters.Get()) && ok;
    ok = story->AddChild(ReadingButton(u"btn_left", u"wnd_story_prev", {40, 548, 1}).Get()) && ok;
    ok = story->AddChild(ReadingButton(u"btn_right", u"wnd_story_next", {680, 548, 1}).Get()) && ok;
    ok = story->AddChild(ReadingButton(u"btn_btm_ok", u"wnd_reading_close", {360, 548, 1}).Get()) && ok;
    ok = tabs->AddChild(story.Get()) && wnd->AddChild(tabs.Get()) && ok;
    return WriteReadingWindow(wnd.Get(), u"Common\\data\\wnd_story.wnd") && ok;
}

// The guide: the contents (heading and a list of chapters to click) or one
// page (heading, six picture places, a text list beside three pictures or
// under six, paging buttons and the page number).
bool WriteGuideWindow()
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_strategyguide");
    wnd->CreateMsgQueue();
    bool ok = wnd->AddChild(ReadingRect(u"rc_back", {0, 0, 900, 660, 0}, 0xFF24303Cu, 5.0f).Get());
    ok = wnd->AddChild(ReadingButton(u"btn_close", u"wnd_reading_close", {760, 610, 1}).Get()) && ok;

    auto toc = ReadingContainer<CGUIContainer3>(u"container_toc", false);
    ok = toc->AddChild(ReadingLabel(u"stext_toc", nullptr, {0, 0, 800, 36, 0}, {50, 30, 1}, kReadingTextColor).Get()) &&
         ok;
    auto list = CRefPtr<CGUIStrList3>::Adopt(new CGUIStrList3());
    list->SetID(u"strlist_content");
    list->m_vPos = {60, 90, 1};
    list->m_rcListArea = {0, 0, 600, 400, 0};
    list->m_strFontName.Assign(u"default");
    list->m_nMaxStrCount = 16;
    list->m_nFlags = kStrList_ShowNumbers | kStrList_OnClickCmd;
    list->m_dwFontColor = kReadingTextColor;
    list->m_dwSelStringColor = 0xFFF5CE27u;
    list->m_dwMouseOverStringColor = 0xFF9FD3FFu;
    ok = toc->AddChild(list.Get()) && wnd->AddChild(toc.Get()) && ok;

    auto ch = ReadingContainer<CGUIContainer3>(u"container_ch", false);
    ok = ch->AddChild(ReadingLabel(u"stext_chapter", nullptr, {0, 0, 800, 36, 0}, {50, 30, 1}, kReadingTextColor).Get()) &&
         ok;
    for (int i = 0; i < 6; ++i) {
        auto place = CRefPtr<CGUIFileImage3>::Adopt(new CGUIFileImage3());
        place->SetID((u"file_img_place_" + std::u16string(1, static_cast<char16_t>(u'0' + i))).c_str());
        place->m_vPos = {130.0f + 170.0f * static_cast<float>(i % 3), 140.0f + 135.0f * static_cast<float>(i / 3), 1};
        place->m_rcImgRect = {-80, -60, 80, 60, 0};
        ok = ch->AddChild(place.Get()) && ok;
    }
    const struct {
        const char16_t* id;
        CGVector3 pos;
        CGRect area;
    } lists[] = {{u"multistrlist_text_3", {50, 220, 1}, {0, 0, 800, 320, 0}},
                 {u"multistrlist_text_6", {50, 360, 1}, {0, 0, 800, 200, 0}}};
    for (const auto& l : lists) {
        auto texts = CRefPtr<CGUIMultiStrList3>::Adopt(new CGUIMultiStrList3());
        texts->SetID(l.id);
        texts->m_vPos = l.pos;
        texts->m_rcListArea = l.area;
        texts->m_strFontName.Assign(u"default");
        texts->m_nMaxStrCount = 8;
        texts->m_nStringMarginV = 6;
        texts->m_dwFontColor = kReadingTextColor;
        ok = ch->AddChild(texts.Get()) && ok;
    }
    ok = ch->AddChild(ReadingButton(u"btn_prev", u"wnd_guide_prev", {50, 610, 1}).Get()) && ok;
    ok = ch->AddChild(ReadingButton(u"btn_back_toc", u"wnd_guide_contents", {250, 610, 1}).Get()) && ok;
    ok = ch->AddChild(ReadingButton(u"btn_next", u"wnd_guide_next", {450, 610, 1}).Get()) && ok;
    ok = ch->AddChild(ReadingLabel(u"stext_pagenum", nullptr, {0, 0, 80, 30, 0}, {620, 614, 1}, kReadingTextColor).Get()) &&
         ok;
    // The big pictures: a hidden panel the layout's own commands open.
    auto big = ReadingContainer<CGUIContainer3>(u"hidepanel_big_img", false);
    big->ModifyGUICtrlFlags(kGUICtrl_Visible, 0);
    auto imgs = ReadingContainer<CGUITabControl3>(u"tabctrl_imgs", false);
    for (int i = 0; i < 6; ++i) {
        auto sheet = ReadingContainer<CGUIContainer3>(
            (u"blcont_img_" + std::u16string(1, static_cast<char16_t>(u'0' + i))).c_str(), true);
        auto image = CRefPtr<CGUIFileImage3>::Adopt(new CGUIFileImage3());
        image->SetID(u"file_img_big");
        image->m_vPos = {450, 330, 1};
        image->m_rcImgRect = {-320, -240, 320, 240, 0};
        ok = sheet->AddChild(image.Get()) && imgs->AddChild(sheet.Get()) && ok;
    }
    ok = big->AddChild(imgs.Get()) && ch->AddChild(big.Get()) && ok;
    ok = wnd->AddChild(ch.Get()) && ok;
    return WriteReadingWindow(wnd.Get(), u"Common\\data\\wnd_strategyguide.wnd") && ok;
}

constexpr const char16_t* kAchievementsLevel = u"Common\\data\\achievements_shelf.dat";

std::u16string AchievementNumber(int i)
{
    const std::string digits = std::to_string(i);
    return std::u16string(digits.begin(), digits.end());
}

// A hidden line of text naming achievement i, shown once by the rule "its
// variable holds" (the variable lives in the root frame, which the rule's letter finds
// from the shelf frame).
void AddAchievementLine(CGLevelFrame* shelf, int i)
{
    // A text line's name is the string key it shows.
    const std::u16string line = u"ach_title_" + AchievementNumber(i);
    auto* text = new CGTextStringLevelObject();
    text->SetName(line.c_str());
    shelf->AddChild(text);
    text->Release();
    text->SetPosition(150.0f + 250.0f * static_cast<float>(i % 4), 120.0f + 70.0f * static_cast<float>(i / 4), 1.0f);
    text->m_strFontName.Assign(u"default");
    text->m_fTextWidth = 230.0f;
    text->m_dwFontColor = 0xFFF5CE27u;
    text->m_dwFontTextParams = 0x1;  // centred
    text->m_nFlags = 0u;
    text->m_nAvailableFlags |= kFlagVisible;

    // The rule takes its left side; giving the variable back keeps it as the
    // window set it, and firing once keeps the rule from taking every turn.
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign((u"ach_rule_" + AchievementNumber(i)).c_str());
    rule->ModifyFlags(0, EGPF_OneTime);
    auto* left = new CGSimpleLetter();
    left->SetName(g_szAchievementVarNames[i]);
    rule->AddLeft(left);
    auto* kept = new CGSimpleLetter();
    kept->SetName(g_szAchievementVarNames[i]);
    rule->AddRight(kept);
    auto* show = static_cast<CGLogicEvent*>(CreateLevelEvent(EGLEID_LogicEvent));
    if (show) {
        show->m_nFrameAddr = EGEFA_ToCurrent;
        show->m_nEventHandler = EGEHT_ToLOID;
        show->m_strLOID.Assign(line.c_str());
        show->m_blAvailableForDisabledLO = true;  // a line is not clickable, so not enabled
        show->m_nOn = static_cast<int32_t>(kFlagVisible);
        rule->m_arrPredicateEvents.Adopt(show);
    }
    shelf->AddPredicate(rule);
}

bool WriteAchievementsLevel()
{
    RegisterEventKinds();
    RegisterSceneObjects();
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    auto root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    root->SetName(u"Achievements");
    for (int i = 0; i < kAchievementCount; ++i) {
        auto earned = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
        earned->SetName(g_szAchievementVarNames[i]);
        root->AddVariable(earned.Get());
    }
    auto shelf = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    shelf->SetName(u"Shelf");
    root->AddFrame(shelf.Get());
    for (int i = 0; i < kAchievementCount; ++i)
        AddAchievementLine(shelf.Get(), i);
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    templates->SetName(u"Templates");
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    level->InitLogic();
    level->SetActiveFrame(shelf.Get());
    CGFile file;
    const bool ok = file.Create(kAchievementsLevel) && WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
    level->CleanUp(nullptr);
    return ok;
}

// The shelf of achievements over the whole screen and the button that leaves.
bool WriteAchievementsWindow()
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_achievements.wnd");
    wnd->CreateMsgQueue();
    bool ok = wnd->AddChild(ReadingRect(u"rc_back", {0, 0, 1024, 768, 0}, 0xFF1C2430u, 5.0f).Get());
    auto level = CRefPtr<CGUILevel3>::Adopt(new CGUILevel3());
    level->SetID(u"level_back");
    level->m_rcArea = {0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    level->m_vPos = {0.0f, 0.0f, 1.0f};
    level->m_strFileName.Assign(u"achievements_shelf.dat");
    ok = wnd->AddChild(level.Get()) && ok;
    ok = wnd->AddChild(ReadingLabel(u"stext_title", u"wnd_achievements_title", {0, 0, 1024, 40, 0}, {0, 40, 1},
                                    kReadingTextColor)
                           .Get()) &&
         ok;
    ok = wnd->AddChild(ReadingButton(u"btn_ok", u"wnd_reading_close", {452, 700, 0}).Get()) && ok;
    return WriteReadingWindow(wnd.Get(), u"Common\\data\\wnd_achievements.wnd") && ok;
}

// The achievements' titles, numbered in both languages.
bool WriteAchievementTitles()
{
    for (const auto& [table, word] : {std::pair{u"English\\strings.loc", u"Achievement "},
                                      std::pair{u"French\\strings.loc", u"Succ\u00e8s "}}) {
        CStrLocTable strings;
        strings.Load(table, false);
        for (int i = 0; i < kAchievementCount; ++i)
            if (!strings.SetValue((u"ach_title_" + AchievementNumber(i)).c_str(),
                                  (word + AchievementNumber(i + 1)).c_str()))
                return false;
        CGFile file;
        if (!file.Create(table) || !strings.Write(file))
            return false;
    }
    return true;
}

bool WriteReadingTexts()
{
    return AddToTable(u"English\\strings.loc",
                      {{u"MsgBoxCap_story", u"Story"},
                       {u"BookStory_closed", u"Choose a player first: the story book belongs to a player."},
                       {u"wnd_story_prev", u"Back"},
                       {u"wnd_story_next", u"Turn"},
                       {u"wnd_reading_close", u"Close"},
                       {u"wnd_guide_prev", u"Previous"},
                       {u"wnd_guide_next", u"Next"},
                       {u"wnd_guide_contents", u"Contents"},
                       {u"wnd_achievements_title", u"Your achievements"}}) &&
           AddToTable(u"French\\strings.loc",
                      {{u"MsgBoxCap_story", u"Histoire"},
                       {u"BookStory_closed", u"Choisissez d'abord un joueur : le livre appartient \u00e0 un joueur."},
                       {u"wnd_story_prev", u"Retour"},
                       {u"wnd_story_next", u"Tourner"},
                       {u"wnd_reading_close", u"Fermer"},
                       {u"wnd_guide_prev", u"Pr\u00e9c\u00e9dent"},
                       {u"wnd_guide_next", u"Suivant"},
                       {u"wnd_guide_contents", u"Sommaire"},
                       {u"wnd_achievements_title", u"Vos succ\u00e8s"}}) &&
           WriteAchievementTitles();
}

} // namespace

bool WriteReadingWindowsData()
{
    return MakeFolder(u"Common\\data") && WriteReadingTexts() && WriteStoryWindow() && WriteGuideWindow() &&
           WriteAchievementsLevel() && WriteAchievementsWindow();
}

} // namespace sampledata
