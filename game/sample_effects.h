#pragma once
// The sample scene's effects, drawn by the program entry over its pictures:
// sparks that follow the mouse, the "hand" animation playing in a corner
// (its marker logged the first time), a button over which the cursor
// becomes "hand", and at each click a puff of particles and a one-shot copy
// of the animation, placed where the click was.

#include "core/math.h"
#include "effects/particle_system_list.h"
#include "effects/sprite_anim_list.h"

namespace QX20 {
class CGSpriteAnimation;
class CParticleSystem;
class CQXRenderer;
} // namespace QX20

class CSampleEffects {
public:
    CSampleEffects() = default;
    ~CSampleEffects() { Release(); }
    CSampleEffects(const CSampleEffects&) = delete;
    CSampleEffects& operator=(const CSampleEffects&) = delete;

    // Loads the emitters and the animation from the data folder; what is
    // missing is logged and left out.
    void Load(QX20::CQXRenderer* renderer);
    // Positions on the virtual screen.
    void OnMouseMove(float x, float y);
    void OnClick(float x, float y);
    void Update(float dt);
    // Inside the scene, with the virtual screen's projection set.
    void Draw();
    void Release();
    // Device loss and mode switches: the emitters', their copies' and the animations' resources of the class.
    void OnReleaseResources(QX20::EDXResourceType type);
    void OnCreateResources(QX20::EDXResourceType type);

    static constexpr QX20::CGRect kButton{440.0f, 640.0f, 584.0f, 700.0f, 0.0f};

private:
    static void OnMarker(void* user);

    QX20::CQXRenderer* m_pRenderer = nullptr;  // not held: lives longer
    QX20::CParticleSystem* m_pSparks = nullptr;  // counted
    QX20::CParticleSystem* m_pPuff = nullptr;    // counted, copied at every click
    QX20::CGSpriteAnimation* m_pHand = nullptr;  // counted
    QX20::CGPSInstanceArray m_arrPuffs;
    QX20::CGSpriteAnimInstanceArray m_arrShots;
    bool m_blOverButton = false;
    bool m_blMarkerLogged = false;
};
