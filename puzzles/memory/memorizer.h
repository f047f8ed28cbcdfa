#pragma once
// Memory pairs: the designer lays out tiles (pictures placed where they were
// exported); face down each shows the shared shirt picture at its centre, or
// the over picture under the pointer. Two picks are compared after a delay:
// partners (by name stem, see name_groups.h) stay up in the opened colour,
// others turn back. The last pair found reports the puzzle solved.

#include <cstdint>
#include <vector>

#include "effects/particle_system_list.h"
#include "effects/sprite_anim_list.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CGSpriteAnimation;
class CParticleSystem;

class CGMemorizerTile : public CEditParams {
public:
    static constexpr int kClassID = 1090;
    enum : int32_t { kFaceDown = 0, kFaceUp = 1, kMatched = 2 };
    enum : uint32_t { kTileOver = 0x1, kTileBusy = 0x2, kTileFadingIn = 0x4, kTileFadingOut = 0x8 };

    CGMemorizerTile() = default;
    ~CGMemorizerTile() override;
    CGMemorizerTile(const CGMemorizerTile&) = delete;
    CGMemorizerTile& operator=(const CGMemorizerTile&) = delete;

    int GetClassID() const override { return kClassID; }

    // Effects run, fades count down; busy while either lasts.
    void Update(float dt);
    void Draw(CQXRenderer* renderer, uint32_t gameFlags, uint32_t selectedColor, uint32_t openedColor);
    void ModifyFlags(uint32_t clear, uint32_t set) { m_nTileFlags = (m_nTileFlags | set) & ~clear; }
    void StartFadeIn(float t);
    void StartFadeOut(float t);
    bool IsBusy() const { return (m_nTileFlags & kTileBusy) != 0; }

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_nState = kFaceDown;
    uint32_t m_nTileFlags = 0;
    float m_fFadeTimer = 0.0f;
    float m_fFadeDuration = 0.0f;
    CGExpSimpleGeometryR* m_pGeom = nullptr;   // counted: the face, whose name pairs it
    CGExpSimpleGeometryR* m_pOver = nullptr;   // counted
    CGExpSimpleGeometryR* m_pShirt = nullptr;  // counted
    CGPSInstanceArray m_arrPS;
    CGSpriteAnimInstanceArray m_arrAnims;
};

class CGGameMemorizerLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kClassID = 1089;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;
    enum : uint32_t { kShowTiles = 0x1, kAlphaFadeIn = 0x2, kAlphaFadeOut = 0x4, kWaitEffectEnd = 0x8 };
    enum : int32_t { kWaitFirst = 0, kOneUp = 1, kTwoUp = 2, kOver = 3 };

    CGGameMemorizerLevelObject();
    ~CGGameMemorizerLevelObject() override;

    int GetClassID() const override { return kClassID; }
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;
    // Lets go of the shared pictures, templates, sounds and the manager; the
    // tiles and the play state stay.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Turns a face-down tile up; answers false in every case.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nTurnState != kOver; }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    // Any tile's picture under the point, whatever its state.
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;
    // Every tile face up in the selected colour, the solved bits set.
    void SkipGame() override;

    // Every tile face down with the shared pictures, pairs built anew; the
    // solved bits and the countdown stay.
    void ResetGame() override;
    void BuildPairs();
    void SelectTile(int32_t i);
    void CloseSelectedTiles();
    void SetTileState(int32_t i, int32_t state);
    // The first tile in order whose picture holds the point; -1 for none.
    int32_t TileFromPoint(float x, float y) const;
    bool IsPairOfFirst(int32_t i) const;
    bool SerializeState(CGRecord& r);

    CGMemorizerTile* TileAt(int32_t i) const { return m_arrTiles.GetAt(i); }
    int32_t TileCount() const { return m_arrTiles.GetCount(); }
    const std::vector<int32_t>& GetPairs() const { return m_arrPairs; }
    int32_t GetFirstTile() const { return m_nFirstTile; }
    int32_t GetSecondTile() const { return m_nSecondTile; }
    float GetPairDelay() const { return m_fPairDelay; }
    int32_t GetPairsLeft() const { return m_nPairsLeft; }
    int32_t GetOverTile() const { return m_nOverTile; }
    int32_t GetTurnState() const { return m_nTurnState; }

    QX_DECLARE_EDIT_PARAMS();

    CGRefList<CGMemorizerTile> m_arrTiles;
    CGExpSimpleGeometryR* m_pShirtGeometry = nullptr;  // counted
    CGExpSimpleGeometryR* m_pOverGeometry = nullptr;   // counted
    uint32_t m_nGameFlags = 0;
    float m_fTileFadeTime = 0.5f;
    float m_fDelayAfterSecondSelect = 0.5f;
    uint32_t m_dwSelectedTileColor = 0xFFFFFFFFu;
    uint32_t m_dwOpenedTileColor = 0xFFFFFFFFu;
    CParticleSystem* m_pPSTileAppear = nullptr;     // counted templates
    CParticleSystem* m_pPSTileDisappear = nullptr;
    CParticleSystem* m_pPSOpenPair = nullptr;
    CGSpriteAnimation* m_pAnimTileAppear = nullptr;  // counted templates
    CGSpriteAnimation* m_pAnimTileDisappear = nullptr;
    CGSpriteAnimation* m_pAnimOpenPair = nullptr;
    int32_t m_nAnimTileAppearCycles = 1;
    int32_t m_nAnimTileDisappearCycles = 1;
    int32_t m_nAnimOpenPairCycles = 1;
    CGString m_strSndCloseTilesFilename;
    CGString m_strSndOpenTilesFilename;
    CGString m_strSndSelectTileFilename;

private:
    // The clones of the templates at the tile's centre.
    void AddTileEffects(CGMemorizerTile* tile, const CGVector3& at, const CParticleSystem* system,
                        const CGSpriteAnimation* anim, int32_t cycles);
    CGVector3 EffectPos(const CGMemorizerTile* tile) const;
    CGMatrix Translation() const;

    CGSoundHolder m_sndClose{m_strSndCloseTilesFilename};
    CGSoundHolder m_sndOpen{m_strSndOpenTilesFilename};
    CGSoundHolder m_sndSelect{m_strSndSelectTileFilename};
    std::vector<int32_t> m_arrPairs;
    int32_t m_nFirstTile = -1;
    int32_t m_nSecondTile = -1;
    // A new object waits this long before its first comparison, whatever the setting.
    float m_fPairDelay = 0.5f;
    int32_t m_nPairsLeft = 0;
    int32_t m_nOverTile = -1;
    int32_t m_nTurnState = kWaitFirst;
};

} // namespace QX20
