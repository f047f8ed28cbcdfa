// The table of shipped effect files. Each material's parameters are exactly
// the handles the material looks up (render/material_kinds.h).

#include "render/effect_files.h"

#include <string_view>

#include "render/material_programs.h"
#include "render/text_program.h"

namespace QX20 {

namespace {

// Most effect files have this single technique; the text program has its own.
constexpr const char* kRenderScene[] = {"RenderScene"};
constexpr const char* kRenderText[] = {"RenderText"};
// The mask file is the only one with two techniques, and a search for a valid technique tries the
// blend one first.
constexpr const char* kMaskTechniques[] = {kMaskTechniqueBlend, kMaskTechniqueTopOnly};

// The parameters are written as "param" lines in the order they are listed here.
constexpr CQXREffectParam kSimpleParams[] = {
    {"matrix", "g_mtrxWVP"}, {"texture", "g_texDiffuse"}, {"vector", "g_vForcedRGBA"}, {"int", "g_dwTexFilter"}};

// The particle parameters, which the wave effect repeats before its own.
#define QX_PARTICLE_PARAMS                                                                                   \
    {"matrix", "g_mtrxWVP"}, {"texture", "g_texDiffuse"}, {"int", "g_dwTexFilter"}, {"bool", "g_dwZEnable"}, \
        {"bool", "g_dwZWriteEnable"}, {"bool", "g_dwAlphaBlendEnable"}, {"int", "g_dwAlphaBlendSrc"},        \
        {"int", "g_dwAlphaBlendDst"}, {"int", "g_dwColorOp"}, {"int", "g_dwColorArg1"},                      \
        {"int", "g_dwColorArg2"}, {"int", "g_dwAlphaOp"}, {"int", "g_dwAlphaArg1"}, {"int", "g_dwAlphaArg2"}, \
        {"vector", "g_vForcedRGBA"}

// The wave list repeats these fifteen parameters unchanged and adds three after them, so its first
// fifteen handles line up with the particle file's.
constexpr CQXREffectParam kParticleParams[] = {QX_PARTICLE_PARAMS};
constexpr CQXREffectParam kWaveParams[] = {
    QX_PARTICLE_PARAMS, {"float", "g_fTime"}, {"vector", "g_vWaveSizeSpeed"}, {"vector", "g_vAlphaWave"}};
#undef QX_PARTICLE_PARAMS

// Three textures, for top, mask and bottom, and no texture filter.
constexpr CQXREffectParam kMaskParams[] = {{"matrix", "g_mtrxWVP"},
                                           {"texture", "g_texTop"},
                                           {"texture", "g_texMask"},
                                           {"texture", "g_texBtm"},
                                           {"vector", "g_vForcedRGBA"}};

// The only texture is the noise one, and there is no filter or depth state.
constexpr CQXREffectParam kElectricParams[] = {
    {"matrix", "g_mtrxWVP"},   {"vector", "g_vForcedRGBA"},  {"float", "fGlowStrength"},
    {"float", "fHeight"},      {"float", "fGlowFallOff"},    {"float", "fSpeed"},
    {"float", "fSampleDist"},  {"float", "fAmbientGlow"},    {"float", "fAmbientGlowHeightScale"},
    {"float", "fVertNoise"},   {"texture", "g_texNoise"},    {"float", "fTime_0_X"}};

// There is no matrix or texture, only colours, radius and the mouse position.
constexpr CQXREffectParam kSpotLightParams[] = {{"vector", "g_vColorDark"},
                                                {"vector", "g_vColorLight"},
                                                {"vector", "g_vRadiusParams"},
                                                {"vector", "g_vMouseCoordsXY_NDC"}};

// What the drawable font sets (render/img_font_r.h).
constexpr CQXREffectParam kTextParams[] = {{"matrix", "g_mtrxWVP"},
                                           {"texture", "g_texDiffuse"},
                                           {"int", "g_dwTexFilter"},
                                           {"int", "g_dwZEnable"},
                                           {"int", "g_dwColorOp"}};

// Names must be unique, since FindEffectFile returns the first match. Each entry's spans point
// into the static arrays above.
constexpr CQXREffectFile kEffectFiles[] = {
    {u"one_tex_common.fxo", kProgramSimple, kSimpleParams, kRenderScene},
    {u"one_tex_adv.fxo", kProgramParticle, kParticleParams, kRenderScene},
    {u"one_tex_adv_waves.fxo", kProgramWave, kWaveParams, kRenderScene},
    {u"two_tex_mask_blend.fxo", kProgramMask, kMaskParams, kMaskTechniques},
    {u"noise_lighting.fxo", kProgramElectric, kElectricParams, kRenderScene},
    {u"spot_light.fxo", kProgramSpotLight, kSpotLightParams, kRenderScene},
    {u"text_render.fxo", kProgramText, kTextParams, kRenderText},
};

} // namespace

// The span views the static array, so it stays valid for the life of the program.
std::span<const CQXREffectFile> GetEffectFiles() { return kEffectFiles; }

const CQXREffectFile* FindEffectFile(const char16_t* file) {
    // A null name matches no entry instead of being compared.
    if (!file)
        return nullptr;
    for (const CQXREffectFile& f : kEffectFiles)
        if (std::u16string_view(f.pszFile) == file)
            return &f;
    return nullptr;
}

std::string BuildEffectFileText(const CQXREffectFile& file) {
    // The header line is followed by the program name on its own line.
    std::string text = "qxfx 1\nprogram ";
    text += file.pszProgram;
    text += '\n';
    // For the simple file this gives "param matrix g_mtrxWVP", then the texture, vector and int
    // lines, in table order.
    for (const CQXREffectParam& p : file.params)
        text += std::string("param ") + p.pszType + " " + p.pszName + "\n";
    for (const char* t : file.techniques)
        text += std::string("technique ") + t + "\npass P0\n";
    return text;
}

} // namespace QX20
