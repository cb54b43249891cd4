// Inside the layer: the object classes shared by both backends, the device
// that keeps every state, and the backend interface that draws (or records).
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_handle.h"
#include "platform/d3d9/d3d9_layer.h"
#include "platform/d3d9/d3d9_shader_blob.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace d3d9 {

class Device;

// Live object count and ids (for the null record and leak checks).
std::atomic<int>& liveObjects();
uint64_t nextObjectId();

// What every layer object shows the layer: its id and reference count.
struct Tracked {
    // Tracked stands beside the D3D interface as a second base, so an IUnknown pointer reaches it
    // by dynamic_cast, as d3d9RefCount does; a static_cast from IUnknown would not compile.
    virtual ~Tracked() = default;
    virtual uint64_t objectId() const = 0;
    virtual DWORD refCount() const = 0;
};

// Reference counting shared by every object kind.
template <class I>
class Object : public I, public Tracked {
public:
    // A new object starts with one reference for its creator. The device pointer is stored without
    // adding a reference here.
    explicit Object(Device* device) : device_(device), id_(nextObjectId()) { ++liveObjects(); }
    uint64_t objectId() const override { return id_; }
    DWORD refCount() const override { return refs_; }
    DWORD AddRef() override { return ++refs_; }
    // The object deletes itself at 0, so it must live on the heap. Surface overrides the counting
    // methods.
    DWORD Release() override {
        DWORD left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override;

protected:
    // Runs after the derived destructor and clears the object's handle, so a stale handle resolves
    // to null instead of to freed memory.
    ~Object() override {
        --liveObjects();
        d3d9HandleForget(this);
    }
    Device* device_;
    std::atomic<DWORD> refs_{1};
    uint64_t id_;
};

// Format facts: bytes per texel (0 for block formats), block format flag.
struct FormatInfo {
    uint32_t bytesPerTexel;
    bool block;  // DXT: 4x4 blocks
    uint32_t blockBytes;
    // False for a format that formatInfo does not list; its sizes are then 0, so test this before
    // dividing by them.
    bool known;
};
FormatInfo formatInfo(D3DFORMAT format);
// Bytes of one row (of blocks for DXT) and of a whole level.
uint32_t levelPitch(D3DFORMAT format, uint32_t width);
// Rows of texels, or rows of blocks for DXT. Multiplied by levelPitch it gives the bytes of a
// packed level.
uint32_t levelRows(D3DFORMAT format, uint32_t height);
// Converts a level of any known format to 8-bit B, G, R, A texels.
void convertToBGRA8(D3DFORMAT format, const uint8_t* src, uint32_t width, uint32_t height,
                    uint8_t* dst);

class Texture;

enum class SurfaceKind { TextureLevel, RenderTarget, DepthStencil, BackBuffer };

class Surface final : public Object<IDirect3DSurface9> {
public:
    Surface(Device* device, SurfaceKind kind, UINT width, UINT height, D3DFORMAT format,
            DWORD usage, Texture* parent, UINT level);
    // A level surface shares its texture's reference count.
    DWORD AddRef() override;
    // Since the count is the texture's, holding a level surface keeps the whole texture alive, and
    // the surface must not be deleted by a count of its own.
    DWORD Release() override;
    DWORD refCount() const override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    SurfaceKind kind;
    UINT width, height;
    D3DFORMAT format;
    DWORD usage;
    Texture* parent;
    UINT level;
    std::vector<uint8_t> cpu;  // own texels (standalone surfaces only)
    uint32_t backendName = 0;  // GL texture of a standalone surface

private:
    // UnlockRect receives no rectangle or flags, so what LockRect was given has to be remembered
    // here. The rectangle bounds what needs moving to the device.
    bool locked_ = false;
    bool lockReadOnly_ = false;
    RECT lockRect_{};
};

class Texture final : public Object<IDirect3DTexture9> {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool);
    ~Texture() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    // The vector's size is the level count callers see, so levels must not gain or lose entries
    // once the texture is in use.
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // Each level has its own lock state, so one level can be locked while another is too. pitch is
    // the length of a row in bytes, which for DXT is a row of blocks.
    struct Level {
        UINT width, height, pitch;
        std::vector<uint8_t> data;  // CPU copy
        bool locked = false;
        bool lockReadOnly = false;
        RECT lockRect{};
    };
    UINT width, height;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    std::vector<Level> levels;
    std::vector<Surface*> surfaces;  // made on first GetSurfaceLevel, owned
    // 0 means no GL object yet, since GL never generates the name 0.
    uint32_t backendName = 0;
    bool isRenderTarget() const { return (usage & D3DUSAGE_RENDERTARGET) != 0; }
};

