// The engine's input, hint, dialog and channel entry points. The click and
// drag logic, hints and the system executor that answer them come later;
// meanwhile nothing is consumed and nothing is shown.

#include "level/logic_vm.h"

namespace QX20 {

bool CGLogicVM::UpdateMouseCursor(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseMove(float, float) { return false; }
bool CGLogicVM::OnMouseLBtnDown(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseLBtnUp(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseRBtnDown(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseRBtnUp(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseHover(float, float) { return false; }
bool CGLogicVM::ExecChanelData(CGChanelData*, int32_t) { return false; }
bool CGLogicVM::ShowDefaultDialog(CGLevelFrame*, const char16_t*, const char16_t*, float, float, const char16_t*)
{
    return false;
}
bool CGLogicVM::ExecRuleEvent(CGEvent*, CGLevelFrame*) { return false; }

} // namespace QX20
