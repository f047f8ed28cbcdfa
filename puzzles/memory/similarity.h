#pragma once
// Groups of alike tiles: the player clicks, one after another, every tile of
// one group (tiles whose picture names share a stem, see name_groups.h); the
// group goes at once when its last tile is picked, a tile of another group
// returns the whole selection. Solved once no group of two or more is left
// and the last removal's effects have died away.

#include <cstdint>
#include <vector>

#include "effects/particle_system_list.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CParticleSystem;

class CGSimilarityTile : public CEditParams {
public:
    static constexpr int kClassID = 1093;
    enum : int32_t { kNormal = 0, kSelected = 1, kRemoved = 2 };
    enum : uint32_t { kTileOver = 0x1 };

    CGSimilarityTile() = default;
    ~CGSimilarityTile() override;
    CGSimilarityTile(const CGSimilarityTile&) = delete;
    CGSimilarityTile& operator=(const CGSimilarityTile&) = delete;

    int GetClassID() const override { return kClassID; }
    void SetNormGeometry(CGExpSimpleGeometryR* g);
    void SetOverGeometry(CGExpSimpleGeometryR* g);
    void SetSelectGeometry(CGExpSimpleGeometryR* g);
    void ModifyFlags(uint32_t clear, uint32_t set) { m_nTileFlags = (m_nTileFlags | set) & ~clear; }

    QX_DECLARE_EDIT_PARAMS();

    CGExpSimpleGeometryR* m_pNormGeometry = nullptr;    // counted: its name gives the group
    CGExpSimpleGeometryR* m_pOverGeometry = nullptr;    // counted
    CGExpSimpleGeometryR* m_pSelectGeometry = nullptr;  // counted
    int32_t m_nState = kNormal;
    uint32_t m_nTileFlags = 0;
    int32_t m_nGroupId = 0;
};

class CGGameSimilarityLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 5;
    static constexpr int32_t kClassID = 1091;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;

    CGGameSimilarityLevelObject();
    ~CGGameSimilarityLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Lets go of the effects, templates, sounds, the manager and every tile.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nGroupsLeft != 0; }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    // Any tile's normal picture under the point, removed tiles included.
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;
    // Every tile gone at once, the solved bits set; the next quiet update
    // reports them once more.
    void SkipGame() override;

    void ResetGame() override;
    void BuildGroups();
    void SelectTile(int32_t i);
    bool CheckGroup(int32_t i);
    void RemoveSelected();
    void DeselectAll();
    void SetTileState(int32_t i, int32_t state);
    // The first normal tile in order whose normal picture holds the point; -1 for none.
    int32_t TileFromPoint(float x, float y) const;
    bool SerializeState(CGRecord& r);

    CGSimilarityTile* TileAt(int32_t i) const { return m_arrTiles.GetAt(i); }
    int32_t TileCount() const { return m_arrTiles.GetCount(); }
    const std::vector<int32_t>& GetGroupSizes() const { return m_arrGroupSizes; }
    int32_t GetCurGroup() const { return m_nCurGroup; }
    int32_t GetSelectedCount() const { return m_nSelectedCount; }
    int32_t GetGroupsLeft() const { return m_nGroupsLeft; }
    int32_t GetOverTile() const { return m_nOverTile; }
    bool IsSolved() const { return m_blSolved; }
    int RemoveEffectCount() const { return m_arrRemoveEffects.GetCount(); }
    int SelectEffectCount() const { return m_arrSelectEffects.GetCount(); }

    QX_DECLARE_EDIT_PARAMS();

    CGRefList<CGSimilarityTile> m_arrTiles;
    uint32_t m_dwSelectedTileColor = 0xFFFFFFFFu;
    uint32_t m_dwNormalTileColor = 0xFFFFFFFFu;
    CParticleSystem* m_pPSTileDisappear = nullptr;  // counted templates
    CParticleSystem* m_pPSWrongSelect = nullptr;
    CParticleSystem* m_pPSSelectedTile = nullptr;
    // The close sound plays when a group goes, the open one on a wrong pick.
    CGString m_strSndCloseTilesFilename;
    CGString m_strSndOpenTilesFilename;
    CGString m_strSndSelectTileFilename;

private:
    CGMatrix Translation() const;
    CGVector3 EffectPos(const CGSimilarityTile* tile) const;

    CGSoundHolder m_sndClose{m_strSndCloseTilesFilename};
    CGSoundHolder m_sndOpen{m_strSndOpenTilesFilename};
    CGSoundHolder m_sndSelect{m_strSndSelectTileFilename};
    bool m_blSolved = false;
    CGPSInstanceArray m_arrRemoveEffects;
    CGPSInstanceArray m_arrSelectEffects;
    int32_t m_nCurGroup = -1;
    int32_t m_nSelectedCount = 0;
    std::vector<int32_t> m_arrGroupSizes;
    int32_t m_nGroupsLeft = 0;
    int32_t m_nOverTile = -1;
};

} // namespace QX20
