/*
 * Turns device format values into text for log lines. GetD3DFormatName walks a table of value and
 * name pairs, and GetD3DFormatBits maps values to bits per pixel with a switch. The two lists are
 * kept apart. The FOURCC formats have names but fall to 0 bits, and the switch counts some values
 * that the table does not name, so those print as "(Unknown format)" with a non-zero depth.
 */
#include "render/d3d_format.h"

namespace QX20 {

namespace {

struct FormatName {
    qxplat::D3DFORMAT format;
    const char16_t* name;
};

// Direct3D 9 format values; FOURCC formats as their four characters.
constexpr qxplat::D3DFORMAT FourCC(char a, char b, char c, char d) {
    // The first character goes in the low byte. For example, 'D','X','T','1' is 0x44 | 0x58<<8 |
    // 0x54<<16 | 0x31<<24 = 0x31545844.
    return static_cast<qxplat::D3DFORMAT>(a) | (static_cast<qxplat::D3DFORMAT>(b) << 8) |
           (static_cast<qxplat::D3DFORMAT>(c) << 16) | (static_cast<qxplat::D3DFORMAT>(d) << 24);
}

// The table is searched from the top, and each value appears once.
constexpr FormatName kNames[] = {
    {20, u"D3DFMT_R8G8B8"},
    {21, u"D3DFMT_A8R8G8B8"},
    {22, u"D3DFMT_X8R8G8B8"},
    {23, u"D3DFMT_R5G6B5"},
    {24, u"D3DFMT_X1R5G5B5"},
    {25, u"D3DFMT_A1R5G5B5"},
    {26, u"D3DFMT_A4R4G4B4"},
    {27, u"D3DFMT_R3G3B2"},
    {28, u"D3DFMT_A8"},
    {29, u"D3DFMT_A8R3G3B2"},
    {30, u"D3DFMT_X4R4G4B4"},
    {40, u"D3DFMT_A8P8"},
    {41, u"D3DFMT_P8"},
    {50, u"D3DFMT_L8"},
    {51, u"D3DFMT_A8L8"},
    {52, u"D3DFMT_A4L4"},
    {60, u"D3DFMT_V8U8"},
    {61, u"D3DFMT_L6V5U5"},
    {62, u"D3DFMT_X8L8V8U8"},
    {63, u"D3DFMT_Q8W8V8U8"},
    {64, u"D3DFMT_V16U16"},
    {67, u"D3DFMT_A2W10V10U10"},
    {70, u"D3DFMT_D16_LOCKABLE"},
    {71, u"D3DFMT_D32"},
    {73, u"D3DFMT_D15S1"},
    {75, u"D3DFMT_D24S8"},
    {77, u"D3DFMT_D24X8"},
    {79, u"D3DFMT_D24X4S4"},
    {80, u"D3DFMT_D16"},
    {100, u"D3DFMT_VERTEXDATA"},
    {101, u"D3DFMT_INDEX16"},
    {102, u"D3DFMT_INDEX32"},
    {FourCC('D', 'X', 'T', '1'), u"D3DFMT_DXT1"},
    {FourCC('D', 'X', 'T', '2'), u"D3DFMT_DXT2"},
    {FourCC('D', 'X', 'T', '3'), u"D3DFMT_DXT3"},
    {FourCC('D', 'X', 'T', '4'), u"D3DFMT_DXT4"},
    {FourCC('D', 'X', 'T', '5'), u"D3DFMT_DXT5"},
    {FourCC('Y', 'U', 'Y', '2'), u"D3DFMT_YUY2"},
    {FourCC('U', 'Y', 'V', 'Y'), u"D3DFMT_UYVY"},
};

} // namespace

const char16_t* GetD3DFormatName(qxplat::D3DFORMAT format) {
    // A linear search, which is enough for lookups made while writing log lines.
    for (const FormatName& f : kNames)
        if (f.format == format)
            return f.name;
    // A string literal, so the pointer stays valid for the life of the program, like the table's
    // names.
    return u"(Unknown format)";
}

int GetD3DFormatBits(qxplat::D3DFORMAT format) {
    // For example, 21 (A8R8G8B8) gives 32, 20 (R8G8B8) gives 24, and FourCC DXT1 falls to the
    // default and gives 0.
    switch (format) {
    case 36: case 113:
        return 64;
    case 21: case 22: case 35: case 62: case 63: case 64: case 67: case 71: case 75: case 77: case 79:
    case 82: case 83: case 84: case 102: case 112:
        return 32;
    case 20:
        return 24;
    case 23: case 24: case 25: case 26: case 29: case 30: case 40: case 51: case 60: case 61: case 70:
    case 73: case 80: case 101: case 111:
        return 16;
    case 27: case 28: case 41: case 50: case 52:
        return 8;
    default:
        return 0;
    }
}

} // namespace QX20
