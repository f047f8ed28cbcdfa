// The sample message box shows every message the game puts in it whole, in
// every language of the sample data: each line of the text lies inside the
// box's text rectangle, none past its sides, none cut off below it or pushed
// up over the caption, and the caption stays on one line in its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "game/documents/lang_list.h"
#include "game/windows/gui_wnd_enter_name.h"
#include "game/windows/gui_wnd_main.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "game/windows/gui_wnd_pause.h"
#include "game/windows/gui_wnd_players.h"
#include "gui/gui_edit_string.h"
#include "game/user_profile.h"
#include "gui/gui_static_text.h"
#include "gui/gui_str_list.h"
#include "platform/name_chars.h"
#include "render/img_font_r.h"
#include "support/gui_window.h"

namespace {

using namespace QX20;

using qxtest::Narrow;

struct MsgBoxFitCase {
    const char16_t* caption;
    const char16_t* text;
    bool key = true;  // else a text the game shows as it is
};

// Every box the game opens, under the caption it gives it. The player's
// delete question, built around a name, is checked on its own.
constexpr MsgBoxFitCase kMsgBoxFitCases[] = {
    {u"MsgBoxCap_warning", u"msgLowResError"},
    {u"MsgBoxCap_warning", u"guimsg_NoSoundCard"},
    {u"MsgBoxCap_warning", u"msgNoUserFolder"},
    {u"MsgBoxCap_warning", u"CorruptUserFile"},
    {u"MsgBoxCap_warning", u"UserMustExist"},
    {u"MsgBoxCap_warning", u"msgSaveFailed"},
    {u"MsgBoxCap_warning", u"msgSaveLost"},
    {u"MsgBoxCap_warning", u"msgSaveRefused"},
    {u"MsgBoxCap_warning", u"msgLeaveSaveFailed"},
    {u"MsgBoxCap_warning", u"msgProgressNotSaved"},
    {u"MsgBoxCap_warning", u"msgQuitUnsaved"},
    {u"MsgBoxCap_warning", u"msgLastPlayerUnknown"},
    {u"MsgBoxCap_warning", u"msgPlayerLeaveUnsaved"},
    {u"MsgBoxCap_warning", u"msgSettingsRefused"},
    {u"MsgBoxCap_warning", u"UserNotCreated"},
    {u"MsgBoxCap_warning", u"guiplayers_msg_DuplicatedName"},
    {u"MsgBoxCap_warning", u"CantDelUser"},
    {u"MsgBoxCap_warning", u"TooManyUsers"},
    {u"MsgBoxCap_warning", u"TooManyUsersNotShown"},
    {u"MsgBoxCap_warning", u"guiname_msg_EmptyName"},
    {u"MsgBoxCap_warning", u"guiname_msg_NonAlphanumChars"},
    {u"MsgBoxCap_warning", u"Fatal error! Level not found!", false},
    {u"MsgBoxCap_warning", u"Fatal error! Can't start Level!", false},
    {u"MsgBoxCap_Play", u"msgReplayQuestion"},
    {u"MsgBoxCap_Play", u"msgQZ_not_allowed"},
    {u"MsgBoxCap_Play", u"msgReplayQuestionQZ"},
    {u"MsgBoxCap_Exit", u"msgExitQuestion"},
    {u"MsgBoxCap_Exit", u"msgQuitLevel"},
    {u"MsgBoxCap_Exit", u"msgQuitLevelUnsaved"},
    {u"MsgBoxCap_Exit", u"msgQuitLevelRetry"},
    {u"MsgBoxCap_Exit", u"msgQuitLevelLastFailed"},
    {u"MsgBoxCap_story", u"BookStory_closed"},
    {u"MsgBoxCap_wallpaper", u"msg_SetWallpaper"},
    {u"MsgBoxCap_Hint", u"msgNoHint"},
    // The sample bonus level's hint message.
    {u"MsgBoxCap_Hint", u"hint_bonus_gem"},
};

class SampleMsgBoxFit : public guiwindowtest::GUIWindowOn<CGUIWndMessageBox> {
protected:
    // The language folders the sample's language list names.
    std::vector<std::u16string> Languages()
    {
        std::vector<std::u16string> out;
        auto list = CRefPtr<CLangXmlParser>::Adopt(new CLangXmlParser);
        CGFile file;
        EXPECT_TRUE(file.Open(qxtest::Wide(DataFolder() + "/languages.xml").c_str()));
        EXPECT_TRUE(list->Parse(file));
        for (int i = 0; i < list->GetCount(); ++i)
            out.emplace_back(list->GetAt(i)->m_strFolder.c_str());
        return out;
    }

