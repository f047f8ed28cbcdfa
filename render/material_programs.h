#pragma once
// The built-in programs the material effect files name. The renderer
// registers them when it is created (an explicit call: a static library may
// drop static initialisers).

namespace QX20 {

inline constexpr const char* kProgramSimple = "qx_material_simple";
inline constexpr const char* kProgramParticle = "qx_material_particle";
inline constexpr const char* kProgramWave = "qx_material_wave";
inline constexpr const char* kProgramMask = "qx_material_mask";
inline constexpr const char* kProgramElectric = "qx_material_electric";
inline constexpr const char* kProgramSpotLight = "qx_material_spot_light";

// The mask program's techniques: the blend, and the top picture alone.
inline constexpr const char* kMaskTechniqueBlend = "RenderScene_norm";
inline constexpr const char* kMaskTechniqueTopOnly = "RenderScene_top";

// Registers (or replaces) the six programs; safe to call again.
void RegisterMaterialPrograms();

} // namespace QX20
