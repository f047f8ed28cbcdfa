#pragma once
// The player list: pick a player (OK), delete one or create a new one through
// the name entry. Without any player the window stays hidden and the name
// entry repeats until a player exists or the program quits; the new player
// becomes current and the window closes unseen.

#include <vector>

#include "core/string.h"
#include "gui/gui_handlers.h"

namespace QX20 {
class CGUIControl3;
class CGUIManager3;
class CGUIStrList3;
}

class IGameApp;

class CGUIWndPlayers : public QX20::CGUIWndHandler3 {
public:
    // The application it asks (not owned); null: none, the window does nothing.
    explicit CGUIWndPlayers(IGameApp* app) : m_pApp(app) {}
    static constexpr const char16_t* kLayout = u"wnd_players.wnd";

    // 0; at once when the layout cannot be opened.
    int Run(QX20::CGUIManager3* manager);
    int OnGUIMessage(const QX20::CGUIMsg3& msg) override;

    // The list rebuilt from the profile files, the selected row kept (none
    // stays none). Each row stands for its own file: picking and deleting go
    // by the row's file. Files beyond the list's rows have none.
    void FillPlayerList();
    // What the rows show for the listed profiles (g_arrUserProfiles, in
    // order): each player's name; where a name repeats, with when each of
    // those players last played ("Peggy (2026-12-16 14:03)", the seconds
    // where the minute is shared, a number where even they are). Every
    // label is unique: a number another row's label holds is passed over.
    static std::vector<QX20::CGString> RowTexts();
    // The name entry, then the new profile made current; a refusal is
    // explained (a duplicate opens the entry again).
    void CreatePlayer();
    // What the delete asks about the player: the question in the language of
    // the control's manager, then the name in quotes.
    static QX20::CGString DeleteQuestion(const QX20::CGUIControl3* control, const char16_t* name);

    bool m_blClosed = false;

private:
    // Counted, or null.
    QX20::CGUIStrList3* GetList() const;
    // The profile file of the selected row; empty for none.
    QX20::CGString SelectedFile() const;
    void OnOk();
    void OnDelete();
    // Refused while the folder holds as many profile files as the list has
    // rows, readable or not; the first player is always let through.
    void OnNew();
    // No player listed and none current: one must be made.
    bool FirstPlayerDue() const;

    // The profile file of each row, as the list was filled.
    std::vector<QX20::CGString> m_arrRowFiles;

protected:
    IGameApp* m_pApp;
};
