// The device: keeps every state, reference and register file exactly as the
// Direct3D device does, validates calls, and hands resources and draws to its
// backend (gl draws, null records).
#include "platform/d3d9/d3d9_internal.h"
#include "platform/d3d9/d3d9_state_defaults.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

namespace d3d9 {

namespace {

// Moves a binding slot to another object; a slot owns one reference to what it holds, and null
// empties it. The new object is retained before the old one is released, so if the old one was all
// that kept the new one alive, it survives the switch.
template <class T>
void rebind(T*& slot, T* object) {
    if (slot == object)
        return;
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

// Vertices, or indices for an indexed draw, that a primitive count consumes: 4 triangles take 12
// as a list but 6 as a strip or fan. An unknown type gives 0, which the draw calls refuse when
// primitives were asked for.
UINT verticesFor(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
        case D3DPT_POINTLIST: return primitives;
        case D3DPT_LINELIST: return primitives * 2;
        case D3DPT_LINESTRIP: return primitives + 1;
        case D3DPT_TRIANGLELIST: return primitives * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return primitives + 2;
        default: return 0;
    }
}

// A register file write or read of `count` four-float registers from `start`.
HRESULT setConstants(std::vector<float>& regs, uint64_t* generation, UINT start, const float* data,
                     UINT count) {
    // The file is a flat float array, four per register. Checking count against limit - start
    // cannot wrap: with 256 registers, start 250 and count 6 fit, count 7 is refused.
    const UINT limit = static_cast<UINT>(regs.size() / 4);
    if (!data || start > limit || count > limit - start)
        return D3DERR_INVALIDCALL;
    std::memcpy(&regs[size_t(start) * 4], data, size_t(count) * 16);
    // The generation rises on each accepted write, even of equal values, so a reader that
    // remembers the last number knows when to fetch the registers again.
    ++*generation;
    return D3D_OK;
}

HRESULT getConstants(const std::vector<float>& regs, UINT start, float* data, UINT count) {
    const UINT limit = static_cast<UINT>(regs.size() / 4);
    if (!data || start > limit || count > limit - start)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, &regs[size_t(start) * 4], size_t(count) * 16);
    return D3D_OK;
}

}  // namespace

// Maps a Direct3D sampler number to an index into textures, samplerStates and samplerGeneration.
// The four vertex samplers start at 257 in Direct3D, so they are packed right after the pixel
// ones: 258 becomes D3D9_SAMPLER_STAGES + 1. Callers must refuse -1 before indexing.
int samplerSlot(DWORD sampler) {
    if (sampler < D3D9_SAMPLER_STAGES)
        return static_cast<int>(sampler);
    if (sampler >= D3DVERTEXTEXTURESAMPLER0 && sampler < D3DVERTEXTEXTURESAMPLER0 + 4)
        return D3D9_SAMPLER_STAGES + static_cast<int>(sampler - D3DVERTEXTEXTURESAMPLER0);
    return -1;
}

// Id used in recorded calls in place of an address; 0 stands for null or an object that is not
// Tracked. The cast inspects the object, so the pointer must still be alive when a call is
// recorded.
uint64_t Device::idOf(IUnknown* object) {
    if (!object)
        return 0;
    Tracked* tracked = dynamic_cast<Tracked*>(object);
    return tracked ? tracked->objectId() : 0;
}

Device::Device(std::unique_ptr<Backend> backend, bool extended_)
    : extended(extended_), backend_(std::move(backend)) {}

// Order matters: bindings go first, then the cached FVF declarations, then the device's own
// surfaces. The backend is closed last because destructors such as ~Declaration still call into
// it.
Device::~Device() {
    releaseBindings();
    for (auto& entry : fvfDeclarations_) {
        // fvfDeclaration took these out of the live count when it made them; putting each back
        // first keeps the count right when its release takes it off again.
        ++liveObjects();
        entry.second->Release();
    }
    fvfDeclarations_.clear();
    rebind(backBuffer, static_cast<Surface*>(nullptr));
    rebind(autoDepthStencil, static_cast<Surface*>(nullptr));
    backend_->close(*this);
}

