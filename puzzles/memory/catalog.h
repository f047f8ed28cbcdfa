#pragma once
// The catalogue search: a grid of small pictures (one atlas cut into tiles)
// larger than the window that shows it. The window jumps sideways by a set
// number of columns on "left" and "right"; each tile takes one click, marked
// right (its logic variable set in the frame) or wrong. The remaining count
// starts at every tile of the catalogue and only right finds lower it: the
// level follows the finds through the variables, and the solved bits come
// only when every tile was a right one.

#include <cstdint>
#include <vector>

#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGCatalogLevelObject : public CGMiniGameObject {
public:
    // A tile that counts as a right find.
    class CGRightTile : public CEditParams {
    public:
        static constexpr int kClassID = 1043;

        int GetClassID() const override { return kClassID; }
        // " (row, column)".
        const char16_t* GetDisplayText() const override;
        // A presence word, then row, column and the variable's name.
        bool Serialize(CGRecord& r);

        QX_DECLARE_EDIT_PARAMS();

        int32_t m_nRow = 0;
        int32_t m_nCol = 0;
        CGString m_strLogicVarName;

    private:
        mutable CGString m_strDisplay;
    };

    static constexpr int32_t kVersion = 4;
    static constexpr int32_t kClassID = 1044;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagEnable | kFlagVisible;
    // None of the solved bits: a level that wants them stores its own mask.
    static constexpr uint32_t kAvailableFlags = kFlagWantUI | kFlagAlphaFadeOut | kFlagAlphaFadeIn |
                                                kFlagScaleFadeOut | kFlagScaleFadeIn | kFlagEnable | kFlagVisible;
    enum : int32_t { kNotClicked = 0, kRightFind = 1, kWrongClick = 2 };

    CGCatalogLevelObject();
    ~CGCatalogLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    // The hovered cell follows the pointer while the search runs; answers false.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Marks the tile under the pointer once; true while the search runs and a tile is hit.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nRemaining != 0; }
    // Draws in level coordinates and gives the caller its world matrix back.
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;

    // Every tile unclicked, the count at every tile, the window at the corner.
    void ResetGame() override;
    // The catalogue index under a point measured from the window's corner; -1 for none.
    int32_t CellFromPoint(float x, float y) const;
    // The first right tile at that index; null for none.
    CGRightTile* FindRightTile(int32_t index) const;
    void ScrollLeft();
    void ScrollRight();

    int32_t GetHoverCell() const { return m_nHoverCell; }
    int32_t GetRemaining() const { return m_nRemaining; }
    int32_t GetFirstRow() const { return m_nFirstRow; }
    int32_t GetFirstCol() const { return m_nFirstCol; }
    const std::vector<int32_t>& GetCellStates() const { return m_arrCellStates; }
    CQXRTexture* PeekStateTexture() const { return m_texState.Peek(); }
    float GetTexWidth() const { return m_texState.SurfaceWidth(); }
    float GetTexHeight() const { return m_texState.SurfaceHeight(); }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strStateTexFilename;
    CGString m_strOverTexFilename;
    CGString m_strCheckTexFilename;
    int32_t m_nRealRows = 3;
    int32_t m_nRealCols = 3;
    int32_t m_nShowRows = 3;
    int32_t m_nShowCols = 3;
    int32_t m_nDeltaRowScroll = 1;
    int32_t m_nDeltaColScroll = 1;
    CGString m_strRightSndFilename;
    CGString m_strWrongSndFilename;
    CGRefList<CGRightTile> m_arrRightTiles;
    float m_fRealTileWidth = 32.0f;
    float m_fRealTileHeight = 32.0f;
    float m_fTexTileWidth = 32.0f;
    float m_fTexTileHeight = 32.0f;

protected:
    void OnGameAction(int32_t action) override;

private:
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_texState{m_strStateTexFilename};
    CGTextureHolder m_texOver{m_strOverTexFilename};
    CGTextureHolder m_texCheck{m_strCheckTexFilename};
    CGSoundHolder m_sndRight{m_strRightSndFilename};
    CGSoundHolder m_sndWrong{m_strWrongSndFilename};
    int32_t m_nFirstRow = 0;
    int32_t m_nFirstCol = 0;
    int32_t m_nHoverCell = -1;
    int32_t m_nRemaining = 0;
    std::vector<int32_t> m_arrCellStates;
};

} // namespace QX20
