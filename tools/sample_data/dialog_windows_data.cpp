// The game's small dialogs and progress windows, on the sample GUI's button,
// check box, slider and bar pictures: "wnd_pause.wnd" and "wnd_options.wnd"
// (their root ids are the file names, as level completion finds them),
// "wnd_loading.wnd" with its "progress_bar", "wnd_saving.wnd" (root id
// "wnd_saving": its percent label is found by path), the movie window's skip
// buttons and click area over "movie_2", the intro movie "m0.vs" (two short
// chunks, a time marker in the first) and the texts of both languages.

#include <cstdint>

#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_container.h"
#include "gui/gui_pictures.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "gui/gui_static_text.h"
#include "gui/gui_wnd.h"
#include "movie/movie.h"
#include "movie/movie_chunk.h"
#include "movie/movie_controller.h"
#include "movie/movie_layers.h"
#include "render/img_font_r.h"
#include "render/renderer.h"
#include "render/text_layout.h"
#include "sample_data.h"
#include "square_picture.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

// Opaque: the labels and buttons of the window below must not show through.
constexpr uint32_t kDialogPanelColor = 0xFF202838u;
// Drawn as an unfilled outline at 1.5 width, inset 4 from the panel's edges, so a 320 x 330 panel
// gets its frame from (4,4) to (316,326).
constexpr uint32_t kDialogFrameColor = 0xFFC8B478u;
// Used by the pause and options windows; the loading window leaves out the shading and
// system-topmost flags, and the saving window leaves out centring and shading so that its own
// position is kept.
constexpr int32_t kDialogWndFlags =
    kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_ShadeOther | kGUIWnd_SystemTopmost;

// A labelled button of w x h from its top-left corner, its command its id.
CRefPtr<CGUIButton3> DialogButton(const char16_t* id, const char16_t* key, CGVector3 pos, float w, float h, bool& ok)
{
    // Any failure inside KeyButton clears the caller's ok through the reference; the button is
    // still returned, so the caller can keep adding children.
    auto b = KeyButton(id, key, pos, w, h, kDialogButtonText, ok);
    // Pressing the button sends its own id as the command, so "btn_continue" sends "btn_continue".
    b->m_strUserCmdID.Assign(id);
    return b;
}

// Text is centred in the area in the window text colour; a null key gives a label with no string
// id, as the saving window's percent label has.
CRefPtr<CGUIStaticText3> DialogLabel(const char16_t* id, const char16_t* key, CGRect area, CGVector3 pos)
{
    return KeyText(id, key, area, pos, TextPlace::Centred, kWindowTextColor);
}

// A new window of the given id and flags, with its message queue, on a
// framed panel of w x h at the origin.
CRefPtr<CGUIWnd3> DialogWindow(const char16_t* id, int32_t flags, float w, float h, const char16_t* captionKey,
                               bool& ok)
{
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(id);
    wnd->m_nGUIWndFlags = flags;
    // Each step is written as "step && ok" so that the step runs even after an earlier failure; ok
    // ends false if any step failed, and the window is built in full either way.
    ok = wnd->CreateMsgQueue() && ok;
    // The panel is filled and has a width of 2; the frame is an outline 4 in from each side.
    ok = wnd->AddChild(ColourRect(u"rc_panel", {0, 0, w, h, 0}, kDialogPanelColor, true, 2.0f).Get()) &&
         wnd->AddChild(ColourRect(u"rc_frame", {4, 4, w - 4, h - 4, 0}, kDialogFrameColor, false, 1.5f).Get()) && ok;
    // A null caption key leaves the window with no caption label.
    if (captionKey)
        ok = wnd->AddChild(DialogLabel(u"stext_caption", captionKey, {0, 0, w, 40, 0}, {0, 14, 1}).Get()) && ok;
    return wnd;
}

