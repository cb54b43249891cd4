// The shader compiler shim: a small preprocessor over our GLSL (defines,
// #if/#ifdef/#elif/#else/#endif with integer expressions), the entry point
// renamed main, and a constant table built from the uniform declarations.
// Registers go to the uniforms the entry point can reach, in declaration
// order; a uniform (or struct member) it never reaches has register count 0.
#include "platform/d3dx9/d3dx9_shader.h"

#include "platform/d3d9/d3d9_shader_blob.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Owns a block of bytes handed out through the D3DX interface. It is born with one reference,
// which belongs to whoever receives it, and deletes itself when the last one is released.
class Buffer final : public ID3DXBuffer {
public:
    explicit Buffer(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    DWORD AddRef() override { return ++refs_; }
    DWORD Release() override {
        // The count is copied out first because refs_ no longer exists once the object has deleted
        // itself.
        DWORD left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    void* GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
    DWORD refs_ = 1;
};

// The added zero lets callers read the buffer as a C string; the reported size includes it.
ID3DXBuffer* textBuffer(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return new Buffer(std::move(bytes));
}

// ---- tokens ----

struct Token {
    std::string text;
    // True for names and keywords, false for numbers and punctuation. Expression evaluation,
    // function detection and reach all branch on it.
    bool ident;
    // Lets Parser::run record where a function stands in the text, so that it can be blanked out
    // later.
    size_t pos = 0;  // offset in the text
};

// The cast matters: a negative char passed to the cctype functions is undefined behaviour.
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits text into words, numbers and operators, dropping white space. Directive lines get no
// special treatment: the ones the preprocessor keeps come through as a # and ordinary tokens.
std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (identStart(c)) {
            size_t j = i;
            while (j < s.size() && identChar(s[j]))
                ++j;
            out.push_back({s.substr(i, j - i), true, i});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters and dots are taken along, so 0x1F, 1.5 and 10u each stay one token. A sign
            // ends the token: 1e-3 comes out as 1e, - and 3.
            size_t j = i;
            while (j < s.size() && (identChar(s[j]) || s[j] == '.'))
                ++j;
            out.push_back({s.substr(i, j - i), false, i});
            i = j;
        } else {
            // Tried before single characters, otherwise << would become two less-than signs. Pairs
            // not listed here, such as ++ or +=, are split into their characters.
            static const char* const two[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
            bool matched = false;
            for (const char* op : two) {
                if (s.compare(i, 2, op) == 0) {
                    out.push_back({op, false, i});
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                out.push_back({std::string(1, c), false, i}), ++i;
        }
    }
    return out;
}

// Comments become spaces (newlines kept, so line numbers stay).
std::string stripComments(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n')
                out[i++] = ' ';
        } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            out[i] = out[i + 1] = ' ';
            i += 2;
            while (i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/')) {
                if (out[i] != '\n')
                    out[i] = ' ';
                ++i;
            }
            if (i < out.size())
                out[i] = ' ';
            if (i + 1 < out.size())
                out[i + 1] = ' ';
            ++i;
        }
    }
    return out;
}

// ---- preprocessor ----

struct Macro {
    std::string body;
    // Set when the name is directly followed by a parenthesis; the parameter names are not kept.
    bool function = false;
};

// Decides which lines of the source are active and remembers the macros. It does not expand macros
// in the output: #define lines stay there for the GLSL compiler. After run, the macro table holds
// its final state, which array sizes and the reachability search then read. A non-empty error
// means run failed.
struct Preprocessor {
    std::map<std::string, Macro> macros;
    std::string error;

    // A name that is not defined counts as 0, as in C. The depth limit ends macros that refer to
    // themselves: with #define A A the lookup recurses until depth passes 16 and then yields 0.
    long long value(const std::string& name, int depth) {
        auto m = macros.find(name);
        if (m == macros.end() || depth > 16)
            return 0;
        std::vector<Token> t = tokenize(m->second.body);
        size_t pos = 0;
        return expression(t, pos, depth + 1);
    }

