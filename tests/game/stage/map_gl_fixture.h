// The sample act on the GL device under Xvfb for the pixel tests: the map
// task, the far background and the object manager's layer plan as a play
// runs them, with the decoration archive's sets when a test asks for them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "game/stage/gm_deco.h"
#include "library/morwell/source/library/ky_app.h"
#include "tests/game/stage/map_fixture.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tools/datakit/dk_deco.h"

class MapGlWorld : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        kyCanvas.aspect = 16.0f / 9.0f;
        gsGameStatus = GS_GAME_STATUS{};
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        std::memset(&gmStageFiles, 0, sizeof gmStageFiles);
        gmStageClearModelQueue();
        gmObjSys.flags = GM_SYS_FLAGS_STAGE;
        // The play's layer plan: the 2D layer 6 last, flushed.
        static constexpr int32_t kPlan[14] = {1, 2, 3, 5, 11, 12, 0, 9, 4, 8, 7, 13, 10, 6};
        for (int i = 0; i < 14; ++i)
            objSetLayerPlan(i, kPlan[i], i >= 2 ? 1 : 0);
        // Behind everything the far background's clear colour.
        clearColour = nullptr;
    }
    void TearDown() override {
        // Objects showing the sets' models go before the sets.
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        gmDecoPostRelease();
        gmMapKill();
        gmMapFarClearObjects();
        gmMapFarRelease();
        objCameraKill();
        gmMapBeginBlockModelRelease();
        for (int i = 0; i < 50 && !gmMapStepBlockModelRelease(); ++i)
            frame(false);
        gmMapFarReleaseModels();
        gmDecoReleaseModels();
        for (int i = 0; i < 50 && !gmStageStepModelReleases(); ++i)
            frame(false);
        gmStageFreeStageFiles();
        gmMapReleaseScreenCopyNow();
        gmDecoReleaseCopiesNow();
        gmMapCollInfo = nullptr;
        ObjGlTest::TearDown();
    }

    bool stepUntil(int (*step)()) {
        for (int i = 0; i < 100; ++i) {
            if (step())
                return true;
            frame(false);
        }
        return false;
    }
    // The sample act built and set up; with decorations their archive's sets
    // and the holder too.
    void loadSample(bool decorations = false) {
        storeMapFiles(MapFiles::sample(), 0);
        if (decorations) {
            // Objects draw at the play's world scale, the scale the sample
            // decoration models are written for.
            gmObjSys.worldScale = GM_OBJ_VEC{0x3333, 0x3333, 0x3333};
            storeStageFile(dkSampleDecoArchive(), &gmStageAssetMap[0].records[7], 7,
                           gmLoadStoreDeco);
            ASSERT_NE(gmDecoArc, nullptr);
        }
        gmMapAllocBlockModels();
        gmMapSetupBlockData();
        gmMapFarBuildModels();
        if (decorations)
            gmDecoBuildModels();
        ASSERT_TRUE(stepUntil(gmMapStepBlockModelBuild));
        ASSERT_TRUE(stepUntil(gmStageStepModelBuilds));
        gmMapMainCreate();
        gmMapFarCreate();
        gmCamInitStageCameras();
        if (decorations)
            gmDecoInitHolder();
        gmMapFarData.phase1 = 0.0f;
        gmMapFarData.phase2 = 0.0f;
    }
};