bool WritePauseWindow()
{
    bool ok = true;
    // The window's id is the file name, which is how level completion finds this window.
    auto wnd = DialogWindow(u"wnd_pause.wnd", kDialogWndFlags, 320, 330, u"wnd_pause_caption", ok);
    const struct {
        const char16_t* id;
        const char16_t* key;
    } buttons[] = {{u"btn_continue", u"wnd_pause_continue"},
                   {u"btn_achievements", u"wnd_pause_achievements"},
                   {u"btn_options", u"wnd_pause_options"},
                   {u"btn_exit", u"wnd_pause_exit"}};
    // The buttons start 70 down and step by 62: they are at 70, 132, 194 and 256, so the last one,
    // 44 high, ends at 300 in the 330-high window.
    float y = 70;
    // Wide enough for "Quitter le niveau" with some of the face on both sides.
    for (const auto& b : buttons) {
        // With x 40 and width 240, each button leaves 40 free on both sides of the 320-wide
        // window.
        ok = wnd->AddChild(DialogButton(b.id, b.key, {40, y, 0}, 240, 44, ok).Get()) && ok;
        y += 62;
    }
    // The file is written before ok is tested, so a window with a failed part is still saved, but
    // the result is false.
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_pause.wnd") && ok;
}

CRefPtr<CGUICheckBox3> OptionsCheckBox(const char16_t* id, const char16_t* key, CGVector3 pos, bool& ok)
{
    auto box = SampleCheckBox(id, pos);
    box->m_strUserCmdID.Assign(id);
    // The label's area starts at x 44, to the right of the box, and is 300 wide by 32 high.
    ok = box->EnableLabel(true) && SetKeyLabel(box->PeekLabel(), key, {44, 0, 300, 32, 0}) && ok;
    // The alignment is changed only when the label is static text; any other label keeps its
    // defaults.
    if (auto* text = dynamic_cast<CGUIStaticText3*>(box->PeekLabel())) {
        text->m_dwTextBoxAlignParams = kTextBlockVCenter;  // left-aligned beside the box
        text->m_dwFontTextParams = 0;
    }
    return box;
}

bool WriteOptionsWindow()
{
    bool ok = true;
    auto wnd = DialogWindow(u"wnd_options.wnd", kDialogWndFlags, 420, 420, u"wnd_options_caption", ok);
    // The check boxes are 45 apart, at 70, 115 and 160.
    ok = wnd->AddChild(OptionsCheckBox(u"chkbox_fullscr", u"wnd_options_fullscr", {40, 70, 0}, ok).Get()) && ok;
    ok = wnd->AddChild(OptionsCheckBox(u"chkbox_widescr", u"wnd_options_widescr", {40, 115, 0}, ok).Get()) && ok;
    ok = wnd->AddChild(OptionsCheckBox(u"chkbox_cursor", u"wnd_options_cursor", {40, 160, 0}, ok).Get()) && ok;
    // Each volume label is followed by its slider 40 lower, at x 210: music at 205 and 245, sound
    // at 270 and 310.
    ok = wnd->AddChild(DialogLabel(u"stext_music", u"wnd_options_music", {0, 0, 340, 24, 0}, {40, 205, 1}).Get()) && ok;
    ok = wnd->AddChild(SampleSlider(u"range_music", {210, 245, 0}).Get()) && ok;
    ok = wnd->AddChild(DialogLabel(u"stext_sound", u"wnd_options_sound", {0, 0, 340, 24, 0}, {40, 270, 1}).Get()) && ok;
    ok = wnd->AddChild(SampleSlider(u"range_sound", {210, 310, 0}).Get()) && ok;
    // At x 110 with width 200, the OK button leaves 110 on each side of the 420-wide window, which
    // centres it.
    ok = wnd->AddChild(DialogButton(u"btn_ok", u"wnd_options_ok", {110, 350, 0}, 200, 44, ok).Get()) && ok;
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_options.wnd") && ok;
}

bool WriteLoadingWindow()
{
    bool ok = true;
    // This window has no ShadeOther flag, so the screen behind it is not shaded while it loads.
    auto wnd = DialogWindow(u"wnd_loading.wnd", kGUIWnd_ScreenCentered | kGUIWnd_ModalMode | kGUIWnd_Topmost, 400,
                            130, u"wnd_loading_caption", ok);
    // The bar is 160 by 12 and is placed at x 200, half of the window's 400 width, 85 down, below
    // the caption.
    auto bar = SampleProgressBar(u"progress_bar", {200, 85, 0}, 160, 12);
    ok = wnd->AddChild(bar.Get()) && ok;
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_loading.wnd") && ok;
}

