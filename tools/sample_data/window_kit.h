#pragma once
// The building blocks of the sample windows: controls on the sample GUI's
// pictures ("gui_btn_*.png" and friends, written by gui_controls_data.cpp),
// labels of string keys in the default font, coloured rectangles, and the
// writer of a ".wnd" file. Each window file composes these, so a change of
// the sample looks is made once.

#include <cstdint>

#include "core/math.h"
#include "core/ref_counter.h"
#include "platform/gfx/gfx_types.h"

namespace QX20 {
class CGExpMaterial;
class CGExpSimpleGeometryR;
class CGUIButton3;
class CGUICheckBox3;
class CGUIProgressBar3;
class CGUIRangeCtrl3;
class CGUIControl3;
class CGUIRect3;
class CGUIStaticText3;
class CGUIWnd3;
} // namespace QX20

namespace sampledata {

// The sample windows' light text on their dark panels.
inline constexpr uint32_t kWindowTextColor = 0xFFE6E3CFu;
// The engine's colour of a text or a button label nobody set.
inline constexpr uint32_t kUnsetTextColor = 0xFFFFFFFFu;

// A colour from its channels, each 0..255.
constexpr uint32_t PackArgb(int a, int r, int g, int b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// A white corner of a textured quad at (x, y) showing the texture's (u, v).
qxplat::CVertexCT1 WhiteCorner(float x, float y, float u, float v);
// A quad over (l, t)-(r, b) in white of the material's texture columns u0..u1
// (all rows). It has no renderer: it only carries the faces to the writer.
QX20::CRefPtr<QX20::CGExpSimpleGeometryR> QuadGeometry(const char16_t* id, QX20::CGExpMaterial* material, float l,
                                                       float t, float r, float b, float u0 = 0.0f, float u1 = 1.0f);
// The same over a whole picture, named after it.
QX20::CRefPtr<QX20::CGExpSimpleGeometryR> PictureLook(const char16_t* picture, float l, float t, float r, float b);

// Where a label's text sits in its area.
enum class TextPlace {
    Left,       // the engine's defaults: top left
    TopCentred, // each line centred, the block at the top
    Centred,    // centred both ways
};

// Makes a button's or a check box's label (from EnableLabel) show a string
// key in the default font, placed in its area of the owner's space; false
// when the label is not a static text.
bool SetKeyLabel(QX20::CGUIControl3* label, const char16_t* key, QX20::CGRect area,
                 TextPlace place = TextPlace::Centred, uint32_t color = kUnsetTextColor);

// A static text of a string key (none: filled in by code) in the default font.
QX20::CRefPtr<QX20::CGUIStaticText3> KeyText(const char16_t* id, const char16_t* key, QX20::CGRect area,
                                             QX20::CGVector3 pos, TextPlace place, uint32_t color);

// A disabled button's label: dark on the grey of the disabled look (the
// engine's grey would vanish into it), so a selected tab or a closed way
// still reads.
inline constexpr uint32_t kDisabledTextColor = 0xFF1A1A1Au;

// The text colours of a button's label: normal, under the pointer, pressed, disabled.
struct ButtonTextColors {
    uint32_t normal = kUnsetTextColor;
    uint32_t over = kUnsetTextColor;
    uint32_t pressed = kUnsetTextColor;
    uint32_t disabled = kDisabledTextColor;
};
// The dialogs' label colours: light, yellow under the pointer, grey pressed.
inline constexpr ButtonTextColors kDialogButtonText{kWindowTextColor, 0xFFFFF2A0u, 0xFFB0B8C8u};
// The shell's: light, yellow under the pointer.
inline constexpr ButtonTextColors kShellButtonText{kWindowTextColor, 0xFFFFF2A0u, kUnsetTextColor};

// A button of w x h from its top-left corner on the four sample looks
// (normal, over, pressed, disabled), without a label.
QX20::CRefPtr<QX20::CGUIButton3> LookButton(const char16_t* id, QX20::CGVector3 pos, float w, float h);
// The same with a centred label of a string key in the given colours; ok
// turns false when the label cannot be made.
QX20::CRefPtr<QX20::CGUIButton3> KeyButton(const char16_t* id, const char16_t* key, QX20::CGVector3 pos, float w,
                                           float h, const ButtonTextColors& colors, bool& ok,
                                           uint32_t labelColor = kUnsetTextColor);

// A 32 x 32 check box on the sample pictures (box, box under the pointer,
// tick), from its top-left corner, without a label.
QX20::CRefPtr<QX20::CGUICheckBox3> SampleCheckBox(const char16_t* id, QX20::CGVector3 pos);
// A slider of 240 across centred on pos, on the sample track and thumb.
QX20::CRefPtr<QX20::CGUIRangeCtrl3> SampleSlider(const char16_t* id, QX20::CGVector3 pos);
// A progress bar of 2 halfW x 2 halfH centred on pos, filled from the whole
// "gui_bar.png", in a light border.
QX20::CRefPtr<QX20::CGUIProgressBar3> SampleProgressBar(const char16_t* id, QX20::CGVector3 pos, float halfW,
                                                        float halfH);

// A rectangle of one colour, filled or an outline, at depth z.
QX20::CRefPtr<QX20::CGUIRect3> ColourRect(const char16_t* id, QX20::CGRect area, uint32_t argb, bool fill, float z);

// Writes the window to the file (a path below the data folder) and clears
// it, which breaks the back-links of its controls.
bool WriteWindowFile(QX20::CGUIWnd3* wnd, const char16_t* path);

} // namespace sampledata
