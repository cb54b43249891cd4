// The zone-2 boss act in the real program on the sample data: the hero runs
// right and stops before the arena, whose bumper block (type 146 at x 1064,
// a bar 96 x 28 px) must be made from the bumper set the act builds once and
// drawn above him. The run lasts some 30 s under the sanitizers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_act.h"

namespace {

// Pad frames from the act's set-up: the run, a jump, the landing at about
// x 944 and a rest while the camera moves on.
constexpr int kShotFrame = 400;
constexpr const char* kPad =
    "await title: press start\nhold 0x10 3\n"
    "await title: menu\nhold 0x1000 3\n"
    "await stage 7 set up\n"
    "hold 0x8 222\nhold 0x1008 25\nhold 0x8 80\nhold 0 120\n";

uint32_t u32At(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// The colour of pixel (x, y) from the top left of a 24-bit bottom-up BMP.
uint32_t pixelAt(const std::string& bmp, uint32_t x, uint32_t y) {
    const uint32_t width = u32At(bmp, 18);
    const uint32_t height = u32At(bmp, 22);
    const size_t row = (width * 3 + 3) & ~3u;
    const size_t at = 54 + (height - 1 - y) * row + x * 3;
    return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
           uint32_t(uint8_t(bmp[at + 2])) << 16;
}

class BumperBlockRun : public ProgramRun {};

TEST_F(BumperBlockRun, TheZone2BossActMakesAndDrawsItsBumperBlocks) {
    ASSERT_TRUE(dkWriteSample(workDir));
    // The act's blocks hang above the view of a hero on the floor (the
    // fight's climb needs them high): here they come down to y 200, where a
    // shot of the hero before the arena holds them.
    const DkAct* zone2boss = dkFindAct("zone2boss");
    ASSERT_NE(zone2boss, nullptr);
    DkAct act = *zone2boss;
    for (DkMapEvent& e : act.objects.events)
        if (e.type == 146 || e.type == 147)
            e.y = 200;
    const DkBytes map = dkWriteActArchive(act);
    ASSERT_FALSE(map.empty());
    std::ofstream(workDir + "/G_ZONE2/MAP/ZONE2BOSS_MAP.KYB", std::ios::binary)
        .write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size()));
    const std::string pad = workDir + "/pad.txt";
    const std::string trace = workDir + "/trace.txt";
    const std::string shot = workDir + "/shot.bmp";
    std::ofstream(pad) << kPad;
    const pid_t pid =
        start(scriptedPlay(pad, trace,
                           {{"QUARN_TEST_START_STAGE", "7"},
                            {"QUARN_TEST_SCREENSHOT", std::to_string(kShotFrame) + ":" + shot}}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!outputHas("frame " + std::to_string(kShotFrame) + " saved") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string log = readFile(output);
    EXPECT_EQ(log.find("nothing is made"), std::string::npos) << log;
    EXPECT_EQ(log.find("player: dead"), std::string::npos) << "the jump missed:\n" << log;

    // The bar spans about x 531-851 of the 1280 x 720 shot, from its top
    // edge down to y 93; the sky beside it is black.
    const std::string bmp = readFile(shot);
    ASSERT_GT(bmp.size(), 54u) << log;
    ASSERT_EQ(u32At(bmp, 18), 1280u);
    ASSERT_EQ(u32At(bmp, 22), 720u);
    for (uint32_t x : {560u, 690u, 820u})
        EXPECT_NE(pixelAt(bmp, x, 30), 0u) << "the bar at x " << x;
    EXPECT_EQ(pixelAt(bmp, 500, 30), 0u) << "left of the bar";
    EXPECT_EQ(pixelAt(bmp, 900, 30), 0u) << "right of the bar";
}

}  // namespace