    // The longest name the name entry lets a player choose: as many of the
    // widest letter or digit of the font as the field takes.
    std::u16string LongestName(CGImgFontR* font)
    {
        CGUIWndHandler3 entry;
        EXPECT_TRUE(Manager()->OpenWindow(0, &entry, CGUIWndEnterName::kLayout));
        auto wnd = CRefPtr<CGUIWnd3>::Adopt(entry.GetWnd());
        auto found = CRefPtr<CGUIControl3>::Adopt(wnd ? wnd->FindChild(u"edit_name") : nullptr);
        auto* field = dynamic_cast<CGUIEditString3*>(found.Get());
        EXPECT_NE(field, nullptr);
        const int maxChars = field ? field->m_nMaxChars : 0;
        if (wnd)
            Manager()->CloseWindow(wnd.Get());
        entry.Detach();
        char16_t widest = u'W';
        for (char16_t c = 0x20; c < 0x250; ++c)
            if (qxplat::IsCharAlphaNumeric(c) && font->GetCharWidth(c) > font->GetCharWidth(widest))
                widest = c;
        return std::u16string(static_cast<size_t>(maxChars), widest);
    }

    // The label's lines where its drawing puts them: each between the text
    // area's sides, between its top and bottom and among the lines it takes,
    // and every word whole.
    static void ExpectFits(const CGUIStaticText3& label, const std::string& what)
    {
        CGImgFontR* font = label.PeekFont();
        ASSERT_NE(font, nullptr) << what;
        const std::u16string text = label.GetText() ? label.GetText() : u"";
        ASSERT_FALSE(text.empty()) << what;
        const CGRect& area = label.GetTextArea();
        CGTextLayout layout;
        ASSERT_TRUE(layout.Assign(label.GetLayout()));
        CGTextPlacement at;
        ASSERT_TRUE(layout.Place(font, area, label.m_dwTextBoxAlignParams, label.m_dwFontTextParams, &at)) << what;
        // The lines stand one line height apart from the placement's top;
        // text flags that move each line up would need their own sums.
        const uint32_t flags = label.m_dwFontTextParams;
        ASSERT_EQ(flags & (kFontVCenter | kFontBottom | kFontBottomBaseline | kFontTopBaseline), 0u) << what;
        const int height = font->GetLineHeight();
        std::u16string joined;
        for (int k = 0; k < layout.GetLineCount(); ++k) {
            const std::u16string line = layout.GetLine(k) ? layout.GetLine(k) : u"";
            const std::string where = what + ": line " + std::to_string(k + 1) + " \"" +
                                      Narrow(line.c_str()) + "\"";
            // Where the font's drawing starts the line, as its flags shift it.
            const int width = font->GetTextWidth(line.c_str(), 0);
            const int left = at.x - ((flags & kFontHCenter) ? width >> 1 : (flags & kFontRight) ? width : 0);
            EXPECT_TRUE(static_cast<float>(left) >= area.left && static_cast<float>(left + width) <= area.right)
                << where << " spans " << left << " to " << left + width << " across, outside the text area's "
                << area.left << " to " << area.right;
            const int top = at.y + k * height;
            EXPECT_TRUE(static_cast<float>(top) >= area.top && static_cast<float>(top + height) <= area.bottom &&
                        k < at.linesFit)
                << where << " spans " << top << " to " << top + height << " down, outside the text area's "
                << area.top << " to " << area.bottom << " (" << at.linesFit << " lines show)";
            joined += (k ? u" " : u"") + line;
        }
        EXPECT_EQ(Narrow(joined.c_str()), Narrow(text.c_str()))
            << what << ": a word broken across lines";
    }

    // The box filled as the game fills it (always in the big font), both
    // labels checked; a key missing from the table would show as the key.
    void ExpectBoxFits(const char16_t* caption, const char16_t* text, bool key, const std::string& what)
    {
        ASSERT_TRUE(m_handler.Fill(caption, text, CGUIWndMessageBox::kButtonsOk, false)) << what;
        auto wnd = CRefPtr<CGUIWnd3>::Adopt(m_handler.GetWnd());
        ASSERT_TRUE(wnd);
        auto body = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"stext_msgbox"));
        auto head = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"stext_caption"));
        auto* bodyText = dynamic_cast<CGUIStaticText3*>(body.Get());
        auto* headText = dynamic_cast<CGUIStaticText3*>(head.Get());
        ASSERT_TRUE(bodyText && headText) << what;
        if (key)
            EXPECT_NE(Narrow(bodyText->GetText()), Narrow(text)) << what << ": not in the table";
        EXPECT_NE(Narrow(headText->GetText()), Narrow(caption))
            << what << ": no caption in the table";
        ExpectFits(*bodyText, what);
        ExpectFits(*headText, what + " (caption " + Narrow(caption) + ")");
        EXPECT_EQ(headText->GetLayout().GetLineCount(), 1) << what << ": the caption wraps";
    }
};