    // Expression over tokens with C precedence.
    long long expression(const std::vector<Token>& t, size_t& pos, int depth) {
        return ternary(t, pos, depth);
    }
    long long ternary(const std::vector<Token>& t, size_t& pos, int depth) {
        // Both branches are parsed whichever is chosen, because pos has to end up behind the whole
        // expression. Calling ternary again for each branch makes nested forms group to the right.
        long long c = binary(t, pos, depth, 0);
        if (pos < t.size() && t[pos].text == "?") {
            ++pos;
            long long a = ternary(t, pos, depth);
            if (pos < t.size() && t[pos].text == ":")
                ++pos;
            long long b = ternary(t, pos, depth);
            return c ? a : b;
        }
        return c;
    }
    static int precedence(const std::string& op) {
        // A higher number binds tighter. Tokens that are no binary operator, such as a closing
        // parenthesis, ? or :, give -1, which is what ends the loop in binary.
        static const std::map<std::string, int> p = {
            {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4},  {"&", 5},  {"==", 6},
            {"!=", 6}, {"<", 7},  {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8},
            {">>", 8}, {"+", 9},  {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
        auto f = p.find(op);
        return f == p.end() ? -1 : f->second;
    }
    // Precedence climbing: takes operators of at least minPrec and leaves looser ones to the
    // caller. For 1 + 2 * 3, the + calls binary with minimum 10, which consumes 2 * 3 and returns
    // 6, so the result is 7.
    long long binary(const std::vector<Token>& t, size_t& pos, int depth, int minPrec) {
        long long lhs = unary(t, pos, depth);
        while (pos < t.size()) {
            int prec = precedence(t[pos].text);
            if (prec < 0 || prec < minPrec)
                break;
            std::string op = t[pos++].text;
            // The + 1 makes equal operators group to the left. In 8 - 4 - 2 the first right side
            // is just 4, leaving 4 - 2 = 2; without it the result would be 8 - 2 = 6.
            long long rhs = binary(t, pos, depth, prec + 1);
            // The right side has been evaluated already, even where && or || would not need it.
            // That is why a zero divisor gives 0 instead of a trap, as in defined(N) && 8 / N with
            // N undefined. Shift counts outside 0 to 62 also give 0.
            if (op == "||")
                lhs = lhs || rhs;
            else if (op == "&&")
                lhs = lhs && rhs;
            else if (op == "|")
                lhs |= rhs;
            else if (op == "^")
                lhs ^= rhs;
            else if (op == "&")
                lhs &= rhs;
            else if (op == "==")
                lhs = lhs == rhs;
            else if (op == "!=")
                lhs = lhs != rhs;
            else if (op == "<")
                lhs = lhs < rhs;
            else if (op == ">")
                lhs = lhs > rhs;
            else if (op == "<=")
                lhs = lhs <= rhs;
            else if (op == ">=")
                lhs = lhs >= rhs;
            else if (op == "<<")
                lhs = rhs >= 0 && rhs < 63 ? lhs << rhs : 0;
            else if (op == ">>")
                lhs = rhs >= 0 && rhs < 63 ? lhs >> rhs : 0;
            else if (op == "+")
                lhs += rhs;
            else if (op == "-")
                lhs -= rhs;
            else if (op == "*")
                lhs *= rhs;
            else if (op == "/")
                lhs = rhs ? lhs / rhs : 0;
            else if (op == "%")
                lhs = rhs ? lhs % rhs : 0;
        }
        return lhs;
    }
    long long unary(const std::vector<Token>& t, size_t& pos, int depth) {
        // Running out of tokens counts as 0, so a bare #if is false and an unfinished expression
        // still ends.
        if (pos >= t.size())
            return 0;
        const std::string& s = t[pos].text;
        if (s == "!")
            return ++pos, !unary(t, pos, depth);
        if (s == "-")
            return ++pos, -unary(t, pos, depth);
        if (s == "+")
            return ++pos, unary(t, pos, depth);
        if (s == "~")
            return ++pos, ~unary(t, pos, depth);
        if (s == "(") {
            ++pos;
            long long v = expression(t, pos, depth);
            if (pos < t.size() && t[pos].text == ")")
                ++pos;
            return v;
        }
        // The name is taken as a token and looked up, not evaluated, so a macro defined as 0 still
        // gives 1. Both defined X and defined(X) are accepted.
        if (s == "defined") {
            ++pos;
            bool paren = pos < t.size() && t[pos].text == "(";
            if (paren)
                ++pos;
            std::string name = pos < t.size() ? t[pos++].text : std::string();
            if (paren && pos < t.size() && t[pos].text == ")")
                ++pos;
            return macros.count(name) ? 1 : 0;
        }
        // s refers to the token, not to pos, so it stays valid after the step forward.
        ++pos;
        if (t[pos - 1].ident)
            return value(s, depth);
        // Base 0 reads 0x10 as 16 and 010 as 8. Reading stops at the first character that does not
        // fit, so the suffix of 10u is ignored.
        return std::strtoll(s.c_str(), nullptr, 0);
    }

    // Processes the text: keeps the active lines (directives of conditionals
    // become empty lines), records #define and #undef.
    std::string run(const std::string& source) {
        // Comments go first, so a directive inside one has no effect and one at the end of a
        // #define does not enter the macro's body.
        std::string text = stripComments(source);
        std::string out;
        struct Cond {
            bool active;  // this branch is active
            bool taken;   // some branch taken
            bool parent;  // enclosing section active
        };
        // One entry per open conditional, innermost last. An empty stack means the line is outside
        // any conditional and active.
        std::vector<Cond> stack;
        size_t pos = 0;
        // The test includes the end of the text so that a last line without a line break is
        // handled, as is the empty line after a final one. The break at the bottom ends the loop.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            int extra = 0;
            // A trailing backslash joins the next line on. extra counts the joined lines, and as
            // many line breaks are added after the output, so later lines keep their numbers.
            while (!line.empty() && line.back() == '\\' && end < text.size()) {
                size_t next = text.find('\n', end + 1);
                if (next == std::string::npos)
                    next = text.size();
                line.pop_back();
                line += text.substr(end + 1, next - end - 1);
                end = next;
                ++extra;
            }
            pos = end + 1;
            bool active = stack.empty() || stack.back().active;
            size_t first = line.find_first_not_of(" \t\r");
            if (first != std::string::npos && line[first] == '#') {
                // Tokenising what follows the # allows spaces after it. t[0] is then the directive
                // and t[1] its first operand, which is why expressions start at index 1.
                std::vector<Token> t = tokenize(line.substr(first + 1));
                std::string d = t.empty() ? std::string() : t[0].text;
                bool keep = false;
                if (d == "if" || d == "ifdef" || d == "ifndef") {
                    bool c = false;
                    // Conditions in an inactive section are not evaluated; the entry is still
                    // pushed so that its #endif has something to pop.
                    if (active) {
                        if (d == "if") {
                            size_t p = 1;
                            c = expression(t, p, 0) != 0;
                        } else {
                            bool def = t.size() > 1 && macros.count(t[1].text);
                            c = d == "ifdef" ? def : !def;
                        }
                    }
                    stack.push_back({active && c, c, active});
                } else if (d == "elif") {
                    if (stack.empty())
                        return error = "#elif without #if", std::string();
                    Cond& c = stack.back();
                    size_t p = 1;
                    // Evaluated just when the enclosing section is active and no earlier branch
                    // was taken. For #if 0, #elif 1, #else, the second branch becomes active and
                    // sets taken, so the third stays off.
                    bool v = c.parent && !c.taken && expression(t, p, 0) != 0;
                    c.active = v;
                    c.taken = c.taken || v;
                } else if (d == "else") {
                    if (stack.empty())
                        return error = "#else without #if", std::string();
                    Cond& c = stack.back();
                    c.active = c.parent && !c.taken;
                    // Marks the group as used up, so a later #elif in it cannot become active.
                    c.taken = true;
                } else if (d == "endif") {
                    if (stack.empty())
                        return error = "#endif without #if", std::string();
                    stack.pop_back();
                } else if (!active) {
                    // other directives of an inactive section are dropped
                } else if (d == "define" && t.size() > 1) {
                    Macro m;
                    size_t nameAt = line.find(t[1].text, first);
                    size_t after = nameAt + t[1].text.size();
                    // A parenthesis touching the name starts a parameter list; after a space it
                    // belongs to the body. The tokens have lost that space, so the raw line is
                    // examined.
                    if (after < line.size() && line[after] == '(') {
                        m.function = true;
                        after = line.find(')', after);
                        after = after == std::string::npos ? line.size() : after + 1;
                    }
                    m.body = after < line.size() ? line.substr(after) : std::string();
                    macros[t[1].text] = m;
                    // The line stays in the output because the names it defines are still
                    // unexpanded in the code below it.
                    keep = true;
                } else if (d == "undef" && t.size() > 1) {
                    macros.erase(t[1].text);
                    keep = true;
                } else if (d == "error") {
                    // Reached in active sections alone, since inactive ones were dropped above; an
                    // #error in an unused branch therefore does no harm. Failures return an empty
                    // string with error set, and the caller must test error.
                    return error = "#error" + line.substr(first + 6), std::string();
                } else if (d == "include") {
                    return error = "#include is not supported", std::string();
                } else {
                    keep = true;  // #version, #extension, #pragma, #line
                }
                // A dropped directive leaves an empty line, as does an inactive source line, so
                // line numbers match the source.
                out += keep ? line : std::string();
            } else if (active) {
                out += line;
            }
            out += '\n';
            for (int i = 0; i < extra; ++i)
                out += '\n';
            if (end >= text.size())
                break;
        }
        if (!stack.empty())
            return error = "missing #endif", std::string();
        return out;
    }
};

// ---- declarations ----

struct TypeInfo {
    D3D9ShaderType type;
    // Samplers are numbered in texture units; other types take float registers.
    bool sampler = false;
    // False when the name is neither a built-in type nor a struct seen so far; the parser then
    // reports an error.
    bool known = false;
};

struct Uniform {
    std::string name;
    TypeInfo info;
    // The unit from layout(binding = N), or -1 when a free one has to be chosen.
    int binding = -1;
};

// Token indices run from just after the opening brace to just past the closing one. Text offsets
// start at the return type, so the signature is covered when the function is blanked.
struct Function {
    size_t begin, end;          // body tokens
    size_t textBegin, textEnd;  // the whole definition in the text
};

// Gives a built-in type's class, shape and register cost for one element. A scalar or a vector
// takes a whole register however few components it has; unsigned types are listed as signed ones.
TypeInfo basicType(const std::string& name) {
    TypeInfo t;
    t.known = true;
    D3D9ShaderType& d = t.type;
    d.elements = 1;
    d.regsPerElement = 1;
    auto vec = [&](uint16_t type, uint16_t n) {
        d.type = type;
        d.cls = n == 1 ? D3D9PC_SCALAR : D3D9PC_VECTOR;
        d.rows = 1;
        d.cols = n;
    };
    if (name == "float")
        vec(D3D9PT_FLOAT, 1);
    else if (name == "vec2")
        vec(D3D9PT_FLOAT, 2);
    else if (name == "vec3")
        vec(D3D9PT_FLOAT, 3);
    else if (name == "vec4")
        vec(D3D9PT_FLOAT, 4);
    else if (name == "int" || name == "uint")
        vec(D3D9PT_INT, 1);
    else if (name == "ivec2" || name == "uvec2")
        vec(D3D9PT_INT, 2);
    else if (name == "ivec3" || name == "uvec3")
        vec(D3D9PT_INT, 3);
    else if (name == "ivec4" || name == "uvec4")
        vec(D3D9PT_INT, 4);
    else if (name == "bool")
        vec(D3D9PT_BOOL, 1);
    else if (name == "bvec2" || name == "bvec3" || name == "bvec4")
        vec(D3D9PT_BOOL, static_cast<uint16_t>(name[4] - '0'));
    else if (name == "mat2" || name == "mat3" || name == "mat4") {
        // The size is the digit in the name: mat3 gives '3' - '0' = 3.
        uint16_t n = static_cast<uint16_t>(name[3] - '0');
        d.type = D3D9PT_FLOAT;
        d.cls = D3D9PC_MATRIX_COLUMNS;
        d.rows = d.cols = n;
        // One register per column, so a mat4 takes four and a mat3 three.
        d.regsPerElement = n;
    } else if (name == "sampler2D" || name == "sampler2DShadow" || name == "sampler3D" ||
               name == "samplerCube") {
        d.type = name == "sampler3D"     ? D3D9PT_SAMPLER3D
                 : name == "samplerCube" ? D3D9PT_SAMPLERCUBE
                                         : D3D9PT_SAMPLER2D;
        d.cls = D3D9PC_OBJECT;
        t.sampler = true;
    } else {
        t.known = false;
    }
    return t;
}

// Collects structs, uniforms and function bodies in one forward pass. It holds references to the
// tokens and the preprocessor, so both must outlive it. The order of uniforms is the order of
// declaration, which later decides the register numbers. A struct has to come before its first
// use, because types are looked up as they are met.
struct Parser {
    const std::vector<Token>& t;
    Preprocessor& pp;
    std::map<std::string, TypeInfo> structs;
    std::vector<Uniform> uniforms;
    std::map<std::string, Function> functions;
    std::string error;

