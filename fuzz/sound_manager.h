#pragma once
// A sound manager without a device for one input. Its cache and the sounds in
// it hold each other, so it is cleaned up before it is let go; declare it
// before whatever reads with it, so that goes first.

#include "render/sound/snd_manager.h"

namespace qxfuzz {

class SoundManager {
public:
    SoundManager() : m_pManager(new QX20::CGSndManager) {}
    ~SoundManager()
    {
        m_pManager->CleanUp();
        m_pManager->Release();
    }
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    QX20::CGSndManager* Get() const { return m_pManager; }

private:
    QX20::CGSndManager* m_pManager;
};

} // namespace qxfuzz
