#pragma once
// Changes a field of the Theora identification header inside an encoded clip
// and makes its Ogg page's checksum right again, for the headers no encoder
// writes (a damaged frame size or frame rate).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/ogg_page.h"

namespace qxtest {

// Byte offsets of fields in the identification packet (big-endian, as the
// Theora header stores them), and their widths in bytes.
struct TheoraField {
    size_t offset;
    int bytes;
};
constexpr TheoraField kTheoraFrameBlocksWide{10, 2};  // frame width in 16-pixel blocks
constexpr TheoraField kTheoraFrameBlocksHigh{12, 2};
constexpr TheoraField kTheoraFpsNumerator{22, 4};
constexpr TheoraField kTheoraFpsDenominator{26, 4};

// False when the clip holds no Theora identification header.
inline bool SetTheoraField(std::vector<uint8_t>& clip, TheoraField field, uint32_t value)
{
    static const uint8_t kMagic[7] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
    size_t packet = 0;
    while (packet + 7 <= clip.size() && std::memcmp(clip.data() + packet, kMagic, 7) != 0)
        ++packet;
    if (packet + 42 > clip.size())
        return false;
    for (int i = 0; i < field.bytes; ++i)
        clip[packet + field.offset + i] = static_cast<uint8_t>(value >> (8 * (field.bytes - 1 - i)));
    return FixOggPageCrc(clip, packet);
}

} // namespace qxtest
