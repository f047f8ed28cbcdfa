#pragma once
// What the balloon message and the balloon container hold alike: the tile
// sheet loaded by name through the manager's renderer, the editor's tables
// of tile sizes and tail placements, and the frame drawn around a body.

#include <algorithm>
#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/record.h"
#include "core/string.h"
#include "objects/balloon_tiles.h"
#include "render/render_callback.h"

namespace QX20 {

class CGUIControl3;
class CQXRenderer;
class CQXRTexture;

extern const CEditEnumTable kBalloonTileSizeTable;
extern const CEditEnumTable kBalloonAppendixTable;
extern const CEditFileFilter kBalloonTextureFilter;

// The frame texture and the size of its first level (the divisors of the
// texture coordinates; 1 x 1 until a texture loads).
class CGBalloonTileSheet {
public:
    CGBalloonTileSheet() = default;
    ~CGBalloonTileSheet() { Release(); }
    CGBalloonTileSheet(const CGBalloonTileSheet&) = delete;
    CGBalloonTileSheet& operator=(const CGBalloonTileSheet&) = delete;

    // Releases the old texture, then loads the named one from the data
    // folder through the renderer's cache; a failed load keeps the size.
    bool Load(CQXRenderer* renderer, const CGString& name);
    // Loads through the renderer of the control's manager; nothing without one.
    bool LoadFor(const CGUIControl3& control, const CGString& name);
    void Release();
    // The other's texture (counted) and size.
    void ShareFrom(const CGBalloonTileSheet& other);
    // The balloon's device events for the managed kind: released, and on
    // creation loaded again by name through the given renderer.
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind, const CGString& name);
    void OnReleaseResources(EDXResourceType kind);

    CQXRTexture* Peek() const { return m_pTexture; }
    float m_fWidth = 1.0f;
    float m_fHeight = 1.0f;

private:
    CQXRTexture* m_pTexture = nullptr;  // counted
};

// Applies the transforms, switches depth testing off and draws the frame's
// tiles around the body in one batch.
void DrawBalloonFrame(CQXRenderer* renderer, const CGRect& body, const CGBalloonFrameStyle& style,
                      const CGBalloonTileSheet& sheet);

// The frame fields both balloon classes hold under the same member names,
// for a balloon B: its frame style at an alpha (the colours scaled by it) ...
template <class B>
CGBalloonFrameStyle BalloonFrameStyle(const B& b, const CGBalloonTileSheet& sheet, float alpha)
{
    CGBalloonFrameStyle style;
    style.nTileSize = b.m_nTileSize;
    style.fTexWidth = sheet.m_fWidth;
    style.fTexHeight = sheet.m_fHeight;
    style.dwBackColor = ScaleColorAlpha(b.m_dwBackColor, alpha);
    style.dwBorderColor = ScaleColorAlpha(b.m_dwBorderColor, alpha);
    style.nAppendixType = b.m_nAppendixType;
    style.fAppendixPos = b.m_fAppendixPos;
    style.blEnableTopCenter = b.m_blEnableTopCenter;
    style.blEnableBtmCenter = b.m_blEnableBtmCenter;
    style.nCenterDX = b.m_nCenterDX;
    style.nCenterDY = b.m_nCenterDY;
    style.blEnableAddCorner = b.m_blEnableAddCorner;
    style.nAddCornerDX = b.m_nAddCornerDX;
    style.nAddCornerDY = b.m_nAddCornerDY;
    return style;
}

// The frame's fields as both balloons' records hold them: the tiles (the
// completion delay, tile size, sheet name and added corner), the tail, and the
// centre ornaments; each record gates the last two by its own versions.
template <class B>
void BalloonTileRecord(CGRecord& r, B& b)
{
    r.Float(b.m_fDelayComplete);
    r.Int32(b.m_nTileSize);
    r.String(b.m_strTexName);
    r.Bool32(b.m_blEnableAddCorner);
    r.Int32(b.m_nAddCornerDX);
    r.Int32(b.m_nAddCornerDY);
}

template <class B>
void BalloonAppendixRecord(CGRecord& r, B& b)
{
    r.Int32(b.m_nAppendixType);
    r.Float(b.m_fAppendixPos);
}

template <class B>
void BalloonCentreRecord(CGRecord& r, B& b)
{
    r.Bool8(b.m_blEnableTopCenter);
    r.Bool8(b.m_blEnableBtmCenter);
    r.Int32(b.m_nCenterDX);
    r.Int32(b.m_nCenterDY);
}

// ... what Clear resets of them (colours, margins, the full-screen switch and
// the sheet's name stay) ...
template <class B>
void ResetBalloonFrameFields(B& b)
{
    b.m_fDelayComplete = 0.0f;
    b.m_nTileSize = 32;
    b.m_fBorderMarginH = 0.0f;
    b.m_blEnableAddCorner = false;
    b.m_nAddCornerDX = b.m_nAddCornerDY = 0;
    b.m_nAppendixType = nBalloonAppendix_None;
    b.m_fAppendixPos = 0.5f;
    b.m_blEnableTopCenter = b.m_blEnableBtmCenter = false;
    b.m_nCenterDX = b.m_nCenterDY = 0;
}

