#pragma once
// The inner node of an effect tree: it owns its children (each holding it
// back as its parent), runs their update passes, removes those that die in
// its parameter phase, decides its own death by its death method, plays and
// stops sounds of its palette, and is the one kind that performs clone
// requests.
//
// Record part after the base part: int32 version (3); int32 child count and
// each child's whole effect record (kind first); int32 death method and one
// byte alive flag (version 2+); int32 palette presence and the sound palette
// record when not 0 (version 3+).

#include <cstdint>

#include "effects/effect.h"

namespace QX20 {

class CGSoundPalette;

class CGEffectContainer : public CGEffect {
public:
    static constexpr int32_t kVersion = 3;
    // m_nDeathMethod.
    static constexpr int32_t kDeathIfAllChildsDead = 0;
    static constexpr int32_t kDeathByCommand = 1;

    CGEffectContainer();
    ~CGEffectContainer() override;

    // The children cleared and let go, the palette cleared and let go, then the base.
    void Clear() override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    void CreateDeviceResources() override;
    CGEffectContainer* Clone() const override;
    // Immortal; else by the death method (all children dead / the alive flag).
    bool IsAlive() override;
    // The children's resets, the alive flag back, the own logic, then "OnReset".
    bool Reset() override;
    // Within its own transform: each child in list order.
    bool Draw() override;
    // Gates, base part, then the children from the last to the first; a
    // child that dies in its own phase runs "OnEffectDead" here and is
    // removed: it leaves the tree at once, and its empty slot goes with the
    // others' in one pass once the walk is over. A sort of the children
    // asked for meanwhile runs then too, once.
    void UpdateParams(float dt) override;
    void ResetLogic() override;
    void UpdateLogic(float dt) override;
    void UpdateFullID() override;
    // Sound requests to the palette and "Kill", then the base handling.
    void ApplyEvent(CGEffectEvent* event, const CGEffectEventContext* context) override;
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return static_cast<int>(m_arrChildren.GetCount()); }
    CGEffect* GetChild(int index) override;
    bool AddChild(CGEffect* child) override;
    bool InsertChild(int index, CGEffect* child) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGEffect* child) override;
    bool SwapChildren(int a, int b) override;
    int IndexOfChild(const CGEffect* child) const override;
    CGEffect* FindChildByID(const char16_t* id) override;
    CGEffect* ChildFromPoint(float x, float y) override;
    CGEffect* FindChildByPath(const char16_t* path, const char16_t* childID) override;
    // By depth, stable; within this container's parameter phase, once it is over.
    void SortChildrenByZ(bool ascending) override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& out, bool world) override;
    void CopyFrom(const CGEffect* source) override;
    bool Serialize(CGRecord& r) override;

    // The child hit at a point of this container's own space: the nearest,
    // the later one among equal depths; a new reference or null.
    CGEffect* FindTopChildAt(float x, float y);

    int32_t GetDeathMethod() const { return m_nDeathMethod; }
    void SetDeathMethod(int32_t method) { m_nDeathMethod = method; }
    bool GetAliveFlag() const { return m_blAlive; }
    // Without a new reference; null when the container makes no sound.
    CGSoundPalette* GetSoundPalette() const { return m_pArrSndPalette; }
    // Gives the container an empty palette (no sound manager) or lets it go.
    void EnableSoundPalette(bool enable);
    // Keeps the palette with a reference; the old one is cleared and let go.
    void SetSoundPalette(CGSoundPalette* palette);

    QX_DECLARE_EDIT_PARAMS();

private:
    struct Access;

    // Takes a child that died out of the list (looked for at the hint first),
    // leaving its slot empty, and lets it go, a container cleared first;
    // false when it is no longer listed.
    bool VacateChild(CGEffect* child, int hint);
    void RecountChildHeight() override;

    int32_t m_nDeathMethod = kDeathIfAllChildsDead;
    bool m_blAlive = true;
    // Parameter-phase walks of the children under way, and a sort asked for
    // meanwhile, which runs when the walk is over.
    int m_nParamWalks = 0;
    bool m_blSortPending = false;
    bool m_blSortAscending = false;
    CGPtrArray m_arrChildren{8};                  // counted
    CGSoundPalette* m_pArrSndPalette = nullptr;  // counted
};

} // namespace QX20
