#pragma once
// The game played as a person plays it, through the application the program
// starts: a script of steps run from the loop-turn hook, so that it also
// drives the nested loops of fades, movies and modal windows. Each step waits
// for what it needs (a window open and standing still, the level taking
// input, a flight landed), then posts its input where the control's or the
// object's rectangle lies on the screen. A step that waits past its bound
// fails the test naming the step and the state reached, and ends every loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/gui_message_array.h"
#include "core/log.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "game/app_main.h"
#include "game/frame_loop.h"
#include "game/frame_timer.h"
#include "game/main_logic.h"
#include "game/user_profile.h"
#include "game/windows/gui_wnd_msgbox.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "gui/gui_pictures.h"
#include "gui/gui_str_list.h"
#include "gui/gui_wnd.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_variable.h"
#include "level/logic_vm.h"
#include "platform/file_api.h"
#include "platform/gfx/gfx_device.h"
#include "platform/messages.h"
#include "platform/startup.h"
#include "platform/text_convert.h"
#include "platform/time.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "render/renderer.h"
#include "support/app_harness.h"
#include "support/core_records.h"
#include "support/local_time.h"
#include "support/temp_dir.h"

namespace playtest {

inline constexpr int kPlayStepBound = 600;  // turns any one step may wait: a minute of play
inline constexpr int kPlayStillTurns = 8;   // a window open this long has ended its zoom
inline constexpr const char16_t* kPlayMainLevel = u"Level0_Prague.dat";
inline constexpr uint32_t kPlayVideoAchievement = 0x800;

// The text of the log in the per-user folder (UTF-16 after its mark), as UTF-8.
inline std::string PlayLogText(const std::string& path)
{
    const std::string bytes = qxtest::ReadFileBytes(path);
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    return qxplat::Utf16ToUtf8(text);
}

class Playthrough : public qxtest::AppFixture {
protected:
    // Frames of 100 ms: the fades, flights and countdowns take few turns.
    Playthrough()
    {
        m_stepNs = 100000000;
        m_desktopWidth = 1024;
        m_desktopHeight = 768;
    }

    void SetUp() override
    {
        m_answerWindows = [this] { Watch(); };
        AppFixture::SetUp();
    }
    void TearDown() override
    {
        qxplat::ClearFileFaults();
        AppFixture::TearDown();
    }

    // ---- the script
    void Then(std::string what, std::function<bool()> ready, std::function<void()> act = nullptr)
    {
        m_script.Then(std::move(what), std::move(ready), std::move(act));
        m_onTurn = [this] { RunScript(); };
    }
    void RunScript()
    {
        if (m_script.Empty())
            return;
        if (m_script.WaitedTurns() >= kPlayStepBound) {
            ADD_FAILURE() << "not reached within " << kPlayStepBound << " turns: " << m_script.Waiting() << " (state "
                          << Logic()->m_nGameState << ", windows " << OpenWindows() << ")";
            m_script.Clear();
            Logic()->m_blQuit = true;
            return;
        }
        // A window that stands still counts afresh for the next step.
        if (m_script.Turn())
            m_nStill = 0;
    }
    // Runs the steps to their end; false at a failure or when the game quit first.
    bool Play(const std::string& what)
    {
        return RunUntil([this] { return m_script.Empty(); }, what, 4 * kPlayStepBound) && !HasFailure();
    }