bool WriteSavingWindow()
{
    bool ok = true;
    // Unlike the other dialogs, this root id has no ".wnd"; without ScreenCentered, the m_vPos set
    // below fixes the window's place.
    auto wnd = DialogWindow(u"wnd_saving", kGUIWnd_ModalMode | kGUIWnd_Topmost | kGUIWnd_SystemTopmost, 260, 110,
                            u"wnd_saving_caption", ok);
    // Placed in the top-right corner of the screen, clear of the level.
    wnd->m_vPos = {740, 24, 0};
    // The percent label sits inside the "blcont_img" container, so the container's 50 offset puts
    // the label under the caption strip.
    auto box = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    box->SetID(u"blcont_img");
    box->m_vPos = {0, 50, 0};
    ok = box->AddChild(DialogLabel(u"stext_percent", nullptr, {0, 0, 260, 40, 0}, {0, 0, 1}).Get()) && ok;
    ok = wnd->AddChild(box.Get()) && ok;
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_saving.wnd") && ok;
}

// Chunk of the intro: a picture and a caption, the picture fading in over
// `seconds` (which sets the chunk's length).
bool BuildIntroChunk(CGMovieChunk* chunk, CQXRenderer* holder, const char16_t* picture, const char16_t* caption,
                     float seconds)
{
    // Every chunk of the intro gets a 4:3 viewport.
    chunk->PeekViewport()->m_fAspectRatio = 4.0f / 3.0f;
    auto backdrop = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    backdrop->SetID(u"backdrop");
    // The backdrop is a 220 square of the given picture.
    backdrop->SetGeometry(DrawableSquarePicture(holder, u"backdrop", 220.0f, picture).Get());
    chunk->AddChild(backdrop.Get());
    auto text = CRefPtr<CGTextMovieLayer>::Adopt(new CGTextMovieLayer);
    text->SetID(u"caption");
    text->m_vPos.Set(0.0f, 290.0f, 0.0f);
    // The caption box is 800 wide by 40 high, centred on its position 290 down.
    text->m_rcTextArea.Set(-400.0f, -20.0f, 400.0f, 20.0f);
    text->m_strFontName.Assign(u"default");
    text->m_arrStrIDList.Add(caption);
    chunk->AddChild(text.Get());
    auto fade = CRefPtr<CGMovieIntervalFloatParamController>::Adopt(new CGMovieIntervalFloatParamController);
    fade->SetID(u"fade");
    // The fade runs for `seconds`, taking the backdrop's alpha from 0.2 to 1.0; that duration is
    // also the chunk's length.
    fade->m_fActionTime = seconds;
    fade->m_fStartValue = 0.2f;
    fade->m_fEndValue = 1.0f;
    // The controller is bound to the field by name; the chunk gets the controller whether or not
    // binding worked, and only the result reports a failure.
    const bool bound = fade->Bind(backdrop.Get(), u"m_fAlpha");
    chunk->AddController(fade.Get());
    return bound;
}

bool WriteIntroMovie()
{
    // One renderer holds the pictures of both chunks.
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
    auto first = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
    auto second = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
    // Because of short-circuiting, the second chunk is left empty if the first one fails to bind;
    // ok then stays false and the movie file is not written.
    bool ok = BuildIntroChunk(first.Get(), holder.Get(), u"showcase_floor.png", u"intro_caption_1", 1.5f) &&
              BuildIntroChunk(second.Get(), holder.Get(), u"showcase_apple.png", u"intro_caption_2", 1.0f);
    // The marker sits at 0.75 s, halfway through the first chunk's 1.5 s.
    first->m_arrTimeMarkers = {0.75f};
    movie->AddChunk(first.Get());
    movie->AddChunk(second.Get());
    CGFile file;
    ok = ok && file.Create(u"Common\\data\\m0.vs") && movie->Write(file);
    // The chunks are cleared after writing, whether or not the write succeeded.
    movie->Clear();
    return ok;
}

