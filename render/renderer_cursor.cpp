// The renderer's mouse cursors: the table built from "MCT.loc", the choice of
// the current cursor and of the form it shows, the animated cursor's update,
// drawing and device events, and screenshots of the back buffer.

#include <cstring>
#include <new>
#include <string_view>

#include "core/file.h"
#include "core/mem_buffer.h"
#include "core/str_loc_table.h"
#include "core/string.h"
#include "platform/gfx/gfx_d3dx.h"
#include "platform/window.h"
#include "render/cursor.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

using namespace qxplat;

namespace {

// Names compare exactly, by UTF-16 code unit.
int CompareNames(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (!*a)
            return 0;
    }
}


// A window cursor file read through the file layer (search folders,
// scrambled files) and made a cursor by the platform; null when unreadable.
HCURSOR LoadWindowCursorFile(const char16_t* file) {
    CGFile f;
    CGMemBuffer bytes;
    if (!file || !CheckDataFileName(file) || !f.Open(file) || !f.ReadAll(bytes))
        return nullptr;
    return LoadCursorFromMemory(bytes.GetData(), bytes.GetSize());
}

// The animation of "<file>.sat", else "<file>.fa"; null when neither loads.
IQXRCursorAnimation* LoadCursorAnimation(CQXRenderer* renderer, const CGString& file) {
    CursorAnimationLoader loader = GetCursorAnimationLoader();
    if (!loader)
        return nullptr;
    for (const char16_t* extension : {u".sat", u".fa"}) {
        CGString path(file);
        path.Append(extension);
        renderer->SetDataFolder();
        if (IQXRCursorAnimation* animation = loader(renderer, path.c_str()))
            return animation;
    }
    return nullptr;
}

} // namespace

int CompareCursorTableItems(const void* keySlot, const void* itemSlot) {
    const auto* a = *static_cast<const CQXRCursorTableItem* const*>(keySlot);
    const auto* b = *static_cast<const CQXRCursorTableItem* const*>(itemSlot);
    return CompareNames(a->m_strName.c_str(), b->m_strName.c_str());
}

void CQXRenderer::EmptyCursorTable() {
    m_pCurrentCursor = nullptr;
    for (uint32_t i = 0; i < m_arrCursorTable.GetCount(); ++i)
        delete m_arrCursorTable.PtrAt<CQXRCursorTableItem>(i);
    m_arrCursorTable.Free();
}

bool CQXRenderer::LoadCursorTable() {
    SetDataFolder();
    auto* table = new (std::nothrow) CStrLocTable;
    if (!table)
        return false;
    table->Load(u"MCT.loc", false);  // a missing file gives an empty table
    BuildCursorTable(table);
    table->Release();
    return true;
}

void CQXRenderer::BuildCursorTable(const CStrLocTable* table) {
    EmptyCursorTable();
    if (!table)
        return;
    for (int i = 0; i < table->GetCount(); ++i) {
        const char16_t* name = table->GetKeyAt(i);
        const char16_t* value = table->GetValueAt(i);
        if (!name || !*name || !value || !*value)
            continue;
        const CGString file(value);
        CQXRCursorEntry entry;
        if (std::u16string_view(value).find(u".png") != std::u16string_view::npos) {
            SetDataFolder();
            auto cursor = CRefPtr<CQXRMouseCursor>::Adopt(CQXRMouseCursor::CreateFromFile(value, this));
            entry.SetMouseCursor(cursor.Get());
        } else {
            SetDataFolder();
            HCURSOR handle = LoadWindowCursorFile(value);
            if (!handle && m_pHost)
                if (const int id = m_pHost->GetCursorResourceID(name, value))
                    handle = LoadCursorResource(static_cast<UINT>(id));
            entry.SetHandle(handle);
            if (IQXRCursorAnimation* animation = LoadCursorAnimation(this, file)) {
                animation->SetDrawFiltered(true);
                entry.SetAnimation(animation);
                animation->GetCounted()->Release();
            }
        }
        if (entry.IsEmpty())
            continue;
        auto* item = new (std::nothrow) CQXRCursorTableItem;
        if (!item)
            continue;
        item->m_strName.Assign(name);
        item->m_Entry = entry;
        // A name present already keeps its first entry.
        if (m_arrCursorTable.FindIndex(item) >= 0 || m_arrCursorTable.Insert(item) < 0)
            delete item;
    }
}

