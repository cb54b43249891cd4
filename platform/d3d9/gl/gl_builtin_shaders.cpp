// The built-in GLSL of the layer, compiled in from shaders/ at configure time.
#include "platform/d3d9/gl/gl_backend.h"

#include <cstring>

namespace d3d9 {

const char* builtinShaderSource(const char* name) {
    static const char* const kFixedVs =
#include "shaders/d3d9_fixed_vs.glsl.inc"
        ;
    static const char* const kFixedPs =
#include "shaders/d3d9_fixed_ps.glsl.inc"
        ;
    if (std::strcmp(name, "d3d9_fixed_vs.glsl") == 0)
        return kFixedVs;
    if (std::strcmp(name, "d3d9_fixed_ps.glsl") == 0)
        return kFixedPs;
    return nullptr;
}

}  // namespace d3d9
