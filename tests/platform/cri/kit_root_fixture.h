// A data root of its own, made the working directory for the test, with the
// kit's messages recorded and the file system started on request.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/cri/cri.h"

class KitRootTest : public testing::Test {
protected:
    explicit KitRootTest(const char* rootPrefix) : rootPrefix_(rootPrefix) {}

    void SetUp() override {
        previous_ = std::filesystem::current_path();
        root_ = std::filesystem::temp_directory_path() / (rootPrefix_ + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::filesystem::current_path(root_);
        messages().clear();
        criErr_SetCallback(recordMessage);
    }
    void TearDown() override {
        if (criFs_IsInitialized()) {
            criFs_Finalize();
        }
        criErr_SetCallback(nullptr);
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
    }
    void startFs() {
        const CriFsConfig config{0, 16, 16, 2, 16, 0, 16, 16, 256};
        CriSint32 size = 0;
        ASSERT_EQ(CRIERR_OK, criFs_CalculateWorkSize(&config, &size));
        fsWork_.resize(static_cast<size_t>(size));
        ASSERT_EQ(CRIERR_OK, criFs_Initialize(&config, fsWork_.data(), size));
    }
    // Polls the loader until its load is over (or five seconds pass).
    static CriFsLoaderStatus waitLoader(CriFsLoaderHn loader) {
        CriFsLoaderStatus status = CRIFSLOADER_STATUS_LOADING;
        for (int i = 0; i < 5000 && status == CRIFSLOADER_STATUS_LOADING; ++i) {
            criFsLoader_GetStatus(loader, &status);
            if (status == CRIFSLOADER_STATUS_LOADING) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return status;
    }
    // The kit's messages since the test began.
    static std::vector<std::string>& messages() {
        static std::vector<std::string> recorded;
        return recorded;
    }

private:
    static void recordMessage(const CriChar8* message, CriUint32, CriUint32) {
        messages().push_back(message);
    }

    std::string rootPrefix_;
    std::filesystem::path previous_;
    std::filesystem::path root_;
    std::vector<char> fsWork_;
};
