#pragma once
// A sign that a puzzle of a showcase is done, for the puzzles that look the
// same finished as they do half-way (a picture in order, balls back in their
// rings): a green disc with a white tick beside the puzzle, hidden until the
// puzzle's rule sees it solved and shows it.

namespace sampledata {

class PuzzleShowcase;

// Adds the sign at the virtual-screen point (its centre) and has the rule of
// the puzzle added before show it. The picture is written once per run.
bool AddSolvedBadge(PuzzleShowcase& showcase, const char16_t* puzzle, float x, float y);

// The sign's radius on screen and its colours, for whoever looks for it.
inline constexpr float kSolvedBadgeHalf = 18.0f;
inline constexpr unsigned kSolvedBadgeGreen = 0xFF2EA043u;
inline constexpr unsigned kSolvedBadgeTick = 0xFFFFFFFFu;

} // namespace sampledata
