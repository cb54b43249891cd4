// Recording doubles of what the act screens and the scripted stages call
// outside themselves: the screen fade, sound, the sequencer, the game main,
// the stage world, the player, the achievements and the act screens'
// sprites; and a fixture with a real framework heap, task list and object
// system.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_pad_vib.h"
#include "game/system/object/gm_object.h"

// What a sprite double was made from.
struct ActSprite {
    int32_t member;
    int32_t part;
    float speed = 1.0f;
    float frame = 0.0f;
};

struct ActsDoubles {
    std::vector<std::string> calls;  // every recorded call, in order
    std::map<GM_OBJ_WORK*, ActSprite> sprites;

    // The running screen fade: frames left until it is done (0: none runs).
    int fadeLeft = 0;
    int fadeStarts = 0;
    int32_t mapRings = 0;  // gmEvtCountMapRings
    int msgDue = 0;        // gmMsgShouldShow
    int texturesReady = 1;
    int32_t language = 1;

    // Records the stage world hands out.
    OBJ_CAMERA_WORK camera{};
    OBJ_CAMERA_TABLE cameras{};
    GM_FIX_WORK hud{};
    GM_MAP_MAIN_WORK map{};
    GM_PAD_VIB_WORK vib{};
    GM_MAP_FAR_HOLDER far{};
    int hudExists = 1;
    int vibExists = 1;
    // When set, boss effects carry an effect record of member 0 of this
    // (prepared) effect archive.
    void* bossEffectArchive = nullptr;
};
extern ActsDoubles acts;

void note(const std::string& call);
bool called(const std::string& call);
int callCount(const std::string& call);
// The calls recorded since the first one that starts with `prefix`.
std::vector<std::string> callsStartingWith(const std::string& prefix);

// The sprite made from this member and part, or null.
GM_OBJ_WORK* findSprite(int32_t member, int32_t part);
bool shown(const GM_OBJ_WORK* sprite);

class ActsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // One pass of the main task list (the fade double counts down first).
    void frame();
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    template <typename Test>
    int runUntil(Test test, int max = 4000) {
        for (int i = 0; i < max; ++i) {
            if (test())
                return i;
            frame();
        }
        return test() ? max : -1;
    }

    // A player object in the player table.
    GM_PLY_WORK* makePlayer();
    // Newly pressed buttons for the next frame.
    void press(uint16_t buttons);

    GM_PLY_WORK* ply = nullptr;
    int allocsBefore = 0;
};
