#pragma once
// Material descriptions: the file half of a material. A description names
// the effect family that draws a triangle group, its texture files and its
// parameter values; the renderer makes a live material of it. Here they are
// only created by kind, read and written.
//
// Record: int32 kind, then the kind's record (little-endian; a file name is
// a string record, a colour r, g, b, a as four float32 moved in one call):
//   1 simple     int32 version (3); texture file; alpha file;
//                uint8 filtered (version 2+); colour (version 3+)
//   2 particle   int32 version (2); the twelve int32 render values in table
//                order; texture file; alpha file; colour (version 2+)
//   3 mask       int32 version (1); colour; bottom, bottom alpha, mask, top,
//                top alpha files
//   4 electric   int32 version (2); the eight float32 glow values; colour;
//                noise file (version 2+)
//   5 spot light int32 version (1); plane colour; light colour; float32 radius
//   6 wave       the whole kind-2 record; int32 wave version (1); wave size
//                and wave speed (two float32 each, one call each); alpha base,
//                sine alpha factor, sine alpha argument, sine alpha time
//                speed, common speed (float32 each; common speed last)
// Versions only gate fields: a record of an older version leaves the fields
// it lacks as they were.

#include <cstdint>

#include "core/math.h"
#include "core/ref_counter.h"
#include "core/string.h"

namespace QX20 {

class CGRecord;

enum EGExpMaterialKind : int32_t {
    nEMK_Simple = 1,
    nEMK_Particle = 2,
    nEMK_Mask = 3,
    nEMK_Electric = 4,
    nEMK_SpotLight = 5,
    nEMK_Wave = 6,
};

class CGExpMaterial : public CRefCounter {
public:
    CGExpMaterial(const CGExpMaterial&) = delete;
    CGExpMaterial& operator=(const CGExpMaterial&) = delete;

    int32_t GetKind() const { return m_nKind; }
    // Each kind empties what it loads from files (see the kinds).
    virtual void Clear() = 0;
    // The record in either direction: writing puts the kind first, reading
    // starts after it.
    // A record cut short fails, the fields before the cut read.
    virtual bool Serialize(CGRecord& r);

protected:
    explicit CGExpMaterial(int32_t kind) : m_nKind(kind) {}

    int32_t m_nKind;
};

// Kind 1: one texture, filtered or not, tinted by a colour.
class CGSimpleExpMaterial : public CGExpMaterial {
public:
    static constexpr int32_t kVersion = 3;
    CGSimpleExpMaterial() : CGExpMaterial(nEMK_Simple) {}
    // Empties both file names and turns filtering off; the colour stays.
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    CGString m_pTexDiffuse;
    CGString m_pTexDiffuse_mask;  // separate picture supplying the alpha
    bool m_blDrawFiltered = true; // linear filtering, else point
    CGColor m_vColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// Kind 2: one texture drawn with free device states. The twelve values are
// Direct3D values handed to the effect unchanged, under their field names.
class CGParticleExpMaterial : public CGExpMaterial {
public:
    static constexpr int32_t kVersion = 2;
    static constexpr int kStateCount = 12;
    // Name, member and default of each render value, in record order.
    struct CStateField {
        const char16_t* pszName;
        int32_t CGParticleExpMaterial::*pMember;
        int32_t nDefault;
    };
    static const CStateField s_arrStates[kStateCount];

