#pragma once
// An ambient scene piece: a container whose children are fish that swim
// across a rectangle. The layer launches a random choice of them from the
// left or right edge, moves each in a straight line with its own speed and
// acceleration, takes it back once it has left, and keeps the number of
// swimming fish on a slow sine wave. The pointer speeds a fish up, a click
// turns it back; "feed" brings more fish and "go_away" makes them flee.

#include <cstdint>
#include <vector>

#include "core/math.h"
#include "core/ref_counter.h"
#include "objects/container.h"

namespace QX20 {

class CGFishLayerLevelObject : public CGContainerLevelObject {
public:
    static constexpr int32_t kVersion = 1;

    // One child on its way or at rest.
    struct FishEntry {
        CRefPtr<CGLevelObject> fish;
        CGVector3 direction{1.0f, 0.0f, 0.0f};
        float speed = 0.0f;
        float accel = 0.0f;
        float minX = 0.0f;
        float maxX = 0.0f;
        float minY = 0.0f;
        float maxY = 0.0f;
    };

    CGFishLayerLevelObject();
    ~CGFishLayerLevelObject() override;

    int GetClassID() const override { return 1103; }
    void OnEvent(CGEvent* event) override;
    void Clear() override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    // Whether the last press turned a fish; asking clears the mark.
    bool IsUIActive() const override;
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    // The layer cannot be copied.
    CGLevelObject* Clone() const override { return nullptr; }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    float GetRealZ() const override { return m_rcGame.z + m_vPos.z; }
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    // The children are written, and sorted by depth, where they stood before
    // their first launch (see m_arrPlacements).
    bool Serialize(CGRecord& r) override;
    void SortByZ(bool ascending) override;

    // A new shoal: every child waiting, a new target count, that many launched.
    void InitFish();
    // Launches up to n waiting fish chosen at random, then sorts by depth.
    void SpawnFish(int n);
    // Places a fish at one edge with a random height, depth, speed and acceleration.
    void LaunchFish(FishEntry& entry);
    // One step; whether the fish has left its box.
    bool StepFish(FishEntry& entry, int32_t stamp, float dt);
    void RefillFish(bool feed);
    // The swimming fish at the point with the smallest depth; -1 for none.
    int FindFishAt(float x, float y) const;
    void TurnFish(FishEntry& entry);
    void ScareFish();

    int GetSwimmingCount() const { return static_cast<int>(m_arrSwimming.size()); }
    int GetWaitingCount() const { return static_cast<int>(m_arrWaiting.size()); }
    FishEntry& GetSwimming(int i) { return m_arrSwimming[static_cast<size_t>(i)]; }
    int32_t GetTargetCount() const { return m_nTargetCount; }
    float GetWavePhase() const { return m_fWavePhase; }

    QX_DECLARE_EDIT_PARAMS();

    CGRect m_rcGame;
    int32_t m_nMinFishCount = 3;
    int32_t m_nMaxFishCount = 4;
    float m_fFishMinSpeed = 15.0f;
    float m_fFishMaxSpeed = 80.0f;
    float m_fFishMinAccel = 0.0f;
    float m_fFishMaxAccel = 5.0f;
    float m_fFishSpeedOne = 140.0f;
    float m_fTimeFactor = 0.25f;
    float m_fUpdatePriod = 2.0f;
    float m_fScaleFactor = 1.0f;

private:
    // A child's place and scale.
    struct Placement {
        CRefPtr<CGLevelObject> fish;
        CGVector3 position;
        CGVector3 raw;  // the position as stored, where the class keeps one apart
        CGVector3 scale;
    };

    int32_t DrawTargetCount() const;
    void DropFish();
    // Keeps the placement of each child not kept yet (before its first launch).
    void KeepPlacements();
    // Puts every child still held at its kept placement and keeps the one it
    // had instead: a second call puts them back.
    void SwapPlacements();

    mutable bool m_blClickMark = false;
    std::vector<FishEntry> m_arrSwimming;
    std::vector<FishEntry> m_arrWaiting;
    // Where each child stood before the layer first launched it. Launching
    // moves and turns the fish for play only: a save right after a load must
    // write what the load read, and the depth order a load sorts them into
    // must not follow random launch depths, or every save and load would
    // move them about.
    std::vector<Placement> m_arrPlacements;
    int32_t m_nTargetCount = 0;
    float m_fRefillTimer = 0.0f;
    float m_fWavePhase = 0.0f;
};

} // namespace QX20
