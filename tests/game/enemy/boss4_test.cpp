// The zone-4 boss: the run camera as traces (speed-up, stopping and the end,
// the loop jump, the limits for both screen widths, the forced minimum
// speed), the spawner's pushes of the player and the body, the data build,
// a missing model set, the stage-16 start, the body's movement pieces and the
// scripted stage-15 fight from the drop to the capsule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "game/stage/gm_map.h"
#include "platform/crt/crt.h"
#include "tests/game/enemy/boss4_fixture.h"
#include "tests/game/stage/golden_trace.h"

namespace {

constexpr FX32 kPx = kBossPx;

// ---- run camera ----

TEST_F(Boss4Test, TheRunSpeedsUpToEightPixelsAFrameInEightyFrames) {
    freePlayer(2600, 200);
    camera_.pos.x = 2500.0f;
    gmBoss4RunStart(0);
    EXPECT_EQ(gmBoss4Run.runState, GM_BOSS4_RUN_RUNNING);
    EXPECT_EQ(gmBoss4Run.runActive, 1);
    cameraFrame();  // the start takes the current motion: none
    EXPECT_NEAR(gmBoss4Run.runSpeed, 0.1f, 1e-5f);
    for (int i = 1; i < 80; ++i)
        cameraFrame();
    EXPECT_NEAR(gmBoss4Run.runSpeed, 8.0f, 1e-4f);
    cameraFrame();
    EXPECT_EQ(gmBoss4Run.runSpeed, 8.0f) << "never above 8";
    EXPECT_EQ(gmBoss4Run.runDelta, 8);
}

TEST_F(Boss4Test, StoppingSlowsByTwoTenthsAndEndsOnTheFirstFrameAtZero) {
    // Single-precision steps: 1.0 less five times 0.2 is still a little
    // above 0, so the end comes a frame later.
    struct Case {
        float speed;
        int frames;  // frames until the end
    };
    for (const Case& k : {Case{1.0f, 6}, Case{0.3f, 2}, Case{0.1f, 1}}) {
        SCOPED_TRACE(k.speed);
        GM_PLY_WORK* p = freePlayer(2600, 200);
        p->inputLockTimer = 180 * kPx;
        camera_.pos.x = 2500.0f;
        gmBoss4RunStart(0);
        gmBoss4Run.runState = GM_BOSS4_RUN_STOPPING;
        gmBoss4Run.runSpeed = k.speed;
        gmBoss4Run.runCamX = 2500;
        camera_.proc = gmBoss4RunCamera;
        int ended = -1;
        float before = k.speed;
        for (int f = 1; f <= 10 && ended < 0; ++f) {
            cameraFrame();
            if (camera_.proc == gmCamFollowPlayer) {
                ended = f;
                EXPECT_EQ(gmBoss4Run.runSpeed, 0.0f);
            } else {
                EXPECT_EQ(gmBoss4Run.runSpeed, before - 0.2f);
                EXPECT_GT(gmBoss4Run.runSpeed, 0.0f);
                before = gmBoss4Run.runSpeed;
            }
        }
        EXPECT_EQ(ended, k.frames);
        EXPECT_EQ(gmMainWork.mapColl.left, 0);
        EXPECT_EQ(gmMainWork.mapColl.right, gmMainWork.mapColl.pixelWidth);
        EXPECT_EQ(p->inputLockTimer, 0);
        GM_OBJ_WORK* area = findByType(333);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->userFlags & 0xF, 14u);
        area->objFlags |= GM_OBJ_DEAD;
        run();
        arena(1000, 384);
    }
}

TEST_F(Boss4Test, TheLimitsFollowTheCameraForBothScreenWidths) {
    for (float width : {1280.0f, 960.0f}) {
        SCOPED_TRACE(width);
        gsGameStatus.screenW = width;
        freePlayer(2600, 200);
        gmBoss4RunStart(0);
        gmBoss4Run.runSpeed = 4.0f;
        gmBoss4Run.runCamX = 2600;
        cameraFrame();
        const int32_t h = static_cast<int32_t>(width / 2.0f * 0.29972595f);
        EXPECT_EQ(h, width == 1280.0f ? 191 : 143);
        EXPECT_EQ(gmBoss4Run.runCamX, 2604);
        EXPECT_EQ(gmMainWork.mapColl.left, 2604 - h - 48);
        EXPECT_EQ(gmMainWork.mapColl.right, 2604 + h);
        EXPECT_EQ(camera_.pos.x, 2600.0f);
    }
}