const CQXRCursorEntry* CQXRenderer::FindCursor(const char16_t* name) const {
    if (!name)
        return nullptr;
    CQXRCursorTableItem key;
    key.m_strName.Assign(name);
    auto* item = static_cast<CQXRCursorTableItem*>(m_arrCursorTable.Find(&key));
    return item ? &item->m_Entry : nullptr;
}

void CQXRenderer::SetMouseCursor(const char16_t* name) {
    if (!m_blCursorChangeEnabled)
        return;
    if (!name) {
        m_pCurrentCursor = nullptr;
        qxplat::SetCursor(nullptr);
        if (m_pD3DDevice)
            m_pD3DDevice->ShowCursor(FALSE_);
        return;
    }
    const CQXRCursorEntry* entry = FindCursor(name);
    if (!entry)
        return;
    m_pCurrentCursor = const_cast<CQXRCursorEntry*>(entry);
    UpdateCursor();
}

void CQXRenderer::SetMouseCursorByString(const CGString& name) {
    SetMouseCursor(name.HasText() ? name.c_str() : nullptr);
}

void CQXRenderer::UpdateCursor() {
    const CQXRCursorEntry* entry = m_pCurrentCursor;
    if (!entry)
        return;
    if (CQXRMouseCursor* cursor = entry->GetMouseCursor()) {
        qxplat::SetCursor(nullptr);
        cursor->Apply(this);
    } else if (entry->GetAnimation() && m_InitParams.m_blCustomMouseCursor) {
        // Drawn by Present at the mouse.
        qxplat::SetCursor(nullptr);
    } else if (HCURSOR handle = entry->GetHandle()) {
        if (qxplat::GetCursor() != handle) {
            if (m_pD3DDevice)
                m_pD3DDevice->ShowCursor(FALSE_);
            qxplat::SetCursor(handle);
        }
        CURSORINFO info;
        if (GetCursorInfo(&info) && !(info.flags & CURSOR_SHOWING))
            qxplat::ShowCursor(TRUE_);
    }
}

void CQXRenderer::SetCustomCursorMode(bool on) {
    m_InitParams.m_blCustomMouseCursor = on;
    UpdateCursor();
}