    // ---- windows
    static QX20::CRefPtr<QX20::CGUIControl3> FindDeep(QX20::CGUIControl3* root, const char16_t* id)
    {
        if (!root)
            return {};
        if (root->GetID().Equals(id))
            return QX20::CRefPtr<QX20::CGUIControl3>::Share(root);
        for (int i = 0; i < root->GetChildCount(); ++i) {
            auto child = QX20::CRefPtr<QX20::CGUIControl3>::Adopt(root->GetChild(i));
            if (auto found = FindDeep(child.Get(), id))
                return found;
        }
        return {};
    }
    QX20::CRefPtr<QX20::CGUIControl3> Wnd(const char16_t* id) const
    {
        return QX20::CRefPtr<QX20::CGUIControl3>::Adopt(Manager() ? Manager()->FindControl(id, nullptr) : nullptr);
    }
    bool IsOpen(const char16_t* id) const { return Wnd(id).Get() != nullptr; }
    // Open for some turns in a row and taking input: its zoom and the screen's
    // fade are over, its buttons lie still.
    bool Settled(const char16_t* id)
    {
        const bool open = IsOpen(id) && Logic()->m_blGUIInput && !Logic()->m_blScreenFaded;
        m_nStill = open ? m_nStill + 1 : 0;
        return m_nStill >= kPlayStillTurns;
    }
    std::string OpenWindows() const
    {
        std::string names;
        for (const char16_t* id : {u"wnd_mainmenu.wnd", u"wnd_entername.wnd", u"wnd_players.wnd", u"wnd_mode.wnd",
                                   u"wnd_movie.wnd", u"wnd_border.wnd", u"wnd_story", u"wnd_loading.wnd",
                                   u"wnd_saving", u"wnd_extras", u"wnd_msgbox.wnd"})
            if (IsOpen(id))
                names += qxplat::Utf16ToUtf8(id) + " ";
        return names;
    }
    static bool IsShown(QX20::CGUIControl3* c)
    {
        for (; c; c = c->PeekParent())
            if (!(c->GetGUICtrlFlags() & QX20::kGUICtrl_Visible))
                return false;
        return true;
    }
    // The control's rectangle on the virtual screen.
    static bool ScreenRect(QX20::CGUIControl3* c, QX20::CGRect& r)
    {
        if (!c || !c->GetRect(r))
            return false;
        if (QX20::CGUIControl3* parent = c->PeekParent()) {
            QX20::CGMatrix world;
            parent->GetWorldTransform(world);
            r.Transform(world);
        }
        return true;
    }
    // A click at the centre of the control of that id in the window.
    void Press(QX20::CGUIControl3* wnd, const char16_t* id)
    {
        QX20::CGRect r;
        auto control = FindDeep(wnd, id);
        if (!ScreenRect(control.Get(), r)) {
            ADD_FAILURE() << "no control " << qxplat::Utf16ToUtf8(id);
            return;
        }
        ClickRect(r);
    }
    void Press(const char16_t* wnd, const char16_t* id) { Press(Wnd(wnd).Get(), id); }
    // The step that presses a button once its window stands still.
    void PressWhenSettled(const char16_t* wnd, const char16_t* id)
    {
        Then(qxplat::Utf16ToUtf8(id) + " in " + qxplat::Utf16ToUtf8(wnd), [this, wnd] { return Settled(wnd); },
             [this, wnd, id] { Press(wnd, id); });
    }

    // ---- the level
    QX20::CGLevel* Level() const { return Logic() ? Logic()->m_pLevel : nullptr; }
    QX20::CRefPtr<QX20::CGLevelObject> Object(const char16_t* name) const
    {
        QX20::CGLevel* level = Level();
        if (!level)
            return {};
        for (QX20::CGLevelFrame* f = level->PeekActiveFrame(); f; f = f->PeekParentFrame())
            if (QX20::CGLevelObject* object = f->FindChild(name))
                return QX20::CRefPtr<QX20::CGLevelObject>::Adopt(object);
        return QX20::CRefPtr<QX20::CGLevelObject>::Adopt(level->PeekRootFrame()->FindChild(name));
    }
    bool ObjectShown(const char16_t* name) const
    {
        auto object = Object(name);
        return object && (object->m_nFlags & QX20::kFlagVisible);
    }
    void ClickObject(const char16_t* name)
    {
        QX20::CGRect r;
        auto object = Object(name);
        if (!object || !object->GetBoundingRect(r, true)) {
            ADD_FAILURE() << "no object " << qxplat::Utf16ToUtf8(name);
            return;
        }
        ClickRect(r);
    }
    // The level named takes clicks: started, faded in, no window over it, no flight running.
    bool LevelTakesInput(const char16_t* name) const
    {
        QX20::CGLevel* level = Level();
        return level && Logic()->m_nGameState == c_nGameState_Level && level->m_strName.Equals(name) &&
               level->m_blEnabled && Logic()->m_blGUIInput && !Logic()->m_blScreenFaded &&
               level->PeekLogicVM()->GetSysHandlerCount() == 0 && !IsOpen(u"wnd_loading.wnd");
    }
    bool ActiveFrameIs(const char16_t* name) const
    {
        QX20::CGLevelFrame* active = Level() ? Level()->PeekActiveFrame() : nullptr;
        return active && QX20::CGString(name).Compare(active->GetName()) == 0;
    }
    int FoundCount() const
    {
        if (!Level())
            return -1;
        auto v = QX20::CRefPtr<QX20::CGBasicLogicVariable>::Adopt(Level()->PeekRootFrame()->FindVariable(u"found_count"));
        auto* counter = dynamic_cast<QX20::CGRefCounterLogicVariable*>(v.Get());
        return counter ? counter->GetCounter() : -1;
    }
    // The item's icon landed in the inventory and nothing flies.
    bool IconArrived(const char16_t* icon) const
    {
        if (!Level())
            return false;
        auto object = QX20::CRefPtr<QX20::CGLevelObject>::Adopt(Level()->PeekRootFrame()->FindChild(icon));
        return object && (object->m_nFlags & QX20::kFlagVisible) && !(object->m_nFlags & QX20::kFlagInFlight) &&
               Level()->PeekLogicVM()->GetSysHandlerCount() == 0;
    }
    // A hidden object found: gone from the scene, counted, nothing flies.
    bool Found(const char16_t* name, int count) const
    {
        return Level() && !ObjectShown(name) && FoundCount() == count &&
               Level()->PeekLogicVM()->GetSysHandlerCount() == 0;
    }

