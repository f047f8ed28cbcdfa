/*
 * Backs Direct3D 9 style surfaces, textures, vertex buffers and vertex declarations with CPU
 * memory. GfxImage keeps the pixel bytes in their own format and, for formats other than the two
 * 32-bit ones, a parallel ARGB array that RefreshArgb fills from the bytes and StoreArgb writes
 * back. A surface either owns an image or views one mip level of a parent texture, forwarding
 * locks, stamps and dirty regions to that parent. Locks wait on the shared tracker, when there is
 * one, before handing out memory. A writable lock also changes the contents' stamp, through
 * GfxNewStamp for an owned surface or Restamp for a texture.
 */
#include "platform/gfx/gfx_resources.h"

#include <algorithm>
#include <cstring>

namespace qxplat {

namespace {

// A null rect means the whole w by h image. Otherwise the rect must be non-empty and lie fully
// inside, and it is rejected rather than clipped: left 0, top 0, right 65, bottom 10 fails on a
// 64-wide image.
bool ClipRect(const RECT* in, UINT w, UINT h, RECT* out) {
    if (!in) {
        *out = RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
        return true;
    }
    if (in->left < 0 || in->top < 0 || in->left >= in->right || in->top >= in->bottom ||
        in->right > static_cast<LONG>(w) || in->bottom > static_cast<LONG>(h)) {
        return false;
    }
    *out = *in;
    return true;
}

} // namespace

// Bytes per pixel; 0 marks a format these images cannot hold, which Allocate rejects.
int GfxFormatBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    default:
        return 0;
    }
}

// Bytes are in little-endian ARGB order: t[0] blue, t[1] green, t[2] red, t[3] alpha. L8 copies
// its byte into all three colour channels, so 0x40 becomes 0xFF404040, and A8 gives black with its
// alpha.
uint32_t GfxToArgb(D3DFORMAT format, const uint8_t* t) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
        return uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | 0xFF000000u;
    case D3DFMT_A8:
        return uint32_t(t[0]) << 24;
    case D3DFMT_L8:
        return 0xFF000000u | uint32_t(t[0]) * 0x010101u;
    default:
        return 0;
    }
}

// The inverse of GfxToArgb: X8R8G8B8 always stores 0xFF in its unused byte, R8G8B8 drops alpha and
// A8 keeps only alpha.
void GfxFromArgb(D3DFORMAT format, uint32_t c, uint8_t* t) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        t[0] = uint8_t(c);
        t[1] = uint8_t(c >> 8);
        t[2] = uint8_t(c >> 16);
        t[3] = format == D3DFMT_X8R8G8B8 ? 0xFF : uint8_t(c >> 24);
        break;
    case D3DFMT_R8G8B8:
        t[0] = uint8_t(c);
        t[1] = uint8_t(c >> 8);
        t[2] = uint8_t(c >> 16);
        break;
    case D3DFMT_A8:
        t[0] = uint8_t(c >> 24);
        break;
    case D3DFMT_L8: {
        // Rec. 709 weights in 8-bit fixed point, rounded.
        uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        // The weights sum to 256, so white (255, 255, 255) gives (255 * 256 + 128) >> 8 = 255.
        t[0] = uint8_t((r * 54 + g * 183 + b * 19 + 128) >> 8);
        break;
    }
    default:
        break;
    }
}

// Zero or oversized sides and unsupported formats return false before any field changes. Rows are
// packed with no padding: a 100-wide R8G8B8 image has pitch 300.
bool GfxImage::Allocate(UINT w, UINT h, D3DFORMAT fmt, bool cleared) {
    int bpp = GfxFormatBytes(fmt);
    if (w == 0 || h == 0 || w > kGfxMaxSide || h > kGfxMaxSide || bpp == 0) return false;
    width = w;
    height = h;
    format = fmt;
    pitch = static_cast<int32_t>(w) * bpp;
    const size_t bytes = static_cast<size_t>(pitch) * h;
    if (cleared) {
        bits.assign(bytes, 0);
    } else {
        bits.clear();
        bits.resize(bytes);
    }
    argb.clear();
    // The two 32-bit formats get no argb array, and RefreshArgb and StoreArgb treat an empty argb
    // as having no copy to keep in step.
    if (fmt != D3DFMT_A8R8G8B8 && fmt != D3DFMT_X8R8G8B8) {
        argb.resize(static_cast<size_t>(w) * h);
        if (cleared) RefreshArgb(RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)});
    }
    return true;
}