DWORD Device::Release() {
    DWORD left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

// Setters such as SetTexture record before they validate, so refused calls appear too, while the
// Create methods record after success because they log the new object's id. Nothing is stored
// unless the backend asks for records.
void Device::record(const char* method, std::initializer_list<uint64_t> args) {
    if (!backend_->records())
        return;
    // A long run keeps the latest calls only.
    constexpr size_t kKeep = 1 << 20;
    // At 1,048,576 entries the oldest 524,288 are dropped in one go, so the costly shift of the
    // rest happens once per half million calls and not on each one.
    if (calls.size() >= kKeep)
        calls.erase(calls.begin(), calls.begin() + kKeep / 2);
    calls.push_back({method, std::vector<uint64_t>(args)});
}

// Gate for work that reaches the backend: the calling thread must hold the context. Success also
// lets the backend collect what was released, so this is not a pure test. Failure is logged and
// asserts in debug builds; with asserts off it returns false, and callers turn that into an error.
bool Device::checkContext(const char* method) {
    if (backend_->holdsContext(*this)) {
        backend_->collectReleased(*this);
        return true;
    }
    std::fprintf(stderr, "d3d9: %s called on a thread that does not hold the device context\n",
                 method);
    assert(!"device call without the context");
    return false;
}

// Puts the device state back to its starting values, for open and Reset alike. params, backBuffer
// and autoDepthStencil must be set before, as the depth test, targets, viewport and scissor come
// from them.
void Device::setDefaults() {
    renderStates.fill(0);
    // Zero first, then the table: states the table does not list stay 0. ZENABLE is written last
    // because it depends on whether an automatic depth surface was asked for.
    for (const StateDefault& d : kRenderStateDefaults)
        renderStates[d.state] = d.value;
    renderStates[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    for (int i = 0; i < kSamplerSlots; ++i) {
        samplerStates[i].fill(0);
        for (const StateDefault& d : kSamplerStateDefaults)
            samplerStates[i][d.state] = d.value;
        // The values were written directly, past SetSamplerState, so the generation must be raised
        // here for the change to be noticed.
        ++samplerGeneration[i];
    }
    for (int i = 0; i < kTextureStages; ++i) {
        auto& t = stageStates[i];
        t.fill(0);
        for (const StateDefault& d : kTextureStageDefaults)
            t[d.state] = d.value;
        // Stage 0 has defaults of its own laid over the common ones, so this has to come after the
        // common table; each stage then reads the texture coordinate set of its own number.
        if (i == 0)
            for (const StateDefault& d : kStageZeroDefaults)
                t[d.state] = d.value;
        t[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(i);
    }
    releaseBindings();
    fvf = 0;
    std::fill(vsConstants.begin(), vsConstants.end(), 0.0f);
    std::fill(psConstants.begin(), psConstants.end(), 0.0f);
    ++vsConstantGeneration;
    ++psConstantGeneration;
    rebind(renderTargets[0], backBuffer);
    rebind(depthStencil, autoDepthStencil);
    ++targetGeneration;
    viewport = {0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};
    scissor = {0, 0, LONG(params.BackBufferWidth), LONG(params.BackBufferHeight)};
    // Identity ramp: 257 stretches 8 bits onto 16, so 0 stays 0, 128 gives 32896 and 255 gives
    // 65535.
    for (int i = 0; i < 256; ++i)
        gamma.red[i] = gamma.green[i] = gamma.blue[i] = static_cast<WORD>(i * 257);
    inScene = false;
}

// Drops the reference of each slot so that the device no longer keeps those objects alive. Target
// 0 ends up null here, which SetRenderTarget would refuse; setDefaults refills it and the
// destructor needs no target.
void Device::releaseBindings() {
    for (Texture*& t : textures)
        rebind(t, static_cast<Texture*>(nullptr));
    for (Stream& s : streams) {
        rebind(s.buffer, static_cast<VertexBuffer*>(nullptr));
        s.offset = s.stride = 0;
    }
    rebind(indices, static_cast<IndexBuffer*>(nullptr));
    rebind(declaration, static_cast<Declaration*>(nullptr));
    rebind(vertexShader, static_cast<VertexShader*>(nullptr));
    rebind(pixelShader, static_cast<PixelShader*>(nullptr));
    for (Surface*& s : renderTargets)
        rebind(s, static_cast<Surface*>(nullptr));
    rebind(depthStencil, static_cast<Surface*>(nullptr));
}

// Sized to the back buffer from params, which must be current. The member keeps this reference
// apart from the one depthStencil takes on binding, so the surface survives the program binding
// another.
void Device::createAutoDepthStencil() {
    autoDepthStencil = new Surface(this, SurfaceKind::DepthStencil, params.BackBufferWidth,
                                   params.BackBufferHeight, params.AutoDepthStencilFormat,
                                   D3DUSAGE_DEPTHSTENCIL, nullptr, 0);
    backend_->surfaceCreated(*autoDepthStencil);
}

// Completes what the constructor began, which only stores the backend. The backend has to be open
// before it is told of any surface; if opening fails, no surface is made and no default is set.
HRESULT Device::open(HWND window_, D3DPRESENT_PARAMETERS* p) {
    window = window_;
    fillBackBufferSize(p, window);
    if (p->BackBufferFormat == D3DFMT_UNKNOWN)
        p->BackBufferFormat = D3DFMT_A8R8G8B8;
    params = *p;
    HRESULT hr = backend_->open(*this, window);
    if (FAILED(hr))
        return hr;
    backBuffer =
        new Surface(this, SurfaceKind::BackBuffer, params.BackBufferWidth, params.BackBufferHeight,
                    params.BackBufferFormat, D3DUSAGE_RENDERTARGET, nullptr, 0);
    backend_->surfaceCreated(*backBuffer);
    if (params.EnableAutoDepthStencil)
        createAutoDepthStencil();
    setDefaults();
    return D3D_OK;
}

HRESULT Device::TestCooperativeLevel() { return D3D_OK; }

// There is no separate display query: the back buffer's size and format are given as the mode,
// with 60 Hz when no refresh rate was asked for.
HRESULT Device::GetDisplayMode(UINT, D3DDISPLAYMODE* mode) {
    if (!mode)
        return D3DERR_INVALIDCALL;
    mode->Width = params.BackBufferWidth;
    mode->Height = params.BackBufferHeight;
    mode->RefreshRate = params.FullScreen_RefreshRateInHz ? params.FullScreen_RefreshRateInHz : 60;
    mode->Format = params.BackBufferFormat;
    return D3D_OK;
}

// Takes new parameters, resizes the existing surfaces and puts state back to defaults, so every
// binding the program made is dropped. The back buffer object is kept, so pointers from
// GetBackBuffer still name the live one.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* p) {
    record("Reset", {});
    if (!p)
        return D3DERR_INVALIDCALL;
    if (!checkContext("Reset"))
        return D3DERR_INVALIDCALL;
    fillBackBufferSize(p, p->hDeviceWindow ? p->hDeviceWindow : window);
    if (p->BackBufferFormat == D3DFMT_UNKNOWN)
        p->BackBufferFormat = D3DFMT_A8R8G8B8;
    params = *p;
    if (p->hDeviceWindow)
        window = p->hDeviceWindow;
    // The back buffer and automatic depth surface keep their objects and get new sizes.
    backBuffer->width = params.BackBufferWidth;
    backBuffer->height = params.BackBufferHeight;
    backBuffer->format = params.BackBufferFormat;
    backBuffer->cpu.assign(
        size_t(levelPitch(backBuffer->format, backBuffer->width)) * backBuffer->height, 0);
    if (params.EnableAutoDepthStencil && !autoDepthStencil) {
        createAutoDepthStencil();
    } else if (autoDepthStencil) {
        autoDepthStencil->width = params.BackBufferWidth;
        autoDepthStencil->height = params.BackBufferHeight;
    }
    // Defaults are set even when resizing fails; the failure is passed on afterwards.
    HRESULT hr = backend_->resize(*this);
    setDefaults();
    return hr;
}

HRESULT Device::ResetEx(D3DPRESENT_PARAMETERS* p, D3DDISPLAYMODEEX*) { return Reset(p); }

HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
    record("Present", {});
    if (!checkContext("Present"))
        return D3DERR_INVALIDCALL;
    backend_->present(*this);
    return D3D_OK;
}

// One swap chain with one back buffer exists, so both numbers must be 0. The caller gets a
// reference of its own and must release it.
HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE,
                              IDirect3DSurface9** out) {
    if (!out || swapChain != 0 || index != 0)
        return D3DERR_INVALIDCALL;
    *out = backBuffer;
    backBuffer->AddRef();
    return D3D_OK;
}

