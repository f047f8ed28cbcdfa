#pragma once
// The mark a showcase puts where a piece is to end: a cyan target ring with
// a dot in its middle, drawn under the puzzle on the cell it marks, so that a
// player sees the goal from the start and the piece covers the dot there.

namespace sampledata {

class PuzzleShowcase;

// The ring's colour where a step file or a test looks for it.
inline constexpr unsigned kGoalMarkRgb = 0x50E0F0;

// Writes the mark's picture (writing it again is harmless).
bool WriteGoalMarkPicture();
// Adds the mark "name" centred at (x, y) on the virtual screen, `half` wide
// each way, at depth z (behind the puzzle, in front of its floor).
void AddGoalMark(PuzzleShowcase& s, const char16_t* name, float x, float y, float half, float z);

} // namespace sampledata
