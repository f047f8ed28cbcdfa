/*
 * Parses a small text effect format into a GfxEffect and then runs it. D3DXCreateEffect reads the
 * header, one program name, typed parameters and techniques with their passes, and rejects the
 * whole file at its first faulty line. Programs are named pass callbacks in a process-wide
 * registry, and an effect keeps a pointer to its entry. Callers set parameters through handles
 * that are the Param pointers themselves, and programs read them back by name through Matrix,
 * Texture and the like. Begin captures device state, passes then open one at a time (BeginPass and
 * CommitChanges call the program's applyPass), and End restores the state.
 */
#include "platform/gfx/gfx_effect.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <sstream>

namespace qxplat {

namespace {

// The built-in pass. g_mtrxWVP, when declared as a matrix, goes into the projection slot;
// otherwise the local matrix goes there, as it does for world and view. Stage 0 modulates texture
// by vertex colour in both colour and alpha. Stage 1 is disabled so no later stage changes that
// result, and blending is source-alpha over the target.
bool FixedTexturedPass(GfxDevice* d, const GfxEffect& fx, UINT, UINT) {
    D3DMATRIX identity;
    const D3DMATRIX* wvp = fx.Matrix("g_mtrxWVP");
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetTransform(D3DTS_VIEW, &identity);
    d->SetTransform(D3DTS_PROJECTION, wvp ? wvp : &identity);
    d->SetPixelProgram(nullptr, nullptr);
    // Texture gives null when g_texDiffuse is missing or was declared with another type.
    d->SetTexture(0, fx.Texture("g_texDiffuse"));
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE_);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    return true;
}

// A deque: effects keep pointers to their program while others are added.
std::deque<GfxEffectProgram>& Registry() {
    // Seeded once with fixed_textured, so effects that name it load without any registration.
    static std::deque<GfxEffectProgram> programs = {{"fixed_textured", FixedTexturedPass, nullptr}};
    return programs;
}

// Matches exact, case-sensitive words only, so "Matrix" fails; on failure *t is left untouched.
bool ParseType(const std::string& s, GfxParamType* t) {
    static const std::pair<const char*, GfxParamType> kTypes[] = {
        {"matrix", GfxParamType::kMatrix}, {"texture", GfxParamType::kTexture}, {"vector", GfxParamType::kVector},
        {"float", GfxParamType::kFloat},   {"int", GfxParamType::kInt},         {"bool", GfxParamType::kBool}};
    for (const auto& [name, type] : kTypes) {
        if (s == name) {
            *t = type;
            return true;
        }
    }
    return false;
}

} // namespace

// Entries without a name or applyPass are ignored. Names compare by content, and a name already
// present is overwritten in place, so effects holding that entry's address pick up the new
// callbacks. Only the name pointer is stored, not its text, so the text must outlive the registry.
void RegisterGfxEffectProgram(const GfxEffectProgram& program) {
    if (!program.name || !program.applyPass) return;
    for (GfxEffectProgram& p : Registry()) {
        if (std::strcmp(p.name, program.name) == 0) {
            p = program;
            return;
        }
    }
    Registry().push_back(program);
}

// Linear search by exact name. The returned address stays valid while the deque grows at its end.
const GfxEffectProgram* FindGfxEffectProgram(const std::string& name) {
    for (const GfxEffectProgram& p : Registry())
        if (name == p.name) return &p;
    return nullptr;
}

