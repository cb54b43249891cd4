// The game's layer rule, read from the sources: the base includes only itself
// and the shared records; the object system adds the base; the shared records
// include only each other. Anything higher reaches them through hooks.
#include <gtest/gtest.h>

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

}  // namespace
