#pragma once
// Clickable regions: an invisible rectangle (optionally outlined; also the
// placeholder a flight to the inventory puts in place) and a region shaped by
// a geometry (optionally outlined in green).

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGActiveRectLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kRecordVersion = 1;

    CGActiveRectLevelObject();
    ~CGActiveRectLevelObject() override;

    int GetClassID() const override { return 1025; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    CGVector3 GetWorldPos() const override { return CGLevelObject::GetWorldPos() + m_vPos; }
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    float GetRealZ() const override { return m_rcActiveRect.z + m_vPos.z; }
    // Edges included; the flags are the caller's business.
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    bool Draw(CQXRenderer* renderer) override;
    CGLevelObject* Clone() const override;
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    CGString m_strName{u"rc_"};
    CGVector3 m_vPos;
    bool m_blEnableDrawing = true;
    CGRect m_rcActiveRect{-16.0f, -16.0f, 16.0f, 16.0f, 0.0f};

    QX_DECLARE_EDIT_PARAMS();
};

class CGActiveMeshLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kRecordVersion = 1;

    CGActiveMeshLevelObject();
    ~CGActiveMeshLevelObject() override;

    int GetClassID() const override { return 1114; }
    const char16_t* GetName() const override { return m_strName.c_str(); }
    void SetName(const char16_t* name) override { m_strName.Assign(name); }
    CGVector3 GetWorldPos() const override { return CGLevelObject::GetWorldPos() + m_vPos; }
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    bool Draw(CQXRenderer* renderer) override;
    CGLevelObject* Clone() const override;
    void Clear() override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;

    // Keeps the geometry (counted); its triangles lose their material, so the
    // region is never drawn textured.
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* GetGeometry() const { return m_pGeom; }

    CGString m_strName{u"mesh_"};
    CGVector3 m_vPos;
    bool m_blEnableDrawing = true;
    CGExpSimpleGeometryR* m_pGeom = nullptr;  // counted

    QX_DECLARE_EDIT_PARAMS();
};

} // namespace QX20
