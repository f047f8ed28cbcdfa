#pragma once
// Effects drawn over the whole frame: the base keeps the renderer and a
// state; the fade darkens the screen to black or clears it again, and the
// application draws it last in every frame while a fade runs.

#include <cstdint>

#include "core/math.h"
#include "core/ref_counter.h"

namespace QX20 {

class CQXRenderer;

class CQXRPostEffect : public CRefCounter {
public:
    CQXRPostEffect() = default;
    ~CQXRPostEffect() override;
    CQXRPostEffect(const CQXRPostEffect&) = delete;
    CQXRPostEffect& operator=(const CQXRPostEffect&) = delete;

    // Drops the renderer reference.
    virtual void Clear();
    virtual void Update(float dt);
    virtual bool PreRender();
    virtual bool PostRender();

    // Keeps a reference to the new renderer and drops the old one.
    void SetRenderer(CQXRenderer* renderer);
    CQXRenderer* GetRenderer() const { return m_pRenderer; }
    uint32_t GetState() const { return m_nState; }

protected:
    CQXRenderer* m_pRenderer = nullptr;
    uint32_t m_nState = 0;
};

// Fade states.
constexpr uint32_t kQXRFadeRunning = 0;
constexpr uint32_t kQXRFadeFinished = 1;  // reached its end in this update
constexpr uint32_t kQXRFadeIdle = 2;

class CQXRFadePostEffect : public CQXRPostEffect {
public:
    CQXRFadePostEffect() = default;

    // From colour: the black clears in 1 / 1.2 s; to colour: the screen turns black in 0.5 s.
    void StartFade(bool fromColor);
    void Update(float dt) override;
    // Black with the current alpha over the whole virtual screen; false without a renderer.
    bool PostRender() override;

    bool IsFromColor() const { return m_blFromColor; }
    float GetSpeed() const { return m_fSpeed; }
    const CGColor& GetColor() const { return m_Color; }

private:
    bool m_blFromColor = true;
    float m_fSpeed = 1.0f;  // alpha units per second
    CGColor m_Color;         // black; its alpha is the fade
};

} // namespace QX20
