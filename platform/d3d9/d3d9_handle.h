// 32-bit handles for device objects that data records keep in 4-byte fields.
// A handle holds no reference; it goes stale when the object is destroyed and
// then resolves to null. 0 is the null handle.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <cstdint>

typedef uint32_t D3D9HANDLE;

// The object's handle (made on first use; the same handle afterwards).
D3D9HANDLE d3d9HandleOf(IUnknown* object);
IUnknown* d3d9HandleResolve(D3D9HANDLE handle);
IDirect3DTexture9* d3d9HandleTexture(D3D9HANDLE handle);
IDirect3DVertexBuffer9* d3d9HandleVertexBuffer(D3D9HANDLE handle);
IDirect3DIndexBuffer9* d3d9HandleIndexBuffer(D3D9HANDLE handle);
IDirect3DVertexDeclaration9* d3d9HandleDeclaration(D3D9HANDLE handle);
// Called by an object as it is destroyed.
void d3d9HandleForget(IUnknown* object);