TEST_F(SampleMsgBoxFit, EveryMessageFitsTheBoxInEveryLanguage)
{
    const std::vector<std::u16string> languages = Languages();
    ASSERT_FALSE(languages.empty());
    Open(CGUIWndMessageBox::kLayout);
    for (const std::u16string& language : languages) {
        m_logic.SetLanguage(language.c_str());
        for (const MsgBoxFitCase& c : kMsgBoxFitCases) {
            const std::string what = Narrow(language.c_str()) + " " + Narrow(c.text);
            ASSERT_NO_FATAL_FAILURE(ExpectBoxFits(c.caption, c.text, c.key, what));
        }
        // The delete question about a player of the longest name.
        auto wnd = CRefPtr<CGUIWnd3>::Adopt(m_handler.GetWnd());
        auto body = CRefPtr<CGUIControl3>::Adopt(wnd->FindChild(u"stext_msgbox"));
        auto* bodyText = dynamic_cast<CGUIStaticText3*>(body.Get());
        ASSERT_TRUE(bodyText && bodyText->PeekFont());
        const std::u16string name = LongestName(bodyText->PeekFont());
        ASSERT_FALSE(name.empty());
        const CGString question = CGUIWndPlayers::DeleteQuestion(wnd.Get(), name.c_str());
        ASSERT_NO_FATAL_FAILURE(ExpectBoxFits(u"MsgBoxCap_delete", question.c_str(), false,
                                              Narrow(language.c_str()) + " DelUserConfirmation"));
        // Each Leave question with the note on the saved game it replaces.
        for (const char16_t* question : {u"msgQuitLevel", u"msgQuitLevelRetry", u"msgQuitLevelLastFailed"}) {
            const CGString text = CGUIWndPause::LeaveQuestionText(wnd.Get(), question, u"msgQuitLevelKeptSave");
            EXPECT_EQ(Narrow(text.c_str()).find("msgQuit"), std::string::npos) << "not in the table";
            ASSERT_NO_FATAL_FAILURE(ExpectBoxFits(u"MsgBoxCap_Exit", text.c_str(), false,
                                                  Narrow(language.c_str()) + " " + Narrow(question) + " and its note"));
        }
        // The unreadable settings file under the longest name it is kept under.
        const CGString unread = CGUIWndMain::UnreadSettingsText(wnd.Get(), u"settings.cfg.unread_1000");
        ASSERT_NO_FATAL_FAILURE(ExpectBoxFits(u"MsgBoxCap_warning", unread.c_str(), false,
                                              Narrow(language.c_str()) + " msgSettingsUnread"));
        EXPECT_EQ(Narrow(unread.c_str()).find("msgSettingsUnread"), std::string::npos) << "not in the table";
    }
}

// Two players of the longest name whose times share even the second, and a
// third of that name in the same minute: their rows carry the seconds and a
// number, the longest a row gets. Each row fits the players list's width, its
// digits each the widest one of the font, and the delete question about
// such a row fits the box, in every language.
TEST_F(SampleMsgBoxFit, TheLongestRowOfANameFitsTheListAndTheDeleteQuestion)
{
    const std::vector<std::u16string> languages = Languages();
    ASSERT_FALSE(languages.empty());
    Open(CGUIWndMessageBox::kLayout);
    for (const std::u16string& language : languages) {
        m_logic.SetLanguage(language.c_str());
        CGUIWndHandler3 players;
        ASSERT_TRUE(Manager()->OpenWindow(0, &players, CGUIWndPlayers::kLayout));
        auto wnd = CRefPtr<CGUIWnd3>::Adopt(players.GetWnd());
        auto found = CRefPtr<CGUIControl3>::Adopt(wnd ? wnd->FindChild(u"strlist_players") : nullptr);
        auto* list = dynamic_cast<CGUIStrList3*>(found.Get());
        ASSERT_TRUE(list && list->PeekFont());
        CGImgFontR* font = list->PeekFont();
        const std::u16string name = LongestName(font);
        // A day of 2025, then 50 s later.
        const uint64_t t = 133800000000000000ull, later = t + 500000000ull;
        for (uint64_t time : {t, t, later}) {
            auto* entry = new CUserProfileEntry;
            entry->m_strName.Assign(name.c_str());
            entry->m_nLastWrite = time;
            ASSERT_TRUE(g_arrUserProfiles.Add(entry));
        }
        const std::vector<CGString> rows = CGUIWndPlayers::RowTexts();
        FreeUserProfileList();
        char16_t widest = u'0';
        for (char16_t d = u'0'; d <= u'9'; ++d)
            if (font->GetCharWidth(d) > font->GetCharWidth(widest))
                widest = d;
        const float width = list->m_rcListArea.right - list->m_rcListArea.left;
        std::u16string longest;
        for (const CGString& row : rows) {
            std::u16string text = row.c_str();
            for (char16_t& ch : text)
                if (ch >= u'0' && ch <= u'9')
                    ch = widest;
            EXPECT_LE(static_cast<float>(font->GetTextWidth(text.c_str(), 0)), width)
                << Narrow(language.c_str()) << ": \"" << Narrow(text.c_str()) << "\"";
            if (text.size() > longest.size())
                longest = text;
        }
        EXPECT_NE(longest.find(u" #"), std::u16string::npos) << "the rows are not the longest kind";
        Manager()->CloseWindow(wnd.Get());
        players.Detach();

        auto box = CRefPtr<CGUIWnd3>::Adopt(m_handler.GetWnd());
        const CGString question = CGUIWndPlayers::DeleteQuestion(box.Get(), longest.c_str());
        ASSERT_NO_FATAL_FAILURE(ExpectBoxFits(u"MsgBoxCap_delete", question.c_str(), false,
                                              Narrow(language.c_str()) + " DelUserConfirmation of a row"));
    }
}

} // namespace
