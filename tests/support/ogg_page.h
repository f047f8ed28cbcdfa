#pragma once
// Ogg pages in test fixtures: after a test changes bytes inside a page (a
// damaged header no encoder writes), the page's checksum is made right again
// so that the change, not the checksum, is what the reader meets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qxtest {

// Ogg's page checksum: CRC-32, polynomial 0x04C11DB7, no reflection.
inline uint32_t OggPageCrc(const uint8_t* p, size_t n)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= static_cast<uint32_t>(p[i]) << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Recomputes the checksum of the page that holds byte `at`; false when no
// whole page holds it.
inline bool FixOggPageCrc(std::vector<uint8_t>& bytes, size_t at)
{
    size_t page = std::min(at, bytes.size());
    while (page > 0 && (page + 4 > bytes.size() || std::memcmp(bytes.data() + page, "OggS", 4) != 0))
        --page;
    if (page + 27 > bytes.size() || std::memcmp(bytes.data() + page, "OggS", 4) != 0 ||
        page + 27 + bytes[page + 26] > bytes.size())
        return false;
    size_t size = 27 + bytes[page + 26];
    for (size_t i = 0; i < bytes[page + 26]; ++i)
        size += bytes[page + 27 + i];
    if (page + size > bytes.size() || at >= page + size)
        return false;
    std::memset(bytes.data() + page + 22, 0, 4);
    const uint32_t crc = OggPageCrc(bytes.data() + page, size);
    for (int i = 0; i < 4; ++i)
        bytes[page + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return true;
}

} // namespace qxtest
