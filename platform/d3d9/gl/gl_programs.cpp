// Shader programs of the gl backend: shaders and their variants compiled
// from the translated GLSL, pairs linked on first use, the uniforms fed from
// the device's register files, and the fixed-function stand-ins by key.
#include <algorithm>
#include <cstdio>

#include "platform/d3d9/gl/gl_backend.h"

namespace d3d9 {

namespace {

// How a GL uniform type sits in four-float registers: components of a
// vector (or rows of a matrix column), columns (1 for a vector), base type.
enum class Base { Float, Int, Uint, None };
struct Shape {
    int components, columns;
    Base base;
};
// A type not listed, such as a non-square matrix or a sampler, gets Base::None. makeLeaf then
// refuses it, so uploadLeaves only meets the shapes given here. Booleans count as Int because GL
// accepts integer uploads for them.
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
}  // namespace

// Writes `*out` only on success, so a caller that starts it at 0 can tell a failure by the 0 that
// remains. The code selects a variant of the text, and 0 asks for the plain shader.
bool GlBackend::compile(const D3D9ShaderInfo& info, uint32_t code, GLuint* out) {
    std::string text;
    // A vertex code is cut to 16 bits and spent on dec3nVariant, which works on a copy since
    // `info` is const. glslForStage therefore gets 0 here, while a pixel shader's code goes
    // straight to it.
    if (info.stage == D3D9_STAGE_VERTEX && code != 0) {
        D3D9ShaderInfo scaled = info;
        scaled.glsl = dec3nVariant(info.glsl, uint16_t(code));
        text = glslForStage(scaled, 0);
    } else {
        text = glslForStage(info, code);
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

// Returns the shader to link in place of `base`, compiling it the first time this code is asked
// for. The base counts as its own variant 0 and is never entered in the map.
GLuint GlBackend::variant(GLuint base, const D3D9ShaderInfo& info, uint32_t code) {
    if (code == 0)
        return base;
    auto key = std::make_pair(base, code);
    auto found = variants_.find(key);
    if (found != variants_.end())
        return found->second;
    GLuint name = 0;
    // The result is not checked: after a failure `name` is still 0 and is cached as such, so a
    // broken variant is compiled and reported once, not at each draw.
    compile(info, code, &name);
    variants_.emplace(key, name);
    return name;
}

// Drops a shader with all that was built from it: first its variants, each by a recursive call
// that also removes that variant's programs, then the programs linked with the shader itself, and
// last the GL shader.
void GlBackend::forgetShader(GLuint name, bool vertex) {
    // Keys sort by base name and then by code, so the variants of one shader lie side by side and
    // the walk can stop at the first key with another name.
    for (auto v = variants_.lower_bound({name, 0});
         v != variants_.end() && v->first.first == name;) {
        GLuint other = v->second;
        // The entry leaves the map before the recursive call, so `v` has already moved past it
        // when the map is changed again.
        v = variants_.erase(v);
        // A 0 is a variant that failed to compile and has no GL object to delete.
        if (other)
            forgetShader(other, vertex);
    }
    for (auto it = programs_.begin(); it != programs_.end();) {
        // Program keys are (vertex, pixel) pairs, so only the half that belongs to this stage is
        // compared.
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

namespace {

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
    // Without an index the type stays 0, which shapeOf does not know, so the uniform is refused
    // below.
    if (index != GL_INVALID_INDEX)
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_TYPE, &type);
    const Shape shape = shapeOf(GLenum(type));
    if (shape.base == Base::None) {
        std::fprintf(stderr, "d3d9: uniform %s of GL type 0x%x is not fed from the registers\n",
                     name.c_str(), unsigned(type));
        return false;
    }
    // A constant that gives no registers per element is counted as taking one.
    const uint16_t per = std::max<uint16_t>(regsPerElement, 1);
    // uploadLeaves reads the registers without checking again and relies on both tests. Two 4x4
    // matrices at register 10 with 4 registers each need 10 + 4 * 2 = 18 registers. A 4x4 matrix
    // with only 3 per element is refused, as its last column would come from the next element's
    // registers.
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
    // Samplers take no values from the registers. Their units are fixed once here, at link time,
    // and no leaf is made for them.
    if (c.regSet == D3D9REG_SAMPLER) {
        GLint loc = glGetUniformLocation(program, name.c_str());
        if (loc < 0)
            return;
        GLint units[kSamplerSlots];
        // The cap keeps the loop within `units` when a constant claims more elements than there
        // are slots.
        GLsizei n = std::min<GLsizei>(c.type.elements, kSamplerSlots);
        // Vertex samplers are placed after the pixel stage's units: vertex sampler register 1 goes
        // to unit D3D9_SAMPLER_STAGES + 1.
        for (GLsizei e = 0; e < n; ++e)
            units[e] = (vertex ? D3D9_SAMPLER_STAGES : 0) + c.regIndex + e;
        // glUniform1iv acts on the current program, so this one has to be made current; it stays
        // so after the return.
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
            // A single struct may be declared without an array, and then only the name without
            // "[0]" exists. If neither form has a location the member is unused, and makeLeaf
            // drops it.
            if (c.type.elements == 1 && glGetUniformLocation(program, path.c_str()) < 0)
                path = name + "." + member;
            // For a struct at register 20 with 3 registers per element, the member at offset 1 of
            // element 2 starts at 20 + 2 * 3 + 1 = 27.
            uint16_t reg = uint16_t(c.regIndex + e * c.type.regsPerElement + m.regOffset);
            if (makeLeaf(program, path, reg, m.type.elements, m.type.regsPerElement, registers,
                         &leaf))
                out->push_back(leaf);
        }
    }
}

// The sampler kinds the layer's shaders use; any other opaque uniform makes a
// program bind every unit, so that nothing it reads is ever left unbound.
enum class UniformKind { Value, Sampler, Other };

// Value also lists the non-square matrices that shapeOf leaves out: they are not fed, but they
// read no texture unit either. A sampler type missing from the first group costs extra binds,
// since it falls to Other.
UniformKind uniformKind(GLenum type) {
    switch (type) {
        case GL_SAMPLER_1D:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_1D_SHADOW:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_CUBE_SHADOW:
        case GL_SAMPLER_1D_ARRAY:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_1D_ARRAY_SHADOW:
        case GL_SAMPLER_2D_ARRAY_SHADOW: return UniformKind::Sampler;
        case GL_FLOAT:
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4:
        case GL_INT:
        case GL_INT_VEC2:
        case GL_INT_VEC3:
        case GL_INT_VEC4:
        case GL_UNSIGNED_INT:
        case GL_UNSIGNED_INT_VEC2:
        case GL_UNSIGNED_INT_VEC3:
        case GL_UNSIGNED_INT_VEC4:
        case GL_BOOL:
        case GL_BOOL_VEC2:
        case GL_BOOL_VEC3:
        case GL_BOOL_VEC4:
        case GL_FLOAT_MAT2:
        case GL_FLOAT_MAT3:
        case GL_FLOAT_MAT4:
        case GL_FLOAT_MAT2x3:
        case GL_FLOAT_MAT2x4:
        case GL_FLOAT_MAT3x2:
        case GL_FLOAT_MAT3x4:
        case GL_FLOAT_MAT4x2:
        case GL_FLOAT_MAT4x3: return UniformKind::Value;
        default: return UniformKind::Other;
    }
}

// The texture units the linked program's samplers read, as GL reports them
// (after their units were set): a draw binds only these.
uint32_t sampledUnits(GLuint program) {
    GLint count = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    uint32_t units = 0;
    for (GLint i = 0; i < count; ++i) {
        const GLenum properties[3] = {GL_TYPE, GL_ARRAY_SIZE, GL_LOCATION};
        GLint values[3] = {};
        glGetProgramResourceiv(program, GL_UNIFORM, GLuint(i), 3, properties, 3, nullptr, values);
        const UniformKind kind = uniformKind(GLenum(values[0]));
        if (kind == UniformKind::Other)
            return ~0u;
        // Plain values use no unit, and a sampler without a location has none that could be
        // queried.
        if (kind == UniformKind::Value || values[2] < 0)
            continue;
        // Each element of a sampler array has its own unit: three elements on units 4, 5 and 6 set
        // the bits 0x70.
        for (GLint e = 0; e < std::max<GLint>(values[1], 1); ++e) {
            GLint unit = -1;
            glGetUniformiv(program, values[2] + e, &unit);
            // The mask has 32 bits, so a unit it cannot hold turns into "bind all" instead of a
            // shift out of range.
            if (unit < 0 || unit >= 32)
                return ~0u;
            units |= 1u << unit;
        }
    }
    return units;
}

}  // namespace

// The infos are read only when the pair is first linked, so they must describe these same two
// shaders; later calls return the cached program whatever they pass.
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
        // The failed pair stays in the map without `ok` being set, so it is neither linked nor
        // reported again until forgetShader removes one of its shaders.
        return p;
    }
    p.ok = true;
    // The leaves are kept apart by stage because each stage has its own register file, and
    // register 0 of one is not register 0 of the other.
    for (const D3D9ShaderConstant& c : vsInfo->constants)
        addLeaves(p.name, *vsInfo, c, &p.vsLeaves);
    for (const D3D9ShaderConstant& c : psInfo->constants)
        addLeaves(p.name, *psInfo, c, &p.psLeaves);
    // Any of these is -1 when the program does not use the uniform, and GL ignores an upload to
    // location -1.
    p.position = glGetUniformLocation(p.name, "_q_position");
    p.alphaFunc = glGetUniformLocation(p.name, "_q_alphaFunc");
    p.alphaRef = glGetUniformLocation(p.name, "_q_alphaRef");
    p.viewport = glGetUniformLocation(p.name, "d3d9_Viewport");
    p.sampledUnits = sampledUnits(p.name);  // after the sampler units were set
    return p;
}

