/*
 * Drives the sample scene. Load fills a fixed table of pictures, the material scene, a button read
 * from a record file, a font with a wrapped paragraph, two effect sets and a fade; each part that
 * fails is logged and left empty. Update advances the fade and the effects. DrawFrame draws every
 * part in a fixed back-to-front order inside one scene and presents it. The mouse handlers pass
 * input on to the button and the effects. Release empties every part; Load calls it first and the
 * destructor calls it again.
 */
#include "game/demo_scene.h"

#include "core/log.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "render/font_loader.h"
#include "render/geometry_button.h"
#include "render/img_font_r.h"
#include "render/post_effect.h"
#include "render/renderer.h"
#include "render/texture.h"

using QX20::CGRect;
using QX20::CGVector3;

namespace {

// The background and the material pictures come from the material scene.
// The badge exists only under its fallback name and the panel takes its
// alpha from a file of its own.
struct PictureSpec {
    const char16_t* file;
    // Null for the three pictures whose file has no separate alpha file.
    const char16_t* alphaFile;
    CGRect place;
    // True only for the glow, which DrawFrame moves along x each frame while keeping its top and
    // bottom.
    bool crossing;
};
// One entry per slot of m_Pictures, in the same order: LoadPictures indexes both with the same i,
// so the table may hold at most four entries.
constexpr PictureSpec kPictures[] = {
    {u"panel.jpg", u"panel_alpha.png", {80, 420, 380, 645}, false},
    {u"sign.png", nullptr, {620, 80, 876, 208}, false},
    {u"badge.png", nullptr, {460, 470, 556, 566}, false},
    {u"glow.png", nullptr, {0, 240, 128, 368}, true},
};

const CGRect kParagraphRect{60, 56, 540, 230};
constexpr const char16_t* kParagraphText =
    u"Vesk Brimmel draws its text from a bitmap font of its own: every glyph comes from one atlas, "
    u"lines wrap at blanks, and each line gets a dark outline and a soft shadow.\nLong words such as "
    u"Extraordinarily-long-hyphenated-names are split where they overflow.";

// Where the demo effect tree plays.
constexpr CGVector3 kDemoCorner{920.0f, 680.0f, 0.0f};

} // namespace

// Release runs first, so calling Load again replaces everything. With a null renderer the scene
// stays empty and DrawFrame returns at once.
void CDemoScene::Load(QX20::CQXRenderer* renderer)
{
    Release();
    m_pRenderer = renderer;
    if (!renderer)
        return;
    LoadPictures();
    m_MaterialScene.Create(renderer);
    LoadButton();
    m_Effects.Load(renderer);
    LoadFont();
    // Selected again before the effect trees load, as LoadPictures and LoadButton do before their
    // own reads.
    renderer->SetDataFolder();
    m_EffectTrees.Load(renderer);
    m_pFade = new QX20::CQXRFadePostEffect;
    m_pFade->SetRenderer(renderer);
    // Once the fade has started, DrawFrame brackets the scene with PreRender and PostRender only
    // while the fade's state is not idle.
    m_pFade->StartFade(true);
}

// English first: the sign has a copy there.
void CDemoScene::LoadPictures()
{
    m_pRenderer->SetDataFolder();
    const DWORD filter = m_pRenderer->GetDefaultTextureFilter();
    for (size_t i = 0; i < std::size(kPictures); ++i) {
        const PictureSpec& spec = kPictures[i];
        Picture& p = m_Pictures[i];
        // The whole entry is rewritten with its texture reset to null, so a failed load leaves a
        // null texture that DrawPicture skips.
        p = {spec.file, spec.alphaFile, spec.place, spec.crossing, nullptr};
        // The default filter is passed for both filter arguments.
        p.texture = m_pRenderer->CreateTextureFromFile(0, qxplat::D3DPOOL_MANAGED, true, p.file, p.alphaFile, filter,
                                                       filter);
        // A missing picture is logged and the loop goes on with the next one.
        if (!p.texture)
            QX20::WriteLogLine(nullptr, u"The sample picture %s could not be loaded", p.file);
    }
}

