// The reading windows, written with the GUI's own writers: the story book
// ("wnd_story", opened by its ".gui3" name) with a text sheet and a picture
// sheet for the pages of "story.xml", the strategy guide
// ("wnd_strategyguide") with its contents and chapter views, the
// achievements window over a level listing the thirty-two achievements, whose
// rules colour those whose variable in its root frame holds, the extras window
// ("wnd_extras") with its bonus, art and wallpaper sheets over each
// language's Extras pictures, and their texts in both languages. Each root id is the first part of the paths the windows'
// code looks controls up by.

#include <cstdint>
#include <string>
#include <vector>

#include "core/edit_params.h"
#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/str_loc_table.h"
#include "game/achievements.h"
#include "hud/gui_level.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "objects/scene_objects.h"
#include "objects/text_string.h"
#include "platform/image_encode.h"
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
#include "render/img_font_r.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

constexpr uint32_t kReadingInkColor = 0xFF3A2A18u;

// A labelled push button of the dialogs' looks (left bare when its label
// cannot be made, as the reading windows always were).
CRefPtr<CGUIButton3> ReadingButton(const char16_t* id, const char16_t* key, CGVector3 pos, float w = 120.0f,
                                   float h = 36.0f)
{
    bool labelled = true;
    return KeyButton(id, key, pos, w, h, kDialogButtonText, labelled);
}

// Text in ink on the paper, or in the given colour, from the top left.
CRefPtr<CGUIStaticText3> ReadingLabel(const char16_t* id, const char16_t* key, CGRect area, CGVector3 pos,
                                      uint32_t color = kReadingInkColor)
{
    return KeyText(id, key, area, pos, TextPlace::Left, color);
}

CRefPtr<CGUIRect3> ReadingRect(const char16_t* id, CGRect area, uint32_t argb, float z)
{
    return ColourRect(id, area, argb, true, z);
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
// of "tabctrl_chapters" with the controls its texts name, each on one page.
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
    // The picture on the left page, its caption facing it on the right: nothing crosses the fold.
    ok = picture->AddChild(ReadingRect(u"rc_picture", {50, 90, 400, 420, 0}, 0xFF6F8FA8u, 2.0f).Get()) && ok;
    ok = picture->AddChild(ReadingLabel(u"stext_caption", nullptr, {0, 0, 350, 60, 0}, {440, 240, 1}).Get()) && ok;
    ok = chapters->AddChild(text.Get()) && chapters->AddChild(picture.Get()) && ok;

    ok = story->AddChild(chapters.Get()) && ok;
    ok = story->AddChild(ReadingButton(u"btn_left", u"wnd_story_prev", {40, 548, 1}).Get()) && ok;
    ok = story->AddChild(ReadingButton(u"btn_right", u"wnd_story_next", {680, 548, 1}).Get()) && ok;
    ok = story->AddChild(ReadingButton(u"btn_btm_ok", u"wnd_reading_close", {360, 548, 1}).Get()) && ok;
    ok = tabs->AddChild(story.Get()) && wnd->AddChild(tabs.Get()) && ok;
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_story.wnd") && ok;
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
    ok = toc->AddChild(ReadingLabel(u"stext_toc", nullptr, {0, 0, 800, 36, 0}, {50, 30, 1}, kWindowTextColor).Get()) &&
         ok;
    auto list = CRefPtr<CGUIStrList3>::Adopt(new CGUIStrList3());
    list->SetID(u"strlist_content");
    list->m_vPos = {60, 90, 1};
    list->m_rcListArea = {0, 0, 600, 400, 0};
    list->m_strFontName.Assign(u"default");
    list->m_nMaxStrCount = 16;
    list->m_nFlags = kStrList_ShowNumbers | kStrList_OnClickCmd;
    list->m_dwFontColor = kWindowTextColor;
    list->m_dwSelStringColor = 0xFFF5CE27u;
    list->m_dwMouseOverStringColor = 0xFF9FD3FFu;
    ok = toc->AddChild(list.Get()) && wnd->AddChild(toc.Get()) && ok;

    auto ch = ReadingContainer<CGUIContainer3>(u"container_ch", false);
    ok = ch->AddChild(ReadingLabel(u"stext_chapter", nullptr, {0, 0, 800, 36, 0}, {50, 30, 1}, kWindowTextColor).Get()) &&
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
        texts->m_dwFontColor = kWindowTextColor;
        ok = ch->AddChild(texts.Get()) && ok;
    }
    ok = ch->AddChild(ReadingButton(u"btn_prev", u"wnd_guide_prev", {50, 610, 1}).Get()) && ok;
    ok = ch->AddChild(ReadingButton(u"btn_back_toc", u"wnd_guide_contents", {250, 610, 1}).Get()) && ok;
    ok = ch->AddChild(ReadingButton(u"btn_next", u"wnd_guide_next", {450, 610, 1}).Get()) && ok;
    ok = ch->AddChild(ReadingLabel(u"stext_pagenum", nullptr, {0, 0, 80, 30, 0}, {620, 614, 1}, kWindowTextColor).Get()) &&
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
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_strategyguide.wnd") && ok;
}

