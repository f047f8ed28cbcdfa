// A stand-in for the interface sounds until the application shell plays them.

#include "game/main_logic.h"

bool CMainLogic::PlayInterfaceSound(int index) {
    return index >= 0 && index < kInterfaceSoundCount && m_arrInterfaceSounds[index] != nullptr;
}
