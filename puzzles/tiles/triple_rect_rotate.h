#pragma once
// The ring-of-eight puzzle: a grid of tiles of several kinds, centred on the
// puzzle's position; a click turns the eight tiles around one tile one place
// clockwise (the tile in the middle stays). Solved when every tile shows the
// kind the stored solution holds for its cell. A game starts from the stored
// start, or from the solution scrambled by random turns the other way. An
// authoring mode lets clicks change a tile's kind; two buttons store the
// board as the start or the solution.
//
// The centre of a ring never lies on the border: a click on a border cell,
// or beside the grid within the hit rectangle, turns the nearest ring. A grid
// under 3 x 3 has no ring, and nothing turns on it.

#include <cstdint>
#include <vector>

#include "level/ref_list.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGGameTripleRectRotateLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    // No number of its own is known for this class: it answers its type id.
    static constexpr int32_t kClassID = 10010;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAlphaFadeOut | kFlagAlphaFadeIn | kSolvedStateBits;
    static constexpr uint32_t kClearedAvailableFlags = kFlags | kFlagAlphaFadeOut | kFlagAlphaFadeIn |
                                                       kFlagScaleFadeOut | kFlagScaleFadeIn;

    // One tile as the record stores it, 20 bytes.
    struct CTile {
        int32_t m_nType = 0;
        int32_t m_nInitType = 0;
        int32_t m_nTrueType = 0;
        // Where the tile stood at the start of the running turn, from its cell.
        CGVector2 m_vOffset;
    };
    static_assert(sizeof(CTile) == 20);

    CGGameTripleRectRotateLevelObject();
    ~CGGameTripleRectRotateLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Back to an empty puzzle; the base's links are dropped too.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void Reset() override { InitGame(); }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // A new game: the start, or the solution scrambled by random turns.
    void InitGame();
    void ResetGame() override { InitGame(); }
    void SaveInitState();
    void SaveTrueState();
    void RestoreInitState();
    void RestoreTrueState();
    // rows x columns fresh tiles (a size a record may not hold gives none).
    void RebuildTiles();

    // Whether the grid has a ring: 3 x 3 or more, within what a record may hold.
    bool HasRing() const;
    // The nearest cell that may be a ring's centre.
    void ClampRingCentre(int32_t& row, int32_t& column) const;
    // The eight around (row, column), clamped first, one place round;
    // false when the grid has no ring.
    bool RotateRing(int32_t row, int32_t column, bool clockwise);
    // The cell under a point of the level, not limited to the grid (a point
    // beside it gives a row or column past it).
    void CellAt(float x, float y, int32_t& row, int32_t& column) const;
    // The grid around the puzzle's own origin.
    CGBoardGrid Grid() const;
    bool CheckSolved();

    int32_t GetHoverRow() const { return m_nHoverRow; }
    int32_t GetHoverCol() const { return m_nHoverCol; }
    bool IsSolved() const { return m_blSolved; }
    float GetRotateTimer() const { return m_fRotateTimer; }
    // The kinds shown now, row by row.
    std::vector<int32_t> Kinds() const { return m_Kinds.arrNow; }
    const CGVector2& OffsetAt(int32_t cell) const;
    // A board as a saved level holds it: shown, start and solution kinds.
    void SetTiles(const std::vector<CTile>& tiles);
    int32_t TileCount() const { return static_cast<int32_t>(m_Kinds.arrNow.size()); }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strSndFilename;
    int32_t m_nRows = 5;
    int32_t m_nCols = 5;
    CGVector2 m_vTileSize{90.0f, 90.0f};
    float m_fRotateTime = 1.5f;
    int32_t m_nGenerateTurnCount = 16;
    CGExpSimpleGeometryR* m_pGeomCursor = nullptr;  // counted
    CGRefList<CGExpSimpleGeometryR> m_arrTileTypes;
    bool m_blEditMode = false;

private:
    void ZeroOffsets();
    bool SerializeTiles(CGRecord& r);

    // The kinds shown, started from and solved, each one per tile.
    CGArrangement<int32_t> m_Kinds;
    std::vector<CGVector2> m_arrOffsets;
    bool m_blSolved = false;
    float m_fRotateTimer = 0.0f;
    int32_t m_nHoverRow = -1;
    int32_t m_nHoverCol = -1;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGSoundHolder m_snd{m_strSndFilename};
};

} // namespace QX20
