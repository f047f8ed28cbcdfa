// Image fonts (".tf3") read through the file layer and written back; a font
// that reads is made into the renderer's font on the headless device and
// draws a line of text once, as the program draws its texts.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/headless_renderer.h"
#include "render/img_font.h"
#include "render/img_font_r.h"

using namespace QX20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    if (!qxfuzz::PutFile(u"font.tf3", data, size))
        return 0;
    auto font = CRefPtr<CGImgFont>::Adopt(new CGImgFont);
    if (font->LoadFromFile(u"font.tf3")) {
        CGFile out;
        if (out.Create(u"out.tf3"))
            WriteRecord(*font, out);
        if (CQXRenderer* renderer = qxfuzz::HeadlessRenderer()) {
            auto drawn = CRefPtr<CGImgFontR>::Adopt(new CGImgFontR);
            if (drawn->Create(renderer, font.Get())) {
                static const char16_t kText[] = u"Aa0 .,!?\u00e9\u0416\u3042";
                drawn->GetTextWidth(kText, 0);
                qxfuzz::DrawOnce([&](CQXRenderer* r) { drawn->DrawText(r, kText, 0, 10.0f, 20.0f, 0.0f, 0xFFFFFFFFu, 0); });
            }
            drawn->Clear();
        }
    }
    font.Reset();
    qxfuzz::FreeUnused();
    return 0;
}