// The part that vertex and index buffers have in common, so the backend handles both with one set
// of buffer calls. Unlock takes no arguments, so the offset, size and flags of the lock wait here
// until then.
struct BufferData {
    std::vector<uint8_t> cpu;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    uint32_t backendName = 0;
    bool locked = false;
    UINT lockOffset = 0, lockSize = 0;
    DWORD lockFlags = 0;
};

class VertexBuffer final : public Object<IDirect3DVertexBuffer9> {
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    BufferData data;
    DWORD fvf;
};

class IndexBuffer final : public Object<IDirect3DIndexBuffer9> {
public:
    IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IndexBuffer() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    BufferData data;
    // Direct3D 9 has D3DFMT_INDEX16 and D3DFMT_INDEX32, so 2 or 4 bytes per index. A draw's
    // startIndex counts indices: 6 means byte 12 or byte 24.
    D3DFORMAT format;
};

// Attribute locations shared by declarations and our GLSL: POSITION and
// POSITIONT share location 0.
int attributeLocation(BYTE usage, BYTE usageIndex);

class Declaration final : public Object<IDirect3DVertexDeclaration9> {
public:
    Declaration(Device* device, const D3DVERTEXELEMENT9* elements);
    ~Declaration() override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    // Direct3D ends an element array with D3DDECL_END, so code that hands this list back in that
    // form must add the marker again.
    std::vector<D3DVERTEXELEMENT9> elements;  // without the end marker
    bool pretransformed = false;              // has POSITIONT
    // One bit per location, so only locations 0 to 15 fit.
    uint16_t dec3nMask = 0;                   // attribute locations fed by DEC3N
    bool valid = true;
    uint32_t backendName = 0;  // GL vertex array
};

// One template for both shader kinds. The two aliases below are distinct types, which is how the
// overloads of shaderCreated and shaderDestroyed tell vertex from pixel shaders.
template <class I>
class Shader final : public Object<I> {
public:
    Shader(Device* device, D3D9ShaderInfo info);
    ~Shader() override;
    D3D9ShaderInfo info;
    uint32_t backendName = 0;  // GL shader object
};
using VertexShader = Shader<IDirect3DVertexShader9>;
using PixelShader = Shader<IDirect3DPixelShader9>;

// Counts are registers of four floats each, so the device's vertex constants take 256 * 4 = 1024
// floats and the pixel constants 224 * 4 = 896.
constexpr int kVertexConstants = 256;
constexpr int kPixelConstants = 224;
// Direct3D numbers vertex samplers from 257, far above the pixel ones, so a sampler number must go
// through samplerSlot, and its -1 be ruled out, before it indexes an array of this size.
constexpr int kSamplerSlots = D3D9_SAMPLER_STAGES + 4;  // 16 pixel + 4 vertex
constexpr int kTextureStages = D3D9_TEXTURE_STAGE_COUNT;
constexpr int kStreams = 16;

// Index into the sampler/texture arrays for a D3D sampler number (-1 if none).
int samplerSlot(DWORD sampler);