// defines, include, flags and pool are accepted but never read. *errors is cleared first so
// callers never see a stale buffer.
HRESULT D3DXCreateEffect(GfxDevice* device, const void* data, UINT size, const void*, void*, DWORD, void*,
                         GfxEffect** effect, GfxBuffer** errors) {
    if (errors) *errors = nullptr;
    if (!effect) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
    // The data need not end in a NUL: exactly size bytes are read.
    std::istringstream in(std::string(static_cast<const char*>(data), size));
    GfxEffect* fx = new GfxEffect(device);
    std::string line, error;
    int lineNo = 0;
    bool header = false;
    // Parsing stops at the first error. lineNo counts every line, blank and comment ones included,
    // so the line numbers in messages match the file.
    while (error.empty() && std::getline(in, line)) {
        ++lineNo;
        // Files with CRLF line endings: the trailing carriage return is dropped before the line is
        // split into words.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        // key[0] is always readable here, because a successful extraction yields at least one
        // character.
        if (!(words >> key) || key[0] == '#') continue;
        std::string a, b, extra;
        // extra exists only to reject trailing words; for example "param float g_x y" fails.
        words >> a >> b >> extra;
        auto fail = [&](const std::string& what) { error = "line " + std::to_string(lineNo) + ": " + what; };
        // The first line that is not blank or a comment must be exactly "qxfx 1". header is set
        // even on failure, but the loop then ends.
        if (!header) {
            if (key != "qxfx" || a != "1" || !b.empty()) fail("expected \"qxfx 1\"");
            header = true;
        } else if (key == "program") {
            // An unregistered name fails the load, so a program must be registered before any
            // effect that names it is created.
            if (fx->m_program) fail("second program");
            else if (a.empty() || !b.empty()) fail("program needs one name");
            else if (!(fx->m_program = FindGfxEffectProgram(a))) fail("unknown program '" + a + "'");
        } else if (key == "param") {
            GfxParamType t;
            // Duplicate parameter names are rejected so that lookup by name is unambiguous. A
            // parameter and a technique may still share a name.
            if (!ParseType(a, &t) || b.empty() || !extra.empty()) fail("param needs a type and a name");
            else if (fx->GetParameterByName(nullptr, b.c_str())) fail("parameter '" + b + "' declared twice");
            else {
                // Each Param gets its own allocation, so its address, which serves as the handle,
                // survives m_params growing.
                auto* p = new GfxEffect::Param;
                p->name = b;
                p->type = t;
                fx->m_params.push_back(p);
            }
        } else if (key == "technique") {
            // The optional second word must be exactly "invalid". For example, "technique T
            // invalid" loads but never validates.
            if (a.empty() || (!b.empty() && b != "invalid") || !extra.empty()) fail("technique needs a name");
            else if (fx->GetTechniqueByName(a.c_str())) fail("technique '" + a + "' declared twice");
            else {
                auto* t = new GfxEffect::Technique;
                t->name = a;
                t->invalid = b == "invalid";
                fx->m_techniques.push_back(t);
            }
        } else if (key == "pass") {
            // Passes attach to the most recently declared technique.
            if (fx->m_techniques.empty()) fail("pass outside a technique");
            else if (a.empty() || !b.empty()) fail("pass needs one name");
            else fx->m_techniques.back()->passes.push_back(a);
        } else {
            fail("unknown keyword '" + key + "'");
        }
    }
    // Final checks run in order, and only the first fault is reported: a file of only blank and
    // comment lines, no program, no technique, or a technique with no pass.
    if (error.empty() && !header) error = "empty effect file";
    if (error.empty() && !fx->m_program) error = "no program named";
    if (error.empty() && fx->m_techniques.empty()) error = "no technique";
    for (size_t i = 0; error.empty() && i < fx->m_techniques.size(); ++i)
        if (fx->m_techniques[i]->passes.empty()) error = "technique '" + fx->m_techniques[i]->name + "' has no pass";
    if (!error.empty()) {
        // The partly built effect is released instead of returned, and *effect stays null.
        fx->Release();
        if (errors) *errors = new GfxBuffer(error);
        return D3DXERR_INVALIDDATA;
    }
    *effect = fx;
    return D3D_OK;
}

