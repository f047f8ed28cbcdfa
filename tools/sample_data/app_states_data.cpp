// The game states' data: the opening pictures "splash_1024x768.jpg" and
// "logo_2.png" in the data root, the logo movie "Zandor_logo_Vesk.vs" (two
// chunks, the first with a time marker), the main menu "wnd_mainmenu.wnd"
// over its background level with the version label, the welcome line and
// the nine buttons, and the menu's texts in both languages.

#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "gui/gui_button.h"
#include "gui/gui_container.h"
#include "gui/gui_pictures.h"
#include "gui/gui_static_text.h"
#include "gui/gui_wnd.h"
#include "hud/gui_level.h"
#include "movie/movie.h"
#include "movie/movie_chunk.h"
#include "movie/movie_controller.h"
#include "movie/movie_layers.h"
#include "platform/image_encode.h"
#include "render/renderer.h"
#include "sample_data.h"
#include "square_picture.h"
#include "window_kit.h"

namespace sampledata {

namespace {

using namespace QX20;

// The 1024 x 768 size of both generated pictures, which matches the 4:3 aspect the logo movie's
// chunks are given.
constexpr int kAppStatesW = 1024, kAppStatesH = 768;

// Packs an opaque ARGB value without clamping, so each channel must already lie in 0..255 or it
// spills into the next one.
uint32_t AppStatesArgb(int r, int g, int b) {
    return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

bool WriteAppStatesBytes(const char16_t* name, const std::vector<uint8_t>& bytes) {
    CGFile file;
    // An empty buffer fails before any file is created; otherwise Create must succeed before the
    // bytes are written, and either failure gives false.
    return !bytes.empty() && file.Create(name) && file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The splash: a dusk gradient with a light band across the middle.
bool WriteSplashPicture() {
    // Row-major pixels, index y * width + x, filled once and then handed to the JPEG encoder at
    // quality 90.
    std::vector<uint32_t> px(static_cast<size_t>(kAppStatesW) * kAppStatesH);
    for (int y = 0; y < kAppStatesH; ++y)
        for (int x = 0; x < kAppStatesW; ++x) {
            // The band covers x 201..823 and y 331..437; every other pixel takes the vertical
            // gradient.
            const bool band = y > 330 && y < 438 && x > 200 && x < 824;
            px[static_cast<size_t>(y) * kAppStatesW + x] =
                band ? AppStatesArgb(230, 200, 120) : AppStatesArgb(40 + y / 8, 30 + y / 12, 90 - y / 12);
        }
    std::vector<uint8_t> jpg;
    return qxplat::EncodeJpeg(px.data(), kAppStatesW, kAppStatesH, 90, &jpg) &&
           WriteAppStatesBytes(u"splash_1024x768.jpg", jpg);
}

// The maker's logo: a ring on a dark ground.
bool WriteLogoPicture() {
    std::vector<uint32_t> px(static_cast<size_t>(kAppStatesW) * kAppStatesH);
    for (int y = 0; y < kAppStatesH; ++y)
        for (int x = 0; x < kAppStatesW; ++x) {
            // Distances are measured from the screen centre (512, 384), compared squared to avoid
            // a square root.
            const int dx = x - 512, dy = y - 384;
            const int r2 = dx * dx + dy * dy;
            px[static_cast<size_t>(y) * kAppStatesW + x] =
                r2 > 120 * 120 && r2 < 160 * 160 ? AppStatesArgb(60, 180, 90) : AppStatesArgb(16, 20, 28);
        }
    std::vector<uint8_t> png;
    return qxplat::EncodePng(px.data(), kAppStatesW, kAppStatesH, false, &png) && WriteAppStatesBytes(u"logo_2.png", png);
}

// A chunk of one picture fading in over its length.
CRefPtr<CGMovieChunk> LogoChunk(CQXRenderer* holder, const char16_t* picture, float length) {
    auto chunk = CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk);
    // A 4:3 viewport, matching the 1024 x 768 screen.
    chunk->PeekViewport()->m_fAspectRatio = 4.0f / 3.0f;
    auto layer = CRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer);
    layer->SetID(u"logo");
    layer->SetGeometry(DrawableSquarePicture(holder, u"logo", 200.0f, picture).Get());
    chunk->AddChild(layer.Get());
    auto fade = CRefPtr<CGMovieIntervalFloatParamController>::Adopt(new CGMovieIntervalFloatParamController);
    fade->SetID(u"logo_fade");
    // The fade runs over the chunk's whole length, from alpha 0.2 up to 1.0.
    fade->m_fActionTime = length;
    fade->m_fStartValue = 0.2f;
    fade->m_fEndValue = 1.0f;
    // If the controller cannot bind to the layer's alpha, the chunk is dropped and WriteLogoMovie
    // fails on the null check.
    if (!fade->Bind(layer.Get(), u"m_fAlpha"))
        return nullptr;
    chunk->AddController(fade.Get());
    return chunk;
}

bool WriteLogoMovie() {
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer());
    auto movie = CRefPtr<CGMovie>::Adopt(new CGMovie);
    CRefPtr<CGMovieChunk> first = LogoChunk(holder.Get(), u"showcase_apple.png", 2.0f);
    CRefPtr<CGMovieChunk> second = LogoChunk(holder.Get(), u"showcase_leaf.png", 1.0f);
    if (!first || !second)
        return false;
    // Markers at 0 and 1 second fall inside the first chunk's 2-second length; the second chunk
    // gets none.
    first->m_arrTimeMarkers = {0.0f, 1.0f};
    movie->AddChunk(first.Get());
    movie->AddChunk(second.Get());
    CGFile file;
    // Create must succeed before the movie writes itself into the file.
    const bool written = file.Create(u"Common\\data\\Zandor_logo_Vesk.vs") && movie->Write(file);
    // Clear runs whether or not the write worked, so the result is kept in written and returned
    // afterwards.
    movie->Clear();
    return written;
}

// Pairs a button's control ID with the string key of its label; each labelKey needs an entry in
// both language tables of WriteAppStatesTexts.
struct MainMenuButton {
    const char16_t* id;
    const char16_t* labelKey;
};

constexpr MainMenuButton kMainMenuButtons[] = {
    {u"btn_play", u"mainmenu_play"},     {u"btn_options", u"mainmenu_options"},
    {u"btn_language", u"mainmenu_language"}, {u"btn_about", u"mainmenu_about"},
    {u"btn_achievements", u"mainmenu_achievements"}, {u"btn_extras", u"mainmenu_extras"},
    {u"btn_story", u"mainmenu_story"},   {u"btn_player", u"mainmenu_player"},
    {u"btn_exit", u"mainmenu_exit"},
};

// The background level over the whole screen, the version label at the
// bottom right, and a column of the welcome line and the buttons.
bool WriteMainMenuWindow() {
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_mainmenu");
    auto level = CRefPtr<CGUILevel3>::Adopt(new CGUILevel3());
    level->SetID(u"level_back_new");
    // The level spans the whole 1024 x 768 screen, at depth 10 against 1 for the label and the
    // column.
    level->m_rcArea = {0.0f, 0.0f, 1024.0f, 768.0f, 0.0f};
    level->m_vPos = {0.0f, 0.0f, 10.0f};
    level->m_strFileName.Assign(u"menu_back.dat");
    level->m_blNeedMouseInput = true;
    level->m_nGUICtrlFlags |= kGUICtrl_WantUI;
    // ok gathers every AddChild result; each later call sits before && ok, so every child is still
    // attempted after a failure.
    bool ok = wnd->AddChild(level.Get());
    // The 120 x 24 label at (890, 736) ends at (1010, 760), inside the screen's bottom right
    // corner.
    ok = wnd->AddChild(KeyText(u"stext_version", nullptr, {0, 0, 120, 24, 0}, {890, 736, 1}, TextPlace::Left,
                               kWindowTextColor).Get()) && ok;
    auto column = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    column->SetID(u"container_buttons");
    column->m_vPos = {372, 150, 1};
    ok = column->AddChild(ColourRect(u"rc_column", {-20, -20, 300, 520, 0}, 0xC01C2A54u, true, 5.0f).Get()) && ok;
    ok = column->AddChild(KeyText(u"stext_welcome", u"WELCOME_GUEST", {0, 0, 280, 30, 0}, {0, 0, 1},
                                  TextPlace::Centred, kWindowTextColor).Get()) && ok;
    // Buttons start 44 units down, below the 30-unit welcome line, and step by 48, leaving 8
    // between 40-high buttons; the ninth sits at 44 + 8 * 48 = 428 and ends at 468, inside the
    // backing rectangle that reaches 520.
    float y = 44.0f;
    for (const MainMenuButton& b : kMainMenuButtons) {
        // The menu has always shown a button whose label failed bare.
        bool labelled = true;
        ok = column->AddChild(KeyButton(b.id, b.labelKey, {20, y, 1}, 240, 40, kShellButtonText, labelled).Get()) && ok;
        y += 48.0f;
    }
    ok = wnd->AddChild(column.Get()) && ok;
    // Posted commands reach the window's handler on a later update.
    wnd->CreateMsgQueue();
    // The window file is written even when a child failed to attach; ok only decides the returned
    // result.
    return WriteWindowFile(wnd.Get(), u"Common\\data\\wnd_mainmenu.wnd") && ok;
}

// The tables are filled in order and the chain stops at the first AddToTable that fails.
bool WriteAppStatesTexts() {
    // The misclick penalty's cursor: the animated spinner.
    return AddToTable(u"Common\\data\\MCT.loc", {{u"penalty", u"busy.ani"}}) &&
           AddToTable(u"English\\strings.loc",
                      {{u"CorruptUserFile", u"The last player's file could not be read."},
                       {u"mainmenu_play", u"Play"},
                       {u"mainmenu_options", u"Options"},
                       {u"mainmenu_language", u"Language"},
                       {u"mainmenu_about", u"About"},
                       {u"mainmenu_achievements", u"Achievements"},
                       {u"mainmenu_extras", u"Extras"},
                       {u"mainmenu_story", u"Story"},
                       {u"mainmenu_player", u"Change player"},
                       {u"mainmenu_exit", u"Exit"}}) &&
           AddToTable(u"French\\strings.loc",
                      {{u"CorruptUserFile", u"Le fichier du dernier joueur est illisible."},
                       {u"mainmenu_play", u"Jouer"},
                       {u"mainmenu_options", u"Options"},
                       {u"mainmenu_language", u"Langue"},
                       {u"mainmenu_about", u"\u00C0 propos"},
                       {u"mainmenu_achievements", u"Succ\u00E8s"},
                       {u"mainmenu_extras", u"Bonus"},
                       {u"mainmenu_story", u"Histoire"},
                       {u"mainmenu_player", u"Changer de joueur"},
                       {u"mainmenu_exit", u"Quitter"}});
}

}  // namespace

bool WriteAppStatesData() {
    // Each step runs only if every step before it succeeded, so one failure leaves the files of
    // the later steps unwritten.
    return WriteSplashPicture() && WriteLogoPicture() && WriteLogoMovie() && WriteMainMenuWindow() &&
           WriteAppStatesTexts();
}

} // namespace sampledata
