// The sample window: a centred dialog whose panel holds a nested group and
// an empty sound palette, written with the GUI's own writers. The window's id
// is its file name, as the manager finds open windows by it.

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "gui/gui_container.h"
#include "gui/gui_register.h"
#include "gui/gui_wnd.h"
#include "sample_data.h"

namespace sampledata {

bool WriteGUIData()
{
    using namespace QX20;
    RegisterGUIControls();
    auto wnd = CRefPtr<CGUIWnd3>::Adopt(new CGUIWnd3());
    wnd->SetID(u"wnd_sample.wnd");
    wnd->m_nGUIWndFlags = kGUIWnd_ScreenCentered | kGUIWnd_ShadeOther | kGUIWnd_Topmost | kGUIWnd_ModalMode;
    wnd->EnableSoundPalette(true);
    auto panel = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    panel->SetID(u"panel");
    panel->m_vPos = {40.0f, 30.0f, -1.0f};
    panel->ModifyMsgEventFlags(0, kGUIMsgEvent_NeedMouseClick);
    auto group = CRefPtr<CGUIContainer3>::Adopt(new CGUIContainer3());
    group->SetID(u"group");
    group->CreateMsgQueue();
    bool ok = panel->AddChild(group.Get()) && wnd->AddChild(panel.Get());
    CGFile file;
    ok = ok && file.Create(u"wnd_sample.wnd") && RunRecord(file, CGRecord::Mode::Write, [&](CGRecord& r) {
             return wnd->Serialize(r);
         });
    wnd->Clear();
    return ok;
}

} // namespace sampledata
