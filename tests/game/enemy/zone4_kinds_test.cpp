// The fourth zone's kinds over their real model sets: the star's speed,
// spin and burst; the crab's pacing and strike; the sickle thrower's pauses,
// throw, glow and burst, and its sickles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_nusk.h"
#include "game/enemy/gm_ene_vordel.h"
#include "game/enemy/gm_ene_wepa.h"
#include "game/include/gm_obj_flags.h"
#include "game/system/object/gm_obj_draw.h"
#include "tests/game/enemy/zone_kinds_fixture.h"

namespace {

using Zone4Kinds = ZoneKindTest;

GM_ENE_WEPA_WORK* crabOf(GM_OBJ_WORK* o) { return reinterpret_cast<GM_ENE_WEPA_WORK*>(o); }
GM_ENE_NUSK_WORK* nuskOf(GM_OBJ_WORK* o) { return reinterpret_cast<GM_ENE_NUSK_WORK*>(o); }
GM_ENE_COM_WORK* comOf(GM_OBJ_WORK* o) { return reinterpret_cast<GM_ENE_COM_WORK*>(o); }

// ---- the star ----

TEST_F(Zone4Kinds, TheStarsSpeedFollowsItsRecordFlags) {
    buildZoneKinds();
    struct Case {
        uint16_t flags;
        double speed;  // px a frame
    };
    for (const Case c : {Case{0x0, 0.5}, Case{0x5, 0.3125}, Case{0x7, 0.4375}}) {
        SCOPED_TRACE(c.flags);
        GM_OBJ_WORK* star = create(gmEneVordelCreate, record(8, c.flags), 300, 200);
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->scale.x, 5120);
        player(400, 200);  // 100 px to the right
        runFrames(2);
        ASSERT_EQ(star->stateProc, gmEneVordelApproach);
        EXPECT_NEAR(star->vel.x / 4096.0, c.speed, 1.0 / 4096);
        EXPECT_EQ(star->vel.y, 0);
        clearObjects();
    }
    // A dead player is never near: the star stays idle.
    GM_OBJ_WORK* star = create(gmEneVordelCreate, record(8, 0), 300, 200);
    ASSERT_NE(star, nullptr);
    player(350, 200)->plyFlags |= GM_PLY_FLAG_DEAD;
    runFrames(3);
    EXPECT_EQ(star->stateProc, gmEneVordelIdle);
}

TEST_F(Zone4Kinds, TheStarSpinsOnceAndBurstsIntoFiveShardsForGood) {
    buildZoneKinds();
    GM_OBJ_WORK* star = create(gmEneVordelCreate, record(8, 0x1), 300, 200);
    ASSERT_NE(star, nullptr);
    GM_MAP_EVENT_REC* rec = comOf(star)->mapRec;
    player(360, 200);
    int frames = 0;
    int spun = 0;
    uint32_t turned = 0;
    for (; frames < 400 && star->stateProc != gmEneVordelBurst; ++frames) {
        const uint16_t before = star->angle.z;
        run();
        if (star->angle.z != before) {
            ++spun;
            if (star->angle.z != 0)
                turned += uint16_t(star->angle.z - before);
        }
    }
    ASSERT_EQ(star->stateProc, gmEneVordelBurst);
    EXPECT_EQ(turned, 35u * 0x71C) << "35 steps, then back to 0 on the 36th";
    EXPECT_EQ(spun, 36);
    EXPECT_EQ(star->angle.z, 0);
    run();  // the burst
    EXPECT_EQ(star->stateProc, gmEneVordelVanish);
    EXPECT_NE(star->dispFlags & GM_DISP_HIDDEN, 0u);
    EXPECT_NE(comOf(star)->eneFlag & GM_ENE_DESTROYED, 0u);
    const std::vector<GM_OBJ_WORK*> shards = childrenOf(star);
    ASSERT_EQ(shards.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const GM_ENE_VORDEL_SHARD_PATH p = gmEneVordelShardPath(i);
        const double a = i * 0x3333 * 2 * M_PI / 65536.0;
        EXPECT_EQ(p.angleZ, uint16_t(std::lround(-72.0 * i * 182.04443359375)));
        EXPECT_NEAR(p.vx / 4096.0, 4 * std::cos(a), 1e-3);
        EXPECT_NEAR(p.vy / 4096.0, -4 * std::sin(a), 1e-3);
        EXPECT_NEAR(p.dx / 4096.0, 10 * std::cos(a), 1e-3);
        EXPECT_NEAR(p.dy / 4096.0, -10 * std::sin(a), 1e-3);
        EXPECT_NE(comOf(shards[size_t(i)])->eneFlag & GM_ENE_NO_HOMING_TARGET, 0u);
    }
    EXPECT_EQ(gmEneVordelShardPath(1).angleZ, 0xCCCD);
    // Shards cannot be hit and hurt the player.
    GM_OBJ_WORK* shard = shards[0];
    shard->vel = GM_OBJ_VEC{};
    hurtablePlayer(shard->pos.x / kPx, shard->pos.y / kPx, 100);
    runFrames(3);
    EXPECT_EQ(shard->objFlags & GM_OBJ_DEAD, 0u);
    EXPECT_GT(hurts_, 0);
    // The kill 300 frames after the burst; the record is not restored.
    runFrames(295);
    EXPECT_EQ(star->objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD), 0u);
    runFrames(10);
    EXPECT_EQ(rec->x, 0xFF) << "the star never returns";
}

