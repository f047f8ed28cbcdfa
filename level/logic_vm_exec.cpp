// The system command executor: command events, created and cloned objects,
// level-wide variable operations, dialogs from templates, rule events and
// system commands.

#include "level/event.h"
#include "level/event_kinds.h"
#include "level/logic_vm.h"

namespace QX20 {

bool CGLogicVM::ExecSystemEvent(CGLevelFrame*, CGEvent*) { return false; }
bool CGLogicVM::ExecDeleteObjectEvent(CGLevelFrame*, CGEvent*) { return false; }
bool CGLogicVM::ExecDeleteObjectEventLOID(CGLevelFrame*, CGEvent*, const char16_t*) { return false; }
bool CGLogicVM::ExecSysEventSetObjectPos(int32_t, CGLevelFrame*, CGLevelObject*, float, float, float,
                                         const char16_t*)
{
    return false;
}
bool CGLogicVM::ExecAddTargetEvent(CGLevelFrame*, CGEvent*) { return false; }
bool CGLogicVM::ExecDelTargetEvent(CGLevelFrame*, CGEvent*) { return false; }
bool CGLogicVM::ExecRuleEvent(CGLevelFrame*, CGEvent*) { return false; }
CGLevelObject* CGLogicVM::FindTemplateObject(int32_t, bool, const char16_t*) { return nullptr; }
bool CGLogicVM::ShowDefaultDialog(const char16_t*, const char16_t*, float, float, const char16_t*, bool, bool,
                                  const char16_t*)
{
    return false;
}
bool CGLogicVM::DoSkip() { return false; }
bool CGLogicVM::DoHelp() { return false; }
bool CGLogicVM::DoBack() { return false; }

} // namespace QX20
