/*
 * Splits each picture name at its last underscore, builds groups of tile indices per stem with a
 * map filled walking backwards, and pairs each group's ends inwards in a partner array.
 */
#include "puzzles/memory/name_groups.h"

#include <algorithm>
#include <map>

namespace QX20 {

std::u16string_view NameStem(std::u16string_view name)
{
    // Example: "gem_a_2" gives "gem_a", and "_x" gives an empty stem.
    const size_t cut = name.rfind(u'_');
    return cut == std::u16string_view::npos ? name : name.substr(0, cut);
}

std::vector<std::vector<int32_t>> GroupByNameStem(const std::vector<const char16_t*>& names)
{
    std::vector<std::vector<int32_t>> groups;
    // Stems compare by code units, exactly as the names were stored.
    std::map<std::u16string_view, size_t> byStem;
    // Walking from the back sets the group order; the reversal below puts each group's indices
    // back in ascending order. Null names join no group.
    for (size_t i = names.size(); i-- > 0;) {
        if (!names[i])
            continue;
        const std::u16string_view stem = NameStem(names[i]);
        auto [at, added] = byStem.try_emplace(stem, groups.size());
        if (added)
            groups.emplace_back();
        groups[at->second].push_back(static_cast<int32_t>(i));
    }
    for (auto& g : groups)
        std::reverse(g.begin(), g.end());
    return groups;
}

int32_t PairInwards(const std::vector<std::vector<int32_t>>& groups, std::vector<int32_t>& partners)
{
    int32_t pairs = 0;
    for (const auto& g : groups) {
        // Example: group {2,5,7} pairs 2 with 7 and leaves 5 untouched; {1,3,4,8} pairs 1 with 8
        // and 3 with 4. An index past partners' size forms no pair and is not counted.
        for (size_t lo = 0, hi = g.size(); hi > lo + 1; ++lo) {
            --hi;
            const auto a = static_cast<size_t>(g[lo]), b = static_cast<size_t>(g[hi]);
            if (a < partners.size() && b < partners.size()) {
                partners[a] = g[hi];
                partners[b] = g[lo];
                ++pairs;
            }
        }
    }
    return pairs;
}

} // namespace QX20
