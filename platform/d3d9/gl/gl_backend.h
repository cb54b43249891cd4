// The gl backend's own pieces shared by its files.
#pragma once

#include "platform/d3d9/d3d9_internal.h"

#include <string>

namespace d3d9 {

// Built-in GLSL by file name in shaders/ (null when unknown).
const char* builtinShaderSource(const char* name);

// The GLSL handed to GL for a shader: the entry renamed main is wrapped so
// that the layer's pixel-centre offset (vertex) or alpha test (pixel) runs
// after it, and the uniforms of its constant table take per-stage names.
std::string glslForStage(const D3D9ShaderInfo& info);
// The name a uniform of the constant table has in the GL program.
std::string stageUniformName(const std::string& name, D3D9ShaderStage stage);

}  // namespace d3d9

// For tests: the GLSL the gl backend compiles for a shader blob's text.
std::string d3d9GlslForStage(const std::string& text, int stage);
