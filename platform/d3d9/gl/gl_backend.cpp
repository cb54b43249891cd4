// The gl backend: one OpenGL 4.5 core context on the SDL window. Top-left
// origin and depth 0..1 by clip control; render targets are framebuffer
// objects, and the back buffer is the window's own framebuffer (its first
// row the bottom, so the appended vertex code turns the picture over and
// reads and writes of it are turned over too) while the window can hold it,
// else a texture that Present scales into the window. Declarations are
// vertex arrays; shader pairs are linked on first use and fed from the
// device's register files at draw.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/gl/gl_backend.h"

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

// User-pointer vertices go into one buffer written on as a ring.
constexpr GLsizeiptr kUpRing = 4 << 20;

}  // namespace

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
    // The window's framebuffer can be the back buffer when it has the
    // back buffer's alpha and the automatic D24S8 surface.
    GLint alpha = 0, depth = 0, stencil = 0;
    glGetNamedFramebufferAttachmentParameteriv(0, GL_BACK_LEFT,
                                               GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    glGetNamedFramebufferAttachmentParameteriv(0, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                               &depth);
    glGetNamedFramebufferAttachmentParameteriv(0, GL_STENCIL,
                                               GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    windowHolds_ = alpha >= 8 && depth >= 24 && stencil >= 8;
    applySwapInterval(device);
    applyFullscreen(device);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glCreateFramebuffers(1, &fbo_);
    glCreateFramebuffers(1, &readFbo_);
    glCreateBuffers(1, &upBuffer_);
    upCapacity_ = kUpRing;
    glNamedBufferData(upBuffer_, upCapacity_, nullptr, GL_STREAM_DRAW);
    glCreateSamplers(kSamplerSlots, samplers_);
    glVertexAttrib4f(4, 1.0f, 1.0f, 1.0f, 1.0f);  // a missing colour 0 reads as white
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!fixedShader(D3D9_STAGE_VERTEX, 1).name || !fixedShader(D3D9_STAGE_VERTEX, 0).name ||
        !fixedShader(D3D9_STAGE_PIXEL, 0).name)
        return D3DERR_NOTAVAILABLE;
    chooseNeeded_ = true;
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
    for (auto& entry : variants_)
        glDeleteShader(entry.second);
    variants_.clear();
    for (auto& entry : fixed_)
        glDeleteShader(entry.second.name);
    glDeleteSamplers(kSamplerSlots, samplers_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteFramebuffers(1, &readFbo_);
    glDeleteBuffers(1, &upBuffer_);
    glDeleteTextures(1, &scratch_);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
}

void GlBackend::releaseContext(Device&) {
    if (!held())
        return;
    glFlush();
    SDL_GL_MakeCurrent(window_, nullptr);
    owner_ = std::thread::id();
}

void GlBackend::acquireContext(Device&) {
    if (SDL_GL_MakeCurrent(window_, context_) == 0)
        owner_ = std::this_thread::get_id();
}

void GlBackend::dispose(Released kind, uint32_t* name) {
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

void GlBackend::deleteNow(Released kind, GLuint name) {
    switch (kind) {
        case Released::Texture: glDeleteTextures(1, &name); break;
        case Released::Buffer: glDeleteBuffers(1, &name); break;
        case Released::VertexArray: glDeleteVertexArrays(1, &name); break;
        case Released::VertexShader: forgetShader(name, true); break;
        case Released::PixelShader: forgetShader(name, false); break;
    }
}

void GlBackend::collectReleased(Device&) {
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

// Full screen is the desktop's full screen: the display mode is left as it
// is and the back buffer is scaled to the window when their sizes differ.
void GlBackend::applyFullscreen(Device& device) {
    bool want = !device.params.Windowed;
    bool have = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (want != have)
        SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// The presentation interval as the swap interval; swapInterval_ says whether
// the driver took it (Present waits by itself otherwise).
void GlBackend::applySwapInterval(Device& device) {
    UINT interval = device.params.PresentationInterval;
    int wanted = interval == D3DPRESENT_INTERVAL_IMMEDIATE
                     ? 0
                     : (interval == D3DPRESENT_INTERVAL_TWO ? 2 : 1);
    swapInterval_ = SDL_GL_SetSwapInterval(wanted) == 0 && SDL_GL_GetSwapInterval() == wanted;
}

HRESULT GlBackend::resize(Device& device) {
    // New sizes: the textures are made again when they are next needed.
    dropBackBufferTextures(device);
    chooseNeeded_ = true;
    boundTargets_ = 0;
    applyFullscreen(device);
    applySwapInterval(device);
    return D3D_OK;
}

// The window holds the back buffer when its drawable has the back buffer's
// size and the formats fit; it is decided again after every Present, since
// a window can change size without a Reset.
void GlBackend::chooseBackBuffer(Device& device) {
    const Surface& back = *device.backBuffer;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    const bool colourFits = back.format == D3DFMT_A8R8G8B8 || back.format == D3DFMT_X8R8G8B8;
    const Surface* depth = device.autoDepthStencil;
    const bool depthFits = !depth || depth->format == D3DFMT_D24S8 || depth->format == D3DFMT_D24X8;
    const bool direct =
        windowHolds_ && colourFits && depthFits && UINT(w) == back.width && UINT(h) == back.height;
    if (direct == direct_)
        return;
    direct_ = direct;
    boundTargets_ = 0;
    if (direct_)  // the window holds both now
        dropBackBufferTextures(device);
}

void GlBackend::dropBackBufferTextures(Device& device) {
    dispose(Released::Texture, &device.backBuffer->backendName);
    if (device.autoDepthStencil)
        dispose(Released::Texture, &device.autoDepthStencil->backendName);
}

void GlBackend::bindTargets(Device& device) {
    if (chooseNeeded_) {
        chooseNeeded_ = false;
        chooseBackBuffer(device);
    }
    Surface* first = device.renderTargets[0];
    onWindow_ = direct_ && first == device.backBuffer;
    targetHeight_ = first ? GLint(first->height) : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, onWindow_ ? 0 : fbo_);
    if (boundTargets_ == device.targetGeneration)
        return;
    boundTargets_ = device.targetGeneration;
    // The window's framebuffer goes with its own depth surface only: paired
    // with another it draws without depth. A framebuffer object cannot take
    // the window's depth: paired with the automatic depth surface it takes a
    // texture of that surface's own, which the window's depth does not share.
    Surface* depth = device.depthStencil;
    const bool windowDepth = direct_ && depth == device.autoDepthStencil;
    bool mixed = false;
    if (onWindow_) {
        depthBound_ = depth && windowDepth;
        mixed = (depth && !windowDepth) || device.renderTargets[1] || device.renderTargets[2] ||
                device.renderTargets[3];
    } else {
        GLenum buffers[4];
        for (int i = 0; i < 4; ++i) {
            Surface* s = device.renderTargets[i];
            const bool usable = s && !(direct_ && s == device.backBuffer);
            mixed = mixed || (s && !usable);
            GLuint name = usable ? surfaceTexture(*s) : 0;
            glNamedFramebufferTexture(fbo_, GL_COLOR_ATTACHMENT0 + i, name,
                                      usable && s->parent ? GLint(s->level) : 0);
            buffers[i] = name ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        }
        glNamedFramebufferDrawBuffers(fbo_, 4, buffers);
        depthBound_ = depth != nullptr;
        mixed = mixed || windowDepth;
        const GLuint name = depthBound_ ? surfaceTexture(*depth) : 0;
        const bool d16 = depthBound_ && depth->format == D3DFMT_D16;
        glNamedFramebufferTexture(fbo_, GL_DEPTH_STENCIL_ATTACHMENT, d16 ? 0 : name, 0);
        if (d16)
            glNamedFramebufferTexture(fbo_, GL_DEPTH_ATTACHMENT, name, 0);
    }
    if (mixed && !warnedMix_) {
        warnedMix_ = true;
        std::fprintf(stderr,
                     "d3d9: while the back buffer is the window, it and the automatic depth "
                     "surface are drawn together as one; paired with other surfaces they do "
                     "not share them\n");
    }
}

void GlBackend::toWindow(LONG x1, LONG y1, LONG x2, LONG y2, GLint out[4]) const {
    out[0] = GLint(x1);
    out[1] = onWindow_ ? targetHeight_ - GLint(y2) : GLint(y1);
    out[2] = GLint(std::max<LONG>(0, x2 - x1));
    out[3] = GLint(std::max<LONG>(0, y2 - y1));
}

void GlBackend::present(Device& device) {
    if (!direct_) {
        // The back buffer's first row is the top; the window's is the bottom.
        Surface& back = *device.backBuffer;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        glNamedFramebufferTexture(readFbo_, GL_COLOR_ATTACHMENT0, surfaceTexture(back), 0);
        glNamedFramebufferReadBuffer(readFbo_, GL_COLOR_ATTACHMENT0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlitNamedFramebuffer(
            readFbo_, 0, 0, 0, GLint(back.width), GLint(back.height), 0, h, w, 0,
            GL_COLOR_BUFFER_BIT,
            (GLint(back.width) == w && GLint(back.height) == h) ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(window_);
    chooseNeeded_ = true;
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
    if ((flags & D3DCLEAR_ZBUFFER) && depthBound_)
        mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & D3DCLEAR_STENCIL) && depthBound_)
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
        GLint box[4];
        toWindow(x1, y1, x2, y2, box);
        glScissor(box[0], box[1], box[2], box[3]);
        glClear(mask);
    }
}

void GlBackend::applyStates(Device& device) {
    const auto& rs = device.renderStates;
    const D3DVIEWPORT9& v = device.viewport;
    GLint box[4];
    toWindow(LONG(v.X), LONG(v.Y), LONG(v.X + v.Width), LONG(v.Y + v.Height), box);
    glViewport(box[0], box[1], box[2], box[3]);
    glDepthRangef(v.MinZ, v.MaxZ);
    if (rs[D3DRS_SCISSORTESTENABLE]) {
        glEnable(GL_SCISSOR_TEST);
        const RECT& s = device.scissor;
        toWindow(s.left, s.top, s.right, s.bottom, box);
        glScissor(box[0], box[1], box[2], box[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // D3DCULL_CW culls the faces that wind clockwise on screen, D3DCULL_CCW
    // the counter-clockwise ones. GL decides facing from normalized device
    // coordinates (the upper-left origin flips the area's sign back), where
    // a clockwise screen winding is clockwise too: GL's back faces with
    // glFrontFace (GL_CCW). On the window the appended code turns the
    // picture over, and with it every winding.
    glFrontFace(onWindow_ ? GL_CW : GL_CCW);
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
    if (depthBound_ && rs[D3DRS_ZENABLE]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(compareFunc(rs[D3DRS_ZFUNC]));
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (depthBound_ && rs[D3DRS_STENCILENABLE]) {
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
}

void GlBackend::bindTextures(Device& device, uint32_t units) {
    // Only the units the program samples: binding the other units each draw
    // was most of a frame's GL calls, and a unit nothing reads shows nothing.
    for (int slot = 0; slot < kSamplerSlots; ++slot) {
        if (!(units & (1u << slot)))
            continue;
        Texture* t = device.textures[slot];
        glBindTextureUnit(GLuint(slot), t ? t->backendName : 0);
        if (t) {
            applySampler(device, slot);
            glBindSampler(GLuint(slot), samplers_[slot]);
        }
    }
}

void GlBackend::bindStreams(Device& device, const DrawCall& call) {
    Declaration& decl = *device.declaration;
    GLuint vao = decl.backendName;
    glBindVertexArray(vao);
    if (!call.upData) {
        for (const D3DVERTEXELEMENT9& e : decl.elements) {
            const Stream& s = device.streams[e.Stream];
            glVertexArrayVertexBuffer(vao, e.Stream, s.buffer ? s.buffer->data.backendName : 0,
                                      s.offset, GLsizei(s.stride));
        }
        return;
    }
    // Appended to the ring without waiting (the bytes behind are not written
    // again until the ring starts over in new storage).
    const GLsizeiptr bytes = GLsizeiptr(call.upBytes);
    if (bytes > upCapacity_ || upOffset_ + bytes > upCapacity_) {
        upCapacity_ = std::max(upCapacity_, bytes);
        glNamedBufferData(upBuffer_, upCapacity_, nullptr, GL_STREAM_DRAW);
        upOffset_ = 0;
    }
    void* to = glMapNamedBufferRange(
        upBuffer_, upOffset_, bytes,
        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (to) {
        std::memcpy(to, call.upData, size_t(bytes));
        glUnmapNamedBuffer(upBuffer_);
    }
    glVertexArrayVertexBuffer(vao, 0, upBuffer_, upOffset_, GLsizei(call.upStride));
    upOffset_ += (bytes + 15) & ~GLsizeiptr(15);
}

void GlBackend::draw(Device& device, const DrawCall& call) {
    const auto& rs = device.renderStates;
    bindTargets(device);
    applyStates(device);

    // Programs: a bound vertex shader always runs; without one the fixed
    // stage maps the positions; without a pixel shader the stand-in made for
    // the texture-stage states in use applies.
    const Declaration& decl = *device.declaration;
    const Fixed* fixedVs = device.vertexShader
                               ? nullptr
                               : &fixedShader(D3D9_STAGE_VERTEX, decl.pretransformed ? 1 : 0);
    GLuint vs = fixedVs ? fixedVs->name : device.vertexShader->backendName;
    const D3D9ShaderInfo* vsInfo = fixedVs ? &fixedVs->info : &device.vertexShader->info;
    const Fixed* fixedPs = nullptr;
    if (!device.pixelShader) {
        const FixedKey key = fixedPixelKey(device);
        if (!lastFixed_ || key != lastFixedKey_) {
            lastFixed_ = &fixedShader(D3D9_STAGE_PIXEL, key);
            lastFixedKey_ = key;
        }
        fixedPs = lastFixed_;
    }
    GLuint ps = fixedPs ? fixedPs->name : device.pixelShader->backendName;
    const D3D9ShaderInfo* psInfo = fixedPs ? &fixedPs->info : &device.pixelShader->info;
    vs = variant(vs, *vsInfo, decl.dec3nMask);
    // Pixel inputs are read at the tie offset only where the vertex stage
    // moved the primitive for the tie rule: solid triangles on a target
    // whose first row is the top. On the window GL's own rule is Direct3D's.
    const bool solidTriangles = call.type >= D3DPT_TRIANGLELIST &&
                                rs[D3DRS_FILLMODE] != D3DFILL_POINT &&
                                rs[D3DRS_FILLMODE] != D3DFILL_WIREFRAME;
    uint32_t code = onWindow_ ? kPlainReads | kWindowTarget : solidTriangles ? 0 : kPlainReads;
    if (!rs[D3DRS_ALPHATESTENABLE] || rs[D3DRS_ALPHAFUNC] == D3DCMP_ALWAYS)
        code |= kNoAlphaTest;
    ps = variant(ps, *psInfo, code);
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
    const D3DVIEWPORT9& v = device.viewport;
    float w = v.Width ? float(v.Width) : 1.0f, h = v.Height ? float(v.Height) : 1.0f;
    if (p.position >= 0) {
        // Direct3D's pixel centres sit on whole coordinates: half a pixel to
        // GL's. On a target whose first row is the top GL's tie rule fills
        // bottom edges instead of top ones; one step of the rasterizer's grid
        // up and left turns every horizontal tie the Direct3D way, leaves
        // vertical ones as they are and keeps diagonal ones GL's, which agree.
        // The window is turned over, and there GL's rule is Direct3D's.
        if (onWindow_) {
            glUniform3f(p.position, 1.0f / w, 1.0f / h, -1.0f);
        } else {
            const float toCentre = 1.0f - 2.0f * kTieBias;
            glUniform3f(p.position, toCentre / w, -toCentre / h, 1.0f);
        }
    }
    if (p.alphaFunc >= 0)
        glUniform1i(p.alphaFunc,
                    rs[D3DRS_ALPHATESTENABLE] ? GLint(rs[D3DRS_ALPHAFUNC]) : GLint(D3DCMP_ALWAYS));
    if (p.alphaRef >= 0)
        glUniform1i(p.alphaRef, GLint(rs[D3DRS_ALPHAREF] & 0xFF));
    if (p.viewport >= 0)
        glUniform4f(p.viewport, float(v.X), float(v.Y), w, h);
    bindTextures(device, p.sampledUnits);
    bindStreams(device, call);
    GLenum mode = primitiveMode(call.type);
    if (call.indexed) {
        glVertexArrayElementBuffer(decl.backendName, device.indices->data.backendName);
        glDrawElementsBaseVertex(mode, GLsizei(call.vertexCount), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(uintptr_t(call.startIndex) * 2),
                                 call.baseVertex);
    } else {
        glDrawArrays(mode, GLint(call.startVertex), GLsizei(call.vertexCount));
    }
}

std::unique_ptr<Backend> makeGlBackend() { return std::make_unique<GlBackend>(); }

}  // namespace d3d9