TEST_F(Boss4Test, TheForcedMinimumSpeedDependsOnTheCamerasSide) {
    struct Case {
        int32_t playerX;
        float extra;
    };
    for (const Case& k : {Case{2700, 0.6f}, Case{2500, 1.4f}}) {
        GM_PLY_WORK* p = freePlayer(k.playerX, 200);
        gmBoss4RunStart(0);
        gmBoss4Run.runSpeed = 3.0f;
        gmBoss4Run.runCamX = 2600;
        cameraFrame();
        EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_MIN_SPEED);
        EXPECT_NEAR(static_cast<float>(p->minSpeed) / 4096.0f, 3.1f + k.extra, 1e-3f);
        gmBoss4Run.runState = GM_BOSS4_RUN_STOPPING;
        cameraFrame();
        EXPECT_FALSE(p->plyFlags & GM_PLY_FLAG_MIN_SPEED);
    }
}

TEST_F(Boss4Test, ALoopJumpMovesTheCameraBackByTheWindow) {
    struct Case {
        uint16_t stage;
        int32_t start, end;
    };
    for (const Case& k : {Case{15, 2500, 3972}, Case{16, 11000, 12536}}) {
        SCOPED_TRACE(k.stage);
        stage(k.stage);
        freePlayer(k.end, 200);
        gmBoss4Run.runLoopStart = k.start;
        gmBoss4Run.runLoopEnd = k.end;
        gmBoss4RunStart(1);
        gmBoss4Run.runSpeed = 7.9f;
        gmBoss4Run.runCamX = k.end - 4;
        camera_.pos.x = static_cast<float>(k.end - 4);
        cameraFrame();
        EXPECT_EQ(gmBoss4Run.runCamX, k.end + 4 - (k.end - k.start));
        EXPECT_EQ(gmBoss4Run.runDelta, 8 - (k.end - k.start));
        EXPECT_EQ(gmBoss4RunShift(), (8 - (k.end - k.start)) * kPx);
        cameraFrame();
        EXPECT_EQ(camera_.pos.x, static_cast<float>(k.end + 4 - (k.end - k.start)));
    }
}

TEST_F(Boss4Test, RunOutStepsTowardTheEnd) {
    gmBoss4RunStart(0);
    gmBoss4Run.runDelta = 5;
    gmBoss4RunOut();
    EXPECT_EQ(gmBoss4Run.runState, GM_BOSS4_RUN_RUNNING_OUT);
    EXPECT_EQ(gmBoss4Run.runDelta, 0);
    gmBoss4RunOut();
    EXPECT_EQ(gmBoss4Run.runState, GM_BOSS4_RUN_STOPPING);
    gmBoss4RunOut();
    EXPECT_EQ(gmBoss4Run.runState, GM_BOSS4_RUN_STOPPING);
}

// ---- data and spawner ----

TEST_F(Boss4Test, BuildFillsTheSlotsAndFlushEmptiesThem) {
    buildData();
    ASSERT_NE(gmBoss4ModelSet, nullptr);
    EXPECT_GE(gmBoss4ModelCount, GM_BOSS4_MODELS);
    for (int32_t slot : {806, 807, 808, 811, 815, 820})
        EXPECT_NE(objResSlotAt(slot)->data, nullptr) << slot;
    EXPECT_EQ(gmBoss4Ring.ringCoolMode, 1);
    EXPECT_EQ(gmBoss4Ring.ringCount, 0);
    gmBoss4Flush();
    flush_ = nullptr;
    for (int32_t slot : {806, 807, 808, 811, 820})
        EXPECT_EQ(objResSlotAt(slot)->data, nullptr) << slot;
    EXPECT_EQ(gmBoss4ModelSet, nullptr);
    EXPECT_EQ(gmBoss4Spawner, nullptr);
}

TEST_F(Boss4Test, WithoutAModelSetTheSpawnerMakesNothingAndSaysSoOnce) {
    testing::internal::CaptureStderr();
    GM_OBJ_WORK* s = spawner();
    runFrames(3);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("gmBoss4: the boss's model set has 0 of its 7 models; no boss"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("no boss", said.find("no boss") + 1), std::string::npos) << "once";
    EXPECT_EQ(findByType(GM_BOSS4_TYPE_BODY), nullptr);
    EXPECT_EQ(reinterpret_cast<GM_BOSS4_SPAWNER_WORK*>(s)->childCount, 0);
}