    // The scene's item clicked where it lies once the level takes input, and its icon's landing.
    void FindItem(const char16_t* level, const char16_t* item, const char16_t* icon)
    {
        const std::string name = qxplat::Utf16ToUtf8(item);
        Then(name, [this, level] { return LevelTakesInput(level); }, [this, item] { ClickObject(item); });
        Then(name + " in the inventory", [this, icon] { return IconArrived(icon); });
    }
    // The key's icon carried onto the chest opens the close-up.
    void OpenTheCloseUp(const char16_t* level)
    {
        // A press takes the icon onto the cursor, the cursor carries it and
        // a press on the chest drops it there.
        Then("the key's icon", [this, level] { return LevelTakesInput(level); }, [this] { ClickObject(u"key_icon"); });
        Then("the key on the cursor", [this] { return Level()->PeekLogicVM()->HasCursorObject(); },
             [this] {
                 QX20::CGRect r;
                 auto chest = Object(u"chest");
                 if (!chest || !chest->GetBoundingRect(r, true)) {
                     ADD_FAILURE() << "no chest";
                     return;
                 }
                 Later([this, r] {
                     const qxplat::POINT p = ClientPoint((r.left + r.right) / 2.0f, r.bottom + 20.0f);
                     qxplat::PostMessage(Window(), qxplat::WM_MOUSEMOVE, 0, qxplat::MAKELPARAM(p.x, p.y));
                 });
                 ClickRect(r);
             });
        Then("the close-up", [this] { return ActiveFrameIs(u"CloseUp"); });
    }
    // The close-up opened, its shells and its star are found from its list
    // and the level completes.
    void FinishHunt(const char16_t* level, int foundBefore)
    {
        OpenTheCloseUp(level);
        const char16_t* const hidden[] = {u"shell_1", u"shell_2", u"star_1"};
        for (int i = 0; i < 3; ++i) {
            const char16_t* name = hidden[i];
            Then(qxplat::Utf16ToUtf8(name), [this, level] { return LevelTakesInput(level); },
                 [this, name] { ClickObject(name); });
            if (i < 2)
                Then(qxplat::Utf16ToUtf8(name) + " found",
                     [this, name, n = foundBefore + i + 1] { return Found(name, n); });
        }
        Then("LevelComplete", [this] { return Logic()->IsLevelEnding(); });
    }

    // ---- the story book
    // The close button the book's page shows.
    void CloseTheBook()
    {
        auto book = Wnd(u"wnd_story");
        for (const char16_t* id : {u"btn_btm_ok", u"btn_right_ok", u"btn_left_ok"}) {
            auto ok = FindDeep(book.Get(), id);
            if (ok && IsShown(ok.Get())) {
                Press(book.Get(), id);
                return;
            }
        }
        ADD_FAILURE() << "the book shows no close button";
    }

