#pragma once
// The mark a showcase puts beside a puzzle whose own picture does not say
// that it is done: a green disc with a white tick, hidden until the puzzle's
// rule sees it solved.

namespace sampledata {

class PuzzleShowcase;

// Writes the tick's picture once per build (the showcases share it).
bool WriteShowcaseSignPicture();

// Adds the hidden tick "<puzzle>_done" centred on (x, y) of the virtual
// screen, and has the puzzle's rule (added before) show it once the puzzle
// reports solved.
void AddSolvedSign(PuzzleShowcase& showcase, const char16_t* puzzle, float x, float y);

} // namespace sampledata
