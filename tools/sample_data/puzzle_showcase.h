#pragma once
// The one writer of the puzzle showcase levels: a level with one scene frame
// that holds the puzzles a showcase adds (and any scenery), a variable
// "<name>_solved" per puzzle that a rule sets once the puzzle reports solved,
// and a rule that completes the level when every one of them holds. Each
// showcase is a function that adds its objects; the writer saves the level,
// loads it and saves it again, so the shipped file is what a save gives.
//
// A new puzzle's showcase: a file with a function that calls AddPuzzle for
// each puzzle it builds, a line in sample_data.h and a step in main.cpp.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/math.h"

namespace QX20 {
class CGLevelEvent;
class CGLevelFrame;
class CGLevelObject;
class CQXRenderer;
} // namespace QX20

namespace sampledata {

// The in-game frame (wnd_border.wnd) as it covers a level on the 1024 x 768
// virtual screen: a puzzle under it cannot be seen or clicked there, so every
// showcase object lies clear of these rectangles. The bottom ones take the
// room the sparks and the hand's glow fly into, not only their areas.
struct ShowcaseFramePart {
    const char* what;
    QX20::CGRect rect;
};
inline constexpr ShowcaseFramePart kShowcaseFrameParts[] = {
    {"the task list", {16, 16, 224, 84, 0}},
    {"the menu, book and guide buttons", {312, 0, 640, 48, 0}},
    {"the hidden-object list", {700, 12, 1012, 140, 0}},
    {"the sparks and the skip and hint buttons", {800, 592, 1024, 768, 0}},
    {"the hand's glow, the inventory strip and the message bar", {0, 632, 1024, 768, 0}},
};
inline constexpr QX20::CGRect kShowcaseScreen{0, 0, 1024, 768, 0};

// The frame part the rectangle reaches into (touching edges do not count),
// or null when it lies clear of the frame and on the screen.
inline const char* ShowcaseFrameOver(const QX20::CGRect& rc)
{
    if (rc.left < kShowcaseScreen.left || rc.top < kShowcaseScreen.top || rc.right > kShowcaseScreen.right ||
        rc.bottom > kShowcaseScreen.bottom)
        return "the screen's edge";
    for (const ShowcaseFramePart& part : kShowcaseFrameParts)
        if (rc.left < part.rect.right && part.rect.left < rc.right && rc.top < part.rect.bottom &&
            part.rect.top < rc.bottom)
            return part.what;
    return nullptr;
}

// What a showcase says, in each language the game ships.
struct ShowcaseTask {
    const char16_t* english;
    const char16_t* french;
};

class PuzzleShowcase {
public:
    PuzzleShowcase(QX20::CQXRenderer* holder, QX20::CGLevelFrame* scene) : m_pHolder(holder), m_pScene(scene) {}

    // A renderer without a device that holds what the writer makes drawable.
    QX20::CQXRenderer* Holder() const { return m_pHolder; }
    // Adds a new puzzle (its reference taken over) under the name, with the
    // solved bits and Enable available so that its rule can fire, and the
    // rule that sets "<name>_solved". Keeping Visible in its available flags
    // would let that rule hide the puzzle: it is taken out, so the finished
    // picture stays on screen.
    void AddPuzzle(QX20::CGLevelObject* puzzle, const char16_t* name);
    // Adds an object that is only looked at (its reference taken over).
    void AddScenery(QX20::CGLevelObject* object, const char16_t* name);
    // Adds a plain logic variable to the scene, for puzzles that report
    // through variables they name.
    void AddVariable(const char16_t* name);
    // Has the rule of a puzzle added before send the events (references
    // taken over) once the puzzle reports solved: what shows the end of a
    // puzzle that draws nothing itself.
    void AddSolvedEvents(const char16_t* puzzle, std::initializer_list<QX20::CGLevelEvent*> events);

    // Adds a line of text centred on (x, y), wrapped at width, that is only
    // read (never clicked): what a puzzle's own picture does not say of its
    // goal. Its name is its text id; the texts go to each language's strings.
    void AddLabel(const char16_t* id, const ShowcaseTask& text, float x, float y, float width,
                  uint32_t argb = 0xFFFFE8A0u);

    struct Label {
        const char16_t* id;
        ShowcaseTask text;
    };
    const std::vector<Label>& Labels() const { return m_labels; }

private:
    QX20::CQXRenderer* m_pHolder;
    QX20::CGLevelFrame* m_pScene;
    std::vector<Label> m_labels;
};

// Writes "Common\data\<level>.dat" with the objects fill adds. As the level
// starts, the in-game frame's message bar says the task ("<level>_task" of
// "strings.loc"); once every puzzle is solved it says so ("showcase_solved").
// Either stays until another text takes its place.
bool WritePuzzleShowcase(const char16_t* level, const ShowcaseTask& task,
                         const std::function<void(PuzzleShowcase&)>& fill);

// The rule that says the text of that id on the in-game frame's message bar as
// the level starts, where it stays until another text takes its place: its
// variable holds in the file and the rule clears it, so it is said once.
void AddTaskRule(QX20::CGLevelFrame* scene, const char16_t* textId);

// A picture file of the data folder, each pixel (ARGB) from colour(x, y).
bool WritePicture(const char16_t* name, int width, int height, const std::function<uint32_t(int, int)>& colour);

} // namespace sampledata
