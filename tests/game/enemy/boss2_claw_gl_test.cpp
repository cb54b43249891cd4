// The zone-2 boss's claw on the GL device under Xvfb: datakit's body model
// drawn through the body's own draw routine, its claw chain let down 60 px
// through the node override, probed below the body.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/enemy/gm_boss2.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/datakit/kyb_read.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_boss2.h"

namespace {

void bodyRelease(GS_TASK_HEADER* header) {
    auto* b = static_cast<GM_BOSS2_BODY_WORK*>(gsTaskGetWork(header));
    gmSnmRelease(&b->snm);
    gmBossNodeXformTableRelease(&b->xform);
    objRelease(header);
}

bool near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

class Boss2ClawPixels : public ObjGlTest {};

}  // namespace

TEST_F(Boss2ClawPixels, TheClawLetDownSixtyPixelsShowsBelowTheBody) {
    const DkBytes archive = dkWriteBoss2Archive();
    ExactBlock models(member(archive, 0));
    ExactBlock textures(member(archive, 1));
    ExactBlock motions(member(archive, 2));
    ASSERT_EQ(1, kyArcSetupInBlock(motions.data(), motions.size()));
    ASSERT_EQ(1, kyArcSetupInBlock(models.data(), models.size()));
    ASSERT_EQ(1, kyArcSetupInBlock(textures.data(), textures.size()));

    GM_OBJ_WORK* obj = objCreate(0, 0x1500, 0, sizeof(GM_BOSS2_BODY_WORK));
    ASSERT_NE(nullptr, obj);
    auto* b = reinterpret_cast<GM_BOSS2_BODY_WORK*>(obj);
    obj->model = &b->model;
    objModelSetup(obj->model, 1, models.data(), textures.data(), 0, 0);
    // The node captures run after a motion is applied.
    objModelLoadMotion(nullptr, obj->model, 0, 1, nullptr, 1, motions.data(), 64, 16);
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->dispFlags = GM_DISP_NO_FACING;
    obj->drawProc = gmBoss2BodyDraw;
    // 100 units behind the default camera's plane, so the whole drop shows.
    obj->pos = GM_OBJ_VEC{0, -50 * 4096, -100 * 4096};
    // Drawn at a play's size (its world scale), where the model's nodes
    // stand at the pixels the claw box is measured in.
    const GM_OBJ_VEC worldScale = gmObjSys.worldScale;
    gmObjSys.worldScale = GM_OBJ_VEC{0x3333, 0x3333, 0x3333};
    gsTaskSetRelease(bodyRelease, obj->taskHeader);
    constexpr int32_t kNodes[GM_BOSS2_BODY_ITEMS] = {2, 20, 3,  4,  5,  6,  7, 8,
                                                     9, 10, 11, 12, 13, 14, 15};
    gmSnmInit(&b->snm, obj, GM_BOSS2_BODY_ITEMS);
    for (int i = 0; i < GM_BOSS2_BODY_ITEMS; ++i) {
        ASSERT_NE(nullptr, gmSnmGetMatrix(&b->snm, kNodes[i]));
        b->captureIdx[i] = b->snm.slot[kNodes[i]];
    }
    ASSERT_EQ(1, gmBossNodeXformTableInit(&b->xform, GM_BOSS2_CLAW_NODES));
    gmBossNodeXformInstall(obj);
    for (int i = 0; i < GM_BOSS2_CLAW_NODES; ++i)
        b->xformIdx[i] = gmBossNodeXformTableAdd(&b->xform, 3 + i);

    std::vector<uint32_t> up;
    for (int i = 0; i < 6; ++i)
        up = frame(true);
    ASSERT_EQ(1, objModelIsReady(obj->model));
    gmBoss2SetClaw(b, -60.0f);
    std::vector<uint32_t> down;
    for (int i = 0; i < 3; ++i)
        down = frame(true);
    ASSERT_EQ(down.size(), size_t(kWidth) * kHeight);
    gmObjSys.worldScale = worldScale;
    // The camera stands 50 units before the plane z 0; the body 100 behind
    // it, 50 units up; the claw's end (node 15) 36 px below the body.
    const float unitsPerPixel = 2.0f * 150.0f * 0.41421356f / kHeight;
    auto lit = [&](const std::vector<uint32_t>& pixels, float y) {
        const int py = kHeight / 2 - int(y / unitsPerPixel);
        for (int px = kWidth / 2 - 1; px <= kWidth / 2 + 2; ++px)
            for (const uint32_t colour : DK_BOSS2_BODY_COLOURS)
                if (near(pixels[size_t(py) * kWidth + px], 0xFF000000 | colour, 12))
                    return true;
        return false;
    };
    EXPECT_TRUE(lit(up, 50.0f)) << "the body";
    EXPECT_TRUE(lit(up, 14.0f)) << "the claw up";
    EXPECT_FALSE(lit(up, -46.0f)) << "nothing below";
    EXPECT_TRUE(lit(down, 50.0f)) << "the body stays";
    EXPECT_FALSE(lit(down, 14.0f)) << "the claw has left its place";
    EXPECT_TRUE(lit(down, -46.0f)) << "the claw 60 px lower";
}
