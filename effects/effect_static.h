#pragma once
// A leaf of an effect tree that shows a list of fixed pictures, drawable
// geometries drawn in list order within the node's transform.
//
// Record part after the base part: int32 version (1); int32 geometry count
// and each geometry record (int32 kind, then the geometry).

#include <cstdint>

#include "effects/effect.h"
#include "render/exp_geometry_r.h"

namespace QX20 {

class CGStaticEffect : public CGEffect {
public:
    static constexpr int32_t kVersion = 1;

    CGStaticEffect();
    ~CGStaticEffect() override;

    void Clear() override;
    void OnCreateResources(EDXResourceType type) override;
    void OnReleaseResources(EDXResourceType type) override;
    void CreateDeviceResources() override;
    CGStaticEffect* Clone() const override;
    bool IsAlive() override { return true; }
    bool Draw() override;
    // The first geometry that holds the point under the local matrix; the
    // depth is the node's own.
    bool HitTest(float x, float y, float* depth) override;
    // The union of the geometries' bounds, by the world or local matrix.
    bool GetBoundingRect(CGRect& out, bool world) override;
    // The base part, then the same geometries shared (not copied).
    void CopyFrom(const CGEffect* source) override;
    bool Serialize(CGRecord& r) override;

    int GetGeometryCount() const { return static_cast<int>(m_arrGeom.GetCount()); }
    // Without a new reference.
    CGExpSimpleGeometryR* GetGeometry(int i) const;
    // Appends with a reference of the effect's; false for null.
    bool AddGeometry(CGExpSimpleGeometryR* geometry);
    void RemoveAllGeometries() { m_arrGeom.ReleaseAll(); }

    // The editor's geometry list takes any index and answers true: out of
    // range nothing changes, and setting at or past the end appends.
    bool SetArrayElement(const char16_t* name, int index, const CEditParamValue& value) override;
    bool GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const override;
    bool RemoveArrayElement(const char16_t* name, int index) override;
    bool SwapArrayElements(const char16_t* name, int index1, int index2) override;

    // The editor's accessors of the geometry list and buttons.
    struct Access;

    QX_DECLARE_EDIT_PARAMS();

private:
    CGPtrArray m_arrGeom{8};  // counted, possibly shared with copies
};

} // namespace QX20
