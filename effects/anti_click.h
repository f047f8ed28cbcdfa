#pragma once
// The misclick penalty's effect holder: the tree of "click_penalty.gef",
// placed at the click and restarted for each penalty, drawn in screen space
// above everything; it is the tree's external handler and takes the tree's
// completion event as the penalty's end.

#include "effects/effect.h"

namespace QX20 {
class CQXRenderer;
}

class CAntiClickeffect : public QX20::IGEffectExternalHandler {
public:
    CAntiClickeffect() = default;
    CAntiClickeffect(const CAntiClickeffect&) = delete;
    CAntiClickeffect& operator=(const CAntiClickeffect&) = delete;
    virtual ~CAntiClickeffect() { Clear(); }

    // "click_penalty.gef" from the data folder (the renderer's, else the
    // current folder), with this holder as its handler; false when it cannot
    // be loaded (the penalty then only ends at once).
    bool Load(QX20::CQXRenderer* renderer);
    // Places "R.CLICK.c_click" at the point (virtual screen) and restarts the
    // tree; an end reported while it restarts does not count.
    void Start(float x, float y);
    // A tree that stopped (dead or paused) is not updated.
    void Update(float dt);
    // Under an identity world matrix, the renderer's transform kept.
    void Draw(QX20::CQXRenderer* renderer);
    // Breaks the tree apart and lets it go.
    void Clear();
    // Device loss and mode switches: the tree's resources of the class.
    void OnReleaseResources(QX20::EDXResourceType type);
    void OnCreateResources(QX20::EDXResourceType type);

    QX20::CGEffect* PeekEffect() const { return m_pEffect; }

    // IGEffectExternalHandler
    void OnDetach() override {}
    void OnEffectEvent(QX20::CGEffect* sender, QX20::CGEffectEvent* event) override;

    QX20::CGEffect* m_pEffect = nullptr;  // counted
    bool m_blEnded = false;               // the tree reported its end
};