// r must lie inside the image. For X8R8G8B8, only the unused byte of each pixel in r is rewritten.
// For formats with a separate copy, r of argb is rebuilt from the bytes.
void GfxImage::RefreshArgb(const RECT& r) {
    if (format == D3DFMT_X8R8G8B8) {
        // Stored as ARGB words; the unused byte always reads as opaque.
        for (LONG y = r.top; y < r.bottom; ++y) {
            uint8_t* row = bits.data() + static_cast<size_t>(y) * pitch;
            for (LONG x = r.left; x < r.right; ++x) row[x * 4 + 3] = 0xFF;
        }
        return;
    }
    if (argb.empty()) return;
    int bpp = GfxFormatBytes(format);
    for (LONG y = r.top; y < r.bottom; ++y) {
        const uint8_t* src = bits.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(r.left) * bpp;
        uint32_t* dst = argb.data() + static_cast<size_t>(y) * width + r.left;
        for (LONG x = r.left; x < r.right; ++x, src += bpp) *dst++ = GfxToArgb(format, src);
    }
}

// Converting and reading back makes the copy lossy in the same way as the bytes: 0x80FF0000 stored
// in A8 keeps 0x80, and the copy becomes 0x80000000.
void GfxImage::StoreArgb(const RECT& r) {
    if (argb.empty()) return;
    int bpp = GfxFormatBytes(format);
    for (LONG y = r.top; y < r.bottom; ++y) {
        uint8_t* dst = bits.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(r.left) * bpp;
        uint32_t* src = argb.data() + static_cast<size_t>(y) * width + r.left;
        for (LONG x = r.left; x < r.right; ++x, dst += bpp, ++src) {
            GfxFromArgb(format, *src, dst);
            *src = GfxToArgb(format, dst);  // keep the copy what the bytes can hold
        }
    }
}

// Stamps start at 1, so 0 is never issued and can mean "no texture". Relaxed ordering is enough
// because callers need only distinct values.
uint64_t GfxNewStamp() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// ---- surfaces ----

GfxSurface::GfxSurface(UINT w, UINT h, D3DFORMAT fmt, D3DPOOL pool, DWORD usage, GfxTrackerPtr tracker)
    : m_tracker(std::move(tracker)), m_pool(pool), m_usage(usage) {
    // If Allocate fails, the bits stay empty and IsValid reports the surface as invalid.
    m_own.Allocate(w, h, fmt);
}

// A level surface holds a reference on its parent for its whole life, released in the destructor,
// and takes the parent's pool and usage.
GfxSurface::GfxSurface(GfxTexture* parent, UINT level) : m_parent(parent), m_level(level) {
    m_parent->AddRef();
    m_pool = parent->Pool();
    m_usage = parent->Usage();
}

GfxSurface::~GfxSurface() {
    if (m_parent) m_parent->Release();
}

bool GfxSurface::IsValid() const { return !(m_parent ? m_parent->Level(m_level) : m_own).bits.empty(); }

// A level surface uses its parent's tracker, so the waits in Image and LockRect cover the parent's
// pending work.
const GfxTrackerPtr& GfxSurface::Tracker() const { return m_parent ? m_parent->m_tracker : m_tracker; }

GfxImage& GfxSurface::Image() {
    if (Tracker()) Tracker()->Wait();
    return m_parent ? m_parent->m_levels[m_level] : m_own;
}

const GfxImage& GfxSurface::Image() const {
    if (Tracker()) Tracker()->Wait();
    return m_parent ? m_parent->Level(m_level) : m_own;
}

HRESULT GfxSurface::GetDesc(D3DSURFACE_DESC* desc) const {
    if (!desc) return D3DERR_INVALIDCALL;
    const GfxImage& img = Image();
    desc->Format = img.format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = img.width;
    desc->Height = img.height;
    return D3D_OK;
}

// A writable lock takes a new stamp both here and at unlock, so a stamp read while the lock is
// held never matches the contents after unlock.
HRESULT GfxSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (m_parent) return m_parent->LockRect(m_level, locked, rect, flags);
    if (!locked || m_locked || !IsValid()) return D3DERR_INVALIDCALL;
    if (m_tracker) m_tracker->Wait();
    RECT r;
    if (!ClipRect(rect, m_own.width, m_own.height, &r)) return D3DERR_INVALIDCALL;
    int bpp = GfxFormatBytes(m_own.format);
    locked->Pitch = m_own.pitch;
    // pBits points at r's top-left pixel; Pitch is still a whole image row.
    locked->pBits = m_own.bits.data() + static_cast<size_t>(r.top) * m_own.pitch + static_cast<size_t>(r.left) * bpp;
    m_locked = true;
    m_lockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    m_lockRect = r;
    if (!m_lockReadOnly) m_stamp = GfxNewStamp();
    return D3D_OK;
}

