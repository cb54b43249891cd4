#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/system/gs_app.h"

namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> args;  // after entry 0
};

const SplitCase splitCases[] = {
    {"", {}},
    {"   ", {}},
    {"one", {"one"}},
    {"one \"two three\" four", {"one", "two three", "four"}},
    {"  lead   repeated    spaces  ", {"lead", "repeated", "spaces"}},
    {"\"\"", {""}},
    {"a \"\" b", {"a", "", "b"}},
    {"\"", {""}},
    {"\"open phrase", {"open phrase"}},
    {"\"x\"y z", {"x", "y", "z"}},
    {"mid\"quote x", {"mid\"quote", "x"}},
    {"tab\there", {"tab\there"}},  // only the space character separates
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, GivesTheEntriesInOrder) {
    const SplitCase& c = GetParam();
    std::string buffer = c.line;
    char** argv = nullptr;
    const int argc = gsSplitCommandLine(buffer.data(), &argv);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(argc, static_cast<int>(c.args.size()) + 1);
    EXPECT_STREQ(argv[0], "Morwell Application");
    for (int i = 1; i < argc; ++i) {
        EXPECT_EQ(argv[i], c.args[i - 1]) << "entry " << i;
        // Entries live in the command-line buffer itself.
        EXPECT_GE(argv[i], buffer.data());
        EXPECT_LE(argv[i], buffer.data() + buffer.size());
    }
    std::free(argv);
}

INSTANTIATE_TEST_SUITE_P(Lines, SplitCommandLine, ::testing::ValuesIn(splitCases));

}  // namespace