TEST_F(Boss4Test, TheSpawnersReleaseClearsTheModulesLink) {
    GM_OBJ_WORK* s = spawner();
    EXPECT_EQ(gmBoss4Spawner, s);
    s->objFlags |= GM_OBJ_DEAD;
    runFrames(2);
    EXPECT_EQ(gmBoss4Spawner, nullptr) << "a retry's new objects read no freed spawner";
}

TEST_F(Boss4Test, TheSpawnerSetsLifeAndLoopWindowByStage) {
    struct Case {
        uint16_t stage;
        int32_t life, start, end;
    };
    for (const Case& k : {Case{15, 8, 2500, 3972}, Case{16, 4, 11000, 12536}}) {
        stage(k.stage);
        GM_OBJ_WORK* s = spawner();
        EXPECT_EQ(spawnerWork()->bossLife, k.life);
        EXPECT_EQ(gmBoss4Run.runLoopStart, k.start);
        EXPECT_EQ(gmBoss4Run.runLoopEnd, k.end);
        EXPECT_EQ(gmBoss4IsFinal(), k.stage == 16 ? 1 : 0);
        s->objFlags |= GM_OBJ_DEAD;
        runFrames(2);
    }
}

TEST_F(Boss4Test, TheFinalStageWaitsForRowThreeAndStartsInTheRun) {
    buildData();
    stage(16);
    arena(11800, 384);
    bossRow(BossRow::Loaded, 2);
    spawner();
    runFrames(3);
    EXPECT_EQ(findByType(GM_BOSS4_TYPE_BODY), nullptr);
    bossRow(BossRow::Loaded, 3);
    runFrames(3);
    GM_BOSS4_BODY_WORK* b = body();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state, 5);
    EXPECT_EQ(b->com.obj.pos.x, 12100 * kPx);
    EXPECT_EQ(b->com.obj.pos.y, 1850 * kPx);
    EXPECT_EQ(b->restY, 1880 * kPx);
    EXPECT_EQ(spawnerWork()->childCount, liveChildren()) << "what was made is counted";
    EXPECT_EQ(findByType(333), nullptr) << "no opening area in stage 16";
}

// A stage camera moving right 4 px a frame.
void cameraMovesRight(OBJ_CAMERA_WORK* c) {
    c->prevPos = c->pos;
    c->pos.x += 4.0f;
}

// Outside stage 16 the spawner re-ratios the present layers by the map's
// width, freezes the scroll origin and adds the camera's movement to it; in
// stage 16 the layers keep their ratios and the map gets no offset.
TEST_F(Boss4Test, OnlyOutsideTheFinalStageTheMapLayersScrollWithTheRun) {
    struct Case {
        uint16_t stage;
        bool rides;
    };
    for (const Case& k : {Case{15, true}, Case{16, false}}) {
        SCOPED_TRACE(k.stage);
        buildData();
        stage(k.stage);
        arena(k.stage == 16 ? 10800 : 1000, 384);
        bossRow(BossRow::Loaded, 3);
        // The map task without drawing, one drawn layer 1024 px wide.
        gmMapMainCreate();
        GM_MAP_MAIN_WORK* map = gmMapMainGetWork();
        ASSERT_NE(map, nullptr);
        map->flags |= GM_MAP_MAIN_FROZEN | GM_MAP_MAIN_LAYER0;
        map->layers[0].pixelsW = 1024;
        map->layers[0].ratioX = 0.25f;
        player();
        ASSERT_EQ(objCameraCreate(3, ZUS_VECTOR{1200.0f, -200.0f, 50.0f}, 0, 0x2000), 0);
        objCameraGet(0)->proc = cameraMovesRight;
        spawner();
        runFrames(20);
        ASSERT_NE(body(), nullptr);
        if (k.rides) {
            EXPECT_TRUE(map->flags & GM_MAP_MAIN_ORIGIN_FROZEN);
            EXPECT_TRUE(map->flags & GM_MAP_MAIN_MAP_RATIOS);
            EXPECT_EQ(map->layers[0].ratioX,
                      1024.0f / static_cast<float>(gmMainWork.mapColl.pixelWidth));
            EXPECT_GE(map->addedX, 4.0f * 16) << "the camera's 4 px a frame";
        } else {
            EXPECT_FALSE(map->flags & (GM_MAP_MAIN_ORIGIN_FROZEN | GM_MAP_MAIN_MAP_RATIOS));
            EXPECT_EQ(map->layers[0].ratioX, 0.25f);
            EXPECT_EQ(map->addedX, 0.0f);
        }
        gmMapKill();
        gmMapCollInfo = nullptr;
        TearDown();
        SetUp();
    }
}

