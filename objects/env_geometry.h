#pragma once
// A positioned drawable geometry: the decoration element of the cell-matrix
// puzzles. It is not a level object and has no record of its own: the
// puzzles that hold lists of them make them through their array properties
// and store them within their own records.

#include "core/edit_params.h"
#include "core/math.h"

namespace QX20 {

class CGExpSimpleGeometryR;

class CGEnvGeometry : public CEditParams {
public:
    CGEnvGeometry() = default;
    ~CGEnvGeometry() override;
    CGEnvGeometry(const CGEnvGeometry&) = delete;
    CGEnvGeometry& operator=(const CGEnvGeometry&) = delete;

    int GetClassID() const override { return 0; }

    // Without a new reference.
    CGExpSimpleGeometryR* GetGeometry() const { return m_pGeometry; }
    // Keeps the geometry with a reference and lets the old one go (null: none).
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    const CGVector3& GetPos() const { return m_vPos; }
    void SetPos(const CGVector3& pos) { m_vPos = pos; }

    QX_DECLARE_EDIT_PARAMS();

private:
    CGExpSimpleGeometryR* m_pGeometry = nullptr;  // counted
    CGVector3 m_vPos;
};

} // namespace QX20