// Its pictures are made at once.
void CDemoScene::LoadButton()
{
    m_pRenderer->SetDataFolder();
    auto* button = new QX20::CGButton;
    const QX20::CGRecordContext context{.pRenderer = m_pRenderer, .blLoadNow = true};
    // The context asks for the button's pictures to load now. The lambda hands the record to the
    // button's Serialize, whose result decides success.
    if (!QX20::ReadRecordFile(u"sample_button.btn", context,
                              [button](QX20::CGRecord& r) { return button->Serialize(r); })) {
        QX20::WriteLogLine(nullptr, u"The sample button could not be loaded");
        // The half-read button is released and m_pButton stays null, as Release left it, so every
        // button call below is skipped.
        button->Release();
        return;
    }
    m_pButton = button;
}

// Found by its name in the language's font table. The renderer shows its frame
// counter in it too and carries it through device loss.
void CDemoScene::LoadFont()
{
    QX20::CStrLocTable fonts;
    // The font file is the table's "default" value. A table that fails to load or lacks the key
    // gives null, and no font is loaded.
    const char16_t* file = fonts.Load(u"fonts.loc", false) ? fonts.GetValue(u"default") : nullptr;
    m_pFont = file ? QX20::LoadImgFontR(m_pRenderer, file) : nullptr;
    if (!m_pFont) {
        QX20::WriteLogLine(nullptr, u"The sample font could not be loaded");
        return;
    }
    // Only a loaded font reaches the frame counter and the paragraph; without one, DrawText draws
    // nothing.
    m_pRenderer->SetFpsFont(m_pFont);
    // The wrap width comes from the same rectangle DrawText draws the paragraph into.
    m_Paragraph.SetWrapWidth(kParagraphRect.Width());
    m_Paragraph.SetText(m_pFont, kParagraphText);
}

void CDemoScene::Release()
{
    // The effects' sounds go before the sound manager, which the caller releases after this.
    m_Effects.Release();
    m_EffectTrees.Release();
    // ReleaseAndNull nulls each pointer, so a second Release (the destructor after an explicit
    // one) finds nothing left to drop through these.
    QX20::ReleaseAndNull(m_pFade);
    for (Picture& p : m_Pictures)
        QX20::ReleaseAndNull(p.texture);
    m_MaterialScene.Release();
    QX20::ReleaseAndNull(m_pButton);
    m_Paragraph.Clear();
    // The renderer keeps its own reference for the frame counter.
    QX20::ReleaseAndNull(m_pFont);
    m_pRenderer = nullptr;
}

void CDemoScene::OnFreeResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type)
{
    // The pictures are left out. The material scene, the button and both effect sets drop
    // resources of this type, in the same order OnRecreateResources restores them.
    m_MaterialScene.OnReleaseResources(type);
    if (m_pButton)
        m_pButton->OnReleaseResources(renderer, type);
    m_Effects.OnReleaseResources(type);
    m_EffectTrees.OnReleaseResources(type);
}

void CDemoScene::OnRecreateResources(QX20::CQXRenderer* renderer, QX20::EDXResourceType type)
{
    m_MaterialScene.OnCreateResources(type);
    if (m_pButton)
        m_pButton->OnCreateResources(renderer, type);
    m_Effects.OnCreateResources(type);
    m_EffectTrees.OnCreateResources(type);
}

void CDemoScene::Update(float dt)
{
    if (m_pFade)
        m_pFade->Update(dt);
    m_EffectTrees.Update(dt);
    m_Effects.Update(dt);
}

