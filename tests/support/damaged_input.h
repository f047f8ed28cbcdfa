#pragma once
// Damaged copies of a valid input, for the sweeps that feed every reader of
// outside data: every cut of it, seeded byte flips, and at every int32
// position the counts a damaged file tends to hold (huge, negative, and just
// beyond what is left as bytes, UTF-16 units and int32 items). A reader may
// accept or refuse each copy; the sweep checks it returns, leaks nothing and
// answers consistently.
//
// Readers that cost much per input (an open that starts decoding) may spread
// the cuts and int32 positions thinner; by default every one is taken.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qxtest {

struct DamageLimits {
    size_t maxCuts = SIZE_MAX;       // about this many cuts, evenly spread
    size_t denseInts = SIZE_MAX;     // every int32 position below this offset,
    size_t intPositions = SIZE_MAX;  // then about this many over the whole input
    int flips = 16;
    uint32_t seed = 20240601;
    // Besides huge and negative counts, a count just beyond what is left as
    // bytes and as items of these sizes (UTF-16 units, int32 items, records).
    std::vector<uint32_t> itemSizes = {2, 4};
};

template <class Bytes>
struct DamagedVariant {
    Bytes bytes;
    std::string what;  // for failure messages: "cut at 12", "int32 4294967295 at 8"
};

// Bytes is std::string or std::vector<uint8_t>.
template <class Bytes>
std::vector<DamagedVariant<Bytes>> Damaged(const Bytes& valid, const DamageLimits& limits = {})
{
    using Unit = typename Bytes::value_type;
    std::vector<DamagedVariant<Bytes>> out;
    const size_t n = valid.size();
    const size_t cutStride = std::max<size_t>(1, n / std::max<size_t>(1, limits.maxCuts));
    for (size_t len = 0; len < n; len += cutStride)
        out.push_back({Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(len)), "cut at " + std::to_string(len)});
    std::mt19937 rng(limits.seed);
    for (int i = 0; i < limits.flips && n > 0; ++i) {
        Bytes b = valid;
        const size_t at = rng() % n;
        b[at] = static_cast<Unit>(static_cast<uint8_t>(b[at]) ^ (1 + rng() % 255));
        out.push_back({std::move(b), "flip at " + std::to_string(at)});
    }
    const size_t intStride = std::max<size_t>(1, n / std::max<size_t>(1, limits.intPositions));
    for (size_t at = 0; at + 4 <= n; at += at < limits.denseInts ? 1 : intStride) {
        const uint32_t left = static_cast<uint32_t>(n - at - 4);
        std::vector<uint32_t> counts = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x40000000u, left + 1};
        for (uint32_t size : limits.itemSizes)
            counts.push_back(left / std::max<uint32_t>(size, 1) + 1);
        for (uint32_t v : counts) {
            Bytes b = valid;
            for (int k = 0; k < 4; ++k)
                b[at + k] = static_cast<Unit>(static_cast<uint8_t>(v >> (8 * k)));
            out.push_back({std::move(b), "int32 " + std::to_string(v) + " at " + std::to_string(at)});
        }
    }
    return out;
}

} // namespace qxtest