// A set buffer carries a reference, which Device::releaseBindings drops. offset and stride are in
// bytes.
struct Stream {
    VertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

// What one draw hands the backend.
struct DrawCall {
    D3DPRIMITIVETYPE type;
    // Not the primitive count that Direct3D's draw calls take: 10 triangles are 30 vertices as a
    // list and 12 as a strip.
    UINT vertexCount;  // vertices (or indices) to draw
    UINT startVertex;  // non-indexed
    bool indexed = false;
    INT baseVertex = 0;
    UINT startIndex = 0;
    // Points at the caller's vertices, which Direct3D lets the caller reuse once the call returns,
    // so a backend must consume the upBytes bytes during draw.
    const void* upData = nullptr;  // DrawPrimitiveUP
    UINT upStride = 0;
    UINT upBytes = 0;
};

// The Created and Destroyed calls come in pairs, one pair for each kind of object, and the object
// carries the backend's name for it in backendName between the two.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool records() const { return false; }
    // Creates the context and the back buffer (parameters already filled).
    virtual HRESULT open(Device& device, HWND window) = 0;
    virtual void close(Device& device) = 0;
    // Takes no size: a backend finds it in the device's state, so that must be updated before the
    // call.
    virtual HRESULT resize(Device& device) = 0;  // back buffer to the new size
    virtual void present(Device& device) = 0;
    virtual bool holdsContext(const Device& device) const = 0;
    virtual void releaseContext(Device& device) = 0;
    virtual void acquireContext(Device& device) = 0;
    // Transfers move the rectangle of a level (or surface) between its CPU
    // copy and the device, and only it.
    virtual void textureCreated(Texture& texture) = 0;
    virtual void textureDestroyed(Texture& texture) = 0;
    // Moves the CPU copy to the device; textureReadBack goes the other way. Surfaces have the same
    // pair of transfers.
    virtual void textureUpload(Texture& texture, UINT level, const RECT& rect) = 0;
    virtual void textureReadBack(Texture& texture, UINT level, const RECT& rect) = 0;
    virtual void surfaceCreated(Surface& surface) = 0;
    virtual void surfaceDestroyed(Surface& surface) = 0;
    virtual void surfaceReadBack(Surface& surface, const RECT& rect) = 0;
    virtual void surfaceUpload(Surface& surface, const RECT& rect) = 0;
    virtual void bufferCreated(BufferData& buffer) = 0;
    virtual void bufferDestroyed(BufferData& buffer) = 0;
    // The bytes of a lock, sent with its D3DLOCK_ flags.
    virtual void bufferUpload(BufferData& buffer, UINT offset, UINT size, DWORD flags) = 0;
    virtual void declarationCreated(Declaration& declaration) = 0;
    virtual void declarationDestroyed(Declaration& declaration) = 0;
    // Returns false when the GLSL does not compile.
    virtual bool shaderCreated(VertexShader& shader) = 0;
    virtual bool shaderCreated(PixelShader& shader) = 0;
    virtual void shaderDestroyed(VertexShader& shader) = 0;
    virtual void shaderDestroyed(PixelShader& shader) = 0;
    // Deletes what was released on threads without the context (called by a
    // thread that holds it); the number still waiting.
    virtual void collectReleased(Device&) {}
    virtual int pendingReleases() const { return 0; }
    // The back buffer is the window's own framebuffer (no pass at Present).
    virtual bool backBufferIsWindow() const { return false; }
    virtual void clear(Device& device, DWORD count, const D3DRECT* rects, DWORD flags,
                       D3DCOLOR color, float z, DWORD stencil) = 0;
    virtual void draw(Device& device, const DrawCall& call) = 0;
};

// The unique_ptr passes to the Device constructor, so a backend belongs to one device and is not
// shared.
std::unique_ptr<Backend> makeGlBackend();
std::unique_ptr<Backend> makeNullBackend();

// Set up in two steps, since a constructor cannot return an HRESULT: Direct3D::create constructs
// the device, then calls open and releases the device if that fails.
class Device final : public IDirect3DDevice9Ex {
public:
    Device(std::unique_ptr<Backend> backend, bool extended);
    ~Device() override;
    // Opens on the window with the parameters (sizes of 0 filled in).
    HRESULT open(HWND window, D3DPRESENT_PARAMETERS* params);

