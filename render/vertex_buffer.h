#pragma once
// Counted vertex buffers of the renderer: the one shared dynamic buffer
// through which all small drawing goes, and static buffers of large geometry.

#include <cstdint>

#include "core/ref_counter.h"
#include "platform/gfx/gfx_device.h"

namespace QX20 {

class CQXRBaseVB : public CRefCounter {
public:
    ~CQXRBaseVB() override;

    // The first `bytes` bytes (0 or more than the capacity: all of it), always
    // discarding, so every lock starts a fresh buffer at offset 0. Null on failure.
    void* Lock(int32_t bytes);
    // The whole buffer without discarding.
    void* LockAll();
    bool Unlock();
    void FreeBuffer();

    int32_t GetCapacity() const { return m_nCapacity; }
    int32_t GetLockedBytes() const { return m_nLockedBytes; }
    qxplat::GfxVertexBuffer* GetBuffer() const { return m_pVB; }

protected:
    CQXRBaseVB() = default;
    // The capacity comes from the created buffer, which may be larger than asked.
    bool CreateBuffer(qxplat::GfxDevice* device, uint32_t bytes, DWORD usage, qxplat::D3DPOOL pool);

private:
    void* LockBytes(int32_t bytes, DWORD flags);

    int32_t m_nCapacity = 0;
    int32_t m_nLockedBytes = 0;
    qxplat::GfxVertexBuffer* m_pVB = nullptr;
};

class CQXRDynamicVB : public CQXRBaseVB {
public:
    static constexpr uint32_t kBytes = 0x20000;
    // Null without a device or when the buffer cannot be made.
    static CQXRDynamicVB* Create(qxplat::GfxDevice* device);
};

class CQXRStaticVB : public CQXRBaseVB {
public:
    // Null without a device, for 0 bytes, or when the buffer cannot be made.
    static CQXRStaticVB* Create(qxplat::GfxDevice* device, uint32_t bytes, qxplat::D3DPOOL pool);
};

} // namespace QX20
