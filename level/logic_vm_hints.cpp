// Hints: on demand, auto-hint rounds, highlights and the hidden-object test
// report. Until they are installed there is never anything to show.

#include "level/logic_vm.h"

namespace QX20 {

bool CGLogicVM::DoHint() { return false; }

bool CGLogicVM::StartAutoHintRound()
{
    ++m_nHintRound;
    return false;
}

bool CGLogicVM::NextAutoHintStep() { return false; }

void CGLogicVM::HideHintObjects(CGLevelFrame*) {}

bool CGLogicVM::ShowTextHint(const char16_t*, float, float) { return false; }

bool CGLogicVM::ReportHOTestFind(CGLevelObject*) { return false; }

} // namespace QX20
