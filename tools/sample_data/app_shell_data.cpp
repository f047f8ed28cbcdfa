// The application shell's data: its texts in both languages (the window
// title, the message box captions and buttons, the messages start-up,
// Alt+Enter and saving may show), the font aliases "Font_small" and "Font_big", the
// window class's animated cursor "Vesk_cursor_main.ani", the message box
// layout "wnd_msgbox.wnd", and the sounds the application object creates by
// name: a short menu tune "Music\main_menu.ogg" and the seven interface
// sounds, as aliases of "audio.loc".

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "gui/gui_button.h"
#include "gui/gui_pictures.h"
#include "gui/gui_static_text.h"
#include "gui/gui_wnd.h"
#include "platform/cursor_file.h"
#include "render/img_font_r.h"
#include "render/text_layout.h"
#include "mono_wave.h"
#include "sample_data.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

// Returns false at once on an empty byte vector, so no empty file is created; otherwise the file
// is created and the whole vector written, its size narrowed to uint32_t.
bool WriteAppShellBytes(const char16_t* name, const std::vector<uint8_t>& bytes) {
    CGFile file;
    return !bytes.empty() && file.Create(name) && file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The four tables are chained with &&, so the first failing AddToTable stops the rest: a French
// failure leaves the English strings already written, and a strings failure leaves both fonts
// tables unwritten.
bool WriteAppShellTexts() {
    // The English and French lists carry the same 26 keys in the same order; a key added to one
    // language belongs in the other too, or that language lacks the text.
    return AddToTable(u"English\\strings.loc",
                      {{u"AppWndTitle", u"Vesk Brimmel"},
                       {u"MsgBoxCap_warning", u"Warning"},
                       {u"MsgBoxCap_Exit", u"Leave"},
                       {u"msgLowResError", u"The desktop is too small for a window: the game stays full screen."},
                       {u"msgQuitLevel", u"Leave this level? Your progress is saved."},
                       {u"msgQuitLevelUnsaved", u"Leave this level? Nothing can be saved: your play in it is lost."},
                       {u"msgQuitLevelRetry", u"Leave this level? The last save failed: it is tried once more, and "
                                              u"you leave even if that fails."},
                       {u"msgQuitLevelLastFailed", u"Leave this level? The last save failed: it is tried again now, "
                                                   u"and if it fails you stay here."},
                       {u"msgQuitLevelKeptSave", u"The save replaces the one that would not open."},
                       {u"guimsg_NoSoundCard", u"No sound output was found: the game runs silent."},
                       {u"UserMustExist", u"Please choose or create a player first."},
                       {u"msgSaveFailed", u"Your game could not be saved: the disk may be full or write-protected. "
                                          u"Any earlier save of this level is kept."},
                       {u"msgSaveLost", u"The saved game of this level could not be read: the level starts from the beginning."},
                       {u"msgSaveRefused", u"The saved game of this level cannot be opened just now, so the level "
                                           u"starts from the beginning. That save is kept until this game is saved."},
                       {u"msgLeaveSaveFailed", u"Your game could not be saved: the disk may be full or write-protected. "
                                               u"You stay in this level: make room, then leave again."},
                       {u"msgNoUserFolder", u"The folder for your saved games cannot be used: you can play, "
                                            u"but nothing will be saved."},
                       {u"msgProgressNotSaved", u"Your progress could not be saved: the disk may be full or "
                                                u"write-protected. The game tries again at the next save."},
                       {u"msgQuitUnsaved", u"Your progress could not be saved: the disk may be full or "
                                           u"write-protected. What was not saved is lost as the game closes."},
                       {u"msgLastPlayerUnknown", u"The last player named in settings.cfg was not found: please "
                                                 u"choose a player."},
                       {u"msgPlayerLeaveUnsaved", u"The player you are leaving could not be saved: the disk may be "
                                                  u"full. Stay with that player? Their game is kept and saved once "
                                                  u"saving works. No switches and loses what is unsaved."},
                       {u"msgSettingsUnread", u"The settings file could not be read: the game starts with its "
                                              u"default settings. Your file is kept as"},
                       {u"msgSettingsRefused", u"The settings file cannot be opened just now: the game starts with "
                                               u"its default settings and leaves your file as it is. Settings "
                                               u"changed now are not saved."},
                       {u"WELCOME_GUEST", u"Welcome, guest!"},
                       {u"msgbox_ok", u"OK"},
                       {u"msgbox_yes", u"Yes"},
                       {u"msgbox_no", u"No"}}) &&
           AddToTable(u"French\\strings.loc",
                      {{u"AppWndTitle", u"Vesk Brimmel"},
                       {u"MsgBoxCap_warning", u"Attention"},
                       {u"MsgBoxCap_Exit", u"Quitter"},
                       {u"msgLowResError", u"Le bureau est trop petit pour une fen\u00EAtre : le jeu reste en plein \u00E9cran."},
                       {u"msgQuitLevel", u"Quitter ce niveau ? Votre progression est enregistr\u00E9e."},
                       {u"msgQuitLevelUnsaved", u"Quitter ce niveau ? Rien ne peut \u00EAtre enregistr\u00E9 : "
                                                u"votre partie dans ce niveau est perdue."},
                       {u"msgQuitLevelRetry", u"Quitter ce niveau ? Le dernier enregistrement a \u00E9chou\u00E9 : il "
                                              u"est retent\u00E9, et vous quittez m\u00EAme s'il \u00E9choue."},
                       {u"msgQuitLevelLastFailed", u"Quitter ce niveau ? Le dernier enregistrement a \u00E9chou\u00E9 : "
                                                   u"il est retent\u00E9, et s'il \u00E9choue vous restez ici."},
                       {u"msgQuitLevelKeptSave", u"Cet enregistrement remplace la sauvegarde qui ne s'ouvrait pas."},
                       {u"guimsg_NoSoundCard", u"Aucune sortie son trouv\u00E9e : le jeu reste muet."},
                       {u"UserMustExist", u"Choisissez ou cr\u00E9ez d'abord un joueur."},
                       {u"msgSaveFailed", u"Partie non enregistr\u00E9e : le disque est peut-\u00EAtre plein ou "
                                          u"prot\u00E9g\u00E9. Toute sauvegarde ant\u00E9rieure est conserv\u00E9e."},
                       {u"msgSaveLost", u"La sauvegarde de ce niveau est illisible : le niveau reprend depuis le d\u00E9but."},
                       {u"msgSaveRefused", u"La sauvegarde de ce niveau ne peut pas \u00EAtre ouverte pour l'instant : "
                                           u"le niveau reprend depuis le d\u00E9but. Elle est conserv\u00E9e jusqu'\u00E0 "
                                           u"ce que cette partie soit enregistr\u00E9e."},
                       {u"msgLeaveSaveFailed", u"Partie non enregistr\u00E9e : le disque est peut-\u00EAtre plein ou "
                                               u"prot\u00E9g\u00E9. Vous restez dans ce niveau : lib\u00E9rez de la place, "
                                               u"puis quittez \u00E0 nouveau."},
                       {u"msgNoUserFolder", u"Le dossier de vos sauvegardes est inutilisable : vous pouvez jouer, "
                                            u"mais rien ne sera enregistr\u00E9."},
                       {u"msgProgressNotSaved", u"Progression non enregistr\u00E9e : le disque est peut-\u00EAtre "
                                                u"plein ou prot\u00E9g\u00E9. Le jeu r\u00E9essaiera au prochain "
                                                u"enregistrement."},
                       {u"msgQuitUnsaved", u"Progression non enregistr\u00E9e : le disque est peut-\u00EAtre "
                                           u"plein ou prot\u00E9g\u00E9. Ce qui n'a pu \u00EAtre enregistr\u00E9 "
                                           u"est perdu \u00E0 la fermeture du jeu."},
                       {u"msgLastPlayerUnknown", u"Le dernier joueur indiqu\u00E9 dans settings.cfg est introuvable : "
                                                 u"choisissez un joueur."},
                       {u"msgPlayerLeaveUnsaved", u"Le joueur que vous quittez n'est pas enregistr\u00E9 : disque "
                                                  u"plein ? Rester avec lui ? Sa partie sera enregistr\u00E9e plus tard. "
                                                  u"Non change de joueur et perd ce qui n'a pu l'\u00EAtre."},
                       {u"msgSettingsUnread", u"Le fichier des r\u00E9glages est illisible : le jeu d\u00E9marre avec "
                                              u"ses r\u00E9glages par d\u00E9faut. Votre fichier est conserv\u00E9 "
                                              u"sous le nom"},
                       {u"msgSettingsRefused", u"Le fichier des r\u00E9glages ne peut pas \u00EAtre ouvert pour "
                                               u"l'instant : le jeu d\u00E9marre avec ses r\u00E9glages par "
                                               u"d\u00E9faut et laisse votre fichier tel quel, sans rien y "
                                               u"enregistrer."},
                       {u"WELCOME_GUEST", u"Bienvenue, invit\u00E9 !"},
                       {u"msgbox_ok", u"OK"},
                       {u"msgbox_yes", u"Oui"},
                       {u"msgbox_no", u"Non"}}) &&
           // Both sizes of text use the sample bitmap font.
           AddToTable(u"English\\fonts.loc", {{u"Font_small", u"default.tf3"}, {u"Font_big", u"default.tf3"}}) &&
           AddToTable(u"French\\fonts.loc", {{u"Font_small", u"default.tf3"}, {u"Font_big", u"default.tf3"}});
}

// Packs alpha into the top byte, then red, green and blue, so (255, 40, 30, 20) gives 0xFF281E14;
// each part is expected in 0 to 255, since a larger value would spill into the channel above it.
uint32_t AppShellArgb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// An arrow whose tip glows brighter and dimmer over two frames.
bool WriteMainCursor() {
    // Both frames are 32 x 32; the arrow only uses rows 0 to 23 and columns 0 to 15, and the rest
    // stays transparent.
    constexpr int kSize = 32;
    qxplat::CursorAnimation anim;
    for (int f = 0; f < 2; ++f) {
        qxplat::CursorImage image;
        image.width = image.height = kSize;
        // The hot spot sits at the top-left pixel, where the arrow's tip is drawn, so the click
        // point is the tip.
        image.hotX = image.hotY = 0;
        // Every pixel starts as 0, fully transparent, and only the arrow's pixels are overwritten.
        image.pixels.assign(kSize * kSize, 0u);
        // Row y fills columns 0 to y*2/3 with integer division: row 0 has just its tip pixel, row
        // 6 reaches column 4 and row 23 reaches column 15, giving a right triangle 16 pixels wide
        // at its base.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x <= y * 2 / 3; ++x) {
                // The dark outline is the left column, the slanted right end of each row and the
                // whole bottom row.
                const bool edge = x == 0 || x == y * 2 / 3 || y == 23;
                // Only the top six rows change between frames, 255 on frame 0 and 200 on frame 1;
                // the body stays at 235, so the fill is (235, 215, 150) everywhere but the tip,
                // which is (255, 235, 150) and then (200, 180, 150).
                const int glow = y < 6 ? (f == 0 ? 255 : 200) : 235;
                image.pixels[static_cast<size_t>(y) * kSize + x] =
                    edge ? AppShellArgb(255, 40, 30, 20) : AppShellArgb(255, glow, glow - 20, 150);
            }
        anim.frames.push_back(image);
        // Step f shows frame f and lasts 400 ms, so the glow cycle repeats every 800 ms.
        anim.stepFrames.push_back(static_cast<uint32_t>(f));
        anim.stepMilliseconds.push_back(400);
    }
    std::vector<uint8_t> ani;
    // The file is written only when the encoder answers true and produced bytes; a failed encode
    // leaves any earlier cursor file untouched.
    return qxplat::WriteAniFile(anim, &ani) && WriteAppShellBytes(u"Common\\data\\Vesk_cursor_main.ani", ani);
}

