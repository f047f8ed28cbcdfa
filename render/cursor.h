#pragma once
// Named mouse cursors. Each name of the cursor table has up to three forms: a
// picture the device shows (CQXRMouseCursor, from a PNG), a window cursor
// (".cur" / ".ani", or a resource the host names) and an animation that the
// renderer draws at the mouse itself while custom cursors are on.
//
// The animations live in a higher layer: the renderer reaches them through
// IQXRCursorAnimation and loads them through a loader that the program
// installs at start-up (SetCursorAnimationLoader).

#include <cstdint>

#include "core/math.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "platform/cursor.h"
#include "platform/gfx/gfx_resources.h"
#include "render/render_callback.h"

namespace QX20 {

class CQXRenderer;
class CQXRTexture;

// What the renderer needs of an animated cursor.
class IQXRCursorAnimation {
public:
    // The counted object behind the interface; holders keep their reference through it.
    virtual CRefCounter* GetCounted() = 0;
    // Advances by dt seconds.
    virtual void AdvanceCursor(float dt) = 0;
    // Draws at the renderer's current world transform; false when nothing was drawn.
    virtual bool Draw(CQXRenderer* renderer) = 0;
    virtual void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) = 0;
    virtual void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) = 0;
    // The union of the bounds of every picture it shows; false when it has none.
    virtual bool GetBoundingRect(CGRect& out) = 0;
    virtual void SetDrawFiltered(bool filtered) = 0;

protected:
    ~IQXRCursorAnimation() = default;
};

// Loads an animation file (through the search folders); the caller owns the
// result's one reference (released through GetCounted). Null when missing.
using CursorAnimationLoader = IQXRCursorAnimation* (*)(CQXRenderer* renderer, const char16_t* path);
// The program installs the animation loader once; null removes it (no
// animated cursors).
void SetCursorAnimationLoader(CursorAnimationLoader loader);
CursorAnimationLoader GetCursorAnimationLoader();

// A picture the device shows as the mouse cursor. The texture lives in system
// memory, so it survives device resets.
class CQXRMouseCursor : public CRefCounter {
public:
    ~CQXRMouseCursor() override;
    CQXRMouseCursor(const CQXRMouseCursor&) = delete;
    CQXRMouseCursor& operator=(const CQXRMouseCursor&) = delete;

    // The picture file (in the current folder or the search folders) as a new
    // cursor (count 1); null without file or renderer or when it cannot be loaded.
    static CQXRMouseCursor* CreateFromFile(const char16_t* file, CQXRenderer* renderer);
    // Makes the picture the device cursor and shows it; false without
    // renderer, texture or device, or when the picture cannot be had.
    bool Apply(CQXRenderer* renderer);

    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    int32_t GetHotSpotX() const { return m_nHotSpotX; }
    int32_t GetHotSpotY() const { return m_nHotSpotY; }

private:
    CQXRMouseCursor(qxplat::GfxTexture* texture, int32_t width, int32_t height);

    qxplat::GfxTexture* m_pTexture = nullptr;  // owned
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nHotSpotX = 0;
    int32_t m_nHotSpotY = 0;
};

// One cursor name's forms. Copying takes references to both objects and
// shares the window cursor handle, which the program never destroys.
class CQXRCursorEntry {
public:
    CQXRCursorEntry() = default;
    ~CQXRCursorEntry() { Release(); }
    CQXRCursorEntry(const CQXRCursorEntry& other) { *this = other; }
    CQXRCursorEntry& operator=(const CQXRCursorEntry& other);

    // Lets both objects go and clears the handle.
    void Release();
    bool IsEmpty() const { return !m_hCursor && !m_pMouseCursor && !m_pAnimation; }

    qxplat::HCURSOR GetHandle() const { return m_hCursor; }
    void SetHandle(qxplat::HCURSOR handle) { m_hCursor = handle; }
    CQXRMouseCursor* GetMouseCursor() const { return m_pMouseCursor; }
    // Keeps the cursor with a reference of its own (null allowed).
    void SetMouseCursor(CQXRMouseCursor* cursor) { AssignRef(m_pMouseCursor, cursor); }
    IQXRCursorAnimation* GetAnimation() const { return m_pAnimation; }
    // Keeps the animation with a reference of its own (null allowed).
    void SetAnimation(IQXRCursorAnimation* animation);

private:
    qxplat::HCURSOR m_hCursor = nullptr;
    CQXRMouseCursor* m_pMouseCursor = nullptr;  // counted
    IQXRCursorAnimation* m_pAnimation = nullptr;  // counted through GetCounted
};

// A row of the cursor table.
struct CQXRCursorTableItem {
    CGString m_strName;
    CQXRCursorEntry m_Entry;
};
// The cursor table's order: names exactly, by UTF-16 code unit.
int CompareCursorTableItems(const void* keySlot, const void* itemSlot);

} // namespace QX20