HRESULT GfxSurface::UnlockRect() {
    if (m_parent) return m_parent->UnlockRect(m_level);
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    if (!m_lockReadOnly) {
        m_own.RefreshArgb(m_lockRect);
        m_stamp = GfxNewStamp();
    }
    return D3D_OK;
}

// Brings the ARGB copy up to date with bytes written outside a lock and changes the stamp. Only
// level 0 grows the parent's dirty region.
void GfxSurface::Touched(const RECT& r) {
    GfxImage& img = Image();
    img.RefreshArgb(r);
    if (m_parent) m_parent->Restamp();
    else m_stamp = GfxNewStamp();
    if (m_parent && m_level == 0) m_parent->AddDirtyRect(&r);
}

uint64_t GfxSurface::Stamp() const { return m_parent ? m_parent->Stamp() : m_stamp; }

// ---- textures ----

GfxTexture::GfxTexture(GfxTrackerPtr tracker, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT fmt,
                       D3DPOOL pool, bool cleared)
    : m_tracker(std::move(tracker)), m_usage(usage), m_format(fmt), m_pool(pool) {
    // Counts the halvings of the larger side down to 1: for 256 by 64 there are 9 levels. A
    // request of 0 or above that number gets all of them.
    UINT maxLevels = 1;
    for (UINT s = std::max(w, h); s > 1; s >>= 1) ++maxLevels;
    if (levels == 0 || levels > maxLevels) levels = maxLevels;
    m_levels.resize(levels);
    for (UINT i = 0; i < levels; ++i) {
        // Each level halves with floor and never drops below 1, so level 7 of 256 by 64 is 2 by 1.
        // One failed level empties all levels, leaving the texture invalid.
        if (!m_levels[i].Allocate(std::max(1u, w >> i), std::max(1u, h >> i), fmt, cleared)) {
            m_levels.clear();
            break;
        }
    }
    // The per-level lock arrays match the level count, and they are empty for an invalid texture.
    m_lockedLevels.assign(m_levels.size(), false);
    m_lockRects.assign(m_levels.size(), RECT{});
    m_lockReadOnly.assign(m_levels.size(), false);
    // A new valid texture starts with the whole of level 0 dirty.
    if (IsValid()) AddDirtyRect(nullptr);
    if (m_tracker && pool == D3DPOOL_DEFAULT) ++m_tracker->defaultPoolResources;
}

GfxTexture::~GfxTexture() {
    if (m_tracker && m_pool == D3DPOOL_DEFAULT) --m_tracker->defaultPoolResources;
}

HRESULT GfxTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
    if (!desc || level >= m_levels.size()) return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = m_levels[level].width;
    desc->Height = m_levels[level].height;
    return D3D_OK;
}

HRESULT GfxTexture::GetSurfaceLevel(UINT level, GfxSurface** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= m_levels.size()) return D3DERR_INVALIDCALL;
    *surface = new GfxSurface(this, level);
    return D3D_OK;
}

// The checks come before the wait, and the rect check after it. A failed rect leaves the level
// unlocked and the stamp unchanged.
HRESULT GfxTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!locked || level >= m_levels.size() || m_lockedLevels[level]) return D3DERR_INVALIDCALL;
    // Recorded draws may still read this texture.
    if (m_tracker) m_tracker->Wait();
    GfxImage& img = m_levels[level];
    RECT r;
    if (!ClipRect(rect, img.width, img.height, &r)) return D3DERR_INVALIDCALL;
    int bpp = GfxFormatBytes(img.format);
    locked->Pitch = img.pitch;
    locked->pBits = img.bits.data() + static_cast<size_t>(r.top) * img.pitch + static_cast<size_t>(r.left) * bpp;
    m_lockedLevels[level] = true;
    m_lockRects[level] = r;
    m_lockReadOnly[level] = (flags & D3DLOCK_READONLY) != 0;
    if (!m_lockReadOnly[level]) Restamp();
    // Only level 0 carries the dirty region; a whole-level lock of another level
    // is what D3D would scale up, so it marks the whole texture.
    if (!(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE))) {
        if (level == 0) AddDirtyRect(&r);
        else AddDirtyRect(nullptr);
    }
    return D3D_OK;
}

