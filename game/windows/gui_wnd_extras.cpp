#include "game/windows/gui_wnd_extras.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "game/frame_loop.h"
#include "game/game_app.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_strategy_guide.h"
#include "gui/gui_cmd_sender.h"
#include "gui/gui_manager.h"
#include "gui/gui_pictures.h"
#include "gui/gui_static_text.h"
#include "gui/gui_tab_control.h"
#include "gui/gui_wnd.h"
#include "platform/wallpaper.h"
#include "render/img_font_r.h"

using namespace QX20;

namespace {

constexpr int32_t kExtrasWndFlags = kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ViewOnly;
constexpr int32_t kExtrasBoxFlags = kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther;

// Pages are counted from 1; a count past this is not a picture set.
constexpr int kExtrasMaxPages = 999;

std::u16string ExtrasNumber(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string ExtrasPageFile(const char16_t* prefix, int page) { return prefix + ExtrasNumber(page) + u".jpg"; }

bool ExtrasIsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Widths as the label's wrapper adds them: each glyph and the spacing.
int ExtrasWidth(const CGImgFontR& font, std::u16string_view text) {
    int w = 0;
    for (char16_t c : text)
        w += font.GetCharWidth(c) + font.GetSpacing();
    return w;
}

// The note in lines no wider than the width, broken after a blank or a
// folder separator, so that a path never breaks inside a name. A single
// piece wider than the width keeps a line of its own.
std::vector<std::u16string> ExtrasBreakNote(const CGImgFontR& font, const std::u16string& text, float width) {
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t start = 0;
    auto trimmed = [](std::u16string s) {
        while (!s.empty() && s.back() == u' ')
            s.pop_back();
        return s;
    };
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != u' ' && !ExtrasIsSeparator(text[end]))
            ++end;
        if (end < text.size())
            ++end;  // the blank or the separator ends its piece
        const std::u16string piece = text.substr(start, end - start);
        start = end;
        if (!line.empty() && static_cast<float>(ExtrasWidth(font, trimmed(line + piece))) > width) {
            lines.push_back(trimmed(line));
            line.clear();
        }
        line += piece;
    }
    if (!trimmed(line).empty())
        lines.push_back(trimmed(line));
    return lines;
}

// The path with its folders after the first replaced by "...", one more
// each time; the path itself once nothing is left to drop.
std::u16string ExtrasElidePath(const std::u16string& path, int dropped) {
    std::vector<size_t> cuts;
    for (size_t i = 0; i < path.size(); ++i)
        if (ExtrasIsSeparator(path[i]))
            cuts.push_back(i);
    // Keep the root (up to the first separator after a leading one) and the
    // last folder with the file name.
    const size_t first = !cuts.empty() && cuts[0] == 0 ? 1 : 0;
    if (cuts.size() < first + 3 || dropped <= 0)
        return path;
    const size_t keepFrom = std::min(first + static_cast<size_t>(dropped), cuts.size() - 2);
    return path.substr(0, cuts[first] + 1) + u"..." + path.substr(cuts[keepFrom]);
}

// The note as lines that fit the label's area: broken at blanks and folder
// separators, and, when still too long for the area, with the path's middle
// folders left out, so that the whole sentence stays on the page.
std::u16string ExtrasFitNote(const CGUIStaticText3& label, const std::u16string& note, const std::u16string& path) {
    const CGImgFontR* font = label.PeekFont();
    const CGRect& area = label.GetTextArea();
    const float width = area.right - area.left;
    if (!font || font->GetLineHeight() <= 0 || width <= 0.0f)
        return note;
    const size_t fits = static_cast<size_t>((area.bottom - area.top) / static_cast<float>(font->GetLineHeight()));
    const size_t at = path.empty() ? std::u16string::npos : note.find(path);
    std::vector<std::u16string> lines = ExtrasBreakNote(*font, note, width);
    for (int dropped = 1; lines.size() > fits && at != std::u16string::npos; ++dropped) {
        const std::u16string shorter = ExtrasElidePath(path, dropped);
        std::u16string text = note;
        text.replace(at, path.size(), shorter);
        lines = ExtrasBreakNote(*font, text, width);
        if (shorter == ExtrasElidePath(path, dropped + 1))
            break;
    }
    std::u16string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? u"\n" : u"") + lines[i];
    return out;
}

} // namespace

const char16_t* CGUIWndExtras::WallpaperSuffix(float width, float height) {
    if (!(width > 0.0f) || !(height > 0.0f))
        return u"_4x3.jpg";
    const float ratio = width / height;
    const char16_t* best = u"_4x3.jpg";
    float difference = std::fabs(ratio - 4.0f / 3.0f);
    if (std::fabs(ratio - 16.0f / 9.0f) < difference) {
        best = u"_16x9.jpg";
        difference = std::fabs(ratio - 16.0f / 9.0f);
    }
    if (std::fabs(ratio - 1.6f) < difference)
        best = u"_16x10.jpg";
    return best;
}

