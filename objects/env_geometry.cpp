/*
 * Holds one counted geometry and a position for the editor tables; SetGeometry and the destructor
 * both go through AssignRef, so the held reference is swapped or released.
 */
#include "objects/env_geometry.h"

#include "render/exp_geometry_r.h"

namespace QX20 {

CGEnvGeometry::~CGEnvGeometry()
{
    AssignRef(m_pGeometry, nullptr);
}

void CGEnvGeometry::SetGeometry(CGExpSimpleGeometryR* geometry)
{
    AssignRef(m_pGeometry, geometry);
}

// Two entries and no group markers.
constinit const CEditParamDesc CGEnvGeometry::s_arrEditParams[] = {
    EditParamObject<&CGEnvGeometry::m_pGeometry>(u"m_pGeometry", u"Geometry", CGExpSimpleGeometryR::kClassID),
    EditParam<&CGEnvGeometry::m_vPos>(u"m_vPos", u"Position"),
};
QX_DEFINE_EDIT_PARAMS(CGEnvGeometry, nullptr);

} // namespace QX20
