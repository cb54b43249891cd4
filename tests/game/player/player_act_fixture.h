// The stage harness on the sample act with a fresh game main, no water, the
// player's effect cues noted, and a player made standing at a checkpoint.
#pragma once

#include <string>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_efx.h"
#include "tests/game/stage/stage_harness.h"

// Gives a test a loaded act, a player standing in it and a list of the cues played. SetUp swaps
// the global hook gmPlyEfPlayCue for a recorder that appends to cues, and TearDown puts the saved
// hook back before the base takes the stage down. A test calls create() itself, then asks heard()
// or compares cues whole, clearing the list first where earlier cues would mix in.
class PlayerActTest : public StageHarness {
protected:
    static constexpr FX32 kFrame = 4096;
    static constexpr int32_t kStandY = 370;

    void SetUp() override {
        StageHarness::SetUp();
        gmMainWork = GM_MAIN_WORK{};
        gmMainWork.waterLevel = 0xFFFF;
        loadSampleAct();
        noted = &cues;
        savedCue = gmPlyEfPlayCue;
        gmPlyEfPlayCue = recordCue;
    }
    void TearDown() override {
        gmPlyEfPlayCue = savedCue;
        noted = nullptr;
        StageHarness::TearDown();
        gmMainWork = GM_MAIN_WORK{};
        gsGameStatus = GS_GAME_STATUS{};
    }
    GM_PLY_WORK* create(int32_t x = 200) {
        gmMainWork.checkpointX = x * kPixel;
        gmMainWork.checkpointY = kStandY * kPixel;
        GM_OBJ_WORK* obj = gmPlyCreate(0, 0, 0);
        EXPECT_NE(obj, nullptr);
        gmMainWork.player = obj;
        obj->pos = GM_OBJ_VEC{x * kPixel, kStandY * kPixel, 0};
        // Swapping the air flag for the ground flag starts the test on the ground with no frames
        // of falling.
        obj->moveFlags = (obj->moveFlags & ~GM_MOVE_IN_AIR) | GM_MOVE_ON_GROUND;
        return reinterpret_cast<GM_PLY_WORK*>(obj);
    }
    bool heard(const char* cue) const {
        for (const std::string& c : cues)
            if (c == cue)
                return true;
        return false;
    }
    std::vector<std::string> cues;

private:
    static void recordCue(GS_SE_PLAYER*, const char* cue) {
        if (noted != nullptr)
            noted->push_back(cue);
    }
    // Static because the hook is a plain function pointer and carries no object; while null,
    // recordCue drops the cue.
    static inline std::vector<std::string>* noted = nullptr;
    void (*savedCue)(GS_SE_PLAYER*, const char*) = nullptr;
};
