// Resources of the gl backend: textures and surfaces as GL textures (or the
// window's framebuffer, for the back buffer), vertex and index buffers, and
// declarations as vertex arrays. Transfers move only the rectangle or range
// a lock named.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/gl/gl_backend.h"

namespace d3d9 {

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

namespace {

// Row length and alignment of client memory for one transfer; back to
// packed rows afterwards.
struct RowLength {
    GLenum which;
    RowLength(GLenum pname, UINT length) : which(pname) { glPixelStorei(pname, GLint(length)); }
    ~RowLength() { glPixelStorei(which, 0); }
};

size_t texelOffset(D3DFORMAT format, UINT pitch, LONG x, LONG y) {
    return size_t(y) * pitch + size_t(x) * formatInfo(format).bytesPerTexel;
}

}  // namespace

void GlBackend::textureCreated(Texture& t) {
    GlFormat f = glFormat(t.format);
    glCreateTextures(GL_TEXTURE_2D, 1, &t.backendName);
    glTextureStorage2D(t.backendName, GLsizei(t.levels.size()), f.internal, GLsizei(t.width),
                       GLsizei(t.height));
    if (f.opaque)
        glTextureParameteri(t.backendName, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    for (UINT i = 0; i < t.levels.size(); ++i) {
        const Texture::Level& level = t.levels[i];
        textureUpload(t, i, RECT{0, 0, LONG(level.width), LONG(level.height)});
    }
}

// Formats GL takes as they are go up by the rectangle; the others (DXT and
// the 16-bit and 8-bit layouts) are converted to B, G, R, A by whole rows of
// blocks or texels, the rows the rectangle covers.
void GlBackend::textureUpload(Texture& t, UINT index, const RECT& rect) {
    const Texture::Level& level = t.levels[index];
    GlFormat f = glFormat(t.format);
    if (f.format) {
        RowLength rows(GL_UNPACK_ROW_LENGTH, level.width);
        glTextureSubImage2D(
            t.backendName, GLint(index), rect.left, rect.top, rect.right - rect.left,
            rect.bottom - rect.top, f.format, f.type,
            level.data.data() + texelOffset(t.format, level.pitch, rect.left, rect.top));
        return;
    }
    const bool block = formatInfo(t.format).block;
    const UINT top = block ? UINT(rect.top) & ~3u : UINT(rect.top);
    const UINT bottom =
        block ? std::min(level.height, (UINT(rect.bottom) + 3) & ~3u) : UINT(rect.bottom);
    const size_t source = size_t(block ? top / 4 : top) * level.pitch;
    staging_.resize(size_t(level.width) * (bottom - top) * 4);
    convertToBGRA8(t.format, level.data.data() + source, level.width, bottom - top,
                   staging_.data());
    glTextureSubImage2D(t.backendName, GLint(index), 0, GLint(top), GLsizei(level.width),
                        GLsizei(bottom - top), GL_BGRA, GL_UNSIGNED_BYTE, staging_.data());
}

void GlBackend::textureReadBack(Texture& t, UINT index, const RECT& rect) {
    Texture::Level& level = t.levels[index];
    GlFormat f = glFormat(t.format);
    if (!f.format)
        return;  // render targets are in formats GL takes as they are
    const size_t at = texelOffset(t.format, level.pitch, rect.left, rect.top);
    RowLength rows(GL_PACK_ROW_LENGTH, level.width);
    glGetTextureSubImage(t.backendName, GLint(index), rect.left, rect.top, 0,
                         rect.right - rect.left, rect.bottom - rect.top, 1, f.format, f.type,
                         GLsizei(level.data.size() - at), level.data.data() + at);
}

// Render targets and depth surfaces get their texture now; the back buffer
// when it is drawn as a texture, which it is not while it is the window.
void GlBackend::surfaceCreated(Surface& s) {
    if (s.kind == SurfaceKind::RenderTarget || s.kind == SurfaceKind::DepthStencil)
        surfaceTexture(s);
    boundTargets_ = 0;
}

void GlBackend::surfaceReadBack(Surface& s, const RECT& rect) {
    if (s.kind == SurfaceKind::DepthStencil)
        return;
    const UINT pitch = levelPitch(s.format, s.width);
    uint8_t* at = s.cpu.data() + texelOffset(s.format, pitch, rect.left, rect.top);
    const GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (s.kind == SurfaceKind::BackBuffer && direct_) {
        // The window's first row is the bottom: read the rows and turn them over.
        staging_.resize(size_t(w) * h * 4);
        glNamedFramebufferReadBuffer(0, GL_BACK);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(rect.left, GLint(s.height) - rect.bottom, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
                     staging_.data());
        for (GLsizei y = 0; y < h; ++y)
            std::memcpy(at + size_t(y) * pitch, &staging_[size_t(h - 1 - y) * w * 4],
                        size_t(w) * 4);
        return;
    }
    if (!s.backendName)
        return;  // a back buffer never drawn as a texture holds nothing yet
    RowLength rows(GL_PACK_ROW_LENGTH, s.width);
    glGetTextureSubImage(s.backendName, 0, rect.left, rect.top, 0, w, h, 1, GL_BGRA,
                         GL_UNSIGNED_BYTE, GLsizei(s.cpu.size() - (at - s.cpu.data())), at);
}

void GlBackend::surfaceUpload(Surface& s, const RECT& rect) {
    if (s.kind == SurfaceKind::DepthStencil)
        return;
    const UINT pitch = levelPitch(s.format, s.width);
    const uint8_t* at = s.cpu.data() + texelOffset(s.format, pitch, rect.left, rect.top);
    const GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
    RowLength rows(GL_UNPACK_ROW_LENGTH, s.width);
    if (s.kind == SurfaceKind::BackBuffer && direct_) {
        // Through a scratch texture, turned over into the window.
        if (scratch_)
            glDeleteTextures(1, &scratch_);
        glCreateTextures(GL_TEXTURE_2D, 1, &scratch_);
        glTextureStorage2D(scratch_, 1, GL_RGBA8, w, h);
        glTextureSubImage2D(scratch_, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, at);
        glNamedFramebufferTexture(readFbo_, GL_COLOR_ATTACHMENT0, scratch_, 0);
        glNamedFramebufferReadBuffer(readFbo_, GL_COLOR_ATTACHMENT0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const GLint y = GLint(s.height) - rect.top;
        glBlitNamedFramebuffer(readFbo_, 0, 0, 0, w, h, rect.left, y, rect.right, y - h,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return;
    }
    if (!s.backendName)
        surfaceTexture(s);
    glTextureSubImage2D(s.backendName, 0, rect.left, rect.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, at);
}

GLuint GlBackend::surfaceTexture(Surface& s) {
    if (s.parent)
        return s.parent->backendName;
    if (!s.backendName) {
        const GLenum internal = s.kind != SurfaceKind::DepthStencil ? GL_RGBA8
                                : s.format == D3DFMT_D16            ? GL_DEPTH_COMPONENT16
                                                                    : GL_DEPTH24_STENCIL8;
        glCreateTextures(GL_TEXTURE_2D, 1, &s.backendName);
        glTextureStorage2D(s.backendName, 1, internal, GLsizei(s.width), GLsizei(s.height));
    }
    return s.backendName;
}

void GlBackend::bufferCreated(BufferData& b) {
    glCreateBuffers(1, &b.backendName);
    glNamedBufferData(b.backendName, GLsizeiptr(b.cpu.size()), b.cpu.data(), GL_DYNAMIC_DRAW);
}

// On a dynamic buffer a discarding lock gives the buffer new storage (draws
// still reading the old one are not waited for), and a lock that promises
// not to overwrite what draws use writes without waiting; any other lock
// waits as GL does.
void GlBackend::bufferUpload(BufferData& b, UINT offset, UINT size, DWORD flags) {
    const bool dynamic = (b.usage & D3DUSAGE_DYNAMIC) != 0;
    if (dynamic && (flags & D3DLOCK_DISCARD)) {
        glNamedBufferData(b.backendName, GLsizeiptr(b.cpu.size()), b.cpu.data(), GL_DYNAMIC_DRAW);
    } else if (dynamic && (flags & D3DLOCK_NOOVERWRITE)) {
        void* to = glMapNamedBufferRange(
            b.backendName, offset, size,
            GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (to) {
            std::memcpy(to, b.cpu.data() + offset, size);
            glUnmapNamedBuffer(b.backendName);
        }
    } else {
        glNamedBufferSubData(b.backendName, offset, size, b.cpu.data() + offset);
    }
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

}  // namespace d3d9
