#pragma once
// Fly swatting: a swarm of flies, each a clone of one template fly, weaves
// in a box of 3-D space in front of the player (depth only scales a fly's
// picture). After its own random wait a fly dives at the player; a click
// swats every fly under it and a swatted fly fades away. The game is won when
// no fly is left active and lost when a dive reaches depth 0 first (the kick
// events then let the level's rules take over).

#include <cstdint>

#include "effects/particle_system_list.h"
#include "level/level_object.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGBassSound;
class CGEventArray;
class CGSndManager;
class CGSpriteAnimation;
class CParticleSystem;

class CGGameFlyFightersLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kVersion = 2;
    static constexpr uint32_t kFlags = 0x40000006u;
    static constexpr uint32_t kAvailableFlags = 0x58000007u;

    struct CGBox {
        CGVector3 vMin;
        CGVector3 vMax;
    };
    struct CGFloatRange {
        float fMin = 0.0f;
        float fMax = 0.0f;
        // min + (max - min) x r
        float At(float r) const { return fMin + (fMax - fMin) * r; }
    };

    class CGFly : public CEditParams {
    public:
        static constexpr int32_t kVersion = 2;

        CGFly();
        ~CGFly() override;
        CGFly(const CGFly&) = delete;
        CGFly& operator=(const CGFly&) = delete;

        int GetClassID() const override { return 0; }
        // The trail: the old system goes; a new one of the kind needs the renderer.
        bool CreateParamObject(const char16_t* name, int kind) override;
        void Clear();
        // A new fly (count 1): the settings, the state and clones of the
        // pictures, trail and events; never the outline switch nor the countdown.
        CGFly* CloneFly() const;
        void SetRenderer(CQXRenderer* renderer);

        // Scale, rotation about z, then the move to m_vInitPos + m_vPos.
        CGMatrix GetMatrix() const;
        // The perspective scale near / z (1 at depth 0) as a scaling matrix.
        CGMatrix GetPerspective(float nearZ) const;
        // Places the fly on its weave in the box at its phase.
        void Weave(const CGBox& box);
        void StartFadeIn();
        void StartFadeOut();
        // One step; true when a dive ended in it. Start-of-dive events go
        // through the owner's frame.
        bool Update(float dt, const CGBox& wait, const CGBox& area, bool gameOver, const CGLevelObject* owner);
        bool Draw(CQXRenderer* renderer, const CGMatrix& s, float alpha);
        // The bounding box of the hit rectangle under S x M holds the point.
        bool HitTest(float x, float y, const CGMatrix& s) const;
        bool Serialize(CGRecord& r);

        QX_DECLARE_EDIT_PARAMS();

        CGVector3 m_vInitPos;
        CGVector3 m_vInitScale{1.0f, 1.0f, 1.0f};
        float m_fInitAngleZ = 0.0f;
        CGRect m_rcCollis;
        CGVector3 m_vPos;
        CGVector3 m_vWaitingSinFactors{1.0f, 2.0f, 3.0f};
        bool m_blActive = true;
        bool m_blStateAttack = false;
        bool m_blDrawCollisRect = false;
        CGVector3 m_vAttackTarget;
        float m_fWaitPhase = -1.0f;
        float m_fWaitingSpeedInit = 20.0f;
        float m_fAttackSpeed = 100.0f;
        float m_fWaitingSpeed = 20.0f;
        // Every start sets it; a fly never started has no wait.
        float m_fAttackCountdown = 0.0f;
        int32_t m_nFadeState = 0;
        float m_fAlphaSpeedIn = 1.0f;
        float m_fAlphaSpeedOut = 1.0f;
        float m_fAlpha = 1.0f;
        bool m_blVisible = true;
        CGEventArray* m_pOnStartAttackEvents = nullptr;  // owned
        CGSpriteAnimation* m_pAnimNorm = nullptr;         // owned
        CGSpriteAnimation* m_pAnimAttack = nullptr;       // owned
        CQXRenderer* m_pRenderer = nullptr;               // counted
        CParticleSystem* m_pTrailPS = nullptr;            // owned
        bool m_blTrailPS_MoveEmitterPos = true;
    };

    CGGameFlyFightersLevelObject();
    ~CGGameFlyFightersLevelObject() override;

    int GetClassID() const override { return 0; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    void OnEvent(CGEvent* event) override;
    CGVector3 GetWorldPos() const override;
    void Clear() override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void Reset() override { ResetGame(); }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    bool IsAlive() const override { return true; }
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;

    // A fresh swarm: the solved state cleared, the flies cloned from the
    // template with their random weave, speed and wait.
    void ResetGame();
    void SkipGame();
    void CheckSolved();
    void LoadMoveSound();
    void PressInit() { ResetGame(); }
    void PressSkip() { SkipGame(); }

    int GetFlyCount() const { return m_arrFlies.GetCount(); }
    CGFly* GetFly(int i) const { return m_arrFlies.GetAt(i); }
    bool IsGameOver() const { return m_blGameOver; }
    const CGPSInstanceArray& GetAppearEffects() const { return m_arrAppearPS; }

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strName;
    CGVector3 m_vPos{512.0f, 384.0f, 0.0f};
    CGRect m_rcGame;
    CGString m_strSndMoveFilename;
    bool m_blEditMode = false;
    bool m_blGameOver = false;
    CGFly* m_pFlyTemplate = nullptr;  // owned
    CGRect m_rcFlyEmitter;
    float m_fNearZ = 200.0f;
    float m_fFarZ = 1000.0f;
    CGBox m_boxArea{{-128.0f, -128.0f, -128.0f}, {128.0f, 128.0f, 128.0f}};
    CGBox m_boxWaitArea{{-64.0f, -64.0f, -64.0f}, {64.0f, 64.0f, 64.0f}};
    CGEventArray* m_pOnFlyClickEvents = nullptr;  // owned
    CGEventArray* m_pOnFlyKickEvents = nullptr;   // owned
    int32_t m_nInitFlyCount = 4;
    CGFloatRange m_vAttackWaitingMinMax{120.0f, 240.0f};
    CGFloatRange m_vWaitingSpeedMinMax{0.3926991f, 0.7853982f};
    float m_fAttackSpeed = 450.0f;
    CParticleSystem* m_pAppearFlyPS = nullptr;  // owned

private:
    // Where the click is: the level's pointer through the frame, else the given point.
    CGVector2 PointerAt(float x, float y) const;
    void ReleaseFlies() { m_arrFlies.Clear(); }
    // The flies cloned from the template, each on its random weave.
    void SpawnSwarm();

    CQXRenderer* m_pRenderer = nullptr;     // counted
    CGSndManager* m_pSndManager = nullptr;  // counted
    CGBassSound* m_pSndMove = nullptr;      // counted
    CGRefList<CGFly> m_arrFlies;
    CGPSInstanceArray m_arrAppearPS;
    // What the device events reach: the template's and each fly's pictures and trail, the appear effects.
    CGDeviceResourceSet m_Resources;
    // A game read unfinished has no flies (they are not stored): its first
    // update spawns them, so a click cannot win an empty swarm.
    bool m_blSpawnPending = false;
};

} // namespace QX20