// Destroying an effect between Begin and End still puts the captured device state back. Afterwards
// it drops the references held in the saved state, each parameter's texture, and the device
// reference taken in the constructor.
GfxEffect::~GfxEffect() {
    if (m_begun) m_device->RestoreState(&m_saved);
    for (GfxTexture*& t : m_saved.textures)
        if (t) t->Release();
    if (m_saved.programHolder) m_saved.programHolder->Release();
    for (Param* p : m_params) {
        if (p->texture) p->texture->Release();
        delete p;
    }
    for (Technique* t : m_techniques) delete t;
    m_device->Release();
}

// parent is ignored because parameters form one flat list.
D3DXHANDLE GfxEffect::GetParameterByName(D3DXHANDLE, const char* name) const {
    if (!name) return nullptr;
    for (Param* p : m_params)
        if (p->name == name) return p;
    return nullptr;
}

D3DXHANDLE GfxEffect::GetTechniqueByName(const char* name) const {
    if (!name) return nullptr;
    for (Technique* t : m_techniques)
        if (t->name == name) return t;
    return nullptr;
}

// Indices follow declaration order; an index out of range gives null.
D3DXHANDLE GfxEffect::GetTechnique(UINT index) const {
    return index < m_techniques.size() ? m_techniques[index] : nullptr;
}

// h is matched against this effect's own params before anything is read through it. Foreign or
// stale handles, and handles of another type, therefore give null instead of being dereferenced.
GfxEffect::Param* GfxEffect::ParamOf(D3DXHANDLE h, GfxParamType type) const {
    for (Param* p : m_params)
        if (p == h) return p->type == type ? p : nullptr;
    return nullptr;
}

// Used by programs. A name declared with another type counts as missing.
const GfxEffect::Param* GfxEffect::Named(const char* name, GfxParamType type) const {
    const Param* p = static_cast<const Param*>(GetParameterByName(nullptr, name));
    return p && p->type == type ? p : nullptr;
}

// Returns -1 for a handle that is not one of this effect's techniques.
int GfxEffect::TechniqueIndex(D3DXHANDLE h) const {
    for (size_t i = 0; i < m_techniques.size(); ++i)
        if (m_techniques[i] == h) return static_cast<int>(i);
    return -1;
}

HRESULT GfxEffect::SetMatrix(D3DXHANDLE h, const D3DMATRIX* m) {
    Param* p = ParamOf(h, GfxParamType::kMatrix);
    if (!p || !m) return D3DERR_INVALIDCALL;
    p->matrix = *m;
    return D3D_OK;
}

HRESULT GfxEffect::GetMatrix(D3DXHANDLE h, D3DMATRIX* m) const {
    Param* p = ParamOf(h, GfxParamType::kMatrix);
    if (!p || !m) return D3DERR_INVALIDCALL;
    *m = p->matrix;
    return D3D_OK;
}

HRESULT GfxEffect::SetTexture(D3DXHANDLE h, GfxTexture* texture) {
    Param* p = ParamOf(h, GfxParamType::kTexture);
    if (!p) return D3DERR_INVALIDCALL;
    // Null is accepted here and stored, unlike the pointer arguments of the other setters.
    GfxAssignRef(p->texture, texture);
    return D3D_OK;
}

HRESULT GfxEffect::GetTexture(D3DXHANDLE h, GfxTexture** texture) const {
    Param* p = ParamOf(h, GfxParamType::kTexture);
    if (!p || !texture) return D3DERR_INVALIDCALL;
    *texture = p->texture;
    // The caller gets its own reference and must release it. A parameter with no texture returns
    // null with success.
    if (p->texture) p->texture->AddRef();
    return D3D_OK;
}

HRESULT GfxEffect::SetVector(D3DXHANDLE h, const D3DVECTOR4* v) {
    Param* p = ParamOf(h, GfxParamType::kVector);
    if (!p || !v) return D3DERR_INVALIDCALL;
    p->vector = *v;
    return D3D_OK;
}

HRESULT GfxEffect::GetVector(D3DXHANDLE h, D3DVECTOR4* v) const {
    Param* p = ParamOf(h, GfxParamType::kVector);
    if (!p || !v) return D3DERR_INVALIDCALL;
    *v = p->vector;
    return D3D_OK;
}