// ---- body pieces ----

TEST_F(Boss4Test, TheSlideFollowsTheCosineLawBetweenTheWalls) {
    EXPECT_EQ(gmBoss4SlideX(1310, 1074, 0), 1310 * kPx);
    EXPECT_EQ(gmBoss4SlideX(1310, 1074, 720), 1074 * kPx);
    // Half way the cosine law is at its middle too (symmetric about 90°).
    EXPECT_NEAR(static_cast<double>(gmBoss4SlideX(1074, 1310, 360)) / kPx, 1192.0, 0.6);
    // Slow at the walls, fast in the middle.
    const FX32 first = gmBoss4SlideX(1074, 1310, 10) - gmBoss4SlideX(1074, 1310, 0);
    const FX32 middle = gmBoss4SlideX(1074, 1310, 365) - gmBoss4SlideX(1074, 1310, 355);
    EXPECT_LT(first, middle);
}

TEST_F(Boss4Test, TurnsEndExactlyOnTheTargetYaw) {
    GM_BOSS4_TURN t{};
    t.yaw = 0x2AAA;
    t.startYaw = 0x2AAA;
    t.change = static_cast<int16_t>(0xD555 - 0x2AAA);
    t.phaseStep = 0x8000 / 28;
    int frames = 0;
    bool passedZero = false;
    while (!gmBoss4TurnStep(&t) && frames < 100) {
        ++frames;
        passedZero = passedZero || t.yaw < 0x1000 || t.yaw > 0xF000;
    }
    EXPECT_EQ(t.yaw, 0xD555);
    EXPECT_TRUE(passedZero) << "the short way through the front";
    EXPECT_EQ(frames, 28);
}

// ---- the fight ----