    // Expects i on the opening bracket and leaves it just past the matching closing one. With N
    // defined as 4, [2 * N] gives 8; empty brackets give 0.
    long long arraySize(size_t& i) {
        // [ expr ] with macros expanded
        size_t start = ++i;
        int depth = 1;
        while (i < t.size() && depth) {
            if (t[i].text == "[")
                ++depth;
            if (t[i].text == "]")
                --depth;
            ++i;
        }
        std::vector<Token> expr(t.begin() + long(start), t.begin() + long(i - 1));
        size_t p = 0;
        return pp.expression(expr, p, 0);
    }

    TypeInfo typeOf(const std::string& name) {
        auto s = structs.find(name);
        if (s != structs.end())
            return s->second;
        return basicType(name);
    }

    // Starts with i on the word struct and leaves it on the token after the closing brace,
    // normally the semicolon, which the loop in run then steps over.
    bool parseStruct(size_t& i) {
        // struct Name { type a[, b]; ... };
        std::string name = t[i + 1].text;
        i += 2;
        if (i >= t.size() || t[i].text != "{")
            return false;
        ++i;
        TypeInfo info;
        info.known = true;
        info.type.cls = D3D9PC_STRUCT;
        info.type.type = D3D9PT_VOID;
        uint16_t offset = 0;
        while (i < t.size() && t[i].text != "}") {
            while (i < t.size() &&
                   (t[i].text == "highp" || t[i].text == "mediump" || t[i].text == "lowp"))
                ++i;
            TypeInfo member = typeOf(t[i].text);
            // Members are laid out in float registers, where a sampler has no place, so it is
            // refused along with unknown types.
            if (!member.known || member.sampler) {
                error = "unsupported struct member type " + t[i].text;
                return false;
            }
            ++i;
            while (i < t.size() && t[i].text != ";") {
                if (t[i].text == ",") {
                    ++i;
                    continue;
                }
                D3D9ShaderMember m;
                m.name = t[i++].text;
                m.type = member.type;
                if (i < t.size() && t[i].text == "[")
                    m.type.elements = static_cast<uint16_t>(arraySize(i));
                // Members follow each other in whole registers, with no sharing. For vec3 a; float
                // b[2]; mat4 m; the offsets are 0, 1 and 3, and the struct takes 7 registers.
                m.regOffset = offset;
                offset = static_cast<uint16_t>(offset + m.type.regsPerElement * m.type.elements);
                info.type.members.push_back(m);
            }
            ++i;
        }
        // The total is also the distance between two elements of an array of this struct.
        info.type.regsPerElement = offset;
        info.type.rows = 1;
        info.type.cols = static_cast<uint16_t>(info.type.members.size());
        // Stored after its members are read, so a struct that names itself as a member type fails
        // as unknown.
        structs[name] = info;
        ++i;
        return true;
    }

