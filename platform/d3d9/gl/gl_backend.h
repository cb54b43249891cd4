// The gl backend's pieces shared by its files: the backend object, the GLSL
// translation, the built-in shaders and the fixed-function stand-ins.
#pragma once

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9/d3d9_internal.h"

namespace d3d9 {

// Built-in GLSL by file name in shaders/ (null when unknown).
const char* builtinShaderSource(const char* name);

// One step of the rasterizer's subpixel grid (Mesa's llvmpipe snaps
// positions to 1/256 pixel): the shift that decides ties on edges.
constexpr float kTieBias = 1.0f / 256.0f;

// Pixel-shader variants (bits of a variant code): inputs read plainly instead
// of at the tie offset (points, lines, the window), the window's orientation
// (gl_FragCoord and dFdy as on a target whose first row is the top), and no
// alpha test (drawn while the device's test passes everything: without its
// discard the rasterizer runs each pixel shorter and may test depth early).
constexpr uint32_t kPlainReads = 1;
constexpr uint32_t kWindowTarget = 2;
constexpr uint32_t kNoAlphaTest = 4;

// The GLSL handed to GL for a shader: the entry renamed main is wrapped so
// that the layer's position transform (vertex) or alpha test (pixel) runs
// after it, and the uniforms of its constant table take per-stage names. A
// pixel stage is made as the variant code asks.
std::string glslForStage(const D3D9ShaderInfo& info, uint32_t pixelVariant);
// The name a uniform of the constant table has in the GL program.
std::string stageUniformName(const std::string& name, D3D9ShaderStage stage);
// The vertex text with the inputs at the locations of `mask` read as DEC3N:
// raw values scaled by 1 / 511 (w = 1).
std::string dec3nVariant(const std::string& text, uint16_t mask);

// The fixed-function stand-ins: the vertex stage for pre-transformed or
// untransformed positions, and a pixel stage made for one combination of the
// texture-stage states in use (its key), so that it runs only their code.
using FixedKey = uint64_t;
FixedKey fixedPixelKey(const Device& device);
D3D9ShaderInfo fixedVertexShader(bool pretransformed);
D3D9ShaderInfo fixedPixelShader(FixedKey key);

// How a texture format sits in GL: internal format, and the upload format
// and type when the CPU copy can go up as is (0 = convert to BGRA8 first).
struct GlFormat {
    GLenum internal;
    GLenum format;
    GLenum type;
    bool opaque;  // X formats: alpha reads as 1
};
GlFormat glFormat(D3DFORMAT f);

// One uniform of a linked program fed from a register file.
struct Leaf {
    GLint location;
    GLenum glType;  // as the program declares it
    uint16_t regIndex;
    uint16_t elements;
    uint16_t regsPerElement;
};

struct Program {
    GLuint name = 0;
    bool ok = false;
    std::vector<Leaf> vsLeaves, psLeaves;
    uint64_t vsGeneration = 0, psGeneration = 0;
    GLint position = -1, alphaFunc = -1, alphaRef = -1, viewport = -1;
    uint32_t sampledUnits = ~0u;  // bit per texture unit the program samples
};

class GlBackend final : public Backend {
public:
    HRESULT open(Device& device, HWND window) override;
    void close(Device& device) override;
    HRESULT resize(Device& device) override;
    void present(Device& device) override;
    bool holdsContext(const Device&) const override { return held(); }
    void releaseContext(Device&) override;
    void acquireContext(Device&) override;
    void textureCreated(Texture& t) override;
    void textureDestroyed(Texture& t) override { dispose(Released::Texture, &t.backendName); }
    void textureUpload(Texture& t, UINT level, const RECT& rect) override;
    void textureReadBack(Texture& t, UINT level, const RECT& rect) override;
    void surfaceCreated(Surface& s) override;
    void surfaceDestroyed(Surface& s) override { dispose(Released::Texture, &s.backendName); }
    void surfaceReadBack(Surface& s, const RECT& rect) override;
    void surfaceUpload(Surface& s, const RECT& rect) override;
    void bufferCreated(BufferData& b) override;
    void bufferDestroyed(BufferData& b) override { dispose(Released::Buffer, &b.backendName); }
    void bufferUpload(BufferData& b, UINT offset, UINT size, DWORD flags) override;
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
    void collectReleased(Device&) override;
    int pendingReleases() const override { return pendingCount_.load(); }
    bool backBufferIsWindow() const override { return direct_; }
    void clear(Device& device, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
               float z, DWORD stencil) override;
    void draw(Device& device, const DrawCall& call) override;

private:
    bool held() const {
        return context_ && owner_.load() == std::this_thread::get_id() &&
               SDL_GL_GetCurrentContext() == context_;
    }

