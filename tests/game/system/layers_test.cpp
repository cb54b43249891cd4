// The game's layer rule, read from the sources: the base includes only itself
// and the shared records; the object system adds the base; the shared records
// include only each other. Above them the world folders, then the front end
// and online, then the flow: a file includes its own layer or lower, and what
// a lower layer needs of a higher one reaches it through hooks that the higher
// one registers; the one exception is the stage build registry, which names
// the cut-scene's and the ending's builds. In the stage world only the kind
// registries name gimmicks and enemies, but for the listed uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gameIncludes(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    const std::string mark = "#include \"game/";
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(mark);
        if (at == std::string::npos || line.find_first_not_of(" \t") != at)
            continue;
        const size_t begin = at + mark.size() - 5;
        const size_t end = line.find('"', begin);
        if (end != std::string::npos)
            out.push_back(line.substr(begin, end - begin));
    }
    return out;
}

bool startsWithAny(const std::string& s, const std::vector<std::string>& prefixes) {
    for (const std::string& p : prefixes)
        if (s.rfind(p, 0) == 0)
            return true;
    return false;
}

TEST(GameLayers, BaseObjectSystemAndSharedRecordsIncludeNothingAbove) {
    const fs::path root = QUARN_TEST_SOURCE_DIR;
    struct Layer {
        const char* folder;
        std::vector<std::string> allowed;
    };
    const Layer layers[] = {
        {"game/include", {"game/include/"}},
        {"game/system/core", {"game/include/", "game/system/core/"}},
        {"game/system/object", {"game/include/", "game/system/core/", "game/system/object/"}},
    };
    std::vector<std::string> wrong;
    for (const Layer& layer : layers) {
        ASSERT_TRUE(fs::is_directory(root / layer.folder)) << layer.folder;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / layer.folder))
            for (const std::string& inc : gameIncludes(e.path()))
                if (!startsWithAny(inc, layer.allowed))
                    wrong.push_back(fs::relative(e.path(), root).string() + " -> " + inc);
    }
    std::string list;
    for (const std::string& w : wrong)
        list += w + "\n";
    EXPECT_TRUE(wrong.empty()) << list;
}

// The layer of a file or include path under game/, lowest 0; -1 outside.
int layerOf(const std::string& path) {
    struct Folder {
        const char* prefix;
        int layer;
    };
    static const Folder kFolders[] = {
        {"game/include/", 0}, {"game/system/core/", 1}, {"game/system/object/", 2},
        {"game/stage/", 3},   {"game/player/", 3},      {"game/gimmick/", 3},
        {"game/enemy/", 3},   {"game/demo/", 4},        {"game/online/", 4},
        {"game/flow/", 5},
    };
    for (const Folder& f : kFolders)
        if (path.rfind(f.prefix, 0) == 0)
            return f.layer;
    return -1;
}

// The only upward includes: the stage build registry names the builds of
// every stage, the cut-scene's and the ending's among them, as
// docs/architecture.md lists them. Everything else a lower layer needs of a
// higher one goes through the hooks the higher one registers.
struct UpwardInclude {
    const char* from;  // a folder or a file
    const char* header;
};
const std::vector<UpwardInclude>& registryIncludes() {
    static const std::vector<UpwardInclude> kIncludes = {
        {"game/stage/registry/gm_stage_build_table.cpp", "game/flow/gm_cutscene.h"},
        {"game/stage/registry/gm_stage_build_table.cpp", "game/demo/dm_ending.h"},
    };
    return kIncludes;
}

bool isRegistryInclude(const std::string& file, const std::string& inc) {
    for (const UpwardInclude& u : registryIncludes())
        if (inc == u.header && file == u.from)
            return true;
    return false;
}

std::vector<fs::path> gameSources(const fs::path& root) {
    std::vector<fs::path> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / "game"))
        if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h"))
            out.push_back(e.path());
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string list;
    for (const std::string& w : lines)
        list += w + "\n";
    return list;
}

TEST(GameLayers, EveryFolderIncludesItsLayerOrLowerButTheBuildRegistry) {
    const fs::path root = QUARN_TEST_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "game/flow"));
    std::vector<std::string> wrong;
    for (const fs::path& path : gameSources(root)) {
        const std::string file = fs::relative(path, root).string();
        const int own = layerOf(file);
        EXPECT_GE(own, 0) << file << " lies in no layer";
        for (const std::string& inc : gameIncludes(path))
            if (layerOf(inc) > own && !isRegistryInclude(file, inc))
                wrong.push_back(file + " -> " + inc);
    }
    EXPECT_TRUE(wrong.empty()) << joined(wrong);
}

// A hook left unregistered does nothing without a word, so every setter of the
// play hooks is called where the game registers them.
TEST(GameLayers, TheGameRegistersEveryPlayHook) {
    const fs::path root = QUARN_TEST_SOURCE_DIR;
    const auto text = [&](const char* file) {
        std::ifstream in(root / file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string hooks = text("game/stage/gm_play_hooks.h");
    const std::string registration = text("game/flow/gs_hooks.cpp");
    ASSERT_FALSE(hooks.empty());
    int setters = 0;
    const std::string mark = "void gmPlaySet";
    for (size_t at = hooks.find(mark); at != std::string::npos; at = hooks.find(mark, at + 1)) {
        const std::string name = hooks.substr(at + 5, hooks.find('(', at) - at - 5);
        ++setters;
        EXPECT_NE(registration.find(name + "("), std::string::npos) << name << " is never called";
    }
    EXPECT_GE(setters, 5);
}

TEST(GameLayers, OnlyTheKindRegistriesOfTheStageWorldNameGimmicksAndEnemies) {
    const fs::path root = QUARN_TEST_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "game/stage/registry"));
    // The listed uses outside the registries: the record types' activation
    // ranges, the plain objects of the HUD and of the act screens' sprites,
    // the running slot machine that the ring emitter centres on, the water
    // slider's set that water decorations take.
    const std::vector<std::pair<std::string, std::string>> listed = {
        {"game/stage/gm_evt.cpp", "game/enemy/gm_ene_com.h"},
        {"game/stage/gm_fix.cpp", "game/gimmick/gm_gimmick.h"},
        {"game/stage/gm_act_screen.cpp", "game/gimmick/gm_gimmick.h"},
        {"game/stage/gm_ring.cpp", "game/gimmick/gm_gmk_slot.h"},
        {"game/stage/gm_deco.cpp", "game/gimmick/gm_gmk_water_slider.h"},
    };
    std::vector<std::string> wrong;
    for (const fs::path& path : gameSources(root)) {
        const std::string file = fs::relative(path, root).string();
        if (file.rfind("game/stage/", 0) != 0 || file.rfind("game/stage/registry/", 0) == 0)
            continue;
        for (const std::string& inc : gameIncludes(path)) {
            if (!startsWithAny(inc, {"game/gimmick/", "game/enemy/"}))
                continue;
            if (std::find(listed.begin(), listed.end(), std::make_pair(file, inc)) == listed.end())
                wrong.push_back(file + " -> " + inc);
        }
    }
    EXPECT_TRUE(wrong.empty()) << joined(wrong);
}

}  // namespace