HRESULT GfxEffect::SetFloat(D3DXHANDLE h, float f) {
    Param* p = ParamOf(h, GfxParamType::kFloat);
    if (!p) return D3DERR_INVALIDCALL;
    p->f = f;
    return D3D_OK;
}

HRESULT GfxEffect::GetFloat(D3DXHANDLE h, float* f) const {
    Param* p = ParamOf(h, GfxParamType::kFloat);
    if (!p || !f) return D3DERR_INVALIDCALL;
    *f = p->f;
    return D3D_OK;
}

// Integers and bools share storage: shader parameters of both kinds are set with either call.
HRESULT GfxEffect::SetInt(D3DXHANDLE h, int i) {
    Param* p = ParamOf(h, GfxParamType::kInt);
    // An int parameter is tried first, then a bool. For example, SetInt(h, 5) on a bool stores 5
    // as is, while SetBool stores only 0 or 1.
    if (!p) p = ParamOf(h, GfxParamType::kBool);
    if (!p) return D3DERR_INVALIDCALL;
    p->i = i;
    return D3D_OK;
}

HRESULT GfxEffect::GetInt(D3DXHANDLE h, int* i) const {
    Param* p = ParamOf(h, GfxParamType::kInt);
    if (!p) p = ParamOf(h, GfxParamType::kBool);
    if (!p || !i) return D3DERR_INVALIDCALL;
    *i = p->i;
    return D3D_OK;
}

HRESULT GfxEffect::SetBool(D3DXHANDLE h, BOOL b) { return SetInt(h, b ? 1 : 0); }

// A technique validates only if the index exists, the file did not mark it invalid, and the
// program's validate callback, when one is set, agrees.
bool GfxEffect::Validates(UINT t) const {
    if (t >= m_techniques.size() || m_techniques[t]->invalid) return false;
    return !m_program->validate || m_program->validate(*this, t);
}

HRESULT GfxEffect::FindNextValidTechnique(D3DXHANDLE after, D3DXHANDLE* technique) const {
    if (!technique) return D3DERR_INVALIDCALL;
    *technique = nullptr;
    // A null after starts the search at the first technique; a handle starts it just past that
    // technique. If no valid technique is left, the call still returns D3D_OK with *technique
    // null.
    size_t start = 0;
    if (after) {
        int i = TechniqueIndex(after);
        if (i < 0) return D3DERR_INVALIDCALL;
        start = static_cast<size_t>(i) + 1;
    }
    for (size_t t = start; t < m_techniques.size(); ++t) {
        if (Validates(static_cast<UINT>(t))) {
            *technique = m_techniques[t];
            break;
        }
    }
    return D3D_OK;
}

HRESULT GfxEffect::ValidateTechnique(D3DXHANDLE technique) const {
    int i = TechniqueIndex(technique);
    if (i < 0) return D3DERR_INVALIDCALL;
    // E_FAIL, not D3DERR_INVALIDCALL, marks a known technique that does not validate.
    return Validates(static_cast<UINT>(i)) ? D3D_OK : E_FAIL;
}

HRESULT GfxEffect::SetTechnique(D3DXHANDLE technique) {
    int i = TechniqueIndex(technique);
    // The technique cannot change between Begin and End, because pass indices refer to the current
    // technique.
    if (i < 0 || m_begun) return D3DERR_INVALIDCALL;
    m_current = static_cast<UINT>(i);
    return D3D_OK;
}

// m_current is always in range: loading requires at least one technique, and SetTechnique stores
// only indices it has found.
D3DXHANDLE GfxEffect::GetCurrentTechnique() const { return m_techniques[m_current]; }

HRESULT GfxEffect::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) const {
    int i = TechniqueIndex(technique);
    if (i < 0 || !desc) return D3DERR_INVALIDCALL;
    // Name points into the effect, so it stays valid only as long as the effect does.
    desc->Name = m_techniques[i]->name.c_str();
    desc->Passes = static_cast<UINT>(m_techniques[i]->passes.size());
    return D3D_OK;
}

