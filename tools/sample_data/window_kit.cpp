/*
 * Builds the sample GUI's pieces as engine objects. WhiteCorner and QuadGeometry make a
 * two-triangle textured quad, PictureLook puts one picture on it, and those quads become the looks
 * of buttons, check boxes and sliders. Static texts get a string key, the default font and an
 * alignment from PlaceWindowKitText. KeyButton adds such a label to a LookButton and folds any
 * failure into the caller's ok flag. Each builder adopts its new object into a CRefPtr and returns
 * it, and WriteWindowFile serializes a finished window and then clears it.
 */
#include "window_kit.h"

#include "core/file.h"
#include "core/record.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_pictures.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_range_ctrl.h"
#include "gui/gui_static_text.h"
#include "gui/gui_wnd.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/img_font_r.h"
#include "render/text_layout.h"

namespace sampledata {

using QX20::CGRect;
using QX20::CGVector3;
using QX20::CRefPtr;

namespace {

// The label alignment of a place: the box's anchors and each line's.
void PlaceWindowKitText(QX20::CGUIStaticText3* text, TextPlace place)
{
    // Left leaves both alignment fields untouched, so the text keeps whatever alignment it already
    // had.
    if (place == TextPlace::Left)
        return;
    // TopCentred sets only the horizontal box anchor, so the block stays at its default vertical
    // place; Centred adds the vertical anchor. Both centre each line through the font flag below.
    text->m_dwTextBoxAlignParams =
        place == TextPlace::Centred ? QX20::kTextBlockHCenter | QX20::kTextBlockVCenter : QX20::kTextBlockHCenter;
    text->m_dwFontTextParams = QX20::kFontHCenter;
}

} // namespace

qxplat::CVertexCT1 WhiteCorner(float x, float y, float u, float v)
{
    // Value-initialised, so any field not set below starts at zero.
    qxplat::CVertexCT1 out{};
    out.x = x;
    out.y = y;
    out.color = 0xFFFFFFFFu;
    out.u = u;
    out.v = v;
    return out;
}

CRefPtr<QX20::CGExpSimpleGeometryR> QuadGeometry(const char16_t* id, QX20::CGExpMaterial* material, float l, float t,
                                                 float r, float b, float u0, float u1)
{
    using namespace QX20;
    auto faces = CRefPtr<TVFG>::Adopt(new TVFG);
    // Corners run from the top left round to the bottom left with v 0 at the top and 1 at the
    // bottom. The triangles a-bb-c and a-c-d share the diagonal a-c and together cover the quad.
    // For example, u0 = 0 and u1 = 0.5 show the left half of the texture across the whole quad.
    const CVertexCT1 a = WhiteCorner(l, t, u0, 0), bb = WhiteCorner(r, t, u1, 0), c = WhiteCorner(r, b, u1, 1),
                     d = WhiteCorner(l, b, u0, 1);
    faces->AddFace(CGExpFace{{a, bb, c}});
    faces->AddFace(CGExpFace{{a, c, d}});
    faces->SetMaterial(material);
    auto group = CRefPtr<TVFGR>::Adopt(new TVFGR);
    group->Init(faces.Get(), nullptr, false);
    auto geometry = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    geometry->SetID(id);
    geometry->SetFaceGroupR(group.Get());
    return geometry;
}

CRefPtr<QX20::CGExpSimpleGeometryR> PictureLook(const char16_t* picture, float l, float t, float r, float b)
{
    auto material = CRefPtr<QX20::CGSimpleExpMaterial>::Adopt(new QX20::CGSimpleExpMaterial);
    material->m_pTexDiffuse.Assign(picture);
    // The picture name is both the texture and the geometry's ID, so every look made from one
    // picture carries the same ID.
    return QuadGeometry(picture, material.Get(), l, t, r, b);
}

bool SetKeyLabel(QX20::CGUIControl3* label, const char16_t* key, CGRect area, TextPlace place, uint32_t color)
{
    // The label arrives as a general control. The cast returns null for anything that is not a
    // static text, and the false that follows turns KeyButton's ok false.
    auto* text = dynamic_cast<QX20::CGUIStaticText3*>(label);
    if (!text)
        return false;
    text->SetTextArea(area);
    text->m_strFontName.Assign(u"default");
    text->m_strTextID.Assign(key);
    text->m_dwFontColor = color;
    PlaceWindowKitText(text, place);
    return true;
}

CRefPtr<QX20::CGUIStaticText3> KeyText(const char16_t* id, const char16_t* key, CGRect area, CGVector3 pos,
                                       TextPlace place, uint32_t color)
{
    auto label = CRefPtr<QX20::CGUIStaticText3>::Adopt(new QX20::CGUIStaticText3());
    label->SetID(id);
    label->m_vPos = pos;
    label->SetTextArea(area);
    label->m_strFontName.Assign(u"default");
    if (key)
        label->m_strTextID.Assign(key);
    label->m_dwFontColor = color;
    PlaceWindowKitText(label.Get(), place);
    return label;
}

CRefPtr<QX20::CGUIButton3> LookButton(const char16_t* id, CGVector3 pos, float w, float h)
{
    auto b = CRefPtr<QX20::CGUIButton3>::Adopt(new QX20::CGUIButton3());
    b->SetID(id);
    b->m_vPos = pos;
    b->SetLook(0, PictureLook(u"gui_btn_normal.png", 0, 0, w, h).Get());
    b->SetLook(1, PictureLook(u"gui_btn_over.png", 0, 0, w, h).Get());
    b->SetLook(2, PictureLook(u"gui_btn_press.png", 0, 0, w, h).Get());
    b->SetLook(3, PictureLook(u"gui_btn_disabled.png", 0, 0, w, h).Get());
    return b;
}

CRefPtr<QX20::CGUIButton3> KeyButton(const char16_t* id, const char16_t* key, CGVector3 pos, float w, float h,
                                     const ButtonTextColors& colors, bool& ok, uint32_t labelColor)
{
    auto b = LookButton(id, pos, w, h);
    b->m_dwTextColorN = colors.normal;
    b->m_dwTextColorMO = colors.over;
    b->m_dwTextColorMC = colors.pressed;
    b->m_dwTextColorDis = colors.disabled;
    // EnableLabel runs first so that PeekLabel has a label to return, and a false from it skips
    // SetKeyLabel through short-circuiting. The old ok sits last, so this button's label is still
    // made after an earlier failure, while that failure stays recorded. The area {0, 0, w, h}
    // covers the whole button in its own space.
    ok = b->EnableLabel(true) && SetKeyLabel(b->PeekLabel(), key, {0, 0, w, h, 0}, TextPlace::Centred, labelColor) &&
         ok;
    return b;
}

CRefPtr<QX20::CGUICheckBox3> SampleCheckBox(const char16_t* id, CGVector3 pos)
{
    auto box = CRefPtr<QX20::CGUICheckBox3>::Adopt(new QX20::CGUICheckBox3());
    box->SetID(id);
    box->m_vPos = pos;
    // The clickable area matches the 32 x 32 pictures, measured from the top-left corner.
    box->m_rcActiveArea = CGRect{0, 0, 32, 32, 0};
    box->SetGeometries(PictureLook(u"gui_check_box.png", 0, 0, 32, 32).Get(),
                       PictureLook(u"gui_check_over.png", 0, 0, 32, 32).Get(),
                       PictureLook(u"gui_check_mark.png", 0, 0, 32, 32).Get());
    return box;
}

CRefPtr<QX20::CGUIRangeCtrl3> SampleSlider(const char16_t* id, CGVector3 pos)
{
    auto slider = CRefPtr<QX20::CGUIRangeCtrl3>::Adopt(new QX20::CGUIRangeCtrl3());
    slider->SetID(id);
    slider->m_vPos = pos;
    // The hit area is 240 x 28 around pos. The track is drawn 16 high, and the thumb 16 wide and
    // 32 high, both centred on the same origin.
    slider->m_rcSliderArea = CGRect{-120, -14, 120, 14, 0};
    slider->SetGeometries(PictureLook(u"gui_slider_track.png", -120, -8, 120, 8).Get(),
                          PictureLook(u"gui_slider_track_over.png", -120, -8, 120, 8).Get(),
                          PictureLook(u"gui_slider_thumb.png", -8, -16, 8, 16).Get());
    return slider;
}

CRefPtr<QX20::CGUIProgressBar3> SampleProgressBar(const char16_t* id, CGVector3 pos, float halfW, float halfH)
{
    auto bar = CRefPtr<QX20::CGUIProgressBar3>::Adopt(new QX20::CGUIProgressBar3());
    bar->SetID(id);
    bar->m_vPos = pos;
    bar->m_rcBarRect = CGRect{-halfW, -halfH, halfW, halfH, 0};
    bar->m_strTexFilename.Assign(u"gui_bar.png");
    // The bar samples the 256 x 16 pixel rectangle at the picture's corner.
    bar->m_rcTexCoordInPixels = QX20::CEditIntRect{0, 0, 256, 16};
    bar->m_dwBorderColor = kWindowTextColor;
    return bar;
}

CRefPtr<QX20::CGUIRect3> ColourRect(const char16_t* id, CGRect area, uint32_t argb, bool fill, float z)
{
    auto rc = CRefPtr<QX20::CGUIRect3>::Adopt(new QX20::CGUIRect3());
    rc->SetID(id);
    rc->m_rcArea = area;
    rc->m_dwColor = argb;
    rc->m_blFillRect = fill;
    rc->m_vPos.z = z;
    return rc;
}

bool WriteWindowFile(QX20::CGUIWnd3* wnd, const char16_t* path)
{
    QX20::CGFile file;
    // The record is run only if the file was created, and ok also carries RunRecord's result.
    const bool ok = file.Create(path) && QX20::RunRecord(file, QX20::CGRecord::Mode::Write, [&](QX20::CGRecord& r) {
        return wnd->Serialize(r);
    });
    // Clear runs whether or not the write succeeded, so the window is emptied even on failure.
    wnd->Clear();
    return ok;
}

} // namespace sampledata