// ---- the crab ----

TEST_F(Zone4Kinds, TheCrabStrikesOnlyAtAPlayerCloseOnItsLeft) {
    buildZoneKinds();
    // From the left: squared 8463 strikes, 8464 not (92 px).
    struct Case {
        FX32 dx;
        bool strikes;
    };
    for (const Case c : {Case{-92 * kPx, false}, Case{-(91 * kPx + 4075), true}}) {
        GM_OBJ_WORK* crab = create(gmEneWepaCreate, record(9, 0x0, -64, 0, 127), 300, 200);
        ASSERT_NE(crab, nullptr);
        crab->moveFlags = (crab->moveFlags | GM_MOVE_NO_TERRAIN) & ~GM_MOVE_GRAVITY;
        crab->vel.x = 0;
        GM_PLY_WORK* p = player(300, 100);
        p->obj.pos.x = crab->pos.x + c.dx;
        p->obj.pos.y = crab->pos.y;
        gmEneWepaWalk(crab);
        EXPECT_EQ(crab->stateProc == gmEneWepaStrike, c.strikes) << c.dx;
        clearObjects();
    }
    // From the right: it never strikes, pacing at motion speed 2.0.
    GM_OBJ_WORK* crab = create(gmEneWepaCreate, record(9, 0x1, -64, 0, 127), 300, 200);
    ASSERT_NE(crab, nullptr);
    crab->moveFlags = (crab->moveFlags | GM_MOVE_NO_TERRAIN) & ~GM_MOVE_GRAVITY;
    player(500, 200);  // on its right, out of its way
    int flips = 0;
    for (int i = 0; i < 200; ++i) {
        const uint32_t facing = crab->dispFlags & GM_DISP_MIRROR_X;
        run();
        EXPECT_NE(crab->stateProc, gmEneWepaStrike);
        flips += (crab->dispFlags & GM_DISP_MIRROR_X) != facing;
    }
    EXPECT_GE(flips, 10) << "a 15-frame fixed pause";
    EXPECT_LE(flips, 14);
    EXPECT_FLOAT_EQ(crab->model->curSpeed, 2.0f);
}

TEST_F(Zone4Kinds, TheCrabsPausesFixedAndRandom) {
    buildZoneKinds();
    GM_OBJ_WORK* fixed = create(gmEneWepaCreate, record(9, 0x1), 300, 200);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(crabOf(fixed)->pause, 15 * kPx);
    for (uint32_t seed = 0; seed < 40; ++seed) {
        gmRandSeed = seed;
        const uint32_t draw = ((seed * 1663525u + 1013904223u) >> 16) % 20;
        GM_OBJ_WORK* crab = create(gmEneWepaCreate, record(9, 0x0), 400, 200);
        ASSERT_NE(crab, nullptr);
        EXPECT_EQ(crabOf(crab)->pause, FX32(10 + draw) * kPx);
        crab->objFlags |= GM_OBJ_DEAD;
        run();
    }
}

