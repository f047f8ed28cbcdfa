// The sample window's slider and its progress bar.

#include "devhosts/gui_sample_controls.h"

#include <bit>

#include "core/gui_message_array.h"
#include "core/ref_counter.h"
#include "gui/gui_control.h"
#include "gui/gui_progress_bar.h"

bool MoveSampleBar(QX20::CGUIControl3* window, const QX20::CGUIMsg3& msg)
{
    using namespace QX20;
    const bool change =
        msg.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePos || msg.m_nMsgID == c_nGUIMsg3_RangeCtrlChangePosMouseUp;
    if (!window || !change || !msg.m_strCtrlID.Equals(u"range_sample"))
        return false;
    CRefPtr<CGUIControl3> found = CRefPtr<CGUIControl3>::Adopt(window->FindChild(u"progress_sample"));
    auto* bar = dynamic_cast<CGUIProgressBar3*>(found.Get());
    if (!bar)
        return false;
    // The slider's value travels as the bits of the message's flags.
    bar->SetPos(std::bit_cast<float>(msg.m_nFlags));
    return true;
}
