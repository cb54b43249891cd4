// Settings and services of the Direct3D 9 layer itself, beyond the Direct3D
// interface: the backend choice, failure switches for tests, the GL context
// hand-over between threads, and the null backend's call record.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <cstdint>
#include <string>
#include <vector>

// Texture stages of every device (its caps report them). Shader profiles, and
// so the names in the shader archive, depend on this count, so the tools
// that build the archive without a device use it too.
constexpr int D3D9_TEXTURE_STAGE_COUNT = 8;

enum D3D9BackendKind : int {
    D3D9_BACKEND_GL = 0,    // draws through OpenGL 4.5 core on the SDL window
    D3D9_BACKEND_NULL = 1,  // records every call and draws nothing
};

// Backend used by the devices created from now on (default: gl).
void d3d9SetBackend(D3D9BackendKind kind);
D3D9BackendKind d3d9GetBackend();

// Test switches: Direct3DCreate9Ex fails; a CreateDevice/CreateDeviceEx try with
// this device type and these behaviour flags fails (0 clears all of them).
void d3d9SetFailCreate9Ex(bool fail);
void d3d9SetFailDeviceTry(D3DDEVTYPE type, DWORD behaviour, bool fail);
void d3d9ClearFailSwitches();

// Test switch: the shader versions GetDeviceCaps reports (0, 0 restores
// the layer's fixed 3.0 / 3.0).
void d3d9SetReportedShaderVersions(DWORD vertexVersion, DWORD pixelVersion);

// The window resolver: HWND to SDL_Window*. By default the window layer's
// accessor; tests without the window layer install their own.
struct SDL_Window;
typedef SDL_Window* (*D3D9WindowResolver)(HWND window);
void d3d9SetWindowResolver(D3D9WindowResolver resolver);

// Context hand-over: a GL context is current on one thread at a time.
// Release on the owning thread, then acquire on the next; every device call
// asserts that its thread holds the context.
void d3d9ReleaseContext(IDirect3DDevice9* device);
void d3d9AcquireContext(IDirect3DDevice9* device);
bool d3d9HoldsContext(IDirect3DDevice9* device);
// Objects may be released on any thread. The GL objects of one released on a
// thread without the context wait, and are deleted by the next device call
// of a thread that holds it (or when the device closes); this counts them.
// Every other call, Unlock and UnlockRect included, must hold the context.
int d3d9PendingReleaseCount(IDirect3DDevice9* device);

// The gl backend draws the back buffer straight into the window's own
// framebuffer (Present then only swaps) while the window can hold it: its
// drawable has the back buffer's size, an alpha channel and D24S8 for the
// automatic depth surface (windows made by the win32 layer ask for them).
// Otherwise the back buffer is a texture scaled into the window at Present.
// Decided at the first clear or draw and again after every Present.
bool d3d9BackBufferIsWindow(IDirect3DDevice9* device);

// One recorded device call of the null backend: method name and its
// integer arguments in order (pointers recorded as object ids, 0 for null).
struct D3D9Call {
    std::string method;
    std::vector<uint64_t> args;
};
// The id an object has in the record (0 for null or a foreign object).
uint64_t d3d9ObjectId(IUnknown* object);
// Calls recorded by a null-backend device (empty for a gl device).
const std::vector<D3D9Call>& d3d9NullCalls(IDirect3DDevice9* device);
void d3d9NullClearCalls(IDirect3DDevice9* device);

// Converts one level of any texture format the layer accepts (DXT blocks
// included) to 8-bit B, G, R, A texels, width x height x 4 bytes.
void d3d9ConvertToBGRA8(D3DFORMAT format, const uint8_t* texels, UINT width, UINT height,
                        uint8_t* out);
// Bytes of one row of a level (of 4x4 blocks for DXT) and its number of rows,
// as the layer lays texture levels out.
UINT d3d9LevelPitch(D3DFORMAT format, UINT width);
UINT d3d9LevelRows(D3DFORMAT format, UINT height);

// Number of live layer objects (textures, surfaces, buffers, declarations,
// shaders); lets tests check that nothing leaks a reference.
int d3d9LiveObjectCount();
// Current reference count of an object (without changing it).
DWORD d3d9RefCount(IUnknown* object);
