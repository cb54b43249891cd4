// The standard shader on a gl device: variants compiled from their defines,
// linked as GL programs, and created as device shader pairs.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "library/zu/zu_shader.h"
#include "platform/d3d9/d3d9_shader_blob.h"
#include "platform/d3d9/gl/gl_backend.h"
#include "tests/platform/d3d9/d3d9_gl_fixture.h"
#include "tests/zu/shader_null_device.h"

namespace zutest {

inline ZUS_SHADER_SETTINGS gameSettings() { return gameShaderSettings(); }

// An empty error means that both stages compiled. After a failure the vector of the failed stage
// stays empty, while the other may be filled.
struct StdBlobs {
    std::vector<uint8_t> vs, ps;
    std::string error;
};

// Copies the bytes, so the caller can release the buffer straight away.
inline std::vector<uint8_t> bytesOf(ID3DXBuffer* b) {
    const uint8_t* p = static_cast<const uint8_t*>(b->GetBufferPointer());
    return std::vector<uint8_t>(p, p + b->GetBufferSize());
}

// Both stages of one variant through D3DXCompileShader.
inline StdBlobs compileStd(const ZUS_SHADER_SETTINGS& settings, const ZUS_SHADER_PROFILE& profile) {
    StdBlobs out;
    // The extra element is for the null entry that ends a D3DXMACRO list. The entries are
    // pointers, so the text buffer has to live until both stages are compiled.
    D3DXMACRO pairs[ZU_SHADER_DEFINE_COUNT + 1];
    char text[ZU_SHADER_DEFINE_TEXT_SIZE];
    if (zuMakeShaderDefinesFor(pairs, text, sizeof text, &settings, &profile) < 0) {
        out.error = "the defines do not fit";
        return out;
    }
    // Stage 0 is the vertex shader and 1 the pixel shader. A failure does not end the loop, so
    // error gathers the messages of both.
    for (int stage = 0; stage < 2; ++stage) {
        UINT length = 0;
        const char* source = zuGetStdShaderSource(stage, &length);
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        HRESULT hr =
            D3DXCompileShader(source, length, pairs, nullptr, "main",
                              stage == 0 ? "vs_3_0" : "ps_3_0", 0, &code, &errors, nullptr);
        if (FAILED(hr))
            out.error += errors ? static_cast<const char*>(errors->GetBufferPointer()) : "failed";
        else
            (stage == 0 ? out.vs : out.ps) = bytesOf(code);
        // Both buffers are checked on their own: a failed compile may give no code, and a
        // successful one may still return warnings.
        if (code)
            code->Release();
        if (errors)
            errors->Release();
    }
    return out;
}

// Returns 0 and appends the reason to log on failure; otherwise the caller owns the shader. The GL
// stage is read from the blob itself, so the caller does not name it.
inline GLuint glStage(const std::vector<uint8_t>& blob, std::string* log) {
    D3D9ShaderInfo info;
    if (!d3d9DecodeShaderBlob(blob.data(), &info)) {
        *log += "not a blob";
        return 0;
    }
    std::string text = d3d9::glslForStage(info, true);
    GLuint s =
        glCreateShader(info.stage == D3D9_STAGE_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[4096];
        glGetShaderInfoLog(s, sizeof buffer, nullptr, buffer);
        *log += buffer;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles and links the pair as GL does at the first draw; "" when it links.
inline std::string linkOnGl(const std::vector<uint8_t>& vs, const std::vector<uint8_t>& ps) {
    std::string log;
    // Both stages are compiled before either is checked, so one log can carry the errors of both.
    // Linking needs the two of them.
    GLuint v = glStage(vs, &log), p = glStage(ps, &log);
    if (v && p) {
        GLuint program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, p);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buffer[4096];
            glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
            log += buffer;
        }
        glDeleteProgram(program);
    }
    // Reached on every path, so a stage that compiled is deleted even when its partner failed.
    if (v)
        glDeleteShader(v);
    if (p)
        glDeleteShader(p);
    return log;
}

inline ZUS_SHADER_PROFILE defaultProfile() {
    ZUS_SHADER_PROFILE p;
    zuInitShaderProfile(&p);
    return p;
}

}  // namespace zutest