TEST_F(Zone4Kinds, TheStrikeBoxFollowsTheClawNode) {
    buildZoneKinds();
    GM_OBJ_WORK* crab = create(gmEneWepaCreate, record(9, 0x0), 300, 200);
    ASSERT_NE(crab, nullptr);
    GM_ENE_WEPA_WORK* w = crabOf(crab);
    GM_HIT_RECT& atk = w->kind.com.rectAtk;
    // Not captured yet: the walking box stays.
    float* m = gmSnmGetMatrix(&w->snm, GM_ENE_WEPA_CLAW_NODE);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    EXPECT_EQ(gmEneWepaPlaceStrikeBox(crab), 0);
    EXPECT_EQ(atk.x0, -11);
    EXPECT_EQ(atk.y0, -24);
    // A node moving out in front and up: the box follows.
    for (const int ox : {-20, -5, 12}) {
        SCOPED_TRACE(ox);
        m[12] = 300.0f + ox;
        m[13] = -200.0f + 6.0f;  // 6 px up
        ASSERT_EQ(gmEneWepaPlaceStrikeBox(crab), 1);
        EXPECT_EQ(atk.x0, ox - 11);
        EXPECT_EQ(atk.x1, ox + 11);
        EXPECT_EQ(atk.y0, -30);
        EXPECT_EQ(atk.y1, -6);
        EXPECT_NE(atk.flags & GM_RECT_ACTIVE, 0u);
    }
    // Far off the map origin the corners stay within 16 bits.
    m[12] = 100000.0f;
    ASSERT_EQ(gmEneWepaPlaceStrikeBox(crab), 1);
    EXPECT_EQ(atk.x1, 32767);
}

// ---- the sickle thrower ----

TEST(NuskTables, PauseLengthsAndTheGlow) {
    struct Case {
        uint16_t flags;
        int frames;
    };
    for (const Case c : {Case{0x4, 10}, Case{0x8, 20}, Case{0x10, 30}, Case{0x1C, 60}, Case{0, 0}})
        EXPECT_EQ(gmEneNuskPauseLength(c.flags), c.frames * 4096) << c.flags;
    // Stepped frame by frame: the rows change at 30, 34 and 64 frames, and
    // the row after 28 is row 0.
    GM_ENE_NUSK_WORK w{};
    std::vector<int> changes;
    int total = 0;
    for (const GM_ENE_NUSK_GLOW_ROW& row : gmEneNuskGlowTable)
        total += row.frames;
    for (int f = 1; f <= total + 1; ++f) {
        const int row = w.glowRow;
        gmEneNuskGlowStep(&w);
        if (w.glowRow != row)
            changes.push_back(f);
    }
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[0], 30);
    EXPECT_EQ(changes[1], 34);
    EXPECT_EQ(changes[2], 64);
    EXPECT_EQ(w.glowRow, 0) << "wrapped after row 28";
    EXPECT_EQ(changes.back(), total);
    for (const GM_ENE_NUSK_GLOW_ROW& row : gmEneNuskGlowTable) {
        EXPECT_EQ(row.colour[0], 1.0f);
        EXPECT_EQ(row.colour[1] + row.colour[2], 0.0f);
    }
}

TEST_F(Zone4Kinds, TheThrowerThrowsOnlyAtAPlayerInFront) {
    buildZoneKinds();
    struct Case {
        uint16_t flags;  // 0x1 facing right, 0x2 on the ceiling
        int dx;
        bool prepares;
    };
    const Case cases[] = {
        {0x1, 60, true},
        {0x1, -60, false},
        {0x0, -60, true},
        {0x1, 120, false},
        // On the ceiling the facing flips and the front is reversed.
        {0x3, 60, true},
        {0x3, -60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.dx);
        GM_OBJ_WORK* t = create(gmEneNuskCreate, record(14, c.flags, -32, 0, 64), 300, 200);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(childrenOf(t).size(), 2u);
        player(300 + c.dx, 200);
        gmEneNuskWalk(t);
        EXPECT_EQ(t->stateProc == gmEneNuskPrepare, c.prepares);
        clearObjects();
    }
}

