#pragma once
// Static pictures: up to three drawable geometries, one per view mode (in the
// scene, as the mouse cursor, in the inventory), with position, scale and a
// Z angle. The scene geometry's ID is the object's name.

#include <cstdint>

#include "core/math.h"
#include "level/level_object.h"

namespace QX20 {

class CGExpSimpleGeometryR;

// The presence word, then (when non-zero) the geometry record. Reading builds
// the drawable on the record's renderer (with its device resources when the
// record loads now) and keeps it in the slot with a reference of its own.
bool SerializeGeometrySlot(CGRecord& r, CGExpSimpleGeometryR*& slot);

// A drawable of its own that shares the source's triangles, material and
// textures, with the same ID, matrix and drawing switches; null for null.
CGExpSimpleGeometryR* CopyDrawableGeometry(const CGExpSimpleGeometryR* source);

class CGStaticLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kRecordVersion = 3;

    CGStaticLevelObject();
    ~CGStaticLevelObject() override;

    int GetClassID() const override { return 1047; }
    bool IsControllableParam(const char16_t* name) const override;
    void* GetControllableParamPtr(const char16_t* name) override;

    // The ID of the scene geometry; "NULL geometry pointer" without one.
    const char16_t* GetName() const override;
    void SetName(const char16_t* name) override;
    CGVector3 GetWorldPos() const override;
    void GetWorldTransform(CGMatrix& out) const override;

    // Keeps the picture where it is on screen.
    void SetViewMode(int mode) override;
    // The position plus the current geometry's own translation.
    void SetPosition(float x, float y, float z) override;
    CGVector3 GetPosition() const override;
    void SetRawPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetRawPosition() const override { return m_vPos; }
    void SetScale(float x, float y, float z) override { m_vScale = {x, y, z}; }
    CGVector3 GetScale() const override { return m_vScale; }
    void SetAngleZ(float angle) override { m_fAngleZ = angle; }
    float GetAngleZ() const override { return m_fAngleZ; }
    // Shares the cursor and inventory geometries; the scene geometry becomes
    // a drawable of the clone's own (same triangles), so naming the clone
    // leaves the source's name alone.
    CGLevelObject* Clone() const override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    float GetRealZ() const override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    // The geometry of the view mode, else the first there is; null for none.
    CGExpSimpleGeometryR* GetCurrentGeometry() const;
    // Each keeps the geometry with a reference and lets the old one go.
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    void SetInventoryGeometry(CGExpSimpleGeometryR* geometry);
    void SetMouseGeometry(CGExpSimpleGeometryR* geometry);

    CGExpSimpleGeometryR* m_pMouseGeometry = nullptr;  // counted
    CGExpSimpleGeometryR* m_pSmallGeometry = nullptr;  // counted
    CGExpSimpleGeometryR* m_pGeometry = nullptr;       // counted
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;

    // Besides the listed properties, a write to "m_pSmallGeometryDelete" (any
    // value) drops the inventory geometry; the name is not listed.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;

    // Itself for the editing and controllable interfaces.
    CEditParams* QueryInterface(int id) override;

    QX_DECLARE_EDIT_PARAMS();

private:
    // The current geometry's own translation.
    CGVector3 GeometryOffset() const;
};

} // namespace QX20
