#pragma once
// The chain reaction: columns x rows cells, each with a type and a colour.
// The chain starts at cell 0; a click on an unchecked cell in the current
// cell's row or column that shares its colour or its type checks it and makes
// it current. Solved when the chain holds every cell. A dead end is left by
// the "reset" command, which starts the chain again.
//
// Cell centres are relative to the puzzle origin, m_vPos + m_rcGame's
// left/top; the pitch comes from the matrix rectangle's size less the margins.

#include <cstdint>

#include "core/edit_params.h"
#include "level/ref_list.h"
#include "puzzles/kit/cell_puzzle.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGEnvGeometry;
class CGSpriteAnimation;
class CParticleSystem;

// One cell: its type and colour, the two animations of its states and where
// each is drawn from the centre.
class CGChainReactionPuzzleElement : public CEditParams {
public:
    // The smallest record: three bools, a position, type and colour, two
    // offsets, the time factor and two presence words.
    static constexpr uint32_t kMinRecordBytes = 12 + 12 + 8 + 24 + 4 + 8;

    CGChainReactionPuzzleElement() = default;
    ~CGChainReactionPuzzleElement() override;
    CGChainReactionPuzzleElement(const CGChainReactionPuzzleElement&) = delete;
    CGChainReactionPuzzleElement& operator=(const CGChainReactionPuzzleElement&) = delete;

    int GetClassID() const override { return 0; }

    // The animation of its state at its offset, in the given alpha; false
    // when that animation is missing.
    bool Draw(CQXRenderer* renderer, float alpha);
    // Both animations advance, whatever the state, at the time factor.
    void Update(float dt);
    bool Serialize(CGRecord& r);
    // Filtering of both animations follows m_blDrawFiltered.
    void ApplyDrawFiltered();

    QX_DECLARE_EDIT_PARAMS();

    CGSpriteAnimation* m_pCheckedAnim = nullptr;    // counted
    CGSpriteAnimation* m_pUncheckedAnim = nullptr;  // counted
    int32_t m_nCellType = -1;
    int32_t m_nCellColor = -1;
    CGVector3 m_vPos;
    CGVector3 m_vCheckedAnimPos;
    CGVector3 m_vUncheckedAnimPos;
    bool m_blReversed = false;  // kept and saved only
    bool m_blChecked = false;
    bool m_blDrawFiltered = false;
    float m_fTimeFactor = 1.0f;
};

class CGChainReactionPuzzleLevelObject : public CGCellPuzzleObject {
public:
    CGChainReactionPuzzleLevelObject();
    ~CGChainReactionPuzzleLevelObject() override;

    // Lets go of cells, decorations, marker, sounds, systems and devices,
    // and the base's links; counts, rectangles and texts stay.
    void Clear() override;
    // A legal step checks the cell; true whenever a cell was hit.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Reset() override { InitGame(); }
    bool Draw(CQXRenderer* renderer) override;
    // The cells advance on a new stamp; the select effect on every call.
    int Update(int32_t stamp, float dt) override;
    // A loaded chain always starts again at cell 0.
    bool Serialize(CGRecord& r) override;
    // Every cell checked, the step sound, the solved signal; also when solved.
    void SkipGame() override;
    // While playing: the reset sound and a new chain.
    void ResetGame() override;

    // The cells' centres from the pitch; nothing for a count of 0.
    void LayoutCells();
    // The cells' centres, cell 0 checked and current, the others unchecked.
    void InitGame();
    // The unchecked cell whose square (side: the x pitch) holds a point of
    // the level, the highest index first; null, index -1, for none.
    CGChainReactionPuzzleElement* CellFromPoint(float x, float y, int32_t* index) const;
    // Whether the step to a cell would be taken now.
    bool IsLegalStep(int32_t index) const;

    uint32_t GetCurCell() const { return m_nCurCell; }
    uint32_t GetCheckedCount() const { return m_nCheckedCount; }
    bool IsSolved() const { return m_blSolved; }
    CGChainReactionPuzzleElement* GetCell(int32_t i) const { return m_arrPuzzle.GetAt(i); }
    int32_t GetCellCount() const { return m_arrPuzzle.GetCount(); }
    // The centre of a cell in the level.
    CGVector2 CellPointInLevel(int32_t i) const;

    QX_DECLARE_EDIT_PARAMS();

    CGRefList<CGChainReactionPuzzleElement> m_arrPuzzle;
    CGRefList<CGEnvGeometry> m_arrEnvGeometry;
    CGExpSimpleGeometryR* m_pMarkerGeometry = nullptr;  // counted
    CGString m_strSndFilename;
    CGString m_strSndResetFilename;
    CGRect m_rcCellMatrix;
    uint32_t m_dwNumColumns = 0;
    uint32_t m_dwNumRows = 0;
    float m_fMarginH = 0.0f;
    float m_fMarginV = 0.0f;
    float m_fCellSizeX = 0.0f;
    float m_fCellSizeY = 0.0f;
    bool m_blDrawRect = false;
    CParticleSystem* m_pPSEffect = nullptr;        // counted; kept and saved, never drawn
    CParticleSystem* m_pPSSelectEffect = nullptr;  // counted; drawn on the current cell

private:
    bool m_blSolved = false;
    uint32_t m_nCurCell = 0;
    uint32_t m_nCheckedCount = 1;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGSoundHolder m_sndEffect{m_strSndFilename};
    CGSoundHolder m_sndReset{m_strSndResetFilename};
};

} // namespace QX20
