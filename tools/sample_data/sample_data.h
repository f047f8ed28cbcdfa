#pragma once
// The sample-data builder: each subsystem contributes one writer of what its
// loaders read, called in order from main with the data folder made current.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/ref_counter.h"

namespace QX20 {
class CGLevel;
class CGLevelEvent;
class CGLevelFrame;
class CGSimpleLetter;
class CGUIWnd3;
class CGUIButton3;
class CGUIStaticText3;
class CGUIRect3;
struct CGRect;
struct CGVector3;
class CQXRenderer;
struct CGVector2;
}

namespace sampledata {

// Makes a folder below the data folder (and its parents); true when it exists.
bool MakeFolder(const char16_t* relative);
// Adds the pairs to a key/value table below the data folder (the language's
// "strings.loc"), keeping what it holds.
using Pairs = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;
bool AddToTable(const char16_t* name, Pairs pairs);
// A new command-string event (count 1) for one object of the sender's frame.
QX20::CGLevelEvent* CommandTo(const char16_t* objectName, const char16_t* text);
// A logic event that shows (or hides) one object of the current frame, enabled or not.
QX20::CGLevelEvent* ShowEvent(const char16_t* objectName, bool show);
// A new letter of a rule (count 1): an object or a variable of the frame, by
// name, negated or not.
QX20::CGSimpleLetter* SimpleLetter(const char16_t* name, bool negated = false);

// Writers, one per subsystem that loads data. Each answers false on any failure.
// Seeds for the fuzz harnesses in folder (see fuzz_corpus.cpp); writeSample
// writes the sample data into the root given.
bool WriteFuzzCorpus(const char* folder, bool (*writeSample)(const char16_t* root));
bool WriteCoreData();
bool WriteAppShellData();
// The player list, name entry, language, difficulty and about windows and their texts.
bool WritePlayerWindowsData();
// The main menu's questions.
bool WriteMainMenuData();
// The main menu's background level and its pictures.
bool WriteMenuLevelData();
// The game states: the opening pictures and logo movie, the main menu.
bool WriteAppStatesData();
bool WriteSoundData();
bool WritePictureData();
bool WriteFontData();
bool WriteEffectData();
bool WriteEffectTreeData();
bool WriteLevelData();
bool WriteButtonData();
// Sprite animation, cursors and their table, particle emitters.
bool WriteSpriteData();
// Showcase levels of the scene classes, one per family, and the sample hunt.
bool WriteTextShowcaseData();
bool WriteSceneShowcaseData();
bool WriteControlsShowcaseData();
bool WriteMediaShowcaseData();
// The video, path mover and appear-effect part of the media showcase, added to its scene frame (pictures
// made drawable on the holder). Call it once the frame is in its level: "appear_default" goes to that
// level's templates frame.
bool AddMotionShowcaseObjects(QX20::CGLevelFrame* frame, QX20::CQXRenderer* holder);
bool WriteHuntData();
// The sample hunt as built before its first save (count 1), null when a class
// it needs is missing; the scenario's levels add their rules to it.
QX20::CGLevel* BuildSampleHuntLevel();
// "script.map", "Achievements.loc" and the two campaign levels.
bool WriteScenarioData();
// The border window's menu, book and guide buttons, achievement panels and
// book-sheet animation; the hint button left to the application object.
bool AddBorderGameControls(QX20::CGUIWnd3* wnd);
// The border window's command sender that fills the skip button again: a
// level's skip command that finds nothing to skip sends it "CmdOn" (a
// command-string chanel to this control), and the click's charge is not lost.
inline constexpr const char16_t* kBorderSkipRefill = u"cmd_refill_skip";
// The language list, the story books and the strategy guide.
bool WriteDocumentsData();
// Puzzle showcases, one level per family of puzzles (puzzle_showcase.h).
bool WriteSlidingShowcaseData();
bool WriteSlidesShowcaseData();
// The sample window file of the GUI.
bool WriteGUIData();
// The HUD message controls of "wnd_border.wnd" and their strings.
bool AddBorderMessageControls(QX20::CGUIWnd3* wnd);
// The clickable controls of the sample GUI window and their pictures.
bool AddSampleControls(QX20::CGUIWnd3* wnd);
// The game's pause, options, loading and saving windows, the intro movie "m0.vs" and their texts.
bool WriteDialogWindowsData();
// The movie window's skip buttons "btn_next" and "btn_x" and its click area "movie_scr".
bool AddMovieWindowControls(QX20::CGUIWnd3* wnd);
// A small movie beside the levels.
bool WriteMovieData();
// The sample windows of the HUD's recharging buttons, level control, map and movie control.
bool WriteHUDControlsData();
// The in-game border window's "fillbtn_skip" and "fillbtn_hint" (recharge times in seconds) on their
// 2 x 2 quadrant pictures, each sending a skip or hint command event to the hosted level: square
// buttons of the given half size, the skip button centred at the point and the hint button beside it.
bool AddBorderFillButtons(QX20::CGUIWnd3* wnd, QX20::CGVector2 skipCentre, float halfSize, float skipTime,
                          float hintTime);
bool WriteDragShowcaseData();
bool WriteMazesShowcaseData();
bool WriteTurningShowcaseData();
bool WriteTilesShowcaseData();
// Lights-out, chain reaction, edge-matching tiles and number pipes.
bool WriteCellsShowcaseData();
// Black-and-white matrix, one-line path fill, four-by-four sudoku and rune sudoku.
bool WriteGridsShowcaseData();
// The clock and both pipe puzzles.
bool WritePipesClockShowcaseData();
// Brick release, rolling cubes, line-shifting blocks and number jumps.
bool WriteBlocksShowcaseData();
// Euler path, Tower of Hanoi and water pouring.
bool WriteGraphsShowcaseData();
// The construction and the painting of the pointer tools.
bool WritePointerToolsShowcaseData();
// Concentric rings and dependent rings.
bool WriteRingsShowcaseData();
// A picture rubbed clean.
bool WriteTimedShowcaseData();
// The reading windows (story book, strategy guide, achievements, extras) and their texts.
bool WriteReadingWindowsData();
// The achievements' titles in both languages and their badge pictures.
bool WriteAchievementsData();
// The badge picture of an achievement bit, "ach_" + bit + ".png".
std::u16string AchievementBadgeName(int bit);
// The string key of an achievement bit's title, "ach_title_" + bit.
std::u16string AchievementTitleKey(int bit);

} // namespace sampledata
