// Textures and surfaces. Every texture keeps a CPU copy of its levels; a
// lock hands out that copy (its rectangle read back from the device first
// for render targets) and an unlock sends the locked rectangle to the backend.
#include "platform/d3d9/d3d9_internal.h"

#include <cstdio>

namespace d3d9 {

std::atomic<int>& liveObjects() {
    static std::atomic<int> count{0};
    return count;
}

uint64_t nextObjectId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

namespace {

// The rectangle a lock names (the whole level without one) and the byte
// offset of its first texel in a level of `pitch` bytes a row (whole 4x4
// blocks for DXT); false when the rectangle is empty or leaves the level.
bool lockArea(D3DFORMAT format, UINT pitch, UINT width, UINT height, const RECT* given, RECT* rect,
              size_t* offset) {
    *rect = given ? *given : RECT{0, 0, LONG(width), LONG(height)};
    const RECT& r = *rect;
    if (r.left < 0 || r.top < 0 || r.right > LONG(width) || r.bottom > LONG(height) ||
        r.left >= r.right || r.top >= r.bottom)
        return false;
    FormatInfo f = formatInfo(format);
    if (f.block)
        *offset = size_t(r.top / 4) * pitch + size_t(r.left / 4) * f.blockBytes;
    else
        *offset = size_t(r.top) * pitch + size_t(r.left) * f.bytesPerTexel;
    return true;
}

}  // namespace

Surface::Surface(Device* device, SurfaceKind kind_, UINT width_, UINT height_, D3DFORMAT format_,
                 DWORD usage_, Texture* parent_, UINT level_)
    : Object(device),
      kind(kind_),
      width(width_),
      height(height_),
      format(format_),
      usage(usage_),
      parent(parent_),
      level(level_) {
    if (kind == SurfaceKind::RenderTarget || kind == SurfaceKind::BackBuffer)
        cpu.resize(size_t(levelPitch(format, width)) * height);
}

DWORD Surface::AddRef() { return parent ? parent->AddRef() : Object::AddRef(); }

DWORD Surface::refCount() const { return parent ? parent->refCount() : Object::refCount(); }

DWORD Surface::Release() {
    if (parent)
        return parent->Release();
    DWORD left = --refs_;
    if (left == 0) {
        device_->backend().surfaceDestroyed(*this);
        delete this;
    }
    return left;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = D3DPOOL_DEFAULT;
    desc->Width = width;
    desc->Height = height;
    return D3D_OK;
}

// A lock reads back only its rectangle, and nothing when it discards; an
// unlock sends only the locked rectangle, and nothing after a read-only lock.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (parent)
        return parent->LockRect(level, locked, rect, flags);
    if (!locked || locked_ || kind == SurfaceKind::DepthStencil)
        return D3DERR_INVALIDCALL;
    UINT pitch = levelPitch(format, width);
    size_t offset = 0;
    if (!lockArea(format, pitch, width, height, rect, &lockRect_, &offset))
        return D3DERR_INVALIDCALL;
    if (!device_->checkContext("LockRect"))
        return D3DERR_INVALIDCALL;
    if (!(flags & D3DLOCK_DISCARD))
        device_->backend().surfaceReadBack(*this, lockRect_);
    locked->Pitch = static_cast<INT>(pitch);
    locked->pBits = cpu.data() + offset;
    locked_ = true;
    lockReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (parent)
        return parent->UnlockRect(level);
    if (!locked_ || !device_->checkContext("UnlockRect"))
        return D3DERR_INVALIDCALL;
    locked_ = false;
    if (!lockReadOnly_)
        device_->backend().surfaceUpload(*this, lockRect_);
    return D3D_OK;
}

Texture::Texture(Device* device, UINT width_, UINT height_, UINT levelCount, DWORD usage_,
                 D3DFORMAT format_, D3DPOOL pool_)
    : Object(device), width(width_), height(height_), usage(usage_), format(format_), pool(pool_) {
    UINT w = width, h = height;
    for (UINT i = 0; i < levelCount; ++i) {
        Level level;
        level.width = w;
        level.height = h;
        level.pitch = levelPitch(format, w);
        level.data.assign(size_t(level.pitch) * levelRows(format, h), 0);
        levels.push_back(std::move(level));
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    surfaces.assign(levelCount, nullptr);
}

Texture::~Texture() {
    for (Surface* surface : surfaces)
        delete surface;
    device_->backend().textureDestroyed(*this);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= levels.size())
        return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Width = levels[level].width;
    desc->Height = levels[level].height;
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
    if (!out || level >= levels.size())
        return D3DERR_INVALIDCALL;
    if (!surfaces[level])
        surfaces[level] = new Surface(device_, SurfaceKind::TextureLevel, levels[level].width,
                                      levels[level].height, format, usage, this, level);
    *out = surfaces[level];
    AddRef();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT index, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!locked || index >= levels.size() || levels[index].locked)
        return D3DERR_INVALIDCALL;
    Level& level = levels[index];
    size_t offset = 0;
    if (!lockArea(format, level.pitch, level.width, level.height, rect, &level.lockRect, &offset))
        return D3DERR_INVALIDCALL;
    if (!device_->checkContext("LockRect"))
        return D3DERR_INVALIDCALL;
    // Only a render target's texels can differ from the CPU copy.
    if (isRenderTarget() && !(flags & D3DLOCK_DISCARD))
        device_->backend().textureReadBack(*this, index, level.lockRect);
    locked->Pitch = static_cast<INT>(level.pitch);
    locked->pBits = level.data.data() + offset;
    level.locked = true;
    level.lockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT index) {
    if (index >= levels.size() || !levels[index].locked || !device_->checkContext("UnlockRect"))
        return D3DERR_INVALIDCALL;
    Level& level = levels[index];
    level.locked = false;
    if (!level.lockReadOnly)
        device_->backend().textureUpload(*this, index, level.lockRect);
    return D3D_OK;
}

}  // namespace d3d9
