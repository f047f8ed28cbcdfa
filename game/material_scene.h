#pragma once
// The entry's sample scene drawn with every renderer material kind: the
// background (simple), a mask over two pictures, a glow (particle), a waving
// picture, an electric strip and a spot light at the mouse over everything.

#include <cstdint>

#include "render/render_callback.h"

namespace QX20 {
class CQXRMaterial;
class CQXRenderer;
} // namespace QX20

class CMaterialScene {
public:
    CMaterialScene() = default;
    ~CMaterialScene() { Release(); }
    CMaterialScene(const CMaterialScene&) = delete;
    CMaterialScene& operator=(const CMaterialScene&) = delete;

    // Makes the materials from descriptions; a kind that cannot be made is left out.
    void Create(QX20::CQXRenderer* renderer);
    // Under the pictures: the background.
    void DrawBackground(QX20::CQXRenderer* renderer);
    // Over the pictures: the rest, the spot light last.
    void DrawOverlay(QX20::CQXRenderer* renderer);
    void Release();
    // Device loss and mode switches: every material's resources of the class.
    void OnReleaseResources(QX20::EDXResourceType type);
    void OnCreateResources(QX20::EDXResourceType type);

private:
    enum { kBackground, kMask, kGlow, kWave, kElectric, kSpotLight, kCount };
    QX20::CQXRMaterial* m_arrMaterials[kCount] = {};  // counted
    float m_fBackgroundU = 1.0f, m_fBackgroundV = 1.0f;
};
