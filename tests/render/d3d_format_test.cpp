// Format names and bit depths of the log lines.

#include <gtest/gtest.h>

#include <string>

#include "render/d3d_format.h"

namespace {

using QX20::GetD3DFormatBits;
using QX20::GetD3DFormatName;

// Packs four characters into a FourCC code with the first character in the lowest byte, so for
// "DXT5" 'D' fills bits 0 to 7 and '5' bits 24 to 31. Each char goes through uint8_t first, so a
// char with its high bit set cannot sign-extend into the upper bytes.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

TEST(D3DFormat, NamesTheListedFormatsOnly) {
    // Both numeric and FourCC codes have names, and codes off the list, such as 0, 32 and 82, get
    // the fallback text.
    const std::pair<uint32_t, std::u16string> cases[] = {
        {21, u"D3DFMT_A8R8G8B8"}, {79, u"D3DFMT_D24X4S4"},   {100, u"D3DFMT_VERTEXDATA"},
        {FourCC("DXT5"), u"D3DFMT_DXT5"}, {FourCC("UYVY"), u"D3DFMT_UYVY"},
        {0, u"(Unknown format)"}, {32, u"(Unknown format)"}, {82, u"(Unknown format)"},
    };
    for (const auto& [format, name] : cases)
        EXPECT_EQ(std::u16string(GetD3DFormatName(format)), name) << format;
}

TEST(D3DFormat, BitsPerPixel) {
    // A code can have a depth without a name: 82 reports 32 bits here but is unnamed above. Codes
    // with no depth, including the FourCC DXT1, report 0.
    const std::pair<uint32_t, int> cases[] = {
        {113, 64}, {21, 32}, {82, 32}, {20, 24}, {80, 16}, {101, 16}, {50, 8}, {32, 0}, {0, 0}, {FourCC("DXT1"), 0},
    };
    for (const auto& [format, bits] : cases)
        EXPECT_EQ(GetD3DFormatBits(format), bits) << format;
}

} // namespace