void CQXRenderer::GetCursorSize(float* width, float* height) const {
    float w = 0.0f, h = 0.0f;
    if (const CQXRCursorEntry* entry = m_pCurrentCursor) {
        if (const CQXRMouseCursor* cursor = entry->GetMouseCursor()) {
            w = static_cast<float>(cursor->GetWidth());
            h = static_cast<float>(cursor->GetHeight());
        } else if (entry->GetAnimation() && m_InitParams.m_blCustomMouseCursor) {
            CGRect rc;
            if (entry->GetAnimation()->GetBoundingRect(rc)) {
                w = rc.right - rc.left;
                h = rc.bottom - rc.top;
            }
        } else if (entry->GetHandle()) {
            // What the window shows now, which need not be this entry's cursor.
            CURSORINFO info;
            int iw = 0, ih = 0;
            if (GetCursorInfo(&info) && GetCursorImageSize(info.hCursor, &iw, &ih)) {
                w = static_cast<float>(iw);
                h = static_cast<float>(ih);
            }
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void CQXRenderer::GetCursorClientPos(float* x, float* y) const {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(m_hWnd, &p);
    if (x)
        *x = static_cast<float>(p.x);
    if (y)
        *y = static_cast<float>(p.y);
}

// ---- The animated cursor in the frame and the device events ----

void CQXRenderer::AdvanceCursorAnimation(float dt) {
    if (m_pCurrentCursor && m_pCurrentCursor->GetAnimation() && m_InitParams.m_blCustomMouseCursor)
        m_pCurrentCursor->GetAnimation()->AdvanceCursor(dt);
}

void CQXRenderer::DrawAnimatedCursor() {
    IQXRCursorAnimation* animation = m_pCurrentCursor ? m_pCurrentCursor->GetAnimation() : nullptr;
    if (!animation || !m_InitParams.m_blCustomMouseCursor || m_blMouseAway)
        return;
    float x = 0.0f, y = 0.0f;
    GetMousePos(&x, &y);
    CGMatrix at;
    at.SetTranslation(x, y, 0.0f);
    // The placement at the mouse is the cursor's alone: the next frame starts
    // from the world transform as it was, not from the mouse.
    PushTransform();
    SetWorldTransform(at);
    if (SUCCEEDED(BeginScene())) {
        animation->Draw(this);
        EndScene();
    }
    PopTransform();
    ApplyTransforms();
}

void CQXRenderer::MoveDeviceCursor(int x, int y) {
    if (m_pD3DDevice && m_pCurrentCursor && m_pCurrentCursor->GetMouseCursor())
        m_pD3DDevice->SetCursorPosition(x, y, 0);
}

void CQXRenderer::ReleaseCursorAnimations(EDXResourceType type) {
    for (uint32_t i = 0; i < m_arrCursorTable.GetCount(); ++i)
        if (IQXRCursorAnimation* a = m_arrCursorTable.PtrAt<CQXRCursorTableItem>(i)->m_Entry.GetAnimation())
            a->OnReleaseResources(this, type);
}

void CQXRenderer::CreateCursorAnimations(EDXResourceType type) {
    for (uint32_t i = 0; i < m_arrCursorTable.GetCount(); ++i)
        if (IQXRCursorAnimation* a = m_arrCursorTable.PtrAt<CQXRCursorTableItem>(i)->m_Entry.GetAnimation())
            a->OnCreateResources(this, type);
}

// ---- Screenshots ----

// Copies the back buffer, or the part of it at `part`, into a managed texture
// of that size and hands its top level to `use`; false when there is nothing
// to copy or the copy fails, else what `use` answers.
template <class Use>
bool CopyBackBuffer(CQXRenderer* renderer, GfxDevice* device, const RECT* part, Use&& use) {
    if (!device)
        return false;
    GfxSurface* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
        return false;
    D3DSURFACE_DESC desc;
    bool ok = SUCCEEDED(back->GetDesc(&desc));
    RECT from{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (ok && part) {
        ok = part->left >= 0 && part->top >= 0 && part->left < part->right && part->top < part->bottom &&
             part->right <= from.right && part->bottom <= from.bottom;
        from = *part;
    }
    const UINT width = static_cast<UINT>(from.right - from.left), height = static_cast<UINT>(from.bottom - from.top);
    CQXRTexture* copy = ok ? renderer->CreateTexture(width, height, 0, desc.Format, D3DPOOL_MANAGED) : nullptr;
    GfxSurface* level = nullptr;
    ok = copy && copy->GetD3DTexture() && SUCCEEDED(copy->GetD3DTexture()->GetSurfaceLevel(0, &level)) && level;
    if (ok) {
        const RECT whole{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        ok = SUCCEEDED(D3DXLoadSurfaceFromSurface(level, nullptr, &whole, back, nullptr, &from, D3DX_FILTER_NONE, 0));
        if (ok)
            ok = use(level, desc, whole);
    }
    if (level)
        level->Release();
    if (copy)
        copy->Release();
    back->Release();
    return ok;
}

bool CQXRenderer::SaveScreenshot(const char16_t* path) {
    return CopyBackBuffer(this, m_pD3DDevice, nullptr, [&](GfxSurface* level, const D3DSURFACE_DESC&, const RECT& whole) {
        // A screenshot that was asked for and not written is a failure.
        return !path || SUCCEEDED(D3DXSaveSurfaceToFileW(path, D3DXIFF_BMP, level, nullptr, &whole));
    });
}

bool CQXRenderer::ReadBackBufferPixel(int clientX, int clientY, uint32_t* rgb) {
    // One pixel is copied, not the frame: a step file's condition asks at
    // every frame while it waits.
    const RECT one{clientX, clientY, clientX + 1, clientY + 1};
    return CopyBackBuffer(this, m_pD3DDevice, &one, [&](GfxSurface* level, const D3DSURFACE_DESC& desc, const RECT& whole) {
        if (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A8R8G8B8)
            return false;
        D3DLOCKED_RECT locked;
        if (FAILED(level->LockRect(&locked, &whole, D3DLOCK_READONLY)))
            return false;
        uint32_t pixel = 0;
        std::memcpy(&pixel, locked.pBits, sizeof pixel);
        level->UnlockRect();
        if (rgb)
            *rgb = pixel & 0xFFFFFFu;
        return true;
    });
}

} // namespace QX20