// Kept and read back; the picture is not changed (the window system's ramp is left alone).
void Device::SetGammaRamp(UINT, DWORD flags, const D3DGAMMARAMP* ramp) {
    record("SetGammaRamp", {flags});
    if (ramp)
        gamma = *ramp;
}

void Device::GetGammaRamp(UINT, D3DGAMMARAMP* ramp) {
    if (ramp)
        *ramp = gamma;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** out, HANDLE*) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    FormatInfo f = formatInfo(format);
    bool rtFormat = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ||
                    format == D3DFMT_A8B8G8R8 || format == D3DFMT_X8B8G8R8 ||
                    format == D3DFMT_A16B16G16R16F || format == D3DFMT_R32F ||
                    format == D3DFMT_A32B32G32R32F || format == D3DFMT_G16R16F;
    if (!width || !height || width > 8192 || height > 8192 || !f.known || format == D3DFMT_D24S8 ||
        format == D3DFMT_D24X8 || format == D3DFMT_D16 ||
        ((usage & D3DUSAGE_RENDERTARGET) && !rtFormat)) {
        std::fprintf(stderr, "d3d9: CreateTexture %ux%u format %u usage 0x%x refused\n", width,
                     height, format, usage);
        return D3DERR_INVALIDCALL;
    }
    if (!checkContext("CreateTexture"))
        return D3DERR_INVALIDCALL;
    // Counts the full mip chain by halving both sides, each held at 1, until both are 1: 256x64
    // goes 256, 128, 64 and on to 1, which is 9 levels. Asking for 0 or for more than that gives
    // the full chain.
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1;
         w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++full;
    if (levels == 0 || levels > full)
        levels = full;
    // Has to follow the clamp above, so a render target texture has one level whatever was asked
    // for.
    if (usage & D3DUSAGE_RENDERTARGET)
        levels = 1;
    Texture* texture = new Texture(this, width, height, levels, usage, format, pool);
    backend_->textureCreated(*texture);
    record("CreateTexture", {width, height, levels, usage, format, pool, texture->objectId()});
    *out = texture;
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf_, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** out, HANDLE*) {
    if (!out || length == 0)
        return D3DERR_INVALIDCALL;
    if (!checkContext("CreateVertexBuffer"))
        return D3DERR_INVALIDCALL;
    VertexBuffer* buffer = new VertexBuffer(this, length, usage, fvf_, pool);
    backend_->bufferCreated(buffer->data);
    record("CreateVertexBuffer", {length, usage, fvf_, pool, buffer->objectId()});
    *out = buffer;
    return D3D_OK;
}