// A mono 16-bit wave of the notes (Hz, seconds), each with a soft decay.
std::vector<uint8_t> AppShellTune(std::initializer_list<std::pair<double, double>> notes) {
    // Every tune uses 22050 samples a second, the rate handed to MonoWave below.
    constexpr int kRate = 22050;
    std::vector<int16_t> samples;
    const double pi = 3.14159265358979323846;
    for (const auto& [hz, seconds] : notes) {
        // The sample count is truncated: a 0.5 second note gives 11025 samples and 0.3 seconds
        // gives 6615.
        const int n = static_cast<int>(seconds * kRate);
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // t restarts at 0 for each note, so every note begins at full strength and decays by
            // exp(-3t), to about 22% after half a second; the 0.5 factor holds the peak at half
            // scale.
            const double v = std::exp(-3.0 * t) * 0.5 * std::sin(2 * pi * hz * t);
            // Scaled by 16000, the loudest sample is about 8000, well inside the int16_t range, so
            // the cast cannot overflow.
            samples.push_back(static_cast<int16_t>(std::lround(v * 16000.0)));
        }
    }
    // The samples of all notes are joined back to back, with no gap or crossfade between them.
    return MonoWave(samples, kRate);
}

// The menu tune (two seconds) and the interface sounds, named as the game
// asks for them through the alias table.
bool WriteAppShellSounds() {
    // The menu tune is four notes of 0.5 s, two seconds or 44100 samples; the three files are
    // written in order and the first failure returns false before the alias table is touched.
    if (!WriteAppShellBytes(u"Common\\audio\\main_menu.wav",
                            AppShellTune({{392.0, 0.5}, {494.0, 0.5}, {587.0, 0.5}, {494.0, 0.5}})) ||
        !WriteAppShellBytes(u"Common\\audio\\cursor_destroy.wav", AppShellTune({{220.0, 0.3}})) ||
        !WriteAppShellBytes(u"Common\\audio\\cursor_appear.wav", AppShellTune({{660.0, 0.2}})))
        return false;
    // Only the first three aliases point at files written in this function; chime.wav and the four
    // tone files are named here without being written by this code. The aliased names keep the
    // .ogg ending the game asks for while pointing at .wav files.
    return AddToTable(u"Common\\audio\\audio.loc", {{u"Music\\main_menu.ogg", u"main_menu.wav"},
                                                   {u"Interface\\cursor_destroy", u"cursor_destroy.wav"},
                                                   {u"Interface\\cursor_appear", u"cursor_appear.wav"},
                                                   {u"Sound\\GetAchievement", u"chime.wav"},
                                                   {u"Interface\\open_book", u"tone_high.wav"},
                                                   {u"Interface\\close_book", u"tone_low.wav"},
                                                   {u"Interface\\hint_fail", u"tone_wrong.wav"},
                                                   {u"Sound\\closed_door_chain.ogg", u"tone_mid.wav"}});
}

