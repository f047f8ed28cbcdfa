#pragma once
// Records of the effect logic written by hand, field by field, as the record
// tables give them: little-endian int32 and float32, strings as an int32 unit
// count and the UTF-16 units.

#include <cstdint>
#include <cstring>
#include <string>

#include "support/le_bytes.h"

namespace efftest {

struct Rec {
    std::string bytes;

    Rec& I(int32_t v)
    {
        qxtest::PutLe32(bytes, static_cast<uint32_t>(v));
        return *this;
    }
    Rec& F(float v)
    {
        qxtest::PutLeFloat(bytes, v);
        return *this;
    }
    Rec& B(uint8_t v)
    {
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    Rec& S(const std::u16string& text)
    {
        I(static_cast<int32_t>(text.size()));
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        return *this;
    }
    Rec& Raw(const std::string& more)
    {
        bytes += more;
        return *this;
    }
};

} // namespace efftest
