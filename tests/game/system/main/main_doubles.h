// Recording doubles of everything the game main and the load waits call
// outside the object system: the stage world, the player, the gimmicks, the
// bosses, the screens, the act screens, the stage sound and the sequencer;
// and a fixture with a real framework heap, task list and object system.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/system/object/gm_object.h"

struct MainDoubles {
    std::vector<std::string> calls;                  // every call to a double, in order
    std::function<void(const std::string&)> onCall;  // runs inside every call
    std::vector<int> exits;                          // the exits handed to the sequencer
    int nextRequests = 0;                            // gsSeqRequestNext calls
    int killReports = 0;

    // What the doubles answer.
    int banksReady = 1;
    int loaderStatus = 0;          // gmLoadGetStatus; gmLoadCreate makes it 1
    int loaderFinishesAtOnce = 1;  // gmLoadCreate and gmLoadBbCreate give 3 at once
    int pauseStateAfterLoad = 1;   // gmPauseMenuLoad's state
    int commonReady = 1;           // the HUD, result, game-over, pause, ring, player builds
    int stageBuilt = 1;            // gmStageStepBuilds
    int releasesDone = 1;          // the stage's release steps
    int bossBuildsDone = 1;        // the boss rows' model and effect steps
    int bossReleasesDone = 1;
    int fadeDone = 1;
    int loadingEnded = 1;
    int pauseCanOpen = 0;
    int pauseResult = 5;
    int createPlayer = 1;  // gmPlyCreate makes a player object
    // The player row handed to gmLoadCreate, kept as the stage loader keeps it.
    const uint16_t* loaderRow = nullptr;
};
extern MainDoubles doubles;

// The calls from the first one named `from` on (all when none is named).
std::vector<std::string> callsFrom(const std::string& from);
bool called(const std::string& name);
int callCount(const std::string& name);

class MainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // One pass of the main task list.
    void frame();
    // Runs frames until the test holds (at most max); false when it never did.
    template <typename Test>
    bool runUntil(Test test, int max = 200) {
        for (int i = 0; i < max; ++i) {
            if (test())
                return true;
            frame();
        }
        return test();
    }

    // Starts a play of the stage and runs it until the act is set up.
    void startAct(int stage, int playMode = 0);
    GM_PLY_WORK* player() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }
    void killPlayer() { player()->plyFlags |= GM_PLY_FLAG_DEAD; }
    // Runs frames until the play has ended and its unload has requested the
    // next scene.
    bool runToNextScene(int max = 400);

    int allocsBefore = 0;
    int frames = 0;  // frames run
};