    // Looks at global scope alone: between braces it just counts depth, so local variables are not
    // mistaken for uniforms. Returns false with error set at the first declaration it cannot
    // handle.
    bool run() {
        int depth = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            const std::string& s = t[i].text;
            if (s == "{")
                ++depth;
            else if (s == "}")
                --depth;
            if (depth != 0)
                continue;
            if (s == "struct" && i + 1 < t.size()) {
                if (!parseStruct(i))
                    return error.empty() ? (error = "bad struct", false) : false;
                continue;
            }
            if (s == "uniform") {
                int binding = -1;
                // a layout(...) right before names the binding
                if (i >= 1 && t[i - 1].text == ")") {
                    // Walks back to the opening parenthesis and then forward. In layout(binding =
                    // 3) the number stands two tokens after the word binding.
                    size_t k = i - 1;
                    while (k > 0 && t[k].text != "(")
                        --k;
                    for (size_t j = k; j < i; ++j)
                        if (t[j].text == "binding" && j + 2 < i)
                            binding = std::atoi(t[j + 2].text.c_str());
                }
                size_t j = i + 1;
                while (j < t.size() &&
                       (t[j].text == "highp" || t[j].text == "mediump" || t[j].text == "lowp"))
                    ++j;
                if (j >= t.size())
                    break;
                TypeInfo type = typeOf(t[j].text);
                // An ordinary uniform block also stops here, since its block name is not a known
                // type.
                if (!type.known) {
                    error = "unsupported uniform type " + t[j].text;
                    return false;
                }
                ++j;
                while (j < t.size() && t[j].text != ";") {
                    if (t[j].text == ",") {
                        ++j;
                        continue;
                    }
                    // Every name gets its own copy of the type, so an array size stays with its
                    // name: in vec4 a[2], b; a has two elements and b one. The binding is shared
                    // by the whole declaration.
                    Uniform u;
                    u.name = t[j++].text;
                    u.info = type;
                    u.binding = binding;
                    if (j < t.size() && t[j].text == "[")
                        u.info.type.elements = static_cast<uint16_t>(arraySize(j));
                    uniforms.push_back(u);
                }
                i = j;
                continue;
            }
            // function definition: ident ident ( ... ) {
            if (t[i].ident && i + 2 < t.size() && t[i + 1].ident && t[i + 2].text == "(") {
                // Finds the parenthesis that closes the parameter list. Only a brace right after
                // it makes this a definition; prototypes are passed over.
                size_t j = i + 2;
                int paren = 0;
                for (; j < t.size(); ++j) {
                    if (t[j].text == "(")
                        ++paren;
                    if (t[j].text == ")" && --paren == 0)
                        break;
                }
                if (j + 1 < t.size() && t[j + 1].text == "{") {
                    // The opening brace is already counted, hence the start at 1.
                    size_t begin = j + 2, k = begin;
                    int braces = 1;
                    for (; k < t.size() && braces; ++k) {
                        if (t[k].text == "{")
                            ++braces;
                        if (t[k].text == "}")
                            --braces;
                    }
                    functions[t[i + 1].text] = {begin, k, t[i].pos, t[k - 1].pos + 1};
                    // Puts i on the closing brace, which the loop then steps past. Neither brace
                    // of the body reaches the depth counter, so it stays at global scope.
                    i = k - 1;
                }
            }
        }
        return true;
    }
};

