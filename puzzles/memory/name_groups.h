#pragma once
// Tiles whose picture names agree up to their last underscore belong
// together ("gem_1" and "gem_2", "gem" and "gem_x"; case matters). The memory
// pairs take their partners from here and the groups of alike tiles their
// group ids and sizes, so both games read a layout the same way.

#include <cstdint>
#include <string_view>
#include <vector>

namespace QX20 {

// The name up to its last underscore; the whole name without one.
std::u16string_view NameStem(std::u16string_view name);

// names[i] is tile i's picture name, null for a tile that takes no part.
// The groups come in the order they are met walking back from the last named
// tile (group 0 holds the last named tile); each lists its tiles in array order.
std::vector<std::vector<int32_t>> GroupByNameStem(const std::vector<const char16_t*>& names);

// The partner of every tile (its own index when it has none): within each
// group the highest index pairs with the lowest, the next highest with the
// next lowest, inwards; an odd group leaves its middle tile alone. Answers the
// number of pairs formed.
int32_t PairInwards(const std::vector<std::vector<int32_t>>& groups, std::vector<int32_t>& partners);

} // namespace QX20
