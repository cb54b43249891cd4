// The object system over the GL device under Xvfb: a 320 x 180 back buffer,
// the shader cache, the main task list and the draw lists, and one frame as
// the game thread records it and the draw thread plays it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/flow/gs_app.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_shader.h"
#include "tests/morwell/rtarget_gl_device.h"
#include "tests/zu/draw_model.h"

class ObjGlTest : public ::testing::Test {
public:
    static constexpr int kWidth = 320, kHeight = 180;

protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::openDevice(kWidth, kHeight))
            << "needs a display with OpenGL 4.5 (run under Xvfb)";
        kyHeapInit(16 << 20);
        // The main task list first: the first list made is the main list.
        static bool tasks = false;
        if (!tasks) {
            kyTaskListCreate(256, 64);
            tasks = true;
        }
        kyDrawInit(0x10000, 0x40000, 0x40000);
        kyDrawListInit(0);
        ZUS_SHADER_SETTINGS settings;
        gsShaderSettings(&settings);
        cache.assign(zuCalcShaderCacheSize(64), 0);
        zuInitShaderCache(&settings, cache.data(), 64);
        kyMatrixReset();
        objSystemInit(215, 383, 720.0f, 720.0f);
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        kyDrawFreeAllNow();
        gltest::releaseDrawing(kyDeviceGet());
        zuSetTexList(nullptr);
        kyDrawListTerm();
        kyDrawTerm();
        kyHeapDestroy();
        gltest::closeDevice();
    }
    // One game frame (the tasks record), then one drawn frame as the draw
    // thread plays it: the draw callbacks, then the requests.
    std::vector<uint32_t> frame(bool read) {
        objPushViewProjection(0, nullptr, 0);
        kyTaskListExecute(kyTaskGetMainList());
        kyDrawListSwap();
        kyDrawListAcquire();
        kyRenderStateReset();
        kyDrawFrameReset();
        kyDrawBeginScene(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColour, 1.0f, 0);
        kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
        kyDrawRunTasks();
        kyDrawEndScene();
        std::vector<uint32_t> pixels;
        if (read)
            pixels = gltest::readSurface(kyBackBufferTarget.colorSurfaces[0]);
        kyDrawReqRunAll();
        compilePendingShaders();
        return pixels;
    }

    std::vector<uint8_t> cache;
    // The colour frames are cleared with; null: the one the last frame's
    // commands set.
    const uint8_t* clearColour = kBlack;
    static constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
};
