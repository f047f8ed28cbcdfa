// The editor's view of animations, frames and layers.

#include <new>

#include "effects/sprite_anim.h"
#include "render/sound/sound_palette.h"

namespace QX20 {

// Each accessor reaches the animation through Anim, a static_cast with no class check, so these
// accessors belong only in CGSpriteAnimation's descriptor table below.
struct SpriteAnimAccess {
    static CGSpriteAnimation* Anim(CEditParams* p) { return static_cast<CGSpriteAnimation*>(p); }
    static const CGSpriteAnimation* Anim(const CEditParams* p) { return static_cast<const CGSpriteAnimation*>(p); }

    // The enable flag is not stored anywhere: it reads true exactly when the animation has a sound
    // palette object.
    static bool GetPaletteEnabled(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(Anim(p)->GetSoundPalette() != nullptr);
        return true;
    }
    // The new flag goes to EnableSoundPalette, and its result becomes the result of the set.
    static bool SetPaletteEnabled(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        return Anim(p)->EnableSoundPalette(in.m_blValue);
    }

    // The palette's elements are drawable geometries.
    static int GeometryCount(const CEditParams* p) { return Anim(p)->GetGeometryCount(); }
    // Negative indices never reach GetGeometry, and any index for which it returns null is
    // reported as a failed read.
    static bool GetGeometry(const CEditParams* p, int i, CEditParamValue& out)
    {
        CGExpSimpleGeometryR* geometry = i >= 0 ? Anim(p)->GetGeometry(i) : nullptr;
        if (!geometry)
            return false;
        out.SetObject(geometry);
        return true;
    }
    // Below the count the geometry at i is replaced in place; at or beyond it
    // the geometry goes to its sorted place.
    static bool SetGeometry(CEditParams* p, int i, const CEditParamValue& in)
    {
        // Only a CGExpSimpleGeometryR is accepted. Its class ID is checked before the static_cast,
        // so an object of another class fails the set without changing the array.
        CEditParams* object = in.PeekObject();
        if (i < 0 || !object || object->GetClassID() != CGExpSimpleGeometryR::kClassID)
            return false;
        auto geometry = CRefPtr<CGExpSimpleGeometryR>::Share(static_cast<CGExpSimpleGeometryR*>(object));
        CGSpriteAnimation* anim = Anim(p);
        // For example, with 3 geometries an index of 3 or 5 takes the add path, and an index of 1
        // replaces entry 1.
        if (i >= anim->GetGeometryCount())
            return anim->AddGeometry(geometry.Get());
        // Replacement removes the old entry and then inserts at the same index. The && makes the
        // insert run only after the removal succeeds.
        const auto at = static_cast<uint32_t>(i);
        return anim->m_arrGeometry.RemoveObjectAt(at) && anim->m_arrGeometry.InsertObject(at, geometry.Get());
    }
    // The given geometry, or a new empty one, at its sorted place: count - 1,
    // or -1 when nothing was inserted.
    static int AddGeometry(CEditParams* p, const CEditParamValue* value)
    {
        // A null value means the editor asks for a fresh, empty geometry. The nothrow new yields
        // null when allocation fails, and the check below turns that into -1.
        CRefPtr<CGExpSimpleGeometryR> geometry;
        if (value) {
            CEditParams* object = value->PeekObject();
            if (!object || object->GetClassID() != CGExpSimpleGeometryR::kClassID)
                return -1;
            geometry = CRefPtr<CGExpSimpleGeometryR>::Share(static_cast<CGExpSimpleGeometryR*>(object));
        } else {
            geometry = CRefPtr<CGExpSimpleGeometryR>::Adopt(new (std::nothrow) CGExpSimpleGeometryR);
        }
        // The index is read back from the count after AddGeometry succeeds.
        if (!geometry || !Anim(p)->AddGeometry(geometry.Get()))
            return -1;
        return Anim(p)->GetGeometryCount() - 1;
    }
    static bool RemoveGeometry(CEditParams* p, int i) { return Anim(p)->m_arrGeometry.RemoveObjectAt(static_cast<uint32_t>(i)); }
    // Clearing releases every element and always reports success.
    static bool ClearGeometries(CEditParams* p)
    {
        Anim(p)->m_arrGeometry.ReleaseAll();
        return true;
    }
};

// Frame accessors follow the same pattern as the animation's: Frame casts without a class check,
// so they belong only in CGSpriteAnimFrame's table.
struct SpriteAnimFrameAccess {
    static CGSpriteAnimFrame* Frame(CEditParams* p) { return static_cast<CGSpriteAnimFrame*>(p); }
    static const CGSpriteAnimFrame* Frame(const CEditParams* p) { return static_cast<const CGSpriteAnimFrame*>(p); }

