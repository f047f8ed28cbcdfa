// Click, drag, hover and the cursor choice: the mouse passes over the active
// frame and the root (inventory) frame.

#include "level/logic_vm.h"

namespace QX20 {

bool CGLogicVM::UpdateMouseCursor(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseMove(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseLBtnDown(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseLBtnUp(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseRBtnDown(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseRBtnUp(float, float, uint32_t) { return false; }
bool CGLogicVM::OnMouseHover(float, float, uint32_t) { return false; }
void CGLogicVM::SetMousePos(float x, float y) { m_vMousePos = {x, y}; }
bool CGLogicVM::FrameMouseMove(CGLevelFrame*, float, float, uint32_t) { return false; }
uint32_t CGLogicVM::FrameMouseLBtnDown(CGLevelFrame*, float, float, uint32_t) { return 0; }
bool CGLogicVM::FrameMouseLBtnUp(CGLevelFrame*, float, float, uint32_t) { return false; }
bool CGLogicVM::FrameMouseRBtnDown(CGLevelFrame*, float, float, uint32_t) { return false; }
bool CGLogicVM::FrameMouseRBtnUp(CGLevelFrame*, float, float, uint32_t) { return false; }
bool CGLogicVM::FrameMouseHover(CGLevelFrame*, float, float, uint32_t) { return false; }
bool CGLogicVM::UpdateFrameMouseCursor(CGLevelFrame*, float, float, uint32_t) { return false; }
uint32_t CGLogicVM::ClickObject(CGLevelObject*, CGLevelFrame*, float, float, uint32_t) { return 0; }
uint32_t CGLogicVM::DropObjectOn(CGLevelObject*, CGLevelFrame*, float, float, uint32_t) { return 0; }
CGLogicPredicate* CGLogicVM::FindClickPredicate(CGLevelObject*, CGLevelFrame** outFrame)
{
    if (outFrame)
        *outFrame = nullptr;
    return nullptr;
}
CGLogicPredicate* CGLogicVM::FindDragPredicate(CGLevelObject*, CGLevelObject*, CGLevelFrame** outFrame)
{
    if (outFrame)
        *outFrame = nullptr;
    return nullptr;
}
void CGLogicVM::SetHoverObject(CGLevelObject*, float, float, uint32_t) {}

} // namespace QX20