constexpr const char16_t* kAchievementsLevel = u"Common\\data\\achievements_shelf.dat";
constexpr int kShelfPictureType = 1;  // the scene's plain picture

std::u16string AchievementNumber(int i)
{
    const std::string digits = std::to_string(i);
    return std::u16string(digits.begin(), digits.end());
}

// A line of text showing a string key (its name) centred at (x, y).
void AddShelfText(CGLevelFrame* shelf, const std::u16string& key, float x, float y, uint32_t colour, bool visible)
{
    auto* text = new CGTextStringLevelObject();
    text->SetName(key.c_str());
    shelf->AddChild(text);
    text->Release();
    text->SetPosition(x, y, 1.0f);
    text->m_strFontName.Assign(u"default");
    text->m_fTextWidth = 170.0f;
    text->m_dwFontColor = colour;
    text->m_dwFontTextParams = 0x1;  // centred
    text->m_nFlags = visible ? kFlagVisible : 0u;
    text->m_nAvailableFlags |= kFlagVisible;
}

// A 48 x 48 picture object centred at (x, y).
bool AddShelfBadge(CGLevelFrame* shelf, const std::u16string& name, const std::u16string& picture, float x, float y,
                   bool visible)
{
    auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(kShelfPictureType));
    if (!object)
        return false;
    CEditParamValue geometry;
    geometry.SetObject(PictureLook(picture.c_str(), -24, -24, 24, 24).Get());
    if (!object->SetParamValue(u"m_pGeometry", geometry))
        return false;
    object->SetName(name.c_str());
    object->SetPosition(x, y, 1.0f);
    object->m_nFlags = visible ? kFlagVisible : 0u;
    object->m_nAvailableFlags |= kFlagVisible;
    shelf->AddChild(object.Get());
    return true;
}

// Switches an object of the shelf visible (on) or hidden.
void AddShelfSwitch(CGLogicPredicate* rule, const std::u16string& object, bool on)
{
    auto* show = static_cast<CGLogicEvent*>(CreateLevelEvent(EGLEID_LogicEvent));
    if (!show)
        return;
    show->m_nFrameAddr = EGEFA_ToCurrent;
    show->m_nEventHandler = EGEHT_ToLOID;
    show->m_strLOID.Assign(object.c_str());
    show->m_blAvailableForDisabledLO = true;  // nothing here is clickable, so not enabled
    (on ? show->m_nOn : show->m_nOff) = static_cast<int32_t>(kFlagVisible);
    rule->m_arrPredicateEvents.Adopt(show);
}

