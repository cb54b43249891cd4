// Render target sets and the screen copy.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

struct KY_RENDER_TARGET {
    uint32_t flags;  // bits 0-3: colour target i created here; 0x20 owns a depth-stencil;
                     // 0x8000 the record came from the framework heap
    int32_t count;   // colour targets, 1 to 4
    int32_t width;
    int32_t height;
    float aspect;  // width / height
    IDirect3DSurface9* colorSurfaces[4];
    IDirect3DSurface9* depthStencil;
    IDirect3DTexture9* colorTextures[4];
    IDirect3DTexture9* depthTexture;  // never created here; bound for an out-of-range colour index
};

enum {
    KY_RTARGET_OWNS_DEPTH = 0x20,
    KY_RTARGET_FROM_HEAP = 0x8000,
};

// The set the draw thread draws every frame into (canvas size).
extern KY_RENDER_TARGET kyScreenTarget;
// The back buffer described as a set, and the current set (the back-buffer
// set when the back buffer is current).
extern KY_RENDER_TARGET kyBackBufferTarget;
extern KY_RENDER_TARGET* kyRenderTargetCurrent;

// The back-buffer set from the device's render target 0 and depth-stencil
// surface, at the window size; it becomes current.
void kyRenderTargetInitBackBuffer();
// A null set allocates the record from the framework heap. formats[i] is the
// format of colour target i; depthFormat -1 makes no depth-stencil surface;
// mask bit i creates colour target i (bits above the count are ignored).
KY_RENDER_TARGET* kyRenderTargetCreate(KY_RENDER_TARGET* set, int width, int height, int count,
                                       const D3DFORMAT* formats, int depthFormat, uint32_t mask);
void kyRenderTargetDestroy(KY_RENDER_TARGET* set);
// Null selects the back buffer. A set that is not current ends the open scene,
// is bound and cleared with the flags, and a scene begins on it. Returns the
// set current before (null for the back buffer).
KY_RENDER_TARGET* kyRenderTargetSelect(KY_RENDER_TARGET* set, DWORD clearFlags,
                                       const uint8_t* color, float depth, DWORD stencil);
// Null while the back buffer is current.
KY_RENDER_TARGET* kyRenderTargetGetCurrent();
void kyRenderTargetBindTexture(DWORD stage, KY_RENDER_TARGET* set, int index);
// Draws the current set's first colour texture over the whole target, then
// makes the previous set current again (cleared with the colour when one is
// given). With the back buffer current nothing is drawn and null is returned.
KY_RENDER_TARGET* kyRenderTargetCapture(KY_RENDER_TARGET* target, const uint8_t* color);
// Compiles our GLSL into a vertex and a pixel shader (shader model 3.0),
// each only while its pointer is null; failures are told under `who`.
void kyDrawCreateShaderPair(const char* vsSource, const char* vsEntry, const char* psSource,
                            const char* psEntry, IDirect3DVertexShader9** vs,
                            IDirect3DPixelShader9** ps, const char* who);
// Releases such a pair and clears both pointers.
void kyDrawReleaseShaderPair(IDirect3DVertexShader9** vs, IDirect3DPixelShader9** ps);
// The two screen-copy shaders, made once.
void kyDrawCreateScreenShaders();
// The given set (else the current one) onto the back buffer, scaled to the
// window and cropped at the sides for windows not wider than 3:2.
void kyDrawScreenToBackBuffer(KY_RENDER_TARGET* set, int index);
// Releases the screen-copy shaders (teardown and tests).
void kyDrawReleaseScreenShaders();
