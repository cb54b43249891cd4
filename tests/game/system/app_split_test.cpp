/*
 * Feeds command-line text to gsSplitCommandLine and argument lists to gsJoinCommandLine, and
 * checks both against tables. The join tests send the rebuilt line back through the splitter, so a
 * line is judged by what it splits into and not by its exact text. The entries point into the
 * caller's buffer, so that string must outlive the reading, and only the pointer array is freed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/flow/gs_app.h"

namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> args;  // after entry 0
};

// A quote opens a phrase only at the start of an entry, and its closing quote ends the entry even
// without a space: "x"y z gives x, y and z, while mid"quote keeps its quote. A phrase left open
// runs to the end of the line.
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
    // Entry 0 is the fixed program name, so even an empty line counts 1. A wrong count stops the
    // test here, before the loop indexes c.args.
    ASSERT_EQ(argc, static_cast<int>(c.args.size()) + 1);
    EXPECT_STREQ(argv[0], "Morwell Application");
    for (int i = 1; i < argc; ++i) {
        EXPECT_EQ(argv[i], c.args[i - 1]) << "entry " << i;
        // Entries live in the command-line buffer itself.
        EXPECT_GE(argv[i], buffer.data());
        // The end itself is allowed, since an empty last entry may point at the terminator.
        EXPECT_LE(argv[i], buffer.data() + buffer.size());
    }
    std::free(argv);
}

INSTANTIATE_TEST_SUITE_P(Lines, SplitCommandLine, ::testing::ValuesIn(splitCases));

struct JoinCase {
    std::vector<std::string> args;   // as main gets them, after the program
    std::vector<std::string> split;  // what the rebuilt line splits into
    // Counted per argument, not per quote: say "hi" holds two quotes and warns once, the lone
    // quote warns again, which makes 2.
    int warnings;
};

const JoinCase joinCases[] = {
    {{}, {}, 0},
    {{"one", "two"}, {"one", "two"}, 0},
    {{"with space", "", "  lead"}, {"with space", "", "  lead"}, 0},
    {{"mid\"quote", "end\"", "a\"b\"c"}, {"mid\"quote", "end\"", "a\"b\"c"}, 0},
    {{"tab\there", "\\back\\slash"}, {"tab\there", "\\back\\slash"}, 0},
    // Not carried as they are: passed without their quotes.
    {{"\"lead", "x"}, {"lead", "x"}, 1},
    {{"say \"hi\"", "\"", "y"}, {"say hi", "", "y"}, 2},
};

class JoinCommandLine : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinCommandLine, SplitsBackIntoTheArguments) {
    const JoinCase& c = GetParam();
    std::vector<char*> argv = {const_cast<char*>("quarn")};
    for (const std::string& a : c.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    ::testing::internal::CaptureStderr();
    std::string line = gsJoinCommandLine(static_cast<int>(argv.size()), argv.data());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    int warnings = 0;
    for (size_t at = errors.find("main: "); at != std::string::npos;
         at = errors.find("main: ", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, c.warnings) << errors;

    char** split = nullptr;
    const int argc = gsSplitCommandLine(line.data(), &split);
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(argc, static_cast<int>(c.split.size()) + 1) << line;
    for (int i = 1; i < argc; ++i)
        EXPECT_EQ(split[i], c.split[i - 1]) << "entry " << i;
    std::free(split);
}

INSTANTIATE_TEST_SUITE_P(Arguments, JoinCommandLine, ::testing::ValuesIn(joinCases));

}  // namespace
