// The real program booting on the sample data tree under the display the
// tests run on, its scene switches traced by the sequencer's test hook.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

// The boot on the sample data: scene 1 builds the shaders and runs its steps,
// then leaves for the maker logo. The frame limit ends a boot that never
// gets there; once it has, the program is ended in order.
TEST_F(ProgramRun, BootsOnTheSampleDataIntoTheMakerLogo) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                             {"QUARN_TEST_CLOSE_AFTER_FRAMES", "3600"},
                             {"QUARN_TEST_SCENE_TRACE", "1"},
                             {"QUARN_STEAM_STORE", workDir + "/online.db"}});
    EXPECT_TRUE(waitForOutput("scene 1 -> 2\n", std::chrono::seconds(90)));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string text = readFile(output);
    const size_t boot = text.find("scene 0 -> 1\n");
    const size_t logo = text.find("scene 1 -> 2\n");
    ASSERT_NE(boot, std::string::npos) << text;
    ASSERT_NE(logo, std::string::npos) << text;
    EXPECT_LT(boot, logo);
    EXPECT_EQ(text.find("kyFile:"), std::string::npos) << text;
}

// The title waits for start: without input the boot reaches it and its
// backdrop and opening load and build without a complaint.
TEST_F(ProgramRun, ReachesTheTitleFromTheSampleAndBuildsItsBackdrop) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                             {"QUARN_TEST_CLOSE_AFTER_FRAMES", "2400"},
                             {"QUARN_TEST_SCENE_TRACE", "1"},
                             {"QUARN_STEAM_STORE", workDir + "/online.db"}});
    EXPECT_TRUE(waitForOutput("scene 13 -> 3\n", std::chrono::seconds(120)));
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(120)), 0) << readFile(output);
    const std::string text = readFile(output);
    for (const char* complaint : {"kyFile:", "is not loaded", "gmStage", "refused", "missing",
                                  "DM_TOP", "TITLE_MAIN", "kyShaderLoadPending"})
        EXPECT_EQ(text.find(complaint), std::string::npos) << complaint << "\n" << text;
}

// On to the first act, through the title's start and new game (scripted
// keys): the stage loader reads every file of stage 0 from the sample, the
// stage builds (the effect sets' textures and models on the draw thread) and
// the game main sets the act up; the act screens find the cockpit. Ended in
// order, nothing is left behind.
TEST_F(ProgramRun, LoadsAndBuildsStageZeroFromTheSampleAndSetsTheActUp) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string keys = workDir + "/keys.txt";
    std::ofstream(keys).close();
    const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                             {"QUARN_TEST_CLOSE_AFTER_FRAMES", "7200"},
                             {"QUARN_TEST_SCENE_TRACE", "1"},
                             {"QUARN_TEST_KEYS", keys},
                             {"QUARN_STEAM_STORE", workDir + "/online.db"}});
    for (const auto& [line, key] :
         {std::pair<const char*, const char*>{"title: press start\n", "Return"},
          {"title: menu\n", "Z"}}) {
        EXPECT_TRUE(waitForOutput(line, std::chrono::seconds(120))) << line;
        std::ofstream(keys, std::ios::app) << "press " << key << " 3\n";
    }
    EXPECT_TRUE(waitForOutput("stage 0 set up\n", std::chrono::seconds(120)));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string text = readFile(output);
    const size_t play = text.find("scene 3 -> 6\n");
    ASSERT_NE(play, std::string::npos) << text;
    EXPECT_LT(play, text.find("stage 0 set up\n"));
    for (const char* complaint : {"kyFile:", "is not loaded", "gmLoad", "gmStage", "gmEff", "gmGmk",
                                  "objModelLoad", "kyShaderLoadPending"})
        EXPECT_EQ(text.find(complaint), std::string::npos) << complaint << "\n" << text;
}

// A screen's boot file missing: the file layer names it, in the one line
// that mentions it, and the boot goes on without its pictures into the maker
// logo; then the program is ended in order.
TEST_F(ProgramRun, AMissingScreenFileIsNamedOnceAndTheBootGoesOn) {
    for (const char* missing : {"DEMO/LOADING/D_LOADING.KYB", "G_COM/CPIT/CPIT_STARTDEMO.KYB"}) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        ASSERT_TRUE(dkWriteSample(workDir));
        std::filesystem::remove(workDir + "/" + missing);
        const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                                 {"QUARN_TEST_CLOSE_AFTER_FRAMES", "3600"},
                                 {"QUARN_TEST_SCENE_TRACE", "1"},
                                 {"QUARN_STEAM_STORE", workDir + "/online.db"}});
        EXPECT_TRUE(waitForOutput("scene 1 -> 2\n", std::chrono::seconds(90))) << missing;
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << missing << readFile(output);
        const std::string text = readFile(output);
        const std::string line = std::string("kyFile: file not found: ") + missing + "\n";
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find(missing, first + line.size()), std::string::npos)
            << "one line: " << text;
    }
}

// The shader archive missing or damaged: nothing could be drawn, so the box
// names it and the program ends with exit code 1 without waiting.
TEST_F(ProgramRun, AShaderArchiveMissingOrDamagedIsNamedInABoxAndEndsWithOne) {
    const struct {
        bool missing;
        const char* why;
    } cases[] = {{true, "is missing or cannot be read"}, {false, "is damaged"}};
    for (const auto& c : cases) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        ASSERT_TRUE(dkWriteSample(workDir));
        const std::string archive = workDir + "/ZUSTDSHADER/SHADER.KYB";
        if (c.missing)
            std::filesystem::remove(archive);
        else
            std::filesystem::resize_file(archive, 0);
        const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                                 {"QUARN_TEST_SCENE_TRACE", "1"},
                                 {"QUARN_STEAM_STORE", workDir + "/online.db"}});
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 1) << c.why << readFile(output);
        const std::string text = readFile(output);
        EXPECT_NE(text.find(std::string("boot: Glimmerun cannot start: its file "
                                        "ZUSTDSHADER/SHADER.KYB ") +
                            c.why + ".\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("MessageBox \"Glimmerun\" answered"), std::string::npos) << text;
        EXPECT_EQ(text.find("scene 1 -> 2\n"), std::string::npos) << text;
    }
}

}  // namespace