    // ---- the opening and the menu
    // Clicks at the screen's middle skip the opening, one click at a time.
    bool OpeningRuns() const
    {
        const int state = Logic()->m_nGameState;
        return state >= c_nGameState_SplashFadeIn && state <= c_nGameState_LogoMovieEnd;
    }
    void SkipOpening()
    {
        Then("the opening skipped", [this] {
            if (!OpeningRuns())
                return true;
            qxplat::MSG waiting;
            if (Logic()->m_nGameState < c_nGameState_LogoMovieEnd &&
                !qxplat::PeekMessage(&waiting, nullptr, 0, 0, qxplat::PM_NOREMOVE))
                ClickAt(CMainLogic::kVirtualWidth / 2.0f, CMainLogic::kVirtualHeight / 2.0f);
            return false;
        });
    }
    // The menu with no window over it, for some turns in a row.
    bool MenuIdle()
    {
        bool idle = Logic()->m_nGameState == c_nGameState_MainMenu;
        for (const char16_t* id : {u"wnd_entername.wnd", u"wnd_players.wnd", u"wnd_mode.wnd", u"wnd_movie.wnd",
                                   u"wnd_extras", u"wnd_msgbox.wnd", u"wnd_loading.wnd"})
            idle = idle && !IsOpen(id);
        m_nStill = idle ? m_nStill + 1 : 0;
        return m_nStill >= kPlayStillTurns;
    }
    void PressInMenu(const char16_t* id)
    {
        Then(qxplat::Utf16ToUtf8(id), [this] { return MenuIdle(); },
             [this, id] {
                 auto menu = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic()->m_wndMain.GetWnd());
                 Press(menu.Get(), id);
             });
    }