void CDemoScene::DrawText()
{
    if (!m_pFont)
        return;
    m_pFont->DrawText(m_pRenderer, u"Text, kerning and the frame counter", 0, 300.0f, 28.0f, 0.0f, 0xFFFFE080u,
                      QX20::kFontHCenter | QX20::kFontDrawShadow);
    m_Paragraph.Draw(m_pRenderer, m_pFont, kParagraphRect, 0, QX20::kFontDrawShadow | QX20::kFontDrawStroke4,
                     0xFFFFFFFFu, 0xFF203040u);
}

// A picture's own part of its surface, into a rectangle.
void CDemoScene::DrawPicture(const Picture& p, const CGRect& place, uint32_t argb)
{
    if (!p.texture || !p.texture->GetD3DTexture())
        return;
    float u = 0, v = 0;
    p.texture->GetUVScale(&u, &v);
    CGRect uv;
    uv.Set(0, 0, u, v);
    m_pRenderer->DrawTexturedRect(p.texture->GetD3DTexture(), place, argb, uv);
}

void CDemoScene::DrawFrame(long frame)
{
    QX20::CQXRenderer* renderer = m_pRenderer;
    if (!renderer)
        return;
    // Cleared before BeginScene. Present below runs even when BeginScene fails.
    renderer->Clear(1.0f);
    // Read once, so PreRender and PostRender stay paired within the frame.
    const bool fading = m_pFade && m_pFade->GetState() != QX20::kQXRFadeIdle;
    if (SUCCEEDED(renderer->BeginScene())) {
        if (fading)
            m_pFade->PreRender();
        renderer->ApplyTransforms();
        // Back to front: fill, background, pictures, overlay, button, effects, effect trees, and
        // the text last so it sits on top.
        renderer->FillScreen(0xFF102030u);
        m_MaterialScene.DrawBackground(renderer);
        for (const Picture& p : m_Pictures) {
            CGRect place = p.place;
            if (p.crossing) {
                // The glow repeats every 896 frames. Frame 1000 gives x = 104, so the glow spans
                // 104 to 232, and its frame and its line at y 400 cover the same span.
                const float x = static_cast<float>(frame % 896);
                place.Set(x, place.top, x + 128, place.bottom);
                renderer->DrawRect(place, 0xFFFFE080u);
                if (p.texture)
                    renderer->DrawTexturedLine(p.texture->GetD3DTexture(), CGVector3{x, 400, 0},
                                               CGVector3{x + 128, 400, 0}, 0xFFFFFFFFu, 8.0f, 128.0f * 128.0f);
            }
            // The crossing picture is drawn after its frame and line, over them; every picture
            // gets a white argb.
            DrawPicture(p, place, 0xFFFFFFFFu);
        }
        m_MaterialScene.DrawOverlay(renderer);
        if (m_pButton)
            m_pButton->Draw(renderer, 1.0f);
        m_Effects.Draw();
        m_EffectTrees.Draw(renderer, kDemoCorner);
        DrawText();
        if (fading)
            m_pFade->PostRender();
        renderer->EndScene();
    }
    renderer->Present(true);
}

void CDemoScene::OnMouseMove(float x, float y, bool leftHeld)
{
    m_Effects.OnMouseMove(x, y);
    if (m_pButton)
        m_pButton->OnMouseMove(x, y, leftHeld ? 1u : 0u);
}

void CDemoScene::OnLButtonDown(float x, float y)
{
    m_Effects.OnClick(x, y);
    if (m_pButton)
        m_pButton->OnMouseDown(x, y, 1u);
}

// Passed an empty mask, since the button is no longer held. False when there is no button.
bool CDemoScene::OnLButtonUp(float x, float y) { return m_pButton && m_pButton->OnMouseUp(x, y, 0u); }

// Right presses go only to the effect trees, as misclicks.
void CDemoScene::OnRButtonDown(float x, float y) { m_EffectTrees.OnMisclick(x, y); }

void CDemoScene::OnMouseLeave()
{
    if (m_pButton)
        m_pButton->OnMouseLeave();
}
