// A frame's mouse operations for a HUD control that shows the frame (the
// inventory) and passes its input itself.

#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_vm.h"

namespace QX20 {

namespace {

// The frame's engine (counted) when its level takes input; null otherwise.
CRefPtr<CGLogicVM> InputEngine(const CGLevelFrame* frame)
{
    CGLevel* level = frame->PeekLevel();
    if (!level || !level->m_blEnabled)
        return {};
    return CRefPtr<CGLogicVM>::Share(frame->PeekLogicVM());
}

} // namespace

bool CGLevelFrame::OnMouseMove(float x, float y, uint32_t keys)
{
    CRefPtr<CGLogicVM> vm = InputEngine(this);
    return vm && vm->FrameMouseMove(this, x, y, keys);
}

bool CGLevelFrame::OnMouseLBtnDown(float x, float y, uint32_t keys)
{
    CRefPtr<CGLogicVM> vm = InputEngine(this);
    return vm && vm->FrameMouseLBtnDown(this, x, y, keys) != 0;
}

bool CGLevelFrame::OnMouseLBtnUp(float x, float y, uint32_t keys)
{
    CRefPtr<CGLogicVM> vm = InputEngine(this);
    return vm && vm->FrameMouseLBtnUp(this, x, y, keys);
}

bool CGLevelFrame::OnMouseRBtnDown(float x, float y, uint32_t keys)
{
    CRefPtr<CGLogicVM> vm = InputEngine(this);
    return vm && vm->FrameMouseRBtnDown(this, x, y, keys);
}

bool CGLevelFrame::OnMouseRBtnUp(float x, float y, uint32_t keys)
{
    CRefPtr<CGLogicVM> vm = InputEngine(this);
    return vm && vm->FrameMouseRBtnUp(this, x, y, keys);
}

} // namespace QX20