int CGUIWndExtras::Run(CGUIManager3* manager, bool offerBonus) {
    IGameApp* logic = m_pApp;
    if (!manager || !logic)
        return 0;
    m_blPlayBonus = false;
    // The pictures may have changed since the window was last open (a language switch).
    for (std::vector<int8_t>& found : m_arrPagesFound)
        found.clear();
    logic->SetDataFolder();
    CRefPtr<CGUIWnd3> wnd = OpenShownWindow(manager, this, kExtrasWndFlags, kLayout);
    if (!wnd)
        return 0;
    CUserProfile* profile = logic->PeekProfile();
    if (profile) {
        ShowArtPage(profile->m_nArtPage);
        ShowWallpaperPage(profile->m_nWallpaperPage);
    }
    if (offerBonus) {
        auto found = CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(kPages, nullptr));
        if (auto* pages = dynamic_cast<CGUITabControl3*>(found.Get()))
            pages->SetActiveSheet(u"container_game");
    }
    // Set before the window fades in: the offer's own command reaches the lock
    // only once the window runs, and a lock left from an earlier visit would
    // show through the fade.
    const bool locked = !profile || !profile->m_blBonusOffered;
    const std::u16string lock = std::u16string(kPages) + u"\\container_game\\static_closedlock";
    wnd->ModifyGUICtrlFlagsByPath(lock.c_str(), locked ? kGUICtrl_Visible : 0, locked ? 0 : kGUICtrl_Visible);
    logic->RunScreenFade(true, true);
    RunModalWindow(this, NoModalStep(), [&] {
        if (offerBonus && profile) {
            auto found = CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(u"wnd_extras\\cmd_open_qz_gameplay", nullptr));
            if (auto* sender = dynamic_cast<CGUICmdSender3*>(found.Get()))
                sender->FireCmdOn();
        }
    });
    return 0;
}

bool CGUIWndExtras::ShowPage(const char16_t* container, const char16_t* prefix, int page) {
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return false;
    const std::u16string path = std::u16string(kPages) + u"\\" + container + u"\\file_img_back";
    auto found = CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(path.c_str(), nullptr));
    auto* image = dynamic_cast<CGUIFileImage3*>(found.Get());
    if (!image || !PageExists(prefix, page))
        return false;
    const bool shown = image->SetImageFile(ExtrasPageFile(prefix, page).c_str());
    if (shown)
        UpdatePager(prefix[0] == u'a', page);
    return shown;
}

bool CGUIWndExtras::PageExists(const char16_t* prefix, int page) {
    if (page < 1 || page > kExtrasMaxPages)
        return false;
    std::vector<int8_t>& found = m_arrPagesFound[prefix[0] == u'a' ? 0 : 1];
    if (found.size() < static_cast<size_t>(page))
        found.resize(static_cast<size_t>(page), 0);
    int8_t& known = found[static_cast<size_t>(page - 1)];
    if (known == 0) {
        CGFile file;
        known = file.OpenWithFallback(ExtrasPageFile(prefix, page).c_str()) ? 1 : -1;
    }
    return known > 0;
}

void CGUIWndExtras::UpdatePager(bool art, int page) {
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return;
    const char16_t* prefix = art ? u"a_" : u"w_";
    const std::u16string sheet = std::u16string(kPages) + (art ? u"\\container_art\\" : u"\\container_wall\\");
    const std::u16string kind = art ? u"art" : u"wall";
    const struct {
        const char16_t* name;
        bool enabled;
    } buttons[] = {{u"_prev", PageExists(prefix, page - 1)}, {u"_next", PageExists(prefix, page + 1)}};
    for (const auto& b : buttons) {
        const std::u16string path = sheet + u"btn_" + kind + b.name;
        wnd->ModifyCtrlStateFlagsByPath(path.c_str(), b.enabled ? 0 : kGUIState_Disabled,
                                        b.enabled ? kGUIState_Disabled : 0);
    }
    int count = page;
    while (count < kExtrasMaxPages && PageExists(prefix, count + 1))
        ++count;
    const std::u16string label = sheet + u"stext_" + kind + u"_page";
    auto found = CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(label.c_str(), nullptr));
    if (auto* text = dynamic_cast<CGUIStaticText3*>(found.Get()))
        text->SetText((ExtrasNumber(page) + u" / " + ExtrasNumber(count)).c_str());
}

bool CGUIWndExtras::ShowArtPage(int page) { return ShowPage(u"container_art", u"a_", page); }