// Achievement i's place on the shelf: every achievement is listed, still to
// earn as a grey badge with its title in grey ("ach_goal_" + i); once its
// variable holds, the rule swaps them for its own badge and its title in gold
// ("ach_title_" + i; the variable lives in the root frame, which the rule's
// letter finds from the shelf frame).
bool AddAchievementLine(CGLevelFrame* shelf, int i)
{
    const std::u16string number = AchievementNumber(i);
    const float x = 150.0f + 250.0f * static_cast<float>(i % 4), y = 120.0f + 70.0f * static_cast<float>(i / 4);
    AddShelfText(shelf, u"ach_goal_" + number, x + 25.0f, y, 0xFF8C919Cu, true);
    AddShelfText(shelf, AchievementTitleKey(i), x + 25.0f, y, 0xFFF5CE27u, false);
    bool ok = AddShelfBadge(shelf, u"ach_locked_" + number, u"ach_locked.png", x - 90.0f, y, true);
    ok = AddShelfBadge(shelf, u"ach_badge_" + number, AchievementBadgeName(i), x - 90.0f, y, false) && ok;

    // The rule takes its left side; giving the variable back keeps it as the
    // window set it, and firing once keeps the rule from taking every turn.
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign((u"ach_rule_" + number).c_str());
    rule->ModifyFlags(0, EGPF_OneTime);
    rule->AddLeft(SimpleLetter(g_szAchievementVarNames[i]));
    rule->AddRight(SimpleLetter(g_szAchievementVarNames[i]));
    AddShelfSwitch(rule, AchievementTitleKey(i), true);
    AddShelfSwitch(rule, u"ach_badge_" + number, true);
    AddShelfSwitch(rule, u"ach_goal_" + number, false);
    AddShelfSwitch(rule, u"ach_locked_" + number, false);
    shelf->AddPredicate(rule);
    return ok;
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
    bool ok = true;
    for (int i = 0; i < kAchievementCount; ++i)
        ok = AddAchievementLine(shelf.Get(), i) && ok;
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    templates->SetName(u"Templates");
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    level->InitLogic();
    level->SetActiveFrame(shelf.Get());
    CGFile file;
    ok = ok && file.Create(kAchievementsLevel) && WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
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
    auto title = ReadingLabel(u"stext_title", u"wnd_achievements_title", {0, 0, 1024, 40, 0}, {0, 40, 1}, kWindowTextColor);
    title->m_dwTextBoxAlignParams = kTextBlockHCenter;
    title->m_dwFontTextParams = kFontHCenter;
    ok = wnd->AddChild(title.Get()) && ok;
    // What the grey and the coloured badges mean.
    auto hint = ReadingLabel(u"stext_hint", u"wnd_achievements_hint", {0, 0, 1024, 30, 0}, {0, 660, 1}, kWindowTextColor);
    hint->m_dwTextBoxAlignParams = kTextBlockHCenter;
    hint->m_dwFontTextParams = kFontHCenter;
    ok = wnd->AddChild(hint.Get()) && ok;
    ok = wnd->AddChild(ReadingButton(u"btn_ok", u"wnd_reading_close", {452, 700, 0}).Get()) && ok;
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_achievements.wnd") && ok;
}

// A small picture of one colour with a lighter band, named as the extras
// window asks for it.
bool WriteExtrasPicture(const std::u16string& name, int w, int h, uint32_t colour)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                (y > h / 3 && y < 2 * h / 3) ? (colour | 0xFF808080u) : colour;
    std::vector<uint8_t> bytes;
    CGFile file;
    return qxplat::EncodeJpeg(px.data(), w, h, 85, &bytes) && file.Create(name.c_str()) &&
           file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Two art pages, and wallpaper 1 as a preview and in the three desktop shapes.
bool WriteExtrasPictures()
{
    for (const char16_t* language : {u"English", u"French"}) {
        const std::u16string folder = std::u16string(language) + u"\\Extras";
        if (!MakeFolder(folder.c_str()))
            return false;
        const struct {
            const char16_t* name;
            int w, h;
            uint32_t colour;
        } pictures[] = {{u"a_1.jpg", 320, 240, 0xFF704020u},     {u"a_2.jpg", 320, 240, 0xFF205070u},
                        {u"w_1.jpg", 320, 200, 0xFF306030u},     {u"w_1_4x3.jpg", 256, 192, 0xFF306030u},
                        {u"w_1_16x9.jpg", 320, 180, 0xFF306030u}, {u"w_1_16x10.jpg", 320, 200, 0xFF306030u}};
        for (const auto& p : pictures)
            if (!WriteExtrasPicture(folder + u"\\" + p.name, p.w, p.h, p.colour))
                return false;
    }
    return true;
}