// On the act's collision: the drops and bombs land on the floor and hop on
// it.
TEST_F(Boss4Test, TheStageFifteenFightRunsFromTheDropToTheCapsule) {
    // Both generators fixed: the fight is the same every run.
    gmRandSeed = 0x1234;
    srand(1);
    buildData();
    stage(15);
    onActCollision();
    GM_PLY_WORK* p = player();
    p->obj.moveFlags |= GM_MOVE_IN_AIR;
    ASSERT_EQ(objCameraCreate(3, ZUS_VECTOR{1200.0f, -200.0f, 50.0f}, 0, 0x2000), 0);
    objCameraSetupProjection(0);
    objCameraGet(0)->proc = gmCamFollowPlayer;
    // The spawner over the arena where the act has it; 184 px above the
    // map's top, where the act's objects cannot be, so that the body's
    // glide-in (the spawner's y + 424 and 50 px) ends just above the floor.
    EXPECT_EQ(actEvent(GM_BOSS4_TYPE_SPAWNER).x, 1200);
    spawner(1200, -184);
    // The player keeps out of the terrain (a rebound sets the player's
    // movement flags as a real player's).
    watch([&](int) { p->obj.moveFlags |= GM_MOVE_NO_TERRAIN; });
    runFrames(2);
    GM_BOSS4_BODY_WORK* b = body();
    ASSERT_NE(b, nullptr);
    GM_OBJ_WORK* obj = &b->com.obj;
    EXPECT_EQ(spawnerWork()->childCount, liveChildren());
    EXPECT_EQ(b->state, 1);
    // The golden trace: a line at every state change and every 60 frames.
    std::ostringstream trace;
    int lastState = -1;
    watch([&](int f) {
        if (gmBoss4IsLive(obj) && (b->state != lastState || f % 60 == 0)) {
            lastState = b->state;
            trace << f << " state " << b->state << " x " << obj->pos.x / kPx << " y "
                  << obj->pos.y / kPx << " life " << spawnerWork()->bossLife << " run "
                  << gmBoss4Run.runState << " cam " << gmBoss4Run.runCamX << " objects "
                  << spawnerWork()->childCount << "\n";
        }
    });
    // Every frame the count is the number of boss objects listed.
    int countsOff = 0, drops = 0;
    watch([&](int) {
        if (GM_BOSS4_SPAWNER_WORK* s = spawnerWork();
            s != nullptr && s->childCount != liveChildren())
            ++countsOff;
    });
    watch([&](int) {
        if (!allOfType(GM_BOSS4_TYPE_DROP).empty())
            ++drops;
    });
    // The bombs on the ground: how many frames, the highest and lowest y.
    int grounded = 0, hops = 0;
    FX32 groundLow = 0, groundHigh = 0x7FFFFFFF;
    std::map<GM_OBJ_WORK*, int> wasInAir;
    watch([&](int) {
        for (uint16_t type = GM_BOSS4_TYPE_BOMB; type <= 359; ++type)
            for (GM_OBJ_WORK* o : allOfType(type)) {
                auto* w = reinterpret_cast<GM_BOSS4_BOMB_WORK*>(o);
                if (!w->inAir && !w->exploded && (o->moveFlags & GM_MOVE_ON_GROUND)) {
                    ++grounded;
                    groundLow = std::max(groundLow, o->pos.y);
                    groundHigh = std::min(groundHigh, o->pos.y);
                }
                if (wasInAir.count(o) && !wasInAir[o] && w->inAir)
                    ++hops;
                wasInAir[o] = w->inAir;
            }
    });
    EXPECT_EQ(obj->pos.y, -120 * kPx);
    // Nothing before the limits have moved and stopped.
    runFrames(10);
    EXPECT_EQ(obj->pos.y, -120 * kPx);
    scrollLimitsMove(true);
    runFrames(3);
    scrollLimitsMove(false);
    // The drop at 1 px a frame to the floor, 30 frames, the roll.
    const int fell = runUntil([&] { return obj->pos.y == 280 * kPx; }, 600);
    EXPECT_NEAR(fell, 400, 3);
    EXPECT_TRUE(b->com.eneFlag & GM_ENE_NO_HOMING_TARGET);
    EXPECT_GE(runUntil([&] { return b->state == 2; }, 60), 28);
    EXPECT_GE(runUntil([&] { return b->state == 3; }, 600), 0);
    const FX32 wall = obj->pos.x;
    EXPECT_TRUE(wall == 1074 * kPx || wall == 1310 * kPx);
    // The sway's 30 frames, then the slide.
    runFrames(40);
    EXPECT_NE(obj->pos.x, wall) << "sliding";

    // Five hits in the arena, 8 -> 3, at least 60 frames apart.
    std::vector<int> hits;
    for (int i = 0; i < 7; ++i)
        hits.push_back(frameNo() + 5 + 70 * i);
    hitAt(hits, [&] { return &b->com.rectDef; });
    int fiveAt = -1;
    watch([&](int f) {
        if (fiveAt < 0 && spawnerWork() != nullptr && spawnerWork()->bossLife == 3)
            fiveAt = f;
    });
    EXPECT_GE(runUntil([&] { return b->state == 4; }, 2000), 0);
    EXPECT_EQ(spawnerWork()->bossLife, 3) << "no damage below the arena's floor";
    EXPECT_GE(cueCount("Boss0_01"), 5);
    EXPECT_GT(fiveAt, 0);

    // The phase change: the rise, the rows, the glide out; then the run.
    EXPECT_GE(runUntil([&] { return b->state == 5; }, 2000), 0);
    EXPECT_EQ(obj->pos.x, 3500 * kPx);
    EXPECT_EQ(obj->pos.y, 250 * kPx);
    EXPECT_EQ(gmBoss4Ring.ringDropAll, 1);
    GM_OBJ_WORK* area = findByType(333);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->work0, 16) << "the side-4 area opens at 16 px a frame";
    area->objFlags |= GM_OBJ_DEAD;

    // The run starts when the player reaches 2500 px.
    player_ = nullptr;
    arena(2300, 384);
    p->obj.pos = GM_OBJ_VEC{2400 * kPx, 200 * kPx, 0};
    runFrames(5);
    EXPECT_EQ(gmBoss4Run.runActive, 0);
    p->obj.pos.x = 2500 * kPx;
    runFrames(1);
    EXPECT_EQ(gmBoss4Run.runActive, 1);
    EXPECT_EQ(gmBoss4Run.runState, GM_BOSS4_RUN_RUNNING);
    EXPECT_EQ(objCameraGet(0)->proc, gmBoss4RunCamera);

    // The body comes in and holds the right edge; the player is kept on
    // the screen. Three hits end the fight.
    const auto screenRight = [] { return gmMainWork.mapColl.right * kPx; };
    EXPECT_GE(runUntil([&] { return obj->pos.x <= screenRight() - 10 * kPx; }, 2000), 0);
    runFrames(300);
    // Held at the limits of the frame before; the camera moves on after it.
    EXPECT_GE(obj->pos.x, screenRight() - (50 + gmBoss4Run.runDelta) * kPx)
        << "the body holds the right edge";
    EXPECT_LE(obj->pos.x, screenRight());
    EXPECT_NEAR(gmBoss4Run.runSpeed, 8.0f, 1e-4f);
    int hitsLeft = 3;
    for (int f = 0; f < 1200 && b->state == 5; ++f) {
        if (f % 80 == 0 && hitsLeft > 0) {
            p->obj.pos = GM_OBJ_VEC{obj->pos.x, obj->pos.y + 4 * kPx, obj->pos.z};
            --hitsLeft;
        } else {
            p->obj.pos = GM_OBJ_VEC{obj->pos.x - 150 * kPx, obj->pos.y + 60 * kPx, 0};
        }
        run();
    }
    EXPECT_EQ(b->state, 7);
    EXPECT_GT(drops, 0) << "the run threw drops";
    EXPECT_EQ(spawnerWork()->bossLife, 0);
    EXPECT_EQ(gmBoss4Run.runState, GM_BOSS4_RUN_RUNNING_OUT);
    const int32_t score = p->score;
    EXPECT_GE(runUntil([&] { return b->state == 8; }, 400), 195);
    EXPECT_EQ(p->score, score + 1000);
    EXPECT_GE(cueCount("Boss0_03"), 1);

    // The trace from here on notes the limits once they open and every
    // change after it, the capsule made, its button pressed, the act cleared.
    const DkMapEvent capsuleAt = actEvent(163);
    EXPECT_GT(capsuleAt.x, gmBoss4Run.runLoopEnd) << "beyond the loop window";
    capsuleModels();
    GM_GMK_CAPSULE_WORK* capsule = nullptr;
    bool pressed = false, cleared = false;
    bool open = false;
    int32_t lastLeft = -1, lastRight = -1;
    watch([&](int f) {
        const GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
        open = open || (m.left == 0 && m.right == m.pixelWidth);
        if (open && (m.left != lastLeft || m.right != lastRight)) {
            lastLeft = m.left;
            lastRight = m.right;
            trace << f << " limits " << m.left << "-" << m.right << "\n";
        }
        if (capsule != nullptr && !pressed &&
            (capsule->gmk.com.obj.userFlags & GM_GMK_CAPSULE_OPENED)) {
            pressed = true;
            trace << f << " button pressed\n";
        }
        if (!cleared && (gmMainWork.flags & GM_MAIN_ACT_CLEARED)) {
            cleared = true;
            trace << f << " act cleared\n";
        }
    });
    // The escape, the run's end, the limits open.
    EXPECT_GE(runUntil([&] { return findByType(GM_BOSS4_TYPE_BODY) == nullptr; }, 2000), 0);
    EXPECT_EQ(gmBoss4Run.runState, GM_BOSS4_RUN_STOPPING);
    EXPECT_GE(runUntil([&] { return objCameraGet(0)->proc == gmCamFollowPlayer; }, 200), 0);
    EXPECT_EQ(gmMainWork.mapColl.left, 0);
    EXPECT_EQ(gmMainWork.mapColl.right, gmMainWork.mapColl.pixelWidth);
    EXPECT_NE(findByType(333), nullptr) << "the sides-14 area";
    EXPECT_EQ(countsOff, 0);
    EXPECT_GT(grounded, 0) << "bombs landed";
    EXPECT_GT(hops, 0) << "and hopped off the floor";
    // Standing on the floor's top (y 320): the probe box ends 4 px above
    // the origin, on the last open row.
    EXPECT_EQ(groundHigh, (DK_BOSS4_ACT_FLOOR_Y + 3) * kPx);
    EXPECT_EQ(groundLow, (DK_BOSS4_ACT_FLOOR_Y + 3) * kPx);

    // Out to the act's capsule: the player walks right on the floor, the
    // capsule is made once it is within half a screen and 256 px of it, the
    // player stands on its button, the limits shut round the capsule and
    // the act is cleared.
    const int32_t standY = DK_BOSS4_ACT_FLOOR_Y - 16;
    int32_t walkX = std::max(p->obj.pos.x / kPx, gmMainWork.mapColl.left + 16);
    for (int f = 0; f < 2000 && !cleared; ++f) {
        walkX = std::min(walkX + 8, capsuleAt.x);
        p->obj.pos = GM_OBJ_VEC{walkX * kPx, standY * kPx, 0};
        const int32_t reach = walkX + static_cast<int32_t>(gsGameStatus.screenW) / 2 + 256;
        if (capsule == nullptr && capsuleAt.x <= reach) {
            capsule = keepCapsule(
                gmEvtSpawnByType(capsuleAt.type, capsuleAt.x * kPx, capsuleAt.y * kPx,
                                 capsuleAt.flags, capsuleAt.param[0], capsuleAt.param[1],
                                 capsuleAt.param[2], capsuleAt.param[3], capsuleAt.extra));
            ASSERT_NE(capsule, nullptr);
            trace << frameNo() << " made 163 at (" << capsuleAt.x << ", " << capsuleAt.y << ")\n";
        }
        standOnButton(capsule, &p->obj);
        run();
    }
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_GOAL_PASSED);
    EXPECT_LT(gmMainWork.mapColl.left, capsuleAt.x);
    EXPECT_GT(gmMainWork.mapColl.right, capsuleAt.x);
    compareWithGolden("boss4_fight.txt", trace.str());
}

