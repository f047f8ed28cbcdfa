/*
 * Loads an image font file after pointing the renderer at its data folder, then wraps it in a
 * drawable font. Any failure returns null, and the reference pointers release whatever was already
 * made.
 */
#include "render/font_loader.h"

#include "core/ref_counter.h"
#include "render/img_font.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

CGImgFontR* LoadImgFontR(CQXRenderer* renderer, const char16_t* file) {
    if (!renderer || !file)
        return nullptr;
    renderer->SetDataFolder();
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    if (!font->LoadFromFile(file))
        return nullptr;
    auto drawable = CRefPtr<CGImgFontR>::Adopt(new CGImgFontR);
    if (!drawable->Create(renderer, font.Get()))
        return nullptr;
    return drawable.Detach();
}

} // namespace QX20
