/*
 * Creates, reads and writes the material descriptions declared in the header. Each kind's
 * Serialize runs in both directions on one CGRecord: the base part moves the kind word (on writing
 * only), SerializeVersion moves the version word, and the kind's fields follow in record order,
 * with version checks deciding which fields a stored record holds. CreateExpMaterial maps a kind
 * to a new object. ReadExpMaterial and SerializeExpMaterial read the kind first and let the
 * created object read the rest, so Serialize itself never reads the kind word.
 */
#include "render/exp_material.h"

#include <bit>
#include <new>

#include "core/file.h"
#include "core/record.h"

namespace QX20 {

// Colours and vectors are moved as they lie in memory.
static_assert(std::endian::native == std::endian::little, "colours are stored as they lie in memory");
static_assert(sizeof(CGColor) == 16, "a colour is four float32");
static_assert(sizeof(CGVector2) == 8, "a 2D vector is two float32");

namespace {

// One field, one call: a colour or a vector is a single field of the record.
template <class T>
bool Block(CGRecord& r, T& value)
{
    // Moves sizeof(T) raw bytes in one call: 16 for a CGColor and 8 for a CGVector2, the layout
    // the asserts above pin down.
    return r.Bytes(&value, sizeof(T));
}

// The version word: the current one out; in, the stored one, whatever it is
// (records use it only to gate fields).
int32_t SerializeVersion(CGRecord& r, int32_t current)
{
    // Writing sends current; reading overwrites it with the stored word, so the caller's checks
    // see what the file holds. For example, a simple record stored as version 1 skips both the
    // filter flag and the colour, which keep their prior values.
    int32_t version = current;
    r.Int32(version);
    return version;
}

} // namespace

// ---------------------------------------------------------------- base

bool CGExpMaterial::Serialize(CGRecord& r)
{
    // The kind leads the record; a reader has taken it before the object existed.
    if (r.IsWriting())
        r.Int32(m_nKind);
    // Reports the record's state; derived kinds call this first and leave any failure to their own
    // closing r.Ok().
    return r.Ok();
}

bool CGExpMaterial::Write(CGFile* stream) const
{
    // A null or closed stream fails at once, before any record is made.
    return stream && stream->IsOpen() && WriteRecord(*this, *stream);
}

bool CGExpMaterial::Read(CGFile* stream)
{
    return stream && stream->IsOpen() && ReadRecord(*this, *stream);
}

// ---------------------------------------------------------------- kinds

void CGSimpleExpMaterial::Clear()
{
    m_pTexDiffuse.Free();
    m_pTexDiffuse_mask.Free();
    m_blDrawFiltered = false;
}

bool CGSimpleExpMaterial::Serialize(CGRecord& r)
{
    CGExpMaterial::Serialize(r);
    const int32_t version = SerializeVersion(r, kVersion);
    r.String(m_pTexDiffuse);
    r.String(m_pTexDiffuse_mask);
    if (version >= 2)
        r.Bool8(m_blDrawFiltered);
    if (version >= 3)
        Block(r, m_vColor);
    return r.Ok();
}

// Table order is both the record order of the twelve values and the order ResetStates applies
// defaults, so reordering rows changes the file layout.
constinit const CGParticleExpMaterial::CStateField CGParticleExpMaterial::s_arrStates[kStateCount] = {
    {u"g_dwTexFilter", &CGParticleExpMaterial::g_dwTexFilter, 2},
    {u"g_dwZEnable", &CGParticleExpMaterial::g_dwZEnable, 1},
    {u"g_dwZWriteEnable", &CGParticleExpMaterial::g_dwZWriteEnable, 0},
    {u"g_dwAlphaBlendEnable", &CGParticleExpMaterial::g_dwAlphaBlendEnable, 1},
    {u"g_dwAlphaBlendSrc", &CGParticleExpMaterial::g_dwAlphaBlendSrc, 5},
    {u"g_dwAlphaBlendDst", &CGParticleExpMaterial::g_dwAlphaBlendDst, 6},
    {u"g_dwColorOp", &CGParticleExpMaterial::g_dwColorOp, 4},
    {u"g_dwColorArg1", &CGParticleExpMaterial::g_dwColorArg1, 2},
    {u"g_dwColorArg2", &CGParticleExpMaterial::g_dwColorArg2, 0},
    {u"g_dwAlphaOp", &CGParticleExpMaterial::g_dwAlphaOp, 4},
    {u"g_dwAlphaArg1", &CGParticleExpMaterial::g_dwAlphaArg1, 2},
    {u"g_dwAlphaArg2", &CGParticleExpMaterial::g_dwAlphaArg2, 0},
};

CGParticleExpMaterial::CGParticleExpMaterial(int32_t kind) : CGExpMaterial(kind)
{
    // The twelve render-value members have no initializers, so this table is where they get their
    // values.
    ResetStates();
}

void CGParticleExpMaterial::ResetStates()
{
    for (const CStateField& field : s_arrStates)
        this->*field.pMember = field.nDefault;
}

void CGParticleExpMaterial::Clear()
{
    ResetStates();
    m_pTexDiffuse.Free();
    m_pTexDiffuse_mask.Free();
    // Unlike the simple kind's Clear, this one puts the colour back to white.
    m_vColor = {1.0f, 1.0f, 1.0f, 1.0f};
}

bool CGParticleExpMaterial::Serialize(CGRecord& r)
{
    CGExpMaterial::Serialize(r);
    const int32_t version = SerializeVersion(r, kVersion);
    for (const CStateField& field : s_arrStates)
        r.Int32(this->*field.pMember);
    r.String(m_pTexDiffuse);
    r.String(m_pTexDiffuse_mask);
    if (version >= 2)
        Block(r, m_vColor);
    return r.Ok();
}

void CGMaskExpMaterial::Clear()
{
    for (CGString* name : {&m_pTexBtm, &m_pTexBtm_mask, &m_pTexMask, &m_pTexTop, &m_pTexTop_mask})
        name->Free();
}

bool CGMaskExpMaterial::Serialize(CGRecord& r)
{
    CGExpMaterial::Serialize(r);
    // The stored version is moved but gates no field: every mask record has the colour and all
    // five names.
    SerializeVersion(r, kVersion);
    Block(r, m_vColor);
    for (CGString* name : {&m_pTexBtm, &m_pTexBtm_mask, &m_pTexMask, &m_pTexTop, &m_pTexTop_mask})
        r.String(*name);
    return r.Ok();
}

void CGElectricExpMaterial::Clear()
{
    m_pTexNoise.Free();
}

bool CGElectricExpMaterial::Serialize(CGRecord& r)
{
    CGExpMaterial::Serialize(r);
    const int32_t version = SerializeVersion(r, kVersion);
    for (float* value : {&m_fGlowStrength, &m_fHeight, &m_fGlowFallOff, &m_fSpeed, &m_fSampleDist, &m_fAmbientGlow,
                         &m_fAmbientGlowHeightScale, &m_fVertNoise})
        r.Float(*value);
    Block(r, m_vColor);
    if (version >= 2)
        r.String(m_pTexNoise);
    return r.Ok();
}

bool CGSpotLightExpMaterial::Serialize(CGRecord& r)
{
    CGExpMaterial::Serialize(r);
    SerializeVersion(r, kVersion);
    Block(r, m_vColorDark);
    Block(r, m_vColorLight);
    r.Float(m_fRadius);
    return r.Ok();
}

bool CGWaveExpMaterial::Serialize(CGRecord& r)
{
    // Puts the kind word (when writing) and the whole particle record first, so a wave record is a
    // particle record with its own versioned tail.
    CGParticleExpMaterial::Serialize(r);
    SerializeVersion(r, kWaveVersion);
    Block(r, m_vWaveSize);
    Block(r, m_vWaveSpeed);
    // The common speed comes last in the file, though first in the editor.
    for (float* value : {&m_fAlphaBase, &m_fSinAlphaFactor, &m_fSinAlphaArg1, &m_fSinAlphaTimeSpeed, &m_fCommonSpeed})
        r.Float(*value);
    return r.Ok();
}

// ---------------------------------------------------------------- family

CGExpMaterial* CreateExpMaterial(int kind)
{
    // Each case returns a new object with its member defaults; an allocation failure gives null,
    // the same as an unknown kind.
    switch (kind) {
    case nEMK_Simple:
        return new (std::nothrow) CGSimpleExpMaterial;
    case nEMK_Particle:
        return new (std::nothrow) CGParticleExpMaterial;
    case nEMK_Mask:
        return new (std::nothrow) CGMaskExpMaterial;
    case nEMK_Electric:
        return new (std::nothrow) CGElectricExpMaterial;
    case nEMK_SpotLight:
        return new (std::nothrow) CGSpotLightExpMaterial;
    case nEMK_Wave:
        return new (std::nothrow) CGWaveExpMaterial;
    default:
        return nullptr;
    }
}

CGExpMaterial* ReadExpMaterial(CGFile* stream)
{
    if (!stream || !stream->IsOpen())
        return nullptr;
    CGRecord r(*stream, CGRecord::Mode::Read);
    return ReadKindAndRecord(r, &CreateExpMaterial);
}

bool SerializeExpMaterial(CGRecord& r, CGExpMaterial*& slot)
{
    if (r.IsWriting())
        return slot ? slot->Serialize(r) : r.Fail();
    // The slot is emptied first, so any failure below leaves it null rather than holding the old
    // description.
    AssignRef(slot, static_cast<CGExpMaterial*>(nullptr));
    int32_t kind = 0;
    // A missing kind word fails the read with nothing created.
    if (!r.Int32(kind))
        return false;
    // The adopted pointer releases the new object on every failed return, and Detach at the end
    // hands its reference to the slot. An unknown kind gives null here and fails the record after
    // its four bytes were read.
    auto material = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(kind));
    if (!material || !material->Serialize(r) || !r.Ok())
        return r.Fail();
    slot = material.Detach();
    return true;
}

int32_t GetExpMaterialKindByIndex(int index)
{
    // For example, index 2 gives kind 3 (mask), and index 6 or -1 gives 0x7FFFFFFF, which no kind
    // case accepts.
    return (index >= 0 && index < 6) ? index + 1 : 0x7FFFFFFF;
}

const char16_t* GetExpMaterialKindName(int kind)
{
    static const char16_t* const kNames[] = {u"GSimpleExpMaterial",    u"GParticleExpMaterial",
                                             u"GMaskExpMaterial",      u"GElectricExpMaterial",
                                             u"GSpotLightExpMaterial", u"GWaveExpMaterial"};
    // Names are indexed by kind - 1; for example, kind 4 picks "GElectricExpMaterial".
    return (kind >= nEMK_Simple && kind <= nEMK_Wave) ? kNames[kind - 1] : nullptr;
}

} // namespace QX20
