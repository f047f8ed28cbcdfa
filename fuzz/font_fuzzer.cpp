// Image fonts (".tf3") read through the file layer and written back.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "render/img_font.h"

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
    }
    return 0;
}
