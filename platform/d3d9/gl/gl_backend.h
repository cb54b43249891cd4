// The gl backend's own pieces shared by its files.
#pragma once

#include "platform/d3d9/d3d9_internal.h"

#include <string>

namespace d3d9 {

// Built-in GLSL by file name in shaders/ (null when unknown).
const char* builtinShaderSource(const char* name);

// One step of the rasterizer's subpixel grid (Mesa's llvmpipe snaps
// positions to 1/256 pixel): the shift that decides ties on edges.
constexpr float kTieBias = 1.0f / 256.0f;

// The GLSL handed to GL for a shader: the entry renamed main is wrapped so
// that the layer's pixel-centre offset (vertex) or alpha test (pixel) runs
// after it, and the uniforms of its constant table take per-stage names.
// With tieReads a pixel stage reads its inputs at the tie offset, as
// triangles moved by it need; points and lines read them plainly.
std::string glslForStage(const D3D9ShaderInfo& info, bool tieReads);
// The pixel-shader variant that reads its inputs plainly.
constexpr uint32_t kPlainReads = 1;
// The vertex text with the inputs at the locations of `mask` read as DEC3N:
// raw values scaled by 1 / 511 (w = 1).
std::string dec3nVariant(const std::string& text, uint16_t mask);
// The name a uniform of the constant table has in the GL program.
std::string stageUniformName(const std::string& name, D3D9ShaderStage stage);

}  // namespace d3d9

// For tests: the GLSL the gl backend compiles for a shader blob's text.
std::string d3d9GlslForStage(const std::string& text, int stage);
