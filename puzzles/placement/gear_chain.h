#pragma once
// The gear chain: a row of axes on which gears must be set so that each
// meshes with the gear on the axis before it. Gear 0 drives the chain and
// turns all the time; every gear connected to it through meshing gears turns
// with it at the ratio of their teeth, alternating direction from axis to
// axis. The player carries a loose gear with two clicks onto a free axis
// near it; solved when every axis carries a gear and every neighbouring pair
// meshes. Three editing modes lay the axes out, and set the start positions
// and the start angles.
//
// Axis record i belongs to gear i. A gear stored without its entry (presence
// 0) keeps its place as an empty gear, never hit, drawn or meshed, so the
// records and the game state stay matched by index.

#include <cstdint>
#include <vector>

#include "core/edit_params.h"
#include "core/math.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"
#include "puzzles/kit/pointer_tools.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGGearWheel : public CEditParams {
public:
    static constexpr int kClassID = 1099;

    CGGearWheel() = default;
    ~CGGearWheel() override;
    CGGearWheel(const CGGearWheel&) = delete;
    CGGearWheel& operator=(const CGGearWheel&) = delete;

    int GetClassID() const override { return kClassID; }
    // The teeth as the chain counts them: unsigned.
    uint32_t Teeth() const { return static_cast<uint32_t>(m_nTooth); }

    QX_DECLARE_EDIT_PARAMS();

    CGExpSimpleGeometryR* m_pGeometry = nullptr;  // counted
    int32_t m_nTooth = 0;
    CGVector3 m_vDefPos;
    CGVector3 m_vAxisPos;
    float m_fDefAngle = 0.0f;
    bool m_blDrag = true;
    float m_fAngle = 0.0f;
    bool m_blMeshed = false;
    int32_t m_nAxis = -1;
    CGVector3 m_vPosition;
    // Stored without its entry: only a place in the list.
    bool m_blEmpty = false;
};

class CGGameGearWheelLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kClassID = 1100;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;

    enum : int32_t {
        kModePlaying = 1,
        kModeSetAxisPos = 2,
        kModeSetDefaultPos = 3,
        kModeSetDefaultAngle = 4,
    };

    // An axis: its point, the gear on it (-1 for none; from data, looked up
    // only through the list's checked accessor) and the start angle of the
    // gear whose axis it is.
    struct CGAxis {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        int32_t nOccupant = -1;
        float fAngle = 0.0f;
    };

    CGGameGearWheelLevelObject();
    ~CGGameGearWheelLevelObject() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    bool HitTest(float x, float y, float* outZ) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return !m_blComplete; }
    // The chain turns.
    int Update(int32_t stamp, float dt) override;
    bool Draw(CQXRenderer* renderer) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;
    void OnParamsChanged() override { LayOutChain(); }

    // Axis records rebuilt, gears placed for the mode, the chain checked.
    void ResetGame() override;
    // Each gear's axis from the one before, at the meshing distance in the
    // direction of the earlier gear's angle.
    void LayOutChain();
    // Gears where the current mode shows them.
    void PlaceForMode();
    // Marks the connected gears and answers whether the whole chain meshes
    // (signalling solved when it does).
    bool CheckChain();
    bool Meshes(const CGGearWheel& a, const CGGearWheel& b) const;

    CGVector3 Origin() const { return {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z}; }
    // The nearest gear under a point of the level; -1 for none.
    int32_t GearAt(float x, float y) const;
    // The gear on an axis record; null for none, for an index the list does
    // not hold and for an empty gear.
    CGGearWheel* OccupantOf(int32_t axis) const;

    int32_t GetGearCount() const { return m_arrWheels.GetCount(); }
    CGGearWheel* GetGear(int32_t i) const { return m_arrWheels.GetAt(i); }
    int32_t GetHeldIndex() const { return m_Held.nIndex; }
    bool IsComplete() const { return m_blComplete; }
    const std::vector<CGAxis>& GetAxes() const { return m_arrAxes; }
    CQXRTexture* PeekAxisTexture() const { return m_texAxis.Peek(); }

    QX_DECLARE_EDIT_PARAMS();

    int32_t m_nMode = kModePlaying;
    float m_fModule = 0.0f;
    CGString m_strAxisTexFilename;
    CGRect m_rcAxis;
    CGRefList<CGGearWheel> m_arrWheels;
    float m_fPosEpsilon = 10.0f;
    float m_fHookEpsilon = 2.0f;
    CGString m_strSndFilename;

private:
    CGAxis* AxisAt(int32_t i);
    // Sets the gear on the first free axis near it; false when none is.
    bool DropOnAxis(int32_t index);
    void DrawAxisRect(CQXRenderer* renderer, const CGAxis& a, uint32_t color, bool textured) const;
    void DrawGear(CQXRenderer* renderer, const CGGearWheel& g, const CGMatrix& m, float alpha, bool withAlpha) const;
    // The gear on the pointer, over the others: lifted, with a glow around it.
    void DrawHeldGear(CQXRenderer* renderer, const CGGearWheel& g, float alpha) const;

    std::vector<CGAxis> m_arrAxes;
    CGCarriedPiece m_Held;
    // The press that took the held gear, while its button stays down, and
    // whether the pointer has since dragged the gear: its release then drops
    // it as a second click would (not stored).
    CGVector2 m_vPressAt;
    bool m_blPressHeld = false;
    bool m_blDragged = false;
    bool m_blComplete = false;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_texAxis{m_strAxisTexFilename};
    CGSoundHolder m_snd{m_strSndFilename};
};

} // namespace QX20
