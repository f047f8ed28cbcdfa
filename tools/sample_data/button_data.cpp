// The four-state button the entry shows: one geometry per state, each a
// 160 x 120 rectangle of two faces drawn with a simple material on the sample
// panel (its colour and its alpha picture), tinted per state, written as a
// button record.

#include <cstdint>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/geometry_button.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using QX20::CRefPtr;

CRefPtr<QX20::CGExpSimpleGeometryR> StateGeometry(const char16_t* name, QX20::CGColor tint) {
    auto description = CRefPtr<QX20::CGSimpleExpMaterial>::Adopt(new QX20::CGSimpleExpMaterial);
    description->m_pTexDiffuse.Assign(u"panel.jpg");
    description->m_pTexDiffuse_mask.Assign(u"panel_alpha.png");
    description->m_vColor = tint;
    auto faces = CRefPtr<QX20::TVFG>::Adopt(new QX20::TVFG);
    faces->SetMaterial(description.Get());
    const uint32_t argb = QX20::PackARGB(tint);
    constexpr float kW = 160.0f, kH = 120.0f;
    // The 200 x 150 picture lies in the corner of a 256 x 256 surface.
    constexpr float kU = 200.0f / 256.0f, kV = 150.0f / 256.0f;
    faces->AddFace({{{0, 0, 0, argb, 0, 0}, {kW, 0, 0, argb, kU, 0}, {0, kH, 0, argb, 0, kV}}});
    faces->AddFace({{{kW, 0, 0, argb, kU, 0}, {kW, kH, 0, argb, kU, kV}, {0, kH, 0, argb, 0, kV}}});
    // A drawable without device resources: only its record is wanted.
    auto drawable = CRefPtr<QX20::CGExpSimpleGeometryR>::Adopt(new QX20::CGExpSimpleGeometryR);
    auto group = CRefPtr<QX20::TVFGR>::Adopt(new QX20::TVFGR);
    group->Init(faces.Get(), nullptr, false);
    drawable->SetFaceGroupR(group.Get());
    drawable->SetID(name);
    drawable->SetColor(0xFFFFFFFFu);
    drawable->SetAlpha(1.0f);
    return drawable;
}

} // namespace

bool WriteButtonData() {
    if (!QX20::SetCurrentFolder(u"Common\\data", false))
        return false;
    auto button = CRefPtr<QX20::CGButton>::Adopt(new QX20::CGButton);
    button->SetPos({240.0f, 100.0f, 0.0f});
    const QX20::CGColor tints[QX20::CGButton::kGeometryCount] = {
        {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.5f, 1.0f}, {0.6f, 0.6f, 0.6f, 1.0f}, {0.3f, 0.3f, 0.3f, 0.6f}};
    const char16_t* names[QX20::CGButton::kGeometryCount] = {u"btn_normal", u"btn_over", u"btn_click",
                                                             u"btn_disabled"};
    for (int i = 0; i < QX20::CGButton::kGeometryCount; ++i)
        button->SetGeometry(i, StateGeometry(names[i], tints[i]).Get());
    QX20::CGFile file;
    return file.Create(u"sample_button.btn") && QX20::WriteRecord(*button, file);
}

} // namespace sampledata