    DWORD AddRef() override { return ++refs_; }
    DWORD Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* mode) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE ms, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** decl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    // start and count are in registers, so data holds count * 4 floats: start 10 with count 2
    // covers floats 40 to 47 of vsConstants.
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                            UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;

    // State the backend reads.
    Backend& backend() { return *backend_; }
    D3DPRESENT_PARAMETERS params{};
    HWND window = nullptr;
    std::array<DWORD, D3D9_RENDER_STATE_COUNT> renderStates{};
    // Direct3D's sampler state types run from 1 to 13, so a row of 14 takes the type as its index
    // and entry 0 stays unused.
    std::array<std::array<DWORD, 14>, kSamplerSlots> samplerStates{};
    std::array<uint32_t, kSamplerSlots> samplerGeneration{};
    std::array<std::array<DWORD, D3D9_TEXTURE_STAGE_STATE_COUNT>, kTextureStages> stageStates{};
    // Indexed by slot, not by D3D sampler number. A bound object here or in the bindings below
    // holds a reference, given back by releaseBindings.
    std::array<Texture*, kSamplerSlots> textures{};
    std::array<Stream, kStreams> streams{};
    IndexBuffer* indices = nullptr;
    Declaration* declaration = nullptr;
    DWORD fvf = 0;
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
    std::vector<float> vsConstants = std::vector<float>(kVertexConstants * 4, 0.0f);
    std::vector<float> psConstants = std::vector<float>(kPixelConstants * 4, 0.0f);
    uint64_t vsConstantGeneration = 1, psConstantGeneration = 1;
    // Index 0 is the main target; Direct3D 9 allows up to four targets at once.
    std::array<Surface*, 4> renderTargets{};
    Surface* depthStencil = nullptr;
    uint64_t targetGeneration = 1;
    D3DVIEWPORT9 viewport{};
    RECT scissor{};
    Surface* backBuffer = nullptr;
    Surface* autoDepthStencil = nullptr;
    D3DGAMMARAMP gamma{};
    bool inScene = false;
    bool extended;
    std::vector<D3D9Call> calls;

    // Arguments are widened to 64 bits, so flags, counts and object ids fit one list;
    // Direct3D::create, for example, passes the type and behaviour flags.
    void record(const char* method, std::initializer_list<uint64_t> args);
    // Asserts that the calling thread holds the context.
    bool checkContext(const char* method);
    static uint64_t idOf(IUnknown* object);

private:
    void setDefaults();
    // Drops every binding's reference: textures, streams, indices, declaration,
    // shaders, render targets and the depth surface.
    void releaseBindings();
    void createAutoDepthStencil();
    Declaration* fvfDeclaration(DWORD fvf);
    template <class S, class I>
    HRESULT createShader(const DWORD* function, I** out, D3D9ShaderStage stage, const char* method);
    HRESULT draw(const DrawCall& call);

    // Sole owner of the backend. It is destroyed after the body of ~Device has run, so the
    // destructor can still call the backend while it releases objects.
    std::unique_ptr<Backend> backend_;
    // The first reference goes to the caller of CreateDevice, or is dropped by Direct3D::create
    // when open fails.
    std::atomic<DWORD> refs_{1};
    // Holds at most one declaration for an FVF code. Plain pointers do not release themselves, so
    // whoever empties the map must release each declaration.
    std::map<DWORD, Declaration*> fvfDeclarations_;
};

// Defined after Device because it calls AddRef, which needs the complete class, and kept in the
// header because it is a template. The caller gets a reference of its own and must release it.
template <class I>
HRESULT Object<I>::GetDevice(IDirect3DDevice9** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = device_;
    device_->AddRef();
    return D3D_OK;
}

// Sizes the back buffer from the window when the parameters hold 0.
void fillBackBufferSize(D3DPRESENT_PARAMETERS* params, HWND window);
// May return null, for instance for a null window with no resolver set; callers must test for it
// as fillBackBufferSize does.
SDL_Window* resolveWindow(HWND window);

}  // namespace d3d9
