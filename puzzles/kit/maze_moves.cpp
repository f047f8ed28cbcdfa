/*
 * Finds a direction bit's step by scanning the step table, turns a pointer offset into a
 * direction, and walks a token toward its target, moving x and y separately and snapping each onto
 * its target once reached.
 */
#include "puzzles/kit/maze_moves.h"

#include <cmath>


namespace QX20 {

const CGMazeStep* MazeStepOf(int32_t dir)
{
    for (const CGMazeStep& s : kMazeSteps)
        if (s.nDir == dir)
            return &s;
    return nullptr;
}

int32_t PointedMazeDirection(float dx, float dy)
{
    if (std::fabs(dx) > std::fabs(dy))
        return dx >= 0.0f ? kMazeRight : kMazeLeft;
    return dy >= 0.0f ? kMazeDown : kMazeUp;
}

float MazeApproach(float at, float target, float d)
{
    // The negated test also sends a NaN d straight to the target.
    if (at == target || !(d > 0.0f))
        return target;
    if (at < target)
        return at + d >= target ? target : at + d;
    return at - d <= target ? target : at - d;
}

bool MazeMoveToward(CGVector3& at, const CGVector3& target, float d)
{
    at.x = MazeApproach(at.x, target.x, d);
    at.y = MazeApproach(at.y, target.y, d);
    // z is not walked: it jumps to the target at once, so only x and y decide arrival.
    at.z = target.z;
    return at.x == target.x && at.y == target.y;
}

} // namespace QX20