TEST_F(Boss4Test, TheFinalStageFightTakesAllFourHitsInTheRunAndReleasesRowThree) {
    gmRandSeed = 0x1234;
    srand(1);
    buildData();
    stage(16);
    arena(10800, 384);
    bossRow(BossRow::Loaded, 3);
    GM_PLY_WORK* p = freePlayer(10900, 1800);
    ASSERT_EQ(objCameraCreate(3, ZUS_VECTOR{10900.0f, -1800.0f, 50.0f}, 0, 0x2000), 0);
    objCameraSetupProjection(0);
    objCameraGet(0)->proc = gmCamFollowPlayer;
    spawner();
    runFrames(3);
    GM_BOSS4_BODY_WORK* b = body();
    ASSERT_NE(b, nullptr);
    GM_OBJ_WORK* obj = &b->com.obj;
    EXPECT_EQ(b->state, 5);
    p->obj.pos.x = 11000 * kPx;
    runFrames(2);
    EXPECT_EQ(gmBoss4Run.runActive, 1);
    EXPECT_EQ(gmBoss4Run.runLoopStart, 11000);
    EXPECT_EQ(gmBoss4Run.runLoopEnd, 12536);
    const auto screenRight = [] { return gmMainWork.mapColl.right * kPx; };
    EXPECT_GE(runUntil([&] { return obj->pos.x <= screenRight() - 10 * kPx; }, 3000), 0);
    runFrames(200);
    int hitsLeft = 4;
    for (int f = 0; f < 2000 && b->state == 5; ++f) {
        if (f % 80 == 0 && hitsLeft > 0) {
            p->obj.pos = GM_OBJ_VEC{obj->pos.x, obj->pos.y + 4 * kPx, obj->pos.z};
            --hitsLeft;
        } else {
            p->obj.pos = GM_OBJ_VEC{obj->pos.x - 150 * kPx, obj->pos.y + 60 * kPx, 0};
        }
        run();
    }
    EXPECT_EQ(b->state, 7) << "four hits, all in the run";
    EXPECT_EQ(hitsLeft, 0);
    // The escape, then the spawner waits for every object and releases row 3.
    GM_OBJ_WORK* s = gmBoss4Spawner;
    EXPECT_GE(
        runUntil([&] { return gmMainWork.flags & GM_MAIN_BOSS_RELEASING || !gmBoss4IsLive(s); },
                 3000),
        0);
    EXPECT_FALSE(gmBoss4IsLive(s));
    EXPECT_EQ(liveChildren(), 0);
}

}  // namespace
