// The main menu's own texts in both languages: the questions of its play
// and exit buttons and the play question's caption.

#include "sample_data.h"

namespace sampledata {

bool WriteMainMenuData() {
    return AddToTable(u"English\\strings.loc",
                      {{u"msgReplayQuestion", u"You have finished the adventure. Play it again from its start?"},
                       {u"msgExitQuestion", u"Leave the game?"},
                       {u"MsgBoxCap_Play", u"Play"}}) &&
           AddToTable(u"French\\strings.loc",
                      {{u"msgReplayQuestion", u"Vous avez fini l'aventure. La rejouer depuis le d\u00e9but ?"},
                       {u"msgExitQuestion", u"Quitter le jeu ?"},
                       {u"MsgBoxCap_Play", u"Jouer"}});
}

} // namespace sampledata