// Identifiers and member names the entry point can reach (through calls and macros).
void reach(const Parser& p, const std::string& entry, std::set<std::string>* names,
           std::set<std::string>* members) {
    // A work list instead of recursion: each name taken from it is looked up as a function, then
    // as a macro, and the identifiers in its body are added in turn.
    std::vector<std::string> work{entry};
    std::set<std::string> seen;
    while (!work.empty()) {
        std::string f = work.back();
        work.pop_back();
        // Names already handled are skipped, which ends the search for macros and functions that
        // refer to each other.
        if (!seen.insert(f).second)
            continue;
        std::vector<Token> local;
        const std::vector<Token>* tokens = &p.t;
        size_t begin = 0, end = 0;
        auto fn = p.functions.find(f);
        auto macro = p.pp.macros.find(f);
        if (fn != p.functions.end()) {
            begin = fn->second.begin;
            end = fn->second.end;
        } else if (macro != p.pp.macros.end()) {
            local = tokenize(macro->second.body);
            tokens = &local;
            end = local.size();
        } else {
            // Variables, types and keywords have no body to follow; they were put into names when
            // they were found.
            continue;
        }
        for (size_t i = begin; i < end; ++i) {
            const Token& tk = (*tokens)[i];
            if (!tk.ident)
                continue;
            names->insert(tk.text);
            // Any name after a dot counts, with no regard to the struct it belongs to. If two
            // structs have a member of that name both are marked used, which may reserve too much
            // but does not miss a direct access.
            if (i > 0 && (*tokens)[i - 1].text == ".")
                members->insert(tk.text);
            work.push_back(tk.text);
        }
    }
}

// Descends into nested structs. Types without members end the recursion.
void markMembers(D3D9ShaderType* type, const std::set<std::string>& members) {
    for (D3D9ShaderMember& m : type->members) {
        m.used = members.count(m.name) != 0;
        markMembers(&m.type, members);
    }
}

