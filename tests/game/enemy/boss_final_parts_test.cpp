// The final boss's moving pieces on bare work records: the recoil pose
// against the library's slerp, the facing turn, the speed ramp and the
// model shake, the drop point, the turret's aim, the hands' straight flight,
// the trail ring, the floor row's block count and the alarm's pulses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_data.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_boss_final_parts.h"
#include "game/include/gm_obj_flags.h"
#include "library/zu/zu_math.h"

namespace {

constexpr FX32 kPx = 4096;

// A zeroed body record with the override table the set-up makes.
struct Body {
    std::unique_ptr<GM_BOSS_FINAL_BODY_WORK> w = std::make_unique<GM_BOSS_FINAL_BODY_WORK>();
    GM_OBJ_MODEL model{};
    GM_NODE_XFORM_ENTRY entries[GM_BOSS_FINAL_XFORM_MAX]{};
    Body() {
        std::memset(static_cast<void*>(w.get()), 0, sizeof(GM_BOSS_FINAL_BODY_WORK));
        // The table's room, here without the framework heap.
        w->xform.entries = entries;
        w->xform.max = GM_BOSS_FINAL_XFORM_MAX;
        for (int k = 0; k < GM_BOSS_FINAL_ENTRIES; ++k)
            w->entry[k] = gmBossNodeXformTableAdd(&w->xform, gmBossFinalOverrideNodes[k]);
        w->com.obj.model = &model;
    }
};

ZUS_QUATERNION quat(const GM_BOSS_FINAL_POSE_ANGLES& a) {
    ZUS_QUATERNION q;
    zuMakeRotateXYZQuaternion(&q, a.x, a.y, a.z);
    return q;
}
void expectEntry(const GM_NODE_XFORM_ENTRY& e, const ZUS_QUATERNION& q, const char* what) {
    ZUS_MATRIX m;
    zuMakeQuaternionMatrix(&m, &q);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(e.mtx.m[i / 4][i % 4], m.m[i / 4][i % 4], 1e-5f) << what << " " << i;
}

// Each key's joints reach the slerp of their start and end at the key's
// progress; the other arm is mirrored; after the last key all is off.
TEST(BossFinalParts, TheRecoilPoseFollowsTheKeysThroughSlerp) {
    Body b;
    gmBossFinalPoseStart(b.w.get());
    EXPECT_EQ(b.w->bodyFlag & 0x150u, 0x150u);
    for (int j = 0; j < 6; ++j) {
        const GM_NODE_XFORM_ENTRY& e = b.w->xform.entries[b.w->entry[j]];
        EXPECT_EQ(e.enabled, 1);
        EXPECT_EQ(e.mode, GM_NODE_XFORM_AFTER);
        EXPECT_EQ(e.xflag, GM_NODE_XFORM_PARENT_FRAME);
    }
    // Key 0 at progress 0: the identity; ten frames of 0.05 is 0.5; twenty is 1.
    const GM_BOSS_FINAL_POSE_KEY& k0 = gmBossFinalPoseTable[0];
    expectEntry(b.w->xform.entries[b.w->entry[0]], quat(k0.joint[0].from), "p0");
    for (int i = 0; i < 10; ++i)
        gmBossFinalPoseStep(b.w.get());
    for (int j = 0; j < 3; ++j) {
        ZUS_QUATERNION half, from = quat(k0.joint[j].from), to = quat(k0.joint[j].to);
        zuSlerpQuaternion(&half, &from, &to, 0.5f);
        expectEntry(b.w->xform.entries[b.w->entry[j]], half, "p0.5");
        ZUS_QUATERNION mf = quat(gmBossFinalPoseMirror(k0.joint[j].from)),
                       mt = quat(gmBossFinalPoseMirror(k0.joint[j].to)), mh;
        zuSlerpQuaternion(&mh, &mf, &mt, 0.5f);
        expectEntry(b.w->xform.entries[b.w->entry[j + 3]], mh, "mirror");
    }
    for (int i = 0; i < 10; ++i)
        gmBossFinalPoseStep(b.w.get());
    expectEntry(b.w->xform.entries[b.w->entry[1]], quat(k0.joint[1].to), "p1");
    EXPECT_EQ(b.w->poseIndex, 1);
    // The whole run: 20 + 10 + 5 + 5 + 2 + 2 + 2 + 60 + 20 frames.
    int frames = 20;
    while (b.w->bodyFlag & GM_BOSS_FINAL_POSE_RUNS) {
        gmBossFinalPoseStep(b.w.get());
        ++frames;
        ASSERT_LT(frames, 1000);
    }
    EXPECT_EQ(frames, 20 + 10 + 5 + 5 + 2 + 2 + 2 + 60 + 20);
    EXPECT_EQ(b.w->bodyFlag & 0x150u, 0u);
    EXPECT_EQ(b.w->poseIndex, 0);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(b.w->xform.entries[b.w->entry[j]].enabled, 0);
}

TEST(BossFinalParts, TurnsRampsAndShakes) {
    Body b;
    GM_OBJ_WORK* obj = &b.w->com.obj;
    // The turn takes the short way and lands on the target in 10 frames;
    // facing left negates it.
    struct Case {
        uint16_t from;
        int32_t kind;
        bool left;
        uint16_t to;
    };
    const Case cases[] = {{0x3FFF, 0, false, 13653},
                          {0xC001, 0, true, static_cast<uint16_t>(-13653)},
                          {0xC001, 1, true, static_cast<uint16_t>(-0x3FFF)},
                          {0x3FFF, 2, false, 0}};
    for (const Case& c : cases) {
        obj->angle.y = c.from;
        obj->dispFlags = c.left ? uint32_t{GM_DISP_MIRROR_X} : 0u;
        gmBossFinalTurn(b.w.get(), c.kind);
        int frames = 0;
        while (!gmBossFinalTurnStep(b.w.get()))
            ++frames;
        EXPECT_EQ(frames + 1, 10) << c.kind;
        EXPECT_EQ(obj->angle.y, c.to) << c.kind;
    }
    // The ramp reaches 2.0 on its 200th frame.
    b.model.curSpeed = 1.0f;
    b.w->savedSpeed = 1.0f;
    int frames = 1;
    while (!gmBossFinalSpeedRampStep(b.w.get()))
        ++frames;
    EXPECT_EQ(frames, 200);
    EXPECT_FLOAT_EQ(b.model.curSpeed, 2.0f);
    // The shake waits, then fades to nothing over 80 frames.
    gmBossFinalModelShakeStart(b.w.get(), 26);
    for (int i = 0; i < 26; ++i)
        gmBossFinalModelShakeStep(b.w.get());
    EXPECT_EQ(obj->drawOffset.y, 0);
    gmBossFinalModelShakeStep(b.w.get());
    EXPECT_EQ(obj->drawOffset.y, zuFloatToInt(4096.0f * (1.0f - 0.0125f) * 8.0f));
    for (int i = 1; i < 80; ++i)
        gmBossFinalModelShakeStep(b.w.get());
    EXPECT_EQ(obj->drawOffset.x, 0);
    EXPECT_EQ(obj->drawOffset.y, 0);
}

TEST(BossFinalParts, TheDropPointComesFromThePlayTimesLastDigit) {
    const FX32 want[10] = {0,         0,          0,         256 * kPx,  -256 * kPx,
                           256 * kPx, -256 * kPx, 256 * kPx, -256 * kPx, 256 * kPx};
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(gmBossFinalDropOffset(1230 + d), want[d]) << d;
    EXPECT_EQ(gmBossFinalDropOffset(99994), want[9]);  // capped at 35999
}

TEST(BossFinalParts, TheTurretAimTurnsAtMostItsStepAndBuildsItsRotation) {
    auto t = std::make_unique<GM_BOSS_FINAL_TURRET_WORK>();
    std::memset(static_cast<void*>(t.get()), 0, sizeof(GM_BOSS_FINAL_TURRET_WORK));
    // Straight below: a quarter turn, reached at once with 360 degrees.
    gmBossFinalTurretAim(t.get(), 0, 100 * kPx, 360);
    EXPECT_NEAR(t->aimAngle, 0x4000, 1);
    // Back toward the right at 2 degrees a frame.
    gmBossFinalTurretAim(t.get(), 100 * kPx, 0, 2);
    EXPECT_NEAR(t->aimAngle, 0x4000 - 364, 1);
    ZUS_QUATERNION q, qz, qa;
    zuMakeRotateXYZQuaternion(&qz, 0, 0, static_cast<uint16_t>(-t->aimAngle));
    const float s = zuSin(t->aimAngle);
    zuMakeRotateXZYQuaternion(&qa, 0x3FFF, static_cast<uint16_t>(zuFloatToInt(-8191.0f * s)),
                              0x3FFF);
    zuMultiplyQuaternion(&q, &qz, &qa);
    EXPECT_NEAR(t->aimRot.x, q.x, 1e-6f);
    EXPECT_NEAR(t->aimRot.w, q.w, 1e-6f);
    // Aiming up no tilt: the rotation is Qz x Qa(0).
    gmBossFinalTurretAimRot(&q, 0xC000);
    zuMakeRotateXYZQuaternion(&qz, 0, 0, 0x4000);
    zuMakeRotateXZYQuaternion(&qa, 0x3FFF, 0, 0x3FFF);
    ZUS_QUATERNION r;
    zuMultiplyQuaternion(&r, &qz, &qa);
    EXPECT_NEAR(q.y, r.y, 1e-6f);
}

TEST(BossFinalParts, AHandsStraightFlightArrivesWhenItPassesItsTarget) {
    auto h = std::make_unique<GM_BOSS_FINAL_HAND_WORK>();
    std::memset(static_cast<void*>(h.get()), 0, sizeof(GM_BOSS_FINAL_HAND_WORK));
    GM_OBJ_WORK* obj = &h->com.obj;
    gmBossFinalHandFly(h.get(), kPx, 12 * kPx, GM_BOSS_FINAL_POS{30 * kPx, 40 * kPx, 0}, 10 * kPx);
    EXPECT_EQ(obj->vel.x, 6 * kPx);
    EXPECT_EQ(obj->vel.y, 8 * kPx);
    EXPECT_EQ(obj->accel.x, zuDoubleToInt(0.6 * kPx));
    EXPECT_EQ(gmBossFinalHandFlightArrived(h.get()), 0);
    obj->pos = GM_OBJ_VEC{30 * kPx, 40 * kPx, 0};
    EXPECT_EQ(gmBossFinalHandFlightArrived(h.get()), 1);  // at the point
    obj->pos = GM_OBJ_VEC{31 * kPx, 41 * kPx, 0};
    EXPECT_EQ(gmBossFinalHandFlightArrived(h.get()), 1);  // past it
}

TEST(BossFinalParts, TheTrailIsARingOfItsSize) {
    GM_BOSS_FINAL_TRAIL t{};
    gmBossFinalTrailFill(&t, 11, GM_OBJ_VEC{7, 0, 0});
    for (int i = 1; i <= 30; ++i)
        gmBossFinalTrailPush(&t, GM_OBJ_VEC{i, 0, 0});
    EXPECT_EQ(gmBossFinalTrailAt(&t, 0).x, 30);
    EXPECT_EQ(gmBossFinalTrailAt(&t, 10).x, 20);
    EXPECT_EQ(gmBossFinalTrailAt(&t, 11).x, 20);  // beyond the ring: the oldest
    GM_BOSS_FINAL_TRAIL r{};
    gmBossFinalTrailFill(&r, 21, GM_OBJ_VEC{5, 0, 0});
    gmBossFinalTrailPush(&r, GM_OBJ_VEC{9, 0, 0});
    EXPECT_EQ(gmBossFinalTrailAt(&r, 20).x, 5);
    EXPECT_EQ(gmBossFinalTrailAt(&r, 0).x, 9);
}

// Byte 0 reads signed: a row of no or negative width gives no blocks.
TEST(BossFinalParts, TheFloorRowsBlockCountComesFromTwoMapBytes) {
    struct Case {
        uint8_t p0, p2;
        int32_t n;
    };
    const Case cases[] = {{0, 64, 8},     {0x40, 0, 8}, {0xF8, 72, 8},
                          {0x80, 64, -8}, {0, 7, 0},    {0xFF, 1, 0}};
    for (const Case& c : cases) {
        GM_MAP_EVENT_REC rec{};
        rec.param[0] = c.p0;
        rec.param[2] = c.p2;
        EXPECT_EQ(gmBossFinalFloorBlockCount(&rec), c.n) << int(c.p0) << " " << int(c.p2);
    }
}

TEST(BossFinalParts, TheAlarmPulsesByLevel) {
    const int32_t l0[4] = {40, 90, 40, 180}, l1[4] = {30, 50, 30, 50};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(gmBossFinalAlarmPulse(0, p), l0[p]);
        EXPECT_EQ(gmBossFinalAlarmPulse(1, p), l1[p]);
    }
}

}  // namespace
