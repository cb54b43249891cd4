#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/win32/windows.h"

namespace {

class NamedMutex : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn-mutex-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        setenv("QUARN_LOCK_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QUARN_LOCK_DIR");
        unlink((dir + "/{TEST-GUID}.lock").c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_F(NamedMutex, SecondHolderSeesAlreadyExistsUntilTheFirstCloses) {
    HANDLE first = CreateMutexA(nullptr, FALSE, "Global\\{TEST-GUID}");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(access((dir + "/{TEST-GUID}.lock").c_str(), F_OK),
              0);  // named after the part after "Global\"

    HANDLE second = CreateMutexA(nullptr, FALSE, "Global\\{TEST-GUID}");
    ASSERT_NE(second, nullptr);  // a handle to the existing mutex, as the system gives
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(second));

    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutexA(nullptr, FALSE, "Global\\{TEST-GUID}");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(third);
}

TEST_F(NamedMutex, AnotherProcessIsRefused) {
    HANDLE held = CreateMutexA(nullptr, FALSE, "Global\\{TEST-GUID}");
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    const pid_t child = fork();
    if (child == 0) {
        CreateMutexA(nullptr, FALSE, "Global\\{TEST-GUID}");
        _exit(GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CloseHandle(held);
}

TEST_F(NamedMutex, MissingFolderOrNameGivesNoHandle) {
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, nullptr), nullptr);
    setenv("QUARN_LOCK_DIR", (dir + "/missing").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Global\\{TEST-GUID}"), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);  // the program then runs unguarded
}

TEST(Handles, ClosingNothingFails) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(Module, FileNameIsTheProgramAndTruncates) {
    char path[4096];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(path).find("mutex_test"),
              std::string(path).size() - std::string("mutex_test").size());
    char small[5];
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), 5u);
    EXPECT_EQ(std::string(small), std::string(path, 4));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

}  // namespace
