// A stage's map world over a null device for the map, far-background and
// stage-camera tests: the object system and the main task list as a play has
// them, the act's map files and far archive handed to the stage loader's own
// store routines (from datakit's sample act unless a test gives others), and
// the block models and far sets built through the draw-thread requests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_stage_asset.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/stage/stage_store.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_map.h"

// The stage 0 files the map and the far background read, in the order of the
// stage's map list: "_MAP", "_M", "_T", "_ATTR", "_M_M", "_M_V", the far archive.
struct MapFiles {
    DkBytes files[7];
    static MapFiles sample() {
        const std::vector<DkBlockModel> models = dkSampleBlockModels();
        MapFiles f;
        f.files[0] = dkSampleActMapArchive();
        f.files[1] = dkWriteBlockModelArchive(models);
        f.files[2] = dkWriteBlockTextureArchive(models);
        f.files[3] = dkSampleActAttrArchive();
        f.files[4] = dkWriteBlockMotionArchive(models, false);
        f.files[5] = dkWriteBlockMotionArchive(models, true);
        f.files[6] = dkSampleFarArchive();
        return f;
    }
};

// A file handed to a store routine of the stage loader as a finished read
// of the record at that list position would hand it.
inline void storeStageFile(const DkBytes& file, const GM_STAGE_ASSET_REC* record, uint16_t position,
                           void (*store)(GM_LOAD_ENTRY*)) {
    ASSERT_TRUE(stageStoreFile(file.data(), file.size(), record, position, store));
}

// The files as the stage loader stores them, for stage `stage`.
inline void storeMapFiles(const MapFiles& f, uint16_t stage) {
    gsGameStatus.stageId = stage;
    const GM_STAGE_ASSET_LIST& list = gmStageAssetMap[0];
    for (int i = 0; i < 7; ++i) {
        if (!f.files[i].empty())
            storeStageFile(f.files[i], &list.records[i], static_cast<uint16_t>(i),
                           i < 6 ? gmLoadStoreMapFile : gmLoadStoreMapFar);
    }
}

class MapWorld : public ObjResTest {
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
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        std::memset(&gmStageFiles, 0, sizeof gmStageFiles);
        gmMapBlockModels = GM_MAP_BLOCK_MODELS{};
        gmMapBlockData = GM_MAP_BLOCK_DATA{};
        gmStageClearModelQueue();
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE;
    }

    void TearDown() override {
        gmMapKill();
        gmMapFarClearObjects();
        gmMapFarRelease();
        objCameraKill();
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            runFrame();
        if (gmMapBlockModels.records != nullptr) {
            gmMapBeginBlockModelRelease();
            runUntil(gmMapStepBlockModelRelease);
        }
        gmMapFarReleaseModels();
        runUntil(gmStageStepModelReleases);
        gmStageFreeStageFiles();
        KY_TASK_LIST* list = kyTaskGetMainList();
        kyTaskKillByGroup(list, 0, 0, 2);
        kyTaskListRun(list);
        kyTaskListReset(list);
        gmMapCollInfo = nullptr;
        EXPECT_EQ(heapBlocksHeld(), 0) << "the map left something on the heap";
        ObjResTest::TearDown();
    }

    void store(const MapFiles& f, uint16_t stage = 0) { storeMapFiles(f, stage); }

    // The stage build's map part: block models, block data, far sets, built.
    void build() {
        gmMapAllocBlockModels();
        gmMapSetupBlockData();
        gmMapFarBuildModels();
        ASSERT_TRUE(runUntil(gmMapStepBlockModelBuild));
        ASSERT_TRUE(runUntil(gmStageStepModelBuilds));
    }

    // The act set-up's map part.
    void setUpAct() {
        gmMapMainCreate();
        gmMapFarCreate();
        gmCamInitStageCameras();
    }

    void loadSample(uint16_t stage = 0) {
        store(MapFiles::sample(), stage);
        build();
        setUpAct();
    }

    // A game frame of the task list, then the list drawn (its requests run).
    void runFrame() {
        kyTaskListExecute(kyTaskGetMainList());
        frame();
    }

    // The commands recorded into the open list so far.
    static std::vector<KY_DRAW_CMD> recorded() {
        std::vector<KY_DRAW_CMD> out;
        const KY_DRAW_LIST* list = kyDrawGetList(kyDrawGetRecordingSlot());
        if (list == nullptr || list->commands == nullptr)
            return out;
        const auto* base = reinterpret_cast<const uint8_t*>(list->commands);
        const size_t start = sizeof(KY_DRAW_LIST_HEADER) + list->commands->reservedSize;
        for (size_t at = start; at + sizeof(KY_DRAW_CMD) <= size_t(list->commandBytes);
             at += sizeof(KY_DRAW_CMD)) {
            KY_DRAW_CMD cmd;
            std::memcpy(&cmd, base + at, sizeof cmd);
            out.push_back(cmd);
        }
        return out;
    }
    static int countOn(uint32_t key, int32_t handler) {
        int n = 0;
        for (const KY_DRAW_CMD& c : recorded())
            n += c.key == key && c.handler == handler ? 1 : 0;
        return n;
    }

    static bool runUntil(int (*step)(), int frames = 100) {
        for (int i = 0; i < frames; ++i) {
            if (step())
                return true;
            frame();
        }
        return false;
    }
};
