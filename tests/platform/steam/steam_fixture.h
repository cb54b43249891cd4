// Each test gets a store file of its own in a fresh folder and starts with
// the online layer as at program start.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/steam/steam_layer.h"

class SteamStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn-steam-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/online.db";
        setenv("QUARN_STEAM_STORE", path.c_str(), 1);
        steamTestReset();
    }
    void TearDown() override {
        steamTestReset();
        unsetenv("QUARN_STEAM_STORE");
        std::remove(path.c_str());
        std::remove((path + "-journal").c_str());
        rmdir(dir.c_str());
    }
    STEAM_TEST_SWITCHES& switches() { return *steamTestSwitches(); }

    std::string dir;
    std::string path;
};
