// The core records; the first byte picks the reader: geometry (with its
// material), materials, scalar and vector curves, message channels, message
// lists, colour lines, control bindings and the graphics device's effect
// files. What reads is written back; geometry and materials are then drawn
// once on the headless device.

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
#include "fuzz/headless_renderer.h"
#include "platform/gfx/gfx_effect.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/material.h"

using namespace QX20;

namespace {

// The records read through a CGRecord are written back through one.
template <class T>
void WriteBackRecord(const T* record)
{
    // out.bin is created in the per-input data folder. A null record, or a file that cannot be
    // created, writes nothing.
    CGFile out;
    if (record && out.Create(u"out.bin"))
        WriteRecord(*record, out);
}

// The whole input is handed to D3DXCreateEffect as effect source on the headless device. Both
// outputs start null, so only what the call filled in is released.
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

// A geometry is drawn as the program draws its pictures: built on the
// renderer with its material, drawn once.
void DrawGeometry(CGExpGeometry* geometry)
{
    // Without a headless renderer there is nothing to build on, and the geometry is only read and
    // written back.
    CQXRenderer* renderer = qxfuzz::HeadlessRenderer();
    if (!geometry || !renderer)
        return;
    auto drawn = CRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    // The geometry is drawn only when it builds from the read geometry. Clear runs in either case
    // before the reference is dropped.
    if (drawn->InitFromGeometry(geometry, renderer, true))
        qxfuzz::DrawOnce([&](CQXRenderer* r) { drawn->Draw(r); });
    drawn->Clear();
}

void DrawMaterial(CGExpMaterial* description)
{
    CQXRenderer* renderer = qxfuzz::HeadlessRenderer();
    if (!description || !renderer)
        return;
    // Adopt takes the material CreateRendererMaterial returns. A null result draws nothing, and
    // otherwise the material fills a 300 by 200 rectangle at (10, 10), white, with the full 0 to 1
    // texture range.
    auto material = CRefPtr<CQXRMaterial>::Adopt(CreateRendererMaterial(description, renderer, true));
    if (material)
        qxfuzz::DrawOnce([&](CQXRenderer* r) {
            r->DrawMaterialRect(material.Get(), CGRect{10, 10, 300, 200}, 0xFFFFFFFFu, CGRect{0, 0, 1, 1});
        });
}

} // namespace

// pick % 9 chooses the reader: values 0 to 7 read records and 8 reads effect files. For example, a
// first byte of 17 gives 17 % 9 = 8, the effect file path. An empty input gives pick 0, geometry.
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
        // Cases 0 to 4 build the object through a reader function that can return null.
        // WriteBackRecord and the draws skip a null result.
        CGRecord r(file, CGRecord::Mode::Read);
        auto geometry = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r));
        WriteBackRecord(geometry.Get());
        DrawGeometry(geometry.Get());
        break;
    }
    case 1: {
        CGRecord r(file, CGRecord::Mode::Read);
        auto material = CRefPtr<CGExpMaterial>::Adopt(ReadExpMaterial(r));
        WriteBackRecord(material.Get());
        DrawMaterial(material.Get());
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
        // Cases 5 to 7 read into an object made here. They write back only when ReadRecord reports
        // success, because the object exists even when reading fails.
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
    // FreeUnused runs after every reader, including those that returned early from a failed read.
    qxfuzz::FreeUnused();
    return 0;
}
