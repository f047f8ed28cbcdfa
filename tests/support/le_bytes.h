#pragma once
// Little-endian fields appended to bytes written by hand, for a std::string
// or a std::vector<uint8_t> alike: the record tables' int16 / int32 / float32
// and four-character tags.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qxtest {

template <class Bytes>
void PutLe16(Bytes& b, uint32_t v)
{
    using Unit = typename Bytes::value_type;
    b.push_back(static_cast<Unit>(v & 0xFF));
    b.push_back(static_cast<Unit>((v >> 8) & 0xFF));
}

template <class Bytes>
void PutLe32(Bytes& b, uint32_t v)
{
    PutLe16(b, v & 0xFFFF);
    PutLe16(b, v >> 16);
}

template <class Bytes>
void PutLeFloat(Bytes& b, float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    PutLe32(b, u);
}

template <class Bytes>
void PutTag(Bytes& b, const char* fourcc)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<typename Bytes::value_type>(fourcc[i]));
}

// Overwrites four bytes at a given offset, to patch a size or a field.
template <class Bytes>
void PokeLe32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<typename Bytes::value_type>((v >> (8 * i)) & 0xFF);
}

} // namespace qxtest
