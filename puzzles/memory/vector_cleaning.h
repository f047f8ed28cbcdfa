#pragma once
// Rubbing clean: a picture lies over the scene and the player rubs it away
// with the left button held. A soft round pen lowers the opacity of the
// picture's vertices around the pointer; bursts and a rubbing sound follow
// the rubbing at most once per delay each. A release of the button, or the
// pointer leaving the game rectangle, measures the cleaned share (one minus
// the mean vertex opacity); at the completion share the rest vanishes and the
// puzzle is solved. Built for 10015 and 10016 alike; always reports 10015.

#include <cstdint>

#include "effects/particle_system_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/kit/pointer_tools.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CParticleSystem;

class CGGameVectorCleaningLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr uint32_t kFlags = 0x60000006u;
    static constexpr uint32_t kAvailableFlags = 0x7C000007u;
    static constexpr uint32_t kClearedFlags = 0x40000006u;
    static constexpr uint32_t kClearedAvailableFlags = 0x58000007u;

    CGGameVectorCleaningLevelObject();
    ~CGGameVectorCleaningLevelObject() override;

    int GetClassID() const override { return 0; }
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    bool IsAlive() const override { return true; }
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // A fresh start: countdowns, share and counter back to 0, the whole
    // picture opaque. Logic flags and placed bursts stay.
    void InitGame();
    // A solved record: share 1, no picture; no flag changes.
    void ShowSolved();
    // One rub at a point of the level; false once the share is reached.
    bool RubAt(float x, float y);
    // Measures the cleaned share and solves at the completion share.
    void CheckSolved();
    // Loads the cursor picture when none is held and sizes it from the image.
    void BuildCursor();
    void ReloadCursor();

    bool IsSolved() const { return m_blSolved; }
    bool IsHover() const { return m_blHover; }
    float GetRubCounter() const { return m_fRubCounter; }
    const CGPSInstanceArray& GetBursts() const { return m_arrBursts; }
    const CGCursorPicture& GetCursor() const { return m_cursor; }
    CGBassSound* PeekSound() const { return m_snd.Peek(); }

    QX_DECLARE_EDIT_PARAMS();

    float m_fSndEffectDelay = 0.5f;
    float m_fPSEffectDelay = 0.1f;
    CParticleSystem* m_pEffectPS = nullptr;  // counted
    CGString m_strSndFilename;
    float m_fPenRadius = 32.0f;
    float m_fPenAlphaValue = 0.35f;
    float m_fCompleteValue = 0.8f;
    float m_fCurValue = 0.0f;
    CGString m_strCursorFilename;
    CGVector3 m_vCursorHotPoint;
    CGExpSimpleGeometryR* m_pGeom = nullptr;  // counted

private:
    // The kit's rate limits: the interval is the delay, the wait the countdown.
    CGRateLimit m_sndLimit{0.5f, 0.0f};
    CGRateLimit m_burstLimit{0.1f, 0.0f};
    bool m_blSolved = false;
    bool m_blHover = false;
    float m_fRubCounter = 0.0f;
    float m_fMouseX = 0.0f;
    float m_fMouseY = 0.0f;
    CGPSInstanceArray m_arrBursts;
    CGCursorPicture m_cursor;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGSoundHolder m_snd{m_strSndFilename};
    // The picture, the template, the bursts and the cursor picture, as the
    // device comes and goes.
};

} // namespace QX20