// Vertex stand-ins are keyed by pre-transformed (1) or not (0), pixel
// stand-ins by fixedPixelKey.
const GlBackend::Fixed& GlBackend::fixedShader(D3D9ShaderStage stage, FixedKey key) {
    auto found = fixed_.find({stage, key});
    if (found != fixed_.end())
        return found->second;
    Fixed& f = fixed_[{stage, key}];
    f.info = stage == D3D9_STAGE_VERTEX ? fixedVertexShader(key != 0) : fixedPixelShader(key);
    // As with variants, a failure is not retried: the entry stays in the map and later calls
    // return it as it is.
    compile(f.info, 0, &f.name);
    return f;
}

// Register i of a matrix holds its column i; a vector takes the first
// components of its register. Ranges were checked when the program linked.
void GlBackend::uploadLeaves(const std::vector<Leaf>& leaves, const std::vector<float>& regs) {
    for (const Leaf& leaf : leaves) {
        const Shape shape = shapeOf(leaf.glType);
        // A register is four floats, so a leaf at register 10 starts at float 40.
        const float* r = &regs[size_t(leaf.regIndex) * 4];
        const size_t values = size_t(leaf.elements) * shape.columns * shape.components;
        if (shape.base == Base::Float) {
            packed_.resize(values);
            float* out = packed_.data();
            // GL wants the values tightly packed, while each column or vector starts a new
            // register. For a mat3 array with 3 registers per element, column 2 of element 1 comes
            // from floats (3 + 2) * 4 = 20 to 22, and float 23 is left out.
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
                // No transpose is asked for, since the loop above has already written the values
                // column by column.
                case GL_FLOAT_MAT2:
                    glUniformMatrix2fv(leaf.location, leaf.elements, GL_FALSE, v);
                    break;
                case GL_FLOAT_MAT3:
                    glUniformMatrix3fv(leaf.location, leaf.elements, GL_FALSE, v);
                    break;
                // Only GL_FLOAT_MAT4 is left for this case; a float type added to shapeOf needs a
                // case of its own here.
                default: glUniformMatrix4fv(leaf.location, leaf.elements, GL_FALSE, v); break;
            }
            continue;
        }
        // Integer and boolean uniforms: the register's values truncated.
        integers_.resize(values);
        // Integer shapes have a single column, so only the first register of each element is read.
        // Truncation goes towards zero: 2.9 becomes 2, and 0.5 sent to a boolean becomes false.
        for (int e = 0; e < leaf.elements; ++e)
            for (int k = 0; k < shape.components; ++k)
                integers_[size_t(e) * shape.components + k] =
                    GLint(r[size_t(e) * leaf.regsPerElement * 4 + k]);
        const GLint* v = integers_.data();
        const GLuint* u = reinterpret_cast<const GLuint*>(v);
        // The sign carries the base type, so one switch covers both families: an ivec3 gives 3 and
        // a uvec3 gives -3.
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

}  // namespace d3d9
