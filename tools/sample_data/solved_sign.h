#pragma once
// The sign a showcase puts beside a puzzle whose own picture does not change
// when it is solved: a green badge with a white tick, hidden until the
// puzzle's rule sees it solved, so a player sees which puzzles are done.

namespace sampledata {

class PuzzleShowcase;

// The badge's colour where a step file looks for it: the left part of the
// disc, clear of the tick.
inline constexpr unsigned kSolvedSignRgb = 0x20A040;

// Writes the badge's picture (once per build is enough; writing it again is harmless).
bool WriteSolvedSignPicture();
// Adds the hidden badge "<puzzle>_done" centred at (x, y) on the virtual
// screen and has the puzzle's rule (added before) show it once solved.
void AddSolvedSign(PuzzleShowcase& s, const char16_t* puzzle, float x, float y);

} // namespace sampledata