    // GL objects of released layer objects. Objects may be released on any
    // thread; a GL name released on a thread that does not hold the context
    // is queued and deleted the next time a thread holding it calls the
    // device (and at the latest when the device closes).
    enum class Released { Texture, Buffer, VertexArray, VertexShader, PixelShader };
    void dispose(Released kind, uint32_t* name);
    void deleteNow(Released kind, GLuint name);

    // Targets (gl_backend.cpp). The back buffer is the window's own
    // framebuffer while the window can hold it (its size, D24S8 and alpha);
    // otherwise a texture that Present scales into the window.
    void chooseBackBuffer(Device& device);
    // Lets go of the textures of the back buffer and the automatic depth
    // surface (made again when next drawn as textures).
    void dropBackBufferTextures(Device& device);
    // The GL texture of a surface, made on first use for the back buffer and
    // the automatic depth surface (they have none while on the window).
    GLuint surfaceTexture(Surface& s);
    void bindTargets(Device& device);
    // A rectangle of the current target (top-left origin) in GL window
    // coordinates (flipped on the window).
    void toWindow(LONG x1, LONG y1, LONG x2, LONG y2, GLint out[4]) const;
    void applyFullscreen(Device& device);
    void applySwapInterval(Device& device);
    void applyStates(Device& device);
    void bindStreams(Device& device, const DrawCall& call);
    void bindTextures(Device& device, uint32_t units);
    void applySampler(Device& device, int slot);

    // Programs (gl_programs.cpp). A variant code asks for a vertex shader's
    // DEC3N locations, or a pixel shader's kPlainReads | kWindowTarget |
    // kNoAlphaTest.
    bool compile(const D3D9ShaderInfo& info, uint32_t code, GLuint* out);
    // The variant of a created shader (code 0 is the shader itself), made
    // on first use; 0 when it does not compile.
    GLuint variant(GLuint base, const D3D9ShaderInfo& info, uint32_t code);
    void forgetShader(GLuint name, bool vertex);
    Program& program(GLuint vs, GLuint ps, const D3D9ShaderInfo* vsInfo,
                     const D3D9ShaderInfo* psInfo);
    void uploadLeaves(const std::vector<Leaf>& leaves, const std::vector<float>& regs);
    // The fixed-function stand-ins made so far, by their keys.
    struct Fixed {
        GLuint name = 0;
        D3D9ShaderInfo info;
    };
    const Fixed& fixedShader(D3D9ShaderStage stage, FixedKey key);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::atomic<std::thread::id> owner_{};
    GLuint fbo_ = 0, readFbo_ = 0, scratch_ = 0;
    bool windowHolds_ = false;  // the window's framebuffer has D24S8 and alpha
    bool direct_ = false;       // the back buffer is the window's framebuffer
    bool onWindow_ = false;     // the bound target is the window
    GLint targetHeight_ = 0;    // of the bound target, in pixels
    uint64_t boundTargets_ = 0;
    bool depthBound_ = false;   // the bound target has its depth surface
    bool chooseNeeded_ = true;  // decide where the back buffer lives at the next bind
    bool warnedMix_ = false;
    GLuint upBuffer_ = 0;  // user-pointer vertices, written on as a ring
    GLsizeiptr upCapacity_ = 0, upOffset_ = 0;
    GLuint samplers_[kSamplerSlots] = {};
    uint32_t samplerApplied_[kSamplerSlots] = {};
    std::map<std::pair<GLuint, GLuint>, Program> programs_;
    std::map<std::pair<GLuint, uint32_t>, GLuint> variants_;  // (shader, code) -> variant
    std::map<std::pair<D3D9ShaderStage, FixedKey>, Fixed> fixed_;
    const Fixed* lastFixed_ = nullptr;
    FixedKey lastFixedKey_ = 0;
    bool anisotropy_ = false;
    bool swapInterval_ = false;
    std::chrono::steady_clock::time_point nextPresent_{};
    std::vector<float> packed_;  // uniform values on their way to GL
    std::vector<GLint> integers_;
    std::vector<uint8_t> staging_;  // converted or flipped texels
    std::mutex pendingLock_;
    std::vector<std::pair<Released, GLuint>> pending_;
    std::atomic<int> pendingCount_{0};
};

}  // namespace d3d9

// For tests: the GLSL the gl backend compiles for a shader blob's text.
std::string d3d9GlslForStage(const std::string& text, int stage);