// ... and a clone's copy of them (the tile sheet is shared apart).
template <class B>
void CopyBalloonFrameFields(B& to, const B& from)
{
    to.m_fDelayComplete = from.m_fDelayComplete;
    to.m_nTileSize = from.m_nTileSize;
    to.m_strTexName = from.m_strTexName;
    to.m_dwBackColor = from.m_dwBackColor;
    to.m_dwBorderColor = from.m_dwBorderColor;
    to.m_fBorderMarginH = from.m_fBorderMarginH;
    to.m_fBorderMarginV = from.m_fBorderMarginV;
    to.m_blEnableAddCorner = from.m_blEnableAddCorner;
    to.m_nAddCornerDX = from.m_nAddCornerDX;
    to.m_nAddCornerDY = from.m_nAddCornerDY;
    to.m_blFullScreenRect = from.m_blFullScreenRect;
    to.m_nAppendixType = from.m_nAppendixType;
    to.m_fAppendixPos = from.m_fAppendixPos;
    to.m_blEnableTopCenter = from.m_blEnableTopCenter;
    to.m_blEnableBtmCenter = from.m_blEnableBtmCenter;
    to.m_nCenterDX = from.m_nCenterDX;
    to.m_nCenterDY = from.m_nCenterDY;
}

// The editor's setters of the frame fields: the sheet's name as a file name or
// a plain string, loaded at once through the balloon's LoadResources, and the
// tail's place clamped to 0..1.
template <class B>
struct BalloonFrameParams {
    static bool SetTexName(B& b, const CEditParamValue& in)
    {
        if (in.m_nType != nEPT_FileName && in.m_nType != nEPT_String)
            return false;
        if (!editparam_detail::CopyValue(b.m_strTexName, in.m_strValue))
            return false;
        b.LoadResources();
        return true;
    }
    static bool SetTexNameParam(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        return SetTexName(*static_cast<B*>(p), in);
    }
    static bool SetAppendixPosParam(CEditParams* p, const CEditParamDesc&, const CEditParamValue& in)
    {
        static_cast<B*>(p)->m_fAppendixPos = std::clamp(in.m_fValue, 0.0f, 1.0f);
        return true;
    }
    // A plain string for the sheet's name, which the table's file-name entry
    // would refuse; the balloon's SetParamValue takes it by hand.
    static bool IsPlainTexName(const char16_t* name, const CEditParamValue& value)
    {
        return value.m_nType == nEPT_String && name && CGString(name).Equals(u"m_strTexName");
    }
};

// The frame settings' entries, the same run in both balloons' tables.
#define QX_BALLOON_FRAME_EDIT_ENTRIES(B)                                                                     \
    ::QX20::EditParam<&B::m_blFullScreenRect>(u"m_blFullScreenRect", u"Fullscreen rect"),                    \
        ::QX20::EditParamFileName<&B::m_strTexName>(u"m_strTexName", u"Tiles texture",                       \
                                                    &::QX20::kBalloonTextureFilter)                          \
            .WithSet(&::QX20::BalloonFrameParams<B>::SetTexNameParam),                                       \
        ::QX20::EditParamEnum<&B::m_nTileSize>(u"m_nTileSize", u"TexTile size", &::QX20::kBalloonTileSizeTable), \
        ::QX20::EditParam<&B::m_blEnableAddCorner>(u"m_blEnableAddCorner", u"Enable Add Corners"),           \
        ::QX20::EditParam<&B::m_nAddCornerDX>(u"m_nAddCornerDX", u"Add Corner DX"),                          \
        ::QX20::EditParam<&B::m_nAddCornerDY>(u"m_nAddCornerDY", u"Add Corner DY"),                          \
        ::QX20::EditParamEnum<&B::m_nAppendixType>(u"m_nAppendixType", u"Appendix type",                     \
                                                   &::QX20::kBalloonAppendixTable),                          \
        ::QX20::EditParam<&B::m_fAppendixPos>(u"m_fAppendixPos", u"Appendix pos [0, 1]")                     \
            .WithSet(&::QX20::BalloonFrameParams<B>::SetAppendixPosParam),                                   \
        ::QX20::EditParam<&B::m_blEnableTopCenter>(u"m_blEnableTopCenter", u"Enable Top Center"),            \
        ::QX20::EditParam<&B::m_blEnableBtmCenter>(u"m_blEnableBtmCenter", u"Enable Bottom Center"),         \
        ::QX20::EditParam<&B::m_nCenterDX>(u"m_nCenterDX", u"Center DX"),                                    \
        ::QX20::EditParam<&B::m_nCenterDY>(u"m_nCenterDY", u"Center DY")

} // namespace QX20