    // ---- players: made, played, picked, shut out
    // The first start: the opening skipped and the first player named.
    void NewPlayer(const std::u16string& name)
    {
        SkipOpening();
        Then("the name entry", [this] { return Settled(u"wnd_entername.wnd"); },
             [this, name] {
                 Type(name);
                 Key(qxplat::VK_RETURN);
             });
    }
    // Play, casual; the intro movie watched to its end.
    void StartCampaign()
    {
        PressInMenu(u"btn_play");
        Then("casual in the difficulty window", [this] { return Settled(u"wnd_mode.wnd"); },
             [this] {
                 Press(u"wnd_mode.wnd", u"btn_ok");
             });
        Then("the intro movie", [this] { return IsOpen(u"wnd_movie.wnd"); });
        Then("the intro movie's end", [this] { return !IsOpen(u"wnd_movie.wnd"); },
             [this] {
                 CUserProfile* profile = Logic()->PeekProfile();
                 bool queued = (profile->m_nAchievements & kPlayVideoAchievement) != 0;
                 for (uint32_t i = 0; i < profile->m_arrPending.GetCount(); ++i)
                     queued = queued || (profile->m_arrPending.GetAt(i)->m_nMask & kPlayVideoAchievement);
                 EXPECT_TRUE(queued) << "a watched intro earns var_Video";
             });
    }
    // A new player plays into the main level (the key found) and closes the
    // window there: the level is saved.
    void IntoTheMainLevelAndClosed(const char16_t* name)
    {
        NewPlayer(name);
        StartCampaign();
        FindItem(kPlayMainLevel, u"it_key_1", u"key_icon");
        Then("the window closed", [this] { return LevelTakesInput(kPlayMainLevel); },
             [this] { qxplat::PostMessage(Window(), qxplat::WM_CLOSE, 0, 0); });
        ASSERT_TRUE(Play(qxplat::Utf16ToUtf8(name) + "'s run"));
        RunToQuit();
    }
    // The player's run into the main level, closed there, and the game
    // stopped: her file and her saved level's two files, on disk.
    void SavedInTheMainLevel(const char16_t* name)
    {
        ASSERT_NO_FATAL_FAILURE(IntoTheMainLevelAndClosed(name));
        m_savedProfile = Logic()->PeekProfile()->m_strProfileFile;
        CLevelSaveSlot* slot = Logic()->PeekProfile()->GetSaveSlot(kPlayMainLevel);
        m_savedLevel = slot->m_strSaveFile;
        m_savedIndex = slot->m_strIndexFile;
        Stop();
        ASSERT_TRUE(UserFileExists(m_savedLevel) && UserFileExists(m_savedIndex));
    }
    // The game killed where it stands: not one more change reaches the disk,
    // the clean exit's included.
    void Killed()
    {
        qxplat::FileFaults killed;
        killed.pfnBeforeChange = [](qxplat::FileChange, const std::u16string&, void*) { return false; };
        qxplat::SetFileFaults(killed);
        Stop();
        qxplat::ClearFileFaults();
    }
    void KilledAndStartedAgain()
    {
        Killed();
        Start();
    }
    void RunToQuit()
    {
        RunUntil([this] { return Logic()->m_blQuit; }, "the quit");
        EXPECT_TRUE(Logic()->m_blQuit);
    }
    // The menu of a later start, the player named back.
    void BackInMenu(const char16_t* player)
    {
        SkipOpening();
        Then("the menu", [this] { return MenuIdle(); },
             [this, player] {
                 ASSERT_NE(Logic()->PeekProfile(), nullptr);
                 EXPECT_EQ(std::u16string(Logic()->PeekProfile()->m_strPlayerName.c_str()), player);
             });
    }
    // The menu's Exit, answered Yes.
    void QuitFromMenu()
    {
        PressInMenu(u"btn_exit");
        PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    }
    // The pause window's way back to the menu.
    void LeaveToMenu(const char16_t* level)
    {
        Then("the pause window", [this, level] { return LevelTakesInput(level); }, [this] { Key(qxplat::VK_ESCAPE); });
        PressWhenSettled(u"wnd_pause.wnd", u"btn_exit");
        PressWhenSettled(CGUIWndMessageBox::kLayout, u"btn_yes");
    }
    // The players window's list, held.
    QX20::CRefPtr<QX20::CGUIStrList3> PlayersList() const
    {
        auto list = FindDeep(Wnd(u"wnd_players.wnd").Get(), u"strlist_players");
        return QX20::CRefPtr<QX20::CGUIStrList3>::Share(dynamic_cast<QX20::CGUIStrList3*>(list.Get()));
    }
    // The list's rows as it shows them.
    std::vector<std::u16string> Rows() const
    {
        std::vector<std::u16string> rows;
        auto list = PlayersList();
        for (int i = 0; list && i < list->GetCount(); ++i)
            rows.emplace_back(list->GetString(i) ? list->GetString(i) : u"");
        return rows;
    }
    // Where the row lies on the screen.
    QX20::CGRect RowRect(QX20::CGUIStrList3& strings, int row) const
    {
        const float h = static_cast<float>(strings.GetRowHeight());
        QX20::CGRect r{strings.m_rcListArea.left, strings.m_rcListArea.top + h * static_cast<float>(row),
                       strings.m_rcListArea.right, strings.m_rcListArea.top + h * static_cast<float>(row + 1), 0.0f};
        QX20::CGMatrix world;
        strings.GetWorldTransform(world);
        r.Transform(world);
        return r;
    }
    // A click on the player's line of the players window's list.
    void PickPlayer(const char16_t* name)
    {
        auto strings = PlayersList();
        ASSERT_NE(strings.Get(), nullptr);
        int row = -1;
        for (int i = 0; i < strings->GetCount(); ++i)
            if (strings->GetString(i) && std::u16string(strings->GetString(i)) == name)
                row = i;
        ASSERT_GE(row, 0) << "the list has no " << qxplat::Utf16ToUtf8(name);
        ClickRect(RowRect(*strings, row));
    }
    // The row the players window's list has selected.
    std::u16string PickedPlayer() const
    {
        auto strings = PlayersList();
        const char16_t* picked = strings ? strings->GetCurSelString() : nullptr;
        return picked ? picked : u"";
    }
    bool Picked(const char16_t* name) const { return PickedPlayer() == name; }
    std::u16string CurrentPlayer() const
    {
        const CUserProfile* profile = Logic()->PeekProfile();
        return profile ? profile->m_strPlayerName.c_str() : u"(none)";
    }
    std::u16string CurrentFile() const
    {
        const CUserProfile* profile = Logic()->PeekProfile();
        return profile ? profile->m_strProfileFile.c_str() : u"(none)";
    }
    // The file's last write put at a local time.
    void LastPlayed(const QX20::CGString& file, int year, int month, int day, int hour, int minute)
    {
        using namespace std::chrono;
        std::filesystem::last_write_time(
            UserPath(file),
            file_clock::from_sys(system_clock::from_time_t(qxtest::LocalTime(year, month, day, hour, minute))));
    }
    // Days pass between two files' plays: the first last played on
    // 2025-03-04 05:06, the second on 2025-08-09 10:11, as their rows show.
    void DaysPass(const QX20::CGString& first, const QX20::CGString& second)
    {
        Then("days pass", [this] { return MenuIdle(); },
             [this, first, second] {
                 LastPlayed(first, 2025, 3, 4, 5, 6);
                 LastPlayed(second, 2025, 8, 9, 10, 11);
             });
    }
    // The file does not read from here on: it does not open (its rights taken
    // away), or its bytes do not arrive (a device error).
    static bool MayTouch(const std::u16string& path, void* context)
    {
        const std::u16string end = u"/" + *static_cast<const std::u16string*>(context);
        return path.size() < end.size() || path.compare(path.size() - end.size(), end.size(), end) != 0;
    }
    void ShutOut(const QX20::CGString& file, bool refuseOpen)
    {
        m_shutOut = file.c_str();
        qxplat::FileFaults faults;
        if (refuseOpen) {
            faults.pfnMayOpen = &MayTouch;
            faults.pOpenContext = &m_shutOut;
        } else {
            faults.pfnMayRead = &MayTouch;
            faults.pReadContext = &m_shutOut;
        }
        qxplat::SetFileFaults(faults);
    }

