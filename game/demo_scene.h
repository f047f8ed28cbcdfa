#pragma once
// The entry's sample scene, shown until the application object runs the game:
// the sample pictures from the texture cache, the material scene, the sample
// four-state button, the sample font with a wrapped paragraph (and the frame
// counter), the sample effects, the misclick and demo effect trees, all
// coming in from black under the screen fade. Positions are on the virtual
// screen.

#include "core/math.h"
#include "game/effect_showcase.h"
#include "game/material_scene.h"
#include "game/resource_user.h"
#include "game/sample_effects.h"
#include "render/text_layout.h"

namespace QX20 {
class CGButton;
class CGImgFontR;
class CQXRenderer;
class CQXRFadePostEffect;
class CQXRTexture;
} // namespace QX20

class CDemoScene final : public IResourceUser {
public:
    CDemoScene() = default;
    ~CDemoScene() { Release(); }
    CDemoScene(const CDemoScene&) = delete;
    CDemoScene& operator=(const CDemoScene&) = delete;

    // Loads everything from the data folder and starts the fade in; what is
    // missing is logged and left out.
    void Load(QX20::CQXRenderer* renderer);
    // Lets go of everything (before the renderer and the sound manager go).
    void Release();

    void Update(float dt);
    // One frame, presented: the pictures, the glow crossing the screen with a
    // frame and a line (placed by the frame number), the effects and the text.
    void DrawFrame(long frame);

    void OnMouseMove(float x, float y, bool leftHeld);
    void OnLButtonDown(float x, float y);
    // Whether the press made a click on the button.
    bool OnLButtonUp(float x, float y);
    void OnRButtonDown(float x, float y);
    void OnMouseLeave();

    // IResourceUser: the materials, the button and the effects. The pictures
    // are managed and survive; the renderer carries the font through.
    void OnFreeResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;
    void OnRecreateResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type) override;

private:
    struct Picture {
        const char16_t* file;
        const char16_t* alphaFile;
        QX20::CGRect place;
        bool crossing;  // moves across the screen with a frame and a line
        QX20::CQXRTexture* texture;  // a cache reference
    };

    void LoadPictures();
    void LoadButton();
    void LoadFont();
    void DrawPicture(const Picture& p, const QX20::CGRect& place, uint32_t argb);
    void DrawText();

    QX20::CQXRenderer* m_pRenderer = nullptr;  // not held: lives longer
    Picture m_Pictures[4] = {};
    CMaterialScene m_MaterialScene;
    QX20::CGButton* m_pButton = nullptr;  // counted
    QX20::CGImgFontR* m_pFont = nullptr;  // counted
    QX20::CGTextLayout m_Paragraph;
    CSampleEffects m_Effects;
    CEffectShowcase m_EffectTrees;
    QX20::CQXRFadePostEffect* m_pFade = nullptr;  // counted
};