bool CGUIWndExtras::ShowWallpaperPage(int page) { return ShowPage(u"container_wall", u"w_", page); }

void CGUIWndExtras::TurnPage(bool art, int step) {
    CUserProfile* profile = m_pApp->PeekProfile();
    if (!profile)
        return;
    int32_t& page = art ? profile->m_nArtPage : profile->m_nWallpaperPage;
    const bool shown = art ? ShowArtPage(page + step) : ShowWallpaperPage(page + step);
    if (shown)
        page += step;
    else if (art)
        ShowArtPage(page);
    else
        ShowWallpaperPage(page);
}

void CGUIWndExtras::Leave() {
    m_pApp->FadeOutAndStayBlack();
    m_nModalLoop = 0;
}

int CGUIWndExtras::PlayBonus() {
    IGameApp* logic = m_pApp;
    CUserProfile* profile = logic->PeekProfile();
    if (!profile)
        return 0;
    if (!profile->m_blBonusOffered) {
        logic->PlayInterfaceSound(IGameApp::kSoundClosedDoorChain);
        logic->MessageBox(u"msgQZ_not_allowed", u"MsgBoxCap_Play", 1, kExtrasBoxFlags);
        return 0;
    }
    if (profile->m_blBonusCompleted) {
        if (logic->MessageBox(u"msgReplayQuestionQZ", u"MsgBoxCap_Play", 6, kExtrasBoxFlags) != 2)
            return 0;
        // The bonus campaign's saved levels are deleted from the per-user folder.
        SetCurrentFolder(logic->GetUserFolder().c_str(), true);
        profile->ResetBonusCampaign();
    }
    Leave();
    m_blPlayBonus = true;
    return 1;
}

void CGUIWndExtras::SaveWallpaper() {
    IGameApp* logic = m_pApp;
    CUserProfile* profile = logic->PeekProfile();
    if (logic->MessageBox(u"msg_SetWallpaper", u"MsgBoxCap_wallpaper", 6, kExtrasBoxFlags) != 2 || !profile)
        return;
    float width = 0.0f, height = 0.0f;
    logic->GetDesktopSize(&width, &height);
    const std::u16string picture = logic->GetLangExtrasFolder() + u"\\w_" + ExtrasNumber(profile->m_nWallpaperPage) +
                                   WallpaperSuffix(width, height);
    // Without a pictures folder named by the desktop, the one in the home folder.
    std::u16string savedAs;
    const bool saved = qxplat::SetDesktopWallpaper(picture.c_str(), qxplat::DefaultPicturesFolder(), &savedAs);
    // The player is told where the copy went (or that none was made), under the page.
    CRefPtr<CGUIWnd3> wnd = CRefPtr<CGUIWnd3>::Adopt(GetWnd());
    if (!wnd)
        return;
    const std::u16string path = std::u16string(kPages) + u"\\container_wall\\stext_wall_saved";
    auto found = CRefPtr<CGUIControl3>::Adopt(wnd->FindByPath(path.c_str(), nullptr));
    auto* label = dynamic_cast<CGUIStaticText3*>(found.Get());
    if (!label)
        return;
    const char16_t* key = saved ? u"msg_WallpaperSaved" : u"msg_WallpaperNotSaved";
    const char16_t* loc = wnd->GetLocString(key);
    std::u16string text = loc ? loc : key;
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, savedAs);
    label->SetText(ExtrasFitNote(*label, text, savedAs).c_str());
}

int CGUIWndExtras::OnGUIMessage(const CGUIMsg3& msg) {
    IGameApp* logic = m_pApp;
    if (!logic)
        return 0;
    if (msg.m_nMsgID == c_nGUIMsg3_KeyEsc) {
        Leave();
        return 1;
    }
    if (msg.m_nMsgID != c_nGUIMsg3_Command)
        return CGUIWndHandler3::OnGUIMessage(msg);
    const std::u16string_view id = msg.GetCtrlID();
    if (id == u"btn_back") {
        Leave();
        return 1;
    }
    if (id == u"btn_extras_play")
        return PlayBonus();
    if (id == u"btn_art_next" || id == u"btn_art_prev") {
        TurnPage(true, id == u"btn_art_next" ? 1 : -1);
        return 0;
    }
    if (id == u"btn_wall_next" || id == u"btn_wall_prev") {
        TurnPage(false, id == u"btn_wall_next" ? 1 : -1);
        return 0;
    }
    if (id == u"btn_wall_save") {
        SaveWallpaper();
        return 0;
    }
    if (id == u"btn_guide") {
        if (logic->PeekProfile() && logic->PeekGUIManager()) {
            CGUIWndStrategyGuide guide(logic);
            guide.Run(logic->PeekGUIManager());
        }
        return 1;
    }
    return 0;
}
