#pragma once
// What the maze puzzles share: the four directions as bits with their steps
// and their command table, the direction a pointer shows from a token, and a token
// walking toward its target axis by axis.

#include <cstdint>

#include "core/math.h"
#include "puzzles/kit/mini_game.h"

namespace QX20 {

inline constexpr int32_t kMazeUp = 1;
inline constexpr int32_t kMazeDown = 2;
inline constexpr int32_t kMazeLeft = 4;
inline constexpr int32_t kMazeRight = 8;

struct CGMazeStep {
    int32_t nDir;
    int32_t dx;
    int32_t dy;
    // The bit a cell's wall on the far side of the step carries.
    int32_t nOpposite;
};

// Up, down, left, right: the order arrows are drawn and ties are broken in.
inline constexpr CGMazeStep kMazeSteps[4] = {
    {kMazeUp, 0, -1, kMazeDown},
    {kMazeDown, 0, 1, kMazeUp},
    {kMazeLeft, -1, 0, kMazeRight},
    {kMazeRight, 1, 0, kMazeLeft},
};

// The step of one direction bit; null for anything else.
const CGMazeStep* MazeStepOf(int32_t dir);
// The direction from a token to a point (dx, dy = point - token): the longer
// axis wins and a tie goes to the vertical.
int32_t PointedMazeDirection(float dx, float dy);
// The maze puzzles' commands, all exact: "left", "right", "up" and "down" as
// the actions kMiniGameOwnAction + the direction's bit, then "skip_btn" and
// "reset" as most puzzles take them. The moves come first: a command string
// that never held text moves left.
inline constexpr CGMiniGameWord kMazeWords[] = {
    {u"left", kMiniGameOwnAction + kMazeLeft, false},
    {u"right", kMiniGameOwnAction + kMazeRight, false},
    {u"up", kMiniGameOwnAction + kMazeUp, false},
    {u"down", kMiniGameOwnAction + kMazeDown, false},
    {u"skip_btn", kMiniGameSkip, false},
    {u"reset", kMiniGameReset, false},
};
inline constexpr CGMiniGameEventRules kMazeRules = MiniGameRules(kMazeWords);
// The direction a maze action asks for; 0 for any other action.
constexpr int32_t MazeDirectionOfAction(int32_t action)
{
    return action > kMiniGameOwnAction ? action - kMiniGameOwnAction : 0;
}

// Moves one coordinate by up to d toward its target, landing on it when it
// reaches or passes it; a d not above 0 lands at once (a speed of 0 would
// never arrive).
float MazeApproach(float at, float target, float d);
// Each axis in turn, x then y; true when the token stands on its target.
bool MazeMoveToward(CGVector3& at, const CGVector3& target, float d);

} // namespace QX20
