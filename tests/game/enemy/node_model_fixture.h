// The node-helper fixture model (tools/datakit/dk_node_model.h) in model
// records over the object resources' null device, with the main task list
// and the object system for the helper objects, and matrix checks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "game/include/gm_obj_model.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/system/obj_res_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_node_model.h"

inline ::testing::AssertionResult nearMatrix(const ZUS_MATRIX& a, const ZUS_MATRIX& b,
                                             float tolerance = 1e-4f) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tolerance))
                return ::testing::AssertionFailure() << "differ at [" << r << "][" << c
                                                     << "]: " << a.m[r][c] << " and " << b.m[r][c];
        }
    }
    return ::testing::AssertionSuccess();
}

// a applied first, then b.
inline ZUS_MATRIX then(const ZUS_MATRIX& a, const ZUS_MATRIX& b) {
    ZUS_MATRIX out;
    zuMultiplyMatrix(&out, &b, &a);
    return out;
}
inline ZUS_MATRIX translate(float x, float y, float z) {
    ZUS_MATRIX m;
    return *zuMakeTranslateMatrix(&m, x, y, z);
}
inline ZUS_MATRIX turnZ(ANGLE16 a) {
    ZUS_MATRIX m;
    return *zuMakeRotateZMatrix(&m, a);
}
inline ZUS_MATRIX turnX(ANGLE16 a) {
    ZUS_MATRIX m;
    return *zuMakeRotateXMatrix(&m, a);
}
inline ZUS_MATRIX scaling(float s) {
    ZUS_MATRIX m;
    return *zuMakeScaleMatrix(&m, s, s, s);
}
inline ZUS_MATRIX unit() {
    ZUS_MATRIX m;
    return *zuMakeUnitMatrix(&m);
}

class NodeModelTest : public ObjResTest {
protected:
    // The main task list first: the first list made is the main list.
    static void SetUpTestSuite() { kyTaskListCreate(256, 64); }
    static void TearDownTestSuite() { kyTaskListDestroy(kyTaskGetMainList()); }

    void SetUp() override {
        ObjResTest::SetUp();
        if (HasFatalFailure())
            return;
        kyMatrixReset();
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            run();
        for (GM_OBJ_MODEL* m : loaded_) {
            objModelFreeMotions(m);
            objModelStartRelease(m);
        }
        frame();
        for (GM_OBJ_MODEL* m : loaded_)
            objModelRelease(m);
        ObjResTest::TearDown();
    }
    // One frame of the tasks and a drawn frame.
    static void run() {
        kyTaskListExecute(kyTaskGetMainList());
        frame();
    }
    // A ready model of the fixture with its motion as bank 0, standing at the
    // motion's last frame (node 1 turned a quarter turn); released at the
    // end of the test, so a member of the fixture.
    void loadNodeModel(GM_OBJ_MODEL* model, bool direct = false) {
        ExactBlock& archive = direct ? direct_ : plain_;
        if (!kyArcIsRelocated(archive.data())) {
            ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
        }
        *model = GM_OBJ_MODEL{};
        objModelSetup(model, 0, archive.data(), archive.data(), 0, 0);
        frame();
        ASSERT_EQ(1, objModelIsReady(model));
        objModelLoadMotion(nullptr, model, 0, 1, "NODE.MOT", 0, archive.data(), 64, 16);
        ASSERT_NE(nullptr, model->motion);
        objSetChannelMotion(model, 0, 0);
        model->curFrame = DK_NODE_MOTION_END - 1.0f;
        loaded_.push_back(model);
    }

    GM_OBJ_MODEL model_{};  // outlives the test body for the release
    ExactBlock plain_{dkWriteNodeModelArchive(false)};
    ExactBlock direct_{dkWriteNodeModelArchive(true)};
    std::vector<GM_OBJ_MODEL*> loaded_;
};