HRESULT GfxTexture::UnlockRect(UINT level) {
    // Only a writable lock rebuilds the ARGB copy of the locked rect and takes another stamp; a
    // read-only unlock changes nothing else.
    if (level >= m_levels.size() || !m_lockedLevels[level]) return D3DERR_INVALIDCALL;
    m_lockedLevels[level] = false;
    if (!m_lockReadOnly[level]) {
        m_levels[level].RefreshArgb(m_lockRects[level]);
        Restamp();
    }
    return D3D_OK;
}

// Rects are clamped to level 0, so left -5, top 0, right 10, bottom 10 becomes left 0, top 0,
// right 10, bottom 10, and a rect empty after clamping adds nothing.
HRESULT GfxTexture::AddDirtyRect(const RECT* rect) {
    if (!IsValid()) return D3DERR_INVALIDCALL;
    RECT whole{0, 0, static_cast<LONG>(m_levels[0].width), static_cast<LONG>(m_levels[0].height)};
    RECT r = whole;
    if (rect) {
        r.left = std::max(rect->left, LONG(0));
        r.top = std::max(rect->top, LONG(0));
        r.right = std::min(rect->right, whole.right);
        r.bottom = std::min(rect->bottom, whole.bottom);
        if (r.left >= r.right || r.top >= r.bottom) return D3D_OK;
    }
    // A bounded list: past 16 rectangles the region collapses to their bounding box.
    if (m_dirty.size() >= 16) {
        RECT b = r;
        for (const RECT& d : m_dirty) {
            b.left = std::min(b.left, d.left);
            b.top = std::min(b.top, d.top);
            b.right = std::max(b.right, d.right);
            b.bottom = std::max(b.bottom, d.bottom);
        }
        // The 17th rect folds all 17 into one bounding box, after which the list grows again from
        // that one entry.
        m_dirty.assign(1, b);
    } else {
        m_dirty.push_back(r);
    }
    return D3D_OK;
}

// ---- vertex buffers ----

GfxVertexBuffer::GfxVertexBuffer(GfxTrackerPtr tracker, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_tracker(std::move(tracker)), m_data(length, 0), m_usage(usage), m_fvf(fvf), m_pool(pool) {
    if (m_tracker && pool == D3DPOOL_DEFAULT) ++m_tracker->defaultPoolResources;
}

GfxVertexBuffer::~GfxVertexBuffer() {
    if (m_tracker && m_pool == D3DPOOL_DEFAULT) --m_tracker->defaultPoolResources;
}

// The lock never tracks a range: total - offset cannot wrap because offset <= total is checked
// first, and on a 100-byte buffer offset 90 with size 20 fails while size 10 succeeds. Size 0 with
// offset 0 means the whole buffer.
HRESULT GfxVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    if (m_locked) return D3DERR_INVALIDCALL;
    // A discard or no-overwrite lock is only legal on a dynamic buffer.
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(m_usage & D3DUSAGE_DYNAMIC)) {
        return D3DERR_INVALIDCALL;
    }
    UINT total = static_cast<UINT>(m_data.size());
    if (offset > total) return D3DERR_INVALIDCALL;
    if (size == 0 && offset == 0) size = total;
    if (size > total - offset) return D3DERR_INVALIDCALL;
    *data = m_data.data() + offset;
    m_locked = true;
    return D3D_OK;
}

HRESULT GfxVertexBuffer::Unlock() {
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

HRESULT GfxVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) const {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = 0;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Size = static_cast<UINT>(m_data.size());
    desc->FVF = m_fvf;
    return D3D_OK;
}

// ---- vertex declarations ----

GfxVertexDeclaration::GfxVertexDeclaration(const D3DVERTEXELEMENT9* elements) {
    // At most 64 elements, as a declaration's end marker is always within that.
    for (int i = 0; elements && i < 64 && elements[i].Stream != 0xFF; ++i) m_elements.push_back(elements[i]);
}

// The count includes the end marker. With elements null only the count is returned; otherwise
// elements must have room for count entries.
HRESULT GfxVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) const {
    if (!count) return D3DERR_INVALIDCALL;
    UINT n = static_cast<UINT>(m_elements.size()) + 1;
    if (elements) {
        std::memcpy(elements, m_elements.data(), m_elements.size() * sizeof(D3DVERTEXELEMENT9));
        elements[n - 1] = D3DDECL_END();
    }
    *count = n;
    return D3D_OK;
}

} // namespace qxplat
