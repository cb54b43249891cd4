// Vertex and index buffers: a CPU copy that a lock hands out (so a lock can
// read back what was written), sent to the backend at unlock.
#include "platform/d3d9/d3d9_internal.h"

namespace d3d9 {

namespace {

// Hands out a pointer into the CPU copy and remembers the range and flags, which unlockBuffer
// needs to know what to send. One lock at a time: a second is refused until the first is undone,
// and a refusal leaves data unchanged.
HRESULT lockBuffer(Device* device, BufferData& data, UINT offset, UINT size, void** out,
                   DWORD flags) {
    if (!out || data.locked)
        return D3DERR_INVALIDCALL;
    UINT total = static_cast<UINT>(data.cpu.size());
    if (offset > total)
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = total - offset;  // 0 locks to the end
    // Comparing with the rest after offset cannot wrap, as offset + size could. With 100 bytes and
    // offset 80 the rest is 20, so size 0 becomes 20 and size 30 is refused.
    if (size > total - offset)
        return D3DERR_INVALIDCALL;
    if (!device->checkContext("Lock"))
        return D3DERR_INVALIDCALL;
    data.locked = true;
    data.lockOffset = offset;
    data.lockSize = size;
    data.lockFlags = flags;
    *out = data.cpu.data() + offset;
    return D3D_OK;
}

HRESULT unlockBuffer(Device* device, BufferData& data) {
    // Without the context the buffer stays locked, so the caller can unlock again from the thread
    // that holds it.
    if (!data.locked || !device->checkContext("Unlock"))
        return D3DERR_INVALIDCALL;
    data.locked = false;
    // A read-only lock is taken to have changed nothing, and an empty range (offset at the very
    // end) has no bytes, so neither reaches the backend.
    if (!(data.lockFlags & D3DLOCK_READONLY) && data.lockSize)
        device->backend().bufferUpload(data, data.lockOffset, data.lockSize, data.lockFlags);
    return D3D_OK;
}

}  // namespace

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf_, D3DPOOL pool)
    : Object(device), fvf(fvf_) {
    data.cpu.assign(length, 0);
    data.usage = usage;
    data.pool = pool;
}

// The backend is told while data still exists, because members are destroyed only after this body.
VertexBuffer::~VertexBuffer() { device_->backend().bufferDestroyed(data); }

HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** out, DWORD flags) {
    return lockBuffer(device_, data, offset, size, out, flags);
}

HRESULT VertexBuffer::Unlock() { return unlockBuffer(device_, data); }

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_UNKNOWN;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = data.usage;
    desc->Pool = data.pool;
    desc->Size = static_cast<UINT>(data.cpu.size());
    desc->FVF = fvf;
    return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format_, D3DPOOL pool)
    : Object(device), format(format_) {
    data.cpu.assign(length, 0);
    data.usage = usage;
    data.pool = pool;
}

IndexBuffer::~IndexBuffer() { device_->backend().bufferDestroyed(data); }

HRESULT IndexBuffer::Lock(UINT offset, UINT size, void** out, DWORD flags) {
    return lockBuffer(device_, data, offset, size, out, flags);
}

HRESULT IndexBuffer::Unlock() { return unlockBuffer(device_, data); }

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = format;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = data.usage;
    desc->Pool = data.pool;
    desc->Size = static_cast<UINT>(data.cpu.size());
    return D3D_OK;
}

}  // namespace d3d9