    // ---- what was seen on the way (m_answerWindows, every turn)
    // Where the game stands, as far as a box must hold it still.
    struct GameAt {
        int state = 0;
        const QX20::CGLevel* level = nullptr;  // compared only
        bool ending = false;
        bool stepDue = false;
        bool operator==(const GameAt&) const = default;
    };
    GameAt Now() const
    {
        return {Logic()->m_nGameState, Level(), Logic()->IsLevelEnding(), Logic()->m_blStepDue};
    }
    // A window other than the one given scales or fades in or out.
    bool AWindowMoves(const QX20::CGUIControl3* except) const
    {
        for (int i = 0; Manager() && i < Manager()->GetWindowCount(); ++i) {
            auto window = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Manager()->GetWindow(i));
            if (window && window.Get() != except && window->GetFadeKind() != QX20::nGUIFade_None)
                return true;
        }
        return false;
    }
    void Watch()
    {
        if (!Logic())
            return;
        // Each message box once, with its text; while it shows, the game
        // under it does not move on (no level ends or goes, no step runs).
        auto box = Wnd(u"wnd_msgbox.wnd");
        if (box && box.Get() != m_pSeenBox) {
            auto label = FindDeep(box.Get(), u"stext_msgbox");
            m_boxTexts.push_back(label && label->GetText() ? label->GetText() : u"");
            m_boxOpenedAt = Now();
            if (AWindowMoves(box.Get()))
                m_boxesOverMovingWindows.push_back(m_boxTexts.back());
        } else if (box && !(Now() == m_boxOpenedAt)) {
            m_boxMoves.push_back(qxplat::Utf16ToUtf8(m_boxTexts.back().c_str()));
            m_boxOpenedAt = Now();
        }
        m_pSeenBox = box.Get();
        // A box over a movie stands while the movie plays on behind it.
        if (box && IsOpen(u"wnd_movie.wnd") &&
            (m_boxesOverMovies.empty() || m_boxesOverMovies.back() != m_boxTexts.back()))
            m_boxesOverMovies.push_back(m_boxTexts.back());
        auto border = QX20::CRefPtr<QX20::CGUIWnd3>::Adopt(Logic()->m_wndBorder.GetWnd());
        if (auto panel = FindDeep(border.Get(), u"hidepanel_achievements"); panel && IsShown(panel.Get()))
            m_blAchievementSeen = true;
    }

    // ---- files of the per-user folder
    std::string UserPath(const QX20::CGString& name) const
    {
        return m_dir / qxplat::Utf16ToUtf8(name.c_str());
    }
    bool UserFileExists(const QX20::CGString& name) const
    {
        return name.HasText() && std::filesystem::exists(UserPath(name));
    }
    std::string Log() const { return PlayLogText(m_dir / "Vesk_Brimmel.log"); }
    // No data file failed to load and no name was refused: no line of the
    // log says so, but for those the case expects.
    void ExpectCleanLog(std::initializer_list<const char*> expected = {}) const
    {
        const std::string log = Log();
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos)
                end = log.size();
            const std::string line = log.substr(start, end - start);
            start = end + 1;
            bool allowed = false;
            for (const char* text : expected)
                allowed = allowed || line.find(text) != std::string::npos;
            std::string lower = line;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (const char* bad : {"could not", "cannot", "can't", "not found", "refused", "failed", "error"})
                EXPECT_TRUE(allowed || lower.find(bad) == std::string::npos) << "the log says: " << line;
        }
    }

    // The points of the last frame drawn, on an 8-pixel grid outside the
    // middle of the screen where the centred message box stands, that are
    // not black: the screen behind the box is in sight (a box over a faded
    // screen stands on black). A dark window shows its texts and buttons.
    int LitPointsAroundTheBox() const
    {
        const std::vector<uint32_t> points = PointsAroundTheBox();
        if (points.empty())
            return -1;
        int lit = 0;
        for (const uint32_t argb : points)
            lit += std::max({(argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu}) > 24;
        return lit;
    }
    // The colours (ARGB) of those points in the last frame drawn; empty when
    // the frame cannot be read.
    std::vector<uint32_t> PointsAroundTheBox() const
    {
        using namespace qxplat;
        std::vector<uint32_t> points;
        QX20::CQXRenderer* renderer = Logic() ? Logic()->PeekRenderer() : nullptr;
        GfxSurface* back = nullptr;
        if (!renderer || FAILED(renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
            return points;
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            for (int y = 0; y < CMainLogic::kVirtualHeight; y += 8) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                    static_cast<ptrdiff_t>(y) * locked.Pitch);
                for (int x = 0; x < CMainLogic::kVirtualWidth; x += 8)
                    if (!(x >= 256 && x < 768 && y >= 224 && y < 544))
                        points.push_back(row[x]);
            }
            back->UnlockRect();
        }
        back->Release();
        return points;
    }

    // The message box stands on top: points of its panel, above its caption,
    // beside its text and between its text and its buttons, show the panel's
    // own colour in the last frame drawn (no window drawn later covers them).
    bool BoxStandsOnTop() const
    {
        using namespace qxplat;
        auto back = FindDeep(Wnd(u"wnd_msgbox.wnd").Get(), u"rc_back");
        auto* panel = dynamic_cast<QX20::CGUIRect3*>(back.Get());
        QX20::CGRect r;
        QX20::CQXRenderer* renderer = Logic() ? Logic()->PeekRenderer() : nullptr;
        GfxSurface* surface = nullptr;
        if (!panel || !ScreenRect(panel, r) || !renderer ||
            FAILED(renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)) || !surface)
            return false;
        const float midX = (r.left + r.right) / 2.0f, midY = (r.top + r.bottom) / 2.0f;
        const float points[][2] = {{midX, r.top + 9.0f}, {r.left + 12.0f, midY}, {r.right - 12.0f, midY},
                                   {midX, r.top + 157.0f}};
        bool onTop = true;
        D3DLOCKED_RECT locked{};
        if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            surface->Release();
            return false;
        }
        for (const auto& p : points) {
            const int x = static_cast<int>(p[0]), y = static_cast<int>(p[1]);
            const uint32_t argb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                    static_cast<ptrdiff_t>(y) * locked.Pitch)[x];
            for (int shift : {16, 8, 0}) {
                const int have = static_cast<int>((argb >> shift) & 0xFFu);
                const int want = static_cast<int>((panel->m_dwColor >> shift) & 0xFFu);
                onTop = onTop && std::abs(have - want) <= 12;
            }
        }
        surface->UnlockRect();
        surface->Release();
        return onTop;
    }

    qxtest::StepScript m_script;
    std::u16string m_shutOut;
    QX20::CGString m_savedProfile, m_savedLevel, m_savedIndex;
    int m_nStill = 0;
    bool m_blAchievementSeen = false;
    GameAt m_boxOpenedAt;
    std::vector<std::string> m_boxMoves;  // the boxes under which the game moved on
    std::vector<std::u16string> m_boxTexts;
    std::vector<std::u16string> m_boxesOverMovies;  // the boxes seen while a movie's window was open
    std::vector<std::u16string> m_boxesOverMovingWindows;  // the boxes that opened as another window scaled or faded
    const QX20::CGUIControl3* m_pSeenBox = nullptr;  // compared only
};

} // namespace playtest
