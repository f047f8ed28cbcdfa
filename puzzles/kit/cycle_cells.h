#pragma once
// What the turning puzzles share: the values at an ordered list of cells
// moving one place along it (a ring of balls, a 2 x 2 block, the six balls
// around a centre, a group of four, a ring of eight), and the shuffle that
// applies random turns to a solved board, so that a shuffled board is always
// one a player can turn back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace QX20 {

enum class ECycleWay {
    // The value at cells[i] goes to cells[i + 1], the last one's to cells[0].
    Forward,
    // The value at cells[i + 1] goes to cells[i], the first one's to the last.
    Back,
};

// The value itself, for lists of plain values.
struct CGWholeValue {
    template <class T>
    T& operator()(T& v) const
    {
        return v;
    }
};

// Tells nothing about the moves.
struct CGIgnoreMoves {
    void operator()(int32_t, int32_t) const {}
};

// Moves the values at the cells one place along the list; access(entry)
// gives the part of an entry that moves (the rest stays with its cell).
// Cells that are not indices of the list are left out, so the values of the
// others close ranks around them; moved(to, from) hears, for each cell that
// receives a value, the cell it came from. Answers the cells that took part.
template <class T, class Access = CGWholeValue, class Moved = CGIgnoreMoves>
int32_t CycleCells(std::vector<T>& values, std::span<const int32_t> cells, ECycleWay way, Access access = {},
                   Moved moved = {})
{
    // The cells of a ring are few (a ring of balls is the longest): one
    // allocation per turn at most.
    std::vector<int32_t> in;
    in.reserve(cells.size());
    for (int32_t c : cells)
        if (c >= 0 && static_cast<size_t>(c) < values.size())
            in.push_back(c);
    const auto k = static_cast<int32_t>(in.size());
    if (k < 2)
        return k;
    auto at = [&](int32_t i) -> auto& { return access(values[static_cast<size_t>(in[static_cast<size_t>(i)])]); };
    auto cell = [&](int32_t i) { return in[static_cast<size_t>(i)]; };
    if (way == ECycleWay::Forward) {
        auto saved = at(k - 1);
        for (int32_t i = k - 1; i > 0; --i) {
            at(i) = at(i - 1);
            moved(cell(i), cell(i - 1));
        }
        at(0) = saved;
        moved(cell(0), cell(k - 1));
    } else {
        auto saved = at(0);
        for (int32_t i = 0; i < k - 1; ++i) {
            at(i) = at(i + 1);
            moved(cell(i), cell(i + 1));
        }
        at(k - 1) = saved;
        moved(cell(k - 1), cell(0));
    }
    return k;
}

// The turns of one shuffle at most, whatever count an editor or a record
// gives: billions would hold the level start for minutes.
inline constexpr int32_t kMaxShuffleTurns = 1 << 16;
// Passes tried before a board that keeps coming back solved is left as it is.
inline constexpr int kMaxShufflePasses = 64;

// count turns (bounded by kMaxShuffleTurns; none for a count not above 0),
// each turn() picking its own turn from the program's random sequence.
template <class Turn>
void RunShuffleTurns(int32_t count, Turn turn)
{
    const int32_t n = count < kMaxShuffleTurns ? count : kMaxShuffleTurns;
    for (int32_t i = 0; i < n; ++i)
        turn();
}

// Passes of count turns while solved() holds after them, at most
// kMaxShufflePasses; answers whether the board ended unsolved.
template <class Turn, class Solved>
bool ShuffleUntilMixed(int32_t count, Turn turn, Solved solved)
{
    for (int pass = 0; pass < kMaxShufflePasses; ++pass) {
        RunShuffleTurns(count, turn);
        if (!solved())
            return true;
    }
    return false;
}

} // namespace QX20