// A button of the sample looks with a centred label of a string key.
CRefPtr<CGUIButton3> AppShellButton(const char16_t* id, const char16_t* labelKey, CGVector3 pos, float w, float h) {
    // The shell's layouts have always shown a button whose label failed bare.
    bool labelled = true;
    // The label text comes from labelKey through the string tables, drawn in kShellButtonText;
    // labelled is passed as true.
    return KeyButton(id, labelKey, pos, w, h, kShellButtonText, labelled);
}

// A panel of 440 x 220 with the caption, the text and the three buttons the
// box shows as asked.
bool WriteMessageBoxWindow() {
    // The window is adopted into a CRefPtr, so it is released when this function returns, after
    // the file is written.
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_msgbox.wnd");
    // The background covers the whole 440 x 220 panel; the frame below is inset by 4 on every
    // side, from 4,4 to 436,216.
    bool ok = wnd->AddChild(ColourRect(u"rc_back", {0, 0, 440, 220, 0}, 0xFF1C2A54u, true, 5.0f).Get());
    // AddChild is called before && ok, so every child is still added after an earlier failure, and
    // ok only records whether any add failed.
    ok = wnd->AddChild(ColourRect(u"rc_frame", {4, 4, 436, 216, 0}, 0xFFE6E3CFu, false, 4.0f).Get()) && ok;
    // The 400-wide caption placed at x 20 leaves 20 on each side of the 440 panel, so centred text
    // lines up with the panel's middle.
    ok = wnd->AddChild(KeyText(u"stext_caption", nullptr, {0, 0, 400, 28, 0}, {20, 14, 1}, TextPlace::Centred,
                               kWindowTextColor).Get()) && ok;
    // The message text spans y 50 to 150, clear of the buttons that start at y 164.
    ok = wnd->AddChild(KeyText(u"stext_msgbox", nullptr, {0, 0, 400, 100, 0}, {20, 50, 1}, TextPlace::Centred,
                               kWindowTextColor).Get()) && ok;
    // btn_ok spans x 160 to 280, centred on 220, while yes (80 to 200) and no (240 to 360) sit
    // symmetric about the same centre; ok overlaps both, so all three share one row.
    ok = wnd->AddChild(AppShellButton(u"btn_ok", u"msgbox_ok", {160, 164, 1}, 120, 36).Get()) && ok;
    ok = wnd->AddChild(AppShellButton(u"btn_yes", u"msgbox_yes", {80, 164, 1}, 120, 36).Get()) && ok;
    ok = wnd->AddChild(AppShellButton(u"btn_no", u"msgbox_no", {240, 164, 1}, 120, 36).Get()) && ok;
    // Posted commands reach the window's handler on a later update.
    wnd->CreateMsgQueue();
    // The window file is written even when adding a child failed, since WriteWindowFile runs
    // first; the result still reports that failure through ok.
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_msgbox.wnd") && ok;
}

}  // namespace

// The parts are written in this order and the first failure stops the rest, so a failed cursor
// leaves the sounds and the message box unwritten.
bool WriteAppShellData() {
    return WriteAppShellTexts() && WriteMainCursor() && WriteAppShellSounds() && WriteMessageBoxWindow();
}

} // namespace sampledata