// Only 16-bit indices are taken; DrawIndexedPrimitive counts on this when it multiplies by 2.
HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** out, HANDLE*) {
    if (!out || length == 0 || format != D3DFMT_INDEX16)
        return D3DERR_INVALIDCALL;
    if (!checkContext("CreateIndexBuffer"))
        return D3DERR_INVALIDCALL;
    IndexBuffer* buffer = new IndexBuffer(this, length, usage, format, pool);
    backend_->bufferCreated(buffer->data);
    record("CreateIndexBuffer", {length, usage, format, pool, buffer->objectId()});
    *out = buffer;
    return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
                                   DWORD, BOOL, IDirect3DSurface9** out, HANDLE*) {
    if (!out || !width || !height || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8))
        return D3DERR_INVALIDCALL;
    if (!checkContext("CreateRenderTarget"))
        return D3DERR_INVALIDCALL;
    Surface* surface = new Surface(this, SurfaceKind::RenderTarget, width, height, format,
                                   D3DUSAGE_RENDERTARGET, nullptr, 0);
    backend_->surfaceCreated(*surface);
    record("CreateRenderTarget", {width, height, format, surface->objectId()});
    *out = surface;
    return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9** out,
                                          HANDLE*) {
    if (!out || !width || !height ||
        (format != D3DFMT_D24S8 && format != D3DFMT_D24X8 && format != D3DFMT_D16))
        return D3DERR_INVALIDCALL;
    if (!checkContext("CreateDepthStencilSurface"))
        return D3DERR_INVALIDCALL;
    Surface* surface = new Surface(this, SurfaceKind::DepthStencil, width, height, format,
                                   D3DUSAGE_DEPTHSTENCIL, nullptr, 0);
    backend_->surfaceCreated(*surface);
    record("CreateDepthStencilSurface", {width, height, format, surface->objectId()});
    *out = surface;
    return D3D_OK;
}

