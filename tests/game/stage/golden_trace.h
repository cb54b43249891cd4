// Golden traces of the stage tests, kept in tests/game/stage/golden/ and
// written again with QUARN_UPDATE_GOLDEN=1.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Compares a test's text with the stored file of that name and fails the test on any difference;
// with the variable set, even to nothing, it overwrites that file and compares nothing.
inline void compareWithGolden(const std::string& name, const std::string& actual) {
    const std::string path =
        std::string(QUARN_TEST_SOURCE_DIR) + "/tests/game/stage/golden/" + name;
    if (std::getenv("QUARN_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path) << actual;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no golden trace " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == actual)
        return;
    // Directories in the name are cut off; without a slash, npos + 1 wraps to 0 and the whole name
    // stays.
    const std::string written = ::testing::TempDir() + name.substr(name.find_last_of('/') + 1);
    std::ofstream(written) << actual;
    ADD_FAILURE() << "the trace differs from " << path << "; this run's is in " << written;
}