    CGParticleExpMaterial() : CGParticleExpMaterial(nEMK_Particle) {}
    // Render values back to their defaults, both file names emptied, colour
    // white; a wave's own fields stay.
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    int32_t g_dwTexFilter;        // 2 linear
    int32_t g_dwZEnable;          // 1 depth test on
    int32_t g_dwZWriteEnable;     // 0 depth write off
    int32_t g_dwAlphaBlendEnable; // 1 blending on
    int32_t g_dwAlphaBlendSrc;    // 5 source alpha
    int32_t g_dwAlphaBlendDst;    // 6 inverse source alpha
    int32_t g_dwColorOp;          // 4 modulate
    int32_t g_dwColorArg1;        // 2 texture
    int32_t g_dwColorArg2;        // 0 diffuse
    int32_t g_dwAlphaOp;          // 4 modulate
    int32_t g_dwAlphaArg1;        // 2 texture
    int32_t g_dwAlphaArg2;        // 0 diffuse
    CGString m_pTexDiffuse;
    CGString m_pTexDiffuse_mask;
    CGColor m_vColor{1.0f, 1.0f, 1.0f, 1.0f};

protected:
    explicit CGParticleExpMaterial(int32_t kind);
    void ResetStates();
};

// Kind 3: a top and a bottom picture blended through a mask.
class CGMaskExpMaterial : public CGExpMaterial {
public:
    static constexpr int32_t kVersion = 1;
    CGMaskExpMaterial() : CGExpMaterial(nEMK_Mask) {}
    // Empties the five file names.
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    CGColor m_vColor{1.0f, 1.0f, 1.0f, 1.0f};
    CGString m_pTexBtm;
    CGString m_pTexBtm_mask;
    CGString m_pTexMask;
    CGString m_pTexTop;
    CGString m_pTexTop_mask;
};

// Kind 4: a glow driven by a noise texture and the running time.
class CGElectricExpMaterial : public CGExpMaterial {
public:
    static constexpr int32_t kVersion = 2;
    CGElectricExpMaterial() : CGExpMaterial(nEMK_Electric) {}
    // Empties the noise file name.
    void Clear() override;
    bool Serialize(CGRecord& r) override;

    float m_fGlowStrength = 2.5f;
    float m_fHeight = 0.35f;
    float m_fGlowFallOff = 0.15f;
    float m_fSpeed = 32.0f;
    float m_fSampleDist = 0.0001f;
    float m_fAmbientGlow = 0.5f;
    float m_fAmbientGlowHeightScale = 1.15f;
    float m_fVertNoise = 0.01f;
    CGColor m_vColor{1.0f, 1.0f, 1.0f, 1.0f};
    CGString m_pTexNoise;
};

// Kind 5: a light colour around the mouse over a plane colour; no texture.
class CGSpotLightExpMaterial : public CGExpMaterial {
public:
    static constexpr int32_t kVersion = 1;
    CGSpotLightExpMaterial() : CGExpMaterial(nEMK_SpotLight) {}
    // Nothing to empty.
    void Clear() override {}
    bool Serialize(CGRecord& r) override;

    CGColor m_vColorDark{0.0f, 0.0f, 0.0f, 1.0f};
    CGColor m_vColorLight{1.0f, 1.0f, 1.0f, 0.0f};
    float m_fRadius = 64.0f;  // client-window pixels
};

// Kind 6: the particle material with waved texture coordinates and a sine
// on the alpha.
class CGWaveExpMaterial : public CGParticleExpMaterial {
public:
    static constexpr int32_t kWaveVersion = 1;
    CGWaveExpMaterial() : CGParticleExpMaterial(nEMK_Wave) {}
    bool Serialize(CGRecord& r) override;

    CGVector2 m_vWaveSize{2.0f, 1.55f};
    CGVector2 m_vWaveSpeed{3.0f, 5.0f};
    float m_fCommonSpeed = 1.0f;
    float m_fAlphaBase = 0.9f;
    float m_fSinAlphaFactor = 0.1f;
    float m_fSinAlphaArg1 = 150.0f;
    float m_fSinAlphaTimeSpeed = 2.0f;
};

// A new description (count 1) of kind 1-6 with its defaults; null otherwise.
CGExpMaterial* CreateExpMaterial(int kind);
// The kind, then its record: the new description (count 1), or null when the
// kind is unknown (its four bytes are consumed; the record fails) or the
// record is cut short; nothing is leaked.
CGExpMaterial* ReadExpMaterial(CGRecord& r);
// The kind and record inside another record. Writing moves the slot's
// description (a null slot fails the record); reading puts a new description
// of the stored kind into the slot, or fails the record for an unknown kind
// or a record cut short and leaves the slot empty.
bool SerializeExpMaterial(CGRecord& r, CGExpMaterial*& slot);

// The editor's list of kinds: index 0-5 gives kind index + 1; any other
// index gives 0x7FFFFFFF, no kind.
int32_t GetExpMaterialKindByIndex(int index);
// "GSimpleExpMaterial" ... "GWaveExpMaterial" for kinds 1-6; null otherwise.
const char16_t* GetExpMaterialKindName(int kind);

} // namespace QX20
