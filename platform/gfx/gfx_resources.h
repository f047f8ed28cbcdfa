#pragma once
// Counted device resources: surfaces, textures with their levels, vertex
// buffers and vertex declarations. Pixels are kept in the format's own layout
// (so a lock hands out the bytes a caller of that format expects) plus, for
// formats other than A8R8G8B8, a 32-bit ARGB copy that the sampler reads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace qxplat {

// Shared by a device and the resources it made: counts default-pool resources,
// which must all be released before the device can be reset, and lets a
// resource wait for the device's recorded raster work before it is read or
// written from outside (locks, copies, reads of the render target).
struct GfxTracker {
    int defaultPoolResources = 0;
    std::function<void()> waitForDevice;  // empty once the device is gone
    void Wait() const {
        if (waitForDevice) waitForDevice();
    }
};
using GfxTrackerPtr = std::shared_ptr<GfxTracker>;

// A number no other call of this process returns: what a picture's contents are
// stamped with whenever they change, so that two equal stamps mean the same
// pixels of the same object, however objects come and go.
uint64_t GfxNewStamp();

// Counted object: count 1 after construction, deleted when Release reaches 0.
class GfxObject {
public:
    uint32_t AddRef() { return ++m_refs; }
    uint32_t Release() {
        uint32_t left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    uint32_t RefCount() const { return m_refs; }

protected:
    GfxObject() = default;
    virtual ~GfxObject() = default;
    GfxObject(const GfxObject&) = delete;
    GfxObject& operator=(const GfxObject&) = delete;

private:
    std::atomic<uint32_t> m_refs{1};
};

// Replaces a counted pointer kept in a raw slot: adds a reference to the new
// object before releasing the old one, so assigning an object to itself is safe.
template <class T>
void GfxAssignRef(T*& slot, std::type_identity_t<T>* p) {
    if (p) p->AddRef();
    T* old = std::exchange(slot, p);
    if (old) old->Release();
}

// Leaves elements that a resize adds uninitialised: pixel stores written whole
// at once would otherwise be zeroed for nothing, page by page.
template <class T>
struct GfxUninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = GfxUninitAllocator<U>;
    };
    GfxUninitAllocator() = default;
    template <class U>
    GfxUninitAllocator(const GfxUninitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <class T>
using GfxPixelVector = std::vector<T, GfxUninitAllocator<T>>;

// A typed 2D pixel buffer: one texture level, the back buffer or an offscreen surface.
struct GfxImage {
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    int32_t pitch = 0;                  // bytes per row of `bits`
    GfxPixelVector<uint8_t> bits;       // the format's own layout
    GfxPixelVector<uint32_t> argb;      // sampler copy, empty for the 32-bit formats

    // Cleared: transparent black (opaque for the formats without alpha, as the
    // sampler reads them); otherwise the bytes are undefined until written.
    bool Allocate(UINT w, UINT h, D3DFORMAT fmt, bool cleared = true);
    // Row-major ARGB words the sampler and the blender read (pitch = width).
    const uint32_t* Argb() const {
        return argb.empty() ? reinterpret_cast<const uint32_t*>(bits.data()) : argb.data();
    }
    uint32_t* ArgbMutable() {
        return argb.empty() ? reinterpret_cast<uint32_t*>(bits.data()) : argb.data();
    }
    // Rebuilds the ARGB copy of a rectangle after the format bytes changed.
    void RefreshArgb(const RECT& r);
    // Writes ARGB words back into the format bytes (after a draw into the image).
    void StoreArgb(const RECT& r);
    uint32_t ReadArgb(UINT x, UINT y) const { return Argb()[static_cast<size_t>(y) * width + x]; }
};

class GfxTexture;

class GfxSurface : public GfxObject {
public:
    // A surface of its own (back buffer, offscreen plain surface).
    GfxSurface(UINT w, UINT h, D3DFORMAT fmt, D3DPOOL pool, DWORD usage, GfxTrackerPtr tracker = nullptr);
    // A view of one level of a texture; keeps the texture alive.
    GfxSurface(GfxTexture* parent, UINT level);

    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();

    // The pixels, once the device's recorded work on them is done.
    GfxImage& Image();
    const GfxImage& Image() const;
    // Marks a rectangle changed outside a lock (copies, draws): refreshes the sampler copy
    // and, for a texture level 0, adds a dirty rectangle.
    void Touched(const RECT& r);
    bool IsValid() const;
    // Changes whenever the pixels may have changed other than by the device's draws.
    uint64_t Stamp() const;

protected:
    ~GfxSurface() override;

private:
    friend class GfxDevice;  // draws into its back buffer without waiting for itself
    const GfxTrackerPtr& Tracker() const;

    GfxTrackerPtr m_tracker;
    GfxImage m_own;
    GfxTexture* m_parent = nullptr;
    UINT m_level = 0;
    D3DPOOL m_pool = D3DPOOL_DEFAULT;
    DWORD m_usage = 0;
    bool m_locked = false;
    bool m_lockReadOnly = false;
    RECT m_lockRect;
    uint64_t m_stamp = GfxNewStamp();
};

class GfxTexture : public GfxObject {
public:
    // Levels not `cleared` hold undefined bytes, for a creator that writes every texel at once.
    GfxTexture(GfxTrackerPtr tracker, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT fmt, D3DPOOL pool,
               bool cleared = true);

    bool IsValid() const { return !m_levels.empty(); }
    DWORD GetLevelCount() const { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    HRESULT GetSurfaceLevel(UINT level, GfxSurface** surface);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);
    // Null rect: the whole texture.
    HRESULT AddDirtyRect(const RECT* rect);

    D3DPOOL Pool() const { return m_pool; }
    DWORD Usage() const { return m_usage; }
    D3DFORMAT Format() const { return m_format; }
    // Read-only: writers go through LockRect, so the dirty region stays whole.
    const GfxImage& Level(UINT i) const { return m_levels[i]; }
    const std::vector<RECT>& DirtyRects() const { return m_dirty; }
    void ClearDirty() { m_dirty.clear(); }
    // Changes whenever a level's texels may have changed (locks for writing, updates, copies).
    uint64_t Stamp() const { return m_stamp; }
    void Restamp() { m_stamp = GfxNewStamp(); }

protected:
    ~GfxTexture() override;

private:
    friend class GfxSurface;
    friend class GfxDevice;  // UpdateTexture copies between levels as a driver would
    GfxTrackerPtr m_tracker;
    std::vector<GfxImage> m_levels;
    std::vector<bool> m_lockedLevels;
    std::vector<RECT> m_lockRects;
    std::vector<bool> m_lockReadOnly;
    std::vector<RECT> m_dirty;  // in level-0 texels
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    uint64_t m_stamp = GfxNewStamp();
};

class GfxVertexBuffer : public GfxObject {
public:
    GfxVertexBuffer(GfxTrackerPtr tracker, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;
    const uint8_t* Data() const { return m_data.data(); }
    UINT Size() const { return static_cast<UINT>(m_data.size()); }
    bool IsLocked() const { return m_locked; }

protected:
    ~GfxVertexBuffer() override;

private:
    GfxTrackerPtr m_tracker;
    std::vector<uint8_t> m_data;
    DWORD m_usage;
    DWORD m_fvf;
    D3DPOOL m_pool;
    bool m_locked = false;
};

class GfxVertexDeclaration : public GfxObject {
public:
    explicit GfxVertexDeclaration(const D3DVERTEXELEMENT9* elements);
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) const;
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }

private:
    std::vector<D3DVERTEXELEMENT9> m_elements;  // without the end marker
};

// Sampler conversions between a format's bytes and ARGB words.
uint32_t GfxToArgb(D3DFORMAT format, const uint8_t* texel);
void GfxFromArgb(D3DFORMAT format, uint32_t argb, uint8_t* texel);

} // namespace qxplat
