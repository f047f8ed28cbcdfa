/*
 * Holds the program's one animation loader and turns picture files into device cursors.
 * CreateFromFile loads a system-memory texture, and Apply later hands its top level to the device
 * as the cursor surface. Each cursor entry keeps a reference on each object it is given and drops
 * that reference when the object is replaced, copied over or released.
 */
#include "render/cursor.h"

#include <utility>

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/gfx_types.h"
#include "render/renderer.h"

namespace QX20 {

using namespace qxplat;

namespace {

// Null until the program installs a loader, so GetCursorAnimationLoader answers null before then.
CursorAnimationLoader g_pAnimationLoader = nullptr;

} // namespace

void SetCursorAnimationLoader(CursorAnimationLoader loader) { g_pAnimationLoader = loader; }

CursorAnimationLoader GetCursorAnimationLoader() { return g_pAnimationLoader; }

// ---------------------------------------------------------------- picture cursor

CQXRMouseCursor::CQXRMouseCursor(GfxTexture* texture, int32_t width, int32_t height)
    : m_pTexture(texture), m_nWidth(width), m_nHeight(height) {}

CQXRMouseCursor::~CQXRMouseCursor() {
    // The texture reference came from LoadTextureFile in CreateFromFile and belongs to this cursor
    // alone.
    if (m_pTexture)
        m_pTexture->Release();
}

CQXRMouseCursor* CQXRMouseCursor::CreateFromFile(const char16_t* file, CQXRenderer* renderer) {
    if (!file || !renderer)
        return nullptr;
    CQXRImageSize size;
    // The pixels are forced to A8R8G8B8 in the system-memory pool, and the loader writes the
    // picture's pixel size into size.
    GfxTexture* texture = renderer->LoadTextureFile(file, 0, 1, D3DFMT_A8R8G8B8, D3DX_DEFAULT, D3DX_DEFAULT,
                                                    D3DPOOL_SYSTEMMEM, &size, nullptr);
    if (!texture)
        return nullptr;
    // The hot spot is never set here, so Apply passes 0, 0 to the device.
    return new CQXRMouseCursor(texture, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height));
}

bool CQXRMouseCursor::Apply(CQXRenderer* renderer) {
    GfxDevice* device = renderer ? renderer->GetDevice() : nullptr;
    if (!device || !m_pTexture)
        return false;
    GfxSurface* surface = nullptr;
    // GetSurfaceLevel hands out a referenced surface; it is released once the device has been
    // given it.
    if (FAILED(m_pTexture->GetSurfaceLevel(0, &surface)) || !surface)
        return false;
    device->SetCursorProperties(static_cast<UINT>(m_nHotSpotX), static_cast<UINT>(m_nHotSpotY), surface);
    device->ShowCursor(TRUE_);
    surface->Release();
    return true;
}

// ---------------------------------------------------------------- entry

CQXRCursorEntry& CQXRCursorEntry::operator=(const CQXRCursorEntry& other) {
    if (this != &other) {
        m_hCursor = other.m_hCursor;
        // Each setter takes its own reference before letting the old object go.
        SetMouseCursor(other.m_pMouseCursor);
        SetAnimation(other.m_pAnimation);
    }
    return *this;
}

void CQXRCursorEntry::SetAnimation(IQXRCursorAnimation* animation) {
    // The new reference is added before the old one is released. Setting the animation an entry
    // already holds therefore never lets its count reach zero in between.
    if (animation)
        animation->GetCounted()->AddRef();
    if (IQXRCursorAnimation* old = std::exchange(m_pAnimation, animation))
        old->GetCounted()->Release();
}

void CQXRCursorEntry::Release() {
    // The destructor runs this too, and afterwards IsEmpty is true.
    SetMouseCursor(nullptr);
    SetAnimation(nullptr);
    m_hCursor = nullptr;
}

} // namespace QX20
