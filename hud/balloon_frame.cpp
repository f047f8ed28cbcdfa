/*
 * Keeps the balloon frame's tile texture and draws the frame around a body rectangle. Load
 * releases any earlier texture, checks the name, sets the renderer's data folder and asks it for a
 * managed A8R8G8B8 texture, then takes the size of its first level as the texture-coordinate
 * divisors. LoadFor reaches the renderer through the control's manager, and the device events
 * reload or release the sheet only for the managed kind. DrawBalloonFrame copies the style,
 * overwrites its texture size with the sheet's, collects the quads and draws them in one call.
 */
#include "hud/balloon_frame.h"

#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "gui/gui_control.h"
#include "gui/gui_manager.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

// Names and values pair by index; the counts handed to the tables below (4 and 9) must match these
// lengths.
constexpr const char16_t* kBalloonTileSizeNames[] = {u"16 x 16", u"32 x 32", u"64 x 64", u"128 x 128"};
constexpr int32_t kBalloonTileSizeValues[] = {16, 32, 64, 128};
constexpr const char16_t* kBalloonAppendixNames[] = {u"None",         u"Left-Top", u"Left-Bottom",
                                                     u"Right-Top",    u"Right-Bottom", u"Top-Left",
                                                     u"Top-Right",    u"Bottom-Left",  u"Bottom-Right"};
constexpr int32_t kBalloonAppendixValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

} // namespace

constinit const CEditEnumTable kBalloonTileSizeTable{kBalloonTileSizeNames, kBalloonTileSizeValues, 4};
constinit const CEditEnumTable kBalloonAppendixTable{kBalloonAppendixNames, kBalloonAppendixValues, 9};
// Pairs of a description and its patterns, each ended by a null character.
constinit const CEditFileFilter kBalloonTextureFilter =
    MakeEditFileFilter(u"Image file *.jpg,*.bmp,*.png,*.tga\0*.jpg;*.bmp;*.png;*.tga\0All files *.*\0*.*\0");

bool CGBalloonTileSheet::Load(CQXRenderer* renderer, const CGString& name)
{
    // Released first, so a refused name or a failed load leaves the sheet without a texture.
    Release();
    // The name comes from a window file.
    if (!renderer || !name.HasText() || !CheckDataFileName(name.c_str()))
        return false;
    renderer->SetDataFolder();
    const uint32_t filter = renderer->GetDefaultTextureFilter();
    m_pTexture = renderer->CreateTextureFromFile(qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_MANAGED, true, name.c_str(),
                                                 nullptr, filter, filter);
    CQXRTextureDesc desc;
    // The size changes only on a readable, non-zero description, so the divisors never become
    // zero; otherwise the earlier size (1 x 1 at first) stays.
    if (m_pTexture && SUCCEEDED(m_pTexture->GetDesc(&desc)) && desc.Width > 0 && desc.Height > 0) {
        m_fWidth = static_cast<float>(desc.Width);
        m_fHeight = static_cast<float>(desc.Height);
    }
    return m_pTexture != nullptr;
}

bool CGBalloonTileSheet::LoadFor(const CGUIControl3& control, const CGString& name)
{
    // Adopt takes over the reference GetManager hands back and releases it on return.
    CRefPtr<CGUIManager3> manager = CRefPtr<CGUIManager3>::Adopt(control.GetManager());
    if (!manager || !manager->PeekRenderer())
        return false;
    return Load(manager->PeekRenderer(), name);
}

void CGBalloonTileSheet::Release() { AssignRef(m_pTexture, static_cast<CQXRTexture*>(nullptr)); }

void CGBalloonTileSheet::ShareFrom(const CGBalloonTileSheet& other)
{
    // Both sheets then hold the same texture, each with its own reference.
    AssignRef(m_pTexture, other.m_pTexture);
    m_fWidth = other.m_fWidth;
    m_fHeight = other.m_fHeight;
}

void CGBalloonTileSheet::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind, const CGString& name)
{
    if (kind != nEDXRT_Managed)
        return;
    Release();
    if (renderer)
        Load(renderer, name);
}

void CGBalloonTileSheet::OnReleaseResources(EDXResourceType kind)
{
    if (kind == nEDXRT_Managed)
        Release();
}

void DrawBalloonFrame(CQXRenderer* renderer, const CGRect& body, const CGBalloonFrameStyle& style,
                      const CGBalloonTileSheet& sheet)
{
    if (!renderer)
        return;
    renderer->ApplyTransforms();
    renderer->SetDepthTest(false);
    // A copy, so the caller's style is untouched; the sheet's size wins over whatever the style
    // held.
    CGBalloonFrameStyle sized = style;
    sized.fTexWidth = sheet.m_fWidth;
    sized.fTexHeight = sheet.m_fHeight;
    std::vector<CGBalloonQuad> quads;
    CollectBalloonFrameQuads(body, sized, quads);
    DrawBalloonQuads(renderer, sheet.Peek(), quads);
}

} // namespace QX20
