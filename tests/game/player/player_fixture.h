// The player over a null device: the sample's player files stored as the
// stage loader stores them (framework heap, relocated, one use each), the
// model sets built through the draw-thread requests, the object system and
// the task list running whole frames.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/flow/gs_hooks.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tools/datakit/dk_player.h"

// The world scale a play sets (models are drawn 3.2 times their size).
constexpr FX32 kPlayWorldScale = 0x3333;

class PlayerWorld : public ObjResTest {
protected:
    static void SetUpTestSuite() {
        static bool ready = false;
        if (!ready) {
            kyTaskListCreate(256, 64);
            ready = true;
        }
    }

    void SetUp() override {
        ObjResTest::SetUp();
        if (HasFatalFailure())
            return;
        gsGameStatus = GS_GAME_STATUS{};
        gmMainWork = GM_MAIN_WORK{};
        gmMainWork.waterLevel = 0xFFFF;  // no water
        gmStageFiles = GM_STAGE_FILES{};
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~(GM_SYS_RANGE_CHECK | GM_SYS_TERRAIN);
        gsHooksRegister();
        // Models are drawn at the play's world scale.
        gmObjSys.worldScale = GM_OBJ_VEC{kPlayWorldScale, kPlayWorldScale, kPlayWorldScale};
    }

    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame();
        releaseSets();
        gmPlyReleaseFiles();
        kyTaskKillByGroup(kyTaskGetMainList(), 0, 0, 2);
        kyTaskListRun(kyTaskGetMainList());
        kyTaskListReset(kyTaskGetMainList());
        gmStageFiles = GM_STAGE_FILES{};
        gmMainWork = GM_MAIN_WORK{};
        ObjResTest::TearDown();
    }

    // A file as the loader stores it: a heap block, relocated, one use.
    static void store(int place, const DkBytes& bytes) {
        void* block = kyHeapAlloc(bytes.size(), KY_HEAP_MODE_LOW);
        ASSERT_NE(block, nullptr);
        std::memcpy(block, bytes.data(), bytes.size());
        ASSERT_GE(kyArcRelocateInBlock(block, bytes.size()), 0);
        gmStageFiles.player[place] = GM_STAGE_PLAYER_FILE{block, uint32_t(bytes.size()), 1};
    }
    // The five sample files (the body model archive replaced when given).
    static void storeSampleFiles(const DkBytes& bodyArchive = {}) {
        store(0, bodyArchive.empty() ? dkPlayerModelArchive(false) : bodyArchive);
        store(1, dkPlayerTextureArchive(false));
        store(2, dkPlayerModelArchive(true));
        store(3, dkPlayerTextureArchive(true));
        store(4, dkPlayerMotionArchive());
    }
    // Builds both sets and waits until they are ready.
    void buildSets() {
        gmPlyModelBuild();
        for (int i = 0; i < 20 && !gmPlyModelIsReady(); ++i)
            frame();
        ASSERT_EQ(gmPlyModelIsReady(), 1);
    }
    void releaseSets() {
        gmPlyModelFlushStart();
        for (int i = 0; i < 20 && !gmPlyModelFree(); ++i)
            frame();
    }
    GM_PLY_WORK* createPlayer(int32_t kind = 0) {
        GM_OBJ_WORK* obj = gmPlyCreate(kind, 0, 0);
        EXPECT_NE(obj, nullptr);
        gmMainWork.player = obj;
        return reinterpret_cast<GM_PLY_WORK*>(obj);
    }

    // One game frame (the tasks, with the object manager's draw pass), then
    // the draw thread's requests.
    void frame() {
        kyTaskListExecute(kyTaskGetMainList());
        ObjResTest::frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
};
