// The replace and fly-to-inventory executors. Until they are installed no
// template is ever found.

#include "level/logic_vm.h"

namespace QX20 {

bool CGLogicVM::ExecReplaceLOEvent(CGReplaceLOEvent*) { return false; }
bool CGLogicVM::ExecAutoReplaceLOEvent(CGAutoReplaceLOEvent*) { return false; }
bool CGLogicVM::ExecAddToInventoryEvent(CGAddToInventoryEvent*) { return false; }
bool CGLogicVM::ExecAutoAddToInventoryEvent(CGAutoAddToInventoryEvent*) { return false; }

} // namespace QX20
