// The game's layer rule, read from the sources: the base includes only itself
// and the shared records; the object system adds the base; the shared records
// include only each other. Anything higher reaches them through hooks. Above
// them the world folders, then the front end and online, then the flow: a file
// includes its own layer or lower, or one of the listed services of a higher
// layer; in the stage world only the kind registries name gimmicks and enemies,
// but for the listed uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// The services of a higher layer that lower folders call by their headers, as
// docs/architecture.md lists them: the header and the folders that may include it.
struct UpwardService {
    const char* header;
    std::vector<std::string> from;
};
const std::vector<UpwardService>& upwardServices() {
    static const std::vector<UpwardService> kServices = {
        {"game/flow/gm_sstage.h", {"game/player/", "game/gimmick/", "game/demo/"}},
        {"game/flow/gm_ending.h", {"game/player/", "game/gimmick/"}},
        {"game/flow/gm_load_wait.h", {"game/gimmick/", "game/enemy/", "game/demo/"}},
        {"game/flow/gm_main.h", {"game/stage/", "game/enemy/"}},
        {"game/flow/gm_clear_demo.h", {"game/stage/gm_stage_build.cpp"}},
        {"game/flow/gm_over.h", {"game/stage/gm_stage_build.cpp"}},
        {"game/flow/gm_cutscene.h", {"game/stage/registry/"}},
        {"game/online/gs_achieve.h", {"game/player/", "game/gimmick/", "game/enemy/"}},
        {"game/demo/dm_ending.h", {"game/stage/registry/"}},
    };
    return kServices;
}

bool isListedService(const std::string& file, const std::string& inc) {
    for (const UpwardService& s : upwardServices())
        if (inc == s.header && startsWithAny(file, s.from))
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

TEST(GameLayers, EveryFolderIncludesItsLayerOrLowerButTheListedServices) {
    const fs::path root = QUARN_TEST_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "game/flow"));
    std::vector<std::string> wrong;
    for (const fs::path& path : gameSources(root)) {
        const std::string file = fs::relative(path, root).string();
        const int own = layerOf(file);
        EXPECT_GE(own, 0) << file << " lies in no layer";
        for (const std::string& inc : gameIncludes(path))
            if (layerOf(inc) > own && !isListedService(file, inc))
                wrong.push_back(file + " -> " + inc);
    }
    EXPECT_TRUE(wrong.empty()) << joined(wrong);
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