bool WriteDialogTexts()
{
    // Both languages use the same keys; pause and options also share the "Options" text for a
    // button and a caption.
    return AddToTable(u"English\\strings.loc",
                      {{u"wnd_pause_caption", u"Paused"},
                       {u"wnd_pause_continue", u"Continue"},
                       {u"wnd_pause_achievements", u"Achievements"},
                       {u"wnd_pause_options", u"Options"},
                       {u"wnd_pause_exit", u"Leave level"},
                       {u"wnd_options_caption", u"Options"},
                       {u"wnd_options_fullscr", u"Full screen"},
                       {u"wnd_options_widescr", u"Wide-screen correction"},
                       {u"wnd_options_cursor", u"Animated cursor"},
                       {u"wnd_options_music", u"Music volume"},
                       {u"wnd_options_sound", u"Effects volume"},
                       {u"wnd_options_ok", u"OK"},
                       {u"wnd_loading_caption", u"Loading..."},
                       {u"wnd_saving_caption", u"Saving..."},
                       {u"intro_caption_1", u"Long ago, in the valley of Brimmel..."},
                       {u"intro_caption_2", u"...a lantern went out."}}) &&
           AddToTable(u"French\\strings.loc",
                      {{u"wnd_pause_caption", u"Pause"},
                       {u"wnd_pause_continue", u"Continuer"},
                       {u"wnd_pause_achievements", u"Succ\u00E8s"},
                       {u"wnd_pause_options", u"Options"},
                       {u"wnd_pause_exit", u"Quitter le niveau"},
                       {u"wnd_options_caption", u"Options"},
                       {u"wnd_options_fullscr", u"Plein \u00E9cran"},
                       {u"wnd_options_widescr", u"Correction \u00E9cran large"},
                       {u"wnd_options_cursor", u"Curseur anim\u00E9"},
                       {u"wnd_options_music", u"Volume de la musique"},
                       {u"wnd_options_sound", u"Volume des effets"},
                       {u"wnd_options_ok", u"OK"},
                       {u"wnd_loading_caption", u"Chargement..."},
                       {u"wnd_saving_caption", u"Enregistrement..."},
                       {u"intro_caption_1", u"Il y a longtemps, dans la vall\u00E9e de Brimmel..."},
                       {u"intro_caption_2", u"...une lanterne s'\u00E9teignit."}});
}

} // namespace

// Adds the movie window's controls to an existing window and returns false when no window is
// given.
bool AddMovieWindowControls(CGUIWnd3* wnd)
{
    if (!wnd)
        return false;
    bool ok = wnd->CreateMsgQueue();
    // A click anywhere on the movie: a look-less button over the whole screen,
    // behind the two buttons.
    auto screen = CRefPtr<CGUIButton3>::Adopt(new CGUIButton3());
    screen->SetID(u"movie_scr");
    screen->m_strUserCmdID.Assign(u"movie_scr");
    // The full-screen button sits at depth -1 and the two labelled buttons at -2.
    screen->m_vPos = {0, 0, -1};
    screen->m_blActiveAreaEnable = true;
    // The click area covers a 1024 x 768 screen from its top-left corner.
    screen->m_rcActiveArea = {0, 0, 1024, 768, 0};
    ok = wnd->AddChild(screen.Get()) && ok;
    // With a width of 120 each, the buttons span 760 to 880 and 890 to 1010, which leaves a gap of
    // 10 between them and 14 to the right edge.
    ok = wnd->AddChild(DialogButton(u"btn_next", u"wnd_movie_next", {760, 700, -2}, 120, 44, ok).Get()) && ok;
    ok = wnd->AddChild(DialogButton(u"btn_x", u"wnd_movie_close", {890, 700, -2}, 120, 44, ok).Get()) && ok;
    // The two buttons' texts are added to the string tables only if every control was added.
    return ok && AddToTable(u"English\\strings.loc", {{u"wnd_movie_next", u"Next"}, {u"wnd_movie_close", u"Skip"}}) &&
           AddToTable(u"French\\strings.loc", {{u"wnd_movie_next", u"Suivant"}, {u"wnd_movie_close", u"Passer"}});
}

bool WriteDialogWindowsData()
{
    // Short-circuiting stops at the first failure, so the files after a failed write are not
    // produced.
    return WritePauseWindow() && WriteOptionsWindow() && WriteLoadingWindow() && WriteSavingWindow() &&
           WriteIntroMovie() && WriteDialogTexts();
}

} // namespace sampledata
