// The application shell's texts in both languages: the window title, the
// message box captions and the messages start-up and Alt+Enter may show.

#include "sample_data.h"

namespace sampledata {

bool WriteAppShellData() {
    return AddToTable(u"English\\strings.loc",
                      {{u"AppWndTitle", u"Vesk Brimmel"},
                       {u"MsgBoxCap_warning", u"Warning"},
                       {u"MsgBoxCap_Exit", u"Leave"},
                       {u"msgLowResError", u"The desktop is too small for a window: the game stays full screen."},
                       {u"msgQuitLevel", u"Leave this level? Your progress is saved."},
                       {u"guimsg_NoSoundCard", u"No sound output was found: the game runs silent."},
                       {u"UserMustExist", u"Please choose or create a player first."},
                       {u"WELCOME_GUEST", u"Welcome, guest!"}}) &&
           AddToTable(u"French\\strings.loc",
                      {{u"AppWndTitle", u"Vesk Brimmel"},
                       {u"MsgBoxCap_warning", u"Attention"},
                       {u"MsgBoxCap_Exit", u"Quitter"},
                       {u"msgLowResError", u"Le bureau est trop petit pour une fen\u00EAtre : le jeu reste en plein \u00E9cran."},
                       {u"msgQuitLevel", u"Quitter ce niveau ? Votre progression est enregistr\u00E9e."},
                       {u"guimsg_NoSoundCard", u"Aucune sortie son trouv\u00E9e : le jeu reste muet."},
                       {u"UserMustExist", u"Choisissez ou cr\u00E9ez d'abord un joueur."},
                       {u"WELCOME_GUEST", u"Bienvenue, invit\u00E9 !"}});
}

} // namespace sampledata
