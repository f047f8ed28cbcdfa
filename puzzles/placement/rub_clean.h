#pragma once
// A picture rubbed clean: a mask material shows its top picture where an
// 8-bit coverage mask is empty and its bottom picture where it is full.
// Pressing and dragging stamps a pen image into the mask; dust bursts and a
// rubbing sound follow the pen, each at its own limited rate. On release (or
// when the pointer leaves) with the required share covered, the rest is
// cleaned at once and the puzzle signals solved.
//
// The rub progress is not stored: a record read back is either clean (its
// solved word set) or dirty. The level's reset leaves the picture as it is;
// only the editor's "Init Game" starts it over.

#include <cstdint>

#include "effects/particle_system_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/kit/pointer_tools.h"

namespace QX20 {

class CGExpMaterial;
class CGImg8;
class CParticleSystem;
class CQXRMaskMaterial;
class CQXRMaterial;
class CQXRTexture;
struct CGImgRect;

class CGGameCleaningLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 7;
    static constexpr int32_t kClassID = 1097;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAutoLogic | kFlagAlphaFadeIn | kFlagAlphaFadeOut |
                                                kFlagChangeMouseCursor;
    // What Clear leaves in the flags.
    static constexpr uint32_t kClearedFlags = 0x40000006u;
    static constexpr uint32_t kClearedAvailableFlags = 0x58000007u;
    // The square a pointer without a pen image cleans, and the gain it counts.
    static constexpr int32_t kSquareSide = 48;
    static constexpr float kSquareGain = 0.1f;
    // A burst after a small gain keeps at least this share of the template's particles.
    static constexpr float kLeastDustShare = 0.05f;

    CGGameCleaningLevelObject();
    ~CGGameCleaningLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    bool IsUIActive() const override { return true; }
    // The level's reset does not restart the picture.
    void Reset() override {}
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;
    // The whole mask clean, the share 1, the solved bits set.
    void SkipGame() override;

    // Dirty again (or solved at once when the material cannot blend through
    // its mask): timers, share and rub amount back to 0, the cursor hidden.
    void ResetGame() override;
    // Makes what is missing of material, masks, pen and cursor, and sizes the
    // game rectangle and the mask from the bottom picture. Nothing without a renderer.
    void RebuildResources();
    // The pen (or the square) at a level point; false once the share is reached.
    bool RubAt(float x, float y);
    // On release and leave: measures the share and solves when it is enough.
    void CheckCompletion();

    CQXRMaskMaterial* PeekMaskMaterial() const;
    CQXRMaterial* PeekMaterial() const { return m_pMaterial; }
    const CGImg8* PeekCoverage() const { return m_pCoverage; }
    const CGImg8* PeekPen() const { return m_pPen; }
    CQXRTexture* PeekMaskCopy() const { return m_pMaskCopy; }
    CQXRTexture* PeekCursorTexture() const { return m_cursor.texture.Peek(); }
    const CGCursorPicture& Cursor() const { return m_cursor; }
    bool IsSolved() const { return m_blSolved; }
    bool IsCursorShown() const { return m_blCursorShown; }
    float GetRubAmount() const { return m_fRubAmount; }
    int DustCount() const { return m_arrDust.GetCount(); }
    const CGPSInstanceArray& Dust() const { return m_arrDust; }
    CGSoundHolder& Sound() { return m_snd; }
    float SoundWait() const { return m_soundLimit.fWait; }
    float DustWait() const { return m_dustLimit.fWait; }

    QX_DECLARE_EDIT_PARAMS();

    float m_fSndEffectDelay = 0.5f;
    float m_fPSEffectDelay = 0.1f;
    CParticleSystem* m_pEffectPS = nullptr;  // counted dust template
    CGString m_strSndFilename;
    CGString m_strPenFilename;
    float m_fCompleteValue = 0.8f;  // fraction; the editor shows percent
    float m_fCurValue = 0.0f;       // the share at the last check
    CGString m_strCursorFilename;
    CGVector3 m_vCursorHotPoint;
    CQXRMaterial* m_pMaterial = nullptr;  // counted

private:
    void StartClean();
    // Copies a rectangle of the coverage (all of it for null) into the staging copy.
    void CopyCoverageToStaging(const CGImgRect* rect);
    void DropPen();
    void DropCursor() { m_cursor.texture.Release(); }
    void OnPenChanged();
    void OnCursorChanged();
    void ReleaseMaskCopy();
    void LoadCursor();

    // The description the material was made from, kept so that a record read
    // without a renderer is written back whole.
    CGExpMaterial* m_pMaterialDesc = nullptr;  // counted
    CQXRenderer* m_pRenderer = nullptr;        // counted
    CGSoundHolder m_snd{m_strSndFilename};
    CGPSInstanceArray m_arrDust;
    CGRateLimit m_soundLimit;
    CGRateLimit m_dustLimit;
    CQXRTexture* m_pMaskCopy = nullptr;  // counted: system-memory A8 staging of the mask
    CGImg8* m_pCoverage = nullptr;       // counted: 0 dirty .. 255 clean
    CGImg8* m_pPen = nullptr;            // counted
    float m_fPictureU = 1.0f;
    float m_fPictureV = 1.0f;
    bool m_blSolved = false;
    float m_fRubAmount = 0.0f;
    CGCursorPicture m_cursor;
    bool m_blCursorShown = false;
    CGVector2 m_vLastMouse;
};

} // namespace QX20
