/*
 * Vertex buffers counted through CRefCounter, each wrapping one device vertex buffer. The wrapper
 * also tracks the buffer's real capacity and how many bytes the last successful lock covered. The
 * factories build the object, create the device buffer, and hand back null after releasing the
 * object if creation fails.
 */
#include "render/vertex_buffer.h"

#include <new>

namespace QX20 {

using namespace qxplat;

CQXRBaseVB::~CQXRBaseVB() { FreeBuffer(); }

bool CQXRBaseVB::CreateBuffer(GfxDevice* device, uint32_t bytes, DWORD usage, D3DPOOL pool) {
    if (!device || bytes == 0)
        return false;
    if (FAILED(device->CreateVertexBuffer(bytes, usage, 0, pool, &m_pVB, nullptr)) || !m_pVB)
        return false;
    D3DVERTEXBUFFER_DESC desc;
    // The size reported by the buffer becomes the capacity, which may exceed the request. If
    // GetDesc fails, the capacity is 0.
    m_nCapacity = SUCCEEDED(m_pVB->GetDesc(&desc)) ? static_cast<int32_t>(desc.Size) : 0;
    return true;
}

void* CQXRBaseVB::LockBytes(int32_t bytes, DWORD flags) {
    void* data = nullptr;
    // A failed lock resets the locked byte count. GetLockedBytes therefore reports 0 rather than a
    // stale size.
    if (!m_pVB || FAILED(m_pVB->Lock(0, static_cast<UINT>(bytes), &data, flags)) || !data) {
        m_nLockedBytes = 0;
        return nullptr;
    }
    m_nLockedBytes = bytes;
    return data;
}

void* CQXRBaseVB::Lock(int32_t bytes) {
    // Example: with a capacity of 0x20000, a request for 0x30000 or for 0 locks all 0x20000 bytes.
    if (bytes <= 0 || bytes > m_nCapacity)
        bytes = m_nCapacity;
    return LockBytes(bytes, D3DLOCK_DISCARD);
}

// Flag 0 keeps the existing contents, which LockAll relies on to read or patch data already
// written.
void* CQXRBaseVB::LockAll() { return LockBytes(m_nCapacity, 0); }

bool CQXRBaseVB::Unlock() {
    m_nLockedBytes = 0;
    return m_pVB && SUCCEEDED(m_pVB->Unlock());
}

void CQXRBaseVB::FreeBuffer() {
    if (m_pVB)
        m_pVB->Release();
    m_pVB = nullptr;
    m_nCapacity = 0;
    m_nLockedBytes = 0;
}

CQXRDynamicVB* CQXRDynamicVB::Create(GfxDevice* device) {
    if (!device)
        return nullptr;
    auto* vb = new (std::nothrow) CQXRDynamicVB;
    if (vb && !vb->CreateBuffer(device, kBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT)) {
        // The object is counted, so it is released rather than deleted. Its destructor frees any
        // partly made buffer.
        vb->Release();
        return nullptr;
    }
    return vb;
}

CQXRStaticVB* CQXRStaticVB::Create(GfxDevice* device, uint32_t bytes, D3DPOOL pool) {
    if (!device || bytes == 0)
        return nullptr;
    auto* vb = new (std::nothrow) CQXRStaticVB;
    if (vb && !vb->CreateBuffer(device, bytes, D3DUSAGE_WRITEONLY, pool)) {
        vb->Release();
        return nullptr;
    }
    return vb;
}

} // namespace QX20
