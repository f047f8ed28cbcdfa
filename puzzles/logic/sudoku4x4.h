#pragma once
// The four-by-four sudoku: digits 1 to 4 in four two-by-two boxes. A click on
// a free cell opens a digit dialog on it (zooming open in 0.25 s of the
// level's clock); a click on one of its four tiles writes the digit, closes
// the dialog, marks every digit that now clashes along the cell's column, row
// and box, and plays the right or the wrong sound. The board is solved when
// every row, column and box sums to 10 with nothing marked. The layout holds
// each cell's solution digit, plus 10 for a given cell; each start may swap
// rows and columns inside their bands and stacks.
//
// Cells are numbered row by row; box b has its own rectangle, split into four
// equal cells. Every rectangle is relative to m_vPos.

#include <cstdint>

#include "effects/particle_system_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CParticleSystem;

class CGGameSudoku4x4LevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 4;
    static constexpr int32_t kClassID = 0x44E;
    static constexpr int32_t kCells = 16;
    static constexpr int32_t kGiven = 10;
    static constexpr int32_t kShuffleSteps = 10;
    static constexpr float kZoomTime = 0.25f;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlagWantUI | kFlagWantTU | kFlagAlphaFadeOut | kFlagAlphaFadeIn |
                                                kFlagScaleFadeOut | kFlagScaleFadeIn | kFlagEnable | kFlagVisible |
                                                kSolvedStateBits;

    // The digit dialog: a background and four digit tiles around its origin,
    // zooming open and shut.
    class CSelectDialog {
    public:
        enum : int32_t { kStill = 0, kOpening = 1, kClosing = 2 };

        void Open();
        void Close();
        // The zoom's clock; a closed dialog hides when its zoom ends.
        void Update(float dt);
        // The tile under a point relative to m_vPos becomes the selected one;
        // off every tile the last one stays.
        bool HoverAt(float x, float y);
        // The digit (1-4) of the tile under the point into m_nSelected; false off every tile.
        bool PickAt(float x, float y);
        // 1 - 4 x time left while opening, 4 x time left while closing, else 1.
        float Zoom() const;
        bool Draw(CQXRenderer* renderer, const CGTextureHolder& background, const CGTextureHolder& tiles,
                  float alpha) const;

        CGVector3 m_vDlgPos;
        CGRect m_rcDialog;
        CGRect m_arrDialogRects[4];
        int32_t m_nSelected = -1;
        float m_fFadeTime = 0.0f;
        int32_t m_nFadeMode = kStill;
        bool m_blShown = false;

    private:
        int32_t TileAt(float x, float y) const;
    };

    CGGameSudoku4x4LevelObject();
    ~CGGameSudoku4x4LevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Lets go of the effects, textures, sounds, devices and the effect template.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseRBtnDown(float, float, uint32_t) override { return true; }
    bool IsUIActive() const override { return !m_blSolved; }
    void Reset() override { InitGame(); }
    bool Draw(CQXRenderer* renderer) override;
    // The dialog's zoom and the cell effects run on the level's clock.
    int Update(int32_t stamp, float dt) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    // The union of the boxes grown by half the dialog on every side.
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;
    // The solution on the board and the solved signal; the hover stays.
    void SkipGame() override;

    // Ten seeded swaps when asked, then the given digits on an empty board.
    // The solved state is not touched.
    void InitGame();
    // Marks the clashes of the cell's digit; true when there are none.
    bool CheckCell(int32_t cell);
    // Every row, column and box sums to 10 (a mark counts with its 10).
    bool CheckSolved() const;
    // The cell under a point relative to m_vPos; -1 on a box's centre lines or off every box.
    int32_t CellFromPoint(float x, float y) const;
    CGRect GetCellRect(int32_t cell) const;

    bool IsSolved() const { return m_blSolved; }
    bool IsDialogOpen() const { return m_blDialogOpen; }
    int32_t GetHoverCell() const { return m_nHoverCell; }
    int32_t GetEditCell() const { return m_nEditCell; }
    int32_t PlayField(int32_t cell) const { return cell >= 0 && cell < kCells ? m_arrPlayFields[cell] : -1; }
    void SetPlayField(int32_t cell, int32_t value)
    {
        if (cell >= 0 && cell < kCells)
            m_arrPlayFields[cell] = value;
    }
    const CGPSInstanceArray& GetEffects() const { return m_arrEffects; }
    const CGTextureHolder& TilesTexture() const { return m_texTiles; }

    QX_DECLARE_EDIT_PARAMS();

    CGRect m_arrRects[4];
    CSelectDialog m_dialog;
    bool m_blGenerateGame = true;
    int32_t m_arrGameFields[kCells] = {};
    CGString m_strTilesTexFilename;
    CGString m_strDialogTexFilename;
    CGString m_strDialogTilesTexFilename;
    uint32_t m_dwFixedTileColor = 0xFFFFFFFFu;
    uint32_t m_dwWrongTileColor = 0xFFFFFFFFu;
    uint32_t m_dwNormalTileColor = 0xFFFFFFFFu;
    CGString m_strOnClickSndFilename;
    CGString m_strWrongTileSndFilename;
    CGString m_strTruthTileSndFilename;
    CParticleSystem* m_pPSEffect = nullptr;  // counted
    bool m_blEnableWrongColor = true;
    bool m_blDrawBoundRects = false;

private:
    bool IsGiven(int32_t cell) const { return m_arrGameFields[cell] >= kGiven; }
    void CloseDialog();
    // A dialog stored open: shown at once, unzoomed, on the edited cell.
    void ReopenDialog();

    int32_t m_arrPlayFields[kCells] = {};
    bool m_blDialogOpen = false;
    bool m_blSolved = false;
    int32_t m_nHoverCell = -1;
    int32_t m_nEditCell = -1;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_texTiles{m_strTilesTexFilename};
    CGTextureHolder m_texDialog{m_strDialogTexFilename};
    CGTextureHolder m_texDialogTiles{m_strDialogTilesTexFilename};
    CGSoundHolder m_sndClick{m_strOnClickSndFilename};
    CGSoundHolder m_sndWrong{m_strWrongTileSndFilename};
    CGSoundHolder m_sndTruth{m_strTruthTileSndFilename};
    CGPSInstanceArray m_arrEffects;
};

} // namespace QX20
