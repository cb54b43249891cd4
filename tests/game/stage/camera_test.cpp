// The camera system: the task "objCamera", its slots, the projections and
// the per-frame step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/include/gm_obj_camera.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_camera.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/zu/zu_light.h"
#include "tests/game/system/task_fixture.h"

namespace {

// Steps the camera task one pass at a time and compares its slots, positions and matrices with
// expected values. The cameras live behind globals, so the fixture resets the shared system state
// before each test and kills the cameras after it. A test makes a camera directly or through the
// projection setup, fetches its work by slot, changes fields and calls runPass to see the effect.
// The list here is a global so that a camera routine that captures nothing can write to it.
std::vector<int> called;  // slots whose routine ran, in order

class CameraTest : public GameTaskTest {
protected:
    void SetUp() override {
        GameTaskTest::SetUp();
        called.clear();
        std::memset(&gmObjSys, 0, sizeof gmObjSys);
        // The screen height and the canvas aspect are the inputs from which the projection test
        // works out its orthographic bounds.
        gmObjSys.screenH = 720.0f;
        kyCanvas.aspect = 16.0f / 9.0f;
        gsGameStatus = GS_GAME_STATUS{};
    }
    void TearDown() override {
        // Runs before the base fixture takes down what it set up. It also has to work with no
        // camera left, since some tests end with a kill of their own.
        objCameraKill();
        GameTaskTest::TearDown();
    }
    static ZUS_VECTOR at(float x, float y, float z) { return ZUS_VECTOR{x, y, z}; }
};

// Compares bytes, with no tolerance, so the expected matrix must come from the same zu routine
// with identical inputs.
bool same(const ZUS_MATRIX& a, const ZUS_MATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Slots run from 0 to 7. Creation returns the slot taken, or -1 when the slot is taken, out of
// range or none is free; asking for slot -1 means the first free one.
TEST_F(CameraTest, SlotsAreTakenOnce) {
    EXPECT_EQ(objCameraCreate(3, at(1, 2, 3), 5, 0x2000), 5);
    ASSERT_NE(objCameraTask, nullptr);
    EXPECT_EQ(objCameraCreate(3, at(0, 0, 0), 5, 0x2000), -1) << "a taken slot";
    EXPECT_EQ(objCameraCreate(3, at(0, 0, 0), 8, 0x2000), -1) << "no slot 8";
    EXPECT_EQ(objCameraCreate(3, at(0, 0, 0), -1, 0x2000), 0) << "the first free slot";
    // Slots 5 and 0 are taken by now, so these six fill the table.
    for (int slot : {1, 2, 3, 4, 6, 7})
        EXPECT_EQ(objCameraCreate(3, at(0, 0, 0), slot, 0x2000), slot);
    EXPECT_EQ(objCameraTable->count, 8);
    EXPECT_EQ(objCameraCreate(3, at(0, 0, 0), -1, 0x2000), -1) << "a ninth camera";

    const OBJ_CAMERA_WORK* c = objCameraGet(5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->slot, 5);
    // The previous positions start equal to the current ones, so a new camera shows no movement
    // from a stale position.
    for (const ZUS_VECTOR* v : {&c->pos, &c->prevPos, &c->follow, &c->prevFollow}) {
        EXPECT_EQ(v->x, 1.0f);
        EXPECT_EQ(v->y, 2.0f);
        EXPECT_EQ(v->z, 3.0f);
    }
    EXPECT_EQ(c->accel.x, 3.0f);
    EXPECT_EQ(c->accel.y, 3.0f);
    EXPECT_EQ(c->accel.z, 0.5f);
    EXPECT_EQ(c->speedLimit.x, 16.0f);
    EXPECT_EQ(c->speedLimit.y, 16.0f);
    EXPECT_EQ(c->speedLimit.z, 4.0f);
    EXPECT_EQ(c->drawPass, 0);
    EXPECT_EQ(c->flags, 0u);
    ZUS_VECTOR p{};
    objCameraGetPosition(&p, 5);
    EXPECT_EQ(p.z, 3.0f);
}

TEST_F(CameraTest, ProjectionsByStage) {
    struct Case {
        uint16_t stage;
        float nearZ, farZ;
    } cases[] = {{5, 224.0f, 1600.0f}, {0, 1.0f, 60000.0f}, {6, 1.0f, 60000.0f}};
    for (const Case& c : cases) {
        // The stage must be set before the setup call, which picks the near and far planes by it.
        gsGameStatus.stageId = c.stage;
        // The empty slot gets a camera first, and with it the task.
        objCameraSetupProjection(2);
        OBJ_CAMERA_WORK* cam = objCameraGet(2);
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->nearZ, c.nearZ);
        EXPECT_EQ(cam->farZ, c.farZ);
        EXPECT_EQ(cam->fov, 8191);
        EXPECT_EQ(cam->aspect, 16.0f / 9.0f);
        EXPECT_TRUE(cam->flags & OBJ_CAMERA_REBUILD);
        EXPECT_EQ(cam->orthoScale, 0.078125f);
        // With these inputs the top is 720 * 0.078125 / 2 = 28.125, the bottom -28.125 and the
        // right 28.125 * 16 / 9 = 50.
        EXPECT_EQ(cam->orthoTop, 720.0f * 0.078125f * 0.5f);
        EXPECT_EQ(cam->orthoBottom, -cam->orthoTop);
        EXPECT_EQ(cam->orthoRight, cam->aspect * cam->orthoTop);
        ZUS_MATRIX expected;
        zuMakePerspectiveMatrix(&expected, 8191, 16.0f / 9.0f, c.nearZ, c.farZ);
        EXPECT_TRUE(same(cam->perspective, expected)) << "stage " << c.stage;
        zuMakeOrthoMatrix(&expected, cam->orthoLeft, cam->orthoRight, cam->orthoBottom,
                          cam->orthoTop, c.nearZ, c.farZ);
        EXPECT_TRUE(same(cam->ortho, expected));
        // Empties the slot so that the next stage starts again from no camera and no task.
        objCameraKill();
        EXPECT_EQ(objCameraGet(2), nullptr);
    }
}

TEST_F(CameraTest, RoutinesRunInSlotOrderAndOneFrameOffsetsWaitWhileFrozen) {
    // Created out of order on purpose: the routines must run by slot, not by age.
    for (int slot : {6, 1, 3})
        ASSERT_EQ(objCameraCreate(0, at(0, 0, 0), slot, 0x2000), slot);
    for (int slot : {6, 1, 3}) {
        objCameraSetRoutine(slot, [](OBJ_CAMERA_WORK* c) {
            called.push_back(c->slot);
            c->pos.x += 1.0f;
        });
    }
    OBJ_CAMERA_WORK* c = objCameraGet(1);
    c->frameOffset = at(10, 20, 30);
    // While the system is frozen a pass runs no routine and leaves the pending offset in place.
    gmObjSys.flags = GM_SYS_FROZEN;
    runPass();
    EXPECT_TRUE(called.empty());
    EXPECT_EQ(c->pos.x, 0.0f);
    EXPECT_EQ(c->frameOffset.y, 20.0f) << "kept while frozen";
    gmObjSys.flags = 0;
    runPass();
    EXPECT_EQ(called, (std::vector<int>{1, 3, 6}));
    // The previous position is taken before the step. The routine then adds 1 and the offset 10,
    // so x goes from 0 to 11; the offset is cleared, and the next pass adds only the routine's 1
    // to give 12.
    EXPECT_EQ(c->prevPos.x, 0.0f);
    EXPECT_EQ(c->pos.x, 11.0f);
    EXPECT_EQ(c->pos.y, 20.0f);
    EXPECT_EQ(c->pos.z, 30.0f);
    EXPECT_EQ(c->frameOffset.x, 0.0f);
    runPass();
    EXPECT_EQ(c->prevPos.x, 11.0f);
    EXPECT_EQ(c->pos.x, 12.0f);
}

TEST_F(CameraTest, TheViewByMode) {
    objCameraSetupProjection(0);
    OBJ_CAMERA_WORK* c = objCameraGet(0);
    ASSERT_NE(c, nullptr);
    c->pos = at(10, -20, 300);
    // The roll is not zero, so the case with OBJ_CAMERA_NO_ROLL must give a different matrix from
    // the one without it.
    c->roll = 0x800;
    GM_OBJ_WORK target{};
    // Object positions are fixed point with 4096 to the unit, so this is the point (40, 8, 1).
    target.pos = GM_OBJ_VEC{40 * 4096, 8 * 4096, 4096};
    // The camera keeps the address of this local object, so no pass may run with it after the test
    // body ends.
    c->target = &target;
    struct Case {
        int32_t mode;
        uint32_t flags;
    } cases[] = {{0, 0}, {0, OBJ_CAMERA_NO_ROLL}, {1, 0}, {2, 0}};
    for (const Case& k : cases) {
        c->viewMode = k.mode;
        c->flags = OBJ_CAMERA_REBUILD | k.flags;
        c->up = at(0, 1, 0);
        // This point lies 120 units straight above the eye at (10, -20, 300). Mode 1 takes its up
        // direction from it, mode 2 from the up vector and mode 0 from the roll.
        c->upTargetPoint = at(10, 100, 300);
        runPass();
        ZUS_CAMERA view{};
        view.eye = c->pos;
        view.target = at(40, 8, 1);  // the object's position / 4096, as it is
        ZUS_MATRIX expected;
        if (k.mode == 1) {
            view.upTarget = c->upTargetPoint;
            zuMakeTargetUpTargetViewMatrix(&expected, &view);
        } else if (k.mode == 2) {
            view.up = c->up;
            zuMakeTargetUpVectorViewMatrix(&expected, &view);
        } else {
            view.roll = (k.flags & OBJ_CAMERA_NO_ROLL) ? 0 : 0x800;
            zuMakeTargetRollViewMatrix(&expected, &view);
        }
        EXPECT_TRUE(same(c->view, expected)) << "mode " << k.mode << " flags " << k.flags;
    }
    // Without the rebuild flag the matrices stay as they are.
    const ZUS_MATRIX before = c->view;
    c->flags = 0;
    // The eye moves so that a rebuild would change the view; an unchanged matrix then proves that
    // the pass skipped it.
    c->pos = at(0, 0, 50);
    runPass();
    EXPECT_TRUE(same(c->view, before));
}

TEST_F(CameraTest, KillFreesEveryCamera) {
    const int before = kyHeapGetAllocCount();
    ASSERT_EQ(objCameraCreate(20, at(0, 0, 0), 0, 0x2000), 0);  // group 20 counts as 14
    ASSERT_EQ(objCameraCreate(20, at(0, 0, 0), 4, 0x2000), 4);
    EXPECT_GT(kyHeapGetAllocCount(), before);
    objCameraKill();
    EXPECT_EQ(objCameraTask, nullptr);
    EXPECT_EQ(objCameraTable, nullptr);
    EXPECT_EQ(objCameraGet(0), nullptr);
    EXPECT_EQ(objCameraGet(4), nullptr);
    // The fixture zeroed this index, so -1 can only have been set since then.
    EXPECT_EQ(gmObjSys.camIndex, -1);
    // The allocation count is compared after one more pass, while the pointers above are already
    // null right after the kill.
    runPass();
    EXPECT_EQ(kyHeapGetAllocCount(), before);
    // A new first camera makes the task again.
    EXPECT_EQ(objCameraCreate(0, at(0, 0, 0), 4, 0x2000), 4);
    EXPECT_NE(objCameraTask, nullptr);
}

}  // namespace