// Target 0 cannot be cleared, while 1 to 3 may be emptied with null. The test is on usage and not
// on kind, so a surface of any kind made with render target usage passes.
HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* target) {
    record("SetRenderTarget", {index, idOf(target)});
    Surface* surface = static_cast<Surface*>(target);
    if (index >= 4 || (index == 0 && !surface))
        return D3DERR_INVALIDCALL;
    if (surface && !(surface->usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    rebind(renderTargets[index], surface);
    ++targetGeneration;
    // Viewport and scissor follow target 0 and cover it whole, also when the same surface is bound
    // again. A program that wants a smaller viewport must set it after the target.
    if (index == 0) {
        viewport = {0, 0, surface->width, surface->height, 0.0f, 1.0f};
        scissor = {0, 0, LONG(surface->width), LONG(surface->height)};
    }
    return D3D_OK;
}

// An empty slot is reported as D3DERR_NOTAVAILABLE with a null out, unlike GetTexture, which
// answers D3D_OK with null.
HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** out) {
    if (!out || index >= 4)
        return D3DERR_INVALIDCALL;
    *out = renderTargets[index];
    if (!*out)
        return D3DERR_NOTAVAILABLE;
    (*out)->AddRef();
    return D3D_OK;
}

// Null is allowed and leaves drawing without a depth surface; Clear then refuses the depth and
// stencil flags.
HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* target) {
    record("SetDepthStencilSurface", {idOf(target)});
    Surface* surface = static_cast<Surface*>(target);
    if (surface && surface->kind != SurfaceKind::DepthStencil)
        return D3DERR_INVALIDCALL;
    rebind(depthStencil, surface);
    ++targetGeneration;
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = depthStencil;
    if (!*out)
        return D3DERR_NOTAVAILABLE;
    (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::BeginScene() {
    record("BeginScene", {});
    if (inScene)
        return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    record("EndScene", {});
    if (!inScene)
        return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
    uint32_t zbits;
    // The log holds integers, so the float goes in as its bit pattern: 1.0 is recorded as
    // 0x3F800000, with no rounding.
    std::memcpy(&zbits, &z, 4);
    record("Clear", {count, flags, color, zbits, stencil});
    if (count && !rects)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil)
        return D3DERR_INVALIDCALL;
    if (!checkContext("Clear"))
        return D3DERR_INVALIDCALL;
    backend_->clear(*this, count, rects, flags, color, z, stencil);
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* v) {
    // The null test comes before record here because the log entry reads through the pointer.
    if (!v)
        return D3DERR_INVALIDCALL;
    record("SetViewport", {v->X, v->Y, v->Width, v->Height});
    viewport = *v;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* v) {
    if (!v)
        return D3DERR_INVALIDCALL;
    *v = viewport;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    record("SetRenderState", {state, value});
    if (state >= D3D9_RENDER_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    // Storing is all that happens; a draw passes the whole device to the backend, which can read
    // the values then.
    renderStates[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || state >= D3D9_RENDER_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** out) {
    int slot = samplerSlot(stage);
    if (!out || slot < 0)
        return D3DERR_INVALIDCALL;
    *out = textures[slot];
    if (*out)
        (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    record("SetTexture", {stage, idOf(texture)});
    int slot = samplerSlot(stage);
    if (slot < 0)
        return D3DERR_INVALIDCALL;
    rebind(textures[slot], static_cast<Texture*>(texture));
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!value || stage >= kTextureStages || type >= D3D9_TEXTURE_STAGE_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    *value = stageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    record("SetTextureStageState", {stage, type, value});
    if (stage >= kTextureStages || type >= D3D9_TEXTURE_STAGE_STATE_COUNT)
        return D3DERR_INVALIDCALL;
    stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    int slot = samplerSlot(sampler);
    // Sampler state types run from D3DSAMP_ADDRESSU, 1, to D3DSAMP_DMAPOFFSET, 13, so a request
    // for 0 is refused.
    if (!value || slot < 0 || type < 1 || type > 13)
        return D3DERR_INVALIDCALL;
    *value = samplerStates[slot][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    record("SetSamplerState", {sampler, type, value});
    int slot = samplerSlot(sampler);
    if (slot < 0 || type < 1 || type > 13)
        return D3DERR_INVALIDCALL;
    // The generation rises only on a real change, unlike the shader constants, so setting the same
    // value again does not look like new sampler state.
    if (samplerStates[slot][type] != value) {
        samplerStates[slot][type] = value;
        ++samplerGeneration[slot];
    }
    return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect) {
    if (!rect)
        return D3DERR_INVALIDCALL;
    // Through uint32_t first so a negative edge is recorded as 32 bits: -1 becomes 0xFFFFFFFF and
    // is not widened to 64 bits of ones.
    record("SetScissorRect", {uint64_t(uint32_t(rect->left)), uint64_t(uint32_t(rect->top)),
                              uint64_t(uint32_t(rect->right)), uint64_t(uint32_t(rect->bottom))});
    scissor = *rect;
    return D3D_OK;
}

// Common end of the draw calls, which check their own arguments and fill the DrawCall. The
// declaration is tested first, so an empty draw without one still fails, while an empty draw with
// a valid one succeeds without touching context or backend.
HRESULT Device::draw(const DrawCall& call) {
    if (!declaration) {
        std::fprintf(stderr, "d3d9: draw without a vertex declaration or FVF\n");
        return D3DERR_INVALIDCALL;
    }
    if (!declaration->valid)
        return D3DERR_INVALIDCALL;
    if (call.vertexCount == 0)
        return D3D_OK;
    if (!checkContext("Draw"))
        return D3DERR_INVALIDCALL;
    backend_->draw(*this, call);
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    record("DrawPrimitive", {type, startVertex, primitiveCount});
    UINT n = verticesFor(type, primitiveCount);
    if (!n && primitiveCount)
        return D3DERR_INVALIDCALL;
    if (!streams[0].buffer)
        return D3DERR_INVALIDCALL;
    DrawCall call{};
    call.type = type;
    call.vertexCount = n;
    call.startVertex = startVertex;
    return draw(call);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                     UINT numVertices, UINT startIndex, UINT primitiveCount) {
    record("DrawIndexedPrimitive", {type, uint64_t(uint32_t(baseVertex)), minIndex, numVertices,
                                    startIndex, primitiveCount});
    UINT n = verticesFor(type, primitiveCount);
    if (!n && primitiveCount)
        return D3DERR_INVALIDCALL;
    if (!indices || !streams[0].buffer)
        return D3DERR_INVALIDCALL;
    // Two bytes per index, in 64 bits so a large startIndex cannot wrap. A 72-byte buffer holds 36
    // indices: start 30 with 2 triangles ends at 72 and passes, with 3 triangles it needs 78 and
    // is refused.
    if ((uint64_t(startIndex) + n) * 2 > indices->data.cpu.size())
        return D3DERR_INVALIDCALL;
    DrawCall call{};
    call.type = type;
    call.vertexCount = n;
    call.indexed = true;
    call.baseVertex = baseVertex;
    call.startIndex = startIndex;
    return draw(call);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                UINT stride) {
    record("DrawPrimitiveUP", {type, primitiveCount, stride});
    UINT n = verticesFor(type, primitiveCount);
    if ((!n && primitiveCount) || !vertices || !stride)
        return D3DERR_INVALIDCALL;
    DrawCall call{};
    call.type = type;
    call.vertexCount = n;
    call.upData = vertices;
    call.upStride = stride;
    call.upBytes = n * stride;
    // The result is held back so that stream 0 is cleared whether or not the draw worked;
    // arguments refused above leave the stream as it was.
    HRESULT hr = draw(call);
    // As on the device, a user-pointer draw leaves stream 0 unset.
    rebind(streams[0].buffer, static_cast<VertexBuffer*>(nullptr));
    streams[0].offset = streams[0].stride = 0;
    return hr;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                        IDirect3DVertexDeclaration9** out) {
    if (!elements || !out)
        return D3DERR_INVALIDCALL;
    if (!checkContext("CreateVertexDeclaration"))
        return D3DERR_INVALIDCALL;
    Declaration* decl = new Declaration(this, elements);
    // The constructor cannot return an error, so valid carries it. A bad declaration is released
    // here without being announced through declarationCreated.
    if (!decl->valid) {
        decl->Release();
        *out = nullptr;
        return D3DERR_INVALIDCALL;
    }
    backend_->declarationCreated(*decl);
    record("CreateVertexDeclaration", {decl->elements.size(), decl->objectId()});
    *out = decl;
    return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) {
    record("SetVertexDeclaration", {idOf(decl)});
    rebind(declaration, static_cast<Declaration*>(decl));
    // Clearing fvf makes GetFVF answer 0 once an explicit declaration has replaced the FVF one.
    fvf = 0;
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = declaration;
    if (declaration)
        declaration->AddRef();
    return D3D_OK;
}

// The FVF forms become declarations of their own, made once per FVF.
Declaration* Device::fvfDeclaration(DWORD code) {
    // Lookup is by the whole code, so a repeated SetFVF makes no new declaration. The map owns the
    // reference and callers get a borrowed pointer, which rebind retains for the binding.
    auto found = fvfDeclarations_.find(code);
    if (found != fvfDeclarations_.end())
        return found->second;
    std::vector<D3DVERTEXELEMENT9> list;
    // Elements are laid out in the fixed FVF order, offset growing by each one's size. XYZ, NORMAL
    // and one texture set give offsets 0, 12 and 24, for 32 bytes a vertex.
    WORD offset = 0;
    if (code & D3DFVF_XYZRHW) {
        list.push_back({0, offset, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0});
        offset += 16;
    } else if (code & D3DFVF_XYZ) {
        list.push_back({0, offset, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0});
        offset += 12;
    }
    if (code & D3DFVF_NORMAL) {
        list.push_back({0, offset, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0});
        offset += 12;
    }
    if (code & D3DFVF_DIFFUSE) {
        list.push_back({0, offset, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0});
        offset += 4;
    }
    if (code & D3DFVF_SPECULAR) {
        list.push_back({0, offset, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1});
        offset += 4;
    }
    // Four bits hold the set count, so up to 15 could be asked for; the loop stops at 8, the
    // number of texture coordinate locations attributeLocation has. Each set is read as two
    // floats.
    DWORD sets = (code >> D3DFVF_TEXCOUNT_SHIFT) & 0xF;
    for (DWORD i = 0; i < sets && i < 8; ++i) {
        list.push_back(
            {0, offset, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i)});
        offset += 8;
    }
    list.push_back(D3DDECL_END());
    Declaration* decl = new Declaration(this, list.data());
    backend_->declarationCreated(*decl);
    --liveObjects();  // the device's own; not counted as a live object of the program
    fvfDeclarations_[code] = decl;
    return decl;
}

HRESULT Device::SetFVF(DWORD code) {
    record("SetFVF", {code});
    if (!(code & (D3DFVF_XYZ | D3DFVF_XYZRHW)))
        return D3DERR_INVALIDCALL;
    if (!checkContext("SetFVF"))
        return D3DERR_INVALIDCALL;
    rebind(declaration, fvfDeclaration(code));
    fvf = code;
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = fvf;
    return D3D_OK;
}

// Both shader kinds: our blob of the right stage, compiled by the backend.
template <class S, class I>
HRESULT Device::createShader(const DWORD* function, I** out, D3D9ShaderStage stage,
                             const char* method) {
    if (!function || !out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    D3D9ShaderInfo info;
    // The blob must decode and also be of the stage the caller creates, so a pixel blob given to
    // CreateVertexShader is refused here, before the backend sees it.
    if (!d3d9DecodeShaderBlob(function, &info) || info.stage != stage) {
        std::fprintf(stderr, "d3d9: %s: not a %s shader blob\n", method,
                     stage == D3D9_STAGE_VERTEX ? "vertex" : "pixel");
        return D3DERR_INVALIDCALL;
    }
    if (!checkContext(method))
        return D3DERR_INVALIDCALL;
    S* shader = new S(this, std::move(info));
    // A shader the backend rejects is released at once and out stays null.
    if (!backend_->shaderCreated(*shader)) {
        shader->Release();
        return D3DERR_INVALIDCALL;
    }
    record(method, {shader->objectId()});
    *out = shader;
    return D3D_OK;
}

HRESULT Device::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out) {
    return createShader<VertexShader>(function, out, D3D9_STAGE_VERTEX, "CreateVertexShader");
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) {
    record("SetVertexShader", {idOf(shader)});
    rebind(vertexShader, static_cast<VertexShader*>(shader));
    return D3D_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** out) {
    // Null with D3D_OK means no shader is bound; a non-null result carries a reference the caller
    // must release.
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = vertexShader;
    if (vertexShader)
        vertexShader->AddRef();
    return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    // Only start and count are recorded, not the values, so the log alone cannot restore the
    // registers.
    record("SetVertexShaderConstantF", {start, count});
    return setConstants(vsConstants, &vsConstantGeneration, start, data, count);
}

HRESULT Device::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    return getConstants(vsConstants, start, data, count);
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                UINT stride) {
    record("SetStreamSource", {stream, idOf(buffer), offset, stride});
    if (stream >= kStreams)
        return D3DERR_INVALIDCALL;
    // A null buffer is allowed and unbinds the stream; offset and stride are stored either way.
    rebind(streams[stream].buffer, static_cast<VertexBuffer*>(buffer));
    streams[stream].offset = offset;
    streams[stream].stride = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** out, UINT* offset,
                                UINT* stride) {
    if (!out || !offset || !stride || stream >= kStreams)
        return D3DERR_INVALIDCALL;
    *out = streams[stream].buffer;
    if (*out)
        (*out)->AddRef();
    *offset = streams[stream].offset;
    *stride = streams[stream].stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
    record("SetIndices", {idOf(buffer)});
    rebind(indices, static_cast<IndexBuffer*>(buffer));
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = indices;
    if (indices)
        indices->AddRef();
    return D3D_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** out) {
    return createShader<PixelShader>(function, out, D3D9_STAGE_PIXEL, "CreatePixelShader");
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) {
    record("SetPixelShader", {idOf(shader)});
    rebind(pixelShader, static_cast<PixelShader*>(shader));
    return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = pixelShader;
    if (pixelShader)
        pixelShader->AddRef();
    return D3D_OK;
}

HRESULT Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    record("SetPixelShaderConstantF", {start, count});
    // The pixel registers have a generation apart from the vertex ones, so writing one file does
    // not mark the other as changed.
    return setConstants(psConstants, &psConstantGeneration, start, data, count);
}

HRESULT Device::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    return getConstants(psConstants, start, data, count);
}

}  // namespace d3d9
