#pragma once
// A colouring picture: areas drawn in the colour they are painted in, and a
// row of paints. A click on a paint picks it (its brush then follows the
// pointer over the game); a click on an area paints it with a short colour
// fade, a sound and a burst tinted in the paint's colour. Every area has one
// right paint; solved when no area is wrong.
//
// The wrong count is kept by counting each painting, never recounted from the
// areas: a reset sets it to the number of areas and a record restores it.

#include <cstdint>

#include "effects/particle_system_list.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/kit/pointer_tools.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CParticleSystem;

// One paintable area.
class CGPaintingElement : public CEditParams {
public:
    static constexpr int kClassID = 1094;
    static constexpr int32_t kVersion = 1;
    // The time a colour change takes.
    static constexpr float kFadeTime = 0.5f;

    CGPaintingElement() = default;
    ~CGPaintingElement() override;
    CGPaintingElement(const CGPaintingElement&) = delete;
    CGPaintingElement& operator=(const CGPaintingElement&) = delete;

    int GetClassID() const override { return kClassID; }
    bool Serialize(CGRecord& r);
    // Starts the fade from the colour it was heading for towards c.
    void SetColor(uint32_t c);
    void UpdateFade(float dt);

    QX_DECLARE_EDIT_PARAMS();

    CGExpSimpleGeometryR* m_pGeometry = nullptr;  // counted
    int32_t m_nPaintIndex = -1;                   // the right paint
    int32_t m_nCurPaintIndex = -1;                // -1: unpainted
    uint32_t m_dwTargetColor = 0xFFFFFFFFu;
    uint32_t m_dwPrevColor = 0xFFFFFFFFu;
    uint32_t m_dwShownColor = 0xFFFFFFFFu;
    float m_fFadeTime = -1.0f;                    // -1: no fade
};

// One paint: its pot in three states and the brush that follows the pointer.
class CGPaintData : public CEditParams {
public:
    static constexpr int kClassID = 1095;
    static constexpr int32_t kVersion = 2;
    enum : uint32_t { kHovered = 0x1, kPressed = 0x2 };

    CGPaintData() = default;
    ~CGPaintData() override;
    CGPaintData(const CGPaintData&) = delete;
    CGPaintData& operator=(const CGPaintData&) = delete;

    int GetClassID() const override { return kClassID; }
    bool Serialize(CGRecord& r);
    // The brush picture again from its name; the picture's rectangle from its size.
    void LoadCursor(CQXRenderer* renderer);

    QX_DECLARE_EDIT_PARAMS();

    uint32_t m_nState = 0;
    CGExpSimpleGeometryR* m_pPaintNormalGeometry = nullptr;  // counted
    CGExpSimpleGeometryR* m_pPaintOverGeometry = nullptr;    // counted
    CGExpSimpleGeometryR* m_pPaintSelectGeometry = nullptr;  // counted
    CGExpSimpleGeometryR* m_pCursorGeometry = nullptr;       // counted
    CGString m_strCursorFilename;
    CGVector3 m_vCursorHotPoint;
    int32_t m_nPaintIndex = -1;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    // The brush picture, named and placed from the fields above at each load.
    CGCursorPicture m_cursor;
};

class CGGamePaintingLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 1092;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAutoLogic | kFlagAlphaFadeIn | kFlagAlphaFadeOut |
                                                kFlagChangeMouseCursor;
    // An unpainted area's colour in a new puzzle.
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;

    CGGamePaintingLevelObject();
    ~CGGamePaintingLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nWrongElementsCount != 0; }
    // The position alone: the parent is not added.
    CGVector3 GetWorldPos() const override { return m_vPos; }
    bool HitTest(float x, float y, float* outZ) override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    void OnParamsChanged() override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    bool Serialize(CGRecord& r) override;
    // Every area fades to its right paint's colour (keeping its current
    // paint), the count goes to 0 and the solved bits are set.
    void SkipGame() override;

    // Every area unpainted in the default colour, the first paint picked,
    // every area counted wrong; the flags stay.
    void ResetGame() override;
    void LoadCursors();
    // The last area / paint (by its normal picture) under a game point; -1 for none.
    int32_t ElementAt(float gx, float gy) const;
    int32_t PaintAt(float gx, float gy) const;
    // Paints the area with the picked paint.
    void PaintElement(int32_t i);
    void SelectPaint(int32_t slot);

    CGPaintingElement* ElementAtIndex(int32_t i) const { return m_arrElements.GetAt(i); }
    CGPaintData* PaintAtIndex(int32_t i) const { return m_arrPaints.GetAt(i); }
    int32_t ElementCount() const { return m_arrElements.GetCount(); }
    int32_t PaintCount() const { return m_arrPaints.GetCount(); }
    int32_t GetWrongCount() const { return m_nWrongElementsCount; }
    int32_t GetSelectedSlot() const { return m_nSelectedSlot; }
    int32_t GetSelectedPaint() const { return m_nSelectedPaint; }
    uint32_t GetSelectedColor() const { return m_dwSelectedColor; }
    const CGPaintData* GetHovered() const { return m_pHovered; }
    bool IsCursorOver() const { return m_blCursorOver; }
    int BurstCount() const { return m_arrBursts.GetCount(); }
    const CGPSInstanceArray& Bursts() const { return m_arrBursts; }
    CQXRenderer* PeekRenderer() const { return m_pRenderer; }
    CGSoundHolder& Sound() { return m_snd; }

    QX_DECLARE_EDIT_PARAMS();

    CGRefList<CGPaintingElement> m_arrElements;
    CGRefList<CGPaintData> m_arrPaints;
    uint32_t m_dwDefaultColor = kDefaultColor;
    int32_t m_nWrongElementsCount = 0;
    CParticleSystem* m_pPSEffect = nullptr;  // counted template
    CGString m_strSndFilename;

private:
    CGVector2 ToGame(float x, float y) const;
    void Unhover();

    CGPSInstanceArray m_arrBursts;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGSoundHolder m_snd{m_strSndFilename};
    bool m_blCursorOver = false;
    int32_t m_nSelectedPaint = -1;
    uint32_t m_dwSelectedColor = 0xFFFFFFFFu;
    int32_t m_nSelectedSlot = -1;
    CGPaintData* m_pHovered = nullptr;  // counted
    CGVector2 m_vCursor;
};

} // namespace QX20
