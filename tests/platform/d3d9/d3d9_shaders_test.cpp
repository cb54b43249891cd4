// Every GLSL file in shaders/ compiles through D3DXCompileShader and is
// created on the device (Mesa). The standard shader's stages are compiled
// behind the part they share, as the library builds them.
#include "tests/platform/d3d9/d3d9_gl_fixture.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace d3d9test;

namespace {

std::filesystem::path shaderDir() {
    // The path is built from a compile-time macro, so finding the shaders does not depend on a
    // run-time setting.
    return std::filesystem::path(QUARN_TEST_SOURCE_DIR) / "shaders";
}

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an
    // empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stage from the file name: "..._vs.glsl" vertex, "..._ps.glsl" pixel.
const char* profileFor(const std::string& name) {
    // The dot is part of the match, so "fog_vs.glsl" is a vertex file while "fog_vs_common.glsl"
    // names no stage and gets null, which the caller turns into a failure.
    if (name.find("_vs.") != std::string::npos)
        return "vs_3_0";
    if (name.find("_ps.") != std::string::npos)
        return "ps_3_0";
    return nullptr;
}

// Entry points: "void main()" or every "void NameVS()" / "void NamePS()" of the file's stage.
std::vector<std::string> entriesOf(const std::string& text, char stage) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = text.find("void ", at)) != std::string::npos) {
        // Stepping past the five characters of "void " before judging the name lets the loop
        // advance even when a candidate is rejected below.
        at += 5;
        size_t end = at;
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        std::string name = text.substr(at, end - at);
        // Spaces may stand between name and parenthesis, but the list must be exactly "()", so a
        // helper that takes parameters is passed over. The npos test has to come first because
        // compare() throws on a position past the end.
        size_t paren = text.find_first_not_of(" ", end);
        if (paren == std::string::npos || text.compare(paren, 2, "()") != 0)
            continue;
        // More than two characters are required, which also keeps size() - 2 from wrapping. With
        // stage 'v', "SkyVS" counts while "SkyPS" and a bare "VS" do not.
        bool suffix =
            name.size() > 2 && name.compare(name.size() - 2, 2, stage == 'v' ? "VS" : "PS") == 0;
        if (name == "main" || suffix)
            out.push_back(name);
    }
    return out;
}

}  // namespace

TEST_F(GlDevice, EveryShaderFileIsCreatedOnTheDevice) {
    int created = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shaderDir())) {
        std::string name = entry.path().filename().string();
        // The shared part is no stage of its own and is compiled as the prefix of the zu_std_
        // files below.
        if (entry.path().extension() != ".glsl" || name == "zu_std_shared.glsl")
            continue;
        const char* profile = profileFor(name);
        ASSERT_NE(profile, nullptr) << name << " names no stage";
        std::string text = readFile(entry.path());
        // rfind with position 0 can match at the start alone, so this is a prefix test.
        if (name.rfind("zu_std_", 0) == 0)
            text = readFile(shaderDir() / "zu_std_shared.glsl") + text;
        // The profile's first letter, 'v' or 'p', doubles as the stage letter.
        std::vector<std::string> entries = entriesOf(text, profile[0]);
        EXPECT_FALSE(entries.empty()) << name << " has no entry point";
        for (const std::string& e : entries) {
            SCOPED_TRACE(name + " " + e);
            if (profile[0] == 'v') {
                IDirect3DVertexShader9* shader =
                    compile<IDirect3DVertexShader9>(text.c_str(), e.c_str(), profile);
                ASSERT_NE(shader, nullptr);
                shader->Release();
            } else {
                IDirect3DPixelShader9* shader =
                    compile<IDirect3DPixelShader9>(text.c_str(), e.c_str(), profile);
                ASSERT_NE(shader, nullptr);
                shader->Release();
            }
            ++created;
        }
    }
    // Without a minimum, a directory with no shaders would pass with the loop body unused.
    EXPECT_GE(created, 2);
}

TEST_F(GlDevice, GlslErrorsFailAtShaderCreation) {
    const char* broken =
        "#version 450 core\nlayout(location = 0) out vec4 o_Color;\nvoid BadPS() { o_Color = nope; "
        "}\n";
    // nope is undeclared, yet compiling returns D3D_OK: the body's GLSL is judged when the shader
    // is created on the device, and the error shows up there.
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXCompileShader(broken, UINT(std::strlen(broken)), nullptr, nullptr, "BadPS",
                                "ps_3_0", 0, &code, nullptr, nullptr),
              D3D_OK);
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(
        device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(shader, nullptr);
    code->Release();
}
