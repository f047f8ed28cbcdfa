#pragma once
// The effects the entry plays until the application object runs the game:
// the misclick effect from "click_penalty.gef", placed and restarted at each
// misclick and drawn in screen space above everything, and the demo tree
// from "demo.gef" playing in a corner. It is the misclick effect's host: it
// takes "Complete" as the end of the effect, as the application does.

#include "effects/effect.h"

namespace QX20 {
class CQXRenderer;
}

class CEffectShowcase : public QX20::IGEffectExternalHandler {
public:
    CEffectShowcase() = default;
    CEffectShowcase(const CEffectShowcase&) = delete;
    CEffectShowcase& operator=(const CEffectShowcase&) = delete;
    virtual ~CEffectShowcase() { Release(); }

    // Both trees from the data folder (the renderer's, else the current
    // folder); false when the misclick effect cannot be loaded (the demo is optional).
    bool Load(QX20::CQXRenderer* renderer);
    // Places "R.CLICK.c_click" at the point (virtual screen) and restarts the effect.
    void OnMisclick(float x, float y);
    void Update(float dt);
    // The misclick effect under an identity world matrix; the demo at `corner`.
    void Draw(QX20::CQXRenderer* renderer, const QX20::CGVector3& corner);
    // Breaks both trees apart and lets them go.
    void Release();
    // Device loss and mode switches: both trees' resources of the class.
    void OnReleaseResources(QX20::EDXResourceType type);
    void OnCreateResources(QX20::EDXResourceType type);

    QX20::CGEffect* GetClickEffect() const { return m_pClick; }
    QX20::CGEffect* GetDemoEffect() const { return m_pDemo; }
    int GetCompletedCount() const { return m_nCompleted; }

    // IGEffectExternalHandler
    void OnDetach() override {}
    void OnEffectEvent(QX20::CGEffect* sender, QX20::CGEffectEvent* event) override;

private:
    QX20::CGEffect* m_pClick = nullptr;  // counted
    QX20::CGEffect* m_pDemo = nullptr;   // counted
    int m_nCompleted = 0;
};
