// The core records; the first byte picks the reader: geometry (with its
// material), materials, scalar and vector curves, message channels, message
// lists, colour lines, control bindings and the graphics device's effect
// files. What reads is written back.

#include <memory>

#include "core/chanel_data.h"
#include "core/color_line.h"
#include "core/controlable.h"
#include "core/file.h"
#include "core/gui_message_array.h"
#include "core/mem_buffer.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/scalar_function.h"
#include "core/vector_function.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/headless_device.h"
#include "platform/gfx/gfx_effect.h"
#include "render/exp_geometry.h"
#include "render/exp_material.h"

using namespace QX20;

namespace {

template <class T>
void WriteBack(const T* record)
{
    CGFile out;
    if (record && out.Create(u"out.bin"))
        record->Write(&out);
}

// The records read through a CGRecord are written back through one.
template <class T>
void WriteBackRecord(const T* record)
{
    CGFile out;
    if (record && out.Create(u"out.bin"))
        WriteRecord(*record, out);
}

void ReadEffectFile(CGFile& file)
{
    CGMemBuffer bytes;
    if (!file.ReadAll(bytes))
        return;
    qxplat::GfxEffect* effect = nullptr;
    qxplat::GfxBuffer* errors = nullptr;
    qxplat::D3DXCreateEffect(qxfuzz::HeadlessDevice(), bytes.GetData(), bytes.GetSize(), nullptr, nullptr, 0, nullptr, &effect,
                             &errors);
    if (effect)
        effect->Release();
    if (errors)
        errors->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const uint8_t pick = in.TakeByte();
    CGFile file;
    if (!qxfuzz::OpenInput(file, in.data, in.size))
        return 0;
    switch (pick % 9) {
    case 0: {
        auto geometry = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(&file));
        WriteBack(geometry.Get());
        break;
    }
    case 1: {
        auto material = CRefPtr<CGExpMaterial>::Adopt(ReadExpMaterial(&file));
        WriteBack(material.Get());
        break;
    }
    case 2: {
        CGRecord r(file, CGRecord::Mode::Read);
        auto curve = CRefPtr<IGScalarFunction>::Adopt(ReadScalarFunction(r));
        WriteBackRecord(curve.Get());
        break;
    }
    case 3: {
        CGRecord r(file, CGRecord::Mode::Read);
        auto curve = CRefPtr<IGVectorFunction>::Adopt(ReadVectorFunction(r));
        WriteBackRecord(curve.Get());
        break;
    }
    case 4: {
        CGRecord r(file, CGRecord::Mode::Read);
        auto chanel = CRefPtr<CGChanelData>::Adopt(ReadChanelData(r));
        WriteBackRecord(chanel.Get());
        break;
    }
    case 5: {
        auto list = CRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
        if (ReadRecord(*list, file))
            WriteBackRecord(list.Get());
        break;
    }
    case 6: {
        CGColorLine line;
        if (ReadRecord(line, file))
            WriteBackRecord(&line);
        break;
    }
    case 7: {
        CGControlBinding binding;
        if (ReadRecord(binding, file))
            WriteBackRecord(&binding);
        break;
    }
    default:
        ReadEffectFile(file);
        break;
    }
    return 0;
}
