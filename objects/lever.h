#pragma once
// A switch of a scene with any number of positions. Each position has its own
// placement, a normal and an over picture and an event list; a click steps the
// lever to its next position, command strings step it forwards or back, to
// its true position or to a numbered one. Standing on the true position sets
// the solved bits, standing elsewhere clears them, so rules can test it.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/string.h"
#include "level/event.h"
#include "level/level_object.h"
#include "level/ref_list.h"

namespace QX20 {

class CGExpSimpleGeometryR;

// One position of a lever.
class CGLeverState : public CEditParams {
public:
    static constexpr int32_t kVersion = 2;
    static constexpr int kGeometryCount = 2;
    enum : int { kNorm = 0, kOver = 1 };

    CGLeverState() = default;
    ~CGLeverState() override;
    CGLeverState(const CGLeverState&) = delete;
    CGLeverState& operator=(const CGLeverState&) = delete;

    int GetClassID() const override { return 1083; }
    // Lets go of both pictures and every event.
    virtual void Clear();
    virtual void OnCreateResources(CQXRenderer* renderer, EDXResourceType type);
    virtual void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type);
    virtual bool RecreateBuffers(CQXRenderer* renderer);
    // Reading makes the pictures on the record's renderer, built at once when
    // the record loads now.
    bool Serialize(CGRecord& r);

    // A new state (count 1): same placement, the same pictures shared, clones of the events.
    CGLeverState* Copy() const;
    // Without a new reference; null for an empty slot or another index.
    CGExpSimpleGeometryR* GetGeometry(int slot) const;
    void SetGeometry(int slot, CGExpSimpleGeometryR* geometry);
    CGMatrix GetLocalMatrix() const { return BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ); }
    QX_DECLARE_EDIT_PARAMS();

    CGEventList m_arrEvents;
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;

private:
    CGExpSimpleGeometryR* m_Geometry[kGeometryCount] = {};  // counted: norm, over
};

class CGLeverLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kVersion = 5;

    CGLeverLevelObject();
    ~CGLeverLevelObject() override;

    int GetClassID() const override { return 1082; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    void OnEvent(CGEvent* event) override;
    CGVector3 GetWorldPos() const override;
    void GetWorldTransform(CGMatrix& out) const override;
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    void SetPosition(float x, float y, float z) override;
    void SetRawPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override;
    CGVector3 GetRawPosition() const override { return m_vPos; }
    void SetScale(float x, float y, float z) override { m_vScale = {x, y, z}; }
    CGVector3 GetScale() const override { return m_vScale; }
    void SetAngleZ(float a) override { m_fAngleZ = a; }
    float GetAngleZ() const override { return m_fAngleZ; }
    CGLevelObject* Clone() const override;
    // Sends the array's events as stored (no object name filled in).
    bool FireEvents(CGEventArray* events) override;
    bool Draw(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* outZ) override;
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;

    // Appends a position and keeps a reference to it.
    bool AddState(CGLeverState* state) { return m_arrLeverStates.Add(state); }
    int GetStateCount() const { return m_arrLeverStates.GetCount(); }
    CGLeverState* GetState(int index) const { return m_arrLeverStates.GetAt(index); }
    int32_t GetCurrentState() const { return m_nCurrentState; }
    void SetCurrentState(int32_t index) { m_nCurrentState = index; }
    int32_t GetHoverIndex() const { return m_nHoverIndex; }
    CGMatrix GetLocalMatrix() const { return BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ); }

    // The stepping rules, also used by the commands.
    void StepForward();
    void StepBack();
    // Sets or clears the solved bits by the current position (nothing without a true one).
    void CheckSolved();
    // The current position's events, then the default ones when they are due.
    void SendStateEvents();

    QX_DECLARE_EDIT_PARAMS();

    CGString m_strName{u"lever_"};
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    int32_t m_nTrueStateID = -1;
    CGEventList m_arrDefaultEvents;
    bool m_blAlwaysSendDefaultEvents = true;

private:
    bool IsValidState(int32_t c) const { return c >= 0 && c < GetStateCount(); }
    // The merged picture bounds of every position under the lever matrix;
    // false when no picture has bounds.
    bool MergedBounds(const CGMatrix& lever, CGRect& out) const;

    CGRefList<CGLeverState> m_arrLeverStates;
    int32_t m_nCurrentState = 0;
    int32_t m_nHoverIndex = 0;
};

} // namespace QX20
