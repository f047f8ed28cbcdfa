#pragma once
// A container groups level objects into one movable, scalable, rotatable unit:
// it owns its children in list order, moves and draws them under its own
// transform, passes updates, events and flag changes on, finds them by name or
// by a backslash-separated path, and hit-tests them nearest first.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "level/level_object.h"

namespace QX20 {

class CGContainerLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kRecordVersion = 3;

    CGContainerLevelObject();
    ~CGContainerLevelObject() override;

    int GetClassID() const override { return 1027; }
    bool IsControllableParam(const char16_t* name) const override;
    void* GetControllableParamPtr(const char16_t* name) override;

    // ---- scene node
    const char16_t* GetName() const override { return m_strID.c_str(); }
    void SetName(const char16_t* name) override { m_strID.Assign(name); }
    void OnEvent(CGEvent* event) override;
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return static_cast<int>(m_arrChilds.GetCount()); }
    CGLevelObject* GetChild(int index) const override;
    // The child takes this container's frame and the container as parent.
    bool AddChild(CGLevelObject* object) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGLevelObject* object) override;
    int IndexOfChild(const CGLevelObject* object) const override;
    CGVector3 GetWorldPos() const override;
    void GetWorldTransform(CGMatrix& out) const override;
    // "a\b\c": c in b in a; "a\" names the container a itself.
    CGLevelObject* FindByPath(const char16_t* path) override;
    CGLevelObject* FindChildExcept(const char16_t* name, uint32_t required, uint32_t excluded) override;
    CGLevelObject* FindChildWithFlags(const char16_t* name, uint32_t required) override;
    CGLevelObject* FindChild(const char16_t* name) override;
    // Ties in depth go to the earlier child.
    CGLevelObject* ChildAtPoint(float x, float y, uint32_t required) override;
    // Stable: children of equal depth keep their order.
    void SortByZ(bool ascending) override;

    // ---- level object
    void Clear() override;
    // The base behaviour, then every child takes the frame; answers false.
    bool SetLevelFrame(IGLVCAPI* frame) override;
    void SetPosition(float x, float y, float z) override;
    void SetRawPosition(float x, float y, float z) override { SetPosition(x, y, z); }
    CGVector3 GetPosition() const override { return m_vPos; }
    CGVector3 GetRawPosition() const override { return m_vPos; }
    void SetScale(float x, float y, float z) override { m_vScale = {x, y, z}; }
    CGVector3 GetScale() const override { return m_vScale; }
    void SetAngleZ(float angle) override { m_fAngleZ = angle; }
    float GetAngleZ() const override { return m_fAngleZ; }
    CGLevelObject* Clone() const override;
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void Relocalise() override;
    void Reset() override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    bool IsAlive() const override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    float GetRealZ() const override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) override;
    bool Serialize(CGRecord& r) override;

    // Name, position, flag and clones of the source's children; the clones
    // hang in this container (parent and frame), as added children do.
    virtual void CopyContainerFrom(const CGContainerLevelObject* source);

    CGString m_strID{u"cont_"};
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    bool m_blRemoveIfDeadChilds = false;

    // Itself for the editing and controllable interfaces.
    CEditParams* QueryInterface(int id) override;

    QX_DECLARE_EDIT_PARAMS();

protected:
    // Without a new reference; null out of range.
    CGLevelObject* PeekChild(int index) const { return m_arrChilds.ObjectAt(static_cast<uint32_t>(index)); }
    bool AnyChildAlive() const;

private:
    // Unlinks and releases every child.
    void DropChildren();

    CGRefArray<CGLevelObject> m_arrChilds;
};

} // namespace QX20
