#pragma once
// Effects: the stand-in for compiled shader effects. An effect file is a small
// text file that names one built-in program (C++ code registered by name) and
// lists its parameters, techniques and passes:
//
//   qxfx 1
//   program fixed_textured
//   param matrix g_mtrxWVP
//   param texture g_texDiffuse
//   technique RenderScene
//   pass P0
//   technique Fallback invalid      <- "invalid": never validates (tests, fallbacks)
//   pass P0
//
// Blank lines and lines starting with '#' are ignored. Parameter types: matrix,
// texture, vector, float, int, bool. Begin saves the device state and End puts
// it back; BeginPass and CommitChanges let the program set up the device.

#include <string>
#include <vector>

#include "platform/gfx/gfx_device.h"

namespace qxplat {

using D3DXHANDLE = const void*;
constexpr DWORD D3DXFX_DONOTSAVESTATE = 0x1;

class GfxEffect;

// Text handed back by effect creation (errors and warnings).
class GfxBuffer : public GfxObject {
public:
    explicit GfxBuffer(const std::string& text) : m_data(text.begin(), text.end()) { m_data.push_back('\0'); }
    void* GetBufferPointer() { return m_data.data(); }
    UINT GetBufferSize() const { return static_cast<UINT>(m_data.size()); }

private:
    std::vector<char> m_data;
};

// A built-in program: sets the device up for one pass of one technique.
struct GfxEffectProgram {
    const char* name = nullptr;
    bool (*applyPass)(GfxDevice* device, const GfxEffect& effect, UINT technique, UINT pass) = nullptr;
    // Null: every technique not marked invalid validates.
    bool (*validate)(const GfxEffect& effect, UINT technique) = nullptr;
};

// Adds or replaces a program by name. The registry starts with "fixed_textured":
// g_mtrxWVP as the whole transform, g_texDiffuse on stage 0 modulated by the
// vertex colour, source-alpha blending.
void RegisterGfxEffectProgram(const GfxEffectProgram& program);
const GfxEffectProgram* FindGfxEffectProgram(const std::string& name);

struct D3DXTECHNIQUE_DESC {
    const char* Name = nullptr;
    UINT Passes = 0;
};

enum class GfxParamType { kMatrix, kTexture, kVector, kFloat, kInt, kBool };

class GfxEffect : public GfxObject {
public:
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) const;
    D3DXHANDLE GetTechniqueByName(const char* name) const;
    D3DXHANDLE GetTechnique(UINT index) const;

    HRESULT SetMatrix(D3DXHANDLE h, const D3DMATRIX* m);
    HRESULT GetMatrix(D3DXHANDLE h, D3DMATRIX* m) const;
    HRESULT SetTexture(D3DXHANDLE h, GfxTexture* texture);
    HRESULT GetTexture(D3DXHANDLE h, GfxTexture** texture) const;  // adds a reference
    HRESULT SetVector(D3DXHANDLE h, const D3DVECTOR4* v);
    HRESULT GetVector(D3DXHANDLE h, D3DVECTOR4* v) const;
    HRESULT SetFloat(D3DXHANDLE h, float f);
    HRESULT GetFloat(D3DXHANDLE h, float* f) const;
    HRESULT SetInt(D3DXHANDLE h, int i);
    HRESULT GetInt(D3DXHANDLE h, int* i) const;
    HRESULT SetBool(D3DXHANDLE h, BOOL b);

    HRESULT FindNextValidTechnique(D3DXHANDLE after, D3DXHANDLE* technique) const;
    HRESULT ValidateTechnique(D3DXHANDLE technique) const;
    HRESULT SetTechnique(D3DXHANDLE technique);
    D3DXHANDLE GetCurrentTechnique() const;
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) const;

    HRESULT Begin(UINT* passes, DWORD flags);
    HRESULT BeginPass(UINT pass);
    HRESULT CommitChanges();
    HRESULT EndPass();
    HRESULT End();
    HRESULT OnLostDevice();
    HRESULT OnResetDevice();
    HRESULT GetDevice(GfxDevice** device) const;

    // For programs: values by name (defaults when missing).
    const D3DMATRIX* Matrix(const char* name) const;
    GfxTexture* Texture(const char* name) const;  // no reference added
    D3DVECTOR4 Vector(const char* name) const;
    float Float(const char* name) const;
    int Int(const char* name) const;
    const std::string& TechniqueName(UINT technique) const;
    bool IsLost() const { return m_lost; }

protected:
    ~GfxEffect() override;

private:
    friend HRESULT D3DXCreateEffect(GfxDevice*, const void*, UINT, const void*, void*, DWORD, void*, GfxEffect**,
                                    GfxBuffer**);
    struct Param {
        std::string name;
        GfxParamType type = GfxParamType::kFloat;
        D3DMATRIX matrix;
        D3DVECTOR4 vector;
        float f = 0;
        int i = 0;
        GfxTexture* texture = nullptr;
    };
    struct Technique {
        std::string name;
        bool invalid = false;
        std::vector<std::string> passes;
    };
    explicit GfxEffect(GfxDevice* device) : m_device(device) { m_device->AddRef(); }
    Param* ParamOf(D3DXHANDLE h, GfxParamType type) const;
    const Param* Named(const char* name, GfxParamType type) const;
    int TechniqueIndex(D3DXHANDLE h) const;
    bool Validates(UINT technique) const;

    GfxDevice* m_device;
    const GfxEffectProgram* m_program = nullptr;
    std::vector<Param*> m_params;  // stable addresses: handles point at them
    std::vector<Technique*> m_techniques;
    UINT m_current = 0;
    bool m_begun = false;
    int m_pass = -1;
    bool m_lost = false;
    GfxStateBlock m_saved;
};

// Parses an effect file. On failure the result is D3DXERR_INVALIDDATA and, when
// errors is given, a text naming the line and the fault.
HRESULT D3DXCreateEffect(GfxDevice* device, const void* data, UINT size, const void* defines, void* include,
                         DWORD flags, void* pool, GfxEffect** effect, GfxBuffer** errors);

} // namespace qxplat
