// The gl backend: one OpenGL 4.5 core context on the SDL window. Top-left
// origin and depth 0..1 by clip control; the back buffer and render targets
// are framebuffer objects (the back buffer is blitted to the window at
// Present); declarations are vertex arrays; shader pairs are linked on first
// use and fed from the device's register files at draw.
#include "platform/d3d9/gl/gl_backend.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace d3d9 {

namespace {

GLenum compareFunc(DWORD f) {
    switch (f) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum blendFactor(DWORD f) {
    switch (f) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
        case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

// An operation outside the D3D set is kept by the device and drawn as add.
GLenum blendEquation(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN: return GL_MIN;
        case D3DBLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLenum stencilOp(DWORD op) {
    switch (op) {
        case D3DSTENCILOP_ZERO: return GL_ZERO;
        case D3DSTENCILOP_REPLACE: return GL_REPLACE;
        case D3DSTENCILOP_INCRSAT: return GL_INCR;
        case D3DSTENCILOP_DECRSAT: return GL_DECR;
        case D3DSTENCILOP_INVERT: return GL_INVERT;
        case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
        case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum addressMode(DWORD a) {
    switch (a) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

GLenum primitiveMode(D3DPRIMITIVETYPE t) {
    switch (t) {
        case D3DPT_POINTLIST: return GL_POINTS;
        case D3DPT_LINELIST: return GL_LINES;
        case D3DPT_LINESTRIP: return GL_LINE_STRIP;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

void colourOf(D3DCOLOR c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// How a texture format sits in GL: internal format, and the upload format
// and type when the CPU copy can go up as is (0 = convert to BGRA8 first).
struct GlFormat {
    GLenum internal;
    GLenum format;
    GLenum type;
    bool opaque;  // X formats: alpha reads as 1
};

GlFormat glFormat(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
        case D3DFMT_X8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true};
        case D3DFMT_A8B8G8R8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false};
        case D3DFMT_X8B8G8R8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true};
        case D3DFMT_A16B16G16R16F: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false};
        case D3DFMT_A32B32G32R32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT, false};
        case D3DFMT_R32F: return {GL_R32F, GL_RED, GL_FLOAT, false};
        case D3DFMT_G16R16F: return {GL_RG16F, GL_RG, GL_HALF_FLOAT, false};
        default: return {GL_RGBA8, 0, 0, false};
    }
}

// One uniform of a linked program fed from a register file.
struct Leaf {
    GLint location;
    GLenum glType;  // as the program declares it
    uint16_t regIndex;
    uint16_t elements;
    uint16_t regsPerElement;
};

// How a GL uniform type sits in four-float registers: components of a
// vector (or rows of a matrix column), columns (1 for a vector), base type.
enum class Base { Float, Int, Uint, None };
struct Shape {
    int components, columns;
    Base base;
};
Shape shapeOf(GLenum type) {
    switch (type) {
        case GL_FLOAT: return {1, 1, Base::Float};
        case GL_FLOAT_VEC2: return {2, 1, Base::Float};
        case GL_FLOAT_VEC3: return {3, 1, Base::Float};
        case GL_FLOAT_VEC4: return {4, 1, Base::Float};
        case GL_INT:
        case GL_BOOL: return {1, 1, Base::Int};
        case GL_INT_VEC2:
        case GL_BOOL_VEC2: return {2, 1, Base::Int};
        case GL_INT_VEC3:
        case GL_BOOL_VEC3: return {3, 1, Base::Int};
        case GL_INT_VEC4:
        case GL_BOOL_VEC4: return {4, 1, Base::Int};
        case GL_UNSIGNED_INT: return {1, 1, Base::Uint};
        case GL_UNSIGNED_INT_VEC2: return {2, 1, Base::Uint};
        case GL_UNSIGNED_INT_VEC3: return {3, 1, Base::Uint};
        case GL_UNSIGNED_INT_VEC4: return {4, 1, Base::Uint};
        case GL_FLOAT_MAT2: return {2, 2, Base::Float};
        case GL_FLOAT_MAT3: return {3, 3, Base::Float};
        case GL_FLOAT_MAT4: return {4, 4, Base::Float};
        default: return {0, 0, Base::None};
    }
}

struct Program {
    GLuint name = 0;
    bool ok = false;
    std::vector<Leaf> vsLeaves, psLeaves;
    uint64_t vsGeneration = 0, psGeneration = 0;
    GLint pixelOffset = -1, alphaFunc = -1, alphaRef = -1;
    GLint viewport = -1, preTransformed = -1, stageColor = -1, stageAlpha = -1;
};

class GlBackend final : public Backend {
public:
    HRESULT open(Device& device, HWND hwnd) override;
    void close(Device& device) override;
    HRESULT resize(Device& device) override;
    void present(Device& device) override;
    bool holdsContext(const Device&) const override { return held(); }
    bool held() const {
        return context_ && owner_.load() == std::this_thread::get_id() &&
               SDL_GL_GetCurrentContext() == context_;
    }
    void releaseContext(Device&) override {
        if (!held())
            return;
        glFlush();
        SDL_GL_MakeCurrent(window_, nullptr);
        owner_ = std::thread::id();
    }
    void acquireContext(Device&) override {
        if (SDL_GL_MakeCurrent(window_, context_) == 0)
            owner_ = std::this_thread::get_id();
    }
    void textureCreated(Texture& t) override;
    void textureDestroyed(Texture& t) override { dispose(Released::Texture, &t.backendName); }
    void textureUpload(Texture& t, UINT level) override;
    void textureReadBack(Texture& t, UINT level) override;
    void surfaceCreated(Surface& s) override;
    void surfaceDestroyed(Surface& s) override { dispose(Released::Texture, &s.backendName); }
    void surfaceReadBack(Surface& s) override;
    void surfaceUpload(Surface& s) override;
    void bufferCreated(BufferData& b) override {
        glCreateBuffers(1, &b.backendName);
        glNamedBufferData(b.backendName, GLsizeiptr(b.cpu.size()), b.cpu.data(), GL_DYNAMIC_DRAW);
    }
    void bufferDestroyed(BufferData& b) override { dispose(Released::Buffer, &b.backendName); }
    void bufferUpload(BufferData& b, UINT offset, UINT size, bool) override {
        glNamedBufferSubData(b.backendName, offset, size, b.cpu.data() + offset);
    }
    void declarationCreated(Declaration& d) override;
    void declarationDestroyed(Declaration& d) override {
        dispose(Released::VertexArray, &d.backendName);
    }
    bool shaderCreated(VertexShader& s) override { return compile(s.info, 0, &s.backendName); }
    bool shaderCreated(PixelShader& s) override { return compile(s.info, 0, &s.backendName); }
    void shaderDestroyed(VertexShader& s) override {
        dispose(Released::VertexShader, &s.backendName);
    }
    void shaderDestroyed(PixelShader& s) override {
        dispose(Released::PixelShader, &s.backendName);
    }
    void collectReleased(Device&) override {
        if (pendingCount_.load() == 0)
            return;
        std::vector<std::pair<Released, GLuint>> list;
        {
            std::lock_guard<std::mutex> hold(pendingLock_);
            list.swap(pending_);
            pendingCount_ = 0;
        }
        for (auto [kind, name] : list)
            deleteNow(kind, name);
    }
    int pendingReleases() const override { return pendingCount_.load(); }
    void clear(Device& device, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
               float z, DWORD stencil) override;
    void draw(Device& device, const DrawCall& call) override;

private:
    // GL objects of released layer objects. Objects may be released on any
    // thread; a GL name released on a thread that does not hold the context
    // is queued and deleted the next time a thread holding it calls the
    // device (and at the latest when the device closes).
    enum class Released { Texture, Buffer, VertexArray, VertexShader, PixelShader };
    void dispose(Released kind, uint32_t* name) {
        GLuint n = *name;
        *name = 0;
        if (!n)
            return;
        if (held()) {
            deleteNow(kind, n);
            return;
        }
        std::lock_guard<std::mutex> hold(pendingLock_);
        pending_.push_back({kind, n});
        pendingCount_ = int(pending_.size());
    }
    void deleteNow(Released kind, GLuint name) {
        switch (kind) {
            case Released::Texture: glDeleteTextures(1, &name); break;
            case Released::Buffer: glDeleteBuffers(1, &name); break;
            case Released::VertexArray: glDeleteVertexArrays(1, &name); break;
            case Released::VertexShader: forgetShader(name, true); break;
            case Released::PixelShader: forgetShader(name, false); break;
        }
    }

    // Compiles a shader's text as the variant `code` asks: for a vertex
    // shader the DEC3N locations, for a pixel shader kPlainReads or 0.
    bool compile(const D3D9ShaderInfo& info, uint32_t code, GLuint* out);
    // The variant of a created shader (code 0 is the shader itself), made
    // on first use; 0 when it does not compile.
    GLuint variant(GLuint base, const D3D9ShaderInfo& info, uint32_t code);
    void forgetShader(GLuint name, bool vertex);
    Program& program(GLuint vs, GLuint ps, const D3D9ShaderInfo* vsInfo,
                     const D3D9ShaderInfo* psInfo);
    void bindTargets(Device& device);
    void uploadLeaves(const std::vector<Leaf>& leaves, const std::vector<float>& regs);
    void applySampler(Device& device, int slot);
    // Full screen is the desktop's full screen: the display mode is left as it
    // is and Present scales the back buffer to the window.
    void applyFullscreen(Device& device) {
        bool want = !device.params.Windowed;
        bool have = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                    SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (want != have)
            SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

    // The presentation interval as the swap interval; swapInterval_ says whether
    // the driver took it (Present waits by itself otherwise).
    void applySwapInterval(Device& device) {
        UINT interval = device.params.PresentationInterval;
        int wanted = interval == D3DPRESENT_INTERVAL_IMMEDIATE
                         ? 0
                         : (interval == D3DPRESENT_INTERVAL_TWO ? 2 : 1);
        swapInterval_ = SDL_GL_SetSwapInterval(wanted) == 0 && SDL_GL_GetSwapInterval() == wanted;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::atomic<std::thread::id> owner_{};
    GLuint fbo_ = 0, readFbo_ = 0, upBuffer_ = 0;
    GLsizeiptr upCapacity_ = 0;
    uint64_t boundTargets_ = 0;
    GLuint samplers_[kSamplerSlots] = {};
    uint32_t samplerApplied_[kSamplerSlots] = {};
    GLuint fixedVs_ = 0, fixedPs_ = 0;
    D3D9ShaderInfo fixedVsInfo_, fixedPsInfo_;
    std::map<std::pair<GLuint, GLuint>, Program> programs_;
    std::map<std::pair<GLuint, uint32_t>, GLuint> variants_;  // (shader, code) -> variant
    bool anisotropy_ = false;
    bool swapInterval_ = false;
    std::chrono::steady_clock::time_point nextPresent_{};
    std::vector<float> packed_;  // uniform values on their way to GL
    std::vector<GLint> integers_;
    std::mutex pendingLock_;
    std::vector<std::pair<Released, GLuint>> pending_;
    std::atomic<int> pendingCount_{0};
};

HRESULT GlBackend::open(Device& device, HWND hwnd) {
    window_ = resolveWindow(hwnd);
    if (!window_) {
        std::fprintf(stderr, "d3d9: no SDL window behind the device window\n");
        return D3DERR_NOTAVAILABLE;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::fprintf(stderr, "d3d9: OpenGL 4.5 core context failed: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    SDL_GL_MakeCurrent(window_, context_);
    owner_ = std::this_thread::get_id();
    if (epoxy_gl_version() < 45) {
        std::fprintf(stderr, "d3d9: OpenGL 4.5 is required (have %d)\n", epoxy_gl_version());
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        return D3DERR_NOTAVAILABLE;
    }
    anisotropy_ = epoxy_gl_version() >= 46 ||
                  epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    applySwapInterval(device);
    applyFullscreen(device);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glCreateFramebuffers(1, &fbo_);
    glCreateFramebuffers(1, &readFbo_);
    glCreateBuffers(1, &upBuffer_);
    glCreateSamplers(kSamplerSlots, samplers_);
    glVertexAttrib4f(4, 1.0f, 1.0f, 1.0f, 1.0f);  // a missing colour 0 reads as white
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    fixedVsInfo_.stage = D3D9_STAGE_VERTEX;
    fixedVsInfo_.glsl = builtinShaderSource("d3d9_fixed_vs.glsl");
    fixedPsInfo_.stage = D3D9_STAGE_PIXEL;
    fixedPsInfo_.glsl = builtinShaderSource("d3d9_fixed_ps.glsl");
    if (!compile(fixedVsInfo_, 0, &fixedVs_) || !compile(fixedPsInfo_, 0, &fixedPs_))
        return D3DERR_NOTAVAILABLE;
    nextPresent_ = std::chrono::steady_clock::now();
    return D3D_OK;
}

void GlBackend::close(Device& device) {
    if (!context_)
        return;
    if (SDL_GL_GetCurrentContext() != context_)
        SDL_GL_MakeCurrent(window_, context_);
    owner_ = std::this_thread::get_id();
    collectReleased(device);
    for (auto& entry : programs_)
        glDeleteProgram(entry.second.name);
    programs_.clear();
    glDeleteShader(fixedVs_);
    glDeleteShader(fixedPs_);
    glDeleteSamplers(kSamplerSlots, samplers_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteFramebuffers(1, &readFbo_);
    glDeleteBuffers(1, &upBuffer_);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
}

HRESULT GlBackend::resize(Device& device) {
    surfaceDestroyed(*device.backBuffer);
    surfaceCreated(*device.backBuffer);
    if (device.autoDepthStencil) {
        surfaceDestroyed(*device.autoDepthStencil);
        surfaceCreated(*device.autoDepthStencil);
    }
    boundTargets_ = 0;
    applyFullscreen(device);
    applySwapInterval(device);
    return D3D_OK;
}

void GlBackend::present(Device& device) {
    Surface& back = *device.backBuffer;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glNamedFramebufferTexture(readFbo_, GL_COLOR_ATTACHMENT0, back.backendName, 0);
    glNamedFramebufferReadBuffer(readFbo_, GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The back buffer's row 0 is the top; the window's is the bottom.
    glBlitNamedFramebuffer(
        readFbo_, 0, 0, 0, GLint(back.width), GLint(back.height), 0, h, w, 0, GL_COLOR_BUFFER_BIT,
        (GLint(back.width) == w && GLint(back.height) == h) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    UINT interval = device.params.PresentationInterval;
    if (interval == D3DPRESENT_INTERVAL_IMMEDIATE || swapInterval_)
        return;
    // No swap interval (as under Xvfb): wait for the next display period ourselves.
    int rate = 60;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        rate = mode.refresh_rate;
    auto period = std::chrono::nanoseconds(1000000000LL *
                                           (interval == D3DPRESENT_INTERVAL_TWO ? 2 : 1) / rate);
    auto now = std::chrono::steady_clock::now();
    nextPresent_ += period;
    if (nextPresent_ < now)
        nextPresent_ = now;
    std::this_thread::sleep_until(nextPresent_);
}

void GlBackend::textureCreated(Texture& t) {
    GlFormat f = glFormat(t.format);
    glCreateTextures(GL_TEXTURE_2D, 1, &t.backendName);
    glTextureStorage2D(t.backendName, GLsizei(t.levels.size()), f.internal, GLsizei(t.width),
                       GLsizei(t.height));
    if (f.opaque)
        glTextureParameteri(t.backendName, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    for (UINT i = 0; i < t.levels.size(); ++i)
        textureUpload(t, i);
}

void GlBackend::textureUpload(Texture& t, UINT index) {
    const Texture::Level& level = t.levels[index];
    GlFormat f = glFormat(t.format);
    if (f.format) {
        glTextureSubImage2D(t.backendName, GLint(index), 0, 0, GLsizei(level.width),
                            GLsizei(level.height), f.format, f.type, level.data.data());
        return;
    }
    std::vector<uint8_t> bgra(size_t(level.width) * level.height * 4);
    convertToBGRA8(t.format, level.data.data(), level.width, level.height, bgra.data());
    glTextureSubImage2D(t.backendName, GLint(index), 0, 0, GLsizei(level.width),
                        GLsizei(level.height), GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
}

void GlBackend::textureReadBack(Texture& t, UINT index) {
    Texture::Level& level = t.levels[index];
    GlFormat f = glFormat(t.format);
    if (!f.format)
        return;
    glGetTextureImage(t.backendName, GLint(index), f.format, f.type, GLsizei(level.data.size()),
                      level.data.data());
}

void GlBackend::surfaceCreated(Surface& s) {
    if (s.kind == SurfaceKind::TextureLevel)
        return;
    glCreateTextures(GL_TEXTURE_2D, 1, &s.backendName);
    GLenum internal = GL_RGBA8;
    if (s.kind == SurfaceKind::DepthStencil)
        internal = s.format == D3DFMT_D16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
    glTextureStorage2D(s.backendName, 1, internal, GLsizei(s.width), GLsizei(s.height));
    boundTargets_ = 0;
}

void GlBackend::surfaceReadBack(Surface& s) {
    if (s.kind == SurfaceKind::DepthStencil || !s.backendName)
        return;
    glGetTextureImage(s.backendName, 0, GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(s.cpu.size()),
                      s.cpu.data());
}

void GlBackend::surfaceUpload(Surface& s) {
    if (s.kind == SurfaceKind::DepthStencil || !s.backendName)
        return;
    glTextureSubImage2D(s.backendName, 0, 0, 0, GLsizei(s.width), GLsizei(s.height), GL_BGRA,
                        GL_UNSIGNED_BYTE, s.cpu.data());
}

void GlBackend::declarationCreated(Declaration& d) {
    glCreateVertexArrays(1, &d.backendName);
    for (const D3DVERTEXELEMENT9& e : d.elements) {
        GLuint loc = GLuint(attributeLocation(e.Usage, e.UsageIndex));
        glEnableVertexArrayAttrib(d.backendName, loc);
        glVertexArrayAttribBinding(d.backendName, loc, e.Stream);
        switch (e.Type) {
            case D3DDECLTYPE_FLOAT1:
            case D3DDECLTYPE_FLOAT2:
            case D3DDECLTYPE_FLOAT3:
            case D3DDECLTYPE_FLOAT4:
                glVertexArrayAttribFormat(d.backendName, loc, e.Type + 1, GL_FLOAT, GL_FALSE,
                                          e.Offset);
                break;
            case D3DDECLTYPE_D3DCOLOR:  // B, G, R, A in memory
                glVertexArrayAttribFormat(d.backendName, loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE,
                                          e.Offset);
                break;
            case D3DDECLTYPE_UBYTE4:
                glVertexArrayAttribFormat(d.backendName, loc, 4, GL_UNSIGNED_BYTE, GL_FALSE,
                                          e.Offset);
                break;
            case D3DDECLTYPE_UBYTE4N:
                glVertexArrayAttribFormat(d.backendName, loc, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                                          e.Offset);
                break;
            case D3DDECLTYPE_SHORT2:
            case D3DDECLTYPE_SHORT4:
                glVertexArrayAttribFormat(d.backendName, loc, e.Type == D3DDECLTYPE_SHORT2 ? 2 : 4,
                                          GL_SHORT, GL_FALSE, e.Offset);
                break;
            case D3DDECLTYPE_DEC3N:  // raw signed 10:10:10; the vertex stage divides by 511
                glVertexArrayAttribFormat(d.backendName, loc, 4, GL_INT_2_10_10_10_REV, GL_FALSE,
                                          e.Offset);
                break;
            case D3DDECLTYPE_FLOAT16_2:
            case D3DDECLTYPE_FLOAT16_4:
                glVertexArrayAttribFormat(d.backendName, loc,
                                          e.Type == D3DDECLTYPE_FLOAT16_2 ? 2 : 4, GL_HALF_FLOAT,
                                          GL_FALSE, e.Offset);
                break;
            default: break;
        }
    }
}

bool GlBackend::compile(const D3D9ShaderInfo& info, uint32_t code, GLuint* out) {
    std::string text;
    if (info.stage == D3D9_STAGE_VERTEX && code != 0) {
        D3D9ShaderInfo scaled = info;
        scaled.glsl = dec3nVariant(info.glsl, uint16_t(code));
        text = glslForStage(scaled, true);
    } else {
        text = glslForStage(info, (code & kPlainReads) == 0);
    }
    GLuint shader =
        glCreateShader(info.stage == D3D9_STAGE_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d9: %s shader does not compile:\n%s\n",
                     info.stage == D3D9_STAGE_VERTEX ? "vertex" : "pixel", log);
        glDeleteShader(shader);
        return false;
    }
    *out = shader;
    return true;
}

GLuint GlBackend::variant(GLuint base, const D3D9ShaderInfo& info, uint32_t code) {
    if (code == 0)
        return base;
    auto key = std::make_pair(base, code);
    auto found = variants_.find(key);
    if (found != variants_.end())
        return found->second;
    GLuint name = 0;
    compile(info, code, &name);
    variants_.emplace(key, name);
    return name;
}

void GlBackend::forgetShader(GLuint name, bool vertex) {
    for (auto v = variants_.lower_bound({name, 0});
         v != variants_.end() && v->first.first == name;) {
        GLuint other = v->second;
        v = variants_.erase(v);
        if (other)
            forgetShader(other, vertex);
    }
    for (auto it = programs_.begin(); it != programs_.end();) {
        if ((vertex ? it->first.first : it->first.second) == name) {
            glDeleteProgram(it->second.name);
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
    if (name)
        glDeleteShader(name);
}

// A uniform of the program fed from `registers` registers a stage has, or
// nothing, with one line saying why, when its GL type or its range cannot
// be fed from them.
bool makeLeaf(GLuint program, const std::string& name, uint16_t regIndex, uint16_t elements,
              uint16_t regsPerElement, int registers, Leaf* out) {
    GLint location = glGetUniformLocation(program, name.c_str());
    if (location < 0)
        return false;  // the compiler found it unused
    const char* names[1] = {name.c_str()};
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(program, 1, names, &index);
    GLint type = 0;
    if (index != GL_INVALID_INDEX)
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_TYPE, &type);
    const Shape shape = shapeOf(GLenum(type));
    if (shape.base == Base::None) {
        std::fprintf(stderr, "d3d9: uniform %s of GL type 0x%x is not fed from the registers\n",
                     name.c_str(), unsigned(type));
        return false;
    }
    const uint16_t per = std::max<uint16_t>(regsPerElement, 1);
    if (per < shape.columns || regIndex + size_t(per) * elements > size_t(registers)) {
        std::fprintf(stderr,
                     "d3d9: uniform %s (registers %u, %u x %u) does not fit the register file\n",
                     name.c_str(), regIndex, elements, per);
        return false;
    }
    *out = {location, GLenum(type), regIndex, elements, per};
    return true;
}

// The uniform leaves of one constant: basic types directly, struct members
// by "name[i].member" (or "name.member"), under the stage's uniform names.
void addLeaves(GLuint program, const D3D9ShaderInfo& info, const D3D9ShaderConstant& c,
               std::vector<Leaf>* out) {
    if (c.regCount == 0)
        return;
    const bool vertex = info.stage == D3D9_STAGE_VERTEX;
    const int registers = vertex ? kVertexConstants : kPixelConstants;
    const std::string name = stageUniformName(c.name, info.stage);
    Leaf leaf;
    if (c.regSet == D3D9REG_SAMPLER) {
        GLint loc = glGetUniformLocation(program, name.c_str());
        if (loc < 0)
            return;
        GLint units[kSamplerSlots];
        GLsizei n = std::min<GLsizei>(c.type.elements, kSamplerSlots);
        for (GLsizei e = 0; e < n; ++e)
            units[e] = (vertex ? D3D9_SAMPLER_STAGES : 0) + c.regIndex + e;
        glUseProgram(program);
        glUniform1iv(loc, n, units);
        return;
    }
    if (c.type.cls != D3D9PC_STRUCT) {
        if (makeLeaf(program, name, c.regIndex, c.type.elements, c.type.regsPerElement, registers,
                     &leaf))
            out->push_back(leaf);
        return;
    }
    // A member named like a uniform of the stage was renamed with it.
    auto memberName = [&](const std::string& member) {
        for (const D3D9ShaderConstant& other : info.constants)
            if (other.name == member)
                return stageUniformName(member, info.stage);
        return member;
    };
    for (int e = 0; e < c.type.elements; ++e) {
        for (const D3D9ShaderMember& m : c.type.members) {
            if (!m.used)
                continue;
            if (m.type.cls == D3D9PC_STRUCT) {
                std::fprintf(stderr, "d3d9: nested struct member %s.%s is not fed\n",
                             c.name.c_str(), m.name.c_str());
                continue;
            }
            std::string member = memberName(m.name);
            std::string path = name + "[" + std::to_string(e) + "]." + member;
            if (c.type.elements == 1 && glGetUniformLocation(program, path.c_str()) < 0)
                path = name + "." + member;
            uint16_t reg = uint16_t(c.regIndex + e * c.type.regsPerElement + m.regOffset);
            if (makeLeaf(program, path, reg, m.type.elements, m.type.regsPerElement, registers,
                         &leaf))
                out->push_back(leaf);
        }
    }
}

Program& GlBackend::program(GLuint vs, GLuint ps, const D3D9ShaderInfo* vsInfo,
                            const D3D9ShaderInfo* psInfo) {
    auto key = std::make_pair(vs, ps);
    auto found = programs_.find(key);
    if (found != programs_.end())
        return found->second;
    Program& p = programs_[key];
    p.name = glCreateProgram();
    glAttachShader(p.name, vs);
    glAttachShader(p.name, ps);
    glLinkProgram(p.name);
    GLint ok = 0;
    glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(p.name, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d9: shader pair does not link:\n%s\n", log);
        return p;
    }
    p.ok = true;
    for (const D3D9ShaderConstant& c : vsInfo->constants)
        addLeaves(p.name, *vsInfo, c, &p.vsLeaves);
    for (const D3D9ShaderConstant& c : psInfo->constants)
        addLeaves(p.name, *psInfo, c, &p.psLeaves);
    p.pixelOffset = glGetUniformLocation(p.name, "_q_pixelOffset");
    p.alphaFunc = glGetUniformLocation(p.name, "_q_alphaFunc");
    p.alphaRef = glGetUniformLocation(p.name, "_q_alphaRef");
    p.viewport = glGetUniformLocation(p.name, "d3d9_Viewport");
    p.preTransformed = glGetUniformLocation(p.name, "u_PreTransformed");
    p.stageColor = glGetUniformLocation(p.name, "u_StageColor");
    p.stageAlpha = glGetUniformLocation(p.name, "u_StageAlpha");
    if (ps == fixedPs_) {
        glUseProgram(p.name);
        glUniform1i(glGetUniformLocation(p.name, "s_Stage0"), 0);
        glUniform1i(glGetUniformLocation(p.name, "s_Stage1"), 1);
    }
    return p;
}

// Register i of a matrix holds its column i; a vector takes the first
// components of its register. Ranges were checked when the program linked.
void GlBackend::uploadLeaves(const std::vector<Leaf>& leaves, const std::vector<float>& regs) {
    for (const Leaf& leaf : leaves) {
        const Shape shape = shapeOf(leaf.glType);
        const float* r = &regs[size_t(leaf.regIndex) * 4];
        const size_t values = size_t(leaf.elements) * shape.columns * shape.components;
        if (shape.base == Base::Float) {
            packed_.resize(values);
            float* out = packed_.data();
            for (int e = 0; e < leaf.elements; ++e)
                for (int c = 0; c < shape.columns; ++c)
                    for (int k = 0; k < shape.components; ++k)
                        *out++ = r[(size_t(e) * leaf.regsPerElement + c) * 4 + k];
            const float* v = packed_.data();
            switch (leaf.glType) {
                case GL_FLOAT: glUniform1fv(leaf.location, leaf.elements, v); break;
                case GL_FLOAT_VEC2: glUniform2fv(leaf.location, leaf.elements, v); break;
                case GL_FLOAT_VEC3: glUniform3fv(leaf.location, leaf.elements, v); break;
                case GL_FLOAT_VEC4: glUniform4fv(leaf.location, leaf.elements, v); break;
                case GL_FLOAT_MAT2:
                    glUniformMatrix2fv(leaf.location, leaf.elements, GL_FALSE, v);
                    break;
                case GL_FLOAT_MAT3:
                    glUniformMatrix3fv(leaf.location, leaf.elements, GL_FALSE, v);
                    break;
                default: glUniformMatrix4fv(leaf.location, leaf.elements, GL_FALSE, v); break;
            }
            continue;
        }
        // Integer and boolean uniforms: the register's values truncated.
        integers_.resize(values);
        for (int e = 0; e < leaf.elements; ++e)
            for (int k = 0; k < shape.components; ++k)
                integers_[size_t(e) * shape.components + k] =
                    GLint(r[size_t(e) * leaf.regsPerElement * 4 + k]);
        const GLint* v = integers_.data();
        const GLuint* u = reinterpret_cast<const GLuint*>(v);
        switch (shape.base == Base::Uint ? -shape.components : shape.components) {
            case 1: glUniform1iv(leaf.location, leaf.elements, v); break;
            case 2: glUniform2iv(leaf.location, leaf.elements, v); break;
            case 3: glUniform3iv(leaf.location, leaf.elements, v); break;
            case 4: glUniform4iv(leaf.location, leaf.elements, v); break;
            case -1: glUniform1uiv(leaf.location, leaf.elements, u); break;
            case -2: glUniform2uiv(leaf.location, leaf.elements, u); break;
            case -3: glUniform3uiv(leaf.location, leaf.elements, u); break;
            default: glUniform4uiv(leaf.location, leaf.elements, u); break;
        }
    }
}

void GlBackend::applySampler(Device& device, int slot) {
    if (samplerApplied_[slot] == device.samplerGeneration[slot])
        return;
    samplerApplied_[slot] = device.samplerGeneration[slot];
    const auto& s = device.samplerStates[slot];
    GLuint sm = samplers_[slot];
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, GLint(addressMode(s[D3DSAMP_ADDRESSU])));
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, GLint(addressMode(s[D3DSAMP_ADDRESSV])));
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_R, GLint(addressMode(s[D3DSAMP_ADDRESSW])));
    float border[4];
    colourOf(s[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, border);
    bool minLinear = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    GLenum minFilter;
    switch (s[D3DSAMP_MIPFILTER]) {
        case D3DTEXF_POINT:
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            break;
        case D3DTEXF_LINEAR:
        case D3DTEXF_ANISOTROPIC:
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            break;
        default: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
    }
    glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER,
                        s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    float bias;
    std::memcpy(&bias, &s[D3DSAMP_MIPMAPLODBIAS], 4);
    glSamplerParameterf(sm, GL_TEXTURE_LOD_BIAS, bias);
    glSamplerParameterf(sm, GL_TEXTURE_MIN_LOD, float(s[D3DSAMP_MAXMIPLEVEL]));
    if (anisotropy_) {
        bool aniso = s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC ||
                     s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
        float level = aniso ? float(s[D3DSAMP_MAXANISOTROPY] ? s[D3DSAMP_MAXANISOTROPY] : 1) : 1.0f;
        glSamplerParameterf(sm, GL_TEXTURE_MAX_ANISOTROPY, level);
    }
}

GLuint surfaceTexture(const Surface* s, GLint* level) {
    *level = 0;
    if (!s)
        return 0;
    if (s->parent) {
        *level = GLint(s->level);
        return s->parent->backendName;
    }
    return s->backendName;
}

void GlBackend::bindTargets(Device& device) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (boundTargets_ == device.targetGeneration)
        return;
    boundTargets_ = device.targetGeneration;
    GLenum buffers[4];
    for (int i = 0; i < 4; ++i) {
        GLint level;
        GLuint name = surfaceTexture(device.renderTargets[i], &level);
        glNamedFramebufferTexture(fbo_, GL_COLOR_ATTACHMENT0 + i, name, level);
        buffers[i] = name ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glNamedFramebufferDrawBuffers(fbo_, 4, buffers);
    GLint level;
    GLuint depth = surfaceTexture(device.depthStencil, &level);
    bool d16 = device.depthStencil && device.depthStencil->format == D3DFMT_D16;
    glNamedFramebufferTexture(fbo_, GL_DEPTH_STENCIL_ATTACHMENT, d16 ? 0 : depth, 0);
    if (d16)
        glNamedFramebufferTexture(fbo_, GL_DEPTH_ATTACHMENT, depth, 0);
}

void GlBackend::clear(Device& device, DWORD count, const D3DRECT* rects, DWORD flags,
                      D3DCOLOR color, float z, DWORD stencil) {
    bindTargets(device);
    float c[4];
    colourOf(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepthf(z);
    glClearStencil(GLint(stencil & 0xFF));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT;
    // A clear covers the viewport, and within it the given rectangles; with
    // the scissor test on, only what lies inside the scissor rectangle too.
    const D3DVIEWPORT9& v = device.viewport;
    D3DRECT area = {LONG(v.X), LONG(v.Y), LONG(v.X + v.Width), LONG(v.Y + v.Height)};
    if (device.renderStates[D3DRS_SCISSORTESTENABLE]) {
        const RECT& s = device.scissor;
        area = {std::max(area.x1, s.left), std::max(area.y1, s.top), std::min(area.x2, s.right),
                std::min(area.y2, s.bottom)};
    }
    glEnable(GL_SCISSOR_TEST);
    const D3DRECT whole = area;
    for (DWORD i = 0; i < (count ? count : 1); ++i) {
        const D3DRECT& r = count ? rects[i] : whole;
        LONG x1 = std::max(r.x1, area.x1), y1 = std::max(r.y1, area.y1);
        LONG x2 = std::min(r.x2, area.x2), y2 = std::min(r.y2, area.y2);
        if (x2 <= x1 || y2 <= y1)
            continue;
        glScissor(x1, y1, x2 - x1, y2 - y1);
        glClear(mask);
    }
}

void GlBackend::draw(Device& device, const DrawCall& call) {
    const auto& rs = device.renderStates;
    bindTargets(device);
    const D3DVIEWPORT9& v = device.viewport;
    glViewport(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
    glDepthRangef(v.MinZ, v.MaxZ);
    if (rs[D3DRS_SCISSORTESTENABLE]) {
        glEnable(GL_SCISSOR_TEST);
        const RECT& s = device.scissor;
        glScissor(s.left, s.top, std::max<LONG>(0, s.right - s.left),
                  std::max<LONG>(0, s.bottom - s.top));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // D3DCULL_CW culls the faces that wind clockwise on screen, D3DCULL_CCW
    // the counter-clockwise ones. GL decides facing from normalized device
    // coordinates (the upper-left origin flips the area's sign back), where
    // a clockwise screen winding is clockwise too: GL's back faces with
    // glFrontFace (GL_CCW).
    glFrontFace(GL_CCW);
    if (rs[D3DRS_CULLMODE] == D3DCULL_CW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else if (rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                     : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
    bool hasDepth = device.depthStencil != nullptr;
    if (hasDepth && rs[D3DRS_ZENABLE]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(compareFunc(rs[D3DRS_ZFUNC]));
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (hasDepth && rs[D3DRS_STENCILENABLE]) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(compareFunc(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF]),
                      rs[D3DRS_STENCILMASK]);
        glStencilOp(stencilOp(rs[D3DRS_STENCILFAIL]), stencilOp(rs[D3DRS_STENCILZFAIL]),
                    stencilOp(rs[D3DRS_STENCILPASS]));
        glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
            glBlendFuncSeparate(blendFactor(rs[D3DRS_SRCBLEND]), blendFactor(rs[D3DRS_DESTBLEND]),
                                blendFactor(rs[D3DRS_SRCBLENDALPHA]),
                                blendFactor(rs[D3DRS_DESTBLENDALPHA]));
            glBlendEquationSeparate(blendEquation(rs[D3DRS_BLENDOP]),
                                    blendEquation(rs[D3DRS_BLENDOPALPHA]));
        } else {
            glBlendFunc(blendFactor(rs[D3DRS_SRCBLEND]), blendFactor(rs[D3DRS_DESTBLEND]));
            glBlendEquation(blendEquation(rs[D3DRS_BLENDOP]));
        }
        float bf[4];
        colourOf(rs[D3DRS_BLENDFACTOR], bf);
        glBlendColor(bf[0], bf[1], bf[2], bf[3]);
    } else {
        glDisable(GL_BLEND);
    }
    DWORD cw = rs[D3DRS_COLORWRITEENABLE];
    glColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE,
                cw & 4 ? GL_TRUE : GL_FALSE, cw & 8 ? GL_TRUE : GL_FALSE);

    // Programs: a bound vertex shader always runs; without one the fixed
    // stage maps the positions; without a pixel shader the texture stages apply.
    GLuint vs = device.vertexShader ? device.vertexShader->backendName : fixedVs_;
    GLuint ps = device.pixelShader ? device.pixelShader->backendName : fixedPs_;
    const D3D9ShaderInfo* vsInfo = device.vertexShader ? &device.vertexShader->info : &fixedVsInfo_;
    const D3D9ShaderInfo* psInfo = device.pixelShader ? &device.pixelShader->info : &fixedPsInfo_;
    vs = variant(vs, *vsInfo, device.declaration->dec3nMask);
    // Pixel inputs are read at the tie offset only where the vertex stage
    // moved the primitive for a tie rule: solid triangles.
    const bool solidTriangles = call.type >= D3DPT_TRIANGLELIST &&
                                rs[D3DRS_FILLMODE] != D3DFILL_POINT &&
                                rs[D3DRS_FILLMODE] != D3DFILL_WIREFRAME;
    ps = variant(ps, *psInfo, solidTriangles ? 0 : kPlainReads);
    if (!vs || !ps)
        return;
    Program& p = program(vs, ps, vsInfo, psInfo);
    if (!p.ok)
        return;
    glUseProgram(p.name);
    if (p.vsGeneration != device.vsConstantGeneration) {
        uploadLeaves(p.vsLeaves, device.vsConstants);
        p.vsGeneration = device.vsConstantGeneration;
    }
    if (p.psGeneration != device.psConstantGeneration) {
        uploadLeaves(p.psLeaves, device.psConstants);
        p.psGeneration = device.psConstantGeneration;
    }
    float w = v.Width ? float(v.Width) : 1.0f, h = v.Height ? float(v.Height) : 1.0f;
    if (p.pixelOffset >= 0) {
        // Direct3D's pixel centres sit on whole coordinates: half a pixel to
        // GL's. The rasterizer decides ties on edges by GL's rule, which on a
        // target whose first row is the top fills bottom edges instead of top
        // ones; one step of its 1/256-pixel grid up (and left) turns every
        // horizontal tie the Direct3D way, leaves vertical ones as they are,
        // and keeps diagonal ones GL's, which agree.
        const float toCentre = 1.0f - 2.0f * kTieBias;
        glUniform2f(p.pixelOffset, toCentre / w, -toCentre / h);
    }
    if (p.alphaFunc >= 0)
        glUniform1i(p.alphaFunc,
                    rs[D3DRS_ALPHATESTENABLE] ? GLint(rs[D3DRS_ALPHAFUNC]) : GLint(D3DCMP_ALWAYS));
    if (p.alphaRef >= 0)
        glUniform1i(p.alphaRef, GLint(rs[D3DRS_ALPHAREF] & 0xFF));
    if (p.viewport >= 0)
        glUniform4f(p.viewport, float(v.X), float(v.Y), w, h);
    if (p.preTransformed >= 0)
        glUniform1i(p.preTransformed, device.declaration->pretransformed ? 1 : 0);
    if (p.stageColor >= 0) {
        GLint colour[8], alpha[8];
        for (int s = 0; s < 2; ++s) {
            const auto& t = device.stageStates[s];
            colour[s * 4 + 0] = GLint(t[D3DTSS_COLOROP]);
            colour[s * 4 + 1] = GLint(t[D3DTSS_COLORARG1]);
            colour[s * 4 + 2] = GLint(t[D3DTSS_COLORARG2]);
            colour[s * 4 + 3] = GLint(t[D3DTSS_TEXCOORDINDEX]);
            alpha[s * 4 + 0] = GLint(t[D3DTSS_ALPHAOP]);
            alpha[s * 4 + 1] = GLint(t[D3DTSS_ALPHAARG1]);
            alpha[s * 4 + 2] = GLint(t[D3DTSS_ALPHAARG2]);
            alpha[s * 4 + 3] = device.textures[s] ? 1 : 0;
        }
        glUniform4iv(p.stageColor, 2, colour);
        glUniform4iv(p.stageAlpha, 2, alpha);
    }
    for (int slot = 0; slot < kSamplerSlots; ++slot) {
        Texture* t = device.textures[slot];
        glBindTextureUnit(GLuint(slot), t ? t->backendName : 0);
        if (t) {
            applySampler(device, slot);
            glBindSampler(GLuint(slot), samplers_[slot]);
        }
    }

    Declaration& decl = *device.declaration;
    GLuint vao = decl.backendName;
    glBindVertexArray(vao);
    if (call.upData) {
        if (GLsizeiptr(call.upBytes) > upCapacity_)
            upCapacity_ = std::max<GLsizeiptr>(call.upBytes, 65536);
        glNamedBufferData(upBuffer_, upCapacity_, nullptr, GL_STREAM_DRAW);
        glNamedBufferSubData(upBuffer_, 0, call.upBytes, call.upData);
        glVertexArrayVertexBuffer(vao, 0, upBuffer_, 0, GLsizei(call.upStride));
    } else {
        for (const D3DVERTEXELEMENT9& e : decl.elements) {
            const Stream& s = device.streams[e.Stream];
            glVertexArrayVertexBuffer(vao, e.Stream, s.buffer ? s.buffer->data.backendName : 0,
                                      s.offset, GLsizei(s.stride));
        }
    }
    GLenum mode = primitiveMode(call.type);
    if (call.indexed) {
        glVertexArrayElementBuffer(vao, device.indices->data.backendName);
        glDrawElementsBaseVertex(mode, GLsizei(call.vertexCount), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(uintptr_t(call.startIndex) * 2),
                                 call.baseVertex);
    } else {
        glDrawArrays(mode, GLint(call.startVertex), GLsizei(call.vertexCount));
    }
}

}  // namespace

std::unique_ptr<Backend> makeGlBackend() { return std::make_unique<GlBackend>(); }

}  // namespace d3d9