TEST_F(Zone4Kinds, TheThrowersSicklesFlyReturnAndTheBodyBlowsUp) {
    buildZoneKinds();
    for (const uint16_t flags : {0x1, 0x3}) {
        SCOPED_TRACE(flags & 0x2 ? "ceiling" : "floor");
        const bool ceiling = (flags & 0x2) != 0;
        GM_OBJ_WORK* t = create(gmEneNuskCreate, record(14, flags | 0x4, 0, 0, 0), 300, 200);
        ASSERT_NE(t, nullptr);
        t->moveFlags = (t->moveFlags | GM_MOVE_NO_TERRAIN) & ~GM_MOVE_GRAVITY;
        t->gravity = 0;
        GM_ENE_NUSK_WORK* w = nuskOf(t);
        EXPECT_EQ(w->pauseLength, 10 * kPx);
        std::vector<GM_OBJ_WORK*> sickles = childrenOf(t);
        ASSERT_EQ(sickles.size(), 2u);
        GM_MAP_EVENT_REC* rec = comOf(t)->mapRec;
        // The player in front, 60 px off and level.
        GM_PLY_WORK* p = player(360, 200);
        for (int i = 0; i < 200 && !w->throwRequest; ++i)
            run();
        ASSERT_EQ(w->throwRequest, 1);
        ASSERT_EQ(t->stateProc, gmEneNuskWait);
        // The player keeps away: the sickles fly, come to their end, and the
        // body never bursts.
        p->obj.pos.x = 900 * kPx;
        runFrames(2);
        for (GM_OBJ_WORK* s : sickles) {
            EXPECT_EQ(s->stateProc, gmEneNuskSickleFly);
            EXPECT_NE(s->objFlags & GM_OBJ_OUTLIVE_PARENT, 0u);
            EXPECT_EQ((s->dispFlags & GM_DISP_MIRROR_Y) != 0, ceiling) << "mirrored on the ceiling";
        }
        runFrames(130);
        EXPECT_EQ(w->returned, 1);
        for (GM_OBJ_WORK* s : sickles) {
            EXPECT_EQ(s->gravity, 0x333);
            EXPECT_NE(s->moveFlags & GM_MOVE_GRAVITY, 0u);
        }
        runFrames(100);
        EXPECT_NE(t->stateProc, gmEneNuskBurst) << "a player kept away is not attacked";
        // Within about 112 px: the glow, then the burst after 180 frames.
        p->obj.pos.x = t->pos.x + 100 * kPx;
        p->obj.pos.y = t->pos.y;
        for (int i = 0; i < 120 && t->stateProc != gmEneNuskBurst; ++i)
            run();
        ASSERT_EQ(t->stateProc, gmEneNuskBurst);
        EXPECT_NE(t->dispFlags & GM_DISP_OWN_DRAW_STATE, 0u);
        p->obj.pos.x = 900 * kPx;  // out of the blast's way until it comes
        runFrames(179);
        EXPECT_EQ(t->stateProc, gmEneNuskBurst);
        EXPECT_TRUE(t->model->drawState.fogEnable);
        run();
        ASSERT_EQ(t->stateProc, gmEneNuskGone);
        GM_HIT_RECT& atk = w->kind.com.rectAtk;
        EXPECT_NE(atk.flags & GM_RECT_ACTIVE, 0u) << "the blast hurts on its first frame";
        EXPECT_EQ(atk.x0, -30);
        EXPECT_NE(t->dispFlags & GM_DISP_HIDDEN, 0u);
        run();
        EXPECT_EQ(atk.flags & GM_RECT_ACTIVE, 0u) << "and only then";
        runFrames(185);
        EXPECT_EQ(rec->x, 0xFF) << "it does not come back";
        clearObjects();
    }
}

TEST_F(Zone4Kinds, ASickleWhoseBodyIsGoneDrops) {
    buildZoneKinds();
    GM_OBJ_WORK* t = create(gmEneNuskCreate, record(14, 0x1, 0, 0, 0), 300, 200);
    ASSERT_NE(t, nullptr);
    std::vector<GM_OBJ_WORK*> sickles = childrenOf(t);
    ASSERT_EQ(sickles.size(), 2u);
    GM_OBJ_WORK* s = sickles[0];
    // Thrown, it outlives its body; at the end of its flight it drops and
    // tells no freed body.
    player(360, 200);
    gmEneNuskSickleThrow(s);
    t->objFlags |= GM_OBJ_DEAD;
    runFrames(3);
    EXPECT_EQ(s->objFlags & GM_OBJ_DEAD, 0u);
    EXPECT_EQ(s->parent, nullptr);
    runFrames(125);
    EXPECT_EQ(s->gravity, 0x333);
    EXPECT_EQ(s->vel.x, 0);
    // One still attached without a body drops as well.
    s->stateProc = gmEneNuskSickleAttached;
    s->gravity = 0;
    gmEneNuskSickleAttached(s);
    EXPECT_EQ(s->gravity, 0x333);
}

}  // namespace
