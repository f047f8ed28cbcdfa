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

#include "core/math.h"

namespace QX20 {
class CGLevelEvent;
class CGLevelFrame;
class CGLevelObject;
class CQXRenderer;
} // namespace QX20

namespace sampledata {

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

private:
    QX20::CQXRenderer* m_pHolder;
    QX20::CGLevelFrame* m_pScene;
};

// Writes "Common\data\<level>.dat" with the objects fill adds.
bool WritePuzzleShowcase(const char16_t* level, const std::function<void(PuzzleShowcase&)>& fill);

// A picture file of the data folder, each pixel (ARGB) from colour(x, y).
bool WritePicture(const char16_t* name, int width, int height, const std::function<uint32_t(int, int)>& colour);

} // namespace sampledata