HRESULT GfxEffect::Begin(UINT* passes, DWORD flags) {
    if (!passes || m_begun) return D3DERR_INVALIDCALL;
    // Unless D3DXFX_DONOTSAVESTATE is given, the device state is captured for End to restore.
    if (!(flags & D3DXFX_DONOTSAVESTATE)) m_device->CaptureState(&m_saved);
    m_begun = true;
    // -1 means no pass is open.
    m_pass = -1;
    *passes = static_cast<UINT>(m_techniques[m_current]->passes.size());
    return D3D_OK;
}

HRESULT GfxEffect::BeginPass(UINT pass) {
    // Only one pass may be open at a time, and the index must be below the current technique's
    // pass count.
    if (!m_begun || m_pass >= 0 || pass >= m_techniques[m_current]->passes.size()) return D3DERR_INVALIDCALL;
    m_pass = static_cast<int>(pass);
    // m_pass is recorded even when applyPass fails, so EndPass is still needed afterwards.
    return m_program->applyPass(m_device, *this, m_current, pass) ? D3D_OK : E_FAIL;
}

HRESULT GfxEffect::CommitChanges() {
    if (!m_begun || m_pass < 0) return D3DERR_INVALIDCALL;
    // Reapplies the open pass so that parameter changes made inside it reach the device.
    return m_program->applyPass(m_device, *this, m_current, static_cast<UINT>(m_pass)) ? D3D_OK : E_FAIL;
}

HRESULT GfxEffect::EndPass() {
    // m_pass alone tracks whether a pass is open; m_begun is not checked.
    if (m_pass < 0) return D3DERR_INVALIDCALL;
    m_pass = -1;
    return D3D_OK;
}

HRESULT GfxEffect::End() {
    if (!m_begun) return D3DERR_INVALIDCALL;
    m_begun = false;
    m_pass = -1;
    // End also closes any pass still open, since m_pass was reset above.
    m_device->RestoreState(&m_saved);
    return D3D_OK;
}

HRESULT GfxEffect::OnLostDevice() {
    // Only sets a flag that programs read through IsLost; nothing is freed or recreated.
    m_lost = true;
    return D3D_OK;
}

HRESULT GfxEffect::OnResetDevice() {
    m_lost = false;
    return D3D_OK;
}

HRESULT GfxEffect::GetDevice(GfxDevice** device) const {
    if (!device) return D3DERR_INVALIDCALL;
    // The caller receives a new reference.
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

const D3DMATRIX* GfxEffect::Matrix(const char* name) const {
    const Param* p = Named(name, GfxParamType::kMatrix);
    return p ? &p->matrix : nullptr;
}

GfxTexture* GfxEffect::Texture(const char* name) const {
    const Param* p = Named(name, GfxParamType::kTexture);
    return p ? p->texture : nullptr;
}

D3DVECTOR4 GfxEffect::Vector(const char* name) const {
    const Param* p = Named(name, GfxParamType::kVector);
    // A missing or mistyped name gives all zeros.
    return p ? p->vector : D3DVECTOR4{};
}

float GfxEffect::Float(const char* name) const {
    const Param* p = Named(name, GfxParamType::kFloat);
    return p ? p->f : 0.0f;
}

int GfxEffect::Int(const char* name) const {
    const Param* p = Named(name, GfxParamType::kInt);
    // Like GetInt, falls back to a bool parameter of the same name.
    if (!p) p = Named(name, GfxParamType::kBool);
    return p ? p->i : 0;
}

const std::string& GfxEffect::TechniqueName(UINT technique) const {
    // A static empty string lets an out-of-range index still return a reference.
    static const std::string kNone;
    return technique < m_techniques.size() ? m_techniques[technique]->name : kNone;
}

} // namespace qxplat