    // The marker ID is written through the frame's SetMarkerID rather than straight into
    // m_strMarkerID, so the frame's own handling of a new ID runs. The getter stays the default
    // field read.
    static bool SetMarkerID(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        Frame(p)->SetMarkerID(in.m_strValue.c_str());
        return true;
    }
    // As with the palette, the enable flag reads true exactly when the frame has a sound command
    // object.
    static bool GetSndCmdEnabled(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetBool(Frame(p)->GetSndCmd() != nullptr);
        return true;
    }
    static bool SetSndCmdEnabled(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        return Frame(p)->EnableSndCmd(in.m_blValue);
    }
};

namespace {

// A layer shows its geometry as that geometry's ID string. With no geometry the read fails and
// yields no value.
bool GetLayerGeometryID(const CEditParams* p, const CEditParamDesc&, CEditParamValue& out)
{
    const CGExpSimpleGeometryR* geometry = static_cast<const CGSpriteAnimFrameLayer*>(p)->GetGeometry();
    if (!geometry)
        return false;
    out.SetString(geometry->GetID());
    return true;
}

// The slots follow CEditArrayAccess's order: the elements are objects, and the null slots are
// operations this array does not supply.
constexpr CEditArrayAccess kGeometryPaletteAccess = {
    nEPT_Object, &SpriteAnimAccess::GeometryCount, &SpriteAnimAccess::GetGeometry, &SpriteAnimAccess::SetGeometry,
    &SpriteAnimAccess::AddGeometry, nullptr,
    &SpriteAnimAccess::RemoveGeometry, &SpriteAnimAccess::ClearGeometries, nullptr, nullptr, nullptr,
};

} // namespace

// The sound palette appears twice: as a custom bool backed by the accessors and as a read-only
// object. The editor therefore creates or removes the palette only through the flag.
constinit const CEditParamDesc CGSpriteAnimation::s_arrEditParams[] = {
    EditParamGroup(u"Sprite Animation"),
    EditParam<&CGSpriteAnimation::m_strID>(u"m_strID", u"Animation ID"),
    EditParamArray(u"m_arrGeometry", u"Geometryes Palette", &kGeometryPaletteAccess).Hint(u"Array_Geometries"),
    EditParamCustom(u"m_pArrSndPalette_ENABLE", nEPT_Bool, u"Sound Pallete Enable", &SpriteAnimAccess::GetPaletteEnabled,
                    &SpriteAnimAccess::SetPaletteEnabled),
    EditParamObject<&CGSpriteAnimation::m_pArrSndPalette>(u"m_pArrSndPalette", u"Sound Pallete", CGSoundPalette::kClassID)
        .ReadOnly(),
    QX_EDIT_GROUP_END(u"Sprite Animation"),
};
QX_DEFINE_EDIT_PARAMS(CGSpriteAnimation, nullptr);

// The sound commands use the same pair as the palette, an enable flag plus the object listed
// read-only. The marker ID keeps its default getter but is set through SetMarkerID.
constinit const CEditParamDesc CGSpriteAnimFrame::s_arrEditParams[] = {
    EditParamGroup(u"Sprite Animation"),
    EditParam<&CGSpriteAnimFrame::m_fDelay>(u"m_fDelay", u"Delay (s)"),
    EditParam<&CGSpriteAnimFrame::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGSpriteAnimFrame::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&CGSpriteAnimFrame::m_fAngleZ>(u"m_fAngleZ", u"Angle Z"),
    EditParam<&CGSpriteAnimFrame::m_strMarkerID>(u"m_strMarkerID", u"Marker ID").WithSet(&SpriteAnimFrameAccess::SetMarkerID),
    EditParam<&CGSpriteAnimFrame::m_vMarkerPos>(u"m_vMarkerPos", u"Marker Pos"),
    EditParamCustom(u"m_arrSndCmdEnable", nEPT_Bool, u"Enable Sound Cmd", &SpriteAnimFrameAccess::GetSndCmdEnabled,
                    &SpriteAnimFrameAccess::SetSndCmdEnabled),
    EditParamObject<&CGSpriteAnimFrame::m_arrSndCmd>(u"m_arrSndCmd", u"Sound Cmd", CGSndCmdArray::kClassID).ReadOnly(),
    QX_EDIT_GROUP_END(u"Sprite Animation"),
};
QX_DEFINE_EDIT_PARAMS(CGSpriteAnimFrame, nullptr);

// The geometry entry has a getter and a null setter, so a layer's geometry is shown by ID but
// cannot be changed here.
constinit const CEditParamDesc CGSpriteAnimFrameLayer::s_arrEditParams[] = {
    EditParamGroup(u"Animation Frame Layer"),
    EditParamCustom(u"m_strGeomID", nEPT_String, u"Geometry", &GetLayerGeometryID, nullptr),
    EditParam<&CGSpriteAnimFrameLayer::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&CGSpriteAnimFrameLayer::m_vScale>(u"m_vScale", u"Scale"),
    EditParamAngle<&CGSpriteAnimFrameLayer::m_fAngleZ>(u"m_fAngleZ", u"Angle Z"),
    EditParam<&CGSpriteAnimFrameLayer::m_nVisible>(u"m_nVisible", u"Visible"),
    EditParam<&CGSpriteAnimFrameLayer::m_fAlpha>(u"m_fAlpha", u"Alpha"),
    EditParamColorWord<&CGSpriteAnimFrameLayer::m_dwColor>(u"m_dwColor", u"Color"),
    QX_EDIT_GROUP_END(u"Animation Frame Layer"),
};
QX_DEFINE_EDIT_PARAMS(CGSpriteAnimFrameLayer, nullptr);

} // namespace QX20