// The extras: a tab per sheet (bonus campaign with its lock, art, wallpapers),
// the sender that offers the bonus campaign, the way back and to the guide.
bool WriteExtrasWindow()
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_extras");
    wnd->CreateMsgQueue();
    bool ok = wnd->AddChild(ReadingRect(u"rc_back", {0, 0, 1024, 768, 0}, 0xFF202838u, 5.0f).Get());
    auto title = ReadingLabel(u"stext_title", u"wnd_extras_title", {0, 0, 1024, 40, 0}, {0, 30, 1}, kWindowTextColor);
    title->m_dwTextBoxAlignParams = kTextBlockHCenter;
    title->m_dwFontTextParams = kFontHCenter;
    ok = wnd->AddChild(title.Get()) && ok;
    auto pages = ReadingContainer<CGUITabControl3>(u"tabctrl_pages", false);
    pages->m_strActiveSheetName.Assign(u"container_art");
    const struct {
        const char16_t* sheet;
        const char16_t* key;
        float x;
    } tabs[] = {{u"container_game", u"wnd_extras_tab_game", 232},
                {u"container_art", u"wnd_extras_tab_art", 452},
                {u"container_wall", u"wnd_extras_tab_wall", 672}};
    for (const auto& t : tabs) {
        // Wide enough for the longest title on one line ("Fonds d'écran").
        auto tab =
            ReadingButton((std::u16string(u"tab_") + (t.sheet + 10)).c_str(), t.key, {t.x - 30, 90, 1}, 180.0f);
        tab->m_strUserCmdID.Assign(t.sheet);  // a tab names its sheet
        ok = tab->PeekOnCmdMsgArray() &&
             tab->PeekOnCmdMsgArray()->AddMessage(u"tabctrl_pages", c_nGUIMsg3_Command, 3, t.sheet, 0) >= 0 && ok;
        ok = pages->AddChild(tab.Get()) && ok;
    }
    auto game = ReadingContainer<CGUIContainer3>(u"container_game", true);
    ok = game->AddChild(ReadingLabel(u"stext_bonus", u"wnd_extras_bonus", {0, 0, 600, 60, 0}, {212, 220, 1},
                                     kWindowTextColor)
                            .Get()) &&
         ok;
    // A padlock: its shackle (three outlines make the bar thick), the body and the keyhole.
    // The line that says why it is locked goes with it, so an open campaign
    // never reads as a locked one.
    auto lock = ReadingContainer<CGUIContainer3>(u"static_closedlock", false);
    ok = lock->AddChild(ReadingLabel(u"stext_bonus_locked", u"wnd_extras_bonus_locked", {0, 0, 600, 60, 0},
                                     {212, 280, 1}, kWindowTextColor)
                            .Get()) &&
         ok;
    for (int i = 0; i < 3; ++i) {
        const float d = static_cast<float>(i);
        ok = lock->AddChild(ColourRect((u"rc_shackle_" + std::u16string(1, static_cast<char16_t>(u'0' + i))).c_str(),
                                       {490 + d, 340 + d, 534 - d, 400, 0}, 0xFFB8BCC4u, false, 1.0f)
                                .Get()) &&
             ok;
    }
    ok = lock->AddChild(ReadingRect(u"rc_body", {472, 380, 552, 440, 0}, 0xFFD4A640u, 0.9f).Get()) && ok;
    ok = lock->AddChild(ReadingRect(u"rc_keyhole", {508, 398, 516, 422, 0}, 0xFF3A2A18u, 0.8f).Get()) && ok;
    ok = game->AddChild(lock.Get()) && ok;
    ok = game->AddChild(ReadingButton(u"btn_extras_play", u"wnd_extras_play", {452, 480, 1}).Get()) && ok;
    auto art = ReadingContainer<CGUIContainer3>(u"container_art", true);
    auto wall = ReadingContainer<CGUIContainer3>(u"container_wall", true);
    for (CGUIContainer3* sheet : {art.Get(), wall.Get()}) {
        auto image = CRefPtr<CGUIFileImage3>::Adopt(new CGUIFileImage3());
        image->SetID(u"file_img_back");
        image->m_vPos = {512, 390, 1};
        image->m_rcImgRect = {-320, -220, 320, 220, 0};
        ok = sheet->AddChild(image.Get()) && ok;
    }
    // The page's number ("2 / 3"), filled in by the window.
    ok = art->AddChild(KeyText(u"stext_art_page", nullptr, {0, 0, 200, 36, 0}, {412, 630, 1}, TextPlace::Centred,
                               kWindowTextColor)
                           .Get()) &&
         ok;
    // Between the Save and Next buttons, leaving the rows below to the note.
    ok = wall->AddChild(KeyText(u"stext_wall_page", nullptr, {0, 0, 100, 36, 0}, {612, 630, 1}, TextPlace::Centred,
                                kWindowTextColor)
                            .Get()) &&
         ok;
    // Where the wallpaper's copy went, filled in by the window: four lines
    // between the Back and Guide buttons, down to the screen's edge, hold a
    // sentence around a long path.
    ok = wall->AddChild(KeyText(u"stext_wall_saved", nullptr, {0, 0, 656, 88, 0}, {184, 676, 1},
                                TextPlace::TopCentred, kWindowTextColor)
                            .Get()) &&
         ok;
    ok = art->AddChild(ReadingButton(u"btn_art_prev", u"wnd_extras_prev", {192, 630, 1}).Get()) && ok;
    ok = art->AddChild(ReadingButton(u"btn_art_next", u"wnd_extras_next", {712, 630, 1}).Get()) && ok;
    ok = wall->AddChild(ReadingButton(u"btn_wall_prev", u"wnd_extras_prev", {192, 630, 1}).Get()) && ok;
    // Wide enough for its title on one line in both languages.
    ok = wall->AddChild(ReadingButton(u"btn_wall_save", u"wnd_extras_wallpaper", {412, 630, 1}, 200.0f).Get()) &&
         ok;
    ok = wall->AddChild(ReadingButton(u"btn_wall_next", u"wnd_extras_next", {712, 630, 1}).Get()) && ok;
    ok = pages->AddChild(game.Get()) && pages->AddChild(art.Get()) && pages->AddChild(wall.Get()) && ok;
    ok = wnd->AddChild(pages.Get()) && ok;

    // The offer: the play button blinks through the tab's command, and the
    // campaign, offered now, shows open: its lock hides.
    auto offer = CRefPtr<CGUICmdSender3>::Adopt(new CGUICmdSender3());
    offer->SetID(u"cmd_open_qz_gameplay");
    ok = offer->PeekOnMessages() &&
         offer->PeekOnMessages()->AddMessage(u"qz_offered", c_nGUIMsg3_Command, 0, nullptr, 0) >= 0 &&
         offer->PeekOnMessages()->AddMessage(u"wnd_extras\\tabctrl_pages\\container_game\\static_closedlock",
                                             c_nGUIMsg3_Command, 6, nullptr, 0) >= 0 &&
         ok;
    ok = wnd->AddChild(offer.Get()) && ok;
    ok = wnd->AddChild(ReadingButton(u"btn_back", u"wnd_extras_back", {60, 700, 1}).Get()) && ok;
    ok = wnd->AddChild(ReadingButton(u"btn_guide", u"wnd_extras_guide", {844, 700, 1}).Get()) && ok;
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_extras.wnd") && ok;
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
                       {u"wnd_achievements_title", u"Your achievements"},
                       {u"wnd_extras_title", u"Extras"},
                       {u"wnd_extras_tab_game", u"Bonus"},
                       {u"wnd_extras_tab_art", u"Art"},
                       {u"wnd_extras_tab_wall", u"Wallpapers"},
                       {u"wnd_extras_bonus", u"The bonus adventure: one more hunt by the lake."},
                       {u"wnd_extras_bonus_locked", u"It opens once the main story is done."},
                       {u"wnd_extras_play", u"Play"},
                       {u"wnd_extras_prev", u"Previous"},
                       {u"wnd_extras_next", u"Next"},
                       {u"wnd_extras_wallpaper", u"Use on desktop"},
                       {u"wnd_extras_back", u"Back"},
                       {u"wnd_extras_guide", u"Guide"},
                       {u"MsgBoxCap_Play", u"Play"},
                       {u"MsgBoxCap_wallpaper", u"Wallpaper"},
                       {u"msgQZ_not_allowed", u"Finish the main story first: the bonus adventure is still locked."},
                       {u"msgReplayQuestionQZ", u"Play the bonus adventure again from its start?"},
                       {u"msg_SetWallpaper", u"Copy this picture to your pictures folder as a desktop wallpaper?"},
                       {u"msg_WallpaperSaved", u"Saved as %s: choose it as your desktop background there."},
                       {u"msg_WallpaperNotSaved", u"The picture could not be copied to your pictures folder."}}) &&
           AddToTable(u"French\\strings.loc",
                      {{u"MsgBoxCap_story", u"Histoire"},
                       {u"BookStory_closed", u"Choisissez d'abord un joueur : le livre appartient \u00e0 un joueur."},
                       {u"wnd_story_prev", u"Retour"},
                       {u"wnd_story_next", u"Tourner"},
                       {u"wnd_reading_close", u"Fermer"},
                       {u"wnd_guide_prev", u"Pr\u00e9c\u00e9dent"},
                       {u"wnd_guide_next", u"Suivant"},
                       {u"wnd_guide_contents", u"Sommaire"},
                       {u"wnd_achievements_title", u"Vos succ\u00e8s"},
                       {u"wnd_extras_title", u"Bonus"},
                       {u"wnd_extras_tab_game", u"Aventure"},
                       {u"wnd_extras_tab_art", u"Dessins"},
                       {u"wnd_extras_tab_wall", u"Fonds d'\u00e9cran"},
                       {u"wnd_extras_bonus", u"L'aventure bonus : une chasse de plus au bord du lac."},
                       {u"wnd_extras_bonus_locked", u"Elle s'ouvre \u00e0 la fin de l'histoire."},
                       {u"wnd_extras_play", u"Jouer"},
                       {u"wnd_extras_prev", u"Pr\u00e9c\u00e9dent"},
                       {u"wnd_extras_next", u"Suivant"},
                       {u"wnd_extras_wallpaper", u"Fond d'\u00e9cran"},
                       {u"wnd_extras_back", u"Retour"},
                       {u"wnd_extras_guide", u"Guide"},
                       {u"MsgBoxCap_Play", u"Jouer"},
                       {u"MsgBoxCap_wallpaper", u"Fond d'\u00e9cran"},
                       {u"msgQZ_not_allowed", u"Finissez d'abord l'histoire : l'aventure bonus est encore ferm\u00e9e."},
                       {u"msgReplayQuestionQZ", u"Rejouer l'aventure bonus depuis le d\u00e9but ?"},
                       {u"msg_SetWallpaper", u"Copier cette image dans votre dossier d'images comme fond d'\u00e9cran ?"},
                       {u"msg_WallpaperSaved", u"Image enregistr\u00e9e sous %s : choisissez-la comme fond d'\u00e9cran."},
                       {u"msg_WallpaperNotSaved", u"L'image n'a pas pu \u00eatre copi\u00e9e dans votre dossier d'images."}});
}

} // namespace

bool WriteReadingWindowsData()
{
    return MakeFolder(u"Common\\data") && WriteReadingTexts() && WriteStoryWindow() && WriteGuideWindow() &&
           WriteAchievementsLevel() && WriteAchievementsWindow() && WriteExtrasPictures() && WriteExtrasWindow();
}

} // namespace sampledata
