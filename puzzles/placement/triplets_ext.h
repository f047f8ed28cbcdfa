#pragma once
// The jump-into-the-gap row: n numbered tiles in n + 1 slots laid across the
// game rectangle, one slot empty. A tile one or two slots from the gap jumps
// into it (a 0.3 s slide), over whatever lies between; one further away plays
// the wrong sound. Solved when every tile stands on its true slot, signalled
// when the last slide ends.
//
// Each tile draws its own geometry, modelled around its origin and placed at
// the centre of its current slot. The empty slot is taken from the start
// slots as the reset finds them: start slots that are not n different values
// of 0..n give a meaningless gap, which the editor must avoid.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGGameTripletsExtLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kClassID = 1115;
    static constexpr uint32_t kFlags = kFlagWantTU | kFlagWantUI | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kFlagAutoLogic;
    static constexpr float kSlideTime = 0.3f;

    class CGTripletsElement : public CEditParams {
    public:
        // Two presence words and the three slots.
        static constexpr uint32_t kMinRecordBytes = 4 + 4 + 12;

        CGTripletsElement() = default;
        ~CGTripletsElement() override;
        CGTripletsElement(const CGTripletsElement&) = delete;
        CGTripletsElement& operator=(const CGTripletsElement&) = delete;

        int GetClassID() const override { return 0; }
        bool Serialize(CGRecord& r);

        QX_DECLARE_EDIT_PARAMS();

        CGExpSimpleGeometryR* m_pGeometry = nullptr;      // counted
        CGExpSimpleGeometryR* m_pOverGeometry = nullptr;  // counted
        int32_t m_nTrueIndex = 0;
        int32_t m_nStartIndex = 0;
        int32_t m_nCurIndex = 0;
    };

    CGGameTripletsExtLevelObject();
    ~CGGameTripletsExtLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Lets go of the sounds, the manager and every tile, and the base's links.
    void Clear() override;
    // m_rcGame moved by m_vPos, edges included; the depth is m_vPos.z.
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    // Taken when a tile was under the point and nothing slid.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nWrongCount != 0; }
    // Keeps the sound manager; the sounds are made by reading and by a new name.
    // Every tile on its start slot, the wrong count and the gap from them; the
    // solved flags stay.
    void Reset() override;
    // Runs the slide; the last correct slide signals solved when it ends.
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    // Every tile onto its true slot, the move sound and the solved signal.
    void SkipGame() override;

    // The centre of slot k in puzzle coordinates.
    CGVector3 SlotCentre(int32_t slot) const;
    // The first tile whose geometry holds a level point; -1 for none.
    int32_t TileAt(float x, float y) const;
    // The tile at an index through the list's checked access; null for none.
    CGTripletsElement* Tile(int32_t i) const { return m_arrTiles.GetAt(i); }
    int32_t TileCount() const { return m_arrTiles.GetCount(); }
    // A tile added by tools and tests (the list takes its own references).
    CGTripletsElement* AddTile(CGExpSimpleGeometryR* normal, CGExpSimpleGeometryR* over, int32_t start,
                               int32_t trueSlot);

    int32_t GetWrongCount() const { return m_nWrongCount; }
    int32_t GetHoverTile() const { return m_nHoverTile; }
    int32_t GetSlidingTile() const { return m_nSlidingTile; }
    bool IsSliding() const { return m_nSliding != 0; }
    float GetSlideTimer() const { return m_fSlideTimer; }
    CGVector3 GetSlideOffset() const { return m_vSlideOffset; }
    CGSoundHolder& MoveSound() { return m_sndMove; }
    CGSoundHolder& WrongSound() { return m_sndWrong; }

    QX_DECLARE_EDIT_PARAMS();

    CGRefList<CGTripletsElement> m_arrTiles;
    int32_t m_nEmptyTileIndex = -1;
    float m_fTileMargin = 0.0f;
    CGString m_strSndFilename;
    CGString m_strWrongActionSndFilename;

private:
    int32_t m_nSliding = 0;
    int32_t m_nHoverTile = -1;
    int32_t m_nWrongCount = 0;
    int32_t m_nSlidingTile = -1;
    CGVector3 m_vSlideOffset;
    float m_fSlideTimer = 0.0f;
    CGSoundHolder m_sndMove{m_strSndFilename};
    CGSoundHolder m_sndWrong{m_strWrongActionSndFilename};
};

} // namespace QX20
