// The GLSL translation of the gl backend: what the layer adds to a shader's
// text before GL compiles it. The entry point (renamed main by D3DX) runs
// inside the layer's own main, which appends the pixel-centre offset to the
// vertex stage and the alpha test to the pixel stage; uniforms take per-stage
// names; pixel inputs are read where Direct3D samples them; the window's
// orientation is turned to the others'; DEC3N inputs are scaled.
#include "platform/d3d9/gl/gl_backend.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace d3d9 {

namespace {

// A word of GLSL text (identifier, number or one punctuation character) and
// the offset just past it.
struct Word {
    std::string text;
    size_t end;
};

// The words of GLSL text outside comments and preprocessor lines.
std::vector<Word> glslWords(const std::string& text) {
    std::vector<Word> words;
    size_t i = 0;
    bool lineStart = true;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (lineStart && c == '#') {
            while (i < text.size() && text[i] != '\n')
                i += text[i] == '\\' && i + 1 < text.size() ? 2 : 1;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t close = text.find("*/", i + 2);
            i = close == std::string::npos ? text.size() : close + 2;
        } else {
            lineStart = false;
            size_t j = i + 1;
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
                while (j < text.size() &&
                       (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
                    ++j;
            words.push_back({text.substr(i, j - i), j});
            i = j;
        }
    }
    return words;
}

bool isPrecision(const std::string& w) { return w == "highp" || w == "mediump" || w == "lowp"; }

// A declaration at global scope: its qualifiers (outside parentheses), its
// type, its names (none when one of them is an array) and where its ';' is.
struct Declaration {
    std::vector<std::string> qualifiers;
    std::string type;
    std::vector<std::string> names;
    bool array = false;
    size_t end = 0;  // offset just past the ';'
};

std::vector<Declaration> globalDeclarations(const std::string& text) {
    std::vector<Declaration> out;
    std::vector<Word> words = glslWords(text);
    std::vector<const Word*> statement;
    int braces = 0;
    for (const Word& w : words) {
        if (w.text == "{") {
            ++braces;
            statement.clear();
            continue;
        }
        if (w.text == "}") {
            --braces;
            statement.clear();
            continue;
        }
        if (braces != 0)
            continue;
        if (w.text != ";") {
            statement.push_back(&w);
            continue;
        }
        // qualifiers... TYPE NAME[, NAME]... ;
        Declaration d;
        d.end = w.end;
        size_t k = 0;
        int parens = 0;
        for (; k < statement.size(); ++k) {
            const std::string& t = statement[k]->text;
            if (t == "(")
                ++parens;
            else if (t == ")")
                --parens;
            else if (parens == 0 &&
                     (t == "in" || t == "out" || t == "uniform" || t == "flat" || t == "smooth" ||
                      t == "noperspective" || t == "centroid" || t == "sample" || t == "layout" ||
                      t == "const" || isPrecision(t)))
                d.qualifiers.push_back(t);
            else if (parens == 0)
                break;
        }
        if (k < statement.size()) {
            d.type = statement[k++]->text;
            for (; k < statement.size(); ++k) {
                const std::string& t = statement[k]->text;
                if (t == "[" || t == "(" || t == "=")
                    d.array = true;  // arrays and initialised or called forms are left alone
                else if (t != "," && t != "]" && !d.array)
                    d.names.push_back(t);
            }
        }
        out.push_back(std::move(d));
        statement.clear();
    }
    return out;
}

bool hasQualifier(const Declaration& d, const char* q) {
    for (const std::string& t : d.qualifiers)
        if (t == q)
            return true;
    return false;
}

bool isFloatType(const std::string& t) {
    return t == "float" || t == "vec2" || t == "vec3" || t == "vec4";
}

// The name of the first "out vec4" of a pixel shader (its colour output).
std::string colourOutput(const std::string& text) {
    for (const Declaration& d : globalDeclarations(text))
        if (hasQualifier(d, "out") && d.type == "vec4" && !d.names.empty())
            return d.names.front();
    return std::string();
}

// Pixel inputs read where Direct3D samples: the vertex stage moved the
// primitive by the tie bias, so each interpolated input is taken at the same
// offset, which gives the value at the pixel centre of the unmoved primitive.
// A macro after the declaration turns every later read of NAME into
// interpolateAtOffset (NAME, bias); the preprocessor does not expand a macro
// inside itself.
std::string readAtTieOffset(const std::string& text) {
    std::string out;
    size_t at = 0;
    for (const Declaration& d : globalDeclarations(text)) {
        if (!hasQualifier(d, "in") || hasQualifier(d, "flat") || !isFloatType(d.type) ||
            d.names.empty())
            continue;
        out += text.substr(at, d.end - at);
        out += "\n";
        for (const std::string& name : d.names)
            out += "#define " + name + " interpolateAtOffset(" + name + ", _q_tieOffset)\n";
        at = d.end;
    }
    out += text.substr(at);
    return out;
}

}  // namespace

std::string dec3nVariant(const std::string& text, uint16_t mask) {
    std::string out;
    size_t at = 0;
    while (true) {
        size_t l = text.find("layout", at);
        if (l == std::string::npos)
            break;
        size_t semi = text.find(';', l);
        if (semi == std::string::npos)
            break;
        // layout ( location = N ) in TYPE NAME
        std::vector<Word> words = glslWords(text.substr(l, semi - l));
        bool input = words.size() == 9 && words[2].text == "location" && words[6].text == "in";
        int loc = input ? std::atoi(words[4].text.c_str()) : -1;
        if (loc < 0 || loc > 15 || !(mask & (1u << loc))) {
            out += text.substr(at, semi + 1 - at);
            at = semi + 1;
            continue;
        }
        const std::string& type = words[7].text;
        const std::string& name = words[8].text;
        std::string raw = "_q_dec3n_" + std::to_string(loc);
        std::string scaled = raw + ".xyz * (1.0 / 511.0)";
        std::string value = type == "vec4"    ? "vec4(" + scaled + ", 1.0)"
                            : type == "vec2"  ? "(" + raw + ".xy * (1.0 / 511.0))"
                            : type == "float" ? "(" + raw + ".x * (1.0 / 511.0))"
                                              : "(" + scaled + ")";
        out += text.substr(at, l - at);
        out += "layout(location = " + std::to_string(loc) + ") in vec4 " + raw + ";\n#define " +
               name + " " + value + "\n";
        at = semi + 1;
    }
    out += text.substr(at);
    return out;
}

std::string stageUniformName(const std::string& name, D3D9ShaderStage stage) {
    return (stage == D3D9_STAGE_VERTEX ? "_q_v_" : "_q_p_") + name;
}

std::string glslForStage(const D3D9ShaderInfo& info, uint32_t pixelVariant) {
    const D3D9ShaderStage stage = info.stage;
    std::string body = info.glsl;
    std::string head = "#version 450 core\n";
    if (body.compare(0, 8, "#version") == 0) {
        size_t end = body.find('\n');
        head = body.substr(0, end == std::string::npos ? body.size() : end + 1);
        body = end == std::string::npos ? std::string() : body.substr(end + 1);
        if (head.back() != '\n')
            head += '\n';
    }
    // Each stage keeps its own register file: a uniform named alike in the
    // vertex and the pixel shader must not become one uniform of the linked
    // program, so every uniform of the constant table gets a per-stage name.
    std::string renames;
    for (const D3D9ShaderConstant& c : info.constants)
        renames += "#define " + c.name + " " + stageUniformName(c.name, stage) + "\n";
    // The layer's own uniform, in both stages: the viewport in pixels.
    renames += "uniform vec4 d3d9_Viewport;\n";
    if (stage == D3D9_STAGE_VERTEX) {
        // Direct3D's pixel centres and tie rule, and the target's orientation:
        // _q_position holds the offset (x, y, in clip units per w) and the
        // vertical scale (-1 on the window, whose first row is the bottom).
        return head + renames + "#define main _q_user_main\n" + body +
               "\n#undef main\n"
               "uniform vec3 _q_position;\n"
               "void main() {\n"
               "    _q_user_main();\n"
               "    gl_Position.y *= _q_position.z;\n"
               "    gl_Position.xy += _q_position.xy * gl_Position.w;\n"
               "}\n";
    }
    std::string name = colourOutput(body);
    std::string prelude = head + renames;
    if (pixelVariant & kWindowTarget) {
        // On the window the first row is the bottom: fragment positions and
        // vertical derivatives are turned to the top-left origin of every
        // other target.
        if (body.find("gl_FragCoord") != std::string::npos &&
            body.find("origin_upper_left") == std::string::npos)
            prelude += "layout(origin_upper_left) in vec4 gl_FragCoord;\n";
        for (const char* d : {"dFdy", "dFdyFine", "dFdyCoarse"})
            if (body.find(d) != std::string::npos)
                prelude += std::string("#define ") + d + "(p) (-" + d + "(p))\n";
    }
    if (!(pixelVariant & kPlainReads)) {
        char tie[64];
        std::snprintf(tie, sizeof tie, "const vec2 _q_tieOffset = vec2(%.9g);\n", -kTieBias);
        prelude += tie;
        body = readAtTieOffset(body);
    }
    std::string out = prelude + "#define main _q_user_main\n" + body +
                      "\n#undef main\n"
                      "uniform int _q_alphaFunc;\n"
                      "uniform int _q_alphaRef;\n"
                      "void main() {\n"
                      "    _q_user_main();\n";
    if (!name.empty() && !(pixelVariant & kNoAlphaTest)) {
        out += "    int a = int(clamp(" + name + ".a, 0.0, 1.0) * 255.0 + 0.5);\n";
        out +=
            "    bool pass = true;\n"
            "    switch (_q_alphaFunc) {\n"
            "        case 1: pass = false; break;\n"
            "        case 2: pass = a < _q_alphaRef; break;\n"
            "        case 3: pass = a == _q_alphaRef; break;\n"
            "        case 4: pass = a <= _q_alphaRef; break;\n"
            "        case 5: pass = a > _q_alphaRef; break;\n"
            "        case 6: pass = a != _q_alphaRef; break;\n"
            "        case 7: pass = a >= _q_alphaRef; break;\n"
            "        default: break;\n"
            "    }\n"
            "    if (!pass) discard;\n";
    }
    out += "}\n";
    return out;
}

}  // namespace d3d9

std::string d3d9GlslForStage(const std::string& text, int stage) {
    D3D9ShaderInfo info;
    info.glsl = text;
    info.stage = stage == 0 ? D3D9_STAGE_VERTEX : D3D9_STAGE_PIXEL;
    return d3d9::glslForStage(info, 0);
}