// Replaces whole words: with from = vs, the word vs changes but vsInput and my_vs do not. Every
// matching word is changed, not just the definition.
std::string replaceIdentifier(const std::string& text, const std::string& from,
                              const std::string& to) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (identStart(text[i]) && (i == 0 || !identChar(text[i - 1]))) {
            size_t j = i;
            while (j < text.size() && identChar(text[j]))
                ++j;
            std::string word = text.substr(i, j - i);
            out += word == from ? to : word;
            i = j;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

// Compiles our GLSL into a shader blob (see the header comment).
static bool d3dxCompileGlsl(const std::string& source, const D3DXMACRO* defines, const char* entry,
                            D3D9ShaderStage stage, D3D9ShaderInfo* info, std::string* error) {
    // The order below matters: conditionals are resolved first, then the #version line is lifted
    // out, and the tokens are taken from the resulting text. Their offsets stay valid until the
    // entry point is renamed, so blanking functions comes before that.
    Preprocessor pp;
    std::string defineLines;
    // Each define is entered twice: in the macro table, for conditions and array sizes evaluated
    // here, and as a line of text, for the GLSL compiler. The stage macro lets one source hold
    // both stages.
    pp.macros[stage == D3D9_STAGE_VERTEX ? "VERTEX_SHADER" : "PIXEL_SHADER"] = {"1", false};
    defineLines +=
        stage == D3D9_STAGE_VERTEX ? "#define VERTEX_SHADER 1\n" : "#define PIXEL_SHADER 1\n";
    // The list ends at an entry with a null name; a null definition means 1.
    for (const D3DXMACRO* d = defines; d && d->Name; ++d) {
        pp.macros[d->Name] = {d->Definition ? d->Definition : "1", false};
        defineLines +=
            std::string("#define ") + d->Name + " " + (d->Definition ? d->Definition : "1") + "\n";
    }
    std::string text = pp.run(source);
    if (!pp.error.empty()) {
        *error = pp.error;
        return false;
    }
    // #version first, then the given defines.
    std::string version = "#version 450 core\n";
    // GLSL wants #version ahead of the added defines. Cutting out the directive but not its line
    // break keeps the line count.
    size_t v = text.find("#version");
    if (v != std::string::npos) {
        size_t end = text.find('\n', v);
        version = text.substr(v, end - v) + "\n";
        text.replace(v, end - v, "");
    }
    std::vector<Token> tokens = tokenize(text);
    Parser parser{tokens, pp, {}, {}, {}, {}};
    if (!parser.run()) {
        *error = parser.error;
        return false;
    }
    // A prototype alone does not count: the entry point needs a body.
    if (!parser.functions.count(entry)) {
        *error = std::string("entry point ") + entry + " not found";
        return false;
    }
    std::set<std::string> names, members;
    reach(parser, entry, &names, &members);
    info->stage = stage;
    info->constants.clear();
    uint16_t nextRegister = 0;
    std::set<int> taken;
    // Reserves the explicit units of used samplers before any are chosen freely. Otherwise, with
    // sampler a declared without a binding and b after it with binding 0, a would take unit 0
    // first; this way it gets 1.
    for (const Uniform& u : parser.uniforms)
        if (u.info.sampler && u.binding >= 0 && names.count(u.name))
            for (int e = 0; e < u.info.type.elements; ++e)
                taken.insert(u.binding + e);
    int nextSampler = 0;
    for (const Uniform& u : parser.uniforms) {
        D3D9ShaderConstant c;
        c.name = u.name;
        c.type = u.info.type;
        // Marks members on this constant's own copy of the type; the parser's uniform stays as it
        // was.
        markMembers(&c.type, members);
        bool used = names.count(u.name) != 0;
        if (u.info.sampler) {
            c.regSet = D3D9REG_SAMPLER;
            if (used) {
                int unit = u.binding;
                if (unit < 0) {
                    // Steps past units that are reserved or were handed out in an earlier round.
                    while (taken.count(nextSampler))
                        ++nextSampler;
                    unit = nextSampler;
                    for (int e = 0; e < c.type.elements; ++e)
                        taken.insert(unit + e);
                }
                c.regIndex = static_cast<uint16_t>(unit);
                c.regCount = c.type.elements;
            }
        } else {
            c.regSet =
                D3D9REG_FLOAT4;  // every number, bools and ints too, lives in the float register file
            if (used) {
                // Unused uniforms take no number, so the used ones lie without gaps. A used mat4,
                // vec3 and float[2] get registers 0 to 3, 4, and 5 to 6, and the next free one is
                // 7.
                c.regIndex = nextRegister;
                c.regCount = static_cast<uint16_t>(c.type.regsPerElement * c.type.elements);
                nextRegister = static_cast<uint16_t>(nextRegister + c.regCount);
            }
        }
        info->constants.push_back(c);
    }
    // The sizes of the float register files of shader model 3. nextRegister is a count here, so a
    // vertex shader that uses exactly 256 still passes.
    uint16_t limit = stage == D3D9_STAGE_VERTEX ? 256 : 224;
    if (nextRegister > limit) {
        *error = "too many constant registers (" + std::to_string(nextRegister) + ")";
        return false;
    }
    // Functions the entry cannot reach are left out (another stage's entry
    // of the same text need not compile in this one); lines are kept.
    for (const auto& f : parser.functions) {
        // The entry needs its own test because names holds just what is mentioned inside the
        // bodies searched, and nothing need mention the entry itself.
        if (f.first == entry || names.count(f.first))
            continue;
        // Overwriting with spaces keeps all offsets, so the ranges of the functions still to come
        // remain right.
        for (size_t i = f.second.textBegin; i < f.second.textEnd && i < text.size(); ++i)
            if (text[i] != '\n')
                text[i] = ' ';
    }
    std::string body = std::string(entry) == "main" ? text : replaceIdentifier(text, entry, "main");
    // The #line directive restarts the count after the added lines, so compiler messages refer to
    // lines of the source.
    info->glsl = version + defineLines + "#line 1\n" + body;
    return true;
}

namespace {

// What a constant handle points to: a top-level constant, a struct member or an array element,
// with the registers it covers. A register count of 0 marks one the shader does not use.
struct Node {
    std::string name;
    // Points into the type tree of the table's info_, so that tree must not change while nodes
    // exist.
    const D3D9ShaderType* type;  // of the whole constant (elements > 1 for arrays)
    bool element;                // one element of an array: type's element count is 1
    uint16_t regSet, regIndex, regCount;
};

// Answers questions about a shader's constants and writes their values to the device. A handle is
// the address of a Node owned by this table, so handles end with the table. Top-level nodes are
// made at once, members and elements when first asked for. The setters find the node, lay the
// values out as registers and pass them to write.
class ConstantTable final : public ID3DXConstantTable {
public:
    ConstantTable(std::vector<uint8_t> blob, D3D9ShaderInfo info)
        : blob_(std::move(blob)), info_(std::move(info)) {
        // Reads info_ and not the parameter, which has been moved from and whose types would not
        // outlive the constructor.
        for (const D3D9ShaderConstant& c : info_.constants)
            top_.push_back(add({c.name, &c.type, false, c.regSet, c.regIndex, c.regCount}));
    }
    DWORD AddRef() override { return ++refs_; }
    DWORD Release() override {
        DWORD left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    void* GetBufferPointer() override { return blob_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(blob_.size()); }
    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override {
        if (!desc)
            return D3DERR_INVALIDCALL;
        desc->Creator = "quarn glsl";
        desc->Version =
            info_.stage == D3D9_STAGE_VERTEX ? D3DVS_VERSION(3, 0) : D3DPS_VERSION(3, 0);
        desc->Constants = static_cast<UINT>(info_.constants.size());
        return D3D_OK;
    }
    HRESULT GetConstantDesc(D3DXHANDLE handle, D3DXCONSTANT_DESC* desc, UINT* count) override {
        Node* n = resolve(handle);
        if (!n || !desc)
            return D3DERR_INVALIDCALL;
        const D3D9ShaderType& t = *n->type;
        *desc = {};
        // The name belongs to the node, so the pointer is good for as long as the table lives.
        desc->Name = n->name.c_str();
        desc->RegisterSet = static_cast<D3DXREGISTER_SET>(n->regSet);
        desc->RegisterIndex = n->regIndex;
        desc->RegisterCount = n->regCount;
        desc->Class = static_cast<D3DXPARAMETER_CLASS>(t.cls);
        desc->Type = static_cast<D3DXPARAMETER_TYPE>(t.type);
        desc->Rows = t.rows;
        desc->Columns = t.cols;
        desc->Elements = n->element ? 1 : t.elements;
        desc->StructMembers = static_cast<UINT>(t.members.size());
        // Four floats of four bytes per register: a mat4 gives 64, and a vec3 gives 16 because it
        // fills a whole register.
        desc->Bytes = 4u * t.regsPerElement * 4u * desc->Elements;
        if (count)
            *count = 1;
        return D3D_OK;
    }
    UINT GetSamplerIndex(D3DXHANDLE handle) override {
        Node* n = resolve(handle);
        return n && n->regSet == D3D9REG_SAMPLER ? n->regIndex : UINT(-1);
    }
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override {
        // Without a parent the index runs over the top-level constants in declaration order; with
        // one, over the parent's members.
        if (!parent)
            return index < top_.size() ? handleOf(top_[index]) : nullptr;
        Node* p = resolve(parent);
        if (!p || index >= p->type->members.size())
            return nullptr;
        return member(p, p->type->members[index]);
    }
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override {
        if (!name)
            return nullptr;
        if (!parent) {
            for (Node* n : top_)
                if (n->name == name)
                    return handleOf(n);
            return nullptr;
        }
        Node* p = resolve(parent);
        if (!p)
            return nullptr;
        // Compares one level of names, so a nested member is reached by one call per level, not by
        // a dotted path.
        for (const D3D9ShaderMember& m : p->type->members)
            if (m.name == name)
                return member(p, m);
        return nullptr;
    }
    D3DXHANDLE GetConstantElement(D3DXHANDLE handle, UINT index) override {
        Node* n = resolve(handle);
        // An element cannot be indexed again. A constant that is not an array has one element, so
        // index 0 works for it.
        if (!n || n->element || index >= n->type->elements)
            return nullptr;
        // Full names such as lights[1] key the cache, so asking twice gives the same handle and
        // adds no second node.
        std::string key = n->name + "[" + std::to_string(index) + "]";
        auto found = byKey_.find(key);
        if (found != byKey_.end())
            return handleOf(found->second);
        // A sampler element takes one unit; any other element its registers.
        uint16_t per = n->regSet == D3D9REG_SAMPLER ? 1 : n->type->regsPerElement;
        // For a mat4 array at register 10, element 2 starts at 10 + 2 * 4 = 18 and covers 4
        // registers. If the array is unused, its elements keep a count of 0.
        Node* e =
            add({key, n->type, true, n->regSet, static_cast<uint16_t>(n->regIndex + index * per),
                 static_cast<uint16_t>(n->regCount ? per : 0)});
        byKey_[key] = e;
        return handleOf(e);
    }
    HRESULT SetDefaults(IDirect3DDevice9*) override { return D3D_OK; }
    HRESULT SetBool(IDirect3DDevice9* d, D3DXHANDLE h, BOOL v) override {
        return SetInt(d, h, v ? 1 : 0);
    }
    HRESULT SetInt(IDirect3DDevice9* d, D3DXHANDLE h, INT v) override {
        return SetIntArray(d, h, &v, 1);
    }
    HRESULT SetIntArray(IDirect3DDevice9* d, D3DXHANDLE h, const INT* v, UINT count) override {
        if (!v)
            return D3DERR_INVALIDCALL;
        // Integers are turned into floats because the numeric constants live in float registers;
        // beyond 2^24 in size they may be rounded.
        std::vector<float> f(v, v + count);
        return SetFloatArray(d, h, f.data(), count);
    }
    HRESULT SetFloat(IDirect3DDevice9* d, D3DXHANDLE h, FLOAT v) override {
        return SetFloatArray(d, h, &v, 1);
    }
    HRESULT SetFloatArray(IDirect3DDevice9* d, D3DXHANDLE h, const FLOAT* v, UINT count) override {
        Node* n = resolve(h);
        if (!n || !v || !d)
            return D3DERR_INVALIDCALL;
        // A constant the shader does not use is accepted and nothing is written, so callers need
        // not check for it. Samplers are treated alike.
        if (!n->regCount || n->regSet == D3D9REG_SAMPLER)
            return D3D_OK;
        const D3D9ShaderType& t = *n->type;
        // Starts at zero, so components the caller gives no value for are written as 0.
        std::vector<float> regs(size_t(n->regCount) * 4, 0.0f);
        UINT used;
        if (t.cls == D3D9PC_SCALAR || t.cls == D3D9PC_VECTOR) {
            // one register per element, its first `cols` components from the array
            UINT cols = t.cols ? t.cols : 1;
            for (UINT i = 0; i < count; ++i) {
                // With cols = 3, value 4 goes to register 1, component 1. A float array puts each
                // value in the first component of its own register.
                UINT reg = i / cols, comp = i % cols;
                if (reg >= n->regCount)
                    break;
                regs[reg * 4 + comp] = v[i];
            }
            // Rounded up, so a partly filled last register is written too: 4 values for a vec3
            // array use 2 registers.
            used = (count + cols - 1) / cols;
        } else {
            // Matrices and structs take the values as they come, four to a register, with no
            // transposing; SetMatrixArray is the call that transposes.
            for (UINT i = 0; i < count && i < regs.size(); ++i)
                regs[i] = v[i];
            used = (count + 3) / 4;
        }
        // Cut to the constant's own registers, so a count that is too large cannot overwrite the
        // next constant.
        return write(d, n, regs.data(), std::min<UINT>(used, n->regCount));
    }
    HRESULT SetVector(IDirect3DDevice9* d, D3DXHANDLE h, const D3DXVECTOR4* v) override {
        return SetVectorArray(d, h, v, 1);
    }
    HRESULT SetVectorArray(IDirect3DDevice9* d, D3DXHANDLE h, const D3DXVECTOR4* v,
                           UINT count) override {
        Node* n = resolve(h);
        if (!n || !v || !d)
            return D3DERR_INVALIDCALL;
        if (!n->regCount || n->regSet == D3D9REG_SAMPLER)
            return D3D_OK;
        // A D3DXVECTOR4 has the size and layout of one register, so the array is passed on without
        // a copy.
        return write(d, n, reinterpret_cast<const float*>(v), std::min<UINT>(count, n->regCount));
    }
    HRESULT SetMatrix(IDirect3DDevice9* d, D3DXHANDLE h, const D3DXMATRIX* m) override {
        return SetMatrixArray(d, h, m, 1);
    }
    HRESULT SetMatrixArray(IDirect3DDevice9* d, D3DXHANDLE h, const D3DXMATRIX* m,
                           UINT count) override {
        Node* n = resolve(h);
        if (!n || !m || !d)
            return D3DERR_INVALIDCALL;
        if (!n->regCount || n->regSet == D3D9REG_SAMPLER)
            return D3D_OK;
        const D3D9ShaderType& t = *n->type;
        UINT per = t.regsPerElement ? t.regsPerElement : 1;
        UINT rows = t.cls == D3D9PC_MATRIX_COLUMNS ? t.rows : 4;
        // Whole elements alone are written: the division drops registers that do not make up a
        // full one.
        UINT elements = std::min<UINT>(count, n->regCount / per);
        const float* src = reinterpret_cast<const float*>(m);
        std::vector<float> regs(size_t(elements) * per * 4, 0.0f);
        for (UINT e = 0; e < elements; ++e) {
            const float* mm = src + e * 16;  // row-major 4x4
            // Transposes: register c receives column c of the row-major matrix. A translation in
            // m[3][0] to m[3][2] thus ends up in the last component of registers 0 to 2. For a
            // mat3 rows is 3, and that component stays 0.
            for (UINT c = 0; c < per; ++c)
                for (UINT r = 0; r < rows && r < 4; ++r)
                    regs[(e * per + c) * 4 + r] = mm[r * 4 + c];
        }
        return write(d, n, regs.data(), elements * per);
    }

private:
    // Nodes are kept in a deque because adding to its end leaves the existing ones where they are;
    // in a vector they could move, and handles already given out would dangle.
    Node* add(Node n) {
        nodes_.push_back(n);
        Node* p = &nodes_.back();
        known_.insert(p);
        return p;
    }
    static D3DXHANDLE handleOf(Node* n) { return reinterpret_cast<D3DXHANDLE>(n); }
    // A handle, or a constant's name given in place of one.
    Node* resolve(D3DXHANDLE h) {
        if (!h)
            return nullptr;
        Node* n = reinterpret_cast<Node*>(const_cast<char*>(h));
        // The address is looked up before it is read through, since h may be plain text. Text is
        // compared with the top-level names alone.
        if (known_.count(n))
            return n;
        for (Node* t : top_)
            if (t->name == h)
                return t;
        return nullptr;
    }
    D3DXHANDLE member(Node* parent, const D3D9ShaderMember& m) {
        std::string key = parent->name + "." + m.name;
        auto found = byKey_.find(key);
        if (found != byKey_.end())
            return handleOf(found->second);
        // A member has registers just when its parent has and the shader mentions the member's
        // name. For a parent at register 9, a member at offset 2 starts at 11.
        bool used = parent->regCount && m.used;
        Node* n = add({key, &m.type, false, parent->regSet,
                       static_cast<uint16_t>(parent->regIndex + m.regOffset),
                       static_cast<uint16_t>(used ? m.type.regsPerElement * m.type.elements : 0)});
        byKey_[key] = n;
        return handleOf(n);
    }
    HRESULT write(IDirect3DDevice9* d, Node* n, const float* regs, UINT count) {
        if (!count)
            return D3D_OK;
        // The stages have separate register files, so the same index means different registers in
        // each.
        return info_.stage == D3D9_STAGE_VERTEX
                   ? d->SetVertexShaderConstantF(n->regIndex, regs, count)
                   : d->SetPixelShaderConstantF(n->regIndex, regs, count);
    }

    std::vector<uint8_t> blob_;
    D3D9ShaderInfo info_;
    std::deque<Node> nodes_;
    // The addresses that resolve accepts as handles.
    std::set<Node*> known_;
    std::vector<Node*> top_;
    // Members and elements made so far, under full names such as lights[1].pos.
    std::map<std::string, Node*> byKey_;
    DWORD refs_ = 1;
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD bytes, ID3DXBuffer** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = new Buffer(std::vector<uint8_t>(bytes, 0));
    return D3D_OK;
}

HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* defines, ID3DXInclude*,
                          const char* entry, const char* profile, DWORD, ID3DXBuffer** shader,
                          ID3DXBuffer** errors, ID3DXConstantTable** table) {
    // Outputs are cleared before any check, so after a failure the caller finds null in the shader
    // and table pointers.
    if (shader)
        *shader = nullptr;
    if (errors)
        *errors = nullptr;
    if (table)
        *table = nullptr;
    // Common exit for errors: prints the message, hands it over as text if the caller asked for
    // it, and returns E_FAIL. The caller owns that buffer.
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "D3DXCompileShader (%s, %s): %s\n", entry ? entry : "?",
                     profile ? profile : "?", message.c_str());
        if (errors)
            *errors = textBuffer(message);
        return E_FAIL;
    };
    if (!source || !entry || !profile)
        return fail("missing source, entry point or profile");
    D3D9ShaderStage stage;
    // The prefix alone chooses the stage; the version after it has no effect on the result.
    if (std::strncmp(profile, "vs_", 3) == 0)
        stage = D3D9_STAGE_VERTEX;
    else if (std::strncmp(profile, "ps_", 3) == 0)
        stage = D3D9_STAGE_PIXEL;
    else
        return fail(std::string("unknown profile ") + profile);
    // A length of 0 means the source ends at its terminating zero.
    std::string text(source, length ? length : std::strlen(source));
    D3D9ShaderInfo info;
    std::string error;
    if (!d3dxCompileGlsl(text, defines, entry, stage, &info, &error))
        return fail(error);
    std::vector<uint8_t> blob = d3d9EncodeShaderBlob(info);
    if (table)
        *table = new ConstantTable(blob, info);
    // Must follow the table's creation: the table takes a copy of blob, and this line moves the
    // bytes away.
    if (shader)
        *shader = new Buffer(std::move(blob));
    return D3D_OK;
}

HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** table) {
    if (!function || !table)
        return D3DERR_INVALIDCALL;
    *table = nullptr;
    D3D9ShaderInfo info;
    // On failure the table pointer is already null, and the caller gets an error instead of an
    // empty table.
    if (!d3d9DecodeShaderBlob(function, &info))
        return D3DERR_INVALIDCALL;
    // The caller passes a bare pointer, so the size is worked out from the blob. The table then
    // keeps its own copy of the bytes and does not depend on function afterwards.
    size_t size = d3d9ShaderBlobSize(function);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(function);
    *table = new ConstantTable(std::vector<uint8_t>(bytes, bytes + size), std::move(info));
    return D3D_OK;
}
