// Window files and single control records through the GUI's class table: the
// first byte picks (modulo 3) a whole window file read by the manager (0), one
// control record of any registered class (1) or a state-block tree as the
// interface-state file holds it (2). What reads is written back; a control or
// window is updated a few steps, drawn once on the headless device and closed
// as the manager closes windows.

#include <memory>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "fuzz/fuzz_common.h"
#include "fuzz/headless_renderer.h"
#include "fuzz/sound_manager.h"
#include "gui/gui_control.h"
#include "gui/gui_data_block.h"
#include "gui/gui_manager.h"
#include "gui/gui_register.h"
#include "hud/hud_register.h"
#include "gui/gui_wnd.h"
#include "render/renderer.h"

using namespace QX20;

namespace {

void WriteBack(CGUIControl3& control)
{
    CGFile out;
    if (out.Create(u"out.bin")) {
        CGRecord w(out, CGRecord::Mode::Write);
        control.Serialize(w);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterGUIControls(), RegisterHUDControls(), true);
    (void)registered;
    qxfuzz::BeginInput();
    qxfuzz::Input in{data, size};
    const int pick = in.TakeByte() % 3;
    CGFile file;
    if (!qxfuzz::OpenInput(file, in.data, in.size))
        return 0;
    if (pick == 2) {
        std::unique_ptr<CGUIControlDataBlock> tree;
        RunRecord(file, CGRecord::Mode::Read, [&](CGRecord& r) {
            tree.reset(CGUIControlDataBlock::ReadBlock(r));
            return tree != nullptr;
        });
        if (tree) {
            CGFile out;
            if (out.Create(u"out.bin"))
                RunRecord(out, CGRecord::Mode::Write, [&](CGRecord& w) { return tree->Write(w); });
        }
        qxfuzz::FreeUnused();
        return 0;
    }
    const bool wholeWindow = pick == 0;
    CQXRenderer* renderer = qxfuzz::HeadlessRenderer();
    qxfuzz::SoundManager sound;
    auto manager = CRefPtr<CGUIManager3>::Adopt(new CGUIManager3());
    manager->Init(renderer, sound.Get(), qxfuzz::DataFolder());
    manager->SetScreenRect(0, 0, 1024, 768);
    if (wholeWindow) {
        auto wnd = CRefPtr<CGUIWnd3>::Adopt(manager->ReadWindow(file, 0, u"input.bin"));
        if (wnd) {
            WriteBack(*wnd);
            for (int i = 0; i < 3; ++i)
                manager->Update(0.05f);
            if (renderer)
                qxfuzz::DrawOnce([&](CQXRenderer*) {
                    manager->Draw();
                    manager->DrawSystemTopmost();
                });
            manager->CloseWindow(wnd.Get());
        }
    } else {
        CGRecord r(file, CGRecord::Mode::Read, {.pRenderer = renderer, .pSoundManager = sound.Get()});
        auto control = CRefPtr<CGUIControl3>::Adopt(LoadChild(nullptr, r));
        if (control) {
            WriteBack(*control);
            for (int i = 0; i < 3; ++i)
                control->Update(0.05f);
            if (renderer)
                qxfuzz::DrawOnce([&](CQXRenderer* rr) {
                    control->Draw(rr);
                    control->DrawOverlay(rr);
                });
            // Children link back to their parents: only a clear frees the tree.
            control->Clear();
        }
    }
    manager->CleanUp();
    manager.Reset();
    qxfuzz::FreeUnused();
    return 0;
}
