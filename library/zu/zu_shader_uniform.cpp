// The uniform handles of a stored program.
#include <cstring>

#include "library/zu/zu_shader.h"

// Stands for the uniform lookup for now: the record gets no handles.
void zuLookupShaderUniforms(ZUS_SHADER_PROGRAM* program, const ZUS_SHADER_PROFILE*) {
    std::memset(&program->vs, 0, sizeof program->vs);
    std::memset(&program->ps, 0, sizeof program->ps);
}
