#pragma once
// Shared pieces of the material kinds: texture loading, effect parameter
// setters and the editor accessors their parameter tables are built from.
//
// A kind M used with the accessors provides:
//   Desc* EditDescription() const;           the description or null
//   bool EnsureEditDescription();            makes one when the kind may
//   static constexpr bool kAnswersWithoutDescription;
// and the public OnCreateResources / TextureEvent of every material.

#include <cstring>

#include "core/edit_params.h"
#include "render/material.h"
#include "render/renderer.h"
#include "render/texture.h"

// A group's closing entry, captioned with its own name as the materials show it.
#define QX_MATERIAL_GROUP_END(caption) ::QX20::EditParamGroupEnd(u"__" caption, u"__" caption)

namespace QX20::material_detail {

// A texture of the file (with its alpha file when one is named), through the cache
// unless asked otherwise; null when the name is empty or the file cannot be loaded.
inline CQXRTexture* LoadTexture(CQXRenderer* renderer, const CGString& file, const CGString* alphaFile,
                                qxplat::D3DFORMAT format, qxplat::D3DPOOL pool, bool useCache = true) {
    if (!renderer || !file.HasText())
        return nullptr;
    renderer->SetDataFolder();
    const uint32_t filter = renderer->GetDefaultTextureFilter();
    return renderer->CreateTextureFromFile(format ? format : renderer->GetDefaultTextureFormat(), pool, useCache,
                                           file.c_str(),
                                           alphaFile && alphaFile->HasText() ? alphaFile->c_str() : nullptr,
                                           filter, filter);
}

inline void ReleaseTexture(CQXRTexture*& slot) { AssignRef(slot, nullptr); }

inline int32_t TextureWidth(const CQXRTexture* t) {
    CQXRTextureDesc d;
    return t && SUCCEEDED(t->GetDesc(&d)) ? d.Width : 0;
}
inline int32_t TextureHeight(const CQXRTexture* t) {
    CQXRTextureDesc d;
    return t && SUCCEEDED(t->GetDesc(&d)) ? d.Height : 0;
}

inline void SetMatrix(qxplat::GfxEffect* fx, qxplat::D3DXHANDLE h, const CGMatrix& m) {
    if (!h)
        return;
    qxplat::D3DMATRIX d;
    static_assert(sizeof d.m == sizeof m.m);
    std::memcpy(d.m, m.m, sizeof d.m);
    fx->SetMatrix(h, &d);
}
inline void SetVector(qxplat::GfxEffect* fx, qxplat::D3DXHANDLE h, float x, float y, float z, float w) {
    if (!h)
        return;
    const qxplat::D3DVECTOR4 v{x, y, z, w};
    fx->SetVector(h, &v);
}
inline void SetColor(qxplat::GfxEffect* fx, qxplat::D3DXHANDLE h, const CGColor& c) {
    SetVector(fx, h, c.r, c.g, c.b, c.a);
}
inline void SetTexture(qxplat::GfxEffect* fx, qxplat::D3DXHANDLE h, const CQXRTexture* t) {
    if (h)
        fx->SetTexture(h, t ? t->GetD3DTexture() : nullptr);
}
inline void SetFloat(qxplat::GfxEffect* fx, qxplat::D3DXHANDLE h, float f) {
    if (h)
        fx->SetFloat(h, f);
}
inline void SetInt(qxplat::GfxEffect* fx, qxplat::D3DXHANDLE h, int i) {
    if (h)
        fx->SetInt(h, i);
}

// Begins the effect (no flags): the pass count, 0 when it refuses.
inline UINT BeginEffect(qxplat::GfxEffect* fx) {
    UINT passes = 0;
    return SUCCEEDED(fx->Begin(&passes, 0)) ? passes : 0;
}

// ---- Editor accessors ----

template <class M> const M& Self(const CEditParams* p) { return *static_cast<const M*>(p); }
template <class M> M& Self(CEditParams* p) { return *static_cast<M*>(p); }

// "m_nClassID": the material's type name.
template <class M> bool EditGetTypeName(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out) {
    const M& m = Self<M>(self);
    if (!M::kAnswersWithoutDescription && !m.EditDescription())
        return false;
    out.SetString(GetMaterialTypeName(m.GetMaterialType()));
    return true;
}

// "m_vColor": the forced colour; a set also reaches the description.
template <class M> bool EditGetColor(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out) {
    const M& m = Self<M>(self);
    if (!M::kAnswersWithoutDescription && !m.EditDescription())
        return false;
    out.SetColor(m.GetForcedColor());
    return true;
}
template <class M> bool EditSetColor(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in) {
    M& m = Self<M>(self);
    if (!M::kAnswersWithoutDescription && !m.EditDescription())
        return false;
    m.SetForcedColor(in.m_Color);
    if (auto* d = m.EditDescription())
        d->m_vColor = in.m_Color;
    return true;
}

// A file name of the description and the texture it feeds: a set replaces the
// name, drops the texture and loads the new file at once.
template <class M, auto Field, auto Slot>
bool EditGetFile(const CEditParams* self, const CEditParamDesc& d, CEditParamValue& out) {
    const M& m = Self<M>(self);
    const auto* desc = m.EditDescription();
    if (!desc)
        return M::kAnswersWithoutDescription;
    const auto* f = static_cast<const CEditFileFilter*>(d.pUser);
    out.SetFileName((desc->*Field).c_str(), f ? f->pUnits : nullptr, f ? f->nBytes : 0);
    return true;
}
template <class M, auto Field, auto Slot>
bool EditSetFile(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in) {
    M& m = Self<M>(self);
    if (!m.EnsureEditDescription())
        return false;
    if (!(m.EditDescription()->*Field).Assign(in.m_strValue.c_str()) && in.m_strValue.HasText())
        return false;
    AssignRef(m.*Slot, nullptr);
    m.OnCreateResources(m.TextureEvent());
    return true;
}

// A plain field of the description (float, vector, colour).
template <class M, auto Field>
bool EditGetField(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out) {
    const auto* desc = Self<M>(self).EditDescription();
    if (!desc)
        return M::kAnswersWithoutDescription;
    editparam_detail::Store(out, desc->*Field);
    return true;
}
template <class M, auto Field>
bool EditSetField(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in) {
    auto* desc = Self<M>(self).EditDescription();
    return desc && editparam_detail::Load(in, desc->*Field);
}

// An int32 field of the description shown as a switch (stored as 0 or 1).
template <class M, auto Field>
bool EditGetSwitch(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out) {
    const auto* desc = Self<M>(self).EditDescription();
    if (!desc)
        return M::kAnswersWithoutDescription;
    out.SetBool(desc->*Field != 0);
    return true;
}
template <class M, auto Field>
bool EditSetSwitch(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in) {
    auto* desc = Self<M>(self).EditDescription();
    if (!desc)
        return false;
    desc->*Field = in.m_blValue ? 1 : 0;
    return true;
}

// An int32 field of the description chosen from an enum table (read as an int).
template <class M, auto Field>
bool EditGetInt(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out) {
    const auto* desc = Self<M>(self).EditDescription();
    if (!desc)
        return M::kAnswersWithoutDescription;
    out.SetInt(desc->*Field);
    return true;
}
template <class M, auto Field>
bool EditSetInt(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in) {
    auto* desc = Self<M>(self).EditDescription();
    if (!desc)
        return false;
    desc->*Field = in.m_nValue;
    return true;
}

} // namespace QX20::material_detail
